#pragma once

// Finds emoticon codes in chat text the way the chat tracker's search does
// (the code that begins first, the longest at one place, nothing beginning
// past position 401, capitals matching), without searching the whole text
// once per code of the table: the codes are indexed by their first two
// characters, and the text is walked once.

#include <QHash>
#include <QString>
#include <QVector>

class EmoticonFinder
{
public:
    // Takes the table of codes (lower case) to icon numbers; the finder
    // keeps a shared copy and indexes it again only when the table changed.
    void setCodes(const QHash<QString, int>& codes);

    // The icon of the first code at or after `start` in `text`, with the
    // code's position and length; -1, with position 401 and length 0, when
    // there is none.
    int find(const QString& text, int start, int* position, int* length) const;

private:
    struct Code
    {
        QString text;
        int icon;
    };
    static constexpr int kLastPosition = 401;
    QHash<QString, int> m_codes;
    // By the code's first character, then its second (0 for one-character
    // codes); each list longest first.
    QHash<QChar, QHash<QChar, QVector<Code>>> m_index;
    bool m_indexed = false;
};
