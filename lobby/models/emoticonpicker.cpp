#include "emoticonpicker.h"

iconGrid::iconGrid(QObject* parent)
    : QAbstractListModel(parent)
{
}

int iconGrid::rowCount(const QModelIndex&) const
{
    return 0;
}

QVariant iconGrid::data(const QModelIndex&, int) const
{
    return QVariant();
}

iconTab::iconTab(QObject* parent)
    : QAbstractListModel(parent)
{
}

int iconTab::rowCount(const QModelIndex&) const
{
    return 0;
}

QVariant iconTab::data(const QModelIndex&, int) const
{
    return QVariant();
}
