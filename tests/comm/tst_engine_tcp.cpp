// The engine over real TCP on 127.0.0.1 against the scripted peer (its own
// codec, in Python): connecting, handshake and login, the hello pacing,
// reconnection, heartbeats and loss, resends, and two engines in one
// process. A test clock drives the engine's seconds where timing matters.

#include "enginefixture.h"
#include "fakeclock.h"
#include "logcapture.h"
#include "transport.h"
#include "zan_clock.h"
#include "zan_log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <memory>

#include <poll.h>

namespace {

constexpr uint32_t kServer = 0x90000000u;
constexpr uint32_t kEngineId = 0x1234;

// A send answers 0 when its packet waits behind what the slot is still
// draining, which depends on how the peer's packets arrived: these tests take
// 0 or more as success and let the peer check that every packet came, in
// order and chained.

ZAN_Conn& slot(ZAN_Comm_Api* e, int i)
{
    return e->m_pConnections[i];
}

// Where each text first appears in the log, in the order given; -1 if not.
QList<int> positions(const LogCapture& log, const QStringList& texts)
{
    QList<int> out;
    for (const QString& t : texts) {
        int at = -1;
        for (int i = 0; i < log.lines().size() && at < 0; ++i) {
            if (log.lines()[i].contains(t))
                at = i;
        }
        out.append(at);
    }
    return out;
}

} // namespace

class TestEngineTcp : public QObject
{
    Q_OBJECT

private:
    // Destroys the engine (goodbye to the peer) and waits for the script.
    void finish(std::unique_ptr<TestEngine>& engine, PeerProcess& peer)
    {
        {
            LogCapture log;
            engine.reset();
            // Every buffer and packet went back before the pools went.
            QVERIFY2(!log.contains("that were not freed"), qPrintable(log.all()));
        }
        QVERIFY2(peer.finished([] { QCoreApplication::processEvents(); }), "the peer's script did not end");
        QVERIFY2(peer.passed(), peer.errors().constData());
    }

private slots:
    void init()
    {
        ZAN_CommDateOffset = 0;
        ZAN_CommTimeOffset = 0;
        ZAN_CommErrorNumber = 0;
        QCOMPARE(ZAN_Comm_Api::m_nEngineCount, 0);
    }

    void cleanup()
    {
        ZAN_Packet::DestroyMemoryPools();
        // The last engine out took the pools and the output buffer with it.
        QVERIFY(!ZAN_Pools::buffers);
        QVERIFY(!ZAN_Pools::packets);
        QVERIFY(!ZAN_Comm_Api::m_pOutBuffer);
    }

    void firstConnectionLogsIn_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("machineId");
        QTest::addColumn<bool>("relogin");
        QTest::addColumn<qulonglong>("machineNumber"); // what a login below version 8 carries

        QTest::newRow("version 8 sends the text") << 8 << "00AA11BB22CC" << false << 0ull;
        QTest::newRow("version 9 negotiates 8") << 9 << "00AA11BB22CC" << false << 0ull;
        QTest::newRow("version 8 asked to log in again") << 8 << "00AA11BB22CC" << true << 0ull;
        QTest::newRow("version 7 decodes twelve digits") << 7 << "00AA11BB22CC" << false << 0xCC22BB11AA00ull;
        QTest::newRow("version 7 lower case") << 7 << "00aa11bb22cc" << false << 0xCC22BB11AA00ull;
        QTest::newRow("version 7 non-digits count 0") << 7 << "0G1z34567890" << false << 0x907856341000ull;
        QTest::newRow("version 7 short text is not decoded") << 7 << "abc" << false << 0x636261ull;
        QTest::newRow("version 7 second login sends the same number") << 7 << "00AA11BB22CC" << true
                                                                      << 0xCC22BB11AA00ull;
    }

    void firstConnectionLogsIn()
    {
        QFETCH(int, version);
        QFETCH(QString, machineId);
        QFETCH(bool, relogin);
        QFETCH(qulonglong, machineNumber);

        PeerProcess peer;
        QStringList args{"version=" + QString::number(version)};
        if (relogin)
            args << "relogin=1";
        const quint16 port = peer.start(QFINDTESTDATA("scripts/engine_login.py"), args);
        QVERIFY(port);
        FakeClock clock;
        LogCapture log(3);
        const QByteArray id = machineId.toLatin1();
        auto e = std::make_unique<TestEngine>("tester", id.constData(), 0x600DF00D);
        QCOMPARE(e->Initialize(kEngineId, 2), 0);
        QCOMPARE(e->ConnectUpstream(kServer, "127.0.0.1", port), 0);

        QList<int> states{slot(e.get(), 0).m_nState};
        const bool granted = pollUntil({e.get()}, [&] {
            if (states.last() != slot(e.get(), 0).m_nState)
                states.append(slot(e.get(), 0).m_nState);
            return slot(e.get(), 0).m_nState == 9;
        });
        QVERIFY2(granted, peer.errors().constData());
        // Stage 1 (5) lasts only until the first hello has gone, inside one poll.
        QCOMPARE(states, (QList<int>{4, 6, 8, 9}));
        const QList<int> order = positions(log, {"DoConnect: Handshaking at Stage 1", "HandshakeUpstream: Handshake Stage 2",
                                                 "HandshakeUpstream: Handshake Complete.  Logging in.",
                                                 "DoConnect: Successfull handshake for"});
        QVERIFY2(!order.contains(-1), qPrintable(log.all()));
        QVERIFY(std::is_sorted(order.begin(), order.end()));
        QCOMPARE(e->m_nMyId, 0x00012345u);
        QCOMPARE(e->logins, relogin ? (QList<bool>{true, true}) : (QList<bool>{true}));

        // The next packet acknowledges the grant and comes from the granted id.
        QVERIFY(e->sendToServer(0x300) >= 0);
        QVERIFY(pollUntil({e.get()}, [&] { return e->countOf(0x400) == 1; }));
        finish(e, peer);

        const QList<QJsonObject> logins = peer.notes("login");
        QCOMPARE(logins.size(), relogin ? 2 : 1);
        for (const QJsonObject& login : logins) {
            QCOMPARE(login.value("number").toInt(), 8);
            if (login.contains("hello"))
                QCOMPARE(login.value("hello").toVariant().toULongLong(), 0x600DF00Dull);
            QCOMPARE(login.value("nick").toString(), QString("tester"));
            QCOMPARE(login.value("password").toString(), QString("secret"));
            QCOMPARE(login.value("fold").toVariant().toULongLong(), 0x600DF00Dull);
            QCOMPARE(login.value("last").toInt(), 3);
            QCOMPARE(login.value("version").toInt(), qMin(version, 8));
            if (version >= 8)
                QCOMPARE(login.value("machineId").toString(), machineId);
            else
                QCOMPARE(login.value("machineId").toVariant().toULongLong(), machineNumber);
        }
    }

    void silentServerGetsOneHelloASecondThenANewConnection()
    {
        PeerProcess peer;
        const quint16 port = peer.start(QFINDTESTDATA("scripts/engine_silent.py"));
        QVERIFY(port);
        FakeClock clock;
        LogCapture log(4);
        auto e = std::make_unique<TestEngine>();
        QCOMPARE(e->Initialize(kEngineId, 2), 0);
        e->ConnectUpstream(kServer, "127.0.0.1", port);
        auto hellos = [&] { return log.count("Sending Packet CRC"); };
        auto connections = [&] { return log.count("DoConnect: Handshaking at Stage 1"); };

        for (int second = 1; second <= 11; ++second) {
            if (second > 1)
                clock.advanceMs(1000);
            QVERIFY2(pollUntil({e.get()}, [&] { return hellos() == second; }), qPrintable(QString::number(hellos())));
            // However often the engine polls, no second hello in the same second.
            for (int i = 0; i < 10; ++i)
                pollOnce({e.get()});
            QCOMPARE(hellos(), second);
            QCOMPARE(connections(), 1);
        }
        clock.advanceMs(1000);
        QVERIFY(pollUntil({e.get()}, [&] { return connections() == 2 && hellos() == 12; }));
        QCOMPARE(log.count("Retrying Login to Upstream Server on Slot: 0"), 1);
        finish(e, peer);

        const QList<QJsonObject> notes = peer.notes("hellos");
        QCOMPARE(notes.size(), 1);
        const QJsonArray dates = notes[0].value("dates").toArray();
        QCOMPARE(dates.size(), 11);
        for (int i = 1; i < dates.size(); ++i)
            QCOMPARE(dates[i].toDouble() - dates[i - 1].toDouble(), 1.0);
        const QList<QJsonObject> second = peer.notes("second");
        QCOMPARE(second.size(), 1);
        QCOMPARE(second[0].value("date").toDouble(), dates.last().toDouble() + 1);
        // The new connection starts its own chain.
        QCOMPARE(second[0].value("pacNum").toInt(), 1);
    }

    void droppedConnectionIsResumedWithItsQueue()
    {
        PeerProcess peer;
        const quint16 port = peer.start(QFINDTESTDATA("scripts/engine_reconnect.py"));
        QVERIFY(port);
        FakeClock clock;
        LogCapture log;
        auto e = std::make_unique<TestEngine>();
        QCOMPARE(e->Initialize(kEngineId, 2), 0);
        e->ConnectUpstream(kServer, "127.0.0.1", port);
        QVERIFY2(pollUntil({e.get()}, [&] { return slot(e.get(), 0).m_nState == 9; }), peer.errors().constData());
        QVERIFY(e->sendToServer(0x300) >= 0);
        QVERIFY(pollUntil({e.get()}, [&] { return e->countOf(0x401) == 1; }));
        QVERIFY(e->sendToServer(0x301) >= 0);

        // The peer drops the connection; what is sent meanwhile waits.
        QVERIFY2(pollUntil({e.get()}, [&] { return slot(e.get(), 0).m_nState == -2; }), peer.errors().constData());
        QCOMPARE(e->sendToServer(0x302), 0);
        QVERIFY2(pollUntil({e.get()}, [&] { return slot(e.get(), 1).m_nState == 16; }), peer.errors().constData());
        QCOMPARE(slot(e.get(), 0).m_nState, 0);
        QCOMPARE(slot(e.get(), 1).m_nPeerId, kServer);
        QCOMPARE(log.count("Reconnecting  (x90000000) from slot 0 to slot 1"), 1);
        QCOMPARE(ZAN_Comm_Api::m_LostConnections, 0);

        QVERIFY(pollUntil({e.get()}, [&] { return e->countOf(0x402) == 1; }));
        for (int i = 0; i < 5; ++i)
            pollOnce({e.get()});
        finish(e, peer);
        QVERIFY2(!log.contains("Chain Broken"), qPrintable(log.all()));
        QCOMPARE(peer.notes("relogin").size(), 1);
        QCOMPARE(peer.notes("relogin")[0].value("number").toInt(), 9);
        // The new connection's hello carries the machine id fold as the first did.
        QCOMPARE(peer.notes("relogin")[0].value("hello").toVariant().toULongLong(), 0x600DF00Dull);
    }

    // A server that answers the hello with "shut up", "id in use" or a
    // disconnect is not asked again: the slot holds, nothing more is sent
    // and no other connection is opened, however long the engine runs.
    void turnedAwayInTheHandshakeStaysAway_data()
    {
        QTest::addColumn<int>("command");
        QTest::newRow("shut up (3)") << 3;
        QTest::newRow("id in use (5)") << 5;
        QTest::newRow("disconnect (16)") << 16;
    }

    void turnedAwayInTheHandshakeStaysAway()
    {
        QFETCH(int, command);
        PeerProcess peer;
        const quint16 port =
            peer.start(QFINDTESTDATA("scripts/engine_refused.py"), {"command=" + QString::number(command)});
        QVERIFY(port);
        FakeClock clock;
        LogCapture log(3);
        auto e = std::make_unique<TestEngine>();
        QCOMPARE(e->Initialize(kEngineId, 2), 0);
        QCOMPARE(e->ConnectUpstream(kServer, "127.0.0.1", port), 0);
        // "Shut up" in the handshake also closes the slot, as any packet other
        // than the reply does; the other two leave it waiting, held.
        const auto turnedAway = [&] {
            return command == 3 ? log.contains("Got shutup") : slot(e.get(), 0).m_bHold != 0;
        };
        QVERIFY2(pollUntil({e.get()}, turnedAway), peer.errors().constData());

        // Half a minute of engine seconds: hellos would be due every second
        // and a new connection after the eleventh.
        for (int second = 0; second < 30; ++second) {
            clock.advanceMs(1000);
            for (int p = 0; p < 5; ++p)
                pollOnce({e.get()});
            for (int i = 1; i < e->m_nNumConnections; ++i)
                QCOMPARE(slot(e.get(), i).m_nState, 0);
            const int32_t s = slot(e.get(), 0).m_nState;
            QVERIFY2(s != 4 && s != 5, qPrintable(log.all()));
        }
        QVERIFY(e->logins.isEmpty());
        QVERIFY2(!log.contains("Retrying Login"), qPrintable(log.all()));
        QCOMPARE(log.all().count("DoConnect: Handshaking at Stage 1"), 1);
        finish(e, peer);
    }

    // A data packet from the server is acknowledged by an ACK-only packet
    // in the presence states 16 to 19 only: not while logged in without a
    // presence (9), nor while invisible (20). The peer counts them.
    void ackOnlyPacketsInTheirStates()
    {
        const QList<int32_t> states{9, 16, 19, 20, 9};
        PeerProcess peer;
        const quint16 port = peer.start(QFINDTESTDATA("scripts/engine_ack_states.py"), {"acks=0,1,1,0,0"});
        QVERIFY(port);
        FakeClock clock;
        auto e = std::make_unique<TestEngine>();
        QCOMPARE(e->Initialize(kEngineId, 2), 0);
        e->ConnectUpstream(kServer, "127.0.0.1", port);
        QVERIFY2(pollUntil({e.get()}, [&] { return slot(e.get(), 0).m_nState == 9; }), peer.errors().constData());
        for (int round = 0; round < states.size(); ++round) {
            // The presence the server would have given.
            slot(e.get(), 0).m_nState = states[round];
            const int sent = e->sendToServer(0x301, uint32_t(round));
            QVERIFY2(sent >= 0, qPrintable(QString("round %1: %2").arg(round).arg(sent)));
            // The acknowledgement, if any, leaves in the poll that handles the packet.
            QVERIFY2(pollUntil({e.get()}, [&] { return e->countOf(0x300) == round + 1; }), peer.errors().constData());
            QVERIFY(e->sendToServer(0x302, uint32_t(round)) >= 0);
        }
        finish(e, peer);
        QCOMPARE(peer.notes("round").size(), states.size());
    }

    // A goodbye from the server closes the connection for good; the client
    // connects again and logs in anew, and is logged in on the new one.
    void serverGoodbyeIsFollowedByAFreshLogin()
    {
        PeerProcess peer;
        const quint16 port = peer.start(QFINDTESTDATA("scripts/engine_goodbye.py"));
        QVERIFY(port);
        FakeClock clock;
        LogCapture log(3);
        auto e = std::make_unique<TestEngine>();
        QCOMPARE(e->Initialize(kEngineId, 2), 0);
        e->ConnectUpstream(kServer, "127.0.0.1", port);
        QVERIFY2(pollUntil({e.get()}, [&] { return slot(e.get(), 0).m_nState == 9; }), peer.errors().constData());
        QVERIFY(e->sendToServer(0x301) >= 0);
        QVERIFY2(pollUntil({e.get()}, [&] { return e->logins.size() == 2; }),
                 qPrintable(peer.errors() + log.all()));
        QVERIFY2(pollUntil({e.get()},
                           [&] {
                               for (int i = 0; i < e->m_nNumConnections; ++i) {
                                   if (slot(e.get(), i).m_nState == 9)
                                       return true;
                               }
                               return false;
                           }),
                 peer.errors().constData());
        QVERIFY(e->sendToServer(0x302) >= 0);
        finish(e, peer);
        QVERIFY2(log.contains("Logoff from"), qPrintable(log.all()));
        QVERIFY2(!log.contains("Chain Broken"), qPrintable(log.all()));
        const QList<QJsonObject> logins = peer.notes("login");
        QCOMPARE(logins.size(), 2);
        // The first login is the first of the run; the second follows an
        // earlier grant, and no lost connection hands a signature on.
        QCOMPARE(logins[0].value("number").toInt(), 8);
        QCOMPARE(logins[0].value("last").toInt(), 3);
        QCOMPARE(logins[1].value("number").toInt(), 9);
        QCOMPARE(logins[1].value("last").toInt(), 0);
    }

    void heartbeatsEverySecondThenLossAndClose()
    {
        PeerProcess peer;
        const quint16 port = peer.start(QFINDTESTDATA("scripts/engine_heartbeat.py"), {"answered=3"});
        QVERIFY(port);
        FakeClock clock;
        LogCapture log;
        auto e = std::make_unique<TestEngine>();
        QCOMPARE(e->Initialize(kEngineId, 2), 0);
        e->ConnectUpstream(kServer, "127.0.0.1", port);
        QVERIFY2(pollUntil({e.get()}, [&] { return slot(e.get(), 0).m_nState == 9; }), peer.errors().constData());
        QCOMPARE(slot(e.get(), 0).m_nHeartbeatInterval, 1u);

        const int acks = e->countOf(6);
        for (int i = 1; i <= 3; ++i) {
            clock.advanceMs(1000);
            QVERIFY2(pollUntil({e.get()}, [&] { return e->countOf(6) == acks + i; }), peer.errors().constData());
        }
        const int64_t lastHeard = e->commandDates.last();
        for (int i = 1; i <= 10; ++i) {
            clock.advanceMs(1000);
            for (int p = 0; p < 10; ++p)
                pollOnce({e.get()});
        }

        QList<TestEngine::Lost> lost;
        for (const TestEngine::Lost& l : e->lost) {
            if (l.slot == 0)
                lost.append(l);
        }
        // Three unanswered heartbeats, lost at the fourth second, reported
        // lost each second with the limit of six intervals, closed five
        // seconds after the loss.
        QCOMPARE(lost.size(), 4);
        for (int i = 0; i < lost.size(); ++i) {
            QCOMPARE(lost[i].date, lastHeard + 5 + i);
            QCOMPARE(lost[i].gap, i + 1);
            QCOMPARE(lost[i].limit, 6);
        }
        int64_t closedAt = -1;
        for (const TestEngine::Lost& c : e->closed) {
            if (c.slot == 0 && closedAt < 0)
                closedAt = c.date;
        }
        QCOMPARE(closedAt, lastHeard + 9);
        finish(e, peer);

        const QList<QJsonObject> notes = peer.notes("heartbeats");
        QCOMPARE(notes.size(), 1);
        QJsonArray all = notes[0].value("answered").toArray();
        for (const QJsonValue& v : notes[0].value("unanswered").toArray())
            all.append(v);
        QCOMPARE(all.size(), 6);
        for (int i = 1; i < all.size(); ++i)
            QCOMPARE(all[i].toDouble() - all[i - 1].toDouble(), 1.0);
        QCOMPARE(all.last().toDouble(), double(lastHeard + 3));
    }

    void resendRequestIsAnsweredInOrder()
    {
        PeerProcess peer;
        const quint16 port = peer.start(QFINDTESTDATA("scripts/engine_resend.py"));
        QVERIFY(port);
        FakeClock clock;
        LogCapture log;
        auto e = std::make_unique<TestEngine>();
        QCOMPARE(e->Initialize(kEngineId, 2), 0);
        e->ConnectUpstream(kServer, "127.0.0.1", port);
        QVERIFY2(pollUntil({e.get()}, [&] { return slot(e.get(), 0).m_nState == 9; }), peer.errors().constData());
        for (uint16_t c = 0x310; c <= 0x312; ++c)
            QVERIFY(e->sendToServer(c) >= 0);
        QVERIFY2(pollUntil({e.get()}, [&] { return log.count("*** Got a Nack - Resending past packets to") == 1; }),
                 peer.errors().constData());
        QVERIFY(e->sendToServer(0x313) >= 0);
        QVERIFY2(pollUntil({e.get()}, [&] { return log.count("*** Got a Nack - Resending past packets to") == 2; }),
                 peer.errors().constData());
        QVERIFY(e->sendToServer(0x314) >= 0);
        finish(e, peer);
        QVERIFY2(!log.contains("Chain Broken") && !log.contains("Bad CRC"), qPrintable(log.all()));
    }

    // Both engines of the program stopped in one turn, with packets from the
    // server still unread: each says goodbye, and each goodbye reaches the
    // server before its connection closes.
    void twoEnginesStoppedInOneTurnBothSayGoodbye()
    {
        PeerProcess peer;
        const quint16 port = peer.start(QFINDTESTDATA("scripts/engine_two_goodbyes.py"));
        QVERIFY(port);
        auto lobby = std::make_unique<TestEngine>("lobby");
        auto friends = std::make_unique<TestEngine>("friends");
        QCOMPARE(lobby->Initialize(kEngineId, 2), 0);
        QCOMPARE(friends->Initialize(kEngineId + 1, 2), 0);
        lobby->ConnectUpstream(kServer, "127.0.0.1", port);
        friends->ConnectUpstream(kServer, "127.0.0.1", port);
        QVERIFY2(pollUntil({lobby.get(), friends.get()},
                           [&] { return slot(lobby.get(), 0).m_nState == 9 && slot(friends.get(), 0).m_nState == 9; }),
                 peer.errors().constData());
        QVERIFY(lobby->sendToServer(0x302) >= 0);
        QVERIFY(friends->sendToServer(0x302) >= 0);
        // Without polling (and without the event loop, which would read it),
        // wait until the server's last packet lies unread at each socket.
        for (TestEngine* e : {lobby.get(), friends.get()}) {
            auto* tcp = dynamic_cast<TcpTransport*>(slot(e, 0).m_pSocket);
            QVERIFY(tcp && tcp->socket());
            pollfd pending{int(tcp->socket()->socketDescriptor()), POLLIN, 0};
            QCOMPARE(::poll(&pending, 1, 15000), 1);
        }
        lobby.reset();
        friends.reset();
        QVERIFY2(peer.finished([] { QCoreApplication::processEvents(); }), "the peer's script did not end");
        QVERIFY2(peer.passed(), peer.errors().constData());
        QCOMPARE(peer.notes("goodbyes").size(), 1);
        // Both closed cleanly: a reset would show as a read error.
        int closed = 0;
        for (const QJsonValue& event : peer.record().value("events").toArray()) {
            const QString kind = event.toObject().value("kind").toString();
            QVERIFY2(kind != "read-error", qPrintable(QJsonDocument(event.toObject()).toJson()));
            closed += kind == "client-closed";
        }
        QCOMPARE(closed, 2);
    }

    void twoEnginesOnTheirOwnTimers()
    {
        PeerProcess peer;
        const quint16 port = peer.start(QFINDTESTDATA("scripts/engine_two.py"));
        QVERIFY(port);
        auto lobby = std::make_unique<TestEngine>("lobby");
        auto friends = std::make_unique<TestEngine>("friends");
        QCOMPARE(lobby->Initialize(kEngineId, 2), 0);
        QCOMPARE(friends->Initialize(kEngineId + 1, 2), 0);
        lobby->ConnectUpstream(kServer, "127.0.0.1", port);
        friends->ConnectUpstream(kServer, "127.0.0.1", port);

        // The windows' timers: the same period, polling at other moments.
        QTimer lobbyTimer;
        QTimer friendsTimer;
        QObject::connect(&lobbyTimer, &QTimer::timeout, [&] { lobby->Poll(); });
        QObject::connect(&friendsTimer, &QTimer::timeout, [&] { friends->Poll(); });
        lobbyTimer.start(200);
        QTimer::singleShot(100, &friendsTimer, [&] { friendsTimer.start(200); });
        QTRY_VERIFY_WITH_TIMEOUT(slot(lobby.get(), 0).m_nState == 9 && slot(friends.get(), 0).m_nState == 9, 20000);

        // Each engine runs its own every-second work, again and again; a
        // busy machine may stretch the seconds, so the bound is generous.
        const int lobbySeconds = lobby->seconds;
        const int friendsSeconds = friends->seconds;
        QTRY_VERIFY2_WITH_TIMEOUT(lobby->seconds - lobbySeconds >= 2 && friends->seconds - friendsSeconds >= 2,
                                  qPrintable(QString("lobby %1, friends %2")
                                                 .arg(lobby->seconds - lobbySeconds)
                                                 .arg(friends->seconds - friendsSeconds)),
                                  30000);

        // The lobby goes first; the friends engine must still send.
        lobbyTimer.stop();
        {
            LogCapture log;
            lobby.reset();
            QVERIFY(!log.contains("that were not freed"));
        }
        QVERIFY(ZAN_Comm_Api::m_pOutBuffer);
        QVERIFY(friends->sendToServer(0x320) >= 0);
        const int before = friends->seconds;
        QTRY_VERIFY_WITH_TIMEOUT(friends->seconds > before, 30000);
        friendsTimer.stop();
        finish(friends, peer);
    }
};

QTEST_GUILESS_MAIN(TestEngineTcp)
#include "tst_engine_tcp.moc"
