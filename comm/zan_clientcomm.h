#pragma once

// The protocol role both windows share: it connects and logs in, keeps the
// room settings the server hands out, turns the server's common commands into
// reports to the window, and sends the requests every window may make. The
// lobby and friends roles derive from it.

#include "zan_comm_api.h"
#include "zan_permits.h"
#include "zan_requests.h"

#include <cstdint>

class ZAN_ClientCallback;
class ZAN_Cmd;
class ZAN_Conn;
class ZAN_Packet;
struct _Transfer_File;


// The server every request goes to until the handshake names its real id.
constexpr uint32_t ZAN_UpstreamServerId = ZAN_Comm_Api::kDefaultServerId;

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
    // Gagged while the gag's end is not before the current date, so a gag
    // holds through its last second; the same rule in every role.
    bool IsGagged() const;
    // The server's gag notice: gagged for this many seconds from now.
    void GagFor(uint32_t seconds);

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
