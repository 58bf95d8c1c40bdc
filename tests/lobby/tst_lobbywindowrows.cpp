// The lobby window row by row, against the in-process scripted room: each
// row injects the room's events and expects what the window shows (the
// members, the room chat, a table's seats and options, what the member is
// told), or makes the window act (a chat line, a seat click) and expects
// the requests the room reads. The window starts, logs in and enters the
// room as in the program; only the pipe under its connection is in memory.
// tst_lobbywindow, tst_tableseats and tst_lobbychat keep the same behaviours
// over TCP against the scripted peer.

#include "roomrows.h"

#include "boxanswers.h"

#include <QMessageBox>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace {

constexpr uint32_t kBob = 99;
constexpr uint32_t kAnn = 100;
constexpr int kTable = 3;
// Every right but entering invisibly, the staff bit among them; and a
// member's rights: the same without the staff bit.
constexpr uint32_t kStaffPerms = 0x3FFFFFFFu;
constexpr uint32_t kMemberPerms = 0x3FFFFBFFu;

// Answers each box as the row says and notes its words; while a box stands
// open, `whileOpen` runs and says whether the room was heard meanwhile.
class OpenBoxes : public MessageBoxAnswers
{
public:
    std::function<bool()> whileOpen;
    QList<int> answers;
    QStringList shown; // "informative text|heard" or "|not heard"

protected:
    int answerBox(QMessageBox& box) override
    {
        const bool heard = whileOpen && whileOpen();
        shown << box.informativeText() + (heard ? QStringLiteral("|heard") : QStringLiteral("|not heard"));
        return answers.isEmpty() ? int(QMessageBox::Ok) : answers.takeFirst();
    }
};

// Runs each box as the program's service does, the event loop going on
// while it is open (`whileOpen`), and notes each box's words and how many
// boxes stood open at once.
class NestingBoxes : public MessageBoxAnswers
{
public:
    std::function<void()> whileOpen;
    QStringList shown;
    int open = 0;
    int deepest = 0;

protected:
    int answerBox(QMessageBox& box) override
    {
        deepest = std::max(deepest, ++open);
        shown << box.text();
        if (whileOpen)
            whileOpen();
        --open;
        return QMessageBox::Ok;
    }
};

} // namespace

class tst_LobbyWindowRows : public QObject, private RoomRows
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void roomEntry_data();
    void roomEntry();
    void events_data();
    void events();
    void thumbsUpReadByItsFiveBits();
    void requests_data();
    void requests();
    void typedLines_data();
    void typedLines();
    void bootVoteBoxes_data();
    void bootVoteBoxes();
    void serverMessagesOneBoxAtATime();

private:
    // What a row probes, as text.
    QStringList observe(const QString& probe);
};

void tst_LobbyWindowRows::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"), "CTest sets the configuration folder");
}

void tst_LobbyWindowRows::init()
{
    setUp();
}

void tst_LobbyWindowRows::cleanup()
{
    tearDown();
}

QStringList tst_LobbyWindowRows::observe(const QString& probe)
{
    QStringList out;
    if (probe == QLatin1String("members")) {
        for (uint32_t id : {kMe, kBob, kAnn}) {
            if (model->inLobby(id))
                out << QStringLiteral("%1 %2").arg(id).arg(model->population().getLobbyPlayerNamebyUserid(id));
        }
    } else if (probe == QLatin1String("chat")) {
        out = root->lobbyLines;
    } else if (probe == QLatin1String("table")) {
        const Table* t = model->table(kTable);
        if (!t)
            return {QStringLiteral("no table")};
        for (int i = 0; i < t->seats.size(); ++i) {
            const Seat& s = t->seats.at(i);
            QStringList watchers;
            for (unsigned long w : s.watchers)
                watchers << QString::number(w);
            out << QStringLiteral("seat %1: %2 state 0x%3 options %4 watchers [%5]")
                       .arg(i + 1)
                       .arg(s.userId)
                       .arg(s.state, 0, 16)
                       .arg(s.options)
                       .arg(watchers.join(','));
        }
        out << QStringLiteral("active %1").arg(model->tableActive(kTable) ? 1 : 0);
    } else if (probe == QLatin1String("told")) {
        out = told();
    }
    return out;
}

// ---- entering the room

void tst_LobbyWindowRows::roomEntry_data()
{
    QTest::addColumn<uint>("perms");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QString>("parm");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<uint>("permsAfter");
    QTest::addColumn<bool>("kibitzing");

    const QString question = QStringLiteral("Enter Invisibly|Do you want to enter Invisibly?");
    QTest::newRow("no invisible right: visible, not asked")
        << kStaffPerms << QList<int>{} << "-fast" << QStringList{} << "b L:0x1234" << kStaffPerms << true;
    QTest::newRow("invisible right, answered No: visible")
        << 0x7FFFFFFFu << QList<int>{int(QMessageBox::No)} << "-fast" << QStringList{question} << "b L:0x1234" << 0x7FFFFFFFu
        << true;
    QTest::newRow("invisible right, answered Yes: invisible, rights narrowed")
        << 0x7FFFFFFFu << QList<int>{int(QMessageBox::Yes)} << "-fast" << QStringList{question} << "c L:0x1234"
        << 0x7FFF73F1u << true;
    QTest::newRow("a room without kibitzing") << kStaffPerms << QList<int>{} << "-fast -nokibitzing -x"
                                              << QStringList{} << "b L:0x1234" << kStaffPerms << false;
}

void tst_LobbyWindowRows::roomEntry()
{
    QFETCH(uint, perms);
    QFETCH(QList<int>, answers);
    QFETCH(QString, parm);
    QFETCH(QStringList, questions);
    QFETCH(QString, entry);
    QFETCH(uint, permsAfter);
    QFETCH(bool, kibitzing);

    QVERIFY(enter(perms, answers, parm));
    QVERIFY(lobby->loggedIn);
    QCOMPARE(boxes->shown, questions);
    QVERIFY2(server->line()->login.startsWith("8 "), qPrintable(server->line()->login));
    QVERIFY2(server->line()->login.contains("S:tester,"), qPrintable(server->line()->login));
    // The entry went once, visible (0xB) or invisible (0xC), before the
    // lobby page's own request.
    const QStringList entries = server->requests().filter(QRegularExpression("^[bc]( |$)"));
    QCOMPARE(entries, QStringList{entry});
    QCOMPARE(lobby->getMyPermits(), permsAfter);
    QCOMPARE(lobby->kibitzingAllowed, kibitzing);
    QCOMPARE(model->rowCount(), 12);
    // A visible member sees himself among those present.
    if (entry.startsWith('b'))
        QCOMPARE(observe("members"), QStringList{"4660 me"});

    // Stopping says goodbye and lets the room go.
    model->stopZANCommunications();
    QVERIFY(!lobby->lobbyComm());
    QVERIFY(!lobby->loggedIn);
    QVERIFY(server->closedByClient());
}

// ---- the room's events: inject these, expect this on the window

void tst_LobbyWindowRows::events_data()
{
    QTest::addColumn<uint>("perms");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QStringList>("expected");

    const QString bob = R"([{"b": ""}, "bob", 99, 2147483647, 0, 3, 3, 16, 0])";
    const QString ann = R"([{"b": ""}, "ann", 100, 2147483647, 0, 3, 3, 16, 0])";
    const QString bobEnters = "403 BS3L4W " + bob;
    const QString annEnters = "403 BS3L4W " + ann;
    auto row = [](const char* tag, uint perms, QStringList events, const char* probe, QStringList expected) {
        QTest::newRow(tag) << perms << events << QString(probe) << expected;
    };
    // An empty seat keeps its chair index.
    const QString empty2 = "seat 2: 0 state 0x1 options 0 watchers []";

    // Members.
    row("members enter", kMemberPerms, {bobEnters, annEnters}, "members", {"4660 me", "99 bob", "100 ann"});
    row("a member leaves", kMemberPerms, {bobEnters, annEnters, R"(11 SL ["bob", 99])"}, "members",
        {"4660 me", "100 ann"});
    row("a member unknown to the room leaves", kMemberPerms, {R"(11 SL ["zed", 555])"}, "members", {"4660 me"});

    // Room chat.
    row("a room chat line", kMemberPerms, {bobEnters, R"(410 2SX2LW ["bob", "hi all", 1765000000, 99, 7, 3])"},
        "chat", {"hi all"});
    row("a line of blanks shows nothing", kMemberPerms,
        {bobEnters, R"(410 2SX2LW ["bob", "   ", 1765000000, 99, 7, 3])"}, "chat", {});
    row("a line from an ignored member shows nothing", kMemberPerms,
        {bobEnters, "862 S3L3W [\"bob\", 4660, 99, 15, 16, 3, 4]",
         R"(410 2SX2LW ["bob", "hi all", 1765000000, 99, 7, 3])"},
        "chat", {});

    // Seats: sitting, watching, standing, the thumbs-up and the start.
    row("a member sits", kMemberPerms, {bobEnters, "425 L2W [99, 3, 1]"}, "table",
        {"seat 1: 99 state 0x20 options 0 watchers []", empty2, "active 0"});
    const QString cidEnters = R"(403 BS3L4W [{"b": ""}, "cid", 101, 2147483647, 0, 3, 3, 16, 0])";
    row("a member watches a running game", kMemberPerms,
        {bobEnters, annEnters, cidEnters, "425 L2W [99, 3, 1]", "425 L2W [100, 3, 2]", "427 L2W [99, 3, 1]",
         "427 L2W [100, 3, 2]", "428 L2W [100, 3, 2]", "425 L2W [101, 3, 65535]"},
        "table",
        {"seat 1: 99 state 0x40 options 0 watchers [101]", "seat 2: 100 state 0x41 options 0 watchers []",
         "active 1"});
    // The room may write a watch's seat in the field's low byte alone.
    row("a member watches a running game, the seat in the low byte", kMemberPerms,
        {bobEnters, annEnters, cidEnters, "425 L2W [99, 3, 1]", "425 L2W [100, 3, 2]", "427 L2W [99, 3, 1]",
         "427 L2W [100, 3, 2]", "428 L2W [100, 3, 2]", "425 L2W [101, 3, 254]"},
        "table",
        {"seat 1: 99 state 0x40 options 0 watchers []", "seat 2: 100 state 0x41 options 0 watchers [101]",
         "active 1"});
    // The table left empty is cleared whole.
    row("a member stands up", kMemberPerms, {bobEnters, "425 L2W [99, 3, 1]", "426 LW [99, 3]"}, "table",
        {"seat 1: 0 state 0x0 options 0 watchers []", "seat 2: 0 state 0x0 options 0 watchers []", "active 0"});
    row("two say Start: the game runs", kMemberPerms,
        {bobEnters, annEnters, "425 L2W [99, 3, 1]", "425 L2W [100, 3, 2]", "427 L2W [99, 3, 1]",
         "427 L2W [100, 3, 2]", "428 L2W [100, 3, 2]"},
        "table",
        {"seat 1: 99 state 0x40 options 0 watchers []", "seat 2: 100 state 0x41 options 0 watchers []", "active 1"});

    // Table options.
    row("a player forbids watchers", kMemberPerms, {bobEnters, "425 L2W [99, 3, 1]", "467 L3W [99, 3, 1, 1]"},
        "table", {"seat 1: 99 state 0x20 options 1 watchers []", empty2, "active 0"});

    // What the member is told: the server's words in a plain box whose
    // informative text is "Message" (the title is not shown).
    row("a gag notice", kMemberPerms, {R"(103 SXL ["hush", 5, 60])"}, "told", {"hush|Message"});
    row("an ungag notice", kMemberPerms, {R"(103 SXL ["free", 0, 0])"}, "told", {"free|Message"});
}

void tst_LobbyWindowRows::events()
{
    QFETCH(uint, perms);
    QFETCH(QStringList, events);
    QFETCH(QString, probe);
    QFETCH(QStringList, expected);

    QVERIFY(enter(perms));
    QVERIFY(injectAndSettle(parseEvents(events)));
    const QStringList seen = observe(probe);
    if (probe == QLatin1String("chat") || probe == QLatin1String("told")) {
        // The page's markup around the words is the chat model's business.
        QCOMPARE(seen.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(seen.at(i).contains(expected.at(i)), qPrintable(seen.at(i)));
    } else {
        QCOMPARE(seen, expected);
    }
}

// A thumbs-up's seat is the low five bits of its field: 0x0023 is seat 3
// of a table of four, whose chair is then ready.
void tst_LobbyWindowRows::thumbsUpReadByItsFiveBits()
{
    tearDown();
    setUp(4);
    QVERIFY(enter(kMemberPerms));
    QVERIFY(injectAndSettle(parseEvents({R"(403 BS3L4W [{"b": ""}, "bob", 99, 2147483647, 0, 3, 3, 16, 0])",
                                         "425 L2W [99, 3, 3]", "427 L2W [99, 3, 35]"})));
    QCOMPARE(observe("table"), (QStringList{"seat 1: 0 state 0x0 options 0 watchers []",
                                            "seat 2: 0 state 0x1 options 0 watchers []",
                                            "seat 3: 99 state 0x42 options 0 watchers []",
                                            "seat 4: 0 state 0x3 options 0 watchers []", "active 0"}));
}

// ---- the window acts: expect these requests

using WindowAction = std::function<void(ZANTableIndex&)>;
Q_DECLARE_METATYPE(WindowAction)

void tst_LobbyWindowRows::requests_data()
{
    QTest::addColumn<uint>("perms");
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<WindowAction>("action");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("expected");

    const QString bobEnters = R"(403 BS3L4W [{"b": ""}, "bob", 99, 2147483647, 0, 3, 3, 16, 0])";
    const QString annEnters = R"(403 BS3L4W [{"b": ""}, "ann", 100, 2147483647, 0, 3, 3, 16, 0])";
    const QStringList running{bobEnters, annEnters, "425 L2W [99, 3, 1]", "425 L2W [100, 3, 2]",
                              "427 L2W [99, 3, 1]", "427 L2W [100, 3, 2]", "428 L2W [100, 3, 2]"};
    auto click = [](int seat, bool thumbsUp = false) {
        return WindowAction([=](ZANTableIndex& m) { m.cppSlot(kTable, seat, thumbsUp); });
    };
    auto row = [](const char* tag, QStringList setup, WindowAction action, QList<int> answers, QStringList expected) {
        QTest::newRow(tag) << kMemberPerms << setup << action << answers << expected;
    };

    row("a room chat line", {}, [](ZANTableIndex& m) { m.sendEnteredChat("hello room"); }, {},
        {"410 W:3 L:0x1234,0x0 X:* S:me,hello room"});
    row("an empty line sends nothing", {}, [](ZANTableIndex& m) { m.sendEnteredChat(QString()); }, {}, {});
    row("sit in an empty seat", {}, click(1), {}, {"425 W:3,1 L:0x1234"});
    row("a seat already taken is refused", {bobEnters, "425 L2W [99, 3, 1]"}, click(1), {}, {});
    row("watch a running game", running, click(1), {}, {"425 W:3,65535 L:0x1234"});
    row("seated, Start says thumbs-up", {bobEnters, "425 L2W [99, 3, 1]", "425 L2W [4660, 3, 2]"}, click(2, true),
        {}, {"427 W:3,2 L:0x1234"});
    row("seated, leave stands up", {"425 L2W [4660, 3, 1]"}, click(0), {}, {"426 W:3 L:0x1234"});
    row("watching, leave stands up", {bobEnters, annEnters, "425 L2W [99, 3, 1]", "425 L2W [100, 3, 2]",
                                      "428 L2W [100, 3, 2]", "425 L2W [4660, 3, 65535]"},
        click(0), {}, {"426 W:3 L:0x1234"});
}

void tst_LobbyWindowRows::requests()
{
    QFETCH(uint, perms);
    QFETCH(QStringList, setup);
    QFETCH(WindowAction, action);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, expected);

    QVERIFY(enter(perms));
    QVERIFY(injectAndSettle(parseEvents(setup)));
    requestsSoFar();
    boxes->answers = answers;
    action(*model);
    QCOMPARE(requestsSoFar(), expected);
}

// ---- lines typed on the lobby line: what reaches the room, what he is told

void tst_LobbyWindowRows::typedLines_data()
{
    QTest::addColumn<uint>("perms");
    QTest::addColumn<QList<int>>("answers"); // to the entry's question
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("toldThen");
    QTest::addColumn<uint>("permsAfter");

    const QString chat = QStringLiteral("410 W:3 L:0x1234,0x0 X:* S:me,%1");
    const QStringList toggled{"/exit", "hello one", "/enter", "hello two"};
    // An ordinary member has no way to be invisible: /exit and /enter
    // leave him as he was, and neither goes to the room as chat.
    QTest::newRow("an ordinary member: /exit and /enter change nothing")
        << kMemberPerms << QList<int>{} << toggled << QStringList{chat.arg("hello one"), chat.arg("hello two")}
        << QStringList{} << kMemberPerms;
    // With the right, /exit takes him in invisibly (his chat gone until
    // /enter brings him back visibly).
    const uint32_t invisibleRight = 0x7FFFFFFFu;
    QTest::newRow("the right to be invisible: /exit and /enter toggle it")
        << invisibleRight << QList<int>{int(QMessageBox::No)} << toggled
        << QStringList{"c L:0x1234", "b L:0x1234", chat.arg("hello two")}
        << QStringList{"question:You do not have permissions to enable your chat.|Message"} << invisibleRight;
    QTest::newRow("the right to be invisible: /exit alone leaves him invisible")
        << invisibleRight << QList<int>{int(QMessageBox::No)} << QStringList{"/exit"} << QStringList{"c L:0x1234"}
        << QStringList{} << 0x7FFF73F1u;

    // The member's own icon: the request goes for an emoticon's code or a
    // number, with no box; a line that names no icon sends nothing and
    // says so.
    const QString ownIcon = QStringLiteral("205 W:65535,%1,65535 L:0xffffffff S:me");
    const QString invalid = QStringLiteral("question:Set My Icon Error|            Invalid Icon          ");
    const auto icon = [&](const char* tag, const QString& line, const QStringList& sent, const QStringList& told) {
        QTest::newRow(tag) << kMemberPerms << QList<int>{} << QStringList{line} << sent << told << kMemberPerms;
    };
    icon("/setmyicon with an emoticon's code", "/setmyicon :)", {ownIcon.arg(10001)}, {});
    icon("/setmyicon with a number", "/setmyicon 10005", {ownIcon.arg(10005)}, {});
    icon("/setmyicon with two blanks before the code", "/setmyicon  :)", {ownIcon.arg(10001)}, {});
    icon("/setmyicon with an unknown code", "/setmyicon :nosuch", {}, {invalid});
    icon("/setmyicon with no icon", "/setmyicon 0", {}, {invalid});
    icon("/setmyicon alone", "/setmyicon", {}, {invalid});
    // The request's icon field has 16 bits and 65535 there means
    // "unchanged": 65534 is the highest icon a line can ask for; a number
    // above it is no icon, never one cut to 16 bits.
    icon("/setmyicon 65534", "/setmyicon 65534", {ownIcon.arg(65534)}, {});
    icon("/setmyicon 65535", "/setmyicon 65535", {}, {invalid});
    icon("/setmyicon 65537", "/setmyicon 65537", {}, {invalid});
    icon("/setmyicon 70000", "/setmyicon 70000", {}, {invalid});
    // A staff member's /seticon for bob carries its icon in the same field.
    const QString bobsIcon = QStringLiteral("205 W:65535,%1,65535 L:0xffffffff S:bob");
    QTest::newRow("/seticon bob 65534") << kStaffPerms << QList<int>{} << QStringList{"/seticon bob 65534"}
                                        << QStringList{bobsIcon.arg(65534)} << QStringList{} << kStaffPerms;
    QTest::newRow("/seticon bob 70000") << kStaffPerms << QList<int>{} << QStringList{"/seticon bob 70000"}
                                        << QStringList{} << QStringList{} << kStaffPerms;

    // A command is found where it stands in the line, the first one that
    // begins there; a line with none in it is chat unless it begins with
    // a slash.
    const auto staffLine = [&](const char* tag, const QString& line, const QStringList& sent) {
        QTest::newRow(tag) << kStaffPerms << QList<int>{} << QStringList{line} << sent << QStringList{} << kStaffPerms;
    };
    staffLine("a command later in the line", "hi /seticon bob 65534", {bobsIcon.arg(65534)});
    staffLine("a command after an unknown word", "/hello /seticon bob 65534", {bobsIcon.arg(65534)});
    staffLine("the first command in the line takes the rest", "hi /whereis bob /seticon bob 65534",
              {"215 L:0x1234 S:bob /seticon bob 65534"});
    staffLine("an unknown word alone", "/hello bob", {});
    // "/gag" and "/zofgag" are command words that ask nothing: found first,
    // they take the line, so a command after them is not carried out.
    staffLine("/gag before a boot", "/gag bob /boot carl rude", {});
    staffLine("/zofgag before a flag", "/zofgag bob /flag carl warn", {});
    staffLine("/gag in mid-line", "hi /gag bob", {});
    staffLine("no command: a fraction", "see you at 3/4", {chat.arg("see you at 3/4")});
    staffLine("no command: a web address", "look at http://example.org/page", {chat.arg("look at http://example.org/page")});
    staffLine("no command, no slash", "hello bob", {chat.arg("hello bob")});
}

void tst_LobbyWindowRows::typedLines()
{
    QFETCH(uint, perms);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, toldThen);
    QFETCH(uint, permsAfter);

    QVERIFY(enter(perms, answers));
    boxes->shown.clear();
    for (const QString& line : qAsConst(lines))
        model->sendEnteredChat(line);
    QCOMPARE(requestsSoFar(), expected);
    // A refusal's box comes after the poll, as the window's own event.
    QCoreApplication::sendPostedEvents(lobby);
    QCOMPARE(told(), toldThen);
    QCOMPARE(lobby->getMyPermits(), permsAfter);
}

// ---- boot votes: the boxes stop nothing

void tst_LobbyWindowRows::bootVoteBoxes_data()
{
    QTest::addColumn<QString>("vote");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("expected");

    // The member sits in seat 1, bob in seat 2; ann votes about bob. The
    // vote's word: the seat, agreement << 8, request << 16.
    const QString voted = QStringLiteral("ann voted to boot bob.|heard");
    const QString asked = QStringLiteral("ann wants to boot bob from the table.\n\nDo you agree?|heard");
    QTest::newRow("a vote for") << "470 LW [258, 3] from 100" << QList<int>{} << QStringList{voted} << QStringList{};
    QTest::newRow("a vote against") << "470 LW [2, 3] from 100" << QList<int>{}
                                    << QStringList{"ann voted NOT to boot bob.|heard"} << QStringList{};
    QTest::newRow("a request, answered Yes")
        << "470 LW [65794, 3] from 100" << QList<int>{QMessageBox::Ok, QMessageBox::Yes}
        << QStringList{voted, asked} << QStringList{"470 W:3 L:0x102"};
    QTest::newRow("a request, answered No")
        << "470 LW [65794, 3] from 100" << QList<int>{QMessageBox::Ok, QMessageBox::No}
        << QStringList{voted, asked} << QStringList{"470 W:3 L:0x2"};
}

void tst_LobbyWindowRows::bootVoteBoxes()
{
    QFETCH(QString, vote);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, expected);

    QVERIFY(enter(kMemberPerms));
    const QString bobEnters = R"(403 BS3L4W [{"b": ""}, "bob", 99, 2147483647, 0, 3, 3, 16, 0])";
    const QString annEnters = R"(403 BS3L4W [{"b": ""}, "ann", 100, 2147483647, 0, 3, 3, 16, 0])";
    QVERIFY(injectAndSettle(parseEvents({bobEnters, annEnters, "425 L2W [4660, 3, 1]", "425 L2W [99, 3, 2]"})));
    requestsSoFar();

    // While each box stands open, somebody enters the room: the window
    // reads him only if the room is still polled.
    OpenBoxes open;
    open.answers = answers;
    uint32_t entering = 0x900;
    open.whileOpen = [&] {
        const uint32_t id = ++entering;
        return server->inject(memberEntry(QStringLiteral("guest%1").arg(id), id))
               && QTest::qWaitFor([&] { return model->inLobby(id); }, kWaitMs);
    };
    setModalDialogs(&open);
    const bool settled = injectAndSettle(parseEvents({vote}));
    setModalDialogs(boxes);
    QCOMPARE(open.shown, shown);
    QVERIFY(settled);
    // The answer goes once given.
    QCOMPARE(requestsSoFar(), expected);
}

// ---- the server's messages: one box at a time

// A burst of the server's messages, and a second burst while the first box
// stands open: each message in a box of its own, after the one before it
// has closed, every one of them once and in the order sent.
void tst_LobbyWindowRows::serverMessagesOneBoxAtATime()
{
    QVERIFY(enter(kMemberPerms));
    const auto burst = [](int from, int count) {
        QList<ServerEvent> messages;
        for (int i = from; i < from + count; ++i)
            messages << ServerEvent{0x102, "2SL", QStringLiteral(R"(["Mod", "message %1", 1])").arg(i)};
        return messages;
    };
    QStringList sent;
    for (int i = 1; i <= 24; ++i)
        sent << QStringLiteral("message %1").arg(i);

    NestingBoxes nesting;
    bool secondBurst = false;
    nesting.whileOpen = [&] {
        if (!secondBurst) {
            secondBurst = true;
            // The rest of the first burst is waiting; the second comes in
            // while the box is open, the room heard all along.
            QVERIFY(injectAndSettle(burst(13, 12)));
        }
        QCoreApplication::sendPostedEvents(lobby);
    };
    setModalDialogs(&nesting);
    const bool settled = injectAndSettle(burst(1, 12), true);
    setModalDialogs(boxes);
    QVERIFY(settled);
    QCOMPARE(nesting.shown, sent);
    QCOMPARE(nesting.deepest, 1);
}

QTEST_MAIN(tst_LobbyWindowRows)
#include "tst_lobbywindowrows.moc"
