// The C++ codec against the scripted peer's own, written apart from it: a few
// hundred random packets of every version are sealed on both sides and must
// agree byte for byte, and each side must open what the other sealed.

#include "buildconfig.h"
#include "logcapture.h"
#include "zan_buffer.h"
#include "zan_cmd.h"
#include "zan_negot.h"
#include "zan_packet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

// What a command should contain, kept apart from the codec's own classes. The same description
// feeds both sealers and is the yardstick when a packet is opened again.
struct CommandDesc
{
    uint16_t number = 0;
    QVector<uint16_t> shorts;
    QVector<uint32_t> longs;
    QVector<uint64_t> long64s;
    // Random bits can form a NaN, which is not equal even to itself, and decimal text could round
    // a value. As integers the patterns travel and compare exactly.
    QVector<uint32_t> floats;  // bit patterns
    QVector<uint64_t> doubles; // bit patterns
    QVector<QByteArray> buffers;
};

// Bit 0x01 of the flags goes with the hello value, bit 0x02 with the two replies. Values whose bit
// is clear stay zero, because the comparison after opening looks at all of them.
struct NegotDesc
{
    uint8_t flags = 0;
    uint32_t hello = 0, reply1 = 0, reply2 = 0;
};

struct PacketDesc
{
    int version = 8;
    bool encrypt = false;
    uint32_t key = 0, sender = 0, dest = 0;
    uint8_t addrType = 0;
    QVector<uint32_t> groups;
    int64_t date = 0;
    uint32_t time = 0;
    uint16_t pacNum = 0, lastCrc = 0;
    uint32_t sigAck = 0;
    QVector<CommandDesc> commands;
    QVector<NegotDesc> negots;
};

// The bound of bounded() is exclusive, hence the + 1: with most = 3 there are 0 to 3 items, so
// empty lists occur too. The cast keeps the low bits of each 64-bit draw.
template <class T>
QVector<T> randomItems(QRandomGenerator& rng, int most)
{
    QVector<T> items(rng.bounded(most + 1));
    for (T& item : items)
        item = T(rng.generate64());
    return items;
}

// Everything comes from the one generator, so the order of the draws is part of the result: a draw
// added or moved here changes the packets that follow it.
PacketDesc randomPacket(QRandomGenerator& rng, int version)
{
    PacketDesc d;
    d.version = version;
    // One packet in three has key 0 and three in four ask for encryption. seal() sets the
    // encrypted bit only when both allow it, which is about half of them.
    d.key = rng.bounded(3) == 0 ? 0 : rng.generate();
    d.encrypt = rng.bounded(4) != 0;
    d.sender = rng.generate();
    d.dest = rng.generate();
    static const uint8_t types[] = {0, 1, 2, 7, 0x97, 0xA0, 0xB0, 10, 0x1A, 0xFA};
    // Versions below 7 draw from the first seven types only; the last three, 10, 0x1A and 0xFA,
    // are for version 7 and up. A new type must go on the right side of that border, and the 10
    // must follow the table's length.
    d.addrType = types[rng.bounded(version >= 7 ? 10 : 7)];
    if (ZAN_Address::isGroupList(d.addrType))
        d.groups = randomItems<uint32_t>(rng, 6);
    d.date = int64_t(rng.generate64());
    d.time = rng.bounded(86400000);
    d.lastCrc = uint16_t(rng.generate());
    if (version >= 7) {
        // Gives 1 to 65533. Older versions keep 0 in both fields, and openAndCompare() expects to
        // read 0 back for them.
        d.pacNum = uint16_t(rng.bounded(1, 65534));
        d.sigAck = rng.generate();
    }
    const int commands = rng.bounded(5);
    for (int i = 0; i < commands; ++i) {
        CommandDesc c;
        c.number = uint16_t(rng.generate());
        // One command in four may have up to 14 shorts, the others up to 3, so that short and long
        // lists both turn up. The longs below follow the same pattern.
        c.shorts = randomItems<uint16_t>(rng, rng.bounded(4) == 0 ? 14 : 3);
        c.longs = randomItems<uint32_t>(rng, rng.bounded(4) == 0 ? 12 : 4);
        c.long64s = randomItems<uint64_t>(rng, 3);
        c.floats = randomItems<uint32_t>(rng, 3);
        c.doubles = randomItems<uint64_t>(rng, 3);
        // The inner draw chooses the limit, the outer one the count: 0 to 12 buffers one time in
        // four, otherwise 0 to 3.
        const int buffers = rng.bounded(rng.bounded(4) == 0 ? 13 : 4);
        for (int b = 0; b < buffers; ++b) {
            // Mostly 0 to 39 bytes, one time in six up to 699. A length of 0 is wanted: an empty
            // buffer must survive the trip as a buffer.
            QByteArray bytes(rng.bounded(rng.bounded(6) == 0 ? 700 : 40), '\0');
            for (char& ch : bytes)
                ch = char(rng.generate());
            c.buffers << bytes;
        }
        d.commands << c;
    }
    const int negots = rng.bounded(4);
    static const uint8_t flagChoices[] = {0x01, 0x02, 0x03, 0x10, 0x20, 0x30, 0x11, 0x23};
    for (int i = 0; i < negots; ++i) {
        NegotDesc n;
        n.flags = flagChoices[rng.bounded(8)];
        n.hello = (n.flags & 0x01) ? rng.generate() : 0;
        n.reply1 = (n.flags & 0x02) ? rng.generate() : 0;
        n.reply2 = (n.flags & 0x02) ? rng.generate() : 0;
        d.negots << n;
    }
    return d;
}

// Returns nothing because QVERIFY leaves a function with a bare return.
void fillCommand(ZAN_Cmd* cmd, const CommandDesc& c)
{
    cmd->SetSimpleCommand(c.number);
    QVector<float> floats(c.floats.size());
    // Copies the bits; assigning the integers would convert their values to other numbers.
    std::memcpy(floats.data(), c.floats.constData(), size_t(c.floats.size()) * 4);
    QVector<double> doubles(c.doubles.size());
    std::memcpy(doubles.data(), c.doubles.constData(), size_t(c.doubles.size()) * 8);
    QVector<const char*> data;
    QVector<uint32_t> sizes;
    for (const QByteArray& b : c.buffers) {
        // An empty buffer goes in as a null pointer with size 0. It still takes its place in both
        // lists, so the count and the order of the buffers hold.
        data << (b.isEmpty() ? nullptr : b.constData());
        sizes << uint32_t(b.size());
    }
    QVERIFY(cmd->SetShorts(uint16_t(c.shorts.size()), c.shorts.constData()));
    QVERIFY(cmd->SetLongs(uint16_t(c.longs.size()), c.longs.constData()));
    QVERIFY(cmd->SetLong64s(uint16_t(c.long64s.size()), c.long64s.constData()));
    QVERIFY(cmd->SetFloats(uint16_t(floats.size()), floats.constData()));
    QVERIFY(cmd->SetDoubles(uint16_t(doubles.size()), doubles.constData()));
    QVERIFY(cmd->SetBuffers(uint16_t(data.size()), data.constData(), sizes.constData()));
}

// Builds the packet with the C++ codec and returns the sealed bytes. The order is fixed: pack,
// encrypt, then write the packet number, last CRC and acknowledgement into the finished buffer.
QByteArray seal(const PacketDesc& d)
{
    ZAN_Packet packet;
    packet.InitThisPacketTo(d.dest, d.addrType, nullptr, d.sender, d.date, d.time);
    // Declared outside the branch so that the list lasts until the packet has been packed.
    QVector<uint32_t> list;
    if (!d.groups.isEmpty()) {
        // The list starts with its own count: groups 5, 6, 7 become 3, 5, 6, 7. With no groups the
        // null pointer of the first call stands.
        list << uint32_t(d.groups.size()) << d.groups;
        packet.InitThisPacketTo(d.dest, d.addrType, list.constData(), d.sender, d.date, d.time);
    }
    packet.m_nVersion = uint8_t(d.version);
    packet.m_nKey = d.key;
    for (const CommandDesc& c : d.commands)
        fillCommand(packet.NewCommand(), c);
    for (const NegotDesc& n : d.negots) {
        ZAN_Negot* negot = packet.NewNegot();
        negot->m_nFlags = n.flags;
        negot->m_nHelloValue = n.hello;
        negot->m_nReplyValue1 = n.reply1;
        negot->m_nReplyValue2 = n.reply2;
    }
    // A key of 0 leaves the bit clear even if encryption was drawn. describe() hands the peer the
    // drawn flag and the key unchanged, so its codec has to come to the same result by itself.
    if (d.encrypt && d.key != 0)
        packet.m_nBitmask |= ZAN_IsEncrypted;
    ZAN_Buffer* buffer = nullptr;
    packet.PackItUp(&buffer, ZAN_Pools::buffers);
    buffer->Encrypt(d.key);
    buffer->SetBufPacNum(d.pacNum);
    buffer->SetLastCRC(d.lastCrc);
    buffer->SetBufSigAck(d.sigAck);
    // A deep copy, taken before the buffer goes back to the pool.
    const QByteArray bytes(buffer->m_pData, int(buffer->m_nLength));
    ZAN_Pools::buffers->free_buffer(buffer);
    return bytes;
}

// JSON written by hand for the numbers: 64-bit values must reach the peer exactly.
QByteArray describe(const PacketDesc& d, const QByteArray& cpp)
{
    // Whole numbers in decimal, and "[]" for an empty list. Floats and doubles pass through here
    // as their bit patterns.
    auto list = [](const auto& items) {
        QStringList parts;
        for (auto v : items)
            parts << QString::number(v);
        return "[" + parts.join(',') + "]";
    };
    QString s = QString("{\"version\":%1,\"encrypt\":%2,\"key\":%3,\"sender\":%4,\"dest\":%5,\"addrType\":%6,")
                    .arg(d.version)
                    .arg(d.encrypt ? "true" : "false")
                    .arg(d.key)
                    .arg(d.sender)
                    .arg(d.dest)
                    .arg(d.addrType);
    // A type without a group list sends null, a type with one sends a list even if it is empty, so
    // the peer can tell the two apart.
    s += QString("\"groups\":%1,\"date\":%2,\"time\":%3,\"pacNum\":%4,\"lastCrc\":%5,\"sigAck\":%6,")
             .arg(ZAN_Address::isGroupList(d.addrType) ? list(d.groups) : QString("null"))
             .arg(d.date)
             .arg(d.time)
             .arg(d.pacNum)
             .arg(d.lastCrc)
             .arg(d.sigAck);
    QStringList commands;
    for (const CommandDesc& c : d.commands) {
        QStringList buffers;
        // Hex, since a JSON string cannot carry arbitrary bytes.
        for (const QByteArray& b : c.buffers)
            buffers << "\"" + QString::fromLatin1(b.toHex()) + "\"";
        // The first arg() fills %1; the call with six strings then fills %2 to %7 in one pass.
        commands << QString("{\"number\":%1,\"shorts\":%2,\"longs\":%3,\"long64s\":%4,\"floats\":%5,"
                            "\"doubles\":%6,\"buffers\":[%7]}")
                        .arg(c.number)
                        .arg(list(c.shorts), list(c.longs), list(c.long64s), list(c.floats), list(c.doubles),
                             buffers.join(','));
    }
    QStringList negots;
    for (const NegotDesc& n : d.negots)
        negots << QString("{\"flags\":%1,\"hello\":%2,\"reply1\":%3,\"reply2\":%4}")
                      .arg(n.flags)
                      .arg(n.hello)
                      .arg(n.reply1)
                      .arg(n.reply2);
    s += QString("\"commands\":[%1],\"negots\":[%2],\"cpp\":\"%3\"}")
             .arg(commands.join(','), negots.join(','), QString::fromLatin1(cpp.toHex()));
    return s.toUtf8();
}

// Opens bytes the peer sealed and compares every field with the description.
QString openAndCompare(const QByteArray& bytes, const PacketDesc& d)
{
    ZAN_Buffer* buffer = ZAN_Pools::buffers->new_buffer(uint32_t(bytes.size()));
    std::memcpy(buffer->m_pData, bytes.constData(), size_t(bytes.size()));
    // The length is set by hand, as the bytes are copied in directly.
    buffer->m_nLength = uint32_t(bytes.size());
    // Holds the first difference found, and empty means none. The checks below build on each
    // other: fields are looked at only after opening and unpacking succeeded, and the loops run
    // only once the counts agree.
    QString problem;
    ZAN_Packet p;
    const int opened = buffer->Decrypt(d.key);
    // UnPack must answer the full size of the packet; a smaller number would mean bytes left
    // unread at the end.
    const int unpacked = opened == 0 ? p.UnPack(buffer) : 0;
    if (opened != 0)
        problem = QString("open answered %1").arg(opened);
    else if (unpacked != bytes.size())
        problem = QString("unpack answered %1").arg(unpacked);
    else if (p.m_nSenderId != d.sender || p.m_nDestination != d.dest || p.m_nBroadcast != d.addrType
             || p.m_nDate != d.date || p.m_nTime != d.time || p.m_nVersion != d.version)
        problem = "header fields differ";
    else if (buffer->GetBufPacNum() != d.pacNum || buffer->GetLastCRC() != d.lastCrc
             || buffer->GetBufSigAck() != d.sigAck)
        problem = "chain fields differ";
    else if (QVector<uint32_t>(p.m_pGroupList ? p.m_pGroupList + 1 : nullptr,
                               p.m_pGroupList ? p.m_pGroupList + 1 + p.m_pGroupList[0] : nullptr)
             != d.groups)
        problem = "group list differs";
    else if (p.HasCommands() != d.commands.size() || p.HasNegots() != d.negots.size())
        problem = "counts differ";
    // The index stays inside the description because the number of commands was compared above;
    // with a problem already noted the loop does not start.
    int i = 0;
    for (ZAN_Cmd* c = p.m_pFirstCommand; problem.isEmpty() && c; c = c->m_pNext, ++i) {
        const CommandDesc& e = d.commands[i];
        QVector<uint16_t> shorts;
        QVector<uint32_t> longs, floats;
        QVector<uint64_t> long64s, doubles;
        QVector<QByteArray> buffers;
        for (uint16_t k = 0; k < c->GetNumShorts(); ++k)
            shorts << c->GetShort(k);
        for (uint16_t k = 0; k < c->GetNumLongs(); ++k)
            longs << c->GetLong(k);
        for (uint16_t k = 0; k < c->GetNumLong64s(); ++k)
            long64s << c->GetLong64(k);
        for (uint16_t k = 0; k < c->GetNumFloats(); ++k) {
            const float f = c->GetFloat(k);
            uint32_t bits;
            // Back to bits, so that a NaN compares equal to itself and a negative zero differs
            // from a positive one.
            std::memcpy(&bits, &f, 4);
            floats << bits;
        }
        for (uint16_t k = 0; k < c->GetNumDoubles(); ++k) {
            const double v = c->GetDouble(k);
            uint64_t bits;
            std::memcpy(&bits, &v, 8);
            doubles << bits;
        }
        for (uint16_t k = 0; k < c->GetNumBuffers(); ++k)
            buffers << QByteArray(c->GetBufferData(k), int(c->GetBufferSize(k)));
        // Comparing whole vectors covers the number of items as well as their values.
        if (c->m_nCommand != e.number || shorts != e.shorts || longs != e.longs || long64s != e.long64s
            || floats != e.floats || doubles != e.doubles || buffers != e.buffers)
            problem = QString("command %1 differs").arg(i);
    }
    i = 0;
    for (ZAN_Negot* n = p.m_pFirstNegot; problem.isEmpty() && n; n = n->m_pNext, ++i) {
        const NegotDesc& e = d.negots[i];
        if (n->m_nFlags != e.flags || n->m_nHelloValue != e.hello || n->m_nReplyValue1 != e.reply1
            || n->m_nReplyValue2 != e.reply2)
            problem = QString("negot %1 differs").arg(i);
    }
    // Reached on success and on failure alike, since problems are noted and not returned early. A
    // buffer kept back would show in the count of cleanupTestCase().
    ZAN_Pools::buffers->free_buffer(buffer);
    return problem;
}

} // namespace

// All packets go through one run of the Python peer: they are sealed here, written to a file with
// their descriptions, checked and sealed again by the peer, and its bytes are then opened here.
class TestCrossCodec : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The pools are shared by the whole program, and seal() and openAndCompare() take their
        // buffers from them, so they must exist before the first packet.
        ZAN_Pools::buffers = new ZAN_BufferPool(22, 100);
        ZAN_Pools::packets = new ZAN_PacketPool(100, 100);
    }

    void cleanupTestCase()
    {
        // Has to be asked while the pool still exists; zero means each buffer taken was given
        // back.
        QCOMPARE(ZAN_Pools::buffers->m_nCount, 0u);
        delete ZAN_Pools::packets;
        delete ZAN_Pools::buffers;
        ZAN_Packet::DestroyMemoryPools();
    }

    void bothCodecsAgree()
    {
        // The folder has no default and the test fails without it; the interpreter falls back to
        // python3.
        const QString peerDir = qEnvironmentVariable("ZAN_PEER_DIR");
        const QString python = qEnvironmentVariable("ZAN_PYTHON", "python3");
        QVERIFY2(!peerDir.isEmpty(), "ZAN_PEER_DIR names the scripted peer's folder");

        // A fixed seed gives the same packets on each run, so the packet number in a failure
        // message leads to the same packet next time.
        QRandomGenerator rng(20261212);
        QVector<PacketDesc> packets;
        QByteArray json = "[";
        // A few hundred packets of each of the six versions.
        constexpr int kPerVersion = 300;
        for (int i = 0; i < 6 * kPerVersion; ++i) {
            // The remainder walks through versions 3 to 8: packet 0 is version 3, packet 5 version
            // 8, packet 6 version 3 again. That makes 1800 packets, 300 of each.
            const PacketDesc d = randomPacket(rng, 3 + i % 6);
            const QByteArray cpp = seal(d);
            if (i)
                json += ",\n";
            json += describe(d, cpp);
            // Kept in the order of the JSON array, because the peer's answers are matched to the
            // packets by index alone.
            packets << d;
        }
        json += "]";

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile in(dir.filePath("in.json"));
        QVERIFY(in.open(QIODevice::WriteOnly));
        in.write(json);
        // Closing writes out what is still buffered; the peer reads the file from another process.
        in.close();

        QProcess check;
        // The peer gets the salt this build was compiled with; with a different one the sealed
        // bytes could not be expected to agree.
        check.start(python, {peerDir + "/crosscheck.py", "--salt", ZAN_PACKET_SALT, dir.filePath("in.json"),
                             dir.filePath("out.json")});
        QVERIFY(check.waitForFinished(120000));
        // Read before the check, so that a failing script's own error output becomes the failure
        // message.
        const QByteArray errors = check.readAllStandardError();
        QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0, errors.constData());

        QFile out(dir.filePath("out.json"));
        QVERIFY(out.open(QIODevice::ReadOnly));
        const QJsonArray results = QJsonDocument::fromJson(out.readAll()).array();
        // An unreadable answer parses to an empty array. Without this check the loop would then
        // run zero times and the test would pass; it also keeps packets[i] in range.
        QCOMPARE(results.size(), packets.size());
        for (int i = 0; i < results.size(); ++i) {
            const QJsonObject r = results[i].toObject();
            const QByteArray where = QString("packet %1 (v%2): %3")
                                         .arg(i)
                                         .arg(packets[i].version)
                                         .arg(r.value("message").toString())
                                         .toUtf8();
            // Three steps for each packet: the peer's sealing equals ours, the peer could open
            // ours and found the content right, and last, the bytes it sealed open here with each
            // field intact.
            QVERIFY2(r.value("equal").toBool(), where.constData());
            QCOMPARE(r.value("openResult").toInt(), 0);
            QVERIFY2(r.value("contentEqual").toBool(), where.constData());
            const QByteArray python = QByteArray::fromHex(r.value("python").toString().toLatin1());
            const QString problem = openAndCompare(python, packets[i]);
            QVERIFY2(problem.isEmpty(), qPrintable(QString("packet %1: %2").arg(i).arg(problem)));
        }
    }
};

QTEST_GUILESS_MAIN(TestCrossCodec)
#include "tst_crosscodec.moc"
