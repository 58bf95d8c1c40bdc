// The lobby page in the real main window over the real lobby window, table
// model, population and link menus, in the in-process scripted room: the
// help entries open the site's own pages, the rights-bound entries follow
// a change of rights (entering visibly again, a promotion), a heading of
// the member list opens no member's box while a member of any name does,
// the member's own box is his after a friends login that failed,
// the table options page finds the member's own seat by a nick with a
// letter outside ASCII, names from the room and the member's own show as
// written wherever the page shows them, fetching nothing, Send on an empty
// chat line closes the emoticon picker and sends nothing, the server's
// message and a member's IP-address box show their words, the friends
// page's group conference goes to the room as its add-friend request, and
// words that look like markup show in the room's and a table's chat as
// the rich text reads them; a room that answers while the member is on a
// prompt, an about or options page leaves him there, a flag shown over a
// friends-side page stays as the room ends and then gives that page back,
// the lobby's prompt stays too and, with no room left, its request goes
// nowhere, the lobby's menus
// stay open while chats come, and a table's seat menu shows what applies
// as the table stands, also when the room's echo comes while it is open
// and once he has left the room and entered again (named steps, and a
// seeded walk of the member's picks and the others' seats, by a staff
// member and by an ordinary member, whose sits and watches the throttle
// of his leaves holds back; ZAN_SEATWALK_SEEDS="first-last" and
// ZAN_SEATWALK_STEPS=n set a long run).

#include "chattext.h"
#include "fakeclock.h"
#include "memorytransport.h"
#include "menuids.h"
#include "qmlharness.h"
#include "roomrows.h"
#include "pagewords.h"
#include "seededwalk.h"
#include "typedmarkup.h"
#include "zan_permits.h"
#include "zan_wirewords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QQuickTextDocument>
#include <QTimer>
#include <QtTest>

#include <algorithm>

namespace {

constexpr uint32_t kPlayersId = 200;
constexpr uint32_t kBob = 99;
// The start-up's web address of the site.
const char* const kSiteAddress = "http://127.0.0.1:18427/";
// A staff member's word (every right below the top two bits), and an
// ordinary member's: he uses the room, sits and plays, chats, keeps
// friends and talks privately.
constexpr uint32_t kStaffWord = 0x3FFFFFFFu;
constexpr uint32_t kMemberWord = ZAN_Permit::UseServer | ZAN_Permit::Sit | ZAN_Permit::Play | ZAN_Permit::Chat
                                 | ZAN_Permit::Friends | ZAN_Permit::PrivateChat;

// The lobby functions that greeting, staff and silence rights offer: "Set
// Greet", "Remove Greet", "Show Timestamp", "Clear Chat", "Silence Lobby"
// and "Unsilence Lobby".
QStringList greetStaffAndSilenceEntries()
{
    return {"greetEntry", "lobbyFunction13", "lobbyFunction14", "lobbyFunction16", "lobbyFunction17",
            "lobbyFunction18"};
}

// A table of two chairs as one side of the seat walk knows it: who sits
// in which chair and whether he said Start, who watches, and (for the
// room) whether a start was announced.
struct WalkTable
{
    uint32_t chair[3] = {0, 0, 0}; // by chair number; 0 empty
    bool ready[3] = {false, false, false};
    QSet<uint32_t> watchers;
    bool started = false;

    int chairOf(uint32_t id) const
    {
        for (int c = 1; c <= 2; ++c) {
            if (chair[c] == id)
                return c;
        }
        return 0;
    }
    bool at(uint32_t id) const { return chairOf(id) != 0 || watchers.contains(id); }
    bool allReady() const { return chair[1] && chair[2] && ready[1] && ready[2]; }
    // The room takes a seat request it accepted (sit, watch, leave,
    // thumbs-up, start) of a member at a place.
    void take(int number, uint32_t id, int place)
    {
        if (number == 0x425 && place > 0) {
            chair[place] = id;
            ready[place] = false;
        } else if (number == 0x425) {
            watchers.insert(id);
        } else if (number == 0x426) {
            leave(id);
        } else if (number == 0x427) {
            ready[place] = true;
        } else if (chairOf(id)) {
            started = true;
        }
    }
    void leave(uint32_t id)
    {
        const int c = chairOf(id);
        if (c) {
            chair[c] = 0;
            ready[c] = false;
        }
        watchers.remove(id);
        // A table nobody sits at is empty, and runs no game.
        if (!chair[1] && !chair[2]) {
            watchers.clear();
            started = false;
        }
    }
};

// Every kind of step of the seat walk, and what follows a pick when he
// looks again at once. (His game that starts takes the window and closes
// the seat menu with the lobby page, so he rarely picks from it while he
// plays: "then looks at his game" is counted when it comes, and not asked
// of every run.)
const char* const kSeatWalkKinds[] = {
    "opens the seat menu", "opens his game", "closes the seat menu", "picks sit", "picks kibbitz", "picks leave",
    "picks start", "picks sit, dropped", "picks kibbitz, dropped", "another member's 425", "another member's 426",
    "another member's 427", "another member's 428", "the window reads the room",
    "the window reads the room under the open menu", "seconds pass", "then opens the menu again"};

// The seat walks of the suite's run: a seed and whether a staff member
// walks it or an ordinary member. Together they draw every kind of step;
// the ordinary member's run into the throttle at a sit and at a watch,
// with one leave and with two, and with more than two in a row.
struct SuiteSeatWalk
{
    uint seed;
    bool staff;
};
const SuiteSeatWalk kSuiteSeatWalks[] = {{1, true}, {4, true}, {6, true}, {26, false}, {46, false}};

// The member and the place (signed; 0 for a leave) of a seat event.
QPair<uint32_t, int> seatEventItems(const ServerEvent& e)
{
    const QStringList items = e.items.mid(1, e.items.size() - 2).split(QStringLiteral(", "));
    return qMakePair(items.at(0).toUInt(), items.size() > 2 ? int(int16_t(items.at(2).toUInt())) : 0);
}

} // namespace

class tst_LobbyRoomPage : public QObject, private RoomRows
{
    Q_OBJECT

private:
    std::unique_ptr<QmlShell> shell;
    QObject* lobbyRootBefore = nullptr;
    QObject* providerRootBefore = nullptr;
    QStringList opened;
    // The seat walks of this run: how many, how many failed, and their
    // steps of each kind together.
    int seatWalks = 0;
    int seatWalksFailed = 0;
    QMap<QString, int> seatWalkCounts;

    QQuickItem* page() const { return shell->item("lobbyPage"); }
    QObject* object(const QString& name) const { return page() ? page()->findChild<QObject*>(name) : nullptr; }

    // Logs in and enters the room as the program does, then the main
    // window shows the lobby page, as once entered.
    bool enterRoom(uint32_t perms, const QList<int>& answers = {})
    {
        if (!enter(perms, answers))
            return false;
        // Entering again (visibly or not) is answered by the member's own
        // entry alone: the room is initialised already.
        const ServerEvent own = memberEntryOf(server->account.nickItem(), kMe);
        server->answers[0x00B] = {own};
        server->answers[0x00C] = {own};
        return openPage();
    }

    bool openPage()
    {
        shell->call("createTournamentPage", {false});
        shell->call("moveToLobby", {0});
        return QTest::qWaitFor([this] { return page() && shell->currentPage() == page(); }, QmlShell::kSettleMs);
    }

    // Opens a menu of the page and answers which of the entries show.
    QStringList shownIn(const QString& menuName, const QStringList& entries)
    {
        QObject* menu = object(menuName);
        if (!menu)
            return {QStringLiteral("no menu ") + menuName};
        QMetaObject::invokeMethod(menu, "open");
        if (!QTest::qWaitFor([menu] { return menu->property("opened").toBool(); }, QmlShell::kSettleMs))
            return {menuName + QStringLiteral(" does not open")};
        QStringList shown;
        for (const QString& name : entries) {
            auto* entry = qobject_cast<QQuickItem*>(object(name));
            if (entry && entry->isVisible())
                shown << name;
        }
        QMetaObject::invokeMethod(menu, "close");
        if (!QTest::qWaitFor([menu] { return !menu->property("visible").toBool(); }, QmlShell::kSettleMs))
            shown << menuName + QStringLiteral(" does not close");
        return shown;
    }

    // Brings a row of the member list into view and clicks it.
    bool clickPopulationRow(int row)
    {
        QQuickItem* list = shell->item("popList");
        if (!list)
            return false;
        // ListView.Contain
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 4));
        QQuickItem* delegate = nullptr;
        if (!QTest::qWaitFor([&] { return (delegate = shell->item(QStringLiteral("popRow%1").arg(row))); },
                             QmlShell::kSettleMs))
            return false;
        shell->click(delegate);
        return true;
    }

    // The row of the member list that shows this name, in view; null when
    // none does.
    QQuickItem* populationRowOf(const QString& name)
    {
        populationList& pop = model->population();
        for (int row = 0; row < pop.rowCount(); ++row) {
            if (pop.index(row).data(populationList::UserNameRole).toString() != name)
                continue;
            QMetaObject::invokeMethod(shell->item("popList"), "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 4));
            QQuickItem* item = nullptr;
            if (!QTest::qWaitFor([&] { return (item = shell->item(QStringLiteral("popRow%1").arg(row))); },
                                 QmlShell::kSettleMs))
                return nullptr;
            return item;
        }
        return nullptr;
    }

    QStringList overlayTitles() const
    {
        QStringList titles;
        for (QObject* overlay : shell->overlays())
            titles << overlay->property("alertTitle").toString();
        return titles;
    }

    QQuickItem* pageOfType(const QString& pageType) const
    {
        for (int i = 0; i < shell->pageCount(); ++i) {
            if (shell->pageAt(i)->property("pageType").toString() == pageType)
                return shell->pageAt(i);
        }
        return nullptr;
    }
    QString currentPageType() const
    {
        return shell->currentPage() ? shell->currentPage()->property("pageType").toString() : QString();
    }
    // Whether the page shown is the one wanted, come to rest in the window.
    bool showsAtRest(QQuickItem* wanted) const
    {
        return wanted && shell->currentPage() == wanted && wanted->isVisible()
               && qFuzzyIsNull(shell->sceneRect(wanted).left());
    }

    // Opens a page of the friends page by its menu, as the member clicks:
    // the menu's title, then the entry. Empty when it opened, else why not.
    QString openFromFriendsPage(const QString& title, const QString& entry, const QString& pageType)
    {
        QQuickItem* friends = shell->pageAt(1);
        if (!QTest::qWaitFor([&] { return showsAtRest(friends); }, QmlShell::kSettleMs))
            return QStringLiteral("the friends page does not show");
        shell->click(QmlShell::findItem(friends, QStringLiteral("title_") + title));
        auto* item = qobject_cast<QQuickItem*>(friends->findChild<QObject*>(entry));
        if (!item || !QTest::qWaitFor([&] { return item->isVisible() && item->height() > 0; }, QmlShell::kSettleMs))
            return entry + QStringLiteral(" does not show");
        shell->click(item);
        if (!QTest::qWaitFor([&] { return currentPageType() == pageType && showsAtRest(shell->currentPage()); },
                             QmlShell::kSettleMs))
            return QStringLiteral("%1 opened %2, not %3").arg(entry, currentPageType(), pageType);
        return QString();
    }

    // Closes a dialog page by its button that sends nothing, as the
    // member clicks it (a long page dragged until the button shows).
    void closeDialog(QQuickItem* dialog)
    {
        const QString type = dialog->property("pageType").toString();
        const bool okay = type == QLatin1String("About Mobile") || type == QLatin1String("Flag");
        QQuickItem* button = QmlShell::findItem(dialog, okay ? QStringLiteral("okayButton") : QStringLiteral("cancelButton"));
        QVERIFY(button);
        QVERIFY(shell->nextFrame());
        QmlShell::scrollIntoView(button);
        shell->click(button);
    }

    // ---- the seat menu

    // The entries the seat menu shows, top to bottom, as "name=text".
    QStringList seatEntries() const
    {
        QList<QQuickItem*> shown = shownSeatEntries();
        QStringList out;
        for (QQuickItem* entry : qAsConst(shown))
            out << entry->objectName() + QLatin1Char('=') + entry->property("text").toString();
        return out;
    }
    QList<QQuickItem*> shownSeatEntries() const
    {
        QObject* menu = object("seatMenu");
        QList<QQuickItem*> shown;
        if (!menu || !menu->property("visible").toBool())
            return shown;
        for (int i = 0; i < menu->property("count").toInt(); ++i) {
            QQuickItem* entry = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, i));
            if (entry && entry->isVisible() && entry->height() > 0)
                shown << entry;
        }
        std::sort(shown.begin(), shown.end(),
                  [this](QQuickItem* a, QQuickItem* b) { return shell->sceneRect(a).top() < shell->sceneRect(b).top(); });
        return shown;
    }
    // Clicks the table's row as the member does; whether its seat menu
    // opened.
    bool clickTableRow(int table)
    {
        QQuickItem* row = shell->item(QStringLiteral("tableRow%1").arg(table - 1));
        if (!row)
            return false;
        shell->click(row);
        QObject* menu = object("seatMenu");
        return QTest::qWaitFor([menu] { return menu->property("opened").toBool(); }, QmlShell::kSettleMs);
    }
    // The entries the table's seat menu shows once opened by a click on
    // its row, or that it did not open.
    QStringList openSeatMenu(int table)
    {
        if (!clickTableRow(table))
            return {QStringLiteral("the seat menu of table %1 does not open").arg(table)};
        // Drawn as it shows.
        shell->nextFrame();
        return seatEntries();
    }
    bool closeSeatMenu()
    {
        QObject* menu = object("seatMenu");
        QMetaObject::invokeMethod(menu, "close");
        return QTest::qWaitFor([menu] { return !menu->property("visible").toBool(); }, QmlShell::kSettleMs);
    }
    // Clicks the entry at this place among those shown, where the member
    // sees it; false when there is none.
    bool chooseSeatEntry(int place)
    {
        const QList<QQuickItem*> shown = shownSeatEntries();
        if (place >= shown.size())
            return false;
        shell->click(shell->sceneRect(shown.at(place)).center());
        QObject* menu = object("seatMenu");
        return QTest::qWaitFor([menu] { return !menu->property("visible").toBool(); }, QmlShell::kSettleMs);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"), "CTest sets the configuration folder");
        QmlShell::useSoftwareRendering();
    }

    // The seat walks' steps of the run together. A run of as many walks as
    // the suite's (or more) fails when they never took a kind of step; a
    // replay of fewer walks only what its seeds draw, and a walk that
    // failed stopped short of the steps it would have taken.
    void cleanupTestCase()
    {
        if (!seatWalks)
            return;
        QStringList tally;
        for (auto it = seatWalkCounts.constBegin(); it != seatWalkCounts.constEnd(); ++it)
            tally << QStringLiteral("%1: %2").arg(it.key()).arg(it.value());
        qInfo().noquote() << QStringLiteral("%1 seat walks: %2").arg(seatWalks).arg(tally.join(QStringLiteral(", ")));
        QStringList never;
        for (const char* kind : kSeatWalkKinds) {
            if (!seatWalkCounts.value(QLatin1String(kind)))
                never << QLatin1String(kind);
        }
        if (never.isEmpty())
            return;
        const QString text = QStringLiteral("the seat walks never drew: ") + never.join(QStringLiteral("; "));
        if (seatWalks < int(std::size(kSuiteSeatWalks)) || seatWalksFailed)
            qInfo().noquote() << text;
        else
            QFAIL(qPrintable(text));
    }

    void init()
    {
        setUp();
        opened.clear();
        model->menu2().setUrlOpener([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
        shell = std::make_unique<QmlShell>();
        shell->tables = model;
        shell->moreContext = {{"popModel", &model->population()},
                              {"menu1", &model->menu1()},
                              {"menu2", &model->menu2()},
                              {"iconGridModel", &model->emoticonGrid()},
                              {"mLobby", lobby}};
        QVERIFY(shell->load(true, QSet<QString>{"LobbyView.qml"}));
        shell->root()->setProperty("siteWebAddress", QString::fromLatin1(kSiteAddress));
        lobbyRootBefore = lobby->qmlInterface();
        providerRootBefore = provider->qmlRoot;
        lobby->setQMLInterface(shell->root());
        provider->qmlRoot = shell->root();
    }

    void cleanup()
    {
        model->stopZANCommunications();
        lobby->setQMLInterface(lobbyRootBefore);
        provider->qmlRoot = providerRootBefore;
        shell.reset();
        tearDown();
    }

    // ---- the help menu

    void helpEntriesOpenTheSitePages_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address");
        QTest::newRow("features") << "help1" << "ZAN Site Features" << "http://127.0.0.1:18427/sitepolicies/site.php";
        QTest::newRow("cruise") << "help2" << "ZAN Cruise Guidelines"
                                << "http://127.0.0.1:18427/sitepolicies/cruise.php";
        QTest::newRow("faq") << "help3" << "ZAN Site FAQ" << "http://127.0.0.1:18427/sitepolicies/sitefaq.php";
        QTest::newRow("about") << "help4" << "About OrvaneGames" << "http://127.0.0.1:18427/sitepolicies/site.php";
    }
    void helpEntriesOpenTheSitePages()
    {
        QFETCH(QString, entry);
        QFETCH(QString, text);
        QFETCH(QString, address);
        QVERIFY(openPage());
        shell->click(shell->item("helpMenuWord"));
        QObject* menu = object("helpMenu");
        QTRY_VERIFY(menu->property("opened").toBool());
        auto* item = qobject_cast<QQuickItem*>(object(entry));
        QVERIFY(item);
        QCOMPARE(item->property("text").toString(), text);
        shell->click(item);
        QTRY_COMPARE(opened, QStringList{address});
    }

    // ---- entries that follow the member's rights

    // Entering invisibly takes greeting, staff and silence rights away;
    // "Become Visible" gives them back, and once the room has echoed the
    // member's own entry the entries they offer show.
    void becomingVisibleShowsTheEntries()
    {
        QVERIFY(enterRoom(0x7FFFFFFFu, {int(QMessageBox::Yes)}));
        QCOMPARE(lobby->getMyPermits(), 0x7FFF73F1u);
        const QStringList rightsBound = greetStaffAndSilenceEntries();
        QCOMPARE(shownIn("lobbyFunctionsMenu", rightsBound), QStringList{});

        QVERIFY(QMetaObject::invokeMethod(object("lobbyFunctionsEntry"), "triggered"));
        QObject* menu = object("lobbyFunctionsMenu");
        QTRY_VERIFY(menu->property("opened").toBool());
        auto* become = qobject_cast<QQuickItem*>(object("invisibleEntry"));
        QCOMPARE(become->property("text").toString(), QStringLiteral("Become Visible"));
        shell->click(become);
        QTRY_VERIFY(model->inLobby(kMe));
        QCOMPARE(requestsSoFar().filter(QRegularExpression("^[bc]( |$)")), QStringList{"b L:0x1234"});
        QTRY_COMPARE(shell->prop("userPermits").toUInt(), 0x7FFFFFFFu);
        QCOMPARE(shownIn("lobbyFunctionsMenu", rightsBound), rightsBound);
    }

    // A promotion in the room shows its entries once the population changes.
    void promotionShowsItsEntries()
    {
        using namespace ZAN_Permit;
        const uint32_t member = UseServer | Sit | Play | Chat | Friends | Speak;
        const uint32_t promoted = member | Staff | Greeting | Silence;
        QVERIFY(enterRoom(member));
        const QStringList rightsBound = greetStaffAndSilenceEntries();
        QCOMPARE(shownIn("lobbyFunctionsMenu", rightsBound), QStringList{});

        QVERIFY(server->inject(0x204, "S2L3W", QStringLiteral(R"(["me", %1, %2, 3, 3, 0])").arg(kMe).arg(promoted)));
        QTRY_COMPARE(lobby->getMyPermits(), promoted);
        QVERIFY(injectAndSettle({memberEntry(QStringLiteral("ann"), 100)}));
        QTRY_COMPARE(shell->prop("userPermits").toUInt(), promoted);
        QCOMPARE(shownIn("lobbyFunctionsMenu", rightsBound), rightsBound);
    }

    // ---- the member list's headings

    void headingsOpenNoBox_data()
    {
        QTest::addColumn<int>("grouping"); // the entry that groups: 0 none
        QTest::addColumn<QStringList>("headings");
        QTest::newRow("by the member's lists") << 0 << QStringList{"Friends", "Tarrow Crew", "Players", ""};
        QTest::newRow("by playing") << int(MenuId::ID_FILE_GROUP_BY_PLAYING) << QStringList{"Playing", "Watching", "", ""};
        QTest::newRow("moderated room") << int(MenuId::ID_SETMODERATE)
                                        << QStringList{"Moderator", "Asking", "Waiting", "Watching"};
    }
    void headingsOpenNoBox()
    {
        QFETCH(int, grouping);
        QFETCH(QStringList, headings);
        // A room open to all (a type word of 0 would be a moderated one).
        server->account.lobbyType = ZAN_LobbyType::Rated;
        QVERIFY(enterRoom(0x3FFFFFFFu));
        // A member whose nick is a heading's word, and one at a table.
        QVERIFY(injectAndSettle({memberEntry(QStringLiteral("Players"), kPlayersId), memberEntry(QStringLiteral("bob"), kBob),
                                 {0x425, "L2W", QStringLiteral("[%1, 2, 1]").arg(kBob), kBob}}));
        if (grouping)
            model->setMenuChecked(grouping, true);
        populationList& pop = model->population();
        pop.applyPendingRebuild();

        QList<int> headingRows;
        QStringList words;
        int playersRow = -1;
        for (int row = 0; row < pop.rowCount(); ++row) {
            const QModelIndex at = pop.index(row);
            if (at.data(populationList::HeadingRole).toBool()) {
                headingRows << row;
                words << at.data(populationList::UserNameRole).toString();
            } else if (at.data(populationList::UserNameRole).toString() == QLatin1String("Players")) {
                playersRow = row;
            }
        }
        QCOMPARE(words, headings);
        QVERIFY(playersRow >= 0);
        QTRY_COMPARE(shell->item("popList")->property("count").toInt(), pop.rowCount());

        for (int row : qAsConst(headingRows)) {
            QVERIFY(clickPopulationRow(row));
            QVERIFY2(overlayTitles().isEmpty(),
                     qPrintable(QStringLiteral("row %1: %2").arg(row).arg(overlayTitles().join(','))));
            QCOMPARE(page()->property("selectedPlayer").toString(), QString());
        }
        QVERIFY(clickPopulationRow(playersRow));
        QCOMPARE(overlayTitles(), QStringList{"Status for Players"});
        QCOMPARE(page()->property("selectedPlayer").toString(), QStringLiteral("Players"));
    }

    // ---- the member's own box

    void ownNameAfterAFailedFriendsLogin_data()
    {
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<bool>("aboutSelf");
        QTest::newRow("his own name") << "me" << true;
        QTest::newRow("another member's name") << "bob" << false;
    }

    // The friends login failed, so the friends window gave no name; the
    // lobby page names the member in the room's form (he logged in as
    // "ME", the room lists "me") before it opens a status box, so his own
    // box is his: no "Start Chat", the friend button across the box.
    void ownNameAfterAFailedFriendsLogin()
    {
        QFETCH(QString, clicked);
        QFETCH(bool, aboutSelf);
        shell->root()->setProperty("friendsUsername", QString());
        QVERIFY(enterRoom(kMemberWord));
        settings.setUsername(QStringLiteral("ME"));
        QVERIFY(injectAndSettle({memberEntry(QStringLiteral("bob"), kBob)}));
        QTRY_COMPARE(shell->item("popList")->property("count").toInt(), model->population().rowCount());
        QQuickItem* row = populationRowOf(clicked);
        QVERIFY(row);
        shell->click(row);
        QTRY_COMPARE(overlayTitles(), QStringList{"Status for " + clicked});
        QCOMPARE(shell->prop("friendsUsername").toString(), QStringLiteral("me"));
        QObject* box = shell->overlays().first();
        QCOMPARE(box->property("aboutSelf").toBool(), aboutSelf);
        auto* boxItem = qobject_cast<QQuickItem*>(box);
        QVERIFY(boxItem);
        QQuickItem* chat = QmlShell::findItem(boxItem, "chatButton");
        QVERIFY(chat);
        QCOMPARE(chat->isVisible(), !aboutSelf);
        QQuickItem* friendButton = QmlShell::findItem(boxItem, "friendButton");
        QVERIFY(friendButton);
        QVERIFY(friendButton->isVisible());
        QCOMPARE(friendButton->width() > chat->width() * 1.5, aboutSelf);
    }

    // ---- names as written

    void namesShowAsWritten_data() { addNameRows(); }

    // The member's own name over the list, another member's row, his seat
    // in the tables, his private chat in the chats menu, the room's link
    // menu of that name and the member's status box all show the name as
    // written, and none of them fetches the picture a name points to.
    void namesShowAsWritten()
    {
        QFETCH(QString, name);
        PictureTrap trap;
        QVERIFY(trap.listen());
        name = trap.name(name);
        constexpr uint32_t kNamed = 300;
        // The room writes names in Latin-1 (its menu lines in UTF-8).
        const auto bytesItem = [](const QString& text) {
            return QStringLiteral(R"({"b": "%1"})").arg(QString::fromLatin1(text.toLatin1().toHex()));
        };
        server->account.lobbyType = ZAN_LobbyType::Rated;
        QVERIFY(enter(0x3FFFFFFFu));
        settings.setUsername(name);
        // He enters, sits at table 1, and the room's link menu bears his name.
        const QString links = name + '|' + name + QStringLiteral("|http://127.0.0.1/");
        QVERIFY(injectAndSettle({memberEntryOf(bytesItem(name), kNamed),
                                 {0x425, "L2W", QStringLiteral("[%1, 1, 1]").arg(kNamed), kNamed},
                                 {0x10B, "S", QString::fromUtf8(QJsonDocument(QJsonArray{links}).toJson())}}));
        // A private chat with him (its page shown first, the lobby's then).
        shell->call("createChatObject",
                    {name, kNamed, 0, QVariantList{kNamed, 16, 0, 3}, QVariantList{1, 16, 0, 3, 0}});
        QVERIFY(openPage());
        QTRY_COMPARE(shell->item("popList")->property("count").toInt(), model->population().rowCount());
        // The page in place, laid out and drawn.
        QTRY_VERIFY(!QmlShell::inTransition(page()) && shell->sceneRect(page()).left() == 0);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
        shell->grab(QStringLiteral("lobbynames-%1.png").arg(tag));

        QQuickItem* row = populationRowOf(name);
        QVERIFY(row);
        // Each place as the page shows it, against the name as written.
        const QList<QPair<QString, QString>> places{
            {QStringLiteral("welcome line"), QStringLiteral("Welcome,\n") + name},
            {QStringLiteral("member's row"), name},
            {QStringLiteral("table's cell"), QStringLiteral("Table 1\nSeat 1 - ") + name},
            {QStringLiteral("links word"), name},
            {QStringLiteral("links entry"), name},
            {QStringLiteral("chats entry"), name},
            {QStringLiteral("status title"), QStringLiteral("Status for ") + name},
            {QStringLiteral("status message"), name}};
        QHash<QString, QString> shown{
            {QStringLiteral("welcome line"), shownText(shell->item("welcomeLine"))},
            {QStringLiteral("member's row"), shownText(row)},
            {QStringLiteral("table's cell"), shownText(shell->item("tableRow0"))},
            {QStringLiteral("links word"), shownText(shell->item("menu1Word"))},
            {QStringLiteral("links entry"), shownText(menuEntryAt(object("links1Menu"), 0))},
            {QStringLiteral("chats entry"), shownText(menuEntryAt(object("chatsMenu"), 0))}};
        shell->click(row);
        if (QTest::qWaitFor([this] { return shell->overlays().size() == 1; }, QmlShell::kSettleMs)) {
            auto* box = qobject_cast<QQuickItem*>(shell->overlays().first());
            shown.insert(QStringLiteral("status title"), box->property("alertTitle").toString());
            // The message's first line names him.
            shown.insert(QStringLiteral("status message"),
                         shownText(QmlShell::findItem(box, "messageText")).section(QLatin1Char('\n'), 0, 0));
        }
        QStringList wrong = placesShownOtherwise(places, shown);
        const QString fetched =
            trap.reachedWhenControlAsked(*shell->engine, shell->window->contentItem(), QmlShell::kSettleMs);
        if (!fetched.isEmpty())
            wrong << fetched;
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    // ---- the room's own words

    void serverWordsAsWritten_data() { addNameRows(); }

    // A message from the room's server in its modal box, and the
    // IP-address box of a member on the page: the words as the server
    // wrote them, the member's name too, nothing read as markup and
    // nothing fetched.
    void serverWordsAsWritten()
    {
        QFETCH(QString, name);
        PictureTrap trap;
        QVERIFY(trap.listen());
        name = trap.name(name);
        QVERIFY(enterRoom(0x3FFFFFFFu));
        const auto items = [](const QJsonArray& a) { return QString::fromUtf8(QJsonDocument(a).toJson()); };
        QVERIFY(injectAndSettle({{0x102, "2SL", items({"Mod", "Quiet please, " + name, 1})},
                                 {0x107, "2SL", items({name, "10.1.2.3", 1})}}));
        QCOMPARE(boxes->shown, QStringList{"Quiet please, " + name + "|Message"});
        QTRY_COMPARE(shell->overlays().size(), 1);
        QStringList wrong = placesShownOtherwise({{QStringLiteral("IP Address for: "), name + " : 10.1.2.3"}},
                                                 messagesShown(shell->overlays(), {QStringLiteral("IP Address for: ")}));
        const QString fetched =
            trap.reachedWhenControlAsked(*shell->engine, shell->window->contentItem(), QmlShell::kSettleMs);
        if (!fetched.isEmpty())
            wrong << fetched;
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    void disconnectReasonAsWritten_data() { addNameRows(); }

    // The room puts the member out with its reason (a moderator's words
    // that may name anyone): the alert that stays after the room shows the
    // reason as the server wrote it and fetches nothing.
    void disconnectReasonAsWritten()
    {
        QFETCH(QString, name);
        PictureTrap trap;
        QVERIFY(trap.listen());
        name = trap.name(name);
        QVERIFY(enterRoom(0x3FFFFFFFu));
        const QString reason = QStringLiteral("Put out for a while, ") + name;
        QVERIFY(server->inject({16, "2S", QString::fromUtf8(QJsonDocument(QJsonArray{reason, "Logging Out"}).toJson())}));
        QTRY_COMPARE(overlayTitles(), QStringList{"Logging Out"});
        QStringList wrong = placesShownOtherwise({{QStringLiteral("Logging Out"), reason}},
                                                 messagesShown(shell->overlays(), {QStringLiteral("Logging Out")}));
        const QString fetched =
            trap.reachedWhenControlAsked(*shell->engine, shell->window->contentItem(), QmlShell::kSettleMs);
        if (!fetched.isEmpty())
            wrong << fetched;
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    // ---- the room's chat

    // The room may say lines while the member comes in, before the window
    // makes the page (on a busy machine the room's first lines come in the
    // same turn as its entry): the page shows them from the start, and the
    // lines after them join in order.
    void linesSaidBeforeThePageShow()
    {
        QVERIFY(enter(0x3FFFFFFFu));
        const auto said = [](const QString& text) {
            return ServerEvent{0x410, QStringLiteral("2SX2LW"),
                               QStringLiteral(R"(["bob", "%1", 1765000000, %2, 7, 3])").arg(text).arg(kBob)};
        };
        QVERIFY(injectAndSettle({memberEntry(QStringLiteral("bob"), kBob), said("hello tester"), said("welcome")}));
        const ServerEvent own = memberEntryOf(server->account.nickItem(), kMe);
        server->answers[0x00B] = {own};
        server->answers[0x00C] = {own};
        QVERIFY(openPage());
        auto* chat = qobject_cast<QQuickItem*>(object("chatArea"));
        QVERIFY(chat);
        const auto roomChat = [this] { return wholeLines(keyedMarkup(model->retrieveAllLobbyChatList())); };
        QCOMPARE(roomChat().filter(QStringLiteral("hello tester")).size(), 1);
        QCOMPARE(shownLines(chat), roomChat());
        QVERIFY(injectAndSettle({said("and one more")}));
        QCOMPARE(roomChat().filter(QStringLiteral("one more")).size(), 1);
        QCOMPARE(shownLines(chat), roomChat());
    }

    // ---- the chat line

    void emptyLineClosesThePicker_data()
    {
        QTest::addColumn<bool>("byReturn");
        QTest::newRow("Send") << false;
        QTest::newRow("Return") << true;
    }

    // With the emoticon picker open over the lobby page, Send (or Return)
    // on an empty chat line closes the picker and sends the room nothing;
    // a line typed then goes to the room as it was typed.
    void emptyLineClosesThePicker()
    {
        QFETCH(bool, byReturn);
        QVERIFY(enterRoom(0x3FFFFFFFu));
        QQuickItem* entry = shell->item("chatEntry");
        QVERIFY(entry);
        const auto send = [&] {
            if (byReturn) {
                shell->click(entry);
                QTest::keyClick(shell->window, Qt::Key_Return);
            } else {
                shell->click(shell->item("sendButton"));
            }
        };
        shell->click(shell->item("iconsButton"));
        QTRY_COMPARE(shell->overlays().size(), 1);
        QCOMPARE(shell->overlays().first()->property("pageType").toString(), QStringLiteral("imageView"));
        QCOMPARE(entry->property("text").toString(), QString());
        send();
        QTRY_COMPARE(shell->overlays().size(), 0);
        QCOMPARE(requestsSoFar(), QStringList());

        entry->setProperty("text", QStringLiteral("hello room"));
        send();
        QTRY_COMPARE(entry->property("text").toString(), QString());
        const QStringList sent = requestsSoFar();
        QCOMPARE(sent.size(), 1);
        QVERIFY2(sent.first().contains(QLatin1String("hello room")), qPrintable(sent.first()));
    }

    // ---- a group conference from the friends page

    // "Start Group Conference..." on the friends page: the name and the
    // group typed on the prompt go to the room as its add-friend request,
    // and the member is back on the friends page he opened it from.
    void groupConferenceGoesOverTheRoom()
    {
        QVERIFY(enterRoom(0x3FFFFFFFu));
        shell->redirect.standIns.remove(QStringLiteral("EnterText.qml"));
        shell->call("moveToFriends", {0});
        QQuickItem* friendsPage = shell->pageAt(1);
        QTRY_VERIFY(shell->currentPage() == friendsPage && shell->sceneRect(friendsPage).left() == 0);
        shell->click(QmlShell::findItem(friendsPage, QStringLiteral("title_friends")));
        auto* menu = friendsPage->findChild<QObject*>(QStringLiteral("friendsMenu"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        shell->click(qobject_cast<QQuickItem*>(friendsPage->findChild<QObject*>(QStringLiteral("startGroupText"))));
        QTRY_COMPARE(shell->currentPage()->property("pageType").toString(), QStringLiteral("Enter Text"));
        QQuickItem* prompt = shell->currentPage();
        for (const auto& typed : {qMakePair(QStringLiteral("nameField"), QStringLiteral("zed")),
                                  qMakePair(QStringLiteral("groupField"), QStringLiteral("work"))}) {
            QQuickItem* field = QmlShell::findItem(prompt, typed.first);
            QVERIFY(field);
            shell->click(field);
            shell->type(typed.second);
            QTRY_COMPARE(field->property("text").toString(), typed.second);
        }
        shell->click(QmlShell::findItem(prompt, QStringLiteral("submitButton")));
        QTRY_COMPARE(shell->currentPage(), friendsPage);
        QCOMPARE(requestsSoFar(), QStringList{"841 S:zed,work"});
    }

    // ---- words that look like markup

    void typedMarkupAsShown_data()
    {
        QTest::addColumn<bool>("emoticons");
        QTest::newRow("emoticons as pictures") << true;
        QTest::newRow("emoticons as typed") << false;
    }

    // What bob types, said in the room and at the table the member
    // watches: the lobby page's chat and the game page's show each line as
    // its rich text reads his words: an entity as the character it names,
    // a tag as typed, never bold, no picture among them; and nothing
    // fetches the picture a line names.
    void typedMarkupAsShown()
    {
        QFETCH(bool, emoticons);
        PictureTrap trap;
        QVERIFY(trap.listen());
        QVERIFY(enterRoom(0x3FFFFFFFu));
        lobby->chatOptions = emoticons ? ZAN_ChatOption::Emoticons : 0;
        QVERIFY(injectAndSettle({memberEntry(QStringLiteral("bob"), kBob)}));
        // The member watches table 3: its game, and its real page.
        shell->redirect.standIns.remove(QStringLiteral("GameScreen.qml"));
        lobby->setGamePointer(3, new RecordingGame(&log, QStringLiteral("g3")));
        QVERIFY(shell->call("createTableObject", {733, 472, 3}).toInt() > 0);
        QQuickItem* gamePage = nullptr;
        for (int i = 0; i < shell->pageCount() && !gamePage; ++i) {
            QQuickItem* p = shell->pageAt(i);
            if (p && p->property("windowType").toString() == QLatin1String("Table"))
                gamePage = p;
        }
        QVERIFY(gamePage);
        QVERIFY(gamePage->property("chatShown").toBool());
        auto* roomChat = qobject_cast<QQuickItem*>(object("chatArea"));
        QQuickItem* tableChat = QmlShell::findItem(gamePage, QStringLiteral("chatText"));
        QVERIFY(roomChat && tableChat);
        auto* roomDocument = roomChat->property("textDocument").value<QQuickTextDocument*>();
        QVERIFY(roomDocument);

        QStringList wrong;
        int tableLines = 0;
        for (const TypedMarkup& row : typedMarkupRows()) {
            const TypedMarkup filled = row.at(trap.pictureAddress());
            const QString typed = filled.typed;
            const QString wanted = filled.wanted();
            const QString said = QString::fromUtf8(QJsonDocument(QJsonArray{typed}).toJson(QJsonDocument::Compact));
            QVERIFY(injectAndSettle(
                {{0x410, "2SX2LW", QStringLiteral(R"(["bob", %1, 1765000000, %2, 7, 3])").arg(said.mid(1, said.size() - 2)).arg(kBob)},
                 {0x411, "2SX2L2W", QStringLiteral(R"(["bob", %1, 1765000000, %2, 7, 3, 3])").arg(said.mid(1, said.size() - 2)).arg(kBob)}}));
            ++tableLines;
            const QString room = describeWords(wordsShownAfter(*roomDocument->textDocument(), QStringLiteral("bob> ")));
            if (room != wanted)
                wrong << QStringLiteral("%1, in the room: \"%2\", not \"%3\"").arg(row.name, room, wanted);
            QString table = QStringLiteral("(no line)");
            if (QTest::qWaitFor([&] { return tableChat->property("count").toInt() == tableLines; }, QmlShell::kSettleMs))
                table = describeWords(wordsShownAfter(listedLines(tableChat).last(), QStringLiteral("bob> ")));
            if (table != wanted)
                wrong << QStringLiteral("%1, at the table: \"%2\", not \"%3\"").arg(row.name, table, wanted);
        }
        shell->call("moveToGame", {3});
        QTRY_VERIFY(!QmlShell::inTransition(gamePage) && shell->sceneRect(gamePage).left() == 0);
        const QString fetched =
            trap.reachedWhenControlAsked(*shell->engine, shell->window->contentItem(), QmlShell::kSettleMs);
        if (!fetched.isEmpty())
            wrong << fetched;
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    // ---- the table options page

    // The server writes member names in Latin-1, the member's own nick in
    // his login grant as well as everyone's in the room: his own row is the
    // one the page lets him change, and Submit sends his options.
    // ---- the page the member is on while the room answers

    void roomAnswersWhileOnADialog_data()
    {
        QTest::addColumn<bool>("duringSiteCheck");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("pageType");
        const struct
        {
            const char* name;
            const char* title;
            const char* entry;
            const char* pageType;
        } opened[] = {{"Talk to a Friend", "friends", "talkText", "Enter Text"},
                      {"Add a New Friend", "friends", "addFriendText", "Enter Text"},
                      {"About", "help", "helpAboutItem", "About Mobile"},
                      {"Chat Options", "options", "menuChatOptions", "Chat Options"}};
        for (bool siteCheck : {true, false}) {
            for (const auto& page : opened)
                QTest::newRow(qPrintable(QStringLiteral("%1, during the %2")
                                             .arg(QLatin1String(page.name),
                                                  siteCheck ? QStringLiteral("site's room check")
                                                            : QStringLiteral("room's entry"))))
                    << siteCheck << page.title << page.entry << page.pageType;
        }
    }
    // The window stays live while the site checks the room and while the
    // room takes its time: the member goes to the friends page and opens a
    // prompt, the about page or the chat options. The room takes him in
    // meanwhile: he stays on the page he opened, and once he is done with
    // it the friends page's lobby button leads to the lobby.
    void roomAnswersWhileOnADialog()
    {
        QFETCH(bool, duringSiteCheck);
        QFETCH(QString, title);
        QFETCH(QString, entry);
        QFETCH(QString, pageType);
        shell->redirect.standIns.remove(QStringLiteral("EnterText.qml"));
        shell->redirect.standIns.remove(QStringLiteral("ChatOptions.qml"));
        prepareEntry(0x3FFFFFFFu);
        // Logged in to the site: the listings show without their banner.
        shell->root()->setProperty("bannerVisible", false);
        QTRY_VERIFY(showsAtRest(shell->pageAt(0)));

        QString meanwhile = QStringLiteral("the member's steps did not run");
        const auto memberSteps = [&] {
            shell->click(shell->item(QStringLiteral("friendsButton")));
            meanwhile = openFromFriendsPage(title, entry, pageType);
        };
        if (duringSiteCheck) {
            shell->siteModel.whileWaiting = memberSteps;
        } else {
            // The room says nothing until the member has moved on; then it
            // takes him in.
            server->answers[0x00B] = {};
            server->answers[0x00C] = {};
            QTimer::singleShot(0, [&] {
                memberSteps();
                for (const ServerEvent& event : entryAnswer())
                    server->inject(event);
            });
        }
        shell->call("loginToLobby", {"Room", "Vodizezo2", "127.0.0.1", "-fast"});
        shell->siteModel.whileWaiting = nullptr;
        QVERIFY2(meanwhile.isEmpty(), qPrintable(meanwhile));
        QVERIFY(lobby->loggedIn);
        QVERIFY(shell->prop("lobbyOpened").toBool());

        QQuickItem* opened = pageOfType(pageType);
        QVERIFY(opened);
        QTRY_VERIFY2(showsAtRest(opened), qPrintable(QStringLiteral("the page shown is %1").arg(currentPageType())));
        QCOMPARE(shell->prop("numDialogs").toInt(), 1);

        closeDialog(opened);
        QTRY_VERIFY2(showsAtRest(shell->pageAt(1)), qPrintable(QStringLiteral("the page shown is %1").arg(currentPageType())));
        QCOMPARE(shell->prop("numDialogs").toInt(), 0);
        shell->click(QmlShell::findItem(shell->pageAt(1), QStringLiteral("listingsButtonRect")));
        QTRY_VERIFY(showsAtRest(page()));
    }

    void flagOverAFriendsSidePageThenTheRoomEnds_data()
    {
        QTest::addColumn<QString>("under");
        QTest::addColumn<bool>("dropped");
        for (const char* under : {"friends prompt", "friends about", "friends chat options", "chat about",
                                  "chat chat options"})
            QTest::newRow(qPrintable(QStringLiteral("%1, put out").arg(QLatin1String(under)))) << under << false;
        // The room gives up a broken connection only after its tries to
        // take the member back: two of the pages are enough for that road.
        for (const char* under : {"friends prompt", "chat about"})
            QTest::newRow(qPrintable(QStringLiteral("%1, dropped").arg(QLatin1String(under)))) << under << true;
    }
    // The member is on a page of the friends side (a prompt, the about page
    // or the chat options, of the friends page or of a chat) when a
    // moderator's flag comes over it. The room then ends: the flag stays
    // shown, its warning unread, over the page under it. Its Okay gives
    // that page back, which returns to where he opened it.
    void flagOverAFriendsSidePageThenTheRoomEnds()
    {
        QFETCH(QString, under);
        QFETCH(bool, dropped);
        shell->redirect.standIns.remove(QStringLiteral("EnterText.qml"));
        shell->redirect.standIns.remove(QStringLiteral("ChatOptions.qml"));
        shell->redirect.standIns.remove(QStringLiteral("chatScreen.qml"));
        shell->redirect.standIns.remove(QStringLiteral("showFlagMessage.qml"));
        QVERIFY(enterRoom(0x3FFFFFFFu));

        QQuickItem* openedFrom = nullptr;
        const char* entry = under.endsWith(QLatin1String("prompt"))     ? "addFriendText"
                            : under.endsWith(QLatin1String("about"))    ? (under.startsWith(QLatin1String("chat")) ? "menuHelpAbout" : "helpAboutItem")
                                                                         : "menuChatOptions";
        if (under.startsWith(QLatin1String("chat"))) {
            // The friends window's grant of a chat the member asked for.
            shell->call("createChatObject", {"ann", 5, 0, QVariantList{5, 16, 0, 2}, QVariantList{int(kMe), 16, 0, 3, 0}});
            shell->call("moveToChat", {5, 0});
            openedFrom = shell->currentPage();
            QCOMPARE(openedFrom->property("windowType").toString(), QStringLiteral("Chat"));
        } else {
            shell->call("moveToFriends", {0});
            openedFrom = shell->pageAt(1);
        }
        QTRY_VERIFY(showsAtRest(openedFrom));
        QVERIFY(QMetaObject::invokeMethod(openedFrom->findChild<QObject*>(QString::fromLatin1(entry)), "triggered"));
        QQuickItem* page = shell->currentPage();
        QCOMPARE(page->property("windowType").toString(), QStringLiteral("Dialog"));
        QTRY_VERIFY(showsAtRest(page));

        QVERIFY(server->inject(0x10A, "2SL", QStringLiteral(R"(["mod", "Mind your words", 77])")));
        QTRY_COMPARE(currentPageType(), QStringLiteral("Flag"));
        QQuickItem* flag = shell->currentPage();

        if (dropped) {
            // The connection breaks, and the room does not take the
            // member back.
            server->refuseWith = 0x8;
            server->line()->wire->hardError = QAbstractSocket::RemoteHostClosedError;
        } else {
            QVERIFY(server->inject({16, "2S", QStringLiteral(R"(["Put out for a while", "Logging Out"])")}));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!shell->prop("lobbyOpened").toBool(), kWaitMs);
        QVERIFY(showsAtRest(flag));
        QCOMPARE(flag->property("flagMessageBody").toString(), QStringLiteral("Mind your words"));
        QCOMPARE(shell->prop("numDialogs").toInt(), 2);

        // The member reads the room's alert and the flag, then is done with
        // his page.
        QTRY_COMPARE(overlayTitles(), QStringList{"Logging Out"});
        shell->click(QmlShell::findItem(qobject_cast<QQuickItem*>(shell->overlays().first()), QStringLiteral("okayButton")));
        QTRY_COMPARE(overlayTitles(), QStringList());
        closeDialog(flag);
        QTRY_VERIFY2(showsAtRest(page), qPrintable(QStringLiteral("the page shown is %1").arg(currentPageType())));
        QCOMPARE(shell->prop("numDialogs").toInt(), 1);
        closeDialog(page);
        QTRY_VERIFY2(showsAtRest(openedFrom), qPrintable(QStringLiteral("the page shown is %1").arg(currentPageType())));
        QCOMPARE(shell->prop("numDialogs").toInt(), 0);
    }

    void roomsPromptOutlivesTheRoom_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Submit") << "submitButton";
        QTest::newRow("Return") << "Return";
    }
    // The member types a warning on the lobby's "Flag Warning" prompt when
    // the room puts him out: the prompt stays shown with what he typed.
    // His answer then closes it, back to the room listings past the lobby
    // page that went, and the request, with no room to go over, goes
    // nowhere.
    void roomsPromptOutlivesTheRoom()
    {
        QFETCH(QString, answer);
        shell->redirect.standIns.remove(QStringLiteral("EnterText.qml"));
        QVERIFY(enterRoom(0x3FFFFFFFu));
        QVERIFY(QMetaObject::invokeMethod(object(QStringLiteral("flagWarningEntry")), "triggered"));
        QTRY_COMPARE(currentPageType(), QStringLiteral("Enter Text"));
        QQuickItem* prompt = shell->currentPage();
        QTRY_VERIFY(showsAtRest(prompt));
        QQuickItem* name = QmlShell::findItem(prompt, QStringLiteral("nameField"));
        QQuickItem* warning = QmlShell::findItem(prompt, QStringLiteral("groupField"));
        QVERIFY(name && warning);
        name->setProperty("text", QStringLiteral("bob"));
        warning->setProperty("text", QStringLiteral("behave yourself"));
        QCOMPARE(requestsSoFar(), QStringList());

        QVERIFY(server->inject({16, "2S", QStringLiteral(R"(["Put out for a while", "Logging Out"])")}));
        QTRY_VERIFY_WITH_TIMEOUT(!shell->prop("lobbyOpened").toBool(), kWaitMs);
        QTRY_VERIFY(!lobby->lobbyComm());
        QVERIFY(showsAtRest(prompt));
        QCOMPARE(name->property("text").toString(), QStringLiteral("bob"));
        QCOMPARE(warning->property("text").toString(), QStringLiteral("behave yourself"));
        QTRY_COMPARE(overlayTitles(), QStringList{"Logging Out"});
        shell->click(QmlShell::findItem(qobject_cast<QQuickItem*>(shell->overlays().first()), QStringLiteral("okayButton")));
        QTRY_COMPARE(overlayTitles(), QStringList());
        server->takeRequests();

        if (answer == QLatin1String("Return")) {
            name->forceActiveFocus();
            QTRY_VERIFY(name->hasActiveFocus());
            QTest::keyClick(shell->window, Qt::Key_Return);
        } else {
            shell->click(QmlShell::findItem(prompt, answer));
        }
        QTRY_VERIFY2(showsAtRest(shell->pageAt(0)), qPrintable(QStringLiteral("the page shown is %1").arg(currentPageType())));
        QCOMPARE(shell->prop("numDialogs").toInt(), 0);
        QCOMPARE(server->takeRequests(), QStringList());
        QVERIFY(!lobby->lobbyComm());
    }

    void lobbyMenusStayOpenWhileChatsCome_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("menu");
        QTest::newRow("Lobby") << "lobbyMenuWord" << "lobbyMenu";
        QTest::newRow("Tools") << "toolsMenuWord" << "toolsMenu";
        QTest::newRow("Help") << "helpMenuWord" << "helpMenu";
    }
    // A menu of the lobby page stays open while a friend's chat begins
    // behind it, and the Chats word then counts it.
    void lobbyMenusStayOpenWhileChatsCome()
    {
        QFETCH(QString, word);
        QFETCH(QString, menu);
        QVERIFY(enterRoom(0x3FFFFFFFu));
        // Ann's chat, open behind the lobby.
        shell->call("createChatObject", {"ann", 5, 0, QVariantList{5, 16, 0, 2}, QVariantList{int(kMe), 16, 0, 3, 0}});
        shell->call("moveToLobby", {0});
        QTRY_VERIFY(showsAtRest(page()));
        QCOMPARE(shell->item(QStringLiteral("chatsMenuWord"))->property("text").toString(), QStringLiteral("Chats(1)"));

        shell->click(shell->item(word));
        QObject* opened = object(menu);
        QVERIFY(opened);
        QTRY_VERIFY(opened->property("opened").toBool());
        // Bob's first line, as the friends window hands it on.
        QVERIFY(shell->call("addChat", {"<b>bob</b>", 6, 0, QVariantList{6, 16, 0, 2}, QVariantList{int(kMe), 16, 0, 3, 0},
                                        "hello"})
                    .toBool());
        QCOMPARE(shell->prop("numChats").toInt(), 2);
        QVERIFY(shell->nextFrame());
        QVERIFY(opened->property("opened").toBool());
        QVERIFY(opened->property("visible").toBool());
        QCOMPARE(shell->currentPage(), page());

        QMetaObject::invokeMethod(opened, "close");
        QTRY_VERIFY(!opened->property("visible").toBool());
        QCOMPARE(shell->item(QStringLiteral("chatsMenuWord"))->property("text").toString(), QStringLiteral("Chats(2)"));
    }

    // ---- the seat menu

    void seatMenuAfterEachStep_data()
    {
        QTest::addColumn<int>("herChair");
        QTest::addColumn<int>("myChair");
        QTest::newRow("alice in chair 1, the member in chair 2") << 1 << 2;
        QTest::newRow("alice in chair 2, the member in chair 1") << 2 << 1;
    }
    // alice sits alone at table 1, says Start and leaves; the member sits
    // in the other chair, says Start and leaves. The seat menu of the
    // table's row is open as each step comes: after each it shows the
    // entries that apply then. The member opens it again as soon as he has
    // picked an entry, before the room's echo, which comes while it is
    // open; the entry he picks then sends what its words say. Then he sits
    // again, leaves the room by "Exit" while seated (the room takes him off
    // the table) and enters again, while alice sits ready in her chair: the
    // room tells him the tables in its members' entries, and his menu shows
    // his chair's sit; once alice has left again, his sit, Leave Table and
    // Start do what they say.
    void seatMenuAfterEachStep()
    {
        QFETCH(int, herChair);
        QFETCH(int, myChair);
        constexpr uint32_t kAlice = 4097;
        QVERIFY(enterRoom(0x3FFFFFFFu));
        QObject::connect(shell->root(), SIGNAL(qmlSignal(int, int, bool)), model, SLOT(cppSlot(int, int, bool)));
        QVERIFY(injectAndSettle({memberEntry(QStringLiteral("alice"), kAlice)}));
        // alice's seat requests as the room echoes them, at table 1 in her
        // chair (a leave names no chair); the member's, echoed when the
        // test says.
        const auto hers = [&](int number) {
            const QString items = number == 0x426 ? QStringLiteral("[%1, 1]").arg(kAlice)
                                                  : QStringLiteral("[%1, 1, %2]").arg(kAlice).arg(herChair);
            return injectAndSettle({{number, number == 0x426 ? "LW" : "L2W", items, kAlice}});
        };
        echoSeat(1, myChair);
        QHash<int, QList<ServerEvent>> mine;
        for (int number : {0x425, 0x426, 0x427, 0x428})
            mine.insert(number, server->answers.take(number));
        const QStringList bothFree{"sit1=Sit at Seat 1", "sit2=Sit at Seat 2"};
        const QStringList mySit{QStringLiteral("sit%1=Sit at Seat %1").arg(myChair)};
        const QString myLeave = QStringLiteral("leave%1=Leave Table").arg(myChair);
        const QString myStart = QStringLiteral("start%1=Start").arg(myChair);
        const auto shownNow = [&] {
            shell->nextFrame();
            return seatEntries();
        };

        QCOMPARE(openSeatMenu(1), bothFree);
        QVERIFY(hers(0x425));
        QCOMPARE(shownNow(), mySit);
        QVERIFY(hers(0x427));
        QCOMPARE(shownNow(), mySit);
        QVERIFY(hers(0x426));
        QCOMPARE(shownNow(), bothFree);
        requestsSoFar();

        // He sits in his chair; his row and his menu show him there once
        // the room says so.
        QVERIFY(chooseSeatEntry(myChair - 1));
        QCOMPARE(requestsSoFar(), QStringList{QStringLiteral("425 W:1,%1 L:0x1234").arg(myChair)});
        QCOMPARE(openSeatMenu(1), bothFree);
        QVERIFY(injectAndSettle(mine.value(0x425)));
        QVERIFY2(shownText(shell->item("tableRow0")).contains(QStringLiteral("Seat %1 - me").arg(myChair)),
                 qPrintable(shownText(shell->item("tableRow0"))));
        QCOMPARE(shownNow(), (QStringList{myLeave, myStart}));
        // Start: his thumbs-up.
        QVERIFY(chooseSeatEntry(1));
        QCOMPARE(requestsSoFar(), QStringList{QStringLiteral("427 W:1,%1 L:0x1234").arg(myChair)});
        QCOMPARE(openSeatMenu(1), (QStringList{myLeave, myStart}));
        QVERIFY(injectAndSettle(mine.value(0x427)));
        QCOMPARE(shownNow(), QStringList{myLeave});
        // He leaves.
        QVERIFY(chooseSeatEntry(0));
        QCOMPARE(requestsSoFar(), QStringList{"426 W:1 L:0x1234"});
        QCOMPARE(openSeatMenu(1), QStringList{myLeave});
        QVERIFY(injectAndSettle(mine.value(0x426)));
        QCOMPARE(shownNow(), bothFree);
        QVERIFY(closeSeatMenu());
        QCOMPARE(requestsSoFar(), QStringList());

        // Seated again, he leaves the room and enters it again.
        QCOMPARE(openSeatMenu(1), bothFree);
        QVERIFY(chooseSeatEntry(myChair - 1));
        QVERIFY(injectAndSettle(mine.value(0x425)));
        QCOMPARE(openSeatMenu(1), (QStringList{myLeave, myStart}));
        QVERIFY(closeSeatMenu());
        QVERIFY(QMetaObject::invokeMethod(object("exitEntry"), "triggered"));
        QTRY_VERIFY(!lobby->lobbyComm());
        // alice's entry carries her table: table 1, her chair, seated and
        // ready, no options.
        const QString herTable =
            QStringLiteral("01%1").arg(0x60 | herChair, 2, 16, QLatin1Char('0')) + QStringLiteral("0000");
        prepareEntry(0x3FFFFFFFu);
        server->answers[0x00B] = {{15, "LW", QStringLiteral("[%1, 16]").arg(kMe)},
                                  {0x403, "BS3L4W",
                                   QStringLiteral(R"([{"b": "%1"}, "alice", %2, 2147483647, 0, 3, 3, 16, 0])")
                                       .arg(herTable)
                                       .arg(kAlice)},
                                  memberEntryOf(server->account.nickItem(), kMe),
                                  {0x109, QString(), QString()}};
        QVERIFY(model->loginToLobby(QString()));
        QTRY_VERIFY_WITH_TIMEOUT(lobby->lobbyInitialized, kWaitMs);
        QCoreApplication::sendPostedEvents(lobby);
        QVERIFY(openPage());
        QVERIFY(injectAndSettle({}));
        // The entry was all he asked of the room: no seat request.
        QCOMPARE(requestsSoFar().filter(QRegularExpression(QStringLiteral("^42[5-8] "))), QStringList());
        QVERIFY2(shownText(shell->item("tableRow0")).contains(QStringLiteral("Seat %1 - alice").arg(herChair)),
                 qPrintable(shownText(shell->item("tableRow0"))));
        QCOMPARE(openSeatMenu(1), mySit);
        QVERIFY(hers(0x426));
        QCOMPARE(shownNow(), bothFree);
        QVERIFY(chooseSeatEntry(myChair - 1));
        QCOMPARE(requestsSoFar(), QStringList{QStringLiteral("425 W:1,%1 L:0x1234").arg(myChair)});
        QVERIFY(injectAndSettle(mine.value(0x425)));
        QCOMPARE(openSeatMenu(1), (QStringList{myLeave, myStart}));
        QVERIFY(chooseSeatEntry(1));
        QCOMPARE(requestsSoFar(), QStringList{QStringLiteral("427 W:1,%1 L:0x1234").arg(myChair)});
        QVERIFY(injectAndSettle(mine.value(0x427)));
        QCOMPARE(openSeatMenu(1), QStringList{myLeave});
        QVERIFY(chooseSeatEntry(0));
        QCOMPARE(requestsSoFar(), QStringList{"426 W:1 L:0x1234"});
        QVERIFY(injectAndSettle(mine.value(0x426)));
        QCOMPARE(openSeatMenu(1), bothFree);
        QVERIFY(closeSeatMenu());
    }

    // ---- a seeded walk of the seat menu

    void seatMenuWalk_data()
    {
        QTest::addColumn<uint>("seedOfWalk");
        QTest::addColumn<int>("stepsOfWalk");
        QTest::addColumn<uint>("wordOfWalk");
        // A long run: ZAN_SEATWALK_SEEDS="1,4,10-20", ZAN_SEATWALK_STEPS=n,
        // each seed walked by a staff member and by an ordinary member.
        // The suite walks seeds whose walks together draw every step there
        // is (a game of his own, watching a running game, others announcing
        // theirs, a sit and a watch the throttle drops among them).
        const QList<uint> seeds = seededwalk::seedsFrom(qEnvironmentVariable("ZAN_SEATWALK_SEEDS"));
        const int steps = qEnvironmentVariableIsSet("ZAN_SEATWALK_STEPS") ? qEnvironmentVariableIntValue("ZAN_SEATWALK_STEPS")
                                                                           : 150;
        const auto row = [steps](uint seed, bool staff) {
            QTest::newRow(qPrintable(QStringLiteral("seed %1, %2").arg(seed).arg(staff ? "staff" : "member")))
                << seed << steps << (staff ? kStaffWord : kMemberWord);
        };
        if (seeds.isEmpty()) {
            for (const SuiteSeatWalk& walk : kSuiteSeatWalks)
                row(walk.seed, walk.staff);
        }
        for (uint seed : seeds) {
            row(seed, true);
            row(seed, false);
        }
    }

    // The member opens table 1's seat menu, closes it and picks its
    // entries, while alice, carol and dan sit, say Start, announce the
    // game, watch and leave there, and the room's echoes of his own
    // requests come at once or steps later (his menu open meanwhile or
    // not). The room answers as one keeping the table would: a sit in a
    // chair taken, or by a member already at the table, goes unanswered.
    // After every step, while the menu is open, it shows exactly the
    // entries the table model answers for the table as it stands, and
    // "Sit at Seat n" and "Leave Table" follow the walk's own account of
    // the chairs from what the room has echoed: a sit for each free chair
    // while the member is not at the table, a leave for his own chair. An
    // entry picked sends what its words say, and nothing else; a click on
    // the row of a table where he plays shows his game. Seconds pass at
    // the walk's own pace: for an ordinary member, the room connection
    // drops a sit or a watch he picks while the throttle of his leaves
    // stands at 11 or more (each leave he asks adds 10, up to 20, each
    // second takes 1 off); a staff member's leaves count for nothing.
    void seatMenuWalk()
    {
        QFETCH(uint, seedOfWalk);
        QFETCH(int, stepsOfWalk);
        QFETCH(uint, wordOfWalk);
        constexpr uint32_t kOthers[] = {4097, 4099, 4100};
        const char* const kOtherNames[] = {"alice", "carol", "dan"};
        // The room connection's seconds are the walk's: they pass only in
        // its steps, each second seen by one poll.
        FakeClock clock;
        QVERIFY(enterRoom(wordOfWalk));
        QObject::connect(shell->root(), SIGNAL(qmlSignal(int, int, bool)), model, SLOT(cppSlot(int, int, bool)));
        for (int number : {0x425, 0x426, 0x427, 0x428})
            server->answers.remove(number);
        QList<ServerEvent> others;
        for (int i = 0; i < 3; ++i)
            others << memberEntry(QString::fromLatin1(kOtherNames[i]), kOthers[i]);
        QVERIFY(injectAndSettle(others));
        requestsSoFar();

        seededwalk::Draws draws(seedOfWalk);
        WalkTable room;  // as the room keeps it
        WalkTable shown; // as the room has told the member's window
        QList<ServerEvent> wire; // said by the room, not yet read by the window
        QStringList steps;
        QString failure;
        QMap<QString, int> counts;
        QString kind; // the kind of the step taken, as counted
        const bool staff = wordOfWalk & ZAN_Permit::Staff;
        // The throttle of his leaves as the walk counts it.
        int throttle = 0;

        const auto fail = [&](const QString& why) {
            if (failure.isEmpty())
                failure = why;
            return false;
        };
        const auto event = [](int number, uint32_t from, const QString& items) {
            return ServerEvent{number, number == 0x426 ? QStringLiteral("LW") : QStringLiteral("L2W"), items, from};
        };
        // The window reads what the room said; the walk's account of what
        // it was told follows.
        const auto deliver = [&] {
            for (const ServerEvent& e : qAsConst(wire)) {
                const uint32_t who = seatEventItems(e).first;
                const int place = seatEventItems(e).second;
                if (e.number == 0x425 && place > 0 && !shown.at(who) && !shown.chair[place]) {
                    shown.chair[place] = who;
                    shown.ready[place] = false;
                } else if (e.number == 0x425 && place < 0 && who == kMe && !shown.at(who)) {
                    shown.watchers.insert(who);
                } else if (e.number == 0x426) {
                    shown.leave(who);
                } else if (e.number == 0x427 && shown.chairOf(who) == place) {
                    shown.ready[place] = true;
                }
            }
            const QList<ServerEvent> said = wire;
            wire.clear();
            return said.isEmpty() || injectAndSettle(said);
        };
        // What the member's window asked of the room, taken as the room
        // takes it: each accepted request is echoed to the room, him too.
        const auto roomTakes = [&](const QStringList& requests) {
            static const QRegularExpression seatRequest(QStringLiteral("^(42[5-8]) W:1(?:,(\\d+))? L:0x1234$"));
            for (const QString& request : requests) {
                const QRegularExpressionMatch m = seatRequest.match(request);
                if (!m.hasMatch())
                    continue;
                const int number = m.captured(1).toInt(nullptr, 16);
                const int place = int(int16_t(m.captured(2).toUInt()));
                // Every leave he asks counts, whether he picked it or his
                // window asked it, and whatever the room makes of it.
                if (number == 0x426 && !staff)
                    throttle = std::min(throttle + 10, 20);
                bool accepted = false;
                if (number == 0x425 && place > 0)
                    accepted = place <= 2 && !room.at(kMe) && !room.chair[place];
                else if (number == 0x425)
                    accepted = -place <= 2 && !room.at(kMe);
                else if (number == 0x426)
                    accepted = room.at(kMe);
                else if (number == 0x427)
                    accepted = room.chairOf(kMe) == place && place > 0;
                else
                    accepted = room.at(kMe);
                if (!accepted)
                    continue;
                room.take(number, kMe, place);
                const QString items = number == 0x426 ? QStringLiteral("[%1, 1]").arg(kMe)
                                                      : QStringLiteral("[%1, 1, %2]").arg(kMe).arg(place & 0xFFFF);
                wire << event(number, kMe, items);
            }
        };
        // The entries the table model's answers give, in the menu's order.
        const auto modelEntries = [&] {
            QStringList out;
            for (int n = 1; n <= 4; ++n) {
                if (model->seatAvailable(1, n))
                    out << QStringLiteral("sit%1=%2 %1").arg(n).arg(model->botSitting(1, n) ? "Take over Bot at Seat"
                                                                                             : "Sit at Seat");
            }
            for (int n = 1; n <= 4; ++n) {
                if (model->kibbitzable(1, n))
                    out << QStringLiteral("kibbitz%1=Kibbitz Seat %1").arg(n);
            }
            for (int n = 1; n <= 4; ++n) {
                if (model->isSitting(1, n))
                    out << QStringLiteral("leave%1=Leave Table").arg(n);
            }
            for (int n = 1; n <= 4; ++n) {
                if (model->isSittingAndNotStarted(1, n))
                    out << QStringLiteral("start%1=Start").arg(n);
            }
            return out;
        };
        const auto menuOpen = [&] { return object("seatMenu")->property("visible").toBool(); };
        // A click on the row of a table where he plays shows his game, the
        // page the lobby opened for it (none yet when the table started
        // before his own start came back), and never the seat menu.
        const auto looksAtHisGame = [&] {
            QQuickItem* game = nullptr;
            for (int i = 0; i < shell->pageCount(); ++i) {
                QQuickItem* p = shell->pageAt(i);
                if (p->property("windowType").toString() == QLatin1String("Table")
                    && p->property("tableNum").toInt() == 1)
                    game = p;
            }
            shell->click(shell->item(QStringLiteral("tableRow0")));
            if (game && !QTest::qWaitFor([&] { return shell->currentPage() == game; }, QmlShell::kSettleMs))
                return fail(QStringLiteral("a table where he plays does not show his game"));
            if (!game && !shell->nextFrame())
                return fail(QStringLiteral("the window draws no frame"));
            return !menuOpen() || fail(QStringLiteral("a table where he plays opens the seat menu"));
        };
        const auto holds = [&] {
            // A game that opened takes the window; the member goes back.
            if (shell->currentPage() != page()) {
                shell->call("moveToLobby", {0});
                if (!QTest::qWaitFor([&] { return showsAtRest(page()); }, QmlShell::kSettleMs))
                    return fail(QStringLiteral("the lobby page does not come back"));
            }
            if (!shell->nextFrame())
                return fail(QStringLiteral("the window draws no frame"));
            // The table's row shows the table as it stands.
            const QString cell = shownAs(Qt::RichText, model->data(model->index(0, 0), ZANTableIndex::TableNumberRole).toString());
            if (shownText(shell->item(QStringLiteral("tableRow0"))) != cell)
                return fail(QStringLiteral("the row shows \"%1\", the table model \"%2\"")
                                .arg(shownText(shell->item(QStringLiteral("tableRow0"))), cell));
            if (!menuOpen())
                return true;
            const QStringList entries = seatEntries();
            if (entries != modelEntries())
                return fail(QStringLiteral("the menu shows %1; the table model answers %2")
                                .arg(entries.join(QStringLiteral(", ")), modelEntries().join(QStringLiteral(", "))));
            QStringList own;
            for (int n = 1; n <= 2; ++n) {
                if (!shown.at(kMe) && !shown.chair[n])
                    own << QStringLiteral("sit%1=Sit at Seat %1").arg(n);
            }
            for (int n = 1; n <= 2; ++n) {
                if (shown.chair[n] == kMe)
                    own << QStringLiteral("leave%1=Leave Table").arg(n);
            }
            const QStringList sitsAndLeaves =
                entries.filter(QRegularExpression(QStringLiteral("^(sit|leave)")));
            if (sitsAndLeaves != own)
                return fail(QStringLiteral("the menu's sits and leaves are %1; the chairs the room echoed give %2")
                                .arg(sitsAndLeaves.join(QStringLiteral(", ")), own.join(QStringLiteral(", "))));
            return true;
        };

        // The steps, drawn from those possible now.
        struct Step
        {
            QString kind;
            std::function<bool(QString&)> run;
        };
        bool ok = holds();
        while (ok && steps.size() < stepsOfWalk) {
            QList<Step> possible;
            if (!menuOpen()) {
                possible << Step{QStringLiteral("opens the seat menu"), [&](QString& what) {
                    if (model->isPlaying(1)) {
                        kind = what = QStringLiteral("opens his game");
                        return looksAtHisGame();
                    }
                    return clickTableRow(1) || fail(QStringLiteral("the seat menu does not open"));
                }};
            } else {
                possible << Step{QStringLiteral("closes the seat menu"),
                                 [&](QString&) { return closeSeatMenu() || fail(QStringLiteral("the menu stays")); }};
                const QStringList entries = seatEntries();
                if (!entries.isEmpty()) {
                    possible << Step{QStringLiteral("picks an entry"), [&, entries](QString& what) {
                        const int at = draws.below(entries.size());
                        const QString entry = entries.at(at).section(QLatin1Char('='), 0, 0);
                        what += QStringLiteral(" \"%1\"").arg(entries.at(at).section(QLatin1Char('='), 1));
                        const int n = entry.right(1).toInt();
                        kind = QStringLiteral("picks ") + entry.left(entry.size() - 1);
                        QString wanted;
                        const bool sits =
                            entry.startsWith(QLatin1String("sit")) || entry.startsWith(QLatin1String("kibbitz"));
                        if (entry.startsWith(QLatin1String("sit")))
                            wanted = QStringLiteral("425 W:1,%1 L:0x1234").arg(n);
                        else if (entry.startsWith(QLatin1String("kibbitz")))
                            wanted = QStringLiteral("425 W:1,%1 L:0x1234").arg(65536 - n);
                        else if (entry.startsWith(QLatin1String("leave")))
                            wanted = QStringLiteral("426 W:1 L:0x1234");
                        else
                            wanted = QStringLiteral("427 W:1,%1 L:0x1234").arg(shown.chairOf(kMe));
                        // Two leaves in a row hold his sits and watches back
                        // for a while.
                        const bool dropped = sits && throttle >= 11;
                        if (dropped) {
                            kind += QStringLiteral(", dropped");
                            what += QStringLiteral(", dropped by the throttle");
                        }
                        if (!chooseSeatEntry(at))
                            return fail(QStringLiteral("the entry does not close the menu"));
                        const QStringList sent = requestsSoFar();
                        roomTakes(sent);
                        if (dropped && !sent.isEmpty())
                            return fail(QStringLiteral("it sent %1, which the throttle drops")
                                            .arg(sent.join(QStringLiteral(", "))));
                        if (!dropped && sent != QStringList{wanted})
                            return fail(QStringLiteral("it sent %1, not %2")
                                            .arg(sent.isEmpty() ? QStringLiteral("nothing") : sent.join(QStringLiteral(", ")),
                                                 wanted));
                        // Often he looks again at once, before the room's
                        // echo: it comes with his menu open.
                        // His game may have started meanwhile: the click
                        // then shows it.
                        if (draws.below(2) == 0)
                            return true;
                        if (model->isPlaying(1)) {
                            what += QStringLiteral(", looks again: his game");
                            ++counts[QStringLiteral("then looks at his game")];
                            return looksAtHisGame();
                        }
                        what += QStringLiteral(", opens the menu again");
                        ++counts[QStringLiteral("then opens the menu again")];
                        return clickTableRow(1) || fail(QStringLiteral("the seat menu does not open"));
                    }};
                }
            }
            // The others at the table, as their windows ask and the room
            // echoes it.
            QList<QPair<QString, ServerEvent>> theirs;
            for (int i = 0; i < 3; ++i) {
                const uint32_t id = kOthers[i];
                const QString name = QString::fromLatin1(kOtherNames[i]);
                const int chair = room.chairOf(id);
                if (!room.at(id)) {
                    for (int c = 1; c <= 2; ++c) {
                        if (!room.chair[c])
                            theirs << qMakePair(QStringLiteral("%1 sits in chair %2").arg(name).arg(c),
                                                event(0x425, id, QStringLiteral("[%1, 1, %2]").arg(id).arg(c)));
                    }
                    if (room.started)
                        theirs << qMakePair(name + QStringLiteral(" watches chair 1"),
                                            event(0x425, id, QStringLiteral("[%1, 1, 65535]").arg(id)));
                } else {
                    theirs << qMakePair(name + QStringLiteral(" leaves"), event(0x426, id, QStringLiteral("[%1, 1]").arg(id)));
                }
                if (chair && !room.ready[chair])
                    theirs << qMakePair(QStringLiteral("%1 says Start").arg(name),
                                        event(0x427, id, QStringLiteral("[%1, 1, %2]").arg(id).arg(chair)));
                if (chair && room.allReady() && !room.started)
                    theirs << qMakePair(name + QStringLiteral(" announces the game"),
                                        event(0x428, id, QStringLiteral("[%1, 1, %2]").arg(id).arg(chair)));
            }
            if (!theirs.isEmpty()) {
                possible << Step{QStringLiteral("another member acts"), [&, theirs](QString& what) {
                    // A kind of act first, then who: a leave is open to
                    // each member at the table, an announcement rarely to
                    // anyone, and the running table is where watching is.
                    QList<int> numbers;
                    for (const auto& act : theirs) {
                        if (numbers.contains(act.second.number))
                            continue;
                        const int weight = act.second.number == 0x426 ? 1 : act.second.number == 0x428 ? 6 : 3;
                        for (int i = 0; i < weight; ++i)
                            numbers << act.second.number;
                    }
                    const int number = numbers.at(draws.below(numbers.size()));
                    QList<QPair<QString, ServerEvent>> acts;
                    for (const auto& act : theirs) {
                        if (act.second.number == number)
                            acts << act;
                    }
                    const auto& one = acts.at(draws.below(acts.size()));
                    what += QStringLiteral(": ") + one.first;
                    const ServerEvent& e = one.second;
                    kind = QStringLiteral("another member's %1").arg(e.number, 0, 16);
                    room.take(e.number, e.sender, seatEventItems(e).second);
                    wire << e;
                    return true;
                }};
            }
            if (!wire.isEmpty()) {
                possible << Step{QStringLiteral("the window reads the room"), [&](QString& what) {
                    what += QStringLiteral(" (%1 events)").arg(wire.size());
                    if (menuOpen())
                        kind = what = QStringLiteral("the window reads the room under the open menu");
                    if (!deliver())
                        return fail(QStringLiteral("the window does not take the room's events"));
                    // What the window asks of itself on them (a start once
                    // the table is ready, a leave when it cannot go on).
                    const QStringList own = requestsSoFar();
                    if (!own.isEmpty())
                        what += QStringLiteral("; it asks ") + own.join(QStringLiteral(", "));
                    roomTakes(own);
                    return true;
                }};
            }
            // Time goes on, a second at a time, now and then: the window
            // polls the room connection within each second (the first poll
            // of a second only notes it), whose every-second task runs once
            // for it.
            if (draws.chance(1, 8)) {
                possible << Step{QStringLiteral("seconds pass"), [&](QString& what) {
                    const int seconds = 1 + draws.below(10);
                    what = QStringLiteral("%1 s pass").arg(seconds);
                    for (int i = 0; i < seconds; ++i) {
                        clock.advanceMs(1000);
                        for (int poll = 0; poll < 2; ++poll) {
                            ZAN_LobbyComm* comm = lobby->lobbyComm();
                            if (!comm)
                                return fail(QStringLiteral("the room connection is gone"));
                            comm->PollComm();
                        }
                        throttle = std::max(throttle - 1, 0);
                    }
                    return true;
                }};
            }
            const Step& step = possible.at(draws.below(possible.size()));
            QString what = step.kind;
            kind = step.kind;
            ok = step.run(what);
            ++counts[kind];
            if (throttle)
                what += QStringLiteral(" [throttle %1]").arg(throttle);
            steps << QStringLiteral("%1. %2").arg(steps.size() + 1).arg(what);
            ok = ok && holds();
        }
        QStringList tally;
        for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
            tally << QStringLiteral("%1: %2").arg(it.key()).arg(it.value());
            seatWalkCounts[it.key()] += it.value();
        }
        ++seatWalks;
        const QString as = staff ? QStringLiteral("a staff member") : QStringLiteral("an ordinary member");
        qInfo().noquote()
            << QStringLiteral("seed %1 as %2: %3").arg(seedOfWalk).arg(as, tally.join(QStringLiteral(", ")));
        // QFAIL, as QVERIFY2 cuts its message at a thousand characters.
        if (!failure.isEmpty()) {
            ++seatWalksFailed;
            QFAIL(qPrintable(seededwalk::failedWalk("ZAN_SEATWALK", seedOfWalk, stepsOfWalk,
                                                    QStringLiteral("walked by %1 (word 0x%2), after step %3: %4")
                                                        .arg(as)
                                                        .arg(wordOfWalk, 0, 16)
                                                        .arg(steps.size())
                                                        .arg(failure),
                                                    steps)));
        }
        // Every kind of step came: the member's, the others', the room read
        // with the menu closed and under it.
        for (const char* drawn : {"opens the seat menu", "closes the seat menu", "the window reads the room",
                                  "the window reads the room under the open menu"})
            QVERIFY2(counts.value(QLatin1String(drawn)) > 0, drawn);
        for (const char* drawn : {"picks ", "another member's "}) {
            QVERIFY2(std::any_of(counts.keyBegin(), counts.keyEnd(),
                                 [drawn](const QString& k) { return k.startsWith(QLatin1String(drawn)); }),
                     drawn);
        }
    }

    void ownSeatFoundByANickOutsideAscii()
    {
        server->account.nickBytes = QByteArray("Jos\xE9");
        QVERIFY(enterRoom(0x3FFFFFFFu));
        QVERIFY(injectAndSettle({memberEntry(QStringLiteral("bob"), kBob),
                                 {0x425, "L2W", QStringLiteral("[%1, 1, 1]").arg(kMe), kMe},
                                 {0x425, "L2W", QStringLiteral("[%1, 1, 2]").arg(kBob), kBob}}));
        QCOMPARE(model->getPlayerListAtTable(1).mid(0, 2), (QList<QString>{QStringLiteral("Jos\u00E9"), "bob"}));
        requestsSoFar();

        lobby->showTableOptions(1);
        QTRY_COMPARE(overlayTitles(), QStringList{"Table Options"});
        auto* box = qobject_cast<QQuickItem*>(shell->overlays().last());
        QCOMPARE(shell->prop("myPlayerName").toString(), QStringLiteral("Jos\u00E9"));
        QVERIFY(QmlShell::findItem(box, "seatRow1")->isEnabled());
        QVERIFY(!QmlShell::findItem(box, "seatRow2")->isEnabled());
        shell->click(QmlShell::findItem(box, "seat1Box1"));
        shell->click(QmlShell::findItem(box, "tableOptionsSubmit"));
        QTRY_COMPARE(overlayTitles(), QStringList{});
        // Table 1, seat 1, "No Kib", for the member's own id.
        QCOMPARE(requestsSoFar(), QStringList{"467 W:1,1,1 L:0x1234"});
    }
};

QTEST_MAIN(tst_LobbyRoomPage)
#include "tst_lobbyroompage.moc"
