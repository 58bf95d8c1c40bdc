// The table model's state of the room's tables without a room connection:
// readiness with computer players on and off, seat reports and the seats
// they take, removals seen by a bystander, seat options, the seat menu's
// questions, the reconnect notice to the games, and the room's Enters and
// Exits lines. What needs the member's own id runs against the scripted
// room in tst_tableseats.

#include "recordinggame.h"
#include "recordingroot.h"

#include "zanimageprovider.h"
#include "zanmobilelobby.h"
#include "zantableindex.h"

#include <QAbstractItemModelTester>
#include <QtTest>

#include <memory>

namespace {

// The rows treat this id as a bot: it is not counted as a player, its seat stays available, and
// botSitting() answers true for it. It lies just above the largest signed 32-bit value, so it
// changes sign when stored in an int.
constexpr uint64_t kBot = 0x80000000u;
// One above kBot, yet the rows treat it differently: it counts as a player for readiness and is
// not a bot to botSitting(). Its seat is still available and cannot be kibbitzed.
constexpr uint64_t kReserved = 0x80000001u;

// One seat of a row: its occupant and state.
struct SeatRow
{
    // Zero means an empty seat. When a row describes an expected result, the state is compared
    // only if the id is not zero.
    quint64 id = 0;
    int state = 0;
    int options = 0;
    QList<int> watchers;
};

} // namespace

// Test columns carry QList<SeatRow> inside a QVariant, which needs the type declared to Qt. The
// macro specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(SeatRow)
Q_DECLARE_METATYPE(QList<SeatRow>)

class tst_TableState : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void readiness_data();
    void readiness();
    void seatReports_data();
    void seatReports();
    void removalByABystander_data();
    void removalByABystander();
    void options_data();
    void options();
    void menuQuestions_data();
    void menuQuestions();
    void reconnectNotice();
    void entryAndExitLines_data();
    void entryAndExitLines();
    void tableChatIsBounded();

private:
    void member(unsigned long id, const char* nick);
    void place(int table, const QList<SeatRow>& seats);

    // The root calls that carry chat lines are noted.
    RecordingRoot* root = nullptr;
    // Raw pointers, made afresh in init() and deleted in cleanup().
    ZANImageProvider* provider = nullptr;
    ZANMobileLobby* lobby = nullptr;
    ZANTableIndex* model = nullptr;
    QAbstractItemModelTester* tester = nullptr;
};

// Qt Test runs this before each data row as well as before each plain test, so no seat, chat line
// or setting carries over from one row to the next.
void tst_TableState::init()
{
    root = new RecordingRoot;
    provider = new ZANImageProvider;
    provider->qmlRoot = root;
    // The global has to name this test's provider while the test runs; cleanup() resets it before
    // the provider is deleted.
    zanImageProvider = provider;
    lobby = new ZANMobileLobby;
    // The rows rely on two seats to a table: seat 3 is their first seat beyond it.
    model = new ZANTableIndex(2);
    model->connectMobileLobby(lobby);
    lobby->setLobbyTables(model);
    lobby->setQMLInterface(root);
    provider->lobby = lobby;
    // The tests use tables 3 to 9 and take 0 and 13 as the nearest numbers outside the room.
    model->setupTableIndex(1, 12);
    // In QtTest mode a breach of the item model contract, such as a wrong row signal, fails the
    // running test even when its own comparisons hold.
    tester = new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // These three are the known users. Ids such as 999 and 777 are left out on purpose, to play
    // strangers.
    member(501, "ann");
    member(502, "bob");
    member(503, "cid");
}

void tst_TableState::cleanup()
{
    // The tester goes before the model it watches, and the lobby before the model it was given.
    // The root goes last because the provider and the lobby were both handed it.
    delete tester;
    delete lobby;
    delete model;
    zanImageProvider = nullptr;
    delete provider;
    delete root;
}

void tst_TableState::member(unsigned long id, const char* nick)
{
    model->population().addtoLobbyList(PlayerItem(id, nick, "", 16, 0, 3, 3, 0));
}

// Writes straight into the seats, without going through a report: the population is not told who
// sits there. A test that needs the population to know must add the users itself.
void tst_TableState::place(int table, const QList<SeatRow>& seats)
{
    Table* t = model->table(table);
    // On failure this returns from the helper before t is used; the calling test itself carries
    // on.
    QVERIFY(t);
    // The list index counts from 0 while seat numbers count from 1, so seats.at(0) is seat 1. The
    // double bound lets a row list fewer seats than the table has.
    for (int i = 0; i < seats.size() && i < t->seats.size(); ++i) {
        t->seats[i].userId = seats.at(i).id;
        // The state is copied whole, seat bits included, so a row has to give the bits that fit
        // its position.
        t->seats[i].state = uint32_t(seats.at(i).state);
        t->seats[i].options = uint32_t(seats.at(i).options);
        // Watchers are appended, not replaced, so placing the same table twice would add them up.
        for (int w : seats.at(i).watchers)
            t->seats[i].watchers.append(static_cast<unsigned long>(w));
    }
}

void tst_TableState::readiness_data()
{
    QTest::addColumn<bool>("bots");
    QTest::addColumn<QList<SeatRow>>("seats");
    QTest::addColumn<int>("minPlayers");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<bool>("canContinue");

    // In a state, 0x40 marks a ready user and 0x20 one seated but not ready; the low bits hold the
    // seat counted from 0. Ready at seat 2 is therefore 0x40 + 1 = 0x41.
    const SeatRow annReady{501, 0x40, 0, {}};
    const SeatRow bobReady{502, 0x41, 0, {}};
    const SeatRow bobSeated{502, 0x21, 0, {}};
    const SeatRow botReady{kBot, 0x41, 0, {}};
    const SeatRow reservedReady{kReserved, 0x41, 0, {}};
    const SeatRow empty{};

    // With bots off, a table is ready when both seats are ready, whoever holds them. Continuing is
    // a separate question: the number of players must reach the minimum.
    QTest::newRow("bots off, both ready") << false << QList<SeatRow>{annReady, bobReady} << 2 << true << true;
    QTest::newRow("bots off, one ready, minimum 1") << false << QList<SeatRow>{annReady, bobSeated} << 1 << false
                                                    << true;
    QTest::newRow("bots off, one seat empty") << false << QList<SeatRow>{annReady, empty} << 1 << false << true;
    // No players against a minimum of 0 is enough to continue (0 >= 0), but no ready seat means no
    // start.
    QTest::newRow("bots off, nobody") << false << QList<SeatRow>{empty, empty} << 0 << false << true;
    QTest::newRow("bots off, ready bot counts as ready, not as player")
        << false << QList<SeatRow>{annReady, botReady} << 2 << true << false;
    // With bots on, the ready seats must equal the number of players. Here there are two ready
    // seats and one player, so the table is not ready, although one player meets the minimum of 1.
    QTest::newRow("bots on, player and bot ready: ready exceeds players")
        << true << QList<SeatRow>{annReady, botReady} << 1 << false << true;
    QTest::newRow("bots on, one player ready alone") << true << QList<SeatRow>{annReady, empty} << 1 << true << true;
    // One ready seat equals one player, but one is less than the minimum of 2. With bots on, the
    // minimum holds back readiness too.
    QTest::newRow("bots on, below the minimum") << true << QList<SeatRow>{annReady, empty} << 2 << false << false;
    QTest::newRow("bots on, one of two ready") << true << QList<SeatRow>{annReady, bobSeated} << 1 << false << true;
    QTest::newRow("reserved id counts as a player")
        << true << QList<SeatRow>{annReady, reservedReady} << 2 << true << true;
    // One ready seat against no players: unequal, so not ready. The minimum of 0 still lets it
    // continue.
    QTest::newRow("bots on, only a bot") << true << QList<SeatRow>{botReady, empty} << 0 << false << true;
}

void tst_TableState::readiness()
{
    QFETCH(bool, bots);
    QFETCH(QList<SeatRow>, seats);
    QFETCH(int, minPlayers);
    QFETCH(bool, ready);
    QFETCH(bool, canContinue);
    lobby->setBotsAvailable(bots);
    place(4, seats);
    // The third argument is not what decides: the lobby's setting is.
    QCOMPARE(model->tableReadyForGame(4, minPlayers, !bots), ready);
    // Both values of the third argument are tried against the same expectation, so a model that
    // listened to it would fail one of the two calls in rows where the setting matters.
    QCOMPARE(model->tableReadyForGame(4, minPlayers, bots), ready);
    QCOMPARE(model->tableCanContinue(4, minPlayers), canContinue);
    // Tables the room does not have are never ready.
    QVERIFY(!model->tableReadyForGame(0, minPlayers));
    QVERIFY(!model->tableReadyForGame(13, minPlayers));
}

void tst_TableState::seatReports_data()
{
    // A report: user, position, thumbs-up; the table active before or not.
    QTest::addColumn<bool>("active");
    // Positions count seats from 1, and a negative one means watching: -1 watches seat 1. The
    // stored state counts from 0, so sitting at position 2 gives 0x21.
    QTest::addColumn<QList<QList<int>>>("reports");
    QTest::addColumn<QList<SeatRow>>("seats");
    QTest::addColumn<bool>("activeAfter");
    // The number of dataChanged signals expected for the whole list of reports, which can differ
    // from the number of reports.
    QTest::addColumn<int>("changes");

    QTest::newRow("sit seat 2 at an idle table")
        << false << QList<QList<int>>{{501, 2, 0}} << QList<SeatRow>{{}, {501, 0x21, 0, {}}} << false << 1;
    QTest::newRow("thumbs-up from seat 2")
        << false << QList<QList<int>>{{501, 2, 0}, {501, 2, 1}} << QList<SeatRow>{{}, {501, 0x41, 0, {}}} << false
        << 2;
    QTest::newRow("both ready: the table starts")
        << false << QList<QList<int>>{{501, 1, 0}, {502, 2, 0}, {501, 1, 1}, {502, 2, 1}}
        << QList<SeatRow>{{501, 0x40, 0, {}}, {502, 0x41, 0, {}}} << false << 4;
    // The second report is dropped without a signal, so two reports give one change and ann keeps
    // seat 1.
    QTest::newRow("a seated user sitting again changes nothing")
        << false << QList<QList<int>>{{501, 1, 0}, {501, 2, 0}} << QList<SeatRow>{{501, 0x20, 0, {}}, {}} << false
        << 1;
    QTest::newRow("seat 0 stores nothing, the row is told")
        << false << QList<QList<int>>{{501, 0, 0}} << QList<SeatRow>{{}, {}} << false << 1;
    // 31 is the highest seat the low five bits can express, so the row covers both the nearest and
    // the farthest seat out of range.
    QTest::newRow("seat beyond the table stores nothing")
        << false << QList<QList<int>>{{501, 3, 0}, {502, 31, 0}} << QList<SeatRow>{{}, {}} << false << 2;
    QTest::newRow("a watch of a seat beyond the table stores nothing")
        << false << QList<QList<int>>{{501, -3, 0}} << QList<SeatRow>{{}, {}} << false << 1;
    // 0x22 & 0x1f is 2, so this lands on seat 2 and is stored as 0x21, the same as a plain report
    // of position 2.
    QTest::newRow("only the low five bits are the seat")
        << false << QList<QList<int>>{{501, 0x22, 0}} << QList<SeatRow>{{}, {501, 0x21, 0, {}}} << false << 1;
    // 999 is not in the population, and the report does not even cause a signal.
    QTest::newRow("a stranger is ignored")
        << false << QList<QList<int>>{{999, 1, 0}} << QList<SeatRow>{{}, {}} << false << 0;
    QTest::newRow("a newcomer's thumbs-up seats him ready, and the table starts")
        << false << QList<QList<int>>{{501, 1, 1}, {502, 2, 1}}
        << QList<SeatRow>{{501, 0x40, 0, {}}, {502, 0x41, 0, {}}} << true << 3;
    // An empty seat can have watchers: the id stays 0 while 503 joins the list.
    QTest::newRow("running game: a watcher joins seat 1")
        << true << QList<QList<int>>{{503, -1, 0}} << QList<SeatRow>{{0, 0, 0, {503}}, {}} << true << 1;
}

void tst_TableState::seatReports()
{
    QFETCH(bool, active);
    QFETCH(QList<QList<int>>, reports);
    QFETCH(QList<SeatRow>, seats);
    QFETCH(bool, activeAfter);
    QFETCH(int, changes);
    model->setTableActive(5, active);
    // The spy starts after setTableActive(), so a signal from that preparation is not counted.
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    for (const QList<int>& r : reports)
        model->updateTableInfo(static_cast<unsigned long>(r.at(0)), 5, r.at(1), r.at(2) != 0);
    const Table* t = model->table(5);
    for (int i = 0; i < seats.size(); ++i) {
        QCOMPARE(t->seats.at(i).userId, uint64_t(seats.at(i).id));
        // The state of an empty seat is left unchecked, because rows write {} for it whatever the
        // table holds there.
        if (seats.at(i).id)
            QCOMPARE(int(t->seats.at(i).state), seats.at(i).state);
        QList<int> watchers;
        for (unsigned long w : t->seats.at(i).watchers)
            watchers << int(w);
        // Lists are compared in order, so the order in which watchers joined counts too.
        QCOMPARE(watchers, seats.at(i).watchers);
    }
    QCOMPARE(model->tableActive(5), activeAfter);
    QCOMPARE(changed.count(), changes);
    // Tables are numbered from 1 and rows from 0, so table 5 is row 4.
    for (const QList<QVariant>& signal : changed)
        QCOMPARE(signal.at(0).toModelIndex().row(), 4); // only the table's own row
    // Every other table is untouched.
    QCOMPARE(model->table(4)->seats.at(0).userId, uint64_t(0));
}

void tst_TableState::removalByABystander_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<QList<SeatRow>>("seats");
    QTest::addColumn<int>("leaver");
    QTest::addColumn<int>("minContinue");
    // True means that the table cannot go on: the players left are fewer than minContinue. With
    // two players, one leaving gives 1 >= 1, false, for a minimum of 1, and 1 < 2, true, for a
    // minimum of 2.
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("activeAfter");
    QTest::addColumn<bool>("cleared");

    const QList<SeatRow> two{{501, 0x40, 0, {}}, {502, 0x41, 0, {503}}};
    QTest::newRow("a player leaves a running game that can go on")
        << true << two << 502 << 1 << false << true << false;
    QTest::newRow("a player leaves a running game that cannot")
        << true << two << 502 << 2 << true << false << false;
    QTest::newRow("an idle table with one player left, minimum 2")
        << false << two << 501 << 2 << true << false << false;
    // Only players count towards the minimum. Both remain, so 2 >= 2 and the game runs on.
    QTest::newRow("a watcher leaves") << true << two << 503 << 2 << false << true << false;
    QTest::newRow("somebody not at the table") << true << two << 999 << 2 << false << true << false;
    // Nobody left to go on: true, as for any table that cannot continue.
    QTest::newRow("the last player leaves: the table is cleared")
        << false << QList<SeatRow>{{501, 0x20, 0, {503}}, {}} << 501 << 1 << true << false << true;
}

void tst_TableState::removalByABystander()
{
    QFETCH(bool, active);
    QFETCH(QList<SeatRow>, seats);
    QFETCH(int, leaver);
    QFETCH(int, minContinue);
    QFETCH(bool, result);
    QFETCH(bool, activeAfter);
    QFETCH(bool, cleared);
    // removeUserFromTable() takes no minimum of its own, so it is set on the lobby before the
    // call.
    lobby->setMinPlayersToContinue(minContinue);
    place(6, seats);
    model->setTableActive(6, active);
    for (int i = 0; i < seats.size(); ++i) {
        // place() filled only the seats. Without this entry the last check, that the population
        // forgot the leaver, would hold for a player even if nothing had been removed. Watchers
        // are not entered here.
        if (seats.at(i).id)
            model->population().addUserToTable(static_cast<unsigned long>(seats.at(i).id), 6, i + 1);
    }
    QCOMPARE(model->removeUserFromTable(6, static_cast<unsigned long>(leaver)), result);
    QCOMPARE(model->tableActive(6), activeAfter);
    QVERIFY(!model->isUseridAtTable(6, static_cast<unsigned long>(leaver)));
    // In the rows that are not cleared at least one human stays seated, so a count of zero tells
    // the two outcomes apart.
    QCOMPARE(model->getCountHumans(6) == 0, cleared);
    // The member is not at the table: no line of it reaches him.
    QVERIFY(root->calls.isEmpty());
    QCOMPARE(model->tableChat().getTableChatLineCount(), 0);
    // The population forgets the leaver there.
    QVERIFY(model->population().getTableList(static_cast<unsigned long>(leaver), 10).isEmpty());
}

void tst_TableState::options_data()
{
    QTest::addColumn<QList<SeatRow>>("seats");
    QTest::addColumn<QList<QList<int>>>("changes"); // user, seat, options; seat 0: updatePlayerInfo
    // The table's own combined value includes bots' options; playersOptions leaves them out.
    QTest::addColumn<int>("combined");
    QTest::addColumn<int>("playersOptions");
    QTest::addColumn<int>("annOptions");
    QTest::addColumn<bool>("ignoresKibbers");

    const QList<SeatRow> pair{{501, 0x20, 0, {503}}, {502, 0x21, 0, {}}};
    QTest::newRow("one player forbids watchers") << pair << QList<QList<int>>{{501, 1, 0x1}} << 0x1 << 0x1 << 0x1
                                                 << false;
    // The seats' options are joined bit by bit: 0x1 | 0x4 = 0x5. The rows that expect watchers to
    // be ignored are the ones with 0x4 set; 0x1, 0x2 or 0x8 alone does not do it.
    QTest::newRow("both players, two bits") << pair << QList<QList<int>>{{501, 1, 0x1}, {502, 2, 0x4}} << 0x5 << 0x5
                                            << 0x1 << true;
    QTest::newRow("a seat beyond the table is ignored")
        << pair << QList<QList<int>>{{501, 3, 0x8}, {501, -1, 0x8}} << 0 << 0 << 0 << false;
    // No seat is given, so the one bob holds, seat 2, must be found from his id. Ann's options
    // stay 0.
    QTest::newRow("player info goes to the seat the user holds")
        << pair << QList<QList<int>>{{502, 0, 0x2}} << 0x2 << 0x2 << 0 << false;
    QTest::newRow("a watcher's player info changes no seat")
        << pair << QList<QList<int>>{{503, 0, 0x8}} << 0 << 0 << 0 << false;
    // kBot does not fit an int and becomes -2147483648 here; the expected game line is built from
    // that same int. Ann is not at this table, so her options are 0.
    QTest::newRow("bots' options do not count for the table")
        << QList<SeatRow>{{kBot, 0x40, 0, {}}, {502, 0x21, 0, {}}} << QList<QList<int>>{{int(kBot), 1, 0x8}} << 0x8
        << 0 << 0 << false;
    // 0x10004 & 0xffff is 0x4 in the combined value, while the players' and ann's own options keep
    // the high bit.
    QTest::newRow("only the low 16 bits combine")
        << pair << QList<QList<int>>{{501, 1, 0x10004}} << 0x4 << 0x10004 << 0x10004 << true;
}

void tst_TableState::options()
{
    QFETCH(QList<SeatRow>, seats);
    QFETCH(QList<QList<int>>, changes);
    QFETCH(int, combined);
    QFETCH(int, playersOptions);
    QFETCH(int, annOptions);
    QFETCH(bool, ignoresKibbers);
    place(7, seats);
    QStringList log;
    auto* game = new RecordingGame(&log, "g");
    lobby->setGamePointer(7, game);
    QStringList told;
    for (const QList<int>& c : changes) {
        if (c.at(1) == 0) {
            // Seat 0 in a row stands for player info, which goes in through the lobby. No game
            // line is expected for it, hence the continue.
            lobby->Rcv_OptionsChanged(c.at(0), 7, 0, c.at(2));
            continue;
        }
        model->optionsChanged(c.at(0), 7, c.at(1), c.at(2));
        // Changes for seats 3 and -1 are still sent to the model above but add nothing to the
        // expected log.
        if (c.at(1) >= 1 && c.at(1) <= 2)
            told << QStringLiteral("g OnOptionsChanged(%1,%2,%3)").arg(c.at(0)).arg(c.at(1)).arg(c.at(2));
    }
    QCOMPARE(int(model->table(7)->tableOptions), combined);
    QCOMPARE(int(model->GetTableOptions(7)), playersOptions);
    QCOMPARE(int(model->GetOptions(7, 501)), annOptions);
    QCOMPARE(model->GetOptions(7, 503), 0u); // a watcher has none
    QCOMPARE(model->ignoreKibbersAtTable(7), ignoresKibbers);
    // The game hears of each change the table took, and of nothing else,
    // once its owner hands over what came for it.
    QCoreApplication::sendPostedEvents(&lobby->tableGames());
    // An empty list is a real expectation here: for refused changes and player info the log must
    // stay empty.
    QCOMPARE(log, told);
}

void tst_TableState::menuQuestions_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<QList<SeatRow>>("seats");
    QTest::addColumn<int>("seat");
    QTest::addColumn<bool>("available");
    QTest::addColumn<bool>("kibbitzable");
    QTest::addColumn<bool>("bot");
    QTest::addColumn<bool>("seatActive");

    QTest::newRow("empty seat, idle") << false << QList<SeatRow>{{}, {}} << 1 << true << false << false << false;
    QTest::newRow("player, idle") << false << QList<SeatRow>{{501, 0x20, 0, {}}, {}} << 1 << false << false << false
                                  << true;
    // Beside the idle row above, the running game is what makes an occupied seat kibbitzable.
    QTest::newRow("player, running") << true << QList<SeatRow>{{501, 0x40, 0, {}}, {}} << 1 << false << true
                                     << false << true;
    // A bot's seat counts as available even while the game runs, but there is no watching a bot.
    // The seat is still active, since somebody holds it.
    QTest::newRow("bot, running") << true << QList<SeatRow>{{kBot, 0x40, 0, {}}, {}} << 1 << true << false << true
                                  << true;
    QTest::newRow("reserved, running") << true << QList<SeatRow>{{kReserved, 0x40, 0, {}}, {}} << 1 << true
                                       << false << false << true;
    // Ann sits at seat 1 in this row and the next, so a seat number wrongly moved into range would
    // show up as a yes.
    QTest::newRow("seat 0") << true << QList<SeatRow>{{501, 0x40, 0, {}}, {}} << 0 << false << false << false
                            << false;
    QTest::newRow("seat beyond the table") << true << QList<SeatRow>{{501, 0x40, 0, {}}, {}} << 3 << false << false
                                           << false << false;
}

void tst_TableState::menuQuestions()
{
    QFETCH(bool, active);
    QFETCH(QList<SeatRow>, seats);
    QFETCH(int, seat);
    QFETCH(bool, available);
    QFETCH(bool, kibbitzable);
    QFETCH(bool, bot);
    QFETCH(bool, seatActive);
    place(8, seats);
    model->setTableActive(8, active);
    QCOMPARE(model->seatAvailable(8, seat), available);
    QCOMPARE(model->kibbitzable(8, seat), kibbitzable);
    QCOMPARE(model->botSitting(8, seat), bot);
    QCOMPARE(model->seatActive(8, seat), seatActive);
    // Without a room nobody is the member.
    QVERIFY(!model->isSitting(8, seat));
    // No seat is the member's own here, whatever the row placed, so these three hold for each row
    // alike.
    QVERIFY(!model->isSittingAndNotStarted(8, seat));
    QVERIFY(!model->isPlaying(8));
    // A table the room does not have answers no to everything.
    QVERIFY(!model->seatAvailable(13, 1));
    QVERIFY(!model->kibbitzable(0, 1));
}

void tst_TableState::reconnectNotice()
{
    QStringList log;
    // Games at tables 3, 5 and 7; the member seated at 3, watching seat 2
    // at 5 (and seat 1 before it), nowhere at 7.
    for (int table : {7, 5, 3})
        lobby->setGamePointer(table, new RecordingGame(&log, QStringLiteral("g%1").arg(table)));
    place(3, {{502, 0x40, 0, {}}, {501, 0x41, 0, {}}});
    // Ann watches both seats; the notice carries the later one, seat 2, as -2.
    place(5, {{502, 0x40, 0, {501}}, {503, 0x41, 0, {501}}});
    place(7, {{502, 0x40, 0, {}}, {503, 0x41, 0, {}}});
    place(9, {{501, 0x40, 0, {}}, {}}); // no game there
    lobby->Rcv_UserReconnected(501, 0);
    QCoreApplication::sendPostedEvents(&lobby->tableGames());
    // A player's seat is given as a positive number and a watched seat as a negative one. g7 is
    // absent because ann is not at its table, and table 9 adds nothing because it has no game.
    QCOMPARE(log, (QStringList{"g3 UserReconnect(501,ann,2)", "g5 UserReconnect(501,ann,-2)"}));
    log.clear();
    // 999 is not in the population and sits nowhere, so no game hears of the return.
    lobby->Rcv_UserReconnected(999, 0);
    QCoreApplication::sendPostedEvents(&lobby->tableGames());
    QVERIFY(log.isEmpty());
}

void tst_TableState::entryAndExitLines_data()
{
    QTest::addColumn<int>("chatOptions");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("tables");
    QTest::addColumn<bool>("initialised");
    QTest::addColumn<int>("enterLines");
    // Lines shown through the root, Enters and Exits together. A newcomer with entry lines on
    // gives 1 + 1 = 2.
    QTest::addColumn<int>("shown");

    QTest::newRow("entry lines on, a newcomer") << 0x20 << false << QByteArray() << true << 1 << 2;
    // The Enters line is still stored in the chat list, but nothing is shown until the lobby is
    // initialised, not even the Exits line.
    QTest::newRow("entry lines on, before the room is all there") << 0x20 << false << QByteArray() << false << 1 << 0;
    QTest::newRow("entry lines off") << 0x00 << false << QByteArray() << true << 0 << 1;
    QTest::newRow("already present") << 0x20 << true << QByteArray() << true << 0 << 1;
    // The length is given because the data holds zero bytes, where a plain C string would end.
    QTest::newRow("arriving at a table") << 0x20 << false << QByteArray("\x02\x21\x00\x00", 4) << true << 0 << 1;
}

void tst_TableState::entryAndExitLines()
{
    QFETCH(int, chatOptions);
    QFETCH(bool, present);
    QFETCH(QByteArray, tables);
    QFETCH(bool, initialised);
    QFETCH(int, enterLines);
    QFETCH(int, shown);
    lobby->chatOptions = uint16_t(chatOptions);
    lobby->lobbyInitialized = initialised;
    // The user must be in the population before UserEnter(), since that is what suppresses the
    // line.
    if (present)
        member(600, "dee");
    // An empty array is passed as a null pointer with size 0, because data() on an empty
    // QByteArray is not null. The casts are there because the name parameter is a plain char*.
    lobby->UserEnter(600, const_cast<char*>("dee"), tables.isEmpty() ? nullptr : tables.data(), tables.size(), 0, 0,
                     3, 16, 0, 0, 0, 0);
    QCOMPARE(model->lobbyChat().retrieveAllLobbyChatList().count("Enters"), enterLines);
    // The Exits line does not depend on the chat options; a stranger's exit
    // writes nothing.
    lobby->UserExit(777, const_cast<char*>("nobody"), 0);
    lobby->UserExit(600, const_cast<char*>("dee"), 0);
    // Exactly one in each row: 600 leaves once, and the stranger 777 adds none. It also holds
    // before initialisation, as this counts stored lines, not shown ones.
    QCOMPARE(model->lobbyChat().retrieveAllLobbyChatList().count("Exits"), 1);
    QVERIFY(!model->inLobby(600));
    QCOMPARE(root->calls.size(), shown);
    for (const QString& call : qAsConst(root->calls))
        QVERIFY(call.startsWith("addTextToLobby("));
}

void tst_TableState::tableChatIsBounded()
{
    tableChatList& chat = model->tableChat();
    const int bound = tableChatList::kMaxLinesPerTable;
    // Declared in the test so that it is destroyed on return, before cleanup() deletes the model
    // whose chat it watches.
    std::unique_ptr<QAbstractItemModelTester> chatTester;
    for (int i = 0; i < bound + 20; ++i) {
        // Watched from just before the bound on: the removals must be told
        // (watching every insert of the filling costs n squared).
        if (i == bound - 2)
            chatTester.reset(new QAbstractItemModelTester(&chat, QAbstractItemModelTester::FailureReportingMode::QtTest));
        chat.addtoTableChatList(3, 501, "ann", QStringLiteral("line %1").arg(i), 0, 3, 0, false);
        // A quiet table gets a line at 0, 50, 100 and so on, mixed in with the busy one. A bound
        // applied to the whole list instead of to each table would lose some of these.
        if (i % 50 == 0)
            chat.addtoTableChatList(4, 502, "bob", QStringLiteral("other %1").arg(i), 0, 3, 0, false);
    }
    int three = 0;
    int four = 0;
    QString first;
    for (int row = 0; row < chat.rowCount(); ++row) {
        const int table = chat.data(chat.index(row), tableChatList::TableNumberRole).toInt();
        // Rows run from oldest to newest, so the first match is the oldest line kept for table 3.
        if (table == 3 && first.isEmpty())
            first = chat.data(chat.index(row), tableChatList::TableChatLineRole).toString();
        three += table == 3;
        four += table == 4;
    }
    QCOMPARE(three, bound);
    // The division rounds up, because i = 0 also writes a line. With a bound of 200, say, 220
    // turns write at 0, 50, 100, 150 and 200: (220 + 49) / 50 = 5.
    QCOMPARE(four, (bound + 20 + 49) / 50);
    // The oldest lines of the busy table went; the other table kept all.
    QVERIFY(first.contains("line 20"));
    // Clearing takes out table 3's lines alone, so exactly the other table's lines are left.
    chat.clearTableChat(3);
    QCOMPARE(chat.rowCount(), four);
    // A table that was cleared after reaching its bound must accept lines again.
    chat.addtoTableChatList(3, 501, "ann", "again", 0, 3, 0, false);
    QCOMPARE(chat.rowCount(), four + 1);
}

// Supplies main() and the application object. The moc file has to be included after the class,
// because a Q_OBJECT class defined in a source file has no header for moc to process.
QTEST_MAIN(tst_TableState)
#include "tst_tablestate.moc"
