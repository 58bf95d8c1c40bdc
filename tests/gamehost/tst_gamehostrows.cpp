// The table games row by row, against the in-process scripted room: the
// member's clicks and the room's echoes open a table's game and let it go;
// the room's game traffic, seat events, table chat and match answers reach
// the open game in the order they came; what the game sends leaves as the
// room reads it. Each row expects the whole log of games and page calls.
// tst_tableseats, tst_lobbywindow and tst_gamehost_server keep the same
// behaviours end to end over TCP against the scripted peer.

#include "roomrows.h"

#include <QPointer>
#include <QtTest>

#include <functional>

namespace {

constexpr int kTable = 3;
constexpr uint32_t kMemberPerms = 0x3FFFFBFFu;

// The room's members and the seats of a game running between bob and ann.
const QStringList kMembers{
    R"(403 BS3L4W [{"b": ""}, "bob", 99, 2147483647, 0, 3, 3, 16, 0])",
    R"(403 BS3L4W [{"b": ""}, "ann", 100, 2147483647, 0, 3, 3, 16, 0])",
    R"(403 BS3L4W [{"b": ""}, "cid", 101, 2147483647, 0, 3, 3, 16, 0])"};
const QStringList kRunning{"425 L2W [99, 3, 1] from 99",  "425 L2W [100, 3, 2] from 100",
                           "427 L2W [99, 3, 1] from 99",  "427 L2W [100, 3, 2] from 100",
                           "428 L2W [99, 3, 1] from 99",  "428 L2W [100, 3, 2] from 100"};

} // namespace

// What the member does at the table, one step a word: "sit N", "start N",
// "watch", "leave".
using Clicks = QStringList;
using GameAction = std::function<void(ZANTableIndex&, TarrowGame&)>;
Q_DECLARE_METATYPE(GameAction)

class tst_GameHostRows : public QObject, private RoomRows
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opening_data();
    void opening();
    void delivery_data();
    void delivery();
    void gameRequests_data();
    void gameRequests();
    void entryWatcherLeavesRunningGame();

private:
    // Clicks and waits until the room's answers, and the window's answers
    // to those, have all been handled.
    bool click(const QString& step);
    bool settleRequests();
    // The member watches bob and ann's running game; true once it is open.
    bool watchRunningGame();
};

void tst_GameHostRows::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"), "CTest sets the configuration folder");
}

void tst_GameHostRows::init()
{
    setUp();
    QVERIFY(enter(kMemberPerms));
    QVERIFY(injectAndSettle(parseEvents(kMembers)));
}

void tst_GameHostRows::cleanup()
{
    tearDown();
}

bool tst_GameHostRows::settleRequests()
{
    // Each answer may make the window send again (an echoed watch makes it
    // announce itself); the room answers at once, so a round with no new
    // request leaves nothing in flight behind the marker.
    for (int round = 0; round < 8; ++round) {
        const int before = server->requests().size();
        if (!injectAndSettle({}))
            return false;
        if (server->requests().size() == before)
            return true;
    }
    return false;
}

bool tst_GameHostRows::click(const QString& step)
{
    const QString word = step.section(' ', 0, 0);
    const int seat = step.section(' ', 1, 1).toInt();
    if (word == QLatin1String("sit"))
        model->cppSlot(kTable, seat, false);
    else if (word == QLatin1String("start"))
        model->cppSlot(kTable, seat, true);
    else if (word == QLatin1String("watch"))
        model->cppSlot(kTable, -1, false);
    else if (word == QLatin1String("leave"))
        model->cppSlot(kTable, 0, false);
    else
        return false;
    return settleRequests();
}

bool tst_GameHostRows::watchRunningGame()
{
    echoSeat(kTable, 65535);
    return injectAndSettle(parseEvents(kRunning)) && click(QStringLiteral("watch"))
           && lobby->tableGames().game(kTable);
}

// ---- opening a table's game and letting it go: these clicks and the
// room's echoes, this log

void tst_GameHostRows::opening_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<int>("seat");
    QTest::addColumn<Clicks>("clicks");
    QTest::addColumn<QStringList>("echoedByOthers");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<bool>("open");

    const QStringList opened{"create(-fast)", "createTableObject(0,0,3)", "moveToGame(3)"};
    // The page opens and the table's lines show at once; the game starts
    // and hears who is there after the poll, in that order (the room's
    // answers all come within one poll here).
    const QStringList watching{"addTextToTable(3) me has started kibbitzing", "g1 InitializeGame(4660,me,-1,2,3)",
                               "g1 UserEnter(99,bob,1)", "g1 UserEnter(100,ann,2)", "g1 UserEnter(4660,me,-1)"};
    QTest::newRow("watching a running game opens it")
        << kRunning << 65535 << Clicks{"watch"} << QStringList{} << (opened + watching)
        << QStringList{"425 W:3,65535 L:0x1234", "428 W:3,65535 L:0x1234"} << true;
    // The room writes the watch's seat in the echo's low byte alone
    // (0x00FE): the member watches seat 2, and his game starts as its
    // watcher.
    const QStringList watchingSeatTwo{"addTextToTable(3) me has started kibbitzing",
                                      "g1 InitializeGame(4660,me,-2,2,3)", "g1 UserEnter(99,bob,1)",
                                      "g1 UserEnter(100,ann,2)", "g1 UserEnter(4660,me,-2)"};
    QTest::newRow("a watch echoed in the low byte opens the game watching seat 2")
        << kRunning << 0x00FE << Clicks{"watch"} << QStringList{} << (opened + watchingSeatTwo)
        << QStringList{"425 W:3,65535 L:0x1234", "428 W:3,65534 L:0x1234"} << true;
    const QStringList bobWaits{"425 L2W [99, 3, 2] from 99", "427 L2W [99, 3, 2] from 99"};
    const QStringList startedWithBob =
        opened + QStringList{"addTextToTable(3) me has joined the game", "addTextToTable(3) bob has joined the game",
                             "g1 InitializeGame(4660,me,1,2,3)", "g1 UserEnter(4660,me,1)", "g1 UserEnter(99,bob,2)"};
    const QStringList startRequests{"425 W:3,1 L:0x1234", "427 W:3,1 L:0x1234", "428 W:3,1 L:0x1234"};
    QTest::newRow("sitting and both saying Start opens it")
        << bobWaits << 1 << Clicks{"sit 1", "start 1"} << QStringList{"428 L2W [99, 3, 2] from 99"}
        << startedWithBob << startRequests << true;
    // A game is told only of those at its table: not of cid, who watched
    // bob and ann's game there, announced himself, left it and then the room.
    QTest::newRow("a watcher gone from the table and the room is not told to a later game")
        << (kRunning
            + QStringList{"425 L2W [101, 3, 65535] from 101", "428 L2W [101, 3, 65535] from 101",
                          "426 LW [101, 3] from 101", "426 LW [99, 3] from 99", "426 LW [100, 3] from 100",
                          R"(11 SL ["cid", 101])"}
            + bobWaits)
        << 1 << Clicks{"sit 1", "start 1"} << QStringList{"428 L2W [99, 3, 2] from 99"} << startedWithBob
        << startRequests << true;
    // Nor of dan, who came into the room watching there and left the room
    // with no leave of the table reported.
    QTest::newRow("a member entered at the table and gone from the room is not told to a later game")
        << (QStringList{R"(403 BS3L4W [{"b": "03a20000"}, "dan", 102, 2147483647, 0, 3, 3, 16, 0])",
                        R"(11 SL ["dan", 102])"}
            + bobWaits)
        << 1 << Clicks{"sit 1", "start 1"} << QStringList{"428 L2W [99, 3, 2] from 99"} << startedWithBob
        << startRequests << true;
    // Nor of cid, who announced himself there before the room's grant asked
    // the lobby to start again: the room reports anew who is where.
    QTest::newRow("a member announced before the lobby started again is not told to a later game")
        << (QStringList{"428 L2W [101, 3, 65535] from 101",
                        QStringLiteral(R"(a 3S3L3W ["me", "grant", "Room", %1, 0, %2, 3, 3, 100])")
                            .arg(kMe)
                            .arg(kMemberPerms),
                        QStringLiteral("f LW [%1, 16]").arg(kMe),
                        QStringLiteral(R"(403 BS3L4W [{"b": ""}, "me", %1, 2147483647, 0, 3, 3, 16, 0])").arg(kMe)}
            + kMembers + bobWaits)
        << 1 << Clicks{"sit 1", "start 1"} << QStringList{"428 L2W [99, 3, 2] from 99"} << startedWithBob
        << startRequests << true;
    QTest::newRow("sitting alone opens nothing")
        << QStringList{} << 1 << Clicks{"sit 1"} << QStringList{} << QStringList{}
        << QStringList{"425 W:3,1 L:0x1234"} << false;
    QTest::newRow("Start before the partner's opens nothing")
        << QStringList{"425 L2W [99, 3, 2] from 99"} << 1 << Clicks{"sit 1", "start 1"} << QStringList{}
        << QStringList{} << QStringList{"425 W:3,1 L:0x1234", "427 W:3,1 L:0x1234"} << false;
    // The page goes at once; the game is let go once nothing is delivered.
    QTest::newRow("leaving a watched game closes it")
        << kRunning << 65535 << Clicks{"watch", "leave"} << QStringList{}
        << (opened + watching + QStringList{"removeTableObject(3)"})
        << QStringList{"425 W:3,65535 L:0x1234", "428 W:3,65535 L:0x1234", "426 W:3 L:0x1234"} << false;
}

void tst_GameHostRows::opening()
{
    QFETCH(QStringList, setup);
    QFETCH(int, seat);
    QFETCH(Clicks, clicks);
    QFETCH(QStringList, echoedByOthers);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, requests);
    QFETCH(bool, open);

    echoSeat(kTable, seat);
    // What the others announce comes right behind the member's own.
    server->answers[0x428] += parseEvents(echoedByOthers);
    QVERIFY(injectAndSettle(parseEvents(setup)));
    log.clear();
    requestsSoFar();
    for (const QString& step : clicks)
        QVERIFY2(click(step), qPrintable(step));
    QCOMPARE(log, expected);
    QCOMPARE(requestsSoFar(), requests);
    QPointer<TarrowGame> game = lobby->tableGames().game(kTable);
    QCOMPARE(bool(game), open);
    if (open) {
        QCOMPARE(game->tableNumber, kTable);
        QVERIFY(model->isPlaying(kTable));
        QCOMPARE(lobby->LookupTableIndex.value(kTable), root->pageIndex);
    } else {
        QVERIFY(!lobby->LookupTableIndex.contains(kTable));
        // Nothing reaches a game the table no longer has.
        log.clear();
        QVERIFY(injectAndSettle(parseEvents({gameMessage(8, 1, "late", 99, kTable)})));
        QCOMPARE(log, QStringList());
    }
}

// ---- the room's traffic for an open game: inject these, expect this log

void tst_GameHostRows::delivery_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<bool>("together");
    QTest::addColumn<QStringList>("expected");

    auto row = [](const char* tag, const QStringList& events, bool together, const QStringList& expected) {
        QTest::newRow(tag) << events << together << expected;
    };
    row("game messages in arrival order",
        {gameMessage(7, 1, "hi", 99, kTable), gameMessage(8, 2, "yo", 100, kTable),
         gameMessage(9, 3, "", 99, kTable)},
        false,
        {"g1 GetGameMsg(99,7,1,hi)", "g1 GetGameMsg(100,8,2,yo)", "g1 GetGameMsg(99,9,3,)"});
    // A packet has one sender: the one of its first command.
    row("game messages in one poll keep their order",
        {gameMessage(7, 1, "hi", 99, kTable), gameMessage(8, 2, "yo", 99, kTable),
         gameMessage(9, 3, "ok", 99, kTable)},
        true,
        {"g1 GetGameMsg(99,7,1,hi)", "g1 GetGameMsg(99,8,2,yo)", "g1 GetGameMsg(99,9,3,ok)"});
    row("a message for a table without a game reaches no game", {gameMessage(7, 1, "hi", 99, 5)}, false, {});
    // The game cannot go on with one player: the page closes at once, and
    // the game still hears the last move first, then the leave.
    row("a move and its player's leave in one poll",
        {gameMessage(41, 0, "res", 99, kTable), "426 LW [99, 3] from 99"}, true,
        {"removeTableObject(3)", "g1 GetGameMsg(99,41,0,res)", "g1 UserExit(99,bob,1)"});
    row("a watcher arrives", {"425 L2W [101, 3, 65534] from 101"}, false,
        {"addTextToTable(3) cid has started kibbitzing", "g1 UserEnter(101,cid,-2)"});
    // The line shows at once; the game hears the message first.
    row("a game message and a seat event in one poll",
        {gameMessage(7, 1, "hi", 99, kTable), "425 L2W [101, 3, 65534] from 99"}, true,
        {"addTextToTable(3) cid has started kibbitzing", "g1 GetGameMsg(99,7,1,hi)", "g1 UserEnter(101,cid,-2)"});
    // The game sees the line as it came, in turn with the game traffic.
    row("table chat reaches the game and the page",
        {gameMessage(7, 1, "hi", 99, kTable), R"(411 2SX2L2W ["bob", "good luck", 1765000000, 99, 7, 3, 3] from 99)",
         gameMessage(8, 1, "yo", 99, kTable)},
        true,
        {"addTextToTable(3) bob> good luck", "g1 GetGameMsg(99,7,1,hi)", "g1 NewChat(good luck)",
         "g1 GetGameMsg(99,8,1,yo)"});
    row("table chat for another table", {R"(411 2SX2L2W ["bob", "hello", 1765000000, 99, 7, 3, 5] from 99)"}, false,
        {});
    // The block as long as it came, the command's last word beside it.
    row("a saved match", {R"(447 BAL3W [{"b": "626c6f636b"}, [1, 2], 3, 9, 700])"}, false,
        {"g1 OnMatchRestore(2,1,9,700,5,block)"});
    // The member's leave and his new watch right behind a message: the
    // message reaches the game it was meant for, the new game none.
    row("a message for the game being replaced",
        {gameMessage(7, 1, "hi", 99, kTable), "426 LW [4660, 3] from 4660", "425 L2W [4660, 3, 65535] from 4660"}, true,
        {"removeTableObject(3)", "create(-fast)", "createTableObject(0,0,3)", "moveToGame(3)",
         "addTextToTable(3) me has started kibbitzing", "g1 GetGameMsg(99,7,1,hi)",
         "g2 InitializeGame(4660,me,-1,2,3)", "g2 UserEnter(99,bob,1)", "g2 UserEnter(100,ann,2)",
         "g2 UserEnter(4660,me,-1)"});
}

void tst_GameHostRows::delivery()
{
    QFETCH(QStringList, events);
    QFETCH(bool, together);
    QFETCH(QStringList, expected);

    QVERIFY(watchRunningGame());
    log.clear();
    QVERIFY(injectAndSettle(parseEvents(events), together));
    QVERIFY(settleRequests());
    QCOMPARE(log, expected);
}

// ---- the game and the member act: expect these requests, then what the
// room's answers bring

void tst_GameHostRows::gameRequests_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<GameAction>("action");
    QTest::addColumn<int>("answered");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("shown");

    auto row = [](const char* tag, const QStringList& setup, GameAction action, int answered,
                  const QStringList& answers, const QStringList& requests, const QStringList& expected,
                  const QStringList& shown = {}) {
        QTest::newRow(tag) << setup << action << answered << answers << requests << expected << shown;
    };
    const QStringList none;
    row("a game message", none, [](ZANTableIndex&, TarrowGame& g) { g.SendGameMsg(7, 1, "hi", 2); }, 0, none,
        {"430 W:3 L:0x7,0x1 S:raw:6869"}, none);
    row("a game message without data", none, [](ZANTableIndex&, TarrowGame& g) { g.SendGameMsg(9, 0, nullptr, 0); },
        0, none, {"430 W:3 L:0x9,0x0 S:null"}, none);
    row("table chat from the member", none,
        [](ZANTableIndex& m, TarrowGame&) { m.sendTableChat(QStringLiteral("good luck"), kTable); }, 0, none,
        {"411 W:3,* L:0x1234,* X:* S:me,good luck"}, none);
    row("an empty table chat line sends nothing", none,
        [](ZANTableIndex& m, TarrowGame&) { m.sendTableChat(QString(), kTable); }, 0, none, {}, none);
    row("table chat at a silenced table is refused", {"467 L3W [99, 3, 1, 2] from 99"},
        [](ZANTableIndex& m, TarrowGame&) { m.sendTableChat(QStringLiteral("good luck"), kTable); }, 0, none, {},
        none, {"Chat at Table|Sorry, this table has been silenced."});
    // The room's answer to the match query reaches the game, the answer
    // that nothing is kept included.
    row("the restore query, a match kept", none, [](ZANTableIndex&, TarrowGame& g) { g.MatchQuery(9); }, 0x445,
        {"446 LALW [9, [4097, 4098], 3]"}, {"445 W:3 L:0x9"}, {"g1 OnMatchQuery(9,2,4097)"});
    row("the restore query, nothing kept", none, [](ZANTableIndex&, TarrowGame& g) { g.MatchQuery(9); }, 0x445,
        {"446 LALW [9, [], 3]"}, {"445 W:3 L:0x9"}, {"g1 OnMatchQuery(9,0,0)"});
    row("a restore asked, the match sent", none,
        [](ZANTableIndex&, TarrowGame& g) {
            const int ids[] = {4660, 99};
            g.MatchRestore(2, ids);
        },
        0x444, {R"(447 BAL3W [{"b": "6b657074"}, [4660, 99], 3, 9, 0])"}, {"444 W:3 L:0x1234,0x63"},
        {"g1 OnMatchRestore(2,4660,9,0,4,kept)"});
}

void tst_GameHostRows::gameRequests()
{
    QFETCH(QStringList, setup);
    QFETCH(GameAction, action);
    QFETCH(int, answered);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, shown);

    QVERIFY(watchRunningGame());
    QVERIFY(injectAndSettle(parseEvents(setup)));
    if (answered)
        server->answers[answered] = parseEvents(answers);
    requestsSoFar();
    log.clear();
    action(*model, *lobby->tableGames().game(kTable));
    QStringList sent = requestsSoFar();
    // The font word and the icon are the member's settings.
    for (QString& line : sent)
        line.replace(QRegularExpression("^411 W:3,\\d+ L:0x1234,0x[0-9a-f]+"), "411 W:3,* L:0x1234,*");
    QCOMPARE(sent, requests);
    QVERIFY(settleRequests());
    QCOMPARE(log, expected);
    QCOMPARE(told(), shown);
}

// dan comes into the room watching the member's running game with bob and
// leaves the table: a later announcement there does not tell the game of
// him again, and the game, whose table goes on, stays the member's.
void tst_GameHostRows::entryWatcherLeavesRunningGame()
{
    echoSeat(kTable, 1);
    server->answers[0x428] += parseEvents({"428 L2W [99, 3, 2] from 99"});
    QVERIFY(injectAndSettle(parseEvents({"425 L2W [99, 3, 2] from 99", "427 L2W [99, 3, 2] from 99"})));
    QVERIFY(click(QStringLiteral("sit 1")));
    QVERIFY(click(QStringLiteral("start 1")));
    const QPointer<TarrowGame> game = lobby->tableGames().game(kTable);
    QVERIFY(game);

    log.clear();
    QVERIFY(injectAndSettle(
        parseEvents({R"(403 BS3L4W [{"b": "03a20000"}, "dan", 102, 2147483647, 0, 3, 3, 16, 0])"})));
    // He watches bob's seat; bob keeps it.
    const Table* t = model->table(kTable);
    QCOMPARE(t->seats.at(1).userId, uint64_t(99));
    QCOMPARE(t->seats.at(1).watchers, (QList<unsigned long>{102}));
    QVERIFY(model->isPlaying(kTable));
    for (const QString& event : {QStringLiteral("426 LW [102, 3] from 102"),
                                 QStringLiteral("425 L2W [101, 3, 65535] from 101"),
                                 QStringLiteral("428 L2W [101, 3, 65535] from 101")})
        QVERIFY2(injectAndSettle(parseEvents({event})), qPrintable(event));
    QVERIFY(injectAndSettle(parseEvents({gameMessage(7, 1, "hi", 99, kTable)})));
    QCOMPARE(log, (QStringList{"addTextToTable(3) dan has stopped kibbitzing", "g1 UserExit(102,dan,-2)",
                               "addTextToTable(3) cid has started kibbitzing", "g1 UserEnter(101,cid,-1)",
                               "addTextToTable(3) cid has started kibbitzing", "g1 UserEnter(101,cid,-1)",
                               "g1 GetGameMsg(99,7,1,hi)"}));
    QCOMPARE(lobby->tableGames().game(kTable), game.data());
    QVERIFY(lobby->tableGames().attached(kTable));
    QCOMPARE(lobby->LookupTableIndex.value(kTable), root->pageIndex);
}

QTEST_MAIN(tst_GameHostRows)
#include "tst_gamehostrows.moc"
