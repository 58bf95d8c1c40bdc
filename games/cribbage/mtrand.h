#pragma once

// The game's own MT19937 generator: the standard 32-bit Mersenne Twister, so
// a seed gives exactly the published reference sequence. It supplies the
// per-game score key and the dice; cards come from the host's generator.

#include <cstdint>
#include <ctime>

class MTRand
{
public:
    // Seeded from the time and the processor clock, made distinct by a
    // process-wide counter so two generators made at once still differ.
    MTRand();
    explicit MTRand(uint32_t s);

    void seed(uint32_t s);
    // The next tempered 32-bit output.
    uint32_t randInt();
    // A uniform integer in [0, n], both ends included.
    uint32_t randInt(uint32_t n);

    static uint32_t hash(time_t t, clock_t c);

private:
    void reload();

    static constexpr int N = 624;
    static constexpr int M = 397;
    uint32_t state[N];
    int next = 0; // index of the next state word to read
    int left = 0;
    static uint32_t differ;
};
