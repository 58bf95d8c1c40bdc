#pragma once

// Every request of the lobby role as a QtTest data table, shared by the
// test that reads the requests through their wire form and the ones that
// have the scripted peer read them off real TCP: for each request, a row
// with each permission bit that allows it on its own (or with no bits when
// it needs none) and a row with every bit but those; for each sent one,
// where it goes and its fields in signature order, written as
// LobbyRecorder writes arguments.
//
// Own id 4660, own nick "me", own icon number 3, current date 1765500000.
//
// Below the rows, what the tests over TCP share: the room connection that
// takes the scripted server's (scripts/lobby_loopback.py) answers off the
// chain, and the check of one row against what that server read.

#include "zan_cmd.h"
#include "zan_conn.h"
#include "zan_lobbycomm.h"
#include "zan_packet.h"
#include "zan_protocol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtTest>

#include <functional>

using LobbyCall = std::function<void(ZAN_LobbyComm&)>;
Q_DECLARE_METATYPE(LobbyCall)

constexpr uint32_t kLobbyAllRights = 0x7FFFFFFF;

inline void addLobbyRequestRows()
{
    using Call = LobbyCall;
    const uint32_t kAll = kLobbyAllRights;
    const int64_t kNow = 1765500000;
    QTest::addColumn<uint>("permissions");
    QTest::addColumn<Call>("call");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<uint>("destination");
    QTest::addColumn<int>("addressType");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("sig");
    QTest::addColumn<QString>("fields");

    const uint server = 0x90000000;
    auto req = [&](const char* name, QVector<uint> needs, Call call, uint destination, int type, int number,
                   const char* sig, const QString& fields) {
        uint all = 0;
        for (uint bit : needs)
            all |= bit;
        if (needs.isEmpty())
            QTest::addRow("%s, no rights", name)
                << 0u << call << true << destination << type << number << QString(sig) << fields;
        for (uint bit : needs)
            QTest::addRow("%s, 0x%x", name, bit)
                << bit << call << true << destination << type << number << QString(sig) << fields;
        if (!needs.isEmpty())
            QTest::addRow("%s, without", name)
                << (kAll & ~all) << call << false << destination << type << number << QString(sig) << fields;
    };
    const QString now = QString::number(kNow);

    req("Snd_Chat", {0x8}, [](ZAN_LobbyComm& r) { r.Snd_Chat("hi all", 0x77); }, 0, 1, 0x410, "2SX2LW",
        R"("me", "hi all", )" + now + ", 4660, 119, 3");
    req("Snd_TableChat", {0x8}, [](ZAN_LobbyComm& r) { r.Snd_TableChat("gg", 0x77, 12); }, 12, 2, 0x411,
        "2SX2L2W", R"("me", "gg", )" + now + ", 4660, 119, 3, 12");
    req("Snd_PlayUserSound", {0x8}, [](ZAN_LobbyComm& r) { r.Snd_PlayUserSound('7', 0x77, 12); }, 12, 2, 0x413,
        "2SX2L2W", R"~("me", "<Baby Cry> (Alt+7)", )~" + now + ", 4660, 55, 3, 12");
    req("Snd_GameMessage", {0x2, 0x4},
        [](ZAN_LobbyComm& r) { r.Snd_GameMessage(12, 5, 6, "ab", 0); }, 12, 2, 0x430, "B2LW",
        "b'616200', 5, 6, 12");
    req("Snd_GameMessage sized", {0x2, 0x4},
        [](ZAN_LobbyComm& r) { r.Snd_GameMessage(12, 5, 6, "a\0b", 3); }, 12, 2, 0x430, "B2LW",
        "b'610062', 5, 6, 12");
    req("Snd_GameMessage null", {0x2, 0x4},
        [](ZAN_LobbyComm& r) { r.Snd_GameMessage(12, 5, 6, nullptr, 0); }, 12, 2, 0x430, "B2LW",
        "b'', 5, 6, 12");
    req("Snd_GameMessage2", {0x2, 0x4},
        [](ZAN_LobbyComm& r) { r.Snd_GameMessage2(99, 12, 5, 6, "ab", 0); }, 99, 0, 0x430, "B2LW",
        "b'616200', 5, 6, 12");
    req("Snd_SitAtTable", {0x2, 0x4}, [](ZAN_LobbyComm& r) { r.Snd_SitAtTable(12, 2); }, 0, 1, 0x425, "L2W",
        "4660, 12, 2");
    req("Snd_SitAtTable watching", {0x2, 0x4}, [](ZAN_LobbyComm& r) { r.Snd_SitAtTable(12, -2); }, 0, 1, 0x425,
        "L2W", "4660, 12, 65534");
    req("Snd_UnsitAtTable", {0x2, 0x4}, [](ZAN_LobbyComm& r) { r.Snd_UnsitAtTable(12); }, 0, 1, 0x426, "LW",
        "4660, 12");
    req("Snd_ThumbsUpAtTable", {0x4}, [](ZAN_LobbyComm& r) { r.Snd_ThumbsUpAtTable(12, -1); }, 0, 1, 0x427,
        "L2W", "4660, 12, 65535");
    req("Snd_StartGameAtTable", {0x4}, [](ZAN_LobbyComm& r) { r.Snd_StartGameAtTable(12, 1); }, 0, 1, 0x428,
        "L2W", "4660, 12, 1");
    req("Snd_OptionsChanged to the table", {0x1},
        [](ZAN_LobbyComm& r) { r.Snd_OptionsChanged(9, 12, 3, 4, 0); }, 12, 2, 0x467, "L3W", "9, 12, 3, 4");
    req("Snd_OptionsChanged to the room", {0x1},
        [](ZAN_LobbyComm& r) { r.Snd_OptionsChanged(9, 12, 3, 4, 1); }, 0, 1, 0x467, "L3W", "9, 12, 3, 4");
    req("Snd_PlayerTableBoot", {0x4}, [](ZAN_LobbyComm& r) { r.Snd_PlayerTableBoot(12, -1, 0x101, 2); }, 12,
        2, 0x470, "LW", QString::number(0x0201FF) + ", 12");
    req("Snd_TableChatBufferLen", {}, [](ZAN_LobbyComm& r) { r.Snd_TableChatBufferLen(12, 40); }, 12, 2, 0x414,
        "3L", "12, 4660, 40");
    req("Snd_SetChair", {}, [](ZAN_LobbyComm& r) { r.Snd_SetChair(12, 5, -1); }, 0, 1, 0x495, "2LW",
        "5, 4294967295, 12");
    req("Snd_ReportScore", {}, [](ZAN_LobbyComm& r) { r.Snd_ReportScore(12, "3-1"); }, 0, 1, 0x490, "SW",
        R"("3-1", 12)");
    req("Snd_ReportResult", {}, [](ZAN_LobbyComm& r) { r.Snd_ReportResult(12, "won"); }, server, 0, 0x491, "SW",
        R"("won", 12)");
    req("Snd_RequestResults", {}, [](ZAN_LobbyComm& r) { r.Snd_RequestResults(); }, server, 0, 0x492, "", "");
    req("Snd_MovePlayerAtTable", {}, [](ZAN_LobbyComm& r) { r.Snd_MovePlayerAtTable(1, 2, 3); }, server, 0,
        0x415, "3L", "1, 2, 3");
    req("Snd_GetNewRandomNumbers", {}, [](ZAN_LobbyComm& r) { r.Snd_GetNewRandomNumbers(1, 2, 3); }, server, 0,
        0x112, "3L", "1, 2, 3");
    req("Snd_CallDatabase", {}, [](ZAN_LobbyComm& r) { r.Snd_CallDatabase(7, "q", 8); }, server, 0, 0x493,
        "S2LW", R"("q", 7, 4660, 8)");

    static const uint32_t players[] = {99, 100};
    static const uint16_t scores[] = {5, 6};
    req("Snd_MatchStart", {0x4}, [](ZAN_LobbyComm& r) { r.Snd_MatchStart(12, 2, players, 9); }, server, 0,
        0x440, "AL2W", "[99, 100], 12, 9");
    req("Snd_MatchCancelled", {0x4}, [](ZAN_LobbyComm& r) { r.Snd_MatchCancelled(12, 2, players); }, server, 0,
        0x441, "ALW", "[99, 100], 12");
    req("Snd_MatchFinished", {0x4}, [](ZAN_LobbyComm& r) { r.Snd_MatchFinished(12, 2, players, scores, 9); },
        server, 0, 0x442, "AL2WAW", "[99, 100], 12, 9, [5, 6]");
    req("Snd_MatchComplete", {0x4}, [](ZAN_LobbyComm& r) { r.Snd_MatchComplete(12, 2, players, scores); },
        server, 0, 0x448, "AL2WAW", "[99, 100], 12, 0, [5, 6]");
    req("Snd_MatchSave", {0x4}, [](ZAN_LobbyComm& r) { r.Snd_MatchSave(12, 2, players, 7, 8, 3, "xyz"); },
        server, 0, 0x443, "BAL3W", "b'78797a', [99, 100], 12, 7, 8");
    req("Snd_MatchRestore", {0x4}, [](ZAN_LobbyComm& r) { r.Snd_MatchRestore(12, 2, players); }, server, 0,
        0x444, "ALW", "[99, 100], 12");
    req("Snd_MatchQuery", {0x4}, [](ZAN_LobbyComm& r) { r.Snd_MatchQuery(12, 9); }, server, 0, 0x445, "LW",
        "9, 12");

    req("ClearChat", {0x400}, [](ZAN_LobbyComm& r) { r.ClearChat(); }, 0, 1, 0x451, "S", R"("me")");
    req("SetGreet", {0x800}, [](ZAN_LobbyComm& r) { r.SetGreet("welcome"); }, server, 0, 0x457, "S",
        R"("welcome")");
    req("UnSetGreet", {0x800}, [](ZAN_LobbyComm& r) { r.UnSetGreet(); }, server, 0, 0x458, "", "");
    req("SilenceRoom", {0x8000}, [](ZAN_LobbyComm& r) { r.SilenceRoom(); }, server, 0, 0x455, "", "");
    req("UnSilenceRoom", {0x8000}, [](ZAN_LobbyComm& r) { r.UnSilenceRoom(); }, server, 0, 0x456, "", "");
    req("TimeStamp", {0x400}, [](ZAN_LobbyComm& r) { r.TimeStamp(); }, server, 0, 0x020, "", "");
    req("GagUser", {0x2000}, [](ZAN_LobbyComm& r) { r.GagUser("bob", "spam", 300); }, server, 0, 0x452, "2SL",
        R"("bob", "spam", 300)");
    req("BootUser", {0x2000, 0x10000}, [](ZAN_LobbyComm& r) { r.BootUser("bob", "bye", 0); }, server, 0, 0x454,
        "2SL", R"("bob", "bye", 0)");
    req("FriendsGagUser", {0x10000000}, [](ZAN_LobbyComm& r) { r.FriendsGagUser("bob", "x", 9); }, server, 0,
        0x459, "2SL", R"("bob", "x", 9)");
    req("GetIpAddy", {0x4000000}, [](ZAN_LobbyComm& r) { r.GetIpAddy(99); }, server, 0, 0x106, "L", "99");
    req("GetPing", {0x4000}, [](ZAN_LobbyComm& r) { r.GetPing(99); }, server, 0, 0x015, "L", "99");
    req("Snd_Ask2BanNick", {0x40000}, [](ZAN_LobbyComm& r) { r.Snd_Ask2BanNick("bob", "why"); }, server, 0,
        0x206, "2S", R"("bob", "why")");
    req("Snd_Ask2SetPlayerLevel", {0x10000000},
        [](ZAN_LobbyComm& r) { r.Snd_Ask2SetPlayerLevel("bob", 5, 1, 2, 3); }, server, 0, 0x205, "SL3W",
        R"("bob", 5, 1, 2, 3)");
    req("Snd_Ask2SetEventIcon", {0x40000}, [](ZAN_LobbyComm& r) { r.Snd_Ask2SetEventIcon("bob", 7); }, server,
        0, 0x210, "SL", R"("bob", 7)");
    req("Snd_Ask2SetEventFlag", {0x40000, 0x1000000},
        [](ZAN_LobbyComm& r) { r.Snd_Ask2SetEventFlag("bob", 7); }, server, 0, 0x218, "SL", R"("bob", 7)");
    req("Snd_Ask4EventIconCount", {0x40000}, [](ZAN_LobbyComm& r) { r.Snd_Ask4EventIconCount(); }, server, 0,
        0x211, "", "");
    req("Snd_Ask2RestoreAllIcons", {0x10000000}, [](ZAN_LobbyComm& r) { r.Snd_Ask2RestoreAllIcons(4); },
        server, 0, 0x212, "L", "4");
    req("Snd_Ask2RestoreBefore", {0x10000000}, [](ZAN_LobbyComm& r) { r.Snd_Ask2RestoreBefore("2026-01-01"); },
        server, 0, 0x214, "S", R"("2026-01-01")");
    req("Snd_Ask2RestoreSince", {0x10000000}, [](ZAN_LobbyComm& r) { r.Snd_Ask2RestoreSince("2026-01-02"); },
        server, 0, 0x219, "S", R"("2026-01-02")");
    req("Snd_Ask2RestoreFlags", {0x10000000}, [](ZAN_LobbyComm& r) { r.Snd_Ask2RestoreFlags(); }, server, 0,
        0x21A, "", "");
    req("Snd_Ask2Promote", {0x2000000, 0x10000000}, [](ZAN_LobbyComm& r) { r.Snd_Ask2Promote("bob", "vip"); },
        server, 0, 0x207, "2S", R"("bob", "vip")");
    req("Snd_Ask2SetWinnerType", {0x2000000, 0x10000000},
        [](ZAN_LobbyComm& r) { r.Snd_Ask2SetWinnerType("bob", "gold"); }, server, 0, 0x213, "2S",
        R"("bob", "gold")");
    req("Snd_GetPlayerLevel", {0x10000000}, [](ZAN_LobbyComm& r) { r.Snd_GetPlayerLevel("bob"); }, server, 0,
        0x46A, "S", R"("bob")");
    req("Snd_GetMaxFriends", {0x10000000}, [](ZAN_LobbyComm& r) { r.Snd_GetMaxFriends("bob"); }, server, 0,
        0x10F, "S", R"("bob")");
    req("Snd_SetMaxFriends", {0x10000000}, [](ZAN_LobbyComm& r) { r.Snd_SetMaxFriends("bob", 300); }, server,
        0, 0x10E, "SL", R"("bob", 300)");
    req("DovraneSpeak", {0x200000}, [](ZAN_LobbyComm& r) { r.DovraneSpeak("hear me", 5); }, server, 0, 0x469,
        "S", R"("hear me")");
    req("Snd_PlayerMessage", {0x1000}, [](ZAN_LobbyComm& r) { r.Snd_PlayerMessage("note", 6); }, server, 0,
        0x11C, "SW", R"("note", 6)");
    req("Snd_GagTable", {0x1000}, [](ZAN_LobbyComm& r) { r.Snd_GagTable(12, 1); }, 12, 2, 0x11D, "2L",
        "12, 1");
    req("Snd_AskWhereIs", {0x80}, [](ZAN_LobbyComm& r) { r.Snd_AskWhereIs("bob"); }, server, 0, 0x215, "SL",
        R"("bob", 4660)");
    req("Snd_AskRatings", {0x80}, [](ZAN_LobbyComm& r) { r.Snd_AskRatings("bob"); }, server, 0, 0x21B, "SL",
        R"("bob", 4660)");
    req("Snd_Ask2MoveNode", {0x400000}, [](ZAN_LobbyComm& r) { r.Snd_Ask2MoveNode(99, -2, 5); }, server, 0,
        0x481, "L2W", "99, 65534, 5");
    req("SetLobbyType", {0x400000}, [](ZAN_LobbyComm& r) { r.SetLobbyType(0x213); }, 0, 1, 0x483, "L",
        QString::number(0x203));

    req("Snd_Ask2AddFriend", {0x10}, [](ZAN_LobbyComm& r) { r.Snd_Ask2AddFriend("bob", "pals"); }, 0, 0xA0,
        0x841, "2S", R"("bob", "pals")");
    req("Snd_Ask2RemoveFriend", {0x10}, [](ZAN_LobbyComm& r) { r.Snd_Ask2RemoveFriend("bob"); }, 0, 0xA0, 0x843,
        "S", R"("bob")");
    req("Snd_Ask2RemoveFriendId", {0x10}, [](ZAN_LobbyComm& r) { r.Snd_Ask2RemoveFriendId(99); }, 0, 0xA0,
        0x845, "L", "99");
    req("Snd_Ask2Block", {0x10}, [](ZAN_LobbyComm& r) { r.Snd_Ask2Block("bob"); }, 0, 0xA0, 0x851, "S",
        R"("bob")");
    req("Snd_Ask2UnBlock", {0x10}, [](ZAN_LobbyComm& r) { r.Snd_Ask2UnBlock("bob"); }, 0, 0xA0, 0x853, "S",
        R"("bob")");
    req("Snd_Ask2Ignore", {0x10}, [](ZAN_LobbyComm& r) { r.Snd_Ask2Ignore("bob"); }, 0, 0xA0, 0x861, "S",
        R"("bob")");
    req("Snd_Ask2UnIgnore", {0x10}, [](ZAN_LobbyComm& r) { r.Snd_Ask2UnIgnore("bob"); }, 0, 0xA0, 0x863, "S",
        R"("bob")");

    req("Snd_GetDirectory from a member", {}, [](ZAN_LobbyComm& r) { r.Snd_GetDirectory(8, 99, "music"); }, 99,
        0, 0x114, "S2L", R"("music", 4660, 8)");
    req("Snd_GetDirectory from the server", {},
        [](ZAN_LobbyComm& r) { r.Snd_GetDirectory(8, 0xFFFFFFFF, "music"); }, server, 0, 0x114, "S2L",
        R"("music", 4660, 8)");
    req("Snd_DeleteFileFrom the server", {},
        [](ZAN_LobbyComm& r) { r.Snd_DeleteFileFrom(8, 0xFFFFFFFF, "a.txt"); }, server, 0, 0x119, "S2L",
        R"("a.txt", 8, 4660)");
}

// The test's own traffic with the loopback script.
// One turn of a loopback room connection: what waits goes out, what came
// in is handled.
inline void pumpLoopback(ZAN_Comm_Api& role)
{
    role.SendAllPendingPackets();
    role.ProcessIncomingPackets();
}

// Turns the connection until `done` holds; false after `ms`.
template <class Done>
bool turnLoopbackUntil(ZAN_Comm_Api& role, Done done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        pumpLoopback(role);
        if (done())
            return true;
        QTest::qWait(1);
    }
    return false;
}

constexpr uint16_t kLoopbackRowEnd = 0x7FE1;   // L row: answer with what was read since the last
constexpr uint16_t kLoopbackSendEvent = 0x7FE2; // S: JSON of an event to send
constexpr uint16_t kLoopbackReply = 0x7FE3;    // SL: JSON list of the packets read, row
constexpr uint16_t kLoopbackEventDone = 0x7FE4;
constexpr uint16_t kLoopbackBye = 0x7FE5;

// The room connection with the script's answers taken off before the role
// sees them.
class LoopbackLobby : public ZAN_LobbyComm
{
public:
    using ZAN_LobbyComm::ZAN_LobbyComm;

    QMap<uint32_t, QByteArray> replies;
    int eventsDone = 0;

    int HandleCommand(ZAN_Packet* packet, ZAN_Cmd* command, ZAN_Conn* connection) override
    {
        if (command && command->m_nCommand == kLoopbackReply) {
            char* text = nullptr;
            uint32_t row = 0;
            if (command->GetCommand_SL(kLoopbackReply, &text, &row))
                replies.insert(row, QByteArray(text ? text : ""));
            return 0;
        }
        if (command && command->m_nCommand == kLoopbackEventDone) {
            ++eventsDone;
            return 0;
        }
        return ZAN_LobbyComm::HandleCommand(packet, command, connection);
    }
};

// An item the scripted server read, written as LobbyRecorder writes arguments.
inline QString lobbyItemText(const QJsonValue& v)
{
    if (v.isNull())
        return QStringLiteral("null");
    if (v.isString())
        return '"' + v.toString() + '"';
    if (v.isDouble())
        return QString::number(qulonglong(v.toDouble()));
    if (v.isObject())
        return "b'" + v.toObject().value("b").toString() + "'";
    QStringList items;
    for (const QJsonValue& e : v.toArray())
        items << lobbyItemText(e);
    return '[' + items.join(", ") + ']';
}

// What the server read for one row: nothing when the request was refused,
// else one packet to `destination` with one command of that number,
// signature and fields. A failed comparison ends the calling test function
// (QtTest's current test is marked failed; the caller returns).
inline void compareServerRead(const QJsonArray& packets, bool sent, uint destination, int addressType, int number,
                              const QString& sig, const QString& fields)
{
    // What was read, when it is not what the row says.
    const QByteArray read = QJsonDocument(packets).toJson(QJsonDocument::Compact);
    if (!sent) {
        QVERIFY2(packets.isEmpty(), read.constData());
        return;
    }
    QVERIFY2(packets.size() == 1, read.constData());
    const QJsonObject p = packets[0].toObject();
    QCOMPARE(uint(p["dest"].toDouble()), destination);
    QCOMPARE(p["addrType"].toInt(), addressType);
    const QJsonArray commands = p["commands"].toArray();
    QCOMPARE(commands.size(), 1);
    const QJsonObject c = commands[0].toObject();
    QVERIFY2(!c.contains("error"), qPrintable(c["error"].toString()));
    QCOMPARE(c["number"].toInt(), number);
    QCOMPARE(c["sig"].toString(), sig);
    QStringList items;
    for (const QJsonValue& v : c["items"].toArray())
        items << lobbyItemText(v);
    QCOMPARE(items.join(", "), fields);
}

// Connects the role's first slot to the loopback script on `port` as the
// program does: the engine connects and makes the handshake, the role logs
// in, and the script grants the login, describes the room and starts the
// lobby. True once the member is in the room (within waitMs). The script's
// clock is the tests' fixed one (1765500000), so dates read as the rows say.
inline bool enterLoopbackRoom(LoopbackLobby& role, uint32_t serverId, quint16 port, int waitMs)
{
    QElapsedTimer clock;
    clock.start();
    ZAN_Conn* conn = &role.m_pConnections[0];
    auto until = [&](const std::function<bool()>& done) {
        while (clock.elapsed() < waitMs) {
            role.Poll();
            if (done())
                return true;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        return false;
    };
    // The role sends its login itself once the handshake is made.
    role.ConnectUpstream(serverId, "127.0.0.1", port);
    return until([&] { return conn->m_nState == ZAN_ConnState::Online && role.Get_TablesPerRoom() > 0; });
}
