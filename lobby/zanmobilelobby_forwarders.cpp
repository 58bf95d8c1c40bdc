// The lobby window's forwarders: the population, the tables and seats and
// the server's menus are the table model's, and the window hands each call
// on unchanged (nothing without a table model; the questions then answer
// what an absent member or table gives).

#include "zanmobilelobby.h"
#include "zantableindex.h"

// ---- the population

void ZANMobileLobby::updatePlayerStatus_Level(int userId, unsigned short status)
{
    if (lobbyTables)
        lobbyTables->population().updateLobbyList(userId, status);
}

// Two conversions narrow here: a sort order above 32767 turns negative on its way to short (40000
// arrives as -25536), and permits with the top bit set become a negative int. The bits survive
// both, so the getters below can cast them back.
void ZANMobileLobby::updatePlayerStatus_Level(int userId, char* nick, unsigned int permits,
                                              unsigned short sortOrder, short icon)
{
    if (lobbyTables)
        lobbyTables->population().updateLobbyList(userId, zanLatin1(nick), int(permits), short(sortOrder), icon);
}

// False has two causes the caller can't tell apart: there is no table model, or the population
// itself answered false.
bool ZANMobileLobby::addToLobbyList(PlayerItem player)
{
    return lobbyTables && lobbyTables->population().addtoLobbyList(player);
}

void ZANMobileLobby::addToFriendsList(PlayerItem player)
{
    if (lobbyTables)
        lobbyTables->population().addToFriendsList(player);
}

void ZANMobileLobby::removeFromFriendsList(int userId)
{
    // The id goes through uint32_t before it is widened. Where unsigned long has 64 bits, a direct
    // cast of -1 would extend the sign to 0xFFFFFFFFFFFFFFFF, while this way it stays 4294967295,
    // the same 32-bit id that the room's reports carry.
    if (lobbyTables)
        lobbyTables->population().removeFromFriendsList(static_cast<unsigned long>(uint32_t(userId)));
}

void ZANMobileLobby::addToBlockedList(PlayerItem player)
{
    if (lobbyTables)
        lobbyTables->population().addToBlockedList(player);
}

void ZANMobileLobby::removeFromBlockedList(int userId)
{
    // Widened without sign extension, as for the friends list; otherwise an id with its top bit
    // set would name a different user on 64-bit longs.
    if (lobbyTables)
        lobbyTables->population().removeFromBlockedList(static_cast<unsigned long>(uint32_t(userId)));
}

void ZANMobileLobby::addToIgnoreList(PlayerItem player)
{
    if (lobbyTables)
        lobbyTables->population().addToIgnoreList(player);
}

void ZANMobileLobby::removeFromIgnoreList(int userId)
{
    // The same unsigned widening keeps ids from 0x80000000 upwards intact.
    if (lobbyTables)
        lobbyTables->population().removeFromIgnoreList(static_cast<unsigned long>(uint32_t(userId)));
}

void ZANMobileLobby::removeFromLobby(unsigned long userId)
{
    // Here the conversion runs the other way: only the low 32 bits of the id are passed on.
    if (lobbyTables)
        lobbyTables->population().removeFromLobby(uint32_t(userId));
}

void ZANMobileLobby::updateModeratedNode(unsigned long userId, short node)
{
    if (lobbyTables)
        lobbyTables->population().updateModeratedNode(userId, node);
}

bool ZANMobileLobby::isModerating(unsigned long userId) const
{
    return lobbyTables && lobbyTables->population().isModerating(userId);
}

QString ZANMobileLobby::getLobbyPlayerNamebyUserid(unsigned long userId) const
{
    return lobbyTables ? lobbyTables->population().getLobbyPlayerNamebyUserid(userId) : QString();
}

unsigned short ZANMobileLobby::getPlayerIcon(unsigned long userId) const
{
    // The cast reinterprets a negative icon as its 16-bit pattern, so -1 is returned as 65535. The
    // 0 given without a table model can't be told from an icon numbered 0.
    return lobbyTables ? static_cast<unsigned short>(lobbyTables->population().getLobbyPlayerIconbyUserid(userId))
                       : 0;
}

void ZANMobileLobby::updateRatings(unsigned long userId, int a, int b, int c, int d, int e, int f, int g, int h)
{
    if (lobbyTables)
        lobbyTables->population().updateRatings(userId, a, b, c, d, e, f, g, h);
}

void ZANMobileLobby::updateRanking(unsigned long userId, int ranking)
{
    if (lobbyTables)
        lobbyTables->population().updateRanking(userId, ranking);
}

int ZANMobileLobby::getPlayerRatings(unsigned long userId, int* a, int* b, int* c, int* d, int* e, int* f) const
{
    // The outputs are cleared before the early return so that a caller who ignores the result
    // never reads uninitialised ratings.
    if (!lobbyTables) {
        // A caller may pass null for ratings it doesn't want, so each pointer is tested before it
        // is written. On the normal path below the pointers go to the population as they came.
        for (int* p : {a, b, c, d, e, f}) {
            if (p)
                *p = 0;
        }
        return 0;
    }
    return lobbyTables->population().getPlayerRatings(userId, a, b, c, d, e, f);
}

int ZANMobileLobby::getPlayerRanking(unsigned long userId) const
{
    return lobbyTables ? lobbyTables->population().getPlayerRanking(userId) : 0;
}

unsigned short ZANMobileLobby::getPlayerSortOrder(unsigned long userId) const
{
    // Going back to unsigned short undoes the narrowing done when a status is stored: -25536 reads
    // as 40000 again.
    return lobbyTables ? static_cast<unsigned short>(lobbyTables->population().getPlayerSortOrder(userId)) : 0;
}

unsigned int ZANMobileLobby::getPlayerPermits(unsigned long userId) const
{
    // Permits are a set of bits, so a negative int has to come back as the same bits: -1 becomes
    // 0xFFFFFFFF.
    return lobbyTables ? static_cast<unsigned int>(lobbyTables->population().getPlayerPermits(userId)) : 0;
}

void ZANMobileLobby::markAllOffline()
{
    if (lobbyTables)
        lobbyTables->population().markAllOffline();
}

void ZANMobileLobby::userReconnect(unsigned int userId, long date)
{
    // This one goes to the table model itself and not to its population.
    if (lobbyTables)
        lobbyTables->userReconnected(userId, date);
}

// ---- tables and seats

void ZANMobileLobby::setupTableIndex(int mode, int count)
{
    if (lobbyTables)
        lobbyTables->setupTableIndex(mode, count);
}

void ZANMobileLobby::updateTableInfo(unsigned long userId, int table, int position, bool thumbsUp)
{
    // The sign of the position matters: the seat reports pass a watcher as minus the watched
    // chair, so -3 means watching chair 3 and 3 means sitting there. It must not be made absolute
    // on the way.
    if (lobbyTables)
        lobbyTables->updateTableInfo(userId, table, position, thumbsUp);
}

void ZANMobileLobby::setTableActive(int table, bool active)
{
    if (lobbyTables)
        lobbyTables->setTableActive(table, active);
}

bool ZANMobileLobby::tableActive(int table) const
{
    // A missing table model reads as an inactive table, so false alone does not prove that the
    // table exists.
    return lobbyTables && lobbyTables->tableActive(table);
}

void ZANMobileLobby::userEntersTable(unsigned long userId, int table, int position)
{
    // As with the table info, a negative position stands for a watcher of that chair.
    if (lobbyTables)
        lobbyTables->userEntersTable(userId, table, position);
}

void ZANMobileLobby::playerMovedAtTable(int table, unsigned int id1, int a, unsigned int id2, int b)
{
    if (lobbyTables)
        lobbyTables->playerMovedAtTable(table, id1, a, id2, b);
}

void ZANMobileLobby::setOptions(int table, unsigned short mask, unsigned short bits)
{
    if (lobbyTables)
        lobbyTables->setOptions(table, mask, bits);
}

void ZANMobileLobby::updatePlayerInfo(int user, uint16_t table, int seat, int options)
{
    // The table number has only 16 bits here, so a caller holding a wider number must check its
    // range first; 65537 would arrive as table 1.
    if (lobbyTables)
        lobbyTables->updatePlayerInfo(user, table, seat, options);
}

int ZANMobileLobby::GetOptions(int table, unsigned long userId) const
{
    // Zero means either that no option is set or that there was no table model to ask.
    return lobbyTables ? int(lobbyTables->GetOptions(table, userId)) : 0;
}

// ---- the server's menus

void ZANMobileLobby::setupMenu1(QString line)
{
    if (lobbyTables)
        lobbyTables->setupMenu1(line);
}

void ZANMobileLobby::setupMenu2(QString line)
{
    if (lobbyTables)
        lobbyTables->setupMenu2(line);
}

QString ZANMobileLobby::getMenu1Name() const
{
    // An empty name can also mean that there is no table model yet, so callers shouldn't take it
    // as proof that the server sent no menu.
    return lobbyTables ? lobbyTables->getMenu1Name() : QString();
}

QString ZANMobileLobby::getMenu2Name() const
{
    return lobbyTables ? lobbyTables->getMenu2Name() : QString();
}

QString ZANMobileLobby::getRemoveFriendsMenuName() const
{
    return lobbyTables ? lobbyTables->getRemoveFriendsMenuName() : QString();
}
