#include "transport.h"

#include <QElapsedTimer>
#include <QTcpSocket>

#include <cstring>

#include <sys/ioctl.h>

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
    // What the peer sent before the line went is still there to be read.
    return (m_socket && m_socket->isValid()) || receivedLeft() > 0;
}

bool TcpTransport::isOpen() const
{
    return m_socket && m_socket->isOpen();
}

qint64 TcpTransport::receivedLeft() const
{
    return m_received.size() - m_receivedAt;
}

qint64 TcpTransport::bytesAvailable() const
{
    return receivedLeft() + (isOpen() ? m_socket->bytesAvailable() : 0);
}

qint64 TcpTransport::peek(char* data, qint64 maxSize)
{
    return take(data, maxSize, false);
}

qint64 TcpTransport::read(char* data, qint64 maxSize)
{
    return take(data, maxSize, true);
}

qint64 TcpTransport::take(char* data, qint64 maxSize, bool consume)
{
    // The bytes kept come first: the toolkit holds only what came after them.
    const qint64 kept = qMin(maxSize, receivedLeft());
    if (kept > 0) {
        std::memcpy(data, m_received.constData() + m_receivedAt, size_t(kept));
        if (consume) {
            m_receivedAt += int(kept);
            if (m_receivedAt == m_received.size()) {
                m_received.clear();
                m_receivedAt = 0;
            }
        }
    }
    if (kept == maxSize)
        return kept;
    if (!isOpen()) {
        if (kept > 0)
            return kept;
        m_error = m_socket ? m_socket->error() : QAbstractSocket::UnknownSocketError;
        return -1;
    }
    const qint64 n = consume ? m_socket->read(data + kept, maxSize - kept) : m_socket->peek(data + kept, maxSize - kept);
    if (n < 0) {
        if (kept > 0)
            return kept;
        m_error = m_socket->error();
        return -1;
    }
    return kept + n;
}

void TcpTransport::keepReceived()
{
    // Bytes the system holds reach the toolkit only when its event loop
    // reads them; they are read in here, but only when there are some, so
    // that a close alone is left for the write to meet, as before.
    int waiting = 0;
    const auto descriptor = int(m_socket->socketDescriptor());
    if (m_socket->state() == QAbstractSocket::ConnectedState && descriptor >= 0
        && ::ioctl(descriptor, FIONREAD, &waiting) == 0 && waiting > 0)
        m_socket->waitForReadyRead(0);
    if (m_socket->bytesAvailable() <= 0)
        return;
    // Consumed bytes at the front go once they are most of the array, so
    // keeping and reading cost in proportion to the bytes.
    if (m_receivedAt > 0 && m_receivedAt * 2 >= m_received.size()) {
        m_received.remove(0, m_receivedAt);
        m_receivedAt = 0;
    }
    m_received.append(m_socket->readAll());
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
    // A flush that finds the line gone makes the toolkit abort the socket,
    // which throws away what it holds and closes the descriptor over what
    // the system holds: the peer's last words before it closed (the reason
    // for a disconnect) would go unread. They are taken out first.
    keepReceived();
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
    m_received.clear();
    m_receivedAt = 0;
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
