#pragma once

// The protocol engine: owner of a small table of connection slots, of the
// engine's copy of the synchronised date and time, of the local user's id,
// nick and permission words, and of the file transfer object. It is polled
// from the window's timer; each poll sends what is queued, advances the
// upstream connection (connect, handshake, login, reconnection), reads and
// dispatches what arrived down the chain buffer -> packet -> command /
// handshake record, and runs the every-second, -hour and -day hooks.
//
// The roles (client, lobby, friends) derive from it; it is never used alone.
// Everything runs on the GUI thread: nothing is locked.

#include "zan_requests.h"

#include <cstdint>

class FileTransfer;
class QTcpServer;
class ZAN_Buffer;
class ZAN_Cmd;
class ZAN_Conn;
class ZAN_Negot;
class ZAN_Packet;
struct _Transfer_File;

// What became of a request: whether its packet was handed on, and what
// SendRequestPacket answered (SendPacket's result) when it was.
struct ZAN_Sent
{
    bool handedOn = false;
    int result = 0;
    explicit operator bool() const { return handedOn; }
};

class ZAN_Comm_Api
{
public:
    // Slots an engine can hold.
    static constexpr int kMaxConnections = 3;
    // Size of the machine id block sent with the login.
    static constexpr int kMachineIdSize = 272;
    // Address of the upstream server until its first handshake reply names it.
    static constexpr uint32_t kDefaultServerId = 0x90000000u;
    // The `to` of the file requests that means the upstream server, and the
    // one that means the table the transfer id numbers.
    static constexpr uint32_t kToUpstreamServer = 0xFFFFFFFFu;
    static constexpr uint32_t kToTransferTable = 0xFFFFFFFEu;

    ZAN_Comm_Api();
    ZAN_Comm_Api(const ZAN_Comm_Api&) = delete;
    ZAN_Comm_Api& operator=(const ZAN_Comm_Api&) = delete;

    // ---- virtual operations, in the order of the engine's table

    // Says goodbye to every live peer, then lets go of the slots; the last
    // engine of the process also gives back the shared buffer and pools.
    virtual ~ZAN_Comm_Api();

    // Lists a directory to `to` (file transfer).
    virtual int Do_GetDirectory(unsigned int id, unsigned int to, const char* subdir);
    // Deletes a file on request; the client role gives the body.
    virtual int Do_DeleteFileFrom(unsigned int id, unsigned int requester, const char* name) = 0;
    // Two operations of the table without a use in this program; empty.
    virtual void ReservedOperation1();
    virtual void ReservedOperation2();

    // The receive chain: buffer, packet, then each command and each
    // handshake record. Roles override HandleCommand and pass every
    // command on to the engine's handler at the end.
    virtual int HandleBuffer(ZAN_Buffer* buffer, ZAN_Packet* packet, ZAN_Conn* connection);
    virtual int HandlePacket(ZAN_Packet* packet, ZAN_Conn* connection);
    virtual int HandleCommand(ZAN_Packet* packet, ZAN_Cmd* command, ZAN_Conn* connection);
    virtual int HandleNegot(ZAN_Packet* packet, ZAN_Negot* negot, ZAN_Conn* connection);

    virtual int HandleNewDownstream(ZAN_Conn* connection);
    // An upstream slot completed its handshake (the client role logs in here).
    virtual int HandleNewUpstream(ZAN_Conn* connection);
    // A lost slot, `gap` seconds silent, is closed for good at `limit`.
    virtual int HandleConnectionLost(ZAN_Conn* connection, int gap, int limit);
    // A slot was closed for good (state 1); may start a new connection.
    virtual int HandleConnectionClosed(ZAN_Conn* connection);
    virtual void HandleLostUpstream(ZAN_Conn* connection);
    virtual void HandlePrePoll();
    virtual void HandlePostPoll();
    // Runs the heartbeat check; the roles that override it call it too.
    virtual void HandleEverySecondTasks();
    virtual void HandleEveryHourTasks();
    virtual void HandleEveryDayTasks();

    // File transfer hooks.
    virtual int HandleNewFileTransfer(_Transfer_File* transfer);
    virtual int HandleFileTransferPiece(_Transfer_File* transfer);
    virtual int HandleFileTransferError(_Transfer_File* transfer);
    virtual int HandleFileTransferComplete(_Transfer_File* transfer);
    virtual int HandleFileTransferDeleteObject(_Transfer_File* transfer);
    // The directory files of transfer `id` are kept in; null: none.
    virtual const char* HandleSetFilePath(bool sending, unsigned int id);
    // Texts the caller hands back through HandleFreeMemory.
    virtual char* HandleGetFileDescription(unsigned int id, const char* path) = 0;
    virtual void HandleFreeMemory(unsigned int id, char* memory) = 0;
    virtual char* HandleGetLocalFilename(unsigned int id, const char* name, const char* description,
                                         long long time) = 0;
    virtual void Initialize_GetDirectory(unsigned int id, unsigned int to, const char* subdir);
    virtual void Process_GetDirectoryEntry(unsigned int id, unsigned int to, int index, const char* path,
                                           const char* name, long long time);

    // A peer misbehaved beyond repair: it is sent a disconnect with the reason
    // "AutoBoot" and the text (a client engine sends nothing, see SendDisconnect).
    virtual int HandleAutoBoot(ZAN_Conn* connection, const char* text, unsigned int code);
    // One further operation of the table without a use here; empty.
    virtual void ReservedOperation3();

    // ---- start, poll and dispatch

    // 0 on success, 1 when refused (id 0, or initialised already).
    int Initialize(uint32_t id, int connections);
    // One turn of the engine: -1 while a fatal error is set or before
    // Initialize, 0 with no live connection, else what reading gave.
    int Poll();
    int ProcessIncomingPackets();
    // Routes and sends one packet (null: the default send packet); always
    // resets it. Answers the last slot's send result, 0 when nothing went,
    // ZAN_SendRefusedTooLarge (logged) for a packet no peer accepts.
    int SendPacket(ZAN_Packet* packet = nullptr);
    void SendAllPendingPackets();
    // Addresses a packet from this engine (or from `from` when nonzero),
    // stamped with the engine's date and time.
    void InitPacketTo(ZAN_Packet* packet, uint32_t to, uint8_t type, const uint32_t* groupList, uint32_t from);
    bool IsBroadcastDest(ZAN_Conn* connection, uint32_t to, uint8_t type, const uint32_t* groupList,
                         ZAN_Conn* subject);
    // Closes the slot (or every slot) in use whose socket is missing or broken.
    int CloseErrorSockets(ZAN_Conn* connection = nullptr);
    // Recounts the slots in use and notes a live upstream slot to a server.
    void CheckSockets();
    // The live slot of a peer; a lost slot is not found.
    ZAN_Conn* FindConn(uint32_t peerId);
    // The first upstream slot other than `skipSlot` in state -2, 9 or 16 to
    // 20, else the last such slot in state 8; null when there is none.
    ZAN_Conn* FindUpstreamConn(int skipSlot);
    int GetNumLiveConnections(int* invisible = nullptr);
    void LogRoomPopulation();
    const char* Get_MyNick() const { return m_pMyNick; }
    static int16_t Get_CommTimeZone();
    static const char* Get_CommTimeZoneName();
    // XOR of the file's little-endian words and of the bytes read; `length`
    // in: at most this many bytes, out: the bytes read. 0 when unreadable.
    static uint32_t GetFileChecksum(const char* path, uint32_t* length);

    // ---- file transfer

    // A sending transfer of `name` from the directory of `transferId`.
    _Transfer_File* StartSendingFile(uint32_t peerId, uint32_t transferId, const char* name, const char* localName,
                                     const char* description, ZAN_Conn* slot);
    // Asks the peer for `name` (kept as `localName` when given) and starts
    // the receiving transfer; null slot: the peer's live slot.
    _Transfer_File* RequestFile(uint32_t peerId, const char* name, const char* localName, uint32_t transferId,
                                const char* description, uint32_t value, ZAN_Conn* slot);
    // `to`: kToUpstreamServer, kToTransferTable (the table numbered by the
    // transfer id), else a user id.
    void Snd_RequestFileFrom(uint32_t transferId, uint32_t to, const char* name, uint32_t value);
    void Snd_AskToSendFileTo(uint32_t transferId, uint32_t to, const char* name, const char* description,
                             int64_t time, uint32_t value);
    void Snd_TransferResponse(uint32_t transferId, uint32_t to, uint32_t code, uint32_t flag, const char* name);

    // Reads the synchronised clock into the current date and time.
    void RefreshDateTime();
    // Creates the slot table (at most kMaxConnections slots), numbered from 0
    // and pointing back to this engine, and takes the work packet from the
    // packet pool. False when a table exists already or nothing could be had.
    bool CreateConnections(int count);

    // ---- connecting, handshake, login and reconnection

    // Prepares a slot and starts connecting; always 0, later polls go on.
    int ConnectUpstream(uint32_t serverId, const char* host, uint16_t port);
    // 0 connected and handshaken; 1 no host; 2 the TCP connection is not
    // under way; -1 not yet (or the handshake failed this time); -2 timed out.
    int DoConnect(int slot);
    // Sends the login (command 8, or 9 after an earlier grant) on the slot.
    bool Login(const char* nick, const char* password, const char* machineId, uint32_t machineIdFold,
               uint32_t serverId, ZAN_Conn* connection, uint32_t lostSignature);
    bool MasterLogin(const char* nick, const char* password, uint32_t serverId, ZAN_Conn* connection,
                     uint32_t value);
    static int HexDigitToBinVal(char c);
    // 1 when a reconnection completed in this call.
    int ReconnectUpstream();
    // The lost predecessor of a newly connected slot, or null.
    ZAN_Conn* IsReconnect(ZAN_Conn* connection);
    // Hands the old slot's identity and queues to the new slot.
    void NowReconnected(ZAN_Conn* newConnection, ZAN_Conn* oldConnection, uint32_t signatureAck);
    static int32_t LostToLiveState(int32_t state);
    // Server side; a client engine is refused.
    QTcpServer* ListenDownstream(int16_t port);
    int ConnectDownstream();

    // ---- engine commands and keep-alive

    // Once a second: heartbeats, and the loss and closing of silent slots.
    void CheckHeartbeats();
    // A keep-alive acknowledgement to every slot that has sent nothing for
    // a heartbeat interval, for a server that is sending many events.
    void PreventTimeouts();

    // ---- state (widths as stored)

    int64_t m_nCurrentDate = 0;           // seconds since 1970, synchronised
    uint32_t m_nCurrentTime = 0;          // milliseconds of the day, synchronised
    uint32_t m_nMyId = 0;                 // 0 until initialised; top bit set on a server
    uint32_t m_nCurrentPermissions = 0;   // permission bits in force
    uint32_t m_nLoginPermissions = 0;     // permission bits as granted at login
    char* m_pMyNick = nullptr;            // owned
    uint8_t m_bUpstreamConnected = 0;
    uint32_t m_nUpstreamServerId = kDefaultServerId;
    char* m_pPassword = nullptr;          // owned, kept for re-login
    char* m_pUpstreamHost = nullptr;      // owned, kept for reconnection
    int16_t m_nUpstreamPort = 0;
    char m_aMachineId[kMachineIdSize] = {};
    uint32_t m_nMachineIdFold = 0;
    uint64_t m_nPollSleep = 1;            // ms slept by Poll with no live slot
    ZAN_Conn* m_pConnections = nullptr;   // the slot table
    ZAN_Packet* m_pSendPacket = nullptr;  // default send packet
    ZAN_Packet* m_pReceivePacket = nullptr;
    ZAN_Packet* m_pWorkPacket = nullptr;  // for every packet the engine composes itself
    int m_nNumConnections = 0;
    int m_nLiveConnections = 0;
    uint8_t m_bListen = 0;                // server side
    uint8_t m_bReconnect = 0;             // set by ConnectUpstream
    QTcpServer* m_pListenServer = nullptr; // server side, owned
    uint16_t m_nListenPort = 0;
    FileTransfer* m_pFileTransfer = nullptr; // owned; created by Initialize
    // The date seen by this engine's last poll: each engine keeps its own, so
    // engines polled from separate timers all run their per-second tasks.
    int64_t m_nLastPolledSecond = -1;

    // Shared by every engine of the process.
    static ZAN_Buffer* m_pOutBuffer;
    static int32_t m_LostConnections;
    // Engines alive; the last one out gives back the output buffer and the
    // pools the engines created.
    static int m_nEngineCount;

protected:
    // ---- requests: every request leaves through its row (zan_requests.h)

    // One request in a packet of its own. Nothing is sent and nothing
    // reported without one of the row's permission bits or before the engine
    // has its slots; otherwise `packet` is addressed as the row says (`to`
    // names the table or the member where the row's destination needs one;
    // a ZAN_Dest::Addressed row takes `type` and `groupList` too), `setter`
    // fills the row's command with `args`, and only a command the setter
    // could build goes. The setter is a ZAN_Cmd accessor that takes the
    // command number first, or one with a number of its own, which must be
    // the row's.
    template <class Setter, class... Args>
    ZAN_Sent sendRow(ZAN_Packet* packet, const ZAN_Request& request, uint32_t to, uint8_t type,
                     const uint32_t* groupList, Setter setter, Args... args)
    {
        if (!mayRequest(request) || !startBatch(packet, request, to, type, groupList))
            return {};
        return sendBatch(packet, request, addToBatch(packet, request, setter, args...));
    }
    // The roles' requests, on their shared outgoing packet.
    template <class Setter, class... Args>
    bool sendRequest(const ZAN_Request& request, uint32_t to, Setter setter, Args... args)
    {
        return bool(sendRow(m_pSendPacket, request, to, 0, nullptr, setter, args...));
    }
    template <class Setter, class... Args>
    bool sendAddressed(const ZAN_Request& request, uint32_t to, uint8_t type, const uint32_t* groupList,
                       Setter setter, Args... args)
    {
        return bool(sendRow(m_pSendPacket, request, to, type, groupList, setter, args...));
    }

    // Several requests in one packet (a batch), each command built from its
    // row: the packet is addressed once, as `request`'s row says; each row
    // added must go where that one goes. A batch asks the permission its
    // operation has, which that operation tests before it starts; the rows'
    // own bits are not asked. False when there is no packet or no engine yet.
    bool startBatch(ZAN_Packet* packet, const ZAN_Request& request, uint32_t to = 0, uint8_t type = 0,
                    const uint32_t* groupList = nullptr);
    // Adds one command of `request`'s row; false when it could not be built.
    template <class Setter, class... Args>
    bool addToBatch(ZAN_Packet* packet, const ZAN_Request& request, Setter setter, Args... args)
    {
        ZAN_Cmd* cmd = newCommand(packet);
        return cmd && build(cmd, request.command, setter, args...);
    }
    // Sends the batch when it holds everything it should (`complete`); else
    // drops it: a packet missing one of its commands would ask the server for
    // something nobody asked. `request` names the batch in the log.
    ZAN_Sent sendBatch(ZAN_Packet* packet, const ZAN_Request& request, bool complete);

    // Hands a prepared request packet to the engine and answers SendPacket's
    // result; the one point every request leaves by, so a test can see what
    // would go on the wire.
    virtual int SendRequestPacket(ZAN_Packet* packet);
    // A request has gone; the lobby role books its activity here.
    virtual void RequestSent(const ZAN_Request& request);

private:
    friend class FileTransfer; // sends its pieces through their row

    bool mayRequest(const ZAN_Request& request) const;
    static ZAN_Cmd* newCommand(ZAN_Packet* packet);
    // An accessor that takes the command number first gets the row's.
    template <class... Params, class... Args>
    static bool build(ZAN_Cmd* cmd, uint16_t number, bool (ZAN_Cmd::*setter)(uint16_t, Params...), Args... args)
    {
        return (cmd->*setter)(number, args...);
    }
    // One with a number of its own must build the row's number.
    template <class... Params, class... Args>
    static bool build(ZAN_Cmd* cmd, uint16_t number, bool (ZAN_Cmd::*setter)(Params...), Args... args)
    {
        return (cmd->*setter)(args...) && isNumbered(cmd, number);
    }
    static bool isNumbered(const ZAN_Cmd* cmd, uint16_t number);

    // Command 6 to the upstream server once a connection has come up.
    void sendAckToUpstream();
    // A line that can give nothing more (closed by the peer, or refusing
    // writes with nothing left to read): the slot is given up.
    void loseLine(ZAN_Conn& c);
    void handleLoginGrant(ZAN_Packet* packet, ZAN_Cmd* command, ZAN_Conn* connection);
    void handleSetTime(ZAN_Packet* packet, ZAN_Cmd* command, ZAN_Conn* connection);
    void handleReconnectGrant(ZAN_Cmd* command, ZAN_Conn* connection);
    // Commands 26, 27 and 0x116 to 0x118; false for any other command.
    bool handleFileCommand(ZAN_Packet* packet, ZAN_Cmd* command, ZAN_Conn* connection);
};
