// The lobby window's population and presence reports, handed to it as the
// room connection's poll hands them: entry table data read in whole 4-byte
// entries, the seat byte, exits, the rating order, moderation and friend
// lists, the room type's grouping, and the window's yes/no/cancel prompt.

#include "boxanswers.h"
#include "modalboxes.h"
#include "zanimageprovider.h"
#include "zanmobilelobby.h"
#include "zantableindex.h"

#include <QPushButton>
#include <QtTest>

namespace {

// Feeds a lobby window the calls its room connection would make and checks what they leave in the
// table model, its population list and the lobby's own pending starts. The fixture links a new
// lobby, model and image provider before each test through shared member pointers, so no test sees
// another's members. Tests with a matching data slot run once per row. The prompt test swaps in an
// answering object for the real message box, which returns a chosen button and keeps a copy of
// what the box showed.
class CountingBoxes : public MessageBoxAnswers
{
public:
    // Returned unchanged to the prompt, so a test can also hand back NoButton, which no click on a
    // standard button gives.
    int answer = QMessageBox::Yes;
    QMessageBox::StandardButtons buttons;
    // Starts as true so that the check for no default button fails if no box was ever answered.
    bool hadDefault = true;
    QString title;
    QString text;
    int answerBox(QMessageBox& box) override
    {
        buttons = box.standardButtons();
        hadDefault = box.defaultButton() != nullptr;
        title = box.windowTitle();
        text = box.text();
        return answer;
    }
};

// Takes ints so that values from 0x80 up can be written plainly; each is narrowed to one byte with
// its bits kept, so 0xFF becomes the byte FF.
QByteArray entries(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(char(b));
    return out;
}

} // namespace

class tst_LobbyEvents : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void seatByte_data();
    void seatByte();
    void entryTableData_data();
    void entryTableData();
    void enteringWithTables();
    void exits();
    void ratingOrder();
    void movingModeratedNodes_data();
    void movingModeratedNodes();
    void roomTypeGrouping();
    void friendLists();
    void yesNoCancel_data();
    void yesNoCancel();

private:
    // Created in init and deleted in cleanup; the tests only borrow these pointers.
    QObject* root = nullptr;
    ZANImageProvider* provider = nullptr;
    ZANMobileLobby* lobby = nullptr;
    ZANTableIndex* model = nullptr;
};

// QtTest runs this before each test function and again before each data row.
void tst_LobbyEvents::init()
{
    root = new QObject;
    provider = new ZANImageProvider;
    provider->qmlRoot = root;
    // The global is set before the lobby and the model are built, so it is already in place while
    // they are constructed.
    zanImageProvider = provider;
    lobby = new ZANMobileLobby;
    // Two seats to a table; the refusal of seat 5 in enteringWithTables rests on this.
    model = new ZANTableIndex(2);
    // The link is made in both directions: the model learns the lobby here, and the lobby learns
    // the model on the next line.
    model->connectMobileLobby(lobby);
    lobby->setLobbyTables(model);
    provider->lobby = lobby;
    // Twelve tables, so an entry for table 40 falls outside the room.
    model->setupTableIndex(1, 12);
}

// Runs after a failed test too. The lobby goes before the model it was given, and the global is
// cleared before the provider behind it is deleted, so it never points at a freed object.
void tst_LobbyEvents::cleanup()
{
    delete lobby;
    delete model;
    zanImageProvider = nullptr;
    delete provider;
    delete root;
}

// The low bits give the seat and the higher ones are flags. In these rows the thumb is down only
// where 0x20 is set without 0x40: 0x23 gives false, while 0x63, with both, gives true.
void tst_LobbyEvents::seatByte_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("seat");
    QTest::addColumn<bool>("thumbsUp");
    QTest::newRow("0x03 bare seat") << 0x03 << 3 << true;
    QTest::newRow("0x23 seated") << 0x23 << 3 << false;
    QTest::newRow("0x43 ready") << 0x43 << 3 << true;
    QTest::newRow("0x63 seated and ready") << 0x63 << 3 << true;
    // The top bit makes the byte negative, -93 as a signed char, yet the seat must still come out
    // as 3.
    QTest::newRow("0xA3 negative") << 0xA3 << 3 << false;
    QTest::newRow("0x01") << 0x01 << 1 << true;
    QTest::newRow("0x21") << 0x21 << 1 << false;
}

void tst_LobbyEvents::seatByte()
{
    QFETCH(int, byte);
    QFETCH(int, seat);
    QFETCH(bool, thumbsUp);
    // One entry is the table, the seat byte and a 16-bit value with its low byte first, so 0x34,
    // 0x12 reads as 0x1234.
    const QByteArray data = entries({4, byte, 0x34, 0x12});
    const QList<ZANMobileLobby::EntrySeat> read = ZANMobileLobby::readEntryTables(data.constData(), data.size());
    QCOMPARE(read.size(), 1);
    QCOMPARE(read.at(0).table, 4);
    // The raw byte is kept with its sign: 0xA3 is expected as -93 and 0x63 as 99.
    QCOMPARE(read.at(0).seatByte, int(static_cast<signed char>(byte)));
    QCOMPARE(read.at(0).seat, seat);
    QCOMPARE(read.at(0).thumbsUp, thumbsUp);
    QCOMPARE(read.at(0).info, short(0x1234));
}

void tst_LobbyEvents::entryTableData_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<int>>("tables");

    // The last two bytes of the second and third entries test the sign of the 16-bit value: FF FF
    // is -1 and 00 80 is -32768.
    const QByteArray twelve = entries({1, 0x21, 1, 0, 2, 0x42, 0xFF, 0xFF, 3, 0x01, 0, 0x80});
    QTest::newRow("12 bytes: three seats") << twelve << 12 << QList<int>{1, 2, 3};
    // A length that is no multiple of 4 reads the whole entries only.
    QTest::newRow("13 bytes") << twelve + entries({9}) << 13 << QList<int>{1, 2, 3};
    QTest::newRow("15 bytes") << twelve + entries({9, 0x21, 0}) << 15 << QList<int>{1, 2, 3};
    QTest::newRow("3 bytes") << twelve.left(3) << 3 << QList<int>{};
    QTest::newRow("length 0") << twelve << 0 << QList<int>{};
    QTest::newRow("negative length") << twelve << -4 << QList<int>{};
}

void tst_LobbyEvents::entryTableData()
{
    QFETCH(QByteArray, data);
    QFETCH(int, length);
    QFETCH(QList<int>, tables);
    // Only `length` bytes exist: a copy of exactly that size lets the
    // sanitizer catch any read past it.
    QByteArray exact = data.left(qMax(length, 0));
    // At least one byte is allocated, so a length of zero or below still passes a real pointer and
    // the empty result comes from the length alone.
    std::unique_ptr<char[]> bytes(new char[size_t(qMax(length, 1))]);
    memcpy(bytes.get(), exact.constData(), size_t(exact.size()));
    QList<int> read;
    for (const ZANMobileLobby::EntrySeat& s : ZANMobileLobby::readEntryTables(bytes.get(), length))
        read << s.table;
    QCOMPARE(read, tables);
    // Only the rows of 12 bytes and more hold the second and third entries that are indexed here.
    if (length >= 12) {
        const QList<ZANMobileLobby::EntrySeat> seats = ZANMobileLobby::readEntryTables(bytes.get(), length);
        QCOMPARE(seats.at(1).info, short(-1));
        QCOMPARE(seats.at(2).info, short(-32768));
    }
    // A null pointer gives no entries even though the length would allow two.
    QVERIFY(ZANMobileLobby::readEntryTables(nullptr, 8).isEmpty());
}

void tst_LobbyEvents::enteringWithTables()
{
    QSignalSpy rows(&model->population(), &QAbstractItemModel::rowsInserted);
    // Tables 1 and 2 of the room's 12; table 40 is not in the room, seat 5
    // not at a table of two seats.
    QByteArray data = entries({1, 0x21, 0, 0, 2, 0x42, 0, 0, 40, 0x21, 0, 0, 3, 0x25, 0, 0});
    // The 16 bytes are four entries: table 1 seat 1, table 2 seat 2, table 40 seat 1 and table 3
    // seat 5. The first two are kept and the others dropped one by one, without rejecting the
    // whole report.
    lobby->UserEnter(99, const_cast<char*>("ann"), data.data(), data.size(), 0, 0, 3, 16, 0, 0, 0, 0);
    QVERIFY(lobby->loggedIn);
    QVERIFY(model->inLobby(99));
    QCOMPARE(model->population().getLobbyPlayerCount(), 1);
    QCOMPARE(lobby->pendingStarts.keys().size(), 2);
    // Kept as places, which is what a game is told later.
    QCOMPARE(lobby->pendingStarts.value(1).value(99), 1);
    QCOMPARE(lobby->pendingStarts.value(2).value(99), 2);
    QVERIFY(!lobby->pendingStarts.contains(40));
    QVERIFY(!lobby->pendingStarts.contains(3));
    // The seats are taken: seated in table 1, seated and ready in table 2.
    QCOMPARE(model->table(1)->seats.at(0).userId, uint64_t(99));
    // The state keeps the flag but counts the seat from zero: byte 0x21 becomes 0x20, and 0x42
    // becomes 0x41 in table 2. The pending starts above count places from one.
    QCOMPARE(model->table(1)->seats.at(0).state, 0x20u);
    QCOMPARE(model->table(2)->seats.at(1).userId, uint64_t(99));
    QCOMPARE(model->table(2)->seats.at(1).state, 0x41u);
    // The entry for seat 5 must not spill into another seat; user id 0 marks a free one.
    QCOMPARE(model->table(3)->seats.at(0).userId, uint64_t(0));
    // A second report keeps the place recorded first and the record.
    QByteArray again = entries({1, 0x41, 0, 0});
    lobby->UserEnter(99, const_cast<char*>("ann2"), again.data(), again.size(), 0, 0, 3, 16, 0, 0, 0, 0);
    QCOMPARE(lobby->pendingStarts.value(1).value(99), 1);
    QCOMPARE(model->population().getLobbyPlayerNamebyUserid(99), QStringLiteral("ann"));
    // A member without tables is listed too.
    lobby->UserEnter(100, const_cast<char*>("bob"), nullptr, 0, 0, 0, 3, 16, 0, 0, 0, 0);
    QCOMPARE(model->population().getLobbyPlayerCount(), 2);
    // Only a lower bound, so the test does not fix how many notices the rows are grouped into.
    QVERIFY(rows.count() >= 1);
}

void tst_LobbyEvents::exits()
{
    lobby->UserEnter(99, const_cast<char*>("ann"), nullptr, 0, 0, 0, 3, 16, 0, 0, 0, 0);
    lobby->UserExit(77, const_cast<char*>("nobody"), 0); // not in the room: nothing
    QCOMPARE(model->population().getLobbyPlayerCount(), 1);
    lobby->UserExit(99, const_cast<char*>("ann"), 0);
    QVERIFY(!model->inLobby(99));
}

// Each figure has a different value, so two swapped arguments would show up in the comparison.
void tst_LobbyEvents::ratingOrder()
{
    lobby->UserEnter(99, const_cast<char*>("ann"), nullptr, 0, 0, 0, 3, 16, 0, 0, 0, 0);
    // After the user id come rating, won, lost, draws, matches, experience and the extra figure.
    lobby->Rcv_SetPlayerRating(99, 1500, 10, 5, 2, 20, 7, 9);
    const PlayerItem p = model->population().retrievePlayerItem(99);
    QCOMPARE(p.rating, 1500);
    QCOMPARE(p.matches, 20);
    QCOMPARE(p.won, 10);
    QCOMPARE(p.lost, 5);
    QCOMPARE(p.draws, 2);
    // Not sent but derived: 20 matches less 10 won, 5 lost and 2 drawn leaves 3.
    QCOMPARE(p.unfinished, 3);
    QCOMPARE(p.experience, 7);
    QCOMPARE(p.ratingExtra, 9);
    // Read back in the reverse order.
    int a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    // The rating is the return value; the pointers receive experience, matches, won, lost, draws
    // and the extra figure, in that order.
    QCOMPARE(model->population().getPlayerRatings(99, &a, &b, &c, &d, &e, &f), 1500);
    QCOMPARE((QList<int>{a, b, c, d, e, f}), (QList<int>{7, 20, 10, 5, 2, 9}));
    lobby->Rcv_SetPlayerRanking(99, 42);
    QCOMPARE(model->population().getPlayerRanking(99), 42);
    // Unknown members change nothing.
    lobby->Rcv_SetPlayerRating(5, 1, 2, 3, 4, 5, 6, 7);
    // For an unknown member the result is 0, and null pointers are accepted for figures the caller
    // does not want.
    QCOMPARE(model->population().getPlayerRatings(5, &a, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

// The mover's own node decides first: -1 may move to any node. From node 0 the target decides,
// with -3 and -4 open and -1 closed.
void tst_LobbyEvents::movingModeratedNodes_data()
{
    QTest::addColumn<int>("myNode");
    QTest::addColumn<int>("node");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("moderating, any node") << -1 << 5 << true;
    QTest::newRow("asking, node 5") << -2 << 5 << false;
    QTest::newRow("not moderating, node -3") << 0 << -3 << true;
    QTest::newRow("not moderating, node -4") << 0 << -4 << true;
    QTest::newRow("not moderating, node -1") << 0 << -1 << false;
}

void tst_LobbyEvents::movingModeratedNodes()
{
    QFETCH(int, myNode);
    QFETCH(int, node);
    QFETCH(bool, allowed);
    lobby->UserEnter(50, const_cast<char*>("me"), nullptr, 0, 0, 0, 3, 16, 0, 0, 0, 0);
    // Puts user 50 on the node under test; the question below names 50 as the last argument, and
    // the answer depends on this node.
    lobby->Rcv_MoveTreeNode(50, short(myNode), 0);
    QCOMPARE(lobby->CanIMoveModeratedNode(77, node, 50), allowed);
}

void tst_LobbyEvents::roomTypeGrouping()
{
    lobby->Rcv_SetLobbyType(0x200);
    QVERIFY(model->population().getModerated());
    QCOMPARE(model->population().getGroupOrder(), populationList::GroupModeratedRoom);
    // The label names what choosing the entry would do, so it reads Off while moderation is on. It
    // is read from the root object that init gave the provider.
    QCOMPARE(root->property("menuModerate").toString(), QStringLiteral("Set Moderate Off"));
    // Type 0 here switches moderation off (a connect with type 0 counts as
    // moderated; this report does not).
    lobby->Rcv_SetLobbyType(0);
    QVERIFY(!model->population().getModerated());
    QCOMPARE(model->population().getGroupOrder(), populationList::GroupByLists);
    QCOMPARE(root->property("menuModerate").toString(), QStringLiteral("Set Moderate On"));
    // Without a connection the room counts as moderated.
    QVERIFY(lobby->isLobbyModerated());
}

// Each list is left again before the next is tried, so every check speaks for one list alone.
void tst_LobbyEvents::friendLists()
{
    lobby->UserEnter(60, const_cast<char*>("cat"), nullptr, 0, 0, 0, 3, 16, 0, 0, 0, 0);
    lobby->Rcv_FriendBlock(60, const_cast<char*>("cat"), 16, 0, 0, 3);
    QVERIFY(model->population().inBlockedList(60));
    lobby->Rcv_FriendUnBlock(60);
    QVERIFY(!model->population().inBlockedList(60));
    // One call serves both directions: 1 ignores and 0 lifts it. The separate pair further down
    // must reach the same list.
    lobby->Rcv_FriendIgnoreOrUnignore(60, 1);
    QVERIFY(model->population().inIgnoreList(60));
    lobby->Rcv_FriendIgnoreOrUnignore(60, 0);
    QVERIFY(!model->population().inIgnoreList(60));
    lobby->Rcv_FriendIgnore(60, const_cast<char*>("cat"), 16, 0, 0, 3);
    QVERIFY(model->population().inIgnoreList(60));
    lobby->Rcv_FriendUnIgnore(60);
    QVERIFY(!model->population().inIgnoreList(60));
    lobby->Rcv_FriendAdd(60, const_cast<char*>("cat"), const_cast<char*>("Pals"), 16, 0, 0, 3);
    QVERIFY(model->population().inAnyFriendsList(60));
    lobby->Rcv_FriendRemove(60);
    QVERIFY(!model->population().inAnyFriendsList(60));
}

// The results are the numeric values of QMessageBox's own Yes, No and Cancel. NoButton is 0 and
// must be turned into Cancel, so callers have three results to handle.
void tst_LobbyEvents::yesNoCancel_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("result");
    QTest::newRow("Yes") << int(QMessageBox::Yes) << 0x4000;
    QTest::newRow("No") << int(QMessageBox::No) << 0x10000;
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << 0x400000;
    // Closed by the window's own button: no standard button.
    QTest::newRow("closed") << int(QMessageBox::NoButton) << 0x400000;
}

void tst_LobbyEvents::yesNoCancel()
{
    QFETCH(int, answer);
    QFETCH(int, result);
    CountingBoxes boxes;
    boxes.answer = answer;
    setModalDialogs(&boxes);
    QCOMPARE(lobby->promptYesNoCancel(QStringLiteral("Title"), QStringLiteral("Take the seat?")), result);
    setModalDialogs(nullptr);
    QCOMPARE(boxes.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QVERIFY(!boxes.hadDefault);
    QCOMPARE(boxes.title, QStringLiteral("Title"));
    QCOMPARE(boxes.text, QStringLiteral("Take the seat?"));
}

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(tst_LobbyEvents)
#include "tst_lobbyevents.moc"
