#pragma once

// The friends window: it logs the member in to the friends server (login
// dialog, connection, web announcement with a bounded wait and a result
// word), owns the friends protocol object while connected, receives the
// friends server's reports through the friends callback interface and feeds
// the roster model and the QML root object. The window itself is never
// shown; only its login dialog and the window base's dialogs appear.

#include "friendslist.h"
#include "qt_clientwindow.h"
#include "zan_callbacks.h"

#include <QAction>
#include <QByteArray>
#include <QHash>
#include <QModelIndex>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include <functional>
#include <initializer_list>

class QAction;
class QGroupBox;
class QListWidget;
class QMenu;
class QStackedWidget;
class QTreeWidgetItem;
class ZAN_FriendsComm;
class networkConnect;

class ZANMobileFriends : public QT_ClientWindow, public ZAN_FriendsCallback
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
    // Invokes a function of the QML root with variant arguments and gives
    // its answer; an invalid value without a root or without the function.
    QVariant callRoot(const char* function, const QVariantList& arguments);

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
    void Send_Convo2Chat(int conversationId, int userId) override;

    // ---- the friends half of the callback interface
    char* Get_PlayerNickFromId(uint32_t userId) override;
    void Rcv_Chat2Convo(uint32_t oldChatId, uint32_t conversationId, char* nick, uint32_t extra, uint16_t sortOrder,
                        uint16_t icon) override;
    void Rcv_FriendGrantTalk2(uint32_t userId, char* nick, uint16_t status, uint16_t sortOrder,
                              uint16_t icon) override;
    void Rcv_Add2Convo(uint32_t conversationId, uint16_t kind, uint32_t userId, char* nick, uint32_t extra,
                       uint16_t sortOrder, uint16_t icon, long date) override;
    void Rcv_Friend_Chat(uint32_t chatId, char kind, uint32_t senderId, char* nick, char* text, uint32_t fontKey,
                         uint16_t sortOrder, uint16_t icon, long date) override;
    void Rcv_LeaveChat(uint32_t userId, uint32_t destination, uint16_t addressType, long date) override;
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

    // Where the two chat sounds go; the program plays them on a media player
    // made at the first sound. Tests put a recorder here.
    void setSoundPlayer(std::function<void(const QUrl&)> player) { soundPlayer = std::move(player); }

    // One received chat line as the chat pages show it (rich text).
    QString renderChatLine(QString player, short icon, uint32_t fontKey, long stamp, QString chat,
                           bool enterExit) const;
    // The display text of a received line: the sender's text as plain
    // text, with the emoticon walk's pictures as the only markup.
    QString chatDisplayText(const QString& text) const;
    // The own values handed to QML with every chat page call.
    QVariantList ownChatValues() const;


    // ---- the widget window: pages, menu bar, roster dialogs and prompts.
    // Built at the first login and kept: the window is never shown, and a
    // rebuild would free buttons that lists and connections still hold.

    // Values of the widget window's request queue; nothing fills it yet.
    enum QueuedRequests : quint32 { QueuedNone = 0 };

    // The point size of the window's styled widgets for an available screen
    // width: finer on wider screens.
    static int pointSizeForWidth(int availableWidth);

    void createMenuGroupBox();
    void createMainBox();
    void createReturnLabelBox();
    void createOnlineStatusBox();
    void createSiteOptionsBox();
    void createFontOptionsBox();
    void createChatOptionsBox();
    void createTimestampOptionsBox();
    void createCustomFontsAndColors();
    void resizeWindow() override;
    void GenerateMenus();
    void setSampleFont() override;
    void getUserChoiceDialog(QTreeWidgetItem* item);
    int promptAreYouSure(QString title, QString text);
    void setOnlineStatusforTree() {}
    void addQueuedData(const QString& text) { queuedData.append(text); }
    QString getNextQueuedData() { return queuedData.isEmpty() ? QString() : queuedData.takeFirst(); }
    void addQueuedRequest(QueuedRequests request) { queuedRequests.append(request); }
    QueuedRequests getNextRequest() { return queuedRequests.isEmpty() ? QueuedNone : queuedRequests.takeFirst(); }
    void addFriend(QString group, QString name);
    QString getPlayerName(QString title);
    QString getInputText(QString title, QString defaultText, bool singleLine);
    QString getGroupNameDialog(QString prompt, QString group);
    void Rcv_SetChatOptions(uint32_t fontWord, uint16_t options) override;

    // What the pages hold, for the window's own code and its tests.
    struct WidgetPages
    {
        QStackedWidget* stack = nullptr;
        QGroupBox* menuBox = nullptr;
        QGroupBox* statusLineBox = nullptr;
        QGroupBox* mainBox = nullptr;
        QGroupBox* entryBox = nullptr;
        QGroupBox* rosterButtonsBox = nullptr;
        QGroupBox* returnBox = nullptr;
        QGroupBox* onlineStatusBox = nullptr;
        QGroupBox* siteOptionsBox = nullptr;
        QGroupBox* fontOptionsBox = nullptr;
        QGroupBox* showInChatBox = nullptr;
        QGroupBox* timestampsBox = nullptr;
        QGroupBox* customFontsBox = nullptr;
        // "See Chats", "Edit Friends", "Settings", "Login", "Logout".
        ZANPushButton* topButtons[5] = {};
        // Column 0 add friend, block, ignore; column 1 the three remove-alls.
        ZANPushButton* rosterButtons[6] = {};
        ZANOptionsButton* statusButtons[4] = {};
        ZANOptionsButton* siteOptionButtons[5] = {};
        ZANOptionsButton* showInChatButtons[4] = {};
        ZANOptionsButton* timestampButtons[3] = {};
        ZANOptionsButton* customFontButtons[2] = {};
        QListWidget* sizeList = nullptr;
        QListWidget* fontList = nullptr;
        QListWidget* styleList = nullptr;
        QPushButton* pickColorButton = nullptr;
    };
    const WidgetPages& widgetPages() const { return pages; }
    WidgetWindowParts widgetParts() const override;
    bool widgetLoggedIn() const override { return loggedIn; }
    QGroupBox* widgetStatusLineBox() override { return pages.statusLineBox; }
    QGroupBox* widgetEntryBox() override { return pages.entryBox; }

    // The menu bar's actions; null until the menus that hold them are built.
    struct MenuActions
    {
        QPointer<QAction> whereIs, remove, talk, addFriend, deleteGroup;
        QPointer<QAction> broadcastFriends, broadcastGroup, broadcastEveryone;
        QPointer<QAction> logout, login, exit, about;
        QPointer<QAction> status[4];
        QPointer<QAction> options[5];
        // Declared for the sort and bold-font choices; nothing builds them.
        QPointer<QAction> sortAscending, sortDescending, sortMode, boldFont;
    };
    const MenuActions& menuActions() const { return actions; }

    int widgetPointSize = 0;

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

    // ---- private chat
    // A chat or conference id is the wire's 32 bits, unsigned, everywhere:
    // as a signed number an id of 2^31 or more names another chat.
    void sendChat(QString chat, uint chatID1, int chatID2);
    void sendEnteredChat();
    // The chat page names its chat by its two key numbers.
    void endChat(uint chatID1, int chatID2);
    void addPlayerToChat();
    void requestBroadcastToAllFriends();
    void requestBroadcastToAGroup(QString gName);
    void requestBroadcastToEveryone();
    bool addNewChat(uint chatIndex1, int chatIndex2, ulong playerID, QString Player, int playerStatus,
                    int playerSortOrder, short Icon, uint FontKey, qlonglong Stamp, QString Chat, bool enterExit);
    void addNewChatWindow(uint chatIndex1, int chatIndex2, ulong playerID, QString playerName, int playerStatus,
                          int playerSortOrder, int playerIcon);
    void addUserToChat(uint chatIndex1, int chatIndex2, ulong playerID, QString playerName, int playerStatus,
                       int playerSortOrder, int playerIcon, qlonglong tStamp);


    // ---- the widget window's controls
    bool relogin();
    void handleStatus();
    void handleOptions();
    void updateMenus();
    void findItems();
    void sortAscending() {}
    void sortDescending() {}
    void friendsTreeClick(QTreeWidgetItem*) {}
    void chatTreeClick(QTreeWidgetItem* item);
    void addNewFriend() {}
    void addNewBlocked();
    void addNewIgnored();
    void removeAllFriends();
    void removeAllBlocked();
    void removeAllIgnored();
    void setOnlineFriends();
    void toggleAddPlayersButton();
    void whereIsFriend();
    void talkToFriend();
    void removeFromFriends();
    void toggleBlockFriend();
    void toggleIgnoreFriend();
    void removeGroup();
    void broadcastToGroup();
    void broadcastToAllFriends();
    void broadcastToEveryone();
    void doPopupMenu(const QPoint& point);
    void postUnderConstruction();
    void saveFriendsList() {}
    void importFriendsList() {}
    void exportFriendsList() {}

protected:
    // The friends connection's permission word; 0 without a connection.
    virtual uint32_t friendsPermits() const;
    // The chat words are the server's: they change only when they reach it.
    bool changeChatStyle(uint32_t fontWord, uint16_t options) override;
    void chatStyleKept() override { selectChatOptionRows(); }

private:
    // Writes the option properties of the bits in mask, each from values.
    void writeOptionProperties(uint32_t mask, uint32_t values);
    // Whether a request needing the server's own permission bit would go
    // out now (a connection with the bit granted).
    bool canSendOwnRequests() const;
    void playSound(const char* url);
    // One site option changed by the member: sent, stored and reflected.
    void changeSystemOption(uint32_t bit, bool set);
    // The widget window's helpers.
    void buildWidgetPages();
    void resetPageState();
    void clearMenus();
    void addLoginOnlyMenu();
    bool sendOwnSystemOption(uint32_t mask, bool set);
    void applyStatusChoice(uint16_t status);
    void refreshOptionButtons();
    void refreshStatusChecks(uint32_t status);
    void selectChatOptionRows();
    QMenu* newMenu(const QString& title);

    QPointer<QObject> qmlRoot;
    bool loggedIn = false;
    QString serverHost;
    quint16 serverPort = kFriendsServerPort;
    int loginWaitMs = kLoginWaitMs;
    QStackedWidget* stackedPages = nullptr;
    WidgetPages pages;
    MenuActions actions;
    // The menus of the menu bar; replaced ones go once no handler runs in them.
    QList<QPointer<QMenu>> ownMenus;
    QStringList queuedData;
    QList<QueuedRequests> queuedRequests;
    // The last nick handed to the protocol object; valid until the next look-up.
    QByteArray nickFromId;
    // The members the chat pages were given, by user id: a member who is no
    // friend is named by what his chat told of him when he leaves it.
    QHash<uint32_t, QString> chatMembers;
    void noteChatMember(ulong userId, const QString& name);
    // Set while the login road waits on the servers: a second road then
    // would start a connection under the first one's wait.
    bool loginWaiting = false;
    std::function<void(const QUrl&)> soundPlayer;
    QObject* mediaPlayer = nullptr;
};
