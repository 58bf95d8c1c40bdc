// The page stack and the overlays over it stay true to what the member did,
// on the real pages (the bench's header says which):
// - a page's "Icons" follows that page's picker, however the picker closed;
//   Send closes only that picker, and so do Return and Enter on the lobby
//   page, while on a game page or a chat they leave it open; "Leave Table"
//   closes only the table's own overlays;
// - a page that closes removes itself, and the member lands on a page he
//   can use: the one its caller names, else the one he opened it from;
// - the page shown stands in the window and takes his clicks, however the
//   stack changed just before, on a machine that draws few frames too;
// - a page's Chats menu opens with the chats as they stand after chats came
//   while it was closed, and settles.
// After every step the stack's account holds. The pages that go with their
// table or room are tst_pagesthatgo's.

#include "pagestackbench.h"

#include <QAnimationDriver>
#include <QBasicTimer>
#include <QPointer>
#include <QWindow>
#include <QtTest>

using pagestack::kMine;
using pagestack::member;

namespace {

// The animations' clock of a machine that draws few frames: each frame
// moves them on by a fixed time, however little passed.
class FramesApartClock : public QAnimationDriver
{
public:
    explicit FramesApartClock(int msPerFrame)
        : m_msPerFrame(msPerFrame)
    {
    }
    qint64 elapsed() const override { return m_now; }

protected:
    void start() override
    {
        QAnimationDriver::start();
        m_frames.start(16, this);
    }
    void stop() override
    {
        m_frames.stop();
        QAnimationDriver::stop();
    }
    void timerEvent(QTimerEvent*) override
    {
        m_now += m_msPerFrame;
        advance();
    }

private:
    const int m_msPerFrame;
    qint64 m_now = 0;
    QBasicTimer m_frames;
};

} // namespace

class TestPageStack : public PageStackBench
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpCase(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // ---- the picker

    void iconsOpensThePickerAfterItClosed_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("closedBy");
        for (const char* where : {"lobby", "table 12", "chat 55"})
            for (const char* closedBy : {"Send", "Return", "Enter", "Close"})
                if (QLatin1String(closedBy) == QLatin1String("Close") || closesPicker(QLatin1String(where), QLatin1String(closedBy)))
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(where, closedBy))) << where << closedBy;
    }
    // However the picker closed, the page knows it, and one press of
    // "Icons" opens it again.
    void iconsOpensThePickerAfterItClosed()
    {
        QFETCH(QString, where);
        QFETCH(QString, closedBy);
        start();
        openPlaces();
        QVERIFY(showPlace(where));
        clickIcons(where);
        QTRY_COMPARE(overlays(), QStringList{"picker of " + where});
        QVERIFY(iconListShows(where));
        STACK_HOLDS("the picker opened");

        if (closedBy == QLatin1String("Close"))
            press(qobject_cast<QQuickItem*>(pickerOf(where)), "closeButton");
        else
            sendLine(where, closedBy, QStringLiteral("hi"));
        QTRY_COMPARE(overlays(), QStringList());
        QVERIFY(!iconListShows(where));
        STACK_HOLDS("the picker closed");

        clickIcons(where);
        QTRY_COMPARE(overlays(), QStringList{"picker of " + where});
        QVERIFY(iconListShows(where));
        STACK_HOLDS("Icons pressed again");
    }

    void sendAndIconsTouchOnlyThePicker_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("how");
        for (const char* where : {"lobby", "table 12", "chat 55"})
            for (const char* how : {"Send", "Return", "Enter"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(where, how))) << where << how;
    }
    // Boxes the member has not read stay through his Icons, Send, Return
    // and Enter; only the page's own picker comes and goes: Send closes
    // it, and so do Return and Enter on the lobby page, while on a game
    // page or a chat they leave it open for his next line, its "Icons"
    // knowing it.
    void sendAndIconsTouchOnlyThePicker()
    {
        QFETCH(QString, where);
        QFETCH(QString, how);
        start();
        openPlaces();
        QVERIFY(showPlace(where));
        box(QStringLiteral("Server"));
        const QString picker = QStringLiteral("picker of ") + where;

        clickIcons(where); // over a box: the picker opens, the box stays
        QTRY_COMPARE(overlays(), QStringList({"Server", picker}));
        box(QStringLiteral("Broadcast from bob"));
        STACK_HOLDS("a box over the picker");

        clickIcons(where); // the picker closes wherever it stands
        QTRY_COMPARE(overlays(), QStringList({"Server", "Broadcast from bob"}));
        QVERIFY(!iconListShows(where));

        sendLine(where, how, QStringLiteral("one")); // no picker: both boxes stay
        QCOMPARE(overlays(), QStringList({"Server", "Broadcast from bob"}));
        STACK_HOLDS("a line sent with boxes and no picker");

        clickIcons(where);
        QTRY_COMPARE(overlays(), QStringList({"Server", "Broadcast from bob", picker}));
        box(QStringLiteral("From Dovrane"));
        sendLine(where, how, QStringLiteral("two")); // the picker goes, or stays; every box stays
        if (closesPicker(where, how)) {
            QTRY_COMPARE(overlays(), QStringList({"Server", "Broadcast from bob", "From Dovrane"}));
            QVERIFY(!iconListShows(where));
        } else {
            QVERIFY(shell->nextFrame());
            QCOMPARE(overlays(), QStringList({"Server", "Broadcast from bob", picker, "From Dovrane"}));
            QVERIFY(iconListShows(where));
            // Still his picker: one more line, and its Icons closes it.
            sendLine(where, how, QStringLiteral("three"));
            QCOMPARE(overlays(), QStringList({"Server", "Broadcast from bob", picker, "From Dovrane"}));
            clickIcons(where);
            QTRY_COMPARE(overlays(), QStringList({"Server", "Broadcast from bob", "From Dovrane"}));
            QVERIFY(!iconListShows(where));
        }
        STACK_HOLDS("a line sent with the picker among boxes");
    }

    // Two chats' pickers: each page's Icons and Send know their own, and a
    // code picked from the second chat's lands there only.
    void twoChatsKeepTheirOwnPickers()
    {
        start();
        openPlaces();
        shell->call("createChatObject", {"bud", 66, 0, member(66), kMine});
        for (const char* name : {"chat 55", "chat 66"})
            control(place(name), "chatInput")->setProperty("text", "typed ");
        QVERIFY(showPlace(QStringLiteral("chat 66")));
        clickIcons(QStringLiteral("chat 66"));
        QTRY_COMPARE(overlays(), QStringList{"picker of chat 66"});
        QVERIFY(iconListShows(QStringLiteral("chat 66")));
        QVERIFY(!iconListShows(QStringLiteral("chat 55")));
        STACK_HOLDS("the second chat's picker opened");

        auto* picker = qobject_cast<QQuickItem*>(pickerOf(QStringLiteral("chat 66")));
        QQuickItem* cell = nullptr;
        const int icon = kEmoticonTabs[1].icons[0];
        QTRY_VERIFY((cell = QmlShell::findItem(picker, QStringLiteral("icon_%1").arg(icon))));
        shell->click(cell);
        const QString code = QString::fromLatin1(kEmoticonTabs[1].codes[0]);
        QTRY_COMPARE(control(place(QStringLiteral("chat 66")), "chatInput")->property("text").toString(),
                     QStringLiteral("typed ") + code);
        QCOMPARE(control(place(QStringLiteral("chat 55")), "chatInput")->property("text").toString(),
                 QStringLiteral("typed "));

        // The first chat shown, the second chat's picker goes: a picker
        // shows over the page whose line it fills only. The first chat's
        // Send then has none to close.
        QVERIFY(showPlace(QStringLiteral("chat 55")));
        QCOMPARE(overlays(), QStringList());
        QVERIFY(!iconListShows(QStringLiteral("chat 66")));
        sendLine(QStringLiteral("chat 55"), QStringLiteral("Send"), QStringLiteral("hi"));
        QCOMPARE(overlays(), QStringList());
        STACK_HOLDS("the other chat's line sent");
    }

    // "Leave Table" takes the table's own overlays (its picker, its options
    // box, its game dialogs) and nothing of the room, the friends service
    // or another table (whose picker went as soon as this table showed).
    void leaveTableClosesOnlyTheTablesOwn()
    {
        start();
        openPlaces();
        shell->call("createTableObject", {100, 100, 7});
        QVERIFY(showPlace(QStringLiteral("table 7")));
        clickIcons(QStringLiteral("table 7"));
        QTRY_COMPARE(overlays(), QStringList{"picker of table 7"});
        QVERIFY(showPlace(QStringLiteral("table 12")));
        QCOMPARE(overlays(), QStringList());
        box(QStringLiteral("Server"));
        clickIcons(QStringLiteral("table 12"));
        shell->call("showTableOptions", {"Table 12", 12, "alice", QVariantList{"alice", "bob", "", ""},
                                         QVariantList{0, 0, 0, 0}});
        shell->call("showTruthOrDare", {12});
        // Another table's game asks its question over this one.
        shell->call("showTruthOrDare", {7});
        box(QStringLiteral("Broadcast from bob"));
        QTRY_COMPARE(overlays().size(), 6);
        QSignalSpy leaves(shell->root(), SIGNAL(qmlSignal(int, int, bool)));

        trigger(place(QStringLiteral("table 12")), "leaveItem");
        QCOMPARE(overlays(), QStringList({"Server", "Truth or Dare of table 7", "Broadcast from bob"}));
        QCOMPARE(leaves.size(), 1);
        QCOMPARE(leaves.first(), QVariantList({12, 0, false}));
        STACK_HOLDS("Leave Table");
    }

    // ---- a page closes itself

    void chatArrivingOverAClosingPageKeepsItsPage_data()
    {
        QTest::addColumn<QString>("pageType");
        QTest::addColumn<QString>("closedBy");
        QTest::newRow("a flag's Okay") << "Flag" << "okayButton";
        QTest::newRow("a prompt's Cancel") << "Enter Text" << "cancelButton";
        QTest::newRow("a prompt's Submit") << "Enter Text" << "submitButton";
        QTest::newRow("a prompt's Return") << "Enter Text" << "Return";
        QTest::newRow("the about page's Okay") << "About Mobile" << "okayButton";
    }
    // Ann's chat is open and a page is shown when bob's first line comes:
    // his page waits, hidden and listed; the page that closes is the one
    // the member closed, and bob's later lines find his one page.
    void chatArrivingOverAClosingPageKeepsItsPage()
    {
        QFETCH(QString, pageType);
        QFETCH(QString, closedBy);
        start();
        shell->call("createTournamentPage", {false});
        shell->call("createChatObject", {"ann", 5, 0, member(5), kMine});
        shell->call("moveToLobby", {0});
        if (pageType == QLatin1String("Flag"))
            shell->call("createFlagPage", {"Warning", "Mind your words"});
        else if (pageType == QLatin1String("About Mobile"))
            trigger(friendsPage(), "helpAboutItem");
        else
            shell->js(QStringLiteral("moveToEnter(\"Get IP\", \"Username\", 41, false, \"\", \"carol\")"));
        QQuickItem* closing = shell->currentPage();
        QCOMPARE(closing->property("pageType").toString(), pageType);
        STACK_HOLDS("the page opened");

        QVERIFY(shell->call("addChat", {"<b>bob</b>", 6, 0, member(6), kMine, "hello"}).toBool());
        QCOMPARE(shell->currentPage(), closing);
        QVERIFY(chatPage(6));
        QVERIFY(!chatPage(6)->property("visible").toBool());
        STACK_HOLDS("bob's first line");

        if (closedBy == QLatin1String("Return")) {
            QQuickItem* name = control(closing, "nameField");
            name->forceActiveFocus();
            QTRY_VERIFY(name->hasActiveFocus());
            QTest::keyClick(shell->window, Qt::Key_Return);
        } else {
            press(closing, qPrintable(closedBy));
        }
        QTRY_VERIFY(shell->currentPage() != closing);
        QTRY_COMPARE(pageOfType(pageType), nullptr);
        STACK_HOLDS("the page closed");

        QVERIFY(chatPage(6));
        QVERIFY(chatPage(6)->property("bodyTextText").toString().contains(QStringLiteral("hello")));
        QVERIFY(!shell->call("addChat", {"<b>bob</b>", 6, 0, member(6), kMine, "again"}).toBool());
        QCOMPARE(chatPages(), 2);
        QCOMPARE(shell->js(QStringLiteral("chatList.count")).toInt(), 2);
        QCOMPARE(shell->js(QStringLiteral("chatList.get(1).username")).toString(), QStringLiteral("bob"));
        STACK_HOLDS("bob's second line");
    }

    void promptReturnsToFriends_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("closedBy");
        QTest::addColumn<int>("chats");
        QTest::addColumn<bool>("room");
        for (const char* entry : {"addFriendText", "startGroupText"})
            for (const char* closedBy : {"Return", "submitButton"})
                for (int chats : {0, 1, 2})
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3 chats").arg(entry, closedBy).arg(chats)))
                        << entry << closedBy << chats << false;
        for (const char* entry : {"whereIsText", "multiPick", "talkText", "addFriendText", "startGroupText"})
            for (const char* closedBy : {"Return", "submitButton", "cancelButton"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2, a room open").arg(entry, closedBy)))
                    << entry << closedBy << 1 << true;
    }
    // A prompt of the friends page hands the member back to the friends
    // page, shown, whichever key closed it, with a room open or not, and
    // whatever chats wait hidden after it.
    void promptReturnsToFriends()
    {
        QFETCH(QString, entry);
        QFETCH(QString, closedBy);
        QFETCH(int, chats);
        QFETCH(bool, room);
        start();
        if (room)
            shell->call("createTournamentPage", {false});
        for (int i = 0; i < chats; ++i)
            shell->call("createChatObject", {QStringLiteral("pal%1").arg(i), 20 + i, 0, member(20 + i), kMine});
        shell->call("moveToFriends", {0});
        QTRY_COMPARE(shell->currentPage(), friendsPage());
        trigger(friendsPage(), qPrintable(entry));
        QQuickItem* prompt = shell->currentPage();
        QCOMPARE(prompt->property("pageType").toString(), QStringLiteral("Enter Text"));
        STACK_HOLDS("the prompt opened");

        QQuickItem* name = control(prompt, "nameField");
        name->setProperty("text", "carol");
        if (closedBy == QLatin1String("Return")) {
            name->forceActiveFocus();
            QTRY_VERIFY(name->hasActiveFocus());
            QTest::keyClick(shell->window, Qt::Key_Return);
        } else {
            press(prompt, qPrintable(closedBy));
        }
        QTRY_COMPARE(shell->currentPage(), friendsPage());
        QVERIFY(friendsPage()->property("visible").toBool());
        QCOMPARE(shell->pageCount(), 2 + chats + (room ? 1 : 0));
        QCOMPARE(tables.calls.filter("requestFriendAction").size(), closedBy == QLatin1String("cancelButton") ? 0 : 1);
        STACK_HOLDS("the prompt closed");
    }

    // A flag over the chat shown, with another chat waiting hidden: its
    // Okay shows the chat it came over.
    void flagOverChatsReturnsToTheChatShown()
    {
        start();
        shell->call("createChatObject", {"ann", 5, 0, member(5), kMine});
        shell->call("addChat", {"<b>bob</b>", 6, 0, member(6), kMine, "hello"});
        QCOMPARE(shell->currentPage(), chatPage(5));
        shell->call("createFlagPage", {"Warning", "Mind your words"});
        QQuickItem* flag = shell->currentPage();
        STACK_HOLDS("the flag shown");
        press(flag, "okayButton");
        QTRY_COMPARE(shell->currentPage(), chatPage(5));
        QVERIFY(chatPage(5)->property("visible").toBool());
        QVERIFY(!chatPage(6)->property("visible").toBool());
        STACK_HOLDS("the flag's Okay");
    }

    void pagesOpenedFromAChatReturnToIt_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("closedBy");
        QTest::addColumn<bool>("atTableOne");
        for (bool atTable : {false, true}) {
            const QString where = atTable ? QStringLiteral("at table 1") : QStringLiteral("in the lobby");
            QTest::newRow(qPrintable("about, " + where)) << "menuHelpAbout" << "okayButton" << atTable;
            QTest::newRow(qPrintable("chat options' Cancel, " + where)) << "menuChatOptions" << "cancelButton" << atTable;
            QTest::newRow(qPrintable("chat options' Submit, " + where)) << "menuChatOptions" << "submitButton" << atTable;
        }
    }
    // A chat page hands its pages table number 1; closing, they come back
    // to the chat, not to the lobby or table 1's game.
    void pagesOpenedFromAChatReturnToIt()
    {
        QFETCH(QString, opened);
        QFETCH(QString, closedBy);
        QFETCH(bool, atTableOne);
        start();
        shell->call("createTournamentPage", {false});
        if (atTableOne)
            shell->call("createTableObject", {100, 100, 1});
        shell->call("createChatObject", {"pal", 55, 0, member(55), kMine});
        QVERIFY(showPlace(QStringLiteral("chat 55")));
        trigger(chatPage(55), qPrintable(opened));
        QQuickItem* page = shell->currentPage();
        QCOMPARE(page->property("windowType").toString(), QStringLiteral("Dialog"));
        QCOMPARE(page->property("tableNum").toInt(), 1);
        STACK_HOLDS("the page opened");
        press(page, qPrintable(closedBy));
        QTRY_COMPARE(shell->currentPage(), chatPage(55));
        STACK_HOLDS("the page closed");
        // Table 1's game page takes no page of the chat's with it.
        if (atTableOne) {
            trigger(chatPage(55), qPrintable(opened));
            shell->call("removeTableObject", {1});
            QCOMPARE(shell->currentPage()->property("windowType").toString(), QStringLiteral("Dialog"));
            STACK_HOLDS("table 1 closed under the chat's page");
        }
    }
    // ---- the page shown in the window

    // The page shown has come to rest in the window.
    bool standsInTheWindow(QQuickItem* page)
    {
        return QTest::qWaitFor(
                   [&] {
                       return shell->currentPage() == page && !QmlShell::inTransition(page)
                              && qAbs(shell->sceneRect(page).left()) < 0.5 && qAbs(shell->sceneRect(page).top()) < 0.5;
                   },
                   QmlShell::kSettleMs)
               && shell->nextFrame();
    }

    // The member's click on the page shown does what it says: the page's
    // Icons opens its picker (and closes it again), the friends page's
    // Friends opens its menu, a dialog page's button closes it (and the page
    // he lands on is held to the same).
    void takesClicks(QQuickItem* page, const QString& what)
    {
        QVERIFY2(page, qPrintable(what + QStringLiteral(": no page")));
        QVERIFY2(standsInTheWindow(page),
                 qPrintable(QStringLiteral("%1 (%2) never stood in the window: it stands at %3, the stack shows page %4")
                                .arg(what, page->property("pageType").toString())
                                .arg(shell->sceneRect(page).left())
                                .arg(shell->currentIndex())));
        const QString type = page->property("windowType").toString();
        if (type == QLatin1String("Friends")) {
            QObject* menu = child(page, "friendsMenu");
            QVERIFY(menu);
            shell->click(control(page, "title_friends"));
            QVERIFY2(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, QmlShell::kSettleMs),
                     qPrintable(what + QStringLiteral(": the friends page's Friends opens no menu")));
            QMetaObject::invokeMethod(menu, "close");
            QTRY_VERIFY(!menu->property("visible").toBool());
        } else if (type == QLatin1String("Dialog")) {
            const char* button = page->property("pageType").toString() == QLatin1String("Chat Options") ? "cancelButton"
                                                                                                       : "okayButton";
            QPointer<QQuickItem> dialog(page);
            press(page, button);
            // The page he lands on takes the window as the click is handled,
            // before a frame could show another.
            QQuickItem* landing = shell->currentPage();
            QVERIFY2(landing != page && qAbs(shell->sceneRect(landing).left()) < 0.5,
                     qPrintable(QStringLiteral("%1: its button leaves %2 at %3")
                                    .arg(what, landing->property("pageType").toString())
                                    .arg(shell->sceneRect(landing).left())));
            QVERIFY2(QTest::qWaitFor([&] { return !dialog; }, QmlShell::kSettleMs),
                     qPrintable(what + QStringLiteral(": its button does not close it")));
            takesClicks(shell->currentPage(), QStringLiteral("the page the member lands on"));
        } else {
            press(page, "iconsButton");
            QVERIFY2(QTest::qWaitFor([&] { return shell->overlays().size() == 1; }, QmlShell::kSettleMs),
                     qPrintable(what + QStringLiteral(": its Icons opens no picker")));
            press(page, "iconsButton");
            QTRY_VERIFY(shell->overlays().isEmpty());
        }
    }

    void pageShownTakesClicks_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("msPerFrame");
        for (const char* road : {"a chat options page opened on the friends page, submitted",
                                 "the friends page, and a chat options page over it at once",
                                 "a chat waiting under Chats, chosen on the lobby",
                                 "a flag as the member goes to the lobby",
                                 "his table's page as the table closes",
                                 "a chat's options page, a flag over it, both closed"}) {
            for (int msPerFrame : {16, 400})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2 ms a frame").arg(QLatin1String(road)).arg(msPerFrame)))
                    << QString::fromLatin1(road) << msPerFrame;
        }
    }
    // Whatever the stack did just before (a page added, one taken out, the
    // page shown changed again), on a machine that draws a frame every
    // 16 ms or only one for 400 ms of its animations, the page shown stands
    // in the window and does what the member clicks.
    void pageShownTakesClicks()
    {
        QFETCH(QString, road);
        QFETCH(int, msPerFrame);
        FramesApartClock clock(msPerFrame);
        clock.install();
        start();
        openPlaces();
        // Two chats whose first lines wait, listed under Chats.
        shell->call("addChat", {"ann", 56, 0, member(56), kMine, "hi"});
        shell->call("addChat", {"cy", 57, 0, member(57), kMine, "hello"});
        QVERIFY(showPlace(QStringLiteral("lobby")));
        QVERIFY(standsInTheWindow(lobbyPage()));

        QQuickItem* shown = nullptr;
        if (road.startsWith(QLatin1String("a chat options page opened"))) {
            shell->call("moveToFriends", {0});
            QVERIFY(standsInTheWindow(friendsPage()));
            shell->call("moveToChatOptions", {-1});
            QQuickItem* options = pageOfType(QStringLiteral("Chat Options"));
            QVERIFY(standsInTheWindow(options));
            press(options, "submitButton");
            shown = friendsPage();
        } else if (road.startsWith(QLatin1String("the friends page"))) {
            shell->call("moveToFriends", {0});
            shell->call("moveToChatOptions", {-1});
            shown = pageOfType(QStringLiteral("Chat Options"));
        } else if (road.startsWith(QLatin1String("a chat waiting"))) {
            shell->call("moveToChat", {57, 0});
            shown = chatPage(57);

        } else if (road.startsWith(QLatin1String("a flag"))) {
            QVERIFY(showPlace(QStringLiteral("chat 55")));
            QVERIFY(standsInTheWindow(chatPage(55)));
            shell->call("moveToLobby", {0});
            shell->call("createFlagPage", {"Flag", "Mind your words"});
            shown = pageOfType(QStringLiteral("Flag"));
        } else if (road.startsWith(QLatin1String("a chat's options page"))) {
            // The flag returns to the options page, whose Cancel returns
            // to the chat.
            QVERIFY(showPlace(QStringLiteral("chat 55")));
            QVERIFY(standsInTheWindow(chatPage(55)));
            shell->call("moveToChatOptions", {-1});
            QQuickItem* options = pageOfType(QStringLiteral("Chat Options"));
            QVERIFY(standsInTheWindow(options));
            shell->call("createFlagPage", {"Flag", "Mind your words"});
            QQuickItem* flag = pageOfType(QStringLiteral("Flag"));
            QVERIFY(standsInTheWindow(flag));
            QPointer<QQuickItem> flagPage(flag);
            press(flag, "okayButton");
            QTRY_VERIFY(!flagPage);
            QVERIFY(standsInTheWindow(options));
            press(options, "cancelButton");
            shown = chatPage(55);
        } else {
            shell->call("moveToGame", {12});
            shell->call("removeTableObject", {12});
            shown = lobbyPage();
        }
        takesClicks(shown, road);
        STACK_HOLDS("the road");
        shell.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clock.uninstall();
    }

    // ---- the Chats menus

private:
    // The page's Chats menu, opened by its word as the member clicks it.
    QObject* openChatsMenu(QQuickItem* page)
    {
        const QString type = page->property("windowType").toString();
        const char* word = type == QLatin1String("Lobby")   ? "chatsMenuWord"
                           : type == QLatin1String("Chat") ? "header_chats"
                                                            : "title_chats";
        QObject* menu = child(page, "chatsMenu");
        QQuickItem* title = QmlShell::findItem(page, QString::fromLatin1(word));
        if (!menu || !title)
            return nullptr;
        shell->click(title);
        return QTest::qWaitFor([menu] { return menu->property("opened").toBool(); }, QmlShell::kSettleMs) ? menu
                                                                                                          : nullptr;
    }
    // The names the menu's entries show, in its order.
    static QStringList entriesShown(QObject* menu)
    {
        QStringList out;
        for (int i = 0; i < menu->property("count").toInt(); ++i) {
            QQuickItem* entry = menuEntryAt(menu, i);
            out << (entry ? entry->property("text").toString() : QStringLiteral("(none)"));
        }
        return out;
    }
    QStringList chatsListed() const
    {
        QStringList out;
        for (int i = 0; i < shell->js(QStringLiteral("chatList.count")).toInt(); ++i)
            out << shell->js(QStringLiteral("chatList.get(%1).username").arg(i)).toString();
        return out;
    }
    // The entries the menu's list lays out, top to bottom, each right
    // below the one before.
    static QStringList entriesLaidOut(QObject* menu)
    {
        QStringList out;
        QQuickItem* list = menu->property("contentItem").value<QQuickItem*>();
        qreal below = -1;
        for (int i = 0; list && i < menu->property("count").toInt(); ++i) {
            QQuickItem* entry = listRowAt(list, i);
            if (!entry || !entry->isVisible() || (below >= 0 && qAbs(entry->y() - below) > 0.5))
                break;
            below = entry->y() + entry->height();
            out << entry->property("text").toString();
        }
        return out;
    }

private slots:
    void chatsMenuOpensWithTheChatsAsTheyStand_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("picked");
        QTest::addColumn<int>("came");
        // The chats listed: pal, ann and cy; the second or the last picked.
        for (const char* where : {"lobby", "chat 55", "friends"})
            for (int picked : {1, 2})
                for (int came : {1, 2})
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2 picked, %3 came")
                                                 .arg(where, picked == 1 ? "ann" : "cy")
                                                 .arg(came == 1 ? "one" : "two")))
                        << where << picked << came;
    }
    // The member picks a chat under a page's Chats while another window of
    // the program holds the keys (a box of the lobby's, say), so the entry
    // he picks keeps the focus inside the menu; he comes back to the page;
    // chats come while the menu is closed; the window takes the keys back,
    // and he opens the menu again. It opens with the chats as they stand,
    // one entry each in the chat list's order, laid out one below the
    // other, and settles: nothing warns (a menu whose list took in the
    // change late would hand the keys to the entry that stood at that place
    // before, and the menu and its list would chase them round).
    void chatsMenuOpensWithTheChatsAsTheyStand()
    {
        QFETCH(QString, where);
        QFETCH(int, picked);
        QFETCH(int, came);
        start();
        openPlaces();
        shell->call("addChat", {"ann", 56, 0, member(56), kMine, "hi"});
        shell->call("addChat", {"cy", 57, 0, member(57), kMine, "hello"});
        QQuickItem* page = where == QLatin1String("friends") ? friendsPage() : place(where);
        auto backToThePage = [&] {
            if (where == QLatin1String("friends"))
                shell->call("moveToFriends", {0});
            else
                showPlace(where);
            return standsInTheWindow(page);
        };
        QVERIFY(backToThePage());

        QWindow other;
        other.resize(100, 100);
        other.show();
        other.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QObject* menu = openChatsMenu(page);
        QVERIFY2(menu, "the Chats menu does not open");
        QTRY_COMPARE(entriesLaidOut(menu), chatsListed());
        shell->click(menuEntryAt(menu, picked));
        QTRY_VERIFY(!menu->property("visible").toBool());
        QTRY_COMPARE(shell->currentPage(), chatPage(55 + picked));
        QVERIFY(backToThePage());
        STACK_HOLDS("a chat picked under Chats while another window held the keys");

        for (int k = 0; k < came; ++k)
            shell->call("addChat", {QStringLiteral("new%1").arg(k), 58 + k, 0, member(58 + k), kMine, "hey"});
        QCOMPARE(shell->currentPage(), page);
        other.close();
        shell->window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(shell->window));
        const QStringList listed = chatsListed();

        QVERIFY2(openChatsMenu(page) == menu, "the Chats menu does not open again");
        QCOMPARE(entriesShown(menu), listed);
        QTRY_COMPARE(entriesLaidOut(menu), listed);
        // Settled: the frames drawn change nothing.
        for (int frame = 0; frame < 3; ++frame)
            QVERIFY(shell->nextFrame());
        QCOMPARE(entriesLaidOut(menu), listed);
        QVERIFY(menu->property("opened").toBool());
        STACK_HOLDS("the Chats menu opened after the chats changed");
    }
};

QTEST_MAIN(TestPageStack)
#include "tst_pagestack.moc"
