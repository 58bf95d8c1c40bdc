#pragma once

// The font families the program asks for by name. The game tables name
// Tahoma, which Debian does not install under that name: Wine's Tahoma, made
// to Tahoma's metrics, comes in Debian's fonts-wine as files outside the
// system's font search path. Each family the font database lacks is
// registered from its stand-in files; where none of them is there, the
// toolkit's own fallback draws the texts (wider, so some run into what is
// drawn beside them).

#include <QList>
#include <QString>
#include <QStringList>

struct FontStandIn
{
    // The family the program asks for.
    QString family;
    // Font files that stand in for it, whatever family they declare.
    QStringList files;
};

// Wine's Tahoma and Tahoma Bold, where fonts-wine installs them.
QList<FontStandIn> platformFontStandIns();

// Registers the files of each stand-in whose family the program cannot find
// yet; a file that declares another family becomes the asked family's
// substitute. Returns the families registered by this call (none when they
// were there already). Needs the GUI application.
QStringList installFontStandIns(const QList<FontStandIn>& standIns = platformFontStandIns());
