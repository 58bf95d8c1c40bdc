#include "handhistory.h"

handHistory::handHistory(QObject* parent)
    : QAbstractListModel(parent)
{
}

int handHistory::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows.size();
}

QVariant handHistory::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size() || role != Qt::DisplayRole)
        return QVariant();
    return rows.at(index.row()).join(QLatin1Char('|'));
}
