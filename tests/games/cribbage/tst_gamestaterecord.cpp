// The game-state record's byte layout: every field at its offset with its
// width, and a record written from the wire layout read and written back
// byte for byte.

#include "gamestaterecord.h"

#include <QFile>
#include <QtTest>

#include <cstring>

// Checks the record in memory against fixed numbers in two ways: a table with one row per listed
// field, compared by offset and width, and a stored sample copied in, read by name and copied out
// again. The table catches a field that moved or changed its size. The sample catches one that
// kept its place but reads differently, for instance with another signedness. The slots share no
// state, and offsets_data supplies the rows that offsets runs on.
class tst_GameStateRecord : public QObject
{
    Q_OBJECT

private slots:
    void offsets_data();
    void offsets();
    void goldenRoundTrip();
};


void tst_GameStateRecord::offsets_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("expectedOffset");
    QTest::addColumn<int>("expectedWidth");

    struct Row
    {
        const char* name;
        int offset;
        int width;
        int expectedOffset;
        int expectedWidth;
    };
// The field's name becomes the row's label, so a failure names the field. The expected numbers are
// written out and not summed from the row before, so a shifted field cannot drag the expectations
// along with it.
#define ROW(name, off, w) {#name, int(offsetof(GameStateRecord, name)), int(sizeof(GameStateRecord::name)), off, w}
    // The rows leave some bytes out: opponentPhase ends at 8 and optionFlags begins at 12,
    // selected ends at 110 and selectedCount begins at 112. A field put into such a gap moves no
    // other row, so it needs a row of its own.
    const Row rows[] = {
        ROW(myPhase, 0, 4), ROW(opponentPhase, 4, 4), ROW(optionFlags, 12, 4), ROW(turnPending, 16, 1),
        ROW(timeoutOfferValue, 20, 4), ROW(saverNick, 24, 28), ROW(reserved52, 52, 4), ROW(restorable, 56, 1),
        ROW(reserved57, 57, 1), ROW(moveTimerMinutes, 60, 4), ROW(matchSaveStarted, 64, 1),
        ROW(extraButtonShown, 65, 1), ROW(pointsToWin, 66, 1), ROW(myButtons, 67, 1), ROW(opponentButtons, 68, 1),
        ROW(myHand, 69, 8), ROW(myShowHand, 77, 8), ROW(opponentHand, 85, 8), ROW(opponentShowHand, 93, 8),
        ROW(myShowCount, 101, 1), ROW(opponentShowCount, 102, 1), ROW(opponentCardCount, 103, 1),
        ROW(selected, 104, 6), ROW(selectedCount, 112, 1), ROW(myCardCount, 113, 1), ROW(deck, 114, 52),
        ROW(deckCount, 166, 1), ROW(matchTargetByte, 167, 1), ROW(peggingCount, 168, 1),
        ROW(opponentIsDealer, 169, 1), ROW(scoreBytes, 170, 6), ROW(myGo, 176, 1), ROW(opponentGo, 177, 1),
        ROW(peggingPile, 180, 8), ROW(peggingStart, 188, 1), ROW(crib, 189, 4), ROW(cribCount, 193, 1),
        ROW(starterCard, 194, 1), ROW(lastCardSeat, 195, 1), ROW(myPegLines, 196, 350),
        ROW(opponentPegLines, 546, 350), ROW(myPegLineCount, 896, 1), ROW(opponentPegLineCount, 897, 1),
        ROW(showLinesA, 898, 525), ROW(showLinesB, 1423, 525), ROW(showLinesC, 1948, 525),
        ROW(showLineCountA, 2473, 1), ROW(showLineCountB, 2474, 1), ROW(showLineCountC, 2475, 1),
        ROW(myNextDealReady, 2476, 1), ROW(opponentNextDealReady, 2477, 1), ROW(matchOver, 2480, 1),
        ROW(gameOver, 2481, 1), ROW(myCutCard, 2482, 1), ROW(opponentCutCard, 2483, 1), ROW(pileByOwn, 2484, 8),
        ROW(pileByOpponent, 2492, 8), ROW(ownBackPegSet, 2500, 1), ROW(otherBackPegSet, 2501, 1),
        ROW(myCribPair, 2502, 2), ROW(deckPosition, 2504, 1), ROW(reserved2505, 2505, 19),
    };
#undef ROW
    for (const Row& r : rows)
        QTest::newRow(r.name) << r.offset << r.width << r.expectedOffset << r.expectedWidth;
}

void tst_GameStateRecord::offsets()
{
    QFETCH(int, offset);
    QFETCH(int, width);
    QFETCH(int, expectedOffset);
    QFETCH(int, expectedWidth);
    QCOMPARE(offset, expectedOffset);
    QCOMPARE(width, expectedWidth);
    // The last row ends at 2505 + 19 = 2524, so nothing follows the last field, not even padding.
    QCOMPARE(int(sizeof(GameStateRecord)), 2524);
}

void tst_GameStateRecord::goldenRoundTrip()
{
    QFile file(QFINDTESTDATA("golden_record.bin"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray golden = file.readAll();
    // Has to stand before the copy: a failed QCOMPARE leaves the slot, so memcpy does not read
    // past the end of a short file.
    QCOMPARE(golden.size(), kRecordSize);

    GameStateRecord record;
    std::memcpy(&record, golden.constData(), kRecordSize);
    QCOMPARE(record.myPhase, 28);
    QCOMPARE(record.opponentPhase, 29);
    QCOMPARE(record.optionFlags, 0x1049u);
    QCOMPARE(int(record.turnPending), 1);
    // A negative number shows that these four bytes are read as signed.
    QCOMPARE(record.timeoutOfferValue, -52);
    // QByteArray reads up to the first NUL, so the name has to end within its 28 bytes.
    QCOMPARE(QByteArray(record.saverNick), QByteArray("Golden*Nick"));
    QCOMPARE(int(record.restorable), 1);
    QCOMPARE(record.moveTimerMinutes, 3);
    QCOMPARE(int(record.pointsToWin), 121);
    QCOMPARE(int(record.myHand[0]), 2);
    QCOMPARE(int(record.myHand[5]), 53);
    // 255 and not -1 shows that a card is an unsigned byte.
    QCOMPARE(int(record.myHand[6]), 0xFF);
    QCOMPARE(int(record.myCardCount), 6);
    QCOMPARE(int(record.deck[0]), 53);
    QCOMPARE(int(record.deck[51]), 2);
    QCOMPARE(int(record.deckCount), 51);
    QCOMPARE(int(record.matchTargetByte), 3);
    QCOMPARE(int(record.scoreBytes[0]), 45);
    QCOMPARE(int(record.scoreBytes[3]), 30);
    QCOMPARE(int(record.starterCard), 42);
    QCOMPARE(QByteArray(record.myPegLines[0]), QByteArray(" 2 : Fifteen two"));
    QCOMPARE(int(record.myPegLineCount), 1);
    // Index 14 is the last of the 15 lines counted below. A row one byte too wide would put this
    // text 14 bytes off.
    QCOMPARE(QByteArray(record.showLinesC[14]), QByteArray("last line of the third list"));
    QCOMPARE(int(record.showLineCountC), 15);
    QCOMPARE(int(record.myCribPair[1]), 10);
    QCOMPARE(int(record.deckPosition), 26);

    // Written back, every byte is where it was, reserved ones included.
    QByteArray written(kRecordSize, '\0');
    std::memcpy(written.data(), &record, kRecordSize);
    QCOMPARE(written, golden);
}

QTEST_APPLESS_MAIN(tst_GameStateRecord)
#include "tst_gamestaterecord.moc"
