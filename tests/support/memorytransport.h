#pragma once

// An in-memory pipe for a connection slot: the test puts the peer's bytes in,
// reads what the slot wrote, and decides how much a write may take, when a
// call would block and when the pipe breaks. No sockets, no real time.

#include "transport.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <cstring>
#include <functional>

struct MemoryWire
{
    QByteArray incoming;  // sent by the peer, not yet read by the slot
    QByteArray written;   // everything the slot wrote
    QList<int> writeCalls; // size asked for in each write call

    int acceptPerCall = -1;  // a write takes at most this many bytes; -1 no limit
    qint64 room = -1;        // bytes taken before writes would block; -1 no limit
    int blockEvery = 0;      // after this many taking writes, one write would block; 0 never
    bool readWouldBlock = false;
    // When set, every read and write fails with it.
    QAbstractSocket::SocketError hardError = QAbstractSocket::UnknownSocketError;
    // When set, every write fails with it (what was written before still
    // reads at the other end).
    QAbstractSocket::SocketError writeError = QAbstractSocket::UnknownSocketError;

    bool valid = true;
    bool closed = false;   // the slot closed its end
    bool released = false; // the slot deleted its end
    std::function<void(qint64)> onWrite; // after each taking write, with its size
    std::function<void(qint64)> onRead;  // after each read (not a peek), with what it took

    int takenInARow = 0;

    void deliver(const QByteArray& bytes) { incoming += bytes; }
};

class MemoryTransport : public Transport
{
public:
    explicit MemoryTransport(MemoryWire* wire) : m_wire(wire) {}
    ~MemoryTransport() override { m_wire->released = true; }

    bool isValid() const override { return m_wire->valid && !m_wire->closed; }
    qint64 bytesAvailable() const override { return isValid() ? m_wire->incoming.size() : 0; }

    qint64 peek(char* data, qint64 maxSize) override { return take(data, maxSize, false); }
    qint64 read(char* data, qint64 maxSize) override { return take(data, maxSize, true); }

    qint64 write(const char* data, qint64 size) override
    {
        m_wire->writeCalls.append(int(size));
        if (!isValid())
            return fail(QAbstractSocket::RemoteHostClosedError);
        if (m_wire->hardError != QAbstractSocket::UnknownSocketError)
            return fail(m_wire->hardError);
        if (m_wire->writeError != QAbstractSocket::UnknownSocketError)
            return fail(m_wire->writeError);
        if (m_wire->blockEvery > 0 && m_wire->takenInARow >= m_wire->blockEvery) {
            m_wire->takenInARow = 0;
            return fail(QAbstractSocket::TemporaryError);
        }
        qint64 n = size;
        if (m_wire->acceptPerCall >= 0)
            n = std::min<qint64>(n, m_wire->acceptPerCall);
        if (m_wire->room >= 0)
            n = std::min(n, m_wire->room);
        if (n <= 0)
            return fail(QAbstractSocket::TemporaryError);
        if (m_wire->room >= 0)
            m_wire->room -= n;
        m_wire->written.append(data, int(n));
        ++m_wire->takenInARow;
        if (m_wire->onWrite)
            m_wire->onWrite(n);
        return n;
    }

    QAbstractSocket::SocketError error() const override { return m_error; }
    void close() override { m_wire->closed = true; }

private:
    qint64 take(char* data, qint64 maxSize, bool consume)
    {
        if (!isValid())
            return fail(QAbstractSocket::RemoteHostClosedError);
        if (m_wire->hardError != QAbstractSocket::UnknownSocketError)
            return fail(m_wire->hardError);
        if (m_wire->readWouldBlock)
            return fail(QAbstractSocket::TemporaryError);
        const qint64 n = std::min<qint64>(maxSize, m_wire->incoming.size());
        std::memcpy(data, m_wire->incoming.constData(), size_t(n));
        if (consume) {
            m_wire->incoming.remove(0, int(n));
            if (m_wire->onRead)
                m_wire->onRead(n);
        }
        return n;
    }

    qint64 fail(QAbstractSocket::SocketError code)
    {
        m_error = code;
        return -1;
    }

    MemoryWire* m_wire;
    QAbstractSocket::SocketError m_error = QAbstractSocket::UnknownSocketError;
};
