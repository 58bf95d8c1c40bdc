#include "gamemodule.h"

namespace {
// Cribbage is a two-player game; watchers take no seat.
constexpr int kCribbageSeats = 2;
}

int NewLobby(QString, QString)
{
    return kCribbageSeats;
}

QString getOSType()
{
    // The pages size their heading and icons by this name; the layouts they
    // choose for it are the desktop ones this program uses everywhere.
    return QStringLiteral("MacOSX");
}
