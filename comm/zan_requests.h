#pragma once

// Every request the client, lobby and friends roles send, each described once
// in one kind of row: its command number, its fields' signature, the
// permission bits of which it needs any one (0: none), where it goes and
// whether it counts as activity against the room's idle limit. A request two
// roles send alike has one row. Adding a request is adding a row here and a
// one-line operation that hands the row and its fields to the roles' sender
// (ZAN_ClientComm::sendRequest).

#include "zan_permits.h"

#include <cstdint>

// Where a request goes.
enum class ZAN_Dest : uint8_t {
    Server,       // the upstream server, addressed by the engine's upstream server id
    Room,         // everybody in the room: destination 0, address type 1
    Table,        // everybody at a table: the table number, address type 2
    User,         // one member: the user id, address type 0 (the server routes it)
    FriendsLists, // the friends lists the lobby server carries: destination 0, type 0xA0
    OwnOptions,   // the own id's system-options broadcast: the own id, type 0xB0
    Addressed,    // the caller names destination, address type and group list
};

struct ZAN_Request
{
    uint16_t command;
    const char* signature;
    uint32_t needs;
    ZAN_Dest dest;
    bool activity;
};

namespace ZAN_Requests {

namespace P = ZAN_Permit;
using D = ZAN_Dest;

// ---- every window (client role)
constexpr ZAN_Request AmNowInLobby{0x012, "L", 0, D::Server, false};
constexpr ZAN_Request EnterRoom{0x00B, "L", P::UseServer, D::Server, false};
constexpr ZAN_Request EnterRoomInvisible{0x00C, "L", P::UseServer, D::Server, false};
constexpr ZAN_Request SetChatOptions{0x104, "2LW", P::UseServer, D::Server, false};
constexpr ZAN_Request SystemOptions{0x108, "3L", P::UseServer, D::Server, false};
constexpr ZAN_Request SharedSystemOptions{0x108, "3L", P::UseServer, D::OwnOptions, false};
constexpr ZAN_Request FlagMessage{0x10A, "2SL", P::Flag, D::User, false};
constexpr ZAN_Request RoomMessage{0x111, "S", P::Flag, D::Server, false};
constexpr ZAN_Request GetIpAddy{0x106, "L", P::IpAddress, D::Server, false};
constexpr ZAN_Request GetPing{0x015, "L", P::Ping, D::Server, false};
constexpr ZAN_Request TimeStamp{0x020, "", P::Staff, D::Server, false};
constexpr ZAN_Request ReInitializeLobby{0x10C, "", P::Admin, D::Server, false};
constexpr ZAN_Request TransferDone{0x105, "", 0, D::Server, false};

// ---- shared by the lobby and friends roles
constexpr ZAN_Request AskWhereIs{0x215, "SL", P::WhereIs, D::Server, false};

// ---- lobby: chat, sounds and game traffic
constexpr ZAN_Request Chat{0x410, "2SX2LW", P::Chat, D::Room, true};
constexpr ZAN_Request TableChat{0x411, "2SX2L2W", P::Chat, D::Table, true};
constexpr ZAN_Request UserSound{0x413, "2SX2L2W", P::Chat, D::Table, true};
constexpr ZAN_Request GameMessage{0x430, "B2LW", P::Sit | P::Play, D::Table, true};
constexpr ZAN_Request GameMessageToUser{0x430, "B2LW", P::Sit | P::Play, D::User, true};
constexpr ZAN_Request Sit{0x425, "L2W", P::Sit | P::Play, D::Room, true};
constexpr ZAN_Request Unsit{0x426, "LW", P::Sit | P::Play, D::Room, true};
constexpr ZAN_Request ThumbsUp{0x427, "L2W", P::Play, D::Room, true};
constexpr ZAN_Request StartGame{0x428, "L2W", P::Play, D::Room, true};
constexpr ZAN_Request OptionsToRoom{0x467, "L3W", P::UseServer, D::Room, false};
constexpr ZAN_Request OptionsToTable{0x467, "L3W", P::UseServer, D::Table, false};
constexpr ZAN_Request TableBoot{0x470, "LW", P::Play, D::Table, false};
constexpr ZAN_Request TableChatBufferLen{0x414, "3L", 0, D::Table, false};
constexpr ZAN_Request SetChair{0x495, "2LW", 0, D::Room, false};
constexpr ZAN_Request ReportScore{0x490, "SW", 0, D::Room, false};
constexpr ZAN_Request ReportResult{0x491, "SW", 0, D::Server, false};
constexpr ZAN_Request RequestResults{0x492, "", 0, D::Server, false};
constexpr ZAN_Request MovePlayer{0x415, "3L", 0, D::Server, false};
constexpr ZAN_Request RandomNumbers{0x112, "3L", 0, D::Server, false};
constexpr ZAN_Request CallDatabase{0x493, "S2LW", 0, D::Server, false};

// ---- lobby: matches
constexpr ZAN_Request MatchStart{0x440, "AL2W", P::Play, D::Server, false};
constexpr ZAN_Request MatchCancelled{0x441, "ALW", P::Play, D::Server, false};
constexpr ZAN_Request MatchFinished{0x442, "AL2WAW", P::Play, D::Server, false};
constexpr ZAN_Request MatchComplete{0x448, "AL2WAW", P::Play, D::Server, false};
constexpr ZAN_Request MatchSave{0x443, "BAL3W", P::Play, D::Server, false};
constexpr ZAN_Request MatchRestore{0x444, "ALW", P::Play, D::Server, false};
constexpr ZAN_Request MatchQuery{0x445, "LW", P::Play, D::Server, false};

// ---- lobby: moderation
constexpr ZAN_Request ClearChat{0x451, "S", P::Staff, D::Room, false};
constexpr ZAN_Request SetGreet{0x457, "S", P::Greeting, D::Server, false};
constexpr ZAN_Request UnSetGreet{0x458, "", P::Greeting, D::Server, false};
constexpr ZAN_Request SilenceRoom{0x455, "", P::Silence, D::Server, false};
constexpr ZAN_Request UnSilenceRoom{0x456, "", P::Silence, D::Server, false};
constexpr ZAN_Request GagUser{0x452, "2SL", P::Gag, D::Server, false};
constexpr ZAN_Request BootUser{0x454, "2SL", P::Gag | P::Boot, D::Server, false};
constexpr ZAN_Request FriendsGagUser{0x459, "2SL", P::Admin, D::Server, false};
constexpr ZAN_Request BanNick{0x206, "2S", P::Ban, D::Server, false};
constexpr ZAN_Request SetPlayerLevel{0x205, "SL3W", P::Admin, D::Server, false};
constexpr ZAN_Request OwnPlayerLevel{0x205, "SL3W", 0, D::Server, false};
constexpr ZAN_Request SetEventIcon{0x210, "SL", P::Ban, D::Server, false};
constexpr ZAN_Request SetEventFlag{0x218, "SL", P::Ban | P::EventFlags, D::Server, false};
constexpr ZAN_Request EventIconCount{0x211, "", P::Ban, D::Server, false};
constexpr ZAN_Request RestoreAllIcons{0x212, "L", P::Admin, D::Server, false};
constexpr ZAN_Request RestoreBefore{0x214, "S", P::Admin, D::Server, false};
constexpr ZAN_Request RestoreSince{0x219, "S", P::Admin, D::Server, false};
constexpr ZAN_Request RestoreFlags{0x21A, "", P::Admin, D::Server, false};
constexpr ZAN_Request Promote{0x207, "2S", P::Promote | P::Admin, D::Server, false};
constexpr ZAN_Request SetWinnerType{0x213, "2S", P::Promote | P::Admin, D::Server, false};
constexpr ZAN_Request GetPlayerLevel{0x46A, "S", P::Admin, D::Server, false};
constexpr ZAN_Request GetMaxFriends{0x10F, "S", P::Admin, D::Server, false};
constexpr ZAN_Request SetMaxFriends{0x10E, "SL", P::Admin, D::Server, false};
constexpr ZAN_Request DovraneSpeak{0x469, "S", P::Speak, D::Server, false};
constexpr ZAN_Request PlayerMessage{0x11C, "SW", P::Flag, D::Server, false};
constexpr ZAN_Request GagTable{0x11D, "2L", P::Flag, D::Table, false};
constexpr ZAN_Request AskRatings{0x21B, "SL", P::WhereIs, D::Server, false};
constexpr ZAN_Request MoveNode{0x481, "L2W", 0, D::Server, false};
constexpr ZAN_Request SetLobbyType{0x483, "L", P::LobbyType, D::Room, false};

// ---- lobby: friends lists carried by the lobby server
constexpr ZAN_Request LobbyAddFriend{0x841, "2S", P::Friends, D::FriendsLists, false};
constexpr ZAN_Request LobbyRemoveFriend{0x843, "S", P::Friends, D::FriendsLists, false};
constexpr ZAN_Request LobbyRemoveFriendId{0x845, "L", P::Friends, D::FriendsLists, false};
constexpr ZAN_Request LobbyBlock{0x851, "S", P::Friends, D::FriendsLists, false};
constexpr ZAN_Request LobbyUnBlock{0x853, "S", P::Friends, D::FriendsLists, false};
constexpr ZAN_Request LobbyIgnore{0x861, "S", P::Friends, D::FriendsLists, false};
constexpr ZAN_Request LobbyUnIgnore{0x863, "S", P::Friends, D::FriendsLists, false};

// ---- lobby: directories
constexpr ZAN_Request GetDirectoryFromUser{0x114, "S2L", 0, D::User, false};
constexpr ZAN_Request GetDirectoryFromServer{0x114, "S2L", 0, D::Server, false};
constexpr ZAN_Request DeleteFileFrom{0x119, "S2L", 0, D::Server, false};

// ---- friends: chats and conferences
constexpr ZAN_Request FriendsChat{0x811, "2SX3L2W", P::PrivateChat, D::Addressed, false};
constexpr ZAN_Request LeaveChat{0x812, "2LW", P::UseServer, D::Addressed, false};
constexpr ZAN_Request Add2Convo{0x813, "SLW", P::PrivateChat, D::Server, false};
constexpr ZAN_Request Convo2Chat{0x816, "2L", P::UseServer, D::Server, false};
constexpr ZAN_Request ChatBufferLen{0x817, "3L", P::UseServer, D::Addressed, false};
constexpr ZAN_Request ConferenceStart{0x818, "L", 0, D::Server, false};
constexpr ZAN_Request ConferenceEnd{0x819, "", 0, D::Server, false};
constexpr ZAN_Request Talk2Id{0x870, "L", P::PrivateChat, D::Server, false};
constexpr ZAN_Request Talk2Nick{0x874, "S", P::PrivateChat, D::Server, false};
// The permission depends on the kind: see ZAN_FriendsComm::Snd_Ask2Broadcast.
constexpr ZAN_Request Broadcast{0x872, "SL", 0, D::Server, false};

// ---- friends: status and information
constexpr ZAN_Request SetMyStatus{0x201, "LW", P::UseServer, D::Addressed, false};
constexpr ZAN_Request RequestStatus{0x878, "L", P::UseServer, D::Server, false};
constexpr ZAN_Request RequestUserInfo{0x87A, "2L", P::UseServer, D::Server, false};

// ---- friends: the friends, blocked and ignored lists
constexpr ZAN_Request AddFriend{0x841, "2S", P::Friends, D::Server, false};
constexpr ZAN_Request RemoveFriend{0x843, "S", P::Friends, D::Server, false};
constexpr ZAN_Request RemoveFriendId{0x845, "L", P::Friends, D::Server, false};
constexpr ZAN_Request Block{0x851, "S", P::Friends, D::Server, false};
constexpr ZAN_Request UnBlock{0x853, "S", P::Friends, D::Server, false};
constexpr ZAN_Request BlockId{0x855, "L", P::Friends, D::Server, false};
constexpr ZAN_Request UnBlockId{0x856, "L", P::Friends, D::Server, false};
constexpr ZAN_Request Ignore{0x861, "S", P::Friends, D::Server, false};
constexpr ZAN_Request UnIgnore{0x863, "S", P::Friends, D::Server, false};
constexpr ZAN_Request IgnoreId{0x865, "L", P::Friends, D::Server, false};
constexpr ZAN_Request UnIgnoreId{0x866, "L", P::Friends, D::Server, false};
constexpr ZAN_Request DeleteAll{0x881, "2L", 0, D::Server, false};
constexpr ZAN_Request BatchStart{0x882, "", 0, D::Server, false};
constexpr ZAN_Request BatchEnd{0x883, "", 0, D::Server, false};

} // namespace ZAN_Requests
