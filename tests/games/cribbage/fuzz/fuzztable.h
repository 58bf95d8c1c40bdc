#pragma once

// A cribbage table for the fuzz targets: two players seated through the
// relay, with repeatable random draws, and byte blocks of exactly their size
// so a read past a message's or record's end is one the sanitizer reports.

#include "relay.h"
#include "zangame.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace fuzz {

constexpr int kOne = 11;
constexpr int kTwo = 22;
constexpr int kStranger = 33;
// Events delivered after each message: a sound exchange settles in far fewer.
constexpr int kSettleBound = 200;

// The game draws with a window system underneath; one application for the run.
inline void startApplication()
{
    static QGuiApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // The game stores its options: never in the member's own folder.
        if (!getenv("XDG_CONFIG_HOME")) {
            static char folder[] = "/tmp/fuzz_cribbage.XXXXXX";
            if (mkdtemp(folder))
                setenv("XDG_CONFIG_HOME", folder, 1);
        }
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

inline void seat(Relay& relay)
{
    relay.prepareHost = [](TestHost& host) {
        quint32 state = 977u * quint32(host.userId);
        host.random = [state]() mutable {
            state = state * 1664525u + 1013904223u;
            return state ^ (state >> 16);
        };
        // Questions are answered yes and no in turn.
        for (int i = 0; i < 64; ++i)
            host.boxAnswers.enqueue(i % 2 == 0);
    };
    relay.join(kOne, "Alice", 1);
    relay.join(kTwo, "Bob", 2);
    relay.settle();
}

// Reads the input front to back; past its end every read gives zero.
class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool atEnd() const { return m_at >= m_size; }
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    int word() { return int(int16_t(uint16_t(byte() << 8 | byte()))); }
    // The next `length` bytes (fewer at the input's end) in storage of exactly that size.
    std::vector<char> block(size_t length)
    {
        length = std::min(length, m_size - std::min(m_at, m_size));
        std::vector<char> out(m_data + m_at, m_data + m_at + length);
        m_at += length;
        return out;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// A player, a watcher's sender or a stranger: who a message may claim to come from.
inline int sender(uint8_t pick)
{
    static const int senders[] = {kOne, kTwo, kStranger, 0, -1};
    return senders[pick % 5];
}

// Messages for the players, each as the table delivers one, until the input ends.
inline void deliverMessages(Relay& relay, Reader& in)
{
    while (!in.atEnd()) {
        const uint8_t route = in.byte();
        ZANGame& game = relay.game(route & 1 ? kTwo : kOne);
        const int from = sender(route >> 1);
        const int msgId = in.byte();
        const int value = in.word();
        std::vector<char> data = in.block(in.byte());
        // Exactly the message's bytes on the heap; no message is handed a null block.
        char* bytes = static_cast<char*>(std::malloc(data.empty() ? 1 : data.size()));
        if (!data.empty())
            std::memcpy(bytes, data.data(), data.size());
        game.GetGameMsg(from, msgId, value, bytes, int(data.size()));
        std::free(bytes);
        relay.settle(kSettleBound);
    }
}

} // namespace fuzz
