// The emoticon picker page over the real main window, the real lobby, game
// and private chat pages and the real catalogue model: opened by a page's
// own "Icons" button, it adds a clicked emoticon's code to the end of that
// page's entry field and of no other, for as many picks as the member
// makes; a page that goes takes its picker with it; its tab
// box switches the grid through every tab; every picture shown is there;
// it closes with its button.

#include "blankcanvas.h"
#include "emoticoncatalogue.h"
#include "emoticonpicker.h"
#include "lobbystandins.h"
#include "qmlharness.h"

#include <QAbstractItemModelTester>
#include <QtTest>

namespace {

// What each page's entry field starts with, so that "at the end" shows.
const char* const kTyped = "typed ";

} // namespace

class TestEmoticonPicker : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QmlShell> shell;
    std::unique_ptr<iconGrid> grid;
    std::unique_ptr<QAbstractItemModelTester> tester;
    StandInLobbyTables tables;
    StandInPopulation population;
    StandInLinkMenu links;
    // The warnings the pages' scripts gave (a call of a missing function, a
    // property of a page that has gone).
    QStringList scriptWarnings;

    QmlShell& start()
    {
        grid = std::make_unique<iconGrid>();
        tester = std::make_unique<QAbstractItemModelTester>(grid.get(),
                                                             QAbstractItemModelTester::FailureReportingMode::QtTest);
        shell = std::make_unique<QmlShell>();
        shell->tables = &tables;
        shell->moreContext.insert(QStringLiteral("iconGridModel"), grid.get());
        shell->moreContext.insert(QStringLiteral("popModel"), &population);
        shell->moreContext.insert(QStringLiteral("menu1"), &links);
        shell->moreContext.insert(QStringLiteral("menu2"), &links);
        if (!shell->load(true, {"LobbyView.qml", "GameScreen.qml", "chatScreen.qml"}))
            qFatal("the main window did not load");
        shell->engine->addImageProvider(QStringLiteral("zanGameImage"), new BlankCanvas);
        scriptWarnings.clear();
        QObject::connect(shell->engine.get(), &QQmlEngine::warnings, [this](const QList<QQmlError>& errors) {
            for (const QQmlError& error : errors)
                scriptWarnings << error.toString();
        });
        return *shell;
    }

    // The lobby page, table pages 7 and 12, private chats 55/0 and 66/0,
    // each entry field holding what the member typed there.
    void openPages()
    {
        shell->call("createTournamentPage", {false});
        shell->call("createTableObject", {100, 100, 7});
        shell->call("createTableObject", {100, 100, 12});
        shell->call("createChatObject", {"pal", 55, 0, QVariantList{55, 16, 0, 1}, QVariantList{1, 16, 0, 1, 0}});
        shell->call("createChatObject", {"bud", 66, 0, QVariantList{66, 16, 0, 1}, QVariantList{1, 16, 0, 1, 0}});
        for (const QString& place : places())
            field(place)->setProperty("text", QString::fromLatin1(kTyped));
    }

    QQuickItem* page(const QString& type, int number = 0) const
    {
        for (int i = 0; i < shell->pageCount(); ++i) {
            QQuickItem* p = shell->pageAt(i);
            if (!p || p->property("windowType").toString() != type)
                continue;
            if (type == QLatin1String("Table") && p->property("tableNum").toInt() != number)
                continue;
            if (type == QLatin1String("Chat")
                && (p->property("chatID1").toInt() != number || p->property("chatID2").toInt() != 0))
                continue;
            return p;
        }
        return nullptr;
    }

    // The pages by a name of the test's: "lobby", "table 7", "table 12",
    // "chat 55", "chat 66".
    static QStringList places() { return {"lobby", "table 7", "table 12", "chat 55", "chat 66"}; }
    QQuickItem* pageOf(const QString& place) const
    {
        const int number = place.section(QLatin1Char(' '), 1).toInt();
        if (place.startsWith(QLatin1String("table")))
            return page(QStringLiteral("Table"), number);
        if (place.startsWith(QLatin1String("chat")))
            return page(QStringLiteral("Chat"), number);
        return page(QStringLiteral("Lobby"));
    }
    // A page's own entry field, as the member types into it.
    QQuickItem* field(const QString& place) const
    {
        QQuickItem* p = pageOf(place);
        if (!p)
            return nullptr;
        const char* name = place.startsWith(QLatin1String("table")) ? "chatField"
                           : place.startsWith(QLatin1String("chat")) ? "chatInput"
                                                                      : "chatEntry";
        return QmlShell::findItem(p, QString::fromLatin1(name));
    }

    // What each page's field holds, by place; "(gone)" for a page no
    // longer there.
    QStringList fields() const
    {
        QStringList out;
        for (const QString& place : places()) {
            QQuickItem* f = field(place);
            out << place + QLatin1String(": ") + (f ? f->property("text").toString() : QStringLiteral("(gone)"));
        }
        return out;
    }
    // The fields as they should read: each as typed, those named with the
    // codes added.
    static QStringList fieldsWith(const QHash<QString, QString>& added)
    {
        QStringList out;
        for (const QString& place : places())
            out << place + QLatin1String(": ") + QString::fromLatin1(kTyped) + added.value(place);
        return out;
    }

    // Shows the page and clicks its "Icons" button; the picker it opened,
    // or null.
    QQuickItem* openPickerFrom(const QString& place)
    {
        if (place.startsWith(QLatin1String("table")))
            shell->call("moveToGame", {place.section(QLatin1Char(' '), 1).toInt()});
        else if (place.startsWith(QLatin1String("chat")))
            shell->call("moveToChat", {place.section(QLatin1Char(' '), 1).toInt(), 0});
        else
            shell->call("moveToLobby", {0});
        QQuickItem* p = pageOf(place);
        if (!p || !QTest::qWaitFor([&] { return shell->currentPage() == p; }, QmlShell::kSettleMs))
            return nullptr;
        const int before = shell->overlays().size();
        shell->click(QmlShell::findItem(p, QStringLiteral("iconsButton")));
        if (!QTest::qWaitFor([&] { return shell->overlays().size() == before + 1; }, QmlShell::kSettleMs))
            return nullptr;
        return qobject_cast<QQuickItem*>(shell->overlays().last());
    }

    QQuickItem* openPicker(const QVariantList& args)
    {
        const int before = shell->overlays().size();
        shell->call("showImageGrid", args);
        if (shell->overlays().size() != before + 1)
            return nullptr;
        return qobject_cast<QQuickItem*>(shell->overlays().last());
    }

    static QQuickItem* part(QQuickItem* picker, const char* name)
    {
        return QmlShell::findItem(picker, QString::fromLatin1(name));
    }

    QQuickItem* cell(QQuickItem* picker, int number)
    {
        QQuickItem* found = nullptr;
        // The grid makes its cells as it lays them out; null when it never does.
        if (!QTest::qWaitFor([&] { return (found = part(picker, qPrintable(QStringLiteral("icon_%1").arg(number)))); }, 3000))
            return nullptr;
        return found;
    }

    QString macroOf(int tab, int row) const { return QString::fromLatin1(kEmoticonTabs[tab].codes[row]); }

private slots:
    void initTestCase() { QmlShell::useSoftwareRendering(); }
    void cleanup()
    {
        // Open pickers are closed as the member would, before the window goes.
        for (int i = 0; i < 10 && shell && shell->window && shell->prop("numAlertMessages").toInt() > 0; ++i)
            shell->js(QStringLiteral("removeAlertMessageObject()"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // One more frame, in which the renderer lets go of what the closed
        // pickers drew.
        if (shell && shell->window) {
            QSignalSpy frames(shell->window, &QQuickWindow::frameSwapped);
            shell->window->update();
            frames.wait(2000);
        }
        shell.reset();
        // The grid's cells of the last tab go by deferred deletion; run it
        // now, as the event loop would have, so their pictures are released.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        tester.reset();
        grid.reset();
        tables.platformType = QStringLiteral("MacOSX");
    }

    void pickedCodesGoToTheOpeningPageOnly_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("parentName");
        QTest::newRow("a game page") << "table 12" << "Game";
        QTest::newRow("a private chat page") << "chat 55" << "Chat";
        QTest::newRow("the lobby page") << "lobby" << "Lobby";
    }

    // Opened by the page's "Icons", the picker adds each clicked code to
    // the end of that page's field, and stays open for more.
    void pickedCodesGoToTheOpeningPageOnly()
    {
        QFETCH(QString, place);
        QFETCH(QString, parentName);
        start();
        openPages();
        QCOMPARE(fields(), fieldsWith({}));
        QQuickItem* picker = openPickerFrom(place);
        QVERIFY(picker);
        QCOMPARE(picker->property("parentName").toString(), parentName);
        QCOMPARE(part(picker, "pickerTitle")->property("text").toString(), QStringLiteral("Choose Icons"));
        QCOMPARE(part(picker, "pickerMessage")->property("text").toString(), QStringLiteral("Click on Icon to add"));
        // The box starts on the second tab and the grid shows that tab.
        QCOMPARE(part(picker, "tabChoice")->property("currentIndex").toInt(), 1);
        QCOMPARE(grid->getTab(0), 1);
        QTRY_COMPARE(part(picker, "iconGrid")->property("count").toInt(), kEmoticonTabs[1].count);

        shell->click(cell(picker, kEmoticonTabs[1].icons[0]));
        QTRY_COMPARE(fields(), fieldsWith({{place, macroOf(1, 0)}}));
        shell->click(cell(picker, kEmoticonTabs[1].icons[2]));
        QTRY_COMPARE(fields(), fieldsWith({{place, macroOf(1, 0) + macroOf(1, 2)}}));
        QCOMPARE(part(picker, "iconGrid")->property("currentIndex").toInt(), 2);
        // A code of another tab as well.
        part(picker, "tabChoice")->setProperty("currentIndex", 21);
        QTRY_COMPARE(part(picker, "iconGrid")->property("count").toInt(), kEmoticonTabs[21].count);
        shell->click(cell(picker, kEmoticonTabs[21].icons[0]));
        QTRY_COMPARE(fields(), fieldsWith({{place, macroOf(1, 0) + macroOf(1, 2) + macroOf(21, 0)}}));
        // Still open for more, and nothing the scripts complained of.
        QCOMPARE(shell->overlays().size(), 1);
        QCOMPARE(scriptWarnings, QStringList());
    }

    void pageGoesWithItsPicker_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("closing");
        QTest::newRow("its table left") << "table 12" << "removeTableObject(12)";
        QTest::newRow("its chat closed") << "chat 55" << "closeChat(55, 0)";
        QTest::newRow("the room left") << "lobby" << "removeTournamentPage()";
    }

    // The page that opened the picker goes: its picker goes with it, the
    // other pages' fields are as they were, and no script complains.
    void pageGoesWithItsPicker()
    {
        QFETCH(QString, place);
        QFETCH(QString, closing);
        start();
        openPages();
        QQuickItem* picker = openPickerFrom(place);
        QVERIFY(picker);
        shell->js(closing);
        QTRY_VERIFY(!pageOf(place));
        QCOMPARE(shell->overlays().size(), 0);
        QStringList expected = fieldsWith({});
        expected.replaceInStrings(QRegularExpression(QStringLiteral("^(%1): .*").arg(place)), "\\1: (gone)");
        QCOMPARE(fields(), expected);
        QCOMPARE(scriptWarnings, QStringList());
    }

    void tabBoxSwitchesTheGridThroughEveryTab()
    {
        start();
        QQuickItem* picker = openPicker({0, 0, 0});
        QVERIFY(picker);
        QQuickItem* tabs = part(picker, "tabChoice");
        QQuickItem* gridView = part(picker, "iconGrid");
        QCOMPARE(tabs->property("count").toInt(), 25);
        for (int tab : {0, 8, 2, 24, 21, 6, 13}) {
            tabs->setProperty("currentIndex", tab);
            QCOMPARE(grid->getTab(0), tab);
            QTRY_COMPARE(gridView->property("count").toInt(), kEmoticonTabs[tab].count);
        }
        for (int tab = 0; tab < 25; ++tab) {
            tabs->setProperty("currentIndex", tab);
            QTRY_COMPARE(gridView->property("count").toInt(), kEmoticonTabs[tab].count);
            // Every picture of the tab is there: load each as the cells do.
            for (int row = 0; row < kEmoticonTabs[tab].count; ++row) {
                const QString source = QStringLiteral(":/%1.png").arg(kEmoticonTabs[tab].icons[row]);
                if (QImage(source).isNull())
                    QFAIL(qPrintable(source + " is missing"));
            }
        }
        // The cells on screen show their pictures.
        tabs->setProperty("currentIndex", 21);
        QQuickItem* first = cell(picker, 10001);
        QVERIFY(first);
        QQuickItem* image = nullptr;
        for (QQuickItem* child : first->childItems())
            if (child->metaObject()->className() == QByteArray("QQuickImage"))
                image = child;
        QVERIFY(image);
        QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready
        QCOMPARE(image->property("source").toUrl(), QUrl(QStringLiteral("image://zanPicture/10001.png")));
        QCOMPARE(first->width(), 40.0);

        // The tab shown follows this picker's own box, not the one an earlier
        // picker left.
        grid->setTab(5);
        QQuickItem* second = openPicker({0, 0, 0});
        QVERIFY(second);
        QCOMPARE(grid->getTab(0), 1);
    }

    void closeButtonClosesThePicker()
    {
        start();
        QQuickItem* picker = openPicker({0, 0, 0});
        QVERIFY(picker);
        QCOMPARE(shell->prop("numAlertMessages").toInt(), 1);
        shell->click(part(picker, "closeButton"));
        QTRY_COMPARE(shell->prop("numAlertMessages").toInt(), 0);
    }

    void largeCellsOnAndroid()
    {
        tables.platformType = QStringLiteral("Android");
        start();
        QQuickItem* picker = openPicker({0, 0, 0});
        QVERIFY(picker);
        QCOMPARE(part(picker, "iconGrid")->property("cellWidth").toInt(), 104);
        QCOMPARE(part(picker, "iconGrid")->property("cellHeight").toInt(), 108);
    }
};

QTEST_MAIN(TestEmoticonPicker)
#include "tst_emoticonpicker.moc"
