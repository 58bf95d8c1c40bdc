// The lobby role over real TCP on 127.0.0.1 against the scripted peer
// (scripts/lobby_loopback.py), which logs the client in, initialises the
// room, reads every request with its own codec and signature table, and
// sends every lobby event as the lobby server does. The rows are the same
// as those of the tests that take the role apart in process.

#include "buildconfig.h"
#include "fakeclock.h"
#include "lobbyeventrows.h"
#include "lobbyrecorder.h"
#include "lobbyrequestrows.h"
#include "logcapture.h"
#include "transport.h"
#include "zan_cmd.h"
#include "zan_conn.h"
#include "zan_lobbycomm.h"
#include "zan_packet.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include "peerprocess.h"
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>

namespace {

constexpr uint32_t kMe = 0x1234;
constexpr uint32_t kServer = 0x90000000;
constexpr int64_t kNow = 1765500000;
constexpr int64_t kPacketDate = 1765400000;
constexpr int kWaitMs = 15000;

// The test's own traffic with the peer's script.
constexpr uint16_t kRowEnd = kLoopbackRowEnd;
constexpr uint16_t kSendEvent = kLoopbackSendEvent;
constexpr uint16_t kBye = kLoopbackBye;

} // namespace

class TestLobbyCommTcp : public QObject
{
    Q_OBJECT

private:
    FakeClock* m_clock = nullptr;
    LobbyRecorder* m_window = nullptr;
    LoopbackLobby* m_role = nullptr;
    ZAN_Conn* m_conn = nullptr;
    PeerProcess* m_peer = nullptr;
    uint32_t m_row = 0;

    void pump() { pumpLoopback(*m_role); }

    // Turns until `done` holds; false after kWaitMs.
    template <class Done>
    bool turnUntil(Done done)
    {
        return turnLoopbackUntil(*m_role, done, kWaitMs);
    }

    void mark(uint16_t number, uint32_t value, const QByteArray& text = QByteArray())
    {
        ZAN_Packet packet;
        m_role->InitPacketTo(&packet, kServer, 0, nullptr, 0);
        ZAN_Cmd* cmd = packet.NewCommand();
        if (text.isNull())
            cmd->SetCommand_L(number, value);
        else
            cmd->SetCommand_S(number, text.constData());
        m_role->SendPacket(&packet);
    }

private slots:
    void initTestCase()
    {
        m_clock = new FakeClock(kNow);
        m_window = new LobbyRecorder;
        m_role = new LoopbackLobby(m_window);
        QCOMPARE(m_role->Initialize(kMe, 2), 0);
        m_role->m_pMyNick = strdup("me");
        m_role->Set_SeatsPerTable(2);
        m_conn = &m_role->m_pConnections[0];
        m_peer = new PeerProcess;
        const quint16 port = m_peer->start(QFINDTESTDATA("scripts/lobby_loopback.py"), {"tables=20"}, 100);
        QVERIFY2(port, m_peer->errors().constData());

        // Connected, logged in and in the room as the program gets there:
        // entering the room gives the member a presence, and requests to
        // the room or a table go only over a slot that has one.
        QVERIFY2(enterLoopbackRoom(*m_role, kServer, port, kWaitMs), m_peer->errors().constData());
        QCOMPARE(m_role->Get_TablesPerRoom(), 20u);
        QVERIFY(m_window->calls.contains("InitializeLobby()"));
        QCOMPARE(m_role->m_nLoginPermissions, uint32_t(kLobbyAllRights));
    }

    void cleanupTestCase()
    {
        if (m_role && m_conn && m_conn->m_pSocket) {
            mark(kBye, 0);
            pump();
        }
        delete m_role;
        m_role = nullptr;
        QVERIFY(m_peer->finished(kWaitMs));
        QVERIFY2(m_peer->passed(), m_peer->errors().constData());
        delete m_peer;
        delete m_window;
        delete m_clock;
    }

    void cleanup()
    {
        if (QTest::currentTestFailed())
            qWarning("peer said: %s", m_peer->errors().constData());
    }

    // Each request as the server reads it, or nothing when refused.
    void requestAsThePeerReadsIt_data()
    {
        addLobbyRequestRows();
    }

    void requestAsThePeerReadsIt()
    {
        QFETCH(uint, permissions);
        QFETCH(LobbyCall, call);
        QFETCH(bool, sent);
        QFETCH(uint, destination);
        QFETCH(int, addressType);
        QFETCH(int, number);
        QFETCH(QString, sig);
        QFETCH(QString, fields);
        m_role->m_nSoundPause = 0;
        m_role->m_nSitThrottle = 0;
        m_role->m_nIdleCounter = 0;
        m_role->m_nGagEnd = 0;
        m_role->m_nLobbyType = 0;
        m_role->m_nMyIconNumber = 3;
        m_role->m_nCurrentPermissions = permissions;
        call(*m_role);
        const uint32_t row = ++m_row;
        mark(kRowEnd, row);
        QVERIFY(turnUntil([&] { return m_role->replies.contains(row); }));
        const QJsonArray packets = QJsonDocument::fromJson(m_role->replies.take(row)).array();
        compareServerRead(packets, sent, destination, addressType, number, sig, fields);
    }

    // Each event as the server sends it reaches its operation.
    void eventFromThePeer_data()
    {
        addLobbyEventRows();
    }

    void eventFromThePeer()
    {
        QFETCH(int, number);
        QFETCH(QString, sig);
        QFETCH(QString, items);
        QFETCH(uint, sender);
        QFETCH(QStringList, calls);
        LogCapture log;
        QJsonObject wanted{{"number", number}, {"sig", sig}, {"sender", double(sender)},
                         {"items", QJsonDocument::fromJson(items.toUtf8()).array()},
                         {"addrType", number == 0x414 ? 2 : 0}, {"date", double(kPacketDate)}};
        m_window->calls.clear();
        const int done = m_role->eventsDone;
        mark(kSendEvent, 0, QJsonDocument(wanted).toJson(QJsonDocument::Compact));
        QVERIFY(turnUntil([&] { return m_role->eventsDone > done; }));
        QCOMPARE(m_window->calls, calls);
        QVERIFY2(!log.contains("dropped"), qPrintable(log.all()));
    }

    // A file offer never reaches the engine's handler, which logs every
    // command it is given; the command after it in the same packet does.
    void fileOfferNeverReachesTheEngine_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("sig");
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("call");
        QTest::newRow("0x117 offer") << 0x117 << "2S3LX" << R"(["song.mp3", "a song", 1, 2, 3, 4096])"
                                     << R"(Msg_RequestFileTransfer("song.mp3", 2, 1, "a song", conn, 4096, 3))";
        QTest::newRow("0x118 request") << 0x118 << "3S3L" << R"(["a", "b", "c", 1, 2, 3])"
                                       << R"(Rcv_SendFileToOthers(1, 2, "a", "b", "c", 3, conn))";
    }

    void fileOfferNeverReachesTheEngine()
    {
        QFETCH(int, number);
        QFETCH(QString, sig);
        QFETCH(QString, items);
        QFETCH(QString, call);
        LogCapture log(9);
        QJsonObject wanted{{"number", number}, {"sig", sig}, {"sender", 777},
                         {"items", QJsonDocument::fromJson(items.toUtf8()).array()}};
        m_window->calls.clear();
        const int done = m_role->eventsDone;
        mark(kSendEvent, 0, QJsonDocument(wanted).toJson(QJsonDocument::Compact));
        QVERIFY(turnUntil([&] { return m_role->eventsDone > done; }));
        QCOMPARE(m_window->calls, QStringList{call});
        const QString engineSaw = QString("Handling command %1\n").arg(QString::number(number, 16).toUpper());
        QVERIFY2(!log.contains(engineSaw), qPrintable(log.all()));
        // The same log does show a command that goes all the way down.
        log.clear();
        QJsonObject other{{"number", 0x426}, {"sig", "LW"}, {"sender", 777}, {"items", QJsonArray{99, 12}}};
        mark(kSendEvent, 0, QJsonDocument(other).toJson(QJsonDocument::Compact));
        QVERIFY(turnUntil([&] { return m_role->eventsDone > done + 1; }));
        QVERIFY2(log.contains("Handling command 426\n"), qPrintable(log.all()));
    }
};

QTEST_GUILESS_MAIN(TestLobbyCommTcp)
#include "tst_lobbycomm_tcp.moc"
