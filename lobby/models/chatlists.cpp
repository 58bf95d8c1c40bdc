#include "chatlists.h"

lobbyChatList::lobbyChatList(QObject* parent)
    : QAbstractListModel(parent)
{
}

int lobbyChatList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : lines.size();
}

QVariant lobbyChatList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= lines.size() || role != Qt::DisplayRole)
        return QVariant();
    return lines.at(index.row());
}

void lobbyChatList::appendLine(const QString& line)
{
    beginInsertRows(QModelIndex(), lines.size(), lines.size());
    lines.append(line);
    endInsertRows();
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

tableChatList::tableChatList(QObject* parent)
    : QAbstractListModel(parent)
{
}

int tableChatList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : lines.size();
}

QVariant tableChatList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= lines.size() || role != Qt::DisplayRole)
        return QVariant();
    return lines.at(index.row()).text;
}

void tableChatList::appendLine(int table, const QString& line)
{
    beginInsertRows(QModelIndex(), lines.size(), lines.size());
    lines.append({table, line});
    endInsertRows();
}

void tableChatList::clearTableChat(int table)
{
    // From the end, so each removal leaves the rows still to visit in place.
    for (int row = lines.size() - 1; row >= 0; --row) {
        if (lines.at(row).table != table)
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        lines.remove(row);
        endRemoveRows();
    }
}

void tableChatList::reset()
{
    if (lines.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, lines.size() - 1);
    lines.clear();
    endRemoveRows();
}

int tableChatList::linesAtTable(int table) const
{
    int count = 0;
    for (const Line& line : lines)
        count += line.table == table ? 1 : 0;
    return count;
}
