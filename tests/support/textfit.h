#pragma once

// Whether every text of a part of the window shows whole: each text item
// under a scope (labels, titles, the texts of buttons and controls) is
// walked, and a text is at fault when its painted text is wider or taller
// than its box, when it is elided, when it reaches past the window or past
// an item that clips it, or when it lies over another text. What is
// compared is the text as painted (its content size, placed by its
// alignment and padding), so the check holds whatever metrics the
// machine's fonts give.

#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace textfit {

struct PaintedText
{
    QQuickItem* item = nullptr;
    QString text;
    QRectF box;     // the item, in the window's coordinates
    QRectF painted; // the text as painted, in the window's coordinates
};

// Half a pixel: contents are measured in fractions of a pixel, boxes laid
// out from them may round.
constexpr qreal kSlack = 0.5;

inline bool isTextItem(const QQuickItem* item)
{
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

// Whether the item is drawn at all: visible, and no item on its way to the
// window fully transparent.
inline bool drawn(const QQuickItem* item)
{
    if (!item->isVisible())
        return false;
    for (const QQuickItem* p = item; p; p = p->parentItem()) {
        if (p->opacity() <= 0)
            return false;
    }
    return true;
}

// Where the text may paint: the item less its padding.
inline QRectF roomInItem(const QQuickItem* item)
{
    const qreal left = item->property("leftPadding").toReal();
    const qreal top = item->property("topPadding").toReal();
    return QRectF(left, top, item->width() - left - item->property("rightPadding").toReal(),
                  item->height() - top - item->property("bottomPadding").toReal());
}

// Where content of a length starts in a room of a length, by an alignment
// along that way: at the start, at the far end or centred.
inline qreal placed(int alignment, int farEnd, int centred, qreal room, qreal length)
{
    if (alignment == farEnd)
        return room - length;
    if (alignment == centred)
        return (room - length) / 2;
    return 0;
}

// Where the text lies within its item: its content size placed by the
// item's alignment inside the padding, in the item's own coordinates. A
// text wider than its box spills on the side its alignment gives.
inline QRectF paintedInItem(const QQuickItem* item)
{
    const QRectF room = roomInItem(item);
    const qreal w = item->property("contentWidth").toReal();
    const qreal h = item->property("contentHeight").toReal();
    const qreal x = room.left()
                    + placed(item->property("effectiveHorizontalAlignment").toInt(), Qt::AlignRight, Qt::AlignHCenter,
                             room.width(), w);
    const qreal y = room.top()
                    + placed(item->property("verticalAlignment").toInt(), Qt::AlignBottom, Qt::AlignVCenter,
                             room.height(), h);
    return QRectF(x, y, w, h);
}

inline QRectF inWindow(const QQuickItem* item, const QRectF& rect)
{
    return item->mapRectToScene(rect);
}

// Every text drawn under the scope (the scope included), depth first; a
// text of blanks paints nothing and is left out.
inline QList<PaintedText> paintedTexts(QQuickItem* scope)
{
    QList<PaintedText> out;
    if (!scope || !drawn(scope))
        return out;
    if (isTextItem(scope)) {
        const QString text = scope->property("text").toString();
        if (!text.trimmed().isEmpty())
            out.append({scope, text, inWindow(scope, QRectF(0, 0, scope->width(), scope->height())),
                        inWindow(scope, paintedInItem(scope))});
    }
    const QList<QQuickItem*> children = scope->childItems();
    for (QQuickItem* child : children)
        out += paintedTexts(child);
    return out;
}

inline QString describe(const QRectF& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

inline bool inside(const QRectF& inner, const QRectF& outer)
{
    return inner.left() >= outer.left() - kSlack && inner.top() >= outer.top() - kSlack
           && inner.right() <= outer.right() + kSlack && inner.bottom() <= outer.bottom() + kSlack;
}

// What keeps the texts under the scope from showing whole in the window,
// one line each; empty when every text shows whole and none lies over
// another.
inline QStringList faults(QQuickItem* scope, const QQuickWindow* window)
{
    QStringList out;
    const QList<PaintedText> texts = paintedTexts(scope);
    const QRectF screen(0, 0, window->width(), window->height());
    for (const PaintedText& t : texts) {
        const QString name = QStringLiteral("\"%1\"").arg(t.text);
        const QRectF room = roomInItem(t.item);
        if (!inside(paintedInItem(t.item), room))
            out << QStringLiteral("%1 is cut: %2 of text in a box of %3")
                       .arg(name, describe(t.painted), describe(inWindow(t.item, room)));
        if (t.item->property("truncated").toBool())
            out << QStringLiteral("%1 is elided").arg(name);
        if (!inside(t.painted, screen))
            out << QStringLiteral("%1 reaches past the window: %2").arg(name, describe(t.painted));
        for (const QQuickItem* p = t.item->parentItem(); p; p = p->parentItem()) {
            const QRectF clip = inWindow(p, QRectF(0, 0, p->width(), p->height()));
            if (p->clip() && !inside(t.painted, clip))
                out << QStringLiteral("%1 is clipped by %2: %3 outside %4")
                           .arg(name, QString::fromLatin1(p->metaObject()->className()), describe(t.painted),
                                describe(clip));
        }
    }
    for (int i = 0; i < texts.size(); ++i) {
        for (int j = i + 1; j < texts.size(); ++j) {
            const QRectF both = texts[i].painted.intersected(texts[j].painted);
            if (both.width() > kSlack && both.height() > kSlack)
                out << QStringLiteral("\"%1\" lies over \"%2\" by %3 pixels across")
                           .arg(texts[i].text, texts[j].text)
                           .arg(both.width());
        }
    }
    return out;
}

} // namespace textfit
