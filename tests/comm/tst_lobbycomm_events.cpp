// The lobby role's handling of the lobby server's events: every event row
// reaches its callback operation with its fields; events naming a table or
// seat the window cannot hold, or a saved match of more players than a
// table seats, are logged and dropped; the file offers are taken out of the
// packet before anything below the role sees them; the role's own state
// follows the events that change it.
//
// Each event is given as the server's command (number, signature letters,
// items in letter order), built here with the command layer's typed setter
// of that signature, put in a packet from the given sender and handed to
// the role's command handler.

#include "commandbuilder.h"
#include "fakeclock.h"
#include "lobbyeventrows.h"
#include "lobbyrecorder.h"
#include "logcapture.h"
#include "memorytransport.h"
#include "zan_cmd.h"
#include "zan_conn.h"
#include "zan_lobbycomm.h"
#include "zan_packet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVector>
#include <QtTest>

namespace {

constexpr uint32_t kOwnId = 4660;    // 0x1234
constexpr uint32_t kOther = 777;
constexpr uint32_t kServer = 0x90000000;
constexpr int64_t kNow = 1765500000;
constexpr int64_t kPacketDate = 1765400000;
constexpr uint32_t kTables = 20;

} // namespace

class TestLobbyEvents : public QObject
{
    Q_OBJECT

private:
    FakeClock* m_clock = nullptr;
    LobbyRecorder* m_window = nullptr;
    ZAN_LobbyComm* m_role = nullptr;
    ZAN_Packet* m_packet = nullptr;
    ZAN_Conn* m_conn = nullptr;

    // Hands one event from `sender` to the role; answers the command's
    // number still in the packet afterwards (0 when it was taken out).
    int deliver(uint16_t number, const QString& sig, const QString& items, uint32_t sender = kServer,
                uint8_t addressType = 0, ZAN_LobbyComm* role = nullptr)
    {
        if (!role)
            role = m_role;
        m_packet->Reset();
        m_packet->InitThisPacketTo(kOwnId, addressType, nullptr, sender, kPacketDate, 1000);
        ZAN_Cmd* cmd = m_packet->NewCommand();
        if (!cmd || !buildCommand(cmd, number, sig, items)) {
            qWarning("could not build 0x%x", number);
            return -1;
        }
        role->HandleCommand(m_packet, cmd, m_conn);
        return m_packet->HasTheCommand(number) ? number : 0;
    }

private slots:
    void init()
    {
        m_clock = new FakeClock(kNow);
        m_window = new LobbyRecorder;
        m_role = new ZAN_LobbyComm(m_window);
        m_role->m_nMyId = kOwnId;
        m_role->m_nCurrentPermissions = m_role->m_nLoginPermissions = 0x0F;
        m_role->Set_TablesPerRoom(kTables);
        m_role->Set_SeatsPerTable(2);
        m_packet = new ZAN_Packet;
        m_conn = new ZAN_Conn;
    }

    void cleanup()
    {
        delete m_packet;
        delete m_conn;
        delete m_role;
        delete m_window;
        delete m_clock;
        ZAN_Packet::DestroyMemoryPools();
    }

    // Every event row: the operation called and its arguments; nothing
    // else is called.
    void eventReachesItsOperation_data()
    {
        addLobbyEventRows();
    }

    void eventReachesItsOperation()
    {
        QFETCH(int, number);
        QFETCH(QString, sig);
        QFETCH(QString, items);
        QFETCH(uint, sender);
        QFETCH(QStringList, calls);
        LogCapture log;
        // The chat length event arrives addressed to the table.
        const uint8_t type = number == 0x414 ? 2 : 0;
        QCOMPARE(deliver(uint16_t(number), sig, items, sender, type), number);
        QCOMPARE(m_window->calls, calls);
        QVERIFY2(!log.contains("dropped"), qPrintable(log.all()));
    }

    // Numbers the window would use as an index are checked first.
    void outOfRangeEventIsDroppedWithALogLine_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("sig");
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("why");

        auto row = [](const char* tag, int number, const char* sig, const char* items, const char* why) {
            QTest::newRow(tag) << number << QString(sig) << QString(items) << QString(why);
        };
        // 20 tables of 2 seats.
        row("0x11D table 0", 0x11D, "2L", "[0, 1]", "table 0 of 20");
        row("0x11D table past the room", 0x11D, "2L", "[21, 1]", "table 21 of 20");
        row("0x411 table past the room", 0x411, "2SX2L2W", R"(["bob", "gg", 1, 99, 7, 3, 300])", "table 300 of 20");
        row("0x413 table 0", 0x413, "2SX2L2W", R"~(["bob", "<Bird> (Alt+4)", 1, 99, 52, 3, 0])~", "table 0 of 20");
        row("0x413 key outside the sounds", 0x413, "2SX2L2W", R"~(["bob", "<Bird> (Alt+4)", 1, 99, 58, 3, 12])~",
            "sound key 58");
        row("0x414 table past the room", 0x414, "3L", "[4000000000, 99, 40]", "table 4000000000 of 20");
        row("0x416 table past the room", 0x416, "5L", "[21, 2, 3, 4, 5]", "table 21 of 20");
        row("0x425 table past the room", 0x425, "L2W", "[99, 65535, 1]", "table 65535 of 20");
        row("0x425 seat past the table", 0x425, "L2W", "[99, 12, 3]", "seat 3 of 2");
        row("0x425 watching past the table", 0x425, "L2W", "[99, 12, 65533]", "seat -3 of 2");
        // The seat is the low byte, signed, whatever the high byte holds.
        row("0x425 low byte past the table", 0x425, "L2W", "[99, 12, 259]", "seat 3 of 2");
        row("0x425 low byte watching past the table", 0x425, "L2W", "[99, 12, 253]", "seat -3 of 2");
        row("0x426 table 0", 0x426, "LW", "[99, 0]", "table 0 of 20");
        // The seat is the low five bits.
        row("0x427 seat past the table", 0x427, "L2W", "[99, 12, 127]", "seat 31 of 2");
        row("0x427 five bits past the table", 0x427, "L2W", "[99, 12, 35]", "seat 3 of 2");
        row("0x428 seat past the table", 0x428, "L2W", "[99, 12, 128]", "seat -128 of 2");
        row("0x430 table past the room", 0x430, "B2LW", R"([{"b": "00"}, 5, 6, 21])", "table 21 of 20");
        row("0x446 table past the room", 0x446, "LALW", "[9, [99], 21]", "table 21 of 20");
        row("0x447 table 0", 0x447, "BAL3W", R"([{"b": "00"}, [99], 0, 5, 6])", "table 0 of 20");
        row("0x447 more players than seats", 0x447, "BAL3W", R"([{"b": "00"}, [1, 2, 3, 4, 5], 12, 5, 6])",
            "lists 5 players for 2 seats");
        row("0x467 table past the room", 0x467, "L3W", "[9, 21, 3, 4]", "table 21 of 20");
        row("0x470 table past the room", 0x470, "LW", "[1, 21]", "table 21 of 20");
        row("0x470 seat past the table", 0x470, "LW", "[5, 12]", "seat 5 of 2");
        row("0x490 table 0", 0x490, "SW", R"(["3-1", 0])", "table 0 of 20");
        row("0x495 table past the room", 0x495, "2LW", "[5, 6, 21]", "table 21 of 20");
    }

    void outOfRangeEventIsDroppedWithALogLine()
    {
        QFETCH(int, number);
        QFETCH(QString, sig);
        QFETCH(QString, items);
        QFETCH(QString, why);
        LogCapture log;
        QCOMPARE(deliver(uint16_t(number), sig, items, kOther), number);
        QCOMPARE(m_window->calls, QStringList());
        QCOMPARE(log.count("dropped"), 1);
        const QString expected = QString("*** Error: Lobby command 0x%1 from 0x%2 ")
                                     .arg(QString::number(number, 16).toUpper(), QString::number(kOther, 16));
        QVERIFY2(log.contains(expected) && log.contains(why),
                 qPrintable(log.all()));
    }

    // Before the room information arrives the window holds no table at all.
    void tableEventsWaitForTheRoom()
    {
        LogCapture log;
        m_role->Set_TablesPerRoom(0);
        deliver(0x426, "LW", "[99, 1]");
        QCOMPARE(m_window->calls, QStringList());
        QVERIFY(log.contains("table 1 of 0"));
    }

    // The window's own seat count narrows the check; the default is the
    // largest table the table model builds.
    void seatLimitFollowsTheWindow()
    {
        ZAN_LobbyComm role(m_window);
        role.Set_TablesPerRoom(kTables);
        QCOMPARE(role.Get_SeatsPerTable(), 4);
        role.Set_SeatsPerTable(0); // not a table: ignored
        role.Set_SeatsPerTable(300); // more than a seat byte can name: ignored
        QCOMPARE(role.Get_SeatsPerTable(), 4);
        m_packet->InitThisPacketTo(kOwnId, 0, nullptr, kServer, kPacketDate, 0);
        ZAN_Cmd* cmd = m_packet->NewCommand();
        QVERIFY(cmd->SetCommand_L2W(0x425, 99, 12, 4));
        LogCapture log;
        role.HandleCommand(m_packet, cmd, m_conn);
        QCOMPARE(m_window->calls, QStringList{"Rcv_SitAtTable(99, 12, 4)"});
    }

    // The file offers: reported only when another member sent them, and in
    // every case taken out of the packet so nothing below the role sees them.
    void fileOfferIsTakenOutOfThePacket_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("sig");
        QTest::addColumn<QString>("items");
        QTest::addColumn<uint>("sender");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("logged");

        QTest::newRow("0x117 from another member")
            << 0x117 << "2S3LX" << R"(["song.mp3", "a song", 1, 2, 3, 4096])" << uint(kOther)
            << QStringList{R"(Msg_RequestFileTransfer("song.mp3", 2, 1, "a song", conn, 4096, 3))"} << QString();
        QTest::newRow("0x117 without texts")
            << 0x117 << "2S3LX" << R"([null, null, 1, 2, 3, 4096])" << uint(kOther)
            << QStringList{R"(Msg_RequestFileTransfer(null, 2, 1, null, conn, 4096, 3))"} << QString();
        QTest::newRow("0x117 from the own id")
            << 0x117 << "2S3LX" << R"(["song.mp3", "a song", 1, 2, 3, 4096])" << uint(kOwnId) << QStringList{}
            << QString();
        QTest::newRow("0x117 unreadable") << 0x117 << "L" << "[1]" << uint(kOther) << QStringList{} << QString();
        QTest::newRow("0x118 from another member")
            << 0x118 << "3S3L" << R"(["a", "b", "c", 1, 2, 3])" << uint(kOther)
            << QStringList{R"(Rcv_SendFileToOthers(1, 2, "a", "b", "c", 3, conn))"} << QString();
        QTest::newRow("0x118 from the own id")
            << 0x118 << "3S3L" << R"(["a", "b", "c", 1, 2, 3])" << uint(kOwnId) << QStringList{} << QString();
        QTest::newRow("0x118 unreadable")
            << 0x118 << "L" << "[1]" << uint(kOther) << QStringList{}
            << QString("*** Error: Send request to receive file data from me from 777\n");
    }

    void fileOfferIsTakenOutOfThePacket()
    {
        QFETCH(int, number);
        QFETCH(QString, sig);
        QFETCH(QString, items);
        QFETCH(uint, sender);
        QFETCH(QStringList, calls);
        QFETCH(QString, logged);
        LogCapture log(9);
        QCOMPARE(deliver(uint16_t(number), sig, items, sender), 0);
        QCOMPARE(m_packet->HasCommands(), uint16_t(0));
        QCOMPARE(m_window->calls, calls);
        if (!logged.isEmpty())
            QVERIFY2(log.lines().contains(logged), qPrintable(log.all()));
        // The engine's handler logs every command it is given.
        const QString engineSaw = QString("Handling command %1\n").arg(QString::number(number, 16).toUpper());
        QVERIFY2(!log.contains(engineSaw),
                 qPrintable(log.all()));
    }

    // An offer among other commands: the others still go down the chain.
    void otherCommandsOfThePacketStay()
    {
        m_packet->InitThisPacketTo(kOwnId, 0, nullptr, kOther, kPacketDate, 0);
        QVERIFY(m_packet->NewCommand()->SetCommand_LW(0x426, 99, 12));
        ZAN_Cmd* offer = m_packet->NewCommand();
        QVERIFY(offer->SetCommand_2S3LX(0x117, "f", "d", 1, 2, 3, 4));
        QVERIFY(m_packet->NewCommand()->SetCommand_LW(0x426, 100, 12));
        for (ZAN_Cmd* c = m_packet->m_pFirstCommand; c;) {
            ZAN_Cmd* next = c->m_pNext;
            m_role->HandleCommand(m_packet, c, m_conn);
            c = next;
        }
        QCOMPARE(m_packet->HasCommands(), uint16_t(2));
        QVERIFY(!m_packet->HasTheCommand(0x117));
        QCOMPARE(m_window->calls, (QStringList{"Rcv_UnsitAtTable(99, 12)",
                                               R"(Msg_RequestFileTransfer("f", 2, 1, "d", conn, 4, 3))",
                                               "Rcv_UnsitAtTable(100, 12)"}));
    }

    // The player level event for the own id replaces both permission words
    // and the own sort order and icon number.
    void ownPlayerLevelReplacesTheOwnState()
    {
        deliver(0x204, "S2L3W", R"(["me", 4660, 8, 3, 4, 5])");
        QCOMPARE(m_role->m_nCurrentPermissions, 8u);
        QCOMPARE(m_role->m_nLoginPermissions, 8u);
        QCOMPARE(m_role->m_nMySortOrder, uint16_t(3));
        QCOMPARE(m_role->m_nMyIconNumber, uint16_t(4));
        m_window->calls.clear();
        deliver(0x204, "S2L3W", R"(["bob", 99, 0, 7, 7, 7])");
        QCOMPARE(m_role->m_nCurrentPermissions, 8u);
        QCOMPARE(m_role->m_nMySortOrder, uint16_t(3));
        QCOMPARE(m_window->calls, QStringList{R"(Rcv_SetPlayerLevel("bob", 99, 0, 7, 7, 7))"});
    }

    // Bit 0x10 of the lobby type is the room's own: the server's word
    // replaces every other bit.
    void lobbyTypeKeepsTheRoomsOwnBit_data()
    {
        QTest::addColumn<uint>("old");
        QTest::addColumn<uint>("received");
        QTest::addColumn<uint>("stored");
        QTest::newRow("moderated, own bit also sent") << 0x10u << 0x210u << 0x210u;
        QTest::newRow("moderated, own bit kept") << 0x10u << 0x200u << 0x210u;
        QTest::newRow("own bit not taken from the server") << 0x0u << 0x210u << 0x200u;
        QTest::newRow("other bits replaced") << 0x2FFu << 0x1u << 0x11u;
    }

    void lobbyTypeKeepsTheRoomsOwnBit()
    {
        QFETCH(uint, old);
        QFETCH(uint, received);
        QFETCH(uint, stored);
        m_role->m_nLobbyType = old;
        deliver(0x483, "L", QString("[%1]").arg(received));
        QCOMPARE(m_role->m_nLobbyType, uint32_t(stored));
        QCOMPARE(m_window->calls, QStringList{QString("Rcv_SetLobbyType(%1)").arg(received)});
    }

    // The gag notice sets when chatting is allowed again: a gag holds
    // through its last second, so an "Ungagged" notice (0 seconds) frees
    // the chat from the next second on.
    void gagNoticeSetsTheGagEnd_data()
    {
        QTest::addColumn<QString>("items");
        QTest::addColumn<int>("secondsLater");
        QTest::addColumn<bool>("mayChat");
        QTest::newRow("gagged for a minute") << R"(["hush", 0, 60])" << 0 << false;
        QTest::newRow("gagged for a minute, its last second") << R"(["hush", 0, 60])" << 60 << false;
        QTest::newRow("gagged for a minute, after it") << R"(["hush", 0, 60])" << 61 << true;
        QTest::newRow("ungagged, this second") << R"(["x", 0, 0])" << 0 << false;
        QTest::newRow("ungagged, the next second") << R"(["x", 0, 0])" << 1 << true;
        QTest::newRow("without text, still gagged") << R"([null, 0, 60])" << 0 << false;
    }

    void gagNoticeSetsTheGagEnd()
    {
        QFETCH(QString, items);
        QFETCH(int, secondsLater);
        QFETCH(bool, mayChat);
        m_role->m_nGagEnd = kNow + 1000;
        deliver(0x103, "SXL", items);
        m_clock->advanceMs(int64_t(secondsLater) * 1000);
        m_window->calls.clear();
        m_role->Snd_Chat("hello", 0);
        QCOMPARE(m_window->calls.contains(R"(Msg_ShowMessageBox("You cannot chat when you have been gagged.", "Cannot Chat"))"),
                 !mayChat);
    }

    // The ignorers list: stored, unless the member is staff or the room's
    // game parameter turns ignoring off.
    void ignorersAreStoredUnlessSwitchedOff_data()
    {
        QTest::addColumn<uint>("permissions");
        QTest::addColumn<QString>("gameParm");
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("stored");
        QTest::newRow("stored") << 0x0Fu << "" << "[[99, 100]]" << "[99, 100]";
        QTest::newRow("replaced by an empty list") << 0x0Fu << "" << "[[]]" << "[]";
        QTest::newRow("staff") << 0x40Fu << "" << "[[99, 100]]" << "[1]";
        QTest::newRow("switched off by the room") << 0x0Fu << "-fast -noignore -x" << "[[99, 100]]" << "[1]";
    }

    void ignorersAreStoredUnlessSwitchedOff()
    {
        QFETCH(uint, permissions);
        QFETCH(QString, gameParm);
        QFETCH(QString, items);
        QFETCH(QString, stored);
        const uint32_t earlier = 1;
        m_role->Set_Ignorers(&earlier, 1);
        m_role->m_nCurrentPermissions = permissions;
        if (!gameParm.isEmpty())
            m_role->Set_GameParm(gameParm.toLatin1().constData());
        deliver(0x868, "AL", items);
        QCOMPARE(LobbyRecorder::ids(int(m_role->Get_NumIgnorers()), m_role->Get_Ignorers()), stored);
    }

    // Events that come in floods make the role acknowledge at once on every
    // slot that has not written for a heartbeat interval, so the server
    // does not take the client for gone while it keeps sending.
    void keepAliveAfterTheEvent_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("sig");
        QTest::addColumn<QString>("items");
        QTest::addColumn<uint>("permissions");
        QTest::addColumn<bool>("keepAlive");
        QTest::newRow("0x410 room chat") << 0x410 << "2SX2LW" << R"(["bob", "hi", 1, 99, 7, 3])" << 0xFu << true;
        QTest::newRow("0x410 without text") << 0x410 << "2SX2LW" << R"(["bob", null, 1, 99, 7, 3])" << 0xFu << true;
        QTest::newRow("0x410 unreadable") << 0x410 << "L" << "[1]" << 0xFu << false;
        QTest::newRow("0x411 table chat") << 0x411 << "2SX2L2W" << R"(["bob", "gg", 1, 99, 7, 3, 12])" << 0xFu
                                          << false;
        QTest::newRow("0x842 own") << 0x842 << "2S3L3W" << R"(["bob", "pals", 4660, 99, 15, 16, 3, 4])" << 0xFu
                                   << true;
        QTest::newRow("0x842 another's") << 0x842 << "2S3L3W" << R"(["bob", "pals", 5, 99, 15, 16, 3, 4])" << 0xFu
                                         << false;
        QTest::newRow("0x844 own") << 0x844 << "2L" << "[4660, 99]" << 0xFu << true;
        QTest::newRow("0x852 own") << 0x852 << "S3L3W" << R"(["bob", 4660, 99, 15, 16, 3, 4])" << 0xFu << true;
        QTest::newRow("0x854 own") << 0x854 << "2L" << "[4660, 99]" << 0xFu << true;
        QTest::newRow("0x862 own") << 0x862 << "S3L3W" << R"(["bob", 4660, 99, 15, 16, 3, 4])" << 0xFu << true;
        QTest::newRow("0x864 own") << 0x864 << "2L" << "[4660, 99]" << 0xFu << true;
        QTest::newRow("0x864 another's") << 0x864 << "2L" << "[5, 99]" << 0xFu << false;
        QTest::newRow("0x868 stored") << 0x868 << "AL" << "[[99]]" << 0xFu << true;
        QTest::newRow("0x868 staff") << 0x868 << "AL" << "[[99]]" << 0x40Fu << false;
        QTest::newRow("0x204 player level") << 0x204 << "S2L3W" << R"(["bob", 99, 15, 3, 4, 5])" << 0xFu << false;
    }

    void keepAliveAfterTheEvent()
    {
        QFETCH(int, number);
        QFETCH(QString, sig);
        QFETCH(QString, items);
        QFETCH(uint, permissions);
        QFETCH(bool, keepAlive);
        MemoryWire wire;
        LogCapture log;
        ZAN_LobbyComm role(m_window);
        QCOMPARE(role.Initialize(kOwnId, 2), 0);
        role.m_nCurrentPermissions = permissions;
        role.Set_TablesPerRoom(kTables);
        ZAN_Conn& slot = role.m_pConnections[0];
        slot.m_pSocket = new MemoryTransport(&wire);
        slot.m_nPeerId = kServer;
        slot.m_bUpstream = true;
        slot.m_nState = 16;
        slot.m_nHeartbeatInterval = 10;
        slot.m_nLastSent = kNow - 60;
        role.CheckSockets();
        role.RefreshDateTime();
        deliver(uint16_t(number), sig, items, kServer, 0, &role);
        QCOMPARE(!wire.written.isEmpty(), keepAlive);
        QCOMPARE(slot.m_nLastSent == kNow, keepAlive);
    }

    // Without a window the role looks at nothing and hands everything on.
    void withoutAWindowNothingIsTaken()
    {
        ZAN_LobbyComm role(nullptr);
        role.m_nMyId = kOwnId;
        m_packet->InitThisPacketTo(kOwnId, 0, nullptr, kOther, kPacketDate, 0);
        ZAN_Cmd* cmd = m_packet->NewCommand();
        QVERIFY(cmd->SetCommand_2S3LX(0x117, "f", "d", 1, 2, 3, 4));
        role.HandleCommand(m_packet, cmd, m_conn);
        QVERIFY(m_packet->HasTheCommand(0x117));
    }
};

QTEST_GUILESS_MAIN(TestLobbyEvents)
#include "tst_lobbycomm_events.moc"
