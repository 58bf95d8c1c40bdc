#pragma once

// One table of a lobby room and its seats, as the table model keeps them:
// plain values, copied into the table list (one per table, indexed by table
// number minus 1). Seat numbers are counted from 1 in every operation; a seat
// outside 1 to numSeats is ignored by every operation that takes one.

#include <QList>
#include <QString>

#include <cstdint>

struct Seat
{
    // Occupants that are not members: a computer player, and a second
    // reserved value that votes and options treat the same way.
    static constexpr uint64_t kComputerPlayer = 0x80000000u;
    static constexpr uint64_t kReservedPlayer = 0x80000001u;

    uint64_t userId = 0;      // 0 empty
    uint32_t state = 0;       // chair index in bits 0-4; 0x20 seated, 0x40 thumbs-up
    uint32_t options = 0;     // the seated player's option bits (16 of them)
    uint32_t voteMask = 0;    // the boot vote on this chair's player; 0 when none runs
    int32_t chairSetting = 1;
    QList<unsigned long> watchers; // in the order they came

    // Appends the id unless it watches here already; the first argument is not read.
    void addKibber(int, unsigned long userId);
};

class Table
{
public:
    explicit Table(int numSeats = 0);

    bool isUserIDAtTable(unsigned long id) const;
    bool isKibberIDAtTable(unsigned long id) const;
    // True when a seat holds one of the ids (a 0 in the list matches an empty seat).
    bool usersAtTable(QList<unsigned long> ids) const;
    int numPlayersAtATable() const;
    int getNumberHumansCount() const;
    // The seat number of a seated id, minus the seat number for a watcher,
    // 0 when the id is not at the table.
    int getSeatNumber(unsigned long id) const;
    unsigned long useridAtTableSeat(int seat) const;
    // Seats 1 to 4 of the table only.
    bool updateUserIdAtTable(int seat, unsigned long id);
    // Takes the id out of every chair and watcher list; clears the whole
    // table when no chair stays taken. True when the id was found.
    bool removeFromTable(unsigned long id);
    // Empties every chair and watcher list and the flag fields; the vote text stays.
    void clearTable();
    void setActive(bool on) { active = on; }
    bool getActiveState() const { return active; }
    void setChairSetting(int seat, int value);
    int getChairSetting(int seat) const;
    bool isABot(int seat) const;

    // Boot votes: each chair has one bit of the mask of the chair under vote;
    // a cleared bit is a vote still outstanding.
    void initVotes(int seat);
    void setVote(unsigned long voterId, int, int seat, unsigned int);
    void resetVote(int seat);
    // The bit of the chair with that seat number (1 gives bit 31, 2 bit 0, ...).
    static uint32_t voteBit(int seatNumber);

    // The low byte of the option bits the local user changed last here.
    uint16_t lastOptionBits = 0;
    // The seats' option words together (low 16 bits).
    uint16_t tableOptions = 0;
    uint8_t gagged = 0;
    QList<Seat> seats;
    QString bootVoteText;
    bool active = false;
    int numSeats = 0;

private:
    // Seats the operations walk: numSeats of them, never past the list.
    int seatCount() const;
    bool inRange(int seat) const { return seat >= 1 && seat <= seatCount(); }
};
