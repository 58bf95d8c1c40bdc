/*
 * Packs, unpacks and counts handshake records. On the wire a record is a 2-byte length, a flags
 * byte, then the values its flags announce, HELLO before REPLY. Pack and Unpack must keep that
 * same order, and CalculateBufferSizeFor must agree with both. The pool keeps only a count of live
 * records and no list of them, so each owner has to hand its records back.
 */
#include "zan_negot.h"

#include "zan_log.h"
#include "zan_wire.h"

#include <new>

using namespace zanwire;

void ZAN_Negot::Reset()
{
    m_nLength = 0;
    m_nFlags = 0;
    m_nHelloValue = 0;
    m_nReplyValue1 = 0;
    m_nReplyValue2 = 0;
}

uint16_t ZAN_Negot::CalculateBufferSize() const
{
    return CalculateBufferSizeFor(m_nFlags);
}

uint16_t ZAN_Negot::CalculateBufferSizeFor(uint8_t flags)
{
    // HELLO is bit 1 and REPLY bit 2, so the low two bits count the 4-byte values: HELLO gives 7,
    // REPLY 11, both 15, and ACK alone 3.
    return uint16_t(3 + 4 * (flags & 0x03));
}

uint16_t ZAN_Negot::Pack(char* dest)
{
    uint32_t at = 3;
    dest[2] = char(m_nFlags);
    if (m_nFlags & ZAN_NEGOT_HELLO) {
        putU32(dest + at, m_nHelloValue);
        at += 4;
    }
    if (m_nFlags & ZAN_NEGOT_REPLY) {
        putU32(dest + at, m_nReplyValue1);
        putU32(dest + at + 4, m_nReplyValue2);
        at += 8;
    }
    m_nLength = uint16_t(at);
    putU16(dest, m_nLength);
    return m_nLength;
}

uint16_t ZAN_Negot::Unpack(const char* data, uint32_t offset, uint32_t limit)
{
    // offset is compared first because the unsigned subtraction would wrap if it lay beyond limit.
    if (offset >= limit || limit - offset < 2)
        return 0;
    const uint16_t length = getU16(data + offset);
    if (length > limit - offset)
        return 0;
    // A length shorter than its flags call for would have the values read
    // past the record's own end (and one below 3 would stall the walk). A
    // longer one is the sender's: the caller advances by it, and nothing is
    // read beyond it, which the check above holds to the bytes present.
    if (length < 3)
        return 0;
    const uint8_t flags = uint8_t(data[offset + 2]);
    if (length < CalculateBufferSizeFor(flags))
        return 0;
    // Fields change only after every check has passed, so a refused record leaves the object as it
    // was.
    m_nLength = length;
    m_nFlags = flags;
    uint32_t at = offset + 3;
    if (flags & ZAN_NEGOT_HELLO) {
        m_nHelloValue = getU32(data + at);
        at += 4;
    }
    if (flags & ZAN_NEGOT_REPLY) {
        m_nReplyValue1 = getU32(data + at);
        m_nReplyValue2 = getU32(data + at + 4);
    }
    return length;
}

ZAN_NegotPool::~ZAN_NegotPool()
{
    if (m_nCount != 0)
        ZAN_Comm_Errorf(0, "***Waring!!! Shutting down with %d Negots that were not freed. (Memory Leak?)\n",
                        int(m_nCount));
}

ZAN_Negot* ZAN_NegotPool::new_negot()
{
    auto* negot = new (std::nothrow) ZAN_Negot;
    if (!negot)
        return nullptr;
    negot->m_nMarker = 0x1234;
    ++m_nCount;
    // With mark and step at 100, the 101st live record warns and moves the mark to 200; the next
    // warning comes at 201.
    if (m_nCount > m_nMark) {
        m_nMark += m_nStep;
        ZAN_Comm_Errorf(0,
                        "***Warning!!! Number of Negots at new maximum - now have %d Negots. (Memory Leak or new "
                        "Max Usage?)\n",
                        int(m_nCount));
    }
    ZAN_Comm_Errorf(5, " Allocate Negot            (0x%lx)  Count: %d \n", (unsigned long)negot, int(m_nCount));
    return negot;
}

// Frees one record and does not follow m_pNext, so a caller walking a list must read the link
// first.
void ZAN_NegotPool::free_negot(ZAN_Negot** negot)
{
    if (!negot || !*negot)
        return;
    (*negot)->Reset();
    --m_nCount;
    ZAN_Comm_Errorf(5, "        Free_negot        (0x%lx) Count: %d \n", (unsigned long)*negot, int(m_nCount));
    delete *negot;
}
