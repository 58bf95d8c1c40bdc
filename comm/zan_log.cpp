/*
 * Filters text by level and passes what remains to an installed sink or to standard error.
 * Formatted messages go through ZAN_Comm_Errorf into ZAN_Comm_Error, so the sink sees both kinds.
 * A fatal stop is logged by the same path before it is thrown. The packet writers bypass levels
 * and sink and write straight to fpZAN_PacketLogfile.
 */
#include "zan_log.h"
#include "zan_clock.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>

int8_t ZAN_Comm_Debug = 0;
int ZAN_CommErrorNumber = 0;
std::FILE* fpZAN_PacketLogfile = nullptr;

namespace {
ZAN_LogSink s_sink = nullptr;
void* s_sinkContext = nullptr;
}

void ZAN_SetLogSink(ZAN_LogSink sink, void* context)
{
    s_sink = sink;
    s_sinkContext = context;
}

int ZAN_Comm_Error(const char* text, int level)
{
    if (text && ZAN_Comm_Debug >= level) {
        if (s_sink)
            s_sink(text, level, s_sinkContext);
        else
            std::fputs(text, stderr);
    }
    std::fflush(stderr);
    return level;
}

int ZAN_Comm_Errorf(int level, const char* format, ...)
{
    // Traces above the threshold are frequent (every packet); skip formatting them.
    if (ZAN_Comm_Debug < level) {
        std::fflush(stderr);
        return level;
    }
    // Longer messages are cut to 1023 characters plus the NUL.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return ZAN_Comm_Error(text, level);
}

void Terminate_Program(int code)
{
    if (code == 0)
        return;
    ZAN_Comm_Errorf(0, "Terminate Program Signal Caught - Code = %d\n", code);
    // Stored before the throw, so whoever catches the int already finds the code here.
    ZAN_CommErrorNumber = code;
    throw code;
}

char* zan::copyText(const char* s)
{
    if (!s)
        return nullptr;
    const size_t n = std::strlen(s) + 1;
    auto* copy = static_cast<char*>(std::malloc(n));
    if (copy)
        std::memcpy(copy, s, n);
    return copy;
}

char* ZAN__strncpy(char* dst, const char* src, size_t n)
{
    if (!dst || n == 0)
        return dst;
    // Stops one short of n to leave room for the NUL: with n = 4, "abcdef" becomes "abc". A null
    // src gives an empty string.
    size_t i = 0;
    if (src) {
        for (; i + 1 < n && src[i] != '\0'; ++i)
            dst[i] = src[i];
    }
    dst[i] = '\0';
    return dst;
}

void ZAN_LogPacketHeader(const char* peerName, uint32_t peerId, int slot, uint32_t key, const char* first8)
{
    std::FILE* log = fpZAN_PacketLogfile;
    if (!log || !first8)
        return;
    // Read as unsigned so a byte such as 0x80 prints as 80 and is not sign-extended to ffffff80.
    const auto* b = reinterpret_cast<const unsigned char*>(first8);
    // Each packet overwrites the log from its start: it holds the latest packet only.
    std::fseek(log, 0, SEEK_SET);
    std::fprintf(log,
                 "Recieved Packet header from %s (0x%x), Slot %d, key %d\n"
                 "%2.2x %2.2x %2.2x %2.2x %2.2x %2.2x %2.2x %2.2x\n",
                 peerName ? peerName : "", peerId, slot, static_cast<int>(key),
                 b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]);
    std::fflush(log);
}

void ZAN_LogFullPacket(const char* bytes, uint32_t length, int slot, uint32_t peerId, const char* peerName, uint32_t key)
{
    std::FILE* log = fpZAN_PacketLogfile;
    if (!log)
        return;
    std::fprintf(log, "Got Full Packet of %d bytes on slot %d from id 0x%x - %s, key %x\n",
                 static_cast<int>(length), slot, peerId, peerName ? peerName : "", key);
    const std::time_t date = static_cast<std::time_t>(GetZAN_CommDate());
    std::tm local {};
    localtime_r(&date, &local);
    char when[64] = {};
    asctime_r(&local, when);
    // asctime_r ends its text with a newline, so this leaves a blank line after the time.
    std::fprintf(log, "Time: %s\n", when);
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    // Rows hold 16 bytes, with a dash before each group of 8: 20 bytes give a row of 16 and a row
    // of 4. A null bytes pointer gives an empty dump.
    for (uint32_t i = 0; bytes && i < length; ++i) {
        if (i % 16 == 0)
            std::fputc('\n', log);
        if (i % 8 == 0)
            std::fputs("- ", log);
        std::fprintf(log, "%2.2x ", b[i]);
    }
    std::fputs("\n\n--End of Packet--\n\n", log);
    std::fflush(log);
}
