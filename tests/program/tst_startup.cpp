// The program's start-up and shut-down, run in-process against the scripted
// friends server and the local web server on 127.0.0.1: the friends login,
// the login information, the room listing, each failure branch with its
// banner and alert, and the order in which the program stops.

#include "peerprocess.h"
#include "quickitems.h"
#include "webfixture.h"

#include "zan_settings.h"
#include "zanhandleurl.h"
#include "zanmobilefriends.h"
#include "zanmobilelobby.h"
#include "zansiteindex.h"
#include "zanstartup.h"
#include "tarrowgame.h"
#include "zangamehost.h"
#include "qtmessagedialog.h"
#include "zantableindex.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <iterator>

namespace {

const QString kInfoPath = QStringLiteral("/xx2008xx/mv200804.php");
const QString kListingPath = QStringLiteral("/xx2008xx/mlisting.php");

// The objects the page reaches by name.
const char* const kContextNames[] = {
    "notificationClient", "tableModel", "popModel", "chatModel", "handHistoryModel", "tableChatModel",
    "iconGridModel", "iconTabModel", "menu1", "menu2", "friendsMenu", "siteModel", "mLobby", "qmlFriends",
    "qmlFriendModel", "URLHandler",
};

QString script(const QString& name)
{
    return QFINDTESTDATA(QStringLiteral("scripts/") + name);
}

// Steps run one after the other on a 50 ms timer while start-up runs its own
// waits and event loop. A step whose condition never comes true ends the run
// by closing the window, so a failing test cannot hang. The bound is only
// for that: the first start of a run compiles the whole page, which on a
// busy machine under the sanitizers took more than a minute, and a loaded
// one (load 20 on 8 cores) came near three.
// The scripted servers' own bound: as long as the driver's, so a loaded
// machine's slow start ends a run by the driver's report, not a server's.
constexpr int kPeerDeadline = 300;

class Driver : public QObject
{
public:
    struct Step
    {
        std::function<bool()> ready;
        std::function<void()> act;
    };

    explicit Driver(ZANStartUp& startUp, int deadlineMs = kPeerDeadline * 1000)
        : m_startUp(startUp)
        , m_deadlineMs(deadlineMs)
    {
        m_deadline.start();
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start();
    }

    void then(std::function<bool()> ready, std::function<void()> act) { m_steps.append({ready, act}); }
    bool finished() const { return m_next >= m_steps.size(); }
    bool timedOut() const { return m_timedOut; }

private:
    void tick()
    {
        if (m_next < m_steps.size() && m_steps[m_next].ready()) {
            const Step step = m_steps[m_next++];
            step.act();
            return;
        }
        if (m_deadline.elapsed() > m_deadlineMs && !m_timedOut) {
            m_timedOut = true;
            // Which wait never ended, for the failure's reader.
            qWarning("start-up driver: step %d of %d never became ready", m_next + 1, int(m_steps.size()));
            closeWindow(m_startUp);
        }
    }

public:
    static void closeWindow(ZANStartUp& startUp)
    {
        if (auto* window = qobject_cast<QQuickWindow*>(startUp.root()))
            window->close();
    }

private:
    ZANStartUp& m_startUp;
    QTimer m_timer;
    QElapsedTimer m_deadline;
    int m_deadlineMs;
    QList<Step> m_steps;
    int m_next = 0;
    bool m_timedOut = false;
};

// Answers the friends login dialog when it comes up.
class DialogAnswer : public QObject
{
public:
    explicit DialogAnswer(bool accept, bool keepLogin = true)
    {
        QObject::connect(&m_timer, &QTimer::timeout, this, [this, accept, keepLogin] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != QLatin1String("myDialog"))
                return;
            m_timer.stop();
            answered = true;
            if (auto* save = dialog->findChild<QCheckBox*>(QStringLiteral("loginSave")))
                save->setChecked(keepLogin);
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
        m_timer.start(50);
    }
    bool answered = false;

private:
    QTimer m_timer;
};

// Clicks the middle of the page's item with this object name; false when
// the item is not on the page.
bool clickItem(ZANStartUp& startUp, const QString& objectName)
{
    auto* window = qobject_cast<QQuickWindow*>(startUp.root());
    QQuickItem* item = window ? findQuickItem(window->contentItem(), objectName) : nullptr;
    if (!item || !item->isVisible())
        return false;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

// The room is clicked on a turn of its own: entering it waits inside that
// turn, and the driver's timer must go on ticking meanwhile.
void clickRoomLater(ZANStartUp& startUp)
{
    QTimer::singleShot(0, [&startUp] {
        if (!clickItem(startUp, QStringLiteral("row1")))
            qWarning("the room's row is not on the page");
    });
}

int currentPage(ZANStartUp& startUp)
{
    QObject* stack = startUp.root() ? startUp.root()->findChild<QObject*>(QStringLiteral("stackView")) : nullptr;
    return stack ? stack->property("currentIndex").toInt() : -1;
}

int pageCount(ZANStartUp& startUp)
{
    QObject* stack = startUp.root() ? startUp.root()->findChild<QObject*>(QStringLiteral("stackView")) : nullptr;
    return stack ? stack->property("count").toInt() : -1;
}

// Ends a run that would otherwise never end: a test of a program that
// outlives its window must fail, not hang.
class HangGuard : public QObject
{
public:
    explicit HangGuard(int ms)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            hung = true;
            for (QWidget* widget : QApplication::topLevelWidgets())
                widget->hide();
            QCoreApplication::exit(0);
        });
        m_timer.start(ms);
    }
    bool hung = false;

private:
    QTimer m_timer;
};

QStringList overlayTitles(QObject* root)
{
    QStringList titles;
    const int count = root->property("numAlertMessages").toInt();
    const QVariantList overlays = root->property("alertMessageObject").toList();
    for (int i = 0; i < count && i < overlays.size(); ++i)
        titles << overlays.at(i).value<QObject*>()->property("alertTitle").toString();
    return titles;
}

} // namespace

class tst_StartUp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void reachesTheListings();
    void friendsLoginFailures_data();
    void friendsLoginFailures();
    void siteFailures_data();
    void siteFailures();
    void closingDuringTheWaitEndsTheProgram();
    void missingMainPage();
    void closingWithABoxOpenEndsTheProgram();
    void loginNotKeptLeavesTheStore_data();
    void loginNotKeptLeavesTheStore();
    void loginNotKeptLeavesTheStoreWithoutAWindow();
    void loginNotKeptOutlivesADroppedFriendsConnection();
    void broadcastsSendTheTypedMessage();
    void roomThatNeverTakesTheMemberIn();
    void closingWhileEnteringARoomEndsTheProgram();
    void startupPrintsNoStyleSheetWarnings();
    void urlHandlerReadsLinks();
    void linkOpenedDuringStartUpEntersItsLobby();

private:
    ZANSiteEndpoints endpoints(const WebFixture& web, quint16 friendsPort) const;
    // A site whose listing holds one room, served by the lobby server on this port.
    static QJsonObject siteWithRoom(quint16 lobbyPort);
    QString m_artefacts;
};

void tst_StartUp::initTestCase()
{
    // The settings store lives in a folder of the test's own (CTest points
    // the user's configuration folder there).
    QVERIFY2(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"), "CTest sets the configuration folder");
    m_artefacts = QDir::currentPath() + QStringLiteral("/startup-artefacts");
    QDir().mkpath(m_artefacts);
}

void tst_StartUp::init()
{
    settings.setSaveUserOption(true);
    settings.setUsername(QStringLiteral("tester"));
    settings.setPassword(QStringLiteral("secret"));
    settings.setAnyValue(QStringLiteral("OriginalID"), 0);
}

ZANSiteEndpoints tst_StartUp::endpoints(const WebFixture& web, quint16 friendsPort) const
{
    ZANSiteEndpoints e;
    e.host = QStringLiteral("127.0.0.1");
    e.friendsPort = friendsPort;
    e.webBaseUrl = web.baseUrl();
    e.friendsWaitMs = 15000;
    e.loginInfoTimeoutMs = 15000;
    e.listingsTimeoutMs = 15000;
    return e;
}

void tst_StartUp::reachesTheListings()
{
    PeerProcess friendsServer;
    const quint16 port = friendsServer.start(script("startup_friends.py"), {"scenario=grant"}, kPeerDeadline);
    QVERIFY2(port, friendsServer.errors().constData());
    WebFixture web(QJsonObject{{"routes", QJsonObject{
        {kInfoPath, QJsonArray{WebFixture::reply("okay|announced"), WebFixture::replyFile("logininfo_current.txt")}},
        {kListingPath, WebFixture::replyFile("listing.txt")}}}});
    QVERIFY(web.isRunning());

    ZANStartUp startUp(*qApp, endpoints(web, port));
    DialogAnswer answer(true);
    Driver driver(startUp);
    QString shot;
    QString aboutText;
    QStringList contextNames;
    bool provider = false;
    QString siteAddress;
    QString imageSource;
    QPointer<TarrowGame> game;
    bool defaultHost = false;
    bool lobbyHost = false;
    driver.then([&] { return startUp.siteModel() && startUp.siteModel()->rowCount() > 0 && startUp.root()
                             && !startUp.root()->property("bannerVisible").toBool()
                             && qobject_cast<QQuickWindow*>(startUp.root())->isExposed(); },
                [] {});
    // One more turn, so the rows are laid out before the picture is taken.
    driver.then([] { return true; },
                [&] {
                    QQmlEngine* engine = qmlEngine(startUp.root());
                    for (const char* name : kContextNames) {
                        if (engine && engine->rootContext()->contextProperty(QLatin1String(name)).value<QObject*>())
                            contextNames << QLatin1String(name);
                    }
                    provider = engine && engine->imageProvider(QStringLiteral("zanGameImage"));
                    aboutText = startUp.root()->property("aboutMobileString").toString();
                    siteAddress = startUp.root()->property("siteWebAddress").toString();
                    // A game the lobby registers draws through the program's
                    // host, and its screen update reaches the page.
                    game = new TarrowGame;
                    defaultHost = TarrowGame::defaultHost() == startUp.gameHost();
                    startUp.lobby()->setGamePointer(9, game);
                    lobbyHost = game->host() == startUp.gameHost() && startUp.lobby()->gameHost() == startUp.gameHost();
                    game->SetGameSize(20, 10);
                    game->UpdateScreen();
                    imageSource = startUp.root()->property("imageSource").toString();
                    auto* window = qobject_cast<QQuickWindow*>(startUp.root());
                    shot = m_artefacts + QStringLiteral("/listings.png");
                    // What the window has put on its screen (the software
                    // renderer draws through a backing store).
                    const QImage image = window->screen()->grabWindow(window->winId()).toImage();
                    if (!image.save(shot))
                        qWarning("listings screenshot not saved: null %d, window %dx%d visible %d exposed %d backend %s",
                                 image.isNull(), window->width(), window->height(), window->isVisible(),
                                 window->isExposed(), qPrintable(QQuickWindow::sceneGraphBackend()));
                    Driver::closeWindow(startUp);
                });
    const int status = startUp.run();

    QVERIFY(!driver.timedOut());
    QCOMPARE(status, 0);
    QVERIFY(answer.answered);
    QCOMPARE(startUp.friendsStatus(), QStringLiteral("okay"));
    // Shut-down: the friends connection was closed in order, so the
    // scripted server saw its client go and ended its script cleanly. Its
    // record is complete only then.
    QVERIFY2(friendsServer.finished(20000), "the friends server saw the program close its connection");
    QVERIFY2(friendsServer.passed(), friendsServer.errors().constData());
    // The friends window logged in with the stored credentials, and the
    // login information carried the friends window's (empty) machine id.
    QCOMPARE(friendsServer.notes("login").value(0).value("nick").toString(), QStringLiteral("tester"));
    const QJsonArray info = web.requestsTo(kInfoPath);
    QCOMPARE(info.size(), 2);
    const auto announced = WebFixture::formFields(info.at(0).toObject().value("body").toString());
    QVERIFY(announced.contains({QStringLiteral("mn"), QStringLiteral("Friends")}));
    QVERIFY(announced.contains({QStringLiteral("mv"), QStringLiteral("04.01.01")}));
    const auto fields = WebFixture::formFields(info.at(1).toObject().value("body").toString());
    QVERIFY(fields.contains({QStringLiteral("mn"), QStringLiteral("Vodizezo2")}));
    QVERIFY(fields.contains({QStringLiteral("mv"), QStringLiteral("05.04.004")}));
    QVERIFY(fields.contains({QStringLiteral("mc"), QString()}));
    QCOMPARE(web.requestsTo(kListingPath).size(), 1);
    QVERIFY(startUp.siteModel()->rowCount() >= 4);
    // Shut-down: the friends connection was closed in order, so the
    // scripted server saw its client go and ended its script cleanly.
    QVERIFY2(friendsServer.finished(20000), "the friends server saw the program close its connection");
    QVERIFY2(friendsServer.passed(), friendsServer.errors().constData());
    QVERIFY(!startUp.friends()->friendsComm());
    // The picture shows the page's layout: the first row of the room table
    // is a grey heading band, the bottom bar a pair of light buttons.
    const QImage picture(shot);
    QVERIFY(!picture.isNull());
    QCOMPARE(QColor(picture.pixel(20, 90)).name(), QStringLiteral("#777777"));
    QVERIFY(QColor(picture.pixel(20, picture.height() - 10)).lightness() > 150);
    // The ids the login information hands out are kept for the next start.
    QCOMPARE(settings.anyValue(QStringLiteral("OriginalID"), 0).toInt(), 4711);
    // The about text of the reply reached the page.
    QCOMPARE(aboutText, QStringLiteral("Orvane Cribbage 05.04.004"));
    // The page saw every object it names, and the tables' pictures.
    QCOMPARE(contextNames.size(), int(std::size(kContextNames)));
    QVERIFY(provider);
    // The help pages' links start at the site's web address.
    QCOMPARE(siteAddress, web.baseUrl().toString());
    // Games get the one host; the screen update switched the pages' source.
    QVERIFY(defaultHost);
    QVERIFY(lobbyHost);
    QCOMPARE(imageSource, QStringLiteral("image://zanGameImage/red/9"));
    // Shut-down released the host, and the lobby let its game go with the
    // window: nothing is left to call a host that is gone.
    QVERIFY(!TarrowGame::defaultHost());
    QVERIFY(!startUp.gameHost());
    QVERIFY(!game);
}

void tst_StartUp::friendsLoginFailures_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("acceptDialog");
    QTest::addColumn<QJsonValue>("announce");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("banner");
    QTest::addColumn<QString>("alertTitle");

    QTest::newRow("wrong password") << "refuse" << true << QJsonValue(WebFixture::reply("okay|announced"))
                                    << "loginFailure" << "Login failure\nInvalid username or password"
                                    << "Login Failure";
    QTest::newRow("site refuses") << "grant" << true << QJsonValue(WebFixture::reply("serverFailure|down"))
                                  << "serverFailure" << "Network Connection failure\nPlease try back later"
                                  << "Network Connection Failure";
    QTest::newRow("cancelled") << "" << false << QJsonValue(WebFixture::reply("okay|announced")) << "Cancelled"
                               << "Login cancelled by user" << "Login Failure";
}

void tst_StartUp::friendsLoginFailures()
{
    QFETCH(QString, scenario);
    QFETCH(bool, acceptDialog);
    QFETCH(QJsonValue, announce);
    QFETCH(QString, status);
    QFETCH(QString, banner);
    QFETCH(QString, alertTitle);

    PeerProcess friendsServer;
    quint16 port = 1; // nothing listens: the cancelled login never connects
    if (!scenario.isEmpty()) {
        port = friendsServer.start(script("startup_friends.py"), {"scenario=" + scenario}, kPeerDeadline);
        QVERIFY2(port, friendsServer.errors().constData());
    }
    WebFixture web(QJsonObject{{"routes", QJsonObject{{kInfoPath, announce},
                                                       {kListingPath, WebFixture::replyFile("listing.txt")}}}});
    QVERIFY(web.isRunning());

    ZANStartUp startUp(*qApp, endpoints(web, port));
    DialogAnswer answer(acceptDialog);
    Driver driver(startUp);
    QStringList titles;
    QString bannerText;
    bool bannerShown = false;
    driver.then([&] { return startUp.root() && startUp.root()->property("numAlertMessages").toInt() > 0; },
                [&] {
                    titles = overlayTitles(startUp.root());
                    bannerText = startUp.root()->property("loginMessageText").toString();
                    bannerShown = startUp.root()->property("bannerVisible").toBool();
                    // The loop's own result does not count after a failed
                    // friends login: the program still ends as a success.
                    Driver::closeWindow(startUp);
                    QCoreApplication::exit(3);
                });
    const int exitStatus = startUp.run();

    QVERIFY(!driver.timedOut());
    QCOMPARE(exitStatus, 0);
    QCOMPARE(startUp.friendsStatus(), status);
    QVERIFY(bannerShown);
    QCOMPARE(bannerText, banner);
    QCOMPARE(titles, QStringList{alertTitle});
    QCOMPARE(startUp.root(), nullptr);
    // Neither the login information nor the listing is asked for.
    QCOMPARE(web.requestsTo(kListingPath).size(), 0);
    QCOMPARE(web.requestsTo(kInfoPath).size(), scenario.isEmpty() ? 0 : 1);
    if (!scenario.isEmpty())
        QVERIFY(friendsServer.finished(20000));
}

void tst_StartUp::siteFailures_data()
{
    QTest::addColumn<QJsonValue>("loginInformation");
    QTest::addColumn<QJsonValue>("listing");
    QTest::addColumn<QStringList>("alerts");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("listingRequests");
    QTest::addColumn<QString>("banner"); // what the login banner says at the end

    // A reply of one field is the site's failure: the member sees why, the
    // listing is not asked for, and the program ends as a failure.
    QTest::newRow("login information refused")
        << QJsonValue(WebFixture::reply("nothing")) << QJsonValue(WebFixture::replyFile("listing.txt"))
        << QStringList{"Network Connection failed"} << 1 << 0 << "Network Connection failed\nPlease try back later";
    // No answer at all is said so, and the listing is still tried.
    QTest::newRow("login information times out")
        << QJsonValue(WebFixture::never()) << QJsonValue(WebFixture::replyFile("listing.txt"))
        << QStringList{"Server timeout"} << 0 << 1 << "Server timeout\nPlease try back later";
    QTest::newRow("listing times out")
        << QJsonValue(WebFixture::replyFile("logininfo_current.txt")) << QJsonValue(WebFixture::never())
        << QStringList{"Server timeout"} << 0 << 1 << "";
    QTest::newRow("listing refused")
        << QJsonValue(WebFixture::replyFile("logininfo_current.txt")) << QJsonValue(WebFixture::reply(""))
        << QStringList{"Login Failure"} << 0 << 1 << "";
}

void tst_StartUp::siteFailures()
{
    QFETCH(QJsonValue, loginInformation);
    QFETCH(QJsonValue, listing);
    QFETCH(QStringList, alerts);
    QFETCH(int, status);
    QFETCH(int, listingRequests);
    QFETCH(QString, banner);

    PeerProcess friendsServer;
    const quint16 port = friendsServer.start(script("startup_friends.py"), {"scenario=grant"}, kPeerDeadline);
    QVERIFY2(port, friendsServer.errors().constData());
    WebFixture web(QJsonObject{{"routes", QJsonObject{
        {kInfoPath, QJsonArray{WebFixture::reply("okay|announced"), loginInformation}}, {kListingPath, listing}}}});
    QVERIFY(web.isRunning());

    // Only a request the site never answers waits out a short time; one it
    // answers has all the time a busy machine needs, so no second alert.
    ZANSiteEndpoints e = endpoints(web, port);
    e.loginInfoTimeoutMs = loginInformation == WebFixture::never() ? 1500 : 60000;
    e.listingsTimeoutMs = listing == WebFixture::never() ? 1500 : 60000;
    ZANStartUp startUp(*qApp, e);
    DialogAnswer answer(true);
    Driver driver(startUp);
    QStringList titles;
    QString bannerShown;
    // Every alert is up once the listing's answer (or its absence) is in.
    driver.then([&] { return startUp.root() && web.requestsTo(kListingPath).size() == listingRequests
                             && startUp.root()->property("numAlertMessages").toInt() >= alerts.size(); },
                [] {});
    driver.then([&] { return true; },
                [&] {
                    titles = overlayTitles(startUp.root());
                    if (startUp.root()->property("bannerVisible").toBool())
                        bannerShown = startUp.root()->property("loginMessageText").toString();
                    Driver::closeWindow(startUp);
                });
    const int exitStatus = startUp.run();

    QVERIFY(!driver.timedOut());
    QCOMPARE(titles, alerts);
    QCOMPARE(bannerShown, banner);
    QCOMPARE(exitStatus, status);
    QCOMPARE(web.requestsTo(kListingPath).size(), listingRequests);
    QVERIFY(friendsServer.finished(20000));
}

void tst_StartUp::closingDuringTheWaitEndsTheProgram()
{
    PeerProcess friendsServer;
    const quint16 port = friendsServer.start(script("startup_friends.py"), {"scenario=grant"}, kPeerDeadline);
    QVERIFY2(port, friendsServer.errors().constData());
    WebFixture web(QJsonObject{{"routes", QJsonObject{
        {kInfoPath, QJsonArray{WebFixture::reply("okay|announced"), WebFixture::never()}},
        {kListingPath, WebFixture::replyFile("listing.txt")}}}});
    QVERIFY(web.isRunning());

    ZANSiteEndpoints e = endpoints(web, port);
    e.loginInfoTimeoutMs = 60000;
    ZANStartUp startUp(*qApp, e);
    DialogAnswer answer(true);
    Driver driver(startUp);
    // The page is up and start-up waits on the login information. Timed
    // from the close, not from the start: a loaded machine may take long to
    // get there.
    QElapsedTimer sinceClose;
    driver.then([&] { return startUp.root() && web.requestsTo(kInfoPath).size() == 2; },
                [&] {
                    sinceClose.start();
                    Driver::closeWindow(startUp);
                });
    const int status = startUp.run();

    QVERIFY(!driver.timedOut());
    QCOMPARE(status, 0);
    QVERIFY(sinceClose.isValid());
    QVERIFY2(sinceClose.elapsed() < 30000, "the closed window ended the wait at once");
    QCOMPARE(web.requestsTo(kListingPath).size(), 0);
    QVERIFY(friendsServer.finished(20000));
}

void tst_StartUp::missingMainPage()
{
    PeerProcess friendsServer;
    const quint16 port = friendsServer.start(script("startup_friends.py"), {"scenario=grant"}, kPeerDeadline);
    QVERIFY2(port, friendsServer.errors().constData());
    WebFixture web(QJsonObject{{"routes", QJsonObject{{kInfoPath, WebFixture::reply("okay|announced")}}}});
    QVERIFY(web.isRunning());

    ZANSiteEndpoints e = endpoints(web, port);
    e.mainPage = QUrl(QStringLiteral("qrc:/no-such-page.qml"));
    ZANStartUp startUp(*qApp, e);
    DialogAnswer answer(true);
    // The report is a modal box: the member closes it.
    bool reported = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (box && box->objectName() != QLatin1String("myDialog")) {
            reported = true;
            box->reject();
        }
    });
    closer.start(50);
    const int status = startUp.run();

    QVERIFY(reported);
    QCOMPARE(status, 1);
    QCOMPARE(startUp.root(), nullptr);
}

QJsonObject tst_StartUp::siteWithRoom(quint16 lobbyPort)
{
    const QString listing = QStringLiteral("START|7\n7|Test Room|%1|127.0.0.1|1|2|mode=social\n").arg(lobbyPort);
    return QJsonObject{{"routes", QJsonObject{
        {kInfoPath, QJsonArray{WebFixture::reply("okay|announced"), WebFixture::replyFile("logininfo_current.txt")}},
        {kListingPath, WebFixture::reply(listing)},
        {QStringLiteral("/login/checkBlocked.php"), WebFixture::reply("")}}}};
}

// Boxes of either window still open when the main window closes do not keep
// the program running.
void tst_StartUp::closingWithABoxOpenEndsTheProgram()
{
    PeerProcess friendsServer;
    const quint16 port = friendsServer.start(script("startup_friends.py"), {"scenario=grant"}, kPeerDeadline);
    QVERIFY2(port, friendsServer.errors().constData());
    WebFixture web(QJsonObject{{"routes", QJsonObject{
        {kInfoPath, QJsonArray{WebFixture::reply("okay|announced"), WebFixture::replyFile("logininfo_current.txt")}},
        {kListingPath, WebFixture::replyFile("listing.txt")}}}});
    QVERIFY(web.isRunning());

    ZANStartUp startUp(*qApp, endpoints(web, port));
    DialogAnswer answer(true);
    Driver driver(startUp);
    HangGuard guard(180000);
    int boxesOpen = 0;
    driver.then([&] { return startUp.root() && startUp.siteModel()->rowCount() > 0; },
                [&] {
                    startUp.friends()->showMessageToUser(QTMessageFlag, "Warning", "Mind your language");
                    startUp.friends()->ShowConnectingDialog();
                    startUp.lobby()->showMessageToUser(QTMessageTableRefusal, "Table", "The table is full");
                    for (QWidget* widget : QApplication::topLevelWidgets())
                        boxesOpen += dynamic_cast<QTMessageDialog*>(widget) && widget->isVisible() ? 1 : 0;
                    Driver::closeWindow(startUp);
                });
    const int status = startUp.run();

    QVERIFY2(!guard.hung, "the program ended with its window");
    QVERIFY(!driver.timedOut());
    QCOMPARE(boxesOpen, 3);
    QCOMPARE(status, 0);
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY(!(dynamic_cast<QTMessageDialog*>(widget) && widget->isVisible()));
    QVERIFY(friendsServer.finished(20000));
}

void tst_StartUp::loginNotKeptLeavesTheStore_data()
{
    QTest::addColumn<bool>("keep");
    QTest::newRow("kept") << true;
    QTest::newRow("not kept") << false;
}

// The run reads the login from the store, so it is there while the program
// runs; unless the member asked to keep it, it is gone when the window closes.
void tst_StartUp::loginNotKeptLeavesTheStore()
{
    QFETCH(bool, keep);
    PeerProcess friendsServer;
    const quint16 port = friendsServer.start(script("startup_friends.py"), {"scenario=grant"}, kPeerDeadline);
    QVERIFY2(port, friendsServer.errors().constData());
    WebFixture web(QJsonObject{{"routes", QJsonObject{
        {kInfoPath, QJsonArray{WebFixture::reply("okay|announced"), WebFixture::replyFile("logininfo_current.txt")}},
        {kListingPath, WebFixture::replyFile("listing.txt")}}}});
    QVERIFY(web.isRunning());

    ZANStartUp startUp(*qApp, endpoints(web, port));
    DialogAnswer answer(true, keep);
    Driver driver(startUp);
    QString nameDuringRun;
    QString passwordDuringRun;
    driver.then([&] { return startUp.root() && startUp.siteModel()->rowCount() > 0; },
                [&] {
                    nameDuringRun = settings.username();
                    passwordDuringRun = settings.password();
                    Driver::closeWindow(startUp);
                });
    QCOMPARE(startUp.run(), 0);
    QVERIFY(!driver.timedOut());

    QCOMPARE(nameDuringRun, QStringLiteral("tester"));
    QCOMPARE(passwordDuringRun, QStringLiteral("secret"));
    // The listing was asked for with the login of the store.
    QCOMPARE(web.requestsTo(kListingPath).size(), 1);
    QCOMPARE(settings.saveUserOption(), keep);
    QCOMPARE(settings.username(), keep ? QStringLiteral("tester") : QString());
    QCOMPARE(settings.password(), keep ? QStringLiteral("secret") : QString());
    QVERIFY(friendsServer.finished(20000));
}

// A run that never had a window to close still leaves no login behind.
void tst_StartUp::loginNotKeptLeavesTheStoreWithoutAWindow()
{
    PeerProcess friendsServer;
    const quint16 port = friendsServer.start(script("startup_friends.py"), {"scenario=grant"}, kPeerDeadline);
    QVERIFY2(port, friendsServer.errors().constData());
    WebFixture web(QJsonObject{{"routes", QJsonObject{{kInfoPath, WebFixture::reply("okay|announced")}}}});
    QVERIFY(web.isRunning());
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (box && box->objectName() != QLatin1String("myDialog"))
            box->reject();
    });
    closer.start(50);
    {
        ZANSiteEndpoints e = endpoints(web, port);
        e.mainPage = QUrl(QStringLiteral("qrc:/no-such-page.qml"));
        ZANStartUp startUp(*qApp, e);
        DialogAnswer answer(true, false);
        QCOMPARE(startUp.run(), 1);
        QVERIFY(answer.answered);
        QCOMPARE(settings.username(), QStringLiteral("tester"));
    }
    QCOMPARE(settings.username(), QString());
    QCOMPARE(settings.password(), QString());
    QVERIFY(friendsServer.finished(20000));
}

// The friends server drops the member (its window closes, as on every
// disconnect) while he did not ask to keep his login: the login stays in the
// store for the rest of the run, and the room login that follows takes it
// from there. It goes when the program ends.
void tst_StartUp::loginNotKeptOutlivesADroppedFriendsConnection()
{
    PeerProcess friendsServer;
    const quint16 port = friendsServer.start(script("startup_friends.py"), {"scenario=drop"}, kPeerDeadline);
    QVERIFY2(port, friendsServer.errors().constData());
    PeerProcess lobbyServer;
    const quint16 lobbyPort = lobbyServer.start(QFINDTESTDATA("../lobby/scripts/lobby_room.py"), {"scenario=hold"}, kPeerDeadline);
    QVERIFY2(lobbyPort, lobbyServer.errors().constData());
    WebFixture web(siteWithRoom(lobbyPort));
    QVERIFY(web.isRunning());

    ZANStartUp startUp(*qApp, endpoints(web, port));
    DialogAnswer answer(true, false);
    Driver driver(startUp);
    driver.then([&] { return startUp.root() && !startUp.root()->property("bannerVisible").toBool()
                             && qobject_cast<QQuickWindow*>(startUp.root())->isExposed()
                             && findQuickItem(qobject_cast<QQuickWindow*>(startUp.root())->contentItem(), "row1"); },
                [&] { startUp.friends()->setMyStatus(QStringLiteral("Busy")); });
    // The server's disconnect has stopped the friends connection.
    // The record is written when a script ends: the scripts tell the states
    // waited for as they reach them.
    driver.then([&] { return friendsServer.told("dropped") && !startUp.friends()->friendsComm(); },
                [&] { clickRoomLater(startUp); });
    driver.then([&] { return lobbyServer.told("held"); }, [&] { Driver::closeWindow(startUp); });
    QCOMPARE(startUp.run(), 0);
    QVERIFY2(!driver.timedOut(), friendsServer.errors() + lobbyServer.errors());

    QVERIFY(lobbyServer.finished(20000));
    const QList<QJsonObject> logins = lobbyServer.notes("login");
    QCOMPARE(logins.size(), 1);
    QCOMPARE(logins.at(0).value("nick").toString(), QStringLiteral("tester"));
    QCOMPARE(logins.at(0).value("password").toString(), QStringLiteral("secret"));
    // The end of the run took the login the member did not keep.
    QCOMPARE(settings.username(), QString());
    QCOMPARE(settings.password(), QString());
    QVERIFY(friendsServer.finished(20000));
}

// The friends page's three broadcasts, from its menu through the text page
// to the line the friends server gets: the message typed is the one sent,
// in the second field where the page shows one, in the first otherwise.
void tst_StartUp::broadcastsSendTheTypedMessage()
{
    struct Broadcast
    {
        const char* entry; // the friends page's menu entry
        int kind;          // the broadcast's kind on the wire
        QString first;
        QString second;    // empty: the page shows no second field
    };
    const QList<Broadcast> broadcasts{
        {"broadcastAllFriendsText", 5, QStringLiteral("hello friends"), QString()},
        {"broadcastGroupText", 10, QStringLiteral("Pals"), QStringLiteral("hello pals")},
        {"broadcastEveryoneText", 1, QStringLiteral("hello everyone"), QString()},
    };
    PeerProcess friendsServer;
    const quint16 port = friendsServer.start(script("startup_friends.py"), {"scenario=broadcast"}, kPeerDeadline);
    QVERIFY2(port, friendsServer.errors().constData());
    WebFixture web(QJsonObject{{"routes", QJsonObject{
        {kInfoPath, QJsonArray{WebFixture::reply("okay|announced"), WebFixture::replyFile("logininfo_current.txt")}},
        {kListingPath, WebFixture::replyFile("listing.txt")}}}});
    QVERIFY(web.isRunning());

    ZANStartUp startUp(*qApp, endpoints(web, port));
    DialogAnswer answer(true);
    Driver driver(startUp);
    const auto window = [&] { return qobject_cast<QQuickWindow*>(startUp.root()); };
    // A control of the page shown (pages closed before may linger a while).
    const auto field = [&](const char* name) -> QQuickItem* {
        QObject* stack = startUp.root() ? startUp.root()->findChild<QObject*>(QStringLiteral("stackView")) : nullptr;
        auto* page = stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
        return page && page->property("pageType").toString() == QLatin1String("Enter Text") ? findQuickItem(page, name)
                                                                                             : nullptr;
    };
    // The page has come into view: its button lies inside the window.
    const auto inView = [&](QQuickItem* item) {
        if (!item || !window())
            return false;
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        return centre.x() > 0 && centre.y() > 0 && centre.x() < window()->width() && centre.y() < window()->height();
    };
    driver.then([&] { return startUp.root() && startUp.siteModel()->rowCount() > 0
                             && startUp.friends()->friendsModel.getFriendsPlayerCount() == 1
                             && startUp.friends()->friendsModel.getGroupList(QStringLiteral("Pals")).size() == 1; },
                [] {});
    for (int i = 0; i < broadcasts.size(); ++i) {
        const Broadcast b = broadcasts.at(i);
        driver.then([&] { return true; },
                    [&, b] {
                        QObject* entry = startUp.root()->findChild<QObject*>(QLatin1String(b.entry));
                        QVERIFY(entry);
                        QVERIFY(QMetaObject::invokeMethod(entry, "triggered"));
                    });
        driver.then([&, b] { return field("nameField") && inView(field("submitButton")) && field("groupField")
                                    && field("groupField")->isVisible() == !b.second.isEmpty(); },
                    [&, b] {
                        field("nameField")->setProperty("text", b.first);
                        if (!b.second.isEmpty())
                            field("groupField")->setProperty("text", b.second);
                        // "Submit", as its button does.
                        QQuickItem* page = field("submitButton")->parentItem();
                        while (page && page->property("pageType").toString() != QLatin1String("Enter Text"))
                            page = page->parentItem();
                        QVERIFY(page && QMetaObject::invokeMethod(page, "submit"));
                    });
        // The record is written when the script ends: the script tells each
        // line as it comes.
        driver.then([&, i] { return friendsServer.told("line " + QByteArray::number(i + 1)); }, [] {});
    }
    driver.then([] { return true; }, [&] { Driver::closeWindow(startUp); });
    QCOMPARE(startUp.run(), 0);
    QVERIFY2(!driver.timedOut(), qPrintable(QStringLiteral("asked %1, lines %2, friends %3: %4")
                                                .arg(friendsServer.notes("asked").size())
                                                .arg(friendsServer.notes("line").size())
                                                .arg(startUp.friends()->friendsModel.getFriendsPlayerCount())
                                                .arg(QString::fromUtf8(friendsServer.errors()))));

    QVERIFY(friendsServer.finished(20000));
    QVERIFY2(friendsServer.passed(), friendsServer.errors().constData());
    const QList<QJsonObject> asked = friendsServer.notes("asked");
    const QList<QJsonObject> lines = friendsServer.notes("line");
    QCOMPARE(asked.size(), broadcasts.size());
    QCOMPARE(lines.size(), broadcasts.size());
    for (int i = 0; i < broadcasts.size(); ++i) {
        const Broadcast& b = broadcasts.at(i);
        QCOMPARE(asked.at(i).value("broadcast").toInt(), b.kind);
        QCOMPARE(lines.at(i).value("addressType").toInt(), b.kind);
        QCOMPARE(lines.at(i).value("line").toString(), b.second.isEmpty() ? b.first : b.second);
        if (b.kind == 10)
            QCOMPARE(lines.at(i).value("groups").toArray(), QJsonArray{0x51});
    }
}

// A lobby that takes the login but never the member into the room: the wait
// ends after its bound with a message, and the member's clicks meanwhile
// are not lost.
void tst_StartUp::roomThatNeverTakesTheMemberIn()
{
    PeerProcess friendsServer;
    const quint16 port = friendsServer.start(script("startup_friends.py"), {"scenario=grant"}, kPeerDeadline);
    QVERIFY2(port, friendsServer.errors().constData());
    PeerProcess lobbyServer;
    const quint16 lobbyPort = lobbyServer.start(QFINDTESTDATA("../lobby/scripts/lobby_room.py"), {"scenario=hold"}, kPeerDeadline);
    QVERIFY2(lobbyPort, lobbyServer.errors().constData());
    WebFixture web(siteWithRoom(lobbyPort));
    QVERIFY(web.isRunning());

    ZANSiteEndpoints e = endpoints(web, port);
    // Long enough for a click during the wait on a loaded machine.
    e.roomEntryWaitMs = 15000;
    ZANStartUp startUp(*qApp, e);
    DialogAnswer answer(true);
    Driver driver(startUp);
    bool friendsShownDuringWait = false;
    QStringList titles;
    driver.then([&] { return startUp.root() && !startUp.root()->property("bannerVisible").toBool()
                             && qobject_cast<QQuickWindow*>(startUp.root())->isExposed()
                             && findQuickItem(qobject_cast<QQuickWindow*>(startUp.root())->contentItem(), "row1"); },
                [&] { clickRoomLater(startUp); });
    // The room is initialised: start-up now waits for the member to be taken in.
    driver.then([&] { return startUp.tableModel()->rowCount() == 12 && startUp.lobby()->lobbyComm(); },
                [&] { QVERIFY(clickItem(startUp, QStringLiteral("friendsButton"))); });
    driver.then([&] { return currentPage(startUp) == 1 || !startUp.lobby()->lobbyComm(); },
                [&] { friendsShownDuringWait = currentPage(startUp) == 1 && startUp.lobby()->lobbyComm(); });
    driver.then([&] { return !startUp.lobby()->lobbyComm() && startUp.root()->property("numAlertMessages").toInt() > 0; },
                [&] {
                    titles = overlayTitles(startUp.root());
                    Driver::closeWindow(startUp);
                });
    QCOMPARE(startUp.run(), 0);

    QVERIFY(!driver.timedOut());
    QVERIFY2(friendsShownDuringWait, "a click during the wait reached the page");
    QCOMPARE(titles, QStringList{QStringLiteral("Server timeout")});
    QCOMPARE(pageCount(startUp), -1); // the page is gone with the engine
    QVERIFY(!startUp.tableModel()->isLoggedIn());
    QVERIFY(lobbyServer.finished(20000));
    QVERIFY2(lobbyServer.passed(), lobbyServer.errors().constData());
    QCOMPARE(lobbyServer.notes("held").size(), 1);
    QCOMPARE(lobbyServer.notes("closed").size(), 1);
    QVERIFY(friendsServer.finished(20000));
}

// Closing the window while a room is being entered ends the wait and the
// program at once, and nothing calls into the page once it is gone.
void tst_StartUp::closingWhileEnteringARoomEndsTheProgram()
{
    PeerProcess friendsServer;
    const quint16 port = friendsServer.start(script("startup_friends.py"), {"scenario=grant"}, kPeerDeadline);
    QVERIFY2(port, friendsServer.errors().constData());
    PeerProcess lobbyServer;
    const quint16 lobbyPort = lobbyServer.start(QFINDTESTDATA("../lobby/scripts/lobby_room.py"), {"scenario=hold"}, kPeerDeadline);
    QVERIFY2(lobbyPort, lobbyServer.errors().constData());
    WebFixture web(siteWithRoom(lobbyPort));
    QVERIFY(web.isRunning());

    QElapsedTimer clock;
    {
        ZANStartUp startUp(*qApp, endpoints(web, port));
        DialogAnswer answer(true);
        Driver driver(startUp);
        HangGuard guard(180000);
        driver.then([&] { return startUp.root() && !startUp.root()->property("bannerVisible").toBool()
                                 && qobject_cast<QQuickWindow*>(startUp.root())->isExposed()
                                 && findQuickItem(qobject_cast<QQuickWindow*>(startUp.root())->contentItem(), "row1"); },
                    [&] { clickRoomLater(startUp); });
        driver.then([&] { return startUp.tableModel()->rowCount() == 12 && startUp.lobby()->lobbyComm(); },
                    [&] {
                        clock.start();
                        Driver::closeWindow(startUp);
                    });
        QCOMPARE(startUp.run(), 0);
        QVERIFY2(!guard.hung, "the program ended with its window");
        QVERIFY(!driver.timedOut());
        QVERIFY2(clock.elapsed() < 20000, "the closed window ended the room's wait");
        QVERIFY(!startUp.lobby()->lobbyComm());
        // The objects outlive the page; what they do at their end must not
        // reach it (the sanitizers would report it).
    }
    QVERIFY(lobbyServer.finished(20000));
    QVERIFY2(lobbyServer.passed(), lobbyServer.errors().constData());
    QCOMPARE(lobbyServer.notes("closed").size(), 1);
    QVERIFY(friendsServer.finished(20000));
}

namespace {
QStringList g_warnings;
QtMessageHandler g_previousHandler = nullptr;
void noteWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtDebugMsg)
        g_warnings << text;
    else
        g_warnings << QStringLiteral("debug: ") + text;
    g_previousHandler(type, context, text);
}
} // namespace

// A start says nothing on standard error at the default log level: no
// style sheet the toolkit cannot read, no debug lines.
void tst_StartUp::startupPrintsNoStyleSheetWarnings()
{
    PeerProcess friendsServer;
    const quint16 port = friendsServer.start(script("startup_friends.py"), {"scenario=grant"}, kPeerDeadline);
    QVERIFY2(port, friendsServer.errors().constData());
    WebFixture web(QJsonObject{{"routes", QJsonObject{
        {kInfoPath, QJsonArray{WebFixture::reply("okay|announced"), WebFixture::replyFile("logininfo_current.txt")}},
        {kListingPath, WebFixture::replyFile("listing.txt")}}}});
    QVERIFY(web.isRunning());

    g_warnings.clear();
    g_previousHandler = qInstallMessageHandler(noteWarnings);
    {
        ZANStartUp startUp(*qApp, endpoints(web, port));
        DialogAnswer answer(true);
        Driver driver(startUp);
        driver.then([&] { return startUp.root() && startUp.siteModel()->rowCount() > 0; },
                    [&] {
                        // The friends window's trees are styled when shown.
                        startUp.friends()->friendsTree.show();
                        startUp.friends()->friendsTree.hide();
                        Driver::closeWindow(startUp);
                    });
        startUp.run();
    }
    qInstallMessageHandler(g_previousHandler);
    QLoggingCategory::setFilterRules(QString());
    QVERIFY2(g_warnings.filter(QStringLiteral("stylesheet")).isEmpty(), qPrintable(g_warnings.join('\n')));
    QVERIFY2(g_warnings.filter(QStringLiteral("debug: ")).isEmpty(), qPrintable(g_warnings.join('\n')));
    QVERIFY(friendsServer.finished(20000));
}

void tst_StartUp::urlHandlerReadsLinks()
{
    ZANHandleURL handler;
    handler.handleURL(QUrl(QStringLiteral("https://games.example/lobby")));
    QVERIFY(handler.port.isEmpty());
    QVERIFY(handler.address.isEmpty());
    handler.handleURL(QUrl(QStringLiteral("rezozorovur2://lobby.example:2001/room?x=1")));
    QCOMPARE(handler.address, QStringLiteral("lobby.example"));
    QCOMPARE(handler.port, QStringLiteral("2001"));
    QCOMPARE(handler.path, QStringLiteral("/room"));
    QCOMPARE(handler.query, QStringLiteral("x=1"));
    handler.handleURL(QUrl(QStringLiteral("rezozorovur2://other.example/room")));
    QCOMPARE(handler.address, QStringLiteral("other.example"));
    QVERIFY(handler.port.isEmpty());
}

// A link of the site's scheme opened while start-up waits on the web server
// is taken by the registered handler; once the rooms are listed, start-up
// asks for that room's lobby, which begins with the blocked check.
void tst_StartUp::linkOpenedDuringStartUpEntersItsLobby()
{
    PeerProcess friendsServer;
    const quint16 port = friendsServer.start(script("startup_friends.py"), {"scenario=grant"}, kPeerDeadline);
    QVERIFY2(port, friendsServer.errors().constData());
    QJsonObject slowInformation = WebFixture::replyFile("logininfo_current.txt");
    slowInformation.insert("delay", 1.0);
    const QString blockedPath = QStringLiteral("/login/checkBlocked.php");
    WebFixture web(QJsonObject{{"routes", QJsonObject{
        {kInfoPath, QJsonArray{WebFixture::reply("okay|announced"), slowInformation}},
        {kListingPath, WebFixture::replyFile("listing.txt")},
        {blockedPath, WebFixture::reply("blocked")}}}});
    QVERIFY(web.isRunning());

    ZANStartUp startUp(*qApp, endpoints(web, port));
    DialogAnswer answer(true);
    Driver driver(startUp);
    bool opened = false;
    QStringList titles;
    driver.then([&] { return startUp.urlHandler() && web.requestsTo(kInfoPath).size() == 2; },
                [&] { opened = QDesktopServices::openUrl(QUrl(QStringLiteral("rezozorovur2://127.0.0.1:2001/room"))); });
    driver.then([&] { return startUp.root() && web.requestsTo(blockedPath).size() == 1
                             && startUp.root()->property("numAlertMessages").toInt() > 0; },
                [&] {
                    titles = overlayTitles(startUp.root());
                    Driver::closeWindow(startUp);
                });
    const int status = startUp.run();

    QVERIFY(!driver.timedOut());
    QVERIFY(opened);
    QCOMPARE(status, 0);
    QCOMPARE(startUp.urlHandler()->port, QStringLiteral("2001"));
    const QJsonArray checks = web.requestsTo(blockedPath);
    QCOMPARE(checks.size(), 1);
    const auto fields = WebFixture::formFields(checks.at(0).toObject().value("body").toString());
    QVERIFY(fields.contains({QStringLiteral("route"), QStringLiteral("2001")}));
    // The blocked member stays on the rooms and is told why.
    QCOMPARE(titles, QStringList{QStringLiteral("System Alert")});
    QVERIFY(friendsServer.finished(20000));
}

QTEST_MAIN(tst_StartUp)
#include "tst_startup.moc"
