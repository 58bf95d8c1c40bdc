#pragma once

// The thin layer through which all socket traffic of the library goes.

#include <QtGlobal>

#include <cstdint>

class Transport;
class ZAN_Buffer;

// Largest packet a stream may carry, either way. It is well above a file
// piece (about 32 KB) and any list a server sends in one packet; a length
// beyond it can only come from a broken or hostile stream, and taking it at
// its word would allocate without end. A send above it is refused.
constexpr uint32_t ZAN_MaxPacketSize = 4 * 1024 * 1024;

class SocketApi
{
public:
    // Largest piece handed to the socket in one write.
    static constexpr int kSendPiece = 16384;
    // Flag of Recv: look at the bytes without consuming them.
    static constexpr int kPeek = 2;

    static int Init_ZAN_Comm();
    static int SetNonblockingSocket(qintptr descriptor);
    static void ProcessErrcode(int code);
    static void SocketError(const char* text);

    static int CloseSocket(Transport* socket);
    // Writes in pieces until all is written or a piece fails; answers the
    // bytes written, -1 when the first piece already failed.
    static int Send(Transport* socket, const char* data, int length, int flags);
    // Reads (or with kPeek looks at) what is there, up to length; answers the
    // count, -1 on failure.
    static int Recv(Transport* socket, char* dest, int length, int flags);
    static bool IsDataAvailable(Transport* socket);
    // Consumes the first 8 bytes of the next packet into the buffer and answers
    // its declared total length, whatever it is up to ZAN_MaxPacketSize; 0
    // when they are not all there (nothing consumed) or the socket would
    // block; -1 for a negative length; -2 for a bad socket, a socket error, a
    // wrong magic or a length above ZAN_MaxPacketSize.
    static int ReceiveHeader(Transport* socket, ZAN_Buffer* buffer);
};
