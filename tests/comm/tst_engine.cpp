// The engine without a network: starting, the time gate of the poll, the
// engine's own commands on a slot over an in-memory pipe, keep-alive
// acknowledgements, closing and restarting a slot, and the process-wide
// buffer and pools shared by two engines.

#include "connfixture.h"
#include "enginefixture.h"
#include "fakeclock.h"
#include "logcapture.h"
#include "memorytransport.h"
#include "socketapi.h"
#include "unusedport.h"
#include "zan_clock.h"
#include "zan_log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr uint32_t kServer = 0x90000000u;
constexpr uint32_t kOwnId = 0x1234;
// 2025-12-12 00:00:00 UTC.
constexpr int64_t kMidnight = 1765497600;

// A packet from the server to this engine holding the commands `fill` adds.
struct Incoming
{
    ZAN_Packet packet;
    explicit Incoming(uint32_t sender = kServer, uint32_t to = kOwnId)
    {
        packet.InitThisPacketTo(to, 0, nullptr, sender, kMidnight, 0);
        packet.m_nArrivalId = sender;
    }
    ZAN_Cmd* add() { return packet.NewCommand(); }
};

// A server packet whose body fails its checksum on arrival.
QByteArray damagedCopy(QByteArray packet)
{
    packet[packet.size() - 3] = char(packet[packet.size() - 3] ^ 0x10);
    return packet;
}

} // namespace

class TestEngine_ : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<TestEngine> m_engine;
    std::unique_ptr<MemoryWire> m_wire;
    // Slot 1's pipe, when a test gives it one.
    std::unique_ptr<MemoryWire> m_line;

    ZAN_Conn& conn(int i = 0) { return m_engine->m_pConnections[i]; }

    // Slot 0: logged in to the server over the in-memory pipe.
    void liveUpstream()
    {
        ZAN_Conn& c = conn();
        c.m_nState = ZAN_ConnState::LoggedIn;
        c.m_nPeerId = kServer;
        c.m_bUpstream = true;
        c.m_nLastHeard = m_engine->m_nCurrentDate;
        c.m_pSocket = new MemoryTransport(m_wire.get());
    }

    QList<SentPacket> written()
    {
        const QList<SentPacket> out = packetsIn(m_wire->written);
        m_wire->written.clear();
        return out;
    }

    // Slot 1: a new connection to the server over a pipe of its own, past
    // its handshake and waiting for the grant of the reconnection.
    MemoryWire& newUpstream()
    {
        m_line = std::make_unique<MemoryWire>();
        ZAN_Conn& c = conn(1);
        c.m_nState = ZAN_ConnState::Handshaken;
        c.m_nPeerId = kServer;
        c.m_bUpstream = true;
        c.m_nLastHeard = m_engine->m_nCurrentDate;
        c.m_pSocket = new MemoryTransport(m_line.get());
        return *m_line;
    }

    // The server grants the reconnection on a slot, slot 1 unless said
    // (command 14), naming the last packet it had from the lost line.
    void grantReconnection(uint32_t signatureAck, int slot = 1)
    {
        Incoming in;
        in.add()->SetCommand_2L(14, 16, signatureAck);
        m_engine->HandlePacket(&in.packet, &conn(slot));
    }

private slots:
    void initTestCase()
    {
        qputenv("TZ", "UTC");
        tzset();
    }

    void init()
    {
        ZAN_CommDateOffset = 0;
        ZAN_CommTimeOffset = 0;
        ZAN_CommErrorNumber = 0;
        m_clock = std::make_unique<FakeClock>(kMidnight + 10 * 3600);
        m_wire = std::make_unique<MemoryWire>();
        m_engine = std::make_unique<TestEngine>();
        QCOMPARE(m_engine->Initialize(kOwnId, 2), 0);
        m_engine->RefreshDateTime();
    }

    void cleanup()
    {
        {
            LogCapture log;
            m_engine.reset();
            QVERIFY2(!log.contains("that were not freed"), qPrintable(log.all()));
        }
        m_wire.reset();
        m_line.reset();
        m_clock.reset();
        ZAN_Packet::DestroyMemoryPools();
        QCOMPARE(ZAN_Comm_Api::m_nEngineCount, 0);
        QVERIFY(!ZAN_Pools::buffers && !ZAN_Pools::packets && !ZAN_Comm_Api::m_pOutBuffer);
    }

    // ------------------------------------------------------------ starting

    void initializeRefusesAndLimits_data()
    {
        QTest::addColumn<uint32_t>("id");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("slotCount");
        QTest::addColumn<QString>("log");
        QTest::newRow("id 0") << 0u << 2 << 1 << 0 << "***ERROR!!!  Cannot create a ZAN_Comm object with ID ==0";
        QTest::newRow("five slots become three")
            << 0x77u << 5 << 0 << 3 << "Requested 5 connections, but can only support 3.";
        QTest::newRow("two slots") << 0x77u << 2 << 0 << 2 << "   Initializating ZAN_Comm_Api - Id = 0x77";
    }

    void initializeRefusesAndLimits()
    {
        QFETCH(uint32_t, id);
        QFETCH(int, asked);
        QFETCH(int, result);
        QFETCH(int, slotCount);
        QFETCH(QString, log);
        LogCapture capture;
        TestEngine engine;
        QCOMPARE(engine.Initialize(id, asked), result);
        QCOMPARE(engine.m_nNumConnections, slotCount);
        QVERIFY2(capture.contains(log), qPrintable(capture.all()));
        if (result == 0) {
            QCOMPARE(engine.Initialize(id, asked), 1);
            QVERIFY(capture.contains("*Warning! ZAN_Comm object already initialized returning"));
        }
    }

    // ------------------------------------------------------------ the time gate

    void hourAndDayHooks_data()
    {
        QTest::addColumn<int64_t>("first");
        QTest::addColumn<int64_t>("second");
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("days");
        QTest::newRow("within an hour") << kMidnight + 10 * 3600 << kMidnight + 10 * 3600 + 1 << 0 << 0;
        QTest::newRow("09:59:59 to 10:00:00") << kMidnight + 10 * 3600 - 1 << kMidnight + 10 * 3600 << 1 << 0;
        QTest::newRow("23:59:59 to midnight") << kMidnight - 1 << kMidnight << 1 << 1;
        QTest::newRow("same second") << kMidnight + 5 << kMidnight + 5 << 0 << 0;
    }

    void hourAndDayHooks()
    {
        QFETCH(int64_t, first);
        QFETCH(int64_t, second);
        QFETCH(int, hours);
        QFETCH(int, days);
        m_clock->set(first);
        // With no live connection a poll sleeps briefly and answers 0, but
        // the hooks still run; the first poll starts no hour and no day.
        QCOMPARE(m_engine->Poll(), 0);
        QCOMPARE(m_engine->seconds, 1);
        m_clock->set(second);
        QCOMPARE(m_engine->Poll(), 0);
        QCOMPARE(m_engine->seconds, second == first ? 1 : 2);
        QCOMPARE(m_engine->hours, hours);
        QCOMPARE(m_engine->days, days);
    }

    void everyEngineRunsItsOwnSecond()
    {
        TestEngine friends("friends");
        QCOMPARE(friends.Initialize(kOwnId + 1, 2), 0);
        for (int s = 0; s < 3; ++s) {
            m_clock->advanceMs(1000);
            m_engine->Poll();
            friends.Poll();
            friends.Poll();
            m_engine->Poll();
        }
        QCOMPARE(m_engine->seconds, 3);
        QCOMPARE(friends.seconds, 3);
    }

    void pollRefusesWhileFatalOrUninitialised()
    {
        TestEngine idle;
        LogCapture log;
        QCOMPARE(idle.Poll(), -1);
        QVERIFY(log.contains("***Error!!!  Not yet initialized, returning"));
        ZAN_CommErrorNumber = -2;
        QCOMPARE(m_engine->Poll(), -1);
        QCOMPARE(m_engine->seconds, 0);
        ZAN_CommErrorNumber = 0;
    }

    // ------------------------------------------------------------ sending

    void sendWithoutUpstreamIsDropped()
    {
        LogCapture log(8);
        ZAN_Packet* p = m_engine->m_pSendPacket;
        m_engine->InitPacketTo(p, kServer, 0, nullptr, 0);
        p->NewCommand()->SetCommand_L(0x300, 1);
        QCOMPARE(m_engine->SendPacket(), 0);
        QVERIFY(log.contains("*Warning! Request to send to an id 90000000 that is not associated with any socket"));
        QCOMPARE(p->m_nCommandCount, uint16_t(0));
        QCOMPARE(p->m_bHasContent, uint8_t(0));
    }

    // Packets up to the bound go, through the router and through the slot;
    // one above it is refused with its own answer and a word in the log,
    // nothing is written and the connection stays.
    void oversizedSendIsRefusedAndSaysSo_data()
    {
        QTest::addColumn<bool>("throughSlot");
        QTest::addColumn<int>("dataSize");
        QTest::addColumn<bool>("refused");
        const int room = int(ZAN_MaxPacketSize) - 4096; // the header and fields fit beside it
        for (bool throughSlot : {false, true}) {
            const char* way = throughSlot ? "slot" : "router";
            QTest::addRow("%s: 1 MiB, above the old bound", way) << throughSlot << (1 << 20) << false;
            QTest::addRow("%s: just under the bound", way) << throughSlot << room << false;
            QTest::addRow("%s: above the bound", way) << throughSlot << int(ZAN_MaxPacketSize) << true;
        }
    }

    void oversizedSendIsRefusedAndSaysSo()
    {
        QFETCH(bool, throughSlot);
        QFETCH(int, dataSize);
        QFETCH(bool, refused);
        liveUpstream();
        LogCapture log;
        const QByteArray data(dataSize, 'x');
        ZAN_Packet* p = m_engine->m_pSendPacket;
        m_engine->InitPacketTo(p, kServer, 0, nullptr, 0);
        QVERIFY(p->NewCommand()->SetCommand_B2LW(0x430, uint32_t(data.size()), data.constData(), 1, 2, 3));
        const int result = throughSlot ? conn().SendPacketHere(p) : m_engine->SendPacket(p);
        p->Reset();
        if (refused) {
            QCOMPARE(result, ZAN_SendRefusedTooLarge);
            QVERIFY2(log.contains("is larger than any peer accepts - not sent"), qPrintable(log.all()));
            QCOMPARE(m_wire->written.size(), 0);
            QCOMPARE(conn().m_nState, int32_t(ZAN_ConnState::LoggedIn));
            QVERIFY(conn().m_pSocket);
            QVERIFY(!conn().HasPendingPacket());
        } else {
            QVERIFY(result > 0);
            QVERIFY(uint32_t(m_wire->written.size()) > uint32_t(dataSize));
            QVERIFY(!log.contains("larger than any peer accepts"));
        }
    }

    // The toolkit has taken the socket down (the server closed the line)
    // before a poll marked the slot lost: whatever the address type, what is
    // sent now waits in the slot for the reconnection.
    void sendAfterTheSocketWentDownIsKept_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("addressType");
        QTest::addRow("logged in, one recipient") << int(ZAN_ConnState::LoggedIn) << 0;
        // Room and table packets go out from a presence state on.
        for (int state : {int(ZAN_ConnState::Online), ZAN_ConnState::AppearOffline | ZAN_ConnState::CarriedBit}) {
            QTest::addRow("state %d, one recipient", state) << state << 0;
            QTest::addRow("state %d, the room", state) << state << 1;
            QTest::addRow("state %d, a table", state) << state << 2;
        }
        QTest::addRow("lost upstream, the room") << int(ZAN_ConnState::UpstreamLost) << 1;
    }

    void sendAfterTheSocketWentDownIsKept()
    {
        QFETCH(int, state);
        QFETCH(int, addressType);
        liveUpstream();
        conn().m_nState = state;
        m_wire->valid = false;
        for (uint32_t line = 1; line <= 2; ++line) {
            ZAN_Packet* p = m_engine->m_pSendPacket;
            m_engine->InitPacketTo(p, addressType ? 0 : kServer, uint8_t(addressType), nullptr, 0);
            QVERIFY(p->NewCommand()->SetCommand_SL(0x410, "a line", line));
            QCOMPARE(m_engine->SendPacket(p), 0);
        }
        QCOMPARE(m_wire->written.size(), 0);
        QCOMPARE(conn().PendingPacketQueueSize(), 2);
    }

    void ownPacketsAreStampedRelayedOnesKeepTheirs()
    {
        liveUpstream();
        const int64_t now = m_engine->m_nCurrentDate;
        struct Row
        {
            uint32_t sender;
            int64_t expected;
        };
        for (const Row& row : {Row{kOwnId, now}, Row{0u, now}, Row{0x5555u, 1234567}}) {
            ZAN_Packet packet;
            packet.InitThisPacketTo(kServer, 0, nullptr, row.sender, 1234567, 0);
            packet.NewCommand()->SetCommand_L(0x300, 1);
            // Through the slot directly and through the router: the same rule.
            QVERIFY(conn().SendPacketHere(&packet) > 0);
            packet.InitThisPacketTo(kServer, 0, nullptr, row.sender, 1234567, 0);
            packet.NewCommand()->SetCommand_L(0x300, 1);
            QVERIFY(m_engine->SendPacket(&packet) > 0);
            int at = 0;
            for (int i = 0; i < 2; ++i) {
                const uint32_t length = zanwire::getU32(m_wire->written.constData() + at + 4);
                ZAN_Buffer buffer(length);
                std::memcpy(buffer.m_pData, m_wire->written.constData() + at, length);
                buffer.m_nLength = length;
                QCOMPARE(buffer.GetDate(), row.expected);
                at += int(length);
            }
            m_wire->written.clear();
        }
    }

    // ------------------------------------------------------------ engine commands

    void heartbeatIsAnsweredOnlyWhenDue_data()
    {
        QTest::addColumn<uint32_t>("to");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("answered");
        QTest::newRow("to the own id") << kOwnId << false << true;
        QTest::newRow("to another id") << 0x9999u << false << false;
        QTest::newRow("send queue holds buffers") << kOwnId << true << false;
    }

    void heartbeatIsAnsweredOnlyWhenDue()
    {
        QFETCH(uint32_t, to);
        QFETCH(bool, busy);
        QFETCH(bool, answered);
        liveUpstream();
        if (busy) {
            m_wire->room = 0; // every write would block: what is sent waits
            QCOMPARE(m_engine->sendToServer(0x300), 0);
            QVERIFY(conn().m_pSendQueue);
        }
        Incoming in(kServer, to);
        in.add()->SetSimpleCommand(1);
        m_engine->HandlePacket(&in.packet, &conn());
        m_wire->room = -1;
        const QList<SentPacket> out = written();
        QCOMPARE(out.size(), answered ? 1 : 0);
        if (answered)
            QCOMPARE(out[0].commands, QList<int>{6});
    }

    void heartbeatIntervalBySide_data()
    {
        QTest::addColumn<bool>("upstream");
        QTest::addColumn<uint32_t>("interval");
        QTest::newRow("upstream takes the value") << true << 10u;
        QTest::newRow("downstream one more") << false << 11u;
    }

    void heartbeatIntervalBySide()
    {
        QFETCH(bool, upstream);
        QFETCH(uint32_t, interval);
        liveUpstream();
        conn().m_bUpstream = upstream;
        conn().m_nHeartbeatInterval = 3;
        Incoming in;
        in.add()->SetCommand_L(2, 10);
        m_engine->HandlePacket(&in.packet, &conn());
        QCOMPARE(conn().m_nHeartbeatInterval, interval);
    }

    // A silent peer at the client's interval of 10 s, second by second:
    // when heartbeats go, when the slot is lost, how long the loss is
    // reported and when the slot is closed for good.
    void silenceAtTheDefaultInterval_data()
    {
        QTest::addColumn<bool>("upstream");
        QTest::addColumn<int>("state");
        QTest::addColumn<QList<int>>("heartbeats"); // seconds of silence at which one goes
        QTest::addColumn<int>("lostAt");            // -1: never lost
        QTest::addColumn<int>("lostState");
        QTest::addColumn<int>("freeAt");            // the slot is free again
        namespace State = ZAN_ConnState;
        QTest::newRow("upstream: three heartbeats, lost at 40, closed 50 s later")
            << true << int(State::LoggedIn) << QList<int>{10, 20, 30} << 40 << int(State::UpstreamLost) << 90;
        QTest::newRow("upstream with a presence")
            << true << (State::Online | State::CarriedBit) << QList<int>{10, 20, 30} << 40
            << int(State::UpstreamLost) << 90;
        QTest::newRow("downstream: lost only after more than five missed")
            << false << int(State::LoggedIn) << QList<int>{10, 20, 30, 40, 50, 60} << 70 << int(State::LostLoggedIn)
            << 120;
        QTest::newRow("downstream with a presence takes its lost form")
            << false << (State::Busy | State::CarriedBit) << QList<int>{10, 20, 30, 40, 50, 60} << 70
            << (State::LostBusy | State::CarriedBit) << 120;
        QTest::newRow("replaced: closed after half an interval")
            << true << int(State::Replaced) << QList<int>{} << -1 << int(State::Free) << 5;
        QTest::newRow("closed: freed after half an interval")
            << false << int(State::Closed) << QList<int>{} << -1 << int(State::Free) << 5;
    }

    void silenceAtTheDefaultInterval()
    {
        QFETCH(bool, upstream);
        QFETCH(int, state);
        QFETCH(QList<int>, heartbeats);
        QFETCH(int, lostAt);
        QFETCH(int, lostState);
        QFETCH(int, freeAt);
        liveUpstream();
        conn().m_bUpstream = upstream;
        conn().m_nPeerId = upstream ? kServer : 0x55;
        conn().m_nState = state;
        conn().m_nHeartbeatInterval = 10;
        const int64_t start = m_engine->m_nCurrentDate;

        QList<int> sent;
        int lostSecond = -1;
        int freeSecond = -1;
        for (int second = 1; second <= 130 && freeSecond < 0; ++second) {
            m_clock->set(start + second);
            m_engine->RefreshDateTime();
            m_engine->CheckHeartbeats();
            for (const SentPacket& p : written()) {
                QCOMPARE(p.commands, QList<int>{1});
                sent.append(second);
            }
            const int now = conn().m_nState;
            if (lostSecond < 0 && ZAN_ConnState::isLost(now)) {
                lostSecond = second;
                QCOMPARE(now, lostState);
            }
            if (conn().m_nState == ZAN_ConnState::Free)
                freeSecond = second;
        }
        QCOMPARE(sent, heartbeats);
        QCOMPARE(lostSecond, lostAt);
        QCOMPARE(freeSecond, freeAt);
        if (lostAt < 0) {
            QVERIFY(m_engine->lost.isEmpty());
            return;
        }
        // Reported lost each second with the gap since the loss and the
        // limit of six intervals, until five intervals have passed.
        QCOMPARE(m_engine->lost.size(), freeAt - lostAt - 1);
        for (int i = 0; i < m_engine->lost.size(); ++i) {
            QCOMPARE(m_engine->lost[i].date, start + lostAt + 1 + i);
            QCOMPARE(m_engine->lost[i].gap, i + 1);
            QCOMPARE(m_engine->lost[i].limit, 60);
        }
        QCOMPARE(m_engine->closed.size(), 1);
        QCOMPARE(m_engine->closed[0].date, start + freeAt);
    }

    void loginGrantWords_data()
    {
        QTest::addColumn<uint32_t>("grant");
        QTest::addColumn<uint32_t>("user");
        QTest::addColumn<int>("state");      // slot 0 afterwards
        QTest::addColumn<uint32_t>("ownId");
        QTest::addColumn<int>("relogins");   // logins sent
        QTest::addColumn<bool>("reconnects"); // the engine still reconnects
        const int loggedIn = ZAN_ConnState::LoggedIn;
        QTest::newRow("5 is a grant") << 5u << 0x4242u << loggedIn << 0x4242u << 0 << true;
        QTest::newRow("4 asks for a fresh login") << 4u << 0x4242u << loggedIn << kOwnId << 1 << true;
        QTest::newRow("2 is a refusal") << 2u << 0x4242u << int(ZAN_ConnState::Free) << kOwnId << 0 << false;
        QTest::newRow("grant to user 0 keeps the id") << 1u << 0u << loggedIn << kOwnId << 0 << true;
        QTest::newRow("grant to a server id keeps the id") << 1u << 0x80000001u << loggedIn << kOwnId << 0 << true;
    }

    void loginGrantWords()
    {
        QFETCH(uint32_t, grant);
        QFETCH(uint32_t, user);
        QFETCH(int, state);
        QFETCH(uint32_t, ownId);
        QFETCH(int, relogins);
        QFETCH(bool, reconnects);
        LogCapture log;
        liveUpstream();
        // Counted live, as the handshake leaves it: the poll reads.
        m_engine->CheckSockets();
        m_engine->m_bReconnect = 1;
        m_engine->m_nCurrentPermissions = 3;
        Incoming in;
        in.add()->SetCommand_3S3L3W(10, "granted", "x", "room", user, 0, grant, 50, 2, 3);
        m_engine->HandlePacket(&in.packet, &conn());
        QCOMPARE(conn().m_nState, state);
        QCOMPARE(m_engine->m_nMyId, ownId);
        QCOMPARE(m_engine->logins.size(), relogins);
        QCOMPARE(m_engine->m_bReconnect != 0, reconnects);
        const QList<SentPacket> out = written();
        if (relogins) {
            // The permission word was cleared, so it is a first login again.
            QCOMPARE(m_engine->m_nCurrentPermissions, 0u);
            QCOMPARE(out.size(), 1);
            QCOMPARE(out[0].commands, QList<int>{8});
        }
        if (state == ZAN_ConnState::LoggedIn && grant & 1) {
            QCOMPARE(QString(m_engine->Get_MyNick()), QString("granted"));
            QCOMPARE(conn().m_nLevel, uint16_t(50));
            QCOMPARE(conn().m_nGrantMask, uint16_t(0xFFFC));
        }
        if (!reconnects)
            QVERIFY(log.contains("Login Denied to client with id 4660."));
    }

    void setTimeFromTheServerShiftsSilenceAway()
    {
        liveUpstream();
        const int64_t before = m_engine->m_nCurrentDate;
        conn().m_nLastHeard = before - 4;
        conn().m_nLastSent = before - 6;
        Incoming in;
        in.add()->SetCommand_SXLW(13, "PST", uint64_t(before + 1000), 5000, uint16_t(-3600));
        m_engine->HandlePacket(&in.packet, &conn());
        QCOMPARE(m_engine->m_nCurrentDate, before + 1000);
        QCOMPARE(conn().m_nLastHeard, before + 1000);
        QCOMPARE(conn().m_nLastSent, before + 1000 - 6);
        QCOMPARE(QString(ZAN_Comm_Api::Get_CommTimeZoneName()), QString("PST"));
        QCOMPARE(ZAN_Comm_Api::Get_CommTimeZone(), int16_t(-3600));
    }

    void setTimeIsRefusedFromOthersAndWhenBogus_data()
    {
        QTest::addColumn<bool>("upstream");
        QTest::addColumn<int64_t>("date");
        QTest::addColumn<QList<int>>("answer");
        QTest::addColumn<QString>("log");
        QTest::newRow("not our upstream") << false << kMidnight << QList<int>{}
                                          << "*WARNING!!! Got settimedate from id -1879048192 (90000000), which is "
                                             "not our upstream. Ignoring it";
        QTest::newRow("bogus date") << true << int64_t(1000) << QList<int>{7, 13} << "So we are sending them our time";
    }

    void setTimeIsRefusedFromOthersAndWhenBogus()
    {
        QFETCH(bool, upstream);
        QFETCH(int64_t, date);
        QFETCH(QList<int>, answer);
        QFETCH(QString, log);
        LogCapture capture(1);
        liveUpstream();
        conn().m_bUpstream = upstream;
        const int64_t before = m_engine->m_nCurrentDate;
        Incoming in;
        in.add()->SetCommand_SXLW(13, "XYZ", uint64_t(date), 5000, 0);
        m_engine->HandlePacket(&in.packet, &conn());
        m_engine->RefreshDateTime();
        QCOMPARE(m_engine->m_nCurrentDate, before);
        QVERIFY2(capture.contains(log), qPrintable(capture.all()));
        const QList<SentPacket> out = written();
        QCOMPARE(out.isEmpty() ? QList<int>{} : out[0].commands, answer);
    }

    void reconnectGrantTakesOnlyALiveState_data()
    {
        QTest::addColumn<uint32_t>("granted");
        QTest::addColumn<int>("state");
        namespace State = ZAN_ConnState;
        const int loggedIn = State::LoggedIn;
        QTest::newRow("online") << uint32_t(State::Online) << int(State::Online);
        QTest::newRow("invisible with the flag") << uint32_t(State::Invisible | State::CarriedBit)
                                                 << (State::Invisible | State::CarriedBit);
        QTest::newRow("free is no state for an open socket") << uint32_t(State::Free) << loggedIn;
        QTest::newRow("handshake state") << uint32_t(State::SendingHello) << loggedIn;
        QTest::newRow("negative") << uint32_t(State::Failed) << loggedIn;
    }

    void reconnectGrantTakesOnlyALiveState()
    {
        QFETCH(uint32_t, granted);
        QFETCH(int, state);
        liveUpstream();
        conn().m_nState = ZAN_ConnState::Handshaken;
        Incoming in;
        in.add()->SetCommand_2L(14, granted, 0);
        m_engine->HandlePacket(&in.packet, &conn());
        QCOMPARE(conn().m_nState, state);
    }

    // The lost line's NACK, which its write failure left in the send
    // queue, stays behind: on the new line it would have the server send
    // again what it has just sent once. The request it was sent with goes.
    void reconnectionLeavesTheLostLinesResendRequestBehind()
    {
        liveUpstream();
        QVERIFY(m_engine->sendToServer(0x300) > 0);
        QCOMPARE(written().size(), 1);
        PeerSim server;
        server.to = kOwnId;
        const QByteArray damaged = damagedCopy(server.next(0x200, 1));
        m_wire->writeError = QAbstractSocket::RemoteHostClosedError;
        m_wire->deliver(damaged);
        LogCapture log;
        QCOMPARE(conn().ReceivePackedPacket(), 0);
        QVERIFY2(log.contains("*** Bad CRC Received. Requesting Resend"), qPrintable(log.all()));
        QCOMPARE(conn().m_nState, int32_t(ZAN_ConnState::UpstreamLost));

        MemoryWire& line = newUpstream();
        grantReconnection(0);
        const QList<SentPacket> again = packetsIn(line.written);
        QCOMPARE(again.size(), 1);
        QCOMPARE(again[0].commands, QList<int>{0x300});
        QCOMPARE(again[0].negotFlags, uint8_t(0));
        // Numbered afresh on the new line.
        QCOMPARE(again[0].number, uint16_t(1));
        QCOMPARE(conn(1).m_nState, int32_t(ZAN_ConnState::Online));
    }

    // A resend the server asked for puts what it had not acknowledged back
    // into the send queue; when the line is lost before those went out,
    // those the grant says the server had are not sent a second time.
    void reconnectionSendsNothingTheGrantAcknowledged()
    {
        liveUpstream();
        for (uint32_t i = 0; i < 4; ++i)
            QVERIFY(m_engine->sendToServer(uint16_t(0x300 + i)) > 0);
        const QList<SentPacket> sent = written();
        QCOMPARE(sent.size(), 4);
        conn().HandlePacketsAcked(sent[0].signature);
        // The server asks for what followed the first; nothing can be written.
        m_wire->room = 0;
        Incoming nack;
        nack.packet.SetNegotNack();
        m_engine->HandlePacket(&nack.packet, &conn());
        QCOMPARE(conn().GetAckQueueSize(), 0);
        QVERIFY(conn().m_pSendQueue);
        conn().CloseConnection(false);
        QCOMPARE(conn().m_nState, int32_t(ZAN_ConnState::UpstreamLost));

        // The server had the second and the third after all.
        MemoryWire& line = newUpstream();
        grantReconnection(sent[2].signature);
        const QList<SentPacket> again = packetsIn(line.written);
        QCOMPARE(again.size(), 1);
        QCOMPARE(again[0].commands, QList<int>{0x303});
        QCOMPARE(again[0].number, uint16_t(1));
    }

    // The new line can break while the reconnection sends what the lost one
    // held: the toolkit takes a write and only then finds the line reset,
    // and the socket is gone under the rest of the queue. Whatever write
    // that happens on, each packet the member sent reaches the next line
    // once, in the order he sent them.
    void reconnectionLosesNothingWhereverTheNewLineBreaks_data()
    {
        QTest::addColumn<int>("carried"); // written on the lost line, never acknowledged
        QTest::addColumn<int>("held");    // sent while the line was down
        QTest::addColumn<int>("breakAt"); // the new line's write after which its socket is gone
        for (int carried = 0; carried <= 3; ++carried) {
            for (int held = 1; held <= 2; ++held) {
                for (int breakAt = 1; breakAt <= carried + held; ++breakAt)
                    QTest::addRow("%d carried, %d held, gone after write %d", carried, held, breakAt)
                        << carried << held << breakAt;
            }
        }
    }

    void reconnectionLosesNothingWhereverTheNewLineBreaks()
    {
        QFETCH(int, carried);
        QFETCH(int, held);
        QFETCH(int, breakAt);
        liveUpstream();
        QList<int> sent;
        for (int i = 0; i < carried; ++i) {
            QVERIFY(m_engine->sendToServer(uint16_t(0x300 + i)) > 0);
            sent.append(0x300 + i);
        }
        QCOMPARE(written().size(), carried);
        conn().CloseConnection(false);
        QCOMPARE(conn().m_nState, int32_t(ZAN_ConnState::UpstreamLost));
        for (int i = carried; i < carried + held; ++i) {
            QCOMPARE(m_engine->sendToServer(uint16_t(0x300 + i)), 0);
            sent.append(0x300 + i);
        }

        MemoryWire& line = newUpstream();
        int writes = 0;
        line.onWrite = [&line, &writes, breakAt](qint64) {
            if (++writes == breakAt)
                line.valid = false;
        };
        grantReconnection(0);
        QCOMPARE(writes, breakAt);
        // The next poll finds that socket gone.
        conn(1).CloseConnection(false);
        QCOMPARE(conn(1).m_nState, int32_t(ZAN_ConnState::UpstreamLost));

        // A third line, on the slot the first one left free; the server
        // had nothing of the second.
        QCOMPARE(conn(0).m_nState, int32_t(ZAN_ConnState::Free));
        m_wire = std::make_unique<MemoryWire>();
        liveUpstream();
        conn(0).m_nState = ZAN_ConnState::Handshaken;
        grantReconnection(0, 0);
        QList<int> arrived;
        for (const SentPacket& p : written())
            arrived += p.commands;
        QCOMPARE(arrived, sent);
    }

    // A damaged packet from the server is refused and a resend asked for
    // once; every packet already behind it is out of chain and refused too,
    // and the resend comes only after them. A turn reads on through them to
    // the resend: read one refusal a poll, a busy line's backlog kept the
    // resend back for seconds and the line looked dead to the heartbeat
    // count while the server was answering. But it reads on only for its
    // slot's 200 ms: a backlog longer than that is read over several polls,
    // each taking its own 200 ms and no more, so the window is never held
    // for the whole of it.
    void resendBehindRefusedPacketsIsReadOnWithinTheTurn_data()
    {
        QTest::addColumn<int>("behind");     // packets sent between the damaged one and the resend
        QTest::addColumn<int>("readMs");     // the test clock's advance at each read of the wire
        QTest::addColumn<int>("resendTurn"); // the turn that takes the first resent packet
        QTest::newRow("none") << 0 << 0 << 1;
        QTest::newRow("one") << 1 << 0 << 1;
        QTest::newRow("a busy line's fifty") << 50 << 0 << 1;
        // A packet is two reads (its header, then its body): twenty packets
        // a turn, so the damaged one and the thousand behind it take fifty
        // turns and the first packet of the next.
        QTest::newRow("a thousand behind, 5 ms a read") << 1000 << 5 << 51;
    }

    void resendBehindRefusedPacketsIsReadOnWithinTheTurn()
    {
        QFETCH(int, behind);
        QFETCH(int, readMs);
        QFETCH(int, resendTurn);
        liveUpstream();
        PeerSim server;
        server.to = kOwnId;
        m_wire->deliver(server.next(0x200, 0));
        m_engine->ProcessIncomingPackets();
        QCOMPARE(m_engine->commands, QList<uint16_t>{0x200});
        m_engine->commands.clear();

        QList<QByteArray> sound;
        QList<uint16_t> sent;
        for (int i = 0; i <= behind; ++i) {
            sound.append(server.next(uint16_t(0x201 + i), 0));
            sent.append(uint16_t(0x201 + i));
        }
        m_wire->deliver(damagedCopy(sound[0]));
        for (int i = 1; i <= behind; ++i)
            m_wire->deliver(sound[i]);
        // The server's resend, from the damaged packet on.
        for (const QByteArray& packet : sound)
            m_wire->deliver(packet);

        auto reads = std::make_shared<int>(0);
        FakeClock* clock = m_clock.get();
        m_wire->onRead = [reads, clock, readMs](qint64) {
            ++*reads;
            clock->advanceMs(readMs);
        };
        LogCapture log;
        QList<int> readsPerTurn;
        int resendTakenIn = 0;
        // Bounded: every turn takes at least one packet.
        const int packets = 2 * (behind + 1);
        for (int turn = 1; turn <= packets && !m_wire->incoming.isEmpty(); ++turn) {
            *reads = 0;
            m_engine->ProcessIncomingPackets();
            readsPerTurn.append(*reads);
            if (!resendTakenIn && !m_engine->commands.isEmpty())
                resendTakenIn = turn;
        }
        QVERIFY(m_wire->incoming.isEmpty());
        QCOMPARE(resendTakenIn, resendTurn);
        if (readMs == 0) {
            QCOMPARE(readsPerTurn, QList<int>{2 * packets});
        } else {
            // Every turn but the last reads for its 200 ms of the clock.
            const int perTurn = 200 / readMs;
            const int turns = (2 * packets + perTurn - 1) / perTurn;
            QList<int> expected;
            for (int turn = 1; turn < turns; ++turn)
                expected.append(perTurn);
            expected.append(2 * packets - (turns - 1) * perTurn);
            QCOMPARE(readsPerTurn, expected);
        }
        QCOMPARE(m_engine->commands, sent);
        QCOMPARE(log.count("*** Bad CRC Received. Requesting Resend"), 1);
        int nacks = 0;
        for (const SentPacket& p : written())
            nacks += (p.negotFlags & ZAN_NEGOT_NACK) ? 1 : 0;
        QCOMPARE(nacks, 1);
        QCOMPARE(conn().m_nReceivedSignature, server.lastSignature);
    }

    // A send that fails hard gives the line up, but not before what the
    // server sent ahead of its close is read and handled as the poll reads
    // it: a disconnect there sets its hold, and the engine does not come
    // back. Whatever send meets the closed line first: a request made
    // between polls, the poll's keep-alive, which goes before its read, or
    // the answer to a heartbeat read just before the disconnect. A line
    // that holds nothing more is given up at once, as before.
    void failedSendReadsWhatCameBeforeGivingTheLineUp_data()
    {
        QTest::addColumn<QString>("send");
        QTest::addColumn<bool>("disconnect");
        QTest::newRow("a request, a disconnect waiting") << "request" << true;
        QTest::newRow("the keep-alive, a disconnect waiting") << "keep-alive" << true;
        QTest::newRow("a heartbeat's answer, a disconnect behind it") << "answer" << true;
        QTest::newRow("a request, nothing waiting") << "request" << false;
    }

    void failedSendReadsWhatCameBeforeGivingTheLineUp()
    {
        QFETCH(QString, send);
        QFETCH(bool, disconnect);
        liveUpstream();
        // Counted live, as the handshake leaves it: the poll reads.
        m_engine->CheckSockets();
        m_engine->m_bReconnect = 1;
        PeerSim server;
        server.to = kOwnId;
        if (send == "answer")
            m_wire->deliver(server.next(1, 0));
        if (disconnect) {
            PeerSim::Shape shape;
            shape.fill = [](ZAN_Cmd* c) { c->SetCommand_2S(16, "Removed by a moderator.", "Booted"); };
            m_wire->deliver(server.next(shape));
        }
        m_wire->writeError = QAbstractSocket::RemoteHostClosedError;
        LogCapture log; // the failure's reports, kept off the output
        if (send == "request") {
            QCOMPARE(m_engine->sendToServer(0x300), -1);
            // Given up at once only when nothing waits to be read; until
            // then the line writes nothing and keeps what is sent.
            QCOMPARE(conn().m_nState, int32_t(disconnect ? ZAN_ConnState::LoggedIn : ZAN_ConnState::UpstreamLost));
            QCOMPARE(m_wire->released, !disconnect);
            QCOMPARE(m_engine->sendToServer(0x301), 0);
            QCOMPARE(m_wire->writeCalls.size(), 1);
            m_engine->Poll();
        } else if (send == "keep-alive") {
            m_clock->advanceMs(qint64(conn().m_nHeartbeatInterval) * 1000);
            m_engine->Poll();
            QCOMPARE(m_wire->writeCalls.size(), 1);
        } else {
            m_engine->Poll();
            QCOMPARE(m_engine->commands.first(), uint16_t(1));
        }
        QCOMPARE(m_engine->commands.contains(16), disconnect);
        QVERIFY(m_wire->incoming.isEmpty());
        QVERIFY(m_wire->released);
        QCOMPARE(conn().m_nState, int32_t(ZAN_ConnState::UpstreamLost));
        QCOMPARE(bool(conn().m_bHold), disconnect);
        // The next poll closes a held line for good; one not held waits
        // for its reconnection.
        m_engine->Poll();
        QCOMPARE(conn().m_nState, int32_t(disconnect ? ZAN_ConnState::Free : ZAN_ConnState::UpstreamLost));
        QCOMPARE(int(m_engine->m_bReconnect), disconnect ? 0 : 1);
    }

    void resendRequestWithNothingUnacknowledgedIsAcknowledged()
    {
        liveUpstream();
        Incoming in;
        in.packet.SetNegotNack();
        m_engine->HandlePacket(&in.packet, &conn());
        const QList<SentPacket> out = written();
        QCOMPARE(out.size(), 1);
        QVERIFY(out[0].commands.isEmpty());
        QCOMPARE(out[0].negotFlags, uint8_t(ZAN_NEGOT_ACK));
    }

    void echoAndGoodbye()
    {
        LogCapture log;
        liveUpstream();
        Incoming echo;
        echo.add()->SetCommand_2L(23, 7, 9);
        m_engine->HandlePacket(&echo.packet, &conn());
        const QList<SentPacket> out = written();
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].commands, QList<int>{24});
        QCOMPARE(out[0].strings, QStringList{"tester"});
        QCOMPARE(out[0].firstLongs, QList<uint32_t>{7});

        // A goodbye from someone without a slot closes nothing.
        Incoming stranger(0x5555);
        stranger.add()->SetSimpleCommand(4);
        m_engine->HandlePacket(&stranger.packet, &conn());
        QVERIFY(log.contains("Got goodbye from unknown connection 0x5555"));
        QCOMPARE(stranger.packet.m_nCommandCount, uint16_t(0));
        QCOMPARE(conn().m_nState, int32_t(ZAN_ConnState::LoggedIn));
    }

    // ------------------------------------------------------------ keep-alive

    void preventTimeoutsGoesByWhatWasSent_data()
    {
        QTest::addColumn<int>("sentAgo");
        QTest::addColumn<int>("heardAgo");
        QTest::addColumn<bool>("acknowledged");
        QTest::newRow("sent just now") << 0 << 30 << false;
        QTest::newRow("sent 9 s ago") << 9 << 0 << false;
        QTest::newRow("sent 10 s ago though heard just now") << 10 << 0 << true;
    }

    void preventTimeoutsGoesByWhatWasSent()
    {
        QFETCH(int, sentAgo);
        QFETCH(int, heardAgo);
        QFETCH(bool, acknowledged);
        liveUpstream();
        conn().m_nHeartbeatInterval = 10;
        QVERIFY(m_engine->sendToServer(0x300) > 0);
        written();
        m_clock->advanceMs(1000 * sentAgo);
        m_engine->RefreshDateTime();
        conn().m_nLastHeard = m_engine->m_nCurrentDate - heardAgo;
        conn().m_nMissedHeartbeats = 2;
        m_engine->PreventTimeouts();
        const QList<SentPacket> out = written();
        QCOMPARE(out.size(), acknowledged ? 1 : 0);
        if (acknowledged) {
            QCOMPARE(out[0].commands, QList<int>{6});
            QCOMPARE(conn().m_nMissedHeartbeats, uint8_t(0));
            // The acknowledgement itself counts as sending.
            m_engine->PreventTimeouts();
            QCOMPARE(written().size(), 0);
        }
    }

    // ------------------------------------------------------------ closing

    void closedUpstreamSlotIsRetriedInPlace_data()
    {
        QTest::addColumn<bool>("hold");
        QTest::addColumn<int>("otherState");
        QTest::addColumn<int>("state");
        namespace State = ZAN_ConnState;
        const int free = State::Free;
        QTest::newRow("retried on the same slot") << false << free << int(State::Connecting);
        QTest::newRow("held: closed for good") << true << free << free;
        QTest::newRow("another slot already connecting") << false << int(State::SendingHello) << free;
    }

    void closedUpstreamSlotIsRetriedInPlace()
    {
        QFETCH(bool, hold);
        QFETCH(int, otherState);
        QFETCH(int, state);
        LogCapture log;
        liveUpstream();
        ZAN_Conn& c = conn();
        c.m_nState = ZAN_ConnState::AwaitingReply;
        c.m_pPeerAddress = static_cast<char*>(std::malloc(10));
        std::strcpy(c.m_pPeerAddress, "127.0.0.1");
        c.m_nPeerPort = unusedLocalPort();
        c.m_bHold = hold ? 1 : 0;
        m_engine->m_bReconnect = 1;
        conn(1).m_nState = otherState;
        conn(1).m_bUpstream = otherState != ZAN_ConnState::Free;
        c.CloseConnection(true);
        // A retry must survive the close: a reset would leave an open socket
        // on a slot that looks free.
        QCOMPARE(c.m_nState, state);
        const bool retried = state == ZAN_ConnState::Connecting;
        QCOMPARE(c.m_pSocket != nullptr, retried);
        QCOMPARE(log.count("Retrying Login to Upstream Server on Slot: 0"), retried ? 1 : 0);
        if (retried)
            QCOMPARE(QString(c.m_pPeerAddress), QString("127.0.0.1"));
        QCOMPARE(m_engine->m_bReconnect != 0, !hold);
        conn(1).m_nState = ZAN_ConnState::Free;
    }

    void badPacketDataFromTheServerIsRefusedWithoutBooting()
    {
        LogCapture log;
        liveUpstream();
        ZAN_Packet packet;
        packet.InitThisPacketTo(kOwnId, 0, nullptr, kServer, kMidnight, 0);
        packet.NewCommand()->SetCommand_L(0x300, 1);
        ZAN_Buffer* buffer = nullptr;
        QVERIFY(packet.PackItUp(&buffer, nullptr) > 0);
        // One command announced, three present.
        zanwire::putU16(buffer->m_pData + buffer->GetCommandStart(), 3);
        ZAN_Packet* target = m_engine->m_pReceivePacket;
        QCOMPARE(m_engine->HandleBuffer(buffer, target, &conn()), -1);
        delete buffer;
        target->Reset();
        QVERIFY(log.contains("***HACK???  Bad Packet Data from player 0x90000000 on slot 0 in HandleBuffer"));
        QVERIFY(!log.contains("!Warning - Booting"));
        QCOMPARE(written().size(), 0);
    }

    void directoryListingGoesToTheRequester()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("shared/sub"));
        for (const char* name : {"shared/a.txt", "shared/sub/b.txt"}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        struct ListingEngine : TestEngine
        {
            QByteArray base;
            const char* HandleSetFilePath(bool sending, unsigned int) override
            {
                return sending ? base.constData() : nullptr;
            }
        };
        m_engine.reset();
        auto engine = std::make_unique<ListingEngine>();
        engine->base = dir.path().toLocal8Bit();
        QCOMPARE(engine->Initialize(kOwnId, 2), 0);
        ZAN_Conn& c = engine->m_pConnections[0];
        c.m_nState = ZAN_ConnState::LoggedIn;
        c.m_nPeerId = kServer;
        c.m_bUpstream = true;
        c.m_pSocket = new MemoryTransport(m_wire.get());
        engine->Do_GetDirectory(77, kServer, "shared");
        const QList<SentPacket> out = written();
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].commands, (QList<int>{0x115, 0x115, 0x115}));
        QCOMPARE(out[0].firstLongs, (QList<uint32_t>{77, 77, 77}));
        // Path, name and description of each entry; the last one only ends the list.
        QStringList names{out[0].strings[1], out[0].strings[4]};
        names.sort();
        QCOMPARE(names, (QStringList{"a.txt", "b.txt"}));
        QCOMPARE(out[0].strings.mid(6), (QStringList{"", "", ""}));
    }

    void fileChecksum_data()
    {
        QTest::addColumn<uint32_t>("limit");
        QTest::addColumn<uint32_t>("sum");
        QTest::addColumn<uint32_t>("read");
        // Little-endian words of "abcd" and "e\0\0\0", then the count.
        QTest::newRow("whole file") << 100u << (0x64636261u ^ 0x65u ^ 5u) << 5u;
        QTest::newRow("first three bytes") << 3u << (0x636261u ^ 3u) << 3u;
        QTest::newRow("nothing asked") << 0u << 0u << 0u;
    }

    void fileChecksum()
    {
        QFETCH(uint32_t, limit);
        QFETCH(uint32_t, sum);
        QFETCH(uint32_t, read);
        QTemporaryDir dir;
        QFile f(dir.filePath("five"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("abcde");
        f.close();
        uint32_t length = limit;
        QCOMPARE(ZAN_Comm_Api::GetFileChecksum(QFile::encodeName(f.fileName()).constData(), &length), sum);
        QCOMPARE(length, read);
        length = 100;
        QCOMPARE(ZAN_Comm_Api::GetFileChecksum(QFile::encodeName(dir.filePath("absent")).constData(), &length), 0u);
    }

    // ------------------------------------------------------------ two engines

    void destroyingOneEngineLeavesTheOtherSending()
    {
        // The lobby's engine started first, so it created the pools and the
        // output buffer; the friends engine must keep them.
        auto friends = std::make_unique<TestEngine>("friends");
        QCOMPARE(friends->Initialize(kOwnId + 1, 2), 0);
        MemoryWire wire;
        ZAN_Conn& c = friends->m_pConnections[0];
        c.m_nState = ZAN_ConnState::LoggedIn;
        c.m_nPeerId = kServer;
        c.m_bUpstream = true;
        c.m_pSocket = new MemoryTransport(&wire);
        m_engine.reset();
        QCOMPARE(ZAN_Comm_Api::m_nEngineCount, 1);
        QVERIFY(ZAN_Pools::buffers && ZAN_Pools::packets && ZAN_Comm_Api::m_pOutBuffer);
        QVERIFY(friends->sendToServer(0x320, 5) > 0);
        const QList<SentPacket> out = packetsIn(wire.written);
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].commands, QList<int>{0x320});
        friends.reset();
        // The goodbye went out as the friends engine went.
        QCOMPARE(packetsIn(wire.written).last().commands, QList<int>{4});
        QVERIFY(!ZAN_Pools::buffers);
    }

    void lostToLiveState_data()
    {
        QTest::addColumn<int>("lost");
        QTest::addColumn<int>("live");
        namespace State = ZAN_ConnState;
        QTest::newRow("lost logged in") << int(State::LostLoggedIn) << int(State::LoggedIn);
        QTest::newRow("lost online") << int(State::LostOnline) << int(State::Online);
        QTest::newRow("lost invisible") << int(State::LostInvisible) << int(State::Invisible);
        QTest::newRow("a live state stays") << int(State::AppearOffline) << int(State::AppearOffline);
        QTest::newRow("keeps the carried bit") << (State::LostBusy | State::CarriedBit)
                                             << (State::Busy | State::CarriedBit);
        QTest::newRow("unexpected") << int(State::HelloAnswered) << int(State::LoggedIn);
    }

    void lostToLiveState()
    {
        QFETCH(int, lost);
        QFETCH(int, live);
        LogCapture log;
        QCOMPARE(ZAN_Comm_Api::LostToLiveState(lost), live);
        QCOMPARE(log.contains("!!!Error - Reconnecting with unexpected state"), lost == ZAN_ConnState::HelloAnswered);
    }
};

QTEST_GUILESS_MAIN(TestEngine_)
#include "tst_engine.moc"
