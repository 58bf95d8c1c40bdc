// A seeded random walk through the whole window: the real main window with
// all its real pages, over the real lobby window and table model (logged
// in to the in-process scripted room, with recording games) and the real
// friends window (logged in to the in-process scripted friends server).
// Each step is drawn from what is possible in the state the window is in:
// the member opens and answers the prompts, flags, about and options
// pages, by their buttons and by Return, sends lines, opens pickers and
// picks icons, enters and leaves the room (also in the middle of the
// room's waits, from inside them), sits, watches, starts and leaves tables
// and answers his game's own pages, opens, switches and ends chats, and
// with a picker open he also acts on the page around it, wherever his
// mouse reaches (a word to another page, a menu, a Chats entry, the line,
// a row of the lobby); the servers send first lines, lines with markup and from a member whose name
// has markup, the server's own voice, grant his talk requests, change
// conferences, flag him, put him out, drop the line, refuse or never
// answer an entry, close his table, have his game open its options page
// and boot him. A kind of step not yet drawn in a walk is drawn more
// readily than one drawn often, so every kind the walk knows comes in
// every run: the walk prints how often each was drawn (a step that found
// nothing to do is not counted), and the suite's run fails when one never
// was.
//
// Each step waits until what it did is in place and at rest before the
// next is drawn: the page or overlay it opens shows, the one it closes is
// gone, every menu has finished opening or closing, a line sent has left
// its field, and the page shown stands in the window. So a seed takes the
// same steps on any machine at any load.
//
// After every step, those inside a wait too, the window must hold:
// - the page shown is visible and has come to rest inside the window;
// - what goes with a table goes with it (its game page and the pages its
//   game opened), and with the room its lobby page; no prompt, flag, about
//   or options page goes but the one the member closed;
// - a member on a page that went lands where the walk's own account says:
//   back along the chain of pages he came by to the first that stays, a
//   dialog page found there first, else the page the removal names (the
//   lobby for a table, the room listings for the room, the friends page
//   for a chat, his game's page for his game's own page), else the page
//   found, else the friends page; a page he closes that was opened on the
//   friends page or a chat returns there;
// - a table whose game page went shows the member the lobby, and a room
//   that ends (or fails his entry) the listings, from any page but a
//   prompt, flag, about or options page, which stays shown; a room that
//   takes him in shows its lobby page the same way; any other removal
//   moves nobody who is elsewhere;
// - every prompt, flag, about or options page on the stack is the page
//   shown or one the page shown returns to through the chain it was
//   opened from: nothing takes the window from a dialog page but a flag
//   or a game's dialog page, shown over it;
// - every overlay belongs to the page shown: a box to any page, a picker
//   to the page shown, and an icon picked lands in that page's line and no
//   other;
// - the counters, the chat list and lobbyOpened say what the stack holds;
// - nothing logged a warning, from the window's load on, and no page
//   fetched the picture a name or a line with markup points to;
// - a menu of the lobby page he opened stays open while he is on the page
//   and goes with it when another page takes the window;
// - the page shown with a chat line holds the keys in it while no box,
//   picker or menu covers it and the window holds them (outside a wait);
// and a chat he asked for shows when its grant comes while no other chat
// page is open and he is on no dialog page (else it waits, listed), and a
// second grant of a chat makes no second page and moves nobody; a line
// sent by Send closes the page's picker, and by Return too on the lobby
// page, while on a game page or a chat Return leaves it open. Which page
// opened which is the walk's own account, kept from what it saw after
// each step.
//
// A failure names the seed and lists the steps taken; the same seed takes
// the same steps. The seeds and the number of steps of each walk may be
// set for a long run: ZAN_WALK_SEEDS="1-200" (a list of numbers and
// ranges), ZAN_WALK_STEPS=400. The program lifts QtTest's bound on the
// lines a run may print, so a long run's log stays whole.

#include "modelrows.h"
#include "pagewords.h"
#include "seededwalk.h"
#include "stackaccount.h"
#include "wholewindow.h"

#include "emoticonpicker.h"
#include "zan_friendscomm.h"

#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <numeric>

namespace {

using namespace wholewindow;

// The room entry with its steps inside the waits.
constexpr int kEntryWaitMs = 300000;
constexpr uint32_t kZed = 0x5f;
constexpr uint32_t kFirstConference = 0x7001;
// A member who is no friend, whose name has markup: he speaks in private
// and in the room.
constexpr uint32_t kOdd = 0x66;
// The game message on which a table's game asks the member to resign.
constexpr int kGameAsksResign = 77;
// A kind of step drawn n times in a walk so far weighs its weight times
// this over n + 1, and four times that while n is 0: a kind the walk has
// not tried yet is tried soon.
constexpr int kNovelty = 8;
// A Chats menu's mark that chats came or went since it was last opened.
constexpr char kChatsChangedSinceOpened[] = "walkChatsChangedSinceOpened";
// A menu's mark that it was last opened during the room's login, while
// the room's own window comes up beside the main window.
constexpr char kOpenedDuringTheLogin[] = "walkOpenedDuringTheLogin";
constexpr char kDuringTheLogin[] = "during the room's login";
// The Chats steps of kinds of their own.
constexpr char kChatsDuringTheLogin[] = "member: a Chats menu during the room's login";
constexpr char kChatsAfterChange[] = "member: a Chats menu after chats came or went";
constexpr char kChatsOfTheLoginAfterChange[] =
    "member: a Chats menu chosen from during the room's login, after chats came or went";

using seededwalk::Draws;
using seededwalk::seedsFrom;

// Where a member lands when the page he is on goes, besides the chain of
// pages he came by.
struct Landing
{
    // The page the removal names: "lobby", "listings", "friends", "table"
    // (the game page of `table`), or none.
    QString named;
    int table = 0;
    // The member closes the page himself: one opened on the friends page
    // or a chat goes back there, whatever it names.
    bool byClose = false;
    // The step takes pages away: a member on none of them stays.
    bool removes = false;
    // Whom the step shows the page named: only a member on a page that
    // went; or a member on any page but a dialog page (which stays shown),
    // whenever the step runs (a room that ends or takes him in) or when a
    // game page went in it (a table that closes with its page).
    enum class Shown { FromAPageGone, FromAnyPage, WhenAGamePageWent };
    Shown shown = Shown::FromAPageGone;
};

const Landing kClosed{QString(), 0, true, true};
const Landing kTableCloses{QStringLiteral("lobby"), 0, false, true, Landing::Shown::WhenAGamePageWent};
const Landing kRoomEnds{QStringLiteral("listings"), 0, false, true, Landing::Shown::FromAnyPage};
const Landing kRoomTakesHimIn{QStringLiteral("lobby"), 0, false, true, Landing::Shown::FromAnyPage};
// The site's answer: no room was entered, nothing goes and nobody moves.
const Landing kNoRoom{QString(), 0, false, true};

// What a step is: its kind, what it does in words, how likely it is, where
// a member on a page it removes lands, and the doing, which answers false
// once it has said what went wrong.
struct Choice
{
    QString kind;
    QString what;
    int weight = 1;
    std::function<bool()> run;
    Landing landing;
    // What the member's first click of the step lands on, where the page
    // has it: around an open picker he takes only the steps whose first
    // click his mouse can reach.
    QPointer<QQuickItem> reach;
};

// What the member does on the page around an open picker, by the page's
// kind of step: each a kind of its own, drawn in every suite run.
QString aroundPickerKind(const QString& pageKind)
{
    const QString control = pageKind.section(QStringLiteral(" > "), 1);
    if (pageKind == QLatin1String("member: chat > Lobby") || pageKind == QLatin1String("member: table > Go to Lobby"))
        return QStringLiteral("member: around a picker > the way to the lobby");
    if (pageKind == QLatin1String("member: chat > Friends"))
        return QStringLiteral("member: around a picker > the way to the friends page");
    if (control == QLatin1String("Chats"))
        return QStringLiteral("member: around a picker > a chat under Chats");
    if (control == QLatin1String("Send") || control == QLatin1String("Return"))
        return QStringLiteral("member: around a picker > the line");
    if (control == QLatin1String("Icons"))
        return QStringLiteral("member: around a picker > Icons");
    if (control.contains(QLatin1String("row")))
        return QStringLiteral("member: around a picker > a row of the lobby");
    return QStringLiteral("member: around a picker > a menu of the page");
}

// Every kind of step the walk knows. Each is drawn in every suite run.
const QStringList& knownKinds()
{
    static const QStringList kinds{
        // The member's, on an overlay.
        "member: closes a menu he left open", "member: picker > Close", "member: picker > an icon",
        "member: box > Okay", "member: box > Start Chat",
        // On the page around an open picker, where his mouse reaches.
        "member: around a picker > the way to the lobby", "member: around a picker > the way to the friends page",
        "member: around a picker > a chat under Chats", "member: around a picker > the line",
        "member: around a picker > Icons", "member: around a picker > a row of the lobby",
        "member: around a picker > a menu of the page",
        // A Chats menu during the room's login, and one opened again after
        // chats came or went while it was closed (last opened elsewhen, or
        // during the room's login).
        kChatsDuringTheLogin, kChatsAfterChange, kChatsOfTheLoginAfterChange,
        // On the listings and the friends page.
        "member: listings > Friends", "member: listings > the room", "member: friends page > Friends",
        "member: friends page > Help > About Mobile", "member: friends page > Options > Chat Options",
        "member: friends page > Chats", "member: friends page > a roster row", "member: friends page > the lobby button",
        // On the lobby page.
        "member: lobby > Lobby", "member: lobby > Lobby > Exit", "member: lobby > Tools",
        "member: lobby > Tools > Friends Menu...", "member: lobby > Chats", "member: lobby > a table's row > Sit",
        "member: lobby > a table's row > Kibbitz", "member: lobby > a table's row > Start",
        "member: lobby > a table's row > Leave Table", "member: lobby > his game's row", "member: lobby > a member's row",
        "member: lobby > opens a menu and reads it", "member: lobby > Icons", "member: lobby > Send",
        "member: lobby > Return",
        // On a game page.
        "member: table > Table > Chat Options", "member: table > Table > Leave Table",
        "member: table > Help > About Mobile", "member: table > Go to Lobby", "member: table > Icons",
        "member: table > Send", "member: table > Return",
        // On a chat page.
        "member: chat > Options > Chat Options", "member: chat > Options > Exit", "member: chat > Help > About Mobile",
        "member: chat > Chats", "member: chat > Friends", "member: chat > Lobby", "member: chat > Icons",
        "member: chat > Send", "member: chat > Return",
        // On a dialog page.
        "member: prompt > Submit", "member: prompt > Cancel", "member: prompt > Return", "member: flag > Okay",
        "member: about page > Okay", "member: chat options > Cancel", "member: chat options > Submit",
        "member: his game's options page > Submit", "member: his game's options page > Cancel",
        // The friends server's.
        "friends server: a friend's first line", "friends server: a friend's line",
        "friends server: a friend's line with markup", "friends server: a line from a member whose name has markup",
        "friends server: the server's voice", "friends server: grants his talk",
        "friends server: a chat becomes a conference", "friends server: zed joins a conference",
        "friends server: zed leaves a conference", "friends server: a message from the server",
        "friends server: a friend's broadcast", "friends server: boots him",
        // The room's.
        "room: a moderator flags him", "room: a message from the room's server", "room: bob says a line in the room",
        "room: a member whose name has markup comes in and says a line with markup",
        "room: a line with markup at his table", "room: seats him", "room: has him watch", "room: starts his game",
        "room: stands him up as he asked", "room: the table closes under him", "room: his game opens its options page",
        "room: puts him out", "room: drops the line",
        // How an entry ends.
        "room: takes him in", "room: refuses his entry", "room: never answers his entry",
        "room: drops the line during his entry", "site: says he is blocked there", "site: its room check times out"};
    return kinds;
}

// How the room answers an entry the member starts.
enum class Entry { TakesIn, Refuses, NeverAnswers, DropsTheLine, SiteSaysBlocked, SiteCheckTimesOut };

// A page the walk has seen on the stack: what it is and the page shown
// when it appeared (its opener).
struct Seen
{
    QPointer<QQuickItem> page;
    QString windowType;
    QString pageType;
    QString name;
    int opener = 0;
    // The kind of page it was opened on, which stays when that page goes.
    QString openedOn;
    // The table a page goes with: a game page's own, and a dialog page's
    // that the table's game opened.
    int table = 0;
};

} // namespace

class TestPageWalk : public QObject, private WholeWindow
{
    Q_OBJECT

private:
    QStringList warnings;
    // A name or a line with markup points its picture here; no page may
    // fetch it.
    PictureTrap trap;
    QString oddName;

    // ---- the walk's state

    std::unique_ptr<Draws> draws;
    uint seed = 0;
    QStringList steps;          // "12 member: ...", in order
    QString failure;            // the first thing that went wrong
    bool ended = false;         // the walk cannot go on (the member was booted)
    int inside = 0;             // steps running inside a wait
    QString insideContext;      // "during the site's room check", ...
    Landing stepLanding;        // of the step under way
    bool stepActed = true;      // the step under way did what it says

    // How often each kind was drawn: in this walk, and in the whole run.
    QHash<QString, int> drawnInWalk;
    QMap<QString, int> drawnInRun;
    int walksRun = 0;
    int stepsRun = 0;
    bool walkFailed = false;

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
        QString kind;
        QString what;
        QList<ServerEvent> events;
        int table = 0;
        Landing landing;
    };
    QList<Echo> pendingEchoes;
    uint32_t nextConference = kFirstConference;
    bool oddInRoom = false;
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

    bool roomIn() const override { return WholeWindow::roomIn() && !entry; }

    bool startTheWorld()
    {
        if (!startWorld())
            return false;
        site.whileWaiting = [this] { duringSiteCheck(); };
        // The room's games: each opens its own options page, asking the
        // member to resign, when its table's message says so.
        room.lobby->setGameFactory([this](const char* parameters) {
            room.log << QStringLiteral("create(%1)").arg(QString::fromLatin1(parameters));
            auto* game = new RecordingGame(&room.log, QStringLiteral("g%1").arg(++room.games));
            game->onGameMsg = [game](int msgId) {
                if (msgId != kGameAsksResign)
                    return;
                int values[6] = {0, 0, 0, 0, 0, 0};
                game->showGameOptions(QStringLiteral("Resign Options"), values, nullptr);
            };
            return game;
        });
        return true;
    }

    void stopTheWorld()
    {
        collectWarningsInto(nullptr);
        stopWorld();
    }

    // ---- failing

    bool fail(const QString& what)
    {
        if (failure.isEmpty())
            failure = QStringLiteral("after step %1: %2").arg(steps.size()).arg(what);
        return false;
    }

    // A server's or the window's word that something went wrong, as the
    // walk's failure; true when nothing did.
    bool failOn(const QString& problem) { return problem.isEmpty() || fail(problem); }

    QString report() const { return seededwalk::failedWalk("ZAN_WALK", seed, stepCount, failure, steps); }

    // ---- the window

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

    // An item of a popup (a menu's entry) lies over every overlay.
    static bool inPopup(QQuickItem* item)
    {
        for (QQuickItem* p = item; p; p = p->parentItem()) {
            if (p->inherits("QQuickPopupItem"))
                return true;
        }
        return false;
    }

    // A point of the item the member's mouse reaches: in the window and
    // under no overlay's frame, its centre where it can; none when the
    // overlays hide all of it.
    bool reachablePoint(QQuickItem* item, QPointF* at) const
    {
        const QRectF rect =
            shell->sceneRect(item).intersected(QRectF(0, 0, shell->window->width(), shell->window->height()));
        if (rect.isEmpty() || !item->isVisible())
            return false;
        if (inPopup(item) || isOverlayItem(item) || !covered(rect.center())) {
            *at = rect.center();
            return true;
        }
        constexpr int kAcross = 9;
        for (int i = 0; i < kAcross; ++i) {
            for (int j = 0; j < kAcross; ++j) {
                const QPointF p(rect.left() + rect.width() * (i + 0.5) / kAcross,
                                rect.top() + rect.height() * (j + 0.5) / kAcross);
                if (!covered(p)) {
                    *at = p;
                    return true;
                }
            }
        }
        return false;
    }

    bool reachable(QQuickItem* item) const
    {
        QPointF at;
        return item && reachablePoint(item, &at);
    }

    // A click as the member's: once the item has come into the window, on
    // a point of it no overlay covers.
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
        QPointF at;
        if (!reachablePoint(target, &at))
            return fail(what + QStringLiteral(" lies under a box"));
        shell->click(at);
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
            didNothing(QStringLiteral("nothing to choose"));
            return closeMenu(menu);
        }
        QQuickItem* chosen = options.at(draws->below(options.size()));
        const QString text = chosen->property("text").toString();
        detail(QStringLiteral(" > ") + text);
        // An entry of a Chats menu shows the chat it lists.
        QPointer<QQuickItem> listed;
        if (menu->objectName() == QLatin1String("chatsMenu")) {
            const int index = chosen->objectName().section(QLatin1Char('_'), 1).toInt();
            const QString entry = QStringLiteral("chatList.get(%1).").arg(index);
            listed = chatPage(uint32_t(qint64(shell->js(entry + QStringLiteral("chat1")).toDouble())),
                              shell->js(entry + QStringLiteral("chat2")).toInt());
            if (!listed)
                return fail(QStringLiteral("%1 under Chats lists no chat page").arg(text));
        }
        QPointer<QObject> open(menu);
        if (!click(chosen, text))
            return false;
        // A chosen entry closes its menu, and it is gone before the next
        // step (an entry that opens another menu leaves that one open).
        if (!QTest::qWaitFor([&] { return !open || !open->property("visible").toBool(); }, kWaitMs))
            return fail(QStringLiteral("the menu %1 stays open after %2").arg(what, text));
        return !listed || shows(listed, text + QStringLiteral(" under Chats"));
    }

    // The step's page is shown: the one it opens has taken the window.
    bool shows(QQuickItem* page, const QString& what)
    {
        QPointer<QQuickItem> wanted(page);
        return QTest::qWaitFor([&] { return !wanted || current() == wanted; }, kWaitMs)
               || fail(QStringLiteral("%1 does not show %2: the page shown is %3")
                           .arg(what, wanted ? nameOf(wanted) : QStringLiteral("a page gone"), nameOf(current())));
    }

    // A menu another click opened (a table's seat menu, a menu's submenu),
    // once it is open and laid out.
    bool menuOpened(QObject* menu, const QString& what)
    {
        if (!QTest::qWaitFor([menu] { return menu->property("opened").toBool(); }, kWaitMs))
            return fail(QStringLiteral("the menu %1 does not open").arg(what));
        menu->setProperty(kChatsChangedSinceOpened, false);
        menu->setProperty(kOpenedDuringTheLogin, duringTheLogin());
        return nextFrame();
    }

    static bool named(QQuickItem* entry, const QStringList& names)
    {
        return names.contains(entry->objectName()) || names.contains(entry->property("text").toString());
    }

    // No step leaves a menu open but the one the member looks at.
    bool menusClosed()
    {
        for (QObject* popup : popups()) {
            if (popup != heldMenu && popup->inherits("QQuickMenu") && popup->property("visible").toBool())
                return fail(QStringLiteral("a menu (%1) was left open").arg(popup->objectName()));
        }
        return true;
    }

    // The menu the member looks at stays open while he is on its page, and
    // goes with the page when another takes the window: no entry of it
    // shows over a page it does not act on.
    bool heldMenuStays()
    {
        if (!heldMenu)
            return true;
        const bool open = heldMenu->property("visible").toBool();
        const QString name = heldMenuName;
        if (!heldMenuPage || current() != heldMenuPage) {
            heldMenu = nullptr;
            return !open
                   || fail(QStringLiteral("the %1 menu he opened on the lobby page stays open over %2")
                               .arg(name, nameOf(current())));
        }
        if (open)
            return true;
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
                const ServerEvent echo{ZAN_ServerCmd::Sit, "L2W", json({int(kMe), table, m.captured(2).toInt()}), kMe};
                if (seat < 0)
                    pendingEchoes << Echo{QStringLiteral("room: has him watch"),
                                          QStringLiteral("has him watch table %1").arg(table), {echo}, table, {}};
                else
                    pendingEchoes << Echo{QStringLiteral("room: seats him"),
                                          QStringLiteral("seats him at table %1, seat %2").arg(table).arg(seat), {echo},
                                          table, {}};
                continue;
            }
            m = start.match(request);
            if (m.hasMatch()) {
                const int table = m.captured(1).toInt();
                const int seat = m.captured(2).toInt();
                // Both players have said Start: the game begins.
                pendingEchoes << Echo{QStringLiteral("room: starts his game"),
                                      QStringLiteral("starts his game at table %1").arg(table),
                                      {{ZAN_ServerCmd::ThumbsUp, "L2W", json({int(kMe), table, seat}), kMe},
                                       {ZAN_ServerCmd::StartGame, "L2W", json({int(kMe), table, seat}), kMe}},
                                      table,
                                      {}};
                continue;
            }
            m = leave.match(request);
            if (m.hasMatch()) {
                const int table = m.captured(1).toInt();
                pendingEchoes << Echo{QStringLiteral("room: stands him up as he asked"),
                                      QStringLiteral("stands him up from table %1, as he asked").arg(table),
                                      {{ZAN_ServerCmd::Unsit, "LW", json({int(kMe), table}), kMe}},
                                      table,
                                      kTableCloses};
            }
        }
        return true;
    }

    // The popups of the window and its pages: the menus.
    QList<QObject*> popups() const
    {
        QList<QObject*> out;
        QList<QObject*> all = shell->window->contentItem()->findChildren<QObject*>();
        for (int i = 0; i < shell->pageCount(); ++i)
            all << shell->pageAt(i)->findChildren<QObject*>();
        for (QObject* o : qAsConst(all)) {
            if (o->inherits("QQuickPopup") && !out.contains(o))
                out << o;
        }
        return out;
    }

    // A popup that has finished opening or closing: wholly open, or gone.
    static bool popupAtRest(QObject* popup)
    {
        return !popup->property("visible").toBool() || popup->property("opened").toBool();
    }

    // Everything the step set going has happened: the events it posted are
    // handled, the window has drawn, every menu has finished opening or
    // closing and the page shown has come to rest.
    bool settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        if (!nextFrame())
            return false;
        QStringList moving;
        const bool still = QTest::qWaitFor(
            [&] {
                moving.clear();
                for (QObject* popup : popups()) {
                    if (!popupAtRest(popup))
                        moving << popup->objectName();
                }
                return moving.isEmpty();
            },
            kWaitMs);
        if (!still)
            return fail(QStringLiteral("menus never finished opening or closing: ") + moving.join(QStringLiteral(", ")));
        if (!QTest::qWaitFor([&] { return pageAtRest(current()); }, kWaitMs)) {
            // Where the stack and its view stand, and each page, for a
            // failure that a busy machine's timing brings about.
            QQuickItem* page = current();
            QQuickItem* view = shell->stack()->property("contentItem").value<QQuickItem*>();
            QStringList pages;
            for (int i = 0; i < shell->pageCount(); ++i) {
                QQuickItem* p = shell->pageAt(i);
                pages << QStringLiteral("%1 at %2, %3 wide%4")
                             .arg(nameOf(p))
                             .arg(p->x())
                             .arg(p->width())
                             .arg(p->isVisible() ? QString() : QStringLiteral(", hidden"));
            }
            return fail(QStringLiteral("the page shown (%1) never came to rest in the window: %2 at %3,%4; the stack "
                                       "shows page %5, its view page %6 from %7 (%8); the pages: %9")
                            .arg(nameOf(page), page && page->isVisible() ? QStringLiteral("visible")
                                                                         : QStringLiteral("hidden"))
                            .arg(page ? shell->sceneRect(page).left() : -1)
                            .arg(page ? shell->sceneRect(page).top() : -1)
                            .arg(shell->currentIndex())
                            .arg(view ? view->property("currentIndex").toInt() : -1)
                            .arg(view ? view->property("contentX").toReal() : -1)
                            .arg(view && view->property("moving").toBool() ? QStringLiteral("moving")
                                                                            : QStringLiteral("still"))
                            .arg(pages.join(QStringLiteral("; "))));
        }
        return true;
    }

    bool roomSettled() { return failOn(roomMarked()); }
    bool friendsSettled() { return failOn(friendsMarked()); }
    bool friendsSends(const QList<ServerEvent>& events) { return failOn(friendsSend(events)); }
    bool roomSends(const QList<ServerEvent>& events) { return failOn(roomSend(events)); }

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
            if (page->property("chatID2").toInt() == 0 && id == kOdd)
                return QStringLiteral("the chat with the member whose name has markup");
            return QStringLiteral("the conference 0x%1").arg(id, 0, 16);
        }
        const QString pageType = page->property("pageType").toString();
        if (pageType == QLatin1String("Enter Text"))
            return QStringLiteral("the prompt \"%1\"").arg(shell->prop("questionTitle").toString());
        if (pageType == QLatin1String("Flag"))
            return QStringLiteral("the flag \"%1\"").arg(page->property("flagMessageBody").toString());
        if (isGameOptions(page))
            return QStringLiteral("table %1's %2 page").arg(page->property("tableNum").toInt()).arg(pageType);
        return QStringLiteral("the %1 page").arg(pageType);
    }

    static bool isGameOptions(QQuickItem* page)
    {
        const QString pageType = page ? page->property("pageType").toString() : QString();
        return pageType == QLatin1String("Resign Options") || pageType == QLatin1String("Game Options");
    }

    static int serialOf(QQuickItem* page)
    {
        const QVariant serial = page ? page->property("walkSerial") : QVariant();
        return serial.isValid() ? serial.toInt() : 0;
    }

    QString nameOfSerial(int serial) const
    {
        return seen.contains(serial) ? seen.value(serial).name : QStringLiteral("a page gone");
    }

    // New pages get their serial and their opener, the page shown at the
    // last look (a dialog page shown at once is the opener of any page
    // after it in the same look); for a page gone, the pages opened from
    // it are now opened from its own opener.
    void updateAccount()
    {
        bool chatsChanged = false;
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
                entry.pageType = page->property("pageType").toString();
                entry.name = describe(page);
                if (i >= 2) {
                    entry.opener = opener;
                    entry.openedOn = seen.value(opener).windowType;
                }
                if (entry.windowType == QLatin1String("Table") || isGameOptions(page))
                    entry.table = page->property("tableNum").toInt();
                if (entry.windowType == QLatin1String("Dialog")) {
                    entry.name += QStringLiteral(" (opened over %1)").arg(nameOfSerial(opener));
                    opener = serial;
                }
                seen.insert(serial, entry);
                chatsChanged = chatsChanged || entry.windowType == QLatin1String("Chat");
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
            chatsChanged = chatsChanged || seen.value(serial).windowType == QLatin1String("Chat");
            const int openerOfGone = seen.value(serial).opener;
            for (auto it = seen.begin(); it != seen.end(); ++it) {
                if (it->opener == serial)
                    it->opener = openerOfGone;
            }
            seen.remove(serial);
        }
        // Every Chats menu opened before has entries it did not show then,
        // or lacks some it showed.
        if (chatsChanged) {
            for (int i = 0; i < shell->pageCount(); ++i) {
                QObject* chats = pageChild(shell->pageAt(i), "chatsMenu");
                if (chats && chats->property(kChatsChangedSinceOpened).isValid())
                    chats->setProperty(kChatsChangedSinceOpened, true);
            }
        }
        lastShown = serialOf(current());
    }

    // The serials of the pages on the stack now that the walk knows.
    QSet<int> serialsOnStack() const
    {
        QSet<int> out;
        for (int i = 0; i < shell->pageCount(); ++i) {
            if (const int serial = serialOf(shell->pageAt(i)))
                out.insert(serial);
        }
        return out;
    }

    // The page a step names, on the stack now (perhaps new); null when
    // none is.
    QQuickItem* namedItem(const Landing& landing) const
    {
        if (landing.named == QLatin1String("lobby"))
            return lobbyPage();
        if (landing.named == QLatin1String("listings"))
            return listingsPage();
        if (landing.named == QLatin1String("friends"))
            return friendsPage();
        if (landing.named == QLatin1String("table"))
            return tablePage(landing.table);
        return nullptr;
    }

    // The page a removal names, when it stays.
    int namedPage(const Landing& landing, const QSet<int>& stays) const
    {
        const int serial = serialOf(namedItem(landing));
        return stays.contains(serial) ? serial : 0;
    }

    // Where the member on a page that went lands, by the walk's account:
    // back along the pages he came by to the first that stays; a dialog
    // page found there he has yet to finish; one he closed himself that was
    // opened on the friends page or a chat goes back there (not one opened
    // on a game page that went since); else the page the removal names,
    // else the page found, else the friends page.
    int expectedLanding(int gone, const QSet<int>& stays) const
    {
        int back = 0;
        QSet<int> passed;
        for (int at = seen.value(gone).opener; at && !passed.contains(at); at = seen.value(at).opener) {
            passed.insert(at);
            if (stays.contains(at)) {
                back = at;
                break;
            }
        }
        const QString backType = seen.value(back).windowType;
        if (back && backType == QLatin1String("Dialog"))
            return back;
        if (back && stepLanding.byClose && seen.value(gone).openedOn != QLatin1String("Table")
            && (backType == QLatin1String("Friends") || backType == QLatin1String("Chat")))
            return back;
        if (const int named = namedPage(stepLanding, stays))
            return named;
        return back ? back : serialOf(friendsPage());
    }

    // Whether a game page went in the step.
    bool aGamePageWent(const QSet<int>& stays) const
    {
        for (auto it = seen.constBegin(); it != seen.constEnd(); ++it) {
            if (it->windowType == QLatin1String("Table") && !stays.contains(it.key()))
                return true;
        }
        return false;
    }

    // Whether the step shows the page it names from any page but a dialog
    // page.
    bool showsNamedFromAnyPage(const QSet<int>& stays) const
    {
        switch (stepLanding.shown) {
        case Landing::Shown::FromAnyPage:
            return true;
        case Landing::Shown::WhenAGamePageWent:
            return aGamePageWent(stays);
        default:
            return false;
        }
    }

    // The landing rule, held against the page shown after the step.
    QString landingProblem() const
    {
        if (!lastShown || !seen.contains(lastShown))
            return QString();
        const QSet<int> stays = serialsOnStack();
        const int now = serialOf(current());
        if (stays.contains(lastShown)) {
            const bool onDialog = seen.value(lastShown).windowType == QLatin1String("Dialog");
            QQuickItem* named = namedItem(stepLanding);
            if (!onDialog && named && showsNamedFromAnyPage(stays)) {
                if (current() != named)
                    return QStringLiteral("he was on %1, which stays, and is on %2, not shown %3")
                        .arg(nameOfSerial(lastShown), nameOf(current()), nameOf(named));
                return QString();
            }
            if (stepLanding.removes && now != lastShown)
                return QStringLiteral("pages went that he was not on, and he was moved from %1 to %2")
                    .arg(nameOfSerial(lastShown), nameOf(current()));
            return QString();
        }
        const int expected = expectedLanding(lastShown, stays);
        if (now == expected)
            return QString();
        QStringList chain;
        QSet<int> passed;
        for (int at = seen.value(lastShown).opener; at && !passed.contains(at); at = seen.value(at).opener) {
            passed.insert(at);
            chain << nameOfSerial(at) + (stays.contains(at) ? QString() : QStringLiteral(" (gone)"));
        }
        return QStringLiteral("%1 went and he lands on %2, not on %3 (the pages he came by: %4; the step names %5)")
            .arg(nameOfSerial(lastShown), nameOf(current()), nameOfSerial(expected),
                 chain.isEmpty() ? QStringLiteral("none") : chain.join(QStringLiteral(", ")),
                 stepLanding.named.isEmpty() ? QStringLiteral("no page") : stepLanding.named);
    }

    // What goes with a table goes with it: its game page and the pages its
    // game opened. Nothing else takes a prompt, flag, about or options page
    // with it: one goes only as the member closes it (or with its game's
    // table).
    QString removalProblem() const
    {
        const QSet<int> stays = serialsOnStack();
        QSet<int> tablesGone;
        for (auto it = seen.constBegin(); it != seen.constEnd(); ++it) {
            if (!stays.contains(it.key()) && it->windowType == QLatin1String("Table"))
                tablesGone.insert(it->table);
        }
        QStringList wrong;
        for (auto it = seen.constBegin(); it != seen.constEnd(); ++it) {
            if (it->windowType != QLatin1String("Dialog"))
                continue;
            const bool gamesOwnGone = it->table && tablesGone.contains(it->table);
            if (stays.contains(it.key())) {
                if (gamesOwnGone)
                    wrong << QStringLiteral("%1 stays after table %2 went").arg(it->name).arg(it->table);
            } else if (!gamesOwnGone && !(stepLanding.byClose && it.key() == lastShown)) {
                wrong << QStringLiteral("%1 went, which he did not close").arg(it->name);
            }
        }
        return wrong.join(QStringLiteral("; "));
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

    // Every overlay belongs to the page shown: a box (and a game's own
    // dialog) to any page, a picker to the page whose line it fills.
    QString overlayProblem() const
    {
        QStringList wrong;
        for (QObject* overlay : shell->overlays()) {
            if (!isPicker(overlay))
                continue;
            QQuickItem* owner = pickerPage(overlay);
            if (owner != current())
                wrong << QStringLiteral("the picker of %1").arg(owner ? nameOf(owner) : QStringLiteral("a page gone"));
        }
        if (wrong.isEmpty())
            return QString();
        return QStringLiteral("%1 shows over %2 (expected: every overlay belongs to the page shown)")
            .arg(wrong.join(QStringLiteral(", ")), nameOf(current()));
    }

    // The keys wait in the line of the page shown while nothing covers it:
    // no box, picker or menu over it, the window holding the keys (a widget
    // window of the program may have taken them) and no wait under way.
    QString keysProblem() const
    {
        QQuickItem* page = current();
        QQuickItem* line = page ? page->property("entryLine").value<QQuickItem*>() : nullptr;
        if (!line || inside || !shell->overlays().isEmpty() || !shell->window->isActive() || line->hasActiveFocus())
            return QString();
        for (QObject* popup : popups()) {
            if (popup->property("visible").toBool())
                return QString();
        }
        QQuickItem* holder = shell->window->activeFocusItem();
        return QStringLiteral("the keys go to %1, not to the line of %2 (expected: the page shown takes them in its "
                              "line while nothing covers it)")
            .arg(holder ? holder->objectName() + QLatin1Char(' ') + QString::fromLatin1(holder->metaObject()->className())
                        : QStringLiteral("nothing"),
                 nameOf(page));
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
        if (!failOn(removalProblem()) || !failOn(landingProblem()))
            return false;
        updateAccount();
        if (!heldMenuStays() || !menusClosed())
            return false;
        // The offscreen platform's word about the widget windows is not
        // the program's.
        warnings.removeAll(QStringLiteral("This plugin does not support propagateSizeHints()"));
        if (!failOn(stackProblem(*shell, warnings)) || !failOn(dialogProblem()) || !failOn(overlayProblem())
            || !failOn(keysProblem()))
            return false;
        if (trap.touched())
            return fail(QStringLiteral("a page fetched the picture a name or a line with markup points to"));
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

    void count(const QString& kind)
    {
        ++drawnInWalk[kind];
        ++drawnInRun[kind];
    }

    // The step under way found nothing to do: it is logged, and not
    // counted as a draw of its kind.
    void didNothing(const QString& why)
    {
        detail(QStringLiteral(" (%1)").arg(why));
        stepActed = false;
    }

    bool take(const Choice& choice)
    {
        const QString who = choice.kind.section(QStringLiteral(": "), 0, 0);
        logStep(QStringLiteral("%1%2: %3")
                    .arg(who, inside ? QStringLiteral(" (") + insideContext + QLatin1Char(')') : QString(),
                         choice.what));
        const Landing outer = stepLanding;
        const bool outerActed = stepActed;
        stepLanding = choice.landing;
        stepActed = true;
        const bool done = choice.run() && holds(who == QLatin1String("member"));
        if (stepActed)
            count(choice.kind);
        stepLanding = outer;
        stepActed = outerActed;
        return done;
    }

    // A kind's weight in this walk: the less it was drawn, the more; and a
    // step of the member's that leads to a page where kinds wait that this
    // walk has not drawn yet, the more the more wait there.
    int weightOf(const QString& kind, int weight) const
    {
        // The room's end sends the member back to the listings, to come in
        // again before anything of the room: it keeps its own weight.
        if (kind == QLatin1String("room: puts him out") || kind == QLatin1String("room: drops the line"))
            return drawnInWalk.contains(kind) ? weight : 3 * weight;
        const int drawn = drawnInWalk.value(kind);
        const int novel = qMax(1, weight * kNovelty * (drawn == 0 ? 4 : 1) / (1 + drawn));
        const QString leadsTo = leadingTo().value(kind);
        return leadsTo.isEmpty() ? novel : novel * (1 + undrawnOn(leadsTo));
    }

    // The pages the member's steps lead to, where the kinds drawn there
    // are taken.
    static const QHash<QString, QString>& leadingTo()
    {
        static const QHash<QString, QString> pages{
            {"member: listings > the room", "lobby"},
            {"member: friends page > the lobby button", "lobby"},
            {"member: chat > Lobby", "lobby"},
            {"member: table > Go to Lobby", "lobby"},
            {"member: lobby > his game's row", "table"},
            {"member: lobby > a table's row > Kibbitz", "table"},
            {"member: lobby > a table's row > Sit", "table"},
            {"member: listings > Friends", "friends page"},
            {"member: chat > Friends", "friends page"},
            {"member: lobby > Lobby", "friends page"},
            {"member: friends page > Chats", "chat"},
            {"member: lobby > Chats", "chat"},
            {"member: chat > Chats", "chat"},
            {"member: lobby > Icons", "the lobby's picker"},
            {"member: table > Icons", "a game page's picker"},
            {"member: chat > Icons", "a chat's picker"},
            {"member: chat > Options > Exit", "a Chats menu after chats came or went"}};
        return pages;
    }

    // The kinds taken on a page (its own, and the servers' that need it)
    // that this walk has not drawn yet.
    int undrawnOn(const QString& page) const
    {
        static QHash<QString, QStringList> onPage;
        if (onPage.isEmpty()) {
            for (const QString& kind : knownKinds()) {
                if (kind.startsWith(QLatin1String("member: ")))
                    onPage[kind.section(QStringLiteral(": "), 1).section(QStringLiteral(" > "), 0, 0)] << kind;
            }
            // An open picker of a page: its own steps and those around it
            // that the page offers.
            const QString around = QStringLiteral("member: around a picker > ");
            const QStringList everywhere{QStringLiteral("member: picker > Close"), QStringLiteral("member: picker > an icon"),
                                         around + QStringLiteral("the line"), around + QStringLiteral("Icons"),
                                         around + QStringLiteral("a menu of the page")};
            onPage[QStringLiteral("the lobby's picker")] = everywhere + QStringList{around + QStringLiteral("a row of the lobby"),
                                                                                     around + QStringLiteral("a chat under Chats")};
            onPage[QStringLiteral("a game page's picker")] = everywhere + QStringList{around + QStringLiteral("the way to the lobby")};
            onPage[QStringLiteral("a chat's picker")] =
                everywhere + QStringList{around + QStringLiteral("the way to the lobby"),
                                         around + QStringLiteral("the way to the friends page"),
                                         around + QStringLiteral("a chat under Chats")};
            onPage[QStringLiteral("table")] << QStringLiteral("member: his game's options page > Submit")
                                            << QStringLiteral("member: his game's options page > Cancel")
                                            << QStringLiteral("room: the table closes under him")
                                            << QStringLiteral("room: his game opens its options page")
                                            << QStringLiteral("room: a line with markup at his table");
        }
        int undrawn = 0;
        for (const QString& kind : onPage.value(page)) {
            if (!drawnInWalk.contains(kind))
                ++undrawn;
        }
        return undrawn;
    }

    // Who acts is drawn first (the member most often: his steps lead to
    // the pages and the tables, the servers' come at any time, the room's
    // sooner while it owes him answers), then what he does.
    bool takeOne()
    {
        const QList<Choice> possible = choices();
        if (possible.isEmpty())
            return fail(QStringLiteral("nothing is possible"));
        // The room answers a seat request of his soon, as a room does.
        const QList<QPair<QString, int>> weights{{QStringLiteral("member"), 8},
                                                 {QStringLiteral("friends server"), 2},
                                                 {QStringLiteral("room"), 2 + 4 * int(pendingEchoes.size())}};
        QList<QPair<QString, int>> actors;
        for (const auto& actor : weights) {
            for (const Choice& c : possible) {
                if (c.kind.startsWith(actor.first + QStringLiteral(": "))) {
                    actors << actor;
                    break;
                }
            }
        }
        int at = draws->below(std::accumulate(actors.cbegin(), actors.cend(), 0,
                                              [](int sum, const QPair<QString, int>& a) { return sum + a.second; }));
        QString actor;
        for (const auto& a : qAsConst(actors)) {
            if (at < a.second) {
                actor = a.first + QStringLiteral(": ");
                break;
            }
            at -= a.second;
        }
        QList<Choice> his;
        int total = 0;
        for (const Choice& c : possible) {
            if (c.kind.startsWith(actor)) {
                his << c;
                total += weightOf(c.kind, c.weight);
            }
        }
        at = draws->below(total);
        for (const Choice& c : qAsConst(his)) {
            const int w = weightOf(c.kind, c.weight);
            if (at < w)
                return take(c);
            at -= w;
        }
        return take(his.last());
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

    void add(QList<Choice>& out, const QString& kind, const QString& what, int weight, std::function<bool()> run,
             const Landing& landing = Landing(), QQuickItem* reach = nullptr)
    {
        if (!knownKinds().contains(kind)) {
            fail(QStringLiteral("the walk draws a kind it does not know: ") + kind);
            return;
        }
        if (weight > 0)
            out << Choice{kind, what.isEmpty() ? kind.section(QStringLiteral(": "), 1) : what, weight, std::move(run),
                          landing, reach};
    }

    void memberChoices(QList<Choice>& out)
    {
        if (heldMenu) {
            add(out, "member: closes a menu he left open", QStringLiteral("closes the %1 menu").arg(heldMenuName), 3,
                [this] {
                    QPointer<QObject> menu(heldMenu);
                    heldMenu = nullptr;
                    if (!activeWindow())
                        return false;
                    // By Escape while the menu has the keys; a page that
                    // came since may have taken them: a click beside the
                    // menu then.
                    if (menu->property("activeFocus").toBool()) {
                        detail(QStringLiteral(" by Escape"));
                        QTest::keyClick(shell->window, Qt::Key_Escape);
                    } else {
                        detail(QStringLiteral(" by a click beside it"));
                        QMetaObject::invokeMethod(menu, "close");
                    }
                    return QTest::qWaitFor([&] { return !menu || !menu->property("visible").toBool(); }, kWaitMs)
                           || fail(QStringLiteral("the menu stays open"));
                });
            return;
        }
        const QList<QObject*> overlays = shell->overlays();
        if (!overlays.isEmpty()) {
            overlayChoices(out, overlays.last());
            if (isPicker(overlays.last()))
                aroundPickerChoices(out);
            return;
        }
        pageChoices(out, current());
    }

    // Around an open picker the member acts on the page too, wherever his
    // mouse reaches: the steps whose first click lands on what no overlay
    // covers, each drawn as a kind of its own.
    void aroundPickerChoices(QList<Choice>& out)
    {
        QList<Choice> onPage;
        pageChoices(onPage, current());
        for (Choice& c : onPage) {
            if (!c.reach || !reachable(c.reach))
                continue;
            if (!isChatsMenuKind(c.kind))
                c.kind = aroundPickerKind(c.kind);
            c.what = QStringLiteral("(around the picker) ") + c.what;
            out << c;
        }
    }

    // The member's steps on the page shown.
    void pageChoices(QList<Choice>& out, QQuickItem* page)
    {
        const QString type = typeOf(page);
        if (type == QLatin1String("Listings")) {
            add(out, "member: listings > Friends", QString(), 3, [this] {
                return click(pageItem(listingsPage(), "friendsButton"), QStringLiteral("Friends"))
                       && shows(friendsPage(), QStringLiteral("the listings' Friends"));
            });
            if (!inside && !entry && !roomIn() && !room.lobby->lobbyComm() && !shell->prop("bannerVisible").toBool())
                // Where the entry leaves him is the outcome's.
                add(out, "member: listings > the room", QStringLiteral("listings > ") + roomName(), 8,
                    [this] { return enterTheRoom(); });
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
        QPointer<QQuickItem> top(qobject_cast<QQuickItem*>(overlay));
        if (!top)
            return;
        if (isPicker(top)) {
            add(out, "member: picker > Close", QString(), 2,
                [this, top] { return click(pageItem(top, "closeButton"), QStringLiteral("the picker's Close")); });
            add(out, "member: picker > an icon", QString(), 2, [this, top] { return pickIcon(top); });
            return;
        }
        const QString title = top->property("alertTitle").toString();
        add(out, "member: box > Okay", QStringLiteral("box \"%1\" > Okay").arg(title), 6,
            [this, top] { return click(pageItem(top, "okayButton"), QStringLiteral("the box's Okay")); });
        QQuickItem* chat = pageItem(top, "chatButton");
        if (chat && chat->isVisible())
            add(out, "member: box > Start Chat", QStringLiteral("box \"%1\" > Start Chat").arg(title), 4,
                [this, top] { return click(pageItem(top, "chatButton"), QStringLiteral("Start Chat")); });
    }

    // The chat lines of the pages that have one, by page.
    QHash<QQuickItem*, QString> linesOfThePages() const
    {
        QHash<QQuickItem*, QString> lines;
        for (int i = 2; i < shell->pageCount(); ++i) {
            QQuickItem* page = shell->pageAt(i);
            const QVariant line = page ? page->property("entryText") : QVariant();
            if (line.isValid())
                lines.insert(page, line.toString());
        }
        return lines;
    }

    // One of the first icons the picker shows, as the member picks it: its
    // code lands at the end of the line of the page shown, and in no other.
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
        const iconGrid& icons = room.model->emoticonGrid();
        const QString code = icons.data(icons.index(index), iconGrid::macroRole).toString();
        detail(QStringLiteral(" (%1, %2)").arg(cell->objectName(), code));
        QPointer<QQuickItem> shown(current());
        const QHash<QQuickItem*, QString> before = linesOfThePages();
        if (!click(cell, QStringLiteral("an icon")) || !settle())
            return false;
        const QHash<QQuickItem*, QString> after = linesOfThePages();
        QStringList wrong;
        for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
            const QString wanted = it.key() == shown ? before.value(it.key()) + code : before.value(it.key());
            if (it.value() != wanted)
                wrong << QStringLiteral("%1's line reads \"%2\", not \"%3\"").arg(nameOf(it.key()), it.value(), wanted);
        }
        if (shown && !after.contains(shown))
            wrong << QStringLiteral("%1 has no line").arg(nameOf(shown));
        return wrong.isEmpty()
               || fail(QStringLiteral("the icon picked over %1: %2").arg(nameOf(shown), wrong.join(QStringLiteral("; "))));
    }

    // ---- the friends page

    void friendsPageChoices(QList<Choice>& out)
    {
        QQuickItem* page = friendsPage();
        add(out, "member: friends page > Friends", QString(), 5, [this, page] {
            return chooseIn(pageItem(page, "title_friends"), pageChild(page, "friendsMenu"), QStringLiteral("Friends"),
                            [](QQuickItem* e) {
                                return named(e, {"whereIsText", "multiPick", "talkText", "addFriendText",
                                                 "startGroupText", "deleteGroupText", "broadcastAllFriendsText",
                                                 "broadcastGroupText", "broadcastEveryoneText"});
                            });
        });
        add(out, "member: friends page > Help > About Mobile", QString(), 3, [this, page] {
            return chooseIn(pageItem(page, "title_help"), pageChild(page, "helpContextMenu"), QStringLiteral("Help"),
                            [](QQuickItem* e) { return named(e, {"helpAboutItem"}); });
        });
        add(out, "member: friends page > Options > Chat Options", QString(), 3, [this, page] {
            return chooseIn(pageItem(page, "title_options"), pageChild(page, "optionsMenu"), QStringLiteral("Options"),
                            [](QQuickItem* e) { return named(e, {"menuChatOptions"}); });
        });
        if (shell->prop("chatsAvailable").toBool())
            add(out, chatsKind(page, "member: friends page > Chats"), QStringLiteral("friends page > Chats"), 3,
                [this, page] {
                    return chooseIn(pageItem(page, "title_chats"), pageChild(page, "chatsMenu"),
                                    QStringLiteral("Chats"), [](QQuickItem*) { return true; });
                });
        add(out, "member: friends page > a roster row", QString(), 4, [this] {
            const QString name = QString::fromLatin1(kMembers[draws->below(4)].name);
            detail(QStringLiteral(": ") + name);
            return clickRoster(name);
        });
        add(out, "member: friends page > the lobby button",
            QStringLiteral("friends page > ")
                + (shell->prop("lobbyOpened").toBool() ? QStringLiteral("the lobby") : QStringLiteral("Lobby Listings")),
            3, [this, page] {
                QQuickItem* to = shell->prop("lobbyOpened").toBool() ? lobbyPage() : listingsPage();
                return click(pageItem(page, "listingsButtonRect"), QStringLiteral("the lobby button"))
                       && shows(to, QStringLiteral("the friends page's lobby button"));
            });
    }

    bool clickRoster(const QString& name)
    {
        const int row = modelRowOf(friends->friendsModel, friendsList::UserNameRole, name);
        if (row < 0) {
            didNothing(QStringLiteral("not in the roster"));
            return true;
        }
        // His name outlives his row's highlight: only a highlighted row is
        // clicked a second time.
        if (friendsPage()->property("selectedRow").toInt() >= 0
            && friendsPage()->property("selectedName").toString() == name)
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
        QQuickItem* page = lobbyPage();
        QQuickItem* lobbyWord = pageItem(page, "lobbyMenuWord");
        QQuickItem* toolsWord = pageItem(page, "toolsMenuWord");
        add(
            out, "member: lobby > Lobby", QString(), 4,
            [this, page] {
                return chooseIn(pageItem(page, "lobbyMenuWord"), pageChild(page, "lobbyMenu"), QStringLiteral("Lobby"),
                                [](QQuickItem* e) { return named(e, {"Go To Friends", "chatOptionsEntry"}); });
            },
            Landing(), lobbyWord);
        add(
            out, "member: lobby > Lobby > Exit", QString(), 2,
            [this, page] {
                return chooseIn(pageItem(page, "lobbyMenuWord"), pageChild(page, "lobbyMenu"), QStringLiteral("Lobby"),
                                [](QQuickItem* e) { return named(e, {"exitEntry"}); });
            },
            kRoomEnds, lobbyWord);
        add(
            out, "member: lobby > Tools", QString(), 4,
            [this, page] {
                return chooseIn(pageItem(page, "toolsMenuWord"), pageChild(page, "toolsMenu"), QStringLiteral("Tools"),
                                [](QQuickItem* e) {
                                    return named(e, {"flagWarningEntry", "Get IP", "Get Ping", "Bad Nick"});
                                });
            },
            Landing(), toolsWord);
        add(
            out, "member: lobby > Tools > Friends Menu...", QString(), 2, [this, page] { return lobbyFriendsActions(page); },
            Landing(), toolsWord);
        if (shell->prop("chatsAvailable").toBool())
            add(
                out, chatsKind(page, "member: lobby > Chats"), QStringLiteral("lobby > Chats"), 2,
                [this, page] {
                    return chooseIn(pageItem(page, "chatsMenuWord"), pageChild(page, "chatsMenu"),
                                    QStringLiteral("Chats"), [](QQuickItem*) { return true; });
                },
                Landing(), pageItem(page, "chatsMenuWord"));
        seatChoices(out, page);
        add(
            out, "member: lobby > a member's row", QString(), 2,
            [this] {
                const QString name = QString::fromLatin1(kMembers[draws->below(4)].name);
                detail(QStringLiteral(": ") + name);
                return clickMemberRow(name);
            },
            Landing(), shell->item(QStringLiteral("popList")));
        add(out, "member: lobby > opens a menu and reads it", QString(), 2, [this, page] {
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
        }, Landing(), lobbyWord);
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

    // The tables' rows: his game opens from its row, the other rows open
    // the seat menu, whose entries are drawn as kinds of their own where
    // the table offers them.
    void seatChoices(QList<Choice>& out, QQuickItem* page)
    {
        // A request of his the room has not answered yet is answered first.
        if (!pendingEchoes.isEmpty())
            return;
        struct SeatEntry
        {
            const char* kind;
            const char* prefix;
            std::function<bool(int table, int seat)> offered;
        };
        const ZANTableIndex* tables = room.model;
        const SeatEntry entries[] = {
            {"member: lobby > a table's row > Sit", "sit",
             [tables](int t, int s) { return tables->seatAvailable(t, s); }},
            {"member: lobby > a table's row > Kibbitz", "kibbitz",
             [tables](int t, int s) { return tables->kibbitzable(t, s); }},
            {"member: lobby > a table's row > Leave Table", "leave",
             [tables](int t, int s) { return tables->isSitting(t, s); }},
            {"member: lobby > a table's row > Start", "start",
             [tables](int t, int s) { return tables->isSittingAndNotStarted(t, s); }}};
        for (int table : {1, 2}) {
            if (seatedElsewhere(table))
                continue;
            QQuickItem* row = pageItem(page, qPrintable(QStringLiteral("tableRow%1").arg(table - 1)));
            if (room.model->isPlaying(table)) {
                add(
                    out, "member: lobby > his game's row", QStringLiteral("lobby > table %1's row (his game)").arg(table),
                    3,
                    [this, page, table] {
                        return click(pageItem(page, qPrintable(QStringLiteral("tableRow%1").arg(table - 1))),
                                     QStringLiteral("table %1's row").arg(table))
                               && shows(tablePage(table), QStringLiteral("his game's row"));
                    },
                    Landing(), row);
                continue;
            }
            for (const SeatEntry& e : entries) {
                QList<int> seats;
                for (int seat = 1; seat <= 2; ++seat) {
                    if (e.offered(table, seat))
                        seats << seat;
                }
                if (seats.isEmpty())
                    continue;
                const QString kind = QString::fromLatin1(e.kind);
                const QString prefix = QString::fromLatin1(e.prefix);
                add(
                    out, kind,
                    QStringLiteral("lobby > table %1 > %2").arg(table).arg(kind.section(QLatin1Char('>'), -1).trimmed()), 3,
                    [this, page, table, prefix, seats] {
                        const int seat = seats.at(draws->below(seats.size()));
                        return chooseSeatEntry(page, table, prefix + QString::number(seat));
                    },
                    Landing(), row);
            }
        }
    }

    bool chooseSeatEntry(QQuickItem* page, int table, const QString& entryName)
    {
        QQuickItem* row = pageItem(page, qPrintable(QStringLiteral("tableRow%1").arg(table - 1)));
        if (!row)
            return fail(QStringLiteral("the lobby shows no row of table %1").arg(table));
        QObject* seats = pageChild(page, "seatMenu");
        if (!click(row, QStringLiteral("table %1's row").arg(table)) || !menuOpened(seats, QStringLiteral("of seats")))
            return false;
        return chooseInOpen(seats, QStringLiteral("of seats"), [&](QQuickItem* e) { return e->objectName() == entryName; });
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
            didNothing(QStringLiteral("not offered"));
            return closeMenu(tools);
        }
        QObject* actions = pageChild(page, "friendsActions");
        return click(opener, QStringLiteral("Friends Menu...")) && menuOpened(actions, QStringLiteral("Friends Menu"))
               && chooseInOpen(actions, QStringLiteral("Friends Menu"),
                               [](QQuickItem* e) { return named(e, {"Add Friend", "Remove Friend", "Whereis"}); });
    }

    bool clickMemberRow(const QString& name)
    {
        const int row = modelRowOf(room.model->population(), populationList::UserNameRole, name);
        QQuickItem* list = shell->item(QStringLiteral("popList"));
        if (row < 0 || !list) {
            didNothing(QStringLiteral("not listed"));
            return true;
        }
        // ListView.Contain
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 4));
        QQuickItem* item = nullptr;
        if (!QTest::qWaitFor([&] { return (item = shell->item(QStringLiteral("popRow%1").arg(row))); }, kWaitMs))
            return fail(QStringLiteral("the member list shows no row of ") + name);
        return click(item, QStringLiteral("the member row of ") + name);
    }

    // The picker the page opened, when it is open.
    QObject* pickerOf(QQuickItem* page) const
    {
        for (QObject* overlay : shell->overlays()) {
            if (isPicker(overlay) && pickerPage(overlay) == page)
                return overlay;
        }
        return nullptr;
    }

    // Icons, Send and Return on a page's chat line: Icons opens the page's
    // picker or closes it, a line sent leaves the line empty; Send closes
    // the page's picker, and Return too on the lobby page, while on a game
    // page or a chat Return leaves it as it was.
    void lineChoices(QList<Choice>& out, QQuickItem* page, const QString& where, const char* field)
    {
        const QString kind = QStringLiteral("member: %1 > ").arg(typeOf(page) == QLatin1String("Lobby") ? QStringLiteral("lobby")
                                                                 : typeOf(page) == QLatin1String("Table") ? QStringLiteral("table")
                                                                                                          : QStringLiteral("chat"));
        QPointer<QQuickItem> p(page);
        add(
            out, kind + QStringLiteral("Icons"), where + QStringLiteral(" > Icons"), 3,
            [this, p] {
                const bool wasOpen = pickerOf(p) != nullptr;
                if (!click(pageItem(p, "iconsButton"), QStringLiteral("Icons")))
                    return false;
                return QTest::qWaitFor([&] { return !p || (pickerOf(p) != nullptr) != wasOpen; }, kWaitMs)
                       || fail(QStringLiteral("Icons of %1 %2 its picker")
                                   .arg(nameOf(p), wasOpen ? QStringLiteral("does not close") : QStringLiteral("opens no")));
            },
            Landing(), pageItem(page, "iconsButton"));
        add(
            out, kind + QStringLiteral("Send"), where + QStringLiteral(" > types a line, Send"), 2,
            [this, p, field] {
                type(pageItem(p, field), QStringLiteral("hello"));
                return click(pageItem(p, "sendButton"), QStringLiteral("Send")) && lineSent(p, field, false);
            },
            Landing(), pageItem(page, "sendButton"));
        add(
            out, kind + QStringLiteral("Return"), where + QStringLiteral(" > types a line, Return"), 2,
            [this, p, field] {
                QQuickItem* line = pageItem(p, field);
                type(line, QStringLiteral("hi there"));
                const bool pickerStays = pickerOf(p) && typeOf(p) != QLatin1String("Lobby");
                return click(line, QStringLiteral("the chat line"))
                       && pressReturnIn(line, QStringLiteral("the chat line")) && lineSent(p, field, pickerStays);
            },
            Landing(), pageItem(page, field));
    }

    // The line has left its field, and the page's picker is open or
    // closed as the way it was sent leaves it.
    bool lineSent(QQuickItem* page, const char* field, bool pickerStays)
    {
        QPointer<QQuickItem> p(page);
        if (pickerStays)
            detail(QStringLiteral(" (the picker stays)"));
        const bool sent = QTest::qWaitFor(
            [&] { return !p || (pageItem(p, field)->property("text").toString().isEmpty() && (pickerOf(p) != nullptr) == pickerStays); },
            kWaitMs);
        if (sent && p && pickerStays && !(settle() && pickerOf(p)))
            return fail(QStringLiteral("the line sent by Return on %1 closes its picker").arg(nameOf(p)));
        return sent
               || fail(QStringLiteral("the line sent on %1 stays in its field or %2 its picker")
                           .arg(nameOf(p), pickerStays ? QStringLiteral("closes") : QStringLiteral("leaves open")));
    }

    // A step that opens a page's menu by its word and picks the entry of
    // that name; the member's mouse first reaches the word.
    void addMenuEntry(QList<Choice>& out, const char* kind, const QString& what, int weight, QQuickItem* page,
                      const char* word, const char* menu, const QString& label, const QString& entry,
                      const Landing& landing = Landing())
    {
        QPointer<QQuickItem> p(page);
        add(
            out, kind, what, weight,
            [this, p, word, menu, label, entry] {
                return chooseIn(pageItem(p, word), pageChild(p, menu), label,
                                [entry](QQuickItem* e) { return named(e, {entry}); });
            },
            landing, pageItem(page, word));
    }

    // ---- a game page

    void gamePageChoices(QList<Choice>& out, QQuickItem* page)
    {
        const int table = page->property("tableNum").toInt();
        const QString where = QStringLiteral("table %1").arg(table);
        QPointer<QQuickItem> p(page);
        addMenuEntry(out, "member: table > Table > Chat Options", where + QStringLiteral(" > Table > Chat Options"), 3,
                     page, "tableWord", "tableMenu", QStringLiteral("Table"), QStringLiteral("chatOptionsItem"));
        addMenuEntry(out, "member: table > Table > Leave Table", where + QStringLiteral(" > Table > Leave Table"), 2,
                     page, "tableWord", "tableMenu", QStringLiteral("Table"), QStringLiteral("leaveItem"));
        addMenuEntry(out, "member: table > Help > About Mobile", where + QStringLiteral(" > Help > About Mobile"), 2,
                     page, "helpWord", "helpMenu", QStringLiteral("Help"), QStringLiteral("aboutItem"));
        add(
            out, "member: table > Go to Lobby", where + QStringLiteral(" > Go to Lobby"), 2,
            [this, p] {
                return click(pageItem(p, "lobbyWord"), QStringLiteral("Go to Lobby"))
                       && shows(lobbyPage(), QStringLiteral("Go to Lobby"));
            },
            Landing(), pageItem(page, "lobbyWord"));
        lineChoices(out, page, where, "chatField");
    }

    // ---- a chat page

    void chatPageChoices(QList<Choice>& out, QQuickItem* page)
    {
        const QString where = describe(page);
        QPointer<QQuickItem> p(page);
        addMenuEntry(out, "member: chat > Options > Chat Options", where + QStringLiteral(" > Options > Chat Options"), 3,
                     page, "header_options", "optionsMenu", QStringLiteral("Options"), QStringLiteral("menuChatOptions"));
        addMenuEntry(out, "member: chat > Options > Exit", where + QStringLiteral(" > Options > Exit"), 2, page,
                     "header_options", "optionsMenu", QStringLiteral("Options"), QStringLiteral("menuExit"),
                     Landing{QStringLiteral("friends"), 0, false, true});
        add(
            out, "member: chat > Help > About Mobile", where + QStringLiteral(" > Help > About Mobile"), 2,
            [this, p] {
                QObject* about = pageChild(p, "menuHelpAbout");
                QObject* help = about ? about->property("menu").value<QObject*>() : nullptr;
                return chooseIn(pageItem(p, "header_help"), help, QStringLiteral("Help"),
                                [](QQuickItem* e) { return named(e, {"menuHelpAbout"}); });
            },
            Landing(), pageItem(page, "header_help"));
        add(
            out, chatsKind(page, "member: chat > Chats"), where + QStringLiteral(" > Chats"), 2,
            [this, p] {
                return chooseIn(pageItem(p, "header_chats"), pageChild(p, "chatsMenu"), QStringLiteral("Chats"),
                                [](QQuickItem*) { return true; });
            },
            Landing(), pageItem(page, "header_chats"));
        add(
            out, "member: chat > Friends", where + QStringLiteral(" > Friends"), 2,
            [this, p] {
                return click(pageItem(p, "header_friends"), QStringLiteral("Friends"))
                       && shows(friendsPage(), QStringLiteral("the chat's Friends"));
            },
            Landing(), pageItem(page, "header_friends"));
        add(
            out, "member: chat > Lobby", where + QStringLiteral(" > Lobby"), 2,
            [this, p] {
                QQuickItem* to = shell->prop("lobbyOpened").toBool() ? lobbyPage() : listingsPage();
                return click(pageItem(p, "header_lobby"), QStringLiteral("Lobby"))
                       && shows(to, QStringLiteral("the chat's Lobby"));
            },
            Landing(), pageItem(page, "header_lobby"));
        lineChoices(out, page, where, "chatInput");
    }

    // A page's Chats step: of a kind of its own when chats came or went
    // while the page's Chats menu was closed, after it had been opened
    // (during the room's login or not), and during the room's login.
    QString chatsKind(QQuickItem* page, const char* kind) const
    {
        QObject* menu = pageChild(page, "chatsMenu");
        if (menu && menu->property(kChatsChangedSinceOpened).toBool())
            return QLatin1String(menu->property(kOpenedDuringTheLogin).toBool() ? kChatsOfTheLoginAfterChange : kChatsAfterChange);
        if (duringTheLogin())
            return QLatin1String(kChatsDuringTheLogin);
        return QString::fromLatin1(kind);
    }

    bool duringTheLogin() const { return inside && insideContext == QLatin1String(kDuringTheLogin); }

    static bool isChatsMenuKind(const QString& kind)
    {
        return kind == QLatin1String(kChatsDuringTheLogin) || kind == QLatin1String(kChatsAfterChange)
               || kind == QLatin1String(kChatsOfTheLoginAfterChange);
    }

    // ---- a dialog page

    void dialogPageChoices(QList<Choice>& out, QQuickItem* page)
    {
        const QString pageType = page->property("pageType").toString();
        const QString where = nameOf(page).section(QStringLiteral(" (opened over"), 0, 0);
        QPointer<QQuickItem> p(page);
        if (pageType == QLatin1String("Enter Text")) {
            for (const char* how : {"Submit", "Cancel", "Return"}) {
                const QString answer = QString::fromLatin1(how);
                add(
                    out, QStringLiteral("member: prompt > ") + answer, where + QStringLiteral(" > ") + answer, 2,
                    [this, p, answer] { return answerPrompt(p, answer); }, kClosed);
            }
        } else if (pageType == QLatin1String("Flag")) {
            answerChoices(out, page, "flag", where, {{"Okay", 3}}, kClosed);
        } else if (pageType == QLatin1String("About Mobile")) {
            answerChoices(out, page, "about page", where, {{"Okay", 3}}, closedToItsTable(page));
        } else if (pageType == QLatin1String("Chat Options")) {
            answerChoices(out, page, "chat options", where, {{"Cancel", 2}, {"Submit", 1}}, closedToItsTable(page));
        } else if (isGameOptions(page)) {
            // Answered, the game's own page hands him to his game's page
            // (unless it came over a page he has yet to finish, the friends
            // page or a chat).
            answerChoices(out, page, "his game's options page", where, {{"Submit", 2}, {"Cancel", 2}},
                          Landing{QStringLiteral("table"), page->property("tableNum").toInt(), true, true});
        }
    }

    // An about or options page of a table's closes to that table's page
    // when there is one.
    static Landing closedToItsTable(QQuickItem* page)
    {
        const int table = page->property("tableNum").toInt();
        return table > 0 ? Landing{QStringLiteral("table"), table, true, true} : kClosed;
    }

    // A dialog page's buttons, each a kind of step of its own ("member:
    // <page> > <button>"), each clicked as the member clicks it.
    void answerChoices(QList<Choice>& out, QQuickItem* page, const char* pageKind, const QString& where,
                       const QList<QPair<const char*, int>>& buttons, const Landing& landing)
    {
        QPointer<QQuickItem> p(page);
        for (const auto& button : buttons) {
            const QString text = QString::fromLatin1(button.first);
            const QByteArray name = text.toLower().toLatin1() + "Button";
            add(
                out, QStringLiteral("member: %1 > %2").arg(QLatin1String(pageKind), text), where + QStringLiteral(" > ") + text,
                button.second, [this, p, name] { return closeDialog(p, name.constData()); }, landing);
        }
    }

    // The member answers a dialog page: it goes (where he lands is the
    // landing rule's).
    bool closesBy(QQuickItem* dialog, const std::function<bool()>& close)
    {
        const QString dialogName = nameOf(dialog);
        QPointer<QQuickItem> closing(dialog);
        if (!close())
            return false;
        return QTest::qWaitFor([&] { return !closing || shell->currentPage() != closing; }, kWaitMs)
               || fail(dialogName + QStringLiteral(" stays shown after the member's answer"));
    }

    bool closeDialog(QQuickItem* page, const char* button)
    {
        return closesBy(page, [this, page, button] {
            QQuickItem* item = pageItem(page, button);
            if (item)
                QmlShell::scrollIntoView(item);
            return click(item, QString::fromLatin1(button));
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
        return closesBy(prompt, [this, prompt, name, how] {
            if (how == QLatin1String("Return"))
                return pressReturnIn(name, QStringLiteral("the prompt's name field"));
            return click(pageItem(prompt, how == QLatin1String("Submit") ? "submitButton" : "cancelButton"), how);
        });
    }

    // ---- entering the room

    // One of the kinds, drawn as the steps are: the less drawn in this
    // walk, the likelier.
    int drawAmong(const QList<QPair<QString, int>>& kinds)
    {
        int total = 0;
        for (const auto& k : kinds)
            total += weightOf(k.first, k.second);
        int at = draws->below(total);
        for (int i = 0; i < kinds.size(); ++i) {
            const int w = weightOf(kinds.at(i).first, kinds.at(i).second);
            if (at < w)
                return i;
            at -= w;
        }
        return kinds.size() - 1;
    }

    bool enterTheRoom()
    {
        QQuickItem* list = pageItem(listingsPage(), "tableView");
        QQuickItem* row = QmlShell::listRow(listingsPage(), QStringLiteral("tableView"), 1);
        if (!list || !row)
            return fail(QStringLiteral("the listings show no room"));
        entry = std::make_unique<EntryUnderWay>();
        static const Entry kOutcomes[] = {Entry::TakesIn,      Entry::Refuses,         Entry::NeverAnswers,
                                          Entry::DropsTheLine, Entry::SiteSaysBlocked, Entry::SiteCheckTimesOut};
        const QList<QPair<QString, int>> outcomeKinds{{QStringLiteral("room: takes him in"), 6},
                                                      {QStringLiteral("room: refuses his entry"), 1},
                                                      {QStringLiteral("room: never answers his entry"), 1},
                                                      {QStringLiteral("room: drops the line during his entry"), 1},
                                                      {QStringLiteral("site: says he is blocked there"), 1},
                                                      {QStringLiteral("site: its room check times out"), 1}};
        const int drawn = drawAmong(outcomeKinds);
        count(outcomeKinds.at(drawn).first);
        entry->outcome = kOutcomes[drawn];
        // A room that takes him in shows its lobby page; one that fails his
        // entry ends as a room does, and shows the listings; the site's
        // answers enter no room.
        stepLanding = entry->outcome == Entry::TakesIn ? kRoomTakesHimIn
                      : entry->outcome == Entry::SiteSaysBlocked || entry->outcome == Entry::SiteCheckTimesOut
                          ? kNoRoom
                          : kRoomEnds;
        entry->siteSteps = draws->below(4);
        entry->roomSteps = draws->below(4);
        if (entry->outcome == Entry::SiteSaysBlocked)
            site.blockedAnswers.insert(kRoomPort, QStringLiteral("B"));
        else if (entry->outcome == Entry::SiteCheckTimesOut)
            site.blockedAnswers.insert(kRoomPort, QStringLiteral("T"));
        room.server->holdLogin = true;
        room.server->refuseWith = entry->outcome == Entry::Refuses ? ZAN_Grant::LoggingOut : 0;
        roomMarkerIn = false;
        oddInRoom = false;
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
        stepsInside(entry->roomSteps, QLatin1String(kDuringTheLogin));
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

    // A picture tag in words from outside the program: no page may read it
    // as markup and fetch the picture.
    QString withMarkup(const QString& words) const
    {
        return words + QStringLiteral(" <b>bold</b> &amp; ") + trap.pictureTag();
    }

    void friendsServerChoices(QList<Choice>& out)
    {
        if (!friends->isLoggedIn() || !friends->friendsComm() || friendsBooted)
            return;
        QList<const Member*> chatting, silent;
        for (const Member& m : kMembers)
            (chatPage(m.id, 0) ? chatting : silent) << &m;
        if (!silent.isEmpty())
            add(out, "friends server: a friend's first line", QString(), 1, [this, silent] {
                const Member* m = silent.at(draws->below(silent.size()));
                detail(QStringLiteral(": %1").arg(QLatin1String(m->name)));
                return friendsSends({friendsLine(QString::fromLatin1(m->name), m->id, QStringLiteral("hello there"))});
            });
        if (!chatting.isEmpty())
            add(out, "friends server: a friend's line", QString(), 1, [this, chatting] {
                const Member* m = chatting.at(draws->below(chatting.size()));
                detail(QStringLiteral(": %1").arg(QLatin1String(m->name)));
                return friendsSends({friendsLine(QString::fromLatin1(m->name), m->id, QStringLiteral("how are you"))});
            });
        add(out, "friends server: a friend's line with markup", QString(), 1, [this] {
            const Member& m = kMembers[draws->below(4)];
            detail(QStringLiteral(": %1").arg(QLatin1String(m.name)));
            return friendsSends({friendsLine(QString::fromLatin1(m.name), m.id, withMarkup(QStringLiteral("look")))});
        });
        add(out, "friends server: a line from a member whose name has markup", QString(), 1, [this] {
            return friendsSends({friendsLine(oddName, kOdd, withMarkup(QStringLiteral("hi from me")))});
        });
        add(out, "friends server: the server's voice", QStringLiteral("the server's voice (\"From Dovrane\")"), 1, [this] {
            return friendsSends({friendsLine(QStringLiteral("Dovrane"), kMe, withMarkup(QStringLiteral("Hear this")))});
        });
        QSet<QString> granting;
        for (const QString& name : qAsConst(pendingGrants)) {
            if (granting.contains(name))
                continue;
            granting.insert(name);
            add(out, "friends server: grants his talk", QStringLiteral("grants his talk with ") + name, 3,
                [this, name] { return grant(name); });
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
            add(out, "friends server: a chat becomes a conference", QString(), 1, [this, chats] {
                const Member* who = memberWithId(chats.at(draws->below(chats.size())));
                const uint32_t conference = nextConference++;
                detail(QStringLiteral(": %1's, 0x%2").arg(QLatin1String(who->name)).arg(conference, 0, 16));
                return friendsSends({{ZAN_ServerCmd::ChatBecameConvo, "S3L2W",
                                      json({who->name, int(who->id), int(conference), 0, 0, 7})}});
            });
        if (!conferences.isEmpty()) {
            add(out, "friends server: zed joins a conference", QString(), 1, [this, conferences] {
                const uint32_t conference = conferences.at(draws->below(conferences.size()));
                detail(QStringLiteral(": 0x%1").arg(conference, 0, 16));
                return friendsSends({{ZAN_ServerCmd::AddedToConvo, "S3L3W", json({"zed", int(kZed), int(conference), 0, 4, 0, 7})}});
            });
            add(out, "friends server: zed leaves a conference", QString(), 1, [this, conferences] {
                const uint32_t conference = conferences.at(draws->below(conferences.size()));
                detail(QStringLiteral(": 0x%1").arg(conference, 0, 16));
                return friendsSends({{ZAN_ServerCmd::LeaveChat, "2LW", json({int(kZed), int(conference), 4})}});
            });
        }
        // Words for a box: the server's message, or a friend's broadcast.
        add(out, "friends server: a message from the server", QString(), 1, [this] {
            return friendsSends({{ZAN_ServerCmd::ServerMessage, "2SL", json({"Mod", "Mind the rules", 1})}});
        });
        add(out, "friends server: a friend's broadcast", QStringLiteral("ann broadcasts to her friends"), 1, [this] {
            ServerEvent line = friendsLine(QStringLiteral("ann"), 0x51, QStringLiteral("party at nine"));
            line.addressType = 5;
            return friendsSends({line});
        });
        // A boot ends the member's session, and the walk with it: it comes
        // only towards the walk's end.
        if (!inside && steps.size() >= stepCount - stepCount / 10)
            add(out, "friends server: boots him", QStringLiteral("boots him (he logged in elsewhere)"), 1,
                [this] { return boot(); });
    }

    // The grant of a talk he asked for: the chat shows while no chat page
    // is open and he is on no dialog page; otherwise it waits for him,
    // listed. A chat that has its page already gets no second one.
    bool grant(const QString& name)
    {
        pendingGrants.removeOne(name);
        const Member* who = memberNamed(name);
        if (!who) {
            didNothing(QStringLiteral("nobody of that name: no grant"));
            return true;
        }
        QQuickItem* before = current();
        const bool onDialog = typeOf(before) == QLatin1String("Dialog");
        const int chatsOpen = pagesOfType(QStringLiteral("Chat")).size();
        const QString beforeName = nameOf(before);
        detail(onDialog          ? QStringLiteral(" (on a dialog page)")
               : chatsOpen > 0   ? QStringLiteral(" (%1 chat page(s) open)").arg(chatsOpen)
                                 : QStringLiteral(" (no chat page open)"));
        if (!friendsSends({talkGranted(name, who->id)}))
            return false;
        if (!settle())
            return false;
        QQuickItem* chat = chatPage(who->id, 0);
        if (!chat)
            return fail(QStringLiteral("the chat with %1 has no page after its grant").arg(name));
        int pagesOfTheChat = 0;
        for (QQuickItem* page : pagesOfType(QStringLiteral("Chat"))) {
            if (qint64(page->property("chatID1").toDouble()) == qint64(who->id) && page->property("chatID2").toInt() == 0)
                ++pagesOfTheChat;
        }
        if (pagesOfTheChat != 1)
            return fail(QStringLiteral("the chat with %1 has %2 pages after its grant").arg(name).arg(pagesOfTheChat));
        if (onDialog || chatsOpen > 0) {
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

    // A text item of the room's events, its quotes and all.
    static QString textItem(const QString& text)
    {
        const QString array = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
        return array.mid(1, array.size() - 2);
    }

    // Whether a removal of these pages would take pages the member came by
    // while he is on a page that stays: then the pages opened from them are
    // his way back (or where the lobby or the listings are shown from),
    // and the walk draws it the more readily.
    bool takesHisWayBack(const std::function<bool(const Seen&)>& goes) const
    {
        if (!lastShown || goes(seen.value(lastShown)))
            return false;
        QSet<int> passed;
        for (int at = seen.value(lastShown).opener; at && !passed.contains(at); at = seen.value(at).opener) {
            passed.insert(at);
            if (goes(seen.value(at)))
                return true;
        }
        return false;
    }

    static bool goesWithTheRoom(const Seen& page)
    {
        return page.windowType == QLatin1String("Lobby") || page.windowType == QLatin1String("Table") || page.table > 0;
    }

    void roomChoices(QList<Choice>& out)
    {
        // A flag over a table's page outlives the table.
        const bool onATablesPage = seen.value(lastShown).table > 0;
        add(out, "room: a moderator flags him", QString(), onATablesPage ? 6 : 2,
            [this] { return roomSends({{ZAN_ServerCmd::FlagMessage, "2SL", json({"Mod", "Mind your words", 1})}}); });
        add(out, "room: a message from the room's server", QString(), 1, [this] {
            return roomSends({{ZAN_ServerCmd::ServerMessage, "2SL", json({"Mod", "The room closes at midnight", 1})}});
        });
        add(out, "room: bob says a line in the room", QString(), 1, [this] {
            return roomSends({{ZAN_ServerCmd::Chat, "2SX2LW", json({"bob", "hello room", 1765000000, 0x52, 7, 3})}});
        });
        add(out, "room: a member whose name has markup comes in and says a line with markup", QString(), 1, [this] {
            QList<ServerEvent> events;
            if (!oddInRoom)
                events << RoomRows::memberEntryOf(textItem(oddName), kOdd);
            oddInRoom = true;
            events << ServerEvent{ZAN_ServerCmd::Chat, "2SX2LW",
                                  QStringLiteral("[%1, %2, 1765000000, %3, 7, 3]")
                                      .arg(textItem(oddName), textItem(withMarkup(QStringLiteral("hello room"))))
                                      .arg(kOdd)};
            return roomSends(events);
        });
        for (int i = 0; i < pendingEchoes.size(); ++i)
            add(
                out, pendingEchoes.at(i).kind, pendingEchoes.at(i).what, 8,
                [this, i] {
                    const Echo echo = pendingEchoes.takeAt(i);
                    return roomSends(echo.events);
                },
                pendingEchoes.at(i).landing);
        for (int table = 1; table <= 3; ++table) {
            if (!tablePage(table) || room.model->getSeatNumber(table, kMe) == 0)
                continue;
            const auto goes = [table](const Seen& page) { return page.table == table; };
            // Its end shows him the lobby from a page that stays, or leaves
            // him on a dialog page: the likelier, as the likelier still is
            // an end that takes pages he came by.
            const bool wayBack = takesHisWayBack(goes);
            const bool elsewhere = lastShown && !goes(seen.value(lastShown));
            add(
                out, "room: the table closes under him",
                QStringLiteral("stands him up from table %1 (the table closes)").arg(table), wayBack ? 8 : elsewhere ? 3 : 1,
                [this, table] {
                    for (int i = pendingEchoes.size() - 1; i >= 0; --i) {
                        if (pendingEchoes.at(i).table == table)
                            pendingEchoes.removeAt(i);
                    }
                    return roomSends({{ZAN_ServerCmd::Unsit, "LW", json({int(kMe), table}), kMe}});
                },
                kTableCloses);
            // A player at the table: the one who is not the member.
            const uint32_t player = table == 1 ? kMembers[1].id : kMembers[3].id;
            add(out, "room: his game opens its options page",
                QStringLiteral("his game at table %1 asks him to resign").arg(table), 2, [this, table, player] {
                    return roomSends({{ZAN_ServerCmd::GameMessage, "B2LW",
                                       json({QJsonObject{{"b", ""}}, kGameAsksResign, 0, table}), player}});
                });
            add(out, "room: a line with markup at his table", QStringLiteral("a line with markup at table %1").arg(table),
                1, [this, table, player] {
                    const Member* who = memberWithId(player);
                    return roomSends({{ZAN_ServerCmd::TableChat, "2SX2L2W",
                                       QStringLiteral("[%1, %2, 1765000000, %3, 7, 3, %4]")
                                           .arg(textItem(QString::fromLatin1(who->name)),
                                                textItem(withMarkup(QStringLiteral("nice play"))))
                                           .arg(player)
                                           .arg(table),
                                       player}});
                });
        }
        // The room ends: it puts him out, or its line drops and it takes
        // him back no more.
        const int ending = takesHisWayBack(goesWithTheRoom) ? 8 : 1;
        add(
            out, "room: puts him out", QString(), ending,
            [this] {
                return roomEnds([this] {
                    return room.server->inject(
                        {ZAN_EngineCmd::Disconnect, "2S", json({"You were put out for a while", "Logging Out"})});
                });
            },
            kRoomEnds);
        add(
            out, "room: drops the line", QStringLiteral("drops the line (and takes him back no more)"), ending,
            [this] {
                return roomEnds([this] {
                    room.server->refuseWith = ZAN_Grant::LoggingOut;
                    room.server->breakLine();
                    return true;
                });
            },
            kRoomEnds);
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

    // Whether the run walks the suite's own seeds.
    static bool suiteRun() { return qEnvironmentVariable("ZAN_WALK_SEEDS").isEmpty(); }

private slots:
    void initTestCase()
    {
        QVERIFY(setUpCase());
        installWarningRecorder();
        QVERIFY(trap.listen());
        oddName = QStringLiteral("<b>odd</b>&amp;") + trap.pictureTag();
    }

    void walk_data()
    {
        QTest::addColumn<uint>("seedOfWalk");
        QTest::addColumn<int>("stepsOfWalk");
        // A long run's seeds and steps come from the environment. The suite
        // walks three seeds that between them draw every kind of step (a
        // change of the pages may change what a seed draws: each walk's
        // last line names the kinds it did not draw), and meet a lobby
        // menu left open as a flag takes the window (seed 30), a table's
        // end while the member is on a chat, a chat granted beside another
        // and Return with a picker open (44), and an about or chat options
        // page standing as its table goes (35).
        QList<uint> seeds = seedsFrom(qEnvironmentVariable("ZAN_WALK_SEEDS"));
        if (seeds.isEmpty())
            seeds = {30, 35, 44};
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
        stepLanding = Landing();
        drawnInWalk.clear();
        seen.clear();
        nextSerial = 1;
        lastShown = 0;
        pendingGrants.clear();
        pendingEchoes.clear();
        nextConference = kFirstConference;
        oddInRoom = false;
        friendsBooted = false;
        heldMenu = nullptr;
        warnings.clear();
        // From the window's load on.
        collectWarningsInto(&warnings);
        if (!startTheWorld()) {
            stopTheWorld();
            QFAIL(qPrintable(QStringLiteral("the window and its servers did not start; warnings: ")
                             + warnings.join(QStringLiteral(" | "))));
        }
        updateAccount();
        const bool started = holds(true);
        while (started && failure.isEmpty() && !ended && steps.size() < stepCount)
            takeOne();
        // Nothing fetched the trap's picture meanwhile, however late.
        if (failure.isEmpty()) {
            const QString fetched = trap.reachedWhenControlAsked(*shell->engine, shell->window->contentItem(), kWaitMs);
            if (!fetched.isEmpty())
                fail(fetched);
        }
        ++walksRun;
        stepsRun += steps.size();
        walkFailed = walkFailed || !failure.isEmpty();
        QStringList undrawn;
        for (const QString& kind : knownKinds()) {
            if (!drawnInWalk.contains(kind))
                undrawn << kind;
        }
        qInfo("walk of seed %u: %d steps, %d kinds drawn; not drawn: %s", seed, int(steps.size()),
              int(drawnInWalk.size()), qPrintable(undrawn.join(QStringLiteral("; "))));
        const QString text = failure.isEmpty() ? QString() : report();
        stopTheWorld();
        if (!text.isEmpty())
            QFAIL(qPrintable(text));
    }

    // How often each kind was drawn over the run; the suite's run fails
    // when one never was.
    void cleanupTestCase()
    {
        QStringList never;
        qInfo("kinds of step drawn over %d walks of %d steps in all:", walksRun, stepsRun);
        for (const QString& kind : knownKinds()) {
            const int n = drawnInRun.value(kind);
            qInfo("%6d  %s", n, qPrintable(kind));
            if (n == 0)
                never << kind;
        }
        if (suiteRun() && !walkFailed && walksRun > 0)
            QVERIFY2(never.isEmpty(), qPrintable(QStringLiteral("never drawn: ") + never.join(QStringLiteral("; "))));
    }
};

// QtTest stops printing after a bound on a run's lines; a long walk's log
// stays whole, so a crash still says where the walk was.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestPageWalk walk;
    QStringList arguments = app.arguments();
    if (!arguments.contains(QStringLiteral("-maxwarnings")))
        arguments << QStringLiteral("-maxwarnings") << QStringLiteral("0");
    return QTest::qExec(&walk, arguments);
}

#include "tst_pagewalk.moc"
