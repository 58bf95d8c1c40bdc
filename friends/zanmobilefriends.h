#pragma once

// The friends window: it logs the member in to the friends server (login
// dialog, connection, web announcement with a bounded wait and a result
// word), owns the friends protocol object while connected, receives the
// friends server's reports through the friends callback interface and feeds
// the roster model and the QML root object. The window itself is never
// shown; only its login dialog and the window base's dialogs appear.

#include "friendslist.h"
#include "qt_callbackwindow.h"
#include "zan_callbacks.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include <initializer_list>

class QStackedWidget;
class ZAN_FriendsComm;
class networkConnect;

class ZANMobileFriends : public QT_CallbackWindow<ZAN_FriendsCallback>
{
    Q_OBJECT

public:
    // The friends server's port, and how long the login waits for the web
    // announcement's reply.
    static constexpr quint16 kFriendsServerPort = 1999;
    static constexpr int kLoginWaitMs = 40000;

    explicit ZANMobileFriends(QWidget* parent = nullptr);
    ~ZANMobileFriends() override;

    // ---- set-up by start-up
    void setQMLInterface(QObject* root);
    QObject* qmlInterface() const { return qmlRoot; }
    void setMacid(QString text) { machineIdText = text; }
    QString getFriendServerAddress() const { return serverHost; }
    quint16 getFriendServerPort() const { return serverPort; }
    bool isLoggedIn() const { return loggedIn; }
    // The friends protocol object; null as soon as communications stop.
    ZAN_FriendsComm* friendsComm() const;

    // Test seams: where the friends server and the web server are, and how
    // long the login waits. The program never calls them.
    void setServerEndpoint(QString host, quint16 port);
    void setWebBaseUrl(QUrl url);
    void setLoginWait(int ms) { loginWaitMs = ms; }

    // ---- the login road
    bool getUsernamePassword(bool unused);
    bool connectToServer(QString user, QString pass);
    QStringList initializeFriendsConnection(QString module, QString version, QString machineId);
    virtual bool InitializeZANCommunications(const char* user, const char* pass, uint32_t kind, const char* host,
                                             uint16_t port);
    using QT_ClientWindow::InitializeZANCommunications;
    void StopZANCommunications() override;
    void Initialize();
    void setMainLayout();

    // ---- messages and queued events
    void showMessageToUser(QTMessageType type, QString title, QString text) override;
    // Invokes a function of the QML root with variant arguments; nothing
    // without a root.
    void callRoot(const char* function, const QVariantList& arguments);

    // ---- the chat area of the widget window
    void returnToMain() override;
    bool currentlyChatting() override;
    void endChat(ChatIndexType key) override;
    ChatIndexType getCurrentChatWindowIndex() override;

    // ---- the client half of the callback interface (the others keep the
    // window base's behaviour)
    void InitializeLobby() override;
    void ReInitializeLobby() override;
    void Rcv_FriendStatus(uint32_t userId, uint16_t status, int source) override;
    void Rcv_FriendResetServer() override;
    void Rcv_SystemOptions(uint32_t mask, uint32_t values) override;
    // The protocol roles hand the disconnect's title first, its message second.
    void Msg_Disconnect(const char* title, const char* message) override;

    // ---- the friends half of the callback interface
    char* Get_PlayerNickFromId(uint32_t userId) override;
    // Chats and conferences reach the QML chat pages with them; until then
    // these reports change nothing.
    void Rcv_Chat2Convo(uint32_t, uint32_t, char*, uint32_t, uint16_t, uint16_t) override {}
    void Rcv_FriendGrantTalk2(uint32_t, char*, uint16_t, uint16_t, uint16_t) override {}
    void Rcv_Add2Convo(uint32_t, uint16_t, uint32_t, char*, uint32_t, uint16_t, uint16_t, long) override {}
    void Rcv_Friend_Chat(uint32_t, char, uint32_t, char*, char*, uint32_t, uint16_t, uint16_t, long) override {}
    void Rcv_LeaveChat(uint32_t, uint32_t, uint16_t, long) override {}
    void Rcv_ChatLen(uint32_t, char, uint32_t, uint32_t, long) override {}
    void Rcv_FriendAdd(uint32_t userId, char* nick, char* group, uint16_t status, uint32_t permits,
                       uint16_t sortOrder, uint16_t icon) override;
    void Rcv_FriendRemove(uint32_t userId) override;
    void Rcv_FriendBlock(uint32_t userId, char* nick, uint16_t status, uint32_t permits, uint16_t sortOrder,
                         uint16_t icon) override;
    void Rcv_FriendUnBlock(uint32_t userId) override;
    void Rcv_FriendIgnore(uint32_t userId, char* nick, uint16_t status, uint32_t permits, uint16_t sortOrder,
                          uint16_t icon) override;
    void Rcv_FriendUnIgnore(uint32_t userId) override;
    void Rcv_FriendGrantBroadcast(uint16_t kind, char* group) override;
    void Rcv_UserInfoForAdd(uint32_t, uint32_t, char*, uint32_t, uint16_t, uint16_t) override {}
    void Rcv_DeleteAllFriends() override { friendsModel.clearTree(ClearFriends); }
    void Rcv_DeleteAllBlocked() override { friendsModel.clearTree(ClearBlocked); }
    void Rcv_DeleteAllIgnored() override { friendsModel.clearTree(ClearIgnored); }
    void EverySecondTimerTick(uint64_t) override {}

    // ---- state
    QString username;
    QString password;
    friendsList friendsModel;
    networkConnect* webRequest = nullptr;
    bool disconnected = false;
    QString machineIdText;

public slots:
    QString loginToFriendsServer();
    void logout();
    QString getUsername();
    QString macID() { return machineIdText; }
    void setMyStatus(QString tmpString);
    void setMySystemOptions(QString tmpString, bool checked);
    void handleSlotStatus();

private:
    void writeOptionProperties(uint32_t options);
    // One site option changed by the member: sent, stored and reflected.
    void changeSystemOption(uint32_t bit, bool set);
    // Rebuilds the chat option bits of one option-button group from the
    // selected buttons of this window (bit by saved value).
    void applyChatOptionGroup(ZANOptionsButton* clicked, uint16_t mask, std::initializer_list<uint16_t> bitByValue);

    QPointer<QObject> qmlRoot;
    bool loggedIn = false;
    QString serverHost;
    quint16 serverPort = kFriendsServerPort;
    int loginWaitMs = kLoginWaitMs;
    QStackedWidget* stackedPages = nullptr;
    // The last nick handed to the protocol object; valid until the next look-up.
    QByteArray nickFromId;
};
