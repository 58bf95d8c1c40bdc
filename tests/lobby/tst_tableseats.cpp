// Seats, clicks and table games against the scripted room: the seat-click
// decisions with their exact refusals, the computer-player question, the
// boot vote, the time-out countdown, and whole watch, start and leave flows
// whose echoes create, open, detach and let go of the table's game in order.
//
// The room (scripts/lobby_tables.py) takes orders as room chat lines: it
// sends the events a test asks for, then a marker member whose name lists
// the requests the client sent since the previous marker.

#include "peerprocess.h"
#include "recordinggame.h"
#include "recordingroot.h"

#include "lobbylinks.h"
#include "boxanswers.h"
#include "modalboxes.h"
#include "qtmessagedialog.h"
#include "zan_lobbycomm.h"
#include "zan_settings.h"
#include "zanimageprovider.h"
#include "zanmobilelobby.h"
#include "zantableindex.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTextCodec>
#include <QtTest>

#include <memory>

namespace {

constexpr uint32_t kMe = 0x1234; // 4660, the id the room gives the member
constexpr unsigned long kMarkBase = 0x7F000000ul;
constexpr quint64 kBot = 0x80000000u;
// Every right but entering invisibly; and the same without the staff bit.
constexpr uint32_t kStaffPerms = 0x3FFFFFFFu;
constexpr uint32_t kMemberPerms = 0x3FFFFBFFu;
constexpr int kTable = 3;

bool waitFor(const std::function<bool()>& done, int ms = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// One event of the room as JSON for the script.
QJsonObject roomEvent(int number, const char* sig, const QJsonArray& items, quint32 sender = 0x90000000u)
{
    return {{"number", number}, {"sig", sig}, {"items", items}, {"sender", double(sender)}};
}

struct SeatSetup
{
    quint64 id = 0;
    int state = 0;
    int options = 0;
    bool watchedByMe = false;
};

} // namespace

Q_DECLARE_METATYPE(SeatSetup)
Q_DECLARE_METATYPE(QList<SeatSetup>)

class Boxes : public MessageBoxAnswers
{
public:
    QStringList shown; // "title|text|informative|kind of buttons"
    QList<int> answers;
    std::function<void()> whileOpen;

    int answerBox(QMessageBox& box) override
    {
        shown << box.windowTitle() + '|' + box.text() + '|' + box.informativeText();
        if (whileOpen) {
            auto open = std::move(whileOpen);
            whileOpen = nullptr;
            open();
        }
        return answers.isEmpty() ? int(QMessageBox::Ok) : answers.takeFirst();
    }
};

// The QML window: the recording root, its table pages' log with whether
// the table's game was registered when its page was made, and of the table
// lines only the joins and leaves, by their words.
class PageRoot : public RecordingRoot
{
public:
    ZANMobileLobby* lobby = nullptr;

protected:
    void logged(const QString& line, const Call& call) override
    {
        if (call.name == QLatin1String("createTableObject")) {
            TarrowGame* game = lobby ? lobby->tableGames().game(call.args.value(2).toInt()) : nullptr;
            RecordingRoot::logged(QStringLiteral("%1 registered=%2 tableNumber=%3")
                                      .arg(line)
                                      .arg(game ? 1 : 0)
                                      .arg(game ? game->tableNumber : -1),
                                  call);
        } else if (call.name == QLatin1String("addTextToTable")) {
            const QString text = call.args.value(1).toString();
            for (const char* words : {"has joined the game", "has started kibbitzing", "has left the game",
                                      "has stopped kibbitzing"}) {
                if (text.contains(QLatin1String(words)))
                    RecordingRoot::logged(
                        QStringLiteral("line(%1) %2").arg(call.args.value(0).toInt()).arg(QLatin1String(words)), call);
            }
        } else {
            RecordingRoot::logged(line, call);
        }
    }
};

// A game that sets its canvas size as it starts, as the module does.
class SizingGame : public RecordingGame
{
public:
    using RecordingGame::RecordingGame;
    void InitializeGame(int userId, char* nick, int seat, int humans, int table) override
    {
        RecordingGame::InitializeGame(userId, nick, seat, humans, table);
        SetGameSize(400, 300);
    }
};

class tst_TableSeats : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void seatClicks_data();
    void seatClicks();
    void tableLeftWhileAsking();
    void exitGameIsALeaveClick_data();
    void exitGameIsALeaveClick();
    void bootVotes_data();
    void bootVotes();
    void bootRequestAsked();
    void timeouts_data();
    void timeouts();
    void watchFlow();
    void leaveOfOneTheTableNeverPlaced_data();
    void leaveOfOneTheTableNeverPlaced();
    void startAndLeaveFlow();
    void partnerLeavesRunningGame();
    void lastMoveAndLeaveInOnePoll();
    void trafficReachesTheGameItWasMeantFor();
    void namesReachTheGameAsUtf8();
    void startAnnouncements_data();
    void startAnnouncements();

private:
    // A session with the room on these terms, reused while they hold.
    bool session(uint32_t perms, const QString& parm = QStringLiteral("-fast"), bool echo = false, int seats = 2,
                 int idleMinutes = 0);
    void endSession();
    // Sends the events (with `together`, all in one packet, so they come
    // in one poll), then waits for the marker: the requests the client sent
    // before it, "-" for none.
    QString order(const QJsonArray& events = QJsonArray(), bool together = false);
    void member(unsigned long id, const char* nick);
    void place(int table, const QList<SeatSetup>& seats);
    // What the member was told: the page's alerts (title|text), then the
    // window's open message boxes ("box:" text), which are closed.
    QStringList told();

    PeerProcess* server = nullptr;
    QString sessionKey;
    int mark = 0;
    QStringList log;
    int games = 0;
    PageRoot* root = nullptr;
    ZANImageProvider* provider = nullptr;
    Boxes* boxes = nullptr;
    ZANMobileLobby* lobby = nullptr;
    ZANTableIndex* model = nullptr;
    std::unique_ptr<ZANGameHost> host;
};

void tst_TableSeats::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"), "CTest sets the configuration folder");
    qRegisterMetaType<QList<SeatSetup>>();
}

void tst_TableSeats::cleanupTestCase()
{
    endSession();
}

void tst_TableSeats::init()
{
    log.clear();
    if (root)
        root->alerts.clear();
    if (boxes) {
        boxes->shown.clear();
        boxes->answers.clear();
    }
}

bool tst_TableSeats::session(uint32_t perms, const QString& parm, bool echo, int seats, int idleMinutes)
{
    const QString key = QStringLiteral("%1 %2 %3 %4 %5").arg(perms).arg(parm).arg(echo).arg(seats).arg(idleMinutes);
    if (key == sessionKey && lobby && lobby->lobbyComm()) {
        model->clearAllTables();
        for (int t = 1; t <= model->maxNumTables(); ++t)
            model->setTableActive(t, false);
        return true;
    }
    endSession();
    root = new PageRoot;
    root->log = &log;
    provider = new ZANImageProvider;
    provider->qmlRoot = root;
    zanImageProvider = provider;
    boxes = new Boxes;
    setModalDialogs(boxes);
    lobby = new ZANMobileLobby;
    lobby->setGameFactory([this](const char* parameters) {
        log << QStringLiteral("create(%1)").arg(QString::fromLatin1(parameters));
        return new SizingGame(&log, QStringLiteral("g%1").arg(++games));
    });
    model = new ZANTableIndex(seats);
    model->connectMobileLobby(lobby);
    lobby->setLobbyTables(model);
    lobby->setQMLInterface(root);
    lobby->setLobbyServerAddress(QStringLiteral("127.0.0.1"));
    lobby->setMinPlayersToStart(2);
    lobby->setMinPlayersToContinue(2);
    provider->lobby = lobby;
    root->lobby = lobby;
    // The program's host, as start-up makes it: the canvas size reaches the page.
    host.reset(new ZANGameHost(provider, nullptr, lobbyLinks(*lobby)));
    lobby->setGameHost(host.get());
    server = new PeerProcess;
    const quint16 port = server->start(QFINDTESTDATA("scripts/lobby_tables.py"),
                                       {"perms=" + QString::number(perms), "parm=" + parm,
                                        QStringLiteral("echo=%1").arg(echo ? 1 : 0),
                                        QStringLiteral("idle=%1").arg(idleMinutes)},
                                       600);
    if (!port) {
        qWarning("%s", server->errors().constData());
        return false;
    }
    settings.setUsername(QStringLiteral("tester"));
    settings.setPassword(QStringLiteral("secret"));
    settings.setPortToInit(port);
    if (!model->loginToLobby(QString()) || !waitFor([this] { return lobby->lobbyInitialized; }))
        return false;
    sessionKey = key;
    mark = 0;
    member(501, "ann");
    member(502, "bob");
    member(503, "cid");
    member(510, "a<b&c");
    return true;
}

void tst_TableSeats::endSession()
{
    if (model)
        model->stopZANCommunications();
    if (server) {
        server->finished(20000);
        delete server;
        server = nullptr;
    }
    delete lobby;
    lobby = nullptr;
    host.reset();
    delete model;
    model = nullptr;
    setModalDialogs(nullptr);
    delete boxes;
    boxes = nullptr;
    zanImageProvider = nullptr;
    delete provider;
    provider = nullptr;
    delete root;
    root = nullptr;
    sessionKey.clear();
    games = 0;
}

QString tst_TableSeats::order(const QJsonArray& events, bool together)
{
    const int n = ++mark;
    const QJsonObject wanted{{"events", events}, {"mark", n}, {"together", together}};
    const QByteArray text = QJsonDocument(wanted).toJson(QJsonDocument::Compact);
    if (!lobby->lobbyComm())
        return QStringLiteral("no connection");
    lobby->lobbyComm()->Snd_Chat(text.constData(), 0);
    const unsigned long id = kMarkBase + unsigned(n);
    // A room that ended is not waited for.
    waitFor([&] { return model->inLobby(id) || !server->running(); });
    if (!model->inLobby(id))
        return QStringLiteral("no marker %1: %2").arg(n).arg(QString::fromLocal8Bit(server->errors()));
    return model->population().getLobbyPlayerNamebyUserid(id);
}

void tst_TableSeats::member(unsigned long id, const char* nick)
{
    model->population().addtoLobbyList(PlayerItem(id, nick, "", 16, 0, 3, 3, 0));
}

QStringList tst_TableSeats::told()
{
    QStringList out = root->alerts;
    root->alerts.clear();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = dynamic_cast<QTMessageDialog*>(widget);
        if (!box || !box->isVisible())
            continue;
        // The box shows no title: it is known by its look.
        out << QStringLiteral("box:") + box->textBox()->toPlainText();
        box->close(true);
    }
    return out;
}

void tst_TableSeats::place(int table, const QList<SeatSetup>& seats)
{
    Table* t = model->table(table);
    QVERIFY(t);
    for (int i = 0; i < seats.size() && i < t->seats.size(); ++i) {
        t->seats[i].userId = seats.at(i).id;
        t->seats[i].state = uint32_t(seats.at(i).state);
        t->seats[i].options = uint32_t(seats.at(i).options);
        if (seats.at(i).watchedByMe)
            t->seats[i].watchers.append(kMe);
    }
}

// ---- seat clicks

void tst_TableSeats::seatClicks_data()
{
    QTest::addColumn<bool>("staff");
    QTest::addColumn<QString>("parm");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QList<SeatSetup>>("seats");
    QTest::addColumn<int>("chair2");
    QTest::addColumn<QList<int>>("blockers");
    QTest::addColumn<int>("seat");
    QTest::addColumn<bool>("thumbsUp");
    QTest::addColumn<int>("answer"); // the computer-player question's answer, -1: not asked
    QTest::addColumn<QString>("requests");
    QTest::addColumn<QString>("alert");

    const QString fast = QStringLiteral("-fast");
    const QString noKib = QStringLiteral("-fast -nokibitzing");
    const SeatSetup empty;
    const SeatSetup ann{501, 0x20, 0, false};
    const SeatSetup annReady{501, 0x40, 0, false};
    const SeatSetup annNoKib{501, 0x40, 0x1, false};
    const SeatSetup annNoJoin{501, 0x40, 0x8, false};
    const SeatSetup bobReady{502, 0x41, 0, false};
    const SeatSetup meSeated1{kMe, 0x20, 0, false};
    const SeatSetup meSeated2{kMe, 0x21, 0, false};
    const SeatSetup meReady1{kMe, 0x40, 0, false};
    const SeatSetup annWatched{501, 0x20, 0, true};
    const SeatSetup markup{510, 0x20, 0, false};
    const SeatSetup markupReady{510, 0x40, 0, false};
    const SeatSetup bot{kBot, 0x41, 0, false};
    const QString none = QStringLiteral("-");
    const QString sitAt1 = QStringLiteral("425:4660,3,1");
    const QString sitAt2 = QStringLiteral("425:4660,3,2");
    const QString watch1 = QStringLiteral("425:4660,3,65535");
    const QString watch2 = QStringLiteral("425:4660,3,65534");
    const QString leave = QStringLiteral("426:4660,3");
    const QString notAllowed = QStringLiteral("Unable to Kibitz|Kibitzing a game in this lobby is not allowed.");
    const QString disabled =
        QStringLiteral("Unable to Kibitz|Kibitzing a game has been disabled by a player at the table.");
    const QString joinBlockedAnn =
        QStringLiteral("Blocked from Joining|You cannot join because you are being blocked by ann!");
    const QString kibBlockedAnn =
        QStringLiteral("Blocked from Kibitzing|You cannot kibitz because you are being blocked by ann!");
    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    const int cancel = QMessageBox::Cancel;

    // Idle tables.
    QTest::newRow("idle: sit in an empty seat")
        << false << fast << false << QList<SeatSetup>{empty, empty} << 1 << QList<int>{} << 1 << false << -1 << sitAt1
        << QString();
    QTest::newRow("idle: Start while seated in seat 2 (state 0x21) thumbs seat 2")
        << false << fast << false << QList<SeatSetup>{ann, meSeated2} << 1 << QList<int>{} << 1 << true << -1
        << QStringLiteral("427:4660,3,2") << QString();
    QTest::newRow("idle: seated, another seat")
        << false << fast << false << QList<SeatSetup>{meSeated1, empty} << 1 << QList<int>{} << 2 << false << -1 << none
        << QStringLiteral("Sit at Table|You are already seated at this table!");
    QTest::newRow("idle: an occupied seat")
        << false << fast << false << QList<SeatSetup>{ann, empty} << 1 << QList<int>{} << 1 << false << -1 << none
        << QStringLiteral("Sit at Table|You cannot kibbitz when a game has not started yet!");
    QTest::newRow("idle: a computer player's seat")
        << false << fast << false << QList<SeatSetup>{bot, empty} << 1 << QList<int>{} << 1 << false << -1 << none
        << QStringLiteral("Sit at Table|You cannot kibbitz when a game has not started yet!");
    QTest::newRow("idle: blocked by a named player")
        << false << fast << false << QList<SeatSetup>{ann, empty} << 1 << QList<int>{501} << 2 << false << -1 << none
        << joinBlockedAnn;
    QTest::newRow("idle: blocked by a player without a name")
        << false << fast << false << QList<SeatSetup>{{599, 0x20, 0, false}, empty} << 1 << QList<int>{599} << 2
        << false << -1 << none
        << QStringLiteral("Blocked from Joining|You cannot join because you are being blocked by someone at this table!");
    // The page's alert reads its text as markup: the name goes escaped.
    QTest::newRow("idle: blocked by a player whose name is markup")
        << false << fast << false << QList<SeatSetup>{markup, empty} << 1 << QList<int>{510} << 2 << false << -1 << none
        << QStringLiteral("Blocked from Joining|You cannot join because you are being blocked by a&lt;b&amp;c!");
    QTest::newRow("idle: a watcher's other clicks send nothing")
        << false << fast << false << QList<SeatSetup>{annWatched, empty} << 1 << QList<int>{} << 2 << false << -1
        << none << QString();
    QTest::newRow("idle: a leave click by a member not at the table")
        << false << fast << false << QList<SeatSetup>{ann, empty} << 1 << QList<int>{} << 0 << false << -1 << none
        << QString();
    QTest::newRow("idle: a seat beyond the table") << false << fast << false << QList<SeatSetup>{empty, empty} << 1
                                                   << QList<int>{} << 3 << false << -1 << none << QString();

    // Running games.
    QTest::newRow("running: the player clicks another seat")
        << false << fast << true << QList<SeatSetup>{meReady1, bobReady} << 1 << QList<int>{} << 2 << false << -1 << none
        << QString();
    QTest::newRow("running: watch a player") << false << fast << true << QList<SeatSetup>{annReady, bobReady} << 1
                                             << QList<int>{} << 1 << false << -1 << watch1 << QString();
    QTest::newRow("running: watch, a player forbids watchers")
        << false << fast << true << QList<SeatSetup>{annNoKib, bobReady} << 1 << QList<int>{} << 2 << false << -1 << none
        << disabled;
    QTest::newRow("running: watch, blocked") << false << fast << true << QList<SeatSetup>{annReady, bobReady} << 1
                                             << QList<int>{501} << 2 << false << -1 << none << kibBlockedAnn;
    QTest::newRow("running: watch, blocked by a player whose name is markup")
        << false << fast << true << QList<SeatSetup>{markupReady, bobReady} << 1 << QList<int>{510} << 2 << false << -1
        << none
        << QStringLiteral("Blocked from Kibitzing|You cannot kibitz because you are being blocked by a&lt;b&amp;c!");
    QTest::newRow("running: a chair set to 0 turns a sit into watching")
        << false << fast << true << QList<SeatSetup>{annReady, empty} << 0 << QList<int>{} << 2 << false << -1 << watch2
        << QString();
    QTest::newRow("running: an empty seat") << false << fast << true << QList<SeatSetup>{annReady, empty} << 1
                                            << QList<int>{} << 2 << false << -1 << sitAt2 << QString();
    // Refusals of these two are the table's own kind: a message box.
    QTest::newRow("running: an empty seat, watchers forbidden")
        << false << fast << true << QList<SeatSetup>{annNoKib, empty} << 1 << QList<int>{} << 2 << false << -1 << none
        << QStringLiteral("box:Kibitzing a game has been disabled by a player at the table.");
    QTest::newRow("running: an empty seat, blocked")
        << false << fast << true << QList<SeatSetup>{annReady, empty} << 1 << QList<int>{501} << 2 << false << -1
        << none << QStringLiteral("box:You cannot join because you are\nbeing blocked by ann!");
    QTest::newRow("running: an empty seat, blocked by a player whose name is markup")
        << false << fast << true << QList<SeatSetup>{markupReady, empty} << 1 << QList<int>{510} << 2 << false << -1
        << none << QStringLiteral("box:You cannot join because you are\nbeing blocked by a<b&c!");
    QTest::newRow("running: a seat beyond the table") << false << fast << true << QList<SeatSetup>{annReady, bobReady}
                                                      << 1 << QList<int>{} << 5 << false << -1 << none << QString();
    QTest::newRow("bot: Yes sits and starts") << false << fast << true << QList<SeatSetup>{annReady, bot} << 1
                                              << QList<int>{} << 2 << false << yes
                                              << QStringLiteral("425:4660,3,2|428:4660,3,2") << QString();
    QTest::newRow("bot: Yes, joining forbidden")
        << false << fast << true << QList<SeatSetup>{annNoJoin, bot} << 1 << QList<int>{} << 2 << false << yes << none
        << QStringLiteral("Unable to Sit|Joining a game has been disabled by a player at the table.");
    QTest::newRow("bot: No watches it") << false << fast << true << QList<SeatSetup>{annReady, bot} << 1
                                        << QList<int>{} << 2 << false << no << watch2 << QString();
    QTest::newRow("bot: No, watchers forbidden") << false << fast << true << QList<SeatSetup>{annNoKib, bot} << 1
                                                 << QList<int>{} << 2 << false << no << none << disabled;
    QTest::newRow("bot: Cancel") << false << fast << true << QList<SeatSetup>{annReady, bot} << 1 << QList<int>{} << 2
                                 << false << cancel << none << QString();
    QTest::newRow("bot: the box closed") << false << fast << true << QList<SeatSetup>{annReady, bot} << 1
                                         << QList<int>{} << 2 << false << int(QMessageBox::NoButton) << none
                                         << QString();

    // Leaves last: the connection holds back sits for a while after a
    // leave, as it should.
    QTest::newRow("idle: Start again after the echo (0x41) leaves")
        << false << fast << false << QList<SeatSetup>{meReady1, empty} << 1 << QList<int>{} << 1 << true << -1 << leave
        << QString();
    QTest::newRow("idle: seated, leave click") << false << fast << false << QList<SeatSetup>{meSeated1, empty} << 1
                                               << QList<int>{} << 0 << false << -1 << leave << QString();
    QTest::newRow("idle: a watcher leaves") << false << fast << false << QList<SeatSetup>{annWatched, empty} << 1
                                            << QList<int>{} << 0 << false << -1 << leave << QString();
    QTest::newRow("running: the player leaves") << false << fast << true << QList<SeatSetup>{annReady, meReady1} << 1
                                                << QList<int>{} << 0 << false << -1 << leave << QString();
    QTest::newRow("running: a watcher leaves") << false << fast << true
                                               << QList<SeatSetup>{{501, 0x40, 0, true}, bobReady} << 1 << QList<int>{}
                                               << 0 << false << -1 << leave << QString();

    // A room without watching.
    QTest::newRow("no-kibitzing room: watch") << false << noKib << true << QList<SeatSetup>{annReady, bobReady} << 1
                                              << QList<int>{} << 1 << false << -1 << none << notAllowed;
    QTest::newRow("no-kibitzing room: an empty seat of a running game")
        << false << noKib << true << QList<SeatSetup>{annReady, empty} << 1 << QList<int>{} << 2 << false << -1 << none
        << notAllowed;
    QTest::newRow("no-kibitzing room: bot, No") << false << noKib << true << QList<SeatSetup>{annReady, bot} << 1
                                                << QList<int>{} << 2 << false << no << none << notAllowed;
    QTest::newRow("no-kibitzing room: staff may not either")
        << true << noKib << true << QList<SeatSetup>{annReady, bobReady} << 1 << QList<int>{} << 1 << false << -1 << none
        << notAllowed;

    // Staff.
    QTest::newRow("staff: watch where players forbid it")
        << true << fast << true << QList<SeatSetup>{annNoKib, bobReady} << 1 << QList<int>{} << 1 << false << -1 << watch1
        << QString();
    QTest::newRow("staff: an empty seat where players forbid watchers")
        << true << fast << true << QList<SeatSetup>{annNoKib, empty} << 1 << QList<int>{} << 2 << false << -1 << sitAt2
        << QString();
    QTest::newRow("staff: bot, No, where players forbid watchers")
        << true << fast << true << QList<SeatSetup>{annNoKib, bot} << 1 << QList<int>{} << 2 << false << no << watch2
        << QString();
}

void tst_TableSeats::seatClicks()
{
    QFETCH(bool, staff);
    QFETCH(QString, parm);
    QFETCH(bool, active);
    QFETCH(QList<SeatSetup>, seats);
    QFETCH(int, chair2);
    QFETCH(QList<int>, blockers);
    QFETCH(int, seat);
    QFETCH(bool, thumbsUp);
    QFETCH(int, answer);
    QFETCH(QString, requests);
    QFETCH(QString, alert);

    QVERIFY(session(staff ? kStaffPerms : kMemberPerms, parm));
    QJsonArray blockerIds;
    for (int id : blockers)
        blockerIds.append(id);
    QJsonArray listItem;
    listItem.append(QJsonValue(blockerIds));
    QCOMPARE(order({roomEvent(0x867, "AL", listItem)}), QStringLiteral("-"));
    place(kTable, seats);
    model->setChairSetting(kTable, 2, chair2);
    model->setTableActive(kTable, active);
    if (answer >= 0)
        boxes->answers = {answer};
    const Table before = *model->table(kTable);

    model->cppSlot(kTable, seat, thumbsUp);

    QCOMPARE(order(), requests);
    QCOMPARE(told(), alert.isEmpty() ? QStringList() : QStringList{alert});
    if (answer >= 0) {
        QCOMPARE(boxes->shown,
                 QStringList{QStringLiteral("Sit At Table|Do you want to take over this BOT?\nYES = Sit and Take Over "
                                            "for Bot\nNO = Kibitz the Bot\nCANCEL = Don't do either|")});
    } else {
        QVERIFY(boxes->shown.isEmpty());
    }
    // A click changes nothing of the table: the room's echo does.
    const Table* after = model->table(kTable);
    for (int i = 0; i < before.seats.size(); ++i) {
        QCOMPARE(after->seats.at(i).userId, before.seats.at(i).userId);
        QCOMPARE(after->seats.at(i).state, before.seats.at(i).state);
        QCOMPARE(after->seats.at(i).watchers, before.seats.at(i).watchers);
    }
    QCOMPARE(after->active, before.active);
}

void tst_TableSeats::tableLeftWhileAsking()
{
    // While the question is open the room changes: first a player forbids
    // joining, which the answer then meets; then the room loses the table.
    QVERIFY(session(kMemberPerms));
    place(kTable, {{501, 0x40, 0, false}, {kBot, 0x41, 0, false}});
    model->setTableActive(kTable, true);
    boxes->answers = {QMessageBox::Yes};
    boxes->whileOpen = [this] { model->optionsChanged(501, kTable, 1, 0x8); };
    model->cppSlot(kTable, 2, false);
    QCOMPARE(order(), QStringLiteral("-"));
    QCOMPARE(root->alerts,
             QStringList{QStringLiteral("Unable to Sit|Joining a game has been disabled by a player at the table.")});

    root->alerts.clear();
    model->optionsChanged(501, kTable, 1, 0);
    boxes->answers = {QMessageBox::Yes};
    boxes->whileOpen = [this] { model->setupTableIndex(1, 2); };
    model->cppSlot(kTable, 2, false);
    QCOMPARE(order(), QStringLiteral("-"));
    QVERIFY(root->alerts.isEmpty());
    model->setupTableIndex(1, 12);
}

void tst_TableSeats::exitGameIsALeaveClick_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<QList<SeatSetup>>("seats");
    QTest::addColumn<QString>("requests");

    QTest::newRow("playing a running game") << true << QList<SeatSetup>{{501, 0x40, 0, false}, {kMe, 0x41, 0, false}}
                                            << QStringLiteral("426:4660,3");
    QTest::newRow("watching an idle table") << false << QList<SeatSetup>{{501, 0x20, 0, true}, {}}
                                            << QStringLiteral("426:4660,3");
    QTest::newRow("seated at an idle table") << false << QList<SeatSetup>{{kMe, 0x20, 0, false}, {}}
                                             << QStringLiteral("426:4660,3");
    QTest::newRow("not at the table") << true << QList<SeatSetup>{{501, 0x40, 0, false}, {502, 0x41, 0, false}}
                                      << QStringLiteral("-");
}

void tst_TableSeats::exitGameIsALeaveClick()
{
    QFETCH(bool, active);
    QFETCH(QList<SeatSetup>, seats);
    QFETCH(QString, requests);
    QVERIFY(session(kMemberPerms));
    place(kTable, seats);
    model->setTableActive(kTable, active);
    model->cppSlot(kTable, 0, false);
    QCOMPARE(order(), requests);
    lobby->exitGame(kTable);
    QCOMPARE(order(), requests);
    // Neither clears the table of a member not at it.
    QCOMPARE(model->useridAtTableSeat(kTable, 1), static_cast<unsigned long>(seats.at(0).id));
    QVERIFY(root->alerts.isEmpty());
}

// ---- boot votes

void tst_TableSeats::bootVotes_data()
{
    // Votes about the member (seat 1 of four; ann 2, bob 3, cid 4): from,
    // agree, request; then the vote mask and text.
    QTest::addColumn<QList<QList<int>>>("votes");
    QTest::addColumn<uint>("mask");
    QTest::addColumn<QString>("text");

    const uint opened = 0xFFFFFFFFu & ~(Table::voteBit(2) | Table::voteBit(3) | Table::voteBit(4));
    QTest::newRow("ann asks") << QList<QList<int>>{{501, 1, 1}} << (opened | Table::voteBit(2))
                              << QStringLiteral("ann voted to boot tester.\n");
    QTest::newRow("ann asks, bob agrees") << QList<QList<int>>{{501, 1, 1}, {502, 1, 0}}
                                          << (opened | Table::voteBit(2) | Table::voteBit(3))
                                          << QStringLiteral("ann voted to boot tester.\nbob voted to boot tester.\n");
    QTest::newRow("ann asks, cid refuses: the vote ends") << QList<QList<int>>{{501, 1, 1}, {503, 0, 0}} << 0u
                                                          << QString();
    QTest::newRow("a stranger's vote is not counted")
        << QList<QList<int>>{{999, 1, 1}} << 0u << QString();
}

void tst_TableSeats::bootVotes()
{
    QFETCH(QList<QList<int>>, votes);
    QFETCH(uint, mask);
    QFETCH(QString, text);
    QVERIFY(session(kMemberPerms, QStringLiteral("-fast"), false, 4));
    place(kTable, {{kMe, 0x40, 0, false}, {501, 0x41, 0, false}, {502, 0x42, 0, false}, {503, 0x43, 0, false}});
    model->table(kTable)->bootVoteText.clear();
    model->setTableActive(kTable, true);
    QJsonArray events;
    for (const QList<int>& v : votes) {
        const int packed = 1 | (v.at(1) << 8) | (v.at(2) << 16);
        events.append(roomEvent(0x470, "LW", {packed, kTable}, quint32(v.at(0))));
    }
    QCOMPARE(order(events), QStringLiteral("-"));
    QCOMPARE(model->table(kTable)->seats.at(0).voteMask, mask);
    QCOMPARE(model->table(kTable)->bootVoteText, text);
    // Votes about the member ask him nothing.
    QVERIFY(boxes->shown.isEmpty());
}

void tst_TableSeats::bootRequestAsked()
{
    // bob asks to boot ann while the member sits in seat 1: the vote is
    // shown, then the member is asked, and his answer goes out.
    QVERIFY(session(kMemberPerms, QStringLiteral("-fast"), false, 4));
    place(kTable, {{kMe, 0x40, 0, false}, {501, 0x41, 0, false}, {502, 0x42, 0, false}, {}});
    model->setTableActive(kTable, true);
    for (int answer : {int(QMessageBox::Yes), int(QMessageBox::No)}) {
        boxes->shown.clear();
        boxes->answers = {QMessageBox::Ok, answer};
        QCOMPARE(order({roomEvent(0x470, "LW", {2 | (1 << 8) | (1 << 16), kTable}, 502)}), QStringLiteral("-"));
        QVERIFY(waitFor([this] { return boxes->shown.size() == 2; }));
        QCOMPARE(boxes->shown,
                 (QStringList{QStringLiteral("|Boot Player From Table|bob voted to boot ann."),
                              QStringLiteral("|Boot Player From Table|bob wants to boot ann "
                                             "from the table.\n\nDo you agree?")}));
        QCOMPARE(order(), answer == QMessageBox::Yes ? QStringLiteral("470:258,3") : QStringLiteral("470:2,3"));
    }
    // A vote against: shown, nothing asked.
    boxes->shown.clear();
    QCOMPARE(order({roomEvent(0x470, "LW", {2, kTable}, 502)}), QStringLiteral("-"));
    QVERIFY(waitFor([this] { return boxes->shown.size() == 1; }));
    QCOMPARE(boxes->shown.at(0), QStringLiteral("|Boot Player From Table|bob voted NOT to "
                                                "boot ann."));
    QCOMPARE(order(), QStringLiteral("-"));
    // Not at the table: nothing.
    model->removeUserFromTable(kTable, kMe);
    boxes->shown.clear();
    QCOMPARE(order({roomEvent(0x470, "LW", {2 | (1 << 8) | (1 << 16), kTable}, 502)}), QStringLiteral("-"));
    QCOMPARE(order(), QStringLiteral("-"));
    QVERIFY(boxes->shown.isEmpty());
}

// ---- time-outs

void tst_TableSeats::timeouts_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<bool>("leaving");

    // The limit is one minute: 60 countdown ticks. The room's own ticks
    // (one a second) may add a few during the waits.
    QTest::newRow("before the limit") << false << 50 << false;
    QTest::newRow("at the limit, and again each tick after") << false << 60 << true;
    QTest::newRow("never while a game runs") << true << 70 << false;
}

void tst_TableSeats::timeouts()
{
    QFETCH(bool, active);
    QFETCH(int, ticks);
    QFETCH(bool, leaving);
    endSession(); // a fresh countdown
    QVERIFY(session(kMemberPerms, QStringLiteral("-fast"), false, 2, 1));
    QCOMPARE(lobby->lobbyComm()->Get_TableInactivityTimer(), 60u);
    place(kTable, {{kMe, 0x20, 0, false}, {}});
    model->population().addUserToTable(kMe, kTable, 1);
    model->setTableActive(kTable, active);
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < (round == 0 ? ticks : 1); ++i)
            model->checkTableTimeouts();
        const QString sent = order();
        if (!leaving) {
            QCOMPARE(sent, QStringLiteral("-"));
            continue;
        }
        // Only leaves, at least the one of this tick.
        QVERIFY2(sent.split('|').count(QStringLiteral("426:4660,3")) >= 1, qPrintable(sent));
        QCOMPARE(sent.split('|').count(QStringLiteral("426:4660,3")), sent.split('|').count());
    }
}

// ---- whole flows with the room's echoes

void tst_TableSeats::watchFlow()
{
    endSession(); // a fresh connection: no sits held back, games counted from 1
    QVERIFY(session(kMemberPerms, QStringLiteral("-fast"), true));
    // ann and bob sit at table 3, say Start and announce the game.
    QCOMPARE(order({roomEvent(0x425, "L2W", {501, kTable, 1}, 501), roomEvent(0x425, "L2W", {502, kTable, 2}, 502),
                    roomEvent(0x427, "L2W", {501, kTable, 1}, 501), roomEvent(0x427, "L2W", {502, kTable, 2}, 502),
                    roomEvent(0x428, "L2W", {501, kTable, 1}, 501), roomEvent(0x428, "L2W", {502, kTable, 2}, 502)}),
             QStringLiteral("-"));
    QVERIFY(model->tableActive(kTable));
    QVERIFY(model->kibbitzable(kTable, 1));
    QVERIFY(!lobby->tableGames().game(kTable));

    // The member watches seat 1: the echo makes the game.
    model->cppSlot(kTable, -1, false);
    QCOMPARE(order(), QStringLiteral("425:4660,3,65535"));
    // Its echo makes the member announce himself as a watcher; the echo of
    // that tells his game of him.
    QVERIFY(waitFor([this] { return log.contains("g1 UserEnter(4660,tester,-1)"); }));
    QCOMPARE(order(), QStringLiteral("428:4660,3,65535"));
    QCOMPARE(log, (QStringList{"create(-fast)", "createTableObject(0,0,3) registered=1 tableNumber=3",
                               "moveToGame(3)", "g1 InitializeGame(4660,tester,-1,2,3)", "setGameSize(3,400,300)",
                               "g1 UserEnter(501,ann,1)", "g1 UserEnter(502,bob,2)",
                               "line(3) has started kibbitzing", "g1 UserEnter(4660,tester,-1)"}));
    QCOMPARE(lobby->LookupTableIndex.value(kTable), 4);
    QCOMPARE(model->getSeatNumber(kTable, kMe), -1);
    QVERIFY(model->isPlaying(kTable));
    QPointer<TarrowGame> game = lobby->tableGames().game(kTable);
    QVERIFY(game);

    // cid watches too: the member's game hears of it, with its line.
    log.clear();
    QCOMPARE(order({roomEvent(0x425, "L2W", {503, kTable, 0xFFFE}, 503)}), QStringLiteral("-"));
    QVERIFY(waitFor([this] { return log.contains("g1 UserEnter(503,cid,-2)"); }));
    QCOMPARE(log, (QStringList{"line(3) has started kibbitzing", "g1 UserEnter(503,cid,-2)"}));

    // Game traffic reaches the game.
    log.clear();
    QCOMPARE(order({roomEvent(0x430, "B2LW", {QJsonObject{{"b", "6869"}}, 7, 1, kTable}, 501)}), QStringLiteral("-"));
    QVERIFY(waitFor([this] { return log.contains("g1 GetGameMsg(501,7,1,hi)"); }));

    // A click reaches the hot spots, then the game.
    log.clear();
    game->hotSpots.insert(9, TarrowRect{10, 10, 20, 20, 1});
    game->hotSpotKeys.insert(1009, 9);
    model->mouseDown(15, 15, 1, kTable);
    model->mouseUp(50, 50, 1, kTable);
    model->mouseDrag(15, 15, kTable);
    QCOMPARE(log, (QStringList{"g1 HotSpot(9)", "g1 MouseDown(15,15,1)", "g1 HotSpot(0)", "g1 MouseUp(50,50,1)",
                               "g1 HotSpot(9)", "g1 MouseDrag(15,15)"}));

    // Leaving: the page goes, the game is let go; later traffic finds none.
    log.clear();
    model->cppSlot(kTable, 0, false);
    QCOMPARE(order(), QStringLiteral("426:4660,3"));
    QVERIFY(waitFor([&] { return !game; }));
    QCOMPARE(log, QStringList{"removeTableObject(3)"});
    QVERIFY(!lobby->tableGames().game(kTable));
    QVERIFY(!lobby->LookupTableIndex.contains(kTable));
    QCOMPARE(order({roomEvent(0x430, "B2LW", {QJsonObject{{"b", "6869"}}, 8, 1, kTable}, 501)}), QStringLiteral("-"));
    QCoreApplication::sendPostedEvents(lobby);
    QCOMPARE(log, QStringList{"removeTableObject(3)"});
}

void tst_TableSeats::leaveOfOneTheTableNeverPlaced_data()
{
    QTest::addColumn<bool>("watchedBefore");
    QTest::newRow("a member the table never placed") << false;
    QTest::newRow("a watcher who left already") << true;
}

// The member watches the running game of ann and bob at table 3; a leave
// comes for cid, whom the table does not hold: its "has left the game"
// line shows at the table, his game hears nothing of it, and the table
// plays on.
void tst_TableSeats::leaveOfOneTheTableNeverPlaced()
{
    QFETCH(bool, watchedBefore);
    endSession(); // a fresh connection: no sits held back, games counted from 1
    QVERIFY(session(kMemberPerms, QStringLiteral("-fast"), true));
    QCOMPARE(order({roomEvent(0x425, "L2W", {501, kTable, 1}, 501), roomEvent(0x425, "L2W", {502, kTable, 2}, 502),
                    roomEvent(0x427, "L2W", {501, kTable, 1}, 501), roomEvent(0x427, "L2W", {502, kTable, 2}, 502),
                    roomEvent(0x428, "L2W", {501, kTable, 1}, 501), roomEvent(0x428, "L2W", {502, kTable, 2}, 502)}),
             QStringLiteral("-"));
    model->cppSlot(kTable, -1, false);
    QCOMPARE(order(), QStringLiteral("425:4660,3,65535"));
    QVERIFY(waitFor([this] { return log.contains("g1 UserEnter(4660,tester,-1)"); }));
    QCOMPARE(order(), QStringLiteral("428:4660,3,65535"));
    QPointer<TarrowGame> game = lobby->tableGames().game(kTable);
    QVERIFY(game);
    if (watchedBefore) {
        QCOMPARE(order({roomEvent(0x425, "L2W", {503, kTable, 0xFFFE}, 503)}), QStringLiteral("-"));
        QVERIFY(waitFor([this] { return log.contains("g1 UserEnter(503,cid,-2)"); }));
        QCOMPARE(order({roomEvent(0x426, "LW", {503, kTable}, 503)}), QStringLiteral("-"));
        QVERIFY(waitFor([this] { return log.contains("line(3) has stopped kibbitzing"); }));
    }
    QVERIFY(!model->isUseridAtTable(kTable, 503));
    // What his game was handed before has reached it.
    QCoreApplication::sendPostedEvents();

    log.clear();
    QCOMPARE(order({roomEvent(0x426, "LW", {503, kTable}, 503)}), QStringLiteral("-"));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(log, QStringList{"line(3) has left the game"});
    QVERIFY(model->tableActive(kTable));
    QVERIFY(model->isPlaying(kTable));
    QCOMPARE(lobby->tableGames().game(kTable), game.data());
    QCOMPARE(model->useridAtTableSeat(kTable, 1), 501ul);
    QCOMPARE(model->useridAtTableSeat(kTable, 2), 502ul);
    QVERIFY(model->population().getTableList(503, 10).isEmpty());

    // The member leaves; his page goes with his game.
    log.clear();
    model->cppSlot(kTable, 0, false);
    QCOMPARE(order(), QStringLiteral("426:4660,3"));
    QVERIFY(waitFor([&] { return !game; }));
}

void tst_TableSeats::startAndLeaveFlow()
{
    endSession(); // a fresh connection: no sits held back, games counted from 1
    QVERIFY(session(kMemberPerms, QStringLiteral("-fast"), true));
    model->cppSlot(kTable, 1, false);
    QCOMPARE(order({roomEvent(0x425, "L2W", {501, kTable, 2}, 501)}), QStringLiteral("425:4660,3,1"));
    QVERIFY(model->isSittingAndNotStarted(kTable, 1));
    QVERIFY(log.isEmpty());

    // Start (the menu sends seat 1 with thumbs-up): ready, not yet started.
    model->cppSlot(kTable, 1, true);
    QCOMPARE(order(), QStringLiteral("427:4660,3,1"));
    QVERIFY(!model->isSittingAndNotStarted(kTable, 1));
    QVERIFY(!model->tableActive(kTable));
    QVERIFY(!lobby->tableGames().game(kTable));

    // ann says Start: the table is ready, the member announces his start,
    // and its echo makes the game; ann's own announcement follows.
    QCOMPARE(order({roomEvent(0x427, "L2W", {501, kTable, 2}, 501)}), QStringLiteral("-"));
    QCOMPARE(order({roomEvent(0x428, "L2W", {501, kTable, 2}, 501)}), QStringLiteral("428:4660,3,1"));
    QVERIFY(waitFor([this] { return log.contains("g1 UserEnter(501,ann,2)"); }));
    // The page opens at once; the game starts and hears who is there after
    // the poll, in that order, each table line shown as it came.
    QCOMPARE(log, (QStringList{"create(-fast)", "createTableObject(0,0,3) registered=1 tableNumber=3",
                               "moveToGame(3)", "line(3) has joined the game", "line(3) has joined the game",
                               "g1 InitializeGame(4660,tester,1,2,3)", "setGameSize(3,400,300)",
                               "g1 UserEnter(4660,tester,1)", "g1 UserEnter(501,ann,2)"}));
    QVERIFY(model->tableActive(kTable));
    QVERIFY(model->isPlaying(kTable));
    QPointer<TarrowGame> game = lobby->tableGames().game(kTable);

    // Leaving the running game.
    log.clear();
    model->cppSlot(kTable, 0, false);
    QCOMPARE(order(), QStringLiteral("426:4660,3"));
    QVERIFY(waitFor([&] { return !game; }));
    QCOMPARE(log, QStringList{"removeTableObject(3)"});
    QCOMPARE(model->useridAtTableSeat(kTable, 2), 501ul);
    QVERIFY(!model->isUseridAtTable(kTable, kMe));
}

void tst_TableSeats::partnerLeavesRunningGame()
{
    endSession(); // a fresh connection: no sits held back, games counted from 1
    QVERIFY(session(kMemberPerms, QStringLiteral("-fast"), true));
    model->cppSlot(kTable, 2, false);
    QCOMPARE(order({roomEvent(0x425, "L2W", {501, kTable, 1}, 501), roomEvent(0x427, "L2W", {501, kTable, 1}, 501)}),
             QStringLiteral("425:4660,3,2"));
    model->cppSlot(kTable, 1, true);
    QCOMPARE(order(), QStringLiteral("427:4660,3,2"));
    QVERIFY(waitFor([this] { return model->isPlaying(kTable) && lobby->tableGames().game(kTable); }));
    QCOMPARE(order(), QStringLiteral("428:4660,3,2"));
    QPointer<TarrowGame> game = lobby->tableGames().game(kTable);
    QVERIFY(game);

    // ann leaves: the game hears it, the game cannot go on with one player,
    // so the member leaves too and his page closes; his own echo follows.
    log.clear();
    QCOMPARE(order({roomEvent(0x426, "LW", {501, kTable}, 501)}), QStringLiteral("-"));
    // The game hears it after the poll that brought it.
    QVERIFY(waitFor([this] { return log.contains("g1 UserExit(501,ann,1)"); }));
    QCOMPARE(log, (QStringList{"removeTableObject(3)", "g1 UserExit(501,ann,1)"}));
    QCOMPARE(order(), QStringLiteral("426:4660,3"));
    QVERIFY(!model->tableActive(kTable));
    QVERIFY(waitFor([&] { return !game; }));
    QVERIFY(!model->isUseridAtTable(kTable, kMe));
    QVERIFY(!lobby->tableGames().game(kTable));
}

// The partner's last move and his leave come in one poll: his game hears
// the move first, and only then that he left, with the page closing and the
// game going only after that.
void tst_TableSeats::lastMoveAndLeaveInOnePoll()
{
    endSession();
    QVERIFY(session(kMemberPerms, QStringLiteral("-fast"), true));
    model->cppSlot(kTable, 2, false);
    QCOMPARE(order({roomEvent(0x425, "L2W", {501, kTable, 1}, 501), roomEvent(0x427, "L2W", {501, kTable, 1}, 501)}),
             QStringLiteral("425:4660,3,2"));
    model->cppSlot(kTable, 1, true);
    QCOMPARE(order(), QStringLiteral("427:4660,3,2"));
    QVERIFY(waitFor([this] { return model->isPlaying(kTable) && lobby->tableGames().game(kTable); }));
    QCOMPARE(order(), QStringLiteral("428:4660,3,2"));
    QPointer<TarrowGame> game = lobby->tableGames().game(kTable);
    QVERIFY(game);

    // ann resigns and stands up: both in one packet.
    log.clear();
    QCOMPARE(order({roomEvent(0x430, "B2LW", {QJsonObject{{"b", "726573"}}, 41, 0, kTable}, 501),
                    roomEvent(0x426, "LW", {501, kTable}, 501)},
                   true),
             QStringLiteral("-"));
    QVERIFY(waitFor([&] { return log.contains("g1 UserExit(501,ann,1)"); }));
    const QStringList heard = log.filter(QRegularExpression("^g1 "));
    QCOMPARE(heard, (QStringList{"g1 GetGameMsg(501,41,0,res)", "g1 UserExit(501,ann,1)"}));
    QVERIFY(log.contains("removeTableObject(3)"));
    QCOMPARE(order(), QStringLiteral("426:4660,3"));
    QVERIFY(waitFor([&] { return !game; }));
    QCOMPARE(log.filter(QRegularExpression("^g1 ")), heard);
}

// A message queued for the table's game reaches that game, even when the
// table gets another game in the same poll: the member's leave and his new
// watch come right behind it.
void tst_TableSeats::trafficReachesTheGameItWasMeantFor()
{
    endSession();
    QVERIFY(session(kMemberPerms, QStringLiteral("-fast"), true));
    QCOMPARE(order({roomEvent(0x425, "L2W", {501, kTable, 1}, 501), roomEvent(0x425, "L2W", {502, kTable, 2}, 502),
                    roomEvent(0x427, "L2W", {501, kTable, 1}, 501), roomEvent(0x427, "L2W", {502, kTable, 2}, 502),
                    roomEvent(0x428, "L2W", {501, kTable, 1}, 501), roomEvent(0x428, "L2W", {502, kTable, 2}, 502)}),
             QStringLiteral("-"));
    model->cppSlot(kTable, -1, false);
    QCOMPARE(order(), QStringLiteral("425:4660,3,65535"));
    QVERIFY(waitFor([this] { return log.contains("g1 UserEnter(4660,tester,-1)"); }));
    QCOMPARE(order(), QStringLiteral("428:4660,3,65535"));
    QPointer<TarrowGame> first = lobby->tableGames().game(kTable);
    QVERIFY(first);

    log.clear();
    QCOMPARE(order({roomEvent(0x430, "B2LW", {QJsonObject{{"b", "6869"}}, 7, 1, kTable}, 501),
                    roomEvent(0x426, "LW", {int(kMe), kTable}, 501), roomEvent(0x425, "L2W", {int(kMe), kTable, 0xFFFF}, 501)},
                   true),
             QStringLiteral("-"));
    QVERIFY(waitFor([&] { return log.contains("g2 InitializeGame(4660,tester,-1,2,3)") && !first; }));
    QVERIFY2(log.contains("g1 GetGameMsg(501,7,1,hi)"), qPrintable(log.join('\n')));
    QVERIFY2(log.filter("g2 GetGameMsg").isEmpty(), qPrintable(log.join('\n')));
    QCOMPARE(lobby->tableGames().game(kTable)->tableNumber, kTable);
}

// The wire carries names in Latin-1; the game takes them as UTF-8, whoever
// is handed over: the players present when the member's game starts, a
// watcher who arrives, a player who leaves.
void tst_TableSeats::namesReachTheGameAsUtf8()
{
    // Whatever the machine's locale: here one that is not UTF-8.
    QTextCodec* const locale = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-15"));
    const auto restore = qScopeGuard([locale] { QTextCodec::setCodecForLocale(locale); });
    endSession(); // a fresh connection: no sits held back, games counted from 1
    QVERIFY(session(kMemberPerms, QStringLiteral("-fast"), true));
    member(504, "Zo\xEB");
    member(505, "\xC8ve");
    QCOMPARE(order({roomEvent(0x425, "L2W", {504, kTable, 1}, 504), roomEvent(0x425, "L2W", {502, kTable, 2}, 502),
                    roomEvent(0x427, "L2W", {504, kTable, 1}, 504), roomEvent(0x427, "L2W", {502, kTable, 2}, 502),
                    roomEvent(0x428, "L2W", {504, kTable, 1}, 504), roomEvent(0x428, "L2W", {502, kTable, 2}, 502)}),
             QStringLiteral("-"));
    model->cppSlot(kTable, -1, false);
    QCOMPARE(order(), QStringLiteral("425:4660,3,65535"));
    QVERIFY(waitFor([this] { return log.contains("g1 UserEnter(4660,tester,-1)"); }));
    QCOMPARE(order(), QStringLiteral("428:4660,3,65535"));
    QVERIFY2(log.contains(QStringLiteral("g1 UserEnter(504,Zo\u00EB,1)")), qPrintable(log.join(QLatin1Char('\n'))));

    log.clear();
    QCOMPARE(order({roomEvent(0x425, "L2W", {505, kTable, 0xFFFE}, 505)}), QStringLiteral("-"));
    // The game hears of him after the poll that brought him.
    QVERIFY(waitFor([this] { return log.filter(QStringLiteral("g1 UserEnter(505")).size() == 1; }));
    QCOMPARE(log, (QStringList{"line(3) has started kibbitzing", QStringLiteral("g1 UserEnter(505,\u00C8ve,-2)")}));

    log.clear();
    QCOMPARE(order({roomEvent(0x426, "LW", {504, kTable}, 504)}), QStringLiteral("-"));
    QVERIFY(waitFor([this] { return !log.filter(QStringLiteral("g1 UserExit")).isEmpty(); }));
    QVERIFY2(log.filter(QStringLiteral("g1 ")).first() == QStringLiteral("g1 UserExit(504,Zo\u00EB,1)"),
             qPrintable(log.join(QLatin1Char('\n'))));
}

void tst_TableSeats::startAnnouncements_data()
{
    // Who says Start, where the member is: only a member at the table
    // announces the start, with his own place.
    QTest::addColumn<QList<SeatSetup>>("seats");
    QTest::addColumn<int>("readyUser");
    QTest::addColumn<int>("readySeat");
    QTest::addColumn<QString>("requests");

    QTest::newRow("a bystander announces nothing")
        << QList<SeatSetup>{{501, 0x40, 0, false}, {502, 0x21, 0, false}} << 502 << 2 << QStringLiteral("-");
    QTest::newRow("a watcher announces his place")
        << QList<SeatSetup>{{501, 0x40, 0, false}, {502, 0x21, 0, true}} << 502 << 2 << QStringLiteral("428:4660,3,65534");
    QTest::newRow("the partner's thumbs-up makes the member announce")
        << QList<SeatSetup>{{kMe, 0x40, 0, false}, {502, 0x21, 0, false}} << 502 << 2 << QStringLiteral("428:4660,3,1");
    QTest::newRow("not ready yet: nothing")
        << QList<SeatSetup>{{kMe, 0x20, 0, false}, {502, 0x21, 0, false}} << 502 << 2 << QStringLiteral("-");
    QTest::newRow("a thumbs-up for a seat beyond the table")
        << QList<SeatSetup>{{kMe, 0x40, 0, false}, {502, 0x21, 0, false}} << 502 << 7 << QStringLiteral("-");
}

void tst_TableSeats::startAnnouncements()
{
    QFETCH(QList<SeatSetup>, seats);
    QFETCH(int, readyUser);
    QFETCH(int, readySeat);
    QFETCH(QString, requests);
    QVERIFY(session(kMemberPerms));
    place(kTable, seats);
    QCOMPARE(order({roomEvent(0x427, "L2W", {readyUser, kTable, readySeat}, quint32(readyUser))}),
             QStringLiteral("-"));
    // What the client sent on the report came after the order went out.
    QCOMPARE(order(), requests);
    // No start echo came: no game.
    QVERIFY(!lobby->tableGames().game(kTable));
}

QTEST_MAIN(tst_TableSeats)
#include "tst_tableseats.moc"
