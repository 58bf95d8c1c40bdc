// The friends window: the login road over real sockets on 127.0.0.1 (the
// scripted friends server of tests/peer and the local web server of
// tests/app), with the modal login dialog answered by the test; then, on a
// window without a connection, the disconnect report, the queued events and
// their QML alerts, the option properties and buttons, and the roster
// reports.

#include "networkconnect.h"
#include "peerprocess.h"
#include "webfixture.h"
#include "zan_friendscomm.h"
#include "zan_settings.h"
#include "zanmobilefriends.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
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

// Stands in for the QML main window: the root functions and properties the
// friends window uses, with every call noted.
class FakeRoot : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool systemShowOnlyOnline MEMBER systemShowOnlyOnline)
    Q_PROPERTY(bool systemSoundForNewChats MEMBER systemSoundForNewChats)
    Q_PROPERTY(bool systemAnnounceFriendOnline MEMBER systemAnnounceFriendOnline)
    Q_PROPERTY(bool systemBlockAllBroadcasts MEMBER systemBlockAllBroadcasts)
    Q_PROPERTY(bool systemOnlineToFriendsOnly MEMBER systemOnlineToFriendsOnly)
    Q_PROPERTY(bool systemBoldPlayerListFont MEMBER systemBoldPlayerListFont)
    Q_PROPERTY(QString onlineStatus MEMBER onlineStatus)
    Q_PROPERTY(QString broadcastMessageToSend MEMBER broadcastMessageToSend)

public:
    Q_INVOKABLE void showAlertWindow(QVariant message, QVariant title)
    {
        calls << QString("showAlertWindow(%1|%2)").arg(message.toString(), title.toString());
    }
    Q_INVOKABLE void bootUser(QVariant title, QVariant message)
    {
        calls << QString("bootUser(%1|%2)").arg(title.toString(), message.toString());
    }
    Q_INVOKABLE void updatePlayerStatus(QVariant userid, QVariant statusState)
    {
        calls << QString("updatePlayerStatus(%1|%2)").arg(userid.toString(), statusState.toString());
    }

    // The six option properties as "1"/"0" in the order of the option table.
    QString options() const
    {
        QString out;
        for (bool value : {systemShowOnlyOnline, systemSoundForNewChats, systemAnnounceFriendOnline,
                           systemBlockAllBroadcasts, systemOnlineToFriendsOnly, systemBoldPlayerListFont})
            out += value ? '1' : '0';
        return out;
    }

    bool systemShowOnlyOnline = false;
    bool systemSoundForNewChats = false;
    bool systemAnnounceFriendOnline = false;
    bool systemBlockAllBroadcasts = false;
    bool systemOnlineToFriendsOnly = false;
    bool systemBoldPlayerListFont = false;
    QString onlineStatus;
    QString broadcastMessageToSend;
    QStringList calls;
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

} // namespace

class TestFriendsWindow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_store;

    quint16 startPeer(PeerProcess& peer, const QString& mode)
    {
        return peer.start(QFINDTESTDATA("scripts/friends_window_login.py"), {"mode=" + mode}, 90);
    }

    void verifyPeerPassed(PeerProcess& peer)
    {
        QVERIFY(peer.finished(kWaitMs));
        QVERIFY2(peer.passed(), peer.errors().constData());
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
        // wait runs out, and the connection is left running.
        QTest::newRow("friends server silent")
            << "silent" << WebFixture::reply("okay|12") << 1500 << "okay" << false << true;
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

        PeerProcess peer;
        const quint16 port = startPeer(peer, peerMode);
        QVERIFY2(port, peer.errors().constData());
        WebFixture web(announceServer(webReply));
        QVERIFY(web.isRunning());

        ZANMobileFriends window;
        FakeRoot root;
        window.setQMLInterface(&root);
        window.setServerEndpoint("127.0.0.1", port);
        window.setWebBaseUrl(web.baseUrl());
        window.setLoginWait(waitMs);
        window.setMacid("kept-before");
        QCOMPARE(window.getUsername(), QString());

        DialogVisit visit;
        DialogAnswer answer(&visit, true, "tester", "secret");
        QElapsedTimer took;
        took.start();
        QCOMPARE(window.loginToFriendsServer(), result);
        QVERIFY(visit.seen);
        // The dialog starts from the stored credentials.
        QCOMPARE(visit.title, QString("Login to OrvaneGames"));
        QCOMPARE(visit.prefilledName, QString("ann"));
        QCOMPARE(visit.prefilledPassword, QString("old-secret"));
        QVERIFY(visit.prefilledSave);
        QVERIFY2(took.elapsed() < waitMs + 10000, "the wait overran its bound");

        QCOMPARE(window.isLoggedIn(), loggedIn);
        // The machine-id text is emptied by every connection, and the
        // announcement carried it empty.
        QCOMPARE(window.macID(), QString());
        QCOMPARE(window.getUsername(), loggedIn ? QString("Tester") : QString());
        QCOMPARE(settings.username(), QString("tester"));
        QCOMPARE(settings.password(), QString("secret"));
        QVERIFY(!window.connectingDialog);

        const QJsonArray announced = web.requestsTo(kAnnouncePath);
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
            QCOMPARE(root.calls.filter("bootUser").size(), 0);
        }

        window.logout();
        QVERIFY(!window.friendsComm());
        QVERIFY(!window.isLoggedIn());
        QCOMPARE(window.getUsername(), QString());
        verifyPeerPassed(peer);
        if (peerMode == "accept")
            QCOMPARE(peer.notes("entered").size(), 1);
    }

    // Logged in: roster and status reports from the server, a granted group
    // broadcast, the member's status and option choices going out, and a
    // boot from the server.
    void presenceOverLoopback()
    {
        PeerProcess peer;
        const quint16 port = startPeer(peer, "presence");
        QVERIFY2(port, peer.errors().constData());
        WebFixture web(announceServer(WebFixture::reply("okay|1")));
        QVERIFY(web.isRunning());
        ZANMobileFriends window;
        FakeRoot root;
        root.broadcastMessageToSend = "hello pals";
        window.setQMLInterface(&root);
        window.setServerEndpoint("127.0.0.1", port);
        window.setWebBaseUrl(web.baseUrl());

        DialogVisit visit;
        DialogAnswer answer(&visit, true, "tester", "secret");
        QCOMPARE(window.loginToFriendsServer(), QString("okay"));
        // The own status report comes last of the server's reports.
        QTRY_COMPARE_WITH_TIMEOUT(root.onlineStatus, QString("Busy"), kWaitMs);
        QCOMPARE(root.calls.filter("updatePlayerStatus"), QStringList{"updatePlayerStatus(4660|17)"});
        QCOMPARE(window.friendsModel.getFriendsPlayerCount(), 3);
        QCOMPARE(window.friendsModel.getBlockedFriendsCount(), 1);
        QVERIFY(window.friendsModel.inBlockedList("ed"));
        QCOMPARE(window.friendsModel.getGroupList("Pals"), (QList<unsigned long>{0x51, 0x52, 0x53}));

        window.setMyStatus("Do Not Disturb");
        window.setMySystemOptions("menuOnlineToFriendsOnly", true);
        QCOMPARE(window.systemOptions, 0x8000u);
        QVERIFY(root.systemOnlineToFriendsOnly);
        // The server's last word, once every request has reached it.
        QTRY_VERIFY2_WITH_TIMEOUT(root.onlineStatus == "Online", peer.errors().constData(), kWaitMs);
        // Booted twice in one packet: QML hears of each, and communications
        // stop on a later turn of the event loop (the second stop finds
        // nothing left to stop).
        QTRY_VERIFY_WITH_TIMEOUT(!window.friendsComm(), kWaitMs);
        QCOMPARE(root.calls.filter("bootUser"),
                 (QStringList{"bootUser(Booting|This Nick has logged in elsewhere)",
                              "bootUser(Booting|This Nick has logged in elsewhere)"}));
        QVERIFY(window.disconnected);
        QVERIFY(!window.isLoggedIn());
        QVERIFY(!window.clientComm());
        QCOMPARE(window.getUsername(), QString());
        verifyPeerPassed(peer);
        QCOMPARE(peer.notes("broadcast").size(), 1);
        QCOMPARE(peer.notes("requests").size(), 1);
    }

    void uncheckedSaveOptionStillStoresTheTypedCredentials()
    {
        PeerProcess peer;
        const quint16 port = startPeer(peer, "accept");
        QVERIFY2(port, peer.errors().constData());
        WebFixture web(announceServer(WebFixture::reply("okay|1")));
        QVERIFY(web.isRunning());
        ZANMobileFriends window;
        window.setServerEndpoint("127.0.0.1", port);
        window.setWebBaseUrl(web.baseUrl());

        DialogVisit visit;
        DialogAnswer answer(&visit, true, "tester", "secret", false);
        QCOMPARE(window.loginToFriendsServer(), QString("okay"));
        QVERIFY(window.isLoggedIn());
        QVERIFY(!settings.saveUserOption());
        QCOMPARE(settings.username(), QString("tester"));
        QCOMPARE(settings.password(), QString("secret"));
        window.logout();
        verifyPeerPassed(peer);
    }

    void cancelledDialogConnectsAndStoresNothing()
    {
        WebFixture web(announceServer(WebFixture::reply("okay|1")));
        QVERIFY(web.isRunning());
        ZANMobileFriends window;
        // Nothing listens here; the road must not get that far.
        window.setServerEndpoint("127.0.0.1", 9);
        window.setWebBaseUrl(web.baseUrl());
        window.username = "typed-before";
        DialogVisit visit;
        DialogAnswer answer(&visit, false);
        QCOMPARE(window.loginToFriendsServer(), QString("Cancelled"));
        QVERIFY(visit.seen);
        QVERIFY(!window.friendsComm());
        QVERIFY(!window.clientComm());
        QCOMPARE(window.username, QString("typed-before"));
        QCOMPARE(settings.username(), QString("ann"));
        QCOMPARE(settings.password(), QString("old-secret"));
        QVERIFY(settings.saveUserOption());
        // A request the window made would have reached the server before
        // this marker of the test's own.
        QVERIFY(sendMarker(web));
        QCOMPARE(web.requests().size(), 1);
    }

    void refusedStartGivesFailed()
    {
        WebFixture web(announceServer(WebFixture::reply("okay|1")));
        QVERIFY(web.isRunning());
        RefusedFriends window;
        window.setServerEndpoint("127.0.0.1", 9);
        window.setWebBaseUrl(web.baseUrl());
        DialogVisit visit;
        DialogAnswer answer(&visit, true, "tester", "secret");
        QCOMPARE(window.loginToFriendsServer(), QString("failed"));
        QVERIFY(!window.connectingDialog);
        // The refused protocol object is not kept for the table model to use.
        QVERIFY(!window.friendsComm());
        QVERIFY(!window.clientComm());
        QVERIFY(!window.isLoggedIn());
        // A request the window made would have reached the server before
        // this marker of the test's own.
        QVERIFY(sendMarker(web));
        QCOMPARE(web.requests().size(), 1);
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
        QCOMPARE(root.calls, (QStringList{"showAlertWindow(<b>Server</b> says hi|Notice)",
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

    void memberOptionChoices_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<uint32_t>("word");
        QTest::addColumn<QString>("properties");
        QTest::newRow("sound checked") << "menuSoundForNewChat" << true << 0u << "011000";
        QTest::newRow("sound unchecked") << "menuSoundForNewChat" << false << 0x20000u << "001000";
        QTest::newRow("announce checked") << "menuAnnounceFriendOnline" << true << 0x20000u << "001000";
        QTest::newRow("announce unchecked") << "menuAnnounceFriendOnline" << false << 0xA0000u << "000000";
        QTest::newRow("block broadcasts") << "menuBlockAllBroadcasts" << true << 0x60000u << "001100";
        QTest::newRow("show only online") << "menuShowOnlyOnline" << true << 0x30000u << "101000";
        QTest::newRow("friends only") << "menuOnlineToFriendsOnly" << true << 0x28000u << "001010";
        QTest::newRow("bold font") << "menuboldPlayerListFont" << true << 0x20100u << "001001";
        QTest::newRow("unknown name") << "menuBold" << true << 0x20000u << "001000";
    }

    void memberOptionChoices()
    {
        QFETCH(QString, name);
        QFETCH(bool, checked);
        QFETCH(uint32_t, word);
        QFETCH(QString, properties);
        ZANMobileFriends window;
        FakeRoot root;
        window.systemOptions = 0x20000;
        window.setQMLInterface(&root);
        window.setMySystemOptions(name, checked);
        QCOMPARE(window.systemOptions, word);
        QCOMPARE(root.options(), properties);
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
        QCOMPARE(window.chatOptions, options);
    }

    void statusAndSiteOptionButtons()
    {
        ZANMobileFriends window;
        FakeRoot root;
        window.setQMLInterface(&root);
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
        QCOMPARE(root.options(), QString("011100"));
        sound.click();
        QCOMPARE(window.systemOptions, 0x60000u);
        // A status button without a connection changes nothing locally.
        ZANOptionsButton busy;
        busy.setParent(&window);
        busy.setUpButton(true, "Busy", 1, 17, &window, 10);
        busy.click();
        QCOMPARE(window.systemOptions, 0x60000u);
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
        auto* pages = qobject_cast<QStackedWidget*>(window.centralWidget());
        QVERIFY(pages);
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
