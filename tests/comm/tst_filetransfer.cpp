// File transfer. Over 127.0.0.1 the client role trades files with another
// member behind the scripted server, which compresses with its own zlib and
// picks its own pieces: files arrive identical with their modification
// time, pieces stay in their size range, and unrequested, wrongly named and
// faulty pieces are refused without a stray file. Without a network: piece
// sizing, a piece that cannot be handed over, temporary names and the swap.

#include "fakeclock.h"
#include "logcapture.h"
#include "memorytransport.h"
#include "peerprocess.h"
#include "recordingclientwindow.h"
#include "testmark.h"
#include "zan_clientcomm.h"
#include "zan_cmd.h"
#include "zan_conn.h"
#include "zan_log.h"
#include "zan_transfer_file.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <zlib.h>

#include <cstring>
#include <functional>
#include <memory>

#include <utime.h>

namespace {

constexpr int kWaitMs = 20000;
constexpr uint32_t kEngineId = 0x77;
constexpr uint32_t kOwn = 0x1234;    // the id the script grants
constexpr uint32_t kMember = 0x5678; // the member behind the server
constexpr uint32_t kFold = 0x600DF00D;
constexpr qint64 kMtime = 1500000000; // 2017-07-14

// The client role with its transfer directory where the test wants it and
// offers taken under a chosen local name.
class FileClient : public ZAN_ClientComm
{
public:
    using ZAN_ClientComm::ZAN_ClientComm;

    QByteArray directory;  // empty: the client role's own
    QByteArray localName;  // the answer to an offer; empty declines it
    bool noDirectory = false;

    const char* HandleSetFilePath(bool sending, unsigned int id) override
    {
        if (noDirectory)
            return nullptr;
        return directory.isEmpty() ? ZAN_ClientComm::HandleSetFilePath(sending, id) : directory.constData();
    }
    char* HandleGetLocalFilename(unsigned int, const char*, const char*, long long) override
    {
        return localName.isEmpty() ? nullptr : strdup(localName.constData());
    }
};

QByteArray makeData(const QString& kind, int size)
{
    QByteArray data;
    data.reserve(size);
    if (kind == "zeros") {
        data.fill('\0', size);
    } else if (kind == "random") {
        QRandomGenerator random(12345);
        data.resize(size);
        for (int i = 0; i < size; ++i)
            data[i] = char(random.bounded(256));
    } else {
        // Text: compresses about three to one.
        QRandomGenerator random(777);
        static const char* words[] = {"fifteen", "two", "crib", "peg", "nobs", "run", "of", "three", "flush",
                                      "deal", "cut", "go", "skunk", "hand", "box", "street"};
        while (data.size() < size) {
            data += words[random.bounded(16)];
            data += random.bounded(9) ? ' ' : '\n';
            if (random.bounded(5) == 0)
                data += QByteArray::number(random.bounded(100000));
        }
        data.truncate(size);
    }
    return data;
}

bool writeFile(const QString& path, const QByteArray& data, qint64 mtime = 0)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        return false;
    f.close();
    if (mtime) {
        struct utimbuf t{time_t(mtime), time_t(mtime)};
        return ::utime(QFile::encodeName(path).constData(), &t) == 0;
    }
    return true;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every file and folder under `root` with its content, to see that nothing
// appeared, vanished or changed.
QStringList tree(const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString rel = QDir(root).relativeFilePath(info.filePath());
        out << (info.isDir() ? rel + "/" : rel + "=" + readFile(info.filePath()).toHex().left(64));
    }
    out.sort();
    return out;
}

QStringList fileCalls(const QStringList& calls)
{
    QStringList out;
    for (const QString& c : calls) {
        if (c.contains("File"))
            out << c;
    }
    return out;
}

} // namespace

class TestFileTransfer : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PeerProcess> m_peer;
    std::unique_ptr<RecordingClientWindow> m_window;
    std::unique_ptr<FileClient> m_client;

    // Starts the script and logs the client in.
    void start(const QStringList& args, const QByteArray& directory, const QByteArray& localName = {})
    {
        m_peer = std::make_unique<PeerProcess>();
        const quint16 port = m_peer->start(QFINDTESTDATA("scripts/filetransfer.py"), args, 60);
        QVERIFY2(port, m_peer->errors().constData());
        m_window = std::make_unique<RecordingClientWindow>();
        m_client = std::make_unique<FileClient>(m_window.get());
        m_client->directory = directory;
        m_client->localName = localName;
        QCOMPARE(m_client->InitComm("tester", "secret", kEngineId, "127.0.0.1", port, "00AA11BB22CC", kFold), 0);
        QVERIFY2(pollUntil([&] { return m_client->m_nMyId == kOwn && m_client->m_nCurrentPermissions & 1; }),
                 m_peer->errors().constData());
    }

    bool pollUntil(const std::function<bool()>& done, int ms = kWaitMs)
    {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms || !m_peer->running())
                return done();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            m_client->PollComm();
            QThread::msleep(1);
        }
        return true;
    }

    bool windowHas(const QString& prefix) const
    {
        for (const QString& c : m_window->calls) {
            if (c.startsWith(prefix))
                return true;
        }
        return false;
    }

    // A marker through the server and back: once its answer is shown, the
    // client has handled everything the server sent before it, so anything
    // more the client would do about the transfer has shown.
    void roundTrip()
    {
        static uint32_t marks = 0;
        const QString answer = sendTestMark(*m_client, ++marks);
        QVERIFY2(pollUntil([&] { return windowHas(answer); }), m_peer->errors().constData());
    }

    // The client goes (goodbye); the script must have passed.
    void finish()
    {
        m_client.reset();
        QVERIFY2(m_peer->finished(kWaitMs), "the script did not end");
        QVERIFY2(m_peer->passed(), m_peer->errors().constData());
    }

    static void addFileRows()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("size");
        QTest::newRow("10 KB of text") << "text" << 10000;
        QTest::newRow("1 MB of zeros") << "zeros" << (1 << 20);
        QTest::newRow("200 KB of random bytes") << "random" << 200 * 1024;
    }

private slots:
    void init()
    {
        ZAN_CommDateOffset = 0;
        ZAN_CommTimeOffset = 0;
        ZAN_CommErrorNumber = 0;
    }

    void cleanup()
    {
        m_client.reset();
        m_window.reset();
        m_peer.reset();
    }

    // The member's file, asked for by request (0x116), offered (0x117) and
    // taken under the local name (0x118), replacing an older copy.
    void receivesFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("ownFolder"); // the role's own folder, not the test's
        QTest::newRow("10 KB of text") << "text" << 10000 << false << false;
        QTest::newRow("1 MB of zeros") << "zeros" << (1 << 20) << false << false;
        QTest::newRow("200 KB of random bytes") << "random" << 200 * 1024 << false << false;
        QTest::newRow("over an older copy") << "random" << 200 * 1024 << true << false;
        QTest::newRow("into the program's own folder") << "text" << 10000 << false << true;
    }

    void receivesFile()
    {
        QFETCH(QString, kind);
        QFETCH(int, size);
        QFETCH(bool, existing);
        QFETCH(bool, ownFolder);

        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QVERIFY(QDir(tmp.path()).mkpath("recv"));
        // The role's own folder is made when the first file comes.
        const QString transfers =
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Transfers");
        QVERIFY(QDir(transfers).removeRecursively());
        const QString recv = ownFolder ? transfers : tmp.filePath("recv");
        const QByteArray data = makeData(kind, size);
        QVERIFY(writeFile(tmp.filePath("source.bin"), data));
        if (existing)
            QVERIFY(writeFile(recv + "/saved.bin", "the older copy", 1400000000));

        const QString before = QDir::currentPath();
        start({"mode=fetch", "name=cards.bin", "local=saved.bin", "source=" + tmp.filePath("source.bin"),
               "mtime=" + QString::number(kMtime)},
              ownFolder ? QByteArray() : QFile::encodeName(recv + "/"));
        if (QTest::currentTestFailed())
            return;
        m_client->localName = "saved.bin";
        m_client->Snd_RequestFileFrom(9, kMember, "cards.bin", 3);
        const bool ended = pollUntil([&] {
            return windowHas("Msg_FileTransferComplete") || windowHas("Msg_FileTransferError");
        });
        roundTrip();
        QVERIFY2(ended, m_peer->errors().constData());
        // Nothing lands where the program happens to run.
        QVERIFY(!QFile::exists(before + "/saved.bin"));

        QCOMPARE(fileCalls(m_window->calls),
                 (QStringList{"Msg_FileTransferComplete(22136,saved.bin)",
                              QString("OnFileXferComplete(9,22136,0,0,cards.bin,saved.bin,a description,%1)")
                                  .arg(size)}));
        QVERIFY(readFile(recv + "/saved.bin") == data);
        QCOMPARE(QFileInfo(recv + "/saved.bin").lastModified().toSecsSinceEpoch(), kMtime);
        // No temporary file and no older copy is left beside it.
        QCOMPARE(QDir(recv).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"saved.bin"});
        QCOMPARE(m_client->m_pFileTransfer->Count(), 0);
        finish();
        // Random bytes came in several pieces, so they were put together.
        const QList<QJsonObject> sent = m_peer->notes("sent");
        QCOMPARE(sent.size(), 1);
        if (kind == "random")
            QVERIFY(sent[0].value("pieces").toArray().size() > 1);
    }

    // A file of ours, asked for by the member with command 26 (transfer id
    // 0: the server hears of it) or 0x118 (a transfer id of the window's).
    void sendsFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("withLocalName");
        for (bool local : {false, true}) {
            const char* how = local ? "asked by local name" : "asked plainly";
            QTest::addRow("10 KB of text, %s", how) << "text" << 10000 << local;
            QTest::addRow("1 MB of zeros, %s", how) << "zeros" << (1 << 20) << local;
            QTest::addRow("200 KB of random bytes, %s", how) << "random" << 200 * 1024 << local;
        }
        QTest::newRow("300 KB of text") << "text" << 300 * 1024 << false;
    }

    void sendsFile()
    {
        QFETCH(QString, kind);
        QFETCH(int, size);
        QFETCH(bool, withLocalName);

        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QVERIFY(QDir(tmp.path()).mkpath("send"));
        const QByteArray data = makeData(kind, size);
        QVERIFY(writeFile(tmp.filePath("send/deck.bin"), data, kMtime));
        QStringList args{"mode=" + QString(withLocalName ? "serve_as" : "serve"), "name=deck.bin",
                         "out=" + tmp.filePath("out.bin")};
        if (withLocalName)
            args << "local=deck-copy.bin" << "tid=5" << "value=8";
        start(args, QFile::encodeName(tmp.filePath("send") + "/"));
        if (QTest::currentTestFailed())
            return;
        // Until the member has the whole file (the server says so).
        const bool ended = pollUntil([&] {
            return windowHas("Msg_ShowMessageBox(received") || windowHas("Msg_FileTransferError");
        });
        roundTrip();
        QVERIFY2(ended, m_peer->errors().constData());
        QStringList expected{"Msg_FileTransferComplete(22136,deck.bin)"};
        if (withLocalName)
            expected << QString("OnFileXferComplete(5,22136,0,1,deck.bin,deck-copy.bin,a description,%1)").arg(size);
        QCOMPARE(fileCalls(m_window->calls), expected);
        QCOMPARE(m_client->m_pFileTransfer->Count(), 0);
        finish();
        if (QTest::currentTestFailed())
            return;

        QVERIFY(readFile(tmp.filePath("out.bin")) == data);
        const QList<QJsonObject> got = m_peer->notes("received");
        QCOMPARE(got.size(), 1);
        QCOMPARE(qint64(got[0].value("mtime").toDouble()), kMtime);
        const QJsonArray pieces = got[0].value("pieces").toArray();
        QVERIFY(!pieces.isEmpty());
        qint64 total = 0;
        for (int i = 0; i < pieces.size(); ++i) {
            const int compressed = pieces[i].toArray()[0].toInt();
            total += pieces[i].toArray()[1].toInt();
            QVERIFY2(compressed <= int(FileTransfer::kMaxPiece), qPrintable(QString::number(compressed)));
            // Every piece but the last fills a packet well.
            if (i + 1 < pieces.size())
                QVERIFY2(compressed >= int(FileTransfer::kMinCompressedPiece), qPrintable(QString::number(compressed)));
        }
        QCOMPARE(total, qint64(size));
        // What fits in one piece goes in one.
        if (kind == "zeros" || size == 10000)
            QCOMPARE(pieces.size(), 1);
    }

    // The connection drops in the middle of sending: the transfer waits,
    // moves to the new connection when it is granted as a reconnection and
    // the member gets the whole file.
    void sendingGoesOnAfterReconnection()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QVERIFY(QDir(tmp.path()).mkpath("send"));
        const QByteArray data = makeData("random", 3 << 20);
        QVERIFY(writeFile(tmp.filePath("send/deck.bin"), data, kMtime));
        LogCapture log;
        start({"mode=reconnect", "name=deck.bin", "out=" + tmp.filePath("out.bin")},
              QFile::encodeName(tmp.filePath("send") + "/"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(pollUntil([&] { return log.contains("Reconnecting"); }), m_peer->errors().constData());
        // Still sending when the connection went.
        QCOMPARE(fileCalls(m_window->calls), QStringList());
        QVERIFY2(pollUntil(
                     [&] { return windowHas("Msg_ShowMessageBox(received") || windowHas("Msg_FileTransferError"); },
                     60000),
                 m_peer->errors().constData());
        roundTrip();
        QCOMPARE(fileCalls(m_window->calls), QStringList{"Msg_FileTransferComplete(22136,deck.bin)"});
        QCOMPARE(m_client->m_pFileTransfer->Count(), 0);
        finish();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(readFile(tmp.filePath("out.bin")) == data);
        QCOMPARE(m_peer->notes("received").size(), 1);
        QCOMPARE(qint64(m_peer->notes("received")[0].value("mtime").toDouble()), kMtime);
    }

    // A requested file whose pieces are wrong: refused (7, reason 26), no
    // temporary file left, the existing copy untouched.
    void refusesFaultyPieces_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason"); // what the log says was wrong
        const QString unpack = "does not unpack to its";
        QTest::newRow("corrupted compressed bytes") << "corrupt" << unpack;
        QTest::newRow("unpacks to less than stated") << "short" << unpack;
        QTest::newRow("unpacks to more than stated") << "long" << unpack;
        QTest::newRow("first piece does not start at 0") << "gap" << "a place that does not follow";
        QTest::newRow("longer than the file") << "overlong" << "a length beyond what remains";
        // Refused before a buffer of that size is asked for.
        QTest::newRow("4 GB claimed by a few bytes") << "huge" << "a length its compressed bytes cannot hold";
        QTest::newRow("a stretch missing before the last piece") << "missing" << "a place that does not follow";
        QTest::newRow("size changes between pieces") << "resized" << "a file size that changed";
    }

    void refusesFaultyPieces()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QVERIFY(QDir(tmp.path()).mkpath("recv"));
        const QString recv = tmp.filePath("recv");
        QVERIFY(writeFile(recv + "/keep.txt", "old content", 1400000000));
        QVERIFY(writeFile(tmp.filePath("source.bin"), makeData("text", 50000)));
        start({"mode=refuse", "name=keep.txt", "fault=" + fault, "source=" + tmp.filePath("source.bin")},
              QFile::encodeName(recv + "/"));
        if (QTest::currentTestFailed())
            return;
        LogCapture log;
        QVERIFY(m_client->RequestFile(kMember, "keep.txt", nullptr, 0, nullptr, 0, m_client->FindUpstreamConn(-1)));
        // The temporary file exists while the transfer runs.
        QCOMPARE(QDir(recv).entryList(QDir::Files).size(), 2);
        QVERIFY2(pollUntil([&] { return windowHas("Msg_FileTransferError"); }), m_peer->errors().constData());
        roundTrip();
        QCOMPARE(fileCalls(m_window->calls), QStringList{"Msg_FileTransferError(0,keep.txt)"});
        QVERIFY2(log.contains("Refused a piece of file keep.txt from 0x5678: " + reason)
                     || log.contains("A piece of file keep.txt from 0x5678 " + reason),
                 qPrintable(log.all()));
        QCOMPARE(QDir(recv).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"keep.txt"});
        QCOMPARE(readFile(recv + "/keep.txt"), QByteArray("old content"));
        QCOMPARE(QFileInfo(recv + "/keep.txt").lastModified().toSecsSinceEpoch(), qint64(1400000000));
        QCOMPARE(m_client->m_pFileTransfer->Count(), 0);
        finish();
        QCOMPARE(m_peer->notes("refused").size(), 1);
    }

    // The member says our copy is current: with a copy here that is the
    // end of it, the copy untouched; without one nothing came, and the
    // transfer fails instead of reporting a file that is not there.
    void upToDate_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::newRow("a copy here") << true;
        QTest::newRow("no copy here") << false;
    }

    void upToDate()
    {
        QFETCH(bool, copy);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        if (copy)
            QVERIFY(writeFile(tmp.filePath("keep.txt"), "old content", 1400000000));
        start({"mode=uptodate", "name=keep.txt", QString("copy=%1").arg(copy ? 1 : 0)},
              QFile::encodeName(tmp.path() + "/"));
        if (QTest::currentTestFailed())
            return;
        LogCapture log;
        QVERIFY(m_client->RequestFile(kMember, "keep.txt", nullptr, 0, nullptr, 0, m_client->FindUpstreamConn(-1)));
        QVERIFY2(pollUntil([&] { return windowHas("Msg_FileTransferComplete") || windowHas("Msg_FileTransferError"); }),
                 m_peer->errors().constData());
        roundTrip();
        QCOMPARE(fileCalls(m_window->calls).value(0).section('(', 0, 0),
                 copy ? QStringLiteral("Msg_FileTransferComplete") : QStringLiteral("Msg_FileTransferError"));
        // The copy alone, as it was; or nothing at all.
        QCOMPARE(tree(tmp.path()),
                 copy ? QStringList{"keep.txt=" + QString::fromLatin1(QByteArray("old content").toHex())}
                      : QStringList());
        if (!copy)
            QVERIFY2(log.contains("said to be up to date, but there is no copy here"), qPrintable(log.all()));
        QCOMPARE(m_client->m_pFileTransfer->Count(), 0);
        finish();
        QCOMPARE(m_peer->notes("refused").size(), copy ? 0 : 1);
    }

    // A piece of a file nobody asked for: refused (7, reason 26) and
    // nothing is created.
    void refusesUnrequestedPiece()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        start({"mode=unrequested", "name=never.txt"}, QFile::encodeName(tmp.path() + "/"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(pollUntil([&] { return windowHas("Msg_FileTransferError"); }), m_peer->errors().constData());
        roundTrip();
        QCOMPARE(tree(tmp.path()), QStringList());
        QCOMPARE(m_client->m_pFileTransfer->Count(), 0);
        finish();
        QCOMPARE(m_peer->notes("refused").size(), 1);
    }

    // Names with a path in them, in a piece, an offer, both requests to
    // send, a request to offer and a delete: nothing is read, written or
    // deleted; the offer and the requests are refused as a failed transfer
    // is (command 7), the delete with its own answer, the pieces not at all.
    void refusesPathNames_data()
    {
        QTest::addColumn<QString>("bad");
        QTest::newRow("climbs out") << "../outside.txt";
        QTest::newRow("into a folder") << "sub/inner.txt";
        QTest::newRow("the parent itself") << "..";
        QTest::newRow("the folder itself") << ".";
        QTest::newRow("a Windows separator") << "sub\\inner.txt";
        QTest::newRow("an absolute path") << "/etc/hostname";
        QTest::newRow("too long") << QString(FileTransfer::kMaxNameLength + 1, 'n');
    }

    void refusesPathNames()
    {
        QFETCH(QString, bad);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        // Files where each name would lead, so that taking one would show.
        QVERIFY(QDir(tmp.path()).mkpath("box/sub"));
        QVERIFY(writeFile(tmp.filePath("outside.txt"), "outside"));
        QVERIFY(writeFile(tmp.filePath("box/sub/inner.txt"), "inner"));
        QVERIFY(writeFile(tmp.filePath("box/sub\\inner.txt"), "backslashed"));
        QVERIFY(writeFile(tmp.filePath("box/ok.txt"), "plain"));
        const QStringList before = tree(tmp.path());
        // The member's commands may come with the login grant.
        LogCapture log;
        // Offers would be taken: only the name may refuse them.
        start({"mode=names", "bad=" + bad}, QFile::encodeName(tmp.filePath("box") + "/"), "taken.txt");
        if (QTest::currentTestFailed())
            return;
        // The delete comes last of the member's commands.
        QVERIFY2(pollUntil([&] { return log.contains("Refused to delete"); }),
                 qPrintable(log.all() + m_peer->errors()));
        roundTrip();
        QCOMPARE(fileCalls(m_window->calls), QStringList());
        QCOMPARE(m_client->m_pFileTransfer->Count(), 0);
        QCOMPARE(tree(tmp.path()), before);
        finish();
        QCOMPARE(m_peer->notes("refused").size(), 1);
    }

    // Without a transfer directory a request and an offer of ours become
    // responses 1001 (flag 1 for the request, 0 for the offer); a member's
    // offer the user declines is answered 1002.
    void answersWithoutDirectory()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        start({"mode=responses", "name=x.bin"}, QFile::encodeName(tmp.path() + "/"));
        if (QTest::currentTestFailed())
            return;
        m_client->noDirectory = true;
        m_client->Snd_RequestFileFrom(9, kMember, "x.bin", 3);
        m_client->Snd_AskToSendFileTo(9, kMember, "x.bin", "a description", 1, 3);
        QVERIFY2(pollUntil([&] { return windowHas("Msg_ShowMessageBox(answered"); }), m_peer->errors().constData());
        QCOMPARE(fileCalls(m_window->calls), QStringList());
        QCOMPARE(m_client->m_pFileTransfer->Count(), 0);
        QCOMPARE(tree(tmp.path()), QStringList());
        finish();
        QCOMPARE(m_peer->notes("answered").size(), 1);
    }

    // The member leaves halfway (17 from the server): the transfer ends as
    // a failed one, its temporary file goes and the older copy stays.
    void transferEndsWhenMemberLeaves()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QVERIFY(QDir(tmp.path()).mkpath("recv"));
        const QString recv = tmp.filePath("recv");
        QVERIFY(writeFile(recv + "/keep.txt", "old content"));
        QVERIFY(writeFile(tmp.filePath("source.bin"), makeData("text", 50000)));
        start({"mode=exit", "name=keep.txt", "source=" + tmp.filePath("source.bin")}, QFile::encodeName(recv + "/"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(m_client->RequestFile(kMember, "keep.txt", nullptr, 0, nullptr, 0, m_client->FindUpstreamConn(-1)));
        QVERIFY2(pollUntil([&] { return windowHas("Msg_FileTransferError"); }), m_peer->errors().constData());
        roundTrip();
        QCOMPARE(fileCalls(m_window->calls), QStringList{"Msg_FileTransferError(0,keep.txt)"});
        QCOMPARE(QDir(recv).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"keep.txt"});
        QCOMPARE(readFile(recv + "/keep.txt"), QByteArray("old content"));
        QCOMPARE(m_client->m_pFileTransfer->Count(), 0);
        finish();
        QCOMPARE(m_peer->notes("refused").size(), 1);
    }

    // The member refuses a file it is being sent: sending stops and the
    // window hears of a failed sending transfer (bit 31).
    void sendingStopsWhenRefused()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QVERIFY(QDir(tmp.path()).mkpath("send"));
        const int size = 2 << 20;
        QVERIFY(writeFile(tmp.filePath("send/deck.bin"), makeData("random", size)));
        start({"mode=denied", "name=deck.bin"}, QFile::encodeName(tmp.filePath("send") + "/"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(pollUntil([&] { return windowHas("Msg_FileTransferError") || windowHas("Msg_FileTransferComplete"); }),
                 m_peer->errors().constData());
        roundTrip();
        QCOMPARE(fileCalls(m_window->calls), QStringList{"Msg_FileTransferError(2147483648,deck.bin)"});
        QCOMPARE(m_client->m_pFileTransfer->Count(), 0);
        finish();
        const QList<QJsonObject> stopped = m_peer->notes("stopped");
        QCOMPARE(stopped.size(), 1);
        // Far fewer pieces than the whole file needs.
        QVERIFY2(stopped[0].value("pieces").toInt() < size / int(FileTransfer::kMaxPiece),
                 qPrintable(QString::number(stopped[0].value("pieces").toInt())));
    }

    // ------------------------------------------------------------ no network

    // Pieces as the sender cuts them: each compressed piece within the
    // range (the last may be shorter), each a whole zlib stream holding the
    // bytes compress() would give, and together the whole file. After the
    // first, a piece is sized from the one before and compressed about once.
    void piecesFitTheirRange_data()
    {
        addFileRows();
        QTest::newRow("300 KB of text") << "text" << 300 * 1024;
        QTest::newRow("3 MB of text") << "text" << (3 << 20);
        QTest::newRow("3 MB of zeros") << "zeros" << (3 << 20);
        QTest::newRow("2 MB of random bytes") << "random" << (2 << 20);
        QTest::newRow("one byte") << "random" << 1;
    }

    void piecesFitTheirRange()
    {
        QFETCH(QString, kind);
        QFETCH(int, size);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QByteArray data = makeData(kind, size);
        QVERIFY(writeFile(tmp.filePath("f.bin"), data));
        RecordingClientWindow window;
        FileClient client(&window);
        client.directory = QFile::encodeName(tmp.path());
        QCOMPARE(client.Initialize(kEngineId, 1), 0);
        _Transfer_File* r = client.StartSendingFile(kMember, 0, "f.bin", nullptr, nullptr, &client.m_pConnections[0]);
        QVERIFY(r);
        QCOMPARE(r->size, uint32_t(size));
        QByteArray whole;
        QList<uint64_t> compressed;
        while (r->done < r->size) {
            const int got = client.m_pFileTransfer->XFer_ReadFileData(0);
            QVERIFY(got > 0);
            QCOMPARE(uint64_t(got), r->pieceLength);
            QCOMPARE(r->position, r->done);
            QByteArray piece(int(r->pieceLength), '\0');
            uLongf length = uLongf(r->pieceLength);
            QCOMPARE(uncompress(reinterpret_cast<Bytef*>(piece.data()), &length, r->compressedData,
                                uLong(r->compressedLength)),
                     Z_OK);
            QCOMPARE(uint64_t(length), r->pieceLength);
            QByteArray expected(int(compressBound(uLong(piece.size()))), '\0');
            uLongf expectedLength = uLongf(expected.size());
            QCOMPARE(compress(reinterpret_cast<Bytef*>(expected.data()), &expectedLength,
                              reinterpret_cast<const Bytef*>(piece.constData()), uLong(piece.size())),
                     Z_OK);
            expected.truncate(int(expectedLength));
            QVERIFY(QByteArray(reinterpret_cast<const char*>(r->compressedData), int(r->compressedLength))
                    == expected);
            whole += piece;
            compressed << r->compressedLength;
        }
        QVERIFY(whole == data);
        for (int i = 0; i < compressed.size(); ++i) {
            QVERIFY(compressed[i] <= FileTransfer::kMaxPiece);
            if (i + 1 < compressed.size())
                QVERIFY2(compressed[i] >= FileTransfer::kMinCompressedPiece,
                         qPrintable(QString::number(compressed[i])));
        }
        // What fits a packet goes in one piece, and so does a file that
        // compresses into one (a megabyte of zeros grows the first piece
        // to the whole file).
        if (size <= int(FileTransfer::kMaxPiece) || (kind == "zeros" && size <= (3 << 20)))
            QCOMPARE(compressed.size(), 1);
        // The first piece may take a few rounds to find its size; each
        // later one starts from its predecessor's ratio.
        QVERIFY2(r->compressions <= uint32_t(compressed.size()) + 2 + uint32_t(compressed.size()) / 10,
                 qPrintable(QStringLiteral("%1 compressions for %2 pieces").arg(r->compressions).arg(compressed.size())));
    }

    // A piece that compresses to more than a packet holds is shortened by
    // the excess and compressed again: the first piece of incompressible
    // bytes starts at the packet's size and comes out a little larger.
    void pieceTooLargeIsShortenedByTheExcess()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QByteArray data = makeData("random", 200 * 1024);
        QVERIFY(writeFile(tmp.filePath("f.bin"), data));
        RecordingClientWindow window;
        FileClient client(&window);
        client.directory = QFile::encodeName(tmp.path());
        QCOMPARE(client.Initialize(kEngineId, 1), 0);
        _Transfer_File* r = client.StartSendingFile(kMember, 0, "f.bin", nullptr, nullptr, &client.m_pConnections[0]);
        QVERIFY(r);

        const auto compressedSize = [&](int length) {
            QByteArray out(int(compressBound(uLong(length))), '\0');
            uLongf size = uLongf(out.size());
            compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
                     uLong(length));
            return uint64_t(size);
        };
        const int first = int(FileTransfer::kMaxPiece);
        const uint64_t excess = compressedSize(first) - FileTransfer::kMaxPiece;
        QVERIFY(excess > 0 && excess < 1000);
        const uint64_t shortened = FileTransfer::kMaxPiece - excess;
        QVERIFY(compressedSize(int(shortened)) <= FileTransfer::kMaxPiece);

        QCOMPARE(client.m_pFileTransfer->XFer_ReadFileData(0), int(shortened));
        QCOMPARE(r->pieceLength, shortened);
        QCOMPARE(r->compressedLength, compressedSize(int(shortened)));
        QCOMPARE(r->compressions, 2u);
        // The next piece is sized from this one's ratio and fits at once.
        QVERIFY(client.m_pFileTransfer->XFer_ReadFileData(0) > 0);
        QCOMPARE(r->compressions, 3u);
        QVERIFY(r->compressedLength >= FileTransfer::kMinCompressedPiece);
        QVERIFY(r->compressedLength <= FileTransfer::kMaxPiece);
    }

    // A connection held quiet by the server drops what it is given: the
    // piece is kept and sent once the connection takes it again, and the
    // transfer reports success only then.
    void pieceNotHandedOverIsKept_data()
    {
        addFileRows();
    }

    void pieceNotHandedOverIsKept()
    {
        QFETCH(QString, kind);
        QFETCH(int, size);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QVERIFY(writeFile(tmp.filePath("f.bin"), makeData(kind, size)));
        MemoryWire wire;
        RecordingClientWindow window;
        FileClient client(&window);
        client.directory = QFile::encodeName(tmp.path());
        QCOMPARE(client.Initialize(kEngineId, 1), 0);
        ZAN_Conn& slot = client.m_pConnections[0];
        slot.m_pSocket = new MemoryTransport(&wire);
        slot.m_nState = 9;
        slot.m_bUpstream = 1;
        slot.m_nPeerId = 0x90000000u;
        slot.m_bHold = 1;
        QVERIFY(client.StartSendingFile(kMember, 0, "f.bin", nullptr, nullptr, &slot));
        for (int i = 0; i < 5; ++i) {
            client.m_pFileTransfer->XFer_SendFiles();
            QCOMPARE(client.m_pFileTransfer->Count(), 1);
            QCOMPARE(client.m_pFileTransfer->At(0)->done, 0u);
            QCOMPARE(client.m_pFileTransfer->At(0)->position, 0u);
        }
        QCOMPARE(fileCalls(window.calls), QStringList());
        QVERIFY(wire.written.isEmpty());

        slot.m_bHold = 0;
        for (int i = 0; i < 100 && client.m_pFileTransfer->Count(); ++i)
            client.m_pFileTransfer->XFer_SendFiles();
        QCOMPARE(client.m_pFileTransfer->Count(), 0);
        QCOMPARE(fileCalls(window.calls), QStringList{"Msg_FileTransferComplete(22136,f.bin)"});
        // Every byte went, in pieces a packet each.
        QVERIFY(wire.written.size() > (kind == "random" ? size : 0));
    }

    // While the upstream connection is lost, pieces wait for the
    // reconnection: none piles up in its pending queue and its silence is
    // not lengthened.
    void lostConnectionTakesNoPieces()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QVERIFY(writeFile(tmp.filePath("f.bin"), makeData("random", 200 * 1024)));
        RecordingClientWindow window;
        FileClient client(&window);
        client.directory = QFile::encodeName(tmp.path());
        QCOMPARE(client.Initialize(kEngineId, 1), 0);
        ZAN_Conn& slot = client.m_pConnections[0];
        slot.m_nState = -2;
        slot.m_bUpstream = 1;
        slot.m_nPeerId = 0x90000000u;
        slot.m_nLastHeard = 1000;
        QVERIFY(client.StartSendingFile(kMember, 0, "f.bin", nullptr, nullptr, &slot));
        for (int i = 0; i < 5; ++i)
            client.m_pFileTransfer->XFer_SendFiles();
        QCOMPARE(slot.PendingPacketQueueSize(), 0);
        QCOMPARE(slot.m_nLastHeard, int64_t(1000));
        QCOMPARE(client.m_pFileTransfer->At(0)->done, 0u);
    }

    // A slot that forgets its peer tells the transfers: the one it ran
    // with that peer ends as a failed one; another peer's on the slot, and
    // the peer's on another slot, go on.
    void resetEndsTheTransferWithItsPeer_data()
    {
        QTest::addColumn<uint32_t>("peer");
        QTest::addColumn<int>("slot");
        QTest::addColumn<bool>("ended");
        QTest::newRow("the slot's peer") << kMember << 0 << true;
        QTest::newRow("another peer on the slot") << kMember + 1 << 0 << false;
        QTest::newRow("the slot's peer on another slot") << kMember << 1 << false;
    }

    void resetEndsTheTransferWithItsPeer()
    {
        QFETCH(uint32_t, peer);
        QFETCH(int, slot);
        QFETCH(bool, ended);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QVERIFY(writeFile(tmp.filePath("f.bin"), makeData("text", 5000)));
        RecordingClientWindow window;
        FileClient client(&window);
        client.directory = QFile::encodeName(tmp.path());
        QCOMPARE(client.Initialize(kEngineId, 2), 0);
        for (int i = 0; i < 2; ++i) {
            ZAN_Conn& c = client.m_pConnections[i];
            c.m_nState = ZAN_ConnState::Online;
            c.m_nPeerId = kMember;
        }
        QVERIFY(client.StartSendingFile(peer, 0, "f.bin", nullptr, nullptr, &client.m_pConnections[slot]));
        window.calls.clear();
        client.m_pConnections[0].Reset();
        QCOMPARE(client.m_pFileTransfer->Count(), ended ? 0 : 1);
        QCOMPARE(fileCalls(window.calls),
                 ended ? QStringList{"Msg_FileTransferError(2147483648,f.bin)"} : QStringList());
    }

    // Names taken from the other side.
    void plainNames_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<bool>("plain");
        QTest::newRow("plain") << QByteArray("deck.bin", 9) << true;
        QTest::newRow("hidden") << QByteArray(".rc", 4) << true;
        QTest::newRow("longest") << QByteArray(int(FileTransfer::kMaxNameLength), 'n').append('\0') << true;
        QTest::newRow("one too long") << QByteArray(int(FileTransfer::kMaxNameLength) + 1, 'n').append('\0') << false;
        QTest::newRow("empty") << QByteArray("", 1) << false;
        QTest::newRow("not terminated") << QByteArray("deck.bin") << false;
        QTest::newRow("NUL inside") << QByteArray("ok.txt\0../x\0", 12) << false;
        QTest::newRow("parent") << QByteArray("..", 3) << false;
        QTest::newRow("self") << QByteArray(".", 2) << false;
        QTest::newRow("slash") << QByteArray("a/b", 4) << false;
        QTest::newRow("backslash") << QByteArray("a\\b", 4) << false;
    }

    void plainNames()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(bool, plain);
        ZAN_Cmd command;
        const char* data = buffer.constData();
        const uint32_t size = uint32_t(buffer.size());
        command.m_nCommand = 27;
        QVERIFY(command.SetBuffers(1, &data, &size));
        const char* name = FileTransfer::PlainNameFromCommand(&command, 0);
        QCOMPARE(name != nullptr, plain);
        if (plain)
            QCOMPARE(QByteArray(name), buffer.left(buffer.size() - 1));
    }

    // Temporary names step the character before the extension through
    // 0-9 and A-Z, carrying into the one before it.
    void temporaryNamesStep()
    {
        FakeClock clock(1765500059); // a minute's last second
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QByteArray dir = QFile::encodeName(tmp.path() + "/");
        char first[260];
        QVERIFY(FileTransfer::GetTempFilename("deck.bin", first, sizeof first, dir.constData()));
        const QByteArray stem(first, int(std::strlen(first)) - 6); // without "59.bin"
        QVERIFY2(QByteArray(first).startsWith("deck-") && QByteArray(first).endsWith("59.bin"), first);
        QStringList names;
        for (int i = 0; i < 28; ++i) {
            char out[260];
            QVERIFY(FileTransfer::GetTempFilename("deck.bin", out, sizeof out, dir.constData()));
            names << QString::fromLatin1(out);
            QVERIFY(writeFile(tmp.path() + "/" + out, "x"));
        }
        QStringList expected{QString::fromLatin1(stem + "59.bin")};
        for (char c = 'A'; c <= 'Z'; ++c)
            expected << QString::fromLatin1(stem + "5" + c + ".bin");
        expected << QString::fromLatin1(stem + "60.bin");
        QCOMPARE(names, expected);
        char out[260];
        QVERIFY(!FileTransfer::GetTempFilename(nullptr, out, sizeof out, dir.constData()));
    }

    // With every temporary name taken, a receiving transfer does not start:
    // writing the real file instead would destroy it if the transfer failed.
    void noTemporaryNameLeavesTheFileAlone()
    {
        FakeClock clock(1765500059);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QVERIFY(writeFile(tmp.filePath("keep.txt"), "old content"));
        const QByteArray dir = QFile::encodeName(tmp.path() + "/");
        int taken = 0;
        char name[260];
        while (FileTransfer::GetTempFilename("keep.txt", name, sizeof name, dir.constData())) {
            QVERIFY(writeFile(tmp.path() + "/" + name, ""));
            QVERIFY(++taken < 5000);
        }
        RecordingClientWindow window;
        FileClient client(&window);
        client.directory = dir;
        QCOMPARE(client.Initialize(kEngineId, 1), 0);
        LogCapture log;
        QVERIFY(!client.m_pFileTransfer->InitializeNewFileTransfer(kMember, "keep.txt", false, 0, 0, nullptr, nullptr,
                                                                   &client.m_pConnections[0]));
        QCOMPARE(readFile(tmp.filePath("keep.txt")), QByteArray("old content"));
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files).size(), taken + 1);
        QCOMPARE(fileCalls(window.calls), QStringList{"Msg_FileTransferError(0,keep.txt)"});
    }

    // The swap: the new file takes the name, the former one the temporary
    // name; without a temporary file nothing changes.
    void swapKeepsFormerFile_data()
    {
        QTest::addColumn<bool>("target");
        QTest::addColumn<bool>("temporary");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("atTarget");
        QTest::addColumn<QByteArray>("atTemporary");
        QTest::newRow("both exist") << true << true << 1 << QByteArray("new") << QByteArray("old");
        QTest::newRow("no target yet") << false << true << 1 << QByteArray("new") << QByteArray("<missing>");
        QTest::newRow("temporary missing") << true << false << -1 << QByteArray("old") << QByteArray("<missing>");
    }

    void swapKeepsFormerFile()
    {
        QFETCH(bool, target);
        QFETCH(bool, temporary);
        QFETCH(int, result);
        QFETCH(QByteArray, atTarget);
        QFETCH(QByteArray, atTemporary);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        if (target)
            QVERIFY(writeFile(tmp.filePath("deck.bin"), "old"));
        if (temporary)
            QVERIFY(writeFile(tmp.filePath("deck-tmp.bin"), "new"));
        RecordingClientWindow window;
        FileClient client(&window);
        QCOMPARE(client.Initialize(kEngineId, 1), 0);
        const QByteArray t = QFile::encodeName(tmp.filePath("deck.bin"));
        const QByteArray p = QFile::encodeName(tmp.filePath("deck-tmp.bin"));
        {
            LogCapture log;
            QCOMPARE(client.m_pFileTransfer->SwapFilenames(t.constData(), p.constData()), result);
        }
        QCOMPARE(readFile(tmp.filePath("deck.bin")), atTarget);
        QCOMPARE(readFile(tmp.filePath("deck-tmp.bin")), atTemporary);
        // No backup is left behind.
        const int files = int(!atTarget.startsWith('<')) + int(!atTemporary.startsWith('<'));
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files).size(), files);
    }

    // A folder of the file's name is not an older copy: nothing moves.
    void swapLeavesAFolderAlone()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QVERIFY(QDir(tmp.path()).mkpath("deck.bin/inside"));
        QVERIFY(writeFile(tmp.filePath("deck-tmp.bin"), "new"));
        RecordingClientWindow window;
        FileClient client(&window);
        QCOMPARE(client.Initialize(kEngineId, 1), 0);
        const QByteArray t = QFile::encodeName(tmp.filePath("deck.bin"));
        const QByteArray p = QFile::encodeName(tmp.filePath("deck-tmp.bin"));
        LogCapture log;
        QCOMPARE(client.m_pFileTransfer->SwapFilenames(t.constData(), p.constData()), -1);
        QCOMPARE(tree(tmp.path()), (QStringList{"deck-tmp.bin=" + QByteArray("new").toHex(), "deck.bin/",
                                                "deck.bin/inside/"}));
    }
};

QTEST_GUILESS_MAIN(TestFileTransfer)
#include "tst_filetransfer.moc"
