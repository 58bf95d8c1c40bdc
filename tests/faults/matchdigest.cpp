#include "matchdigest.h"

#include "zangame.h"

#include <QCryptographicHash>

#include <algorithm>

namespace matchdigest {

namespace {

QByteArray raw(const uint8_t* p, int n)
{
    return QByteArray(reinterpret_cast<const char*>(p), n);
}

void put(QByteArray& out, int value)
{
    const uint32_t v = uint32_t(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((v >> shift) & 0xFF));
}

// A hand as its holder keeps it, sorted: the order of the cards in a hand
// is the holder's (he sorts his own on restore, the other keeps the deal's).
QByteArray hand(const uint8_t* cards, int count)
{
    QByteArray h = raw(cards, std::max(0, std::min(count, 8)));
    std::sort(h.begin(), h.end());
    return h;
}

} // namespace

ChairScores scoresByChair(const ZANGame& g)
{
    // Slot 0 of each pair is the own chair's.
    const int own = g.ownChair() == 2 ? 1 : 0;
    ChairScores s;
    s.front[own] = g.getrealscore(SCORE_OWN);
    s.front[1 - own] = g.getrealscore(SCORE_OPPONENT);
    s.back[own] = g.getrealscore(SCORE_OWN_BACK);
    s.back[1 - own] = g.getrealscore(SCORE_OPPONENT_BACK);
    s.match[own] = g.getrealscore(SCORE_OWN_MATCH);
    s.match[1 - own] = g.getrealscore(SCORE_OPPONENT_MATCH);
    return s;
}

QByteArray sharedState(const ZANGame& g)
{
    const GameStateRecord& r = g.record;
    const bool chairTwo = g.ownChair() == 2;
    QByteArray out;
    out.reserve(160);
    const ChairScores s = scoresByChair(g);
    for (int c = 0; c < 2; ++c) {
        put(out, s.front[c]);
        put(out, s.back[c]);
        put(out, s.match[c]);
    }
    put(out, g.getrealscore(SCORE_MATCH_TARGET));
    out.append(char(r.pointsToWin));
    // The options are chair 1's to choose: while its board is open only its
    // side knows them. Both hold them once the cut has begun.
    const bool optionsSettled = r.myPhase >= PHS_CUT && r.myPhase != PHS_TIMEOUTOFFER;
    put(out, optionsSettled ? int(r.optionFlags) : -1);
    out.append(raw(r.deck, 52));
    out.append(char(r.deckCount));
    out.append(char(r.deckPosition));
    // Hands by chair.
    const uint8_t* chairHand[2] = {r.myHand, r.opponentHand};
    int chairCount[2] = {r.myCardCount, r.opponentCardCount};
    if (chairTwo) {
        std::swap(chairHand[0], chairHand[1]);
        std::swap(chairCount[0], chairCount[1]);
    }
    for (int c = 0; c < 2; ++c) {
        out.append(char(chairCount[c]));
        out.append(hand(chairHand[c], chairCount[c]));
    }
    // The play: the pile and who laid each card, by chair.
    out.append(raw(r.peggingPile, 8));
    const uint8_t* byChair[2] = {r.pileByOwn, r.pileByOpponent};
    if (chairTwo)
        std::swap(byChair[0], byChair[1]);
    out.append(raw(byChair[0], 8));
    out.append(raw(byChair[1], 8));
    // The crib, whose order is the order the discards arrived: as a set.
    out.append(char(r.cribCount));
    out.append(hand(r.crib, 4));
    // The start card turned, or the one the deck will turn: a side turns it
    // in its record at its next repaint, which the other side may not have
    // made yet.
    int start = r.starterCard;
    if (start == 0 && r.deckPosition >= 1 && r.deckPosition <= 52)
        start = r.deck[r.deckPosition - 1];
    out.append(char(start));
    // The dealer, by chair, once both cut cards are known.
    const bool cut = r.myCutCard != 0 && r.opponentCutCard != 0;
    const int dealerChair = !cut ? 0 : ((r.opponentIsDealer != 0) != chairTwo ? 2 : 1);
    out.append(char(dealerChair));
    out.append(char(r.gameOver));
    out.append(char(r.matchOver));
    return out;
}

QByteArray digest(const ZANGame& game)
{
    return QCryptographicHash::hash(sharedState(game), QCryptographicHash::Md5).toHex();
}

} // namespace matchdigest
