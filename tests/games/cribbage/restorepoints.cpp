/*
 * Plays seeded robot matches over a relay and collects the records saved right after a card is
 * laid, sorted by what the other side can answer. saveAfterCard drives playMatch until the wanted
 * kind and saver turn up, and playMatch has each candidate sorted by afterCard and, through it,
 * kindOf. The blocks found and the next seed stay in statics, so later calls reuse what earlier
 * matches gave.
 */
#include "restorepoints.h"

#include "relay.h"
#include "robot.h"
#include "zangame.h"

#include <QHash>

#include <random>

namespace restorepoints {

namespace {

// Matches the search may play, one seed each; every kind of save turns up
// within the first few.
constexpr quint32 kMatches = 80;

// A card fits when its points keep the count at 31 or below: at 25 a card of six points fits, one
// of seven does not. An empty hand gives false.
bool fits(const uint8_t* hand, int n, int count)
{
    for (int i = 0; i < n && i < kHandSlots; ++i) {
        if (ZANGame::CardMeld_CardPoints(hand[i]) + count <= 31)
            return true;
    }
    return false;
}

// The order of the tests decides the kind: 31 comes before a go already said, and both come before
// the search for fitting cards. A record that does not wait in the play gives -1, and so does an
// opponent that can simply answer with a card.
int kindOf(const GameStateRecord& s)
{
    if (s.myPhase != PHS_PLAYWAIT || s.turnPending != 0 || s.gameOver || s.matchOver)
        return -1;
    const int count = s.peggingCount;
    const int own = s.myCardCount;
    const int other = s.opponentCardCount;
    if (count == 31)
        return other > 0 ? ThirtyOne : (own == 0 ? ThirtyOneLastCard : -1);
    if (s.opponentGo)
        return AfterItsGo;
    if (other == 0)
        return own == 0 ? LastCard : (fits(s.myHand, own, count) ? OutOtherPlaysOn : OutOtherCannot);
    if (fits(s.opponentHand, other, count))
        return -1;
    if (own == 0)
        return NoneFitsOtherOut;
    return fits(s.myHand, own, count) ? NoneFitsOtherPlaysOn : NoneFitsOtherCannot;
}

using Found = QHash<int, QByteArray>; // kind * 2 + saver - 1 -> block

// One whole match of the robots; every first save of a kind is kept.
void playMatch(quint32 seed, Found& found)
{
    Relay relay(7, "rst");
    relay.prepareHost = [seed](TestHost& host) {
        // The user id enters the seed so that the two hosts draw different numbers.
        host.random = [draw = std::mt19937(seed * 40503u + quint32(host.userId))]() mutable { return quint32(draw()); };
    };
    relay.join(11, "Alice", 1);
    relay.join(22, "Bob", 2);
    relay.settle();
    ZANGame& one = relay.game(11);
    ZANGame& two = relay.game(22);
    one.OnMatchQuery(0, 0, nullptr);
    relay.settle();
    std::mt19937 rng(seed);
    for (int step = 0; step < 20000 && !one.record.matchOver; ++step) {
        ZANGame* first = (rng() & 1) ? &one : &two;
        ZANGame* second = first == &one ? &two : &one;
        bool moved = false;
        for (ZANGame* g : {first, second}) {
            const bool playing = g->record.myPhase == PHS_PLAY;
            const int cards = g->record.myCardCount;
            if (!robot::clickMove(*g, rng))
                continue;
            moved = true;
            // A card laid: the click saved the view it left.
            if (playing && g->record.myCardCount == cards - 1) {
                // Read before relay.settle(), while the other side's answer is still to come.
                const QByteArray block = relay.host(g->ownUserId).lastSaved;
                const int kind = afterCard(block);
                // Two keys a kind, one for each chair: LastCard is 8, so chair 2's save goes under
                // 17.
                const int key = kind * 2 + g->ownSeat - 1;
                if (kind >= 0 && !found.contains(key))
                    found.insert(key, block);
            }
            break;
        }
        if (!moved)
            return;
        relay.settle();
    }
}

} // namespace

QString name(int kind)
{
    switch (kind) {
    case NoneFitsOtherPlaysOn: return QStringLiteral("none of its cards fits, the other plays on");
    case NoneFitsOtherCannot: return QStringLiteral("none of its cards fits, nor the other's");
    case NoneFitsOtherOut: return QStringLiteral("none of its cards fits, the other has none");
    case OutOtherPlaysOn: return QStringLiteral("no card left, the other plays on");
    case OutOtherCannot: return QStringLiteral("no card left, none of the other's fits");
    case AfterItsGo: return QStringLiteral("its go said before the card");
    case ThirtyOne: return QStringLiteral("the card made 31");
    case ThirtyOneLastCard: return QStringLiteral("the last card made 31");
    case LastCard: return QStringLiteral("the last card, below 31");
    default: return QString();
    }
}

int afterCard(const QByteArray& block)
{
    // Any other size, an empty block included, must not be read as a record.
    if (block.size() != kRecordSize)
        return -1;
    return kindOf(*reinterpret_cast<const GameStateRecord*>(block.constData()));
}

QByteArray saveAfterCard(int kind, int saver)
{
    // The matches are played once for every row that asks.
    static Found found;
    static quint32 nextSeed = 1;
    const int key = kind * 2 + saver - 1;
    // The search resumes at the next unplayed seed. Once seed 80 is played, a kind not found gives
    // an empty block at once.
    while (!found.contains(key) && nextSeed <= kMatches)
        playMatch(nextSeed++, found);
    return found.value(key);
}

} // namespace restorepoints
