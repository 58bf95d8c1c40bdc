#pragma once

// Checksum, keyed digest and keystream of a packet.

#include <cstdint>

// CRC-16/X-25 of the bytes, returned with its two bytes exchanged; 0 for no bytes.
// Computed by the fastest way this processor offers (see ZAN_CrcMethod).
uint16_t ComputeCRC(const char* bytes, uint32_t count);

// The ways of computing the checksum; every one gives the same values.
enum class ZAN_CrcMethod
{
    Bitwise,   // one bit at a time: the reference the others are held to
    Table,     // eight bytes at a time through eight 256-entry tables
    CarryLess, // 64 bytes at a time by carry-less multiplication (x86-64 with PCLMULQDQ)
};

// The method ComputeCRC uses, chosen once from what the processor offers.
ZAN_CrcMethod ZAN_CrcMethodInUse();
// Whether this processor can compute by the method.
bool ZAN_CrcMethodAvailable(ZAN_CrcMethod method);
// ComputeCRC by the given method, which must be available.
uint16_t ZAN_ComputeCRCWith(ZAN_CrcMethod method, const char* bytes, uint32_t count);

// The 16-byte header digest of a packet of the given length.
void ZAN_ComputeDigest(const char* data, uint32_t length, unsigned char digest[16]);

// XORs the keystream over data[start, length). Self-inverse.
void ZAN_ApplyKeystream(char* data, uint32_t length, uint32_t start, uint32_t key, uint16_t checksum, int version);

// Opening in one pass: deciphers data[cipherStart, length) as ZAN_ApplyKeystream
// does and answers ComputeCRC of the deciphered data[checksumStart, length),
// each stretch checksummed right after it is deciphered, while it is still in
// the cache.
uint16_t ZAN_DecipherAndChecksum(char* data, uint32_t length, uint32_t checksumStart, uint32_t cipherStart,
                                 uint32_t key, uint16_t checksum, int version);
