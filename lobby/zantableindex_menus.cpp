// The table model's answers for the pages' menus: which entries a member
// sees (by the rights the servers granted), which are checked, and the
// entries that run without further input.

#include "menuids.h"
#include "zan_clientcomm.h"
#include "zan_friendscomm.h"
#include "zan_lobbycomm.h"
#include "zan_permits.h"
#include "zan_wirewords.h"
#include "zanmobilefriends.h"
#include "zanmobilelobby.h"
#include "zantableindex.h"

using namespace MenuId;
using namespace ZAN_Permit;

namespace {

// Decides what the menus show and carries out the entries that need no further input. Visibility
// comes from a table of id ranges, each tested against the rights word of the lobby or of the
// friends connection, and check marks are read from the lobby's options, the population list and
// the tables. Setting a check mark changes the local state and tells the room, except for a table
// gag, which waits for the room's echo. With no lobby the rights words read 0, so entries that
// need a right stay hidden.
enum class Word { Always, Lobby, Friends };

// One row covers the ids from first to last, both ends included, so a single entry has the same id
// twice. A new menu id placed inside an existing range takes over that range's rule.
struct VisibilityRule
{
    int first;
    int last;
    Word word;
    // One shared bit is enough: Admin | LongBoot shows the entry to a member who holds either
    // right.
    uint32_t anyOf;
};



// Who sees which entry; an id named by no row is always shown.
constexpr VisibilityRule kVisibility[] = {
    {ID_MSG, ID_CHATTERMSG, Word::Lobby, Flag},
    {ID_MESSAGES, ID_MESSAGES, Word::Lobby, Flag},
    {ID_GREET, ID_UNGREET, Word::Lobby, Greeting},
    {ID_TIMESTAMP, ID_TIMESTAMP, Word::Lobby, Staff},
    {ID_CLEARCHAT, ID_CLEARCHAT, Word::Lobby, Staff},
    {ID_SAY, ID_SAY, Word::Lobby, Speak},
    {ID_SILENCE, ID_UNSILENCE, Word::Lobby, Silence},
    {ID_TABLE_GAG, ID_TABLE_GAG, Word::Lobby, Silence},
    {ID_GAG5, ID_GAG5, Word::Lobby, Gag},
    {ID_UNGAG, ID_UNGAG, Word::Lobby, Gag},
    {ID_GAG60, ID_GAG60, Word::Lobby, Admin | LongBoot | LongGag},
    {ID_BOOT60, ID_BOOT60, Word::Lobby, Admin | LongBoot | LongGag},
    {ID_GAGDAY, ID_GAGDAY7, Word::Lobby, Admin | LongBoot},
    {ID_BOOTDAY, ID_BOOTDAY7, Word::Lobby, Admin | LongBoot},
    {ID_GAGDAY30, ID_GAGFOREVER, Word::Lobby, Admin},
    {ID_ZOFGAG5, ID_ZOFUNGAG, Word::Lobby, Admin},
    {ID_BOOTDAY30, ID_BOOTFOREVER, Word::Lobby, Admin},
    {ID_PROMOTE_LIASION, ID_SETICON, Word::Lobby, Admin},
    {ID_RESTOREEVENTICON, ID_GETMAXFRIENDS, Word::Lobby, Admin},
    {ID_REINITIALIZE, ID_REINITIALIZE, Word::Lobby, Admin},
    {ID_SOFTBOOT, ID_SOFTBOOT, Word::Lobby, Boot | Gag},
    {ID_UNBOOT, ID_UNBOOT, Word::Lobby, Boot | Gag},
    {ID_BOOT5, ID_BOOT5, Word::Lobby, Boot},
    {ID_BAN_NICK, ID_BAN_NICK, Word::Lobby, Ban},
    {ID_GETIP, ID_GETIP, Word::Lobby, IpAddress},
    {ID_GETPING, ID_GETPING, Word::Lobby, Ping},
    {ID_SETWINNER_WINNER, ID_PROMOTE_UPDATE, Word::Lobby, Admin | Promote | PromotePlayer},
    {ID_PROMOTE_TRIVIA, ID_PROMOTE_HEADADMIN, Word::Lobby, Admin | Promote | PromotePlayer},
    {ID_PROMOTE_PLAYER, ID_PROMOTE_PREMIUM, Word::Lobby, Admin | PromotePlayer},
    {ID_SETEVENTFLAG, ID_SETEVENTFLAG, Word::Lobby, Admin | EventFlags},
    {ID_SETEVENTICON, ID_GETEVENTICONCOUNT, Word::Lobby, Admin | Ban},
    {ID_SETMODERATE, ID_SETMODERATE, Word::Lobby, LobbyType},
    {ID_ENTER, ID_ENTER, Word::Lobby, NoIdleLimit},
    {ID_FRIENDS_BROADCAST, ID_FRIENDS_BROADCAST, Word::Friends, Broadcast},
    {ID_SITE_BROADCAST, ID_SITE_BROADCAST, Word::Friends, RoomBroadcast},
};

} // namespace

uint32_t ZANTableIndex::lobbyPermits() const
{
    return m_lobby ? m_lobby->getMyPermits() : 0;
}

// Two links can be missing, the friends object and its connection. Either one gives 0, which hides
// the broadcast entries.
uint32_t ZANTableIndex::friendsPermits() const
{
    ZAN_FriendsComm* friends = m_friends ? m_friends->friendsComm() : nullptr;
    return friends ? friends->m_nCurrentPermissions : 0;
}

// The first row that contains the id decides and later rows are not read, so where ranges overlap
// the order of the rows matters.
bool ZANTableIndex::isMenuVisible(int mAction) const
{
    for (const VisibilityRule& rule : kVisibility) {
        if (mAction < rule.first || mAction > rule.last)
            continue;
        const uint32_t word = rule.word == Word::Friends ? friendsPermits() : lobbyPermits();
        return (word & rule.anyOf) != 0;
    }
    return true;
}

bool ZANTableIndex::isMenuEnabled(int) const
{
    return true;
}

bool ZANTableIndex::isMenuChecked(int mAction, int TableNum) const
{
    // Without a lobby the word is 0. The sort entries then read unchecked, while the two sound
    // entries read checked, because their bits mean "off".
    const uint32_t options = m_lobby ? m_lobby->systemOptions : 0;
    switch (mAction) {
    // Read from the population list, which setMenuChecked updates even when there is no room.
    case ID_SETMODERATE: return m_population.getModerated();
    case ID_FILE_SORT_BY_RATINGS: return (options & ZAN_SystemOption::SortByRatings) != 0;
    case ID_FILE_SORT_BY_RANKING: return (options & ZAN_SystemOption::SortByRanking) != 0;
    case ID_FILE_GROUP_BY_PLAYING: return m_lobby && m_lobby->lobbyComm() && (m_lobby->GetLobbyType() & ZAN_LobbyType::GroupByPlaying);
    case ID_FILE_ANNOUNCERESULTS: return (options & ZAN_SystemOption::AnnounceResults) != 0;
    case ID_GAME_SOUNDS: return !(options & ZAN_SystemOption::GameSoundsOff);
    case ID_TABLE_SOUNDS: return !(options & ZAN_SystemOption::TableSoundsOff);
    case ID_TABLE_GAG: {
        // A table the room does not have is not gagged.
        const Table* t = TableNum >= 1 && TableNum <= m_maxNumTables ? table(TableNum) : nullptr;
        return t && t->gagged;
    }
    default: return false;
    }
}

// Changes the local word first, so isMenuChecked answers with the new state at once, then tells
// the room. The room gets the mask and the new value: (mask, mask) to switch on, (mask, 0) to
// switch off. Without a room the change stays local.
void ZANTableIndex::sendSystemOption(uint32_t mask, bool on)
{
    if (!m_lobby)
        return;
    if (on)
        m_lobby->systemOptions |= mask;
    else
        m_lobby->systemOptions &= ~mask;
    if (ZAN_LobbyComm* room = m_lobby->lobbyComm())
        room->Snd_SystemOptions(mask, on ? mask : 0);
}

// The grouping to return to when moderation ends: by tables if the lobby type asks for it, else by
// lists.
populationList::groupOrder ZANTableIndex::unmoderatedGrouping() const
{
    return m_lobby && (m_lobby->GetLobbyType() & ZAN_LobbyType::GroupByPlaying) ? populationList::GroupByTables
                                                                      : populationList::GroupByLists;
}

void ZANTableIndex::setMenuChecked(int mAction, bool val, int TableNum)
{
    ZAN_LobbyComm* room = m_lobby ? m_lobby->lobbyComm() : nullptr;
    switch (mAction) {
    case ID_SETMODERATE:
        // The room's type word changes in the Moderated bit alone, so its other type bits survive
        // the switch. The population list below follows even without a room.
        if (room) {
            const uint32_t type = room->m_nLobbyType;
            room->SetLobbyType(val ? (type | ZAN_LobbyType::Moderated) : (type & ~ZAN_LobbyType::Moderated));
        }
        m_population.setModerated(val);
        m_population.groupPopList(val ? populationList::GroupModeratedRoom : unmoderatedGrouping());
        break;
    case ID_FILE_SORT_BY_RATINGS:
    case ID_FILE_SORT_BY_RANKING: {
        const bool ratings = mAction == ID_FILE_SORT_BY_RATINGS;
        const uint32_t bit = ratings ? ZAN_SystemOption::SortByRatings : ZAN_SystemOption::SortByRanking;
        if (val) {
            // At most one of the two orders is on: the other goes first.
            sendSystemOption(ratings ? ZAN_SystemOption::SortByRanking : ZAN_SystemOption::SortByRatings, false);
            sendSystemOption(bit, true);
            setLobbySortMethod(ratings ? 1 : 2);
            m_population.setSortOrder(ratings ? populationList::SortByRating : populationList::SortByRanking);
        } else {
            // Only the bit being unchecked is cleared, and the list falls back to sorting by name.
            sendSystemOption(bit, false);
            m_population.setSortOrder(populationList::SortByName);
        }
        // Hands the list its current grouping again, so the new sort order is applied without
        // changing how the members are grouped.
        m_population.groupPopList(m_population.getGroupOrder());
        break;
    }
    case ID_FILE_GROUP_BY_PLAYING:
        m_population.groupPopList(val ? populationList::GroupByTables : populationList::GroupByLists);
        break;
    case ID_FILE_ANNOUNCERESULTS: sendSystemOption(ZAN_SystemOption::AnnounceResults, val); break;
    // The bits say "sounds off": a checked entry clears them.
    case ID_GAME_SOUNDS: sendSystemOption(ZAN_SystemOption::GameSoundsOff, !val); break;
    case ID_TABLE_SOUNDS: sendSystemOption(ZAN_SystemOption::TableSoundsOff, !val); break;
    case ID_TABLE_GAG:
        // The table shows gagged when the room echoes it.
        if (room && TableNum >= 1)
            room->Snd_GagTable(uint32_t(TableNum), val ? 1u : 0u);
        break;
    default: break;
    }
}

// Runs an entry picked from a menu. Apart from the moderation switch, nothing happens without a
// room connection, and ids not listed here are ignored.
void ZANTableIndex::handleMenu(int mAction, QString)
{
    ZAN_LobbyComm* room = m_lobby ? m_lobby->lobbyComm() : nullptr;
    // The moderation switch changes local grouping too; the rest only asks the room.
    if (mAction == ID_SETMODERATE) {
        // The right is tested again here, so a call for a hidden moderation entry changes nothing.
        if (!isMenuVisible(ID_SETMODERATE))
            return;
        // A toggle: the new value is the opposite of what the population list holds now.
        setMenuChecked(ID_SETMODERATE, !m_population.getModerated());
        return;
    }
    if (!room)
        return;
    switch (mAction) {
    case ID_RESULTS: room->Snd_RequestResults(); break;
    case ID_UNGREET: room->UnSetGreet(); break;
    case ID_TIMESTAMP: room->Snd_TimeStamp(); break;
    case ID_CLEARCHAT: room->ClearChat(); break;
    case ID_SILENCE: room->SilenceRoom(); break;
    case ID_UNSILENCE: room->UnSilenceRoom(); break;
    case ID_GETEVENTICONCOUNT: room->Snd_Ask4EventIconCount(); break;
    case ID_RESTOREALLICONS: room->Snd_Ask2RestoreAllIcons(0); break;
    case ID_RESTOREFLAGS: room->Snd_Ask2RestoreFlags(); break;
    case ID_REINITIALIZE:
        // The request goes out before the change of visibility. The second step does nothing for a
        // member without the NoIdleLimit right.
        room->Snd_ReInitializeLobby();
        reenterWithOtherVisibility();
        break;
    case ID_ENTER: reenterWithOtherVisibility(); break;
    // "Exit" is the page's own: it stops the room's connection itself.
    default: break;
    }
}

// Switches the member between visible and invisible. No separate flag records the state: a missing
// Chat right stands for "invisible now".
void ZANTableIndex::reenterWithOtherVisibility()
{
    ZAN_LobbyComm* room = m_lobby ? m_lobby->lobbyComm() : nullptr;
    if (!room)
        return;
    // Both tests below use this one copy of the rights, taken before the calls that restore or
    // restrict them.
    const uint32_t permits = room->m_nCurrentPermissions;
    // Only a member with the right to be invisible has a way back: anyone
    // else would be taken in invisibly, his chat and seat gone, for good.
    if (!(permits & NoIdleLimit))
        return;
    // In the room invisibly (chat taken away): come back visibly.
    if (!(permits & Chat)) {
        // The argument is 0 to enter visibly and 1 to enter invisibly, and the local rights are
        // changed to match right after the request.
        room->Snd_Ask2EnterRoom(0);
        room->RestoreOriginalPermissions();
    } else {
        room->Snd_Ask2EnterRoom(1);
        room->RestrictInvisiblePermissions();
    }
}

// setMenuChecked passes 1 for ratings and 2 for ranking. Without a lobby the choice is dropped.
void ZANTableIndex::setLobbySortMethod(int method)
{
    if (m_lobby)
        m_lobby->setSortMethod(method);
}

void ZANTableIndex::setupFriendsMenu(int menuType)
{
    // An empty answer leaves the menu as it was, so entries from an earlier call stay in place.
    const QString friends = m_population.retrieveDelimitedFriendsList(QStringLiteral("|"), menuType);
    if (friends.isEmpty())
        return;
    // The word "Friends" goes in front as the first field of the list, split from the names by the
    // same bar.
    m_menus[2].setupFriendsMenu(QStringLiteral("Friends|") + friends);
}
