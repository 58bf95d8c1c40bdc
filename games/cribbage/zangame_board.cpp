// The peg board with both sides' front and back pegs, the crib beside the
// dealer, the option summary and the Send to Crib button.

#include "zangame.h"

namespace {

// The two bends of the track, holes s = 36..40 and s = 76..80: x then y.
const int kTopBendOwn[2][5] = {{509, 524, 553, 582, 597}, {85, 63, 53, 63, 85}};
const int kTopBendOther[2][5] = {{537, 544, 553, 563, 569}, {90, 83, 80, 83, 90}};
const int kBottomBendOwn[2][5] = {{599, 607, 615, 624, 631}, {375, 382, 385, 382, 375}};
const int kBottomBendOther[2][5] = {{572, 586, 616, 644, 659}, {380, 402, 411, 402, 379}};

} // namespace

bool ZANGame::pegHole(int s, bool own, bool front, int* x, int* y)
{
    if (s < 0)
        return false;
    if (s == 0) {
        *x = own ? 507 : 533;
        *y = front ? 401 : 390;
    } else if (s <= 35) {
        *x = own ? 507 : 533;
        *y = 372 - 7 * s - 4 * ((s - 1) / 5);
    } else if (s <= 40) {
        const auto& bend = own ? kTopBendOwn : kTopBendOther;
        *x = bend[0][s - 36];
        *y = bend[1][s - 36];
    } else if (s <= 75) {
        *x = own ? 596 : 570;
        *y = 7 * s - 185 + 4 * ((s - 41) / 5);
    } else if (s <= 80) {
        const auto& bend = own ? kBottomBendOwn : kBottomBendOther;
        *x = bend[0][s - 76];
        *y = bend[1][s - 76];
    } else if (s <= 121) {
        *x = own ? 633 : 659;
        *y = 931 - 7 * s - 4 * ((s - 81) / 5);
    } else {
        // Beyond the last hole the front peg stays in it; a back peg there
        // cannot happen in a game and is not drawn.
        if (!front)
            return false;
        *x = own ? 633 : 659;
        *y = 52;
    }
    return true;
}

void ZANGame::DrawCribbageBoard()
{
    const QPixmap ownPeg = pic(redAtBottom() ? PIC_PEG_RED : PIC_PEG_GREEN);
    const QPixmap otherPeg = pic(redAtBottom() ? PIC_PEG_GREEN : PIC_PEG_RED);
    DrawPic(pic(PIC_BOARD), 495, 41);
    const struct
    {
        int slot;
        bool own;
        bool front;
    } pegs[4] = {{SCORE_OWN, true, true},
                 {SCORE_OPPONENT, false, true},
                 {SCORE_OWN_BACK, true, false},
                 {SCORE_OPPONENT_BACK, false, false}};
    for (const auto& peg : pegs) {
        int x = 0;
        int y = 0;
        if (pegHole(getrealscore(peg.slot), peg.own, peg.front, &x, &y))
            DrawPic(peg.own ? ownPeg : otherPeg, x, y);
    }
}

void ZANGame::DrawCribStore()
{
    int top = 0;
    if (record.opponentIsDealer == 0)
        top = 358;
    else if (record.opponentIsDealer == 1)
        top = 64;
    else
        return;
    const QPixmap back = pic(PIC_SMALL_BACK);
    const int w = PicWidth(back);
    const int h = PicHeight(back);
    SetForegroundColor(0xFFFFFF);
    FillRectangle(60, top, w - 1, h + 17);
    SetForegroundColor(0x0000FF);
    DrawRectangle(60, top, w - 1, h + 17);
    SetFont(QStringLiteral("Tahoma"), 10, false, false, false);
    SetForegroundColor(0x000000);
    DrawStringCentered(QStringLiteral("CRIB"), 60, top + 36, w);
    for (int k = 0; k < 4; ++k) {
        const uint8_t card = record.crib[k];
        if (card != 0 && card != kNoCard)
            DrawPic(back, 59, top - 1 + 6 * k);
    }
}

void ZANGame::DrawOptions()
{
    SetForegroundColor(0x5AB7E5);
    FillRectangle(583, 435, 141, 37);
    SetForegroundColor(0x000000);
    DrawRectangle(583, 435, 141, 37);
    SetFont(QStringLiteral("Tahoma"), 11, true, false, false);
    const uint32_t flags = record.optionFlags;
    const int target = getrealscore(SCORE_MATCH_TARGET);
    DrawString((flags & OPT_STAKES) ? QString::asprintf("GL : %d %d Stake", record.pointsToWin, target)
                                    : QString::asprintf("GL : %d MaxM : %d", record.pointsToWin, target),
               585, 439, 140);
    DrawString(QLatin1String((flags & OPT_SKUNK) ? "SK on " : "SK off ")
                   + QLatin1String((flags & OPT_DOUBLESKUNK) ? "DSK on " : "DSK off ")
                   + QLatin1String((flags & OPT_MOVETIMER) ? "Tmr on" : "Tmr off"),
               585, 452, 140);
}

// The button's withdrawal in the play is settled before the painting
// (settleRecordForDrawing); here it is only shown while the bit holds.
void ZANGame::DrawCribButtons()
{
    if (record.myButtons & BUTTON_CRIB)
        DrawPic(pic(PIC_TO_CRIB), 291, 284);
}
