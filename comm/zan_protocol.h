#pragma once

// The protocol's numbers under names: connection states, the engine's own
// commands, and the helpers that read a state. The values are the wire's and
// the slots' own numbers; nothing here may be renumbered.

#include <cstdint>

// The state of a connection slot. Bit 0x40 may ride on any non-negative
// state and every transition keeps it; tests of the state mask it off.
namespace ZAN_ConnState {
enum : int32_t {
    Failed = -3,           // may be reused
    UpstreamLost = -2,     // upstream slot lost, waiting to reconnect (never masked)
    Free = 0,
    Closed = 1,            // the owner has been told
    AwaitingHello = 2,     // server side: waiting for the client's hello
    HelloAnswered = 3,     // server side
    Connecting = 4,        // upstream TCP connection under way
    SendingHello = 5,      // upstream handshake, hello to be sent
    AwaitingReply = 6,     // upstream handshake, waiting for the reply
    Replaced = 7,          // a reconnection took over its identity, or a disconnect was sent
    Handshaken = 8,        // login sent or awaited
    LoggedIn = 9,
    LostLoggedIn = 10,     // 10 to 15: a downstream slot lost in 9 or in 16 to 20
    LostOnline = 11,
    LostBusy = 12,
    LostDoNotDisturb = 13,
    LostAppearOffline = 14,
    LostInvisible = 15,
    Online = 16,           // 16 to 20: logged in, showing this presence
    Busy = 17,
    DoNotDisturb = 18,
    AppearOffline = 19,
    Invisible = 20,
};

// The bit a state carries through every transition.
constexpr int32_t CarriedBit = 0x40;

constexpr int32_t masked(int32_t state)
{
    return state < 0 ? state : (state & ~CarriedBit);
}
constexpr int32_t carried(int32_t state)
{
    return state > 0 ? (state & CarriedBit) : 0;
}
// Logged in with a presence (16 to 20).
constexpr bool isPresence(int32_t state)
{
    return masked(state) >= Online && masked(state) <= Invisible;
}
// 9 or 16 to 20.
constexpr bool isLoggedIn(int32_t state)
{
    return masked(state) == LoggedIn || isPresence(state);
}
// Past the handshake and not lost: 8, 9 or 16 to 20.
constexpr bool isLive(int32_t state)
{
    return masked(state) == Handshaken || isLoggedIn(state);
}
// Lost and waiting for the peer: -2 or 10 to 15.
constexpr bool isLost(int32_t state)
{
    return state == UpstreamLost || (masked(state) >= LostLoggedIn && masked(state) <= LostInvisible);
}
// Lost or logged in: -2, or 9 and above.
constexpr bool isLoggedInOrLost(int32_t state)
{
    return state == UpstreamLost || masked(state) >= LoggedIn;
}
} // namespace ZAN_ConnState

// The engine's own commands; the roles' command numbers are in their own files.
namespace ZAN_EngineCmd {
enum : uint16_t {
    Heartbeat = 1,
    HeartbeatInterval = 2,
    ShutUp = 3,
    Goodbye = 4,
    IdInUse = 5,
    Ack = 6,
    Nack = 7,
    Login = 8,
    ReLogin = 9,
    LoginGranted = 10,
    RoomEntryGranted = 11,
    InvisibleRoomEntryGranted = 12,
    SetTime = 13,
    ReconnectGranted = 14,
    Disconnect = 16,
    UserExited = 17,
    Echo = 23,
    EchoAnswer = 24,
    SendFileData = 26,
    FilePiece = 27,
    ServerConnecting = 44,
    RequestFile = 0x116,
    OfferFile = 0x117,
    RequestFileNamed = 0x118,
    DeleteFile = 0x119,
};
} // namespace ZAN_EngineCmd

// Response codes of file transfer (command 0x11A) and of a failed transfer
// reported to the window.
namespace ZAN_TransferCode {
constexpr uint32_t NoDirectory = 1001; // no directory for the transfer id
constexpr uint32_t Declined = 1002;    // the user gave no local name for an offer
constexpr uint32_t Failed = 1004;      // a transfer the window asked for failed
} // namespace ZAN_TransferCode

// Grant words of the login grant (command 10) beyond the granted bit.
namespace ZAN_Grant {
constexpr uint32_t Granted = 0x1;
constexpr uint32_t LoggingOut = 0x2;
constexpr uint32_t LogInAgain = 0x4;
} // namespace ZAN_Grant
