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
// window and stays open while a chat waits.

#include "modelrows.h"
#include "pagewords.h"
#include "wholewindowsteps.h"

#include "emoticonpicker.h"
#include "zan_friendscomm.h"
#include "zan_protocol.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace wholewindow;

class TestPagePickers : public QObject, private WholeWindowSteps
{
    Q_OBJECT

private:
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
    void initTestCase() { QVERIFY(setUpCase()); }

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

};

QTEST_MAIN(TestPagePickers)
#include "tst_pagepickers.moc"
