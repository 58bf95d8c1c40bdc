#pragma once

// What a page's chat text shows, and what the same markup shows when it is
// set as a whole: a chat that adds its lines one by one must show what the
// whole text would, line by line and in the same looks.

#include <QQuickItem>
#include <QQuickTextDocument>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>

// The chat's text as it shows it (pictures as U+FFFC).
inline QString shownChat(QQuickItem* chat)
{
    QString text;
    if (chat) {
        QMetaObject::invokeMethod(chat, "getText", Q_RETURN_ARG(QString, text), Q_ARG(int, 0),
                                  Q_ARG(int, chat->property("length").toInt()));
    }
    return text;
}

// Each line a document shows, whether a line break or a paragraph ends it,
// every run of text followed by its looks (colour, size, weight, slant, or
// the picture's name): a span that lost its style shows here.
inline QStringList linesOf(const QTextDocument& document)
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
    // A break at the very end shows no line after it.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The lines the chat shows.
inline QStringList shownLines(QQuickItem* chat)
{
    auto* text = chat ? chat->property("textDocument").value<QQuickTextDocument*>() : nullptr;
    return text ? linesOf(*text->textDocument()) : QStringList{QStringLiteral("no text document")};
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
