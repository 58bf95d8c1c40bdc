// Scoring of the play: each card laid, the go and the last card, his heels,
// with the lines, points and back pegs of each side; and the text lists
// never overflowing their slots.

#include "testhost.h"
#include "zangame.h"

#include <QGuiApplication>
#include <QtTest>

#include <cstring>
#include <memory>

class tst_Pegging : public QObject
{
    Q_OBJECT

private slots:
    void sequences_data();
    void sequences();
    void backPegs();
    void pegLinesStayInTheirList();
    void longLinesAreCut();

private:
    std::unique_ptr<TestHost> host;
    std::unique_ptr<ZANGame> game;
    ZANGame& fresh();
};

namespace {

int cardOf(int rank, int suit)
{
    return 2 + 4 * (rank - 1) + suit;
}

int rankOf(const QString& word)
{
    static const QStringList names{"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
    return names.indexOf(word) + 1;
}

QStringList linesOf(const char (*lines)[kLineSize], int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QString::fromLatin1(lines[i]));
    return list;
}

} // namespace

ZANGame& tst_Pegging::fresh()
{
    game.reset();
    host = std::make_unique<TestHost>();
    game = std::make_unique<ZANGame>(nullptr, host.get());
    QByteArray nick("Alice");
    game->InitializeGame(11, nick.data(), 1, 2, 4); // own chair 1, the other chair 2
    return *game;
}

// Script words: "o5" the own side lays a five, "x5" the other side;
// "31" or "go" ends the series (the last card goes to the side that laid
// it); "heels:o" / "heels:x" turns a jack as start card with that side
// dealing.
void tst_Pegging::sequences_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("ownLines");
    QTest::addColumn<QStringList>("otherLines");
    QTest::addColumn<int>("ownPoints");
    QTest::addColumn<int>("otherPoints");

    QTest::newRow("fifteen") << "o7 x8" << QStringList() << QStringList{" 2 : Fifteen two"} << 0 << 2;
    QTest::newRow("thirty-one, then no last card")
        << "oK x9 o7 x5 end" << QStringList() << QStringList{" 2 : Thirty-one two"} << 0 << 2;
    QTest::newRow("pair") << "o4 x4" << QStringList() << QStringList{" 2 : Pair"} << 0 << 2;
    QTest::newRow("pair royal") << "o4 x4 o4" << QStringList{" 6 : Pair Royal"} << QStringList{" 2 : Pair"} << 6 << 2;
    QTest::newRow("double pair royal") << "o4 x4 o4 x4" << QStringList{" 6 : Pair Royal"}
                                       << QStringList{" 2 : Pair", "12 : Dbl Pair Royal"} << 6 << 14;
    QTest::newRow("third five: fifteen and pair royal")
        << "o5 x5 o5" << QStringList{" 2 : Fifteen two", " 6 : Pair Royal"} << QStringList{" 2 : Pair"} << 8 << 2;
    QTest::newRow("run out of order") << "o5 x3 o4" << QStringList{" 3 : Run for 3"} << QStringList() << 3 << 0;
    QTest::newRow("run of four, last three not a run")
        << "o4 x6 o3 x5" << QStringList() << QStringList{" 4 : Run for 4"} << 0 << 4;
    QTest::newRow("run broken by a pair") << "o3 x4 o4" << QStringList{" 2 : Pair"} << QStringList() << 2 << 0;
    QTest::newRow("run of five") << "oA x2 o3 x4 o5"
                                 << QStringList{" 3 : Run for 3", " 2 : Fifteen two", " 5 : Run for 5"}
                                 << QStringList{" 4 : Run for 4"} << 10 << 4;
    QTest::newRow("go at 29: last card to the own side")
        << "oK x9 oK go" << QStringList{" 1 : Last Card"} << QStringList() << 1 << 0;
    QTest::newRow("go: last card to the other side")
        << "oK x8 o6 x5 go" << QStringList() << QStringList{" 1 : Last Card"} << 0 << 1;
    QTest::newRow("a new series starts afresh")
        << "oK x9 o7 x5 end o5" << QStringList() << QStringList{" 2 : Thirty-one two"} << 0 << 2;
    QTest::newRow("his heels, other deals") << "heels:x" << QStringList() << QStringList{" 2 : Two for his heels"} << 0
                                            << 2;
    QTest::newRow("his heels, own deal") << "heels:o" << QStringList{" 2 : Two for his heels"} << QStringList() << 2
                                         << 0;
}

void tst_Pegging::sequences()
{
    QFETCH(QString, script);
    QFETCH(QStringList, ownLines);
    QFETCH(QStringList, otherLines);
    QFETCH(int, ownPoints);
    QFETCH(int, otherPoints);

    ZANGame& g = fresh();
    GameStateRecord& r = g.record;
    int suit = 0;
    for (const QString& word : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word == QLatin1String("go") || word == QLatin1String("end")) {
            g.CalculateEarnedPoints(PLAYPHS_LASTCARD);
            // The callers start the next series past the last card.
            int e = 0;
            while (e < 8 && r.peggingPile[e] != kNoCard)
                ++e;
            r.peggingStart = uint8_t(e);
            r.peggingCount = 0;
        } else if (word.startsWith(QLatin1String("heels:"))) {
            r.opponentIsDealer = word.endsWith(QLatin1Char('x')) ? 1 : 0;
            r.starterCard = uint8_t(cardOf(11, 2));
            g.CalculateEarnedPoints(PLAYPHS_STARTCARD);
        } else {
            const bool own = word.at(0) == QLatin1Char('o');
            const int card = cardOf(rankOf(word.mid(1)), suit++ % 4);
            r.turnPending = own ? 1 : 0;
            r.lastCardSeat = uint8_t(own ? 1 : 2);
            g.Cards_AddToTableCards(uint8_t(card), own ? 0 : 1);
            r.peggingCount = uint8_t(r.peggingCount + ZANGame::CardMeld_CardPoints(uint8_t(card)));
            g.CalculateEarnedPoints(PLAYPHS_CARDPLAYED);
        }
    }
    QCOMPARE(linesOf(r.myPegLines, r.myPegLineCount), ownLines);
    QCOMPARE(linesOf(r.opponentPegLines, r.opponentPegLineCount), otherLines);
    QCOMPARE(g.getrealscore(SCORE_OWN), ownPoints);
    QCOMPARE(g.getrealscore(SCORE_OPPONENT), otherPoints);
}

void tst_Pegging::backPegs()
{
    ZANGame& g = fresh();
    GameStateRecord& r = g.record;
    g.setrealscore(SCORE_OWN, 10);
    // The own side lays a five on 5, 5 (count 15): fifteen and a pair royal.
    auto lay = [&](int rank, bool own) {
        const int card = cardOf(rank, own ? 0 : 1);
        r.turnPending = own ? 1 : 0;
        g.Cards_AddToTableCards(uint8_t(card), own ? 0 : 1);
        r.peggingCount = uint8_t(r.peggingCount + ZANGame::CardMeld_CardPoints(uint8_t(card)));
        g.CalculateEarnedPoints(PLAYPHS_CARDPLAYED);
    };
    lay(3, false);
    lay(6, true);
    lay(6, true); // count 15 and a pair: 4 points from 10
    QCOMPARE(g.getrealscore(SCORE_OWN), 14);
    QCOMPARE(g.getrealscore(SCORE_OWN_BACK), 10); // the first points of the deal: where the peg stood
    QCOMPARE(int(r.ownBackPegSet), 1);
    // Later in the deal the back peg stands before the last single item.
    std::memset(r.peggingPile, kNoCard, 8);
    r.peggingStart = 0;
    r.peggingCount = 0;
    g.setrealscore(SCORE_OWN, 20);
    lay(9, false);
    lay(3, true);
    lay(3, true); // fifteen, then a pair
    QCOMPARE(g.getrealscore(SCORE_OWN), 24);
    QCOMPARE(g.getrealscore(SCORE_OWN_BACK), 22);
}

void tst_Pegging::pegLinesStayInTheirList()
{
    ZANGame& g = fresh();
    GameStateRecord& r = g.record;
    std::memset(r.opponentPegLines, 'Z', sizeof r.opponentPegLines);
    const QByteArray otherBefore(r.opponentPegLines[0], int(sizeof r.opponentPegLines));
    // Twelve last cards for the own side: two more than the list holds.
    for (int i = 0; i < 12; ++i) {
        r.lastCardSeat = 1;
        r.peggingCount = 20;
        g.CalculateEarnedPoints(PLAYPHS_LASTCARD);
    }
    QCOMPARE(int(r.myPegLineCount), kPegLines);
    QCOMPARE(g.getrealscore(SCORE_OWN), 12); // the points count, the lines beyond the tenth are dropped
    QCOMPARE(QByteArray(r.opponentPegLines[0], int(sizeof r.opponentPegLines)), otherBefore);
    QCOMPARE(int(r.opponentPegLineCount), 0);
    // Pairs through the appender, likewise.
    r.myPegLineCount = 0;
    for (int i = 0; i < 11; ++i)
        g.AddToMessageBox(QStringLiteral(" 2 : Pair"), 0);
    QCOMPARE(int(r.myPegLineCount), kPegLines);
    QCOMPARE(QByteArray(r.opponentPegLines[0], int(sizeof r.opponentPegLines)), otherBefore);
    g.AddToMessageBox(QStringLiteral("ignored"), 2);
    QCOMPARE(int(r.opponentPegLineCount), 0);
}

void tst_Pegging::longLinesAreCut()
{
    ZANGame& g = fresh();
    GameStateRecord& r = g.record;
    std::memset(r.myPegLines[1], 'Q', kLineSize);
    g.AddToMessageBox(QString(60, QLatin1Char('w')), 0);
    QCOMPARE(QByteArray(r.myPegLines[0]), QByteArray(34, 'w'));
    QCOMPARE(int(r.myPegLines[0][34]), 0);
    QCOMPARE(int(r.myPegLines[1][0]), int('Q')); // the next line untouched
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    tst_Pegging test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pegging.moc"
