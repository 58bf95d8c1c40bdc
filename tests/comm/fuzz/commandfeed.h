#pragma once

// Arbitrary bytes as the commands a role is handed: the first byte picks the
// sender and the address type, then each command is a two-byte length and
// that many bytes (number, item mask, items) unpacked as a received command
// is. A role reads a command only after the packet's own checks, so the
// harness fixes the command's outer length and leaves everything inside it
// to the input.

#include "zan_cmd.h"
#include "zan_log.h"
#include "zan_packet.h"
#include "zan_wire.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fuzz {

inline void discard(const char*, int, void*) {}

// Senders a command may come from: the server, another member, ourselves.
constexpr uint32_t kServer = 0x90000000;
constexpr uint32_t kOwnId = 0x1234;
constexpr uint32_t kOther = 0x5678;
constexpr long kPacketDate = 1765400000;

class CommandFeed
{
public:
    CommandFeed(const uint8_t* data, size_t size)
        : m_data(data), m_size(size)
    {
        static const bool quiet = [] {
            ZAN_SetLogSink(&discard, nullptr);
            return true;
        }();
        (void)quiet;
        if (m_size > 0) {
            const uint8_t first = m_data[m_at++];
            static const uint32_t senders[] = {kServer, kOther, kOwnId, 0};
            m_sender = senders[first & 3];
            m_addressType = uint8_t((first >> 2) & 7);
        }
    }

    uint32_t sender() const { return m_sender; }

    // The next command in a fresh packet, or null at the end of the input.
    // The command's bytes live in storage of exactly their size, so a read
    // past them is one the sanitizer reports.
    ZAN_Cmd* next(ZAN_Packet& packet)
    {
        while (m_size - m_at >= 2) {
            size_t length = (size_t(m_data[m_at]) << 8) | m_data[m_at + 1];
            m_at += 2;
            if (length > m_size - m_at)
                length = m_size - m_at;
            m_bytes.assign(length + 4, 0);
            zanwire::putU32(reinterpret_cast<char*>(m_bytes.data()), uint32_t(length + 4));
            if (length)
                std::memcpy(m_bytes.data() + 4, m_data + m_at, length);
            m_at += length;

            packet.Reset();
            packet.InitThisPacketTo(kOwnId, m_addressType, nullptr, m_sender, kPacketDate, 1000);
            ZAN_Cmd* command = packet.NewCommand();
            if (!command)
                return nullptr;
            if (command->Unpack(reinterpret_cast<const char*>(m_bytes.data()), 0, uint32_t(m_bytes.size())) != 0)
                return command;
        }
        return nullptr;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
    uint32_t m_sender = kServer;
    uint8_t m_addressType = 0;
    std::vector<uint8_t> m_bytes;
};

// Reads every byte a callback is handed, so a length that overstates its
// data is a read the sanitizer reports.
inline size_t touch(const char* text)
{
    return text ? std::strlen(text) : 0;
}

inline size_t touch(const void* data, long length)
{
    size_t sum = 0;
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (long i = 0; bytes && i < length; ++i)
        sum += bytes[i];
    return sum;
}

} // namespace fuzz
