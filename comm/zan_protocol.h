#pragma once

// The protocol's numbers under names: protocol versions, address types,
// members' presence and connection states, the commands of the engine and of
// the servers, the words of the login grant and of file transfer. The values
// are the wire's and the slots' own numbers; nothing here may be renumbered,
// and each number has one name. The scripted peer's names
// (tests/peer/zanpeer/names.py) are checked against these by a test.

#include <cstdint>

// Protocol versions, each by what it brought to the packet.
namespace ZAN_Version {
enum : uint8_t {
    Oldest = 3,        // the oldest a peer may speak; its keystream adds the key to the first word only
    KeyInHeader = 6,   // the cipher key travels in the header, the body starts at 55
    Numbered = 7,      // the 66-byte header: packet numbers, signature acknowledgements, group lists
    MachineIdText = 8, // the login carries the machine id as text; the client's own version
};
} // namespace ZAN_Version

// Address types (header byte 23): what the packet's destination means. The
// roles send types One to Table, Conversation, Status, GroupList and the
// three composite ones; a server engine routes by all of them.
namespace ZAN_Address {
enum : uint8_t {
    One = 0,             // one user or server id; the server routes it
    Room = 1,            // everybody in the room
    Table = 2,           // everybody at the table the destination numbers
    GroupMask = 3,       // slots whose group mask shares a bit with the destination
    Conversation = 4,    // the members of the conversation the destination names
    SubjectFriends = 5,  // the addressee's friends, none blocking the other, not hidden
    HasFriend = 6,       // slots that count the destination as a friend
    Status = 7,          // a status notice, to all who do not block each other
    StatusToFriends = 8, // the same, to friends only
    SecondMask = 9,      // slots whose second mask shares a bit with the destination
    GroupList = 10,      // the ids of the packet's group list (so is any type whose low four bits are 10)

    // Routing bits of the high half, which a server engine tests first.
    Ids90Bit = 0x10,    // downstream slots whose id masked with 0xB0000000 is 0x90000000
    IdsA0Bit = 0x20,    // downstream slots whose id masked with 0xB0000000 is 0xA0000000
    ServersBits = 0x30, // both bits: downstream slots of any server id
    UpstreamBit = 0x80, // a negative type: the upstream slots only

    StatusUpstream = UpstreamBit | Ids90Bit | Status, // the own status notice, again for the servers
    FriendsLists = UpstreamBit | IdsA0Bit,            // friend requests carried by the lobby server
    SystemOptions = UpstreamBit | ServersBits,        // the own id's system options, shared
};

// Any type whose low four bits are 10 carries a group list after the header.
constexpr bool isGroupList(uint8_t type)
{
    return (type & 0x0F) == GroupList;
}
} // namespace ZAN_Address

// A member's online status, as the servers report it and the member chooses
// it; any other value shows as offline. A logged-in connection slot takes the
// same numbers as its state (ZAN_ConnState).
enum ConnectionStates : uint32_t {
    Status_Offline = 0,
    Status_Online = 16,
    Status_Busy = 17,
    Status_DoNotDisturb = 18,
    Status_AppearOffline = 19,
    Status_Invisible = 20, // a slot entered invisibly; never shown
};

// The state of a connection slot. Bit 0x40 may ride on any non-negative
// state and every transition keeps it; tests of the state mask it off.
namespace ZAN_ConnState {
enum : int32_t {
    Failed = -3,           // may be reused
    UpstreamLost = -2,     // upstream slot lost, waiting to reconnect (never masked)
    Free = 0,
    Closed = 1,            // the owner has been told
    AwaitingHello = 2,     // server side: waiting for the client's hello
    HelloAnswered = 3,     // server side
    Connecting = 4,        // upstream TCP connection under way
    SendingHello = 5,      // upstream handshake, hello to be sent
    AwaitingReply = 6,     // upstream handshake, waiting for the reply
    Replaced = 7,          // a reconnection took over its identity, or a disconnect was sent
    Handshaken = 8,        // login sent or awaited
    LoggedIn = 9,
    LostLoggedIn = 10,     // 10 to 15: a downstream slot lost in 9 or in 16 to 20
    LostOnline = 11,
    LostBusy = 12,
    LostDoNotDisturb = 13,
    LostAppearOffline = 14,
    LostInvisible = 15,
    Online = Status_Online, // 16 to 20: logged in, showing this presence
    Busy = Status_Busy,
    DoNotDisturb = Status_DoNotDisturb,
    AppearOffline = Status_AppearOffline,
    Invisible = Status_Invisible,
};

// The bit a state carries through every transition.
constexpr int32_t CarriedBit = 0x40;

constexpr int32_t masked(int32_t state)
{
    return state < 0 ? state : (state & ~CarriedBit);
}
constexpr int32_t carried(int32_t state)
{
    return state > 0 ? (state & CarriedBit) : 0;
}
// Logged in with a presence (16 to 20).
constexpr bool isPresence(int32_t state)
{
    return masked(state) >= Online && masked(state) <= Invisible;
}
// 9 or 16 to 20.
constexpr bool isLoggedIn(int32_t state)
{
    return masked(state) == LoggedIn || isPresence(state);
}
// Past the handshake and not lost: 8, 9 or 16 to 20.
constexpr bool isLive(int32_t state)
{
    return masked(state) == Handshaken || isLoggedIn(state);
}
// Lost and waiting for the peer: -2 or 10 to 15.
constexpr bool isLost(int32_t state)
{
    return state == UpstreamLost || (masked(state) >= LostLoggedIn && masked(state) <= LostInvisible);
}
// Lost or logged in: -2, or 9 and above.
constexpr bool isLoggedInOrLost(int32_t state)
{
    return state == UpstreamLost || masked(state) >= LoggedIn;
}
} // namespace ZAN_ConnState

// The connection's own commands: every number below 0x100 (most of them the
// engine's; the roles read the rest on their way down the chain) and the
// file commands. A name serves the request and the server's answer where
// both carry the same number.
namespace ZAN_EngineCmd {
enum : uint16_t {
    Heartbeat = 1,
    HeartbeatInterval = 2,
    ShutUp = 3,
    Goodbye = 4,
    IdInUse = 5,
    Ack = 6,
    Nack = 7,               // also the refusal of a file transfer
    Login = 8,
    ReLogin = 9,
    LoginGranted = 10,
    EnterRoom = 11,          // the request, and the server's grant of it
    EnterRoomInvisible = 12, // the same, invisibly
    SetTime = 13,
    ReconnectGranted = 14,
    StartLobby = 15,
    Disconnect = 16,
    UserExited = 17,         // a member left: the engine closes his slot, the roles report it
    AmNowInLobby = 18,
    Ping = 21,
    PingAnswer = 22,
    Echo = 23,
    EchoAnswer = 24,
    UserReconnected = 25,
    SendFileData = 26,
    FilePiece = 27,
    TimeStamp = 32,
    MasterLogin = 40,
    MasterReLogin = 41,
    ServerConnecting = 44,
    GetDirectory = 0x114,
    DirectoryEntry = 0x115,
    RequestFile = 0x116,
    OfferFile = 0x117,
    RequestFileNamed = 0x118,
    DeleteFile = 0x119,
    TransferResponse = 0x11A,
};
} // namespace ZAN_EngineCmd

// The servers' commands from 0x100 on, other than the file commands: the
// requests of the roles' rows (zan_requests.h) and the events their handlers
// read. A request and the event that echoes or answers it under the same
// number share one name.
namespace ZAN_ServerCmd {
enum : uint16_t {
    // ---- rooms and every window
    RoomInformation = 0x101,
    ServerMessage = 0x102,
    GagNotice = 0x103,
    ChatOptions = 0x104,
    TransferDone = 0x105,
    GetIpAddy = 0x106,
    IpAddress = 0x107,
    SystemOptions = 0x108,
    LobbyInitialized = 0x109,
    FlagMessage = 0x10A,
    MenuLine = 0x10B,
    ReInitializeLobby = 0x10C,
    FriendsLimit = 0x10D,
    SetMaxFriends = 0x10E,
    GetMaxFriends = 0x10F,
    TableLimit = 0x110,
    RoomMessage = 0x111,
    GetRandomNumbers = 0x112,
    RandomNumbers = 0x113,
    Menu2Line = 0x11B,
    PlayerMessage = 0x11C,
    TableGag = 0x11D,

    // ---- members: status, levels, moderation
    Status = 0x201,
    PlayerLevel = 0x204,
    SetPlayerLevel = 0x205,
    BanNick = 0x206,
    Promote = 0x207,
    Reannounce = 0x208,
    SetEventIcon = 0x210,
    EventIconCount = 0x211,
    RestoreAllIcons = 0x212,
    SetWinnerType = 0x213,
    RestoreBefore = 0x214,
    WhereIs = 0x215,
    SetEventFlag = 0x218,
    RestoreSince = 0x219,
    RestoreFlags = 0x21A,
    AskRatings = 0x21B,

    // ---- the lobby: members, chat, tables, games
    UserEntered = 0x403,
    Chat = 0x410,
    TableChat = 0x411,
    User = 0x412,
    UserSound = 0x413,
    TableChatLength = 0x414,
    MovePlayer = 0x415,
    PlayerMoved = 0x416,
    Sit = 0x425,
    Unsit = 0x426,
    ThumbsUp = 0x427,
    StartGame = 0x428,
    Rating = 0x42B,
    Ranking = 0x42D,
    GameMessage = 0x430,
    MatchStart = 0x440,
    MatchCancelled = 0x441,
    MatchFinished = 0x442,
    MatchSave = 0x443,
    MatchRestore = 0x444,
    MatchQuery = 0x445,
    MatchQueryAnswer = 0x446,
    SavedMatch = 0x447,
    MatchComplete = 0x448,
    ClearChat = 0x451,
    GagUser = 0x452,
    BootUser = 0x454,
    SilenceRoom = 0x455,
    UnSilenceRoom = 0x456,
    SetGreet = 0x457,
    UnSetGreet = 0x458,
    FriendsGagUser = 0x459,
    Options = 0x467,
    DovraneSpeak = 0x469,
    GetPlayerLevel = 0x46A,
    TableBoot = 0x470,
    MoveNode = 0x481,
    TreeNodeMoved = 0x482,
    LobbyType = 0x483,
    Score = 0x490,
    ReportResult = 0x491,
    RequestResults = 0x492,
    CallDatabase = 0x493,
    DatabaseAnswer = 0x494,
    Chair = 0x495,

    // ---- friends: chats and conferences
    FriendsServerRestarted = 0x808,
    FriendsChat = 0x811,
    LeaveChat = 0x812,
    Add2Convo = 0x813,
    AddedToConvo = 0x814,
    ChatBecameConvo = 0x815,
    Convo2Chat = 0x816,
    ChatLength = 0x817,
    ConferenceStart = 0x818,
    ConferenceEnd = 0x819,

    // ---- friends: the friends, blocked and ignored lists
    AddFriend = 0x841,
    FriendAdded = 0x842,
    RemoveFriend = 0x843,
    FriendRemoved = 0x844,
    RemoveFriendId = 0x845,
    Block = 0x851,
    Blocked = 0x852,
    UnBlock = 0x853,
    Unblocked = 0x854,
    BlockId = 0x855,
    UnBlockId = 0x856,
    Ignore = 0x861,
    Ignored = 0x862,
    UnIgnore = 0x863,
    Unignored = 0x864,
    IgnoreId = 0x865,
    UnIgnoreId = 0x866,
    Blockers = 0x867,
    Ignorers = 0x868,
    FriendCount = 0x869,

    // ---- friends: talks, broadcasts, status and information
    Talk2Id = 0x870,
    TalkGranted = 0x871,
    Broadcast = 0x872,
    BroadcastGranted = 0x873,
    Talk2Nick = 0x874,
    RequestStatus = 0x878,
    FriendStatus = 0x879,
    RequestUserInfo = 0x87A,
    UserInfoForAdd = 0x87B,
    DeleteAll = 0x881,
    BatchStart = 0x882,
    BatchEnd = 0x883,
};
} // namespace ZAN_ServerCmd

// Response codes of file transfer (command 0x11A) and of a failed transfer
// reported to the window.
namespace ZAN_TransferCode {
constexpr uint32_t NoDirectory = 1001; // no directory for the transfer id
constexpr uint32_t Declined = 1002;    // the user gave no local name for an offer
constexpr uint32_t Failed = 1004;      // a transfer the window asked for failed
} // namespace ZAN_TransferCode

// Grant words of the login grant (command 10): the granted bit, or one of
// the two words that refuse it with a reason.
namespace ZAN_Grant {
constexpr uint32_t Granted = 0x1;
constexpr uint32_t LoggingOut = 0x2;
constexpr uint32_t LogInAgain = 0x4;
} // namespace ZAN_Grant
