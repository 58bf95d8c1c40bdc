#pragma once

// Counting the pixels of a part of a screenshot that pass a test: those of
// our pictures' key colour, which a picture shown with its key made
// transparent never leaves, and the colourful ones a drawn figure leaves.

#include <QColor>
#include <QImage>
#include <QRectF>

// The key colour (255, 16, 255), also where scaling blended it.
inline bool keyColoured(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) > 200;
}

// A figure's colour, as opposed to text, frames and the pages' pale grounds.
inline bool colourful(QRgb pixel)
{
    return QColor(pixel).hsvSaturation() > 100;
}

template <typename Test>
int pixelsIn(const QImage& shot, const QRectF& part, Test test)
{
    const QRect inside = part.toAlignedRect() & shot.rect();
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += test(shot.pixel(x, y)) ? 1 : 0;
    }
    return count;
}
