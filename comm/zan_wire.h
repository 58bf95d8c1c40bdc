/*
 * Moves numbers between variables and byte buffers one byte at a time, so neither the host's byte
 * order nor the buffer's alignment matters. The functions in zanwire do the shifting, and the
 * global ones wrap them for code that walks a buffer by offset. No length is checked: the caller
 * must have the type's 2, 4 or 8 bytes at the pointer.
 */
#pragma once

// Big-endian conversions for everything the site's protocol puts on the wire.
// Each writer/reader returns the number of bytes it produced or consumed, so
// callers can advance an offset with the result.

#include <cstdint>
#include <cstring>

namespace zanwire {

inline uint16_t getU16(const char* p)
{
    // Plain char may be signed: without the cast a byte such as 0xF0 would widen to a negative
    // number and overwrite the high byte. As written, 0x01 0xF0 gives 0x01F0, which is 496.
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint16_t>((b[0] << 8) | b[1]);
}

inline uint32_t getU32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    // Each byte is widened to unsigned first, since a byte of 0x80 or more shifted by 24 would not
    // fit a signed int.
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

inline uint64_t getU64(const char* p)
{
    return (uint64_t(getU32(p)) << 32) | getU32(p + 4);
}

inline void putU16(char* p, uint16_t v)
{
    auto* b = reinterpret_cast<unsigned char*>(p);
    b[0] = static_cast<unsigned char>(v >> 8);
    b[1] = static_cast<unsigned char>(v);
}

inline void putU32(char* p, uint32_t v)
{
    auto* b = reinterpret_cast<unsigned char*>(p);
    b[0] = static_cast<unsigned char>(v >> 24);
    b[1] = static_cast<unsigned char>(v >> 16);
    b[2] = static_cast<unsigned char>(v >> 8);
    b[3] = static_cast<unsigned char>(v);
}

inline void putU64(char* p, uint64_t v)
{
    putU32(p, static_cast<uint32_t>(v >> 32));
    putU32(p + 4, static_cast<uint32_t>(v));
}

} // namespace zanwire

inline int int16tobuf(char* dest, uint16_t value) { zanwire::putU16(dest, value); return 2; }
inline int int32tobuf(char* dest, uint32_t value) { zanwire::putU32(dest, value); return 4; }
inline int int64tobuf(char* dest, uint64_t value) { zanwire::putU64(dest, value); return 8; }

inline int floattobuf(char* dest, float value)
{
    uint32_t bits;
    // Copies the bit pattern; a cast would convert the value and lose the fraction.
    std::memcpy(&bits, &value, sizeof bits);
    return int32tobuf(dest, bits);
}

inline int doubletobuf(char* dest, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return int64tobuf(dest, bits);
}

inline int buftoint16(const char* src, uint16_t* value) { *value = zanwire::getU16(src); return 2; }
inline int buftoint32(const char* src, uint32_t* value) { *value = zanwire::getU32(src); return 4; }
inline int buftoint64(const char* src, uint64_t* value) { *value = zanwire::getU64(src); return 8; }

inline int buftofloat(const char* src, float* value)
{
    const uint32_t bits = zanwire::getU32(src);
    std::memcpy(value, &bits, sizeof bits);
    return 4;
}

inline int buftodouble(const char* src, double* value)
{
    const uint64_t bits = zanwire::getU64(src);
    std::memcpy(value, &bits, sizeof bits);
    return 8;
}
