// The room listings page: its rows, entering a room (refused under the
// banner and while an earlier click waits), the login banner, the bottom
// bar, the page's own log-in sequence, and its layout on screen.

#include "qmlharness.h"

#include "zan_settings.h"
#include "zansiteindex.h"

#include <QScopeGuard>
#include <QTemporaryDir>

#include <QtTest>

class TestListingsPage : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QmlShell> shell;

    QmlShell& start(const QString& platform = QStringLiteral("MacOSX"), QObject* roomList = nullptr)
    {
        shell = std::make_unique<QmlShell>();
        shell->tableModel.platformType = platform;
        if (roomList)
            shell->roomList = roomList;
        // The rows come out in the order they are added, and the tests address them by that index:
        // 0 header, 1 Main, 2 Second, 3 header, 4 Ladder, then headers at 5, 6 and 7. Adding a row
        // in between shifts the numbers used in the data tables.
        StandInSiteModel& site = shell->siteModel;
        site.addHeader(1);
        site.addRoom("Main", "2140", "Vodizezo2", "10.0.0.5", 1, 12, "p-main");
        site.addRoom("Second", "2141", "Vodizezo2", "10.0.0.6", 1, 3, "p-second");
        site.addHeader(5);
        site.addRoom("Ladder", "2150", "Vodizezo2", "10.0.0.7", 5, 0, "p-ladder");
        site.addHeader(7);
        site.addHeader(11);
        site.addHeader(10);
        // The journal outlives a single shell, so entries of an earlier test would otherwise show
        // up in the exact comparisons of bannerExitClosesWindow().
        CallLog::journal().clear();
        // qFatal ends the whole program here, since no test in this class can say anything without
        // the loaded page.
        if (!shell->load(true))
            qFatal("main.qml did not load");
        // These three values come back in the calls that checkLogin() expects: the game and the
        // version in initializeConnection, the 7 as the last argument of loadListings.
        shell->root()->setProperty("mobileGame", "Vodizezo2");
        shell->root()->setProperty("mobileID", "7");
        shell->root()->setProperty("qmlGameVersion", "05.04.004");
        return *shell;
    }

    // Scrolls the list until the row is in view, then looks it up by its object name, "row" and
    // the index. The lookup can therefore move the list. A missing row gives a warning and a null
    // pointer, which rows() checks before it reads the row.
    QQuickItem* row(int index) const
    {
        // Rows outside the view are not made until it scrolls to them.
        QMetaObject::invokeMethod(shell->item("tableView"), "positionViewAtIndex", Q_ARG(int, index),
                                  Q_ARG(int, 4 /* ListView.Contain */));
        // The lookup has to come after the scrolling: a delegate far outside the view does not
        // exist yet and could not be found by name.
        QQuickItem* found = shell->item(QStringLiteral("row%1").arg(index));
        if (!found)
            qWarning("no row %d", index);
        return found;
    }
    // Goes through row(), so it scrolls as well, and then searches only inside that row, because
    // the name cellText is the same in the rows and a search of the whole window would not tell
    // them apart.
    QQuickItem* cell(int index) const { return QmlShell::findItem(row(index), "cellText"); }

private slots:
    // Runs once before the first test, so the rendering is chosen before any window exists. The
    // layout tests compare pixel colours.
    void initTestCase() { QmlShell::useSoftwareRendering(); }
    // Qt Test calls this after each test and each data row, also after a failed one, so a failure
    // halfway through still takes its window down.
    void cleanup() { shell.reset(); }

    // One data row for each of the eight list rows. The shade follows the row index with headers
    // counted: rooms at 2 and 4 are white, the one at 1 is whitesmoke. If only rooms were counted,
    // Ladder would be the third room and shaded like Main.
    void rows_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("header");
        QTest::addColumn<QString>("colour");

        QTest::newRow("header of room type 1") << 0 << "Social" << true << "#777777";
        QTest::newRow("room: name then people in brackets") << 1 << "Main(12)" << false << "whitesmoke";
        QTest::newRow("next room, other shade") << 2 << "Second(3)" << false << "white";
        QTest::newRow("header of room type 5") << 3 << "League and Ladders" << true << "#777777";
        QTest::newRow("room of nobody") << 4 << "Ladder(0)" << false << "white";
        QTest::newRow("header of room type 7: no label") << 5 << "" << true << "#777777";
        QTest::newRow("header of room type 11: no label") << 6 << "" << true << "#777777";
        QTest::newRow("header of room type 10") << 7 << "Meeting Room" << true << "#777777";
    }
    // Loads a fresh page for each data row and reads the finished delegate, so the text, font and
    // colours are those the page worked out from the model.
    void rows()
    {
        QFETCH(int, index);
        QFETCH(QString, text);
        QFETCH(bool, header);
        QFETCH(QString, colour);
        start();
        QVERIFY(row(index));
        QCOMPARE(cell(index)->property("text").toString(), text);
        // The header flag settles two things at once: headers are bold and white on grey, rooms
        // are plain and black on a light shade.
        QCOMPARE(cell(index)->property("font").value<QFont>().bold(), header);
        QCOMPARE(cell(index)->property("color").value<QColor>(), QColor(header ? "white" : "black"));
        QCOMPARE(row(index)->property("color").value<QColor>(), QColor(colour));
        // The row must span the whole window.
        QCOMPARE(row(index)->width(), shell->window->width());
    }

    // An empty siteCalls list means the click must be refused. Only the first data row lets a room
    // be entered: banner down, a room row, the left button and singleApp at 100. Each of the other
    // rows changes one of these conditions, so a failure points to the condition that is no longer
    // kept.
    void roomClick_data()
    {
        QTest::addColumn<bool>("banner");
        QTest::addColumn<int>("rowIndex");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("singleApp");
        QTest::addColumn<QStringList>("siteCalls");

        QTest::newRow("room, banner down")
            << false << 1 << int(Qt::LeftButton) << 100
            << QStringList{"callGame(2140,Vodizezo2,10.0.0.5)", "requestBlockedInfo(2140)"};
        QTest::newRow("room under the banner") << true << 1 << int(Qt::LeftButton) << 100 << QStringList{};
        QTest::newRow("header row") << false << 0 << int(Qt::LeftButton) << 100 << QStringList{};
        QTest::newRow("right click on a room") << false << 2 << int(Qt::RightButton) << 100 << QStringList{};
        QTest::newRow("not the single app") << false << 1 << int(Qt::LeftButton) << 0 << QStringList{};
    }
    // Clicks one row under the given conditions and checks the three places where entering a room
    // leaves a trace: the site model, the table model and the current page.
    void roomClick()
    {
        QFETCH(bool, banner);
        QFETCH(int, rowIndex);
        QFETCH(int, button);
        QFETCH(int, singleApp);
        QFETCH(QStringList, siteCalls);
        QmlShell& s = start();
        s.root()->setProperty("bannerVisible", banner);
        s.root()->setProperty("singleApp", singleApp);
        QQuickItem* table = s.item("tableView");
        // A known selection is set first, so that "cleared" (-1) and "left alone" (still 2) can be
        // told apart afterwards.
        table->setProperty("currentIndex", 2);

        s.click(row(rowIndex), Qt::MouseButton(button));
        // The room is entered once the click has been delivered.
        QTRY_COMPARE(s.pageAt(0)->property("choiceClicked").toBool(), false);
        // The whole list is compared, so the order counts too: callGame comes before
        // requestBlockedInfo, and a refused click may not leave even one call.
        QCOMPARE(s.siteModel.calls, siteCalls);
        // The login follows exactly when the site model was asked: once for an accepted click,
        // otherwise not at all.
        QCOMPARE(s.tableModel.count("loginToLobby("), siteCalls.isEmpty() ? 0 : 1);
        if (!siteCalls.isEmpty()) {
            // The argument is the last value the room was added with, p-main for Main, and the
            // login must be the last call on the table model.
            QCOMPARE(s.tableModel.calls.last(), QStringLiteral("loginToLobby(p-main)"));
            QCOMPARE(s.currentPage()->property("windowType").toString(), QStringLiteral("Lobby"));
        }
        // Any click off the banner clears the selection; under the banner nothing changes.
        QCOMPARE(table->property("currentIndex").toInt(), banner ? 2 : -1);
        QCOMPARE(s.pageAt(0)->property("choiceClicked").toBool(), false);
    }

    // Checks the guard flag choiceClicked by clicking a second room from inside the first room's
    // wait.
    void secondClickWhileEnteringIsIgnored()
    {
        QmlShell& s = start();
        s.root()->setProperty("bannerVisible", false);
        // Counts how often the wait hook has run. It also keeps the hook from clicking again when
        // a later entry runs it.
        int nested = 0;
        // The real room list pumps the event loop while it asks the web
        // server; a click on another room arrives meanwhile.
        s.siteModel.whileWaiting = [&] {
            // Only the first wait clicks. The flag is checked just before, since it is what must
            // turn the second click away. When row 2 is clicked again at the end, nested is
            // already 1 and the hook merely counts.
            if (nested++ == 0) {
                QVERIFY(s.pageAt(0)->property("choiceClicked").toBool());
                s.click(row(2));
            }
        };
        s.click(row(1));
        // Once the hook has run and the flag is down again, the first entry is complete, and only
        // then do the call counts mean anything. One callGame and one login to p-main show that
        // the inner click was dropped, not queued for later.
        QTRY_COMPARE(nested, 1);
        QTRY_COMPARE(s.pageAt(0)->property("choiceClicked").toBool(), false);
        QCOMPARE(s.siteModel.count("callGame("), 1);
        QCOMPARE(s.tableModel.calls.filter("loginToLobby("), QStringList({"loginToLobby(p-main)"}));
        QCOMPARE(s.pageAt(0)->property("choiceClicked").toBool(), false);

        // Once that login has returned, rooms take clicks again.
        s.call("moveToListings", {0});
        // Entering a room moved the window to the lobby, so the listings had to be brought back
        // before this click. The second callGame shows that the flag does not stay set after a
        // login.
        s.click(row(2));
        QTRY_COMPARE(s.siteModel.count("callGame("), 2);
        QCOMPARE(s.tableModel.calls.last(), QStringLiteral("loginToLobby(p-second)"));
    }

    void blockedRoomAlertsAndStaysOnListings()
    {
        QmlShell& s = start();
        s.root()->setProperty("bannerVisible", false);
        s.siteModel.blockedAnswers[2141] = "1";
        s.click(row(2));
        QTRY_COMPARE(s.overlays().size(), 1);
        QCOMPARE(s.tableModel.count("loginToLobby("), 0);
        QCOMPARE(s.currentIndex(), 0);
        QCOMPARE(s.overlays().size(), 1);
        QCOMPARE(s.overlays().first()->property("alertTitle").toString(), QStringLiteral("System Alert"));
        // The page is free for the next click.
        // Clicked beside the alert's frame: the box does not block the page.
        s.siteModel.blockedAnswers.clear();
        // The same room is clicked again with the answer removed. A login now shows that the
        // refusal left no flag behind that would block later clicks.
        s.clickAt(row(2), 20);
        QTRY_COMPARE(s.tableModel.count("loginToLobby("), 1);
    }

    // Changes the root properties one after another and reads the banner after each, which shows
    // that text, size and visibility are bound to them and not merely read once at loading.
    void bannerFollowsRootProperties()
    {
        QmlShell& s = start();
        QQuickItem* banner = s.item("openingLoginBanner");
        QQuickItem* text = s.item("bannerMessageText");
        QVERIFY(banner->isVisible());
        QCOMPARE(text->property("text").toString(), QStringLiteral("Logging In ..."));
        QCOMPARE(text->property("font").value<QFont>().pointSize(), 48);

        // The message is given with a line feed but shown with a "<br />" in its place, so it
        // breaks as rich text.
        s.root()->setProperty("loginMessageText", "Login failure\nInvalid username or password");
        s.root()->setProperty("loginMessagePointSize", 24);
        QCOMPARE(text->property("text").toString(), QStringLiteral("Login failure<br />Invalid username or password"));
        QCOMPARE(text->property("font").value<QFont>().pointSize(), 24);
        s.root()->setProperty("bannerVisible", false);
        QVERIFY(!banner->isVisible());

        // refreshLoginPage applies the values at once and keeps following them.
        banner->setVisible(true);
        // The line before puts the banner out of step with bannerVisible, which is still false.
        // The call must hide it again, and raising bannerVisible afterwards must show it, so the
        // refresh may not leave a fixed value behind.
        QMetaObject::invokeMethod(s.pageAt(0), "refreshLoginPage");
        QVERIFY(!banner->isVisible());
        s.root()->setProperty("bannerVisible", true);
        QVERIFY(banner->isVisible());
    }

    // The platform is passed to start() because it has to be known before the page loads.
    void headingUnlessWindows_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("shown");
        QTest::newRow("MacOSX") << "MacOSX" << true;
        QTest::newRow("MSWindows") << "MSWindows" << false;
    }
    // On MSWindows the heading takes no height at all, elsewhere it is more than 10 high.
    void headingUnlessWindows()
    {
        QFETCH(QString, platform);
        QFETCH(bool, shown);
        QmlShell& s = start(platform);
        QQuickItem* heading = s.item("heading");
        QCOMPARE(heading->height() > 10, shown);
        if (!shown)
            QCOMPARE(heading->height(), 0.0);
        // Holds in both cases: with a heading of height 0 the table begins at the very top, so no
        // gap is left where the heading would be.
        QCOMPARE(s.sceneRect(s.item("tableView")).top(), s.sceneRect(heading).bottom());
    }

    // The friends button must move to page index 1 and ask the friend model for its list exactly
    // once.
    void bottomBarFriends()
    {
        QmlShell& s = start();
        s.root()->setProperty("bannerVisible", false);
        s.click(s.item("friendsButton"));
        QCOMPARE(s.currentIndex(), 1);
        QCOMPARE(s.friendModel.calls, QStringList({"defaultGroupPopList"}));
    }

    // The banner stays up here, as its own Exit button is the one under test. The journal is
    // compared whole, so the lobby must be closed before the friends logout, with no other call
    // recorded.
    void bannerExitClosesWindow()
    {
        QmlShell& s = start();
        s.click(s.item("bannerExitButton"));
        QTRY_VERIFY(!s.window->isVisible());
        QCOMPARE(CallLog::journal(), QStringList({"closeDownLobby", "qmlFriends.logout"}));
    }

    // Each row sets three answers: the friends server's status, the status word and the listing
    // result. listingAsked tells whether the sequence gets as far as loadListings. A refused or
    // cancelled friends login and an empty status word end it earlier, while "failed" does not.
    void checkLogin_data()
    {
        QTest::addColumn<QString>("friendsStatus");
        QTest::addColumn<QString>("statusWord");
        QTest::addColumn<QString>("listing");
        QTest::addColumn<bool>("listingAsked");
        QTest::addColumn<QString>("bannerText"); // empty: left as it was
        QTest::addColumn<QStringList>("alert");  // title, message

        QTest::newRow("login failure") << "loginFailure" << "current" << "Success" << false
                                       << "Login failure\nInvalid username or password"
                                       << QStringList{"Login Failure", "Invalid username or password"};
        QTest::newRow("cancelled") << "Cancelled" << "current" << "Success" << false
                                   << "Login failure\nLogin cancelled by user"
                                   << QStringList{"Login Failure", "Login cancelled by user"};
        QTest::newRow("listing loaded") << "okay" << "current" << "Success" << true << "" << QStringList{};
        QTest::newRow("failed friends connection still lists") << "failed" << "serverFailure" << "Success" << true
                                                               << "" << QStringList{};
        QTest::newRow("listing login failure") << "okay" << "current" << "LoginFailure" << true << ""
                                               << QStringList{"Login Failure", "Invalid username or password"};
        QTest::newRow("listing timeout") << "okay" << "current" << "Timeout" << true << ""
                                         << QStringList{"Server timeout", "Please try back later"};
        QTest::newRow("no status word") << "okay" << "" << "Success" << false << ""
                                        << QStringList{"Server Not available", "Please try back later"};
        // The only row where the listing is asked for and the banner text changes as well. The
        // listing itself would succeed; the alert comes from the login information that timed out.
        QTest::newRow("login information times out")
            << "okay" << "Failure" << "Success" << true << "Server timeout\nPlease try back later"
            << QStringList{"Server timeout", "Please try back later"};
    }
    // Prepares the three answers, calls the page's checkLogin and compares the journal, the root
    // properties, the overlays and the current page with the data row.
    void checkLogin()
    {
        QFETCH(QString, friendsStatus);
        QFETCH(QString, statusWord);
        QFETCH(QString, listing);
        QFETCH(bool, listingAsked);
        QFETCH(QString, bannerText);
        QFETCH(QStringList, alert);
        QmlShell& s = start();
        s.friends.loginStatus = friendsStatus;
        s.friends.username = QStringLiteral("ann");
        s.tableModel.loginStatusWord = statusWord;
        // The time-out belongs to the "Failure" row alone, so it is derived from the status word
        // and needs no column of its own.
        s.siteModel.loginInformationTimedOut = statusWord == QLatin1String("Failure");
        s.siteModel.listingsResult = listing;
        // Left-over values from an earlier session: the sequence must empty the chat text and mark
        // the lobby as not opened.
        s.root()->setProperty("lobbyChatText", "old");
        s.root()->setProperty("lobbyOpened", true);
        // Starting from page index 1 makes a return to the listings visible as a change to 0. The
        // journal is cleared after the move, so it holds the log-in sequence alone.
        s.call("moveToFriends", {0});
        CallLog::journal().clear();

        QMetaObject::invokeMethod(s.pageAt(0), "checkLogin");

        // These six entries are the same for every data row. The old connections are closed before
        // the friends login and the new connection are started; swapping them would let the logout
        // hit the new session.
        QStringList expected{"stopZANCommunications", "siteModel.logout", "qmlFriends.logout", "loginToFriendsServer",
                             "initializeConnection(Vodizezo2,05.04.004,)", "handleLoginStatus(current|about)"};
        if (listingAsked)
            expected << "loadListings(true,7)";
        // An exact comparison also catches a loadListings that should not be there, for instance
        // after a cancelled login.
        QCOMPARE(CallLog::journal(), expected);
        QCOMPARE(s.prop("lobbyChatText").toString(), QString());
        QCOMPARE(s.prop("lobbyOpened").toBool(), false);
        QCOMPARE(s.prop("friendsUsername").toString(), QStringLiteral("ann"));
        // An empty bannerText stands for the opening text, which must still be there.
        QCOMPARE(s.prop("loginMessageText").toString(), bannerText.isEmpty() ? QStringLiteral("Logging In ...") : bannerText);
        if (!bannerText.isEmpty())
            QVERIFY(s.item("openingLoginBanner")->isVisible());
        // Titles and messages are put in one flat list, two strings for each overlay. No alert
        // expected means no overlay at all, and a second alert would make the list too long.
        QStringList shown;
        for (QObject* overlay : s.overlays())
            shown << overlay->property("alertTitle").toString() << overlay->property("alertMessage").toString();
        QCOMPARE(shown, alert);
        // A failed listing brings the user back to the rooms.
        QCOMPARE(s.currentIndex(), listing != "Success" && listingAsked ? 0 : 1);
    }

    // The page over the program's own room list: its header rows, and a
    // room whose blocked check cannot reach the web server.
    void realRoomList()
    {
        // The settings store writes to a temporary folder that goes with the test, so settings of
        // the user's own are not touched.
        QTemporaryDir storeFolder;
        ZANSettings store(storeFolder.path());
        // The address stays on the local machine, so the blocked check fails there, and the page
        // has to report it as a connection failure.
        ZANSiteIndex rooms(&store, QUrl("http://127.0.0.1:9/"));
        rooms.setTimeouts(5000, 5000, 5000);
        rooms.addSiteLine(SiteLine("Main", "2140", "Vodizezo2", "10.0.0.5", 1, 12, "p-main"));
        rooms.addSiteLine(SiteLine("Second", "2141", "Vodizezo2", "10.0.0.6", 1, 3, "p-second"));
        rooms.addSiteLine(SiteLine("Ladder", "2150", "Vodizezo2", "10.0.0.7", 5, 0, "p-ladder"));
        // Three rooms give five rows, because the list puts in a header itself for each new room
        // type: one before Main and Second (type 1) and one before Ladder (type 5).
        QCOMPARE(rooms.rowCount(), 5);
        // The window goes before the room list it shows.
        const auto closeFirst = qScopeGuard([this] { shell.reset(); });
        QmlShell& s = start("MacOSX", &rooms);
        const QStringList texts{"Social", "Main(12)", "Second(3)", "League and Ladders", "Ladder(0)"};
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(cell(i)->property("text").toString(), texts[i]);

        s.root()->setProperty("bannerVisible", false);
        s.click(row(1));
        QTRY_COMPARE(s.overlays().size(), 1);
        // The port and address of the clicked room are in the store although the login never took
        // place, so they are written before the blocked check has its answer. The port text "2140"
        // is stored as a number.
        QCOMPARE(store.portToInit(), 2140);
        QCOMPARE(store.addressToInit(), QStringLiteral("10.0.0.5"));
        QCOMPARE(s.tableModel.count("loginToLobby("), 0);
        QCOMPARE(s.overlays().size(), 1);
        QCOMPARE(s.overlays().first()->property("alertTitle").toString(), QStringLiteral("Network Connection Failure"));
        QCOMPARE(s.pageAt(0)->property("choiceClicked").toBool(), false);
    }

    // Checks the geometry first, then probes single pixels of one screenshot at places worked out
    // from that geometry.
    void layoutWithRooms()
    {
        QmlShell& s = start();
        s.root()->setProperty("bannerVisible", false);
        const QImage shot = s.grab("listings.png");
        QCOMPARE(shot.size(), QSize(800, 700));

        // Heading, table and bar must meet without gaps and fill the height from 0 to 700. The bar
        // is split evenly: Exit from 0 to 400, Friends from 400 to 800.
        const QRectF heading = s.sceneRect(s.item("heading"));
        const QRectF table = s.sceneRect(s.item("tableView"));
        const QRectF bar = s.sceneRect(s.item("bottomBar"));
        const QRectF exit = s.sceneRect(s.item("exitButton"));
        const QRectF friendsButton = s.sceneRect(s.item("friendsButton"));
        QCOMPARE(heading.top(), 0.0);
        QCOMPARE(table.top(), heading.bottom());
        QCOMPARE(table.bottom(), bar.top());
        QCOMPARE(bar.bottom(), 700.0);
        QCOMPARE(exit.width(), 400.0);
        QCOMPARE(friendsButton.left(), 400.0);
        QCOMPARE(friendsButton.right(), 800.0);

        // Colours where they should fall: white heading, grey header row,
        // shaded and white room rows with black borders, grey buttons.
        QVERIFY(near(shot.pixel(10, int(heading.center().y())), Qt::white, 2));
        // row() may scroll the list, but Contain leaves it still for a row that is already in full
        // view. These three are at the top, so their places still match the picture taken before.
        const QRectF header = s.sceneRect(row(0));
        const QRectF main = s.sceneRect(row(1));
        const QRectF second = s.sceneRect(row(2));
        QCOMPARE(header.height(), main.height());
        QVERIFY(near(shot.pixel(20, int(header.center().y())), QColor("#777777"), 2));
        QVERIFY(near(shot.pixel(20, int(main.center().y())), QColor("whitesmoke"), 2));
        QVERIFY(near(shot.pixel(20, int(second.center().y())), Qt::white, 2));
        // Borders are probed at the row's top edge and at the left edge of the window, with a
        // wider tolerance than the plain areas.
        QVERIFY(near(shot.pixel(20, int(main.top())), Qt::black, 40));
        QVERIFY(near(shot.pixel(0, int(main.center().y())), Qt::black, 40));
        // Three probes down the button, 3 pixels inside the top, in the middle and 3 pixels inside
        // the bottom, follow its shading from #ccc over #bbb to #aaa.
        QVERIFY(near(shot.pixel(20, int(exit.top()) + 3), QColor("#ccc"), 16));
        QVERIFY(near(shot.pixel(20, int(exit.bottom()) - 3), QColor("#aaa"), 16));
        QVERIFY(near(shot.pixel(20, int(exit.center().y())), QColor("#bbb"), 16));
    }

    // The banner is left up as start() leaves it, so the picture shows what covers the rooms.
    void layoutUnderBanner()
    {
        QmlShell& s = start();
        const QImage shot = s.grab("listings-banner.png");
        const QRectF panel = s.sceneRect(s.item("bannerPanel"));
        const QRectF exit = s.sceneRect(s.item("bannerExitButton"));
        // With a height of 700 the panel runs from 140 to about 466.7: a fifth is free above it
        // and a third below.
        QCOMPARE(panel.top(), 700.0 / 5);
        QCOMPARE(panel.bottom(), 700.0 - 700.0 / 3);
        QCOMPARE(panel.width(), 800.0);
        QCOMPARE(exit.bottom(), 700.0);
        QCOMPARE(exit.width(), 800.0);

        // Felt above the panel, the felt seen through the white panel, grey Exit.
        const QColor felt(18, 96, 58);
        // The panel is white at 65 percent over the felt. For red that is 165.75 + 6.3 = 172, and
        // likewise 199 for green and 186 for blue.
        const QColor throughPanel(int(0.65 * 255 + 0.35 * 18), int(0.65 * 255 + 0.35 * 96), int(0.65 * 255 + 0.35 * 58));
        // Halfway between the window's top and the panel, at height 70, only the felt is seen. The
        // next probe sits near the panel's lower right corner, away from the message text.
        QVERIFY(near(shot.pixel(400, int(panel.top()) / 2), felt, 6));
        QVERIFY(near(shot.pixel(790, int(panel.bottom()) - 5), throughPanel, 6));
        QVERIFY(near(shot.pixel(400, int(exit.top()) + 3), QColor("#ccc"), 16));
        // The rooms are hidden under it.
        QVERIFY(!near(shot.pixel(20, int(s.sceneRect(row(0)).center().y())), QColor("#777777"), 2));
    }
};

// Makes the application object and runs the private slots. The moc file is included below because
// the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestListingsPage)
#include "tst_listingspage.moc"
