// The main window's root functions as the native side drives them: overlays
// and their merging, the lobby text, navigation and the title, entering a
// lobby, table and chat pages, dialog pages, and closing.

#include "qmlharness.h"

#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

// Each test builds a fresh QML shell through start(), drives the window's root functions by call()
// or js(), then compares root properties, the page stack and the overlay list. Overlays and pages
// are kept apart: overlayTitles() reads the first, pageTypes() the second. The flag given to
// start() decides whether table, lobby, chat and dialog pages can be made, so the same calls are
// tested both working and failing. Order between different models is read from the one call
// journal, which start() empties before the window loads. cleanup() drops the shell again, so no
// test depends on pages or alerts left by another.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Null between tests. overlayTitles() and pageTypes() use it without a check, so a test must
    // call start() before either of them.
    std::unique_ptr<QmlShell> shell;

    // Sets up in a fixed order: models first, then the load, then the root's properties, since
    // root() has nothing to give before the load. The reference returned stays valid until
    // cleanup() resets the shell.
    QmlShell& start(bool withStandIns)
    {
        shell = std::make_unique<QmlShell>();
        shell->tableModel.lobbyName = QStringLiteral("Main Room");
        // The journal is reached statically and not through the shell, so entries from an earlier
        // test could still be in it. Emptying it before the load means calls logged during the
        // load are kept, and the closing tests, which compare the whole journal, also prove that
        // loading logs nothing.
        CallLog::journal().clear();
        // A failed load ends the whole run through qFatal, because every test needs the root
        // object.
        if (!shell->load(withStandIns))
            qFatal("main.qml did not load");
        // Game name and version reappear in expected texts, such as the title "Vodizezo2 - Main
        // Room" and the About page's "Version 05.04.004", so changing them here breaks those
        // comparisons.
        shell->root()->setProperty("mobileGame", "Vodizezo2");
        shell->root()->setProperty("qmlGameVersion", "05.04.004");
        return *shell;
    }

    // Titles come in list order, oldest first. A null entry becomes "(gone)" so that a destroyed
    // overlay still listed shows up as a failed comparison instead of a crash.
    QStringList overlayTitles() const
    {
        QStringList titles;
        for (QObject* overlay : shell->overlays())
            titles << (overlay ? overlay->property("alertTitle").toString() : QStringLiteral("(gone)"));
        return titles;
    }

    // Lists the pages in stack order, so a position in the result is also the index that
    // currentIndex() and pageAt() use.
    QStringList pageTypes() const
    {
        QStringList types;
        for (int i = 0; i < shell->pageCount(); ++i)
            types << shell->pageAt(i)->property("pageType").toString();
        return types;
    }

private slots:
    // Runs once before the first test, so software rendering is chosen before any window exists.
    void initTestCase() { QmlShell::useSoftwareRendering(); }
    // Qt Test calls this after each test function and each data row, even when a comparison failed
    // and returned early, so a window never outlives its test.
    void cleanup() { shell.reset(); }

    void windowStartsWithListingsAndFriends()
    {
        QmlShell& s = start(false);
        QCOMPARE(s.window->width(), 800);
        QCOMPARE(s.window->height(), 700);
        // These two pages are the fixed ones, at index 0 and 1. Later tests count from them: the
        // first page added gets index 2 and makes the count 3.
        QCOMPARE(pageTypes(), QStringList({"Lobby Listings", "Friends List"}));
        QCOMPARE(s.currentIndex(), 0);
        QCOMPARE(s.prop("bannerVisible").toBool(), true);
        QCOMPARE(s.prop("loginMessageText").toString(), QStringLiteral("Logging In ..."));
        QCOMPARE(s.prop("loginMessagePointSize").toInt(), 48);
        QCOMPARE(s.prop("singleApp").toInt(), 100);
        QCOMPARE(s.prop("friendsUsername").toString(), QStringLiteral("localuser"));
        QCOMPARE(s.prop("imageSource").toString(), QStringLiteral("image://zanGameImage/red"));
        QCOMPARE(s.stack()->property("interactive").toBool(), false);
        // Until the first page change the title follows the lobby name.
        QCOMPARE(s.window->title(), QStringLiteral("Vodizezo2 - Main Room"));
    }

    // The first two columns run in parallel, one entry for each alert sent; the last two run in
    // parallel for each box expected. Merged alerts therefore give shorter box lists than alert
    // lists.
    void alertsMerge_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("boxTitles");
        QTest::addColumn<QStringList>("boxTexts");

        QTest::newRow("two from Dovrane") << QStringList{"From Dovrane", "From Dovrane"} << QStringList{"one", "two"}
                                          << QStringList{"From Dovrane"} << QStringList{"one\n\ntwo"};
        // The third alert joins box 0 although "Note" was opened in between, so the merge looks
        // through the open boxes and not just at the newest. The box keeps its place in the list.
        QTest::newRow("Dovrane merges past other boxes")
            << QStringList{"From Dovrane", "Note", "From Dovrane"} << QStringList{"one", "n", "two"}
            << QStringList{"From Dovrane", "Note"} << QStringList{"one\n\ntwo", "n"};
        // Broadcasts join with one line break, "hi\nagain", while "From Dovrane" texts join with
        // two, "one\n\ntwo".
        QTest::newRow("same broadcast") << QStringList{"Broadcast from ann", "Broadcast from ann"}
                                        << QStringList{"hi", "again"} << QStringList{"Broadcast from ann"}
                                        << QStringList{"hi\nagain"};
        // The whole title has to match, so broadcasts from ann and bob stay in separate boxes.
        QTest::newRow("broadcasts of two members")
            << QStringList{"Broadcast from ann", "Broadcast from bob"} << QStringList{"hi", "yo"}
            << QStringList{"Broadcast from ann", "Broadcast from bob"} << QStringList{"hi", "yo"};
        QTest::newRow("other titles never merge") << QStringList{"Note", "Note"} << QStringList{"a", "b"}
                                                  << QStringList{"Note", "Note"} << QStringList{"a", "b"};
        QTest::newRow("empty title shows nothing") << QStringList{""} << QStringList{"lost"} << QStringList{}
                                                   << QStringList{};
    }
    void alertsMerge()
    {
        QFETCH(QStringList, titles);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, boxTitles);
        QFETCH(QStringList, boxTexts);
        QmlShell& s = start(false);
        // The message is the first argument and the title the second, the reverse of the column
        // order. Alerts go in one by one because each result depends on the boxes already open.
        for (int i = 0; i < titles.size(); ++i)
            s.call("showAlertWindow", {messages[i], titles[i]});
        // The counter follows boxes, not alerts: two merged alerts leave it at 1, and the empty
        // title leaves it at 0.
        QCOMPARE(s.prop("numAlertMessages").toInt(), boxTitles.size());
        QCOMPARE(overlayTitles(), boxTitles);
        QStringList texts;
        for (QObject* overlay : s.overlays()) {
            texts << overlay->property("alertMessage").toString();
            QVERIFY(overlay->property("visible").toBool());
            QCOMPARE(overlay->property("pageType").toString(), QStringLiteral("MessageBox"));
        }
        QCOMPARE(texts, boxTexts);
        // Overlays are not pages.
        QCOMPARE(s.pageCount(), 2);
    }

    // Traces two cases by the first character. " there" begins with a space and replaces what was
    // shown, while "<b>x</b>" has none and is appended, giving " there<b>x</b>". " welcome" then
    // starts afresh and "hi" follows it directly, with no separator added.
    void addTextToLobby()
    {
        QmlShell& s = start(false);
        s.call("addTextToLobby", {"hi"});
        s.call("addTextToLobby", {" there"});
        QCOMPARE(s.prop("lobbyChatText").toString(), QStringLiteral(" there"));
        s.call("addTextToLobby", {"<b>x</b>"});
        QCOMPARE(s.prop("lobbyChatText").toString(), QStringLiteral(" there<b>x</b>"));
        s.call("addTextToLobby", {" welcome"});
        QCOMPARE(s.prop("lobbyChatText").toString(), QStringLiteral(" welcome"));
        s.call("addTextToLobby", {"hi"});
        QCOMPARE(s.prop("lobbyChatText").toString(), QStringLiteral(" welcomehi"));
    }

    void removeAlertMessageObject()
    {
        QmlShell& s = start(false);
        // Nothing open: nothing happens, with or without an argument.
        s.js("removeAlertMessageObject()");
        s.call("removeAlertMessageObject", {"Loading Window"});
        QCOMPARE(s.prop("numAlertMessages").toInt(), 0);

        // Gives indexes 0 to 3 the titles "Loading Window", "A", "Loading Window", "B", so the
        // newest loading box (2) and the newest box of all (3) are different objects.
        for (const char* title : {"Loading Window", "A", "Loading Window", "B"})
            s.call("showAlertWindow", {"m", title});
        // QPointer turns null when its object is deleted. The list is expected to shrink at once,
        // but the object may go later in the event loop, hence QTRY_VERIFY for the pointers and a
        // plain comparison for the titles.
        QPointer<QObject> newestLoading = s.overlays().at(2);
        QPointer<QObject> newest = s.overlays().at(3);

        // With an argument: the newest "Loading Window", wherever it is.
        s.call("removeAlertMessageObject", {true});
        QCOMPARE(overlayTitles(), QStringList({"Loading Window", "A", "B"}));
        QTRY_VERIFY(newestLoading.isNull());

        // Without one: the newest overlay, whatever its title.
        s.js("removeAlertMessageObject()");
        QCOMPARE(overlayTitles(), QStringList({"Loading Window", "A"}));
        QTRY_VERIFY(newest.isNull());

        s.call("removeAlertMessageObject", {"Loading Window"});
        QCOMPARE(overlayTitles(), QStringList({"A"}));
        // No "Loading Window" left: an argument closes nothing.
        s.call("removeAlertMessageObject", {"Loading Window"});
        QCOMPARE(overlayTitles(), QStringList({"A"}));
        QCOMPARE(s.prop("numAlertMessages").toInt(), 1);

        // A new box after removals goes to the end of the list.
        s.call("showAlertWindow", {"m", "C"});
        QCOMPARE(overlayTitles(), QStringList({"A", "C"}));
    }

    // The title changes form with the first page change: it starts as game and lobby name, and
    // afterwards is built from the kind of page shown. Lobby, table and chat pages add their part
    // to "Orvane Games Vodizezo2"; the friends and About pages replace it altogether.
    void titleFollowsCurrentPage()
    {
        QmlShell& s = start(true);
        s.call("moveToFriends", {0});
        QCOMPARE(s.window->title(), QStringLiteral("Friends List"));
        s.call("moveToListings", {0});
        QCOMPARE(s.window->title(), QStringLiteral("Orvane Games Vodizezo2"));

        s.call("createTournamentPage", {false});
        s.call("moveToLobby", {0});
        QCOMPARE(s.window->title(), QStringLiteral("Orvane Games Vodizezo2 - Main Room"));

        // The result is the page count after the append: two fixed pages, the lobby and this table
        // make 4. It is not the table number, which is 3 here.
        QCOMPARE(s.call("createTableObject", {640, 480, 3}).toInt(), 4);
        s.call("moveToGame", {3});
        QCOMPARE(s.window->title(), QStringLiteral("Orvane Games Vodizezo2 - Main Room - Table 3"));

        // The ids 5 and 0 name the chat from here on: moveToChat takes the pair, and the title
        // shows it as "Chat 5-0".
        s.call("createChatObject", {"ann", 5, 0, QVariantList{1, 16, 0, 2, 0}, QVariantList{2, 16, 0, 3, 0}});
        s.call("moveToChat", {5, 0});
        QCOMPARE(s.window->title(), QStringLiteral("Orvane Games Vodizezo2 - Main Room - Chat 5-0"));

        s.call("moveToAboutMobile", {3});
        QCOMPARE(s.window->title(), QStringLiteral("About Mobile"));

        // While closing, page changes leave the title alone.
        s.root()->setProperty("closingDown", true);
        s.call("moveToListings", {0});
        QCOMPARE(s.currentIndex(), 0);
        QCOMPARE(s.window->title(), QStringLiteral("About Mobile"));
    }

    // With no page files to load, each create call has to leave the counters, flags, stack and
    // current index as they were. A count of 0 from createTableObject is the sign of failure,
    // since a successful one counts the two fixed pages as well.
    void createTableObjectWithoutPageFile()
    {
        QmlShell& s = start(false);
        // The failure is reported, not silent.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Cannot create GameScreen.qml: "));
        QCOMPARE(s.call("createTableObject", {640, 480, 7}).toInt(), 0);
        QCOMPARE(s.pageCount(), 2);
        QCOMPARE(s.prop("numTables").toInt(), 0);
        // Every other page of a later part fails the same way and leaves the stack as it was.
        s.call("createTournamentPage", {true});
        QCOMPARE(s.prop("lobbyOpened").toBool(), false);
        s.call("moveToChatOptions", {7});
        s.call("createFlagPage", {"t", "m"});
        s.js("moveToEnter(\"t\", \"q\", 0, false, \"g\")");
        s.call("createChatObject", {"ann", 5, 0, QVariantList{}, QVariantList{}});
        QCOMPARE(s.prop("chatsAvailable").toBool(), false);
        QCOMPARE(s.pageCount(), 2);
        QCOMPARE(s.currentIndex(), 0);
        // Removing pages that are not there never touches the two fixed ones.
        s.call("removeFlagMessage", {0});
        s.call("removeDialogObject", {0});
        s.js("removeEntryObject(0)");
        s.call("removeTableObject", {7});
        QCOMPARE(pageTypes(), QStringList({"Lobby Listings", "Friends List"}));
    }

    // Table pages are found by their tableNum and not by stack index or creation order, which is
    // why the numbers 3, 9 and 11 are chosen to differ from the positions.
    void tablePages()
    {
        QmlShell& s = start(true);
        QCOMPARE(s.call("createTableObject", {640, 480, 3}).toInt(), 3);
        QCOMPARE(s.call("createTableObject", {320, 200, 9}).toInt(), 4);
        QCOMPARE(s.prop("numTables").toInt(), 2);
        QQuickItem* table3 = s.pageAt(2);
        QCOMPARE(table3->property("tableNum").toInt(), 3);
        QCOMPARE(table3->property("gameSizeWidth").toInt(), 640);
        // Appending does not change the page shown.
        QCOMPARE(s.currentIndex(), 0);

        s.call("setGameSize", {3, 800, 600});
        s.call("addTextToTable", {3, "a"});
        s.call("addTextToTable", {3, "b"});
        // No page has table number 4, although the second create returned 4 as its page count. The
        // text is dropped, and table 3 still holds just "ab".
        s.call("addTextToTable", {4, "lost"});
        QCOMPARE(table3->property("gameSizeHeight").toInt(), 600);
        QCOMPARE(table3->property("bodyTextText").toString(), QStringLiteral("ab"));

        // The page behind table3 is removed here, so that pointer must not be used afterwards.
        // Table 9 moves down from index 3 to 2.
        s.call("removeTableObject", {3});
        QCOMPARE(s.prop("numTables").toInt(), 1);
        QCOMPARE(pageTypes(), QStringList({"Lobby Listings", "Friends List", "Game Table"}));
        QCOMPARE(s.pageAt(2)->property("tableNum").toInt(), 9);

        s.call("createTableObject", {1, 1, 11});
        // Shows a table page before all of them go, so the window has to fall back to another
        // page. It is expected to return to index 0.
        s.call("moveToGame", {11});
        s.call("removeAllTableObjects");
        QCOMPARE(s.prop("numTables").toInt(), 0);
        QCOMPARE(s.pageCount(), 2);
        QCOMPARE(s.currentIndex(), 0);
    }

    // Covers the order of choice in moveToGame: the option page of that table, then the table's
    // own page, then the lobby, and otherwise no move.
    void moveToGame_data()
    {
        QTest::addColumn<bool>("withLobby");
        QTest::addColumn<int>("dialogTable"); // 0: no dialog page
        QTest::addColumn<int>("goTo");
        QTest::addColumn<QString>("shown");

        QTest::newRow("table page") << true << 0 << 3 << "Game Table";
        QTest::newRow("table with its option page") << true << 3 << 3 << "Chat Options";
        // Table 5 has a dialog page open, but the move asks for table 3. A dialog page wins only
        // for its own table number.
        QTest::newRow("option page of another table") << true << 5 << 3 << "Game Table";
        QTest::newRow("no table page: lobby") << true << 0 << 8 << "Lobby View";
        QTest::newRow("no table and no lobby: unchanged") << false << 0 << 8 << "Friends List";
    }
    void moveToGame()
    {
        QFETCH(bool, withLobby);
        QFETCH(int, dialogTable);
        QFETCH(int, goTo);
        QFETCH(QString, shown);
        QmlShell& s = start(true);
        if (withLobby)
            s.call("createTournamentPage", {false});
        s.call("createTableObject", {1, 1, 3});
        s.call("createTableObject", {1, 1, 5});
        if (dialogTable)
            s.call("moveToChatOptions", {dialogTable});
        // Starts from the friends page whatever the setup left showing, so "Friends List" at the
        // end can only mean that moveToGame did nothing.
        s.call("moveToFriends", {0});
        s.call("moveToGame", {goTo});
        QCOMPARE(s.currentPage()->property("pageType").toString(), shown);
    }

    // The answer is what the site's block check returns: empty lets the member in, "1" refuses,
    // "T" stands for no reply in time. The two refusals show different alerts.
    void loginToLobby_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("entered");
        QTest::addColumn<QString>("alertTitle");
        QTest::addColumn<QString>("alertMessage");

        QTest::newRow("not blocked") << "" << true << "" << "";
        QTest::newRow("blocked") << "1" << false << "System Alert" << "You are blocked from this lobby";
        QTest::newRow("check timed out") << "T" << false << "Server timeout" << "Please try back later";
    }
    void loginToLobby()
    {
        QFETCH(QString, answer);
        QFETCH(bool, entered);
        QFETCH(QString, alertTitle);
        QFETCH(QString, alertMessage);
        QmlShell& s = start(true);
        s.lobby.moderated = true;
        // The answer must be set before the call, because loginToLobby asks for it while it runs.
        // The key is the number 2140, while the QML call passes the same id as text.
        s.siteModel.blockedAnswers[2140] = answer;
        s.call("loginToLobby", {"2140", "Game", "10.1.2.3", "params"});

        // The site is told of the game first and asked about blocking second, in all three rows.
        // The outcome decides only what follows.
        QCOMPARE(s.siteModel.calls.mid(0, 2),
                 QStringList({"callGame(2140,Game,10.1.2.3)", "requestBlockedInfo(2140)"}));
        // Counts by the prefix with its bracket, so it matches the call whatever its parameters. A
        // refused member must never reach the table login.
        QCOMPARE(s.tableModel.count("loginToLobby("), entered ? 1 : 0);
        QCOMPARE(s.prop("lobbyOpened").toBool(), entered);
        // The order check compares positions in the shared journal. indexOf gives -1 for a missing
        // entry, so a missing "isLobbyModerated" fails it; a missing login would slip through
        // there, but the count above has already ruled that out.
        if (entered) {
            QCOMPARE(s.tableModel.calls.last(), QStringLiteral("loginToLobby(params)"));
            QCOMPARE(s.prop("lobbyModerated").toBool(), true);
            QCOMPARE(s.currentPage()->property("windowType").toString(), QStringLiteral("Lobby"));
            QCOMPARE(s.prop("numAlertMessages").toInt(), 0);
            // The lobby login comes before the lobby page is made.
            QVERIFY(CallLog::journal().indexOf("loginToLobby(params)") < CallLog::journal().indexOf("isLobbyModerated"));
        } else {
            QCOMPARE(s.pageCount(), 2);
            QCOMPARE(overlayTitles(), QStringList({alertTitle}));
            QCOMPARE(s.overlays().first()->property("alertMessage").toString(), alertMessage);
        }
    }

    // A room that refused, dropped or never took the member in has said so;
    // no lobby page is made for it.
    void roomNotEnteredShowsNoLobby()
    {
        QmlShell& s = start(true);
        s.tableModel.roomEnters = false;
        s.call("loginToLobby", {"2140", "Game", "10.1.2.3", "params"});
        // The login is still attempted once. It is the room's refusal after it, not the block
        // check before it, that keeps the lobby page from being made.
        QCOMPARE(s.tableModel.count("loginToLobby("), 1);
        QCOMPARE(s.prop("lobbyOpened").toBool(), false);
        QCOMPARE(s.pageCount(), 2);
        QCOMPARE(s.currentIndex(), 0);
    }

    // Here the room does take the member in, but the page cannot be created. lobbyOpened must stay
    // false, so it follows the page and not the login.
    void loginToLobbyWithoutLobbyPage()
    {
        QmlShell& s = start(false);
        s.call("loginToLobby", {"2140", "Game", "10.1.2.3", "params"});
        QCOMPARE(s.tableModel.count("loginToLobby("), 1);
        QCOMPARE(s.prop("lobbyOpened").toBool(), false);
        QCOMPARE(s.pageCount(), 2);
        QCOMPARE(s.currentIndex(), 0);
    }

    void removeTournamentPage()
    {
        QmlShell& s = start(true);
        s.call("createTournamentPage", {false});
        s.call("createTableObject", {1, 1, 3});
        s.call("moveToLobby", {0});
        // The lobby is at index 2 and the table at 3. After the removal the table slides into
        // index 2, yet the window must go to the listings at 0 and not show whatever took the
        // lobby's place.
        s.call("removeTournamentPage");
        QCOMPARE(pageTypes(), QStringList({"Lobby Listings", "Friends List", "Game Table"}));
        QCOMPARE(s.currentIndex(), 0);
        QCOMPARE(s.prop("lobbyOpened").toBool(), false);
    }

    void moveToFriendsSetsWelcomeAndRegroups()
    {
        QmlShell& s = start(false);
        s.friends.username = QStringLiteral("ann");
        s.call("moveToFriends", {0});
        QCOMPARE(s.currentIndex(), 1);
        QCOMPARE(s.pageAt(1)->property("welcomeText").toString(), QStringLiteral("ann"));
        // Compares the full list, so opening the friends page has to make this one model call and
        // no other.
        QCOMPARE(s.friendModel.calls, QStringList({"defaultGroupPopList"}));
        // The friends page leads back to the rooms.
        QCOMPARE(s.currentIndex(), 1);
        s.click(s.item("listingsButtonRect"));
        QTRY_COMPARE(s.currentIndex(), 0);
    }

    // The argument records where the page was opened from and so where Okay leads: -1 is the
    // friends page, 0 the lobby, and a positive number that table.
    void aboutPage_data()
    {
        QTest::addColumn<int>("openedFrom");
        QTest::addColumn<QString>("returnsTo");

        QTest::newRow("friends page") << -1 << "Friends List";
        QTest::newRow("table 3") << 3 << "Game Table";
        QTest::newRow("lobby") << 0 << "Lobby View";
    }
    void aboutPage()
    {
        QFETCH(int, openedFrom);
        QFETCH(QString, returnsTo);
        QmlShell& s = start(true);
        s.call("createTournamentPage", {false});
        s.call("createTableObject", {1, 1, 3});
        // The second table makes the return test meaningful: going back to the last table page
        // would show table 4, while the row for table 3 checks the number too.
        s.call("createTableObject", {1, 1, 4});
        const int before = s.pageCount();

        s.call("moveToAboutMobile", {openedFrom});
        QCOMPARE(s.prop("aboutMobileTitle").toString(),
                 QStringLiteral("About Mobile Vodizezo2<br /> Version 05.04.004"));
        QCOMPARE(s.pageCount(), before + 1);
        QQuickItem* about = s.currentPage();
        QCOMPARE(about->property("pageType").toString(), QStringLiteral("About Mobile"));
        QCOMPARE(about->property("tableNum").toInt(), openedFrom);
        QCOMPARE(about->property("mobileVersion").toString(), QStringLiteral("05.04.004"));
        QVERIFY(s.tableModel.calls.contains(QStringLiteral("getMobileVersion(%1)").arg(openedFrom)));

        // Okay closes the About page, so about must not be used after this click. The count is
        // polled because the removal may finish later.
        s.click(QmlShell::findItem(about, "okayButton"));
        QTRY_COMPARE(s.pageCount(), before);
        QCOMPARE(s.currentPage()->property("pageType").toString(), returnsTo);
        if (openedFrom == 3)
            QCOMPARE(s.currentPage()->property("tableNum").toInt(), 3);
    }

    // Follows the stack by index: table 3 is at 2, then dialog pages for tables 3, 4 and 3 at 3, 4
    // and 5. Several dialog pages may exist at once, even for the same table.
    void dialogPagesOfTables()
    {
        QmlShell& s = start(true);
        s.call("createTableObject", {1, 1, 3});
        s.call("moveToGame", {3});
        s.call("moveToChatOptions", {3});
        s.call("moveToChatOptions", {4});
        s.call("moveToChatOptions", {3});
        QCOMPARE(s.prop("numDialogs").toInt(), 3);
        // The newest dialog page of table 3 goes; the older one stays.
        s.call("removeDialogObject", {3});
        QCOMPARE(s.pageCount(), 5);
        QCOMPARE(s.pageAt(3)->property("tableNum").toInt(), 3);
        QCOMPARE(s.pageAt(4)->property("tableNum").toInt(), 4);
        QCOMPARE(s.prop("numDialogs").toInt(), 2);

        // A flag over a dialog page gives that page back: the member has
        // yet to finish it.
        s.call("createFlagPage", {"Flagged", "why"});
        QCOMPARE(s.currentPage()->property("flagMessageTitle").toString(), QStringLiteral("Flagged"));
        QCOMPARE(s.currentPage()->property("flagMessageBody").toString(), QStringLiteral("why"));
        // Asks for table 3, yet the page shown afterwards is the dialog page of table 4 at index
        // 4, because that was current when the flag opened. An open dialog page takes precedence
        // over the table number.
        s.call("removeFlagMessage", {3});
        QCOMPARE(s.pageCount(), 5);
        QCOMPARE(s.currentPage(), s.pageAt(4));

        // The dialogs done, a table's flag goes to the table's page.
        s.call("removeDialogObject", {4});
        s.call("removeDialogObject", {3});
        QCOMPARE(s.pageCount(), 3);
        QCOMPARE(s.currentPage()->property("pageType").toString(), QStringLiteral("Game Table"));
        // Leaves the table page first, so that ending on "Game Table" proves the flag went to
        // table 3 and not merely back to where it came from.
        s.call("moveToListings", {0});
        s.call("createFlagPage", {"Flagged", "why"});
        s.call("removeFlagMessage", {3});
        QCOMPARE(s.pageCount(), 3);
        QCOMPARE(s.currentPage()->property("pageType").toString(), QStringLiteral("Game Table"));

        // Without a table, back to the page it was opened from.
        s.call("createFlagPage", {"Flagged", "why"});
        // Table number 0 means no table. The flag opened over index 2, so that is where the window
        // returns.
        s.call("removeFlagMessage", {0});
        QCOMPARE(s.pageCount(), 3);
        QCOMPARE(s.currentIndex(), 2);
    }

    // The rows differ in how many trailing arguments they give. Without them the default value is
    // empty and its source 0. A preset value leaves the hint empty, and a final true closes one of
    // the two open overlays, leaving 1.
    void moveToEnter_data()
    {
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("defaultValue");
        QTest::addColumn<int>("defaultSource");
        QTest::addColumn<int>("overlaysLeft");

        QTest::newRow("no default") << QVariantList{"Title", "name", 2, true, "group"} << "Tap To Enter name" << ""
                                    << 0 << 2;
        QTest::newRow("default value and source")
            << QVariantList{"Title", "name", 2, true, "group", "preset", 4} << "" << "preset" << 4 << 2;
        QTest::newRow("extra close") << QVariantList{"Title", "name", 2, false, "group", "", 1, true}
                                     << "Tap To Enter name" << "" << 1 << 1;
    }
    void moveToEnter()
    {
        QFETCH(QVariantList, args);
        QFETCH(QString, hint);
        QFETCH(QString, defaultValue);
        QFETCH(int, defaultSource);
        QFETCH(int, overlaysLeft);
        QmlShell& s = start(true);
        s.call("showAlertWindow", {"m", "A"});
        s.call("showAlertWindow", {"m", "B"});
        // Builds the call as script text so that left-out arguments are really absent in QML.
        // Strings get quotes, numbers and booleans do not: the first row becomes
        // moveToEnter("Title","name",2,true,"group"). Nothing is escaped, so row texts must not
        // contain quotes or backslashes.
        QStringList quoted;
        for (const QVariant& arg : args)
            quoted << (arg.type() == QVariant::String ? '"' + arg.toString() + '"' : arg.toString());
        s.js("moveToEnter(" + quoted.join(',') + ")");

        QCOMPARE(s.prop("questionTitle").toString(), QStringLiteral("Title"));
        QCOMPARE(s.prop("questionHint").toString(), hint);
        QCOMPARE(s.prop("groupHint").toString(), QStringLiteral("Tap To Enter group"));
        QCOMPARE(s.prop("groupQuestionVisible").toBool(), args[3].toBool());
        QCOMPARE(s.prop("defaultValue").toString(), defaultValue);
        QCOMPARE(s.prop("defaultSource").toInt(), defaultSource);
        QCOMPARE(s.prop("numAlertMessages").toInt(), overlaysLeft);
        QCOMPARE(s.currentPage()->property("pageType").toString(), QStringLiteral("Enter Text"));

        // Back from the entry page: to the friends page when asked, else the table or lobby.
        s.call("removeEntryObject", {0, 1});
        QCOMPARE(s.pageCount(), 2);
        QCOMPARE(s.currentIndex(), 1);
    }

    void chatPages()
    {
        QmlShell& s = start(true);
        s.friends.username = QStringLiteral("me");
        // ann's values begin with 11, the number updatePlayerStatus is given further down. The own
        // values begin with 1, and the own user is listed first on a new page.
        const QVariantList annVals{11, 16, 0, 2, 1}, myVals{1, 16, 0, 3, 0};
        s.call("createChatObject", {"ann", 5, 0, annVals, myVals});
        QQuickItem* first = s.currentPage();
        QCOMPARE(first->property("windowType").toString(), QStringLiteral("Chat"));
        QVERIFY(first->isVisible());
        QCOMPARE(first->property("users").toStringList(), QStringList({"me:1,16,0,3,0", "ann:11,16,0,2,1"}));
        QCOMPARE(s.prop("friendsUsername").toString(), QStringLiteral("me"));
        QCOMPARE(s.prop("chatsAvailable").toBool(), true);

        // With a chat page open, a new chat page, granted or a conference's,
        // is made hidden and not current.
        s.call("createChatObject", {"bob", 6, 0, annVals, myVals});
        // Index 2 is ann's page and 3 is bob's; eve's page takes 4 until it is closed, and cid's
        // takes the same index afterwards.
        QQuickItem* second = s.pageAt(3);
        QCOMPARE(second->property("chatID1").toInt(), 6);
        QCOMPARE(s.currentPage(), first);
        QVERIFY(!second->isVisible());
        QVERIFY(first->isVisible());
        QCOMPARE(s.prop("numChats").toInt(), 2);
        s.call("createChatObject", {"eve", 9, 4, annVals, myVals});
        QCOMPARE(s.currentPage(), first);
        QVERIFY(!s.pageAt(4)->property("visible").toBool());
        QCOMPARE(s.prop("numChats").toInt(), 3);
        // Closing a hidden chat must not disturb the page being read. Compare the close of bob's
        // chat near the end, where the current page itself goes.
        s.call("closeChat", {9, 4});
        QCOMPARE(s.currentPage(), first);
        QCOMPARE(s.prop("numChats").toInt(), 2);
        s.call("moveToChat", {6, 0});
        QCOMPARE(s.currentPage(), second);
        QVERIFY(second->isVisible());
        QVERIFY(!first->isVisible());
        s.call("moveToChat", {5, 0});
        QCOMPARE(s.currentPage(), first);
        QVERIFY(!second->isVisible());

        // A line for an open chat goes to it; one for a new chat makes a page.
        QCOMPARE(s.call("addChat", {"bob", 6, 0, annVals, myVals, "hello"}).toBool(), false);
        QCOMPARE(second->property("lines").toStringList(), QStringList({"hello"}));
        QCOMPARE(s.call("addChat", {"cid", 7, 1, annVals, myVals, "hey"}).toBool(), true);
        QCOMPARE(s.pageCount(), 5);
        QCOMPARE(s.pageAt(4)->property("lines").toStringList(), QStringList({"hey"}));
        QVERIFY(!s.pageAt(4)->property("visible").toBool());
        QCOMPARE(s.prop("numChats").toInt(), 3);

        // A chat page starts with two users, the own one and the partner, so adding dee makes
        // three.
        s.call("addUserToChat", {"dee", 7, 1, annVals});
        QCOMPARE(s.pageAt(4)->property("users").toStringList().size(), 3);
        s.call("updatePlayerStatus", {11, 17});
        QCOMPARE(first->property("statuses").toStringList(), QStringList({"11:17"}));

        QVERIFY(s.call("findAndMoveToChat", {"bob"}).toBool());
        QCOMPARE(s.currentPage(), second);
        QVERIFY(second->isVisible());
        QVERIFY(!first->isVisible());
        QVERIFY(!s.call("findAndMoveToChat", {"nobody"}).toBool());

        // The first pair is the chat to look for, the second its new ids. The result is true when
        // no chat matches, as with 9-9, and false when one was found and changed, so bob's 6-0
        // becomes 8-1.
        QCOMPARE(s.call("changeChatType", {9, 9, 1, 1, 0}).toBool(), true);
        QCOMPARE(s.call("changeChatType", {6, 0, 8, 1, 0}).toBool(), false);
        QCOMPARE(second->property("chatID1").toInt(), 8);
        s.call("moveToListings", {0});
        // The chat is found by name, so bob's page is still reached after its ids changed.
        QVERIFY(s.call("findAndMoveToChat", {"bob"}).toBool());
        QCOMPARE(s.currentPage(), second);

        // Uses the new ids, since the old pair no longer names this chat. The closed page was the
        // current one, and the window goes to the friends page at index 1 even though two other
        // chats are still open.
        s.call("closeChat", {8, 1});
        QCOMPARE(s.pageCount(), 4);
        QCOMPARE(s.currentIndex(), 1);
        QVERIFY(!s.call("findAndMoveToChat", {"bob"}).toBool());
        s.call("closeChat", {5, 0});
        s.call("closeChat", {7, 1});
        // Turns false only once the last chat is gone.
        QCOMPARE(s.prop("chatsAvailable").toBool(), false);
        QCOMPARE(s.prop("numChats").toInt(), 0);
    }

    void bootUser()
    {
        QmlShell& s = start(false);
        // Hides the banner and leaves the listings page beforehand, so the checks below prove that
        // bootUser itself brings both back.
        s.root()->setProperty("bannerVisible", false);
        s.call("moveToFriends", {0});
        s.call("bootUser", {"Booted", "By a moderator"});
        QCOMPARE(s.currentIndex(), 0);
        QCOMPARE(s.prop("displayMode").toInt(), 1);
        QCOMPARE(s.prop("bannerVisible").toBool(), true);
        QCOMPARE(s.prop("loginMessageText").toString(), QStringLiteral("Booted\n\nBy a moderator"));
        QVERIFY(s.item("openingLoginBanner")->isVisible());
        QCOMPARE(overlayTitles(), QStringList({"Booted"}));
        QCOMPARE(s.overlays().first()->property("alertMessage").toString(), QStringLiteral("By a moderator"));
    }

    // A boot's words from the friends server show as written in the banner
    // and the box: nothing in them read as markup.
    void bootUserWordsAsWritten()
    {
        QmlShell& s = start(false);
        const QString title = QStringLiteral("Booting <i>now</i>");
        const QString message = QStringLiteral("This Nick has logged in elsewhere: <b>a&b</b>");
        // The banner text escapes title and message, then joins them with an empty line between.
        // Each character is escaped once, so "a&b" becomes "a&amp;b". On the box only alertMessage
        // is escaped, while alertTitle keeps the raw text.
        s.call("bootUser", {title, message});
        QCOMPARE(s.prop("loginMessageText").toString(),
                 QStringLiteral("Booting &lt;i&gt;now&lt;/i&gt;\n\n"
                                "This Nick has logged in elsewhere: &lt;b&gt;a&amp;b&lt;/b&gt;"));
        QCOMPARE(overlayTitles(), QStringList({title}));
        QCOMPARE(s.overlays().first()->property("alertMessage").toString(),
                 QStringLiteral("This Nick has logged in elsewhere: &lt;b&gt;a&amp;b&lt;/b&gt;"));
    }

    void closingLogsOutInOrder()
    {
        QmlShell& s = start(false);
        QVERIFY(s.window->isVisible());
        s.window->close();
        QCOMPARE(s.prop("closingDown").toBool(), true);
        // Compares the whole journal, so the lobby must be closed down before the friends logout,
        // and each happens exactly once when the window is closed directly.
        QCOMPARE(CallLog::journal(), QStringList({"closeDownLobby", "qmlFriends.logout"}));
        QVERIFY(!s.window->isVisible());
    }

    void bottomBarExitLogsOutAndCloses()
    {
        QmlShell& s = start(false);
        s.root()->setProperty("bannerVisible", false);
        s.click(s.item("exitButton"));
        QTRY_VERIFY(!s.window->isVisible());
        QCOMPARE(s.prop("closingDown").toBool(), true);
        // The button logs out of the friends server itself and then closes the window, whose close
        // handling runs its usual two steps. That is why the logout appears twice, around the
        // lobby's close.
        QCOMPARE(CallLog::journal(), QStringList({"qmlFriends.logout", "closeDownLobby", "qmlFriends.logout"}));
    }
};

// Supplies main(), which creates the application object and runs the private slots. The moc file
// has to be included below because a class with Q_OBJECT is declared in this source file and not
// in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
