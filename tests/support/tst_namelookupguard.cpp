// The guard every test program carries (namelookupguard.cpp): a name looked
// up in a test, forward or reverse, through Qt or the C library, stops the
// program and says what was looked up; an address by number goes through.
// Each case runs in a child of this program, which carries the guard too.

#include <QCoreApplication>
#include <QHostInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <netdb.h>

namespace {

constexpr int kWaitMs = 60000;

// The child's part: 0 when what it did went through.
int act(const QString& what)
{
    if (what == QLatin1String("qt-name")) {
        QHostInfo::fromName(QStringLiteral("games.orvane.example"));
    } else if (what == QLatin1String("qt-address-to-name")) {
        QHostInfo::fromName(QStringLiteral("127.0.0.1"));
    } else if (what == QLatin1String("c-name") || what == QLatin1String("c-number")) {
        addrinfo* found = nullptr;
        const QByteArray host = what == QLatin1String("c-name") ? "localhost" : "127.0.0.1";
        if (getaddrinfo(host.constData(), "80", nullptr, &found) != 0 || !found)
            return 2;
        freeaddrinfo(found);
    } else if (what == QLatin1String("qt-connect-by-number")) {
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost))
            return 3;
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), server.serverPort());
        if (!socket.waitForConnected(kWaitMs) || !server.waitForNewConnection(kWaitMs))
            return 4;
    } else {
        return 5;
    }
    return 0;
}

} // namespace

class tst_NameLookupGuard : public QObject
{
    Q_OBJECT

private slots:
    void lookups_data();
    void lookups();
};

void tst_NameLookupGuard::lookups_data()
{
    QTest::addColumn<QString>("what");
    // Empty: the child goes through and ends well.
    QTest::addColumn<QString>("refused");
    QTest::newRow("a name through Qt") << "qt-name" << "getaddrinfo(games.orvane.example)";
    QTest::newRow("an address back to its name through Qt") << "qt-address-to-name" << "getnameinfo(an address)";
    QTest::newRow("a name through the C library") << "c-name" << "getaddrinfo(localhost)";
    QTest::newRow("an address by number through the C library") << "c-number" << "";
    QTest::newRow("a connection by number through Qt") << "qt-connect-by-number" << "";
}

void tst_NameLookupGuard::lookups()
{
    QFETCH(QString, what);
    QFETCH(QString, refused);
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--act"), what});
    QVERIFY(child.waitForFinished(kWaitMs));
    const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
    if (refused.isEmpty()) {
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(errors));
        QVERIFY2(!errors.contains(QLatin1String("looked up")), qPrintable(errors));
    } else {
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY2(errors.contains(QStringLiteral("A test looked up a name: %1. Tests reach 127.0.0.1 by number.")
                                     .arg(refused)),
                 qPrintable(errors));
    }
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--act") == 0)
        return act(QString::fromLocal8Bit(argv[2]));
    tst_NameLookupGuard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_namelookupguard.moc"
