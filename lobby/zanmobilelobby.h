#pragma once

// The lobby window: it owns the connection to one lobby room while a room is
// entered, receives the room's reports through the lobby callback interface
// and turns them into changes of the table model and calls of the QML root.
// The window itself is never shown; the QML pages are the member's lobby.

#include "qt_callbackwindow.h"
#include "zantableindex.h"

#include <QHash>
#include <QPointer>
#include <QRect>
#include <QString>

class QObject;
class TarrowGame;
class ZAN_LobbyComm;
class ZANMobileFriends;

class ZANMobileLobby : public QT_CallbackWindow<ZAN_LobbyCallback>
{
    Q_OBJECT

public:
    ZANMobileLobby();
    ~ZANMobileLobby() override;

    // ---- connection lifecycle
    virtual bool InitializeZANCommunications(const char* user, const char* password, unsigned int roomId,
                                             const char* host, unsigned short port);
    using QT_ClientWindow::InitializeZANCommunications;
    void StopZANCommunications() override;
    void InitializeLobby() override;
    void ReInitializeLobby() override;
    // Shut-down: saves the geometry, leaves every table with a game and,
    // when logged in, stops the connection and stays responsive for 3 s.
    void closeDownLobby();
    void Initialize();

    // ---- set-up by start-up
    QRect getScreenGeometry() const;
    void setBotsAvailable(bool available) { botsAvailable = available ? 1u : 0u; }
    bool getBotsAvailable() const { return botsAvailable != 0; }
    void setMinPlayersToStart(int count) { minPlayersToStart = count; }
    int getMinPlayersToStart() const { return minPlayersToStart; }
    void setMinPlayersToContinue(int count) { minPlayersToContinue = count; }
    int getMinPlayersToContinue() const { return minPlayersToContinue; }
    void setLobbyTables(ZANTableIndex* tables) { lobbyTables = tables; }
    void setMobileFriends(ZANMobileFriends* friends) { mobileFriends = friends; }
    // Guarded: at program end the engine frees the root before the lobby.
    void setQMLInterface(QObject* root) { qmlRoot = root; }
    QObject* qmlInterface() const { return qmlRoot; }
    void setMacid(QString text) { macId = text; }

    // Where the lobby servers are: the site's host, and the port the room
    // list stored when a room was chosen. A test may point the host elsewhere.
    QString getLobbyServerAddress() const;
    int getLobbyServerPort() const;
    void setLobbyServerAddress(const QString& host) { lobbyServerHost = host; }

    // The room's type word; 0 without a connection (which counts as moderated).
    unsigned int GetLobbyType() const;
    unsigned int getMyPermits() const;
    // The lobby protocol object; null as soon as communications stop.
    ZAN_LobbyComm* lobbyComm() const;
    ZAN_LobbyComm* connection() const { return lobbyComm(); }

    // A QML alert titled `title` whose text is `message`.
    void showAlertMessage(QString title, QString message);
    // Calls a root function of the QML window with text arguments; nothing
    // without a root.
    void callRoot(const char* function, const QVariantList& arguments = QVariantList());

    // ---- window events and message boxes
    void showMessageToUser(QTMessageType type, QString title, QString text) override;
    void Msg_Disconnect(const char* text, const char* title) override;
    void Msg_StartLobby() override;
    void Msg_LobbyInitialized() override;
    void Msg_ShowFlagMessageBox(const char* text, const char* title) override;
    // The flag message is a page of the QML window.
    void showFlagMessage(QString title, QString text) override;

    // ---- chat tracker of the window
    void returnToMain() override;
    bool currentlyChatting() override;
    void endChat(ChatIndexType key) override;
    ChatIndexType getCurrentChatWindowIndex() override;

    // ---- the client half of the callback interface, beyond the base's
    void UserEnter(uint32_t userId, char* nick, char* data, int length, uint32_t permits, uint16_t sortOrder,
                   uint16_t icon, uint16_t status, short node, uint32_t extra, int source, long date) override;

    // ---- the lobby half of the callback interface. The population, seat,
    // chat, menu and game reports reach the models and games with the lobby
    // page; until then the interface's empty defaults take them.
    // The server's two menus: each byte of the text one character.
    void NewMenuItem(char* text) override;
    void NewMenu2Item(char* text) override;
    void Msg_RequestFileTransfer(RequestFileTransferStruct* offer) override;

    // ---- state
    bool lobbyInitialized = false;
    // Guarded: at program end the table model may go first.
    QPointer<ZANTableIndex> lobbyTables;
    bool kibitzingAllowed = true;
    bool loggedIn = false;
    // The game object of each table where the local member plays or watches.
    QHash<int, TarrowGame*> zanGame;

public slots:
    void handleSlotStatus();
    bool isLobbyModerated() const;
    QString macID() const { return macId; }

private:
    ZANMobileFriends* mobileFriends = nullptr;
    int minPlayersToStart = 2;
    int minPlayersToContinue = 1;
    uint32_t botsAvailable = 0;
    int sortMethod = 0;
    QPointer<QObject> qmlRoot;
    QString macId;
    QString lobbyServerHost;
};
