// The friends window's widget window: its pages built at the first login and
// kept through later ones, the point sizes, the menu bar and its checks, the
// context menu by permission and row kind, the page toggles and the queues.

#include "friendswidgetsfixture.h"

// Checks the window's widgets at three depths: Initialize() alone for pages, fonts and queues, a
// PermitsWindow with a chosen permission word for the menus, and a full Session where requests
// must reach the server. Tests that need the logged-in state without a connection call
// InitializeLobby() instead of logging in. State is read through widgetPages() and menuActions(),
// whose button and action indexes follow the order of the texts checked here. Modal menus and
// dialogs are answered by a ModalAnswer set up before the call that opens them.
class TestFriendsWidgets : public FriendsWidgetsTestBase
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpRun(); }

    // Repeated before each data row, so a login in one row cannot leave the save option changed
    // for the next.
    void init() { settings.setSaveUserOption(true); }

    // The expected sizes fit a division with the fraction dropped: by 40 up to 1100, by 80 up to
    // 1400 and by 200 beyond. 1100 / 40 is 27.5 and gives 27, while one pixel more gives 1101 /
    // 80, that is 13.
    void pointSizeTable_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("points");
        QTest::newRow("800") << 800 << 20;
        QTest::newRow("1100, last of the narrow") << 1100 << 27;
        QTest::newRow("1101, first of the middle") << 1101 << 13;
        QTest::newRow("1400, last of the middle") << 1400 << 17;
        QTest::newRow("1401, first of the wide") << 1401 << 7;
        QTest::newRow("1920") << 1920 << 9;
        QTest::newRow("2560") << 2560 << 12;
    }

    void pointSizeTable()
    {
        QFETCH(int, width);
        QFETCH(int, points);
        QCOMPARE(ZANMobileFriends::pointSizeForWidth(width), points);
    }

    // Initialize() alone must build both pages, with no login. The order of the buttons checked
    // here matters, since handlers and tests reach them by index.
    void pagesAreBuiltWithTheirControls()
    {
        ZANMobileFriends window;
        window.Initialize();
        // The size comes from the screen the test runs on, so the expected value is worked out
        // from the same width instead of being fixed.
        const int width = window.screen()->availableGeometry().width();
        QCOMPARE(window.widgetPointSize, ZANMobileFriends::pointSizeForWidth(width));
        const auto& pages = window.widgetPages();
        QVERIFY(pages.stack);
        QCOMPARE(pages.stack->count(), 2);
        QCOMPARE(pages.stack->currentIndex(), 0);
        QCOMPARE(window.windowTitle(), QString("Orvane Friends"));
        // Half the available height; the titled boxes at the window's size.
        QCOMPARE(window.height(), window.screen()->availableGeometry().height() / 2);
        for (QGroupBox* box : {pages.timestampsBox, pages.showInChatBox, pages.customFontsBox})
            QCOMPARE(box->font().pointSize(), window.widgetPointSize);
        // Building the pages must not show the window.
        QVERIFY(!window.isVisible());

        // Positions 0 to 4 are used as fixed indexes elsewhere: 0 switches between chats and
        // friends, 1 opens the roster buttons, 3 logs in and 4 logs out.
        QStringList top;
        for (ZANPushButton* button : pages.topButtons)
            top << button->text();
        QCOMPARE(top, (QStringList{"See Chats", "Edit Friends", "Settings", "Login", "Logout"}));
        QStringList roster;
        for (ZANPushButton* button : pages.rosterButtons)
            roster << button->text();
        QCOMPARE(roster, (QStringList{"Add a new Friend", "Block a Player", "Ignore a Player", "Remove all Friends",
                                      "Remove all Blocked", "Remove all Ignored"}));
        // isHidden() reports an explicit hide even though the window itself has not been shown.
        QVERIFY(pages.rosterButtonsBox->isHidden());
        QVERIFY(window.chatTree.isHidden());
        QCOMPARE(pages.rosterButtonsBox->objectName(), QString("ButtonsBox"));

        // Option buttons by group: text, saved value, exclusive choice.
        const QList<QPair<short, QStringList>> groups{
            {1, {"Online", "Busy", "Do Not Disturb", "Appear Offline"}},
            {2, {"Show Only Online", "Sound for All Chats", "Announce Friend Online", "Block All Broadcasts",
                 "Online to Friends Only"}},
            {3, {"Emoticons", "Clickable URLs", "Exit and Entries", "Table Exit and Entries"}},
            {4, {"OFF", "Date and Time", "Time Only"}},
            {5, {"Player's Colors", "Player's Fonts"}}};
        for (const auto& group : groups) {
            QStringList texts;
            QList<int> values;
            // Takes this window's buttons out of the list that all windows share, so a button left
            // by another window cannot upset the counts.
            for (ZANOptionsButton* button : ownButtons(&window, group.first)) {
                texts << button->text();
                values << button->savedValue();
            }
            QCOMPARE(texts, group.second);
            // Saved values are the button's position, except in the status group, where they are
            // the status numbers 16 to 19.
            QList<int> expectedValues;
            for (int i = 0; i < group.second.size(); ++i)
                expectedValues << (group.first == 1 ? 16 + i : i);
            QCOMPARE(values, expectedValues);
        }
        QCOMPARE(pages.showInChatBox->title(), QString("Show in Chat"));
        QCOMPARE(pages.timestampsBox->title(), QString("Timestamps"));
        QCOMPARE(pages.customFontsBox->title(), QString("Custom Font and Colors"));

        // The row number is what the low four bits of the chat options store, so the order of the
        // sizes is part of the format: row 4 means 12 points and row 6 means 18.
        QStringList sizes;
        for (int i = 0; i < pages.sizeList->count(); ++i)
            sizes << pages.sizeList->item(i)->text();
        QCOMPARE(sizes, (QStringList{"8", "9", "10", "11", "12", "14", "18"}));
        QCOMPARE(pages.fontList->count(), 17);
        // Row 9 is the first font of the second table, so this catches the two tables being joined
        // in the wrong place.
        QCOMPARE(pages.fontList->item(9)->text(), QString("Times New Roman"));
        QCOMPARE(pages.styleList->count(), 4);
        QCOMPARE(window.sampleLabel.text(), QString("AaBbYyZz01234567890"));

        window.goSettings();
        QCOMPARE(pages.stack->currentIndex(), 1);
        window.returnToMain();
        QCOMPARE(pages.stack->currentIndex(), 0);
    }

    // The size row is the low four bits of the options: 0x114 gives 4. The list has seven rows, 0
    // to 6, so 7 and 15 have no row and leave nothing selected.
    void sizeRowSelectedAtTheFirstBuild_data()
    {
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("row");
        QTest::newRow("row 0") << 0x110 << 0;
        QTest::newRow("row 4 is 12 points") << 0x114 << 4;
        QTest::newRow("row 6") << 0x6 << 6;
        QTest::newRow("7 selects none") << 0x7 << -1;
        QTest::newRow("15 selects none") << 0xF << -1;
    }

    void sizeRowSelectedAtTheFirstBuild()
    {
        QFETCH(int, options);
        QFETCH(int, row);
        ZANMobileFriends window;
        // The word has to be in place before Initialize(), because the row is chosen while the
        // list is being built.
        window.chatOptions = uint16_t(options);
        window.Initialize();
        QCOMPARE(window.widgetPages().sizeList->currentRow(), row);
        if (row == 4)
            QCOMPARE(window.widgetPages().sizeList->currentItem()->text(), QString("12"));
    }

    // Unlike the first build, a report with a row past the end selects row 0 rather than none. The
    // font row comes from the bits above the colour: 0x28000000 is font 40, past the 17 fonts,
    // while 0x10000000 is 16, the last one.
    void chatOptionReportsSelectTheirRows_data()
    {
        QTest::addColumn<uint32_t>("font");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("sizeRow");
        QTest::addColumn<int>("fontRow");
        QTest::newRow("size 3, font 2") << 0x02000000u << 0x13 << 3 << 2;
        QTest::newRow("size 15 is past the list") << 0x10000000u << 0xF << 0 << 16;
        QTest::newRow("font 40 is past the list") << 0x28000000u << 0x5 << 5 << 0;
    }

    void chatOptionReportsSelectTheirRows()
    {
        QFETCH(uint32_t, font);
        QFETCH(int, options);
        QFETCH(int, sizeRow);
        QFETCH(int, fontRow);
        ZANMobileFriends window;
        window.Initialize();
        // The receiving handler is called directly, so no connection is needed.
        window.Rcv_SetChatOptions(font, uint16_t(options));
        // Both words are kept just as they came, even where the row they name does not exist and
        // the list shows row 0.
        QCOMPARE(window.chatTextColor, font);
        QCOMPARE(int(window.chatOptions), options);
        QCOMPARE(window.widgetPages().sizeList->currentRow(), sizeRow);
        QCOMPARE(window.widgetPages().fontList->currentRow(), fontRow);
    }

    // Each login keeps the pages of the first: every button is listed once
    // and connected once (one click, one request), and nothing freed stays
    // anywhere (the sanitizers watch the whole run).
    void threeLoginsInARow()
    {
        Session s;
        // Lives outside the inner block so that it outlasts the window; a QPointer turns null when
        // its object is destroyed, which is checked at the end.
        QPointer<ZANOptionsButton> busy;
        {
            ZANMobileFriends window;
            // The requests one login is expected to see: the busy status from the button, then the
            // removal of all ignored players from the confirmed dialog.
            const QJsonArray each = joined({ownStatus(17), list({toServer(0x881, QJsonArray{"me", 4})})});
            QVERIFY2(logIn(s, window, each, kFriendsGrant, 3), s.peer.errors().constData());
            // A copy, not a reference. A reference would follow the window's own record, and the
            // comparisons in the loop would compare it with itself.
            const auto pagesAtFirst = window.widgetPages();
            QWidget* central = window.centralWidget();
            // Round 0 uses the login that logIn() has already made; rounds 1 and 2 log out and in
            // again by two different ways.
            for (int login = 0; login < 3; ++login) {
                if (login == 1) {
                    window.logout();
                    QVERIFY(!window.isLoggedIn());
                    QVERIFY(window.widgetPages().topButtons[4]->isHidden());
                    QVERIFY2(logInAgain(s, window), s.peer.errors().constData());
                } else if (login == 2) {
                    // The last one through the page's own "Login" button.
                    window.logout();
                    QVERIFY(!window.widgetPages().topButtons[3]->isHidden());
                    // Drops the calls recorded during the earlier login, so the wait below starts
                    // from an empty record.
                    s.root.calls.clear();
                    // The answer has to stay alive through the click, since the login dialog opens
                    // and is dealt with inside it.
                    auto answer = answerLogin();
                    window.widgetPages().topButtons[3]->click();
                    QVERIFY(answer->fired);
                    // qWaitFor() keeps the event loop running while it waits, which the replies
                    // need in order to be handled.
                    const bool answered = QTest::qWaitFor([&] { return ready(s.root); }, kWaitMs);
                    QVERIFY2(answered, s.peer.errors().constData());
                }
                QCOMPARE(window.centralWidget(), central);
                QCOMPARE(window.widgetPages().stack, pagesAtFirst.stack);
                QCOMPARE(window.widgetPages().statusButtons[1], pagesAtFirst.statusButtons[1]);
                // Buttons per group, from 1 to 5. Pages built a second time would list theirs
                // again, for example 8 status buttons instead of 4.
                const int counts[5] = {4, 5, 4, 3, 2};
                for (short group = 1; group <= 5; ++group)
                    QCOMPARE(ownButtons(&window, group).size(), counts[group - 1]);
                QCOMPARE(window.widgetPages().stack->currentIndex(), 0);

                busy = window.widgetPages().statusButtons[1];
                // A button connected twice would send two requests for this one click, and the
                // peer expects one.
                busy->click();
                ModalAnswer yes(named("areYouSureDialog"), [](QWidget* d) { pressOk(d); });
                window.removeAllIgnored();
                QVERIFY(yes.fired);
                // The requests have to be in before the next round logs out, or the connection
                // could close on them.
                const bool arrived = QTest::qWaitFor([&] { return allArrived(s.root); }, kWaitMs);
                QVERIFY2(arrived, s.peer.errors().constData());
            }
            window.logout();
            QVERIFY(s.peer.finished(kWaitMs));
            QVERIFY2(s.peer.passed(), s.peer.errors().constData());
            // One closed connection for each of the three logins.
            QCOMPARE(s.peer.notes("closed").size(), 3);
        }
        // The window took its buttons with it.
        QVERIFY(!busy);
        // The shared list outlives the window, so a button still in it would be a dangling pointer
        // for the next window that goes through its group.
        for (short group = 1; group <= 5; ++group)
            QCOMPARE(buttonList.value(group).size(), 0);
    }

    // In the expected lists " (off)" marks a disabled entry and "-" a separator. A group row opens
    // a dialog instead of a menu and is written as "chooser:" with the chosen group.
    void popupEntries_data()
    {
        QTest::addColumn<uint32_t>("permits");
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("chatting");
        QTest::addColumn<QStringList>("entries");
        const QStringList player{"Where is this friend", "&Remove Friend", "Block Friend", "Ignore Friend",
                                 "Talk to a Friend", "Add a New Friend ", "Delete Group..."};
        QStringList noWhereIs = player;
        noWhereIs[0] += " (off)";
        // The first entry is enabled when the whole permission word is above 254, so 254 and 255
        // are the two sides of the limit.
        QTest::newRow("player, 254: no where-is") << 254u << "Bob" << false << noWhereIs;
        QTest::newRow("player, 255") << 255u << "Bob" << false << player;
        QStringList broadcasts = player;
        broadcasts << "-" << "Broadcast to All Friends";
        // 0x1FF is 255 with bit 0x100 added, the bit that brings the broadcast to friends and the
        // separator before it.
        QTest::newRow("player, friends broadcasts") << 0x1FFu << "Bob" << false << broadcasts;
        QStringList all = broadcasts;
        all << "Broadcast to a Group" << "Broadcast to all";
        QTest::newRow("player, every broadcast") << 0x080001FFu << "Bob" << false << all;
        // The word is read as one unsigned number: this one is above 254.
        QStringList site = player;
        // Bit 0x08000000 brings the group and site broadcasts. The separator belongs to the
        // friends broadcast, so none appears here.
        site << "Broadcast to a Group" << "Broadcast to all";
        QTest::newRow("player, site broadcast alone") << 0x08000000u << "Bob" << false << site;
        QStringList chatting = player;
        // Position 6 is "Delete Group...", so the chat entry lands just before it.
        chatting.insert(6, "Add To Chat");
        QTest::newRow("player while chatting") << 255u << "Bob" << true << chatting;
        QStringList blocked = player;
        blocked[2] = "Unblock Friend";
        QTest::newRow("blocked player") << 255u << "Ed" << false << blocked;
        QStringList ignored = player;
        ignored[3] = "Unignore Friend";
        QTest::newRow("ignored player") << 255u << "Fay" << false << ignored;
        QTest::newRow("friends heading") << 255u << "Orvane Friends" << false
                                         << QStringList{"Add a New Friend ", "Remove all Friends"};
        QTest::newRow("blocked heading") << 255u << "Blocked Players" << false
                                         << QStringList{"Add a New Blocked Player ", "Remove all Blocked Players"};
        QTest::newRow("ignored heading") << 255u << "Ignore In Lobby" << false
                                         << QStringList{"Ignore a new Player ", "Remove all Ignored Players"};
        // A group row opens the group chooser with that group chosen.
        QTest::newRow("group row") << 255u << "Work" << false << QStringList{"chooser:Work"};
        // Rows from here on expect no menu: an unknown heading, a row without text, no current
        // row, and a logged-out window.
        QTest::newRow("another heading") << 255u << "Elsewhere" << false << QStringList{};
        QTest::newRow("an empty row under a group") << 255u << "" << false << QStringList{};
        QTest::newRow("no current row") << 255u << "<none>" << false << QStringList{};
        QTest::newRow("logged out") << 255u << "Bob" << false << QStringList{"<logged out>"};
    }

    // Builds the tree, picks the row and the state, then opens the pop-up menu and records what it
    // offers without running an entry.
    void popupEntries()
    {
        QFETCH(uint32_t, permits);
        QFETCH(QString, row);
        QFETCH(bool, chatting);
        QFETCH(QStringList, entries);
        PermitsWindow window;
        window.permits = permits;
        window.Initialize();
        fillTree(window);
        // InitializeLobby() puts the window in the logged-in state without a connection; leaving
        // it out is what makes the logged-out case.
        if (entries != QStringList{"<logged out>"})
            window.InitializeLobby();
        if (row == "Elsewhere") {
            auto* other = new QTTreeWidgetItem();
            other->setText(0, "Elsewhere");
            // A top-level row that is none of the three known headings. The tree takes ownership
            // of it, so it is not deleted here.
            window.friendsTree.addTopLevelItem(other);
        }
        if (row.isEmpty()) {
            auto* empty = new QTTreeWidgetItem();
            // Placed under the group "Pals" so that the missing text, not the position in the
            // tree, is what sets it apart from a player row.
            rowNamed(window.friendsTree, "Pals")->addChild(empty);
            window.friendsTree.setCurrentItem(empty);
        } else if (row != "<none>") {
            window.friendsTree.setCurrentItem(rowNamed(window.friendsTree, row));
        }
        // An open chat with another player, Ann, is what adds "Add To Chat" to Bob's menu. The
        // check at the end makes sure the chat really counts as open before the menu is built.
        if (chatting) {
            window.chatTracker.openNewChatWindow(PlayerItem(0x51, "Ann", "Pals", 16, 0, 0, 3, 0),
                                                 ChatIndexType(0x51, 0));
            window.chatTracker.showChat(ChatIndexType(0x51, 0));
            QVERIFY(window.currentlyChatting());
        }
        QStringList seen;
        // Accepts the menu as well as the group chooser, so a row that opens the wrong one of the
        // two fails on its entries rather than waiting for an answer.
        ModalAnswer answer(
            [](QWidget* w) { return qobject_cast<QMenu*>(w) || w->objectName() == "groupNameDialog"; },
            [&](QWidget* w) {
                if (auto* menu = qobject_cast<QMenu*>(w)) {
                    seen = entriesOf(menu);
                    // Closing the menu ends its modal run and lets doPopupMenu() return; no entry
                    // is chosen.
                    menu->close();
                    return;
                }
                seen << "chooser:" + w->findChild<QComboBox*>("groupChoice")->currentText();
                // The chooser is cancelled once its group has been read, so nothing is carried out
                // on that group.
                pressOk(w, false);
            });
        window.doPopupMenu(QPoint(5, 5));
        // With nothing to offer, the call must return without having opened anything, so the
        // answer must not have been used.
        if (entries == QStringList{"<logged out>"} || entries.isEmpty()) {
            QVERIFY(!answer.fired);
            return;
        }
        QVERIFY(answer.fired);
        QCOMPARE(seen, entries);
    }

    // A chosen entry runs its action: over loopback, with the server's own
    // permission word.
    void popupEntryRunsItsAction()
    {
        Session s;
        ZANMobileFriends window;
        // The one request expected, 0x855, names player 0x52, whose row is made current below.
        QVERIFY2(logIn(s, window, list({toServer(0x855, QJsonArray{0x52})})), s.peer.errors().constData());
        fillTree(window);
        window.friendsTree.setCurrentItem(rowNamed(window.friendsTree, "Bob"));
        // Kept for the check after the menu has closed. The word 0xB1 is 177, which is not above
        // 254, so the first entry must be disabled.
        QStringList seen;
        ModalAnswer answer([](QWidget* w) { return qobject_cast<QMenu*>(w) != nullptr; },
                           [&](QWidget* w) {
                               auto* menu = static_cast<QMenu*>(w);
                               seen = entriesOf(menu);
                               for (QAction* action : menu->actions()) {
                                   if (action->text() == "Block Friend") {
                                       // The entry is made active and chosen with Return, the way
                                       // a user at the keyboard would, so the menu closes and
                                       // triggers the action itself.
                                       menu->setActiveAction(action);
                                       QTest::keyClick(menu, Qt::Key_Return);
                                   }
                               }
                           });
        window.doPopupMenu(QPoint(5, 5));
        QVERIFY(answer.fired);
        // The friends grant is 0xB1: above 254 but no broadcasts.
        QCOMPARE(seen.first(), QString("Where is this friend (off)"));
        finish(s, window);
    }

    // Lists the menus as they stand right after GenerateMenus(), before updateMenus() has run.
    // "Where is", "Remove" and "Announce" are therefore off whatever the permission word, and "
    // [x]" marks a checked option.
    void menuBar_data()
    {
        QTest::addColumn<uint32_t>("permits");
        QTest::addColumn<uint32_t>("options");
        QTest::addColumn<QStringList>("friendsMenu");
        QTest::addColumn<QStringList>("optionsMenu");
        // The broadcast entries come between head and tail, so each row adds just the part its
        // permission bits bring.
        const QStringList head{"Where is this friend (off)", "&Remove Friend (off)", "Talk to a friend",
                               "Add a New Friend ", "Delete Group..."};
        const QStringList tail{"-", "-", "Log&out", "&Login", "-", "E&xit"};
        const QStringList plainOptions{"Show Only Online", "Sound for All Chats", "Announce Friend Online (off)",
                                       "Block All Broadcasts", "Online to Friends Only (off)"};
        QTest::newRow("no broadcasts") << 0xB1u << 0u << head + tail << plainOptions;
        QTest::newRow("friends broadcast")
            << 0x1B1u << 0u << head + QStringList{"-", "Broadcast to All Friends"} + tail << plainOptions;
        QTest::newRow("every broadcast")
            << 0x080001B1u << 0u
            << head + QStringList{"-", "Broadcast to All Friends", "Broadcast to a Group", "Broadcast to all"} + tail
            << plainOptions;
        // 0x48000 is 0x40000 for blocked broadcasts plus 0x8000 for online to friends only. The
        // second shows its check although the entry is disabled. As in the pop-up menu, the site
        // bit alone brings no separator before the broadcasts.
        QTest::newRow("site broadcast alone, options checked")
            << 0x08000000u << 0x48000u << head + QStringList{"Broadcast to a Group", "Broadcast to all"} + tail
            << QStringList{"Show Only Online", "Sound for All Chats", "Announce Friend Online (off)",
                           "Block All Broadcasts [x]", "Online to Friends Only (off) [x]"};
    }

    // Reads the bar back as titles and entries, then builds it again to see that the old menus are
    // gone.
    void menuBar()
    {
        QFETCH(uint32_t, permits);
        QFETCH(uint32_t, options);
        QFETCH(QStringList, friendsMenu);
        QFETCH(QStringList, optionsMenu);
        PermitsWindow window;
        window.permits = permits;
        window.systemOptions = options;
        window.Initialize();
        window.GenerateMenus();
        QStringList titles;
        QList<QMenu*> menus;
        for (QAction* action : window.menuBar()->actions()) {
            titles << action->text();
            menus << action->menu();
        }
        QCOMPARE(titles, (QStringList{"&Friends", "Status", "Options", "Help"}));
        QCOMPARE(entriesOf(menus[0]), friendsMenu);
        QCOMPARE(entriesOf(menus[1]), (QStringList{"Online", "Busy", "Do Not Disturb", "Appear Offline"}));
        QCOMPARE(entriesOf(menus[2]), optionsMenu);
        QCOMPARE(entriesOf(menus[3]), QStringList{"About OrvaneGames"});
        QCOMPARE(window.menuActions().exit->shortcut(), QKeySequence("Ctrl+Q"));
        // Built again, the bar holds the new menus only.
        window.GenerateMenus();
        // Still four titles; menus added beside the old ones would make eight.
        QCOMPARE(window.menuBar()->actions().size(), 4);
    }

    // "Where is" needs permission bit 0x80 and a current row that is not a heading; "Remove" needs
    // just the row. The pop-up menu asks for a word above 254 instead, so 0x80 enables the entry
    // here but not there.
    void updateMenus_data()
    {
        QTest::addColumn<uint32_t>("permits");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("whereIs");
        QTest::addColumn<bool>("remove");
        QTest::newRow("0x7F, a player") << 0x7Fu << "Bob" << false << true;
        QTest::newRow("0x80, a player") << 0x80u << "Bob" << true << true;
        QTest::newRow("255, a player") << 255u << "Bob" << true << true;
        QTest::newRow("255, a group") << 255u << "Pals" << true << true;
        QTest::newRow("255, a heading") << 255u << "Orvane Friends" << false << false;
        // 0x8000 is a large number without bit 0x80, so a comparison by size would wrongly pass
        // here.
        QTest::newRow("bit 0x80 above the low byte only") << 0x8000u << "Bob" << false << true;
    }

    // Checks that one call brings the menu actions and the page controls in line with the
    // permission word, the current row and both option words.
    void updateMenus()
    {
        QFETCH(uint32_t, permits);
        QFETCH(QString, current);
        QFETCH(bool, whereIs);
        QFETCH(bool, remove);
        PermitsWindow window;
        window.permits = permits;
        // 0x10000 for show only online plus 0x20000 for no sound; 0x80000 is clear, which means
        // announcing is on.
        window.systemOptions = 0x30000;
        window.chatOptions = 0x0E60;
        window.Initialize();
        fillTree(window);
        window.friendsTree.setCurrentItem(rowNamed(window.friendsTree, current));
        // The actions must exist before updateMenus() can set them, and the current row is chosen
        // first because two of them depend on it.
        window.GenerateMenus();
        window.updateMenus();
        const auto& actions = window.menuActions();
        QCOMPARE(actions.whereIs->isEnabled(), whereIs);
        QCOMPARE(actions.remove->isEnabled(), remove);
        // Without a login, logging in is the choice left open and logging out is not.
        QVERIFY(actions.login->isEnabled());
        QVERIFY(!actions.logout->isEnabled());
        // Announcing and online to friends only are both tied to bit 0x80; the first is checked on
        // its action, the second on its page button.
        QCOMPARE(actions.options[2]->isEnabled(), bool(permits & 0x80));
        QCOMPARE(window.widgetPages().siteOptionButtons[4]->isEnabled(), bool(permits & 0x80));
        // Show only online set; no sound set (unchecked); announce checked.
        QVERIFY(actions.options[0]->isChecked());
        QVERIFY(!actions.options[1]->isChecked());
        QVERIFY(actions.options[2]->isChecked());
        // Own status 0 (no connection) shows "Appear Offline".
        QVERIFY(actions.status[3]->isChecked());
        QVERIFY(window.widgetPages().statusButtons[3]->isSelected());
        // Chat options 0x0E60: URLs and exits, time only, colours and fonts.
        const auto& pages = window.widgetPages();
        // The 0x60 in 0x0E60 is 0x40 for URLs and 0x20 for exits, the two in the middle. Of the
        // rest, 0x200 is time only, 0x400 colours and 0x800 fonts.
        QList<bool> show;
        for (ZANOptionsButton* b : pages.showInChatButtons)
            show << b->isSelected();
        QCOMPARE(show, (QList<bool>{false, true, true, false}));
        QVERIFY(pages.timestampButtons[2]->isSelected());
        QVERIFY(!pages.timestampButtons[0]->isSelected());
        QVERIFY(pages.customFontButtons[0]->isSelected());
        QVERIFY(pages.customFontButtons[1]->isSelected());
    }

    // The style sheet turns the colour bytes round: 0x000000FF has red in its lowest byte and
    // becomes #FF0000. The second row's word is 0xCA00FF00, where 0xC0 is bold italic and 0x0A is
    // font row 10, Verdana; size row 6 is 18 points.
    void sampleFontFollowsTheWords_data()
    {
        QTest::addColumn<uint32_t>("font");
        QTest::addColumn<int>("options");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<int>("styleRow");
        QTest::addColumn<QString>("style");
        QTest::newRow("regular red") << 0x000000FFu << 0 << "Arial" << 8 << false << false << 0 << "color:#FF0000;";
        QTest::newRow("bold italic Verdana 18") << (0xC0000000u | (10u << 24) | 0x00FF00u) << 6 << "Verdana" << 18
                                                << true << true << 3 << "color:#00FF00;";
        QTest::newRow("italic Georgia 12") << (0x40000000u | (4u << 24)) << 4 << "Georgia" << 12 << false << true
                                           << 1 << "color:#000000;";
    }

    // Sets both words behind the window's back after the pages are built, so the sample and the
    // style row can change through setSampleFont() alone.
    void sampleFontFollowsTheWords()
    {
        QFETCH(uint32_t, font);
        QFETCH(int, options);
        QFETCH(QString, family);
        QFETCH(int, points);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(int, styleRow);
        QFETCH(QString, style);
        ZANMobileFriends window;
        window.Initialize();
        window.chatTextColor = font;
        window.chatOptions = uint16_t(options);
        window.setSampleFont();
        const QFont f = window.sampleLabel.font();
        QCOMPARE(f.family(), family);
        QCOMPARE(f.pointSize(), points);
        QCOMPARE(f.bold(), bold);
        QCOMPARE(f.italic(), italic);
        QCOMPARE(window.widgetPages().styleList->currentRow(), styleRow);
        QCOMPARE(window.sampleLabel.styleSheet(), style);
    }

    // The pattern has to match the whole text of a top-level row, in either case. Bob fits "b*"
    // but sits under a group, so the heading "Blocked Players" is the one found.
    void findItems_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("empty keeps the selection") << "" << QStringList{"Bob"};
        QTest::newRow("b* in either case, top level only") << "b*" << QStringList{"Blocked Players"};
        QTest::newRow("*in* whole text") << "*in*" << QStringList{"Ignore In Lobby"};
        QTest::newRow("no match clears") << "zz*" << QStringList{};
    }

    // Answers the input dialog with a wildcard pattern and reads which rows the tree has selected
    // afterwards.
    void findItems()
    {
        QFETCH(QString, pattern);
        QFETCH(QStringList, selected);
        ZANMobileFriends window;
        window.Initialize();
        fillTree(window);
        // A selection made beforehand tells the cases apart: an empty pattern keeps Bob, a match
        // replaces him, and no match leaves nothing selected.
        rowNamed(window.friendsTree, "Bob")->setSelected(true);
        QString title, label;
        ModalAnswer answer([](QWidget* w) { return qobject_cast<QInputDialog*>(w) != nullptr; },
                           [&](QWidget* w) {
                               auto* input = static_cast<QInputDialog*>(w);
                               title = input->windowTitle();
                               label = input->labelText();
                               input->setTextValue(pattern);
                               input->accept();
                           });
        window.findItems();
        QVERIFY(answer.fired);
        QCOMPARE(title, QString("Find Items"));
        QCOMPARE(label, QString("Text to find (including wildcards):"));
        QStringList seen;
        for (QTreeWidgetItem* row : window.friendsTree.selectedItems())
            seen << row->text(0);
        QCOMPARE(seen, selected);
    }

    // Follows the roster buttons through opening, closing and a logout, and checks which top
    // buttons show when logged in and when logged out.
    void editFriendsToggleAndLoginButtons()
    {
        ZANMobileFriends window;
        window.Initialize();
        const auto& pages = window.widgetPages();
        // Shown first, so that the toggle has a chat tree to hide.
        window.chatTree.show();
        window.toggleAddPlayersButton();
        QVERIFY(!pages.rosterButtonsBox->isHidden());
        QVERIFY(window.chatBox.isHidden());
        QVERIFY(window.chatTree.isHidden());
        QCOMPARE(pages.topButtons[1]->text(), QString("Hide Friends"));
        window.toggleAddPlayersButton();
        QVERIFY(pages.rosterButtonsBox->isHidden());
        QVERIFY(!window.chatBox.isHidden());
        QCOMPARE(pages.topButtons[1]->text(), QString("Edit Friends"));

        window.InitializeLobby();
        window.updateMenuButtons();
        QList<bool> hidden;
        for (ZANPushButton* b : pages.topButtons)
            hidden << b->isHidden();
        // Logged in, the login button (3) is the one hidden; after logout it is the one left.
        QCOMPARE(hidden, (QList<bool>{false, false, false, true, false}));
        // Opens the roster buttons again so that logout() finds them open and has to close them
        // and bring the chat box back.
        window.toggleAddPlayersButton();
        window.logout();
        hidden.clear();
        for (ZANPushButton* b : pages.topButtons)
            hidden << b->isHidden();
        QCOMPARE(hidden, (QList<bool>{true, true, true, false, true}));
        QVERIFY(pages.rosterButtonsBox->isHidden());
        QVERIFY(!window.chatBox.isHidden());
    }

    // The settings page's return label turns back to the main page with the
    // friends tree; the page keeps its other state.
    void returnLabelTurnsBack()
    {
        ZANMobileFriends window;
        window.Initialize();
        const auto& pages = window.widgetPages();
        // Sets the page up against the expected result: roster buttons open, chat tree shown,
        // friends tree hidden. The trees must swap back while the roster buttons stay open.
        window.toggleAddPlayersButton();
        window.chatTree.show();
        window.friendsTree.hide();
        window.goSettings();
        QCOMPARE(pages.stack->currentIndex(), 1);
        QCOMPARE(window.returnLabel.text(), QString("<--  Return to Friends"));
        // The event goes straight to the label, so the window does not have to be shown for it.
        QTest::mousePress(&window.returnLabel, Qt::LeftButton);
        QCOMPARE(pages.stack->currentIndex(), 0);
        QVERIFY(!window.friendsTree.isHidden());
        QVERIFY(window.chatTree.isHidden());
        QVERIFY(!pages.rosterButtonsBox->isHidden());
        QCOMPARE(pages.topButtons[1]->text(), QString("Hide Friends"));
    }

    // Cancelling the login dialog must leave a bar with the login entry alone, and page buttons
    // that cope with the status actions being gone.
    void reloginCancelledLeavesTheLoginMenu()
    {
        ZANMobileFriends window;
        window.Initialize();
        window.GenerateMenus();
        QPointer<QAction> oldStatus = window.menuActions().status[0];
        ModalAnswer cancel(named("myDialog"), [](QWidget* d) { pressOk(d, false); });
        QVERIFY(!window.relogin());
        QVERIFY(cancel.fired);
        const QList<QAction*> bar = window.menuBar()->actions();
        QCOMPARE(bar.size(), 1);
        QCOMPARE(bar[0]->text(), QString("&Friends"));
        QCOMPARE(entriesOf(bar[0]->menu()), QStringList{"&Login"});
        // The old menus took their actions with them; the stored pointer has to read as null,
        // because updateMenus() and the status buttons go through it.
        QVERIFY(!window.menuActions().status[0]);
        // The login pointer has to name the entry in the new menu, not the one that went with the
        // old bar.
        QCOMPARE(window.menuActions().login.data(), bar[0]->menu()->actions().first());
        // The status buttons still work with no action left to go through:
        // refused here (no connection), the marks show the known status.
        window.widgetPages().statusButtons[1]->click();
        QVERIFY(!window.widgetPages().statusButtons[1]->isSelected());
        QVERIFY(window.widgetPages().statusButtons[3]->isSelected());
    }

    // A protocol object that refuses to start: the login menu alone, the
    // logged-out buttons, and nothing left running.
    void reloginRefused()
    {
        RefusingWindow window;
        window.Initialize();
        // Puts the window in the logged-in state with full menus, so a refused start has something
        // to take back.
        window.InitializeLobby();
        window.GenerateMenus();
        auto answer = answerLogin();
        QVERIFY(!window.relogin());
        QVERIFY(answer->fired);
        // The refused protocol object must not be kept, or later calls would find one that never
        // started.
        QVERIFY(!window.friendsComm());
        QVERIFY(!window.isLoggedIn());
        const QList<QAction*> bar = window.menuBar()->actions();
        QCOMPARE(bar.size(), 1);
        QCOMPARE(entriesOf(bar[0]->menu()), QStringList{"&Login"});
        QVERIFY(window.widgetPages().topButtons[4]->isHidden());
        QVERIFY(!window.widgetPages().topButtons[3]->isHidden());
    }

    // Requests and data wait in two separate queues. Taking from an empty one is allowed and gives
    // 0 or a null string, so callers can read until they get that.
    void queuesAreFirstInFirstOut()
    {
        ZANMobileFriends window;
        QCOMPARE(int(window.getNextRequest()), 0);
        QCOMPARE(window.getNextQueuedData(), QString());
        window.addQueuedData("one");
        window.addQueuedData("two");
        // 7 goes in before 3, so a queue that handed requests out by number instead of by arrival
        // would fail.
        window.addQueuedRequest(ZANMobileFriends::QueuedRequests(7));
        window.addQueuedRequest(ZANMobileFriends::QueuedRequests(3));
        QCOMPARE(window.getNextQueuedData(), QString("one"));
        QCOMPARE(window.getNextQueuedData(), QString("two"));
        QCOMPARE(window.getNextQueuedData(), QString());
        QCOMPARE(int(window.getNextRequest()), 7);
        QCOMPARE(int(window.getNextRequest()), 3);
        QCOMPARE(int(window.getNextRequest()), 0);
    }

    // The message goes to the QML root object, not to a widget dialog. FakeRoot records the call
    // with its arguments separated by a bar, the text first and the title after it.
    void underConstructionIsAnAlert()
    {
        ZANMobileFriends window;
        FakeRoot root;
        window.setQMLInterface(&root);
        window.postUnderConstruction();
        QCOMPARE(root.calls, QStringList{"showAlertWindow(Placeholder - Not Finished|Under Construction)"});
    }
};

// Supplies main() with the application object that widgets need. The moc source below it belongs
// to the class above and must stay after its declaration.
QTEST_MAIN(TestFriendsWidgets)
#include "tst_friendswidgets.moc"
