/*
 * Looks a widget style up by name and falls back to a proxy over Fusion with three palette colours
 * of its own.
 */
#include "platformstyle.h"

#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>

namespace {

class LightDesktopStyle : public QProxyStyle
{
public:
    LightDesktopStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {
    }

    QPalette standardPalette() const override
    {
        // Starting from Fusion's palette keeps the roles not set below.
        QPalette palette = QProxyStyle::standardPalette();
        palette.setColor(QPalette::Window, QColor(0xEC, 0xEC, 0xEC));
        palette.setColor(QPalette::Button, QColor(0xF5, 0xF5, 0xF5));
        palette.setColor(QPalette::Highlight, QColor(0x3B, 0x7B, 0xF0));
        return palette;
    }
};

} // namespace

QStyle* createPlatformStyle(const QString& key)
{
    // The factory answers null for a key it does not know.
    if (QStyle* style = QStyleFactory::create(key))
        return style;
    return new LightDesktopStyle;
}
