// The table model as start-up and the pages use it now: the login status of
// the site applied to the page, the table cells, the lists of the table
// options page, the room's table count, and entering a room against the
// scripted lobby server with the friend requests that go over it.

#include "peerprocess.h"
#include "recordingroot.h"

#include "boxanswers.h"
#include "modalboxes.h"
#include "zan_lobbycomm.h"
#include "zan_settings.h"
#include "zanimageprovider.h"
#include "zanmobilelobby.h"
#include "zantableindex.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QJsonArray>
#include <QtTest>

namespace {

// The ids stored before a login status arrives.
const QString kKeptUuid = QStringLiteral("kept-uuid");
constexpr int kKeptId = 31;

} // namespace

// The member's answer to every question: No (the room is entered visibly).
// The texts of the boxes shown, the server's messages among them.
class AnswerNo : public MessageBoxAnswers
{
public:
    int questions = 0;
    QStringList texts;
    int answerBox(QMessageBox& box) override
    {
        ++questions;
        texts << box.text();
        return QMessageBox::No;
    }
};

class tst_TableIndex : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void loginStatus_data();
    void loginStatus();
    void tableCells();
    void tableOptionLists();
    void roomTableCount();
    void oneTableChanged();
    void playerInformation_data();
    void playerInformation();
    void enterRoom_data();
    void enterRoom();
    void secondEntryStopsTheFirstConnection();

private:
    // The QML window as the native side sees it: properties it writes, and the
    // root functions the lobby calls.
    RecordingRoot* root = nullptr;
    ZANImageProvider* provider = nullptr;
    AnswerNo answers;
};

void tst_TableIndex::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"), "CTest sets the configuration folder");
}

void tst_TableIndex::init()
{
    root = new RecordingRoot;
    provider = new ZANImageProvider;
    provider->qmlRoot = root;
    zanImageProvider = provider;
    // Each case counts its own boxes.
    answers.texts.clear();
    setModalDialogs(&answers);
}

void tst_TableIndex::cleanup()
{
    setModalDialogs(nullptr);
    zanImageProvider = nullptr;
    delete provider;
    delete root;
}

void tst_TableIndex::loginStatus_data()
{
    QTest::addColumn<QStringList>("reply");
    // The root properties after the call ("-" not written), then the ids kept.
    QTest::addColumn<QVariantMap>("properties");
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<int>("originalId");
    QTest::addColumn<QStringList>("alerts");

    const QString crlf = QStringLiteral("\r\n");
    QTest::newRow("current")
        << QStringList{"current", "About us", "x", "B", "A", "77", "5150", "0", "uuid-1"}
        << QVariantMap{{"bannerVisible", false}, {"loginBehaviorIndex", 0}, {"aboutMobileString", "About us"},
                       {"sendUpdateMessage", false}}
        << "uuid-1" << 5150 << QStringList{};
    QTest::newRow("current, staff")
        << QStringList{"current", "About us", "x", "B", "A", "77", "42", "0", "1"}
        << QVariantMap{{"staffOrVCM", true}, {"bannerVisible", false}} << "1" << 42 << QStringList{};
    QTest::newRow("update preferred")
        << QStringList{"updatepreferred", "About", "x", "B", "A", "77", "9", "0", "u2"}
        << QVariantMap{{"bannerVisible", false}, {"loginMessageText", "A77" + crlf + "B"},
                       {"loginMessagePointSize", 24}, {"sendUpdateMessage", true}, {"aboutMobileString", "About"}}
        << "u2" << 9
        // A public message reaches the page as one line.
        << QStringList{"showAlertWindow(A77\r B|Attention)"};
    QTest::newRow("update only: id two before the last")
        << QStringList{"updateonly", "x", "x", "B", "A", "77", "uuid-3"}
        << QVariantMap{{"bannerVisible", true}, {"loginMessageText", "A" + crlf + "B"},
                       {"loginMessagePointSize", 24}, {"loginBehaviorIndex", 1}}
        << "uuid-3" << 77 << QStringList{};
    QTest::newRow("not allowed")
        << QStringList{"notallowed", "Please update", "x", "y", "z", "8", "0", "u4"}
        << QVariantMap{{"bannerVisible", true}, {"loginMessageText", "Please update"}, {"loginBehaviorIndex", 1}}
        << "u4" << 8 << QStringList{};
    QTest::newRow("server failure changes nothing")
        << QStringList{"serverFailure", "x"} << QVariantMap{{"bannerVisible", "-"}, {"sendUpdateMessage", false}}
        << kKeptUuid << kKeptId << QStringList{};
    QTest::newRow("time-out changes nothing") << QStringList{"Failure"}
                                              << QVariantMap{{"bannerVisible", "-"}, {"aboutMobileString", "-"}}
                                              << kKeptUuid << kKeptId << QStringList{};
    // Fields the reply lacks read as empty, never out of range, and ids it
    // does not carry leave the stored ones as they were.
    QTest::newRow("current, short") << QStringList{"current"}
                                    << QVariantMap{{"bannerVisible", false}, {"aboutMobileString", ""}} << kKeptUuid
                                    << kKeptId << QStringList{};
    QTest::newRow("current, about text only")
        << QStringList{"current", "1"} << QVariantMap{{"staffOrVCM", "-"}, {"aboutMobileString", "1"}} << kKeptUuid
        << kKeptId << QStringList{};
    QTest::newRow("current, id not a number")
        << QStringList{"current", "About", "x", "seven", "0", "u5"} << QVariantMap{{"bannerVisible", false}} << "u5"
        << kKeptId << QStringList{};
}

void tst_TableIndex::loginStatus()
{
    QFETCH(QStringList, reply);
    QFETCH(QVariantMap, properties);
    QFETCH(QString, uuid);
    QFETCH(int, originalId);
    QFETCH(QStringList, alerts);

    settings.setAnyValue(QStringLiteral("UUID"), kKeptUuid);
    settings.setAnyValue(QStringLiteral("OriginalID"), kKeptId);
    ZANMobileLobby lobby;
    lobby.setQMLInterface(root);
    ZANTableIndex model(2);
    model.connectMobileLobby(&lobby);

    QCOMPARE(model.handleLoginStatus(reply), reply.value(0));
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
        const QVariant value = root->property(it.key().toLatin1().constData());
        if (it.value().type() == QVariant::String && it.value().toString() == QLatin1String("-"))
            QVERIFY2(!value.isValid(), qPrintable(it.key()));
        else
            QCOMPARE(value, it.value());
    }
    QCOMPARE(settings.anyValue(QStringLiteral("UUID"), 0).toString(), uuid);
    QCOMPARE(settings.anyValue(QStringLiteral("OriginalID"), 0).toInt(), originalId);
    QCOMPARE(root->calls, alerts);
}

void tst_TableIndex::tableCells()
{
    ZANTableIndex model(2);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.population().addtoLobbyList(PlayerItem(11, "ann", "", 16, 0, 0, 1, 0));
    model.population().addtoLobbyList(PlayerItem(12, "<b>bob</b>", "", 16, 0, 0, 1, 0));

    auto cell = [&](int table) { return model.data(model.index(table - 1), ZANTableIndex::TableNumberRole).toString(); };
    QCOMPARE(cell(1), QStringLiteral("Table 1"));
    QCOMPARE(model.rowCount(), 300);

    Table* four = model.table(4);
    four->active = true;
    four->seats[0].userId = 11;
    four->seats[1].userId = 12;
    four->seats[1].state = 0x40;
    // A name that looks like markup is shown as text.
    QCOMPARE(cell(4), QStringLiteral("<span style='color:green;'>Table 4<br />  Seat 1 - ann"
                                     "<span style='color:green;'>  Seat 2 - &lt;b&gt;bob&lt;/b&gt;</span></span>"));

    Table* five = model.table(5);
    five->seats[0].userId = 11;
    five->seats[1].userId = 0x80000000u; // a computer player is not listed
    QCOMPARE(cell(5), QStringLiteral("Table 5<br />  Seat 1 - ann"));
    QCOMPARE(model.data(model.index(4), ZANTableIndex::IdRole).toInt(), 4);
    QVERIFY(!model.data(model.index(4), Qt::DisplayRole).isValid());

    model.clearAllTables();
    QCOMPARE(cell(4), QStringLiteral("Table 4"));
}

void tst_TableIndex::tableOptionLists()
{
    ZANTableIndex model(2);
    model.population().addtoLobbyList(PlayerItem(11, "ann", "", 16, 0, 0, 1, 0));
    Table* seven = model.table(7);
    seven->seats[0].userId = 11;
    seven->seats[0].options = 0x10003;
    seven->seats[1].userId = 0;
    QCOMPARE(model.getPlayerListAtTable(7), (QList<QString>{"ann", "<bot>", "", ""}));
    QCOMPARE(model.getOptionsListAtTable(7), (QList<unsigned short>{3, 0, 0, 0}));
    seven->seats[1].userId = 0x80000000u;
    QCOMPARE(model.getPlayerListAtTable(7).value(1), QString());
    // A table the room does not have gives the padded lists alone.
    QCOMPARE(model.getPlayerListAtTable(301), (QList<QString>{"", "", "", ""}));
    QCOMPARE(model.getOptionsListAtTable(0), (QList<unsigned short>{0, 0, 0, 0}));
}

void tst_TableIndex::roomTableCount()
{
    ZANTableIndex model(2);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setupTableIndex(0, 12);
    QCOMPARE(model.rowCount(), 300);
    QCOMPARE(resets.count(), 0);
    model.setupTableIndex(1, 12);
    QCOMPARE(model.rowCount(), 12);
    QCOMPARE(resets.count(), 1);
    model.setupTableIndex(1, 120);
    QCOMPARE(model.rowCount(), 120);
    QCOMPARE(resets.count(), 2);
    // The same count again: every row is told, nothing is reset.
    QSignalSpy same(&model, &QAbstractItemModel::dataChanged);
    model.setupTableIndex(1, 120);
    QCOMPARE(resets.count(), 2);
    QCOMPARE(same.count(), 1);
    QCOMPARE(same.at(0).at(0).toModelIndex(), model.index(0, 0));
    QCOMPARE(same.at(0).at(1).toModelIndex(), model.index(119, 0));
    // A room larger than the tables made at start has a record for each row.
    model.setupTableIndex(1, 400);
    QCOMPARE(model.rowCount(), 400);
    QVERIFY(model.table(400));
    QCOMPARE(model.data(model.index(399), ZANTableIndex::TableNumberRole).toString(), QStringLiteral("Table 400"));
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    model.updateModel();
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(1).toModelIndex().row(), 399);
}

void tst_TableIndex::oneTableChanged()
{
    ZANTableIndex model(2);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setupTableIndex(1, 50);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    model.table(7)->seats[0].userId = 11;
    model.tableChanged(7);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).toModelIndex(), model.index(6, 0));
    QCOMPARE(changes.at(0).at(1).toModelIndex(), model.index(6, 0));
    QCOMPARE(changes.at(0).at(2).value<QVector<int>>(), QVector<int>{ZANTableIndex::TableNumberRole});
    // Tables the room does not have are ignored.
    model.tableChanged(0);
    model.tableChanged(51);
    model.tableChanged(-3);
    QCOMPARE(changes.count(), 1);
    // Clearing every table tells of every row, and of no row past the end.
    model.clearAllTables();
    QCOMPARE(changes.count(), 2);
    QCOMPARE(changes.at(1).at(0).toModelIndex(), model.index(0, 0));
    QCOMPARE(changes.at(1).at(1).toModelIndex(), model.index(49, 0));
    // A changed count told through the old slot is a reset, not a silent change.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.updateMaxNumTables(20);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.rowCount(), 20);
    QVERIFY(!model.table(21));
}

void tst_TableIndex::playerInformation_data()
{
    QTest::addColumn<int>("lobbyType");
    QTest::addColumn<QList<int>>("record"); // matches, won, lost, draws, rating, experience, ranking
    QTest::addColumn<int>("table");          // 0: at no table
    QTest::addColumn<int>("position");       // > 0 sits in that seat, < 0 watches
    QTest::addColumn<int>("state");          // the seat's state word
    QTest::addColumn<QString>("text");

    const QString br = QStringLiteral("<br />\n");
    QTest::newRow("plain room, chatting") << 0 << QList<int>{0, 0, 0, 0, 0, 0, 0} << 0 << 0 << 0
                                          << "ann is just chatting.";
    QTest::newRow("rated, 7.5 percent, watching")
        << 0x100 << QList<int>{45, 3, 30, 7, 1500, 12, 0} << 7 << -2 << 0
        << "ann" + br + "Ratings: 1500" + br + "Matches: 45" + br + "Won: 3" + br + "Loss: 30" + br
               + "Experience: 12" + br + "Unfinished: 5" + br + "Percentage wins: 07.50%" + br
               + "---------------" + br + "ann" + br + "kibitzes at table 7, seat 2" + br;
    QTest::newRow("rated, all won, sitting")
        << 0x100 << QList<int>{4, 4, 0, 0, 1600, 2, 0} << 1 << 1 << 0x20
        << "ann" + br + "Ratings: 1600" + br + "Matches: 4" + br + "Won: 4" + br + "Loss: 0" + br
               + "Experience: 2" + br + "Unfinished: 0" + br + "Percentage wins: 100.00%" + br
               + "---------------" + br + "ann" + br + "sits at table 1, seat 1" + br;
    QTest::newRow("rated and ranked, nothing finished, playing")
        << 0x140 << QList<int>{2, 0, 0, 0, 1200, 0, 9} << 2 << 2 << 0x40
        << "ann" + br + "Ratings: 1200" + br + "Matches: 2" + br + "Won: 0" + br + "Loss: 0" + br
               + "Experience: 0" + br + "Unfinished: 2" + br + "Percentage wins: 00.00%" + br
               + "--------------" + br + "Ladder Rank: 9" + br + "---------------" + br + "ann" + br
               + "plays at table 2, seat 2" + br;
    QTest::newRow("ranked only, chatting") << 0x40 << QList<int>{0, 0, 0, 0, 0, 0, 3} << 0 << 0 << 0
                                           << "ann" + br + "Ladder Rank: 3" + br + "---------------" + br
                                                  + "ann is just chatting.";
}

void tst_TableIndex::playerInformation()
{
    QFETCH(int, lobbyType);
    QFETCH(QList<int>, record);
    QFETCH(int, table);
    QFETCH(int, position);
    QFETCH(int, state);
    QFETCH(QString, text);

    PeerProcess server;
    const quint16 port = server.start(QFINDTESTDATA("scripts/lobby_room.py"),
                                      {"scenario=enter", "type=" + QString::number(lobbyType)}, 60);
    QVERIFY2(port, server.errors().constData());
    settings.setUsername(QStringLiteral("tester"));
    settings.setPassword(QStringLiteral("secret"));
    settings.setPortToInit(port);
    ZANMobileLobby lobby;
    lobby.setLobbyServerAddress(QStringLiteral("127.0.0.1"));
    lobby.setQMLInterface(root);
    ZANTableIndex model(2);
    model.connectMobileLobby(&lobby);
    lobby.setLobbyTables(&model);
    QVERIFY(model.loginToLobby(QString()));
    QCOMPARE(int(lobby.GetLobbyType()), lobbyType);

    PlayerItem ann(77, "ann", "", 16, 0, 0, 1, 0);
    ann.matches = record.at(0);
    ann.won = record.at(1);
    ann.lost = record.at(2);
    ann.draws = record.at(3);
    ann.rating = record.at(4);
    ann.experience = record.at(5);
    ann.ranking = record.at(6);
    QVERIFY(model.population().addtoLobbyList(ann));
    if (table) {
        model.population().addUserToTable(77, table, position);
        if (position > 0) {
            model.table(table)->seats[position - 1].userId = 77;
            model.table(table)->seats[position - 1].state = uint32_t(state);
        }
    }
    QCOMPARE(model.generateTableList(QStringLiteral("ann")), text);
    model.stopZANCommunications();
    QVERIFY(server.finished(20000));
}

void tst_TableIndex::enterRoom_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("lobbyType");
    QTest::addColumn<bool>("entered");
    QTest::addColumn<bool>("moderated");

    QTest::newRow("room of type 0 counts as moderated") << "enter" << 0 << true << true;
    QTest::newRow("rated room") << "enter" << 0x100 << true << false;
    QTest::newRow("moderated room") << "enter" << 0x200 << true << true;
    QTest::newRow("refused") << "refuse" << 0 << false << true;
}

void tst_TableIndex::enterRoom()
{
    QFETCH(QString, scenario);
    QFETCH(int, lobbyType);
    QFETCH(bool, entered);
    QFETCH(bool, moderated);

    PeerProcess server;
    const quint16 port =
        server.start(QFINDTESTDATA("scripts/lobby_room.py"), {"scenario=" + scenario, "type=" + QString::number(lobbyType)}, 60);
    QVERIFY2(port, server.errors().constData());
    settings.setUsername(QStringLiteral("tester"));
    settings.setPassword(QStringLiteral("secret"));
    settings.setPortToInit(port);

    ZANMobileLobby lobby;
    lobby.setLobbyServerAddress(QStringLiteral("127.0.0.1"));
    lobby.setQMLInterface(root);
    ZANTableIndex model(2);
    model.connectMobileLobby(&lobby);
    lobby.setLobbyTables(&model);

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(model.loginToLobby(QString()), entered);
    QVERIFY(clock.elapsed() < 30000);
    QCOMPARE(model.isLoggedIn(), entered);
    if (!entered) {
        // The refusal stopped the connection and closed the lobby's pages.
        QVERIFY(!lobby.lobbyComm());
        QVERIFY(server.finished(20000));
        QCOMPARE(server.notes("login").value(0).value("nick").toString(), QStringLiteral("tester"));
        return;
    }

    QCOMPARE(lobby.isLobbyModerated(), moderated);
    QCOMPARE(model.isRoomRated(), (lobbyType & 0x100) != 0);
    QCOMPARE(model.getLobbyName(), QStringLiteral("Lobby 1"));
    QCOMPARE(model.rowCount(), 12);
    // The lobby-initialised report is queued; once handled, the lobby chat
    // collected so far reaches the page in one piece.
    QTRY_VERIFY_WITH_TIMEOUT(lobby.lobbyInitialized, 10000);
    // The window's queued answer to it (saying it is in the lobby) goes out
    // before anything the test sends.
    QCoreApplication::sendPostedEvents(&lobby);
    QVERIFY(root->calls.contains(QStringLiteral("addTextToLobby( )")));
    QVERIFY(!lobby.kibitzingAllowed);

    // The message box's friend buttons send over the lobby connection.
    model.requestFriendAction(QStringLiteral("bob"), QStringLiteral("Friends"), 3);
    model.requestFriendAction(QStringLiteral("bob"), QString(), 4);
    model.requestFriendAction(QStringLiteral("bob"), QString(), 96); // above 95: nothing
    // The room answers each request it got with a message, which the
    // member is shown in a box.
    QTRY_COMPARE_WITH_TIMEOUT(answers.texts.filter(QRegularExpression(QStringLiteral("^request 0x"))).size(), 2, 20000);
    // Leaving: the chat goes, the connection stops and the pages are closed.
    root->calls.clear();
    model.stopZANCommunications();
    QVERIFY(!lobby.lobbyComm());
    QVERIFY(!model.isLoggedIn());
    QCOMPARE(root->calls, (QStringList{"removeAllTableObjects", "removeTournamentPage"}));
    QVERIFY(server.finished(20000));
    QVERIFY2(server.passed(), server.errors().constData());

    // The login carried the stored credentials, the room was entered
    // visibly, and the friend requests went in order.
    QCOMPARE(server.notes("login").value(0).value("nick").toString(), QStringLiteral("tester"));
    QCOMPARE(server.notes("entered").size(), 1);
    QCOMPARE(server.notes("in-lobby").size(), 1);
    QCOMPARE(server.notes("goodbye").size(), 1);
    const QList<QJsonObject> requests = server.notes("request");
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).value("number").toInt(), 0x841);
    QCOMPARE(requests.at(0).value("sig").toString(), QStringLiteral("2S"));
    QCOMPARE(requests.at(0).value("items").toArray().at(0).toString(), QStringLiteral("bob"));
    QCOMPARE(requests.at(0).value("items").toArray().at(1).toString(), QStringLiteral("Friends"));
    QCOMPARE(requests.at(1).value("number").toInt(), 0x853);
}

// A second room entered while a lobby connection exists (another click, a
// link of the site's scheme) stops the first connection before the second
// starts: the first room sees its member go.
void tst_TableIndex::secondEntryStopsTheFirstConnection()
{
    PeerProcess first;
    const quint16 firstPort = first.start(QFINDTESTDATA("scripts/lobby_room.py"), {"scenario=hold"}, 60);
    QVERIFY2(firstPort, first.errors().constData());
    PeerProcess second;
    const quint16 secondPort = second.start(QFINDTESTDATA("scripts/lobby_room.py"), {"scenario=hold"}, 60);
    QVERIFY2(secondPort, second.errors().constData());
    settings.setUsername(QStringLiteral("tester"));
    settings.setPassword(QStringLiteral("secret"));

    ZANMobileLobby lobby;
    lobby.setLobbyServerAddress(QStringLiteral("127.0.0.1"));
    lobby.setQMLInterface(root);
    ZANTableIndex model(2);
    model.connectMobileLobby(&lobby);
    lobby.setLobbyTables(&model);
    model.setRoomEntryWait(600000);

    QVERIFY(lobby.InitializeZANCommunications("tester", "secret", 2, "127.0.0.1", firstPort));
    QVERIFY(lobby.lobbyComm());
    // The first room has initialised: its member waits to be taken in.
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 12, 20000);
    root->calls.clear();

    QVERIFY(lobby.InitializeZANCommunications("tester", "secret", 2, "127.0.0.1", secondPort));
    QVERIFY(lobby.lobbyComm());
    // The first connection was stopped through the lobby's own stop: its
    // pages were closed before the second connection began.
    QCOMPARE(root->calls, (QStringList{"removeAllTableObjects", "removeTournamentPage"}));
    QVERIFY2(first.finished(20000), "the first room saw its connection closed");
    QVERIFY2(first.passed(), first.errors().constData());
    QCOMPARE(first.notes("closed").size(), 1);
    QVERIFY(second.running());
    // The second room takes the login and initialises; then the member leaves.
    QTRY_VERIFY_WITH_TIMEOUT(lobby.lobbyComm() && int(lobby.lobbyComm()->Get_TablesPerRoom()) == 12, 20000);
    lobby.StopZANCommunications();
    QVERIFY(second.finished(20000));
    QVERIFY2(second.passed(), second.errors().constData());
    QCOMPARE(second.notes("held").size(), 1);
}

QTEST_MAIN(tst_TableIndex)
#include "tst_tableindex.moc"
