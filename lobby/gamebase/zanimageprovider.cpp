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

void ZANImageProvider::initCanvas(int table, int width, int height)
{
    QImage black(width, height, QImage::Format_ARGB32_Premultiplied);
    black.fill(0xFF000000);
    canvases.insert(table, QPixmap::fromImage(black));
    foregroundColors.insert(table, QColor(255, 0, 0));
    backgroundColors.insert(table, QColor(0, 0, 255));
    penSizes.insert(table, 3);
    QFont& font = fonts[table];
    font.setFamily(QStringLiteral("Helvetica"));
    font.setPixelSize(12);
    font.setWeight(50);
    font.setStyle(QFont::StyleNormal);
    font.setUnderline(false);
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
