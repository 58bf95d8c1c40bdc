// The keys in the whole window: the real main window and pages over the
// real lobby and friends windows, each logged in to its scripted server.
// The keys go where the member types next: into the line of the page
// shown, whenever a page shows and whenever what covered it goes, and Tab
// goes round the line, Icons and Send, each showing that it holds them.

#include "wholewindowsteps.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace wholewindow;

class TestPageKeys : public QObject, private WholeWindowSteps
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(setUpCase()); }

    void init() { QVERIFY(startWorld()); }

    void cleanup() { stopWorld(); }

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

QTEST_MAIN(TestPageKeys)
#include "tst_pagekeys.moc"
