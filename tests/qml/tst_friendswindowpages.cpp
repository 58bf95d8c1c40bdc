// The friends window behind the real pages: the window logs in to the
// in-process scripted friends server as in the program, the real main
// window, friends page, chat page and text entry page show what it hands
// them, and the real table model sends what the pages ask for. Each case
// injects the server's reports, acts on the pages with the mouse and the
// keyboard, and checks the pages and the requests the server read: a
// member's name as he writes it, from his chat line to the second click on
// him; a group's hidden members in the group's delete and broadcast; the
// count lines after a change the list does not show; a member who is no
// friend leaving a conference and joining it again; a leave report taking
// a friend or another member off a conference page, which writes no line
// of it; a friend's words that
// look like markup on the chat page and in a broadcast's box; a group
// conference asked for with no room entered; the server's messages and
// the IP-address box in their words; a conference of a 32-bit id on one
// page; a chat the member asked for shows when granted while no other chat
// page and no prompt, flag or about page is open, and otherwise waits under
// Chats, and a second grant makes no second page; Send on an empty chat
// line sends the line as typed, empty, and Return too, the picker left
// open; a remove, unblock or unignore of a name the rosters lack still
// goes, with the all-ones id; a chosen friend who goes offline under
// "Show Only Online" leaves his name and group to the menus.

#include "chattext.h"
#include "memorytransport.h"
#include "modelrows.h"
#include "pagewords.h"
#include "qmlharness.h"
#include "scriptedserver.h"
#include "typedmarkup.h"
#include "writtenpackets.h"

#include "zan_friendscomm.h"
#include "zan_wirewords.h"
#include "zanmobilefriends.h"
#include "zantableindex.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

constexpr uint32_t kMe = 0x1234;
constexpr uint32_t kReady = 0x999;
constexpr uint32_t kAnn = 0x51;
constexpr uint32_t kBob = 0x52;
constexpr uint32_t kZed = 0x5f;
constexpr uint32_t kConference = 0x7001;
constexpr int kWaitMs = 20000;
// The friends server's grant: its own bit, chat, status, friends and the
// friends broadcast.
constexpr uint32_t kFriendsGrant = 0x10 | 0x20 | 0x80 | 0x1 | 0x100 | 0x08000000;
constexpr uint32_t kShowOnlyOnline = 0x10000;

QString json(const QJsonArray& items)
{
    return QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact));
}

// A friend in a group, as the server reports him (0x842).
ServerEvent friendAdded(const QString& name, const QString& group, uint32_t id, int status)
{
    return {0x842, "2S3L3W", json({name, group, int(kMe), qint64(id), 1, status, 0, 7})};
}

} // namespace

Q_DECLARE_METATYPE(QList<ServerEvent>)

class TestFriendsWindowPages : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_store;
    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<ZANMobileFriends> window;
    std::unique_ptr<ZANTableIndex> tables;
    std::unique_ptr<QmlShell> shell;

    // Logged in to the scripted server with the roster it sends, then the
    // pages loaded over the window, as start-up does, with the friends page
    // shown.
    bool start(const QList<ServerEvent>& roster)
    {
        server->account.nick = QStringLiteral("Tester");
        server->account.permits = kFriendsGrant;
        server->afterLogin = {{0x101, "3SAS2AL5W", R"(["key", "parm", "", [], [], [], 0, 0, 0, 0, 0])"}};
        QList<ServerEvent> entered{{15, "LW", QStringLiteral("[%1, 16]").arg(kMe)}};
        entered << roster;
        entered << ServerEvent{0x201, "LW", QStringLiteral("[%1, 16]").arg(kMe)}
                << ServerEvent{0x201, "LW", QStringLiteral("[%1, 16]").arg(kReady)};
        server->answers[0x00B] = entered;
        window->setServerEndpoint(QStringLiteral("friends.invalid"), 1999);
        if (!window->connectToServer(QStringLiteral("tester"), QStringLiteral("secret")))
            return false;
        // The last report of the login: every roster report came before it.
        if (!QTest::qWaitFor([this, &roster] { return window->isLoggedIn() && window->friendsModel.getFriendsPlayerCount()
                                                                          == friendCount(roster); },
                             kWaitMs))
            return false;
        server->takeRequests();

        shell = std::make_unique<QmlShell>();
        shell->tables = tables.get();
        shell->friendRoster = &window->friendsModel;
        shell->moreContext.insert(QStringLiteral("qmlFriends"), window.get());
        if (!shell->load(true, {"chatScreen.qml", "EnterText.qml"}))
            return false;
        window->setQMLInterface(shell->root());
        // Tall enough for every row of the rosters here.
        shell->window->setHeight(1000);
        shell->call("moveToFriends", {0});
        return QTest::qWaitFor([this] { return shell->currentIndex() == 1 && rect(friendsPage()).left() == 0; },
                               kWaitMs);
    }

    static int friendCount(const QList<ServerEvent>& roster)
    {
        int n = 0;
        for (const ServerEvent& e : roster)
            n += e.number == 0x842 ? 1 : 0;
        return n;
    }

    // Injects the events, then the member's own status as the server
    // reports it, and waits until the main window shows that report:
    // everything before it has been read and shown too.
    bool injectAndSettle(const QList<ServerEvent>& events)
    {
        shell->root()->setProperty("onlineStatus", QString());
        for (const ServerEvent& event : events) {
            if (!server->inject(event))
                return false;
        }
        server->inject(0x201, "LW", QStringLiteral("[%1, 16]").arg(kMe));
        return QTest::qWaitFor([this] { return shell->prop("onlineStatus").toString() == QLatin1String("Online"); },
                               kWaitMs);
    }

    // The requests the server read since the last call.
    QStringList requestsSoFar()
    {
        ZAN_FriendsComm* comm = window->friendsComm();
        return comm ? server->takeRequestsUpToMark(*comm, kWaitMs) : QStringList{QStringLiteral("no connection")};
    }

    // The addressees of the last chat packet the server read (a group
    // broadcast names them in the packet's group list).
    QList<uint32_t> lastChatAddressees() const
    {
        QList<uint32_t> groups;
        const ScriptedServer::Line* line = server->line();
        if (!line || !line->wire)
            return groups;
        for (const WrittenPacket& packet : writtenPackets(line->wire->written)) {
            for (const QString& command : packet.commands) {
                if (command.startsWith(QLatin1String("811 ")))
                    groups = packet.groups;
            }
        }
        return groups;
    }

    QQuickItem* friendsPage() const { return shell->pageAt(1); }
    QRectF rect(QQuickItem* item) const { return shell->sceneRect(item); }

    QQuickItem* row(int i) const { return QmlShell::listRow(friendsPage(), QStringLiteral("firstTablePopView"), i); }

    // The row of the roster model that shows this name (a member or a
    // heading); -1 when none does.
    int rowOf(const QString& name) const { return modelRowOf(window->friendsModel, friendsList::UserNameRole, name); }

    bool rowsSettled() const
    {
        return QmlShell::listRowsSettled(friendsPage(), QStringLiteral("firstTablePopView"),
                                         window->friendsModel.rowCount());
    }

    void clickRow(int i)
    {
        QVERIFY(i >= 0);
        if (!shell->nextFrame())
            return;
        QVERIFY2(QTest::qWaitFor([&] { return row(i) != nullptr && rowsSettled(); }, QmlShell::kSettleMs),
                 qPrintable(QStringLiteral("row %1").arg(i)));
        shell->click(rect(row(i)).center());
    }

    QObject* openFriendsMenu()
    {
        QQuickItem* title = QmlShell::findItem(friendsPage(), QStringLiteral("title_friends"));
        if (!title)
            return nullptr;
        shell->click(title);
        QObject* menu = friendsPage()->findChild<QObject*>(QStringLiteral("friendsMenu"));
        if (!menu || !QTest::qWaitFor([menu] { return menu->property("opened").toBool(); }, kWaitMs))
            return nullptr;
        return menu;
    }

    void clickEntry(const QString& name)
    {
        auto* item = qobject_cast<QQuickItem*>(friendsPage()->findChild<QObject*>(name));
        QVERIFY2(item, qPrintable(name));
        shell->click(item);
    }

    QQuickItem* currentPage() const { return shell->currentPage(); }
    QString currentPageType() const { return currentPage() ? currentPage()->property("pageType").toString() : QString(); }

    // The chat page of a key, or null.
    QQuickItem* chatPage(uint32_t id1, int id2) const
    {
        for (int i = 0; i < shell->pageCount(); ++i) {
            QQuickItem* page = shell->pageAt(i);
            if (page && page->property("windowType").toString() == QLatin1String("Chat")
                && page->property("chatID1").toUInt() == id1 && page->property("chatID2").toInt() == id2)
                return page;
        }
        return nullptr;
    }

    // The participants of a chat page as "name:id", sorted.
    static QStringList participants(QQuickItem* page)
    {
        QStringList out;
        if (!page)
            return {QStringLiteral("no page")};
        QVariant count;
        QMetaObject::invokeMethod(page, "participantCount", Q_RETURN_ARG(QVariant, count));
        for (int i = 0; i < count.toInt(); ++i) {
            QVariant entry;
            QMetaObject::invokeMethod(page, "participantAt", Q_RETURN_ARG(QVariant, entry), Q_ARG(QVariant, i));
            out << entry.toString().section(':', 0, 1);
        }
        out.sort();
        return out;
    }

    QString pageText(const char* name) const
    {
        QQuickItem* item = QmlShell::findItem(friendsPage(), QString::fromLatin1(name));
        return item ? item->property("text").toString() : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_store.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_store.path());
        QmlShell::useSoftwareRendering();
    }

    void init()
    {
        server = std::make_unique<ScriptedServer>();
        window = std::make_unique<ZANMobileFriends>();
        window->setSoundPlayer([](const QUrl&) {});
        tables = std::make_unique<ZANTableIndex>(2);
        tables->connectFriendsList(window.get());
    }

    void cleanup()
    {
        window->setQMLInterface(nullptr);
        shell.reset();
        window->logout();
        tables.reset();
        window.reset();
        server.reset();
    }

    // ---- a member's name as he writes it

    void nameAsWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("ampersand") << QStringLiteral("Ann&Bo");
        QTest::newRow("angle brackets and quotes") << QStringLiteral("Ann<\"Bo\">");
    }

    // His chat line opens his chat page; the page, the Chats menu and the
    // search for his chat name him as he writes his name, so the second
    // click on him in the roster shows his page and asks the server for
    // nothing.
    void nameAsWritten()
    {
        QFETCH(QString, name);
        QVERIFY(start({friendAdded(name, "Pals", kAnn, 16)}));
        QVERIFY(injectAndSettle({{0x811, "2SX3L2W", json({name, "hello there", 1700000000, int(kAnn), int(kAnn), 0, 0, 7})}}));
        QTRY_VERIFY_WITH_TIMEOUT(chatPage(kAnn, 0), kWaitMs);
        QQuickItem* page = chatPage(kAnn, 0);
        QTRY_COMPARE(currentPage(), page);
        QVERIFY(page->property("bodyTextText").toString().contains("hello there"));

        // Back to the friends page by the chat page's "Friends", and two
        // clicks on him there: his page, and nothing asked of the server.
        shell->click(QmlShell::findItem(page, QStringLiteral("header_friends")));
        QTRY_COMPARE(currentPageType(), QStringLiteral("Friends List"));
        clickRow(rowOf(name));
        clickRow(rowOf(name));
        QCOMPARE(requestsSoFar().filter(QRegularExpression("^874")), QStringList());
        QTRY_COMPARE(currentPage(), page);

        // His name as written in the page's participants and the Chats menus.
        QCOMPARE(participants(page), (QStringList{name + ":" + QString::number(kAnn), "Tester:" + QString::number(kMe)}));
        QObject* entry = friendsPage()->findChild<QObject*>(QStringLiteral("chatEntry_0"));
        QVERIFY(entry);
        QCOMPARE(entry->property("text").toString(), name);
        QObject* chatList = shell->root()->property("chatList").value<QObject*>();
        QVERIFY(chatList);
        QCOMPARE(chatList->property("count").toInt(), 1);
    }

    // ---- a friend's words that look like markup

    void typedMarkupAsShown_data()
    {
        QTest::addColumn<bool>("emoticons");
        QTest::newRow("emoticons as pictures") << true;
        QTest::newRow("emoticons as typed") << false;
    }

    // What Ann types, said to the member and broadcast to her friends: the
    // chat page and the broadcast's box show each line as its rich text
    // reads her words: an entity as the character it names, a tag as
    // typed, never bold, no picture among them; and nothing fetches the
    // picture a line names.
    void typedMarkupAsShown()
    {
        QFETCH(bool, emoticons);
        PictureTrap trap;
        QVERIFY(trap.listen());
        QVERIFY(start({friendAdded("Ann", "Pals", kAnn, 16)}));
        window->loadIconMacroList();
        window->chatOptions = emoticons ? ZAN_ChatOption::Emoticons : 0;
        const auto said = [](const QString& text, uint8_t kind) {
            ServerEvent line{0x811, "2SX3L2W", json({"Ann", text, 1700000000, int(kAnn), int(kAnn), 0, 0, 7})};
            line.addressType = kind;
            return line;
        };
        QStringList wrong;
        int lines = 0;
        for (const TypedMarkup& row : typedMarkupRows()) {
            const TypedMarkup filled = row.at(trap.pictureAddress());
            const QString typed = filled.typed;
            const QString wanted = filled.wanted();
            // To the member; then to all Ann's friends.
            QVERIFY(injectAndSettle({said(typed, 0), said(typed, 5)}));
            ++lines;
            QQuickItem* page = chatPage(kAnn, 0);
            QQuickItem* chat = page ? QmlShell::findItem(page, QStringLiteral("chatText")) : nullptr;
            QString onPage = QStringLiteral("(no line)");
            if (chat && QTest::qWaitFor([&] { return chat->property("count").toInt() == lines; }, kWaitMs))
                onPage = describeWords(wordsShownAfter(listedLines(chat).last(), QStringLiteral("Ann> ")));
            if (onPage != wanted)
                wrong << QStringLiteral("%1, on the chat page: \"%2\", not \"%3\"").arg(row.name, onPage, wanted);
            // The broadcast's box, the only one open; closed again.
            QString inBox = QStringLiteral("(no box)");
            if (QTest::qWaitFor([this] { return shell->overlays().size() == 1; }, kWaitMs)) {
                auto* box = qobject_cast<QQuickItem*>(shell->overlays().first());
                if (box->property("alertTitle").toString() == QLatin1String("Broadcast from Ann")) {
                    QQuickItem* message = QmlShell::findItem(box, QStringLiteral("messageText"));
                    inBox = describeWords(wordsShownAfter(message->property("text").toString(), QString()));
                }
                shell->js(QStringLiteral("removeAlertMessageObject()"));
            }
            if (inBox != wanted)
                wrong << QStringLiteral("%1, in the broadcast's box: \"%2\", not \"%3\"").arg(row.name, inBox, wanted);
        }
        const QString fetched =
            trap.reachedWhenControlAsked(*shell->engine, shell->window->contentItem(), kWaitMs);
        if (!fetched.isEmpty())
            wrong << fetched;
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    // ---- the server's own words

    void serverWordsAsWritten_data() { addNameRows(); }

    // A message from the server, the IP-address box of a member and a line
    // in the server's own voice, in the page's boxes: the words as the
    // server wrote them, the member's name too, nothing read as markup and
    // nothing fetched.
    void serverWordsAsWritten()
    {
        QFETCH(QString, name);
        PictureTrap trap;
        QVERIFY(trap.listen());
        name = trap.name(name);
        QVERIFY(start({friendAdded("Ann", "Pals", kAnn, 16)}));
        QVERIFY(injectAndSettle({{0x102, "2SL", json({"Mod", "Quiet please, " + name, 1})},
                                 {0x107, "2SL", json({name, "10.1.2.3", 1})},
                                 {0x811, "2SX3L2W", json({"Dovrane", "Hear this, " + name, 1700000000, int(kMe), 1, 0, 0, 7})}}));
        QTRY_COMPARE(shell->overlays().size(), 3);
        QStringList wrong = placesShownOtherwise(
            {{QStringLiteral("Message From: Mod"), "Quiet please, " + name},
             {QStringLiteral("IP Address for: "), name + " : 10.1.2.3"},
             {QStringLiteral("From Dovrane"), "Hear this, " + name}},
            messagesShown(shell->overlays(), {QStringLiteral("Message From: Mod"), QStringLiteral("IP Address for: "),
                                              QStringLiteral("From Dovrane")}));
        const QString fetched =
            trap.reachedWhenControlAsked(*shell->engine, shell->window->contentItem(), kWaitMs);
        if (!fetched.isEmpty())
            wrong << fetched;
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    // ---- a chat the member asked for

    // The member's request to talk to this member, asked on the friends
    // page's "Talk to a Friend" prompt; back on the friends page.
    void askToTalkTo(const QString& name)
    {
        QVERIFY(openFriendsMenu());
        clickEntry(QStringLiteral("talkText"));
        QTRY_COMPARE(currentPageType(), QStringLiteral("Enter Text"));
        QQuickItem* prompt = currentPage();
        QmlShell::findItem(prompt, QStringLiteral("nameField"))->setProperty("text", name);
        shell->click(QmlShell::findItem(prompt, QStringLiteral("submitButton")));
        QTRY_COMPARE(currentPage(), friendsPage());
        QCOMPARE(requestsSoFar().filter(QStringLiteral("874 ")).size(), 1);
    }

    // The server's grant of a request to talk (0x871).
    static ServerEvent talkGranted(const QString& name, uint32_t id)
    {
        return {0x871, "SL3W", json({name, qint64(id), 16, 0, 7})};
    }

    // Opens a page over the friends page, as the member (the about page,
    // a prompt) or a moderator (a flag) does.
    void openOverFriends(const QString& what)
    {
        if (what == QLatin1String("flag")) {
            shell->redirect.standIns.remove(QStringLiteral("showFlagMessage.qml"));
            shell->call("createFlagPage", {"Warning", "Mind your words"});
        } else if (what == QLatin1String("prompt")) {
            QVERIFY(openFriendsMenu());
            clickEntry(QStringLiteral("addFriendText"));
        } else {
            shell->click(QmlShell::findItem(friendsPage(), QStringLiteral("title_help")));
            clickEntry(QStringLiteral("helpAboutItem"));
        }
        QTRY_COMPARE(currentPage()->property("windowType").toString(), QStringLiteral("Dialog"));
    }

    void grantOverADialogWaits_data()
    {
        QTest::addColumn<QString>("over");
        QTest::addColumn<bool>("secondGrant");
        for (const char* over : {"about", "prompt", "flag"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, after her first line").arg(QLatin1String(over)))) << over << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, a second grant").arg(QLatin1String(over)))) << over << true;
        }
    }
    // The member asks to talk to Ann and opens a page before the grant
    // comes (or after the first grant): her chat's page, begun by her first
    // line or by that grant, waits; the grant takes him from no page. Once
    // he is done with it he is back on the friends page, her chat listed.
    void grantOverADialogWaits()
    {
        QFETCH(QString, over);
        QFETCH(bool, secondGrant);
        QVERIFY(start({friendAdded("Ann", "Pals", kAnn, 16)}));
        askToTalkTo(QStringLiteral("Ann"));
        if (secondGrant) {
            QVERIFY(injectAndSettle({talkGranted(QStringLiteral("Ann"), kAnn)}));
            QTRY_COMPARE(currentPage(), chatPage(kAnn, 0));
            shell->click(QmlShell::findItem(currentPage(), QStringLiteral("header_friends")));
            QTRY_COMPARE(currentPage(), friendsPage());
            QTRY_COMPARE(rect(friendsPage()).left(), 0.0);
        }
        openOverFriends(over);
        QQuickItem* dialog = currentPage();
        if (!secondGrant) {
            QVERIFY(injectAndSettle({{0x811, "2SX3L2W", json({"Ann", "hi", 1700000000, int(kAnn), int(kAnn), 0, 0, 7})}}));
            QVERIFY(chatPage(kAnn, 0));
            QCOMPARE(currentPage(), dialog);
        }
        QVERIFY(injectAndSettle({talkGranted(QStringLiteral("Ann"), kAnn)}));
        QCOMPARE(currentPage(), dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(shell->prop("numChats").toInt(), 1);

        QQuickItem* closer = QmlShell::findItem(dialog, over == QLatin1String("prompt") ? QStringLiteral("cancelButton")
                                                                                      : QStringLiteral("okayButton"));
        QVERIFY(closer);
        shell->click(closer);
        QTRY_COMPARE(currentPage(), friendsPage());
        QCOMPARE(shell->prop("numDialogs").toInt(), 0);
        QCOMPARE(shell->root()->property("chatList").value<QObject*>()->property("count").toInt(), 1);
    }

    // The member chooses a chat under the Chats menu of the page shown.
    void chooseUnderChats(const QString& name)
    {
        QQuickItem* page = currentPage();
        const bool onFriends = page == friendsPage();
        shell->click(QmlShell::findItem(page, onFriends ? QStringLiteral("title_chats") : QStringLiteral("header_chats")));
        QObject* menu = page->findChild<QObject*>(QStringLiteral("chatsMenu"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        QQuickItem* entry = nullptr;
        for (QObject* o : page->findChildren<QObject*>()) {
            if (o->objectName().startsWith(QLatin1String("chatEntry_")) && o->property("text").toString() == name)
                entry = qobject_cast<QQuickItem*>(o);
        }
        QVERIFY2(entry, qPrintable(name + QStringLiteral(" is not under Chats")));
        QVERIFY(shell->nextFrame());
        shell->click(entry);
    }

    // The member asks to talk to Bob: by the friends page's "Talk to a
    // Friend", or by "Start Chat" in the lobby's box of Bob's status.
    void askToTalkToBob(bool fromStatusBox)
    {
        if (!fromStatusBox) {
            askToTalkTo(QStringLiteral("Bob"));
            return;
        }
        shell->call("showAlertWindow", {"Bob is online", "Status for Bob"});
        QTRY_COMPARE(shell->overlays().size(), 1);
        shell->click(QmlShell::findItem(qobject_cast<QQuickItem*>(shell->overlays().first()), QStringLiteral("chatButton")));
        QTRY_COMPARE(shell->overlays().size(), 0);
        QCOMPARE(requestsSoFar().filter(QStringLiteral("874 ")).size(), 1);
    }

    void grantedChat_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("annOpen");
        QTest::addColumn<QString>("on");
        QTest::addColumn<bool>("shows");
        for (const char* asked : {"Talk to a Friend", "Start Chat in the status box"}) {
            const QString how = QString::fromLatin1(asked);
            QTest::newRow(qPrintable(how + QStringLiteral(", no chat open"))) << how << false << "friends" << true;
            QTest::newRow(qPrintable(how + QStringLiteral(", Ann's chat open, on the friends page")))
                << how << true << "friends" << false;
            QTest::newRow(qPrintable(how + QStringLiteral(", on Ann's chat"))) << how << true << "Ann" << false;
        }
        QTest::newRow("a second grant, on the friends page") << "again" << false << "friends" << false;
        QTest::newRow("a second grant, on Ann's chat") << "again" << true << "Ann" << false;
    }
    // The member asks to talk to Bob; the grant comes while he is on the
    // friends page or on Ann's chat. With no chat page open, Bob's page
    // shows. With Ann's open, Bob's page is made hidden and waits under
    // Chats, whose count grows; the member stays where he is, and finds it
    // there. A second grant for Bob, whose page is open, makes no second
    // page, and takes the member from no page.
    void grantedChat()
    {
        QFETCH(QString, asked);
        QFETCH(bool, annOpen);
        QFETCH(QString, on);
        QFETCH(bool, shows);
        QVERIFY(start({friendAdded("Ann", "Pals", kAnn, 16), friendAdded("Bob", "Pals", kBob, 16)}));
        if (annOpen) {
            QVERIFY(injectAndSettle({{0x811, "2SX3L2W", json({"Ann", "hi", 1700000000, int(kAnn), int(kAnn), 0, 0, 7})}}));
            QTRY_COMPARE(currentPage(), chatPage(kAnn, 0));
            shell->click(QmlShell::findItem(currentPage(), QStringLiteral("header_friends")));
            QTRY_COMPARE(currentPage(), friendsPage());
            QTRY_COMPARE(rect(friendsPage()).left(), 0.0);
        }
        const bool again = asked == QLatin1String("again");
        askToTalkToBob(asked == QLatin1String("Start Chat in the status box"));
        if (again) {
            // The first grant, and his page shown, for the one chat open,
            // or waiting beside Ann's; he goes back to the friends page and
            // asks again.
            QVERIFY(injectAndSettle({talkGranted(QStringLiteral("Bob"), kBob)}));
            QVERIFY(chatPage(kBob, 0));
            if (!annOpen) {
                QTRY_COMPARE(currentPage(), chatPage(kBob, 0));
                shell->click(QmlShell::findItem(currentPage(), QStringLiteral("header_friends")));
            }
            QTRY_COMPARE(currentPage(), friendsPage());
            QTRY_COMPARE(rect(friendsPage()).left(), 0.0);
            askToTalkToBob(false);
        }
        if (on == QLatin1String("Ann")) {
            chooseUnderChats(QStringLiteral("Ann"));
            QTRY_COMPARE(currentPage(), chatPage(kAnn, 0));
        }
        QQuickItem* before = currentPage();
        QTRY_COMPARE(rect(before).left(), 0.0);
        const int chats = (annOpen ? 1 : 0) + 1;

        QVERIFY(injectAndSettle({talkGranted(QStringLiteral("Bob"), kBob)}));
        QQuickItem* bobs = chatPage(kBob, 0);
        QVERIFY(bobs);
        QCOMPARE(shell->prop("numChats").toInt(), chats);
        QObject* list = shell->root()->property("chatList").value<QObject*>();
        QCOMPARE(list->property("count").toInt(), chats);
        if (shows) {
            QTRY_COMPARE(currentPage(), bobs);
            QVERIFY(bobs->isVisible());
            QTRY_COMPARE(rect(bobs).left(), 0.0);
            return;
        }
        QVERIFY(shell->nextFrame());
        QCOMPARE(currentPage(), before);
        QVERIFY(before->isVisible());
        QCOMPARE(rect(before).left(), 0.0);
        if (!again)
            QVERIFY(!bobs->isVisible());
        const QString word = before == friendsPage() ? QStringLiteral("title_chats") : QStringLiteral("header_chats");
        QCOMPARE(QmlShell::findItem(before, word)->property("text").toString(), QStringLiteral("Chats(%1)").arg(chats));
        // Listed, it is one choice away.
        chooseUnderChats(QStringLiteral("Bob"));
        QTRY_COMPARE(currentPage(), bobs);
        QVERIFY(bobs->isVisible());
        QTRY_COMPARE(rect(bobs).left(), 0.0);
    }

    // ---- the chat line

    void emptyLineGoesAsTyped_data()
    {
        QTest::addColumn<bool>("byReturn");
        QTest::newRow("Send") << false;
        QTest::newRow("Return") << true;
    }
    // On Ann's chat page, with the emoticon picker open, Send (or Return)
    // on an empty line sends her one line with an empty text (the
    // receivers drop it); Send closes the picker, Return leaves it open for
    // the next line. A line typed then goes to her as typed.
    void emptyLineGoesAsTyped()
    {
        QFETCH(bool, byReturn);
        QVERIFY(start({friendAdded("Ann", "Pals", kAnn, 16)}));
        QVERIFY(injectAndSettle({{0x811, "2SX3L2W", json({"Ann", "hi", 1700000000, int(kAnn), int(kAnn), 0, 0, 7})}}));
        QTRY_VERIFY_WITH_TIMEOUT(chatPage(kAnn, 0), kWaitMs);
        QQuickItem* page = chatPage(kAnn, 0);
        QTRY_COMPARE(currentPage(), page);
        QTRY_COMPARE(rect(page).left(), 0.0);
        QQuickItem* input = QmlShell::findItem(page, QStringLiteral("chatInput"));
        QVERIFY(input);
        requestsSoFar();
        const auto send = [&] {
            if (byReturn) {
                shell->click(input);
                QTest::keyClick(shell->window, Qt::Key_Return);
            } else {
                shell->click(QmlShell::findItem(page, QStringLiteral("sendButton")));
            }
        };
        // The text of each chat line the server read, to Ann (its first
        // number the chat id, its texts the sender's name, then the line).
        const QRegularExpression toAnn(QStringLiteral("^811 .* L:0x%1,.* S:Tester,(.*)$").arg(kAnn, 0, 16));
        const auto sentTexts = [&] {
            QStringList texts;
            for (const QString& request : requestsSoFar().filter(QRegularExpression("^811 "))) {
                const QRegularExpressionMatch m = toAnn.match(request);
                texts << (m.hasMatch() ? m.captured(1) : QStringLiteral("? ") + request);
            }
            return texts;
        };

        shell->click(QmlShell::findItem(page, QStringLiteral("iconsButton")));
        QTRY_COMPARE(shell->overlays().size(), 1);
        QCOMPARE(input->property("text").toString(), QString());
        send();
        QCOMPARE(sentTexts(), QStringList{QString()});
        QTRY_COMPARE(shell->overlays().size(), byReturn ? 1 : 0);
        QCOMPARE(page->property("iconListShows").toBool(), byReturn);
        QCOMPARE(currentPage(), page);

        input->setProperty("text", QStringLiteral("hello ann"));
        send();
        QTRY_COMPARE(input->property("text").toString(), QString());
        QCOMPARE(sentTexts(), QStringList{QStringLiteral("hello ann")});
    }

    // ---- the online-only filter in group requests

    void groupRequestsTakeHiddenMembers_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("deleted");
        QTest::newRow("a friends group") << "Pals" << QStringList{"845 L:0x51", "845 L:0x52"};
        // No friends group is keyed by the blocked players' heading.
        QTest::newRow("the blocked players") << "Blocked Players" << QStringList();
    }

    // With only online friends shown, a group's delete names every member
    // of the group, shown or not, in the group's order.
    void groupRequestsTakeHiddenMembers()
    {
        QFETCH(QString, heading);
        QFETCH(QStringList, deleted);
        QVERIFY(start({friendAdded("Bob", "Pals", kBob, 0), friendAdded("Ann", "Pals", kAnn, 16),
                       friendAdded("Cy", "Work", 0x53, 16),
                       {0x852, "S3L3W", json({"Dan", int(kMe), 0x54, 1, 16, 0, 7})}}));
        QVERIFY(injectAndSettle({{0x108, "3L", json({int(kMe), int(kShowOnlyOnline), int(kShowOnlyOnline)})}}));
        QTRY_COMPARE(rowOf("Bob"), -1);
        QVERIFY(rowOf("Ann") > 0);

        clickRow(rowOf(heading));
        QVERIFY(openFriendsMenu());
        clickEntry(QStringLiteral("deleteGroupText"));
        QTRY_COMPARE(currentPageType(), QStringLiteral("Enter Text"));
        shell->click(QmlShell::findItem(currentPage(), QStringLiteral("submitButton")));
        QTRY_COMPARE(currentPageType(), QStringLiteral("Friends List"));
        QStringList expected{"882"};
        expected << deleted << "883";
        QStringList sent;
        for (const QString& request : requestsSoFar())
            sent << request.split(QStringLiteral(" | "));
        QCOMPARE(sent, expected);
    }

    // With only online friends shown, a group's broadcast goes to every
    // member of the group, shown or not.
    void groupBroadcastTakesHiddenMembers()
    {
        QVERIFY(start({friendAdded("Bob", "Pals", kBob, 0), friendAdded("Ann", "Pals", kAnn, 16)}));
        QVERIFY(injectAndSettle({{0x108, "3L", json({int(kMe), int(kShowOnlyOnline), int(kShowOnlyOnline)})}}));
        QTRY_COMPARE(rowOf("Bob"), -1);

        clickRow(rowOf("Pals"));
        QVERIFY(openFriendsMenu());
        clickEntry(QStringLiteral("broadcastGroupText"));
        QTRY_COMPARE(currentPageType(), QStringLiteral("Enter Text"));
        shell->click(QmlShell::findItem(currentPage(), QStringLiteral("groupField")));
        for (const char key : QByteArray("meet at nine"))
            QTest::keyClick(shell->window, key);
        QTRY_COMPARE(QmlShell::findItem(currentPage(), QStringLiteral("groupField"))->property("text").toString(),
                     QStringLiteral("meet at nine"));
        shell->click(QmlShell::findItem(currentPage(), QStringLiteral("submitButton")));
        QTRY_COMPARE(currentPageType(), QStringLiteral("Friends List"));
        QCOMPARE(requestsSoFar().filter(QRegularExpression("^872")), QStringList{"872 L:0xa S:Pals"});

        // The server grants it: the text goes to the group's members.
        QVERIFY(injectAndSettle({{0x873, "SL", json({"Pals", 10})}}));
        const QStringList sent = requestsSoFar().filter(QRegularExpression("^811"));
        QCOMPARE(sent.size(), 1);
        QVERIFY2(sent.first().contains("meet at nine"), qPrintable(sent.first()));
        QCOMPARE(lastChatAddressees(), (QList<uint32_t>{kAnn, kBob}));
    }

    // ---- a name the rosters lack

    void unknownNameStillAsks_data()
    {
        QTest::addColumn<QString>("chosen"); // the member clicked first
        QTest::addColumn<QString>("entry");  // what the roster entry reads then
        QTest::addColumn<QString>("sent");
        QTest::newRow("Remove Friend") << "Ann" << "Remove Friend" << "845 L:0xffffffff";
        QTest::newRow("Unblock Player") << "Dan" << "Unblock Player" << "856 L:0xffffffff";
        QTest::newRow("Unignore Player") << "Eve" << "Unignore Player" << "866 L:0xffffffff";
    }

    // The roster entry opened on a member, with a name no roster holds
    // typed over his: the request goes, with the all-ones id that the
    // look-up gives for a name it does not know.
    void unknownNameStillAsks()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, entry);
        QFETCH(QString, sent);
        QVERIFY(start({friendAdded("Ann", "Pals", kAnn, 16),
                       {0x852, "S3L3W", json({"Dan", int(kMe), 0x54, 1, 16, 0, 7})},
                       {0x862, "S3L3W", json({"Eve", int(kMe), 0x55, 1, 16, 0, 7})}}));
        QTRY_VERIFY(rowOf(chosen) > 0);
        clickRow(rowOf(chosen));
        QTRY_COMPARE(friendsPage()->property("selectedName").toString(), chosen);
        QObject* menu = openFriendsMenu();
        QVERIFY(menu);
        QCOMPARE(friendsPage()->findChild<QObject*>(QStringLiteral("multiPick"))->property("text").toString(), entry);
        clickEntry(QStringLiteral("multiPick"));
        QTRY_COMPARE(currentPageType(), QStringLiteral("Enter Text"));
        QQuickItem* prompt = currentPage();
        QQuickItem* field = QmlShell::findItem(prompt, QStringLiteral("nameField"));
        QVERIFY(field);
        QCOMPARE(field->property("text").toString(), chosen);
        shell->click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keySequence(shell->window, QKeySequence::SelectAll);
        shell->type(QStringLiteral("nobody"));
        QTRY_COMPARE(field->property("text").toString(), QStringLiteral("nobody"));
        shell->click(QmlShell::findItem(prompt, QStringLiteral("submitButton")));
        QTRY_VERIFY(currentPageType() != QLatin1String("Enter Text"));
        QCOMPARE(requestsSoFar(), QStringList{sent});
    }

    // ---- the selection when its row goes

    // Under "Show Only Online", the friend chosen goes offline: his row
    // goes and no row is highlighted, while the menu entries still start
    // with his name and group, and "Broadcast to a Group" stays enabled.
    void chosenFriendGoesOffline()
    {
        QVERIFY(start({friendAdded("Ann", "Pals", kAnn, 16), friendAdded("Bob", "Pals", kBob, 16)}));
        QVERIFY(injectAndSettle({{0x108, "3L", json({int(kMe), int(kShowOnlyOnline), int(kShowOnlyOnline)})}}));
        clickRow(rowOf("Ann"));
        QTRY_COMPARE(friendsPage()->property("selectedName").toString(), QStringLiteral("Ann"));
        QCOMPARE(friendsPage()->property("selectedGroup").toString(), QStringLiteral("Pals"));

        QVERIFY(injectAndSettle({{0x201, "LW", QStringLiteral("[%1, 0]").arg(kAnn)}}));
        QTRY_COMPARE(rowOf("Ann"), -1);
        QTRY_COMPARE(friendsPage()->property("selectedRow").toInt(), -1);
        QCOMPARE(friendsPage()->property("selectedName").toString(), QStringLiteral("Ann"));
        QCOMPARE(friendsPage()->property("selectedGroup").toString(), QStringLiteral("Pals"));
        QVERIFY(shell->nextFrame());
        QTRY_VERIFY(rowsSettled());
        for (int i = 0; i < window->friendsModel.rowCount(); ++i) {
            QQuickItem* cell = row(i) ? QmlShell::findItem(row(i), QStringLiteral("cell")) : nullptr;
            QVERIFY2(!cell || cell->property("color").value<QColor>().alpha() == 0,
                     qPrintable(QStringLiteral("row %1 is highlighted").arg(i)));
        }

        QVERIFY(openFriendsMenu());
        auto* broadcast = friendsPage()->findChild<QObject*>(QStringLiteral("broadcastGroupText"));
        QVERIFY(broadcast->property("enabled").toBool());
        QCOMPARE(friendsPage()->findChild<QObject*>(QStringLiteral("multiPick"))->property("text").toString(),
                 QStringLiteral("Remove Friend"));
        clickEntry(QStringLiteral("broadcastGroupText"));
        QTRY_COMPARE(currentPageType(), QStringLiteral("Enter Text"));
        QCOMPARE(QmlShell::findItem(currentPage(), QStringLiteral("nameField"))->property("text").toString(),
                 QStringLiteral("Pals"));
        shell->click(QmlShell::findItem(currentPage(), QStringLiteral("cancelButton")));
        QTRY_COMPARE(currentPageType(), QStringLiteral("Friends List"));
        QVERIFY(openFriendsMenu());
        clickEntry(QStringLiteral("multiPick"));
        QTRY_COMPARE(currentPageType(), QStringLiteral("Enter Text"));
        QCOMPARE(QmlShell::findItem(currentPage(), QStringLiteral("nameField"))->property("text").toString(),
                 QStringLiteral("Ann"));
        QCOMPARE(requestsSoFar(), QStringList());
    }

    // ---- a group conference without a room

    // "Start Group Conference..." hands the typed name and group to the
    // lobby's connection: with no room entered nothing goes anywhere, the
    // friends server hears nothing, and the member is back on his pages.
    void groupConferenceWithoutARoomSendsNothing()
    {
        QVERIFY(start({friendAdded("Ann", "Pals", kAnn, 16)}));
        QVERIFY(openFriendsMenu());
        clickEntry(QStringLiteral("startGroupText"));
        QTRY_COMPARE(currentPageType(), QStringLiteral("Enter Text"));
        QQuickItem* prompt = currentPage();
        QCOMPARE(QmlShell::findItem(prompt, QStringLiteral("promptTitle"))->property("text").toString(),
                 QStringLiteral("Start Group Conference"));
        for (const auto& typed : {qMakePair(QStringLiteral("nameField"), QStringLiteral("zed")),
                                  qMakePair(QStringLiteral("groupField"), QStringLiteral("work"))}) {
            QQuickItem* field = QmlShell::findItem(prompt, typed.first);
            QVERIFY(field);
            shell->click(field);
            shell->type(typed.second);
            QTRY_COMPARE(field->property("text").toString(), typed.second);
        }
        shell->click(QmlShell::findItem(prompt, QStringLiteral("submitButton")));
        QTRY_VERIFY(currentPageType() != QLatin1String("Enter Text"));
        QCOMPARE(requestsSoFar(), QStringList());
        QVERIFY(window->isLoggedIn());
    }

    // ---- the count lines

    void countsFollowTheRoster_data()
    {
        QTest::addColumn<QList<ServerEvent>>("change");
        QTest::addColumn<QString>("counts");
        QTest::addColumn<QString>("online");
        QTest::newRow("a hidden friend removed")
            << QList<ServerEvent>{{0x844, "2L", json({int(kMe), int(kBob)})}} << "Friends 1, Block 0, Ignore 0"
            << "Online Friends: 1";
        QTest::newRow("an offline friend added")
            << QList<ServerEvent>{friendAdded("Cy", "Pals", 0x53, 0)} << "Friends 3, Block 0, Ignore 0"
            << "Online Friends: 1";
        QTest::newRow("an online friend added")
            << QList<ServerEvent>{friendAdded("Cy", "Pals", 0x53, 16)} << "Friends 3, Block 0, Ignore 0"
            << "Online Friends: 2";
    }

    // With only online friends shown, the count lines follow every change
    // of the rosters, also one that changes no row of the list.
    void countsFollowTheRoster()
    {
        QFETCH(QList<ServerEvent>, change);
        QFETCH(QString, counts);
        QFETCH(QString, online);
        QVERIFY(start({friendAdded("Bob", "Pals", kBob, 0), friendAdded("Ann", "Pals", kAnn, 16)}));
        QVERIFY(injectAndSettle({{0x108, "3L", json({int(kMe), int(kShowOnlyOnline), int(kShowOnlyOnline)})}}));
        QTRY_COMPARE(rowOf("Bob"), -1);
        QCOMPARE(pageText("popListCountText"), QStringLiteral("Friends 2, Block 0, Ignore 0"));
        QCOMPARE(pageText("onlineCountText"), QStringLiteral("Online Friends: 1"));

        QVERIFY(injectAndSettle(change));
        QTRY_COMPARE(pageText("popListCountText"), counts);
        QCOMPARE(pageText("onlineCountText"), online);
    }

    // ---- conferences

    void conferenceMemberWhoIsNoFriend_data()
    {
        QTest::addColumn<bool>("leavesBetween");
        QTest::newRow("joins, leaves, is invited again") << true;
        // A second join report without a leave between.
        QTest::newRow("joins twice") << false;
    }

    // Zed, who is nobody's friend here, joins Ann's conference: he is
    // listed once while he is there, and not after he left.
    void conferenceMemberWhoIsNoFriend()
    {
        QFETCH(bool, leavesBetween);
        QVERIFY(start({friendAdded("Ann", "Pals", kAnn, 16)}));
        const QString ann = "Ann:" + QString::number(kAnn);
        const QString me = "Tester:" + QString::number(kMe);
        const QString zed = "Zed:" + QString::number(kZed);
        const ServerEvent joins{0x814, "S3L3W", json({"Zed", int(kZed), int(kConference), 0, 4, 0, 9})};
        QVERIFY(injectAndSettle({{0x811, "2SX3L2W", json({"Ann", "hi", 1700000000, int(kAnn), int(kAnn), 0, 0, 7})},
                                 {0x815, "S3L2W", json({"Ann", int(kAnn), int(kConference), 0, 0, 7})},
                                 joins}));
        QTRY_VERIFY_WITH_TIMEOUT(chatPage(kConference, 4), kWaitMs);
        QQuickItem* page = chatPage(kConference, 4);
        QTRY_COMPARE(participants(page), (QStringList{ann, me, zed}));
        QVERIFY(page->property("bodyTextText").toString().contains("<b>Zed</b> has joined the conversation"));

        if (leavesBetween) {
            const QString before = page->property("bodyTextText").toString();
            QVERIFY(injectAndSettle({{0x812, "2LW", json({int(kZed), int(kConference), 4})}}));
            QTRY_COMPARE(participants(page), (QStringList{ann, me}));
            QCOMPARE(page->property("bodyTextText").toString(), before);
        }
        QVERIFY(injectAndSettle({joins}));
        QTRY_COMPARE(participants(page), (QStringList{ann, me, zed}));
        QCOMPARE(page->property("bodyTextText").toString().count("has joined the conversation"), 2);
    }

    void leaveReportOnAConferencePage_data()
    {
        QTest::addColumn<QJsonArray>("leave"); // leaver, destination, address type
        QTest::addColumn<QStringList>("left"); // who stays listed, but for Ann and the member
        QTest::newRow("a friend leaves") << QJsonArray{int(kBob), int(kConference), 4}
                                         << QStringList{"Zed:" + QString::number(kZed)};
        QTest::newRow("a member who is no friend leaves") << QJsonArray{int(kZed), int(kConference), 4}
                                                          << QStringList{"Bob:" + QString::number(kBob)};
        const QStringList both{"Bob:" + QString::number(kBob), "Zed:" + QString::number(kZed)};
        QTest::newRow("a member nobody named leaves") << QJsonArray{0x77, int(kConference), 4} << both;
        QTest::newRow("a friend leaves another conference") << QJsonArray{int(kBob), 0x7002, 4} << both;
        QTest::newRow("a friend leaves a chat of his own") << QJsonArray{int(kBob), int(kBob), 0} << both;
    }

    // Bob, a friend, and Zed, who is none, are in Ann's conference; a
    // leave report takes the leaver off that page's list, and the page
    // writes no line of it, opens nothing and takes no window.
    void leaveReportOnAConferencePage()
    {
        QFETCH(QJsonArray, leave);
        QFETCH(QStringList, left);
        QVERIFY(start({friendAdded("Ann", "Pals", kAnn, 16), friendAdded("Bob", "Pals", kBob, 16)}));
        QVERIFY(injectAndSettle({{0x811, "2SX3L2W", json({"Ann", "hi", 1700000000, int(kAnn), int(kAnn), 0, 0, 7})},
                                 {0x815, "S3L2W", json({"Ann", int(kAnn), int(kConference), 0, 0, 7})},
                                 {0x814, "S3L3W", json({"Bob", int(kBob), int(kConference), 0, 4, 0, 8})},
                                 {0x814, "S3L3W", json({"Zed", int(kZed), int(kConference), 0, 4, 0, 9})}}));
        QTRY_VERIFY_WITH_TIMEOUT(chatPage(kConference, 4), kWaitMs);
        QQuickItem* page = chatPage(kConference, 4);
        const QStringList everyone{"Ann:" + QString::number(kAnn), "Bob:" + QString::number(kBob),
                                   "Tester:" + QString::number(kMe), "Zed:" + QString::number(kZed)};
        QTRY_COMPARE(participants(page), everyone);
        const QString body = page->property("bodyTextText").toString();
        QCOMPARE(body.count("has joined the conversation"), 2);
        QQuickItem* shown = currentPage();
        const int pages = shell->pageCount();

        QVERIFY(injectAndSettle({{0x812, "2LW", json(leave)}}));
        QStringList stay{"Ann:" + QString::number(kAnn), "Tester:" + QString::number(kMe)};
        stay << left;
        stay.sort();
        QTRY_COMPARE(participants(page), stay);
        QCOMPARE(page->property("bodyTextText").toString(), body);
        QCOMPARE(currentPage(), shown);
        QCOMPARE(shell->pageCount(), pages);
    }

    void conferenceOfAHighId_data()
    {
        QTest::addColumn<uint>("partner");
        QTest::addColumn<uint>("conference");
        QTest::newRow("conference 0x80000010") << uint(kAnn) << 0x80000010u;
        QTest::newRow("conference 0xFFFFFFF0") << uint(kAnn) << 0xFFFFFFF0u;
        QTest::newRow("a partner of 0x80000020 and conference 0xFFFFFFF0") << 0x80000020u << 0xFFFFFFF0u;
    }

    // Ids are 32 bits unsigned: a chat with Ann that becomes a conference
    // of an id with its top bit set keeps one page for every report of it
    // (her line, the conference report, a conference line, Zed's join and
    // leave, which takes him off it), and the Chats menu shows that page.
    void conferenceOfAHighId()
    {
        QFETCH(uint, partner);
        QFETCH(uint, conference);
        QVERIFY(start({friendAdded("Ann", "Pals", partner, 16)}));
        ServerEvent toAll{0x811, "2SX3L2W", json({"Ann", "to all", 1700000001, qint64(conference), qint64(partner), 0, 0, 7})};
        toAll.addressType = 4;
        QVERIFY(injectAndSettle(
            {{0x811, "2SX3L2W", json({"Ann", "hi", 1700000000, qint64(partner), qint64(partner), 0, 0, 7})},
             {0x815, "S3L2W", json({"Ann", qint64(partner), qint64(conference), 0, 0, 7})},
             toAll,
             {0x814, "S3L3W", json({"Zed", int(kZed), qint64(conference), 0, 4, 0, 9})},
             {0x812, "2LW", json({int(kZed), qint64(conference), 4})}}));
        QQuickItem* page = chatPage(conference, 4);
        QVERIFY(page);
        int chatPages = 0;
        for (int i = 0; i < shell->pageCount(); ++i)
            chatPages += shell->pageAt(i)->property("windowType").toString() == QLatin1String("Chat");
        QCOMPARE(chatPages, 1);
        const QString body = page->property("bodyTextText").toString();
        for (const char* line : {"hi", "to all", "<b>Zed</b> has joined the conversation"})
            QVERIFY2(body.contains(QLatin1String(line)), line);
        QVERIFY2(!body.contains(QLatin1String("has left")), qPrintable(body));
        QCOMPARE(participants(page),
                 (QStringList{"Ann:" + QString::number(partner), "Tester:" + QString::number(kMe)}));
        QObject* chatList = shell->root()->property("chatList").value<QObject*>();
        QCOMPARE(chatList->property("count").toInt(), 1);

        // From the friends page, the Chats menu's one entry shows the page.
        shell->click(QmlShell::findItem(page, QStringLiteral("header_friends")));
        QTRY_COMPARE(currentPageType(), QStringLiteral("Friends List"));
        shell->click(QmlShell::findItem(friendsPage(), QStringLiteral("title_chats")));
        QObject* menu = friendsPage()->findChild<QObject*>(QStringLiteral("chatsMenu"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        clickEntry(QStringLiteral("chatEntry_0"));
        QTRY_COMPARE(currentPage(), page);
    }
};

QTEST_MAIN(TestFriendsWindowPages)
#include "tst_friendswindowpages.moc"
