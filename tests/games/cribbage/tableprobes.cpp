/*
 * Compares what a view shows with what the game's record says it should show. An Expected is a
 * canvas-sized image whose opaque points are known and whose other points are left unchecked;
 * pictures, fills and text ink are put in it in painting order, and later calls replace or forget
 * earlier points. TableView maps each canvas point to the pixel that shows it, either the canvas
 * itself or a scaled screen shot. shown() and absent() compare the two, and the probes for hand,
 * pegs, crib, plates and texts build expectations for them, returning an empty string on success
 * and otherwise a message.
 */
#include "tableprobes.h"

#include "tarrowgame.h"
#include "zangame.h"
#include "zangamehost.h"
#include "zanimageprovider.h"

#include <QPainter>

#include <cmath>

namespace probes {

namespace {

QString colourName(QColor c)
{
    return c.name(QColor::HexRgb);
}

// Each channel is held to the tolerance by itself, so a large difference in one is not made up for
// by the others.
bool near(QColor a, QColor b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

// The colour the view should show for canvas point p, from the known
// canvas points blended into its pixel. Unknown points may weigh up to
// maxUnknown in the blend; *slack is what they can move a channel by, plus
// what the known points allow themselves (a text's point not wholly inked).
bool expectedAt(const TableView& view, const Expected& expected, QPoint p, qreal maxUnknown, TableView::Sample* s,
                QColor* c, int* slack)
{
    const QImage& known = expected.image();
    *s = view.sample(p);
    qreal r = 0, g = 0, b = 0, w = 0;
    int own = 0;
    for (int i = 0; i < s->count; ++i) {
        const QPoint q = s->from[i];
        // A point beyond the canvas edge reads as transparent and so counts as unknown, which
        // happens when a screen pixel at the border blends in what lies outside.
        const QRgb v = known.rect().contains(q) ? known.pixel(q) : 0;
        if (qAlpha(v) != 255)
            continue;
        r += s->weight[i] * qRed(v);
        g += s->weight[i] * qGreen(v);
        b += s->weight[i] * qBlue(v);
        w += s->weight[i];
        own = qMax(own, expected.slack(q));
    }
    // Weights that sample() dropped as too small also count as unknown here, since w sums only the
    // known points that were kept.
    if (w <= 0 || 1 - w > maxUnknown + 1e-9)
        return false;
    *c = QColor(qBound(0, qRound(r / w), 255), qBound(0, qRound(g / w), 255), qBound(0, qRound(b / w), 255));
    *slack = int(std::ceil(255 * (1 - w))) + own;
    return true;
}

// A stroke of a text is two pixels thin, and on the screen blends with what
// lies beside it: a point is read where the known points weigh at least two
// thirds, and shows them when it is as near as the rest allows. Where a
// point shows something else, it differs by at least two thirds of the
// contrast, which for the table's inks on their grounds is more than that.
constexpr qreal kMaxUnknown = 1.0 / 3;

// The known points of an expectation, in rows.
template <class Visit>
void forKnown(const QImage& known, Visit visit)
{
    for (int y = 0; y < known.height(); ++y) {
        // Reading a row as QRgb needs 32 bits a pixel, which holds because Expected makes its
        // image in ARGB32.
        const QRgb* line = reinterpret_cast<const QRgb*>(known.constScanLine(y));
        for (int x = 0; x < known.width(); ++x) {
            if (qAlpha(line[x]) == 255)
                visit(QPoint(x, y));
        }
    }
}

} // namespace

// ------------------------------------------------------------------ views

TableView TableView::canvas(const QImage& canvas)
{
    TableView v;
    v.m_image = canvas.convertToFormat(QImage::Format_ARGB32);
    v.m_canvasSize = canvas.size();
    return v;
}

TableView TableView::screen(const QImage& shot, QPointF origin, qreal scale, QSize canvasSize)
{
    TableView v;
    v.m_image = shot.convertToFormat(QImage::Format_ARGB32);
    v.m_origin = origin;
    v.m_scale = scale;
    v.m_canvasSize = canvasSize;
    v.m_screen = true;
    return v;
}

TableView::Sample TableView::sample(QPoint p) const
{
    Sample s;
    // On the canvas itself a point is its own pixel with full weight, so nothing is blended and
    // only the point's own slack is added.
    if (!m_screen) {
        s.view = p;
        s.count = 1;
        s.from[0] = p;
        s.weight[0] = 1;
        return s;
    }
    // The screen pixel holding the canvas point's centre; the scaling reads
    // the canvas at that pixel's centre and blends the two nearest columns
    // and rows there.
    const QPointF centre = m_origin + (QPointF(p) + QPointF(0.5, 0.5)) * m_scale;
    s.view = QPoint(int(std::floor(centre.x())), int(std::floor(centre.y())));
    // Goes back from the pixel's centre to canvas columns. With scale 1.5 and origin 0, column 1
    // has its centre at 2.25, in pixel 2; that pixel's centre maps to 2.5 / 1.5 - 0.5 = 1.17, so
    // column 1 weighs 0.83 and column 2 weighs 0.17.
    const qreal fx = (s.view.x() + 0.5 - m_origin.x()) / m_scale - 0.5;
    const qreal fy = (s.view.y() + 0.5 - m_origin.y()) / m_scale - 0.5;
    // Rounding down, not towards zero, matters left of the first column's centre: -0.2 must give
    // column -1 with weight 0.2 and column 0 with 0.8.
    const int x0 = int(std::floor(fx));
    const int y0 = int(std::floor(fy));
    const qreal ax = fx - x0;
    const qreal ay = fy - y0;
    const qreal wx[2] = {1 - ax, ax};
    const qreal wy[2] = {1 - ay, ay};
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
            const qreal w = wx[i] * wy[j];
            // A blend of under one per cent moves no channel by more than
            // the tolerance.
            if (w < 0.01)
                continue;
            s.from[s.count] = QPoint(x0 + i, y0 + j);
            s.weight[s.count] = w;
            ++s.count;
        }
    }
    return s;
}

QColor TableView::colour(QPoint viewPoint) const
{
    if (!m_image.rect().contains(viewPoint))
        return QColor();
    return m_image.pixelColor(viewPoint);
}

QString TableView::where(QPoint p) const
{
    QString out = QStringLiteral("canvas %1,%2").arg(p.x()).arg(p.y());
    if (m_screen) {
        const QPoint v = sample(p).view;
        out += QStringLiteral(" (screen %1,%2)").arg(v.x()).arg(v.y());
    }
    return out;
}

// ------------------------------------------------------------ expectations

Expected::Expected(QSize canvasSize, const QString& what)
    : m_what(what)
    , m_image(canvasSize, QImage::Format_ARGB32)
    , m_slack(canvasSize, QImage::Format_Grayscale8)
{
    // Transparent means unknown: until something is put in, no point is checked.
    m_image.fill(Qt::transparent);
    m_slack.fill(0);
}

int Expected::slack(QPoint p) const
{
    return m_slack.rect().contains(p) ? qGray(m_slack.pixel(p)) : 0;
}

void Expected::set(QPoint p, QRgb colour, int slack)
{
    m_image.setPixel(p, colour);
    // The slack is stored as a grey of three equal channels, so that qGray in slack() gives back
    // the same number.
    m_slack.setPixel(p, qRgb(slack, slack, slack));
}

void Expected::picture(const QImage& picture, QPoint at, QRect part)
{
    const QImage pic = picture.convertToFormat(QImage::Format_ARGB32);
    // The part is given in the picture's own coordinates, and `at` is where the picture's corner
    // goes, not the part's. A null part means the whole picture.
    const QRect area = part.isNull() ? pic.rect() : (part & pic.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb v = pic.pixel(x, y);
            const QPoint q = at + QPoint(x, y);
            // Half transparent pixels are left out because their colour depends on what lies
            // below; a point they fall on keeps what was known before.
            if (qAlpha(v) == 255 && m_image.rect().contains(q))
                set(q, v, 0);
        }
    }
}

void Expected::fill(QRect r, QColor c)
{
    const QRect area = r & m_image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            set(QPoint(x, y), c.rgba(), 0);
    }
}

void Expected::ink(const QImage& coverage, QColor c)
{
    for (int y = 0; y < coverage.height() && y < m_image.height(); ++y) {
        for (int x = 0; x < coverage.width() && x < m_image.width(); ++x) {
            // The coverage is white text on black, so any one channel tells how much of the point
            // is inked.
            const int covered = qRed(coverage.pixel(x, y));
            if (covered >= kInked)
                set(QPoint(x, y), c.rgba(), 255 - covered);
        }
    }
}

void Expected::forgetAround(const QImage& coverage, int radius, int above)
{
    for (int y = 0; y < coverage.height(); ++y) {
        for (int x = 0; x < coverage.width(); ++x) {
            // Clears a square around each point with more ink than `above`; radius 1 gives 3 by 3
            // points. It also clears ink put in before, so a text's own ink has to be added after
            // this call.
            if (qRed(coverage.pixel(x, y)) > above)
                forget(QRect(x - radius, y - radius, 2 * radius + 1, 2 * radius + 1));
        }
    }
}

void Expected::forget(QRect r)
{
    // Filling with a transparent colour makes the points unknown again and also resets their slack
    // to 0.
    fill(r, Qt::transparent);
}

void Expected::keepOnly(QRect r)
{
    const QRect all = m_image.rect();
    // Clears four bands: above and below over the whole width, then left and right in the rows of
    // r alone. Where r touches the canvas edge the band has no size and clears nothing.
    forget(QRect(all.left(), all.top(), all.width(), r.top() - all.top()));
    forget(QRect(all.left(), r.bottom() + 1, all.width(), all.bottom() - r.bottom()));
    forget(QRect(all.left(), r.top(), r.left() - all.left(), r.height()));
    forget(QRect(r.right() + 1, r.top(), all.right() - r.right(), r.height()));
}

QImage textCoverage(const TextSpec& spec, QSize canvasSize)
{
    // The program's own painter writes the text in white on a black canvas
    // of a table of the probe's own.
    ZANImageProvider provider;
    ZANGameHost painter(&provider, nullptr, ZANGameHost::LobbyLinks{});
    TarrowGame table;
    // The provider keeps its canvases by table number, so the number set here is the one the
    // finished image is fetched by below.
    table.tableNumber = 1;
    painter.setGameSize(table, canvasSize.width(), canvasSize.height());
    painter.setForegroundColor(table, 0xFFFFFF);
    painter.setFont(table, spec.family, spec.pixelSize, spec.bold, false, spec.underline);
    if (spec.centred)
        painter.drawStringCentered(table, spec.text, spec.x, spec.y, spec.width);
    else
        painter.drawString(table, spec.text, spec.x, spec.y, spec.width);
    return provider.canvases.value(table.tableNumber).toImage().convertToFormat(QImage::Format_RGB32);
}

// ------------------------------------------------------------------ checks

QString shown(const TableView& view, const Expected& expected, int minPoints)
{
    int checked = 0;
    int differ = 0;
    QString first;
    forKnown(expected.image(), [&](QPoint p) {
        TableView::Sample s;
        QColor want;
        int slack = 0;
        // A point with too much unknown in its blend is neither right nor wrong and must not enter
        // the count.
        if (!expectedAt(view, expected, p, kMaxUnknown, &s, &want, &slack))
            return;
        ++checked;
        const QColor got = view.colour(s.view);
        if (near(got, want, view.tolerance() + slack))
            return;
        if (differ++ == 0) {
            first = QStringLiteral("at %1 it looked for %2 and found %3")
                        .arg(view.where(p), colourName(want),
                             got.isValid() ? colourName(got) : QStringLiteral("nothing"));
        }
    });
    // Too few readable points is a failure of its own; otherwise an expectation that was wholly
    // covered or off the view would pass without being looked at.
    if (checked < minPoints) {
        return QStringLiteral("%1: only %2 points could be checked, %3 needed").arg(expected.what()).arg(checked).arg(
            minPoints);
    }
    if (differ > 0)
        return QStringLiteral("%1: %2 of %3 points differ; %4")
            .arg(expected.what())
            .arg(differ)
            .arg(checked)
            .arg(first);
    return QString();
}

QString absent(const TableView& view, const Expected& expected, int minPoints)
{
    int checked = 0;
    int same = 0;
    QString first;
    forKnown(expected.image(), [&](QPoint p) {
        TableView::Sample s;
        QColor want;
        int slack = 0;
        if (!expectedAt(view, expected, p, kMaxUnknown, &s, &want, &slack))
            return;
        ++checked;
        // Here a match is what counts against the view, so the same slack that makes shown()
        // lenient makes this check stricter.
        if (!near(view.colour(s.view), want, view.tolerance() + slack))
            return;
        if (same++ == 0)
            first = QStringLiteral("as at %1 (%2)").arg(view.where(p), colourName(want));
    });
    if (checked < minPoints) {
        return QStringLiteral("%1 (looked for as absent): only %2 points could be checked, %3 needed")
            .arg(expected.what())
            .arg(checked)
            .arg(minPoints);
    }
    // Single points may match by chance because the ground has a similar colour, so the thing
    // counts as showing from half of the points on: of 4 checked, 1 match passes and 2 fail.
    if (2 * same >= checked) {
        return QStringLiteral("%1 shows although it should not: %2 of %3 points, %4")
            .arg(expected.what())
            .arg(same)
            .arg(checked)
            .arg(first);
    }
    return QString();
}

// ------------------------------------------------------------ the table

QString picture(const TableView& view, const QImage& picture, QPoint at, const QString& what, bool strip)
{
    Expected e(view.canvasSize(), QStringLiteral("%1 at %2,%3").arg(what).arg(at.x()).arg(at.y()));
    // As a strip only the first 22 columns are expected, because the next card of the fan lies
    // over the rest.
    e.picture(picture, at, strip ? QRect(0, 0, 22, picture.height()) : QRect());
    return shown(view, e);
}

QList<HandCard> handPlaces(const ZANGame& game)
{
    QList<HandCard> out;
    const GameStateRecord& r = game.record;
    const int n = qMin<int>(r.myCardCount, 8);
    const int w = ZANGame::PicWidth(game.cardPics[0]);
    for (int i = 0; i < n; ++i) {
        const uint8_t c = r.myHand[i];
        // An empty slot gives no entry but still takes its place in the fan, since the position is
        // computed from the slot's index.
        if (c == kNoCard)
            continue;
        HandCard h;
        h.slot = i;
        h.card = c;
        // Only a seated player's selection raises a card, and only in the first six slots; for a
        // watcher the cards stay at row 323.
        h.raised = game.ownSeat > 0 && i < 6 && r.selected[i];
        h.at = QPoint(346 + 22 * i - (22 * n - 22 + w) / 2, h.raised ? 313 : 323);
        // Matters only while a turn is pending: at a count of 24 an eight (32) gets the overlay
        // and a seven (31) does not.
        h.overlaid = r.turnPending && r.peggingCount + ZANGame::CardMeld_CardPoints(c) > 31;
        out.append(h);
    }
    // The last card found has no neighbour over it, so hand() checks its whole picture and not
    // just its strip.
    if (!out.isEmpty())
        out.last().whole = true;
    return out;
}

QString hand(const TableView& view, const ZANGame& game)
{
    // A watcher who may not see the hands gets the card back in each slot. The overlay is then not
    // looked for either, as it would tell something about the card's value.
    const bool faces = game.ownSeat > 0 || game.watchersSeeHands;
    for (const HandCard& h : handPlaces(game)) {
        QString what = QStringLiteral("card %1 of the hand's slot %2").arg(h.card).arg(h.slot);
        QImage pic = faces ? game.cardPics[h.card].toImage() : game.pic(999).toImage();
        if (!faces) {
            what = QStringLiteral("the back in the hand's slot %1").arg(h.slot);
        } else if (h.overlaid) {
            what = QStringLiteral("the overlay on card %1 of the hand's slot %2, which would pass 31")
                       .arg(h.card)
                       .arg(h.slot);
            pic = game.pic(991).toImage();
        }
        if (h.raised)
            what += QStringLiteral(", raised");
        // The first card that fails ends the check, so the message names one slot even when
        // several are wrong.
        const QString failed = picture(view, pic, h.at, what, !h.whole);
        if (!failed.isEmpty())
            return failed;
    }
    return QString();
}

QString pegs(const TableView& view, const ZANGame& game)
{
    // The two peg pictures swap with the side that red sits on, so the own peg is 530 with red at
    // the bottom and 531 otherwise.
    const QImage ownPeg = game.pic(game.redAtBottom() ? 530 : 531).toImage();
    const QImage otherPeg = game.pic(game.redAtBottom() ? 531 : 530).toImage();
    const struct
    {
        int slot;
        bool own;
        bool front;
        const char* name;
    } pegList[4] = {{SCORE_OWN, true, true, "own front peg"},
                    {SCORE_OPPONENT, false, true, "other front peg"},
                    {SCORE_OWN_BACK, true, false, "own back peg"},
                    {SCORE_OPPONENT_BACK, false, false, "other back peg"}};
    // The pegs in the order they are put in, each over those before it.
    QRect placed[4];
    for (int k = 0; k < 4; ++k) {
        const int score = game.getrealscore(pegList[k].slot);
        int x = 0;
        int y = 0;
        // A score without a hole for this peg leaves its rectangle null, and both loops below pass
        // over it.
        if (!ZANGame::pegHole(score, pegList[k].own, pegList[k].front, &x, &y))
            continue;
        placed[k] = QRect(x, y, ownPeg.width(), ownPeg.height());
    }
    for (int k = 0; k < 4; ++k) {
        if (placed[k].isNull())
            continue;
        const int score = game.getrealscore(pegList[k].slot);
        Expected e(view.canvasSize(), QStringLiteral("the %1 at score %2, hole %3,%4")
                                          .arg(QLatin1String(pegList[k].name))
                                          .arg(score)
                                          .arg(placed[k].x())
                                          .arg(placed[k].y()));
        e.picture(pegList[k].own ? ownPeg : otherPeg, placed[k].topLeft());
        // A peg put in later may lie over this one, so its whole rectangle is forgotten; what
        // stays is the part of this peg that must be visible.
        for (int later = k + 1; later < 4; ++later) {
            if (!placed[later].isNull())
                e.forget(placed[later]);
        }
        const QString failed = shown(view, e, 6);
        if (!failed.isEmpty())
            return failed;
    }
    return QString();
}

QString cribBox(const TableView& view, const ZANGame& game)
{
    const GameStateRecord& r = game.record;
    const int dealer = r.opponentIsDealer;
    // Any other value names no side, and without one neither place of the box can be checked.
    if (dealer != 0 && dealer != 1)
        return QStringLiteral("the crib box: no dealer in the record (%1)").arg(dealer);
    const int top = dealer == 0 ? 358 : 64;
    const int otherTop = dealer == 0 ? 64 : 358;
    const QImage back = game.pic(998).toImage();
    // The height leaves room for four backs six rows apart: the fourth starts at top + 17 and ends
    // at top + 16 plus the back's height, which is the box's last row.
    const QSize box(back.width() - 1, back.height() + 17);

    // The white box inside its outline, its title, then the backs of the
    // crib's cards in the order they are put in.
    Expected e(view.canvasSize(), QStringLiteral("the crib box of the %1 deal at 60,%2")
                                      .arg(dealer == 0 ? QStringLiteral("own") : QStringLiteral("other's"))
                                      .arg(top));
    // Three points are left off on each side, so the outline itself is not part of the
    // expectation.
    e.fill(QRect(QPoint(63, top + 3), QSize(box.width() - 6, box.height() - 6)), Qt::white);
    TextSpec title;
    title.text = QStringLiteral("CRIB");
    title.x = 60;
    title.y = top + 36;
    title.width = back.width();
    title.centred = true;
    title.pixelSize = 10;
    title.bold = false;
    const QImage ink = textCoverage(title, view.canvasSize());
    // The edges of the letters blend with the white, so they are forgotten before the full ink is
    // put in. The backs follow after the title because they may cover it.
    e.forgetAround(ink, 1);
    e.ink(ink, Qt::black);
    int cards = 0;
    for (int k = 0; k < 4; ++k) {
        // A crib slot is empty with 0 as well as with kNoCard; the offset goes by the slot, not by
        // the number of cards seen so far.
        if (r.crib[k] != 0 && r.crib[k] != kNoCard) {
            e.picture(back, QPoint(59, top - 1 + 6 * k));
            ++cards;
        }
    }
    const QString failed = shown(view, e, 50);
    if (!failed.isEmpty())
        return QStringLiteral("%1 (%2 cards in the crib)").arg(failed).arg(cards);

    Expected other(view.canvasSize(), QStringLiteral("a crib box at the other side's place 60,%1").arg(otherTop));
    // The white inside is enough to tell a box that stands at the wrong side; its title and cards
    // are left out because they differ with the state of the deal.
    other.fill(QRect(QPoint(63, otherTop + 3), QSize(box.width() - 6, box.height() - 6)), Qt::white);
    return absent(view, other, 50);
}

// Needs both answers: the right text must show, and the points that only the wrong text would ink
// must not. The second check alone would also pass on an empty place, the first alone when the
// wrong text is merely longer.
QString textInsteadOf(const TableView& view, const TextSpec& right, const TextSpec& wrong, QColor ink,
                      const QString& what, const QList<TextSpec>& besides)
{
    const QImage rightInk = textCoverage(right, view.canvasSize());
    const QString at = QStringLiteral("%1: \"%2\" at %3,%4");
    Expected shows(view.canvasSize(), at.arg(what, right.text).arg(right.x).arg(right.y));
    shows.ink(rightInk, ink);
    QString failed = shown(view, shows, 6);
    if (!failed.isEmpty())
        return failed;
    // Where only the other text would have ink, away from this one's.
    Expected not_(view.canvasSize(), at.arg(what, wrong.text).arg(wrong.x).arg(wrong.y));
    not_.ink(textCoverage(wrong, view.canvasSize()), ink);
    // Where this text or another one covers a quarter of a point or more,
    // nothing is known (a screen pixel blending such a point is not read);
    // less ink than that never looks like the ink itself.
    not_.forgetAround(rightInk, 0, 63);
    for (const TextSpec& near : besides)
        not_.forgetAround(textCoverage(near, view.canvasSize()), 0, 63);
    // The minimum is low because two texts may differ in as little as one digit, and the points
    // they share have just been forgotten.
    return absent(view, not_, 4);
}

TextSpec scoreText(const ZANGame& game, bool own)
{
    const int front = game.getrealscore(own ? SCORE_OWN : SCORE_OPPONENT);
    const int back = game.getrealscore(own ? SCORE_OWN_BACK : SCORE_OPPONENT_BACK);
    TextSpec t;
    // Only the front score is capped: with 125 and 118 the text is "121 - 118".
    t.text = QStringLiteral("%1 - %2").arg(qMin(front, 121)).arg(back);
    t.x = 415;
    t.y = own ? 442 : 6;
    return t;
}

namespace {

TextSpec nameText(const ZANGame& game, bool own)
{
    TextSpec t;
    const char* name = game.playerNames[own ? 0 : 1];
    // A missing name becomes an empty text, which plates() skips.
    t.text = QString::fromLatin1(name ? name : "");
    t.x = 223;
    t.y = own ? 442 : 5;
    return t;
}

// The plate's ink: white on the red plate, black on the green one.
QColor plateInk(bool red)
{
    return red ? Qt::white : Qt::black;
}

} // namespace

QString plates(const TableView& view, const ZANGame& game)
{
    for (const bool own : {true, false}) {
        // The own plate is red when red sits at the bottom and the other's plate is red when it
        // does not, so one comparison serves both sides.
        const bool red = game.redAtBottom() == own;
        const QPoint at(173, own ? 437 : 0);
        const QList<TextSpec> texts{nameText(game, own), scoreText(game, own)};
        Expected e(view.canvasSize(), QStringLiteral("the %1 plate of the %2 player at %3,%4")
                                          .arg(red ? QStringLiteral("red") : QStringLiteral("green"),
                                               own ? QStringLiteral("bottom") : QStringLiteral("top"))
                                          .arg(at.x())
                                          .arg(at.y()));
        e.picture(game.pic(red ? 900 : 901).toImage(), at);
        for (const TextSpec& t : texts) {
            if (t.text.isEmpty())
                continue;
            const QImage ink = textCoverage(t, view.canvasSize());
            // The second text also clears the points around its ink that the first one had set, so
            // where a long name runs up to the score those points are left unchecked.
            e.forgetAround(ink, 1);
            e.ink(ink, plateInk(red));
        }
        // A player's icon sits on the plate left of the name; a long name
        // runs on beyond the plate, under what is drawn there later.
        e.forget(QRect(187, at.y() + (own ? 5 : 3), 26, 26));
        // The name may be longer than the plate, so whatever of its ink lies outside is dropped;
        // the red plate's size serves for both.
        e.keepOnly(QRect(at, game.pic(900).size()));
        const QString failed = shown(view, e, 200);
        if (!failed.isEmpty())
            return failed;
    }
    return QString();
}

QString scoresPast121(const TableView& view, const ZANGame& game)
{
    int past = 0;
    for (const bool own : {true, false}) {
        const int front = game.getrealscore(own ? SCORE_OWN : SCORE_OPPONENT);
        if (front <= 121)
            continue;
        ++past;
        TextSpec uncapped = scoreText(game, own);
        const int back = game.getrealscore(own ? SCORE_OWN_BACK : SCORE_OPPONENT_BACK);
        // The text to rule out carries the real front score. With 125 and 118, "125 - 118" must
        // not show where "121 - 118" stands, so the check rests on the points where 5 and 1
        // differ.
        uncapped.text = QStringLiteral("%1 - %2").arg(front).arg(back);
        const QString failed = textInsteadOf(view, scoreText(game, own), uncapped, plateInk(game.redAtBottom() == own),
                                             QStringLiteral("the score past 121"), {nameText(game, own)});
        if (!failed.isEmpty())
            return failed;
    }
    // With both scores at 121 or below nothing was compared, so this is reported as a problem and
    // not passed over as a success.
    return past ? QString() : QStringLiteral("no score past 121 to look for");
}

namespace {

QString recordLine(const char* line)
{
    // The length is bounded by the slot, so a line that fills it without a closing zero is not
    // read past its end.
    return QString::fromLatin1(line, int(qstrnlen(line, kLineSize)));
}

// The text a line of the record was cut from, when it names a player.
QString uncutLine(const ZANGame& game, const QString& line, const QStringList& patterns)
{
    // A line that leaves room in its slot was not cut, so there is no longer text to look for.
    if (line.size() < kLineSize - 1)
        return QString();
    for (int p = 0; p < 2; ++p) {
        const char* name = game.playerNames[p];
        if (!name)
            continue;
        const QString whole = QString::fromLatin1(name);
        for (const QString& pattern : patterns) {
            const QString full = pattern.arg(whole);
            // A full text no longer than the line cannot be the one it was cut from.
            if (full.size() <= line.size())
                continue;
            if (full.startsWith(line))
                return full;
            // Or the name shortened and the words after it kept.
            const int at = pattern.indexOf(QLatin1String("%1"));
            const QString head = pattern.left(at);
            const QString tail = pattern.mid(at + 2);
            // With the pattern "%1's Plays" a line "Barthol's Plays" has an empty head and the
            // tail "'s Plays"; the "Barthol" between them must begin the player's name, as it does
            // for "Bartholomew".
            if (!tail.isEmpty() && line.startsWith(head) && line.endsWith(tail)
                && whole.startsWith(line.mid(head.size(), line.size() - head.size() - tail.size())))
                return full;
        }
    }
    return QString();
}

} // namespace

QString namesCut(const TableView& view, const ZANGame& game, int* lines)
{
    *lines = 0;
    const GameStateRecord& r = game.record;
    const bool contrast = game.contrastBackgrounds;
    const QColor plain = contrast ? Qt::black : Qt::white;
    const int phase = r.myPhase;

    // One list of the record as it is drawn: its texts, and for each line
    // the uncut text when it was cut from one naming a player.
    struct Drawn
    {
        TextSpec spec;
        QString uncut;
        QColor ink;
    };
    QList<Drawn> drawn;
    if ((phase == PHS_PLAY || phase == PHS_PLAYWAIT) && game.showPlayPoints) {
        const auto list = [&](const char (*l)[kLineSize], int count, int headX, int lineX) {
            for (int i = 0; i < qMin(count, kPegLines); ++i) {
                Drawn d;
                d.spec.text = recordLine(l[i]);
                if (d.spec.text.isEmpty())
                    continue;
                d.spec.pixelSize = 11;
                d.spec.centred = i == 0;
                d.spec.x = i == 0 ? headX : lineX;
                d.spec.y = i == 0 ? 109 : 96 + 12 * i;
                d.spec.width = i == 0 ? 175 : 200;
                d.ink = plain;
                // Only the heading names a player, so the lines below it get no uncut text; they
                // are still collected, to be left out where they lie near a heading.
                if (i == 0)
                    d.uncut = uncutLine(game, d.spec.text, {QStringLiteral("%1's Plays")});
                drawn.append(d);
            }
        };
        list(r.myPegLines, r.myPegLineCount, 130, 135);
        list(r.opponentPegLines, r.opponentPegLineCount, 310, 315);
    }
    if (phase == PHS_SHOW) {
        const bool ownDeal = r.opponentIsDealer == 0;
        const auto list = [&](const char (*l)[kLineSize], int count, int y) {
            // The highlight's colour stays for the rest of its list.
            bool highlighted = false;
            for (int i = 0; i < qMin(count, kShowLines); ++i, y += 10) {
                Drawn d;
                d.spec.text = recordLine(l[i]);
                // An empty line draws nothing but keeps its row, because the loop's step moves y
                // on all the same.
                if (d.spec.text.isEmpty())
                    continue;
                d.spec.pixelSize = 10;
                d.spec.x = 288;
                d.spec.y = y;
                const bool marked =
                    d.spec.text.contains(QLatin1String(" won")) || d.spec.text.contains(QLatin1String("AND "));
                d.spec.underline = marked;
                highlighted = highlighted || marked;
                // Without contrast backgrounds the marked lines keep the plain ink and only the
                // underline sets them apart.
                d.ink = highlighted && contrast ? QColor(Qt::red) : plain;
                d.uncut = uncutLine(game, d.spec.text,
                                    {QStringLiteral("* * %1 won game * *"), QStringLiteral("and Skunked %1"),
                                     QStringLiteral("and Double Skunked %1")});
                drawn.append(d);
            }
        };
        // The first two lists trade places with the deal: on the own deal A starts at row 170 and
        // B at 47, otherwise the other way round. C stays at 293.
        list(r.showLinesA, r.showLineCountA, (ownDeal ? 182 : 59) - 12);
        list(r.showLinesB, r.showLineCountB, (ownDeal ? 59 : 182) - 12);
        list(r.showLinesC, r.showLineCountC, 293);
    }

    for (int i = 0; i < drawn.size(); ++i) {
        if (drawn[i].uncut.isEmpty())
            continue;
        QList<TextSpec> besides;
        for (int k = 0; k < drawn.size(); ++k) {
            if (k != i)
                besides.append(drawn[k].spec);
        }
        // The uncut text is tried at the same place and in the same font, so it differs from the
        // right one only in its letters.
        TextSpec wrong = drawn[i].spec;
        wrong.text = drawn[i].uncut;
        const QString failed =
            textInsteadOf(view, drawn[i].spec, wrong, drawn[i].ink, QStringLiteral("a line cut to its slot"), besides);
        if (!failed.isEmpty())
            return failed;
        // Counts only cut lines that passed, which lets the caller tell a success from a record
        // where no line was cut.
        ++*lines;
    }
    return QString();
}

QString timeoutQuestion(const TableView& view, const ZANGame& game)
{
    Expected e(view.canvasSize(), QStringLiteral("the time-out question with its answers"));
    // The grey box inside its white outline (a pen of 3 over the box's edges).
    e.fill(QRect(296, 285, 192, 82), QColor(0x4E, 0x4E, 0x4E));
    for (const TextSpec& line : {TextSpec{QStringLiteral("Your opponent has timed out"), 290, 302, 200, true, 11,
                                          true, false, QStringLiteral("Verdana")},
                                 TextSpec{QStringLiteral("Take Win?"), 290, 322, 200, true, 11, true, false,
                                          QStringLiteral("Verdana")}}) {
        const QImage coverage = textCoverage(line, view.canvasSize());
        // The second line is handled after the first, so any ink of the first within a point of it
        // would be dropped and not demanded.
        e.forgetAround(coverage, 1);
        e.ink(coverage, Qt::white);
    }
    const QImage answers = game.pic(517).toImage();
    // The answers' place is forgotten first, so that where their picture is not opaque the grey of
    // the box is not demanded underneath.
    e.forget(QRect(QPoint(324, 333), answers.size()));
    e.picture(answers, QPoint(324, 333));
    return shown(view, e, 200);
}

} // namespace probes
