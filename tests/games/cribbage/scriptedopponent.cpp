/*
 * Plays one side of a cribbage match from messages alone, keeping its own hands, count and scores.
 * receive turns incoming messages into steps and answers leave through out: the cut, discard,
 * startPlay, then layCard and afterOtherMove by turns until endRun, show and nextDeal. takeUp
 * enters the same path in the middle of the play from a saved record. Some steps need both sides,
 * so paired flags such as discarded and otherDiscarded let whichever comes second go on. Messages
 * that break the expected order or size are noted in lastProblem.
 */
#include "scriptedopponent.h"

#include <algorithm>

namespace {

// Game messages by their wire numbers.
enum : int {
    FirstDeal = 2,
    DeckCount = 11,
    EndMove = 15,
    Buttons = 19,
    NewRound = 20,
    EndHand = 25,
    StartCard = 37,
    MyCards = 41,
    Options = 49,
    Timer = 50,
    Points = 51,
    MaxMatch = 52,
    DrawCard = 53,
    CardDrawn = 54,
    CardDrawnContinue = 55,
    AddToCrib = 56,
    CantPlay = 57,
    DoingCrib = 58,
    NewDeal = 59,
};

// The record (the dealer's, or a saved one): where its fields lie.
constexpr int kRecordSize = 2524;
constexpr int kPhaseAt = 0;
constexpr int kOptionFlagsAt = 12;
constexpr int kTurnPendingAt = 16;
constexpr int kPointsToWinAt = 66;
constexpr int kHandAt = 69;
constexpr int kKeptHandAt = 77;
constexpr int kOtherHandAt = 85;
constexpr int kOtherKeptAt = 93;
constexpr int kOtherCardCountAt = 103;
constexpr int kCardCountAt = 113;
constexpr int kDeckAt = 114;
constexpr int kDeckCountAt = 166;
constexpr int kMatchTargetAt = 167;
constexpr int kCountAt = 168;
constexpr int kOtherDealsAt = 169;
constexpr int kScoresAt = 170; // own, other's, own back peg, other's, own match points, other's
constexpr int kGoesAt = 176;   // own, other's
constexpr int kPileAt = 180;
constexpr int kRunStartAt = 188;
constexpr int kCribAt = 189;
constexpr int kStarterAt = 194;
constexpr int kMatchOverAt = 2480;
constexpr int kGameOverAt = 2481;
constexpr int kPileByOwnAt = 2484;
constexpr int kDeckPositionAt = 2504;
// The phase of a side that waits for the other's card in the play.
constexpr int kPlayWait = 29;
constexpr int kNoCard = 0xFF;

// Card codes run from 2 to 53, four suits to a rank: 2 is an ace, 42 to 45 are the jacks (rank
// 10), 53 is a king.
int rankOf(int c)
{
    return (c - 2) / 4; // 0 ace .. 12 king
}

int suitOf(int c)
{
    return (c - 2) % 4;
}

int pipOf(int c)
{
    return std::min(rankOf(c) + 1, 10);
}

// Taken by value because it is sorted here. Equal ranks break a run, since each must be exactly
// one above the last.
bool isRun(QList<int> ranks)
{
    std::sort(ranks.begin(), ranks.end());
    for (int i = 1; i < ranks.size(); ++i) {
        if (ranks.at(i) != ranks.at(i - 1) + 1)
            return false;
    }
    return true;
}

// The points of four cards and the start card in the show.
int showPoints(const QList<int>& four, int starter, bool isCrib)
{
    QList<int> all = four;
    all.append(starter);
    int points = 0;
    const int n = all.size();
    for (int mask = 1; mask < (1 << n); ++mask) {
        int sum = 0;
        for (int i = 0; i < n; ++i) {
            if (mask & (1 << i))
                sum += pipOf(all.at(i));
        }
        if (sum == 15)
            points += 2;
    }
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (rankOf(all.at(i)) == rankOf(all.at(j)))
                points += 2;
        }
    }
    // The longest length that has a run ends the search, so the shorter runs inside it do not
    // count again. For 4, 5, 5, 6, 6 four choices of three cards make 4-5-6: 12 points, beside 8
    // for the fifteens and 4 for the pairs, 24 in all.
    for (int length = n; length >= 3; --length) {
        int runs = 0;
        for (int mask = 1; mask < (1 << n); ++mask) {
            QList<int> ranks;
            for (int i = 0; i < n; ++i) {
                if (mask & (1 << i))
                    ranks.append(rankOf(all.at(i)));
            }
            if (ranks.size() == length && isRun(ranks))
                ++runs;
        }
        if (runs) {
            points += runs * length;
            break;
        }
    }
    // A flush needs all four cards in one suit. If the start card matches too it is worth 5; if
    // not, 4 in a hand and nothing in the crib.
    bool sameSuit = true;
    for (int c : four)
        sameSuit = sameSuit && suitOf(c) == suitOf(four.first());
    if (sameSuit) {
        if (suitOf(starter) == suitOf(four.first()))
            points += 5;
        else if (!isCrib)
            points += 4;
    }
    // His nobs: a jack held in the suit of the start card. The start card itself is left out of
    // this loop.
    for (int c : four) {
        if (rankOf(c) == 10 && suitOf(c) == suitOf(starter))
            points += 1;
    }
    return points;
}

} // namespace

ScriptedOpponent::ScriptedOpponent(quint32 seed)
    : rng(seed)
{
}

// With no send set the message is dropped, and the state goes on as if it had been sent.
void ScriptedOpponent::out(int msgId, int value, const QByteArray& data)
{
    if (send)
        send(Message{msgId, value, data});
}

QByteArray ScriptedOpponent::handBytes() const
{
    QByteArray bytes(8, char(0xFF));
    QList<int> sorted = hand;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < sorted.size(); ++i)
        bytes[i] = char(sorted.at(i));
    return bytes;
}

void ScriptedOpponent::receive(int msgId, int value, const QByteArray& data)
{
    switch (msgId) {
    case Options:
        flags = value;
        break;
    case Points:
        pointsToWin = value;
        break;
    case MaxMatch:
        matchTarget = value;
        break;
    case FirstDeal:
        if (data.size() != kRecordSize || value != 6) {
            lastProblem = QStringLiteral("a deal of %1 cards in %2 bytes").arg(value).arg(data.size());
            return;
        }
        hand.clear();
        // The record is the dealer's view, so this side's cards are in the field of the other's
        // hand.
        for (int i = 0; i < value; ++i)
            hand.append(quint8(data.at(kOtherHandAt + i)));
        deck = data.mid(kDeckAt, 52);
        deckPosition = quint8(data.at(kDeckPositionAt));
        break;
    case MyCards: {
        otherHand.clear();
        for (int i = 0; i < value && i < data.size(); ++i)
            otherHand.append(quint8(data.at(i)));
        // The first four-card hand reported during the discard is what the show will count, as
        // otherHand is replaced while cards are laid. It is taken once a deal; nextDeal empties
        // otherKept for the next one.
        if (value == 4 && otherKept.isEmpty() && step == Step::Discard)
            otherKept = otherHand;
        break;
    }
    case DrawCard:
        step = Step::Cut;
        ++deals;
        cut();
        break;
    case CardDrawn:
        otherCut = value;
        // The lower rank deals. Here and in cut() the rule runs once both cuts are known,
        // whichever came first.
        if (myCut)
            iDeal = rankOf(myCut) < rankOf(otherCut);
        break;
    case CardDrawnContinue:
        otherContinue = true;
        tryStartDiscard();
        break;
    case DoingCrib:
        if (step != Step::Discard || hand.size() != 6)
            lastProblem = QStringLiteral("the crib asked for with %1 cards").arg(hand.size());
        else
            discard();
        break;
    case AddToCrib:
        if (data.size() != 2) {
            lastProblem = QStringLiteral("crib cards in %1 bytes").arg(data.size());
            return;
        }
        crib.append(quint8(data.at(0)));
        crib.append(quint8(data.at(1)));
        otherDiscarded = true;
        if (discarded)
            startPlay();
        break;
    case StartCard:
        starter = value;
        // His heels: a jack turned is the dealer's.
        if (rankOf(starter) == 10)
            score(iDeal, 2);
        break;
    case EndMove: {
        if (step != Step::Play) {
            lastProblem = QStringLiteral("a card laid outside the play");
            return;
        }
        const int card = value & 0xFF;
        // A card byte of 0 is a pass: the other side lays nothing and hands the turn back, so
        // nothing is pegged.
        if (card) {
            count += pipOf(card);
            run.append(card);
            lastWasMine = false;
            pegCard(false, card);
            if (gameOver)
                return;
        }
        afterOtherMove();
        break;
    }
    case CantPlay:
        if (step != Step::Play || otherGo)
            break;
        otherGo = true;
        // Both sides have said go: the last card earns one point, unless the count is 31, for
        // which pegCard has given two already.
        if (myGo) {
            if (count != 31)
                score(lastWasMine, 1);
            count = 0;
        }
        break;
    case NewRound: {
        if (step != Step::Play || gameOver)
            break;
        // The other side leads (value 1) when it still has cards and did
        // not lay the last card, or when this side has none left.
        const bool otherLeads = (!otherHand.isEmpty() && lastWasMine) || hand.isEmpty();
        if ((value == 1) != otherLeads)
            lastProblem = QStringLiteral("a new run led by %1 with %2 cards here, %3 there, the last card %4")
                              .arg(value == 1 ? QStringLiteral("the other side") : QStringLiteral("this side"))
                              .arg(hand.size())
                              .arg(otherHand.size())
                              .arg(lastWasMine ? QStringLiteral("mine") : QStringLiteral("theirs"));
        count = 0;
        run.clear();
        myGo = otherGo = false;
        if (value == 0)
            layCard();
        break;
    }
    case EndHand:
        if (step == Step::Play && !gameOver)
            show();
        break;
    case NewDeal:
        if (askedNextDeal)
            nextDeal();
        else
            otherAskedNextDeal = true;
        break;
    default:
        // Buttons, deck counts, timer, view flags: nothing to do.
        Q_UNUSED(DeckCount)
        Q_UNUSED(Buttons)
        Q_UNUSED(Timer)
        break;
    }
}

// The record is this side's own view, so own and other's fields go over unswapped, unlike in a
// first deal. Nothing is sent here: the play goes on with the next message received.
void ScriptedOpponent::takeUp(const QByteArray& record)
{
    // Through quint8, or 0xFF would read as -1 where char is signed and not match kNoCard.
    const auto byte = [&record](int at) { return int(quint8(record.at(at))); };
    const auto cards = [&byte](int at, int n) {
        QList<int> list;
        for (int i = 0; i < n && i < 8; ++i)
            list.append(byte(at + i));
        return list;
    };
    // The size is tested first, so that the bytes after it are read only from a whole record.
    if (record.size() != kRecordSize || byte(kPhaseAt) != kPlayWait || byte(kTurnPendingAt) != 0) {
        lastProblem = QStringLiteral("taken up from a record that does not wait in the play");
        return;
    }
    step = Step::Play;
    // Four bytes, lowest first: 09 00 00 00 gives 9, the flags 0x8 and 0x1 that score looks at.
    flags = byte(kOptionFlagsAt) | byte(kOptionFlagsAt + 1) << 8 | byte(kOptionFlagsAt + 2) << 16
            | byte(kOptionFlagsAt + 3) << 24;
    pointsToWin = byte(kPointsToWinAt);
    matchTarget = byte(kMatchTargetAt);
    ownScore = byte(kScoresAt);
    otherScore = byte(kScoresAt + 1);
    ownMatchPoints = byte(kScoresAt + 4);
    otherMatchPoints = byte(kScoresAt + 5);
    gameOver = byte(kGameOverAt) != 0;
    matchOver = byte(kMatchOverAt) != 0;
    hand = cards(kHandAt, byte(kCardCountAt));
    otherHand = cards(kOtherHandAt, byte(kOtherCardCountAt));
    keptHand = cards(kKeptHandAt, 4);
    otherKept = cards(kOtherKeptAt, 4);
    crib = cards(kCribAt, 4);
    starter = byte(kStarterAt);
    iDeal = byte(kOtherDealsAt) == 0;
    count = byte(kCountAt);
    myGo = byte(kGoesAt) != 0;
    otherGo = byte(kGoesAt + 1) != 0;
    // The run: the pile's cards from the run's first on; the last of them
    // tells who laid last.
    run.clear();
    for (int i = byte(kRunStartAt); i < 8 && byte(kPileAt + i) != kNoCard; ++i) {
        run.append(byte(kPileAt + i));
        lastWasMine = byte(kPileByOwnAt + i) != 0;
    }
    discarded = otherDiscarded = true;
    askedNextDeal = otherAskedNextDeal = false;
    deck = record.mid(kDeckAt, 52);
    deckPosition = byte(kDeckPositionAt);
}

void ScriptedOpponent::cut()
{
    // The even ranks, as the chair-2 client draws.
    // Drawn one after the other: the operands of "+" may be evaluated in
    // either order, and the cut must be the same with any compiler.
    const int evenRank = int(rng() % 6);
    const int suit = int(rng() % 4);
    // The even cards from the two to the queen: evenRank 0 and suit 0 give 6, a two; 5 and 3 give
    // 49, a queen.
    myCut = 6 + 8 * evenRank + suit;
    out(CardDrawn, myCut);
    if (otherCut)
        iDeal = rankOf(myCut) < rankOf(otherCut);
    myContinue = true;
    out(CardDrawnContinue, 0);
    tryStartDiscard();
}

void ScriptedOpponent::tryStartDiscard()
{
    if (step != Step::Cut || !myContinue || !otherContinue)
        return;
    step = Step::Discard;
    out(Buttons, 8);
    discard();
}

int ScriptedOpponent::pick(const QList<int>& cards)
{
    // A choice outside the list is noted and replaced by a random one, so play goes on. The list
    // must not be empty.
    if (choose) {
        const int card = choose(cards);
        if (cards.contains(card))
            return card;
        lastProblem = QStringLiteral("the chosen card %1 is not among the choices").arg(card);
    }
    return cards.at(int(rng() % unsigned(cards.size())));
}

void ScriptedOpponent::discard()
{
    const int first = pick(hand);
    hand.removeOne(first);
    const int second = pick(hand);
    hand.removeOne(second);
    // The crib holds chair 1's pair first; the module's own arrives on its own.
    crib.append(first);
    crib.append(second);
    keptHand = hand;
    discarded = true;
    out(MyCards, hand.size(), handBytes());
    QByteArray given;
    given.append(char(first));
    given.append(char(second));
    out(AddToCrib, 2, given);
    out(Buttons, 0);
    if (otherDiscarded)
        startPlay();
}

void ScriptedOpponent::startPlay()
{
    step = Step::Play;
    count = 0;
    run.clear();
    myGo = otherGo = false;
    if (otherKept.size() != 4)
        lastProblem = QStringLiteral("the other side kept %1 cards").arg(otherKept.size());
    // deckPosition already stands past the 13 cards of this deal, twelve dealt and one to turn:
    // after a deal from 0 it is 13, so the start card is at index 12.
    if (!iDeal) {
        // The side that does not deal turns the start card and leads.
        starter = quint8(deck.at(deckPosition - 1));
        out(DeckCount, 51);
        out(StartCard, starter);
        if (rankOf(starter) == 10)
            score(false, 2);
        if (gameOver)
            return;
        layCard();
    }
}

void ScriptedOpponent::layCard()
{
    QList<int> fits;
    for (int c : hand) {
        if (count + pipOf(c) <= 31)
            fits.append(c);
    }
    if (fits.isEmpty()) {
        lastProblem = QStringLiteral("asked to lay a card with none that fits");
        return;
    }
    const int card = pick(fits);
    hand.removeOne(card);
    count += pipOf(card);
    run.append(card);
    lastWasMine = true;
    out(MyCards, hand.size(), handBytes());
    out(EndMove, card);
    pegCard(true, card);
}

void ScriptedOpponent::afterOtherMove()
{
    for (int c : hand) {
        if (count + pipOf(c) <= 31) {
            layCard();
            return;
        }
    }
    // No card fits. If the other side may still lay on, an EndMove without a card hands it the
    // turn; if it has said go too, or the count is 31, the run ends here.
    myGo = true;
    out(CantPlay, 0);
    if (!otherGo && count != 31) {
        out(EndMove, 0);
        return;
    }
    endRun(hand.isEmpty() && otherHand.isEmpty());
}

void ScriptedOpponent::endRun(bool handOver)
{
    if (count != 31)
        score(lastWasMine, 1);
    if (gameOver)
        return;
    if (handOver) {
        count = 0;
        out(EndHand, 0);
        show();
        return;
    }
    myGo = otherGo = false;
    run.clear();
    // This side leads when it has cards and did not lay the last one, or when the other has none.
    // The NewRound case in receive holds the other side to the same rule, with 1 meaning that the
    // sender leads.
    if ((!hand.isEmpty() && !lastWasMine) || otherHand.isEmpty()) {
        out(NewRound, 1);
        count = 0;
        layCard();
    } else {
        out(NewRound, 0);
        count = 0;
    }
}

// The card must be in run and count already: the points are read from the end of the run.
void ScriptedOpponent::pegCard(bool mine, int card)
{
    Q_UNUSED(card)
    int points = 0;
    if (count == 15 || count == 31)
        points += 2;
    int same = 1;
    for (int i = run.size() - 2; i >= 0 && rankOf(run.at(i)) == rankOf(run.last()); --i)
        ++same;
    if (same == 2)
        points += 2;
    else if (same == 3)
        points += 6;
    else if (same >= 4)
        points += 12;
    // Each window of three or more holds the last two cards, so a pair there rules out a run.
    if (same == 1) {
        int best = 0;
        // A shorter window that fails does not end the search: after 4, 2, 3, 5 the last three are
        // no run, but all four are, for 4 points.
        for (int n = 3; n <= run.size(); ++n) {
            QList<int> ranks;
            for (int i = run.size() - n; i < run.size(); ++i)
                ranks.append(rankOf(run.at(i)));
            if (isRun(ranks))
                best = n;
        }
        points += best;
    }
    if (points)
        score(mine, points);
}

// This can end the game from any place that pegs: it then moves to Show and asks for the next deal
// by itself, which is why callers look at gameOver before going on. While gameOver is set, further
// points are dropped.
void ScriptedOpponent::score(bool mine, int points)
{
    if (gameOver)
        return;
    (mine ? ownScore : otherScore) += points;
    const int won = mine ? ownScore : otherScore;
    if (won < pointsToWin)
        return;
    gameOver = true;
    ++gamesEnded;
    const int lost = mine ? otherScore : ownScore;
    const int skunkLine = pointsToWin == 121 ? 90 : 30;
    const int doubleLine = pointsToWin == 121 ? 60 : 0;
    int matchPoints = 1;
    // In a game to 121 a loser on 58 gives 4 match points with 0x2 set but not 0x8, 2 with only
    // 0x1, and 3 with 0x8 and 0x1. The double line is tested before the single one, since 58 lies
    // under both.
    if (flags & 0x8)
        matchPoints = ((flags & 0x1) && lost <= skunkLine) ? 3 : 2;
    else if ((flags & 0x2) && lost <= doubleLine)
        matchPoints = 4;
    else if ((flags & 0x1) && lost <= skunkLine)
        matchPoints = 2;
    int& match = mine ? ownMatchPoints : otherMatchPoints;
    match += matchPoints;
    if (match >= matchTarget)
        matchOver = true;
    step = Step::Show;
    requestNextDeal();
}

void ScriptedOpponent::show()
{
    step = Step::Show;
    // The side that does not deal counts first; the dealer then its hand
    // and its crib. The first to reach the points wins, whatever is left.
    const bool iFirst = !iDeal;
    for (int turn = 0; turn < 2 && !gameOver; ++turn) {
        const bool mine = (turn == 0) == iFirst;
        score(mine, showPoints(mine ? keptHand : otherKept, starter, false));
    }
    if (!gameOver)
        score(iDeal, showPoints(crib, starter, true));
    if (!gameOver)
        requestNextDeal();
}

void ScriptedOpponent::requestNextDeal()
{
    if (askedNextDeal)
        return;
    askedNextDeal = true;
    out(NewDeal, 0);
    if (otherAskedNextDeal)
        nextDeal();
}

void ScriptedOpponent::nextDeal()
{
    askedNextDeal = otherAskedNextDeal = false;
    if (matchOver) {
        step = Step::Idle;
        return;
    }
    // Only the game's points start over; the match points carry on.
    if (gameOver) {
        ownScore = otherScore = 0;
        gameOver = false;
    }
    iDeal = !iDeal;
    hand.clear();
    keptHand.clear();
    otherKept.clear();
    otherHand.clear();
    crib.clear();
    run.clear();
    discarded = otherDiscarded = false;
    starter = 0;
    count = 0;
    myGo = otherGo = false;
    step = Step::Discard;
    ++deals;
    if (iDeal)
        deal();
}

void ScriptedOpponent::deal()
{
    // A deal uses 13 cards, so after a shuffle deals start at 0, 13 and 26, and at 39 the deck is
    // mixed again.
    if (deckPosition >= 39) {
        for (int i = 51; i > 0; --i)
        {
            const int j = int(rng() % unsigned(i + 1));
            const char t = deck.at(i);
            deck[i] = deck.at(j);
            deck[j] = t;
        }
        deckPosition = 0;
    }
    QList<int> other;
    // Cards go out alternately: from position 13 this side gets 13, 15 and so on to 23, the other
    // 14 to 24, and 25 becomes the start card.
    for (int i = 0; i < 6; ++i) {
        hand.append(quint8(deck.at(deckPosition + 2 * i)));
        other.append(quint8(deck.at(deckPosition + 2 * i + 1)));
    }
    deckPosition += 13;
    std::sort(other.begin(), other.end());
    otherHand = other;
    // Only the receiver's hand and the deck fields are filled in; the rest stays zero. The hand
    // goes where receive reads it for a first deal.
    QByteArray record(kRecordSize, char(0));
    for (int i = 0; i < 8; ++i)
        record[kOtherHandAt + i] = i < 6 ? char(other.at(i)) : char(0xFF);
    for (int i = 0; i < 52; ++i)
        record[kDeckAt + i] = deck.at(i);
    record[kDeckCountAt] = char(52);
    record[kDeckPositionAt] = char(deckPosition);
    out(MyCards, 6, handBytes());
    out(FirstDeal, 6, record);
    out(DoingCrib, 0);
    out(Buttons, 8);
    discard();
}
