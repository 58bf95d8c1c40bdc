// The game host's base class: the defaults of the lobby's operations, hot
// spots, timers and where their ticks go, the bounded copy of a fetched page,
// the bounded fetch itself, forwarding to the host, and the module's entry
// points.

#include "gamemodule.h"
#include "tarrowgame.h"
#include "testhost.h"
#include "urlfetch.h"
#include "zangame.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <cstdlib>
#include <cstring>

// The tests call TarrowGame without a host, with TestHost, which records the calls, or with
// TimerHost, which also runs timers; the fetch tests talk to a server in this same process. A test
// that needs a host declares it before its games, so that the games are destroyed while the host
// still exists.
class tst_TarrowGame : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void withoutHostNothingHappens();
    void servicesReachTheHost();
    void hotSpots();
    void hotSpotRedefinedMoves();
    void timersReachTheTablesGame();
    void timerOfTableZeroIsSilent();
    void replacedGameGetsNoTick();
    void stoppedTimerIsKept();
    void destroyingTheGameDeletesItsTimers();
    void boundedCopy_data();
    void boundedCopy();
    void fetchAnswers();
    void fetchOfASilentServerEnds();
    void fetchRefused();
    void entryPoints();
    void namesForTheGame();
};

namespace {

// Counts timer ticks by id.
class TickingGame : public TarrowGame
{
public:
    // In order of arrival, so a test sees which timer ticked and how often.
    QList<unsigned> ticks;
    void OnTimerFired(unsigned int id) override { ticks.append(id); }
};

// A host that hands out real timers, as the lobby's host does.
class TimerHost : public TestHost
{
public:
    // Which game holds which table, as the lobby would know it. Tests change it to play a game
    // being replaced.
    QHash<int, TarrowGame*> tables;
    // Records the request as TestHost does, then passes it to runOwnTimer(), whose timers tick
    // through the event loop.
    void startTimer(TarrowGame& g, unsigned int id, unsigned int interval) override
    {
        TestHost::startTimer(g, id, interval);
        g.runOwnTimer(id, interval);
    }
    // A table that nobody holds gives null.
    TarrowGame* gameForTable(int table) override { return tables.value(table, nullptr); }
};

} // namespace

// Asks a bare TarrowGame, so the values are the base class's own answers: what the lobby gets from
// a game that does not override an operation.
void tst_TarrowGame::defaults()
{
    TarrowGame game;
    QCOMPARE(game.gameWidth, 0);
    QCOMPARE(game.gameHeight, 0);
    QCOMPARE(game.tableNumber, 0);
    QVERIFY(game.NewChat(nullptr));
    QVERIFY(!game.OnSetFileTransferPath());
    QVERIFY(!game.OnGetDescription(nullptr));
    QVERIFY(!game.OnGetLocalFilename(nullptr, nullptr, 0, 0));
    game.OnFreeMemory(nullptr);
    game.OnFreeMemory(std::malloc(16)); // released, as the sanitizer checks
    QCOMPARE(TarrowGame::LoadSound(4001), 4001);
    QCOMPARE(TarrowGame::SetResourceIndex(9), 0);
    QCOMPARE(game.CheckHotSpot(), 0);
    QCOMPARE(TarrowGame::PicWidth(QPixmap()), 0);
}

void tst_TarrowGame::withoutHostNothingHappens()
{
    TarrowGame game;
    game.setHost(nullptr);
    // The size is kept in the game itself and so changes even without a host. The services that
    // need a host answer 0, false or an empty text.
    game.SetGameSize(10, 20);
    QCOMPARE(game.gameWidth, 10);
    QCOMPARE(game.Rand(), 0u);
    QVERIFY(!game.MsgBox(QStringLiteral("a"), QStringLiteral("b"), 3));
    QCOMPARE(QByteArray(game.GetPlayerNick(5)), QByteArray());
    // Filled with x so that the zeros can only come from GetURL, which clears the buffer and
    // returns 0 when there is nobody to fetch.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    QCOMPARE(game.GetURL(QStringLiteral("http://127.0.0.1/"), buffer, 4), 0);
    QCOMPARE(QByteArray(buffer, 4), QByteArray(4, '\0'));
    // The request is dropped: no timer object is made that could start later.
    game.StartTimer(3, 100);
    QVERIFY(game.timers.isEmpty());
}

void tst_TarrowGame::servicesReachTheHost()
{
    TestHost host;
    TarrowGame game;
    game.setHost(&host);
    host.game = &game;
    host.scriptRandom({7u, 9u});
    QCOMPARE(game.Rand(), 7u);
    QCOMPARE(game.Rand(), 9u);
    game.SRand(1);
    QCOMPARE(host.srandCalls, QList<quint32>{1u});

    const char data[] = {1, 2, 3};
    game.SendGameMsg(41, 3, data, 3);
    // A null pointer with length 0 is a valid message and arrives as empty data.
    game.SendGameMsg2(22, 60, 0, nullptr, 0);
    QCOMPARE(host.messages.size(), 2);
    QCOMPARE(host.messages.at(0).data, QByteArray(data, 3));
    QCOMPARE(host.messages.at(1).toUser, 22);
    QVERIFY(host.messages.at(1).data.isEmpty());

    // One answer is queued for two boxes. The first takes it; the second finds the queue empty and
    // gets false.
    host.boxAnswers.enqueue(true);
    QVERIFY(game.MsgBox(QStringLiteral("informative"), QStringLiteral("main"), 3));
    QVERIFY(!game.MsgBox(QStringLiteral("informative"), QStringLiteral("main"), 3));
    QCOMPARE(host.boxes.at(0).text, QStringLiteral("main"));
    QCOMPARE(host.boxes.at(0).informative, QStringLiteral("informative"));

    game.AddChat(QStringLiteral("Server*Cribbage"), QStringLiteral("restored"), QString(), 0, false, false, false);
    QCOMPARE(host.chatLines, QStringList{QStringLiteral("Server*Cribbage: restored")});

    // MatchStart is told 3 ids, MatchSave and MatchFinished 2 of the same array. The count bounds
    // what is read, so -7 shows up in MatchStart alone.
    const int ids[] = {11, 22, -7};
    const short places[] = {1, 2, 0};
    game.MatchQuery(11);
    game.MatchStart(3, ids, 5);
    game.MatchSave(2, ids, 1, 3, data);
    game.MatchFinished(2, ids, places, 4);
    game.ReportScore("Alice 61 Bob 40");
    QCOMPARE(host.serverCommands,
             (QStringList{QStringLiteral("MatchQuery 11"), QStringLiteral("MatchStart 11,22,-7 5"),
                          QStringLiteral("MatchSave 11,22 1 3"), QStringLiteral("MatchFinished 11,22 1,2 4"),
                          QStringLiteral("ReportScore Alice 61 Bob 40")}));

    game.SetGameSize(733, 472);
    QCOMPARE(host.gameSizes, (QList<QPair<int, int>>{qMakePair(733, 472)}));
    QCOMPARE(game.gameHeight, 472);
    game.DrawPic(QPixmap(), 0, 0); // a null picture paints nothing
    QCOMPARE(host.drawCalls, 0);
    game.UpdateScreen();
    QCOMPARE(host.updates, 1);
}

void tst_TarrowGame::hotSpots()
{
    TarrowGame game;
    game.DefineHotSpot(5, 10, 20, 30, 40, 1);
    // DefineHotSpot takes a width and a height but stores the last column and row inside the spot:
    // 10 + 30 - 1 = 39 and 20 + 40 - 1 = 59.
    const TarrowRect r = game.hotSpots.value(5);
    QCOMPARE(r.left, 10);
    QCOMPARE(r.top, 20);
    QCOMPARE(r.right, 39);
    QCOMPARE(r.bottom, 59);
    QCOMPARE(r.layer, 1);
    // The key is layer * 1000 + id, here 1 * 1000 + 5, so keys sort by layer first and by id
    // within a layer. The value is the id.
    QCOMPARE(game.hotSpotKeys.value(1005), 5);
    game.DefineHotSpot(3, 0, 0, 100, 100, 2);
    QCOMPARE(game.hotSpotKeys.value(2003), 3);
    game.RemoveHotSpot(5);
    QVERIFY(!game.hotSpots.contains(5));
    // RemoveHotSpot leaves the key behind, so whoever walks hotSpotKeys must expect ids that
    // hotSpots no longer holds.
    QVERIFY(game.hotSpotKeys.contains(1005));
    game.RemoveAllHotSpots();
    QVERIFY(game.hotSpots.isEmpty());
    QVERIFY(game.hotSpotKeys.isEmpty());
    QCOMPARE(game.lastHotSpot, -1);
    // Pins the layout: a new field or any padding would change the size.
    QCOMPARE(int(sizeof(TarrowRect)), 20);
}

void tst_TarrowGame::hotSpotRedefinedMoves()
{
    TarrowGame game;
    game.DefineHotSpot(5, 10, 20, 30, 40, 1);
    game.DefineHotSpot(5, 100, 100, 2, 2, 1);
    // The second rectangle replaced the first: 100 + 2 - 1 = 101. The layer is the same, so the
    // key is 1005 again and the map still has one entry.
    QCOMPARE(game.hotSpots.value(5).right, 101);
    QCOMPARE(game.hotSpotKeys.size(), 1);
    // Into another layer: the old key goes, so the spot is visited once.
    game.DefineHotSpot(5, 100, 100, 2, 2, 3);
    QCOMPARE(game.hotSpotKeys.keys(), QList<int>{3005});
    // A key another id holds is not touched.
    game.DefineHotSpot(7, 0, 0, 1, 1, 3);
    // Spot 7 gives up 3007 and gets 4007, while 3005 in the layer it leaves stays with spot 5.
    game.DefineHotSpot(7, 0, 0, 1, 1, 4);
    QCOMPARE(game.hotSpotKeys.value(3005), 5);
    QCOMPARE(game.hotSpotKeys.value(4007), 7);
    QVERIFY(!game.hotSpotKeys.contains(3007));
}

// The two games use different ids, so a tick handed to the wrong one would be seen in its list.
void tst_TarrowGame::timersReachTheTablesGame()
{
    TimerHost host;
    TickingGame a, b;
    a.setHost(&host);
    b.setHost(&host);
    a.tableNumber = 1;
    b.tableNumber = 2;
    host.tables = {{1, &a}, {2, &b}};
    a.StartTimer(104, 1);
    b.StartTimer(107, 1);
    // QTRY_VERIFY runs the event loop while it waits; without that no timer could fire.
    QTRY_VERIFY(!a.ticks.isEmpty() && !b.ticks.isEmpty());
    // An interval of 0 is the request to stop.
    a.StartTimer(104, 0);
    b.StartTimer(107, 0);
    for (unsigned id : qAsConst(a.ticks))
        QCOMPARE(id, 104u);
    for (unsigned id : qAsConst(b.ticks))
        QCOMPARE(id, 107u);
}

void tst_TarrowGame::timerOfTableZeroIsSilent()
{
    TimerHost host;
    TickingGame detached, witness;
    detached.setHost(&host);
    witness.setHost(&host);
    witness.tableNumber = 5;
    // The host does name a game for table 0, so the silence comes from the number 0 itself and not
    // from a lookup that found nothing.
    host.tables = {{0, &detached}, {5, &witness}};
    detached.StartTimer(104, 1);
    witness.StartTimer(104, 1);
    // Once the witness has ticked several times, the detached game's timer
    // has fired too: none of its ticks arrived.
    QTRY_VERIFY(witness.ticks.size() >= 3);
    QVERIFY(detached.ticks.isEmpty());
    detached.StartTimer(104, 0);
    witness.StartTimer(104, 0);
}

void tst_TarrowGame::replacedGameGetsNoTick()
{
    // The table now holds another game: the old one's ticks reach neither
    // game, and the old one's timer stops at its first tick.
    TimerHost host;
    TickingGame old, current;
    old.setHost(&host);
    current.setHost(&host);
    old.tableNumber = 3;
    current.tableNumber = 3;
    host.tables = {{3, &current}};
    old.StartTimer(104, 1);
    // A QPointer watches the timer without owning it and would turn null if the timer were deleted
    // instead of stopped.
    QPointer<ZANTimer> timer = old.timers.value(104);
    QVERIFY(timer);
    QTRY_VERIFY(!timer->isActive());
    QVERIFY(old.ticks.isEmpty());
    QVERIFY(current.ticks.isEmpty());
    // The owner registered again: its ticks reach it.
    host.tables = {{3, &old}};
    old.StartTimer(104, 1);
    QTRY_VERIFY(!old.ticks.isEmpty());
    QVERIFY(current.ticks.isEmpty());
    // Stops the game's timers without naming an id.
    old.stopTimers();
    QVERIFY(!timer->isActive());
}

// Starting an id twice must leave one timer with the newer interval, and stopping must only halt
// it: the entry stays in timers for the next start.
void tst_TarrowGame::stoppedTimerIsKept()
{
    TimerHost host;
    TickingGame game;
    game.setHost(&host);
    game.StartTimer(100, 0); // never started: nothing
    QVERIFY(game.timers.isEmpty());
    game.StartTimer(100, 500);
    game.StartTimer(100, 250);
    QCOMPARE(game.timers.size(), 1);
    QCOMPARE(game.timers.value(100)->timer->interval(), 250);
    game.StartTimer(100, 0);
    QCOMPARE(game.timers.size(), 1);
    QVERIFY(!game.timers.value(100)->isActive());
}

void tst_TarrowGame::destroyingTheGameDeletesItsTimers()
{
    TimerHost host;
    // Made on the heap so that the test chooses when it dies. The QPointer below then turns null
    // only if the timer was really deleted, not merely stopped.
    auto* game = new TickingGame;
    game->setHost(&host);
    game->StartTimer(107, 1);
    QPointer<ZANTimer> timer = game->timers.value(107);
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    delete game;
    QVERIFY(!timer);
}

void tst_TarrowGame::boundedCopy_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<int>("result");
    // Always terminated inside the buffer; the result is the whole text's length.
    QTest::newRow("cut one short, terminated") << QByteArray("hello") << 3 << QByteArray("he\0", 3) << 5;
    // The explicit size is needed: built from the literal alone, the QByteArray would end at the
    // first zero and the fill would go unchecked.
    QTest::newRow("zero-filled after") << QByteArray("hello") << 8 << QByteArray("hello\0\0\0", 8) << 5;
    // The terminator takes the fifth place, so only "hell" fits. The result still says 5; being no
    // smaller than the length, it tells the caller that the text was cut.
    QTest::newRow("exactly the length") << QByteArray("hello") << 5 << QByteArray("hell\0", 5) << 5;
    QTest::newRow("one more than the text") << QByteArray("hello") << 6 << QByteArray("hello\0", 6) << 5;
    QTest::newRow("length one") << QByteArray("hello") << 1 << QByteArray(1, '\0') << 5;
    // The text ends at its first zero byte: "cd" is neither copied nor counted, which gives 2.
    QTest::newRow("cut at a zero byte") << QByteArray("ab\0cd", 5) << 5 << QByteArray("ab\0\0\0", 5) << 2;
    // Five bytes of UTF-8 make three characters. The length bounds bytes, but the result counts
    // characters.
    QTest::newRow("characters, not bytes") << QByteArray("\xc3\xa9t\xc3\xa9") << 9 << QByteArray("\xc3\xa9t\xc3\xa9\0\0\0\0", 9) << 3;
    QTest::newRow("no answer") << QByteArray() << 4 << QByteArray(4, '\0') << 0;
}

void tst_TarrowGame::boundedCopy()
{
    QFETCH(QByteArray, body);
    QFETCH(int, length);
    QFETCH(QByteArray, buffer);
    QFETCH(int, result);
    TestHost host;
    TarrowGame game;
    game.setHost(&host);
    host.urlBody = body;
    // Four bytes more than GetURL is told of. They stand guard: a write past the length would
    // change their x.
    QByteArray out(length + 4, 'x');
    QCOMPARE(game.GetURL(QStringLiteral("http://127.0.0.1/x"), out.data(), length), result);
    QCOMPARE(out.left(length), buffer);
    QCOMPARE(out.mid(length), QByteArray(4, 'x')); // nothing beyond the length
}

void tst_TarrowGame::fetchAnswers()
{
    QTcpServer server;
    // Port 0 lets the system pick a free port, which serverPort() then reports for the URL.
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    // The server lives in the same thread as the fetch, so these handlers run only because
    // fetchUrlWithin keeps the event loop going while it waits.
    connect(&server, &QTcpServer::newConnection, this, [&server]() {
        QTcpSocket* socket = server.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, socket, [socket]() {
            socket->readAll();
            // Content-Length counts the line end too: "44" and the newline are 3 bytes, and the
            // body must come back with the newline still on it.
            socket->write("HTTP/1.0 200 OK\r\nContent-Length: 3\r\nConnection: close\r\n\r\n44\n");
            socket->disconnectFromHost();
        });
    });
    const QByteArray body =
        fetchUrlWithin(QStringLiteral("http://127.0.0.1:%1/sitepolicies/mtrand123.php?seeds=1").arg(server.serverPort()),
                       30000);
    QCOMPARE(body, QByteArray("44\n"));
}

void tst_TarrowGame::fetchOfASilentServerEnds()
{
    // A server that accepts and never answers: the wait ends at its bound
    // with an empty answer.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QElapsedTimer clock;
    clock.start();
    const QByteArray body = fetchUrlWithin(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()), 300);
    QVERIFY(body.isEmpty());
    // Far above the 300 ms asked for, so that a slow machine does not fail the test.
    QVERIFY(clock.elapsed() < 20000);
}

void tst_TarrowGame::fetchRefused()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    // Read before close(), because serverPort() returns 0 once the server has stopped listening.
    // The port was free a moment ago, so a connection to it is refused.
    const quint16 port = server.serverPort();
    server.close();
    QVERIFY(fetchUrlWithin(QStringLiteral("http://127.0.0.1:%1/").arg(port), 30000).isEmpty());
}

void tst_TarrowGame::entryPoints()
{
    // Before a module is registered there is no game and no seat to make.
    setGameModule(GameModule());
    // An array and not a literal, since NewGame takes a char* it could write to.
    char none[] = "rst";
    QVERIFY(!NewGame(none));
    QCOMPARE(NewLobby(QString(), QString()), 0);

    // Start-up registers cribbage; the entry points then reach it.
    GameModule cribbage;
    cribbage.newGame = [](char* parameters) -> TarrowGame* { return CreateNewGame(parameters); };
    cribbage.newLobby = &CreateNewLobby;
    setGameModule(cribbage);
    QVERIFY(gameModule().newLobby == cribbage.newLobby);
    QCOMPARE(NewLobby(QString(), QString()), 2);
    QCOMPARE(getOSType(), QStringLiteral("MacOSX"));
    // Both must accept null, since NewGame returns null when no module is registered.
    GetGameMsg(nullptr, 1, 2, 3, nullptr, 0);
    EndGame(nullptr);

    TestHost host;
    // The default host has to be in place while NewGame runs, because the game already plays a
    // sound during construction. It is cleared right after, as the static pointer would outlive
    // this local host; the game keeps the host it was given.
    TarrowGame::setDefaultHost(&host);
    char parameters[] = "rst";
    void* made = NewGame(parameters);
    TarrowGame::setDefaultHost(nullptr);
    QVERIFY(made);
    // NewGame returns a void*, so the type has to be named again here. The QPointer shows at the
    // end that EndGame deleted the game.
    QPointer<TarrowGame> game = static_cast<TarrowGame*>(made);
    QCOMPARE(game->host(), &host);
    QCOMPARE(host.sounds, QList<int>{4005}); // the module's sound of construction
    QVERIFY(NewChat(made, nullptr));
    EndGame(made);
    QVERIFY(!game);
}

// Games take names as UTF-8; the wire's bytes are Latin-1.
void tst_TarrowGame::namesForTheGame()
{
    // A const char* name is read as Latin-1: the byte EB is the character U+00EB, which is C3 AB
    // in UTF-8. The QString overload must give the same bytes.
    QCOMPARE(TarrowGame::nickForGame("Zo\xEB"), QByteArray("Zo\xC3\xAB"));
    QCOMPARE(TarrowGame::nickForGame(QStringLiteral("Zo\u00EB")), QByteArray("Zo\xC3\xAB"));
    QCOMPARE(TarrowGame::nickForGame("bob"), QByteArray("bob"));
    // A null name gives an empty text.
    QCOMPARE(TarrowGame::nickForGame(static_cast<const char*>(nullptr)), QByteArray());
}

// The tests use QPixmap, which needs a GUI application to exist first. qExec returns the number of
// failed tests, and 0 is the exit code of success.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    tst_TarrowGame test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tarrowgame.moc"
