// Draws the cribbage table's pictures and writes them into res/ as PNG files,
// with the resource list cribbage_pictures.qrc beside them. Both are kept
// with the code; after a change here they are drawn again with
//
//     cmake --build <build folder> --target cribbage_pictures
//
// Every picture has one description below (its id, its size, the colour the
// game loads it with as transparent, and how it is drawn), painted with Qt's
// painter. The words are set in Tahoma from the two font files Debian ships
// in fonts-wine, the family the table's own texts ask for.
//
// A picture loaded with a transparent colour (its key) is painted on a clear
// ground; then each point is the key where less than half of it was covered,
// and the colour painted there, at full strength, where at least half was.
// So the edges that meet the key are hard (a blend of a face with the key
// would show as a fringe of the key's colour on the table), and smoothing
// stays inside the opaque faces. A painted point that equals the key would
// come out transparent: it is moved off the key by one step.

#include "zangame.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

const char* const kFontFiles[] = {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"};
const QString kFamily = QStringLiteral("Tahoma");

// A 0x00BBGGRR colour of the game's tables.
QColor bgr(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// ------------------------------------------------------------ colours

const QColor kFelt(30, 112, 66);
const QColor kWood(116, 70, 36);
const QColor kRedSuit(196, 22, 32);
const QColor kBlackSuit(22, 22, 26);

struct ButtonStyle
{
    QColor top;
    QColor bottom;
    QColor border;
    QColor ink;
};

// Proceed (start, continue, accept), act (cut, send), next (the show's
// buttons on the felt), the panel's buttons, resign and reject, and the
// pictures no drawing shows, which stay plain.
const ButtonStyle kGreen{{92, 180, 92}, {34, 120, 48}, {18, 68, 26}, Qt::white};
const ButtonStyle kBlue{{86, 142, 218}, {34, 84, 166}, {18, 42, 98}, Qt::white};
const ButtonStyle kAmber{{255, 214, 102}, {222, 156, 34}, {118, 76, 8}, {46, 28, 0}};
const ButtonStyle kSlate{{112, 126, 152}, {64, 76, 102}, {30, 36, 54}, Qt::white};
const ButtonStyle kRed{{210, 80, 68}, {148, 32, 26}, {84, 14, 10}, Qt::white};
const ButtonStyle kPlain{{176, 184, 196}, {176, 184, 196}, {112, 120, 132}, Qt::black};

// ------------------------------------------------------------ words

QFont tahoma(qreal pixelSize, bool bold)
{
    QFont f(kFamily);
    f.setPixelSize(int(pixelSize));
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

int problems = 0;

// The largest bold Tahoma, from size down, in which each line fits width.
QFont fitted(const QStringList& lines, int size, qreal width, qreal height)
{
    for (int px = size; px >= 8; --px) {
        const QFont f = tahoma(px, true);
        const QFontMetricsF m(f);
        bool fits = m.height() * lines.size() <= height + 2;
        for (const QString& line : lines)
            fits = fits && m.horizontalAdvance(line) <= width;
        if (fits)
            return f;
    }
    std::fprintf(stderr, "\"%s\" does not fit %g x %g\n", qPrintable(lines.join(' ')), width, height);
    ++problems;
    return tahoma(8, true);
}

// Lines centred in r; light ink gets a shadow one point lower, so that the
// words stand off the face.
void words(QPainter& p, const QRectF& r, const QStringList& lines, const QFont& font, const QColor& ink,
           const QColor& shadow)
{
    p.setFont(font);
    const QFontMetricsF m(font);
    const qreal lineHeight = m.height();
    qreal y = r.center().y() - lineHeight * lines.size() / 2;
    for (const QString& line : lines) {
        const QRectF band(r.left(), y, r.width(), lineHeight);
        if (ink.lightness() > 128) {
            p.setPen(shadow);
            p.drawText(band.translated(0, 1), Qt::AlignHCenter | Qt::AlignVCenter, line);
        }
        p.setPen(ink);
        p.drawText(band, Qt::AlignHCenter | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}

// ------------------------------------------------------------ shapes

QLinearGradient vertical(const QRectF& r, const QColor& top, const QColor& bottom)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

// A button's face in r: a rounded body shaded from top to bottom, a border,
// a highlight along the top inside it, and its words.
void button(QPainter& p, const QRectF& r, qreal radius, const ButtonStyle& s, const QStringList& lines = {},
            int size = 13)
{
    p.setPen(Qt::NoPen);
    p.setBrush(s.border);
    p.drawRoundedRect(r, radius, radius);
    const QRectF body = r.adjusted(1, 1, -1, -1);
    p.setBrush(vertical(body, s.top, s.bottom));
    p.drawRoundedRect(body, qMax<qreal>(0, radius - 1), qMax<qreal>(0, radius - 1));
    if (s.top != s.bottom) {
        p.setPen(QPen(s.top.lighter(125), 1));
        p.drawLine(QPointF(body.left() + radius, body.top() + 0.5), QPointF(body.right() - radius, body.top() + 0.5));
    }
    if (lines.isEmpty())
        return;
    const QRectF room = body.adjusted(3, 0, -3, 0);
    words(p, room, lines, fitted(lines, size, room.width(), room.height()), s.ink, s.border);
}

// The four suits in a box of size s centred at c: clubs, diamonds, hearts,
// spades (the order of the card bytes).
QPainterPath suitPath(int suit, QPointF c, qreal s)
{
    QPainterPath path;
    const auto at = [&](qreal x, qreal y) { return QPointF(c.x() + x * s, c.y() + y * s); };
    const auto stem = [&]() {
        QPainterPath st;
        st.moveTo(at(0, 0.05));
        st.quadTo(at(0.03, 0.38), at(0.2, 0.5));
        st.lineTo(at(-0.2, 0.5));
        st.quadTo(at(-0.03, 0.38), at(0, 0.05));
        return st;
    };
    switch (suit) {
    case 0: { // clubs
        const qreal r = 0.215;
        path.addEllipse(at(0, -0.27), r * s, r * s);
        path.addEllipse(at(-0.25, 0.07), r * s, r * s);
        path.addEllipse(at(0.25, 0.07), r * s, r * s);
        path.addEllipse(at(0, 0.0), 0.13 * s, 0.13 * s);
        path = path.united(stem());
        break;
    }
    case 1: // diamonds
        path.moveTo(at(0, -0.5));
        path.quadTo(at(0.16, -0.2), at(0.4, 0));
        path.quadTo(at(0.16, 0.2), at(0, 0.5));
        path.quadTo(at(-0.16, 0.2), at(-0.4, 0));
        path.quadTo(at(-0.16, -0.2), at(0, -0.5));
        break;
    case 2: // hearts
        path.moveTo(at(0, 0.48));
        path.cubicTo(at(-0.16, 0.3), at(-0.5, 0.08), at(-0.5, -0.17));
        path.cubicTo(at(-0.5, -0.42), at(-0.2, -0.54), at(0, -0.3));
        path.cubicTo(at(0.2, -0.54), at(0.5, -0.42), at(0.5, -0.17));
        path.cubicTo(at(0.5, 0.08), at(0.16, 0.3), at(0, 0.48));
        break;
    default: { // spades
        QPainterPath blade;
        blade.moveTo(at(0, -0.5));
        blade.cubicTo(at(0.16, -0.3), at(0.5, -0.1), at(0.5, 0.12));
        blade.cubicTo(at(0.5, 0.34), at(0.2, 0.42), at(0.02, 0.22));
        blade.lineTo(at(-0.02, 0.22));
        blade.cubicTo(at(-0.2, 0.42), at(-0.5, 0.34), at(-0.5, 0.12));
        blade.cubicTo(at(-0.5, -0.1), at(-0.16, -0.3), at(0, -0.5));
        path = blade.united(stem());
        break;
    }
    }
    path.setFillRule(Qt::WindingFill);
    return path;
}

QColor suitColour(int suit)
{
    return suit == 1 || suit == 2 ? kRedSuit : kBlackSuit;
}

void suit(QPainter& p, int which, QPointF c, qreal s, bool upsideDown = false)
{
    p.save();
    if (upsideDown) {
        p.translate(c);
        p.rotate(180);
        p.translate(-c);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(suitColour(which));
    p.drawPath(suitPath(which, c, s));
    p.restore();
}

// ------------------------------------------------------------ pictures

struct Description
{
    int id;
    int width;
    int height;
    int key; // 0x00BBGGRR, or KEY_NONE
    std::function<void(QPainter&, QSizeF)> draw;
};

// A painted picture as the game receives it: every point opaque, the key
// where it must come out transparent.
QImage finish(const QImage& painted, const Description& d)
{
    const QImage art = painted.convertToFormat(QImage::Format_ARGB32);
    QImage out(art.size(), QImage::Format_RGB32);
    const QColor key = d.key == KEY_NONE ? QColor() : bgr(d.key);
    for (int y = 0; y < art.height(); ++y) {
        for (int x = 0; x < art.width(); ++x) {
            const QRgb v = art.pixel(x, y);
            QColor c(qRed(v), qGreen(v), qBlue(v));
            if (qAlpha(v) < 128) {
                if (d.key == KEY_NONE) {
                    std::fprintf(stderr, "picture %d leaves %d,%d unpainted\n", d.id, x, y);
                    ++problems;
                }
                c = key.isValid() ? key : QColor(Qt::black);
            } else if (key.isValid() && c == key) {
                c.setBlue(c.blue() < 255 ? c.blue() + 1 : 254);
            }
            out.setPixel(x, y, c.rgb());
        }
    }
    return out;
}

QImage paint(const Description& d)
{
    QImage art(d.width, d.height, QImage::Format_ARGB32_Premultiplied);
    art.fill(Qt::transparent);
    QPainter p(&art);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    d.draw(p, QSizeF(d.width, d.height));
    p.end();
    return art;
}

// Half of a picture turned about its centre onto the other half, point for
// point, as the corners of a card and the two ends of a court card are.
void withTurnedCopy(QPainter& p, QSizeF size, const std::function<void(QPainter&)>& half)
{
    QImage tile(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    QPainter t(&tile);
    t.setRenderHints(p.renderHints());
    half(t);
    t.end();
    p.drawImage(0, 0, tile);
    p.drawImage(0, 0, tile.mirrored(true, true));
}

// ---- the table

void table(QPainter& p, QSizeF s)
{
    const qreal frame = 10;
    const QRectF all(QPointF(0, 0), s);
    const QRectF felt = all.adjusted(frame, frame, -frame, -frame);
    p.fillRect(all, kWood);

    // The frame's four rails, mitred at the corners, each with its grain
    // running along it.
    std::mt19937 grain(500);
    const QPointF o[4] = {all.topLeft(), all.topRight(), all.bottomRight(), all.bottomLeft()};
    const QPointF i[4] = {felt.topLeft(), felt.topRight(), felt.bottomRight(), felt.bottomLeft()};
    for (int side = 0; side < 4; ++side) {
        QPainterPath rail;
        rail.moveTo(o[side]);
        rail.lineTo(o[(side + 1) % 4]);
        rail.lineTo(i[(side + 1) % 4]);
        rail.lineTo(i[side]);
        rail.closeSubpath();
        p.save();
        p.setClipPath(rail);
        const bool across = side % 2 == 0;
        const qreal length = across ? s.width() : s.height();
        for (qreal d = 0.5; d < frame; d += 1) {
            const int shade = int(grain() % 30) - 15;
            QColor c = kWood;
            c.setRgb(qBound(0, c.red() + shade, 255), qBound(0, c.green() + shade * 2 / 3, 255),
                     qBound(0, c.blue() + shade / 2, 255));
            p.setPen(QPen(c, 1));
            const qreal at = side == 0 || side == 3 ? d : (across ? s.height() : s.width()) - d;
            if (across)
                p.drawLine(QPointF(0, at), QPointF(length, at));
            else
                p.drawLine(QPointF(at, 0), QPointF(at, length));
        }
        // A few darker knots of grain along the rail.
        for (int k = 0; k < 14; ++k) {
            const qreal along = qreal(grain() % unsigned(length));
            const qreal depth = 2 + qreal(grain() % 6);
            const qreal at = side == 0 || side == 3 ? depth : (across ? s.height() : s.width()) - depth;
            p.setPen(QPen(kWood.darker(125), 1));
            if (across)
                p.drawLine(QPointF(along, at), QPointF(along + 20 + grain() % 40, at));
            else
                p.drawLine(QPointF(at, along), QPointF(at, along + 20 + grain() % 40));
        }
        p.restore();
    }
    // The outer edge, the inner lip and the felt with its shade under the lip.
    p.setPen(QPen(kWood.darker(170), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(all.adjusted(0.5, 0.5, -0.5, -0.5));
    p.setPen(QPen(kWood.lighter(135), 1));
    p.drawRect(felt.adjusted(-1.5, -1.5, 1.5, 1.5));
    p.fillRect(felt, kFelt);
    p.setPen(QPen(kFelt.darker(135), 1));
    p.drawLine(felt.topLeft() + QPointF(0, 0.5), felt.topRight() + QPointF(0, 0.5));
    p.drawLine(felt.topLeft() + QPointF(0.5, 0), felt.bottomLeft() + QPointF(0.5, 0));
    p.setPen(QPen(kFelt.darker(115), 1));
    p.drawLine(felt.topLeft() + QPointF(1, 1.5), felt.topRight() + QPointF(0, 1.5));
    p.drawLine(felt.topLeft() + QPointF(1.5, 1), felt.bottomLeft() + QPointF(1.5, 0));
}

// ---- the board: an S-shaped track of two lanes, each hole where the game
// puts a peg, and the marks 31, 61 and 91.

constexpr QPointF kBoardAt(495, 41);

// The centre of the 8 x 8 peg the game draws for score s, on the board.
QPointF hole(int s, bool own, bool front)
{
    int x = 0;
    int y = 0;
    ZANGame::pegHole(s, own, front, &x, &y);
    return QPointF(x + 4, y + 4) - kBoardAt;
}

// A smooth line through the points (straight where they lie on a line).
QPainterPath through(const std::vector<QPointF>& pts)
{
    QPainterPath path(pts.front());
    for (size_t k = 0; k + 1 < pts.size(); ++k) {
        const QPointF p0 = pts[k == 0 ? 0 : k - 1];
        const QPointF p1 = pts[k];
        const QPointF p2 = pts[k + 1];
        const QPointF p3 = pts[k + 2 < pts.size() ? k + 2 : k + 1];
        path.cubicTo(p1 + (p2 - p0) / 6, p2 - (p3 - p1) / 6, p2);
    }
    return path;
}

void board(QPainter& p, QSizeF s)
{
    const QRectF all(QPointF(0, 0), s);
    const QColor maple(222, 184, 128);
    const QColor groove(201, 158, 102);
    const QColor edge(158, 110, 62);
    QPainterPath body;
    body.addRoundedRect(all, 12, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(maple);
    p.drawPath(body);

    // Grain along the board.
    p.save();
    p.setClipPath(body);
    std::mt19937 grain(520);
    for (int k = 0; k < 46; ++k) {
        const qreal x = qreal(grain() % 1800) / 10;
        const qreal bend = qreal(int(grain() % 60) - 30) / 10;
        QPainterPath line(QPointF(x, 0));
        line.cubicTo(QPointF(x + bend, s.height() / 3), QPointF(x - bend, 2 * s.height() / 3),
                     QPointF(x + bend / 2, s.height()));
        p.setPen(QPen(QColor(170, 122, 70, 40 + int(grain() % 40)), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(line);
    }
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(edge, 2));
    p.drawRoundedRect(all.adjusted(1, 1, -1, -1), 11, 11);
    p.setPen(QPen(QColor(240, 212, 166), 1));
    p.drawRoundedRect(all.adjusted(3.5, 3.5, -3.5, -3.5), 9, 9);

    // The two lanes, each one groove from its start holes to 121.
    for (const bool own : {true, false}) {
        std::vector<QPointF> lane{hole(0, own, true), hole(0, own, false)};
        for (int v = 1; v <= 121; ++v)
            lane.push_back(hole(v, own, true));
        const QPainterPath path = through(lane);
        p.setPen(QPen(edge, 13, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
        p.setPen(QPen(groove, 11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
    }
    // Across the lanes between the groups of five holes, and between the
    // start holes and the first hole.
    p.setPen(QPen(edge, 1.2));
    for (const bool own : {true, false}) {
        for (int v = 0; v <= 120; v += 5) {
            const bool straight = (v <= 30) || (v >= 40 && v <= 70) || (v >= 80);
            if (!straight || v == 35 || v == 75)
                continue;
            const QPointF a = hole(v, own, true);
            const QPointF b = hole(v + 1, own, true);
            const QPointF mid = (a + b) / 2;
            const QPointF d = b - a;
            const qreal len = std::hypot(d.x(), d.y());
            const QPointF n(-d.y() / len * 5.5, d.x() / len * 5.5);
            p.drawLine(mid - n, mid + n);
        }
    }
    // The holes: each a dark round pit with a light lip below it.
    const auto pit = [&](QPointF c) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(238, 206, 156));
        p.drawEllipse(c + QPointF(0.4, 0.6), 2.7, 2.7);
        p.setBrush(QColor(46, 28, 12));
        p.drawEllipse(c, 2.4, 2.4);
    };
    for (const bool own : {true, false}) {
        pit(hole(0, own, true));
        pit(hole(0, own, false));
        for (int v = 1; v <= 121; ++v)
            pit(hole(v, own, true));
    }
    // The marks, each beside its row of holes with a pointer to the column
    // it belongs to: 31 left of the middle column, pointing left; 61 right
    // of the middle column, pointing left; 91 left of the right column,
    // pointing right.
    const QColor ink(96, 56, 22);
    const QFont f = tahoma(11, true);
    const struct
    {
        int value;
        qreal left;
        qreal right;
        bool pointRight;
    } marks[] = {{31, 48, 73, false}, {61, 111, 137, false}, {91, 111, 137, true}};
    for (const auto& m : marks) {
        const qreal y = hole(m.value, true, true).y();
        const QRectF band(m.left + (m.pointRight ? 0 : 4), y - 8, m.right - m.left - 4, 16);
        words(p, band, {QString::number(m.value)}, f, ink, ink);
        QPainterPath arrow;
        const qreal tip = m.pointRight ? m.right - 1 : m.left + 1;
        const qreal back = m.pointRight ? tip - 3.5 : tip + 3.5;
        arrow.moveTo(tip, y);
        arrow.lineTo(back, y - 3);
        arrow.lineTo(back, y + 3);
        arrow.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPath(arrow);
    }
}

// ---- the pegs, plates and boxes of the two chairs

void peg(QPainter& p, QSizeF s, const QColor& body)
{
    const QPointF c(s.width() / 2, s.height() / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(body.darker(170));
    p.drawEllipse(c, 4, 4);
    QRadialGradient shine(c - QPointF(1.2, 1.2), 3.6);
    shine.setColorAt(0, body.lighter(170));
    shine.setColorAt(0.5, body);
    shine.setColorAt(1, body.darker(115));
    p.setBrush(shine);
    p.drawEllipse(c, 3, 3);
}

const ButtonStyle kRedPlate{{214, 58, 50}, {150, 24, 22}, {92, 12, 10}, Qt::white};
const ButtonStyle kGreenPlate{{104, 200, 112}, {52, 150, 66}, {20, 86, 30}, Qt::black};

void plate(QPainter& p, QSizeF s, const ButtonStyle& style, qreal radius)
{
    button(p, QRectF(QPointF(0, 0), s), radius, style);
}

// ---- buttons of the panels and boards

void arrowButton(QPainter& p, QSizeF s, bool up)
{
    const QRectF r(QPointF(0, 0), s);
    p.fillRect(r, QColor(100, 104, 114));
    p.fillRect(r.adjusted(1, 1, -1, -1), vertical(r, QColor(240, 242, 246), QColor(192, 198, 208)));
    QPainterPath tri;
    const qreal cx = s.width() / 2;
    const qreal top = 2.5;
    const qreal bottom = s.height() - 2.5;
    if (up) {
        tri.moveTo(cx, top);
        tri.lineTo(cx + 5, bottom);
        tri.lineTo(cx - 5, bottom);
    } else {
        tri.moveTo(cx, bottom);
        tri.lineTo(cx + 5, top);
        tri.lineTo(cx - 5, top);
    }
    tri.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 52, 112));
    p.drawPath(tri);
}

// A panel button that fills its picture: square outer corners, since no
// key colour clears them.
void fullButton(QPainter& p, QSizeF s, const ButtonStyle& style, const QString& text, int size = 13)
{
    button(p, QRectF(QPointF(0, 0), s), 0, style, {text}, size);
}

// ---- marks and icons

// The option marks: a round mark, set (a dark dot in it) or not.
void radioMark(QPainter& p, QSizeF s, bool set)
{
    const QPointF c(s.width() / 2, s.height() / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(64, 72, 96));
    p.drawEllipse(c, 7.2, 7.2);
    p.setBrush(vertical(QRectF(c - QPointF(6, 6), QSizeF(12, 12)), QColor(214, 216, 222), QColor(246, 246, 240)));
    p.drawEllipse(c, 5.9, 5.9);
    if (set) {
        QRadialGradient dot(c - QPointF(1, 1), 4.5);
        dot.setColorAt(0, QColor(90, 140, 240));
        dot.setColorAt(1, QColor(18, 48, 150));
        p.setBrush(dot);
        p.drawEllipse(c, 3.9, 3.9);
    }
}

// A box with a check mark in it or none: the panel's option marks and the
// turn marker. The mark may run out of the box; an outline sets it off what
// lies beneath.
void checkedBox(QPainter& p, const QRectF& box, qreal radius, qreal rim, const QColor& rimColour,
                const QPolygonF& tick, qreal width, const QColor& colour, const QColor& outline = QColor())
{
    p.setPen(Qt::NoPen);
    p.setBrush(rimColour);
    p.drawRoundedRect(box, radius, radius);
    p.setBrush(QColor(250, 250, 246));
    p.drawRoundedRect(box.adjusted(rim, rim, -rim, -rim), qMax<qreal>(0, radius - rim), qMax<qreal>(0, radius - rim));
    if (tick.isEmpty())
        return;
    QPainterPath path;
    path.addPolygon(tick);
    p.setBrush(Qt::NoBrush);
    if (outline.isValid()) {
        p.setPen(QPen(outline, width + 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
    }
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

void checkBox(QPainter& p, QSizeF s, bool checked)
{
    const QPolygonF tick = checked ? QPolygonF({{3.5, 7.5}, {6.2, 10.5}, {11.5, 3.8}}) : QPolygonF();
    checkedBox(p, QRectF(QPointF(0, 0), s), 2, 1.5, QColor(60, 64, 76), tick, 2.2, QColor(24, 120, 40));
}

// The turn marker: a green check mark in a box.
void turnMarker(QPainter& p, QSizeF)
{
    const QColor dark(24, 84, 34);
    checkedBox(p, QRectF(1, 4, 20, 20), 3, 2, dark, QPolygonF({{5.5, 14}, {11, 20}, {28, 3}}), 3,
               QColor(60, 176, 64), dark);
}

// A small light tile that holds an icon.
void iconTile(QPainter& p, QSizeF s)
{
    const QRectF r(QPointF(0, 0), s);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(84, 78, 66));
    p.drawRoundedRect(r, 5, 5);
    p.setBrush(vertical(r, QColor(250, 248, 238), QColor(214, 208, 190)));
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 4, 4);
}

QPainterPath almond(QPointF c, qreal w, qreal h)
{
    QPainterPath eye;
    eye.moveTo(c.x() - w / 2, c.y());
    eye.quadTo(c.x(), c.y() - h, c.x() + w / 2, c.y());
    eye.quadTo(c.x(), c.y() + h, c.x() - w / 2, c.y());
    eye.closeSubpath();
    return eye;
}

void openEye(QPainter& p, QPointF c, qreal w, const QColor& line, const QColor& white, const QColor& iris)
{
    p.setPen(QPen(line, 1.4));
    p.setBrush(white);
    p.drawPath(almond(c, w, w * 0.55));
    p.setPen(Qt::NoPen);
    p.setBrush(iris);
    p.drawEllipse(c, w * 0.2, w * 0.2);
    p.setBrush(QColor(12, 12, 16));
    p.drawEllipse(c, w * 0.08, w * 0.08);
}

void closedEye(QPainter& p, QPointF c, qreal w, const QColor& line)
{
    QPainterPath lid;
    lid.moveTo(c.x() - w / 2, c.y() - w * 0.06);
    lid.quadTo(c.x(), c.y() + w * 0.36, c.x() + w / 2, c.y() - w * 0.06);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(line, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(lid);
    for (const qreal t : {-0.3, 0.0, 0.3}) {
        const QPointF from(c.x() + t * w, c.y() + w * 0.12 - std::abs(t) * w * 0.12);
        p.drawLine(from, from + QPointF(t * w * 0.3, w * 0.2));
    }
}

// Whether the watchers may see the own hand: an open eye, or the eye struck
// through in red.
void watchersIcon(QPainter& p, QSizeF s, bool see)
{
    iconTile(p, s);
    const QPointF c(s.width() / 2, s.height() / 2);
    openEye(p, c, 18, see ? QColor(30, 30, 40) : QColor(120, 120, 124), QColor(255, 255, 255),
            see ? QColor(40, 110, 210) : QColor(150, 150, 156));
    if (!see) {
        p.setPen(QPen(QColor(206, 28, 28), 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, s.height() - 5), QPointF(s.width() - 5, 5));
    }
}

// Sound on: a speaker with its waves; off: the speaker with a red cross.
void soundIcon(QPainter& p, QSizeF s, bool on)
{
    iconTile(p, s);
    const qreal cy = s.height() / 2;
    QPainterPath speaker;
    speaker.moveTo(4, cy - 3);
    speaker.lineTo(8, cy - 3);
    speaker.lineTo(13, cy - 8);
    speaker.lineTo(13, cy + 8);
    speaker.lineTo(8, cy + 3);
    speaker.lineTo(4, cy + 3);
    speaker.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(44, 46, 58));
    p.drawPath(speaker);
    p.setBrush(Qt::NoBrush);
    if (on) {
        p.setPen(QPen(QColor(24, 132, 48), 1.7, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(11, cy - 4, 8, 8), -50 * 16, 100 * 16);
        p.drawArc(QRectF(9, cy - 7.5, 13, 15), -50 * 16, 100 * 16);
    } else {
        p.setPen(QPen(QColor(206, 28, 28), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(15.5, cy - 3.5), QPointF(20.5, cy + 3.5));
        p.drawLine(QPointF(15.5, cy + 3.5), QPointF(20.5, cy - 3.5));
    }
}

// Watchers at a chair: a round badge with an eye, open on teal when they see
// the hand, shut on grey when they do not.
void watcherBadge(QPainter& p, QSizeF s, bool shown)
{
    const QPointF c(s.width() / 2, s.height() / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(236, 236, 236));
    p.drawEllipse(c, 16.6, 16.6);
    QRadialGradient face(c - QPointF(4, 5), 18);
    const QColor tone = shown ? QColor(24, 136, 160) : QColor(96, 102, 118);
    face.setColorAt(0, tone.lighter(135));
    face.setColorAt(1, tone.darker(120));
    p.setBrush(face);
    p.drawEllipse(c, 14.8, 14.8);
    if (shown)
        openEye(p, c, 22, QColor(255, 255, 255), QColor(255, 255, 255), QColor(30, 90, 200));
    else
        closedEye(p, c - QPointF(0, 2), 20, QColor(255, 255, 255));
}

// ---- cards

const QRectF kCard(0, 0, 70, 100);
constexpr qreal kCardRadius = 6;

void cardBody(QPainter& p, const QRectF& r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(112, 112, 116));
    p.drawRoundedRect(r, kCardRadius, kCardRadius);
    p.setBrush(QColor(255, 255, 255));
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), kCardRadius - 1, kCardRadius - 1);
}

QString rankText(int rank)
{
    switch (rank) {
    case 1:
        return QStringLiteral("A");
    case 11:
        return QStringLiteral("J");
    case 12:
        return QStringLiteral("Q");
    case 13:
        return QStringLiteral("K");
    default:
        return QString::number(rank);
    }
}

// The corner index: the rank over the suit, within the 22 columns a fanned
// card shows of itself.
void cornerIndex(QPainter& p, int rank, int which)
{
    QFont f = tahoma(14, true);
    const QString text = rankText(rank);
    if (QFontMetricsF(f).horizontalAdvance(text) > 16)
        f.setLetterSpacing(QFont::AbsoluteSpacing, -1.5);
    p.setFont(f);
    p.setPen(suitColour(which));
    p.drawText(QRectF(1, 2, 20, 16), Qt::AlignHCenter | Qt::AlignVCenter, text);
    suit(p, which, QPointF(11, 25), 11);
}

// Where the pips of a number card stand: columns and rows of the face.
std::vector<QPointF> pipPlaces(int rank)
{
    const qreal l = 25;
    const qreal m = 35;
    const qreal r = 45;
    const auto y = [](qreal t) { return 19 + 62 * t; };
    switch (rank) {
    case 2:
        return {{m, y(0)}, {m, y(1)}};
    case 3:
        return {{m, y(0)}, {m, y(0.5)}, {m, y(1)}};
    case 4:
        return {{l, y(0)}, {r, y(0)}, {l, y(1)}, {r, y(1)}};
    case 5:
        return {{l, y(0)}, {r, y(0)}, {m, y(0.5)}, {l, y(1)}, {r, y(1)}};
    case 6:
        return {{l, y(0)}, {r, y(0)}, {l, y(0.5)}, {r, y(0.5)}, {l, y(1)}, {r, y(1)}};
    case 7:
        return {{l, y(0)}, {r, y(0)}, {m, y(0.25)}, {l, y(0.5)}, {r, y(0.5)}, {l, y(1)}, {r, y(1)}};
    case 8:
        return {{l, y(0)}, {r, y(0)}, {m, y(0.25)}, {l, y(0.5)}, {r, y(0.5)}, {m, y(0.75)}, {l, y(1)}, {r, y(1)}};
    case 9:
        return {{l, y(0)}, {r, y(0)}, {l, y(1.0 / 3)}, {r, y(1.0 / 3)}, {m, y(0.5)},
                {l, y(2.0 / 3)}, {r, y(2.0 / 3)}, {l, y(1)}, {r, y(1)}};
    case 10:
        return {{l, y(0)},       {r, y(0)},       {m, y(1.0 / 6)}, {l, y(1.0 / 3)}, {r, y(1.0 / 3)},
                {l, y(2.0 / 3)}, {r, y(2.0 / 3)}, {m, y(5.0 / 6)}, {l, y(1)},       {r, y(1)}};
    default:
        return {};
    }
}

// The emblems that tell the court cards apart: the king's crown, the
// queen's tiara and the jack's feathered cap.
void emblem(QPainter& p, int rank, QPointF c, const QColor& suitInk)
{
    const QColor gold(232, 182, 40);
    const QColor goldEdge(120, 78, 10);
    p.setPen(QPen(goldEdge, 1));
    if (rank == 13) {
        QPainterPath crown;
        crown.moveTo(c + QPointF(-11, 7));
        crown.lineTo(c + QPointF(-11, -5));
        crown.lineTo(c + QPointF(-5.5, 1));
        crown.lineTo(c + QPointF(0, -9));
        crown.lineTo(c + QPointF(5.5, 1));
        crown.lineTo(c + QPointF(11, -5));
        crown.lineTo(c + QPointF(11, 7));
        crown.closeSubpath();
        p.setBrush(gold);
        p.drawPath(crown);
        p.setBrush(kRedSuit);
        p.setPen(Qt::NoPen);
        for (const QPointF tip : {QPointF(-11, -5), QPointF(0, -9), QPointF(11, -5)})
            p.drawEllipse(c + tip, 1.8, 1.8);
        p.setBrush(QColor(40, 90, 200));
        p.drawEllipse(c + QPointF(0, 3.5), 1.8, 1.8);
    } else if (rank == 12) {
        QPainterPath tiara;
        tiara.moveTo(c + QPointF(-11, 6));
        tiara.cubicTo(c + QPointF(-10, -3), c + QPointF(-4, -8), c + QPointF(0, -8));
        tiara.cubicTo(c + QPointF(4, -8), c + QPointF(10, -3), c + QPointF(11, 6));
        tiara.lineTo(c + QPointF(7, 6));
        tiara.cubicTo(c + QPointF(6, 0), c + QPointF(3, -3), c + QPointF(0, -3));
        tiara.cubicTo(c + QPointF(-3, -3), c + QPointF(-6, 0), c + QPointF(-7, 6));
        tiara.closeSubpath();
        p.setBrush(gold);
        p.drawPath(tiara);
        p.setPen(QPen(QColor(150, 150, 160), 0.8));
        p.setBrush(QColor(252, 252, 255));
        for (const QPointF pearl : {QPointF(-8.5, -1.5), QPointF(-4.5, -6), QPointF(4.5, -6), QPointF(8.5, -1.5)})
            p.drawEllipse(c + pearl, 1.7, 1.7);
        p.setPen(Qt::NoPen);
        p.setBrush(kRedSuit);
        p.drawEllipse(c + QPointF(0, -8.5), 2.2, 2.2);
    } else {
        QPainterPath cap;
        cap.moveTo(c + QPointF(-11, 6));
        cap.cubicTo(c + QPointF(-11, -4), c + QPointF(-4, -6), c + QPointF(2, -5));
        cap.cubicTo(c + QPointF(8, -4), c + QPointF(11, 0), c + QPointF(11, 6));
        cap.closeSubpath();
        p.setBrush(suitInk == kRedSuit ? QColor(196, 40, 48) : QColor(52, 60, 120));
        p.setPen(QPen(QColor(20, 20, 30), 1));
        p.drawPath(cap);
        p.setBrush(gold);
        p.drawRect(QRectF(c + QPointF(-11, 4), QSizeF(22, 3)));
        QPainterPath feather;
        feather.moveTo(c + QPointF(4, -4));
        feather.cubicTo(c + QPointF(7, -9), c + QPointF(10, -10), c + QPointF(12, -11));
        feather.cubicTo(c + QPointF(10, -6), c + QPointF(9, -4), c + QPointF(6, -2));
        feather.closeSubpath();
        p.setBrush(QColor(46, 150, 70));
        p.setPen(QPen(QColor(20, 80, 30), 0.8));
        p.drawPath(feather);
    }
}

void courtFace(QPainter& p, int rank, int which)
{
    // The frame keeps clear of the corner indices, so that a fanned card's
    // strip shows its index alone.
    const QColor ink = suitColour(which);
    const QColor ground = rank == 13 ? QColor(250, 226, 146) : rank == 12 ? QColor(246, 200, 214) : QColor(190, 218, 244);
    const QRectF frame(20.5, 10.5, 28, 79);
    p.setPen(QPen(ink, 1));
    p.setBrush(ground);
    p.drawRect(frame);
    withTurnedCopy(p, kCard.size(), [&](QPainter& t) {
        t.save();
        t.setClipRect(QRectF(21, 11, 27, 39));
        emblem(t, rank, QPointF(34.5, 23), ink);
        t.setFont(tahoma(15, true));
        t.setPen(ink);
        t.drawText(QRectF(28, 34, 14, 15), Qt::AlignCenter, rankText(rank));
        suit(t, which, QPointF(25, 42), 7);
        suit(t, which, QPointF(44, 42), 7);
        t.restore();
    });
    p.setPen(QPen(ink, 0.8));
    p.drawLine(QPointF(21, 50), QPointF(48, 50));
}

void cardFace(QPainter& p, int card)
{
    const int rank = (card - 2) / 4 + 1;
    const int which = (card - 2) % 4;
    cardBody(p, kCard);
    withTurnedCopy(p, kCard.size(), [&](QPainter& t) { cornerIndex(t, rank, which); });
    if (rank == 1) {
        suit(p, which, QPointF(35, 50), 30);
    } else if (rank <= 10) {
        for (const QPointF& at : pipPlaces(rank))
            suit(p, which, at, 12, at.y() > 50.5);
    } else {
        courtFace(p, rank, which);
    }
}

// The back of a card: a white rim round a blue ground with a lattice and an
// ornament. The small back is the large one's design at half its size.
void cardBack(QPainter& p, QSizeF s)
{
    const QRectF r(QPointF(0, 0), s);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(112, 112, 116));
    p.drawRoundedRect(r, kCardRadius, kCardRadius);
    p.setBrush(QColor(255, 255, 255));
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), kCardRadius - 1, kCardRadius - 1);
    const QRectF ground = r.adjusted(4, 4, -4, -4);
    p.setBrush(QColor(30, 56, 128));
    p.drawRoundedRect(ground, 3, 3);
    p.save();
    p.setClipRect(ground.adjusted(1, 1, -1, -1));
    p.setPen(QPen(QColor(84, 118, 192), 1.2));
    for (qreal d = -s.height(); d < s.width() + s.height(); d += 8) {
        p.drawLine(QPointF(d, 0), QPointF(d + s.height(), s.height()));
        p.drawLine(QPointF(d, s.height()), QPointF(d + s.height(), 0));
    }
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(236, 240, 250), 1.2));
    p.drawRoundedRect(ground.adjusted(3, 3, -3, -3), 2, 2);
    const QPointF c = r.center();
    QPainterPath ornament;
    ornament.moveTo(c + QPointF(0, -13));
    ornament.lineTo(c + QPointF(9, 0));
    ornament.lineTo(c + QPointF(0, 13));
    ornament.lineTo(c + QPointF(-9, 0));
    ornament.closeSubpath();
    p.setPen(QPen(QColor(236, 240, 250), 1.6));
    p.setBrush(QColor(30, 56, 128));
    p.drawPath(ornament);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(236, 240, 250));
    p.drawEllipse(c, 3, 3);
}

void smallBack(QPainter& p, QSizeF s)
{
    // Drawn at twice the size and set down at half, so it is the large back
    // in small.
    QImage big((s * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::transparent);
    QPainter b(&big);
    b.setRenderHints(p.renderHints());
    cardBack(b, s * 2);
    b.end();
    p.drawImage(QRectF(QPointF(0, 0), s), big.scaled(s.toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// The overlay on a card that cannot be played: every other point of the
// card's shape dark, the rest the key, so the card shows through dimmed.
void dottedOverlay(QPainter& p, QSizeF s)
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), s), kCardRadius, kCardRadius);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int y = 0; y < int(s.height()); ++y) {
        for (int x = 0; x < int(s.width()); ++x) {
            if ((x + y) % 2 == 0 && shape.contains(QPointF(x + 0.5, y + 0.5)))
                p.fillRect(x, y, 1, 1, QColor(52, 52, 62));
        }
    }
}

// ---- panels and the pictures no drawing shows

void panel(QPainter& p, QSizeF s, const QColor& face, const QColor& border)
{
    const QRectF r(QPointF(0, 0), s);
    p.fillRect(r, border);
    p.fillRect(r.adjusted(2, 2, -2, -2), face);
}

void plain(QPainter& p, QSizeF s, bool keyed)
{
    const qreal radius = keyed ? qMin<qreal>(5, qMin(s.width(), s.height()) / 4) : 0;
    button(p, QRectF(QPointF(0, 0), s), radius, kPlain);
}

// ------------------------------------------------------------ the list

std::vector<Description> descriptions()
{
    std::vector<Description> list;
    const auto add = [&](int id, int w, int h, int key, std::function<void(QPainter&, QSizeF)> draw) {
        list.push_back(Description{id, w, h, key, std::move(draw)});
    };
    const auto plainOnes = [&](std::initializer_list<int> ids, int w, int h, int key) {
        for (int id : ids)
            add(id, w, h, key, [key](QPainter& p, QSizeF s) { plain(p, s, key != KEY_NONE); });
    };

    add(PIC_TABLE, 724, 472, KEY_NONE, table);
    add(PIC_POINTS_PANEL, 175, 115, KEY_NONE, [](QPainter& p, QSizeF s) { panel(p, s, {234, 212, 160}, {188, 158, 100}); });
    add(PIC_SHOW_PANEL, 210, 386, KEY_NONE, [](QPainter& p, QSizeF s) { panel(p, s, {240, 234, 214}, {176, 164, 130}); });
    add(PIC_ARROW_DOWN, 19, 11, KEY_NONE, [](QPainter& p, QSizeF s) { arrowButton(p, s, false); });
    add(PIC_ARROW_UP, 19, 11, KEY_NONE, [](QPainter& p, QSizeF s) { arrowButton(p, s, true); });
    // The cut box's two buttons overlap by four columns, the second drawn
    // over the first: each shows its face apart from the other's, on the
    // box's white.
    add(PIC_CUT_CARDS, 84, 20, KEY_NONE, [](QPainter& p, QSizeF s) {
        p.fillRect(QRectF(QPointF(0, 0), s), Qt::white);
        button(p, QRectF(0, 0, 79, 20), 3, kBlue, {QStringLiteral("Cut Cards")}, 13);
    });
    add(PIC_CONTINUE, 84, 20, KEY_NONE, [](QPainter& p, QSizeF s) {
        p.fillRect(QRectF(QPointF(0, 0), s), Qt::white);
        button(p, QRectF(5, 0, 79, 20), 3, kGreen, {QStringLiteral("Continue")}, 13);
    });
    add(PIC_NEXT_DEAL, 84, 30, KEY_NONE, [](QPainter& p, QSizeF s) { fullButton(p, s, kAmber, QStringLiteral("Next Deal"), 14); });
    add(PIC_NEXT_GAME, 84, 30, KEY_NONE, [](QPainter& p, QSizeF s) { fullButton(p, s, kAmber, QStringLiteral("Next Game"), 14); });
    add(PIC_NEW_MATCH, 84, 30, KEY_NONE, [](QPainter& p, QSizeF s) { fullButton(p, s, kAmber, QStringLiteral("New Match"), 14); });
    add(PIC_OPTIONS, 65, 25, KEY_NONE, [](QPainter& p, QSizeF s) { fullButton(p, s, kSlate, QStringLiteral("Options"), 13); });
    add(PIC_RESIGN, 59, 27, KEY_NONE, [](QPainter& p, QSizeF s) { fullButton(p, s, kRed, QStringLiteral("Resign"), 13); });
    add(PIC_HAND_HISTORY, 90, 27, KEY_NONE, [](QPainter& p, QSizeF s) { fullButton(p, s, kSlate, QStringLiteral("Hand History"), 13); });

    add(PIC_BOARD, 182, 386, KEY_BOARD, board);
    add(PIC_PEG_RED, 8, 8, KEY_PEG, [](QPainter& p, QSizeF s) { peg(p, s, QColor(214, 36, 36)); });
    add(PIC_PEG_GREEN, 8, 8, KEY_PEG, [](QPainter& p, QSizeF s) { peg(p, s, QColor(40, 176, 64)); });

    // Take the win on the left, wait on to the right: each within its click
    // area, the right one no higher than the 18 rows that answer there.
    add(PIC_TIMEOUT_ANSWERS, 146, 30, KEY_LIGHT, [](QPainter& p, QSizeF) {
        button(p, QRectF(0, 0, 65, 18), 4, kGreen, {QStringLiteral("Accept")}, 12);
        button(p, QRectF(67, 0, 65, 18), 4, kRed, {QStringLiteral("Reject")}, 12);
    });
    plainOnes({PIC_WAIT_ON}, 63, 18, KEY_LIGHT);
    add(PIC_TO_CRIB, 106, 24, KEY_LIGHT, [](QPainter& p, QSizeF s) {
        button(p, QRectF(QPointF(0, 0), s), 6, kBlue, {QStringLiteral("Send to Crib")}, 14);
    });
    add(PIC_TURN_MARKER, 31, 25, KEY_LIGHT, turnMarker);
    add(PIC_SMALL_BACK, 35, 48, KEY_LIGHT, smallBack);
    add(PIC_CARD_BACK, 70, 100, KEY_LIGHT, cardBack);

    add(PIC_RADIO_ON, 15, 16, KEY_WHITE, [](QPainter& p, QSizeF s) { radioMark(p, s, true); });
    add(PIC_RADIO_OFF, 15, 16, KEY_WHITE, [](QPainter& p, QSizeF s) { radioMark(p, s, false); });
    add(PIC_DIMMED, 69, 100, KEY_WHITE, dottedOverlay);

    add(PIC_WATCHERS_BLIND, 26, 24, KEY_ICON, [](QPainter& p, QSizeF s) { watchersIcon(p, s, false); });
    add(PIC_WATCHERS_SEE, 26, 24, KEY_ICON, [](QPainter& p, QSizeF s) { watchersIcon(p, s, true); });
    add(PIC_SOUND_OFF, 24, 25, KEY_ICON, [](QPainter& p, QSizeF s) { soundIcon(p, s, false); });
    add(PIC_SOUND_ON, 24, 25, KEY_ICON, [](QPainter& p, QSizeF s) { soundIcon(p, s, true); });
    add(PIC_CHECK_CLEAR, 15, 15, KEY_ICON, [](QPainter& p, QSizeF s) { checkBox(p, s, false); });
    add(PIC_CHECK_TICKED, 15, 15, KEY_ICON, [](QPainter& p, QSizeF s) { checkBox(p, s, true); });

    add(PIC_START_GAME, 155, 47, KEY_DARK, [](QPainter& p, QSizeF s) {
        button(p, QRectF(QPointF(0, 0), s), 9, kGreen, {QStringLiteral("Set Options"), QStringLiteral("Start Game")},
               16);
    });
    plainOnes({PIC_VERSION_LABEL}, 121, 22, KEY_DARK);

    add(PIC_BADGE_HIDDEN, 34, 34, KEY_BADGE, [](QPainter& p, QSizeF s) { watcherBadge(p, s, false); });
    add(PIC_BADGE_SHOWN, 34, 34, KEY_BADGE, [](QPainter& p, QSizeF s) { watcherBadge(p, s, true); });

    add(PIC_PLATE_RED, 344, 33, KEY_PLATE, [](QPainter& p, QSizeF s) { plate(p, s, kRedPlate, 9); });
    add(PIC_PLATE_GREEN, 344, 33, KEY_PLATE, [](QPainter& p, QSizeF s) { plate(p, s, kGreenPlate, 9); });
    add(PIC_MATCH_BOX_RED, 72, 27, KEY_PLATE, [](QPainter& p, QSizeF s) { plate(p, s, kRedPlate, 7); });
    add(PIC_MATCH_BOX_GREEN, 72, 27, KEY_PLATE, [](QPainter& p, QSizeF s) { plate(p, s, kGreenPlate, 7); });

    for (const SparePicture& spare : kSparePictures)
        plainOnes({spare.id}, spare.width, spare.height, spare.key);

    // The cards by their bytes; bytes 0 and 1 are no card and show the back.
    for (int c = 0; c < kCardPictures; ++c) {
        add(PIC_CARD_FACES + c, 70, 100, KEY_CARD, [c](QPainter& p, QSizeF s) {
            if (c < 2)
                cardBack(p, s);
            else
                cardFace(p, c);
        });
    }
    return list;
}

bool writeResourceList(const QString& folder, const std::vector<Description>& list)
{
    QFile qrc(folder + QStringLiteral("/cribbage_pictures.qrc"));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&qrc);
    out << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n    <!-- written by make_pictures -->\n";
    out << "    <qresource prefix=\"/res\">\n";
    std::vector<int> ids;
    for (const Description& d : list)
        ids.push_back(d.id);
    std::sort(ids.begin(), ids.end());
    for (int id : ids)
        out << "        <file alias=\"" << id << "\">res/" << id << ".png</file>\n";
    out << "    </qresource>\n</RCC>\n";
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER (the cribbage module's source folder)\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // Drawn off screen: no display is needed.
    char platform[] = "-platform";
    char offscreen[] = "offscreen";
    char* args[] = {argv[0], platform, offscreen, nullptr};
    int count = 3;
    QGuiApplication app(count, args);

    for (const char* file : kFontFiles) {
        const int face = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        if (face < 0 || !QFontDatabase::applicationFontFamilies(face).contains(kFamily)) {
            std::fprintf(stderr, "%s is missing or holds no %s: install fonts-wine (scripts/install-deps.sh)\n", file,
                         qPrintable(kFamily));
            return 1;
        }
    }

    const std::vector<Description> list = descriptions();
    QDir().mkpath(folder + QStringLiteral("/res"));
    for (const Description& d : list) {
        const QImage picture = finish(paint(d), d);
        const QString path = QStringLiteral("%1/res/%2.png").arg(folder).arg(d.id);
        if (!picture.save(path, "PNG", 9)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    if (!writeResourceList(folder, list)) {
        std::fprintf(stderr, "cannot write the resource list in %s\n", qPrintable(folder));
        return 1;
    }
    std::printf("%zu pictures\n", list.size());
    return problems == 0 ? 0 : 1;
}
