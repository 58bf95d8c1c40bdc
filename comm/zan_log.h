#pragma once

// The library's one leveled log, its fatal stop and the packet log.

#include <cstdint>
#include <cstdio>
#include <cstddef>

// Log threshold: a message of level L is printed when ZAN_Comm_Debug >= L.
extern int8_t ZAN_Comm_Debug;
// Code of the last fatal stop; nonzero stops all polling for good.
extern int ZAN_CommErrorNumber;
// Packet log; every writer skips it while it is null.
extern std::FILE* fpZAN_PacketLogfile;

// Writes text unchanged to standard error when the level allows; always
// flushes standard error; returns level.
int ZAN_Comm_Error(const char* text, int level);

// printf-style convenience: formats into a local buffer (only when the level
// will be printed) and hands the result to ZAN_Comm_Error.
int ZAN_Comm_Errorf(int level, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// Code 0 does nothing; any other code is logged, kept in ZAN_CommErrorNumber
// and thrown as an int for the outermost init or poll call to catch.
void Terminate_Program(int code);

// Bounded copy: at most n - 1 characters and always the terminating NUL.
char* ZAN__strncpy(char* dst, const char* src, size_t n);

namespace zan {

// What a log line prints for a text that may be absent.
inline const char* text(const char* s)
{
    return s ? s : "";
}

// A copy for an owner that frees it with free(), as the library's owned
// texts are; none for none, or when memory runs out.
char* copyText(const char* s);

} // namespace zan

// Packet log writers of the receive path.
void ZAN_LogPacketHeader(const char* peerName, uint32_t peerId, int slot, uint32_t key, const char* first8);
void ZAN_LogFullPacket(const char* bytes, uint32_t length, int slot, uint32_t peerId, const char* peerName, uint32_t key);

// Test seam: where printed log text goes instead of standard error. A null
// sink restores standard error.
using ZAN_LogSink = void (*)(const char* text, int level, void* context);
void ZAN_SetLogSink(ZAN_LogSink sink, void* context);
