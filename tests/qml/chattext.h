#pragma once

// What a page's chat text shows, and what the same markup shows when it is
// set as a whole: a chat that adds its lines one by one must show what the
// whole text would.

#include <QQuickItem>
#include <QTextCursor>
#include <QTextDocument>

// The chat's text as it shows it (line breaks as U+2028, pictures as U+FFFC).
inline QString shownChat(QQuickItem* chat)
{
    QString text;
    if (chat) {
        QMetaObject::invokeMethod(chat, "getText", Q_RETURN_ARG(QString, text), Q_ARG(int, 0),
                                  Q_ARG(int, chat->property("length").toInt()));
    }
    return text;
}

// The same reading of the markup set as a whole.
inline QString wholeChat(const QString& markup)
{
    QTextDocument document;
    document.setHtml(markup);
    QTextCursor all(&document);
    all.select(QTextCursor::Document);
    return all.selectedText();
}
