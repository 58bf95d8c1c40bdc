// The lobby window's widget half: the base point size by screen width, the
// system option each site option sends, the chat option bits of the option
// buttons, the yes/no/cancel answers of the real box, the login dialog (the
// name and password reach the settings store only when saving is chosen),
// every operation of the widget window called before its widgets exist,
// with them, and after communications stopped, and the lobby window's and
// the table model's forwarders, row by row.

#include "fakeclock.h"
#include "modaldialogs.h"
#include "observedroom.h"
#include "recordinggame.h"
#include "zan_cmd.h"
#include "zan_lobbycomm.h"
#include "zan_packet.h"
#include "zan_settings.h"
#include "zanlobbywidgets.h"
#include "zanmobilefriends.h"
#include "zanmobilelobby.h"
#include "zantableindex.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Printed by the hex helpers this is 0x1234, so a recorded system option message starts
// "0x108(0x1234, ".
constexpr uint32_t kOwnId = 4660;

// Each command that would go, as "0xNUM(long, long, ...)" (then the words).
QString describeSent(const ZAN_Cmd& back)
{
    // Longs come first and shorts follow with a "w" in front, whatever order the command was
    // filled in. A command 0x104 with the longs 0x1234 and 0x1020304 and the short 0x13 reads
    // "0x104(0x1234, 0x1020304, w0x13)".
    QStringList fields;
    for (int i = 0; i < back.GetNumLongs(); ++i)
        fields << QStringLiteral("0x%1").arg(back.GetLong(uint16_t(i)), 0, 16);
    for (int i = 0; i < back.GetNumShorts(); ++i)
        fields << QStringLiteral("w0x%1").arg(back.GetShort(uint16_t(i)), 0, 16);
    return QStringLiteral("0x%1(%2)").arg(back.m_nCommand, 0, 16).arg(fields.join(", "));
}
using ObservedRoom = ObservedRoomOf<describeSent>;

// Answers every dialog at once: accepted or rejected as told, after letting
// the test fill it in.
class ScriptedDialogs : public ModalDialogs
{
public:
    // Rejected by default, so a dialog that a test did not prepare for counts as cancelled.
    int answer = QDialog::Rejected;
    // Runs before `answer` is returned, while the dialog's fields can still be read and changed.
    // Tests store lambdas here that capture their own locals by reference, so it must be emptied
    // before the next test.
    std::function<void(QDialog&)> fill;
    // When set, answers in place of `fill` and `answer`.
    std::function<int(QDialog&)> respond;
    // One entry for each dialog in the order they came, so its size also tells how many times the
    // member was asked.
    QStringList titles;
    // The window's own message dialogs (QTMessageDialog) that came.
    QStringList messageTexts;
    int run(QDialog& dialog) override
    {
        // Written down before any callback runs, so the title is the one the dialog arrived with.
        titles << dialog.windowTitle();
        if (auto* message = dynamic_cast<QTMessageDialog*>(&dialog))
            messageTexts << message->textBox()->toPlainText();
        // A set `respond` decides alone; `fill` is not called and `answer` is not read.
        if (respond)
            return respond(dialog);
        if (fill)
            fill(dialog);
        return answer;
    }
};

// The lobby window with its connection attempts written down instead of made.
class RecordingLobby : public ZANMobileLobby
{
public:
    QStringList connections;
    // What each recorded attempt reports back. Set to false, it plays a connection that fails
    // without touching the network.
    bool connectAnswer = true;
    bool InitializeZANCommunications(const char* user, const char* password, unsigned int roomId, const char* host,
                                     unsigned short port) override
    {
        connections << QStringLiteral("%1/%2/%3/%4/%5")
                           .arg(QString::fromLocal8Bit(user), QString::fromLocal8Bit(password))
                           .arg(roomId)
                           .arg(QString::fromLocal8Bit(host))
                           .arg(port);
        return connectAnswer;
    }
    using ZANMobileLobby::InitializeZANCommunications;
};

QString hex(uint32_t v)
{
    // Lower case and without padding, the same form describeSent uses, so expected messages can be
    // put together from it. Comparing hex text also makes a failed row show the bits.
    return QStringLiteral("0x%1").arg(v, 0, 16);
}

// One forwarder: the call on the window (or the table model) with what it
// answers, and what the model holds afterwards.
struct Forwarder
{
    // Runs first; its text is compared with the row's "result" column.
    std::function<QString(ZANMobileLobby&, ZANTableIndex&)> call;
    // Runs after `call` on the same two objects and is compared with the "seen" column, so a
    // forwarder that answers well but changes nothing is still caught.
    std::function<QString(ZANMobileLobby&, ZANTableIndex&)> seen;
};

QString player(const populationList& pop, unsigned long id)
{
    // The fields are presence, status, permits, sort order, icon and moderation node. Ann starts
    // as "1 16 16 3 5 0", and an id that is not in the list reads "0 0 0 0 0 0". The icon goes
    // through short so that a negative one prints with its sign, as -7 does in the level row.
    const PlayerItem p = pop.retrievePlayerItem(id);
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(pop.inList(id) ? 1 : 0)
        .arg(p.onlineStatus)
        .arg(p.permits)
        .arg(p.sortOrder)
        .arg(short(p.iconNumber))
        .arg(p.moderationNode);
}

// Single digits can be joined, so three answers in a row read as one text such as "110".
QString flag(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// Lets a Forwarder travel through a test data column and QFETCH. The macro specialises a Qt
// template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Forwarder)

class tst_LobbyWidgets : public QObject
{
    Q_OBJECT

private:
    // Declared before the window and the table model, so it outlives them even when the members
    // are destroyed in their default reverse order.
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<RecordingLobby> lobby;
    std::unique_ptr<ZANTableIndex> tables;
    // Not owned. The window owns the room once start() has handed it over, so this must be set to
    // null whenever the window or its connection goes away.
    ObservedRoom* room = nullptr;
    ScriptedDialogs dialogs;
    // What the games of the forwarder rows heard.
    QStringList gameLog;

    // Builds a fresh clock, window and table model, and with `connected` also a room that records
    // what it would send. Without it there is no room, and taken() answers an empty list. The
    // default permits set every bit but the highest.
    void start(bool connected, uint32_t permits = 0x7FFFFFFF)
    {
        // The old objects go in dependency order: first the plain pointer into the window, then
        // the table model that was linked to the window, then the window itself.
        room = nullptr;
        tables.reset();
        lobby.reset();
        clock = std::make_unique<FakeClock>();
        lobby = std::make_unique<RecordingLobby>();
        tables = std::make_unique<ZANTableIndex>(2);
        // The link is made in both directions, since some forwarders go from the window to the
        // table model and others from the table model to the window.
        tables->connectMobileLobby(lobby.get());
        lobby->setLobbyTables(tables.get());
        if (!connected)
            return;
        auto observed = std::make_unique<ObservedRoom>(lobby.get());
        // Taken before the move below; afterwards the unique pointer is empty and this is the
        // test's only way to the room.
        room = observed.get();
        room->m_nMyId = kOwnId;
        QCOMPARE(room->Initialize(kOwnId, 2), 0);
        // Both words get the same rights, so a row such as 0x100 in menusByRights holds whichever
        // of the two is consulted.
        room->m_nCurrentPermissions = room->m_nLoginPermissions = permits;
        lobby->setClientComm(std::move(observed));
    }

    // Hands out what was sent since the last call and empties the record. Tests call it once with
    // the result ignored to drop the traffic of their setup, so the next comparison covers a
    // single action.
    QStringList taken()
    {
        if (!room)
            return {};
        // Has to be copied before the clear, or the caller would get an empty list.
        const QStringList out = room->sent;
        room->sent.clear();
        return out;
    }

    // Finds the first button whose text matches exactly, passing over entries whose widget is
    // already gone. It answers null when there is none, so callers check the result before
    // clicking.
    ZANOptionsButton* button(const QList<QPointer<ZANOptionsButton>>& group, const QString& text)
    {
        for (const QPointer<ZANOptionsButton>& b : group)
            if (b && b->text() == text)
                return b;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        // The tests write a name, a password and a port into the settings store, so they must not
        // run without a configuration folder of their own. A failure here makes Qt Test skip all
        // the test functions.
        QVERIFY2(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"), "CTest sets the configuration folder");
        // Stays registered for the whole run; without it a dialog would wait for a person.
        setModalDialogs(&dialogs);
    }
    void init()
    {
        // `respond` and `messageTexts` are not reset here: the test that sets `respond` empties it
        // itself, and the one that reads the message texts clears them first.
        dialogs.answer = QDialog::Rejected;
        dialogs.fill = nullptr;
        dialogs.titles.clear();
    }
    void cleanup()
    {
        // Runs after every row, also a failed one. The packet pools go last, when the window and
        // the room it owns are gone and can no longer hold anything from them.
        room = nullptr;
        tables.reset();
        lobby.reset();
        clock.reset();
        ZAN_Packet::DestroyMemoryPools();
    }
    // The registered object is a member of this test, so the registration must end before the test
    // object does.
    void cleanupTestCase() { setModalDialogs(nullptr); }

    // ---- forwarders: each reaches the table model (or, from the table
    // model, the lobby window) with its arguments and answers its result. In
    // a room where ann (501, at table 3 in seat 1) and bob (502) are present
    // and the member sits in seat 2 of table 3, whose game records its calls.

    void forwarders_data()
    {
        // Each row is checked twice: "result" is the call's own answer, "seen" the state
        // afterwards. Rows whose call returns nothing expect an empty result.
        QTest::addColumn<Forwarder>("forwarder");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("seen");
        using L = ZANMobileLobby;
        using T = ZANTableIndex;
        // For rows where the answer alone is the proof; their "seen" column is empty.
        const auto none = [](L&, T&) { return QString(); };
        const auto ann = [](L&, T& t) { return player(t.population(), 501); };
        // What the table's game heard last, once it was handed over.
        const auto game = [this](L& l, T&) {
            // Calls to a game are queued as posted events, so they are delivered here before the
            // log is read. Dropping the first two characters removes the recording game's name "g"
            // and the separator after it.
            QCoreApplication::sendPostedEvents(&l.tableGames());
            return gameLog.isEmpty() ? QString() : gameLog.last().mid(2);
        };

        // Only the first field after the presence flag changes, from 16 to 17; permits, sort order
        // and icon keep their starting values.
        QTest::newRow("updatePlayerStatus_Level (status)")
            << Forwarder{[](L& l, T&) { l.updatePlayerStatus_Level(501, 17); return QString(); }, ann} << ""
            << "1 17 16 3 5 0";
        // The longer overload leaves the status at 16 and replaces the rest: 0x40 prints as
        // permits 64, then sort order 50 and icon -7.
        QTest::newRow("updatePlayerStatus_Level (level)")
            << Forwarder{[](L& l, T&) { char nick[] = "ann"; l.updatePlayerStatus_Level(501, nick, 0x40, 50, -7);
                                        return QString(); }, ann}
            << "" << "1 16 64 50 -7 0";
        QTest::newRow("addToLobbyList, new")
            << Forwarder{[](L& l, T&) { return flag(l.addToLobbyList(PlayerItem(503, "cid", "", 16, 0, 3, 3, 0))); },
                         [](L&, T& t) { return player(t.population(), 503); }}
            << "1" << "1 16 0 3 3 0";
        // Ann is already listed, so the answer is 0 and her entry stays "1 16 16 3 5 0"; the
        // offered status 18 and the two nines are not taken over.
        QTest::newRow("addToLobbyList, present")
            << Forwarder{[](L& l, T&) { return flag(l.addToLobbyList(PlayerItem(501, "ann", "", 18, 0, 9, 9, 0))); },
                         ann}
            << "0" << "1 16 16 3 5 0";
        QTest::newRow("addToFriendsList")
            << Forwarder{[](L& l, T&) { l.addToFriendsList(PlayerItem(502, "bob", "Pals", 16, 0, 3, 3, 0));
                                        return QString(); },
                         [](L&, T& t) { return flag(t.population().inAnyFriendsList(502)); }}
            << "" << "1";
        // Adds bob first, so the expected 0 comes from the removal and not from a list he was
        // never in. The blocked and ignored rows do the same.
        QTest::newRow("removeFromFriendsList")
            << Forwarder{[](L& l, T&) { l.addToFriendsList(PlayerItem(502, "bob", "Pals", 16, 0, 3, 3, 0));
                                        l.removeFromFriendsList(502); return QString(); },
                         [](L&, T& t) { return flag(t.population().inAnyFriendsList(502)); }}
            << "" << "0";
        QTest::newRow("addToBlockedList")
            << Forwarder{[](L& l, T&) { l.addToBlockedList(PlayerItem(502, "bob", "Blocked", 16, 0, 3, 3, 0));
                                        return QString(); },
                         [](L&, T& t) { return flag(t.population().inBlockedList(502)); }}
            << "" << "1";
        QTest::newRow("removeFromBlockedList")
            << Forwarder{[](L& l, T&) { l.addToBlockedList(PlayerItem(502, "bob", "Blocked", 16, 0, 3, 3, 0));
                                        l.removeFromBlockedList(502); return QString(); },
                         [](L&, T& t) { return flag(t.population().inBlockedList(502)); }}
            << "" << "0";
        QTest::newRow("addToIgnoreList")
            << Forwarder{[](L& l, T&) { l.addToIgnoreList(PlayerItem(502, "bob", "Ignored", 16, 0, 3, 3, 0));
                                        return QString(); },
                         [](L&, T& t) { return flag(t.population().inIgnoreList(502)); }}
            << "" << "1";
        QTest::newRow("removeFromIgnoreList")
            << Forwarder{[](L& l, T&) { l.addToIgnoreList(PlayerItem(502, "bob", "Ignored", 16, 0, 3, 3, 0));
                                        l.removeFromIgnoreList(502); return QString(); },
                         [](L&, T& t) { return flag(t.population().inIgnoreList(502)); }}
            << "" << "0";
        // The entry is gone completely, unlike markAllOffline, which keeps the player listed with
        // status 0.
        QTest::newRow("removeFromLobby")
            << Forwarder{[](L& l, T&) { l.removeFromLobby(501); return QString(); }, ann} << "" << "0 0 0 0 0 0";
        // The node -1 makes ann count as moderating and also as asking or moderating, while bob,
        // left at node 0, does not: "1", "1", "0".
        QTest::newRow("updateModeratedNode, isModerating, isAskingOrModerating")
            << Forwarder{[](L& l, T&) { l.updateModeratedNode(501, -1);
                                        return flag(l.isModerating(501)) + flag(l.isAskingOrModerating(501))
                                               + flag(l.isModerating(502)); },
                         ann}
            << "110" << "1 16 16 3 5 -1";
        // An unknown id answers an empty name, so nothing follows the bar.
        QTest::newRow("getLobbyPlayerNamebyUserid")
            << Forwarder{[](L& l, T&) { return l.getLobbyPlayerNamebyUserid(501) + '|' + l.getLobbyPlayerNamebyUserid(9); },
                         none}
            << "ann|" << "";
        // Icon 5, sort order 3 and permits 16 are ann's starting values; the unknown id 9 answers
        // icon 0.
        QTest::newRow("getPlayerIcon, getPlayerSortOrder, getPlayerPermits")
            << Forwarder{[](L& l, T&) {
                   return QStringLiteral("%1 %2 %3 %4").arg(l.getPlayerIcon(501)).arg(l.getPlayerSortOrder(501))
                       .arg(l.getPlayerPermits(501)).arg(l.getPlayerIcon(9));
               }, none}
            << "5 3 16 0" << "";
        // Eight different inputs make the order visible. The call returns the seventh value, and
        // the six outputs receive the first, fourth, sixth, third, second and eighth. The fifth
        // comes back through none of them, so swapping two parameters changes the text.
        QTest::newRow("updateRatings, getPlayerRatings")
            << Forwarder{[](L& l, T&) {
                   l.updateRatings(501, 1, 2, 3, 4, 5, 6, 7, 8);
                   int v[6] = {};
                   const int first = l.getPlayerRatings(501, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
                   return QStringLiteral("%1:%2,%3,%4,%5,%6,%7").arg(first).arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3])
                       .arg(v[4]).arg(v[5]);
               }, none}
            << "7:1,4,6,3,2,8" << "";
        QTest::newRow("updateRanking, getPlayerRanking")
            << Forwarder{[](L& l, T&) { l.updateRanking(501, 9); return QString::number(l.getPlayerRanking(501)); },
                         none}
            << "9" << "";
        // The status drops to 0 while the presence flag stays 1, so the player's other fields
        // survive.
        QTest::newRow("markAllOffline")
            << Forwarder{[](L& l, T&) { l.markAllOffline(); return QString(); }, ann} << "" << "1 0 16 3 5 0";
        // The call names neither the player nor the seat; "ann" and seat 1 in the recorded call
        // come from what the model already holds about her.
        QTest::newRow("userReconnect")
            << Forwarder{[](L& l, T&) { l.userReconnect(501, 0); return QString(); }, game}
            << "" << "UserReconnect(501,ann,1)";
        // Replaces the range of 12 tables that the test sets up before each row.
        QTest::newRow("setupTableIndex")
            << Forwarder{[](L& l, T&) { l.setupTableIndex(1, 9); return QString(); },
                         [](L&, T& t) { return QString::number(t.maxNumTables()); }}
            << "" << "9";
        // The arguments are player, table and seat, so bob is looked up at table 4, seat 2.
        QTest::newRow("updateTableInfo")
            << Forwarder{[](L& l, T&) { l.updateTableInfo(502, 4, 2, false); return QString(); },
                         [](L&, T& t) { return QString::number(t.useridAtTableSeat(4, 2)); }}
            << "" << "502";
        // The state is read before and after the change, so "01" shows that the table started
        // inactive.
        QTest::newRow("setTableActive, tableActive")
            << Forwarder{[](L& l, T&) { const QString before = flag(l.tableActive(5)); l.setTableActive(5, true);
                                        return before + flag(l.tableActive(5)); },
                         [](L&, T& t) { return flag(t.tableActive(5)); }}
            << "01" << "1";
        // Bob's name is added on the way, and the seat -1 reaches the game unchanged.
        QTest::newRow("userEntersTable")
            << Forwarder{[](L& l, T&) { l.userEntersTable(502, 3, -1); return QString(); }, game}
            << "" << "UserEnter(502,bob,-1)";
        // The table number only picks the game; the two pairs of player and seat are passed on in
        // the same order.
        QTest::newRow("playerMovedAtTable")
            << Forwarder{[](L& l, T&) { l.playerMovedAtTable(3, 501, 1, 502, 2); return QString(); }, game}
            << "" << "OnPlayerMovedAtTable(501,1,502,2)";
        // The third argument, 0x0003, is the one that ends up in the table's last option bits.
        QTest::newRow("setOptions")
            << Forwarder{[](L& l, T&) { l.setOptions(3, 0xFFFF, 0x0003); return QString(); },
                         [](L&, T& t) { return QString::number(t.table(3)->lastOptionBits); }}
            << "" << "3";
        // The options are kept for the player at that table: ann reads back her 5, and 503, who is
        // not there, reads 0.
        QTest::newRow("updatePlayerInfo, GetOptions")
            << Forwarder{[](L& l, T&) { l.updatePlayerInfo(501, 3, 1, 5);
                                        return QStringLiteral("%1 %2").arg(l.GetOptions(3, 501)).arg(l.GetOptions(3, 503)); },
                         none}
            << "5 0" << "";
        // The name is the part of the description before the first bar, here "Games" out of
        // "Games|Deal".
        QTest::newRow("setupMenu1, getMenu1Name")
            << Forwarder{[](L& l, T&) { l.setupMenu1(QStringLiteral("Games|Deal")); return l.getMenu1Name(); },
                         [](L&, T& t) { return t.getMenu1Name(); }}
            << "Games" << "Games";
        QTest::newRow("setupMenu2, getMenu2Name")
            << Forwarder{[](L& l, T&) { l.setupMenu2(QStringLiteral("Tools|Help")); return l.getMenu2Name(); },
                         [](L&, T& t) { return t.getMenu2Name(); }}
            << "Tools" << "Tools";
        // The friends menu is set up on the table model, and the name is then asked for through
        // the window.
        QTest::newRow("getRemoveFriendsMenuName")
            << Forwarder{[](L& l, T& t) { t.setupFriendsMenu(1); return l.getRemoveFriendsMenuName(); },
                         [](L&, T& t) { return t.getRemoveFriendsMenuName(); }}
            << "Friends" << "Friends";
        // The table model's own forwarders.
        QTest::newRow("addtoLobbyChatList (table model)")
            << Forwarder{[](L&, T& t) {
                   // Looks for the words inside the returned text instead of comparing it whole,
                   // so the row does not depend on how a chat line is dressed up.
                   return flag(t.addtoLobbyChatList(501, "ann", QStringLiteral("hello"), 0, 5, 0, false)
                                   .contains(QLatin1String("hello")));
               },
                         [](L&, T& t) { return flag(t.retrieveAllLobbyChatList().contains(QLatin1String("hello"))); }}
            << "1" << "1";
        QTest::newRow("addtoTableChatList (table model)")
            << Forwarder{[](L&, T& t) {
                   return flag(t.addtoTableChatList(3, 501, QStringLiteral("ann"), QStringLiteral("gg"), 0, 5, 0, false)
                                   .contains(QLatin1String("gg")));
               },
                         [](L&, T& t) { return QString::number(t.tableChat().rowCount()); }}
            << "1" << "1";
        // With false no dialog is opened, and the answer is still yes.
        QTest::newRow("getUsernamePassword (table model)")
            << Forwarder{[](L&, T& t) { return flag(t.getUsernamePassword(false)); }, none} << "1" << "";
        // Goes from the table model to the window: afterwards the window has no connection left.
        QTest::newRow("logoutLobby (table model)")
            << Forwarder{[](L&, T& t) { return flag(t.logoutLobby()); },
                         [](L& l, T&) { return flag(l.lobbyComm() != nullptr); }}
            << "1" << "0";
    }

    void forwarders()
    {
        QFETCH(Forwarder, forwarder);
        QFETCH(QString, result);
        QFETCH(QString, seen);
        start(true);
        // The rows read only the newest log entry, so one left over from an earlier row could pass
        // for this row's call.
        gameLog.clear();
        // Tables 1 to 12 must exist before anyone is seated at table 3 below.
        tables->setupTableIndex(1, 12);
        tables->population().addtoLobbyList(PlayerItem(501, "ann", "", 16, 16, 3, 5, 0));
        tables->population().addtoLobbyList(PlayerItem(502, "bob", "", 16, 0, 3, 3, 0));
        // The member is listed and seated like any other player, at table 3, before the game is
        // attached there.
        tables->population().addtoLobbyList(PlayerItem(kOwnId, "me", "", 16, 0, 3, 3, 0));
        tables->updateTableInfo(501, 3, 1, false);
        tables->updateTableInfo(kOwnId, 3, 2, false);
        // The test never deletes this game; it is handed over with the pointer.
        lobby->setGamePointer(3, new RecordingGame(&gameLog, QStringLiteral("g")));
        // The call has to come first, since the second comparison reads the state it leaves
        // behind.
        QCOMPARE(forwarder.call(*lobby, *tables), result);
        QCOMPARE(forwarder.seen(*lobby, *tables), seen);
    }

    // The widget window's connection of its own: the login dialog first,
    // then the connection with what the store holds.
    void startConnectionAsksThenConnects()
    {
        settings.setSaveUserOption(true);
        settings.setUsername(QStringLiteral("olga"));
        settings.setPassword(QStringLiteral("olga-pw"));
        settings.setPortToInit(4321);
        start(false);
        lobby->setLobbyServerAddress(QStringLiteral("127.0.0.1"));
        // No `fill` is set, so the dialog is accepted exactly as it was filled from the store, and
        // the connection below carries olga's name and password.
        dialogs.answer = QDialog::Accepted;
        tables->startConnection();
        QCOMPARE(dialogs.titles, QStringList{QStringLiteral("Login to OrvaneGames")});
        QCOMPARE(lobby->connections, QStringList{"olga/olga-pw/2/127.0.0.1/4321"});
        // The recorded attempt succeeded, yet this path leaves the flag clear. relogin() is the
        // one that sets it, as reloginAndLogout shows.
        QVERIFY(!lobby->loggedIn);
    }

    // ---- sizes

    void basePointSize_data()
    {
        // The rows sit on both sides of each limit: above 1400 the width is divided by 120, from
        // 1101 to 1400 by 80, and up to 1100 by 40. The division drops the fraction, so 1401 / 120
        // = 11.67 gives 11. The size therefore jumps at a limit, from 17 at 1400 down to 11 at
        // 1401.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("size");
        QTest::newRow("wide: 1920 / 120") << 1920 << 16;
        QTest::newRow("just wide: 1401 / 120") << 1401 << 11;
        QTest::newRow("middle top: 1400 / 80") << 1400 << 17;
        QTest::newRow("middle bottom: 1101 / 80") << 1101 << 13;
        QTest::newRow("narrow top: 1100 / 40") << 1100 << 27;
        QTest::newRow("narrow: 800 / 40") << 800 << 20;
        // A width of 0 gives size 0, which a font cannot take; the layout test therefore expects
        // at least 1 on the buttons.
        QTest::newRow("no screen") << 0 << 0;
    }
    void basePointSize()
    {
        QFETCH(int, width);
        QFETCH(int, size);
        QCOMPARE(ZANMobileLobby::basePointSizeFor(width), size);
    }

    void layoutTakesTheScreensSize()
    {
        start(false);
        lobby->setMainLayout();
        const QRect screen = lobby->getScreenGeometry();
        // Compared with the rule for the actual screen rather than a fixed number, so the test
        // holds on any display.
        QCOMPARE(lobby->basePointSize, ZANMobileLobby::basePointSizeFor(screen.width()));
        QCOMPARE(lobby->windowTitle(), QStringLiteral("Orvane Lobby"));
        // Page 0 is the main page and page 1 the settings page; before the layout exists the
        // answer is -1.
        QCOMPARE(lobby->widgetPage(), 0);
        lobby->goSettings();
        QCOMPARE(lobby->widgetPage(), 1);
        lobby->returnToMain();
        QCOMPARE(lobby->widgetPage(), 0);
        // Every option button of the five groups takes the base size.
        LobbyWidgetWindow& w = lobby->widgetWindow();
        QCOMPARE(w.statusButtons.size(), 4);
        QCOMPARE(w.siteButtons.size(), 6);
        QCOMPARE(w.chatButtons.size(), 4);
        QCOMPARE(w.timeButtons.size(), 3);
        QCOMPARE(w.fontButtons.size(), 2);
        // The sixth site button is created but never given a text, and the site group is not part
        // of the font loop below.
        QVERIFY(w.siteButtons[5]->text().isEmpty());
        for (const auto* group : {&w.statusButtons, &w.chatButtons, &w.timeButtons, &w.fontButtons})
            for (const QPointer<ZANOptionsButton>& b : *group)
                QCOMPARE(b->font().pointSize(), qMax(1, lobby->basePointSize));
    }

    // ---- site options: each action's mask

    void siteOptionMasks_data()
    {
        // The value is the position in both the action list and the button list. The bits do not
        // rise with it: value 2 has 0x80000 and value 3 has 0x40000.
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("bit");
        QTest::addColumn<uint>("before");
        QTest::addColumn<bool>("checked");

        QTest::newRow("show only online on") << 0 << "Show Only Online" << 0x10000u << 0x0u << true;
        // The extra bit 0x1 shows that switching an option off clears its own bit only: 0x10001
        // becomes 0x1.
        QTest::newRow("show only online off") << 0 << "Show Only Online" << 0x10000u << 0x10001u << false;
        QTest::newRow("sound for new chat on") << 1 << "Sound for New Chat" << 0x20000u << 0x0u << true;
        QTest::newRow("announce friend online on") << 2 << "Announce Friend Online" << 0x80000u << 0x0u << true;
        QTest::newRow("block all broadcasts on") << 3 << "Block All Broadcasts" << 0x40000u << 0x0u << true;
        QTest::newRow("block all broadcasts off") << 3 << "Block All Broadcasts" << 0x40000u << 0x40000u << false;
        QTest::newRow("online to friends only on") << 4 << "Online to Friends Only" << 0x8000u << 0x2u << true;
        QTest::newRow("online to friends only off") << 4 << "Online to Friends Only" << 0x8000u << 0x8002u << false;
        QTest::newRow("the sixth, without a text") << 5 << "" << 0x100u << 0x0u << true;
    }
    void siteOptionMasks()
    {
        QFETCH(int, value);
        QFETCH(QString, text);
        QFETCH(uint, bit);
        QFETCH(uint, before);
        QFETCH(bool, checked);
        QCOMPARE(ZANMobileLobby::siteOptionBit(value), bit);
        start(true);
        // The word is set before the pages and menus are built, so they start from the row's
        // value.
        lobby->systemOptions = before;
        lobby->setMainLayout();
        lobby->GenerateMenus();
        LobbyWidgetWindow& w = lobby->widgetWindow();
        // value() answers null for a missing entry instead of failing hard, which lets the next
        // line report it.
        QAction* action = w.optionActions.value(value);
        QVERIFY(action);
        QCOMPARE(action->text(), text);
        QVERIFY(action->isCheckable());
        taken();
        // A toggled action, by the menu.
        action->setChecked(!checked);
        // trigger() does nothing on a disabled action. On an enabled one it flips the check mark,
        // which is why the action was first put in the opposite state.
        action->setEnabled(true);
        action->trigger();
        QCOMPARE(action->isChecked(), checked);
        // On, 0x2 with bit 0x8000 becomes 0x8002; off, 0x8002 becomes 0x2 again. Foreign bits stay
        // in both directions.
        const uint after = checked ? (before | bit) : (before & ~bit);
        QCOMPARE(hex(lobby->systemOptions), hex(after));
        // Exactly one message goes out. It carries the own id, the mask of the changed bit, and
        // then either that bit or 0, not the whole option word.
        QCOMPARE(taken(), QStringList{QStringLiteral("0x108(%1, %2, %3)")
                                          .arg(hex(kOwnId), hex(bit), hex(checked ? bit : 0))});

        // The same through the settings page's button of that value.
        lobby->systemOptions = before;
        ZANOptionsButton* b = w.siteButtons.value(value);
        QVERIFY(b);
        if (value == 5) {
            // The sixth button is laid out but never set up: clicking it does nothing.
            b->click();
            QCOMPARE(hex(lobby->systemOptions), hex(before));
            QCOMPARE(taken(), QStringList());
            return;
        }
        // Starts from the opposite state, because the click flips the button.
        b->setSelected(!checked, 10);
        b->click();
        QCOMPARE(b->isSelected(), checked);
        // Both ways must end in the same word and the same message, so a change to one handler has
        // to be made to the other as well.
        QCOMPARE(hex(lobby->systemOptions), hex(after));
        QCOMPARE(taken(), QStringList{QStringLiteral("0x108(%1, %2, %3)")
                                          .arg(hex(kOwnId), hex(bit), hex(checked ? bit : 0))});
    }

    void optionActionsFollowTheWord_data()
    {
        QTest::addColumn<uint>("options");
        QTest::addColumn<QList<bool>>("checked");
        // Sound for New Chat and Announce Friend Online show checked while
        // their bits are clear.
        QTest::newRow("nothing set") << 0x0u << QList<bool>{false, true, true, false, false, false};
        // 0xF8100 is the sum of all six bits: 0x80000, 0x40000, 0x20000, 0x10000, 0x8000 and
        // 0x100.
        QTest::newRow("everything set") << 0xF8100u << QList<bool>{true, false, false, true, true, true};
        QTest::newRow("block broadcasts only") << 0x40000u << QList<bool>{false, true, true, true, false, false};
    }
    void optionActionsFollowTheWord()
    {
        QFETCH(uint, options);
        QFETCH(QList<bool>, checked);
        start(true);
        lobby->setMainLayout();
        lobby->GenerateMenus();
        lobby->systemOptions = options;
        // The word changes only after the menus are built, so the check marks below can come from
        // this refresh alone.
        lobby->updateMenus();
        LobbyWidgetWindow& w = lobby->widgetWindow();
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(w.optionActions[i]->isChecked(), checked[i]);
            // The button must agree with the action at the same position, the sixth one included.
            QCOMPARE(w.siteButtons[i]->isSelected(), checked[i]);
        }
    }

    // ---- chat option buttons

    void chatOptionButtons_data()
    {
        // The group number picks the button list in the test: 3 the chat buttons, 4 the time
        // buttons, 5 the font buttons.
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("before");
        QTest::addColumn<uint>("after");

        QTest::newRow("emoticons on") << 3 << "Emoticons" << 0x0003u << 0x0013u;
        QTest::newRow("clickable URLs on") << 3 << "Clickable URLs" << 0x0000u << 0x0040u;
        QTest::newRow("exits and entries on") << 3 << "Exit and Entries" << 0x0000u << 0x0020u;
        // Only 0x80 is added: 0x0F05 becomes 0x0F85, and the low four bits, which hold the font
        // size, stay at 5.
        QTest::newRow("table exits on, sizes kept") << 3 << "Table Exit and Entries" << 0x0F05u << 0x0F85u;
        // The two time choices exclude each other, so picking 0x0100 also clears 0x0200. "OFF" has
        // no bit of its own and clears both.
        QTest::newRow("date and time") << 4 << "Date and Time" << 0x0200u << 0x0100u;
        QTest::newRow("time only") << 4 << "Time Only" << 0x0000u << 0x0200u;
        QTest::newRow("off clears both") << 4 << "OFF" << 0x0100u << 0x0000u;
        QTest::newRow("player's colours") << 5 << "Player's Colors" << 0x0000u << 0x0400u;
        // This bit joins what another group set: 0x0010 becomes 0x0810.
        QTest::newRow("player's fonts") << 5 << "Player's Fonts" << 0x0010u << 0x0810u;
    }
    void chatOptionButtons()
    {
        QFETCH(int, group);
        QFETCH(QString, text);
        QFETCH(uint, before);
        QFETCH(uint, after);
        start(true);
        lobby->setMainLayout();
        lobby->chatOptions = uint16_t(before);
        // The text colour travels in the same message as the options, so a fixed value keeps the
        // expected text exact.
        lobby->chatTextColor = 0x01020304;
        lobby->updateMenus(); // the buttons show the word
        LobbyWidgetWindow& w = lobby->widgetWindow();
        const QList<QPointer<ZANOptionsButton>>& buttons =
            group == 3 ? w.chatButtons : group == 4 ? w.timeButtons : w.fontButtons;
        ZANOptionsButton* b = button(buttons, text);
        QVERIFY(b);
        // Drops anything sent while the window was set up, so only the click's message is
        // compared.
        taken();
        b->click();
        QCOMPARE(hex(lobby->chatOptions), hex(after));
        QCOMPARE(taken(), QStringList{QStringLiteral("0x104(%1, 0x1020304, w%2)").arg(hex(kOwnId), hex(after))});
    }

    // Only the clicked button's own window counts: the friends window keeps
    // option buttons of the same groups, selected as its member chose.
    void chatOptionButtonsOfTheOtherWindowDoNotCount()
    {
        start(true);
        lobby->setMainLayout();
        ZANMobileFriends friends;
        friends.setMainLayout();
        // The second button of that group stands for 0x40. If it were counted, the click below
        // would give 0x50 instead of 0x10.
        ZANOptionsButton* clickable = friends.widgetPages().showInChatButtons[1];
        QCOMPARE(clickable->text(), QStringLiteral("Clickable URLs"));
        clickable->setSelected(true, 12);
        lobby->chatOptions = 0;
        lobby->chatTextColor = 0x01020304;
        lobby->updateMenus();
        LobbyWidgetWindow& w = lobby->widgetWindow();
        ZANOptionsButton* b = button(w.chatButtons, QStringLiteral("Emoticons"));
        QVERIFY(b);
        taken();
        // Emoticons is the only selected button in the lobby window after this click, so the word
        // holds its bit alone.
        b->click();
        QCOMPARE(hex(lobby->chatOptions), hex(0x10));
        QCOMPARE(taken(), QStringList{QStringLiteral("0x104(%1, 0x1020304, w0x10)").arg(hex(kOwnId))});
    }

    // ---- the yes/no/cancel box

    void yesNoCancel_data()
    {
        QTest::addColumn<int>("press"); // the standard button pressed; 0: the window closed; -1: Escape
        QTest::addColumn<int>("answer");
        // The answers are written as plain numbers, equal to Qt's values for Yes, No and Cancel,
        // so the row pins the values callers receive. Closing the window and pressing Escape both
        // count as Cancel.
        QTest::newRow("yes") << int(QMessageBox::Yes) << 0x4000;
        QTest::newRow("no") << int(QMessageBox::No) << 0x10000;
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << 0x400000;
        QTest::newRow("window closed") << 0 << 0x400000;
        QTest::newRow("escape") << -1 << 0x400000;
    }
    void yesNoCancel()
    {
        QFETCH(int, press);
        QFETCH(int, answer);
        start(false);
        QString title, text;
        // Starts as true, so the final check fails if the box never arrives.
        bool hadDefault = true;
        // The box comes to the modal service: once it is up, press what the row says.
        dialogs.respond = [&](QDialog& dialog) {
            // Any other dialog is turned away, and the title comparison then fails on an empty
            // text.
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            if (!box)
                return int(QDialog::Rejected);
            // Shown without a nested event loop, so the button, the close and the key can be
            // driven straight from here.
            box->show();
            // Read while the box is up; it belongs to the code that asked and may be gone once the
            // answer is returned.
            title = box->windowTitle();
            text = box->text();
            hadDefault = box->defaultButton() != nullptr;
            // A positive value is a Qt standard button, 0 closes the window and a negative value
            // presses Escape.
            if (press > 0)
                box->button(QMessageBox::StandardButton(press))->click();
            else if (press == 0)
                box->close();
            else
                QTest::keyClick(box, Qt::Key_Escape);
            return box->result();
        };
        const int got = lobby->promptYesNoCancel(QStringLiteral("Take over"), QStringLiteral("Take the seat?"));
        // The lambda refers to local variables of this test, so it is removed before the
        // comparisons, any of which can leave the function early.
        dialogs.respond = nullptr;
        QCOMPARE(got, answer);
        QCOMPARE(title, QStringLiteral("Take over"));
        QCOMPARE(text, QStringLiteral("Take the seat?"));
        QVERIFY(!hadDefault);
    }

    // ---- the login dialog

    void loginDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("storedPassword");
        QTest::addColumn<QString>("connection"); // what connectToServer connects with
        QTest::addColumn<QStringList>("messages");

        // The store ends with the typed name and password in place of olga's, and the connection
        // uses them.
        QTest::newRow("saved") << true << true << "nina" << "nina-pw" << "nina/nina-pw/2/127.0.0.1/4321"
                               << QStringList();
        // Declining to save also empties the store: olga's entries are gone, while the connection
        // still carries nina's from memory.
        QTest::newRow("not saved: in memory only") << true << false << "" << "" << "nina/nina-pw/2/127.0.0.1/4321"
                                                   << QStringList();
        // Cancelling leaves the store alone, and connectToServer then goes ahead with olga's
        // stored name and password.
        QTest::newRow("cancelled") << false << true << "olga" << "olga-pw" << "olga/olga-pw/2/127.0.0.1/4321"
                                   << QStringList{"System Message: User Cancelled Login"};
    }
    void loginDialog()
    {
        QFETCH(bool, accept);
        QFETCH(bool, save);
        QFETCH(QString, storedName);
        QFETCH(QString, storedPassword);
        QFETCH(QString, connection);
        QFETCH(QStringList, messages);
        settings.setSaveUserOption(true);
        settings.setUsername(QStringLiteral("olga"));
        settings.setPassword(QStringLiteral("olga-pw"));
        settings.setPortToInit(4321);
        start(false);
        lobby->setLobbyServerAddress(QStringLiteral("127.0.0.1"));
        QStringList shown;
        QString filledName;
        dialogs.answer = accept ? QDialog::Accepted : QDialog::Rejected;
        dialogs.fill = [&](QDialog& dialog) {
            // The fields are found by object name, so renaming them in the dialog breaks this test
            // at the check below.
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("loginName"));
            auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("loginPassword"));
            auto* keep = dialog.findChild<QCheckBox*>(QStringLiteral("loginSave"));
            QVERIFY(name && password && keep);
            // Read before it is overwritten, to prove that the dialog offered the stored name.
            filledName = name->text(); // filled from the store
            // The box starts ticked because saving was switched on in the settings above.
            QVERIFY(keep->isChecked());
            QCOMPARE(password->echoMode(), QLineEdit::Password);
            name->setText(QStringLiteral("nina"));
            password->setText(QStringLiteral("nina-pw"));
            keep->setChecked(save);
        };
        // Boxes of the window are recorded by its message hook.
        QCOMPARE(lobby->getUsernamePassword(true), accept);
        QCOMPARE(filledName, QStringLiteral("olga"));
        QCOMPARE(dialogs.titles, QStringList{"Login to OrvaneGames"});
        // Checked right after the dialog and before connecting, so it shows the effect of a single
        // answer.
        QCOMPARE(settings.username(), storedName);
        QCOMPARE(settings.password(), storedPassword);
        // Without the dialog the saved credentials stand.
        dialogs.titles.clear();
        // Succeeds in every row, also where the member has just cancelled.
        QVERIFY(lobby->getUsernamePassword(false));
        QVERIFY(dialogs.titles.isEmpty());

        // Connecting asks again (the same answers) and uses what was typed,
        // from memory where it was not saved.
        lobby->connections.clear();
        lobby->connectToServer();
        QCOMPARE(lobby->connections, QStringList{connection});
        Q_UNUSED(shown);
        Q_UNUSED(messages);
    }

    // Before the pages exist the chat box belongs to no page: logging out
    // must not open it as a window of its own.
    void logoutBeforeTheLayout()
    {
        start(false);
        lobby->updateMenus(); // the widget records exist, the pages not
        lobby->logout();
        lobby->updateMenuButtons();
        QVERIFY(!lobby->chatBox.isVisible());
        // -1 means that there are no pages yet, and logging out must not create them.
        QCOMPARE(lobby->widgetPage(), -1);
    }

    void reloginAndLogout()
    {
        settings.setSaveUserOption(true);
        settings.setUsername(QStringLiteral("olga"));
        settings.setPassword(QStringLiteral("olga-pw"));
        settings.setPortToInit(4321);
        start(false);
        lobby->setLobbyServerAddress(QStringLiteral("127.0.0.1"));
        lobby->setMainLayout();
        lobby->GenerateMenus();
        dialogs.answer = QDialog::Accepted;
        // Without a `fill` the dialog is accepted with the stored values, and a successful
        // connection sets the flag.
        QVERIFY(lobby->relogin());
        QVERIFY(lobby->loggedIn);
        QCOMPARE(lobby->connections, QStringList{"olga/olga-pw/2/127.0.0.1/4321"});
        QCOMPARE(dialogs.titles.size(), 1); // one dialog, not two
        lobby->updateMenuButtons();
        LobbyWidgetWindow& w = lobby->widgetWindow();
        // The window is never shown here, so isVisible() would be false for every button.
        // isVisibleTo() asks whether the button would show if the window did.
        QVERIFY(!w.loginButton->isVisibleTo(lobby.get()));
        QVERIFY(w.logoutButton->isVisibleTo(lobby.get()));

        lobby->logout();
        // Logging out reverses what the buttons show and hides the settings button too.
        QVERIFY(!lobby->loggedIn);
        QVERIFY(w.loginButton->isVisibleTo(lobby.get()));
        QVERIFY(!w.settingsButton->isVisibleTo(lobby.get()));
        // The menu bar is cut down to "&Friends" with "&Login".
        const QList<QAction*> menus = lobby->menuBar()->actions();
        QCOMPARE(menus.size(), 1);
        QCOMPARE(menus[0]->text(), QStringLiteral("&Friends"));
        QCOMPARE(menus[0]->menu()->actions().size(), 1);
        QCOMPARE(menus[0]->menu()->actions()[0]->text(), QStringLiteral("&Login"));

        // A failed connection clears the flag and leaves the same menu.
        lobby->connectAnswer = false;
        // Builds the menus again first, so the single menu found at the end is left by the failed
        // attempt and not by the logout above.
        lobby->GenerateMenus();
        QVERIFY(!lobby->relogin());
        QVERIFY(!lobby->loggedIn);
        QCOMPARE(lobby->menuBar()->actions().size(), 1);
    }

    // ---- menus

    void menusByRights_data()
    {
        // Bit 0x100 brings one broadcast entry and bit 0x8000000 brings two; 0x8000100 holds both
        // bits and brings all three.
        QTest::addColumn<uint>("permits");
        QTest::addColumn<QStringList>("broadcasts");
        QTest::newRow("none") << 0x0u << QStringList();
        QTest::newRow("friends broadcast") << 0x100u << QStringList{"Broadcast to All Friends"};
        QTest::newRow("site broadcast") << 0x8000000u << QStringList{"Broadcast to a Group", "Broadcast to all"};
        QTest::newRow("both") << 0x8000100u
                              << QStringList{"Broadcast to All Friends", "Broadcast to a Group", "Broadcast to all"};
    }
    void menusByRights()
    {
        QFETCH(uint, permits);
        QFETCH(QStringList, broadcasts);
        // The rights must be in the room before the menus are generated, since the entries are
        // chosen from them.
        start(true, permits);
        lobby->setMainLayout();
        lobby->GenerateMenus();
        QStringList titles, found;
        for (QAction* menu : lobby->menuBar()->actions()) {
            titles << menu->text();
            if (menu->text() == QLatin1String("&Friends"))
                for (QAction* a : menu->menu()->actions())
                    if (a->text().startsWith(QLatin1String("Broadcast")))
                        found << a->text();
        }
        // The five titles and their order are the same for every row; the rights change only the
        // entries inside "&Friends".
        QCOMPARE(titles, (QStringList{"&Friends", "Status", "Options", "Help", "&Items"}));
        QCOMPARE(found, broadcasts);
        // The sort orders are live only while sorting is not automatic.
        LobbyWidgetWindow& w = lobby->widgetWindow();
        // Sorting starts out not automatic, so the first trigger switches it on and greys the
        // orders, and the second gives them back.
        w.autoSortAction->trigger();
        QVERIFY(!w.sortAscendingAction->isEnabled());
        w.autoSortAction->trigger();
        QVERIFY(w.sortDescendingAction->isEnabled());
        // One status action checked at a time.
        w.statusActions[1]->trigger();
        QVERIFY(w.statusActions[1]->isChecked());
        w.statusActions[2]->trigger();
        QVERIFY(!w.statusActions[1]->isChecked());
        QVERIFY(w.statusActions[2]->isChecked());
    }

    // ---- every member, at any time

    void everyMemberAfterAStop_data()
    {
        // The first row calls everything on a window without pages or menus, the other two after a
        // full build. Accepted dialogs also drive the branches that follow a yes.
        QTest::addColumn<bool>("built");
        QTest::addColumn<int>("answer");
        QTest::newRow("never built, dialogs cancelled") << false << int(QDialog::Rejected);
        QTest::newRow("built, dialogs cancelled") << true << int(QDialog::Rejected);
        QTest::newRow("built, dialogs accepted") << true << int(QDialog::Accepted);
    }
    void everyMemberAfterAStop()
    {
        QFETCH(bool, built);
        QFETCH(int, answer);
        start(true);
        if (built) {
            lobby->setMainLayout();
            lobby->GenerateMenus();
            // Set by hand, as no login takes place, so the calls below start from a window that
            // believes it is logged in.
            lobby->loggedIn = true;
        }
        lobby->StopZANCommunications();
        // The window's connection is gone after the stop, so the test must not reach the room
        // through this pointer any more.
        room = nullptr;
        QVERIFY(!lobby->lobbyComm());
        dialogs.answer = answer;
        // An empty hook stands in for showing the menu, so a popup cannot hold up the test.
        lobby->popupMenuHook = [](QMenu&) {};
        // Belongs to no tree, so the test frees it at the end. The methods that receive it may
        // look at it but must not keep or delete it.
        auto* item = new QTreeWidgetItem(QStringList{QStringLiteral("somebody")});
        // The window's own error boxes run modal, through the modal service.
        dialogs.messageTexts.clear();

        // From here the calls only have to return without a connection; most have no result to
        // compare. The order matters in places, such as the add-players box, which is opened, used
        // and closed again.
        lobby->createStatusLine();
        lobby->createEntryBox();
        lobby->updateMenus();
        lobby->updateMenuButtons();
        lobby->updateSortItems();
        lobby->doPopupMenu(QPoint(3, 3));
        lobby->handleStatus();
        lobby->handleOptions();
        lobby->handleSlotStatus();
        lobby->resizeWindow();
        lobby->resize(640, 480);
        lobby->move(10, 10);
        lobby->goSettings();
        lobby->returnMain();
        lobby->returnToMain();
        lobby->postUnderConstruction();
        lobby->sortAscending();
        lobby->sortDescending();
        lobby->setOnlineFriends();
        lobby->getUsernamePassword(false);
        lobby->getUsernamePassword(true);
        lobby->connectToServer();
        lobby->relogin();
        lobby->startFriends();
        lobby->friendsTreeClick(nullptr);
        lobby->friendsTreeClick(item);
        lobby->chatTreeClick(nullptr);
        lobby->chatTreeClick(item);
        lobby->getUserChoiceDialog(item);
        lobby->getUserChoiceDialog(nullptr);
        // Yes comes back exactly when the dialog was accepted.
        QVERIFY(lobby->promptAreYouSure(QStringLiteral("t"), QStringLiteral("x")) == (answer == QDialog::Accepted));
        lobby->addNewBlocked();
        lobby->addNewIgnored();
        lobby->removeAllFriends();
        lobby->removeAllBlocked();
        lobby->removeAllIgnored();
        lobby->removeFromFriends();
        lobby->whereIsFriend();
        lobby->talkToFriend();
        lobby->toggleBlockFriend();
        lobby->toggleIgnoreFriend();
        lobby->addPlayerToChat();
        lobby->removeGroup();
        lobby->broadcastToGroup();
        lobby->getGroupNameDialog(QStringLiteral("Pick"), QString());
        lobby->getInputText(QStringLiteral("Text"));
        QVERIFY(lobby->getPlayerName().isEmpty());
        lobby->returnWhereIs();
        lobby->returnBlockFriend();
        lobby->returnIgnoreFriend();
        lobby->returnRemoveFriend();
        lobby->findItems();
        lobby->handleChatOptions();
        // Opens the add-players box; the two calls after it run while it shows, and the second
        // toggle puts it away.
        lobby->toggleAddPlayersButton();
        lobby->promptAreYouSure(QStringLiteral("inside the box"), QStringLiteral("x"));
        lobby->addNewBlocked(); // embedded while the add-players box shows
        lobby->toggleAddPlayersButton();
        lobby->setSampleFont();
        // The colour is six characters long even with no font or colour chosen.
        QCOMPARE(lobby->getSampleTextColor().size(), 6);
        lobby->getSampleFont();
        // An index that points to no row must be accepted by all three font setters.
        lobby->setUserFontSize(QModelIndex());
        lobby->setUserFontName(QModelIndex());
        lobby->setUserFontStyle(QModelIndex());
        lobby->getColorChoiceDialog();
        lobby->saveChatOptions();
        lobby->sendEnteredChat();
        lobby->addNewFriend();
        lobby->broadcastToAllFriends();
        lobby->broadcastToEveryone();
        lobby->importFriendsList();
        lobby->exportFriendsList();
        lobby->addFriend(QStringLiteral("a"), QStringLiteral("b"));
        lobby->saveFriendsList();
        lobby->logout();
        lobby->GenerateMenus();
        // In the row that was never built this is the first layout, made after the logout and on a
        // window already used by every call above.
        lobby->setMainLayout(); // a second call keeps the first layout
        lobby->stopandclose();
        // The window services beside it.
        QVERIFY(lobby->isLobbyModerated());
        // Without a connection there are no rights to read, so the answer is 0.
        QCOMPARE(lobby->getMyPermits(), 0u);
        lobby->Initialize();
        // Still clear at the end, although relogin() had a connection that would answer yes when
        // its dialog was accepted.
        QVERIFY(!lobby->loggedIn);
        // "Under Construction" came and went.
        QVERIFY2(dialogs.messageTexts.contains(QStringLiteral("Placeholder - Not Finished")),
                 qPrintable(dialogs.messageTexts.join('|')));
        // Its owner is still the test, since none of the calls above attached it to a tree.
        delete item;
    }

    void fontsFromTheLists()
    {
        start(true);
        lobby->setMainLayout();
        LobbyWidgetWindow& w = lobby->widgetWindow();
        // The highest byte starts at 0, so whatever appears there below was put in by the list
        // choices; the lower three bytes are the colour.
        lobby->chatTextColor = 0x00112233;
        taken();
        // Row 3 lands in the top two bits of the highest byte: 3 shifted left by 6 is 0xC0, and
        // the colour below stays.
        lobby->setUserFontStyle(w.styleList->model()->index(3, 0));
        QCOMPARE(hex(lobby->chatTextColor), hex(0xC0112233));
        // Row 2 goes into the lower bits of the same byte, so 0xC0 becomes 0xC2 and the style is
        // kept.
        lobby->setUserFontName(w.nameList->model()->index(2, 0));
        QCOMPARE(hex(lobby->chatTextColor), hex(0xC2112233));
        // The size is not in the colour word; it takes the low four bits of the chat options, here
        // 4.
        lobby->setUserFontSize(w.sizeList->model()->index(4, 0));
        QCOMPARE(lobby->chatOptions & 0xF, 4);
        // The text runs from the lowest byte upwards, so 0x112233 reads "332211", and the style
        // and font byte is left out.
        QCOMPARE(lobby->getSampleTextColor(), QStringLiteral("332211"));
        // Style row 3 means both bold and italic.
        QVERIFY(lobby->getSampleFont().bold());
        QVERIFY(lobby->getSampleFont().italic());
        QCOMPARE(lobby->getSampleFont().family(), global_FontNames.value(2));
        QCOMPARE(w.styleList->currentRow(), 3);
        // Counts from the taken() before the first choice, so anything sent while the window was
        // built is not included.
        QCOMPARE(taken().size(), 3); // each choice sends the words
    }
};

// Supplies the main function with the QApplication that widgets need. The moc output is included
// after it because the test class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(tst_LobbyWidgets)
#include "tst_lobbywidgets.moc"
