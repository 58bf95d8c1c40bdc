// The connection slot over real TCP on 127.0.0.1 against the scripted peer
// (its own codec, in Python). The test plays the engine's part: it drains
// the queues and reads what arrived, one turn at a time, and answers a
// resend request the way the engine's handler does.

#include "buildconfig.h"
#include "connfixture.h"
#include "logcapture.h"
#include "socketapi.h"
#include "transport.h"

#include "peerprocess.h"
#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QThread>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Got
{
    int command = 0;
    uint32_t firstLong = 0;
    QByteArray firstBuffer;
};

constexpr int kWaitMs = 15000;

} // namespace

class TestConnTcp : public QObject
{
    Q_OBJECT

private:
    ConnTestBed m_bed;
    RecordingEngine* m_engine = nullptr;
    ZAN_Conn* m_conn = nullptr;
    PeerProcess* m_peer = nullptr;
    QList<Got> m_got;
    int m_nacksAnswered = 0;
    int m_receiveFailures = 0;

    // Starts the peer on a script of this folder and connects the slot to it.
    void connectToPeer(const QString& script, const QStringList& args = {})
    {
        const QString scriptPath = QFINDTESTDATA("scripts/" + script);
        QVERIFY2(!scriptPath.isEmpty(), qPrintable(script));
        const quint16 port = m_peer->start(scriptPath, args, 20);
        QVERIFY2(port, m_peer->errors().constData());

        auto* socket = new QTcpSocket;
        m_conn->m_pSocket = new TcpTransport(socket);
        socket->connectToHost(QHostAddress::LocalHost, port);
        QTRY_COMPARE_WITH_TIMEOUT(socket->state(), QAbstractSocket::ConnectedState, kWaitMs);
    }

    // One turn as the engine takes it: what waits goes out, what arrived is
    // read and handed over packet by packet.
    bool turn()
    {
        m_conn->DrainOutputQueue(0.25);
        while (m_conn->m_pSocket && SocketApi::IsDataAvailable(m_conn->m_pSocket)) {
            const int r = m_conn->ReceivePackedPacket();
            if (r < 0)
                ++m_receiveFailures;
            if (r <= 0)
                break;
            ZAN_Packet packet;
            if (packet.UnPack(m_conn->m_pReceiveBuffer) > 0) {
                for (ZAN_Cmd* c = packet.m_pFirstCommand; c; c = c->m_pNext) {
                    Got got;
                    got.command = c->m_nCommand;
                    got.firstLong = c->GetNumLongs() ? c->GetLong(0) : 0;
                    if (c->GetNumBuffers())
                        got.firstBuffer = QByteArray(c->GetBufferData(0), int(c->GetBufferSize(0)));
                    m_got.append(got);
                }
                if (packet.GetNegotNack()) {
                    ++m_nacksAnswered;
                    m_conn->ResendUnacknowledged();
                }
            }
            m_conn->m_nFlags = 0;
            m_conn->ReceiveBufferHandled();
        }
        return true;
    }

    bool gotCommand(int command) const
    {
        for (const Got& g : m_got) {
            if (g.command == command)
                return true;
        }
        return false;
    }

    QList<int> commandsGot() const
    {
        QList<int> commands;
        for (const Got& g : m_got)
            commands.append(g.command);
        return commands;
    }

    int send(uint16_t command, uint32_t value, const char* text = nullptr)
    {
        ZAN_Packet packet;
        packet.InitThisPacketTo(m_conn->m_nPeerId, 0, nullptr, m_engine->m_nMyId, 0, 0);
        ZAN_Cmd* c = packet.NewCommand();
        if (text)
            c->SetCommand_SL(command, text, value);
        else
            c->SetCommand_L(command, value);
        return m_conn->SendPacketHere(&packet);
    }

    // The client leaves; the peer's script must then have passed.
    void closeAndCheckPeer()
    {
        m_conn->CloseConnection(true);
        QVERIFY(m_peer->finished(kWaitMs));
        QVERIFY2(m_peer->passed(), m_peer->errors().constData());
    }

private slots:
    void init()
    {
        QVERIFY(m_bed.setUp(2));
        m_engine = m_bed.engine;
        m_conn = m_bed.conn;
        m_peer = new PeerProcess;
        m_got.clear();
        m_nacksAnswered = 0;
        m_receiveFailures = 0;
    }

    void cleanup()
    {
        const ConnTestBed::Outstanding left = m_bed.tearDown();
        m_engine = nullptr;
        m_conn = nullptr;
        if (QTest::currentTestFailed())
            qWarning("peer said: %s", m_peer->errors().constData());
        delete m_peer;
        QCOMPARE(left.buffers, 0u);
        QCOMPARE(left.packets, 0u);
    }

    void packetsFlowBothWays()
    {
        LogCapture log;
        connectToPeer("conn_exchange.py");
        for (uint32_t i = 0; i < 10; ++i)
            QVERIFY(send(0x500, i, "client") > 0);
        QTRY_VERIFY_WITH_TIMEOUT((turn(), gotCommand(0x502)), kWaitMs);
        QCOMPARE(commandsGot(), (QList<int>{0x501, 0x501, 0x501, 0x501, 0x502}));
        for (uint32_t i = 0; i < 4; ++i)
            QCOMPARE(m_got[int(i)].firstLong, i);
        QByteArray longBuffer;
        for (int i = 0; i < 80; ++i)
            for (int b = 0; b < 256; ++b)
                longBuffer.append(char(b));
        QCOMPARE(m_got[4].firstBuffer, longBuffer);

        QVERIFY(send(0x503, 0) > 0);
        QTRY_VERIFY_WITH_TIMEOUT((turn(), gotCommand(0x504)), kWaitMs);
        // The peer's last packet acknowledges everything the client sent.
        QCOMPARE(m_conn->GetAckQueueSize(), 0);
        QCOMPARE(m_receiveFailures, 0);
        QCOMPARE(m_conn->m_nNackCount, 0u);
        QVERIFY2(!log.contains("Chain Broken") && !log.contains("Bad CRC"), qPrintable(log.all()));
        closeAndCheckPeer();
    }

    void peerFaultIsAnsweredWithOneResendRequest_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("report");
        QTest::newRow("chain broken") << "chain" << "*** Packet Chain Broken.";
        QTest::newRow("damaged on the way") << "checksum" << "*** Bad CRC Received. Requesting Resend from";
    }

    void peerFaultIsAnsweredWithOneResendRequest()
    {
        QFETCH(QString, fault);
        QFETCH(QString, report);
        LogCapture log;
        connectToPeer("conn_peer_fault.py", {"fault=" + fault});
        QTRY_VERIFY_WITH_TIMEOUT((turn(), m_got.size() >= 3), kWaitMs);
        // The faulty packet and the one behind it were dropped; the resent
        // ones came in order.
        QCOMPARE(commandsGot(), (QList<int>{0x510, 0x511, 0x512}));
        QCOMPARE(log.count(report), 1);
        QCOMPARE(log.count("*** Packet Chain Broken.") + log.count("*** Bad CRC Received."), 1);
        QVERIFY(send(0x513, 0) > 0);
        QTRY_VERIFY_WITH_TIMEOUT((turn(), gotCommand(0x514)), kWaitMs);
        QCOMPARE(m_conn->m_nNackCount, 0u);
        closeAndCheckPeer();
    }

    // The server has closed the line and the toolkit has already taken the
    // socket down, but no poll has yet seen it: a packet sent now waits in
    // the slot for the reconnection instead of vanishing unnoticed.
    void packetSentAfterThePeerClosedWaitsForTheReconnection_data()
    {
        QTest::addColumn<int>("state");
        QTest::newRow("logged in") << int(ZAN_ConnState::LoggedIn);
        QTest::newRow("online") << int(ZAN_ConnState::Online);
        QTest::newRow("appearing offline, flag bit") << int(ZAN_ConnState::AppearOffline | 0x40);
    }

    void packetSentAfterThePeerClosedWaitsForTheReconnection()
    {
        QFETCH(int, state);
        m_conn->m_nState = state;
        connectToPeer("conn_peer_closes.py");
        QVERIFY(m_peer->finished(kWaitMs));
        QVERIFY2(m_peer->passed(), m_peer->errors().constData());
        // The toolkit sees the close and takes the socket down between two
        // polls of the engine: nothing can be written to it any more.
        auto* socket = static_cast<TcpTransport*>(m_conn->m_pSocket)->socket();
        QTRY_COMPARE_WITH_TIMEOUT(socket->state(), QAbstractSocket::UnconnectedState, kWaitMs);
        socket->close();
        QVERIFY(!m_conn->m_pSocket->isValid());

        QCOMPARE(send(0x410, 1, "first line"), 0);
        QCOMPARE(send(0x410, 2, "second line"), 0);
        QCOMPARE(m_conn->PendingPacketQueueSize(), 2);
        QCOMPARE(m_conn->GetAckQueueSize(), 0);

        // The next poll finds the socket gone: the slot is lost, upstream,
        // and still holds both for the new connection.
        m_conn->CloseConnection(false);
        QCOMPARE(m_conn->m_nState, int(ZAN_ConnState::UpstreamLost));
        QCOMPARE(m_conn->PendingPacketQueueSize(), 2);
    }

    // The server has closed the line and the toolkit has not noticed yet.
    // The system takes the first write and answers it with a reset; the
    // toolkit takes the next into its buffer and only then, handing it on,
    // finds the line gone, aborts the socket and throws the bytes away.
    // A write that answers "taken" must leave a socket to send them on:
    // otherwise the slot counts a packet as sent that never left. What the
    // server sent before it closed is still there to be read after the
    // failed write (the abort throws away what the toolkit holds), and the
    // pipe is valid until it is read.
    void writeAfterThePeerClosedIsTakenOnlyWhileTheSocketLasts_data()
    {
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("nothing said before the close") << QByteArray();
        QTest::newRow("last words before the close") << QByteArray("last words before the close");
    }

    void writeAfterThePeerClosedIsTakenOnlyWhileTheSocketLasts()
    {
        QFETCH(QByteArray, said);
        connectToPeer("conn_peer_closes.py", said.isEmpty() ? QStringList() : QStringList{"say=" + QString::fromLatin1(said)});
        // Waited for without running the event loop, so the toolkit still
        // believes the line is up.
        QVERIFY(m_peer->finished([] {}, kWaitMs));
        QVERIFY2(m_peer->passed(), m_peer->errors().constData());
        Transport* socket = m_conn->m_pSocket;
        QVERIFY(socket->isValid());

        const QByteArray bytes(64, 'x');
        QDeadlineTimer deadline(kWaitMs);
        int taken = 0;
        qint64 result = 0;
        while (!deadline.hasExpired()) {
            result = socket->write(bytes.constData(), bytes.size());
            if (result <= 0)
                break;
            ++taken;
            QVERIFY2(socket->isValid(), qPrintable(QStringLiteral("write %1 was taken but the socket is gone").arg(taken)));
            // Only paces the loop: it ends on the state, a failed write
            // once the reset is in, or on the deadline.
            QThread::msleep(1);
        }
        QVERIFY2(result < 0, "the writes never failed");
        QVERIFY(taken >= 1);
        QVERIFY(socket->error() != QAbstractSocket::TemporaryError);
        QCOMPARE(socket->bytesAvailable(), qint64(said.size()));
        if (!said.isEmpty()) {
            QVERIFY(socket->isValid());
            QByteArray got(said.size() + 8, '\0');
            QCOMPARE(socket->peek(got.data(), 4), qint64(4));
            QCOMPARE(got.left(4), said.left(4));
            QCOMPARE(socket->read(got.data(), got.size()), qint64(said.size()));
            QCOMPARE(got.left(said.size()), said);
        }
        QVERIFY(!socket->isValid());
    }

    void resendKeepsTheChainForTheNextPacket()
    {
        connectToPeer("conn_client_resend.py");
        QVERIFY(send(0x520, 0) > 0);
        QVERIFY(send(0x521, 0) > 0);
        QVERIFY(send(0x522, 0) > 0);
        QTRY_VERIFY_WITH_TIMEOUT((turn(), m_nacksAnswered == 1), kWaitMs);
        QCOMPARE(m_conn->m_nNextPacketNumber, uint16_t(4));
        QVERIFY(send(0x523, 0) > 0);
        QTRY_VERIFY_WITH_TIMEOUT((turn(), gotCommand(0x524)), kWaitMs);
        QCOMPARE(m_receiveFailures, 0);
        closeAndCheckPeer();
    }
};

QTEST_GUILESS_MAIN(TestConnTcp)
#include "tst_conn_tcp.moc"
