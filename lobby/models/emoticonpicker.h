#pragma once

// The emoticon picker's grid and tabs. The catalogue's rows are filled by the
// picker page's models; the program exposes both objects from the start.

#include <QAbstractListModel>

class iconGrid : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit iconGrid(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    int currentTab = 0;
};

class iconTab : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit iconTab(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
