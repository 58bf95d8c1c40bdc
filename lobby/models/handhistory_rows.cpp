/*
 * Writes a score sheet keyed by hand number from 1 into rows counted from 0, adding rows first
 * when the sheet is the longer.
 */
#include "handhistory.h"

void handHistory::setUpHandHistory(QHash<int, QStringList> given, ZANMobileLobby* owner)
{
    lobby = owner;
    const int count = given.size();
    if (count == 0)
        return;
    // Keys outside 1..count are not read; a missing key leaves its row.
    if (rows.size() < count) {
        beginInsertRows(QModelIndex(), rows.size(), count - 1);
        while (rows.size() < count)
            rows.append(QStringList());
        endInsertRows();
    }
    int first = -1;
    int last = -1;
    for (int key = 1; key <= count; ++key) {
        const auto it = given.constFind(key);
        if (it == given.constEnd())
            continue;
        rows[key - 1] = *it;
        if (first < 0)
            first = key - 1;
        last = key - 1;
    }
    // One signal spans the first to the last row written, so rows between them that got nothing
    // are announced too.
    if (first >= 0)
        emit dataChanged(index(first), index(last), {Qt::DisplayRole});
}
