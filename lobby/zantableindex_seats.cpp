// The state of the room's tables: who sits and watches where, readiness,
// leaving, time-outs, seat options, the seat menu's questions and its
// clicks, and boot votes. The model follows the server's echoes; a click
// only sends a request (or says why not).

#include "gamemodule.h"
#include "tarrowgame.h"
#include "zan_lobbycomm.h"
#include "zanmobilelobby.h"
#include "zantableindex.h"
#include "zan_text.h"
#include "zan_wirewords.h"

#include <QMessageBox>
#include <QPointer>

#include <algorithm>
#include <cstdlib>

namespace {

// The server voice's notice at a gagged table: its font word (bold, in
// the colour 0xff0000 of the key's byte order)
// and the chat flags the line goes with.
constexpr unsigned int kGagNoticeStyle = ZAN_FontKey::Bold | 0x00ff0000u;
constexpr unsigned short kGagNoticeFlags = 0x128;

// An id read as the signed 32-bit number the availability rules test.
int32_t signedId(uint64_t id)
{
    // Keeps the low 32 bits and reads them with a sign: 5 stays 5, while 0xFFFFFFFF becomes -1 and
    // so counts as no ordinary member.
    return static_cast<int32_t>(static_cast<uint32_t>(id));
}

// Tells whether a seat counts as taken: by a member, by the computer or by a reservation. The two
// marks are compared by value, apart from the sign test, which an empty seat's 0 fails.
bool isPlayerId(uint64_t id)
{
    return signedId(id) > 0 || id == Seat::kComputerPlayer || id == Seat::kReservedPlayer;
}

} // namespace

// ---- helpers

Table* ZANTableIndex::roomTable(int tableNumber)
{
    // Table numbers start at 1. Anything outside the room gives null, so callers can pass numbers
    // from the wire or the page straight in and test the result.
    return tableNumber >= 1 && tableNumber <= m_maxNumTables ? table(tableNumber) : nullptr;
}

const Table* ZANTableIndex::roomTable(int tableNumber) const
{
    return tableNumber >= 1 && tableNumber <= m_maxNumTables ? table(tableNumber) : nullptr;
}

// Gives 0 while there is no lobby or no connection. Callers test for 0 before comparing, because
// an empty seat also holds 0 and would otherwise look like the member's own.
unsigned long ZANTableIndex::ownId() const
{
    return m_lobby && m_lobby->lobbyComm() ? m_lobby->localUserId() : 0;
}

// Seats count from 1 and are stored from 0. Both the declared number of seats and the real length
// of the list are tested, because callers go on to index with seat - 1.
bool ZANTableIndex::seatInRange(const Table& t, int seat)
{
    return seat >= 1 && seat <= t.numSeats && seat <= t.seats.size();
}

// The position keeps its sign in the char: 2 is a player in seat 2, -2 a watcher behind it.
void ZANTableIndex::sendStart(int table, int position)
{
    if (ZAN_LobbyComm* comm = m_lobby ? m_lobby->lobbyComm() : nullptr)
        comm->Snd_StartGameAtTable(uint16_t(table), char(position));
}

void ZANTableIndex::refuse(int type, const QString& title, const QString& text)
{
    // Our own words, a member's name among them: the page's alert reads its
    // message as markup (the server's messages are markup), the window's
    // dialogs show theirs as plain text.
    if (m_lobby)
        m_lobby->showMessageToUser(QTMessageType(type), title,
                                   type == QTMessageNormal ? text.toHtmlEscaped() : text);
}

QString ZANTableIndex::blockedText(const char* format, unsigned long blocker) const
{
    // The trip through the local 8-bit encoding loses or replaces characters it cannot hold. If
    // nothing is left of the name, the fallback below fills the sentence.
    QString name = QString::fromLocal8Bit(m_population.getLobbyPlayerNamebyUserid(blocker).toLocal8Bit());
    if (name.isEmpty())
        name = QStringLiteral("someone at this table");
    return QString::fromLatin1(format).arg(name);
}

// Builds the table's word afresh from its seats, so an option goes away once the last seat that
// set it clears it. With seat options 1 and 4, both inside Word, the table has 5; when the second
// seat drops to 0, the table goes back to 1.
void ZANTableIndex::rebuildSeatOptions(Table& t, int seats)
{
    uint32_t combined = 0;
    for (int s = 1; s <= seats && seatInRange(t, s); ++s)
        combined |= t.seats.at(s - 1).options & ZAN_SeatOption::Word;
    t.tableOptions = uint16_t(combined);
}

// ---- seat reports

void ZANTableIndex::updateTableInfo(unsigned long userid, int tblNumber, int position, bool thumbsUp)
{
    // Takes in the room's report of a place. At an idle table without thumbs-up it is a plain sit
    // or watch; otherwise the person is placed as ready, or confirmed as ready, and the table may
    // start. A user the population list does not know is ignored.
    Table* t = roomTable(tblNumber);
    if (!t || !m_population.inList(userid))
        return;
    // A positive position keeps its low five bits, so 33 is read as seat 1. A negative one is a
    // watcher and stays whole: -2 gives v = -2 and seat = 2. Position 0 fits no seat and places
    // nobody.
    const int v = position >= 0 ? (position & 31) : position;
    const int seat = position >= 0 ? v : -position;
    // Only seats the table has are taken or watched; anything else from the
    // wire stores nothing.
    const bool seatOk = seatInRange(*t, seat) && seat <= 4;
    const unsigned long own = ownId();

    if (!thumbsUp && !t->active) {
        // Somebody already placed here keeps that place; a repeated report changes nothing and
        // triggers no redraw.
        if (t->getSeatNumber(userid) != 0)
            return;
        if (v < 0 && seatOk) {
            t->seats[seat - 1].addKibber(0, userid);
            m_population.addUserToTable(userid, tblNumber, v);
            // A watcher announces itself to the table, and only the member
            // himself speaks for himself.
            if (own != 0 && userid == own)
                sendStart(tblNumber, v);
        } else if (v >= 1 && seatOk) {
            Seat& s = t->seats[seat - 1];
            s.userId = userid;
            // The whole state is replaced: the seat's index from 0 plus Seated. A Ready bit left
            // by an earlier player goes with it, so the newcomer must still give thumbs-up.
            s.state = uint32_t(seat - 1) | ZAN_SeatState::Seated;
            m_population.addUserToTable(userid, tblNumber, v);
        }
        tableChanged(tblNumber);
        return;
    }

    // Read before the seating below, because the later steps must tell a newcomer from somebody
    // who was already here.
    const int cur = t->getSeatNumber(userid);
    const bool wasAtTable = cur != 0;
    if (!wasAtTable && seatOk) {
        if (v < 0) {
            t->seats[seat - 1].addKibber(0, userid);
        } else if (v >= 1) {
            Seat& s = t->seats[seat - 1];
            s.userId = userid;
            // A player who first shows up with thumbs-up or at a running table is stored as Ready
            // at once, without the Seated stage.
            s.state = uint32_t(seat - 1) | ZAN_SeatState::Ready;
        }
        if (v != 0)
            m_population.addUserToTable(userid, tblNumber, v);
    }
    // Meant for somebody who already held this place. A newcomer has cur = 0, which no valid v
    // equals. The vote mask of the seat is cleared along with the change to Ready.
    if (cur == v && seatOk) {
        Seat& s = t->seats[seat - 1];
        s.state = uint32_t(seat - 1) | ZAN_SeatState::Ready;
        s.voteMask = 0;
    }
    const bool ready = tableReadyForGame(tblNumber, m_lobby ? m_lobby->getMinPlayersToStart() : 0);
    // Another person who has just arrived at a ready table makes it active locally, with no
    // message sent. In the remaining cases the member's own client announces the start, if he is
    // at the table.
    if (!wasAtTable && userid != own) {
        if (ready)
            setTableActive(tblNumber, true);
    } else if (ready) {
        // Only a member at the table announces the start, with his own place.
        const int mine = own != 0 ? t->getSeatNumber(own) : 0;
        if (mine != 0)
            sendStart(tblNumber, mine);
    }
    tableChanged(tblNumber);
}

// Without bots every seat of the table must be ready: 3 ready of 4 is not enough. With bots it
// takes at least minPlayers ready and nobody seated who is not: 2 players, both ready, may start
// with a minimum of 2 but not with 3.
bool ZANTableIndex::tableReadyForGame(int tableNumber, int minPlayers, bool) const
{
    const Table* t = roomTable(tableNumber);
    if (!t || m_playersPerTable < 1)
        return false;
    int players = 0;
    int ready = 0;
    for (int s = 1; s <= m_playersPerTable && s <= t->seats.size(); ++s) {
        const Seat& seat = t->seats.at(s - 1);
        // The computer is no player here, but a reserved seat counts as one, so a reservation that
        // is not ready holds back the start.
        if (seat.userId != 0 && seat.userId != Seat::kComputerPlayer)
            ++players;
        if (seat.state & ZAN_SeatState::Ready)
            ++ready;
    }
    // A table without players is not ready, even when minPlayers is 0.
    if (players < 1)
        return false;
    const bool bots = m_lobby && m_lobby->getBotsAvailable();
    if (!bots)
        return ready == m_playersPerTable;
    return ready >= minPlayers && ready == players;
}

// Counts who sits here, ready or not, leaving out the computer and the watchers. A table the room
// does not have cannot continue, even with a minimum of 0.
bool ZANTableIndex::tableCanContinue(int tableNumber, int minPlayers, bool) const
{
    if (m_playersPerTable < 1)
        return minPlayers <= 0;
    const Table* t = roomTable(tableNumber);
    if (!t)
        return false;
    int players = 0;
    for (int s = 1; s <= m_playersPerTable && s <= t->seats.size(); ++s) {
        const uint64_t id = t->seats.at(s - 1).userId;
        if (id != 0 && id != Seat::kComputerPlayer)
            ++players;
    }
    return players >= minPlayers;
}

// Takes a person off the table and, where it matters, tells the game and writes the chat line. The
// result is true when the member himself was removed, or when too few players remain for the table
// to continue.
bool ZANTableIndex::removeUserFromTable(int tblNumber, unsigned long userid)
{
    Table* t = roomTable(tblNumber);
    if (!t)
        return false;
    const unsigned long own = ownId();
    // A user id of 0 means the member himself. If his own id is unknown too, u stays 0 and nobody
    // is removed.
    const unsigned long u = userid == 0 ? own : userid;
    // Place, activity and the member's presence are all read before the removal, since afterwards
    // the table no longer tells where the leaver was. The sign of p later picks the words of the
    // chat line.
    const int p = u != 0 ? t->getSeatNumber(u) : 0;
    const bool wasActive = t->active;
    const int minC = m_lobby ? m_lobby->getMinPlayersToContinue() : 0;
    const bool ownHere = own != 0 && t->getSeatNumber(own) != 0;
    bool result = false;
    // Whether the line about u is left unwritten: a leaver other than the
    // member gets his line, also one the table never placed (p = 0), unless
    // his leave ends the member's game.
    bool said = u == own;

    if (p != 0 && u != own) {
        const bool removed = t->removeFromTable(u);
        // The game hears of a leaver only while it is running and the member is at the table, as
        // player or watcher.
        if (ownHere && removed && wasActive) {
            QByteArray name = TarrowGame::nickForGame(m_population.getLobbyPlayerNamebyUserid(u));
            const int leaver = int(u);
            // The call owns its copy of the name, so the bytes last as long as the call does. It
            // is mutable because the game takes a pointer to writable characters.
            deliverToGame(tblNumber, [=](TarrowGame& game) mutable { game.UserExit(leaver, name.data(), p); });
            // Counted after the removal. With a minimum of 2, a leaver from three players lets the
            // game go on; a leaver from two ends it, and the member asks to leave as well.
            if (!tableCanContinue(tblNumber, minC)) {
                t->active = false;
                if (ZAN_LobbyComm* comm = m_lobby ? m_lobby->lobbyComm() : nullptr)
                    comm->Snd_UnsitAtTable(uint16_t(tblNumber));
                result = true;
                said = true;
            }
        }
    } else if (p != 0) {
        // The member himself: his page of the table closes whenever he has
        // left it, a watcher at an idle table included.
        const bool removed = t->removeFromTable(own);
        if (removed) {
            result = true;
            if (wasActive && !tableCanContinue(tblNumber, minC))
                t->active = false;
        }
    }

    // Done even when the table had no place for the person, so the population list does not keep
    // him at a table he has left.
    if (u != 0)
        m_population.removeUserFromTable(u, tblNumber);
    // The table's own lines go only to a table where the member is.
    if (!said && ownHere && m_lobby) {
        ZAN_LobbyComm* comm = m_lobby->lobbyComm();
        m_lobby->addToTableChat(tblNumber, u, m_population.getLobbyPlayerNamebyUserid(u),
                                p < 0 ? QStringLiteral("has stopped kibbitzing") : QStringLiteral("has left the game"),
                                m_lobby->chatTextColor, 0, comm ? long(comm->m_nCurrentDate) : 0, true);
    }
    // Checked for every leave, idle tables and departing watchers included, so the result can be
    // true although the branches above did not set it.
    if (!tableCanContinue(tblNumber, minC)) {
        t->active = false;
        result = true;
    }
    tableChanged(tblNumber);
    return result;
}

// Asks the room to take the member away from tables where his time has run out. An inactivity
// timer of 0 switches this off.
void ZANTableIndex::checkTableTimeouts()
{
    ZAN_LobbyComm* comm = m_lobby ? m_lobby->lobbyComm() : nullptr;
    if (!comm || comm->Get_TableInactivityTimer() == 0)
        return;
    const unsigned long own = ownId();
    const QHash<int, populationList::atTableTrack> tracked =
        m_population.getTableList(own, int(comm->Get_TableInactivityTimer()));
    for (auto it = tracked.constBegin(); it != tracked.constEnd(); ++it) {
        // The tracked keys count tables from 0 and the model from 1, so key 0 becomes table 1. The
        // set keeps a table after its countdown has been reset and holds it once, however often it
        // is reported.
        if (it.value().countdown < 1)
            m_timedOut.insert(it.key() + 1);
    }
    // A countdown that ran out restarts after two more ticks (its -1 reads
    // as unset): the leave is asked again every second until the room
    // confirms it, never while a game runs there.
    for (auto it = m_timedOut.begin(); it != m_timedOut.end();) {
        // A table leaves the set when the member is no longer there, which is how a confirmed
        // leave ends the repeated requests.
        const Table* t = roomTable(*it);
        if (!t || own == 0 || t->getSeatNumber(own) == 0) {
            // erase already returns the next entry, so this path must skip the ++it below.
            it = m_timedOut.erase(it);
            continue;
        }
        // A running table stays in the set without a request; the leave goes out on the first pass
        // after it turns idle.
        if (!t->active)
            comm->Snd_UnsitAtTable(uint16_t(*it));
        ++it;
    }
}

// Announces an arrival in the table's chat and to its game. It stores no seat; that is the work of
// updateTableInfo.
void ZANTableIndex::userEntersTable(unsigned long userid, int table, int position)
{
    ZAN_LobbyComm* comm = m_lobby ? m_lobby->lobbyComm() : nullptr;
    const Table* t = roomTable(table);
    if (!comm || !t)
        return;
    const unsigned long own = ownId();
    // The member must be at the table himself, as player or watcher, or he gets neither the line
    // nor the call.
    if (t->getSeatNumber(own) == 0 && !t->isKibberIDAtTable(own))
        return;
    const QString name = m_population.getLobbyPlayerNamebyUserid(userid);
    m_lobby->addToTableChat(table, userid, name,
                            position < 0 ? QStringLiteral("has started kibbitzing")
                                         : QStringLiteral("has joined the game"),
                            m_lobby->chatTextColor, 0, long(comm->m_nCurrentDate), true);
    QByteArray nick = TarrowGame::nickForGame(name);
    const int entering = int(userid);
    deliverToGame(table, [=](TarrowGame& game) mutable { game.UserEnter(entering, nick.data(), position); });
    // The table is looked up again after the call into the game, so the gag test does not rest on
    // the earlier pointer.
    t = roomTable(table);
    if (t && t->gagged)
        m_lobby->addToTableChat(table, 0, QStringLiteral("Dovrane"),
                                QStringLiteral("This table has been gagged. No talking is allowed."), kGagNoticeStyle,
                                kGagNoticeFlags, 0, false);
}

// ---- queries

int ZANTableIndex::getSeatNumber(int tableNumber, unsigned long pID) const
{
    const Table* t = roomTable(tableNumber);
    if (!t)
        return 0;
    // An id of 0 asks for the member himself. The answer is positive for a seat, negative for a
    // watched seat and 0 for somebody not here.
    const unsigned long id = pID == 0 ? ownId() : pID;
    return id != 0 ? t->getSeatNumber(id) : 0;
}

int ZANTableIndex::getCountHumans(int table) const
{
    const Table* t = roomTable(table);
    return t ? t->getNumberHumansCount() : 0;
}

void ZANTableIndex::setTableActive(int tableNumber, bool val)
{
    Table* t = roomTable(tableNumber);
    if (!t)
        return;
    t->active = val;
    tableChanged(tableNumber);
}

bool ZANTableIndex::tableActive(int tableNumber) const
{
    const Table* t = roomTable(tableNumber);
    return t && t->active;
}

// Stores the room's answer to a gag request. isMenuChecked and the notice to arriving members read
// this flag.
void ZANTableIndex::setTableGag(int table, bool on)
{
    if (Table* t = roomTable(table))
        t->gagged = on ? 1 : 0;
}

void ZANTableIndex::setChairSetting(int table, int seat, int value)
{
    if (Table* t = roomTable(table))
        t->setChairSetting(seat, value);
}

unsigned long ZANTableIndex::useridAtTableSeat(int table, int seat) const
{
    const Table* t = roomTable(table);
    return t ? t->useridAtTableSeat(seat) : 0;
}

// Watchers count too, because their negative place is also different from 0.
bool ZANTableIndex::isUseridAtTable(int table, unsigned long id) const
{
    const Table* t = roomTable(table);
    return t && id != 0 && t->getSeatNumber(id) != 0;
}

bool ZANTableIndex::isKibberIDAtTable(int table, unsigned long id) const
{
    const Table* t = roomTable(table);
    return t && t->isKibberIDAtTable(id);
}

// Pairs each watcher with the negative number of the seat he watches: user 42 behind seat 3 comes
// out as (42, -3).
QList<QPair<unsigned long, int>> ZANTableIndex::kibbersAtTable(int table) const
{
    QList<QPair<unsigned long, int>> out;
    const Table* t = roomTable(table);
    if (!t)
        return out;
    for (int s = 1; s <= m_playersPerTable && seatInRange(*t, s); ++s) {
        for (unsigned long id : t->seats.at(s - 1).watchers)
            out.append(qMakePair(id, -s));
    }
    return out;
}

bool ZANTableIndex::ignoreKibbersAtTable(int table) const
{
    const Table* t = roomTable(table);
    return t && (t->tableOptions & ZAN_SeatOption::IgnoreChat);
}

// Returns the id of the first blocker in seat order, or 0 if there is none. cppSlot uses it both
// as the test and to name the blocker. Watchers are not looked at.
unsigned long ZANTableIndex::IsNickBeingBlocked(int table) const
{
    const Table* t = roomTable(table);
    if (!t || !m_lobby)
        return 0;
    for (int s = 1; s <= m_playersPerTable && seatInRange(*t, s); ++s) {
        const uint64_t id = t->seats.at(s - 1).userId;
        if (isPlayerId(id) && m_lobby->AmIBeingBlockedBy(uint32_t(id)))
            return static_cast<unsigned long>(id);
    }
    return 0;
}

// A seat held by the computer or by a reservation is active too, not just one with a member in it.
bool ZANTableIndex::seatActive(int tableNumber, int seat) const
{
    const Table* t = roomTable(tableNumber);
    if (!t || seat < 1 || seat > m_playersPerTable || !seatInRange(*t, seat))
        return false;
    return isPlayerId(t->seats.at(seat - 1).userId);
}

// Worked out from the seats at the time of the call. Unlike the stored tableOptions, it leaves out
// seats held by the computer or by a reservation, so options left on those do not restrict a
// click.
uint32_t ZANTableIndex::GetTableOptions(int table) const
{
    const Table* t = roomTable(table);
    uint32_t options = 0;
    if (!t)
        return options;
    for (int s = 1; s <= m_playersPerTable && seatInRange(*t, s); ++s) {
        const Seat& seat = t->seats.at(s - 1);
        if (seat.userId != 0 && seat.userId != Seat::kComputerPlayer && seat.userId != Seat::kReservedPlayer)
            options |= seat.options;
    }
    return options;
}

uint32_t ZANTableIndex::GetOptions(int table, unsigned long userid) const
{
    const Table* t = roomTable(table);
    if (!t || userid == 0)
        return 0;
    const int p = t->getSeatNumber(userid);
    // A watcher has a negative place and no options of his own, so he gets 0.
    return p > 0 ? t->seats.at(p - 1).options : 0;
}

// ---- options

void ZANTableIndex::setPlayerOptions(int tableNum, int Seat, QString uName, int Options)
{
    ZAN_LobbyComm* comm = m_lobby ? m_lobby->lobbyComm() : nullptr;
    if (!comm || !roomTable(tableNum))
        return;
    // Nothing is stored here; the seat changes when the report reaches optionsChanged. A name that
    // is not found is sent as 0xFFFFFFFF.
    const unsigned long id = m_population.getLobbyUseridByPlayerName(uName);
    comm->Snd_OptionsChanged(id == populationList::kNoUser ? 0xFFFFFFFFu : uint32_t(id), tableNum, Seat,
                             uint16_t(Options), 1);
}

void ZANTableIndex::optionsChanged(int user, int table, int seat, int options)
{
    Table* t = roomTable(table);
    if (!t || !seatInRange(*t, seat))
        return;
    t->seats[seat - 1].options = uint32_t(options);
    // The seat must be stored first, because the table's word is built from the seats, and the
    // NoKibitz test below reads that word.
    rebuildSeatOptions(*t, m_playersPerTable);
    deliverToGame(table, [=](TarrowGame& game) { game.OnOptionsChanged(user, seat, options); });
    t = roomTable(table);
    if (!t || !m_lobby || (m_lobby->getMyPermits() & ZAN_Permit::Staff))
        return;
    const unsigned long own = ownId();
    // A negative place means the member is watching. Once a player forbids watchers he asks to
    // leave by himself; players and staff stay.
    if ((t->tableOptions & ZAN_SeatOption::NoKibitz) && own != 0 && t->getSeatNumber(own) < 0) {
        if (ZAN_LobbyComm* comm = m_lobby->lobbyComm())
            comm->Snd_UnsitAtTable(uint16_t(table));
    }
}

void ZANTableIndex::updatePlayerInfo(int user, int table, int, int options)
{
    Table* t = roomTable(table);
    if (!t || user == 0)
        return;
    // The cast through 32 unsigned bits keeps the sign from spreading where long has 64 bits: -2
    // is looked up as 4294967294.
    const int p = t->getSeatNumber(static_cast<unsigned long>(static_cast<uint32_t>(user)));
    if (p == 0)
        return;
    // Only a seated player has options to store. For a watcher the seats stay as they are and the
    // table's word is merely rebuilt.
    if (p > 0)
        t->seats[p - 1].options = uint32_t(options);
    rebuildSeatOptions(*t, t->numSeats);
}

void ZANTableIndex::setOptions(int table, unsigned short, unsigned short bits)
{
    Table* t = roomTable(table);
    ZAN_LobbyComm* comm = m_lobby ? m_lobby->lobbyComm() : nullptr;
    if (!t)
        return;
    t->lastOptionBits = bits & 0xFF;
    const unsigned long own = ownId();
    const int p = own != 0 ? t->getSeatNumber(own) : 0;
    if (p < 1)
        return;
    const uint32_t old = t->seats.at(p - 1).options;
    // The named bits take the table's value, the others keep the seat's own. With old = 1, bits =
    // 6 and tableOptions = 3, the seat keeps 1 and takes 2 from the table, which gives 3.
    const uint32_t now = (old & ~uint32_t(bits)) | (uint32_t(bits) & t->tableOptions);
    // An unchanged word sends nothing. Without a connection the seat is left alone too, so it does
    // not get ahead of the room.
    if (now == old || !comm)
        return;
    t->seats[p - 1].options = now;
    comm->Snd_OptionsChanged(uint32_t(own), table, p, uint16_t(now), 1);
}

void ZANTableIndex::playerMovedAtTable(int table, unsigned int id1, int a, unsigned int id2, int b)
{
    // Tested first so that the two names are not looked up for a table without a game.
    if (!gameAt(table))
        return;
    QByteArray first = ZAN_Text::toUtf8(m_population.getLobbyPlayerNamebyUserid(id1));
    QByteArray second = ZAN_Text::toUtf8(m_population.getLobbyPlayerNamebyUserid(id2));
    deliverToGame(table, [=](TarrowGame& game) mutable {
        game.OnPlayerMovedAtTable(int(id1), first.data(), a, int(id2), second.data(), b);
    });
}

void ZANTableIndex::checkBlockingAtTable()
{
    if (!m_lobby || !(m_lobby->getMyPermits() & ZAN_Permit::Staff) || m_lobby->tableGames().isEmpty())
        return;
    ZAN_LobbyComm* comm = m_lobby->lobbyComm();
    if (!comm || !comm->Get_Blockers())
        return;
    const uint32_t* blockers = comm->Get_Blockers();
    const uint32_t count = comm->Get_NumBlockers();
    for (int table : m_lobby->tableGames().tables()) {
        const Table* t = roomTable(table);
        if (!t)
            continue;
        bool blocked = false;
        // The search stops at the first match, so a table gets one leave request however many
        // blockers sit there.
        for (int s = 1; s <= t->numSeats && seatInRange(*t, s) && !blocked; ++s) {
            const uint64_t id = t->seats.at(s - 1).userId;
            blocked = std::find(blockers, blockers + count, uint32_t(id)) != blockers + count;
        }
        if (blocked)
            comm->Snd_UnsitAtTable(uint16_t(table));
    }
}

// Tells the games that a dropped user is back. Only tables with a game are searched, and the game
// gets his place with its sign.
void ZANTableIndex::userReconnected(unsigned int id, long)
{
    if (!m_lobby)
        return;
    for (int k : m_lobby->tableGames().tables()) {
        const Table* t = roomTable(k);
        if (!t)
            continue;
        int seat = 0;
        for (int j = 0; j < t->numSeats && j < t->seats.size(); ++j) {
            if (t->seats.at(j).userId == id) {
                seat = j + 1;
                break;
            }
            // No break here: a seat further on still wins over a watched place. Somebody behind
            // seat 1 who also sits in seat 3 is first -1 and ends as 3.
            if (t->seats.at(j).watchers.contains(id))
                seat = -(j + 1);
        }
        if (seat == 0)
            continue;
        QByteArray name = TarrowGame::nickForGame(m_population.getLobbyPlayerNamebyUserid(id));
        deliverToGame(k, [=](TarrowGame& game) mutable { game.UserReconnect(int(id), name.data(), seat); });
    }
}

// ---- the seat menu's questions

bool ZANTableIndex::seatAvailable(int tableNumber, int seat) const
{
    const Table* t = roomTable(tableNumber);
    if (!t || seat < 1 || seat > m_playersPerTable || !seatInRange(*t, seat))
        return false;
    const unsigned long own = ownId();
    // A member who is already at this table, even as a watcher, is offered no seat.
    if (own != 0 && t->getSeatNumber(own) != 0)
        return false;
    // Free means no ordinary member's id, which is wider than empty: a mark that reads as negative
    // passes as well. cppSlot reaches its question about taking over a bot through this.
    return signedId(t->seats.at(seat - 1).userId) < 1;
}

bool ZANTableIndex::kibbitzable(int tableNumber, int seat) const
{
    const Table* t = roomTable(tableNumber);
    if (!t || seat < 1 || seat > m_playersPerTable || !seatInRange(*t, seat))
        return false;
    const unsigned long own = ownId();
    if (own != 0 && t->getSeatNumber(own) != 0)
        return false;
    // Watching takes an ordinary member in the seat and a running game. A computer's seat is
    // handled in cppSlot instead.
    return signedId(t->seats.at(seat - 1).userId) > 0 && t->active;
}

bool ZANTableIndex::isSitting(int tableNumber, int seat) const
{
    const Table* t = roomTable(tableNumber);
    if (!t || seat < 1 || seat > m_playersPerTable || !seatInRange(*t, seat))
        return false;
    const unsigned long own = ownId();
    return own != 0 && t->seats.at(seat - 1).userId == own;
}

bool ZANTableIndex::isSittingAndNotStarted(int tableNumber, int seat) const
{
    // isSitting must come first: when it is true, the table exists and the seat is in range, so
    // the second half can use both without tests.
    return isSitting(tableNumber, seat) && !(roomTable(tableNumber)->seats.at(seat - 1).state & ZAN_SeatState::Ready);
}

bool ZANTableIndex::botSitting(int tableNumber, int seat) const
{
    const Table* t = roomTable(tableNumber);
    if (!t || seat < 1 || seat > m_playersPerTable || !seatInRange(*t, seat))
        return false;
    return t->seats.at(seat - 1).userId == Seat::kComputerPlayer;
}

bool ZANTableIndex::isPlaying(int tableNumber) const
{
    const Table* t = roomTable(tableNumber);
    const unsigned long own = ownId();
    // True for a watcher at a running table as well, since his place is not 0 either.
    return t && t->active && own != 0 && t->getSeatNumber(own) != 0;
}

void ZANTableIndex::sitAtTable(int tableNumber, int pos, int userid)
{
    Table* t = roomTable(tableNumber);
    if (!t)
        return;
    // Writes just the id, widened with its sign to 64 bits. The seat's state and the population
    // list are left as they are.
    if (pos >= 1 && pos <= 4 && seatInRange(*t, pos))
        t->seats[pos - 1].userId = static_cast<uint64_t>(static_cast<int64_t>(userid));
    tableChanged(tableNumber);
}

void ZANTableIndex::unsitAtTable(int tableNumber, unsigned long userid)
{
    Table* t = roomTable(tableNumber);
    if (!t)
        return;
    // The population list is touched only if the table really held the user. No request goes to
    // the room.
    if (t->removeFromTable(userid))
        m_population.removeUserFromTable(userid, tableNumber);
    tableChanged(tableNumber);
}

// ---- seat clicks

void ZANTableIndex::cppSlot(int tableNumber, int seatNumber, bool thumbsUp)
{
    // Turns a click on a seat into one request to the room or one refusal. T is the table, P the
    // member's own place and S the place asked for, both negative for watching. The idle table is
    // settled first, then a member already at the running table, then watching, and last joining.
    const int T = tableNumber;
    Table* t = roomTable(T);
    ZAN_LobbyComm* comm = m_lobby ? m_lobby->lobbyComm() : nullptr;
    if (!t || !m_lobby)
        return;
    const unsigned long own = ownId();
    const int P = own != 0 ? t->getSeatNumber(own) : 0;
    const uint32_t permits = m_lobby->getMyPermits();
    // Staff is true only with a connection, which is why the staff branch for watching can send
    // without testing comm again.
    const bool staff = comm && (permits & ZAN_Permit::Staff);
    const uint32_t O = GetTableOptions(T);
    const bool kib = m_lobby->kibitzingAllowed;

    int S = seatNumber;
    // Seat 0 stands for the member's own place, which makes the click a leave. A click on seat 3
    // with its chair switched off becomes -3, and a negative number stays as it is.
    if (S == 0)
        S = P;
    else if (!(S >= 1 && S <= t->numSeats && t->getChairSetting(S) != 0) && S > 0)
        S = -S; // a chair switched off turns the click into watching
    // A sit or watch only for a seat the table has: a click on anything
    // else sends nothing.
    const bool seatOk = S != 0 && seatInRange(*t, std::abs(S));

    const QString unableToKibitz = QStringLiteral("Unable to Kibitz");
    const QString kibitzNotAllowed = QStringLiteral("Kibitzing a game in this lobby is not allowed.");
    const QString kibitzDisabled = QStringLiteral("Kibitzing a game has been disabled by a player at the table.");
    const char* joinFormat = "You cannot join because you are\nbeing blocked by %1!";
    const char* kibitzFormat = "You cannot kibitz because you are\nbeing blocked by %1!";

    if (!t->active) {
        if (P > 0) {
            // For a seated member in seat 2: thumbs-up while not yet ready sends his readiness, a
            // click on seat 2 without it leaves, and a click on seat 3 is refused.
            if ((t->seats.at(P - 1).state & ZAN_SeatState::Seated) && thumbsUp) {
                if (comm)
                    comm->Snd_ThumbsUpAtTable(uint16_t(T), char(P));
            } else if (S == P) {
                if (comm)
                    comm->Snd_UnsitAtTable(uint16_t(T));
            } else {
                refuse(0, QStringLiteral("Sit at Table"), QStringLiteral("You are already seated at this table!"));
            }
            return;
        }
        if (P < 0) {
            // A watcher leaves an idle table as from a running one.
            if (S == P && comm)
                comm->Snd_UnsitAtTable(uint16_t(T));
            return;
        }
        // Not at the table: a leave means nothing here.
        if (!seatOk)
            return;
        const int k = std::abs(S);
        // At an idle table an occupied seat can be neither taken nor watched. For an empty one S
        // goes out with its sign, so a switched-off chair is asked for as a watching place.
        if (t->seats.at(k - 1).userId != 0) {
            refuse(0, QStringLiteral("Sit at Table"), QStringLiteral("You cannot kibbitz when a game has not started yet!"));
        } else if (const unsigned long b = IsNickBeingBlocked(T)) {
            refuse(0, QStringLiteral("Blocked from Joining"), blockedText(joinFormat, b));
        } else if (comm) {
            comm->Snd_SitAtTable(uint16_t(T), char(S));
        }
        return;
    }

    // At a running table a member who is already there can only leave. A watcher at -2 who clicks
    // seat 2 has S = 2, which is not his place, so nothing is sent; seat 0 gives S = -2 and
    // leaves.
    if (P != 0) {
        if (S == P && comm)
            comm->Snd_UnsitAtTable(uint16_t(T));
        return;
    }
    if (!seatOk)
        return;
    // A negative S also fails this test, so occupied seats and switched-off chairs share the
    // watching branch. The lobby's ban on kibitzing binds staff too, while the players' NoKibitz
    // and blocking do not.
    if (!seatAvailable(T, S)) {
        if (!kib)
            refuse(0, unableToKibitz, kibitzNotAllowed);
        else if (staff)
            comm->Snd_SitAtTable(uint16_t(T), char(-std::abs(S)));
        else if (O & ZAN_SeatOption::NoKibitz)
            refuse(0, unableToKibitz, kibitzDisabled);
        else if (const unsigned long b = IsNickBeingBlocked(T))
            refuse(0, QStringLiteral("Blocked from Kibitzing"), blockedText(kibitzFormat, b));
        else if (comm)
            comm->Snd_SitAtTable(uint16_t(T), char(-std::abs(S)));
        return;
    }
    // From here on S is a positive seat that no ordinary member holds, so the click is a wish to
    // join and one blocker at the table is enough to refuse it.
    if (const unsigned long b = IsNickBeingBlocked(T)) {
        refuse(2, QStringLiteral("Blocked from Joining"), blockedText(joinFormat, b));
        return;
    }
    if (S >= 1 && S <= t->numSeats && t->seats.at(S - 1).userId == Seat::kComputerPlayer) {
        // Becomes null if the model is destroyed while the question is open, so the test after it
        // can return without touching a member.
        const QPointer<ZANTableIndex> self(this);
        const int answer = m_lobby->promptYesNoCancel(
            QStringLiteral("Sit At Table"),
            QStringLiteral("Do you want to take over this BOT?\nYES = Sit and Take Over for Bot\nNO = Kibitz the Bot\n"
                           "CANCEL = Don't do either"));
        // The box ran the event loop: the room, the table and its options
        // may all have changed meanwhile.
        if (!self || !m_lobby || !roomTable(T))
            return;
        // Connection, options and staff right are fetched again, and the answer is judged by these
        // and not by comm, O and staff from before the question.
        comm = m_lobby->lobbyComm();
        const uint32_t options = GetTableOptions(T);
        const bool staffNow = comm && (m_lobby->getMyPermits() & ZAN_Permit::Staff);
        if (answer == QMessageBox::Yes) {
            if (options & ZAN_SeatOption::NoJoin) {
                refuse(0, QStringLiteral("Unable to Sit"),
                       QStringLiteral("Joining a game has been disabled by a player at the table."));
            } else if (comm) {
                // The game is already running, so there is no thumbs-up stage: the request for the
                // seat goes first and the start for that same seat follows at once.
                comm->Snd_SitAtTable(uint16_t(T), char(S));
                comm->Snd_StartGameAtTable(uint16_t(T), char(S));
            }
        } else if (answer == QMessageBox::No) {
            if (!m_lobby->kibitzingAllowed)
                refuse(0, unableToKibitz, kibitzNotAllowed);
            else if (!staffNow && (options & ZAN_SeatOption::NoKibitz))
                refuse(0, unableToKibitz, kibitzDisabled);
            else if (const unsigned long b = IsNickBeingBlocked(T))
                refuse(0, QStringLiteral("Blocked from Kibitzing"), blockedText(kibitzFormat, b));
            else if (comm)
                comm->Snd_SitAtTable(uint16_t(T), char(-S));
        }
        // Cancel, or closing the box, matches neither answer and ends here with nothing sent.
        return;
    }
    // What remains is a free seat without a computer at a running table. Blocking has been checked
    // already, so only the kibitz rules are left, and S is sent as a positive seat.
    if (!kib)
        refuse(0, unableToKibitz, kibitzNotAllowed);
    else if (staff || !(O & ZAN_SeatOption::NoKibitz)) {
        if (comm)
            comm->Snd_SitAtTable(uint16_t(T), char(S));
    } else
        refuse(2, unableToKibitz, kibitzDisabled);
}

// ---- boot votes

void ZANTableIndex::Do_PlayerTableBoot(int table, unsigned long from, char seat, bool agree, bool request)
{
    // Handles one boot vote reported by the room. The member in the targeted seat keeps the count;
    // the other seated members get a notice and, for a new request, a question.
    Table* t = roomTable(table);
    const unsigned long own = ownId();
    // Whether a plain char has a sign depends on the platform. The cast makes a watcher's -1 read
    // as -1 everywhere and not as 255, so it is turned away below.
    const int S = static_cast<signed char>(seat);
    if (!t || !m_lobby || S < 1 || !seatInRange(*t, S))
        return;
    const int mine = own != 0 ? t->getSeatNumber(own) : 0;
    // Watchers take no part in a vote.
    if (mine < 1)
        return;
    const unsigned long target = static_cast<unsigned long>(t->seats.at(S - 1).userId);
    const QString fromName = m_population.getLobbyPlayerNamebyUserid(from);
    const QString targetName = m_population.getLobbyPlayerNamebyUserid(target);
    // If either name is unknown, the vote is dropped whole, the count included.
    if (fromName.isEmpty() || targetName.isEmpty())
        return;
    const bool amTarget = mine == S;
    QString notice;
    // The member's own vote produces no line, since he knows it. The target collects the lines in
    // bootVoteText, while the others see theirs as a notice.
    if (from != own) {
        const QString line = QStringLiteral("%1 voted%2to boot %3.")
                                 .arg(fromName, agree ? QStringLiteral(" ") : QStringLiteral(" NOT "), targetName);
        if (amTarget)
            t->bootVoteText += line + QLatin1Char('\n');
        else
            notice = line;
    }
    if (amTarget) {
        if (request) {
            // The count is set up before the first vote goes in, so the one who asked for the boot
            // is counted as the first vote of the new round.
            t->initVotes(S);
            t->setVote(from, table, S, 0);
        } else if (agree) {
            t->setVote(from, table, S, 0);
        } else {
            // One vote against wipes the count and the collected lines, including the line just
            // added above.
            t->seats[S - 1].voteMask = 0;
            t->bootVoteText.clear();
        }
        return;
    }
    QString question;
    // Asked only when somebody else opens a vote. Later votes leave the question empty and bring
    // just the notice.
    if (from != own && request)
        question = QStringLiteral("%1 wants to boot %2 from the table.\n\nDo you agree?").arg(fromName, targetName);
    // The boxes open after the poll that brought the vote.
    m_lobby->showBootVote(table, S, notice, question);
}
