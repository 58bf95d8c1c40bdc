#pragma once

// The part of a cribbage table's record both seated players must agree on,
// written by chair rather than by side, and its MD5. Each client keeps the
// record from its own chair ("my" and "opponent" fields), so the raw blocks
// of the two chairs never match; what one side holds as its own the other
// holds as the opponent's. Left out are the fields that are one side's view
// and legitimately differ between the chairs at the same point of the match:
// the phases (each side's belief of the other's phase lags, and a next-deal
// click in the show is not told), the cards selected, the buttons shown, the
// turn flag, the texts of the show and the pegging count outside the play,
// the saver's name and the save marks.

#include <QByteArray>

class ZANGame;

namespace matchdigest {

// The shared state, as bytes in chair order.
QByteArray sharedState(const ZANGame& game);

// The MD5 of sharedState, as 32 hex digits.
QByteArray digest(const ZANGame& game);

// Scores by chair: front, back and match points of chair 1, then of chair 2.
struct ChairScores
{
    int front[2] = {0, 0};
    int back[2] = {0, 0};
    int match[2] = {0, 0};
};
ChairScores scoresByChair(const ZANGame& game);

} // namespace matchdigest
