// The command record: storage, wire form, parsing of hostile input, and the pool.

#include "logcapture.h"
#include "zan_cmd.h"

#include <QtTest>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Checks how a ZAN_Cmd turns its values into bytes and back, and how ZAN_CmdPool counts the
// records it hands out. Kind setters fill the record and set mask bits, CalculateBufferSize gives
// the length, Pack writes that many bytes, Unpack rebuilds a record and the getters read it. The
// wire form is big-endian: a 4-byte length that counts itself, a 2-byte command, a 2-byte mask,
// then a 2-byte count and the items for each kind present, in mask bit order. Much of the expected
// wire data is written out by hand, so a mistake shared by Pack and Unpack still shows.
const QString kUnpackFailure = QStringLiteral("***!!! Error - Failure Unpacking Command!!!\n");

// Inputs live in heap blocks of exactly their size, so a read past the end is
// an AddressSanitizer report rather than a silent pass.
std::unique_ptr<char[]> exactCopy(const QByteArray& bytes)
{
    // An empty input still gets a valid zero-length block, since new char[0] does not return null;
    // only the copy is skipped.
    std::unique_ptr<char[]> copy(new char[size_t(bytes.size())]);
    if (!bytes.isEmpty())
        std::memcpy(copy.get(), bytes.constData(), size_t(bytes.size()));
    return copy;
}

// Passes the size of the whole input, not what is left after the offset, so Unpack has to
// subtract: 22 bytes at offset 8 leave 14. The block is freed on return while callers go on to
// read texts from the record, so Unpack must have copied whatever it keeps.
uint32_t unpackExact(ZAN_Cmd& cmd, const QByteArray& bytes, uint32_t offset = 0)
{
    const auto copy = exactCopy(bytes);
    return cmd.Unpack(copy.get(), offset, uint32_t(bytes.size()));
}

// Packs into a block of exactly CalculateBufferSize() bytes.
QByteArray packExact(ZAN_Cmd& cmd)
{
    // The size has to be asked first, because Pack is given no limit and writes into whatever
    // block it gets.
    const uint32_t size = cmd.CalculateBufferSize();
    std::unique_ptr<char[]> out(new char[size]);
    const uint32_t written = cmd.Pack(out.get());
    // A mismatch comes back as readable text, since QCOMPARE cannot be used in a function that
    // returns a value. The text equals no expected wire image, so the caller's comparison fails
    // and prints it.
    if (written != size)
        return QByteArray("Pack wrote ") + QByteArray::number(written) + " of " + QByteArray::number(size);
    return QByteArray(out.get(), int(size));
}

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// Tells inline storage from heap storage by address, from the record's first byte up to but not
// including its end. The addresses are compared as integers because C++ does not specify the order
// of unrelated pointers.
bool insideRecord(const ZAN_Cmd& cmd, const void* p)
{
    const auto at = reinterpret_cast<uintptr_t>(p);
    const auto start = reinterpret_cast<uintptr_t>(&cmd);
    return at >= start && at < start + sizeof cmd;
}

// The order is tied to the wire format: 1 << kind is the mask bit, so Shorts give 0x01 and
// Buffers, number 5, give 0x20. Reordering these values makes the expected masks wrong.
enum Kind {
    Shorts,
    Longs,
    Long64s,
    Floats,
    Doubles,
    Buffers
};

// Items of each kind whose bytes differ from one position to the next, with
// high bits set so sign or truncation faults show.
uint16_t shortAt(int i) { return uint16_t(0x8100 + i * 7); }
// Unsigned, so a large i wraps without undefined behaviour; longAt(1) is 0x81020304.
uint32_t longAt(int i) { return 0x80000000u + uint32_t(i) * 0x01020304u; }
// Only bits from 40 upward vary: item 1 has D3 where item 0 has D2, so losing the upper half of a
// value would show.
uint64_t long64At(int i) { return 0xF0E1D2C3B4A59687ull ^ (uint64_t(i) << 40); }
// Steps of a quarter are exact in binary, so rounding plays no part in the comparison.
float floatAt(int i) { return -1.5f + float(i) * 0.25f; }
// These values are far beyond the range of a float, so a double that passed through one on its way
// would come back as infinity.
double doubleAt(int i) { return 1e300 / (i + 1); }
// Lengths run through 1, 38, 75, 112 and 149, and the last byte is taken from i. Item 7 is 74
// times h and then byte 7; item 0 is a single NUL, so a NUL cannot be used to find the end.
QByteArray bufferAt(int i) { return QByteArray(i % 5 * 37, char('a' + i % 26)) + char(i); }

} // namespace

// Qt Test runs the private slots one after another; a slot ending in _data fills the table for the
// slot of the same name, which then runs once per row.
class tst_Cmd : public QObject
{
    Q_OBJECT

private slots:
    void freshRecordAndPoolRecord();
    void emptyCommandIsEightBytes();
    void stringAndLongExample();
    void kindRoundTrip_data();
    void kindRoundTrip();
    void floatsAndDoublesTravelAsBigEndianBits();
    void stringPlacement_data();
    void stringPlacement();
    void nullStringTravelsAsEmptyBuffer();
    void sizedBuffersTravelExactly();
    void receivedTextsEndInMemory();
    void copyThroughKindSetters();
    void clearingAKind();
    void sizeOfHugeBuffersDoesNotWrap();
    void resetEmptiesButKeepsMarker();
    void unpackRefuses_data();
    void unpackRefuses();
    void unpackAccepts_data();
    void unpackAccepts();
    void indexOutOfRange_data();
    void indexOutOfRange();
    void poolWarnsAtEachNewMaximum();
    void poolTracesEveryHandOut();
    void poolWarnsAtShutdownAboutRecordsInUse();
};

void tst_Cmd::freshRecordAndPoolRecord()
{
    ZAN_Cmd built;
    // The marker tells where a record came from: 0x9876 for one built directly, 0x1234 for one
    // handed out by the pool. is_allocated() tells the two apart as well.
    QCOMPARE(built.m_nMarker, 0x9876u);
    QVERIFY(!built.is_allocated());
    QCOMPARE(built.CalculateBufferSize(), 8u);
    QVERIFY(built.m_pNext == nullptr);

    ZAN_CmdPool pool(100, 100);
    ZAN_Cmd* handed = pool.new_command();
    QVERIFY(handed);
    QCOMPARE(handed->m_nMarker, 0x1234u);
    QVERIFY(handed->is_allocated());
    QCOMPARE(handed->m_nMask, uint16_t(0));
    QCOMPARE(handed->CalculateBufferSize(), 8u);
    QCOMPARE(pool.m_nCount, 1u);
    pool.free_command(handed);
    QCOMPARE(pool.m_nCount, 0u);
}

void tst_Cmd::emptyCommandIsEightBytes()
{
    ZAN_Cmd cmd;
    QVERIFY(cmd.SetSimpleCommand(5));
    QCOMPARE(cmd.CalculateBufferSize(), 8u);
    const QByteArray wire = packExact(cmd);
    // Length 8, command 5, mask 0: with no mask bit set there is no section, not even a count.
    QCOMPARE(wire, hex("00 00 00 08 00 05 00 00"));

    ZAN_Cmd received;
    QCOMPARE(unpackExact(received, wire), 8u);
    QCOMPARE(received.m_nCommand, uint16_t(5));
    QCOMPARE(received.m_nMask, uint16_t(0));
    QCOMPARE(received.GetNumShorts() + received.GetNumLongs() + received.GetNumBuffers(), 0);
}

void tst_Cmd::stringAndLongExample()
{
    ZAN_Cmd cmd;
    QVERIFY(cmd.SetCommand_SL(0x215, "ab", 7));
    // 0x02 for the long plus 0x20 for the string. The length is 8 for the header, 2 + 4 for the
    // long and 2 + 4 + 3 for the string with its NUL: 23, or 0x17.
    QCOMPARE(cmd.m_nMask, uint16_t(0x22));
    QCOMPARE(cmd.CalculateBufferSize(), 23u);
    const QByteArray wire = packExact(cmd);
    // The long stands before the string although the setter takes the string first: sections
    // follow the mask bits, not the arguments.
    QCOMPARE(wire, hex("00 00 00 17 02 15 00 22 00 01 00 00 00 07 00 01 00 00 00 03 61 62 00"));

    ZAN_Cmd received;
    QCOMPARE(unpackExact(received, wire), 23u);
    char* text = nullptr;
    uint32_t value = 0;
    QVERIFY(received.GetCommand_SL(0x215, &text, &value));
    QCOMPARE(QByteArray(text, int(received.GetBufferSize(0))), QByteArray("ab", 3));
    QCOMPARE(value, 7u);
}

void tst_Cmd::kindRoundTrip_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("inlineCapacity");
    QTest::addColumn<int>("itemSize");

    // The capacity is the number of items that fit in the record itself. An item size of 0 marks
    // the buffers, whose items vary in length, and switches off the length formula in the test.
    const struct
    {
        const char* name;
        Kind kind;
        int capacity;
        int itemSize;
    } kinds[] = {{"shorts", Shorts, 10, 2}, {"longs", Longs, 8, 4}, {"long64s", Long64s, 2, 8},
        {"floats", Floats, 2, 4}, {"doubles", Doubles, 2, 8}, {"buffers", Buffers, 10, 0}};
    for (const auto& k : kinds) {
        // One item, the last count that fits inline, the first that does not, and 300, which is
        // 0x012C and so needs both bytes of the count.
        for (int count : {1, k.capacity, k.capacity + 1, 300}) {
            QTest::addRow("%s %d", k.name, count) << int(k.kind) << count << k.capacity << k.itemSize;
        }
    }
}

// Every kind, at and around its inline capacity: set, size, pack, parse back.
void tst_Cmd::kindRoundTrip()
{
    QFETCH(int, kind);
    QFETCH(int, count);
    QFETCH(int, inlineCapacity);
    QFETCH(int, itemSize);

    std::vector<uint16_t> shorts;
    std::vector<uint32_t> longs;
    std::vector<uint64_t> long64s;
    std::vector<float> floats;
    std::vector<double> doubles;
    QList<QByteArray> buffers;
    std::vector<const char*> data;
    std::vector<uint32_t> sizes;
    QByteArray expectedItems;
    QDataStream items(&expectedItems, QIODevice::WriteOnly); // big-endian, as the wire
    // QDataStream would otherwise write a float as an 8-byte double; the wire has 4 bytes.
    items.setFloatingPointPrecision(QDataStream::SinglePrecision);

    ZAN_Cmd cmd;
    cmd.SetSimpleCommand(0x321);
    bool stored = false;
    const void* first = nullptr;
    switch (kind) {
    case Shorts:
        for (int i = 0; i < count; ++i) {
            items << shortAt(i);
            shorts.push_back(shortAt(i));
        }
        stored = cmd.SetShorts(uint16_t(count), shorts.data());
        // Keeps the address of the item storage, so that the check after the switch can tell
        // whether it lies inside the record.
        first = cmd.m_pShorts;
        break;
    case Longs:
        for (int i = 0; i < count; ++i) {
            items << longAt(i);
            longs.push_back(longAt(i));
        }
        stored = cmd.SetLongs(uint16_t(count), longs.data());
        first = cmd.m_pLongs;
        break;
    case Long64s:
        for (int i = 0; i < count; ++i) {
            items << quint64(long64At(i));
            long64s.push_back(long64At(i));
        }
        stored = cmd.SetLong64s(uint16_t(count), long64s.data());
        first = cmd.m_pLong64s;
        break;
    case Floats:
        for (int i = 0; i < count; ++i) {
            items << floatAt(i);
            floats.push_back(floatAt(i));
        }
        stored = cmd.SetFloats(uint16_t(count), floats.data());
        first = cmd.m_pFloats;
        break;
    case Doubles:
        // The precision setting governs doubles too, so it has to be changed back here or they
        // would be written in 4 bytes.
        items.setFloatingPointPrecision(QDataStream::DoublePrecision);
        for (int i = 0; i < count; ++i) {
            items << doubleAt(i);
            doubles.push_back(doubleAt(i));
        }
        stored = cmd.SetDoubles(uint16_t(count), doubles.data());
        first = cmd.m_pDoubles;
        break;
    case Buffers:
        for (int i = 0; i < count; ++i)
            buffers << bufferAt(i);
        // The pointers are gathered once the list is complete, and the list stays unchanged
        // afterwards, because it owns the bytes that SetBuffers reads.
        for (const QByteArray& b : buffers) {
            data.push_back(b.constData());
            sizes.push_back(uint32_t(b.size()));
            items << quint32(b.size());
            // writeRawData adds no length of its own, unlike operator<< for a QByteArray, so the
            // 4-byte size just written is the only one.
            items.writeRawData(b.constData(), b.size());
        }
        stored = cmd.SetBuffers(uint16_t(count), data.data(), sizes.data());
        // This is the array of pointers and not the bytes they lead to; where the bytes go is the
        // subject of stringPlacement.
        first = cmd.m_pBufferData;
        break;
    }
    QVERIFY(stored);
    QCOMPARE(cmd.m_nMask, uint16_t(1 << kind));
    // Up to the inline capacity the items stay in the record; beyond it they go to the heap.
    QCOMPARE(insideRecord(cmd, first), count <= inlineCapacity);

    // The length stays zero until everything else is in place, because it covers the whole
    // command. Nine longs, for example, give 8 + 2 + 36 = 46.
    QByteArray expected = hex("00 00 00 00 03 21");
    expected.append(char(0)).append(char(1 << kind));
    expected.append(char(count >> 8)).append(char(count & 0xFF));
    expected += expectedItems;
    const uint32_t length = uint32_t(expected.size());
    expected[0] = char(length >> 24), expected[1] = char(length >> 16), expected[2] = char(length >> 8),
    expected[3] = char(length);
    if (itemSize)
        QCOMPARE(length, 8u + 2u + uint32_t(count * itemSize));
    QCOMPARE(cmd.CalculateBufferSize(), length);
    const QByteArray wire = packExact(cmd);
    QCOMPARE(wire, expected);

    ZAN_Cmd received;
    QCOMPARE(unpackExact(received, wire), length);
    QCOMPARE(received.m_nCommand, uint16_t(0x321));
    QCOMPARE(received.m_nMask, uint16_t(1 << kind));
    // The getters log an index they refuse, so an empty capture after the loop shows that they
    // accepted every index below the count.
    LogCapture cap;
    for (int i = 0; i < count; ++i) {
        switch (kind) {
        case Shorts: QCOMPARE(received.GetShort(uint16_t(i)), shortAt(i)); break;
        case Longs: QCOMPARE(received.GetLong(uint16_t(i)), longAt(i)); break;
        case Long64s: QCOMPARE(received.GetLong64(uint16_t(i)), long64At(i)); break;
        case Floats: QCOMPARE(received.GetFloat(uint16_t(i)), floatAt(i)); break;
        case Doubles: QCOMPARE(received.GetDouble(uint16_t(i)), doubleAt(i)); break;
        case Buffers:
            QCOMPARE(
                QByteArray(received.GetBufferData(uint16_t(i)), int(received.GetBufferSize(uint16_t(i)))), buffers[i]);
            break;
        }
    }
    QVERIFY(cap.lines().isEmpty());
    // Packing the received record again shows that Unpack kept whatever Pack needs.
    QCOMPARE(packExact(received), wire);
}

void tst_Cmd::floatsAndDoublesTravelAsBigEndianBits()
{
    ZAN_Cmd cmd;
    cmd.SetSimpleCommand(1);
    const float f[] = {1.0f, -0.0f};
    const double d[] = {-2.0};
    QVERIFY(cmd.SetFloats(2, f));
    QVERIFY(cmd.SetDoubles(1, d));
    // The length is 8 + (2 + 8) + (2 + 8) = 28, or 0x1C, and the mask is 0x08 plus 0x10. Bytes are
    // compared because -0.0f equals 0.0f as a value; only the sign bit, the leading 80, tells them
    // apart.
    QCOMPARE(packExact(cmd),
        hex("00 00 00 1C 00 01 00 18"
            "00 02 3F 80 00 00 80 00 00 00"
            "00 01 C0 00 00 00 00 00 00 00"));
}

void tst_Cmd::stringPlacement_data()
{
    QTest::addColumn<QList<int>>("lengths");
    QTest::addColumn<QList<bool>>("inArea");

    // A string is placed in the 512-byte area when its size (with the NUL) is
    // smaller than the room left.
    QTest::newRow("510 characters fit") << QList<int>{510} << QList<bool>{true};
    // With its NUL this string takes 512 bytes, which is not smaller than the 512 bytes of room,
    // so it goes to the heap although it would just fit.
    QTest::newRow("511 characters do not") << QList<int>{511} << QList<bool>{false};
    QTest::newRow("two of 300: the second overflows") << QList<int>{300, 300} << QList<bool>{true, false};
    // The first string leaves 211 bytes. The second goes to the heap and uses none of them, the
    // third takes 201 and leaves 10, and the last needs 11.
    QTest::newRow("after an overflow the room is still used")
        << QList<int>{300, 300, 200, 10} << QList<bool>{true, false, true, false};
}

void tst_Cmd::stringPlacement()
{
    QFETCH(QList<int>, lengths);
    QFETCH(QList<bool>, inArea);

    QList<QByteArray> texts;
    std::vector<const char*> pointers;
    for (int i = 0; i < lengths.size(); ++i)
        texts << QByteArray(lengths[i], char('k' + i));
    for (const QByteArray& t : texts)
        pointers.push_back(t.constData());

    ZAN_Cmd cmd;
    QVERIFY(cmd.SetStrings(uint16_t(texts.size()), pointers.data()));
    for (int i = 0; i < texts.size(); ++i) {
        // The stored size counts the NUL, hence one more than the length of the text.
        QCOMPARE(cmd.GetBufferSize(uint16_t(i)), uint32_t(lengths[i] + 1));
        QCOMPARE(QByteArray(cmd.GetBufferData(uint16_t(i))), texts[i]);
        QCOMPARE(insideRecord(cmd, cmd.GetBufferData(uint16_t(i))), inArea[i]);
    }
    // The receiver must get the same texts wherever the sender kept them, since placement is no
    // part of the wire form.
    ZAN_Cmd received;
    QCOMPARE(unpackExact(received, packExact(cmd)), cmd.CalculateBufferSize());
    for (int i = 0; i < texts.size(); ++i)
        QCOMPARE(QByteArray(received.GetBufferData(uint16_t(i))), texts[i]);
}

void tst_Cmd::nullStringTravelsAsEmptyBuffer()
{
    // A null pointer and an empty string stay different: null has size 0 and comes back as null,
    // while the empty string has size 1 for its NUL.
    const char* strings[] = {"x", nullptr, ""};
    ZAN_Cmd cmd;
    cmd.SetSimpleCommand(9);
    QVERIFY(cmd.SetStrings(3, strings));
    QCOMPARE(cmd.GetBufferSize(1), 0u);
    QVERIFY(cmd.GetBufferData(1) == nullptr);
    const QByteArray wire = packExact(cmd);
    // 10 bytes up to the count, 4 + 2 for x, 4 for the null and 4 + 1 for the empty string: 25, or
    // 0x19.
    QCOMPARE(wire,
        hex("00 00 00 19 00 09 00 20 00 03"
            "00 00 00 02 78 00"
            "00 00 00 00"
            "00 00 00 01 00"));

    ZAN_Cmd received;
    QCOMPARE(unpackExact(received, wire), 25u);
    QCOMPARE(received.GetNumBuffers(), uint16_t(3));
    QCOMPARE(received.GetBufferSize(1), 0u);
    QVERIFY(received.GetBufferData(1) == nullptr);
    QCOMPARE(received.GetBufferSize(2), 1u);
    QCOMPARE(QByteArray(received.GetBufferData(2)), QByteArray(""));
}

void tst_Cmd::sizedBuffersTravelExactly()
{
    const char raw[] = {'a', 0, 'b'};
    const char zero = 'z';
    const QByteArray big(700, '\xA5');
    // The cases are a NUL in the middle, a valid pointer with size 0, a block larger than the
    // 512-byte area, and null with size 0.
    const char* data[] = {raw, &zero, big.constData(), nullptr};
    const uint32_t sizes[] = {3, 0, 700, 0};

    ZAN_Cmd cmd;
    cmd.SetSimpleCommand(2);
    QVERIFY(cmd.SetBuffers(4, data, sizes));
    QCOMPARE(cmd.GetBufferSize(0), 3u);
    QCOMPARE(cmd.GetBufferSize(1), 0u);
    QVERIFY(cmd.GetBufferData(1) == nullptr); // no room and no pointer for an empty buffer
    QVERIFY(!insideRecord(cmd, cmd.GetBufferData(2)));

    const QByteArray wire = packExact(cmd);
    // The length is 10 + 7 + 4 + 704 + 4 = 729, or 0x2D9. The large buffer's size field ends at
    // byte 25 and its data at byte 725; the last buffer is then a bare size of 0.
    QCOMPARE(wire.left(25),
        hex("00 00 02 D9 00 02 00 20 00 04"
            "00 00 00 03 61 00 62"
            "00 00 00 00"
            "00 00 02 BC"));
    QCOMPARE(wire.mid(25, 700), big);
    QCOMPARE(wire.mid(725), hex("00 00 00 00"));

    ZAN_Cmd received;
    QCOMPARE(unpackExact(received, wire), uint32_t(wire.size()));
    QCOMPARE(QByteArray(received.GetBufferData(0), 3), QByteArray(raw, 3));
    QCOMPARE(QByteArray(received.GetBufferData(2), 700), big);
}

// A text that arrives without its NUL is still terminated in memory; its
// size stays what the wire said.
void tst_Cmd::receivedTextsEndInMemory()
{
    // Two texts of 3 and 2 bytes, neither with a NUL: 10 + (4 + 3) + (4 + 2) = 23.
    const QByteArray wire = hex("00 00 00 17 00 04 00 20 00 02 00 00 00 03 61 62 63 00 00 00 02 64 65");
    ZAN_Cmd received;
    QCOMPARE(unpackExact(received, wire), 23u);
    QCOMPARE(received.GetBufferSize(0), 3u);
    QCOMPARE(std::strlen(received.GetBufferData(0)), size_t(3));
    QCOMPARE(std::strlen(received.GetBufferData(1)), size_t(2));

    // The packet copies received commands through the kind setters; the copy
    // must keep the guarantee, in the data area and on the heap alike.
    const QByteArray big(600, 'q');
    const char* data[] = {received.GetBufferData(0), big.constData()};
    const uint32_t sizes[] = {3, 600};
    ZAN_Cmd copy;
    // The 3 bytes fit in the data area and the 600 do not, so both paths have to add the
    // terminator.
    QVERIFY(copy.SetBuffers(2, data, sizes));
    QCOMPARE(std::strlen(copy.GetBufferData(0)), size_t(3));
    QCOMPARE(std::strlen(copy.GetBufferData(1)), size_t(600));
    QCOMPARE(copy.GetBufferSize(0), 3u);
}

// The packet layer copies a command kind by kind; the copy packs the same.
void tst_Cmd::copyThroughKindSetters()
{
    // Eleven shorts and three 64-bit values are one over their inline capacities of 10 and 2 and
    // so live on the heap, while the other arrays fit in the record; the copy thus reads from
    // both.
    std::vector<uint16_t> shorts(11);
    std::vector<uint32_t> longs(3);
    const uint64_t long64s[] = {1, 2, 3};
    const float floats[] = {0.5f};
    const double doubles[] = {0.25, 4.0};
    const char* strings[] = {"one", nullptr, "three"};
    for (size_t i = 0; i < shorts.size(); ++i)
        shorts[i] = shortAt(int(i));
    for (size_t i = 0; i < longs.size(); ++i)
        longs[i] = longAt(int(i));

    ZAN_Cmd source;
    source.SetSimpleCommand(0x4242);
    QVERIFY(source.SetShorts(uint16_t(shorts.size()), shorts.data()));
    QVERIFY(source.SetLongs(uint16_t(longs.size()), longs.data()));
    QVERIFY(source.SetLong64s(3, long64s));
    QVERIFY(source.SetFloats(1, floats));
    QVERIFY(source.SetDoubles(2, doubles));
    QVERIFY(source.SetStrings(3, strings));
    const QByteArray wire = packExact(source);

    ZAN_Cmd received;
    QCOMPARE(unpackExact(received, wire), uint32_t(wire.size()));
    ZAN_Cmd copy;
    // The kind setters carry no command number, so it has to be copied separately.
    copy.SetSimpleCommand(received.m_nCommand);
    QVERIFY(copy.SetShorts(received.GetNumShorts(), received.m_pShorts));
    QVERIFY(copy.SetLongs(received.GetNumLongs(), received.m_pLongs));
    QVERIFY(copy.SetLong64s(received.GetNumLong64s(), received.m_pLong64s));
    QVERIFY(copy.SetFloats(received.GetNumFloats(), received.m_pFloats));
    QVERIFY(copy.SetDoubles(received.GetNumDoubles(), received.m_pDoubles));
    // SetBuffers and not SetStrings, because the sizes must be taken over as they stand: 0 for the
    // null entry, and a NUL already counted for the texts.
    QVERIFY(copy.SetBuffers(received.GetNumBuffers(), received.m_pBufferData, received.m_pBufferSizes));
    QCOMPARE(packExact(copy), wire);
}

// Sizes that add up past 32 bits must not wrap into a small size that a
// packer would allocate and then overrun: the size saturates.
void tst_Cmd::sizeOfHugeBuffersDoesNotWrap()
{
    ZAN_Cmd cmd;
    const char* data[2] = {"a", "b"};
    const uint32_t sizes[2] = {1, 1};
    QVERIFY(cmd.SetBuffers(2, data, sizes));
    QCOMPARE(cmd.CalculateBufferSize(), 8u + 2 + 2 * (4 + 1));
    // As a caller's two 2 GiB blocks would be counted (their bytes are never touched here).
    cmd.m_pBufferSizes[0] = 0x80000000u;
    cmd.m_pBufferSizes[1] = 0x80000000u;
    // The true sum is 8 + 2 + 2 * 4 + 0x100000000 = 0x100000012. Cut to 32 bits that would be 18;
    // instead the answer, and m_nLength with it, stops at the largest 32-bit value.
    QCOMPARE(cmd.CalculateBufferSize(), 0xFFFFFFFFu);
    QCOMPARE(cmd.m_nLength, 0xFFFFFFFFu);
    // The real sizes go back before the record is destroyed, so it no longer claims bytes it does
    // not have.
    cmd.m_pBufferSizes[0] = 1;
    cmd.m_pBufferSizes[1] = 1;
}

void tst_Cmd::clearingAKind()
{
    const uint32_t longs[] = {1, 2, 3};
    const uint16_t shorts[] = {4};
    ZAN_Cmd cmd;
    QVERIFY(cmd.SetLongs(3, longs));
    QVERIFY(cmd.SetShorts(1, shorts));
    QCOMPARE(cmd.CalculateBufferSize(), 8u + 2 + 12 + 2 + 2);

    // Count 0 clears the kind even with a valid pointer. The mask bit and the whole section go,
    // the count field included, which takes the length from 26 to 12.
    QVERIFY(cmd.SetLongs(0, longs));
    QCOMPARE(cmd.m_nMask, uint16_t(0x01));
    QCOMPARE(cmd.GetNumLongs(), uint16_t(0));
    QCOMPARE(cmd.CalculateBufferSize(), 8u + 2 + 2);

    // The counts answered follow the mask, whatever the record holds.
    QVERIFY(cmd.SetLongs(3, longs));
    cmd.m_nMask &= uint16_t(~0x02);
    QCOMPARE(cmd.GetNumLongs(), uint16_t(0));
    // The stored count was not touched, so setting the bit again brings the 3 back.
    cmd.m_nMask |= 0x02;
    QCOMPARE(cmd.GetNumLongs(), uint16_t(3));

    // A null array clears the kind too, whatever count comes with it, and is reported as success.
    QVERIFY(cmd.SetLongs(3, nullptr));
    QCOMPARE(cmd.m_nMask, uint16_t(0x01));
    QCOMPARE(cmd.GetNumLongs(), uint16_t(0));

    const char* strings[] = {"a"};
    QVERIFY(cmd.SetStrings(1, strings));
    QVERIFY(cmd.SetStrings(0, strings));
    QCOMPARE(cmd.m_nMask, uint16_t(0x01));
    // Only the one short is left. No command number was set, so it goes out as 0.
    QCOMPARE(packExact(cmd), hex("00 00 00 0C 00 00 00 01 00 01 00 04"));
}

void tst_Cmd::resetEmptiesButKeepsMarker()
{
    ZAN_CmdPool pool(100, 100);
    ZAN_Cmd* cmd = pool.new_command();
    ZAN_Cmd other;
    // A local object is linked in, so Reset may only drop the link and must not free what it
    // points to.
    cmd->m_pNext = &other;
    std::vector<uint16_t> shorts(40, 7);
    // Twenty entries exceed the ten inline pointers, and each text takes 62 bytes with its NUL:
    // eight use 496 of the 512 bytes and the rest go to the heap. Reset thus meets heap storage as
    // well as inline storage.
    std::vector<const char*> strings(20, "a text long enough to leave the data area after a few of them");
    QVERIFY(cmd->SetCommand_S3L(77, "x", 1, 2, 3));
    QVERIFY(cmd->SetShorts(uint16_t(shorts.size()), shorts.data()));
    QVERIFY(cmd->SetStrings(uint16_t(strings.size()), strings.data()));
    // Makes sure m_nLength is not 0, without which the check after Reset would prove nothing.
    cmd->CalculateBufferSize();

    cmd->Reset();
    QCOMPARE(cmd->m_nLength, 0u);
    QCOMPARE(cmd->m_nCommand, uint16_t(0));
    QCOMPARE(cmd->m_nMask, uint16_t(0));
    QVERIFY(cmd->m_pNext == nullptr);
    QCOMPARE(cmd->m_nMarker, 0x1234u);
    // Reads the count fields themselves, because the GetNum calls follow the mask and would hide a
    // count left behind.
    QCOMPARE(cmd->m_nNumShorts + cmd->m_nNumLongs + cmd->m_nNumBuffers, 0);

    // A reset record builds the same command a fresh one does.
    ZAN_Cmd fresh;
    // A leftover heap pointer or a data area still counted as full could show here, when the
    // record is filled a second time.
    QVERIFY(cmd->SetCommand_2SL(5, "p", "q", 6));
    QVERIFY(fresh.SetCommand_2SL(5, "p", "q", 6));
    QCOMPARE(packExact(*cmd), packExact(fresh));
    pool.free_command(cmd);
}

void tst_Cmd::unpackRefuses_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<uint>("offset");
    // Separates two stages of refusal. A header that does not fit, or a declared length below 8 or
    // beyond the input, is turned down silently; a section that runs past the declared length is
    // logged.
    QTest::addColumn<bool>("logged");

    const QByteArray ok = hex("00 00 00 08 00 05 00 00");
    QTest::newRow("fewer than 8 bytes") << hex("00 00 00 08 00 05 00") << 0u << false;
    QTest::newRow("offset leaves 7 bytes") << (QByteArray(5, 0) + hex("00 00 00 08 00 05 00")) << 5u << false;
    // In unsigned arithmetic 8 - 9 gives 0xFFFFFFFF, so the offset has to be compared with the
    // size before it is subtracted.
    QTest::newRow("offset past the end") << ok << 9u << false;
    // Here 8 - 0xFFFFFFF0 wraps to 24, which would look like room enough for a header.
    QTest::newRow("offset far past the end") << ok << 0xFFFFFFF0u << false;
    QTest::newRow("declared 30, 20 available") << (hex("00 00 00 1E 00 05 00 00") + QByteArray(12, 0)) << 0u << false;
    QTest::newRow("declared 0xFFFFFFFF") << (hex("FF FF FF FF 00 05 00 02 00 01") + QByteArray(4, 0)) << 0u << false;
    // A length below 8 cannot cover the header, and a caller that advances by 0 would stay on the
    // same command.
    QTest::newRow("declared 0") << ok.mid(4).prepend(QByteArray(4, 0)) << 0u << false;
    QTest::newRow("declared 7") << hex("00 00 00 07 00 05 00 00") << 0u << false;

    // The declared 18 bytes leave 8 after the count, but three longs need 12.
    QTest::newRow("three longs claimed, two present")
        << hex("00 00 00 12 00 05 00 02 00 03 00 00 00 01 00 00 00 02") << 0u << true;
    QTest::newRow("section count missing") << hex("00 00 00 08 00 05 00 02") << 0u << true;
    // The limit is the declared length and not the size of the input: the count is there at byte
    // 8, but the command ends before it.
    QTest::newRow("section count past the declared length") << hex("00 00 00 08 00 05 00 01 00 01 00 00") << 0u << true;
    QTest::newRow("long past the declared length, within the input")
        << hex("00 00 00 0C 00 05 00 02 00 01 00 00 00 2A 00 00") << 0u << true;
    QTest::newRow("buffer size past the declared length")
        << hex("00 00 00 0E 00 05 00 20 00 01 00 00 00 04 61 62 63 64") << 0u << true;
    QTest::newRow("buffer one byte short") << hex("00 00 00 11 00 05 00 20 00 01 00 00 00 04 61 62 63") << 0u << true;
    QTest::newRow("buffer size 0xFFFFFFFF") << hex("00 00 00 10 00 05 00 20 00 01 FF FF FF FF 61 62") << 0u << true;
    // The data starts at byte 14, and 14 + 0xFFFFFFF4 wraps to 2 in 32 bits, which a plain test of
    // the end position against 16 would let through.
    QTest::newRow("buffer size wrapping the position")
        << hex("00 00 00 10 00 05 00 20 00 01 FF FF FF F4 61 62") << 0u << true;
    QTest::newRow("buffer size field cut") << hex("00 00 00 0D 00 05 00 20 00 01 00 00 00") << 0u << true;
    // The second size field ends at byte 20 of 22, which leaves 2 bytes for the 9 it claims.
    QTest::newRow("second buffer overruns")
        << hex("00 00 00 16 00 05 00 20 00 02 00 00 00 02 61 62 00 00 00 09 63 64") << 0u << true;
    // 65535 shorts need 131070 bytes, and 4 are there.
    QTest::newRow("65535 shorts claimed") << hex("00 00 00 0E 00 05 00 01 FF FF 00 01 00 02") << 0u << true;
    // The one size field present serves the first buffer; the second finds no bytes left for its
    // own.
    QTest::newRow("65535 buffers claimed") << hex("00 00 00 0E 00 05 00 20 FF FF 00 00 00 00") << 0u << true;
    QTest::newRow("long64 cut") << hex("00 00 00 11 00 05 00 04 00 01 01 02 03 04 05 06 07") << 0u << true;
    QTest::newRow("float cut") << hex("00 00 00 0D 00 05 00 08 00 01 3F 80 00") << 0u << true;
    QTest::newRow("double cut") << hex("00 00 00 11 00 05 00 10 00 01 3F F0 00 00 00 00 00") << 0u << true;
    // Arrays placed before the failure stay with the record and go with it.
    QTest::newRow("heap longs, then a cut buffer")
        << (hex("00 00 00 3D 00 05 00 22 00 0B") + QByteArray(44, 1) + hex("00 01 00 00 00 09 61")) << 0u << true;
    // Twelve bytes are left at offset 8 but 16 are declared, so this is refused at the header
    // stage, without a log line, before the cut long matters.
    QTest::newRow("at an offset, cut by the input") << (ok + hex("00 00 00 10 00 06 00 02 00 01 00 00")) << 8u << false;
}

// Truncated and malformed commands are refused without reading outside the input.
void tst_Cmd::unpackRefuses()
{
    QFETCH(QByteArray, input);
    QFETCH(uint, offset);
    QFETCH(bool, logged);

    LogCapture cap;
    // The record comes from the pool, so that a partly filled one is also given back through
    // free_command after the failure.
    ZAN_CmdPool pool(100, 100);
    ZAN_Cmd* cmd = pool.new_command();
    QCOMPARE(unpackExact(*cmd, input, offset), 0u);
    // The whole list is compared, so a failure that is reported twice on its way out fails the
    // test too.
    if (logged)
        QCOMPARE(cap.lines(), QStringList{kUnpackFailure});
    else
        QVERIFY2(cap.lines().isEmpty(), qPrintable(cap.all()));
    pool.free_command(cmd);
}

void tst_Cmd::unpackAccepts_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<uint>("offset");
    QTest::addColumn<uint>("length");
    QTest::addColumn<uint>("mask");
    QTest::addColumn<QByteArray>("repacked");

    // The long ends on the last declared byte, 8 + 2 + 4 = 14; an end test that is off by one
    // would refuse it.
    const QByteArray longAtEnd = hex("00 00 00 0E 00 05 00 02 00 01 00 00 00 2A");
    QTest::newRow("item ends at the declared length") << longAtEnd << 0u << 14u << 0x02u << longAtEnd;
    QTest::newRow("bytes after the command stay unread")
        << (longAtEnd + hex("00 00 00 FF")) << 0u << 14u << 0x02u << longAtEnd;
    // The answer is the length of this command, 14, and not the position after it, which would be
    // 22.
    QTest::newRow("second command at an offset")
        << (hex("00 00 00 08 00 01 00 00") + longAtEnd) << 8u << 14u << 0x02u << longAtEnd;
    // A received count of 0 keeps its mask bit, unlike SetLongs with 0, so the same ten bytes go
    // out again.
    QTest::newRow("bit set, count 0") << hex("00 00 00 0A 00 05 00 02 00 00") << 0u << 10u << 0x02u
                                      << hex("00 00 00 0A 00 05 00 02 00 00");
    // 0x42 is the bit for longs plus 0x40, which belongs to none of the six kinds: it brings no
    // section and is packed again as it came.
    QTest::newRow("unknown mask bit kept") << hex("00 00 00 0E 00 05 00 42 00 01 00 00 00 2A") << 0u << 14u << 0x42u
                                           << hex("00 00 00 0E 00 05 00 42 00 01 00 00 00 2A");
    // The caller advances by the declared length, which may exceed the sections.
    QTest::newRow("declared length beyond the sections")
        << hex("00 00 00 10 00 05 00 02 00 01 00 00 00 2A 00 00") << 0u << 16u << 0x02u << longAtEnd;
    // A size of 0 needs no byte after it, so the command may end with the size field.
    QTest::newRow("empty buffer at the end") << hex("00 00 00 0E 00 05 00 20 00 01 00 00 00 00") << 0u << 14u << 0x20u
                                             << hex("00 00 00 0E 00 05 00 20 00 01 00 00 00 00");
}

void tst_Cmd::unpackAccepts()
{
    QFETCH(QByteArray, input);
    QFETCH(uint, offset);
    QFETCH(uint, length);
    QFETCH(uint, mask);
    QFETCH(QByteArray, repacked);

    LogCapture cap;
    ZAN_Cmd cmd;
    QCOMPARE(unpackExact(cmd, input, offset), length);
    QCOMPARE(cmd.m_nMask, uint16_t(mask));
    // The length is worked out anew for packing. For the command that declares 16 bytes and fills
    // 14, Unpack answers 16 but the packed form has 14.
    QCOMPARE(packExact(cmd), repacked);
    QVERIFY2(cap.lines().isEmpty(), qPrintable(cap.all()));
}

void tst_Cmd::indexOutOfRange_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("index");

    for (const char* word : {"Short", "Long", "Long64", "Float", "Double", "BufferLen", "BufferArg"}) {
        // With two items held, 2 is the first index refused; 65535 in the next row is the largest
        // a uint16_t can carry.
        QTest::addRow("%s at the count", word) << QString(word) << 2;
        QTest::addRow("%s far out", word) << QString(word) << 65535;
    }
}

// Each kind holds two items; an index at or beyond the count answers 0 with a message.
void tst_Cmd::indexOutOfRange()
{
    QFETCH(QString, word);
    QFETCH(int, index);

    const uint16_t shorts[] = {1, 2};
    const uint32_t longs[] = {1, 2};
    const uint64_t long64s[] = {1, 2};
    const float floats[] = {1, 2};
    const double doubles[] = {1, 2};
    const char* strings[] = {"1", "2"};
    ZAN_Cmd cmd;
    cmd.SetShorts(2, shorts);
    cmd.SetLongs(2, longs);
    cmd.SetLong64s(2, long64s);
    cmd.SetFloats(2, floats);
    cmd.SetDoubles(2, doubles);
    cmd.SetStrings(2, strings);

    LogCapture cap;
    const auto i = uint16_t(index);
    bool zero = false;
    // The word selects the getter and also stands in the expected message: BufferLen belongs to
    // GetBufferSize, BufferArg to GetBufferData, whose zero is a null pointer.
    if (word == "Short")
        zero = cmd.GetShort(i) == 0;
    else if (word == "Long")
        zero = cmd.GetLong(i) == 0;
    else if (word == "Long64")
        zero = cmd.GetLong64(i) == 0;
    else if (word == "Float")
        zero = cmd.GetFloat(i) == 0;
    else if (word == "Double")
        zero = cmd.GetDouble(i) == 0;
    else if (word == "BufferLen")
        zero = cmd.GetBufferSize(i) == 0;
    else
        zero = cmd.GetBufferData(i) == nullptr;
    QVERIFY(zero);
    QCOMPARE(cap.lines(),
        QStringList{
            QString("***??? Error - Requesting %1 out of Range, have 2, requested %2.\n").arg(word).arg(index)});
}

void tst_Cmd::poolWarnsAtEachNewMaximum()
{
    const auto warning = [](int n) {
        return QString("***Warning!!! Number of Commands at new maximum - now have %1 Commands. (Memory Leak or new "
                       "Max Usage?)\n")
            .arg(n);
    };
    LogCapture cap;
    ZAN_CmdPool pool(100, 100);
    std::vector<ZAN_Cmd*> handed;
    // A hundred records reach the mark without passing it, so nothing is logged yet.
    for (int i = 0; i < 100; ++i)
        handed.push_back(pool.new_command());
    QVERIFY(cap.lines().isEmpty());
    QCOMPARE(pool.m_nMark, 100u);

    // Record 101 passes the mark, which warns once and lifts the mark by 100 to 200.
    handed.push_back(pool.new_command());
    QCOMPARE(cap.lines(), QStringList{warning(101)});
    QCOMPARE(pool.m_nMark, 200u);

    // The mark only grows: falling back and rising again warns no more.
    pool.free_command(handed.back());
    handed.pop_back();
    handed.push_back(pool.new_command());
    QCOMPARE(cap.lines().size(), 1);

    // Goes on to 201, one past the second mark, for the second warning and a mark of 300.
    while (handed.size() < 201)
        handed.push_back(pool.new_command());
    QCOMPARE(cap.lines(), (QStringList{warning(101), warning(201)}));
    QCOMPARE(pool.m_nMark, 300u);
    QCOMPARE(pool.m_nCount, 201u);

    for (ZAN_Cmd*& cmd : handed)
        pool.free_command(cmd);
    QCOMPARE(pool.m_nCount, 0u);
}

void tst_Cmd::poolTracesEveryHandOut()
{
    // The 5 lets the trace lines in; with the default capture, as in poolWarnsAtEachNewMaximum,
    // handing out a record below the mark leaves no line.
    LogCapture cap(5);
    ZAN_CmdPool pool(100, 100);
    ZAN_Cmd* first = pool.new_command();
    ZAN_Cmd* second = pool.new_command();
    // The addresses are turned into text while the records are still in use, so no pointer is
    // needed after it was given back.
    const auto firstAddress = QString::number(quintptr(first), 16);
    const auto secondAddress = QString::number(quintptr(second), 16);
    pool.free_command(first);
    ZAN_Cmd* none = nullptr;
    pool.free_command(none); // nothing to free, nothing counted
    pool.free_command(second);

    // Each count is the number in use after the step: 1, 2, 1, 0. The null pointer leaves no line.
    QCOMPARE(cap.lines(),
        (QStringList{
            QString(" Allocate Command          (0x%1)  Count: 1 \n").arg(firstAddress),
            QString(" Allocate Command          (0x%1)  Count: 2 \n").arg(secondAddress),
            QString("        Free_command        (0x%1) Count: 1 \n").arg(firstAddress),
            QString("        Free_command        (0x%1) Count: 0 \n").arg(secondAddress),
        }));
    QCOMPARE(pool.m_nCount, 0u);
}

void tst_Cmd::poolWarnsAtShutdownAboutRecordsInUse()
{
    LogCapture cap;
    std::vector<ZAN_Cmd*> leaked;
    {
        // The warning comes when the pool is destroyed, so the pool has a block of its own and the
        // capture outlives it.
        ZAN_CmdPool pool(100, 100);
        for (int i = 0; i < 4; ++i)
            leaked.push_back(pool.new_command());
        pool.free_command(leaked.back());
        leaked.pop_back();
    }
    QCOMPARE(
        cap.lines(), QStringList{"***Waring!!! Shutting down with 3 Commands that were not freed. (Memory Leak?)\n"});
    // The pool leaves records in use alone when it goes, so they are deleted here; a pool
    // destructor that also deleted them would free them twice.
    for (ZAN_Cmd* cmd : leaked)
        delete cmd;

    cap.clear();
    {
        // With no record in use the pool closes without a message.
        ZAN_CmdPool quiet(100, 100);
    }
    QVERIFY(cap.lines().isEmpty());
}

QTEST_GUILESS_MAIN(tst_Cmd)
#include "tst_cmd.moc"
