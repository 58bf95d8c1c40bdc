#include "socketapi.h"

#include "transport.h"
#include "zan_buffer.h"
#include "zan_log.h"
#include "zan_wire.h"

#include <algorithm>

int SocketApi::Init_ZAN_Comm()
{
    return 0;
}

int SocketApi::SetNonblockingSocket(qintptr)
{
    return 1;
}

void SocketApi::ProcessErrcode(int)
{
}

void SocketApi::SocketError(const char* text)
{
    ZAN_Comm_Error(text, 0);
}

int SocketApi::CloseSocket(Transport* socket)
{
    if (socket)
        socket->close();
    return 0;
}

int SocketApi::Send(Transport* socket, const char* data, int length, int)
{
    if (!socket)
        return -1;
    int sent = 0;
    while (sent < length) {
        const int piece = std::min(kSendPiece, length - sent);
        const qint64 n = socket->write(data + sent, piece);
        if (n <= 0)
            return sent == 0 ? -1 : sent;
        sent += int(n);
    }
    return sent;
}

int SocketApi::Recv(Transport* socket, char* dest, int length, int flags)
{
    if (!socket || length < 0)
        return -1;
    const qint64 n = std::min<qint64>(socket->bytesAvailable(), length);
    if (n <= 0)
        return 0;
    const qint64 got = (flags == kPeek) ? socket->peek(dest, n) : socket->read(dest, n);
    return got < 0 ? -1 : int(got);
}

bool SocketApi::IsDataAvailable(Transport* socket)
{
    return socket && socket->isValid() && socket->bytesAvailable() > 0;
}

int SocketApi::ReceiveHeader(Transport* socket, ZAN_Buffer* buffer)
{
    if (!socket || !socket->isValid()) {
        ZAN_Comm_Error("***Error!!! Bad Socket in ReceiveHeader\n", 0);
        return -2;
    }
    if (!IsDataAvailable(socket))
        return 0;
    if (!buffer)
        return -2;
    if (buffer->m_nCapacity < 8 && !buffer->Reallocate(8)) {
        ZAN_Comm_Error("**Error!!  Unable to allocate more memory for outbuf - and only needed 8 bytes!!!\n", 0);
        // Waiting for memory would leave the header unread for good: the
        // stream is given up, as for any other receive failure.
        return -2;
    }

    int n = Recv(socket, buffer->m_pData, 8, kPeek);
    if (n < 0) {
        const auto code = socket->error();
        if (code == QAbstractSocket::TemporaryError) {
            ZAN_Comm_Error("ReceiveHeader:PEEK: recv would block.\n", 9);
            return 0;
        }
        ZAN_Comm_Errorf(0, "***Error!!! ReceiveHeader, error code from recv = %d.\n", int(code));
        return -2;
    }
    if (n < 8)
        return 0;

    n = Recv(socket, buffer->m_pData, 8, 0);
    if (n < 0) {
        if (socket->error() == QAbstractSocket::TemporaryError) {
            ZAN_Comm_Error("receive_header:recv would block.\n", 9);
            return 0;
        }
        return -2;
    }
    if (n < 8)
        return 0;

    if (zanwire::getU32(buffer->m_pData) != ZAN_CommMagic) {
        ZAN_Comm_Error("***HACK???  Bad magic in ReceiveHeader !!! Closing connection\n", 1);
        return -2;
    }
    const auto length = int32_t(zanwire::getU32(buffer->m_pData + 4));
    if (length < 0) {
        ZAN_Comm_Errorf(0, "Bad length(%d) in ReceiveHeader", length);
        return -1;
    }
    // Taking a length at its word allocates what it says: one beyond any
    // packet a server sends can only come from a broken or hostile stream,
    // and the connection is given up rather than the memory. A short one
    // costs nothing: the reader drops its packet and reads on.
    if (uint32_t(length) > ZAN_MaxPacketSize) {
        ZAN_Comm_Errorf(0, "***HACK???  Packet length %d out of bounds in ReceiveHeader !!! Closing connection\n",
                        length);
        return -2;
    }
    return length;
}
