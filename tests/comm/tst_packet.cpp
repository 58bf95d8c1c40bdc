// Packets with commands and handshake records: packing, unpacking, copying,
// the packet tests and the counting pools.

#include "logcapture.h"
#include "zan_buffer.h"
#include "zan_cmd.h"
#include "zan_negot.h"
#include "zan_packet.h"
#include "zan_wire.h"

#include <QtTest>

#include <vector>

using namespace zanwire;

namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }
QByteArray bytesOf(const ZAN_Buffer* b) { return QByteArray(b->m_pData, int(b->m_nLength)); }

// An exact-size heap copy of some bytes in a pooled buffer, so a read past
// the packet's length is a read the sanitizer sees... as far as a buffer of
// at least 2048 bytes allows; the walk itself is bounded by the length.
ZAN_Buffer* bufferWith(const QByteArray& bytes)
{
    ZAN_Buffer* buffer = ZAN_Pools::buffers->new_buffer(uint32_t(bytes.size()));
    std::memcpy(buffer->m_pData, bytes.constData(), size_t(bytes.size()));
    buffer->m_nLength = uint32_t(bytes.size());
    return buffer;
}

} // namespace

class TestPacket : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        ZAN_Pools::buffers = new ZAN_BufferPool(3 * 3 + 13, 100);
        ZAN_Pools::packets = new ZAN_PacketPool(100, 100);
    }

    // Every test gives back all it took: the pools end at zero.
    void cleanup()
    {
        QCOMPARE(ZAN_Pools::buffers->m_nCount, 0u);
        QCOMPARE(ZAN_Pools::packets->m_nCount, 0u);
        QCOMPARE(ZAN_Packet::m_pCmdPool->m_nCount, 0u);
        QCOMPARE(ZAN_Packet::m_pNegotPool->m_nCount, 0u);
        delete ZAN_Pools::packets;
        ZAN_Pools::packets = nullptr;
        delete ZAN_Pools::buffers;
        ZAN_Pools::buffers = nullptr;
        ZAN_Packet::DestroyMemoryPools();
    }

    void negotWireForm_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("NACK") << 0x20 << hex("000320");
        QTest::newRow("ACK") << 0x10 << hex("000310");
        QTest::newRow("HELLO") << 0x01 << hex("00070111223344");
        QTest::newRow("HELLO|REPLY") << 0x03 << hex("000F03112233445566778899AABBCC");
    }

    void negotWireForm()
    {
        QFETCH(int, flags);
        QFETCH(QByteArray, bytes);
        ZAN_Negot negot;
        negot.m_nFlags = uint8_t(flags);
        negot.m_nHelloValue = 0x11223344;
        negot.m_nReplyValue1 = 0x55667788;
        negot.m_nReplyValue2 = 0x99AABBCC;
        QCOMPARE(int(negot.CalculateBufferSize()), bytes.size());
        char out[16];
        QCOMPARE(int(negot.Pack(out)), bytes.size());
        QCOMPARE(QByteArray(out, bytes.size()), bytes);

        ZAN_Negot back;
        QCOMPARE(int(back.Unpack(bytes.constData(), 0, uint32_t(bytes.size()))), bytes.size());
        QCOMPARE(int(back.m_nFlags), flags);
        QCOMPARE(back.m_nHelloValue, (flags & 1) ? 0x11223344u : 0u);
        QCOMPARE(back.m_nReplyValue2, (flags & 2) ? 0x99AABBCCu : 0u);
    }

    void negotRefusals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("offset");
        QTest::newRow("one byte before the limit") << hex("000320") << 2;
        QTest::newRow("length 11 with 10 left") << hex("000B02000000010000") + QByteArray(1, 0) << 0;
        QTest::newRow("length below the minimum") << hex("000020") << 0;
        QTest::newRow("length 2 cannot stall the walk") << hex("000220") << 0;
        QTest::newRow("length smaller than the flags need") << hex("000301") + QByteArray(4, 0) << 0;
        QTest::newRow("HELLO|REPLY declaring what HELLO alone needs") << hex("000703") + QByteArray(12, 0) << 0;
    }

    void negotRefusals()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, offset);
        QScopedArrayPointer<char> exact(new char[size_t(bytes.size())]);
        std::memcpy(exact.data(), bytes.constData(), size_t(bytes.size()));
        ZAN_Negot negot;
        QCOMPARE(int(negot.Unpack(exact.data(), uint32_t(offset), uint32_t(bytes.size()))), 0);
    }

    // A record whose declared length is longer than its flags need is read
    // as its flags say, and the caller advances by the declared length: it
    // fits the bytes that remain, so nothing is read beyond it.
    void negotAnswersItsDeclaredLength_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("flags");
        QTest::addColumn<uint32_t>("hello");
        QTest::newRow("NACK declaring 7") << hex("0007200000000000") << 0 << 7 << 0x20 << 0u;
        QTest::newRow("HELLO declaring 9, up to the limit") << hex("FFFF" "00090111223344AABB") << 2 << 9 << 0x01
                                                             << 0x11223344u;
        QTest::newRow("ACK declaring 4, bytes after it") << hex("00041000AAAAAA") << 0 << 4 << 0x10 << 0u;
    }

    void negotAnswersItsDeclaredLength()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, offset);
        QFETCH(int, length);
        QFETCH(int, flags);
        QFETCH(uint32_t, hello);
        QScopedArrayPointer<char> exact(new char[size_t(bytes.size())]);
        std::memcpy(exact.data(), bytes.constData(), size_t(bytes.size()));
        ZAN_Negot negot;
        QCOMPARE(int(negot.Unpack(exact.data(), uint32_t(offset), uint32_t(bytes.size()))), length);
        QCOMPARE(int(negot.m_nFlags), flags);
        QCOMPARE(negot.m_nHelloValue, hello);
    }

    // In a packet, the walk goes on after the declared length: the record
    // behind a long one is read where it begins, and the trailer matches.
    void packetWithALongNegotUnpacks()
    {
        ZAN_Packet sent;
        sent.InitThisPacketTo(0x90000000, 0, nullptr, 0x1234, 5, 6);
        sent.SetNegotAck();
        sent.SetNegotHello(0x11223344);
        ZAN_Buffer* packed = nullptr;
        const uint32_t length = sent.PackItUp(&packed, ZAN_Pools::buffers);
        QCOMPARE(length, 66u + 2 + 3 + 7 + 4);
        // The ACK declares three bytes more, which now stand before the HELLO.
        QByteArray bytes = bytesOf(packed);
        ZAN_Pools::buffers->free_buffer(packed);
        bytes.insert(68 + 3, QByteArray(3, char(0x5A)));
        putU16(bytes.data() + 68, 6);
        putU32(bytes.data() + 4, uint32_t(bytes.size()));
        putU32(bytes.data() + bytes.size() - 4, uint32_t(bytes.size()));
        ZAN_Buffer* buffer = bufferWith(bytes);
        LogCapture log;
        ZAN_Packet packet;
        QCOMPARE(packet.UnPack(buffer), bytes.size());
        QVERIFY2(log.lines().isEmpty(), qPrintable(log.all()));
        QCOMPARE(int(packet.HasNegots()), 2);
        QCOMPARE(int(packet.m_pFirstNegot->m_nFlags), 0x10);
        QCOMPARE(int(packet.m_pFirstNegot->m_nLength), 6);
        uint32_t value = 0;
        QVERIFY(packet.GetNegotHello(&value));
        QCOMPARE(value, 0x11223344u);
        ZAN_Pools::buffers->free_buffer(buffer);
    }

    void nackOnlyPacketIs75Bytes()
    {
        ZAN_Packet packet;
        packet.InitThisPacketTo(0x90000000, 0, nullptr, 0x00001234, 0x0000000069123456LL, 0x01020304);
        packet.SetNegotNack();
        QCOMPARE(packet.CalculateBufferSize(), 75u);
        ZAN_Buffer* buffer = nullptr;
        QCOMPARE(packet.PackItUp(&buffer, ZAN_Pools::buffers), 75u);
        QVERIFY(buffer->m_nCapacity > 75); // one spare byte at least
        const QByteArray expected =
            hex("520B4CEE" "0000004B" "08" "02" "42" "00000042" "00001234" "90000000" "00"
                "0000000069123456" "01020304" "0000" "00000000000000000000000000000000" "0000"
                "00000000" "0000" "00000000"
                "0001" "000320" "0000004B");
        QCOMPARE(bytesOf(buffer), expected);
        QCOMPARE(int(IsBufNegotOnly(buffer->m_pData, buffer->m_nLength)), 0x20);
        ZAN_Pools::buffers->free_buffer(buffer);
        QCOMPARE(int(packet.IsNegotOnly()), 0x20);
    }

    void fullPacketRoundTrips_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("type");
        for (int v = 3; v <= 8; ++v)
            QTest::addRow("v%d", v) << v << 1;
        QTest::newRow("v8 group") << 8 << 10;
    }

    void fullPacketRoundTrips()
    {
        QFETCH(int, version);
        QFETCH(int, type);
        const uint32_t groups[] = {3, 101, 102, 103};
        ZAN_Packet packet;
        packet.InitThisPacketTo(77, uint8_t(type), groups, 0x4242, 1765500000, 5000);
        packet.m_nVersion = uint8_t(version);
        packet.m_nKey = 0x1234;
        packet.NewCommand()->SetCommand_SL(0x215, "hello", 7);
        packet.NewCommand()->SetSimpleCommand(5);
        const uint16_t shorts[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        ZAN_Cmd* big = packet.NewCommand();
        big->SetSimpleCommand(0x300);
        QVERIFY(big->SetShorts(12, shorts));
        packet.SetNegotHello(0xAA);
        packet.SetNegotReply(1, 2);
        packet.SetNegotAck();

        ZAN_Buffer* buffer = nullptr;
        const uint32_t length = packet.PackItUp(&buffer, ZAN_Pools::buffers);
        QCOMPARE(length, packet.CalculateBufferSize());
        QCOMPARE(getU32(buffer->m_pData + length - 4), length);

        ZAN_Packet back;
        QCOMPARE(back.UnPack(buffer), int(length));
        QCOMPARE(int(back.m_nVersion), version);
        QCOMPARE(back.m_nSenderId, 0x4242u);
        QCOMPARE(back.m_nDestination, 77u);
        QCOMPARE(back.m_nDate, int64_t(1765500000));
        QCOMPARE(back.m_nTime, 5000u);
        QCOMPARE(int(back.HasCommands()), 3);
        QCOMPARE(int(back.HasNegots()), 3);
        char* text = nullptr;
        uint32_t value = 0;
        QVERIFY(back.HasTheCommand(0x215)->GetCommand_SL(0x215, &text, &value));
        QCOMPARE(QByteArray(text), QByteArray("hello"));
        QCOMPARE(value, 7u);
        QVERIFY(back.HasTheCommand(5));
        QCOMPARE(int(back.HasTheCommand(0x300)->GetNumShorts()), 12);
        QCOMPARE(int(back.HasTheCommand(0x300)->GetShort(11)), 12);
        uint32_t hello = 0, r1 = 0, r2 = 0;
        QVERIFY(back.HasNegotHello(&hello));
        QCOMPARE(hello, 0xAAu);
        QVERIFY(back.GetNegotReply(&r1, &r2));
        QCOMPARE(r1 + r2, 3u);
        if (version >= 7 && type == 10) {
            QVERIFY(back.m_pGroupList);
            QCOMPARE(QVector<uint32_t>(back.m_pGroupList, back.m_pGroupList + 4),
                     QVector<uint32_t>(groups, groups + 4));
        } else {
            QVERIFY(!back.m_pGroupList);
        }
        QCOMPARE(back.m_nKey, version >= 6 ? 0x1234u : 0u);
        ZAN_Pools::buffers->free_buffer(buffer);
    }

    void removingTheOnlyCommand()
    {
        ZAN_Packet packet;
        packet.InitThisPacketTo(1, 0, nullptr, 2, 0, 0);
        ZAN_Cmd* command = packet.NewCommand();
        command->SetSimpleCommand(9);
        packet.SetNegotAck();
        ZAN_Cmd stranger;
        QVERIFY(!packet.RemoveCommand(&stranger));
        QVERIFY(packet.RemoveCommand(command));
        QCOMPARE(int(packet.m_nBitmask), int(ZAN_HasNegots));
        QCOMPARE(packet.CalculateBufferSize(), 66u + 2 + 3 + 4);
        QVERIFY(!packet.m_pLastCommand);
    }

    void copyKeepsContentAndGroup()
    {
        const uint32_t groups[] = {2, 9, 10};
        ZAN_Packet source;
        source.InitThisPacketTo(5, ZAN_Address::GroupList, groups, 6, 100, 200);
        source.NewCommand()->SetCommand_2S(0x40, "a", nullptr);
        source.SetNegotAck();
        source.m_nArrivalId = 33;
        ZAN_Packet* copy = ZAN_Pools::packets->new_packet(&source);
        QVERIFY(copy && copy->is_allocated());
        QCOMPARE(copy->m_nArrivalId, 33u);
        QCOMPARE(copy->m_nDestination, 5u);
        QCOMPARE(int(copy->HasCommands()), 1);
        QCOMPARE(int(copy->HasNegots()), 1);
        QVERIFY(copy->m_pGroupList != source.m_pGroupList);
        QCOMPARE(QVector<uint32_t>(copy->m_pGroupList, copy->m_pGroupList + 3), QVector<uint32_t>(groups, groups + 3));
        char* a = nullptr;
        char* b = reinterpret_cast<char*>(1);
        QVERIFY(copy->HasTheCommand(0x40)->GetCommand_2S(0x40, &a, &b));
        QCOMPARE(QByteArray(a), QByteArray("a"));
        QVERIFY(!b);
        ZAN_Pools::packets->free_packet(&copy);
        QVERIFY(!copy);
    }

    void freeingAChain()
    {
        ZAN_Packet* head = ZAN_Pools::packets->new_packet();
        head->m_pNext = ZAN_Pools::packets->new_packet();
        head->m_pNext->m_pNext = ZAN_Pools::packets->new_packet();
        head->m_pNext->m_pNext->SetNegotAck();
        QCOMPARE(ZAN_Pools::packets->m_nCount, 3u);
        ZAN_Pools::packets->free_packet(&head);
        QCOMPARE(ZAN_Pools::packets->m_nCount, 0u);
        QVERIFY(!head);
        ZAN_Pools::packets->free_packet(&head); // a null pointer is ignored
    }

    void packetTests_data()
    {
        QTest::addColumn<QList<int>>("commands");
        QTest::addColumn<int>("negotFlags"); // 0: no negot
        QTest::addColumn<bool>("heartbeat");
        QTest::addColumn<bool>("handshake");
        QTest::addColumn<int>("negotOnly");
        QTest::newRow("only command 6") << QList<int>{6} << 0 << true << false << 0;
        QTest::newRow("only command 1") << QList<int>{1} << 0 << true << false << 0;
        QTest::newRow("command 1 and a hello") << QList<int>{1} << 0x01 << false << true << 0;
        QTest::newRow("command 6 and a reply") << QList<int>{6} << 0x02 << false << true << 0;
        QTest::newRow("command 6 and a hello") << QList<int>{6} << 0x01 << false << false << 0;
        QTest::newRow("two commands") << QList<int>{6, 6} << 0 << false << false << 0;
        QTest::newRow("another command") << QList<int>{7} << 0 << false << false << 0;
        QTest::newRow("one ack") << QList<int>{} << 0x10 << false << false << 0x10;
    }

    void packetTests()
    {
        QFETCH(QList<int>, commands);
        QFETCH(int, negotFlags);
        QFETCH(bool, heartbeat);
        QFETCH(bool, handshake);
        QFETCH(int, negotOnly);
        ZAN_Packet packet;
        packet.InitThisPacketTo(1, 0, nullptr, 2, 0, 0);
        for (int c : commands)
            packet.NewCommand()->SetSimpleCommand(uint16_t(c));
        if (negotFlags)
            packet.NewNegot()->m_nFlags = uint8_t(negotFlags);
        QCOMPARE(packet.IsHeartbeat(), heartbeat);
        QCOMPARE(packet.IsHandshake(), handshake);
        QCOMPARE(int(packet.IsNegotOnly()), negotOnly);
    }

    void poolWarnings()
    {
        LogCapture log;
        ZAN_Packet packet;
        for (int i = 0; i < 101; ++i)
            packet.NewNegot();
        QCOMPARE(ZAN_Packet::m_pNegotPool->m_nMark, 200u);
        QCOMPARE(log.lines(), QStringList{"***Warning!!! Number of Negots at new maximum - now have 101 Negots. "
                                          "(Memory Leak or new Max Usage?)\n"});
        packet.Reset();

        log.clear();
        QVector<ZAN_Buffer*> buffers;
        for (int i = 0; i < 23; ++i)
            buffers << ZAN_Pools::buffers->new_buffer(16);
        QCOMPARE(log.lines(), QStringList{"***Warning!!! Number of Buffers at new maximum - now have 23 buffers. "
                                          "(Memory Leak or new Max Usage?)\n"});
        for (ZAN_Buffer* b : buffers)
            ZAN_Pools::buffers->free_buffer(b);

        log.clear();
        QVector<ZAN_Buffer*> kept;
        {
            ZAN_BufferPool leaky(5, 5);
            for (int i = 0; i < 3; ++i)
                kept << leaky.new_buffer(0);
        }
        qDeleteAll(kept);
        QVERIFY(log.contains("***Waring!!! Shutting down with 3 buffers that were not freed. (Memory Leak?)\n"));
    }

    void packetAndNegotPoolWarnings()
    {
        LogCapture log;
        QVector<ZAN_Packet*> packets;
        for (int i = 0; i < 101; ++i)
            packets << ZAN_Pools::packets->new_packet();
        QCOMPARE(ZAN_Pools::packets->m_nMark, 200u);
        QCOMPARE(log.lines(), QStringList{"***Warning!!! Number of Packets at new maximum - now have 101 Packets. "
                                          "(Memory Leak or new Max Usage?)\n"});
        for (ZAN_Packet* p : packets)
            ZAN_Pools::packets->free_packet(&p);

        log.clear();
        QVector<ZAN_Packet*> keptPackets;
        {
            ZAN_PacketPool leaky(5, 5);
            for (int i = 0; i < 2; ++i)
                keptPackets << leaky.new_packet();
        }
        qDeleteAll(keptPackets);
        QCOMPARE(log.lines(),
                 QStringList{"***Waring!!! Shutting down with 2 Packets that were not freed. (Memory Leak?)\n"});

        log.clear();
        QVector<ZAN_Negot*> keptNegots;
        {
            ZAN_NegotPool leaky(100, 100);
            for (int i = 0; i < 4; ++i)
                keptNegots << leaky.new_negot();
        }
        qDeleteAll(keptNegots);
        QCOMPARE(log.lines(),
                 QStringList{"***Waring!!! Shutting down with 4 Negots that were not freed. (Memory Leak?)\n"});
    }

    // A command whose items could not all be stored never leaves: packing
    // refuses it, and so does copying it into a pending queue.
    void incompleteCommandIsNeverPacked()
    {
        const std::vector<uint32_t> longs(65535, 7);
        ZAN_Packet packet;
        packet.InitThisPacketTo(0x90000000, 0, nullptr, 2, 0, 0);
        packet.NewCommand()->SetCommand_SL(0x215, "fine", 1);
        ZAN_Cmd* broken = packet.NewCommand();
        QVERIFY(!broken->SetCommand_3LAL(0x300, 1, 2, 3, 65535, longs.data())); // 65538 longs cannot travel
        QVERIFY(broken->SetterFailed());

        LogCapture log;
        ZAN_Buffer* buffer = nullptr;
        QCOMPARE(packet.PackItUp(&buffer, ZAN_Pools::buffers), 0u);
        QCOMPARE(log.lines(), QStringList{"***Error!!! Packing failed for command\n"});
        ZAN_Pools::buffers->free_buffer(buffer);

        QVERIFY(!ZAN_Pools::packets->new_packet(&packet));
        QCOMPARE(ZAN_Pools::packets->m_nCount, 0u);

        // Reset makes the record usable again.
        broken->Reset();
        QVERIFY(!broken->SetterFailed());
        QVERIFY(broken->SetCommand_3LAL(0x300, 1, 2, 3, 2, longs.data()));
        buffer = nullptr;
        QVERIFY(packet.PackItUp(&buffer, ZAN_Pools::buffers) > 0);
        ZAN_Pools::buffers->free_buffer(buffer);
    }

    void poolTraces()
    {
        LogCapture log(5);
        ZAN_Packet* packet = ZAN_Pools::packets->new_packet();
        ZAN_Pools::packets->free_packet(&packet);
        QCOMPARE(log.lines().size(), 2);
        QVERIFY(log.lines()[0].startsWith(" Allocate Packet           (0x"));
        QVERIFY(log.lines()[0].endsWith(")  Count: 1 \n"));
        QVERIFY(log.lines()[1].startsWith("        Free_Packet         (0x"));
        QVERIFY(log.lines()[1].endsWith(") Count: 0 \n"));
    }

    void malformedPackets_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");

        // A sound v8 packet with one command (number 5, no items) and one ACK.
        ZAN_Packet good;
        good.InitThisPacketTo(1, 0, nullptr, 2, 3, 4);
        good.NewCommand()->SetSimpleCommand(5);
        good.SetNegotAck();
        ZAN_Buffer* buffer = nullptr;
        good.PackItUp(&buffer, nullptr); // data rows are built outside init()'s pools
        const QByteArray sound = bytesOf(buffer);
        delete buffer;
        good.Reset();
        QCOMPARE(sound.size(), 66 + 2 + 8 + 2 + 3 + 4);

        auto patched = [&](int at, const QByteArray& with) {
            QByteArray b = sound;
            b.replace(at, with.size(), with);
            return b;
        };
        QTest::newRow("sound") << sound << sound.size() << QString();
        QTest::newRow("trailer disagrees") << patched(81, hex("00000050")) << -2
                                           << "***Error!!! Unpacking, but Sizes do not match, watch out\n";
        QTest::newRow("command longer than the packet") << patched(68, hex("00001000")) << -2
                                                        << "***Error!!! Unpacking, failed for command\n";
        // Within the buffer's 2048 bytes, but past the packet's own length.
        QTest::newRow("command runs past the length, not the capacity")
            << patched(68, hex("00000020")) << -2 << "***Error!!! Unpacking, failed for command\n";
        QTest::newRow("command count too high") << patched(66, hex("0002")) << -2
                                                << "***Error!!! Unpacking, failed for command\n";
        QTest::newRow("negot count too high") << patched(76, hex("0009")) << -2
                                              << "***Error!!! Unpacking, negot packet too long\n";
        QTest::newRow("negot length below minimum") << patched(78, hex("0000")) << -2
                                                    << "***Error!!! Unpacking, negot packet too long\n";
        QTest::newRow("bad magic") << patched(0, hex("00")) << -1 << "***Error!!! Bad Magic Signature.\n";
    }

    void malformedPackets()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, result);
        QFETCH(QString, message);
        ZAN_Buffer* buffer = bufferWith(bytes);
        LogCapture log;
        ZAN_Packet packet;
        QCOMPARE(packet.UnPack(buffer), result);
        if (message.isEmpty())
            QVERIFY(log.lines().isEmpty());
        else
            QVERIFY2(log.lines().contains(message), qPrintable(log.all()));
        ZAN_Pools::buffers->free_buffer(buffer);
    }

    void trailerMismatchKeepsTheLists()
    {
        ZAN_Packet good;
        good.InitThisPacketTo(1, 0, nullptr, 2, 3, 4);
        good.NewCommand()->SetSimpleCommand(5);
        ZAN_Buffer* buffer = nullptr;
        const uint32_t length = good.PackItUp(&buffer, ZAN_Pools::buffers);
        putU32(buffer->m_pData + length - 4, length + 1);
        LogCapture log;
        ZAN_Packet packet;
        QCOMPARE(packet.UnPack(buffer), -2);
        QCOMPARE(int(packet.m_nCommandCount), 1); // filled before the trailer was read
        ZAN_Pools::buffers->free_buffer(buffer);
    }

    void packRefusesWithoutAPlace()
    {
        LogCapture log;
        ZAN_Packet packet;
        QCOMPARE(packet.PackItUp(nullptr, ZAN_Pools::buffers), 0u);
        QCOMPARE(log.all(), QStringLiteral("***Error - NULL pointer passed into ZAN_Packet::Pack()\n"));
    }
};

QTEST_GUILESS_MAIN(TestPacket)
#include "tst_packet.moc"
