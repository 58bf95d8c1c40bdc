#include "zanimageprovider.h"

#include <QImage>
#include <QStringList>

ZANImageProvider* zanImageProvider = nullptr;

ZANImageProvider::ZANImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Pixmap)
{
}

QPixmap ZANImageProvider::fallbackPixmap()
{
    QImage white(100, 100, QImage::Format_ARGB32_Premultiplied);
    white.fill(0xFFFFFFFF);
    return QPixmap::fromImage(white);
}

QPixmap ZANImageProvider::requestPixmap(const QString& id, QSize*, const QSize&)
{
    // The colour word and a middle number only make the page ask again; the
    // size is never reported and the request's size is ignored: the page
    // scales the canvas itself.
    const QStringList parts = id.split(QLatin1Char('/'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() < 2)
        return fallbackPixmap();
    const int table = parts.last().toInt(); // not a number: table 0
    const auto it = canvases.constFind(table);
    return it == canvases.constEnd() ? fallbackPixmap() : *it;
}
