// The library's log, fatal stop, bounded copy and comm clock.

#include "fakeclock.h"
#include "logcapture.h"
#include "zan_clock.h"
#include "zan_log.h"

#include <QTemporaryFile>
#include <QtTest>

#include <cstring>
#include <ctime>

class TestLog : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        ZAN_CommTimeOffset = 0;
        ZAN_CommDateOffset = 0;
        ZAN_CommErrorNumber = 0;
    }

    void levelGatesPrinting()
    {
        LogCapture log;
        QCOMPARE(ZAN_Comm_Error("trace\n", 4), 4);
        QCOMPARE(ZAN_Comm_Error("***Error!!! shown\n", 0), 0);
        QCOMPARE(log.lines(), QStringList{"***Error!!! shown\n"});

        LogCapture detailed(9);
        ZAN_Comm_Errorf(9, "value %d\n", 42);
        QCOMPARE(detailed.lines(), QStringList{"value 42\n"});
    }

    void terminateProgram()
    {
        LogCapture log;
        Terminate_Program(0);
        QCOMPARE(ZAN_CommErrorNumber, 0);
        QVERIFY(log.lines().isEmpty());

        int caught = 0;
        try {
            Terminate_Program(-7);
        } catch (int code) {
            caught = code;
        }
        QCOMPARE(caught, -7);
        QCOMPARE(ZAN_CommErrorNumber, -7);
        QCOMPARE(log.all(), QStringLiteral("Terminate Program Signal Caught - Code = -7\n"));
    }

    void boundedCopy_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("n=1 writes only the NUL") << QByteArray("abc") << 1 << QByteArray("");
        QTest::newRow("cut to n-1") << QByteArray("abcdef") << 4 << QByteArray("abc");
        QTest::newRow("fits") << QByteArray("ab") << 8 << QByteArray("ab");
        QTest::newRow("null source") << QByteArray() << 8 << QByteArray("");
    }

    void boundedCopy()
    {
        QFETCH(QByteArray, source);
        QFETCH(int, size);
        QFETCH(QByteArray, expected);
        char dst[16];
        std::memset(dst, 'x', sizeof dst);
        QCOMPARE(ZAN__strncpy(dst, source.isNull() ? nullptr : source.constData(), size_t(size)), dst);
        QCOMPARE(QByteArray(dst), expected);
        QCOMPARE(dst[size], 'x'); // nothing written past n
        QCOMPARE(ZAN__strncpy(nullptr, "a", 4), static_cast<char*>(nullptr));
    }

    void commTimeFollowsOffset_data()
    {
        QTest::addColumn<int>("machineMs");
        QTest::addColumn<int>("target");
        QTest::addColumn<qint64>("offset");
        QTest::newRow("behind the machine") << 5000 << 1000 << qint64(86396000);
        QTest::newRow("ahead of the machine") << 1000 << 5000 << qint64(4000);
        QTest::newRow("same") << 777 << 777 << qint64(0);
    }

    void commTimeFollowsOffset()
    {
        QFETCH(int, machineMs);
        QFETCH(int, target);
        QFETCH(qint64, offset);
        const int64_t midnight = 1765497600; // a UTC midnight
        FakeClock clock(midnight + machineMs / 1000, (machineMs % 1000) * 1000);
        QCOMPARE(TimeStampNow(), uint32_t(machineMs));
        SetZAN_CommTime(uint32_t(target));
        QCOMPARE(ZAN_CommTimeOffset, offset);
        QCOMPARE(GetZAN_CommTime(), uint32_t(target));
        clock.advanceMs(1500);
        QCOMPARE(GetZAN_CommTime(), uint32_t(target + 1500));
    }

    void commDate()
    {
        FakeClock clock(1000000000);
        QCOMPARE(SetZAN_CommDate(1000000100), int64_t(1000000000));
        QCOMPARE(GetZAN_CommDate(), int64_t(1000000100));
        int64_t date = 0;
        uint32_t time = 0;
        GetZAN_CommDateAndTime(&date, &time);
        QCOMPARE(date, int64_t(1000000100));
        QCOMPARE(time, uint32_t((1000000000 % 86400) * 1000));
        // ctime's form of the synchronised date: 24 characters and a newline.
        const std::time_t expected = 1000000100;
        QCOMPARE(QByteArray(GetZAN_CommTimestring()), QByteArray(std::ctime(&expected)));
    }

    void bogusDateThreshold()
    {
        std::tm start {};
        start.tm_year = 2007 - 1900;
        start.tm_mon = 8;
        start.tm_mday = 17;
        start.tm_isdst = 0;
        const int64_t threshold = std::mktime(&start);
        QVERIFY(IsClearlyBogusDate(threshold - 1));
        QVERIFY(!IsClearlyBogusDate(threshold));
        QVERIFY(!IsClearlyBogusDate(1765497600));
    }

    void timeZone()
    {
        SetZAN_CommTimeZone(7200, "CEST");
        QCOMPARE(ZAN_CommTimeZone, int16_t(7200));
        QCOMPARE(QByteArray(ZAN_CommTimeZoneName), QByteArray("CES"));
        SetZAN_CommTimeZone(0, nullptr);
        QCOMPARE(QByteArray(ZAN_CommTimeZoneName), QByteArray(""));
        InitZAN_CommTimeZone();
        for (const char* c = ZAN_CommTimeZoneName; *c; ++c)
            QVERIFY(*c >= 'A' && *c <= 'Z');
        QVERIFY(std::strlen(ZAN_CommTimeZoneName) <= 5);
    }

    void newFileNameStamp()
    {
        std::tm when {};
        when.tm_year = 2026 - 1900;
        when.tm_mon = 8;
        when.tm_mday = 5;
        when.tm_hour = 14;
        when.tm_min = 3;
        when.tm_sec = 59;
        when.tm_isdst = -1;
        FakeClock clock(std::mktime(&when));
        char name[64] = "game_";
        QCOMPARE(GenerateNewFileName(name, sizeof name), name);
        QCOMPARE(QByteArray(name), QByteArray("game_Sep-05-26--14-03-59"));

        // A name near its storage's end gets a cut stamp, never an overrun.
        char small[10] = "abcdef";
        GenerateNewFileName(small, sizeof small);
        QCOMPARE(QByteArray(small), QByteArray("abcdefSep"));
    }

    void packetLog()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        std::FILE* log = std::fopen(file.fileName().toLocal8Bit().constData(), "w+");
        QVERIFY(log);
        fpZAN_PacketLogfile = log;
        const char header[8] = {0x52, 0x0B, 0x4C, char(0xEE), 0, 0, 0, 20};
        ZAN_LogPacketHeader("lobby", 0x90000000, 1, 5, header);
        char bytes[20];
        for (int i = 0; i < 20; ++i)
            bytes[i] = char(i);
        ZAN_LogFullPacket(bytes, 20, 1, 0x90000000, "lobby", 0x1f);
        fpZAN_PacketLogfile = nullptr;
        std::fclose(log);

        QFile in(file.fileName());
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray text = in.readAll();
        QVERIFY(text.startsWith("Recieved Packet header from lobby (0x90000000), Slot 1, key 5\n"
                                "52 0b 4c ee 00 00 00 14\n"
                                "Got Full Packet of 20 bytes on slot 1 from id 0x90000000 - lobby, key 1f\nTime: "));
        QVERIFY(text.endsWith("\n- 00 01 02 03 04 05 06 07 - 08 09 0a 0b 0c 0d 0e 0f "
                              "\n- 10 11 12 13 \n\n--End of Packet--\n\n"));

        // Without a log open nothing is written and nothing fails.
        ZAN_LogFullPacket(bytes, 20, 1, 0, "x", 0);
    }
};

QTEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"
