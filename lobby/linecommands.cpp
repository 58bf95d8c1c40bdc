#include "linecommands.h"

#include "requestcodes.h"

#include <QFile>
#include <QIODevice>
#include <QStringList>

namespace {

// Keyword tables of the commands whose second argument picks the request.
// A keyword comes before any shorter keyword it contains: the first found
// decides.
struct Keyword
{
    const char* word;
    int code;
};

using namespace RequestCode;

constexpr Keyword kWinnerKeywords[] = {
    {"crewvplayer", SETWINNER},         {"bluetoc", SETWINNER_BLUETOC},          {"zantoc", SETWINNER_ZANTOC},
    {"toc", SETWINNER_TOC},             {"1stplace", SETWINNER_1STPLACE},        {"tarrowlights", SETWINNER_TARROWLIGHTS},
    {"trivia", SETWINNER_TRIVIA},
};

constexpr Keyword kPromoteKeywords[] = {
    {"player", PROMOTE_PLAYER},           {"premium", PROMOTE_PREMIUM},
    {"trivia", PROMOTE_TRIVIA},           {"greeter1", PROMOTE_GREETER1},
    {"greeter2", PROMOTE_GREETER2},       {"trainee", PROMOTE_TRAINEE},
    {"host", PROMOTE_HOST},               {"director", PROMOTE_DIRECTOR},
    {"tourdir", PROMOTE_TOURDIR},         {"ladderadmin", PROMOTE_LADDERADMIN},
    {"ladderheadadmin", PROMOTE_LADDERHEADADMIN}, {"liasion", PROMOTE_LIASION},
    {"jrgamelead", PROMOTE_JRGAMELEAD},   {"srgamelead", PROMOTE_SRGAMELEAD},
    {"gamelead", PROMOTE_GAMELEAD},       {"helper2", PROMOTE_HELPER2},
    {"helper", PROMOTE_HELPER},           {"engineer2", PROMOTE_ENGINEER2},
    {"engineer", PROMOTE_ENGINEER},
};

template <size_t N>
int firstKeyword(const QString& text, const Keyword (&keywords)[N])
{
    for (const Keyword& k : keywords) {
        if (text.contains(QLatin1String(k.word)))
            return k.code;
    }
    return -1;
}

} // namespace

LineCommandTable readLineCommands(QIODevice& text)
{
    LineCommandTable table;
    while (!text.atEnd()) {
        QString line = QString::fromLatin1(text.readLine());
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringList fields = line.split(QLatin1Char(','), Qt::KeepEmptyParts);
        if (fields.size() < 3 || fields.at(0).isEmpty())
            continue;
        lineCommandInfo info;
        info.code = fields.at(2).trimmed().toInt(nullptr, 10);
        info.argCount = fields.at(1).trimmed().toInt(nullptr, 10);
        table.insert(fields.at(0), info);
    }
    return table;
}

LineCommandTable loadLineCommandResource()
{
    QFile file(QStringLiteral(":/text/lineCommands.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readLineCommands(file);
}

namespace {

// Where the word first occurs in the line as a whole word's end: followed
// by a blank or by the line's end, so "/boot" is never found in
// "/bootday30". -1 when it does not.
int occurrence(const QString& line, const QString& word)
{
    for (int at = line.indexOf(word); at >= 0; at = line.indexOf(word, at + 1)) {
        const int end = at + word.size();
        if (end == line.size() || line.at(end) == QLatin1Char(' '))
            return at;
    }
    return -1;
}

// The command that occurs first in the line, wherever it stands; -1 when
// none does. Of two that begin at one place (which takes a word with a
// blank in it) the longer is the one typed.
int firstCommand(const LineCommandTable& table, const QString& line, LineCommandTable::const_iterator* found)
{
    int start = -1;
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        const int at = occurrence(line, it.key());
        if (at < 0)
            continue;
        if (start < 0 || at < start || (at == start && it.key().size() > (*found).key().size())) {
            start = at;
            *found = it;
        }
    }
    return start;
}

} // namespace

LineCommandRequest parseLineCommand(const LineCommandTable& table, const QString& line)
{
    LineCommandRequest out;
    if (!line.contains(QLatin1Char('/')))
        return out;
    // A line that begins with the slash is never chat, command or not.
    int first = 0;
    while (first < line.size() && line.at(first).isSpace())
        ++first;
    out.isCommand = first < line.size() && line.at(first) == QLatin1Char('/');

    // Names, reasons and messages all go in lower case.
    const QString lowered = line.toLower();
    LineCommandTable::const_iterator found = table.constEnd();
    const int start = firstCommand(table, lowered, &found);
    // A slash elsewhere that starts no command ("3/4", a web address)
    // leaves the line chat.
    if (start < 0)
        return out;
    out.isCommand = true;
    const int wordEnd = start + found.key().size();
    int code = found->code;
    if (found->argCount <= 0) {
        // Removing a friend needs the friend's name: a word that names no
        // code ("/gag", "/zofgag") reads as that request without one, and
        // so takes its line and asks nothing.
        out.hasRequest = code != NOFRIEND;
        out.code = code;
        return out;
    }
    // The arguments follow the one blank after the word.
    if (wordEnd + 1 >= lowered.size())
        return out;
    const QString rest = lowered.mid(wordEnd + 1);

    QString name;
    QString group;
    const int blank = rest.indexOf(QLatin1Char(' '));
    const bool split = blank >= 0 && found->argCount != 1;
    if (!split) {
        name = rest;
    } else {
        name = rest.left(blank);
        group = rest.mid(blank + 1);
        if (code == FRIEND) {
            group.remove(QStringLiteral("group:"));
        } else if (code == SETWINNER) {
            code = firstKeyword(group, kWinnerKeywords);
            if (code < 0)
                return out;
        } else if (code == PROMOTE) {
            code = firstKeyword(group, kPromoteKeywords);
            if (code < 0)
                return out;
            if (code == PROMOTE_PREMIUM)
                group.remove(QStringLiteral("premium "));
        }
    }
    out.hasRequest = true;
    out.code = code;
    out.name = name.trimmed();
    out.group = group.trimmed();
    return out;
}
