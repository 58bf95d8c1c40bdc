// The lobby role losing its room connection and coming back, over real TCP
// on 127.0.0.1 against the scripted peer (scripts/lobby_reconnect.py): the
// requests sent while the line is down wait in the lost slot, go out on the
// new connection once the reconnection is granted, and each of them, like
// every other packet, carries the cipher bit exactly when the connection's
// key is set. The peer also damages one packet on the new connection, so
// the client's resend request travels with them. And the room that boots
// the member (scripts/lobby_boot.py): its disconnect, sent just before it
// closes the line, is seen however the client's next send meets the close,
// and the member is not brought back.

#include "buildconfig.h"
#include "fakeclock.h"
#include "logcapture.h"
#include "lobbyrecorder.h"
#include "lobbyrequestrows.h"
#include "peerprocess.h"
#include "transport.h"
#include "zan_cmd.h"
#include "zan_conn.h"
#include "zan_lobbycomm.h"
#include "zan_packet.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

#include <functional>

namespace {

constexpr uint32_t kServer = 0x90000000;
constexpr int64_t kNow = 1765500000;
constexpr int kWaitMs = 30000;
constexpr uint16_t kDrop = 0x7FE6;
constexpr uint16_t kDamaged = 0x7FE7;
constexpr uint16_t kBoot = 0x7FE8;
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
    int marker(LoopbackLobby& role, uint16_t number)
    {
        ZAN_Packet packet;
        role.InitPacketTo(&packet, kServer, 0, nullptr, 0);
        packet.NewCommand()->SetSimpleCommand(number);
        return role.SendPacket(&packet);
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

    // The room boots the member: its disconnect goes out and the line
    // closes. The client's next send comes before its read of the line and
    // fails: a request made outside the poll, or the poll's own keep-alive,
    // which it sends before it reads; the toolkit has seen the close by then
    // and holds the disconnect, or has seen nothing yet and takes a write or
    // two before the line's reset fails one. The disconnect is handled all
    // the same, once, with its text and title, and its hold keeps the
    // client from coming back, however long it runs on.
    void bootJustBeforeTheCloseIsSeen_data()
    {
        QTest::addColumn<bool>("closeSeen");
        QTest::addColumn<bool>("keepAlive");
        QTest::newRow("a request, the close seen") << true << false;
        QTest::newRow("the keep-alive, the close seen") << true << true;
        QTest::newRow("requests, nothing seen yet") << false << false;
    }

    void bootJustBeforeTheCloseIsSeen()
    {
        QFETCH(bool, closeSeen);
        QFETCH(bool, keepAlive);
        FakeClock clock(kNow);
        LobbyRecorder window;
        LoopbackLobby role(&window);
        QCOMPARE(role.Initialize(0x1234, 2), 0);
        role.m_pMyNick = strdup("me");
        PeerProcess peer;
        const quint16 port = peer.start(QFINDTESTDATA("scripts/lobby_boot.py"), {}, 60);
        QVERIFY2(port, peer.errors().constData());
        QVERIFY2(enterLoopbackRoom(role, kServer, port, kWaitMs), peer.errors().constData());
        ZAN_Conn& line = role.m_pConnections[0];
        const QString booted = "Msg_Disconnect(\"You were removed from the room by a moderator.\", \"Booted\")";

        // The room's last word and its close, in the line before the
        // client reads it: the script ends once it has closed, and neither
        // the poll nor the event loop runs meanwhile.
        QVERIFY(marker(role, kBoot) >= 0);
        QVERIFY2(peer.finished([] {}, kWaitMs), "the script did not end");
        QVERIFY2(peer.passed(), peer.errors().constData());
        QCOMPARE(peer.notes("booted").size(), 1);
        window.clear();
        LogCapture log;
        if (closeSeen) {
            // The event loop reads the line: the toolkit holds the
            // disconnect and knows the line is closed.
            auto* socket = static_cast<TcpTransport*>(line.m_pSocket)->socket();
            QTRY_COMPARE_WITH_TIMEOUT(socket->state(), QAbstractSocket::UnconnectedState, kWaitMs);
        }
        if (keepAlive) {
            // An interval of silence: the poll's every-second work sends
            // first, and the poll reads after it.
            clock.advanceMs(qint64(line.m_nHeartbeatInterval) * 1000);
            role.Poll();
        } else if (closeSeen) {
            QVERIFY(marker(role, 0x300) < 0);
        } else {
            // The system takes a write to the closed line and answers it
            // with a reset; a later write meets the reset and fails.
            QDeadlineTimer deadline(kWaitMs);
            int sent = 0;
            while ((sent = marker(role, 0x300)) >= 0 && !deadline.hasExpired())
                QThread::msleep(1); // only paces: the loop ends on the failed write
            QVERIFY2(sent < 0, "no write failed");
        }
        QVERIFY2(pollUntil(role, [&] { return !window.callsNamed("Msg_Disconnect").isEmpty(); }),
                 qPrintable(window.calls.join("\n") + "\n" + log.all()));
        QCOMPARE(window.callsNamed("Msg_Disconnect"), QStringList{booted});

        // Half a minute of engine seconds: the slot is given up for good
        // and no connection is made again.
        for (int second = 0; second < 30; ++second) {
            clock.advanceMs(1000);
            for (int p = 0; p < 5; ++p) {
                role.Poll();
                QCoreApplication::processEvents();
            }
        }
        for (int i = 0; i < role.m_nNumConnections; ++i)
            QCOMPARE(role.m_pConnections[i].m_nState, int32_t(ZAN_ConnState::Free));
        QVERIFY2(!log.contains("Attempting to connect upstream"), qPrintable(log.all()));
        QCOMPARE(window.callsNamed("Msg_Disconnect"), QStringList{booted});
    }
};

QTEST_GUILESS_MAIN(TestLobbyCommReconnect)
#include "tst_lobbycomm_reconnect.moc"
