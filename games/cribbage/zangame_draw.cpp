// The table drawing: the whole canvas repainted from the record on every
// change (frame, hands, deck, start card, the play), the overlays above it
// (option board, cut box, play lists, the show, match over, play options) and
// the notices. Every call goes through the host's drawing services.

#include "zangame.h"

#include <QByteArray>

#include <cstdio>
#include <cstring>

namespace {

// Colour numbers hold red in the lowest byte and blue in the highest, so 0x0000FF is red. A colour
// copied from web notation has to have its two outer bytes swapped.
constexpr int kWhite = 0xFFFFFF;
constexpr int kBlack = 0x000000;
constexpr int kRed = 0x0000FF;
constexpr int kBoxFill = 0x7CC8DB;
constexpr int kBoxInk = 0x1A2B59;

// Names are UTF-8 inside the game (the lobby converts them from the wire).
QString nameText(const char* name)
{
    return name ? QString::fromUtf8(name) : QString();
}

// A record line up to its terminator (the record keeps each line within its
// slot, but a line is never read beyond it).
QString lineText(const char* line)
{
    return QString::fromUtf8(line, int(qstrnlen(line, kLineSize)));
}

} // namespace

const char* const ZANGame::SupportAddress = "support@zanplay.example";

// ------------------------------------------------------------ the repaint

void ZANGame::MainDraw()
{
    MainDraw2();
}

// Runs at the head of every repaint and changes the record itself, so each step has to be harmless
// when repeated. Each one makes its own condition false: the start card stops being 0, the button
// bit is cleared, a list's line count becomes 1, the crib count falls to 4.
void ZANGame::settleRecordForDrawing()
{
    // The start card: once a card is played, or the hands are down to four,
    // a record that has none yet takes the deck's next card, as the deal
    // does. Only where the deck and the play are drawn.
    if (record.myPhase != PHS_SHOWDONE && record.starterCard == 0
        && (record.peggingPile[0] != kNoCard || record.myCardCount == 4)) {
        // Cards_DealRound moves the position on by thirteen, so position - 1 is the thirteenth
        // card of the current deal: 13 after the first deal gives deck[12], 26 after the second
        // gives deck[25]. Position 0 would index before the deck. Unlike Cards_GetStartCard, this
        // fills in the card alone: it scores nothing, sends nothing and leaves deckCount as it is.
        const int position = record.deckPosition;
        if (position >= 1 && position <= kDeckSize)
            record.starterCard = record.deck[position - 1];
    }
    // The crib button goes with the first repaint of the play, and the table
    // is told (a watcher's copy changes, but a watcher sends nothing).
    if (record.myPhase == PHS_PLAY && (record.myButtons & BUTTON_CRIB)) {
        // Clearing the bit before sending makes this a single message; the next repaint finds the
        // bit gone and skips the block.
        record.myButtons = uint8_t(record.myButtons & ~BUTTON_CRIB);
        if (ownSeat > 0)
            Do_SendGameMsg(MSG_BUTTONS, record.myButtons, nullptr, 0);
    }
    // The play lists open with their players' names.
    if ((record.myPhase == PHS_PLAY || record.myPhase == PHS_PLAYWAIT) && showPlayPoints) {
        // Slot 0 of each list is its heading, which DrawMessageBox centres, and the count of 1
        // puts the first free slot after it. Cards_NewDeal sets the counts back to 0, so the
        // heading is written again for the next deal. A player without a name gets just "'s
        // Plays".
        if (record.myPegLineCount == 0) {
            setLine(record.myPegLines[0], (QByteArray(playerNames[0] ? playerNames[0] : "") + "'s Plays").constData());
            record.myPegLineCount = 1;
        }
        if (record.opponentPegLineCount == 0) {
            setLine(record.opponentPegLines[0],
                    (QByteArray(playerNames[1] ? playerNames[1] : "") + "'s Plays").constData());
            record.opponentPegLineCount = 1;
        }
    }
    if (record.myPhase == PHS_SHOW && record.cribCount > 4)
        record.cribCount = 4;
}

// Paints from back to front: table, hands, crib, board, deck, buttons, then the boxes that must
// lie on top. Moving a call changes what covers what. The tests with >= rely on the numeric order
// of the phases, so a new phase value must be placed with them in mind.
void ZANGame::MainDraw2()
{
    ++drawCount;
    // Repainting wipes any notice off the canvas, so its text is forgotten too. The notice methods
    // therefore set noticeLines after calling MainDraw2, not before.
    noticeLines.clear();
    // Has to come before any drawing: the deck, the play lists and the buttons below are painted
    // from what it fills in.
    settleRecordForDrawing();

    const int phase = record.myPhase;
    SetBackgroundColor(0x7DC0D7);
    DrawCribbage();
    if (phase >= PHS_DISCARD) {
        // In the show both hands are laid out face up by DrawShowCards instead, so the hand rows
        // are left out.
        if (phase != PHS_SHOW) {
            DrawMyCards();
            DrawMyOpponentsCards();
        }
        DrawCribStore();
    }
    DrawCribbageBoard();
    if (phase >= PHS_CUT) {
        DrawOptions();
        // The deck and the played cards are left out in PHS_SHOWDONE, the same phase in which
        // settleRecordForDrawing fills in no start card.
        if (phase != PHS_SHOWDONE)
            DrawDeckNTableCards();
    } else {
        DrawDeckNTableCards();
    }
    DrawCribButtons();
    // Watchers have no seat above 0 and do not get the board; in the same phase they see the table
    // alone.
    if (ownSeat > 0 && phase == PHS_OPTIONS)
        DrawOptionBoard();
    if (phase == PHS_CUT || phase == PHS_CUTSHOWN || phase == PHS_CUTDONE)
        DrawGameCard();

    DrawPic(pic(soundOn ? PIC_SOUND_ON : PIC_SOUND_OFF), 99, 442);
    DrawPic(pic(PIC_OPTIONS), 9, 442);
    DrawPic(pic(PIC_RESIGN), 85, 2);
    DrawPic(pic(PIC_HAND_HISTORY), 530, 2);
    SetForegroundColor(kWhite);
    DrawPic(pic(watchersSeeHands ? PIC_WATCHERS_SEE : PIC_WATCHERS_BLIND), 129, 442);
    if (watchersOwnChair > 0)
        DrawPic(pic(watchersSeeHands ? PIC_BADGE_SHOWN : PIC_BADGE_HIDDEN), 531, 437);
    if (watchersOtherChair > 0)
        DrawPic(pic(opponentWatchersSeeHands ? PIC_BADGE_SHOWN : PIC_BADGE_HIDDEN), 531, 0);

    if ((phase == PHS_PLAY || phase == PHS_PLAYWAIT) && showPlayPoints)
        DrawMessageBox();
    if (phase == PHS_SHOW) {
        DrawShowCards();
        // The match flag is tested before the game flag, so when both are set the button offers a
        // new match and not the next game.
        DrawPic(pic(record.matchOver ? PIC_NEW_MATCH : record.gameOver ? PIC_NEXT_GAME : PIC_NEXT_DEAL), 339, 405);
    }
    // The match-over box takes the place of the waiting line: with matchOver set, the line is not
    // drawn even in PHS_OPTIONSWAIT.
    if (record.matchOver) {
        DrawMatchOver();
    } else if (phase == PHS_OPTIONSWAIT) {
        SetForegroundColor(kWhite);
        SetFont(QStringLiteral("Tahoma"), 16, true, false, false);
        DrawString(QStringLiteral("Waiting for opponent to Set Options"), 140, 270, 400);
    }
    if (playOptionsShown)
        DrawPlayOptions();
    // The opponent's time-out waits for the member's answer, whose buttons
    // answer clicks for as long: every repaint shows them again, over all.
    if (ownSeat > 0 && phase == PHS_TIMEOUTOFFER)
        paintTimeoutQuestion();
    UpdateScreen();
}

// Slot 0 is drawn at the bottom and slot 1 at the top. redAtBottom decides which colour each gets,
// and every plate, match box and ink follows from it, with white ink on red and black on green, so
// one flag swaps the whole frame.
void ZANGame::DrawCribbage()
{
    const bool red = redAtBottom();
    const int bottomInk = red ? kWhite : kBlack;
    const int topInk = red ? kBlack : kWhite;

    DrawPic(pic(PIC_TABLE), 4, 0);
    DrawPic(pic(red ? PIC_PLATE_RED : PIC_PLATE_GREEN), 173, 437);
    DrawPic(pic(red ? PIC_PLATE_GREEN : PIC_PLATE_RED), 173, 0);

    SetFont(QStringLiteral("Tahoma"), 14, true, false, false);
    if (playerNames[0]) {
        SetForegroundColor(bottomInk);
        DrawString(nameText(playerNames[0]), 223, 442, 200);
    }
    if (playerNames[1]) {
        SetForegroundColor(topInk);
        DrawString(nameText(playerNames[1]), 223, 5, 200);
    }

    const QPixmap ownBox = pic(red ? PIC_MATCH_BOX_RED : PIC_MATCH_BOX_GREEN);
    const QPixmap otherBox = pic(red ? PIC_MATCH_BOX_GREEN : PIC_MATCH_BOX_RED);
    DrawPic(ownBox, 8, 4);
    DrawPic(otherBox, 648, 4);

    SetFont(QStringLiteral("Tahoma"), 12, true, false, false);
    SetForegroundColor(kWhite);
    DrawString(QString::asprintf("Ver : %d.%d.%d", 5, 3, 0), 50, PicHeight(pic(PIC_VERSION_LABEL)) + 14, 200);

    SetFont(QStringLiteral("Tahoma"), 14, true, false, false);
    // The front peg stops at 121 on screen, whatever the stored score: 124 with a back peg at 118
    // reads "121 - 118". The back peg is shown as stored.
    const auto scoreText = [](int front, int back) {
        return front <= 121 ? QString::asprintf("%d - %d", front, back) : QString::asprintf("121 - %d", back);
    };
    SetForegroundColor(bottomInk);
    DrawString(scoreText(getrealscore(SCORE_OWN), getrealscore(SCORE_OWN_BACK)), 415, 442, 200);
    SetForegroundColor(topInk);
    DrawString(scoreText(getrealscore(SCORE_OPPONENT), getrealscore(SCORE_OPPONENT_BACK)), 415, 6, 200);

    SetForegroundColor(bottomInk);
    DrawStringCentered(QString::number(getrealscore(SCORE_OWN_MATCH)), 8, 25, PicWidth(ownBox));
    SetForegroundColor(topInk);
    DrawStringCentered(QString::number(getrealscore(SCORE_OPPONENT_MATCH)), 648, 25, PicWidth(otherBox));

    const int iconY[2] = {443, 4};
    for (int slot = 0; slot < 2; ++slot) {
        if (playerIcons[slot].isNull())
            continue;
        SetForegroundColor(kWhite);
        FillRectangle(189, iconY[slot] + 1, 22, 22);
        SetForegroundColor(kBlack);
        DrawRectangle(188, iconY[slot], 24, 24);
        DrawPic(playerIcons[slot], 190, iconY[slot] + 2);
    }

    const QPixmap marker = pic(PIC_TURN_MARKER);
    const int phase = record.myPhase;
    const int other = record.opponentPhase;
    // The marker at y 360 is the own side's, at y 50 the opponent's. During the cut and the
    // discard it stands on the own side whether or not a turn is pending. In the show the two
    // later tests take over, and both markers may be up at once: with neither side ready for the
    // next deal, each still has something to do. An opponent who is ready gets none.
    if (record.turnPending || phase == PHS_CUT || phase == PHS_CUTSHOWN || phase == PHS_DISCARD)
        DrawPic(marker, 459, 360);
    else if (!(other == PHS_SHOW && record.opponentNextDealReady))
        DrawPic(marker, 459, 50);
    if (phase == PHS_SHOW && !record.myNextDealReady)
        DrawPic(marker, 459, 360);
    if (other == PHS_SHOW && !record.opponentNextDealReady)
        DrawPic(marker, 459, 50);

    // What the later steps draw with unless they set their own.
    SetForegroundColor(0x00AC00);
    SetPenSize(2);
    SetFont(QStringLiteral("Tahoma"), 14, true, false, false);
}

void ZANGame::DrawMyCards()
{
    // Bounds the loop at eight slots, whatever count the record carries.
    const int n = qMin<int>(record.myCardCount, 8);
    const int w = PicWidth(cardPics[0]);
    const bool faces = ownSeat > 0 || watchersSeeHands;
    for (int i = 0; i < n; ++i) {
        const uint8_t card = record.myHand[i];
        if (card == kNoCard)
            continue;
        // Centres the row on x 346. Cards stand 22 apart, so n of them cover 22 * (n - 1) + w.
        // With six cards and a picture 70 wide that is 180, half is 90, and the first card starts
        // at 256. An empty slot still counts in the width and leaves a gap, so the other cards
        // keep their places.
        const int x = 346 + 22 * i - (22 * n - 22 + w) / 2;
        // Faces are for a seated player, or for a watcher when watchersSeeHands is set. The backs
        // are drawn before raising and dimming are looked at, so a hidden hand gives nothing away
        // by either.
        if (!faces) {
            DrawPic(pic(PIC_CARD_BACK), x, 323);
            continue;
        }
        // A selected card is drawn 10 higher. Only the first six slots can be raised, and for a
        // watcher none are.
        const bool raised = ownSeat > 0 && i < 6 && record.selected[i];
        const int y = raised ? 313 : 323;
        DrawNCatchPic(card, x, y, raised ? 0 : 1, i);
        // Dims the cards that would carry the count past 31. At 25 a seven makes 32 and is dimmed,
        // while a six makes exactly 31 and stays bright. Without a pending turn nothing is dimmed.
        if (record.turnPending && record.peggingCount + CardMeld_CardPoints(card) > 31)
            DrawPic(pic(PIC_DIMMED), x, y);
    }
}

// Reads only the number of cards, not their values, so backs appear even for a watcher who may see
// the own side's hand.
void ZANGame::DrawMyOpponentsCards()
{
    const int n = qMin<int>(record.opponentCardCount, 8);
    const int w = PicWidth(cardPics[0]);
    const QPixmap back = pic(PIC_SMALL_BACK);
    for (int i = 0; i < n; ++i)
        DrawPic(back, int(11 * i + 346 - (w + 11 * (n - 1)) / 2.0), 39);
}

void ZANGame::DrawDeckNTableCards()
{
    if (record.deckCount != 0)
        DrawPic(pic(PIC_CARD_BACK), 49, 182);
    // Without a start card neither the total nor the played cards are drawn. This works because
    // settleRecordForDrawing, earlier in the same repaint, supplies the card as soon as the first
    // pile slot is filled.
    if (record.starterCard == 0)
        return;

    const int phase = record.myPhase;
    // The opponent's phase is tested as well, so the start card stays face up when that side has
    // reached the show first. The face goes over the card back drawn above, at the same spot.
    if (phase == PHS_PLAY || phase == PHS_PLAYWAIT || phase == PHS_SHOW || record.opponentPhase == PHS_SHOW) {
        const int w = PicWidth(pic(PIC_CARD_BACK));
        SetForegroundColor(kWhite);
        FillRectangle(49, 162, w, 20);
        SetForegroundColor(kBlack);
        DrawRectangle(49, 162, w, 20);
        SetFont(QStringLiteral("Tahoma"), 10, true, false, false);
        DrawStringCentered(QStringLiteral("Start Card"), 49, 179, w);
        DrawNCatchPic(record.starterCard, 49, 182, 2, 0);
        SetForegroundColor(kWhite);
        FillRectangle(49, 290, w, 20);
        SetForegroundColor(kBlack);
        DrawRectangle(49, 290, w, 20);
        SetFont(QStringLiteral("Tahoma"), 12, true, false, false);
        DrawStringCentered(QString::asprintf("Total : %d", record.peggingCount), 49, 307, w);
    }
    if (phase != PHS_SHOW) {
        for (int i = 0; i < 8; ++i) {
            const uint8_t card = record.peggingPile[i];
            if (card == kNoCard)
                continue;
            const int x = 149 + 22 * i;
            // The two factors switch the offset: with staggering at 1, a card from the own side
            // lies at y 218 and the opponent's at 208. At 0 all lie in one line.
            const int y = 208 + 10 * record.pileByOwn[i] * staggerOwnPlayed;
            DrawNCatchPic(card, x, y, 3, i);
            // Dims the slots before peggingStart: a start of 3 dims slots 0, 1 and 2.
            if (i < record.peggingStart)
                DrawPic(pic(PIC_DIMMED), x, y);
        }
    }
}

// ------------------------------------------------------------ the overlays

void ZANGame::DrawNCatchPic(unsigned char card, int x, int y, int site, int index)
{
    // Keeps a bad value in the record from reading past the end of cardPics; it goes to the chat
    // as site, card and index instead. The site tells the caller: 0 a raised and 1 a level card of
    // the own hand, 2 the start card, 3 the played cards, 4 and 5 the cut cards, 6 and 7 the show
    // hands, 8 the crib. A new caller needs a number of its own.
    if (card < kCardPictures) {
        DrawPic(cardPics[card], x, y);
        return;
    }
    AddChat(QStringLiteral("Error Report "),
            QStringLiteral("Please Screen Capture this error and send it into ") + QLatin1String(SupportAddress)
                + QStringLiteral(":\n") + QString::asprintf(" %d - %d - %d", site, int(card), index));
}

void ZANGame::DrawOptionBoard()
{
    SetForegroundColor(kWhite);
    FillRectangle(146, 130, 440, 250);
    SetForegroundColor(kBlack);
    DrawRectangle(146, 130, 440, 250);
    DrawRectangle(151, 135, 430, 240);
    SetFont(QStringLiteral("Tahoma"), 18, true, false, false);
    SetForegroundColor(0x363E90);
    DrawStringCentered(QStringLiteral("Opening Cribbage Options"), 146, 160, 440);

    SetForegroundColor(kBlack);
    SetFont(QStringLiteral("Tahoma"), 14, true, false, false);
    // The runs of spaces leave room for the radio pictures placed at fixed points further down. A
    // change of wording, font or size here means moving those marks as well.
    DrawString(QStringLiteral("    Skunk Enabled"), 168, 171, 400);
    DrawString(QStringLiteral("    Double Skunk Enabled"), 168, 190, 400);
    DrawString(QStringLiteral("Points :         61         121"), 166, 212, 400);
    DrawString(QStringLiteral("    Set up as Stakes (2 pt Game, 3 pt Skunk)"), 169, 234, 400);
    DrawString(QStringLiteral("    Set up as Regular (1pt Game, 2pt Skunk)"), 169, 256, 400);
    DrawString(QStringLiteral("Match Length : "), 166, 280, 400);
    DrawString(QStringLiteral("Timer  :         Off            1 min        2 min         3 min"), 166, 302, 400);

    const uint32_t flags = record.optionFlags;
    const bool timer = flags & OPT_MOVETIMER;
    const int minutes = record.moveTimerMinutes;
    const auto mark = [this](bool on, int x, int y) { DrawPic(pic(on ? PIC_RADIO_ON : PIC_RADIO_OFF), x, y); };
    mark(flags & OPT_SKUNK, 166, 167);
    mark(flags & OPT_DOUBLESKUNK, 166, 187);
    mark(flags & OPT_STAKES, 166, 231);
    mark(!(flags & OPT_STAKES), 166, 253);
    // Each choice is compared with the record by itself, so a points value other than 61 or 121
    // leaves both marks off.
    mark(record.pointsToWin == 61, 233, 209);
    mark(record.pointsToWin == 121, 294, 209);
    mark(!timer, 235, 300);
    // The minutes count only while the timer flag is set: with the flag clear and a stored value
    // of 2, only "Off" is marked.
    mark(timer && minutes == 1, 301, 300);
    mark(timer && minutes == 2, 368, 300);
    mark(timer && minutes == 3, 441, 300);
    DrawPic(pic(PIC_START_GAME), 286, 319);
    DrawAskNumVal2();
}

void ZANGame::DrawAskNumVal2()
{
    // In whatever font was set last: the option board's.
    SetForegroundColor(kBlack);
    DrawString(QString::asprintf("%5d", getrealscore(SCORE_MATCH_TARGET)), 279, 280, 100);
    DrawPic(pic(PIC_ARROW_DOWN), 321, 285);
    DrawPic(pic(PIC_ARROW_UP), 321, 274);
}

void ZANGame::DrawGameCard()
{
    SetFont(QStringLiteral("Tahoma"), 14, true, false, false);
    SetForegroundColor(kWhite);
    FillRectangle(298, 160, 180, 180);
    SetForegroundColor(kBlack);
    DrawRectangle(298, 160, 180, 180);
    DrawRectangle(303, 165, 170, 170);
    DrawStringCentered(QStringLiteral("Cut Cards"), 298, 183, 170);
    SetFont(QStringLiteral("Tahoma"), 14, false, false, false);
    DrawStringCentered(QStringLiteral("Yours"), 298, 200, 90);
    DrawStringCentered(QStringLiteral("Opponent"), 383, 200, 80);
    // A cut card of 0 means no cut yet, which is how Cards_NewDeal leaves both sides. The empty
    // mark here is 0, not kNoCard.
    if (record.myCutCard != 0)
        DrawNCatchPic(record.myCutCard, 308, 200, 4, 0);
    if (record.opponentCutCard != 0)
        DrawNCatchPic(record.opponentCutCard, 388, 200, 5, 0);
    const QPixmap cut = pic(PIC_CUT_CARDS);
    const QPixmap go = pic(PIC_CONTINUE);
    // Both buttons are placed by their right and bottom edges, so a picture of another size stays
    // in the corner. One of 60 by 20 would start at 328, 310 and end at 388, 330.
    DrawPic(cut, 388 - PicWidth(cut), 330 - PicHeight(cut));
    DrawPic(go, 468 - PicWidth(go), 330 - PicHeight(go));
}

void ZANGame::DrawMessageBox()
{
    if (contrastBackgrounds) {
        DrawPic(pic(PIC_POINTS_PANEL), 130, 90);
        DrawPic(pic(PIC_POINTS_PANEL), 310, 90);
    }
    const auto list = [this](const char (*lines)[kLineSize], int count, int headX, int lineX) {
        SetForegroundColor(contrastBackgrounds ? kBlack : kWhite);
        SetFont(QStringLiteral("Tahoma"), 11, true, false, false);
        count = qMin(count, kPegLines);
        for (int i = 0; i < count; ++i) {
            if (lines[i][0] == 0)
                continue;
            if (i == 0)
                DrawStringCentered(lineText(lines[0]), headX, 109, 175);
            else
                DrawString(lineText(lines[i]), lineX, 96 + 12 * i, 200);
        }
    };
    list(record.myPegLines, record.myPegLineCount, 130, 135);
    list(record.opponentPegLines, record.opponentPegLineCount, 310, 315);
}

void ZANGame::DrawShowCards()
{
    // The dealer's hand is drawn lower, just above the crib, and the other hand at the top, so
    // reading downwards follows the order in which cribbage counts them: non-dealer, dealer, crib.
    const bool ownDeal = record.opponentIsDealer == 0;
    const int yOwn = ownDeal ? 182 : 59;
    const int yOpp = ownDeal ? 59 : 182;

    for (int i = 0; i < qMin<int>(record.myShowCount, 8); ++i) {
        if (record.myShowHand[i] != kNoCard)
            DrawNCatchPic(record.myShowHand[i], 140 + 22 * i, yOwn, 6, i);
    }
    for (int i = 0; i < qMin<int>(record.opponentShowCount, 8); ++i) {
        if (record.opponentShowHand[i] != kNoCard)
            DrawNCatchPic(record.opponentShowHand[i], 140 + 22 * i, yOpp, 7, i);
    }
    SetFont(QStringLiteral("Tahoma"), 12, true, false, false);
    SetForegroundColor(kWhite);
    DrawString(nameText(playerNames[0]), 140, yOwn - 15, 200);
    DrawString(nameText(playerNames[1]), 140, yOpp - 15, 200);
    DrawString(QStringLiteral("Crib"), 140, 290, 200);

    for (int k = 0; k < 4; ++k) {
        const uint8_t card = record.crib[k];
        // Both 0 and kNoCard stand for an empty crib slot.
        if (card == kNoCard || card == 0)
            continue;
        // Ownership is found by card value, since the slot does not say who laid the card. This is
        // enough because Cards_InitializeDeck gives each card in the deck its own value.
        const bool own = card == record.myCribPair[0] || card == record.myCribPair[1];
        DrawNCatchPic(card, 140 + 22 * k, own ? 305 + 10 * staggerOwnCrib : 305, 8, k);
    }

    const int ink = contrastBackgrounds ? kBlack : kWhite;
    SetForegroundColor(ink);
    if (contrastBackgrounds)
        DrawPic(pic(PIC_SHOW_PANEL), 280, 43);

    const auto list = [this, ink](const char (*lines)[kLineSize], int count, int y) {
        SetForegroundColor(ink);
        SetFont(QStringLiteral("Tahoma"), 10, true, false, false);
        count = qMin(count, kShowLines);
        // The step of y sits in the loop header so that it also runs on continue; an empty line
        // leaves a blank row of 10 rather than pulling the rest up.
        for (int i = 0; i < count; ++i, y += 10) {
            if (lines[i][0] == 0)
                continue;
            const QString text = lineText(lines[i]);
            // Result lines are recognised by their wording alone. Whoever changes the text written
            // into the show lines has to keep " won" or "AND ", or change this test too.
            if (text.contains(QLatin1String(" won")) || text.contains(QLatin1String("AND "))) {
                SetFont(QStringLiteral("Tahoma"), 10, true, false, true);
                SetForegroundColor(contrastBackgrounds ? kRed : kWhite);
                DrawString(text, 288, y, 200);
                SetFont(QStringLiteral("Tahoma"), 10, true, false, false);
            } else {
                DrawString(text, 288, y, 200);
            }
        }
    };
    // Each list starts beside the cards it belongs to: A at the own hand, B at the opponent's,
    // both moving with the deal, and C at the crib, which stays put.
    list(record.showLinesA, record.showLineCountA, yOwn - 12);
    list(record.showLinesB, record.showLineCountB, yOpp - 12);
    list(record.showLinesC, record.showLineCountC, 293);
}

void ZANGame::DrawMatchOver()
{
    SetForegroundColor(kBoxFill);
    FillRectangle(495, 340, 220, 70);
    SetForegroundColor(kBoxInk);
    DrawRectangle(495, 340, 220, 70);
    DrawRectangle(500, 345, 210, 60);
    SetFont(QStringLiteral("Verdana"), 14, true, false, false);
    // The winner is the one the result names first: by the match points, not
    // the last game's score, which a resignation leaves behind.
    DrawStringCentered(nameText(playerNames[resultLeaderSlot()]), 505, 370, 200);
    DrawStringCentered(QStringLiteral("has won the Match!"), 505, 390, 200);
}

void ZANGame::DrawPlayOptions()
{
    SetForegroundColor(kBoxFill);
    FillRectangle(384, 194, 340, 115);
    SetForegroundColor(kBoxInk);
    DrawRectangle(384, 194, 340, 115);
    DrawRectangle(389, 199, 330, 105);
    SetFont(QStringLiteral("Verdana"), 12, false, false, false);
    const auto row = [this](const QString& text, int y, bool on) {
        DrawString(text, 414, y, 400);
        DrawPic(pic(on ? PIC_RADIO_ON : PIC_RADIO_OFF), 394, y);
    };
    row(QStringLiteral("Show Points awarded during Play "), 204, showPlayPoints);
    // The stagger settings are numbers rather than flags because the drawing multiplies its 10
    // pixel offset by them; 1 is on.
    row(QStringLiteral("Stagger own cards played"), 224, staggerOwnPlayed == 1);
    row(QStringLiteral("Stagger own cards in Crib during the show"), 244, staggerOwnCrib == 1);
    row(QStringLiteral("Show contrasting background when"), 264, contrastBackgrounds);
    // Second line of the option above, drawn without row so that it gets no mark of its own.
    DrawString(QStringLiteral(" viewing Points during play"), 414, 279, 400);
}

// ------------------------------------------------------------ the notices

void ZANGame::CenterBox(const char* text)
{
    // A full repaint first removes an earlier notice, then the box goes on top. The box is not
    // part of the record, so the next MainDraw2 takes it away again.
    MainDraw2();
    SetPenSize(2);
    SetForegroundColor(0x616161);
    // The shadow: the same rectangle 5 to the right and 5 down, painted first so that the box
    // covers all but its edge.
    FillRectangle(270, 280, 280, 25);
    SetForegroundColor(0xE2FFFF);
    FillRectangle(265, 275, 280, 25);
    SetForegroundColor(kBlack);
    SetPenSize(2);
    DrawRectangle(265, 275, 280, 25);
    SetFont(QStringLiteral("Verdana"), 10, true, false, false);
    SetForegroundColor(0x191919);
    const QString line = QString::fromUtf8(text ? text : "");
    DrawStringCentered(line, 265, 293, 280);
    noticeLines = QStringList{line};
    UpdateScreen();
}

void ZANGame::CenterBox2(const char* line1, const char* line2)
{
    MainDraw2();
    SetPenSize(2);
    SetForegroundColor(0x616161);
    FillRectangle(280, 312, 280, 85);
    SetForegroundColor(0xE2FFFF);
    FillRectangle(275, 307, 280, 85);
    SetForegroundColor(kBlack);
    SetPenSize(2);
    DrawRectangle(275, 307, 280, 85);
    SetFont(QStringLiteral("Verdana"), 14, true, false, false);
    const QString first = QString::fromUtf8(line1 ? line1 : "");
    DrawStringCentered(first, 275, 345, 280);
    noticeLines = QStringList{first};
    // Only a null second line is left out. An empty one still adds an entry to noticeLines, unlike
    // in paintPrompt.
    if (line2) {
        const QString second = QString::fromUtf8(line2);
        DrawStringCentered(second, 275, 370, 280);
        noticeLines.append(second);
    }
    UpdateScreen();
}

// Paints over the canvas as it stands, without the full repaint that CenterBox and CenterBox2
// begin with.
void ZANGame::PromptUser(const char* line1, const char* line2)
{
    paintPrompt(line1, line2);
    UpdateScreen();
}

// Called from within MainDraw2, so neither this nor paintPrompt may call MainDraw2, which would
// recurse without end. The screen update is left to the caller for the same reason: the repaint
// ends with one. Its lines are set after MainDraw2 has cleared noticeLines, so they are still
// there when the repaint is done.
void ZANGame::paintTimeoutQuestion()
{
    paintPrompt("Your opponent has timed out", "Take Win?");
    DrawPic(pic(PIC_TIMEOUT_ANSWERS), 324, 333);
}

void ZANGame::paintPrompt(const char* line1, const char* line2)
{
    SetForegroundColor(kBlack);
    FillRectangle(290, 280, 200, 90);
    SetForegroundColor(0x4E4E4E);
    FillRectangle(292, 282, 200, 90);
    SetForegroundColor(kWhite);
    SetPenSize(3);
    DrawRectangle(292, 280, 200, 90);
    SetFont(QStringLiteral("Verdana"), 11, true, false, false);
    const QString first = QString::fromUtf8(line1 ? line1 : "");
    DrawStringCentered(first, 290, 302, 200);
    noticeLines = QStringList{first};
    // A null and an empty second line are treated alike: neither is drawn or added to noticeLines.
    if (line2 && *line2) {
        const QString second = QString::fromUtf8(line2);
        DrawStringCentered(second, 290, 322, 200);
        noticeLines.append(second);
    }
}

void ZANGame::Do_TimeOutWin()
{
    tookTimeOutWin = true;
    // The notice repaints the table, and that repaint still runs under the phase the game was in.
    // Setting PHS_STOPPED first would change what is drawn beneath the notice.
    paintTimeOutNotice(true);
    record.myPhase = PHS_STOPPED;
}

void ZANGame::Do_TimeOutLoss()
{
    paintTimeOutNotice(false);
    record.myPhase = PHS_STOPPED;
}

void ZANGame::paintTimeOutNotice(bool won)
{
    // Has to come first: it would paint over the box and clear the lines stored at the end.
    MainDraw2();
    const int x = won ? 289 : 229;
    const int width = won ? 220 : 320;
    const QString first = won ? QStringLiteral("Your opponent timed out") : QStringLiteral("You have timed out");
    const QString second =
        won ? QStringLiteral("And you took the win") : QStringLiteral("And your opponent took the win");
    SetForegroundColor(0x80FFFF);
    FillRectangle(x, 30, width, 60);
    SetForegroundColor(kBlack);
    DrawRectangle(x, 30, width, 60);
    DrawRectangle(x + 5, 35, width - 10, 50);
    SetFont(QStringLiteral("Tahoma"), 14, true, false, false);
    DrawStringCentered(first, x, 55, width);
    DrawStringCentered(second, x, 75, width);
    noticeLines = QStringList{first, second};
    UpdateScreen();
}

// The hand history in a box: one line of six cards per dealt hand.
void ZANGame::WriteHands()
{
    QString text;
    static const char suits[4] = {'C', 'D', 'H', 'S'};
    // Slot savedHandCount itself is included, so a count of 0 already writes one line. The second
    // test keeps the index inside the array when the count reaches its size.
    for (int i = 0; i <= savedHandCount && i < kSavedHands; ++i) {
        for (int k = 0; k < 6; ++k) {
            // The remainder keeps the value between 0 and 53; cards in the deck start at 2, with
            // four suits to each rank.
            const int m = savedHands[i][k] % 54;
            // The mask picks the suit: card 2 gives C, 3 D, 4 H, 5 S and 6 C again. It also keeps
            // the index in range below 2, where m - 2 is negative: 0 gives -2 & 3, which is 2.
            const char suit = suits[(m - 2) & 3];
            QString card;
            // Ranks up to ten are numbers, the rest letters. Card 6 gives 4 / 4 + 1, so "2C"; card
            // 41 gives 39 / 4 + 1, so "10S"; card 42 gives 40 / 4 - 10 = 0, so "JC"; card 53 gives
            // 2, so "KS".
            if (m - 2 < 40)
                card = m < 6 ? QString::asprintf("A%c", suit) : QString::asprintf("%d%c", (m - 2) / 4 + 1, suit);
            else
                card = QString::asprintf("%c%c", "JQK"[qBound(0, (m - 2) / 4 - 10, 2)], suit);
            text += card;
            if (k < 5)
                text += QLatin1Char(',');
        }
        text += QLatin1Char('\n');
    }
    MsgBox(text, QStringLiteral("Hand History"), 2);
}
