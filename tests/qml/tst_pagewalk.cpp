// A seeded random walk through the whole window: the real main window with
// all its real pages, over the real lobby window and table model (logged
// in to the in-process scripted room, with recording games) and the real
// friends window (logged in to the in-process scripted friends server).
// Each step is drawn from what is possible in the state the window is in:
// the member opens and answers the prompts, flags, about and options
// pages, by their buttons and by Return, sends lines, opens pickers,
// enters and leaves the room (also in the middle of the room's waits, from
// inside them), sits, watches and leaves tables and opens, switches and
// ends chats; the servers send first lines, grant his talk requests,
// change conferences, flag him, put him out, drop the line, refuse or
// never answer an entry, close his table and boot him.
//
// After every step, those inside a wait too, the window must hold:
// - the page shown is visible and has come to rest inside the window;
// - every prompt, flag, about or options page on the stack is the page
//   shown or one the page shown returns to through the chain it was
//   opened from: nothing takes the window from a dialog page but a flag
//   or a game's dialog page, shown over it;
// - the counters, the chat list and lobbyOpened say what the stack holds;
// - nothing logged a warning;
// - a menu of the lobby page he opened stays open while he is on the page;
// and a dialog page the member closes hands him back to the page it was
// opened from (while that page is there), and a chat he asked for shows
// when its grant comes unless he is on a dialog page then (it waits,
// listed). Which page opened which is the walk's own account, kept from
// what it saw after each step.
//
// A failure names the seed and lists the steps taken; the same seed takes
// the same steps. The seeds and the number of steps of each walk may be
// set for a long run: ZAN_WALK_SEEDS="1-200" (a list of numbers and
// ranges), ZAN_WALK_STEPS=400.

#include "blankcanvas.h"
#include "modelrows.h"
#include "qmlharness.h"
#include "roomrows.h"
#include "scriptedserver.h"
#include "stackaccount.h"

#include "zan_friendscomm.h"
#include "zan_protocol.h"
#include "zanmobilefriends.h"
#include "zanstartup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <random>

namespace {

constexpr uint32_t kMe = RoomRows::kMe;
constexpr uint16_t kFriendsPort = 1999;
constexpr uint16_t kRoomPort = 2001;
// A bound far above what any step needs on a busy machine; a wait ends as
// soon as its state holds.
constexpr int kWaitMs = 30000;
// The room entry with its steps inside the waits.
constexpr int kEntryWaitMs = 300000;
// Every right but staff and the invisible entry (which asks a question).
constexpr uint32_t kRoomRights = 0x3FFFFBFFu;
// The friends server's grant: its own bit, chat, status, friends, where-is
// and the broadcasts.
constexpr uint32_t kFriendsGrant = 0x1 | 0x10 | 0x20 | 0x80 | 0x100 | 0x08000000;
constexpr uint32_t kZed = 0x5f;
constexpr uint32_t kFirstConference = 0x7001;
// A member of the room who comes and goes to mark that the window has
// taken everything the room sent before him.
constexpr uint32_t kRoomMarker = 0x777;

const QString kRoomName = QStringLiteral("Cribbage Club");

// The member's friends, who are also in the room: ann idle, bob and carol
// playing at table 1, dan waiting at table 2 for a second player.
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

QString json(const QJsonArray& items)
{
    return QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact));
}

const Member* memberNamed(const QString& name)
{
    for (const Member& m : kMembers) {
        if (name == QLatin1String(m.name))
            return &m;
    }
    return nullptr;
}

const Member* memberWithId(uint32_t id)
{
    for (const Member& m : kMembers) {
        if (m.id == id)
            return &m;
    }
    return nullptr;
}

// The draws of a walk: the standard generator's raw numbers, which every
// library gives alike for a seed, reduced by our own modulo.
class Draws
{
public:
    explicit Draws(uint32_t seed)
        : m_generator(seed)
    {
    }
    int below(int n) { return n <= 1 ? 0 : int(m_generator() % uint32_t(n)); }

private:
    std::mt19937 m_generator;
};

// "1,2,5-9": the seeds of a long run.
QList<uint> seedsFrom(const QString& text)
{
    QList<uint> seeds;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString range = part.trimmed();
        const int dash = range.indexOf(QLatin1Char('-'));
        if (dash < 0) {
            seeds << range.toUInt();
            continue;
        }
        const uint first = range.left(dash).toUInt();
        const uint last = range.mid(dash + 1).toUInt();
        for (uint s = first; s <= last && seeds.size() < 100000; ++s)
            seeds << s;
    }
    return seeds;
}

// What a step is: who takes it, what he does, how likely it is, and the
// doing, which answers false once it has said what went wrong.
struct Choice
{
    QString who;
    QString what;
    int weight = 1;
    std::function<bool()> run;
};

// How the room answers an entry the member starts.
enum class Entry { TakesIn, Refuses, NeverAnswers, DropsTheLine, SiteSaysBlocked, SiteCheckTimesOut };

// A page the walk has seen on the stack: what it is and, for a dialog
// page, the page shown when it appeared (its opener).
struct Seen
{
    QPointer<QQuickItem> page;
    QString windowType;
    QString name;
    int opener = 0;
    // Whether the opener is still the page it was opened from (not one it
    // returns to in that page's place).
    bool openerItself = true;
};

} // namespace

class TestPageWalk : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_store;
    std::unique_ptr<ScriptedServer> friendsServer;
    RoomRows room;
    std::unique_ptr<ZANMobileFriends> friends;
    std::unique_ptr<QmlShell> shell;
    StandInSiteModel site;
    QStringList warnings;

    // ---- the walk's state

    std::unique_ptr<Draws> draws;
    uint seed = 0;
    QStringList steps;          // "12 member: ...", in order
    QString failure;            // the first thing that went wrong
    bool ended = false;         // the walk cannot go on (the member was booted)
    int inside = 0;             // steps running inside a wait
    QString insideContext;      // "during the site's room check", ...

    // The pages seen, by the serial the walk gave each.
    QHash<int, Seen> seen;
    int nextSerial = 1;
    int lastShown = 0;

    // Talks he asked for that the friends server has not granted yet, by
    // name, in the order asked.
    QStringList pendingGrants;
    // What the room owes him for his seat requests: what it says and does.
    struct Echo
    {
        QString what;
        QList<ServerEvent> events;
        int table = 0;
    };
    QList<Echo> pendingEchoes;
    uint32_t nextConference = kFirstConference;
    bool roomMarkerIn = false;
    bool friendsBooted = false;
    int stepCount = 0;
    // A menu of the lobby page the member opened and looks at: it stays
    // open until he closes it or leaves the page.
    QPointer<QObject> heldMenu;
    QPointer<QQuickItem> heldMenuPage;
    QString heldMenuName;

    // The room entry under way, from the click to its end.
    struct EntryUnderWay
    {
        Entry outcome = Entry::TakesIn;
        int siteSteps = 0;
        int roomSteps = 0;
        bool siteCheckRan = false;
        bool roomWaitRan = false;
        int tries = 0;
    };
    std::unique_ptr<EntryUnderWay> entry;

    // ---- the world

    bool startWorld()
    {
        friendsServer = std::make_unique<ScriptedServer>(kFriendsPort);
        room.setUp(2, kRoomPort);
        room.model->menu1().setUrlOpener([](const QUrl&) { return true; });
        room.model->menu2().setUrlOpener([](const QUrl&) { return true; });
        friends = std::make_unique<ZANMobileFriends>();
        friends->setSoundPlayer([](const QUrl&) {});
        room.model->connectFriendsList(friends.get());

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
        site.addRoom(kRoomName, QString::number(kRoomPort), QStringLiteral("Vodizezo2"), QStringLiteral("127.0.0.1"), 1,
                     4, QStringLiteral("-fast"));
        site.onCallGame = [](const QString& port, const QString&) { settings.setPortToInit(port.toInt()); };
        site.whileWaiting = [this] { duringSiteCheck(); };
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
        collectWarningsInto(nullptr);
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

    // ---- failing

    bool fail(const QString& what)
    {
        if (failure.isEmpty())
            failure = QStringLiteral("after step %1: %2").arg(steps.size()).arg(what);
        return false;
    }

    QString report() const
    {
        QString text = QStringLiteral("seed %1 (replay: ZAN_WALK_SEEDS=%1 ZAN_WALK_STEPS=%2), %3\nsteps taken:\n")
                           .arg(seed)
                           .arg(stepCount)
                           .arg(failure);
        for (const QString& step : steps)
            text += QStringLiteral("  ") + step + QLatin1Char('\n');
        return text;
    }

    // ---- the window

    QQuickItem* current() const { return shell->currentPage(); }
    QString typeOf(QQuickItem* page) const { return page ? page->property("windowType").toString() : QString(); }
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

    bool roomIn() const { return room.lobby && room.lobby->lobbyComm() && room.lobby->lobbyInitialized && !entry; }

    // Whether the page has come to rest in the window: the stack has slid
    // to it and it covers the window.
    bool pageAtRest(QQuickItem* page) const
    {
        if (!page || !page->isVisible() || QmlShell::inTransition(page))
            return false;
        const QRectF rect = shell->sceneRect(page);
        return qAbs(rect.left()) < 0.5 && qAbs(rect.top()) < 0.5 && qAbs(rect.width() - shell->window->width()) < 0.5;
    }

    bool nextFrame()
    {
        QSignalSpy frames(shell->window, &QQuickWindow::frameSwapped);
        shell->window->update();
        return frames.wait(kWaitMs) || fail(QStringLiteral("the window drew no frame"));
    }

    // An overlay's frame that covers the point, if any.
    bool covered(const QPointF& scenePoint) const
    {
        for (QObject* o : shell->overlays()) {
            auto* overlay = qobject_cast<QQuickItem*>(o);
            if (!overlay || !overlay->isVisible())
                continue;
            for (const char* frame : {"frame", "pickerFrame"}) {
                QQuickItem* f = QmlShell::findItem(overlay, QString::fromLatin1(frame));
                if (f && f->isVisible() && shell->sceneRect(f).contains(scenePoint))
                    return true;
            }
        }
        return false;
    }

    bool inWindow(QQuickItem* item) const
    {
        const QRectF inside(0, 0, shell->window->width(), shell->window->height());
        return inside.contains(shell->sceneRect(item).center());
    }

    // A click as the member's: once the item has come into the window and
    // nothing lies over it.
    bool click(QQuickItem* item, const QString& what)
    {
        QPointer<QQuickItem> target(item);
        if (!target)
            return fail(what + QStringLiteral(" is not there"));
        if (!nextFrame())
            return false;
        if (!QTest::qWaitFor([&] { return !target || (!QmlShell::inTransition(target) && inWindow(target)); }, kWaitMs)
            || !target)
            return fail(what + QStringLiteral(" never came into the window"));
        const QPointF centre = shell->sceneRect(target).center();
        if (covered(centre) && !isOverlayItem(target))
            return fail(what + QStringLiteral(" lies under a box"));
        shell->click(centre);
        return true;
    }

    bool isOverlayItem(QQuickItem* item) const
    {
        for (QObject* o : shell->overlays()) {
            for (QQuickItem* p = item; p; p = p->parentItem()) {
                if (p == o)
                    return true;
            }
        }
        return false;
    }

    // The member types into a field: what he types replaces what it held.
    static void type(QQuickItem* field, const QString& text) { field->setProperty("text", text); }

    // The window takes the keys: a widget window of the program (a box of
    // the lobby's, say) may have taken them, and the member clicks back
    // into the main window first.
    bool activeWindow()
    {
        if (shell->window->isActive())
            return true;
        shell->window->requestActivate();
        return QTest::qWaitForWindowActive(shell->window, kWaitMs)
               || fail(QStringLiteral("the main window never took the keys back"));
    }

    bool pressReturnIn(QQuickItem* field, const QString& what)
    {
        QPointer<QQuickItem> target(field);
        if (!target)
            return fail(what + QStringLiteral(" is not there"));
        if (!activeWindow())
            return false;
        target->forceActiveFocus();
        if (!QTest::qWaitFor([&] { return !target || target->hasActiveFocus(); }, kWaitMs) || !target)
            return fail(what + QStringLiteral(" never took the keys"));
        QTest::keyClick(shell->window, Qt::Key_Return);
        return true;
    }

    // ---- menus

    static QList<QQuickItem*> entriesOf(QObject* menu)
    {
        QList<QQuickItem*> out;
        const int count = menu->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem* entry = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, i));
            if (entry && entry->inherits("QQuickMenuItem"))
                out << entry;
        }
        return out;
    }

    // The entries the member may choose in an open menu: shown, enabled and
    // in the window.
    QList<QQuickItem*> choosable(QObject* menu) const
    {
        QList<QQuickItem*> out;
        for (QQuickItem* entry : entriesOf(menu)) {
            if (entry->isVisible() && entry->isEnabled() && entry->height() > 0 && inWindow(entry))
                out << entry;
        }
        return out;
    }

    // Clicks the word that opens the menu and waits until it is open and
    // laid out.
    bool openMenu(QQuickItem* word, QObject* menu, const QString& what)
    {
        if (!menu)
            return fail(QStringLiteral("no menu ") + what);
        return click(word, what) && menuOpened(menu, what);
    }

    bool closeMenu(QObject* menu)
    {
        QMetaObject::invokeMethod(menu, "close");
        return QTest::qWaitFor([menu] { return !menu->property("visible").toBool(); }, kWaitMs)
               || fail(QStringLiteral("a menu does not close"));
    }

    // Opens the menu, draws one of the entries that pass the test and are
    // choosable, and clicks it; with none, closes the menu again.
    bool chooseIn(QQuickItem* word, QObject* menu, const QString& what,
                  const std::function<bool(QQuickItem*)>& wanted)
    {
        return openMenu(word, menu, what) && chooseInOpen(menu, what, wanted);
    }

    // In a menu that has opened and is laid out: one of the choosable
    // entries that pass the test, drawn and clicked; with none, the menu
    // closed again.
    bool chooseInOpen(QObject* menu, const QString& what, const std::function<bool(QQuickItem*)>& wanted)
    {
        QList<QQuickItem*> options;
        for (QQuickItem* entry : choosable(menu)) {
            if (wanted(entry))
                options << entry;
        }
        if (options.isEmpty()) {
            detail(QStringLiteral(" (nothing to choose)"));
            return closeMenu(menu);
        }
        QQuickItem* chosen = options.at(draws->below(options.size()));
        const QString text = chosen->property("text").toString();
        detail(QStringLiteral(" > ") + text);
        QPointer<QObject> open(menu);
        if (!click(chosen, text))
            return false;
        // A chosen entry closes its menu (an entry that opens another menu
        // leaves that one open).
        return QTest::qWaitFor([&] { return !open || !open->property("opened").toBool(); }, kWaitMs)
               || fail(QStringLiteral("the menu %1 stays open after %2").arg(what, text));
    }

    // A menu another click opened (a table's seat menu, a menu's submenu),
    // once it is open and laid out.
    bool menuOpened(QObject* menu, const QString& what)
    {
        if (!QTest::qWaitFor([menu] { return menu->property("opened").toBool(); }, kWaitMs))
            return fail(QStringLiteral("the menu %1 does not open").arg(what));
        return nextFrame();
    }

    static bool named(QQuickItem* entry, const QStringList& names)
    {
        return names.contains(entry->objectName()) || names.contains(entry->property("text").toString());
    }

    QObject* pageChild(QQuickItem* page, const char* name) const
    {
        return page ? page->findChild<QObject*>(QString::fromLatin1(name)) : nullptr;
    }
    QQuickItem* pageItem(QQuickItem* page, const char* name) const
    {
        return page ? QmlShell::findItem(page, QString::fromLatin1(name)) : nullptr;
    }

    // Any popup menu left open, closed: a step never leaves one open.
    bool menusClosed()
    {
        QList<QObject*> popups = shell->window->contentItem()->findChildren<QObject*>();
        for (int i = 0; i < shell->pageCount(); ++i)
            popups << shell->pageAt(i)->findChildren<QObject*>();
        for (QObject* popup : qAsConst(popups)) {
            if (popup != heldMenu && popup->inherits("QQuickMenu") && popup->property("opened").toBool())
                return fail(QStringLiteral("a menu (%1) was left open").arg(popup->objectName()));
        }
        return true;
    }

    // The menu the member looks at stays open while he is on its page. One
    // whose page was taken from under it may close or stay; he closes it
    // himself then.
    bool heldMenuStays()
    {
        if (!heldMenu)
            return true;
        const bool open = heldMenu->property("opened").toBool();
        if (!heldMenuPage || current() != heldMenuPage) {
            heldMenuPage = nullptr;
            if (!open)
                heldMenu = nullptr;
            return true;
        }
        if (open)
            return true;
        const QString name = heldMenuName;
        heldMenu = nullptr;
        return fail(QStringLiteral("the %1 menu he opened on the lobby page closed by itself").arg(name));
    }

    // ---- the log

    void detail(const QString& more)
    {
        if (steps.isEmpty())
            return;
        steps.last() += more;
        qInfo("walk of seed %u:   %s", seed, qPrintable(more));
    }

    // ---- settling after a step

    // The friends server has read everything the window sent: his talk
    // requests wait for their grants.
    bool friendsRead()
    {
        ZAN_FriendsComm* comm = friends ? friends->friendsComm() : nullptr;
        if (!comm || !friends->isLoggedIn())
            return true;
        const QStringList read = friendsServer->takeRequestsUpToMark(*comm, kWaitMs);
        if (read.size() == 1 && read.first().startsWith(QLatin1String("no mark")))
            return fail(QStringLiteral("the friends server never read the mark: ") + read.first());
        static const QRegularExpression byNick(QStringLiteral("^874 S:(.*)$"));
        static const QRegularExpression byId(QStringLiteral("^870 L:0x([0-9a-f]+)$"));
        for (const QString& request : read) {
            QRegularExpressionMatch m = byNick.match(request);
            if (m.hasMatch()) {
                pendingGrants << m.captured(1);
                continue;
            }
            m = byId.match(request);
            if (m.hasMatch()) {
                if (const Member* who = memberWithId(m.captured(1).toUInt(nullptr, 16)))
                    pendingGrants << QString::fromLatin1(who->name);
            }
        }
        return true;
    }

    // The room has read everything the window sent: his seat requests wait
    // for their answers.
    bool roomRead()
    {
        // A room that ended owes him nothing.
        if (!entry && !room.lobby->lobbyComm())
            pendingEchoes.clear();
        if (!roomIn() || !room.lobby->loggedIn)
            return true;
        const QStringList read = room.server->takeRequestsUpToMark(*room.lobby->lobbyComm(), kWaitMs);
        if (read.size() == 1 && read.first().startsWith(QLatin1String("no mark")))
            return fail(QStringLiteral("the room never read the mark: ") + read.first());
        static const QRegularExpression sit(QStringLiteral("^425 W:(\\d+),(\\d+) "));
        static const QRegularExpression start(QStringLiteral("^427 W:(\\d+),(\\d+) "));
        static const QRegularExpression leave(QStringLiteral("^426 W:(\\d+) "));
        for (const QString& request : read) {
            QRegularExpressionMatch m = sit.match(request);
            if (m.hasMatch()) {
                const int table = m.captured(1).toInt();
                const int seat = int(int16_t(m.captured(2).toUInt()));
                pendingEchoes << Echo{seat < 0 ? QStringLiteral("has him watch table %1").arg(table)
                                               : QStringLiteral("seats him at table %1, seat %2").arg(table).arg(seat),
                                      {{ZAN_ServerCmd::Sit, "L2W", json({int(kMe), table, m.captured(2).toInt()}), kMe}},
                                      table};
                continue;
            }
            m = start.match(request);
            if (m.hasMatch()) {
                const int table = m.captured(1).toInt();
                const int seat = m.captured(2).toInt();
                // Both players have said Start: the game begins.
                pendingEchoes << Echo{QStringLiteral("starts his game at table %1").arg(table),
                                      {{ZAN_ServerCmd::ThumbsUp, "L2W", json({int(kMe), table, seat}), kMe},
                                       {ZAN_ServerCmd::StartGame, "L2W", json({int(kMe), table, seat}), kMe}},
                                      table};
                continue;
            }
            m = leave.match(request);
            if (m.hasMatch()) {
                const int table = m.captured(1).toInt();
                pendingEchoes << Echo{QStringLiteral("stands him up from table %1, as he asked").arg(table),
                                      {{ZAN_ServerCmd::Unsit, "LW", json({int(kMe), table}), kMe}},
                                      table};
            }
        }
        return true;
    }

    // Everything the step set going has happened: the events it posted are
    // handled, the window has drawn and the page shown has come to rest.
    bool settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        if (!nextFrame())
            return false;
        QPointer<QQuickItem> shown = current();
        if (!QTest::qWaitFor([&] { return pageAtRest(current()); }, kWaitMs)) {
            QQuickItem* page = current();
            return fail(QStringLiteral("the page shown (%1) never came to rest in the window: %2 at %3,%4")
                            .arg(nameOf(page), page && page->isVisible() ? QStringLiteral("visible")
                                                                         : QStringLiteral("hidden"))
                            .arg(page ? shell->sceneRect(page).left() : -1)
                            .arg(page ? shell->sceneRect(page).top() : -1));
        }
        return true;
    }

    // The room's events have all reached the window: a marker member comes
    // (or goes) after them.
    bool roomSettled()
    {
        if (!roomIn())
            return true;
        const bool in = !roomMarkerIn;
        const ServerEvent marker = in ? RoomRows::memberEntry(QStringLiteral("marker"), kRoomMarker)
                                      : ServerEvent{ZAN_EngineCmd::UserExited, "SL", json({"marker", int(kRoomMarker)})};
        if (!room.server->inject(marker))
            return fail(QStringLiteral("the room cannot send"));
        if (!QTest::qWaitFor([&] { return !roomIn() || room.model->inLobby(kRoomMarker) == in; }, kWaitMs))
            return fail(QStringLiteral("the window never took the room's marker"));
        roomMarkerIn = in;
        QCoreApplication::sendPostedEvents(room.lobby);
        QCoreApplication::sendPostedEvents(&room.lobby->tableGames());
        return true;
    }

    // The friends server's events have all reached the window: the
    // member's own status comes after them.
    bool friendsSettled()
    {
        if (!friends->isLoggedIn() || !friends->friendsComm())
            return true;
        shell->root()->setProperty("onlineStatus", QString());
        if (!friendsServer->inject(ZAN_ServerCmd::Status, "LW", json({int(kMe), 16})))
            return fail(QStringLiteral("the friends server cannot send"));
        return QTest::qWaitFor([this] { return shell->prop("onlineStatus").toString() == QLatin1String("Online"); },
                               kWaitMs)
               || fail(QStringLiteral("the window never took the friends server's marker"));
    }

    // ---- the walk's account of the pages

    QString nameOf(QQuickItem* page) const
    {
        if (!page)
            return QStringLiteral("no page");
        const QVariant serial = page->property("walkSerial");
        if (serial.isValid() && seen.contains(serial.toInt()))
            return seen.value(serial.toInt()).name;
        return describe(page);
    }

    QString describe(QQuickItem* page) const
    {
        const QString type = typeOf(page);
        if (type == QLatin1String("Listings"))
            return QStringLiteral("the room listings");
        if (type == QLatin1String("Friends"))
            return QStringLiteral("the friends page");
        if (type == QLatin1String("Lobby"))
            return QStringLiteral("the lobby page");
        if (type == QLatin1String("Table"))
            return QStringLiteral("table %1's game page").arg(page->property("tableNum").toInt());
        if (type == QLatin1String("Chat")) {
            const qint64 id = qint64(page->property("chatID1").toDouble());
            const Member* who = memberWithId(uint32_t(id));
            if (page->property("chatID2").toInt() == 0 && who)
                return QStringLiteral("the chat with %1").arg(QLatin1String(who->name));
            return QStringLiteral("the conference 0x%1").arg(id, 0, 16);
        }
        const QString pageType = page->property("pageType").toString();
        if (pageType == QLatin1String("Enter Text"))
            return QStringLiteral("the prompt \"%1\"").arg(shell->prop("questionTitle").toString());
        if (pageType == QLatin1String("Flag"))
            return QStringLiteral("the flag \"%1\"").arg(page->property("flagMessageBody").toString());
        return QStringLiteral("the %1 page").arg(pageType);
    }

    int serialOf(QQuickItem* page) const
    {
        const QVariant serial = page ? page->property("walkSerial") : QVariant();
        return serial.isValid() ? serial.toInt() : 0;
    }

    QString nameOfSerial(int serial) const
    {
        return seen.contains(serial) ? seen.value(serial).name : QStringLiteral("a page gone");
    }

    // New pages get their serial (a dialog page its opener: the page shown
    // at the last look); for a page gone, the pages opened from it are now
    // opened from its own opener.
    void updateAccount()
    {
        QSet<int> onStack;
        int opener = lastShown;
        for (int i = 0; i < shell->pageCount(); ++i) {
            QQuickItem* page = shell->pageAt(i);
            if (!page)
                continue;
            int serial = serialOf(page);
            if (!serial) {
                serial = nextSerial++;
                page->setProperty("walkSerial", serial);
                Seen entry;
                entry.page = page;
                entry.windowType = typeOf(page);
                entry.name = describe(page);
                if (entry.windowType == QLatin1String("Dialog")) {
                    entry.opener = opener;
                    entry.name += QStringLiteral(" (opened over %1)").arg(nameOfSerial(opener));
                    opener = serial;
                }
                seen.insert(serial, entry);
            } else if (typeOf(page) != QLatin1String("Dialog")) {
                // A chat that became a conference is named anew.
                seen[serial].name = describe(page);
            }
            onStack.insert(serial);
        }
        const QList<int> known = seen.keys();
        for (int serial : known) {
            if (onStack.contains(serial))
                continue;
            const int openerOfGone = seen.value(serial).opener;
            for (auto it = seen.begin(); it != seen.end(); ++it) {
                if (it->opener == serial) {
                    it->opener = openerOfGone;
                    it->openerItself = false;
                }
            }
            seen.remove(serial);
        }
        lastShown = serialOf(current());
    }

    // The rule of the dialog pages: when any is on the stack, the page
    // shown is one, and they are the chain the page shown returns through.
    QString dialogProblem() const
    {
        QSet<int> dialogs;
        for (auto it = seen.constBegin(); it != seen.constEnd(); ++it) {
            if (it->windowType == QLatin1String("Dialog"))
                dialogs.insert(it.key());
        }
        if (dialogs.isEmpty())
            return QString();
        const int shown = serialOf(current());
        QSet<int> chain;
        for (int at = shown; at && seen.value(at).windowType == QLatin1String("Dialog") && !chain.contains(at);
             at = seen.value(at).opener)
            chain.insert(at);
        QStringList lost;
        for (int serial : dialogs) {
            if (!chain.contains(serial))
                lost << nameOfSerial(serial);
        }
        if (lost.isEmpty())
            return QString();
        lost.sort();
        return QStringLiteral("out of reach on the stack: %1; the page shown is %2 (expected: every prompt, flag, "
                              "about or options page on the stack is the page shown or one it returns to)")
            .arg(lost.join(QStringLiteral(", ")), nameOf(current()));
    }

    // Everything that must hold after a step. After the member's, both
    // servers have read what the window sent (what the window sends on a
    // server's event is read with his next step).
    bool holds(bool memberStep)
    {
        if (!failure.isEmpty())
            return false;
        if (!settle() || (memberStep && !(friendsRead() && roomRead())))
            return false;
        updateAccount();
        if (!heldMenuStays() || !menusClosed())
            return false;
        // The offscreen platform's word about the widget windows is not
        // the program's.
        warnings.removeAll(QStringLiteral("This plugin does not support propagateSizeHints()"));
        const QString problem = stackProblem(*shell, warnings);
        if (!problem.isEmpty())
            return fail(problem);
        const QString dialogs = dialogProblem();
        if (!dialogs.isEmpty())
            return fail(dialogs);
        return true;
    }

    // ---- taking steps

    // A step in the log, and on the test's output as it begins: a walk
    // that crashes still says where it was.
    void logStep(const QString& line)
    {
        steps << QStringLiteral("%1 ").arg(steps.size() + 1) + line;
        qInfo("walk of seed %u: %s", seed, qPrintable(steps.last()));
    }

    bool take(const Choice& choice)
    {
        logStep(QStringLiteral("%1%2: %3")
                    .arg(choice.who, inside ? QStringLiteral(" (") + insideContext + QLatin1Char(')') : QString(),
                         choice.what));
        if (!choice.run())
            return false;
        return holds(choice.who == QLatin1String("member"));
    }

    bool takeOne()
    {
        const QList<Choice> possible = choices();
        if (possible.isEmpty())
            return fail(QStringLiteral("nothing is possible"));
        int total = 0;
        for (const Choice& c : possible)
            total += c.weight;
        int at = draws->below(total);
        for (const Choice& c : possible) {
            if (at < c.weight)
                return take(c);
            at -= c.weight;
        }
        return take(possible.last());
    }

    // Steps inside a wait: the member goes on while the window waits.
    void stepsInside(int count, const QString& context)
    {
        const QString outer = insideContext;
        ++inside;
        insideContext = context;
        for (int i = 0; i < count && failure.isEmpty() && !ended; ++i)
            takeOne();
        insideContext = outer;
        --inside;
    }

    // ---- what is possible

    QList<Choice> choices()
    {
        QList<Choice> out;
        memberChoices(out);
        friendsServerChoices(out);
        if (roomIn())
            roomChoices(out);
        return out;
    }

    void add(QList<Choice>& out, const QString& who, const QString& what, int weight, std::function<bool()> run)
    {
        if (weight > 0)
            out << Choice{who, what, weight, std::move(run)};
    }

    void memberChoices(QList<Choice>& out)
    {
        const QString me = QStringLiteral("member");
        if (heldMenu) {
            add(out, me, QStringLiteral("closes the %1 menu").arg(heldMenuName), 3, [this] {
                QPointer<QObject> menu(heldMenu);
                heldMenu = nullptr;
                if (!activeWindow())
                    return false;
                // By Escape while the menu has the keys; a page that came
                // since may have taken them: a click beside the menu then.
                if (menu->property("activeFocus").toBool()) {
                    detail(QStringLiteral(" by Escape"));
                    QTest::keyClick(shell->window, Qt::Key_Escape);
                } else {
                    detail(QStringLiteral(" by a click beside it"));
                    QMetaObject::invokeMethod(menu, "close");
                }
                return QTest::qWaitFor([&] { return !menu || !menu->property("opened").toBool(); }, kWaitMs)
                       || fail(QStringLiteral("the menu stays open"));
            });
            return;
        }
        const QList<QObject*> overlays = shell->overlays();
        if (!overlays.isEmpty()) {
            overlayChoices(out, overlays.last());
            return;
        }
        QQuickItem* page = current();
        const QString type = typeOf(page);
        if (type == QLatin1String("Listings")) {
            add(out, me, QStringLiteral("listings > Friends"), 3,
                [this] { return click(pageItem(listingsPage(), "friendsButton"), QStringLiteral("Friends")); });
            if (!inside && !entry && !roomIn() && !room.lobby->lobbyComm() && !shell->prop("bannerVisible").toBool())
                add(out, me, QStringLiteral("listings > ") + kRoomName, 8, [this] { return enterTheRoom(); });
        } else if (type == QLatin1String("Friends")) {
            friendsPageChoices(out);
        } else if (type == QLatin1String("Lobby")) {
            lobbyPageChoices(out);
        } else if (type == QLatin1String("Table")) {
            gamePageChoices(out, page);
        } else if (type == QLatin1String("Chat")) {
            chatPageChoices(out, page);
        } else if (type == QLatin1String("Dialog")) {
            dialogPageChoices(out, page);
        }
    }

    void overlayChoices(QList<Choice>& out, QObject* overlay)
    {
        const QString me = QStringLiteral("member");
        QPointer<QQuickItem> top(qobject_cast<QQuickItem*>(overlay));
        if (!top)
            return;
        if (top->property("pageType").toString() == QLatin1String("imageView")) {
            add(out, me, QStringLiteral("picker > Close"), 4,
                [this, top] { return click(pageItem(top, "closeButton"), QStringLiteral("the picker's Close")); });
            add(out, me, QStringLiteral("picker > an icon"), 2, [this, top] { return pickIcon(top); });
            return;
        }
        const QString title = top->property("alertTitle").toString();
        add(out, me, QStringLiteral("box \"%1\" > Okay").arg(title), 6,
            [this, top] { return click(pageItem(top, "okayButton"), QStringLiteral("the box's Okay")); });
        QQuickItem* chat = pageItem(top, "chatButton");
        if (chat && chat->isVisible())
            add(out, me, QStringLiteral("box \"%1\" > Start Chat").arg(title), 4,
                [this, top] { return click(pageItem(top, "chatButton"), QStringLiteral("Start Chat")); });
    }

    // One of the first icons the picker shows, as the member picks it.
    bool pickIcon(QQuickItem* picker)
    {
        QPointer<QQuickItem> grid(pageItem(picker, "iconGrid"));
        if (!grid)
            return fail(QStringLiteral("the picker has no icons"));
        if (!QTest::qWaitFor([&] { return !grid || grid->property("count").toInt() > 0; }, kWaitMs) || !grid)
            return fail(QStringLiteral("the picker shows no icon"));
        const int index = draws->below(qMin(8, grid->property("count").toInt()));
        QQuickItem* cell = nullptr;
        if (!QTest::qWaitFor([&] { return !grid || (cell = listRowAt(grid, index)) != nullptr; }, kWaitMs) || !cell)
            return fail(QStringLiteral("the picker lays out no icon %1").arg(index));
        detail(QStringLiteral(" (") + cell->objectName() + QLatin1Char(')'));
        return click(cell, QStringLiteral("an icon"));
    }

    // ---- the friends page

    void friendsPageChoices(QList<Choice>& out)
    {
        const QString me = QStringLiteral("member");
        QQuickItem* page = friendsPage();
        add(out, me, QStringLiteral("friends page > Friends"), 10, [this, page] {
            return chooseIn(pageItem(page, "title_friends"), pageChild(page, "friendsMenu"), QStringLiteral("Friends"),
                            [](QQuickItem* e) {
                                return named(e, {"whereIsText", "multiPick", "talkText", "addFriendText",
                                                 "startGroupText", "deleteGroupText", "broadcastAllFriendsText",
                                                 "broadcastGroupText", "broadcastEveryoneText"});
                            });
        });
        add(out, me, QStringLiteral("friends page > Help"), 3, [this, page] {
            return chooseIn(pageItem(page, "title_help"), pageChild(page, "helpContextMenu"), QStringLiteral("Help"),
                            [](QQuickItem* e) { return named(e, {"helpAboutItem"}); });
        });
        add(out, me, QStringLiteral("friends page > Options"), 3, [this, page] {
            return chooseIn(pageItem(page, "title_options"), pageChild(page, "optionsMenu"), QStringLiteral("Options"),
                            [](QQuickItem* e) { return named(e, {"menuChatOptions"}); });
        });
        if (shell->prop("chatsAvailable").toBool())
            add(out, me, QStringLiteral("friends page > Chats"), 3, [this, page] {
                return chooseIn(pageItem(page, "title_chats"), pageChild(page, "chatsMenu"), QStringLiteral("Chats"),
                                [](QQuickItem*) { return true; });
            });
        for (const Member& m : kMembers) {
            const QString name = QString::fromLatin1(m.name);
            add(out, me, QStringLiteral("friends page > roster > ") + name, 1, [this, name] { return clickRoster(name); });
        }
        add(out, me, QStringLiteral("friends page > ") + (shell->prop("lobbyOpened").toBool() ? QStringLiteral("the lobby")
                                                                                                : QStringLiteral("Lobby Listings")),
            3, [this, page] { return click(pageItem(page, "listingsButtonRect"), QStringLiteral("the lobby button")); });
    }

    bool clickRoster(const QString& name)
    {
        const int row = modelRowOf(friends->friendsModel, friendsList::UserNameRole, name);
        if (row < 0) {
            detail(QStringLiteral(" (not in the roster)"));
            return true;
        }
        if (QString(friendsPage()->property("selectedName").toString()) == name)
            detail(QStringLiteral(" (a second click)"));
        QQuickItem* item = nullptr;
        const int rows = friends->friendsModel.rowCount();
        if (!QTest::qWaitFor(
                [&] {
                    item = QmlShell::listRow(friendsPage(), QStringLiteral("firstTablePopView"), row);
                    return item && QmlShell::listRowsSettled(friendsPage(), QStringLiteral("firstTablePopView"), rows);
                },
                kWaitMs))
            return fail(QStringLiteral("the roster's row of %1 never settled").arg(name));
        return click(item, QStringLiteral("the roster's row of ") + name);
    }

    // ---- the lobby page

    void lobbyPageChoices(QList<Choice>& out)
    {
        const QString me = QStringLiteral("member");
        QQuickItem* page = lobbyPage();
        add(out, me, QStringLiteral("lobby > Lobby"), 4, [this, page] {
            return chooseIn(pageItem(page, "lobbyMenuWord"), pageChild(page, "lobbyMenu"), QStringLiteral("Lobby"),
                            [](QQuickItem* e) { return named(e, {"Go To Friends", "chatOptionsEntry", "exitEntry"}); });
        });
        add(out, me, QStringLiteral("lobby > Tools"), 4, [this, page] {
            return chooseIn(pageItem(page, "toolsMenuWord"), pageChild(page, "toolsMenu"), QStringLiteral("Tools"),
                            [](QQuickItem* e) { return named(e, {"flagWarningEntry", "Get IP", "Get Ping", "Bad Nick"}); });
        });
        add(out, me, QStringLiteral("lobby > Tools > Friends Menu..."), 2, [this, page] { return lobbyFriendsActions(page); });
        if (shell->prop("chatsAvailable").toBool())
            add(out, me, QStringLiteral("lobby > Chats"), 2, [this, page] {
                return chooseIn(pageItem(page, "chatsMenuWord"), pageChild(page, "chatsMenu"), QStringLiteral("Chats"),
                                [](QQuickItem*) { return true; });
            });
        if (pendingEchoes.isEmpty()) {
            for (int table : {1, 2}) {
                if (seatedElsewhere(table))
                    continue;
                add(out, me, QStringLiteral("lobby > table %1").arg(table), 3,
                    [this, page, table] { return clickTableRow(page, table); });
            }
        }
        for (const Member& m : kMembers) {
            const QString name = QString::fromLatin1(m.name);
            add(out, me, QStringLiteral("lobby > members > ") + name, 1, [this, name] { return clickMemberRow(name); });
        }
        add(out, me, QStringLiteral("lobby > opens a menu and reads it"), 1, [this, page] {
            static const char* const kMenus[][3] = {{"lobbyMenuWord", "lobbyMenu", "Lobby"},
                                                    {"toolsMenuWord", "toolsMenu", "Tools"},
                                                    {"helpMenuWord", "helpMenu", "Help"}};
            const auto& chosen = kMenus[draws->below(3)];
            const QString name = QString::fromLatin1(chosen[2]);
            detail(QStringLiteral(": ") + name);
            QObject* menu = pageChild(page, chosen[1]);
            if (!openMenu(pageItem(page, chosen[0]), menu, name))
                return false;
            heldMenu = menu;
            heldMenuPage = page;
            heldMenuName = name;
            return true;
        });
        lineChoices(out, page, QStringLiteral("lobby"), "chatEntry");
    }

    // Whether the member is at a table other than this one.
    bool seatedElsewhere(int table) const
    {
        for (int t = 1; t <= 3; ++t) {
            if (t != table && room.model->getSeatNumber(t, kMe) != 0)
                return true;
        }
        return false;
    }

    bool lobbyFriendsActions(QQuickItem* page)
    {
        QObject* tools = pageChild(page, "toolsMenu");
        if (!openMenu(pageItem(page, "toolsMenuWord"), tools, QStringLiteral("Tools")))
            return false;
        QQuickItem* opener = nullptr;
        for (QQuickItem* e : choosable(tools)) {
            if (e->property("text").toString() == QLatin1String("Friends Menu..."))
                opener = e;
        }
        if (!opener) {
            detail(QStringLiteral(" (not offered)"));
            return closeMenu(tools);
        }
        QObject* actions = pageChild(page, "friendsActions");
        return click(opener, QStringLiteral("Friends Menu...")) && menuOpened(actions, QStringLiteral("Friends Menu"))
               && chooseInOpen(actions, QStringLiteral("Friends Menu"),
                               [](QQuickItem* e) { return named(e, {"Add Friend", "Remove Friend", "Whereis"}); });
    }

    bool clickTableRow(QQuickItem* page, int table)
    {
        QQuickItem* row = pageItem(page, qPrintable(QStringLiteral("tableRow%1").arg(table - 1)));
        if (!row)
            return fail(QStringLiteral("the lobby shows no row of table %1").arg(table));
        QObject* seats = pageChild(page, "seatMenu");
        if (room.model->isPlaying(table)) {
            detail(QStringLiteral(" (his game)"));
            return click(row, QStringLiteral("table %1's row").arg(table));
        }
        return click(row, QStringLiteral("table %1's row").arg(table)) && menuOpened(seats, QStringLiteral("of seats"))
               && chooseInOpen(seats, QStringLiteral("of seats"), [](QQuickItem*) { return true; });
    }

    bool clickMemberRow(const QString& name)
    {
        const int row = modelRowOf(room.model->population(), populationList::UserNameRole, name);
        QQuickItem* list = shell->item(QStringLiteral("popList"));
        if (row < 0 || !list) {
            detail(QStringLiteral(" (not listed)"));
            return true;
        }
        // ListView.Contain
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 4));
        QQuickItem* item = nullptr;
        if (!QTest::qWaitFor([&] { return (item = shell->item(QStringLiteral("popRow%1").arg(row))); }, kWaitMs))
            return fail(QStringLiteral("the member list shows no row of ") + name);
        return click(item, QStringLiteral("the member row of ") + name);
    }

    // Icons, Send and Return on a page's chat line.
    void lineChoices(QList<Choice>& out, QQuickItem* page, const QString& where, const char* field)
    {
        const QString me = QStringLiteral("member");
        QPointer<QQuickItem> p(page);
        add(out, me, where + QStringLiteral(" > Icons"), 1,
            [this, p] { return click(pageItem(p, "iconsButton"), QStringLiteral("Icons")); });
        add(out, me, where + QStringLiteral(" > types a line, Send"), 1, [this, p, field] {
            type(pageItem(p, field), QStringLiteral("hello"));
            return click(pageItem(p, "sendButton"), QStringLiteral("Send"));
        });
        add(out, me, where + QStringLiteral(" > types a line, Return"), 1, [this, p, field] {
            QQuickItem* line = pageItem(p, field);
            type(line, QStringLiteral("hi there"));
            return pressReturnIn(line, QStringLiteral("the chat line"));
        });
    }

    // ---- a game page

    void gamePageChoices(QList<Choice>& out, QQuickItem* page)
    {
        const QString me = QStringLiteral("member");
        const int table = page->property("tableNum").toInt();
        const QString where = QStringLiteral("table %1").arg(table);
        QPointer<QQuickItem> p(page);
        add(out, me, where + QStringLiteral(" > Table"), 4, [this, p] {
            return chooseIn(pageItem(p, "tableWord"), pageChild(p, "tableMenu"), QStringLiteral("Table"),
                            [](QQuickItem* e) { return named(e, {"chatOptionsItem", "leaveItem"}); });
        });
        add(out, me, where + QStringLiteral(" > Help"), 2, [this, p] {
            return chooseIn(pageItem(p, "helpWord"), pageChild(p, "helpMenu"), QStringLiteral("Help"),
                            [](QQuickItem* e) { return named(e, {"aboutItem"}); });
        });
        add(out, me, where + QStringLiteral(" > Go to Lobby"), 2,
            [this, p] { return click(pageItem(p, "lobbyWord"), QStringLiteral("Go to Lobby")); });
        lineChoices(out, page, where, "chatField");
    }

    // ---- a chat page

    void chatPageChoices(QList<Choice>& out, QQuickItem* page)
    {
        const QString me = QStringLiteral("member");
        const QString where = describe(page);
        QPointer<QQuickItem> p(page);
        add(out, me, where + QStringLiteral(" > Options"), 4, [this, p] {
            return chooseIn(pageItem(p, "header_options"), pageChild(p, "optionsMenu"), QStringLiteral("Options"),
                            [](QQuickItem* e) { return named(e, {"menuChatOptions", "menuExit"}); });
        });
        add(out, me, where + QStringLiteral(" > Help"), 2, [this, p] {
            QObject* about = pageChild(p, "menuHelpAbout");
            QObject* help = about ? about->property("menu").value<QObject*>() : nullptr;
            return chooseIn(pageItem(p, "header_help"), help, QStringLiteral("Help"),
                            [](QQuickItem* e) { return named(e, {"menuHelpAbout"}); });
        });
        add(out, me, where + QStringLiteral(" > Chats"), 2, [this, p] {
            return chooseIn(pageItem(p, "header_chats"), pageChild(p, "chatsMenu"), QStringLiteral("Chats"),
                            [](QQuickItem*) { return true; });
        });
        add(out, me, where + QStringLiteral(" > Friends"), 2,
            [this, p] { return click(pageItem(p, "header_friends"), QStringLiteral("Friends")); });
        add(out, me, where + QStringLiteral(" > Lobby"), 2,
            [this, p] { return click(pageItem(p, "header_lobby"), QStringLiteral("Lobby")); });
        lineChoices(out, page, where, "chatInput");
    }

    // ---- a dialog page

    void dialogPageChoices(QList<Choice>& out, QQuickItem* page)
    {
        const QString me = QStringLiteral("member");
        const QString pageType = page->property("pageType").toString();
        const QString where = nameOf(page).section(QStringLiteral(" (opened over"), 0, 0);
        QPointer<QQuickItem> p(page);
        if (pageType == QLatin1String("Enter Text")) {
            for (const char* how : {"Submit", "Cancel", "Return"}) {
                const QString answer = QString::fromLatin1(how);
                add(out, me, where + QStringLiteral(" > ") + answer, 2, [this, p, answer] { return answerPrompt(p, answer); });
            }
        } else if (pageType == QLatin1String("Flag") || pageType == QLatin1String("About Mobile")) {
            add(out, me, where + QStringLiteral(" > Okay"), 3, [this, p] { return closeDialog(p, "okayButton"); });
        } else if (pageType == QLatin1String("Chat Options")) {
            add(out, me, where + QStringLiteral(" > Cancel"), 2, [this, p] { return closeDialog(p, "cancelButton"); });
            add(out, me, where + QStringLiteral(" > Submit"), 1, [this, p] { return closeDialog(p, "submitButton"); });
        }
    }

    // A dialog page the member closes hands him back to the page it was
    // opened from, when that page is still there (Return lands where
    // Submit does).
    bool landsOnOpener(QQuickItem* dialog, const std::function<bool()>& close)
    {
        const int serial = serialOf(dialog);
        const int opener = seen.value(serial).openerItself ? seen.value(serial).opener : 0;
        const QString dialogName = nameOfSerial(serial);
        QPointer<QQuickItem> closing(dialog);
        if (!close())
            return false;
        if (!QTest::qWaitFor([&] { return !closing || shell->currentPage() != closing; }, kWaitMs))
            return fail(dialogName + QStringLiteral(" stays shown after the member's answer"));
        if (!settle())
            return false;
        QQuickItem* back = seen.value(opener).page;
        if (back && current() != back)
            return fail(QStringLiteral("closing %1 shows %2, not %3, the page it was opened from")
                            .arg(dialogName, nameOf(current()), nameOfSerial(opener)));
        return true;
    }

    bool closeDialog(QQuickItem* page, const char* button)
    {
        return landsOnOpener(page, [this, page, button] {
            return click(pageItem(page, button), QString::fromLatin1(button));
        });
    }

    bool answerPrompt(QQuickItem* prompt, const QString& how)
    {
        QQuickItem* name = pageItem(prompt, "nameField");
        QQuickItem* group = pageItem(prompt, "groupField");
        if (!name || !group)
            return fail(QStringLiteral("the prompt has no fields"));
        // What the member types where the prompt has nothing yet: one of his
        // friends, a group or a message.
        if (how != QLatin1String("Cancel")) {
            if (name->property("text").toString().isEmpty()) {
                const QString typed = QString::fromLatin1(kMembers[draws->below(4)].name);
                type(name, typed);
                detail(QStringLiteral(" (typed %1)").arg(typed));
            }
            if (group->isVisible() && group->property("text").toString().isEmpty())
                type(group, QStringLiteral("Pals"));
        }
        return landsOnOpener(prompt, [this, prompt, name, how] {
            if (how == QLatin1String("Return"))
                return pressReturnIn(name, QStringLiteral("the prompt's name field"));
            return click(pageItem(prompt, how == QLatin1String("Submit") ? "submitButton" : "cancelButton"), how);
        });
    }

    // ---- entering the room

    bool enterTheRoom()
    {
        QQuickItem* list = pageItem(listingsPage(), "tableView");
        QQuickItem* row = QmlShell::listRow(listingsPage(), QStringLiteral("tableView"), 1);
        if (!list || !row)
            return fail(QStringLiteral("the listings show no room"));
        entry = std::make_unique<EntryUnderWay>();
        static const Entry kOutcomes[] = {Entry::TakesIn,      Entry::TakesIn,         Entry::TakesIn,
                                          Entry::TakesIn,      Entry::TakesIn,         Entry::TakesIn,
                                          Entry::Refuses,      Entry::NeverAnswers,    Entry::DropsTheLine,
                                          Entry::SiteSaysBlocked, Entry::SiteCheckTimesOut};
        entry->outcome = kOutcomes[draws->below(int(sizeof kOutcomes / sizeof kOutcomes[0]))];
        entry->siteSteps = draws->below(4);
        entry->roomSteps = draws->below(4);
        if (entry->outcome == Entry::SiteSaysBlocked)
            site.blockedAnswers.insert(kRoomPort, QStringLiteral("B"));
        else if (entry->outcome == Entry::SiteCheckTimesOut)
            site.blockedAnswers.insert(kRoomPort, QStringLiteral("T"));
        room.server->holdLogin = true;
        room.server->refuseWith = entry->outcome == Entry::Refuses ? ZAN_Grant::LoggingOut : 0;
        roomMarkerIn = false;
        const bool clicked = click(row, QStringLiteral("the room's row"));
        const bool started = clicked
                             && (listingsPage()->property("choiceClicked").toBool() || entry->siteCheckRan
                                 || fail(QStringLiteral("the room's row took no click")));
        // The entry runs from the event loop; the member's steps inside its
        // waits run from there too.
        const bool over = started
                          && (QTest::qWaitFor(
                                  [this] {
                                      return !failure.isEmpty()
                                             || (entry->siteCheckRan
                                                 && !listingsPage()->property("choiceClicked").toBool());
                                  },
                                  kEntryWaitMs)
                              || fail(QStringLiteral("the room entry never ended")));
        const Entry outcome = entry->outcome;
        const bool roomWaited = entry->roomWaitRan;
        entry.reset();
        site.blockedAnswers.clear();
        room.server->holdLogin = false;
        room.server->refuseWith = 0;
        room.model->setRoomEntryWait(60000);
        if (!over)
            return false;
        const bool viaRoom = outcome != Entry::SiteSaysBlocked && outcome != Entry::SiteCheckTimesOut;
        if (viaRoom && !roomWaited)
            return fail(QStringLiteral("the room's login never waited"));
        if (outcome == Entry::TakesIn) {
            // In once the room has said it is all there.
            if (!QTest::qWaitFor([this] { return !room.lobby->lobbyComm() || room.lobby->lobbyInitialized; }, kWaitMs))
                return fail(QStringLiteral("the room never said it was all there"));
            return roomSettled();
        }
        if (viaRoom && !QTest::qWaitFor([this] { return !room.lobby->lobbyComm(); }, kWaitMs))
            return fail(QStringLiteral("the room's connection outlived a failed entry"));
        return true;
    }

    // Inside the site's room check, where the real room list pumps the
    // event loop: the member goes on; then the room's login, which waits
    // in an event loop of its own, gets steps of his from a timer that
    // fires in there.
    void duringSiteCheck()
    {
        if (!entry)
            return;
        entry->siteCheckRan = true;
        // After a failure the entry only winds down: no step is taken.
        if (failure.isEmpty()) {
            logStep(QStringLiteral("site: checks the room (%1)")
                        .arg(entry->outcome == Entry::SiteSaysBlocked     ? QStringLiteral("he is blocked there")
                             : entry->outcome == Entry::SiteCheckTimesOut ? QStringLiteral("the check times out")
                                                                          : QStringLiteral("he may enter")));
            stepsInside(entry->siteSteps, QStringLiteral("during the site's room check"));
        }
        if (entry->outcome != Entry::SiteSaysBlocked && entry->outcome != Entry::SiteCheckTimesOut)
            QTimer::singleShot(0, this, &TestPageWalk::duringRoomLogin);
    }

    void duringRoomLogin()
    {
        if (!entry)
            return;
        // The timer may fire before the login has begun to wait.
        if (!room.lobby->lobbyComm()) {
            if (++entry->tries < 100000)
                QTimer::singleShot(1, this, &TestPageWalk::duringRoomLogin);
            else
                fail(QStringLiteral("the room's login never began"));
            return;
        }
        entry->roomWaitRan = true;
        stepsInside(entry->roomSteps, QStringLiteral("during the room's login"));
        QString what;
        switch (entry->outcome) {
        case Entry::TakesIn:
        case Entry::Refuses:
            // The login answered now, or as soon as it comes.
            what = entry->outcome == Entry::TakesIn ? QStringLiteral("takes him in") : QStringLiteral("refuses him");
            room.server->holdLogin = false;
            room.server->releaseHeld();
            break;
        case Entry::NeverAnswers:
            what = QStringLiteral("never answers (the entry gives up)");
            room.model->setRoomEntryWait(1);
            break;
        case Entry::DropsTheLine:
            what = QStringLiteral("drops the line (and takes him back no more)");
            room.server->holdLogin = false;
            room.server->refuseWith = ZAN_Grant::LoggingOut;
            room.server->breakLine();
            break;
        default:
            break;
        }
        if (failure.isEmpty())
            logStep(QStringLiteral("room: ") + what);
    }

    // ---- the friends server

    void friendsServerChoices(QList<Choice>& out)
    {
        if (!friends->isLoggedIn() || !friends->friendsComm() || friendsBooted)
            return;
        const QString server = QStringLiteral("friends server");
        add(out, server, QStringLiteral("a line from a friend"), 2, [this] {
            const Member& m = kMembers[draws->below(4)];
            const bool first = !chatPage(m.id, 0);
            detail(QStringLiteral(": %1%2").arg(QLatin1String(m.name), first ? QStringLiteral(" (first)") : QString()));
            return friendsSend({{ZAN_ServerCmd::FriendsChat, "2SX3L2W",
                                 json({m.name, "hello there", 1700000000, int(m.id), int(m.id), 0, 0, 7})}});
        });
        QSet<QString> granting;
        for (const QString& name : qAsConst(pendingGrants)) {
            if (granting.contains(name))
                continue;
            granting.insert(name);
            add(out, server, QStringLiteral("grants his talk with ") + name, 3, [this, name] { return grant(name); });
        }
        QList<uint32_t> chats, conferences;
        for (QQuickItem* page : pagesOfType(QStringLiteral("Chat"))) {
            const uint32_t id1 = uint32_t(qint64(page->property("chatID1").toDouble()));
            if (page->property("chatID2").toInt() != 0)
                conferences << id1;
            else if (memberWithId(id1))
                chats << id1;
        }
        if (!chats.isEmpty())
            add(out, server, QStringLiteral("a chat becomes a conference"), 1, [this, chats] {
                const Member* who = memberWithId(chats.at(draws->below(chats.size())));
                const uint32_t conference = nextConference++;
                detail(QStringLiteral(": %1's, 0x%2").arg(QLatin1String(who->name)).arg(conference, 0, 16));
                return friendsSend({{ZAN_ServerCmd::ChatBecameConvo, "S3L2W",
                                     json({who->name, int(who->id), int(conference), 0, 0, 7})}});
            });
        if (!conferences.isEmpty())
            add(out, server, QStringLiteral("zed joins or leaves a conference"), 1, [this, conferences] {
                const uint32_t conference = conferences.at(draws->below(conferences.size()));
                const bool joins = draws->below(2) == 0;
                detail(QStringLiteral(": %1 0x%2").arg(joins ? QStringLiteral("joins") : QStringLiteral("leaves"))
                           .arg(conference, 0, 16));
                if (joins)
                    return friendsSend({{ZAN_ServerCmd::AddedToConvo, "S3L3W",
                                         json({"zed", int(kZed), int(conference), 0, 4, 0, 7})}});
                return friendsSend({{ZAN_ServerCmd::LeaveChat, "2LW", json({int(kZed), int(conference), 4})}});
            });
        // Words for a box: the server's message, or a friend's broadcast.
        add(out, server, QStringLiteral("a box's words"), 1, [this] {
            if (draws->below(2) == 0) {
                detail(QStringLiteral(": a message from Mod"));
                return friendsSend({{ZAN_ServerCmd::ServerMessage, "2SL", json({"Mod", "Mind the rules", 1})}});
            }
            detail(QStringLiteral(": ann broadcasts to her friends"));
            ServerEvent line{ZAN_ServerCmd::FriendsChat, "2SX3L2W",
                             json({"ann", "party at nine", 1700000000, 0x51, 0x51, 0, 0, 7})};
            line.addressType = 5;
            return friendsSend({line});
        });
        // A boot ends the member's session, and the walk with it: it comes
        // only towards the walk's end.
        if (!inside && steps.size() >= stepCount - stepCount / 10)
            add(out, server, QStringLiteral("boots him (he logged in elsewhere)"), 1, [this] { return boot(); });
    }

    bool friendsSend(const QList<ServerEvent>& events)
    {
        for (const ServerEvent& event : events) {
            if (!friendsServer->inject(event))
                return fail(QStringLiteral("the friends server cannot send"));
        }
        return friendsSettled();
    }

    // The grant of a talk he asked for: the chat shows, unless he is on a
    // dialog page, where it waits for him, listed.
    bool grant(const QString& name)
    {
        pendingGrants.removeOne(name);
        const Member* who = memberNamed(name);
        if (!who) {
            detail(QStringLiteral(" (nobody of that name: no grant)"));
            return true;
        }
        QQuickItem* before = current();
        const bool onDialog = typeOf(before) == QLatin1String("Dialog");
        const QString beforeName = nameOf(before);
        if (!friendsSend({{ZAN_ServerCmd::TalkGranted, "SL3W", json({name, int(who->id), 16, 0, 7})}}))
            return false;
        if (!settle())
            return false;
        QQuickItem* chat = chatPage(who->id, 0);
        if (!chat)
            return fail(QStringLiteral("the chat with %1 has no page after its grant").arg(name));
        if (onDialog) {
            if (current() != before)
                return fail(QStringLiteral("the grant of the chat with %1 took the member from %2 to %3")
                                .arg(name, beforeName, nameOf(current())));
        } else if (current() != chat) {
            return fail(QStringLiteral("the chat with %1 he asked for does not show on its grant: the page shown is %2")
                            .arg(name, nameOf(current())));
        }
        return true;
    }

    bool boot()
    {
        friendsBooted = true;
        pendingGrants.clear();
        if (!friendsServer->inject({ZAN_EngineCmd::Disconnect, "2S", json({"Booting", "This Nick has logged in elsewhere"})}))
            return fail(QStringLiteral("the friends server cannot send"));
        if (!QTest::qWaitFor([this] { return !friends->friendsComm(); }, kWaitMs))
            return fail(QStringLiteral("the friends window never stopped after the boot"));
        // Booted, the member can only leave: the walk ends here.
        ended = true;
        return true;
    }

    // ---- the room

    void roomChoices(QList<Choice>& out)
    {
        const QString server = QStringLiteral("room");
        add(out, server, QStringLiteral("a moderator flags him"), 2,
            [this] { return roomSend({{ZAN_ServerCmd::FlagMessage, "2SL", json({"Mod", "Mind your words", 1})}}); });
        add(out, server, QStringLiteral("a message from the room's server"), 1,
            [this] { return roomSend({{ZAN_ServerCmd::ServerMessage, "2SL", json({"Mod", "The room closes at midnight", 1})}}); });
        add(out, server, QStringLiteral("bob says a line in the room"), 1, [this] {
            return roomSend({{ZAN_ServerCmd::Chat, "2SX2LW", json({"bob", "hello room", 1765000000, 0x52, 7, 3})}});
        });
        for (int i = 0; i < pendingEchoes.size(); ++i)
            add(out, server, pendingEchoes.at(i).what, 4, [this, i] {
                const Echo echo = pendingEchoes.takeAt(i);
                return roomSend(echo.events);
            });
        for (int table = 1; table <= 3; ++table) {
            if (tablePage(table) && room.model->getSeatNumber(table, kMe) != 0)
                add(out, server, QStringLiteral("stands him up from table %1 (the table closes)").arg(table), 1,
                    [this, table] {
                        for (int i = pendingEchoes.size() - 1; i >= 0; --i) {
                            if (pendingEchoes.at(i).table == table)
                                pendingEchoes.removeAt(i);
                        }
                        return roomSend({{ZAN_ServerCmd::Unsit, "LW", json({int(kMe), table}), kMe}});
                    });
        }
        // The room ends: it puts him out, or its line drops and it takes
        // him back no more.
        add(out, server, QStringLiteral("ends"), 1, [this] {
            if (draws->below(2) == 0) {
                detail(QStringLiteral(": puts him out"));
                return roomEnds([this] {
                    return room.server->inject(
                        {ZAN_EngineCmd::Disconnect, "2S", json({"You were put out for a while", "Logging Out"})});
                });
            }
            detail(QStringLiteral(": drops the line (and takes him back no more)"));
            return roomEnds([this] {
                room.server->refuseWith = ZAN_Grant::LoggingOut;
                room.server->breakLine();
                return true;
            });
        });
    }

    bool roomSend(const QList<ServerEvent>& events)
    {
        for (const ServerEvent& event : events) {
            if (!room.server->inject(event))
                return fail(QStringLiteral("the room cannot send"));
        }
        return roomSettled();
    }

    bool roomEnds(const std::function<bool()>& ending)
    {
        pendingEchoes.clear();
        if (!ending())
            return fail(QStringLiteral("the room cannot send"));
        const bool gone = QTest::qWaitFor([this] { return !room.lobby->lobbyComm(); }, kWaitMs);
        room.server->refuseWith = 0;
        return gone || fail(QStringLiteral("the room's connection lasts after the room ended"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_store.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_store.path());
        QmlShell::useSoftwareRendering();
        installWarningRecorder();
    }

    void walk_data()
    {
        QTest::addColumn<uint>("seedOfWalk");
        QTest::addColumn<int>("stepsOfWalk");
        // A long run's seeds and steps come from the environment. The suite
        // walks three seeds whose first steps once took the window through
        // a room taking the member in over a friends prompt (13), a room
        // ending under a flag over his about page (129) and a talk granted
        // over his chat options (12); from there each walks on its own way.
        QList<uint> seeds = seedsFrom(qEnvironmentVariable("ZAN_WALK_SEEDS"));
        if (seeds.isEmpty())
            seeds = {13, 129, 12};
        const int count = qEnvironmentVariableIsSet("ZAN_WALK_STEPS") ? qEnvironmentVariableIntValue("ZAN_WALK_STEPS")
                                                                       : 200;
        for (uint s : qAsConst(seeds))
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(s))) << s << count;
    }

    void walk()
    {
        QFETCH(uint, seedOfWalk);
        QFETCH(int, stepsOfWalk);
        seed = seedOfWalk;
        stepCount = stepsOfWalk;
        draws = std::make_unique<Draws>(seed);
        steps.clear();
        failure.clear();
        ended = false;
        inside = 0;
        seen.clear();
        nextSerial = 1;
        lastShown = 0;
        pendingGrants.clear();
        pendingEchoes.clear();
        nextConference = kFirstConference;
        roomMarkerIn = false;
        friendsBooted = false;
        heldMenu = nullptr;
        warnings.clear();
        QVERIFY2(startWorld(), "the window and its servers did not start");
        collectWarningsInto(&warnings);
        updateAccount();
        const bool started = holds(true);
        while (started && failure.isEmpty() && !ended && steps.size() < stepCount)
            takeOne();
        const QString text = failure.isEmpty() ? QString() : report();
        stopWorld();
        if (!text.isEmpty())
            QFAIL(qPrintable(text));
    }
};

QTEST_MAIN(TestPageWalk)
#include "tst_pagewalk.moc"
