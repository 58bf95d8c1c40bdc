// The friends window row by row, against the in-process scripted friends
// server: each row injects the server's reports and expects what the window
// shows (the roster, presence, private chat pages, what the member is
// told), or makes the window act (a status choice, a chat line, a friend
// request) and expects the requests the server reads. The window connects
// and logs in as in the program; only the pipe under its connection is in
// memory. tst_friendswindow and tst_friendschat keep the same behaviours
// over TCP against the scripted peer.

#include "recordingroot.h"
#include "scriptedserver.h"

#include "zan_friendscomm.h"
#include "zan_settings.h"
#include "zanmobilefriends.h"

#include <QAbstractItemModelTester>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

constexpr uint32_t kMe = 0x1234;
constexpr uint32_t kReady = 0x999;
constexpr int kWaitMs = 15000;
// The friends server's grant: its own bit, chat, status and friends.
constexpr uint32_t kFriendsGrant = 0x10 | 0x20 | 0x80 | 0x1;

// Whether the text matches the pattern, in which "*" stands for any text.
bool matchesPattern(const QString& text, const QString& pattern)
{
    QStringList parts = pattern.split('*');
    for (QString& part : parts)
        part = QRegularExpression::escape(part);
    const QRegularExpression re(QRegularExpression::anchoredPattern(parts.join(".*")),
                                QRegularExpression::DotMatchesEverythingOption);
    return re.match(text).hasMatch();
}

bool allMatch(const QStringList& texts, const QStringList& patterns)
{
    if (texts.size() != patterns.size())
        return false;
    for (int i = 0; i < texts.size(); ++i)
        if (!matchesPattern(texts.at(i), patterns.at(i)))
            return false;
    return true;
}

} // namespace

using FriendsAction = std::function<void(ZANMobileFriends&)>;
Q_DECLARE_METATYPE(FriendsAction)

class tst_FriendsWindowRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_store.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_store.path());
    }

    void init()
    {
        server = std::make_unique<ScriptedServer>();
        window = std::make_unique<ZANMobileFriends>();
        root = std::make_unique<RecordingRoot>();
        window->setSoundPlayer([this](const QUrl& url) { played << url.toString(); });
        played.clear();
        marks = 0;
    }

    void cleanup()
    {
        window->logout();
        window.reset();
        root.reset();
        server.reset();
    }

    void login_data()
    {
        QTest::addColumn<uint>("grant");
        QTest::addColumn<bool>("loggedIn");
        QTest::newRow("granted") << kFriendsGrant << true;
        // A grant word without the granted bit is a refusal.
        QTest::newRow("refused") << 0x0u << false;
    }

    // The login as the server reads it, and the window's state after the
    // grant or the refusal.
    void login()
    {
        QFETCH(uint, grant);
        QFETCH(bool, loggedIn);
        if (!grant)
            server->refuseWith = 0x8; // any word without the granted bit
        if (loggedIn) {
            QVERIFY(logIn());
            QVERIFY(window->isLoggedIn());
            QCOMPARE(window->getUsername(), QStringLiteral("Tester"));
            QCOMPARE(root->onlineStatus, QStringLiteral("Online"));
        } else {
            QVERIFY(start());
            QTRY_VERIFY_WITH_TIMEOUT(!window->friendsComm(), kWaitMs);
            QVERIFY(!window->isLoggedIn());
        }
        const QString login = server->line()->login;
        QVERIFY2(login.startsWith("8 ") && login.contains("S:tester,"), qPrintable(login));
    }

    // ---- the server's reports: inject these, expect this on the window

    void reports_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QStringList>("expected");

        auto row = [](const char* tag, QStringList events, const char* probe, QStringList expected) {
            QTest::newRow(tag) << events << QString(probe) << expected;
        };
        const QString ann = R"(842 2S3L3W ["Ann", "Pals", 4660, 81, 1, 16, 0, 7])";
        const QString bob = R"(842 2S3L3W ["Bob", "Work", 4660, 82, 1, 16, 0, 7])";

        // Roster: the counts of friends, blocked and ignored members, then
        // the rows: each group's heading with its friends, then the blocked
        // and the ignored under theirs.
        row("a friend removed", {ann, bob, "844 2L [4660, 81]"}, "roster",
            {"1 0 0", "Work", "Bob", "Blocked Players", "Ignore In Lobby"});
        row("a member blocked", {ann, R"(852 S3L3W ["Zed", 4660, 90, 1, 16, 0, 7])"}, "roster",
            {"1 1 0", "Pals", "Ann", "Blocked Players", "Zed", "Ignore In Lobby"});
        row("a member ignored", {R"(862 S3L3W ["Yan", 4660, 91, 1, 16, 0, 7])"}, "roster",
            {"0 0 1", "Blocked Players", "Ignore In Lobby", "Yan"});
        row("unblocked again", {R"(852 S3L3W ["Zed", 4660, 90, 1, 16, 0, 7])", "854 2L [4660, 90]"}, "roster",
            {"0 0 0", "Blocked Players", "Ignore In Lobby"});

        // Presence: a friend's status reaches the page.
        row("a friend goes busy", {ann, "201 LW [81, 17]"}, "calls", {"updatePlayerStatus(81|17)"});
        row("a friend appears offline", {ann, "201 LW [81, 19]"}, "calls", {"updatePlayerStatus(81|19)"});

        // Private chat: a line from a friend opens or fills his page.
        row("a private line", {ann, R"(811 2SX3L2W ["Ann", "hi there", 1700000000, 81, 81, 0, 0, 7])"}, "calls",
            {"addChat(<b>Ann</b>|81|0|*hi there*)"});
        row("a blank line shows nothing", {ann, R"(811 2SX3L2W ["Ann", "   ", 1700000000, 81, 81, 0, 0, 7])"},
            "calls", {});

        // What the member is told: a message box of the server.
        row("a server message", {R"(102 2SL ["server", "maintenance at noon", 0])"}, "calls",
            {"showAlertWindow(maintenance at noon|*)"});
    }

    void reports()
    {
        QFETCH(QStringList, events);
        QFETCH(QString, probe);
        QFETCH(QStringList, expected);

        QVERIFY(logIn());
        QAbstractItemModelTester tester(&window->friendsModel, QAbstractItemModelTester::FailureReportingMode::QtTest);
        root->calls.clear();
        QVERIFY(injectAndSettle(parseEvents(events)));
        // The roster rebuilds once a turn of the event loop: wait for it.
        QTRY_VERIFY2_WITH_TIMEOUT(allMatch(observe(probe), expected), qPrintable(observe(probe).join(" || ")), kWaitMs);
    }

    // ---- the window acts: expect these requests

    void requests_data()
    {
        QTest::addColumn<FriendsAction>("action");
        QTest::addColumn<QStringList>("expected");

        // The status goes twice: to the server and to the friends lists.
        QTest::newRow("status Busy") << FriendsAction([](ZANMobileFriends& w) { w.setMyStatus("Busy"); })
                                     << QStringList{"201 W:17 L:0x1234", "201 W:17 L:0x1234"};
        QTest::newRow("status Do Not Disturb")
            << FriendsAction([](ZANMobileFriends& w) { w.setMyStatus("Do Not Disturb"); }) << QStringList{"201 W:18 L:0x1234", "201 W:18 L:0x1234"};
        QTest::newRow("a private line") << FriendsAction([](ZANMobileFriends& w) { w.sendChat("hello", 81, 0); })
                                        << QStringList{"811 *hello*"};
        QTest::newRow("ask to add a friend")
            << FriendsAction([](ZANMobileFriends& w) { w.addFriend("Pals", "Cid"); }) << QStringList{"841 S:Cid,Pals"};
    }

    void requests()
    {
        QFETCH(FriendsAction, action);
        QFETCH(QStringList, expected);

        QVERIFY(logIn());
        requestsSoFar();
        action(*window);
        const QStringList sent = requestsSoFar();
        QVERIFY2(allMatch(sent, expected), qPrintable(sent.join(" || ")));
    }

private:
    // The window's connection started against the scripted server.
    bool start()
    {
        server->account.nick = QStringLiteral("Tester");
        server->account.icon = 4;
        server->account.permits = kFriendsGrant;
        // The friends server's room information, then, once the member
        // enters, the lobby started, his own status and the end marker of
        // the login.
        server->afterLogin = {{0x101, "3SAS2AL5W", R"(["key", "parm", "", [], [], [], 0, 0, 0, 0, 0])"}};
        server->answers[0x00B] = {{15, "LW", QStringLiteral("[%1, 16]").arg(kMe)},
                                  {0x201, "LW", QStringLiteral("[%1, 16]").arg(kMe)},
                                  {0x201, "LW", QStringLiteral("[%1, 16]").arg(kReady)}};
        window->setQMLInterface(root.get());
        window->setServerEndpoint(QStringLiteral("friends.invalid"), 1999);
        return window->connectToServer(QStringLiteral("tester"), QStringLiteral("secret"));
    }

    // Logged in, with the server's own reports arrived.
    bool logIn()
    {
        if (!start())
            return false;
        const bool ready = QTest::qWaitFor(
            [this] { return window->isLoggedIn() && root->calls.contains(QStringLiteral("updatePlayerStatus(2457|16)")); },
            kWaitMs);
        server->takeRequests();
        return ready;
    }

    // Injects the events, then a status report of the marker member, and
    // waits for it to reach the page: everything before it has too.
    bool injectAndSettle(const QList<ServerEvent>& events)
    {
        for (const ServerEvent& event : events) {
            if (!server->inject(event))
                return false;
        }
        const QString marker = QStringLiteral("updatePlayerStatus(%1|16)").arg(kReady + 1 + ++marks);
        server->inject(0x201, "LW", QStringLiteral("[%1, 16]").arg(kReady + 1 + marks));
        const bool arrived = QTest::qWaitFor([&] { return root->calls.contains(marker); }, kWaitMs);
        QCoreApplication::sendPostedEvents(window.get());
        root->calls.removeAll(marker);
        return arrived;
    }

    // The requests the server read since the last call.
    QStringList requestsSoFar()
    {
        ZAN_FriendsComm* comm = window->friendsComm();
        return comm ? server->takeRequestsUpToMark(*comm, kWaitMs) : QStringList{QStringLiteral("no connection")};
    }

    QStringList observe(const QString& probe)
    {
        QStringList out;
        if (probe == QLatin1String("roster")) {
            const friendsList& model = window->friendsModel;
            out << QStringLiteral("%1 %2 %3")
                       .arg(model.getFriendsPlayerCount())
                       .arg(model.getBlockedFriendsCount())
                       .arg(model.getIgnoredFriendsCount());
            for (int row = 0; row < model.rowCount(); ++row) {
                const QString name = model.data(model.index(row, 0), friendsList::UserNameRole).toString();
                if (!name.isEmpty())
                    out << name;
            }
        } else if (probe == QLatin1String("calls")) {
            out = root->calls;
        }
        return out;
    }

    QTemporaryDir m_store;
    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<ZANMobileFriends> window;
    // The QML main window: the root functions the friends window calls, each
    // noted.
    std::unique_ptr<RecordingRoot> root;
    QStringList played;
    uint32_t marks = 0;
};

QTEST_MAIN(tst_FriendsWindowRows)
#include "tst_friendswindowrows.moc"
