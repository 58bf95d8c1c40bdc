// The page stack and the overlays over it stay true to what the member did,
// on the real main window with the real lobby, game, chat, prompt, flag,
// options and about pages, the real picker and message boxes:
// - a page's "Icons" follows that page's picker, however the picker closed;
//   Send closes only that picker, and so do Return and Enter on the lobby
//   page, while on a game page or a chat they leave it open; "Leave Table"
//   closes only the table's own overlays;
// - a page that closes removes itself, and the member lands on a page he
//   can use: the one its caller names, else the one he opened it from;
// - a chat that arrives over a prompt, flag, about or options page waits,
//   listed, until he is done with it;
// - a table goes with its game page and its game's own pages, the room
//   with its lobby page: the member is shown the lobby, or the listings,
//   from any page but a prompt, flag, about or options page, which stays
//   until its own button closes it;
// - the page shown stands in the window and takes his clicks, however the
//   stack changed just before, on a machine that draws few frames too;
// - a page's Chats menu opens with the chats as they stand after chats came
//   while it was closed, and settles.
// After every step the counters, the chat list and lobbyOpened read what
// the stack holds, the page shown is visible, no dialog page waits behind
// another page, and nothing logged a warning.

#include "blankcanvas.h"
#include "emoticoncatalogue.h"
#include "emoticonpicker.h"
#include "lobbystandins.h"
#include "pagewords.h"
#include "qmlharness.h"
#include "stackaccount.h"

#include <QAnimationDriver>
#include <QBasicTimer>
#include <QPointer>
#include <QWindow>
#include <QtTest>

namespace {

const QVariantList kMine{1, 16, 0, 3, 0};
QVariantList member(int id) { return {id, 16, 0, 2}; }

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

// Checks the stack's account after a step; the step's name says where it
// went wrong.
#define STACK_HOLDS(step)                                                                                            \
    do {                                                                                                             \
        const QString problem = stackProblem();                                                                      \
        if (!problem.isEmpty())                                                                                      \
            QFAIL(qPrintable(QStringLiteral("after %1: %2").arg(QStringLiteral(step), problem)));                    \
    } while (false)

class TestPageStack : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QmlShell> shell;
    std::unique_ptr<iconGrid> grid;
    StandInLobbyTables tables;
    StandInPopulation population;
    StandInLinkMenu links;
    QStringList warnings;

    QmlShell& start()
    {
        grid = std::make_unique<iconGrid>();
        shell = std::make_unique<QmlShell>();
        shell->tables = &tables;
        shell->moreContext.insert(QStringLiteral("iconGridModel"), grid.get());
        shell->moreContext.insert(QStringLiteral("popModel"), &population);
        shell->moreContext.insert(QStringLiteral("menu1"), &links);
        shell->moreContext.insert(QStringLiteral("menu2"), &links);
        shell->friends.username = QStringLiteral("alice");
        tables.visibleMenus = {1};
        if (!shell->load(true, laterPages()))
            qFatal("the main window did not load");
        shell->engine->addImageProvider(QStringLiteral("zanGameImage"), new BlankCanvas);
        return *shell;
    }

    // ---- the stack's own account

    QString stackProblem() { return ::stackProblem(*shell, warnings); }

    // ---- pages and overlays

    QQuickItem* findPage(const std::function<bool(QQuickItem*)>& test) const { return shell->findPage(test); }
    QQuickItem* pageOfType(const QString& pageType) const
    {
        return findPage([&](QQuickItem* p) { return p->property("pageType").toString() == pageType; });
    }
    QQuickItem* lobbyPage() const { return pageOfType(QStringLiteral("Lobby View")); }
    QQuickItem* friendsPage() const { return pageOfType(QStringLiteral("Friends List")); }
    QQuickItem* tablePage(int table) const
    {
        return findPage([&](QQuickItem* p) {
            return p->property("windowType").toString() == QLatin1String("Table") && p->property("tableNum").toInt() == table;
        });
    }
    QQuickItem* chatPage(int id1, int id2 = 0) const
    {
        return findPage([&](QQuickItem* p) {
            return p->property("windowType").toString() == QLatin1String("Chat") && p->property("chatID1").toInt() == id1
                   && p->property("chatID2").toInt() == id2;
        });
    }
    int chatPages() const
    {
        int n = 0;
        for (int i = 0; i < shell->pageCount(); ++i)
            n += shell->pageAt(i)->property("windowType").toString() == QLatin1String("Chat");
        return n;
    }

    // What is over the pages, oldest first: a box by its title, a picker by
    // "picker" and who opened it.
    QStringList overlays() const
    {
        QStringList out;
        for (QObject* o : shell->overlays()) {
            if (o->property("pageType").toString() == QLatin1String("imageView"))
                out << QStringLiteral("picker of ") + pickerOwner(o);
            else if (o->property("alertTitle").toString().isEmpty())
                out << QStringLiteral("%1 of table %2")
                           .arg(o->property("pageType").toString())
                           .arg(o->property("tableNum").toInt());
            else
                out << o->property("alertTitle").toString();
        }
        return out;
    }
    static QString pickerOwner(QObject* picker)
    {
        const int table = picker->property("tableNum").toInt();
        if (table == 0)
            return QStringLiteral("lobby");
        if (table == -1)
            return QStringLiteral("chat %1").arg(picker->property("chatID1").toInt());
        return QStringLiteral("table %1").arg(table);
    }

    QObject* child(QQuickItem* page, const char* name) const
    {
        return page ? page->findChild<QObject*>(QString::fromLatin1(name)) : nullptr;
    }
    QQuickItem* control(QQuickItem* page, const char* name) const
    {
        return qobject_cast<QQuickItem*>(child(page, name));
    }
    // A menu entry's own action, as its click runs it.
    void trigger(QQuickItem* page, const char* entry)
    {
        QObject* o = child(page, entry);
        QVERIFY2(o, entry);
        QVERIFY(QMetaObject::invokeMethod(o, "triggered"));
    }
    void press(QQuickItem* page, const char* button)
    {
        QQuickItem* b = control(page, button);
        QVERIFY2(b, button);
        // Laid out first: a page's length is known once it is polished.
        QVERIFY(shell->nextFrame());
        QmlShell::scrollIntoView(b);
        shell->click(b);
    }

    // The lobby page, game page 12 and chat 55/0 by a name of the test's.
    QQuickItem* place(const QString& name) const
    {
        if (name == QLatin1String("lobby"))
            return lobbyPage();
        if (name.startsWith(QLatin1String("table")))
            return tablePage(name.section(QLatin1Char(' '), 1).toInt());
        return chatPage(name.section(QLatin1Char(' '), 1).toInt());
    }
    static const char* fieldOf(const QString& name)
    {
        return name.startsWith(QLatin1String("table")) ? "chatField"
               : name.startsWith(QLatin1String("chat")) ? "chatInput"
                                                         : "chatEntry";
    }
    bool showPlace(const QString& name)
    {
        if (name.startsWith(QLatin1String("table")))
            shell->call("moveToGame", {name.section(QLatin1Char(' '), 1).toInt()});
        else if (name.startsWith(QLatin1String("chat")))
            shell->call("moveToChat", {name.section(QLatin1Char(' '), 1).toInt(), 0});
        else
            shell->call("moveToLobby", {0});
        QQuickItem* p = place(name);
        return p && QTest::qWaitFor([&] { return shell->currentPage() == p; }, QmlShell::kSettleMs);
    }
    // The room with the lobby page, game page 12 and chat 55/0.
    void openPlaces()
    {
        shell->call("createTournamentPage", {false});
        shell->call("createTableObject", {100, 100, 12});
        shell->call("createChatObject", {"pal", 55, 0, member(55), kMine});
    }

    // The page's "Icons", as the member clicks it.
    void clickIcons(const QString& name) { press(place(name), "iconsButton"); }
    // A line sent from the page: by its "Send", or by Return or Enter in
    // its field.
    void sendLine(const QString& name, const QString& how, const QString& text)
    {
        QQuickItem* field = control(place(name), fieldOf(name));
        QVERIFY(field);
        field->setProperty("text", text);
        if (how == QLatin1String("Send")) {
            press(place(name), "sendButton");
        } else {
            field->forceActiveFocus();
            QTRY_VERIFY(field->hasActiveFocus());
            QTest::keyClick(shell->window, how == QLatin1String("Enter") ? Qt::Key_Enter : Qt::Key_Return);
        }
        QTRY_COMPARE(field->property("text").toString(), QString());
    }
    // Whether a line sent this way closes the page's picker: Send always,
    // Return and Enter on the lobby page only.
    static bool closesPicker(const QString& name, const QString& how)
    {
        return how == QLatin1String("Send") || name == QLatin1String("lobby");
    }
    QObject* pickerOf(const QString& name) const
    {
        for (QObject* o : shell->overlays())
            if (o->property("pageType").toString() == QLatin1String("imageView") && pickerOwner(o) == name)
                return o;
        return nullptr;
    }
    bool iconListShows(const QString& name) const { return place(name)->property("iconListShows").toBool(); }

    void box(const QString& title) { shell->call("showAlertWindow", {QStringLiteral("words of ") + title, title}); }

private slots:
    void initTestCase()
    {
        QmlShell::useSoftwareRendering();
        installWarningRecorder();
    }
    void init()
    {
        warnings.clear();
        collectWarningsInto(&warnings);
        tables.calls.clear();
    }
    void cleanup()
    {
        collectWarningsInto(nullptr);
        shell.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        grid.reset();
    }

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

    // ---- no page out of reach

    void chatOverADialogWaits_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("firstLine");
        for (const char* dialog : {"prompt", "flag"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, a first line").arg(dialog))) << dialog << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, a talk granted").arg(dialog))) << dialog << false;
        }
    }
    // With no other chat open, a chat that comes while a prompt or a flag
    // is shown waits for it, listed; the member finishes first.
    void chatOverADialogWaits()
    {
        QFETCH(QString, dialog);
        QFETCH(bool, firstLine);
        start();
        shell->call("createTournamentPage", {false});
        shell->call("moveToLobby", {0});
        if (dialog == QLatin1String("flag"))
            shell->call("createFlagPage", {"Warning", "Mind your words"});
        else
            trigger(lobbyPage(), "flagWarningEntry");
        QQuickItem* shown = shell->currentPage();
        QCOMPARE(shown->property("windowType").toString(), QStringLiteral("Dialog"));
        if (firstLine)
            shell->call("addChat", {"<b>bob</b>", 6, 0, member(6), kMine, "hello"});
        else
            shell->call("createChatObject", {"bob", 6, 0, member(6), kMine});
        QCOMPARE(shell->currentPage(), shown);
        QVERIFY(chatPage(6));
        STACK_HOLDS("the chat came");
        // Listed: once the member is done, the Chats menu takes him to it.
        press(shown, dialog == QLatin1String("flag") ? "okayButton" : "cancelButton");
        QTRY_VERIFY(shell->currentPage() != shown);
        shell->call("moveToFriends", {0});
        QObject* entry = friendsPage()->findChild<QObject*>(QStringLiteral("chatEntry_0"));
        QVERIFY(entry);
        QCOMPARE(entry->property("text").toString(), QStringLiteral("bob"));
        QVERIFY(QMetaObject::invokeMethod(entry, "triggered"));
        QTRY_COMPARE(shell->currentPage(), chatPage(6));
        STACK_HOLDS("the chat shown");
    }

    void tablesPagesGoWithIt_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("flagged");
        for (const bool flagged : {false, true}) {
            const QString over = flagged ? QStringLiteral(", a flag over it") : QString();
            QTest::newRow(qPrintable("its chat options" + over)) << "chatOptionsItem" << flagged;
            QTest::newRow(qPrintable("its about page" + over)) << "aboutItem" << flagged;
            QTest::newRow(qPrintable("a game dialog" + over)) << "game dialog" << flagged;
        }
    }
    // A table's game's own page goes with it; its about and chat options
    // pages, the member's own, stay until he closes them, and then go back
    // past the table, the way he came, to the lobby. A flag over them
    // stays too: its Okay gives back the page under it, if any stays. The
    // next table of that number shows its own game page, and closing
    // nothing of the old one.
    void tablesPagesGoWithIt()
    {
        QFETCH(QString, opened);
        QFETCH(bool, flagged);
        start();
        shell->call("createTournamentPage", {false});
        shell->call("moveToLobby", {0}); // his game's page comes while he is in the lobby
        shell->call("createTableObject", {100, 100, 3});
        QVERIFY(showPlace(QStringLiteral("table 3")));
        if (opened == QLatin1String("game dialog"))
            shell->call("moveToGameOptions", {"Resign Options", 3, QVariantList{0, 0, 0, 0, 0, 0, 0}});
        else
            trigger(tablePage(3), qPrintable(opened));
        QCOMPARE(shell->currentPage()->property("tableNum").toInt(), 3);
        QCOMPARE(shell->currentPage()->property("windowType").toString(), QStringLiteral("Dialog"));
        STACK_HOLDS("the table's page opened");
        QQuickItem* flag = nullptr;
        if (flagged) {
            shell->call("createFlagPage", {"Warning", "Mind your words"});
            flag = shell->currentPage();
            QCOMPARE(flag->property("pageType").toString(), QStringLiteral("Flag"));
            STACK_HOLDS("a flag over the table's page");
        }

        QQuickItem* tablesOwn = flag ? pageOfType(opened == QLatin1String("game dialog") ? QStringLiteral("Resign Options")
                                                        : opened == QLatin1String("aboutItem") ? QStringLiteral("About Mobile")
                                                                                               : QStringLiteral("Chat Options"))
                                     : shell->currentPage();
        QVERIFY(tablesOwn);
        const bool stays = opened != QLatin1String("game dialog");
        shell->call("removeTableObject", {3});
        QVERIFY(!tablePage(3));
        if (flag) {
            QCOMPARE(shell->currentPage(), flag);
            QCOMPARE(shell->pageCount(), stays ? 5 : 4);
            STACK_HOLDS("the table closed under the flag");
            press(flag, "okayButton");
        }
        if (stays) {
            QTRY_COMPARE(shell->currentPage(), tablesOwn);
            QCOMPARE(shell->pageCount(), 4);
            STACK_HOLDS("the table closed under its page");
            press(tablesOwn, opened == QLatin1String("aboutItem") ? "okayButton" : "cancelButton");
        }
        QTRY_COMPARE(shell->currentPage(), lobbyPage());
        QCOMPARE(shell->pageCount(), 3);
        STACK_HOLDS("the table closed");

        shell->call("createTableObject", {100, 100, 3});
        shell->call("moveToGame", {3});
        QTRY_COMPARE(shell->currentPage(), tablePage(3));
        STACK_HOLDS("a new table 3");
    }

    void gamesOwnPageGoesWithItsTable_data()
    {
        QTest::addColumn<QString>("over");
        QTest::newRow("over a chat") << "chat 55";
        QTest::newRow("over the friends page") << "friends";
    }
    // A table's game opens its own page over whatever the member is on, a
    // chat too; the table closes: its page goes with it, wherever it was
    // shown, and the member on it is shown the lobby.
    void gamesOwnPageGoesWithItsTable()
    {
        QFETCH(QString, over);
        start();
        openPlaces();
        if (over == QLatin1String("friends"))
            shell->call("moveToFriends", {0});
        else
            QVERIFY(showPlace(over));
        shell->call("moveToGameOptions", {"Resign Options", 12, QVariantList{0, 0, 0, 0, 0, 0, 0}});
        QCOMPARE(shell->currentPage()->property("pageType").toString(), QStringLiteral("Resign Options"));
        STACK_HOLDS("the game's page shown");

        shell->call("removeTableObject", {12});
        QTRY_COMPARE(shell->currentPage(), lobbyPage());
        QCOMPARE(shell->prop("numDialogs").toInt(), 0);
        QCOMPARE(shell->prop("numTables").toInt(), 0);
        STACK_HOLDS("the table closed");
    }

    void gameStartingUnderADialogWaits_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("the friends page's prompt") << "friends prompt";
        QTest::newRow("the lobby's prompt") << "lobby prompt";
        QTest::newRow("a flag") << "flag";
        QTest::newRow("the friends page's about page") << "about";
    }
    // The member's own game starts while he is on a prompt, a flag or an
    // about page: he finishes it, then finds the game under its row; the
    // page is never left behind the game's.
    void gameStartingUnderADialogWaits()
    {
        QFETCH(QString, dialog);
        start();
        shell->call("createTournamentPage", {false});
        shell->call("moveToLobby", {0});
        if (dialog == QLatin1String("friends prompt")) {
            shell->call("moveToFriends", {0});
            trigger(friendsPage(), "addFriendText");
        } else if (dialog == QLatin1String("lobby prompt")) {
            trigger(lobbyPage(), "flagWarningEntry");
        } else if (dialog == QLatin1String("flag")) {
            shell->call("createFlagPage", {"Warning", "Mind your words"});
        } else {
            shell->call("moveToFriends", {0});
            trigger(friendsPage(), "helpAboutItem");
        }
        QQuickItem* shown = shell->currentPage();
        QCOMPARE(shown->property("windowType").toString(), QStringLiteral("Dialog"));

        // The lobby window's start: the page made, then moved to.
        QVERIFY(shell->call("createTableObject", {100, 100, 5}).toInt() > 0);
        shell->call("moveToGame", {5});
        QCOMPARE(shell->currentPage(), shown);
        STACK_HOLDS("the game started");

        press(shown, dialog.endsWith(QLatin1String("prompt")) ? "cancelButton" : "okayButton");
        QTRY_VERIFY(shell->currentPage() != shown);
        STACK_HOLDS("the page closed");
        QCOMPARE(shell->prop("numDialogs").toInt(), 0);
        shell->call("moveToGame", {5}); // the table's row clicked
        QTRY_COMPARE(shell->currentPage(), tablePage(5));
        STACK_HOLDS("the game shown");
    }

    void roomsPagesGoWithIt_data()
    {
        QTest::addColumn<QString>("shownWhenLeft");
        QTest::newRow("on a flag over the lobby's prompt") << "flag";
        QTest::newRow("on the lobby's prompt") << "prompt";
        QTest::newRow("on the friends page's prompt") << "friends prompt";
    }
    // Leaving the room takes its lobby page; the flags and the prompts stay
    // until the member closes them, whatever their request, and then go
    // back the way he came, past the lobby page: a flag to the prompt under
    // it, a prompt to the listings or the friends page. With no chat open
    // after that, a chat asked for shows.
    void roomsPagesGoWithIt()
    {
        QFETCH(QString, shownWhenLeft);
        start();
        shell->call("createTournamentPage", {false});
        shell->call("moveToLobby", {0});
        QQuickItem* friendsPrompt = nullptr;
        if (shownWhenLeft == QLatin1String("friends prompt")) {
            shell->call("moveToFriends", {0});
            trigger(friendsPage(), "addFriendText");
            friendsPrompt = shell->currentPage();
        } else {
            trigger(lobbyPage(), "flagWarningEntry");
            if (shownWhenLeft == QLatin1String("flag"))
                shell->call("createFlagPage", {"Warning", "Mind your words"});
        }
        QCOMPARE(shell->currentPage()->property("windowType").toString(), QStringLiteral("Dialog"));
        STACK_HOLDS("the pages opened");

        QQuickItem* shown = shell->currentPage();
        QQuickItem* lobbysPrompt = friendsPrompt ? nullptr : pageOfType(QStringLiteral("Enter Text"));
        // The room's end, as the lobby window stops its connection.
        shell->call("removeAllTableObjects");
        shell->call("removeTournamentPage");
        QCOMPARE(lobbyPage(), nullptr);
        QCOMPARE(shell->currentPage(), shown);
        QCOMPARE(shell->pageCount(), shownWhenLeft == QLatin1String("flag") ? 4 : 3);
        STACK_HOLDS("the room left");

        if (shownWhenLeft == QLatin1String("flag")) {
            press(shown, "okayButton");
            QTRY_COMPARE(shell->currentPage(), lobbysPrompt);
            STACK_HOLDS("the flag read");
        }
        press(shell->currentPage(), "cancelButton");
        if (friendsPrompt)
            QTRY_COMPARE(shell->currentPage(), friendsPage());
        else
            QTRY_COMPARE(shell->currentIndex(), 0);
        QCOMPARE(shell->pageCount(), 2);
        shell->call("createChatObject", {"bob", 6, 0, member(6), kMine});
        QTRY_COMPARE(shell->currentPage(), chatPage(6));
        STACK_HOLDS("a chat asked for");
    }

    void newGameOfATableThatWentWaits_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("over");
        for (const char* over : {"lobby", "friends", "chat 55"}) {
            QTest::newRow(qPrintable(QStringLiteral("its about page, game page opened over %1").arg(over)))
                << "aboutItem" << over;
            QTest::newRow(qPrintable(QStringLiteral("its chat options, game page opened over %1").arg(over)))
                << "chatOptionsItem" << over;
        }
    }
    // The member is on the about or chat options page of table 3's game
    // page when the table goes; a new game at table 3 starts while he is
    // still there: it waits, as any game does under a page he has yet to
    // finish, and his page's button then shows the table's new game page,
    // whatever page the old game page had been opened over.
    void newGameOfATableThatWentWaits()
    {
        QFETCH(QString, entry);
        QFETCH(QString, over);
        start();
        shell->call("createTournamentPage", {false});
        shell->call("createChatObject", {"pal", 55, 0, member(55), kMine});
        if (over == QLatin1String("friends")) {
            shell->call("moveToFriends", {0});
            QTRY_COMPARE(shell->currentPage(), friendsPage());
        } else {
            QVERIFY(showPlace(over));
        }
        shell->call("createTableObject", {100, 100, 3});
        QVERIFY(showPlace(QStringLiteral("table 3")));
        trigger(tablePage(3), qPrintable(entry));
        QQuickItem* shown = shell->currentPage();
        QCOMPARE(shown->property("windowType").toString(), QStringLiteral("Dialog"));
        shell->call("removeTableObject", {3});
        QCOMPARE(shell->currentPage(), shown);
        STACK_HOLDS("the table went");

        QVERIFY(shell->call("createTableObject", {100, 100, 3}).toInt() > 0);
        shell->call("moveToGame", {3});
        QCOMPARE(shell->currentPage(), shown);
        STACK_HOLDS("a new game at table 3");

        press(shown, entry == QLatin1String("aboutItem") ? "okayButton" : "cancelButton");
        QTRY_COMPARE(shell->currentPage(), tablePage(3));
        STACK_HOLDS("his page closed");
    }

    // ---- a table or the room that goes, wherever the member is

    void tableOrRoomGoes_data()
    {
        QTest::addColumn<QString>("goes");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("landsOn");
        QTest::addColumn<QString>("closedInto");
        // Where the member is, the page he is shown when table 3 goes and
        // when the room goes ("stays": the page he is on), and, on a page
        // that stays until its own button, where that button then takes
        // him.
        const struct
        {
            const char* where;
            const char* onTableGone;
            const char* onRoomGone;
            const char* closedOnTableGone;
            const char* closedOnRoomGone;
        } rows[] = {
            {"the friends page", "lobby", "listings", "", ""},
            {"a chat", "lobby", "listings", "", ""},
            {"another table's game page", "lobby", "listings", "", ""},
            {"the lobby", "lobby", "listings", "", ""},
            {"its game page", "lobby", "listings", "", ""},
            {"its game's own page", "lobby", "listings", "", ""},
            {"the lobby's prompt", "stays", "stays", "lobby", "listings"},
            {"the friends page's prompt", "stays", "stays", "friends", "friends"},
            {"a flag over the lobby", "stays", "stays", "lobby", "listings"},
            {"a flag over its game page", "stays", "stays", "lobby", "listings"},
            {"its about page", "stays", "stays", "lobby", "listings"},
            {"its chat options", "stays", "stays", "lobby", "listings"},
            {"the friends page's about page", "stays", "stays", "friends", "friends"},
            {"the friends page's chat options", "stays", "stays", "friends", "friends"},
            {"a chat's chat options", "stays", "stays", "a chat", "a chat"},
        };
        for (const auto& row : rows) {
            QTest::newRow(qPrintable(QStringLiteral("table 3 goes, on %1").arg(QLatin1String(row.where))))
                << "table" << row.where << row.onTableGone << row.closedOnTableGone;
            QTest::newRow(qPrintable(QStringLiteral("the room goes, on %1").arg(QLatin1String(row.where))))
                << "room" << row.where << row.onRoomGone << row.closedOnRoomGone;
        }
    }
    // The member is in the room, watching tables 3 and 12, with a chat
    // open and a box unread, when table 3 goes (as the lobby window closes
    // it) or the room does (as the lobby window stops its connection). The
    // table takes its game page and its game's own page, the room its
    // lobby page and every table; the member is shown the lobby (the
    // listings when the room went) from wherever he is, but a prompt, a
    // flag, an about or a chat options page, which stays shown until its
    // own button closes it and then takes him back the way he came, past
    // the pages that went. The box stays; a picker of a page he no longer
    // sees goes.
    void tableOrRoomGoes()
    {
        QFETCH(QString, goes);
        QFETCH(QString, where);
        QFETCH(QString, landsOn);
        QFETCH(QString, closedInto);
        start();
        shell->call("createTournamentPage", {false});
        shell->call("moveToLobby", {0});
        shell->call("createTableObject", {100, 100, 3});
        shell->call("createTableObject", {100, 100, 12});
        shell->call("createChatObject", {"pal", 55, 0, member(55), kMine});
        box(QStringLiteral("Server"));
        const QString picker = where == QLatin1String("the lobby")                   ? QStringLiteral("lobby")
                               : where == QLatin1String("a chat")                    ? QStringLiteral("chat 55")
                               : where == QLatin1String("another table's game page") ? QStringLiteral("table 12")
                               : where == QLatin1String("its game page")             ? QStringLiteral("table 3")
                                                                                     : QString();
        if (!picker.isEmpty()) {
            QVERIFY(showPlace(picker));
            clickIcons(picker);
            QTRY_COMPARE(overlays(), QStringList({"Server", "picker of " + picker}));
        } else if (where == QLatin1String("the friends page")) {
            shell->call("moveToFriends", {0});
        } else if (where == QLatin1String("its game's own page")) {
            QVERIFY(showPlace(QStringLiteral("table 3")));
            shell->call("moveToGameOptions", {"Resign Options", 3, QVariantList{0, 0, 0, 0, 0, 0, 0}});
        } else if (where == QLatin1String("the lobby's prompt")) {
            QVERIFY(showPlace(QStringLiteral("lobby")));
            trigger(lobbyPage(), "flagWarningEntry");
        } else if (where.startsWith(QLatin1String("the friends page's "))) {
            shell->call("moveToFriends", {0});
            trigger(friendsPage(), where.endsWith(QLatin1String("prompt")) ? "addFriendText"
                                   : where.endsWith(QLatin1String("about page")) ? "helpAboutItem"
                                                                                 : "menuChatOptions");
        } else if (where.startsWith(QLatin1String("a flag"))) {
            QVERIFY(showPlace(where.endsWith(QLatin1String("lobby")) ? QStringLiteral("lobby") : QStringLiteral("table 3")));
            shell->call("createFlagPage", {"Warning", "Mind your words"});
        } else if (where.startsWith(QLatin1String("its "))) {
            QVERIFY(showPlace(QStringLiteral("table 3")));
            trigger(tablePage(3), where.endsWith(QLatin1String("about page")) ? "aboutItem" : "chatOptionsItem");
        } else {
            QVERIFY(showPlace(QStringLiteral("chat 55")));
            trigger(chatPage(55), "menuChatOptions");
        }
        QQuickItem* shown = shell->currentPage();
        QVERIFY(shown);
        const bool dialog = shown->property("windowType").toString() == QLatin1String("Dialog");
        QCOMPARE(dialog, landsOn == QLatin1String("stays") || where == QLatin1String("its game's own page"));
        STACK_HOLDS("the member's page shown");

        if (goes == QLatin1String("table")) {
            shell->call("removeTableObject", {3});
        } else {
            shell->call("removeAllTableObjects");
            shell->call("removeTournamentPage");
        }
        // What goes, and what stays.
        QVERIFY(!tablePage(3));
        QCOMPARE(tablePage(12) != nullptr, goes == QLatin1String("table"));
        QCOMPARE(lobbyPage() != nullptr, goes == QLatin1String("table"));
        QCOMPARE(pageOfType(QStringLiteral("Resign Options")), nullptr);
        QVERIFY(chatPage(55));
        QQuickItem* expected = landsOn == QLatin1String("stays")   ? shown
                               : landsOn == QLatin1String("lobby") ? lobbyPage()
                                                                   : shell->pageAt(0);
        QVERIFY(expected);
        QCOMPARE(shell->currentPage(), expected);
        // The picker of the lobby he stays on stays with it.
        QStringList over{"Server"};
        if (picker == QLatin1String("lobby") && expected == lobbyPage())
            over << QStringLiteral("picker of lobby");
        QCOMPARE(overlays(), over);
        STACK_HOLDS("the table or the room gone");

        if (closedInto.isEmpty())
            return;
        // He reads the box, which lies over the page's button, and closes
        // his page.
        press(qobject_cast<QQuickItem*>(shell->overlays().first()), "okayButton");
        QTRY_COMPARE(overlays(), QStringList());
        const QString pageType = shown->property("pageType").toString();
        press(shown, pageType == QLatin1String("Enter Text") || pageType == QLatin1String("Chat Options") ? "cancelButton"
                                                                                                       : "okayButton");
        QQuickItem* back = closedInto == QLatin1String("lobby")      ? lobbyPage()
                           : closedInto == QLatin1String("listings") ? shell->pageAt(0)
                           : closedInto == QLatin1String("friends")  ? friendsPage()
                                                                     : chatPage(55);
        QVERIFY(back);
        QTRY_COMPARE(shell->currentPage(), back);
        QCOMPARE(shell->prop("numDialogs").toInt(), 0);
        STACK_HOLDS("the page that stayed closed");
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
