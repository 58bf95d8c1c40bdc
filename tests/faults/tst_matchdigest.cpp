// The digest of a table's shared state: two seated games joined by the
// relay play whole matches with the robot, and once every message has
// arrived their digests agree, although each keeps its record from its own
// chair. A change of anything both must hold changes the digest; a change of
// one side's own view does not.

#include "matchdigest.h"
#include "relay.h"
#include "robot.h"
#include "zangame.h"

#include <QGuiApplication>
#include <QtTest>

#include <random>

// Each test seats two games on its own Relay, has the robot click moves drawn from a generator
// with a fixed seed, and reads digests only after relay.settle(), since an undelivered message
// leaves the two records apart. The first test compares the two chairs after every click to the
// end of a match. The other two stop in the play or later, edit one field of one game's record in
// place, and compare its digest with the one taken just before.
class tst_MatchDigest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest pairs a slot with its _data twin by name and runs it once per row, so the two are
    // renamed together.
    void bothChairsAgreeWhenSettled_data();
    void bothChairsAgreeWhenSettled();
    void sharedFieldsChangeTheDigest_data();
    void sharedFieldsChangeTheDigest();
    void oneSidesViewDoesNot_data();
    void oneSidesViewDoesNot();
};

namespace {

// The low bits of such a generator repeat quickly (here the lowest simply alternates, as
// multiplier and increment are odd), so the result folds in the higher bits. The fold stays out of
// the state.
quint32 lcgStep(quint32& state)
{
    state = state * 1664525u + 1013904223u;
    return state ^ (state >> 15);
}

void seatBoth(Relay& relay, quint32 seed)
{
    // Each host's generator owns its state by copy, hence the mutable lambda. Seed 1 with user ids
    // 11 and 22 starts them at 7930 and 7941, so the two sides draw different numbers, the same
    // ones on each run.
    relay.prepareHost = [seed](TestHost& host) {
        quint32 state = seed * 7919u + quint32(host.userId);
        host.random = [state]() mutable { return lcgStep(state); };
    };
    relay.join(11, "Alice", 1);
    relay.settle();
    relay.join(22, "Bob", 2);
    relay.settle();
}

// Plays until the predicate holds for chair 1's game (or the match ends).
bool playUntil(Relay& relay, std::mt19937& rng, const std::function<bool(const ZANGame&)>& done)
{
    ZANGame& one = relay.game(11);
    ZANGame& two = relay.game(22);
    // The predicate is tested before each click, so a position that already fits returns true
    // without one. The bound ends a game that stalls, as a round in which neither side can click
    // is not reported here.
    for (int step = 0; step < 20000; ++step) {
        if (done(one))
            return true;
        if (one.record.matchOver)
            return false;
        ZANGame& mover = (rng() & 1) ? one : two;
        if (!robot::clickMove(mover, rng))
            robot::clickMove(&mover == &one ? two : one, rng);
        relay.settle();
    }
    return false;
}

} // namespace

void tst_MatchDigest::bothChairsAgreeWhenSettled_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u})
        QTest::addRow("seed %u", seed) << seed;
}

void tst_MatchDigest::bothChairsAgreeWhenSettled()
{
    QFETCH(quint32, seed);
    Relay relay;
    seatBoth(relay, seed);
    ZANGame& one = relay.game(11);
    ZANGame& two = relay.game(22);
    std::mt19937 rng(seed);
    QSet<QByteArray> seen;
    int steps = 0;
    for (; steps < 60000 && !one.record.matchOver; ++steps) {
        ZANGame& mover = (rng() & 1) ? one : two;
        // Unlike in playUntil, a position where neither side can click fails at once.
        if (!robot::clickMove(mover, rng))
            QVERIFY(robot::clickMove(&mover == &one ? two : one, rng));
        QVERIFY(relay.settle() < 100000);
        const QByteArray a = matchdigest::digest(one);
        QCOMPARE(matchdigest::digest(two), a);
        seen.insert(a);
    }
    // The loop also ends at its step limit, so a finished match has to be checked.
    QVERIFY(one.record.matchOver);
    QVERIFY(two.record.matchOver);
    // The digest follows the match: many distinct states, not one.
    QVERIFY2(seen.size() > 20, qPrintable(QString::number(seen.size())));
    const matchdigest::ChairScores s1 = matchdigest::scoresByChair(one);
    const matchdigest::ChairScores s2 = matchdigest::scoresByChair(two);
    for (int c = 0; c < 2; ++c) {
        QCOMPARE(s1.match[c], s2.match[c]);
        QCOMPARE(s1.front[c], s2.front[c]);
    }
    // Agreement alone would also hold if both games numbered the chairs the wrong way round. Each
    // game's own points tie index 0 to chair 1 and index 1 to chair 2.
    QCOMPARE(s1.match[0], one.getrealscore(SCORE_OWN_MATCH));
    QCOMPARE(s1.match[1], two.getrealscore(SCORE_OWN_MATCH));
    QVERIFY(qMax(s1.match[0], s1.match[1]) >= one.getrealscore(SCORE_MATCH_TARGET));
}

void tst_MatchDigest::sharedFieldsChangeTheDigest_data()
{
    QTest::addColumn<QString>("field");
    for (const char* f : {"own score", "opponent's match points", "a card of the deck", "the pile",
                          "who laid a card", "the crib", "the own hand", "the other's hand", "game over",
                          "points to win"})
        QTest::newRow(f) << QString::fromLatin1(f);
}

void tst_MatchDigest::sharedFieldsChangeTheDigest()
{
    QFETCH(QString, field);
    Relay relay;
    seatBoth(relay, 9);
    std::mt19937 rng(9);
    // In the play, with a card on the pile: every shared field has a value.
    QVERIFY(playUntil(relay, rng, [](const ZANGame& g) {
        // A laid card gives the pile and its owner rows something to change, and four crib cards
        // make the crib complete.
        return g.record.myPhase >= PHS_PLAY && g.record.peggingPile[0] != kNoCard && g.record.cribCount == 4;
    }));
    // Chair 2's game, so the edits also pass through the swap that puts hands and pile owners in
    // chair order.
    ZANGame& g = relay.game(22);
    const QByteArray before = matchdigest::digest(g);
    // Each edit must survive the sorting of hands and crib: raising one card does, as 5 6 becomes
    // 6 6, where exchanging two would not.
    GameStateRecord& r = g.record;
    if (field == QLatin1String("own score"))
        g.incrementrealscore(SCORE_OWN, 1);
    else if (field == QLatin1String("opponent's match points"))
        g.incrementrealscore(SCORE_OPPONENT_MATCH, 1);
    else if (field == QLatin1String("a card of the deck"))
        std::swap(r.deck[40], r.deck[41]);
    else if (field == QLatin1String("the pile"))
        r.peggingPile[0] = uint8_t(r.peggingPile[0] + 1);
    else if (field == QLatin1String("who laid a card"))
        std::swap(r.pileByOwn[0], r.pileByOpponent[0]);
    else if (field == QLatin1String("the crib"))
        r.crib[0] = uint8_t(r.crib[0] + 1);
    else if (field == QLatin1String("the own hand"))
        r.myHand[0] = uint8_t(r.myHand[0] + 1);
    else if (field == QLatin1String("the other's hand"))
        r.opponentCardCount = uint8_t(r.opponentCardCount - 1);
    else if (field == QLatin1String("game over"))
        r.gameOver = 1;
    else if (field == QLatin1String("points to win"))
        r.pointsToWin = r.pointsToWin == 121 ? 61 : 121;
    QVERIFY(matchdigest::digest(g) != before);
}

void tst_MatchDigest::oneSidesViewDoesNot_data()
{
    // These names are matched again as text below. A row without a branch there would change
    // nothing and still pass.
    QTest::addColumn<QString>("field");
    for (const char* f : {"phases", "selection", "buttons", "turn", "saver", "show texts", "crib order"})
        QTest::newRow(f) << QString::fromLatin1(f);
}

void tst_MatchDigest::oneSidesViewDoesNot()
{
    QFETCH(QString, field);
    Relay relay;
    seatBoth(relay, 4);
    std::mt19937 rng(4);
    QVERIFY(playUntil(relay, rng, [](const ZANGame& g) {
        return g.record.myPhase >= PHS_PLAY && g.record.cribCount == 4;
    }));
    ZANGame& g = relay.game(11);
    const QByteArray before = matchdigest::digest(g);
    // Only the opponent's phase is edited: the own phase decides whether the option flags are
    // written or -1. The crib swap vanishes because its four cards are sorted first.
    GameStateRecord& r = g.record;
    if (field == QLatin1String("phases"))
        r.opponentPhase = PHS_SHOWDONE;
    else if (field == QLatin1String("selection"))
        r.selected[0] = uint8_t(!r.selected[0]);
    else if (field == QLatin1String("buttons"))
        r.myButtons = uint8_t(r.myButtons ^ 0x08);
    else if (field == QLatin1String("turn"))
        r.turnPending = uint8_t(r.turnPending ^ 1);
    else if (field == QLatin1String("saver"))
        qstrncpy(r.saverNick, "someone", sizeof r.saverNick);
    else if (field == QLatin1String("show texts"))
        qstrncpy(r.showLinesA[0], "a line", kLineSize);
    else if (field == QLatin1String("crib order"))
        std::swap(r.crib[0], r.crib[3]);
    QCOMPARE(matchdigest::digest(g), before);
}

int main(int argc, char** argv)
{
    // The application object has to exist before the tests run and outlive them.
    QGuiApplication app(argc, argv);
    tst_MatchDigest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_matchdigest.moc"
