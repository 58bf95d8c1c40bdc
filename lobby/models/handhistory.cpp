#include "handhistory.h"

handHistory::handHistory()
    : QAbstractListModel(nullptr)
{
}

int handHistory::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : hands.size();
}

int handHistory::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kCells;
}

QHash<int, QByteArray> handHistory::roleNames() const
{
    return {{HandRole, "HandRole"},       {Bid1aRole, "Bid1aRole"},     {Bid1bRole, "Bid1bRole"},
            {Bonus1Role, "Bonus1Role"},   {Points1Role, "Points1Role"}, {Bag1Role, "Bag1Role"},
            {Bid2aRole, "Bid2aRole"},     {Bid2bRole, "Bid2bRole"},     {Bonus2Role, "Bonus2Role"},
            {Points2Role, "Points2Role"}, {Bag2Role, "Bag2Role"}};
}

QVariant handHistory::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= hands.size() || role < HandRole || role > Bag2Role)
        return QVariant();
    // A row the game made short reads as empty cells past its end.
    return hands.at(index.row()).value(role - HandRole);
}

void handHistory::setUpHandHistory(const QHash<int, QStringList>& rows)
{
    // Hands 1 to N, where N is the number of rows given; the game keys its
    // sheet so, and anything keyed otherwise is not shown.
    beginResetModel();
    hands.clear();
    hands.reserve(rows.size());
    for (int hand = 1; hand <= rows.size(); ++hand)
        hands.append(rows.value(hand));
    endResetModel();
}
