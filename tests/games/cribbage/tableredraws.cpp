/*
 * Turns the name of a repaint into one event at a relay table: a click, a direct call on the game,
 * or a watcher's coming and going. The name's position in the list picks the branch, and a known
 * name ends by settling the relay, so that what the event set off is delivered before the caller
 * looks at the table.
 */
#include "tableredraws.h"

#include "relay.h"
#include "zangame.h"

namespace redraws {

namespace {

// A point inside each panel control (their places are the table's layout).
constexpr int kPanelY = 442 + 5;
constexpr int kOptionsX = 9 + 5;
constexpr int kSoundX = 99 + 5;
constexpr int kWatchersX = 129 + 5;
constexpr int kMarkX = 394 + 5;
constexpr int kStaggerMarkY = 224 + 5;
constexpr int kResignX = 85 + 5;
constexpr int kResignY = 2 + 5;

} // namespace

QStringList kinds()
{
    return {QStringLiteral("the Options button"),
            QStringLiteral("the sound icon"),
            QStringLiteral("the watchers icon"),
            QStringLiteral("a mark of the play-options panel"),
            QStringLiteral("Resign answered No"),
            QStringLiteral("the lobby's hot-spot call"),
            QStringLiteral("the redraw timer"),
            QStringLiteral("the opponent's view-cards message"),
            QStringLiteral("a watcher arriving"),
            QStringLiteral("a watcher leaving")};
}

bool cause(const QString& kind, Relay& relay, ZANGame& game, ZANGame& other)
{
    TestHost& host = relay.host(game.ownUserId);
    // The case numbers below are positions in kinds(), so the list and the switch must change
    // together. An unlisted name gives -1 and reaches default, which returns before the relay is
    // settled.
    const int index = kinds().indexOf(kind);
    switch (index) {
    case 0:
        game.MouseDown(kOptionsX, kPanelY, 1);
        break;
    case 1:
        game.MouseDown(kSoundX, kPanelY, 1);
        break;
    case 2:
        game.MouseDown(kWatchersX, kPanelY, 1);
        break;
    case 3:
        if (!game.playOptionsShown)
            game.MouseDown(kOptionsX, kPanelY, 1);
        game.MouseDown(kMarkX, kStaggerMarkY, 1);
        break;
    case 4:
        // Queued before the click, because msgBox takes its answer at the moment it is called.
        host.boxAnswers.enqueue(false);
        game.MouseDown(kResignX, kResignY, 1);
        break;
    case 5:
        game.HotSpot(0);
        break;
    case 6:
        game.OnTimerFired(TIMER_REDRAW);
        break;
    case 7:
        // The other player switches what his watchers see.
        other.MouseDown(kWatchersX, kPanelY, 1);
        break;
    case 8:
        relay.join(kWatcher, "Kibitz", -game.ownSeat);
        break;
    case 9:
        relay.join(kWatcher, "Kibitz", -game.ownSeat);
        // Settled in between, so that the arrival is delivered before the leaving begins.
        relay.settle();
        relay.leave(kWatcher);
        break;
    default:
        return false;
    }
    relay.settle();
    return true;
}

} // namespace redraws
