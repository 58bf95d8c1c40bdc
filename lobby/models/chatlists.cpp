#include "chatlists.h"

#include "chattracker.h"
#include "requestcodes.h"
#include "zan_permits.h"

#include <cstdlib>

namespace {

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
    const RequestRow* row = requestRowByRightsWord(command);
    if (!row)
        return false;
    const SlashRights& right = row->rights;
    const uint32_t word = right.friendsWord ? whereIsPermits : permits;
    return (right.anyOf == 0 || (word & right.anyOf)) && (right.alsoAnyOf == 0 || (word & right.alsoAnyOf))
           && !(word & right.noneOf);
}

bool menuEntryAllowed(int menuId, const lobbyChatList& lobbyChat, uint32_t lobbyPermits)
{
    using namespace MenuId;
    switch (menuId) {
    case ID_WHEREIS:
    case ID_RESULTS:
    case ID_ASK_RATINGS:
    case ID_SETMYICON: {
        // These entries make a slash command's request: its rights decide.
        const RequestRow* row = requestRowByMenu(menuId);
        return row && row->rightsWord && lobbyChat.hasValidRights(QLatin1String(row->rightsWord));
    }
    case ID_FILE_SORT_BY_RATINGS:
    case ID_FILE_SORT_BY_RANKING:
    case ID_FILE_GROUP_BY_PLAYING:
    case ID_FILE_ANNOUNCERESULTS: return (lobbyPermits & ZAN_Permit::WhereIs) != 0;
    case ID_FILE_SAVECHAT:
    case ID_STARTFRIENDS: return false;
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

    // A full chat lets its oldest lines go before it takes the new one, so
    // that whoever follows its rows never sees more than it keeps. Dropping
    // several lines at once lets the page take single lines ten times
    // before it must redraw the whole chat again.
    const bool trim = lines.size() >= kMaxLines;
    if (trim) {
        beginRemoveRows(QModelIndex(), 0, kTrimCount - 1);
        lines.erase(lines.begin(), lines.begin() + kTrimCount);
        endRemoveRows();
    }
    beginInsertRows(QModelIndex(), lines.size(), lines.size());
    lines.append(line);
    endInsertRows();
    if (!trim)
        return line;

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
    const RequestRow* row = requestRowByRightsWord(command);
    const bool whereIs = row && row->rights.friendsWord;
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
    parts.blueName = int16_t(icon) < 0; // the icon word is signed: negative names are blue
    parts.senderKey = fontKey;
    parts.time = time;
    parts.notice = notice;
    const QString line = buildLine(source, parts);

    // A table kept open for hours must not grow without end: a table that
    // holds its bound lets its oldest line go before it takes the new one,
    // so that no view ever finds more than the bound.
    int& count = perTable[table];
    if (count >= kMaxLinesPerTable) {
        for (int row = 0; row < rows.size(); ++row) {
            if (rows.at(row).table != table)
                continue;
            beginRemoveRows(QModelIndex(), row, row);
            rows.remove(row);
            --count;
            endRemoveRows();
            break;
        }
    }
    beginInsertRows(QModelIndex(), rows.size(), rows.size());
    rows.append({table, line});
    ++count;
    endInsertRows();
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
