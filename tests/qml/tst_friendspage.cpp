// The friends page inside the real main window, over the real roster model,
// with recording stand-ins for the table model and the friends window: the
// menus' entries for each selection and each permission word, what each
// entry and each click asks for, the status and option marks, the count
// and lobby-button lines, the selection following its member when the
// roster changes and keeping his name and group for the menus when his row
// goes, names shown as written on the page and on a chat page,
// and the layout read from the item tree. A picture of the page is kept as
// the test's artefact.

#include "friendslist.h"
#include "qmlharness.h"
#include "pagewords.h"

#include <QGuiApplication>
#include <QtTest>

namespace {

constexpr uint32_t kWhereIs = 0x80;
constexpr uint32_t kFriendsBroadcast = 0x100;
constexpr uint32_t kSiteBroadcast = 0x08000000;

} // namespace

// The table model as the friends page asks it: rights and menu entries from
// the friends connection's permission word, nothing while not connected.
class FriendsTableModel : public StandInTableModel
{
    Q_OBJECT
public:
    bool friendsConnected = true;
    uint32_t permits = kWhereIs | kFriendsBroadcast | kSiteBroadcast;

    Q_INVOKABLE bool hasValidRights(int id)
    {
        if (id == 4)
            return friendsConnected && (permits & kWhereIs);
        return true;
    }
    Q_INVOKABLE bool isMenuVisible(int id)
    {
        if (id == 102)
            return friendsConnected && (permits & kFriendsBroadcast);
        if (id == 103)
            return friendsConnected && (permits & kSiteBroadcast);
        return true;
    }
    Q_INVOKABLE bool isMenuEnabled(int) { return true; }
    // The prompt page's sizes.
    int dpi = 96;
    Q_INVOKABLE int pixelsYToInch() { return dpi; }
};

class RecordingFriends : public StandInFriends
{
    Q_OBJECT
public:
    Q_INVOKABLE void setMyStatus(QString status) { record(QStringLiteral("setMyStatus(%1)").arg(status)); }
    Q_INVOKABLE void setMySystemOptions(QString name, bool checked)
    {
        record(QStringLiteral("setMySystemOptions(%1,%2)").arg(name, checked ? "true" : "false"));
    }
};

class TestFriendsPage : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QmlShell> shell;
    std::unique_ptr<friendsList> roster;
    FriendsTableModel* tables = nullptr;
    RecordingFriends* friends = nullptr;
    RecordingWebMenu* webMenu = nullptr;

    // Rows of the standard roster, once rebuilt:
    // 0 "Orvane Friends", 1 Cy, 2 "Pals", 3 Ann, 4 Bob, 5 "Blocked Players",
    // 6 Dan, 7 "Ignore In Lobby", 8 Eve.
    void fillRoster()
    {
        roster->addToFriendsList(PlayerItem(9, "Cy", "Orvane Friends", 16, 0, 0, 4, 0));
        roster->addToFriendsList(PlayerItem(7, "Ann", "Pals", 16, 0, 0, 3, 0));
        roster->addToFriendsList(PlayerItem(8, "Bob", "Pals", 0, 0, 0, 5, 0));
        roster->addToBlockedList(PlayerItem(10, "Dan", "Blocked", 16, 0, 0, 6, 0));
        roster->addToIgnoreList(PlayerItem(11, "Eve", "Ignored", 17, 0, 0, 7, 0));
        roster->groupPopList(0);
    }

    QmlShell& start(bool filled = true, bool realEntryPage = false)
    {
        shell = std::make_unique<QmlShell>();
        roster = std::make_unique<friendsList>();
        auto* t = new FriendsTableModel;
        t->screenHeight = 1100;
        t->setParent(roster.get());
        tables = t;
        friends = new RecordingFriends;
        friends->setParent(roster.get());
        friends->username = QStringLiteral("me");
        webMenu = new RecordingWebMenu;
        webMenu->setParent(roster.get());
        shell->tables = tables;
        shell->friendRoster = roster.get();
        shell->moreContext.insert(QStringLiteral("qmlFriends"), friends);
        shell->moreContext.insert(QStringLiteral("menu2"), webMenu);
        if (filled)
            fillRoster();
        CallLog::journal().clear();
        QSet<QString> real{"chatScreen.qml"};
        if (realEntryPage)
            real << QStringLiteral("EnterText.qml");
        if (!shell->load(true, real))
            qFatal("main.qml did not load");
        shell->call("moveToFriends", {0});
        // Shown, and in place.
        if (!QTest::qWaitFor([this] { return shell->currentIndex() == 1 && rect(page()).left() == 0; }, 5000))
            qFatal("the friends page is not shown");
        friends->calls.clear();
        tables->calls.clear();
        return *shell;
    }

    QQuickItem* page() const { return shell->pageAt(1); }
    QQuickItem* row(int i) const { return QmlShell::listRow(page(), QStringLiteral("firstTablePopView"), i); }
    QObject* entry(const QString& name) const { return page()->findChild<QObject*>(name); }
    QString pageProp(const char* name) const { return page()->property(name).toString(); }

    // Whether the list has laid out its rows after the last change: each
    // row right below the one before.
    bool rowsSettled() const
    {
        return QmlShell::listRowsSettled(page(), QStringLiteral("firstTablePopView"), roster->rowCount());
    }

    void clickRow(int i, Qt::MouseButton button = Qt::LeftButton)
    {
        // The list takes in a roster change when the next frame polishes
        // it; until then its rows are the old ones, in their old places.
        if (!shell->nextFrame())
            return;
        QVERIFY2(QTest::qWaitFor([&] { return row(i) != nullptr && rowsSettled(); }, QmlShell::kSettleMs),
                 qPrintable(QStringLiteral("row %1").arg(i)));
        shell->click(rect(row(i)).center(), button);
    }

    // Opens a menu by its title in the bar and waits until it is open.
    QObject* openMenu(const QString& title, const QString& menuName)
    {
        QQuickItem* t = QmlShell::findItem(page(), "title_" + title);
        if (!t)
            return nullptr;
        shell->click(t);
        QObject* menu = page()->findChild<QObject*>(menuName);
        if (!menu || !QTest::qWaitFor([menu] { return menu->property("opened").toBool(); }, 5000))
            return nullptr;
        return menu;
    }

    // Clicks an entry of an open menu.
    void clickEntry(const QString& name)
    {
        auto* item = qobject_cast<QQuickItem*>(entry(name));
        QVERIFY2(item, qPrintable(name));
        shell->click(item);
    }

    // The text entry page's settings as the last moveToEnter left them.
    QString entryRequest() const
    {
        return QStringLiteral("%1|%2|%3|%4|%5|%6")
            .arg(shell->prop("questionTitle").toString())
            .arg(shell->prop("questionMode").toInt())
            .arg(shell->prop("groupQuestionVisible").toBool() ? "group" : "single")
            .arg(shell->prop("defaultValue").toString())
            .arg(shell->prop("defaultSource").toInt())
            .arg(shell->prop("groupHint").toString());
    }

    QRectF rect(QQuickItem* item) const { return shell->sceneRect(item); }

private slots:
    void initTestCase() { QmlShell::useSoftwareRendering(); }
    void cleanup()
    {
        shell.reset();
        roster.reset();
    }

    // The roster entry reads by the selection, and opens the entry page
    // with its own title, code and the selected name.
    void rosterEntryBySelection_data()
    {
        QTest::addColumn<int>("clickedRow");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("entryText");
        QTest::addColumn<int>("code");
        QTest::newRow("blocked heading") << 5 << "" << "Blocked Players" << "Block Player" << 1;
        QTest::newRow("ignored heading") << 7 << "" << "Ignore In Lobby" << "Ignore Player" << 2;
        QTest::newRow("friends group heading") << 2 << "" << "Pals" << "Remove Friend" << 0;
        QTest::newRow("top friends heading") << 0 << "" << "Orvane Friends" << "Remove Friend" << 0;
        QTest::newRow("blocked member") << 6 << "Dan" << "Blocked Players" << "Unblock Player" << 4;
        QTest::newRow("ignored member") << 8 << "Eve" << "Ignore In Lobby" << "Unignore Player" << 5;
        QTest::newRow("friend") << 3 << "Ann" << "Pals" << "Remove Friend" << 0;
    }
    void rosterEntryBySelection()
    {
        QFETCH(int, clickedRow);
        QFETCH(QString, name);
        QFETCH(QString, group);
        QFETCH(QString, entryText);
        QFETCH(int, code);
        QmlShell& s = start();
        clickRow(clickedRow);
        QCOMPARE(page()->property("selectedRow").toInt(), clickedRow);
        QCOMPARE(pageProp("selectedName"), name);
        QCOMPARE(pageProp("selectedGroup"), group);
        // A first click selects and sends nothing.
        QCOMPARE(tables->calls, QStringList());
        QVERIFY(openMenu("friends", "friendsMenu"));
        QCOMPARE(entry("multiPick")->property("text").toString(), entryText);
        // Any selection gives the group broadcast its group.
        QCOMPARE(entry("broadcastGroupText")->property("enabled").toBool(), true);
        clickEntry("multiPick");
        QTRY_COMPARE(s.currentPage()->property("pageType").toString(), QStringLiteral("Enter Text"));
        QCOMPARE(entryRequest(), QStringLiteral("%1|%2|single|%3|1|Tap To Enter ").arg(entryText).arg(code).arg(name));
        QCOMPARE(tables->calls, QStringList());
    }

    // Every other entry of the friends menu, with the friend Ann selected.
    void friendsMenuEntries_data()
    {
        QTest::addColumn<QString>("entryName");
        QTest::addColumn<QString>("request");
        QTest::newRow("where is") << "whereIsText" << "Whereis|6|single|Ann|1|Tap To Enter ";
        QTest::newRow("talk") << "talkText" << "Talk to a Friend|92|single|Ann|1|Tap To Enter ";
        QTest::newRow("add friend") << "addFriendText" << "Add Friend|3|group|Ann|1|Tap To Enter Add Group";
        // No default and no source: the selection is not used.
        QTest::newRow("group conference")
            << "startGroupText" << "Start Group Conference|3|group||0|Tap To Enter Add Group";
        QTest::newRow("delete group") << "deleteGroupText" << "Delete Group...|91|single|Pals|1|Tap To Enter Delete Group";
        QTest::newRow("broadcast to friends")
            << "broadcastAllFriendsText" << "Broadcast to All Friends|93|single||1|Tap To Enter ";
        QTest::newRow("broadcast to a group")
            << "broadcastGroupText" << "Broadcast to a group|94|group|Pals|1|Tap To Enter Message";
        QTest::newRow("broadcast to everyone")
            << "broadcastEveryoneText" << "Broadcast to Everyone|95|single||1|Tap To Enter ";
    }
    void friendsMenuEntries()
    {
        QFETCH(QString, entryName);
        QFETCH(QString, request);
        QmlShell& s = start();
        clickRow(3);
        QVERIFY(openMenu("friends", "friendsMenu"));
        clickEntry(entryName);
        QTRY_COMPARE(s.currentPage()->property("pageType").toString(), QStringLiteral("Enter Text"));
        QCOMPARE(entryRequest(), request);
        QCOMPARE(tables->calls, QStringList());
    }

    // A broadcast typed on the prompt page, as the member gives it: clicks
    // and keys sent to the window. Before it, he may have talked to Ann:
    // two clicks on her row ask to talk, the grant opens her chat page, he
    // clicks into its entry, types a line and sends it with Return, and
    // goes back by the page's "Friends". Either way the Message field he
    // clicks into shows what he types, and Submit hands that on.
    void broadcastTypedAfterAChat_data()
    {
        QTest::addColumn<bool>("chatFirst");
        QTest::newRow("after a private chat") << true;
        QTest::newRow("without a chat before") << false;
    }
    void broadcastTypedAfterAChat()
    {
        QFETCH(bool, chatFirst);
        QmlShell& s = start(true, true);
        s.window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(s.window));
        if (chatFirst) {
            clickRow(3);
            clickRow(3);
            QCOMPARE(tables->calls, QStringList{"requestFriendAction(Ann,,92,1)"});
            // The grant, as the friends window passes it on.
            s.call("createChatObject", {"Ann", 7, 0, QVariantList{7, 16, 0, 3}, QVariantList{1, 16, 0, 3, 0}});
            QTRY_COMPARE(s.currentPage()->property("windowType").toString(), QStringLiteral("Chat"));
            QQuickItem* chat = s.currentPage();
            QQuickItem* input = QmlShell::findItem(chat, "chatInput");
            s.click(input);
            s.type(QStringLiteral("hello Ann"));
            QCOMPARE(input->property("text").toString(), QStringLiteral("hello Ann"));
            QTest::keyClick(s.window, Qt::Key_Return);
            QCOMPARE(friends->calls.filter("sendChat"), QStringList{"sendChat(hello Ann|7|0)"});
            s.click(QmlShell::findItem(chat, "header_friends"));
            QTRY_COMPARE(s.currentIndex(), 1);
        }
        tables->calls.clear();
        QVERIFY(openMenu("friends", "friendsMenu"));
        clickEntry("broadcastAllFriendsText");
        QTRY_COMPARE(s.currentPage()->property("pageType").toString(), QStringLiteral("Enter Text"));
        QQuickItem* prompt = s.currentPage();
        QQuickItem* field = QmlShell::findItem(prompt, "nameField");
        QVERIFY(field);
        s.click(field);
        s.type(QStringLiteral("to all my friends"));
        QCOMPARE(field->property("text").toString(), QStringLiteral("to all my friends"));
        s.click(QmlShell::findItem(prompt, "submitButton"));
        QTRY_COMPARE(tables->calls, QStringList{"requestFriendAction(to all my friends,,93,1)"});
        QCOMPARE(s.prop("broadcastMessageToSend").toString(), QStringLiteral("to all my friends"));
    }

    // The entry of a group conference asks for a name and a group, with
    // neither filled in, takes the name's keys as it opens, and hands both on
    // as an add-friend request with no source (the table model sends that
    // over the lobby's connection).
    void conferenceEntryAsksForNameAndGroup()
    {
        QmlShell& s = start(true, true);
        clickRow(3);
        QVERIFY(openMenu("friends", "friendsMenu"));
        QObject* conference = entry("startGroupText");
        QVERIFY(conference);
        QCOMPARE(conference->property("text").toString(), QStringLiteral("Start Group Conference..."));
        QCOMPARE(conference->property("visible").toBool(), true);
        QCOMPARE(conference->property("enabled").toBool(), true);
        clickEntry("startGroupText");
        QTRY_COMPARE(s.currentPage()->property("pageType").toString(), QStringLiteral("Enter Text"));
        QCOMPARE(entryRequest(), QStringLiteral("Start Group Conference|3|group||0|Tap To Enter Add Group"));
        QCOMPARE(s.prop("questionHint").toString(), QStringLiteral("Tap To Enter Username"));
        QQuickItem* prompt = s.currentPage();
        QQuickItem* name = QmlShell::findItem(prompt, "nameField");
        QQuickItem* group = QmlShell::findItem(prompt, "groupField");
        QVERIFY(name && group);
        QCOMPARE(name->property("text").toString(), QString());
        QVERIFY(group->isVisible());
        // The name field has the keys as the prompt opens: no click first.
        QTRY_VERIFY(name->hasActiveFocus());
        s.type(QStringLiteral("Zed"));
        s.click(group);
        s.type(QStringLiteral("Work"));
        QCOMPARE(name->property("text").toString(), QStringLiteral("Zed"));
        QCOMPARE(group->property("text").toString(), QStringLiteral("Work"));
        s.click(QmlShell::findItem(prompt, "submitButton"));
        QTRY_COMPARE(tables->calls, QStringList{"requestFriendAction(Zed,Work,3,0)"});
    }

    void promptShowsItsTextWhole_data()
    {
        QTest::addColumn<int>("dpi");
        for (const int dpi : {72, 96, 144, 200})
            QTest::addRow("%d pixels an inch", dpi) << dpi;
    }

    // Both of the prompt's fields show a typed line whole, its tops and
    // tails inside the field's padding, whatever the screen's pixels an
    // inch.
    void promptShowsItsTextWhole()
    {
        QFETCH(int, dpi);
        QmlShell& s = start(true, true);
        tables->dpi = dpi;
        clickRow(3);
        QVERIFY(openMenu("friends", "friendsMenu"));
        clickEntry("startGroupText");
        QTRY_COMPARE(s.currentPage()->property("pageType").toString(), QStringLiteral("Enter Text"));
        for (const char* name : {"nameField", "groupField"}) {
            QQuickItem* field = QmlShell::findItem(s.currentPage(), name);
            QVERIFY(field && field->isVisible());
            field->setProperty("text", QStringLiteral("Ågjpq|Club"));
            const qreal room =
                field->height() - field->property("topPadding").toReal() - field->property("bottomPadding").toReal();
            const qreal line = field->property("contentHeight").toReal();
            QVERIFY2(line > 0 && line <= room,
                     qPrintable(QStringLiteral("%1: a line %2 high in %3").arg(name).arg(line).arg(room)));
        }
    }

    // What a second click does, by what was clicked twice.
    void secondClick_data()
    {
        QTest::addColumn<int>("clickedRow");
        QTest::addColumn<QString>("openChat"); // how Ann's chat was opened, if it was
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("shownPage");
        QTest::newRow("friend without a chat") << 3 << "" << QStringList{"requestFriendAction(Ann,,92,1)"}
                                               << "Friends List";
        QTest::newRow("friend with a chat") << 3 << "grant" << QStringList() << "Chat Screen";
        // The friends window names the sender of a line as the line shows
        // him, in bold.
        QTest::newRow("friend whose chat a line opened") << 3 << "line" << QStringList() << "Chat Screen";
        QTest::newRow("friend in the top group") << 1 << "" << QStringList{"requestFriendAction(Cy,,92,1)"}
                                                 << "Friends List";
        QTest::newRow("blocked member") << 6 << "" << QStringList() << "Friends List";
        QTest::newRow("ignored member") << 8 << "" << QStringList() << "Friends List";
        QTest::newRow("heading") << 2 << "" << QStringList() << "Friends List";
        QTest::newRow("right button on a friend") << 4 << "" << QStringList{"requestFriendAction(Bob,,92,1)"}
                                                  << "Friends List";
    }
    void secondClick()
    {
        QFETCH(int, clickedRow);
        QFETCH(QString, openChat);
        QFETCH(QStringList, requests);
        QFETCH(QString, shownPage);
        QmlShell& s = start();
        if (!openChat.isEmpty()) {
            // Ann's chat is open but another page is shown.
            if (openChat == QLatin1String("grant"))
                s.call("createChatObject", {"Ann", 7, 0, QVariantList{7, 16, 0, 3}, QVariantList{1, 16, 0, 3, 0}});
            else
                s.call("addChat", {"<b>Ann</b>", 7, 0, QVariantList{7, 16, 0, 3}, QVariantList{1, 16, 0, 3, 0}, "hi"});
            s.call("moveToFriends", {0});
            QTRY_COMPARE(s.currentIndex(), 1);
            QCOMPARE(s.root()->property("chatList").value<QObject*>()->property("count").toInt(), 1);
        }
        const Qt::MouseButton button = QByteArray(QTest::currentDataTag()).startsWith("right") ? Qt::RightButton
                                                                                               : Qt::LeftButton;
        clickRow(clickedRow, button);
        clickRow(clickedRow, button);
        QCOMPARE(tables->calls, requests);
        QTRY_COMPARE(s.currentPage()->property("pageType").toString(), shownPage);
        // The second click always clears the selection.
        QCOMPARE(page()->property("selectedRow").toInt(), -1);
        QCOMPARE(pageProp("selectedName"), QString());
        QCOMPARE(pageProp("selectedGroup"), QString());
    }

    // A member whose name is his group's is taken for a heading.
    void memberNamedLikeHisGroup()
    {
        start(false);
        roster->addToFriendsList(PlayerItem(21, "Pals", "Pals", 16, 0, 0, 3, 0));
        roster->groupPopList(0);
        // 0 "Pals" heading, 1 the member "Pals".
        clickRow(1);
        QCOMPARE(pageProp("selectedName"), QString());
        QCOMPARE(pageProp("selectedGroup"), QStringLiteral("Pals"));
        clickRow(1);
        QCOMPARE(tables->calls, QStringList());
    }

    // The selection stands for its member: when the roster changes under
    // it, the highlight follows him, and a click on the row where he was
    // is a first click on whoever is there now.
    void selectionFollowsItsMember()
    {
        start();
        clickRow(3);
        QCOMPARE(pageProp("selectedName"), QStringLiteral("Ann"));
        QVERIFY(row(3)->findChild<QObject*>());
        // Abe joins the group before Ann: Ann moves one row down.
        roster->addToFriendsList(PlayerItem(12, "Abe", "Pals", 16, 0, 0, 3, 0));
        roster->groupPopList(0);
        QTRY_COMPARE(page()->property("selectedRow").toInt(), 4);
        QCOMPARE(pageProp("selectedName"), QStringLiteral("Ann"));
        auto cellColour = [this](int i) {
            QQuickItem* cell = QmlShell::findItem(row(i), "cell");
            return cell ? cell->property("color").value<QColor>() : QColor();
        };
        QTRY_COMPARE(cellColour(4), QColor("#4444ff"));
        QCOMPARE(cellColour(3).alpha(), 0);
        QQuickItem* name = QmlShell::findItem(row(4), "rowName");
        QCOMPARE(name->property("text").toString(), QStringLiteral("Ann"));
        QCOMPARE(name->property("color").value<QColor>(), QColor("white"));
        QCOMPARE(name->property("font").value<QFont>().bold(), true);
        // The row where Ann was shows Abe: a click there selects him and
        // sends nothing for anyone.
        clickRow(3);
        QCOMPARE(tables->calls, QStringList());
        QCOMPARE(pageProp("selectedName"), QStringLiteral("Abe"));
        // Back to Ann at her new row: the second click talks to her.
        clickRow(4);
        clickRow(4);
        QCOMPARE(tables->calls, QStringList{"requestFriendAction(Ann,,92,1)"});
    }

    // When the selected member's row goes, no row is highlighted, and his
    // name and group stay for the menu entries that start with them.
    void selectionKeepsItsNameWhenItsMemberGoes_data()
    {
        QTest::addColumn<QString>("entryName");
        QTest::addColumn<QString>("request");
        QTest::newRow("talk") << "talkText" << "Talk to a Friend|92|single|Ann|1|Tap To Enter ";
        QTest::newRow("remove friend") << "multiPick" << "Remove Friend|0|single|Ann|1|Tap To Enter ";
        QTest::newRow("delete group") << "deleteGroupText" << "Delete Group...|91|single|Pals|1|Tap To Enter Delete Group";
        QTest::newRow("broadcast to a group")
            << "broadcastGroupText" << "Broadcast to a group|94|group|Pals|1|Tap To Enter Message";
    }
    void selectionKeepsItsNameWhenItsMemberGoes()
    {
        QFETCH(QString, entryName);
        QFETCH(QString, request);
        QmlShell& s = start();
        clickRow(3);
        QCOMPARE(pageProp("selectedName"), QStringLiteral("Ann"));
        roster->removeFromFriendsList(7);
        QTRY_COMPARE(page()->property("selectedRow").toInt(), -1);
        QCOMPARE(pageProp("selectedName"), QStringLiteral("Ann"));
        QCOMPARE(pageProp("selectedGroup"), QStringLiteral("Pals"));
        // The highlight went with her row.
        QVERIFY(s.nextFrame());
        QVERIFY(rowsSettled());
        for (int i = 0; i < roster->rowCount(); ++i) {
            QQuickItem* cell = row(i) ? QmlShell::findItem(row(i), "cell") : nullptr;
            QVERIFY2(!cell || cell->property("color").value<QColor>().alpha() == 0,
                     qPrintable(QStringLiteral("row %1 is highlighted").arg(i)));
        }
        QVERIFY(openMenu("friends", "friendsMenu"));
        QCOMPARE(entry("multiPick")->property("text").toString(), QStringLiteral("Remove Friend"));
        QVERIFY(entry("broadcastGroupText")->property("enabled").toBool());
        clickEntry(entryName);
        QTRY_COMPARE(s.currentPage()->property("pageType").toString(), QStringLiteral("Enter Text"));
        QCOMPARE(entryRequest(), request);
        QCOMPARE(tables->calls, QStringList());
    }

    // The row where the member who went was shows another now: a click
    // there is a first click on him, and sends nothing.
    void clickWhereTheMemberWentSelectsWhoIsThere()
    {
        start();
        clickRow(3);
        roster->removeFromFriendsList(7);
        QTRY_COMPARE(page()->property("selectedRow").toInt(), -1);
        clickRow(3);
        QCOMPARE(page()->property("selectedRow").toInt(), 3);
        QCOMPARE(pageProp("selectedName"), QStringLiteral("Bob"));
        QCOMPARE(tables->calls, QStringList());
        QVERIFY(openMenu("friends", "friendsMenu"));
        clickEntry("talkText");
        QTRY_COMPARE(shell->prop("defaultValue").toString(), QStringLiteral("Bob"));
    }

    // Which entries a member sees and may choose, by the friends
    // connection's permission word.
    void menusByPermissions_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<uint>("permits");
        QTest::addColumn<bool>("whereIs");
        QTest::addColumn<bool>("allFriends");
        QTest::addColumn<bool>("toGroup");
        QTest::addColumn<bool>("everyone");
        QTest::newRow("every right") << true << uint(kWhereIs | kFriendsBroadcast | kSiteBroadcast) << true << true
                                     << true << true;
        QTest::newRow("site broadcast only") << true << uint(kSiteBroadcast) << false << false << true << true;
        QTest::newRow("friends broadcast only") << true << uint(kFriendsBroadcast) << false << true << false << false;
        QTest::newRow("where-is only") << true << uint(kWhereIs) << true << false << false << false;
        QTest::newRow("not connected") << false << uint(kWhereIs | kFriendsBroadcast | kSiteBroadcast) << false
                                       << false << false << false;
    }
    void menusByPermissions()
    {
        QFETCH(bool, connected);
        QFETCH(uint, permits);
        QFETCH(bool, whereIs);
        QFETCH(bool, allFriends);
        QFETCH(bool, toGroup);
        QFETCH(bool, everyone);
        start();
        // The rights change after the page was built, as they do at a login.
        tables->friendsConnected = connected;
        tables->permits = permits;
        clickRow(3);
        QVERIFY(openMenu("friends", "friendsMenu"));
        const qreal entryHeight = page()->property("menuEntryHeight").toReal();
        QVERIFY(entryHeight > 20);
        auto shown = [&](const char* name, bool visible) {
            QObject* e = entry(QString::fromLatin1(name));
            QVERIFY2(e, name);
            QCOMPARE(e->property("visible").toBool(), visible);
            QCOMPARE(e->property("height").toReal(), visible ? entryHeight : 0.0);
        };
        shown("whereIsText", true);
        QCOMPARE(entry("whereIsText")->property("enabled").toBool(), whereIs);
        // The roster actions stay: without a connection the table model
        // sends nothing for them.
        for (const char* name : {"multiPick", "talkText", "addFriendText", "deleteGroupText"}) {
            shown(name, true);
            QVERIFY2(entry(QString::fromLatin1(name))->property("enabled").toBool(), name);
        }
        shown("broadcastAllFriendsText", allFriends);
        shown("broadcastGroupText", toGroup);
        shown("broadcastEveryoneText", everyone);
        QMetaObject::invokeMethod(page()->findChild<QObject*>("friendsMenu"), "close");

        QObject* status = openMenu("status", "statusMenu");
        QVERIFY(status);
        for (const char* name : {"menuOnline", "menuBusy", "menuDND", "menuOffline"})
            QCOMPARE(entry(QString::fromLatin1(name))->property("enabled").toBool(), whereIs);
        QMetaObject::invokeMethod(status, "close");
        QVERIFY(openMenu("options", "optionsMenu"));
        for (const char* name : {"menuShowOnlyOnline", "menuSoundForNewChat", "menuAnnounceFriendOnline",
                                 "menuBlockAllBroadcasts", "menuOnlineToFriendsOnly", "menuboldPlayerListFont"})
            QCOMPARE(entry(QString::fromLatin1(name))->property("enabled").toBool(), whereIs);
        QCOMPARE(entry("menuChatOptions")->property("enabled").toBool(), true);
    }

    // A status chosen is checked at once; the friends window's report of
    // the member's status decides afterwards.
    void statusMarks_data()
    {
        QTest::addColumn<QString>("entryName");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("reported");
        QTest::addColumn<QString>("checkedAfter");
        QTest::newRow("online") << "menuOnline" << "Online" << "Online" << "menuOnline";
        QTest::newRow("busy") << "menuBusy" << "Busy" << "Busy" << "menuBusy";
        QTest::newRow("do not disturb") << "menuDND" << "Do Not Disturb" << "Do Not Disturb" << "menuDND";
        QTest::newRow("appear offline") << "menuOffline" << "Offline" << "Appear Offline" << "menuOffline";
        QTest::newRow("refused by the server") << "menuBusy" << "Busy" << "Do Not Disturb" << "menuDND";
    }
    void statusMarks()
    {
        QFETCH(QString, entryName);
        QFETCH(QString, sent);
        QFETCH(QString, reported);
        QFETCH(QString, checkedAfter);
        QmlShell& s = start();
        const QStringList all{"menuOnline", "menuBusy", "menuDND", "menuOffline"};
        auto checkedEntries = [&] {
            QStringList out;
            for (const QString& name : all)
                if (entry(name)->property("checked").toBool())
                    out << name;
            return out;
        };
        // No status reported yet: nothing is checked.
        QVERIFY(openMenu("status", "statusMenu"));
        QCOMPARE(checkedEntries(), QStringList());
        clickEntry(entryName);
        QCOMPARE(friends->calls, QStringList{QStringLiteral("setMyStatus(%1)").arg(sent)});
        QCOMPARE(checkedEntries(), QStringList{entryName});
        s.root()->setProperty("onlineStatus", reported);
        QCOMPARE(checkedEntries(), QStringList{checkedAfter});
        // The marks keep following the reports.
        s.root()->setProperty("onlineStatus", QStringLiteral("Online"));
        QCOMPARE(checkedEntries(), QStringList{"menuOnline"});
    }

    // Each option entry asks for the opposite of its mark; the mark shows
    // the friends window's option word, whatever the click.
    void optionEntries_data()
    {
        QTest::addColumn<QString>("entryName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rootProperty");
        QTest::addColumn<bool>("before");
        const QList<QStringList> rows{
            {"menuShowOnlyOnline", "Show Only Online", "systemShowOnlyOnline"},
            {"menuSoundForNewChat", "Sound for All Chats", "systemSoundForNewChats"},
            {"menuAnnounceFriendOnline", "Announce Friend Online", "systemAnnounceFriendOnline"},
            {"menuBlockAllBroadcasts", "Block All Broadcasts", "systemBlockAllBroadcasts"},
            {"menuOnlineToFriendsOnly", "Online to Friends Only", "systemOnlineToFriendsOnly"},
            {"menuboldPlayerListFont", "Bold Player List Font", "systemBoldPlayerListFont"},
        };
        for (const QStringList& r : rows) {
            for (bool before : {false, true})
                QTest::newRow(qPrintable(r[0] + (before ? " on" : " off"))) << r[0] << r[1] << r[2] << before;
        }
    }
    void optionEntries()
    {
        QFETCH(QString, entryName);
        QFETCH(QString, text);
        QFETCH(QString, rootProperty);
        QFETCH(bool, before);
        QmlShell& s = start();
        s.root()->setProperty(qPrintable(rootProperty), before);
        QVERIFY(openMenu("options", "optionsMenu"));
        QObject* e = entry(entryName);
        QCOMPARE(e->property("text").toString(), text);
        QCOMPARE(e->property("checked").toBool(), before);
        clickEntry(entryName);
        QCOMPARE(friends->calls,
                 QStringList{QStringLiteral("setMySystemOptions(%1,%2)").arg(entryName, before ? "false" : "true")});
        // Nothing reached the server: the mark stays as it was.
        QCOMPARE(e->property("checked").toBool(), before);
        // The window writes the option back once it went out.
        s.root()->setProperty(qPrintable(rootProperty), !before);
        QCOMPARE(e->property("checked").toBool(), !before);
    }

    void chatOptionsAndHelp_data()
    {
        QTest::addColumn<QString>("menuTitle");
        QTest::addColumn<QString>("menuName");
        QTest::addColumn<int>("entryIndex");
        QTest::addColumn<QString>("pageType");
        QTest::addColumn<QString>("call");
        QTest::newRow("site features") << "help" << "helpContextMenu" << 0 << "Friends List"
                                       << "openWebPage(http://games.example/sitepolicies/site.php)";
        QTest::newRow("cruise guidelines") << "help" << "helpContextMenu" << 1 << "Friends List"
                                           << "openWebPage(http://games.example/sitepolicies/cruise.php)";
        QTest::newRow("site faq") << "help" << "helpContextMenu" << 2 << "Friends List"
                                  << "openWebPage(http://games.example/sitepolicies/sitefaq.php)";
        QTest::newRow("about") << "help" << "helpContextMenu" << 4 << "About Mobile" << "getMobileVersion(-1)";
        QTest::newRow("chat options") << "options" << "optionsMenu" << 5 << "Chat Options" << "";
    }
    void chatOptionsAndHelp()
    {
        QFETCH(QString, menuTitle);
        QFETCH(QString, menuName);
        QFETCH(int, entryIndex);
        QFETCH(QString, pageType);
        QFETCH(QString, call);
        QmlShell& s = start();
        // As start-up gives it: the policy pages go after the site's address.
        s.root()->setProperty("siteWebAddress", QStringLiteral("http://games.example/"));
        QObject* menu = openMenu(menuTitle, menuName);
        QVERIFY(menu);
        QQuickItem* item = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, entryIndex));
        QVERIFY(item);
        s.click(item);
        QTRY_COMPARE(s.currentPage()->property("pageType").toString(), pageType);
        QStringList calls = webMenu->calls + tables->calls;
        QCOMPARE(calls, call.isEmpty() ? QStringList() : QStringList{call});
        if (pageType == QLatin1String("Chat Options")) {
            QCOMPARE(s.prop("defaultSource").toInt(), 1);
            QCOMPARE(s.currentPage()->property("tableNum").toInt(), -1);
        }
        if (pageType == QLatin1String("About Mobile"))
            QCOMPARE(s.currentPage()->property("tableNum").toInt(), -1);
    }

    // The chats title shows while a chat page is open, with Status right
    // of it; its menu lists the open chats and shows the one chosen.
    void chatsTitleAndMenu()
    {
        QmlShell& s = start();
        QQuickItem* friendsTitle = QmlShell::findItem(page(), "title_friends");
        QQuickItem* chats = QmlShell::findItem(page(), "title_chats");
        QQuickItem* status = QmlShell::findItem(page(), "title_status");
        QCOMPARE(chats->isVisible(), false);
        QCOMPARE(rect(status).left(), rect(friendsTitle).right());
        s.call("createChatObject", {"Ann", 7, 0, QVariantList{7, 16, 0, 3}, QVariantList{1, 16, 0, 3, 0}});
        s.call("createChatObject", {"Bob", 8, 0, QVariantList{8, 0, 0, 5}, QVariantList{1, 16, 0, 3, 0}});
        s.call("moveToFriends", {0});
        QTRY_COMPARE(s.currentIndex(), 1);
        QCOMPARE(chats->isVisible(), true);
        QCOMPARE(chats->property("text").toString(), QStringLiteral("Chats(2)"));
        QTRY_COMPARE(rect(status).left(), rect(chats).right());
        QObject* menu = openMenu("chats", "chatsMenu");
        QVERIFY(menu);
        QCOMPARE(menu->property("count").toInt(), 2);
        QCOMPARE(entry("chatEntry_1")->property("text").toString(), QStringLiteral("Bob"));
        clickEntry("chatEntry_1");
        QTRY_COMPARE(s.currentPage()->property("chatID1").toInt(), 8);
        QTRY_COMPARE(menu->property("opened").toBool(), false);
        s.call("closeChat", {8, 0});
        QTRY_COMPARE(s.currentIndex(), 1);
        QCOMPARE(chats->property("text").toString(), QStringLiteral("Chats(1)"));
        QCOMPARE(menu->property("count").toInt(), 1);
    }

    void namesShowAsWritten_data() { addNameRows(); }

    // A friend's roster row, his chat's entry in the chats menus of the
    // friends page and of his chat page, and the chat page's participant
    // show his name as written, and nothing fetches the picture a name
    // points to.
    void namesShowAsWritten()
    {
        QFETCH(QString, name);
        PictureTrap trap;
        QVERIFY(trap.listen());
        name = trap.name(name);
        QmlShell& s = start(false);
        roster->addToFriendsList(PlayerItem(7, name.toLatin1().constData(), "Pals", 16, 0, 0, 3, 0));
        roster->groupPopList(0);
        s.call("createChatObject", {name, 7, 0, QVariantList{7, 16, 0, 3}, QVariantList{1, 16, 0, 3, 0}});
        QQuickItem* chatPage = nullptr;
        QTRY_VERIFY((chatPage = s.currentPage()) && chatPage->property("chatID1").toInt() == 7);
        QTRY_VERIFY(!QmlShell::inTransition(chatPage) && rect(chatPage).left() == 0);
        s.grab(QString());
        // Of the items named `prefix` and a number (or their items named
        // `inner`), the one whose text is the name.
        const auto itemNamed = [&name](QQuickItem* scope, const QString& prefix, int count,
                                       const QString& inner = QString()) -> QQuickItem* {
            for (int i = 0; i < count; ++i) {
                QQuickItem* item = QmlShell::findItem(scope, prefix + QString::number(i));
                if (item && !inner.isEmpty())
                    item = QmlShell::findItem(item, inner);
                if (item && item->property("text").toString() == name)
                    return item;
            }
            return nullptr;
        };
        QHash<QString, QString> shown{
            {QStringLiteral("chat page's chats entry"),
             shownText(menuEntryAt(chatPage->findChild<QObject*>("chatsMenu"), 0))},
            {QStringLiteral("participant"), shownText(itemNamed(chatPage, QStringLiteral("participantName_"), 2))}};
        s.call("moveToFriends", {0});
        QTRY_VERIFY(s.currentIndex() == 1 && !QmlShell::inTransition(page()) && rect(page()).left() == 0);
        QTRY_VERIFY(rowsSettled());
        s.grab(QString());
        shown.insert(QStringLiteral("roster row"), shownText(itemNamed(page(), QStringLiteral("rosterRow_"),
                                                                       roster->rowCount(), QStringLiteral("rowName"))));
        shown.insert(QStringLiteral("friends page's chats entry"), shownText(menuEntryAt(entry("chatsMenu"), 0)));

        QStringList wrong = placesShownOtherwise({{QStringLiteral("roster row"), name},
                                                  {QStringLiteral("friends page's chats entry"), name},
                                                  {QStringLiteral("chat page's chats entry"), name},
                                                  {QStringLiteral("participant"), name}},
                                                 shown);
        const QString fetched = trap.reachedWhenControlAsked(*s.engine, s.window->contentItem(), QmlShell::kSettleMs);
        if (!fetched.isEmpty())
            wrong << fetched;
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    // The count lines, also after a friend comes online (a changed row,
    // not a new one), and with empty rosters.
    void countLines()
    {
        start();
        QQuickItem* counts = QmlShell::findItem(page(), "popListCountText");
        QQuickItem* online = QmlShell::findItem(page(), "onlineCountText");
        QCOMPARE(counts->property("text").toString(), QStringLiteral("Friends 3, Block 1, Ignore 1"));
        QCOMPARE(online->property("text").toString(), QStringLiteral("Online Friends: 2"));
        roster->updateFriendsStatus(8, Status_Online);
        QCOMPARE(online->property("text").toString(), QStringLiteral("Online Friends: 3"));
        roster->updateFriendsStatus(7, Status_AppearOffline);
        QCOMPARE(online->property("text").toString(), QStringLiteral("Online Friends: 2"));
        roster->removeFromBlockedList(10);
        QCOMPARE(counts->property("text").toString(), QStringLiteral("Friends 3, Block 0, Ignore 1"));
        roster->resetFriends();
        QCOMPARE(counts->property("text").toString(), QStringLiteral("Friends 0, Block 0, Ignore 0"));
        QCOMPARE(online->property("text").toString(), QStringLiteral("Online Friends: 0"));
    }

    void lobbyButton_data()
    {
        QTest::addColumn<bool>("lobbyOpen");
        QTest::addColumn<QString>("lobbyName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shownPage");
        QTest::newRow("no lobby") << false << "Main Room" << "Lobby Listings" << "Lobby Listings";
        QTest::newRow("short name") << true << "Main Room" << "Main Room" << "Lobby View";
        QTest::newRow("14 characters") << true << "Fourteen Chars" << "Fourteen Chars" << "Lobby View";
        QTest::newRow("15 characters") << true << "Fifteen Chars!!" << "Active Lobby" << "Lobby View";
    }
    void lobbyButton()
    {
        QFETCH(bool, lobbyOpen);
        QFETCH(QString, lobbyName);
        QFETCH(QString, text);
        QFETCH(QString, shownPage);
        QmlShell& s = start();
        tables->lobbyName = lobbyName;
        QQuickItem* button = QmlShell::findItem(page(), "listingsButtonRect");
        QCOMPARE(button->property("text").toString(), QStringLiteral("Lobby Listings"));
        if (lobbyOpen) {
            s.call("createTournamentPage", {false});
            s.call("moveToFriends", {0});
            QTRY_COMPARE(s.currentIndex(), 1);
        }
        QCOMPARE(button->property("text").toString(), text);
        s.click(button);
        QTRY_COMPARE(s.currentPage()->property("pageType").toString(), shownPage);
        if (lobbyOpen) {
            // The lobby goes: the button leads to the listings again.
            s.call("removeTournamentPage");
            QCOMPARE(button->property("text").toString(), QStringLiteral("Lobby Listings"));
        }
    }

    void exitClosesTheWindow()
    {
        QmlShell& s = start();
        QSignalSpy closing(s.window, SIGNAL(closing(QQuickCloseEvent*)));
        s.click(QmlShell::findItem(page(), "exitButtonRect"));
        QTRY_COMPARE(closing.count(), 1);
        QCOMPARE(tables->calls, QStringList{"closeDownLobby"});
        QCOMPARE(friends->calls, QStringList{"qmlFriends.logout"});
    }

    // The layout as the item tree has it: the parts top to bottom, the
    // indented roster count, the headings' and members' indentation and
    // the placeholder rows that take no room. A picture is kept.
    void layout()
    {
        QmlShell& s = start(false);
        // Empty rosters: 0 "Blocked Players", 1 placeholder, 2 "Ignore In
        // Lobby", 3 placeholder.
        QTRY_VERIFY(row(3));
        QCOMPARE(row(1)->height(), 0.0);
        QCOMPARE(row(3)->height(), 0.0);
        QVERIFY(row(0)->height() > 0);
        QCOMPARE(rect(row(2)).top(), rect(row(0)).bottom());
        QCOMPARE(QmlShell::findItem(row(0), "rowName")->property("text").toString(), QStringLiteral("Blocked Players"));
        QCOMPARE(QmlShell::findItem(page(), "popListCountText")->property("text").toString(),
                 QStringLiteral("Friends 0, Block 0, Ignore 0"));
        QCOMPARE(QmlShell::findItem(page(), "onlineCountText")->property("text").toString(),
                 QStringLiteral("Online Friends: 0"));

        fillRoster();
        QTRY_VERIFY(row(8));
        const QRectF pageRect = rect(page());
        auto at = [&](const char* name) {
            QQuickItem* item = QmlShell::findItem(page(), QString::fromLatin1(name));
            if (!item)
                qWarning("no item %s", name);
            return item ? rect(item) : QRectF();
        };
        const QRectF bar = at("menuBar");
        const QRectF welcome = at("welcomeRect");
        const QRectF rosterCount = at("popListCountRect");
        const QRectF onlineCount = at("onlineCountRect");
        const QRectF title = at("orvaneFriendsTitle");
        const QRectF list = at("firstTablePopRect");
        const QRectF buttons = at("bottomOptionsRectangle");
        QCOMPARE(bar.top(), pageRect.top());
        QCOMPARE(bar.height(), at("title_friends").height() + 5);
        QCOMPARE(welcome.top(), bar.bottom());
        QCOMPARE(rosterCount.top(), welcome.bottom());
        QCOMPARE(rosterCount.left(), pageRect.left() + 20);
        QCOMPARE(rosterCount.right(), pageRect.right());
        QCOMPARE(onlineCount.top(), rosterCount.bottom());
        QCOMPARE(onlineCount.left(), pageRect.left());
        QCOMPARE(title.top(), onlineCount.bottom());
        QCOMPARE(list.top(), title.bottom());
        QCOMPARE(list.bottom(), buttons.top());
        QCOMPARE(buttons.bottom(), pageRect.bottom());
        QCOMPARE(at("exitButtonRect").width(), pageRect.width() / 2);
        QCOMPARE(at("listingsButtonRect").left(), at("exitButtonRect").right());
        QCOMPARE(at("listingsButtonRect").right(), pageRect.right());
        QCOMPARE(at("firstTablePopView").top(), list.top() + 5);
        QCOMPARE(at("sailboatZOF").left(), pageRect.left());
        QCOMPARE(at("sailboatZOF").width(), 32.0);
        QCOMPARE(QmlShell::findItem(page(), "welcomeText")->property("text").toString(), QStringLiteral("me"));

        // Where the name starts in its row: the top headings at the left
        // edge after their picture, other headings one blank in, members
        // after two blanks, the status and the player picture.
        auto nameOffset = [&](int i) {
            return rect(QmlShell::findItem(row(i), "rowName")).left() - rect(row(i)).left();
        };
        const qreal S = 32;
        QCOMPARE(nameOffset(0), S);          // "Orvane Friends"
        QCOMPARE(nameOffset(2), 2 * S);      // "Pals"
        QCOMPARE(nameOffset(3), 4 * S);      // Ann
        QCOMPARE(nameOffset(5), S);          // "Blocked Players"
        QCOMPARE(nameOffset(6), 4 * S);      // Dan
        QCOMPARE(nameOffset(7), S);          // "Ignore In Lobby"
        // Our pictures through the keying provider: their key colour never
        // shows (the check on the picture below).
        QCOMPARE(QmlShell::findItem(row(3), "statusPicture")->property("source").toUrl(),
                 QUrl("image://zanPicture/Ico__Overlay_Online.png"));
        QCOMPARE(QmlShell::findItem(row(4), "statusPicture")->property("source").toUrl(),
                 QUrl("image://zanPicture/Ico__Overlay_Offline.png"));
        QCOMPARE(QmlShell::findItem(row(3), "playerPicture")->property("source").toUrl(),
                 QUrl("image://zanPicture/3.png"));
        QCOMPARE(QmlShell::findItem(row(2), "playerPicture")->property("source").toUrl(),
                 QUrl("image://zanPicture/0.png"));
        QCOMPARE(QmlShell::findItem(page(), "sailboatZOF")->property("source").toUrl(),
                 QUrl("image://zanPicture/0.png"));
        QCOMPARE(QmlShell::findItem(row(2), "statusPicture")->property("visible").toBool(), false);
        // Alternating colours.
        QCOMPARE(row(3)->property("color").value<QColor>(), QColor("#d1e3fB"));
        QCOMPARE(row(4)->property("color").value<QColor>(), QColor("white"));

        clickRow(3);
        const QImage picture = s.grab(QStringLiteral("friendspage.png"));
        QVERIFY(!picture.isNull());
        // The selected row's blue, right of its name.
        const QRectF selected = rect(row(3));
        QVERIFY(near(picture.pixel(int(selected.right()) - 20, int(selected.center().y())), QColor("#4444ff")));
        // The body's blue between the rows and the buttons would show only
        // below the last row; the list's frame colour at its margin.
        QVERIFY(near(picture.pixel(int(list.left()) + 2, int(list.top()) + 2), QColor("#d1e3fB")));
        // The pictures show, and nowhere their key colour: not around the
        // headings' grey figure, not around a member's coloured one.
        const auto figureGrey = [](QRgb pixel) { return near(pixel, QColor(90, 90, 90), 4); };
        QVERIFY(pixelsIn(picture, at("sailboatZOF"), figureGrey) > 0);
        for (int i : {0, 2, 5, 7})
            QVERIFY2(pixelsIn(picture, rect(QmlShell::findItem(row(i), "playerPicture")), figureGrey) > 0,
                     qPrintable(QStringLiteral("heading row %1").arg(i)));
        for (int i : {1, 4, 6, 8})
            QVERIFY2(pixelsIn(picture, rect(QmlShell::findItem(row(i), "playerPicture")), colourful) > 0,
                     qPrintable(QStringLiteral("member row %1").arg(i)));
        QCOMPARE(pixelsIn(picture, rect(page()), keyColoured), 0);
    }
};

QTEST_MAIN(TestFriendsPage)
#include "tst_friendspage.moc"
