// The hand history: a sheet of hands shown by role, a new sheet replacing
// the old one whole (a shorter one leaves no rows of the longer), and short
// rows or missing hands reading as empty cells.

#include "handhistory.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Hands 1 to count, each of eleven texts naming the sheet, hand and cell.
QHash<int, QStringList> sheet(const QString& tag, int count, int cells = 11)
{
    // Keyed by hand number from 1, while model rows count from 0. A count of 0 gives an empty
    // sheet.
    QHash<int, QStringList> rows;
    for (int hand = 1; hand <= count; ++hand) {
        QStringList row;
        for (int cell = 0; cell < cells; ++cell)
            row << QStringLiteral("%1-%2-%3").arg(tag).arg(hand).arg(cell);
        rows.insert(hand, row);
    }
    return rows;
}

} // namespace

// Fills handHistory through setUpHandHistory and reads it back by role number. Row r shows hand r
// + 1, and roles 257 to 267 show cells 0 to 10, so the cell is the role less 257.
class TestHandHistory : public QObject
{
    Q_OBJECT

private slots:
    void emptyModel();
    void sheetByRole();
    void secondSheet_data();
    void secondSheet();
    void shortRowsAndMissingHands();
};

void TestHandHistory::emptyModel()
{
    handHistory model;
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 11);
    const QHash<int, QByteArray> roles = model.roleNames();
    QCOMPARE(roles.size(), 11);
    const QList<QByteArray> names{"HandRole",  "Bid1aRole", "Bid1bRole", "Bonus1Role",  "Points1Role", "Bag1Role",
                                  "Bid2aRole", "Bid2bRole", "Bonus2Role", "Points2Role", "Bag2Role"};
    // The order of the names fixes the numbers: HandRole is 257 and Bag2Role, eleventh in the
    // list, is 267. Together with the size check this leaves no further role.
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(roles.value(257 + i), names.at(i));
}

void TestHandHistory::sheetByRole()
{
    handHistory model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setUpHandHistory(sheet("a", 3));
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.data(model.index(0), 257).toString(), QStringLiteral("a-1-0"));
    // Row 2 is hand 3 and role 267 is cell 10, hence "a-3-10".
    QCOMPARE(model.data(model.index(2), 267).toString(), QStringLiteral("a-3-10"));
    QCOMPARE(model.data(model.index(1), 262).toString(), QStringLiteral("a-2-5"));
    // 256 and 268 lie just outside the role range on either side. An unknown role gives an invalid
    // value, not an empty text.
    QVERIFY(!model.data(model.index(0), 256).isValid());
    QVERIFY(!model.data(model.index(0), 268).isValid());
    QVERIFY(!model.data(model.index(0), Qt::DisplayRole).isValid());
}

void TestHandHistory::secondSheet_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");

    QTest::newRow("same length") << 4 << 4;
    QTest::newRow("shorter") << 6 << 2;
    QTest::newRow("longer") << 2 << 5;
    QTest::newRow("empty after a sheet") << 3 << 0;
}

void TestHandHistory::secondSheet()
{
    QFETCH(int, first);
    QFETCH(int, second);

    handHistory model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setUpHandHistory(sheet("old", first));
    QCOMPARE(model.rowCount(), first);
    model.setUpHandHistory(sheet("new", second));
    // One reset for each sheet, also when the second one is empty or of the same length.
    QCOMPARE(resets.count(), 2);
    QCOMPARE(model.rowCount(), second);
    // Each text carries its sheet's tag, so a single cell left over from the old sheet would read
    // "old" and fail.
    for (int row = 0; row < second; ++row)
        for (int role = 257; role <= 267; ++role)
            QCOMPARE(model.data(model.index(row), role).toString(),
                     QStringLiteral("new-%1-%2").arg(row + 1).arg(role - 257));
    QVERIFY(!model.index(second).isValid());
}

void TestHandHistory::shortRowsAndMissingHands()
{
    handHistory model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Hand 1 short, hand 2 missing (the sheet jumps to 3): two rows shown.
    QHash<int, QStringList> rows;
    rows.insert(1, {"1", "2", "3"});
    rows.insert(3, sheet("c", 3).value(3));
    model.setUpHandHistory(rows);
    // The row count is the number of entries, not the highest hand number. Two entries give rows
    // for hands 1 and 2, so hand 3 is in the sheet but has no row.
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(model.index(0), 259).toString(), QStringLiteral("3"));
    // Role 260 asks for cell 3 of a row that ends at cell 2. The answer is a valid but empty text,
    // unlike the invalid value for an unknown role.
    const QVariant pastTheRow = model.data(model.index(0), 260);
    QVERIFY(pastTheRow.isValid());
    QCOMPARE(pastTheRow.toString(), QString());
    for (int role = 257; role <= 267; ++role)
        QCOMPARE(model.data(model.index(1), role).toString(), QString());

    // Hand numbers below 1 are not hands.
    QHash<int, QStringList> odd;
    odd.insert(0, {"zero"});
    odd.insert(-4, {"minus"});
    model.setUpHandHistory(odd);
    // Both entries still count as rows, but those rows look up hands 1 and 2, which are absent, so
    // "zero" and "minus" do not appear.
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(model.index(0), 257).toString(), QString());
}

QTEST_MAIN(TestHandHistory)
#include "tst_handhistory.moc"
