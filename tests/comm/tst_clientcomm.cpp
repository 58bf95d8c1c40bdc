// The client role against the scripted server over real TCP on 127.0.0.1:
// the server's events reach the window as the right calls in the right
// order, room settings and grant values are stored, and every request goes
// out, or not, by the permission word, as the server decodes it.
//
// The slot is wired to the peer by hand (state 9, upstream, logged in) so
// these tests need no handshake; the received packets are handed to the
// role's command handler one by one, as the engine's chain does.

#include "buildconfig.h"
#include "logcapture.h"
#include "peerprocess.h"
#include "recordingclientwindow.h"
#include "socketapi.h"
#include "testmark.h"
#include "transport.h"
#include "zan_buffer.h"
#include "zan_clientcomm.h"
#include "zan_cmd.h"
#include "zan_conn.h"
#include "zan_packet.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <functional>

namespace {

// An upper bound only: the waits end as soon as their condition holds.
constexpr int kWaitMs = 15000;
// Differs from kOwn on purpose of the checks: the role's own id must come from the server's grant,
// not from Initialize.
constexpr uint32_t kEngineId = 0x77;
// The ids the peer's scenarios use.
constexpr uint32_t kOwn = 0x1234;
constexpr uint32_t kOther = 0x5678;
// A command number that tells the peer script the test is over.
constexpr uint16_t kEndOfTest = 0x7FF0;
// The id of the peer on the slot, and the destination of packets meant for the server itself.
constexpr uint32_t kServer = 0x90000000;

using Request = std::function<void(ZAN_ClientComm*)>;

} // namespace

// Lets a test row carry the request as a callable in its own column.
Q_DECLARE_METATYPE(Request)

class TestClientComm : public QObject
{
    Q_OBJECT

private:
    // The role is given this window, so the window must outlive it; cleanup() deletes the role
    // first.
    RecordingClientWindow* m_window = nullptr;
    ZAN_ClientComm* m_role = nullptr;
    // Borrowed: it points into the role's own array of connections and must not be used once the
    // role is deleted.
    ZAN_Conn* m_conn = nullptr;
    PeerProcess* m_peer = nullptr;

    // Starts the peer on client_role.py and wires slot 0 to it.
    void connectToPeer(const QString& scenario)
    {
        QStringList args;
        if (!scenario.isEmpty())
            args << "scenario=" + scenario;
        // A port of 0 means the peer did not start; its error output then becomes the failure
        // text.
        const quint16 port = m_peer->start(QFINDTESTDATA("scripts/client_role.py"), args, 30);
        QVERIFY2(port, m_peer->errors().constData());

        auto* socket = new QTcpSocket;
        m_conn->m_pSocket = new TcpTransport(socket);
        socket->connectToHost(QHostAddress::LocalHost, port);
        // QTcpSocket connects from the event loop, which this wait keeps running.
        QTRY_COMPARE_WITH_TIMEOUT(socket->state(), QAbstractSocket::ConnectedState, kWaitMs);
        // These three values stand in for the result of a handshake, so they are set once the
        // socket is connected and before the role looks at its sockets.
        m_conn->m_nState = ZAN_ConnState::LoggedIn;
        m_conn->m_nPeerId = kServer;
        m_conn->m_bUpstream = true;
        m_role->CheckSockets();
    }

    // What arrived is handed to the role command by command, as the
    // engine's packet handler does; what waits goes out.
    void turn()
    {
        // One pass: send what is queued, then read packets until no data is left. The waits call
        // it again and again, so it has to return when nothing has come.
        ZAN_Conn* c = m_conn;
        c->DrainOutputQueue(0.25);
        // The socket is tested on every round, since a command handled in the last one may have
        // closed the slot, as a refused login does.
        while (c->m_pSocket && SocketApi::IsDataAvailable(c->m_pSocket)) {
            if (c->ReceivePackedPacket() <= 0)
                break;
            ZAN_Packet packet;
            if (packet.UnPack(c->m_pReceiveBuffer) > 0) {
                for (ZAN_Cmd* cmd = packet.m_pFirstCommand; cmd;) {
                    // Read before the command is handled, so the walk does not depend on what the
                    // handler does with cmd.
                    ZAN_Cmd* next = cmd->m_pNext;
                    m_role->HandleCommand(&packet, cmd, c);
                    cmd = next;
                }
            }
            // Done for a packet that could not be unpacked too; otherwise it would still occupy
            // the receive buffer at the next round.
            c->m_nFlags = 0;
            c->ReceiveBufferHandled();
        }
    }

    // Turns until the window has at least `count` calls, then until the
    // answer to a marker sent behind them, so that a call too many shows.
    void handleUntil(int count)
    {
        // A failed check inside a helper leaves just that helper, not the test that called it.
        // This stops a test whose connection failed from waiting here for nothing.
        if (QTest::currentTestFailed())
            return;
        // The comma expression runs a turn on each poll and then tests the count. The test is for
        // at least this many, so a surplus call ends the wait and is caught by the caller's
        // comparison.
        QTRY_VERIFY_WITH_TIMEOUT((turn(), m_window->calls.size() >= count), kWaitMs);
        // A slot the server closed or held takes no marker, and nothing more
        // comes on it.
        if (!m_conn->m_pSocket || m_conn->m_bHold)
            return;
        // Static, so the numbers go on rising from one test to the next and each wait has a mark
        // of its own.
        static uint32_t marks = 0;
        const QString answer = QStringLiteral("Msg_ShowMessageBox(mark %1").arg(++marks);
        ZAN_Packet packet;
        packet.InitThisPacketTo(kServer, 0, nullptr, m_role->m_nMyId, 0, 0);
        packet.NewCommand()->SetCommand_L(kTestMark, marks);
        if (m_conn->SendPacketHere(&packet) <= 0)
            return;
        m_conn->DrainOutputQueue(0.25);
        const auto answered = [&] {
            return std::any_of(m_window->calls.cbegin(), m_window->calls.cend(),
                               [&](const QString& call) { return call.startsWith(answer); });
        };
        // TCP keeps the order, so once the answer is here, whatever the server sent before it has
        // been handled too.
        QTRY_VERIFY_WITH_TIMEOUT((turn(), answered()), kWaitMs);
        // The answer is taken out again, so tests can compare the list with the scenario's calls
        // alone.
        m_window->calls.erase(std::remove_if(m_window->calls.begin(), m_window->calls.end(),
                                             [&](const QString& call) { return call.startsWith(answer); }),
                              m_window->calls.end());
    }

    // The end marker, sent on the slot itself so it does not depend on any
    // request under test. A slot closed or held by the server's command
    // sends nothing more; the peer then sees the client go instead.
    void sendEndMarker()
    {
        if (!m_conn->m_pSocket || m_conn->m_bHold)
            return;
        ZAN_Packet packet;
        packet.InitThisPacketTo(kServer, 0, nullptr, m_role->m_nMyId, 0, 0);
        packet.NewCommand()->SetSimpleCommand(kEndOfTest);
        QVERIFY(m_conn->SendPacketHere(&packet) > 0);
        m_conn->DrainOutputQueue(0.25);
    }

    // Ends the run: marker, the role goes (closing the connection), the
    // peer must have passed. Answers the requests the peer noted.
    QJsonArray finishAndReadRequests()
    {
        // The role stays in place in this case; cleanup() deletes it.
        if (QTest::currentTestFailed())
            return {};
        sendEndMarker();
        // The peer waits for the connection to end, so the role must go before finished() is
        // asked. The null pointer keeps cleanup() from deleting it twice. Values of the role or
        // its slot have to be checked before this point.
        delete m_role;
        m_role = nullptr;
        QJsonArray requests;
        // QVERIFY leaves with a plain return, which a function returning a value cannot contain;
        // the lambda returns nothing. If a check fails in it, the list comes back empty and the
        // test is marked as failed.
        [&] {
            QVERIFY(m_peer->finished(kWaitMs));
            QVERIFY2(m_peer->passed(), m_peer->errors().constData());
            const QJsonObject record = m_peer->record();
            // The record holds other events as well; requests are the notes whose text is
            // "request".
            for (const QJsonValue& event : record.value("events").toArray()) {
                const QJsonObject e = event.toObject();
                if (e.value("kind").toString() == "note" && e.value("text").toString() == "request")
                    requests.append(e);
            }
        }();
        return requests;
    }

    // The grant the requests are sent after: it names the own id and nick,
    // and the start of the lobby shows the member in the room.
    void logIn()
    {
        connectToPeer("logged-in");
        // Three calls for the grant, two for the start of the lobby and the closing
        // Msg_LobbyInitialized make six.
        handleUntil(6);
        QCOMPARE(m_window->calls.last(), QString("Msg_LobbyInitialized()"));
        // Emptied so that a later look at the list shows only what the request under test caused.
        m_window->calls.clear();
    }

private slots:
    // Runs before every test function and every data row, so each one has its own window, role and
    // peer.
    void init()
    {
        m_window = new RecordingClientWindow;
        m_role = new ZAN_ClientComm(m_window);
        QCOMPARE(m_role->Initialize(kEngineId, 2), 0);
        // Taken after Initialize has succeeded, when slot 0 is there to point to.
        m_conn = &m_role->m_pConnections[0];
        m_peer = new PeerProcess;
    }

    void cleanup()
    {
        // Deleted while window and peer still exist. After finishAndReadRequests() the pointer is
        // null and this does nothing.
        delete m_role;
        m_role = nullptr;
        // Printed before the peer object goes, as its error output goes with it.
        if (QTest::currentTestFailed())
            qWarning("peer said: %s", m_peer->errors().constData());
        delete m_peer;
        delete m_window;
    }

    // ------------------------------------------------------------ events

    void eventsReachTheWindow_data()
    {
        // Each row lists the complete calls in order. Most end with the fence, which shows that
        // the slot still worked after the event. In the row for long titles the prefix counts
        // towards the limit: "Message From: " has 14 characters, leaving 241 of 255, and "IP
        // Address for: " has 16, leaving 31 of 47.
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QStringList>("calls");

        const QString granted = "ReInitializeLobby(),Set_WindowText(Orvane Games - Hearts 1),RemoveConnectingDialog()";
        // Splitting at commas works because none of these three calls has one in its arguments.
        // Calls with several arguments are written as list items instead.
        const QStringList grant = granted.split(',');
        const QString fence = "Msg_LobbyInitialized()";

        QTest::newRow("grant with the lobby bit")
            << "grant" << QStringList{"ReInitializeLobby()", "Set_WindowText(Orvane Games - Hearts 1)",
                                      "RemoveConnectingDialog()", fence};
        QTest::newRow("grant without a room name")
            << "grant-unnamed" << QStringList{"ReInitializeLobby()", "Set_WindowText(Orvane Games - )",
                                              "RemoveConnectingDialog()", fence};
        // A refused login closes the slot: nothing after it is read.
        QTest::newRow("denied")
            << "denied"
            << QStringList{"Msg_Disconnect(We could not log you into this lobby at this time.,Logging Out)",
                           "RemoveConnectingDialog()"};
        QTest::newRow("logging out")
            << "logging-out" << QStringList{"Msg_Disconnect(Bye now,Logging Out)", "RemoveConnectingDialog()"};
        // Logging in again keeps the connecting dialog: a new login follows.
        QTest::newRow("log in again") << "log-in-again" << QStringList{"Msg_ReInitialize()", fence};
        QTest::newRow("server messages")
            << "server-message"
            << (grant + QStringList{"Msg_ShowMessageBox(Hello all,Message From: Admin)", "Msg_ShowMessageBox(Quiet,)",
                                    fence});
        QTest::newRow("flag messages")
            << "flag-message"
            << (grant + QStringList{"Msg_ShowFlagMessageBox(Behave,Warning Flag from: Mod)",
                                    "Msg_ShowFlagMessageBox(Again,Mod)", fence});
        QTest::newRow("ip addresses")
            << "ip-address"
            << (grant + QStringList{"Msg_ShowWhiteMessageBox(Ann : 10.1.2.3,IP Address for: Ann)",
                                    "Msg_ShowWhiteMessageBox(Bob : 10.9.9.9,Bob)", fence});
        QTest::newRow("ping answers")
            << "ping"
            << (grant + QStringList{"Msg_ShowMessageBox(Ping = 123,Ping Info for: Ann)",
                                    "Msg_ShowMessageBox(Ping = 7,Bob)", fence});
        // Titles are cut to their buffers (255 and 47 characters).
        QTest::newRow("titles cut to fit")
            << "long-title"
            << (grant + QStringList{"Msg_ShowMessageBox(" + QString(600, 'T') + ",Message From: " +
                                        QString(255 - 14, 'S') + ")",
                                    "Msg_ShowWhiteMessageBox(" + QString(100, 'N') + " : 1.2.3.4,IP Address for: " +
                                        QString(47 - 16, 'N') + ")",
                                    fence});
        // Chat options whatever id they name; system options for the own id only.
        QTest::newRow("options")
            << "options"
            << (grant + QStringList{"Rcv_SetChatOptions(16711935,3)", "Rcv_SystemOptions(256,256)", fence});
        QTest::newRow("status")
            << "status"
            << (grant + QStringList{QString("Rcv_FriendStatus(%1,17,0)").arg(kOwn),
                                    QString("Rcv_FriendStatus(%1,18,0)").arg(kOther), fence});
        QTest::newRow("user")
            << "user"
            << (grant + QStringList{QString("UserEnter(%1,Zed,null,0,9,4,12,16,-4,0,1,dated)").arg(kOther), fence});
        // Only a start for the own id starts the lobby; the dialog goes in every case.
        QTest::newRow("start lobby")
            << "start-lobby"
            << (grant + QStringList{"Msg_StartLobby()", "RemoveConnectingDialog()", "RemoveConnectingDialog()", fence});
        // The dialog is removed, but Msg_StartLobby() must be absent.
        QTest::newRow("start lobby with a state no slot may take")
            << "start-lobby-bad-state" << (grant + QStringList{"RemoveConnectingDialog()", fence});
        QTest::newRow("disconnect")
            << "disconnect" << (grant + QStringList{"Msg_Disconnect(Server going down,Notice)", fence});
        // Missing texts reach the window as null, not as empty texts; the next row shows that each
        // of the two is judged by itself.
        QTest::newRow("disconnect without texts")
            << "disconnect-bare" << (grant + QStringList{"Msg_Disconnect(null,null)", fence});
        QTest::newRow("disconnect with a text only")
            << "disconnect-text-only" << (grant + QStringList{"Msg_Disconnect(Room closed,null)", fence});
        QTest::newRow("id in use") << "id-in-use" << (grant + QStringList{"Msg_Disconnect(null,null)", fence});
        QTest::newRow("blockers") << "blockers" << (grant + QStringList{"Rcv_NewBlockingMessage()", fence});
        QTest::newRow("friends server restarted")
            << "friends-server-restarted"
            << (grant + QStringList{"Msg_StartLobby()", "RemoveConnectingDialog()", "Rcv_FriendResetServer()", fence});
    }

    void eventsReachTheWindow()
    {
        QFETCH(QString, scenario);
        QFETCH(QStringList, calls);
        connectToPeer(scenario);
        // The expected number drives the wait, and the comparison below then checks text, order
        // and surplus calls.
        handleUntil(calls.size());
        QCOMPARE(m_window->calls, calls);
        finishAndReadRequests();
    }

    void grantStoresItsValues()
    {
        connectToPeer("grant");
        // Three calls from the grant and the fence; by then the values have been stored.
        handleUntil(4);
        // Both words start out equal. The tests of requests change the current one alone.
        QCOMPARE(m_role->m_nCurrentPermissions, 3u);
        QCOMPARE(m_role->m_nLoginPermissions, 3u);
        QCOMPARE(m_role->m_nMyId, kOwn);
        QCOMPARE(m_role->m_nMySortOrder, uint16_t(3));
        QCOMPARE(m_role->m_nMyIconNumber, uint16_t(7));
        QCOMPARE(m_role->m_nFriendsLimit, uint16_t(40));
        QCOMPARE(m_role->m_nLobbyType, 0x200u);
        QCOMPARE(QByteArray(m_role->Get_LobbyName()), QByteArray("Hearts 1"));
        QCOMPARE(QByteArray(m_role->m_szGrantText), QByteArray("granted-text"));
        finishAndReadRequests();
    }

    void grantTextIsCutToItsField()
    {
        connectToPeer("grant-long-text");
        handleUntil(4);
        // Sixteen characters are kept of the longer text.
        QCOMPARE(QByteArray(m_role->m_szGrantText), QByteArray("0123456789ABCDEF"));
        finishAndReadRequests();
    }

    void refusedLoginClearsThePermissionWord_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::newRow("denied") << "denied";
        QTest::newRow("logging out") << "logging-out";
        QTest::newRow("log in again") << "log-in-again";
    }

    void refusedLoginClearsThePermissionWord()
    {
        QFETCH(QString, scenario);
        // Set beforehand, so that a 0 afterwards proves the refusal cleared the word and not that
        // it was never filled.
        m_role->m_nCurrentPermissions = 0x1F;
        connectToPeer(scenario);
        // Each of the three scenarios makes two calls.
        handleUntil(2);
        QCOMPARE(m_role->m_nCurrentPermissions, 0u);
        // Every request is then refused silently.
        m_role->Snd_SetChatOptions(1, 2);
        m_role->Snd_Ask2EnterRoom(0);
        // 0x104 and 0xB are the numbers under which these two requests go out when permission 0x1
        // is held.
        for (const QJsonValue& r : finishAndReadRequests())
            QVERIFY2(r.toObject().value("number").toInt() != 0x104 && r.toObject().value("number").toInt() != 0xB,
                     "a request went out after the login was refused");
    }

    void roomInformationIsStoredAndChecked_data()
    {
        // Index of the file for which the window answers that the checksum matches; -1 for none.
        // Checking stops at the first match, so index 1 leaves two calls.
        QTest::addColumn<int>("trueAt");
        QTest::addColumn<QStringList>("checks");
        const QStringList all{"CheckFileChecksum(cards.dat,11,21,0)", "CheckFileChecksum(rules.dat,12,22,1)",
                              // The second list is one short: the missing value reads 0.
                              "CheckFileChecksum(deck.dat,13,0,2)"};
        QTest::newRow("no file matches") << -1 << all;
        QTest::newRow("the first matches") << 0 << QStringList(all.mid(0, 1));
        QTest::newRow("the second matches") << 1 << QStringList(all.mid(0, 2));
    }

    void roomInformationIsStoredAndChecked()
    {
        QFETCH(int, trueAt);
        QFETCH(QStringList, checks);
        m_window->checksumTrueAt = trueAt;
        connectToPeer("room-information");
        // Three calls of the grant, the checks, then InitializeLobby() and the fence: eight when
        // no file matches.
        handleUntil(3 + checks.size() + 2);
        const QStringList expected = checks + QStringList{"InitializeLobby()", "Msg_LobbyInitialized()"};
        QCOMPARE(m_window->calls.mid(3), expected);
        QCOMPARE(int(m_role->Get_NumGameFiles()), 3);
        QCOMPARE(QByteArray(m_role->Get_GameFiles()[0]), QByteArray("cards.dat"));
        QCOMPARE(QByteArray(m_role->Get_GameFiles()[2]), QByteArray("deck.dat"));
        QCOMPARE(QByteArray(m_role->Get_RoomKey()), QByteArray("key-1"));
        QCOMPARE(QByteArray(m_role->Get_GameParm()), QByteArray("-cards -noblock"));
        QCOMPARE(QByteArray(m_role->Get_FriendsIpAddy()), QByteArray("friends.example"));
        QCOMPARE(m_role->Get_TablesPerRoom(), 25u);
        QCOMPARE(m_role->Get_ResourceBase(), uint16_t(900));
        QCOMPARE(m_role->Get_FriendsPort(), uint16_t(4001));
        // The limit of 15 is stored multiplied by 60, as 900.
        QCOMPARE(m_role->m_nRoomIdleLimit, 15u * 60);
        QCOMPARE(m_role->Get_DefaultResourceBase(), uint16_t(901));
        finishAndReadRequests();
    }

    void roomInformationWithoutFriendsAddressStoresEmptyText()
    {
        connectToPeer("room-information-no-address");
        handleUntil(3 + 1 + 2);
        // Tested by itself, because a QByteArray made from a null pointer also equals an empty one
        // and the next line would pass.
        QVERIFY(m_role->Get_FriendsIpAddy());
        QCOMPARE(QByteArray(m_role->Get_FriendsIpAddy()), QByteArray());
        finishAndReadRequests();
    }

    void statusOfTheOwnIdIsKept()
    {
        connectToPeer("status");
        handleUntil(6);
        // The scenario reports 17 for the own id and then 18 for another; the later report must
        // not replace the first.
        QCOMPARE(m_role->Get_MyOnlineStatus(), 17u);
        finishAndReadRequests();
    }

    void startLobbySetsTheSlotState()
    {
        connectToPeer("start-lobby");
        handleUntil(7);
        // The slot was wired as LoggedIn, so this change comes from the server's command.
        QCOMPARE(m_conn->m_nState, int32_t(ZAN_ConnState::Online));
        finishAndReadRequests();
    }

    void startLobbyWithAnUnusableStateKeepsTheSlot()
    {
        // Set up before the peer connects, so the warning cannot come before anyone listens.
        LogCapture log;
        connectToPeer("start-lobby-bad-state");
        handleUntil(5);
        QCOMPARE(m_conn->m_nState, int32_t(ZAN_ConnState::LoggedIn));
        QVERIFY(log.contains("*Warning! Start lobby with state 0 refused"));
        finishAndReadRequests();
    }

    void countsAndLimits()
    {
        connectToPeer("friend-count-and-limits");
        // Counts and limits make no call to the window, so the wait is for the grant's three and
        // the fence.
        handleUntil(4);
        QCOMPARE(m_role->m_nFriendCount, 57u);
        // Only the own id's limit counts, kept in 16 bits here and on the slot.
        QCOMPARE(m_role->m_nFriendsLimit, uint16_t(0x64));
        QCOMPARE(m_conn->m_nGrantWord3, uint16_t(0x64));
        // Minutes from the server are kept as seconds: 30 becomes 1800.
        QCOMPARE(m_role->Get_TableInactivityTimer(), 30u * 60);
        finishAndReadRequests();
    }

    void tableLimitBeyondThirtyTwoBitsIsDropped()
    {
        LogCapture log;
        connectToPeer("table-limit-overflow");
        handleUntil(4);
        // 2147483647 minutes would be 128849018820 seconds, far beyond 32 bits. The value is
        // dropped as a whole, neither cut nor wrapped, and 1800 stays.
        QCOMPARE(m_role->Get_TableInactivityTimer(), 30u * 60);
        QVERIFY(log.contains("*Warning! Table limit of 2147483647 minutes is out of range, ignored"));
        finishAndReadRequests();
    }

    // Two things can refuse a new list: -noblock in the game parameters, or the staff scenario.
    // The old list {1, 2} must then survive and the window must hear nothing. An empty list is no
    // refusal: it clears the old one and is reported.
    void blockersAreReplacedUnlessRefused_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("gameParm");
        QTest::addColumn<QList<uint32_t>>("blockers");
        QTest::addColumn<bool>("reported");
        const QList<uint32_t> old{1, 2};
        QTest::newRow("stored") << "blockers" << "-cards" << QList<uint32_t>{kOther, 0x9999} << true;
        QTest::newRow("empty list") << "blockers-empty" << "-cards" << QList<uint32_t>{} << true;
        QTest::newRow("-noblock keeps the old list") << "blockers" << "-cards -noblock" << old << false;
        QTest::newRow("staff keep the old list") << "blockers-staff" << "-cards" << old << false;
    }

    void blockersAreReplacedUnlessRefused()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, gameParm);
        QFETCH(QList<uint32_t>, blockers);
        QFETCH(bool, reported);
        const uint32_t old[] = {1, 2};
        // Stored before connecting, so there is an old list to be replaced or kept.
        m_role->Set_Blockers(2, old);
        m_role->Set_GameParm(gameParm.toLatin1().constData());
        connectToPeer(scenario);
        // A report adds one call to the grant's three and the fence.
        handleUntil(reported ? 5 : 4);
        QCOMPARE(m_window->calls.contains("Rcv_NewBlockingMessage()"), reported);
        QList<uint32_t> stored;
        // Read by the count alone, so the list is not touched when there are no blockers.
        for (uint32_t i = 0; i < m_role->Get_NumBlockers(); ++i)
            stored.append(m_role->Get_Blockers()[i]);
        QCOMPARE(stored, blockers);
        finishAndReadRequests();
    }

    void friendsServerRestartReannouncesLiveConnections()
    {
        // The start of the lobby gives the connection a presence (16), which
        // marks it as one to announce again.
        connectToPeer("friends-server-restarted");
        // Three calls of the grant, two of the lobby start, Rcv_FriendResetServer() and the fence.
        handleUntil(7);
        const QJsonArray requests = finishAndReadRequests();
        QCOMPARE(requests.size(), 1);
        const QJsonObject r = requests[0].toObject();
        QCOMPARE(r.value("number").toInt(), 0x208);
        // The one item is the id of the peer on the slot. JSON numbers are doubles, hence the cast
        // for the comparison.
        QCOMPARE(r.value("items").toArray(), QJsonArray{double(kServer)});
    }

    // ---------------------------------------------------------- requests

    void requestsFollowThePermissionWord_data()
    {
        // The signature gives the argument types with a count before a repeated one: "2LW" is two
        // L and one W, matching three items.
        QTest::addColumn<Request>("request");
        QTest::addColumn<uint32_t>("permissions");
        QTest::addColumn<int>("number"); // -1: nothing goes out
        QTest::addColumn<QString>("signature");
        QTest::addColumn<uint32_t>("destination");
        QTest::addColumn<int>("addressType");
        QTest::addColumn<QJsonArray>("items");

        // Rows for a request that goes out, with everything the server should decode from it.
        const auto sent = [](const char* name, Request request, uint32_t permissions, int number, const char* sig,
                             uint32_t to, int type, QJsonArray items) {
            QTest::newRow(name) << request << permissions << number << QString(sig) << to << type << items;
        };
        // Rows for a request that must not go out; the columns after number are fillers and are
        // not compared.
        const auto refused = [](const char* name, Request request, uint32_t permissions) {
            QTest::newRow(name) << request << permissions << -1 << QString() << 0u << 0 << QJsonArray{};
        };
        const double own = kOwn;

        const Request enter = [](ZAN_ClientComm* r) { r->Snd_Ask2EnterRoom(0); };
        sent("enter room", enter, 0x1, 0x00B, "L", kServer, 0, {own});
        // A value other than 0 selects another command, 0x00C in place of 0x00B, with the same
        // argument.
        sent("enter room invisibly", [](ZAN_ClientComm* r) { r->Snd_Ask2EnterRoom(5); }, 0x1, 0x00C, "L", kServer, 0,
             {own});
        // Every bit but 0x1 is set, so no other permission can stand in for the missing one.
        refused("enter room without 0x1", enter, 0xFFFFFFFE);

        const Request chat = [](ZAN_ClientComm* r) { r->Snd_SetChatOptions(0xFF00FF, 3); };
        sent("chat options", chat, 0x1, 0x104, "2LW", kServer, 0, {own, double(0xFF00FF), 3});
        refused("chat options without 0x1", chat, 0x8);

        // The first value decides the address: 0x00010000 alone goes to the server with type 0,
        // while 0x00000100 and 0x01FF0000 go to the own id with type 0xB0. The arguments have the
        // same form in each case.
        sent("system options for the server",
             [](ZAN_ClientComm* r) { r->Snd_SystemOptions(0x00010000, 0x00010000); }, 0x1, 0x108, "3L", kServer, 0,
             {own, double(0x00010000), double(0x00010000)});
        sent("system options shared", [](ZAN_ClientComm* r) { r->Snd_SystemOptions(0x00000100, 0); }, 0x1, 0x108,
             "3L", kOwn, 0xB0, {own, double(0x100), 0});
        sent("system options mixed", [](ZAN_ClientComm* r) { r->Snd_SystemOptions(0x01FF0000, 7); }, 0x1, 0x108,
             "3L", kOwn, 0xB0, {own, double(0x01FF0000), 7});
        refused("system options without 0x1", [](ZAN_ClientComm* r) { r->Snd_SystemOptions(0x10000, 1); }, 0x1000);

        const Request flag = [](ZAN_ClientComm* r) { r->Snd_FlagMessage(kOther, "stop that"); };
        // Addressed to the other player, not to the server. The nick "tester" is the one the login
        // grant gave, which is why logIn() has to come first.
        sent("flag message", flag, 0x1000, 0x10A, "2SL", kOther, 0, {"tester", "stop that", own});
        refused("flag message without 0x1000", flag, 0x1);

        const Request room = [](ZAN_ClientComm* r) { r->Snd_RoomMessage("Room closes soon"); };
        sent("room message", room, 0x1000, 0x111, "S", kServer, 0, {"Room closes soon"});
        refused("room message without 0x1000", room, 0x1);

        const Request ip = [](ZAN_ClientComm* r) { r->Snd_GetIpAddy(kOther); };
        sent("ip address", ip, 0x4000000, 0x106, "L", kServer, 0, {double(kOther)});
        // Neither the basic permission nor the one for pings opens this request.
        refused("ip address without 0x4000000", ip, 0x1 | 0x4000);

        const Request ping = [](ZAN_ClientComm* r) { r->Snd_GetPing(kOther); };
        sent("ping", ping, 0x4000, 0x015, "L", kServer, 0, {double(kOther)});
        refused("ping without 0x4000", ping, 0x1);

        const Request stamp = [](ZAN_ClientComm* r) { r->Snd_TimeStamp(); };
        sent("time stamp", stamp, 0x400, 0x020, "", kServer, 0, {});
        refused("time stamp without 0x400", stamp, 0x1);

        const Request reinit = [](ZAN_ClientComm* r) { r->Snd_ReInitializeLobby(); };
        sent("reinitialize lobby", reinit, 0x10000000, 0x10C, "", kServer, 0, {});
        refused("reinitialize lobby without 0x10000000", reinit, 0x1);

        // Sent with a permission word of 0, so it depends on no bit.
        sent("in lobby needs nothing", [](ZAN_ClientComm* r) { r->Snd_AmNowInLobby(); }, 0, 0x012, "L", kServer, 0,
             {own});
    }

    void requestsFollowThePermissionWord()
    {
        QFETCH(Request, request);
        QFETCH(uint32_t, permissions);
        QFETCH(int, number);
        QFETCH(QString, signature);
        QFETCH(uint32_t, destination);
        QFETCH(int, addressType);
        QFETCH(QJsonArray, items);

        logIn();
        // Set after logIn(), because the grant writes this word itself.
        m_role->m_nCurrentPermissions = permissions;
        request(m_role);
        m_conn->DrainOutputQueue(0.25);
        // A refused request reports nothing either.
        QCOMPARE(m_window->calls, QStringList());
        const QJsonArray requests = finishAndReadRequests();
        // The peer has read up to the end marker by now, so an empty list means that nothing was
        // sent and not that it was late.
        if (number < 0) {
            QCOMPARE(requests.size(), 0);
            return;
        }
        QCOMPARE(requests.size(), 1);
        const QJsonObject r = requests[0].toObject();
        QCOMPARE(r.value("number").toInt(), number);
        QCOMPARE(r.value("sig").toString(), signature);
        // 0x90000000 is larger than an int can hold, and toInt() would answer 0 for it; a double
        // holds every 32-bit value exactly.
        QCOMPARE(uint32_t(r.value("dest").toDouble()), destination);
        QCOMPARE(r.value("addrType").toInt(), addressType);
        QCOMPARE(r.value("items").toArray(), items);
    }
};

// An application object without a GUI is enough: the sockets need its event loop, but no display.
QTEST_GUILESS_MAIN(TestClientComm)
#include "tst_clientcomm.moc"
