#include "chatlists.h"

#include "chattracker.h"

#include <cstdlib>

namespace {

// One slash command and the permission bits it needs. A command is allowed
// when the word has one of `anyOf` (none: always), one of `alsoAnyOf` (none:
// no second condition) and none of `noneOf`.
struct CommandRight
{
    const char* command;
    uint32_t anyOf;
    uint32_t alsoAnyOf;
    uint32_t noneOf;
};

// The timed gags and boots are graded: 0x20000 admits the 60-minute forms,
// 0x100000 also the day forms, 0x10000000 every length.
const CommandRight kCommandRights[] = {
    {"/friend", 0, 0, 0},
    {"/nofriend", 0, 0, 0},
    {"/block", 0, 0, 0},
    {"/unblock", 0, 0, 0},
    {"/ignore", 0, 0, 0},
    {"/unignore", 0, 0, 0},
    {"/flag", 0x1000, 0, 0},
    {"/greet", 0x800, 0, 0},
    {"/ungreet", 0x800, 0, 0},
    // Staff (0x400) keep their own icons.
    {"/setmyicon", 0x40, 0, 0x400},
    {"/timestamp", 0x400, 0, 0},
    {"/dovrane", 0x200000, 0, 0},
    {"/clearchat", 0x400, 0, 0},
    {"/silence", 0x8000, 0, 0},
    {"/unsilence", 0x8000, 0, 0},
    {"/gag5", 0x2000, 0, 0},
    {"/gag60", 0x2000, 0x10120000, 0},
    {"/gagday", 0x2000, 0x10100000, 0},
    {"/gagforever", 0x2000, 0x10000000, 0},
    {"/ungag", 0x2000, 0, 0},
    {"/zofgag", 0x10000000, 0, 0},
    {"/zofgagday", 0x10000000, 0, 0},
    {"/zofgagforever", 0x10000000, 0, 0},
    {"/boot", 0x12000, 0, 0},
    {"/boot5", 0x10000, 0, 0},
    {"/boot60", 0x10000, 0x10120000, 0},
    {"/bootday", 0x10000, 0x10100000, 0},
    {"/bootforever", 0x10000, 0x10000000, 0},
    {"/unboot", 0x12000, 0, 0},
    {"/eventicon", 0x12040000, 0, 0},
    {"/seteventflag", 0x1000000, 0, 0},
    {"/badnick", 0x12040000, 0, 0},
    {"/getip", 0x4000000, 0, 0},
    {"/getping", 0x4000, 0, 0},
    {"/enter", 0x40000000, 0, 0},
    {"/exit", 0x40000000, 0, 0},
    {"/reinitialize", 0x10000000, 0, 0},
    {"/promote", 0x12000000, 0, 0},
    // The blank is part of the command as the line commands spell it.
    {"/setwinner ", 0x12000000, 0, 0},
    {"/setplayerlevel", 0x10000000, 0, 0},
    {"/getplayerlevel", 0x10000000, 0, 0},
    {"/setmoderate", 0x400000, 0, 0},
    {"/setmaxfriends", 0x10000000, 0, 0},
    {"/getmaxfriends", 0x10000000, 0, 0},
    {"/results", 0x80, 0, 0},
    {"/ratings", 0x80, 0, 0},
};
const char kWhereIs[] = "/whereis";
constexpr uint32_t kWhereIsBit = 0x80;

uint32_t read(const std::function<uint32_t()>& reader)
{
    return reader ? reader() : 0;
}

uint16_t read(const std::function<uint16_t()>& reader)
{
    return reader ? reader() : 0;
}

QString buildLine(const ChatLineSource& source, ChatLineParts parts)
{
    return ChatTracker::buildChatLine(parts, read(source.chatOptions), read(source.ownFontKey));
}

} // namespace

bool slashCommandAllowed(const QString& command, uint32_t permits, uint32_t whereIsPermits)
{
    if (command == QLatin1String(kWhereIs))
        return (whereIsPermits & kWhereIsBit) != 0;
    for (const CommandRight& right : kCommandRights) {
        if (command != QLatin1String(right.command))
            continue;
        return (right.anyOf == 0 || (permits & right.anyOf)) && (right.alsoAnyOf == 0 || (permits & right.alsoAnyOf))
               && !(permits & right.noneOf);
    }
    return false;
}

bool menuEntryAllowed(int menuId, const lobbyChatList& lobbyChat, uint32_t lobbyPermits)
{
    switch (menuId) {
    case 4: return lobbyChat.hasValidRights(QStringLiteral("/whereis"));
    case 5: return lobbyChat.hasValidRights(QStringLiteral("/results"));
    case 6: return lobbyChat.hasValidRights(QStringLiteral("/ratings"));
    case 7: return lobbyChat.hasValidRights(QStringLiteral("/setmyicon"));
    case 93:
    case 94:
    case 95:
    case 96: return (lobbyPermits & 0x80) != 0;
    case 97:
    case 98: return false;
    default: return true;
    }
}

// ---- lobby chat

lobbyChatList::lobbyChatList()
    : QAbstractListModel(nullptr)
{
}

int lobbyChatList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : lines.size();
}

int lobbyChatList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QHash<int, QByteArray> lobbyChatList::roleNames() const
{
    return {{IdRole, "IdRole"}, {LobbyChatLineRole, "LobbyChatLine"}};
}

QVariant lobbyChatList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= lines.size())
        return QVariant();
    if (role == IdRole)
        return index.row();
    if (role == LobbyChatLineRole)
        return lines.at(index.row());
    return QVariant();
}

QString lobbyChatList::addtoLobbyChatList(unsigned int, const char* nick, const QString& text, uint32_t fontKey,
                                          int16_t icon, qint64 time, bool notice)
{
    ChatLineParts parts;
    // Names are chosen by members: never markup in the line.
    parts.nameMarkup = QStringLiteral("<b>%1</b>").arg(QString::fromLatin1(nick ? nick : "").toHtmlEscaped());
    parts.text = text;
    // Only +1 means "no icon"; -1 is icon 1 with a blue name.
    parts.picture = icon == 1 ? -1 : std::abs(int(icon));
    parts.blueName = icon < 0;
    parts.senderKey = fontKey;
    parts.time = time;
    parts.notice = notice;
    const QString line = buildLine(source, parts);

    beginInsertRows(QModelIndex(), lines.size(), lines.size());
    lines.append(line);
    endInsertRows();
    if (lines.size() <= kMaxLines)
        return line;

    // Dropping several lines at once lets the page take single lines ten
    // times before it must redraw the whole chat again.
    beginRemoveRows(QModelIndex(), 0, kTrimCount - 1);
    lines.erase(lines.begin(), lines.begin() + kTrimCount);
    endRemoveRows();
    // One allocation for the whole text the page redraws.
    int length = 1;
    for (const QString& kept : qAsConst(lines))
        length += kept.size();
    QString all;
    all.reserve(length);
    all += QLatin1Char(' ');
    for (const QString& kept : qAsConst(lines))
        all += kept;
    return all;
}

QString lobbyChatList::retrieveAllLobbyChatList() const
{
    return lines.join(QString());
}

void lobbyChatList::reset()
{
    if (lines.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, lines.size() - 1);
    lines.clear();
    endRemoveRows();
}

QString lobbyChatList::formatTime(qint64 time) const
{
    return ChatTracker::formatDateTime(long(time), read(source.chatOptions));
}

bool lobbyChatList::hasValidRights(const QString& command) const
{
    // Where-is requests go over the friends connection, so its word decides
    // (read only for that command).
    const bool whereIs = command == QLatin1String(kWhereIs);
    return slashCommandAllowed(command, whereIs ? 0 : read(source.permits), whereIs ? read(friendsPermits) : 0);
}

// ---- table chat

tableChatList::tableChatList()
    : QAbstractListModel(nullptr)
{
}

int tableChatList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows.size();
}

int tableChatList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QHash<int, QByteArray> tableChatList::roleNames() const
{
    return {{IdRole, "IdRole"}, {TableNumberRole, "TableNumber"}, {TableChatLineRole, "TableChatLine"}};
}

QVariant tableChatList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rows.size())
        return QVariant();
    switch (role) {
    case IdRole: return index.row();
    case TableNumberRole: return rows.at(index.row()).table;
    case TableChatLineRole: return rows.at(index.row()).line;
    default: return QVariant();
    }
}

QString tableChatList::addtoTableChatList(int table, unsigned int, const QString& nick, const QString& text,
                                          uint32_t fontKey, uint16_t icon, qint64 time, bool notice)
{
    ChatLineParts parts;
    parts.nameMarkup = nick.toHtmlEscaped();
    parts.text = text;
    parts.picture = icon == 1 ? -1 : int(icon);
    parts.blueName = (icon & 0x8000) != 0;
    parts.senderKey = fontKey;
    parts.time = time;
    parts.notice = notice;
    const QString line = buildLine(source, parts);

    beginInsertRows(QModelIndex(), rows.size(), rows.size());
    rows.append({table, line});
    endInsertRows();
    // A table kept open for hours must not grow without end: its oldest
    // line goes once it holds its bound.
    int& count = perTable[table];
    if (++count > kMaxLinesPerTable) {
        for (int row = 0; row < rows.size(); ++row) {
            if (rows.at(row).table != table)
                continue;
            beginRemoveRows(QModelIndex(), row, row);
            rows.remove(row);
            endRemoveRows();
            --count;
            break;
        }
    }
    return line;
}

void tableChatList::clearTableChat(int table)
{
    // From the end, one removal per run of the table's rows, so the rows
    // still to visit keep their places.
    int row = rows.size() - 1;
    while (row >= 0) {
        if (rows.at(row).table != table) {
            --row;
            continue;
        }
        const int last = row;
        while (row > 0 && rows.at(row - 1).table == table)
            --row;
        beginRemoveRows(QModelIndex(), row, last);
        rows.remove(row, last - row + 1);
        endRemoveRows();
        --row;
    }
    perTable.remove(table);
}

void tableChatList::reset()
{
    if (rows.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, rows.size() - 1);
    rows.clear();
    perTable.clear();
    endRemoveRows();
}

QString tableChatList::formatTime(qint64 time) const
{
    return ChatTracker::formatDateTime(long(time), read(source.chatOptions));
}

bool tableChatList::hasValidRights(const QString& command) const
{
    // At a table the lobby connection's own word decides "/whereis" too.
    const uint32_t permits = read(source.permits);
    return slashCommandAllowed(command, permits, permits);
}
