// The emoticon pickers and the menus of the real pages in the whole window:
// the real main window and pages over the real lobby and friends windows,
// each logged in to its scripted server. The member has a page's picker or
// one of its menus open, on the lobby, on his table's game page or on a
// chat, when something comes: the grant of his own request to talk to bob,
// whose page shows when no other chat is open and otherwise waits, a
// friend's first line, whose page waits beside another chat, a
// moderator's flag, or a game of his at another table, which take the
// window. The picker shown is the picker of the page shown, and an icon he
// picks lands in the line of the page he sees and in no other; a menu
// shows over its own page only: it closes when another page takes the
// window and stays open while a chat waits. The keys go where he types
// next: into the line of the page shown, whenever a page shows and
// whenever what covered it goes, and Tab goes round the line, Icons and
// Send, each showing that it holds them.

#include "modelrows.h"
#include "pagewords.h"
#include "wholewindow.h"

#include "emoticonpicker.h"
#include "zan_friendscomm.h"
#include "zan_protocol.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace wholewindow;

class TestPagePickers : public QObject, private WholeWindow
{
    Q_OBJECT

private:
    QTemporaryDir m_store;

    const Member& bob() const { return kMembers[1]; }

    bool atRest(QQuickItem* page) const { return page && current() == page && pageAtRest(page); }

    // A menu's entry by its name.
    static QQuickItem* entryNamed(QObject* menu, const QString& name)
    {
        for (int i = 0; menu && i < menu->property("count").toInt(); ++i) {
            QQuickItem* entry = menuEntryAt(menu, i);
            if (entry && entry->objectName() == name)
                return entry;
        }
        return nullptr;
    }

    // The member enters the room from the listings; the lobby page shows.
    void enterRoom()
    {
        QQuickItem* row = QmlShell::listRow(listingsPage(), QStringLiteral("tableView"), 1);
        QVERIFY(row);
        shell->click(row);
        QTRY_VERIFY_WITH_TIMEOUT(roomIn() && atRest(lobbyPage()), kWaitMs);
        QCOMPARE(roomMarked(), QString());
    }

    // Bob's box, opened from the lobby's member list.
    void openBobsBox()
    {
        const int row = modelRowOf(room.model->population(), populationList::UserNameRole, QStringLiteral("bob"));
        QVERIFY(row >= 0);
        QQuickItem* list = shell->item(QStringLiteral("popList"));
        QVERIFY(list);
        // ListView.Contain
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 4));
        QQuickItem* item = nullptr;
        QTRY_VERIFY((item = shell->item(QStringLiteral("popRow%1").arg(row))) != nullptr);
        shell->click(item);
        QTRY_COMPARE(shell->overlays().size(), 1);
    }

    // On the lobby's member list, bob's box, and its "Start Chat": the
    // member's request to talk to bob, which the friends server reads.
    void askToTalkToBob()
    {
        openBobsBox();
        shell->click(pageItem(qobject_cast<QQuickItem*>(shell->overlays().first()), "chatButton"));
        QTRY_COMPARE(shell->overlays().size(), 0);
        const QStringList read = friendsServer->takeRequestsUpToMark(*friends->friendsComm(), kWaitMs);
        QVERIFY2(read.contains(QStringLiteral("874 S:bob")), qPrintable(read.join(QStringLiteral("; "))));
    }

    // The page the picker is opened on, shown at rest.
    QQuickItem* openPage(const QString& where)
    {
        if (where == QLatin1String("lobby"))
            return lobbyPage();
        if (where == QLatin1String("table")) {
            // He watches table 1 by its seat menu; the room seats him there
            // as a watcher, and his game's page shows.
            QQuickItem* lobby = lobbyPage();
            shell->click(pageItem(lobby, "tableRow0"));
            QObject* seats = pageChild(lobby, "seatMenu");
            if (!QTest::qWaitFor([seats] { return seats && seats->property("opened").toBool(); }, kWaitMs))
                return nullptr;
            QQuickItem* watch = entryNamed(seats, QStringLiteral("kibbitz1"));
            if (!watch)
                return nullptr;
            shell->click(watch);
            const QStringList read = room.server->takeRequestsUpToMark(*room.lobby->lobbyComm(), kWaitMs);
            if (read.filter(QStringLiteral("425 W:1,65535")).isEmpty())
                return nullptr;
            if (!roomSend({{ZAN_ServerCmd::Sit, "L2W", json({int(kMe), 1, 65535}), kMe}}).isEmpty())
                return nullptr;
            QQuickItem* page = nullptr;
            return QTest::qWaitFor([&] { return (page = tablePage(1)) && atRest(page); }, kWaitMs) ? page : nullptr;
        }
        // Ann's first line: her chat's page shows, the first there is.
        if (!friendsSend({friendsLine(QStringLiteral("ann"), kMembers[0].id, QStringLiteral("hi"))}).isEmpty())
            return nullptr;
        QQuickItem* page = nullptr;
        return QTest::qWaitFor([&] { return (page = chatPage(kMembers[0].id, 0)) && atRest(page); }, kWaitMs) ? page
                                                                                                            : nullptr;
    }

    // The entry lines of the pages that have one.
    QHash<QQuickItem*, QString> lines() const
    {
        QHash<QQuickItem*, QString> out;
        for (int i = 2; i < shell->pageCount(); ++i) {
            const QVariant line = shell->pageAt(i)->property("entryText");
            if (line.isValid())
                out.insert(shell->pageAt(i), line.toString());
        }
        return out;
    }

    // The pickers that show over another page than the page shown.
    QStringList pickersElsewhere() const
    {
        QStringList out;
        for (QObject* overlay : shell->overlays()) {
            if (isPicker(overlay) && pickerPage(overlay) != current())
                out << QStringLiteral("the picker of table %1, chat %2/%3")
                           .arg(overlay->property("tableNum").toInt())
                           .arg(overlay->property("chatID1").toString(), overlay->property("chatID2").toString());
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_store.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_store.path());
        QmlShell::useSoftwareRendering();
    }

    void init() { QVERIFY(startWorld()); }

    void cleanup() { stopWorld(); }

    void pickerOfThePageShown_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("granted");
        for (const char* where : {"chat", "lobby", "table"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, bob's chat granted").arg(QLatin1String(where))))
                << QString::fromLatin1(where) << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, carol's first line").arg(QLatin1String(where))))
                << QString::fromLatin1(where) << false;
        }
    }
    // The member opens a page's picker; a chat comes; he picks an icon in
    // the picker shown, or opens the picker of the page shown when none is.
    // On a chat, the picker stays whatever chat comes: no other takes the
    // window from a chat.
    void pickerOfThePageShown()
    {
        QFETCH(QString, where);
        QFETCH(bool, granted);
        enterRoom();
        askToTalkToBob();
        QQuickItem* page = openPage(where);
        QVERIFY2(page, qPrintable(where + QStringLiteral(": the page does not show")));
        shell->click(pageItem(page, "iconsButton"));
        QTRY_COMPARE(shell->overlays().size(), 1);
        QVERIFY(isPicker(shell->overlays().first()));
        QCOMPARE(pickerPage(shell->overlays().first()), page);

        QQuickItem* shown = page;
        if (granted) {
            QCOMPARE(friendsSend({talkGranted(QStringLiteral("bob"), bob().id)}), QString());
            QVERIFY(chatPage(bob().id, 0));
            // Beside ann's chat bob's waits; with no other chat it shows.
            if (where != QLatin1String("chat"))
                shown = chatPage(bob().id, 0);
        } else {
            QCOMPARE(friendsSend({friendsLine(QStringLiteral("carol"), kMembers[2].id, QStringLiteral("hello"))}),
                     QString());
            QVERIFY(chatPage(kMembers[2].id, 0));
        }
        QTRY_VERIFY_WITH_TIMEOUT(atRest(shown), kWaitMs);
        QVERIFY(shell->nextFrame());
        QCOMPARE(pickersElsewhere(), QStringList());

        // The member picks the first icon of the picker he sees.
        if (shell->overlays().isEmpty()) {
            shell->click(pageItem(shown, "iconsButton"));
            QTRY_COMPARE(shell->overlays().size(), 1);
        }
        QQuickItem* grid = pageItem(qobject_cast<QQuickItem*>(shell->overlays().last()), "iconGrid");
        QVERIFY(grid);
        QQuickItem* cell = nullptr;
        QTRY_VERIFY((cell = listRowAt(grid, 0)) != nullptr);
        const iconGrid& icons = room.model->emoticonGrid();
        const QString code = icons.data(icons.index(0), iconGrid::macroRole).toString();
        QVERIFY(!code.isEmpty());
        const QHash<QQuickItem*, QString> before = lines();
        QVERIFY(before.contains(shown));
        shell->click(cell);
        QTRY_COMPARE(shown->property("entryText").toString(), before.value(shown) + code);
        for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
            if (it.key() != shown)
                QCOMPARE(it.key()->property("entryText").toString(), it.value());
        }
    }

private:
    // A menu of the page by its word, as the rows name it.
    QObject* menuNamed(QQuickItem* page, const QString& word) const
    {
        if (word == QLatin1String("Help") && typeOf(page) == QLatin1String("Chat")) {
            QObject* about = pageChild(page, "menuHelpAbout");
            return about ? about->property("menu").value<QObject*>() : nullptr;
        }
        static const QHash<QString, const char*> menus{{"Tools", "toolsMenu"}, {"Lobby", "lobbyMenu"},
                                                       {"Help", "helpMenu"},   {"Table", "tableMenu"},
                                                       {"Options", "optionsMenu"}, {"Chats", "chatsMenu"}};
        return pageChild(page, menus.value(word));
    }
    QQuickItem* wordNamed(QQuickItem* page, const QString& word) const
    {
        const QString type = typeOf(page);
        if (type == QLatin1String("Lobby"))
            return pageItem(page, qPrintable(word.toLower() + QStringLiteral("MenuWord")));
        if (type == QLatin1String("Table"))
            return pageItem(page, qPrintable(word.toLower() + QStringLiteral("Word")));
        return pageItem(page, qPrintable(QStringLiteral("header_") + word.toLower()));
    }

    // The menus of a page that show.
    QStringList menusShown(QQuickItem* page) const
    {
        QStringList out;
        for (QObject* o : page->findChildren<QObject*>()) {
            if (o->inherits("QQuickPopup") && o->property("visible").toBool())
                out << o->objectName();
        }
        return out;
    }

    // Something comes while the member has a menu open: bob's chat he
    // asked for granted, carol's first line, a moderator's flag, or a game
    // of his at table 2, which the room has him watch.
    void arrive(const QString& what)
    {
        if (what == QLatin1String("bob's chat granted")) {
            QCOMPARE(friendsSend({talkGranted(QStringLiteral("bob"), bob().id)}), QString());
            QVERIFY(chatPage(bob().id, 0));
        } else if (what == QLatin1String("carol's first line")) {
            QCOMPARE(friendsSend({friendsLine(QStringLiteral("carol"), kMembers[2].id, QStringLiteral("hello"))}),
                     QString());
            QVERIFY(chatPage(kMembers[2].id, 0));
        } else if (what == QLatin1String("a flag")) {
            QCOMPARE(roomSend({{ZAN_ServerCmd::FlagMessage, "2SL", json({"Mod", "Mind your words", 1})}}), QString());
            QVERIFY(pageWhere([](QQuickItem* p) { return p->property("pageType").toString() == QLatin1String("Flag"); }));
        } else {
            QCOMPARE(roomSend({{ZAN_ServerCmd::Sit, "L2W", json({int(kMe), 2, 65535}), kMe}}), QString());
            QVERIFY(tablePage(2));
        }
    }

private slots:
    void menuOfThePageShown_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("comes");
        const QList<QPair<const char*, const char*>> menus{{"lobby", "Tools"}, {"lobby", "Lobby"}, {"lobby", "Help"},
                                                           {"table", "Table"}, {"table", "Help"},  {"chat", "Options"},
                                                           {"chat", "Help"}};
        for (const auto& menu : menus) {
            for (const char* comes : {"bob's chat granted", "carol's first line", "a flag", "a game"})
                QTest::newRow(qPrintable(QStringLiteral("%1's %2, %3")
                                             .arg(QLatin1String(menu.first), QLatin1String(menu.second), QLatin1String(comes))))
                    << QString::fromLatin1(menu.first) << QString::fromLatin1(menu.second) << QString::fromLatin1(comes);
        }
    }
    // The member opens a menu of the page shown; something comes. What
    // takes the window (bob's chat he asked for while no other chat is
    // open, a flag, his game at table 2) takes the menu with its page:
    // none of its entries acts on a page he no longer sees. A chat that
    // waits under Chats (carol's first line beside ann's chat, bob's grant
    // beside it) leaves the menu open over the page he is on.
    void menuOfThePageShown()
    {
        QFETCH(QString, where);
        QFETCH(QString, word);
        QFETCH(QString, comes);
        enterRoom();
        askToTalkToBob();
        // Ann's chat first where a chat must wait beside it; it is the
        // page of a chat's menus.
        const bool besideAChat = where == QLatin1String("chat") || comes == QLatin1String("carol's first line");
        QQuickItem* page = nullptr;
        if (besideAChat) {
            QQuickItem* annsChat = openPage(QStringLiteral("chat"));
            QVERIFY(annsChat);
            page = annsChat;
            if (where != QLatin1String("chat")) {
                shell->click(pageItem(annsChat, "header_lobby"));
                QTRY_VERIFY_WITH_TIMEOUT(atRest(lobbyPage()), kWaitMs);
            }
        }
        if (where != QLatin1String("chat"))
            page = openPage(where);
        QVERIFY2(page, qPrintable(where + QStringLiteral(": the page does not show")));
        QObject* menu = menuNamed(page, word);
        QVERIFY2(menu, qPrintable(QStringLiteral("no menu ") + word));
        QVERIFY(shell->nextFrame());
        shell->click(wordNamed(page, word));
        QTRY_VERIFY_WITH_TIMEOUT(menu->property("opened").toBool(), kWaitMs);

        arrive(comes);
        const bool waits = comes == QLatin1String("carol's first line")
                           || (comes == QLatin1String("bob's chat granted") && besideAChat);
        if (waits) {
            QVERIFY(shell->nextFrame());
            QVERIFY(atRest(page));
            QVERIFY(menu->property("opened").toBool());
            return;
        }
        QQuickItem* shown = comes == QLatin1String("bob's chat granted") ? chatPage(bob().id, 0)
                            : comes == QLatin1String("a game")
                                ? tablePage(2)
                                : pageWhere([](QQuickItem* p) { return p->property("pageType").toString() == QLatin1String("Flag"); });
        QVERIFY(shown);
        QTRY_VERIFY_WITH_TIMEOUT(atRest(shown), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!menu->property("visible").toBool(), kWaitMs);
        QCOMPARE(menusShown(page), QStringList());
    }

    // ---- the keys

private:
    static const char* lineOf(QQuickItem* page)
    {
        const QString type = typeOf(page);
        return type == QLatin1String("Lobby") ? "chatEntry" : type == QLatin1String("Table") ? "chatField" : "chatInput";
    }

    // The member picks the first icon of the page's picker, which he opens
    // by its Icons; its code joins the line. The code picked.
    QString pickAnIcon(QQuickItem* page)
    {
        shell->click(pageItem(page, "iconsButton"));
        if (!QTest::qWaitFor([this] { return shell->overlays().size() == 1; }, kWaitMs))
            return QString();
        QQuickItem* grid = pageItem(qobject_cast<QQuickItem*>(shell->overlays().last()), "iconGrid");
        QQuickItem* cell = nullptr;
        if (!grid || !QTest::qWaitFor([&] { return (cell = listRowAt(grid, 0)) != nullptr; }, kWaitMs))
            return QString();
        const iconGrid& icons = room.model->emoticonGrid();
        const QString code = icons.data(icons.index(0), iconGrid::macroRole).toString();
        const QString before = page->property("entryText").toString();
        shell->click(cell);
        return QTest::qWaitFor([&] { return page->property("entryText").toString() == before + code; }, kWaitMs)
                   ? code
                   : QString();
    }

    // What the page's server read since it last looked: the room's for the
    // lobby and a game page, the friends server's for a chat.
    QStringList readBy(QQuickItem* page)
    {
        if (typeOf(page) == QLatin1String("Chat"))
            return friendsServer->takeRequestsUpToMark(*friends->friendsComm(), kWaitMs);
        return room.server->takeRequestsUpToMark(*room.lobby->lobbyComm(), kWaitMs);
    }

private slots:
    void typingGoesIntoTheLine_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<int>("key");
        for (const char* moment : {"the room entered", "a chat asked for", "a chat arrived", "the game page shown",
                                   "an icon picked on the lobby", "an icon picked on a chat",
                                   "an icon picked on the game page", "the chat options closed to the lobby",
                                   "a box over the lobby dismissed"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, Return").arg(QLatin1String(moment))))
                << QString::fromLatin1(moment) << int(Qt::Key_Return);
            QTest::newRow(qPrintable(QStringLiteral("%1, keypad Enter").arg(QLatin1String(moment))))
                << QString::fromLatin1(moment) << int(Qt::Key_Enter);
        }
    }
    // The member types at once, no click into the line, at each moment a
    // page shows or what covered it goes: the room's lobby page shown as he
    // enters, a chat page as his chat is granted or a first line arrives,
    // his game's page, a page after an icon he picked by its Icons (a
    // code in the line), the lobby after the chat options he opened from
    // it (a line begun before) and after a box he dismissed, the line
    // holding no keys before it. What he types joins the line; Return or
    // keypad Enter sends it, code and all, and empties the line; the picker
    // stays open on a chat and a game page and closes on the lobby.
    void typingGoesIntoTheLine()
    {
        QFETCH(QString, moment);
        QFETCH(int, key);
        enterRoom();
        QQuickItem* page = lobbyPage();
        QString line;
        if (moment == QLatin1String("a chat asked for")) {
            askToTalkToBob();
            QCOMPARE(friendsSend({talkGranted(QStringLiteral("bob"), bob().id)}), QString());
            page = chatPage(bob().id, 0);
            QVERIFY(page);
            QTRY_VERIFY_WITH_TIMEOUT(atRest(page), kWaitMs);
        } else if (moment.contains(QLatin1String("chat arrived")) || moment.endsWith(QLatin1String("a chat"))) {
            page = openPage(QStringLiteral("chat"));
        } else if (moment.contains(QLatin1String("game page"))) {
            page = openPage(QStringLiteral("table"));
        } else if (moment == QLatin1String("the chat options closed to the lobby")) {
            line = QStringLiteral("so far ");
            shell->type(line);
            QCOMPARE(page->property("entryText").toString(), line);
            QObject* menu = pageChild(page, "lobbyMenu");
            QVERIFY(menu);
            shell->click(pageItem(page, "lobbyMenuWord"));
            QTRY_VERIFY_WITH_TIMEOUT(menu->property("opened").toBool(), kWaitMs);
            QQuickItem* entry = entryNamed(menu, QStringLiteral("chatOptionsEntry"));
            QVERIFY(entry && entry->isVisible());
            shell->click(entry);
            QQuickItem* options = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((options = current()) && typeOf(options) == QLatin1String("Dialog")
                                         && atRest(options) && !menu->property("visible").toBool(),
                                     kWaitMs);
            shell->click(pageItem(options, "cancelButton"));
            QTRY_VERIFY_WITH_TIMEOUT(atRest(page), kWaitMs);
        } else if (moment == QLatin1String("a box over the lobby dismissed")) {
            // He reads the chat, its text taking the keys, and then bob's
            // box from the room's list.
            shell->click(pageItem(page, "chatArea"));
            QTRY_VERIFY(!pageItem(page, lineOf(page))->hasActiveFocus());
            openBobsBox();
            shell->click(pageItem(qobject_cast<QQuickItem*>(shell->overlays().first()), "okayButton"));
            QTRY_COMPARE(shell->overlays().size(), 0);
        }
        QVERIFY2(page, qPrintable(moment + QStringLiteral(": the page does not show")));
        QVERIFY(atRest(page));
        const bool picked = moment.startsWith(QLatin1String("an icon"));
        if (picked) {
            const QString code = pickAnIcon(page);
            QVERIFY2(!code.isEmpty(), "no code joins the line");
            line += code;
        }
        shell->type(QStringLiteral("hello there"));
        line += QStringLiteral("hello there");
        QCOMPARE(page->property("entryText").toString(), line);

        QTest::keyClick(shell->window, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QTRY_COMPARE(page->property("entryText").toString(), QString());
        const QStringList read = readBy(page);
        QVERIFY2(!read.filter(line).isEmpty(), qPrintable(read.join(QStringLiteral("; "))));
        if (picked) {
            QVERIFY(shell->nextFrame());
            QCOMPARE(shell->overlays().size(), typeOf(page) == QLatin1String("Lobby") ? 0 : 1);
        }
    }

    void tabGoesRoundTheLine_data()
    {
        QTest::addColumn<QString>("where");
        for (const char* where : {"lobby", "chat", "table"})
            QTest::newRow(where) << QString::fromLatin1(where);
    }
    // From the line he clicked into, Tab takes the keys to Icons, to Send
    // and back to the line, and Shift+Tab the other way round; each stop
    // shows that it holds them: it looks otherwise than while it does not.
    void tabGoesRoundTheLine()
    {
        QFETCH(QString, where);
        enterRoom();
        QQuickItem* page = openPage(where);
        QVERIFY(page);
        QQuickItem* line = pageItem(page, lineOf(page));
        QQuickItem* icons = pageItem(page, "iconsButton");
        QQuickItem* send = pageItem(page, "sendButton");
        QVERIFY(line && icons && send);
        shell->click(line);
        QTRY_VERIFY(line->hasActiveFocus());
        auto looks = [this](QQuickItem* stop, const QImage& shot) {
            return shot.copy(shell->sceneRect(stop).toAlignedRect());
        };
        auto differs = [](const QImage& a, const QImage& b) {
            int n = 0;
            for (int y = 0; y < qMin(a.height(), b.height()); ++y)
                for (int x = 0; x < qMin(a.width(), b.width()); ++x)
                    n += !near(a.pixel(x, y), QColor(b.pixel(x, y)), 40);
            return n;
        };
        const QList<QPair<Qt::Key, QList<QQuickItem*>>> rounds{{Qt::Key_Tab, {icons, send, line}},
                                                                {Qt::Key_Backtab, {send, icons, line}}};
        for (const auto& round : rounds) {
            QImage shot = shell->grab(QString());
            QQuickItem* from = line;
            for (QQuickItem* stop : round.second) {
                QTest::keyClick(shell->window, round.first, round.first == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                const QString name = stop->objectName();
                QVERIFY2(QTest::qWaitFor([stop] { return stop->hasActiveFocus(); }, kWaitMs),
                         qPrintable(QStringLiteral("the keys go from %1 elsewhere than %2")
                                        .arg(from->objectName(), name)));
                const QImage next = shell->grab(QString());
                QVERIFY2(differs(looks(stop, shot), looks(stop, next)) > 20,
                         qPrintable(name + QStringLiteral(" holds the keys and shows no mark")));
                QVERIFY2(differs(looks(from, shot), looks(from, next)) > 20,
                         qPrintable(from->objectName() + QStringLiteral(" let the keys go and still shows them")));
                shot = next;
                from = stop;
            }
        }
    }
};

QTEST_MAIN(TestPagePickers)
#include "tst_pagepickers.moc"
