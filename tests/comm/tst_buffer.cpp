// The packet header of every version: layout, accessors and the refusals of
// the header reader.

#include "logcapture.h"
#include "zan_buffer.h"
#include "zan_packet.h"
#include "zan_wire.h"

#include <QtTest>

using namespace zanwire;

// Lets QVector<uint> serve as a test data column; the macro has to stand at global scope, outside
// the unnamed namespace below.
Q_DECLARE_METATYPE(QVector<uint>)

namespace {

// Byte offsets of the header fields. The tests read the raw bytes at these places, so a setter and
// getter that agree on a wrong offset still fail.
struct Layout
{
    int sender, destination, type, date, time, checksum, lastCrc, key; // -1: the version lacks it
};

// Two layouts exist. From version 7 on each field lies five bytes further than before: the sender
// moves from 10 to 15, the key from 51 to 56. Below version 7, version 6 alone has a key.
Layout layoutFor(int version)
{
    if (version >= 7)
        return {15, 19, 23, 24, 32, 36, 54, 56};
    return {10, 14, 18, 19, 27, 31, 49, version == 6 ? 51 : -1};
}

// A header written the way the packer writes it, with a trailer after the body start.
void writeHeader(ZAN_Buffer& buffer, int version, uint8_t type, const QVector<uint>& groups, uint32_t key)
{
    // The list carries its count in front: {101, 102, 103} becomes {3, 101, 102, 103}. With no
    // groups it stays empty and SetAddress gets a null pointer instead.
    QVector<uint32_t> list;
    if (!groups.isEmpty()) {
        list << uint32_t(groups.size());
        for (uint id : groups)
            list << id;
    }
    // Header plus a four-byte trailer. A group type from version 7 on adds a count word and four
    // bytes per id, so three ids add 16 bytes; the count word is there even when no list is given.
    uint32_t length = ZAN_HeaderSize(version) + 4;
    if (version >= 7 && ZAN_Address::isGroupList(type))
        length += 4 + 4 * uint32_t(groups.size());
    buffer.InitHeader(length, uint8_t(version), 0, key);
    buffer.SetAddress(0x11223344, 0x90000000, type, list.isEmpty() ? nullptr : list.constData());
    buffer.SetDateTime(0x0102030405060708LL, 0x0A0B0C0D);
    // The record's own length is separate from the one InitHeader puts in the header, and the
    // header reader compares the two, so both must be set.
    buffer.m_nLength = length;
    putU32(buffer.m_pData + length - 4, length);
}

} // namespace

// Headers are built with the buffer's setters, then checked three ways: as raw bytes, through the
// accessors, and by reading them back into a packet.
class TestBuffer : public QObject
{
    Q_OBJECT

private slots:
    // commandStart minus headerEnd is the size of the group list: 82 - 66 = 16 for three ids, 70 -
    // 66 = 4 for a bare count word.
    void headerLayout_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVector<uint>>("groups");
        QTest::addColumn<int>("commandStart");
        QTest::addColumn<int>("headerEnd");

        for (int v = 3; v <= 5; ++v)
            QTest::addRow("v%d", v) << v << 0 << QVector<uint>() << 51 << 51;
        // The key adds four bytes to the 51 of the earlier versions.
        QTest::newRow("v6") << 6 << 0 << QVector<uint>() << 55 << 55;
        QTest::newRow("v7") << 7 << 1 << QVector<uint>() << 66 << 66;
        QTest::newRow("v8 one recipient") << 8 << 0 << QVector<uint>() << 66 << 66;
        QTest::newRow("v8 group of three") << 8 << 10 << QVector<uint>{101, 102, 103} << 82 << 66;
        QTest::newRow("v8 group type, no list") << 8 << 10 << QVector<uint>() << 70 << 66;
        // The low four bits of 0x9A are 10, the group type. The high bits must not hide the list,
        // so commands start at 66 + 4 + 4 = 74, and the type byte must come back whole.
        QTest::newRow("v8 high bits, group") << 8 << 0x9A << QVector<uint>{7} << 74 << 66;
    }

    void headerLayout()
    {
        QFETCH(int, version);
        QFETCH(int, type);
        QFETCH(QVector<uint>, groups);
        QFETCH(int, commandStart);
        QFETCH(int, headerEnd);

        ZAN_Buffer buffer(256);
        writeHeader(buffer, version, uint8_t(type), groups, 0xCAFEBABE);
        const char* d = buffer.m_pData;
        const Layout at = layoutFor(version);

        QCOMPARE(getU32(d), ZAN_CommMagic);
        QCOMPARE(getU32(d + 4), buffer.m_nLength);
        QCOMPARE(int(GetBufVersion(d)), version);
        QCOMPARE(getU32(d + at.sender), 0x11223344u);
        QCOMPARE(getU32(d + at.destination), 0x90000000u);
        QCOMPARE(int(uint8_t(d[at.type])), type);
        QCOMPARE(getU64(d + at.date), 0x0102030405060708ULL);
        QCOMPARE(getU32(d + at.time), 0x0A0B0C0Du);
        QCOMPARE(int(GetBufCommandStart(d)), commandStart);
        QCOMPARE(int(buffer.GetCommandStart()), commandStart);
        QCOMPARE(int(GetBufHeaderEnd(d)), headerEnd);
        // The member answers 0 below version 7, where the free function above still gives 51 or
        // 55.
        QCOMPARE(int(buffer.GetHeaderEnd()), version >= 7 ? 66 : 0);
        // From version 7 on the start moves with the group list: 82 + 6 = 88 for three ids. Below
        // that it is 57 for each version, for version 6 too, whose commands start at 55.
        QCOMPARE(int(buffer.GetEncryptionStart()), version >= 7 ? commandStart + 6 : 57);
        QCOMPARE(int(buffer.GetBroadcast()), type);
        QCOMPARE(buffer.GetDate(), int64_t(0x0102030405060708LL));
        // writeHeader passes a key for every version; one without the field must read it as 0.
        QCOMPARE(buffer.GetEncryptKey(), at.key < 0 ? 0u : 0xCAFEBABEu);
        if (at.key >= 0)
            QCOMPARE(getU32(d + at.key), 0xCAFEBABEu);

        const bool hasGroup = version >= 7 && ZAN_Address::isGroupList(uint8_t(type));
        QCOMPARE(int(GetBufGroupBroadcastStart(d)), hasGroup ? 66 : 0);
        if (hasGroup) {
            // A group type without a list still holds a count word here, with the value 0.
            QCOMPARE(getU32(d + 66), uint32_t(groups.size()));
            for (int i = 0; i < groups.size(); ++i)
                QCOMPARE(getU32(d + 70 + 4 * i), uint32_t(groups[i]));
        }

        buffer.SetThisChecksum(0x1234);
        QCOMPARE(getU16(d + at.checksum), uint16_t(0x1234));
        buffer.SetLastCRC(0xBEEF);
        QCOMPARE(getU16(d + at.lastCrc), uint16_t(0xBEEF));
        QCOMPARE(buffer.GetLastCRC(), uint16_t(0xBEEF));
        buffer.SetBufPacNum(7);
        buffer.SetBufSigAck(0xAABBCCDD);
        if (version >= 7) {
            QCOMPARE(getU16(d + 60), uint16_t(7));
            QCOMPARE(getU32(d + 62), 0xAABBCCDDu);
            // The signature is the checksum in the upper 16 bits and the packet number in the
            // lower: 0x1234 and 7 give 0x12340007.
            QCOMPARE(buffer.GetThisSignature(), 0x12340007u);
        } else {
            // These versions have no room for the two fields, so the values set above leave no
            // trace and the signature's lower half is 0.
            QCOMPARE(buffer.GetBufPacNum(), uint16_t(0));
            QCOMPARE(buffer.GetBufSigAck(), 0u);
            QCOMPARE(buffer.GetThisSignature(), 0x12340000u);
        }
        buffer.SetIsEncrypted(true);
        QVERIFY(buffer.GetIsEncrypted());
        // The header began with a bitmask of 0, so equality also shows that no other bit was
        // touched.
        QCOMPARE(int(GetBufBitmask(d)), int(ZAN_IsEncrypted));
        buffer.SetIsEncrypted(false);
        QVERIFY(!buffer.GetIsEncrypted());

        // Reading it back gives every field to the packet.
        ZAN_Packet packet;
        const uint32_t body = buffer.InitPacketFromBuffer(&packet);
        QCOMPARE(int(body), commandStart);
        QCOMPARE(int(packet.m_nVersion), version);
        QCOMPARE(packet.m_nLength, buffer.m_nLength);
        QCOMPARE(packet.m_nSenderId, 0x11223344u);
        QCOMPARE(packet.m_nDestination, 0x90000000u);
        QCOMPARE(int(packet.m_nBroadcast), type);
        QCOMPARE(packet.m_nDate, int64_t(0x0102030405060708LL));
        QCOMPARE(packet.m_nTime, 0x0A0B0C0Du);
        QCOMPARE(packet.m_nKey, at.key < 0 ? 0u : 0xCAFEBABEu);
        if (hasGroup && !groups.isEmpty()) {
            QVERIFY(packet.m_pGroupList);
            QCOMPARE(int(packet.m_pGroupList[0]), groups.size());
            for (int i = 0; i < groups.size(); ++i)
                QCOMPARE(packet.m_pGroupList[i + 1], uint32_t(groups[i]));
        } else {
            // A count of 0 gives a null list, the same as a type that has none, so users of the
            // packet test the pointer first.
            QVERIFY(!packet.m_pGroupList);
        }
    }

    // Each row spoils one thing in a header. The patch bytes are written over the finished header
    // at patchOffset, and -1 means no patch. Numbers are big-endian: 00 00 00 47 reads as 71. The
    // explicit sizes keep the zero bytes, where a plain text would end.
    void refusals_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("patchOffset");
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<QString>("message");

        const QString badSize = "***Error!!! Bad Packet size in unpack_packet\n";
        QTest::newRow("bad magic") << 8 << 70 << 0 << QByteArray("\x52\x0B\x4C\xEF", 4)
                                   << "***Error!!! Bad Magic Signature.\n";
        // One byte less than the 51 of a version 3 header, the smallest that passes.
        QTest::newRow("50 bytes") << 3 << 50 << -1 << QByteArray() << badSize;
        QTest::newRow("longer than held") << 8 << 70 << 4 << QByteArray("\x00\x00\x00\x50", 4) << badSize;
        QTest::newRow("version 2") << 2 << 60 << -1 << QByteArray()
                                   << "***Error!!! Unsupported Communication version (2)\n";
        QTest::newRow("v8 shorter than its header") << 8 << 60 << -1 << QByteArray() << badSize;
        QTest::newRow("v8 header end not 66") << 8 << 70 << 10 << QByteArray("\x40", 1)
                                              << "***Error!!! Bad header end (64) for version 8\n";
        QTest::newRow("v8 command start past the packet")
            << 8 << 70 << 11 << QByteArray("\x00\x00\x00\x47", 4)
            << "***Error!!! Bad command start (71) in a packet of 70 bytes\n";
        QTest::newRow("v8 command start inside the header")
            << 8 << 70 << 11 << QByteArray("\x00\x00\x00\x20", 4)
            << "***Error!!! Bad command start (32) in a packet of 70 bytes\n";
        // The list begins at 66, so a count of 4 needs 66 + 4 + 16 = 86 bytes, while the body
        // starts at 82.
        QTest::newRow("v8 group count past the body")
            << 8 << 82 << 66 << QByteArray("\x00\x00\x00\x04", 4)
            << "***Error!!! Group count 4 does not fit before the body\n";
        // Four times 0x40000001 wraps to 4 in 32 bits, which would seem to fit. The check has to
        // hold without that product overflowing.
        QTest::newRow("v8 huge group count")
            << 8 << 82 << 66 << QByteArray("\x40\x00\x00\x01", 4)
            << "***Error!!! Group count 1073741825 does not fit before the body\n";
    }

    void refusals()
    {
        QFETCH(int, version);
        QFETCH(int, length);
        QFETCH(int, patchOffset);
        QFETCH(QByteArray, patch);
        QFETCH(QString, message);

        ZAN_Buffer buffer(256);
        // The row's name decides the setup: "group" in it gives the packet a list of three.
        // Renaming a row can therefore change what it tests.
        const bool group = QByteArray(QTest::currentDataTag()).contains("group");
        const uint32_t list[] = {3, 1, 2, 3};
        buffer.InitHeader(uint32_t(length), uint8_t(version), 0, 0);
        buffer.SetAddress(1, 2, group ? 10 : 0, group ? list : nullptr);
        buffer.m_nLength = uint32_t(length);
        // Patched last, since InitHeader and SetAddress would write over it.
        if (patchOffset >= 0)
            std::memcpy(buffer.m_pData + patchOffset, patch.constData(), size_t(patch.size()));
        if (QByteArray(QTest::currentDataTag()) == "longer than held")
            buffer.m_nLength = 70;

        LogCapture log;
        ZAN_Packet packet;
        QCOMPARE(buffer.InitPacketFromBuffer(&packet), 0u);
        // The whole log is compared, so a second message would fail the row as well.
        QCOMPARE(log.all(), message);
        QVERIFY(!packet.m_pGroupList);
    }

    void smallestVersion3PacketPasses()
    {
        ZAN_Buffer buffer(64);
        buffer.InitHeader(51, 3, 0, 0);
        buffer.m_nLength = 51;
        ZAN_Packet packet;
        LogCapture log;
        QCOMPARE(buffer.InitPacketFromBuffer(&packet), 51u);
        QVERIFY(log.lines().isEmpty());
    }

    // Commands start at 66 here, so the flag byte is at 66 + 4 = 70. A length of 75 holds it; a
    // length of 70 ends at offset 69, and the answer must be 0. Otherwise the expected value is
    // that flag byte itself, or 0 when the packet carries anything else.
    void negotOnlyTest_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("bitmask");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("expected");
        QTest::newRow("one NACK") << 8 << 0x02 << 0 << 1 << 75 << 0x20;
        QTest::newRow("encrypted bit ignored") << 8 << 0x0A << 0 << 1 << 75 << 0x20;
        QTest::newRow("with commands") << 8 << 0x03 << 0 << 1 << 75 << 0;
        QTest::newRow("two negots") << 8 << 0x02 << 0 << 2 << 75 << 0;
        QTest::newRow("to the room") << 8 << 0x02 << 1 << 1 << 75 << 0;
        QTest::newRow("version 6") << 6 << 0x02 << 0 << 1 << 75 << 0;
        QTest::newRow("flag byte outside the packet") << 8 << 0x02 << 0 << 1 << 70 << 0;
    }

    void negotOnlyTest()
    {
        QFETCH(int, version);
        QFETCH(int, bitmask);
        QFETCH(int, type);
        QFETCH(int, count);
        QFETCH(int, length);
        QFETCH(int, expected);
        ZAN_Buffer buffer(128);
        buffer.InitHeader(uint32_t(length), uint8_t(version), uint8_t(bitmask), 0);
        buffer.SetAddress(1, 2, uint8_t(type), nullptr);
        // Asked after SetAddress, because the address type takes part in where the commands start.
        const uint32_t start = buffer.GetCommandStart();
        putU16(buffer.m_pData + start, uint16_t(count));
        putU16(buffer.m_pData + start + 2, 3);
        buffer.m_pData[start + 4] = 0x20;
        buffer.m_nLength = uint32_t(length);
        QCOMPARE(int(IsBufNegotOnly(buffer.m_pData, buffer.m_nLength)), expected);
        // Only a pooled record answers the member test.
        QCOMPARE(int(buffer.IsNegotOnly()), 0);
        buffer.m_nMarker = ZAN_MarkerInUse;
        QCOMPARE(int(buffer.IsNegotOnly()), expected);
    }

    // A small request is rounded up to 2048 bytes, a larger one such as 5000 is taken as it is,
    // and 0 releases the memory. Growing must carry the old bytes over.
    void reallocateKeepsContents()
    {
        ZAN_Buffer empty(0);
        QVERIFY(!empty.m_pData);
        QCOMPARE(empty.m_nCapacity, 0u);

        ZAN_Buffer buffer(10);
        QCOMPARE(buffer.m_nCapacity, 2048u);
        buffer.m_pData[0] = 'x';
        QVERIFY(buffer.Reallocate(100)); // never shrinks
        QCOMPARE(buffer.m_nCapacity, 2048u);
        QVERIFY(buffer.Reallocate(5000));
        QCOMPARE(buffer.m_nCapacity, 5000u);
        QCOMPARE(buffer.m_pData[0], 'x');
        QVERIFY(buffer.Reallocate(0));
        QVERIFY(!buffer.m_pData);
        QCOMPARE(buffer.m_nCapacity, 0u);
    }
};

// Runs without a GUI, so no display is needed. The moc file is included below because the Q_OBJECT
// class lives in this source file.
QTEST_GUILESS_MAIN(TestBuffer)
#include "tst_buffer.moc"
