// The show and the end of a game: hands counted by the rules of cribbage
// (the expected lines are worked out by hand from the rules, not from the
// code), the show's order and its stop when a game is decided, and the
// game-end table with skunks, double skunks, stakes and match points.

#include "testhost.h"
#include "zangame.h"

#include <QGuiApplication>
#include <QtTest>

#include <cstring>
#include <memory>

// Checks cribbage show counting and game-end scoring by driving a ZANGame through its public
// record, with no play between people. A test builds a new game on a TestHost through fresh(),
// writes cards, scores or options straight into the record, calls one counting or game-end method,
// then compares the return value, the text lines and the scores. The methods ending in _data fill
// tables for the test of the same name, which runs once per row and reads it with QFETCH. State
// sits in the host and game members, which fresh() replaces, so a test must call it before
// touching the record.
class tst_Show : public QObject
{
    Q_OBJECT

private slots:
    void hands_data();
    void hands();
    void showOrderAndTotals();
    void nonDealersHandEndsTheGame();
    void gameEnd_data();
    void gameEnd();
    void decidedGameStaysDecided();
    void closingLinesFitTheirSlots_data();
    void closingLinesFitTheirSlots();
    void showListsNeverOverflow();

private:
    // Declared before game so that it is destroyed after it: members go in reverse order, and the
    // game is given a raw pointer to this host.
    std::unique_ptr<TestHost> host;
    std::unique_ptr<ZANGame> game;
    ZANGame& fresh(const char* nick = "Alice", const char* opponent = "Bob");
};

namespace {

// The values are the offsets card() adds within a rank, so their order fixes the card bytes and
// must stay 0 to 3.
enum Suit { C = 0, D = 1, H = 2, S = 3 };

// Builds a card byte from rank 1 (ace) to 13 (king) and a suit. The ace of clubs is 2 and the king
// of spades is 2 + 4 * 12 + 3 = 53. Four bytes belong to each rank, so sorting by byte sorts by
// rank first and suit second.
uint8_t card(int rank, int suit)
{
    return uint8_t(2 + 4 * (rank - 1) + suit);
}

// Copies the first count rows of a line list so that it can be compared as a whole. Each row is
// read up to its terminating zero, and rows past count are ignored, whatever they hold.
QStringList linesOf(const char (*lines)[kLineSize], int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QString::fromLatin1(lines[i]));
    return list;
}

using Hand = QVector<int>; // card bytes

} // namespace

// Gives the caller a game with both sides seated: user 11 in chair 1 as the own side and user 22
// in chair 2 as the opponent. The returned reference, and any reference into its record, is valid
// until the next call.
ZANGame& tst_Show::fresh(const char* nick, const char* opponent)
{
    // The old game has to go before its host is replaced, or it would be left holding a pointer to
    // a destroyed host.
    game.reset();
    host = std::make_unique<TestHost>();
    game = std::make_unique<ZANGame>(nullptr, host.get());
    // The game's calls take the names as char*, so writable copies are passed instead of the
    // string literals.
    QByteArray own(nick), other(opponent);
    game->InitializeGame(11, own.data(), 1, 2, 4);
    game->UserEnter(11, own.data(), 1);
    game->UserEnter(22, other.data(), 2);
    return *game;
}

// Each row gives four cards in ascending byte order, the starter, the list to count (0 own hand, 1
// opponent's hand, 2 crib), the expected lines in their exact order, and the points. The points
// are the sum of the numbers that begin the lines.
void tst_Show::hands_data()
{
    QTest::addColumn<Hand>("cards");
    QTest::addColumn<int>("starter");
    QTest::addColumn<int>("which");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("points");

    // The highest hand: four fifteens of a five with the jack and four of three fives make 16, the
    // six pairs make 12, and the jack of the starter's suit adds 1, so 16 + 12 + 1 = 29.
    QTest::newRow("three fives and the jack, the fourth five turned")
        << Hand{card(5, D), card(5, H), card(5, S), card(11, C)} << int(card(5, C)) << 0
        << QStringList{"1 - One for his Nobs",     "2 - Fifteen-two (5 5 5)", "2 - Fifteen-two (5 5 5)",
                       "2 - Fifteen-two (5 5 5)",  "2 - Fifteen-two (5 J)",   "2 - Fifteen-two (5 5 5)",
                       "2 - Fifteen-two (5 J)",    "2 - Fifteen-two (5 J)",   "2 - Fifteen-two (5 J)",
                       "12 - Dbl Pair Royal (5 5 5 5)"}
        << 29;
    // One 4, two 5s and two 6s give 1 * 2 * 2 = 4 ways to pick 4 5 6. Each way is both a fifteen
    // and a run of three: 4 * 2 + 4 * 3 = 20, and the two pairs bring it to 24.
    QTest::newRow("double double run with pairs")
        << Hand{card(4, C), card(5, D), card(5, H), card(6, S)} << int(card(6, C)) << 0
        << QStringList{"2 - Fifteen-two (4 5 6)", "2 - Fifteen-two (4 5 6)", "2 - Fifteen-two (4 5 6)",
                       "2 - Fifteen-two (4 5 6)", "2 - Pair (5 5)",          "2 - Pair (6 6)",
                       "3 - Run of 3 (4 5 6)",    "3 - Run of 3 (4 5 6)",    "3 - Run of 3 (4 5 6)",
                       "3 - Run of 3 (4 5 6)"}
        << 24;
    // Shared by the next three rows, which change just the starter's suit and the list counted.
    // The fifteens and the run stay at 9 points, so the totals 14, 13 and 9 differ by the flush
    // alone.
    const Hand hearts{card(3, H), card(4, H), card(5, H), card(6, H)};
    QTest::newRow("run of five, five-card flush")
        << hearts << int(card(7, H)) << 0
        << QStringList{"2 - Fifteen-two (3 5 7)", "2 - Fifteen-two (4 5 6)", "5 - Run of 5 (3 4 5 6 7)",
                       "5 - 5 Card Flush (3 4 5 6 7)"}
        << 14;
    QTest::newRow("four-card flush in a hand")
        << hearts << int(card(7, C)) << 1
        << QStringList{"2 - Fifteen-two (3 5 7)", "2 - Fifteen-two (4 5 6)", "5 - Run of 5 (3 4 5 6 7)",
                       "4 - 4 Card Flush (3 4 5 6)"}
        << 13;
    // Same cards and starter as the row before, but counted as list 2: four hearts with a club
    // starter are worth 4 in a hand and nothing in the crib.
    QTest::newRow("no four-card flush in the crib")
        << hearts << int(card(7, C)) << 2
        << QStringList{"2 - Fifteen-two (3 5 7)", "2 - Fifteen-two (4 5 6)", "5 - Run of 5 (3 4 5 6 7)"} << 9;
    QTest::newRow("crib flush with the start card")
        << Hand{card(2, S), card(8, S), card(10, S), card(12, S)} << int(card(13, S)) << 2
        << QStringList{"5 - 5 Card Flush (2 8 10 Q K)"} << 5;
    QTest::newRow("nobs first")
        << Hand{card(3, C), card(9, D), card(11, H), card(13, S)} << int(card(2, H)) << 0
        << QStringList{"1 - One for his Nobs", "2 - Fifteen-two (2 3 J)", "2 - Fifteen-two (2 3 K)"} << 5;
    QTest::newRow("a jack of another suit is no nobs")
        << Hand{card(3, C), card(9, D), card(11, H), card(13, S)} << int(card(2, C)) << 0
        << QStringList{"2 - Fifteen-two (2 3 J)", "2 - Fifteen-two (2 3 K)"} << 4;
    // Two 3s, two 4s and one 5 give four runs of three for 12. The fifteens 3 3 4 5 can take
    // either 4, which makes 4 points, and the two pairs add 4: 20.
    QTest::newRow("double double run of three")
        << Hand{card(3, C), card(3, D), card(4, H), card(4, S)} << int(card(5, C)) << 0
        << QStringList{"2 - Fifteen-two (3 3 4 5)", "2 - Fifteen-two (3 3 4 5)", "2 - Pair (3 3)", "2 - Pair (4 4)",
                       "3 - Run of 3 (3 4 5)",      "3 - Run of 3 (3 4 5)",      "3 - Run of 3 (3 4 5)",
                       "3 - Run of 3 (3 4 5)"}
        << 20;
    // The second 6 doubles the whole run of four, so it is listed twice for 8. Three fifteens add
    // 6 and the pair 2: 16.
    QTest::newRow("double run of four")
        << Hand{card(3, C), card(4, D), card(5, H), card(6, S)} << int(card(6, C)) << 0
        << QStringList{"2 - Fifteen-two (3 6 6)", "2 - Fifteen-two (4 5 6)", "2 - Fifteen-two (4 5 6)",
                       "2 - Pair (6 6)", "4 - Run of 4 (3 4 5 6)", "4 - Run of 4 (3 4 5 6)"}
        << 16;
    QTest::newRow("pair royal and fifteens of face cards")
        << Hand{card(10, C), card(12, D), card(12, H), card(12, S)} << int(card(5, H)) << 0
        << QStringList{"2 - Fifteen-two (5 10)", "2 - Fifteen-two (5 Q)", "2 - Fifteen-two (5 Q)",
                       "2 - Fifteen-two (5 Q)", "6 - Pair Royal (Q Q Q)"}
        << 14;
    // With the queen counting 10, all five values are even, so no sum can reach 15. The ranks have
    // no pair or three in sequence, and the suits are mixed.
    QTest::newRow("nothing") << Hand{card(2, C), card(4, D), card(6, H), card(8, S)} << int(card(12, C)) << 0
                             << QStringList() << 0;
}

void tst_Show::hands()
{
    QFETCH(Hand, cards);
    QFETCH(int, starter);
    QFETCH(int, which);
    QFETCH(QStringList, lines);
    QFETCH(int, points);
    ZANGame& g = fresh();
    g.record.starterCard = uint8_t(starter);
    unsigned char hand[4];
    for (int i = 0; i < 4; ++i)
        hand[i] = uchar(cards.at(i));
    char(*list)[kLineSize] = which == 0 ? g.record.showLinesA : which == 1 ? g.record.showLinesB : g.record.showLinesC;
    // A reference, not a copy: it is bound before the count runs and must show the number of lines
    // the call has written when it is read afterwards.
    const uint8_t& count = which == 0 ? g.record.showLineCountA
                           : which == 1 ? g.record.showLineCountB
                                        : g.record.showLineCountC;
    QCOMPARE(g.CalculateIndShowCardPoints(which, hand, list), points);
    QCOMPARE(linesOf(list, count), lines);
    // Counting changes no score.
    QCOMPARE(g.getrealscore(SCORE_OWN), 0);
    QCOMPARE(g.getrealscore(SCORE_OPPONENT), 0);
}

void tst_Show::showOrderAndTotals()
{
    ZANGame& g = fresh();
    GameStateRecord& r = g.record;
    // The dealer also owns the crib, so the own score must rise by hand plus crib, here 6 + 0.
    r.opponentIsDealer = 0; // the own side deals: the other hand first, then the own, then the crib (own)
    r.starterCard = card(12, C);
    const uint8_t own[4] = {card(5, C), card(5, D), card(2, H), card(9, S)};
    const uint8_t other[4] = {card(2, C), card(4, D), card(6, H), card(8, S)}; // nothing
    const uint8_t crib[4] = {card(13, S), card(3, D), card(10, H), card(1, S)}; // stored unsorted
    std::memcpy(r.myShowHand, own, 4);
    std::memcpy(r.opponentShowHand, other, 4);
    std::memcpy(r.crib, crib, 4);
    // A start other than zero shows that the points are added to the score and that the earlier
    // score is kept: 30 becomes 36, with 30 left in SCORE_OWN_BACK.
    g.setrealscore(SCORE_OWN, 30);
    g.CalculateAllShowCardPoints();
    // Own hand 2 5 5 9 Q: fifteens (5 Q) (5 Q), pair of fives: 6 points.
    QCOMPARE(linesOf(r.showLinesA, r.showLineCountA),
             (QStringList{"2 - Fifteen-two (5 Q)", "2 - Fifteen-two (5 Q)", "2 - Pair (5 5)", "6 - Total Show Points"}));
    // A hand worth nothing still gets its total line, so a count of one line, not zero, marks a
    // list that was counted.
    QCOMPARE(linesOf(r.showLinesB, r.showLineCountB), QStringList{"0 - Total Show Points"});
    // Crib A 3 10 K with Q: no fifteen, pair, run or flush.
    QCOMPARE(linesOf(r.showLinesC, r.showLineCountC), QStringList{"0 - Total Show Points"});
    // The crib is sorted in place: A, 3, 10, K.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(r.crib), 4), QByteArray("\x05\x0B\x28\x35", 4));
    QCOMPARE(g.getrealscore(SCORE_OWN), 36);
    QCOMPARE(g.getrealscore(SCORE_OWN_BACK), 30);
    QCOMPARE(g.getrealscore(SCORE_OPPONENT), 0);
    QCOMPARE(int(r.gameOver), 0);
}

void tst_Show::nonDealersHandEndsTheGame()
{
    ZANGame& g = fresh();
    GameStateRecord& r = g.record;
    r.opponentIsDealer = 1; // the own side counts first
    r.starterCard = card(12, C);
    const uint8_t own[4] = {card(5, C), card(5, D), card(2, H), card(9, S)}; // 6 points
    // Worth 17 with the queen turned: six fifteens, a pair and the run 10 J Q. The crib holds the
    // same cards, so counting on after the win would lift the dealer from 100 to 117, then 134,
    // and the checks below would catch it.
    const uint8_t other[4] = {card(5, H), card(5, S), card(10, H), card(11, S)};
    std::memcpy(r.myShowHand, own, 4);
    std::memcpy(r.opponentShowHand, other, 4);
    std::memcpy(r.crib, other, 4);
    // Four short of 121, so the 6 points of the first hand decide the game at 123. The points past
    // 121 stay on the score.
    g.setrealscore(SCORE_OWN, 117);
    g.setrealscore(SCORE_OPPONENT, 100);
    g.CalculateAllShowCardPoints();
    QCOMPARE(g.getrealscore(SCORE_OWN), 123);
    QCOMPARE(int(r.gameOver), 1);
    // The dealer's hand and the crib are not counted.
    QCOMPARE(int(r.showLineCountB), 0);
    QCOMPARE(int(r.showLineCountC), 0);
    QCOMPARE(g.getrealscore(SCORE_OPPONENT), 100);
    QCOMPARE(linesOf(r.showLinesA, r.showLineCountA),
             (QStringList{"2 - Fifteen-two (5 Q)", "2 - Fifteen-two (5 Q)", "2 - Pair (5 5)", "6 - Total Show Points",
                          "", "* * Alice won game * *", "AND the match"}));
    QCOMPARE(int(r.myPhase), int(PHS_SHOW));
    QCOMPARE(int(r.opponentPhase), int(PHS_SHOW));
    QVERIFY(host->timerCalls.contains(qMakePair(107u, 0u)));
}

// Rows pair a final score and options with the expected match points and closing lines. In these
// rows a skunk needs a loser at least 31 short of pointsToWin, and a double skunk at least 61
// short. A win, skunk and double skunk pay 1, 2 and 4 match points; with stakes a win pays 2 and a
// skunk 3. Lines go into the winner's list, and the loser's stays empty.
void tst_Show::gameEnd_data()
{
    QTest::addColumn<int>("pointsToWin");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("own");
    QTest::addColumn<int>("other");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("over");
    QTest::addColumn<int>("ownMatch");
    QTest::addColumn<int>("otherMatch");
    QTest::addColumn<QStringList>("ownLines");
    QTest::addColumn<QStringList>("otherLines");

    const int skunk = OPT_SKUNK, dbl = OPT_DOUBLESKUNK, stakes = OPT_STAKES;
    const QString won = QStringLiteral("* * Alice won game * *");
    QTest::newRow("nobody there yet") << 121 << skunk << 120 << 119 << 3 << false << 0 << 0 << QStringList()
                                      << QStringList();
    QTest::newRow("121, loser at 91: a plain win")
        << 121 << skunk << 121 << 91 << 3 << true << 1 << 0 << QStringList{"", won} << QStringList();
    QTest::newRow("121, loser at 90: skunk")
        << 121 << skunk << 121 << 90 << 3 << true << 2 << 0 << QStringList{"", won, "and Skunked Bob"} << QStringList();
    QTest::newRow("skunk off") << 121 << 0 << 125 << 20 << 3 << true << 1 << 0 << QStringList{"", won} << QStringList();
    QTest::newRow("121, loser at 60 with double skunk")
        << 121 << (skunk | dbl) << 121 << 60 << 5 << true << 4 << 0 << QStringList{"", won, "and Double Skunked Bob"}
        << QStringList();
    QTest::newRow("121, loser at 61 with double skunk: a skunk")
        << 121 << (skunk | dbl) << 121 << 61 << 5 << true << 2 << 0 << QStringList{"", won, "and Skunked Bob"}
        << QStringList();
    // The distance of 61 leaves one score for a double skunk in a game to 61: 61 - 0 = 61. A loser
    // at 1 is 60 short, which the next row expects to be a plain skunk.
    QTest::newRow("61, double skunk only at 0")
        << 61 << (skunk | dbl) << 61 << 0 << 5 << true << 4 << 0 << QStringList{"", won, "and Double Skunked Bob"}
        << QStringList();
    QTest::newRow("61, loser at 1: skunk")
        << 61 << (skunk | dbl) << 61 << 1 << 5 << true << 2 << 0 << QStringList{"", won, "and Skunked Bob"}
        << QStringList();
    QTest::newRow("61, loser at 31: a plain win")
        << 61 << (skunk | dbl) << 61 << 31 << 5 << true << 1 << 0 << QStringList{"", won} << QStringList();
    QTest::newRow("stakes: a win is 2") << 121 << (skunk | stakes) << 121 << 100 << 5 << true << 2 << 0
                                        << QStringList{"", won} << QStringList();
    QTest::newRow("stakes: a skunk is 3")
        << 121 << (skunk | stakes) << 121 << 90 << 5 << true << 3 << 0 << QStringList{"", won, "and Skunked Bob"}
        << QStringList();
    // With both options on, stakes takes precedence: a loser at 40 is 81 short, yet the result is
    // a skunk for 3 points.
    QTest::newRow("stakes: no double skunk")
        << 121 << (skunk | dbl | stakes) << 121 << 40 << 5 << true << 3 << 0
        << QStringList{"", won, "and Skunked Bob"} << QStringList();
    QTest::newRow("the other side wins")
        << 121 << skunk << 80 << 121 << 3 << true << 0 << 2 << QStringList()
        << QStringList{"", "* * Bob won game * *", "and Skunked Alice"};
    // Both sides stand at 121, a tie that the order of the tests settles. The beaten side is not
    // short of the target, so the win is plain.
    QTest::newRow("the own side is tested first")
        << 121 << skunk << 121 << 121 << 3 << true << 1 << 0 << QStringList{"", won} << QStringList();
    // The target of 1 is met by a single plain win, which adds the match line. The other rows use
    // targets of 3 or 5, above what their game pays, so the match stays open.
    QTest::newRow("and the match") << 121 << skunk << 121 << 100 << 1 << true << 1 << 0
                                   << QStringList{"", won, "AND the match"} << QStringList();
}

void tst_Show::gameEnd()
{
    QFETCH(int, pointsToWin);
    QFETCH(int, flags);
    QFETCH(int, own);
    QFETCH(int, other);
    QFETCH(int, target);
    QFETCH(bool, over);
    QFETCH(int, ownMatch);
    QFETCH(int, otherMatch);
    QFETCH(QStringList, ownLines);
    QFETCH(QStringList, otherLines);

    ZANGame& g = fresh();
    GameStateRecord& r = g.record;
    r.pointsToWin = uint8_t(pointsToWin);
    r.optionFlags = uint32_t(flags) | OPT_REGULAR;
    // A phase other than the show, so that the move to PHS_SHOW on a decided game, and no move on
    // an open one, can both be seen.
    r.myPhase = PHS_PLAY;
    g.setrealscore(SCORE_OWN, own);
    g.setrealscore(SCORE_OPPONENT, other);
    g.setrealscore(SCORE_MATCH_TARGET, target);
    // Set beforehand so that the clearing can be seen: a decided game must drop a request for the
    // next deal, while an open game must leave it alone.
    r.myNextDealReady = 1;

    QCOMPARE(g.Cards_IsGameOver(), over);
    QCOMPARE(int(r.gameOver), over ? 1 : 0);
    QCOMPARE(g.getrealscore(SCORE_OWN_MATCH), ownMatch);
    QCOMPARE(g.getrealscore(SCORE_OPPONENT_MATCH), otherMatch);
    QCOMPARE(linesOf(r.showLinesA, r.showLineCountA), ownLines);
    QCOMPARE(linesOf(r.showLinesB, r.showLineCountB), otherLines);
    // Worked out from the table's columns and not from the record, so it is an independent check
    // of the matchOver flag.
    const bool matchWon = qMax(ownMatch, otherMatch) >= target;
    QCOMPARE(int(r.matchOver), over && matchWon ? 1 : 0);
    QCOMPARE(int(r.myPhase), over ? int(PHS_SHOW) : int(PHS_PLAY));
    QCOMPARE(int(r.myNextDealReady), over ? 0 : 1);
}

// Asking again after a win must answer yes without paying match points or adding closing lines a
// second time. Comparing the whole record byte for byte catches a change in any field.
void tst_Show::decidedGameStaysDecided()
{
    ZANGame& g = fresh();
    GameStateRecord& r = g.record;
    g.setrealscore(SCORE_OWN, 121);
    g.setrealscore(SCORE_MATCH_TARGET, 3);
    QVERIFY(g.Cards_IsGameOver());
    // This constructor copies the bytes, so the second call cannot alter the snapshot.
    const QByteArray after(reinterpret_cast<const char*>(&r), kRecordSize);
    const int matchPoints = g.getrealscore(SCORE_OWN_MATCH);
    QVERIFY(g.Cards_IsGameOver());
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(&r), kRecordSize), after);
    QCOMPARE(g.getrealscore(SCORE_OWN_MATCH), matchPoints);
}

// The fixed words take 4 bytes before the name and 13 after it. A name of 17 bytes makes a line of
// 34, and the terminating zero comes after that, so kept is the longest run of whole characters
// within 17 bytes.
void tst_Show::closingLinesFitTheirSlots_data()
{
    QTest::addColumn<QByteArray>("nick");
    QTest::addColumn<QByteArray>("kept"); // the part of the nick in the winner's line
    const QByteArray e = "\xc3\xa9"; // two bytes
    const QByteArray euro = "\xe2\x82\xac"; // three bytes
    QTest::newRow("40 characters") << QByteArray(40, 'N') << QByteArray(17, 'N');
    // Eight characters take 16 bytes and a ninth would end at 18, so one byte of room stays unused
    // rather than holding half a character.
    QTest::newRow("40 two-byte characters, the cut inside one") << e.repeated(40) << e.repeated(8);
    // Five characters take 15 bytes; a sixth would need 18.
    QTest::newRow("40 three-byte characters") << euro.repeated(40) << euro.repeated(5);
    // Here the two-byte character ends exactly on byte 17 and must be kept, which guards against
    // cutting one character too early.
    QTest::newRow("40 characters, the last kept one of two bytes")
        << QByteArray(15, 'N') + e.repeated(25) << QByteArray(15, 'N') + e;
    QTest::newRow("17 bytes: the line is full") << QByteArray(17, 'N') << QByteArray(17, 'N');
    QTest::newRow("18 bytes") << QByteArray(18, 'N') << QByteArray(17, 'N');
}

// A winner's name too long for its line is shortened, between characters,
// and the words after it stay: the show display highlights the line by
// them.
void tst_Show::closingLinesFitTheirSlots()
{
    QFETCH(QByteArray, nick);
    QFETCH(QByteArray, kept);
    ZANGame& g = fresh("Alice", nick.constData());
    GameStateRecord& r = g.record;
    // Fills the crib's list with a marker, so that a write running past the end of the opponent's
    // list shows up in its first byte.
    std::memset(r.showLinesC, 'C', sizeof r.showLinesC);
    g.setrealscore(SCORE_OPPONENT, 121);
    // A loser at 10 is skunked and the target of 1 ends the match, so all four closing lines are
    // produced: the blank one, the winner, the skunk and the match.
    g.setrealscore(SCORE_OWN, 10);
    g.setrealscore(SCORE_MATCH_TARGET, 1);
    QVERIFY(g.Cards_IsGameOver());
    QCOMPARE(int(r.showLineCountB), 4);
    const QByteArray wonLine = "* * " + kept + " won game * *";
    QVERIFY(wonLine.size() <= kLineSize - 1);
    QCOMPARE(QByteArray(r.showLinesB[1]), wonLine);
    QCOMPARE(QByteArray(r.showLinesB[2]), QByteArray("and Skunked Alice"));
    QCOMPARE(QByteArray(r.showLinesB[3]), QByteArray("AND the match"));
    // The last byte of every slot must be zero, used or not, since the lines are read as
    // zero-terminated strings.
    for (int i = 0; i < kShowLines; ++i)
        QCOMPARE(int(r.showLinesB[i][kLineSize - 1]), 0);
    QCOMPARE(int(uchar(r.showLinesC[0][0])), int('C'));

    // The show display finds the line and underlines it.
    host->recordDraws = true;
    g.MainDraw2();
    // Follows the draw calls in order: a font call sets the state for the text after it, so the
    // value at the winner's line is that of the latest font.
    bool underline = false;
    int drawn = 0;
    for (const DrawCall& d : host->draws) {
        if (d.op == QLatin1String("font"))
            underline = d.args[3];
        if (d.op == QLatin1String("text") && d.text == QString::fromUtf8(wonLine)) {
            ++drawn;
            QVERIFY(underline);
        }
    }
    // Without this count the test would pass when the line is not drawn at all, because the check
    // inside the loop would not run.
    QCOMPARE(drawn, 1);
}

void tst_Show::showListsNeverOverflow()
{
    ZANGame& g = fresh();
    GameStateRecord& r = g.record;
    std::memset(r.showLinesB, 'B', sizeof r.showLinesB);
    // Index 14 is the last free slot, while this hand yields ten lines. The first, for the jack,
    // must land there, the other nine must be dropped, and the count must stop at kShowLines.
    r.showLineCountA = 14; // one line left
    r.starterCard = card(5, C);
    const unsigned char fives[4] = {card(5, D), card(5, H), card(5, S), card(11, C)};
    QCOMPARE(g.CalculateIndShowCardPoints(0, fives, r.showLinesA), 29); // the points all count
    QCOMPARE(int(r.showLineCountA), kShowLines);
    QCOMPARE(QString::fromLatin1(r.showLinesA[14]), QStringLiteral("1 - One for his Nobs"));
    QCOMPARE(int(uchar(r.showLinesB[0][0])), int('B')); // nothing written into the next list
}

int main(int argc, char** argv)
{
    // Created before the test object and so destroyed after it, which keeps the application alive
    // for as long as the test's game and host exist.
    QGuiApplication app(argc, argv);
    tst_Show test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_show.moc"
