#pragma once

// A robot player: it looks at one seated game's record and clicks a random
// legal move on its canvas, as a member would (the options of a new match,
// the cut, two cards to the crib, a card of the play, the next deal). It
// never resigns and never lets its move timer run out.

#include <QString>

#include <functional>
#include <random>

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

// Clicks one move for the game if it has one; returns whether it clicked.
// The options chosen keep matches short (61 or 121 points, one or two
// games), with the skunk, stakes and move-timer marks clicked at random.
bool clickMove(ZANGame& game, std::mt19937& rng);

// One move for either of the two games, the one tried first chosen at
// random; returns whether either clicked.
bool clickEither(ZANGame& a, ZANGame& b, std::mt19937& rng);

// Plays the two seated games until the match under way is decided on both
// sides: a move for either each time, then `settle` delivers what they sent
// and answers what went wrong, if anything; the two records must agree after
// every move. Empty once the match is decided, else what went wrong.
QString playToTheEnd(ZANGame& one, ZANGame& two, std::mt19937& rng, const std::function<QString()>& settle);

} // namespace robot
