#include "table.h"

void Seat::clear()
{
    userId = 0;
    state = 0;
    options = 0;
    voteMask = 0;
    chairSetting = 1;
    watchers.clear();
}

Table::Table(int seatCount)
    : numSeats(seatCount)
{
    for (int i = 0; i < seatCount; ++i)
        seats.append(Seat());
}

void Table::clearTable()
{
    for (Seat& seat : seats)
        seat.clear();
    tableOptions = 0;
    combinedSeatOptions = 0;
    gagged = 0;
    active = false;
}

bool Table::removeFromTable(unsigned long id)
{
    bool found = false;
    bool anyTaken = false;
    for (Seat& seat : seats) {
        if (seat.userId == id) {
            seat.userId = 0;
            seat.state = 0;
            seat.options = 0;
            seat.chairSetting = 1;
            found = true;
        }
        if (seat.watchers.removeAll(id) > 0)
            found = true;
        if (seat.userId != 0)
            anyTaken = true;
    }
    if (!anyTaken)
        clearTable();
    return found;
}

bool Table::isKibberIDAtTable(unsigned long id) const
{
    for (const Seat& seat : seats) {
        if (seat.watchers.contains(id))
            return true;
    }
    return false;
}
