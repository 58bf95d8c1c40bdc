/*
 * Turns a table of emoticon codes into a two-level index and uses it to find the next code in a
 * text. setCodes has to run before find can match anything. Only the text is converted to lower
 * case during the search, so a code stored with capitals is not found.
 */
#include "emoticonfinder.h"

#include <algorithm>

void EmoticonFinder::setCodes(const QHash<QString, int>& codes)
{
    // Compares the shared data, not the contents. Because m_codes holds a reference, a change to
    // the caller's table detaches it and the test fails; an equal table built separately is
    // indexed again.
    if (m_indexed && m_codes.isSharedWith(codes))
        return;
    m_codes = codes;
    m_index.clear();
    for (auto it = codes.constBegin(); it != codes.constEnd(); ++it) {
        const QString& code = it.key();
        if (code.isEmpty())
            continue;
        const QChar second = code.size() > 1 ? code.at(1) : QChar();
        m_index[code.at(0)][second].append(Code{code, it.value()});
    }
    for (auto& bySecond : m_index) {
        for (QVector<Code>& list : bySecond) {
            std::stable_sort(list.begin(), list.end(),
                             [](const Code& a, const Code& b) { return a.text.size() > b.text.size(); });
        }
    }
    m_indexed = true;
}

int EmoticonFinder::find(const QString& text, int start, int* position, int* length) const
{
    int foundAt = kLastPosition;
    int foundLength = 0;
    int icon = -1;
    const int from = qMax(0, start);
    const int last = qMin(kLastPosition, text.size() - 1);
    for (int p = from; p <= last && icon < 0; ++p) {
        const auto first = m_index.constFind(text.at(p).toLower());
        if (first == m_index.constEnd())
            continue;
        // Two-character and longer codes, then one-character codes: within
        // each list the longest comes first.
        const QChar next = p + 1 < text.size() ? text.at(p + 1).toLower() : QChar();
        for (const QChar key : {next, QChar()}) {
            if (key.isNull() && !next.isNull() && icon >= 0)
                break;
            const auto list = first->constFind(key);
            if (list == first->constEnd())
                continue;
            for (const Code& code : *list) {
                // With ":)" and ":))" in the table, "a:))" matches the longer code at position 1,
                // and the shorter one is never compared.
                if (code.text.size() <= foundLength)
                    break;
                if (p + code.text.size() > text.size())
                    continue;
                bool same = true;
                // The two index keys already matched the first two characters, so comparing starts
                // at the third.
                for (int k = 2; k < code.text.size() && same; ++k)
                    same = text.at(p + k).toLower() == code.text.at(k);
                if (same) {
                    foundAt = p;
                    foundLength = code.text.size();
                    icon = code.icon;
                    break;
                }
            }
        }
    }
    if (icon < 0) {
        foundAt = kLastPosition;
        foundLength = 0;
    }
    if (position)
        *position = foundAt;
    if (length)
        *length = foundLength;
    return icon;
}
