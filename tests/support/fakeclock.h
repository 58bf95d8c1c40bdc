#pragma once

// A clock tests can set and advance by hand.

#include "zan_clock.h"

// Installs itself as the library's clock for its lifetime; time moves only through set and
// advanceMs, and destruction passes null instead of restoring an earlier clock.
class FakeClock : public Clock
{
public:
    FakeClock(int64_t seconds = 1765500000, int32_t microseconds = 0)
        : m_seconds(seconds), m_micros(microseconds)
    {
        ZAN_SetClock(this);
    }
    ~FakeClock() override { ZAN_SetClock(nullptr); }

    void now(int64_t* seconds, int32_t* microseconds) const override
    {
        *seconds = m_seconds;
        *microseconds = m_micros;
    }

    void set(int64_t seconds, int32_t microseconds = 0) { m_seconds = seconds; m_micros = microseconds; }
    void advanceMs(int64_t ms)
    {
        // Carries whole seconds out of the microseconds: 999999 plus 1 ms makes 1000999, one
        // second and 999 left.
        int64_t total = m_micros + ms * 1000;
        m_seconds += total / 1000000;
        m_micros = static_cast<int32_t>(total % 1000000);
    }

private:
    int64_t m_seconds;
    int32_t m_micros;
};
