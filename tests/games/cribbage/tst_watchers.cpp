// Watchers: only the players' messages move a watcher's game, a watcher
// behind no chair of the game follows nothing and indexes nothing, whole
// records come only from the watched player, and the moves of both players
// are replayed from the watched side.

#include "relay.h"
#include "zangame.h"

#include <QGuiApplication>
#include <QtTest>

class tst_Watchers : public QObject
{
    Q_OBJECT

private slots:
    void forgedMovesAreIgnored();
    void chairOutsideTheGame_data();
    void chairOutsideTheGame();
    void wholeRecordsOnlyFromTheWatchedPlayer();
    void runMessagesOnlyLog();
    void cutCardsInEitherOrder_data();
    void cutCardsInEitherOrder();
    void resignationNamesThePlayer_data();
    void resignationNamesThePlayer();
    void runEndThatEndsTheGame_data();
    void runEndThatEndsTheGame();
};

namespace {

QByteArray bytesOf(const GameStateRecord& r)
{
    return QByteArray(reinterpret_cast<const char*>(&r), kRecordSize);
}

void seat(Relay& relay)
{
    relay.join(11, "Alice", 1);
    relay.join(22, "Bob", 2);
    relay.join(33, "Kibitz", -1);
    relay.join(44, "Rail", -2);
    relay.settle();
}

} // namespace

void tst_Watchers::forgedMovesAreIgnored()
{
    Relay relay;
    seat(relay);
    relay.game(11).record.myPhase = relay.game(22).record.opponentPhase = PHS_PLAYWAIT;
    relay.game(22).record.myPhase = relay.game(11).record.opponentPhase = PHS_PLAY;
    relay.game(33).record.myPhase = PHS_PLAYWAIT;
    relay.game(44).record.myPhase = PHS_PLAY;
    relay.settle();
    QByteArray before[4];
    const int ids[4] = {11, 22, 33, 44};
    for (int i = 0; i < 4; ++i)
        before[i] = bytesOf(relay.game(ids[i]).record);
    // A watcher sends what only players send.
    GameStateRecord forged = relay.game(11).record;
    forged.myCardCount = 1;
    forged.starterCard = 9;
    const QByteArray record = bytesOf(forged);
    relay.post(44, -1, MSG_ENDMOVE, 12, QByteArray());
    relay.post(44, -1, MSG_CARDDRAWN, 20, QByteArray());
    relay.post(44, -1, MSG_ADDTOCRIB, 2, QByteArray("\x05\x06", 2));
    relay.post(44, -1, MSG_SENDINGGS, 0, record);
    relay.post(44, -1, MSG_UPDATE, 1, record);
    relay.post(44, -1, MSG_RESIGNMATCH, 0, QByteArray());
    relay.post(44, -1, MSG_STARTCARD, 9, QByteArray());
    relay.post(44, -1, MSG_NEWDEAL, 0, QByteArray());
    relay.settle();
    for (int i = 0; i < 4; ++i)
        QCOMPARE(bytesOf(relay.game(ids[i]).record), before[i]);
    for (int id : ids)
        QVERIFY(relay.host(id).boxes.isEmpty());
}

void tst_Watchers::chairOutsideTheGame_data()
{
    QTest::addColumn<int>("seat");
    QTest::newRow("chair 0") << 0;
    QTest::newRow("chair 3") << -3;
    QTest::newRow("chair 200") << -200;
}

void tst_Watchers::chairOutsideTheGame()
{
    QFETCH(int, seat);
    TestHost host;
    ZANGame game(nullptr, &host);
    host.game = &game;
    QByteArray w = "Odd", a = "Alice", b = "Bob";
    game.InitializeGame(55, w.data(), seat, 2, 7);
    game.UserEnter(11, a.data(), 1);
    game.UserEnter(22, b.data(), 2);
    game.UserEnter(55, w.data(), seat);
    const QByteArray before = bytesOf(game.record);
    QByteArray crib("\x05\x06", 2);
    GameStateRecord r = game.record;
    QByteArray whole = bytesOf(r);
    for (int from : {11, 22}) {
        for (int id = 2; id <= 65; ++id) {
            QByteArray data = id == MSG_ADDTOCRIB ? crib : (id == MSG_SENDINGGS || id == MSG_UPDATE || id == MSG_SENDINGFIRSTDEAL) ? whole : QByteArray();
            game.GetGameMsg(from, id, id == MSG_ENDMOVE ? 12 : 1, data.isEmpty() ? nullptr : data.data(), data.size());
        }
    }
    QCOMPARE(bytesOf(game.record), before);
    QVERIFY(host.messages.isEmpty());
}

void tst_Watchers::wholeRecordsOnlyFromTheWatchedPlayer()
{
    Relay relay;
    seat(relay);
    ZANGame& behind2 = relay.game(44);
    const QByteArray before = bytesOf(behind2.record);
    GameStateRecord other = relay.game(11).record;
    other.starterCard = 30;
    relay.post(11, -1, MSG_SENDINGGS, 0, bytesOf(other));
    relay.post(11, -1, MSG_UPDATE, 1, bytesOf(other));
    relay.settle();
    QCOMPARE(bytesOf(behind2.record), before);
    // For its own chair it takes the update whole and says the options.
    relay.post(22, -1, MSG_UPDATE, 2, bytesOf(other));
    relay.settle();
    QCOMPARE(int(behind2.record.starterCard), 30);
    QVERIFY(relay.host(44).chatLines.last().startsWith(QStringLiteral("Cribbage Watcher: Options are set to : ")));
}

void tst_Watchers::runMessagesOnlyLog()
{
    Relay relay;
    seat(relay);
    ZANGame& w = relay.game(33);
    w.record.myPhase = PHS_PLAYWAIT;
    const QByteArray before = bytesOf(w.record);
    const int logged = w.msgLogIndex;
    for (int id : {MSG_NEWROUND, MSG_ENDHAND, MSG_TIMER, MSG_POINTS, MSG_MAXMATCH, MSG_OFFER_TIMEOUT,
                   MSG_REJECT_TIMEOUT_RESIGN, MSG_ACCEPT_TIMEOUT_RESIGN, MSG_DEBUGREQUEST}) {
        relay.post(22, -1, id, 1, QByteArray());
        relay.post(11, -1, id, 0, QByteArray());
    }
    relay.settle();
    QCOMPARE(bytesOf(w.record), before);
    QCOMPARE(w.msgLogIndex, logged + 18);
    QCOMPARE(w.msgLog[logged], -int(MSG_NEWROUND));
    QVERIFY(relay.host(33).messages.isEmpty());
}

void tst_Watchers::cutCardsInEitherOrder_data()
{
    QTest::addColumn<int>("watcherSeat");
    QTest::addColumn<bool>("chairOneFirst");
    QTest::addColumn<int>("cardOne");
    QTest::addColumn<int>("cardTwo");
    QTest::addColumn<int>("dealer"); // the chair that deals
    QTest::newRow("behind 1, 1 first, 1 lower") << -1 << true << 2 << 10 << 1;
    QTest::newRow("behind 1, 2 first, 1 lower") << -1 << false << 2 << 10 << 1;
    QTest::newRow("behind 2, 1 first, 2 lower") << -2 << true << 42 << 6 << 2;
    QTest::newRow("behind 2, 2 first, 2 lower") << -2 << false << 42 << 6 << 2;
    QTest::newRow("behind 2, equal ranks: chair 1 deals") << -2 << false << 10 << 11 << 1;
    QTest::newRow("behind 1, equal ranks: chair 1 deals") << -1 << true << 10 << 11 << 1;
}

void tst_Watchers::cutCardsInEitherOrder()
{
    QFETCH(int, watcherSeat);
    QFETCH(bool, chairOneFirst);
    QFETCH(int, cardOne);
    QFETCH(int, cardTwo);
    QFETCH(int, dealer);
    TestHost host;
    ZANGame w(nullptr, &host);
    QByteArray n = "Kibitz", a = "Alice", b = "Bob";
    w.InitializeGame(33, n.data(), watcherSeat, 2, 7);
    w.UserEnter(11, a.data(), 1);
    w.UserEnter(22, b.data(), 2);
    w.record.myPhase = w.record.opponentPhase = PHS_CUT;
    if (chairOneFirst) {
        w.GetGameMsg(11, MSG_CARDDRAWN, cardOne, nullptr, 0);
        w.GetGameMsg(22, MSG_CARDDRAWN, cardTwo, nullptr, 0);
    } else {
        w.GetGameMsg(22, MSG_CARDDRAWN, cardTwo, nullptr, 0);
        w.GetGameMsg(11, MSG_CARDDRAWN, cardOne, nullptr, 0);
    }
    const int watched = -watcherSeat;
    QCOMPARE(int(w.record.opponentIsDealer), dealer == watched ? 0 : 1);
    QCOMPARE(int(w.record.myCutCard), watched == 1 ? cardOne : cardTwo);
    QCOMPARE(int(w.record.myPhase), int(PHS_CUTSHOWN));
    QCOMPARE(int(w.record.opponentPhase), int(PHS_CUTSHOWN));
}

void tst_Watchers::resignationNamesThePlayer_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("ownMatch");
    QTest::addColumn<int>("otherMatch");
    QTest::newRow("the other player resigns") << 22 << "B%sb%n resigned the match" << 3 << 0;
    QTest::newRow("the watched player resigns") << 11 << "Alice resigned the match" << 0 << 3;
}

void tst_Watchers::resignationNamesThePlayer()
{
    QFETCH(int, from);
    QFETCH(QString, text);
    QFETCH(int, ownMatch);
    QFETCH(int, otherMatch);
    TestHost host;
    ZANGame w(nullptr, &host);
    QByteArray n = "Kibitz", a = "Alice", b = "B%sb%n";
    w.InitializeGame(33, n.data(), -1, 2, 7);
    w.UserEnter(11, a.data(), 1);
    w.UserEnter(22, b.data(), 2);
    w.setrealscore(SCORE_MATCH_TARGET, 3);
    w.setrealscore(SCORE_OWN_MATCH, 1);
    w.setrealscore(SCORE_OPPONENT_MATCH, 1);
    w.GetGameMsg(from, MSG_RESIGNMATCH, 0, nullptr, 0);
    QCOMPARE(host.boxes.size(), 1);
    QCOMPARE(host.boxes.at(0).informative, text);
    QCOMPARE(host.boxes.at(0).text, QStringLiteral("Alert"));
    QCOMPARE(w.getrealscore(SCORE_OWN_MATCH), ownMatch);
    QCOMPARE(w.getrealscore(SCORE_OPPONENT_MATCH), otherMatch);
    QVERIFY(host.messages.isEmpty());
}

void tst_Watchers::runEndThatEndsTheGame_data()
{
    QTest::addColumn<int>("player");
    QTest::addColumn<int>("watcher");
    QTest::addColumn<int>("other");
    QTest::newRow("behind chair 1") << 11 << 33 << 22;
    QTest::newRow("behind chair 2") << 22 << 44 << 11;
}

// The other player says go while the watched player has said none and holds
// no card that fits: the run ends, and its last card's point ends the game.
// The watcher replays it as its player takes it: the same scores, the same
// turn, the same sound.
void tst_Watchers::runEndThatEndsTheGame()
{
    QFETCH(int, player);
    QFETCH(int, watcher);
    QFETCH(int, other);
    Relay relay;
    seat(relay);
    ZANGame& p = relay.game(player);
    ZANGame& w = relay.game(watcher);
    for (ZANGame* g : {&p, &w}) {
        GameStateRecord& r = g->record;
        r.myPhase = PHS_PLAYWAIT;
        r.opponentPhase = PHS_PLAY;
        r.pointsToWin = 121;
        r.myHand[0] = 50; // a king: 10 more does not fit under 31
        r.myCardCount = 1;
        r.opponentHand[0] = 7;
        r.opponentCardCount = 1;
        r.peggingPile[0] = 42;
        r.peggingPile[1] = 46;
        r.peggingPile[2] = 18;
        r.peggingCount = 25;
        r.myGo = 0;
        r.opponentGo = 1;
        r.lastCardSeat = uint8_t(g->ownChair());
        g->setrealscore(SCORE_OWN, 120);
        g->setrealscore(SCORE_OPPONENT, 100);
        g->setrealscore(SCORE_MATCH_TARGET, 3);
        g->soundOn = true;
    }
    relay.host(player).sounds.clear();
    relay.host(watcher).sounds.clear();
    relay.post(other, -1, MSG_ENDMOVE, 0, QByteArray());
    relay.settle();

    QCOMPARE(int(p.record.gameOver), 1);
    QCOMPARE(p.getrealscore(SCORE_OWN), 121);
    QCOMPARE(int(p.record.turnPending), 1);
    QCOMPARE(int(w.record.gameOver), 1);
    QCOMPARE(w.getrealscore(SCORE_OWN), 121);
    QCOMPARE(int(w.record.turnPending), int(p.record.turnPending));
    QCOMPARE(relay.host(player).sounds, QList<int>{4004});
    QCOMPARE(relay.host(watcher).sounds, relay.host(player).sounds);
    QVERIFY(relay.host(watcher).messages.isEmpty());
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    tst_Watchers test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_watchers.moc"
