// The road of a game's dialogs: each TarrowGame dialog operation reaches the
// lobby window through the image provider, which calls the QML root's
// functions with converted arguments (recorded here, as the functions would
// receive them, by the recording root held to the main window), and the
// options answers come back to the table's game.

#include "recordingroot.h"
#include "tarrowgame.h"
#include "zanimageprovider.h"
#include "zanmobilelobby.h"
#include "zantableindex.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtTest>

#include <functional>
#include <memory>

using GameCall = std::function<void(TarrowGame&)>;
// Checks both directions of a game's dialogs and compares the whole journal or call list, so an
// additional, missing or reordered call fails a row. On the way out a plain game given a table
// number runs one dialog operation, and the global zanImageProvider leads it to the lobby and the
// recording root. On the way back the table index receives an answer and passes it to the
// OptionsGame registered with the lobby under that table. The provider lives for the whole run,
// while root, lobby and tables are rebuilt around each test and must be unhooked before they go.
// The metatype lets a call travel as a data column.
Q_DECLARE_METATYPE(GameCall)

namespace
{
// A game that records the option operations the answers call.
class OptionsGame : public TarrowGame
{
public:
    // One line per answer received, in call order; the prefix tells which of the three operations
    // ran.
    QStringList calls;
    // Reads exactly seven ints from v, so the pointer must lead to at least seven; 1,0,1,0,0,1,1
    // is the form the expected lines use.
    static QString values(const int* v)
    {
        QStringList out;
        for (int i = 0; i < 7; ++i)
            out << QString::number(v[i]);
        return out.join(QLatin1Char(','));
    }
    void OnSaveGameOptions(int* v) override { calls << QStringLiteral("game ") + values(v); }
    void OnSaveResignOptions(int* v) override { calls << QStringLiteral("resign ") + values(v); }
    void OnInvokeGameOptions() override { calls << QStringLiteral("invoke"); }
};
} // namespace

class tst_GameDialogs : public QObject
{
    Q_OBJECT

private:
    // Needed just by the test that answers from a real QML page.
    QQmlEngine engine;
    std::unique_ptr<RecordingRoot> root;
    std::unique_ptr<ZANMobileLobby> lobby;
    std::unique_ptr<ZANTableIndex> tables;
    // Owned by this class: made in initTestCase, deleted in cleanupTestCase. The global
    // zanImageProvider is a second pointer to the same object.
    ZANImageProvider* provider = nullptr;

private slots:
    void initTestCase()
    {
        provider = new ZANImageProvider;
        zanImageProvider = provider;
    }
    void cleanupTestCase()
    {
        // The global is cleared before the delete so that it never points at a destroyed provider.
        zanImageProvider = nullptr;
        delete provider;
    }

    // Qt Test calls this before each test function and each data row, so the journal starts empty
    // and no seats, members or games carry over from the row before.
    void init()
    {
        root = std::make_unique<RecordingRoot>();
        lobby = std::make_unique<ZANMobileLobby>();
        tables = std::make_unique<ZANTableIndex>(4);
        // The link goes both ways: the tables need the lobby to find a game for an answer, and the
        // lobby needs the tables to read seats for showTableOptions.
        tables->connectMobileLobby(lobby.get());
        lobby->setLobbyTables(tables.get());
        lobby->setQMLInterface(root.get());
        provider->qmlRoot = root.get();
        provider->lobby = lobby.get();
    }
    void cleanup()
    {
        // The provider outlives these three objects, so its pointers are cleared first. The lobby
        // then goes before the tables and the root, whose addresses it was given in init.
        provider->qmlRoot = nullptr;
        provider->lobby = nullptr;
        lobby.reset();
        tables.reset();
        root.reset();
    }

    // An expected line is either name[arguments as JSON] for a function call or "set name=value"
    // for a property write. The 7 that is no argument of the game's call is the table number
    // gameRequests gives the game.
    void gameRequests_data()
    {
        QTest::addColumn<GameCall>("call");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("alert: the first string is the title")
            << GameCall([](TarrowGame& g) { g.showAlertMessage("A", "B"); })
            << QStringList{R"(showAlertWindow["B","A"])"};
        // Seven values go in and the first six come out, so the trailing 1 is missing from the
        // expected line. The -1 passes unchanged, and the labels cause no setGameOptions call
        // under this title.
        QTest::newRow("resign options: six values, no labels") << GameCall([](TarrowGame& g) {
            int values[7] = {1, 0, 2, -1, 0, 1, 1};
            QString labels[6] = {"a", "b", "c", "d", "e", "f"};
            g.showGameOptions("Resign Options", values, labels);
        }) << QStringList{R"(moveToGameOptions["Resign Options",7,[1,0,2,-1,0,1]])"};
        QTest::newRow("game options: no labels") << GameCall([](TarrowGame& g) {
            int values[6] = {0, 1, 0, 1, 0, 0};
            QString labels[6] = {"S", "", "", "", "", ""};
            g.showGameOptions("Game Options", values, labels);
        }) << QStringList{R"(moveToGameOptions["Game Options",7,[0,1,0,1,0,0]])"};
        // Under this title the labels do travel, in a setGameOptions call of their own that must
        // come before the page is opened.
        QTest::newRow("pachisi: the labels first") << GameCall([](TarrowGame& g) {
            int values[6] = {3, 0, 0, 0, 0, 9};
            QString labels[6] = {"a", "b", "c", "d", "e", "f"};
            g.showGameOptions("Opening Pachisi Options", values, labels);
        }) << QStringList{R"(setGameOptions[["a","b","c","d","e","f"]])",
                          R"(moveToGameOptions["Opening Pachisi Options",7,[3,0,0,0,0,9]])"};
        // Null pointers are allowed for both arrays: the receiver still gets six zeros and six
        // empty strings, the same shape as with real data.
        QTest::newRow("no arrays read as zeros and empty labels")
            << GameCall([](TarrowGame& g) { g.showGameOptions("Opening Pachisi Options", nullptr, nullptr); })
            << QStringList{R"(setGameOptions[["","","","","",""]])",
                           R"(moveToGameOptions["Opening Pachisi Options",7,[0,0,0,0,0,0]])"};
        // The 29 arguments are split in order over four calls: 8, 8, 9, and the last 4 behind the
        // table number. Index 1 picks "mirror bids" out of the bid descriptions, and this text and
        // the index are set before the options arrive. The 7 in setSpadesOptions2 is an argument,
        // the one in showSpadesOptions is the table.
        QTest::newRow("spades") << GameCall([](TarrowGame& g) {
            g.setupSpadesDialog({"Std", "Mirror"}, {"standard", "mirror bids"}, false, 1, true, {"Solo", "Partner"},
                                {"alone", "pairs"}, {"None", "300"}, 500, false, {"None", "-200"}, -200, true,
                                {"5/-50", "5/-100"}, 7, -50, false, {"None", "5"}, 12, true, {"1", "2"}, 4, true, false,
                                true, true, false, false, true);
        }) << QStringList{R"(set currentBidFormatDescription="mirror bids")",
                          R"(set bidFormatIndex=1)",
                          R"(set currentPlayFormatDescription="alone")",
                          R"(setSpadesOptions1[["Std","Mirror"],["standard","mirror bids"],false,1,true,)"
                          R"(["Solo","Partner"],["alone","pairs"],["None","300"]])",
                          R"(setSpadesOptions2[500,false,["None","-200"],-200,true,["5/-50","5/-100"],7,-50])",
                          R"(setSpadesOptions3[false,["None","5"],12,true,["1","2"],4,true,false,true])",
                          R"(showSpadesOptions[7,true,false,false,true])"};
        // Descriptions are padded to the number of names: three names with one description give
        // ["a","",""], one play name with none gives [""]. Index 2 lies past the single
        // description, so the current text is empty instead of an out-of-range read, while the
        // index itself still goes out as 2.
        QTest::newRow("spades: short descriptions and a bid format past them read empty")
            << GameCall([](TarrowGame& g) {
                   g.setupSpadesDialog({"A", "B", "C"}, {"a"}, false, 2, false, {"P"}, {}, {}, 0, false, {}, 0, false,
                                       {}, 0, 0, false, {}, 0, false, {}, 0, false, false, false, false, false, false,
                                       false);
               })
            << QStringList{R"(set currentBidFormatDescription="")",
                           R"(set bidFormatIndex=2)",
                           R"(set currentPlayFormatDescription="")",
                           R"(setSpadesOptions1[["A","B","C"],["a","",""],false,2,false,["P"],[""],[]])",
                           R"(setSpadesOptions2[0,false,[],0,false,[],0,0])",
                           R"(setSpadesOptions3[false,[],0,false,[],0,false,false,false])",
                           R"(showSpadesOptions[7,false,false,false,false])"};
        // Twelve numbers are given, but 10 and 11 stay behind: the list is cut to the first ten.
        QTest::newRow("euchre: ten numbers") << GameCall([](TarrowGame& g) {
            int values[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
            g.setUpEuchreDialog({"10", "11"}, values);
        }) << QStringList{R"(showEuchreOptions[7,["10","11"],[0,1,2,3,4,5,6,7,8,9]])"};
        // Nine numbers are given and the ninth, 1, is dropped.
        QTest::newRow("canasta: eight numbers") << GameCall([](TarrowGame& g) {
            int values[9] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
            g.setupCanastaDialog(values);
        }) << QStringList{R"(showCanastaOptions[7,[9,8,7,6,5,4,3,2]])"};
        // The nine arguments go out in two calls, each led by the table number. The list d1, d2,
        // eighth in the game's call, moves up into the first half behind the three flags; the
        // other lists keep their order in the second.
        QTest::newRow("gin rummy: two halves")
            << GameCall([](TarrowGame& g) {
                   g.setupGinRummyDialog(true, false, true, {"p"}, {"u"}, {"g"}, {"h"}, {"d1", "d2"}, {4, 5});
               })
            << QStringList{R"(showGinRummyOptions1[7,true,false,true,["d1","d2"]])",
                           R"(showGinRummyOptions2[7,["p"],["u"],["g"],["h"],[4,5]])"};
        // The two numbers and six flags become one list of eight: 3, true, 4, false, true, false,
        // true, false arrive as 3,1,4,0,1,0,1,0. The busy flag must be set before the page is
        // shown.
        QTest::newRow("pinochle: busy first, flags as numbers")
            << GameCall([](TarrowGame& g) {
                   g.setupPinochleDialog({"150"}, {"8"}, 3, true, 4, false, true, false, true, false);
               })
            << QStringList{R"(set dialogBusy=true)", R"(showPinochleOptions[7,["150"],["8"],[3,1,4,0,1,0,1,0]])"};
        // The four dialog values are emptied before the window opens, so it does not start with
        // the answer of an earlier dialog. The list of bids, second in the game's call, arrives
        // last.
        QTest::newRow("pinochle bid: busy, values emptied, arguments reordered")
            << GameCall([](TarrowGame& g) { g.setupPinochleBidDialog("Bid?", {"10", "20"}, true, 10, 50); })
            << QStringList{R"(set dialogBusy=true)",       R"(set dialogVal1="")", R"(set dialogVal2="")",
                           R"(set dialogVal3="")",         R"(set dialogVal4="")",
                           R"(showPinochleBidOptions[7,"Bid?",true,10,50,["10","20"]])"};
        QTest::newRow("pinochle trump")
            << GameCall([](TarrowGame& g) { g.setupPinochlePickTrumpDialog({1, 2, 3}); })
            << QStringList{R"(set dialogBusy=true)", R"(showPinochlePickTrumpOptions[7,[1,2,3]])"};
        // Unlike the other pinochle pages that open, this one leaves dialogBusy alone.
        QTest::newRow("pinochle stall") << GameCall([](TarrowGame& g) { g.setupPinochleStallDlg(); })
                                        << QStringList{R"(showPinochleStallDlgOptions[7])"};
        QTest::newRow("truth or dare") << GameCall([](TarrowGame& g) { g.setupTruthorDareDialog(); })
                                       << QStringList{R"(showTruthOrDare[7])"};
        QTest::newRow("twisted mirrors") << GameCall([](TarrowGame& g) { g.setupTwistedMirrorsDialog(); })
                                         << QStringList{R"(showTwistedMirrors[7])"};
        // Neither the 3 nor the sheet appears in the call: the hands reach the page through the
        // table index's model, which handHistoryRows checks.
        QTest::newRow("hand history")
            << GameCall([](TarrowGame& g) { g.showSpadesHandHistory("Us", "Them", 3, {}); })
            << QStringList{R"(showHandHistory[7,"Us","Them"])"};
        QTest::newRow("canasta results: the table last")
            << GameCall([](TarrowGame& g) { g.showCanastaResults("T1", "B1", "T2", "B2", "OK"); })
            << QStringList{R"(showCanastaResults["T1","B1","T2","B2","OK",7])"};
        QTest::newRow("close spades") << GameCall([](TarrowGame& g) { g.closeSpadesDialog(); })
                                      << QStringList{R"(closeSpadesOptions[7])"};
        QTest::newRow("close gin rummy") << GameCall([](TarrowGame& g) { g.closeGinRummyDialog(); })
                                         << QStringList{R"(closeGinRummyOptions[7])"};
        QTest::newRow("close pinochle") << GameCall([](TarrowGame& g) { g.closePinochleDialog(); })
                                        << QStringList{R"(closePinochleOptions[7])"};
        QTest::newRow("close pinochle bidding") << GameCall([](TarrowGame& g) { g.closePinochleBiddingDialog(); })
                                                << QStringList{R"(closePinochleBiddingOptions[7])"};
        QTest::newRow("close pachisi") << GameCall([](TarrowGame& g) { g.closePachisiDialog(); })
                                       << QStringList{R"(closePachisiOptions[7])"};
        QTest::newRow("close canasta") << GameCall([](TarrowGame& g) { g.closeCanastaDialog(); })
                                       << QStringList{R"(closeCanastaOptions[7])"};
        // The empty list demands that QML hears nothing at all; lobbyKeepsBotsAndPlayers checks
        // the values themselves.
        QTest::newRow("bots and players: kept by the lobby, nothing shown") << GameCall([](TarrowGame& g) {
            g.setBotsAvailable(true);
            g.setMinPlayersToStart(3);
        }) << QStringList{};
    }
    // The table number is set before the call because the dialog calls pass it on to QML.
    void gameRequests()
    {
        QFETCH(GameCall, call);
        QFETCH(QStringList, expected);
        TarrowGame game;
        game.tableNumber = 7;
        call(game);
        QCOMPARE(root->journal, expected);
    }

    // The flag is switched on and off again, so a setter that could merely switch it on would
    // fail.
    void lobbyKeepsBotsAndPlayers()
    {
        TarrowGame game;
        game.setBotsAvailable(true);
        game.setMinPlayersToStart(3);
        QVERIFY(lobby->getBotsAvailable());
        QCOMPARE(lobby->getMinPlayersToStart(), 3);
        game.setBotsAvailable(false);
        QVERIFY(!lobby->getBotsAvailable());
    }

    // The root stays hooked to the provider here, so an empty journal shows that the missing lobby
    // alone stops the calls. Even the alert, which carries no table number, needs the lobby.
    void withoutLobbyNothingHappens()
    {
        provider->lobby = nullptr;
        TarrowGame game;
        game.tableNumber = 7;
        game.setupTruthorDareDialog();
        game.showAlertMessage("A", "B");
        QVERIFY(root->journal.isEmpty());
    }

    void canvasSize()
    {
        lobby->setGameSize(3, 733, 472);
        QCOMPARE(root->journal, QStringList{R"(setGameSize[3,733,472])"});
    }

    void tableOptions_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<QString>("expected");
        // The names of seated members, "<bot>" for an empty seat as the table
        // model gives it, the options as numbers; no connection: no nick.
        QTest::newRow("seated table") << 4 << R"(showTableOptions["Table Options",4,"",)"
                                             R"(["ann","bob","<bot>","<bot>"],[9,0,0,6]])";
        // Names differ from those of an empty seat in the room: a table that does not exist gives
        // four empty strings, not "<bot>", and zeros for its options.
        QTest::newRow("table outside the room: four empty seats")
            << 400 << R"(showTableOptions["Table Options",400,"",["","","",""],[0,0,0,0]])";
    }
    // Members must be in the population under the ids the seats carry, or the names could not be
    // found. The same seats are filled for both rows, so the second shows that table 4 does not
    // leak into table 400.
    void tableOptions()
    {
        QFETCH(int, table);
        QFETCH(QString, expected);
        tables->population().addtoLobbyList(PlayerItem(11, "ann", "", 16, 0, 0, 1, 0));
        tables->population().addtoLobbyList(PlayerItem(12, "bob", "", 16, 0, 0, 1, 0));
        Table* four = tables->table(4);
        four->seats[0].userId = 11;
        // 0x10009 & 0xFFFF is 9, the first option number expected.
        four->seats[0].options = 0x10009; // only the low 16 bits are options
        four->seats[1].userId = 12;
        // The seat has options but no member, so 6 is reported beside "<bot>": the numbers do not
        // depend on somebody sitting there. Seat 2 is left untouched and gives "<bot>" and 0.
        four->seats[3].options = 6;
        lobby->showTableOptions(table);
        QCOMPARE(root->journal, QStringList{expected});
    }

    // Whatever the length of the list, the game must get exactly seven numbers, as OptionsGame
    // reads seven without a length. An empty expected list means that no operation of the game is
    // called for that type.
    void answers_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariantList>("list");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("game options") << "Game Options" << QVariantList{1, 0, 1, 0, 0, 1, 1}
                                      << QStringList{"game 1,0,1,0,0,1,1"};
        QTest::newRow("resign, only switch 2") << "Resign Options" << QVariantList{0, 1, 0, 0, 0, 0, 0}
                                               << QStringList{"resign 0,1,0,0,0,0,0"};
        QTest::newRow("resign cancel: six values, the seventh reads 0")
            << "Resign Options" << QVariantList{0, 0, 0, 0, 0, 0} << QStringList{"resign 0,0,0,0,0,0,0"};
        QTest::newRow("short list") << "Game Options" << QVariantList{1} << QStringList{"game 1,0,0,0,0,0,0"};
        QTest::newRow("empty list") << "Game Options" << QVariantList{} << QStringList{"game 0,0,0,0,0,0,0"};
        QTest::newRow("longer list: seven read")
            << "Game Options" << QVariantList{1, 1, 1, 1, 1, 1, 1, 5} << QStringList{"game 1,1,1,1,1,1,1"};
        // Each value is converted to an int by itself: true, 1.0 and "1" give 1, while "x", an
        // empty variant and false give 0. A bad entry neither shifts its neighbours nor rejects
        // the list; the 2 stays a 2.
        QTest::newRow("values from QML: booleans, doubles, text")
            << "Game Options" << QVariantList{true, 1.0, "1", "x", QVariant(), false, 2}
            << QStringList{"game 1,1,1,0,0,0,2"};
        QTest::newRow("forced play reaches no game")
            << "Decision to Force Play" << QVariantList{1, 0, 0, 0, 0, 0, 0} << QStringList{};
        QTest::newRow("type is case-sensitive") << "game options" << QVariantList{1} << QStringList{};
        QTest::newRow("pachisi reaches no game")
            << "Opening Pachisi Options" << QVariantList{1, 1, 1, 1, 1, 1} << QStringList{};
    }
    // The type picks the operation and the table number picks the game. The test does not delete
    // the game, and it reads the calls before cleanup drops the lobby.
    void answers()
    {
        QFETCH(QString, type);
        QFETCH(QVariantList, list);
        QFETCH(QStringList, expected);
        auto* game = new OptionsGame;
        lobby->setGamePointer(5, game);
        tables->saveGameOptions(5, type, list);
        tables->saveGameOptions(6, type, list); // no game at table 6
        QCOMPARE(game->calls, expected);
        // Still one entry: the answer for table 6 was dropped without creating a game or an entry
        // for it.
        QCOMPARE(lobby->tableGames().tables().size(), 1);
    }

    // Makes the same call as a page would, where the list starts as a JavaScript array and must
    // arrive as a QVariantList. The game and the tableModel property must be in place before the
    // component is created.
    void answerFromQmlWithThreeArguments()
    {
        auto* game = new OptionsGame;
        lobby->setGamePointer(5, game);
        QQmlComponent component(&engine);
        engine.rootContext()->setContextProperty(QStringLiteral("tableModel"), tables.get());
        component.setData("import QtQuick 2.15\nQtObject { Component.onCompleted: "
                          "tableModel.saveGameOptions(5, 'Resign Options', [0, 1, 0, 0, 0, 0, 0]) }",
                          QUrl());
        // Component.onCompleted runs inside create(), so the answer has already been delivered
        // when this returns; on a QML error the result is null and the error text is reported.
        std::unique_ptr<QObject> page(component.create());
        QVERIFY2(page, qPrintable(component.errorString()));
        QCOMPARE(game->calls, QStringList{"resign 0,1,0,0,0,0,0"});
    }

    // Table 9 has no game, so the second request must add neither a call nor an entry.
    void invokeOptions()
    {
        auto* game = new OptionsGame;
        lobby->setGamePointer(5, game);
        tables->invokeGameOptions(5);
        tables->invokeGameOptions(9);
        QCOMPARE(game->calls, QStringList{"invoke"});
        QCOMPARE(lobby->tableGames().tables().size(), 1);
    }

    // The sheet maps a hand number to its texts. Row 1 gives "2" as its hand, and "50", the second
    // text of hand 1, comes back as Bid1aRole of row 0.
    void handHistoryRows()
    {
        handHistory& model = tables->hands();
        TarrowGame game;
        game.tableNumber = 2;
        // The number argument is 0 although two hands are given, and two rows result: the sheet
        // decides the row count, not this number.
        game.showSpadesHandHistory("A", "B", 0, {{1, {"1", "50"}}, {2, {"2", "60"}}});
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.data(model.index(1), handHistory::HandRole).toString(), QStringLiteral("2"));
        // An empty sheet leaves the hands shown before and still opens the page.
        root->journal.clear();
        game.showSpadesHandHistory("A", "B", 5, {});
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.data(model.index(0), handHistory::Bid1aRole).toString(), QStringLiteral("50"));
        QCOMPARE(root->journal, QStringList{R"(showHandHistory[2,"A","B"])"});
    }

    // These operations are called straight on the lobby for table 3, which has no game. They must
    // neither reach QML nor leave an entry for the table behind.
    void answersOnTheLobbyChangeNothing()
    {
        lobby->resolveSpadesDialog(3, "Spades", 2);
        lobby->resolveSpadesDialog(3, "Hearts", 1);
        lobby->settleTruthOrDateDialog(3, 1);
        lobby->settleTwistedMirrorsDialog(3, 0);
        lobby->returnFromCanastaResults(3);
        QVERIFY(root->journal.isEmpty());
        QVERIFY(lobby->tableGames().isEmpty());
    }
};

// The moc file is included here because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(tst_GameDialogs)
#include "tst_gamedialogs.moc"
