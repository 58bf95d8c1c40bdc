#pragma once

// The member's steps in the whole window that the row tests of its pages
// share: entering the room from the listings, bob's box from the lobby's
// member list and its "Start Chat", and a page to act on shown at rest (the
// lobby page, table 1's game page as he watches it, or ann's chat as her
// first line arrives).

#include "modelrows.h"
#include "pagewords.h"
#include "wholewindow.h"

#include "emoticonpicker.h"
#include "zan_friendscomm.h"
#include "zan_protocol.h"

#include <QtTest>

class WholeWindowSteps : protected WholeWindow
{
protected:
    using Member = wholewindow::Member;

    const Member& bob() const { return wholewindow::kMembers[1]; }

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
        QTRY_VERIFY_WITH_TIMEOUT(roomIn() && atRest(lobbyPage()), wholewindow::kWaitMs);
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
        const QStringList read = friendsServer->takeRequestsUpToMark(*friends->friendsComm(), wholewindow::kWaitMs);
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
            if (!QTest::qWaitFor([seats] { return seats && seats->property("opened").toBool(); }, wholewindow::kWaitMs))
                return nullptr;
            QQuickItem* watch = entryNamed(seats, QStringLiteral("kibbitz1"));
            if (!watch)
                return nullptr;
            shell->click(watch);
            const QStringList read = room.server->takeRequestsUpToMark(*room.lobby->lobbyComm(), wholewindow::kWaitMs);
            if (read.filter(QStringLiteral("425 W:1,65535")).isEmpty())
                return nullptr;
            if (!roomSend({{ZAN_ServerCmd::Sit, "L2W", wholewindow::json({int(wholewindow::kMe), 1, 65535}), wholewindow::kMe}}).isEmpty())
                return nullptr;
            QQuickItem* page = nullptr;
            return QTest::qWaitFor([&] { return (page = tablePage(1)) && atRest(page); }, wholewindow::kWaitMs) ? page : nullptr;
        }
        // Ann's first line: her chat's page shows, the first there is.
        if (!friendsSend({wholewindow::friendsLine(QStringLiteral("ann"), wholewindow::kMembers[0].id, QStringLiteral("hi"))}).isEmpty())
            return nullptr;
        QQuickItem* page = nullptr;
        return QTest::qWaitFor([&] { return (page = chatPage(wholewindow::kMembers[0].id, 0)) && atRest(page); }, wholewindow::kWaitMs) ? page
                                                                                                            : nullptr;
    }

};
