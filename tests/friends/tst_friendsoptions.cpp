// The friends window's option handlers: site options, status, chat options,
// the chat font and colour setters. A local word changes only when its
// request went out; a refused request (no server permission) changes nothing.

#include "friendswidgetsfixture.h"

// Drives the option handlers of a ZANMobileFriends window through its real buttons, lists and
// actions while a peer stands in for the server. A test sets the window's local words, hands the
// requests it expects to logIn(), works the control, then compares words, marks and sample before
// finish(). A refused case is an empty request array together with a permission word that lacks
// bit 0x1. Two words hold the options: systemOptions goes out under 0x108 as a mask and a value,
// chatOptions goes out whole under 0x104 beside the font word.
class TestFriendsOptions : public FriendsWidgetsTestBase
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpRun(); }

    // QtTest runs this before each test function and again before each data row, so a row does not
    // depend on what the row before left in the shared settings.
    void init() { settings.setSaveUserOption(true); }

    // The handler column names the control to work and, after a space, its index or status. The
    // marks column names the control whose mark is checked afterwards and the state or row it must
    // show.
    void optionHandlers_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<bool>("menus");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<QJsonArray>("expect");
        QTest::addColumn<uint32_t>("systemAfter");
        QTest::addColumn<int>("chatAfter");
        QTest::addColumn<QString>("marks");
        // A system option goes out as the bit it concerns and that bit's new value, not as the
        // whole word: setting 0x40000 sends mask 0x40000 with value 0x40000, clearing 0x20000
        // sends mask 0x20000 with value 0.
        const auto option = [](int mask, int value) {
            return list({toServer(0x108, QJsonArray{"me", mask, value})});
        };
        // Chat requests carry both words whole. The font word is passed as a double because
        // QJsonValue has no constructor for unsigned 32-bit numbers, and a signed int would turn
        // words with the top bit set negative.
        const auto chat = [](uint32_t font, int options) {
            return list({toServer(0x104, QJsonArray{"me", double(font), options})});
        };
        // Start: system options 0x20000 (no sound), chat options 0x115,
        // font word 0x000000FF.
        QTest::newRow("block broadcasts button") << "site 3" << false << true << option(0x40000, 0x40000)
                                                 << 0x60000u << 0x115 << "block:1";
        QTest::newRow("block broadcasts button, refused") << "site 3" << false << false << QJsonArray() << 0x20000u
                                                          << 0x115 << "block:0";
        QTest::newRow("block broadcasts through the menu") << "site 3" << true << true << option(0x40000, 0x40000)
                                                           << 0x60000u << 0x115 << "block:1";
        QTest::newRow("block broadcasts through the menu, refused")
            << "site 3" << true << false << QJsonArray() << 0x20000u << 0x115 << "block:0";
        // The sound bit is inverted: 0x20000 means no sound. Selecting sound therefore sends value
        // 0, and the word falls from 0x20000 to 0.
        QTest::newRow("sound button selects sound") << "site 1" << false << true << option(0x20000, 0) << 0u << 0x115
                                                    << "sound:1";
        // The announce bit is inverted too. With 0x80000 clear the action starts checked, so
        // triggering it unchecks it and sets the bit: 0x20000 becomes 0xA0000.
        QTest::newRow("announce option action unchecked")
            << "action 2" << true << true << option(0x80000, 0x80000) << 0xA0000u << 0x115 << "announce:0";
        QTest::newRow("online-only action, refused") << "action 0" << true << false << QJsonArray() << 0x20000u
                                                     << 0x115 << "online:0";
        // Bit 0x10000 is already clear at the start, so the word stays 0x20000 although the
        // request still goes out.
        QTest::newRow("see chats") << "seeChats" << false << true << option(0x10000, 0) << 0x20000u << 0x115 << "";
        QTest::newRow("see chats, refused") << "seeChats" << false << false << QJsonArray() << 0x20000u << 0x115
                                            << "";
        // Timestamps use the bits 0x100 and 0x200 as one choice: 0x115 loses 0x100 and gains
        // 0x200, giving 0x215.
        QTest::newRow("time only") << "stamp 2" << false << true << chat(0xFF, 0x215) << 0x20000u << 0x215
                                   << "stamp:2";
        QTest::newRow("time only, refused") << "stamp 2" << false << false << QJsonArray() << 0x20000u << 0x115
                                            << "stamp:1";
        // The list row replaces the low four bits of the options, so row 6 turns 0x115 into 0x116.
        // The refused row below must go back to row 5, the one 0x115 stands for.
        QTest::newRow("font size row 6") << "size 6" << false << true << chat(0xFF, 0x116) << 0x20000u << 0x116
                                         << "size:6";
        QTest::newRow("font size, refused") << "size 6" << false << false << QJsonArray() << 0x20000u << 0x115
                                            << "size:5";
        QTest::newRow("busy button") << "status 17" << false << true << ownStatus(17) << 0x20000u << 0x115
                                     << "status:17";
        QTest::newRow("busy through the menu") << "status 17" << true << true << ownStatus(17) << 0x20000u << 0x115
                                               << "status:17";
        // Status 16 is the first status button. A refused change has to leave that mark standing,
        // not the one on the button that was clicked.
        QTest::newRow("busy, refused") << "status 17" << false << false << QJsonArray() << 0x20000u << 0x115
                                       << "status:16";
    }

    // Runs one handler from the same starting words in each row, once the login is through. Rows
    // with menus off also prove that the page buttons work before GenerateMenus() has made any
    // actions.
    void optionHandlers()
    {
        QFETCH(QString, handler);
        QFETCH(bool, menus);
        QFETCH(bool, granted);
        QFETCH(QJsonArray, expect);
        QFETCH(uint32_t, systemAfter);
        QFETCH(int, chatAfter);
        QFETCH(QString, marks);
        Session s;
        ZANMobileFriends window;
        window.systemOptions = 0x20000;
        window.chatOptions = 0x115;
        window.chatTextColor = 0xFF;
        // Without the server's own bit 0x1 nothing of this can be sent.
        const int permits = granted ? kFriendsGrant : (kFriendsGrant & ~0x1);
        QVERIFY2(logIn(s, window, expect, permits), s.peer.errors().constData());
        // The actions have to exist before updateMenus() can put the words' state on them; without
        // menus it marks the page buttons alone.
        if (menus)
            window.GenerateMenus();
        window.updateMenus();
        const auto& pages = window.widgetPages();
        const QStringList words = handler.split(' ');
        // A handler such as "seeChats" has no second word. value(1) then yields a default string
        // and toInt() yields 0, where words[1] would run past the end of the list.
        const int value = words.value(1).toInt();
        if (words[0] == "site") {
            pages.siteOptionButtons[value]->click();
        } else if (words[0] == "action") {
            // QAction::trigger() does nothing on a disabled action. Enabling it first makes sure
            // the handler itself decides, whatever updateMenus() did.
            QAction* action = window.menuActions().options[value];
            action->setEnabled(true);
            action->trigger();
        } else if (words[0] == "seeChats") {
            // The window is never shown, so isVisible() would be false for both trees. isHidden()
            // still tells which one was hidden explicitly.
            pages.topButtons[0]->click();
            // The trees follow the choice whether or not it went out.
            QVERIFY(!window.chatTree.isHidden());
            QCOMPARE(pages.topButtons[0]->text(), QString("See Friends"));
        } else if (words[0] == "stamp") {
            pages.timestampButtons[value]->click();
        } else if (words[0] == "size") {
            // The window is never shown, so its list takes no mouse: the
            // selection and the list's own signal stand for the click.
            pages.sizeList->setCurrentRow(value);
            emit pages.sizeList->clicked(pages.sizeList->model()->index(value, 0));
        } else if (words[0] == "status") {
            // Statuses count from 16 and the buttons from 0, so status 17 is button 1.
            pages.statusButtons[value - 16]->click();
        }
        QCOMPARE(window.systemOptions, systemAfter);
        QCOMPARE(int(window.chatOptions), chatAfter);
        // Splitting empty marks still gives one empty element, so mark[0] can be read and the "see
        // chats" rows pass through without a mark check.
        const QStringList mark = marks.split(':');
        if (mark[0] == "block" || mark[0] == "sound" || mark[0] == "announce" || mark[0] == "online") {
            // The indexes follow the order of the site option buttons, which the menu's options
            // share: 0 online only, 1 sound, 2 announce, 3 block.
            const int index = mark[0] == "block" ? 3 : mark[0] == "sound" ? 1 : mark[0] == "announce" ? 2 : 0;
            QCOMPARE(pages.siteOptionButtons[index]->isSelected(), mark[1] == "1");
            // The pointer is null in rows that built no menus; where there is an action, its check
            // has to agree with the button.
            if (window.menuActions().options[index])
                QCOMPARE(window.menuActions().options[index]->isChecked(), mark[1] == "1");
        } else if (mark[0] == "stamp") {
            QVERIFY(pages.timestampButtons[mark[1].toInt()]->isSelected());
        } else if (mark[0] == "size") {
            QCOMPARE(pages.sizeList->currentRow(), mark[1].toInt());
        } else if (mark[0] == "status") {
            QVERIFY(pages.statusButtons[mark[1].toInt() - 16]->isSelected());
            if (window.menuActions().status[0])
                QVERIFY(window.menuActions().status[mark[1].toInt() - 16]->isChecked());
        }
        finish(s, window);
    }

    // Each entry in sent is the whole options word after the click at the same position, so the
    // effect of one click carries into the next.
    void slotStatusGroups_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QList<int>>("sent");
        // Start: font row 5, emoticons and date-and-time stamps on (0x115).
        QTest::newRow("time only") << 4 << QList<int>{2} << QList<int>{0x215};
        // Turning stamps off clears both timestamp bits and leaves the rest: 0x115 becomes 0x015.
        // Clicking the stamp that is already chosen, in the row below, has the same result.
        QTest::newRow("stamps off") << 4 << QList<int>{0} << QList<int>{0x015};
        QTest::newRow("date and time again is off") << 4 << QList<int>{1} << QList<int>{0x015};
        // The buttons do not follow bit order: URLs add 0x40 (0x115 to 0x155), exits then add 0x20
        // (0x175). Emoticons are 0x10 and table exits 0x80.
        QTest::newRow("urls and exits") << 3 << QList<int>{1, 2} << QList<int>{0x155, 0x175};
        QTest::newRow("emoticons off") << 3 << QList<int>{0} << QList<int>{0x105};
        QTest::newRow("table exits") << 3 << QList<int>{3} << QList<int>{0x195};
        // Player colours add 0x400 and player fonts 0x800, so both on top of 0x115 give 0x515 and
        // then 0xD15.
        QTest::newRow("colours and fonts") << 5 << QList<int>{0, 1} << QList<int>{0x515, 0xD15};
        QTest::newRow("fonts on and off") << 5 << QList<int>{1, 1} << QList<int>{0x915, 0x115};
    }

    // Works the page buttons of groups 3, 4 and 5 and checks that each click sends one request
    // with the full, updated options word.
    void slotStatusGroups()
    {
        QFETCH(int, group);
        QFETCH(QList<int>, clicks);
        QFETCH(QList<int>, sent);
        QJsonArray expect;
        // The font word goes along unchanged with each request. As a double, 0x800000FF stays the
        // positive number 2147483903.
        for (int options : sent)
            expect.append(toServer(0x104, QJsonArray{"me", double(0x800000FFu), options}));
        Session s;
        ZANMobileFriends window;
        window.chatOptions = 0x115;
        window.chatTextColor = 0x800000FF;
        QVERIFY2(logIn(s, window, expect), s.peer.errors().constData());
        // Another window's button of the same group must not count.
        ZANMobileFriends other;
        other.Initialize();
        // Buttons of all windows are kept in one list by group. Were this "table exits" button
        // counted as well, its 0x80 would slip into the words sent, making 0x1D5 of the expected
        // 0x155.
        ownButtons(&other, 3)[3]->setSelected(true, 10);
        window.updateMenus();
        const auto& pages = window.widgetPages();
        ZANOptionsButton* const* buttons =
            group == 3 ? pages.showInChatButtons : group == 4 ? pages.timestampButtons : pages.customFontButtons;
        for (int value : clicks)
            buttons[value]->click();
        QCOMPARE(int(window.chatOptions), sent.last());
        finish(s, window);
    }

    // The font word holds bold in 0x80000000, italic in 0x40000000, the font row in the six bits
    // from 24 up, and the colour below with red in the lowest byte. Font row 9 gives 0x89 as the
    // top byte: 0x80 for bold plus 9.
    void fontAndColourSetters_data()
    {
        QTest::addColumn<QString>("setter");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<uint32_t>("font");
        QTest::addColumn<int>("options");
        QTest::addColumn<bool>("sends");
        // Start: font word 0x8100FF00 (bold, font row 1, green), options 0x115.
        QTest::newRow("size row 0") << "size" << 0 << "" << 0x8100FF00u << 0x110 << true;
        QTest::newRow("size row 6") << "size" << 6 << "" << 0x8100FF00u << 0x116 << true;
        QTest::newRow("font row 9, the second table's first") << "font" << 9 << "" << 0x8900FF00u << 0x115 << true;
        QTest::newRow("font row 16") << "font" << 16 << "" << 0x9000FF00u << 0x115 << true;
        // A style row rewrites just the two top bits and keeps font row 1: regular gives 0x01,
        // italic 0x41 and bold italic 0xC1 as the top byte.
        QTest::newRow("style regular") << "style" << 0 << "" << 0x0100FF00u << 0x115 << true;
        QTest::newRow("style italic") << "style" << 1 << "" << 0x4100FF00u << 0x115 << true;
        QTest::newRow("style bold italic") << "style" << 3 << "" << 0xC100FF00u << 0x115 << true;
        QTest::newRow("colour red") << "colour" << 0 << "#ff0000" << 0x810000FFu << 0x115 << true;
        QTest::newRow("colour blue") << "colour" << 0 << "#0000ff" << 0x81FF0000u << 0x115 << true;
        QTest::newRow("colour cancelled") << "colour" << 0 << "" << 0x8100FF00u << 0x115 << false;
    }

    // Changes one field per row and checks that the other fields of both words survive, in the
    // request as well as in the window.
    void fontAndColourSetters()
    {
        QFETCH(QString, setter);
        QFETCH(int, row);
        QFETCH(QString, colour);
        QFETCH(uint32_t, font);
        QFETCH(int, options);
        QFETCH(bool, sends);
        const QJsonArray expect =
            sends ? list({toServer(0x104, QJsonArray{"me", double(font), options})}) : QJsonArray();
        Session s;
        ZANMobileFriends window;
        window.chatTextColor = 0x8100FF00;
        window.chatOptions = 0x115;
        QVERIFY2(logIn(s, window, expect), s.peer.errors().constData());
        const auto& pages = window.widgetPages();
        QColor offered;
        if (setter == "colour") {
            // The picker is modal, so the click does not return until the dialog is closed. The
            // answer therefore has to be in place before the click.
            ModalAnswer answer([](QWidget* w) { return qobject_cast<QColorDialog*>(w) != nullptr; },
                               [&](QWidget* w) {
                                   auto* dialog = static_cast<QColorDialog*>(w);
                                   // Read before the answer changes it: the dialog must open on
                                   // the colour in the font word, here the green of 0x8100FF00.
                                   offered = dialog->currentColor();
                                   if (colour.isEmpty()) {
                                       dialog->reject();
                                       return;
                                   }
                                   dialog->setCurrentColor(QColor(colour));
                                   dialog->accept();
                               });
            pages.pickColorButton->click();
            QVERIFY(answer.fired);
            QCOMPARE(offered, QColor(0, 255, 0));
            // The picked colour appears with lower-case digits, as in color:#ff0000; while
            // setSampleFont() writes upper case, and the comparison tells them apart.
            if (!colour.isEmpty())
                QCOMPARE(window.sampleLabel.styleSheet(), "color:" + colour + ";");
        } else {
            QListWidget* listWidget =
                setter == "size" ? pages.sizeList : setter == "font" ? pages.fontList : pages.styleList;
            // The list's current row is not moved first, so the setter has to take the row from
            // the index in the signal.
            emit listWidget->clicked(listWidget->model()->index(row, 0));
            // The sample follows the new words.
            if (setter == "font")
                QCOMPARE(window.sampleLabel.font().family(), listWidget->item(row)->text());
            if (setter == "size")
                QCOMPARE(window.sampleLabel.font().pointSize(), listWidget->item(row)->text().toInt());
        }
        QCOMPARE(window.chatTextColor, font);
        QCOMPARE(int(window.chatOptions), options);
        finish(s, window);
    }

    void fontSetterRefusedChangesNothing_data()
    {
        QTest::addColumn<QString>("setter");
        QTest::newRow("size") << "size";
        QTest::newRow("font") << "font";
        QTest::newRow("style") << "style";
        QTest::newRow("colour") << "colour";
    }

    // Each setter is tried with the permission bit 0x1 taken away; words, list rows and sample
    // must all end as they began.
    void fontSetterRefusedChangesNothing()
    {
        QFETCH(QString, setter);
        Session s;
        ZANMobileFriends window;
        window.chatTextColor = 0x8100FF00;
        window.chatOptions = 0x115;
        QVERIFY2(logIn(s, window, QJsonArray(), kFriendsGrant & ~0x1), s.peer.errors().constData());
        window.updateMenus();
        const auto& pages = window.widgetPages();
        if (setter == "colour") {
            ModalAnswer answer([](QWidget* w) { return qobject_cast<QColorDialog*>(w) != nullptr; },
                               [&](QWidget* w) {
                                   auto* dialog = static_cast<QColorDialog*>(w);
                                   // Red differs from the green at the start, so a colour that was
                                   // kept in spite of the refusal would show in the word and in
                                   // the sample.
                                   dialog->setCurrentColor(Qt::red);
                                   dialog->accept();
                               });
            window.getColorChoiceDialog();
            QVERIFY(answer.fired);
        } else {
            QListWidget* listWidget =
                setter == "size" ? pages.sizeList : setter == "font" ? pages.fontList : pages.styleList;
            // Row 3 is none of the starting rows (size 5, font 1, style 2). The selection moves as
            // a click would move it, so the setter has to put it back.
            listWidget->setCurrentRow(3);
            emit listWidget->clicked(listWidget->model()->index(3, 0));
        }
        QCOMPARE(window.chatTextColor, 0x8100FF00u);
        QCOMPARE(int(window.chatOptions), 0x115);
        // The lists show the words as they stand.
        QCOMPARE(pages.sizeList->currentRow(), 5);
        QCOMPARE(pages.fontList->currentRow(), 1);
        // Row 2 is bold: of the two style bits, 0x8100FF00 has just the top one.
        QCOMPARE(pages.styleList->currentRow(), 2);
        QCOMPARE(window.sampleLabel.styleSheet(), QString("color:#00FF00;"));
        finish(s, window);
    }

    // Calls the toggle directly, once each way. The first call clears 0x10000 and brings up the
    // chats, the second sets it again and brings back the friends; the flag on the root object has
    // to follow.
    void setOnlineFriendsTwice()
    {
        Session s;
        ZANMobileFriends window;
        const QJsonArray expect = list(
            {toServer(0x108, QJsonArray{"me", 0x10000, 0}), toServer(0x108, QJsonArray{"me", 0x10000, 0x10000})});
        QVERIFY2(logIn(s, window, expect), s.peer.errors().constData());
        window.setOnlineFriends();
        QVERIFY(window.friendsTree.isHidden());
        QVERIFY(!window.chatTree.isHidden());
        QVERIFY(!s.root.systemShowOnlyOnline);
        window.setOnlineFriends();
        QVERIFY(!window.friendsTree.isHidden());
        QVERIFY(window.chatTree.isHidden());
        QCOMPARE(window.widgetPages().topButtons[0]->text(), QString("See Chats"));
        // Just the one bit is compared, because this test sets no starting value for the rest of
        // the word.
        QCOMPARE(window.systemOptions & 0x10000, 0x10000u);
        QVERIFY(s.root.systemShowOnlyOnline);
        finish(s, window);
    }
};

// The class with Q_OBJECT is declared in this .cpp file, so its generated moc source has to be
// included below it; without it the meta-object code would be missing at link time.
QTEST_MAIN(TestFriendsOptions)
#include "tst_friendsoptions.moc"
