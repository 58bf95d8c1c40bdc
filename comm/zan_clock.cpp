/*
 * Derives the server's date and time of day from the machine's clock by adding two separate
 * offsets, both zero until set. The Set functions store the difference from a fresh machine
 * reading and the Get functions add it to a later one, so the server's time keeps running between
 * updates. These readings come from machineNow, which an installed Clock takes over; the time zone
 * is kept apart and enters neither offset.
 */
#include "zan_clock.h"

#include <QDateTime>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/time.h>

int64_t ZAN_CommTimeOffset = 0;
int64_t ZAN_CommDateOffset = 0;
int16_t ZAN_CommTimeZone = 0;
char ZAN_CommTimeZoneName[6] = {};

Clock::~Clock() = default;

namespace {

constexpr int64_t kMsPerDay = 86400000;

const Clock* s_clock = nullptr;

void machineNow(int64_t* seconds, int32_t* micros)
{
    if (s_clock) {
        s_clock->now(seconds, micros);
        return;
    }
    timeval tv {};
    gettimeofday(&tv, nullptr);
    *seconds = tv.tv_sec;
    *micros = static_cast<int32_t>(tv.tv_usec);
}

// The % operator keeps the sign of the value, so a negative result is lifted into range: -1 modulo
// 86400 gives 86399.
int64_t floorMod(int64_t value, int64_t modulus)
{
    const int64_t r = value % modulus;
    return r < 0 ? r + modulus : r;
}

uint32_t timeOfDayMs(int64_t seconds, int32_t micros)
{
    return static_cast<uint32_t>(floorMod(seconds, 86400) * 1000 + micros / 1000);
}

} // namespace

void ZAN_SetClock(const Clock* clock)
{
    s_clock = clock;
}

uint32_t TimeStampNow()
{
    int64_t s;
    int32_t us;
    machineNow(&s, &us);
    return timeOfDayMs(s, us);
}

uint32_t GetZAN_CommTime()
{
    return static_cast<uint32_t>(floorMod(int64_t(TimeStampNow()) + ZAN_CommTimeOffset, kMsPerDay));
}

void SetZAN_CommTime(uint32_t timeOfDay)
{
    // Wrapping carries the difference over midnight: server time 1000 with the machine at 86399000
    // stores 2000, and adding that to the same reading wraps back to 1000.
    ZAN_CommTimeOffset = floorMod(int64_t(timeOfDay) - int64_t(TimeStampNow()), kMsPerDay);
}

int64_t GetZAN_CommDate()
{
    int64_t s;
    int32_t us;
    machineNow(&s, &us);
    return s + ZAN_CommDateOffset;
}

// Returns the machine's own seconds, not the previous server date.
int64_t SetZAN_CommDate(int64_t date)
{
    int64_t s;
    int32_t us;
    machineNow(&s, &us);
    ZAN_CommDateOffset = date - s;
    return s;
}

void GetZAN_CommDateAndTime(int64_t* date, uint32_t* timeOfDay)
{
    int64_t s;
    int32_t us;
    // One reading serves both results; two separate calls could fall on either side of midnight.
    machineNow(&s, &us);
    if (date)
        *date = s + ZAN_CommDateOffset;
    if (timeOfDay)
        *timeOfDay = static_cast<uint32_t>(floorMod(int64_t(timeOfDayMs(s, us)) + ZAN_CommTimeOffset, kMsPerDay));
}

const char* GetZAN_CommTimestring()
{
    // Shared by all calls, so the next call overwrites the text. ctime_r ends it with a newline.
    static char text[64];
    const std::time_t date = static_cast<std::time_t>(GetZAN_CommDate());
    if (!ctime_r(&date, text))
        text[0] = '\0';
    return text;
}

void InitZAN_CommTimeZone()
{
    const QDateTime local = QDateTime::currentDateTime();
    ZAN_CommTimeZone = static_cast<int16_t>(local.offsetFromUtc());
    const QByteArray abbreviation = local.timeZoneAbbreviation().toLatin1();
    int n = 0;
    for (char c : abbreviation) {
        // At most 5 capitals are kept, so the NUL fits the 6-byte array: "UTC+2" becomes "UTC".
        if (c >= 'A' && c <= 'Z' && n < 5)
            ZAN_CommTimeZoneName[n++] = c;
    }
    ZAN_CommTimeZoneName[n] = '\0';
}

void SetZAN_CommTimeZone(int16_t offset, const char* name)
{
    ZAN_CommTimeZone = offset;
    int n = 0;
    for (; name && n < 3 && name[n] != '\0'; ++n)
        ZAN_CommTimeZoneName[n] = name[n];
    ZAN_CommTimeZoneName[n] = '\0';
}

bool IsClearlyBogusDate(int64_t date)
{
    // Worked out once, in the machine's zone; tm_mon counts from 0, so 8 is September.
    static const int64_t threshold = [] {
        std::tm start {};
        start.tm_year = 2007 - 1900;
        start.tm_mon = 8;
        start.tm_mday = 17;
        start.tm_isdst = 0;
        return static_cast<int64_t>(std::mktime(&start));
    }();
    return date < threshold;
}

char* GenerateNewFileName(char* name, size_t capacity)
{
    if (!name || capacity == 0)
        return name;
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t date = static_cast<std::time_t>(GetZAN_CommDate());
    std::tm local {};
    localtime_r(&date, &local);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%s-%02d-%02d--%02d-%02d-%02d", months[local.tm_mon % 12],
                  local.tm_mday, local.tm_year % 100, local.tm_hour, local.tm_min, local.tm_sec);
    // Leaves room for the NUL. With capacity 10, "log" gets 6 characters of the stamp:
    // "logSep-05".
    const size_t used = strnlen(name, capacity - 1);
    name[used] = '\0';
    // Never write past the caller's storage: a name near its limit gets a cut stamp.
    std::strncat(name, stamp, capacity - 1 - used);
    return name;
}
