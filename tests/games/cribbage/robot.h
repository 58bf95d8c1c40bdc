#pragma once

// A robot player: it looks at one seated game's record and clicks a random
// legal move on its canvas, as a member would (the options of a new match,
// the cut, two cards to the crib, a card of the play, the next deal). It
// never resigns and never lets its move timer run out.

#include <QString>

#include <functional>
#include <random>

class TestHost;
class ZANGame;

namespace robot {

// Canvas points of the controls.
struct Point
{
    int x;
    int y;
};

Point handSlot(const ZANGame& game, int slot);
constexpr Point kDeck{378, 320};
constexpr Point kContinue{430, 320};
constexpr Point kToCrib{340, 295};
constexpr Point kNextDeal{380, 420};
constexpr Point kOk{360, 340};

// A robot's way of moving one game: clicks one move if it has one, and
// answers whether it clicked.
using Move = std::function<bool(ZANGame&, std::mt19937&)>;

// Clicks one move for the game if it has one; returns whether it clicked.
// The options chosen keep matches short (61 or 121 points, one or two
// games), with the skunk, stakes and move-timer marks clicked at random.
bool clickMove(ZANGame& game, std::mt19937& rng);

// Clicks one move among the controls the game's canvas shows (as the host
// double recorded its last repaint, see tablecontrols.h), as a member who
// presses only what he sees: Start Game as the options stand, the deck and
// Continue, two cards and Send to Crib, a card that fits, the next deal,
// wait on. Returns whether it clicked.
bool clickShownMove(ZANGame& game, const TestHost& host, std::mt19937& rng);

// One move for either of the two games, the one tried first chosen at
// random; returns whether either clicked.
bool clickEither(ZANGame& a, ZANGame& b, std::mt19937& rng, const Move& move = clickMove);

// Plays the two seated games until the match under way is decided on both
// sides: a move for either each time, then `settle` delivers what they sent
// and answers what went wrong, if anything; the two records must agree after
// every move. Empty once the match is decided, else what went wrong.
QString playToTheEnd(ZANGame& one, ZANGame& two, std::mt19937& rng, const std::function<QString()>& settle,
                     const Move& move = clickMove);

} // namespace robot
