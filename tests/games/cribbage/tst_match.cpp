// Two seated games joined by the relay play whole matches: a robot clicks
// random legal moves for either chair, and after every settled exchange the
// two records agree, each from its own side.

#include "matchview.h"
#include "relay.h"
#include "robot.h"
#include "zangame.h"

#include <QGuiApplication>
#include <QtTest>

#include <cstddef>
#include <random>

// Seats two games on one relay, lets a seeded robot click for one side per step, and settles the
// messages before it compares the two records, the move timers and, in half of the rows, what the
// watchers hold. A row stops at two decided matches or at the step bound, and then demands both
// matches. The seed feeds the robot and the games' own random numbers, so a failing row can be
// repeated. The count of compared watcher states is shared by the rows and printed at the end.
class tst_Match : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase();
    void wholeMatches_data();
    void wholeMatches();
};

namespace {

quint32 lcgStep(quint32& state)
{
    state = state * 1664525u + 1013904223u;
    // With an odd factor and an odd addend the lowest bit of the state merely alternates, so
    // higher bits are mixed in before the number is handed out. The state itself goes on unmixed.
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
        // For seed 1 the host of user 11 starts from 7919 + 11 = 7930 and that of user 22 from
        // 7941, so the two do not draw the same numbers.
        quint32 state = seed * 7919u + quint32(host.userId);
        // The state is captured by value and changed in place, so each host keeps a generator of
        // its own after this function has returned.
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
    // The remainder is taken before the 40 is added: seed 1 gives 77, seed 11 gives 40 + 407 % 400
    // = 47. Without watchers the -1 matches no step.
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
        // The second call runs only if the first side had nothing to click, so one step holds one
        // side's click. If both refuse, the match is stuck.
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
            // The last argument counts the comparisons made, so that a row in which none took
            // place fails at the end.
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
        // The flag stays up over several steps; counting its rise counts a game once.
        if (over && !wasOver) {
            ++games;
            const int best = qMax(one.getrealscore(SCORE_OWN), one.getrealscore(SCORE_OPPONENT));
            QVERIFY2(best >= one.record.pointsToWin, qPrintable(QStringLiteral("game over at %1 of %2")
                                                                     .arg(best)
                                                                     .arg(one.record.pointsToWin)));
        }
        wasOver = over;
        // Two rises are needed to end the loop, so the flag has to fall again in between: the pair
        // must get from a decided match into a new one.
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
        // Fails if both matches ended before the late watcher's step came.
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
