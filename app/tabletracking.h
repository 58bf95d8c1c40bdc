#pragma once

// Where members sit or watch: one record per member and table, with the
// countdown the table model's time-out check runs. The population and the
// friends roster both keep one; a member with a record counts as being at a
// table.

#include <QHash>

class TableTracking
{
public:
    struct Record
    {
        // The seat minus 1 for a seat of 0 or more (seat 0 is kept as -1);
        // a watch's negative seat as it is.
        int seat = 0;
        // -1 while unset; set and counted down only by countDown.
        int countdown = -1;
        bool operator==(const Record& o) const { return seat == o.seat && countdown == o.countdown; }
    };

    // Records the member at the table; a record he has there already stays
    // as it is. True when he was at no table before.
    bool add(unsigned long userId, int table, int seat)
    {
        Record record;
        record.seat = seat >= 0 ? seat - 1 : seat;
        const auto it = m_records.find(userId);
        if (it != m_records.end()) {
            if (!it->contains(table - 1))
                it->insert(table - 1, record);
            return false;
        }
        m_records[userId].insert(table - 1, record);
        return true;
    }

    // Drops the member's record of the table: false when he had none there.
    // `atNoTable` tells whether he is now at no table at all.
    bool remove(unsigned long userId, int table, bool* atNoTable)
    {
        const auto it = m_records.find(userId);
        if (it == m_records.end() || !it->contains(table - 1))
            return false;
        it->remove(table - 1);
        const bool none = it->isEmpty();
        if (none)
            m_records.erase(it);
        if (atNoTable)
            *atNoTable = none;
        return true;
    }

    // The member's records by table index (table - 1), after starting every
    // unset countdown at `start` and counting every one down by 1.
    QHash<int, Record> countDown(unsigned long userId, int start)
    {
        const auto it = m_records.find(userId);
        if (it == m_records.end())
            return {};
        for (auto record = it->begin(); record != it->end(); ++record) {
            if (record->countdown == -1)
                record->countdown = start;
            --record->countdown;
        }
        return *it;
    }

    bool atATable(unsigned long userId) const { return m_records.contains(userId); }

private:
    QHash<unsigned long, QHash<int, Record>> m_records;
};
