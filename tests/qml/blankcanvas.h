#pragma once

// The game pages' canvas for tests that show game pages without a game: a
// blank picture, as a table shows before its game draws.

#include <QPixmap>
#include <QQuickImageProvider>

class BlankCanvas : public QQuickImageProvider
{
public:
    BlankCanvas()
        : QQuickImageProvider(QQuickImageProvider::Pixmap)
    {
    }
    QPixmap requestPixmap(const QString&, QSize* size, const QSize&) override
    {
        QPixmap blank(100, 100);
        blank.fill(Qt::darkGreen);
        if (size)
            *size = blank.size();
        return blank;
    }
};
