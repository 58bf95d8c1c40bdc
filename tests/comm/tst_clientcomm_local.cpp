// The client role's own decisions that need no server: the once-a-second
// gate of PollComm, a start the engine refuses, and deleting a file on
// another member's request.

#include "fakeclock.h"
#include "logcapture.h"
#include "recordingclientwindow.h"
#include "unusedport.h"
#include "zan_clientcomm.h"
#include "zan_cmd.h"
#include "zan_conn.h"
#include "zan_packet.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

// Drives a ZAN_ClientComm with no server behind it and checks two things: the return code or slot
// state, and the calls a RecordingClientWindow collected. The connection tests start the role with
// Initialize, write state, direction and peer id straight into entries of m_pConnections, then
// call the handlers directly. Order matters there: a slot must look handshaken or lost before
// HandleCommand or HandleConnectionLost sees it. The deletion tests need no start and go through
// Do_DeleteFileFrom, with real files on disk.
class TestClientCommLocal : public QObject
{
    Q_OBJECT

private slots:
    // The first call in a new second answers 0, and later calls in the same second poll. Counted
    // from the start the calls come at 0, 200, 400, 1400 and 1600 ms: the first and the fourth are
    // held back, the other three poll and leave three refusals in the log.
    void pollCommPollsFromTheSecondTickOfASecond()
    {
        FakeClock clock(1765500000, 100000);
        RecordingClientWindow window;
        ZAN_ClientComm role(&window);
        LogCapture log;
        // Not started: a poll that runs reports the engine's refusal (-1),
        // so each 0 below is a tick that did not poll.
        QCOMPARE(role.PollComm(), 0);
        QCOMPARE(log.count("Not yet initialized"), 0);
        clock.advanceMs(200);
        QCOMPARE(role.PollComm(), -1);
        clock.advanceMs(200);
        QCOMPARE(role.PollComm(), -1);
        // A step of 1000 ms reaches the next second wherever the clock stood, so the following
        // call is the first of its second.
        clock.advanceMs(1000);
        QCOMPARE(role.PollComm(), 0);
        clock.advanceMs(200);
        QCOMPARE(role.PollComm(), -1);
        QCOMPARE(log.count("Not yet initialized"), 3);
        QCOMPARE(window.calls, QStringList());
    }

    void initCommReportsARefusedStart_data()
    {
        QTest::addColumn<uint32_t>("engineId");
        QTest::addColumn<bool>("startedBefore");
        QTest::addColumn<QString>("logged");
        QTest::newRow("id 0") << 0u << false << "***ERROR!!!  Cannot create a ZAN_Comm object with ID ==0";
        QTest::newRow("started twice") << 0x77u << true << "*Warning! ZAN_Comm object already initialized returning";
    }

    void initCommReportsARefusedStart()
    {
        QFETCH(uint32_t, engineId);
        QFETCH(bool, startedBefore);
        QFETCH(QString, logged);
        RecordingClientWindow window;
        ZAN_ClientComm role(&window);
        if (startedBefore)
            QCOMPARE(role.Initialize(engineId, 2), 0);
        // The capture starts after the first Initialize, so it holds only what InitComm made the
        // engine say.
        LogCapture log;
        // A closed port: nothing may be connected to anyway.
        QCOMPARE(role.InitComm("tester", "secret", engineId, "127.0.0.1", unusedLocalPort(), "0011223344556677", 9), 1);
        QVERIFY2(log.contains(logged), qPrintable(log.all()));
        // The window must not wait for a login that cannot come.
        QCOMPARE(window.calls, QStringList());
    }

    void initCommKeepsTheMachineIdWithinItsBlock()
    {
        RecordingClientWindow window;
        ZAN_ClientComm role(&window);
        const QByteArray longId(400, 'a');
        QCOMPARE(role.InitComm("tester", "secret", 0x77, "127.0.0.1", unusedLocalPort(), longId.constData(), 9), 0);
        // Only kMachineIdSize - 1 characters may be kept, because the last byte belongs to the
        // NUL. The QByteArray is built from the bare pointer and reads up to that NUL, so a block
        // without one would show as a longer text.
        QCOMPARE(QByteArray(role.m_aMachineId), longId.left(ZAN_Comm_Api::kMachineIdSize - 1));
        QCOMPARE(role.m_nMachineIdFold, 9u);
        QCOMPARE(role.m_nPollSleep, uint64_t(0));
        QCOMPARE(window.calls, QStringList{"ShowConnectingDialog()"});
    }

    // A grant naming user 0 or a server id: the own id stays, so the engine
    // goes on polling as the client it is.
    void grantToAnImpossibleIdKeepsTheOwnId_data()
    {
        QTest::addColumn<uint32_t>("grantedId");
        QTest::newRow("user 0") << 0u;
        QTest::newRow("a server id") << 0x80000001u;
    }

    void grantToAnImpossibleIdKeepsTheOwnId()
    {
        QFETCH(uint32_t, grantedId);
        RecordingClientWindow window;
        ZAN_ClientComm role(&window);
        QCOMPARE(role.Initialize(0x77, 2), 0);
        // Written by hand to look like an upstream connection to server 0x90000000 that has
        // finished its handshake; the grant moves it on from there to LoggedIn.
        ZAN_Conn& slot = role.m_pConnections[0];
        slot.m_nState = ZAN_ConnState::Handshaken;
        slot.m_bUpstream = true;
        slot.m_nPeerId = 0x90000000;
        LogCapture log;
        ZAN_Packet packet;
        packet.InitThisPacketTo(0x77, 0, nullptr, 0x90000000, 0, 0);
        ZAN_Cmd* cmd = packet.NewCommand();
        QVERIFY(cmd->SetCommand_3S3L3W(10, "tester", "", "Hearts 1", grantedId, 0, 3, 1, 2, 3));
        role.HandleCommand(&packet, cmd, &slot);
        // The rest of the grant still counts: the slot becomes logged in and the permissions are
        // taken over, while the id stays 0x77.
        QCOMPARE(slot.m_nState, int32_t(ZAN_ConnState::LoggedIn));
        QCOMPARE(role.m_nMyId, 0x77u);
        QCOMPARE(role.m_nCurrentPermissions, 3u);
        QVERIFY2(log.contains("Login grant with an impossible user id"), qPrintable(log.all()));
        // No socket was opened for this slot, so it is freed before Poll goes over the
        // connections. An answer of 0 without the refusal message shows that the engine still
        // holds a usable id.
        slot.m_nState = ZAN_ConnState::Free;
        QCOMPARE(role.Poll(), 0);
        QVERIFY(!log.contains("Not yet initialized"));
    }

    void lostConnectionIsReplacedOrReported_data()
    {
        QTest::addColumn<int>("otherState"); // the other upstream slot; free: none
        QTest::addColumn<bool>("replaced");
        namespace State = ZAN_ConnState;
        QTest::newRow("no other connection") << int(State::Free) << false;
        QTest::newRow("another one still handshaking") << int(State::Handshaken) << false;
        QTest::newRow("another one lost too") << int(State::UpstreamLost) << false;
        QTest::newRow("a logged-in replacement") << int(State::LoggedIn) << true;
        // A presence with the carried bit is not equal to LoggedIn, yet it counts as a working
        // replacement, so comparing with LoggedIn alone would miss it.
        QTest::newRow("a replacement with a presence") << (State::DoNotDisturb | State::CarriedBit) << true;
    }

    void lostConnectionIsReplacedOrReported()
    {
        QFETCH(int, otherState);
        QFETCH(bool, replaced);
        RecordingClientWindow window;
        ZAN_ClientComm role(&window);
        QCOMPARE(role.Initialize(0x77, 2), 0);
        ZAN_Conn& lost = role.m_pConnections[0];
        lost.m_nState = ZAN_ConnState::UpstreamLost;
        lost.m_bUpstream = true;
        lost.m_nPeerId = 0x90000000;
        // For Free the second entry stays as Initialize left it, so the lost connection stands
        // alone.
        if (otherState != ZAN_ConnState::Free) {
            ZAN_Conn& other = role.m_pConnections[1];
            other.m_nState = otherState;
            other.m_bUpstream = true;
            other.m_nPeerId = 0x90000000;
        }
        role.HandleConnectionLost(&lost, 3, 60);
        // Without a logged-in replacement the user sees the connecting dialog, and the slot stays
        // UpstreamLost, the state from which a later reconnection grant can take it over.
        if (!replaced) {
            QCOMPARE(window.calls, QStringList{"ShowConnectingDialog()"});
            QCOMPARE(lost.m_nState, int32_t(ZAN_ConnState::UpstreamLost));
            return;
        }
        QCOMPARE(window.calls, QStringList());
        // A replaced slot is given back at once and no dialog appears, since the member is still
        // logged in through the other connection.
        QCOMPARE(lost.m_nState, int32_t(ZAN_ConnState::Free));
        // Whatever still arrives on the replaced slot means the server has
        // dropped this member: the window is told first, the command is
        // still handled.
        ZAN_Packet packet;
        packet.InitThisPacketTo(0x77, 0, nullptr, 0x90000000, 0, 0);
        ZAN_Cmd* cmd = packet.NewCommand();
        // Command 0x109 reaches the window as Msg_LobbyInitialized(), which makes it visible that
        // the command was handled after the disconnect message.
        cmd->SetSimpleCommand(0x109);
        role.HandleCommand(&packet, cmd, &lost);
        QCOMPARE(window.calls, (QStringList{"Msg_Disconnect(null,null)", "Msg_LobbyInitialized()"}));
        // A new connection on that slot is a fresh one.
        window.calls.clear();
        // HandleNewUpstream ends the slot's replaced condition. A mark left behind would turn the
        // first command of a new connection into a false disconnect.
        role.HandleNewUpstream(&lost);
        role.HandleCommand(&packet, cmd, &lost);
        QCOMPARE(window.calls, QStringList{"Msg_LobbyInitialized()"});
    }

    // The server grants the reconnection on the new slot: the connection is
    // back, so the box saying it is being made goes; a grant that finds no
    // lost slot to take over, or one the engine cannot read, leaves it.
    void reconnectionGrantTakesTheConnectingBoxDown_data()
    {
        QTest::addColumn<bool>("lostSlot");
        QTest::addColumn<uint32_t>("grantedState");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("stateAfter");
        namespace State = ZAN_ConnState;
        const QStringList removed{"RemoveConnectingDialog()"};
        // The grant carries the state to set, so the new slot ends in exactly that state, for
        // example Online, and not in a fixed LoggedIn.
        QTest::newRow("taken over, online")
            << true << uint32_t(State::Online) << true << removed << int(State::Online);
        QTest::newRow("taken over, logged in")
            << true << uint32_t(State::LoggedIn) << true << removed << int(State::LoggedIn);
        // Without a lost slot a readable grant still takes the box down and sets the slot to Busy.
        QTest::newRow("no lost slot: a grant of its own")
            << false << uint32_t(State::Busy) << true << removed << int(State::Busy);
        QTest::newRow("unreadable grant")
            << true << uint32_t(State::Online) << false << QStringList() << int(State::Handshaken);
    }

    void reconnectionGrantTakesTheConnectingBoxDown()
    {
        QFETCH(bool, lostSlot);
        QFETCH(uint32_t, grantedState);
        QFETCH(bool, readable);
        QFETCH(QStringList, calls);
        QFETCH(int, stateAfter);
        RecordingClientWindow window;
        ZAN_ClientComm role(&window);
        QCOMPARE(role.Initialize(0x77, 2), 0);
        // The lost slot and the new one name the same peer, 0x90000000: one server reached a
        // second time.
        if (lostSlot) {
            ZAN_Conn& lost = role.m_pConnections[0];
            lost.m_nState = ZAN_ConnState::UpstreamLost;
            lost.m_bUpstream = true;
            lost.m_nPeerId = 0x90000000;
        }
        ZAN_Conn& fresh = role.m_pConnections[1];
        fresh.m_nState = ZAN_ConnState::Handshaken;
        fresh.m_bUpstream = true;
        fresh.m_nPeerId = 0x90000000;
        ZAN_Packet packet;
        packet.InitThisPacketTo(0x77, 0, nullptr, 0x90000000, 0, 0);
        ZAN_Cmd* cmd = packet.NewCommand();
        // Command 14 is read as two longs. The other branch puts a string in their place, so the
        // command number is right but the values cannot be fetched.
        if (readable)
            cmd->SetCommand_2L(14, grantedState, 0);
        else
            cmd->SetCommand_S(14, "not a grant");
        role.HandleCommand(&packet, cmd, &fresh);
        QCOMPARE(window.calls, calls);
        QCOMPARE(fresh.m_nState, stateAfter);
    }

    void lostUpstreamAndAutoBootAreReported()
    {
        RecordingClientWindow window;
        ZAN_ClientComm role(&window);
        QCOMPARE(role.Initialize(0x77, 2), 0);
        // A lost upstream opens the connecting dialog, while an automatic boot passes its reason
        // text on to the window.
        role.HandleLostUpstream(&role.m_pConnections[0]);
        role.HandleAutoBoot(&role.m_pConnections[0], "Bad Packet Data - Booting", 0);
        QCOMPARE(window.calls, (QStringList{"ShowConnectingDialog()",
                                            "Msg_Disconnect(Bad Packet Data - Booting,Message From: Dovrane)"}));
    }

    void deleteFileOnRequestStaysInTheTransferDirectory_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("create");
        // The result is an errno value: EACCES for a name that is refused, ENOENT for an
        // acceptable name with no file behind it.
        QTest::addColumn<int>("result");
        QTest::newRow("a file there") << "game.sav" << true << 0;
        // Only a plain name: a member never reaches into subfolders.
        QTest::newRow("a file in a subfolder") << "sub/game.sav" << true << EACCES;
        // Two dots matter only as a whole path part; a check that merely searched for them would
        // refuse this valid name.
        QTest::newRow("dots inside a name") << "a..b" << true << 0;
        QTest::newRow("missing") << "nothing.sav" << false << ENOENT;
        QTest::newRow("climbing out") << "../victim" << false << EACCES;
        QTest::newRow("climbing out from a subfolder") << "sub/../../victim" << false << EACCES;
        // The @ marks a name the test replaces with the full path, which is known only once the
        // temporary directory exists.
        QTest::newRow("absolute path") << "@victim" << false << EACCES;
        // The file exists in the working directory but not in the transfer directory, so ENOENT
        // shows against which of the two the name is resolved.
        QTest::newRow("a file of the working directory") << "victim" << false << ENOENT;
        QTest::newRow("empty name") << "" << false << EACCES;
    }

    void deleteFileOnRequestStaysInTheTransferDirectory()
    {
        QFETCH(QString, name);
        QFETCH(bool, create);
        QFETCH(int, result);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The transfer folder is the program's own, not the working
        // directory, which the request never reaches either.
        const QString base =
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Transfers");
        QVERIFY(QDir().mkpath(base + "/sub"));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        const QString victim = dir.filePath("victim");
        {
            // The inner block closes the file before the role runs, so an open handle cannot get
            // in the way of a deletion.
            QFile f(victim);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        if (name == "@victim")
            name = victim;
        if (create) {
            QFile f(base + "/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }

        RecordingClientWindow window;
        ZAN_ClientComm role(&window);
        const QByteArray raw = name.toLocal8Bit();
        const int got = role.Do_DeleteFileFrom(5, 0, raw.constData());
        // Put back before the checks, because a failing QCOMPARE returns at once and would leave
        // the process in a directory that is about to be removed.
        QDir::setCurrent(previous);

        QCOMPARE(got, result);
        QVERIFY2(QFile::exists(victim), "a file outside the transfer directory was deleted");
        // A created file must be gone exactly when the result is 0: game.sav leaves nothing, while
        // sub/game.sav answers EACCES and must still be there.
        if (create)
            QCOMPARE(QFile::exists(base + "/" + name), result != 0);
    }

    void deleteFileWithoutATransferDirectory()
    {
        // The sending side has no transfer directory.
        class NoDirectory : public ZAN_ClientComm
        {
        public:
            using ZAN_ClientComm::ZAN_ClientComm;
            // A null path means there is no directory to delete from; Do_DeleteFileFrom then
            // answers 1001 instead of one of the errno values above.
            const char* HandleSetFilePath(bool, unsigned int) override { return nullptr; }
        };
        RecordingClientWindow window;
        NoDirectory role(&window);
        QCOMPARE(role.Do_DeleteFileFrom(5, 0, "game.sav"), 1001);
    }
};

QTEST_GUILESS_MAIN(TestClientCommLocal)
#include "tst_clientcomm_local.moc"
