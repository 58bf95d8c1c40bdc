// What the member's chat options, slash lines and requests by code put on
// the wire, captured by the scripted lobby and friends servers of tests/peer
// over 127.0.0.1: the eight option packets of one submit with their states
// between the steps, every request code from 0 to 95 with its command and
// fields, the friends page's codes over the friends connection (the group
// delete in packets of 25), slash lines and chat lines, and nothing at all
// once a connection is gone.

#include "peerprocess.h"
#include "recordingroot.h"

#include "boxanswers.h"
#include "modalboxes.h"
#include "zan_friendscomm.h"
#include "zan_lobbycomm.h"
#include "zan_settings.h"
#include "zanimageprovider.h"
#include "zanmobilefriends.h"
#include "zanmobilelobby.h"
#include "zantableindex.h"

#include <QJsonArray>
#include <QtTest>

namespace {

constexpr int kWaitMs = 30000;
const QString kEnd = QStringLiteral("END-OF-TEST");

class QuietBoxes : public MessageBoxAnswers
{
public:
    QStringList shown;
    int answerBox(QMessageBox& box) override
    {
        shown << box.text();
        return QMessageBox::Ok;
    }
};

// One expected request: its command and items; "*" stands for any item.
struct Wire
{
    int number;
    QStringList items;
};

QString show(int number, const QStringList& items)
{
    return QStringLiteral("0x%1(%2)").arg(number, 0, 16).arg(items.join('|'));
}

// The server's notes of the requests, each as "0xNUM(item|item)", with the
// items the expectation leaves open shown as "*".
QStringList captured(const QList<QJsonObject>& notes, const QList<Wire>& expected)
{
    QStringList out;
    for (int i = 0; i < notes.size(); ++i) {
        QStringList items;
        for (const QJsonValue& v : notes.at(i).value("items").toArray())
            items << v.toString();
        if (i < expected.size() && expected.at(i).number == notes.at(i).value("number").toInt()) {
            for (int k = 0; k < items.size() && k < expected.at(i).items.size(); ++k) {
                if (expected.at(i).items.at(k) == QLatin1String("*"))
                    items[k] = QStringLiteral("*");
            }
        }
        out << show(notes.at(i).value("number").toInt(), items);
    }
    return out;
}

QStringList shown(const QList<Wire>& expected)
{
    QStringList out;
    for (const Wire& w : expected)
        out << show(w.number, w.items);
    return out;
}

// Compares the captured requests with the expected ones; on a mismatch both
// lists are printed whole, since a list comparison names only one row.
bool sameRequests(const QStringList& got, const QStringList& wanted)
{
    if (got == wanted)
        return true;
    qWarning().noquote() << "captured:\n  " + got.join("\n  ");
    qWarning().noquote() << "expected:\n  " + wanted.join("\n  ");
    return false;
}

QString n(qint64 value)
{
    return QString::number(value);
}

} // namespace

class tst_ChatRequests : public QObject
{
    Q_OBJECT

private:
    // The QML window as the lobby and friends windows see it.
    std::unique_ptr<RecordingRoot> root;
    std::unique_ptr<ZANImageProvider> provider;
    std::unique_ptr<QuietBoxes> boxes;
    std::unique_ptr<ZANMobileLobby> lobby;
    std::unique_ptr<ZANMobileFriends> friends;
    std::unique_ptr<ZANTableIndex> model;

    // Logs the lobby in to chat_room.py; the room is initialised on return.
    bool enterRoom(PeerProcess& server, const QStringList& args = {})
    {
        const quint16 port = server.start(QFINDTESTDATA("scripts/chat_room.py"), args, 120);
        if (!port) {
            qWarning("%s", server.errors().constData());
            return false;
        }
        settings.setUsername(QStringLiteral("tester"));
        settings.setPassword(QStringLiteral("secret"));
        settings.setPortToInit(port);
        if (!model->loginToLobby(QString()))
            return false;
        if (!QTest::qWaitFor([this] { return lobby->lobbyInitialized; }, kWaitMs))
            return false;
        QCoreApplication::sendPostedEvents(lobby.get());
        return true;
    }

    // Says the end mark in the room and waits for the server's answer: every
    // request before it has arrived.
    bool roomHasEverything()
    {
        model->sendEnteredChat(kEnd);
        // The room's answer is a server message: a box of its own, which
        // the boxes the test checks leave out.
        const bool ended = QTest::qWaitFor([this] { return boxes->shown.contains(QStringLiteral("end")); }, kWaitMs);
        boxes->shown.removeAll(QStringLiteral("end"));
        return ended;
    }

    bool leaveRoom(PeerProcess& server)
    {
        model->stopZANCommunications();
        return server.finished(kWaitMs) && server.passed();
    }

    // Logs the friends window in to chat_friends.py with `pals` friends in
    // the group "Pals".
    bool enterFriends(PeerProcess& server, int pals = 0)
    {
        const quint16 port = server.start(QFINDTESTDATA("scripts/chat_friends.py"),
                                          {"group=" + QString::number(pals)}, 120);
        if (!port) {
            qWarning("%s", server.errors().constData());
            return false;
        }
        if (!friends->InitializeZANCommunications("tester", "secret", 2, "127.0.0.1", port))
            return false;
        return QTest::qWaitFor([this] { return root->calls.contains("updatePlayerStatus(2457|16)"); }, kWaitMs);
    }

    bool friendsHaveEverything()
    {
        model->requestFriendAction(kEnd, QString(), 92, 1);
        return QTest::qWaitFor([this] { return root->calls.contains("updatePlayerStatus(2456|16)"); }, kWaitMs);
    }

    static QList<QJsonObject> requests(PeerProcess& server)
    {
        return server.notes("request");
    }

    // The requests before the end mark (a room chat line or a talk request).
    static QList<QJsonObject> beforeEnd(const QList<QJsonObject>& notes)
    {
        QList<QJsonObject> out;
        for (const QJsonObject& o : notes) {
            const QJsonArray items = o.value("items").toArray();
            bool end = false;
            for (const QJsonValue& v : items)
                end = end || v.toString() == kEnd;
            if (end)
                break;
            out << o;
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"), "CTest sets the configuration folder");
    }

    void init()
    {
        root = std::make_unique<RecordingRoot>();
        provider = std::make_unique<ZANImageProvider>();
        provider->qmlRoot = root.get();
        zanImageProvider = provider.get();
        boxes = std::make_unique<QuietBoxes>();
        setModalDialogs(boxes.get());
        lobby = std::make_unique<ZANMobileLobby>();
        friends = std::make_unique<ZANMobileFriends>();
        friends->setQMLInterface(root.get());
        model = std::make_unique<ZANTableIndex>(2);
        model->connectMobileLobby(lobby.get());
        model->connectFriendsList(friends.get());
        lobby->setLobbyTables(model.get());
        lobby->setQMLInterface(root.get());
        lobby->setLobbyServerAddress(QStringLiteral("127.0.0.1"));
        provider->lobby = lobby.get();
    }

    void cleanup()
    {
        friends->StopZANCommunications();
        lobby.reset();
        friends.reset();
        model.reset();
        setModalDialogs(nullptr);
        boxes.reset();
        zanImageProvider = nullptr;
        provider.reset();
        root.reset();
    }

    // ---- chat options from the page

    void chatOptionsFromThePage_data()
    {
        QTest::addColumn<uint>("keyBefore");
        QTest::addColumn<uint>("optionsBefore");
        QTest::addColumn<QVariantList>("page"); // the page's eleven values
        QTest::addColumn<QList<uint>>("keys");    // after each of the four steps
        QTest::addColumn<QList<uint>>("options");

        QTest::newRow("bold italic font, date and time, exits, fonts")
            << 0x01020304u << 0x0213u
            << QVariantList{4, 10, 3, "#a0b0c0", 2, false, true, true, false, false, true}
            << QList<uint>{0xCAC0B0A0u, 0xCAC0B0A0u, 0xCAC0B0A0u, 0xCAC0B0A0u}
            << QList<uint>{0x0214u, 0x0114u, 0x0164u, 0x0964u};
        QTest::newRow("everything off from everything on")
            << 0xFFFFFFFFu << 0xFFFFu
            << QVariantList{0, 0, 0, "#000000", 0, false, false, false, false, false, false}
            << QList<uint>{0u, 0u, 0u, 0u} << QList<uint>{0xFFF0u, 0xFCF0u, 0xFC00u, 0xF000u};
    }
    void chatOptionsFromThePage()
    {
        QFETCH(uint, keyBefore);
        QFETCH(uint, optionsBefore);
        QFETCH(QVariantList, page);
        QFETCH(QList<uint>, keys);
        QFETCH(QList<uint>, options);

        PeerProcess server;
        QVERIFY(enterRoom(server));
        lobby->chatTextColor = keyBefore;
        lobby->chatOptions = uint16_t(optionsBefore);
        model->setChatOptions(page[0].toInt(), page[1].toInt(), page[2].toInt(), page[3].toString(), page[4].toInt(),
                              page[5].toBool(), page[6].toBool(), page[7].toBool(), page[8].toBool(),
                              page[9].toBool(), page[10].toBool());
        QVERIFY(roomHasEverything());
        // The wait first, then its output: the order of a macro's arguments
        // is the compiler's.
        const bool left = leaveRoom(server);
        QVERIFY2(left, server.errors().constData());

        QList<Wire> expected;
        for (int step = 0; step < 4; ++step) {
            for (int twice = 0; twice < 2; ++twice)
                expected << Wire{0x104, {n(0x1234), n(keys[step]), n(options[step])}};
        }
        const QList<QJsonObject> got = beforeEnd(requests(server));
        QVERIFY(sameRequests(captured(got, expected), shown(expected)));
        // The words read back as the page set them.
        QCOMPARE(lobby->chatTextColor, keys[3]);
        QCOMPARE(uint(lobby->chatOptions), options[3]);
    }

    // ---- every request code over the room connection

    void lobbyRequestCodes()
    {
        PeerProcess server;
        QVERIFY(enterRoom(server, {"perms=" + n(0x3FFFFFFF)}));

        struct Row
        {
            int code;
            QString name;
            QString group;
            QList<Wire> wire;
        };
        const QString me = n(0x1234);
        const QString all = n(0xFFFFFFFFu);
        const QList<Row> rows = {
            {0, "bob", "", {{0x843, {"bob"}}}},
            {1, "bob", "", {{0x851, {"bob"}}}},
            {2, "bob", "", {{0x861, {"bob"}}}},
            {3, "bob", "Pals", {{0x841, {"bob", "Pals"}}}},
            {4, "bob", "", {{0x853, {"bob"}}}},
            {5, "bob", "", {{0x863, {"bob"}}}},
            {6, "bob", "", {{0x215, {"bob", me}}}},
            {7, "bob", "", {{0x21B, {"bob", me}}}},
            {8, "bob", "behave", {{0x10A, {"tester", "behave", me}}}},
            {9, "hello room", "", {{0x111, {"hello room"}}}},
            {10, "to players", "", {{0x11C, {"to players", "1"}}}},
            {11, "to chatters", "", {{0x11C, {"to chatters", "0"}}}},
            {12, "welcome", "", {{0x457, {"welcome"}}}},
            {13, "bob", "x", {}},
            {14, "spoken", "", {{0x469, {"spoken"}}}},
            {15, "bob", "r", {{0x452, {"bob", "r", "300"}}}},
            {16, "bob", "r", {{0x452, {"bob", "r", "3600"}}}},
            {17, "bob", "r", {{0x452, {"bob", "r", "86400"}}}},
            {18, "bob", "r", {{0x452, {"bob", "r", "259200"}}}},
            {19, "bob", "r", {{0x452, {"bob", "r", "604800"}}}},
            {20, "bob", "r", {{0x452, {"bob", "r", "2592000"}}}},
            {21, "bob", "r", {{0x452, {"bob", "r", n(0xFFFFFFFEu)}}}},
            {22, "bob", "r", {{0x452, {"bob", "r", all}}}},
            {23, "bob", "r", {{0x459, {"bob", "r", "300"}}}},
            {24, "bob", "r", {{0x459, {"bob", "r", "3600"}}}},
            {25, "bob", "r", {{0x459, {"bob", "r", "86400"}}}},
            {26, "bob", "r", {{0x459, {"bob", "r", "259200"}}}},
            {27, "bob", "r", {{0x459, {"bob", "r", "604800"}}}},
            {28, "bob", "r", {{0x459, {"bob", "r", "2592000"}}}},
            {29, "bob", "r", {{0x459, {"bob", "r", n(0xFFFFFFFEu)}}}},
            {30, "bob", "r", {{0x459, {"bob", "r", all}}}},
            {31, "bob", "r", {{0x454, {"bob", "r", "0"}}}},
            {32, "bob", "r", {{0x454, {"bob", "r", "300"}}}},
            {33, "bob", "r", {{0x454, {"bob", "r", "3600"}}}},
            {34, "bob", "r", {{0x454, {"bob", "r", "86400"}}}},
            {35, "bob", "r", {{0x454, {"bob", "r", "259200"}}}},
            {36, "bob", "r", {{0x454, {"bob", "r", "604800"}}}},
            {37, "bob", "r", {{0x454, {"bob", "r", "2592000"}}}},
            {38, "bob", "r", {{0x454, {"bob", "r", n(0xFFFFFFFEu)}}}},
            {39, "bob", "r", {{0x454, {"bob", "r", all}}}},
            {40, "bob", "rude nick", {{0x206, {"bob", "rude nick"}}}},
            {41, "Bob", "", {{0x106, {n(0x77)}}}},
            {41, "nobody", "", {{0x106, {all}}}},
            {42, "bob", "", {{0x015, {n(0x77)}}}},
            {42, "nobody", "", {{0x015, {all}}}},
            {8, "nobody", "w", {{0x10A, {"tester", "w", me}}}},
            {43, "bob", "", {{0x213, {"bob", "CrewVPlayer"}}}},
            {44, "bob", "", {{0x213, {"bob", "TOC"}}}},
            {45, "bob", "", {{0x213, {"bob", "BlueTOC"}}}},
            {46, "bob", "", {{0x213, {"bob", "1stPlace"}}}},
            {47, "bob", "", {{0x213, {"bob", "TarrowLights"}}}},
            {48, "bob", "", {{0x213, {"bob", "ZANTOC"}}}},
            {49, "bob", "", {{0x213, {"bob", "Trivia"}}}},
            {50, "bob", "Any Level", {{0x207, {"bob", "Any Level"}}}},
            {51, "bob", "", {{0x207, {"bob", "Player"}}}},
            {52, "bob", "3", {{0x207, {"bob", "Premium 3"}}}},
            {52, "bob", ":)", {{0x207, {"bob", "Premium 10001"}}}},
            {52, "bob", "nosuch", {{0x207, {"bob", "Premium 0"}}}},
            {53, "bob", "", {{0x207, {"bob", "Triva"}}}},
            {54, "bob", "", {{0x207, {"bob", "Greeter1"}}}},
            {55, "bob", "", {{0x207, {"bob", "Greeter2"}}}},
            {56, "bob", "", {{0x207, {"bob", "Trainee"}}}},
            {57, "bob", "", {{0x207, {"bob", "Host"}}}},
            {58, "bob", "", {{0x207, {"bob", "Director"}}}},
            {59, "bob", "", {{0x207, {"bob", "TourDir"}}}},
            {60, "bob", "", {{0x207, {"bob", "LadderAdmin"}}}},
            {61, "bob", "", {{0x207, {"bob", "LadderHeadAdmin"}}}},
            {62, "bob", "", {{0x207, {"bob", "Liasion"}}}},
            {63, "bob", "", {{0x207, {"bob", "JrGameLead"}}}},
            {64, "bob", "", {{0x207, {"bob", "GameLead"}}}},
            {65, "bob", "", {{0x207, {"bob", "SrGameLead"}}}},
            {66, "bob", "", {{0x207, {"bob", "Helper"}}}},
            {67, "bob", "", {{0x207, {"bob", "Helper2"}}}},
            {68, "bob", "", {{0x207, {"bob", "Engineer"}}}},
            {69, "bob", "", {{0x207, {"bob", "Engineer2"}}}},
            {70, "bob", ":)", {{0x205, {"bob", all, "65535", "10001", "65535"}}}},
            {70, "bob", "42", {{0x205, {"bob", all, "65535", "42", "65535"}}}},
            {70, "bob", "nosuch", {}},
            {70, "bob", "-5", {}},
            {71, "bob", "7", {{0x218, {"bob", "7"}}}},
            {72, "bob", "12", {{0x210, {"bob", "12"}}}},
            {73, "25", "", {{0x212, {"25"}}}},
            {73, "many", "", {{0x212, {"0"}}}},
            {74, "2020-01-01", "", {{0x214, {"2020-01-01"}}}},
            {75, "2021-02-03", "", {{0x219, {"2021-02-03"}}}},
            {76, "bob", "12", {{0x205, {"bob", "12", "20", "0", "0"}}}},
            {76, "bob", "40000", {{0x205, {"bob", "0", "20", "0", "0"}}}},
            {76, "bob", "-1", {{0x205, {"bob", all, "20", "0", "0"}}}},
            {77, "bob", "", {{0x46A, {"bob"}}}},
            {78, "bob", "150", {{0x10E, {"bob", "150"}}}},
            {78, "bob", "-2", {{0x10E, {"bob", n(0xFFFFFFFEu)}}}},
            {79, "bob", "", {{0x10F, {"bob"}}}},
            // An administrator sets his own icon through the level request.
            {80, ":)", "", {{0x205, {"tester", all, "65535", "10001", "65535"}}}},
            {80, "nosuch", "", {}},
            {81, "", "", {{0x451, {"tester"}}}},
            {83, "", "", {{0x21A, {}}}},
            {84, "", "", {{0x492, {}}}},
            {85, "", "", {{0x483, {n(0x300)}}}},
            {86, "", "", {{0x455, {}}}},
            {87, "", "", {{0x020, {}}}},
            {88, "", "", {{0x458, {}}}},
            {89, "", "", {{0x456, {}}}},
            // The friends service's codes and the friends page's codes 0 to
            // 6 need the friends connection, and there is none.
            {91, "Pals", "", {}},
            {92, "bob", "", {}},
            {93, "", "", {}},
            {94, "Pals", "", {}},
            {95, "", "", {}},
            {0, "bob", "", {}},
            {3, "bob", "Pals", {}},
            {6, "bob", "", {}},
            {-1, "bob", "", {}},
            {96, "bob", "", {}},
        };
        QList<Wire> expected;
        for (const Row& row : rows) {
            const bool friendsPage = (row.code >= 0 && row.code <= 6 && row.wire.isEmpty());
            model->requestFriendAction(row.name, row.group, row.code, friendsPage ? 1 : 0);
            expected << row.wire;
        }
        ZAN_LobbyComm* room = lobby->lobbyComm();
        QVERIFY(room);
        // A member with the own-icon right and no staff right; a staff
        // member without the administrator's right is refused by the request.
        room->m_nCurrentPermissions = 0x1 | 0x8 | 0x400 | 0x40;
        model->requestFriendAction(":)", QString(), 80, 0);
        room->m_nCurrentPermissions = 0x1 | 0x8 | 0x40;
        model->requestFriendAction(":)", QString(), 80, 0);
        model->requestFriendAction("nosuch", QString(), 80, 0);
        expected << Wire{0x205, {"tester", all, "65535", "10001", "65535"}};
        room->m_nCurrentPermissions = room->m_nLoginPermissions;
        // Re-initialising and entering again, without the right to be
        // invisible: the room is re-initialised, and nobody enters again.
        model->requestFriendAction(QString(), QString(), 82, 0);
        model->requestFriendAction(QString(), QString(), 90, 0);
        expected << Wire{0x10C, {}};
        // With it: re-initialising takes the visible member in invisibly,
        // and entering again brings him back visibly.
        room->m_nLoginPermissions |= 0x40000000;
        room->m_nCurrentPermissions = room->m_nLoginPermissions;
        model->requestFriendAction(QString(), QString(), 82, 0);
        model->requestFriendAction(QString(), QString(), 90, 0);
        expected << Wire{0x10C, {}} << Wire{0x00C, {me}} << Wire{0x00B, {me}};
        room->m_nLoginPermissions &= ~0x40000000u;
        room->RestoreOriginalPermissions();
        QVERIFY(roomHasEverything());
        // The wait first, then its output: the order of a macro's arguments
        // is the compiler's.
        const bool left = leaveRoom(server);
        QVERIFY2(left, server.errors().constData());
        QVERIFY(sameRequests(captured(beforeEnd(requests(server)), expected), shown(expected)));
    }

    // ---- slash lines and chat lines

    void slashAndChatLines()
    {
        PeerProcess server;
        QVERIFY(enterRoom(server, {"perms=" + n(0x3FFFFFFF)}));
        struct Row
        {
            QString line;
            QList<Wire> wire;
        };
        const QString me = n(0x1234);
        const QList<Row> rows = {
            {"hello there", {{0x410, {"tester", "hello there", "*", me, "*", "*"}}}},
            {"see you at 3/4", {{0x410, {"tester", "see you at 3/4", "*", me, "*", "*"}}}},
            {"look at http://example.org/", {{0x410, {"tester", "look at http://example.org/", "*", me, "*", "*"}}}},
            {"please /boot bob now", {{0x454, {"bob", "now", "0"}}}},
            {"/hello /gag5 bob spam", {{0x452, {"bob", "spam", "300"}}}},
            {"/Boot Bob Was Rude", {{0x454, {"bob", "was rude", "0"}}}},
            {"/gag5 bob spam", {{0x452, {"bob", "spam", "300"}}}},
            {"/bootday30 bob", {{0x454, {"bob", "", "2592000"}}}},
            {"/gag bob", {}},
            {"/zofgag bob", {}},
            {"/dance", {}},
            {"/boot", {}},
            {"/friend bob group: pals", {{0x841, {"bob", "pals"}}}},
            {"/promote bob premium :)", {{0x207, {"bob", "Premium 10001"}}}},
            {"/promote bob srgamelead", {{0x207, {"bob", "SrGameLead"}}}},
            {"/promote bob chief", {}},
            {"/setwinner bob bluetoc", {{0x213, {"bob", "BlueTOC"}}}},
            {"/setwinner bob", {{0x213, {"bob", "CrewVPlayer"}}}},
            {"/roommsg hello all", {{0x111, {"hello all"}}}},
            {"/timestamp", {{0x020, {}}}},
            {"  /ungreet", {{0x458, {}}}},
            {"", {}},
        };
        QList<Wire> expected;
        for (const Row& row : rows) {
            model->sendEnteredChat(row.line);
            expected << row.wire;
        }
        QVERIFY(roomHasEverything());
        // The wait first, then its output: the order of a macro's arguments
        // is the compiler's.
        const bool left = leaveRoom(server);
        QVERIFY2(left, server.errors().constData());
        QVERIFY(sameRequests(captured(beforeEnd(requests(server)), expected), shown(expected)));
        QVERIFY(boxes->shown.isEmpty());
    }

    // ---- the friends page's codes over the friends connection

    void friendsRequestCodes()
    {
        PeerProcess server;
        QVERIFY(enterFriends(server, 30));
        const QString me = n(0x1234);
        struct Row
        {
            int code;
            int source;
            QString name;
            QString group;
        };
        const QList<Row> rows = {
            {0, 1, "Ann", ""},     {0, 1, "nobody", ""}, {1, 1, "bob", ""},  {2, 1, "bob", ""},
            {3, 1, "bob", "Pals"}, {4, 1, "Ann", ""},    {4, 1, "nobody", ""}, {5, 1, "Ann", ""},
            {5, 1, "nobody", ""},
            {6, 1, "bob", ""},     {92, 1, "", ""},      {92, 0, "carl", ""}, {93, 1, "", ""},
            {94, 0, "Pals", ""},   {95, 1, "", ""},      {91, 1, "Pals", ""}, {91, 1, "Nobody's", ""},
            // From the lobby, codes 0 to 6 need the room, and there is none.
            {0, 0, "Ann", ""},     {3, 0, "bob", "Pals"},
        };
        for (const Row& row : rows)
            model->requestFriendAction(row.name, row.group, row.code, row.source);
        QVERIFY(friendsHaveEverything());
        friends->StopZANCommunications();
        // After the stop nothing goes anywhere.
        for (const Row& row : rows)
            model->requestFriendAction(row.name, row.group, row.code, row.source);
        QVERIFY(server.finished(kWaitMs));
        QVERIFY2(server.passed(), server.errors().constData());

        // A name no roster holds goes as the lookup's "none", all bits set.
        QList<Wire> expected = {
            {0x845, {n(0x51)}}, {0x845, {n(0xFFFFFFFF)}}, {0x851, {"bob"}}, {0x861, {"bob"}},
            {0x841, {"bob", "Pals"}}, {0x856, {n(0x51)}}, {0x856, {n(0xFFFFFFFF)}}, {0x866, {n(0x51)}},
            {0x866, {n(0xFFFFFFFF)}},
            {0x215, {"bob", me}}, {0x874, {"carl"}},
            // A broadcast without a text carries the null text.
            {0x872, {"None", "5"}}, {0x872, {"Pals", "10"}}, {0x872, {"None", "1"}},
        };
        // The ids go in the roster's order of the group: by name.
        QStringList pals;
        for (int i = 1; i <= 30; ++i)
            pals << QStringLiteral("pal%1").arg(i);
        pals.sort();
        expected << Wire{0x882, {}};
        for (const QString& pal : pals)
            expected << Wire{0x845, {n(0x500 + pal.mid(3).toInt())}};
        expected << Wire{0x883, {}} << Wire{0x882, {}} << Wire{0x883, {}};
        const QList<QJsonObject> got = beforeEnd(requests(server));
        QVERIFY(sameRequests(captured(got, expected), shown(expected)));
        // Nothing after the end mark: the stop left nothing to send with.
        QCOMPARE(requests(server).size(), got.size() + 1);

        // The group delete: the batch start and 25 ids in one packet, the
        // other 5 and the batch end in the next; an unknown group is the
        // start and the end alone.
        const int first = 14;
        QCOMPARE(got.at(first).value("number").toInt(), 0x882);
        const int packet = got.at(first).value("packet").toInt();
        for (int i = 0; i <= 25; ++i)
            QCOMPARE(got.at(first + i).value("packet").toInt(), packet);
        for (int i = 26; i <= 31; ++i)
            QCOMPARE(got.at(first + i).value("packet").toInt(), packet + 1);
        QCOMPARE(got.at(first + 32).value("packet").toInt(), got.at(first + 33).value("packet").toInt());
    }

    // ---- nothing once the room is gone

    void nothingAfterTheRoomStops()
    {
        PeerProcess server;
        QVERIFY(enterRoom(server, {"perms=" + n(0x3FFFFFFF)}));
        model->requestFriendAction("bob", QString(), 7, 0);
        QVERIFY(roomHasEverything());
        model->stopZANCommunications();
        for (int code = 0; code <= 95; ++code)
            model->requestFriendAction("bob", "x", code, 0);
        model->sendEnteredChat("hello");
        model->sendEnteredChat("/boot bob rude");
        model->setChatOptions(1, 1, 1, "#ffffff", 1, true, true, true, true, true, true);
        QVERIFY(server.finished(kWaitMs));
        QVERIFY2(server.passed(), server.errors().constData());
        const QList<QJsonObject> got = requests(server);
        QCOMPARE(got.size(), 2); // the ratings request and the end mark
        QCOMPARE(got.at(0).value("number").toInt(), 0x21B);
        QCOMPARE(server.notes("goodbye").size(), 1);
    }
};

QTEST_MAIN(tst_ChatRequests)
#include "tst_chatrequests.moc"
