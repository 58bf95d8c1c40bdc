#pragma once

// Every request the client, lobby and friends roles and the engine's file
// transfer send, each described once in one kind of row: its command number,
// its fields' signature, the permission bits of which it needs any one (0:
// none), where it goes and whether it counts as activity against the room's
// idle limit. A request two roles send alike has one row. Adding a request is
// adding a row here and a one-line operation that hands the row and its
// fields to the sender (ZAN_Comm_Api::sendRequest, or sendRow for a packet
// of the engine's own); requests that share a packet go as a batch of rows
// (ZAN_Comm_Api::startBatch).

#include "zan_permits.h"
#include "zan_protocol.h"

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
    uint16_t command; // ZAN_EngineCmd or ZAN_ServerCmd
    const char* signature;
    uint32_t needs;
    ZAN_Dest dest;
    bool activity;
};

namespace ZAN_Requests {

namespace P = ZAN_Permit;
namespace E = ZAN_EngineCmd;
namespace S = ZAN_ServerCmd;
using D = ZAN_Dest;

// ---- every window (client role)
constexpr ZAN_Request AmNowInLobby{E::AmNowInLobby, "L", 0, D::Server, false};
constexpr ZAN_Request EnterRoom{E::EnterRoom, "L", P::UseServer, D::Server, false};
constexpr ZAN_Request EnterRoomInvisible{E::EnterRoomInvisible, "L", P::UseServer, D::Server, false};
constexpr ZAN_Request SetChatOptions{S::ChatOptions, "2LW", P::UseServer, D::Server, false};
constexpr ZAN_Request SystemOptions{S::SystemOptions, "3L", P::UseServer, D::Server, false};
constexpr ZAN_Request SharedSystemOptions{S::SystemOptions, "3L", P::UseServer, D::OwnOptions, false};
constexpr ZAN_Request FlagMessage{S::FlagMessage, "2SL", P::Flag, D::User, false};
constexpr ZAN_Request RoomMessage{S::RoomMessage, "S", P::Flag, D::Server, false};
constexpr ZAN_Request GetIpAddy{S::GetIpAddy, "L", P::IpAddress, D::Server, false};
constexpr ZAN_Request GetPing{E::Ping, "L", P::Ping, D::Server, false};
constexpr ZAN_Request TimeStamp{E::TimeStamp, "", P::Staff, D::Server, false};
constexpr ZAN_Request ReInitializeLobby{S::ReInitializeLobby, "", P::Admin, D::Server, false};
constexpr ZAN_Request TransferDone{S::TransferDone, "", 0, D::Server, false};
// Sent in one batch, one for each connection, when the friends server restarted.
constexpr ZAN_Request Reannounce{S::Reannounce, "L", 0, D::Server, false};

// ---- shared by the lobby and friends roles
constexpr ZAN_Request AskWhereIs{S::WhereIs, "SL", P::WhereIs, D::Server, false};

// ---- lobby: chat, sounds and game traffic
constexpr ZAN_Request Chat{S::Chat, "2SX2LW", P::Chat, D::Room, true};
constexpr ZAN_Request TableChat{S::TableChat, "2SX2L2W", P::Chat, D::Table, true};
constexpr ZAN_Request UserSound{S::UserSound, "2SX2L2W", P::Chat, D::Table, true};
constexpr ZAN_Request GameMessage{S::GameMessage, "B2LW", P::Sit | P::Play, D::Table, true};
constexpr ZAN_Request GameMessageToUser{S::GameMessage, "B2LW", P::Sit | P::Play, D::User, true};
constexpr ZAN_Request Sit{S::Sit, "L2W", P::Sit | P::Play, D::Room, true};
constexpr ZAN_Request Unsit{S::Unsit, "LW", P::Sit | P::Play, D::Room, true};
constexpr ZAN_Request ThumbsUp{S::ThumbsUp, "L2W", P::Play, D::Room, true};
constexpr ZAN_Request StartGame{S::StartGame, "L2W", P::Play, D::Room, true};
constexpr ZAN_Request OptionsToRoom{S::Options, "L3W", P::UseServer, D::Room, false};
constexpr ZAN_Request OptionsToTable{S::Options, "L3W", P::UseServer, D::Table, false};
constexpr ZAN_Request TableBoot{S::TableBoot, "LW", P::Play, D::Table, false};
constexpr ZAN_Request TableChatBufferLen{S::TableChatLength, "3L", 0, D::Table, false};
constexpr ZAN_Request SetChair{S::Chair, "2LW", 0, D::Room, false};
constexpr ZAN_Request ReportScore{S::Score, "SW", 0, D::Room, false};
constexpr ZAN_Request ReportResult{S::ReportResult, "SW", 0, D::Server, false};
constexpr ZAN_Request RequestResults{S::RequestResults, "", 0, D::Server, false};
constexpr ZAN_Request MovePlayer{S::MovePlayer, "3L", 0, D::Server, false};
constexpr ZAN_Request RandomNumbers{S::GetRandomNumbers, "3L", 0, D::Server, false};
constexpr ZAN_Request CallDatabase{S::CallDatabase, "S2LW", 0, D::Server, false};

// ---- lobby: matches
constexpr ZAN_Request MatchStart{S::MatchStart, "AL2W", P::Play, D::Server, false};
constexpr ZAN_Request MatchCancelled{S::MatchCancelled, "ALW", P::Play, D::Server, false};
constexpr ZAN_Request MatchFinished{S::MatchFinished, "AL2WAW", P::Play, D::Server, false};
constexpr ZAN_Request MatchComplete{S::MatchComplete, "AL2WAW", P::Play, D::Server, false};
constexpr ZAN_Request MatchSave{S::MatchSave, "BAL3W", P::Play, D::Server, false};
constexpr ZAN_Request MatchRestore{S::MatchRestore, "ALW", P::Play, D::Server, false};
constexpr ZAN_Request MatchQuery{S::MatchQuery, "LW", P::Play, D::Server, false};

// ---- lobby: moderation
constexpr ZAN_Request ClearChat{S::ClearChat, "S", P::Staff, D::Room, false};
constexpr ZAN_Request SetGreet{S::SetGreet, "S", P::Greeting, D::Server, false};
constexpr ZAN_Request UnSetGreet{S::UnSetGreet, "", P::Greeting, D::Server, false};
constexpr ZAN_Request SilenceRoom{S::SilenceRoom, "", P::Silence, D::Server, false};
constexpr ZAN_Request UnSilenceRoom{S::UnSilenceRoom, "", P::Silence, D::Server, false};
constexpr ZAN_Request GagUser{S::GagUser, "2SL", P::Gag, D::Server, false};
constexpr ZAN_Request BootUser{S::BootUser, "2SL", P::Gag | P::Boot, D::Server, false};
constexpr ZAN_Request FriendsGagUser{S::FriendsGagUser, "2SL", P::Admin, D::Server, false};
constexpr ZAN_Request BanNick{S::BanNick, "2S", P::Ban, D::Server, false};
constexpr ZAN_Request SetPlayerLevel{S::SetPlayerLevel, "SL3W", P::Admin, D::Server, false};
constexpr ZAN_Request OwnPlayerLevel{S::SetPlayerLevel, "SL3W", 0, D::Server, false};
constexpr ZAN_Request SetEventIcon{S::SetEventIcon, "SL", P::Ban, D::Server, false};
constexpr ZAN_Request SetEventFlag{S::SetEventFlag, "SL", P::Ban | P::EventFlags, D::Server, false};
constexpr ZAN_Request EventIconCount{S::EventIconCount, "", P::Ban, D::Server, false};
constexpr ZAN_Request RestoreAllIcons{S::RestoreAllIcons, "L", P::Admin, D::Server, false};
constexpr ZAN_Request RestoreBefore{S::RestoreBefore, "S", P::Admin, D::Server, false};
constexpr ZAN_Request RestoreSince{S::RestoreSince, "S", P::Admin, D::Server, false};
constexpr ZAN_Request RestoreFlags{S::RestoreFlags, "", P::Admin, D::Server, false};
constexpr ZAN_Request Promote{S::Promote, "2S", P::Promote | P::Admin, D::Server, false};
constexpr ZAN_Request SetWinnerType{S::SetWinnerType, "2S", P::Promote | P::Admin, D::Server, false};
constexpr ZAN_Request GetPlayerLevel{S::GetPlayerLevel, "S", P::Admin, D::Server, false};
constexpr ZAN_Request GetMaxFriends{S::GetMaxFriends, "S", P::Admin, D::Server, false};
constexpr ZAN_Request SetMaxFriends{S::SetMaxFriends, "SL", P::Admin, D::Server, false};
constexpr ZAN_Request DovraneSpeak{S::DovraneSpeak, "S", P::Speak, D::Server, false};
constexpr ZAN_Request PlayerMessage{S::PlayerMessage, "SW", P::Flag, D::Server, false};
constexpr ZAN_Request GagTable{S::TableGag, "2L", P::Flag, D::Table, false};
constexpr ZAN_Request AskRatings{S::AskRatings, "SL", P::WhereIs, D::Server, false};
constexpr ZAN_Request MoveNode{S::MoveNode, "L2W", 0, D::Server, false};
constexpr ZAN_Request SetLobbyType{S::LobbyType, "L", P::LobbyType, D::Room, false};

// ---- lobby: friends lists carried by the lobby server
constexpr ZAN_Request LobbyAddFriend{S::AddFriend, "2S", P::Friends, D::FriendsLists, false};
constexpr ZAN_Request LobbyRemoveFriend{S::RemoveFriend, "S", P::Friends, D::FriendsLists, false};
constexpr ZAN_Request LobbyRemoveFriendId{S::RemoveFriendId, "L", P::Friends, D::FriendsLists, false};
constexpr ZAN_Request LobbyBlock{S::Block, "S", P::Friends, D::FriendsLists, false};
constexpr ZAN_Request LobbyUnBlock{S::UnBlock, "S", P::Friends, D::FriendsLists, false};
constexpr ZAN_Request LobbyIgnore{S::Ignore, "S", P::Friends, D::FriendsLists, false};
constexpr ZAN_Request LobbyUnIgnore{S::UnIgnore, "S", P::Friends, D::FriendsLists, false};

// ---- lobby: directories
constexpr ZAN_Request GetDirectoryFromUser{E::GetDirectory, "S2L", 0, D::User, false};
constexpr ZAN_Request GetDirectoryFromServer{E::GetDirectory, "S2L", 0, D::Server, false};
constexpr ZAN_Request DeleteFileFrom{E::DeleteFile, "S2L", 0, D::Server, false};

// ---- friends: chats and conferences
constexpr ZAN_Request FriendsChat{S::FriendsChat, "2SX3L2W", P::PrivateChat, D::Addressed, false};
constexpr ZAN_Request LeaveChat{S::LeaveChat, "2LW", P::UseServer, D::Addressed, false};
constexpr ZAN_Request Add2Convo{S::Add2Convo, "SLW", P::PrivateChat, D::Server, false};
constexpr ZAN_Request Convo2Chat{S::Convo2Chat, "2L", P::UseServer, D::Server, false};
constexpr ZAN_Request ChatBufferLen{S::ChatLength, "3L", P::UseServer, D::Addressed, false};
constexpr ZAN_Request ConferenceStart{S::ConferenceStart, "L", 0, D::Server, false};
constexpr ZAN_Request ConferenceEnd{S::ConferenceEnd, "", 0, D::Server, false};
constexpr ZAN_Request Talk2Id{S::Talk2Id, "L", P::PrivateChat, D::Server, false};
constexpr ZAN_Request Talk2Nick{S::Talk2Nick, "S", P::PrivateChat, D::Server, false};
// The permission depends on the kind: see ZAN_FriendsComm::Snd_Ask2Broadcast.
constexpr ZAN_Request Broadcast{S::Broadcast, "SL", 0, D::Server, false};

// ---- friends: status and information
constexpr ZAN_Request SetMyStatus{S::Status, "LW", P::UseServer, D::Addressed, false};
constexpr ZAN_Request RequestStatus{S::RequestStatus, "L", P::UseServer, D::Server, false};
constexpr ZAN_Request RequestUserInfo{S::RequestUserInfo, "2L", P::UseServer, D::Server, false};

// ---- friends: the friends, blocked and ignored lists
constexpr ZAN_Request AddFriend{S::AddFriend, "2S", P::Friends, D::Server, false};
constexpr ZAN_Request RemoveFriend{S::RemoveFriend, "S", P::Friends, D::Server, false};
constexpr ZAN_Request RemoveFriendId{S::RemoveFriendId, "L", P::Friends, D::Server, false};
constexpr ZAN_Request Block{S::Block, "S", P::Friends, D::Server, false};
constexpr ZAN_Request UnBlock{S::UnBlock, "S", P::Friends, D::Server, false};
constexpr ZAN_Request BlockId{S::BlockId, "L", P::Friends, D::Server, false};
constexpr ZAN_Request UnBlockId{S::UnBlockId, "L", P::Friends, D::Server, false};
constexpr ZAN_Request Ignore{S::Ignore, "S", P::Friends, D::Server, false};
constexpr ZAN_Request UnIgnore{S::UnIgnore, "S", P::Friends, D::Server, false};
constexpr ZAN_Request IgnoreId{S::IgnoreId, "L", P::Friends, D::Server, false};
constexpr ZAN_Request UnIgnoreId{S::UnIgnoreId, "L", P::Friends, D::Server, false};
constexpr ZAN_Request DeleteAll{S::DeleteAll, "2L", 0, D::Server, false};
constexpr ZAN_Request BatchStart{S::BatchStart, "", 0, D::Server, false};
constexpr ZAN_Request BatchEnd{S::BatchEnd, "", 0, D::Server, false};

// ---- file transfer between members (the engine's, on its own packets)
constexpr ZAN_Request SendFileData{E::SendFileData, "SX", 0, D::User, false};
constexpr ZAN_Request RequestFileNamed{E::RequestFileNamed, "3S3L", 0, D::User, false};
constexpr ZAN_Request RequestFileFrom{E::RequestFile, "S3L", 0, D::Addressed, false};
constexpr ZAN_Request OfferFile{E::OfferFile, "2S3LX", 0, D::Addressed, false};
constexpr ZAN_Request TransferResponse{E::TransferResponse, "S3L", 0, D::Addressed, false};
// Built by ZAN_Cmd::SetCommandReceiveFilePiece: the flags, size, position,
// piece length, modification time, public name and the compressed piece.
constexpr ZAN_Request FilePiece{E::FilePiece, "W3LXSB", 0, D::User, false};
constexpr ZAN_Request FilePieceReceived{E::Ack, "", 0, D::User, false};
// Built by ZAN_Cmd::SetCommandFileTransferDenied: the public name, and the
// command refused (a request for the file or a piece of it).
constexpr ZAN_Request FileRefused{E::Nack, "SL", 0, D::User, false};
// A batch of entries, the last one counting them.
constexpr ZAN_Request DirectoryEntry{E::DirectoryEntry, "3S2LX", 0, D::User, false};

} // namespace ZAN_Requests
