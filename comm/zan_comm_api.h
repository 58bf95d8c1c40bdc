#pragma once

// The protocol engine: owner of the connection slots. Only the parts its
// slots rely on are here so far: the engine's clock reading, its own id, the
// process-wide output buffer and lost-connection count, the work packet, the
// slot table with its live count and upstream flag, and the virtual
// operations a slot calls back.

#include <cstdint>

class ZAN_Buffer;
class ZAN_Conn;
class ZAN_Packet;

class ZAN_Comm_Api
{
public:
    // Slots an engine can hold.
    static constexpr int kMaxConnections = 3;

    ZAN_Comm_Api();
    virtual ~ZAN_Comm_Api();
    ZAN_Comm_Api(const ZAN_Comm_Api&) = delete;
    ZAN_Comm_Api& operator=(const ZAN_Comm_Api&) = delete;

    // A slot was closed for good (state 1); answers 1.
    virtual int HandleConnectionClosed(ZAN_Conn* connection);
    // A peer misbehaved beyond repair: it is sent a disconnect with the reason
    // "AutoBoot" and the text (a client engine sends nothing, see SendDisconnect).
    virtual int HandleAutoBoot(ZAN_Conn* connection, const char* text, unsigned int code);

    // Addresses a packet from this engine (or from `from` when nonzero),
    // stamped with the engine's date and time.
    void InitPacketTo(ZAN_Packet* packet, uint32_t to, uint8_t type, const uint32_t* groupList, uint32_t from);
    // Recounts the slots in use and notes a live upstream slot to a server.
    void CheckSockets();
    // The first upstream slot other than `skipSlot` in state -2, 9 or 16 to
    // 20, else the last such slot in state 8; null when there is none.
    ZAN_Conn* FindUpstreamConn(int skipSlot);
    // Reads the synchronised clock into the current date and time.
    void RefreshDateTime();
    // Creates the slot table (at most kMaxConnections slots), numbered from 0
    // and pointing back to this engine, and takes the work packet from the
    // packet pool. False when a table exists already or nothing could be had.
    bool CreateConnections(int count);

    int64_t m_nCurrentDate = 0;   // seconds since 1970, synchronised
    uint32_t m_nCurrentTime = 0;  // milliseconds of the day, synchronised
    uint32_t m_nMyId = 0;         // 0 until initialised; top bit set on a server
    uint8_t m_bUpstreamConnected = 0;
    ZAN_Conn* m_pConnections = nullptr; // the slot table
    int m_nNumConnections = 0;
    int m_nLiveConnections = 0;
    ZAN_Packet* m_pWorkPacket = nullptr; // for every packet the engine composes itself

    // Shared by every engine of the process.
    static ZAN_Buffer* m_pOutBuffer;
    static int32_t m_LostConnections;
};
