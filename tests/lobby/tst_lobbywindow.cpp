// The lobby window's life against the scripted lobby server: entering a room
// (visibly, invisibly after the member's answer, the room's kibitzing rule),
// a question left open for many heartbeats, game traffic reaching only its
// table's game in arrival order, timers that tick only into their own game,
// the close-down with games at two tables, and an entry given up without the
// room, which takes its "Connecting---" box with it and sleeps while it
// waits. Every modal question is answered by the test through the one modal
// service.

#include "peerprocess.h"
#include "recordinggame.h"
#include "recordingroot.h"
#include "unusedport.h"

#include "lobbylinks.h"
#include "boxanswers.h"
#include "modalboxes.h"
#include "zan_lobbycomm.h"
#include "zan_settings.h"
#include "zangamehost.h"
#include "zanimageprovider.h"
#include "zanmobilelobby.h"
#include "zantableindex.h"

#include <QApplication>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QtTest>

#include <ctime>

namespace {

constexpr uint32_t kMe = 0x1234;
constexpr uint32_t kWitness = 0x777;
constexpr uint32_t kMarker = 0x778;

// Waits for a state while the event loop runs, within a bound.
bool waitFor(const std::function<bool()>& done, int ms = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The "Connecting---" boxes on the screen.
QList<QTMessageDialog*> connectingBoxesShown()
{
    QList<QTMessageDialog*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // The dialog has no meta-object of its own.
        auto* box = dynamic_cast<QTMessageDialog*>(w);
        if (box && box->isVisible() && box->textBox()->toPlainText() == QLatin1String("Connecting---"))
            out << box;
    }
    return out;
}

// The processor time the whole process has used, in milliseconds.
double processorMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

} // namespace

// Answers every box as the test says, and notes what each box showed and
// whether a poll of the lobby's connection was on the stack when it opened.
class AnsweringBoxes : public MessageBoxAnswers
{
public:
    struct Shown
    {
        QString text;
        QString informative;
        QMessageBox::StandardButtons buttons;
        int defaultButton = 0;
        bool insidePoll = false;
        Qt::TextFormat format = Qt::AutoText;
    };

    ZANMobileLobby* lobby = nullptr;
    QList<Shown> shown;
    QList<int> answers;
    // Runs while the box is "open": the event loop goes on as in a real box.
    std::function<void()> whileOpen;

    int answerBox(QMessageBox& box) override
    {
        Shown s;
        s.text = box.text();
        s.informative = box.informativeText();
        s.buttons = box.standardButtons();
        s.defaultButton = box.defaultButton() ? int(box.standardButton(box.defaultButton())) : 0;
        s.insidePoll = lobby && lobby->isPolling();
        s.format = box.textFormat();
        shown.append(s);
        if (whileOpen) {
            auto open = std::move(whileOpen);
            whileOpen = nullptr;
            open();
        }
        return answers.isEmpty() ? int(QMessageBox::Ok) : answers.takeFirst();
    }
};

// The QML window as the lobby sees it: the recording root, with what the
// lobby held when its pages were closed.
class LobbyRoot : public RecordingRoot
{
public:
    ZANMobileLobby* lobby = nullptr;
    std::function<void()> onAlert;

protected:
    void noted(const QString& text, const Call& call) override
    {
        const bool connected = lobby && lobby->lobbyComm();
        if (call.name == QLatin1String("removeAllTableObjects"))
            RecordingRoot::noted(QStringLiteral("removeAllTableObjects(connected=%1,games=%2)")
                                     .arg(connected ? 1 : 0)
                                     .arg(lobby ? lobby->tableGames().tables().size() : -1),
                                 call);
        else if (call.name == QLatin1String("removeTournamentPage"))
            RecordingRoot::noted(QStringLiteral("removeTournamentPage(connected=%1)").arg(connected ? 1 : 0), call);
        else
            RecordingRoot::noted(text, call);
        if (call.name == QLatin1String("showAlertWindow") && onAlert)
            onAlert();
    }
};

class tst_LobbyWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void enterRoom_data();
    void enterRoom();
    void questionOpenForManyHeartbeats();
    void gamesTimersAndCloseDown();
    void serverMessageIsAPlainModalBox();
    void failedStartLeavesNothingToPoll();
    void loginEndsWhenCommunicationsStop();
    void roomEntryGivenUp_data();
    void roomEntryGivenUp();

private:
    // Starts the scripted server and logs the lobby in; false on failure.
    bool enter(PeerProcess& server, const QStringList& args);

    LobbyRoot* root = nullptr;
    ZANImageProvider* provider = nullptr;
    AnsweringBoxes* boxes = nullptr;
    ZANMobileLobby* lobby = nullptr;
    ZANTableIndex* model = nullptr;
    // The program's host, linked to this lobby as start-up links it.
    ZANGameHost* host = nullptr;
};

void tst_LobbyWindow::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"), "CTest sets the configuration folder");
}

void tst_LobbyWindow::init()
{
    root = new LobbyRoot;
    provider = new ZANImageProvider;
    provider->qmlRoot = root;
    zanImageProvider = provider;
    boxes = new AnsweringBoxes;
    setModalDialogs(boxes);
    lobby = new ZANMobileLobby;
    model = new ZANTableIndex(2);
    model->connectMobileLobby(lobby);
    lobby->setLobbyTables(model);
    lobby->setQMLInterface(root);
    lobby->setLobbyServerAddress(QStringLiteral("127.0.0.1"));
    provider->lobby = lobby;
    host = new ZANGameHost(provider, nullptr, lobbyLinks(*lobby));
    lobby->setGameHost(host);
    root->lobby = lobby;
    boxes->lobby = lobby;
}

void tst_LobbyWindow::cleanup()
{
    delete lobby;
    lobby = nullptr;
    delete host;
    host = nullptr;
    delete model;
    setModalDialogs(nullptr);
    delete boxes;
    zanImageProvider = nullptr;
    delete provider;
    delete root;
}

bool tst_LobbyWindow::enter(PeerProcess& server, const QStringList& args)
{
    const quint16 port = server.start(QFINDTESTDATA("scripts/lobby_window.py"), args, 90);
    if (!port) {
        qWarning("%s", server.errors().constData());
        return false;
    }
    settings.setUsername(QStringLiteral("tester"));
    settings.setPassword(QStringLiteral("secret"));
    settings.setPortToInit(port);
    if (!model->loginToLobby(QString()))
        return false;
    // The room's contents follow the member's entry: once they are all in
    // (and the window's queued answer has gone), the server has nothing more
    // to send unasked.
    if (!waitFor([this] { return lobby->lobbyInitialized; }))
        return false;
    QCoreApplication::sendPostedEvents(lobby);
    return true;
}

void tst_LobbyWindow::enterRoom_data()
{
    QTest::addColumn<uint>("perms");
    QTest::addColumn<QString>("parm");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("entry");
    QTest::addColumn<uint>("permsAfter");
    QTest::addColumn<bool>("kibitzing");

    QTest::newRow("no invisible bit: visible, no question")
        << 0x3FFFFFFFu << "-fast" << QList<int>{} << 0 << 0x00B << 0x3FFFFFFFu << true;
    QTest::newRow("invisible bit, answered No")
        << 0x7FFFFFFFu << "-fast" << QList<int>{int(QMessageBox::No)} << 1 << 0x00B << 0x7FFFFFFFu << true;
    QTest::newRow("invisible bit, answered Yes: restricted")
        << 0x7FFFFFFFu << "-fast" << QList<int>{int(QMessageBox::Yes)} << 1 << 0x00C << 0x7FFF73F1u << true;
    QTest::newRow("a room without kibitzing")
        << 0x3FFFFFFFu << "-fast -nokibitzing -x" << QList<int>{} << 0 << 0x00B << 0x3FFFFFFFu << false;
}

void tst_LobbyWindow::enterRoom()
{
    QFETCH(uint, perms);
    QFETCH(QString, parm);
    QFETCH(QList<int>, answers);
    QFETCH(int, questions);
    QFETCH(int, entry);
    QFETCH(uint, permsAfter);
    QFETCH(bool, kibitzing);

    boxes->answers = answers;
    PeerProcess server;
    QVERIFY(enter(server, {"scenario=enter", "perms=" + QString::number(perms), "parm=" + parm}));
    QVERIFY(lobby->loggedIn);
    QCOMPARE(boxes->shown.size(), questions);
    if (questions) {
        const AnsweringBoxes::Shown& q = boxes->shown.at(0);
        QCOMPARE(q.informative, QStringLiteral("Do you want to enter Invisibly?"));
        QCOMPARE(q.text, QStringLiteral("                   Enter Invisibly                   "));
        QCOMPARE(q.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(q.defaultButton, int(QMessageBox::Yes));
        QVERIFY2(!q.insidePoll, "the question waits until the poll has returned");
    }
    QCOMPARE(lobby->getMyPermits(), permsAfter);
    QCOMPARE(lobby->kibitzingAllowed, kibitzing);
    QCOMPARE(model->rowCount(), 12);
    QCOMPARE(GetLobbyType(), 0u); // a room of type 0

    // Stopping: the pages close while the room is still there, then the
    // connection goes and the accessor answers null at once.
    root->calls.clear();
    model->stopZANCommunications();
    QVERIFY(!lobby->lobbyComm());
    QCOMPARE(lobby->getMyPermits(), 0u);
    QCOMPARE(GetLobbyType(), 0u);
    QVERIFY(lobby->isLobbyModerated()); // no connection counts as moderated
    QVERIFY(!lobby->loggedIn);
    QCOMPARE(root->calls,
             (QStringList{"removeAllTableObjects(connected=1,games=0)", "removeTournamentPage(connected=1)"}));
    QVERIFY(server.finished(20000));
    QVERIFY2(server.passed(), server.errors().constData());
    QCOMPARE(server.notes("entered").size(), 1);
    QCOMPARE(server.notes("entered").at(0).value("number").toInt(), entry);
    QCOMPARE(server.notes("goodbye").size(), 1);
}

void tst_LobbyWindow::questionOpenForManyHeartbeats()
{
    // The server counts six heartbeats (one a second) while the question is
    // open, then reports a member: the box sees it arrive, so the connection
    // was polled all along, and never from inside a poll.
    boxes->answers = {int(QMessageBox::No)};
    boxes->whileOpen = [this] { QVERIFY(waitFor([this] { return model->inLobby(kWitness); }, 40000)); };
    PeerProcess server;
    QVERIFY(enter(server, {"scenario=hold"}));
    QCOMPARE(boxes->shown.size(), 1);
    QVERIFY(!boxes->shown.at(0).insidePoll);
    QVERIFY(lobby->lobbyComm());
    QVERIFY(lobby->loggedIn);
    model->stopZANCommunications();
    QVERIFY(server.finished(20000));
    QVERIFY2(server.passed(), server.errors().constData());
    QVERIFY(server.notes("heartbeats").value(0).value("count").toInt() >= 6);
    QCOMPARE(server.notes("entered").value(0).value("number").toInt(), 0x00B);
}

void tst_LobbyWindow::gamesTimersAndCloseDown()
{
    PeerProcess server;
    QVERIFY(enter(server, {"scenario=enter", "perms=" + QString::number(0x3FFFFFFF)}));

    QStringList log;
    QPointer<RecordingGame> three = new RecordingGame(&log, "g3");
    QPointer<RecordingGame> five = new RecordingGame(&log, "g5");
    lobby->setGamePointer(3, three);
    lobby->setGamePointer(5, five);
    QCOMPARE(three->tableNumber, 3);
    QCOMPARE(three->host(), static_cast<GameHost*>(host));

    // Timers: each game's ticks reach that game alone.
    three->StartTimer(103, 5);
    five->StartTimer(105, 5);
    QVERIFY(waitFor([&] { return log.contains("g3 OnTimerFired(103)") && log.contains("g5 OnTimerFired(105)"); }));
    for (const QString& line : qAsConst(log)) {
        if (line.contains("OnTimerFired"))
            QVERIFY2(line == "g3 OnTimerFired(103)" || line == "g5 OnTimerFired(105)", qPrintable(line));
    }

    // A detached game (no table) gets no tick, and its timer stops.
    RecordingGame detached(&log, "gd");
    detached.setHost(host);
    detached.StartTimer(109, 1);
    QVERIFY(waitFor([&] { return !detached.timers.value(109)->isActive(); }));
    QVERIFY(!log.join('\n').contains("gd "));

    // A game replaced at its table is let go, once what was queued for it
    // has reached it: timers stopped, deleted.
    QPointer<RecordingGame> fiveAgain = new RecordingGame(&log, "g5b");
    QPointer<ZANTimer> oldTimer = five->timers.value(105);
    lobby->setGamePointer(5, fiveAgain);
    QCoreApplication::sendPostedEvents(&lobby->tableGames());
    QVERIFY(!oldTimer->isActive());
    QCOMPARE(five->tableNumber, 0);
    // The program's event loop deletes it on its next turn; a test function
    // runs outside that loop and hands the deferred deletions over itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!five);
    QVERIFY(!oldTimer);
    three->StartTimer(103, 0);

    // Game traffic: table 3's first message opens a box. While it is open
    // the connection goes on (the marker member arrives), but no further
    // message reaches a game; afterwards they come in arrival order, and
    // the message for a table without a game is dropped.
    three->onGameMsg = [&](int msgId) {
        if (msgId == 31)
            three->MsgBox(QStringLiteral("below"), QStringLiteral("main"), 2);
    };
    int deliveredWhileOpen = -1;
    boxes->whileOpen = [&] {
        QVERIFY(waitFor([&] { return model->inLobby(kMarker); }));
        deliveredWhileOpen = log.filter("GetGameMsg").size();
    };
    lobby->lobbyComm()->Snd_Chat("games", 0);
    QVERIFY(waitFor([&] { return log.filter("GetGameMsg").size() == 3; }));
    QCOMPARE(boxes->shown.size(), 1);
    QVERIFY(!boxes->shown.at(0).insidePoll);
    QCOMPARE(boxes->shown.at(0).text, QStringLiteral("main"));
    QCOMPARE(boxes->shown.at(0).informative, QStringLiteral("below"));
    QCOMPARE(deliveredWhileOpen, 1);
    QCOMPARE(log.filter("GetGameMsg"), (QStringList{QStringLiteral("g3 GetGameMsg(%1,31,0,data31)").arg(kWitness),
                                                    QStringLiteral("g5b GetGameMsg(%1,51,0,data51)").arg(kWitness),
                                                    QStringLiteral("g3 GetGameMsg(%1,32,0,data32)").arg(kWitness)}));
    // A saved match reaches its game with the block as long as it came,
    // the command's last word beside it.
    QVERIFY(waitFor([&] { return log.filter("OnMatchRestore").size() == 2; }));
    QCOMPARE(log.filter("OnMatchRestore"), (QStringList{QStringLiteral("g3 OnMatchRestore(2,1,9,700,14,restored-block)"),
                                                        QStringLiteral("g3 OnMatchRestore(2,1,9,0,5,short)")}));
    // The store's answers to a match query reach the game, the answer that
    // nothing is kept included: without it the asking chair would wait for
    // ever to open a fresh match.
    QVERIFY(waitFor([&] { return log.filter("OnMatchQuery").size() == 2; }));
    QCOMPARE(log.filter("OnMatchQuery"), (QStringList{QStringLiteral("g3 OnMatchQuery(9,2,4097)"),
                                                      QStringLiteral("g3 OnMatchQuery(9,0,0)")}));

    // Close-down: both tables are left, both games deleted, and no tick
    // reaches anyone afterwards although the timers ran until then.
    three->StartTimer(103, 1);
    fiveAgain->StartTimer(106, 1);
    QVERIFY(waitFor([&] { return log.contains("g5b OnTimerFired(106)"); }));
    log.append("close-down");
    lobby->closeDownLobby();
    QVERIFY(lobby->tableGames().isEmpty());
    QVERIFY(!lobby->lobbyComm());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!three);
    QVERIFY(!fiveAgain);
    QCOMPARE(log.last(), QStringLiteral("close-down"));

    QVERIFY(server.finished(20000));
    QVERIFY2(server.passed(), server.errors().constData());
    QStringList leaves;
    for (const QJsonObject& request : server.notes("request")) {
        if (request.value("number").toInt() == 0x426) {
            const QJsonArray items = request.value("items").toArray();
            QCOMPARE(items.at(0).toString().toUInt(), kMe);
            leaves << items.at(1).toString();
        }
    }
    leaves.sort();
    QCOMPARE(leaves, (QStringList{"3", "5"}));
    QCOMPARE(server.notes("goodbye").size(), 1);
}

// A message from the server (here a moderator's, with markup in it) opens
// one modal box after the poll: its text as the main text, shown as written,
// "Message" below it, one OK button; no alert on the page.
void tst_LobbyWindow::serverMessageIsAPlainModalBox()
{
    PeerProcess server;
    QVERIFY(enter(server, {"scenario=enter", "perms=" + QString::number(0x3FFFFFFF)}));
    root->calls.clear();
    lobby->lobbyComm()->Snd_Chat("message", 0);
    QVERIFY(waitFor([&] { return model->inLobby(kMarker) && !boxes->shown.isEmpty(); }));
    QCOMPARE(boxes->shown.size(), 1);
    const AnsweringBoxes::Shown& box = boxes->shown.at(0);
    QCOMPARE(box.text, QStringLiteral("<b>Quiet</b> & <img src=\"http://127.0.0.1:9/x.png\">"));
    QCOMPARE(box.informative, QStringLiteral("Message"));
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(!box.insidePoll);
    QCOMPARE(box.format, Qt::PlainText);
    QCOMPARE(root->calls.filter("showAlertWindow"), QStringList());
    model->stopZANCommunications();
    QVERIFY(server.finished(20000));
    QVERIFY2(server.passed(), server.errors().constData());
}

void tst_LobbyWindow::failedStartLeavesNothingToPoll()
{
    // Room id 0 cannot be started: nothing is left half-open.
    QVERIFY(!lobby->InitializeZANCommunications("tester", "secret", 0, "127.0.0.1", 9));
    QVERIFY(!lobby->lobbyComm());
    QCOMPARE(lobby->pollTimerId, 0);
    QVERIFY(!lobby->loggedIn);
}

void tst_LobbyWindow::loginEndsWhenCommunicationsStop()
{
    // The room takes the entry but never reports the member, only a notice
    // (the server's message, a box): the page's "leave" (the stop) then
    // ends the wait, which answers false.
    boxes->whileOpen = [this] {
        QMetaObject::invokeMethod(model, &ZANTableIndex::stopZANCommunications, Qt::QueuedConnection);
    };
    PeerProcess server;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!enter(server, {"scenario=silent", "perms=" + QString::number(0x3FFFFFFF)}));
    QVERIFY(clock.elapsed() < ZANTableIndex::kRoomEntryWaitMs);
    QVERIFY(!lobby->lobbyComm());
    QVERIFY(!model->isLoggedIn());
    QVERIFY(server.finished(20000));
    QVERIFY2(server.passed(), server.errors().constData());
    QCOMPARE(server.notes("entered").size(), 1);
    QCOMPARE(server.notes("goodbye").size(), 1);
}

void tst_LobbyWindow::roomEntryGivenUp_data()
{
    QTest::addColumn<QString>("room");  // the room the member clicked
    QTest::addColumn<QString>("alert"); // "title|message" of the alert that tells him, if any
    QTest::addColumn<bool>("measured"); // the wait's processor time is measured

    const QString timeout = QStringLiteral("Server timeout|The room did not answer. Please try back later");
    QTest::newRow("nothing answers on the room's port") << "silent" << timeout << true;
    QTest::newRow("nothing listens on the room's port") << "closed" << timeout << true;
    QTest::newRow("the room refuses the login") << "refuse" << "Logging Out|Bad password" << false;
    QTest::newRow("the room drops the connection and goes") << "drop" << timeout << false;
    QTest::newRow("a new connection takes its place") << "replaced" << QString() << false;
}

// A room entry that ends without the room, in each of its ways: the
// "Connecting---" box goes with it (gone when the alert tells the member).
// A wait for a port that never answers lasts its whole bound and sleeps:
// the process's processor time is a small share of the wait.
void tst_LobbyWindow::roomEntryGivenUp()
{
    QFETCH(QString, room);
    QFETCH(QString, alert);
    QFETCH(bool, measured);

    // Long enough for the room's whole part on a loaded machine, short
    // enough for a test.
    constexpr int kBoundMs = 4000;
    model->setRoomEntryWait(kBoundMs);
    settings.setUsername(QStringLiteral("tester"));
    settings.setPassword(QStringLiteral("secret"));

    // A port that takes connections into its queue and never answers.
    QTcpServer silent;
    PeerProcess server;
    PeerProcess next;
    if (room == QLatin1String("silent") || room == QLatin1String("replaced")) {
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        silent.pauseAccepting();
        settings.setPortToInit(silent.serverPort());
    } else if (room == QLatin1String("closed")) {
        const quint16 port = unusedLocalPort();
        QVERIFY(port);
        settings.setPortToInit(port);
    } else {
        const quint16 port = server.start(QFINDTESTDATA("scripts/lobby_room.py"), {"scenario=" + room}, 60);
        QVERIFY2(port, server.errors().constData());
        settings.setPortToInit(port);
    }

    // The boxes the entry shows once its wait has begun, and how many
    // showed when the alert came.
    QList<QPointer<QTMessageDialog>> boxes;
    quint16 nextPort = 0;
    if (room == QLatin1String("replaced")) {
        nextPort = next.start(QFINDTESTDATA("scripts/lobby_room.py"), {"scenario=hold"}, 60);
        QVERIFY2(nextPort, next.errors().constData());
    }
    // The wait's processor time and length, from its first pass.
    QElapsedTimer wall;
    double cpuBefore = 0;
    QMetaObject::invokeMethod(
        lobby,
        [&] {
            wall.start();
            cpuBefore = processorMs();
            for (QTMessageDialog* box : connectingBoxesShown())
                boxes << box;
            // Another room is entered while this one has not answered.
            if (nextPort)
                lobby->InitializeZANCommunications("tester", "secret", 2, "127.0.0.1", nextPort);
        },
        Qt::QueuedConnection);
    int boxesAtAlert = -1;
    root->onAlert = [&] { boxesAtAlert = connectingBoxesShown().size(); };

    QVERIFY(!model->loginToLobby(QString()));
    const double cpu = processorMs() - cpuBefore;
    const qint64 waited = wall.elapsed();

    QVERIFY2(!boxes.isEmpty(), "the entry showed its box");
    QCOMPARE(root->alerts, alert.isEmpty() ? QStringList() : QStringList{alert});
    if (!alert.isEmpty())
        QCOMPARE(boxesAtAlert, 0);
    // What the queue still holds for the window (the refusal's disconnect)
    // is handled; then no box of the given-up entry is on the screen.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    for (const QPointer<QTMessageDialog>& box : boxes)
        QVERIFY2(!box || !box->isVisible(), "the given-up entry's box is still on the screen");
    if (room == QLatin1String("replaced")) {
        // The new connection shows a box of its own until its room answers.
        QVERIFY(lobby->lobbyComm());
        const QList<QTMessageDialog*> shown = connectingBoxesShown();
        QCOMPARE(shown.size(), 1);
        QVERIFY(!boxes.contains(shown.first()));
        QVERIFY(waitFor([&] { return next.told("held") && connectingBoxesShown().isEmpty(); }));
        lobby->StopZANCommunications();
        QVERIFY(next.finished(20000));
        QVERIFY2(next.passed(), next.errors().constData());
    } else {
        QVERIFY(connectingBoxesShown().isEmpty());
        QVERIFY(!lobby->lobbyComm());
    }
    if (measured) {
        QVERIFY2(waited >= kBoundMs / 2, qPrintable(QString::number(waited)));
        // A wait that sleeps between events uses a few per cent of a
        // processor (the poll every 200 ms, under the sanitizers); one that
        // spins uses one whole processor, or all a busy machine gives it.
        const double share = cpu / double(waited);
        qInfo("processor time %.0f ms in a wait of %lld ms: %.1f%%", cpu, waited, 100 * share);
        QVERIFY2(share < 0.25, qPrintable(QStringLiteral("%1 ms of processor time in %2 ms").arg(cpu).arg(waited)));
    }
    if (room == QLatin1String("refuse") || room == QLatin1String("drop")) {
        QVERIFY(server.finished(20000));
        QVERIFY2(server.passed(), server.errors().constData());
    }
}

QTEST_MAIN(tst_LobbyWindow)
#include "tst_lobbywindow.moc"
