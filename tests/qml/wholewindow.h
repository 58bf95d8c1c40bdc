#pragma once

// The whole window as start-up wires it, for the tests that drive it as a
// member does: the real main window with all its real pages, over the real
// lobby window and table model (the room's games are recording games)
// logged in to the in-process scripted room, and the real friends window
// logged in to the in-process scripted friends server, each server on a
// port of its own. The member's friends are also in the room: ann idle, bob
// and carol playing at table 1, dan waiting at table 2 for a second player.

#include "blankcanvas.h"
#include "qmlharness.h"
#include "roomrows.h"
#include "scriptedserver.h"

#include "zan_protocol.h"
#include "zanmobilefriends.h"
#include "zanstartup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <functional>
#include <memory>

namespace wholewindow {

constexpr uint32_t kMe = RoomRows::kMe;
constexpr uint16_t kFriendsPort = 1999;
constexpr uint16_t kRoomPort = 2001;
// A bound far above what any step needs on a busy machine; a wait ends as
// soon as its state holds.
constexpr int kWaitMs = 30000;
// Every right but staff and the invisible entry (which asks a question).
constexpr uint32_t kRoomRights = 0x3FFFFBFFu;
// The friends server's grant: its own bit, chat, status, friends, where-is
// and the broadcasts.
constexpr uint32_t kFriendsGrant = 0x1 | 0x10 | 0x20 | 0x80 | 0x100 | 0x08000000;
// A member of the room who comes and goes to mark that the window has
// taken everything the room sent before him.
constexpr uint32_t kRoomMarker = 0x777;

inline const QString& roomName()
{
    static const QString name = QStringLiteral("Cribbage Club");
    return name;
}

struct Member
{
    const char* name;
    uint32_t id;
    const char* group;
    int table;
    int seat;
};
const Member kMembers[] = {{"ann", 0x51, "Pals", 0, 0},
                           {"bob", 0x52, "Pals", 1, 1},
                           {"carol", 0x53, "Work", 1, 2},
                           {"dan", 0x54, "Work", 2, 1}};

inline QString json(const QJsonArray& items)
{
    return QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact));
}

inline const Member* memberNamed(const QString& name)
{
    for (const Member& m : kMembers) {
        if (name == QLatin1String(m.name))
            return &m;
    }
    return nullptr;
}

inline const Member* memberWithId(uint32_t id)
{
    for (const Member& m : kMembers) {
        if (m.id == id)
            return &m;
    }
    return nullptr;
}

// The friends server's and the room's words for what happens.
inline ServerEvent friendsLine(const QString& name, uint32_t id, const QString& text)
{
    return {ZAN_ServerCmd::FriendsChat, "2SX3L2W", json({name, text, 1700000000, qint64(id), qint64(id), 0, 0, 7})};
}
inline ServerEvent talkGranted(const QString& name, uint32_t id)
{
    return {ZAN_ServerCmd::TalkGranted, "SL3W", json({name, qint64(id), 16, 0, 7})};
}

} // namespace wholewindow

class WholeWindow
{
public:
    std::unique_ptr<ScriptedServer> friendsServer;
    RoomRows room;
    std::unique_ptr<ZANMobileFriends> friends;
    std::unique_ptr<QmlShell> shell;
    StandInSiteModel site;
    // Whether the room's marker member is in the room now.
    bool roomMarkerIn = false;
    // The test case's own settings folder.
    QTemporaryDir store;

    // Once, before the first world starts: the settings go to the case's
    // own folder, and the pages are drawn in software.
    bool setUpCase()
    {
        if (!store.isValid())
            return false;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, store.path());
        QmlShell::useSoftwareRendering();
        return true;
    }

    // The servers up and the member logged in to the friends server, the
    // pages loaded and wired, the room listings shown at rest; not in the
    // room yet.
    bool startWorld()
    {
        using namespace wholewindow;
        friendsServer = std::make_unique<ScriptedServer>(kFriendsPort);
        room.setUp(2, kRoomPort);
        room.model->menu1().setUrlOpener([](const QUrl&) { return true; });
        room.model->menu2().setUrlOpener([](const QUrl&) { return true; });
        friends = std::make_unique<ZANMobileFriends>();
        friends->setSoundPlayer([](const QUrl&) {});
        room.model->connectFriendsList(friends.get());
        roomMarkerIn = false;

        // The room: the member's grant, and the people present when he
        // comes in.
        room.server->account.nick = QStringLiteral("Tester");
        room.scriptRoom(kRoomRights);
        QList<ServerEvent> people;
        for (const Member& m : kMembers)
            people << RoomRows::memberEntry(QString::fromLatin1(m.name), m.id);
        for (const Member& m : kMembers) {
            if (m.table)
                people << ServerEvent{ZAN_ServerCmd::Sit, "L2W", json({int(m.id), m.table, m.seat}), m.id};
        }
        for (const Member& m : kMembers) {
            if (m.table)
                people << ServerEvent{ZAN_ServerCmd::ThumbsUp, "L2W", json({int(m.id), m.table, m.seat}), m.id};
        }
        // Table 1 plays; dan waits at table 2.
        people << ServerEvent{ZAN_ServerCmd::StartGame, "L2W", json({int(kMembers[2].id), 1, 2}), kMembers[2].id};
        // They come before the room says it is all there.
        for (int answered : {0x00B, 0x00C}) {
            QList<ServerEvent>& entered = room.server->answers[answered];
            const ServerEvent allThere = entered.takeLast();
            entered << people << allThere;
        }

        // The friends server: the roster, then the member's own status.
        friendsServer->account.nick = QStringLiteral("Tester");
        friendsServer->account.permits = kFriendsGrant;
        friendsServer->afterLogin = {{ZAN_ServerCmd::RoomInformation, "3SAS2AL5W", R"(["key", "parm", "", [], [], [], 0, 0, 0, 0, 0])"}};
        QList<ServerEvent> roster{{ZAN_EngineCmd::StartLobby, "LW", json({int(kMe), 16})}};
        for (const Member& m : kMembers)
            roster << ServerEvent{ZAN_ServerCmd::FriendAdded, "2S3L3W", json({m.name, m.group, int(kMe), int(m.id), 1, 16, 0, 7})};
        roster << ServerEvent{ZAN_ServerCmd::Status, "LW", json({int(kMe), 16})};
        friendsServer->answers[0x00B] = roster;
        friends->setServerEndpoint(QStringLiteral("friends.invalid"), kFriendsPort);
        if (!friends->connectToServer(QStringLiteral("tester"), QStringLiteral("secret")))
            return false;
        if (!QTest::qWaitFor([this] { return friends->isLoggedIn() && friends->friendsModel.getFriendsPlayerCount() == 4; },
                             kWaitMs))
            return false;
        friendsServer->takeRequests();

        // The site's listing: one room, at the room's port.
        site.clear();
        site.addHeader(1);
        site.addRoom(roomName(), QString::number(kRoomPort), QStringLiteral("Vodizezo2"), QStringLiteral("127.0.0.1"), 1,
                     4, QStringLiteral("-fast"));
        site.onCallGame = [](const QString& port, const QString&) { settings.setPortToInit(port.toInt()); };
        site.blockedAnswers.clear();

        // The pages, named and wired as start-up names and wires them.
        shell = std::make_unique<QmlShell>();
        shell->tables = room.model;
        shell->roomList = &site;
        shell->friendRoster = &friends->friendsModel;
        ZANTableIndex* tables = room.model;
        shell->moreContext = {{"qmlFriends", friends.get()},
                              {"mLobby", room.lobby},
                              {"popModel", &tables->population()},
                              {"chatModel", &tables->lobbyChat()},
                              {"handHistoryModel", &tables->hands()},
                              {"tableChatModel", &tables->tableChat()},
                              {"iconGridModel", &tables->emoticonGrid()},
                              {"iconTabModel", &tables->emoticonTabs()},
                              {"menu1", &tables->menu1()},
                              {"menu2", &tables->menu2()},
                              {"friendsMenu", &tables->friendsMenu()}};
        if (!shell->load(true, laterPages()))
            return false;
        shell->engine->addImageProvider(QStringLiteral("zanGameImage"), new BlankCanvas);
        ZANPageObjects objects;
        objects.tableModel = room.model;
        objects.lobby = room.lobby;
        objects.friends = friends.get();
        objects.gameImages = room.provider;
        attachMainPage(*shell->root(), objects, QUrl(QStringLiteral("http://127.0.0.1:18427/")));
        // The login information said the client is current.
        shell->root()->setProperty("bannerVisible", false);
        // Tall enough for the longest menu.
        shell->window->setHeight(1000);
        return QTest::qWaitFor([this] { return pageAtRest(shell->currentPage()); }, kWaitMs);
    }

    void stopWorld()
    {
        site.whileWaiting = nullptr;
        site.onCallGame = nullptr;
        if (friends)
            friends->setQMLInterface(nullptr);
        if (room.lobby)
            room.lobby->setQMLInterface(room.root);
        if (room.provider)
            room.provider->qmlRoot = room.root;
        shell.reset();
        if (friends)
            friends->logout();
        room.tearDown();
        friends.reset();
        friendsServer.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // ---- the window

    QQuickItem* current() const { return shell->currentPage(); }
    static QString typeOf(QQuickItem* page) { return page ? page->property("windowType").toString() : QString(); }
    QQuickItem* pageWhere(const std::function<bool(QQuickItem*)>& test) const { return shell->findPage(test); }
    QQuickItem* pageOfType(const QString& windowType) const
    {
        return pageWhere([&](QQuickItem* p) { return typeOf(p) == windowType; });
    }
    QQuickItem* listingsPage() const { return shell->pageAt(0); }
    QQuickItem* friendsPage() const { return shell->pageAt(1); }
    QQuickItem* lobbyPage() const { return pageOfType(QStringLiteral("Lobby")); }
    QQuickItem* chatPage(uint32_t id1, int id2) const
    {
        return pageWhere([&](QQuickItem* p) {
            return typeOf(p) == QLatin1String("Chat") && qint64(p->property("chatID1").toDouble()) == qint64(id1)
                   && p->property("chatID2").toInt() == id2;
        });
    }
    QQuickItem* tablePage(int table) const
    {
        return pageWhere([&](QQuickItem* p) {
            return typeOf(p) == QLatin1String("Table") && p->property("tableNum").toInt() == table;
        });
    }
    QList<QQuickItem*> pagesOfType(const QString& windowType) const
    {
        QList<QQuickItem*> out;
        for (int i = 0; i < shell->pageCount(); ++i) {
            QQuickItem* p = shell->pageAt(i);
            if (p && typeOf(p) == windowType)
                out << p;
        }
        return out;
    }
    QQuickItem* pageItem(QQuickItem* page, const char* name) const
    {
        return page ? QmlShell::findItem(page, QString::fromLatin1(name)) : nullptr;
    }
    QObject* pageChild(QQuickItem* page, const char* name) const
    {
        return page ? page->findChild<QObject*>(QString::fromLatin1(name)) : nullptr;
    }

    // The page an emoticon picker adds its codes to, by the picker's own
    // account of who opened it; null when that page is not on the stack.
    QQuickItem* pickerPage(QObject* picker) const
    {
        const int table = picker->property("tableNum").toInt();
        if (table == 0)
            return lobbyPage();
        if (table > 0)
            return tablePage(table);
        return chatPage(uint32_t(qint64(picker->property("chatID1").toDouble())), picker->property("chatID2").toInt());
    }
    static bool isPicker(QObject* overlay)
    {
        return overlay && overlay->property("pageType").toString() == QLatin1String("imageView");
    }

    virtual ~WholeWindow() = default;

    // In the room, and not on the way in.
    virtual bool roomIn() const { return room.lobby && room.lobby->lobbyComm() && room.lobby->lobbyInitialized; }

    // Whether the page has come to rest in the window: the stack stands on
    // it and it covers the window.
    bool pageAtRest(QQuickItem* page) const
    {
        if (!page || !page->isVisible() || QmlShell::inTransition(page))
            return false;
        const QRectF rect = shell->sceneRect(page);
        return qAbs(rect.left()) < 0.5 && qAbs(rect.top()) < 0.5 && qAbs(rect.width() - shell->window->width()) < 0.5;
    }

    // ---- the servers' events taken

    // The room's events have all reached the window: a marker member comes
    // (or goes) after them. Empty when they have, else what went wrong.
    QString roomMarked()
    {
        using namespace wholewindow;
        if (!roomIn())
            return QString();
        const bool in = !roomMarkerIn;
        const ServerEvent marker = in ? RoomRows::memberEntry(QStringLiteral("marker"), kRoomMarker)
                                      : ServerEvent{ZAN_EngineCmd::UserExited, "SL", json({"marker", int(kRoomMarker)})};
        if (!room.server->inject(marker))
            return QStringLiteral("the room cannot send");
        if (!QTest::qWaitFor([&] { return !roomIn() || room.model->inLobby(kRoomMarker) == in; }, kWaitMs))
            return QStringLiteral("the window never took the room's marker");
        roomMarkerIn = in;
        QCoreApplication::sendPostedEvents(room.lobby);
        QCoreApplication::sendPostedEvents(&room.lobby->tableGames());
        return QString();
    }

    // The friends server's events have all reached the window: the
    // member's own status comes after them. Empty when they have.
    QString friendsMarked()
    {
        using namespace wholewindow;
        if (!friends->isLoggedIn() || !friends->friendsComm())
            return QString();
        shell->root()->setProperty("onlineStatus", QString());
        if (!friendsServer->inject(ZAN_ServerCmd::Status, "LW", json({int(kMe), 16})))
            return QStringLiteral("the friends server cannot send");
        if (!QTest::qWaitFor([this] { return shell->prop("onlineStatus").toString() == QLatin1String("Online"); },
                             kWaitMs))
            return QStringLiteral("the window never took the friends server's marker");
        return QString();
    }

    QString friendsSend(const QList<ServerEvent>& events)
    {
        for (const ServerEvent& event : events) {
            if (!friendsServer->inject(event))
                return QStringLiteral("the friends server cannot send");
        }
        return friendsMarked();
    }

    QString roomSend(const QList<ServerEvent>& events)
    {
        for (const ServerEvent& event : events) {
            if (!room.server->inject(event))
                return QStringLiteral("the room cannot send");
        }
        return roomMarked();
    }
};
