#pragma once

// Pixel probes of a cribbage table. A probe reads a view of the table: the
// table's canvas as the image provider hands it to the game page, or a
// screenshot of the game page, which shows the canvas scaled. The probe
// builds what it expects to see (a picture at its place, a text as the
// program's painter writes it, a plain colour) and compares it point by point;
// when the view differs it says what it looked for, where, and what it found.
// One probe serves both views: on the screenshot each canvas point is read at
// the screen pixel whose centre lies nearest to the canvas point's centre,
// and only where the canvas points the scaling blends into that pixel are
// known, or nearly all of them, so the blend can be computed.

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

class ZANGame;

namespace probes {

class TableView
{
public:
    // The canvas itself: each point read as it is, exactly.
    static TableView canvas(const QImage& canvas);
    // A screenshot that shows a canvas of canvasSize with its top-left
    // corner at origin, scaled by scale with bilinear filtering.
    static TableView screen(const QImage& shot, QPointF origin, qreal scale, QSize canvasSize);

    // The view pixel read for canvas point p, and the canvas points blended
    // into it with their weights (one point of weight 1 on the canvas).
    struct Sample
    {
        QPoint view;
        int count = 0;
        QPoint from[4];
        qreal weight[4] = {0, 0, 0, 0};
    };
    Sample sample(QPoint p) const;
    QColor colour(QPoint viewPoint) const;
    // How far a colour channel may be off: nothing on the canvas; a few
    // levels of rounding in the scaling.
    int tolerance() const { return m_screen ? 12 : 0; }
    QSize canvasSize() const { return m_canvasSize; }
    // "canvas x,y" and, on a screenshot, "(screen X,Y)".
    QString where(QPoint p) const;
    bool isScreen() const { return m_screen; }

private:
    QImage m_image;
    QPointF m_origin;
    qreal m_scale = 1.0;
    QSize m_canvasSize;
    bool m_screen = false;
};

// What a probe expects: a colour at each canvas point it knows (opaque),
// nothing at the others (transparent).
class Expected
{
public:
    Expected(QSize canvasSize, const QString& what);

    const QString& what() const { return m_what; }
    const QImage& image() const { return m_image; }
    // How far a known point's channels may be off its colour: nothing for a
    // picture or a fill, the share the ink leaves uncovered for a text.
    int slack(QPoint p) const;

    // The picture's opaque points at its place; part (in the picture's own
    // coordinates) limits them to what shows of it, as the strip of a fanned
    // card.
    void picture(const QImage& picture, QPoint at, QRect part = QRect());
    void fill(QRect r, QColor c);
    // The points where the text's ink covers the canvas (coverage from
    // textCoverage) at least kInked of 255: the table's font draws thin
    // strokes, which cover few points wholly; each such point is known
    // within the share left uncovered.
    static constexpr int kInked = 192;
    void ink(const QImage& coverage, QColor c);
    // Nothing known within radius of the points covered more than above.
    void forgetAround(const QImage& coverage, int radius, int above = 0);
    void forget(QRect r);
    // Nothing known outside r.
    void keepOnly(QRect r);

private:
    void set(QPoint p, QRgb colour, int slack);

    QString m_what;
    QImage m_image;
    QImage m_slack;
};

// A text as the program's painter writes it on the canvas (in the table's
// fonts: family, pixel size, bold): how much of each canvas point its ink
// covers, 0 to 255 (red channel; the image is grey).
struct TextSpec
{
    QString text;
    int x = 0;
    int y = 0;
    int width = 200;
    bool centred = false;
    int pixelSize = 14;
    bool bold = true;
    bool underline = false;
    QString family = QStringLiteral("Tahoma");
};
QImage textCoverage(const TextSpec& spec, QSize canvasSize);

// The checks: an empty string when the view shows what is expected, else
// what was looked for, where and what was found.
// Every checkable known point shows its colour; at least minPoints are
// checked.
QString shown(const TableView& view, const Expected& expected, int minPoints = 10);
// The view does not show it: fewer than half of the checkable known points
// have its colour (at least minPoints are checked).
QString absent(const TableView& view, const Expected& expected, int minPoints = 10);

// ---- Probes of the table's parts, from pictures and places.

// A card or picture at (x, y); strip set: only the 22 columns a fanned card
// shows of itself.
QString picture(const TableView& view, const QImage& picture, QPoint at, const QString& what, bool strip = false);

// The own hand as the record holds it: each card's face (or a back when the
// view keeps the hand hidden) at its place in the fan, the selected card ten
// pixels higher, and the overlay on a card that would pass 31 while the
// player is on the move. Each card shows its strip, the last one whole.
struct HandCard
{
    int slot = 0;
    int card = 0;
    QPoint at;
    bool raised = false;
    bool overlaid = false;
    bool whole = false;
};
QList<HandCard> handPlaces(const ZANGame& game);
QString hand(const TableView& view, const ZANGame& game);

// The four pegs at the holes of the game's scores, in the chair's colours.
QString pegs(const TableView& view, const ZANGame& game);

// The crib box beside the dealer: the backs of the crib's cards, each
// showing its top six rows and the last one whole, over the white box where
// no card covers it; and no crib box at the other side's place.
QString cribBox(const TableView& view, const ZANGame& game);

// A text shows in its ink while another one (the text uncut, a score not
// capped) does not, where only the other one would have ink.
// Texts in besides are drawn near them: no point within their reach is
// taken as the other text's.
QString textInsteadOf(const TableView& view, const TextSpec& right, const TextSpec& wrong, QColor ink,
                      const QString& what, const QList<TextSpec>& besides = {});

// The name plates by chair: the red one at the bottom for chair 1 and its
// watchers, the green one for chair 2, each with its player's name and its
// score text in the plate's ink (white on red, black on green).
QString plates(const TableView& view, const ZANGame& game);

// The score texts as the plates show them: "front - back", and past 121
// "121 - back" where the front score itself does not show.
TextSpec scoreText(const ZANGame& game, bool own);
QString scoresPast121(const TableView& view, const ZANGame& game);

// The lines of the record that name a player whose name does not fit a
// line (the play lists' headers, the show's "won game" and skunk lines):
// each shows as the record keeps it, cut to its line, and the text uncut
// shows nowhere where only it would have ink. *lines tells how many such
// lines were probed.
QString namesCut(const TableView& view, const ZANGame& game, int* lines);

// The opponent's time-out question over the table: the prompt's grey box
// with its two lines in white, and the Accept and Reject buttons under them.
QString timeoutQuestion(const TableView& view, const ZANGame& game);

} // namespace probes
