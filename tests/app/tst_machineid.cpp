// Machine identification: the ids come from the kernel's tables and the
// system's machine id without any child process, are cleaned like command
// output, and stay the same between calls.

#include "machineidsource.h"
#include "notificationclient.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstddef>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

namespace {

// Forbids this process to run any other program, so identification through a
// shell command fails. (Creating processes stays allowed: the leak checker
// needs it at exit.)
bool forbidRunningPrograms()
{
    // The load puts the system call number in the accumulator. A match on execve skips one
    // instruction and a match on execveat skips none, so both land on the EPERM return. Any other
    // number fails both tests, skips that return and is allowed. The jump counts are relative, so
    // adding or moving an instruction means recounting them.
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_execve, 1, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_execveat, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    // The length is the number of instructions, five here, and not the size in bytes.
    struct sock_fprog program = {static_cast<unsigned short>(sizeof(filter) / sizeof(filter[0])), filter};
    // The order matters: without the no-new-privileges flag the kernel refuses a filter from an
    // unprivileged process. Once installed, the filter cannot be taken off again and holds until
    // the test program exits.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
           && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Hands NotificationClient fixed listings, so the cleaning can be checked with input no real
// machine would give.
class FakeSource : public MachineIdSource
{
public:
    FakeSource(QByteArray addresses, QByteArray serial)
        : m_addresses(std::move(addresses))
        , m_serial(std::move(serial))
    {
    }
    QByteArray hardwareAddressListing() const override { return m_addresses; }
    QByteArray serialNumberListing() const override { return m_serial; }

private:
    QByteArray m_addresses;
    QByteArray m_serial;
};

// Creates the missing parent folders first and succeeds only if every byte was written. A folder
// that could not be made shows up as a failed open.
bool writeFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// One interface folder as the kernel lists it.
void addInterface(const QString& net, const QString& name, const QByteArray& type, const QByteArray& address,
                  const QByteArray& ifindex, const QByteArray& assignType = QByteArray())
{
    // The newline imitates the kernel's attribute files, so the source under test has to strip it.
    writeFile(net + QLatin1Char('/') + name + QStringLiteral("/type"), type + '\n');
    writeFile(net + QLatin1Char('/') + name + QStringLiteral("/address"), address + '\n');
    writeFile(net + QLatin1Char('/') + name + QStringLiteral("/ifindex"), ifindex + '\n');
    // An empty assign type leaves the file out altogether, which is a different case from a file
    // that says "0".
    if (!assignType.isEmpty())
        writeFile(net + QLatin1Char('/') + name + QStringLiteral("/addr_assign_type"), assignType + '\n');
}

// One or more six-octet addresses in lower case, run together with no separator. An empty text
// does not match, so callers have to allow for it themselves.
const QRegularExpression kAddresses(QStringLiteral("^([0-9a-f]{2}(:[0-9a-f]{2}){5})+$"));

} // namespace

class TestMachineId : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot before all the others, so the filter is in force for every test
    // below.
    void initTestCase()
    {
        QVERIFY2(forbidRunningPrograms(), "the program filter could not be installed");
        // The guard holds: no shell command can run from here on.
        QProcess shell;
        shell.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), QStringLiteral("echo ran")});
        QVERIFY(!shell.waitForStarted(5000));
        // waitForStarted also returns false on a timeout. The error tells the two apart: the
        // refused exec is reported as FailedToStart.
        QCOMPARE(shell.error(), QProcess::FailedToStart);
    }

    void systemIdsWithoutChildProcess()
    {
        // Without an injected source the client reads this machine's own tables.
        NotificationClient client;
        const QString mac = client.getMacID();
        const QString serial = client.getSerialID(QStringLiteral("Vodizezo2"));

        // What this machine has is not the test's to choose: a fresh machine
        // may have no machine id and no firmware serial (an empty serial is
        // allowed), a container no network card. The sources themselves are
        // tested through injected files below.
        QVERIFY2(mac.isEmpty() || kAddresses.match(mac).hasMatch(), qPrintable(mac));
        QVERIFY(!mac.contains(QStringLiteral("00:00:00:00:00:00")));
        // Quotes and line breaks belong to the raw listing, and the cleaning has to remove them.
        QVERIFY(!serial.contains(QLatin1Char('"')) && !serial.contains(QLatin1Char('\n')));

        // Stable between calls and between objects.
        QCOMPARE(client.getMacID(), mac);
        // The argument differs from the one in the first call and the id must not, so the id may
        // not depend on it.
        QCOMPARE(client.getSerialID(QString()), serial);
        QCOMPARE(NotificationClient().getSerialID(QString()), serial);
    }

    void systemSerialKeepsMachineIdPrivate()
    {
        QFile machineId(QStringLiteral("/etc/machine-id"));
        if (!machineId.open(QIODevice::ReadOnly))
            QSKIP("this machine has no machine id");
        // The file ends in a newline, which the serial never contains. Untrimmed, the text could
        // not be found and the check below would pass for any serial.
        const QString raw = QString::fromLatin1(machineId.readAll().trimmed());
        // Ignoring case also catches the id copied out in capitals.
        QVERIFY(!NotificationClient().getSerialID(QString()).contains(raw, Qt::CaseInsensitive));
    }

    void cleaning_data()
    {
        // The first two columns are raw listings as a source returns them, the last two the ids
        // expected after cleaning.
        QTest::addColumn<QByteArray>("addresses");
        QTest::addColumn<QByteArray>("serial");
        QTest::addColumn<QString>("macId");
        QTest::addColumn<QString>("serialId");

        // Line breaks are dropped and not replaced, so the end "03" and the start "3c" meet as
        // "033c". The serial loses its quotes as well.
        QTest::newRow("two interfaces run together")
            << QByteArray("a4:83:e7:01:02:03\n3c:22:fb:aa:bb:cc\n") << QByteArray("\"C02XK0AAJGH5\"\n")
            << "a4:83:e7:01:02:033c:22:fb:aa:bb:cc" << "C02XK0AAJGH5";
        // In the data this is a backslash followed by the letter n, two characters. The pair is
        // removed just like a real line break.
        QTest::newRow("literal backslash-n removed") << QByteArray("ab\\ncd\n") << QByteArray("\"SER\\nIAL\"")
                                                     << "abcd" << "SERIAL";
        // The explicit lengths are needed because a QByteArray made from a plain literal ends at
        // the first NUL. They count 17 + 1 + 2 = 20 bytes and 5 bytes with both quotes.
        QTest::newRow("cut at NUL") << QByteArray("a4:83:e7:01:02:03\0ff", 20) << QByteArray("\"X\0Y\"", 5)
                                    << "a4:83:e7:01:02:03" << "X";
        QTest::newRow("nothing found") << QByteArray() << QByteArray() << "" << "";
        // The bytes c3 a9 decode to U+00E9 and e2 82 ac to U+20AC. Read as Latin-1 they would give
        // two and three characters instead of one each.
        QTest::newRow("utf-8") << QByteArray("\xc3\xa9\n") << QByteArray("\"\xe2\x82\xac\"\n") << QString(QChar(0xe9))
                               << QString(QChar(0x20ac));
    }

    void cleaning()
    {
        QFETCH(QByteArray, addresses);
        QFETCH(QByteArray, serial);
        QFETCH(QString, macId);
        QFETCH(QString, serialId);

        // Declared before the client, so it is destroyed after the client that was given its
        // address.
        const FakeSource source(addresses, serial);
        NotificationClient client(nullptr, &source);
        QCOMPARE(client.getMacID(), macId);
        QCOMPARE(client.getSerialID(QString()), serialId);
        QCOMPARE(client.getMacID().size(), macId.size());
    }

    void systemTables_data()
    {
        // An empty value in the first three columns means that the file is not created at all.
        QTest::addColumn<QByteArray>("productSerial");
        QTest::addColumn<QByteArray>("boardSerial");
        QTest::addColumn<QByteArray>("machineId");
        QTest::addColumn<QString>("expectedSerial"); // "*" for a derived id

        QTest::newRow("product serial") << QByteArray("VMW-1234 5678") << QByteArray("BRD1") << QByteArray()
                                        << "VMW-1234 5678";
        // The firmware's filler text counts as no serial, so the board's is used.
        QTest::newRow("board serial when product unset")
            << QByteArray("To be filled by O.E.M.") << QByteArray("BRD-77") << QByteArray() << "BRD-77";
        // A serial of zeros only and "Default string" are fillers too, which leaves the machine id
        // as the last resort.
        QTest::newRow("machine id when firmware says nothing")
            << QByteArray("0000000000") << QByteArray("Default string")
            << QByteArray("3d1219c7c4c5404aaa1f6d2a48adfda4") << "*";
        QTest::newRow("nothing readable") << QByteArray() << QByteArray() << QByteArray() << "";
        // A text that is not a machine id gives an empty serial and is not turned into a derived
        // one.
        QTest::newRow("malformed machine id") << QByteArray() << QByteArray() << QByteArray("not-an-id") << "";
    }

    void systemTables()
    {
        QFETCH(QByteArray, productSerial);
        QFETCH(QByteArray, boardSerial);
        QFETCH(QByteArray, machineId);
        QFETCH(QString, expectedSerial);

        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString net = root.filePath(QStringLiteral("net"));
        const QString dmi = root.filePath(QStringLiteral("dmi"));
        const QString idFile = root.filePath(QStringLiteral("machine-id"));
        // Written in capitals, yet expected in lower case in the listing below.
        addInterface(net, QStringLiteral("eth0"), "1", "02:FC:00:00:00:01", "7", "0");
        // Addresses the kernel draws anew at every boot: never part of the id
        // beside fixed ones (a set or a bridge's borrowed address is fixed).
        addInterface(net, QStringLiteral("ifb0"), "1", "ae:1a:35:3d:fd:0a", "2", "1");
        addInterface(net, QStringLiteral("veth1"), "1", "56:f0:f6:20:75:18", "9", "1");
        // Loopback is left out of the listing.
        addInterface(net, QStringLiteral("lo"), "772", "00:00:00:00:00:00", "1");
        // Has no addr_assign_type file and is still listed, so a missing file counts as a fixed
        // address.
        addInterface(net, QStringLiteral("wlan0"), "1", "d2:f9:96:fe:04:bd", "3");
        // An Ethernet type alone is not enough: an address of zeros is left out.
        addInterface(net, QStringLiteral("dummy0"), "1", "00:00:00:00:00:00", "4");
        // Another type, with an address of twelve octets instead of six.
        addInterface(net, QStringLiteral("ib0"), "32", "80:00:00:48:fe:80:00:00:00:00:00:00", "5");
        addInterface(net, QStringLiteral("odd0"), "1", "not an address", "6");
        if (!productSerial.isEmpty())
            QVERIFY(writeFile(dmi + QStringLiteral("/product_serial"), productSerial + '\n'));
        if (!boardSerial.isEmpty())
            QVERIFY(writeFile(dmi + QStringLiteral("/board_serial"), boardSerial + '\n'));
        if (!machineId.isEmpty())
            QVERIFY(writeFile(idFile, machineId + '\n'));

        const SystemMachineIdSource source(net, dmi, idFile);
        // Two of the eight interfaces remain, in the order of their ifindex: wlan0 has 3 and eth0
        // has 7, although eth0 was written first and comes first by name.
        QCOMPARE(source.hardwareAddressListing(), QByteArray("d2:f9:96:fe:04:bd\n02:fc:00:00:00:01\n"));

        NotificationClient client(nullptr, &source);
        QCOMPARE(client.getMacID(), QStringLiteral("d2:f9:96:fe:04:bd02:fc:00:00:00:01"));
        const QString serial = client.getSerialID(QString());
        if (expectedSerial == QLatin1String("*")) {
            // The derived id has the form of a machine id, 32 hex digits, but must not contain the
            // real one.
            QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(serial).hasMatch(), qPrintable(serial));
            QVERIFY(!serial.contains(QString::fromLatin1(machineId)));
            QCOMPARE(client.getSerialID(QString()), serial);
        } else {
            QCOMPARE(serial, expectedSerial);
        }
    }

    // A machine whose every address was drawn at random (a container, say)
    // still has an id for as long as those devices last.
    void onlyDrawnAddresses()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString net = root.filePath(QStringLiteral("net"));
        addInterface(net, QStringLiteral("veth0"), "1", "56:f0:f6:20:75:18", "9", "1");
        addInterface(net, QStringLiteral("ifb0"), "1", "ae:1a:35:3d:fd:0a", "2", "1");
        // Its assign type says fixed, but loopback must not count as a fixed address, or the two
        // drawn ones would be dropped.
        addInterface(net, QStringLiteral("lo"), "772", "00:00:00:00:00:00", "1", "0");
        const SystemMachineIdSource source(net, root.path(), root.path());
        // With no fixed address at hand the drawn ones are listed, again by ifindex: 2 before 9.
        QCOMPARE(source.hardwareAddressListing(), QByteArray("ae:1a:35:3d:fd:0a\n56:f0:f6:20:75:18\n"));

        addInterface(net, QStringLiteral("br0"), "1", "02:42:AC:11:00:02", "12", "3");
        // Assign type 3 counts as fixed, so one such address pushes out both drawn ones. The same
        // source object sees the new folder, so it has to read the tables again on each call.
        QCOMPARE(source.hardwareAddressListing(), QByteArray("02:42:ac:11:00:02\n"));
    }

    void noInterfaces()
    {
        QTemporaryDir root;
        // The network folder does not exist, and a folder stands where the machine id file is
        // expected. Both must give empty ids.
        const SystemMachineIdSource source(root.filePath(QStringLiteral("missing")), root.path(), root.path());
        NotificationClient client(nullptr, &source);
        QCOMPARE(client.getMacID(), QString());
        QCOMPARE(client.getSerialID(QString()), QString());
    }

    void notificationAlwaysSignals()
    {
        NotificationClient client;
        QCOMPARE(client.notification(), QString());
        QSignalSpy changed(&client, &NotificationClient::notificationChanged);
        client.setNotification(QStringLiteral("hello"));
        client.setNotification(QStringLiteral("hello"));
        // Setting the same text twice counts twice, so the setter may not return early when
        // nothing changed.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(client.property("notification").toString(), QStringLiteral("hello"));
        // setProperty returns true only for a declared, writable property. The write must also
        // emit the signal, which makes the count 3.
        QVERIFY(client.setProperty("notification", QStringLiteral("from QML")));
        QCOMPARE(client.notification(), QStringLiteral("from QML"));
        QCOMPARE(changed.count(), 3);
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestMachineId)
#include "tst_machineid.moc"
