#pragma once

// The score sheet of a partnership game, hand by hand, for the hand-history
// page: per hand the hand and, for each of the two teams, its two bids,
// bonus, points and bags. A game hands over the whole sheet each time.

#include <QAbstractListModel>
#include <QHash>
#include <QStringList>
#include <QVector>

class handHistory : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles {
        HandRole = 257,
        Bid1aRole,
        Bid1bRole,
        Bonus1Role,
        Points1Role,
        Bag1Role,
        Bid2aRole,
        Bid2bRole,
        Bonus2Role,
        Points2Role,
        Bag2Role,
    };
    static constexpr int kCells = 11;

    handHistory();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The sheet of hands 1 to N, keyed by hand number. It replaces the sheet
    // shown before, whole: a shorter sheet leaves no rows of the longer one.
    // A hand missing from the sheet shows empty cells.
    void setUpHandHistory(const QHash<int, QStringList>& rows);

private:
    QVector<QStringList> hands;
};
