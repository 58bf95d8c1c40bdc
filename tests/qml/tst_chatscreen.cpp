// The private chat page inside the real main window: its participants and
// lines as the main page's functions hand them, its controls (Send, Exit,
// Chat Options, Lobby), the main page's rules for chat pages (a grant for
// an open chat shows it, a line never changes the page shown, a leave
// tells only an open page), and the friends page's count lines over the
// real roster model.

#include "chattext.h"
#include "friendslist.h"
#include "qmlharness.h"
#include "zanmobilefriends.h"

#include <QGuiApplication>
#include <QJSValue>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestChatScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QmlShell> shell;
    std::unique_ptr<friendsList> roster;
    QTemporaryDir m_store;

    QmlShell& start(bool realRoster = false, QObject* webMenu = nullptr)
    {
        shell = std::make_unique<QmlShell>();
        if (webMenu)
            shell->moreContext.insert(QStringLiteral("menu2"), webMenu);
        if (realRoster) {
            roster = std::make_unique<friendsList>();
            shell->friendRoster = roster.get();
        }
        shell->friends.username = QStringLiteral("me");
        CallLog::journal().clear();
        if (!shell->load(true, QSet<QString>{"chatScreen.qml"}))
            qFatal("main.qml did not load");
        return *shell;
    }

    static QStringList participants(QQuickItem* page)
    {
        QStringList out;
        QVariant n;
        QMetaObject::invokeMethod(page, "participantCount", Q_RETURN_ARG(QVariant, n));
        for (int i = 0; i < n.toInt(); ++i) {
            QVariant one;
            QMetaObject::invokeMethod(page, "participantAt", Q_RETURN_ARG(QVariant, one), Q_ARG(QVariant, i));
            out << one.toString();
        }
        return out;
    }

    static void trigger(QQuickItem* page, const char* name)
    {
        QObject* control = page->findChild<QObject*>(QString::fromLatin1(name));
        QVERIFY2(control, name);
        QVERIFY(QMetaObject::invokeMethod(control, control->inherits("QQuickMenuItem") ? "triggered" : "clicked"));
    }

    // ann's chat page shown in a window of 900 x 700, with its chat list
    // and what the window holds besides the page.
    struct ShownChat
    {
        QQuickItem* page = nullptr;
        QQuickItem* chat = nullptr;
        qreal around = 0;
    };
    // False when the page or its list did not come, or did not settle.
    bool showChat(QmlShell& s, ShownChat& shown)
    {
        s.window->resize(900, 700);
        s.call("createChatObject", {"ann", 11, 0, annVals, myVals});
        shown.page = s.currentPage();
        shown.chat = shown.page ? QmlShell::findItem(shown.page, "chatText") : nullptr;
        if (!shown.chat
            || !QTest::qWaitFor([&] { return s.sceneRect(shown.page).left() == 0.0 && s.window->height() == 700; },
                                QmlShell::kSettleMs))
            return false;
        shown.around = 700 - shown.page->height();
        return true;
    }

    // The chat placed where it belongs (placed() answers where it shows
    // once drawn) after each resize of the window and with the participant
    // column folded and shown again.
    template <class Placed>
    static void placedAsThePageChanges(QmlShell& s, const ShownChat& shown, Placed placed)
    {
        for (const QSize size : {QSize(700, 500), QSize(1000, 800), QSize(900, 700)}) {
            s.window->resize(size);
            QTRY_COMPARE(shown.page->height(), size.height() - shown.around);
            const QString fault = placed().fault;
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("resized to %1 x %2: ").arg(size.width()).arg(size.height()) + fault));
        }
        for (const bool column : {false, true}) {
            shown.page->setProperty("populationShown", column);
            const QString fault = placed().fault;
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("column shown %1: ").arg(column) + fault));
        }
    }

    const QVariantList annVals{11, 16, 0, 65531};
    const QVariantList myVals{1, 16, 0, 3, 0};

private slots:
    void initTestCase()
    {
        QmlShell::useSoftwareRendering();
        // The friends window keeps its geometry in the settings store.
        QVERIFY(m_store.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_store.path());
    }
    void cleanup()
    {
        shell.reset();
        roster.reset();
    }

    void participantsLinesAndStatus()
    {
        QmlShell& s = start();
        s.call("createChatObject", {"ann", 11, 0, annVals, myVals});
        QQuickItem* page = s.currentPage();
        QCOMPARE(page->property("windowType").toString(), QStringLiteral("Chat"));
        QCOMPARE(page->property("objectName").toString(), QStringLiteral("chatPage"));
        QCOMPARE(page->property("chatID1").toInt(), 11);
        QCOMPARE(page->property("chatID2").toInt(), 0);
        // Own member first, the other second; a negative icon is stored as
        // its size (65531 is passed on as a number, kept as it is).
        QCOMPARE(participants(page), (QStringList{"me:1:16:3", "ann:11:16:65531"}));
        s.call("addUserToChat", {"bob", 11, 0, QVariantList{12, 17, 0, -5}});
        QCOMPARE(participants(page), (QStringList{"me:1:16:3", "ann:11:16:65531", "bob:12:17:5"}));

        QCOMPARE(s.call("addChat", {"<b>ann</b>", 11, 0, annVals, myVals, "<b>ann</b> hello"}).toBool(), false);
        QCOMPARE(page->property("bodyTextText").toString(), QStringLiteral("\n<b>ann</b> hello"));

        s.call("updatePlayerStatus", {11, 18});
        s.call("updatePlayerStatus", {99, 19});
        QCOMPARE(participants(page), (QStringList{"me:1:16:3", "ann:11:18:65531", "bob:12:17:5"}));
    }

    // A line as the friends window renders it names our pictures: the
    // delimiter, the sender's picture and the emoticon of ":)". The page
    // shows them, and never their key colour. (A conference line passes
    // the window's status gate without a connection.)
    void linePicturesAreKeyed()
    {
        QmlShell& s = start();
        ZANMobileFriends window;
        window.setSoundPlayer([](const QUrl&) {});
        window.loadIconMacroList();
        window.chatOptions = 0x10; // emoticons as pictures
        window.setQMLInterface(s.root());
        char nick[] = "ann";
        char line[] = "hi :) there";
        window.Rcv_Friend_Chat(0x7001, 4, 11, nick, line, 0, 0, 3, 0);
        QQuickItem* page = s.currentPage();
        QCOMPARE(page->property("chatID1").toInt(), 0x7001);
        QTRY_COMPARE(s.sceneRect(page).left(), 0.0);
        QQuickItem* text = QmlShell::findItem(page, "chatText");
        QVERIFY(text);
        const QRectF shown = s.sceneRect(text);
        QImage shot;
        // The sender's yellow figure and the emoticon's face are drawn.
        QTRY_VERIFY_WITH_TIMEOUT(pixelsIn(shot = s.grab(QStringLiteral("chatline.png")), shown, colourful) > 40,
                                 10000);
        QCOMPARE(pixelsIn(shot, shown, keyColoured), 0);
    }

    // Members' names are shown as they are written, whatever they hold:
    // the own one, a granted chat's, one joining, and the sender of a line
    // that opened its chat (handed over in bold, listed by the plain name).
    void participantNamesAreShownAsWritten()
    {
        QmlShell& s = start();
        const QString odd = QStringLiteral("a<i>b</i>&amp;c");
        s.call("addChat", {"<b>" + odd + "</b>", 21, 0, annVals, myVals, "line"});
        QQuickItem* page = s.pageAt(2);
        QVERIFY(page);
        s.call("addUserToChat", {"<u>cy</u>", 21, 0, QVariantList{13, 16, 0, 7}});
        QCOMPARE(participants(page), (QStringList{"me:1:16:3", odd + ":11:16:65531", "<u>cy</u>:13:16:7"}));
        page->setProperty("populationShown", true);
        for (int i = 0; i < 3; ++i) {
            QTRY_VERIFY(QmlShell::findItem(page, QStringLiteral("participantName_%1").arg(i)));
            QQuickItem* name = QmlShell::findItem(page, QStringLiteral("participantName_%1").arg(i));
            QCOMPARE(name->property("textFormat").toInt(), int(Qt::PlainText));
        }
        QCOMPARE(QmlShell::findItem(page, "participantName_1")->property("text").toString(), odd);
        // The chat is listed, and found again, by the plain name.
        QObject* list = s.root()->property("chatList").value<QObject*>();
        QJSValue entry;
        QVERIFY(QMetaObject::invokeMethod(list, "get", Q_RETURN_ARG(QJSValue, entry), Q_ARG(int, 0)));
        QCOMPARE(entry.property("username").toString(), odd);
        QVERIFY(s.call("findAndMoveToChat", {odd}).toBool());
    }

    void sendAndReturn_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("a line") << "hello there";
        QTest::newRow("an empty line") << "";
    }

    void sendAndReturn()
    {
        QFETCH(QString, typed);
        QmlShell& s = start();
        s.call("createChatObject", {"ann", 0x7001, 4, annVals, myVals});
        QQuickItem* page = s.currentPage();
        QQuickItem* input = QmlShell::findItem(page, "chatInput");
        QVERIFY(input);
        input->setProperty("text", typed);
        trigger(page, "sendButton");
        QCOMPARE(s.friends.calls.filter("sendChat"),
                 QStringList{QString("sendChat(%1|%2|4)").arg(typed).arg(0x7001)});
        QCOMPARE(input->property("text").toString(), QString());
    }

    // "Exit" closes the page and tells nobody; the friends page shows.
    void exitIsLocal()
    {
        QmlShell& s = start();
        s.call("createChatObject", {"ann", 11, 0, annVals, myVals});
        s.call("createChatObject", {"bob", 12, 0, annVals, myVals});
        s.call("moveToChat", {12, 0});
        QQuickItem* page = s.currentPage();
        QCOMPARE(page->property("chatID1").toInt(), 12);
        trigger(page, "menuExit");
        QCOMPARE(s.pageCount(), 3);
        QCOMPARE(s.currentIndex(), 1);
        QCOMPARE(s.prop("numChats").toInt(), 1);
        QCOMPARE(s.friends.count("endChat"), 0);
        QCOMPARE(s.friends.count("sendChat"), 0);
        // The other chat's page is still there.
        QCOMPARE(s.pageAt(2)->property("chatID1").toInt(), 11);
    }

    // "Chat Options" opens the options page and leaves the chat running.
    void chatOptionsKeepsTheChat()
    {
        QmlShell& s = start();
        s.call("createChatObject", {"ann", 11, 0, annVals, myVals});
        trigger(s.currentPage(), "menuChatOptions");
        QCOMPARE(s.currentPage()->property("tableNum").toInt(), 1);
        QCOMPARE(s.pageCount(), 4);
        QCOMPARE(s.friends.count("endChat"), 0);
        QCOMPARE(s.prop("numChats").toInt(), 1);
    }

    // The help entries open the site's policy pages after the site's
    // address, as start-up gives it to the main window.
    void helpEntriesOpenTheSitePages_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("address");
        QTest::newRow("features") << "menuHelpFeatures" << "http://games.example/sitepolicies/site.php";
        QTest::newRow("cruise") << "menuHelpCruise" << "http://games.example/sitepolicies/cruise.php";
        QTest::newRow("faq") << "menuHelpFaq" << "http://games.example/sitepolicies/sitefaq.php";
    }
    void helpEntriesOpenTheSitePages()
    {
        QFETCH(QString, entry);
        QFETCH(QString, address);
        RecordingWebMenu webMenu;
        QmlShell& s = start(false, &webMenu);
        s.root()->setProperty("siteWebAddress", QStringLiteral("http://games.example/"));
        s.call("createChatObject", {"ann", 11, 0, annVals, myVals});
        trigger(s.currentPage(), entry.toLatin1().constData());
        QCOMPARE(webMenu.calls, QStringList{QStringLiteral("openWebPage(%1)").arg(address)});
        shell.reset();
    }

    // "Lobby" goes to the listings while no lobby is open, and to the lobby
    // whenever one is, also after an earlier click.
    void lobbyHeader()
    {
        QmlShell& s = start();
        s.call("createChatObject", {"ann", 11, 0, annVals, myVals});
        QQuickItem* page = s.currentPage();
        QQuickItem* lobby = QmlShell::findItem(page, "header_lobby");
        QVERIFY(lobby);
        QVERIFY(QMetaObject::invokeMethod(page, "goToLobby"));
        QCOMPARE(s.currentIndex(), 0);
        s.call("createTournamentPage", {false});
        QVERIFY(s.prop("lobbyOpened").toBool());
        s.call("moveToChat", {11, 0});
        QVERIFY(QMetaObject::invokeMethod(page, "goToLobby"));
        QCOMPARE(s.currentPage()->property("windowType").toString(), QStringLiteral("Lobby"));
    }

    // A grant shows the chat the member asked for while no other chat page
    // is open; beside one it waits. A grant for a chat that has a page
    // makes no second page and moves nobody; lines for other pages leave
    // the page shown alone.
    void oneChatOnePage()
    {
        QmlShell& s = start();
        s.call("createChatObject", {"ann", 11, 0, annVals, myVals});
        QQuickItem* annPage = s.pageAt(2);
        QCOMPARE(s.currentPage(), annPage);
        s.call("createChatObject", {"bob", 12, 0, annVals, myVals});
        QCOMPARE(s.currentPage(), annPage);
        QVERIFY(!s.pageAt(3)->isVisible());
        s.call("moveToFriends", {0});
        s.call("createChatObject", {"ann", 11, 0, annVals, myVals});
        QCOMPARE(s.pageCount(), 4);
        QCOMPARE(s.currentIndex(), 1);
        QCOMPARE(s.prop("numChats").toInt(), 2);

        s.call("moveToFriends", {0});
        QCOMPARE(s.call("addChat", {"<b>bob</b>", 12, 0, annVals, myVals, "line"}).toBool(), false);
        QCOMPARE(s.currentIndex(), 1);
        QCOMPARE(s.pageAt(3)->property("bodyTextText").toString(), QStringLiteral("\nline"));
    }

    // The page shows every line the main page hands it, each joining the
    // chat alone, as the whole conversation set at once would show them.
    void linesJoinTheShownChat()
    {
        QmlShell& s = start();
        s.call("createChatObject", {"ann", 11, 0, annVals, myVals});
        QQuickItem* page = s.currentPage();
        QQuickItem* chat = QmlShell::findItem(page, "chatText");
        QVERIFY(chat);
        const QStringList lines{"<span><b>ann</b>&gt; hello</span><br />\n",
                                "<span><b>me</b>&gt; <i>hi</i> <img src=\"qrc:/1.png\" width=\"24\"></span><br />\n",
                                "ann has left"};
        for (const QString& line : lines)
            s.call("addChat", {"<b>ann</b>", 11, 0, annVals, myVals, line});
        const QString whole = page->property("bodyTextText").toString();
        QCOMPARE(whole, "\n" + lines.join("\n"));
        QCOMPARE(shownLines(chat), wholeLines(keyedMarkup(whole)));
        QVERIFY(shownChat(chat).contains(QStringLiteral("ann has left")));
        // A long chat keeps its newest line in view.
        for (int i = 0; i < 60; ++i)
            s.call("addChat", {"<b>ann</b>", 11, 0, annVals, myVals, QStringLiteral("<span>line %1</span><br />\n").arg(i)});
        QTRY_VERIFY(chat->property("atYEnd").toBool());
        QCOMPARE(shownLines(chat).last(), QStringLiteral("line 59{#000000,0,50,0}"));
    }

    // Whenever the chat's size changes (a line, short or wrapped onto
    // several rows, the first that overflows the area, a resize, the
    // participant column folded), its newest line is in view with 30 px
    // under it in the first frame drawn after the change; while its lines
    // are lower than the area, the first is at the top.
    void newestLineStaysInView()
    {
        QmlShell& s = start();
        ShownChat view;
        QVERIFY(showChat(s, view));
        QQuickItem* chat = view.chat;
        ChatPlace place;
        const auto shown = [&] {
            s.nextFrame();
            return place = chatPlace(chat, 30, false);
        };
        const auto add = [&](const QString& line) {
            s.call("addChat", {"<b>ann</b>", 11, 0, annVals, myVals, line});
            return shown();
        };
        const QString fault = linesOfEveryHeight(add, 150);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        s.grab(QStringLiteral("chatnewest.png"));
        // The member drags the chat back to read it: the rows coming into
        // view leave him where he is, until the next line.
        const QRectF area = s.sceneRect(chat);
        const QPoint from = area.center().toPoint();
        QTest::mousePress(s.window, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 20; ++step)
            QTest::mouseMove(s.window, from + QPoint(0, 20 * step), 20);
        QTest::mouseRelease(s.window, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, 400), 20);
        QTRY_VERIFY(!chat->property("moving").toBool());
        const qreal readAt = chat->property("contentY").toReal();
        s.nextFrame();
        QCOMPARE(chat->property("contentY").toReal(), readAt);
        QVERIFY2(!shown().fault.isEmpty(), "the chat is back at its newest line after the drag");
        QVERIFY2(add(builtChatLine("ann", "after the drag")).fault.isEmpty(), qPrintable("after a drag: " + place.fault));
        placedAsThePageChanges(s, view, shown);
    }

    // A word wider than the chat (a link, a row of one letter) breaks onto
    // the next rows: no row runs past the chat, as the page is and once it
    // is resized or its participant column folded, and the newest line is
    // in view with 30 px under it. A sentence of words narrower than the
    // chat still breaks only at its blanks.
    void longWordsWrapWithinTheView_data()
    {
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("aWordWiderThanTheChat");
        const QString link = "http://games.example/" + QString("tables/").repeated(40);
        // Nowhere to break but between its letters.
        const QString query = "http://games.example/t?seat=" + QString("a1b2c3d4e5").repeated(16);
        QTest::newRow("a word of 200 letters") << QString(200, QLatin1Char('W')) << true;
        QTest::newRow("a link of many parts") << link << true;
        QTest::newRow("a link of one long part") << query << true;
        QTest::newRow("a long link amid words") << "the rules are at " + query + " for all" << true;
        QTest::newRow("a sentence of short words")
            << QStringLiteral("congratulations everybody, an extraordinary counterattack, unbelievable pegging "
                              "and remarkable sportsmanship throughout ")
                   .repeated(4)
            << false;
    }
    void longWordsWrapWithinTheView()
    {
        QFETCH(QString, said);
        QFETCH(bool, aWordWiderThanTheChat);
        QmlShell& s = start();
        ShownChat view;
        QVERIFY(showChat(s, view));
        QQuickItem* chat = view.chat;
        const QString line = builtChatLine("ann", said);
        // Whether breaking anywhere would have given the sentence fewer rows
        // somewhere: else it could not tell breaking at blanks from that.
        bool fewerRowsAnywhere = false;
        ChatPlace place;
        const auto shown = [&] {
            s.nextFrame();
            place = chatPlace(chat, 30, false);
            QQuickItem* newest = listRowAt(chat, chat->property("count").toInt() - 1);
            if (place.fault.isEmpty() && !aWordWiderThanTheChat && newest
                && newest->property("text").toString().contains(said)) {
                // A text's height is its rows: broken at its blanks, the
                // sentence is as high as a text wrapped only there.
                const qreal atBlanks = heightWrapped(newest, QTextOption::WordWrap);
                if (qAbs(newest->height() - atBlanks) >= 0.5)
                    place.fault = QStringLiteral("the sentence is %1 px high, %2 px broken at its blanks")
                                      .arg(newest->height()).arg(atBlanks);
                fewerRowsAnywhere = fewerRowsAnywhere || heightWrapped(newest, QTextOption::WrapAnywhere) < atBlanks;
            }
            return place;
        };
        const auto add = [&](const QString& text) {
            s.call("addChat", {"<b>ann</b>", 11, 0, annVals, myVals, text});
            return shown();
        };
        const qreal shortLine = add(builtChatLine("ann", "short")).newestHeight;
        QVERIFY2(place.fault.isEmpty(), qPrintable(place.fault));
        // The line in a chat lower than its area, then as the newest of a
        // full one.
        QVERIFY2(add(line).fault.isEmpty(), qPrintable("in a short chat: " + place.fault));
        QVERIFY2(place.fits, "a short chat shows from its top");
        QVERIFY(place.newestHeight > 3 * shortLine);
        for (int i = 0; place.fits; ++i) {
            QVERIFY2(i < 100, "100 lines fit the area");
            QVERIFY2(add(builtChatLine("ann", QStringLiteral("more %1").arg(i))).fault.isEmpty(), qPrintable(place.fault));
        }
        QVERIFY2(add(line).fault.isEmpty(), qPrintable("in a full chat: " + place.fault));
        s.grab(QStringLiteral("chatwords-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));
        placedAsThePageChanges(s, view, shown);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(aWordWiderThanTheChat || fewerRowsAnywhere,
                 "broken anywhere, the sentence has as many rows at every width: it tells nothing");
    }

    void leavesReachOnlyOpenPages()
    {
        QmlShell& s = start();
        s.call("createChatObject", {"ann", 0x7001, 4, annVals, myVals});
        s.call("addUserToChat", {"cy", 0x7001, 4, QVariantList{13, 16, 0, 7}});
        QQuickItem* page = s.currentPage();
        s.call("userLeftChat", {"cy", 0x7001, 4, 13});
        QCOMPARE(participants(page), (QStringList{"me:1:16:3", "ann:11:16:65531"}));
        // A leave writes no line.
        QCOMPARE(page->property("bodyTextText").toString(), QString());
        s.call("userLeftChat", {"cy", 0x7002, 4, 13});
        QCOMPARE(s.pageCount(), 3);
    }

    // The count lines follow the roster model: rows coming and going, and a
    // friend coming online, which changes a row and adds none.
    void friendCountsFollowTheRoster()
    {
        QmlShell& s = start(true);
        QCOMPARE(s.prop("popListCount").toString(), QStringLiteral("Friends 0, Block 0, Ignore 0"));
        QCOMPARE(s.prop("onlineCount").toString(), QStringLiteral("Online Friends: 0"));
        roster->addToFriendsList(PlayerItem(7, "Ann", "Pals", 0, 0, 0, 3, 0));
        roster->addToBlockedList(PlayerItem(8, "Bob", "Blocked", 16, 0, 0, 3, 0));
        QCOMPARE(s.prop("popListCount").toString(), QStringLiteral("Friends 1, Block 1, Ignore 0"));
        QCOMPARE(s.prop("onlineCount").toString(), QStringLiteral("Online Friends: 0"));
        const int rows = roster->rowCount();
        roster->updateFriendsStatus(7, Status_Online);
        QCOMPARE(roster->rowCount(), rows);
        QCOMPARE(s.prop("onlineCount").toString(), QStringLiteral("Online Friends: 1"));
        QQuickItem* counts = s.item("popListCountText");
        QQuickItem* online = s.item("onlineCountText");
        QVERIFY(counts && online);
        QCOMPARE(counts->property("text").toString(), QStringLiteral("Friends 1, Block 1, Ignore 0"));
        QCOMPARE(online->property("text").toString(), QStringLiteral("Online Friends: 1"));
        roster->resetFriends();
        QCOMPARE(s.prop("popListCount").toString(), QStringLiteral("Friends 0, Block 0, Ignore 0"));
    }
};

QTEST_MAIN(TestChatScreen)
#include "tst_chatscreen.moc"
