/*
 * Keeps a 624-word state, twists the whole array at once, then hands out the words one by one
 * after tempering. Seeding runs the first twist itself, so draws can follow directly, and a draw
 * that finds no words left twists again. Each draw moves the read position, so the order of calls
 * decides which caller gets which value.
 */
#include "mtrand.h"

#include <cstring>

uint32_t MTRand::differ = 0;

MTRand::MTRand()
{
    seed(hash(time(nullptr), clock()));
}

MTRand::MTRand(uint32_t s)
{
    seed(s);
}

void MTRand::seed(uint32_t s)
{
    state[0] = s;
    for (int i = 1; i < N; ++i)
        state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + uint32_t(i);
    reload();
}

void MTRand::reload()
{
    auto twist = [](uint32_t m, uint32_t s0, uint32_t s1) {
        const uint32_t mixed = (s0 & 0x80000000u) | (s1 & 0x7FFFFFFFu);
        return m ^ (mixed >> 1) ^ ((s1 & 1u) ? 0x9908B0DFu : 0u);
    };
    int i = 0;
    for (; i < N - M; ++i)
        state[i] = twist(state[i + M], state[i], state[i + 1]);
    // From i = 227 on, i + M - N points at words this pass has already replaced (227 reads word
    // 0), so both loops must run upwards.
    for (; i < N - 1; ++i)
        state[i] = twist(state[i + M - N], state[i], state[i + 1]);
    state[N - 1] = twist(state[M - 1], state[N - 1], state[0]);
    left = N;
    next = 0;
}

uint32_t MTRand::randInt()
{
    if (left == 0)
        reload();
    --left;
    uint32_t s1 = state[next++];
    s1 ^= (s1 >> 11);
    s1 ^= (s1 << 7) & 0x9D2C5680u;
    s1 ^= (s1 << 15) & 0xEFC60000u;
    return s1 ^ (s1 >> 18);
}

uint32_t MTRand::randInt(uint32_t n)
{
    uint32_t used = n;
    used |= used >> 1;
    used |= used >> 2;
    used |= used >> 4;
    used |= used >> 8;
    used |= used >> 16;
    uint32_t i;
    // The mask is n with all lower bits filled in. For n = 5 it is 7, and draws of 6 and 7 are
    // thrown away, which keeps 0 to 5 equally likely.
    do
        i = randInt() & used;
    while (i > n);
    return i;
}

uint32_t MTRand::hash(time_t t, clock_t c)
{
    uint32_t h1 = 0;
    unsigned char bytes[sizeof(time_t) > sizeof(clock_t) ? sizeof(time_t) : sizeof(clock_t)];
    std::memcpy(bytes, &t, sizeof(t));
    for (size_t i = 0; i < sizeof(t); ++i)
        h1 = h1 * 257u + bytes[i];
    uint32_t h2 = 0;
    std::memcpy(bytes, &c, sizeof(c));
    for (size_t j = 0; j < sizeof(c); ++j)
        h2 = h2 * 257u + bytes[j];
    return (h1 + differ++) ^ h2;
}
