// The friends window's roster dialogs and prompts: the remove-all prompts, the
// user-choice dialog and its actions, the name and group prompts, the roster
// actions and what happens when the roster or the connection changes while a
// dialog is open. Requests are checked by the scripted friends server.

#include "friendswidgetsfixture.h"

// Raises the friends window's modal dialogs and answers them from inside, then compares what was
// shown and what reached the server. A test sets up a ModalAnswer, made of a matcher and a
// handler, before it calls the action, because the action does not return while its dialog is
// open. The handler copies what it needs into locals and presses a button, and the checks run once
// the action is back. Tests with a Session hand the requests they expect to logIn() beforehand and
// normally end in finish(); an empty list stands for no request. Each test builds its own window,
// while the settings object is shared by all of them.
class TestFriendsDialogs : public FriendsWidgetsTestBase
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpRun(); }

    // QtTest calls this before every data row as well as every plain test, so the shared option
    // starts out the same whatever ran before.
    void init() { settings.setSaveUserOption(true); }

    // Each prompt comes as a yes and a no row with the same title, text and kind, so the two
    // differ only in whether a request follows. The kinds are 1 for friends, 2 for blocked and 4
    // for ignored players, and the line breaks within the texts are part of the comparison.
    void removeAll_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::newRow("friends, yes") << "friends" << true << "Remove all friends"
                                      << "Are you sure you want to\nremove all your friends?" << 1;
        QTest::newRow("friends, no") << "friends" << false << "Remove all friends"
                                     << "Are you sure you want to\nremove all your friends?" << 1;
        QTest::newRow("blocked, yes") << "blocked" << true << "Remove all Blocked Players"
                                      << "Are you sure you want to remove all\nthe players you have blocked?" << 2;
        QTest::newRow("blocked, no") << "blocked" << false << "Remove all Blocked Players"
                                     << "Are you sure you want to remove all\nthe players you have blocked?" << 2;
        QTest::newRow("ignored, yes") << "ignored" << true << "Remove all Ignored Players"
                                      << "Are you sure you want to remove\nall the players you are ignoring?" << 4;
        QTest::newRow("ignored, no") << "ignored" << false << "Remove all Ignored Players"
                                     << "Are you sure you want to remove\nall the players you are ignoring?" << 4;
    }

    void removeAll()
    {
        QFETCH(QString, which);
        QFETCH(bool, yes);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(int, kind);
        Session s;
        ZANMobileFriends window;
        // The answer decides the expectation: "blocked, yes" expects one 0x881 request with "me"
        // and 2, while "blocked, no" expects an empty list, so a request sent after No would not
        // match.
        const QJsonArray expect = yes ? list({toServer(0x881, QJsonArray{"me", kind})}) : QJsonArray();
        QVERIFY2(logIn(s, window, expect), s.peer.errors().constData());
        QString seenTitle, seenText, seenButtons;
        // Must exist before the click below. The handler copies title, text and button captions
        // while the dialog is open, since the dialog may be gone by the time the checks run.
        ModalAnswer answer(named("areYouSureDialog"), [&](QWidget* dialog) {
            seenTitle = dialog->windowTitle();
            seenText = dialog->findChild<QLabel*>()->text();
            auto* box = dialog->findChild<QDialogButtonBox*>();
            seenButtons = box->button(QDialogButtonBox::Ok)->text() + "/"
                          + box->button(QDialogButtonBox::Cancel)->text();
            pressOk(dialog, yes);
        });
        // The roster button of the page, as a member would press it.
        const int button = which == "friends" ? 3 : which == "blocked" ? 4 : 5;
        // The click runs the whole prompt: it returns only after the handler above has pressed Yes
        // or No, so the values compared below are already filled in.
        window.widgetPages().rosterButtons[button]->click();
        QVERIFY(answer.fired);
        QCOMPARE(seenTitle, title);
        QCOMPARE(seenText, text);
        QCOMPARE(seenButtons, QString("Yes/No"));
        finish(s, window);
    }

    // Shown on a page the member sees, the prompt goes into the roster
    // buttons box; the window itself is never shown, so there it is a
    // window of its own.
    void promptGoesIntoAVisibleButtonsBox()
    {
        ZANMobileFriends window;
        window.Initialize();
        window.show();
        // A widget counts as visible only when its window is shown too, so the window has to be up
        // before the box is looked at.
        QVERIFY(QTest::qWaitForWindowExposed(&window, kWaitMs));
        // Opens the buttons box. This has to come before the prompt, because the box's visibility
        // decides which parent the prompt gets.
        window.toggleAddPlayersButton();
        QGroupBox* box = window.widgetPages().rosterButtonsBox;
        QVERIFY(box->isVisible());
        QWidget* parentSeen = nullptr;
        ModalAnswer answer(named("AnswerDialog"), [&](QWidget* dialog) {
            // Read while the prompt is open; after promptAreYouSure() returns there is no dialog
            // left to ask.
            parentSeen = dialog->parentWidget();
            pressOk(dialog, true);
        });
        // 1 is the result for a pressed OK. The call blocks until the handler has answered, so
        // parentSeen is set when the next line compares it.
        QCOMPARE(window.promptAreYouSure("T", "Sure?"), 1);
        QCOMPARE(parentSeen, static_cast<QWidget*>(box));
        // Gone with its slot: the box holds no dialog afterwards.
        QCOMPARE(box->findChildren<QDialog*>().size(), 0);
        window.hide();
    }

    // Rows combine the friend's status, whether the row is the member himself, and a second
    // listing as blocked or ignored, with the button to press. The chat button is expected for
    // status 16 and 17 and missing for 19, for 0 and for oneself. Rows that block, ignore or
    // remove expect the player's id 0x51 in the request, while where-is and chat expect the name.
    void userChoiceDialog_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("self");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QJsonArray>("expect");
        // The lists are compared in order, not as sets, so the buttons must be found in this
        // sequence. The chat button stands first so that mid(1) gives the list without it.
        const QStringList six{"chatButton", "whereIsButton", "blockButton", "ignoreButton", "removeButton", "closeButton"};
        const QStringList five = six.mid(1);
        QTest::newRow("busy friend, closed") << 17 << false << "" << "closeButton" << six << QJsonArray();
        QTest::newRow("offline friend, blocked")
            << 19 << false << "" << "blockButton" << five << list({toServer(0x855, QJsonArray{0x51})});
        QTest::newRow("blocked friend, unblocked")
            << 16 << false << "blocked" << "blockButton" << six << list({toServer(0x856, QJsonArray{0x51})});
        QTest::newRow("ignored")
            << 16 << false << "" << "ignoreButton" << six << list({toServer(0x865, QJsonArray{0x51})});
        // The same button as in the row before, but the player is already on the ignored list, so
        // 0x866 is expected in place of 0x865. Blocking works alike with 0x856 and 0x855.
        QTest::newRow("ignored friend, unignored")
            << 0 << false << "ignored" << "ignoreButton" << five << list({toServer(0x866, QJsonArray{0x51})});
        QTest::newRow("removed") << 16 << false << "" << "removeButton" << six
                                 << list({toServer(0x845, QJsonArray{0x51})});
        QTest::newRow("where is") << 17 << false << "" << "whereIsButton" << six
                                  << list({toServer(0x215, QJsonArray{"Ann", "me"})});
        QTest::newRow("chat asks for the name") << 16 << false << "" << "chatButton" << six
                                                << list({toServer(0x874, QJsonArray{"Ann"})});
        QTest::newRow("oneself, online") << 16 << true << "" << "closeButton" << five << QJsonArray();
    }

    void userChoiceDialog()
    {
        QFETCH(int, status);
        QFETCH(bool, self);
        QFETCH(QString, state);
        QFETCH(QString, press);
        QFETCH(QStringList, buttons);
        QFETCH(QJsonArray, expect);
        Session s;
        ZANMobileFriends window;
        QVERIFY2(logIn(s, window, expect), s.peer.errors().constData());
        // With self set, the row keeps the name Ann and only the id becomes kOwnId. The missing
        // chat button therefore has to come from the id, not from the name; the same status 16
        // under id 0x51 shows all six buttons.
        window.friendsTree.addFriend(PlayerItem(self ? kOwnId : 0x51, "Ann", "Pals", uint32_t(status), 0, 0, 3, 0));
        // The player is added a second time under the same id and stays a friend, so the dialog
        // has to look the id up in the blocked list to offer the reverse action.
        if (state == "blocked")
            window.friendsTree.addBlocked(PlayerItem(0x51, "Ann", "Blocked", 16, 0, 0, 3, 0));
        if (state == "ignored")
            window.friendsTree.addIgnored(PlayerItem(0x51, "Ann", "Ignored", 16, 0, 0, 3, 0));
        QTreeWidgetItem* row = rowNamed(window.friendsTree, "Ann");
        QVERIFY(row);
        window.friendsTree.setCurrentItem(row);

        QStringList shown;
        QString blockIcon, ignoreIcon;
        // Declared out here because it has to outlive the handler that creates it: the second
        // prompt is answered while the first dialog's button click is still being handled.
        std::unique_ptr<ModalAnswer> talk;
        QString talkDefault;
        ModalAnswer answer(named("userChoiceDialog"), [&](QWidget* dialog) {
            for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                // isHidden() tells whether the button itself was hidden, whereas isVisible() would
                // also depend on its parents being on screen.
                if (!button->isHidden())
                    shown << button->objectName();
            }
            blockIcon = dialog->findChild<QPushButton*>("blockButton")->property("iconFile").toString();
            ignoreIcon = dialog->findChild<QPushButton*>("ignoreButton")->property("iconFile").toString();
            // The answer to the name prompt must be in place before the chat button is clicked,
            // since that click leads to a second modal dialog. Its title and preset name are
            // joined into one string, "Talk to Someone:Ann", and OK accepts the preset unchanged.
            if (press == "chatButton") {
                talk = std::make_unique<ModalAnswer>(named("inputTextDialog"), [&](QWidget* prompt) {
                    talkDefault = prompt->windowTitle() + ":" + prompt->findChild<QLineEdit*>("inputText")->text();
                    pressOk(prompt);
                });
            }
            dialog->findChild<QPushButton*>(press)->click();
        });
        window.getUserChoiceDialog(row);
        QVERIFY(answer.fired);
        QCOMPARE(shown, buttons);
        // The icon shows what a press would do, not the present state: a blocked player gets the
        // unblock picture, and anyone else the block picture. The ignore button follows the same
        // rule.
        QCOMPARE(blockIcon, state == "blocked" ? QString(":/unblock-48-icon.png") : QString(":/block-48-icon.png"));
        QCOMPARE(ignoreIcon, state == "ignored" ? QString(":/unignore-48-icon.png") : QString(":/ignore-48-icon.png"));
        if (press == "chatButton")
            QCOMPARE(talkDefault, QString("Talk to Someone:Ann"));
        // The answer flags: the pressed button's, the others clear.
        QCOMPARE(int(window.blockChoice), int(press == "blockButton"));
        QCOMPARE(int(window.ignoreChoice), int(press == "ignoreButton"));
        QCOMPARE(int(window.removeChoice), int(press == "removeButton"));
        QCOMPARE(int(window.whereIsChoice), int(press == "whereIsButton"));
        finish(s, window);
    }

    // A group row such as Pals holds no player, so the call has to return without a dialog. The
    // handler only matters if one opens after all: it rejects it, so that the test fails at the
    // check and does not hang.
    void userChoiceDialogNeedsAPlayerRow()
    {
        ZANMobileFriends window;
        window.Initialize();
        fillTree(window);
        window.friendsTree.setCurrentItem(rowNamed(window.friendsTree, "Pals"));
        ModalAnswer answer(named("userChoiceDialog"), [](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
        window.getUserChoiceDialog(rowNamed(window.friendsTree, "Pals"));
        QVERIFY(!answer.fired);
    }

    void chatTreeClickOnOneselfOpensNothing()
    {
        Session s;
        ZANMobileFriends window;
        QVERIFY2(logIn(s, window, QJsonArray()), s.peer.errors().constData());
        window.friendsTree.addFriend(PlayerItem(0x51, "Ann", "Pals", 16, 0, 0, 3, 0));
        // Ann is selected in the roster while the clicked item carries the text "Tester". The
        // alert shows that the clicked item decides and not the roster's current row; were Ann
        // used, the dialog could open.
        window.friendsTree.setCurrentItem(rowNamed(window.friendsTree, "Ann"));
        QTreeWidgetItem own;
        own.setText(0, "Tester");
        ModalAnswer answer(named("userChoiceDialog"), [](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
        window.chatTreeClick(&own);
        QVERIFY(!answer.fired);
        QVERIFY(s.root.calls.contains("showAlertWindow(You cannot chat with yourself.|System)"));
        finish(s, window);
    }

    // What a dialog acts on is copied before it opens; the protocol object
    // is asked for again after it closes.
    void rosterChangesDuringDialogs_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QJsonArray>("expect");
        // Ann is taken off the roster while her dialog is open, yet the block request still
        // carries 0x51, so the id has to be held apart from the roster record.
        QTest::newRow("choice: the player's record freed, block still goes")
            << "choice" << "remove Ann" << list({toServer(0x855, QJsonArray{0x51})});
        QTest::newRow("choice: logged out, nothing goes") << "choice" << "logout" << QJsonArray();
        QTest::newRow("remove all: logged out") << "removeAll" << "logout" << QJsonArray();
        QTest::newRow("block prompt: logged out") << "block" << "logout" << QJsonArray();
        QTest::newRow("group chooser: logged out") << "group" << "logout" << QJsonArray();
        // Here the group's members are read after the chooser closes: Ann (0x51) left in the
        // meantime, so the batch names only 0x52 and 0x53 between 0x882 and 0x883. The full group
        // of three is covered in rosterActions_data().
        QTest::newRow("group chooser: a player left the group")
            << "group" << "remove Ann"
            << list({packet("server", 0,
                            QJsonArray{command(0x882, {}), command(0x845, {0x52}), command(0x845, {0x53}),
                                       command(0x883, {})})});
        QTest::newRow("where-is prompt: logged out") << "whereIs" << "logout" << QJsonArray();
    }

    void rosterChangesDuringDialogs()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, meanwhile);
        QFETCH(QJsonArray, expect);
        Session s;
        ZANMobileFriends window;
        QVERIFY2(logIn(s, window, expect), s.peer.errors().constData());
        fillTree(window);
        // The where-is case needs a group row: with a player selected, whereIsFriend() takes that
        // player's name and opens no prompt, so the handler would not fire.
        window.friendsTree.setCurrentItem(rowNamed(window.friendsTree, dialog == "whereIs" ? "Pals" : "Ann"));
        // The change that happens behind the open dialog. Anything other than "logout" removes
        // Ann, so a new kind of change needs a branch of its own here.
        const auto during = [&] {
            if (meanwhile == "logout")
                window.logout();
            else
                window.friendsTree.removeFriend(0x51);
        };
        const QString name = dialog == "choice"      ? "userChoiceDialog"
                             : dialog == "removeAll" ? "areYouSureDialog"
                             : dialog == "block"     ? "addPlayerDialog"
                             : dialog == "group"     ? "groupNameDialog"
                                                     : "inputTextDialog";
        // Order matters: the fields are filled first, then the roster or connection changes, and
        // only then is the dialog accepted. The action thus continues with a valid answer and a
        // changed world. The choice dialog is answered by its block button, the others by OK.
        ModalAnswer answer(named(name), [&](QWidget* d) {
            if (dialog == "block")
                d->findChild<QLineEdit*>("playerName")->setText("Zed");
            if (dialog == "whereIs")
                d->findChild<QLineEdit*>("inputText")->setText("Zed");
            if (dialog == "group")
                d->findChild<QComboBox*>("groupChoice")->setCurrentText("Pals");
            during();
            if (dialog == "choice")
                d->findChild<QPushButton*>("blockButton")->click();
            else
                pressOk(d);
        });
        if (dialog == "choice")
            window.getUserChoiceDialog(window.friendsTree.currentItem());
        else if (dialog == "removeAll")
            window.removeAllFriends();
        else if (dialog == "block")
            window.addNewBlocked();
        else if (dialog == "group")
            window.removeGroup();
        else
            window.whereIsFriend();
        QVERIFY(answer.fired);
        // The window has already logged out inside the dialog, so the end of the script is awaited
        // here and finish() is left out. An action that still sent its request would go against
        // the empty expectation given to logIn().
        if (meanwhile == "logout") {
            QVERIFY(s.peer.finished(kWaitMs));
            QVERIFY2(s.peer.passed(), s.peer.errors().constData());
            QCOMPARE(s.peer.notes("requests").size(), 1);
            return;
        }
        finish(s, window);
    }

    // "current" names the row to select, or is empty for no selection. "typed" is the text put
    // into whichever prompt opens, and the marker "<cancel>" dismisses the prompt instead.
    void rosterActions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("permits");
        QTest::addColumn<QJsonArray>("expect");
        const int broadcasts = kFriendsGrant | 0x100 | 0x08000000;
        QTest::newRow("block by name") << "addNewBlocked" << "" << "Zed" << kFriendsGrant
                                       << list({toServer(0x851, QJsonArray{"Zed"})});
        // An empty name is not held back here: the request goes out with an empty string. The talk
        // action differs, as its row with an empty answer expects no request.
        QTest::newRow("block an empty name") << "addNewBlocked" << "" << "" << kFriendsGrant
                                             << list({toServer(0x851, QJsonArray{""})});
        QTest::newRow("ignore by name") << "addNewIgnored" << "" << "Zed" << kFriendsGrant
                                        << list({toServer(0x861, QJsonArray{"Zed"})});
        QTest::newRow("block prompt cancelled") << "addNewBlocked" << "" << "<cancel>" << kFriendsGrant << QJsonArray();
        // "typed" is empty on purpose: if a prompt did open, its text would be replaced by nothing
        // and the request could not carry "Bob".
        QTest::newRow("where is a selected player") << "whereIsFriend" << "Bob" << "" << kFriendsGrant
                                                    << list({toServer(0x215, QJsonArray{"Bob", "me"})});
        QTest::newRow("where is from a group row asks") << "whereIsFriend" << "Pals" << "Zed" << kFriendsGrant
                                                        << list({toServer(0x215, QJsonArray{"Zed", "me"})});
        QTest::newRow("where is, prompt cancelled") << "whereIsFriend" << "" << "<cancel>" << kFriendsGrant
                                                    << QJsonArray();
        // Same selection as the row that succeeds, but with bit 0x80 cleared from the permits, so
        // only the missing right can explain that nothing is sent.
        QTest::newRow("where is without the right") << "whereIsFriend" << "Bob" << "" << (kFriendsGrant & ~0x80)
                                                    << QJsonArray();
        QTest::newRow("talk") << "talkToFriend" << "Bob" << "Bob" << kFriendsGrant
                              << list({toServer(0x874, QJsonArray{"Bob"})});
        QTest::newRow("talk, empty answer") << "talkToFriend" << "" << "" << kFriendsGrant << QJsonArray();
        QTest::newRow("remove the selected friend") << "removeFromFriends" << "Cy" << "" << kFriendsGrant
                                                    << list({toServer(0x845, QJsonArray{0x53})});
        QTest::newRow("remove without a player row") << "removeFromFriends" << "Pals" << "" << kFriendsGrant
                                                     << QJsonArray();
        QTest::newRow("toggle block of a blocked player") << "toggleBlockFriend" << "Ed" << "" << kFriendsGrant
                                                          << list({toServer(0x856, QJsonArray{0x55})});
        QTest::newRow("toggle ignore of a friend") << "toggleIgnoreFriend" << "Bob" << "" << kFriendsGrant
                                                   << list({toServer(0x865, QJsonArray{0x52})});
        QTest::newRow("toggle ignore of an ignored player") << "toggleIgnoreFriend" << "Fay" << "" << kFriendsGrant
                                                            << list({toServer(0x866, QJsonArray{0x56})});
        // All five commands are expected in one packet: 0x882, then a 0x845 for each of the three
        // players in order, then 0x883.
        QTest::newRow("remove a group of three") << "removeGroup" << "Pals" << "Pals" << kFriendsGrant
                                                 << list({packet("server", 0,
                                                                 QJsonArray{command(0x882, {}), command(0x845, {0x51}),
                                                                            command(0x845, {0x52}),
                                                                            command(0x845, {0x53}),
                                                                            command(0x883, {})})});
        QTest::newRow("remove group cancelled") << "removeGroup" << "Pals" << "<cancel>" << kFriendsGrant
                                                << QJsonArray();
        QTest::newRow("broadcast to a group") << "broadcastToGroup" << "" << "Work" << broadcasts
                                              << list({toServer(0x872, QJsonArray{"Work", 10})});
        // The group argument is null rather than an empty string when the broadcast is not for a
        // single group; the number tells the kinds apart, 10 for a group, 5 for all friends and 1
        // for everyone.
        QTest::newRow("broadcast to all friends") << "broadcastToAllFriends" << "" << "" << broadcasts
                                                  << list({toServer(0x872, QJsonArray{QJsonValue(), 5})});
        QTest::newRow("broadcast to everyone") << "broadcastToEveryone" << "" << "" << broadcasts
                                               << list({toServer(0x872, QJsonArray{QJsonValue(), 1})});
        QTest::newRow("add a friend") << "addFriend" << "" << "" << kFriendsGrant
                                      << list({toServer(0x841, QJsonArray{"Zed", "Work"})});
    }

    void rosterActions()
    {
        QFETCH(QString, action);
        QFETCH(QString, current);
        QFETCH(QString, typed);
        QFETCH(int, permits);
        QFETCH(QJsonArray, expect);
        Session s;
        ZANMobileFriends window;
        QVERIFY2(logIn(s, window, expect, permits), s.peer.errors().constData());
        fillTree(window);
        if (!current.isEmpty())
            window.friendsTree.setCurrentItem(rowNamed(window.friendsTree, current));
        QString seenDefault;
        // One handler serves the three kinds of prompt and fills in whichever fields it finds.
        // Whether it fired is not checked, because some rows, such as where-is on a selected
        // player, open no prompt.
        ModalAnswer answer(
            [](QWidget* w) {
                return QStringList{"addPlayerDialog", "inputTextDialog", "groupNameDialog"}.contains(w->objectName());
            },
            [&](QWidget* d) {
                if (auto* line = d->findChild<QLineEdit*>("inputText")) {
                    // The preset has to be read before it is overwritten with the typed text.
                    seenDefault = line->text();
                    line->setText(typed);
                }
                if (auto* line = d->findChild<QLineEdit*>("playerName"))
                    line->setText(typed);
                if (auto* groups = d->findChild<QComboBox*>("groupChoice")) {
                    seenDefault = groups->currentText();
                    groups->setCurrentText(typed);
                }
                pressOk(d, typed != "<cancel>");
            });
        // addFriend() takes arguments, group first and name second, although the request carries
        // the name first. The other actions are called by name without arguments, and a name that
        // Qt cannot invoke makes the check fail.
        if (action == "addFriend")
            window.addFriend("Work", "Zed");
        else
            QVERIFY(QMetaObject::invokeMethod(&window, action.toLatin1().constData()));
        // The prompt should come up preset with the selected row: "Bob" for talk, "Pals" for the
        // group chooser. With nothing selected the talk prompt starts empty, which matches the
        // empty "current".
        if (action == "talkToFriend" || (action == "removeGroup" && typed != "<cancel>"))
            QCOMPARE(seenDefault, current);
        finish(s, window);
    }

    void whereIsOnAnEmptyRowFindsNoUser()
    {
        ZANMobileFriends window;
        FakeRoot root;
        window.setQMLInterface(&root);
        window.Initialize();
        fillTree(window);
        // A child of the group with neither text nor player data, so it is neither a group row,
        // which would open the prompt, nor a player with a name. The tree item Pals owns it and
        // deletes it.
        auto* empty = new QTreeWidgetItem(rowNamed(window.friendsTree, "Pals"));
        window.friendsTree.setCurrentItem(empty);
        ModalAnswer prompt(named("inputTextDialog"), [](QWidget* d) { pressOk(d, false); });
        window.whereIsFriend();
        // The two checks belong together: the alert has to replace the prompt, and it has to be
        // the only call made on the root.
        QVERIFY(!prompt.fired);
        QCOMPARE(root.calls, QStringList{"showAlertWindow(No User Found|System Message)"});
    }

    // Short prompts are filled with spaces up to 32 characters, 10 + 22 in the first row, while a
    // prompt of 40 is neither cut nor padded.
    void groupChooserPadsItsPrompt_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("shown");
        QTest::newRow("10 characters") << "0123456789" << "0123456789" + QString(22, ' ');
        QTest::newRow("40 characters") << QString(40, 'x') << QString(40, 'x');
    }

    void groupChooserPadsItsPrompt()
    {
        QFETCH(QString, prompt);
        QFETCH(QString, shown);
        ZANMobileFriends window;
        window.Initialize();
        fillTree(window);
        QString seen, title;
        QStringList groups;
        ModalAnswer answer(named("groupNameDialog"), [&](QWidget* d) {
            seen = d->findChild<QLabel*>("groupPrompt")->text();
            title = d->windowTitle();
            auto* combo = d->findChild<QComboBox*>("groupChoice");
            for (int i = 0; i < combo->count(); ++i)
                groups << combo->itemText(i);
            pressOk(d, true);
        });
        // The handler presses OK without touching the choice, so the returned "Work" is the preset
        // passed in. It is second in the list, so simply returning the first entry would fail.
        QCOMPARE(window.getGroupNameDialog(prompt, "Work"), QString("Work"));
        QCOMPARE(seen, shown);
        QCOMPARE(title, QString("Get Group Name"));
        // Each group is listed once, however many players it holds, and the order counts in this
        // comparison.
        QCOMPARE(groups, (QStringList{"Pals", "Work"}));
    }
};

QTEST_MAIN(TestFriendsDialogs)
#include "tst_friendsdialogs.moc"
