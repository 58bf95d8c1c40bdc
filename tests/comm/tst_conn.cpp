// The connection slot over an in-memory pipe: sending, numbering and the
// checksum chain, the send, pending and resend queues, reassembly of
// incoming packets, resend requests and boots, closing, and the id sets.

#include "connfixture.h"
#include "fakeclock.h"
#include "logcapture.h"
#include "memorytransport.h"
#include "socketapi.h"
#include "zan_conn.h"

#include <QtTest>

#include <cstring>
#include <vector>

namespace {

// Lays out the eight bytes that stand in front of a packet on the stream: the magic at offset 0
// and the length at offset 4. The magic is a parameter so that a test can put a wrong one in an
// otherwise well-formed head.
QByteArray headerBytes(uint32_t magic, uint32_t length)
{
    QByteArray bytes(8, '\0');
    zanwire::putU32(bytes.data(), magic);
    zanwire::putU32(bytes.data() + 4, length);
    return bytes;
}

// The length goes in unchecked, so a test can declare what no real packet has: 0, 7, or
// 0xFFFFFFFB, which reads as -5 when taken as signed.
QByteArray header(uint32_t length)
{
    return headerBytes(ZAN_CommMagic, length);
}

// Copies a counted array into a list that QCOMPARE can compare and print. With a count of 0 the
// pointer is not read, so an emptied set with a null array gives an empty list.
QList<uint32_t> idsOf(const uint32_t* array, uint32_t count)
{
    QList<uint32_t> ids;
    for (uint32_t i = 0; i < count; ++i)
        ids.append(array[i]);
    return ids;
}

// Counts occurrences of the command, not packets: one packet carrying it twice adds two.
int countCommand(const QList<SentPacket>& packets, int command)
{
    int n = 0;
    for (const SentPacket& p : packets)
        n += p.commands.count(command);
    return n;
}

} // namespace

// Each test drives one slot of a fresh two-slot engine that starts as a logged-in upstream slot,
// state 9, with peer 0x90000000. Outward, send() and sendHeartbeat() go through SendPacketHere and
// the bytes land in m_wire->written, where packetsIn() splits them back into packets. Inward,
// m_peer builds packets, m_wire->deliver() queues them, and engineTurn() or ReceivePackedPacket()
// lets the slot read them. Tests change state, upstream flag or peer id on the slot directly
// before acting.
class TestConn : public QObject
{
    Q_OBJECT

private:
    // Owned here. It is created before the engine is set up and deleted after the teardown, so
    // time stays under test control for the engine's whole life.
    FakeClock* m_clock = nullptr;
    // Owns the engine and its slots and is reused from test to test; m_engine and m_conn merely
    // point into it between setUp() and tearDown().
    ConnTestBed m_bed;
    RecordingEngine* m_engine = nullptr;
    // The far side of the slot's first socket. The wire is a separate object from the transport,
    // so a test can still read what was written, and the released flag, after the slot has dropped
    // its socket.
    MemoryWire* m_wire = nullptr;
    // Carries the second socket in the tests that reconnect, so that bytes sent before and after
    // the loss stay apart.
    MemoryWire* m_spare = nullptr;
    ZAN_Conn* m_conn = nullptr;
    // Holds the peer's running number, last checksum and the acknowledgement it reports. Calling
    // next() without delivering the result plays a packet lost on the way, because the peer's
    // chain moves on while the slot's does not.
    PeerSim m_peer;

    // Sends one packet of one command with one long to the peer.
    int send(uint16_t command, uint32_t value)
    {
        // This packet dies when the function returns, yet tests drain queued packets long
        // afterwards. Whatever the slot queues must therefore not depend on the caller's object.
        ZAN_Packet packet;
        fillPacket(&packet, m_conn->m_nPeerId, command, value);
        // As the tests read it, a positive result means bytes went out, 0 that the packet was
        // queued or dropped, and -1 that the socket failed.
        return m_conn->SendPacketHere(&packet);
    }

    // Sends the bare command 1 with no values. The slot treats it differently from data: while the
    // send queue is busy or the slot is lost it is dropped, not kept.
    int sendHeartbeat()
    {
        ZAN_Packet packet;
        packet.InitThisPacketTo(m_conn->m_nPeerId, 0, nullptr, 0x1234, 0, 0);
        packet.NewCommand()->SetSimpleCommand(1);
        return m_conn->SendPacketHere(&packet);
    }

    // A packet whose body fails its checksum.
    QByteArray damaged(QByteArray bytes)
    {
        // Flips one bit close to the end and leaves head and length alone, so the packet is still
        // framed correctly and fails on its checksum, not on its digest. The array is taken by
        // value, so the caller's intact copy can be delivered later as the resend.
        bytes[bytes.size() - 6] = char(bytes[bytes.size() - 6] ^ 0x01);
        return bytes;
    }

    // Parses from the first byte written since the wire was last cleared, so indexes keep counting
    // across calls within a test. Bytes of an unfinished packet are not reported here; tests that
    // care call packetsIn() with a leftover counter.
    QList<SentPacket> written() const { return packetsIn(m_wire->written); }

private slots:
    void init()
    {
        m_clock = new FakeClock(1765500000);
        QVERIFY(m_bed.setUp(2));
        m_engine = m_bed.engine;
        m_conn = m_bed.conn;
        m_wire = new MemoryWire;
        m_spare = new MemoryWire;
        // The test never deletes this transport: the slot holds it from here on, and
        // m_wire->released tells when it has let go.
        m_conn->m_pSocket = new MemoryTransport(m_wire);
        // A new peer numbers from 1 again with no previous checksum, which matches a slot that has
        // received nothing.
        m_peer = PeerSim();
    }

    // Every test gives back all it took: the pools end at zero.
    void cleanup()
    {
        // The teardown comes before the wires are deleted, because a slot that still has its
        // socket releases it now and the transport refers to its wire.
        const ConnTestBed::Outstanding left = m_bed.tearDown();
        m_engine = nullptr;
        m_conn = nullptr;
        delete m_wire;
        delete m_spare;
        delete m_clock;
        // The counts are compared last because a failing QCOMPARE returns at once, which would
        // skip the deletes above.
        QCOMPARE(left.buffers, 0u);
        QCOMPARE(left.packets, 0u);
        QCOMPARE(left.commands, 0u);
        QCOMPARE(left.negots, 0u);
    }

    // The slot class and ZAN_Pools must name the same pool objects. Otherwise the counts checked
    // in cleanup() could miss buffers or packets taken through the other name.
    void poolsAreTheProcessWideOnes()
    {
        QCOMPARE(ZAN_Conn::m_pBufferPool, ZAN_Pools::buffers);
        QCOMPARE(ZAN_Conn::m_pPacketPool, ZAN_Pools::packets);
    }

    // ------------------------------------------------------------ socket layer

    void sendWritesInPieces_data()
    {
        QTest::addColumn<int>("length");
        // For both this column and the room column, -1 means no limit. acceptPerCall caps a single
        // write, while room caps the bytes taken in total.
        QTest::addColumn<int>("acceptPerCall");
        QTest::addColumn<int>("room");
        QTest::addColumn<int>("result");
        // The sizes offered at each write, not the sizes accepted.
        QTest::addColumn<QList<int>>("calls");
        // The data is offered in blocks of at most 16384 bytes: 16384 + 16384 + 7232 = 40000.
        QTest::newRow("large packet") << 40000 << -1 << -1 << 40000 << QList<int>{16384, 16384, 7232};
        // The pipe takes 100 bytes a call, so the remainder is offered again each time: 250, then
        // 150, then 50.
        QTest::newRow("narrow pipe") << 250 << 100 << -1 << 250 << QList<int>{250, 150, 50};
        QTest::newRow("would block at once") << 100 << -1 << 0 << -1 << QList<int>{100};
        // The pipe takes 60 bytes and refuses the other 40. The result is the 60 already gone, not
        // an error, so the caller knows where to go on; -1 is kept for the case where nothing was
        // taken.
        QTest::newRow("would block midway") << 100 << -1 << 60 << 60 << QList<int>{100, 40};
    }

    void sendWritesInPieces()
    {
        QFETCH(int, length);
        QFETCH(int, acceptPerCall);
        QFETCH(int, room);
        QFETCH(int, result);
        QFETCH(QList<int>, calls);
        MemoryWire wire;
        wire.acceptPerCall = acceptPerCall;
        wire.room = room;
        MemoryTransport pipe(&wire);
        QByteArray data(length, '\0');
        // Neighbouring bytes differ, so a piece of 100 bytes written from the wrong offset shows
        // up in the comparison below.
        for (int i = 0; i < length; ++i)
            data[i] = char(i * 7);
        QCOMPARE(SocketApi::Send(&pipe, data.constData(), length, 0), result);
        QCOMPARE(wire.writeCalls, calls);
        // A result of -1 stands for no bytes taken, hence the floor at 0; for the midway case the
        // first 60 bytes are expected.
        QCOMPARE(wire.written, data.left(qMax(result, 0)));
        // A pipe that is merely full must be told from a broken one, and the transport's error is
        // what makes the difference when the result is -1.
        if (result < 0)
            QCOMPARE(pipe.error(), QAbstractSocket::TemporaryError);
    }

    // Covers the four answers of Recv: a peek that leaves the bytes in place, a short read that
    // returns what there is (6 of 8 asked for), 0 on an empty pipe, and -1 on a socket error.
    void recvPeeksOrConsumes()
    {
        MemoryWire wire;
        MemoryTransport pipe(&wire);
        wire.deliver("abcdef");
        char out[8] = {};
        QCOMPARE(SocketApi::Recv(&pipe, out, 4, SocketApi::kPeek), 4);
        QCOMPARE(QByteArray(out, 4), QByteArray("abcd"));
        QCOMPARE(wire.incoming, QByteArray("abcdef"));
        QCOMPARE(SocketApi::Recv(&pipe, out, 8, 0), 6);
        QCOMPARE(QByteArray(out, 6), QByteArray("abcdef"));
        QVERIFY(wire.incoming.isEmpty());
        QVERIFY(!SocketApi::IsDataAvailable(&pipe));
        QCOMPARE(SocketApi::Recv(&pipe, out, 8, 0), 0);
        // A byte is waiting as well, so the -1 comes from the error and not from an empty pipe.
        wire.hardError = QAbstractSocket::NetworkError;
        wire.deliver("x");
        QCOMPARE(SocketApi::Recv(&pipe, out, 8, 0), -1);
    }

    // The left column is the point of many rows: it says whether the eight bytes were taken off
    // the stream. ReceiveHeader first peeks, so a head that is incomplete or cannot be read yet
    // stays for the next call.
    void receiveHeader_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("wouldBlock");
        QTest::addColumn<int>("hardError");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("left");
        QTest::addColumn<QString>("message");
        // Stands for no injected error, since QAbstractSocket has no value of its own for that.
        const int none = int(QAbstractSocket::UnknownSocketError);
        QTest::newRow("nothing there") << QByteArray() << false << none << 0 << 0 << QString();
        // One byte short of a head: the answer is 0 and the seven bytes stay, so the head is read
        // whole once the eighth arrives.
        QTest::newRow("seven bytes") << header(100).left(7) << false << none << 0 << 7 << QString();
        QTest::newRow("bad magic") << headerBytes(0x520B4CEF, 100) << false << none << -2 << 0
                                   << "***HACK???  Bad magic in ReceiveHeader !!! Closing connection\n";
        // 0xFFFFFFFB is -5 as a signed 32-bit value. It gives -1 and not the -2 of a bad magic or
        // an oversized length, and the reader keeps the connection in that case.
        QTest::newRow("negative length") << header(0xFFFFFFFB) << false << none << -1 << 0
                                         << "Bad length(-5) in ReceiveHeader";
        // A length shorter than any packet is answered as it stands: the
        // reader drops its packet and the stream reads on.
        QTest::newRow("zero length") << header(0) << false << none << 0 << 0 << QString();
        QTest::newRow("length 7") << header(7) << false << none << 7 << 0 << QString();
        // Both 50 and 51 are returned unchanged: the lower bound on a packet's size is not
        // enforced at this level, in contrast to the upper one.
        QTest::newRow("one below the smallest") << header(50) << false << none << 50 << 0 << QString();
        QTest::newRow("smallest") << header(51) << false << none << 51 << 0 << QString();
        QTest::newRow("largest") << header(ZAN_MaxPacketSize) << false << none << int(ZAN_MaxPacketSize) << 0
                                 << QString();
        QTest::newRow("one above the largest") << header(ZAN_MaxPacketSize + 1) << false << none << -2 << 0
                                               << QString::asprintf("Packet length %u out of bounds",
                                                                    ZAN_MaxPacketSize + 1);
        // The peek finds the pipe not ready, which counts as nothing received (0) and leaves all
        // eight bytes.
        QTest::newRow("would block") << header(100) << true << none << 0 << 8
                                     << "ReceiveHeader:PEEK: recv would block.\n";
        QTest::newRow("socket error") << header(100) << false << int(QAbstractSocket::RemoteHostClosedError) << -2
                                      << 8 << "***Error!!! ReceiveHeader, error code from recv = 1.\n";
    }

    void receiveHeader()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, wouldBlock);
        QFETCH(int, hardError);
        QFETCH(int, result);
        QFETCH(int, left);
        QFETCH(QString, message);
        LogCapture log(9);
        MemoryWire wire;
        wire.readWouldBlock = wouldBlock;
        wire.hardError = QAbstractSocket::SocketError(hardError);
        MemoryTransport pipe(&wire);
        wire.deliver(bytes);
        // A buffer without storage is grown for the 8 bytes.
        ZAN_Buffer buffer(0);
        QCOMPARE(SocketApi::ReceiveHeader(&pipe, &buffer), result);
        QCOMPARE(wire.incoming.size(), left);
        // The head is consumed from the stream but must be kept in the buffer, because the rest of
        // the packet is appended behind it.
        if (result > 0)
            QCOMPARE(QByteArray(buffer.m_pData, 8), bytes);
        if (!message.isEmpty())
            QVERIFY2(log.contains(message), qPrintable(log.all()));
    }

    // A null socket and one that is no longer valid are refused alike with -2, and each refusal is
    // logged once, which makes two messages.
    void receiveHeaderRefusesABadSocket()
    {
        LogCapture log;
        ZAN_Buffer buffer(64);
        QCOMPARE(SocketApi::ReceiveHeader(nullptr, &buffer), -2);
        MemoryWire wire;
        wire.valid = false;
        MemoryTransport pipe(&wire);
        QCOMPARE(SocketApi::ReceiveHeader(&pipe, &buffer), -2);
        QCOMPARE(log.count("***Error!!! Bad Socket in ReceiveHeader\n"), 2);
    }

    // ---------------------------------------------------------------- sending

    void packetsLeaveInOrderThroughANarrowPipe()
    {
        // With 100 bytes a write, a packet of more than 100 bytes needs at least two writes, so a
        // mistake in the resume offset would break the stream.
        m_wire->acceptPerCall = 100;
        m_conn->m_nKey = 0x5EED1234;
        // Each packet is longer than one write takes, so every one leaves in
        // pieces.
        const QByteArray text(60, 't');
        for (uint32_t i = 0; i < 20; ++i) {
            ZAN_Packet packet;
            packet.InitThisPacketTo(m_conn->m_nPeerId, 0, nullptr, 0x1234, 0, 0);
            packet.NewCommand()->SetCommand_SL(0x300, text.constData(), i);
            QVERIFY(m_conn->SendPacketHere(&packet) > 0);
        }
        // Starts at -1 so that the 0 expected below can only come from packetsIn() having consumed
        // the stream exactly.
        int leftover = -1;
        const QList<SentPacket> sent = packetsIn(m_wire->written, &leftover);
        QCOMPARE(leftover, 0);
        QCOMPARE(sent.size(), 20);
        for (int i = 0; i < 20; ++i) {
            QVERIFY2(sent[i].length > 100, qPrintable(QString::number(sent[i].length)));
            QCOMPARE(sent[i].strings, QStringList{QString::fromLatin1(text)});
            QCOMPARE(int(sent[i].number), i + 1);
            QCOMPARE(sent[i].opened, 0);
            QVERIFY(sent[i].unpacked > 0);
            QCOMPARE(sent[i].commands, QList<int>{0x300});
            QCOMPARE(sent[i].firstLongs, QList<uint32_t>{uint32_t(i)});
            // The checksum chain: each packet carries the checksum of the one before it, and the
            // first carries 0 because nothing precedes it.
            QCOMPARE(sent[i].lastCrc, i == 0 ? uint16_t(0) : sent[i - 1].checksum);
        }
        // Every data packet is kept until the peer acknowledges it.
        QCOMPARE(m_conn->GetAckQueueSize(), 20);
        // Waiting for an acknowledgement is not waiting to be written: 20 packets are held in the
        // one queue while nothing is left to send.
        QVERIFY(!m_conn->HasPendingPacket());
        QVERIFY(m_conn->m_nFlags & 0x10);
    }

    void numbering_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("kinds"); // d a data packet, n a packet holding only a NACK
        QTest::addColumn<QList<int>>("numbers");
        QTest::newRow("counts up") << 1 << "ddd" << QList<int>{1, 2, 3};
        // Numbers run from 1 to 65533, so after 65533 comes 1; 65534, 65535 and 0 are not used.
        QTest::newRow("wraps after 65533") << 65532 << "dddd" << QList<int>{65532, 65533, 1, 2};
        // The NACK carries 8, the number the next data packet will have, without using it up, so
        // the data packet after it is 8 as well.
        QTest::newRow("negot-only takes no number of its own") << 7 << "dnd" << QList<int>{7, 8, 8};
    }

    // Sends the mix of packets given by the letters, then walks the written packets to check both
    // the numbers and that the NACKs stay outside the checksum chain and the acknowledgement
    // queue.
    void numbering()
    {
        QFETCH(int, start);
        QFETCH(QString, kinds);
        QFETCH(QList<int>, numbers);
        m_conn->m_nNextPacketNumber = uint16_t(start);
        for (QChar kind : kinds) {
            if (kind == 'd') {
                QVERIFY(send(0x301, 0) > 0);
            } else {
                ZAN_Packet nack;
                nack.InitThisPacketTo(m_conn->m_nPeerId, 0, nullptr, 0x1234, 0, 0);
                nack.SetNegotNack();
                QVERIFY(m_conn->SendPacketHere(&nack) > 0);
            }
        }
        const QList<SentPacket> sent = written();
        QCOMPARE(sent.size(), numbers.size());
        // Moves on for data packets alone. In "dnd" both the NACK and the second data packet name
        // the first one's checksum.
        uint16_t lastData = 0;
        for (int i = 0; i < sent.size(); ++i) {
            QCOMPARE(int(sent[i].number), numbers[i]);
            QCOMPARE(sent[i].negotFlags, uint8_t(kinds[i] == 'n' ? ZAN_NEGOT_NACK : 0));
            // Only data packets make the chain.
            QCOMPARE(sent[i].lastCrc, lastData);
            if (kinds[i] == 'd')
                lastData = sent[i].checksum;
        }
        // A NACK is not kept for resending, so only the packets marked d are counted.
        QCOMPARE(m_conn->GetAckQueueSize(), int(kinds.count('d')));
    }

    // Shows the two levels of waiting: one packet already packed and partly written in the send
    // queue, and later ones behind it in the pending queue. The order across both must be the
    // order of the calls.
    void pendingQueueWhileSendQueueBusy()
    {
        m_wire->room = 30;
        QCOMPARE(send(0x310, 0), 0); // half written, waits in the send queue
        QVERIFY(m_conn->HasPendingPacket());
        // The half-written packet makes HasPendingPacket() true but is not counted here; this size
        // covers just the packets behind it.
        QCOMPARE(m_conn->PendingPacketQueueSize(), 0);
        QCOMPARE(send(0x310, 1), 0);
        QCOMPARE(send(0x310, 2), 0);
        QCOMPARE(send(0x310, 3), 0);
        QCOMPARE(m_conn->PendingPacketQueueSize(), 3);
        // A heartbeat is worthless later: dropped, not queued.
        QCOMPARE(sendHeartbeat(), 0);
        QCOMPARE(m_conn->PendingPacketQueueSize(), 3);

        m_wire->room = -1;
        QCOMPARE(m_conn->DrainOutputQueue(0.25), 0);
        QVERIFY(!m_conn->HasPendingPacket());
        int leftover = -1;
        const QList<SentPacket> sent = packetsIn(m_wire->written, &leftover);
        QCOMPARE(leftover, 0);
        QCOMPARE(sent.size(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(sent[i].firstLongs, QList<uint32_t>{uint32_t(i)});
            // The numbers are 1 to 4 without a gap, so the dropped heartbeat used none up.
            QCOMPARE(int(sent[i].number), i + 1);
            QCOMPARE(sent[i].opened, 0);
        }
        QCOMPARE(countCommand(sent, 1), 0);
    }

    void pendingPacketGoesBeforeANewOne()
    {
        // A packet waits in the pending queue while the send queue is busy;
        // when the queue has just emptied, the next send takes the waiting
        // one first.
        m_wire->room = 30;
        QCOMPARE(send(0x311, 0), 0);
        QCOMPARE(send(0x311, 1), 0);
        m_wire->room = -1;
        // Finishes the half-written buffer only (a budget of 0).
        QCOMPARE(m_conn->DrainOutputQueue(0), -3);
        QCOMPARE(m_conn->PendingPacketQueueSize(), 1);
        // This call writes the waiting packet 1 and puts its own packet 2 in the queue. The size
        // is therefore still 1 afterwards, though it is a different packet.
        QVERIFY(send(0x311, 2) > 0);
        QCOMPARE(m_conn->PendingPacketQueueSize(), 1);
        QCOMPARE(m_conn->DrainOutputQueue(0.25), 0);
        const QList<SentPacket> sent = written();
        QCOMPARE(sent.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(sent[i].firstLongs, QList<uint32_t>{uint32_t(i)});
    }

    // Runs the drain against the fake clock so that the moment of giving up is exact, and checks
    // that a drain cut short leaves the stream resumable in the middle of a packet.
    void drainGivesUpWhenItsBudgetIsSpent()
    {
        LogCapture log(9);
        // Takes the first 10 bytes of the packet and no more, so the drain starts from a
        // half-written buffer.
        m_wire->room = 10;
        {
            ZAN_Packet packet;
            fillPacket(&packet, m_conn->m_nPeerId, 0x320, 0);
            // 900 characters make the packet far longer than the 300 bytes that fit the budget, so
            // the drain has to stop in the middle of it.
            packet.NewCommand()->SetCommand_S(0x321, QByteArray(900, 'x').constData());
            QCOMPARE(m_conn->SendPacketHere(&packet), 0);
        }
        // Each write takes 100 bytes and 100 ms, every other one would block.
        m_wire->room = -1;
        m_wire->acceptPerCall = 100;
        m_wire->blockEvery = 1;
        // The earlier send has already moved this counter, so it is cleared to start the take-one,
        // block-one rhythm afresh.
        m_wire->takenInARow = 0;
        m_wire->onWrite = [this](qint64) { m_clock->advanceMs(100); };
        // The budget of 0.25 is 250 ms. After writes at 100 and 200 ms there is time left, and the
        // third brings the clock to 300, which is over: three writes of 100 bytes on top of the
        // first 10.
        QCOMPARE(m_conn->DrainOutputQueue(0.25), -3);
        QCOMPARE(m_wire->written.size(), 10 + 300);
        QVERIFY2(log.contains("DrainOutputQueue: giving up after 300 milliseconds (3 tries) , to 0 (90000000)\n"),
                 qPrintable(log.all()));

        // The next drain goes on from where the last one stopped.
        m_wire->onWrite = nullptr;
        m_wire->blockEvery = 0;
        QCOMPARE(m_conn->DrainOutputQueue(0.25), 0);
        int leftover = -1;
        const QList<SentPacket> sent = packetsIn(m_wire->written, &leftover);
        QCOMPARE(leftover, 0);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].opened, 0);
        QCOMPARE(sent[0].strings, QStringList{QString(900, 'x')});
    }

    void sendFailureClosesOnce_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("upstream");
        QTest::addColumn<int>("stateAfter");
        QTest::addColumn<bool>("keptForReconnection");
        QTest::addColumn<int>("closedCalls");
        // A logged-in upstream slot is expected to come back: it goes to -2, keeps the packet, and
        // the engine is not told of a closing.
        QTest::newRow("logged-in upstream") << 9 << true << -2 << true << 0;
        // A downstream peer that has not logged in is not waited for: the slot is reset to 0, the
        // packet is given up and the engine hears of the closing once.
        QTest::newRow("handshaken downstream") << 8 << false << 0 << false << 1;
    }

    void sendFailureClosesOnce()
    {
        QFETCH(int, state);
        QFETCH(bool, upstream);
        QFETCH(int, stateAfter);
        QFETCH(bool, keptForReconnection);
        QFETCH(int, closedCalls);
        LogCapture log(1);
        m_conn->m_nState = state;
        m_conn->m_bUpstream = upstream;
        // Set before the send, so the very first write fails and no byte of the packet leaves.
        m_wire->hardError = QAbstractSocket::RemoteHostClosedError;
        QCOMPARE(send(0x330, 0), -1);
        QVERIFY(log.contains("***Error!!! DoSendBuffer to slot 0, id 0x90000000 has error, code 1\n"));
        // The message is logged after the slot has been closed, so it shows the new state and not
        // the one the send began in.
        QVERIFY(log.contains(QString::asprintf(
            "**Error!! SendPacketHere: error sending data. Closing connection on slot 0, State %d.\n", stateAfter)));
        QCOMPARE(m_conn->m_nState, stateAfter);
        QVERIFY(m_wire->released);
        QCOMPARE(m_engine->closed.size(), closedCalls);
        // A lost upstream slot keeps the packet for the new socket.
        QCOMPARE(m_conn->HasPendingPacket(), keptForReconnection);
    }

    // ----------------------------------------------------- resends and the chain

    void acknowledgementReleases_data()
    {
        QTest::addColumn<int>("acked"); // index of the acknowledged packet, -1 one never sent
        QTest::addColumn<int>("left");
        // An acknowledgement covers the named packet and those sent before it: naming index 2
        // releases 0, 1 and 2 and leaves two of five.
        QTest::newRow("the third of five") << 2 << 2;
        QTest::newRow("the first") << 0 << 4;
        QTest::newRow("the last") << 4 << 0;
        QTest::newRow("unknown signature") << -1 << 5;
    }

    void acknowledgementReleases()
    {
        QFETCH(int, acked);
        QFETCH(int, left);
        for (uint32_t i = 0; i < 5; ++i)
            QVERIFY(send(0x340, i) > 0);
        const QList<SentPacket> sent = written();
        QCOMPARE(sent.size(), 5);
        QCOMPARE(m_conn->GetAckQueueSize(), 5);

        LogCapture log(4);
        // A signature is the checksum in the upper 16 bits and the number in the lower. This value
        // matches none of the five packets, so nothing may be released and m_nLastAcked must stay
        // 0.
        m_peer.ack = acked >= 0 ? sent[acked].signature : 0xDEAD0007;
        m_wire->deliver(m_peer.next());
        QVERIFY(engineTurn(m_conn) > 0);
        QCOMPARE(m_conn->GetAckQueueSize(), left);
        if (acked < 0) {
            QVERIFY(log.contains("  Protocol Error!! Ack Packet dead0007  - NOT FOUND !!!!!\n"));
            QCOMPARE(m_conn->m_nLastAcked, 0u);
        } else {
            // The log line names the signature found, then lists the checksum of each released
            // packet, oldest first, so it also proves the order of release.
            QString freed = QString::asprintf("      %x  - Found & freed: ", sent[acked].signature);
            for (int i = 0; i <= acked; ++i)
                freed += QString::asprintf(" %x,", unsigned(sent[i].checksum));
            if (left == 0)
                freed += " - All Clear.";
            QVERIFY2(log.contains(freed + "\n"), qPrintable(log.all()));
            QCOMPARE(m_conn->m_nLastAcked, sent[acked].signature);
        }
        // The same acknowledgement again changes nothing and reports nothing.
        log.clear();
        // m_peer.ack is still set, so this new packet repeats the same acknowledgement.
        m_wire->deliver(m_peer.next());
        QVERIFY(engineTurn(m_conn) > 0);
        QCOMPARE(m_conn->GetAckQueueSize(), left);
        QCOMPARE(log.count("Found & freed"), 0);
    }

    void brokenChainAsksForOneResend()
    {
        LogCapture log;
        m_conn->m_pPeerName = strdup("Lobby");
        const QByteArray p1 = m_peer.next(0x200, 1);
        const uint32_t sig1 = m_peer.lastSignature;
        const QByteArray p2 = m_peer.next(0x200, 2);
        // The signature that p3 will name as its predecessor, that is p2's: a checksum of 0xABCD
        // with number 2 would give 0xABCD0002. It must be worked out before p3 is built, because
        // next() moves lastChecksum on.
        const uint32_t expected3 = (uint32_t(m_peer.lastChecksum) << 16) | 2;
        const QByteArray p3 = m_peer.next(0x200, 3);
        const QByteArray p4 = m_peer.next(0x200, 4);

        m_wire->deliver(p1);
        QCOMPARE(engineTurn(m_conn), p1.size());
        m_wire->deliver(p3); // the second went missing
        // A packet that does not follow the last accepted one is dropped with a result of 0, even
        // though it is intact itself.
        QCOMPARE(engineTurn(m_conn), 0);
        QVERIFY2(log.contains(QString::asprintf(
                     "*** Packet Chain Broken. Expected %x, but got %x - Requesting Resend from Lobby (90000000).\n",
                     sig1, expected3)),
                 qPrintable(log.all()));
        QList<SentPacket> sent = written();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].negotFlags, ZAN_NEGOT_NACK);
        // The request names the last packet accepted.
        QCOMPARE(sent[0].sigAck, sig1);

        // While it is outstanding, what does not chain is dropped silently.
        m_wire->deliver(p4);
        QCOMPARE(engineTurn(m_conn), 0);
        QCOMPARE(written().size(), 1);

        // The peer resends from the missing one on.
        for (const QByteArray& p : {p2, p3, p4}) {
            // p3 and p4 were dropped earlier and are accepted now that p2 precedes them, so a
            // dropped packet must leave no trace in the received signature.
            m_wire->deliver(p);
            QCOMPARE(engineTurn(m_conn), p.size());
        }
        QCOMPARE(m_conn->m_nReceivedSignature, m_peer.lastSignature);

        // The count started again: the next break is asked about again.
        m_peer.next(0x200, 5);
        m_wire->deliver(m_peer.next(0x200, 6));
        QCOMPARE(engineTurn(m_conn), 0);
        sent = written();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1].negotFlags, ZAN_NEGOT_NACK);
    }

    // The rows cover states with and without bit 0x40: 0x49 is 9 and 0x54 is 20 with the bit
    // added, and both are tested for the chain like the plain state. Awaiting, lost and
    // out-of-range states let a broken chain pass.
    void chainIsTestedInLiveStates_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("8 handshaken") << 8 << true;
        QTest::newRow("9 logged in") << 9 << true;
        QTest::newRow("9 with bit 0x40") << 0x49 << true;
        QTest::newRow("16 online") << 16 << true;
        QTest::newRow("20 invisible with bit 0x40") << 0x54 << true;
        QTest::newRow("6 awaiting the reply") << 6 << false;
        QTest::newRow("-2 lost upstream") << -2 << false;
        QTest::newRow("11 lost downstream") << 11 << false;
        QTest::newRow("21 beyond the presences") << 21 << false;
    }

    // The first packet gives the slot a signature to compare with, the second is built but lost,
    // and the third then breaks the chain. Whether it is dropped depends on the state alone.
    void chainIsTestedInLiveStates()
    {
        QFETCH(int, state);
        QFETCH(bool, dropped);
        m_conn->m_nState = state;
        m_wire->deliver(m_peer.next());
        QVERIFY(engineTurn(m_conn) > 0);
        m_peer.next();
        const QByteArray third = m_peer.next();
        m_wire->deliver(third);
        QCOMPARE(engineTurn(m_conn), dropped ? 0 : third.size());
    }

    // The receiving side has to know the same wrap as the sending side: the predecessor of number
    // 1 is 65533, not 0. An empty wire at the end shows that no resend was requested.
    void numberOneChainsTo65533()
    {
        m_peer.nextNumber = 65533;
        m_wire->deliver(m_peer.next());
        QVERIFY(engineTurn(m_conn) > 0);
        QCOMPARE(m_conn->m_nReceivedSignature & 0xFFFF, 65533u);
        QCOMPARE(m_peer.nextNumber, uint16_t(1));
        m_wire->deliver(m_peer.next());
        QVERIFY(engineTurn(m_conn) > 0);
        QCOMPARE(m_conn->m_nReceivedSignature & 0xFFFF, 1u);
        QVERIFY(m_wire->written.isEmpty());
    }

    void firstPacketAfterResetIsAccepted()
    {
        m_wire->deliver(m_peer.next());
        QVERIFY(engineTurn(m_conn) > 0);
        QVERIFY(send(0x350, 0) > 0);
        // Clears the received signature as well as the visible counters, which is what lets the
        // next stream begin at an arbitrary point.
        m_conn->Reset();
        QCOMPARE(m_conn->m_nState, 0);
        QCOMPARE(m_conn->m_nNextPacketNumber, uint16_t(1));
        QCOMPARE(m_conn->GetAckQueueSize(), 0);
        QVERIFY(m_wire->released);

        MemoryWire* wire = m_spare;
        // Reset() left the slot in state 0. It is put back to a state in which the chain is
        // tested, since otherwise the acceptance below would prove nothing.
        m_conn->m_nState = 9;
        m_conn->m_pSocket = new MemoryTransport(wire);
        PeerSim::Shape shape;
        // Number 500 with a predecessor checksum of 0xBEEF follows nothing the slot has seen. It
        // passes because after a reset there is no earlier packet to compare with.
        wire->deliver(m_peer.make(shape, 500, 0xBEEF, 0));
        QVERIFY(engineTurn(m_conn) > 0);
        QVERIFY(wire->written.isEmpty());
    }

    void damagedPacketAsksForOneResend()
    {
        LogCapture log;
        m_conn->m_pPeerName = strdup("Lobby");
        m_wire->deliver(m_peer.next(0x200, 1));
        QVERIFY(engineTurn(m_conn) > 0);
        const QByteArray second = m_peer.next(0x200, 2);
        m_wire->deliver(damaged(second));
        QCOMPARE(engineTurn(m_conn), 0);
        QCOMPARE(log.count("*** Bad CRC Received. Requesting Resend from Lobby (90000000).\n"), 1);
        // While the first request is outstanding, a second damaged packet is dropped without
        // another request or log line; otherwise each bad packet in a burst would cause its own
        // resend.
        m_wire->deliver(damaged(second));
        QCOMPARE(engineTurn(m_conn), 0);
        QCOMPARE(log.count("*** Bad CRC Received."), 1);
        const QList<SentPacket> sent = written();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].negotFlags, ZAN_NEGOT_NACK);
        // The resent packet is whole and chains on.
        m_wire->deliver(second);
        QCOMPARE(engineTurn(m_conn), second.size());
    }

    void sixthResendRequestBoots_data()
    {
        QTest::addColumn<bool>("outOfChain"); // else damaged
        QTest::newRow("damaged packets") << false;
        QTest::newRow("packets out of chain") << true;
    }

    // Five requests without an intact packet in between are put up with; the sixth failure boots
    // the peer instead of asking again. Damage and a broken chain share one count.
    void sixthResendRequestBoots()
    {
        QFETCH(bool, outOfChain);
        // An id without the top bit belongs to a user, and the boot below is expected for such a
        // peer.
        m_conn->m_nPeerId = 0x00005678;
        m_peer.id = 0x00005678;
        m_wire->deliver(m_peer.next());
        QVERIFY(engineTurn(m_conn) > 0);
        m_peer.next(); // lost on the way
        for (int round = 1; round <= 6; ++round) {
            // Clears the outstanding-NACK flag as the engine's next turn
            // would, without an intact packet that would end the count.
            m_conn->m_nFlags = 0;
            // make() takes number and checksum as arguments and leaves the peer's own counters
            // alone, so each round delivers a packet from the same position behind the gap.
            const QByteArray p = m_peer.make(PeerSim::Shape(), m_peer.nextNumber, m_peer.lastChecksum, 0);
            m_wire->deliver(outOfChain ? p : damaged(p));
            QCOMPARE(engineTurn(m_conn), 0);
            // In round 6 the count of written packets stays at 5, because the boot takes the place
            // of the sixth request.
            QCOMPARE(written().size(), qMin(round, 5));
            QCOMPARE(m_engine->bootReasons.size(), round <= 5 ? 0 : 1);
        }
        QCOMPARE(m_engine->bootReasons, QStringList{"Dovrane to Zurudov: Too Many Nacks - Booting"});
        QCOMPARE(m_engine->bootCodes, QList<unsigned int>{0u});
    }

    // The same two faults are tried with a user and with a server as the peer. The packet is
    // refused and logged in both cases, but only the user is booted.
    void forgedPackets_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<uint>("peerId");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("bootReason"); // empty: no boot
        QTest::newRow("digest, user peer") << "digest" << 0x5678u << "***HACK???  Digest mismatcHh, forged packed? !!!!\n"
                                           << "Dovrane to Zurudov: Digest Mismatch - Hack? - Booting";
        QTest::newRow("digest, server peer") << "digest" << 0x90000000u
                                             << "***HACK???  Digest mismatcHh, forged packed? !!!!\n" << QString();
        QTest::newRow("too small, user peer") << "short" << 0x5678u << "***HACK???  Packet Too Small !!! !!!!\n"
                                              << "Dovrane to Zurudov: Packet Too Small - Hack? - Booting";
        QTest::newRow("too small, server peer") << "short" << 0x90000000u
                                                << "***HACK???  Packet Too Small !!! !!!!\n" << QString();
    }

    void forgedPackets()
    {
        QFETCH(QString, fault);
        QFETCH(uint, peerId);
        QFETCH(QString, report);
        QFETCH(QString, bootReason);
        LogCapture log;
        m_conn->m_nPeerId = peerId;
        m_peer.id = peerId;
        // Built without touching the peer's counters, so the good packet sent afterwards is still
        // number 1 and chains correctly.
        QByteArray bad = m_peer.make(PeerSim::Shape(), 1, 0, 0);
        if (fault == "digest")
            bad[20] = char(bad[20] ^ 0x40); // the addressee, inside the digest
        else
            zanwire::putU32(bad.data() + 11, uint32_t(bad.size() + 10)); // body beyond the end
        m_wire->deliver(bad);
        // The answer for a refused packet is -3, unlike the 0 for a damaged or unchained one, and
        // no resend is asked for.
        QCOMPARE(engineTurn(m_conn), -3);
        QVERIFY2(log.contains(report), qPrintable(log.all()));
        if (bootReason.isEmpty()) {
            QVERIFY(m_engine->bootReasons.isEmpty());
        } else {
            QCOMPARE(m_engine->bootReasons, QStringList{bootReason});
            QCOMPARE(m_engine->bootCodes, QList<unsigned int>{unsigned(-2)});
        }
        // The refused packet is gone: the next one is read from its own start.
        const QByteArray good = m_peer.next();
        m_wire->deliver(good);
        QCOMPARE(engineTurn(m_conn), good.size());
    }

    // ------------------------------------------------------------- receiving

    void longPacketOverFivePolls()
    {
        // A long packet arriving slowly must count as a sign of life, or the slot could be taken
        // for dead before the packet is complete. Five polls bring 1000 bytes each.
        PeerSim::Shape shape;
        shape.totalSize = 5000;
        const QByteArray packet = m_peer.next(shape);
        QCOMPARE(packet.size(), 5000);
        // Set above 0 so that the clearing during the third poll can be seen.
        m_conn->m_nMissedHeartbeats = 2;
        const QList<int> results{0, 0, 0, 0, 5000};
        // After the polls 1000, 2000, 3000, 4000 and 5000 bytes are in. The third poll passes 2048
        // and sends a heartbeat; the fifth passes 4096 but also completes the packet, and the
        // count stays at 1.
        const QList<int> heartbeats{0, 0, 1, 1, 1};
        int64_t aliveAt = 0;
        for (int poll = 0; poll < 5; ++poll) {
            m_clock->advanceMs(1000);
            m_engine->RefreshDateTime();
            m_wire->deliver(packet.mid(poll * 1000, 1000));
            QCOMPARE(m_conn->ReceivePackedPacket(), results[poll]);
            const QList<SentPacket> sent = written();
            QCOMPARE(sent.size(), heartbeats[poll]);
            if (poll == 2) {
                // From 2000 to 3000 bytes: into the second 2048-byte block.
                aliveAt = m_engine->m_nCurrentDate;
                QCOMPARE(sent[0].commands, QList<int>{1});
                QCOMPARE(m_conn->m_nMissedHeartbeats, uint8_t(0));
            }
            if (poll >= 2)
                QCOMPARE(m_conn->m_nLastHeard, aliveAt);
        }
        QCOMPARE(QByteArray(m_conn->m_pReceiveBuffer->m_pData, 5000).mid(72, 16), packet.mid(72, 16));
        // ReceivePackedPacket() leaves a complete packet in m_pReceiveBuffer for its caller, so a
        // test that calls it directly has to hand the buffer back itself.
        m_conn->ReceiveBufferHandled();
    }

    void streamFaultsGiveUpTheConnection_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("upstream");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("stateAfter");
        QTest::addColumn<int>("lost");
        QTest::addColumn<int>("closedCalls");
        // State and direction decide what becomes of the slot after the same fault: an upstream
        // slot goes to -2, a logged-in downstream one at 16 goes to 11, and one that is merely
        // handshaken is reset to 0.
        QTest::newRow("length above the bound, upstream")
            << header(ZAN_MaxPacketSize + 1) << 16 << true << -2 << -2 << 1 << 0;
        QTest::newRow("bad magic, upstream") << headerBytes(0x12345678, 100) << 9 << true << -2 << -2 << 1 << 0;
        QTest::newRow("length above the bound, downstream logged in")
            << header(ZAN_MaxPacketSize + 1) << 16 << false << -2 << 11 << 1 << 0;
        QTest::newRow("bad magic, handshaken downstream") << headerBytes(0x12345678, 100) << 8 << false << -2 << 0
                                                          << 0 << 1;
        // The engine closes the slot on this one (too many errors).
        QTest::newRow("negative length") << header(0x80000000) << 9 << true << -1 << 9 << 0 << 0;
    }

    void streamFaultsGiveUpTheConnection()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, state);
        QFETCH(bool, upstream);
        QFETCH(int, result);
        QFETCH(int, stateAfter);
        QFETCH(int, lost);
        QFETCH(int, closedCalls);
        LogCapture log;
        m_conn->m_nState = state;
        m_conn->m_bUpstream = upstream;
        // The trailing bytes give the reader something to run on into, so a reader that did not
        // stop at the bad head would be noticed.
        m_wire->deliver(bytes + QByteArray(200, 'z'));
        QCOMPARE(m_conn->ReceivePackedPacket(), result);
        QCOMPARE(m_conn->m_nState, stateAfter);
        QCOMPARE(ZAN_Comm_Api::m_LostConnections, lost);
        QCOMPARE(m_engine->closed.size(), closedCalls);
        // The socket is given up for -2 alone; after a negative length it is still held.
        QCOMPARE(m_wire->released, result == -2);
        if (result == -2) {
            QVERIFY(log.contains("*Warning! Lost connection to  (x90000000) on slot 0 ... awaiting reconnect.\n"));
            QVERIFY(!m_conn->m_pReceiveBuffer);
        }
        if (stateAfter != 0)
            QCOMPARE(m_conn->m_nFlags, uint8_t(0x40));
    }

    // A declared length shorter than a packet's header still frames the
    // stream: the reader takes what it declares (the 8 bytes of the magic
    // and the length when it declares fewer, for those are read before the
    // length is known), drops it, keeps the connection and reads the next
    // packet from its own start. One of 8 bytes or more is read whole and
    // refused as too small, which boots a member but not a server.
    void shortDeclaredLengthsKeepTheStreamInStep_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<uint>("peerId");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("bootReason"); // empty: no boot
        const QString shorter = "is shorter than its own head - dropped";
        const QString tooSmall = "***HACK???  Packet Too Small !!! !!!!\n";
        QTest::newRow("0, server") << 0 << 0x90000000u << 9 << 0 << QString() << QString();
        QTest::newRow("7, server") << 7 << 0x90000000u << 16 << 0 << shorter << QString();
        QTest::newRow("7, member logged in") << 7 << 0x5678u << 16 << 0 << shorter << QString();
        QTest::newRow("8, server") << 8 << 0x90000000u << 9 << -3 << tooSmall << QString();
        QTest::newRow("50, server") << 50 << 0x90000000u << 16 << -3 << tooSmall << QString();
        QTest::newRow("50, handshaken server") << 50 << 0x90000000u << 8 << -3 << tooSmall << QString();
        QTest::newRow("50, member") << 50 << 0x5678u << 16 << -3 << tooSmall
                                    << "Dovrane to Zurudov: Packet Too Small - Hack? - Booting";
    }

    void shortDeclaredLengthsKeepTheStreamInStep()
    {
        QFETCH(int, length);
        QFETCH(uint, peerId);
        QFETCH(int, state);
        QFETCH(int, result);
        QFETCH(QString, report);
        QFETCH(QString, bootReason);
        LogCapture log;
        m_conn->m_nPeerId = peerId;
        m_conn->m_nState = state;
        // Server ids have the top bit set, so 0x90000000 is negative as a signed value and marks
        // the peer as upstream, while 0x5678 does not.
        m_conn->m_bUpstream = int32_t(peerId) < 0;
        m_peer.id = peerId;
        const QByteArray good = m_peer.next(0x201, 7);
        // The filler completes the declared length beyond the eight bytes of the head: 42 bytes
        // for 50, none for 8, and none for 0 or 7, where the head alone is already longer than
        // declared.
        m_wire->deliver(header(uint32_t(length)) + QByteArray(qMax(0, length - 8), 'z') + good);
        QCOMPARE(engineTurn(m_conn), result);
        if (!report.isEmpty())
            QVERIFY2(log.contains(report), qPrintable(log.all()));
        QCOMPARE(m_engine->bootReasons, bootReason.isEmpty() ? QStringList() : QStringList{bootReason});
        // Nothing given up, and nothing of the next packet taken.
        QCOMPARE(m_conn->m_nState, state);
        QVERIFY(!m_wire->released);
        QCOMPARE(ZAN_Comm_Api::m_LostConnections, 0);
        // The next packet must be there to the byte: one byte too many or too few taken would
        // shift the stream and turn the next head into a bad magic.
        QCOMPARE(m_wire->incoming, good);
        QCOMPARE(engineTurn(m_conn), good.size());
        QVERIFY(m_wire->incoming.isEmpty());
    }

    // A packet broken off after 20 bytes must survive a poll in which the socket is not ready: the
    // bytes already read are kept and the rest is appended later.
    void receiveWaitsOnWouldBlock()
    {
        LogCapture log(9);
        const QByteArray packet = m_peer.next();
        m_wire->deliver(packet.left(20));
        QCOMPARE(m_conn->ReceivePackedPacket(), 0);
        m_wire->readWouldBlock = true;
        m_wire->deliver(packet.mid(20));
        QCOMPARE(m_conn->ReceivePackedPacket(), 0);
        // The log prints the peer id as a signed number; -1879048192 is 0x90000000.
        QVERIFY(log.contains("receive buffer: receive would block on slot 0 on conn to -1879048192\n"));
        m_wire->readWouldBlock = false;
        QCOMPARE(engineTurn(m_conn), packet.size());
    }

    // --------------------------------------------------------- the mended faults

    void lostSlotKeepsRequestsForTheReconnection()
    {
        // A soft close of a logged-in upstream slot loses the socket but keeps the slot, which is
        // what allows the sends below to be queued.
        QCOMPARE(m_conn->CloseConnection(false), 0);
        QCOMPARE(m_conn->m_nState, -2);
        QVERIFY(m_wire->released);
        QCOMPARE(ZAN_Comm_Api::m_LostConnections, 1);

        // With no socket the send answers 0, the same as for a busy pipe, so the caller need not
        // know that the connection is down.
        QCOMPARE(send(0x360, 0), 0);
        QCOMPARE(send(0x360, 1), 0);
        QCOMPARE(sendHeartbeat(), 0);
        QCOMPARE(m_conn->PendingPacketQueueSize(), 2);
        QVERIFY(m_wire->written.isEmpty());

        // The reconnection gives the slot's queues a live socket again.
        m_conn->m_pSocket = new MemoryTransport(m_spare);
        // Stands in for the login on the new socket: the queued packets are drained once the slot
        // has both a socket and a live state.
        m_conn->m_nState = 16;
        QCOMPARE(m_conn->DrainOutputQueue(0.25), 0);
        const QList<SentPacket> sent = packetsIn(m_spare->written);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].firstLongs, QList<uint32_t>{0u});
        QCOMPARE(sent[1].firstLongs, QList<uint32_t>{1u});
        // Numbering starts at 1, so the packets queued during the loss did not use up further
        // numbers.
        QCOMPARE(int(sent[0].number), 1);
        QCOMPARE(int(sent[1].number), 2);
        QCOMPARE(countCommand(sent, 1), 0);
    }

    void halfWrittenPacketStartsOverOnTheNextSocket()
    {
        // Forty bytes of the packet go to the old socket. The new peer stream has never seen them,
        // so continuing at byte 40 would send a tail with no head.
        m_wire->room = 40;
        QCOMPARE(send(0x361, 0), 0);
        QCOMPARE(m_conn->CloseConnection(false), 0);
        QCOMPARE(m_conn->m_nState, -2);
        m_conn->m_pSocket = new MemoryTransport(m_spare);
        m_conn->m_nState = 9;
        QCOMPARE(m_conn->DrainOutputQueue(0.25), 0);
        int leftover = -1;
        const QList<SentPacket> sent = packetsIn(m_spare->written, &leftover);
        QCOMPARE(leftover, 0);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].opened, 0);
        QCOMPARE(int(sent[0].number), 1);
    }

    void resendContinuesNumbering_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("acked"); // index of the last acknowledged of five, -1 none
        QTest::addColumn<int>("nextNumber");
        QTest::newRow("two of five acknowledged") << 1 << 1 << 6;
        QTest::newRow("none acknowledged") << 1 << -1 << 6;
        // The five packets are numbered 65531, 65532, 65533, 1 and 2, so the next new one must be
        // 3.
        QTest::newRow("across the wrap") << 65531 << 1 << 3;
    }

    // Sends five packets, acknowledges some, resends the rest and then sends one new packet. The
    // peer must see the old numbers and checksums again and then a number that carries on behind
    // them.
    void resendContinuesNumbering()
    {
        QFETCH(int, start);
        QFETCH(int, acked);
        QFETCH(int, nextNumber);
        m_conn->m_nNextPacketNumber = uint16_t(start);
        for (uint32_t i = 0; i < 5; ++i)
            QVERIFY(send(0x370, i) > 0);
        const QList<SentPacket> sent = written();
        if (acked >= 0) {
            m_peer.ack = sent[acked].signature;
            m_wire->deliver(m_peer.next());
            QVERIFY(engineTurn(m_conn) > 0);
        }
        // With acked as an index, the packets left are 5 - (acked + 1): three for index 1, and
        // five for -1.
        QCOMPARE(m_conn->GetAckQueueSize(), 4 - acked);

        m_wire->written.clear();
        QCOMPARE(m_conn->ResendUnacknowledged(), 4 - acked);
        const QList<SentPacket> resent = written();
        QCOMPARE(resent.size(), 4 - acked);
        // The first resent packet names the last acknowledged one, which the peer already holds,
        // or 0 if the peer has acknowledged nothing.
        uint16_t previous = acked >= 0 ? sent[acked].checksum : 0;
        for (int i = 0; i < resent.size(); ++i) {
            // The resend begins one behind the acknowledged index: with acked at 1 the first
            // resent packet is compared with sent[2].
            const SentPacket& original = sent[acked + 1 + i];
            QCOMPARE(resent[i].number, original.number);
            QCOMPARE(resent[i].checksum, original.checksum);
            QCOMPARE(resent[i].opened, 0);
            // The chain runs on from the acknowledged packet.
            QCOMPARE(resent[i].lastCrc, previous);
            previous = resent[i].checksum;
        }

        // A new packet must not repeat a number the peer has just seen.
        m_wire->written.clear();
        QVERIFY(send(0x371, 0) > 0);
        const QList<SentPacket> fresh = written();
        QCOMPARE(fresh.size(), 1);
        QCOMPARE(int(fresh[0].number), nextNumber);
        QCOMPARE(fresh[0].lastCrc, previous);
        // The resent packets are still held once each; only the new packet adds to the queue.
        QCOMPARE(m_conn->GetAckQueueSize(), 4 - acked + 1);
    }

    // Tries both ways of having nothing to resend, before the first send and after a full
    // acknowledgement. Neither may write or disturb the next number.
    void resendWithNothingUnacknowledged()
    {
        QCOMPARE(m_conn->ResendUnacknowledged(), 0);
        QVERIFY(send(0x372, 0) > 0);
        const QList<SentPacket> sent = written();
        m_peer.ack = sent[0].signature;
        m_wire->deliver(m_peer.next());
        QVERIFY(engineTurn(m_conn) > 0);
        m_wire->written.clear();
        QCOMPARE(m_conn->ResendUnacknowledged(), 0);
        QVERIFY(m_wire->written.isEmpty());
        QCOMPARE(m_conn->m_nNextPacketNumber, uint16_t(2));
    }

    void resendWaitsForAHalfWrittenPacket()
    {
        for (uint32_t i = 0; i < 3; ++i)
            QVERIFY(send(0x373, i) > 0);
        // The fourth packet gets just 20 bytes out. A resend written now would land in the middle
        // of it and ruin the stream.
        m_wire->room = 20;
        QCOMPARE(send(0x373, 3), 0);
        const int before = m_wire->written.size();
        // The three earlier packets are queued behind the half-written one; the unchanged size
        // below shows that not a byte has left yet.
        QCOMPARE(m_conn->ResendUnacknowledged(), 3);
        QCOMPARE(m_wire->written.size(), before);

        m_wire->room = -1;
        QCOMPARE(m_conn->DrainOutputQueue(0.25), 0);
        int leftover = -1;
        const QList<SentPacket> sent = packetsIn(m_wire->written, &leftover);
        QCOMPARE(leftover, 0);
        // Eight in the order 1, 2, 3, 4, 1, 2, 3, 4: the fourth is finished first, and it also
        // goes out once more at the end of the resend.
        QCOMPARE(sent.size(), 8);
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(int(sent[i].number), i % 4 + 1);
            QCOMPARE(sent[i].firstLongs, QList<uint32_t>{uint32_t(i % 4)});
            QCOMPARE(sent[i].opened, 0);
        }
        // The resend starts the chain again from nothing acknowledged.
        QCOMPARE(sent[4].lastCrc, uint16_t(0));
        for (int i = 5; i < 8; ++i)
            QCOMPARE(sent[i].lastCrc, sent[i - 1].checksum);
        m_wire->written.clear();
        QVERIFY(send(0x374, 0) > 0);
        QCOMPARE(int(written().value(0).number), 5);
    }

    // Unlike a heartbeat, a NACK is kept when the send queue is busy. If it were dropped, the peer
    // would not learn that a packet is missing.
    void resendRequestGoesOutBehindABusyQueue()
    {
        m_wire->room = 20;
        QCOMPARE(send(0x380, 0), 0);
        m_wire->deliver(damaged(m_peer.next()));
        QCOMPARE(engineTurn(m_conn), 0);
        m_wire->room = -1;
        QCOMPARE(m_conn->DrainOutputQueue(0.25), 0);
        const QList<SentPacket> sent = written();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].commands, QList<int>{0x380});
        QCOMPARE(sent[1].negotFlags, ZAN_NEGOT_NACK);
    }

    // ---------------------------------------------------------------- closing

    void closeConnection_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("upstream");
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("stateAfter");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("lost");
        QTest::addColumn<int>("closedCalls");
        QTest::addColumn<bool>("socketGone");
        // In the soft closes of logged-in slots the connection is counted as lost, the engine gets
        // no closed call and the result is 0, because the slot waits for a reconnection.
        QTest::newRow("9 upstream, soft") << 9 << true << false << -2 << 0 << 1 << 0 << true;
        QTest::newRow("16 downstream, soft") << 16 << false << false << 11 << 0 << 1 << 0 << true;
        // The lost state remembers the presence, five lower: 16 becomes 11 and 20 becomes 15. Bit
        // 0x40 is carried over, so 0x54 (0x40 + 20) becomes 0x4F (0x40 + 15).
        QTest::newRow("20+0x40 downstream, soft") << 0x54 << false << false << 0x4F << 0 << 1 << 0 << true;
        QTest::newRow("9 downstream, soft") << 9 << false << false << 10 << 0 << 1 << 0 << true;
        // Closing a slot that is already lost changes nothing and does not count the loss a second
        // time.
        QTest::newRow("12 already lost") << 12 << false << false << 12 << 0 << 0 << 0 << false;
        QTest::newRow("-2 already lost") << -2 << true << false << -2 << 0 << 0 << 0 << false;
        // State 21 lies beyond the presences, so it has no lost counterpart; the slot goes to -3
        // and the socket is left for a later forced close.
        QTest::newRow("21 downstream, soft") << 21 << false << false << -3 << 0 << 0 << 0 << false;
        // The one row with both a loss and a closed call: a handshaken upstream slot is told to
        // the engine as closed but still moves to -2 to be reconnected.
        QTest::newRow("8 upstream, soft") << 8 << true << false << -2 << 1 << 1 << 1 << true;
        QTest::newRow("8 downstream, soft") << 8 << false << false << 0 << 1 << 0 << 1 << true;
        QTest::newRow("9 upstream, forced") << 9 << true << true << 0 << 1 << 0 << 1 << true;
        // A slot in 7 or -3 is cleared without a closed call, in contrast to the forced close from
        // state 9.
        QTest::newRow("7 forced") << 7 << false << true << 0 << 1 << 0 << 0 << true;
        QTest::newRow("-3 forced") << -3 << false << true << 0 << 1 << 0 << 0 << true;
    }

    void closeConnection()
    {
        QFETCH(int, state);
        QFETCH(bool, upstream);
        QFETCH(bool, force);
        QFETCH(int, stateAfter);
        QFETCH(int, result);
        QFETCH(int, lost);
        QFETCH(int, closedCalls);
        QFETCH(bool, socketGone);
        m_conn->m_nState = state;
        m_conn->m_bUpstream = upstream;
        // The missed count and the five seconds below give both values something to change from,
        // so the refresh on a loss can be seen.
        m_conn->m_nMissedHeartbeats = 3;
        m_clock->advanceMs(5000);
        m_engine->RefreshDateTime();
        QCOMPARE(m_conn->CloseConnection(force), result);
        QCOMPARE(m_conn->m_nState, stateAfter);
        QCOMPARE(ZAN_Comm_Api::m_LostConnections, lost);
        QCOMPARE(m_engine->closed.size(), closedCalls);
        QCOMPARE(m_wire->released, socketGone);
        // A freshly lost slot starts its wait now: its last sign of life is set to the time of the
        // loss, so the wait is not shortened by the silence before it.
        if (lost && result == 0) {
            QCOMPARE(m_conn->m_nLastHeard, m_engine->m_nCurrentDate);
            QCOMPARE(m_conn->m_nMissedHeartbeats, uint8_t(0));
        }
        // State 0 means a free slot, and a free slot must not keep the id of its former peer.
        if (stateAfter == 0)
            QCOMPARE(m_conn->m_nPeerId, 0u);
    }

    void upstreamFlagFollowsTheSlots()
    {
        ZAN_Conn* other = &m_engine->m_pConnections[1];
        m_engine->CheckSockets();
        QCOMPARE(m_engine->m_nLiveConnections, 1);
        QCOMPARE(m_engine->m_bUpstreamConnected, uint8_t(1));
        // The argument is the slot to leave out: -1 leaves out none, while 0 passes over the first
        // slot and finds nothing until the second one is upstream too.
        QCOMPARE(m_engine->FindUpstreamConn(-1), m_conn);
        QVERIFY(!m_engine->FindUpstreamConn(0));

        other->m_bUpstream = true;
        other->m_nState = 8;
        QCOMPARE(m_engine->FindUpstreamConn(0), other);
        // Freed again so that the first slot is the only upstream one when it is lost; with a
        // second one live the flag would not have to clear.
        other->m_nState = 0;
        // Losing the only upstream slot clears the flag; the lost slot
        // itself still counts as in use.
        QCOMPARE(m_conn->CloseConnection(false), 0);
        QCOMPARE(m_engine->m_bUpstreamConnected, uint8_t(0));
        m_engine->CheckSockets();
        QCOMPARE(m_engine->m_nLiveConnections, 1);
        // The lost slot is still found as the upstream one, although the connected flag is already
        // clear.
        QCOMPARE(m_engine->FindUpstreamConn(-1), m_conn);
    }

    // Whether a disconnect is sent depends on the engine's own id: with the top bit set it is a
    // server and may boot, otherwise the call has no effect. An automatic boot takes the same path
    // with a fixed title.
    void sendDisconnect_data()
    {
        QTest::addColumn<uint>("myId");
        QTest::addColumn<bool>("throughAutoBoot");
        QTest::addColumn<QStringList>("strings"); // empty: nothing sent
        QTest::newRow("client engine") << 0x1234u << false << QStringList();
        QTest::newRow("client engine, boot") << 0x1234u << true << QStringList();
        QTest::newRow("server engine") << 0x90000001u << false << QStringList{"Title", "Message"};
        QTest::newRow("server engine, boot") << 0x90000001u << true << QStringList{"AutoBoot", "Why"};
    }

    void sendDisconnect()
    {
        QFETCH(uint, myId);
        QFETCH(bool, throughAutoBoot);
        QFETCH(QStringList, strings);
        LogCapture log;
        m_engine->m_nMyId = myId;
        m_conn->m_nPeerId = 0x5678;
        if (throughAutoBoot)
            m_engine->HandleAutoBoot(m_conn, "Why", 0);
        else
            m_conn->SendDisconnect("Title", "Message");
        const QList<SentPacket> sent = written();
        if (strings.isEmpty()) {
            QVERIFY(sent.isEmpty());
            // For a client engine the slot must be left entirely as it was, not just silent.
            QCOMPARE(m_conn->m_nState, 9);
            QVERIFY(m_engine->closed.isEmpty());
            return;
        }
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].commands, QList<int>{16});
        QCOMPARE(sent[0].strings, strings);
        // The slot does not go to 0 at once. It stays in 7 after the message, and a later
        // heartbeat turn completes the closing.
        QCOMPARE(m_conn->m_nState, 7);
        QCOMPARE(m_engine->closed, QList<int>{0});
        QVERIFY(log.contains(QString::asprintf(
            "!Warning - Booting Player 0x5678, slot 0. Title=\"%s\" Message=\"%s\"\n",
            qPrintable(strings[0]), qPrintable(strings[1]))));
    }

    // The second half of a boot: a slot still in state 7 when its heartbeat is due is closed for
    // good, and no heartbeat is written to the peer being dropped.
    void heartbeatInStateSevenCloses()
    {
        LogCapture log;
        m_conn->m_nState = 7;
        QCOMPARE(m_conn->HeartbeatSendAlive(), 1);
        QVERIFY(log.contains("HeartbeatSendAlive forcing disconnect\n"));
        QCOMPARE(m_conn->m_nState, 0);
        QVERIFY(m_wire->written.isEmpty());
    }

    // A command a setter could not build whole never reaches the wire, nor
    // the pending queue, and takes no packet number; the next one goes out as usual.
    void incompleteCommandIsNeverSent_data()
    {
        QTest::addColumn<bool>("busy"); // the send queue holds a half written packet
        QTest::newRow("idle slot") << false;
        QTest::newRow("busy slot") << true;
    }

    void incompleteCommandIsNeverSent()
    {
        QFETCH(bool, busy);
        if (busy) {
            m_wire->room = 30;
            QCOMPARE(send(0x380, 0), 0);
        }
        // 65535 values of four bytes come to 262140 bytes, which the setter refuses; its false
        // result is checked so that the packet is known to hold an incomplete command.
        const std::vector<uint32_t> longs(65535, 1);
        ZAN_Packet packet;
        packet.InitThisPacketTo(m_conn->m_nPeerId, 0, nullptr, 0x1234, 0, 0);
        QVERIFY(!packet.NewCommand()->SetCommand_3LAL(0x381, 1, 2, 3, 65535, longs.data()));
        LogCapture log;
        // The answer is 0 on both paths, so the caller cannot tell a refused packet from a queued
        // one by the result; the queue size and the log show the difference.
        QCOMPARE(m_conn->SendPacketHere(&packet), 0);
        QCOMPARE(m_conn->PendingPacketQueueSize(), 0);
        // Sent at once it fails packing; behind a busy queue no copy of it is kept.
        QCOMPARE(log.count("***Error!!! Packing failed for command\n"), busy ? 0 : 1);

        m_wire->room = -1;
        QCOMPARE(m_conn->DrainOutputQueue(0.25), 0);
        QVERIFY(send(0x382, 7) > 0);
        const QList<SentPacket> sent = written();
        QCOMPARE(sent.size(), busy ? 2 : 1);
        for (const SentPacket& p : sent)
            QVERIFY(!p.commands.contains(0x381));
        QCOMPARE(sent.last().commands, QList<int>{0x382});
        // On the busy slot the half-written packet has number 1 and this one 2; on the idle slot
        // it is 1. The refused packet left no gap in either case.
        QCOMPARE(int(sent.last().number), busy ? 2 : 1);
    }

    void addToPendBufRefusesTheHead()
    {
        LogCapture log;
        // Taken from the pool and not given back here. Once queued it belongs to the slot, and the
        // buffer count in cleanup() shows that it was returned exactly once.
        ZAN_Buffer* head = ZAN_Pools::buffers->new_buffer(100);
        QVERIFY(m_conn->AddToPendBuf(head));
        QVERIFY(!m_conn->AddToPendBuf(head));
        QVERIFY(log.contains("*Warning! add_to_outbuf: outbuf and buffer are same. Error\n"));
        QVERIFY(m_conn->HasPendingPacket());
    }

    // ----------------------------------------------------------------- id sets

    void idSetRemovalKeepsOrder_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<uint>("removed");
        QTest::addColumn<QList<uint32_t>>("left");
        // The three sets have separate arrays and methods, so each is tried with a removal from
        // the middle, the front and the end.
        for (const char* set : {"friends", "blocked", "conversations"}) {
            QTest::addRow("%s, the middle one", set) << set << 33u << QList<uint32_t>{11, 22, 44, 55};
            QTest::addRow("%s, the first", set) << set << 11u << QList<uint32_t>{22, 33, 44, 55};
            QTest::addRow("%s, the last", set) << set << 55u << QList<uint32_t>{11, 22, 33, 44};
        }
    }

    void idSetRemovalKeepsOrder()
    {
        QFETCH(QString, set);
        QFETCH(uint, removed);
        QFETCH(QList<uint32_t>, left);
        const bool friends = set == "friends";
        const bool blocked = set == "blocked";
        for (uint32_t id : {11u, 22u, 33u, 44u, 55u})
            QVERIFY(friends ? m_conn->AddFriend(id) : blocked ? m_conn->AddBlocked(id) : m_conn->AddConvo(id));
        const bool gone = friends ? m_conn->RemoveFriend(removed)
                                  : blocked ? m_conn->RemoveBlocked(removed) : m_conn->RemoveConvo(removed);
        QVERIFY(gone);
        const QList<uint32_t> ids = friends ? idsOf(m_conn->m_pFriends, m_conn->m_nNumFriends)
                                            : blocked ? idsOf(m_conn->m_pBlocked, m_conn->m_nNumBlocked)
                                                      : idsOf(m_conn->m_pConvos, m_conn->m_nNumConvos);
        // The ids behind the removed one move up; filling the hole with the last id would give 11,
        // 22, 55, 44 and fail here.
        QCOMPARE(ids, left);
        QVERIFY(!(friends ? m_conn->IsFriend(removed)
                          : blocked ? m_conn->IsBlocked(removed) : m_conn->IsInConvo(removed)));
        // Removing an id that was never added has to report false.
        QVERIFY(!(friends ? m_conn->RemoveFriend(99) : blocked ? m_conn->RemoveBlocked(99) : m_conn->RemoveConvo(99)));
    }

    void idSetDuplicatesAndEmptying()
    {
        QVERIFY(m_conn->AddFriend(5));
        // Adding a friend twice succeeds but stores the id once, whereas the blocked and
        // conversation sets below store it twice.
        QVERIFY(m_conn->AddFriend(5));
        QCOMPARE(m_conn->m_nNumFriends, 1u);
        QVERIFY(m_conn->AddBlocked(5));
        QVERIFY(m_conn->AddBlocked(5));
        QCOMPARE(m_conn->m_nNumBlocked, 2u);
        // Removes one entry of the two, so the id still counts as blocked afterwards.
        QVERIFY(m_conn->RemoveBlocked(5));
        QCOMPARE(m_conn->m_nNumBlocked, 1u);
        QVERIFY(m_conn->IsBlocked(5));
        QVERIFY(m_conn->AddConvo(7));
        QVERIFY(m_conn->AddConvo(7));
        QCOMPARE(m_conn->m_nNumConvos, 2u);
        // Removing the last id frees the array.
        QVERIFY(m_conn->RemoveFriend(5));
        QVERIFY(!m_conn->m_pFriends);
        m_conn->RemoveAllBlocked();
        QCOMPARE(m_conn->m_nNumBlocked, 0u);
        QVERIFY(!m_conn->IsBlocked(5));
        // The sets outlive a reset of the slot.
        m_conn->AddFriend(8);
        m_conn->Reset();
        QVERIFY(m_conn->IsFriend(8));
        QVERIFY(m_conn->IsInConvo(7));
    }

    // The status is what one user may see of another. Blocking comes first, then the hidden
    // setting with its two exceptions, a friend or an asker of high enough level; states that are
    // no presence show as 0.
    void getStatusTo_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("visibility");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<bool>("friended");
        QTest::addColumn<int>("askerLevel"); // -1 no asker
        QTest::addColumn<int>("status");
        QTest::newRow("online, shown") << 16 << 0 << false << false << -1 << 16;
        QTest::newRow("busy with bit 0x40") << 0x51 << 0 << false << false << -1 << 0x51;
        // A block outweighs both exceptions at once, being a friend and asking with level 60.
        QTest::newRow("blocked") << 16 << 0 << true << true << 60 << 0;
        QTest::newRow("logged in without presence") << 9 << 0 << false << false << -1 << 0;
        QTest::newRow("lost while online") << 11 << 0 << false << false << -1 << 11;
        // The status is an unsigned 16-bit value, so -2 comes out as 0xFFFE and not as a negative
        // number.
        QTest::newRow("lost upstream") << -2 << 0 << false << false << -1 << 0xFFFE;
        QTest::newRow("hidden from a stranger") << 16 << -1 << false << false << 10 << 0;
        QTest::newRow("hidden, but a friend") << 16 << -1 << false << true << -1 << 16;
        // Level 50 is enough to see a hidden user, while level 10 above is not.
        QTest::newRow("hidden, level 50 asks") << 17 << -1 << false << false << 50 << 17;
        QTest::newRow("hidden, no asker") << 17 << -1 << false << false << -1 << 0;
    }

    void getStatusTo()
    {
        QFETCH(int, state);
        QFETCH(int, visibility);
        QFETCH(bool, blocked);
        QFETCH(bool, friended);
        QFETCH(int, askerLevel);
        QFETCH(int, status);
        m_conn->m_nState = state;
        m_conn->m_nVisibility = int16_t(visibility);
        if (blocked)
            m_conn->AddBlocked(42);
        if (friended)
            m_conn->AddFriend(42);
        ZAN_Conn* asker = &m_engine->m_pConnections[1];
        // The floor at 0 keeps the marker -1 from turning into level 65535 in the unsigned field.
        // For that marker no asker is passed at all.
        asker->m_nLevel = uint16_t(qMax(askerLevel, 0));
        QCOMPARE(int(m_conn->GetStatusTo(42, askerLevel >= 0 ? asker : nullptr)), status);
    }
};

// Runs the tests under a QCoreApplication, with no display needed. The moc output is included
// below because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestConn)
#include "tst_conn.moc"
