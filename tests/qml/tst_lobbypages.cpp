// The lobby page, the chat options page, the request prompt and the flag
// page, each inside a stand-in main window that writes down the root calls,
// with a stand-in table model that answers the pages' queries and writes
// down their commands: the seat menu built from the five seat queries, the
// population click, the chat entry line, leaving the room, the chat options'
// opening state, switches and Submit, the prompt's Return, Submit and
// Cancel, and the lobby page's layout on screen.

#include "chattext.h"
#include "keyedpictureprovider.h"
#include "lobbystandins.h"
#include "pixelcounts.h"

#include <QDir>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

class tst_LobbyPages : public QObject
{
    Q_OBJECT

private:
    // The engine's context only refers to these models. They are declared before the engine, so
    // they are destroyed after it and the pages do not outlive what they read.
    StandInLobbyTables tables;
    StandInPopulation population;
    StandInLinkMenu links1, links2;
    // One engine for each opened page; dropping it takes the window and the page with it.
    std::unique_ptr<QQmlApplicationEngine> engine;
    // Borrowed from the engine, which owns the root object. It is valid from a successful open()
    // until cleanup().
    QQuickWindow* window = nullptr;

    // Gives false when the host does not load, is not a window, is not exposed in time or holds no
    // page, so tests wrap the call in QVERIFY and stop there. The height matters to pages whose
    // controls must be within reach of the mouse.
    bool open(const QString& page, int height = 600)
    {
        engine = std::make_unique<QQmlApplicationEngine>();
        QQmlContext* context = engine->rootContext();
        // The context properties have to be in place before load(), because the pages evaluate
        // their bindings on these names while they are created.
        context->setContextProperty("tableModel", &tables);
        context->setContextProperty("popModel", &population);
        context->setContextProperty("menu1", &links1);
        context->setContextProperty("menu2", &links2);
        // The engine takes ownership of an image provider, so a new one is made for each engine
        // and not deleted here. It must be there before the page asks for its first picture.
        engine->addImageProvider(QLatin1String(KeyedPictureProvider::kName), new KeyedPictureProvider);
        // Initial properties are set while the root object is being created, so the host knows
        // which page to show and how high to be before its bindings run.
        engine->setInitialProperties({{"pageSource", "qrc:/" + page}, {"height", height}});
        engine->load(QUrl(QStringLiteral("qrc:/lobbyhost/LobbyHost.qml")));
        // load() reports no failure itself; an empty list of root objects is the sign of it.
        if (engine->rootObjects().isEmpty())
            return false;
        window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        // Mouse clicks and grabs need a window that is on screen, hence the wait. The page is
        // asked for last, once the window is known to exist.
        return window && QTest::qWaitForWindowExposed(window) && pageItem();
    }

    // The page the host has loaded, read anew at each call.
    QQuickItem* pageItem() const { return window->property("page").value<QQuickItem*>(); }
    // The window's log of root calls, one string for each call with its arguments written out. It
    // is a copy, so a test has to read it again after a further click.
    QStringList calls() const { return window->property("calls").toStringList(); }
    // Lets a test look at the calls of its next step alone.
    void clearCalls() { window->setProperty("calls", QVariantList()); }

    // Searches the item tree depth first, the scope itself included, and returns the first item
    // with that name, or null. A null scope gives null too. It follows visual children, so items
    // that are not in the scene are not found.
    static QQuickItem* findItem(QQuickItem* scope, const QString& name)
    {
        if (!scope)
            return nullptr;
        if (scope->objectName() == name)
            return scope;
        for (QQuickItem* child : scope->childItems())
            if (QQuickItem* found = findItem(child, name))
                return found;
        return nullptr;
    }
    // For things that are drawn. Menu entries must be looked up with object() instead, which goes
    // by QObject parentage.
    QQuickItem* item(const QString& name) const { return findItem(window->contentItem(), name); }
    // Menus and their entries are not in the item tree until they open.
    QObject* object(const QString& name) const { return pageItem()->findChild<QObject*>(name); }

    // Item coordinates turned into those of the window's scene, which serve both for mouse
    // positions and for pixels in a screenshot.
    QRectF sceneRect(QQuickItem* i) const { return i->mapRectToScene(QRectF(0, 0, i->width(), i->height())); }
    // Clicks the middle of the item as a real mouse event, so an item lying over it would get the
    // click instead.
    void click(QQuickItem* i, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(window, button, Qt::NoModifier, sceneRect(i).center().toPoint());
    }
    // Emits the entry's triggered signal without opening the menu. Unlike a click it does not flip
    // a checkable entry, so tests of such entries set "checked" themselves first.
    void trigger(const QString& entry)
    {
        QObject* o = object(entry);
        QVERIFY2(o, qPrintable(entry));
        QVERIFY(QMetaObject::invokeMethod(o, "triggered"));
    }

    // Sends the text as single key presses to whatever has the focus. Characters go through
    // Latin-1, so only plain text of that range can be typed this way.
    void keyClicks(const QString& text)
    {
        for (QChar ch : text)
            QTest::keyClick(window, ch.toLatin1());
    }

    // Gives the field the active focus and waits for it before typing, since keys sent earlier
    // would go elsewhere. An empty text just moves the focus there.
    void typeInto(const QString& field, const QString& text)
    {
        QQuickItem* f = item(field);
        QVERIFY(f);
        f->forceActiveFocus();
        QTRY_VERIFY(f->hasActiveFocus());
        if (!text.isEmpty())
            keyClicks(text);
    }

private slots:
    // The backend has to be chosen before the first window is created. This slot runs once, ahead
    // of all tests.
    void initTestCase() { QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software); }

    // Runs before each test and each data row. The values set here are the defaults that tests
    // rely on when they set nothing, such as three tables and a size of 12.
    void init()
    {
        tables.calls.clear();
        tables.seats.clear();
        tables.playing.clear();
        tables.visibleMenus.clear();
        tables.checkedMenus.clear();
        tables.setTables({"Table 1", "Table 2", "Table 3"});
        tables.fontSize = 12;
        // Style 2 and time stamp 0 are the opening state that the submit and switch tests start
        // from: bold, with "Off" as the one stamp switch that is on.
        tables.fontStyleIndex = 2;
        tables.timeStamp = 0;
        tables.rated = tables.ranked = false;
        population.clear();
        CallLog::journal().clear();
    }
    void cleanup()
    {
        // The window dies with the engine, so the pointer is cleared right after it and cannot be
        // used by the next test before open().
        engine.reset();
        window = nullptr;
    }

    // ---- the seat menu

    void seatMenu_data()
    {
        // Each answers string stands for one seat, with a digit for each query in the order given.
        // "10100" means available and watchable, which yields a sit entry and a kibbitz entry;
        // "11000" is available and held by a bot, which yields only "Take over Bot".
        QTest::addColumn<QStringList>("answers"); // per seat: available, bot, watchable, sitting, not started
        QTest::addColumn<QStringList>("entries"); // shown entries: name=text
        QTest::addColumn<QStringList>("emitted");  // what each shown entry emits, in the same order

        // Table 2 is the one clicked, so the first argument is 2. The second is the seat, negative
        // for watching: kibbitz1 gives -1.
        QTest::newRow("empty table") << QStringList{"10100", "10100", "00000", "00000"}
                                     << QStringList{"sit1=Sit at Seat 1", "sit2=Sit at Seat 2",
                                                    "kibbitz1=Kibbitz Seat 1", "kibbitz2=Kibbitz Seat 2"}
                                     << QStringList{"qmlSignal(2, 1, false)", "qmlSignal(2, 2, false)",
                                                    "qmlSignal(2, -1, false)", "qmlSignal(2, -2, false)"};
        QTest::newRow("a bot in seat 2") << QStringList{"00000", "11000", "00000", "00000"}
                                         << QStringList{"sit2=Take over Bot at Seat 2"}
                                         << QStringList{"qmlSignal(2, 2, false)"};
        // Seat 1 can only be watched. Seat 2 is where the member sits, so it offers Leave and, as
        // play has not begun, Start. Start is told apart from the others by the true at the end.
        QTest::newRow("sitting in seat 2, not started")
            << QStringList{"00100", "00011", "00000", "00000"}
            << QStringList{"kibbitz1=Kibbitz Seat 1", "leave2=Leave Table", "start2=Start"}
            << QStringList{"qmlSignal(2, -1, false)", "qmlSignal(2, 2, false)", "qmlSignal(2, 1, true)"};
        QTest::newRow("four seats") << QStringList{"10000", "10000", "10000", "10100"}
                                    << QStringList{"sit1=Sit at Seat 1", "sit2=Sit at Seat 2", "sit3=Sit at Seat 3",
                                                   "sit4=Sit at Seat 4", "kibbitz4=Kibbitz Seat 4"}
                                    << QStringList{"qmlSignal(2, 1, false)", "qmlSignal(2, 2, false)",
                                                   "qmlSignal(2, 3, false)", "qmlSignal(2, 4, false)",
                                                   "qmlSignal(2, -4, false)"};
    }
    // Looks at the same entries in two ways, by name and by their place in the menu, then triggers
    // each shown one and compares the single call it makes.
    void seatMenu()
    {
        QFETCH(QStringList, answers);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, emitted);
        // Turns the digits into five answers for each seat, stored under table and seat. Seats
        // count from 1 while the list counts from 0, hence s - 1.
        for (int s = 1; s <= 4; ++s) {
            QVector<bool> a;
            for (QChar c : answers.at(s - 1))
                a << (c == '1');
            tables.seats[{2, s}] = a;
        }
        QVERIFY(open("LobbyView.qml"));
        // Rows count from 0 and tables from 1, so tableRow1 is table 2, the one the answers were
        // stored for.
        QQuickItem* row = item("tableRow1");
        QVERIFY(row);
        click(row);
        QTRY_VERIFY(object("seatMenu")->property("opened").toBool());
        QCOMPARE(window->property("tableNumber").toInt(), 2);
        // All five queries for each of the four seats of the clicked table.
        for (int which = 0; which < 5; ++which)
            for (int s = 1; s <= 4; ++s)
                QVERIFY(tables.calls.contains(QStringLiteral("seat query %1(2,%2)").arg(which).arg(s)));

        // Collected by kind first and seat second, which is the order the data rows are written
        // in.
        QStringList shown;
        for (const QString kind : {"sit", "kibbitz", "leave", "start"})
            for (int s = 1; s <= 4; ++s) {
                QObject* e = object(kind + QString::number(s));
                QVERIFY(e);
                if (e->property("visible").toBool())
                    shown << e->objectName() + "=" + e->property("text").toString();
            }
        QCOMPARE(shown, entries);
        // The menu lists them in that order too: sits, watches, leaves, starts.
        QObject* menu = object("seatMenu");
        QStringList listed;
        for (int i = 0; i < menu->property("count").toInt(); ++i) {
            QQuickItem* e = nullptr;
            // Asks the menu itself for the item at each position, so an entry that exists but sits
            // in the wrong place is noticed.
            QVERIFY(QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, e), Q_ARG(int, i)));
            QVERIFY(e);
            if (e->property("visible").toBool())
                listed << e->objectName() + "=" + e->property("text").toString();
        }
        // Four kinds for four seats make 16. Hidden entries stay in the menu and are counted,
        // which is why the loop above filters by visibility.
        QCOMPARE(menu->property("count").toInt(), 16);
        QCOMPARE(listed, entries);
        for (int i = 0; i < entries.size(); ++i) {
            clearCalls();
            // section() takes the part before "=", the object name. The log is cleared before each
            // entry, so the comparison also shows that it makes exactly one call.
            trigger(entries.at(i).section('=', 0, 0));
            QCOMPARE(calls(), QStringList{emitted.at(i)});
        }
    }

    // The row with index 2 is table 3, where the member is set to be playing. The click must go
    // straight to that game and leave the seat menu shut.
    void tableWhereTheMemberPlaysOpensTheGame()
    {
        tables.playing = {3};
        QVERIFY(open("LobbyView.qml"));
        click(item("tableRow2"));
        QTRY_COMPARE(calls(), QStringList{"moveToGame(3)"});
        QVERIFY(!object("seatMenu")->property("opened").toBool());
    }

    // Not even the seat queries may be sent, so the button is checked before the page asks the
    // model anything.
    void rightClickDoesNothing()
    {
        QVERIFY(open("LobbyView.qml"));
        click(item("tableRow0"), Qt::RightButton);
        QCOMPARE(tables.count("seat query"), 0);
        QVERIFY(!object("seatMenu")->property("opened").toBool());
        QCOMPARE(calls(), QStringList());
    }

    // ---- population

    void populationClick()
    {
        // Two rows: bob at index 0 and a row without a name at index 1, which stands for rows that
        // are no member to ask about.
        population.addMember("bob", "Ico__Overlay_Online.png", "1.png");
        population.addMember(QString());
        tables.playerCount = 2;
        QVERIFY(open("LobbyView.qml"));
        // The count comes from the table model's playerCount, not from the number of rows in the
        // population.
        QCOMPARE(window->property("lobbyPopListCount").toString(), QStringLiteral("Population: 2"));
        // The list makes its rows a little after loading, so the test waits for the last one
        // before it clicks.
        QTRY_VERIFY(item("popRow1"));
        click(item("popRow1")); // no name: nothing
        QCOMPARE(calls(), QStringList());
        // Set after the nameless click and before bob's: the page reads the member's own name when
        // the click arrives.
        tables.username = QStringLiteral("me");
        click(item("popRow0"));
        // The box's title has the name in capitals, while the request and selectedPlayer keep it
        // as the population has it.
        QCOMPARE(calls(), QStringList{"showAlertWindow(info of bob, Status for BOB)"});
        // The member's own name, in the form of the box's title.
        QCOMPARE(window->property("friendsUsername").toString(), QStringLiteral("ME"));
        QCOMPARE(pageItem()->property("selectedPlayer").toString(), QStringLiteral("bob"));
    }

    // ---- the chat entry line

    void entryLine()
    {
        // Follows the line from the entry field to the table model, by Return and by the Send
        // button. Both must behave alike, also for an empty line.
        QVERIFY(open("LobbyView.qml"));
        // An empty line goes to the table model too (which sends nothing
        // for it), and closes the page's picker, nothing else.
        typeInto("chatEntry", QString());
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(tables.calls.filter("sendEnteredChat"), QStringList{"sendEnteredChat()"});
        QCOMPARE(calls(), QStringList{"closeImageGrid(0)"});
        clearCalls();

        // The field still has the focus after Return, so the member can go on typing without a
        // click; that is why typeInto() is not needed here.
        keyClicks("hello all");
        QTest::keyClick(window, Qt::Key_Return);
        // The list of sent lines grows through the test, so only its last element belongs to this
        // step.
        QCOMPARE(tables.calls.filter("sendEnteredChat").last(), QStringLiteral("sendEnteredChat(hello all)"));
        QCOMPARE(item("chatEntry")->property("text").toString(), QString());
        QCOMPARE(calls(), QStringList{"closeImageGrid(0)"});

        // The chat shows nothing until the room echoes the line.
        QCOMPARE(item("chatArea")->property("text").toString().contains("hello all"), false);

        typeInto("chatEntry", "again");
        click(item("sendButton"));
        QCOMPARE(tables.calls.filter("sendEnteredChat").last(), QStringLiteral("sendEnteredChat(again)"));
        // The click before has emptied the field, so this one sends an empty line. That also
        // proves the field was cleared by the button, as it is by Return.
        click(item("sendButton")); // empty now
        QCOMPARE(tables.calls.filter("sendEnteredChat").last(), QStringLiteral("sendEnteredChat()"));
        QCOMPARE(calls().last(), QStringLiteral("closeImageGrid(0)"));
    }

    void iconsButtonOpensAndClosesThePicker()
    {
        QVERIFY(open("LobbyView.qml"));
        // The window opens the page's picker or closes it, as it finds it
        // (the window's own test holds that).
        click(item("iconsButton"));
        click(item("iconsButton"));
        // The page sends the same request both times and keeps no open or closed state of its own.
        // The 0 names the lobby, as in closeImageGrid(0).
        QCOMPARE(calls(), QStringList({"toggleImageGrid(0)", "toggleImageGrid(0)"}));
        // The picker's codes reach the entry line.
        pageItem()->setProperty("entryText", "hi ");
        // Setting entryText on the page must reach the visible field at once.
        QCOMPARE(item("chatEntry")->property("text").toString(), QStringLiteral("hi "));
    }

    // ---- the lobby menu

    // The chat shows the window's chat text: a line added to its end joins
    // the chat alone, so a selection the member made in the chat stays while
    // the room talks on; a text that starts anew (old lines dropped)
    // replaces the chat, and the room's exit empties it.
    void chatFollowsTheWindowsText()
    {
        // Uses a selection as the probe: replacing the whole text would drop it, inserting at the
        // end keeps it. The shown lines are compared each time as well, so keeping the selection
        // cannot hide a missing line.
        QVERIFY(open("LobbyView.qml"));
        QQuickItem* chat = item("chatArea");
        QVERIFY(chat);
        QString text = " <b>bob</b>: one <img src=\"qrc:/10001.png\" width=\"24\"><br />\n";
        window->setProperty("lobbyChatText", text);
        // The expected text goes through keyedMarkup() too, because the chat shows its pictures by
        // way of the keying provider and not from the plain resource path.
        QCOMPARE(shownLines(chat), wholeLines(keyedMarkup(text)));
        const int one = shownChat(chat).indexOf("one");
        QVERIFY(one > 0);
        // Selects the three characters of "one", found by position in the text as shown, since the
        // markup has other offsets.
        QVERIFY(QMetaObject::invokeMethod(chat, "select", Q_ARG(int, one), Q_ARG(int, one + 3)));
        QCOMPARE(chat->property("selectedText").toString(), QStringLiteral("one"));
        // Each round lengthens the window's text by one line, so the old text remains its
        // beginning, which is the case where the chat may simply add.
        for (const char* line : {"<b>carol</b>: two<br />\n", "<b>dave</b>: <i>three</i><br />\n"}) {
            text += QString::fromLatin1(line);
            window->setProperty("lobbyChatText", text);
            QCOMPARE(shownLines(chat), wholeLines(keyedMarkup(text)));
            QCOMPARE(chat->property("selectedText").toString(), QStringLiteral("one"));
        }
        // The lines of bob and carol are gone from the front and erin's is new. The old text is no
        // longer the beginning of the new one, so the chat has to be set afresh.
        text = " <b>dave</b>: <i>three</i><br />\n<b>erin</b>: four<br />\n";
        window->setProperty("lobbyChatText", text);
        QCOMPARE(shownLines(chat), wholeLines(keyedMarkup(text)));
        trigger("exitEntry");
        QCOMPARE(shownChat(chat), QString());
    }

    // Leaving must stop the connection exactly once, empty the window's chat text and mark the
    // lobby as closed, so that a later room does not open with old lines.
    void exitLeavesTheRoom()
    {
        QVERIFY(open("LobbyView.qml"));
        window->setProperty("lobbyChatText", "<b>bob</b>: hi");
        trigger("exitEntry");
        QCOMPARE(tables.calls.filter("stopZANCommunications"), QStringList{"stopZANCommunications"});
        QCOMPARE(window->property("lobbyChatText").toString(), QString());
        QVERIFY(!window->property("lobbyOpened").toBool());
    }

    // Pairs each checkable entry with the number under which the table model keeps its state.
    void checkEntries_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("id");
        QTest::newRow("announce results") << "announceEntry" << 96;
        QTest::newRow("group by playing") << "groupEntry" << 95;
        QTest::newRow("sort by ratings") << "ratingsEntry" << 93;
        QTest::newRow("sort by ranking") << "rankingEntry" << 94;
    }
    // Tests both directions: the entry opens checked because the model says so, and unchecking it
    // sends the number with a 0.
    void checkEntries()
    {
        QFETCH(QString, entry);
        QFETCH(int, id);
        tables.checkedMenus = {id};
        // The two sort entries show only in a room with ratings or ranking, so both are switched
        // on for all rows.
        tables.rated = tables.ranked = true;
        QVERIFY(open("LobbyView.qml"));
        QObject* e = object(entry);
        QVERIFY(e->property("checkable").toBool());
        QVERIFY(e->property("checked").toBool());
        e->setProperty("checked", false);
        trigger(entry);
        QCOMPARE(tables.calls.filter("setMenuChecked"), QStringList{QStringLiteral("setMenuChecked(%1,0)").arg(id)});
    }

    // Starts with ranking checked and turns ratings on. Ranking must go off on the page, yet only
    // the one change, 93 to 1, is sent to the model.
    void sortEntriesExcludeEachOther()
    {
        tables.rated = tables.ranked = true;
        tables.checkedMenus = {94};
        QVERIFY(open("LobbyView.qml"));
        object("ratingsEntry")->setProperty("checked", true);
        trigger("ratingsEntry");
        QVERIFY(!object("rankingEntry")->property("checked").toBool());
        QCOMPARE(tables.calls.filter("setMenuChecked"), QStringList{"setMenuChecked(93,1)"});
    }

    // init() has set rated and ranked to false, so neither sort entry may show.
    void sortEntriesFollowTheRoom()
    {
        QVERIFY(open("LobbyView.qml"));
        QVERIFY(!object("ratingsEntry")->property("visible").toBool());
        QVERIFY(!object("rankingEntry")->property("visible").toBool());
    }

    // ---- the tools menus

    void gagEntriesFollowVisibility()
    {
        tables.visibleMenus = {20, 27}; // ID_GAG5 and ID_UNGAG
        QVERIFY(open("LobbyView.qml"));
        // The tools entries are shown or hidden by the model's menu numbers: 20 brings up prompt15
        // and 27 brings up prompt22, while prompt16 has no number in the list and stays away.
        QVERIFY(object("prompt15")->property("shown").toBool());
        QVERIFY(!object("prompt16")->property("shown").toBool());
        QVERIFY(object("prompt22")->property("shown").toBool());
        // The selected player is handed on as the last argument of moveToEnter, which makes the
        // prompt open with that name filled in.
        pageItem()->setProperty("selectedPlayer", "bob");
        trigger("prompt15");
        QCOMPARE(calls(), QStringList{"moveToEnter(Gag 5 Minutes, Username, 15, true, Reason, bob)"});
    }

    // ---- the chat options page

    void chatOptionsOpening_data()
    {
        // A size becomes its place in the list: 8 is at 0, 12 at 4, 18 at 6. The style is made of
        // two parts, 1 for italic and 2 for bold, so 3 is both and 0 neither.
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("stamp");
        QTest::addColumn<int>("sizeIndex");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<QString>("stampSwitch");

        QTest::newRow("12, bold, no stamp") << 12 << 2 << 0 << 4 << true << false << "offSwitch";
        QTest::newRow("18, italic, time") << 18 << 1 << 1 << 6 << false << true << "timeOnlySwitch";
        QTest::newRow("8, bold italic, date") << 8 << 3 << 2 << 0 << true << true << "dateAndTimeSwitch";
        // Values outside the lists: a size that is not offered falls back to index 0, and a time
        // stamp of 7 counts as date and time, since only 0 and 1 have switches of their own.
        QTest::newRow("13 not in the list") << 13 << 0 << 7 << 0 << false << false << "dateAndTimeSwitch";
        QTest::newRow("24 past the list") << 24 << 0 << 0 << 0 << false << false << "offSwitch";
    }
    // The three answers are set before open(), because the page reads its state while it is
    // created.
    void chatOptionsOpening()
    {
        QFETCH(int, size);
        QFETCH(int, style);
        QFETCH(int, stamp);
        QFETCH(int, sizeIndex);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(QString, stampSwitch);
        tables.fontSize = size;
        tables.fontStyleIndex = style;
        tables.timeStamp = stamp;
        QVERIFY(open("ChatOptions.qml", 1200));
        QCOMPARE(item("sizeBox")->property("currentIndex").toInt(), sizeIndex);
        QCOMPARE(item("fontBox")->property("currentIndex").toInt(), 3);
        QCOMPARE(item("styleBox")->property("currentIndex").toInt(), style);
        QCOMPARE(pageItem()->property("isBold").toBool(), bold);
        QCOMPARE(pageItem()->property("isItalic").toBool(), italic);
        QCOMPARE(pageItem()->property("fontColor").toString(), QStringLiteral("#123456"));
        QCOMPARE(pageItem()->property("fontFamily").toString(), QStringLiteral("Comic Sans MS"));
        // All three stamp switches are checked, not just the expected one, so two being on
        // together would fail.
        for (const QString name : {"offSwitch", "timeOnlySwitch", "dateAndTimeSwitch"})
            QCOMPARE(item(name)->property("checked").toBool(), name == stampSwitch);
        QVERIFY(item("emoticonsSwitch")->property("checked").toBool());
        QVERIFY(!item("urlsSwitch")->property("checked").toBool());
        QVERIFY(item("exitEntriesSwitch")->property("checked").toBool());
        QVERIFY(!item("tableExitEntriesSwitch")->property("checked").toBool());
        QVERIFY(item("playersFontsSwitch")->property("checked").toBool());
        QVERIFY(!item("playersColorsSwitch")->property("checked").toBool());
        QCOMPARE(item("sampleLine")->property("color").value<QColor>(), QColor("#123456"));
    }

    // Three separate switches have to act as one choice: exactly one is on at any time, whichever
    // is clicked.
    void chatOptionsTimeStampIsOneSwitch()
    {
        // The window is opened higher than usual, since a click is sent to the switch's middle and
        // that point must lie inside the window.
        QVERIFY(open("ChatOptions.qml", 1200));
        // Names of the switches that are on. Comparing the whole list catches both none and more
        // than one.
        auto on = [&] {
            QStringList names;
            for (const QString name : {"offSwitch", "dateAndTimeSwitch", "timeOnlySwitch"})
                if (item(name)->property("checked").toBool())
                    names << name;
            return names;
        };
        QCOMPARE(on(), QStringList{"offSwitch"});
        click(item("timeOnlySwitch"));
        QCOMPARE(on(), QStringList{"timeOnlySwitch"});
        click(item("dateAndTimeSwitch"));
        QCOMPARE(on(), QStringList{"dateAndTimeSwitch"});
        click(item("dateAndTimeSwitch")); // the last one off: "Off" comes on
        QCOMPARE(on(), QStringList{"offSwitch"});
        click(item("offSwitch")); // stays on
        QCOMPARE(on(), QStringList{"offSwitch"});
    }

    // Two switches are flipped from their opening state: links from off to on and emoticons from
    // on to off. The other four stay, which makes three ones and three zeros at the end of the
    // call. The 2 right after the colour is the date and time stamp.
    void chatOptionsSubmit()
    {
        QVERIFY(open("ChatOptions.qml", 1200));
        pageItem()->setProperty("tableNum", 4);
        click(item("dateAndTimeSwitch"));
        click(item("urlsSwitch"));
        click(item("emoticonsSwitch"));
        click(item("submitButton"));
        QCOMPARE(tables.calls.filter("setChatOptions"),
                 QStringList{"setChatOptions(4,3,2,#123456,2,0,1,1,0,0,1)"});
        // Submit hands back the table number and no source, hence the undefined, whereas Cancel
        // passes defaultSource on.
        QCOMPARE(calls(), QStringList{"removeEntryObject(4, undefined, page)"});
    }

    // Cancel must close the page without sending any option. The -1 and the 1 are set here to see
    // that both the table number and the source are passed on.
    void chatOptionsCancel()
    {
        QVERIFY(open("ChatOptions.qml", 1200));
        pageItem()->setProperty("tableNum", -1);
        window->setProperty("defaultSource", 1);
        click(item("cancelButton"));
        QCOMPARE(tables.count("setChatOptions"), 0);
        QCOMPARE(calls(), QStringList{"removeEntryObject(-1, 1, page)"});
    }

    // ---- the request prompt

    void promptReturn()
    {
        window = nullptr;
        QVERIFY(open("EnterText.qml"));
        window->setProperty("questionMode", 15);
        window->setProperty("groupQuestionVisible", true);
        // Only moves the focus to the field. Return on an empty name must then do nothing: no
        // request, no root call, and the focus stays for typing.
        typeInto("nameField", QString());
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(tables.count("requestFriendAction"), 0);
        QCOMPARE(calls(), QStringList());
        QVERIFY(item("nameField")->hasActiveFocus());

        keyClicks("bob");
        // Tab has to lead from the name to the second field, which is shown because
        // groupQuestionVisible was set above.
        QTest::keyClick(window, Qt::Key_Tab);
        QTRY_VERIFY(item("groupField")->hasActiveFocus());
        keyClicks("spam");
        QTest::keyClick(window, Qt::Key_Return);
        // Name, second text, request code and source in that order. The source is 0 here because
        // defaultSource was not set.
        QCOMPARE(tables.calls.filter("requestFriendAction"), QStringList{"requestFriendAction(bob,spam,15,0)"});
        QCOMPARE(window->property("actionPlayer").toString(), QStringLiteral("bob"));
        QCOMPARE(window->property("actionGroup").toString(), QStringLiteral("spam"));
        // Return does what Submit does: the page closes with its source, so
        // the member lands where Submit would take him.
        QCOMPARE(calls(), QStringList{"removeEntryObject(0, 0, page)"});
    }

    // Submit, unlike Return, also sends an empty name. Of these codes only 94 keeps its second
    // text in the window; the others must leave broadcastMessageToSend empty.
    void promptSubmit_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("broadcast");
        QTest::newRow("empty name is sent") << 41 << "" << "" << "";
        QTest::newRow("gag") << 15 << "bob" << "spam" << "";
        QTest::newRow("broadcast keeps its text") << 94 << "all" << "hello everyone" << "hello everyone";
    }
    // Sets the fields directly instead of typing, as only the effect of Submit is of interest
    // here.
    void promptSubmit()
    {
        QFETCH(int, code);
        QFETCH(QString, name);
        QFETCH(QString, second);
        QFETCH(QString, broadcast);
        QVERIFY(open("EnterText.qml"));
        window->setProperty("questionMode", code);
        window->setProperty("groupQuestionVisible", true);
        window->setProperty("defaultSource", 1);
        item("nameField")->setProperty("text", name);
        item("groupField")->setProperty("text", second);
        click(item("submitButton"));
        // The two texts are filled in together and the code after them, so the code lands in %3.
        // The last 1 is the defaultSource set above, and it appears again in the closing call.
        QCOMPARE(tables.calls.filter("requestFriendAction"),
                 QStringList{QStringLiteral("requestFriendAction(%1,%2,%3,1)").arg(name, second).arg(code)});
        QCOMPARE(calls(), QStringList{"removeEntryObject(0, 1, page)"});
        QCOMPARE(window->property("broadcastMessageToSend").toString(), broadcast);
    }

    // A name is filled in first, so that a Cancel which sent the request anyway would be noticed.
    void promptCancel()
    {
        QVERIFY(open("EnterText.qml"));
        window->setProperty("questionMode", 3);
        item("nameField")->setProperty("text", "bob");
        click(item("cancelButton"));
        QCOMPARE(tables.count("requestFriendAction"), 0);
        QCOMPARE(calls(), QStringList{"removeEntryObject(0, 0, page)"});
    }

    // The values are set after the page is open, so the field and the title must follow the window
    // and not just read it once. Without groupQuestionVisible the second field stays hidden.
    void promptShowsItsDefault()
    {
        QVERIFY(open("EnterText.qml"));
        window->setProperty("defaultValue", "carol");
        window->setProperty("questionHint", "");
        window->setProperty("questionTitle", "Get IP");
        QCOMPARE(item("nameField")->property("text").toString(), QStringLiteral("carol"));
        QCOMPARE(item("promptTitle")->property("text").toString(), QStringLiteral("Get IP"));
        QVERIFY(!item("groupField")->isVisible());
    }

    // ---- the flag page

    void flagPage()
    {
        // The title has a default that must give way once the window hands over a message. Okay
        // closes the page through removeFlagMessage and nothing else.
        QVERIFY(open("showFlagMessage.qml"));
        QCOMPARE(item("flagTitle")->property("text").toString(), QStringLiteral("Flag Title"));
        pageItem()->setProperty("flagMessageTitle", "Warning from Sysop");
        pageItem()->setProperty("flagMessageBody", "<b>Stop</b> that");
        QCOMPARE(item("flagTitle")->property("text").toString(), QStringLiteral("Warning from Sysop"));
        click(item("okayButton"));
        QCOMPARE(calls(), QStringList{"removeFlagMessage(0, page)"});
    }

    // ---- the lobby page on screen

    void layout()
    {
        // Only the first table has green text; the second has two lines but no colour. The green
        // count further down relies on that difference.
        tables.setTables({"<span style='color:green;'>Table 1<br />  Seat 1 - bob  <span style='color:green;'>  Seat "
                          "2 - carol</span></span>",
                          "Table 2<br />  Seat 1 - dave", "Table 3", "Table 4", "Table 5"});
        // A heading row (the group picture, no status) and a member without
        // a picture: both cells show our keyed pictures.
        population.addMember("<b>Friends</b>", "", "0.png");
        // With the heading above this makes five rows but a playerCount of 4. The heading lacks a
        // status and dora lacks a picture, which gives the empty cells checked below.
        population.addMember("alice", "Ico__Overlay_Online.png", "1.png");
        population.addMember("bob", "Ico__Overlay_Online.png", "2.png");
        population.addMember("carol", "Ico__Overlay_Busy.png", "3.png");
        population.addMember("dora", "Ico__Overlay_Offline.png", "");
        tables.playerCount = 4;
        QVERIFY(open("LobbyView.qml"));
        window->setProperty("lobbyChatText",
                            "<b>bob</b>: good luck <img src=\"qrc:/10001.png\" width=\"24\" height=\"24\"><br />"
                            "<b>carol</b>: thanks<br />");

        QQuickItem* tablesView = item("tablesView");
        QQuickItem* popView = item("popView");
        QQuickItem* chatView = item("chatView");
        // The three areas must fill the window: tables at the left, population at the right, and
        // the chat under both over the full width. Where sizes are rounded, a pixel or two is
        // allowed.
        const QRectF t = sceneRect(tablesView), p = sceneRect(popView), c = sceneRect(chatView);
        QCOMPARE(t.left(), 0.0);
        QCOMPARE(p.right(), qreal(window->width()));
        QVERIFY(qAbs(t.right() - p.left()) < 1);
        QVERIFY(c.top() >= t.bottom() - 1 && c.top() >= p.bottom() - 1);
        QCOMPARE(c.bottom(), qreal(window->height()));
        QCOMPARE(c.left(), 0.0);
        QCOMPARE(c.right(), qreal(window->width()));
        // The chat takes a third of the height, 200 of the window's 600.
        QVERIFY(qAbs(c.height() - window->height() / 3.0) < 2);
        QVERIFY(p.width() > 100 && p.width() < window->width() / 2);

        // Every picture of the population has come before the shot.
        QList<QQuickItem*> pictures;
        for (int row = 0; row < 5; ++row) {
            QQuickItem* popRow = item(QStringLiteral("popRow%1").arg(row));
            QVERIFY(popRow);
            // Walks the whole subtree of a row. It is a std::function because the lambda has to
            // call itself. The class name must match exactly, so plain Image items are collected
            // and other items passed over.
            std::function<void(QQuickItem*)> collect = [&](QQuickItem* i) {
                if (i->metaObject()->className() == QByteArray("QQuickImage"))
                    pictures << i;
                for (QQuickItem* child : i->childItems())
                    collect(child);
            };
            collect(popRow);
        }
        // Five rows with a status and a picture each. The list runs row by row, status first, so
        // the picture of row r is at 2 * r + 1.
        QCOMPARE(pictures.size(), 10);
        for (QQuickItem* picture : pictures) {
            // Compared without regard to case, because a URL's host part, here the provider's
            // name, is turned into lower case.
            QVERIFY2(picture->property("source").toString().startsWith(QLatin1String("image://zanPicture/"), Qt::CaseInsensitive),
                     qPrintable(picture->property("source").toString()));
            // Pictures may finish loading after the page is up, and a shot taken too early would
            // show empty cells that pass for keyed ones.
            QTRY_COMPARE(picture->property("status").toInt(), 1); // Image.Ready
        }

        // The spy is set up before the update is asked for, so the signal of that frame cannot be
        // missed.
        QSignalSpy frames(window, &QQuickWindow::frameSwapped);
        window->update();
        QVERIFY(frames.wait(5000));
        // Taken from the screen, so it shows what was really drawn. The fixed format makes the
        // pixel reads below independent of the screen's own.
        QImage shot = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(shot.save(QDir::current().filePath("lobby.png")));

        // Our pictures' key colour never shows: not around the heading's
        // figure, not in the empty cells; the figures themselves do show.
        QCOMPARE(pixelsIn(shot, p, keyColoured), 0);
        // The chat line's emoticon is drawn (a face in colour) without its key.
        const QRect chatText = sceneRect(item("chatFlick")).toRect();
        // The emoticon inside the chat text may be drawn later than the list pictures, so each try
        // takes a new shot. The assignment inside the condition is wanted: the checks after it
        // read the last shot, the one with the emoticon.
        QTRY_VERIFY_WITH_TIMEOUT(
            pixelsIn(shot = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(
                         QImage::Format_RGB32),
                     chatText, colourful)
                > 20,
            10000);
        // Only means something after the wait above; before the emoticon is drawn there could be
        // no key colour in any case.
        QCOMPARE(pixelsIn(shot, chatText, keyColoured), 0);
        for (QQuickItem* picture : pictures) {
            // An empty cell must show the population's background in its middle, which proves that
            // the picture there is transparent and not merely free of the key colour.
            if (picture->property("source").toString().endsWith(QLatin1String("/empty.png"))) {
                const QRect cell = sceneRect(picture).toRect();
                QCOMPARE(QColor(shot.pixel(cell.center())).name(), QStringLiteral("#ccccff"));
            }
        }
        // Index 3 is row 1, second picture: 2 * 1 + 1.
        const QRect figure = sceneRect(pictures[3]).toRect(); // alice's picture
        int figurePixels = 0;
        // Counts what differs from the background. Without this, a provider that made everything
        // transparent would pass the checks for the key colour.
        for (int y = figure.top(); y <= figure.bottom(); ++y)
            for (int x = figure.left(); x <= figure.right(); ++x)
                figurePixels += QColor(shot.pixel(x, y)).name() != QLatin1String("#ccccff") ? 1 : 0;
        QVERIFY(figurePixels > 20);

        // The population's colour at the right; green text in the active
        // table's row and none in the next row's.
        const QPoint popProbe = p.bottomLeft().toPoint() + QPoint(4, -4);
        // The probe sits 4 pixels inside the lower left corner of the population, below the five
        // rows, where only the background is drawn.
        QCOMPARE(QColor(shot.pixel(popProbe)).name(), QStringLiteral("#ccccff"));
        QQuickItem* row0 = item("tableRow0");
        QQuickItem* row1 = item("tableRow1");
        // Counts clearly green pixels. The style's green is 0, 128, 0 and passes all three limits;
        // blended edges of the letters may fall out, so callers compare with a small number. The
        // row is cut to the shot so that no pixel outside it is read.
        auto greenIn = [&](QQuickItem* row) {
            const QRect r = sceneRect(row).toRect().intersected(shot.rect());
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    const QRgb px = shot.pixel(x, y);
                    n += qGreen(px) > 90 && qRed(px) < 60 && qBlue(px) < 60 ? 1 : 0;
                }
            return n;
        };
        // The second row is the counter-check: its count must be 0, so the colour of the first
        // table's text may not run on into the next row.
        QVERIFY(greenIn(row0) > 20);
        QCOMPARE(greenIn(row1), 0);
        // The emoticon's picture is drawn in the chat (not its markup).
        QVERIFY(!item("chatArea")->property("text").toString().isEmpty());

        // Hiding the population gives its width to the tables and the chat.
        trigger("hidePopulationEntry");
        // The layout settles after the entry is triggered, so the new edge is waited for. The chat
        // beneath must still reach the right edge.
        QTRY_COMPARE(sceneRect(tablesView).right(), qreal(window->width()));
        QCOMPARE(sceneRect(chatView).right(), qreal(window->width()));
        // Hiding the tables gives the chat the height below the menu bar.
        trigger("hideTablesEntry");
        // With the population and the tables both hidden, the chat has the whole area below the
        // menu bar.
        QVERIFY(!tablesView->isVisible());
        QCOMPARE(sceneRect(chatView).top(), sceneRect(item("menuBar")).bottom());
        QCOMPARE(sceneRect(chatView).right(), qreal(window->width()));
        // The same entry switches back and forth. The tables are still hidden, so the chat now
        // stands beside the population and ends where that begins, instead of running under it.
        trigger("hidePopulationEntry"); // the population back: the chat reaches it
        QTRY_COMPARE(sceneRect(chatView).right(), sceneRect(popView).left());
    }
};

// Builds the application object and runs the slots in the order they are declared.
QTEST_MAIN(tst_LobbyPages)
#include "tst_lobbypages.moc"
