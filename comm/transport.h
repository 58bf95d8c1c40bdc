#pragma once

// The byte pipe under SocketApi. The program uses the TCP one; tests give a
// connection an in-memory pipe that delivers bytes in chunks, takes a few
// bytes a call or refuses with would-block, without sockets or real time.

#include <QAbstractSocket>
#include <QByteArray>
#include <QtGlobal>

#include <cstdint>
#include <functional>

class QTcpSocket;

class Transport
{
public:
    virtual ~Transport();

    virtual bool isValid() const = 0;
    virtual qint64 bytesAvailable() const = 0;
    // Both answer the bytes copied (0 when none are there), -1 on failure.
    virtual qint64 peek(char* data, qint64 maxSize) = 0;
    virtual qint64 read(char* data, qint64 maxSize) = 0;
    // Answers the bytes accepted, at least 1 for a nonempty write, or -1 with
    // error() telling why; QAbstractSocket::TemporaryError means would-block.
    virtual qint64 write(const char* data, qint64 size) = 0;
    // The error of the last failed call.
    virtual QAbstractSocket::SocketError error() const = 0;
    virtual void close() = 0;
    // Where an outgoing connection stands; a pipe without a connection
    // phase is connected while it is valid.
    virtual QAbstractSocket::SocketState connectionState() const
    {
        return isValid() ? QAbstractSocket::ConnectedState : QAbstractSocket::UnconnectedState;
    }
};

// The TCP pipe. Everything runs on the GUI thread and a poll never waits,
// so only non-blocking calls are made. What the peer sent stays readable
// after a write has found the line gone, until the pipe is closed.
class TcpTransport : public Transport
{
public:
    // Bytes the socket may hold unsent before a write answers would-block,
    // as a non-blocking system socket does once its send buffer is full.
    // Without a bound the toolkit would buffer without end and a stalled
    // peer would never slow the sender down.
    static constexpr qint64 kWriteBufferLimit = 64 * 1024;
    // Closing waits at most this long for the last bytes to reach the
    // system, and reads at most this many times what the peer still sent.
    static constexpr qint64 kCloseFlushMs = 200;
    static constexpr int kCloseDrainReads = 64;

    // Takes ownership of the socket.
    explicit TcpTransport(QTcpSocket* socket);
    ~TcpTransport() override;

    bool isValid() const override;
    qint64 bytesAvailable() const override;
    qint64 peek(char* data, qint64 maxSize) override;
    qint64 read(char* data, qint64 maxSize) override;
    qint64 write(const char* data, qint64 size) override;
    QAbstractSocket::SocketError error() const override;
    void close() override;
    QAbstractSocket::SocketState connectionState() const override;

    // For connecting and watching the connection state.
    QTcpSocket* socket() const { return m_socket; }

private:
    bool isOpen() const;
    // Flushes to the system; false, with the error set, when that found
    // the connection gone.
    bool flushKept();
    // Takes what has arrived, the system's unread bytes included, out of
    // the toolkit's hands into m_received.
    void keepReceived();
    qint64 receivedLeft() const;
    qint64 take(char* data, qint64 maxSize, bool consume);

    QTcpSocket* m_socket;
    QAbstractSocket::SocketError m_error = QAbstractSocket::UnknownSocketError;
    // Received bytes ahead of what the toolkit holds; those before
    // m_receivedAt are read already.
    QByteArray m_received;
    int m_receivedAt = 0;
};

// Opens the pipe of an outgoing connection to host:port; the connection
// comes up in the background (connectionState() tells). The program's
// opener is TCP. A window test puts an in-process server's pipe in its
// place, so the window's own start runs unchanged without a socket; an
// empty opener brings TCP back.
using TransportOpener = std::function<Transport*(const char* host, uint16_t port)>;
void setTransportOpener(TransportOpener opener);
Transport* openTransport(const char* host, uint16_t port);
