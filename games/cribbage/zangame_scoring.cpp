// Scoring of the play (pegging) and of the show, and the end of a game and a
// match. Every client scores every event itself, from its own side.

#include "zangame.h"

#include <QByteArray>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Indexed by CardVal, which yields 1 (ace) to 13 (king); the entry at index 0 only keeps each name
// at its own rank number.
const char* const kRankNames[14] = {" ", "A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};

// Four consecutive codes share a rank, starting at 2 in each block of 54, so the eleventh rank
// covers (11 - 1) * 4 + 2 = 42 to 45. The remainder makes code 96 count as 42. The range has to
// agree with CardVal.
bool isJack(int c)
{
    const int m = c % 54;
    return m >= 42 && m <= 45;
}

// "(%s %s ...)" of the rank names of the given cards.
std::string rankList(const std::vector<int>& cards)
{
    std::string text = "(";
    for (size_t i = 0; i < cards.size(); ++i) {
        if (i)
            text += ' ';
        text += kRankNames[ZANGame::CardVal(uint8_t(cards[i]))];
    }
    return text + ")";
}

// How many bytes of a UTF-8 text fit in maxBytes without splitting a
// character.
int utf8Fit(const char* text, int maxBytes)
{
    // Looks at no more than one byte past the limit, which is enough to tell whether the text is
    // too long.
    int n = int(qstrnlen(text, uint(maxBytes) + 1));
    if (n > maxBytes) {
        n = maxBytes;
        // text[n] is the first byte to be dropped. While it is a continuation byte the cut would
        // fall inside a character, so the cut moves left. With maxBytes 4, "abcé" holds é in bytes
        // 3 and 4: n goes from 4 to 3 and "abc" remains.
        while (n > 0 && (uchar(text[n]) & 0xC0) == 0x80)
            --n;
    }
    return n;
}

} // namespace

// ------------------------------------------------------------- text lines

bool ZANGame::appendLine(char (*lines)[kLineSize], int capacity, uint8_t& count, const char* text)
{
    // A list never grows past its lines and a line never past its slot: a
    // longer text is cut, a line beyond the list is dropped.
    if (count >= capacity)
        return false;
    setLine(lines[count], text);
    ++count;
    return true;
}

void ZANGame::setLine(char* line, const char* text)
{
    // Lines are UTF-8: a text too long for the slot loses whole characters,
    // never the first bytes of one.
    const char* t = text ? text : "";
    const int n = utf8Fit(t, kLineSize - 1);
    std::memcpy(line, t, size_t(n));
    // The text takes at most kLineSize - 1 bytes, so at least one zero ends it, and nothing of a
    // longer earlier text stays in the slot.
    std::memset(line + n, 0, size_t(kLineSize - n));
}

// Side 0 selects the own list and side 1 the opponent's; with any other value the text is dropped.
void ZANGame::AddToMessageBox(const QString& text, int side)
{
    const QByteArray utf8 = text.toUtf8();
    if (side == 0)
        appendLine(record.myPegLines, kPegLines, record.myPegLineCount, utf8.constData());
    else if (side == 1)
        appendLine(record.opponentPegLines, kPegLines, record.opponentPegLineCount, utf8.constData());
}

// ---------------------------------------------------------------- the play

int ZANGame::CardMeld_CardPoints(unsigned char card)
{
    // The division drops the suit: code 22 gives (22 - 2) / 4 = 5, a six worth 6, while code 46
    // gives 11, a queen, which the table below turns into 10.
    const int r = ((card % 54) - 2) / 4;
    if (r < 10)
        return r + 1;
    static const int faces[4] = {10, 10, 10, 1};
    return faces[qBound(0, r - 10, 3)];
}

// Keeps ten, jack, queen and king apart as 10 to 13, where CardMeld_CardPoints makes them all 10.
// Pairs and runs need this rank, fifteens need the other value.
int ZANGame::CardVal(unsigned char card)
{
    return ((card % 54) - 2) / 4 + 1;
}

// Takes the first free slot, so the pile stays in order of play, on which the pair and run tests
// of CalculateEarnedPoints depend. The two marker arrays run parallel to the pile and tell who
// played each card. With all eight slots taken the card is ignored.
void ZANGame::Cards_AddToTableCards(unsigned char card, int byOther)
{
    for (int i = 0; i < 8; ++i) {
        if (record.peggingPile[i] == kNoCard) {
            record.peggingPile[i] = card;
            (byOther ? record.pileByOpponent : record.pileByOwn)[i] = 1;
            return;
        }
    }
}

// Insertion sort in place by card code. Within one block of 54 the codes rise with the rank, so
// equal ranks end up side by side and CardVal never falls from one entry to the next; the pair and
// run searches rely on both.
void ZANGame::Cards_Sort(int n, unsigned char* cards)
{
    for (int i = 1; i < n; ++i) {
        for (int j = i; j > 0 && cards[j - 1] > cards[j]; --j) {
            const unsigned char t = cards[j];
            cards[j] = cards[j - 1];
            cards[j - 1] = t;
        }
    }
}

// Clears the pegging state and gives the lead to the player who is not the dealer. The hands are
// copied aside because the show scores myShowHand and opponentShowHand, whatever the play does to
// the hands themselves.
void ZANGame::DoneCrib()
{
    record.peggingCount = 0;
    record.myGo = record.opponentGo = 0;
    record.reserved178[0] = record.reserved178[1] = 0;
    std::memcpy(record.myShowHand, record.myHand, 4);
    std::memcpy(record.opponentShowHand, record.opponentHand, 4);
    record.myShowCount = 4;
    record.opponentShowCount = 4;
    std::memset(record.peggingPile, kNoCard, sizeof record.peggingPile);
    record.peggingStart = 0;
    std::memset(record.selected, 0, sizeof record.selected);
    // The side that does not deal leads, and only in that branch is the start card requested.
    if (record.opponentIsDealer == 1) {
        record.myPhase = PHS_PLAY;
        record.opponentPhase = PHS_PLAYWAIT;
        record.turnPending = 1;
        Cards_GetStartCard();
    } else {
        record.myPhase = PHS_PLAYWAIT;
        record.opponentPhase = PHS_PLAY;
        record.turnPending = 0;
    }
    // The first lead is a move like any other: it is timed.
    startMoveTimerIfOnMove();
}

// The back slot must take the front score before the front moves: front 10 and back 7 with 3
// points become front 13 and back 10. Two awards in a row therefore leave the back slot at the
// score between them.
void ZANGame::pegPoints(bool own, int points)
{
    const int front = own ? SCORE_OWN : SCORE_OPPONENT;
    const int back = own ? SCORE_OWN_BACK : SCORE_OPPONENT_BACK;
    setrealscore(back, getrealscore(front));
    incrementrealscore(front, points);
}

// Scores one event of the play, adds its lines and then reports the score, even when nothing was
// earned. For a played card, the pile and peggingCount must already include that card, and
// turnPending must still name the side that played it.
void ZANGame::CalculateEarnedPoints(int phase)
{
    const int ownBefore = getrealscore(SCORE_OWN);
    const int otherBefore = getrealscore(SCORE_OPPONENT);

    switch (phase) {
    case PLAYPHS_LASTCARD:
        // A count of 31 earned its two points when the card was played, so the last card adds
        // nothing to it.
        if (record.peggingCount != 31) {
            const bool own = record.lastCardSeat == ownChair();
            pegPoints(own, 1);
            if (own)
                appendLine(record.myPegLines, kPegLines, record.myPegLineCount, " 1 : Last Card");
            else
                appendLine(record.opponentPegLines, kPegLines, record.opponentPegLineCount, " 1 : Last Card");
            MainDraw2();
        }
        break;

    case PLAYPHS_CARDPLAYED: {
        const bool own = record.turnPending == 1;
        const int side = own ? 0 : 1;
        if (record.peggingCount == 31) {
            AddToMessageBox(QStringLiteral(" 2 : Thirty-one two"), side);
            pegPoints(own, 2);
        } else if (record.peggingCount == 15) {
            AddToMessageBox(QStringLiteral(" 2 : Fifteen two"), side);
            pegPoints(own, 2);
        }
        // Cards before peggingStart belong to earlier counts and no longer combine. k becomes the
        // number of cards in the current count and e the position just after the last one.
        const int start = record.peggingStart;
        int k = 0;
        int e = start;
        for (int i = start; i < 8; ++i) {
            if (record.peggingPile[i] != kNoCard) {
                ++k;
                e = i + 1;
            }
        }
        if (start <= 7 && k >= 2) {
            const int last = CardVal(record.peggingPile[e - 1]);
            bool pair = CardVal(record.peggingPile[e - 2]) == last;
            if (pair) {
                // Only an unbroken row of equal ranks at the end of the pile counts, and only its
                // largest group is paid: a third seven after two others earns 6, not 6 and another
                // 2.
                if (k >= 3 && CardVal(record.peggingPile[e - 3]) == last) {
                    if (k >= 4 && CardVal(record.peggingPile[e - 4]) == last) {
                        AddToMessageBox(QStringLiteral("12 : Dbl Pair Royal"), side);
                        pegPoints(own, 12);
                    } else {
                        AddToMessageBox(QStringLiteral(" 6 : Pair Royal"), side);
                        pegPoints(own, 6);
                    }
                } else {
                    AddToMessageBox(QStringLiteral(" 2 : Pair"), side);
                    pegPoints(own, 2);
                }
            }
            // Each window below ends with the last two cards, so no run is possible when these are
            // a pair.
            if (k >= 3 && !pair) {
                int run = 0;
                // A window that fails does not end the search, since a longer one can still
                // succeed: after 4, 2, 3, 5 the last three cards are no run, but all four are, and
                // run becomes 4.
                for (int n = 3; n <= k; ++n) {
                    unsigned char window[8];
                    // Sorting works on a copy because the pile has to keep its order of play.
                    std::memcpy(window, record.peggingPile + (e - n), size_t(n));
                    Cards_Sort(n, window);
                    bool consecutive = true;
                    for (int i = 1; i < n && consecutive; ++i)
                        consecutive = CardVal(window[i]) == CardVal(window[i - 1]) + 1;
                    if (consecutive)
                        run = n;
                }
                if (run >= 3) {
                    char text[kLineSize];
                    // The space flag prints a blank where a sign would stand, giving " 3 : Run for
                    // 3", in line with the other pegging texts.
                    std::snprintf(text, sizeof text, "% d : Run for %d", run, run);
                    AddToMessageBox(QString::fromLatin1(text), side);
                    pegPoints(own, run);
                }
            }
        }
        MainDraw2();
        break;
    }

    case PLAYPHS_STARTCARD:
        if (record.starterCard != 0 && isJack(record.starterCard)) {
            // The two points for a jack as start card go to the dealer.
            const bool own = record.opponentIsDealer != 1;
            pegPoints(own, 2);
            if (own)
                appendLine(record.myPegLines, kPegLines, record.myPegLineCount, " 2 : Two for his heels");
            else
                appendLine(record.opponentPegLines, kPegLines, record.opponentPegLineCount, " 2 : Two for his heels");
            MainDraw2();
        }
        break;

    default:
        break;
    }

    // On a side's first score the back slot returns to the score before the whole event. Three
    // fives played in a row make fifteen and a pair royal: the front goes 0, 2, 8 and pegPoints
    // leaves the back at 2, which is put back to 0 here.
    if (getrealscore(SCORE_OWN) > ownBefore && record.ownBackPegSet == 0) {
        setrealscore(SCORE_OWN_BACK, ownBefore);
        record.ownBackPegSet = 1;
        MainDraw2();
    }
    if (getrealscore(SCORE_OPPONENT) > otherBefore && record.otherBackPegSet == 0) {
        setrealscore(SCORE_OPPONENT_BACK, otherBefore);
        record.otherBackPegSet = 1;
        MainDraw2();
    }
    ReportCurrentScore();
}

// ---------------------------------------------------------------- the show

int ZANGame::CalculateIndShowCardPoints(int which, const unsigned char* cards, char (*lines)[kLineSize])
{
    // Counts one set of four cards together with the start card and returns the points without
    // crediting them. `which` is 0 for the own hand, 1 for the opponent's and 2 for the crib, and
    // `lines` must be the list belonging to that counter. The points are added even when a full
    // list drops the line.
    uint8_t& count = which == 0 ? record.showLineCountA : which == 1 ? record.showLineCountB : record.showLineCountC;
    auto add = [&](const std::string& text) { appendLine(lines, kShowLines, count, text.c_str()); };
    int points = 0;
    const int starter = record.starterCard;

    // His nobs.
    for (int i = 0; i < 4; ++i) {
        if (isJack(cards[i]) && cardSuit(cards[i]) == cardSuit(starter)) {
            add("1 - One for his Nobs");
            points += 1;
        }
    }

    // From here on positions refer to this sorted copy, in which the start card can no longer be
    // told apart. Nobs and the flush therefore use `cards` and `starter` directly.
    unsigned char five[5] = {cards[0], cards[1], cards[2], cards[3], uint8_t(starter)};
    Cards_Sort(5, five);
    int rank[5];
    int value[5];
    for (int i = 0; i < 5; ++i) {
        rank[i] = CardVal(five[i]);
        value[i] = CardMeld_CardPoints(five[i]);
    }

    // Fifteens: depth first, in lexicographic order of positions, extended
    // only while the sum is below 15.
    std::vector<int> combination;
    // Going on from j + 1 visits each set of positions once. For 4 5 5 6 6, the 4 combines with
    // either five and either six, which makes four fifteens and 8 points.
    std::function<void(int, int)> visit = [&](int next, int sum) {
        for (int j = next; j < 5; ++j) {
            const int total = sum + value[j];
            combination.push_back(j);
            if (total == 15 && combination.size() >= 2) {
                std::vector<int> shown;
                for (int p : combination)
                    shown.push_back(five[p]);
                add("2 - Fifteen-two " + rankList(shown));
                points += 2;
            } else if (total < 15) {
                visit(j + 1, total);
            }
            // Removes this position again, so that the next one is tried with the same cards
            // before it.
            combination.pop_back();
        }
    };
    visit(0, 0);

    // Pairs: one line per group of equal ranks.
    for (int i = 0; i < 5;) {
        int j = i + 1;
        while (j < 5 && rank[j] == rank[i])
            ++j;
        const int n = j - i;
        if (n >= 2) {
            std::vector<int> group(five + i, five + j);
            static const char* const names[] = {"", "", "2 - Pair ", "6 - Pair Royal ", "12 - Dbl Pair Royal ",
                                                "20 - Trip Pair Royal "};
            // Each value is 2 for every pair within the group: three cards hold 3 pairs, four hold
            // 6 and five hold 10.
            static const int worth[] = {0, 0, 2, 6, 12, 20};
            add(names[n] + rankList(group));
            points += worth[n];
        }
        i = j;
    }

    // Runs, each distinct set of positions at its longest.
    std::vector<std::string> recorded;
    // A part of a recorded run is a substring of its pattern. For 3 4 5 5 6 the runs " 0 1 2 4 "
    // and " 0 1 3 4 " are recorded, so " 1 2 4 " and " 1 3 4 " are skipped later and the total
    // stays at 8.
    auto inside = [&](const std::string& pattern) {
        for (const std::string& r : recorded) {
            if (r.find(pattern) != std::string::npos)
                return true;
        }
        return false;
    };
    auto pattern = [](std::initializer_list<int> positions) {
        std::string p = " ";
        for (int x : positions)
            p += std::to_string(x) + " ";
        return p;
    };
    for (int i = 0; i < 5; ++i) {
        for (int j = i + 1; j < 5; ++j) {
            for (int k = j + 1; k < 5; ++k) {
                const int r = rank[i];
                // Equal ranks at different positions give separate runs: 4 5 5 6 6 yields four
                // runs of three, 12 points.
                if (rank[j] != r + 1 || rank[k] != r + 2)
                    continue;
                const std::string p3 = pattern({i, j, k});
                if (inside(p3))
                    continue;
                bool longer = false;
                for (int l = k + 1; l < 5; ++l) {
                    if (rank[l] != r + 3)
                        continue;
                    const std::string p4 = pattern({i, j, k, l});
                    if (inside(p4))
                        continue;
                    // A run of five uses all five positions, so its last card can only stand
                    // directly after l.
                    if (l < 4 && rank[l + 1] == r + 4) {
                        const std::string p5 = pattern({i, j, k, l, l + 1});
                        if (inside(p5))
                            continue;
                        add("5 - Run of 5 " + rankList({five[i], five[j], five[k], five[l], five[l + 1]}));
                        points += 5;
                        recorded.push_back(p5);
                    } else {
                        add("4 - Run of 4 " + rankList({five[i], five[j], five[k], five[l]}));
                        points += 4;
                        recorded.push_back(p4);
                    }
                    longer = true;
                }
                if (!longer) {
                    add("3 - Run of 3 " + rankList({five[i], five[j], five[k]}));
                    points += 3;
                    recorded.push_back(p3);
                }
            }
        }
    }

    // Flush: the crib scores one only with the start card.
    const int suit = cardSuit(cards[0]);
    if (cardSuit(cards[1]) == suit && cardSuit(cards[2]) == suit && cardSuit(cards[3]) == suit) {
        if (cardSuit(starter) == suit) {
            add("5 - 5 Card Flush " + rankList(std::vector<int>(five, five + 5)));
            points += 5;
        } else if (which < 2) {
            add("4 - 4 Card Flush " + rankList(std::vector<int>(cards, cards + 4)));
            points += 4;
        }
    }
    return points;
}

// Zero points must not reach pegPoints, which would pull the back slot up to the front one.
void ZANGame::creditShow(bool own, int points)
{
    if (points > 0)
        pegPoints(own, points);
}

// Counts in the order that can decide a close game: the hand of the player who is not the dealer,
// the dealer's hand, then the crib. Each hand is credited and its total line written before
// Cards_IsGameOver is asked, because that call may add the winner's lines to the same list.
void ZANGame::CalculateAllShowCardPoints()
{
    Cards_Sort(4, record.crib);
    const bool ownFirst = record.opponentIsDealer == 1;
    char text[kLineSize];

    for (int turn = 0; turn < 2; ++turn) {
        const bool own = (turn == 0) == ownFirst;
        const int which = own ? 0 : 1;
        const int points = CalculateIndShowCardPoints(which, own ? record.myShowHand : record.opponentShowHand,
                                                      own ? record.showLinesA : record.showLinesB);
        creditShow(own, points);
        std::snprintf(text, sizeof text, "%d - Total Show Points", points);
        if (own)
            appendLine(record.showLinesA, kShowLines, record.showLineCountA, text);
        else
            appendLine(record.showLinesB, kShowLines, record.showLineCountB, text);
        // Once the game is decided, the hands still to come are neither counted nor credited.
        if (Cards_IsGameOver()) {
            if (ownSeat == 1)
                ReportCurrentScore();
            MainDraw2();
            return;
        }
    }

    // The crib is the dealer's.
    const bool ownCrib = record.opponentIsDealer != 1;
    const int points = CalculateIndShowCardPoints(2, record.crib, record.showLinesC);
    creditShow(ownCrib, points);
    std::snprintf(text, sizeof text, "%d - Total Show Points", points);
    appendLine(record.showLinesC, kShowLines, record.showLineCountC, text);
    Cards_IsGameOver();
    if (ownSeat == 1)
        ReportCurrentScore();
    MainDraw2();
}

// ------------------------------------------------------- the end of a game

bool ZANGame::Cards_IsGameOver()
{
    // More than a test: the first call that finds a score at the target settles the game, adding
    // the match points and the closing lines. Later calls find gameOver set and only return true,
    // so nothing is paid twice.
    const uint8_t matchOverBefore = record.matchOver;
    if (record.gameOver != 1) {
        record.matchOver = 0;
        record.gameOver = 0;
        const int target = record.pointsToWin;
        bool ownWon = false;
        bool decided = true;
        // The own score is tested first and would win if both had reached the target, so the
        // question has to be asked after each side's credit, as the show does.
        if (getrealscore(SCORE_OWN) >= target)
            ownWon = true;
        else if (getrealscore(SCORE_OPPONENT) >= target)
            ownWon = false;
        else
            decided = false;

        if (decided) {
            char (*lines)[kLineSize] = ownWon ? record.showLinesA : record.showLinesB;
            uint8_t& count = ownWon ? record.showLineCountA : record.showLineCountB;
            const char* winner = playerNames[ownWon ? 0 : 1] ? playerNames[ownWon ? 0 : 1] : "";
            const char* loser = playerNames[ownWon ? 1 : 0] ? playerNames[ownWon ? 1 : 0] : "";
            appendLine(lines, kShowLines, count, "");
            // A long name is shortened, not the words after it: " won" marks
            // the line that the show display highlights.
            static const char kWonHead[] = "* * ";
            static const char kWonTail[] = " won game * *";
            // The fixed parts take 4 and 13 bytes and the terminator one, which leaves kLineSize -
            // 18 bytes for the name.
            const int room = kLineSize - 1 - int(sizeof kWonHead - 1) - int(sizeof kWonTail - 1);
            appendLine(lines, kShowLines, count,
                       (kWonHead + std::string(winner, size_t(utf8Fit(winner, room))) + kWonTail).c_str());

            const int lost = getrealscore(ownWon ? SCORE_OPPONENT : SCORE_OWN);
            // A loser at or below these scores is skunked or double skunked. In a game that is not
            // the long one, a double skunk needs a loser with no points.
            const int skunkLine = target == kLongGame ? 90 : 30;
            const int doubleLine = target == kLongGame ? 60 : 0;
            const uint32_t flags = record.optionFlags;
            int matchPoints;
            // Stakes are decided first and know no double skunk: a win pays 2, or 3 with a skunk.
            // Without stakes the double skunk has to be tested before the skunk, whose limit
            // covers it too. In the long game a loser at 58 gives 4 points with OPT_DOUBLESKUNK,
            // but 2 with OPT_SKUNK alone.
            if (flags & OPT_STAKES) {
                if ((flags & OPT_SKUNK) && lost <= skunkLine) {
                    matchPoints = 3;
                    appendLine(lines, kShowLines, count, (std::string("and Skunked ") + loser).c_str());
                } else {
                    matchPoints = 2;
                }
            } else if ((flags & OPT_DOUBLESKUNK) && lost <= doubleLine) {
                matchPoints = 4;
                appendLine(lines, kShowLines, count, (std::string("and Double Skunked ") + loser).c_str());
            } else if ((flags & OPT_SKUNK) && lost <= skunkLine) {
                matchPoints = 2;
                appendLine(lines, kShowLines, count, (std::string("and Skunked ") + loser).c_str());
            } else {
                matchPoints = 1;
            }
            const int matchSlot = ownWon ? SCORE_OWN_MATCH : SCORE_OPPONENT_MATCH;
            incrementrealscore(matchSlot, matchPoints);

            record.gameOver = 1;
            if (getrealscore(matchSlot) >= getrealscore(SCORE_MATCH_TARGET)) {
                appendLine(lines, kShowLines, count, "AND the match");
                record.matchOver = 1;
                // Runs only where the own side won, so the loser's client does not finish the
                // match as well.
                if (ownWon)
                    Do_MatchFinish();
            }
            record.myPhase = PHS_SHOW;
            StartTimer(TIMER_MOVE, 0);
            record.opponentPhase = PHS_SHOW;
            record.myNextDealReady = record.opponentNextDealReady = 0;
            record.reserved2478[0] = record.reserved2478[1] = 0;
        }
    }
    // True only in the call that turns matchOver from 0 to 1, so the final results are not
    // reported again by later calls.
    if (matchOverBefore == 0 && record.matchOver == 1) {
        matchDecidedUnsaved = ownSeat > 0;
        if (ownSeat == 1)
            ReportFinalResults(1);
    }
    return record.gameOver != 0;
}
