"""The protocol's numbers under the C++ client's names (comm/zan_protocol.h),
so that the peer, the site and the scripts compare a command with
`ServerCmd.Chat`, never with 0x410. check_names.py (a CTest test) holds each
class to its C++ block: same names, same values, nothing more or less.
"""


class Version:
    """Protocol versions, each by what it brought to the packet."""
    Oldest = 3
    KeyInHeader = 6
    Numbered = 7
    MachineIdText = 8


class Address:
    """Address types (header byte 23): what a packet's destination means."""
    One = 0
    Room = 1
    Table = 2
    GroupMask = 3
    Conversation = 4
    SubjectFriends = 5
    HasFriend = 6
    Status = 7
    StatusToFriends = 8
    SecondMask = 9
    GroupList = 10
    Ids90Bit = 0x10
    IdsA0Bit = 0x20
    ServersBits = 0x30
    UpstreamBit = 0x80
    StatusUpstream = 0x97
    FriendsLists = 0xA0
    SystemOptions = 0xB0


class ConnectionStates:
    """A member's online status as the servers report it; any other value shows as offline."""
    Status_Offline = 0
    Status_Online = 16
    Status_Busy = 17
    Status_DoNotDisturb = 18
    Status_AppearOffline = 19
    Status_Invisible = 20


class ConnState:
    """The state of a connection slot."""
    Failed = -3
    UpstreamLost = -2
    Free = 0
    Closed = 1
    AwaitingHello = 2
    HelloAnswered = 3
    Connecting = 4
    SendingHello = 5
    AwaitingReply = 6
    Replaced = 7
    Handshaken = 8
    LoggedIn = 9
    LostLoggedIn = 10
    LostOnline = 11
    LostBusy = 12
    LostDoNotDisturb = 13
    LostAppearOffline = 14
    LostInvisible = 15
    Online = 16
    Busy = 17
    DoNotDisturb = 18
    AppearOffline = 19
    Invisible = 20
    CarriedBit = 64


class EngineCmd:
    """The connection's own commands: every number below 0x100 and the file commands."""
    Heartbeat = 1
    HeartbeatInterval = 2
    ShutUp = 3
    Goodbye = 4
    IdInUse = 5
    Ack = 6
    Nack = 7
    Login = 8
    ReLogin = 9
    LoginGranted = 10
    EnterRoom = 11
    EnterRoomInvisible = 12
    SetTime = 13
    ReconnectGranted = 14
    StartLobby = 15
    Disconnect = 16
    UserExited = 17
    AmNowInLobby = 18
    Ping = 21
    PingAnswer = 22
    Echo = 23
    EchoAnswer = 24
    UserReconnected = 25
    SendFileData = 26
    FilePiece = 27
    TimeStamp = 32
    MasterLogin = 40
    MasterReLogin = 41
    ServerConnecting = 44
    GetDirectory = 0x114
    DirectoryEntry = 0x115
    RequestFile = 0x116
    OfferFile = 0x117
    RequestFileNamed = 0x118
    DeleteFile = 0x119
    TransferResponse = 0x11A


class ServerCmd:
    """The servers' commands from 0x100 on, other than the file commands."""
    RoomInformation = 0x101
    ServerMessage = 0x102
    GagNotice = 0x103
    ChatOptions = 0x104
    TransferDone = 0x105
    GetIpAddy = 0x106
    IpAddress = 0x107
    SystemOptions = 0x108
    LobbyInitialized = 0x109
    FlagMessage = 0x10A
    MenuLine = 0x10B
    ReInitializeLobby = 0x10C
    FriendsLimit = 0x10D
    SetMaxFriends = 0x10E
    GetMaxFriends = 0x10F
    TableLimit = 0x110
    RoomMessage = 0x111
    GetRandomNumbers = 0x112
    RandomNumbers = 0x113
    Menu2Line = 0x11B
    PlayerMessage = 0x11C
    TableGag = 0x11D
    Status = 0x201
    PlayerLevel = 0x204
    SetPlayerLevel = 0x205
    BanNick = 0x206
    Promote = 0x207
    Reannounce = 0x208
    SetEventIcon = 0x210
    EventIconCount = 0x211
    RestoreAllIcons = 0x212
    SetWinnerType = 0x213
    RestoreBefore = 0x214
    WhereIs = 0x215
    SetEventFlag = 0x218
    RestoreSince = 0x219
    RestoreFlags = 0x21A
    AskRatings = 0x21B
    UserEntered = 0x403
    Chat = 0x410
    TableChat = 0x411
    User = 0x412
    UserSound = 0x413
    TableChatLength = 0x414
    MovePlayer = 0x415
    PlayerMoved = 0x416
    Sit = 0x425
    Unsit = 0x426
    ThumbsUp = 0x427
    StartGame = 0x428
    Rating = 0x42B
    Ranking = 0x42D
    GameMessage = 0x430
    MatchStart = 0x440
    MatchCancelled = 0x441
    MatchFinished = 0x442
    MatchSave = 0x443
    MatchRestore = 0x444
    MatchQuery = 0x445
    MatchQueryAnswer = 0x446
    SavedMatch = 0x447
    MatchComplete = 0x448
    ClearChat = 0x451
    GagUser = 0x452
    BootUser = 0x454
    SilenceRoom = 0x455
    UnSilenceRoom = 0x456
    SetGreet = 0x457
    UnSetGreet = 0x458
    FriendsGagUser = 0x459
    Options = 0x467
    DovraneSpeak = 0x469
    GetPlayerLevel = 0x46A
    TableBoot = 0x470
    MoveNode = 0x481
    TreeNodeMoved = 0x482
    LobbyType = 0x483
    Score = 0x490
    ReportResult = 0x491
    RequestResults = 0x492
    CallDatabase = 0x493
    DatabaseAnswer = 0x494
    Chair = 0x495
    FriendsServerRestarted = 0x808
    FriendsChat = 0x811
    LeaveChat = 0x812
    Add2Convo = 0x813
    AddedToConvo = 0x814
    ChatBecameConvo = 0x815
    Convo2Chat = 0x816
    ChatLength = 0x817
    ConferenceStart = 0x818
    ConferenceEnd = 0x819
    AddFriend = 0x841
    FriendAdded = 0x842
    RemoveFriend = 0x843
    FriendRemoved = 0x844
    RemoveFriendId = 0x845
    Block = 0x851
    Blocked = 0x852
    UnBlock = 0x853
    Unblocked = 0x854
    BlockId = 0x855
    UnBlockId = 0x856
    Ignore = 0x861
    Ignored = 0x862
    UnIgnore = 0x863
    Unignored = 0x864
    IgnoreId = 0x865
    UnIgnoreId = 0x866
    Blockers = 0x867
    Ignorers = 0x868
    FriendCount = 0x869
    Talk2Id = 0x870
    TalkGranted = 0x871
    Broadcast = 0x872
    BroadcastGranted = 0x873
    Talk2Nick = 0x874
    RequestStatus = 0x878
    FriendStatus = 0x879
    RequestUserInfo = 0x87A
    UserInfoForAdd = 0x87B
    DeleteAll = 0x881
    BatchStart = 0x882
    BatchEnd = 0x883


class TransferCode:
    """Response codes of file transfer (EngineCmd.TransferResponse)."""
    NoDirectory = 1001
    Declined = 1002
    Failed = 1004


class Grant:
    """Grant words of the login grant (EngineCmd.LoginGranted)."""
    Granted = 1
    LoggingOut = 2
    LogInAgain = 4
