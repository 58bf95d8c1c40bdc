/*
 * Works out from the drawing calls of the last repaint which controls a member could press.
 * shown() takes the record's own phase, computes where the canvas puts each candidate picture and
 * where a member would click it, and keeps those that drawn() finds uncovered at that point.
 * moveShown() reads the resulting list together with the same record and decides whether it lets
 * the match go on, so both need the same game and a repaint made after its last change.
 */
#include "tablecontrols.h"

#include "testhost.h"
#include "zangame.h"

#include <QPixmap>
#include <QRect>

#include <algorithm>

namespace controls {

QString name(Kind kind)
{
    switch (kind) {
    case OptionsOk: return QStringLiteral("Start Game");
    case Deck: return QStringLiteral("the deck");
    case Continue: return QStringLiteral("Continue");
    case ToCrib: return QStringLiteral("Send to Crib");
    case HandCard: return QStringLiteral("a card");
    case NextDeal: return QStringLiteral("the next deal");
    case TakeWin: return QStringLiteral("take the win");
    case WaitOn: return QStringLiteral("wait on");
    }
    return QString();
}

bool drawn(const TestHost& host, const QPixmap& picture, QPoint at, QPoint click)
{
    if (picture.isNull() || !QRect(at, picture.size()).contains(click))
        return false;
    const QList<DrawCall>& calls = host.draws;
    int last = -1;
    // The search runs from the end, so the latest drawing of the picture at this place counts and
    // whatever was painted before it cannot hide it.
    for (int i = calls.size() - 1; i >= 0 && last < 0; --i) {
        const DrawCall& d = calls.at(i);
        if (d.op == QLatin1String("pic") && d.picture == picture.cacheKey() && d.args.size() >= 2
            && QPoint(d.args[0], d.args[1]) == at)
            last = i;
    }
    if (last < 0)
        return false;
    // Pictures and filled boxes painted later hide what lies under them.
    for (int i = last + 1; i < calls.size(); ++i) {
        const DrawCall& d = calls.at(i);
        // Any other kind of call leaves this rectangle null, which contains no point, so a text or
        // a line does not count as a cover.
        QRect over;
        if (d.op == QLatin1String("pic") && d.args.size() >= 2)
            over = QRect(QPoint(d.args[0], d.args[1]), d.size);
        else if (d.op == QLatin1String("fill") && d.args.size() >= 4)
            over = QRect(d.args[0], d.args[1], d.args[2], d.args[3]);
        if (over.contains(click))
            return false;
    }
    return true;
}

namespace {

// The picture's centre, where a member presses a button.
QPoint centre(const QPixmap& p, QPoint at)
{
    return at + QPoint(p.width() / 2, p.height() / 2);
}

} // namespace

QList<Control> shown(const ZANGame& g, const TestHost& host)
{
    QList<Control> list;
    const GameStateRecord& r = g.record;
    const auto button = [&](Kind kind, int id, QPoint at, QPoint click) {
        if (drawn(host, g.pic(id), at, click))
            list.append(Control{kind, click});
    };
    // Some pictures are placed by their bottom right corner: one of 100 by 30 with the corner
    // 388,330 has its top left at 288,300.
    const auto placed = [&](int id, QPoint bottomRight) {
        const QPixmap p = g.pic(id);
        return bottomRight - QPoint(p.width(), p.height());
    };
    switch (r.myPhase) {
    case PHS_OPTIONS: {
        const QPoint at(286, 319);
        button(OptionsOk, PIC_START_GAME, at, centre(g.pic(PIC_START_GAME), at));
        break;
    }
    case PHS_CUT: {
        const QPoint at = placed(PIC_CUT_CARDS, QPoint(388, 330));
        button(Deck, PIC_CUT_CARDS, at, centre(g.pic(PIC_CUT_CARDS), at));
        break;
    }
    case PHS_CUTSHOWN: {
        const QPoint at = placed(PIC_CONTINUE, QPoint(468, 330));
        button(Continue, PIC_CONTINUE, at, centre(g.pic(PIC_CONTINUE), at));
        break;
    }
    case PHS_TIMEOUTOFFER:
        button(TakeWin, PIC_TIMEOUT_ANSWERS, QPoint(324, 333), QPoint(350, 340));
        button(WaitOn, PIC_TIMEOUT_ANSWERS, QPoint(324, 333), QPoint(420, 340));
        break;
    case PHS_SHOW: {
        // The match is tested first because it outranks the game: with both flags set the button
        // looked for is the new match.
        const int id = r.matchOver ? PIC_NEW_MATCH : r.gameOver ? PIC_NEXT_GAME : PIC_NEXT_DEAL;
        const QPoint at(339, 405);
        button(NextDeal, id, at, centre(g.pic(id), at));
        break;
    }
    case PHS_DISCARD:
    case PHS_PLAY: {
        const bool discard = r.myPhase == PHS_DISCARD;
        if (discard) {
            const QPoint at(291, 284);
            button(ToCrib, PIC_TO_CRIB, at, centre(g.pic(PIC_TO_CRIB), at));
        }
        // The fan of the hand, each card showing its strip of 22 columns
        // and the last one whole; a selected card stands ten pixels higher.
        const int n = std::min(int(r.myCardCount), 6);
        const int w = g.cardPics[0].width();
        for (int i = 0; i < n; ++i) {
            const uint8_t card = r.myHand[i];
            if (!ZANGame::isCard(card))
                continue;
            // In the play a card that would pass 31 is no control: at a count of 25 a six is kept
            // (31) and a seven is left out (32).
            if (!discard && ZANGame::CardMeld_CardPoints(card) + r.peggingCount > 31)
                continue;
            // The fan is centred on column 346. With six cards of width 72 it is 5 * 22 + 72 = 182
            // wide, so the first stands at 255 and the last at 365.
            const QPoint at(346 + 22 * i - (22 * n - 22 + w) / 2, r.selected[i] ? 313 : 323);
            // Column 11 is the middle of the 22 columns the next card leaves free, and row 373 is
            // the same for raised and lowered cards.
            const QPoint click(at.x() + 11, 373);
            if (drawn(host, g.cardPics[card], at, click))
                list.append(Control{HandCard, click, i});
        }
        break;
    }
    default:
        break;
    }
    return list;
}

bool moveShown(const ZANGame& g, const QList<Control>& shown)
{
    const GameStateRecord& r = g.record;
    int cards = 0;
    bool crib = false;
    bool other = false;
    for (const Control& c : shown) {
        if (c.kind == HandCard)
            ++cards;
        else if (c.kind == ToCrib)
            crib = true;
        else
            other = true;
    }
    switch (r.myPhase) {
    case PHS_DISCARD:
        // The crib button alone is not enough, since two cards have to be given.
        return crib && cards >= 2;
    case PHS_PLAY:
        return r.turnPending && cards > 0;
    case PHS_SHOW:
        // The button may still be drawn after the own request, but pressing it again would not
        // move the match.
        return other && !r.myNextDealReady;
    default:
        return other;
    }
}

} // namespace controls
