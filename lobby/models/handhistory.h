#pragma once

// The hand history of the site's card games, shown on request; rows come
// from the game that fills it.

#include <QAbstractListModel>
#include <QHash>
#include <QStringList>

class handHistory : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit handHistory(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<QStringList> rows;
};
