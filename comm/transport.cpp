#include "transport.h"

#include <QElapsedTimer>
#include <QTcpSocket>

Transport::~Transport() = default;

namespace {

TransportOpener& opener()
{
    static TransportOpener current;
    return current;
}

} // namespace

void setTransportOpener(TransportOpener next)
{
    opener() = std::move(next);
}

Transport* openTransport(const char* host, uint16_t port)
{
    if (opener())
        return opener()(host, port);
    auto* socket = new QTcpSocket;
    socket->connectToHost(QString::fromLatin1(host), port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    return new TcpTransport(socket);
}

TcpTransport::TcpTransport(QTcpSocket* socket)
    : m_socket(socket)
{
}

TcpTransport::~TcpTransport()
{
    close();
    // Deleted directly: the socket's signals are not connected to anything
    // that could be running while the slot lets go of it.
    delete m_socket;
}

bool TcpTransport::isValid() const
{
    return m_socket && m_socket->isValid();
}

bool TcpTransport::isOpen() const
{
    return m_socket && m_socket->isOpen();
}

qint64 TcpTransport::bytesAvailable() const
{
    return isOpen() ? m_socket->bytesAvailable() : 0;
}

qint64 TcpTransport::peek(char* data, qint64 maxSize)
{
    if (!isOpen()) {
        m_error = m_socket ? m_socket->error() : QAbstractSocket::UnknownSocketError;
        return -1;
    }
    const qint64 n = m_socket->peek(data, maxSize);
    if (n < 0)
        m_error = m_socket->error();
    return n;
}

qint64 TcpTransport::read(char* data, qint64 maxSize)
{
    if (!isOpen()) {
        m_error = m_socket ? m_socket->error() : QAbstractSocket::UnknownSocketError;
        return -1;
    }
    const qint64 n = m_socket->read(data, maxSize);
    if (n < 0)
        m_error = m_socket->error();
    return n;
}

qint64 TcpTransport::write(const char* data, qint64 size)
{
    // Not connected yet: nothing can go, but nothing is broken either.
    if (isOpen() && (m_socket->state() == QAbstractSocket::HostLookupState
                     || m_socket->state() == QAbstractSocket::ConnectingState)) {
        m_error = QAbstractSocket::TemporaryError;
        return -1;
    }
    if (!isOpen() || m_socket->state() != QAbstractSocket::ConnectedState) {
        m_error = m_socket ? m_socket->error() : QAbstractSocket::UnknownSocketError;
        if (m_error == QAbstractSocket::UnknownSocketError || m_error == QAbstractSocket::TemporaryError)
            m_error = QAbstractSocket::RemoteHostClosedError;
        return -1;
    }
    // Hand what is already queued to the system first; flush never blocks.
    if (!flushKept())
        return -1;
    const qint64 room = kWriteBufferLimit - m_socket->bytesToWrite();
    if (room <= 0) {
        m_error = QAbstractSocket::TemporaryError;
        return -1;
    }
    const qint64 n = m_socket->write(data, qMin(room, size));
    if (n <= 0) {
        m_error = m_socket->error();
        return -1;
    }
    // The toolkit took the bytes into its own buffer; only the flush finds
    // out whether the system still has a connection for them.
    if (!flushKept())
        return -1;
    return n;
}

bool TcpTransport::flushKept()
{
    m_socket->flush();
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        return true;
    // The system refused them (the peer had closed or reset the line) and
    // the toolkit aborted the socket, throwing away what it held: those
    // bytes never left, so the write is a failure, not a success the caller
    // would count as sent.
    m_error = m_socket->error();
    if (m_error == QAbstractSocket::UnknownSocketError || m_error == QAbstractSocket::TemporaryError)
        m_error = QAbstractSocket::RemoteHostClosedError;
    return false;
}

QAbstractSocket::SocketError TcpTransport::error() const
{
    return m_error;
}

QAbstractSocket::SocketState TcpTransport::connectionState() const
{
    return m_socket ? m_socket->state() : QAbstractSocket::UnconnectedState;
}

void TcpTransport::close()
{
    if (!m_socket)
        return;
    if (m_socket->state() == QAbstractSocket::ConnectedState) {
        // A goodbye or a disconnect is often the last thing written: what
        // the toolkit still holds gets a short, bounded moment to reach the
        // system, which sends it after the descriptor is closed.
        QElapsedTimer clock;
        clock.start();
        m_socket->flush();
        while (m_socket->bytesToWrite() > 0 && clock.elapsed() < kCloseFlushMs) {
            if (!m_socket->waitForBytesWritten(int(kCloseFlushMs - clock.elapsed())))
                break;
        }
        // Closing over bytes the peer sent and nobody read resets the
        // connection, and a reset can destroy the goodbye at the peer before
        // it is read: what is pending is read and dropped first.
        for (int reads = 0; reads < kCloseDrainReads; ++reads) {
            if (m_socket->bytesAvailable() <= 0 && !m_socket->waitForReadyRead(0))
                break;
            m_socket->readAll();
        }
        m_socket->disconnectFromHost();
    }
    m_socket->abort();
}
