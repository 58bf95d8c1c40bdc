// What a game's table messages, match records and reports become on the
// wire: the game calls TarrowGame's services, the program's host sends them
// through the room connection over real TCP on 127.0.0.1, and the scripted
// lobby server (tests/comm/scripts/lobby_loopback.py) reads each request
// with its own codec and signature table and tells the test what it got.

#include "fakeclock.h"
#include "lobbyrecorder.h"
#include "lobbyrequestrows.h"
#include "peerprocess.h"
#include "tarrowgame.h"
#include "transport.h"
#include "zan_cmd.h"
#include "zan_conn.h"
#include "zan_lobbycomm.h"
#include "zan_packet.h"
#include "zangamehost.h"
#include "zanimageprovider.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTcpSocket>
#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// Holds one lobby session open for the whole run and checks the requests a game sends through it.
// initTestCase starts the server script, enters the room and gives the game a host whose link to
// the connection can be cut. A test then calls the game and asks serverRead for what arrived since
// the last mark. Connection, game and host are shared by the tests, so a changed setting must be
// put back or set anew. cleanupTestCase says goodbye and takes the script's own verdict as a last
// check.
constexpr uint32_t kMe = 0x1234;
constexpr uint32_t kServer = 0x90000000;
// The fake clock stands at this time, so the SendChat row can expect the exact number in its time
// field.
constexpr int64_t kNow = 1765500000;
constexpr int kWaitMs = 15000;
constexpr uint32_t kAllRights = 0x7FFFFFFF;
// The match rows are granted this bit alone, the refused ones all rights but this bit, so that the
// bit by itself decides.
constexpr uint32_t kMatchRight = 0x4;
constexpr int kTable = 12;

constexpr uint16_t kRowEnd = kLoopbackRowEnd;
constexpr uint16_t kBye = kLoopbackBye;

using GameCall = std::function<void(TarrowGame&)>;

// The member's address as the room's login grant tells it.
constexpr char kGrantedAddress[] = "203.0.113.254";

// Parallel arrays of two: place 5 belongs to player 99, place 6 to 100. A count passed with them
// must not exceed 2.
const int kPlayers[] = {99, 100};
const short kPlaces[] = {5, 6};

} // namespace

Q_DECLARE_METATYPE(GameCall)

class tst_GameHostServer : public QObject
{
    Q_OBJECT

private:
    FakeClock* m_clock = nullptr;
    LobbyRecorder* m_window = nullptr;
    LoopbackLobby* m_role = nullptr;
    // Points into m_role's own connections, so it is dead once m_role is deleted.
    ZAN_Conn* m_conn = nullptr;
    PeerProcess* m_peer = nullptr;
    ZANImageProvider m_provider;
    // Declared between the provider it is given and the game that points to it, so members are
    // destroyed in the right order: game, host, provider.
    std::unique_ptr<ZANGameHost> m_host;
    TarrowGame m_game;
    // Read by the connection link at the time of use; false makes the host see no connection while
    // the real one stays open.
    bool m_connected = true;
    uint32_t m_row = 0;

    void pump() { pumpLoopback(*m_role); }

    // Turns until `done` holds; false after kWaitMs.
    template <class Done>
    bool turnUntil(Done done)
    {
        return turnLoopbackUntil(*m_role, done, kWaitMs);
    }

    // Sends a one-number command straight through the connection, past the game and its host, so
    // it works even while m_connected is false.
    void mark(uint16_t number, uint32_t value)
    {
        ZAN_Packet packet;
        m_role->InitPacketTo(&packet, kServer, 0, nullptr, 0);
        packet.NewCommand()->SetCommand_L(number, value);
        m_role->SendPacket(&packet);
    }

    // What the server read since the last row.
    QJsonArray serverRead()
    {
        // A new number for each question, starting at 1, so an answer can't be taken for that of
        // another row. TCP keeps the order, so the server has read the row's requests before it
        // sees the mark.
        const uint32_t row = ++m_row;
        mark(kRowEnd, row);
        // A timeout returns one entry with a text and not an empty array, which would pass for
        // "nothing was sent".
        if (!turnUntil([&] { return m_role->replies.contains(row); }))
            return {QJsonValue(QStringLiteral("no answer from the server"))};
        return QJsonDocument::fromJson(m_role->replies.take(row)).array();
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
        // The script is told which address text to grant, and addressFromTheGrant later expects
        // that text. A port of 0 means the server did not start.
        const quint16 port =
            m_peer->start(QFINDTESTDATA("../comm/scripts/lobby_loopback.py"),
                          {"tables=20", QStringLiteral("granttext=%1").arg(kGrantedAddress)}, 100);
        QVERIFY2(port, m_peer->errors().constData());
        // In the room, as the program gets there.
        QVERIFY2(enterLoopbackRoom(*m_role, kServer, port, kWaitMs), m_peer->errors().constData());

        ZANGameHost::LobbyLinks links;
        links.connection = [this]() { return m_connected ? static_cast<ZAN_LobbyComm*>(m_role) : nullptr; };
        // 0x77 is the 119 in the SendChat row.
        links.chatFontWord = []() { return 0x77u; };
        m_host = std::make_unique<ZANGameHost>(&m_provider, nullptr, links);
        m_game.setHost(m_host.get());
        m_game.tableNumber = kTable;
    }

    void cleanupTestCase()
    {
        m_game.setHost(nullptr);
        if (m_role && m_conn && m_conn->m_pSocket) {
            // The mark must be pumped out before the connection is deleted, so that the script
            // hears the goodbye.
            mark(kBye, 0);
            pump();
        }
        // The connection goes before the window it was given.
        delete m_role;
        m_role = nullptr;
        // The script has to end by itself in time, and its own result counts too.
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
        // Restored here and not at the end of a test, because a failed check returns early and
        // would leave the following tests without a connection.
        m_connected = true;
    }

    // In a signature L is a 32-bit number, W a 16-bit one, X the 64-bit time, S text, B bytes and
    // A an array of what follows; a digit repeats the next letter. So AL2W reads as [99, 100], 12,
    // 9. Address type 0 goes with the server or one player, 2 with a table number, 1 with
    // destination 0.
    void requestAsTheServerReadsIt_data()
    {
        QTest::addColumn<uint>("permissions");
        QTest::addColumn<uint>("lobbyType");
        QTest::addColumn<GameCall>("call");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<uint>("destination");
        QTest::addColumn<int>("addressType");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("sig");
        QTest::addColumn<QString>("fields");
        const QString now = QString::number(kNow);
        auto row = [](const char* name, uint permissions, uint lobbyType, GameCall call, uint destination, int type,
                      int number, const char* sig, const QString& fields) {
            QTest::newRow(name) << permissions << lobbyType << call << true << destination << type << number
                                << QString(sig) << fields;
        };
        // With sent false the server must have read nothing; the remaining columns are fillers.
        auto refused = [](const char* name, uint permissions, GameCall call) {
            QTest::newRow(name) << permissions << 0u << call << false << 0u << 0 << 0 << QString() << QString();
        };

        row("MatchStart", kMatchRight, 0, [](TarrowGame& g) { g.MatchStart(2, kPlayers, 9); }, kServer, 0, 0x440,
            "AL2W", "[99, 100], 12, 9");
        // A count of 1 sends the first player alone, and -1 becomes 65535 in its 16-bit field.
        row("MatchStart, negative value", kMatchRight, 0, [](TarrowGame& g) { g.MatchStart(1, kPlayers, -1); },
            kServer, 0, 0x440, "AL2W", "[99], 12, 65535");
        row("MatchCancel", kMatchRight, 0, [](TarrowGame& g) { g.MatchCancel(2, kPlayers); }, kServer, 0, 0x441,
            "ALW", "[99, 100], 12");
        row("MatchFinished", kMatchRight, 0, [](TarrowGame& g) { g.MatchFinished(2, kPlayers, kPlaces, 9); },
            kServer, 0, 0x442, "AL2WAW", "[99, 100], 12, 9, [5, 6]");
        row("MatchSave, unranked room", kMatchRight, 0,
            [](TarrowGame& g) { g.MatchSave(2, kPlayers, 7, 3, "xyz"); }, kServer, 0, 0x443, "BAL3W",
            "b'78797a', [99, 100], 12, 7, 0");
        // Bit 0x40 of the lobby type turns the last field into 1. The 3 in the call is the data's
        // length and is not sent as a field.
        row("MatchSave, ranked room", kMatchRight, 0x40,
            [](TarrowGame& g) { g.MatchSave(2, kPlayers, 7, 3, "xyz"); }, kServer, 0, 0x443, "BAL3W",
            "b'78797a', [99, 100], 12, 7, 1");
        // 0x208 lacks bit 0x40, so the last field is 0. The length of 2 counts, not the zero byte:
        // x and the zero go out as 7800, the z stays behind.
        row("MatchSave, other type bits", kMatchRight, 0x200 | 0x8,
            [](TarrowGame& g) { g.MatchSave(2, kPlayers, 7, 2, "x\0z"); }, kServer, 0, 0x443, "BAL3W",
            "b'7800', [99, 100], 12, 7, 0");
        row("MatchRestore", kMatchRight, 0, [](TarrowGame& g) { g.MatchRestore(2, kPlayers); }, kServer, 0, 0x444,
            "ALW", "[99, 100], 12");
        row("MatchQuery", kMatchRight, 0, [](TarrowGame& g) { g.MatchQuery(99); }, kServer, 0, 0x445, "LW",
            "99, 12");
        row("MatchComplete", kMatchRight, 0, [](TarrowGame& g) { g.MatchComplete(2, kPlayers, kPlaces); }, kServer,
            0, 0x448, "AL2WAW", "[99, 100], 12, 0, [5, 6]");
        refused("MatchStart without the match right", kAllRights & ~kMatchRight,
                [](TarrowGame& g) { g.MatchStart(2, kPlayers, 9); });
        refused("MatchSave without the match right", kAllRights & ~kMatchRight,
                [](TarrowGame& g) { g.MatchSave(2, kPlayers, 7, 3, "xyz"); });

        row("ReportScore", 0, 0, [](TarrowGame& g) { g.ReportScore("Alice 121 Bob 98"); }, 0, 1, 0x490, "SW",
            R"("Alice 121 Bob 98", 12)");
        row("ReportResult", 0, 0, [](TarrowGame& g) { g.ReportResult("won"); }, kServer, 0, 0x491, "SW",
            R"("won", 12)");
        // -1 becomes 4294967295 in its 32-bit field.
        row("SetChair", 0, 0, [](TarrowGame& g) { g.SetChair(5, -1); }, 0, 1, 0x495, "2LW", "5, 4294967295, 12");
        row("MovePlayerAtTable", 0, 0, [](TarrowGame& g) { g.MovePlayerAtTable(2, 3); }, kServer, 0, 0x415, "3L",
            "12, 2, 3");
        // 4660 is kMe, 0x1234, added by the host.
        row("CallDatabase", 0, 0, [](TarrowGame& g) { g.CallDatabase(QStringLiteral("q\u00e9"), 8); }, kServer, 0,
            0x493, "S2LW", "\"q\u00e9\", 12, 4660, 8"); // sent as UTF-8
        // The field has 32 bits, so of 0x100000003 the low part, 3, is sent.
        row("GetNewRandomNumbers", 0, 0, [](TarrowGame& g) { g.GetNewRandomNumbers(2, 0x100000003ull); }, kServer,
            0, 0x112, "3L", "12, 2, 3");

        row("SendGameMsg", kMatchRight, 0, [](TarrowGame& g) { g.SendGameMsg(5, 6, "ab", 2); }, kTable, 2, 0x430,
            "B2LW", "b'6162', 5, 6, 12");
        row("SendGameMsg, no data", kMatchRight, 0, [](TarrowGame& g) { g.SendGameMsg(5, 6, nullptr, 0); }, kTable,
            2, 0x430, "B2LW", "b'', 5, 6, 12");
        // The player becomes the destination, not a field, and the zero byte inside the data
        // survives.
        row("SendGameMsg2", kMatchRight, 0, [](TarrowGame& g) { g.SendGameMsg2(99, 5, 6, "a\0b", 3); }, 99, 0,
            0x430, "B2LW", "b'610062', 5, 6, 12");
        // After the two texts come the clock's time, kMe as 4660, the font word 119, the icon
        // number 3 and the table 12.
        row("SendChat", 0x8, 0, [](TarrowGame& g) { g.SendChat(QStringLiteral("gg")); }, kTable, 2, 0x411,
            "2SX2L2W", R"("me", "gg", )" + now + ", 4660, 119, 3, 12");
    }

    void requestAsTheServerReadsIt()
    {
        QFETCH(uint, permissions);
        QFETCH(uint, lobbyType);
        QFETCH(GameCall, call);
        QFETCH(bool, sent);
        QFETCH(uint, destination);
        QFETCH(int, addressType);
        QFETCH(int, number);
        QFETCH(QString, sig);
        QFETCH(QString, fields);
        // The connection is shared by the rows, so the state a request may depend on is set anew
        // before the call.
        m_role->m_nIdleCounter = 0;
        m_role->m_nGagEnd = 0;
        m_role->m_nLobbyType = lobbyType;
        m_role->m_nMyIconNumber = 3;
        m_role->m_nCurrentPermissions = permissions;
        call(m_game);
        compareServerRead(serverRead(), sent, destination, addressType, number, sig, fields);
    }

    // Without a connection nothing goes out, and nothing fails.
    void withoutConnectionNothingIsSent()
    {
        // All rights are granted, so the missing connection is the one reason left for silence.
        m_role->m_nCurrentPermissions = kAllRights;
        m_connected = false;
        m_game.MatchStart(2, kPlayers, 9);
        m_game.MatchSave(2, kPlayers, 7, 3, "xyz");
        m_game.ReportScore("x");
        m_game.SendGameMsg(5, 6, "ab", 2);
        m_game.SendChat(QStringLiteral("gg"));
        QCOMPARE(serverRead().size(), 0);
    }

    void lobbyNameFromTheConnection()
    {
        // The name is UTF-8 bytes on the connection: c3 a9 must become one é.
        m_role->Set_LobbyName("Cribbage Caf\xc3\xa9");
        QCOMPARE(m_game.getLobbyName(), QStringLiteral("Cribbage Caf\u00e9"));
        m_connected = false;
        QCOMPARE(m_game.getLobbyName(), QString());
    }

    // The address text the room's grant gave, as 16 bytes padded with
    // zeros; one that fills all 16 comes whole and still ends; without a
    // connection, 16 zeros.
    void addressFromTheGrant()
    {
        const QByteArray granted(kGrantedAddress);
        // The address has 13 characters, so three zeros fill it up to 16.
        QCOMPARE(QByteArray(m_game.GetMyIP(), 16), granted + QByteArray(16 - granted.size(), '\0'));

        const QByteArray kept(m_role->m_szGrantText, sizeof m_role->m_szGrantText);
        // 17 bytes are the 16 characters and their terminator; the whole field was copied just
        // before, to be put back afterwards.
        std::memcpy(m_role->m_szGrantText, "0123456789ABCDEF", 17);
        const char* full = m_game.GetMyIP();
        QCOMPARE(QByteArray(full, 16), QByteArray("0123456789ABCDEF"));
        QCOMPARE(full[16], '\0');
        std::memcpy(m_role->m_szGrantText, kept.constData(), size_t(kept.size()));

        m_connected = false;
        QCOMPARE(QByteArray(m_game.GetMyIP(), 16), QByteArray(16, '\0'));
    }
};

int main(int argc, char** argv)
{
    // The application is made first and so outlives the test object and its image provider.
    QGuiApplication app(argc, argv);
    tst_GameHostServer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gamehost_server.moc"
