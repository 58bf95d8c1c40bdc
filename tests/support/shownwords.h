#pragma once

// Words from outside the program (members' names, servers' texts) as a
// text shows them: read by the rule the text's item follows, as written or
// as markup.

#include <QLabel>
#include <QString>
#include <QTextDocument>

// Whether a text of this format is read as markup: rich and styled text
// always, automatic text when it looks like markup (the toolkit's own test).
inline bool readAsMarkup(int textFormat, const QString& text)
{
    // Text.PlainText 0, Text.RichText 1, Text.AutoText 2, Text.StyledText 4
    return textFormat == 1 || textFormat == 4 || (textFormat == 2 && Qt::mightBeRichText(text));
}

// What a text reads as on the screen: the text itself when it is plain,
// else what its markup shows (a picture as U+FFFC, a line break as a line
// feed).
inline QString shownAs(int textFormat, const QString& text)
{
    if (!readAsMarkup(textFormat, text))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// What a label of a widget shows.
inline QString shownText(const QLabel* label)
{
    if (!label)
        return QStringLiteral("(no label)");
    // Qt::PlainText 0, Qt::RichText 1, Qt::AutoText 2, as a page's text.
    return shownAs(int(label->textFormat()), label->text());
}
