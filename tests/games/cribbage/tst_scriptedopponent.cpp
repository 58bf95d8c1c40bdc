// The module in chair 1 plays whole matches against a scripted opponent in
// chair 2 that was written apart from it: after every exchange the module's
// scores are the script's, mirrored, and the match ends for both at once.
// Restored from a save the script's side made right after its card, the
// module answers in either chair as the script's account of the deal says.

#include "restorepoints.h"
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
    void sideWithoutTheLastCardLeads();
    void restoredGoAgainstTheScript_data();
    void restoredGoAgainstTheScript();
};

namespace {

constexpr int kModule = 11;
constexpr int kScript = 22;

// The module in chair 1 and the script in chair 2 at one table; settle()
// hands each side's messages to the other until neither has more.
struct Table
{
    TestHost host;
    std::unique_ptr<ZANGame> game;
    ScriptedOpponent opponent;
    QQueue<ScriptedOpponent::Message> toModule;
    int seen = 0;

    explicit Table(quint32 seed)
        : opponent(seed)
    {
        game = std::make_unique<ZANGame>(nullptr, &host);
        host.game = game.get();
        game->tableNumber = 3;
        opponent.send = [this](const ScriptedOpponent::Message& m) { toModule.enqueue(m); };
    }

    // The module sits in `chair`, the script in the other; each under the
    // nick the robots' saves give that chair.
    void seat(int chair = 1)
    {
        QByteArray own = chair == 1 ? "Alice" : "Bob";
        QByteArray script = chair == 1 ? "Bob" : "Alice";
        game->InitializeGame(kModule, own.data(), chair, 2, 3);
        game->UserEnter(kModule, own.data(), chair);
        game->UserEnter(kScript, script.data(), 3 - chair);
    }

    bool settle()
    {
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
            return true;
        }
        return false;
    }

    // The module's player clicks the card twice: it selects it, then lays it.
    void lay(int card)
    {
        for (int i = 0; i < game->record.myCardCount; ++i) {
            if (game->record.myHand[i] == card) {
                const robot::Point p = robot::handSlot(*game, i);
                game->MouseDown(p.x, p.y, 1);
                game->MouseDown(p.x, p.y, 1);
                return;
            }
        }
    }
};

// Card bytes by rank (1 ace .. 13 king) and suit (clubs, diamonds, hearts,
// spades).
int card(int rank, int suit)
{
    return 2 + 4 * (rank - 1) + suit;
}

// Draws for the module's shuffle that leave the deck in `deck` order: the
// first exchanges of the shuffle put each card in place, every later draw
// (0, 0) exchanges nothing, and the deck is reversed at the end.
QList<quint32> drawsForDeck(const QList<int>& deck)
{
    QList<int> current;
    for (int c = 2; c <= 53; ++c)
        current.append(c);
    QList<quint32> draws;
    for (int k = 0; k < 52; ++k) {
        const int wanted = deck.at(51 - k);
        const int at = current.indexOf(wanted);
        draws << quint32(k) << quint32(at);
        current.swapItemsAt(k, at);
    }
    return draws;
}

QList<int> handOf(const ZANGame& g)
{
    QList<int> cards;
    for (int i = 0; i < g.record.myCardCount; ++i)
        cards << g.record.myHand[i];
    return cards;
}

} // namespace

void tst_ScriptedOpponent::matchAgainstTheScript_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 25; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void tst_ScriptedOpponent::matchAgainstTheScript()
{
    QFETCH(quint32, seed);
    Table t(seed);
    quint32 state = seed * 2654435761u;
    t.host.random = [state]() mutable {
        state = state * 1664525u + 1013904223u;
        return state ^ (state >> 13);
    };
    t.seat();
    ZANGame* game = t.game.get();
    ScriptedOpponent& opponent = t.opponent;
    QCOMPARE(int(game->record.myPhase), int(PHS_OPTIONS));

    std::mt19937 rng(seed);
    int idle = 0;
    for (int step = 0; step < 20000 && !opponent.matchOver; ++step) {
        if (robot::clickMove(*game, rng))
            idle = 0;
        else
            ++idle;
        QVERIFY2(t.settle(), "the exchange does not settle");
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

// Bob (the module) deals and holds AD AS 2S 8H, Alice (the script) holds
// 5D 7D 8C 9S; the start card is JD. After 7-2-5-A-9-A (25) neither can lay
// an eight: both go, Bob's client closes the run and Bob takes the last
// card. Alice did not lay it and still has a card: she leads her 8C.
void tst_ScriptedOpponent::sideWithoutTheLastCardLeads()
{
    enum { Clubs, Diamonds, Hearts, Spades };
    const QList<int> bob{card(1, Diamonds), card(1, Spades), card(2, Spades), card(8, Hearts), card(12, Clubs),
                         card(13, Clubs)};
    const QList<int> alice{card(5, Diamonds), card(7, Diamonds), card(8, Clubs), card(9, Spades), card(12, Diamonds),
                           card(13, Diamonds)};
    const int start = card(11, Diamonds);
    // The deal gives the dealing client the even places, the other the odd
    // ones; the thirteenth card is the start card.
    QList<int> deck;
    for (int i = 0; i < 6; ++i)
        deck << bob.at(i) << alice.at(i);
    deck << start;
    for (int c = 2; c <= 53; ++c) {
        if (!deck.contains(c))
            deck << c;
    }
    Table t(1);
    // The shuffle, then a cut of the ace of clubs: the lower card deals.
    t.host.scriptRandom(drawsForDeck(deck));
    QList<int> aliceLays{card(7, Diamonds), card(5, Diamonds), card(9, Spades), card(8, Clubs)};
    t.opponent.choose = [&](const QList<int>& cards) {
        // The two court cards go to the crib; then the cards in the order given.
        for (int c : {card(12, Diamonds), card(13, Diamonds)}) {
            if (cards.contains(c) && cards.size() > 4)
                return c;
        }
        return aliceLays.isEmpty() ? cards.first() : aliceLays.takeFirst();
    };
    t.seat();
    ZANGame& g = *t.game;
    g.MouseDown(robot::kOk.x, robot::kOk.y, 1);
    QVERIFY(t.settle());
    g.MouseDown(robot::kDeck.x, robot::kDeck.y, 1);
    g.MouseDown(robot::kContinue.x, robot::kContinue.y, 1);
    QVERIFY(t.settle());
    QCOMPARE(int(g.record.opponentIsDealer), 0);
    QCOMPARE(handOf(g), bob);
    QCOMPARE(int(g.record.myPhase), int(PHS_DISCARD));
    g.MouseDown(robot::handSlot(g, 4).x, robot::handSlot(g, 4).y, 1);
    g.MouseDown(robot::handSlot(g, 5).x, robot::handSlot(g, 5).y, 1);
    g.MouseDown(robot::kToCrib.x, robot::kToCrib.y, 1);
    QVERIFY(t.settle());
    QCOMPARE(int(g.record.starterCard), start);
    // Alice has led her seven.
    QCOMPARE(int(g.record.peggingPile[0]), card(7, Diamonds));
    for (int c : {card(2, Spades), card(1, Diamonds), card(1, Spades)}) {
        QCOMPARE(int(g.record.myPhase), int(PHS_PLAY));
        t.lay(c);
        QVERIFY(t.settle());
        QVERIFY2(t.opponent.lastProblem.isEmpty(), qPrintable(t.opponent.lastProblem));
    }
    // 7-2-5-A-9-A, both went, Bob took the last card (his 2 for the fifteen
    // and the 1), and the new run is Alice's: she has led her eight.
    QCOMPARE(t.opponent.lastProblem, QString());
    QCOMPARE(int(g.record.peggingStart), 6);
    QCOMPARE(int(g.record.peggingPile[6]), card(8, Clubs));
    QCOMPARE(int(g.record.peggingCount), 8);
    QCOMPARE(int(g.record.myPhase), int(PHS_PLAY));
    QCOMPARE(g.getrealscore(SCORE_OWN), 2 + 2 + 1);
    QCOMPARE(g.getrealscore(SCORE_OWN), t.opponent.otherScore);
    QCOMPARE(g.getrealscore(SCORE_OPPONENT), t.opponent.ownScore);
}

void tst_ScriptedOpponent::restoredGoAgainstTheScript_data()
{
    QTest::addColumn<int>("chair");
    QTest::addColumn<int>("afterCard");
    for (int chair : {1, 2}) {
        for (int kind = 0; kind < restorepoints::AfterCardCount; ++kind)
            QTest::addRow("chair %d, %s", chair, qPrintable(restorepoints::name(kind))) << chair << kind;
    }
}

// The script's side saved right after its card; the server hands the record
// back to both. The module's side, to answer with no card that fits, says
// its go, and the deal is played to its show with the module's scores the
// script's own account, mirrored, at every step.
void tst_ScriptedOpponent::restoredGoAgainstTheScript()
{
    QFETCH(int, chair);
    QFETCH(int, afterCard);
    QByteArray block = restorepoints::saveAfterCard(afterCard, 3 - chair);
    QVERIFY2(block.size() == kRecordSize, "the robots' matches made no such save");
    Table t(quint32(chair * 16 + afterCard));
    t.seat(chair);
    ScriptedOpponent& opponent = t.opponent;
    opponent.takeUp(block);
    QVERIFY2(opponent.lastProblem.isEmpty(), qPrintable(opponent.lastProblem));
    ZANGame& g = *t.game;
    int ids[2] = {kModule, kScript};
    g.OnMatchRestore(2, ids, 0, 0, block.size(), block.data());
    QVERIFY2(t.settle(), "the exchange does not settle");

    std::mt19937 rng(chair * 16 + afterCard);
    // The script asks for the next deal once it has shown its hands (or the
    // game is over); the module is then in the show.
    const auto shown = [&] { return g.record.myPhase == PHS_SHOW && g.record.opponentNextDealReady; };
    int idle = 0;
    for (int step = 0; step < 400 && !shown(); ++step) {
        QVERIFY2(opponent.lastProblem.isEmpty(), qPrintable(opponent.lastProblem));
        QCOMPARE(g.getrealscore(SCORE_OWN), opponent.otherScore);
        QCOMPARE(g.getrealscore(SCORE_OPPONENT), opponent.ownScore);
        QCOMPARE(g.getrealscore(SCORE_OWN_MATCH), opponent.otherMatchPoints);
        QCOMPARE(g.getrealscore(SCORE_OPPONENT_MATCH), opponent.ownMatchPoints);
        QCOMPARE(bool(g.record.gameOver), opponent.gameOver);
        if (robot::clickMove(g, rng))
            idle = 0;
        else
            ++idle;
        QVERIFY2(idle < 50, qPrintable(QStringLiteral("the module waits in phase %1").arg(g.record.myPhase)));
        QVERIFY2(t.settle(), "the exchange does not settle");
    }
    QVERIFY2(shown(), qPrintable(QStringLiteral("the deal never reached its show: the module in phase %1, count %2")
                                     .arg(g.record.myPhase)
                                     .arg(g.record.peggingCount)));
    QCOMPARE(opponent.lastProblem, QString());
    QCOMPARE(g.getrealscore(SCORE_OWN), opponent.otherScore);
    QCOMPARE(g.getrealscore(SCORE_OPPONENT), opponent.ownScore);
    QCOMPARE(bool(g.record.gameOver), opponent.gameOver);
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    tst_ScriptedOpponent test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scriptedopponent.moc"
