// Clicks on the table: the panel that is live in every phase, then the
// action of the own phase (the cut, the discard, the play, the next deal, the
// answer to an opponent's time-out), the option board, resignation, and the
// opening of a match.

#include "zangame.h"

#include <QPointer>

#include <cstring>

namespace {

// The clickable area of the hand is worked out from these three: cards overlap, each showing a
// strip of 22 pixels with the last one whole, and the row is centred on x = 346, so its left edge
// moves as cards leave the hand.
constexpr int kHandCentre = 346;
constexpr int kHandTop = 323;
constexpr int kHandStep = 22;

} // namespace

// ------------------------------------------------------------ hit testing

bool ZANGame::hitPicture(int id, int x, int y, int cx, int cy) const
{
    // Both edges count as inside, so a picture 20 wide takes clicks on 21 columns. Where two
    // controls touch, the caller's order of tests decides which one gets the shared column.
    const QPixmap picture = pic(id);
    return cx >= x && cx <= x + PicWidth(picture) && cy >= y && cy <= y + PicHeight(picture);
}

// Turns a click into an index into the hand, or -1 when it misses. Take six cards of, say, 71
// pixels: the row is 5 * 22 + 71 = 181 wide and starts at 346 - 90 = 256. A click at x = 300 gives
// 44 / 22 = slot 2; one at x = 400 gives 144 / 22 = 6, which is brought back to slot 5.
int ZANGame::handSlotAt(int cx, int cy) const
{
    const int n = record.myCardCount;
    // An empty hand has no slot to hit. Up to eight cards pass here, so callers that index
    // six-card arrays check the slot again themselves.
    if (n <= 0 || n > 8)
        return -1;
    const int w = PicWidth(cardPics[0]);
    const int h = PicHeight(cardPics[0]);
    const int width = (n - 1) * kHandStep + w;
    const int left = kHandCentre - width / 2;
    if (cx < left || cx > kHandCentre + width / 2 || cy < kHandTop || cy > kHandTop + h)
        return -1;
    const int slot = (cx - left) / kHandStep;
    // The last card is drawn whole: a click beyond its left edge is on it.
    return slot > n - 1 ? n - 1 : slot;
}

// ------------------------------------------------------------------ clicks

void ZANGame::MouseDown(int x, int y, int button)
{
    // The click may open a box, in which the game may go.
    QPointer<ZANGame> self(this);
    Do_MouseDown(x, y, button);
    if (self)
        keepWatchersOnTheDecision();
}

void ZANGame::Do_MouseDown(int x, int y, int button)
{
    // Seats start at 1; a lower value means a watcher, who gets only the panel and cannot reach
    // the phase actions or resignation.
    if (ownSeat < 1)
        Do_MouseDown_Kibbitzer(x, y, button);
    else
        Do_MouseDown_Player(x, y, button);
}

void ZANGame::HotSpot(int)
{
    MainDraw2();
}

void ZANGame::Do_MouseDown_Kibbitzer(int x, int y, int)
{
    // The panel's controls are tested by their left edges, so each early return only skips
    // controls that lie further to the right.
    if (x < 9)
        return;
    if (hitPicture(PIC_OPTIONS, 9, 442, x, y)) {
        playOptionsShown = !playOptionsShown;
        MainDraw2();
        return;
    }
    if (x < 99)
        return;
    // The width comes from one picture and the height from the other whatever the setting, so the
    // clickable area stays the same when the sound is switched.
    const int soundW = PicWidth(pic(PIC_SOUND_OFF));
    const int soundH = PicHeight(pic(PIC_SOUND_ON));
    if (x <= 99 + soundW && y >= 442 && y <= 442 + soundH) {
        soundOn = !soundOn;
        Options_Write();
        MainDraw2();
        return;
    }
    panelOptionClick(x, y);
}

void ZANGame::Do_MouseDown_Player(int x, int y, int)
{
    // The name is fetched once, on the first click that finds it empty. The copy is cut to the
    // size of the buffer and always ends in a zero byte.
    if (lobbyName[0] == 0) {
        const QByteArray name = getLobbyName().toUtf8();
        qstrncpy(lobbyName, name.constData(), sizeof lobbyName);
    }
    // The panel comes first: while the play options are shown, a click on one of their marks must
    // not also select a card or press a table button at the same place.
    if (playerPanelClick(x, y))
        return;
    phaseClick(x, y);
}

// Returns true when the click was used up by a panel control, which keeps it from the phase
// action. The controls shared with watchers behave as in Do_MouseDown_Kibbitzer; history,
// resignation and the watchers' view are for players only.
bool ZANGame::playerPanelClick(int x, int y)
{
    if (x < 9)
        return false;
    if (hitPicture(PIC_OPTIONS, 9, 442, x, y)) {
        playOptionsShown = !playOptionsShown;
        MainDraw2();
        return true;
    }
    if (x >= 530 && hitPicture(PIC_HAND_HISTORY, 530, 2, x, y)) {
        WriteHands();
        return true;
    }
    if (x < 85)
        return false;
    if (hitPicture(PIC_RESIGN, 85, 2, x, y)) {
        resignClick();
        return true;
    }
    if (x < 99)
        return false;
    if (x >= 129) {
        const int w = PicWidth(pic(PIC_WATCHERS_BLIND));
        const int h = PicHeight(pic(PIC_WATCHERS_SEE));
        if (x <= 129 + w && y >= 442 && y <= 442 + h) {
            watchersSeeHands = !watchersSeeHands;
            // This setting concerns others, so unlike the sound it is also sent out, packed
            // together with the seat by viewCardsValue.
            Do_SendGameMsg(MSG_UPDATEVIEWCARDS, viewCardsValue(), nullptr, 0);
            MainDraw2();
            Options_Write();
            return true;
        }
    }
    const int soundW = PicWidth(pic(PIC_SOUND_OFF));
    const int soundH = PicHeight(pic(PIC_SOUND_ON));
    if (x <= 99 + soundW && y >= 442 && y <= 442 + soundH) {
        soundOn = !soundOn;
        Options_Write();
        MainDraw2();
        return true;
    }
    return panelOptionClick(x, y);
}

bool ZANGame::panelOptionClick(int x, int y)
{
    // The marks can be hit only while the options are shown; otherwise the click goes on to the
    // phase action. All four share the left edge x = 394 and sit in rows 20 pixels apart, from 204
    // to 264.
    if (!playOptionsShown || x < 394)
        return false;
    const int w = PicWidth(pic(PIC_CHECK_TICKED));
    const int h = PicHeight(pic(PIC_CHECK_CLEAR));
    if (x > 394 + w)
        return false;
    auto inRow = [&](int top) { return y >= top && y <= top + h; };
    // The two stagger settings are numbers holding 0 or 1, so they are flipped by subtracting from
    // 1, while the others are plain truth values. A click between rows changes nothing and is not
    // written to the options.
    if (inRow(264))
        contrastBackgrounds = !contrastBackgrounds;
    else if (inRow(204))
        showPlayPoints = !showPlayPoints;
    else if (inRow(244))
        staggerOwnCrib = 1 - staggerOwnCrib;
    else if (inRow(224))
        staggerOwnPlayed = 1 - staggerOwnPlayed;
    else
        return false;
    Options_Write();
    MainDraw2();
    return true;
}

bool ZANGame::matchUnderWay() const
{
    // Nothing is resigned before a match is opened: the opponent's game may
    // not know of this side yet and would never hear it, and a saved match
    // asked for would come back over the resigned one. Nor once decided.
    return !record.matchOver && record.myPhase != PHS_NONE && record.myPhase != PHS_MATCHSTART;
}

void ZANGame::resignClick()
{
    if (!matchUnderWay()) {
        MainDraw2();
        return;
    }
    // The box runs the event loop: the game may end, or go, while it is up.
    QPointer<ZANGame> self(this);
    const bool yes = MsgBox3(QStringLiteral("Are you sure you want to resign?"), QStringLiteral("Alert"));
    if (!self)
        return;
    // The conditions are tested again after the answer, because the match may have been decided
    // while the box was up, and a second result must not be reported over the first.
    if (yes && matchUnderWay() && ownSeat > 0)
        resignMatch();
    MainDraw2();
}

// The caller must have checked matchUnderWay. The result is settled, sent and reported while
// matchOver is still clear; only then are the flags and phases closed.
void ZANGame::resignMatch()
{
    resignationDecides(Resigned::Own);
    Do_SendGameMsg(MSG_RESIGNMATCH, 0, nullptr, 0);
    ReportFinalResults(1);
    Do_MatchFinish();
    record.matchOver = 1;
    record.gameOver = 1;
    record.turnPending = 0;
    // With both phases stopped, phaseClick ignores the table, and matchOver makes matchUnderWay
    // refuse another resignation.
    record.myPhase = record.opponentPhase = PHS_STOPPED;
    // A decided match has no move to time.
    StartTimer(TIMER_MOVE, 0);
    timeoutOffered = false;
    Cards_IsGameOver();
    // No later record would end the match for the watchers.
    sendRecordToWatchers();
}

bool ZANGame::MsgBox3(const QString& first, const QString& second)
{
    return MsgBox(first, second, 3);
}

// --------------------------------------------------------- the phase stage

void ZANGame::phaseClick(int x, int y)
{
    // The own phase alone picks the handler, so a handler that has finished its step must move the
    // phase on, or the next click would repeat the step.
    switch (record.myPhase) {
    case PHS_TIMEOUTOFFER:
        timeoutAnswerClick(x, y);
        break;
    case PHS_OPTIONS:
        Do_OptionBoardClick(x, y);
        break;
    case PHS_CUT:
    case PHS_CUTSHOWN:
    case PHS_CUTDONE:
        cutClick(x, y);
        break;
    case PHS_DISCARD:
        discardClick(x, y);
        break;
    case PHS_PLAY:
        playClick(x, y);
        break;
    case PHS_SHOW:
        showClick(x, y);
        break;
    default:
        // Waiting, stopped or between matches: a click does nothing.
        break;
    }
}

// The two answers are halves 66 pixels wide that meet at x = 390. That column belongs to the left
// one, which is tested first and returns. A click elsewhere leaves the offer open.
void ZANGame::timeoutAnswerClick(int x, int y)
{
    const int takeHeight = PicHeight(pic(PIC_TIMEOUT_ANSWERS));
    const int waitHeight = PicHeight(pic(PIC_WAIT_ON));
    if (x >= 324 && x <= 390 && y >= 333 && y <= 333 + takeHeight) {
        // The offer was laid over another phase, which is taken back from the stack. Each answer
        // must pop exactly once, before anything that draws or acts on the phase.
        record.myPhase = popGamePhase();
        if (record.timeoutOfferValue > 0) {
            // The back peg is brought up to the front peg before the points are added. With a
            // score of 40 and an offer of 5, the back peg stands at 40 and the front at 45; in the
            // other order both would stand at 45. An offer of zero leaves both pegs alone.
            setrealscore(SCORE_OWN_BACK, getrealscore(SCORE_OWN));
            incrementrealscore(SCORE_OWN, record.timeoutOfferValue);
        }
        Do_SendGameMsg(MSG_ACCEPT_TIMEOUT_RESIGN, record.timeoutOfferValue, nullptr, 0);
        if (record.optionFlags & OPT_MOVETIMER)
            StartTimer(TIMER_MOVE, 0);
        Do_TimeOutWin();
        return;
    }
    if (x >= 390 && x <= 456 && y >= 333 && y <= 333 + waitHeight) {
        record.myPhase = popGamePhase();
        Do_SendGameMsg(MSG_REJECT_TIMEOUT_RESIGN, record.timeoutOfferValue, nullptr, 0);
        MainDraw2();
        if (record.optionFlags & OPT_MOVETIMER)
            StartTimer(TIMER_MOVE, 0);
    }
}

void ZANGame::cutClick(int x, int y)
{
    // Both pictures are placed by their bottom right corners, (388, 330) and (468, 330), so their
    // left and top edges follow from their sizes. The deck wins where they touch.
    const QPixmap deck = pic(PIC_CUT_CARDS);
    const QPixmap cont = pic(PIC_CONTINUE);
    const bool onDeck = x >= 388 - PicWidth(deck) && x <= 388 && y >= 330 - PicHeight(deck) && y <= 330;
    const bool onContinue = !onDeck && x >= 468 - PicWidth(cont) && x <= 468 && y >= 330 - PicHeight(cont) && y <= 330;

    switch (record.myPhase) {
    case PHS_CUT: {
        if (!onDeck) {
            MainDraw2();
            return;
        }
        // Leaving PHS_CUT at once makes the draw final: a later click on the deck only sends the
        // same card again.
        record.myPhase = PHS_CUTSHOWN;
        const unsigned int r = Rand();
        // Cards are numbered from 2, four to a rank, so a step of 8 skips every other rank and s
        // picks one of the four. With r % 7 = 3 and s = 1, chair 1 gets 2 + 24 + 1 = 27, the
        // seventh rank; with r % 6 = 3, chair 2 gets 6 + 24 + 1 = 31, the eighth.
        const unsigned int s = Rand() & 3;
        // Chair 1 draws the odd ranks, chair 2 the even: two such clients
        // never tie.
        const int card = ownChair() == 1 ? int(2 + 8 * (r % 7) + s) : int(6 + 8 * (r % 6) + s);
        record.myCutCard = uint8_t(card);
        // Zero means the other side has not drawn yet, and the dealer stays open here. The second
        // to draw settles it, drawing again from the whole deck until the ranks differ, so the
        // comparison below cannot meet a tie.
        if (record.opponentCutCard != 0) {
            while (cardRank(record.myCutCard) == cardRank(record.opponentCutCard))
                record.myCutCard = uint8_t(kFirstCard + Rand() % kDeckSize);
            // The lower card deals.
            record.opponentIsDealer = cardRank(record.myCutCard) > cardRank(record.opponentCutCard) ? 1 : 0;
        }
        // Sent only after any redraw, so the other side gets the card that decided the deal.
        Do_SendGameMsg(MSG_CARDDRAWN, record.myCutCard, nullptr, 0);
        MainDraw2();
        return;
    }
    case PHS_CUTSHOWN:
    case PHS_CUTDONE:
        if (onDeck) {
            Do_SendGameMsg(MSG_CARDDRAWN, record.myCutCard, nullptr, 0);
            return;
        }
        if (!onContinue)
            return;
        // The first Continue moves the phase and saves the view; later ones only repeat the
        // message. In both cases the discard starts here only if the other side has already
        // continued, so the side that comes second starts it.
        if (record.myPhase == PHS_CUTSHOWN) {
            record.myPhase = PHS_CUTDONE;
            Do_SendGameMsg(MSG_CARDDRAWNCONTINUE, 0, nullptr, 0);
            record.turnPending = 0;
            if (record.opponentPhase == PHS_CUTDONE)
                startDiscard();
            MainDraw2();
            saveOwnView();
        } else {
            Do_SendGameMsg(MSG_CARDDRAWNCONTINUE, 0, nullptr, 0);
            if (record.opponentPhase == PHS_CUTDONE)
                startDiscard();
            MainDraw2();
        }
        return;
    default:
        return;
    }
}

int ZANGame::viewCardsValue() const
{
    // The seat is masked to its own bits, so that adding the on flag cannot be disturbed by a
    // larger seat value.
    return (ownSeat & VIEWCARDS_CHAIR) + (watchersSeeHands ? VIEWCARDS_ON : 0);
}

void ZANGame::openDiscardStep()
{
    // The bit makes DrawCribButtons show the button; discardClick clears it and sends the buttons
    // again once the two cards are away.
    record.myButtons |= BUTTON_CRIB;
    Do_SendGameMsg(MSG_BUTTONS, record.myButtons, nullptr, 0);
}

void ZANGame::discardClick(int x, int y)
{
    if (x >= 291 && hitPicture(PIC_TO_CRIB, 291, 284, x, y)) {
        const int n = qMin(int(record.myCardCount), 6);
        int count = 0;
        // The flags are counted afresh instead of relying on selectedCount. Any number but two
        // leaves the selection as it is and sends nothing.
        for (int i = 0; i < n; ++i)
            count += record.selected[i] ? 1 : 0;
        record.selectedCount = uint8_t(count);
        if (n == 0 || count != 2)
            return;
        // Set before the cards move, so another click cannot give a second pair to the crib.
        record.myPhase = PHS_DISCARDED;
        record.turnPending = 0;
        const int chair = ownChair();
        unsigned char given[2] = {kNoCard, kNoCard};
        int j = 0;
        for (int i = 0; i < n && j < 2; ++i) {
            if (!record.selected[i])
                continue;
            given[j] = record.myHand[i];
            // Each chair has its own half of the crib: chair 1 writes places 0 and 1, chair 2
            // places 2 and 3. The two sides can therefore discard in either order without
            // overwriting each other.
            record.crib[2 * chair - 2 + j] = record.myHand[i];
            record.myCribPair[j] = record.myHand[i];
            record.myHand[i] = kNoCard;
            record.selected[i] = 0;
            ++j;
        }
        // The first pair makes the count 2, the second makes it 4.
        record.cribCount = record.cribCount != 0 ? 4 : 2;
        // All six places are sorted, including the two just emptied, before the count drops by
        // two; the four cards kept must fill the front places, because the clicks and the play
        // index from there.
        Cards_Sort(6, record.myHand);
        record.myCardCount = uint8_t(record.myCardCount - 2);
        sendOwnHand();
        Do_SendGameMsg(MSG_ADDTOCRIB, 2, reinterpret_cast<const char*>(given), 2);
        // The side that discards second completes the crib; the first one only waits.
        if (record.opponentPhase == PHS_DISCARDED)
            DoneCrib();
        record.myButtons &= uint8_t(~BUTTON_CRIB);
        Do_SendGameMsg(MSG_BUTTONS, record.myButtons, nullptr, 0);
        MainDraw2();
        saveOwnView();
        return;
    }
    // A click off the button turns one card's mark on or off. More than two may be marked, as the
    // button checks the number. Slots above 5 are refused because the hand here has six places.
    const int slot = handSlotAt(x, y);
    if (slot < 0 || slot > 5)
        return;
    record.selected[slot] = record.selected[slot] ? 0 : 1;
    MainDraw2();
}

void ZANGame::playClick(int x, int y)
{
    const int slot = handSlotAt(x, y);
    if (slot < 0 || slot > 5)
        return;
    const unsigned char card = record.myHand[slot];
    const int value = CardMeld_CardPoints(card);
    // The count may reach 31 but not pass it: at 25 a six is taken and a seven refused. The
    // refusal leaves the selection unchanged.
    if (record.peggingCount + value > 31) {
        MainDraw2();
        return;
    }
    const int n = record.myCardCount;
    int flags = 0;
    int selectedSlot = -1;
    for (int i = 0; i < n && i < 6; ++i) {
        if (record.selected[i]) {
            ++flags;
            selectedSlot = i;
        }
    }
    // A card is played by a second click on it while it is the only one selected. Any other state,
    // even two marks left over, is reset to the clicked card alone.
    if (!(flags == 1 && selectedSlot == slot)) {
        // First click selects, a click on another card moves the selection.
        std::memset(record.selected, 0, sizeof record.selected);
        record.selected[slot] = 1;
        MainDraw2();
        return;
    }

    record.lastCardSeat = uint8_t(ownSeat);
    // The card joins the table and the count before it leaves the hand. The hand is then sorted
    // over the old number of cards, so the emptied place is included, and only afterwards is the
    // count lowered.
    Cards_AddToTableCards(card, 0);
    record.peggingCount = uint8_t(record.peggingCount + value);
    record.myHand[slot] = kNoCard;
    Cards_Sort(n, record.myHand);
    record.myCardCount = uint8_t(n - 1);
    sendOwnHand();
    Do_SendGameMsg(MSG_ENDMOVE, card, nullptr, 0);
    StartTimer(TIMER_MOVE, 0);
    record.myPhase = PHS_PLAYWAIT;
    record.opponentPhase = PHS_PLAY;
    std::memset(record.selected, 0, sizeof record.selected);
    MainDraw2();
    // Points are worked out after the table, the count and the phases have been brought up to date
    // for this card. Saving the view and sending the record to the watchers come later still, so
    // they follow the scoring.
    CalculateEarnedPoints(PLAYPHS_CARDPLAYED);
    record.turnPending = 0;
    if (Cards_IsGameOver())
        MainDraw2();
    saveOwnView();
    MainDraw2();
    sendRecordToWatchers();
}

void ZANGame::showClick(int x, int y)
{
    if (x < 339 || !hitPicture(PIC_NEXT_DEAL, 339, 405, x, y))
        return;
    // Once this side has asked for the next deal, further clicks must not send the request again.
    if (record.myNextDealReady)
        return;
    record.myPhase = PHS_SHOWDONE;
    // Whoever asks first only marks itself ready and waits. The second to ask deals, and sends its
    // message before dealing, so the request goes out ahead of anything the deal sends.
    if (record.opponentNextDealReady == 0) {
        record.myNextDealReady = 1;
        record.turnPending = 0;
        Do_SendGameMsg(MSG_NEWDEAL, 0, nullptr, 0);
    } else {
        Do_SendGameMsg(MSG_NEWDEAL, 0, nullptr, 0);
        Cards_NewDeal();
    }
    MainDraw2();
}

// -------------------------------------------------------- the option board

void ZANGame::Do_OptionBoardClick(int x, int y)
{
    const QPixmap mark = pic(PIC_RADIO_ON);
    const int w8 = PicWidth(mark);
    const int h8 = PicHeight(mark);
    const int h9 = PicHeight(pic(PIC_RADIO_OFF));
    auto in = [&](int left, int top, int w, int h) { return x >= left && x <= left + w && y >= top && y <= top + h; };
    int target = getrealscore(SCORE_MATCH_TARGET);

    // The controls form one chain and the first match wins. Every path ends in the repaint at the
    // bottom, even when nothing was hit.
    if (x < 166) {
        // No control left of the marks.
    } else if (in(166, 187, w8, h8)) {
        // The two skunk marks only flip their bit here and send nothing; the other side gets them
        // with the whole set of flags when the game is started.
        record.optionFlags ^= OPT_DOUBLESKUNK;
    } else if (in(166, 167, w8, h8)) {
        record.optionFlags ^= OPT_SKUNK;
    } else if (x >= 233 && in(233, 209, w8, h9)) {
        record.pointsToWin = kShortGame;
        Do_SendGameMsg(MSG_POINTS, kShortGame, nullptr, 0);
    } else if (x >= 294 && in(294, 209, w8, h9)) {
        record.pointsToWin = kLongGame;
        Do_SendGameMsg(MSG_POINTS, kLongGame, nullptr, 0);
    } else if (in(166, 231, w8, h9)) {
        // Choosing stakes fixes several settings together: skunk on, double skunk off, the long
        // game. The regular choice below only swaps the two kinds of match and leaves the skunk
        // marks and the points as they are.
        record.optionFlags &= ~uint32_t(OPT_DOUBLESKUNK | OPT_REGULAR);
        record.optionFlags |= OPT_SKUNK | OPT_STAKES;
        Do_SendGameMsg(MSG_MAXMATCH, target, nullptr, 0);
        // The points of a game go to the other side when they change, as
        // the points' own marks send them: a resignation before the options
        // are set gives the match by them on both sides.
        if (record.pointsToWin != kLongGame) {
            record.pointsToWin = kLongGame;
            Do_SendGameMsg(MSG_POINTS, kLongGame, nullptr, 0);
        }
    } else if (in(166, 253, w8, h9)) {
        record.optionFlags &= ~uint32_t(OPT_STAKES);
        record.optionFlags |= OPT_REGULAR;
        Do_SendGameMsg(MSG_MAXMATCH, target, nullptr, 0);
    } else if (x >= 321 && x <= 340 && y >= 274 && y <= 285) {
        // The target runs from 1 to 24 and wraps: up goes from 23 to 24 and then to 1, down from 2
        // to 1 and then to 24. A value outside the range becomes 1 going up and 24 going down. The
        // shared row y = 285 counts as up.
        target = (target >= 1 && target <= 23) ? target + 1 : 1;
        setrealscore(SCORE_MATCH_TARGET, target);
        Do_SendGameMsg(MSG_MAXMATCH, target, nullptr, 0);
    } else if (x >= 321 && x <= 340 && y >= 285 && y <= 296) {
        target = (target >= 2 && target <= 24) ? target - 1 : 24;
        setrealscore(SCORE_MATCH_TARGET, target);
        Do_SendGameMsg(MSG_MAXMATCH, target, nullptr, 0);
    } else if (x >= 235) {
        if (in(235, 300, w8, h8)) {
            record.optionFlags &= ~uint32_t(OPT_MOVETIMER);
        } else if (x >= 286) {
            // Zero stands for no timer mark hit, and only then is the start button tried. Choosing
            // a time also switches the timer on; the off mark clears the flag but keeps the
            // minutes.
            int minutes = 0;
            if (x >= 301) {
                if (in(301, 300, w8, h8))
                    minutes = 1;
                else if (x >= 368 && in(368, 300, w8, h8))
                    minutes = 2;
                else if (x >= 441 && in(441, 300, w8, h8))
                    minutes = 3;
            }
            if (minutes) {
                record.optionFlags |= OPT_MOVETIMER;
                record.moveTimerMinutes = minutes;
                Do_SendGameMsg(MSG_TIMER, minutes, nullptr, 0);
            } else if (in(286, 319, PicWidth(pic(PIC_START_GAME)), PicHeight(pic(PIC_START_GAME)))) {
                // The settings go out once more before the match opens, since the skunk marks and
                // switching the timer off were kept local until now. The minutes are sent even
                // when the timer is off; the flags tell whether they apply.
                Do_SendGameMsg(MSG_TIMER, record.moveTimerMinutes, nullptr, 0);
                Do_SendGameMsg(MSG_POINTS, record.pointsToWin, nullptr, 0);
                Do_SendGameMsg(MSG_OPTIONS, int(record.optionFlags), nullptr, 0);
                AddChat(QStringLiteral("Cribbage Watcher"), optionsText(), QString(), 0, false, false, false);
                Do_OpeningMatch();
            }
        }
    }
    MainDraw2();
}

// Builds the sentence from the record as it stands, so it must be called after the options are
// settled. restoredForm changes the wording only in a stake match; the regular branch ignores it.
QString ZANGame::optionsText(bool restoredForm) const
{
    const uint32_t flags = record.optionFlags;
    const int target = getrealscore(SCORE_MATCH_TARGET);
    // The record holds minutes while the text speaks of seconds: 2 becomes 120.
    const QString timer = (flags & OPT_MOVETIMER)
                              ? QStringLiteral("move timer is set to %1 seconds, ").arg(record.moveTimerMinutes * 60)
                              : QStringLiteral("move timer is turned off, ");
    QString text = QStringLiteral("Options are set to : ");
    if (flags & OPT_STAKES) {
        text += QStringLiteral("%1 Stake enabled, ").arg(target);
        if (flags & OPT_SKUNK)
            text += QStringLiteral("Skunk enabled, ");
        text += timer;
        if (restoredForm)
            text += QStringLiteral("%1 points to win game, 3 points to win match.").arg(record.pointsToWin);
        else
            text += QStringLiteral("%1 points to win game, %2 points to win match.").arg(record.pointsToWin).arg(target);
    } else {
        text += (flags & OPT_SKUNK) ? QStringLiteral("Skunk enabled, ") : QStringLiteral("Skunk not enabled, ");
        text += (flags & OPT_DOUBLESKUNK) ? QStringLiteral("Double Skunk enabled, ")
                                          : QStringLiteral("Double Skunk not enabled, ");
        text += timer;
        text += QStringLiteral("%1 points to win game, ").arg(record.pointsToWin);
        text += QStringLiteral("%1 points to win match. ").arg(target);
    }
    return text;
}

void ZANGame::postOptionsText()
{
    AddChat(QStringLiteral("Cribbage Watcher"), optionsText(), QString(), 0, false, false, false);
}

// ------------------------------------------------------- opening a match

void ZANGame::Do_OpeningMatch()
{
    // This phase has no click handler, so table clicks are ignored during the wait below.
    // Resigning is still possible, since matchUnderWay counts it as a running match.
    record.myPhase = record.opponentPhase = PHS_STARTING;
    QPointer<ZANGame> self(this);
    SetRandomBuffer();
    // The page's wait runs the event loop: the opponent's resignation may
    // have decided the match meanwhile, and nothing is dealt over it.
    if (!self || record.matchOver)
        return;
    // The deck and the empty hand are made ready before the phase allows a cut, and the phase is
    // set before the other side is told to draw. With no cards in hand, handSlotAt finds no slot.
    record.deckCount = kDeckSize;
    record.myCardCount = 0;
    openDeck();
    record.myPhase = record.opponentPhase = PHS_CUT;
    Do_SendGameMsg(MSG_DRAWCARD, 0, nullptr, 0);
    record.turnPending = 1;
    ReportCurrentScore();
}
