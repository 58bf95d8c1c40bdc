#pragma once

// What members type that looks like markup, and what a chat shows of it.
// Markup typed as tags shows as typed and never acts; an entity typed shows
// as the character it names, so a tag written with entities shows as text
// too. The rows are read off the shown text (what the rich text lays out),
// never off the markup string.

#include <QString>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

// The words a shown chat holds after a place (see wordsShownAfter): a
// picture as U+FFFC, how many pictures, whether any of it is bold.
struct ShownWords
{
    QString text;
    int pictures = 0;
    bool bold = false;
};

// Shown words as a string, for comparing with what a row wants.
inline QString describeWords(const ShownWords& words)
{
    return QStringLiteral("%1 | %2 pictures%3").arg(words.text).arg(words.pictures).arg(words.bold ? ", bold" : "");
}

// What the member typed (its "%1" the address of a picture that no page
// may load) and the words a chat shows of it, with how many pictures stand
// among them and whether any of them is bold.
struct TypedMarkup
{
    const char* name;
    QString typed;
    QString shown;
    int pictures;
    bool bold;

    // The row with its "%1" filled with a picture's address.
    TypedMarkup at(const QString& address) const
    {
        return {name, QString(typed).replace(QLatin1String("%1"), address),
                QString(shown).replace(QLatin1String("%1"), address), pictures, bold};
    }
    // What a chat should show of it, as describeWords tells shown words.
    QString wanted() const { return describeWords({shown, pictures, bold}); }
};

inline QList<TypedMarkup> typedMarkupRows()
{
    return {
        {"an ampersand as an entity", "fish &amp; chips", "fish & chips", 0, false},
        {"a named entity", "&hearts;", QStringLiteral("\u2665"), 0, false},
        {"an ampersand alone", "AT&T", "AT&T", 0, false},
        {"a picture tag written with entities", "&lt;img src=\"%1\" /&gt;", "<img src=\"%1\" />", 0, false},
        {"a bold tag written with numbered entities", "&#60;b&#62;x", "<b>x", 0, false},
        {"a picture tag typed", "<img src=\"%1\" />", "<img src=\"%1\" />", 0, false},
        {"a bold tag typed", "<b>x</b> y", "<b>x</b> y", 0, false},
        // The pages name our pictures in the tags they make; words that
        // only look like such a tag stay as typed.
        {"a typed tag of our own pictures", "<img src=\"qrc:/10001.png\" width=\"24\" />",
         "<img src=\"qrc:/10001.png\" width=\"24\" />", 0, false},
    };
}

// The columns of a table of typed markup; a test adds its rows with
// addTypedMarkupRow.
inline void addTypedMarkupColumns()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("pictures");
    QTest::addColumn<bool>("bold");
}

// One row, its "%1" filled with the picture address; `tag` goes before
// the row's name.
inline QTestData& addTypedMarkupRow(const TypedMarkup& row, const QString& address, const QString& tag = QString())
{
    const QString name = tag.isEmpty() ? QString::fromLatin1(row.name) : tag + QLatin1String(": ") + row.name;
    const TypedMarkup filled = row.at(address);
    return QTest::newRow(qPrintable(name)) << filled.typed << filled.shown << filled.pictures << filled.bold;
}

// The words a shown chat holds after the last place it shows `after` (from
// its start when `after` is empty), up to the end of that line.
inline ShownWords wordsShownAfter(const QTextDocument& document, const QString& after)
{
    // Every character of the document with its looks, in order; a line
    // break or a paragraph's end as a line feed.
    QString all;
    QVector<QTextCharFormat> looks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QString text = it.fragment().text();
            for (const QChar c : text) {
                all += c == QChar::LineSeparator ? QChar(QLatin1Char('\n')) : c;
                looks << it.fragment().charFormat();
            }
        }
        all += QLatin1Char('\n');
        looks << QTextCharFormat();
    }
    int from = 0;
    if (!after.isEmpty()) {
        const int at = all.lastIndexOf(after);
        if (at < 0)
            return {QStringLiteral("(\"%1\" not shown)").arg(after)};
        from = at + after.size();
    }
    int to = all.indexOf(QLatin1Char('\n'), from);
    if (to < 0)
        to = all.size();
    ShownWords words;
    words.text = all.mid(from, to - from);
    for (int i = from; i < to; ++i) {
        if (looks.at(i).isImageFormat())
            ++words.pictures;
        else if (looks.at(i).fontWeight() > QFont::Normal)
            words.bold = true;
    }
    return words;
}

inline ShownWords wordsShownAfter(const QString& markup, const QString& after)
{
    QTextDocument document;
    document.setHtml(markup);
    return wordsShownAfter(document, after);
}

