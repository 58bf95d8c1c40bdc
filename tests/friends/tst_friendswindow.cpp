// The friends window: the login road over real sockets on 127.0.0.1 (the
// scripted friends server of tests/peer and the local web server of
// tests/app), with the modal login dialog answered by the test; then, on a
// window without a connection, the disconnect report, the queued events and
// their QML alerts, the option properties and buttons, and the roster
// reports.

#include "networkconnect.h"
#include "peerprocess.h"
#include "recordingroot.h"
#include "webfixture.h"
#include "zan_friendscomm.h"
#include "zan_settings.h"
#include "zanmobilefriends.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString kAnnouncePath = QStringLiteral("/xx2008xx/mv200804.php");
constexpr int kWaitMs = 20000;

// The QML main window: the recording root, with the chat pages' calls
// noted as these tests read them: a new page's lists of values and the
// conference flag of a re-keyed chat shown, a line's page by its member and
// key (the line itself is in `lines`).
class FakeRoot : public RecordingRoot
{
protected:
    void noted(const QString& text, const Call& call) override
    {
        if (call.name == QLatin1String("addChat"))
            RecordingRoot::noted(record(call.name, call.args, 3), call);
        else if (call.name == QLatin1String("createChatObject") || call.name == QLatin1String("changeChatType"))
            RecordingRoot::noted(record(call.name, call.args, call.args.size()), call);
        else
            RecordingRoot::noted(text, call);
    }
};

// A friends window whose protocol object refuses to start, as the engine
// refuses a start with an id of 0.
class RefusedFriends : public ZANMobileFriends
{
public:
    bool InitializeZANCommunications(const char* user, const char* pass, uint32_t, const char* host,
                                     uint16_t port) override
    {
        return ZANMobileFriends::InitializeZANCommunications(user, pass, 0, host, port);
    }
};

// What the test saw in the login dialog and what it did there.
struct DialogVisit
{
    bool seen = false;
    QString prefilledName;
    QString prefilledPassword;
    bool prefilledSave = false;
    QString title;
};

// Answers the next modal login dialog once it is up: types the name and
// the password and sets the save option, then presses OK; or presses Cancel.
class DialogAnswer : public QObject
{
public:
    DialogAnswer(DialogVisit* visit, bool accept, QString name = QString(), QString password = QString(),
                 bool save = true)
    {
        connect(&m_timer, &QTimer::timeout, this, [=] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != "myDialog")
                return;
            m_timer.stop();
            auto* nameEdit = dialog->findChild<QLineEdit*>("loginUsername");
            auto* passwordEdit = dialog->findChild<QLineEdit*>("loginPassword");
            auto* saveBox = dialog->findChild<QCheckBox*>("loginSave");
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            if (!nameEdit || !passwordEdit || !saveBox || !buttons) {
                dialog->reject();
                return;
            }
            visit->seen = true;
            visit->title = dialog->windowTitle();
            visit->prefilledName = nameEdit->text();
            visit->prefilledPassword = passwordEdit->text();
            visit->prefilledSave = saveBox->isChecked();
            if (!accept) {
                buttons->button(QDialogButtonBox::Cancel)->click();
                return;
            }
            nameEdit->setText(name);
            passwordEdit->setText(password);
            saveBox->setChecked(save);
            buttons->button(QDialogButtonBox::Ok)->click();
        });
        m_timer.start(20);
    }

private:
    QTimer m_timer;
};

// Asks the web server for a page of the test's own and waits for the
// request to be recorded there: the end marker of what came before.
bool sendMarker(const WebFixture& web)
{
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(web.baseUrl().resolved(QUrl("test-marker"))));
    const bool done = QTest::qWaitFor([&] { return reply->isFinished(); }, 20000);
    delete reply;
    const QJsonArray requests = web.requests();
    return done && !requests.isEmpty()
           && requests.last().toObject().value("path").toString() == QLatin1String("/test-marker");
}

QJsonObject announceServer(const QJsonObject& reply)
{
    return QJsonObject{{"routes", QJsonObject{{kAnnouncePath, reply}}}};
}

// The window base's message dialogs have no parent: they are top-level.
QList<QTMessageDialog*> shownDialogs()
{
    QList<QTMessageDialog*> out;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = dynamic_cast<QTMessageDialog*>(widget); dialog && dialog->isVisible())
            out << dialog;
    }
    return out;
}

QString field(const QList<QPair<QString, QString>>& fields, const QString& name)
{
    for (const auto& pair : fields) {
        if (pair.first == name)
            return pair.second;
    }
    return "<absent>";
}

// What a case does in the login dialog: OK or Cancel, the save option.
struct LoginDialog
{
    bool accept = true;
    bool save = true;
};

// The login road the connected cases take: the scripted friends server,
// the web server answering the announcement, the QML root, and the login
// dialog answered as the case says. The window stays the case's own (some
// cases use a window of their own kind or prepare it first).
class LoginRoad
{
public:
    explicit LoginRoad(const QJsonObject& webReply = WebFixture::reply("okay|1"))
        : web(announceServer(webReply))
    {
    }

    PeerProcess peer;
    WebFixture web;
    FakeRoot root;
    DialogVisit visit;
    // Where the window connects; nothing listens here until a server starts.
    quint16 port = 9;

    // Starts the login script in one of its modes; false if it did not come up.
    bool startServer(const QString& mode)
    {
        port = peer.start(QFINDTESTDATA("scripts/friends_window_login.py"), {"mode=" + mode}, 90);
        return port != 0;
    }

    // Points the window at both servers (and at the root unless the case
    // runs without one), answers the login dialog and takes the road;
    // returns its answer.
    QString logIn(ZANMobileFriends& window, LoginDialog dialog = {}, bool withRoot = true)
    {
        if (withRoot)
            window.setQMLInterface(&root);
        window.setServerEndpoint("127.0.0.1", port);
        window.setWebBaseUrl(web.baseUrl());
        DialogAnswer answer(&visit, dialog.accept, "tester", "secret", dialog.save);
        return window.loginToFriendsServer();
    }

    // Logged in to friends_requests.py, which expects the given requests;
    // true once the server's own reports have arrived.
    bool logInForRequests(ZANMobileFriends& window, const QJsonArray& expect, const QString& permits = QString(),
                          int ownStatus = 16, const QJsonArray& reports = QJsonArray())
    {
        QStringList args{"expect=" + QString::fromUtf8(QJsonDocument(expect).toJson(QJsonDocument::Compact)),
                         "status=" + QString::number(ownStatus),
                         "reports=" + QString::fromUtf8(QJsonDocument(reports).toJson(QJsonDocument::Compact))};
        if (!permits.isEmpty())
            args << "permits=" + permits;
        port = peer.start(QFINDTESTDATA("scripts/friends_requests.py"), args, 120);
        if (!port || !web.isRunning())
            return false;
        if (logIn(window) != "okay")
            return false;
        // With nothing expected the server's end marker follows the ready
        // one at once: wait for it too, so that a logout cannot close the
        // connection under the server's last write.
        return QTest::qWaitFor([&] { return root.calls.contains("updatePlayerStatus(2457|16)")
                                            && (!expect.isEmpty() || allArrived()); },
                               kWaitMs);
    }

    // The server's end marker: every report it was told to send, sent.
    bool allArrived() const { return root.calls.contains("updatePlayerStatus(2456|16)"); }

    // The server's own verdict on what it read.
    void verifyPassed()
    {
        QVERIFY(peer.finished(kWaitMs));
        QVERIFY2(peer.passed(), peer.errors().constData());
    }
};

} // namespace

class TestFriendsWindow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_store;

    static QJsonArray ownStatus(int value)
    {
        return QJsonArray{QJsonArray{"me", 7, 0x201, QJsonArray{"me", value}},
                          QJsonArray{"me", 0x97, 0x201, QJsonArray{"me", value}}};
    }

    // A list of one row (braces alone would copy the row instead).
    static QJsonArray one(const QJsonArray& row)
    {
        QJsonArray out;
        out.append(row);
        return out;
    }

    static QJsonArray joined(std::initializer_list<QJsonArray> parts)
    {
        QJsonArray out;
        for (const QJsonArray& part : parts) {
            for (const QJsonValue& value : part)
                out.append(value);
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_store.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_store.path());
    }

    void init()
    {
        settings.setSaveUserOption(true);
        settings.setUsername("ann");
        settings.setPassword("old-secret");
        settings.setAnyValue("OriginalID", 77);
    }

    // ---- the login road over loopback

    void loginRoad_data()
    {
        QTest::addColumn<QString>("peerMode");
        QTest::addColumn<QJsonObject>("webReply");
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("stillConnected");

        const int full = ZANMobileFriends::kLoginWaitMs;
        QTest::newRow("accepted, okay") << "accept" << WebFixture::reply("okay|12") << full << "okay" << true << true;
        QTest::newRow("accepted, another word")
            << "accept" << WebFixture::reply("Welcome|x|y") << full << "okay" << true << true;
        QTest::newRow("accepted, notallowed")
            << "accept" << WebFixture::reply("notallowed|x") << full << "notallowed" << true << true;
        QTest::newRow("accepted, serverFailure")
            << "accept" << WebFixture::reply("serverFailure|x") << full << "serverFailure" << true << true;
        QTest::newRow("accepted, loginFailure")
            << "accept" << WebFixture::reply("loginFailure|") << full << "loginFailure" << true << true;
        QTest::newRow("accepted, words compared with case")
            << "accept" << WebFixture::reply("NotAllowed|x") << full << "okay" << true << true;
        QTest::newRow("accepted, one field")
            << "accept" << WebFixture::reply("okay") << full << "serverFailure" << true << true;
        QTest::newRow("accepted, empty reply")
            << "accept" << WebFixture::reply("") << full << "serverFailure" << true << true;
        // The refusal arrives during the wait; the web reply decides nothing then.
        QTest::newRow("refused by the friends server")
            << "refuse" << WebFixture::reply("okay|12") << full << "loginFailure" << false << false;
        QTest::newRow("refused, reply of one field")
            << "refuse" << WebFixture::reply("okay") << full << "loginFailure" << false << false;
        // The friends server never answers: the web reply decides when the
        // wait runs out, and the connection is left running. The wait is cut
        // short once the web reply is in (0: see loginRoad).
        QTest::newRow("friends server silent")
            << "silent" << WebFixture::reply("okay|12") << 0 << "okay" << false << true;
        // No web reply at all: communications are stopped.
        QTest::newRow("web server silent") << "silent" << WebFixture::never() << 1500 << "serverFailure" << false
                                           << false;
    }

    void loginRoad()
    {
        QFETCH(QString, peerMode);
        QFETCH(QJsonObject, webReply);
        QFETCH(int, waitMs);
        QFETCH(QString, result);
        QFETCH(bool, loggedIn);
        QFETCH(bool, stillConnected);

        LoginRoad road(webReply);
        QVERIFY2(road.startServer(peerMode), road.peer.errors().constData());
        QVERIFY(road.web.isRunning());

        ZANMobileFriends window;
        window.setMacid("kept-before");
        // waitMs 0: the whole wait, run out as soon as the friends server
        // has the login and the web reply is in; on a busy machine either
        // may take longer than any short wait.
        QTimer runOut;
        if (waitMs == 0) {
            waitMs = ZANMobileFriends::kLoginWaitMs;
            connect(&runOut, &QTimer::timeout, this, [&] {
                // Asked for, and the answer read.
                if (road.peer.told("LOGIN") && !road.web.requestsTo(kAnnouncePath).isEmpty() && !window.webRequest->busy)
                    window.setLoginWait(0);
            });
            runOut.start(20);
        }
        window.setLoginWait(waitMs);
        QCOMPARE(window.getUsername(), QString());

        QElapsedTimer took;
        took.start();
        QCOMPARE(road.logIn(window), result);
        QVERIFY(road.visit.seen);
        // The dialog starts from the stored credentials.
        QCOMPARE(road.visit.title, QString("Login to OrvaneGames"));
        QCOMPARE(road.visit.prefilledName, QString("ann"));
        QCOMPARE(road.visit.prefilledPassword, QString("old-secret"));
        QVERIFY(road.visit.prefilledSave);
        QVERIFY2(took.elapsed() < waitMs + 10000, "the wait overran its bound");

        QCOMPARE(window.isLoggedIn(), loggedIn);
        // The machine-id text is emptied by every connection, and the
        // announcement carried it empty.
        QCOMPARE(window.macID(), QString());
        QCOMPARE(window.getUsername(), loggedIn ? QString("Tester") : QString());
        QCOMPARE(settings.username(), QString("tester"));
        QCOMPARE(settings.password(), QString("secret"));
        QVERIFY(!window.connectingDialog);

        const QJsonArray announced = road.web.requestsTo(kAnnouncePath);
        QCOMPARE(announced.size(), 1);
        const auto fields = WebFixture::formFields(announced.at(0).toObject().value("body").toString());
        QCOMPARE(field(fields, "mn"), QString("Friends"));
        QCOMPARE(field(fields, "mv"), QString("04.01.01"));
        QCOMPARE(field(fields, "un"), QString("tester"));
        QCOMPARE(field(fields, "mc"), QString(""));
        QCOMPARE(field(fields, "id"), QString("77"));
        QCOMPARE(field(fields, "os"), QString("3"));

        // A refusal is handled on the next turn of the event loop.
        if (!stillConnected)
            QTRY_VERIFY_WITH_TIMEOUT(!window.friendsComm(), kWaitMs);
        QCOMPARE(window.friendsComm() != nullptr, stillConnected);
        QCOMPARE(window.clientComm() == window.friendsComm(), true);
        if (peerMode == "refuse") {
            // "Logging Out" is no boot: QML is not sent back to the listing.
            QVERIFY(window.disconnected);
            QCOMPARE(road.root.calls.filter("bootUser").size(), 0);
        }

        window.logout();
        QVERIFY(!window.friendsComm());
        QVERIFY(!window.isLoggedIn());
        QCOMPARE(window.getUsername(), QString());
        road.verifyPassed();
        if (peerMode == "accept")
            QCOMPARE(road.peer.notes("entered").size(), 1);
    }

    // Logged in: roster and status reports from the server, a granted group
    // broadcast, the member's status and option choices going out, and a
    // boot from the server.
    void presenceOverLoopback()
    {
        LoginRoad road;
        QVERIFY2(road.startServer("presence"), road.peer.errors().constData());
        QVERIFY(road.web.isRunning());
        ZANMobileFriends window;
        road.root.broadcastMessageToSend = "hello pals";
        QCOMPARE(road.logIn(window), QString("okay"));
        // The own status report comes last of the server's reports.
        QTRY_COMPARE_WITH_TIMEOUT(road.root.onlineStatus, QString("Busy"), kWaitMs);
        QCOMPARE(road.root.calls.filter("updatePlayerStatus"), QStringList{"updatePlayerStatus(4660|17)"});
        QCOMPARE(window.friendsModel.getFriendsPlayerCount(), 3);
        QCOMPARE(window.friendsModel.getBlockedFriendsCount(), 1);
        QVERIFY(window.friendsModel.inBlockedList("ed"));
        QCOMPARE(window.friendsModel.getGroupList("Pals"), (QList<unsigned long>{0x51, 0x52, 0x53}));

        window.setMyStatus("Do Not Disturb");
        window.setMySystemOptions("menuOnlineToFriendsOnly", true);
        QCOMPARE(window.systemOptions, 0x8000u);
        QVERIFY(road.root.systemOnlineToFriendsOnly);
        // The server's last word, once every request has reached it.
        QTRY_VERIFY2_WITH_TIMEOUT(road.root.onlineStatus == "Online", road.peer.errors().constData(), kWaitMs);
        // Booted twice in one packet: QML hears of each, and communications
        // stop on a later turn of the event loop (the second stop finds
        // nothing left to stop).
        QTRY_VERIFY_WITH_TIMEOUT(!window.friendsComm(), kWaitMs);
        QCOMPARE(road.root.calls.filter("bootUser"),
                 (QStringList{"bootUser(Booting|This Nick has logged in elsewhere)",
                              "bootUser(Booting|This Nick has logged in elsewhere)"}));
        QVERIFY(window.disconnected);
        QVERIFY(!window.isLoggedIn());
        QVERIFY(!window.clientComm());
        QCOMPARE(window.getUsername(), QString());
        road.verifyPassed();
        QCOMPARE(road.peer.notes("broadcast").size(), 1);
        QCOMPARE(road.peer.notes("requests").size(), 1);
    }

    void uncheckedSaveOptionStillStoresTheTypedCredentials()
    {
        LoginRoad road;
        QVERIFY2(road.startServer("accept"), road.peer.errors().constData());
        QVERIFY(road.web.isRunning());
        ZANMobileFriends window;
        LoginDialog unsaved;
        unsaved.save = false;
        QCOMPARE(road.logIn(window, unsaved, false), QString("okay"));
        QVERIFY(window.isLoggedIn());
        QVERIFY(!settings.saveUserOption());
        QCOMPARE(settings.username(), QString("tester"));
        QCOMPARE(settings.password(), QString("secret"));
        window.logout();
        road.verifyPassed();
    }

    void cancelledDialogConnectsAndStoresNothing()
    {
        // No friends server: nothing listens on the road's port, and the
        // road must not get that far.
        LoginRoad road;
        QVERIFY(road.web.isRunning());
        ZANMobileFriends window;
        window.username = "typed-before";
        LoginDialog cancel;
        cancel.accept = false;
        QCOMPARE(road.logIn(window, cancel, false), QString("Cancelled"));
        QVERIFY(road.visit.seen);
        QVERIFY(!window.friendsComm());
        QVERIFY(!window.clientComm());
        QCOMPARE(window.username, QString("typed-before"));
        QCOMPARE(settings.username(), QString("ann"));
        QCOMPARE(settings.password(), QString("old-secret"));
        QVERIFY(settings.saveUserOption());
        // A request the window made would have reached the server before
        // this marker of the test's own.
        QVERIFY(sendMarker(road.web));
        QCOMPARE(road.web.requests().size(), 1);
    }

    void refusedStartGivesFailed()
    {
        LoginRoad road;
        QVERIFY(road.web.isRunning());
        RefusedFriends window;
        QCOMPARE(road.logIn(window, {}, false), QString("failed"));
        QVERIFY(!window.connectingDialog);
        // The refused protocol object is not kept for the table model to use.
        QVERIFY(!window.friendsComm());
        QVERIFY(!window.clientComm());
        QVERIFY(!window.isLoggedIn());
        // A request the window made would have reached the server before
        // this marker of the test's own.
        QVERIFY(sendMarker(road.web));
        QCOMPARE(road.web.requests().size(), 1);
    }


    // A second road while the first waits on the servers answers "failed"
    // at once and leaves the first one's connection alone.
    void secondLoginDuringTheWaitFails()
    {
        LoginRoad road(WebFixture::never());
        QVERIFY2(road.startServer("silent"), road.peer.errors().constData());
        QVERIFY(road.web.isRunning());
        ZANMobileFriends window;
        QString second;
        ZAN_FriendsComm* waitedOn = nullptr;
        QTimer during;
        connect(&during, &QTimer::timeout, this, [&] {
            if (!window.webRequest->busy || !second.isEmpty())
                return;
            waitedOn = window.friendsComm();
            second = window.loginToFriendsServer();
            // The first road's connection is still the one running.
            QCOMPARE(window.friendsComm(), waitedOn);
        });
        // Once the second road has answered and both servers have the first
        // one's requests, the wait has nothing more to show: it runs out.
        QTimer runOut;
        connect(&runOut, &QTimer::timeout, this, [&] {
            if (!second.isEmpty() && road.peer.told("LOGIN") && !road.web.requestsTo(kAnnouncePath).isEmpty())
                window.setLoginWait(0);
        });
        runOut.start(20);
        during.start(10);
        QCOMPARE(road.logIn(window, {}, false), QString("serverFailure"));
        during.stop();
        QCOMPARE(second, QString("failed"));
        QVERIFY(waitedOn);
        QCOMPARE(road.web.requestsTo(kAnnouncePath).size(), 1);
        road.verifyPassed();
    }

    // After a logout every slot QML can call finds no connection and does
    // no harm (the sanitizers watch), sends nothing and changes nothing.
    void everySlotAfterLogout()
    {
        LoginRoad road;
        QVERIFY2(road.startServer("accept"), road.peer.errors().constData());
        QVERIFY(road.web.isRunning());
        ZANMobileFriends window;
        road.root.broadcastMessageToSend = "hello";
        QCOMPARE(road.logIn(window), QString("okay"));
        window.logout();
        QVERIFY(!window.friendsComm());
        const uint32_t options = window.systemOptions;

        QCOMPARE(window.getUsername(), QString());
        QCOMPARE(window.macID(), QString());
        window.setMyStatus("Busy");
        window.setMySystemOptions("menuShowOnlyOnline", true);
        window.setMySystemOptions("menuOnlineToFriendsOnly", true);
        window.sendChat("hello", 0x51, 0);
        window.sendChat("", 0x7001, 4);
        window.sendEnteredChat();
        window.endChat(0x51, 0);
        window.addPlayerToChat();
        window.requestBroadcastToAllFriends();
        window.requestBroadcastToAGroup("Pals");
        window.requestBroadcastToEveryone();
        window.addNewChatWindow(0x51, 0, 0x51, "Ann", 16, 0, 7);
        window.addUserToChat(0x7001, 4, 0x52, "Bob", 16, 0, 7, 0);
        // Rendering needs no connection: the page gets the line, and the
        // status request that follows it is not sent.
        QVERIFY(window.addNewChat(0x51, 0, 0x51, "Ann", 16, 0, 7, 0, 0, "hi", false));
        QCOMPARE(road.root.calls.filter("addChat"), QStringList{"addChat(<b>Ann</b>|81|0)"});
        window.handleSlotStatus();
        window.Rcv_FriendGrantBroadcast(5, const_cast<char*>(""));
        window.friendsModel.defaultGroupPopList();
        window.friendsModel.groupPopList(1);
        QVERIFY(!window.friendsModel.inFriendsList("Ann"));
        QCOMPARE(window.friendsModel.getOnlineFriendsCount(), 0);
        window.logout();
        QCOMPARE(window.systemOptions, options);
        // The text waits for a grant that can reach the server.
        QCOMPARE(road.root.broadcastMessageToSend, QString("hello"));
        QCOMPARE(road.root.calls.filter("showAlertWindow"), QStringList());
        road.verifyPassed();
        QCOMPARE(road.peer.notes("entered").size(), 1);
    }

    // The name and password stay in the store for the run whatever the
    // member chose, and go at its end unless he chose to save them.
    // The store keeps the typed name and password for the whole run, kept
    // or not: this window closes on every disconnect, and a room login may
    // come after that. Only the program's end (start-up's owner) takes a
    // login the member did not keep.
    void credentialsOutliveTheWindow_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("byClose");
        QTest::newRow("not saved, window closed") << false << true;
        QTest::newRow("not saved, window destroyed") << false << false;
        QTest::newRow("saved, window closed") << true << true;
        QTest::newRow("saved, window destroyed") << true << false;
    }
    void credentialsOutliveTheWindow()
    {
        QFETCH(bool, save);
        QFETCH(bool, byClose);
        settings.setSaveUserOption(save);
        settings.setUsername("typed");
        settings.setPassword("typed-pw");
        {
            ZANMobileFriends window;
            if (byClose) {
                window.close();
                QCOMPARE(settings.username(), QString("typed"));
                QCOMPARE(settings.password(), QString("typed-pw"));
            }
        }
        QCOMPARE(settings.username(), QString("typed"));
        QCOMPARE(settings.password(), QString("typed-pw"));
        QCOMPARE(settings.saveUserOption(), save);
    }

    // ---- reports without a connection

    void loginAcceptedWritesCredentialsOnlyWhenSaving_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("saving") << true;
        QTest::newRow("not saving") << false;
    }

    void loginAcceptedWritesCredentialsOnlyWhenSaving()
    {
        QFETCH(bool, save);
        settings.setSaveUserOption(save);
        settings.setUsername("stored");
        settings.setPassword("stored-pw");
        ZANMobileFriends window;
        window.username = "typed";
        window.password = "typed-pw";
        window.InitializeLobby();
        QVERIFY(window.isLoggedIn());
        QCOMPARE(settings.username(), save ? QString("typed") : QString("stored"));
        QCOMPARE(settings.password(), save ? QString("typed-pw") : QString("stored-pw"));
        // Without a connection the own name is not known.
        QCOMPARE(window.getUsername(), QString());
    }

    void disconnectReports_data()
    {
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("boots");
        const QByteArray elsewhere = "This Nick has logged in elsewhere";
        QTest::newRow("booted elsewhere") << QByteArray("Booting") << elsewhere << true;
        QTest::newRow("booted, longer texts")
            << QByteArray("Server: Booting you") << QByteArray("Sorry. " + elsewhere + ".") << true;
        QTest::newRow("invalid wins") << QByteArray("Invalid Booting") << elsewhere << false;
        QTest::newRow("other message") << QByteArray("Booting") << QByteArray("Idle too long") << false;
        QTest::newRow("case matters") << QByteArray("booting") << elsewhere << false;
        QTest::newRow("no texts") << QByteArray() << QByteArray() << false;
    }

    void disconnectReports()
    {
        QFETCH(QByteArray, title);
        QFETCH(QByteArray, message);
        QFETCH(bool, boots);
        ZANMobileFriends window;
        FakeRoot root;
        window.setQMLInterface(&root);
        window.InitializeLobby();
        QVERIFY(window.isLoggedIn());
        window.Msg_Disconnect(title.isNull() ? nullptr : title.constData(),
                              message.isNull() ? nullptr : message.constData());
        QVERIFY(window.disconnected);
        QVERIFY(!window.isLoggedIn());
        const QStringList expected = boots ? QStringList{QString("bootUser(%1|%2)")
                                                              .arg(QString::fromLatin1(title),
                                                                   QString::fromLatin1(message))}
                                           : QStringList();
        QCOMPARE(root.calls, expected);
        // The disconnect event itself shows nothing through QML.
        QCoreApplication::processEvents();
        QCOMPARE(root.calls, expected);
    }

    void queuedEventsBecomeAlerts()
    {
        ZANMobileFriends window;
        FakeRoot root;
        window.setQMLInterface(&root);
        window.Msg_ShowMessageBox("<b>Server</b> says hi", "Notice");
        window.Msg_ShowWhiteMessageBox("white text", "White");
        window.Msg_FileTransferError(uint32_t(3), "deck.dat");
        window.Msg_FileTransferComplete(5, "rules.dat");
        window.Msg_StartLobby();
        // Nothing acts inside the report: all of it waits for the event loop.
        QCOMPARE(root.calls, QStringList());
        QCoreApplication::processEvents();
        // The server's words go escaped: the page's box shows them as written.
        QCOMPARE(root.calls, (QStringList{"showAlertWindow(&lt;b&gt;Server&lt;/b&gt; says hi|Notice)",
                                          "showAlertWindow(white text|White)",
                                          "showAlertWindow(Error with file: deck.dat|Error at Table 3)",
                                          "showAlertWindow(File transfer complete for : rules.dat|File "
                                          "Transfer Complete)"}));
        QCOMPARE(shownDialogs().size(), 0);

        // A flag message is the window base's red dialog, not an alert.
        root.calls.clear();
        window.Msg_ShowFlagMessageBox("flagged", "Flag");
        QCoreApplication::processEvents();
        QCOMPARE(root.calls, QStringList());
        const QList<QTMessageDialog*> dialogs = shownDialogs();
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.first()->messageType(), QTMessageFlag);
    }

    void alertsWithoutARootShowNothing()
    {
        ZANMobileFriends window;
        window.Msg_ShowMessageBox("text", "title");
        QCoreApplication::processEvents();
        QCOMPARE(shownDialogs().size(), 0);
    }

    void optionPropertiesFollowTheOptionWord_data()
    {
        QTest::addColumn<uint32_t>("word");
        QTest::addColumn<QString>("properties");
        // Order: show only online, sound, announce, block broadcasts,
        // online to friends only, bold font.
        QTest::newRow("none") << 0u << "011000";
        QTest::newRow("all") << 0xF8100u << "100111";
        QTest::newRow("show only online") << 0x10000u << "111000";
        QTest::newRow("no sound") << 0x20000u << "001000";
        QTest::newRow("no announcement") << 0x80000u << "010000";
        QTest::newRow("bold and friends only") << 0x8100u << "011011";
    }

    void optionPropertiesFollowTheOptionWord()
    {
        QFETCH(uint32_t, word);
        QFETCH(QString, properties);
        ZANMobileFriends window;
        FakeRoot root;
        window.systemOptions = word;
        window.setQMLInterface(&root);
        QCOMPARE(root.options(), properties);
    }

    void optionReportsMergeAndRebuildTheRoster()
    {
        ZANMobileFriends window;
        FakeRoot root;
        window.setQMLInterface(&root);
        window.Rcv_FriendAdd(1, const_cast<char*>("Ann"), const_cast<char*>("Pals"), 0, 0, 0, 3);
        window.friendsModel.defaultGroupPopList();
        QCOMPARE(window.friendsModel.rowCount(), 6);
        window.systemOptions = 0x100;
        // The properties follow the reported values; the word merges them.
        window.Rcv_SystemOptions(0x10000, 0x10000);
        QCOMPARE(window.systemOptions, 0x10100u);
        QCOMPARE(root.options(), QString("111000"));
        // The offline friend and both placeholders are hidden now.
        QCOMPARE(window.friendsModel.rowCount(), 0);
        QCOMPARE(window.friendsModel.getGroupOrder(), -1);
    }


    // ---- the member's status and option choices over loopback

    void statusChoices_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("sent");
        QTest::newRow("online") << "Online" << 16;
        QTest::newRow("busy") << "Busy" << 17;
        QTest::newRow("do not disturb") << "Do Not Disturb" << 18;
        QTest::newRow("offline") << "Offline" << 19;
        QTest::newRow("names compared with case") << "online" << 19;
        QTest::newRow("anything else") << "Away" << 19;
    }

    void statusChoices()
    {
        QFETCH(QString, name);
        QFETCH(int, sent);
        LoginRoad road;
        ZANMobileFriends window;
        QVERIFY2(road.logInForRequests(window, ownStatus(sent)), road.peer.errors().constData());
        const QString before = road.root.onlineStatus;
        window.setMyStatus(name);
        // Nothing changes before the server reports the status.
        QCOMPARE(road.root.onlineStatus, before);
        QTRY_VERIFY2_WITH_TIMEOUT(road.allArrived(), road.peer.errors().constData(), kWaitMs);
        window.logout();
        road.verifyPassed();
    }

    void optionChoices_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonArray>("expect");
        QTest::addColumn<uint32_t>("word");
        QTest::addColumn<QString>("properties");
        const auto option = [](const char* to, int type, int bit, int value) {
            return one(QJsonArray{to, type, 0x108, QJsonArray{"me", bit, value}});
        };
        // Start: no sound for new chats (0x20000). Properties in the order
        // show only online, sound, announce, block broadcasts, online to
        // friends only, bold font.
        QTest::newRow("sound checked") << "menuSoundForNewChat" << true << 16 << option("server", 0, 0x20000, 0)
                                       << 0u << "011000";
        QTest::newRow("sound unchecked") << "menuSoundForNewChat" << false << 16
                                         << option("server", 0, 0x20000, 0x20000) << 0x20000u << "001000";
        QTest::newRow("announce checked") << "menuAnnounceFriendOnline" << true << 16
                                          << option("server", 0, 0x80000, 0) << 0x20000u << "001000";
        QTest::newRow("announce unchecked") << "menuAnnounceFriendOnline" << false << 16
                                            << option("server", 0, 0x80000, 0x80000) << 0xA0000u << "000000";
        QTest::newRow("block broadcasts") << "menuBlockAllBroadcasts" << true << 16
                                          << option("server", 0, 0x40000, 0x40000) << 0x60000u << "001100";
        QTest::newRow("show only online") << "menuShowOnlyOnline" << true << 16
                                          << option("server", 0, 0x10000, 0x10000) << 0x30000u << "101000";
        QTest::newRow("bold font") << "menuboldPlayerListFont" << true << 16 << option("me", 0xB0, 0x100, 0x100)
                                   << 0x20100u << "001001";
        // Hidden first, then announced anew under the new visibility.
        QTest::newRow("friends only, online")
            << "menuOnlineToFriendsOnly" << true << 16
            << joined({ownStatus(19), option("me", 0xB0, 0x8000, 0x8000), ownStatus(16)}) << 0x28000u << "001010";
        QTest::newRow("friends only, busy")
            << "menuOnlineToFriendsOnly" << true << 17
            << joined({ownStatus(19), option("me", 0xB0, 0x8000, 0x8000), ownStatus(17)}) << 0x28000u << "001010";
        QTest::newRow("friends only unchecked")
            << "menuOnlineToFriendsOnly" << false << 16
            << joined({ownStatus(19), option("me", 0xB0, 0x8000, 0), ownStatus(16)}) << 0x20000u << "001000";
        QTest::newRow("unknown name") << "menuBold" << true << 16 << QJsonArray() << 0x20000u << "001000";
    }

    void optionChoices()
    {
        QFETCH(QString, name);
        QFETCH(bool, checked);
        QFETCH(int, status);
        QFETCH(QJsonArray, expect);
        QFETCH(uint32_t, word);
        QFETCH(QString, properties);
        LoginRoad road;
        ZANMobileFriends window;
        window.systemOptions = 0x20000;
        QVERIFY2(road.logInForRequests(window, expect, QString(), status), road.peer.errors().constData());
        QCOMPARE(road.root.options(), QString("001000"));
        window.setMySystemOptions(name, checked);
        QCOMPARE(window.systemOptions, word);
        QCOMPARE(road.root.options(), properties);
        QTRY_VERIFY2_WITH_TIMEOUT(road.allArrived(), road.peer.errors().constData(), kWaitMs);
        window.logout();
        road.verifyPassed();
    }

    // An option or status that cannot reach the server changes nothing here.
    void choicesThatCannotBeSentChangeNothing()
    {
        LoginRoad road;
        ZANMobileFriends window;
        window.systemOptions = 0x20000;
        // Friends requests only: no permission to set options or status.
        QVERIFY2(road.logInForRequests(window, QJsonArray(), "0x10"), road.peer.errors().constData());
        window.setMySystemOptions("menuShowOnlyOnline", true);
        window.setMySystemOptions("menuOnlineToFriendsOnly", true);
        window.setMyStatus("Busy");
        QCOMPARE(window.systemOptions, 0x20000u);
        QCOMPARE(road.root.options(), QString("001000"));
        QTRY_VERIFY2_WITH_TIMEOUT(road.allArrived(), road.peer.errors().constData(), kWaitMs);
        window.logout();
        // And without a connection at all.
        window.setMySystemOptions("menuBlockAllBroadcasts", true);
        QCOMPARE(window.systemOptions, 0x20000u);
        QCOMPARE(road.root.options(), QString("001000"));
        road.verifyPassed();
    }

    // ---- broadcasts: the three requests and their refusals, the grants

    void broadcastRequests_data()
    {
        QTest::addColumn<QString>("permits");
        QTest::addColumn<bool>("gagged");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QJsonArray>("expect");
        QTest::addColumn<QString>("alert");
        const QString base = "0x31";
        const auto ask = [](const char* text, int kind) {
            const QJsonValue sent = text ? QJsonValue(text) : QJsonValue();
            return one(QJsonArray{"server", 0, 0x872, QJsonArray{sent, kind}});
        };
        const QString noRights = "showAlertWindow(You do not have permissions to enable your chat.|Cannot Chat)";
        const QString gag = "showAlertWindow(You cannot chat when you have been gagged.|Cannot Chat)";
        // The two requests without a text send none (null).
        QTest::newRow("everyone") << "0x08000031" << false << "everyone" << ask(nullptr, 1) << QString();
        QTest::newRow("everyone without the right") << "0x131" << false << "everyone" << QJsonArray() << noRights;
        QTest::newRow("everyone, gagged") << "0x08000031" << true << "everyone" << QJsonArray() << gag;
        QTest::newRow("all friends") << "0x131" << false << "friends" << ask(nullptr, 5) << QString();
        QTest::newRow("all friends without the right") << base << false << "friends" << QJsonArray() << noRights;
        QTest::newRow("all friends, gagged") << "0x131" << true << "friends" << QJsonArray() << gag;
        QTest::newRow("a group") << "0x131" << false << "group Pals" << ask("Pals", 10) << QString();
        QTest::newRow("a group without a name") << "0x131" << false << "group " << ask("", 10) << QString();
        QTest::newRow("a group without the right") << "0x08000031" << false << "group Pals" << QJsonArray()
                                                   << noRights;
    }

    void broadcastRequests()
    {
        QFETCH(QString, permits);
        QFETCH(bool, gagged);
        QFETCH(QString, call);
        QFETCH(QJsonArray, expect);
        QFETCH(QString, alert);
        LoginRoad road;
        ZANMobileFriends window;
        QVERIFY2(road.logInForRequests(window, expect, permits), road.peer.errors().constData());
        if (gagged)
            window.friendsComm()->m_nGagEnd = QDateTime::currentSecsSinceEpoch() + 3600;
        if (call == "everyone")
            window.requestBroadcastToEveryone();
        else if (call == "friends")
            window.requestBroadcastToAllFriends();
        else
            window.requestBroadcastToAGroup(call.mid(6));
        QTRY_VERIFY2_WITH_TIMEOUT(road.allArrived(), road.peer.errors().constData(), kWaitMs);
        if (alert.isEmpty())
            QCOMPARE(road.root.calls.filter("showAlertWindow"), QStringList());
        else
            QTRY_COMPARE_WITH_TIMEOUT(road.root.calls.filter("showAlertWindow"), QStringList{alert}, kWaitMs);
        window.logout();
        road.verifyPassed();
    }

    void broadcastGrants_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QJsonArray>("expect");
        const auto line = [](int kind, const char* text, QJsonArray groups = QJsonArray()) {
            QJsonArray row{"me", kind, 0x811, QJsonArray{"Tester", text, "*", "me", "me", 0, 3, 4}};
            if (kind == 10)
                row.append(groups);
            return one(row);
        };
        QTest::newRow("everyone") << 1 << "" << "hello all" << line(1, "hello all");
        QTest::newRow("all friends") << 5 << "" << "hello friends" << line(5, "hello friends");
        QTest::newRow("a group of one") << 10 << "Pals" << "hello pals" << line(10, "hello pals", QJsonArray{0x51});
        QTest::newRow("a group nobody is in") << 10 << "Nobody" << "hello" << line(10, "hello", QJsonArray{});
        QTest::newRow("another kind") << 7 << "" << "hello" << QJsonArray();
        QTest::newRow("no text") << 5 << "" << "" << QJsonArray();
    }

    // A granted broadcast sends the prompt's text once: a second grant
    // finds it cleared.
    void broadcastGrants()
    {
        QFETCH(int, kind);
        QFETCH(QString, group);
        QFETCH(QString, text);
        QFETCH(QJsonArray, expect);
        LoginRoad road;
        ZANMobileFriends window;
        road.root.broadcastMessageToSend = text;
        const QJsonArray grant{0x873, QJsonArray{group, kind}};
        QVERIFY2(road.logInForRequests(window, expect, "0x08000131", 16,
                                  QJsonArray{QJsonArray{0x842, QJsonArray{"Ann", "Pals", "me", 0x51, 1, 16, 0, 7}},
                                             // A block redraws the rows, so the group is shown.
                                             QJsonArray{0x852, QJsonArray{"Ed", "me", 0x60, 1, 16, 0, 7}}, grant,
                                             grant}),
                 road.peer.errors().constData());
        QTRY_VERIFY2_WITH_TIMEOUT(road.allArrived(), road.peer.errors().constData(), kWaitMs);
        if (!expect.isEmpty())
            QCOMPARE(road.root.broadcastMessageToSend, QString());
        window.logout();
        road.verifyPassed();
    }


    // The server's report of the member's own status names it in QML.
    void ownStatusReports_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        QTest::newRow("online") << 16 << "Online";
        QTest::newRow("busy") << 17 << "Busy";
        QTest::newRow("do not disturb") << 18 << "Do Not Disturb";
        QTest::newRow("appear offline") << 19 << "Appear Offline";
        QTest::newRow("anything else") << 20 << "Appear Offline";
        QTest::newRow("offline") << 0 << "Appear Offline";
    }

    void ownStatusReports()
    {
        QFETCH(int, status);
        QFETCH(QString, shown);
        LoginRoad road;
        ZANMobileFriends window;
        // The script's own status (16) first, then the row's.
        QVERIFY2(road.logInForRequests(window, QJsonArray(), QString(), 16,
                                  one(QJsonArray{0x201, QJsonArray{"me", status}})),
                 road.peer.errors().constData());
        QCOMPARE(road.root.onlineStatus, shown);
        QCOMPARE(road.root.calls.filter("updatePlayerStatus(4660|"),
                 (QStringList{"updatePlayerStatus(4660|16)", QString("updatePlayerStatus(4660|%1)").arg(status)}));
        window.logout();
        road.verifyPassed();
    }

    // A report covering some options marks only those; the word merges.
    void optionReportsMarkOnlyTheirOptions_data()
    {
        QTest::addColumn<uint32_t>("mask");
        QTest::addColumn<uint32_t>("values");
        QTest::addColumn<uint32_t>("word");
        QTest::addColumn<QString>("properties");
        // Start: bold font and block broadcasts set: "011101".
        QTest::newRow("show only online set") << 0x10000u << 0x10000u << 0x50100u << "111101";
        QTest::newRow("bold cleared") << 0x100u << 0u << 0x40000u << "011100";
        QTest::newRow("sound off, others in values ignored")
            << 0x20000u << 0xFFFFFFFFu << 0x60100u << "001101";
        QTest::newRow("two options") << 0x88000u << 0x88000u << 0xC8100u << "010111";
        QTest::newRow("nothing covered") << 0u << 0xFFFFFFFFu << 0x40100u << "011101";
        QTest::newRow("all six cleared") << 0xF8100u << 0u << 0u << "011000";
    }

    void optionReportsMarkOnlyTheirOptions()
    {
        QFETCH(uint32_t, mask);
        QFETCH(uint32_t, values);
        QFETCH(uint32_t, word);
        QFETCH(QString, properties);
        ZANMobileFriends window;
        FakeRoot root;
        window.systemOptions = 0x40100;
        window.setQMLInterface(&root);
        QCOMPARE(root.options(), QString("011101"));
        window.Rcv_SystemOptions(mask, values);
        QCOMPARE(window.systemOptions, word);
        QCOMPARE(root.options(), properties);
    }

    // The roster reports, each as the model shows it afterwards.
    void rosterReports_data()
    {
        QTest::addColumn<QStringList>("reports");
        QTest::addColumn<QString>("counts");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("a friend, shown at once")
            << QStringList{"add 1 Ann Pals 16"} << "1 0 0"
            << QStringList{"Pals", "Ann", "Blocked Players", "", "Ignore In Lobby", ""};
        QTest::newRow("a blocked player, whatever his friends group")
            << QStringList{"add 1 Ann Pals 16", "block 1 Ann 16"} << "1 1 0"
            << QStringList{"Pals", "Ann", "Blocked Players", "Ann", "Ignore In Lobby", ""};
        QTest::newRow("an ignored player") << QStringList{"ignore 4 Di 0"} << "0 0 1"
                                           << QStringList{"Blocked Players", "", "Ignore In Lobby", "Di"};
        QTest::newRow("removals") << QStringList{"add 1 Ann Pals 16", "add 2 Bob Pals 0", "block 3 Cy 16",
                                                 "ignore 4 Di 16", "remove 2", "unblock 3", "unignore 4"}
                                  << "1 0 0"
                                  << QStringList{"Pals", "Ann", "Blocked Players", "", "Ignore In Lobby", ""};
        QTest::newRow("removals of ids on no roster")
            << QStringList{"add 1 Ann Pals 16", "remove 9", "unblock 9", "unignore 9"} << "1 0 0"
            << QStringList{"Pals", "Ann", "Blocked Players", "", "Ignore In Lobby", ""};
        QTest::newRow("delete all friends") << QStringList{"add 1 Ann Pals 16", "block 3 Cy 16", "deleteFriends"}
                                            << "0 1 0"
                                            << QStringList{"Blocked Players", "Cy", "Ignore In Lobby", ""};
        QTest::newRow("delete all blocked and ignored")
            << QStringList{"block 3 Cy 16", "ignore 4 Di 16", "deleteBlocked", "deleteIgnored"} << "0 0 0"
            << QStringList{"Blocked Players", "", "Ignore In Lobby", ""};
        QTest::newRow("a restart keeps the rosters") << QStringList{"add 1 Ann Pals 16", "block 3 Cy 16", "reset"}
                                                     << "1 1 0"
                                                     << QStringList{"Pals", "Ann", "Blocked Players", "Cy",
                                                                    "Ignore In Lobby", ""};
        QTest::newRow("a user-info report changes nothing") << QStringList{"info"} << "0 0 0" << QStringList{};
    }

    void rosterReports()
    {
        QFETCH(QStringList, reports);
        QFETCH(QString, counts);
        QFETCH(QStringList, names);
        ZANMobileFriends window;
        QAbstractItemModelTester tester(&window.friendsModel, QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (const QString& report : reports) {
            const QStringList w = report.split(' ');
            QByteArray nick = w.value(2).toLatin1();
            QByteArray group = w.value(3).toLatin1();
            const uint32_t id = w.value(1).toUInt();
            if (w[0] == "add")
                window.Rcv_FriendAdd(id, nick.data(), group.data(), uint16_t(w.value(4).toUInt()), 0, 0, 3);
            else if (w[0] == "block")
                window.Rcv_FriendBlock(id, nick.data(), uint16_t(w.value(3).toUInt()), 0, 0, 3);
            else if (w[0] == "ignore")
                window.Rcv_FriendIgnore(id, nick.data(), uint16_t(w.value(3).toUInt()), 0, 0, 3);
            else if (w[0] == "remove")
                window.Rcv_FriendRemove(id);
            else if (w[0] == "unblock")
                window.Rcv_FriendUnBlock(id);
            else if (w[0] == "unignore")
                window.Rcv_FriendUnIgnore(id);
            else if (w[0] == "deleteFriends")
                window.Rcv_DeleteAllFriends();
            else if (w[0] == "deleteBlocked")
                window.Rcv_DeleteAllBlocked();
            else if (w[0] == "deleteIgnored")
                window.Rcv_DeleteAllIgnored();
            else if (w[0] == "reset")
                window.Rcv_FriendResetServer();
            else if (w[0] == "info")
                window.Rcv_UserInfoForAdd(1, 2, nick.data(), 3, 4, 5);
            else
                QFAIL(qPrintable("unknown report " + report));
        }
        const friendsList& model = window.friendsModel;
        QCOMPARE(QString("%1 %2 %3")
                     .arg(model.getFriendsPlayerCount())
                     .arg(model.getBlockedFriendsCount())
                     .arg(model.getIgnoredFriendsCount()),
                 counts);
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown << model.data(model.index(row, 0), friendsList::UserNameRole).toString();
        QCOMPARE(shown, names);
    }


    // Received lines by the member's own status, his options and the
    // line's kind: shown on a page, in a box, or not at all, with sounds.
    void receivedLines_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<uint32_t>("options");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("sounds");
        const QString bell = "qrc:/sounds/echobel2.mp3";
        const QString notify = "qrc:/sounds/notify.mp3";
        const QString page = "addChat(<b>Ann</b>|81|%1)";
        QTest::newRow("online, one to one") << 16 << 0u << 0 << "Ann" << "hi" << page.arg(0) << QStringList{bell};
        QTest::newRow("busy, conference") << 17 << 0u << 4 << "Ann" << "hi" << page.arg(4)
                                          << QStringList{notify, bell};
        QTest::newRow("do not disturb drops one to one") << 18 << 0u << 0 << "Ann" << "hi" << "" << QStringList{};
        QTest::newRow("do not disturb keeps conferences") << 18 << 0u << 4 << "Ann" << "hi" << page.arg(4)
                                                          << QStringList{notify, bell};
        QTest::newRow("do not disturb, broadcasts blocked") << 18 << 0x40000u << 4 << "Ann" << "hi" << ""
                                                            << QStringList{};
        QTest::newRow("appear offline drops broadcasts") << 19 << 0u << 5 << "Ann" << "hi" << ""
                                                         << QStringList{};
        QTest::newRow("do not disturb drops the server's voice") << 18 << 0u << 0 << "Dovrane" << "hi" << ""
                                                                 << QStringList{};
        QTest::newRow("online, blocked broadcasts still shown")
            << 16 << 0x40000u << 5 << "Ann" << "<b>all</b>" << "showAlertWindow(&lt;b&gt;all&lt;/b&gt;|Broadcast from Ann)"
            << QStringList{notify, bell};
        QTest::newRow("a group broadcast") << 17 << 0u << 10 << "Ann" << "pals" << "showAlertWindow(pals|Broadcast from Ann)"
                                           << QStringList{notify, bell};
        QTest::newRow("the server's voice, even empty") << 16 << 0u << 0 << "DOVRANE" << ""
                                                        << "showAlertWindow(|From Dovrane)" << QStringList{};
        QTest::newRow("a blank line") << 16 << 0u << 0 << "Ann" << "   " << "" << QStringList{};
        QTest::newRow("sounds off") << 16 << 0x20000u << 4 << "Ann" << "hi" << page.arg(4) << QStringList{notify};
    }

    void receivedLines()
    {
        QFETCH(int, status);
        QFETCH(uint32_t, options);
        QFETCH(int, kind);
        QFETCH(QString, nick);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(QStringList, sounds);
        LoginRoad road;
        ZANMobileFriends window;
        QStringList played;
        window.setSoundPlayer([&played](const QUrl& url) { played << url.toString(); });
        window.systemOptions = options;
        const QJsonArray line{0x811, QJsonArray{nick, text, 1700000000, 0x51, 0x51, 0, 0, 7}, kind};
        QVERIFY2(road.logInForRequests(window, QJsonArray(), QString(), status, one(line)),
                 road.peer.errors().constData());
        const QStringList calls = road.root.calls.filter(QRegularExpression("^(addChat|showAlertWindow)"));
        QCOMPARE(calls, shown.isEmpty() ? QStringList() : QStringList{shown});
        QCOMPARE(played, sounds);
        window.logout();
        road.verifyPassed();
    }

    // A chat turned into a conference: the open page of the chat takes the
    // conference's key; without one a conference page is made for the
    // other member of the old chat, named as the server sends him (UTF-8).
    void chatBecomesConference_data()
    {
        QTest::addColumn<bool>("pageOpen");
        QTest::addColumn<QByteArray>("nick");
        QTest::addColumn<QStringList>("calls");
        const QString rekey = "changeChatType(81|0|28673|4|false)";
        QTest::newRow("page open: re-keyed") << true << QByteArray("Ann") << QStringList{rekey};
        QTest::newRow("no page: a new one") << false << QByteArray("Ann")
                                            << QStringList{rekey, "createChatObject(Ann|28673|4|81,0,5,65531|0,0,0,0,0)"};
        QTest::newRow("a name in UTF-8") << false << QByteArray("Zo\xc3\xab")
                                         << QStringList{rekey,
                                                        QString::fromUtf8("createChatObject(Zo\xc3\xab|28673|4|81,0,5,"
                                                                          "65531|0,0,0,0,0)")};
    }
    void chatBecomesConference()
    {
        QFETCH(bool, pageOpen);
        QFETCH(QByteArray, nick);
        QFETCH(QStringList, calls);
        ZANMobileFriends window;
        FakeRoot root;
        root.pageOpen = pageOpen;
        window.setQMLInterface(&root);
        window.Rcv_Chat2Convo(0x51, 0x7001, nick.data(), 99, 5, 65531);
        QCOMPARE(root.calls, calls);
    }

    // Over the wire: the report re-keys or makes the page, and a new page
    // asks for the other member's status (answered as online).
    void conferenceReportAsksForStatus_data()
    {
        QTest::addColumn<bool>("pageOpen");
        QTest::newRow("page open") << true;
        QTest::newRow("no page") << false;
    }
    void conferenceReportAsksForStatus()
    {
        QFETCH(bool, pageOpen);
        LoginRoad road;
        ZANMobileFriends window;
        road.root.pageOpen = pageOpen;
        const QJsonArray report{0x815, QJsonArray{"Ann", 0x51, 0x7001, 0, 3, 7}};
        QVERIFY2(road.logInForRequests(window, ownStatus(17), QString(), 16, one(report)),
                 road.peer.errors().constData());
        QCOMPARE(road.root.calls.filter("changeChatType"), QStringList{"changeChatType(81|0|28673|4|false)"});
        // A status request, if any, went out before this one.
        window.setMyStatus("Busy");
        QTRY_VERIFY_WITH_TIMEOUT(road.allArrived(), kWaitMs);
        const QStringList made = road.root.calls.filter("createChatObject");
        QCOMPARE(made, pageOpen ? QStringList()
                                : QStringList{"createChatObject(Ann|28673|4|81,0,3,7|4660,16,0,0,0)"});
        QCOMPARE(road.root.calls.contains("updatePlayerStatus(81|16)"), !pageOpen);
        window.logout();
        road.verifyPassed();
    }

    // The server's chat options: the window keeps the style word and the
    // option word, and the next line is drawn with them (size row, time
    // stamp, the own colour and weight while senders' styles are off).
    void chatOptionReports_data()
    {
        QTest::addColumn<uint>("font");
        QTest::addColumn<uint>("options");
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("size row 3, time stamp, own red bold")
            << 0x800000FFu << 0x0203u
            << QStringList{"font-size:22pt;color:#ff0000;font-style:normal;font-weight:bold;", "M PST]"}
            << QStringList{"[20"};
        QTest::newRow("size row 6, date stamp, italic blue")
            << 0x40FF0000u << 0x0106u
            << QStringList{"font-size:36pt;color:#0000ff;font-style:italic;font-weight:normal;", "[20"}
            << QStringList{};
        QTest::newRow("a size row past the table, no stamp")
            << 0x00000000u << 0x000Fu << QStringList{"font-size:18pt;color:#000000;"} << QStringList{"[", "]"};
    }
    void chatOptionReports()
    {
        QFETCH(uint, font);
        QFETCH(uint, options);
        QFETCH(QStringList, pieces);
        QFETCH(QStringList, absent);
        LoginRoad road;
        ZANMobileFriends window;
        window.setSoundPlayer([](const QUrl&) {});
        const QJsonArray reports{QJsonArray{0x104, QJsonArray{"me", qint64(font), int(options)}},
                                 QJsonArray{0x811, QJsonArray{"Ann", "hi", 1700000000, 0x51, 0x51, 0x00FF00, 0, 7}}};
        QVERIFY2(road.logInForRequests(window, QJsonArray(), QString(), 16, reports),
                 road.peer.errors().constData());
        QCOMPARE(window.chatOptions, uint16_t(options));
        QCOMPARE(window.chatTextColor, uint32_t(font));
        QCOMPARE(road.root.lines.size(), 1);
        const QString line = road.root.lines.at(0);
        // The line's time lies in November: Pacific standard time.
        for (const QString& piece : pieces)
            QVERIFY2(line.contains(piece), qPrintable(line));
        for (const QString& piece : absent)
            QVERIFY2(!line.contains(piece), qPrintable(line));
        window.logout();
        road.verifyPassed();
    }

    // The two chat sounds are in the program's resources, as MPEG layer III
    // files of our own, where the window plays them from.
    void chatSoundsAreInTheResources_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("new line") << "qrc:/sounds/echobel2.mp3";
        QTest::newRow("conference or broadcast") << "qrc:/sounds/notify.mp3";
    }
    void chatSoundsAreInTheResources()
    {
        QFETCH(QString, url);
        QFile sound(QLatin1Char(':') + QUrl(url).path());
        QVERIFY2(sound.open(QIODevice::ReadOnly), qPrintable(url));
        const QByteArray data = sound.readAll();
        QVERIFY2(data.size() > 200 && data.size() < 16384, qPrintable(QString::number(data.size())));
        // A frame header: eleven sync bits, then layer III.
        QCOMPARE(uchar(data.at(0)), uchar(0xFF));
        QCOMPARE(uchar(data.at(1)) & 0xE0, 0xE0);
        QCOMPARE((uchar(data.at(1)) >> 1) & 3, 1);
        // The window hands exactly these names to its player.
        ZANMobileFriends window;
        FakeRoot root;
        window.setQMLInterface(&root);
        QStringList played;
        window.setSoundPlayer([&played](const QUrl& u) { played << u.toString(); });
        window.Rcv_Friend_Chat(0x7001, 4, 0x51, const_cast<char*>("Ann"), const_cast<char*>("hi"), 0, 0, 7, 0);
        // Without a connection the own status is none: a conference line
        // still rings.
        QVERIFY(played.contains(url));
    }

    void statusReports()
    {
        ZANMobileFriends window;
        FakeRoot root;
        window.setQMLInterface(&root);
        window.Rcv_FriendAdd(7, const_cast<char*>("Ann"), const_cast<char*>("Pals"), 16, 0, 0, 3);
        window.friendsModel.defaultGroupPopList();
        window.Rcv_FriendStatus(7, 17, 0);
        window.Rcv_FriendStatus(99, 20, 0);
        QCOMPARE(root.calls, (QStringList{"updatePlayerStatus(7|17)", "updatePlayerStatus(99|20)"}));
        QCOMPARE(window.friendsModel.data(window.friendsModel.index(1, 0), friendsList::IconStatusRole).toString(),
                 QString("Ico__Overlay_Busy.png"));
        // Without a connection no id is the member's own.
        QCOMPARE(root.onlineStatus, QString());
    }

    void chatOptionButtons_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<uint16_t>("options");
        // Start: font row 5, emoticons and date-and-time stamps on.
        QTest::newRow("time only") << 4 << QList<int>{2} << uint16_t(0x215);
        QTest::newRow("stamps off") << 4 << QList<int>{0} << uint16_t(0x015);
        QTest::newRow("urls and exits") << 3 << QList<int>{1, 2} << uint16_t(0x175);
        QTest::newRow("emoticons off") << 3 << QList<int>{0} << uint16_t(0x105);
        QTest::newRow("colours and fonts") << 5 << QList<int>{0, 1} << uint16_t(0xD15);
        QTest::newRow("fonts on and off") << 5 << QList<int>{1, 1} << uint16_t(0x115);
    }

    void chatOptionButtons()
    {
        QFETCH(int, group);
        QFETCH(QList<int>, clicks);
        QFETCH(uint16_t, options);
        ZANMobileFriends window;
        window.chatOptions = 0x115;
        struct Row
        {
            int group;
            int value;
            bool exclusive;
            bool selected;
        };
        const Row layout[] = {{3, 0, false, true}, {3, 1, false, false}, {3, 2, false, false},
                              {3, 3, false, false}, {4, 0, true, false}, {4, 1, true, true},
                              {4, 2, true, false}, {5, 0, false, false}, {5, 1, false, false}};
        std::vector<std::unique_ptr<ZANOptionsButton>> buttons;
        ZANOptionsButton* byValue[3][4] = {};
        for (const Row& row : layout) {
            auto button = std::make_unique<ZANOptionsButton>();
            button->setParent(&window);
            button->setUpButton(row.exclusive, QString::number(row.value), short(row.group), row.value, &window, 10);
            button->setSelected(row.selected, 10);
            byValue[row.group - 3][row.value] = button.get();
            buttons.push_back(std::move(button));
        }
        // Another window's button of the same group must not count.
        ZANMobileFriends other;
        ZANOptionsButton foreign;
        foreign.setParent(&other);
        foreign.setUpButton(false, "x", 3, 3, &other, 10);
        foreign.setSelected(true, 10);

        for (int value : clicks)
            byValue[group - 3][value]->click();
        // Without a connection the request cannot go out, so the option
        // word stays as it was; `options` is what the clicks ask for, and
        // what goes out over a connection (tst_friendswidgets).
        QCOMPARE(window.chatOptions, uint16_t(0x115));
        uint16_t asked = 0;
        QVERIFY(QT_ClientWindow::chatOptionsFromGroup(*byValue[group - 3][clicks.last()], window.chatOptions, &asked));
        QCOMPARE(asked, options);
    }

    void statusAndSiteOptionButtons()
    {
        const auto option = [](int bit, int value) {
            return one(QJsonArray{"server", 0, 0x108, QJsonArray{"me", bit, value}});
        };
        LoginRoad road;
        ZANMobileFriends window;
        QVERIFY2(road.logInForRequests(window, joined({option(0x40000, 0x40000), option(0x20000, 0),
                                                       option(0x20000, 0x20000), ownStatus(17)})),
                 road.peer.errors().constData());
        ZANOptionsButton blockBroadcasts;
        blockBroadcasts.setParent(&window);
        blockBroadcasts.setUpButton(false, "Block All Broadcasts", 2, 3, &window, 10);
        ZANOptionsButton sound;
        sound.setParent(&window);
        sound.setUpButton(false, "Sound for All Chats", 2, 1, &window, 10);
        blockBroadcasts.click();
        QVERIFY(blockBroadcasts.isSelected());
        QCOMPARE(window.systemOptions, 0x40000u);
        // Selecting "Sound for All Chats" clears the no-sound bit.
        window.systemOptions |= 0x20000;
        sound.click();
        QCOMPARE(window.systemOptions, 0x40000u);
        QCOMPARE(road.root.options(), QString("011100"));
        sound.click();
        QCOMPARE(window.systemOptions, 0x60000u);
        // A status button sends the status and changes nothing here.
        ZANOptionsButton busy;
        busy.setParent(&window);
        busy.setUpButton(true, "Busy", 1, 17, &window, 10);
        busy.click();
        QCOMPARE(window.systemOptions, 0x60000u);
        QTRY_VERIFY2_WITH_TIMEOUT(road.allArrived(), road.peer.errors().constData(), kWaitMs);
        window.logout();
        road.verifyPassed();
    }

    void returnToMainShowsTheFriendsTree()
    {
        ZANMobileFriends window;
        window.Initialize();
        window.chatTree.show();
        window.friendsTree.hide();
        window.returnToMain();
        QVERIFY(window.friendsTree.isVisibleTo(&window));
        QVERIFY(!window.chatTree.isVisibleTo(&window));
        QStackedWidget* pages = window.widgetPages().stack;
        QVERIFY(pages);
        QVERIFY(window.centralWidget()->isAncestorOf(pages));
        QCOMPARE(pages->currentIndex(), 0);
        // The window itself never appears.
        QVERIFY(!window.isVisible());
        QVERIFY(!window.currentlyChatting());
        QVERIFY(window.getCurrentChatWindowIndex().isNone());
    }

    void rosterReportsFeedTheModel()
    {
        ZANMobileFriends window;
        window.Rcv_FriendAdd(1, const_cast<char*>("Ann"), const_cast<char*>("Pals"), 16, 0, 0, 3);
        window.Rcv_FriendAdd(2, const_cast<char*>("Bob"), const_cast<char*>("Pals"), 0, 0, 0, 3);
        window.Rcv_FriendBlock(3, const_cast<char*>("Cy"), 16, 0, 0, 3);
        window.Rcv_FriendIgnore(4, const_cast<char*>("Di"), 16, 0, 0, 3);
        QCOMPARE(window.friendsModel.getFriendsPlayerCount(), 2);
        QVERIFY(window.friendsModel.inBlockedList("Cy"));
        QVERIFY(window.friendsModel.inIgnoreList("Di"));

        // The nick look-up answers friends only, and each answer replaces the last.
        char* first = window.Get_PlayerNickFromId(1);
        QVERIFY(first);
        QCOMPARE(QByteArray(first), QByteArray("Ann"));
        char* second = window.Get_PlayerNickFromId(2);
        QVERIFY(second);
        QCOMPARE(QByteArray(second), QByteArray("Bob"));
        QVERIFY(!window.Get_PlayerNickFromId(3));
        QVERIFY(!window.Get_PlayerNickFromId(99));

        window.Rcv_FriendRemove(2);
        window.Rcv_FriendUnBlock(3);
        window.Rcv_FriendUnIgnore(4);
        QCOMPARE(window.friendsModel.getFriendsPlayerCount(), 1);
        QCOMPARE(window.friendsModel.getBlockedFriendsCount(), 0);
        QCOMPARE(window.friendsModel.getIgnoredFriendsCount(), 0);
        window.Rcv_FriendBlock(3, const_cast<char*>("Cy"), 16, 0, 0, 3);
        window.Rcv_DeleteAllFriends();
        QCOMPARE(window.friendsModel.getFriendsPlayerCount(), 0);
        QCOMPARE(window.friendsModel.getBlockedFriendsCount(), 1);
        window.Rcv_DeleteAllBlocked();
        QCOMPARE(window.friendsModel.getBlockedFriendsCount(), 0);

        // A logout empties the roster model.
        window.Rcv_FriendAdd(5, const_cast<char*>("Ed"), const_cast<char*>("Pals"), 16, 0, 0, 3);
        window.friendsModel.defaultGroupPopList();
        window.logout();
        QCOMPARE(window.friendsModel.rowCount(), 0);
        QCOMPARE(window.friendsModel.getFriendsPlayerCount(), 0);
    }
};

QTEST_MAIN(TestFriendsWindow)
#include "tst_friendswindow.moc"
