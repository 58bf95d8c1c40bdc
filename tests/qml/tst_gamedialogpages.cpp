// The game dialog pages in the real main window: the generic options page
// (its exclusive first three switches for a resign or a forced play, its
// answers and cancels, hidden switches), the table options overlay (only the
// member's own row, the sum of its boxes; at the program's window size
// every text of it shows whole, none over another), the Spades options page
// (its starting rows, its answers) and the card-game dialogs' duplicate
// tests and close functions.

#include "qmlharness.h"
#include "textfit.h"

#include <QStringListModel>
#include <QtTest>

namespace
{
// Stands in for the table model behind the pages. Every answer a page sends becomes one line of
// text in calls, so a test can compare the whole list and notice a missing, extra or reordered
// call.
class DialogTableModel : public StandInTableModel
{
    Q_OBJECT
public:
    // A constant, so that sizes the window derives from it do not depend on the screen the test
    // runs on.
    Q_INVOKABLE double pixelsYToInch() { return 100.0; }
    // The two trailing numbers have defaults so that QML may leave them out. They are not written
    // to the record, so no test here can tell whether a page passed them.
    Q_INVOKABLE void saveGameOptions(int table, QString type, QVariantList values, int = 0, int = 0)
    {
        QStringList text;
        // toInt() gives the same text for a boolean and a number: true and 1 both read as 1, and a
        // value that is no number reads as 0.
        for (const QVariant& v : values)
            text << QString::number(v.toInt());
        record(QStringLiteral("saveGameOptions(%1,%2,[%3])").arg(table).arg(type, text.join(QLatin1Char(','))));
    }
    Q_INVOKABLE void setPlayerOptions(int table, int seat, QString name, int options)
    {
        record(QStringLiteral("setPlayerOptions(%1,%2,%3,%4)").arg(table).arg(seat).arg(name).arg(options));
    }
};

// Records the answers that go to the lobby instead of the table model. All four methods write to
// one list, which lets overlays() check the order of answers from different dialogs.
class DialogLobby : public StandInLobby
{
    Q_OBJECT
public:
    Q_INVOKABLE void resolveSpadesDialog(int table, QString name, int mode)
    {
        record(QStringLiteral("resolveSpadesDialog(%1,%2,%3)").arg(table).arg(name).arg(mode));
    }
    Q_INVOKABLE void settleTruthOrDateDialog(int table, int choice)
    {
        record(QStringLiteral("settleTruthOrDateDialog(%1,%2)").arg(table).arg(choice));
    }
    Q_INVOKABLE void settleTwistedMirrorsDialog(int table, int choice)
    {
        record(QStringLiteral("settleTwistedMirrorsDialog(%1,%2)").arg(table).arg(choice));
    }
    Q_INVOKABLE void returnFromCanastaResults(int table)
    {
        record(QStringLiteral("returnFromCanastaResults(%1)").arg(table));
    }
};
} // namespace

class tst_GameDialogPages : public QObject
{
    Q_OBJECT

private:
    // The engine in here holds plain pointers to the members below. They would be destroyed before
    // it, since members go in reverse order of declaration, so cleanup() drops the shell while
    // they still exist.
    std::unique_ptr<QmlShell> shell;
    // The same object serves all tests, so whatever a test changes in it has to be put back:
    // start() empties its calls and cleanup() restores its screen height.
    DialogTableModel tables;
    DialogLobby lobby;
    QStringListModel hands;

    QmlShell& start()
    {
        shell = std::make_unique<QmlShell>();
        // qFatal ends the whole run rather than one test, as nothing after this point can work
        // without the window.
        if (!shell->load(true))
            qFatal("main.qml did not load");
        QQmlContext* context = shell->engine->rootContext();
        context->setContextProperty("tableModel", &tables);
        context->setContextProperty("mLobby", &lobby);
        context->setContextProperty("handHistoryModel", &hands);
        // The options page builds its title from this name: optionValuesFromTheGame() expects
        // "Backgammon Game Options".
        shell->root()->setProperty("mobileGame", "Backgammon");
        // Emptied last, so calls the window makes while it takes up the new objects do not count
        // as answers of a dialog.
        tables.calls.clear();
        lobby.calls.clear();
        return *shell;
    }

    // A root call with up to ten arguments (the harness passes eight).
    void rootCall(const char* function, const QVariantList& args)
    {
        QVariant result;
        // Entries left unset have no name, which invokeMethod takes as the end of the arguments. A
        // call with nine values thus passes nine, and the tenth entry stays empty.
        QGenericArgument a[10];
        for (int i = 0; i < args.size() && i < 10; ++i)
            a[i] = Q_ARG(QVariant, args[i]);
        // Functions written in QML take and return QVariant, so both the arguments and the result
        // must have that type for the call to be matched. The arguments point into args, which
        // outlives the call.
        if (!QMetaObject::invokeMethod(shell->root(), function, Q_RETURN_ARG(QVariant, result), a[0], a[1], a[2], a[3],
                                       a[4], a[5], a[6], a[7], a[8], a[9]))
            QTest::qFail(qPrintable(QStringLiteral("cannot call %1").arg(function)), __FILE__, __LINE__);
    }

    // Searches the current page only. After another page opens on top, the same name finds that
    // page's item, as with sheetLine0 in duplicateDialogs().
    QQuickItem* part(const char* name) const { return shell->findItem(shell->currentPage(), name); }
    // Overlays are not pages, so part() does not reach them. The caller says which one to search,
    // usually the last opened.
    QQuickItem* overlayPart(QObject* overlay, const QString& name) const
    {
        return QmlShell::findItem(qobject_cast<QQuickItem*>(overlay), name);
    }
    // Reads the switches by their names, which count from 1, into a list that counts from 0: entry
    // 2 is optionSwitch3.
    QList<bool> switches(int count) const
    {
        QList<bool> on;
        for (int i = 1; i <= count; ++i)
            on << part(qPrintable(QStringLiteral("optionSwitch%1").arg(i)))->property("checked").toBool();
        return on;
    }
    // Lists the page types from the bottom up, leaving out the two pages the window has before any
    // dialog opens. submitAndCancel() shows that base: three pages with one dialog open, two after
    // it closes.
    QStringList dialogTypes() const
    {
        QStringList types;
        for (int i = 2; i < shell->pageCount(); ++i)
            types << shell->pageAt(i)->property("pageType").toString();
        return types;
    }

private slots:
    // Runs once before the first test, because Qt Quick settles its rendering backend when the
    // first window is made.
    void initTestCase() { QmlShell::useSoftwareRendering(); }
    // Qt Test runs this after each data row, also after a failed one, so a broken test leaves no
    // window behind for the next.
    void cleanup()
    {
        shell.reset();
        tables.screenHeight = StandInTableModel().screenHeight;
    }

    void optionValuesFromTheGame()
    {
        QmlShell& s = start();
        // Four values for seven switches. 1 and 2 both turn a switch on, while 0 and -1 leave it
        // off, so not every value other than zero counts as on.
        s.call("moveToGameOptions", {"Game Options", 3, QVariantList{1, 0, 2, -1}});
        QCOMPARE(s.currentPage()->property("pageType").toString(), QStringLiteral("Game Options"));
        QCOMPARE(s.currentPage()->property("tableNum").toInt(), 3);
        // Missing entries read as off.
        QCOMPARE(switches(7), (QList<bool>{true, false, true, false, false, false, false}));
        QCOMPARE(part("optionsTitle")->property("text").toString(), QStringLiteral("Backgammon Game Options"));
        // Each request adds a page.
        s.call("moveToGameOptions", {"Game Options", 3, QVariantList{}});
        QCOMPARE(dialogTypes(), (QStringList{"Game Options", "Game Options"}));
    }

    // All rows start from 1, 1, 0, 1. Turning on switch 3 of an exclusive page gives 0, 0, 1, 1:
    // the first two go off and switch 4 keeps its state.
    void exclusiveSwitches_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<QList<bool>>("expected");
        const QList<bool> exclusive3{false, false, true, true};
        QTest::newRow("resign: 3 turns 1 and 2 off") << "Resign Options" << 3 << exclusive3;
        QTest::newRow("forced play: 3 turns 1 and 2 off") << "Decision to Force Play" << 3 << exclusive3;
        QTest::newRow("game options: independent") << "Game Options" << 3 << QList<bool>{true, true, true, true};
        // The exclusion follows from a click, not from the starting values: switches 1 and 2 were
        // both on when the page opened and stay so when switch 4 goes off.
        QTest::newRow("resign: switch 4 is independent")
            << "Resign Options" << 4 << QList<bool>{true, true, false, false};
    }
    void exclusiveSwitches()
    {
        QFETCH(QString, type);
        QFETCH(int, clicked);
        QFETCH(QList<bool>, expected);
        QmlShell& s = start();
        s.call("moveToGameOptions", {type, 2, QVariantList{1, 1, 0, 1, 0, 0}});
        s.click(part(qPrintable(QStringLiteral("optionSwitch%1").arg(clicked))));
        // Waits through the event loop, as the click and the changes it causes in other switches
        // need not be finished when click() returns.
        QTRY_COMPARE(switches(4), expected);
    }

    // The page is opened with six values but a submit sends seven, one for each switch, the last
    // being 0 here. A cancelled resign sends a list of six zeros instead, whatever the switches
    // show.
    void submitAndCancel_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("resign, only switch 2") << "Resign Options" << "submitButton"
                                               << QStringList{"saveGameOptions(4,Resign Options,[0,1,0,0,0,0,0])"};
        QTest::newRow("resign cancel: six zeros") << "Resign Options" << "cancelButton"
                                                  << QStringList{"saveGameOptions(4,Resign Options,[0,0,0,0,0,0])"};
        QTest::newRow("game options cancel: nothing") << "Game Options" << "cancelButton" << QStringList{};
        QTest::newRow("forced play submit goes to the table model")
            << "Decision to Force Play" << "submitButton"
            << QStringList{"saveGameOptions(4,Decision to Force Play,[0,1,0,0,0,0,0])"};
    }
    void submitAndCancel()
    {
        QFETCH(QString, type);
        QFETCH(QString, button);
        QFETCH(QStringList, expected);
        QmlShell& s = start();
        s.call("moveToGameOptions", {type, 4, QVariantList{0, 1, 0, 0, 0, 0}});
        QCOMPARE(s.pageCount(), 3);
        s.click(part(qPrintable(button)));
        // The page has to be gone before the calls are compared. The comparison covers the whole
        // list, so an answer sent twice would fail too.
        QTRY_COMPARE(s.pageCount(), 2);
        QCOMPARE(tables.calls, expected);
    }

    // The first switch stays visible although its label is empty as well; an empty label hides the
    // second and the seventh.
    void emptyLabelsHideSwitches()
    {
        QmlShell& s = start();
        s.root()->setProperty("optionStrings", QVariantList{"", "", "C", "", "E", "", ""});
        s.call("moveToGameOptions", {"Game Options", 1, QVariantList{}});
        QVERIFY(part("optionSwitch1")->isVisible());
        QVERIFY(!part("optionSwitch2")->isVisible());
        QVERIFY(part("optionSwitch3")->isVisible());
        QVERIFY(!part("optionSwitch7")->isVisible());
        // The next visible switch takes the hidden one's place.
        QTRY_COMPARE(part("optionSwitch3")->y(), part("optionSwitch1")->y() + part("optionSwitch1")->height() + 6);
    }

    void pachisiLabels()
    {
        QmlShell& s = start();
        // The extra QVariant keeps the two labels together as one argument. With the inner list
        // alone, the braces could be read as that list itself and pass "a" and "b" as two
        // arguments.
        s.call("setGameOptions", {QVariant(QVariantList{"a", "b"})});
        // Only the labels sent change; the seventh never does.
        QCOMPARE(s.js("appWindow.optionStrings.join('|')").toString(),
                 QStringLiteral("a|b|AutoBear|AutoDone|AutoRoll|HighLight|Save MatchLog"));
        s.call("moveToGameOptions", {"Opening Pachisi Options", 6, QVariantList{1, 0, 1}});
        QCOMPARE(dialogTypes(), QStringList{"Opening Pachisi Options"});
        // Unlike the generic page, a second request for this type adds nothing, and its values are
        // dropped: the answer below still carries the first request's 1, 0, 1, with no padding to
        // seven.
        s.call("moveToGameOptions", {"Opening Pachisi Options", 6, QVariantList{1}});
        QCOMPARE(dialogTypes(), QStringList{"Opening Pachisi Options"});
        s.click(part("sheetButton0"));
        QTRY_COMPARE(s.pageCount(), 2);
        QCOMPARE(tables.calls, QStringList{"saveGameOptions(6,Opening Pachisi Options,[1,0,1])"});
    }

    // Box b stands for bit b - 1, so boxes 1 to 4 add 1, 2, 4 and 8. Bob starts with 5, boxes 1
    // and 3, and turning on box 2 makes 7.
    void tableOptions_data()
    {
        QTest::addColumn<QString>("me");
        QTest::addColumn<QVariantList>("names");
        QTest::addColumn<QVariantList>("words");
        QTest::addColumn<QStringList>("clicks"); // boxes, "seat<s>Box<b>"
        QTest::addColumn<int>("enabledRow");     // 0 for none
        QTest::addColumn<QStringList>("expected");

        const QVariantList names{"ann", "bob", "cy", "<bot>"};
        const QVariantList words{15, 5, 2, 0};
        QTest::newRow("own row: its boxes summed")
            << "bob" << names << words << QStringList{"seat2Box2"} << 2
            << QStringList{"setPlayerOptions(9,2,bob,7)"};
        QTest::newRow("own row unchanged") << "ann" << names << words << QStringList{} << 1
                                           << QStringList{"setPlayerOptions(9,1,ann,15)"};
        // Cy starts with 2, which is box 2 alone. Turning that off and box 4 on leaves 8.
        QTest::newRow("own row: a box turned off")
            << "cy" << names << words << QStringList{"seat3Box2", "seat3Box4"} << 3
            << QStringList{"setPlayerOptions(9,3,cy,8)"};
        QTest::newRow("watcher: nothing sent") << "dee" << names << words << QStringList{} << 0 << QStringList{};
        // Both the member's name and three seats are empty here. An equal name must not be enough
        // to enable a row, or someone without a nick would own an empty seat.
        QTest::newRow("no nick does not match an empty seat")
            << "" << QVariantList{"ann", "", "", ""} << words << QStringList{} << 0 << QStringList{};
        // No words at all are sent, so each box starts off, and clicking box 1 gives the sum 1.
        QTest::newRow("short lists: missing seats empty")
            << "ann" << QVariantList{"ann"} << QVariantList{} << QStringList{"seat1Box1"} << 1
            << QStringList{"setPlayerOptions(9,1,ann,1)"};
    }
    void tableOptions()
    {
        QFETCH(QString, me);
        QFETCH(QVariantList, names);
        QFETCH(QVariantList, words);
        QFETCH(QStringList, clicks);
        QFETCH(int, enabledRow);
        QFETCH(QStringList, expected);
        QmlShell& s = start();
        s.call("showTableOptions", {"Table Options", 9, me, names, words});
        QCOMPARE(s.overlays().size(), 1);
        QObject* box = s.overlays().last();
        QCOMPARE(box->property("pageType").toString(), QStringLiteral("Table Options"));
        QCOMPARE(overlayPart(box, "tableOptionsTitle")->property("text").toString(), QStringLiteral("Table Options"));
        for (int seat = 1; seat <= 4; ++seat) {
            QQuickItem* row = overlayPart(box, QStringLiteral("seatRow%1").arg(seat));
            // At most one row is enabled, the one whose seat holds the member's name. With
            // enabledRow 0 the loop demands that all four are disabled.
            QCOMPARE(row->isEnabled(), seat == enabledRow);
            // value() returns an empty QVariant past the end of the list, which reads as 0. That
            // lets the short lists pass through the same check.
            const int word = words.value(seat - 1).toInt();
            for (int b = 1; b <= 4; ++b) {
                QQuickItem* check = overlayPart(box, QStringLiteral("seat%1Box%2").arg(seat).arg(b));
                QCOMPARE(check->property("checked").toBool(), (word & (1 << (b - 1))) != 0);
            }
        }
        for (const QString& name : clicks)
            s.click(overlayPart(box, name));
        // A click on another seat's box changes nothing.
        if (enabledRow != 4) {
            QQuickItem* other = overlayPart(box, QStringLiteral("seat4Box1"));
            s.click(other);
            QVERIFY(!other->property("checked").toBool());
        }
        s.click(overlayPart(box, "tableOptionsSubmit"));
        // Submit closes the overlay even for a watcher. Only the list of calls tells that case
        // apart, as it stays empty.
        QTRY_COMPARE(s.overlays().size(), 0);
        QCOMPARE(tables.calls, expected);
    }

    // The rows cover the tight cases: seats without a name, a name long enough to press on its
    // neighbours, and one with angle brackets, which has to appear as written.
    void tableOptionsTextsShowWhole_data()
    {
        QTest::addColumn<QString>("me");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("two seated, two empty seats") << "alice" << QStringList{"alice", "bob", "", ""};
        QTest::newRow("four seats, a long name, a robot")
            << "ann" << QStringList{"ann", "Bartholomew.Fitzwilliam", "cy", "<bot>"};
    }
    // The program's window on a screen 1024 high, the overlay opened as the
    // lobby window opens it: each text fits its box, lies in the window and
    // over no other text.
    void tableOptionsTextsShowWhole()
    {
        QFETCH(QString, me);
        QFETCH(QStringList, names);
        // Set before start(), so the window finds this height when it gets the model. It then
        // becomes 1024 - 100 = 924 high.
        tables.screenHeight = 1024;
        QmlShell& s = start();
        QTRY_COMPARE(s.window->height(), tables.screenHeight - 100);
        QCOMPARE(s.window->width(), 800);
        // Wrapping the names makes the string list a single argument for the QML function.
        s.call("showTableOptions", {"Table Options", 9, me, QVariant(names), QVariantList{1, 0, 6, 0}});
        QCOMPARE(s.overlays().size(), 1);
        auto* box = qobject_cast<QQuickItem*>(s.overlays().last());
        // Positions and sizes of the texts are final only once a frame has been drawn, so
        // measuring earlier could report faults that do not last.
        QVERIFY(s.nextFrame());
        // Every text the page shows was walked.
        QStringList shown;
        for (const textfit::PaintedText& t : textfit::paintedTexts(box))
            shown << t.text;
        // The full list of texts guards the check after it: a text that was not walked could not
        // be reported as cut off or covered. Empty seats add no text, and sorting makes the order
        // in which items are walked irrelevant.
        QStringList expected{"Table Options", "Players Settings:", "No Kib", "Silence Kib", "Ignore Kib", "No Join",
                             "Cancel", "Submit"};
        for (const QString& name : names) {
            if (!name.isEmpty())
                expected << name;
        }
        shown.sort();
        expected.sort();
        QCOMPARE(shown, expected);
        // Each entry describes one fault, and joining them shows all of them in a single failure
        // message.
        const QStringList faults = textfit::faults(box, s.window);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // Ann owns row 1 here and could submit, so the empty list shows that the cancel button itself
    // sends nothing.
    void tableOptionsCancel()
    {
        QmlShell& s = start();
        s.call("showTableOptions", {"Table Options", 9, "ann", QVariantList{"ann"}, QVariantList{1}});
        s.click(overlayPart(s.overlays().last(), "tableOptionsCancel"));
        QTRY_COMPARE(s.overlays().size(), 0);
        QVERIFY(tables.calls.isEmpty());
    }

    // The setters turn a number from the game into a row of the matching box. Each row names the
    // function to call, the property it sets and the row expected, so one test body serves all
    // five boxes.
    void spadesStartingRows_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("expected");

        // Fills in the arguments that do not matter. The lists of choices stay empty, which shows
        // that the row comes from the number and not from a search in the list.
        auto scores = [](int win, int lose, int bags, int penalty) {
            return QVariantList{win, false, QVariantList{}, lose, false, QVariantList{}, bags, penalty};
        };
        auto hands = [](int limit, int inc) {
            return QVariantList{false, QVariantList{}, limit, false, QVariantList{}, inc, false, false, false};
        };
        const QString two = QStringLiteral("setSpadesOptions2");
        const QString three = QStringLiteral("setSpadesOptions3");
        // Each pair is a score and its row. The unlisted 250 falls to row 3, the row of 500, and
        // not to the nearest score.
        for (auto [win, row] : {std::pair{0, 0}, {300, 1}, {400, 2}, {500, 3}, {1000, 4}, {250, 3}})
            QTest::addRow("winning %d", win) << two << scores(win, 0, 9, 9) << "winningScoreIndex" << row;
        // An unlisted losing score falls to row 1, the row of -200, as 100 does here.
        for (auto [lose, row] : {std::pair{0, 0}, {-200, 1}, {-300, 2}, {-500, 3}, {-1000, 4}, {100, 1}})
            QTest::addRow("losing %d", lose) << two << scores(0, lose, 9, 9) << "losingScoreIndex" << row;
        // The bag row starts at 2 here; an unlisted pair leaves it there.
        for (auto [bags, penalty, row] : {std::tuple{5, -50, 1}, {5, -100, 2}, {7, -100, 3}, {0, 0, 4}, {7, -50, 2},
                                          {0, -50, 2}})
            QTest::addRow("bags %d, %d", bags, penalty) << two << scores(0, 0, bags, penalty) << "bagCountIndex" << row;
        // Hand limits and increments that are not listed both fall to row 0, such as a limit of 7
        // or an increment of 4.
        for (auto [limit, row] : {std::pair{0, 0}, {5, 1}, {6, 2}, {8, 3}, {10, 4}, {12, 5}, {7, 0}})
            QTest::addRow("hand limit %d", limit) << three << hands(limit, 1) << "handLimitIndex" << row;
        for (auto [inc, row] : {std::pair{1, 0}, {2, 1}, {3, 2}, {4, 0}, {0, 0}, {-5, 0}})
            QTest::addRow("increment %d", inc) << three << hands(0, inc) << "handLimitIncIndex" << row;
    }
    void spadesStartingRows()
    {
        QFETCH(QString, function);
        QFETCH(QVariantList, arguments);
        QFETCH(QString, property);
        QFETCH(int, expected);
        QmlShell& s = start();
        s.root()->setProperty("bagCountIndex", 2);
        // Goes through rootCall() because setSpadesOptions3 takes nine arguments, one more than
        // the harness's own call passes.
        rootCall(qPrintable(function), arguments);
        QCOMPARE(s.prop(qPrintable(property)).toInt(), expected);
    }

    // The page as the lobby fills it: the rows start where the window says.
    void spadesPage()
    {
        QmlShell& s = start();
        // The three setters come before showSpadesOptions, so the page opens with their choices
        // and rows already in place.
        s.call("setSpadesOptions1", {QVariantList{"Std", "Mirror"}, QVariantList{"standard", "mirror"}, false, 1,
                                     false, QVariantList{"Solo", "Partner"}, QVariantList{"alone", "pairs"},
                                     QVariantList{"None", "300", "400", "500", "1000"}});
        s.call("setSpadesOptions2", {1000, false, QVariantList{"None", "-200", "-300", "-500", "-1000"}, -200, false,
                                     QVariantList{"-", "5/-50", "5/-100", "7/-100", "0/0"}, 5, -100});
        rootCall("setSpadesOptions3", {false, QVariantList{"None", "5", "6", "8", "10", "12"}, 12, false,
                                     QVariantList{"1", "2", "3"}, 2, true, false, true});
        s.call("showSpadesOptions", {5, true, true, false, false});
        QCOMPARE(s.currentPage()->property("pageType").toString(), QStringLiteral("Opening Spades Options"));
        QCOMPARE(part("bidFormatBox")->property("currentIndex").toInt(), 1);
        // The rows follow from the numbers above: 1000 is row 4, -200 row 1, the pair 5 and -100
        // row 2, and a hand limit of 12 row 5.
        QCOMPARE(part("winningBox")->property("currentIndex").toInt(), 4);
        QCOMPARE(part("losingBox")->property("currentIndex").toInt(), 1);
        QCOMPARE(part("bagBox")->property("currentIndex").toInt(), 2);
        QCOMPARE(part("handLimitBox")->property("currentIndex").toInt(), 5);
        QVERIFY(part("handLimitRow")->isVisible());
        QVERIFY(!part("handIncRow")->isVisible());
        QVERIFY(!part("tramSwitch")->isVisible());
        QVERIFY(part("cutthroatSwitch")->isVisible());
        QVERIFY(part("nilSwitch")->property("checked").toBool());
        QVERIFY(part("botsSwitch")->property("checked").toBool());

        // The switches lie below the fold of the scrolling area.
        part("cutthroatSwitch")->setProperty("checked", true);
        part("nilSwitch")->setProperty("checked", false);
        s.click(part("spadesOk"));
        QTRY_COMPARE(s.pageCount(), 2);
        // OK answers with mode 2, while the defer button in spadesAnswers() answers with 1. The
        // options themselves are not in the call; the root properties checked below hold them.
        QCOMPARE(lobby.calls, QStringList{"resolveSpadesDialog(5,Spades,2)"});
        QCOMPARE(s.prop("m_GS_iHandLimit").toInt(), 12);
        QCOMPARE(s.prop("m_GS_iWinningScore").toInt(), 1000);
        QCOMPARE(s.prop("m_GS_iLosingScore").toInt(), -200);
        // This property gets the row of the bag box, not a number of bags or points. The hand
        // limit and both scores above are stored as the values themselves.
        QCOMPARE(s.prop("m_GS_iBagCountPenalty").toInt(), 2);
        QCOMPARE(s.prop("m_GS_bAllowNil").toBool(), false);
        QCOMPARE(s.prop("m_GS_AllowCutthroat").toBool(), true);
        // Hidden: left as the game set it.
        QCOMPARE(s.prop("m_GS_AllowTram").toBool(), true);
    }

    // The fourth argument is true here and false in spadesPage(), and the visible row changes with
    // it: the increment shows and the hand limit hides. An increment of 2 selects row 1.
    void spadesHiddenHandLimitShowsIncrement()
    {
        QmlShell& s = start();
        rootCall("setSpadesOptions3", {false, QVariantList{}, 0, true, QVariantList{"1", "2"}, 2, false, false, false});
        s.call("showSpadesOptions", {5, false, false, false, false});
        QVERIFY(!part("handLimitRow")->isVisible());
        QVERIFY(part("handIncRow")->isVisible());
        QCOMPARE(part("handIncBox")->property("currentIndex").toInt(), 1);
    }

    void spadesAnswers_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("defer") << "Opening Spades Options" << "spadesDefer"
                               << QStringList{"resolveSpadesDialog(8,Spades,1)"};
        QTest::newRow("OK on another page type only closes") << "Spades Options" << "spadesOk" << QStringList{};
        QTest::newRow("defer on another page type only closes") << "Other" << "spadesDefer" << QStringList{};
    }
    void spadesAnswers()
    {
        QFETCH(QString, type);
        QFETCH(QString, button);
        QFETCH(QStringList, expected);
        QmlShell& s = start();
        s.call("showSpadesOptions", {8, false, false, false, false});
        // Changed after opening, since the page opens as "Opening Spades Options". The buttons
        // look at the type when clicked: on another type the page closes but the lobby hears
        // nothing.
        s.currentPage()->setProperty("pageType", type);
        s.click(part(qPrintable(button)));
        QTRY_COMPARE(s.pageCount(), 2);
        QCOMPARE(lobby.calls, expected);
    }

    // Each second request differs from the first in its values, or has none to give. The texts
    // checked afterwards must still be the first ones, so a duplicate neither adds a page nor
    // refreshes the open one.
    void duplicateDialogs()
    {
        QmlShell& s = start();
        s.call("showCanastaOptions", {3, QVariantList{1, 2, 3, 4, 5, 6, 7, 8}});
        s.call("showCanastaOptions", {3, QVariantList{9, 9, 9, 9, 9, 9, 9, 9}});
        QCOMPARE(dialogTypes(), QStringList{"Opening Canasta Options"});
        QCOMPARE(part("sheetLine0")->property("text").toString(), QStringLiteral("Values: 1, 2, 3, 4, 5, 6, 7, 8"));
        s.call("showEuchreOptions", {3, QVariantList{"10"}, QVariantList{0, 1}});
        s.call("showEuchreOptions", {3, QVariantList{"11"}, QVariantList{}});
        s.call("showPinochleStallDlgOptions", {3});
        s.call("showPinochleStallDlgOptions", {3});
        s.call("showPinochleOptions", {3, QVariantList{"150"}, QVariantList{"8"}, QVariantList{1, 0}});
        s.call("showPinochleOptions", {3, QVariantList{}, QVariantList{}, QVariantList{}});
        // Dialogs of different types stack up even for the same table; only a repeat of the type
        // is refused.
        QCOMPARE(dialogTypes(), (QStringList{"Opening Canasta Options", "Opening Euchre Options",
                                             "Stall Timer Options", "Opening Pinochle Options"}));
        QCOMPARE(part("sheetLine0")->property("text").toString(), QStringLiteral("Winning scores: 150"));
        // Hand histories have no duplicate test.
        s.call("showHandHistory", {3, "Us", "Them"});
        s.call("showHandHistory", {3, "Us", "Them"});
        QCOMPARE(dialogTypes().count(QStringLiteral("Hand History")), 2);
        QCOMPARE(s.currentPage()->property("team2Name").toString(), QStringLiteral("Them"));
    }

    void ginRummyHalves()
    {
        QmlShell& s = start();
        s.call("showGinRummyOptions1", {4, true, false, true, QVariantList{"10"}});
        s.call("showGinRummyOptions2", {4, QVariantList{"25"}, QVariantList{"20"}, QVariantList{"100"},
                                        QVariantList{"Gin"}, QVariantList{0, 1}});
        // A second request adds no page; its second half still reaches the page.
        s.call("showGinRummyOptions1", {4, false, false, false, QVariantList{}});
        s.call("showGinRummyOptions2", {4, QVariantList{"50"}, QVariantList{}, QVariantList{}, QVariantList{},
                                        QVariantList{}});
        QCOMPARE(dialogTypes(), QStringList{"Opening GinRummy Options"});
        QCOMPARE(part("sheetLine0")->property("text").toString(), QStringLiteral("Team play: true"));
        QCOMPARE(part("sheetLine4")->property("text").toString(), QStringLiteral("Gin points: 50"));
    }

    void closeFunctionsLookAtTheLastPage()
    {
        QmlShell& s = start();
        s.call("showSpadesOptions", {2, false, false, false, false});
        s.call("showCanastaOptions", {2, QVariantList{}});
        // The Spades page lies under the Canasta page, so this call closes nothing. It works
        // further down, once Canasta is gone and Spades is the last dialog.
        s.call("closeSpadesOptions", {2});
        QCOMPARE(dialogTypes(), (QStringList{"Opening Spades Options", "Opening Canasta Options"}));
        s.call("closeCanastaOptions", {2});
        QCOMPARE(dialogTypes(), QStringList{"Opening Spades Options"});
        s.call("closeSpadesOptions", {2});
        QVERIFY(dialogTypes().isEmpty());
        // An overlay is never closed this way.
        s.call("showPinochleBidOptions", {2, "Bid?", true, 10, 50, QVariantList{"10"}});
        s.call("closePinochleBiddingOptions", {2});
        QCOMPARE(s.overlays().size(), 1);
        // A chat page that came while the dialog was shown (added hidden
        // after it) keeps neither the dialog from closing nor goes with it.
        s.call("showSpadesOptions", {2, false, false, false, false});
        s.call("createChatObject", {"bob", 6, 0, QVariantList{6, 16, 0, 1}, QVariantList{1, 16, 0, 1, 0}});
        QCOMPARE(s.pageAt(s.pageCount() - 1)->property("windowType").toString(), QStringLiteral("Chat"));
        s.call("closeSpadesOptions", {2});
        // The remaining page is the chat, whose page type is "Chat Screen". The Spades page below
        // it is gone although it was not the last in the list.
        QCOMPARE(dialogTypes(), QStringList{"Chat Screen"});
    }

    // Overlays are counted apart from pages and listed in the order they opened. Bid, trump and
    // results each open once, and a repeated request leaves the first one's text.
    void overlays()
    {
        QmlShell& s = start();
        s.call("showPinochleBidOptions", {2, "Bid?", true, 10, 50, QVariantList{"10", "20"}});
        s.call("showPinochleBidOptions", {2, "Again", true, 10, 50, QVariantList{}});
        s.call("showPinochlePickTrumpOptions", {2, QVariantList{1, 2}});
        s.call("showPinochlePickTrumpOptions", {2, QVariantList{3}});
        QCOMPARE(s.overlays().size(), 2);
        QCOMPARE(overlayPart(s.overlays().at(0), "sheetLine0")->property("text").toString(), QStringLiteral("Bid?"));
        QCOMPARE(overlayPart(s.overlays().at(0), "sheetLine1")->property("text").toString(),
                 QStringLiteral("Bids: 10, 20"));
        QCOMPARE(overlayPart(s.overlays().at(1), "sheetLine0")->property("text").toString(),
                 QStringLiteral("Values: 1, 2"));

        s.call("showCanastaResults", {"Won", "By 50", "Lost", "", "Done", 2});
        s.call("showCanastaResults", {"Again", "", "", "", "", 2});
        QCOMPARE(s.overlays().size(), 3);
        QObject* results = s.overlays().last();
        QCOMPARE(results->property("starttitle1").toString(), QStringLiteral("<center>Won</center>"));
        // The centre tags are put around an empty body too, so a missing text gives an empty
        // centred line.
        QCOMPARE(results->property("startbody2").toString(), QStringLiteral("<center></center>"));
        s.click(overlayPart(results, "resultsButton"));
        QTRY_COMPARE(s.overlays().size(), 2);

        // Truth or Dare and Twisted Mirrors open every time and answer the lobby.
        s.call("showTruthOrDare", {6});
        s.call("showTruthOrDare", {6});
        QCOMPARE(s.overlays().size(), 4);
        // The number sent is the button's index plus one: button 1 answers 2 here, and button 0
        // answers 1 for Twisted Mirrors below.
        s.click(overlayPart(s.overlays().last(), "sheetButton1"));
        QTRY_COMPARE(s.overlays().size(), 3);
        s.call("showTwistedMirrors", {6});
        s.click(overlayPart(s.overlays().last(), "sheetButton0"));
        // Three are left because the first Truth or Dare overlay was not answered: bid, trump and
        // that one.
        QTRY_COMPARE(s.overlays().size(), 3);
        QCOMPARE(lobby.calls, (QStringList{"returnFromCanastaResults(2)", "settleTruthOrDateDialog(6,2)",
                                           "settleTwistedMirrorsDialog(6,1)"}));
    }
};

// The classes with Q_OBJECT are defined in this .cpp file, so the moc output has to be included
// after them or their signals, slots and invokable methods would not link.
QTEST_MAIN(tst_GameDialogPages)
#include "tst_gamedialogpages.moc"
