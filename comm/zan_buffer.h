#pragma once

// The packet on the wire: constants, raw header accessors and ZAN_Buffer, the
// holder of one packet's bytes on the send and receive paths.

#include "zan_protocol.h"

#include <cstdint>

class ZAN_Packet;

constexpr uint32_t ZAN_CommMagic = 0x520B4CEE;
constexpr uint32_t ZAN_MarkerFree = 0x9876;  // built outside a pool
constexpr uint32_t ZAN_MarkerInUse = 0x1234; // handed out by a pool
constexpr uint8_t ZAN_CommVersion = ZAN_Version::MachineIdText; // the client's own protocol version
constexpr uint32_t ZAN_MinPacketSize = 51;
constexpr uint32_t ZAN_HeaderEndV7 = 66;
constexpr uint32_t ZAN_MinBufferCapacity = 2048;

// Bitmask bits (byte 9).
constexpr uint8_t ZAN_HasCommands = 0x01;
constexpr uint8_t ZAN_HasNegots = 0x02;
constexpr uint8_t ZAN_IsEncrypted = 0x08;

// Size of the fixed header for a version: 51 for 3 to 5, 55 for 6, 66 from 7.
uint32_t ZAN_HeaderSize(int version);

// Raw header accessors; the offsets follow the version byte. The caller
// guarantees at least the version's fixed header is readable.
uint8_t GetBufVersion(const char* buf);
void SetBufVersion(char* buf, uint8_t version);
uint8_t GetBufBitmask(const char* buf);
void SetBufBitmask(char* buf, uint8_t bitmask);
uint32_t GetBufHeaderEnd(const char* buf);
uint32_t GetBufCommandStart(const char* buf);
uint8_t GetBufBroadcast(const char* buf);
void SetBufBroadcast(char* buf, uint8_t type);
uint32_t GetBufGroupBroadcastStart(const char* buf);
uint16_t GetBufChecksum(const char* buf);
void SetBufChecksum(char* buf, uint16_t checksum);
// The negot-only test; length bounds the read of the negot's flag byte.
uint8_t IsBufNegotOnly(const char* buf, uint32_t length);

class ZAN_Buffer
{
public:
    explicit ZAN_Buffer(uint32_t size = 0);
    ~ZAN_Buffer();
    ZAN_Buffer(const ZAN_Buffer&) = delete;
    ZAN_Buffer& operator=(const ZAN_Buffer&) = delete;

    bool Reallocate(uint32_t size);
    bool is_allocated() const { return m_nMarker == ZAN_MarkerInUse; }

    uint32_t GetCommandStart() const;
    uint8_t GetBroadcast() const;
    void SetBroadcast(uint8_t type);
    uint16_t GetThisChecksum() const;
    void SetThisChecksum(uint16_t checksum);
    uint16_t GetLastCRC() const;
    void SetLastCRC(uint16_t checksum);
    uint32_t GetEncryptKey() const;
    void SetEncryptKey(uint32_t key);
    uint16_t GetBufPacNum() const;
    void SetBufPacNum(uint16_t number);
    uint32_t GetBufSigAck() const;
    void SetBufSigAck(uint32_t signature);
    uint32_t GetThisSignature() const;
    uint8_t GetVersion() const;
    void SetVersion(uint8_t) {}
    uint32_t GetHeaderEnd() const;
    bool GetIsEncrypted() const;
    void SetIsEncrypted(bool encrypted);
    uint32_t GetEncryptionStart() const;
    int64_t GetDate() const;
    uint8_t IsNegotOnly() const;

    void InitHeader(uint32_t length, uint8_t version, uint8_t bitmask, uint32_t key);
    void SetAddress(uint32_t sender, uint32_t destination, uint8_t type, const uint32_t* groupList);
    void SetDateTime(int64_t date, uint32_t time);
    // Fills the packet's header fields; answers the offset of the body, 0 when refused.
    uint32_t InitPacketFromBuffer(ZAN_Packet* packet) const;

    // Sealing and opening in place (checksum, digest, cipher).
    void Encrypt(uint32_t key);
    int Decrypt(uint32_t key);

    char* m_pData = nullptr;
    uint32_t m_nPosition = 0;
    uint32_t m_nLength = 0;
    ZAN_Buffer* m_pNext = nullptr;
    uint32_t m_nCapacity = 0;
    uint32_t m_nMarker = ZAN_MarkerFree;

private:
    bool hasHeader() const { return m_pData && m_nCapacity >= ZAN_HeaderEndV7; }
    // Whole header present and the body starting after it: sealing and opening both need it.
    bool hasSealableLayout() const;
    // Offset shift of the fields from the sender id on: 5 bytes later from version 7.
    uint32_t shift() const { return GetVersion() >= ZAN_Version::Numbered ? 5 : 0; }
};
