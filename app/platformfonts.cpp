#include "platformfonts.h"

#include <QFont>
#include <QFontDatabase>

QList<FontStandIn> platformFontStandIns()
{
    return {FontStandIn{QStringLiteral("Tahoma"),
                        {QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"),
                         QStringLiteral("/usr/share/wine/fonts/tahomabd.ttf")}}};
}

QStringList installFontStandIns(const QList<FontStandIn>& standIns)
{
    QStringList installed;
    for (const FontStandIn& standIn : standIns) {
        // A family the system has, or one registered before, stays as it is.
        if (QFontDatabase().hasFamily(standIn.family) || !QFont::substitutes(standIn.family).isEmpty())
            continue;
        bool any = false;
        for (const QString& file : standIn.files) {
            const int id = QFontDatabase::addApplicationFont(file);
            // addApplicationFont() answers -1 for a file it cannot load; the family's remaining
            // files are still tried.
            if (id < 0)
                continue;
            const QStringList declared = QFontDatabase::applicationFontFamilies(id);
            if (declared.isEmpty())
                continue;
            any = true;
            // A file that declares the asked family itself is found by name once registered; only
            // a differently named one needs the mapping.
            if (!declared.contains(standIn.family))
                QFont::insertSubstitution(standIn.family, declared.first());
        }
        if (any)
            installed.append(standIn.family);
    }
    return installed;
}
