#include "zan_friendscomm.h"

#include "zan_callbacks.h"
#include "zan_cmd.h"
#include "zan_conn.h"
#include "zan_log.h"
#include "zan_protocol.h"
#include "zan_packet.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

namespace Cmd = ZAN_EngineCmd;
namespace State = ZAN_ConnState;

namespace {

namespace Req = ZAN_Requests;

// Commands of the friends server this role reports.
enum : uint16_t {
    EvUserLeft = 0x11,
    EvUserReconnected = 0x19,
    EvGagNotice = 0x103,
    EvPlayerLevel = 0x204,
    EvChat = 0x811,
    EvLeftChat = 0x812,
    EvAddedToConvo = 0x814,
    EvConvoToChat = 0x815,
    EvChatLength = 0x817,
    EvFriendAdded = 0x842,
    EvFriendRemoved = 0x844,
    EvBlocked = 0x852,
    EvUnblocked = 0x854,
    EvIgnored = 0x862,
    EvUnignored = 0x864,
    EvTalkGranted = 0x871,
    EvBroadcastGranted = 0x873,
    EvFriendStatus = 0x879,
    EvUserInfoForAdd = 0x87B,
};

// Which list a delete-all names.
constexpr uint32_t kListFriends = 1;
constexpr uint32_t kListBlocked = 2;
constexpr uint32_t kListIgnored = 4;

constexpr const char* kCannotChat = "Cannot Chat";
constexpr const char* kNoPermission = "You do not have permissions to enable your chat.";
constexpr const char* kGagged = "You cannot chat when you have been gagged.";
constexpr const char* kOfflineOrDnd = "You cannot chat when you are offline or DND.";

// Own presence states in which the user may not start a talk.
constexpr uint32_t kStatusDoNotDisturb = 18;
constexpr uint32_t kStatusAppearOffline = 19;

// Fills one command as its row's signature says, from the values a
// friends request has: up to two longs, a word (the low half of the second
// long) and two strings.
bool fill(ZAN_Cmd* cmd, const ZAN_Request& row, uint32_t l1, uint32_t l2, const char* s1, const char* s2)
{
    const uint16_t n = row.command;
    const char* sig = row.signature;
    auto is = [sig](const char* s) { return std::strcmp(sig, s) == 0; };
    if (is(""))
        return cmd->SetSimpleCommand(n);
    if (is("L"))
        return cmd->SetCommand_L(n, l1);
    if (is("2L"))
        return cmd->SetCommand_2L(n, l1, l2);
    if (is("S"))
        return cmd->SetCommand_S(n, s1);
    if (is("2S"))
        return cmd->SetCommand_2S(n, s1, s2);
    if (is("SL"))
        return cmd->SetCommand_SL(n, s1, l1);
    if (is("SLW"))
        return cmd->SetCommand_SLW(n, s1, l1, uint16_t(l2));
    return false;
}

// Adds one command of a row to a packet of several; false when it could
// not be had.
bool append(ZAN_Packet* packet, const ZAN_Request& row, uint32_t l1 = 0, uint32_t l2 = 0, const char* s1 = nullptr,
            const char* s2 = nullptr)
{
    ZAN_Cmd* cmd = packet ? packet->NewCommand() : nullptr;
    return cmd && fill(cmd, row, l1, l2, s1, s2);
}

// A kind byte widened as the server reads it: as a signed number.
uint16_t signExtended(char kind)
{
    return uint16_t(int16_t(static_cast<signed char>(kind)));
}

// ------------------------------------------------------------ import file

// What a keyword line adds to the import.
struct ImportKeyword
{
    const char* keyword;
    const ZAN_Request& request;
    int weight;
    uint32_t deletesList; // nonzero: a delete-all of this list (0x881)
    bool addsFriend;      // "nick[, group]", counted against the friends limit
};

const ImportKeyword kImportKeywords[] = {
    {"DeleteFriends", Req::DeleteAll, 200, kListFriends, false},
    {"DeleteBlocked", Req::DeleteAll, 200, kListBlocked, false},
    {"DeleteIgnored", Req::DeleteAll, 200, kListIgnored, false},
    {"Friend", Req::AddFriend, 50, 0, true},
    {"UnFriend", Req::RemoveFriend, 50, 0, false},
    {"Blocked", Req::Block, 100, 0, false},
    {"UnBlock", Req::UnBlock, 100, 0, false},
    {"Ignored", Req::Ignore, 100, 0, false},
    {"UnIgnore", Req::UnIgnore, 100, 0, false},
};

const ImportKeyword* findKeyword(const char* text, size_t length)
{
    for (const ImportKeyword& k : kImportKeywords) {
        if (std::strlen(k.keyword) != length)
            continue;
        size_t i = 0;
        while (i < length && std::tolower(static_cast<unsigned char>(text[i])) ==
                                 std::tolower(static_cast<unsigned char>(k.keyword[i])))
            ++i;
        if (i == length)
            return &k;
    }
    return nullptr;
}

// Cuts leading and trailing white space off [begin, end) in place and
// terminates the result.
char* trimmed(char* begin, char* end)
{
    while (begin < end && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(end[-1])))
        --end;
    *end = '\0';
    return begin;
}

enum class LineRead { Line, TooLong, End };

// Reads the next line without its end. A line longer than the limit is read
// to its end and reported, never split: its tail read as a line of its own
// could carry a keyword nobody wrote.
LineRead readLine(std::FILE* file, char* line, int limit)
{
    int n = 0;
    bool any = false;
    bool tooLong = false;
    for (int c = std::getc(file); c != EOF; c = std::getc(file)) {
        any = true;
        if (c == '\n')
            break;
        if (n < limit)
            line[n++] = char(c);
        else
            tooLong = true;
    }
    line[n] = '\0';
    if (!any)
        return LineRead::End;
    return tooLong ? LineRead::TooLong : LineRead::Line;
}

} // namespace

ZAN_FriendsComm::ZAN_FriendsComm(ZAN_FriendsCallback* callback)
    : ZAN_ClientComm(callback), m_pFriendsCallback(callback)
{
}

ZAN_FriendsComm::~ZAN_FriendsComm() = default;

// ------------------------------------------------------------ requests

bool ZAN_FriendsComm::mayChat(uint32_t needs, bool checkStatus)
{
    const char* refusal = nullptr;
    if (!(m_nCurrentPermissions & needs))
        refusal = kNoPermission;
    else if (IsGagged())
        refusal = kGagged;
    else if (checkStatus && (m_nMyOnlineStatus == kStatusDoNotDisturb || m_nMyOnlineStatus == kStatusAppearOffline))
        refusal = kOfflineOrDnd;
    if (!refusal)
        return true;
    if (m_pClientCallback)
        m_pClientCallback->Msg_ShowMessageBox(refusal, kCannotChat);
    return false;
}

ZAN_Packet* ZAN_FriendsComm::startServerPacket()
{
    return addressRequest(Req::BatchStart, 0);
}

void ZAN_FriendsComm::sendOrDrop(ZAN_Packet* packet, bool complete)
{
    if (!packet)
        return;
    // A packet missing one of its commands would ask for something other
    // than the user did: nothing goes.
    if (complete)
        SendPacket(packet);
    else
        packet->Reset();
}

void ZAN_FriendsComm::Snd_FriendsChat(uint32_t destination, char kind, uint32_t* groupList, const char* text,
                                      uint32_t fontWord)
{
    if (!mayChat(Req::FriendsChat.needs, false))
        return;
    sendAddressed(Req::FriendsChat, destination, uint8_t(kind), groupList, &ZAN_Cmd::SetCommand_2SX3L2W,
                  (const char*)m_pMyNick, text, uint64_t(m_nCurrentDate), destination, m_nMyId, fontWord,
                  m_nMySortOrder, m_nMyIconNumber);
}

void ZAN_FriendsComm::Snd_Ask2Add2Convo(uint32_t conversationId, char kind, const char* nick)
{
    if (mayChat(Req::Add2Convo.needs, false))
        sendRequest(Req::Add2Convo, 0, &ZAN_Cmd::SetCommand_SLW, nick, conversationId, signExtended(kind));
}

void ZAN_FriendsComm::Snd_Ask2Talk2Id(uint32_t userId)
{
    if (mayChat(Req::Talk2Id.needs, true))
        sendRequest(Req::Talk2Id, 0, &ZAN_Cmd::SetCommand_L, userId);
}

void ZAN_FriendsComm::Snd_Ask2Talk2Nick(const char* nick)
{
    if (mayChat(Req::Talk2Nick.needs, true))
        sendRequest(Req::Talk2Nick, 0, &ZAN_Cmd::SetCommand_S, nick);
}

void ZAN_FriendsComm::Snd_Ask2Broadcast(uint16_t kind, const char* text)
{
    // No bit allows a kind the server does not know: it is refused as
    // lacking permission.
    ZAN_Request broadcast = Req::Broadcast;
    if (kind == 1)
        broadcast.needs = ZAN_Permit::RoomBroadcast;
    else if (kind == 5 || kind == 10)
        broadcast.needs = ZAN_Permit::Broadcast;
    if (mayChat(broadcast.needs, false))
        sendRequest(broadcast, 0, &ZAN_Cmd::SetCommand_SL, text, uint32_t(kind));
}

void ZAN_FriendsComm::Snd_StartConference(uint32_t* list)
{
    if (!list || !(m_nCurrentPermissions & ZAN_Permit::WhereIs) || IsGagged() || list[0] == 0)
        return;
    const uint32_t count = list[0];
    const uint32_t first = list[1];
    if (count == 1) {
        Snd_Ask2Talk2Id(first);
        return;
    }
    ZAN_Packet* packet = startServerPacket();
    if (!packet)
        return;
    bool ok;
    if (count == 2) {
        ok = append(packet, Req::Talk2Id, first);
        // A two-member conference without the second member is no
        // conference at all.
        const char* nick = m_pFriendsCallback ? m_pFriendsCallback->Get_PlayerNickFromId(list[2]) : nullptr;
        if (!nick) {
            packet->Reset();
            return;
        }
        ok = ok && append(packet, Req::Add2Convo, first, 0, nick);
    } else {
        ok = append(packet, Req::ConferenceStart, first) && append(packet, Req::Talk2Id, first);
        for (uint32_t i = 2; ok && i <= count; ++i) {
            // Members the window cannot name are left out.
            const char* nick = m_pFriendsCallback ? m_pFriendsCallback->Get_PlayerNickFromId(list[i]) : nullptr;
            if (nick)
                ok = append(packet, Req::Add2Convo, first, 0, nick);
        }
        ok = ok && append(packet, Req::ConferenceEnd);
    }
    sendOrDrop(packet, ok);
}

void ZAN_FriendsComm::Snd_Convo2Chat(uint32_t value1, uint32_t value2)
{
    sendRequest(Req::Convo2Chat, 0, &ZAN_Cmd::SetCommand_2L, value1, value2);
}

void ZAN_FriendsComm::Snd_LeaveChat(uint32_t destination, char kind)
{
    sendAddressed(Req::LeaveChat, destination, uint8_t(kind), nullptr, &ZAN_Cmd::SetCommand_2LW, m_nMyId,
                  destination, signExtended(kind));
}

void ZAN_FriendsComm::Snd_ChatBufferLen(uint32_t destination, char kind, uint32_t length)
{
    if (kind != 0 && kind != 4)
        return;
    sendAddressed(Req::ChatBufferLen, destination, uint8_t(kind), nullptr, &ZAN_Cmd::SetCommand_3L, destination,
                  m_nMyId, length);
}

void ZAN_FriendsComm::Snd_SetMyStatus(uint16_t status)
{
    // Online, busy, do not disturb and appear offline; invisibility is not
    // the user's to choose here.
    if (status < ZAN_ConnState::Online || status > ZAN_ConnState::AppearOffline)
        return;
    // The status notice goes out twice, to each of the two address types
    // the server routes status by.
    const uint8_t types[] = {7, 0x97};
    for (uint8_t type : types) {
        if (!sendAddressed(Req::SetMyStatus, m_nMyId, type, nullptr, &ZAN_Cmd::SetCommand_LW, m_nMyId, status))
            return;
    }
}

void ZAN_FriendsComm::Snd_RequestStatus(uint32_t userId)
{
    sendRequest(Req::RequestStatus, 0, &ZAN_Cmd::SetCommand_L, userId);
}

void ZAN_FriendsComm::Snd_RequestUserInfo(uint32_t value1, uint32_t value2)
{
    sendRequest(Req::RequestUserInfo, 0, &ZAN_Cmd::SetCommand_2L, value1, value2);
}

void ZAN_FriendsComm::Snd_AskWhereIs(const char* nick)
{
    sendRequest(Req::AskWhereIs, 0, &ZAN_Cmd::SetCommand_SL, nick, m_nMyId);
}

void ZAN_FriendsComm::Snd_Ask2AddFriend(const char* nick, const char* group)
{
    sendRequest(Req::AddFriend, 0, &ZAN_Cmd::SetCommand_2S, nick, group);
}

void ZAN_FriendsComm::Snd_Ask2RemoveFriendId(uint32_t userId)
{
    sendRequest(Req::RemoveFriendId, 0, &ZAN_Cmd::SetCommand_L, userId);
}

void ZAN_FriendsComm::Snd_Ask2Block(const char* nick)
{
    sendRequest(Req::Block, 0, &ZAN_Cmd::SetCommand_S, nick);
}

void ZAN_FriendsComm::Snd_Ask2BlockId(uint32_t userId)
{
    sendRequest(Req::BlockId, 0, &ZAN_Cmd::SetCommand_L, userId);
}

void ZAN_FriendsComm::Snd_Ask2UnBlockId(uint32_t userId)
{
    sendRequest(Req::UnBlockId, 0, &ZAN_Cmd::SetCommand_L, userId);
}

void ZAN_FriendsComm::Snd_Ask2Ignore(const char* nick)
{
    sendRequest(Req::Ignore, 0, &ZAN_Cmd::SetCommand_S, nick);
}

void ZAN_FriendsComm::Snd_Ask2IgnoreId(uint32_t userId)
{
    sendRequest(Req::IgnoreId, 0, &ZAN_Cmd::SetCommand_L, userId);
}

void ZAN_FriendsComm::Snd_Ask2UnIgnoreId(uint32_t userId)
{
    sendRequest(Req::UnIgnoreId, 0, &ZAN_Cmd::SetCommand_L, userId);
}

void ZAN_FriendsComm::Snd_Ask2DeleteAllFriends()
{
    sendRequest(Req::DeleteAll, 0, &ZAN_Cmd::SetCommand_2L, m_nMyId, kListFriends);
}

void ZAN_FriendsComm::Snd_Ask2DeleteAllBlocked()
{
    sendRequest(Req::DeleteAll, 0, &ZAN_Cmd::SetCommand_2L, m_nMyId, kListBlocked);
}

void ZAN_FriendsComm::Snd_Ask2DeleteAllIgnored()
{
    sendRequest(Req::DeleteAll, 0, &ZAN_Cmd::SetCommand_2L, m_nMyId, kListIgnored);
}

void ZAN_FriendsComm::Snd_Ask2DeleteList(uint32_t* userIds)
{
    if (!userIds)
        return;
    ZAN_Packet* packet = startServerPacket();
    if (!packet)
        return;
    // The server takes the batch start and end as brackets around every
    // packet in between, so the start goes only once.
    bool ok = append(packet, Req::BatchStart);
    int inPacket = 0;
    for (const uint32_t* id = userIds; *id; ++id) {
        ok = append(packet, Req::RemoveFriendId, *id) && ok;
        if (++inPacket == kDeleteBatch) {
            sendOrDrop(packet, ok);
            packet = startServerPacket();
            inPacket = 0;
            ok = true;
        }
    }
    ok = append(packet, Req::BatchEnd) && ok;
    sendOrDrop(packet, ok);
}

int ZAN_FriendsComm::ImportFriendsListFile(const char* path)
{
    std::FILE* file = path ? std::fopen(path, "r") : nullptr;
    if (!file)
        return ImportUnreadable;
    // A directory opens for reading here but yields no lines: it would pass
    // for an empty list and send an empty batch.
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
        std::fclose(file);
        return ImportUnreadable;
    }
    ZAN_Packet* packet = startServerPacket();
    if (!packet) {
        std::fclose(file);
        return ImportUnreadable;
    }
    bool ok = append(packet, Req::BatchStart);

    uint32_t friendCount = m_nFriendCount;
    int weight = 0;
    uint32_t listsDeleted = 0;
    bool truncated = false;
    char line[kImportLineLimit + 1];
    int lineNumber = 0;
    for (LineRead r; (r = readLine(file, line, kImportLineLimit)) != LineRead::End;) {
        ++lineNumber;
        if (r == LineRead::TooLong) {
            ZAN_Comm_Errorf(0, "ImportFriendsListFile: line %d is longer than %d characters, skipped\n", lineNumber,
                            kImportLineLimit);
            continue;
        }
        char* colon = std::strchr(line, ':');
        if (!colon)
            continue;
        const ImportKeyword* keyword = findKeyword(line, size_t(colon - line));
        if (!keyword)
            continue;
        char* end = colon + std::strlen(colon);
        const char* s1 = nullptr;
        const char* s2 = nullptr;
        uint32_t l1 = 0;
        uint32_t l2 = 0;
        if (keyword->deletesList) {
            if (listsDeleted & keyword->deletesList)
                continue;
            listsDeleted |= keyword->deletesList;
            l1 = m_nMyId;
            l2 = keyword->deletesList;
            if (keyword->deletesList == kListFriends)
                friendCount = 0;
        } else if (keyword->addsFriend) {
            if (friendCount >= m_nFriendsLimit) {
                truncated = true;
                continue;
            }
            char* comma = std::strchr(colon + 1, ',');
            if (comma) {
                s1 = trimmed(colon + 1, comma);
                s2 = trimmed(comma + 1, end);
            } else {
                s1 = trimmed(colon + 1, end);
                s2 = "Friend";
            }
            ++friendCount;
        } else {
            s1 = trimmed(colon + 1, end);
        }
        ok = append(packet, keyword->request, l1, l2, s1, s2) && ok;
        weight += keyword->weight;
        // Keeps each packet well inside what the server takes at once.
        if (weight >= kImportWeightLimit) {
            sendOrDrop(packet, ok);
            packet = startServerPacket();
            weight = 0;
            ok = true;
        }
    }
    std::fclose(file);
    ok = append(packet, Req::BatchEnd) && ok;
    sendOrDrop(packet, ok);
    return truncated ? ImportTruncated : ImportDone;
}

// ------------------------------------------------------------ server commands

void ZAN_FriendsComm::handleLoginGrant(ZAN_Packet* packet, ZAN_Cmd* command, ZAN_Conn* connection)
{
    char* nick = nullptr;
    char* text = nullptr;
    char* name = nullptr;
    uint32_t ownId = 0;
    uint32_t lobbyType = 0;
    uint32_t flags = 0;
    uint16_t w1 = 0;
    uint16_t w2 = 0;
    uint16_t w3 = 0;
    if (!command->GetCommand_3S3L3W(Cmd::LoginGranted, &nick, &text, &name, &ownId, &lobbyType, &flags, &w1, &w2, &w3))
        return;
    ZAN_FriendsCallback* window = m_pFriendsCallback;
    if (flags & ZAN_Permit::Friends) {
        // The nick is the engine's, which allocates and frees it with malloc.
        std::free(m_pMyNick);
        m_pMyNick = nick ? strdup(nick) : nullptr;
        // Id 0 would stop every poll and a server id would turn this client
        // into a server engine: neither is a user, the id the engine has stays.
        if (ownId != 0 && int32_t(ownId) >= 0)
            m_nMyId = ownId;
        else
            ZAN_Comm_Errorf(0, "***Error!!! Login grant with an impossible user id 0x%x - keeping 0x%x\n", ownId,
                            m_nMyId);
        // The login word stays as it was: a friends login grants no lobby rights.
        m_nCurrentPermissions = flags;
        m_nMySortOrder = w1;
        m_nMyIconNumber = w2;
        m_nFriendsLimit = w3;
        if (connection) {
            connection->m_nGrant = flags;
            connection->m_nLevel = w1;
            connection->m_nGrantWord2 = w2;
            connection->m_nGrantWord3 = w3;
        }
        std::memset(m_szGrantText, 0, sizeof m_szGrantText);
        if (text)
            std::strncpy(m_szGrantText, text, kGrantTextSize);
        m_nLobbyType = lobbyType;
        // The engine never sees this grant, so the role puts the slot into
        // the logged-in state itself.
        if (connection)
            connection->m_nState = State::LoggedIn;
        Set_LobbyName(name);
        window->Set_WindowText("Orvane Friends");
    } else if (flags == ZAN_Grant::LogInAgain) {
        startFreshLogin(connection);
    } else if (flags == ZAN_Grant::LoggingOut) {
        window->Msg_Disconnect(text, "Logging Out");
        m_nCurrentPermissions = 0;
    } else {
        const uint32_t to = packet ? packet->m_nDestination : 0;
        ZAN_Comm_Errorf(0, "Login Denied to client with id %d (0x%x).\n", int(to), unsigned(to));
        window->Msg_Disconnect(nullptr, nullptr);
        m_nCurrentPermissions = 0;
    }
}

int ZAN_FriendsComm::HandleCommand(ZAN_Packet* packet, ZAN_Cmd* command, ZAN_Conn* connection)
{
    if (!command || !m_pFriendsCallback)
        return ZAN_ClientComm::HandleCommand(packet, command, connection);
    ZAN_FriendsCallback* window = m_pFriendsCallback;
    const uint16_t number = command->m_nCommand;
    const uint8_t addressType = packet ? packet->m_nBroadcast : 0;
    const long packetDate = packet ? long(packet->m_nDate) : 0;

    char* s1 = nullptr;
    char* s2 = nullptr;
    uint64_t x = 0;
    uint32_t l1 = 0;
    uint32_t l2 = 0;
    uint32_t l3 = 0;
    uint16_t w1 = 0;
    uint16_t w2 = 0;
    uint16_t w3 = 0;

    switch (number) {
    case Cmd::LoginGranted:
        // The friends server's grant is this role's alone: neither the client
        // role nor the engine may act on it.
        handleLoginGrant(packet, command, connection);
        return 0;
    case EvUserLeft:
        if (command->GetCommand_SL(number, &s1, &l1))
            window->Rcv_FriendStatus(l1, 0, 0);
        break;
    case EvUserReconnected:
        if (command->GetCommand_L(number, &l1))
            window->Rcv_UserReconnected(l1, long(m_nCurrentDate));
        break;
    case EvGagNotice:
        if (command->GetCommand_SXL(number, &s1, &x, &l1))
            GagFor(l1);
        break;
    case EvPlayerLevel:
        if (command->GetCommand_S2L3W(number, &s1, &l1, &l2, &w1, &w2, &w3)) {
            if (l1 == m_nMyId) {
                m_nCurrentPermissions = l2;
                m_nLoginPermissions = l2;
                m_nMySortOrder = w1;
                m_nMyIconNumber = w2;
                if (!(l2 & ZAN_Permit::Friends))
                    window->Msg_ForceCloseWindow();
            }
            window->Rcv_SetPlayerLevel(s1, l1, l2, w1, w2, w3);
        }
        break;
    case EvChat:
        if (command->GetCommand_2SX3L2W(number, &s1, &s2, &x, &l1, &l2, &l3, &w1, &w2)) {
            const char kind = l2 == 0 ? char(1) : char(addressType);
            window->Rcv_Friend_Chat(l1, kind, l2, s1, s2, l3, w1, w2, long(int64_t(x)));
        }
        break;
    case EvLeftChat:
        if (command->GetCommand_2LW(number, &l1, &l2, &w1))
            window->Rcv_LeaveChat(l1, l2, w1, packetDate);
        break;
    case EvAddedToConvo:
        if (command->GetCommand_S3L3W(number, &s1, &l1, &l2, &l3, &w1, &w2, &w3))
            window->Rcv_Add2Convo(l2, w1, l1, s1, l3, w2, w3, packetDate);
        break;
    case EvConvoToChat:
        if (command->GetCommand_S3L2W(number, &s1, &l1, &l2, &l3, &w1, &w2))
            window->Rcv_Chat2Convo(l1, l2, s1, l3, w1, w2);
        break;
    case EvChatLength:
        if (command->GetCommand_3L(number, &l1, &l2, &l3) && l2 != m_nMyId)
            window->Rcv_ChatLen(l1, char(addressType), l2, l3, long(m_nCurrentDate));
        break;
    case EvFriendAdded: {
        uint32_t permits = 0;
        if (command->GetCommand_2S3L3W(number, &s1, &s2, &l1, &l2, &permits, &w1, &w2, &w3) && forMe(l1)) {
            window->Rcv_FriendAdd(l2, s1, s2, w1, permits, w2, w3);
            PreventTimeouts();
        }
        break;
    }
    case EvFriendRemoved:
        if (command->GetCommand_2L(number, &l1, &l2) && forMe(l1)) {
            window->Rcv_FriendRemove(l2);
            PreventTimeouts();
        }
        break;
    case EvBlocked:
    case EvIgnored:
        if (command->GetCommand_S3L3W(number, &s1, &l1, &l2, &l3, &w1, &w2, &w3) && forMe(l1)) {
            if (number == EvBlocked)
                window->Rcv_FriendBlock(l2, s1, w1, l3, w2, w3);
            else
                window->Rcv_FriendIgnore(l2, s1, w1, l3, w2, w3);
            PreventTimeouts();
        }
        break;
    case EvUnblocked:
    case EvUnignored:
        if (command->GetCommand_2L(number, &l1, &l2) && forMe(l1)) {
            if (number == EvUnblocked)
                window->Rcv_FriendUnBlock(l2);
            else
                window->Rcv_FriendUnIgnore(l2);
            PreventTimeouts();
        }
        break;
    case EvTalkGranted:
        if (command->GetCommand_SL3W(number, &s1, &l1, &w1, &w2, &w3))
            window->Rcv_FriendGrantTalk2(l1, s1, w1, w2, w3);
        break;
    case EvBroadcastGranted:
        if (command->GetCommand_SL(number, &s1, &l1))
            window->Rcv_FriendGrantBroadcast(uint16_t(l1), s1);
        break;
    case EvFriendStatus:
        if (command->GetCommand_LW(number, &l1, &w1))
            window->Rcv_FriendStatus(l1, w1, 1);
        break;
    case EvUserInfoForAdd:
        if (command->GetCommand_S3L2W(number, &s1, &l1, &l2, &l3, &w1, &w2))
            window->Rcv_UserInfoForAdd(l1, l2, s1, l3, w1, w2);
        break;
    default:
        break;
    }
    return ZAN_ClientComm::HandleCommand(packet, command, connection);
}

void ZAN_FriendsComm::HandleEverySecondTasks()
{
    if (m_pFriendsCallback)
        m_pFriendsCallback->EverySecondTimerTick(uint64_t(m_nCurrentDate));
    ZAN_ClientComm::HandleEverySecondTasks();
}
