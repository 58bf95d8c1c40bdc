#pragma once

// The protocol role both windows share: it connects and logs in, keeps the
// room settings the server hands out, turns the server's common commands into
// reports to the window, and sends the requests every window may make. The
// lobby and friends roles derive from it.

#include "zan_comm_api.h"

#include <cstdint>

class ZAN_ClientCallback;
class ZAN_Cmd;
class ZAN_Conn;
class ZAN_Packet;
struct _Transfer_File;

// Bits of the permission word the server grants; every request tests them.
namespace ZAN_Permit {
constexpr uint32_t UseServer = 0x1;          // the server at all: options, room entry, status
constexpr uint32_t Sit = 0x2;                // sit, unsit, game messages (or Play)
constexpr uint32_t Play = 0x4;               // thumbs-up, start, table boot, match persistence
constexpr uint32_t Chat = 0x8;               // room and table chat, sounds
constexpr uint32_t Friends = 0x10;           // friend, block and ignore requests; friends login
constexpr uint32_t PrivateChat = 0x20;       // private chat, conferences, talk requests
constexpr uint32_t SetLevel = 0x40;          // own player level
constexpr uint32_t WhereIs = 0x80;           // where-is and ratings requests, conferences
constexpr uint32_t Broadcast = 0x100;        // broadcasts of kinds 5 and 10
constexpr uint32_t Staff = 0x400;            // clear chat, time stamp; blockers not stored
constexpr uint32_t Greeting = 0x800;         // set and remove the room greeting
constexpr uint32_t Flag = 0x1000;            // flag, room and player messages, table gag
constexpr uint32_t Gag = 0x2000;             // gag; boot (or Boot)
constexpr uint32_t Ping = 0x4000;            // ping requests
constexpr uint32_t Silence = 0x8000;         // silence and unsilence the room
constexpr uint32_t Boot = 0x10000;           // boot; boots up to 300 s
constexpr uint32_t LongGag = 0x20000;        // longer gags and boots
constexpr uint32_t Ban = 0x40000;            // ban a nick, event icons
constexpr uint32_t LongBoot = 0x100000;      // longer gags and boots
constexpr uint32_t Speak = 0x200000;         // DovraneSpeak
constexpr uint32_t LobbyType = 0x400000;     // lobby type; moderated tree moves
constexpr uint32_t EventFlags = 0x1000000;   // event flags
constexpr uint32_t Promote = 0x2000000;      // promote, winner type
constexpr uint32_t IpAddress = 0x4000000;    // IP-address requests
constexpr uint32_t RoomBroadcast = 0x8000000; // broadcasts of kind 1
constexpr uint32_t Admin = 0x10000000;       // administrator
constexpr uint32_t NoIdleLimit = 0x40000000; // exempt from idle and table time-outs
} // namespace ZAN_Permit

// The server every request goes to until the handshake names its real id.
constexpr uint32_t ZAN_UpstreamServerId = ZAN_Comm_Api::kDefaultServerId;
// Address types of requests: one addressee (the server routes it), and the
// own id's system-options broadcast.
constexpr uint8_t ZAN_AddressOne = 0;
constexpr uint8_t ZAN_AddressSystemOptions = 0xB0;

class ZAN_ClientComm : public ZAN_Comm_Api
{
public:
    // Width of the stored grant text, as the server fills it.
    static constexpr int kGrantTextSize = 16;

    explicit ZAN_ClientComm(ZAN_ClientCallback* callback);
    ~ZAN_ClientComm() override;

    // Starts the engine, connects to the server and shows the connecting
    // dialog. 0, the engine's refusal (1) or a fatal code caught.
    virtual int InitComm(const char* nick, const char* password, uint32_t engineId, const char* host, uint16_t port,
                         const char* machineIdText, uint32_t machineIdFold);
    // One tick of the window's timer: 0, -1 when the poll reported a problem,
    // or a fatal code caught.
    int PollComm();

    // Requests to the server. Each does nothing without its permission bits.
    void Snd_Ask2EnterRoom(int invisible);
    void Snd_SetChatOptions(uint32_t fontWord, uint16_t chatOptions);
    void Snd_SystemOptions(uint32_t mask, uint32_t values);
    void Snd_FlagMessage(uint32_t userId, const char* text);
    void Snd_RoomMessage(const char* text);
    void Snd_GetIpAddy(uint32_t userId);
    void Snd_GetPing(uint32_t userId);
    void Snd_TimeStamp();
    void Snd_ReInitializeLobby();
    void Snd_AmNowInLobby();

    // Room settings.
    uint32_t Get_TablesPerRoom() const { return m_nTablesPerRoom; }
    void Set_TablesPerRoom(uint32_t value) { m_nTablesPerRoom = value; }
    uint16_t Get_ResourceBase() const { return m_nResourceBase; }
    void Set_ResourceBase(uint16_t value) { m_nResourceBase = value; }
    uint16_t Get_DefaultResourceBase() const { return m_nDefaultResourceBase; }
    void Set_DefaultResourceBase(uint16_t value) { m_nDefaultResourceBase = value; }
    uint16_t Get_NumGameFiles() const { return m_nNumGameFiles; }
    char** Get_GameFiles() const { return m_ppGameFiles; }
    void Set_GameFiles(int count, char** names);
    const char* Get_RoomKey() const { return m_pRoomKey; }
    void Set_RoomKey(const char* text);
    const char* Get_LobbyName() const { return m_pLobbyName; }
    void Set_LobbyName(const char* text);
    const char* Get_GameParm() const { return m_pGameParm; }
    void Set_GameParm(const char* text);
    const char* Get_ProgramPathFileName() const { return m_pProgramPathFileName; }
    void Set_ProgramPathFileName(const char* text);
    const char* Get_ProgramFileName() const { return m_pProgramFileName; }
    void Set_ProgramFileName(const char* text);
    const char* Get_FriendsProgramName() const { return m_pFriendsProgramName; }
    void Set_FriendsProgramName(const char* text);
    const char* Get_FriendsIpAddy() const { return m_pFriendsIpAddy; }
    void Set_FriendsIpAddy(const char* text);
    uint16_t Get_FriendsPort() const { return m_nFriendsPort; }
    void Set_FriendsPort(uint16_t value) { m_nFriendsPort = value; }
    uint32_t Get_TableInactivityTimer() const { return m_nTableInactivityLimit; }
    void Set_TableInactivityTimer(uint32_t seconds) { m_nTableInactivityLimit = seconds; }
    uint32_t Get_MyOnlineStatus() const { return m_nMyOnlineStatus; }
    void Set_MyOnlineStatus(uint32_t status) { m_nMyOnlineStatus = status; }
    uint32_t Get_NumBlockers() const { return m_nNumBlockers; }
    const uint32_t* Get_Blockers() const { return m_pBlockers; }
    void Set_Blockers(int count, const uint32_t* ids);
    static const char* Get_UpdateProgramName() { return "TarrowUpdate.exe"; }

    // Engine hooks.
    int HandleCommand(ZAN_Packet* packet, ZAN_Cmd* command, ZAN_Conn* connection) override;
    int HandleNewUpstream(ZAN_Conn* connection) override;
    int HandleConnectionLost(ZAN_Conn* connection, int gap, int limit) override;
    int HandleConnectionClosed(ZAN_Conn* connection) override;
    void HandleLostUpstream(ZAN_Conn* connection) override;
    int HandleAutoBoot(ZAN_Conn* connection, const char* text, unsigned int code) override;
    int Do_DeleteFileFrom(unsigned int requestId, unsigned int requester, const char* name) override;
    const char* HandleSetFilePath(bool sending, unsigned int requestId) override;
    char* HandleGetFileDescription(unsigned int requestId, const char* fileName) override;
    void HandleFreeMemory(unsigned int requestId, char* memory) override;
    char* HandleGetLocalFilename(unsigned int requestId, const char* name, const char* description,
                                 long long time) override;
    void Initialize_GetDirectory(unsigned int requestId, unsigned int to, const char* subdir) override;
    int HandleFileTransferPiece(_Transfer_File* transfer) override;
    int HandleFileTransferError(_Transfer_File* transfer) override;
    int HandleFileTransferComplete(_Transfer_File* transfer) override;
    void Process_GetDirectoryEntry(unsigned int requestId, unsigned int to, int index, const char* path,
                                   const char* name, long long time) override;

    // Fields the roles and the windows read; set by the server's commands.
    uint16_t m_nMySortOrder = 0;
    uint16_t m_nMyIconNumber = 0;  // carried in every chat line sent
    uint16_t m_nFriendsLimit = 0;
    uint32_t m_nFriendCount = 0;
    // Kept with room for its NUL even when the server fills all 16 bytes.
    char m_szGrantText[kGrantTextSize + 1] = {};
    uint32_t m_nLobbyType = 0;     // bit 0x200: moderated room
    uint32_t m_nRoomIdleLimit = 0; // seconds; 0 none
    uint32_t m_nTableInactivityLimit = 0; // seconds; 0 none
    int64_t m_nGagEnd = 0;         // gagged before this date
    char* m_pFriendsProgramName = nullptr;
    char* m_pFriendsIpAddy = nullptr;
    uint16_t m_nFriendsPort = 0;
    uint32_t m_nTablesPerRoom = 0;
    uint16_t m_nResourceBase = 0;
    uint16_t m_nDefaultResourceBase = 0;
    uint16_t m_nNumGameFiles = 0;
    char** m_ppGameFiles = nullptr;
    char* m_pRoomKey = nullptr;
    char* m_pLobbyName = nullptr;
    char* m_pGameParm = nullptr;
    char* m_pProgramPathFileName = nullptr;
    char* m_pProgramFileName = nullptr;
    uint32_t m_nMyOnlineStatus = 0;
    uint32_t* m_pBlockers = nullptr;
    uint32_t m_nNumBlockers = 0;
    ZAN_ClientCallback* m_pClientCallback = nullptr; // not owned
    uint32_t m_nLastPollSecond = 0; // second of the day of the last PollComm

protected:
    // The shared outgoing packet addressed and given one fresh command to
    // fill; null when `needs` is nonzero and the current permission word has
    // none of its bits (nothing is then sent, nothing reported).
    ZAN_Cmd* startRequest(uint32_t needs, uint32_t to, uint8_t type);
    void sendRequest();
    bool isOwnId(uint32_t id) const { return id == m_nMyId; }
    // The server asked for a fresh login on this connection (a grant with
    // the log-in-again word): the window starts over, the rights go, a lost
    // predecessor is dropped and the login goes again.
    void startFreshLogin(ZAN_Conn* connection);

private:
    void handleRoomInformation(ZAN_Cmd* command);
    // False when the grant asked for a fresh login: the command stops here.
    bool handleLoginGrant(ZAN_Cmd* command, ZAN_Conn* connection);
    void freeGameFiles();

    // Where received files go and where a member's delete request may reach,
    // ending in '/'; found and made on first use, empty when it cannot be.
    char m_szTransferDirectory[260] = {};

    // A lost slot whose identity went to a live replacement: whatever still
    // arrives on it means the server dropped us. Cleared when the slot
    // starts a new upstream connection.
    bool m_abReplaced[kMaxConnections] = {};
};
