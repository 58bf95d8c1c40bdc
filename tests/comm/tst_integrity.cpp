// Checksum, digest and keystream: sealing and opening a packet in every version.

#include "logcapture.h"
#include "zan_buffer.h"
#include "zan_integrity.h"
#include "zan_wire.h"

#include <QRandomGenerator>
#include <QtTest>

#include <openssl/crypto.h>

#include <atomic>
#include <cstdlib>
#include <new>

using namespace zanwire;

// Allocations made while counting is on: OpenSSL's through its memory
// functions, the library's own through malloc (wrapped at link time) and
// operator new.
namespace {
// Checks packet protection from three sides: the checksum against fixed vectors and a register
// stepped bit by bit, the keystream against known bytes and bounds, and whole packets sealed with
// Encrypt and opened with Decrypt, some of them damaged or malformed. Packet tests start from
// buildPacket or a hand-made header and look at the raw bytes or the result code. The malloc,
// operator new and OpenSSL hooks report to noteAllocation, which counts only while this flag is
// on. One test turns it on around its sealing loop and reads the count after turning it off.
std::atomic<bool> g_counting{false};
// Both atomics are constant-initialised, so the hooks may use them even when a static constructor
// allocates before main.
std::atomic<int> g_allocations{0};

// Runs inside the allocators, so it must not allocate itself: that would call it again without
// end. One request can be noted twice, by operator new and by the wrapped malloc under it, which
// does no harm as the test asks only for zero.
void noteAllocation()
{
    if (g_counting)
        ++g_allocations;
}

void* countedMalloc(size_t size, const char*, int)
{
    noteAllocation();
    return std::malloc(size);
}

// A realloc counts even when the block could grow in place, since the point is that none is asked
// for at all.
void* countedRealloc(void* p, size_t size, const char*, int)
{
    noteAllocation();
    return std::realloc(p, size);
}

void countedFree(void* p, const char*, int)
{
    std::free(p);
}
} // namespace

// With the linker's wrap option, calls to malloc land in __wrap_malloc and __real_malloc is the C
// library's own. Calling plain malloc in the wrapper could lead straight back into it. C linkage
// keeps the names as the linker expects them.
extern "C" void* __real_malloc(size_t size);
extern "C" void* __wrap_malloc(size_t size)
{
    noteAllocation();
    return __real_malloc(size);
}

void* operator new(size_t size)
{
    noteAllocation();
    // malloc(0) may return null, while operator new must give a valid pointer or throw, so a
    // request for 0 bytes asks for 1.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// Replaced together with operator new: its memory comes from malloc and so has to go back through
// free. The sized form below is there because the compiler may call either one.
void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}

namespace {

// A packet with a body of `bodySize` bytes after the command start (count,
// made-up command bytes and the trailer), written the way the packer does.
void buildPacket(ZAN_Buffer& buffer, int version, uint32_t bodySize, uint32_t key)
{
    // `bodySize` must be at least 4, the size of the trailer. With exactly 4 the fill loop below
    // does not run and the trailer follows the header directly.
    const uint32_t header = ZAN_HeaderSize(version);
    const uint32_t length = header + bodySize;
    // The encrypted flag follows the key: key 0 stands for a packet sent in clear, which still
    // gets its digest and checksum when sealed.
    const uint8_t bitmask = ZAN_HasCommands | (key ? ZAN_IsEncrypted : 0);
    buffer.InitHeader(length, uint8_t(version), bitmask, key);
    buffer.SetAddress(0x00001234, 0x90000000, 0, nullptr);
    buffer.SetDateTime(1765500000, 43200000);
    // Stops four bytes short of the end to leave room for the trailer, which repeats the packet's
    // length. The pattern depends on the position, so neighbouring bytes differ and a shifted body
    // would show.
    for (uint32_t i = header; i + 4 < length; ++i)
        buffer.m_pData[i] = char(i * 7 + 3);
    putU32(buffer.m_pData + length - 4, length);
    // The body was written straight into m_pData, so the length is set by hand; bytesOf and the
    // tests take the packet's extent from it.
    buffer.m_nLength = length;
}

QByteArray bytesOf(const ZAN_Buffer& b) { return QByteArray(b.m_pData, int(b.m_nLength)); }

} // namespace

// Leaves out what this processor cannot run, so checksumVectors can call each method returned
// without checking again.
QList<ZAN_CrcMethod> availableMethods()
{
    QList<ZAN_CrcMethod> methods;
    for (ZAN_CrcMethod m : {ZAN_CrcMethod::Bitwise, ZAN_CrcMethod::Table, ZAN_CrcMethod::CarryLess})
        if (ZAN_CrcMethodAvailable(m))
            methods << m;
    return methods;
}

// Decrypt's results as these tests pin them: 0 for an opened packet, -1 for a checksum mismatch,
// -2 for a digest mismatch and -3 for a layout too small or inconsistent to open. Tests that
// expect a failure hold a LogCapture, as a refusal also writes a log line.
class TestIntegrity : public QObject
{
    Q_OBJECT

private slots:
    // Before anything has made OpenSSL allocate: afterwards it refuses.
    void initTestCase() { QVERIFY(CRYPTO_set_mem_functions(countedMalloc, countedRealloc, countedFree)); }

    void checksumVectors_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<uint>("expected");
        // The reflected CRC-16 with start value 0xFFFF and inverted result gives 0x906E for this
        // string; the library returns it with the two bytes swapped, hence 0x6E90. For empty input
        // the untouched register 0xFFFF inverts to 0.
        QTest::newRow("check string") << QByteArray("123456789") << 0x6E90u;
        QTest::newRow("abc") << QByteArray("abc") << 0x259Eu;
        QTest::newRow("empty") << QByteArray() << 0u;
    }

    void checksumVectors()
    {
        QFETCH(QByteArray, input);
        QFETCH(uint, expected);
        QCOMPARE(uint(ComputeCRC(input.constData(), uint32_t(input.size()))), expected);
        for (ZAN_CrcMethod method : availableMethods())
            QCOMPARE(uint(ZAN_ComputeCRCWith(method, input.constData(), uint32_t(input.size()))), expected);
    }

    void methodInUseIsTheFastest()
    {
        // The bitwise and table forms need no special processor instructions, so they must be
        // there on every machine; only the carry-less form may be missing.
        QVERIFY(ZAN_CrcMethodAvailable(ZAN_CrcMethod::Bitwise));
        QVERIFY(ZAN_CrcMethodAvailable(ZAN_CrcMethod::Table));
        const ZAN_CrcMethod expected =
            ZAN_CrcMethodAvailable(ZAN_CrcMethod::CarryLess) ? ZAN_CrcMethod::CarryLess : ZAN_CrcMethod::Table;
        QCOMPARE(ZAN_CrcMethodInUse(), expected);
    }

    // Every length from 0 to 65,000 over random bytes, at every alignment
    // in turn, against the checksum computed one bit at a time. The
    // reference runs once over each of 16 starting points: its register
    // after n bytes is the checksum of those n bytes.
    void fastChecksumMatchesBitwise_data()
    {
        QTest::addColumn<int>("method"); // -1: ComputeCRC itself
        QTest::newRow("table") << int(ZAN_CrcMethod::Table);
        QTest::newRow("carry-less") << int(ZAN_CrcMethod::CarryLess);
        QTest::newRow("ComputeCRC") << -1;
    }

    void fastChecksumMatchesBitwise()
    {
        QFETCH(int, method);
        if (method >= 0 && !ZAN_CrcMethodAvailable(ZAN_CrcMethod(method)))
            QSKIP("this processor has no carry-less multiplication");
        constexpr int kLongest = 65000;
        constexpr int kAlignments = 16;
        // A new seed each run varies the data over time; the failure message prints it so that the
        // same bytes can be made again.
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        // The longest run starts at most 15 bytes in, so it ends by 65,015 and stays inside the
        // buffer.
        QByteArray data(kLongest + kAlignments, '\0');
        for (char& c : data)
            c = char(random.bounded(256));
        // The reference, a register stepped one bit at a time from each
        // starting point; where it is cheap to do so, it is checked against
        // the library's own bitwise form from scratch.
        QVector<QVector<quint16>> expected(kAlignments, QVector<quint16>(kLongest + 1, 0));
        // Entry 0 of each row keeps its initial 0, which is the checksum of no bytes, so the loop
        // begins at length 1.
        for (int offset = 0; offset < kAlignments; ++offset) {
            uint16_t crc = 0xFFFF;
            for (int n = 1; n <= kLongest; ++n) {
                crc ^= uint8_t(data[offset + n - 1]);
                for (int bit = 0; bit < 8; ++bit)
                    crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0x8408) : uint16_t(crc >> 1);
                // Inverts and swaps a copy only. The register itself must go on unchanged, or the
                // checksums of the longer lengths would be wrong.
                const uint16_t value = uint16_t(~crc);
                expected[offset][n] = uint16_t((value << 8) | (value >> 8));
                // Starting from scratch for each length costs time that grows with the square of
                // the limit, so this cross-check stops at 300.
                if (n <= 300)
                    QCOMPARE(ZAN_ComputeCRCWith(ZAN_CrcMethod::Bitwise, data.constData() + offset, uint32_t(n)),
                             expected[offset][n]);
            }
        }
        for (int n = 0; n <= kLongest; ++n) {
            // Each length is tried at one starting point, for example length 35 at offset 3, so 16
            // lengths in a row go through all 16 offsets.
            const int offset = n % kAlignments;
            const char* bytes = data.constData() + offset;
            const uint16_t got = method < 0 ? ComputeCRC(bytes, uint32_t(n))
                                            : ZAN_ComputeCRCWith(ZAN_CrcMethod(method), bytes, uint32_t(n));
            if (got != expected[offset][n])
                QFAIL(qPrintable(QString::asprintf("length %d at offset %d (seed %u): %04x, expected %04x", n, offset,
                                                   seed, got, expected[offset][n])));
        }
    }

    // Opening in one pass gives the bytes and the checksum that deciphering
    // first and checksumming after would give, in every version's layout.
    void decipherAndChecksumInOnePass_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("checksumStart");
        QTest::addColumn<int>("cipherStart");
        QTest::addColumn<int>("length");
        // Checksumming starts at 51 and deciphering at 57. Length 51 leaves nothing for either, 57
        // leaves six bytes to checksum and none to decipher, and 61 is the first with four bytes
        // to decipher.
        for (int version : {3, 4, 5})
            for (int length : {51, 57, 60, 61, 100, 101, 102, 103, 1100, 4099, 33000})
                QTest::addRow("v%d length %d", version, length) << version << 51 << 57 << length;
        for (int length : {55, 60, 100, 103, 5000})
            QTest::addRow("v6 length %d", length) << 6 << 55 << 57 << length;
        for (int start : {66, 70, 82})
            for (int length : {66, 72, 74, 75, 78, 79, 1025, 1026, 2047, 32768, 32771})
                if (length >= start)
                    QTest::addRow("v8 start %d length %d", start, length) << 8 << start << start + 6 << length;
    }

    void decipherAndChecksumInOnePass()
    {
        QFETCH(int, version);
        QFETCH(int, checksumStart);
        QFETCH(int, cipherStart);
        QFETCH(int, length);
        // The seed comes from the row, so a failing row fails again with the same data.
        QRandomGenerator random(uint32_t(length * 131 + version));
        // The eight bytes past `length` are compared too, so a one-pass version that writes beyond
        // the packet's end is caught.
        QByteArray data(length + 8, '\0');
        for (char& c : data)
            c = char(random.bounded(256));
        const uint32_t key = random.generate();
        const uint16_t checksum = uint16_t(random.generate());
        QByteArray twoPasses = data;
        ZAN_ApplyKeystream(twoPasses.data(), uint32_t(length), uint32_t(cipherStart), key, checksum, version);
        const uint16_t expected = ComputeCRC(twoPasses.constData() + checksumStart, uint32_t(length - checksumStart));
        const uint16_t got = ZAN_DecipherAndChecksum(data.data(), uint32_t(length), uint32_t(checksumStart),
                                                     uint32_t(cipherStart), key, checksum, version);
        QCOMPARE(data, twoPasses);
        QCOMPARE(got, expected);
    }

    // Packets go in and out all the time: sealing and opening allocate
    // nothing, neither in the library nor in OpenSSL.
    void sealAndOpenAllocateNothing()
    {
        // Version 5 and version 8 stand for the two header layouts, and the two keys for packets
        // in clear and enciphered.
        for (int version : {5, 8}) {
            for (uint32_t key : {0u, 0x5EED1234u}) {
                ZAN_Buffer buffer(40000);
                buildPacket(buffer, version, 32000, key);
                buffer.Encrypt(key); // once before counting: anything made once is made
                QCOMPARE(buffer.Decrypt(key), 0);
                g_allocations = 0;
                g_counting = true;
                int opened = 0;
                // Opening restores the body in place, so each round seals the same content again.
                // The loop ends at the first failure and leaves the reporting until counting is
                // off, so the test macros cannot add to the count.
                for (int i = 0; i < 10 && opened == 0; ++i) {
                    buffer.Encrypt(key);
                    opened = buffer.Decrypt(key);
                }
                g_counting = false;
                QCOMPARE(opened, 0);
                QCOMPARE(g_allocations.load(), 0);
            }
        }
    }

    // Which bytes the keystream touches: zero bytes in, so every changed byte
    // is a keystream byte; bytes outside the groups must stay zero.
    void keystreamBounds_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("firstCovered");
        QTest::addColumn<int>("endCovered");
        // Six bytes lie between 72 and 78. One group of four covers 72 to 75, and version 8 leaves
        // the remaining 76 and 77 alone.
        QTest::newRow("v8 one group, two bytes in clear") << 8 << 72 << 78 << 72 << 76;
        // The start lies beyond the end, so nothing may change; 0 and 0 make the covered range
        // empty for every index.
        QTest::newRow("v8 no groups") << 8 << 76 << 74 << 0 << 0;
        // From 57 to 100 are 43 bytes: ten whole groups and three bytes of an eleventh, which
        // version 5 still enciphers. With length 102 there are 45 bytes, and eleven groups end at
        // 101, leaving the last byte alone.
        QTest::newRow("v5 length 100, last group cut") << 5 << 57 << 100 << 57 << 100;
        QTest::newRow("v5 length 102, last byte in clear") << 5 << 57 << 102 << 57 << 101;
    }

    void keystreamBounds()
    {
        QFETCH(int, version);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(int, firstCovered);
        QFETCH(int, endCovered);
        // Fill with a marker and XOR twice with two different keys' streams
        // would hide zero bytes; instead look for any byte that changed with
        // several keys, so a zero keystream byte cannot fake "in clear".
        QVector<bool> touched(length + 8, false);
        for (uint32_t key : {1u, 0x12345678u, 0xDEADBEEFu, 77u}) {
            QByteArray data(length + 8, '\0');
            ZAN_ApplyKeystream(data.data(), uint32_t(length), uint32_t(start), key, 0x4321, version);
            for (int i = 0; i < data.size(); ++i)
                touched[i] = touched[i] || data[i] != '\0';
        }
        for (int i = 0; i < touched.size(); ++i)
            QVERIFY2(touched[i] == (i >= firstCovered && i < endCovered), qPrintable(QString::number(i)));
    }

    // The keystream itself at the boundary cases, byte for byte, with key
    // 0x5EED1234 and checksum 0x4321 (values worked out apart from this code).
    void keystreamKnownBytes_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("stream"); // from `start` on; every later byte stays clear
        QTest::newRow("v8 one group, two bytes in clear") << 8 << 72 << 78 << QByteArray::fromHex("d813ae43");
        QTest::newRow("v8 no groups") << 8 << 76 << 74 << QByteArray();
        QTest::newRow("v5 length 100, last group cut")
            << 5 << 57 << 100
            << QByteArray::fromHex("0836a03d542ba5b7a42a7b244405497fc409f749c4a2d7aac42655c3c4fe338bc40e4816c46e3460"
                                   "c46e7a");
        // Only the length differs from the row above, yet the stream differs from its first byte:
        // the packet length goes into the keystream, so both ends must use the same one.
        QTest::newRow("v5 length 102, last byte in clear")
            << 5 << 57 << 102
            << QByteArray::fromHex("980afcdf94bf45512432c32444ef8d93c43d906bc4320f23c4c67599c43e2c6fc48e53dcc46ed87b"
                                   "c46ea271");
        QTest::newRow("v3 adds no key") << 3 << 57 << 66 << QByteArray::fromHex("7818877520314366");
        // The first four bytes equal version 3's. Read as little-endian words, version 3's second
        // group is 0x66433120; adding the key 0x5EED1234 gives 0xC5304354, the bytes 54 43 30 c5
        // here.
        QTest::newRow("v4 adds the key") << 4 << 57 << 66 << QByteArray::fromHex("78188775544330c5");
    }

    void keystreamKnownBytes()
    {
        QFETCH(int, version);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QByteArray, stream);
        QByteArray data(length + 8, '\0');
        ZAN_ApplyKeystream(data.data(), uint32_t(length), uint32_t(start), 0x5EED1234u, 0x4321, version);
        // The input is all zero, so what stands in the buffer afterwards is the stream itself. The
        // three comparisons together cover the whole buffer: before the start, the stream, and the
        // rest with its eight spare bytes.
        QCOMPARE(data.left(start), QByteArray(start, '\0'));
        QCOMPARE(data.mid(start, stream.size()), stream);
        const int end = start + stream.size();
        QCOMPARE(data.mid(end), QByteArray(data.size() - end, '\0'));
    }

    void keystreamIsItsOwnInverse()
    {
        QByteArray data(300, 'q');
        const QByteArray original = data;
        ZAN_ApplyKeystream(data.data(), 300, 72, 99, 0xABCD, 8);
        // Without this check a keystream that did nothing would pass as its own inverse. The
        // second call must repeat length, start, key, checksum and version, since a change in them
        // can change the stream.
        QVERIFY(data != original);
        ZAN_ApplyKeystream(data.data(), 300, 72, 99, 0xABCD, 8);
        QCOMPARE(data, original);
    }

    void version3LeavesOutTheKey()
    {
        QByteArray v3(200, '\0'), v4(200, '\0');
        ZAN_ApplyKeystream(v3.data(), 200, 57, 0x1000, 7, 3);
        ZAN_ApplyKeystream(v4.data(), 200, 57, 0x1000, 7, 4);
        QCOMPARE(v3.mid(56, 4), v4.mid(56, 4)); // first group alike
        QVERIFY(v3.mid(60) != v4.mid(60));       // the key enters from the second on
        // With key 0 the two versions agree throughout.
        QByteArray a(200, '\0'), b(200, '\0');
        ZAN_ApplyKeystream(a.data(), 200, 57, 0, 7, 3);
        ZAN_ApplyKeystream(b.data(), 200, 57, 0, 7, 4);
        QCOMPARE(a, b);
    }

    void sealAndOpen_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<uint>("key");
        for (int v = 3; v <= 8; ++v) {
            QTest::addRow("v%d key 0", v) << v << 0u;
            QTest::addRow("v%d key", v) << v << 0x5EED1234u;
        }
    }

    void sealAndOpen()
    {
        QFETCH(int, version);
        QFETCH(uint, key);
        // 4 is a body of the trailer alone and 6 is too short for a cipher group in version 8,
        // whose first six body bytes stay readable. The odd sizes leave an incomplete group at the
        // end.
        for (uint32_t bodySize : {4u, 6u, 37u, 100u, 1001u}) {
            ZAN_Buffer buffer(2048);
            buildPacket(buffer, version, bodySize, key);
            const QByteArray plain = bytesOf(buffer);
            const uint32_t start = buffer.GetCommandStart();
            // Taken before sealing, because the checksum in the header is that of the plain body,
            // not of the enciphered one.
            const uint16_t checksum = ComputeCRC(buffer.m_pData + start, buffer.m_nLength - start);

            buffer.Encrypt(key);
            QCOMPARE(buffer.GetThisChecksum(), checksum);
            const QByteArray sealed = bytesOf(buffer);
            const QByteArray encryptedPart = sealed.mid(int(buffer.GetEncryptionStart()));
            // Without room for one whole group after the encryption start nothing is enciphered,
            // even with a key. Only the body is compared, as sealing fills in header fields in
            // every case.
            if (key == 0 || buffer.m_nLength < buffer.GetEncryptionStart() + 4) {
                QCOMPARE(sealed.mid(int(start)), plain.mid(int(start))); // body in clear
            } else {
                QVERIFY(encryptedPart != plain.mid(int(buffer.GetEncryptionStart())));
                // From version 7 the command count and first length stay readable.
                if (version >= 7)
                    QCOMPARE(sealed.mid(int(start), 6), plain.mid(int(start), 6));
            }
            QCOMPARE(buffer.GetIsEncrypted(), key != 0);

            LogCapture log;
            QCOMPARE(buffer.Decrypt(key), 0);
            QVERIFY(log.lines().isEmpty());
            QByteArray opened = bytesOf(buffer);
            // Everything but the digest and checksum fields is back as it was.
            const int digestAt = version >= 7 ? 36 : 31;
            // `plain` was copied before sealing filled these fields, and opening leaves them
            // filled. The 18 bytes are the digest and the two-byte checksum after it, so they are
            // taken from `plain` before the comparison.
            opened.replace(digestAt, 18, plain.mid(digestAt, 18));
            QCOMPARE(opened, plain);
        }
    }

    void openUsesThePacketsOwnKey_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("expected");
        // Deciphering with the wrong key gives a wrong body, so version 5 ends in the checksum
        // mismatch, -1. From version 6 on the key in the packet is used, and the different one
        // passed to Decrypt does not matter.
        QTest::newRow("v5 needs the connection key") << 5 << -1;
        QTest::newRow("v6 carries its key") << 6 << 0;
        QTest::newRow("v8 carries its key") << 8 << 0;
    }

    void openUsesThePacketsOwnKey()
    {
        QFETCH(int, version);
        QFETCH(int, expected);
        ZAN_Buffer buffer(2048);
        buildPacket(buffer, version, 200, 0x1111);
        buffer.Encrypt(0x1111);
        LogCapture log;
        QCOMPARE(buffer.Decrypt(0x2222), expected);
    }

    void damagedPackets_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("flipAt");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("message");
        for (int v : {3, 6, 8}) {
            // From version 7 on the header holds the command start in the four bytes at 11, and
            // the sender comes after it at 15.
            const int sender = v >= 7 ? 15 : 10;
            // Header damage gives -2 and body damage -1: the digest does not cover the body, which
            // only the checksum guards.
            QTest::addRow("v%d header bit", v) << v << sender << -2 << "***Hack???  Decrypt digest mismatch at char ";
            QTest::addRow("v%d body bit", v) << v << 120 << -1 << "***Hack???  CRC mismatch - Expected ";
            QTest::addRow("v%d trailer bit", v) << v << -1 << -1 << "***Hack???  CRC mismatch - Expected ";
        }
    }

    void damagedPackets()
    {
        QFETCH(int, version);
        QFETCH(int, flipAt);
        QFETCH(int, expected);
        QFETCH(QString, message);
        for (uint32_t key : {0u, 0xABCDEF01u}) {
            ZAN_Buffer buffer(2048);
            buildPacket(buffer, version, 150, key);
            buffer.Encrypt(key);
            // -1 stands for the last byte of the packet, whose position depends on the version's
            // header size.
            const int at = flipAt >= 0 ? flipAt : int(buffer.m_nLength) - 1;
            // The keystream is combined by XOR, so one flipped bit in the enciphered body is one
            // flipped bit after deciphering, and the same message is due with and without a key.
            buffer.m_pData[at] ^= 0x04;
            LogCapture log;
            QCOMPARE(buffer.Decrypt(key), expected);
            QCOMPARE(log.lines().size(), 1);
            QVERIFY2(log.lines().first().startsWith(message), qPrintable(log.lines().first()));
        }
    }

    void checksumMismatchMessage()
    {
        ZAN_Buffer buffer(2048);
        buildPacket(buffer, 8, 30, 0);
        buffer.Encrypt(0);
        const uint16_t good = buffer.GetThisChecksum();
        buffer.m_pData[70] ^= 0x01;
        // With key 0 the body stays in clear, so the checksum Decrypt will find can be worked out
        // here over the same bytes, from the version 8 command start at 66. "Expected" in the
        // message is the value from the header, "got" this one.
        const uint16_t bad = ComputeCRC(buffer.m_pData + 66, buffer.m_nLength - 66);
        LogCapture log;
        QCOMPARE(buffer.Decrypt(0), -1);
        QCOMPARE(log.all(), QString::asprintf("***Hack???  CRC mismatch - Expected %x but got %x - Packet Size: %d\n",
                                              good, bad, int(buffer.m_nLength)));
    }

    void tooShort_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("commandStart");
        QTest::newRow("v8 shorter than its command start") << 8 << 70 << 71;
        QTest::newRow("v8 shorter than its header") << 8 << 60 << 66;
        // The length is sufficient here; it is the command start of 8, inside the 66-byte header,
        // that must be refused.
        QTest::newRow("v8 command start inside the header") << 8 << 70 << 8;
        QTest::newRow("v6 shorter than its body start") << 6 << 53 << 55;
    }

    void tooShort()
    {
        QFETCH(int, version);
        QFETCH(int, length);
        QFETCH(int, commandStart);
        ZAN_Buffer buffer(2048);
        buffer.InitHeader(uint32_t(length), uint8_t(version), ZAN_IsEncrypted, 5);
        // Versions below 7 have no command start field, so in the version 6 row the 55 only
        // documents where its body starts.
        if (version >= 7)
            putU32(buffer.m_pData + 11, uint32_t(commandStart));
        buffer.m_nLength = uint32_t(length);
        LogCapture log;
        QCOMPARE(buffer.Decrypt(5), -3);
        QCOMPARE(log.all(), QString::asprintf("***Hack???  Packet Size too small, only %d bytes\n", length));
    }

    // A layout that opening refuses is not sealed either: with the body said
    // to start inside the header, the keystream would run over header fields.
    void sealingLeavesARefusedLayoutAlone_data() { tooShort_data(); }

    void sealingLeavesARefusedLayoutAlone()
    {
        QFETCH(int, version);
        QFETCH(int, length);
        QFETCH(int, commandStart);
        ZAN_Buffer buffer(2048);
        buffer.InitHeader(uint32_t(length), uint8_t(version), ZAN_HasCommands | ZAN_IsEncrypted, 5);
        if (version >= 7)
            putU32(buffer.m_pData + 11, uint32_t(commandStart));
        // Starts at 15 to keep the first header fields and the command start at 11 to 14, which
        // make the layout one to refuse. The rest gets non-zero values that differ by position.
        for (int i = 15; i < length; ++i)
            buffer.m_pData[i] = char(i);
        buffer.m_nLength = uint32_t(length);
        const QByteArray before = bytesOf(buffer);
        buffer.Encrypt(5);
        // The whole packet must be unchanged, digest and checksum fields included: Encrypt has to
        // refuse before it writes its first byte.
        QCOMPARE(bytesOf(buffer), before);
        LogCapture log;
        QCOMPARE(buffer.Decrypt(5), -3);
    }

    void digestCoversTheGroupList()
    {
        ZAN_Buffer buffer(2048);
        const uint32_t list[] = {2, 500, 600};
        // The 66-byte header, three four-byte words of group list, the two-byte command count and
        // the trailer: 84 bytes.
        const uint32_t length = 66 + 12 + 2 + 4;
        buffer.InitHeader(length, 8, ZAN_HasCommands, 0);
        buffer.SetAddress(1, 0, ZAN_Address::GroupList, list);
        putU32(buffer.m_pData + length - 4, length);
        buffer.m_nLength = length;
        buffer.Encrypt(0);
        buffer.m_pData[74] ^= 0x01; // inside the group list
        LogCapture log;
        // -2 and not -1 shows that the group list, though it lies behind the fixed header, is
        // guarded by the digest and not by the body's checksum.
        QCOMPARE(buffer.Decrypt(0), -2);
    }
};

QTEST_GUILESS_MAIN(TestIntegrity)
#include "tst_integrity.moc"
