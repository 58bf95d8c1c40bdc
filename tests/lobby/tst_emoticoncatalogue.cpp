// The emoticon catalogue and the picker's models: the 25 tabs with their
// sizes and first and last icons, every emoticon 10001 to 11969 in exactly
// one tab with its picture, every code the same as the emoticon table
// resource's, and a view on the grid switching through every tab (and past
// them) with the model tester silent.

#include "emoticoncatalogue.h"
#include "emoticonpicker.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QSignalSpy>
#include <QtTest>

// Compares the emoticon tab table, the two picker models and the bundled resources with one
// another. Apart from the tab name test, the tests make their own iconGrid, choose a tab with
// setTab and read its rows through the number and macro roles, so no state passes between them and
// their order does not matter. Two walks over all 25 tabs compare what the grid yields with the
// pictures and with the code text resource. The view test then repeats the switching with a
// QListView attached, and the last test keeps an index from one tab while a smaller one is
// selected.
class TestEmoticonCatalogue : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with tabs() by the _data suffix and runs tabs() once for each row made
    // here.
    void tabs_data();
    void tabs();
    void everyEmoticonOnceWithItsPicture();
    void codesMatchTheEmoticonTable();
    void displayOrderAndOddCodes();
    void masterListsRebuildTheSame();
    void tabNames();
    void gridSwitchesThroughEveryTab();
    void dataChecksItsRow();
};

// Typed from the tab table: index, name, icon count, first and last icon.
void TestEmoticonCatalogue::tabs_data()
{
    // The columns have to exist before a row is added, and each row streams its values in this
    // order. QFETCH later asks for them by name and by exactly this type.
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");

    struct Row
    {
        const char* name;
        int count, first, last;
    };
    // The position in this array is the tab index, so "Hidden" must stay ninth to be tab 8. The
    // counts add up to 1969, one for each number from 10001 to 11969. A count cannot be worked out
    // from first and last: Animals1 spans 82 numbers but holds 80 icons.
    const Row rows[] = {
        {"Animals1", 80, 10307, 10388},       {"Animals2", 82, 10389, 11817},    {"Beach", 81, 10171, 11884},
        {"Celebrations", 100, 10286, 11885},  {"Christmas1", 80, 11245, 11347},  {"Christmas2", 68, 11348, 11941},
        {"Food/Drink", 116, 10548, 11968},    {"Games/Cars", 83, 11078, 11963},  {"Hidden", 14, 11441, 11953},
        {"Holidays", 120, 10128, 11957},      {"Home1", 80, 10436, 10517},       {"Home2", 67, 10518, 11839},
        {"Letters1", 81, 10638, 11364},       {"Letters2", 61, 11365, 11425},    {"Misc1", 100, 10129, 11613},
        {"Misc2", 100, 10222, 11843},         {"Misc3", 80, 10305, 11969},       {"Nature1", 80, 10421, 10789},
        {"Nature2", 57, 10790, 11895},        {"Nautical1", 80, 10535, 10900},   {"Nautical2", 58, 10901, 11964},
        {"Smileys1", 80, 10001, 10080},       {"Smileys2", 73, 10081, 11873},    {"Sports/Winter1", 80, 11007, 11313},
        {"Sports/Winter2", 68, 11314, 11933},
    };
    // The loop below runs to a fixed 25, so a row added or dropped above has to fail here before
    // the loop misses it or reads past the array.
    QCOMPARE(int(sizeof rows / sizeof *rows), 25);
    for (int i = 0; i < 25; ++i)
        QTest::newRow(rows[i].name) << i << rows[i].name << rows[i].count << rows[i].first << rows[i].last;
}

void TestEmoticonCatalogue::tabs()
{
    QFETCH(int, tab);
    QFETCH(QString, name);
    QFETCH(int, count);
    QFETCH(int, first);
    QFETCH(int, last);

    QCOMPARE(QString::fromLatin1(kEmoticonTabs[tab].name), name);
    QCOMPARE(kEmoticonTabs[tab].count, count);

    iconGrid grid;
    // The argument of getTab does not choose the answer: a new grid asked with 99 reports tab 0,
    // and after setTab a call with 0 reports the tab just set.
    QCOMPARE(grid.getTab(99), 0);
    grid.setTab(tab);
    QCOMPARE(grid.getTab(0), tab);
    QCOMPARE(grid.rowCount(), count);
    QCOMPARE(grid.data(grid.index(0), iconGrid::numberRole).toInt(), first);
    // Rows count from 0, so the last icon of the 14 in "Hidden" is read at row 13 and must be
    // 11953.
    QCOMPARE(grid.data(grid.index(count - 1), iconGrid::numberRole).toInt(), last);
    // The master lists are keyed by tab index. A missing key gives an empty list from value(),
    // which fails the size comparison instead of stopping the program.
    QCOMPARE(grid.iconLists().value(tab).size(), count);
    QCOMPARE(grid.macroLists().value(tab).size(), count);
    QCOMPARE(grid.columnCount(), 3);
}

void TestEmoticonCatalogue::everyEmoticonOnceWithItsPicture()
{
    iconGrid grid;
    // Maps an emoticon number to how many rows showed it, over all tabs together.
    QHash<int, int> seen;
    int total = 0;
    for (int tab = 0; tab < 25; ++tab) {
        grid.setTab(tab);
        total += grid.rowCount();
        for (int row = 0; row < grid.rowCount(); ++row)
            ++seen[grid.data(grid.index(row), iconGrid::numberRole).toInt()];
    }
    // The two sums work as a pair: 1969 rows holding 1969 different numbers leave no room for a
    // repeat, within a tab or across tabs.
    QCOMPARE(total, 1969);
    QCOMPARE(seen.size(), 1969);
    for (int n = kFirstEmoticon; n <= kLastEmoticon; ++n) {
        // value() gives 0 for a number never seen and, unlike the operator used for counting, adds
        // no entry. The message therefore tells a missing emoticon (0 tabs) from a repeated one (2
        // or more).
        if (seen.value(n) != 1)
            QFAIL(qPrintable(QStringLiteral("%1 is in %2 tabs").arg(n).arg(seen.value(n))));
        // The picker shows each as the resource picture of its number.
        const QImage picture(QStringLiteral(":/%1.png").arg(n));
        if (picture.isNull() || picture.size() != QSize(19, 19))
            QFAIL(qPrintable(QStringLiteral("no picture for %1").arg(n)));
    }
    // With no picture one past the end, kLastEmoticon cannot lag behind the pictures by one.
    QVERIFY(!QFile::exists(QStringLiteral(":/%1.png").arg(kLastEmoticon + 1)));
}

void TestEmoticonCatalogue::codesMatchTheEmoticonTable()
{
    QFile file(QStringLiteral(":/text/iconInfo.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QHash<int, QString> table;
    while (!file.atEnd()) {
        const QString line = QString::fromLatin1(file.readLine()).trimmed();
        // Only the first comma separates number and code, so a code that contains a comma itself
        // stays whole.
        const int comma = line.indexOf(QLatin1Char(','));
        // Fails on a line without a comma (-1) and on one with nothing before it (0), which
        // includes a blank line.
        QVERIFY(comma > 0);
        table.insert(line.left(comma).toInt(), line.mid(comma + 1));
    }
    // insert() replaces an earlier entry with the same number, so a number listed twice would make
    // the table smaller than 1969 and show up here.
    QCOMPARE(table.size(), 1969);

    iconGrid grid;
    QSet<QString> codes;
    for (int tab = 0; tab < 25; ++tab) {
        grid.setTab(tab);
        for (int row = 0; row < grid.rowCount(); ++row) {
            const int number = grid.data(grid.index(row), iconGrid::numberRole).toInt();
            const QString code = grid.data(grid.index(row), iconGrid::macroRole).toString();
            // The call of arg with two strings fills both places in one pass, so a percent sign
            // and digit inside a code are not taken for a place marker.
            if (code != table.value(number))
                QFAIL(qPrintable(QStringLiteral("%1: %2, table %3").arg(number).arg(code, table.value(number))));
            codes.insert(code);
        }
    }
    // The set drops repeats, so this size means that no two emoticons share a code and a code
    // alone identifies its emoticon.
    QCOMPARE(codes.size(), 1969);
}

void TestEmoticonCatalogue::displayOrderAndOddCodes()
{
    iconGrid grid;
    // No tab has been set yet: a new grid already shows tab 0.
    QCOMPARE(grid.data(grid.index(0), iconGrid::macroRole).toString(), QStringLiteral("(cowhd)"));

    // Smileys1 is one unbroken run, so row 0 is 10001, row 57 is 10058 and row 79 is 10080.
    grid.setTab(21);
    for (int row = 0; row < 80; ++row)
        QCOMPARE(grid.data(grid.index(row), iconGrid::numberRole).toInt(), 10001 + row);
    QCOMPARE(grid.data(grid.index(0), iconGrid::macroRole).toString(), QStringLiteral(":)"));
    // A colon, a backslash, an apostrophe and "ouch", as typed.
    QCOMPARE(grid.data(grid.index(57), iconGrid::macroRole).toString(), QStringLiteral(":\\'ouch"));

    grid.setTab(8);
    QStringList hidden;
    QList<int> hiddenIcons;
    for (int row = 0; row < grid.rowCount(); ++row) {
        hidden << grid.data(grid.index(row), iconGrid::macroRole).toString();
        hiddenIcons << grid.data(grid.index(row), iconGrid::numberRole).toInt();
    }
    // The parentheses around the list are needed because the preprocessor would otherwise split
    // the macro's arguments at the commas inside the braces.
    QCOMPARE(hidden, (QStringList{":-)", ":-b)", ":-d", ":-bd", ":-$", ":-(", ";-)", ";-(", "<:-)", "<:-|", "<:-(",
                                  "<;-)", "<:-.", "<:-d"}));
    QCOMPARE(hiddenIcons.mid(0, 3), (QList<int>{11441, 11641, 11942}));

    // Display order is the table's, not numeric: 11467 sits inside Letters1.
    grid.setTab(12);
    QCOMPARE(grid.data(grid.index(60), iconGrid::numberRole).toInt(), 10698);
    QCOMPARE(grid.data(grid.index(61), iconGrid::numberRole).toInt(), 11467);
    QCOMPARE(grid.data(grid.index(62), iconGrid::numberRole).toInt(), 10699);
    grid.setTab(16);
    const QList<int> misc3 = grid.iconLists().value(16);
    const int at = misc3.indexOf(11931);
    // indexOf gives -1 when the icon is absent, and at + 1 would then quietly read the first icon.
    // The read after it also needs 11931 not to be the last entry; tabs() expects 11969 there.
    QVERIFY(at > 0);
    QCOMPARE(misc3.at(at + 1), 11844);
}

void TestEmoticonCatalogue::masterListsRebuildTheSame()
{
    iconGrid grid;
    // These are values held apart from the grid, so the rebuild below cannot change what it is
    // compared with.
    const QHash<int, QList<int>> icons = grid.iconLists();
    const QHash<int, QStringList> macros = grid.macroLists();
    QCOMPARE(icons.size(), 25);
    // The lists are already filled when the grid is made, so this is a second filling. It has to
    // replace and not append: appended lists would give tab 0 160 icons instead of 80.
    grid.initializeMasterList();
    QCOMPARE(grid.iconLists(), icons);
    QCOMPARE(grid.macroLists(), macros);
}

void TestEmoticonCatalogue::tabNames()
{
    iconTab tabs;
    // The tester checks the model when it is attached and again on the model's signals, and
    // reports a broken rule as a test failure. Declared after the model, it is destroyed before
    // it.
    QAbstractItemModelTester tester(&tabs, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(tabs.rowCount(), 25);
    QCOMPARE(tabs.columnCount(), 2);
    QCOMPARE(tabs.data(tabs.index(6), iconTab::tabRole).toString(), QStringLiteral("Food/Drink"));
    QCOMPARE(tabs.data(tabs.index(0), iconTab::tabRole).toString(), QStringLiteral("Animals1"));
    QCOMPARE(tabs.data(tabs.index(24), iconTab::tabRole).toString(), QStringLiteral("Sports/Winter2"));
    QVERIFY(!tabs.data(tabs.index(6), iconTab::IdRole).isValid());
    // Custom roles start above Qt::UserRole, which is 256, so 258 is the second of them. Code that
    // uses the plain number depends on this order.
    QCOMPARE(tabs.roleNames().value(258), QByteArray("tabRole"));
    for (int tab = 0; tab < 25; ++tab)
        QCOMPARE(tabs.data(tabs.index(tab), iconTab::tabRole).toString(), QString::fromLatin1(kEmoticonTabs[tab].name));
}

void TestEmoticonCatalogue::gridSwitchesThroughEveryTab()
{
    iconGrid grid;
    QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QListView view;
    view.setViewMode(QListView::IconMode);
    // The view does not take ownership of the model. The grid is declared first and so outlives
    // both the view and the tester.
    view.setModel(&grid);
    view.resize(400, 300);
    view.show();
    // Created after the view is set up, so it counts only the resets caused by the loop below.
    QSignalSpy resets(&grid, &QAbstractItemModel::modelReset);

    QCOMPARE(grid.roleNames().value(257), QByteArray("IdRole"));
    QCOMPARE(grid.roleNames().value(258), QByteArray("macroRole"));
    QCOMPARE(grid.roleNames().value(259), QByteArray("numberRole"));

    // Through every tab both ways, and to tabs that do not exist.
    QList<int> order;
    for (int tab = 0; tab < 25; ++tab)
        order << tab;
    for (int tab = 24; tab >= 0; --tab)
        order << tab;
    // Each missing tab is followed by a real one, so the grid must also recover from the empty
    // state. With these six the list holds 56 entries.
    order << 25 << 3 << -1 << 8 << 1000 << 0;
    for (const int tab : order) {
        grid.setTab(tab);
        const int expected = tab >= 0 && tab < 25 ? kEmoticonTabs[tab].count : 0;
        QCOMPARE(grid.rowCount(), expected);
        QCOMPARE(view.model()->rowCount(), expected);
        // The view takes the new tab's last row; there is none after it.
        if (expected > 0) {
            // The index is taken anew after each setTab, because a reset makes earlier indexes
            // meaningless.
            const QModelIndex lastRow = grid.index(expected - 1);
            view.setCurrentIndex(lastRow);
            QCOMPARE(view.currentIndex(), lastRow);
            QCOMPARE(lastRow.data(iconGrid::numberRole).toInt(), kEmoticonTabs[tab].icons[expected - 1]);
        }
        // One past the last row must give no index; for a tab that does not exist this is row 0
        // itself.
        QVERIFY(!grid.index(expected).isValid());
    }
    // One reset for each call, even when the tab stays the same: the first entry is 0, the
    // starting tab, and 24 comes twice in a row where the order turns.
    QCOMPARE(resets.count(), order.size());
}

void TestEmoticonCatalogue::dataChecksItsRow()
{
    iconGrid grid;
    const QModelIndex row79 = grid.index(79); // tab 0 has 80 icons
    // A plain QModelIndex is not updated by a reset, so this one keeps row 79 whatever tab
    // follows. That makes it usable as a stale index below.
    QVERIFY(row79.isValid());
    grid.setTab(8); // 14 icons: an index kept from before points past them
    QVERIFY(!grid.data(row79, iconGrid::numberRole).isValid());
    QVERIFY(!grid.data(row79, iconGrid::macroRole).isValid());
    QVERIFY(!grid.data(grid.index(0), iconGrid::IdRole).isValid());
    QVERIFY(!grid.data(QModelIndex(), iconGrid::numberRole).isValid());
    // 25 is the first index past the last tab: the grid holds no rows, so the kept index has
    // nothing to read.
    grid.setTab(25);
    QCOMPARE(grid.rowCount(), 0);
    QVERIFY(!grid.data(row79, iconGrid::numberRole).isValid());
}

// The view test needs a widget application, which this macro creates before it runs the tests.
QTEST_MAIN(TestEmoticonCatalogue)
#include "tst_emoticoncatalogue.moc"
