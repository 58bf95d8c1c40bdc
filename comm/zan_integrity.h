#pragma once

// Checksum, keyed digest and keystream of a packet.

#include <cstdint>

// CRC-16/X-25 of the bytes, returned with its two bytes exchanged; 0 for no bytes.
uint16_t ComputeCRC(const char* bytes, uint32_t count);

// The 16-byte header digest of a packet of the given length.
void ZAN_ComputeDigest(const char* data, uint32_t length, unsigned char digest[16]);

// XORs the keystream over data[start, length). Self-inverse.
void ZAN_ApplyKeystream(char* data, uint32_t length, uint32_t start, uint32_t key, uint16_t checksum, int version);
