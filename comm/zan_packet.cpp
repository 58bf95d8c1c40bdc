/*
 * Builds, copies, serializes and parses packets made of a command list and a handshake record
 * list, and provides the pools that allocate and count packets and buffers. A packet owns its
 * records, its group list and the packets chained behind it, and Reset releases them all. The
 * append helpers keep lists, counts and bitmask in step; sizing, packing and the queries then rely
 * on the bitmask to tell which sections exist. CalculateBufferSize, PackItUp and UnPack share one
 * layout: header, counted commands, counted negots, and a trailer repeating the total length. A
 * change to one of them has to be made in all three.
 */
#include "zan_packet.h"

#include "zan_buffer.h"
#include "zan_cmd.h"
#include "zan_log.h"
#include "zan_negot.h"
#include "zan_wire.h"
#include "zan_protocol.h"

#include <cstring>
#include <new>

namespace Cmd = ZAN_EngineCmd;

using namespace zanwire;

// Both record pools are shared by all packets and made on first need. They may be null during
// shut-down, when Reset deletes the records directly instead.
ZAN_CmdPool* ZAN_Packet::m_pCmdPool = nullptr;
ZAN_NegotPool* ZAN_Packet::m_pNegotPool = nullptr;
ZAN_BufferPool* ZAN_Pools::buffers = nullptr;
ZAN_PacketPool* ZAN_Pools::packets = nullptr;

namespace {

// Element 0 holds the number of entries that follow, so a list of 3 takes 4 words. Null comes back
// for a missing or empty list, and also when memory runs out.
uint32_t* copyGroupList(const uint32_t* list)
{
    if (!list || list[0] == 0)
        return nullptr;
    auto* copy = new (std::nothrow) uint32_t[size_t(list[0]) + 1];
    if (copy)
        std::memcpy(copy, list, (size_t(list[0]) + 1) * sizeof(uint32_t));
    return copy;
}

} // namespace

// ---------------------------------------------------------------- ZAN_Packet

ZAN_Packet::ZAN_Packet()
    : m_nMarker(ZAN_MarkerFree)
{
}

ZAN_Packet::~ZAN_Packet()
{
    Reset();
}

bool ZAN_Packet::is_allocated() const
{
    return m_nMarker == ZAN_MarkerInUse;
}

// Can be called repeatedly: a pool that exists is kept, and a call after a partial failure creates
// only the missing one.
bool ZAN_Packet::CreateMemoryPools()
{
    if (!m_pCmdPool)
        m_pCmdPool = new (std::nothrow) ZAN_CmdPool(100, 100);
    if (!m_pNegotPool)
        m_pNegotPool = new (std::nothrow) ZAN_NegotPool(100, 100);
    return m_pCmdPool && m_pNegotPool;
}

// Each pool reports records still live as it is deleted. The pointers are cleared so that packets
// outliving the pools take the direct delete path in Reset.
void ZAN_Packet::DestroyMemoryPools()
{
    delete m_pCmdPool;
    m_pCmdPool = nullptr;
    delete m_pNegotPool;
    m_pNegotPool = nullptr;
}

// Returns the packet to an empty state, releasing all it owns. The marker, date, time and length
// keep their values, so a pooled packet still counts as allocated afterwards.
void ZAN_Packet::Reset()
{
    while (m_pFirstCommand) {
        ZAN_Cmd* command = m_pFirstCommand;
        // The link is read before the command is freed, as it is gone afterwards.
        m_pFirstCommand = command->m_pNext;
        if (m_pCmdPool)
            m_pCmdPool->free_command(command);
        else
            delete command;
    }
    while (m_pFirstNegot) {
        ZAN_Negot* negot = m_pFirstNegot;
        m_pFirstNegot = negot->m_pNext;
        if (m_pNegotPool)
            m_pNegotPool->free_negot(&negot);
        else
            delete negot;
    }
    m_pLastCommand = nullptr;
    m_pLastNegot = nullptr;
    m_nCommandCount = 0;
    m_nNegotCount = 0;
    // The chain is detached before it is released, so this packet no longer points at packets
    // being deleted.
    if (m_pNext) {
        ZAN_Packet* chain = m_pNext;
        m_pNext = nullptr;
        if (ZAN_Pools::packets) {
            ZAN_Pools::packets->free_packet(&chain);
        } else {
            // No pool left (shut-down): the chain still belongs to this packet.
            while (chain) {
                ZAN_Packet* next = chain->m_pNext;
                // Cleared before the delete, because the destructor calls Reset, which would
                // otherwise release the rest of the chain that this loop still walks.
                chain->m_pNext = nullptr;
                delete chain;
                chain = next;
            }
        }
    }
    m_nArrivalId = 0;
    m_bHasContent = 0;
    m_nBitmask = 0;
    m_nSenderId = 0;
    m_nDestination = 0;
    m_nBroadcast = 0;
    m_nVersion = ZAN_CommVersion;
    delete[] m_pGroupList;
    m_pGroupList = nullptr;
}

void ZAN_Packet::InitThisPacketTo(uint32_t destination, uint8_t type, const uint32_t* groupList, uint32_t sender,
                                  int64_t date, uint32_t time)
{
    // Drops earlier records, so commands and negots have to be added after this call. It also
    // frees the packet's own group list before the copy below, so groupList must not point to that
    // list.
    Reset();
    m_nDestination = destination;
    m_nBroadcast = type;
    m_nSenderId = sender;
    m_nDate = date;
    m_nTime = time;
    m_pGroupList = copyGroupList(groupList);
}

// Links a command at the tail, which keeps the sending order equal to the order of adding. The
// command must not be in a list yet, and from here on the packet owns it.
void ZAN_Packet::appendCommand(ZAN_Cmd* command)
{
    if (m_pLastCommand)
        m_pLastCommand->m_pNext = command;
    else
        m_pFirstCommand = command;
    m_pLastCommand = command;
    ++m_nCommandCount;
    m_bHasContent = 1;
    // PackItUp and CalculateBufferSize skip the whole command section unless this bit is set.
    m_nBitmask |= ZAN_HasCommands;
}

// The same bookkeeping as appendCommand, for the negot list and its own bit.
void ZAN_Packet::appendNegot(ZAN_Negot* negot)
{
    if (m_pLastNegot)
        m_pLastNegot->m_pNext = negot;
    else
        m_pFirstNegot = negot;
    m_pLastNegot = negot;
    ++m_nNegotCount;
    m_bHasContent = 1;
    m_nBitmask |= ZAN_HasNegots;
}

// The command returned is already linked into the packet and owned by it. A caller that fails to
// fill it must take it out with RemoveCommand, not delete it.
ZAN_Cmd* ZAN_Packet::NewCommand()
{
    if (!m_pCmdPool && !CreateMemoryPools())
        return nullptr;
    ZAN_Cmd* command = m_pCmdPool->new_command();
    if (command)
        appendCommand(command);
    return command;
}

ZAN_Cmd* ZAN_Packet::AddCommand(const ZAN_Cmd* source)
{
    // An incomplete command stays incomplete: a copy must not make it sendable.
    if (!source || source->SetterFailed())
        return nullptr;
    ZAN_Cmd* command = NewCommand();
    if (!command)
        return nullptr;
    command->m_nCommand = source->m_nCommand;
    // Each mask bit stands for one kind of value. The setter comes first in each line so that it
    // runs regardless, while the trailing "&& copied" preserves an earlier failure.
    bool copied = true;
    if (source->m_nMask & 0x01)
        copied = command->SetShorts(source->m_nNumShorts, source->m_pShorts) && copied;
    if (source->m_nMask & 0x02)
        copied = command->SetLongs(source->m_nNumLongs, source->m_pLongs) && copied;
    if (source->m_nMask & 0x04)
        copied = command->SetLong64s(source->m_nNumLong64s, source->m_pLong64s) && copied;
    if (source->m_nMask & 0x08)
        copied = command->SetFloats(source->m_nNumFloats, source->m_pFloats) && copied;
    if (source->m_nMask & 0x10)
        copied = command->SetDoubles(source->m_nNumDoubles, source->m_pDoubles) && copied;
    if (source->m_nMask & 0x20)
        copied = command->SetBuffers(source->m_nNumBuffers, source->m_pBufferData, source->m_pBufferSizes) && copied;
    if (!copied) {
        // A partial copy must never be sent.
        RemoveCommand(command);
        return nullptr;
    }
    // Keep the mask as it was, including a kind present with no items.
    command->m_nMask = source->m_nMask;
    return command;
}

// Matches by address, not by command number, and frees the command found, so the caller's pointer
// is dead once this returns true. False means it was not in this packet and nothing was freed.
bool ZAN_Packet::RemoveCommand(ZAN_Cmd* command)
{
    ZAN_Cmd* previous = nullptr;
    for (ZAN_Cmd* c = m_pFirstCommand; c; previous = c, c = c->m_pNext) {
        if (c != command)
            continue;
        if (previous)
            previous->m_pNext = c->m_pNext;
        else
            m_pFirstCommand = c->m_pNext;
        // Removing the tail makes its predecessor the new tail, or null when it was the only
        // command, so the next append starts a fresh list.
        if (m_pLastCommand == c)
            m_pLastCommand = previous;
        c->m_pNext = nullptr;
        if (m_pCmdPool)
            m_pCmdPool->free_command(c);
        else
            delete c;
        // Once the last command is gone the bit goes too, and PackItUp leaves the section out
        // instead of writing a count of zero.
        if (--m_nCommandCount == 0)
            m_nBitmask &= ~ZAN_HasCommands;
        return true;
    }
    return false;
}

ZAN_Negot* ZAN_Packet::NewNegot()
{
    if (!m_pNegotPool && !CreateMemoryPools())
        return nullptr;
    ZAN_Negot* negot = m_pNegotPool->new_negot();
    if (negot)
        appendNegot(negot);
    return negot;
}

// Copies flags and values only. The link belongs to the new list, and the length is worked out
// again by Pack.
ZAN_Negot* ZAN_Packet::AddNegot(const ZAN_Negot* source)
{
    ZAN_Negot* negot = source ? NewNegot() : nullptr;
    if (negot) {
        negot->m_nFlags = source->m_nFlags;
        negot->m_nHelloValue = source->m_nHelloValue;
        negot->m_nReplyValue1 = source->m_nReplyValue1;
        negot->m_nReplyValue2 = source->m_nReplyValue2;
    }
    return negot;
}

// Adds a separate record on every call and does not merge with one already there; hello followed
// by reply gives two negots.
ZAN_Negot* ZAN_Packet::SetNegotHello(uint32_t value)
{
    ZAN_Negot* negot = NewNegot();
    if (negot) {
        negot->m_nFlags |= ZAN_NEGOT_HELLO;
        negot->m_nHelloValue = value;
    }
    return negot;
}

ZAN_Negot* ZAN_Packet::SetNegotReply(uint32_t value1, uint32_t value2)
{
    ZAN_Negot* negot = NewNegot();
    if (negot) {
        negot->m_nFlags |= ZAN_NEGOT_REPLY;
        negot->m_nReplyValue1 = value1;
        negot->m_nReplyValue2 = value2;
    }
    return negot;
}

// An acknowledgement has no values, so it packs into 3 bytes.
ZAN_Negot* ZAN_Packet::SetNegotAck()
{
    ZAN_Negot* negot = NewNegot();
    if (negot)
        negot->m_nFlags |= ZAN_NEGOT_ACK;
    return negot;
}

ZAN_Negot* ZAN_Packet::SetNegotNack()
{
    ZAN_Negot* negot = NewNegot();
    if (negot)
        negot->m_nFlags |= ZAN_NEGOT_NACK;
    return negot;
}

uint16_t ZAN_Packet::HasCommands() const
{
    return (m_nBitmask & ZAN_HasCommands) ? m_nCommandCount : 0;
}

uint16_t ZAN_Packet::HasNegots() const
{
    return (m_nBitmask & ZAN_HasNegots) ? m_nNegotCount : 0;
}

// Returns the first match in list order; later commands with the same number are not reported.
ZAN_Cmd* ZAN_Packet::HasTheCommand(uint16_t number) const
{
    if (!(m_nBitmask & ZAN_HasCommands))
        return nullptr;
    for (ZAN_Cmd* c = m_pFirstCommand; c; c = c->m_pNext) {
        if (c->m_nCommand == number)
            return c;
    }
    return nullptr;
}

bool ZAN_Packet::HasNegotHello(uint32_t* value) const
{
    return (m_nBitmask & ZAN_HasNegots) && GetNegotHello(value);
}

bool ZAN_Packet::HasNegotReply() const
{
    return (m_nBitmask & ZAN_HasNegots) && GetNegotReply();
}

// Finds the first record with the HELLO flag, which may carry other flags too. value is written
// only on a match, so the caller's variable keeps its content when null is returned.
ZAN_Negot* ZAN_Packet::GetNegotHello(uint32_t* value) const
{
    for (ZAN_Negot* n = m_pFirstNegot; n; n = n->m_pNext) {
        if (n->m_nFlags & ZAN_NEGOT_HELLO) {
            if (value)
                *value = n->m_nHelloValue;
            return n;
        }
    }
    return nullptr;
}

// Either output pointer may be null when the caller wants only the record or one of the values.
ZAN_Negot* ZAN_Packet::GetNegotReply(uint32_t* value1, uint32_t* value2) const
{
    for (ZAN_Negot* n = m_pFirstNegot; n; n = n->m_pNext) {
        if (n->m_nFlags & ZAN_NEGOT_REPLY) {
            if (value1)
                *value1 = n->m_nReplyValue1;
            if (value2)
                *value2 = n->m_nReplyValue2;
            return n;
        }
    }
    return nullptr;
}

ZAN_Negot* ZAN_Packet::GetNegotNack() const
{
    for (ZAN_Negot* n = m_pFirstNegot; n; n = n->m_pNext) {
        if (n->m_nFlags & ZAN_NEGOT_NACK)
            return n;
    }
    return nullptr;
}

// Both halves of a pair must be present: a hello travels with a Heartbeat command and a reply with
// an Ack command. A hello beside an Ack alone does not qualify.
bool ZAN_Packet::IsHandshake() const
{
    return (HasNegotHello() && HasTheCommand(Cmd::Heartbeat)) || (HasNegotReply() && HasTheCommand(Cmd::Ack));
}

// Exactly one command and no negot, so a handshake packet is not taken for a heartbeat. An Ack
// command counts as well.
bool ZAN_Packet::IsHeartbeat() const
{
    if (!(m_nBitmask & ZAN_HasCommands) || m_nCommandCount != 1 || m_nNegotCount != 0 || !m_pFirstCommand)
        return false;
    return m_pFirstCommand->m_nCommand == Cmd::Heartbeat || m_pFirstCommand->m_nCommand == Cmd::Ack;
}

// Answers the flags of the single record, so a packet holding just the record from SetNegotNack
// gives 0x20. Zero means that the packet holds something else or that the record has no flags.
uint8_t ZAN_Packet::IsNegotOnly() const
{
    if (m_nCommandCount != 0 || m_nNegotCount != 1 || !m_pFirstNegot)
        return 0;
    return m_pFirstNegot->m_nFlags;
}

// Must count exactly what PackItUp writes, since the result goes into both header and trailer. A
// single hello negot adds 2 for the count, 7 for the record and 4 for the trailer, 13 bytes beyond
// the header.
uint32_t ZAN_Packet::CalculateBufferSize() const
{
    // Summed in 64 bits so that large commands cannot wrap the total to a small size. The cap at
    // the end also leaves room for PackItUp to add its spare byte without overflow.
    uint64_t size = ZAN_HeaderSize(m_nVersion);
    // Only versions 7 and up have room for a group list in the header.
    if (m_nVersion >= ZAN_Version::Numbered && ZAN_Address::isGroupList(m_nBroadcast))
        size += 4 + 4 * uint64_t(m_pGroupList ? m_pGroupList[0] : 0);
    if (m_nBitmask & ZAN_HasCommands) {
        size += 2;
        for (ZAN_Cmd* c = m_pFirstCommand; c; c = c->m_pNext)
            size += c->CalculateBufferSize();
    }
    if (m_nBitmask & ZAN_HasNegots) {
        size += 2;
        for (ZAN_Negot* n = m_pFirstNegot; n; n = n->m_pNext)
            size += n->CalculateBufferSize();
    }
    size += 4;
    return size > 0xFFFFFFF0u ? 0xFFFFFFF0u : uint32_t(size);
}

// Returns the number of bytes written, or 0 on failure. With *buffer null a buffer is created,
// from the pool if one is given, and handed to the caller; it stays in *buffer even if a later
// step fails, so the caller must release it either way. An existing buffer is reused and grown
// when too small.
uint32_t ZAN_Packet::PackItUp(ZAN_Buffer** buffer, ZAN_BufferPool* pool)
{
    if (!buffer) {
        ZAN_Comm_Error("***Error - NULL pointer passed into ZAN_Packet::Pack()\n", 0);
        return 0;
    }
    m_nLength = CalculateBufferSize();
    if (!*buffer) {
        *buffer = pool ? pool->new_buffer(m_nLength) : new (std::nothrow) ZAN_Buffer(m_nLength);
        if (!*buffer) {
            ZAN_Comm_Error("***Error - Reallocate Fail in ZAN_Packet::Pack()\n", 0);
            return 0;
        }
    }
    ZAN_Buffer* out = *buffer;
    // One spare byte at least, so every packed buffer can be terminated.
    if (out->m_nCapacity <= m_nLength && !out->Reallocate(m_nLength + 1)) {
        ZAN_Comm_Error("***Error - Reallocate Fail in ZAN_Packet::Pack()\n", 0);
        return 0;
    }
    out->m_nPosition = 0;
    out->InitHeader(m_nLength, m_nVersion, m_nBitmask, m_nKey);
    // The group list is passed under the same version rule that CalculateBufferSize uses to
    // reserve room for it.
    out->SetAddress(m_nSenderId, m_nDestination, m_nBroadcast, m_nVersion >= ZAN_Version::Numbered ? m_pGroupList : nullptr);
    out->SetDateTime(m_nDate, m_nTime);

    char* data = out->m_pData;
    uint32_t at = out->GetCommandStart();
    if (m_nBitmask & ZAN_HasCommands) {
        putU16(data + at, m_nCommandCount);
        at += 2;
        for (ZAN_Cmd* c = m_pFirstCommand; c; c = c->m_pNext) {
            // Each record reports its own size, which places the next one. Zero marks a failure
            // and stops the packing, leaving the buffer partly written.
            const uint32_t packed = c->Pack(data + at);
            if (packed == 0) {
                ZAN_Comm_Error("***Error!!! Packing failed for command\n", 0);
                return 0;
            }
            at += packed;
        }
    }
    if (m_nBitmask & ZAN_HasNegots) {
        putU16(data + at, m_nNegotCount);
        at += 2;
        for (ZAN_Negot* n = m_pFirstNegot; n; n = n->m_pNext) {
            const uint16_t packed = n->Pack(data + at);
            if (packed == 0) {
                ZAN_Comm_Error("***Error!!! Packing, failed for negot\n", 0);
                return 0;
            }
            at += packed;
        }
    }
    // The trailer holds the calculated length, while the buffer's length below is what was
    // actually written. UnPack refuses the packet if the two differ.
    putU32(data + at, m_nLength);
    at += 4;
    out->m_nLength = at;
    return at;
}

// Returns the packet's length on success, -1 for a missing buffer or refused header, and -2 for a
// bad body or lack of memory. After -2 the records read so far stay in the packet until its next
// Reset, so its content must not be used.
int ZAN_Packet::UnPack(const ZAN_Buffer* buffer)
{
    if (!buffer)
        return -1;
    // A received packet holds what its bytes say and nothing left from before.
    Reset();
    // Supplies the length and bitmask that steer the rest, which is why it has to follow Reset.
    // Zero stands for a refused header.
    const uint32_t start = buffer->InitPacketFromBuffer(this);
    if (start == 0)
        return -1;
    // Every walk below is bounded by the packet's own length, which the header
    // check has already held to the bytes present.
    const uint32_t limit = m_nLength;
    const char* data = buffer->m_pData;
    uint32_t at = start;
    if (m_nBitmask & ZAN_HasCommands) {
        if (limit - at < 2) {
            ZAN_Comm_Error("***Error!!! Unpacking, commands too long\n", 0);
            return -2;
        }
        const uint16_t count = getU16(data + at);
        at += 2;
        for (uint16_t i = 0; i < count; ++i) {
            // The command joins the packet before it is parsed, so the early returns below need no
            // cleanup: the packet frees it.
            ZAN_Cmd* command = NewCommand();
            if (!command)
                return -2;
            const uint32_t used = command->Unpack(data, at, limit);
            if (used == 0) {
                ZAN_Comm_Error("***Error!!! Unpacking, failed for command\n", 0);
                return -2;
            }
            if (used > limit - at) {
                ZAN_Comm_Error("***Error!!! Unpacking, commands too long\n", 0);
                return -2;
            }
            at += used;
        }
        // NewCommand has already counted each one, so this confirms the same number.
        m_nCommandCount = count;
    } else {
        m_nCommandCount = 0;
    }
    if (m_nBitmask & ZAN_HasNegots) {
        if (limit - at < 2) {
            ZAN_Comm_Error("***Error!!! Unpacking, negot packet too long\n", 0);
            return -2;
        }
        const uint16_t count = getU16(data + at);
        at += 2;
        for (uint16_t i = 0; i < count; ++i) {
            ZAN_Negot* negot = NewNegot();
            if (!negot)
                return -2;
            // The declared length drives the walk: a hello record of 7 bytes that declares 12
            // moves it on by 12.
            const uint16_t used = negot->Unpack(data, at, limit);
            if (used == 0 || used > limit - at) {
                ZAN_Comm_Error("***Error!!! Unpacking, negot packet too long\n", 0);
                return -2;
            }
            at += used;
        }
        m_nNegotCount = count;
    } else {
        m_nNegotCount = 0;
    }
    if (limit - at < 4) {
        ZAN_Comm_Error("***Error!!! Unpacking, but Sizes do not match, watch out\n", 0);
        return -2;
    }
    const uint32_t trailer = getU32(data + at);
    at += 4;
    // The walk must end exactly at the header's length and the trailer must repeat it. For a
    // length of 40 the records have to stop at offset 36 and the last 4 bytes must hold 40.
    if (at != m_nLength || trailer != m_nLength) {
        ZAN_Comm_Error("***Error!!! Unpacking, but Sizes do not match, watch out\n", 0);
        return -2;
    }
    return int(at);
}

// ------------------------------------------------------------ ZAN_BufferPool

ZAN_BufferPool::ZAN_BufferPool(uint32_t mark, uint32_t step)
    : m_nMark(mark), m_nStep(step)
{
}

ZAN_BufferPool::~ZAN_BufferPool()
{
    if (m_nCount != 0)
        ZAN_Comm_Errorf(0, "***Waring!!! Shutting down with %d buffers that were not freed. (Memory Leak?)\n",
                        int(m_nCount));
}

// Gives a buffer owned by the caller, to be returned through free_buffer so the count stays right.
// Null means that the object or its storage could not be allocated.
ZAN_Buffer* ZAN_BufferPool::new_buffer(uint32_t size)
{
    auto* buffer = new (std::nothrow) ZAN_Buffer(size);
    if (!buffer)
        return nullptr;
    // A missing data block is a failure only if bytes were asked for; a buffer of size 0 may have
    // none.
    if (size != 0 && !buffer->m_pData) {
        delete buffer;
        return nullptr;
    }
    buffer->m_nMarker = ZAN_MarkerInUse;
    ++m_nCount;
    // The mark rises a step with each warning, so a steady load does not repeat it for every
    // buffer.
    if (m_nCount > m_nMark) {
        m_nMark += m_nStep;
        ZAN_Comm_Errorf(0,
                        "***Warning!!! Number of Buffers at new maximum - now have %d buffers. (Memory Leak or new "
                        "Max Usage?)\n",
                        int(m_nCount));
    }
    ZAN_Comm_Errorf(5, " Allocate Buffer           (0x%lx)  Count: %d \n", (unsigned long)buffer, int(m_nCount));
    return buffer;
}

// Copies the filled bytes, length and read position, but not the link, so copying a queued buffer
// does not bring its followers along.
ZAN_Buffer* ZAN_BufferPool::copy_buffer(const ZAN_Buffer* buffer)
{
    if (!buffer)
        return nullptr;
    ZAN_Buffer* copy = new_buffer(buffer->m_nLength);
    if (!copy)
        return nullptr;
    if (buffer->m_nLength != 0 && buffer->m_pData)
        std::memcpy(copy->m_pData, buffer->m_pData, buffer->m_nLength);
    copy->m_nLength = buffer->m_nLength;
    copy->m_nPosition = buffer->m_nPosition;
    return copy;
}

void ZAN_BufferPool::free_buffer(ZAN_Buffer* buffer)
{
    // Iterative walk of the chain: a long send queue must not exhaust the stack.
    while (buffer) {
        // A buffer linked to itself is treated as the end of the chain; following that link would
        // touch it again after its delete.
        ZAN_Buffer* next = buffer->m_pNext == buffer ? nullptr : buffer->m_pNext;
        buffer->m_pNext = nullptr;
        --m_nCount;
        ZAN_Comm_Errorf(5, "        Free buffer        (0x%lx) Count: %d \n", (unsigned long)buffer, int(m_nCount));
        delete buffer;
        buffer = next;
    }
}

// ------------------------------------------------------------ ZAN_PacketPool

ZAN_PacketPool::ZAN_PacketPool(uint32_t mark, uint32_t step)
    : m_nMark(mark), m_nStep(step)
{
    // A failure here is not fatal, as NewCommand and NewNegot try again when their pool is
    // missing.
    ZAN_Packet::CreateMemoryPools();
}

ZAN_PacketPool::~ZAN_PacketPool()
{
    if (m_nCount != 0)
        ZAN_Comm_Errorf(0, "***Waring!!! Shutting down with %d Packets that were not freed. (Memory Leak?)\n",
                        int(m_nCount));
}

ZAN_Packet* ZAN_PacketPool::new_packet()
{
    auto* packet = new (std::nothrow) ZAN_Packet;
    if (!packet)
        return nullptr;
    packet->Reset();
    packet->m_nMarker = ZAN_MarkerInUse;
    ++m_nCount;
    if (m_nCount > m_nMark) {
        m_nMark += m_nStep;
        ZAN_Comm_Errorf(0,
                        "***Warning!!! Number of Packets at new maximum - now have %d Packets. (Memory Leak or new "
                        "Max Usage?)\n",
                        int(m_nCount));
    }
    ZAN_Comm_Errorf(5, " Allocate Packet           (0x%lx)  Count: %d \n", (unsigned long)packet, int(m_nCount));
    return packet;
}

// Makes a deep copy that shares no records with the source, or returns null if any record cannot
// be copied. A command whose setter failed therefore fails the whole copy. A null source gives an
// empty packet, and the source's chain is not followed.
ZAN_Packet* ZAN_PacketPool::new_packet(const ZAN_Packet* source)
{
    ZAN_Packet* packet = new_packet();
    if (!packet || !source)
        return packet;
    for (const ZAN_Cmd* c = source->m_pFirstCommand; c; c = c->m_pNext) {
        if (!packet->AddCommand(c)) {
            // Releases the records copied so far together with the packet.
            free_packet(&packet);
            return nullptr;
        }
    }
    for (const ZAN_Negot* n = source->m_pFirstNegot; n; n = n->m_pNext) {
        if (!packet->AddNegot(n)) {
            free_packet(&packet);
            return nullptr;
        }
    }
    // Set after the records are added, because appending them writes the content flag and the
    // bitmask, which here take the source's values.
    packet->m_nArrivalId = source->m_nArrivalId;
    packet->m_bHasContent = source->m_bHasContent;
    packet->m_nSenderId = source->m_nSenderId;
    packet->m_nDestination = source->m_nDestination;
    packet->m_nBroadcast = source->m_nBroadcast;
    packet->m_nBitmask = source->m_nBitmask;
    packet->m_nDate = source->m_nDate;
    packet->m_nTime = source->m_nTime;
    packet->m_nLength = source->m_nLength;
    // A copy waiting in a pending queue must still reach its group.
    packet->m_pGroupList = copyGroupList(source->m_pGroupList);
    return packet;
}

// Frees the packet and everything chained behind it, then nulls the caller's pointer. To free just
// one packet of a queue, clear its m_pNext first.
void ZAN_PacketPool::free_packet(ZAN_Packet** packet)
{
    if (!packet)
        return;
    ZAN_Packet* p = *packet;
    while (p) {
        ZAN_Packet* next = p->m_pNext;
        // Unlinked before Reset, which would otherwise call back into this function for the rest
        // of the chain, nesting once per packet and freeing what this loop is about to visit.
        p->m_pNext = nullptr;
        p->Reset();
        --m_nCount;
        ZAN_Comm_Errorf(5, "        Free_Packet         (0x%lx) Count: %d \n", (unsigned long)p, int(m_nCount));
        delete p;
        p = next;
    }
    *packet = nullptr;
}
