#pragma once

// A list model's row by what it shows, as the tests find the row a member
// would click.

#include <QAbstractItemModel>
#include <QString>

// The first row whose role holds this text; -1 when none does.
inline int modelRowOf(const QAbstractItemModel& model, int role, const QString& text)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.data(model.index(row, 0), role).toString() == text)
            return row;
    }
    return -1;
}
