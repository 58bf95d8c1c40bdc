#pragma once

// The whole-table repaints a seated player's table goes through while its
// game stands still: the member's clicks on the panel that is live in every
// phase (Options, the sound icon, the watchers icon, a mark of the open
// play-options panel, Resign answered No), the lobby's hot-spot call that
// comes before every click on the page, the redraw timer, the opponent's
// view-cards message, and a watcher arriving or leaving. Each has a name,
// for the rows of a test, and is caused at a table of the relay.

#include <QString>
#include <QStringList>

class Relay;
class ZANGame;

namespace redraws {

// The names, in order.
QStringList kinds();

// The user id of the watcher the rows of a watcher arriving or leaving bring
// to the table, behind the game's chair.
constexpr int kWatcher = 97;

// Causes the named repaint of `game`, seated at the relay's table against
// `other`, and delivers what follows; false for a name not in kinds().
bool cause(const QString& kind, Relay& relay, ZANGame& game, ZANGame& other);

} // namespace redraws
