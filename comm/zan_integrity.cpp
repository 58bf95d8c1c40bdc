#include "zan_integrity.h"

#include "buildconfig.h"
#include "zan_buffer.h"
#include "zan_log.h"
#include "zan_wire.h"

#include <openssl/evp.h>

#include <cstring>

static_assert(sizeof(ZAN_PACKET_SALT) == 7, "the packet salt is six characters");

uint16_t ComputeCRC(const char* bytes, uint32_t count)
{
    if (count == 0 || !bytes)
        return 0;
    uint16_t crc = 0xFFFF;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    for (uint32_t i = 0; i < count; ++i) {
        crc ^= b[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0x8408) : uint16_t(crc >> 1);
    }
    crc = uint16_t(~crc);
    return uint16_t((crc << 8) | (crc >> 8));
}

namespace {

// The context is reused: every packet in and out is digested, on one thread.
EVP_MD_CTX* digestContext()
{
    static EVP_MD_CTX* context = EVP_MD_CTX_new();
    return context;
}

} // namespace

void ZAN_ComputeDigest(const char* data, uint32_t length, unsigned char digest[16])
{
    const uint8_t version = GetBufVersion(data);
    const uint32_t digestOffset = version >= 7 ? 38 : 33;
    char salt[7];
    std::memcpy(salt, ZAN_PACKET_SALT, sizeof salt);

    EVP_MD_CTX* context = digestContext();
    unsigned int size = 16;
    EVP_DigestInit_ex(context, EVP_md5(), nullptr);
    EVP_DigestUpdate(context, salt, 6);
    EVP_DigestUpdate(context, data, digestOffset);
    if (version >= 7) {
        const uint32_t headerEnd = uint8_t(data[10]);
        const uint32_t commandStart = GetBufCommandStart(data);
        if (headerEnd != 0 && commandStart > headerEnd && commandStart <= length)
            EVP_DigestUpdate(context, data + headerEnd, commandStart - headerEnd);
    }
    EVP_DigestFinal_ex(context, digest, &size);
}

void ZAN_ApplyKeystream(char* data, uint32_t length, uint32_t start, uint32_t key, uint16_t checksum, int version)
{
    const int64_t groups = int64_t(length / 4) - int64_t(start / 4);
    uint32_t k = (length + key + checksum) * 0x512DEA48u;
    auto* b = reinterpret_cast<unsigned char*>(data);
    for (int64_t i = 0; i < groups; ++i) {
        const uint64_t at = uint64_t(start) + uint64_t(i) * 4;
        for (uint32_t j = 0; j < 4 && at + j < length; ++j)
            b[at + j] ^= uint8_t(k >> (8 * j));
        k = (k * 0x878D0C25u) ^ k;
        if (version != 3)
            k += key;
    }
}

bool ZAN_Buffer::hasSealableLayout() const
{
    // The command start comes from the wire: a packet that cannot hold its own
    // header, or whose body would start inside the header, cannot be sealed or
    // opened; the keystream would otherwise run over header fields.
    if (!hasHeader() || m_nLength > m_nCapacity || m_nLength < ZAN_HeaderSize(GetVersion()))
        return false;
    const uint32_t start = GetCommandStart();
    return start <= m_nLength && (GetVersion() < 7 || start >= ZAN_HeaderEndV7);
}

void ZAN_Buffer::Encrypt(uint32_t key)
{
    if (!hasSealableLayout())
        return;
    const uint32_t start = GetCommandStart();
    const uint16_t checksum = ComputeCRC(m_pData + start, m_nLength - start);
    SetThisChecksum(checksum);
    unsigned char digest[16];
    ZAN_ComputeDigest(m_pData, m_nLength, digest);
    std::memcpy(m_pData + (GetVersion() >= 7 ? 38 : 33), digest, sizeof digest);
    if (GetIsEncrypted())
        ZAN_ApplyKeystream(m_pData, m_nLength, GetEncryptionStart(), key, checksum, GetVersion());
}

int ZAN_Buffer::Decrypt(uint32_t key)
{
    const uint32_t length = m_nLength;
    const uint8_t version = GetVersion();
    if (!hasSealableLayout()) {
        ZAN_Comm_Errorf(0, "***Hack???  Packet Size too small, only %d bytes\n", int(length));
        return -3;
    }
    const uint32_t start = GetCommandStart();
    const uint16_t expected = GetThisChecksum();
    if (GetIsEncrypted()) {
        const uint32_t useKey = version >= 6 ? GetEncryptKey() : key;
        ZAN_ApplyKeystream(m_pData, length, GetEncryptionStart(), useKey, expected, version);
        if (version >= 7 && ZAN_Comm_Debug >= 4) {
            const uint8_t flags = IsBufNegotOnly(m_pData, length);
            if (flags & 0x01)
                ZAN_Comm_Error("Got a Hello.", 4);
            if (flags & 0x02)
                ZAN_Comm_Error("Got Hello Reply.\n", 4);
            if (flags & 0x10)
                ZAN_Comm_Error("Got an Ack.\n", 4);
            if (flags & 0x20)
                ZAN_Comm_Error("Got a NACK !!!\n", 4);
        }
    }
    const uint16_t computed = ComputeCRC(m_pData + start, length - start);
    if (computed != expected) {
        ZAN_Comm_Errorf(0, "***Hack???  CRC mismatch - Expected %x but got %x - Packet Size: %d\n", expected,
                        computed, int(length));
        return -1;
    }
    unsigned char digest[16];
    ZAN_ComputeDigest(m_pData, length, digest);
    const auto* field = reinterpret_cast<const unsigned char*>(m_pData + (version >= 7 ? 38 : 33));
    for (int i = 0; i < 16; ++i) {
        if (field[i] != digest[i]) {
            ZAN_Comm_Errorf(0, "***Hack???  Decrypt digest mismatch at char %d\n", i);
            return -2;
        }
    }
    return 0;
}
