#pragma once

// The comm clock: the server's notion of date and time of day, kept as
// offsets to the machine's clock so every packet carries the server's time.

#include <cstdint>
#include <cstddef>

// Where the machine's time comes from. Tests replace it; the program never does.
class Clock
{
public:
    virtual ~Clock();
    // Seconds since 1970 and the microseconds within that second.
    virtual void now(int64_t* seconds, int32_t* microseconds) const = 0;
};

// Installs a clock (null restores the machine's). The caller keeps ownership.
void ZAN_SetClock(const Clock* clock);

extern int64_t ZAN_CommTimeOffset;   // milliseconds added to the time of day
extern int64_t ZAN_CommDateOffset;   // seconds added to the date
extern int16_t ZAN_CommTimeZone;     // seconds east of UTC
extern char ZAN_CommTimeZoneName[6]; // abbreviation, NUL-terminated

uint32_t TimeStampNow();
uint32_t GetZAN_CommTime();
void SetZAN_CommTime(uint32_t timeOfDay);
int64_t GetZAN_CommDate();
int64_t SetZAN_CommDate(int64_t date);
void GetZAN_CommDateAndTime(int64_t* date, uint32_t* timeOfDay);
const char* GetZAN_CommTimestring();
void InitZAN_CommTimeZone();
void SetZAN_CommTimeZone(int16_t offset, const char* name);
bool IsClearlyBogusDate(int64_t date);

// Appends a stamp of the synchronised local date ("Sep-05-26--14-03-59") to
// name, which holds capacity bytes; the stamp is cut so the result always fits.
char* GenerateNewFileName(char* name, size_t capacity);
