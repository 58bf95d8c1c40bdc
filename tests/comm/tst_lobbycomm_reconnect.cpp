// The lobby role losing its room connection and coming back, over real TCP
// on 127.0.0.1 against the scripted peer (scripts/lobby_reconnect.py): the
// requests sent while the line is down wait in the lost slot, go out on the
// new connection once the reconnection is granted, and each of them, like
// every other packet, carries the cipher bit exactly when the connection's
// key is set. The peer also damages one packet on the new connection, so
// the client's resend request travels with them.

#include "buildconfig.h"
#include "fakeclock.h"
#include "lobbyrecorder.h"
#include "lobbyrequestrows.h"
#include "peerprocess.h"
#include "zan_cmd.h"
#include "zan_conn.h"
#include "zan_lobbycomm.h"
#include "zan_packet.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include <functional>

namespace {

constexpr uint32_t kServer = 0x90000000;
constexpr int64_t kNow = 1765500000;
constexpr int kWaitMs = 30000;
constexpr uint16_t kDrop = 0x7FE6;
constexpr uint16_t kDamaged = 0x7FE7;
constexpr uint16_t kTable = 7;

// One kind of request held while the line is down.
struct Held
{
    const char* name;
    int command;
    std::function<void(ZAN_LobbyComm&)> send;
};

QList<Held> heldRequests()
{
    static const uint32_t players[2] = {0x1234, 0x2345};
    return {
        {"room chat (to the room)", 0x410, [](ZAN_LobbyComm& c) { c.Snd_Chat("still there?", 0); }},
        {"table chat (to a table)", 0x411, [](ZAN_LobbyComm& c) { c.Snd_TableChat("my move", 0, kTable); }},
        {"game message (to a table)", 0x430,
         [](ZAN_LobbyComm& c) { c.Snd_GameMessage(kTable, 15, 1, "move", 4); }},
        {"game message (to a member)", 0x430,
         [](ZAN_LobbyComm& c) { c.Snd_GameMessage2(0x2345, kTable, 60, 2, "record", 6); }},
        {"match save (to the server)", 0x443,
         [](ZAN_LobbyComm& c) { c.Snd_MatchSave(kTable, 2, players, 1, 0, 5, "saved"); }},
        {"sit (to the room)", 0x425, [](ZAN_LobbyComm& c) { c.Snd_SitAtTable(kTable + 1, 1); }},
    };
}

// The room connection, counting the damaged packet when it finally arrives.
class Member : public LoopbackLobby
{
public:
    using LoopbackLobby::LoopbackLobby;
    int damaged = 0;
    int HandleCommand(ZAN_Packet* packet, ZAN_Cmd* command, ZAN_Conn* connection) override
    {
        if (command && command->m_nCommand == kDamaged) {
            ++damaged;
            return 0;
        }
        return LoopbackLobby::HandleCommand(packet, command, connection);
    }
};

// Polls the connection as the window's timer does (losing and taking up a
// connection are the poll's) until `done` holds; false after the bound.
bool pollUntil(ZAN_Comm_Api& role, const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kWaitMs) {
        role.Poll();
        if (done())
            return true;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return false;
}

} // namespace

class TestLobbyCommReconnect : public QObject
{
    Q_OBJECT

private:
    void marker(LoopbackLobby& role, uint16_t number)
    {
        ZAN_Packet packet;
        role.InitPacketTo(&packet, kServer, 0, nullptr, 0);
        packet.NewCommand()->SetSimpleCommand(number);
        role.SendPacket(&packet);
    }

private slots:
    void heldRequestsGoOutSealedWithTheNewKey()
    {
        FakeClock clock(kNow);
        LobbyRecorder window;
        Member role(&window);
        QCOMPARE(role.Initialize(0x1234, 2), 0);
        role.m_pMyNick = strdup("me");
        role.Set_SeatsPerTable(2);
        PeerProcess peer;
        const quint16 port = peer.start(QFINDTESTDATA("scripts/lobby_reconnect.py"), {}, 100);
        QVERIFY2(port, peer.errors().constData());
        QVERIFY2(enterLoopbackRoom(role, kServer, port, kWaitMs), peer.errors().constData());
        ZAN_Conn& first = role.m_pConnections[0];

        // The server drops the member: the slot is lost and keeps what is
        // sent meanwhile, of every kind of destination.
        marker(role, kDrop);
        QVERIFY2(pollUntil(role, [&] { return first.m_nState == ZAN_ConnState::UpstreamLost; }), peer.errors().constData());
        QList<int> expected;
        for (const Held& h : heldRequests()) {
            h.send(role);
            expected << h.command;
        }
        QCOMPARE(first.PendingPacketQueueSize(), expected.size());

        // The reconnection is granted and the held requests go out; the
        // damaged packet is asked for again and arrives.
        QVERIFY2(pollUntil(role, [&] {
            for (int i = 0; i < role.m_nNumConnections; ++i) {
                const ZAN_Conn& c = role.m_pConnections[i];
                if (&c != &first && c.m_nState == ZAN_ConnState::Online && !c.HasPendingPacket()
                    && role.damaged == 1)
                    return true;
            }
            return false;
        }), peer.errors().constData());
        marker(role, kLoopbackBye);
        QVERIFY2(peer.finished([&] { role.Poll(); }, kWaitMs), peer.errors().constData());
        QVERIFY2(peer.passed(), peer.errors().constData());

        const QList<QJsonObject> after = peer.notes("after");
        QCOMPARE(after.size(), 1);
        QList<int> numbers;
        for (const QJsonValue& n : after.at(0).value("numbers").toArray()) {
            if (expected.contains(n.toInt()))
                numbers << n.toInt();
        }
        QCOMPARE(numbers, expected);
        QVERIFY(after.at(0).value("resent").toBool());
    }
};

QTEST_GUILESS_MAIN(TestLobbyCommReconnect)
#include "tst_lobbycomm_reconnect.moc"
