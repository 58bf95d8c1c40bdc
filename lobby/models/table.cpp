/*
 * Keeps who sits and who watches at one table, and the boot votes on its chairs. Seats are stored
 * from index 0 but numbered from 1, so operations that take a seat number check it with inRange()
 * and then subtract 1. A boot vote starts with initVotes(), gathers bits through setVote() and
 * ends with resetVote(). When the last occupant leaves, removeFromTable() hands over to
 * clearTable().
 */
#include "table.h"

#include <algorithm>

void Seat::addKibber(int, unsigned long id)
{
    if (!watchers.contains(id))
        watchers.append(id);
}

Table::Table(int count)
    : numSeats(count)
{
    // The chair index goes into the low bits of the state, so the third chair starts with 2 and no
    // flag set. A negative count creates no seats.
    for (int i = 0; i < count; ++i) {
        Seat seat;
        seat.state = static_cast<uint32_t>(i);
        seats.append(seat);
    }
}

int Table::seatCount() const
{
    // The fields are public: a seat list shorter than numSeats must not be
    // walked past its end.
    return std::max(0, std::min(numSeats, static_cast<int>(seats.size())));
}

bool Table::isUserIDAtTable(unsigned long id) const
{
    for (int i = 0; i < seatCount(); ++i) {
        const Seat& seat = seats.at(i);
        if (seat.userId == id)
            return true;
        if (seat.watchers.contains(id))
            return false;
    }
    return false;
}

bool Table::isKibberIDAtTable(unsigned long id) const
{
    bool found = false;
    for (int i = 0; i < seatCount(); ++i) {
        const Seat& seat = seats.at(i);
        if (seat.userId == id)
            break;
        if (seat.watchers.contains(id))
            found = true;
    }
    return found;
}

bool Table::usersAtTable(QList<unsigned long> ids) const
{
    for (int i = 0; i < seatCount(); ++i) {
        if (ids.contains(static_cast<unsigned long>(seats.at(i).userId)))
            return true;
    }
    return false;
}

int Table::numPlayersAtATable() const
{
    int count = 0;
    for (const Seat& seat : seats) {
        if (seat.userId != 0)
            ++count;
    }
    return count;
}

// Any id other than 0 counts, so computer and reserved players are included.
int Table::getNumberHumansCount() const
{
    int count = 0;
    for (int i = 0; i < seatCount(); ++i) {
        if (seats.at(i).userId != 0)
            ++count;
    }
    return count;
}

int Table::getSeatNumber(unsigned long id) const
{
    int result = 0;
    for (int i = 0; i < seatCount(); ++i) {
        const Seat& seat = seats.at(i);
        if (seat.userId == id)
            return i + 1;
        // The search goes on after a watcher match, since a seat found later takes precedence. An
        // id watching chairs 2 and 3 gives -3; if it also sits in chair 4, the result is 4.
        if (seat.watchers.contains(id))
            result = -(i + 1);
    }
    return result;
}

unsigned long Table::useridAtTableSeat(int seat) const
{
    return inRange(seat) ? static_cast<unsigned long>(seats.at(seat - 1).userId) : 0;
}

bool Table::updateUserIdAtTable(int seat, unsigned long id)
{
    // Both limits apply: a table of two accepts seats 1 and 2, a larger one still stops at 4.
    if (seat < 1 || seat > 4 || !inRange(seat))
        return false;
    seats[seat - 1].userId = id;
    return true;
}

bool Table::removeFromTable(unsigned long id)
{
    bool found = false;
    bool anyTaken = false;
    for (int i = 0; i < seatCount(); ++i) {
        Seat& seat = seats[i];
        if (seat.userId == id) {
            seat.userId = 0;
            seat.state = 0;
            seat.options = 0;
            seat.voteMask = 0;
            seat.chairSetting = 1;
            found = true;
        } else if (seat.watchers.removeAll(id) > 0) {
            found = true;
        }
        // Tested after the chair was vacated, so the leaving player no longer counts. A computer
        // player does, and keeps the table from being cleared.
        if (seat.userId != 0)
            anyTaken = true;
    }
    if (!anyTaken)
        clearTable();
    return found;
}

void Table::clearTable()
{
    lastOptionBits = 0;
    tableOptions = 0;
    gagged = 0;
    for (int i = 0; i < seatCount(); ++i) {
        Seat& seat = seats[i];
        seat.userId = 0;
        seat.state = 0;
        seat.options = 0;
        seat.voteMask = 0;
        seat.chairSetting = 1;
        seat.watchers.clear();
    }
    active = false;
}

void Table::setChairSetting(int seat, int value)
{
    if (inRange(seat))
        seats[seat - 1].chairSetting = value;
}

// 0 means there is no such seat; a fresh or cleared chair reads 1.
int Table::getChairSetting(int seat) const
{
    return inRange(seat) ? seats.at(seat - 1).chairSetting : 0;
}

bool Table::isABot(int seat) const
{
    return inRange(seat) && seats.at(seat - 1).userId == Seat::kComputerPlayer;
}

uint32_t Table::voteBit(int seatNumber)
{
    // The chair with index i (from 0) owns bit (i - 1) mod 32, so seat 1
    // owns bit 31. Computed unsigned: the shift is always 0..31.
    const uint32_t index = static_cast<uint32_t>(seatNumber - 1);
    return 1u << ((index + 31u) % 32u);
}

void Table::initVotes(int seat)
{
    if (!inRange(seat))
        return;
    uint32_t mask = 0xFFFFFFFFu;
    for (int i = 0; i < seatCount(); ++i) {
        const uint64_t id = seats.at(i).userId;
        // These chairs cast no vote, so their bits stay set and nobody waits for them. With four
        // members and a vote on seat 2, bits 31, 1 and 2 are cleared, which leaves 0x7FFFFFF9.
        if (i == seat - 1 || id == 0 || id == Seat::kComputerPlayer || id == Seat::kReservedPlayer)
            continue;
        mask &= ~voteBit(i + 1);
    }
    seats[seat - 1].voteMask = mask;
}

void Table::setVote(unsigned long voterId, int, int seat, unsigned int)
{
    if (!inRange(seat))
        return;
    for (int i = 0; i < seatCount(); ++i) {
        // The bit belongs to the voter's chair, the mask to the chair under vote. In that example
        // seat 3 sets bit 1, giving 0x7FFFFFFB; once all have voted the mask is 0xFFFFFFFF.
        if (seats.at(i).userId == voterId)
            seats[seat - 1].voteMask |= voteBit(i + 1);
    }
}

void Table::resetVote(int seat)
{
    if (!inRange(seat))
        return;
    seats[seat - 1].voteMask = 0;
    bootVoteText.clear();
}
