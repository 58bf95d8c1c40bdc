// The friends role over real TCP on 127.0.0.1 against the scripted peer:
// the friends login through the engine's connect, handshake and login; then,
// on a connected slot, every request read by the peer's own codec
// (scripts/friends_loopback.py holds what each must look like) and one of
// each friends event.

#include "buildconfig.h"
#include "fakeclock.h"
#include "peerprocess.h"
#include "recordingfriendswindow.h"
#include "testmark.h"
#include "transport.h"
#include "zan_conn.h"
#include "zan_friendscomm.h"

#include <QDateTime>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

namespace {

constexpr uint32_t kMe = 0x1234;
constexpr int64_t kNow = 1765500000;
constexpr int kWaitMs = 15000;

} // namespace

class TestFriendsCommTcp : public QObject
{
    Q_OBJECT

private:
    FakeClock* m_clock = nullptr;
    RecordingFriendsWindow* m_window = nullptr;
    ZAN_FriendsComm* m_role = nullptr;
    ZAN_Conn* m_conn = nullptr;
    PeerProcess* m_peer = nullptr;

    // Starts the peer on a script of this folder; its port, 0 when it failed.
    quint16 startPeer(const QString& script, const QStringList& args)
    {
        return m_peer->start(QFINDTESTDATA("scripts/" + script), args, 30);
    }

    // Starts the peer and connects slot 0 to it, as if the handshake had
    // been made and the login were awaited.
    void connectSlotToPeer(const QString& script, const QStringList& args)
    {
        QCOMPARE(m_role->Initialize(kMe, 2), 0);
        m_conn = &m_role->m_pConnections[0];
        m_conn->m_nPeerId = 0x90000000;
        m_conn->m_bUpstream = true;
        m_conn->m_nState = 8;
        m_conn->m_nLastSent = kNow;
        m_conn->m_nLastHeard = kNow;
        m_role->CheckSockets();
        const quint16 port = startPeer(script, args);
        QVERIFY2(port, m_peer->errors().constData());
        auto* socket = new QTcpSocket;
        m_conn->m_pSocket = new TcpTransport(socket);
        socket->connectToHost(QHostAddress::LocalHost, port);
        QTRY_COMPARE_WITH_TIMEOUT(socket->state(), QAbstractSocket::ConnectedState, kWaitMs);
    }

    void verifyPeerPassed()
    {
        QVERIFY(m_peer->finished(kWaitMs));
        QVERIFY2(m_peer->passed(), m_peer->errors().constData());
    }

    // One turn of the engine without its timers: what waits goes out, what
    // arrived goes down the command chain.
    void pump()
    {
        m_role->SendAllPendingPackets();
        m_role->ProcessIncomingPackets();
    }

    bool heard(const QString& call) const { return !m_window->callsNamed(call).isEmpty(); }

private slots:
    void init()
    {
        // A login through the engine takes the peer's date, stamped a moment
        // before the client reads its own clock: on a busy machine that is a
        // second behind, and the offset is the process's. Each test starts
        // from the machine's own clock.
        ZAN_CommDateOffset = 0;
        ZAN_CommTimeOffset = 0;
        m_window = new RecordingFriendsWindow;
        m_role = new ZAN_FriendsComm(m_window);
        m_conn = nullptr;
        m_peer = new PeerProcess;
    }

    void cleanup()
    {
        delete m_role;
        m_role = nullptr;
        if (QTest::currentTestFailed())
            qWarning("peer said: %s", m_peer->errors().constData());
        delete m_peer;
        delete m_window;
        delete m_clock;
        m_clock = nullptr;
    }

    void loginThroughTheEngine_data()
    {
        QTest::addColumn<uint32_t>("flags");
        QTest::addColumn<QStringList>("calls");
        const QStringList connecting{"ShowConnectingDialog()"};
        QTest::newRow("friends grant") << 0xB1u << connecting + QStringList{"Set_WindowText(Orvane Friends)"};
        QTest::newRow("lobby grant only")
            << 0x1u << connecting + QStringList{"Msg_Disconnect(null,null)"};
        QTest::newRow("logging out") << 0x2u << connecting + QStringList{"Msg_Disconnect(Bye now,Logging Out)"};
    }

    void loginThroughTheEngine()
    {
        QFETCH(uint32_t, flags);
        QFETCH(QStringList, calls);
        const quint16 port = startPeer("friends_login.py", {"flags=" + QString::number(flags)});
        QVERIFY2(port, m_peer->errors().constData());
        QCOMPARE(m_role->InitComm("tester", "secret", 0x7FFF0001, "127.0.0.1", port, "00AA11BB22CC", 0x55), 0);
        const auto reports = [&] { return m_window->calls.filter(QRegularExpression("^(?!EverySecondTimerTick)")); };
        QTRY_VERIFY_WITH_TIMEOUT((m_role->PollComm(), reports().size() >= calls.size() || !m_peer->running()),
                                 kWaitMs);
        if (flags & 0x10) {
            // A report too many would come before the marker's answer.
            const QString answer = sendTestMark(*m_role, 1);
            QTRY_VERIFY_WITH_TIMEOUT((m_role->PollComm(), m_window->calls.filter(answer).size() == 1), kWaitMs);
            QStringList before = reports();
            while (!before.isEmpty() && before.last().startsWith(answer))
                before.removeLast();
            QCOMPARE(before, calls);
        } else {
            // A refused login may not send the marker; what the refusal
            // causes happens in the turn that reads it, and the role goes
            // at the end of the test.
            QCOMPARE(reports(), calls);
        }
        ZAN_Conn* slot = m_role->FindUpstreamConn(-1);
        if (flags & 0x10) {
            QVERIFY(slot);
            QCOMPARE(slot->m_nState, 9);
            QCOMPARE(m_role->m_nCurrentPermissions, flags);
            QCOMPARE(m_role->m_nMyId, kMe);
            // A logged-in friends role may send at once.
            m_role->Snd_RequestStatus(7);
            // The script has read the request once the next marker comes back.
            const QString answer = sendTestMark(*m_role, 2);
            QTRY_VERIFY_WITH_TIMEOUT((m_role->PollComm(), m_window->calls.filter(answer).size() == 1), kWaitMs);
        } else {
            QCOMPARE(m_role->m_nCurrentPermissions, 0u);
        }
        delete m_role;
        m_role = nullptr;
        verifyPeerPassed();
    }

    void requestsAndEventsOverTheWire()
    {
        m_clock = new FakeClock(kNow);
        connectSlotToPeer("friends_loopback.py", {"date=" + QString::number(kNow)});

        // The friends server's grant logs the slot in; nothing else hears of it.
        QTRY_VERIFY_WITH_TIMEOUT((pump(), m_conn->m_nState == 9 || !m_peer->running()),
                                 kWaitMs);
        QCOMPARE(m_conn->m_nState, 9);
        QCOMPARE(m_window->calls, QStringList{"Set_WindowText(Orvane Friends)"});
        QCOMPARE(m_role->m_nCurrentPermissions, 0xB1u);
        m_window->clear();
        // The server gives a logged-in member a presence; broadcasts to a
        // kind or a status go only to slots that have one.
        m_conn->m_nState = 16;

        // Refused requests never reach the wire: the peer reads the accepted
        // ones below next, in order, and fails on anything else.
        m_role->Snd_Ask2Broadcast(5, "news");
        m_role->Snd_Ask2Broadcast(3, "news");
        m_role->Snd_SetMyStatus(20);
        m_role->Snd_ChatBufferLen(0x37, 1, 3);
        m_role->Snd_StartConference(nullptr);
        m_role->Snd_Ask2DeleteList(nullptr);
        const QString noPermission("Msg_ShowMessageBox(You do not have permissions to enable your chat.,Cannot Chat)");
        QCOMPARE(m_window->calls, (QStringList{noPermission, noPermission}));
        m_window->clear();

        m_role->Snd_FriendsChat(0x37, 0, nullptr, "hi", 0xF00);
        uint32_t groups[] = {2, 0x37, 0x38};
        m_role->Snd_FriendsChat(0, 0x0A, groups, "all", 7);
        m_role->Snd_Ask2Add2Convo(0x99, 4, "bob");
        m_role->Snd_Ask2Talk2Id(7);
        m_role->Snd_Ask2Talk2Nick("bob");
        m_role->m_nCurrentPermissions |= 0x100;
        m_role->Snd_Ask2Broadcast(5, "news");
        m_window->nicks.insert(8, "bob");
        m_window->nicks.insert(9, "carl");
        uint32_t one[] = {1, 7};
        uint32_t two[] = {2, 7, 8};
        uint32_t three[] = {3, 7, 8, 9};
        m_role->Snd_StartConference(one);
        m_role->Snd_StartConference(two);
        m_role->Snd_StartConference(three);
        m_role->Snd_Convo2Chat(1, 2);
        m_role->Snd_LeaveChat(0x99, 4);
        m_role->Snd_ChatBufferLen(0x99, 4, 120);
        m_role->Snd_SetMyStatus(17);
        m_role->Snd_RequestStatus(7);
        m_role->Snd_RequestUserInfo(1, 2);
        m_role->Snd_AskWhereIs("bob");
        m_role->Snd_Ask2AddFriend("bob", "Pals");
        m_role->Snd_Ask2RemoveFriendId(7);
        m_role->Snd_Ask2Block("bob");
        m_role->Snd_Ask2BlockId(7);
        m_role->Snd_Ask2UnBlockId(7);
        m_role->Snd_Ask2Ignore("bob");
        m_role->Snd_Ask2IgnoreId(7);
        m_role->Snd_Ask2UnIgnoreId(7);
        m_role->Snd_Ask2DeleteAllFriends();
        m_role->Snd_Ask2DeleteAllBlocked();
        m_role->Snd_Ask2DeleteAllIgnored();
        std::vector<uint32_t> ids;
        for (uint32_t i = 0; i < 26; ++i)
            ids.push_back(0x100 + i);
        ids.push_back(0);
        m_role->Snd_Ask2DeleteList(ids.data());
        // The batch boundaries: an empty list, and lists that fill one and
        // two packets exactly.
        for (uint32_t count : {0u, 25u, 50u}) {
            std::vector<uint32_t> list;
            for (uint32_t i = 0; i < count; ++i)
                list.push_back(0x200 + i);
            list.push_back(0);
            m_role->Snd_Ask2DeleteList(list.data());
        }
        const QString fixture = QFINDTESTDATA("data/friends_import.txt");
        QVERIFY(!fixture.isEmpty());
        QCOMPARE(m_role->ImportFriendsListFile(fixture.toLocal8Bit().constData()), 0);
        const QStringList asked{"Get_PlayerNickFromId(8)", "Get_PlayerNickFromId(8)", "Get_PlayerNickFromId(9)"};
        QCOMPARE(m_window->calls, asked);
        m_window->clear();

        // The peer answers every request it accepted with the events.
        // A peer that found a request wrong stops at once; no point waiting.
        QTRY_VERIFY_WITH_TIMEOUT(
            (pump(), heard("Rcv_UserInfoForAdd") || !m_peer->running()), kWaitMs);
        QVERIFY2(heard("Rcv_UserInfoForAdd"), m_peer->errors().constData());
        const QString now = QString::number(kNow);
        const QStringList expected{
            "Rcv_FriendStatus(7,0,0)",
            "Rcv_UserReconnected(7," + now + ")",
            "Rcv_Friend_Chat(153,4,7,bob,hi,3840,3,4,1765000000)",
            "Rcv_LeaveChat(7,153,4,<date>)",
            "Rcv_Add2Convo(2,4,1,bob,3,5,6,<date>)",
            "Rcv_Chat2Convo(1,2,bob,3,4,5)",
            "Rcv_ChatLen(153,4,7,120," + now + ")",
            "Rcv_FriendAdd(7,bob,Pals,16,48,3,4)",
            "Rcv_FriendRemove(7)",
            "Rcv_FriendBlock(7,bob,17,48,3,4)",
            "Rcv_FriendUnBlock(7)",
            "Rcv_FriendIgnore(7,bob,18,48,3,4)",
            "Rcv_FriendUnIgnore(7)",
            "Rcv_FriendGrantTalk2(7,bob,16,3,4)",
            "Rcv_FriendGrantBroadcast(10,news)",
            "Rcv_FriendStatus(7,17,1)",
            "Rcv_UserInfoForAdd(1,2,bob,3,4,5)",
        };
        QCOMPARE(m_window->calls.size(), expected.size());
        // Packet dates are the peer's own clock: any date within a minute.
        const qint64 wall = QDateTime::currentSecsSinceEpoch();
        for (int i = 0; i < expected.size(); ++i) {
            const QString& call = m_window->calls[i];
            if (!expected[i].contains("<date>")) {
                QCOMPARE(call, expected[i]);
                continue;
            }
            const QString head = expected[i].left(expected[i].indexOf("<date>"));
            QVERIFY2(call.startsWith(head) && call.endsWith(")"), qPrintable(call));
            const qint64 date = call.mid(head.size()).chopped(1).toLongLong();
            QVERIFY2(qAbs(date - wall) < 60, qPrintable(call));
        }

        m_conn->CloseConnection(true);
        verifyPeerPassed();
    }
};

QTEST_GUILESS_MAIN(TestFriendsCommTcp)
#include "tst_friendscomm_tcp.moc"
