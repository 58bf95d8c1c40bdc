// Arbitrary bytes through the receive path: open (checksum, digest,
// keystream) and unpack of a packet, then every command read back.

#include "zan_buffer.h"
#include "zan_cmd.h"
#include "zan_log.h"
#include "zan_packet.h"

#include <cstdlib>
#include <cstring>

namespace {

void discard(const char*, int, void*) {}

// The bytes in storage of exactly their size, so a read past the packet is a
// read past the allocation that the sanitizer reports.
ZAN_Buffer* exactBuffer(const uint8_t* data, size_t size)
{
    auto* buffer = new ZAN_Buffer(0);
    buffer->m_pData = static_cast<char*>(std::malloc(size ? size : 1));
    std::memcpy(buffer->m_pData, data, size);
    buffer->m_nCapacity = uint32_t(size);
    buffer->m_nLength = uint32_t(size);
    return buffer;
}

void readEverything(const ZAN_Packet& packet)
{
    for (ZAN_Cmd* c = packet.m_pFirstCommand; c; c = c->m_pNext) {
        volatile size_t sink = 0;
        for (uint16_t i = 0; i < c->GetNumBuffers(); ++i) {
            const char* text = c->GetBufferData(i);
            if (text)
                sink = sink + std::strlen(text) + c->GetBufferSize(i);
        }
        for (uint16_t i = 0; i < c->GetNumLongs(); ++i)
            sink = sink + c->GetLong(i);
        char* s = nullptr;
        uint32_t l = 0;
        uint16_t n = 0;
        uint32_t* longs = nullptr;
        uint16_t w = 0;
        c->GetCommand_SL(c->m_nCommand, &s, &l);
        c->GetCommand_3LAL(c->m_nCommand, &l, &l, &l, &n, &longs);
        for (uint16_t i = 0; longs && i < n; ++i)
            sink = sink + longs[i];
        c->GetCommand_ALW(c->m_nCommand, &n, &longs, &w);
        for (uint16_t i = 0; longs && i < n; ++i)
            sink = sink + longs[i];
        (void)sink;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        ZAN_SetLogSink(&discard, nullptr);
        ZAN_Pools::buffers = new ZAN_BufferPool(22, 100);
        ZAN_Pools::packets = new ZAN_PacketPool(100, 100);
        return true;
    }();
    (void)ready;
    if (size > (1u << 20))
        return 0;

    ZAN_Buffer* plain = exactBuffer(data, size);
    ZAN_Packet packet;
    if (packet.UnPack(plain) > 0)
        readEverything(packet);
    packet.Reset();

    ZAN_Buffer* sealed = exactBuffer(data, size);
    const uint32_t key = size >= 4 ? uint32_t(data[size - 1]) * 0x01000193u : 0;
    if (sealed->Decrypt(key) == 0 && packet.UnPack(sealed) > 0)
        readEverything(packet);
    packet.Reset();
    sealed->m_nMarker = 0x1234; // as the pool hands it out
    (void)sealed->IsNegotOnly();

    // Sealing then opening the same bytes must give them back. A sender's
    // header end is always 66, so a forged one is left to the checks above.
    ZAN_Buffer* round = exactBuffer(data, size);
    const bool senderHeader = size < 11 || data[8] < 7 || data[10] == 66;
    const uint32_t ownKey = round->GetVersion() >= 6 ? round->GetEncryptKey() : key;
    round->Encrypt(ownKey);
    const int opened = round->Decrypt(ownKey);
    if (senderHeader && opened != 0 && opened != -3)
        __builtin_trap();
    if (opened == 0) {
        const size_t fields = round->GetVersion() >= 7 ? 36 : 31; // checksum and digest: 18 bytes
        for (size_t i = 0; i < size; ++i) {
            if ((i < fields || i >= fields + 18) && round->m_pData[i] != char(data[i]))
                __builtin_trap();
        }
    }

    delete plain;
    delete sealed;
    delete round;
    return 0;
}
