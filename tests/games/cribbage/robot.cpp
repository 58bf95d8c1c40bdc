/*
 * Picks random moves for a seated game and makes them as mouse clicks on its canvas, so the game's
 * own click handling does the work. clickMove decides from the record's phase and clicks fixed
 * points; clickShownMove decides from the controls on show. playToTheEnd loops over clickEither,
 * settles the traffic after each move and compares the two records. One generator is passed
 * through it all, so the order of the draws is part of a run's outcome.
 */
#include "robot.h"

#include "matchview.h"
#include "tablecontrols.h"
#include "zangame.h"

namespace robot {

// The hand is centred on x 346 with each card 22 pixels right of the one before, and the point
// aims at the middle of a card's first 22 pixels. With six cards and a picture 71 wide the row is
// 181 wide and starts at 256: slot 0 gives x 267, slot 5 gives 377.
Point handSlot(const ZANGame& game, int slot)
{
    const int n = game.record.myCardCount;
    const int w = ZANGame::PicWidth(game.cardPics[0]);
    const int width = (n - 1) * 22 + w;
    const int left = 346 - width / 2;
    return Point{left + slot * 22 + 11, 323 + 50};
}

namespace {

void click(ZANGame& game, Point p)
{
    game.MouseDown(p.x, p.y, 1);
}

// n must be above zero, since a remainder by zero is undefined; the callers turn away empty hands
// first.
int pick(std::mt19937& rng, int n)
{
    return int(rng() % unsigned(n));
}

void optionsMove(ZANGame& game, std::mt19937& rng)
{
    // Mostly settle the options soon; now and then change one first.
    static const Point options[] = {
        {170, 190}, // double skunk
        {170, 170}, // skunk
        {240, 215}, // 61 points
        {300, 215}, // 121 points
        {170, 235}, // stakes
        {170, 258}, // regular
        {330, 278}, // match length up
        {330, 292}, // match length down
        {240, 305}, // timer off
        {305, 305}, // one minute
        {372, 305}, // two minutes
        {445, 305}, // three minutes
    };
    const int target = game.getrealscore(SCORE_MATCH_TARGET);
    // One time in three an option is clicked. Otherwise a match length above two is lowered click
    // by click, and only then are the options accepted.
    if (pick(rng, 3) == 0) {
        int i = pick(rng, int(sizeof options / sizeof options[0]));
        // Keep the match to one or two games.
        if (i == 6 && target >= 2)
            i = 7;
        if (i == 7 && target == 1)
            i = 6;
        click(game, options[i]);
        return;
    }
    if (target > 2) {
        click(game, options[7]);
        return;
    }
    click(game, kOk);
}

void discardMove(ZANGame& game, std::mt19937& rng)
{
    const int n = game.record.myCardCount;
    int selected = 0;
    for (int i = 0; i < n && i < 6; ++i)
        selected += game.record.selected[i] ? 1 : 0;
    // With exactly two selected the crib is clicked here three times in four, and below in half of
    // the remaining cases: 7 in 8 together.
    if (selected == 2 && pick(rng, 4) != 0) {
        click(game, kToCrib);
        return;
    }
    // Toggle a card: towards two selected, now and then away from it.
    int slot = pick(rng, n);
    if (selected >= 2 && pick(rng, 2) == 0) {
        click(game, kToCrib); // ignored unless exactly two
        return;
    }
    click(game, handSlot(game, slot));
}

void playMove(ZANGame& game, std::mt19937& rng)
{
    const int n = game.record.myCardCount;
    int playable[8];
    int count = 0;
    for (int i = 0; i < n && i < 6; ++i) {
        if (ZANGame::CardMeld_CardPoints(game.record.myHand[i]) + game.record.peggingCount <= 31)
            playable[count++] = i;
    }
    if (count == 0)
        return;
    int selectedSlot = -1;
    for (int i = 0; i < n && i < 6; ++i) {
        if (game.record.selected[i])
            selectedSlot = i;
    }
    // Two times in three the selected card gets its second click; otherwise the code below may
    // move the selection first.
    if (selectedSlot >= 0 && pick(rng, 3) != 0) {
        click(game, handSlot(game, selectedSlot)); // lays it
        return;
    }
    // Select (or move the selection to) a card, sometimes one that does
    // not fit, which only redraws.
    if (pick(rng, 6) == 0) {
        click(game, handSlot(game, pick(rng, n)));
        return;
    }
    click(game, handSlot(game, playable[pick(rng, count)]));
}

} // namespace

bool clickMove(ZANGame& game, std::mt19937& rng)
{
    switch (game.record.myPhase) {
    case PHS_OPTIONS:
        optionsMove(game, rng);
        return true;
    case PHS_CUT:
        click(game, kDeck);
        return true;
    case PHS_CUTSHOWN:
    case PHS_CUTDONE:
        click(game, pick(rng, 5) == 0 ? kDeck : kContinue);
        return true;
    case PHS_DISCARD:
        if (game.record.myCardCount == 0)
            return false;
        discardMove(game, rng);
        return true;
    case PHS_PLAY:
        if (game.record.myCardCount == 0)
            return false;
        playMove(game, rng);
        return true;
    case PHS_SHOW:
        click(game, kNextDeal);
        return true;
    default:
        return false;
    }
}

bool clickShownMove(ZANGame& game, const TestHost& host, std::mt19937& rng)
{
    // crib and button point into this list, so it has to outlive them and stay unchanged.
    const QList<controls::Control> shown = controls::shown(game, host);
    QList<controls::Control> cards;
    const controls::Control* crib = nullptr;
    const controls::Control* button = nullptr;
    // Of several other controls the last one listed is kept as the button. TakeWin is passed over,
    // so this robot does not press it.
    for (const controls::Control& c : shown) {
        if (c.kind == controls::HandCard)
            cards.append(c);
        else if (c.kind == controls::ToCrib)
            crib = &c;
        else if (c.kind != controls::TakeWin)
            button = &c;
    }
    const GameStateRecord& r = game.record;
    if (r.myPhase == PHS_DISCARD) {
        QList<controls::Control> open;
        int selected = 0;
        for (const controls::Control& c : cards) {
            if (r.selected[c.slot])
                ++selected;
            else
                open.append(c);
        }
        if (selected == 2 && crib) {
            click(game, {crib->click.x(), crib->click.y()});
            return true;
        }
        // One more card is chosen among those not selected, so the click cannot undo an earlier
        // choice.
        if (selected < 2 && !open.isEmpty()) {
            const controls::Control& c = open.at(pick(rng, open.size()));
            click(game, {c.click.x(), c.click.y()});
            return true;
        }
        // More than two selected: one is let go.
        for (const controls::Control& c : cards) {
            if (selected > 2 && r.selected[c.slot]) {
                click(game, {c.click.x(), c.click.y()});
                return true;
            }
        }
        return false;
    }
    if (r.myPhase == PHS_PLAY) {
        if (!r.turnPending || cards.isEmpty())
            return false;
        // The card selected is laid by its second click.
        for (const controls::Control& c : cards) {
            if (r.selected[c.slot]) {
                click(game, {c.click.x(), c.click.y()});
                return true;
            }
        }
        const controls::Control& c = cards.at(pick(rng, cards.size()));
        click(game, {c.click.x(), c.click.y()});
        return true;
    }
    // Once this side is ready for the next deal there is nothing left to press in the show; false
    // lets clickEither try the other game.
    if (!button || (r.myPhase == PHS_SHOW && r.myNextDealReady))
        return false;
    click(game, {button->click.x(), button->click.y()});
    return true;
}

bool clickEither(ZANGame& a, ZANGame& b, std::mt19937& rng, const Move& move)
{
    // The second game is tried only when the first had no click to make, so a call makes one move
    // at most.
    ZANGame& first = (rng() & 1) ? a : b;
    ZANGame& second = &first == &a ? b : a;
    return move(first, rng) || move(second, rng);
}

QString playToTheEnd(ZANGame& one, ZANGame& two, std::mt19937& rng, const std::function<QString()>& settle,
                     const Move& move)
{
    // Far more moves than the longest match the robots play.
    for (int step = 0; step < 30000; ++step) {
        if (one.record.matchOver && two.record.matchOver)
            return QString();
        if (!clickEither(one, two, rng, move))
            return QStringLiteral("neither side can move: ") + phasesOf(one, two);
        // What was sent is delivered before the records are compared, since the other side learns
        // of a move only that way.
        QString fault = settle();
        // While one side sets a match's options, the other keeps the last
        // match's points until they are sent.
        const bool optionsOpen = one.record.myPhase == PHS_OPTIONS || two.record.myPhase == PHS_OPTIONS;
        if (fault.isEmpty() && !optionsOpen)
            fault = disagreement(one, two);
        if (!fault.isEmpty())
            return QStringLiteral("step %1: %2").arg(step).arg(fault);
    }
    return QStringLiteral("no end within the bound: ") + phasesOf(one, two);
}

} // namespace robot
