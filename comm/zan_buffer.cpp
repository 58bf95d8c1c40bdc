/*
 * Keeps one packet as a flat byte array and reads and writes its header fields at offsets chosen
 * by the version byte at offset 8. The free functions trust their pointer, while the field
 * accessors of the class first check that the storage holds a full 66-byte header and otherwise
 * answer 0 or do nothing. When building a packet, InitHeader has to run first, because it writes
 * the version from which SetAddress, SetDateTime and the other setters work out their offsets. On
 * receipt, InitPacketFromBuffer checks the header against the bytes held, copies it into a
 * ZAN_Packet and answers where the body starts.
 */
#include "zan_buffer.h"

#include "zan_log.h"
#include "zan_packet.h"
#include "zan_wire.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

using namespace zanwire;

namespace {

// Offsets of the version 3 to 6 layout; from version 7 the fields from the
// sender id on sit 5 bytes later.
constexpr uint32_t kOffSender = 10;
constexpr uint32_t kOffDestination = 14;
constexpr uint32_t kOffType = 18;
constexpr uint32_t kOffDate = 19;
constexpr uint32_t kOffTime = 27;
constexpr uint32_t kOffChecksum = 31;
constexpr uint32_t kOffLastCrc = 49;
// The two key offsets are absolute and take no shift. Each follows the 2-byte last CRC: 49 + 2 =
// 51 in version 6, and 49 + 5 + 2 = 56 from version 7.
constexpr uint32_t kOffKeyV6 = 51;
constexpr uint32_t kOffKeyV7 = 56;
// This byte and the 32-bit command start after it, offsets 10 to 14, are the 5 bytes that push the
// sender id from 10 to 15 in version 7.
constexpr uint32_t kOffHeaderEnd = 10;
constexpr uint32_t kOffCommandStart = 11;
// Present from version 7 only, so also unshifted: 2 bytes here and 4 at 62 end the header at 66.
constexpr uint32_t kOffPacketNumber = 60;
constexpr uint32_t kOffSigAck = 62;

uint32_t versionShift(const char* buf) { return uint8_t(buf[8]) >= ZAN_Version::Numbered ? 5 : 0; }

} // namespace

uint32_t ZAN_HeaderSize(int version)
{
    return version >= ZAN_Version::Numbered ? ZAN_HeaderEndV7 : version == ZAN_Version::KeyInHeader ? 55 : 51;
}

uint8_t GetBufVersion(const char* buf) { return uint8_t(buf[8]); }
void SetBufVersion(char* buf, uint8_t version) { buf[8] = char(version); }
uint8_t GetBufBitmask(const char* buf) { return uint8_t(buf[9]); }
void SetBufBitmask(char* buf, uint8_t bitmask) { buf[9] = char(bitmask); }

uint32_t GetBufHeaderEnd(const char* buf)
{
    const uint8_t version = GetBufVersion(buf);
    if (version < ZAN_Version::KeyInHeader)
        return 51;
    if (version == ZAN_Version::KeyInHeader)
        return 55;
    // Taken as it stands in the packet, so it can be anything from 0 to 255; InitPacketFromBuffer
    // accepts only 66.
    return uint8_t(buf[kOffHeaderEnd]);
}

uint32_t GetBufCommandStart(const char* buf)
{
    const uint8_t version = GetBufVersion(buf);
    if (version < ZAN_Version::KeyInHeader)
        return 51;
    if (version == ZAN_Version::KeyInHeader)
        return 55;
    // A full 32-bit value from the packet, not checked here: compare it with the packet length
    // before using it as an offset.
    return getU32(buf + kOffCommandStart);
}

uint8_t GetBufBroadcast(const char* buf) { return uint8_t(buf[kOffType + versionShift(buf)]); }
void SetBufBroadcast(char* buf, uint8_t type) { buf[kOffType + versionShift(buf)] = char(type); }

// Answers 0 when the packet has no group list or its version is below 7; otherwise the list begins
// right at the header end.
uint32_t GetBufGroupBroadcastStart(const char* buf)
{
    if (GetBufVersion(buf) < ZAN_Version::Numbered || !ZAN_Address::isGroupList(GetBufBroadcast(buf)))
        return 0;
    return uint8_t(buf[kOffHeaderEnd]);
}

uint16_t GetBufChecksum(const char* buf) { return getU16(buf + kOffChecksum + versionShift(buf)); }
void SetBufChecksum(char* buf, uint16_t checksum) { putU16(buf + kOffChecksum + versionShift(buf), checksum); }

// The result is the flag byte of the single negot, not a plain yes, so a negot whose flag byte is
// 0 reads the same as a packet that fails the test.
uint8_t IsBufNegotOnly(const char* buf, uint32_t length)
{
    if (!buf || length < ZAN_HeaderEndV7 || GetBufVersion(buf) < ZAN_Version::Numbered)
        return 0;
    // Only the two low bits are compared, so the encrypted bit does not matter: 0x0A & 0x03 is
    // 0x02 and passes.
    if ((GetBufBitmask(buf) & 0x03) != ZAN_HasNegots || GetBufBroadcast(buf) != 0)
        return 0;
    const uint32_t start = GetBufCommandStart(buf);
    // The count and the flag byte come from the wire: both must lie inside the packet.
    if (start > length || length - start < 5)
        return 0;
    if (getU16(buf + start) != 1)
        return 0;
    return uint8_t(buf[start + 4]);
}

// Storage is zeroed and at least 2048 bytes, so a request for 100 gets 2048. Size 0 or a failed
// allocation leaves m_pData null and the capacity 0, which the accessors treat as no header.
ZAN_Buffer::ZAN_Buffer(uint32_t size)
{
    if (size == 0)
        return;
    const uint32_t capacity = std::max(size, ZAN_MinBufferCapacity);
    m_pData = static_cast<char*>(std::calloc(capacity, 1));
    if (m_pData)
        m_nCapacity = capacity;
}

ZAN_Buffer::~ZAN_Buffer()
{
    std::free(m_pData);
}

// Grows but never shrinks, except that size 0 frees the storage. Growing may move the block, so
// pointers into the old m_pData must not be kept, and the added bytes are not zeroed. m_nLength
// and m_nPosition stay as they were.
bool ZAN_Buffer::Reallocate(uint32_t size)
{
    if (size == 0) {
        std::free(m_pData);
        m_pData = nullptr;
        m_nCapacity = 0;
        return true;
    }
    const uint32_t wanted = std::max(size, ZAN_MinBufferCapacity);
    if (wanted <= m_nCapacity)
        return true;
    char* grown = static_cast<char*>(std::realloc(m_pData, wanted));
    if (!grown) {
        // A failed realloc leaves the old block allocated; it is freed here, so on false the old
        // contents are gone too.
        std::free(m_pData);
        m_pData = nullptr;
        m_nCapacity = 0;
        return false;
    }
    m_pData = grown;
    m_nCapacity = wanted;
    return true;
}

uint32_t ZAN_Buffer::GetCommandStart() const { return hasHeader() ? GetBufCommandStart(m_pData) : 0; }
uint8_t ZAN_Buffer::GetBroadcast() const { return hasHeader() ? GetBufBroadcast(m_pData) : 0; }

void ZAN_Buffer::SetBroadcast(uint8_t type)
{
    if (hasHeader())
        SetBufBroadcast(m_pData, type);
}

uint16_t ZAN_Buffer::GetThisChecksum() const { return hasHeader() ? GetBufChecksum(m_pData) : 0; }

void ZAN_Buffer::SetThisChecksum(uint16_t checksum)
{
    if (hasHeader())
        SetBufChecksum(m_pData, checksum);
}

uint16_t ZAN_Buffer::GetLastCRC() const { return hasHeader() ? getU16(m_pData + kOffLastCrc + shift()) : 0; }

void ZAN_Buffer::SetLastCRC(uint16_t checksum)
{
    if (hasHeader())
        putU16(m_pData + kOffLastCrc + shift(), checksum);
}

uint32_t ZAN_Buffer::GetEncryptKey() const
{
    if (!hasHeader() || GetVersion() < ZAN_Version::KeyInHeader)
        return 0;
    return getU32(m_pData + (GetVersion() >= ZAN_Version::Numbered ? kOffKeyV7 : kOffKeyV6));
}

void ZAN_Buffer::SetEncryptKey(uint32_t key)
{
    if (!hasHeader() || GetVersion() < ZAN_Version::KeyInHeader)
        return;
    putU32(m_pData + (GetVersion() >= ZAN_Version::Numbered ? kOffKeyV7 : kOffKeyV6), key);
}

uint16_t ZAN_Buffer::GetBufPacNum() const
{
    return hasHeader() && GetVersion() >= ZAN_Version::Numbered ? getU16(m_pData + kOffPacketNumber) : 0;
}

void ZAN_Buffer::SetBufPacNum(uint16_t number)
{
    if (hasHeader() && GetVersion() >= ZAN_Version::Numbered)
        putU16(m_pData + kOffPacketNumber, number);
}

uint32_t ZAN_Buffer::GetBufSigAck() const
{
    return hasHeader() && GetVersion() >= ZAN_Version::Numbered ? getU32(m_pData + kOffSigAck) : 0;
}

void ZAN_Buffer::SetBufSigAck(uint32_t signature)
{
    if (hasHeader() && GetVersion() >= ZAN_Version::Numbered)
        putU32(m_pData + kOffSigAck, signature);
}

// Checksum in the high half, packet number in the low: 0x1234 and 5 give 0x12340005. Below version
// 7 the low half is 0.
uint32_t ZAN_Buffer::GetThisSignature() const
{
    return (uint32_t(GetThisChecksum()) << 16) | GetBufPacNum();
}

uint8_t ZAN_Buffer::GetVersion() const { return m_pData && m_nCapacity > 9 ? GetBufVersion(m_pData) : 0; }

// Answers 0 below version 7, unlike GetBufHeaderEnd, which gives 51 or 55 there.
uint32_t ZAN_Buffer::GetHeaderEnd() const
{
    return hasHeader() && GetVersion() >= ZAN_Version::Numbered ? uint8_t(m_pData[kOffHeaderEnd]) : 0;
}

bool ZAN_Buffer::GetIsEncrypted() const
{
    return m_pData && m_nCapacity > 9 && (GetBufBitmask(m_pData) & ZAN_IsEncrypted);
}

void ZAN_Buffer::SetIsEncrypted(bool encrypted)
{
    if (!m_pData || m_nCapacity <= 9)
        return;
    const uint8_t bits = GetBufBitmask(m_pData);
    SetBufBitmask(m_pData, encrypted ? (bits | ZAN_IsEncrypted) : (bits & ~ZAN_IsEncrypted));
}

// From version 7 this moves with the group list: 66 + 6 = 72 without one, 82 + 6 = 88 with three
// ids.
uint32_t ZAN_Buffer::GetEncryptionStart() const
{
    return GetVersion() >= ZAN_Version::Numbered ? GetCommandStart() + 6 : 57;
}

int64_t ZAN_Buffer::GetDate() const
{
    return hasHeader() ? int64_t(getU64(m_pData + kOffDate + shift())) : 0;
}

uint8_t ZAN_Buffer::IsNegotOnly() const
{
    if (!is_allocated())
        return 0;
    // m_nLength may exceed the storage or fall short of it; the smaller of the two bounds the
    // reads.
    return IsBufNegotOnly(m_pData, std::min(m_nLength, m_nCapacity));
}

// Clears the packet area, then writes the fixed fields. From version 7 the command start stays 0
// until SetAddress fills it in. m_nLength is not touched.
void ZAN_Buffer::InitHeader(uint32_t length, uint8_t version, uint8_t bitmask, uint32_t key)
{
    if (!m_pData)
        return;
    std::memset(m_pData, 0, std::min(length, m_nCapacity));
    if (m_nCapacity < ZAN_HeaderEndV7)
        return;
    putU32(m_pData, ZAN_CommMagic);
    putU32(m_pData + 4, length);
    SetBufVersion(m_pData, version);
    SetBufBitmask(m_pData, bitmask);
    if (version == ZAN_Version::KeyInHeader)
        putU32(m_pData + kOffKeyV6, key);
    else if (version >= ZAN_Version::Numbered)
        putU32(m_pData + kOffKeyV7, key);
    if (version >= ZAN_Version::Numbered)
        m_pData[kOffHeaderEnd] = char(ZAN_HeaderEndV7);
}

// Needs the version already in the header. From version 7 it also writes the group list and the
// command start: three ids put the count at 66, the ids at 70, 74 and 78, and the body at 82.
void ZAN_Buffer::SetAddress(uint32_t sender, uint32_t destination, uint8_t type, const uint32_t* groupList)
{
    if (!hasHeader())
        return;
    const uint32_t s = shift();
    putU32(m_pData + kOffSender + s, sender);
    putU32(m_pData + kOffDestination + s, destination);
    m_pData[kOffType + s] = char(type);
    if (GetVersion() < ZAN_Version::Numbered)
        return;
    uint32_t offset = ZAN_HeaderEndV7;
    if (ZAN_Address::isGroupList(type)) {
        // groupList[0] is the count and the ids follow from index 1; a null list counts as empty.
        uint32_t count = groupList ? groupList[0] : 0;
        // The caller sized the buffer for the list; never write past the storage.
        if (uint64_t(offset) + 4 + uint64_t(count) * 4 > m_nCapacity) {
            ZAN_Comm_Errorf(0, "***Error!!! Group list of %u ids does not fit the buffer\n", count);
            // The type byte is already written, so a list that does not fit goes out as a list
            // with count 0.
            count = 0;
        }
        putU32(m_pData + offset, count);
        offset += 4;
        for (uint32_t i = 1; i <= count; ++i, offset += 4)
            putU32(m_pData + offset, groupList[i]);
    }
    putU32(m_pData + kOffCommandStart, offset);
}

void ZAN_Buffer::SetDateTime(int64_t date, uint32_t time)
{
    if (!hasHeader())
        return;
    const uint32_t s = shift();
    putU64(m_pData + kOffDate + s, uint64_t(date));
    putU32(m_pData + kOffTime + s, time);
}

// Fields are filled in as the checks proceed, so after a 0 the packet may be partly overwritten.
uint32_t ZAN_Buffer::InitPacketFromBuffer(ZAN_Packet* packet) const
{
    if (!packet || !m_pData || m_nCapacity < 8 || getU32(m_pData) != ZAN_CommMagic) {
        ZAN_Comm_Error("***Error!!! Bad Magic Signature.\n", 0);
        return 0;
    }
    const uint32_t length = getU32(m_pData + 4);
    packet->m_nLength = length;
    // Bounded by the bytes actually held, not only by the storage.
    if (length < ZAN_MinPacketSize || length > m_nCapacity || length > m_nLength) {
        ZAN_Comm_Error("***Error!!! Bad Packet size in unpack_packet\n", 0);
        return 0;
    }
    const uint8_t version = GetBufVersion(m_pData);
    packet->m_nVersion = version;
    if (version < ZAN_Version::Oldest) {
        ZAN_Comm_Errorf(0, "***Error!!! Unsupported Communication version (%d)\n", version);
        return 0;
    }
    // Every field below is read at the version's fixed offsets: the packet must hold them.
    if (length < ZAN_HeaderSize(version)) {
        ZAN_Comm_Error("***Error!!! Bad Packet size in unpack_packet\n", 0);
        return 0;
    }
    packet->m_nBitmask = GetBufBitmask(m_pData);
    // Below version 7 this equals the command start, so the check further down then tests only the
    // packet length.
    const uint32_t headerEnd = version >= ZAN_Version::Numbered ? uint8_t(m_pData[kOffHeaderEnd]) : GetBufCommandStart(m_pData);
    const uint32_t commandStart = GetBufCommandStart(m_pData);
    if (version >= ZAN_Version::Numbered && headerEnd != ZAN_HeaderEndV7) {
        ZAN_Comm_Errorf(0, "***Error!!! Bad header end (%u) for version %d\n", headerEnd, version);
        return 0;
    }
    if (commandStart < headerEnd || commandStart > length) {
        ZAN_Comm_Errorf(0, "***Error!!! Bad command start (%u) in a packet of %u bytes\n", commandStart, length);
        return 0;
    }
    const uint32_t s = version >= ZAN_Version::Numbered ? 5 : 0;
    packet->m_nSenderId = getU32(m_pData + kOffSender + s);
    packet->m_nDestination = getU32(m_pData + kOffDestination + s);
    packet->m_nBroadcast = uint8_t(m_pData[kOffType + s]);
    packet->m_nDate = int64_t(getU64(m_pData + kOffDate + s));
    packet->m_nTime = getU32(m_pData + kOffTime + s);
    // The packet owns its list. Freeing and clearing it before the later checks lets a packet be
    // filled again without a leak and leaves no stale pointer on refusal.
    delete[] packet->m_pGroupList;
    packet->m_pGroupList = nullptr;
    if (version < ZAN_Version::KeyInHeader)
        return commandStart;

    packet->m_nKey = GetEncryptKey();
    uint32_t offset = headerEnd;
    if (ZAN_Address::isGroupList(packet->m_nBroadcast)) {
        // The list must end where the body starts (version 6: inside the packet).
        const uint32_t limit = version >= ZAN_Version::Numbered ? commandStart : length;
        if (uint64_t(offset) + 4 > limit) {
            ZAN_Comm_Errorf(0, "***Error!!! Group list does not fit before the body\n");
            return 0;
        }
        const uint32_t count = getU32(m_pData + offset);
        offset += 4;
        // Summed in 64 bits: a count of 0x40000000 times 4 would wrap to 0 in 32 bits and pass.
        if (uint64_t(offset) + uint64_t(count) * 4 > limit) {
            ZAN_Comm_Errorf(0, "***Error!!! Group count %u does not fit before the body\n", count);
            return 0;
        }
        if (count != 0) {
            // One extra slot holds the count, the same shape SetAddress takes. A count of 0 leaves
            // the list null.
            auto* list = new (std::nothrow) uint32_t[size_t(count) + 1];
            if (!list) {
                ZAN_Comm_Errorf(0, "***Error!!! No memory for a group list of %u ids\n", count);
                return 0;
            }
            list[0] = count;
            for (uint32_t i = 1; i <= count; ++i, offset += 4)
                list[i] = getU32(m_pData + offset);
            packet->m_pGroupList = list;
        }
    }
    // Version 6 has no command start field, so its body begins where the list ended: 55 + 4 + 12 =
    // 71 for three ids.
    return version >= ZAN_Version::Numbered ? commandStart : offset;
}
