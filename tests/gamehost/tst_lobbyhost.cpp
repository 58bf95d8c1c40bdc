// The program's host as the lobby window uses it: the game page's mouse
// actions reach the table's game through the table model and the hot-spot
// hit test, table sounds play through the game, closing a table's page
// releases its sound, a screen update makes the pages reload the canvas
// from the provider, and the host's links follow the lobby window.

#include "hostfixture.h"

#include "lobbylinks.h"
#include "populationlist.h"
#include "zangamehost.h"
#include "zanimageprovider.h"
#include "zanmobilelobby.h"
#include "zantableindex.h"

#include <QPointer>
#include <QtTest>

namespace {

// A game that logs the mouse and hot-spot calls it gets, in order.
class MouseGame : public TarrowGame
{
public:
    QStringList log;
    void MouseDown(int x, int y, int button) override
    {
        log << QStringLiteral("MouseDown(%1,%2,%3)").arg(x).arg(y).arg(button);
    }
    void MouseUp(int x, int y, int button) override
    {
        log << QStringLiteral("MouseUp(%1,%2,%3)").arg(x).arg(y).arg(button);
    }
    void MouseDrag(int x, int y) override { log << QStringLiteral("MouseDrag(%1,%2)").arg(x).arg(y); }
    void HotSpot(int id) override { log << QStringLiteral("HotSpot(%1)").arg(id); }
};

constexpr int kTable = 4;

} // namespace

class tst_LobbyHost : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void mouseReachesGameAfterHitTest_data();
    void mouseReachesGameAfterHitTest();
    void tableSoundPlaysThroughTheGame_data();
    void tableSoundPlaysThroughTheGame();
    void closingThePageReleasesTheSound();
    void updateScreenReloadsTheCanvas();
    void registeredGamesFollowTheHost();
    void linksFollowTheLobby();

private:
    RecordingRoot* root = nullptr;
    ZANImageProvider* provider = nullptr;
    RecordingSoundSink* sounds = nullptr;
    ZANMobileLobby* lobby = nullptr;
    ZANTableIndex* model = nullptr;
    ZANGameHost* host = nullptr;
    QPointer<MouseGame> game;
};

void tst_LobbyHost::init()
{
    root = new RecordingRoot;
    provider = new ZANImageProvider;
    provider->qmlRoot = root;
    zanImageProvider = provider;
    sounds = new RecordingSoundSink;
    lobby = new ZANMobileLobby;
    model = new ZANTableIndex(2);
    model->connectMobileLobby(lobby);
    lobby->setLobbyTables(model);
    provider->lobby = lobby;
    host = new ZANGameHost(provider, sounds, lobbyLinks(*lobby));
    lobby->setGameHost(host);
    game = new MouseGame;
    lobby->setGamePointer(kTable, game);
}

void tst_LobbyHost::cleanup()
{
    delete lobby; // lets its games go
    lobby = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!game);
    delete host;
    delete model;
    delete sounds;
    zanImageProvider = nullptr;
    delete provider;
    delete root;
}

void tst_LobbyHost::mouseReachesGameAfterHitTest_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("table");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("lastSpot");

    // Spot 7 (layer 1) covers (10,10)-(29,29); spot 3 (layer 2) (15,15)-(34,34).
    QTest::newRow("down inside both: lower layer first, then the mouse")
        << "mouseDown" << 20 << 20 << 1 << kTable
        << QStringList{"HotSpot(7)", "HotSpot(3)", "MouseDown(20,20,1)"} << 3;
    QTest::newRow("right button on the last pixel of spot 7")
        << "mouseDown" << 29 << 29 << 2 << kTable
        << QStringList{"HotSpot(7)", "HotSpot(3)", "MouseDown(29,29,2)"} << 3;
    QTest::newRow("up on the last pixel of spot 3 only")
        << "mouseUp" << 34 << 34 << 1 << kTable << QStringList{"HotSpot(3)", "MouseUp(34,34,1)"} << 3;
    QTest::newRow("drag on the first pixel of spot 7 only")
        << "mouseDrag" << 10 << 10 << 0 << kTable << QStringList{"HotSpot(7)", "MouseDrag(10,10)"} << 7;
    QTest::newRow("down one pixel past both: the miss fires once")
        << "mouseDown" << 35 << 35 << 1 << kTable << QStringList{"HotSpot(0)", "MouseDown(35,35,1)"} << 0;
    QTest::newRow("up at a table without a game: nothing")
        << "mouseUp" << 20 << 20 << 1 << 5 << QStringList{} << -1;
    QTest::newRow("drag at a table without a game: nothing")
        << "mouseDrag" << 20 << 20 << 0 << 5 << QStringList{} << -1;
}

void tst_LobbyHost::mouseReachesGameAfterHitTest()
{
    QFETCH(QString, slot);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, button);
    QFETCH(int, table);
    QFETCH(QStringList, calls);
    QFETCH(int, lastSpot);

    game->DefineHotSpot(3, 15, 15, 20, 20, 2);
    game->DefineHotSpot(7, 10, 10, 20, 20, 1);
    game->lastHotSpot = -1;
    // As the page calls them: by name, with the page's arguments.
    const QByteArray name = slot.toLatin1();
    if (slot == QLatin1String("mouseDrag")) {
        QVERIFY(QMetaObject::invokeMethod(model, name.constData(), Q_ARG(int, x), Q_ARG(int, y), Q_ARG(int, table)));
    } else {
        QVERIFY(QMetaObject::invokeMethod(model, name.constData(), Q_ARG(int, x), Q_ARG(int, y), Q_ARG(int, button),
                                          Q_ARG(int, table)));
    }
    QCOMPARE(game->log, calls);
    QCOMPARE(game->lastHotSpot, lastSpot);
}

void tst_LobbyHost::tableSoundPlaysThroughTheGame_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<uint>("sound");
    QTest::addColumn<QStringList>("events");

    QTest::newRow("a table with a game") << kTable << 12u << QStringList{"play qrc:/tableSounds/12.wav 50 table"};
    QTest::newRow("a table without one") << 5 << 12u << QStringList{};
}

void tst_LobbyHost::tableSoundPlaysThroughTheGame()
{
    QFETCH(int, table);
    QFETCH(uint, sound);
    QFETCH(QStringList, events);

    char nick[] = "bob";
    char label[] = "<Bird> (Alt+4)";
    lobby->Rcv_Add_New_Table_Sound(uint16_t(table), 99, nick, label, sound, 3, 1765000000);
    // The game hears it after the report's poll, in turn.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(sounds->events, events);
    QVERIFY(game->log.isEmpty()); // a sound is no chat and no click
}

void tst_LobbyHost::closingThePageReleasesTheSound()
{
    char nick[] = "bob";
    char label[] = "";
    game->SoundStart(4001);
    // The next sound cuts off the one before.
    lobby->Rcv_Add_New_Table_Sound(kTable, 99, nick, label, 7, 0, 0);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(sounds->events, (QStringList{"play qrc:/sounds/4001.mp3 50 game", "stop qrc:/sounds/4001.mp3",
                                          "play qrc:/tableSounds/7.wav 50 table"}));

    lobby->clearGamePointer(kTable);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(sounds->events.last(), QStringLiteral("stop qrc:/tableSounds/7.wav"));
    QCOMPARE(sounds->events.size(), 4);
    // Detached, still registered: the page is gone, the game is not.
    QCOMPARE(game->tableNumber, 0);
    QCOMPARE(lobby->tableGames().game(kTable), game.data());
    QVERIFY(game);

    // A table without a game: nothing to release.
    lobby->clearGamePointer(6);
    QCOMPARE(sounds->events.size(), 4);
}

void tst_LobbyHost::updateScreenReloadsTheCanvas()
{
    game->SetGameSize(40, 30);
    QCOMPARE(root->calls, QStringList{"setGameSize(4,40,30)"});
    game->SetForegroundColor(0x00FF00); // green
    game->FillRectangle(5, 5, 10, 10);
    root->sources.clear();
    game->UpdateScreen();
    // Away and back, with the table's number: every page's picture reloads.
    QCOMPARE(root->sources, (QStringList{"image://zanGameImage/white/4", "image://zanGameImage/red/4"}));
    QCOMPARE(root->imageSource(), QStringLiteral("image://zanGameImage/red/4"));

    // What a page of table 4 then gets from the provider is that canvas.
    const QImage canvas = provider->requestPixmap(root->imageSource() + "/4", nullptr, QSize()).toImage();
    QCOMPARE(canvas.size(), QSize(40, 30));
    QCOMPARE(canvas.pixel(0, 0), qRgb(0, 0, 0));
    QCOMPARE(canvas.pixel(10, 10), qRgb(0, 255, 0));
}

void tst_LobbyHost::registeredGamesFollowTheHost()
{
    QCOMPARE(game->host(), static_cast<GameHost*>(host));
    auto* other = new MouseGame;
    other->setHost(nullptr);
    lobby->setGamePointer(6, other);
    QCOMPARE(other->host(), static_cast<GameHost*>(host));

    // Without a host (shut-down), no registered game keeps the old one.
    lobby->setGameHost(nullptr);
    QVERIFY(!game->host());
    QVERIFY(!other->host());
    game->SoundStart(4001);
    QVERIFY(sounds->events.isEmpty());
    lobby->setGameHost(host);
    QCOMPARE(other->host(), static_cast<GameHost*>(host));
}

void tst_LobbyHost::linksFollowTheLobby()
{
    ZANGameHost::LobbyLinks links = lobbyLinks(*lobby);
    QVERIFY(!links.connection()); // no room entered
    QCOMPARE(links.population(), &model->population());
    QCOMPARE(links.gameForTable(kTable), static_cast<TarrowGame*>(game.data()));
    QVERIFY(!links.gameForTable(5));
    lobby->chatTextColor = 0x00123456;
    QCOMPARE(links.chatFontWord(), 0x00123456u);
    // Nothing goes out without a room, and nothing fails.
    game->SendGameMsg(1, 2, "x", 1);
    game->MatchQuery(3);

    // A game's seat options are its table's: GetOptions reads a member's
    // seat, SetOptions writes the table's option bits.
    model->population().addtoLobbyList(PlayerItem(501, "ann", "", 16, 0, 3, 3, 0));
    model->updateTableInfo(501, kTable, 1);
    model->updatePlayerInfo(501, kTable, 1, 0x0005);
    QCOMPARE(game->GetOptions(501), 0x0005);
    QCOMPARE(links.options(kTable, 501), 0x0005);
    QCOMPARE(game->GetOptions(502), 0); // not at the table
    game->SetOptions(0xFFFF, 0x0003);
    QCOMPARE(int(model->table(kTable)->lastOptionBits), 0x0003);
    links.setOptions(kTable, 0xFFFF, 0x0001);
    QCOMPARE(int(model->table(kTable)->lastOptionBits), 0x0001);

    // A game replaced at its table is the one the links name from then on.
    auto* next = new MouseGame;
    lobby->setGamePointer(kTable, next);
    QCOMPARE(links.gameForTable(kTable), static_cast<TarrowGame*>(next));
    QTRY_VERIFY(!game);
    game = next;

    // Without a table model there is no population.
    lobby->setLobbyTables(nullptr);
    QVERIFY(!links.population());
    QCOMPARE(GetLobbyType(), 0u);
}

QTEST_MAIN(tst_LobbyHost)
#include "tst_lobbyhost.moc"
