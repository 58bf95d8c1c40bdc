// The emoticon picker page over the real main window and the real catalogue
// model: opened for the lobby, a private chat or a table, it adds a clicked
// emoticon's code to that page's entry only (through the root functions the
// pages bring, here stand-ins that record); its tab box switches the grid
// through every tab; every picture shown is there; it closes with its button.

#include "emoticoncatalogue.h"
#include "emoticonpicker.h"
#include "qmlharness.h"

#include <QAbstractItemModelTester>
#include <QtTest>

class TestEmoticonPicker : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QmlShell> shell;
    std::unique_ptr<iconGrid> grid;
    std::unique_ptr<QAbstractItemModelTester> tester;

    QmlShell& start(bool withHost = true)
    {
        grid = std::make_unique<iconGrid>();
        tester = std::make_unique<QAbstractItemModelTester>(grid.get(),
                                                             QAbstractItemModelTester::FailureReportingMode::QtTest);
        shell = std::make_unique<QmlShell>();
        shell->moreContext.insert(QStringLiteral("iconGridModel"), grid.get());
        const QUrl url(withHost ? QStringLiteral("qrc:/PickerHost.qml") : QStringLiteral("qrc:/main.qml"));
        if (!shell->load(true, url))
            qFatal("the main window did not load");
        return *shell;
    }

    // A lobby page, table pages 7 and 12, private chats 55/0 and 66/0.
    void openPages()
    {
        shell->call("createTournamentPage", {false});
        shell->call("createTableObject", {100, 100, 7});
        shell->call("createTableObject", {100, 100, 12});
        shell->call("createChatObject", {"pal", 55, 0, QVariantList{55, 16, 0, 1}, QVariantList{1, 16, 0, 1}});
        shell->call("createChatObject", {"bud", 66, 0, QVariantList{66, 16, 0, 1}, QVariantList{1, 16, 0, 1}});
    }

    QQuickItem* page(const QString& type, int tableNum = 0, int chat = 0) const
    {
        for (int i = 0; i < shell->pageCount(); ++i) {
            QQuickItem* p = shell->pageAt(i);
            if (!p || p->property("windowType").toString() != type)
                continue;
            if (type == QLatin1String("Table") && p->property("tableNum").toInt() != tableNum)
                continue;
            if (type == QLatin1String("Chat") && p->property("chatID1").toInt() != chat)
                continue;
            return p;
        }
        return nullptr;
    }

    // The entries of every stand-in page: lobby, tables 7 and 12, chats 55 and 66.
    QStringList entries() const
    {
        return {page("Lobby")->property("entryText").toString(), page("Table", 7)->property("entryText").toString(),
                page("Table", 12)->property("entryText").toString(),
                page("Chat", 0, 55)->property("entryText").toString(),
                page("Chat", 0, 66)->property("entryText").toString()};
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
    }

    void pickerFromTable12AddsToTable12Only()
    {
        start();
        openPages();
        QQuickItem* picker = openPicker({12, 0, 0});
        QVERIFY(picker);
        QCOMPARE(picker->property("parentName").toString(), QStringLiteral("Game"));
        QCOMPARE(picker->property("tableNum").toInt(), 12);
        QCOMPARE(part(picker, "pickerTitle")->property("text").toString(), QStringLiteral("Choose Icons"));
        QCOMPARE(part(picker, "pickerMessage")->property("text").toString(), QStringLiteral("Click on Icon to add"));
        // The box starts on the second tab and the grid shows that tab.
        QCOMPARE(part(picker, "tabChoice")->property("currentIndex").toInt(), 1);
        QCOMPARE(grid->getTab(0), 1);
        QTRY_COMPARE(part(picker, "iconGrid")->property("count").toInt(), kEmoticonTabs[1].count);

        shell->click(cell(picker, kEmoticonTabs[1].icons[0]));
        QTRY_COMPARE(entries(), (QStringList{"", "", macroOf(1, 0), "", ""}));
        shell->click(cell(picker, kEmoticonTabs[1].icons[2]));
        QTRY_COMPARE(entries(), (QStringList{"", "", macroOf(1, 0) + macroOf(1, 2), "", ""}));
        QCOMPARE(part(picker, "iconGrid")->property("currentIndex").toInt(), 2);
        QCOMPARE(shell->prop("macroCalls").toStringList(),
                 (QStringList{"table 12:" + macroOf(1, 0), "table 12:" + macroOf(1, 2)}));
        // Still open for more.
        QCOMPARE(shell->overlays().size(), 1);
    }

    void pickerFromAChatAddsToThatChat()
    {
        start();
        openPages();
        QQuickItem* picker = openPicker({-1, 66, 0});
        QVERIFY(picker);
        QCOMPARE(picker->property("parentName").toString(), QStringLiteral("Chat"));
        shell->click(cell(picker, kEmoticonTabs[1].icons[5]));
        QTRY_COMPARE(entries(), (QStringList{"", "", "", "", macroOf(1, 5)}));
        QCOMPARE(shell->prop("macroCalls").toStringList(), (QStringList{"chat 66/0:" + macroOf(1, 5)}));
    }

    void pickerFromTheLobbyAddsToTheLobby()
    {
        start();
        openPages();
        QQuickItem* picker = openPicker({0, 0, 0});
        QVERIFY(picker);
        QCOMPARE(picker->property("parentName").toString(), QStringLiteral("Lobby"));
        shell->click(cell(picker, kEmoticonTabs[1].icons[1]));
        QTRY_COMPARE(entries(), (QStringList{macroOf(1, 1), "", "", "", ""}));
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
        QCOMPARE(image->property("source").toUrl(), QUrl(QStringLiteral("qrc:/10001.png")));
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
        grid = std::make_unique<iconGrid>();
        shell = std::make_unique<QmlShell>();
        shell->tableModel.platformType = QStringLiteral("Android");
        shell->moreContext.insert(QStringLiteral("iconGridModel"), grid.get());
        QVERIFY(shell->load(true, QUrl(QStringLiteral("qrc:/PickerHost.qml"))));
        QQuickItem* picker = openPicker({0, 0, 0});
        QVERIFY(picker);
        QCOMPARE(part(picker, "iconGrid")->property("cellWidth").toInt(), 104);
        QCOMPARE(part(picker, "iconGrid")->property("cellHeight").toInt(), 108);
    }

    void pageWithoutItsFunctionIsReported()
    {
        // The real main window alone: the pages that bring the functions are
        // not there yet. A click says so and changes nothing.
        start(false);
        QQuickItem* picker = openPicker({12, 0, 0});
        QVERIFY(picker);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("cannot add to the Game page: no addMacroToTableEntry"));
        shell->click(cell(picker, kEmoticonTabs[1].icons[0]));
        QTRY_COMPARE(part(picker, "iconGrid")->property("currentIndex").toInt(), 0);
    }
};

QTEST_MAIN(TestEmoticonPicker)
#include "tst_emoticonpicker.moc"
