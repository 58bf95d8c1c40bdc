// The table and seat records: a new table, seat numbers of players and
// watchers, computer players, removals, boot votes and copies. Seats outside
// the table are ignored by every operation (the suite runs under the
// sanitizers, which catch any read or shift past the seats).

#include "table.h"

#include <QtTest>

// Exercises Table and Seat by writing ids, watchers and masks straight into the seats list,
// calling an operation and reading the records back. Seat arguments count from 1 while the list is
// indexed from 0, so seat n is seats[n - 1]. The class holds no data of its own and each case
// builds the records it needs, so the cases do not depend on their order. Slots ending in _data
// supply the rows that Qt Test feeds to the slot of the same name. The masks expected by the vote
// cases follow from the seat-to-bit mapping that voteBits pins down.
class tst_Table : public QObject
{
    Q_OBJECT

private slots:
    void newTable();
    void seatNumbers_data();
    void seatNumbers();
    void presenceQueries();
    void computerPlayers();
    void removeOnlySeatedClearsTable();
    void removeOneOfTwoWatchers();
    void removeAbsentFromEmptyTable();
    void removeKeepsOtherChairs();
    void updateUserIdAtTable_data();
    void updateUserIdAtTable();
    void chairSettings();
    void voteBits_data();
    void voteBits();
    void votesOnTwoSeats();
    void votesOnFourSeats();
    void votesIgnoreComputerAndReserved();
    void outOfRangeSeats_data();
    void outOfRangeSeats();
    void resetVoteAndClearTable();
    void copiesAreIndependent();
    void addKibber();
    void usersAtTable();
    void shortSeatListIsNotWalkedPast();
};

void tst_Table::newTable()
{
    const Table t(2);
    QCOMPARE(t.numSeats, 2);
    QCOMPARE(t.seats.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(t.seats.at(i).userId, uint64_t(0));
        // A fresh seat's state is its own index, so chair 2 starts with 1 and not 0. Removing a
        // player sets the state to 0 instead, as removeKeepsOtherChairs shows.
        QCOMPARE(t.seats.at(i).state, uint32_t(i));
        QCOMPARE(t.seats.at(i).options, uint32_t(0));
        QCOMPARE(t.seats.at(i).voteMask, uint32_t(0));
        QCOMPARE(t.seats.at(i).chairSetting, 1);
        QVERIFY(t.seats.at(i).watchers.isEmpty());
    }
    QVERIFY(!t.active);
    QVERIFY(!t.getActiveState());
    QCOMPARE(t.tableOptions, uint16_t(0));
    QCOMPARE(t.lastOptionBits, uint16_t(0));
    QCOMPARE(t.gagged, uint8_t(0));
    QVERIFY(t.bootVoteText.isEmpty());
    QCOMPARE(t.getSeatNumber(42), 0);
    QCOMPARE(t.getSeatNumber(0x80000000ul), 0);
    QCOMPARE(t.useridAtTableSeat(0), 0ul);
    QCOMPARE(t.useridAtTableSeat(3), 0ul);
    QCOMPARE(t.numPlayersAtATable(), 0);

    // A count of zero or less must give an empty list, so that loops over the seats have nothing
    // to visit.
    const Table none(0);
    QVERIFY(none.seats.isEmpty());
    const Table negative(-3);
    QVERIFY(negative.seats.isEmpty());
    // Id 0 is what an empty seat holds, yet with no seats there is nothing to match and the answer
    // is 0.
    QCOMPARE(negative.getSeatNumber(0), 0);
}

// The sign of the answer tells the roles apart: sitting at chair 2 gives 2, watching there gives
// -2, and 0 means neither. A seat wins over watching whichever chair comes first, so the search
// may not stop at the first chair that lists the id as a watcher.
void tst_Table::seatNumbers_data()
{
    QTest::addColumn<int>("sitAt");      // 0: does not sit
    QTest::addColumn<int>("watchAt");    // 0: does not watch
    QTest::addColumn<int>("expected");
    QTest::newRow("sits at 1") << 1 << 0 << 1;
    QTest::newRow("watches at 2") << 0 << 2 << -2;
    QTest::newRow("watches at 1 and sits at 2") << 2 << 1 << 2;
    QTest::newRow("sits at 1 and watches at 2") << 1 << 2 << 1;
    QTest::newRow("nowhere") << 0 << 0 << 0;
}

void tst_Table::seatNumbers()
{
    QFETCH(int, sitAt);
    QFETCH(int, watchAt);
    QFETCH(int, expected);
    Table t(2);
    const unsigned long id = 77;
    if (sitAt)
        t.seats[sitAt - 1].userId = id;
    if (watchAt)
        t.seats[watchAt - 1].watchers.append(id);
    QCOMPARE(t.getSeatNumber(id), expected);
}

// Unlike getSeatNumber, these two queries give a seat no preference: the first chair that knows
// the id in either role decides both answers.
void tst_Table::presenceQueries()
{
    Table t(2);
    t.seats[0].userId = 10;
    t.seats[1].watchers = {20};
    QVERIFY(t.isUserIDAtTable(10));
    QVERIFY(!t.isUserIDAtTable(20));
    QVERIFY(!t.isKibberIDAtTable(10));
    QVERIFY(t.isKibberIDAtTable(20));
    QVERIFY(!t.isKibberIDAtTable(30));
    QVERIFY(!t.isUserIDAtTable(30));
    // A watcher listed at chair 1 ends the walk before his own chair.
    Table u(2);
    u.seats[0].watchers = {5};
    u.seats[1].userId = 5;
    QVERIFY(!u.isUserIDAtTable(5));
    QVERIFY(u.isKibberIDAtTable(5));
    // A seat of his own at chair 1 ends the walk before his watching.
    Table v(2);
    v.seats[0].userId = 5;
    v.seats[1].watchers = {5};
    QVERIFY(!v.isKibberIDAtTable(5));
}

// A computer player and a reserved seat both count as occupied, and getNumberHumansCount includes
// the computer player too. Only the computer player's id makes isABot true.
void tst_Table::computerPlayers()
{
    Table t(2);
    t.seats[0].userId = 10;
    t.seats[1].userId = Seat::kComputerPlayer;
    QCOMPARE(t.numPlayersAtATable(), 2);
    QCOMPARE(t.getNumberHumansCount(), 2);
    QVERIFY(t.isABot(2));
    QVERIFY(!t.isABot(1));
    t.seats[1].userId = Seat::kReservedPlayer;
    QVERIFY(!t.isABot(2));
    QCOMPARE(t.numPlayersAtATable(), 2);
}

// Once the last seated player goes, the whole table is reset, and that drops the watchers of every
// chair, including those at a chair where nobody sat.
void tst_Table::removeOnlySeatedClearsTable()
{
    Table t(2);
    t.seats[0].userId = 10;
    t.seats[0].state = 0x40;
    t.seats[0].watchers = {1, 2};
    t.seats[1].watchers = {3};
    t.active = true;
    t.lastOptionBits = 3;
    t.gagged = 1;
    QVERIFY(t.removeFromTable(10));
    for (const Seat& s : qAsConst(t.seats)) {
        QCOMPARE(s.userId, uint64_t(0));
        QVERIFY(s.watchers.isEmpty());
    }
    QVERIFY(!t.active);
    QCOMPARE(t.lastOptionBits, uint16_t(0));
    QCOMPARE(t.gagged, uint8_t(0));
}

void tst_Table::removeOneOfTwoWatchers()
{
    Table t(2);
    t.seats[0].userId = 10;
    // The id is listed twice on purpose: removal has to take out every occurrence, not just the
    // first. The player at chair 1 keeps the table from being cleared.
    t.seats[1].watchers = {20, 21, 20};
    QVERIFY(t.removeFromTable(20));
    QCOMPARE(t.seats[1].watchers, (QList<unsigned long>{21}));
    QCOMPARE(t.seats[0].userId, uint64_t(10));
}

// The return value tells only whether the id was found. A table with nobody seated is cleared even
// when it was not, so false does not mean that nothing changed.
void tst_Table::removeAbsentFromEmptyTable()
{
    Table t(2);
    t.seats[0].watchers = {4};
    t.active = true;
    QVERIFY(!t.removeFromTable(99));
    QVERIFY(t.seats[0].watchers.isEmpty());
    QVERIFY(!t.active);
}

// With another player still seated, only the leaver's chair returns to its defaults, and the table
// stays active.
void tst_Table::removeKeepsOtherChairs()
{
    Table t(4);
    t.seats[0].userId = 10;
    t.seats[1].userId = 11;
    t.seats[1].state = 0x21;
    t.seats[1].options = 7;
    t.seats[1].voteMask = 5;
    t.seats[1].chairSetting = 3;
    t.seats[1].watchers = {30};
    t.active = true;
    QVERIFY(t.removeFromTable(11));
    const Seat& s = t.seats.at(1);
    QCOMPARE(s.userId, uint64_t(0));
    QCOMPARE(s.state, uint32_t(0));
    QCOMPARE(s.options, uint32_t(0));
    QCOMPARE(s.voteMask, uint32_t(0));
    QCOMPARE(s.chairSetting, 1);
    QCOMPARE(s.watchers, (QList<unsigned long>{30})); // a chair's watchers stay
    QVERIFY(t.active);
    QCOMPARE(t.seats.at(0).userId, uint64_t(10));
}

void tst_Table::updateUserIdAtTable_data()
{
    QTest::addColumn<int>("seats");
    QTest::addColumn<int>("seat");
    QTest::addColumn<bool>("stored");
    QTest::newRow("seat 2 of 2") << 2 << 2 << true;
    QTest::newRow("seat 1 of 2") << 2 << 1 << true;
    QTest::newRow("seat 3 of 2") << 2 << 3 << false;
    // The table's size is not the only limit: on a table of six, seat 4 is stored but seat 5 is
    // refused.
    QTest::newRow("seat 5 of 6") << 6 << 5 << false;
    QTest::newRow("seat 4 of 6") << 6 << 4 << true;
    QTest::newRow("seat 0") << 2 << 0 << false;
    QTest::newRow("seat -1") << 2 << -1 << false;
}

void tst_Table::updateUserIdAtTable()
{
    QFETCH(int, seats);
    QFETCH(int, seat);
    QFETCH(bool, stored);
    Table t(seats);
    const Table before = t;
    QCOMPARE(t.updateUserIdAtTable(seat, 55), stored);
    if (stored)
        QCOMPARE(t.useridAtTableSeat(seat), 55ul);
    for (int i = 0; i < seats; ++i) {
        if (i != seat - 1 || !stored)
            QCOMPARE(t.seats.at(i).userId, before.seats.at(i).userId);
    }
}

// A chair starts with setting 1, so the 0 returned for a seat outside the table cannot be mistaken
// for an untouched chair.
void tst_Table::chairSettings()
{
    Table t(2);
    t.setChairSetting(2, 9);
    QCOMPARE(t.getChairSetting(2), 9);
    t.setChairSetting(3, 9);
    t.setChairSetting(0, 9);
    QCOMPARE(t.getChairSetting(3), 0);
    QCOMPARE(t.getChairSetting(0), 0);
    QCOMPARE(t.getChairSetting(1), 1);
}

// The bit number is seat - 2, wrapped at 32: seat 2 has bit 0, seat 4 has bit 2, and seat 1 wraps
// round to bit 31. Seat 33 lands on bit 31 as well, so a mask can tell at most 32 seats apart.
void tst_Table::voteBits_data()
{
    QTest::addColumn<int>("seat");
    QTest::addColumn<uint>("bit");
    QTest::newRow("seat 1") << 1 << 0x80000000u;
    QTest::newRow("seat 2") << 2 << 0x1u;
    QTest::newRow("seat 3") << 3 << 0x2u;
    QTest::newRow("seat 4") << 4 << 0x4u;
    QTest::newRow("seat 32") << 32 << 0x40000000u;
    QTest::newRow("seat 33") << 33 << 0x80000000u;
}

void tst_Table::voteBits()
{
    QFETCH(int, seat);
    QFETCH(uint, bit);
    QCOMPARE(Table::voteBit(seat), uint32_t(bit));
}

// initVotes fills the target's mask with ones and clears the bit of each player who may vote;
// setVote sets the voter's bit again. A full mask therefore means that no vote is awaited. Here
// seat 1 is the only voter, so just bit 31 is cleared.
void tst_Table::votesOnTwoSeats()
{
    Table t(2);
    t.seats[0].userId = 10;
    t.seats[1].userId = 11;
    t.initVotes(2);
    QCOMPARE(t.seats.at(1).voteMask, 0x7FFFFFFFu);
    // Only the named seat is prepared. The other keeps the 0 of a new table, which is different
    // from the full mask of a finished vote.
    QCOMPARE(t.seats.at(0).voteMask, 0u);
    t.setVote(10, 0, 2, 0);
    QCOMPARE(t.seats.at(1).voteMask, 0xFFFFFFFFu);
    // A voter who sits nowhere changes nothing.
    t.initVotes(2);
    t.setVote(99, 0, 2, 0);
    QCOMPARE(t.seats.at(1).voteMask, 0x7FFFFFFFu);
}

void tst_Table::votesOnFourSeats()
{
    Table t(4);
    for (int i = 0; i < 4; ++i)
        t.seats[i].userId = 10 + i;
    t.initVotes(1);
    // Seats 2, 3 and 4 vote: bits 0, 1, 2 cleared.
    QCOMPARE(t.seats.at(0).voteMask, 0xFFFFFFF8u);
    // Id 12 sits at seat 3, whose bit is 0x2, so 0xFFFFFFF8 becomes 0xFFFFFFFA.
    t.setVote(12, 0, 1, 0);
    QCOMPARE(t.seats.at(0).voteMask, 0xFFFFFFFAu);
    // Seat 2 adds 0x1, giving 0xFFFFFFFB, and seat 4 adds 0x4, which fills the mask.
    t.setVote(11, 0, 1, 0);
    t.setVote(13, 0, 1, 0);
    QCOMPARE(t.seats.at(0).voteMask, 0xFFFFFFFFu);
    t.initVotes(4);
    // Seats 1, 2 and 3 own bits 31, 0 and 1, together 0x80000003. The target's own bit 2 stays
    // set, because nobody votes on himself.
    QCOMPARE(t.seats.at(3).voteMask, 0x7FFFFFFCu);
}

void tst_Table::votesIgnoreComputerAndReserved()
{
    Table t(4);
    t.seats[0].userId = 10;
    t.seats[1].userId = Seat::kComputerPlayer;
    t.seats[2].userId = Seat::kReservedPlayer;
    t.seats[3].userId = 0;
    t.initVotes(1);
    // None of the other three chairs holds a voter, so no bit is cleared and the mask is full from
    // the start.
    QCOMPARE(t.seats.at(0).voteMask, 0xFFFFFFFFu);
    t.initVotes(2);
    // The target may be a computer player: its mask is still prepared, with the one human at seat
    // 1 awaited.
    QCOMPARE(t.seats.at(1).voteMask, 0x7FFFFFFFu);
}

void tst_Table::outOfRangeSeats_data()
{
    QTest::addColumn<int>("seat");
    QTest::newRow("0") << 0;
    QTest::newRow("-1") << -1;
    QTest::newRow("3") << 3;
    // Seat 33 shares its vote bit with seat 1, so a valid-looking bit proves nothing; the seat
    // number itself has to be checked.
    QTest::newRow("33") << 33;
    QTest::newRow("-33") << -33;
    // Subtracting 1 from the smallest int overflows, so the range check has to come before the
    // list index is computed.
    QTest::newRow("min") << std::numeric_limits<int>::min();
    QTest::newRow("max") << std::numeric_limits<int>::max();
}

void tst_Table::outOfRangeSeats()
{
    QFETCH(int, seat);
    Table t(2);
    t.seats[0].userId = 10;
    t.seats[1].userId = 11;
    // Distinct masks that are neither 0 nor full make a stray initVotes, setVote or resetVote on
    // either chair visible.
    t.seats[0].voteMask = 0x1234;
    t.seats[1].voteMask = 0x5678;
    t.bootVoteText = QStringLiteral("a voted to boot b.\n");
    const Table before = t;
    t.initVotes(seat);
    // The voter is really seated, so the bad target seat is the only reason for the vote to be
    // ignored.
    t.setVote(10, 0, seat, 0);
    t.resetVote(seat);
    t.setChairSetting(seat, 5);
    QCOMPARE(t.getChairSetting(seat), 0);
    QCOMPARE(t.useridAtTableSeat(seat), 0ul);
    QVERIFY(!t.isABot(seat));
    QVERIFY(!t.updateUserIdAtTable(seat, 3));
    QCOMPARE(t.bootVoteText, before.bootVoteText);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(t.seats.at(i).voteMask, before.seats.at(i).voteMask);
        QCOMPARE(t.seats.at(i).chairSetting, before.seats.at(i).chairSetting);
        QCOMPARE(t.seats.at(i).userId, before.seats.at(i).userId);
    }
}

// clearTable zeroes the vote masks but leaves the boot text standing, while resetVote clears both.
// Code that needs the text gone cannot rely on clearTable.
void tst_Table::resetVoteAndClearTable()
{
    Table t(2);
    t.seats[0].userId = 10;
    t.seats[1].userId = 11;
    t.initVotes(1);
    t.bootVoteText = QStringLiteral("ann voted to boot bob.\n");
    t.clearTable();
    QCOMPARE(t.bootVoteText, QStringLiteral("ann voted to boot bob.\n"));
    QCOMPARE(t.seats.at(0).voteMask, 0u);
    t.seats[0].userId = 10;
    t.seats[1].userId = 11;
    t.initVotes(1);
    t.resetVote(1);
    QCOMPARE(t.seats.at(0).voteMask, 0u);
    QVERIFY(t.bootVoteText.isEmpty());
}

// Qt containers share their data until one copy is written to, so each write here must detach the
// seats and the watcher lists inside them. The same table is appended twice to check this between
// elements of one list as well.
void tst_Table::copiesAreIndependent()
{
    Table first(2);
    first.seats[0].userId = 10;
    first.seats[0].watchers = {20};
    first.seats[1].userId = 11;
    QList<Table> list;
    list.append(first);
    list.append(first);
    Table copy = first;
    QVERIFY(copy.removeFromTable(10));
    copy.seats[1].watchers.append(30);
    QCOMPARE(first.seats.at(0).userId, uint64_t(10));
    QCOMPARE(first.seats.at(0).watchers, (QList<unsigned long>{20}));
    QVERIFY(first.seats.at(1).watchers.isEmpty());
    list[0].clearTable();
    QCOMPARE(list.at(1).seats.at(0).userId, uint64_t(10));
    QCOMPARE(list.at(1).seats.at(0).watchers, (QList<unsigned long>{20}));
}

// Ids are kept in the order they were added and a repeated id is dropped. The first argument does
// not affect the list: 0 and 9 both simply append.
void tst_Table::addKibber()
{
    Seat s;
    s.addKibber(0, 5);
    s.addKibber(9, 6);
    s.addKibber(0, 5);
    QCOMPARE(s.watchers, (QList<unsigned long>{5, 6}));
}

// One match between the given ids and the seats is enough, so an empty list of ids gives false.
void tst_Table::usersAtTable()
{
    Table t(2);
    t.seats[0].userId = 10;
    QVERIFY(t.usersAtTable({3, 10}));
    QVERIFY(!t.usersAtTable({3, 4}));
    QVERIFY(t.usersAtTable({0})); // an empty seat holds id 0
    QVERIFY(!t.usersAtTable({}));
}

void tst_Table::shortSeatListIsNotWalkedPast()
{
    Table t(4);
    // The table is made for four seats but now lists three, so seat 4 passes a check against the
    // original count and only the list's real size can rule it out.
    t.seats.removeLast();
    t.seats[0].userId = 10;
    QCOMPARE(t.getChairSetting(4), 0);
    t.initVotes(4);
    t.setVote(10, 0, 4, 0);
    t.resetVote(4);
    QCOMPARE(t.getSeatNumber(10), 1);
    QVERIFY(t.removeFromTable(10));
    t.clearTable();
    // Clearing resets the chairs that exist and does not add the missing one back.
    QCOMPARE(t.seats.size(), 3);
}

// No application object is created, so cases added here cannot rely on an event loop.
QTEST_APPLESS_MAIN(tst_Table)
#include "tst_table.moc"
