/*
 * Turns what the lobby window wants done into requests, and passes timer ticks and file-transfer
 * events back to that window. A request method typically hands sendRequest a request constant, the
 * ZAN_Cmd setter that lays out the payload, and the values for that setter; some first check
 * rights, gags or throttles and drop the request if it is refused. Those checks read the current
 * permissions, which can be narrower than the ones granted at login. The idle, sound and seating
 * counters are shared state: requests change them and HandleEverySecondTasks moves them on, so the
 * limits hold only while that tick arrives once a second.
 */
#include "zan_lobbycomm.h"

#include "zan_callbacks.h"
#include "zan_clock.h"
#include "zan_cmd.h"
#include "zan_log.h"
#include "zan_packet.h"
#include "zan_protocol.h"
#include "zan_transfer_file.h"
#include "zan_wirewords.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

namespace Permit = ZAN_Permit;
namespace Req = ZAN_Requests;

// Rights that clear on an invisible room entry: sitting, playing, chatting,
// staff tools, greeting, silencing and the top bit.
constexpr uint32_t kInvisibleMask = 0x7FFF73F1;
// Longer gags and boots, by tier.
constexpr uint32_t kHourTier = Permit::Admin | Permit::LongBoot | Permit::LongGag;
// LongGag is left out, so it opens lengths up to an hour but not those from 3601 seconds to a
// week.
constexpr uint32_t kWeekTier = Permit::Admin | Permit::LongBoot;
constexpr uint32_t kForever = 0xFFFFFFFFu;
constexpr uint32_t kFiveMinutes = 300;
constexpr uint32_t kHour = 3600;
constexpr uint32_t kWeek = 604800;
// Bit of m_nLobbyType that makes mayChat ask the window whether this member may speak.
constexpr uint32_t kModeratedRoom = 0x200;
// Standing up adds the step and each second takes one off: stand up at 0, wait three seconds and
// stand up again, and the throttle reads 10, then 7, then 17.
constexpr uint32_t kSitThrottleStep = 10;
constexpr uint32_t kSitThrottleCap = 20;
// Bounds the path built for a directory entry; snprintf cuts a longer one to 271 characters and
// the terminator.
constexpr size_t kPathSize = 272;

// Each limit belongs to the tier below it: 300 seconds needs no right here, 301 to 3600 a right
// from kHourTier, 3601 to 604800 one from kWeekTier, and anything longer Admin.
bool gagAllowed(uint32_t permissions, uint32_t seconds)
{
    // kForever has to be matched before the comparisons, because as a number it is larger than a
    // week and would land in the last tier.
    if (seconds == kForever || seconds <= kFiveMinutes)
        return true;
    if (seconds <= kHour)
        return (permissions & kHourTier) != 0;
    if (seconds <= kWeek)
        return (permissions & kWeekTier) != 0;
    return (permissions & Permit::Admin) != 0;
}

// Only lengths from 1 to 300 seconds are decided by the Boot right or an hour-tier right. A boot
// of 600 seconds goes on to gagAllowed and needs a right from kHourTier.
bool bootAllowed(uint32_t permissions, uint32_t seconds)
{
    // Zero is a boot without a length. Taking kForever here too means gagAllowed never sees it
    // from this method.
    if (seconds == 0 || seconds == kForever)
        return true;
    if (seconds <= kFiveMinutes)
        return (permissions & (Permit::Boot | kHourTier)) != 0;
    // Beyond five minutes a boot is a gag of the same length.
    return gagAllowed(permissions, seconds);
}

// Widens a seat to the 16-bit payload field with its sign kept.
uint16_t signExtended(char seat)
{
    // Plain char is unsigned on some platforms, so the cast through signed char makes the result
    // the same everywhere: seat 5 gives 0x0005 and seat -1 gives 0xFFFF, not 0x00FF.
    return uint16_t(int16_t(static_cast<signed char>(seat)));
}

} // namespace

// The index is the digit of the key, so the order must follow the Alt numbers. The whole label,
// key hint included, is the text Snd_PlayUserSound sends, so editing one changes what goes out.
const char* const ZAN_LobbyComm::m_UserSoundLabels[10] = {
    "<Fog Horn> (Alt+0)", "<Applause> (Alt+1)",   "<Boathorn> (Alt+2)", "<Thunderclap> (Alt+3)",
    "<Bird> (Alt+4)",     "<Yahoooo> (Alt+5)",    "<Junglebird> (Alt+6)", "<Baby Cry> (Alt+7)",
    "<Laugh> (Alt+8)",    "<Toilet flush> (Alt+9)",
};

// The same window serves as the base class's callback and, with its full type, as
// m_pLobbyCallback. It may be null: the code below tests it before each use.
ZAN_LobbyComm::ZAN_LobbyComm(ZAN_LobbyCallback* callback)
    : ZAN_ClientComm(callback), m_pLobbyCallback(callback)
{
}

ZAN_LobbyComm::~ZAN_LobbyComm()
{
    // The array is this object's own copy made by Set_Ignorers; deleting null is harmless when
    // none was ever set.
    delete[] m_pIgnorers;
    m_pIgnorers = nullptr;
}

void ZAN_LobbyComm::RestrictInvisiblePermissions()
{
    // Masks the login permissions, not the current ones, so calling this twice changes nothing
    // more and RestoreOriginalPermissions can still bring every right back.
    m_nCurrentPermissions = m_nLoginPermissions & kInvisibleMask;
}

void ZAN_LobbyComm::RestoreOriginalPermissions()
{
    m_nCurrentPermissions = m_nLoginPermissions;
}

// Replaces the list with a private copy, so the caller keeps ownership of ids. A null list or a
// count of zero or less just empties it.
void ZAN_LobbyComm::Set_Ignorers(const uint32_t* ids, int count)
{
    // The old list goes before the new one is copied, so ids must not point into m_pIgnorers.
    delete[] m_pIgnorers;
    m_pIgnorers = nullptr;
    // Cleared ahead of the early returns so that pointer and count agree on an empty list, also
    // when the allocation fails.
    m_nNumIgnorers = 0;
    if (count <= 0 || !ids)
        return;
    m_pIgnorers = new (std::nothrow) uint32_t[size_t(count)];
    if (!m_pIgnorers)
        return;
    std::memcpy(m_pIgnorers, ids, size_t(count) * sizeof(uint32_t));
    // Set last, once the entries it counts are in place.
    m_nNumIgnorers = uint32_t(count);
}

void ZAN_LobbyComm::Set_SeatsPerTable(int seats)
{
    // A seat travels in one signed byte, so no table can have more.
    if (seats >= 1 && seats <= 127)
        m_nSeatsPerTable = seats;
}

// The key is a character code, not a number: '3' gives entry 3, while the value 3 gives null.
const char* ZAN_LobbyComm::UserSoundLabel(int key)
{
    return key >= '0' && key <= '9' ? m_UserSoundLabels[key - '0'] : nullptr;
}

// ---------------------------------------------------------------------------
// The request machinery

void ZAN_LobbyComm::RequestSent(const ZAN_Request& request)
{
    // A request without the activity flag leaves the idle counter as it is, so sending it does not
    // put off the room's idle limit.
    if (request.activity)
        spendIdle();
}

void ZAN_LobbyComm::spendIdle()
{
    // Activity takes a fixed credit off the idle time and does not reset it. A counter at or below
    // kIdleCredit goes to 0, never under it; a larger one keeps the remainder.
    m_nIdleCounter = m_nIdleCounter > kIdleCredit ? m_nIdleCounter - kIdleCredit : 0;
}

// Tests the chat right, then moderation, then the gag, and shows only the first refusal that
// applies. Without a window the moderation test is passed over and a refusal is silent, but the
// right and the gag still count. Table chat and sounds pass false, as moderation concerns the
// room's chat.
bool ZAN_LobbyComm::mayChat(bool checkModeration)
{
    const char* refusal = nullptr;
    if (!(m_nCurrentPermissions & Permit::Chat))
        refusal = "You do not have permissions to enable your chat.";
    else if (checkModeration && (m_nLobbyType & kModeratedRoom) && m_pLobbyCallback
             && !m_pLobbyCallback->IsMyModeratedChatAllowed())
        refusal = "You cannot chat unless your are 'Asking' or 'Moderating'.";
    else if (IsGagged())
        refusal = "You cannot chat when you have been gagged.";
    if (!refusal)
        return true;
    if (m_pLobbyCallback)
        m_pLobbyCallback->Msg_ShowMessageBox(refusal, "Cannot Chat");
    return false;
}

// ---------------------------------------------------------------------------
// Chat, sounds and game traffic

void ZAN_LobbyComm::Snd_Chat(const char* text, uint32_t fontWord)
{
    if (!mayChat(true))
        return;
    sendRequest(Req::Chat, 0, &ZAN_Cmd::SetCommand_2SX2LW, (const char*)m_pMyNick, text, uint64_t(GetZAN_CommDate()),
                m_nMyId, fontWord, m_nMyIconNumber);
}

void ZAN_LobbyComm::Snd_TableChat(const char* text, uint32_t fontWord, uint16_t table)
{
    if (!mayChat(false))
        return;
    // The table appears twice, as the request's second argument and again as the last payload
    // value; both must be the same table.
    sendRequest(Req::TableChat, table, &ZAN_Cmd::SetCommand_2SX2L2W, (const char*)m_pMyNick, text,
                uint64_t(GetZAN_CommDate()), m_nMyId, fontWord, m_nMyIconNumber, table);
}

void ZAN_LobbyComm::Snd_PlayUserSound(int key, uint32_t, uint16_t table)
{
    // The label is looked up first, so a key that has no sound ends here without mayChat raising a
    // message box.
    const char* label = UserSoundLabel(key);
    if (!label || !mayChat(false))
        return;
    // One sound per pause, so a held key does not flood the table.
    if (m_nSoundPause != 0)
        return;
    // Started only when a sound really goes out; HandleEverySecondTasks counts it down by one a
    // second.
    m_nSoundPause = kSoundPause;
    sendRequest(Req::UserSound, table, &ZAN_Cmd::SetCommand_2SX2L2W, (const char*)m_pMyNick, label,
                uint64_t(GetZAN_CommDate()), m_nMyId, uint32_t(key), m_nMyIconNumber, table);
}

namespace {

// A positive length is taken as given. Otherwise data is read as a terminated string and its
// terminator is counted, so "abc" gives 4, and null data gives 0. Binary data therefore needs its
// length passed.
uint32_t gameDataLength(const char* data, int length)
{
    if (length > 0)
        return uint32_t(length);
    return data ? uint32_t(std::strlen(data) + 1) : 0;
}

} // namespace

void ZAN_LobbyComm::Snd_GameMessage(uint16_t table, uint32_t messageId, uint32_t value, const char* data,
                                    int length)
{
    sendRequest(Req::GameMessage, table, &ZAN_Cmd::SetCommand_B2LW, gameDataLength(data, length), data, messageId,
                value, table);
}

void ZAN_LobbyComm::Snd_GameMessage2(uint32_t userId, uint16_t table, uint32_t messageId, uint32_t value,
                                     const char* data, int length)
{
    // Addressed to one user, so the table travels in the payload alone.
    sendRequest(Req::GameMessageToUser, userId, &ZAN_Cmd::SetCommand_B2LW, gameDataLength(data, length), data,
                messageId, value, table);
}

void ZAN_LobbyComm::Snd_SitAtTable(uint16_t table, char seat)
{
    // Dropped without a message. Sitting adds nothing to the throttle itself; only
    // Snd_UnsitAtTable raises it, and it wears off by one a second.
    if (m_nSitThrottle >= kSitThrottleBlock)
        return;
    sendRequest(Req::Sit, 0, &ZAN_Cmd::SetCommand_L2W, m_nMyId, table, signExtended(seat));
}

void ZAN_LobbyComm::Snd_UnsitAtTable(uint16_t table)
{
    // Sitting down and standing up in a row fills every table's list with
    // noise; staff move between tables freely.
    if (!(m_nCurrentPermissions & Permit::Staff)) {
        // The cap bounds the wait: a throttle of 15 becomes 25 and is cut to 20, so it is back at
        // zero 20 seconds after the last time of standing up.
        m_nSitThrottle += kSitThrottleStep;
        if (m_nSitThrottle > kSitThrottleCap)
            m_nSitThrottle = kSitThrottleCap;
    }
    // Sent whatever the throttle says: a member can always stand up, and only sitting down again
    // is held back.
    sendRequest(Req::Unsit, 0, &ZAN_Cmd::SetCommand_LW, m_nMyId, table);
}

void ZAN_LobbyComm::Snd_ThumbsUpAtTable(uint16_t table, char seat)
{
    sendRequest(Req::ThumbsUp, 0, &ZAN_Cmd::SetCommand_L2W, m_nMyId, table, signExtended(seat));
}

void ZAN_LobbyComm::Snd_StartGameAtTable(uint16_t table, char seat)
{
    sendRequest(Req::StartGame, 0, &ZAN_Cmd::SetCommand_L2W, m_nMyId, table, signExtended(seat));
}

void ZAN_LobbyComm::Snd_OptionsChanged(uint32_t value, int table, int option1, uint16_t option2, int toRoom)
{
    // toRoom changes the request but not the payload, which names the table either way. The table
    // and option1 are cut to 16 bits there.
    sendRequest(toRoom ? Req::OptionsToRoom : Req::OptionsToTable, uint32_t(table), &ZAN_Cmd::SetCommand_L3W, value,
                uint16_t(table), uint16_t(option1), option2);
}

void ZAN_LobbyComm::Snd_PlayerTableBoot(uint16_t table, char seat, int flag1, int flag2)
{
    // Packs three bytes into one value: the seat in bits 0 to 7, flag1 in 8 to 15, flag2 in 16 to
    // 23. Seat 3 with flags 1 and 2 gives 0x020103. The unsigned cast keeps a negative seat from
    // spreading ones over the flags.
    const uint32_t packed = (uint32_t(flag2) & 0xFF) << 16 | (uint32_t(flag1) & 0xFF) << 8
        | (uint32_t(static_cast<unsigned char>(seat)));
    sendRequest(Req::TableBoot, table, &ZAN_Cmd::SetCommand_LW, packed, table);
}

void ZAN_LobbyComm::Snd_TableChatBufferLen(uint32_t table, uint32_t length)
{
    sendRequest(Req::TableChatBufferLen, table, &ZAN_Cmd::SetCommand_3L, table, m_nMyId, length);
}

void ZAN_LobbyComm::Snd_SetChair(uint16_t table, int value1, int value2)
{
    sendRequest(Req::SetChair, 0, &ZAN_Cmd::SetCommand_2LW, uint32_t(value1), uint32_t(value2), table);
}

void ZAN_LobbyComm::Snd_ReportScore(uint16_t table, const char* text)
{
    sendRequest(Req::ReportScore, 0, &ZAN_Cmd::SetCommand_SW, text, table);
}

void ZAN_LobbyComm::Snd_ReportResult(uint16_t table, const char* text)
{
    sendRequest(Req::ReportResult, 0, &ZAN_Cmd::SetCommand_SW, text, table);
}

void ZAN_LobbyComm::Snd_RequestResults()
{
    sendRequest(Req::RequestResults, 0, &ZAN_Cmd::SetSimpleCommand);
}

void ZAN_LobbyComm::Snd_MovePlayerAtTable(uint32_t value1, int value2, int value3)
{
    sendRequest(Req::MovePlayer, 0, &ZAN_Cmd::SetCommand_3L, value1, uint32_t(value2), uint32_t(value3));
}

void ZAN_LobbyComm::Snd_GetNewRandomNumbers(uint16_t value1, uint16_t value2, uint32_t value3)
{
    sendRequest(Req::RandomNumbers, 0, &ZAN_Cmd::SetCommand_3L, uint32_t(value1), uint32_t(value2), value3);
}

void ZAN_LobbyComm::Snd_CallDatabase(uint32_t value, const char* text, short w)
{
    sendRequest(Req::CallDatabase, 0, &ZAN_Cmd::SetCommand_S2LW, text, value, m_nMyId, uint16_t(w));
}

// ---------------------------------------------------------------------------
// Matches

void ZAN_LobbyComm::Snd_MatchStart(uint16_t table, uint16_t count, const uint32_t* userIds, uint16_t value)
{
    // In the match requests count is the length of userIds, so the array must hold at least that
    // many entries.
    sendRequest(Req::MatchStart, 0, &ZAN_Cmd::SetCommand_AL2W, count, userIds, table, value);
}

void ZAN_LobbyComm::Snd_MatchCancelled(uint16_t table, uint16_t count, const uint32_t* userIds)
{
    sendRequest(Req::MatchCancelled, 0, &ZAN_Cmd::SetCommand_ALW, count, userIds, table);
}

void ZAN_LobbyComm::Snd_MatchFinished(uint16_t table, uint16_t count, const uint32_t* userIds,
                                      const uint16_t* values, uint16_t value)
{
    // The count goes in twice, once for each array, so userIds and values must both have count
    // entries, in matching order.
    sendRequest(Req::MatchFinished, 0, &ZAN_Cmd::SetCommand_AL2WAW, count, userIds, table, value, count, values);
}

void ZAN_LobbyComm::Snd_MatchComplete(uint16_t table, uint16_t count, const uint32_t* userIds,
                                      const uint16_t* values)
{
    // Same layout as Snd_MatchFinished, with 0 in the place of its extra value.
    sendRequest(Req::MatchComplete, 0, &ZAN_Cmd::SetCommand_AL2WAW, count, userIds, table, uint16_t(0), count, values);
}

void ZAN_LobbyComm::Snd_MatchSave(uint16_t table, uint16_t count, const uint32_t* userIds, int value1,
                                  int value2, int length, const char* data)
{
    // A negative length would turn into a huge unsigned one, -1 into 4294967295, so it is sent as
    // 0, and so is any length that comes without data.
    sendRequest(Req::MatchSave, 0, &ZAN_Cmd::SetCommand_BAL3W, uint32_t(length > 0 && data ? length : 0), data, count,
                userIds, table, uint16_t(value1), uint16_t(value2));
}

void ZAN_LobbyComm::Snd_MatchRestore(uint16_t table, uint16_t count, const uint32_t* userIds)
{
    sendRequest(Req::MatchRestore, 0, &ZAN_Cmd::SetCommand_ALW, count, userIds, table);
}

void ZAN_LobbyComm::Snd_MatchQuery(uint16_t table, uint32_t value)
{
    sendRequest(Req::MatchQuery, 0, &ZAN_Cmd::SetCommand_LW, value, table);
}

// ---------------------------------------------------------------------------
// Moderation

void ZAN_LobbyComm::ClearChat()
{
    sendRequest(Req::ClearChat, 0, &ZAN_Cmd::SetCommand_S, (const char*)m_pMyNick);
}

void ZAN_LobbyComm::SetGreet(const char* text)
{
    sendRequest(Req::SetGreet, 0, &ZAN_Cmd::SetCommand_S, text);
}

void ZAN_LobbyComm::UnSetGreet()
{
    sendRequest(Req::UnSetGreet, 0, &ZAN_Cmd::SetSimpleCommand);
}

void ZAN_LobbyComm::SilenceRoom()
{
    sendRequest(Req::SilenceRoom, 0, &ZAN_Cmd::SetSimpleCommand);
}

void ZAN_LobbyComm::UnSilenceRoom()
{
    sendRequest(Req::UnSilenceRoom, 0, &ZAN_Cmd::SetSimpleCommand);
}

void ZAN_LobbyComm::TimeStamp()
{
    sendRequest(Req::TimeStamp, 0, &ZAN_Cmd::SetSimpleCommand);
}

void ZAN_LobbyComm::GagUser(const char* nick, const char* text, uint32_t seconds)
{
    // Uses the current permissions, so an invisible entry can shorten what is allowed. Unlike a
    // chat refusal, this one shows no message.
    if (!gagAllowed(m_nCurrentPermissions, seconds))
        return;
    sendRequest(Req::GagUser, 0, &ZAN_Cmd::SetCommand_2SL, nick, text, seconds);
}

void ZAN_LobbyComm::BootUser(const char* nick, const char* text, uint32_t seconds)
{
    if (!bootAllowed(m_nCurrentPermissions, seconds))
        return;
    sendRequest(Req::BootUser, 0, &ZAN_Cmd::SetCommand_2SL, nick, text, seconds);
}

void ZAN_LobbyComm::FriendsGagUser(const char* nick, const char* text, uint32_t seconds)
{
    sendRequest(Req::FriendsGagUser, 0, &ZAN_Cmd::SetCommand_2SL, nick, text, seconds);
}

void ZAN_LobbyComm::GetIpAddy(uint32_t userId)
{
    sendRequest(Req::GetIpAddy, 0, &ZAN_Cmd::SetCommand_L, userId);
}

void ZAN_LobbyComm::GetPing(uint32_t userId)
{
    sendRequest(Req::GetPing, 0, &ZAN_Cmd::SetCommand_L, userId);
}

void ZAN_LobbyComm::Snd_Ask2BanNick(const char* nick, const char* text)
{
    sendRequest(Req::BanNick, 0, &ZAN_Cmd::SetCommand_2S, nick, text);
}

void ZAN_LobbyComm::Snd_Ask2SetPlayerLevel(const char* nick, int level, uint16_t value1, uint16_t value2,
                                           uint16_t value3)
{
    // An Admin may set any values for any nick; the return keeps the same call from also going out
    // as an own-level request below.
    if (m_nCurrentPermissions & Permit::Admin) {
        sendRequest(Req::SetPlayerLevel, 0, &ZAN_Cmd::SetCommand_SL3W, nick, uint32_t(level), value1, value2, value3);
        return;
    }
    // A member may only reset his own level, and only in the one form the
    // server accepts from him.
    const bool own = (m_nCurrentPermissions & Permit::SetLevel) && !(m_nCurrentPermissions & Permit::Staff)
        && nick && m_pMyNick && std::strcmp(nick, m_pMyNick) == 0 && level == ZAN_PlayerLevel::Unchanged
        && value1 == ZAN_PlayerLevel::UnchangedValue && value3 == ZAN_PlayerLevel::UnchangedValue;
    // Everyone else gets nothing sent unless each condition holds, and Staff without Admin are
    // among those left out. The nick must match exactly, case included. value2 is not part of the
    // test and goes out as given.
    if (own)
        sendRequest(Req::OwnPlayerLevel, 0, &ZAN_Cmd::SetCommand_SL3W, nick, uint32_t(level), value1, value2, value3);
}

void ZAN_LobbyComm::Snd_Ask2SetEventIcon(const char* nick, uint16_t icon)
{
    sendRequest(Req::SetEventIcon, 0, &ZAN_Cmd::SetCommand_SL, nick, uint32_t(icon));
}

void ZAN_LobbyComm::Snd_Ask2SetEventFlag(const char* nick, uint16_t flag)
{
    sendRequest(Req::SetEventFlag, 0, &ZAN_Cmd::SetCommand_SL, nick, uint32_t(flag));
}

void ZAN_LobbyComm::Snd_Ask4EventIconCount()
{
    sendRequest(Req::EventIconCount, 0, &ZAN_Cmd::SetSimpleCommand);
}

void ZAN_LobbyComm::Snd_Ask2RestoreAllIcons(int value)
{
    sendRequest(Req::RestoreAllIcons, 0, &ZAN_Cmd::SetCommand_L, uint32_t(value));
}

void ZAN_LobbyComm::Snd_Ask2RestoreBefore(const char* date)
{
    sendRequest(Req::RestoreBefore, 0, &ZAN_Cmd::SetCommand_S, date);
}

void ZAN_LobbyComm::Snd_Ask2RestoreSince(const char* date)
{
    sendRequest(Req::RestoreSince, 0, &ZAN_Cmd::SetCommand_S, date);
}

void ZAN_LobbyComm::Snd_Ask2RestoreFlags()
{
    sendRequest(Req::RestoreFlags, 0, &ZAN_Cmd::SetSimpleCommand);
}

void ZAN_LobbyComm::Snd_Ask2Promote(const char* nick, const char* text)
{
    sendRequest(Req::Promote, 0, &ZAN_Cmd::SetCommand_2S, nick, text);
}

void ZAN_LobbyComm::Snd_Ask2SetWinnerType(const char* nick, const char* text)
{
    sendRequest(Req::SetWinnerType, 0, &ZAN_Cmd::SetCommand_2S, nick, text);
}

void ZAN_LobbyComm::Snd_GetPlayerLevel(const char* nick)
{
    sendRequest(Req::GetPlayerLevel, 0, &ZAN_Cmd::SetCommand_S, nick);
}

void ZAN_LobbyComm::Snd_GetMaxFriends(const char* nick)
{
    sendRequest(Req::GetMaxFriends, 0, &ZAN_Cmd::SetCommand_S, nick);
}

void ZAN_LobbyComm::Snd_SetMaxFriends(const char* nick, uint32_t limit)
{
    sendRequest(Req::SetMaxFriends, 0, &ZAN_Cmd::SetCommand_SL, nick, limit);
}

void ZAN_LobbyComm::DovraneSpeak(const char* text, uint32_t)
{
    sendRequest(Req::DovraneSpeak, 0, &ZAN_Cmd::SetCommand_S, text);
}

void ZAN_LobbyComm::Snd_PlayerMessage(const char* text, int value)
{
    sendRequest(Req::PlayerMessage, 0, &ZAN_Cmd::SetCommand_SW, text, uint16_t(value));
}

void ZAN_LobbyComm::Snd_GagTable(uint32_t table, uint32_t gagged)
{
    sendRequest(Req::GagTable, table, &ZAN_Cmd::SetCommand_2L, table, gagged);
}

void ZAN_LobbyComm::Snd_AskWhereIs(const char* nick)
{
    sendRequest(Req::AskWhereIs, 0, &ZAN_Cmd::SetCommand_SL, nick, m_nMyId);
}

void ZAN_LobbyComm::Snd_AskRatings(const char* nick)
{
    sendRequest(Req::AskRatings, 0, &ZAN_Cmd::SetCommand_SL, nick, m_nMyId);
}

void ZAN_LobbyComm::Snd_Ask2MoveNode(uint32_t userId, int node, int value)
{
    // Moderators without the right to move anybody ask the window whether
    // this member is in a node they moderate.
    if (!(m_nCurrentPermissions & Permit::LobbyType)
        && !(m_pLobbyCallback && m_pLobbyCallback->CanIMoveModeratedNode(userId, node, m_nMyId)))
        return;
    // Reached with the LobbyType right or with the window's consent; without a window, a member
    // lacking the right moves nobody.
    sendRequest(Req::MoveNode, 0, &ZAN_Cmd::SetCommand_L2W, userId, uint16_t(node), uint16_t(value));
}

// The other bits pass unchanged: 0x210 goes out as 0x200.
void ZAN_LobbyComm::SetLobbyType(uint32_t lobbyType)
{
    // Bit 0x10 is the room's own and is never set by a request.
    sendRequest(Req::SetLobbyType, 0, &ZAN_Cmd::SetCommand_L, lobbyType & ~0x10u);
}

// ---------------------------------------------------------------------------
// Friends requests

void ZAN_LobbyComm::Snd_Ask2AddFriend(const char* nick, const char* group)
{
    sendRequest(Req::LobbyAddFriend, 0, &ZAN_Cmd::SetCommand_2S, nick, group);
}

void ZAN_LobbyComm::Snd_Ask2RemoveFriend(const char* nick)
{
    sendRequest(Req::LobbyRemoveFriend, 0, &ZAN_Cmd::SetCommand_S, nick);
}

void ZAN_LobbyComm::Snd_Ask2RemoveFriendId(uint32_t userId)
{
    sendRequest(Req::LobbyRemoveFriendId, 0, &ZAN_Cmd::SetCommand_L, userId);
}

void ZAN_LobbyComm::Snd_Ask2Block(const char* nick)
{
    sendRequest(Req::LobbyBlock, 0, &ZAN_Cmd::SetCommand_S, nick);
}

void ZAN_LobbyComm::Snd_Ask2UnBlock(const char* nick)
{
    sendRequest(Req::LobbyUnBlock, 0, &ZAN_Cmd::SetCommand_S, nick);
}

void ZAN_LobbyComm::Snd_Ask2Ignore(const char* nick)
{
    sendRequest(Req::LobbyIgnore, 0, &ZAN_Cmd::SetCommand_S, nick);
}

void ZAN_LobbyComm::Snd_Ask2UnIgnore(const char* nick)
{
    sendRequest(Req::LobbyUnIgnore, 0, &ZAN_Cmd::SetCommand_S, nick);
}

// ---------------------------------------------------------------------------
// Directories

void ZAN_LobbyComm::Snd_GetDirectory(uint32_t requestId, uint32_t to, const char* path)
{
    // kToServer picks the request for the server's own directories; any other value is the id of
    // the member whose directory is wanted. The requestId comes back with the entries and ties
    // them to this call.
    sendRequest(to == kToServer ? Req::GetDirectoryFromServer : Req::GetDirectoryFromUser, to, &ZAN_Cmd::SetCommand_S2L,
                path, m_nMyId, requestId);
}

void ZAN_LobbyComm::Snd_DeleteFileFrom(uint32_t requestId, uint32_t to, const char* path)
{
    // Deleting on another member's machine is not offered.
    if (to != kToServer)
        return;
    // The request id comes before the own id here, the reverse of Snd_GetDirectory, so the two
    // payloads are not interchangeable.
    sendRequest(Req::DeleteFileFrom, 0, &ZAN_Cmd::SetCommand_S2L, path, requestId, m_nMyId);
}

// ---------------------------------------------------------------------------
// Every second

void ZAN_LobbyComm::HandleEverySecondTasks()
{
    // The window must not delete this object from inside any of these calls, since members and the
    // base class are still used after them.
    ZAN_LobbyCallback* cb = m_pLobbyCallback;
    // This right exempts the member from both the room's idle limit and the table timeouts.
    if (!(m_nCurrentPermissions & Permit::NoIdleLimit)) {
        if (m_nRoomIdleLimit) {
            // Counts only while the room has a limit. With a limit of 600 and no activity, the
            // 600th tick is the first to ask the window to close.
            ++m_nIdleCounter;
            // Asked again every second until the window has stopped us.
            if (m_nIdleCounter >= 0 && uint32_t(m_nIdleCounter) >= m_nRoomIdleLimit && cb)
                cb->Msg_NormalCloseWindow();
        }
        // Independent of the room limit: a room without one can still have table timeouts.
        if (m_nTableInactivityLimit && cb)
            cb->CheckForTableTimeouts();
    }
    // The pauses run down for every member, whatever his rights; the tests for zero stop them
    // there.
    if (m_nSoundPause > 0)
        --m_nSoundPause;
    if (m_nSitThrottle)
        --m_nSitThrottle;
    if (cb)
        cb->EverySecondTimerTick(uint64_t(GetZAN_CommDate()));
    ZAN_ClientComm::HandleEverySecondTasks();
}

// ---------------------------------------------------------------------------
// File-transfer hooks

int ZAN_LobbyComm::HandleFileTransferError(_Transfer_File* transfer)
{
    // The base class deals with the error first and its result is returned untouched. The
    // transfer's fields are read afterwards for the report, so it has to outlive this call.
    const int result = ZAN_ClientComm::HandleFileTransferError(transfer);
    // The window that asked for the transfer by request id hears that it
    // failed.
    if (transfer && transfer->requestId && m_pLobbyCallback)
        m_pLobbyCallback->OnFileXferComplete(transfer->requestId, transfer->peerId, int(ZAN_TransferCode::Failed),
                                             transfer->direction, transfer->publicName, transfer->text1,
                                             transfer->text2, (long long)transfer->size);
    return result;
}

const char* ZAN_LobbyComm::HandleSetFilePath(bool sending, unsigned int requestId)
{
    // Request id 0 belongs to no request of the window, so the base class chooses the path.
    if (requestId == 0 || !m_pLobbyCallback)
        return ZAN_ClientComm::HandleSetFilePath(sending, requestId);
    return m_pLobbyCallback->OnSetFileTransferPath(int(requestId));
}

char* ZAN_LobbyComm::HandleGetFileDescription(unsigned int requestId, const char* fileName)
{
    // The text stays the window's memory: whoever calls this must hand it back through
    // HandleFreeMemory with the same request id.
    return m_pLobbyCallback ? m_pLobbyCallback->OnGetDescription(int(requestId), fileName) : nullptr;
}

void ZAN_LobbyComm::HandleFreeMemory(unsigned int requestId, char* memory)
{
    // Memory goes back to the window, which supplied it, and must not be released in some other
    // way here.
    if (m_pLobbyCallback)
        m_pLobbyCallback->OnFreeMemory(int(requestId), memory);
    else
        ZAN_ClientComm::HandleFreeMemory(requestId, memory);
}

char* ZAN_LobbyComm::HandleGetLocalFilename(unsigned int requestId, const char* name, const char* text,
                                            long long size)
{
    return m_pLobbyCallback ? m_pLobbyCallback->OnGetLocalFilename(int(requestId), name, text, size, 0) : nullptr;
}

// Nothing to prepare, because each entry is passed to the window as it arrives.
void ZAN_LobbyComm::Initialize_GetDirectory(unsigned int, unsigned int, const char*)
{
}

void ZAN_LobbyComm::Process_GetDirectoryEntry(unsigned int requestId, unsigned int to, int value, const char* text,
                                              const char* name, long long size)
{
    // Id 0 and the own id mean the listing is for this window; entries for another member are left
    // to the base class.
    if (to != 0 && to != m_nMyId) {
        ZAN_ClientComm::Process_GetDirectoryEntry(requestId, to, value, text, name, size);
        return;
    }
    ZAN_LobbyCallback* cb = m_pLobbyCallback;
    if (!cb)
        return;
    // Settled before any path is built, since the formatting below needs a name. The window gets a
    // null name and a size of 0, whatever size came in.
    if (!name) {
        cb->OnGetDirectory(int(requestId), text, value, nullptr, nullptr, 0);
        return;
    }
    char path[kPathSize];
    const char* directory = HandleSetFilePath(true, requestId);
    if (!directory)
        directory = "";
    const size_t n = std::strlen(directory);
    // Avoids a doubled separator: "files/" and "files" both give "files/a.txt". Testing n first
    // keeps an empty directory from being read at index -1.
    const bool slash = n > 0 && directory[n - 1] == '/';
    std::snprintf(path, sizeof path, slash ? "%s%s" : "%s/%s", directory, name);
    // Looked up by the joined path, while the window is given the bare name.
    char* description = HandleGetFileDescription(requestId, path);
    cb->OnGetDirectory(int(requestId), text, value, name, description, size);
    // Released only after OnGetDirectory has returned, as the window reads the description during
    // that call.
    if (description)
        HandleFreeMemory(requestId, description);
}
