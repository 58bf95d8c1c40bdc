// No page of the stack is out of the member's reach when the pages under
// it change, on the real pages (the bench's header says which):
// - a chat that arrives over a prompt, flag, about or options page waits,
//   listed, until he is done with it;
// - a table goes with its game page and its game's own pages, the room
//   with its lobby page: the member is shown the lobby, or the listings,
//   from any page but a prompt, flag, about or options page, which stays
//   until its own button closes it;
// - a new game at a table that went waits under the about or options page
//   its old game page left, and shows when that page closes.
// After every step the stack's account holds.

#include "pagestackbench.h"

#include <QtTest>

using pagestack::kMine;
using pagestack::member;

class TestPagesThatGo : public PageStackBench
{
    Q_OBJECT


private slots:
    void initTestCase() { setUpCase(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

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

};

QTEST_MAIN(TestPagesThatGo)
#include "tst_pagesthatgo.moc"
