// The message box overlay and the about page: the status box's friend
// actions with their request codes and groups, the box sizes, each box
// closing itself, member text shown as its sender made it (escaped once,
// by the sender), clicks passing beside the box, and the layout of both box
// sizes and of the about page on screen.

#include "qmlharness.h"
#include "zanmobilefriends.h"
#include "zantableindex.h"

#include <QFontMetricsF>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestMessageBox : public QObject
{
    Q_OBJECT

private:
    // Empty between tests; helpers and tests that use it must run after start().
    std::unique_ptr<QmlShell> shell;
    QTemporaryDir m_store;

    // roster: the "qmlFriendModel" the box reads, when not the stand-in's.
    QmlShell& start(QObject* roster = nullptr)
    {
        shell = std::make_unique<QmlShell>();
        // The roster has to be in place before load(), because the pages are created there and
        // read it from then on.
        if (roster)
            shell->friendRoster = roster;
        shell->friends.username = QStringLiteral("me");
        // The two lists below together with this one give each test name its own state: pal is a
        // friend only, palblocked a friend and blocked, foe blocked and ignored, and bob is in
        // none of them. They are filled even when a real roster is passed in.
        shell->friendModel.friends = {"pal", "palblocked"};
        shell->friendModel.blocked = {"palblocked", "foe"};
        shell->friendModel.ignored = {"foe"};
        // QVERIFY cannot be used here: it returns without a value, and this function returns a
        // reference. qFatal ends the whole run instead.
        if (!shell->load(true))
            qFatal("main.qml did not load");
        shell->root()->setProperty("mobileGame", "Vodizezo2");
        shell->root()->setProperty("qmlGameVersion", "05.04.004");
        return *shell;
    }

    // Returns the last overlay, or null when there is none. showAlertWindow takes the message
    // before the title, the reverse of this helper. A title that is already open may add to its
    // box instead of making a new one, so tests that need separate boxes use different titles.
    QObject* open(const QString& title, const QString& message = QStringLiteral("text"))
    {
        shell->call("showAlertWindow", {message, title});
        return shell->overlays().isEmpty() ? nullptr : shell->overlays().last();
    }

    // Looks below the box for the item of that name. label() reads the result without a null
    // check, so the name must belong to an item in the box.
    static QQuickItem* part(QObject* box, const char* name)
    {
        return QmlShell::findItem(qobject_cast<QQuickItem*>(box), QString::fromLatin1(name));
    }
    static QString label(QObject* box, const char* name) { return part(box, name)->property("text").toString(); }

private slots:
    void initTestCase()
    {
        // Must come before the first shell is made, since a window's rendering backend is chosen
        // when its scene graph starts.
        QmlShell::useSoftwareRendering();
        // The friends window keeps its geometry in the settings store.
        QVERIFY(m_store.isValid());
        // Sends user-scope settings to the temporary directory, so the run neither reads nor
        // changes the settings of whoever runs it. It has to happen before any QSettings object is
        // created.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_store.path());
    }
    void cleanup() { shell.reset(); }

    void statusButtons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("labels"); // friend, block, ignore
        QTest::addColumn<bool>("chat");

        QTest::newRow("stranger") << "bob" << QStringList{"Add Friend", "Block", "Ignore"} << true;
        QTest::newRow("friend, blocked, not ignored")
            << "palblocked" << QStringList{"Remove Friend", "Unblock", "Ignore"} << true;
        QTest::newRow("blocked and ignored") << "foe" << QStringList{"Add Friend", "Unblock", "Unignore"} << true;
        // The name equals the username given in start(). The friend, block and ignore buttons
        // stay, and only the chat button goes.
        QTest::newRow("the local user") << "me" << QStringList{"Add Friend", "Block", "Ignore"} << false;
    }
    void statusButtons()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, labels);
        QFETCH(bool, chat);
        start();
        QObject* box = open("Status for " + name);
        // All three labels are compared as one list, so a failure shows which one differs in a
        // single message.
        QCOMPARE(QStringList({label(box, "friendButton"), label(box, "blockButton"), label(box, "ignoreButton")}),
                 labels);
        QVERIFY(part(box, "friendButton")->isVisible());
        QVERIFY(part(box, "blockButton")->isVisible());
        QVERIFY(part(box, "ignoreButton")->isVisible());
        QCOMPARE(part(box, "chatButton")->isVisible(), chat);
        QCOMPARE(label(box, "chatButton"), QStringLiteral("Start Chat"));
        QCOMPARE(label(box, "okayButton"), QStringLiteral("Okay"));

        const QRectF frame = shell->sceneRect(part(box, "frame"));
        const QRectF friendButton = shell->sceneRect(part(box, "friendButton"));
        // Without the chat button beside it, the friend button takes the whole row. In a frame 760
        // wide it is 380 with chat; the check is relative to the frame, so it holds for either box
        // size.
        QCOMPARE(friendButton.width(), chat ? frame.width() / 2 : frame.width());
        QCOMPARE(shell->sceneRect(part(box, "ignoreButton")).width(), frame.width() / 2);
        QCOMPARE(shell->sceneRect(part(box, "blockButton")).left(), frame.center().x());

        // Labels are read when the box opens and are not revised while it is open.
        shell->friendModel.friends.insert(name);
        shell->friendModel.blocked.insert(name);
        // For bob a fresh read would now give "Remove Friend" and "Unblock", so the old labels
        // prove that no second read took place. For palblocked, already in both lists, the inserts
        // change nothing.
        QCOMPARE(label(box, "friendButton"), labels[0]);
        QCOMPARE(label(box, "blockButton"), labels[1]);
    }

    // With only the online shown, the box still offers what the rosters
    // hold: a friend who appears offline is removed, not added, and a
    // blocked player of status 0 is unblocked.
    void statusButtonsReadTheRostersWhateverTheyShow()
    {
        ZANMobileFriends window;
        window.systemOptions = 0x10000; // show only online friends
        friendsList& roster = window.friendsModel;
        // The fourth value is the status: 19 makes this friend appear offline, 16 below makes one
        // online, and foe has 0.
        roster.addToFriendsList(PlayerItem(11, "hidden", "Pals", 19, 0, 0, 3, 0));
        roster.addToFriendsList(PlayerItem(12, "shown", "Pals", 16, 0, 0, 3, 0));
        roster.addToBlockedList(PlayerItem(13, "foe", "", 0, 0, 0, 3, 0));
        // Only the online friend has a row.
        QCOMPARE(roster.rowCount(), 2);
        QCOMPARE(roster.data(roster.index(1, 0), friendsList::UserNameRole).toString(), QStringLiteral("shown"));
        start(&roster);
        const QList<QPair<QString, QStringList>> boxes{
            {"hidden", {"Remove Friend", "Block", "Ignore"}},
            {"shown", {"Remove Friend", "Block", "Ignore"}},
            {"foe", {"Add Friend", "Unblock", "Ignore"}},
        };
        for (const auto& expected : boxes) {
            QObject* box = open("Status for " + expected.first);
            QVERIFY2(box, qPrintable(expected.first));
            QCOMPARE(QStringList({label(box, "friendButton"), label(box, "blockButton"), label(box, "ignoreButton")}),
                     expected.second);
            // Each box is closed and its removal awaited before the next opens, so that open()
            // returns the box of this round.
            shell->click(part(box, "okayButton"));
            QTRY_COMPARE(shell->overlays().size(), 0);
        }
        // The pages go before the roster they read.
        shell.reset();
    }

    void statusActions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("request"); // empty: none

        // Adding is the one action that sends a group, "Friends"; the others leave that place
        // empty.
        QTest::newRow("add friend") << "bob" << "friendButton" << "requestFriendAction(bob,Friends,3,0)";
        QTest::newRow("remove friend") << "pal" << "friendButton" << "requestFriendAction(pal,,0,0)";
        QTest::newRow("block") << "bob" << "blockButton" << "requestFriendAction(bob,,1,0)";
        // Blocking is 1 and unblocking 4, ignoring 2 and unignoring 5, so undoing is three higher.
        // For friends it runs the other way: 3 adds and 0 removes.
        QTest::newRow("unblock") << "palblocked" << "blockButton" << "requestFriendAction(palblocked,,4,0)";
        QTest::newRow("ignore") << "bob" << "ignoreButton" << "requestFriendAction(bob,,2,0)";
        QTest::newRow("unignore") << "foe" << "ignoreButton" << "requestFriendAction(foe,,5,0)";
        QTest::newRow("start chat") << "bob" << "chatButton" << "requestFriendAction(bob,,92,0)";
        QTest::newRow("okay") << "bob" << "okayButton" << "";
        // The box does not hold back a request about the local user; it is sent like any other.
        QTest::newRow("add the local user") << "me" << "friendButton" << "requestFriendAction(me,Friends,3,0)";
    }
    void statusActions()
    {
        QFETCH(QString, name);
        QFETCH(QString, button);
        QFETCH(QString, request);
        start();
        // The box is destroyed by its own button. A QPointer turns null then, where a plain
        // pointer would be left dangling and could not be tested.
        QPointer<QObject> box = open("Status for " + name);
        shell->click(part(box, button.toLatin1()));
        // The whole filtered list is compared, so a second request or a wrong one fails as well as
        // a missing one. Other recorded calls are left aside.
        QCOMPARE(shell->tableModel.calls.filter("requestFriendAction"),
                 request.isEmpty() ? QStringList() : QStringList{request});
        // The count of open alerts must be down as soon as the click returns, while the object
        // itself may go a little later, which is why only the next check waits.
        QCOMPARE(shell->prop("numAlertMessages").toInt(), 0);
        QTRY_VERIFY(box.isNull());
    }

    void plainBoxes_data()
    {
        QTest::addColumn<QString>("title");
        // A status box needs a title that begins with "Status for " including the blank at its
        // end. These titles each miss that: one lacks the blank, one has other words, one has the
        // phrase further on.
        QTest::newRow("no trailing blank") << "Status for";
        QTest::newRow("other title") << "Note";
        QTest::newRow("status later in the title") << "My Status for bob";
    }
    void plainBoxes()
    {
        QFETCH(QString, title);
        start();
        QObject* box = open(title);
        QVERIFY(part(box, "okayButton")->isVisible());
        for (const char* name : {"friendButton", "blockButton", "ignoreButton", "chatButton"})
            QVERIFY2(!part(box, name)->isVisible(), name);
        const QRectF frame = shell->sceneRect(part(box, "frame"));
        // About 533.3 by 583.3 in the 800 by 700 window. Neither is a whole number, but QSizeF
        // compares with a tolerance.
        QCOMPARE(frame.size(), QSizeF(800 / 1.5, 700 / 1.2));
        // The message area reaches down to two pixels above the okay button, so the hidden friend
        // buttons leave no empty rows behind.
        QCOMPARE(shell->sceneRect(part(box, "messageArea")).bottom() + 2,
                 shell->sceneRect(part(box, "okayButton")).top());
        QVERIFY(shell->tableModel.calls.filter("requestFriendAction").isEmpty());
    }

    void sizeFollowsTitleAndLocalUser()
    {
        QmlShell& s = start();
        QObject* box = open("Status for bob");
        QQuickItem* frame = part(box, "frame");
        QCOMPARE(s.sceneRect(frame).size(), QSizeF(800 * 0.95, 700 * 0.95));
        // A height of 665 in 700 leaves 17.5 above and below. Whole-pixel placement therefore puts
        // the centre half a pixel off, which the limit of 1 allows.
        QVERIFY((s.sceneRect(frame).center() - QPointF(400, 350)).manhattanLength() <= 1); // centred to whole pixels
        QCOMPARE(s.sceneRect(part(box, "messageArea")).bottom() + 2, s.sceneRect(part(box, "friendButton")).top());

        // The lobby page sets the local user's name just before it opens a box.
        s.root()->setProperty("friendsUsername", "bob");
        // The open box shrinks without being reopened, since its title now names the local user.
        // Setting the name back below must restore the large size.
        QCOMPARE(s.sceneRect(frame).size(), QSizeF(800 / 1.5, 700 / 1.2));
        QVERIFY(!part(box, "chatButton")->isVisible());
        s.root()->setProperty("friendsUsername", "me");
        QCOMPARE(s.sceneRect(frame).size(), QSizeF(800 * 0.95, 700 * 0.95));

        // The title is followed live too, unlike the button labels, which are read once at
        // opening.
        box->setProperty("alertTitle", "Status for");
        QCOMPARE(s.sceneRect(frame).size(), QSizeF(800 / 1.5, 700 / 1.2));
        QVERIFY(!part(box, "friendButton")->isVisible());
    }

    void buttonClosesItsOwnBox()
    {
        QmlShell& s = start();
        QPointer<QObject> older = open("Note", "first");
        QPointer<QObject> newer = open("Other", "second");
        // The older box's button is pressed while a newer overlay is open
        // (the boxes never block one another).
        QMetaObject::invokeMethod(part(older, "okayButton"), "clicked");
        QTRY_VERIFY(older.isNull());
        QVERIFY(!newer.isNull());
        QCOMPARE(s.overlays(), QList<QObject*>({newer.data()}));
        QVERIFY(newer->property("visible").toBool());

        // And an older status box's action closes that box, not the newer one.
        QPointer<QObject> status = open("Status for bob");
        QPointer<QObject> newest = open("Newest");
        // Emits the signal directly rather than clicking at a position, because the newest box
        // lies over this one and would get the click. The request must still carry bob, the name
        // of the box whose button it was.
        QMetaObject::invokeMethod(part(status, "blockButton"), "clicked");
        QCOMPARE(s.tableModel.calls.filter("requestFriendAction"), QStringList({"requestFriendAction(bob,,1,0)"}));
        QTRY_VERIFY(status.isNull());
        QCOMPARE(s.overlays(), QList<QObject*>({newer.data(), newest.data()}));
    }

    void messageText_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("shown");

        // Texts with the same title gather in one box. From this sender they are set apart by two
        // breaks, while the broadcasts further down are joined by one.
        QTest::newRow("two from Dovrane, an empty line between")
            << QStringList{"From Dovrane", "From Dovrane"} << QStringList{"one", "two"}
            << "one<br /><br />two";
        QTest::newRow("site text stays rich") << QStringList{"Server Notice"} << QStringList{"<b>Soon</b>\nback"}
                                              << "<b>Soon</b><br />back";
        // The friends window hands a broadcast over as its display text:
        // the member's markup escaped, the emoticons as pictures, which
        // the box shows keyed.
        QTest::newRow("a broadcast's display text shows as it came")
            << QStringList{"Broadcast from ann", "Broadcast from ann"}
            << QStringList{"&lt;b&gt;hi&lt;/b&gt; &amp; <img src=\"qrc:/10001.png\" width=\"24\" />", "again"}
            << "&lt;b&gt;hi&lt;/b&gt; &amp; <img src=\"image://zanPicture/10001.png\" width=\"24\" /><br />again";
        // Traced: each "<br />\n" becomes one break, so the first line ends with one. After
        // "chatting." one line feed is taken in by the break and the second makes a break of its
        // own, giving two before "end".
        QTest::newRow("a line feed after a break is the same break")
            << QStringList{"Status for bob"} << QStringList{"bob<br />\nis just chatting.<br />\n\nend"}
            << "bob<br />is just chatting.<br /><br />end";
    }
    void messageText()
    {
        QFETCH(QStringList, titles);
        QFETCH(QStringList, messages);
        QFETCH(QString, shown);
        QmlShell& s = start();
        for (int i = 0; i < titles.size(); ++i)
            s.call("showAlertWindow", {messages[i], titles[i]});
        // Two calls under one title must leave a single overlay, otherwise the joined text could
        // not be checked.
        QCOMPARE(s.overlays().size(), 1);
        QObject* box = s.overlays().first();
        QCOMPARE(part(box, "messageText")->property("text").toString(), shown);
        QCOMPARE(part(box, "messageText")->property("textFormat").toInt(), int(Qt::RichText));
    }

    // A broadcast as the friends window hands it over: its display text,
    // with the emoticon of ":)" as our picture. The box shows the picture,
    // and never its key colour.
    void broadcastEmoticonIsKeyed()
    {
        QmlShell& s = start();
        // Declared after the shell is started, so it is destroyed before cleanup() deletes the
        // root it points to.
        ZANMobileFriends window;
        // The macros must be loaded and the picture option set before chatDisplayText runs, or
        // ":)" would stay plain text.
        window.loadIconMacroList();
        window.chatOptions = 0x10; // emoticons as pictures
        window.setQMLInterface(s.root());
        window.callRoot("showAlertWindow", {window.chatDisplayText("hello :) all"), "Broadcast from ann"});
        QCOMPARE(s.overlays().size(), 1);
        const QRectF message = s.sceneRect(part(s.overlays().first(), "messageText"));
        QImage shot;
        // Each poll grabs a new picture into shot, since the emoticon may appear some frames after
        // the text. The key colour is then looked for in that same last grab, where the emoticon
        // is known to be drawn.
        QTRY_VERIFY_WITH_TIMEOUT(pixelsIn(shot = s.grab(QStringLiteral("broadcast.png")), message, colourful) > 20,
                                 10000);
        QCOMPARE(pixelsIn(shot, message, keyColoured), 0);
    }

    // A member's status as the lobby page opens it: the table model's text,
    // the name escaped there and each line ended by "<br />", reads in the
    // box as the table model wrote it.
    void statusOfAMemberShowsAsWritten()
    {
        start();
        ZANTableIndex tables(2);
        tables.population().addtoLobbyList(PlayerItem(501, "a&b<i>", "", 16, 0, 3, 3, 0));
        // The seat is given as -1, and the text below reports it as kibitzing at seat 1.
        tables.population().addUserToTable(501, 3, -1);
        const QString text = tables.generateTableList(QStringLiteral("a&b<i>"));
        QObject* box = open(QStringLiteral("Status for a&b<i>"), text);
        const QString shown = part(box, "messageText")->property("text").toString();
        // The name is escaped exactly once. If the box escaped it again, "&amp;" would read
        // "&amp;amp;" and the member would see the entities.
        QCOMPARE(shown, QStringLiteral("a&amp;b&lt;i&gt;<br />kibitzes at table 3, seat 1<br />"));
    }

    void appendedTextGrowsScrollRange()
    {
        QmlShell& s = start();
        QObject* box = open("From Dovrane", "line");
        QQuickItem* flick = part(box, "messageFlick");
        const qreal before = flick->property("contentHeight").toReal();
        for (int i = 0; i < 30; ++i)
            s.call("showAlertWindow", {QStringLiteral("line %1").arg(i), "From Dovrane"});
        QCOMPARE(s.overlays().size(), 1);
        // Each of the 30 additions brings a break, an empty line and its text, so one line grows
        // to about 61. Ten times the first height leaves ample room for margins and spacing.
        QVERIFY(flick->property("contentHeight").toReal() > before * 10);
        QVERIFY(flick->property("contentHeight").toReal() > flick->height());
        QVERIFY(flick->property("clip").toBool() || part(box, "messageArea")->clip());
    }

    void boxDoesNotBlockWhatIsBeside()
    {
        QmlShell& s = start();
        s.root()->setProperty("bannerVisible", false);
        s.siteModel.addRoom("Main", "2140", "Vodizezo2", "10.0.0.5", 1, 12, "p");
        s.siteModel.addRoom("Spare", "2141", "Vodizezo2", "10.0.0.6", 1, 2, "q");
        s.siteModel.blockedAnswers[2140] = "1"; // each entry attempt opens one more alert
        s.siteModel.blockedAnswers[2141] = "1";
        QObject* box = open("Note");
        // The rows are created some time after the rooms are added, and the rectangles below need
        // both to exist.
        QTRY_VERIFY(s.item("row1"));
        const QRectF frame = s.sceneRect(part(box, "frame"));
        const QRectF title = s.sceneRect(part(box, "titleBar"));
        const QRectF main = s.sceneRect(s.item("row0"));
        const QRectF spare = s.sceneRect(s.item("row1"));
        // This check and the next make sure the clicks mean something: the first room must lie
        // behind the title bar and the second behind the frame's left edge.
        QVERIFY(main.contains(QPointF(400, title.center().y())));
        QVERIFY(frame.contains(QPointF(frame.left() + 1, spare.center().y())));

        // Beside the frame, on its red edge and on the title bar, clicks reach the rooms.
        s.click(QPointF(20, spare.center().y()));
        QCOMPARE(s.siteModel.calls.filter("callGame("), QStringList({"callGame(2141,Vodizezo2,10.0.0.6)"}));
        s.click(QPointF(frame.left() + 1, spare.center().y()));
        // Counts add up over the test: one click beside the frame and one on its edge make two for
        // this room.
        QCOMPARE(s.siteModel.count("callGame(2141"), 2);
        s.click(QPointF(400, title.center().y()));
        QCOMPARE(s.siteModel.count("callGame(2140"), 1);

        // The message area takes the pointer.
        QObject* newest = s.overlays().last();
        // Each of the three entry attempts opened another alert, so the newest box is on top and
        // is the one that gets this click. The total must stay at 3.
        s.click(s.sceneRect(part(newest, "messageArea")).center());
        QCOMPARE(s.siteModel.count("callGame("), 3);
    }

    void screenshotsOfBothSizes_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSizeF>("frameSize");
        QTest::newRow("plain box") << "Note" << "messagebox-small.png" << QSizeF(800 / 1.5, 700 / 1.2);
        QTest::newRow("status box") << "Status for bob" << "messagebox-large.png" << QSizeF(760, 665);
    }
    void screenshotsOfBothSizes()
    {
        QFETCH(QString, title);
        QFETCH(QString, file);
        QFETCH(QSizeF, frameSize);
        QmlShell& s = start();
        QObject* box = open(title, "A message long enough to wrap over more than one line of the box.");
        const QImage shot = s.grab(file);
        // The grab has the size of the window, so scene coordinates can be used directly as pixel
        // positions below.
        QCOMPARE(shot.size(), QSize(800, 700));

        const QRectF frame = s.sceneRect(part(box, "frame"));
        const QRectF titleBar = s.sceneRect(part(box, "titleBar"));
        const QRectF message = s.sceneRect(part(box, "messageArea"));
        const QRectF okay = s.sceneRect(part(box, "okayButton"));
        QCOMPARE(frame.size(), frameSize);
        QVERIFY((frame.center() - QPointF(400, 350)).manhattanLength() <= 1); // centred to whole pixels
        // The frame's red edge is two pixels wide, which explains this offset, the width less 4,
        // and the pixel samples taken one pixel inside.
        QCOMPARE(titleBar.topLeft(), frame.topLeft() + QPointF(2, 2));
        QCOMPARE(titleBar.width(), frame.width() - 4);
        QCOMPARE(message.top(), titleBar.bottom() + 2);
        QCOMPARE(message.width(), frame.width() - 4);
        QCOMPARE(okay.bottom(), frame.bottom());
        QCOMPARE(okay.width(), frame.width());

        // Red frame edge, black title bar, white message area, grey button.
        const int midX = int(frame.center().x());
        QVERIFY(near(shot.pixel(int(frame.left()) + 1, int(message.center().y())), Qt::red, 2));
        QVERIFY(near(shot.pixel(midX, int(frame.top()) + 1), Qt::red, 2));
        // Sampled close to the left side, away from the title's letters; the message area is
        // sampled in its lower right corner for the same reason.
        QVERIFY(near(shot.pixel(int(frame.left()) + 4, int(titleBar.center().y())), Qt::black, 2));
        QVERIFY(near(shot.pixel(int(message.right()) - 3, int(message.bottom()) - 3), Qt::white, 2));
        // The button shades from #ccc at the top to #aaa at the bottom. The samples lie about
        // three pixels inside, so the tolerance of 16 allows for the shading already passed.
        QVERIFY(near(shot.pixel(int(okay.left()) + 4, int(okay.top()) + 3), QColor("#ccc"), 16));
        QVERIFY(near(shot.pixel(int(okay.left()) + 4, int(okay.bottom()) - 3), QColor("#aaa"), 16));
        // Outside the frame the page shows through (the login banner's felt).
        QVERIFY(near(shot.pixel(int(frame.left()) / 2, 110), QColor(18, 96, 58), 6));
        if (title.startsWith("Status for ")) {
            const QRectF friendButton = s.sceneRect(part(box, "friendButton"));
            const QRectF ignoreButton = s.sceneRect(part(box, "ignoreButton"));
            // From here the rows are checked to stack without gaps: friend, ignore, okay, with two
            // pixels only between the message and the first row.
            QCOMPARE(message.bottom() + 2, friendButton.top());
            QCOMPARE(friendButton.bottom(), ignoreButton.top());
            QCOMPARE(ignoreButton.bottom(), okay.top());
            QVERIFY(near(shot.pixel(int(friendButton.left()) + 4, int(friendButton.top()) + 3), QColor("#ccc"), 16));
        }
    }

    void aboutPageLayout()
    {
        QmlShell& s = start();
        s.root()->setProperty("aboutMobileString", "The <i>site's</i> own words.\nSecond line.");
        s.call("moveToAboutMobile", {-1});
        QQuickItem* about = s.currentPage();
        // Waits until the page has come to rest at the left edge; rectangles and pixels taken
        // while it moves would be off.
        QTRY_COMPARE(s.sceneRect(about).left(), 0.0);
        const QImage shot = s.grab("about.png");

        QQuickItem* titleText = QmlShell::findItem(about, "titleText");
        QCOMPARE(titleText->property("text").toString(), QStringLiteral("About Mobile Vodizezo2<br /> Version 05.04.004"));
        QCOMPARE(titleText->property("textFormat").toInt(), int(Qt::RichText));
        // The site's markup is kept and only the line feed is turned into a break, as in the
        // message box.
        QCOMPARE(QmlShell::findItem(about, "bodyText")->property("text").toString(),
                 QStringLiteral("The <i>site's</i> own words.<br />Second line."));
        // The two-line title: the strip is twice as high as its text.
        const QRectF strip = s.sceneRect(QmlShell::findItem(about, "titleStrip"));
        const QRectF body = s.sceneRect(QmlShell::findItem(about, "body"));
        const QRectF okay = s.sceneRect(QmlShell::findItem(about, "okayButton"));
        QCOMPARE(strip.height(), titleText->height() * 2);
        // Proves that the break in the title is really drawn: a single line would be about one
        // font height, two lines about twice that.
        QVERIFY(titleText->height() > 1.5 * QFontMetricsF(titleText->property("font").value<QFont>()).height());
        QCOMPARE(strip.topLeft(), QPointF(10, 10));
        QCOMPARE(strip.right(), 790.0);
        QCOMPARE(body.top(), strip.bottom() + 10);
        QCOMPARE(body.bottom(), okay.top() - 10);
        QCOMPARE(okay.bottom(), 700.0);
        QCOMPARE(okay.width(), 800.0);

        // Felt between the parts, the body's white over it, grey button.
        QVERIFY(near(shot.pixel(400, int(body.bottom()) + 5), QColor(18, 96, 58), 6));
        // The body is white at nine tenths over the felt. For red that is 229.5 + 1.8, so 231;
        // green comes to 239 and blue to 235. The point lies 30 pixels in from the corner, clear
        // of border and text.
        QVERIFY(near(shot.pixel(int(body.right()) - 30, int(body.bottom()) - 30),
                     QColor(int(0.9 * 255 + 0.1 * 18), int(0.9 * 255 + 0.1 * 96), int(0.9 * 255 + 0.1 * 58)), 6));
        QVERIFY(near(shot.pixel(int(body.left()) + 1, int(body.center().y())), QColor("#888"), 20));
        QVERIFY(near(shot.pixel(400, int(okay.top()) + 4), QColor("#ccc"), 16));
    }
};

// The moc include has to follow, because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
