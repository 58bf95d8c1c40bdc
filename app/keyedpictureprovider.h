#pragma once

// Our pictures as the QML pages show them: "image://zanPicture/3.png" is the
// compiled-in ":/3.png" with its key colour made transparent, as the widget
// side keys it. A page that showed "qrc:/3.png" itself would paint the key
// colour around every figure.

#include <QQuickImageProvider>

class KeyedPictureProvider : public QQuickImageProvider
{
public:
    // The name the pages use after "image://".
    static constexpr const char* kName = "zanPicture";

    KeyedPictureProvider();

    // `id` is the picture's file name under the resource root; a name that
    // leaves the root or names no picture gives a null image (the page shows
    // nothing there). A requested size scales the keyed picture.
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};
