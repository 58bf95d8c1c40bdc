// The move timer and the time-out interlude across two games joined by the
// relay: the timer runs only while its side is on move in the play; a timer
// that runs out offers the opponent the win, which it takes or declines,
// and the question stays on its table through every repaint until then;
// offers and answers out of turn change no phase.

#include "matchview.h"
#include "relay.h"
#include "robot.h"
#include "tableprobes.h"
#include "tableredraws.h"
#include "zangame.h"
#include "zangamehost.h"
#include "zanimageprovider.h"

#include <QGuiApplication>
#include <QtTest>

#include <random>

class tst_Timeouts : public QObject
{
    Q_OBJECT

private slots:
    void timerRunsOnlyOnMove_data();
    void timerRunsOnlyOnMove();
    void interlude_data();
    void interlude();
    void questionStaysThroughRepaints_data();
    void questionStaysThroughRepaints();
    void takingTheWinEndsTheMatch_data();
    void takingTheWinEndsTheMatch();
    void restoreOnTheOwnMoveIsTimed_data();
    void restoreOnTheOwnMoveIsTimed();
    void offerWhileOneIsShownIsIgnored();
    void unsolicitedAnswersChangeNothing();
    void timerOffNeverTimesOut();
    void staleTickTimesNothingOut();
};

namespace {

struct Table
{
    Relay relay;
    std::mt19937 rng;
    // keepsMatches: a table whose matches the server keeps ("rst").
    explicit Table(quint32 seed, bool keepsMatches = false)
        : relay(7, keepsMatches ? "rst" : nullptr)
        , rng(seed)
    {
        relay.prepareHost = [seed](TestHost& host) {
            quint32 state = seed * 40503u + quint32(host.userId);
            host.random = [state]() mutable {
                state = state * 1664525u + 1013904223u;
                return state ^ (state >> 16);
            };
        };
        relay.join(11, "Alice", 1);
        relay.join(22, "Bob", 2);
        relay.settle();
        // The server keeps no match of theirs: the option board opens.
        if (keepsMatches)
            one().OnMatchQuery(0, 0, nullptr);
    }
    ZANGame& one() { return relay.game(11); }
    ZANGame& two() { return relay.game(22); }
    TestHost& hostOf(const ZANGame& g) { return relay.host(g.ownUserId); }

    // Chair 1 chooses a move timer of `minutes` and opens the match.
    void open(int minutes)
    {
        const int xs[] = {0, 305, 372, 445};
        one().MouseDown(xs[minutes], 305, 1);
        one().MouseDown(360, 340, 1);
        relay.settle();
    }

    // A robot move for either side; false when neither can move.
    bool step()
    {
        ZANGame& a = (rng() & 1) ? one() : two();
        ZANGame& b = &a == &one() ? two() : one();
        const bool moved = robot::clickMove(a, rng) || robot::clickMove(b, rng);
        relay.settle();
        return moved;
    }

    // Plays on until some side's move timer runs; that side, or null.
    ZANGame* untilTimerRuns()
    {
        for (int i = 0; i < 5000; ++i) {
            for (ZANGame* g : {&one(), &two()}) {
                if (hostOf(*g).runningTimers.contains(TIMER_MOVE))
                    return g;
            }
            if (!step())
                return nullptr;
        }
        return nullptr;
    }
};

// The cards laid in the run under way.
int pileOfRun(const GameStateRecord& r)
{
    int n = 0;
    for (int i = r.peggingStart; i < 8; ++i)
        n += r.peggingPile[i] != kNoCard ? 1 : 0;
    return n;
}

} // namespace

void tst_Timeouts::timerRunsOnlyOnMove_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("minutes");
    for (quint32 seed = 1; seed <= 8; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed << int(1 + seed % 3);
}

void tst_Timeouts::timerRunsOnlyOnMove()
{
    QFETCH(quint32, seed);
    QFETCH(int, minutes);
    Table t(seed);
    t.open(minutes);
    QVERIFY(t.one().record.optionFlags & OPT_MOVETIMER);
    QVERIFY(t.two().record.optionFlags & OPT_MOVETIMER);
    QCOMPARE(t.two().record.moveTimerMinutes, minutes);

    int onMove = 0, leads = 0, opponentMoving = 0, atShow = 0, afterGame = 0;
    for (int i = 0; i < 20000 && !t.one().record.matchOver; ++i) {
        QVERIFY(t.step());
        for (ZANGame* g : {&t.one(), &t.two()}) {
            const bool running = t.hostOf(*g).runningTimers.contains(TIMER_MOVE);
            const GameStateRecord& r = g->record;
            if (r.gameOver) {
                ++afterGame;
                QVERIFY2(!running, "the move timer runs after the game");
            } else if (r.myPhase == PHS_SHOW || r.myPhase == PHS_SHOWDONE) {
                ++atShow;
                QVERIFY2(!running, "the move timer runs at the show");
            } else if (r.myPhase == PHS_PLAYWAIT) {
                ++opponentMoving;
                QVERIFY2(!running, "the move timer runs while the opponent moves");
            } else if (r.myPhase == PHS_PLAY && r.turnPending) {
                // Each move of the play is timed, the leads of the deal and
                // of each run as every other, with the full interval.
                ++onMove;
                QVERIFY2(running, qPrintable(QStringLiteral("no move timer on move, %1 cards on the pile of the run")
                                                 .arg(pileOfRun(r))));
                QCOMPARE(t.hostOf(*g).runningTimers.value(TIMER_MOVE), unsigned(minutes) * 60000u);
                leads += pileOfRun(r) == 0 ? 1 : 0;
            } else {
                QVERIFY2(!running, qPrintable(QStringLiteral("the move timer runs in phase %1").arg(r.myPhase)));
            }
        }
    }
    QVERIFY(t.one().record.matchOver);
    // Every case was met.
    QVERIFY(onMove > 0);
    QVERIFY(leads > 0);
    QVERIFY(opponentMoving > 0);
    QVERIFY(atShow > 0);
    QVERIFY(afterGame > 0);
}

void tst_Timeouts::interlude_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("take");
    for (quint32 seed = 1; seed <= 4; ++seed) {
        QTest::newRow(qPrintable(QStringLiteral("take, seed %1").arg(seed))) << seed << true;
        QTest::newRow(qPrintable(QStringLiteral("wait on, seed %1").arg(seed))) << seed << false;
    }
}

void tst_Timeouts::interlude()
{
    QFETCH(quint32, seed);
    QFETCH(bool, take);
    Table t(seed);
    t.open(2);
    ZANGame* late = t.untilTimerRuns();
    QVERIFY(late);
    ZANGame& a = *late;
    ZANGame& b = &a == &t.one() ? t.two() : t.one();
    TestHost& ha = t.hostOf(a);
    TestHost& hb = t.hostOf(b);
    QCOMPARE(int(a.record.myPhase), int(PHS_PLAY));
    const int aScore = a.getrealscore(SCORE_OWN);
    const int bScore = b.getrealscore(SCORE_OWN);
    ha.messages.clear();
    hb.messages.clear();

    // A's timer runs out.
    a.OnTimerFired(TIMER_MOVE);
    QCOMPARE(int(a.record.myPhase), int(PHS_STOPPED));
    QCOMPARE(a.phaseDepth, 1);
    QCOMPARE(ha.messages.size(), 1);
    QCOMPARE(ha.messages.at(0).msgId, int(MSG_OFFER_TIMEOUT));
    QCOMPARE(ha.messages.at(0).value, 52);
    QCOMPARE(a.noticeLines, QStringList{QStringLiteral("You timed out, waiting for opponent")});
    QVERIFY(!ha.runningTimers.contains(TIMER_MOVE));
    // A stopped side clicks nothing.
    a.MouseDown(robot::handSlot(a, 0).x, robot::handSlot(a, 0).y, 1);
    QCOMPARE(ha.messages.size(), 1);
    t.relay.settle();

    // B is asked.
    QCOMPARE(int(b.record.myPhase), int(PHS_TIMEOUTOFFER));
    QCOMPARE(b.phaseDepth, 1);
    QCOMPARE(b.record.timeoutOfferValue, 52);
    QCOMPARE(b.noticeLines, (QStringList{QStringLiteral("Your opponent has timed out"), QStringLiteral("Take Win?")}));

    if (take) {
        b.MouseDown(350, 340, 1);
        QCOMPARE(int(b.record.myPhase), int(PHS_STOPPED));
        QCOMPARE(b.phaseDepth, 0);
        QCOMPARE(b.getrealscore(SCORE_OWN), bScore + 52);
        QCOMPARE(b.getrealscore(SCORE_OWN_BACK), bScore);
        QCOMPARE(hb.messagesWithId(MSG_ACCEPT_TIMEOUT_RESIGN).size(), 1);
        QCOMPARE(hb.messagesWithId(MSG_ACCEPT_TIMEOUT_RESIGN).at(0).value, 52);
        QCOMPARE(b.noticeLines.first(), QStringLiteral("Your opponent timed out"));
        t.relay.settle();
        QCOMPARE(int(a.record.myPhase), int(PHS_STOPPED));
        QCOMPARE(a.noticeLines.first(), QStringLiteral("You have timed out"));
        // The timed-out side resigns the match for its member: its own
        // points stay, the taker gets the game and the match.
        QCOMPARE(ha.messagesWithId(MSG_RESIGNMATCH).size(), 1);
        QCOMPARE(a.getrealscore(SCORE_OWN), aScore);
        QCOMPARE(a.getrealscore(SCORE_OPPONENT), int(a.record.pointsToWin));
        for (ZANGame* g : {&a, &b}) {
            QCOMPARE(int(g->record.matchOver), 1);
            QCOMPARE(int(g->record.myPhase), int(PHS_STOPPED));
            QCOMPARE(int(g->record.opponentPhase), int(PHS_STOPPED));
        }
        QCOMPARE(b.getrealscore(SCORE_OWN_MATCH), b.getrealscore(SCORE_MATCH_TARGET));
        QVERIFY(!ha.runningTimers.contains(TIMER_MOVE));
        QVERIFY(!hb.runningTimers.contains(TIMER_MOVE));
        // Neither takes a click any more.
        hb.messages.clear();
        b.MouseDown(350, 340, 1);
        b.MouseDown(420, 340, 1);
        QVERIFY(hb.messages.isEmpty());
        return;
    }

    b.MouseDown(420, 340, 1);
    QCOMPARE(b.phaseDepth, 0);
    QCOMPARE(int(b.record.myPhase), int(PHS_PLAYWAIT));
    QCOMPARE(hb.messagesWithId(MSG_REJECT_TIMEOUT_RESIGN).size(), 1);
    QVERIFY(!hb.runningTimers.contains(TIMER_MOVE));
    t.relay.settle();
    QCOMPARE(int(a.record.myPhase), int(PHS_PLAY));
    QCOMPARE(a.phaseDepth, 0);
    QCOMPARE(a.noticeLines, (QStringList{QStringLiteral("Lucky! your opponent rejected"), QStringLiteral("your time-out resign")}));
    // A fresh, full interval, and the notice goes two seconds later.
    QCOMPARE(ha.runningTimers.value(TIMER_MOVE), 120000u);
    QCOMPARE(ha.runningTimers.value(TIMER_REDRAW), 2000u);
    a.OnTimerFired(TIMER_REDRAW);
    QVERIFY(a.noticeLines.isEmpty());
    QVERIFY(!ha.runningTimers.contains(TIMER_REDRAW));
    QVERIFY(ha.runningTimers.contains(TIMER_MOVE));
    // Play goes on where it stopped.
    QCOMPARE(a.getrealscore(SCORE_OWN), aScore);
    QCOMPARE(b.getrealscore(SCORE_OWN), bScore);
    for (int i = 0; i < 200 && !a.record.matchOver; ++i)
        QVERIFY(t.step());
}

void tst_Timeouts::questionStaysThroughRepaints_data()
{
    QTest::addColumn<QString>("repaint");
    for (const QString& kind : redraws::kinds())
        QTest::newRow(qPrintable(kind)) << kind;
}

// While the member is asked whether to take the win, every repaint of his
// table shows the question and its two answers again, read off the canvas
// the game page gets; and the answers still answer.
void tst_Timeouts::questionStaysThroughRepaints()
{
    QFETCH(QString, repaint);
    Table t(3);
    t.open(2);
    ZANGame* late = t.untilTimerRuns();
    QVERIFY(late);
    ZANGame& a = *late;
    ZANGame& b = &a == &t.one() ? t.two() : t.one();
    TestHost& hb = t.hostOf(b);
    // B's table, painted by the program's own host as the page gets it.
    ZANImageProvider provider;
    ZANGameHost painter(&provider, nullptr, ZANGameHost::LobbyLinks{});
    hb.painter = &painter;
    painter.setGameSize(b, 733, 472);
    b.MainDraw2();
    auto canvas = [&] { return probes::TableView::canvas(provider.canvases.value(b.tableNumber).toImage()); };

    a.OnTimerFired(TIMER_MOVE);
    t.relay.settle();
    QCOMPARE(int(b.record.myPhase), int(PHS_TIMEOUTOFFER));
    QString failed = probes::timeoutQuestion(canvas(), b);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    const int updates = hb.updates;
    QVERIFY(redraws::cause(repaint, t.relay, b, a));
    QVERIFY2(hb.updates > updates, "the table was repainted");
    QCOMPARE(int(b.record.myPhase), int(PHS_TIMEOUTOFFER));
    failed = probes::timeoutQuestion(canvas(), b);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QCOMPARE(b.noticeLines, (QStringList{QStringLiteral("Your opponent has timed out"), QStringLiteral("Take Win?")}));
    // A watcher holds B's record, in its phase, but the question is not his.
    if (Relay::Member* watcher = t.relay.member(redraws::kWatcher)) {
        QCOMPARE(int(watcher->game->record.myPhase), int(PHS_TIMEOUTOFFER));
        QVERIFY(watcher->game->noticeLines.isEmpty());
    }

    // Reject: the play goes on, and the next repaint asks no more.
    hb.messages.clear();
    b.MouseDown(420, 340, 1);
    QCOMPARE(hb.messagesWithId(MSG_REJECT_TIMEOUT_RESIGN).size(), 1);
    QCOMPARE(int(b.record.myPhase), int(PHS_PLAYWAIT));
    b.MainDraw2();
    QVERIFY(b.noticeLines.isEmpty());
    QVERIFY(!probes::timeoutQuestion(canvas(), b).isEmpty());
    t.relay.settle();
    hb.painter = nullptr;
}

void tst_Timeouts::takingTheWinEndsTheMatch_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 11; seed <= 14; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

// From the prompt to the result: the side that timed out resigns the match
// for its member once the opponent takes the win; both players, a watcher
// behind each chair and the server learn that the taker won the match.
void tst_Timeouts::takingTheWinEndsTheMatch()
{
    QFETCH(quint32, seed);
    Table t(seed, true);
    t.relay.join(33, "Kibitz", -1);
    t.relay.join(44, "Rail", -2);
    t.relay.settle();
    t.open(1);
    ZANGame* late = t.untilTimerRuns();
    QVERIFY(late);
    ZANGame& a = *late;
    ZANGame& b = &a == &t.one() ? t.two() : t.one();
    const QString aName = QString::fromUtf8(t.relay.nickOf(a.ownUserId));
    const QString bName = QString::fromUtf8(t.relay.nickOf(b.ownUserId));
    // The watchers behind the timed-out chair and behind the taker's.
    ZANGame& watchesA = t.relay.game(a.ownSeat == 1 ? 33 : 44);
    ZANGame& watchesB = t.relay.game(a.ownSeat == 1 ? 44 : 33);
    const int target = a.getrealscore(SCORE_MATCH_TARGET);
    const int aScore = a.getrealscore(SCORE_OWN);
    for (ZANGame* g : {&a, &b, &watchesA, &watchesB}) {
        t.hostOf(*g).serverCommands.clear();
        t.hostOf(*g).boxes.clear();
        t.hostOf(*g).messages.clear();
    }

    a.OnTimerFired(TIMER_MOVE);
    t.relay.settle();
    QCOMPARE(int(b.record.myPhase), int(PHS_TIMEOUTOFFER));
    b.MouseDown(350, 340, 1); // take the win
    QCOMPARE(b.noticeLines.first(), QStringLiteral("Your opponent timed out"));
    t.relay.settle();

    // The timed-out side: the loss shown, the match resigned, the result
    // reported and the decided match sent to the server, once.
    QCOMPARE(a.noticeLines,
             (QStringList{QStringLiteral("You have timed out"), QStringLiteral("And your opponent took the win")}));
    QCOMPARE(t.hostOf(a).messagesWithId(MSG_RESIGNMATCH).size(), 1);
    QVERIFY(t.hostOf(a).boxes.isEmpty()); // nobody was asked
    const QString places = a.ownSeat == 1 ? QStringLiteral("2,1") : QStringLiteral("1,2");
    QStringList finals;
    for (const QString& c : t.hostOf(a).serverCommands) {
        if (c.startsWith(QLatin1String("ReportResult")) || c.startsWith(QLatin1String("MatchComplete"))
            || c.startsWith(QLatin1String("MatchFinished")))
            finals << c;
    }
    QCOMPARE(finals,
             (QStringList{QStringLiteral("ReportResult Game Finished: %1 {%2} over %3 {0}").arg(bName).arg(target).arg(aName),
                          QStringLiteral("MatchComplete 11,22 ") + places,
                          QStringLiteral("MatchFinished 11,22 %1 %2").arg(places).arg(target)}));
    QCOMPARE(a.getrealscore(SCORE_OWN), aScore);
    QCOMPARE(a.getrealscore(SCORE_OWN_MATCH), 0);
    QCOMPARE(a.getrealscore(SCORE_OPPONENT_MATCH), target);

    // The taker: the match is its own; the result is the resigning side's
    // to report.
    QCOMPARE(b.getrealscore(SCORE_OWN_MATCH), target);
    QCOMPARE(b.getrealscore(SCORE_OPPONENT_MATCH), 0);
    QCOMPARE(t.hostOf(b).boxes.size(), 1);
    QCOMPARE(t.hostOf(b).boxes.at(0).informative, QStringLiteral("Your opponent resigned the match"));
    const BoxShown takerBox = t.hostOf(b).boxes.at(0);
    int takerRecordAt = -1;
    for (int i = 0; i < t.hostOf(b).messages.size(); ++i) {
        if (t.hostOf(b).messages.at(i).msgId == MSG_SENDINGGS)
            takerRecordAt = i;
    }
    // The box closed, the taker still reads what happened: the redraw after
    // it keeps the notice of the win taken.
    QCOMPARE(b.noticeLines, (QStringList{QStringLiteral("Your opponent timed out"), QStringLiteral("And you took the win")}));
    for (const QString& c : t.hostOf(b).serverCommands)
        QVERIFY2(!c.startsWith(QLatin1String("Match")) || c.startsWith(QLatin1String("MatchSave")), qPrintable(c));

    for (ZANGame* g : {&a, &b}) {
        QCOMPARE(int(g->record.matchOver), 1);
        QCOMPARE(int(g->record.gameOver), 1);
        QCOMPARE(int(g->record.myPhase), int(PHS_STOPPED));
        QCOMPARE(int(g->record.opponentPhase), int(PHS_STOPPED));
        QCOMPARE(g->resultLeaderSlot(), g == &b ? 0 : 1);
        QVERIFY(!t.hostOf(*g).runningTimers.contains(TIMER_MOVE));
        // Neither takes a click any more.
        t.hostOf(*g).messages.clear();
        g->MouseDown(350, 340, 1);
        g->MouseDown(robot::handSlot(*g, 0).x, robot::handSlot(*g, 0).y, 1);
        QVERIFY(t.hostOf(*g).messages.isEmpty());
    }

    // Each watcher learns of the resignation and credits the match.
    QCOMPARE(t.hostOf(watchesA).boxes.size(), 1);
    QCOMPARE(t.hostOf(watchesA).boxes.at(0).informative, aName + QStringLiteral(" resigned the match"));
    QCOMPARE(watchesA.getrealscore(SCORE_OPPONENT_MATCH), target);
    QCOMPARE(watchesA.getrealscore(SCORE_OWN_MATCH), 0);
    QCOMPARE(t.hostOf(watchesB).boxes.size(), 1);
    QCOMPARE(t.hostOf(watchesB).boxes.at(0).informative, aName + QStringLiteral(" resigned the match"));
    QCOMPARE(watchesB.getrealscore(SCORE_OWN_MATCH), target);
    QCOMPARE(watchesB.getrealscore(SCORE_OPPONENT_MATCH), 0);
    for (ZANGame* w : {&watchesA, &watchesB})
        QVERIFY(t.hostOf(*w).serverCommands.isEmpty());
    // And each holds its player's decided record: the match over, the
    // match-over display up.
    QVERIFY2(watcherDifference(watchesA, a).isEmpty(), qPrintable(watcherDifference(watchesA, a)));
    QVERIFY2(watcherDifference(watchesB, b).isEmpty(), qPrintable(watcherDifference(watchesB, b)));
    // The taker's watchers had it before its box opened (the game goes on
    // while a box is up).
    QVERIFY(takerRecordAt >= 0);
    QVERIFY(takerRecordAt < takerBox.sentBefore);
}

void tst_Timeouts::restoreOnTheOwnMoveIsTimed_data()
{
    QTest::addColumn<int>("saver");
    QTest::addColumn<int>("mover");
    for (int saver : {1, 2}) {
        for (int mover : {1, 2})
            QTest::newRow(qPrintable(QStringLiteral("chair %1 saved, chair %2 on move").arg(saver).arg(mover)))
                << saver << mover;
    }
}

// A match restored where one side is on move in the play: that side's move
// is timed from the restore on, with the full interval; the other's timer
// stays stopped.
void tst_Timeouts::restoreOnTheOwnMoveIsTimed()
{
    QFETCH(int, saver);
    QFETCH(int, mover);
    QByteArray block;
    for (quint32 seed = 1; seed < 40 && block.isEmpty(); ++seed) {
        Table t(seed, true);
        t.open(3);
        ZANGame& m = mover == 1 ? t.one() : t.two();
        const auto onMove = [&m] {
            const GameStateRecord& r = m.record;
            return r.myPhase == PHS_PLAY && r.turnPending == 1 && !r.gameOver && r.peggingPile[1] != kNoCard;
        };
        for (int i = 0; i < 3000 && !onMove() && !t.one().record.matchOver; ++i) {
            if (!t.step())
                break;
        }
        if (!onMove())
            continue;
        ZANGame& s = saver == 1 ? t.one() : t.two();
        s.Do_MatchSave();
        block = t.hostOf(s).lastSaved;
    }
    QCOMPARE(block.size(), kRecordSize);

    // The two meet again, and the server hands both the saved match.
    Relay relay(7, "rst");
    relay.join(11, "Alice", 1);
    relay.join(22, "Bob", 2);
    relay.settle();
    relay.host(11).boxAnswers.enqueue(true);
    int ids[2] = {11, 22};
    relay.game(11).OnMatchQuery(0, 2, ids);
    for (int id : ids) {
        QByteArray copy = block;
        relay.game(id).OnMatchRestore(2, ids, 0, 0, copy.size(), copy.data());
    }
    relay.settle();
    const int moverId = mover == 1 ? 11 : 22;
    const int waiterId = mover == 1 ? 22 : 11;
    QCOMPARE(int(relay.game(moverId).record.myPhase), int(PHS_PLAY));
    QCOMPARE(int(relay.game(moverId).record.turnPending), 1);
    QCOMPARE(relay.host(moverId).runningTimers.value(TIMER_MOVE), 180000u);
    QCOMPARE(int(relay.game(waiterId).record.myPhase), int(PHS_PLAYWAIT));
    QVERIFY(!relay.host(waiterId).runningTimers.contains(TIMER_MOVE));
}

void tst_Timeouts::offerWhileOneIsShownIsIgnored()
{
    Table t(3);
    t.open(1);
    ZANGame* late = t.untilTimerRuns();
    QVERIFY(late);
    ZANGame& b = late == &t.one() ? t.two() : t.one();
    late->OnTimerFired(TIMER_MOVE);
    t.relay.settle();
    QCOMPARE(int(b.record.myPhase), int(PHS_TIMEOUTOFFER));
    // A second offer (and a third) keep the one prompt and the one phase kept.
    t.relay.post(late->ownUserId, -1, MSG_OFFER_TIMEOUT, 52, QByteArray());
    t.relay.post(late->ownUserId, -1, MSG_OFFER_TIMEOUT, 99, QByteArray());
    t.relay.settle();
    QCOMPARE(int(b.record.myPhase), int(PHS_TIMEOUTOFFER));
    QCOMPARE(b.phaseDepth, 1);
    QCOMPARE(b.record.timeoutOfferValue, 52);
    // Waiting on returns to the play, not to the prompt.
    b.MouseDown(420, 340, 1);
    QCOMPARE(int(b.record.myPhase), int(PHS_PLAYWAIT));
    QCOMPARE(b.phaseDepth, 0);
}

void tst_Timeouts::unsolicitedAnswersChangeNothing()
{
    Table t(5);
    t.open(1);
    ZANGame* late = t.untilTimerRuns();
    QVERIFY(late);
    ZANGame& a = *late;
    ZANGame& b = &a == &t.one() ? t.two() : t.one();
    const int phaseA = a.record.myPhase;
    const int phaseB = b.record.myPhase;
    // Nobody offered: a rejection pops nothing, an acceptance decides nothing.
    t.relay.post(b.ownUserId, -1, MSG_REJECT_TIMEOUT_RESIGN, 52, QByteArray());
    t.relay.post(a.ownUserId, -1, MSG_ACCEPT_TIMEOUT_RESIGN, 52, QByteArray());
    t.relay.settle();
    QCOMPARE(int(a.record.myPhase), phaseA);
    QCOMPARE(int(b.record.myPhase), phaseB);
    QCOMPARE(a.phaseDepth, 0);
    QCOMPARE(b.phaseDepth, 0);
    QVERIFY(t.hostOf(a).runningTimers.contains(TIMER_MOVE));
    // After a rejection has been answered, a repeated one pops nothing more.
    a.OnTimerFired(TIMER_MOVE);
    t.relay.settle();
    b.MouseDown(420, 340, 1);
    t.relay.settle();
    QCOMPARE(int(a.record.myPhase), int(PHS_PLAY));
    t.relay.post(b.ownUserId, -1, MSG_REJECT_TIMEOUT_RESIGN, 52, QByteArray());
    t.relay.settle();
    QCOMPARE(int(a.record.myPhase), int(PHS_PLAY));
    QCOMPARE(a.phaseDepth, 0);
}

void tst_Timeouts::timerOffNeverTimesOut()
{
    Table t(7);
    t.open(0 + 1);
    // The option is turned off again for the test: the minutes stay.
    for (ZANGame* g : {&t.one(), &t.two()})
        g->record.optionFlags &= ~uint32_t(OPT_MOVETIMER);
    for (int i = 0; i < 400 && !t.one().record.gameOver; ++i) {
        QVERIFY(t.step());
        for (ZANGame* g : {&t.one(), &t.two()}) {
            QVERIFY(!t.hostOf(*g).runningTimers.contains(TIMER_MOVE));
            t.hostOf(*g).messages.clear();
            g->OnTimerFired(TIMER_MOVE);
            QVERIFY(t.hostOf(*g).messages.isEmpty());
            QVERIFY(g->record.myPhase != PHS_STOPPED);
        }
    }
}

void tst_Timeouts::staleTickTimesNothingOut()
{
    Table t(9);
    t.open(1);
    ZANGame* late = t.untilTimerRuns();
    QVERIFY(late);
    ZANGame& b = late == &t.one() ? t.two() : t.one();
    // The other side is not on move: a tick that reaches it offers nothing.
    t.hostOf(b).messages.clear();
    b.OnTimerFired(TIMER_MOVE);
    QVERIFY(t.hostOf(b).messages.isEmpty());
    QCOMPARE(int(b.record.myPhase), int(PHS_PLAYWAIT));
    // Nor does one that reaches a game that is over.
    late->record.gameOver = 1;
    t.hostOf(*late).messages.clear();
    late->OnTimerFired(TIMER_MOVE);
    QVERIFY(t.hostOf(*late).messages.isEmpty());
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    tst_Timeouts test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_timeouts.moc"
