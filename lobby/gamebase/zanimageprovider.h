#pragma once

// The one image provider of the program ("zanGameImage"): the canvas of each
// table that a game paints on, handed to the game pages of the QML window,
// with the per-table drawing state of the host's drawing services. It also
// keeps the QML root and the lobby window, through which other code reaches
// them.

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QQuickImageProvider>

class QObject;
class ZANMobileLobby;

class ZANImageProvider : public QQuickImageProvider
{
public:
    ZANImageProvider();

    // The identifier's last "/"-separated part is the table number; a page
    // always gets its own table's canvas, at the canvas's own size.
    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;

    // What a page gets before its table has a canvas.
    static QPixmap fallbackPixmap();

    // (Re)makes the table's canvas: width x height of opaque black, with the
    // table's drawing state back at its start (red pen of width 3 on blue,
    // Helvetica 12 pixels).
    void initCanvas(int table, int width, int height);

    QHash<int, QPixmap> canvases;
    QObject* qmlRoot = nullptr;
    ZANMobileLobby* lobby = nullptr;
    QHash<int, QColor> foregroundColors;
    QHash<int, QColor> backgroundColors;
    QHash<int, QFont> fonts;
    QHash<int, int> penSizes;
};

// Set by start-up; the QML engine owns the object once it is registered.
extern ZANImageProvider* zanImageProvider;
