#pragma once

// A handshake record ("negot"): hello, reply, acknowledgement and NACK.

#include <cstdint>

constexpr uint8_t ZAN_NEGOT_HELLO = 0x01;
constexpr uint8_t ZAN_NEGOT_REPLY = 0x02;
constexpr uint8_t ZAN_NEGOT_ACK = 0x10;
constexpr uint8_t ZAN_NEGOT_NACK = 0x20;

class ZAN_Negot
{
public:
    ZAN_Negot() = default;
    ~ZAN_Negot() = default;

    void Reset();
    uint16_t CalculateBufferSize() const;
    // The wire size the flags call for: 3, plus 4 with HELLO, plus 8 with REPLY.
    static uint16_t CalculateBufferSizeFor(uint8_t flags);
    uint16_t Pack(char* dest);
    // Answers the record's declared length (the caller advances by it), 0
    // when refused: fewer than 2 bytes left, a length beyond them, or one
    // shorter than the flags call for.
    uint16_t Unpack(const char* data, uint32_t offset, uint32_t limit);
    bool is_allocated() const { return m_nMarker == 0x1234; }

    uint16_t m_nLength = 0;
    uint8_t m_nFlags = 0;
    uint32_t m_nHelloValue = 0;
    uint32_t m_nReplyValue1 = 0;
    uint32_t m_nReplyValue2 = 0;
    ZAN_Negot* m_pNext = nullptr;
    uint32_t m_nMarker = 0x9876;
};

class ZAN_NegotPool
{
public:
    ZAN_NegotPool(uint32_t mark, uint32_t step) : m_nMark(mark), m_nStep(step) {}
    ~ZAN_NegotPool();

    ZAN_Negot* new_negot();
    void free_negot(ZAN_Negot** negot);

    uint32_t m_nMark;
    uint32_t m_nStep;
    uint32_t m_nCount = 0;
};
