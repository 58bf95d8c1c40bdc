#pragma once

// What a page's chat text shows, and what the same markup shows when it is
// set as a whole: a chat that adds its lines one by one must show what the
// whole text would, line by line and in the same looks.

#include <QQuickItem>
#include <QQuickTextDocument>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>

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
    return markup.replace(QStringLiteral("src=\"qrc:/"), QStringLiteral("src=\"image://zanPicture/"));
}

// The lines the markup shows when set as a whole.
inline QStringList wholeLines(const QString& markup)
{
    QTextDocument document;
    document.setHtml(markup);
    return linesOf(document);
}
