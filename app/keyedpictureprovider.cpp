#include "keyedpictureprovider.h"

#include "qt_clientwindow.h"

KeyedPictureProvider::KeyedPictureProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage KeyedPictureProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    // Only pictures at the root of the resource: a page never names others,
    // and a path must not reach the pages' own files or the file system.
    QImage picture;
    if (!id.isEmpty() && !id.contains(QLatin1Char('/')) && !id.contains(QLatin1Char('\\')))
        picture = QImage(QStringLiteral(":/") + id);
    if (!picture.isNull()) {
        picture = keyOutMagenta(picture);
        // Scale after keying, so no blend of the key colour reaches the edges.
        if (requestedSize.width() > 0 || requestedSize.height() > 0)
            picture = picture.scaled(requestedSize.width() > 0 ? requestedSize.width() : picture.width(),
                                     requestedSize.height() > 0 ? requestedSize.height() : picture.height(),
                                     Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (size)
        *size = picture.size();
    return picture;
}
