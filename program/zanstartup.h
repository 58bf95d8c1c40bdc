#pragma once

// The program's start-up and shut-down: the long-lived objects of every part
// of the client are made and wired in a fixed order, the member logs in to
// the friends server before the main page exists, the QML window is loaded,
// the site is asked for the login information and the room listing, and the
// event loop runs until the window closes.

#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class QApplication;
class QQmlApplicationEngine;
class QQmlEngine;
class QQuickWindow;
class QSplashScreen;
class SoundSink;
class ZANGameHost;
class ZANHandleURL;
class ZANImageProvider;
class ZANMobileFriends;
class ZANMobileLobby;
class ZANSiteIndex;
class ZANTableIndex;

// Where the site's servers are. The program always uses the build's own;
// tests point them at servers on the loopback interface.
struct ZANSiteEndpoints
{
    // The build's own site.
    ZANSiteEndpoints();

    QString host;
    quint16 friendsPort = 1999;
    QUrl webBaseUrl;
    QUrl mainPage = QUrl(QStringLiteral("qrc:/main.qml"));
    // How long the friends login, the login information and the listing may
    // take; 0 keeps each one's own.
    int friendsWaitMs = 0;
    int loginInfoTimeoutMs = 0;
    int listingsTimeoutMs = 0;
    // How long entering a room may wait for the room; 0 keeps the lobby's own.
    int roomEntryWaitMs = 0;
};

// The objects the pages name. Start-up makes them; a program that runs the
// real pages over windows of its own (the fault runs' members) names its own.
struct ZANPageObjects
{
    ZANTableIndex* tableModel = nullptr;
    ZANMobileLobby* lobby = nullptr;
    ZANMobileFriends* friends = nullptr;
    ZANSiteIndex* siteModel = nullptr;
    ZANHandleURL* urlHandler = nullptr;
    // The games' pictures; the engine takes it and frees it.
    ZANImageProvider* gameImages = nullptr;
};

// Every object the pages name, in the engine's root context, and the
// pictures' providers: all of them must be there before the main page loads.
void exposeToPages(QQmlEngine& engine, const ZANPageObjects& objects);

// The loaded main page wired to the objects: its seat clicks go to the table
// model, it is told the member, the game and the site, and the windows and
// the games' pictures call it from here on.
void attachMainPage(QObject& root, const ZANPageObjects& objects, const QUrl& webBaseUrl);

class ZANStartUp
{
public:
    ZANStartUp(QApplication& application, ZANSiteEndpoints endpoints = ZANSiteEndpoints());
    ~ZANStartUp();

    // Runs start-up, the event loop and shut-down; answers the exit status.
    int run();

    // The objects start-up made, for whoever drives the program (tests).
    ZANMobileLobby* lobby() const { return m_lobby.get(); }
    ZANGameHost* gameHost() const { return m_gameHost.get(); }
    ZANMobileFriends* friends() const { return m_friends.get(); }
    ZANTableIndex* tableModel() const { return m_tableModel.get(); }
    ZANSiteIndex* siteModel() const { return m_siteModel.get(); }
    ZANHandleURL* urlHandler() const { return m_urlHandler.get(); }
    QQmlApplicationEngine* engine() const { return m_engine; }
    QObject* root() const { return m_root; }
    QString friendsStatus() const { return m_friendsStatus; }

private:
    void alert(const QString& title, const QString& message);
    void showLoginFailure(const QString& bannerText, const QString& title, const QString& message);
    // The event loop, unless the user closed the window already.
    int runEventLoop();
    void windowClosed();
    ZANPageObjects pageObjects() const;
    // A login the member did not ask to keep leaves the store with the program.
    static void forgetUnsavedLogin();

    QApplication& m_app;
    ZANSiteEndpoints m_endpoints;
    QQmlApplicationEngine* m_engine = nullptr;
    // The games' host and its sounds outlast the lobby window, whose games
    // refer to them; shut-down releases the host while the canvases exist.
    std::unique_ptr<SoundSink> m_sounds;
    std::unique_ptr<ZANGameHost> m_gameHost;
    std::unique_ptr<ZANMobileLobby> m_lobby;
    std::unique_ptr<ZANMobileFriends> m_friends;
    std::unique_ptr<ZANHandleURL> m_urlHandler;
    std::unique_ptr<ZANSiteIndex> m_siteModel;
    std::unique_ptr<ZANTableIndex> m_tableModel;
    QObject* m_root = nullptr;
    QPointer<QQuickWindow> m_window;
    QString m_friendsStatus;
    bool m_windowClosed = false;
};
