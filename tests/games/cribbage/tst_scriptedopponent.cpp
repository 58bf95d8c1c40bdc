// The module in chair 1 plays whole matches against a scripted opponent in
// chair 2 that was written apart from it: after every exchange the module's
// scores are the script's, mirrored, and the match ends for both at once.

#include "robot.h"
#include "scriptedopponent.h"
#include "testhost.h"
#include "zangame.h"

#include <QGuiApplication>
#include <QQueue>
#include <QtTest>

#include <memory>
#include <random>

class tst_ScriptedOpponent : public QObject
{
    Q_OBJECT

private slots:
    void matchAgainstTheScript_data();
    void matchAgainstTheScript();
};

void tst_ScriptedOpponent::matchAgainstTheScript_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 25; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void tst_ScriptedOpponent::matchAgainstTheScript()
{
    QFETCH(quint32, seed);
    constexpr int kModule = 11;
    constexpr int kScript = 22;

    TestHost host;
    quint32 state = seed * 2654435761u;
    host.random = [state]() mutable {
        state = state * 1664525u + 1013904223u;
        return state ^ (state >> 13);
    };
    auto game = std::make_unique<ZANGame>(nullptr, &host);
    host.game = game.get();
    game->tableNumber = 3;
    QByteArray alice = "Alice", script = "Script";
    game->InitializeGame(kModule, alice.data(), 1, 2, 3);
    game->UserEnter(kModule, alice.data(), 1);
    game->UserEnter(kScript, script.data(), 2);
    QCOMPARE(int(game->record.myPhase), int(PHS_OPTIONS));

    ScriptedOpponent opponent(seed);
    QQueue<ScriptedOpponent::Message> toModule;
    opponent.send = [&toModule](const ScriptedOpponent::Message& m) { toModule.enqueue(m); };
    int seen = 0;
    auto settle = [&]() {
        for (int guard = 0; guard < 100000; ++guard) {
            if (seen < host.messages.size()) {
                const SentMessage m = host.messages.at(seen++);
                if (m.toUser == -1 || m.toUser == kScript)
                    opponent.receive(m.msgId, m.value, m.data);
                continue;
            }
            if (!toModule.isEmpty()) {
                ScriptedOpponent::Message m = toModule.dequeue();
                game->GetGameMsg(kScript, m.msgId, m.value, m.data.isEmpty() ? nullptr : m.data.data(), m.data.size());
                continue;
            }
            return;
        }
        QFAIL("the exchange does not settle");
    };

    std::mt19937 rng(seed);
    int idle = 0;
    for (int step = 0; step < 20000 && !opponent.matchOver; ++step) {
        if (robot::clickMove(*game, rng))
            idle = 0;
        else
            ++idle;
        settle();
        QVERIFY2(opponent.lastProblem.isEmpty(), qPrintable(opponent.lastProblem));
        QVERIFY2(idle < 50, qPrintable(QStringLiteral("the module waits in phase %1").arg(game->record.myPhase)));
        const ZANGame& g = *game;
        QCOMPARE(g.getrealscore(SCORE_OWN), opponent.otherScore);
        QCOMPARE(g.getrealscore(SCORE_OPPONENT), opponent.ownScore);
        QCOMPARE(g.getrealscore(SCORE_OWN_MATCH), opponent.otherMatchPoints);
        QCOMPARE(g.getrealscore(SCORE_OPPONENT_MATCH), opponent.ownMatchPoints);
        QCOMPARE(bool(g.record.gameOver), opponent.gameOver);
        if (g.record.starterCard)
            QCOMPARE(int(g.record.starterCard), opponent.starter);
    }
    QVERIFY(opponent.matchOver);
    QCOMPARE(int(game->record.matchOver), 1);
    QVERIFY(opponent.deals >= 2);
    const int winner = qMax(opponent.ownMatchPoints, opponent.otherMatchPoints);
    QVERIFY(winner >= opponent.matchTarget);
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    tst_ScriptedOpponent test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scriptedopponent.moc"
