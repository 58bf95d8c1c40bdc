#pragma once

// The hand history of the site's card games, shown on request; rows come
// from the game that fills it.

#include <QAbstractListModel>
#include <QHash>
#include <QStringList>

class ZANMobileLobby;

class handHistory : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit handHistory(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Rows of keys 1 up to the number of rows given replace the model's rows
    // of those numbers (the model grows to hold them); other rows stay.
    void setUpHandHistory(QHash<int, QStringList> rows, ZANMobileLobby* lobby);
    ZANMobileLobby* lobby = nullptr;

private:
    QList<QStringList> rows;
};
