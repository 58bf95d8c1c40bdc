// Several game objects at one table, joined by the relay as the network
// would join them: chair 1, chair 2 and a watcher arrive in every order; the
// first deal and the start card reach every client; an arrival told again
// in any phase of a match moves neither side, and a resignation before
// there is a match does nothing; either way the match plays to its end. A
// resignation of chair 2 while chair 1 still asks the site for a saved
// match decides the match on both sides, whenever the site's answer and
// chair 1's answer to the restore question come; so does a resignation
// that crosses the other's resignation, its option board, the kept match it
// takes up, or the end of the match it counts, and chair 2's watchers show
// the resignation as chair 2 settles it again, those who leave and come
// between two settlings too. A kept deal last saved by the non-dealer is
// taken up with Send to Crib up on both sides, and one the non-dealer began
// before its hand came (the dealer gone before the word that deals reached
// it) is dealt as it is taken up; a new match last saved by the side that
// does not deal it is taken up at its option board, the other side setting
// the options.

#include "matchview.h"
#include "relay.h"
#include "restorepoints.h"
#include "robot.h"
#include "tablecontrols.h"
#include "tableprobes.h"
#include "zan_settings.h"
#include "zangame.h"

#include <QGuiApplication>
#include <QSet>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

class tst_Relay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void arrivals_data();
    void arrivals();
    void deliveryWaitsForTheSendersHandler();
    void firstDealReachesEveryClient();
    void watcherCannotMoveForAPlayer();
    void arrivalToldAgain_data();
    void arrivalToldAgain();
    void resignBeforeAMatch_data();
    void resignBeforeAMatch();
    void resignWhileTheMatchIsAskedFor_data();
    void resignWhileTheMatchIsAskedFor();
    void resignationCrossesTheOther_data();
    void resignationCrossesTheOther();
    void resignationCrossesTheMatchsEnd_data();
    void resignationCrossesTheMatchsEnd();
    void watchersComeBetweenSettlings_data();
    void watchersComeBetweenSettlings();
    void newDealSavedWithTheHand();
    void keptDealRestoredInTheDiscard_data();
    void keptDealRestoredInTheDiscard();
    void newMatchRestoredAtItsOptions_data();
    void newMatchRestoredAtItsOptions();
    void newDealRestoredBeforeItsHand_data();
    void newDealRestoredBeforeItsHand();
};

namespace {

struct Arrival
{
    int userId;
    const char* nick;
    int seat;
};

const Arrival kChair1{11, "Alice", 1};
const Arrival kChair2{22, "Bob", 2};
const Arrival kWatcher{33, "Kibitz", -1};
const Arrival kBehindChair2{44, "Rail", -2};

QByteArray bytesOf(const GameStateRecord& r)
{
    return QByteArray(reinterpret_cast<const char*>(&r), kRecordSize);
}

int indexOf(const QList<Relay::Delivery>& list, int to, int from, int msgId)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).to == to && list.at(i).from == from && list.at(i).msgId == msgId)
            return i;
    }
    return -1;
}

void seatAll(Relay& relay, const QList<Arrival>& order)
{
    for (const Arrival& a : order) {
        relay.join(a.userId, a.nick, a.seat);
        QVERIFY(relay.settle() < 100000);
    }
}

// The site answers chair 1's restore: the block (empty: nothing kept) goes
// to both players, behind what reaches each already.
void siteRestores(Relay& relay, const QByteArray& block)
{
    for (int id : {kChair1.userId, kChair2.userId}) {
        relay.deliverTo(id, [block](ZANGame& g) {
            int pair[2] = {kChair1.userId, kChair2.userId};
            QByteArray copy = block;
            g.OnMatchRestore(2, pair, 0, 0, copy.size(), copy.isEmpty() ? nullptr : copy.data());
        });
    }
}

bool undecided(const ZANGame& one, const ZANGame& two)
{
    return !one.record.matchOver && !two.record.matchOver;
}

// Robots play both chairs, each move settled, until the match under way is
// decided on both sides, neither side dropping the match from the store
// while its own record has it undecided; empty when it is, else what went
// wrong.
QString playToTheEnd(Relay& relay, std::mt19937& rng)
{
    ZANGame& one = relay.game(kChair1.userId);
    ZANGame& two = relay.game(kChair2.userId);
    const auto cancels = [&](const ZANGame& g) {
        return relay.host(g.ownUserId).commandsWith(QStringLiteral("MatchCancel")).size();
    };
    int cancelled[2] = {cancels(one), cancels(two)};
    return robot::playToTheEnd(one, two, rng, [&]() {
        relay.settle();
        const bool dropped = (cancels(one) > cancelled[0] && !one.record.matchOver)
                             || (cancels(two) > cancelled[1] && !two.record.matchOver);
        cancelled[0] = cancels(one);
        cancelled[1] = cancels(two);
        return dropped ? QStringLiteral("a match under way dropped from the store") : QString();
    });
}

// A table at which both players draw their canvases, each telling the site
// the match commands it sends (a command, and the record a save carries).
std::unique_ptr<Relay> siteTable(quint32 seed, const std::function<void(const QString&, const QByteArray&)>& toSite,
                                 bool paint = false)
{
    std::unique_ptr<Relay> relay = Relay::seeded(seed, "rst");
    const auto seeded = relay->prepareHost;
    relay->prepareHost = [seeded, toSite, paint](TestHost& host) {
        seeded(host);
        host.recordDraws = true;
        host.lastRepaintOnly = true;
        host.paint = paint;
        host.onServerCommand = [toSite](const QString& command, const QByteArray& saved) {
            if (command.startsWith(QLatin1String("Match")))
                toSite(command, saved);
        };
    };
    return relay;
}

// Robots play matches at tables `table` opens, a seed each, until both
// sides stand at the show of a deal that the other side of `nextDealer`
// dealt, in a game not yet over; that table, or null when none came to it.
std::unique_ptr<Relay> showBeforeADealOf(const Arrival& nextDealer,
                                         const std::function<std::unique_ptr<Relay>(quint32)>& table)
{
    for (quint32 seed = 1; seed <= 20; ++seed) {
        std::unique_ptr<Relay> relay = table(seed);
        seatAll(*relay, {kChair1, kChair2});
        relay->deliverTo(kChair1.userId, [](ZANGame& g) { g.OnMatchQuery(kChair1.userId, 0, nullptr); });
        relay->settle();
        ZANGame& one = relay->game(kChair1.userId);
        ZANGame& two = relay->game(kChair2.userId);
        std::mt19937 rng(seed);
        for (int step = 0; step < 5000 && !one.record.matchOver; ++step) {
            const bool show = one.record.myPhase == PHS_SHOW && two.record.myPhase == PHS_SHOW;
            if (show && !one.record.gameOver && relay->game(nextDealer.userId).record.opponentIsDealer == 1)
                return relay;
            if (!robot::clickEither(one, two, rng))
                break;
            relay->settle();
        }
    }
    return nullptr;
}

// The two, gone from the table, sit down again; chair 1 answers Yes to
// taking the kept match up, and the site hands both the kept record. A
// member named `slow` is held from then on: the record and what follows
// it wait for him until released. Empty when chair 1 asked the site for it
// once, else what went wrong.
QString takeUpAgain(Relay& relay, const QByteArray& kept, int slow = 0)
{
    seatAll(relay, {kChair1, kChair2});
    int pair[2] = {kChair1.userId, kChair2.userId};
    relay.host(kChair1.userId).boxAnswers.enqueue(true);
    relay.deliverTo(kChair1.userId, [&pair](ZANGame& g) { g.OnMatchQuery(kChair1.userId, 2, pair); });
    relay.settle();
    const int asked = relay.host(kChair1.userId).commandsWith(QStringLiteral("MatchRestore")).size();
    if (asked != 1)
        return QStringLiteral("chair 1 asked for the kept match %1 times").arg(asked);
    if (slow)
        relay.hold(slow);
    siteRestores(relay, kept);
    relay.settle();
    return QString();
}

// Both play the match under way to its end, pressing only the moves their
// canvases show; empty when it ends, else what went wrong.
QString playShownToTheEnd(Relay& relay)
{
    std::mt19937 rng(11);
    return robot::playToTheEnd(relay.game(kChair1.userId), relay.game(kChair2.userId), rng, [&] {
        relay.settle();
        return QString();
    }, [&](ZANGame& g, std::mt19937& r) { return robot::clickShownMove(g, relay.host(g.ownUserId), r); });
}

// Time-out phases come from a move timer let run out; the other phases are
// met on the way through a match.
bool isTimeOutPhase(int phase)
{
    return phase == PHS_STOPPED || phase == PHS_TIMEOUTOFFER;
}

// Robots play until the game of `told` stands in `phase` in a match not
// yet decided. For a time-out phase the match has a move timer, and the
// side whose timer is to run out (`told` when it is to stand stopped, its
// opponent when it is to be offered the win) has it run out while on move.
// False when that never comes within the bound.
bool reach(Relay& relay, ZANGame& told, int phase, std::mt19937& rng)
{
    ZANGame& one = relay.game(kChair1.userId);
    ZANGame& two = relay.game(kChair2.userId);
    ZANGame& other = &told == &one ? two : one;
    if (isTimeOutPhase(phase)) {
        // Chair 1 picks a timer of two minutes and opens the match.
        one.MouseDown(372, 305, 1);
        one.MouseDown(robot::kOk.x, robot::kOk.y, 1);
        relay.settle();
    }
    ZANGame& late = phase == PHS_STOPPED ? told : other;
    for (int step = 0; step < 20000; ++step) {
        if (told.record.myPhase == phase && undecided(one, two))
            return true;
        if (isTimeOutPhase(phase) && late.record.myPhase == PHS_PLAY && late.record.turnPending
            && relay.host(late.ownUserId).runningTimers.contains(TIMER_MOVE)) {
            late.OnTimerFired(TIMER_MOVE);
            relay.settle();
            continue;
        }
        if (!robot::clickEither(one, two, rng))
            return false;
        relay.settle();
    }
    return false;
}

} // namespace

void tst_Relay::initTestCase()
{
    // With the sound option on, opening the options step plays its sound:
    // a way to count the openings.
    ZANSettings().setAnyValue(QStringLiteral("OPTIONSSOUND"), true);
}

void tst_Relay::arrivals_data()
{
    QTest::addColumn<QList<int>>("order"); // indexes into chair 1, chair 2, watcher
    QList<int> order{0, 1, 2};
    do {
        const QByteArray name = QByteArray::number(order[0]) + QByteArray::number(order[1])
                                + QByteArray::number(order[2]);
        QTest::newRow(name.constData()) << order;
    } while (std::next_permutation(order.begin(), order.end()));
}

void tst_Relay::arrivals()
{
    QFETCH(QList<int>, order);
    const Arrival all[] = {kChair1, kChair2, kWatcher};
    QList<Arrival> arrivals;
    for (int i : order)
        arrivals.append(all[i]);

    Relay relay;
    seatAll(relay, arrivals);

    ZANGame& chair1 = relay.game(11);
    ZANGame& chair2 = relay.game(22);
    ZANGame& watcher = relay.game(33);
    QCOMPARE(chair1.playersSeen, 2);
    QCOMPARE(chair2.playersSeen, 2);
    QCOMPARE(watcher.playersSeen, 2);

    // Chair 1 opens the options step, once; chair 2 waits.
    QCOMPARE(int(chair1.record.myPhase), int(PHS_OPTIONS));
    QCOMPARE(int(chair1.record.opponentPhase), int(PHS_OPTIONSWAIT));
    QCOMPARE(relay.host(11).sounds, (QList<int>{4005, 4000}));
    QCOMPARE(int(chair2.record.myPhase), int(PHS_OPTIONSWAIT));
    QCOMPARE(relay.host(22).sounds, QList<int>{4005});

    // The watcher behind chair 1 has the whole record before the table's update.
    const int record = indexOf(relay.deliveries, 33, 11, MSG_SENDINGGS);
    const int update = indexOf(relay.deliveries, 33, 11, MSG_UPDATEVIEWCARDS);
    QVERIFY(record >= 0);
    QVERIFY(update > record);
    const auto sent = relay.host(11).messagesWithId(MSG_SENDINGGS);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).toUser, 33);
    QByteArray expected = sent.at(0).data;
    if (order.last() == 1) {
        // Chair 2 arriving after the watcher has its record starts the
        // watcher's view: its phase words and whose turn it is.
        const QByteArray own = bytesOf(watcher.record);
        expected.replace(0, 8, own.mid(0, 8));
        expected[16] = own.at(16);
        QCOMPARE(int(watcher.record.myPhase), int(PHS_WATCHSTART));
    }
    QCOMPARE(bytesOf(watcher.record), expected);
    QCOMPARE(watcher.getrealscore(SCORE_MATCH_TARGET), 1);
    QVERIFY(watcher.watchersSeeHands);
    // Chair 2 sends no record: the watcher follows the other chair.
    QVERIFY(relay.host(22).messagesWithId(MSG_SENDINGGS).isEmpty());
    QCOMPARE(chair1.watchersOwnChair, 1);
    QCOMPARE(chair2.watchersOtherChair, 1);
    QCOMPARE(watcher.playerIds[0], 11);
    QCOMPARE(watcher.playerIds[1], 22);
}

void tst_Relay::deliveryWaitsForTheSendersHandler()
{
    Relay relay;
    seatAll(relay, {kChair1, kChair2});
    ZANGame& chair1 = relay.game(11);
    ZANGame& chair2 = relay.game(22);
    const QByteArray before = bytesOf(chair2.record);
    chair1.openDeck();
    // Nothing has reached chair 2 while chair 1 was dealing.
    QCOMPARE(bytesOf(chair2.record), before);
    QVERIFY(relay.settle() > 0);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(chair2.record.deck), 52),
             QByteArray(reinterpret_cast<const char*>(chair1.record.deck), 52));
}

void tst_Relay::firstDealReachesEveryClient()
{
    Relay relay;
    const Arrival behindChair2{44, "Rail", -2};
    seatAll(relay, {kChair1, kWatcher, kChair2, behindChair2});
    ZANGame& chair1 = relay.game(11);
    ZANGame& chair2 = relay.game(22);
    ZANGame& watcher = relay.game(33);
    ZANGame& watcher2 = relay.game(44);

    relay.host(11).scriptRandom(QList<quint32>()); // a reversed deck: 53 .. 2
    chair1.openDeck();
    relay.settle();

    auto hand = [](const uint8_t* h) { return QByteArray(reinterpret_cast<const char*>(h), 6); };
    const QByteArray dealerOwn = hand(chair1.record.myHand);
    const QByteArray dealerOther = hand(chair1.record.opponentHand);
    QCOMPARE(dealerOwn, QByteArray("\x2B\x2D\x2F\x31\x33\x35"));
    QCOMPARE(dealerOther, QByteArray("\x2A\x2C\x2E\x30\x32\x34"));

    // Chair 2 takes the dealer's other hand as its own, and the deck.
    QCOMPARE(hand(chair2.record.myHand), dealerOther);
    QCOMPARE(int(chair2.record.myCardCount), 6);
    QCOMPARE(hand(chair2.record.opponentHand), dealerOwn);
    QCOMPARE(int(chair2.record.opponentCardCount), 6);
    QCOMPARE(int(chair2.record.deckPosition), 13);
    QCOMPARE(int(chair2.record.deckCount), 52);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(chair2.record.deck), 52),
             QByteArray(reinterpret_cast<const char*>(chair1.record.deck), 52));
    QCOMPARE(chair2.savedHandCount, 0);

    // The watcher behind chair 1 sees the dealer's hands from the dealer's side.
    QCOMPARE(hand(watcher.record.myHand), dealerOwn);
    QCOMPARE(hand(watcher.record.opponentHand), dealerOther);
    QCOMPARE(int(watcher.record.opponentIsDealer), 0);

    // The player with a watcher behind its chair sends it the record after
    // the deal: the two records are alike byte for byte.
    QCOMPARE(relay.host(22).messagesWithId(MSG_SENDINGGS).size(), 2); // on arrival, after the deal
    QCOMPARE(bytesOf(watcher2.record), bytesOf(chair2.record));
    QCOMPARE(int(watcher2.record.opponentIsDealer), 1);

    // The non-dealer turns the start card; everybody has it.
    chair2.Cards_GetStartCard();
    relay.settle();
    QCOMPARE(bytesOf(watcher2.record), bytesOf(chair2.record));
    QCOMPARE(int(chair2.record.starterCard), 41);
    QCOMPARE(int(chair1.record.starterCard), 41);
    QCOMPARE(int(watcher.record.starterCard), 41);
    QCOMPARE(int(chair1.record.deckCount), 51);
    QCOMPARE(int(watcher.record.deckCount), 51);
}

void tst_Relay::watcherCannotMoveForAPlayer()
{
    Relay relay;
    seatAll(relay, {kChair1, kChair2, kWatcher});
    relay.post(33, -1, MSG_DECKCOUNT, 5, QByteArray());
    relay.post(33, -1, MSG_DOINGOPTIONS, 0, QByteArray());
    relay.settle();
    QCOMPARE(int(relay.game(11).record.deckCount), 52);
    QCOMPARE(int(relay.game(22).record.deckCount), 52);
    QCOMPARE(int(relay.game(22).record.myPhase), int(PHS_OPTIONSWAIT));
}

// The room tells a client again that the opponent is at the table: the
// opponent's Start announced again, or his seat announced again after he
// went invisible and visible (a moderator's /enter twice). Whatever the
// phase, neither side's phase moves, and the match plays on to its end.
void tst_Relay::arrivalToldAgain_data()
{
    QTest::addColumn<int>("chair"); // whose game is told again of its opponent
    QTest::addColumn<int>("phase"); // where that game stands then
    const QList<QPair<int, const char*>> phases{
        {PHS_OPTIONS, "setting the options"},
        {PHS_OPTIONSWAIT, "waiting for the options"},
        {PHS_CUT, "to cut"},
        {PHS_CUTSHOWN, "cut card shown"},
        {PHS_CUTDONE, "cut continued"},
        {PHS_DISCARD, "to discard"},
        {PHS_DISCARDED, "discarded"},
        {PHS_PLAY, "on move in the play"},
        {PHS_PLAYWAIT, "waiting in the play"},
        {PHS_SHOW, "at the show"},
        {PHS_SHOWDONE, "next deal asked"},
        {PHS_STOPPED, "timed out"},
        {PHS_TIMEOUTOFFER, "offered the opponent's time-out"},
    };
    for (int chair : {1, 2}) {
        for (const auto& phase : phases)
            QTest::addRow("chair %d, %s", chair, phase.second) << chair << phase.first;
    }
}

void tst_Relay::arrivalToldAgain()
{
    QFETCH(int, chair);
    QFETCH(int, phase);
    const Arrival& toldArrival = chair == 1 ? kChair1 : kChair2;
    const Arrival& opponent = chair == 1 ? kChair2 : kChair1;

    // The robots' matches of some seed bring the told side to the phase.
    std::unique_ptr<Relay> relay;
    std::mt19937 rng;
    bool reached = false;
    for (quint32 seed = 1; seed <= 20 && !reached; ++seed) {
        relay = Relay::seeded(seed);
        seatAll(*relay, {kChair1, kChair2});
        rng.seed(seed);
        reached = reach(*relay, relay->game(toldArrival.userId), phase, rng);
    }
    QVERIFY2(reached, "no match came to the phase");
    ZANGame& one = relay->game(kChair1.userId);
    ZANGame& two = relay->game(kChair2.userId);
    const QString before = phasesOf(one, two);

    relay->announceAgain(opponent.userId);
    relay->settle();
    QCOMPARE(phasesOf(one, two), before);

    // An offered time-out is waited out, and play goes on where it stopped.
    for (ZANGame* g : {&one, &two}) {
        if (g->record.myPhase == PHS_TIMEOUTOFFER)
            g->MouseDown(420, 340, 1);
    }
    relay->settle();
    const QString end = playToTheEnd(*relay, rng);
    QVERIFY2(end.isEmpty(), qPrintable(end));
}

namespace {

enum class ResignStage {
    Alone,          // the resigner sits alone: the other's game knows nothing of him
    QueryOut,       // both sit; chair 1's query for a saved match is unanswered
    RestoreComing,  // both sit; chair 1 took up a saved match, still on its way
};

} // namespace

Q_DECLARE_METATYPE(ResignStage)

// A member presses Resign and answers Yes before there is a match: alone at
// the table, before the other's game is told of him, or while chair 1 still
// waits to learn whether a saved match is kept or for the saved match
// itself. Nothing happens and nothing is sent; then the match opens (or the
// saved one comes back), plays to its end, and its result is the only one
// the server gets.
void tst_Relay::resignBeforeAMatch_data()
{
    QTest::addColumn<int>("resigner");
    QTest::addColumn<bool>("keepsMatches");
    QTest::addColumn<ResignStage>("stage");
    QTest::newRow("chair 1 alone") << 1 << false << ResignStage::Alone;
    QTest::newRow("chair 2 alone") << 2 << false << ResignStage::Alone;
    QTest::newRow("chair 1 alone, a table that keeps matches") << 1 << true << ResignStage::Alone;
    QTest::newRow("chair 2 alone, a table that keeps matches") << 2 << true << ResignStage::Alone;
    QTest::newRow("chair 1, its query for a saved match unanswered") << 1 << true << ResignStage::QueryOut;
    QTest::newRow("chair 1, the saved match on its way") << 1 << true << ResignStage::RestoreComing;
}

void tst_Relay::resignBeforeAMatch()
{
    QFETCH(int, resigner);
    QFETCH(bool, keepsMatches);
    QFETCH(ResignStage, stage);
    const Arrival& first = resigner == 1 ? kChair1 : kChair2;
    const Arrival& second = resigner == 1 ? kChair2 : kChair1;
    QByteArray saved;
    if (stage == ResignStage::RestoreComing) {
        saved = restorepoints::saveAfterCard(restorepoints::NoneFitsOtherPlaysOn, 1);
        QVERIFY2(saved.size() == kRecordSize, "the robots' matches made no such save");
    }

    std::unique_ptr<Relay> relay = Relay::seeded(5, keepsMatches ? "rst" : nullptr);
    seatAll(*relay, stage == ResignStage::Alone ? QList<Arrival>{first} : QList<Arrival>{first, second});
    int ids[2] = {kChair1.userId, kChair2.userId};
    if (stage == ResignStage::RestoreComing) {
        relay->host(kChair1.userId).boxAnswers.enqueue(true);
        relay->game(kChair1.userId).OnMatchQuery(0, 2, ids);
        QCOMPARE(relay->host(kChair1.userId).commandsWith(QStringLiteral("MatchRestore")).size(), 1);
    }

    ZANGame& resigning = relay->game(first.userId);
    TestHost& host = relay->host(first.userId);
    const int phase = resigning.record.myPhase;
    const QStringList commands = host.serverCommands;
    const int boxes = host.boxes.size();
    host.messages.clear();
    host.boxAnswers.enqueue(true);
    resigning.MouseDown(100, 10, 1);
    // No question, no message, nothing for the server.
    QCOMPARE(host.boxes.size(), boxes);
    QCOMPARE(host.messages.size(), 0);
    QCOMPARE(host.serverCommands, commands);
    QCOMPARE(int(resigning.record.myPhase), phase);
    QCOMPARE(int(resigning.record.matchOver), 0);
    host.boxAnswers.clear();

    if (stage == ResignStage::Alone)
        seatAll(*relay, {second});
    ZANGame& one = relay->game(kChair1.userId);
    ZANGame& two = relay->game(kChair2.userId);
    if (stage == ResignStage::RestoreComing) {
        // The server hands the saved match to both.
        for (ZANGame* g : {&one, &two}) {
            QByteArray copy = saved;
            g->OnMatchRestore(2, ids, 0, 0, copy.size(), copy.data());
        }
        relay->settle();
    } else {
        // The server keeps no match of theirs: the option board opens.
        if (keepsMatches)
            one.OnMatchQuery(0, 0, nullptr);
        relay->settle();
        QCOMPARE(int(one.record.myPhase), int(PHS_OPTIONS));
        QCOMPARE(int(two.record.myPhase), int(PHS_OPTIONSWAIT));
    }
    std::mt19937 rng(9);
    const QString end = playToTheEnd(*relay, rng);
    QVERIFY2(end.isEmpty(), qPrintable(end));

    // The match's own result is the only one: chair 1 reports it, the
    // winner's side alone tells the store the match is decided, and the
    // match in the store is never dropped before it is decided.
    const bool oneWon = one.getrealscore(SCORE_OWN_MATCH) > one.getrealscore(SCORE_OPPONENT_MATCH);
    const QString winner = oneWon ? QStringLiteral("Alice") : QStringLiteral("Bob");
    const QString loser = oneWon ? QStringLiteral("Bob") : QStringLiteral("Alice");
    const int high = std::max(one.getrealscore(SCORE_OWN_MATCH), one.getrealscore(SCORE_OPPONENT_MATCH));
    const int low = std::min(one.getrealscore(SCORE_OWN_MATCH), one.getrealscore(SCORE_OPPONENT_MATCH));
    QVERIFY(high >= one.getrealscore(SCORE_MATCH_TARGET));
    QCOMPARE(relay->host(kChair1.userId).commandsWith(QStringLiteral("ReportResult")),
             QStringList{QStringLiteral("ReportResult Game Finished: %1 {%2} over %3 {%4}")
                             .arg(winner)
                             .arg(high)
                             .arg(loser)
                             .arg(low)});
    QCOMPARE(relay->host(kChair2.userId).commandsWith(QStringLiteral("ReportResult")), QStringList());
    TestHost& winnerHost = relay->host(oneWon ? kChair1.userId : kChair2.userId);
    TestHost& loserHost = relay->host(oneWon ? kChair2.userId : kChair1.userId);
    const int decided = keepsMatches ? 1 : 0;
    QCOMPARE(winnerHost.commandsWith(QStringLiteral("MatchComplete")).size(), decided);
    QCOMPARE(winnerHost.commandsWith(QStringLiteral("MatchFinished")).size(), decided);
    QCOMPARE(loserHost.commandsWith(QStringLiteral("MatchComplete")).size(), 0);
    QCOMPARE(loserHost.commandsWith(QStringLiteral("MatchFinished")).size(), 0);
}

namespace {

// Where chair 1 stands when chair 2 resigns, and what the site and chair 1
// answer afterwards.
enum class AskedFor {
    QueryOutNoneKept,    // the query unanswered; the site then keeps no match of theirs
    QueryOutMatchKept,   // the query unanswered; the site then names a kept match
    QuestionYesRestored, // the restore question up; Yes, and the site hands the match back
    QuestionYesNoneLeft, // the restore question up; Yes, and the site has none left
    QuestionNoOptionsSet // the restore question up; No, and chair 1 opens the match
                         // on its option board before the resignation reaches it
};

} // namespace

Q_DECLARE_METATYPE(AskedFor)

// Chair 2 sits down at a table that keeps matches and waits for chair 1's
// options; chair 1's query for a saved match is out, or chair 1 reads the
// restore question. Chair 2 presses Resign, once or twice, and answers Yes.
// The resignation counts on both sides, whenever the answers come: both
// are decided and stopped, no option board or later step opens over the
// decided match, and chair 2's result and decided match are the only ones
// the server gets. The two then leave and sit down again, and the next
// match plays to its end with its own one result.
void tst_Relay::resignWhileTheMatchIsAskedFor_data()
{
    QTest::addColumn<AskedFor>("stage");
    QTest::addColumn<int>("presses");
    const QList<QPair<AskedFor, const char*>> stages{
        {AskedFor::QueryOutNoneKept, "query unanswered, none kept"},
        {AskedFor::QueryOutMatchKept, "query unanswered, a match kept"},
        {AskedFor::QuestionYesRestored, "restore question answered Yes, the match handed back"},
        {AskedFor::QuestionYesNoneLeft, "restore question answered Yes, none left"},
        {AskedFor::QuestionNoOptionsSet, "restore question answered No, options set"},
    };
    for (const auto& stage : stages) {
        for (int presses : {1, 2})
            QTest::addRow("%s, Resign pressed %s", stage.second, presses == 1 ? "once" : "twice") << stage.first << presses;
    }
}

void tst_Relay::resignWhileTheMatchIsAskedFor()
{
    QFETCH(AskedFor, stage);
    QFETCH(int, presses);
    const QByteArray saved = restorepoints::saveAfterCard(restorepoints::NoneFitsOtherPlaysOn, 1);
    QVERIFY2(saved.size() == kRecordSize, "the robots' matches made no such save");

    std::unique_ptr<Relay> relay = Relay::seeded(5, "rst");
    seatAll(*relay, {kChair1, kChair2});
    ZANGame& one = relay->game(kChair1.userId);
    ZANGame& two = relay->game(kChair2.userId);
    TestHost& oneHost = relay->host(kChair1.userId);
    TestHost& twoHost = relay->host(kChair2.userId);
    QCOMPARE(oneHost.commandsWith(QStringLiteral("MatchQuery")), QStringList{QStringLiteral("MatchQuery 11")});
    QCOMPARE(int(one.record.myPhase), int(PHS_NONE));
    QCOMPARE(int(two.record.myPhase), int(PHS_OPTIONSWAIT));

    const auto resign = [&] {
        twoHost.boxAnswers.enqueue(true);
        for (int i = 0; i < presses; ++i)
            two.MouseDown(100, 10, 1);
        twoHost.boxAnswers.clear();
        relay->settle();
    };
    int pair[2] = {kChair1.userId, kChair2.userId};
    const auto answerQuery = [&](bool kept) {
        relay->deliverTo(kChair1.userId, [kept, &pair](ZANGame& g) { g.OnMatchQuery(kChair1.userId, kept ? 2 : 0, kept ? pair : nullptr); });
        relay->settle();
    };

    if (stage == AskedFor::QueryOutNoneKept || stage == AskedFor::QueryOutMatchKept) {
        resign();
        QCOMPARE(int(one.record.matchOver), 1);
        answerQuery(stage == AskedFor::QueryOutMatchKept);
        // A decided match is not asked about again.
        for (const BoxShown& box : oneHost.boxes)
            QVERIFY2(!box.text.startsWith(QStringLiteral("Previous Game Found")), qPrintable(box.text));
    } else {
        // The question opens inside the delivery of the site's answer: what
        // reaches chair 1 meanwhile waits until it is answered.
        const bool yes = stage != AskedFor::QuestionNoOptionsSet;
        oneHost.answerBox = [&, yes](const BoxShown& box) {
            if (!box.text.startsWith(QStringLiteral("Previous Game Found with ")))
                return false;
            resign();
            // On No, chair 1's own line is slow: it sets the options before
            // the resignation reaches it.
            if (!yes)
                relay->hold(kChair1.userId);
            return yes;
        };
        answerQuery(true);
        QCOMPARE(oneHost.boxes.first().text, QStringLiteral("Previous Game Found with Bob"));
        if (yes) {
            QCOMPARE(oneHost.commandsWith(QStringLiteral("MatchRestore")).size(), 1);
            QCOMPARE(int(one.record.matchOver), 1);
            siteRestores(*relay, stage == AskedFor::QuestionYesRestored ? saved : QByteArray());
            relay->settle();
        } else {
            QCOMPARE(int(one.record.myPhase), int(PHS_OPTIONS));
            one.MouseDown(robot::kOk.x, robot::kOk.y, 1);
            relay->settle();
            relay->release(kChair1.userId);
            relay->settle();
        }
    }

    // Decided and stopped on both sides, alike.
    for (ZANGame* g : {&one, &two}) {
        QCOMPARE(int(g->record.matchOver), 1);
        QCOMPARE(int(g->record.gameOver), 1);
        QCOMPARE(int(g->record.myPhase), int(PHS_STOPPED));
        QCOMPARE(int(g->record.opponentPhase), int(PHS_STOPPED));
        QVERIFY(!relay->host(g->ownUserId).runningTimers.contains(TIMER_MOVE));
    }
    std::mt19937 rng(3);
    QVERIFY(!robot::clickEither(one, two, rng));
    const int target = one.getrealscore(SCORE_MATCH_TARGET);
    QCOMPARE(two.getrealscore(SCORE_MATCH_TARGET), target);
    QCOMPARE(one.getrealscore(SCORE_OWN_MATCH), target);
    QCOMPARE(two.getrealscore(SCORE_OPPONENT_MATCH), target);
    QCOMPARE(one.getrealscore(SCORE_OPPONENT_MATCH), 0);
    QCOMPARE(two.getrealscore(SCORE_OWN_MATCH), 0);
    QCOMPARE(one.getrealscore(SCORE_OWN), two.getrealscore(SCORE_OPPONENT));
    QCOMPARE(one.getrealscore(SCORE_OPPONENT), two.getrealscore(SCORE_OWN));
    // One resignation, one result and one decided match, all chair 2's.
    QCOMPARE(twoHost.messagesWithId(MSG_RESIGNMATCH).size(), 1);
    QCOMPARE(twoHost.commandsWith(QStringLiteral("ReportResult")),
             QStringList{QStringLiteral("ReportResult Game Finished: Alice {%1} over Bob {0}").arg(target)});
    QCOMPARE(oneHost.commandsWith(QStringLiteral("ReportResult")), QStringList());
    QCOMPARE(twoHost.commandsWith(QStringLiteral("MatchFinished")).size(), 1);
    QCOMPARE(twoHost.commandsWith(QStringLiteral("MatchComplete")).size(), 1);
    QCOMPARE(oneHost.commandsWith(QStringLiteral("MatchFinished")).size(), 0);
    QCOMPARE(oneHost.commandsWith(QStringLiteral("MatchComplete")).size(), 0);

    // Both leave and sit down again: the next match is played through.
    relay->leave(kChair2.userId);
    relay->leave(kChair1.userId);
    relay->settle();
    seatAll(*relay, {kChair1, kChair2});
    ZANGame& nextOne = relay->game(kChair1.userId);
    answerQuery(false);
    QCOMPARE(int(nextOne.record.myPhase), int(PHS_OPTIONS));
    const QString end = playToTheEnd(*relay, rng);
    QVERIFY2(end.isEmpty(), qPrintable(end));
    const QStringList results = relay->host(kChair1.userId).commandsWith(QStringLiteral("ReportResult"))
                                + relay->host(kChair2.userId).commandsWith(QStringLiteral("ReportResult"));
    QCOMPARE(results.size(), 1);
    QVERIFY(results.first().startsWith(QStringLiteral("ReportResult Game Finished: ")));
}

namespace {

// What crosses chair 2's resignation on its way to chair 1.
enum class Crossing {
    OtherResignation, // chair 1 resigns too before it hears of it
    OptionBoard,      // chair 1 chooses stakes (121 points) and a longer match
    ShortGames,       // chair 1 chooses 61 points a game
    LongerMatch,      // chair 1 makes the match a game longer
    KeptMatch,        // chair 1 takes up the kept match the site hands both
};

// Chair 2 resigns while its line is cut, something of chair 1 crosses the
// resignation, and the line comes back: everything arrives. A watcher
// behind chair 2 follows from the start.
std::unique_ptr<Relay> resignAcross(Crossing crossing, const QByteArray& kept)
{
    std::unique_ptr<Relay> relay = Relay::seeded(9, "rst");
    seatAll(*relay, {kChair1, kChair2, kBehindChair2});
    ZANGame& one = relay->game(kChair1.userId);
    ZANGame& two = relay->game(kChair2.userId);
    int pair[2] = {kChair1.userId, kChair2.userId};
    if (crossing == Crossing::KeptMatch) {
        // The site names the kept match; chair 1 takes it up.
        relay->host(kChair1.userId).boxAnswers.enqueue(true);
        relay->deliverTo(kChair1.userId, [&pair](ZANGame& g) { g.OnMatchQuery(kChair1.userId, 2, pair); });
    } else {
        relay->deliverTo(kChair1.userId, [](ZANGame& g) { g.OnMatchQuery(kChair1.userId, 0, nullptr); });
    }
    relay->settle();

    relay->cut(kChair2.userId);
    relay->host(kChair2.userId).boxAnswers.enqueue(true);
    two.MouseDown(100, 10, 1);
    switch (crossing) {
    case Crossing::OtherResignation:
        relay->host(kChair1.userId).boxAnswers.enqueue(true);
        one.MouseDown(100, 10, 1);
        break;
    case Crossing::OptionBoard:
        one.MouseDown(240, 215, 1); // 61 points
        one.MouseDown(330, 278, 1); // the match's length up
        one.MouseDown(330, 278, 1);
        one.MouseDown(170, 235, 1); // stakes: 121 points
        break;
    case Crossing::ShortGames:
        one.MouseDown(240, 215, 1);
        break;
    case Crossing::LongerMatch:
        one.MouseDown(330, 278, 1);
        break;
    case Crossing::KeptMatch:
        siteRestores(*relay, kept);
        break;
    }
    relay->settle();
    relay->resume(kChair2.userId);
    relay->settle();
    return relay;
}

} // namespace

Q_DECLARE_METATYPE(Crossing)

// Chair 2 resigns while its line is cut, and something of chair 1 crosses
// the resignation: chair 2 settles the resignation again on it. Once
// everything has arrived both sides hold one result: the same winner with
// the same match points and the match's length, the winner's game points
// the points of a game, and every other score slot alike, as nothing that
// scores crossed. The match is decided and nothing of it comes later:
// chair 2's watcher holds what chair 2 holds.
void tst_Relay::resignationCrossesTheOther_data()
{
    QTest::addColumn<Crossing>("crossing");
    QTest::newRow("both resign") << Crossing::OtherResignation;
    QTest::newRow("chair 1 sets stakes and the match's length") << Crossing::OptionBoard;
    QTest::newRow("chair 1 chooses 61 points a game") << Crossing::ShortGames;
    QTest::newRow("chair 1 makes the match longer") << Crossing::LongerMatch;
    QTest::newRow("chair 1 takes up the kept match") << Crossing::KeptMatch;
}

void tst_Relay::resignationCrossesTheOther()
{
    QFETCH(Crossing, crossing);
    const QByteArray saved = restorepoints::saveAfterCard(restorepoints::NoneFitsOtherPlaysOn, 1);
    QVERIFY2(saved.size() == kRecordSize, "the robots' matches made no such save");
    std::unique_ptr<Relay> relay = resignAcross(crossing, saved);
    ZANGame& one = relay->game(kChair1.userId);
    ZANGame& two = relay->game(kChair2.userId);
    QCOMPARE(relay->pending(), 0);
    QCOMPARE(relay->host(kChair2.userId).messagesWithId(MSG_RESIGNMATCH).size(), 1);

    for (ZANGame* g : {&one, &two}) {
        QCOMPARE(int(g->record.matchOver), 1);
        QCOMPARE(int(g->record.myPhase), int(PHS_STOPPED));
    }
    // Resignations that cross are settled by chair 1's: chair 2 has the match.
    const bool oneWins = crossing != Crossing::OtherResignation;
    ZANGame& winner = oneWins ? one : two;
    ZANGame& loser = oneWins ? two : one;
    const int target = winner.getrealscore(SCORE_MATCH_TARGET);
    QCOMPARE(loser.getrealscore(SCORE_MATCH_TARGET), target);
    QVERIFY(target >= 1);
    QCOMPARE(winner.getrealscore(SCORE_OWN_MATCH), std::max(target, winner.getrealscore(SCORE_OWN_MATCH)));
    QCOMPARE(loser.getrealscore(SCORE_OPPONENT_MATCH), winner.getrealscore(SCORE_OWN_MATCH));
    QCOMPARE(loser.getrealscore(SCORE_OWN_MATCH), winner.getrealscore(SCORE_OPPONENT_MATCH));
    QCOMPARE(int(loser.record.pointsToWin), int(winner.record.pointsToWin));
    QCOMPARE(winner.getrealscore(SCORE_OWN), int(winner.record.pointsToWin));
    QCOMPARE(loser.getrealscore(SCORE_OPPONENT), int(winner.record.pointsToWin));
    const auto* kept = reinterpret_cast<const GameStateRecord*>(saved.constData());
    switch (crossing) {
    case Crossing::OptionBoard:
        QCOMPARE(target, 3);
        QCOMPARE(int(winner.record.pointsToWin), 121);
        break;
    case Crossing::ShortGames:
        QCOMPARE(target, 1);
        QCOMPARE(int(winner.record.pointsToWin), 61);
        break;
    case Crossing::LongerMatch:
        QCOMPARE(target, 2);
        QCOMPARE(int(winner.record.pointsToWin), 121);
        break;
    case Crossing::KeptMatch:
        // The kept match's length and points, which chair 1 took up, and
        // chair 2's game points and back peg in it (chair 1 saved it: they
        // are its other side's).
        QCOMPARE(target, int(kept->matchTargetByte));
        QCOMPARE(int(winner.record.pointsToWin), int(kept->pointsToWin));
        QCOMPARE(two.getrealscore(SCORE_OWN), int(kept->scoreBytes[1]));
        QCOMPARE(two.getrealscore(SCORE_OWN_BACK), int(kept->scoreBytes[3]));
        break;
    case Crossing::OtherResignation:
        break;
    }
    // Every score slot as both know it.
    const QString apart = scoreDisagreement(one, two);
    QVERIFY2(apart.isEmpty(), qPrintable(apart));

    // The watcher behind chair 2 shows it: the decision, both sides' game
    // points and back pegs, both match points, the match's length and the
    // points of a game.
    const ZANGame& rail = relay->game(kBehindChair2.userId);
    const QString shown = standingFault(rail, two);
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
    QVERIFY2(watcherDifference(rail, two).isEmpty(), qPrintable(watcherDifference(rail, two)));
}

namespace {

// The last card of a deal's play, seen from one chair: the other side has
// laid all its cards, and `layer` (this side or the other) holds one, a
// two of hearts, to lay on a count of 20. The other side deals and holds
// 5D 5H 5S JC for the show with the five of clubs turned: 29 points, which
// take it from 100 to the 121 of a game, and the match of one game.
void setLastCard(ZANGame& g, bool layer)
{
    GameStateRecord& r = g.record;
    const uint8_t layerShow[4] = {8, 38, 29, 35}; // 2H 10C 7S 9D
    const uint8_t otherShow[4] = {19, 20, 21, 42}; // 5D 5H 5S JC
    const uint8_t crib[4] = {10, 16, 33, 51};      // 3C 4H 8S KD
    r.myPhase = layer ? PHS_PLAY : PHS_PLAYWAIT;
    r.opponentPhase = layer ? PHS_PLAYWAIT : PHS_PLAY;
    r.turnPending = layer ? 1 : 0;
    r.optionFlags = 0x40;
    r.pointsToWin = 121;
    std::memset(r.myHand, kNoCard, sizeof r.myHand);
    std::memset(r.opponentHand, kNoCard, sizeof r.opponentHand);
    (layer ? r.myHand : r.opponentHand)[0] = 8;
    r.myCardCount = layer ? 1 : 0;
    r.opponentCardCount = layer ? 0 : 1;
    std::memcpy(r.myShowHand, layer ? layerShow : otherShow, 4);
    std::memcpy(r.opponentShowHand, layer ? otherShow : layerShow, 4);
    r.myShowCount = r.opponentShowCount = 4;
    std::memcpy(r.crib, crib, 4);
    r.cribCount = 4;
    r.opponentIsDealer = layer ? 1 : 0;
    r.starterCard = 18; // 5C
    std::memset(r.peggingPile, kNoCard, sizeof r.peggingPile);
    r.peggingPile[0] = 46; // QC
    r.peggingPile[1] = 47; // QD
    r.peggingStart = 0;
    r.peggingCount = 20;
    r.myGo = r.opponentGo = 0;
    r.lastCardSeat = uint8_t(layer ? 3 - g.ownChair() : g.ownChair());
    r.gameOver = r.matchOver = 0;
    g.setrealscore(layer ? SCORE_OWN : SCORE_OPPONENT, 10);
    g.setrealscore(layer ? SCORE_OPPONENT : SCORE_OWN, 100);
    g.setrealscore(SCORE_OWN_MATCH, 0);
    g.setrealscore(SCORE_OPPONENT_MATCH, 0);
    g.setrealscore(SCORE_MATCH_TARGET, 1);
}

} // namespace

void tst_Relay::resignationCrossesTheMatchsEnd_data()
{
    QTest::addColumn<int>("resigner");
    QTest::newRow("chair 2 resigns") << 2;
    QTest::newRow("chair 1 resigns") << 1;
}

// One side lays the last card of the deal; the other says go and resigns
// before its go reaches the first. The first closes the play on that go and
// counts the show, in which the other's hand wins the game and the match:
// the match is decided there before the resignation arrives, and the other
// resigned it not knowing. The resignation settles it on both sides alike:
// the side that did not resign has the match. (The site hears of both: the
// game's end from chair 1, if it is the side that counted it, and the
// resignation from the side that resigned.)
void tst_Relay::resignationCrossesTheMatchsEnd()
{
    QFETCH(int, resigner);
    std::unique_ptr<Relay> relay = Relay::seeded(5, "rst");
    seatAll(*relay, {kChair1, kChair2});
    relay->deliverTo(kChair1.userId, [](ZANGame& g) { g.OnMatchQuery(kChair1.userId, 0, nullptr); });
    relay->settle();
    const Arrival& quitter = resigner == 1 ? kChair1 : kChair2;
    const Arrival& stayer = resigner == 1 ? kChair2 : kChair1;
    ZANGame& out = relay->game(quitter.userId);
    ZANGame& on = relay->game(stayer.userId);
    setLastCard(out, false);
    setLastCard(on, true);

    // The last card goes; the go that answers it waits for the stayer, and
    // the resignation after it.
    relay->hold(stayer.userId);
    const robot::Point card = robot::handSlot(on, 0);
    on.MouseDown(card.x, card.y, 1);
    on.MouseDown(card.x, card.y, 1);
    QCOMPARE(int(on.record.myCardCount), 0);
    relay->settle();
    QCOMPARE(relay->host(quitter.userId).messagesWithId(MSG_CANTPLAY).size(), 1);
    relay->host(quitter.userId).boxAnswers.enqueue(true);
    out.MouseDown(100, 10, 1);
    QCOMPARE(int(out.record.matchOver), 1);
    relay->release(stayer.userId);
    relay->settle();

    // The stayer had counted the show, and the quitter's hand had won the
    // game and the match, before the resignation reached it.
    const QStringList won = lineList(on.record.showLinesB, on.record.showLineCountB);
    QVERIFY2(won.contains(QStringLiteral("AND the match")), qPrintable(won.join(QLatin1Char('|'))));
    QVERIFY(indexOf(relay->deliveries, stayer.userId, quitter.userId, MSG_RESIGNMATCH)
            > indexOf(relay->deliveries, stayer.userId, quitter.userId, MSG_ENDMOVE));

    // Decided alike: the stayer has the match, with the points of a game;
    // both stopped, as after any resignation.
    QCOMPARE(on.getrealscore(SCORE_OWN_MATCH), 1);
    QCOMPARE(on.getrealscore(SCORE_OPPONENT_MATCH), 0);
    QCOMPARE(out.getrealscore(SCORE_OPPONENT_MATCH), 1);
    QCOMPARE(out.getrealscore(SCORE_OWN_MATCH), 0);
    QCOMPARE(on.getrealscore(SCORE_OWN), 121);
    QCOMPARE(out.getrealscore(SCORE_OPPONENT), 121);
    for (ZANGame* g : {&on, &out}) {
        QCOMPARE(int(g->record.matchOver), 1);
        QCOMPARE(int(g->record.myPhase), int(PHS_STOPPED));
        QVERIFY(!relay->host(g->ownUserId).runningTimers.contains(TIMER_MOVE));
    }
    // The quitter reported its resignation and the decided match, the
    // stayer no decided match of its own: the match was not its win.
    const QString stayerName = QLatin1String(stayer.nick);
    const QString quitterName = QLatin1String(quitter.nick);
    QCOMPARE(relay->host(quitter.userId).commandsWith(QStringLiteral("ReportResult")),
             QStringList{QStringLiteral("ReportResult Game Finished: %1 {1} over %2 {0}").arg(stayerName, quitterName)});
    QCOMPARE(relay->host(quitter.userId).commandsWith(QStringLiteral("MatchFinished")).size(), 1);
    QCOMPARE(relay->host(stayer.userId).commandsWith(QStringLiteral("MatchFinished")).size(), 0);
    const QStringList stayerResults = relay->host(stayer.userId).commandsWith(QStringLiteral("ReportResult"));
    if (stayer.seat == 1)
        QCOMPARE(stayerResults, QStringList{QStringLiteral("ReportResult Game Finished: %1 {1} over %2 {0}").arg(quitterName, stayerName)});
    else
        QCOMPARE(stayerResults, QStringList());
}

namespace {

const Arrival kNextBehindChair2{55, "Perch", -2};

} // namespace

// Chair 2 resigns while chair 1's option board choices are on their way
// (chair 1 hears of nothing meanwhile): chair 2 settles the resignation
// again on each choice that reaches it, one at a time. Between two
// settlings watchers behind chair 2 leave and come; a standing may come
// back to one a watcher was sent before. After every step each watcher
// present shows chair 2's standing as it stands, every score slot and the
// points of a game, whenever he came; once chair 1 has heard everything
// too, both sides hold one result and each watcher chair 2's record.
// A step: "61", "121", "stakes", "up" or "down" on chair 1's option board,
// or a watcher ("Rail", who watched from the start, or "Perch") leaving
// ("-") or coming ("+").
void tst_Relay::watchersComeBetweenSettlings_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::newRow("the first leaves, the next comes, the points come back to those the first was sent")
        << QStringList{"-Rail", "61", "+Perch", "121"};
    QTest::newRow("the first leaves, the next comes, the points move on to some never sent")
        << QStringList{"-Rail", "121", "+Perch", "61"};
    QTest::newRow("the first leaves, the next comes, the match's length moves on to one never sent")
        << QStringList{"-Rail", "61", "+Perch", "up"};
    QTest::newRow("the first leaves, the next comes, the match's length comes back")
        << QStringList{"-Rail", "down", "+Perch", "up"};
    QTest::newRow("the first leaves, the next comes, stakes bring the points back")
        << QStringList{"-Rail", "61", "+Perch", "stakes"};
    QTest::newRow("the first leaves and comes back, the points come back")
        << QStringList{"-Rail", "61", "+Rail", "121"};
    QTest::newRow("the first leaves after a settling sent him, none behind the chair at the next")
        << QStringList{"61", "-Rail", "121", "+Perch", "61"};
    QTest::newRow("the next comes while the first stays")
        << QStringList{"61", "+Perch", "121", "61"};
    QTest::newRow("both leave, one comes back, the points come back twice")
        << QStringList{"+Perch", "61", "-Rail", "-Perch", "121", "+Perch", "61", "121"};
}

void tst_Relay::watchersComeBetweenSettlings()
{
    QFETCH(QStringList, script);
    std::unique_ptr<Relay> relay = Relay::seeded(9, "rst");
    seatAll(*relay, {kChair1, kChair2, kBehindChair2});
    ZANGame& one = relay->game(kChair1.userId);
    ZANGame& two = relay->game(kChair2.userId);
    relay->deliverTo(kChair1.userId, [](ZANGame& g) { g.OnMatchQuery(kChair1.userId, 0, nullptr); });
    relay->settle();
    QCOMPARE(int(one.record.myPhase), int(PHS_OPTIONS));

    // Every watcher present behind chair 2 shows its standing.
    QList<Arrival> present{kBehindChair2};
    const auto shown = [&](const QString& when) {
        for (const Arrival& a : qAsConst(present)) {
            const QString f = standingFault(relay->game(a.userId), two);
            if (!f.isEmpty())
                return QStringLiteral("%1, %2: %3").arg(when, QLatin1String(a.nick), f);
        }
        return QString();
    };

    relay->hold(kChair1.userId);
    relay->host(kChair2.userId).boxAnswers.enqueue(true);
    two.MouseDown(100, 10, 1);
    relay->settle();
    QCOMPARE(int(two.record.matchOver), 1);
    QCOMPARE(int(one.record.matchOver), 0);
    QString fault = shown(QStringLiteral("after the resignation"));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));

    QSet<QString> standings;
    for (const QString& step : qAsConst(script)) {
        if (step.startsWith(QLatin1Char('-')) || step.startsWith(QLatin1Char('+'))) {
            const Arrival& w = step.mid(1) == QLatin1String(kBehindChair2.nick) ? kBehindChair2 : kNextBehindChair2;
            if (step.startsWith(QLatin1Char('-'))) {
                relay->leave(w.userId);
                present.erase(std::remove_if(present.begin(), present.end(),
                                             [&w](const Arrival& a) { return a.userId == w.userId; }),
                              present.end());
            } else {
                relay->join(w.userId, w.nick, w.seat);
                present.append(w);
            }
        } else {
            // Chair 1's option board: the points of a game, stakes (which
            // bring 121 points), the match's length up and down.
            static const QHash<QString, robot::Point> board{{QStringLiteral("61"), {240, 215}},
                                                            {QStringLiteral("121"), {300, 215}},
                                                            {QStringLiteral("stakes"), {170, 235}},
                                                            {QStringLiteral("up"), {330, 278}},
                                                            {QStringLiteral("down"), {330, 292}}};
            QVERIFY2(board.contains(step), qPrintable(step));
            const robot::Point at = board.value(step);
            one.MouseDown(at.x, at.y, 1);
        }
        relay->settle();
        QCOMPARE(int(one.record.myPhase), int(PHS_OPTIONS));
        fault = shown(QStringLiteral("after %1").arg(step));
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        standings.insert(QStringLiteral("%1 %2").arg(two.getrealscore(SCORE_OPPONENT)).arg(two.getrealscore(SCORE_MATCH_TARGET)));
    }
    // The choices did settle it again, to more than one standing.
    QVERIFY(standings.size() > 1);

    // Chair 1 hears of the resignation: one result on both sides, and
    // every watcher behind chair 2 holds its record.
    relay->release(kChair1.userId);
    relay->settle();
    QCOMPARE(relay->pending(), 0);
    QCOMPARE(int(one.record.matchOver), 1);
    const QString apart = scoreDisagreement(one, two);
    QVERIFY2(apart.isEmpty(), qPrintable(apart));
    QCOMPARE(one.getrealscore(SCORE_OWN), int(one.record.pointsToWin));
    QCOMPARE(two.getrealscore(SCORE_OPPONENT), int(one.record.pointsToWin));
    fault = shown(QStringLiteral("at the end"));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    for (const Arrival& a : qAsConst(present)) {
        const QString d = watcherDifference(relay->game(a.userId), two);
        QVERIFY2(d.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(a.nick), d)));
    }
}

// After the show both ask for the next deal: the non-dealer's view saved
// while its hand was still on its way is followed by one with the hand, so
// the site's last save of the pair restores a deal both sides can discard.
void tst_Relay::newDealSavedWithTheHand()
{
    std::unique_ptr<Relay> relay = Relay::seeded(4, "rst");
    seatAll(*relay, {kChair1, kChair2});
    ZANGame& one = relay->game(kChair1.userId);
    ZANGame& two = relay->game(kChair2.userId);
    relay->deliverTo(kChair1.userId, [](ZANGame& g) { g.OnMatchQuery(kChair1.userId, 0, nullptr); });
    relay->settle();
    std::mt19937 rng(4);
    for (int step = 0; step < 5000 && one.record.myPhase != PHS_SHOW; ++step) {
        QVERIFY(robot::clickEither(one, two, rng));
        relay->settle();
    }
    QCOMPARE(int(one.record.myPhase), int(PHS_SHOW));
    QVERIFY(!one.record.gameOver);
    one.MouseDown(robot::kNextDeal.x, robot::kNextDeal.y, 1);
    two.MouseDown(robot::kNextDeal.x, robot::kNextDeal.y, 1);
    relay->settle();
    ZANGame& dealer = one.record.opponentIsDealer ? two : one;
    ZANGame& other = &dealer == &one ? two : one;
    QCOMPARE(int(other.record.myPhase), int(PHS_DISCARD));
    QCOMPARE(int(other.record.myCardCount), 6);
    // The non-dealer's last save, which the site gets after the dealer's.
    const QByteArray last = relay->host(other.ownUserId).lastSaved;
    QCOMPARE(last.size(), kRecordSize);
    const auto* r = reinterpret_cast<const GameStateRecord*>(last.constData());
    QCOMPARE(int(r->myPhase), int(PHS_DISCARD));
    QCOMPARE(int(r->myCardCount), 6);
    QCOMPARE(bytes(r->myHand, 6), bytes(other.record.myHand, 6));

    // Both take it up, and both can give their pair to the crib.
    relay->leave(kChair2.userId);
    relay->leave(kChair1.userId);
    relay->settle();
    seatAll(*relay, {kChair1, kChair2});
    siteRestores(*relay, last);
    relay->settle();
    for (int id : {kChair1.userId, kChair2.userId}) {
        QCOMPARE(int(relay->game(id).record.myPhase), int(PHS_DISCARD));
        QCOMPARE(int(relay->game(id).record.myCardCount), 6);
    }
}

void tst_Relay::keptDealRestoredInTheDiscard_data()
{
    QTest::addColumn<int>("nonDealer"); // the chair that does not deal the kept deal
    QTest::newRow("chair 1 deals, chair 2 saved last") << 2;
    QTest::newRow("chair 2 deals, chair 1 saved last") << 1;
}

// A new deal is out and the non-dealer has saved its view with its hand,
// the site's last save of the pair; then both leave before either gives
// its pair. They meet again and take the match up: each side stands in the
// discard with its six cards, its Send to Crib up and the turn marker at
// its own plate, as after a live deal, and the match is played to its end by
// pressing only what the two canvases show.
void tst_Relay::keptDealRestoredInTheDiscard()
{
    QFETCH(int, nonDealer);
    // The site keeps the saves in the order the two make them.
    QList<QByteArray> siteSaves;
    const auto table = [&siteSaves](quint32 seed) {
        siteSaves.clear();
        return siteTable(seed, [&siteSaves](const QString& command, const QByteArray& saved) {
            if (command.startsWith(QLatin1String("MatchSave ")))
                siteSaves.append(saved);
        }, true);
    };
    const Arrival& lastSaver = nonDealer == 1 ? kChair1 : kChair2;

    // The robots play deals until the show before a deal that the other
    // chair deals, in a game not yet over; then both ask for that deal.
    std::unique_ptr<Relay> relay = showBeforeADealOf(nonDealer == 1 ? kChair2 : kChair1, table);
    QVERIFY2(relay, "the robots' matches came to no such deal");
    for (int id : {kChair1.userId, kChair2.userId})
        relay->game(id).MouseDown(robot::kNextDeal.x, robot::kNextDeal.y, 1);
    relay->settle();
    ZANGame& before = relay->game(lastSaver.userId);
    QCOMPARE(int(before.record.myPhase), int(PHS_DISCARD));
    QCOMPARE(int(before.record.myCardCount), 6);
    QCOMPARE(int(before.record.opponentIsDealer), 1);
    // The site's last save is the non-dealer's, with its hand.
    QVERIFY(!siteSaves.isEmpty());
    const QByteArray kept = siteSaves.last();
    QCOMPARE(kept.size(), kRecordSize);
    const auto* saved = reinterpret_cast<const GameStateRecord*>(kept.constData());
    QCOMPARE(QByteArray(saved->saverNick), QByteArray(lastSaver.nick));
    QCOMPARE(int(saved->myPhase), int(PHS_DISCARD));
    QCOMPARE(int(saved->myCardCount), 6);

    // Both leave; they sit down again, chair 1 takes the kept match up, and
    // the site hands it to both.
    relay->leave(kChair2.userId);
    relay->leave(kChair1.userId);
    relay->settle();
    const QString takenUp = takeUpAgain(*relay, kept);
    QVERIFY2(takenUp.isEmpty(), qPrintable(takenUp));

    ZANGame& one = relay->game(kChair1.userId);
    ZANGame& two = relay->game(kChair2.userId);
    for (ZANGame* g : {&one, &two}) {
        const TestHost& host = relay->host(g->ownUserId);
        const QByteArray who = relay->nickOf(g->ownUserId);
        QCOMPARE(int(g->record.myPhase), int(PHS_DISCARD));
        QCOMPARE(int(g->record.myCardCount), 6);
        QVERIFY2(controls::drawn(host, g->pic(PIC_TO_CRIB), QPoint(291, 284), QPoint(340, 295)),
                 qPrintable(QStringLiteral("%1 shows no Send to Crib").arg(QLatin1String(who))));
        QVERIFY2(controls::drawn(host, g->pic(PIC_TURN_MARKER), QPoint(459, 360), QPoint(470, 370)),
                 qPrintable(QStringLiteral("%1 shows no turn marker at its plate").arg(QLatin1String(who))));
        QVERIFY2(controls::moveShown(*g, controls::shown(*g, host)), who.constData());
        // The canvas shows them, and the six cards of the hand.
        const probes::TableView view = probes::TableView::canvas(host.canvas);
        const QString button = probes::picture(view, g->pic(PIC_TO_CRIB).toImage(), QPoint(291, 284),
                                               QStringLiteral("Send to Crib"));
        QVERIFY2(button.isEmpty(), qPrintable(button));
        const QString marker = probes::picture(view, g->pic(PIC_TURN_MARKER).toImage(), QPoint(459, 360),
                                               QStringLiteral("the turn marker"));
        QVERIFY2(marker.isEmpty(), qPrintable(marker));
        const QString hand = probes::hand(view, *g);
        QVERIFY2(hand.isEmpty(), qPrintable(hand));
        // Its move, with the discard step open, as after a live deal.
        QCOMPARE(int(g->record.turnPending), 1);
        QVERIFY2(g->record.myButtons & BUTTON_CRIB, who.constData());
        // The other side knows its button is up.
        const ZANGame& other = g == &one ? two : one;
        QVERIFY(other.record.opponentButtons & BUTTON_CRIB);
    }

    const QString end = playShownToTheEnd(*relay);
    QVERIFY2(end.isEmpty(), qPrintable(end));
}

void tst_Relay::newMatchRestoredAtItsOptions_data()
{
    QTest::addColumn<int>("setter"); // the chair that deals the new match and sets its options
    QTest::newRow("chair 1 sets the options, chair 2 saved last") << 1;
    QTest::newRow("chair 2 sets the options, chair 1 saved last") << 2;
}

// A match is decided and both ask for the next deal, the side that deals
// the new match last: it opens its option board and saves, and the other
// side, taking the new deal as that word reaches it, saves its view waiting
// for the options, the store's last save (after the new match's start, so
// a store that keeps nothing of a decided match keeps it too). Both leave
// before the options are set. They meet again and take the match up: the
// side that deals shows the option board, the other waits for it, and the
// new match is played to its end by pressing only what the canvases show.
void tst_Relay::newMatchRestoredAtItsOptions()
{
    QFETCH(int, setter);
    // What the two send the store, in the order they send it.
    QList<QPair<QString, QByteArray>> siteCommands;
    const auto table = [&siteCommands](quint32 seed) {
        return siteTable(seed, [&siteCommands](const QString& command, const QByteArray& saved) {
            siteCommands.append(qMakePair(command, saved));
        });
    };
    const Arrival& lastSaver = setter == 1 ? kChair2 : kChair1;
    const Arrival& dealer = setter == 1 ? kChair1 : kChair2;

    // The robots play matches until one ends with a deal that the setter's
    // opponent dealt: the setter deals next, the new match.
    std::unique_ptr<Relay> relay;
    bool decided = false;
    for (quint32 seed = 1; seed <= 20 && !decided; ++seed) {
        siteCommands.clear();
        relay = table(seed);
        seatAll(*relay, {kChair1, kChair2});
        relay->deliverTo(kChair1.userId, [](ZANGame& g) { g.OnMatchQuery(kChair1.userId, 0, nullptr); });
        relay->settle();
        ZANGame& one = relay->game(kChair1.userId);
        ZANGame& two = relay->game(kChair2.userId);
        std::mt19937 rng(seed);
        const QString end = playToTheEnd(*relay, rng);
        QVERIFY2(end.isEmpty(), qPrintable(end));
        decided = one.record.myPhase == PHS_SHOW && two.record.myPhase == PHS_SHOW
                  && relay->game(dealer.userId).record.opponentIsDealer == 1;
    }
    QVERIFY2(decided, "the robots' matches never ended before a deal of the setter's");
    ZANGame& setting = relay->game(dealer.userId);
    ZANGame& waiting = relay->game(lastSaver.userId);
    // The side that waits asks first; the setter's click deals the new match.
    waiting.MouseDown(robot::kNextDeal.x, robot::kNextDeal.y, 1);
    relay->settle();
    setting.MouseDown(robot::kNextDeal.x, robot::kNextDeal.y, 1);
    relay->settle();
    QCOMPARE(int(setting.record.myPhase), int(PHS_OPTIONS));
    QCOMPARE(int(waiting.record.myPhase), int(PHS_OPTIONSWAIT));
    QVERIFY(!setting.record.matchOver && !waiting.record.matchOver);

    // The store's last save is the waiting side's, and a start of the new
    // match came after the last finish, completion or cancel and before it.
    int lastSave = -1;
    int lastDrop = -1;
    int lastStart = -1;
    for (int i = 0; i < siteCommands.size(); ++i) {
        const QString& c = siteCommands.at(i).first;
        if (c.startsWith(QLatin1String("MatchSave ")))
            lastSave = i;
        else if (c.startsWith(QLatin1String("MatchStart ")))
            lastStart = i;
        else if (c.startsWith(QLatin1String("MatchCancel ")) || c.startsWith(QLatin1String("MatchFinished "))
                 || c.startsWith(QLatin1String("MatchComplete ")))
            lastDrop = i;
    }
    QVERIFY(lastSave >= 0);
    QVERIFY(lastDrop < lastStart && lastStart < lastSave);
    const QByteArray kept = siteCommands.at(lastSave).second;
    QCOMPARE(kept.size(), kRecordSize);
    const auto* saved = reinterpret_cast<const GameStateRecord*>(kept.constData());
    QCOMPARE(QByteArray(saved->saverNick), QByteArray(lastSaver.nick));
    QCOMPARE(int(saved->myPhase), int(PHS_OPTIONSWAIT));
    QCOMPARE(int(saved->matchOver), 0);

    // Both leave; they sit down again, chair 1 takes the kept match up, and
    // the site hands it to both.
    relay->leave(kChair2.userId);
    relay->leave(kChair1.userId);
    relay->settle();
    const QString takenUp = takeUpAgain(*relay, kept);
    QVERIFY2(takenUp.isEmpty(), qPrintable(takenUp));

    ZANGame& one = relay->game(kChair1.userId);
    ZANGame& two = relay->game(kChair2.userId);
    ZANGame& sets = relay->game(dealer.userId);
    ZANGame& waits = relay->game(lastSaver.userId);
    QCOMPARE(int(sets.record.myPhase), int(PHS_OPTIONS));
    QCOMPARE(int(sets.record.opponentPhase), int(PHS_OPTIONSWAIT));
    QCOMPARE(int(waits.record.myPhase), int(PHS_OPTIONSWAIT));
    // The option board stands at its defaults, as a new match's does.
    QCOMPARE(int(sets.record.pointsToWin), 121);
    QCOMPARE(sets.getrealscore(SCORE_MATCH_TARGET), 1);
    const QList<controls::Control> board = controls::shown(sets, relay->host(sets.ownUserId));
    QVERIFY2(controls::moveShown(sets, board), "the setter shows no Start Game");
    QVERIFY(!controls::moveShown(waits, controls::shown(waits, relay->host(waits.ownUserId))));
    for (ZANGame* g : {&one, &two}) {
        QVERIFY(relay->host(g->ownUserId).chatLines.contains(
            QStringLiteral("Server*Cribbage: Your match has automatically been restored.")));
        QCOMPARE(g->getrealscore(SCORE_OWN_MATCH), 0);
        QCOMPARE(g->getrealscore(SCORE_OPPONENT_MATCH), 0);
        QVERIFY(!g->record.matchOver);
    }

    const QString end = playShownToTheEnd(*relay);
    QVERIFY2(end.isEmpty(), qPrintable(end));
}

void tst_Relay::newDealRestoredBeforeItsHand_data()
{
    QTest::addColumn<int>("dealer"); // the chair that deals the kept deal
    QTest::newRow("chair 1 deals, chair 2 began the deal") << 1;
    QTest::newRow("chair 2 deals, chair 1 began the deal") << 2;
}

// After a show the dealer of the next deal asks for it first; the other
// side's ask begins the deal there, which saves its view before its hand
// can come, and the dealer leaves before that word reaches it: the store's
// last save is a deal in which neither side holds a card. They meet again
// and take the match up: the dealer deals it, each side stands in the
// discard with six cards and Send to Crib up, and the match is played to
// its end by pressing only what the two canvases show.
void tst_Relay::newDealRestoredBeforeItsHand()
{
    QFETCH(int, dealer);
    QList<QByteArray> siteSaves;
    const auto table = [&siteSaves](quint32 seed) {
        siteSaves.clear();
        // A save the store keeps, or (empty) a cancel, a finish or a
        // completion that drops it.
        return siteTable(seed, [&siteSaves](const QString& command, const QByteArray& saved) {
            if (command.startsWith(QLatin1String("MatchSave ")))
                siteSaves.append(saved);
            else if (command.startsWith(QLatin1String("MatchCancel ")) || command.startsWith(QLatin1String("MatchFinished "))
                     || command.startsWith(QLatin1String("MatchComplete ")))
                siteSaves.append(QByteArray());
        });
    };
    const Arrival& dealing = dealer == 1 ? kChair1 : kChair2;
    const Arrival& beginning = dealer == 1 ? kChair2 : kChair1;

    // The robots play until the show before a deal of the dealer's, in a
    // game not yet over.
    std::unique_ptr<Relay> relay = showBeforeADealOf(dealing, table);
    QVERIFY2(relay, "the robots' matches came to no such show");
    ZANGame& d = relay->game(dealing.userId);
    ZANGame& n = relay->game(beginning.userId);
    d.MouseDown(robot::kNextDeal.x, robot::kNextDeal.y, 1);
    relay->settle();
    // The dealer's line is slow: the other's ask, which begins the deal
    // there, waits for it.
    relay->hold(dealing.userId);
    n.MouseDown(robot::kNextDeal.x, robot::kNextDeal.y, 1);
    relay->settle();
    QCOMPARE(int(n.record.myPhase), int(PHS_DISCARD));
    QVERIFY(relay->waitingFor(dealing.userId) > 0);
    // The dealer leaves, then the other.
    relay->leave(dealing.userId);
    relay->settle();
    relay->leave(beginning.userId);
    relay->settle();
    // The store's last is the save that began the deal, before its hand.
    QVERIFY(!siteSaves.isEmpty());
    const QByteArray kept = siteSaves.last();
    QCOMPARE(kept.size(), kRecordSize);
    const auto* saved = reinterpret_cast<const GameStateRecord*>(kept.constData());
    QCOMPARE(QByteArray(saved->saverNick), QByteArray(beginning.nick));
    QCOMPARE(int(saved->myPhase), int(PHS_DISCARD));
    QCOMPARE(int(saved->opponentIsDealer), 1);
    QVERIFY(saved->myCardCount != 6);

    // The other's line is slow as they take the match up: the dealer deals
    // and saves before that side has its hand, and the store's last save is
    // the dealt deal, not the one in which neither side holds a card.
    const QString takenUp = takeUpAgain(*relay, kept, beginning.userId);
    QVERIFY2(takenUp.isEmpty(), qPrintable(takenUp));
    QVERIFY(relay->waitingFor(beginning.userId) > 0);
    const QString dealt = dealtByDealer(siteSaves.last(), QByteArray(dealing.nick));
    QVERIFY2(dealt.isEmpty(), qPrintable(dealt));
    relay->release(beginning.userId);
    relay->settle();

    ZANGame& one = relay->game(kChair1.userId);
    ZANGame& two = relay->game(kChair2.userId);
    // The deal goes on from the kept deck: the dealer's hands are the next
    // twelve cards, or a fresh shuffle's first when the deck was used up.
    QCOMPARE(int(relay->game(dealing.userId).record.opponentIsDealer), 0);
    QCOMPARE(int(relay->game(beginning.userId).record.opponentIsDealer), 1);
    QCOMPARE(int(one.record.deckPosition), int(two.record.deckPosition));
    QCOMPARE(int(one.record.deckPosition), saved->deckPosition >= 39 ? 13 : saved->deckPosition + 13);
    for (ZANGame* g : {&one, &two}) {
        const TestHost& host = relay->host(g->ownUserId);
        const QByteArray who = relay->nickOf(g->ownUserId);
        QCOMPARE(int(g->record.myPhase), int(PHS_DISCARD));
        QCOMPARE(int(g->record.myCardCount), 6);
        QCOMPARE(int(g->record.cribCount), 0);
        QVERIFY2(controls::drawn(host, g->pic(PIC_TO_CRIB), QPoint(291, 284), QPoint(340, 295)),
                 qPrintable(QStringLiteral("%1 shows no Send to Crib").arg(QLatin1String(who))));
        QVERIFY2(controls::moveShown(*g, controls::shown(*g, host)), who.constData());
        QCOMPARE(int(g->record.turnPending), 1);
        const ZANGame& other = g == &one ? two : one;
        // The two hold the two hands of one deal.
        QCOMPARE(bytes(other.record.opponentHand, 6), bytes(g->record.myHand, 6));
    }
    // The scores go on from the kept match: the side that began the deal
    // saved them as its own.
    const ZANGame& began = relay->game(beginning.userId);
    QCOMPARE(began.getrealscore(SCORE_OWN), int(saved->scoreBytes[0]));
    QCOMPARE(began.getrealscore(SCORE_OPPONENT), int(saved->scoreBytes[1]));
    QCOMPARE(one.getrealscore(SCORE_OWN), two.getrealscore(SCORE_OPPONENT));
    QCOMPARE(one.getrealscore(SCORE_OPPONENT), two.getrealscore(SCORE_OWN));

    const QString end = playShownToTheEnd(*relay);
    QVERIFY2(end.isEmpty(), qPrintable(end));
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    tst_Relay test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_relay.moc"
