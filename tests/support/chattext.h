#pragma once

// What a page's chat text shows, and what the same markup shows when it is
// set as a whole: a chat that adds its lines one by one must show what the
// whole text would, line by line and in the same looks.

#include "quickitems.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>

// The markup of each line a chat list shows, in order.
inline QStringList listedLines(QQuickItem* chat)
{
    QStringList lines;
    const int count = chat->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QVariant markup;
        QMetaObject::invokeMethod(chat, "lineAt", Q_RETURN_ARG(QVariant, markup), Q_ARG(QVariant, i));
        lines << markup.toString();
    }
    return lines;
}

// The chat's text as it shows it (pictures as U+FFFC): a chat text's whole
// text, or a chat list's lines one under the other.
inline QString shownChat(QQuickItem* chat)
{
    QString text;
    if (!chat)
        return text;
    if (chat->property("textDocument").isValid()) {
        QMetaObject::invokeMethod(chat, "getText", Q_RETURN_ARG(QString, text), Q_ARG(int, 0),
                                  Q_ARG(int, chat->property("length").toInt()));
        return text;
    }
    QStringList shown;
    for (const QString& markup : listedLines(chat)) {
        QTextDocument line;
        line.setHtml(markup);
        shown << line.toPlainText();
    }
    return shown.join(QLatin1Char('\n'));
}

// Each line a document shows, whether a line break or a paragraph ends it,
// every run of text followed by its looks (colour, size, weight, slant, or
// the picture's name): a span that lost its style shows here.
inline QStringList linesOf(const QTextDocument& document, bool breakAtTheEndShows = false)
{
    QStringList lines;
    QString line;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QString looks = format.isImageFormat()
                                      ? QStringLiteral("{%1}").arg(format.toImageFormat().name())
                                      : QStringLiteral("{%1,%2,%3,%4}")
                                            .arg(format.foreground().color().name())
                                            .arg(format.fontPointSize())
                                            .arg(format.fontWeight())
                                            .arg(format.fontItalic());
            const QStringList parts = fragment.text().split(QChar::LineSeparator);
            for (int i = 0; i < parts.size(); ++i) {
                if (i > 0) {
                    lines << line;
                    line.clear();
                }
                if (!parts.at(i).isEmpty())
                    line += parts.at(i) + looks;
            }
        }
        lines << line;
        line.clear();
    }
    // A break at the very end of a chat shows no line after it.
    while (!breakAtTheEndShows && !lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The lines the chat shows: a chat text's, or those of each line of a chat
// list, each shown as rich text of its own.
inline QStringList shownLines(QQuickItem* chat)
{
    if (!chat)
        return {QStringLiteral("no chat")};
    if (auto* text = chat->property("textDocument").value<QQuickTextDocument*>())
        return linesOf(*text->textDocument());
    QStringList lines;
    for (const QString& markup : listedLines(chat)) {
        // A line's own break is the list's; one inside it shows.
        QTextDocument line;
        line.setHtml(markup);
        lines << linesOf(line, true);
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The markup with our pictures named as the pages show them: through the
// keying provider.
inline QString keyedMarkup(QString markup)
{
    return markup.replace(QStringLiteral("<img src=\"qrc:/"), QStringLiteral("<img src=\"image://zanPicture/"));
}

// The lines the markup shows when set as a whole.
inline QStringList wholeLines(const QString& markup)
{
    QTextDocument document;
    document.setHtml(markup);
    return linesOf(document);
}

// A chat line as the line builders make it: the sender's span with the
// delimiter picture and his name, the text's span, both closed, then a break.
inline QString builtChatLine(const QString& who, const QString& said)
{
    return QStringLiteral("<span style='font-family:Arial;font-size:18pt;color:#000000;'>"
                          "<img src=\"qrc:/ico_Nick_Delimiter.png\" ><b>%1</b>&gt;</span> "
                          "<span style='font-family:Arial;font-size:18pt;color:#0000aa;font-style:normal;"
                          "font-weight:normal;'>%2</span><br />\n")
        .arg(who, said);
}

// The first row of a chat list laid out whose text runs past its room (the
// row less its paddings) or whose room runs past the list, as the member
// would find it cut off at the list's edge; empty when every row laid out
// is within the list.
inline QString rowPastTheList(QQuickItem* list)
{
    const QRectF view = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    const int count = list->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QQuickItem* row = listRowAt(list, i);
        // Rows out of view and past the list's cache are not laid out.
        if (!row)
            continue;
        const qreal left = row->property("leftPadding").toReal();
        const qreal room = row->width() - left - row->property("rightPadding").toReal();
        const qreal wide = row->property("contentWidth").toReal();
        const qreal right = row->mapToScene(QPointF(left + room, 0)).x();
        if (wide > room + 0.5)
            return QStringLiteral("row %1 of %2: %3 px of text in %4 px of room").arg(i).arg(count).arg(wide).arg(room);
        if (right > view.right() + 0.5)
            return QStringLiteral("row %1 of %2: its room ends %3 px past the list").arg(i).arg(count).arg(right - view.right());
    }
    return QString();
}

// Where a chat list shows its lines, as the member sees them.
struct ChatPlace
{
    QString fault;      // empty when the lines are where they belong
    bool fits = false;  // the lines are lower than the list: shown from its top
    qreal newestHeight = 0;
};

// A chat list's newest line is in view with `room` pixels under it; while
// its lines are lower than the list (less that room too, when the room must
// show from the first line on), its first line is at the top instead. No
// row runs past the list.
inline ChatPlace chatPlace(QQuickItem* list, qreal room, bool roomFromTheStart)
{
    ChatPlace place;
    const int count = list->property("count").toInt();
    QQuickItem* newest = count > 0 ? listRowAt(list, count - 1) : nullptr;
    if (!newest) {
        place.fault = QStringLiteral("the newest of %1 lines is not laid out").arg(count);
        return place;
    }
    place.newestHeight = newest->height();
    const QRectF view = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    const qreal bottom = newest->mapToScene(QPointF(0, newest->height())).y();
    // The first row laid out with the newest: every row between them is, so
    // the lines' height is what they show.
    if (QQuickItem* first = listRowAt(list, 0)) {
        const qreal top = first->mapToScene(QPointF(0, 0)).y();
        const qreal lines = bottom - top;
        place.fits = roomFromTheStart ? lines + room <= view.height() : lines < view.height();
        if (place.fits && qAbs(top - view.top()) >= 0.5)
            place.fault = QStringLiteral("%1 px of lines in a list of %2 px start %3 px below its top")
                              .arg(lines).arg(view.height()).arg(top - view.top());
    }
    const qreal under = view.bottom() - bottom;
    if (!place.fits && qAbs(under - room) >= 0.5)
        place.fault = QStringLiteral("%1 px under the newest line (%2 px high) of %3, not %4")
                          .arg(under).arg(newest->height()).arg(count).arg(room);
    if (place.fault.isEmpty())
        place.fault = rowPastTheList(list);
    return place;
}

// The height a chat list's row would take as a text of the same width,
// paddings, font and markup that wraps as asked: a row's height is its
// rows of text, so another height means that the row broke elsewhere.
// Negative when the text cannot be made.
inline qreal heightWrapped(QQuickItem* row, int wrapMode)
{
    QQmlEngine* engine = qmlEngine(row);
    if (!engine)
        return -1;
    QQmlComponent component(engine);
    component.setData("import QtQuick 2.15\nText { textFormat: Text.RichText }", QUrl());
    std::unique_ptr<QObject> made(component.create());
    auto* text = qobject_cast<QQuickItem*>(made.get());
    if (!text)
        return -1;
    text->setProperty("wrapMode", wrapMode);
    for (const char* name : {"width", "leftPadding", "rightPadding", "font", "text"})
        text->setProperty(name, row->property(name));
    return text->height();
}

// Lines of every height joining a chat one by one, each placed where it
// belongs: two short ones and one that wraps onto several rows while the
// chat is lower than its area, short ones up to the first that overflows
// it, a wrapped one as the newest of a full chat, then `many` more with a
// wrapped one now and then. add(line) adds a line through the page and
// answers where the chat shows it once drawn. Answers the first fault,
// empty when every line was where it belongs.
template <class Add>
QString linesOfEveryHeight(Add add, int many)
{
    const auto line = [](const char* who, const QString& said) { return builtChatLine(QLatin1String(who), said); };
    const QString wrapped = line("ann", QStringLiteral("words that wrap onto rows ").repeated(16));
    ChatPlace place;
    QString fault;
    // Adds the line; true when it is where it belongs (and, when asked,
    // the chat still lower than its area).
    const auto placed = [&](const QString& step, const QString& text, bool fitting) {
        place = add(text);
        if (!place.fault.isEmpty())
            fault = step + QStringLiteral(": ") + place.fault;
        else if (fitting && !place.fits)
            fault = step + QStringLiteral(": the chat no longer fits its area");
        return fault.isEmpty();
    };
    for (int i = 0; i < 2; ++i) {
        if (!placed(QStringLiteral("short line %1").arg(i), line("ann", QStringLiteral("short %1").arg(i)), true))
            return fault;
    }
    const qreal shortLine = place.newestHeight;
    if (!placed(QStringLiteral("a wrapped line"), wrapped, true))
        return fault;
    if (place.newestHeight <= 3 * shortLine)
        return QStringLiteral("a wrapped line of %1 px beside short ones of %2").arg(place.newestHeight).arg(shortLine);
    for (int i = 0; place.fits; ++i) {
        if (i == 100)
            return QStringLiteral("100 lines fit the area");
        if (!placed(QStringLiteral("line %1 up to the first that overflows").arg(i), line("ann", QStringLiteral("more %1").arg(i)), false))
            return fault;
    }
    if (!placed(QStringLiteral("a wrapped line in a full chat"), wrapped, false))
        return fault;
    for (int i = 0; i < many; ++i) {
        if (!placed(QStringLiteral("line %1 of many").arg(i), i % 7 == 3 ? wrapped : line("bob", QStringLiteral("line %1").arg(i)), false))
            return fault;
    }
    return QString();
}
