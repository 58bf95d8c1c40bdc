#include "zan_integrity.h"

#include "buildconfig.h"
#include "zan_buffer.h"
#include "zan_log.h"
#include "zan_wire.h"

// OpenSSL's own MD5 with its context on the stack: the generic digest layer
// looks the algorithm up and allocates a context on every call, which costs
// more than the single block a header digest needs.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
#define ZAN_CRC_CARRYLESS 1
#include <immintrin.h>
#endif

static_assert(sizeof(ZAN_PACKET_SALT) == 7, "the packet salt is six characters");

namespace {

// ---------------------------------------------------------------- checksum
//
// Every method works on the running CRC register (bits taken least
// significant first, no final complement), so pieces of one stretch can be
// fed one after the other.

constexpr uint16_t kPolynomial = 0x8408; // 0x1021 reflected

uint16_t crcBitwise(uint16_t crc, const unsigned char* b, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        crc ^= b[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ kPolynomial) : uint16_t(crc >> 1);
    }
    return crc;
}

// t[0] advances the register by one byte; t[k] gives a byte's effect k
// bytes further on, so eight bytes are folded in at once.
struct CrcTables
{
    uint16_t t[8][256];
};

constexpr CrcTables makeCrcTables()
{
    CrcTables tables{};
    auto& t = tables.t;
    for (unsigned b = 0; b < 256; ++b) {
        uint16_t crc = uint16_t(b);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ kPolynomial) : uint16_t(crc >> 1);
        t[0][b] = crc;
    }
    for (size_t k = 1; k < 8; ++k)
        for (unsigned b = 0; b < 256; ++b)
            t[k][b] = uint16_t((t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xFF]);
    return tables;
}

constexpr CrcTables kCrcTables = makeCrcTables();

inline uint64_t loadLE64(const unsigned char* b)
{
    uint64_t v;
    std::memcpy(&v, b, sizeof v);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}

inline uint32_t loadLE32(const unsigned char* b)
{
    uint32_t v;
    std::memcpy(&v, b, sizeof v);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    return v;
}

inline void storeLE32(unsigned char* b, uint32_t v)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    std::memcpy(b, &v, sizeof v);
}

uint16_t crcTable(uint16_t crc, const unsigned char* b, size_t count)
{
    const auto& t = kCrcTables.t;
    for (; count >= 8; b += 8, count -= 8) {
        const uint64_t w = loadLE64(b) ^ crc;
        crc = uint16_t(t[7][w & 0xFF] ^ t[6][(w >> 8) & 0xFF] ^ t[5][(w >> 16) & 0xFF] ^ t[4][(w >> 24) & 0xFF]
                       ^ t[3][(w >> 32) & 0xFF] ^ t[2][(w >> 40) & 0xFF] ^ t[1][(w >> 48) & 0xFF]
                       ^ t[0][w >> 56]);
    }
    for (; count > 0; ++b, --count)
        crc = uint16_t((crc >> 8) ^ t[0][(crc ^ *b) & 0xFF]);
    return crc;
}

#ifdef ZAN_CRC_CARRYLESS

// Carry-less folding. Sixteen message bytes loaded little-endian hold a
// polynomial of degree below 128 with the first bit taken as the highest
// coefficient, the order this CRC reads bits in. A 128-bit state V stands
// for everything read so far (the CRC of V's bytes is the CRC so far);
// appending a block B gives V * x^128 + B, and with V = H * x^64 + L that is
// H * (x^192 mod P) + L * (x^128 mod P) + B: two multiplications whose
// products fit 128 bits. In this bit order a product comes out multiplied
// by x once more, so each constant is x^(n-1) mod P.

// x^n mod P, P = x^16 + x^12 + x^5 + 1, with coefficient i at bit i.
constexpr uint64_t xPowerModP(unsigned n)
{
    uint32_t r = 1;
    for (unsigned i = 0; i < n; ++i) {
        r <<= 1;
        if (r & 0x10000)
            r ^= 0x11021;
    }
    return r;
}

// A remainder in the register's bit order: coefficient i at bit 63 - i.
constexpr uint64_t reflect64(uint64_t v)
{
    uint64_t r = 0;
    for (int i = 0; i < 64; ++i)
        if (v & (uint64_t(1) << i))
            r |= uint64_t(1) << (63 - i);
    return r;
}

// Constants for moving a state `bits` further on: the high half's factor in
// the low lane (the high half of V sits in the low 64 bits), the low half's
// in the high lane.
struct FoldConstants
{
    uint64_t forHigh;
    uint64_t forLow;
};

constexpr FoldConstants foldBy(unsigned bits)
{
    return {reflect64(xPowerModP(bits + 64 - 1)), reflect64(xPowerModP(bits - 1))};
}

constexpr FoldConstants kFold512 = foldBy(512);
constexpr FoldConstants kFold128 = foldBy(128);

__attribute__((target("pclmul,sse2"))) inline __m128i fold(__m128i v, __m128i constants)
{
    return _mm_xor_si128(_mm_clmulepi64_si128(v, constants, 0x00), _mm_clmulepi64_si128(v, constants, 0x11));
}

__attribute__((target("pclmul,sse2"))) uint16_t crcCarryLess(uint16_t crc, const unsigned char* b, size_t count)
{
    if (count < 64)
        return crcTable(crc, b, count);
    const auto load = [](const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    const __m128i by512 = _mm_set_epi64x(int64_t(kFold512.forLow), int64_t(kFold512.forHigh));
    const __m128i by128 = _mm_set_epi64x(int64_t(kFold128.forLow), int64_t(kFold128.forHigh));

    // The register enters as the first two message bytes XORed with it.
    __m128i x0 = _mm_xor_si128(load(b), _mm_cvtsi32_si128(int(crc)));
    __m128i x1 = load(b + 16);
    __m128i x2 = load(b + 32);
    __m128i x3 = load(b + 48);
    b += 64;
    count -= 64;
    // Four independent states, each moved 512 bits on per round.
    for (; count >= 64; b += 64, count -= 64) {
        x0 = _mm_xor_si128(fold(x0, by512), load(b));
        x1 = _mm_xor_si128(fold(x1, by512), load(b + 16));
        x2 = _mm_xor_si128(fold(x2, by512), load(b + 32));
        x3 = _mm_xor_si128(fold(x3, by512), load(b + 48));
    }
    __m128i v = _mm_xor_si128(fold(x0, by128), x1);
    v = _mm_xor_si128(fold(v, by128), x2);
    v = _mm_xor_si128(fold(v, by128), x3);
    for (; count >= 16; b += 16, count -= 16)
        v = _mm_xor_si128(fold(v, by128), load(b));

    // The CRC of the state's 16 bytes from a zero register is the CRC so far.
    alignas(16) unsigned char state[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(state), v);
    crc = crcTable(0, state, sizeof state);
    return crcTable(crc, b, count);
}

bool carryLessAvailable()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
}

#else

bool carryLessAvailable()
{
    return false;
}

#endif

using CrcUpdate = uint16_t (*)(uint16_t, const unsigned char*, size_t);

CrcUpdate crcUpdateFor(ZAN_CrcMethod method)
{
    switch (method) {
    case ZAN_CrcMethod::Bitwise:
        return crcBitwise;
    case ZAN_CrcMethod::Table:
        return crcTable;
    case ZAN_CrcMethod::CarryLess:
#ifdef ZAN_CRC_CARRYLESS
        return carryLessAvailable() ? crcCarryLess : nullptr;
#else
        return nullptr;
#endif
    }
    return nullptr;
}

ZAN_CrcMethod bestCrcMethod()
{
    return carryLessAvailable() ? ZAN_CrcMethod::CarryLess : ZAN_CrcMethod::Table;
}

// Chosen at the first use, so that a checksum taken while other files'
// statics are being built finds its method ready.
ZAN_CrcMethod crcMethod()
{
    static const ZAN_CrcMethod method = bestCrcMethod();
    return method;
}

uint16_t crcUpdate(uint16_t crc, const unsigned char* b, size_t count)
{
    static const CrcUpdate update = crcUpdateFor(crcMethod());
    return update(crc, b, count);
}

uint16_t finishCrc(uint16_t crc)
{
    crc = uint16_t(~crc);
    return uint16_t((crc << 8) | (crc >> 8));
}

} // namespace

uint16_t ComputeCRC(const char* bytes, uint32_t count)
{
    if (count == 0 || !bytes)
        return 0;
    return finishCrc(crcUpdate(0xFFFF, reinterpret_cast<const unsigned char*>(bytes), count));
}

ZAN_CrcMethod ZAN_CrcMethodInUse()
{
    return crcMethod();
}

bool ZAN_CrcMethodAvailable(ZAN_CrcMethod method)
{
    return crcUpdateFor(method) != nullptr;
}

uint16_t ZAN_ComputeCRCWith(ZAN_CrcMethod method, const char* bytes, uint32_t count)
{
    const CrcUpdate update = crcUpdateFor(method);
    if (!update || count == 0 || !bytes)
        return 0;
    return finishCrc(update(0xFFFF, reinterpret_cast<const unsigned char*>(bytes), count));
}

void ZAN_ComputeDigest(const char* data, uint32_t length, unsigned char digest[16])
{
    const uint8_t version = GetBufVersion(data);
    const uint32_t digestOffset = version >= ZAN_Version::Numbered ? 38 : 33;
    MD5_CTX context;
    MD5_Init(&context);
    MD5_Update(&context, ZAN_PACKET_SALT, 6);
    MD5_Update(&context, data, digestOffset);
    if (version >= ZAN_Version::Numbered) {
        const uint32_t headerEnd = uint8_t(data[10]);
        const uint32_t commandStart = GetBufCommandStart(data);
        if (headerEnd != 0 && commandStart > headerEnd && commandStart <= length)
            MD5_Update(&context, data + headerEnd, commandStart - headerEnd);
    }
    MD5_Final(digest, &context);
}

// ---------------------------------------------------------------- keystream

namespace {

// The keystream from `start` on, a group of four bytes at a time.
class Keystream
{
public:
    Keystream(uint32_t length, uint32_t key, uint16_t checksum, int version)
        : m_k((length + key + checksum) * 0x512DEA48u), m_step(version != ZAN_Version::Oldest ? key : 0)
    {
    }

    // XORs `groups` groups from b on; a group reaching past `end` is cut there.
    void apply(unsigned char* b, const unsigned char* end, uint64_t groups)
    {
        uint32_t k = m_k;
        for (; groups > 0 && end - b >= 4; --groups, b += 4) {
            storeLE32(b, loadLE32(b) ^ k);
            k = ((k * 0x878D0C25u) ^ k) + m_step;
        }
        if (groups > 0) {
            for (int j = 0; b + j < end; ++j)
                b[j] ^= uint8_t(k >> (8 * j));
            k = ((k * 0x878D0C25u) ^ k) + m_step;
        }
        m_k = k;
    }

private:
    uint32_t m_k;
    uint32_t m_step; // version 3 leaves the key out
};

// Groups of the keystream: while i < floor(L / 4) - floor(S / 4). The last
// one may reach past the packet (below version 7) and is then cut.
uint64_t keystreamGroups(uint32_t length, uint32_t start)
{
    const int64_t groups = int64_t(length / 4) - int64_t(start / 4);
    return groups > 0 ? uint64_t(groups) : 0;
}

} // namespace

void ZAN_ApplyKeystream(char* data, uint32_t length, uint32_t start, uint32_t key, uint16_t checksum, int version)
{
    const uint64_t groups = keystreamGroups(length, start);
    if (groups == 0)
        return;
    auto* b = reinterpret_cast<unsigned char*>(data);
    Keystream(length, key, checksum, version).apply(b + start, b + length, groups);
}

uint16_t ZAN_DecipherAndChecksum(char* data, uint32_t length, uint32_t checksumStart, uint32_t cipherStart,
                                 uint32_t key, uint16_t checksum, int version)
{
    if (cipherStart < checksumStart) {
        // Not a layout any version has; done the plain way.
        ZAN_ApplyKeystream(data, length, cipherStart, key, checksum, version);
        return checksumStart < length ? ComputeCRC(data + checksumStart, length - checksumStart) : 0;
    }
    if (checksumStart >= length)
        return 0;
    auto* b = reinterpret_cast<unsigned char*>(data);
    const unsigned char* end = b + length;
    uint64_t groups = keystreamGroups(length, cipherStart);
    uint16_t crc = 0xFFFF;
    unsigned char* at = b + checksumStart;
    if (groups > 0) {
        // The clear stretch before the cipher.
        crc = crcUpdate(crc, at, size_t(cipherStart - checksumStart));
        at = b + cipherStart;
        Keystream stream(length, key, checksum, version);
        // Stretches small enough to stay in the first-level cache between
        // deciphering and checksumming.
        constexpr uint64_t kGroupsPerStretch = 256;
        while (groups > 0) {
            const uint64_t n = groups < kGroupsPerStretch ? groups : kGroupsPerStretch;
            stream.apply(at, end, n);
            const size_t bytes = size_t(std::min<uint64_t>(n * 4, uint64_t(end - at)));
            crc = crcUpdate(crc, at, bytes);
            at += bytes;
            groups -= n;
        }
    }
    crc = crcUpdate(crc, at, size_t(end - at));
    return finishCrc(crc);
}

bool ZAN_Buffer::hasSealableLayout() const
{
    // The command start comes from the wire: a packet that cannot hold its own
    // header, or whose body would start inside the header, cannot be sealed or
    // opened; the keystream would otherwise run over header fields.
    if (!hasHeader() || m_nLength > m_nCapacity || m_nLength < ZAN_HeaderSize(GetVersion()))
        return false;
    const uint32_t start = GetCommandStart();
    return start <= m_nLength && (GetVersion() < ZAN_Version::Numbered || start >= ZAN_HeaderEndV7);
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
    std::memcpy(m_pData + (GetVersion() >= ZAN_Version::Numbered ? 38 : 33), digest, sizeof digest);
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
    uint16_t computed;
    if (GetIsEncrypted()) {
        const uint32_t useKey = version >= ZAN_Version::KeyInHeader ? GetEncryptKey() : key;
        computed = ZAN_DecipherAndChecksum(m_pData, length, start, GetEncryptionStart(), useKey, expected, version);
        if (version >= ZAN_Version::Numbered && ZAN_Comm_Debug >= 4) {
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
    } else {
        computed = ComputeCRC(m_pData + start, length - start);
    }
    if (computed != expected) {
        ZAN_Comm_Errorf(0, "***Hack???  CRC mismatch - Expected %x but got %x - Packet Size: %d\n", expected,
                        computed, int(length));
        return -1;
    }
    unsigned char digest[16];
    ZAN_ComputeDigest(m_pData, length, digest);
    const auto* field = reinterpret_cast<const unsigned char*>(m_pData + (version >= ZAN_Version::Numbered ? 38 : 33));
    for (int i = 0; i < 16; ++i) {
        if (field[i] != digest[i]) {
            ZAN_Comm_Errorf(0, "***Hack???  Decrypt digest mismatch at char %d\n", i);
            return -2;
        }
    }
    return 0;
}
