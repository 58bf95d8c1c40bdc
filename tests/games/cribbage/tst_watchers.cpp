// Watchers: only the players' messages move a watcher's game, a watcher
// behind no chair of the game follows nothing and indexes nothing, whole
// records come only from the watched player, the moves of both players
// are replayed from the watched side, and none of a match the watched
// player holds decided.

#include "matchview.h"
#include "relay.h"
#include "robot.h"
#include "zangame.h"

#include <QGuiApplication>
#include <QtTest>

#include <functional>
#include <memory>
#include <random>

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
    void goClosingTheRunAfterTheOther_data();
    void goClosingTheRunAfterTheOther();
    void otherGoClosingTheRunEndsTheGame_data();
    void otherGoClosingTheRunEndsTheGame();
    void resignationReachesTheWatchers_data();
    void resignationReachesTheWatchers();
    void restoreReachesTheWatchers_data();
    void restoreReachesTheWatchers();
    void noStepOfAResignedMatch_data();
    void noStepOfAResignedMatch();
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

// A run of the play, set alike in a player's game and in its watcher's: the
// watched side waits, holding a king that does not fit on the count of 25,
// and the other side holds one card. lastByOwn: the watched side laid the
// last card.
void setRun(ZANGame& g, bool lastByOwn, int ownGo, int otherGo, int ownScore, int otherScore)
{
    GameStateRecord& r = g.record;
    r.myPhase = PHS_PLAYWAIT;
    r.opponentPhase = PHS_PLAY;
    r.pointsToWin = 121;
    r.myHand[0] = 50;
    r.myCardCount = 1;
    r.opponentHand[0] = 7;
    r.opponentCardCount = 1;
    r.peggingPile[0] = 42;
    r.peggingPile[1] = 46;
    r.peggingPile[2] = 18;
    r.peggingCount = 25;
    r.myGo = uint8_t(ownGo);
    r.opponentGo = uint8_t(otherGo);
    r.lastCardSeat = uint8_t(lastByOwn ? g.ownChair() : 3 - g.ownChair());
    g.setrealscore(SCORE_OWN, ownScore);
    g.setrealscore(SCORE_OPPONENT, otherScore);
    g.setrealscore(SCORE_MATCH_TARGET, 3);
}

// The last whole record a player sent comes before the message count given
// (a box's), or there is none: -1.
int lastRecordBefore(const TestHost& host, int count)
{
    int at = -1;
    for (int i = 0; i < count && i < host.messages.size(); ++i) {
        if (host.messages.at(i).msgId == MSG_SENDINGGS)
            at = i;
    }
    return at;
}

// Robots move both chairs until done() holds; false when it never does.
bool playUntil(Relay& relay, std::mt19937& rng, const std::function<bool()>& done)
{
    ZANGame& one = relay.game(11);
    ZANGame& two = relay.game(22);
    for (int i = 0; i < 5000 && !done(); ++i) {
        ZANGame& g = (rng() & 1) ? one : two;
        if (!robot::clickMove(g, rng) && !robot::clickMove(&g == &one ? two : one, rng))
            return false;
        relay.settle();
        if (one.record.matchOver)
            return false;
    }
    return done();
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
        setRun(*g, true, 0, 1, 120, 100);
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

namespace {

// What the watched player sends after the other's go and empty move have
// reached the watcher, and before they reach the player.
enum class Between {
    Nothing,      // its line is as fast as the watcher's
    Click,        // its watchers-may-see choice, clicked on the panel
    ArrivalAgain, // the same choice, told again for the other's arrival told again
};

} // namespace

Q_DECLARE_METATYPE(Between)

void tst_Watchers::goClosingTheRunAfterTheOther_data()
{
    QTest::addColumn<int>("player");
    QTest::addColumn<int>("watcher");
    QTest::addColumn<int>("other");
    QTest::addColumn<Between>("between");
    QTest::newRow("behind chair 1") << 11 << 33 << 22 << Between::Nothing;
    QTest::newRow("behind chair 2") << 22 << 44 << 11 << Between::Nothing;
    QTest::newRow("behind chair 1, a click between") << 11 << 33 << 22 << Between::Click;
    QTest::newRow("behind chair 2, a click between") << 22 << 44 << 11 << Between::Click;
    QTest::newRow("behind chair 1, the arrival told again between") << 11 << 33 << 22 << Between::ArrivalAgain;
    QTest::newRow("behind chair 2, the arrival told again between") << 22 << 44 << 11 << Between::ArrivalAgain;
}

// The other player says go, then its empty move hands the turn over; the
// watched player has no card that fits either, says go and so closes the
// run. The watcher has replayed that go with the other's move: the watched
// player's own go that follows adds no second line, and leaves no go flag
// for the next run (where it would drop the next go line). Its go is still
// that answer when the player's line is slow and another message of its
// reaches the watcher first: that message answers nothing.
void tst_Watchers::goClosingTheRunAfterTheOther()
{
    QFETCH(int, player);
    QFETCH(int, watcher);
    QFETCH(int, other);
    QFETCH(Between, between);
    Relay relay;
    seat(relay);
    ZANGame& p = relay.game(player);
    ZANGame& w = relay.game(watcher);
    for (ZANGame* g : {&p, &w})
        setRun(*g, true, 0, 0, 10, 20);
    if (between != Between::Nothing)
        relay.hold(player);
    if (between == Between::ArrivalAgain)
        relay.announceAgain(other);
    relay.post(other, -1, MSG_CANTPLAY, 0, QByteArray());
    relay.post(other, -1, MSG_ENDMOVE, 0, QByteArray());
    relay.settle();
    if (between == Between::Click)
        p.MouseDown(140, 450, 1);
    relay.release(player);
    relay.settle();

    if (between != Between::Nothing) {
        // The watcher had the other's empty move, then the player's choice,
        // then its go.
        const QList<Relay::Delivery>& all = relay.deliveries;
        int emptyMove = -1, choice = -1, go = -1;
        for (int i = 0; i < all.size(); ++i) {
            if (all.at(i).to != watcher)
                continue;
            if (all.at(i).from == other && all.at(i).msgId == MSG_ENDMOVE)
                emptyMove = i;
            else if (all.at(i).from == player && all.at(i).msgId == MSG_UPDATEVIEWCARDS && emptyMove >= 0)
                choice = i;
            else if (all.at(i).from == player && all.at(i).msgId == MSG_CANTPLAY)
                go = i;
        }
        QVERIFY(emptyMove >= 0 && emptyMove < choice && choice < go);
    }

    // The run is closed: the other player leads the next.
    QCOMPARE(relay.host(player).messagesWithId(MSG_CANTPLAY).size(), 1);
    QCOMPARE(relay.host(player).messagesWithId(MSG_NEWROUND).size(), 1);
    QCOMPARE(int(p.record.myPhase), int(PHS_PLAYWAIT));
    QCOMPARE(int(p.record.peggingCount), 0);
    for (const GameStateRecord* r : {&p.record, &w.record}) {
        QCOMPARE(int(r->myGo), 0);
        QCOMPARE(int(r->opponentGo), 0);
    }
    if (between == Between::Nothing) {
        // The lists began empty and neither side drew the play before the
        // run closed: they are alike line for line. (A client that draws
        // the play while a list is empty first writes the list's header,
        // by its own option: the player that redrew for its click or its
        // choice told again has headers the watcher has not.)
        QCOMPARE(lineList(w.record.myPegLines, w.record.myPegLineCount),
                 lineList(p.record.myPegLines, p.record.myPegLineCount));
        QCOMPARE(lineList(w.record.opponentPegLines, w.record.opponentPegLineCount),
                 lineList(p.record.opponentPegLines, p.record.opponentPegLineCount));
    }
    // The other's go is noted, and the player's last card; no go of the
    // player's; the watcher shows the same notes and goes.
    const auto notes = [](const char (*lines)[kLineSize], int count) {
        QStringList list;
        for (const QString& line : lineList(lines, count)) {
            if (!line.endsWith(QLatin1String("'s Plays")))
                list << line;
        }
        return list;
    };
    QCOMPARE(notes(p.record.opponentPegLines, p.record.opponentPegLineCount), QStringList{QStringLiteral("    GO(No Points)")});
    QCOMPARE(notes(p.record.myPegLines, p.record.myPegLineCount), QStringList{QStringLiteral(" 1 : Last Card")});
    int compared = 0;
    const QString fault = playFault(w, p, compared);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(compared, 1);
}

void tst_Watchers::otherGoClosingTheRunEndsTheGame_data()
{
    runEndThatEndsTheGame_data();
}

// The watched player has said go; the other player, who laid the last card,
// says go too: the run is closed at the watched player's client, and the
// last card's point ends the game for the other player. The watcher takes
// no scoring from a go: its player's record brings it.
void tst_Watchers::otherGoClosingTheRunEndsTheGame()
{
    QFETCH(int, player);
    QFETCH(int, watcher);
    QFETCH(int, other);
    Relay relay;
    seat(relay);
    ZANGame& p = relay.game(player);
    ZANGame& w = relay.game(watcher);
    for (ZANGame* g : {&p, &w})
        setRun(*g, false, 1, 0, 100, 120);
    relay.host(player).messages.clear();
    relay.post(other, -1, MSG_CANTPLAY, 0, QByteArray());
    relay.settle();

    QCOMPARE(p.getrealscore(SCORE_OPPONENT), 121);
    QCOMPARE(int(p.record.gameOver), 1);
    QVERIFY2(watcherDifference(w, p).isEmpty(), qPrintable(watcherDifference(w, p)));
    QCOMPARE(relay.host(player).messagesWithId(MSG_SENDINGGS).size(), 1);
}

void tst_Watchers::resignationReachesTheWatchers_data()
{
    QTest::addColumn<int>("resigner");
    QTest::addColumn<int>("winner");
    QTest::newRow("chair 1 resigns") << 11 << 22;
    QTest::newRow("chair 2 resigns") << 22 << 11;
}

// A resignation ends the match for the watchers of both chairs: the
// resigning player and the winner each send the decided record, the winner
// before its box opens; each watcher then holds its player's record.
void tst_Watchers::resignationReachesTheWatchers()
{
    QFETCH(int, resigner);
    QFETCH(int, winner);
    Relay relay;
    seat(relay);
    std::mt19937 rng(7);
    QVERIFY(playUntil(relay, rng, [&] {
        const GameStateRecord& r = relay.game(11).record;
        return (r.myPhase == PHS_PLAY || r.myPhase == PHS_PLAYWAIT) && r.peggingPile[1] != kNoCard;
    }));
    for (int id : {11, 22, 33, 44}) {
        relay.host(id).messages.clear();
        relay.host(id).boxes.clear();
    }
    relay.host(resigner).boxAnswers.enqueue(true);
    relay.game(resigner).MouseDown(100, 10, 1);
    relay.settle();

    QCOMPARE(relay.host(resigner).messagesWithId(MSG_RESIGNMATCH).size(), 1);
    for (int id : {33, 44}) {
        const ZANGame& w = relay.game(id);
        const ZANGame& p = relay.game(id == 33 ? 11 : 22);
        QCOMPARE(relay.host(id).boxes.size(), 1);
        QVERIFY2(watcherDifference(w, p).isEmpty(), qPrintable(watcherDifference(w, p)));
        QCOMPARE(int(w.record.matchOver), 1);
        QCOMPARE(int(w.record.gameOver), 1);
        QCOMPARE(int(w.record.myPhase), int(PHS_STOPPED));
    }
    // The winner's record went out before its box opened.
    QCOMPARE(relay.host(winner).boxes.size(), 1);
    QCOMPARE(relay.host(winner).boxes.at(0).informative, QStringLiteral("Your opponent resigned the match"));
    QVERIFY(lastRecordBefore(relay.host(winner), relay.host(winner).boxes.at(0).sentBefore) >= 0);
}

void tst_Watchers::restoreReachesTheWatchers_data()
{
    QTest::addColumn<int>("saver");
    QTest::addColumn<QString>("stage");
    for (int saver : {1, 2}) {
        for (const char* stage : {"discard", "play", "show"})
            QTest::newRow(qPrintable(QStringLiteral("chair %1 saved, %2").arg(saver).arg(QLatin1String(stage))))
                << saver << QString::fromLatin1(stage);
    }
}

// A match restored at a table where a watcher follows each chair: each
// player sends its watchers the restored record, and each watcher holds it,
// byte for byte, from the moment it arrives.
void tst_Watchers::restoreReachesTheWatchers()
{
    QFETCH(int, saver);
    QFETCH(QString, stage);
    const auto reached = [&stage](const GameStateRecord& r) {
        if (stage == QLatin1String("discard"))
            return r.myPhase == PHS_DISCARD;
        if (stage == QLatin1String("play"))
            return (r.myPhase == PHS_PLAY || r.myPhase == PHS_PLAYWAIT) && r.peggingPile[1] != kNoCard;
        return r.myPhase == PHS_SHOW && !r.gameOver;
    };
    QByteArray block;
    for (quint32 seed = 1; seed < 40 && block.isEmpty(); ++seed) {
        Relay relay(7, "rst");
        relay.join(11, "Alice", 1);
        relay.join(22, "Bob", 2);
        relay.settle();
        relay.game(11).OnMatchQuery(0, 0, nullptr);
        std::mt19937 rng(seed);
        if (!playUntil(relay, rng, [&] { return reached(relay.game(11).record) && reached(relay.game(22).record); }))
            continue;
        ZANGame& s = relay.game(saver == 1 ? 11 : 22);
        s.Do_MatchSave();
        block = relay.host(s.ownUserId).lastSaved;
    }
    QCOMPARE(block.size(), kRecordSize);

    // The two meet again, each with a watcher, and take up the match.
    Relay relay(7, "rst");
    seat(relay);
    relay.host(11).boxAnswers.enqueue(true);
    int ids[2] = {11, 22};
    relay.game(11).OnMatchQuery(0, 2, ids);
    for (int id : ids) {
        relay.host(id).messages.clear();
        QByteArray copy = block;
        relay.game(id).OnMatchRestore(2, ids, 0, 0, copy.size(), copy.data());
    }
    for (int id : ids) {
        // What the player held when it sent its record; a go said at once
        // after the send goes with its next record.
        GameStateRecord held = relay.game(id).record;
        const auto sent = relay.host(id).messagesWithId(MSG_SENDINGGS);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).value, 2);
        if (!relay.host(id).messagesWithId(MSG_ENDMOVE).isEmpty())
            held.myGo = reinterpret_cast<const GameStateRecord*>(sent.at(0).data.constData())->myGo;
        QCOMPARE(sent.at(0).data, bytes(&held, kRecordSize));
    }
    relay.settle();
    for (int id : {33, 44}) {
        const ZANGame& w = relay.game(id);
        const int player = id == 33 ? 11 : 22;
        const auto sent = relay.host(player).messagesWithId(MSG_SENDINGGS);
        QCOMPARE(bytes(&w.record, kRecordSize), sent.at(0).data);
        const ZANGame& p = relay.game(player);
        for (int slot = 0; slot <= 6; ++slot)
            QCOMPARE(w.getrealscore(slot), p.getrealscore(slot));
    }
}

void tst_Watchers::noStepOfAResignedMatch_data()
{
    QTest::addColumn<int>("resigner");
    QTest::newRow("chair 1 deals and resigns") << 11;
    QTest::newRow("chair 2 deals and resigns") << 22;
}

// The dealer gives its pair to the crib and resigns while its line is cut;
// the other gives its pair too. Once the line is back, the other side has
// both pairs before the resignation and turns the start card, a jack: its
// heels are the dealer's two points there. The dealer has resigned and
// takes no step of the decided match, the start card neither: its watcher,
// which shows it, takes none either, and holds the dealer's scores.
void tst_Watchers::noStepOfAResignedMatch()
{
    QFETCH(int, resigner);
    const int other = resigner == 11 ? 22 : 11;
    const int watcher = resigner == 11 ? 33 : 44;
    // A deal the resigner deals, whose start card is a jack.
    const auto jackToCome = [](const ZANGame& g) {
        const GameStateRecord& r = g.record;
        return r.deckPosition >= 1 && r.deckPosition <= 52 && ZANGame::cardRank(r.deck[r.deckPosition - 1]) == 11;
    };
    std::unique_ptr<Relay> relay;
    bool found = false;
    for (quint32 seed = 1; seed <= 200 && !found; ++seed) {
        relay = Relay::seeded(seed);
        seat(*relay);
        std::mt19937 rng(seed);
        found = playUntil(*relay, rng, [&] {
            const ZANGame& r = relay->game(resigner);
            const ZANGame& o = relay->game(other);
            return r.record.myPhase == PHS_DISCARD && o.record.myPhase == PHS_DISCARD && r.record.myCardCount == 6
                   && o.record.myCardCount == 6 && r.record.opponentIsDealer == 0 && jackToCome(o);
        });
    }
    QVERIFY2(found, "the robots' matches came to no such deal");
    ZANGame& quitter = relay->game(resigner);
    ZANGame& stayer = relay->game(other);
    const int dealerBefore = quitter.getrealscore(SCORE_OWN);

    const auto givePair = [](ZANGame& g) {
        for (int slot : {0, 1}) {
            const robot::Point p = robot::handSlot(g, slot);
            g.MouseDown(p.x, p.y, 1);
        }
        g.MouseDown(robot::kToCrib.x, robot::kToCrib.y, 1);
        QCOMPARE(int(g.record.myPhase), int(PHS_DISCARDED));
    };
    relay->cut(resigner);
    givePair(quitter);
    relay->host(resigner).boxAnswers.enqueue(true);
    quitter.MouseDown(100, 10, 1);
    QCOMPARE(int(quitter.record.matchOver), 1);
    givePair(stayer);
    relay->settle();
    relay->resume(resigner);
    relay->settle();

    // The other side turned the jack and scored the dealer's heels before
    // the resignation reached it.
    QVERIFY(ZANGame::cardRank(stayer.record.starterCard) == 11);
    QCOMPARE(stayer.getrealscore(SCORE_OPPONENT), dealerBefore + 2);
    QCOMPARE(int(stayer.record.matchOver), 1);
    // The resigned dealer took no step of it, nor did its watcher.
    QCOMPARE(quitter.getrealscore(SCORE_OWN), dealerBefore);
    const ZANGame& w = relay->game(watcher);
    const QString shown = standingFault(w, quitter);
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    tst_Watchers test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_watchers.moc"
