// The window base and its protocol object: starting communications (the
// machine ids handed to the role), the poll timer, questions asked of the
// window with and without a protocol object, the emoticon table, and whole
// sessions against the scripted server on 127.0.0.1, where each report must
// reach the user the way the window base routes it: at once inside the poll,
// or as a queued event on a later turn of the event loop.

#include "buildconfig.h"
#include "qt_clientwindow.h"
#include "sessionwindow.h"
#include "zan_clientcomm.h"
#include "zan_lobbycomm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QAbstractEventDispatcher>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

constexpr int kWaitMs = 20000;

// A role that connects nowhere: it notes what the window hands to InitComm.
class NotingRole : public ZAN_ClientComm
{
public:
    explicit NotingRole(int result = 0)
        : ZAN_ClientComm(nullptr)
        , result(result)
    {
    }
    int InitComm(const char* nick, const char* password, uint32_t engineId, const char* host, uint16_t port,
                 const char* machineIdText, uint32_t machineIdFold) override
    {
        ++calls;
        args = QStringList{nick, password, QString::number(engineId), host, QString::number(port)};
        machineId = QByteArray(machineIdText);
        fold = machineIdFold;
        return result;
    }

    int result;
    int calls = 0;
    QStringList args;
    QByteArray machineId;
    uint32_t fold = 0;
};

// A role that writes down when it is deleted, and whether a poll was running.
template <class Role>
class LoggedRole : public Role
{
public:
    LoggedRole(SessionWindow* window)
        : Role(window)
        , window(window)
    {
    }
    ~LoggedRole() override { window->note("role deleted"); }

    SessionWindow* window;
};

// Counts every timer event the window receives.
class CountingWindow : public QT_ClientWindow
{
public:
    int timerEvents = 0;
    int pollTimerEvents = 0;

protected:
    void timerEvent(QTimerEvent* event) override
    {
        ++timerEvents;
        if (event->timerId() == pollTimerId)
            ++pollTimerEvents;
        QT_ClientWindow::timerEvent(event);
    }
};

QList<QTMessageDialog*> openDialogs()
{
    QList<QTMessageDialog*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = dynamic_cast<QTMessageDialog*>(w); d && d->isVisible())
            out.append(d);
    }
    return out;
}

// Presses Esc in the active modal box, as the user would.
void escapeModalBox()
{
    if (QWidget* modal = QApplication::activeModalWidget()) {
        QWidget* target = modal->focusWidget() ? modal->focusWidget() : modal;
        QTest::keyClick(target, Qt::Key_Escape);
    }
}

} // namespace

class TestClientWindow : public QObject
{
    Q_OBJECT

private:
    QProcess* m_peer = nullptr;
    QTemporaryDir* m_dir = nullptr;

    quint16 startPeer(const QString& scenario)
    {
        const QString peerDir = qEnvironmentVariable("ZAN_PEER_DIR");
        const QString python = qEnvironmentVariable("ZAN_PYTHON", "python3");
        const QString script = QFINDTESTDATA("scripts/window_session.py");
        if (peerDir.isEmpty() || script.isEmpty())
            return 0;
        m_peer->start(python, {peerDir + "/zanpeer_main.py", "--script", script, "--salt", ZAN_PACKET_SALT,
                               "--deadline", "40", "--record", m_dir->filePath("record.json"), "--arg",
                               "scenario=" + scenario});
        if (!m_peer->waitForStarted(5000))
            return 0;
        QElapsedTimer t;
        t.start();
        while (!m_peer->canReadLine() && t.elapsed() < kWaitMs)
            m_peer->waitForReadyRead(100);
        const QByteArray line = m_peer->readLine().trimmed();
        return line.startsWith("PORT ") ? quint16(line.mid(5).toUInt()) : 0;
    }

    bool peerPassed()
    {
        if (!QTest::qWaitFor([this] { return m_peer->state() == QProcess::NotRunning; }, kWaitMs))
            return false;
        return m_peer->exitStatus() == QProcess::NormalExit && m_peer->exitCode() == 0;
    }

    // The first note of the peer's record with this text; empty when none.
    QJsonObject peerNote(const QString& text) const
    {
        QFile file(m_dir->filePath("record.json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QJsonArray events = QJsonDocument::fromJson(file.readAll()).object().value("events").toArray();
        for (const QJsonValue& event : events) {
            const QJsonObject note = event.toObject();
            if (note.value("kind").toString() == "note" && note.value("text").toString() == text)
                return note;
        }
        return {};
    }

    // Index of the first log line starting with `prefix`, -1 when none.
    static int at(const QStringList& log, const QString& prefix)
    {
        for (int i = 0; i < log.size(); ++i) {
            if (log.at(i).startsWith(prefix))
                return i;
        }
        return -1;
    }

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init()
    {
        m_peer = new QProcess;
        m_dir = new QTemporaryDir;
    }

    void cleanup()
    {
        if (m_peer->state() != QProcess::NotRunning) {
            m_peer->kill();
            m_peer->waitForFinished(3000);
        }
        if (QTest::currentTestFailed())
            qWarning("peer said: %s", m_peer->readAllStandardError().constData());
        delete m_peer;
        delete m_dir;
        for (QTMessageDialog* d : openDialogs())
            delete d;
    }

    // ---------------------------------------------------------------- start

    void startHandsTheIdsToTheRole_data()
    {
        QTest::addColumn<QByteArray>("machineId"); // "<null>" for a null pointer
        QTest::addColumn<QByteArray>("serial");    // likewise
        QTest::addColumn<int>("initResult");
        QTest::addColumn<QByteArray>("expectedId");
        QTest::addColumn<uint32_t>("expectedFold");

        QTest::newRow("hardware address, two-byte serial")
            << QByteArray("00AA11BB22CC") << QByteArray("AB") << 0 << QByteArray("00AA11BB22CC") << 0x4241u;
        // The fifth byte lands at bit 0 again.
        QTest::newRow("five-byte serial wraps") << QByteArray("x") << QByteArray("ABCDE") << 0 << QByteArray("x")
                                                << 0x44434286u;
        // Bytes are signed: 0xFF counts as -1.
        QTest::newRow("byte 0xFF") << QByteArray("x") << QByteArray("\xFF") << 0 << QByteArray("x") << 0xFFFFFFFFu;
        QTest::newRow("no ids at all") << QByteArray("<null>") << QByteArray("<null>") << 0 << QByteArray("000111")
                                       << 0u;
        // Longer than the engine's buffer: cut to 271 characters, never written past.
        QTest::newRow("overlong machine id") << QByteArray(400, 'M') << QByteArray("") << 0 << QByteArray(271, 'M')
                                             << 0u;
        QTest::newRow("role refuses") << QByteArray("id") << QByteArray("S") << 7 << QByteArray("id") << 0x53u;
    }

    void startHandsTheIdsToTheRole()
    {
        QFETCH(QByteArray, machineId);
        QFETCH(QByteArray, serial);
        QFETCH(int, initResult);
        QFETCH(QByteArray, expectedId);
        QFETCH(uint32_t, expectedFold);

        QT_ClientWindow window;
        auto* role = new NotingRole(initResult);
        window.setClientComm(std::unique_ptr<ZAN_ClientComm>(role));
        const bool started = window.InitializeZANCommunications(
            "tester", "secret", 0x77, "example.invalid", 1999, machineId == "<null>" ? nullptr : machineId.constData(),
            serial == "<null>" ? nullptr : serial.constData());

        QCOMPARE(started, initResult == 0);
        QCOMPARE(window.initCommResult, initResult);
        QCOMPARE(role->calls, 1);
        QCOMPARE(role->args, (QStringList{"tester", "secret", "119", "example.invalid", "1999"}));
        QCOMPARE(role->machineId, expectedId);
        QCOMPARE(role->fold, expectedFold);
        // The timer runs whatever InitComm answered.
        QVERIFY(window.pollTimerId != 0);

        window.StopZANCommunications();
        QCOMPARE(window.pollTimerId, 0);
        QVERIFY(!window.clientComm());
    }

    void startWithoutRoleDoesNothing()
    {
        QT_ClientWindow window;
        QVERIFY(!window.InitializeZANCommunications("a", "b", 1, "h", 1, "id", "s"));
        QCOMPARE(window.pollTimerId, 0);
        window.StopZANCommunications(); // nothing to stop: no harm
        QCOMPARE(window.pollTimerId, 0);
    }

    // ---------------------------------------------------------------- timer

    void onlyThePollTimerPolls()
    {
        QT_ClientWindow window;
        auto* role = new NotingRole;
        window.setClientComm(std::unique_ptr<ZAN_ClientComm>(role));
        QVERIFY(window.InitializeZANCommunications("a", "b", 1, "h", 1, "id", "s"));
        // The first poll of a new second notes the second: a poll shows there.
        role->m_nLastPollSecond = 0xFFFFFFFF;

        QTimerEvent other(window.pollTimerId + 1000);
        QCoreApplication::sendEvent(&window, &other);
        QCOMPARE(role->m_nLastPollSecond, 0xFFFFFFFFu);

        QTimerEvent poll(window.pollTimerId);
        QCoreApplication::sendEvent(&window, &poll);
        QVERIFY(role->m_nLastPollSecond != 0xFFFFFFFFu);
        window.StopZANCommunications();

        // Without a protocol object the poll timer's event does nothing: the
        // stopped role is gone, and polling it would be a use after free that
        // the sanitizers report.
        QVERIFY(!window.clientComm());
        QTimerEvent stale(1);
        window.pollTimerId = 1;
        QCoreApplication::sendEvent(&window, &stale);
        window.pollTimerId = 0;
    }

    void pollsEvery200msWithOneTimer()
    {
        CountingWindow window;
        window.setClientComm(std::unique_ptr<ZAN_ClientComm>(new NotingRole));
        QVERIFY(window.InitializeZANCommunications("a", "b", 1, "h", 1, "id", "s"));
        // Starting again (a reconnect) must not leave the first timer running.
        QElapsedTimer clock;
        clock.start();
        // One timer of 200 ms takes at least 1.8 s for ten ticks (a busy
        // machine only makes it slower); two would take about one.
        QTRY_VERIFY_WITH_TIMEOUT(window.timerEvents >= 10, 20000);
        QVERIFY2(clock.elapsed() >= 1700, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(window.pollTimerEvents, window.timerEvents);
        QCOMPARE(QAbstractEventDispatcher::instance()->registeredTimers(&window).size(), 1);
        // Stopped: no timer of the window is left to tick.
        window.StopZANCommunications();
        QVERIFY(QAbstractEventDispatcher::instance()->registeredTimers(&window).isEmpty());
    }

    // ---------------------------------------------------------------- questions

    void questionsWithAndWithoutRole_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<uint32_t>("myId");
        QTest::addColumn<QList<uint32_t>>("blockers");
        QTest::addColumn<uint32_t>("asked");
        QTest::addColumn<uint32_t>("expectedId");
        QTest::addColumn<bool>("expectedBlocked");

        QTest::newRow("blocked by a listed member") << true << 42u << QList<uint32_t>{5, 9} << 9u << 42u << true;
        QTest::newRow("not listed") << true << 42u << QList<uint32_t>{5, 9} << 7u << 42u << false;
        QTest::newRow("empty list") << true << 42u << QList<uint32_t>{} << 0u << 42u << false;
        // After communications stopped the object is gone: nothing is read from it.
        QTest::newRow("stopped") << false << 42u << QList<uint32_t>{5, 9} << 9u << 0u << false;
    }

    void questionsWithAndWithoutRole()
    {
        QFETCH(bool, connected);
        QFETCH(uint32_t, myId);
        QFETCH(QList<uint32_t>, blockers);
        QFETCH(uint32_t, asked);
        QFETCH(uint32_t, expectedId);
        QFETCH(bool, expectedBlocked);

        QT_ClientWindow window;
        auto* role = new NotingRole;
        role->m_nMyId = myId;
        const QVector<uint32_t> ids = blockers.toVector();
        role->Set_Blockers(ids.size(), ids.isEmpty() ? nullptr : ids.constData());
        window.setClientComm(std::unique_ptr<ZAN_ClientComm>(role));
        if (!connected)
            window.StopZANCommunications();
        QCOMPARE(window.localUserId(), expectedId);
        QCOMPARE(window.AmIBeingBlockedBy(asked), expectedBlocked);
        window.StopZANCommunications();
    }

    // ---------------------------------------------------------------- options

    void optionWords_data()
    {
        QTest::addColumn<uint32_t>("colour");
        QTest::addColumn<QString>("sample");
        QTest::addColumn<uint32_t>("before");
        QTest::addColumn<uint32_t>("mask");
        QTest::addColumn<uint32_t>("values");
        QTest::addColumn<uint32_t>("after");

        QTest::newRow("red first") << 0x000A0B0Cu << "0C0B0A" << 0xF0u << 0x0Fu << 0x05u << 0xF5u;
        QTest::newRow("black, mask 0") << 0u << "000000" << 0xF0u << 0u << 0xFFu << 0xF0u;
        QTest::newRow("high byte ignored") << 0xFF00FF00u << "00FF00" << 0u << 0xFFFFFFFFu << 0x80000001u
                                           << 0x80000001u;
    }

    void optionWords()
    {
        QFETCH(uint32_t, colour);
        QFETCH(QString, sample);
        QFETCH(uint32_t, before);
        QFETCH(uint32_t, mask);
        QFETCH(uint32_t, values);
        QFETCH(uint32_t, after);

        QT_ClientWindow window;
        window.Rcv_SetChatOptions(colour, 0x213);
        QCOMPARE(window.getSampleTextColor(), sample);
        QCOMPARE(window.chatOptions, uint16_t(0x213));
        window.systemOptions = before;
        window.Rcv_SystemOptions(mask, values);
        QCOMPARE(window.systemOptions, after);
    }

    // What a window inherits for the operations it does not override, and
    // the chat font tables the settings pages and renderers index into.
    void inheritedAnswersAndTables()
    {
        struct Dialog : ZAN_TransferFileDlgCallback
        {
            void Close() override {}
        } dialog;

        QT_ClientWindow window;
        QVERIFY(!window.CheckFileChecksum("cards.png", 1, 2, 0));
        QCOMPARE(window.VerifyTransferFileDlg(&dialog), static_cast<ZAN_TransferFileDlgCallback*>(&dialog));
        QVERIFY(window.currentlyChatting());
        QVERIFY(window.getCurrentChatWindowIndex() == ChatIndexType(0, 0));
        window.Set_WindowText("Lobby \xe9");
        QCOMPARE(window.windowTitle(), QString("Lobby ") + QChar(0xE9));
        // A fresh window: nothing connected, no options, no box, no emoticons.
        QVERIFY(!window.clientComm());
        QCOMPARE(window.pollTimerId, 0);
        QCOMPARE(window.chatOptions, uint16_t(0));
        QCOMPARE(window.chatTextColor, 0u);
        QCOMPARE(window.systemOptions, 0u);
        QVERIFY(!window.connectingDialog);
        QVERIFY(window.iconMacroList.isEmpty());

        QCOMPARE(global_FontSizes, (QList<int>{8, 9, 10, 11, 12, 14, 18}));
        QCOMPARE(global_FontNames.size() + global_FontNames2.size(), 17); // font keys 0-16
        QCOMPARE(global_FontNames.first(), QString("Arial"));
        QCOMPARE(global_FontNames.last(), QString("Tempus Sans ITC"));
        QCOMPARE(global_FontNames2.first(), QString("Times New Roman"));
        QCOMPARE(global_FontNames2.last(), QString("Courier New"));
        QCOMPARE(global_FontStyles, (QStringList{"Regular", "Italic", "Bold", "Bold Italic"}));
    }

    void machineHelpers()
    {
        QT_ClientWindow window;
        char buffer[16];
        std::memset(buffer, 'z', sizeof buffer);
        QCOMPARE(window.GetMacID(buffer), 1);
        QCOMPARE(QByteArray(buffer), QByteArray("000111"));
        QCOMPARE(buffer[7], 'z'); // seven bytes written, no more
        QCOMPARE(window.GetDriveSerialNumber(), 0);

        QElapsedTimer t;
        t.start();
        QT_ClientWindow::qSleep(-5);
        QT_ClientWindow::qSleep(0);
        QVERIFY(t.elapsed() < 50);
        QT_ClientWindow::qSleep(1120);
        QVERIFY(t.elapsed() >= 1120);
    }

    // ---------------------------------------------------------------- emoticons

    void shippedEmoticonTable()
    {
        QFile file(":/text/iconInfo.txt");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray raw = file.readAll();
        QVERIFY(raw.endsWith("\r\n"));
        const QList<QByteArray> lines = raw.chopped(1).split('\n');
        QCOMPARE(lines.size(), 1969);
        QSet<QByteArray> codes;
        for (int i = 0; i < lines.size(); ++i) {
            const QByteArray& line = lines.at(i);
            QVERIFY2(line.endsWith('\r'), line.constData());
            const QList<QByteArray> parts = line.chopped(1).split(',');
            QCOMPARE(parts.size(), 2); // no comma in a code
            QCOMPARE(parts.at(0).toInt(), 10001 + i);
            QVERIFY(!parts.at(1).isEmpty());
            codes.insert(parts.at(1));
        }
        QCOMPARE(codes.size(), 1969);

        QT_ClientWindow window;
        window.iconMacroList.insert(":)", 5); // a code already there gets the table's number
        window.loadIconMacroList();
        QCOMPARE(window.iconMacroList.size(), 1969);
        QCOMPARE(window.iconMacroList.value(":)"), 10001);
        window.loadIconMacroList(); // not emptied first: still one entry per code
        QCOMPARE(window.iconMacroList.size(), 1969);
        QList<int> numbers = window.iconMacroList.values();
        std::sort(numbers.begin(), numbers.end());
        QCOMPARE(numbers.first(), 10001);
        QCOMPARE(numbers.last(), 11969);
        QCOMPARE(QSet<int>(numbers.begin(), numbers.end()).size(), 1969);

        // Every code is found in chat text by the tracker, which lower-cases the text.
        int position = 0;
        int length = 0;
        QCOMPARE(window.chatTracker.FindNextEmot("well :-D then", 0, &position, &length, &window),
                 window.iconMacroList.value(":-d"));
        QCOMPARE(position, 5);
        QCOMPARE(length, 3);
    }

    // ---------------------------------------------------------------- sessions

    void sessionReachesTheUser_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<bool>("lobbyRole");
        QTest::addColumn<QStringList>("expected"); // log prefixes, in order

        const QStringList start{"ShowConnectingDialog [loop]", "ReInitializeLobby [poll]",
                                "Set_WindowText(Orvane Games - Room 7) [poll]", "RemoveConnectingDialog [poll]"};
        QTest::newRow("grant, message, lobby initialised, disconnect")
            << "session" << false
            << start + QStringList{"Msg_ShowMessageBox(Tables close at noon|Message From: Sysop) [poll]",
                                   "event 1502(Tables close at noon|Message From: Sysop) [loop]",
                                   "Msg_LobbyInitialized [poll]",
                                   "event 1505 [loop]",
                                   "Msg_Disconnect(Server going down|Maintenance) [poll]",
                                   "RemoveConnectingDialog [poll]",
                                   "event 1503(Server going down|Maintenance) [loop]",
                                   "GotDisconnectMsg(Server going down|Maintenance) [loop]",
                                   "role deleted [loop]"};
        QTest::newRow("grant, close request")
            << "close" << true
            << start + QStringList{"Msg_NormalCloseWindow [poll]", "Rcv_SetPlayerLevel(2) [poll]", "event 1059 [loop]",
                                   "role deleted [loop]"};
    }

    void sessionReachesTheUser()
    {
        QFETCH(QString, scenario);
        QFETCH(bool, lobbyRole);
        QFETCH(QStringList, expected);
        const quint16 port = startPeer(scenario);
        QVERIFY2(port, m_peer->readAllStandardError().constData());

        SessionWindow window;
        window.show();
        if (lobbyRole)
            window.setClientComm(std::unique_ptr<ZAN_ClientComm>(new LoggedRole<ZAN_LobbyComm>(&window)));
        else
            window.setClientComm(std::unique_ptr<ZAN_ClientComm>(new LoggedRole<ZAN_ClientComm>(&window)));
        QVERIFY(window.InitializeZANCommunications("tester", "secret", 0x77, "127.0.0.1", port, "00AA11BB22CC",
                                                   "AB"));
        QVERIFY(window.connectingDialog);
        QCOMPARE(window.connectingDialog->textBox()->toPlainText(), QString("Connecting---"));

        // Only the window's own timer polls from here on.
        QVERIFY2(QTest::qWaitFor([&] { return !window.clientComm() && !window.isVisible(); }, kWaitMs),
                 qPrintable(window.log.join('\n')));
        // The protocol object is gone, so nothing more can be polled; what
        // it posted before going is delivered now, and a report too many
        // would show.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();

        // Heartbeats and other quiet reports are not logged; everything else is, in order.
        QCOMPARE(window.log, expected);
        QCOMPARE(window.windowTitle(), QString("Orvane Games - Room 7"));
        QVERIFY(!window.connectingDialog);
        QCOMPARE(window.pollTimerId, 0);
        if (scenario == "session") {
            // The message reached the user as a box.
            const QList<QTMessageDialog*> boxes = openDialogs();
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes.first()->textBox()->toPlainText(), QString("Tables close at noon"));
        }
        // The peer's end first, then all it wrote: a macro's arguments come in
        // the compiler's order.
        const bool passed = peerPassed();
        QVERIFY2(passed, m_peer->readAllStandardError().constData());

        // The server saw the ids the window was started with: the machine id
        // as given, the serial "AB" folded to 0x4241.
        const QJsonObject login = peerNote("login");
        QCOMPARE(login.value("machineId").toString(), QString("00AA11BB22CC"));
        QCOMPARE(login.value("fold").toDouble(), double(0x4241));
    }

    void modalBoxInsidePollHoldsThePoll()
    {
        const quint16 port = startPeer("modal");
        QVERIFY2(port, m_peer->readAllStandardError().constData());

        SessionWindow window;
        window.show();
        int depth = 0;
        int deepest = 0;
        bool allSent = false;
        int ticks = 0;
        window.onMessageBox = [&](const QString& text) {
            deepest = qMax(deepest, ++depth);
            if (text == "first") {
                // The box stays open until the server has sent its second
                // message and its disconnect (it says so on its output);
                // then ticks of the poll timer come while it is still open
                // (whatever dispatcher delivers them), and none may poll
                // the connection again.
                QElapsedTimer open;
                open.start();
                QTimer watch;
                connect(&watch, &QTimer::timeout, &window, [&] {
                    while (!allSent && m_peer->canReadLine())
                        allSent = m_peer->readLine().trimmed() == "SENT";
                    if (allSent && ticks < 5) {
                        QTimerEvent tick(window.pollTimerId);
                        QCoreApplication::sendEvent(&window, &tick);
                        ++ticks;
                    } else if (allSent || open.elapsed() > kWaitMs) {
                        watch.stop();
                        escapeModalBox();
                    }
                });
                watch.start(50);
                window.showMessageToUser(QTMessageError, "Error", text);
                window.note("modal box closed");
            }
            --depth;
        };
        window.setClientComm(std::unique_ptr<ZAN_ClientComm>(new LoggedRole<ZAN_ClientComm>(&window)));
        QVERIFY(window.InitializeZANCommunications("tester", "secret", 0x77, "127.0.0.1", port, "id", "s"));
        QVERIFY2(QTest::qWaitFor([&] { return !window.clientComm() && !window.isVisible(); }, kWaitMs),
                 qPrintable(window.log.join('\n')));

        QCOMPARE(deepest, 1);
        // Everything the server sent had come while the box was open, and
        // the poll timer ticked after that.
        QVERIFY(allSent);
        QCOMPARE(ticks, 5);
        const QStringList& log = window.log;
        const int first = at(log, "Msg_ShowMessageBox(first");
        const int closed = at(log, "modal box closed");
        const int second = at(log, "Msg_ShowMessageBox(second");
        const int gone = at(log, "Msg_Disconnect(bye|Going)");
        QVERIFY2(first >= 0 && first < closed && closed < second && second < gone, qPrintable(log.join('\n')));
        // The box ran its loop inside the poll: nothing else polled meanwhile.
        QCOMPARE(log.at(closed), QString("modal box closed [poll]"));
        // The peer's end first, then all it wrote: a macro's arguments come in
        // the compiler's order.
        const bool passed = peerPassed();
        QVERIFY2(passed, m_peer->readAllStandardError().constData());
    }

    void stopInsidePollDefersTheDelete()
    {
        const quint16 port = startPeer("stop");
        QVERIFY2(port, m_peer->readAllStandardError().constData());

        SessionWindow window;
        window.onMessageBox = [&](const QString& text) {
            if (text == "stop") {
                window.StopZANCommunications();
                window.note(QString("stopped: comm %1, timer %2")
                                .arg(window.clientComm() ? "kept" : "gone")
                                .arg(window.pollTimerId));
                // Asked of the window now, with no protocol object.
                window.note(QString("my id %1, blocked %2").arg(window.localUserId()).arg(window.AmIBeingBlockedBy(1)));
            }
        };
        window.setClientComm(std::unique_ptr<ZAN_ClientComm>(new LoggedRole<ZAN_ClientComm>(&window)));
        QVERIFY(window.InitializeZANCommunications("tester", "secret", 0x77, "127.0.0.1", port, "id", "s"));
        QVERIFY2(QTest::qWaitFor([&] { return at(window.log, "role deleted") >= 0; }, kWaitMs),
                 qPrintable(window.log.join('\n')));

        const QStringList& log = window.log;
        const int stop = at(log, "Msg_ShowMessageBox(stop");
        QVERIFY(stop >= 0);
        // The rest of the packet is still read by the role, which is deleted
        // only once its poll has returned.
        QCOMPARE(log.mid(stop), (QStringList{"Msg_ShowMessageBox(stop|Message From: Sysop) [poll]",
                                             "stopped: comm gone, timer 0 [poll]", "my id 0, blocked 0 [poll]",
                                             "Msg_ShowMessageBox(after|Message From: Sysop) [poll]",
                                             "role deleted [loop]"}));
        // The peer's end first, then all it wrote: a macro's arguments come in
        // the compiler's order.
        const bool passed = peerPassed();
        QVERIFY2(passed, m_peer->readAllStandardError().constData());
        // The two queued boxes are delivered later; the window stays open.
        QTRY_COMPARE_WITH_TIMEOUT(openDialogs().size(), 2, 5000);
    }
};

QTEST_MAIN(TestClientWindow)
#include "tst_clientwindow.moc"
