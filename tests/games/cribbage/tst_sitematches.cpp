// Matches kept in the scripted site's match store: two members log into a
// room of the site over real TCP, sit at one table and play with the
// program's own game host, which sends every game message, save, query and
// restore through the room connection. At a stage of a deal (the discard,
// the play, the show) one chair saves last; both leave; they meet again,
// chair 1 finds the match in the store, the member answers the question,
// and both views come back as they were and the match goes on. Taken up
// from a save made with a card the other side had not yet answered, that
// side answers with its go and the deal is played out. A new match last
// saved by the side that does not deal it comes back at its option board,
// the dealer setting the options; a new deal last saved as the non-dealer
// began it, its hand still on its way when the dealer left, is dealt as it
// comes back. A No drops the match from the store; a finished match is
// never offered or taken up again; matches kept with other members, listed
// in the same answer, leave the question to the one with the opponent. The
// site must log no fault of either client.
//
// The store keeps matches by one of the site's two rules, named by
// ZAN_STORE_RULE (CTest runs this test once under each): a save that follows
// a finish belongs to the decided match until a start (the default), or the
// last save wins and a cancel, a finish or a completion drops the record.

#include "localsitehost.h"
#include "matchview.h"
#include "restorepoints.h"
#include "robot.h"

#include "qt_clientwindow.h"
#include "zan_lobbycomm.h"
#include "zangame.h"
#include "zanimageprovider.h"

#include "buildconfig.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQueue>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

namespace {

constexpr int kTable = 5;
constexpr int kWaitMs = 30000;
const char* const kRoom = "Saved Games";

struct Account
{
    const char* nick;
    const char* password;
    int id;
};
const Account kAlice{"alice", "alice-pw", 4097};
const Account kBob{"bob", "bob-pw", 4098};

// The site as a child process, with a world of its own: two members and a
// room whose tables keep their matches.
class Site
{
public:
    ~Site() { stop(); }

    // `kept`: match records the store holds before the site starts.
    bool start(const QList<QJsonObject>& kept = {})
    {
        if (!m_dir.isValid())
            return false;
        if (!kept.isEmpty()) {
            QFile store(path("matches.jsonl"));
            if (!store.open(QIODevice::WriteOnly))
                return false;
            for (const QJsonObject& record : kept)
                store.write(QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n');
        }
        QJsonObject world{
            {"siteGroup", "7"},
            {"accounts",
             QJsonArray{QJsonObject{{"nick", kAlice.nick}, {"password", kAlice.password}, {"id", kAlice.id}},
                        QJsonObject{{"nick", kBob.nick}, {"password", kBob.password}, {"id", kBob.id}}}},
            {"rooms", QJsonArray{QJsonObject{{"name", kRoom}, {"roomType", 1}, {"tables", 20}, {"gameParm", "rst"}}}},
        };
        QFile file(path("world.json"));
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(world).toJson()) <= 0)
            return false;
        file.close();
        const QString peer = qEnvironmentVariable("ZAN_PEER_DIR");
        QStringList arguments{peer + "/zansite_main.py", "--world", path("world.json"), "--log", path("site.log"),
                              "--matches", path("matches.jsonl"), "--salt", ZAN_PACKET_SALT, "--friends-port", "0",
                              "--deadline", "600"};
        if (qEnvironmentVariableIsSet("ZAN_STORE_RULE"))
            arguments << "--store-rule" << qEnvironmentVariable("ZAN_STORE_RULE");
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(qEnvironmentVariable("ZAN_PYTHON", "python3"), arguments);
        QElapsedTimer clock;
        clock.start();
        while (!m_process.canReadLine() && clock.elapsed() < kWaitMs && m_process.state() != QProcess::NotRunning)
            m_process.waitForReadyRead(100);
        if (!m_process.readLine().startsWith("READY"))
            return false;
        for (const QJsonObject& e : log()) {
            if (e.value("kind").toString() == QLatin1String("listening")) {
                m_port = quint16(e.value("rooms").toObject().value(kRoom).toInt());
                m_webPort = quint16(e.value("web").toInt());
            }
        }
        return m_port != 0 && m_webPort != 0;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(kWaitMs))
            m_process.kill();
        m_process.waitForFinished(kWaitMs);
    }

    quint16 port() const { return m_port; }
    // The site's web server, by number.
    QUrl web() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_webPort)); }

    QList<QJsonObject> log() const
    {
        QList<QJsonObject> out;
        QFile file(path("site.log"));
        if (!file.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QJsonDocument doc = QJsonDocument::fromJson(line);
            if (doc.isObject())
                out.append(doc.object());
        }
        return out;
    }

    QStringList faults() const
    {
        QStringList out;
        for (const QJsonObject& e : log()) {
            const QString kind = e.value("kind").toString();
            if (kind == QLatin1String("fault") || kind == QLatin1String("site-error"))
                out << QString::fromUtf8(QJsonDocument(e).toJson(QJsonDocument::Compact));
        }
        return out;
    }

    // The pages of a path the site's web server answered.
    int pagesServed(const QString& path) const
    {
        int n = 0;
        for (const QJsonObject& e : log())
            n += e.value("kind").toString() == QLatin1String("web") && e.value("path").toString() == path
                 && e.value("status").toInt() == 200;
        return n;
    }

    // How many saves of a member the store holds.
    int savesBy(int id) const
    {
        int n = 0;
        for (const QJsonObject& m : matches())
            n += m.value("kind").toString() == QLatin1String("saved") && m.value("by").toInt() == id;
        return n;
    }

    // How many records of a member the store holds: starts, saves, cancels,
    // completions and finishes.
    int recordsBy(int id) const
    {
        static const QStringList kinds{"started", "saved", "cancelled", "complete", "finished"};
        int n = 0;
        for (const QJsonObject& m : matches())
            n += kinds.contains(m.value("kind").toString()) && m.value("by").toInt() == id;
        return n;
    }

    // The record the store's last save carries; empty when it holds none.
    QByteArray lastSave() const
    {
        QByteArray data;
        for (const QJsonObject& m : matches()) {
            if (m.value("kind").toString() == QLatin1String("saved"))
                data = QByteArray::fromHex(m.value("data").toString().toLatin1());
        }
        return data;
    }

    // The match records the store keeps, in order.
    QList<QJsonObject> matches() const
    {
        QList<QJsonObject> out;
        QFile file(path("matches.jsonl"));
        if (!file.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QJsonDocument doc = QJsonDocument::fromJson(line);
            if (doc.isObject())
                out.append(doc.object());
        }
        return out;
    }

private:
    QString path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }

    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    quint16 m_webPort = 0;
};

// The program's host, counting the game messages it sends so the test can
// tell when everything sent has arrived.
class CountingHost : public LocalSiteHost
{
public:
    using LocalSiteHost::LocalSiteHost;
    int sent = 0;
    QList<int> sentIds;
    void sendGameMsg(TarrowGame& game, int msgId, int value, const QByteArray& data) override
    {
        ++sent;
        sentIds << msgId;
        ZANGameHost::sendGameMsg(game, msgId, value, data);
    }
    void sendGameMsg2(TarrowGame& game, int toUser, int msgId, int value, const QByteArray& data) override
    {
        ++sent;
        ZANGameHost::sendGameMsg2(game, toUser, msgId, value, data);
    }
    int saves = 0;
    QByteArray lastSaved;
    // Every record the game asked the store for.
    int records = 0;
    void matchSave(TarrowGame& game, const QVector<int>& ids, short value, const QByteArray& data) override
    {
        ++saves;
        ++records;
        lastSaved = data;
        ZANGameHost::matchSave(game, ids, value, data);
    }
    void matchStart(TarrowGame& game, const QVector<int>& ids, short value) override
    {
        ++records;
        ZANGameHost::matchStart(game, ids, value);
    }
    void matchCancel(TarrowGame& game, const QVector<int>& ids) override
    {
        ++records;
        ZANGameHost::matchCancel(game, ids);
    }
    void matchComplete(TarrowGame& game, const QVector<int>& ids, const QVector<short>& places) override
    {
        ++records;
        ZANGameHost::matchComplete(game, ids, places);
    }
    void matchFinished(TarrowGame& game, const QVector<int>& ids, const QVector<short>& places,
                       short value) override
    {
        ++records;
        ZANGameHost::matchFinished(game, ids, places, value);
    }
};

// One member at the table: the room connection, the program's game host on
// it, and the game. What the room reports for the game is handed to it
// outside the connection's poll, in arrival order, as the lobby does.
class Member : public QT_ClientWindow, public ZAN_LobbyCallback
{
public:
    explicit Member(const Account& account)
        : m_account(account)
    {
        ZANGameHost::LobbyLinks links;
        links.connection = [this]() { return static_cast<ZAN_LobbyComm*>(clientComm()); };
        links.gameForTable = [this](int table) -> TarrowGame* { return table == kTable ? game.get() : nullptr; };
        links.addTableChatLine = [this](int, const QString& sender, const QString& text) {
            chat << sender + QStringLiteral(": ") + text;
        };
        links.messageBox = [this](const QString& informative, const QString& text, int kind) {
            boxes << text + QStringLiteral(" | ") + informative;
            return kind == 3 && !answers.isEmpty() && answers.takeFirst();
        };
        host = std::make_unique<CountingHost>(&provider, nullptr, links);
    }

    ~Member() override
    {
        game.reset();
        StopZANCommunications();
    }

    bool connectTo(quint16 port)
    {
        setClientComm(std::make_unique<ZAN_LobbyComm>(this));
        if (!InitializeZANCommunications(m_account.nick, m_account.password, 2, "127.0.0.1", port, "000111",
                                         "1234"))
            return false;
        // The test polls the connection itself, as often as it likes.
        killTimer(pollTimerId);
        pollTimerId = 0;
        return true;
    }

    ZAN_LobbyComm* comm() const { return static_cast<ZAN_LobbyComm*>(clientComm()); }

    // One turn: the connection's poll, then what it brought for the game.
    void pump()
    {
        if (ZAN_LobbyComm* c = comm())
            c->PollComm();
        while (!deliveries.isEmpty())
            deliveries.dequeue()();
    }

    // The game, as the lobby makes it when its member sits in `chair`.
    void makeGame(int chair)
    {
        game = std::make_unique<ZANGame>("rst", host.get());
        game->tableNumber = kTable;
        QByteArray nick(m_account.nick);
        game->InitializeGame(m_account.id, nick.data(), chair, 2, kTable);
    }

    void InitializeLobby() override
    {
        deliveries.enqueue([this]() {
            if (ZAN_LobbyComm* c = comm())
                c->Snd_Ask2EnterRoom(0);
        });
    }
    void Msg_LobbyInitialized() override { inRoom = true; }
    void Rcv_SitAtTable(uint32_t userId, uint16_t table, uint16_t seat) override
    {
        if (table == kTable)
            seats.insert(int(userId), int(int16_t(seat)));
    }
    void Rcv_UnsitAtTable(uint32_t userId, uint16_t table) override
    {
        if (table == kTable)
            seats.remove(int(userId));
    }
    void Rcv_GameMsg(uint16_t table, int from, int msgId, int value, char* data, int length) override
    {
        ++received;
        const QByteArray copy = data && length > 0 ? QByteArray(data, length) : QByteArray();
        deliveries.enqueue([=]() {
            QByteArray d = copy;
            if (game && table == kTable)
                game->GetGameMsg(from, msgId, value, d.isEmpty() ? nullptr : d.data(), d.size());
        });
    }
    void Rcv_RestoreMatch(uint16_t table, int count, uint32_t* ids, int value1, int length, char* data,
                          int value2) override
    {
        ++restores;
        const QVector<int> idCopy = ids && count > 0 ? QVector<int>(ids, ids + count) : QVector<int>();
        const QByteArray copy = data && length > 0 ? QByteArray(data, length) : QByteArray();
        deliveries.enqueue([=]() {
            QVector<int> i = idCopy;
            QByteArray d = copy;
            if (game && table == kTable)
                game->OnMatchRestore(i.size(), i.isEmpty() ? nullptr : i.data(), value1, value2, d.size(),
                                     d.isEmpty() ? nullptr : d.data());
        });
    }
    void Rcv_MatchQuery(uint16_t table, uint32_t value, int count, uint32_t* ids) override
    {
        ++queries;
        const QVector<int> idCopy = ids && count > 0 ? QVector<int>(ids, ids + count) : QVector<int>();
        deliveries.enqueue([=]() {
            QVector<int> i = idCopy;
            if (game && table == kTable)
                game->OnMatchQuery(int(value), i.size(), i.isEmpty() ? nullptr : i.data());
        });
    }

    const Account& account() const { return m_account; }

    ZANImageProvider provider;
    std::unique_ptr<CountingHost> host;
    std::unique_ptr<ZANGame> game;
    QQueue<std::function<void()>> deliveries;
    QHash<int, int> seats;
    QStringList chat;
    QStringList boxes;
    QList<bool> answers;
    bool inRoom = false;
    int received = 0;
    int restores = 0;
    int queries = 0;

private:
    Account m_account;
};

// Turns both members until `done` holds, within the bound.
bool turnUntil(const QList<Member*>& members, const std::function<bool()>& done, int ms = kWaitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        for (Member* m : members)
            m->pump();
        if (done())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return done();
}

// Everything each member's game has sent has reached the other, and
// nothing waits to be handed to a game.
bool settled(Member& a, Member& b)
{
    return a.host->sent == b.received && b.host->sent == a.received && a.deliveries.isEmpty()
           && b.deliveries.isEmpty();
}

// Every save each member's game made has reached the store.
bool savesStored(const Site& site, const Member& a, const Member& b)
{
    return site.savesBy(a.account().id) == a.host->saves && site.savesBy(b.account().id) == b.host->saves;
}

// Both members log in, enter the room and sit: alice in chair 1, bob in 2;
// then the lobby makes their games (chair 1 first, as it sat first).
bool seatBoth(Site& site, Member& one, Member& two)
{
    const QList<Member*> both{&one, &two};
    one.host->web = two.host->web = site.web();
    if (!one.connectTo(site.port()) || !two.connectTo(site.port()))
        return false;
    if (!turnUntil(both, [&] { return one.inRoom && two.inRoom; }))
        return false;
    // Seats count from 1, as the game's places do.
    one.comm()->Snd_SitAtTable(kTable, 1);
    two.comm()->Snd_SitAtTable(kTable, 2);
    if (!turnUntil(both, [&] { return one.seats.size() == 2 && two.seats.size() == 2; }))
        return false;
    one.makeGame(1);
    QByteArray a(kAlice.nick), b(kBob.nick);
    one.game->UserEnter(kAlice.id, a.data(), 1);
    two.makeGame(2);
    two.game->UserEnter(kAlice.id, a.data(), 1);
    two.game->UserEnter(kBob.id, b.data(), 2);
    one.game->UserEnter(kBob.id, b.data(), 2);
    return true;
}

const QString kSeedPage = QStringLiteral("/sitepolicies/mtrand123.php");

// The pages the games asked of the web, each once.
QStringList pagesAsked(const Member& one, const Member& two)
{
    QStringList pages = one.host->fetched + two.host->fetched;
    pages.removeDuplicates();
    return pages;
}

int fetches(const Member& one, const Member& two)
{
    return one.host->fetched.size() + two.host->fetched.size();
}

bool reached(const QString& stage, const ZANGame& a, const ZANGame& b)
{
    const GameStateRecord& r = a.record;
    const GameStateRecord& s = b.record;
    if (stage == QLatin1String("discard"))
        return r.myPhase == PHS_DISCARD && s.myPhase == PHS_DISCARD && r.deckPosition > 13;
    if (stage == QLatin1String("discard, one given"))
        return (r.myPhase == PHS_DISCARDED) != (s.myPhase == PHS_DISCARDED) && r.cribCount == 2;
    if (stage == QLatin1String("play"))
        return (r.myPhase == PHS_PLAY || r.myPhase == PHS_PLAYWAIT) && r.peggingPile[2] != kNoCard && !r.gameOver;
    return r.myPhase == PHS_SHOW && s.myPhase == PHS_SHOW && !r.gameOver;
}

// Robots move either side, the two settled after every move and compared
// before it, until `done` holds or `moves` were made. Empty then, else the
// move at which the two disagreed, neither could move or they never
// settled.
QString playInStep(Member& one, Member& two, const std::function<bool()>& done, int moves, std::mt19937& rng)
{
    for (int i = 0; i < moves && !done(); ++i) {
        const QString fault = disagreement(*one.game, *two.game);
        if (!fault.isEmpty())
            return QStringLiteral("move %1: %2").arg(i).arg(fault);
        ZANGame& g = (rng() & 1) ? *one.game : *two.game;
        if (!robot::clickMove(g, rng) && !robot::clickMove(&g == one.game.get() ? *two.game : *one.game, rng))
            return QStringLiteral("move %1: neither side can move: phases %2 and %3")
                .arg(i)
                .arg(one.game->record.myPhase)
                .arg(two.game->record.myPhase);
        if (!turnUntil({&one, &two}, [&] { return settled(one, two); }))
            return QStringLiteral("move %1: the two never settled").arg(i);
    }
    return disagreement(*one.game, *two.game);
}

} // namespace

class tst_SiteMatches : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();
    void restoredGoThroughTheSite_data();
    void restoredGoThroughTheSite();
    void declinedRestoreDropsTheMatch();
    void newMatchTakenUpAtItsOptions();
    void newDealTakenUpBeforeItsHand();
    void finishedMatchIsNotOfferedAgain();
    void decidedMatchInTheStoreIsNotTakenUp();
    void keptMatchesWithOthers_data();
    void keptMatchesWithOthers();
    void debugDumpThroughTheSite();

private:
    QTemporaryDir m_data;
};

void tst_SiteMatches::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("ZAN_PEER_DIR"), "CTest names the scripted site's folder");
    // The debug files go to a data folder of the test's own, never shared
    // with another run of it or with the user's.
    QVERIFY(m_data.isValid());
    qputenv("XDG_DATA_HOME", m_data.path().toLocal8Bit());
    QVERIFY(ZANGame::debugFolder().startsWith(m_data.path()));
}

void tst_SiteMatches::roundTrip_data()
{
    QTest::addColumn<int>("saver");
    QTest::addColumn<QString>("stage");
    for (int saver : {1, 2}) {
        for (const char* stage : {"discard", "discard, one given", "play", "show"})
            QTest::addRow("chair %d saves last, %s", saver, stage) << saver << QString::fromLatin1(stage);
    }
}

void tst_SiteMatches::roundTrip()
{
    QFETCH(int, saver);
    QFETCH(QString, stage);

    Site site;
    QVERIFY(site.start());
    QStringList before[2];
    QByteArray saved;
    {
        Member one(kAlice), two(kBob);
        const QList<Member*> both{&one, &two};
        QVERIFY(seatBoth(site, one, two));
        // Chair 1 asks the store; nothing is kept, so the option board opens.
        QVERIFY(turnUntil(both, [&] { return one.game->record.myPhase == PHS_OPTIONS && settled(one, two); }));
        QCOMPARE(one.queries, 1);
        QVERIFY(one.boxes.isEmpty());

        std::mt19937 rng(7 + saver);
        bool found = false;
        for (int i = 0; i < 2000 && !found; ++i) {
            ZANGame& g = (rng() & 1) ? *one.game : *two.game;
            if (!robot::clickMove(g, rng))
                robot::clickMove(&g == one.game.get() ? *two.game : *one.game, rng);
            QVERIFY(turnUntil(both, [&] { return settled(one, two); }));
            QVERIFY(!one.game->record.matchOver);
            found = reached(stage, *one.game, *two.game);
        }
        QVERIFY2(found, "the stage was never reached");
        // The match opened with the seed page, and every fetch reached the
        // site.
        QCOMPARE(pagesAsked(one, two), QStringList{kSeedPage});
        QTRY_COMPARE_WITH_TIMEOUT(site.pagesServed(kSeedPage), fetches(one, two), kWaitMs);

        // The match was announced and saved as it went, by both sides.
        QSet<int> savers;
        int announced = 0;
        for (const QJsonObject& m : site.matches()) {
            if (m.value("kind").toString() == QLatin1String("saved"))
                savers.insert(m.value("by").toInt());
            announced += m.value("kind").toString() == QLatin1String("started");
        }
        QVERIFY(savers.contains(kAlice.id));
        QCOMPARE(announced, 1);

        // Every save asked for so far is in the store, so the next one is
        // the last whichever connection the site reads first.
        QVERIFY(turnUntil(both, [&] { return savesStored(site, one, two); }));
        Member& last = saver == 1 ? one : two;
        last.game->Do_MatchSave();
        saved = bytes(&last.game->record, kRecordSize);
        const QString hex = QString::fromLatin1(saved.toHex());
        QVERIFY(turnUntil(both, [&] {
            const QList<QJsonObject> m = site.matches();
            return !m.isEmpty() && m.last().value("data").toString() == hex
                   && m.last().value("by").toInt() == last.account().id;
        }));
        before[0] = view(*one.game);
        before[1] = view(*two.game);
        // Both leave: their connections end, the games go.
    }

    Member one(kAlice), two(kBob);
    const QList<Member*> both{&one, &two};
    one.answers << true;
    QVERIFY(seatBoth(site, one, two));
    QVERIFY(turnUntil(both, [&] { return one.restores == 1 && two.restores == 1 && settled(one, two); }));
    QCOMPARE(one.boxes, QStringList{QStringLiteral("Previous Game Found with bob | Do you want to restore it?")});
    QVERIFY(two.boxes.isEmpty());
    QCOMPARE(view(*one.game), before[0]);
    QCOMPARE(view(*two.game), before[1]);
    for (Member* m : both) {
        QVERIFY(m->chat.contains(QStringLiteral("Server*Cribbage: Your match has automatically been restored.")));
        QVERIFY(m->game->record.matchSaveStarted);
        QCOMPARE(QByteArray(m->game->record.saverNick), QByteArray(m->account().nick));
    }

    // The match goes on from there, both sides in step.
    std::mt19937 rng(5);
    for (int i = 0; i < 60 && !one.game->record.gameOver; ++i) {
        ZANGame& g = (rng() & 1) ? *one.game : *two.game;
        if (!robot::clickMove(g, rng))
            QVERIFY(robot::clickMove(&g == one.game.get() ? *two.game : *one.game, rng));
        QVERIFY(turnUntil(both, [&] { return settled(one, two); }));
        QCOMPARE(one.game->getrealscore(SCORE_OWN), two.game->getrealscore(SCORE_OPPONENT));
        QCOMPARE(one.game->getrealscore(SCORE_OPPONENT), two.game->getrealscore(SCORE_OWN));
        QCOMPARE(bytes(one.game->record.peggingPile, 8), bytes(two.game->record.peggingPile, 8));
    }
    QCOMPARE(site.faults(), QStringList());
}

void tst_SiteMatches::restoredGoThroughTheSite_data()
{
    QTest::addColumn<int>("saver");
    QTest::addRow("chair 1 laid the card") << 1;
    QTest::addRow("chair 2 laid the card") << 2;
}

// One side lays a card that the other cannot answer with a card, and both
// leave before the other's client has taken it: the store's last save is
// the one the card made. They meet again and take it up; the other side
// says its go at once, and the deal is played to its show, both in step.
void tst_SiteMatches::restoredGoThroughTheSite()
{
    QFETCH(int, saver);
    Site site;
    QVERIFY(site.start());
    int kind = -1;
    QByteArray cardSave;
    {
        Member one(kAlice), two(kBob);
        const QList<Member*> both{&one, &two};
        QVERIFY(seatBoth(site, one, two));
        QVERIFY(turnUntil(both, [&] { return one.game->record.myPhase == PHS_OPTIONS && settled(one, two); }));
        Member& layer = saver == 1 ? one : two;
        std::mt19937 rng(17 + saver);
        for (int i = 0; i < 3000 && kind < 0; ++i) {
            ZANGame* first = (rng() & 1) ? one.game.get() : two.game.get();
            ZANGame* second = first == one.game.get() ? two.game.get() : one.game.get();
            for (ZANGame* g : {first, second}) {
                const bool playing = g->record.myPhase == PHS_PLAY;
                const int cards = g->record.myCardCount;
                if (!robot::clickMove(*g, rng))
                    continue;
                if (g == layer.game.get() && playing && g->record.myCardCount == cards - 1)
                    kind = restorepoints::afterCard(layer.host->lastSaved);
                break;
            }
            QVERIFY(!one.game->record.matchOver);
            // Every save made so far is in the store before the next click:
            // the save that goes with a move leaves after the move's
            // messages, and one of the other side's landing after the
            // card's would be the match taken up.
            if (kind < 0)
                QVERIFY(turnUntil(both, [&] { return settled(one, two) && savesStored(site, one, two); }));
        }
        QVERIFY2(kind >= 0, "the other side could always answer with a card");
        // Only the side that laid the card goes on until its save is in the
        // store; the other's client never takes the card.
        cardSave = layer.host->lastSaved;
        const QString hex = QString::fromLatin1(layer.host->lastSaved.toHex());
        QVERIFY(turnUntil({&layer}, [&] {
            const QList<QJsonObject> m = site.matches();
            return !m.isEmpty() && m.last().value("data").toString() == hex
                   && m.last().value("by").toInt() == layer.account().id;
        }));
    }

    Member one(kAlice), two(kBob);
    const QList<Member*> both{&one, &two};
    one.answers << true;
    QVERIFY(seatBoth(site, one, two));
    QVERIFY(turnUntil(both, [&] { return one.restores == 1 && two.restores == 1 && settled(one, two); }));
    // Both took up the save the card made, and the answering side said its
    // go as it took it up.
    for (Member* m : both)
        QCOMPARE(bytes(&m->game->restoredRecord, kRecordSize), cardSave);
    Member& answering = saver == 1 ? two : one;
    QVERIFY2(answering.host->sentIds.count(MSG_CANTPLAY) == 1,
             qPrintable(QStringLiteral("no go said after %1").arg(restorepoints::name(kind))));
    std::mt19937 rng(5);
    const auto shown = [&] { return one.game->record.myPhase == PHS_SHOW && two.game->record.myPhase == PHS_SHOW; };
    const QString fault = playInStep(one, two, shown, 400, rng);
    QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("after %1, %2").arg(restorepoints::name(kind), fault)));
    QVERIFY2(shown(), "the deal never reached its show");
    QCOMPARE(site.faults(), QStringList());
}

void tst_SiteMatches::declinedRestoreDropsTheMatch()
{
    Site site;
    QVERIFY(site.start());
    {
        Member one(kAlice), two(kBob);
        const QList<Member*> both{&one, &two};
        QVERIFY(seatBoth(site, one, two));
        QVERIFY(turnUntil(both, [&] { return one.game->record.myPhase == PHS_OPTIONS && settled(one, two); }));
        std::mt19937 rng(11);
        for (int i = 0; i < 2000 && one.game->record.myPhase < PHS_DISCARD; ++i) {
            ZANGame& g = (rng() & 1) ? *one.game : *two.game;
            if (!robot::clickMove(g, rng))
                robot::clickMove(&g == one.game.get() ? *two.game : *one.game, rng);
            QVERIFY(turnUntil(both, [&] { return settled(one, two); }));
        }
        QVERIFY(one.game->record.myPhase >= PHS_DISCARD);
        // Every save of the match is in the store before they leave: one
        // read after alice's answer next time would bring the match back.
        QVERIFY(turnUntil(both, [&] { return savesStored(site, one, two); }));
    }

    // They meet again, and alice does not want the old match.
    {
        Member one(kAlice), two(kBob);
        const QList<Member*> both{&one, &two};
        one.answers << false;
        QVERIFY(seatBoth(site, one, two));
        QVERIFY(turnUntil(both, [&] { return one.game->record.myPhase == PHS_OPTIONS && settled(one, two); }));
        QCOMPARE(one.boxes.size(), 1);
        QCOMPARE(one.restores, 0);
        // Bob hears of it from alice's client.
        QVERIFY(turnUntil(both, [&] { return two.boxes.join('\n').contains(QLatin1String("Your opponent cancelled the saved match")); }));
        // The cancel went out after the message to bob: it is in the store
        // once it has arrived there.
        QVERIFY(turnUntil(both, [&] {
            const QList<QJsonObject> m = site.matches();
            return !m.isEmpty() && m.last().value("kind").toString() == QLatin1String("cancelled");
        }));
    }

    // And the next time nothing is found: no question, a fresh match.
    Member one(kAlice), two(kBob);
    const QList<Member*> both{&one, &two};
    QVERIFY(seatBoth(site, one, two));
    QVERIFY(turnUntil(both, [&] { return one.game->record.myPhase == PHS_OPTIONS && settled(one, two); }));
    QCOMPARE(one.queries, 1);
    QVERIFY(one.boxes.isEmpty());
    QCOMPARE(site.faults(), QStringList());
}

// A match is decided and both ask for the next deal, the dealer of the new
// match last: it opens its option board, and the other side's view, saved
// as that word reaches it, waits for the options. Whichever of the store's
// rules keeps the matches, that save is the one kept: it follows the new
// match's start. The two meet again and take it up: the dealer sets the
// options, the other waits for them, and the new match opens and deals.
void tst_SiteMatches::newMatchTakenUpAtItsOptions()
{
    Site site;
    QVERIFY(site.start());
    int setterId = 0;
    {
        Member one(kAlice), two(kBob);
        const QList<Member*> both{&one, &two};
        QVERIFY(seatBoth(site, one, two));
        QVERIFY(turnUntil(both, [&] { return one.game->record.myPhase == PHS_OPTIONS && settled(one, two); }));
        std::mt19937 rng(23);
        const auto decided = [&] { return one.game->record.matchOver && two.game->record.matchOver; };
        for (int i = 0; i < 20000 && !decided(); ++i) {
            ZANGame& g = (rng() & 1) ? *one.game : *two.game;
            if (!robot::clickMove(g, rng))
                robot::clickMove(&g == one.game.get() ? *two.game : *one.game, rng);
            QVERIFY(turnUntil(both, [&] { return settled(one, two); }));
        }
        QVERIFY2(decided(), "the match was never decided");
        Member& setter = one.game->record.opponentIsDealer ? one : two;
        Member& waiter = &setter == &one ? two : one;
        setterId = setter.account().id;
        waiter.game->MouseDown(robot::kNextDeal.x, robot::kNextDeal.y, 1);
        QVERIFY(turnUntil(both, [&] { return settled(one, two); }));
        setter.game->MouseDown(robot::kNextDeal.x, robot::kNextDeal.y, 1);
        QVERIFY(turnUntil(both, [&] { return settled(one, two); }));
        QCOMPARE(int(setter.game->record.myPhase), int(PHS_OPTIONS));
        QCOMPARE(int(waiter.game->record.myPhase), int(PHS_OPTIONSWAIT));
        // Everything both asked of the store is there before they leave, the
        // waiting side's save last.
        QVERIFY(turnUntil(both, [&] {
            return site.recordsBy(kAlice.id) == one.host->records && site.recordsBy(kBob.id) == two.host->records;
        }));
        const QList<QJsonObject> m = site.matches();
        QVERIFY(!m.isEmpty());
        QCOMPARE(m.last().value("kind").toString(), QStringLiteral("saved"));
        QCOMPARE(m.last().value("by").toInt(), waiter.account().id);
        QCOMPARE(m.last().value("data").toString(), QString::fromLatin1(waiter.host->lastSaved.toHex()));
    }

    Member one(kAlice), two(kBob);
    const QList<Member*> both{&one, &two};
    one.answers << true;
    QVERIFY(seatBoth(site, one, two));
    QVERIFY(turnUntil(both, [&] { return one.restores == 1 && two.restores == 1 && settled(one, two); }));
    QCOMPARE(one.boxes, QStringList{QStringLiteral("Previous Game Found with bob | Do you want to restore it?")});
    Member& setter = setterId == kAlice.id ? one : two;
    Member& waiter = &setter == &one ? two : one;
    QCOMPARE(int(setter.game->record.myPhase), int(PHS_OPTIONS));
    QCOMPARE(int(waiter.game->record.myPhase), int(PHS_OPTIONSWAIT));
    // The dealer opens the new match; both come to its discard, in step.
    setter.game->MouseDown(robot::kOk.x, robot::kOk.y, 1);
    QVERIFY(turnUntil(both, [&] { return settled(one, two); }));
    std::mt19937 rng(5);
    const auto dealt = [&] {
        return one.game->record.myPhase == PHS_DISCARD && two.game->record.myPhase == PHS_DISCARD
               && one.game->record.myCardCount == 6 && two.game->record.myCardCount == 6;
    };
    const QString fault = playInStep(one, two, dealt, 100, rng);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY2(dealt(), "the new match was never dealt");
    QCOMPARE(site.faults(), QStringList());
}

// After a show the dealer of the next deal asks for it first; the other
// side's ask begins the deal there and saves its view before its hand can
// come, and the dealer leaves without taking that word. The store keeps
// that save. The two meet again and take it up: the dealer deals and saves
// the dealt deal, both discard from six cards and the deal is played to its
// show, in step.
void tst_SiteMatches::newDealTakenUpBeforeItsHand()
{
    Site site;
    QVERIFY(site.start());
    QByteArray begun;
    {
        Member one(kAlice), two(kBob);
        const QList<Member*> both{&one, &two};
        QVERIFY(seatBoth(site, one, two));
        QVERIFY(turnUntil(both, [&] { return one.game->record.myPhase == PHS_OPTIONS && settled(one, two); }));
        std::mt19937 rng(29);
        bool found = false;
        for (int i = 0; i < 2000 && !found; ++i) {
            ZANGame& g = (rng() & 1) ? *one.game : *two.game;
            if (!robot::clickMove(g, rng))
                robot::clickMove(&g == one.game.get() ? *two.game : *one.game, rng);
            QVERIFY(turnUntil(both, [&] { return settled(one, two); }));
            QVERIFY(!one.game->record.matchOver);
            found = reached(QStringLiteral("show"), *one.game, *two.game);
        }
        QVERIFY2(found, "no show was reached");
        Member& dealer = one.game->record.opponentIsDealer ? one : two;
        Member& other = &dealer == &one ? two : one;
        dealer.game->MouseDown(robot::kNextDeal.x, robot::kNextDeal.y, 1);
        QVERIFY(turnUntil(both, [&] { return settled(one, two); }));
        // The other's ask: only its side goes on, until its save is stored;
        // the dealer's game never takes the word.
        other.game->MouseDown(robot::kNextDeal.x, robot::kNextDeal.y, 1);
        QCOMPARE(int(other.game->record.myPhase), int(PHS_DISCARD));
        begun = other.host->lastSaved;
        const QString hex = QString::fromLatin1(begun.toHex());
        QVERIFY(turnUntil({&other}, [&] {
            const QList<QJsonObject> m = site.matches();
            return !m.isEmpty() && m.last().value("data").toString() == hex
                   && m.last().value("by").toInt() == other.account().id;
        }));
        const auto* r = reinterpret_cast<const GameStateRecord*>(begun.constData());
        QCOMPARE(int(r->myPhase), int(PHS_DISCARD));
        QVERIFY(r->myCardCount != 6);
    }

    Member one(kAlice), two(kBob);
    const QList<Member*> both{&one, &two};
    // The side that does not deal is slow as they take the match up: chair
    // 1 asks for it and takes it, then only the dealer takes what comes,
    // until every save it made is stored. The store's last save is then the
    // dealer's dealt deal, not the one in which neither side holds a card.
    const auto* kept = reinterpret_cast<const GameStateRecord*>(begun.constData());
    Member& dealer = QByteArray(kept->saverNick) == kAlice.nick ? two : one;
    const int storedBefore = site.savesBy(dealer.account().id);
    one.answers << true;
    QVERIFY(seatBoth(site, one, two));
    QVERIFY(turnUntil({&one}, [&] { return one.restores == 1 && one.deliveries.isEmpty(); }));
    QVERIFY(turnUntil({&dealer}, [&] {
        return dealer.restores == 1 && dealer.deliveries.isEmpty()
               && site.savesBy(dealer.account().id) == storedBefore + dealer.host->saves;
    }));
    const QString dealt = dealtByDealer(site.lastSave(), QByteArray(dealer.account().nick));
    QVERIFY2(dealt.isEmpty(), qPrintable(dealt));
    QVERIFY(turnUntil(both, [&] {
        return one.restores == 1 && two.restores == 1 && settled(one, two)
               && one.game->record.myCardCount == 6 && two.game->record.myCardCount == 6;
    }));
    for (Member* m : both) {
        QCOMPARE(bytes(&m->game->restoredRecord, kRecordSize), begun);
        QCOMPARE(int(m->game->record.myPhase), int(PHS_DISCARD));
        QVERIFY(m->game->record.myButtons & BUTTON_CRIB);
    }
    std::mt19937 rng(5);
    const auto shown = [&] { return one.game->record.myPhase == PHS_SHOW && two.game->record.myPhase == PHS_SHOW; };
    const QString fault = playInStep(one, two, [&] { return shown() || one.game->record.gameOver; }, 400, rng);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY2(shown(), "the deal never reached its show");
    QCOMPARE(site.faults(), QStringList());
}

void tst_SiteMatches::finishedMatchIsNotOfferedAgain()
{
    Site site;
    QVERIFY(site.start());
    {
        Member one(kAlice), two(kBob);
        const QList<Member*> both{&one, &two};
        QVERIFY(seatBoth(site, one, two));
        QVERIFY(turnUntil(both, [&] { return one.game->record.myPhase == PHS_OPTIONS && settled(one, two); }));
        // A whole match, to its deciding step and no further (the next click
        // would start the next match).
        std::mt19937 rng(23);
        const auto decided = [&] { return one.game->record.matchOver && two.game->record.matchOver; };
        for (int i = 0; i < 20000 && !decided(); ++i) {
            ZANGame& g = (rng() & 1) ? *one.game : *two.game;
            if (!robot::clickMove(g, rng))
                robot::clickMove(&g == one.game.get() ? *two.game : *one.game, rng);
            QVERIFY(turnUntil(both, [&] { return settled(one, two); }));
        }
        QVERIFY2(decided(), "the match was never decided");
        QCOMPARE(pagesAsked(one, two), QStringList{kSeedPage});
        QTRY_COMPARE_WITH_TIMEOUT(site.pagesServed(kSeedPage), fetches(one, two), kWaitMs);
        // Everything both asked of the store is there before they leave.
        QVERIFY(turnUntil(both, [&] {
            return site.recordsBy(kAlice.id) == one.host->records && site.recordsBy(kBob.id) == two.host->records;
        }));
        int completions = 0;
        for (const QJsonObject& m : site.matches())
            completions += m.value("kind").toString() == QLatin1String("complete");
        QCOMPARE(completions, 1);
    }

    // They meet again: nothing is offered, a fresh match opens.
    Member one(kAlice), two(kBob);
    const QList<Member*> both{&one, &two};
    one.answers << true;
    QVERIFY(seatBoth(site, one, two));
    QVERIFY(turnUntil(both, [&] { return one.game->record.myPhase == PHS_OPTIONS && settled(one, two); }));
    QCOMPARE(one.queries, 1);
    QCOMPARE(one.boxes, QStringList());
    QCOMPARE(one.restores + two.restores, 0);
    QCOMPARE(site.faults(), QStringList());
}

void tst_SiteMatches::decidedMatchInTheStoreIsNotTakenUp()
{
    // The store holds the last save of a match that was decided: whatever
    // kept it, taking it up would restore a match that is over.
    GameStateRecord over = {};
    over.myPhase = PHS_SHOW;
    over.opponentPhase = PHS_SHOW;
    over.restorable = 1;
    over.pointsToWin = 121;
    over.matchOver = 1;
    over.gameOver = 1;
    qstrncpy(over.saverNick, kAlice.nick, sizeof over.saverNick);
    const QJsonObject kept{{"room", kRoom},
                           {"kind", "saved"},
                           {"table", kTable},
                           {"players", QJsonArray{kAlice.id, kBob.id}},
                           {"value1", 1},
                           {"value2", 0},
                           {"data", QString::fromLatin1(bytes(&over, kRecordSize).toHex())},
                           {"by", kAlice.id}};
    Site site;
    QVERIFY(site.start({kept}));

    Member one(kAlice), two(kBob);
    const QList<Member*> both{&one, &two};
    one.answers << true;
    QVERIFY(seatBoth(site, one, two));
    // Alice is asked (the answer to the query names the two) and says Yes;
    // the block that comes back is the decided match: no restore, the match
    // is dropped from the store and a fresh one opens.
    QVERIFY(turnUntil(both, [&] {
        return one.restores == 1 && two.restores == 1 && one.game->record.myPhase == PHS_OPTIONS
               && settled(one, two);
    }));
    QCOMPARE(one.boxes, QStringList{QStringLiteral("Previous Game Found with bob | Do you want to restore it?")});
    QCOMPARE(int(one.game->record.matchOver), 0);
    QCOMPARE(int(two.game->record.matchOver), 0);
    QCOMPARE(int(one.game->record.matchSaveStarted), 0);
    for (Member* m : both)
        QVERIFY(!m->chat.contains(QStringLiteral("Server*Cribbage: Your match has automatically been restored.")));
    QVERIFY(turnUntil(both, [&] {
        const QList<QJsonObject> m = site.matches();
        return !m.isEmpty() && m.last().value("kind").toString() == QLatin1String("cancelled")
               && m.last().value("by").toInt() == kAlice.id;
    }));
    QCOMPARE(site.faults(), QStringList());
}

void tst_SiteMatches::keptMatchesWithOthers_data()
{
    QTest::addColumn<QList<int>>("opponents");
    QTest::addColumn<bool>("asked");
    // Alice's matches kept with members other than bob, and with bob among
    // them: the store's answer lists every one, pair after pair.
    QTest::newRow("three with others") << QList<int>{5001, 5002, 5003} << false;
    QTest::newRow("one with bob among three with others") << QList<int>{5001, kBob.id, 5002, 5003} << true;
}

// Alice sits down with bob while the store keeps matches of hers with other
// members: the answer to her query lists them all. Without one with bob a
// fresh match opens at once; with one, she is asked whether to take it up,
// and once she says No a fresh match opens.
void tst_SiteMatches::keptMatchesWithOthers()
{
    QFETCH(QList<int>, opponents);
    QFETCH(bool, asked);
    QList<QJsonObject> kept;
    for (int opponent : qAsConst(opponents)) {
        GameStateRecord saved = {};
        saved.myPhase = PHS_DISCARD;
        saved.restorable = 1;
        saved.pointsToWin = 121;
        qstrncpy(saved.saverNick, kAlice.nick, sizeof saved.saverNick);
        kept << QJsonObject{{"room", kRoom},
                            {"kind", "saved"},
                            {"table", kTable},
                            {"players", QJsonArray{std::min(kAlice.id, opponent), std::max(kAlice.id, opponent)}},
                            {"value1", 1},
                            {"value2", 0},
                            {"data", QString::fromLatin1(bytes(&saved, kRecordSize).toHex())},
                            {"by", kAlice.id}};
    }
    Site site;
    QVERIFY(site.start(kept));

    Member one(kAlice), two(kBob);
    const QList<Member*> both{&one, &two};
    one.answers << false;
    QVERIFY(seatBoth(site, one, two));
    QVERIFY(turnUntil(both, [&] { return one.game->record.myPhase == PHS_OPTIONS && settled(one, two); }));
    QCOMPARE(one.queries, 1);
    QCOMPARE(one.boxes, asked ? QStringList{QStringLiteral("Previous Game Found with bob | Do you want to restore it?")}
                              : QStringList());
    QCOMPARE(one.restores + two.restores, 0);
    QCOMPARE(int(one.game->record.matchSaveStarted), 0);
    QCOMPARE(site.faults(), QStringList());
}

void tst_SiteMatches::debugDumpThroughTheSite()
{
    QDir(ZANGame::debugFolder()).removeRecursively();
    Site site;
    QVERIFY(site.start());
    Member one(kAlice), two(kBob);
    const QList<Member*> both{&one, &two};
    QVERIFY(seatBoth(site, one, two));
    QVERIFY(turnUntil(both, [&] { return one.game->record.myPhase == PHS_OPTIONS && settled(one, two); }));
    std::mt19937 rng(3);
    for (int i = 0; i < 30; ++i) {
        ZANGame& g = (rng() & 1) ? *one.game : *two.game;
        if (!robot::clickMove(g, rng))
            robot::clickMove(&g == one.game.get() ? *two.game : *one.game, rng);
        QVERIFY(turnUntil(both, [&] { return settled(one, two); }));
    }
    // Alice's own block at once, Bob's block of 11,356 bytes through the room.
    one.game->OnInvokeDebugger();
    QVERIFY(turnUntil(both, [&] { return one.game->debugRequestsPending.isEmpty() && settled(one, two); }));
    const QStringList files = QDir(ZANGame::debugFolder()).entryList(QDir::Files);
    QCOMPARE(files.size(), 2);
    QFile bobs(ZANGame::debugFolder() + '/' + files.filter(QStringLiteral("-chair2")).value(0));
    QVERIFY(bobs.open(QIODevice::ReadOnly));
    const QByteArray written = bobs.readAll();
    QVERIFY(written.endsWith(QByteArray(reinterpret_cast<const char*>(two.game->savedHands), 300)));
    QCOMPARE(written.mid(written.size() - 11356, kRecordSize), bytes(&two.game->record, kRecordSize));
    QCOMPARE(one.boxes.filter(QStringLiteral("Debug File Saved |")).size(), 2);
    QCOMPARE(site.faults(), QStringList());
}

QTEST_MAIN(tst_SiteMatches)
#include "tst_sitematches.moc"
