#pragma once

// One table of a lobby room and its seats, as the table model keeps them:
// copied by value into the table list, indexed by table number minus 1.

#include <QList>
#include <QString>

#include <cstdint>

struct Seat
{
    uint64_t userId = 0;      // 0 empty, 0x80000000 a computer player
    uint32_t state = 0;       // 0x20 sat, 0x40 thumbs-up
    uint32_t options = 0;     // the player's table options (low 16 bits)
    uint32_t voteMask = 0;
    uint32_t chairSetting = 1;
    QList<unsigned long> watchers;

    void clear();
};

class Table
{
public:
    explicit Table(int numSeats = 0);

    // Empties every seat, the flag bytes and the active mark.
    void clearTable();
    // Empties the id's seat and drops it from every watcher list; clears the
    // whole table when no seat stays taken. True when the id was found.
    bool removeFromTable(unsigned long id);
    bool isKibberIDAtTable(unsigned long id) const;

    uint16_t tableOptions = 0;
    uint16_t combinedSeatOptions = 0;
    uint8_t gagged = 0;
    QList<Seat> seats;
    QString voteText;
    bool active = false;
    int numSeats = 0;
};
