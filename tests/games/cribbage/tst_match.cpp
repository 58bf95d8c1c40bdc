// Two seated games joined by the relay play whole matches: a robot clicks
// random legal moves for either chair, and after every settled exchange the
// two records agree, each from its own side.

#include "relay.h"
#include "robot.h"
#include "zangame.h"

#include <QGuiApplication>
#include <QtTest>

#include <cstddef>
#include <random>

class tst_Match : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase();
    void wholeMatches_data();
    void wholeMatches();
};

namespace {

QByteArray bytes(const uint8_t* p, int n)
{
    return QByteArray(reinterpret_cast<const char*>(p), n);
}

// What both sides must agree on once every message has arrived; empty when
// they do.
QString disagreement(const ZANGame& a, const ZANGame& b)
{
    const GameStateRecord& ra = a.record;
    const GameStateRecord& rb = b.record;
    auto differs = [](const char* what, qint64 x, qint64 y) {
        return QStringLiteral("%1: %2 vs %3").arg(QLatin1String(what)).arg(x).arg(y);
    };
    if (a.getrealscore(SCORE_OWN) != b.getrealscore(SCORE_OPPONENT))
        return differs("score of chair 1", a.getrealscore(SCORE_OWN), b.getrealscore(SCORE_OPPONENT));
    if (a.getrealscore(SCORE_OPPONENT) != b.getrealscore(SCORE_OWN))
        return differs("score of chair 2", a.getrealscore(SCORE_OPPONENT), b.getrealscore(SCORE_OWN));
    if (a.getrealscore(SCORE_OWN_BACK) != b.getrealscore(SCORE_OPPONENT_BACK))
        return differs("back peg of chair 1", a.getrealscore(SCORE_OWN_BACK), b.getrealscore(SCORE_OPPONENT_BACK));
    if (a.getrealscore(SCORE_OPPONENT_BACK) != b.getrealscore(SCORE_OWN_BACK))
        return differs("back peg of chair 2", a.getrealscore(SCORE_OPPONENT_BACK), b.getrealscore(SCORE_OWN_BACK));
    if (a.getrealscore(SCORE_OWN_MATCH) != b.getrealscore(SCORE_OPPONENT_MATCH))
        return differs("match points of chair 1", a.getrealscore(SCORE_OWN_MATCH), b.getrealscore(SCORE_OPPONENT_MATCH));
    if (a.getrealscore(SCORE_OPPONENT_MATCH) != b.getrealscore(SCORE_OWN_MATCH))
        return differs("match points of chair 2", a.getrealscore(SCORE_OPPONENT_MATCH), b.getrealscore(SCORE_OWN_MATCH));
    if (a.getrealscore(SCORE_MATCH_TARGET) != b.getrealscore(SCORE_MATCH_TARGET))
        return differs("match target", a.getrealscore(SCORE_MATCH_TARGET), b.getrealscore(SCORE_MATCH_TARGET));
    if (bytes(ra.deck, 52) != bytes(rb.deck, 52))
        return QStringLiteral("deck");
    if (bytes(ra.peggingPile, 8) != bytes(rb.peggingPile, 8))
        return QStringLiteral("pile");
    if (bytes(ra.pileByOwn, 8) != bytes(rb.pileByOpponent, 8) || bytes(ra.pileByOpponent, 8) != bytes(rb.pileByOwn, 8))
        return QStringLiteral("who laid the pile");
    const bool inPlay = (ra.myPhase == PHS_PLAY || ra.myPhase == PHS_PLAYWAIT) && !ra.gameOver;
    if (inPlay && ra.peggingCount != rb.peggingCount)
        return differs("count", ra.peggingCount, rb.peggingCount);
    if (bytes(ra.crib, 4) != bytes(rb.crib, 4) || ra.cribCount != rb.cribCount)
        return QStringLiteral("crib");
    // A side whose hand is down to four shows the start card before the
    // other has discarded; the other then turns the same card.
    const auto turned = [](const GameStateRecord& r) -> int {
        return r.deckPosition >= 1 && r.deckPosition <= 52 ? r.deck[r.deckPosition - 1] : -1;
    };
    if (ra.starterCard && rb.starterCard && ra.starterCard != rb.starterCard)
        return differs("start card", ra.starterCard, rb.starterCard);
    if (ra.starterCard && !rb.starterCard && ra.starterCard != turned(rb))
        return differs("start card to come", ra.starterCard, turned(rb));
    if (rb.starterCard && !ra.starterCard && rb.starterCard != turned(ra))
        return differs("start card to come", turned(ra), rb.starterCard);
    if (ra.myCardCount != rb.opponentCardCount || rb.myCardCount != ra.opponentCardCount)
        return QStringLiteral("card counts");
    if (bytes(ra.myHand, ra.myCardCount) != bytes(rb.opponentHand, ra.myCardCount)
        || bytes(rb.myHand, rb.myCardCount) != bytes(ra.opponentHand, rb.myCardCount))
        return QStringLiteral("hands");
    if (ra.gameOver != rb.gameOver || ra.matchOver != rb.matchOver)
        return QStringLiteral("game or match over");
    if (ra.pointsToWin != rb.pointsToWin)
        return differs("points to win", ra.pointsToWin, rb.pointsToWin);
    const bool inMatch = ra.myPhase >= PHS_CUT && rb.myPhase >= PHS_CUT;
    if (inMatch && ra.optionFlags != rb.optionFlags)
        return differs("options", ra.optionFlags, rb.optionFlags);
    if (inMatch && ra.myCutCard != 0 && rb.myCutCard != 0 && ra.opponentIsDealer + rb.opponentIsDealer != 1)
        return QStringLiteral("dealer");
    // Phases mirror each other, except where only one side has moved on:
    // a next-deal click in the show is not tracked by the other side.
    if (inMatch && ra.myPhase != PHS_SHOWDONE && rb.myPhase != PHS_SHOWDONE) {
        if (ra.myPhase != rb.opponentPhase || ra.opponentPhase != rb.myPhase)
            return QStringLiteral("phases %1/%2 vs %3/%4").arg(ra.myPhase).arg(ra.opponentPhase).arg(rb.myPhase).arg(rb.opponentPhase);
    }
    if (ra.myPegLineCount != rb.opponentPegLineCount || ra.opponentPegLineCount != rb.myPegLineCount)
        return QStringLiteral("pegging notes");
    return QString();
}

// The move timer runs only while its side is on move in the play.
QString timerFault(const ZANGame& g, const TestHost& host)
{
    if (!host.runningTimers.contains(TIMER_MOVE))
        return QString();
    if (g.record.myPhase == PHS_PLAY && g.record.turnPending == 1 && !g.record.gameOver)
        return QString();
    return QStringLiteral("move timer running in phase %1 (turn %2, game over %3)")
        .arg(g.record.myPhase)
        .arg(g.record.turnPending)
        .arg(g.record.gameOver);
}

quint32 lcgStep(quint32& state)
{
    state = state * 1664525u + 1013904223u;
    return state ^ (state >> 15);
}

} // namespace

void tst_Match::wholeMatches_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("watchers");
    for (quint32 seed = 1; seed <= 30; ++seed) {
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed << false;
        QTest::newRow(qPrintable(QStringLiteral("seed %1, watchers").arg(seed))) << seed << true;
    }
}

namespace {

// A watcher whose last message is a whole record from its player holds the
// record the player sent (the player's own at that moment), with the score
// slots it carries.
QString watcherFault(Relay& relay, int watcherId, int playerId, int& checked)
{
    const QList<Relay::Delivery>& all = relay.deliveries;
    for (int i = all.size() - 1; i >= 0; --i) {
        if (all.at(i).to != watcherId)
            continue;
        if (all.at(i).msgId != MSG_SENDINGGS || all.at(i).from != playerId)
            return QString();
        break;
    }
    const auto sent = relay.host(playerId).messagesWithId(MSG_SENDINGGS);
    if (sent.isEmpty())
        return QString();
    const ZANGame& w = relay.game(watcherId);
    if (bytes(reinterpret_cast<const uint8_t*>(&w.record), kRecordSize) != sent.last().data)
        return QStringLiteral("the watcher's record is not the one its player sent");
    const auto* r = reinterpret_cast<const GameStateRecord*>(sent.last().data.constData());
    const int expected[7] = {r->scoreBytes[1], r->scoreBytes[3], r->scoreBytes[0], r->scoreBytes[2],
                             r->scoreBytes[5], r->scoreBytes[4], r->matchTargetByte};
    for (int slot = 0; slot <= 6; ++slot) {
        if (w.getrealscore(slot) != expected[slot])
            return QStringLiteral("the watcher's score slot %1 differs").arg(slot);
    }
    ++checked;
    return QString();
}

// A list of text lines as its count says.
QStringList lineList(const char (*lines)[kLineSize], int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QString::fromUtf8(lines[i]);
    return list;
}

// In the play a watcher shows what its player shows: the phase, the count,
// the pile, the scores of both sides, the play's notes and the goes, after
// every settled exchange.
QString playFault(const ZANGame& w, const ZANGame& p, int& compared)
{
    const GameStateRecord& rp = p.record;
    if (rp.myPhase != PHS_PLAY && rp.myPhase != PHS_PLAYWAIT)
        return QString();
    ++compared;
    const GameStateRecord& rw = w.record;
    if (rw.myPhase != rp.myPhase)
        return QStringLiteral("the watcher's phase %1, its player's %2").arg(rw.myPhase).arg(rp.myPhase);
    if (rw.peggingCount != rp.peggingCount)
        return QStringLiteral("the watcher's count %1, its player's %2").arg(rw.peggingCount).arg(rp.peggingCount);
    if (bytes(rw.peggingPile, 8) != bytes(rp.peggingPile, 8) || rw.peggingStart != rp.peggingStart)
        return QStringLiteral("the watcher's pile differs from its player's");
    for (int slot = SCORE_OPPONENT; slot <= SCORE_OWN_BACK; ++slot) {
        if (w.getrealscore(slot) != p.getrealscore(slot))
            return QStringLiteral("the watcher's score slot %1 is %2, its player's %3")
                .arg(slot)
                .arg(w.getrealscore(slot))
                .arg(p.getrealscore(slot));
    }
    const QStringList notes[2][2] = {{lineList(rw.myPegLines, rw.myPegLineCount), lineList(rp.myPegLines, rp.myPegLineCount)},
                                     {lineList(rw.opponentPegLines, rw.opponentPegLineCount),
                                      lineList(rp.opponentPegLines, rp.opponentPegLineCount)}};
    for (int side = 0; side < 2; ++side) {
        if (notes[side][0] != notes[side][1])
            return QStringLiteral("the watcher's %1 notes [%2], its player's [%3]")
                .arg(QLatin1String(side == 0 ? "own" : "other side's"))
                .arg(notes[side][0].join(QLatin1Char('|')))
                .arg(notes[side][1].join(QLatin1Char('|')));
    }
    if (rw.myGo != rp.myGo || rw.opponentGo != rp.opponentGo)
        return QStringLiteral("the watcher's goes %1 %2, its player's %3 %4")
            .arg(rw.myGo)
            .arg(rw.opponentGo)
            .arg(rp.myGo)
            .arg(rp.opponentGo);
    return QString();
}

// Watcher states compared over all rows, for the closing line.
int playStatesCompared = 0;

} // namespace

void tst_Match::cleanupTestCase()
{
    qInfo("watcher states compared in the play: %d", playStatesCompared);
}

void tst_Match::wholeMatches()
{
    QFETCH(quint32, seed);
    QFETCH(bool, watchers);
    Relay relay;
    relay.prepareHost = [seed](TestHost& host) {
        quint32 state = seed * 7919u + quint32(host.userId);
        host.random = [state]() mutable { return lcgStep(state); };
    };
    relay.join(11, "Alice", 1);
    relay.settle();
    if (watchers) {
        // One watcher behind chair 1 from the start; one behind chair 2
        // arrives in the middle of the match.
        relay.join(33, "Kibitz", -1);
        relay.settle();
    }
    relay.join(22, "Bob", 2);
    relay.settle();
    const int lateArrival = watchers ? int(40 + seed * 37 % 400) : -1;
    int watcherChecks = 0;

    ZANGame& one = relay.game(11);
    ZANGame& two = relay.game(22);
    QCOMPARE(int(one.record.myPhase), int(PHS_OPTIONS));

    std::mt19937 rng(seed);
    int games = 0;
    int matches = 0;
    bool wasOver = false;
    bool wasMatchOver = false;
    int idle = 0;
    for (int step = 0; step < 60000 && matches < 2; ++step) {
        if (step == lateArrival) {
            relay.join(44, "Rail", -2);
            relay.settle();
        }
        ZANGame& mover = (rng() & 1) ? one : two;
        ZANGame& other = &mover == &one ? two : one;
        if (!robot::clickMove(mover, rng) && !robot::clickMove(other, rng)) {
            QFAIL(qPrintable(QStringLiteral("neither side can move: phases %1/%2 and %3/%4")
                                 .arg(one.record.myPhase)
                                 .arg(one.record.opponentPhase)
                                 .arg(two.record.myPhase)
                                 .arg(two.record.opponentPhase)));
        }
        QVERIFY(relay.settle() < 100000);
        const QString fault = disagreement(one, two);
        if (!fault.isEmpty())
            QFAIL(qPrintable(QStringLiteral("step %1: %2").arg(step).arg(fault)));
        QVERIFY2(timerFault(one, relay.host(11)).isEmpty(), qPrintable(timerFault(one, relay.host(11))));
        QVERIFY2(timerFault(two, relay.host(22)).isEmpty(), qPrintable(timerFault(two, relay.host(22))));

        if (watchers) {
            const QString w1 = watcherFault(relay, 33, 11, watcherChecks);
            QVERIFY2(w1.isEmpty(), qPrintable(QStringLiteral("step %1: %2").arg(step).arg(w1)));
            const QString p1 = playFault(relay.game(33), one, playStatesCompared);
            QVERIFY2(p1.isEmpty(), qPrintable(QStringLiteral("step %1, chair 1: %2").arg(step).arg(p1)));
            if (relay.member(44)) {
                const QString w2 = watcherFault(relay, 44, 22, watcherChecks);
                QVERIFY2(w2.isEmpty(), qPrintable(QStringLiteral("step %1: %2").arg(step).arg(w2)));
                const QString p2 = playFault(relay.game(44), two, playStatesCompared);
                QVERIFY2(p2.isEmpty(), qPrintable(QStringLiteral("step %1, chair 2: %2").arg(step).arg(p2)));
            }
            // Watchers never send to the table.
            QVERIFY(relay.host(33).messages.isEmpty());
            if (relay.member(44))
                QVERIFY(relay.host(44).messages.isEmpty());
        }
        const bool over = one.record.gameOver;
        if (over && !wasOver) {
            ++games;
            const int best = qMax(one.getrealscore(SCORE_OWN), one.getrealscore(SCORE_OPPONENT));
            QVERIFY2(best >= one.record.pointsToWin, qPrintable(QStringLiteral("game over at %1 of %2")
                                                                     .arg(best)
                                                                     .arg(one.record.pointsToWin)));
        }
        wasOver = over;
        if (one.record.matchOver && !wasMatchOver) {
            ++matches;
            const int best = qMax(one.getrealscore(SCORE_OWN_MATCH), one.getrealscore(SCORE_OPPONENT_MATCH));
            QVERIFY(best >= one.getrealscore(SCORE_MATCH_TARGET));
        }
        wasMatchOver = one.record.matchOver;
        idle = 0;
    }
    Q_UNUSED(idle)
    QCOMPARE(matches, 2);
    QVERIFY(games >= 2);
    if (watchers) {
        QVERIFY(watcherChecks > 0);
        QVERIFY(relay.member(44));
    } else {
        // Neither side sent a whole record to a table without watchers.
        QVERIFY(relay.host(11).messagesWithId(MSG_SENDINGGS).isEmpty());
        QVERIFY(relay.host(22).messagesWithId(MSG_SENDINGGS).isEmpty());
    }
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    tst_Match test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_match.moc"
