#include "lobbymenus.h"

showMenu::showMenu(QObject* parent)
    : QAbstractListModel(parent)
{
}

int showMenu::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : entries.size();
}

QVariant showMenu::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= entries.size() || role != Qt::DisplayRole)
        return QVariant();
    return entries.at(index.row());
}

void showMenu::reset()
{
    beginResetModel();
    menuTitle.clear();
    entries.clear();
    endResetModel();
}
