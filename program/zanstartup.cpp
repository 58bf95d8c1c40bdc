#include "zanstartup.h"

#include "buildconfig.h"
#include "gamemodule.h"
#include "keyedpictureprovider.h"
#include "lobbylinks.h"
#include "modaldialogs.h"
#include "soundsink.h"
#include "tarrowgame.h"
#include "zangame.h"
#include "zangamehost.h"
#include "zan_log.h"
#include "notificationclient.h"
#include "platformstyle.h"
#include "zanhandleurl.h"
#include "zanimageprovider.h"
#include "zanmobilefriends.h"
#include "zanmobilelobby.h"
#include "zan_settings.h"
#include "zansiteindex.h"
#include "zantableindex.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSplashScreen>
#include <QVariant>

namespace {

const char* const kGameName = "Vodizezo2";
const char* const kSiteId = "7";

// Diagnostics follow the one log level of the program: at the default level
// only what is always shown reaches standard error.
void applyLogLevel()
{
    if (ZAN_Comm_Debug < 1)
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
}

} // namespace

ZANSiteEndpoints::ZANSiteEndpoints()
    : host(QStringLiteral(ZAN_SITE_HOST))
    , webBaseUrl(QUrl(QStringLiteral(ZAN_SITE_WEB_URL)))
{
}

void exposeToPages(QQmlEngine& engine, const ZANPageObjects& objects)
{
    QQmlContext* context = engine.rootContext();
    // Owned by the engine, which frees it at shut-down.
    context->setContextProperty(QStringLiteral("notificationClient"), new NotificationClient(&engine));
    ZANTableIndex* tables = objects.tableModel;
    context->setContextProperty(QStringLiteral("tableModel"), tables);
    context->setContextProperty(QStringLiteral("popModel"), &tables->population());
    context->setContextProperty(QStringLiteral("chatModel"), &tables->lobbyChat());
    context->setContextProperty(QStringLiteral("handHistoryModel"), &tables->hands());
    context->setContextProperty(QStringLiteral("tableChatModel"), &tables->tableChat());
    context->setContextProperty(QStringLiteral("iconGridModel"), &tables->emoticonGrid());
    context->setContextProperty(QStringLiteral("iconTabModel"), &tables->emoticonTabs());
    context->setContextProperty(QStringLiteral("menu1"), &tables->menu1());
    context->setContextProperty(QStringLiteral("menu2"), &tables->menu2());
    context->setContextProperty(QStringLiteral("friendsMenu"), &tables->friendsMenu());
    context->setContextProperty(QStringLiteral("siteModel"), objects.siteModel);
    context->setContextProperty(QStringLiteral("mLobby"), objects.lobby);
    context->setContextProperty(QStringLiteral("qmlFriends"), objects.friends);
    context->setContextProperty(QStringLiteral("qmlFriendModel"), &objects.friends->friendsModel);
    context->setContextProperty(QStringLiteral("URLHandler"), objects.urlHandler);

    // The engine owns the providers from here on.
    engine.addImageProvider(QStringLiteral("zanGameImage"), objects.gameImages);
    engine.addImageProvider(QLatin1String(KeyedPictureProvider::kName), new KeyedPictureProvider);
}

void attachMainPage(QObject& root, const ZANPageObjects& objects, const QUrl& webBaseUrl)
{
    objects.gameImages->qmlRoot = &root;
    QObject::connect(&root, SIGNAL(qmlSignal(int, int, bool)), objects.tableModel, SLOT(cppSlot(int, int, bool)));
    root.setProperty("friendsUsername", objects.friends->getUsername());
    root.setProperty("mobileGame", QString::fromLatin1(kGameName));
    root.setProperty("mobileID", QString::fromLatin1(kSiteId));
    // The pages' links to the site's own pages start here.
    root.setProperty("siteWebAddress", webBaseUrl.toString());
    objects.friends->setQMLInterface(&root);
    objects.lobby->setQMLInterface(&root);
    root.setProperty("qmlGameVersion", objects.tableModel->getMobileVersion(1));
}

ZANPageObjects ZANStartUp::pageObjects() const
{
    ZANPageObjects objects;
    objects.tableModel = m_tableModel.get();
    objects.lobby = m_lobby.get();
    objects.friends = m_friends.get();
    objects.siteModel = m_siteModel.get();
    objects.urlHandler = m_urlHandler.get();
    objects.gameImages = zanImageProvider;
    return objects;
}

ZANStartUp::ZANStartUp(QApplication& application, ZANSiteEndpoints endpoints)
    : m_app(application)
    , m_endpoints(std::move(endpoints))
{
}

ZANStartUp::~ZANStartUp()
{
    // A run cut short never got to release the host: no game may keep it.
    if (m_gameHost) {
        if (m_lobby)
            m_lobby->setGameHost(nullptr);
        if (TarrowGame::defaultHost() == m_gameHost.get())
            TarrowGame::setDefaultHost(nullptr);
    }
    // The desktop must not hand links to a handler that is gone.
    QDesktopServices::unsetUrlHandler(QStringLiteral("rezozorovur2"));
    // Again here: a window that never closed cleanly must not leave it stored.
    forgetUnsavedLogin();
}

void ZANStartUp::forgetUnsavedLogin()
{
    // The run needed the name and password in the store (the room list and
    // the lobby read them there); a member who did not ask to keep them
    // takes them with him.
    if (!settings.saveUserOption())
        settings.setSaveUserOption(false);
}

void ZANStartUp::alert(const QString& title, const QString& message)
{
    m_tableModel->showAlertMessage(title, message);
}

void ZANStartUp::showLoginFailure(const QString& bannerText, const QString& title, const QString& message)
{
    m_root->setProperty("bannerVisible", true);
    m_root->setProperty("loginMessagePointSize", 24);
    m_root->setProperty("loginMessageText", bannerText);
    m_root->setProperty("loginBehaviorIndex", 1);
    alert(title, message);
}

void ZANStartUp::windowClosed()
{
    m_windowClosed = true;
    forgetUnsavedLogin();
    // A wait on the web server must not keep a program without a window
    // alive for another minute: end it now, nobody waits for the answer.
    if (m_siteModel)
        m_siteModel->cancelWait();
    // The main window is the program: a message box or the connecting box
    // left open must not keep a process without it running. Once the last
    // of them is closed, the toolkit ends the event loop as for the last
    // window.
    if (m_lobby)
        m_lobby->closeDialogs();
    if (m_friends)
        m_friends->closeDialogs();
}

int ZANStartUp::runEventLoop()
{
    if (m_windowClosed)
        return 0;
    return m_app.exec();
}

int ZANStartUp::run()
{
    applyLogLevel();

    // Released last but one: the page refers to every object made below.
    std::unique_ptr<QQmlApplicationEngine> engine(new QQmlApplicationEngine);
    m_engine = engine.get();

    m_lobby.reset(new ZANMobileLobby);
    m_lobby->setLobbyServerAddress(m_endpoints.host);
    m_friends.reset(new ZANMobileFriends(nullptr));
    m_friends->setServerEndpoint(m_endpoints.host, m_endpoints.friendsPort);
    m_friends->setWebBaseUrl(m_endpoints.webBaseUrl);
    if (m_endpoints.friendsWaitMs > 0)
        m_friends->setLoginWait(m_endpoints.friendsWaitMs);

    // Before any page exists: the page shows who is logged in.
    m_friendsStatus = m_friends->loginToFriendsServer();

    // From here on a link of the site's scheme is taken; start-up enters its
    // room once the rooms are listed.
    m_urlHandler.reset(new ZANHandleURL);
    QDesktopServices::setUrlHandler(QStringLiteral("rezozorovur2"), m_urlHandler.get(), "handleURL");

    m_friends->loadIconMacroList();

    // The splash picture that fits the shape of the screen.
    const QRect screen = m_lobby->getScreenGeometry();
    QPixmap splashPicture(screen.height() > screen.width() ? QStringLiteral(":/splashVertical")
                                                           : QStringLiteral(":/splash"));
    std::unique_ptr<QSplashScreen> splash(new QSplashScreen(splashPicture));
    splash->show();

    zanImageProvider = new ZANImageProvider;
    m_siteModel.reset(new ZANSiteIndex(&settings, m_endpoints.webBaseUrl));
    if (m_endpoints.loginInfoTimeoutMs > 0 || m_endpoints.listingsTimeoutMs > 0) {
        m_siteModel->setTimeouts(m_endpoints.listingsTimeoutMs > 0 ? m_endpoints.listingsTimeoutMs : 120000,
                                 m_endpoints.loginInfoTimeoutMs > 0 ? m_endpoints.loginInfoTimeoutMs : 60000, 60000);
    }

    // The toolkit's old generator is seeded as before for whatever still
    // draws from it; new code uses QRandomGenerator.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    qsrand(uint(QDateTime::currentSecsSinceEpoch()));
    QT_WARNING_POP
    QApplication::setStyle(createPlatformStyle(QStringLiteral("QMacStyle")));

    // Cribbage: two members start and continue a game, no computer players.
    m_lobby->setBotsAvailable(false);
    m_lobby->setMinPlayersToStart(2);
    m_lobby->setMinPlayersToContinue(2);
    zanImageProvider->lobby = m_lobby.get();

    // One host serves every table's game: it draws on the provider's
    // canvases, plays through the system's media and reaches the server and
    // the players through the lobby window. A module may ask for services
    // while it is being made, before the lobby registers it: the host is
    // the default from the start.
    m_sounds.reset(new MediaSoundSink);
    m_gameHost.reset(new ZANGameHost(zanImageProvider, m_sounds.get(), lobbyLinks(*m_lobby)));
    TarrowGame::setDefaultHost(m_gameHost.get());
    m_lobby->setGameHost(m_gameHost.get());

    // The one game module the program carries; the lobby knows it only
    // through the entry points.
    GameModule cribbage;
    cribbage.newGame = [](char* parameters) -> TarrowGame* { return CreateNewGame(parameters); };
    cribbage.newLobby = &CreateNewLobby;
    setGameModule(cribbage);

    // The table model stands between the pages and the lobby and friends windows.
    m_tableModel.reset(new ZANTableIndex(NewLobby(QString(), QString())));
    if (m_endpoints.roomEntryWaitMs > 0)
        m_tableModel->setRoomEntryWait(m_endpoints.roomEntryWaitMs);
    m_tableModel->connectMobileLobby(m_lobby.get());
    m_tableModel->connectFriendsList(m_friends.get());
    m_lobby->setLobbyTables(m_tableModel.get());
    m_lobby->Initialize();

    // Every object the pages name must exist before the main page loads.
    exposeToPages(*m_engine, pageObjects());

    // Without the main page there is nothing to show the member.
    m_engine->load(m_endpoints.mainPage);
    if (m_engine->rootObjects().isEmpty()) {
        splash->close();
        qCritical("The main page %s could not be loaded.", qPrintable(m_endpoints.mainPage.toString()));
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Orvane Games"),
                        QStringLiteral("The program's main page could not be loaded. "
                                       "Please install the program again."));
        runModal(box);
        zanImageProvider = nullptr;
        return 1;
    }
    m_root = m_engine->rootObjects().first();
    m_window = qobject_cast<QQuickWindow*>(m_root);
    if (m_window) {
        QObject::connect(m_window.data(), &QWindow::visibleChanged, m_window.data(), [this](bool visible) {
            if (!visible)
                windowClosed();
        });
    }

    // The splash goes before the lobby can show anything over it.
    splash->close();
    attachMainPage(*m_root, pageObjects(), m_endpoints.webBaseUrl);

    int status = 0;
    // A friends login that failed leaves the banner up; the member can
    // only read why and leave.
    if (m_friendsStatus == QLatin1String("loginFailure")) {
        showLoginFailure(QStringLiteral("Login failure\nInvalid username or password"),
                         QStringLiteral("Login Failure"), QStringLiteral("Invalid username or password"));
        runEventLoop();
    } else if (m_friendsStatus == QLatin1String("serverFailure")) {
        showLoginFailure(QStringLiteral("Network Connection failure\nPlease try back later"),
                         QStringLiteral("Network Connection Failure"), QStringLiteral("Please try back later"));
        runEventLoop();
    } else if (m_friendsStatus == QLatin1String("Cancelled")) {
        showLoginFailure(QStringLiteral("Login cancelled by user"), QStringLiteral("Login Failure"),
                         QStringLiteral("Login cancelled by user"));
        runEventLoop();
    } else {
        // The login information says whether this client may play.
        m_lobby->setMacid(m_friends->macID());
        const QStringList reply = m_siteModel->initializeConnection(
            QString::fromLatin1(kGameName), m_tableModel->getMobileVersion(1), m_friends->macID());
        const QString word = m_tableModel->handleLoginStatus(reply);

        if (m_windowClosed) {
            status = 0;
        } else if (word == QLatin1String("serverFailure")) {
            // The site cannot serve this client. The member sees why
            // before the program ends, and the ending says it failed.
            showLoginFailure(QStringLiteral("Network Connection failed\nPlease try back later"),
                             QStringLiteral("Network Connection failed"), QStringLiteral("Please try back later"));
            runEventLoop();
            status = 1;
        } else {
            // An unanswered login information leaves the banner saying why,
            // not "Logging In ..." for an answer that will not come.
            const QStringList timedOut = m_siteModel->timeoutAlert();
            if (timedOut.size() == 2)
                showLoginFailure(timedOut.at(1) + QLatin1Char('\n') + timedOut.at(0), timedOut.at(1), timedOut.at(0));

            const QString listing = m_siteModel->loadListings(true, QString::fromLatin1(kSiteId));
            if (!m_windowClosed) {
                if (listing == QLatin1String("LoginFailure"))
                    alert(QStringLiteral("Login Failure"), QStringLiteral("Invalid username or password"));
                else if (listing == QLatin1String("Timeout"))
                    alert(QStringLiteral("Server timeout"), QStringLiteral("Please try back later"));

                // A link opened during start-up names the room to enter.
                if (!m_urlHandler->port.isEmpty()) {
                    QMetaObject::invokeMethod(m_root, "loginToLobby", Q_ARG(QVariant, m_urlHandler->port),
                                              Q_ARG(QVariant, QStringLiteral("Game")),
                                              Q_ARG(QVariant, m_urlHandler->address), Q_ARG(QVariant, false));
                }
            }
            status = runEventLoop();
        }
    }

    // Shut-down: the page's references go before the objects they name; the
    // engine takes the image provider and the identity object with it, and
    // nothing may call into the page after that.
    m_lobby->setQMLInterface(nullptr);
    m_friends->setQMLInterface(nullptr);
    // The host draws on the provider, which goes with the engine: games
    // still held answer to no host from here on.
    m_lobby->setGameHost(nullptr);
    TarrowGame::setDefaultHost(nullptr);
    m_gameHost.reset();
    m_root = nullptr;
    splash.reset();
    splashPicture = QPixmap();
    engine.reset();
    m_engine = nullptr;
    zanImageProvider = nullptr;
    return status;
}
