/*
 * Carries commands and negots between program objects and wire buffers. An outgoing packet is
 * addressed, filled, then packed into a buffer with the help of a buffer pool; an incoming buffer
 * is unpacked into the same fields. Commands and negots hang off the packet as two chains. Their
 * pools are static, shared by all packets, and have their own create and destroy calls.
 */
#pragma once

// A packet in memory: header fields, its commands and negots; and the
// counting pools that hand out buffers and packets.

#include <cstdint>

class ZAN_Buffer;
class ZAN_Cmd;
class ZAN_CmdPool;
class ZAN_Negot;
class ZAN_NegotPool;
class ZAN_BufferPool;

class ZAN_Packet
{
public:
    ZAN_Packet();
    ~ZAN_Packet();
    // A member-wise copy would leave two packets pointing at the same chains and group list, so
    // copying is ruled out.
    ZAN_Packet(const ZAN_Packet&) = delete;
    ZAN_Packet& operator=(const ZAN_Packet&) = delete;

    void Reset();
    void InitThisPacketTo(uint32_t destination, uint8_t type, const uint32_t* groupList, uint32_t sender,
                          int64_t date, uint32_t time);

    ZAN_Cmd* NewCommand();
    ZAN_Cmd* AddCommand(const ZAN_Cmd* source);
    bool RemoveCommand(ZAN_Cmd* command);

    ZAN_Negot* NewNegot();
    ZAN_Negot* AddNegot(const ZAN_Negot* source);
    ZAN_Negot* SetNegotHello(uint32_t value);
    ZAN_Negot* SetNegotReply(uint32_t value1, uint32_t value2);
    ZAN_Negot* SetNegotAck();
    ZAN_Negot* SetNegotNack();

    uint16_t HasCommands() const;
    uint16_t HasNegots() const;
    // The packet is const here but the returned command is not, so a caller can still change it in
    // place.
    ZAN_Cmd* HasTheCommand(uint16_t number) const;
    bool HasNegotHello(uint32_t* value = nullptr) const;
    bool HasNegotReply() const;
    ZAN_Negot* GetNegotHello(uint32_t* value = nullptr) const;
    ZAN_Negot* GetNegotReply(uint32_t* value1 = nullptr, uint32_t* value2 = nullptr) const;
    ZAN_Negot* GetNegotNack() const;
    bool IsHandshake() const;
    bool IsHeartbeat() const;
    uint8_t IsNegotOnly() const;

    uint32_t CalculateBufferSize() const;
    uint32_t PackItUp(ZAN_Buffer** buffer, ZAN_BufferPool* pool);
    int UnPack(const ZAN_Buffer* buffer);

    bool is_allocated() const;

    static bool CreateMemoryPools();
    static void DestroyMemoryPools();

    static ZAN_CmdPool* m_pCmdPool;
    static ZAN_NegotPool* m_pNegotPool;

    uint32_t m_nLength = 0;
    uint8_t m_bHasContent = 0;
    uint8_t m_nVersion = 0;
    uint8_t m_nBitmask = 0;
    uint32_t m_nSenderId = 0;
    uint32_t m_nDestination = 0;
    // Unsigned, so the upstream bit must be tested as 0x80: StatusUpstream, 0x97, reads here as
    // 151, not as a negative number.
    uint8_t m_nBroadcast = 0; // address type
    // Goes with address types whose low four bits are 10, for example 0x3A, since 0x3A & 0x0F is
    // 10.
    uint32_t* m_pGroupList = nullptr;
    int64_t m_nDate = 0;
    uint32_t m_nTime = 0;
    uint32_t m_nKey = 0;
    uint16_t m_nCommandCount = 0;
    ZAN_Cmd* m_pFirstCommand = nullptr;
    uint16_t m_nNegotCount = 0;
    ZAN_Negot* m_pFirstNegot = nullptr;
    uint32_t m_nArrivalId = 0;
    // First, last and count describe one chain and must change together.
    ZAN_Cmd* m_pLastCommand = nullptr;
    ZAN_Negot* m_pLastNegot = nullptr;
    ZAN_Packet* m_pNext = nullptr;
    // Has no default here, unlike the other fields.
    uint32_t m_nMarker;

private:
    void appendNegot(ZAN_Negot* negot);
    void appendCommand(ZAN_Cmd* command);
};

class ZAN_BufferPool
{
public:
    ZAN_BufferPool(uint32_t mark, uint32_t step);
    ~ZAN_BufferPool();

    ZAN_Buffer* new_buffer(uint32_t size);
    ZAN_Buffer* copy_buffer(const ZAN_Buffer* buffer);
    void free_buffer(ZAN_Buffer* buffer);

    uint32_t m_nMark;
    uint32_t m_nStep;
    uint32_t m_nCount = 0;
};

class ZAN_PacketPool
{
public:
    ZAN_PacketPool(uint32_t mark, uint32_t step);
    ~ZAN_PacketPool();

    ZAN_Packet* new_packet();
    ZAN_Packet* new_packet(const ZAN_Packet* source);
    // Takes the address of the caller's pointer, so it can change that pointer; free_buffer
    // cannot.
    void free_packet(ZAN_Packet** packet);

    uint32_t m_nMark;
    uint32_t m_nStep;
    uint32_t m_nCount = 0;
};

// The process-wide buffer and packet pools, shared by every engine; the
// first engine to start creates them.
struct ZAN_Pools
{
    static ZAN_BufferPool* buffers;
    static ZAN_PacketPool* packets;
};
