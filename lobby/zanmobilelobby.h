#pragma once

// The lobby window: it owns the connection to one lobby room while a room is
// entered, receives the room's reports through the lobby callback interface
// and turns them into changes of the table model and calls of the QML root.
// The window itself is never shown; the QML pages are the member's lobby.

#include "emoticonfinder.h"
#include "qt_clientwindow.h"
#include "tablegames.h"
#include "zantableindex.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class GameHost;
class QDialog;
class QMenu;
class QModelIndex;
class QObject;
class QTreeWidgetItem;
class TarrowGame;
struct LobbyWidgetWindow;
class ZAN_LobbyComm;
class ZANMobileFriends;

class ZANMobileLobby : public QT_ClientWindow, public ZAN_LobbyCallback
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
    // Connects through the widget window's login: Initialize, then
    // connectToServer. Nothing in the program calls it.
    bool startConnection();

    // The room connection while one runs; null as soon as communications
    // stop. Everything that sends asks here and sends nothing on null.
    ZAN_LobbyComm* lobbyComm() const;
    // How many invisible-entry questions the member has answered: the time
    // a question stood open is the member's, not the room's.
    int entryQuestionsAnswered() const { return m_entryQuestionsAnswered; }
    // Which connection this is: a new one counts up, though its object may
    // take the address of the one it replaced.
    quint64 connectionSerial() const { return m_connectionSerial; }

    // ---- games of the tables
    // The owner of the tables' games: everybody asks it for a table's game,
    // and everything the room sends for a game reaches it through it.
    TableGames& tableGames() { return zanGame; }
    const TableGames& tableGames() const { return zanGame; }
    // Registers `game` for `table` (its tableNumber and host set); a game the
    // table held before is let go: its chat lines cleared, and the game
    // stopped and deleted once what was queued for it has reached it.
    void setGamePointer(int table, TarrowGame* game);
    // The table's page was closed: its chat lines go at once; the game stays
    // registered, detached (its sound released, tableNumber 0) once what
    // was queued for it has reached it.
    void clearGamePointer(int table);
    // The hit test of a mouse action at (x, y) of the table's canvas: every
    // hot spot of the table's game that holds the point fires; nothing
    // without a game.
    void checkHotSpot(int x, int y, int table);
    // The host every game of this lobby uses, set by start-up (null: games
    // keep the default host). Not owned; games already registered or let go
    // are moved to the new host.
    void setGameHost(GameHost* host) { zanGame.setHost(host); }
    GameHost* gameHost() const { return zanGame.host(); }
    // Makes a table's game object from the room's game parameters; start-up
    // leaves the module's entry point, a test gives its own recording game.
    using GameFactory = TableGames::Factory;
    void setGameFactory(GameFactory factory) { zanGame.setFactory(std::move(factory)); }
    // Opens the table's game page for its game: the page index QML gave, 0
    // when it made none.
    int invokeGame(int table);
    // The lobby's side of somebody leaving a table; true when the member's
    // page of the table closed.
    bool removeUserFromTable(int table, int userId);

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
    int getSortMethod() const { return sortMethod; }
    void setSortMethod(int method) { sortMethod = method; }
    void initializeSortMethod();
    // The population's moderated grouping, and the moderate menu's text.
    void setPopListModerated(bool on);

    // Where the lobby servers are: the site's host, and the port the room
    // list stored when a room was chosen. A test may point the host elsewhere.
    QString getLobbyServerAddress() const;
    int getLobbyServerPort() const;
    void setLobbyServerAddress(const QString& host) { lobbyServerHost = host; }

    // The room's type word; 0 without a connection (which counts as moderated).
    unsigned int GetLobbyType() const;
    unsigned int getMyPermits() const;
    ZAN_LobbyComm* connection() const { return lobbyComm(); }

    // A QML alert titled `title` whose text is `message`.
    void showAlertMessage(QString title, QString message);
    // Calls a root function of the QML window with text arguments; nothing
    // without a root.
    void callRoot(const char* function, const QVariantList& arguments = QVariantList());

    // ---- game dialogs (zanmobilelobby_dialogs.cpp): a game's request, with
    // its table in front, becomes calls of root functions of the QML window.
    void showGameOptions(int table, QString type, int* values, QString* labels);
    void setGameSize(int table, int width, int height);
    void setupSpadesDialog(int table, QStringList bidFormats, QStringList bidDescriptions, bool hideBidFormat,
                           int bidFormat, bool hidePlayFormat, QStringList playFormats, QStringList playDescriptions,
                           QStringList winningScores, int winningScore, bool hideWinning, QStringList losingScores,
                           int losingScore, bool hideLosing, QStringList bagChoices, int bagCount, int bagPenalty,
                           bool hideBags, QStringList handLimits, int handLimit, bool hideHandLimit,
                           QStringList handLimitIncs, int handLimitInc, bool allowNil, bool allowBlindNil,
                           bool disableBots, bool allowTram, bool hideTram, bool allowCutthroat, bool hideCutthroat);
    void setUpEuchreDialog(int table, QStringList winning, int* values);
    void setupCanastaDialog(int table, int* values);
    void setupGinRummyDialog(int table, bool enableTeamPlay, bool fullOklahoma, bool ginAdvertise,
                             QStringList ginPoints, QStringList ginUndercuts, QStringList ginEndGame,
                             QStringList ginEndHand, QStringList ginDeadwood, QList<int> indexes);
    void setupPinochleDialog(int table, QStringList winning, QStringList limits, int a, bool b, int c, bool d, bool e,
                             bool f, bool g, bool h);
    void setupPinochleBidDialog(int table, QString message, QStringList bids, bool isBidPass, int minimum,
                                int maximum);
    void setupPinochlePickTrumpDialog(int table, QList<int> values);
    void setupPinochleStallDlg(int table);
    void setupTruthOrDareDialog(int table);
    void setupTwistedMirrorsDialog(int table);
    void showSpadesHandHistory(int table, QString team1, QString team2, int count, QHash<int, QStringList> rows);
    void showCanastaResults(int table, QString title1, QString body1, QString title2, QString body2,
                            QString button);
    void closeSpadesDialog(int table);
    void closeGinRummyDialog(int table);
    void closePinochleDialog(int table);
    void closePinochleBiddingDialog(int table);
    void closePachisiDialog(int table);
    void closeCanastaDialog(int table);

    // ---- window events and message boxes
    void showMessageToUser(QTMessageType type, QString title, QString text) override;
    void Msg_Disconnect(const char* text, const char* title) override;
    void Msg_StartLobby() override;
    void Msg_LobbyInitialized() override;
    void Msg_ShowFlagMessageBox(const char* text, const char* title) override;
    // The flag message is a page of the QML window.
    void showFlagMessage(QString title, QString text) override;
    // A message from the server (a ping answer, a gag, a refused line, a
    // moderator's words): a modal box of one OK button with the text as
    // plain text, once the boxes of the messages before it have closed.
    void showServerMessage(const QString& text);
    // A boot vote at a table, shown after the poll that brought it, as the
    // server's messages are: the notice of another member's vote (none when
    // empty), then the question (none when empty), whose answer about the
    // seat goes to the room of this connection once given.
    void showBootVote(int table, int seat, const QString& notice, const QString& question);

    // ---- chat tracker of the window
    void returnToMain() override;
    bool currentlyChatting() override;
    void endChat(ChatIndexType key) override;
    ChatIndexType getCurrentChatWindowIndex() override;

    // ---- the client half of the callback interface, beyond the base's
    void Rcv_FriendStatus(uint32_t userId, uint16_t status, int source) override;
    void Rcv_FriendResetServer() override;
    void Rcv_UserReconnected(uint32_t userId, long date) override;
    void Rcv_SetPlayerLevel(char* nick, uint32_t userId, uint32_t permits, uint16_t sortOrder, uint16_t icon,
                            uint16_t value3) override;
    // Not part of the callback interface: the friends-list shape of ignoring.
    virtual void Rcv_FriendIgnore(uint32_t userId, char* nick, uint16_t status, uint32_t permits,
                                  uint16_t sortOrder, uint16_t icon);
    virtual void Rcv_FriendUnIgnore(uint32_t userId);

    // One seat of a member's entry report: its table, the seat byte (bits
    // 0-4 the seat, 0x20 seated, 0x40 ready), the seat and whether it counts
    // as ready, and the seat's player-info value.
    struct EntrySeat
    {
        int table = 0;
        int seatByte = 0;
        int seat = 0;
        bool thumbsUp = false;
        short info = 0;
        bool operator==(const EntrySeat& o) const
        {
            return table == o.table && seatByte == o.seatByte && seat == o.seat && thumbsUp == o.thumbsUp
                   && info == o.info;
        }
    };
    // The entries of an entry report's table data, read in whole 4-byte
    // entries only: a length that is no multiple of 4 never reads past it.
    static QList<EntrySeat> readEntryTables(const char* data, int length);
    void UserEnter(uint32_t userId, char* nick, char* data, int length, uint32_t permits, uint16_t sortOrder,
                   uint16_t icon, uint16_t status, short node, uint32_t extra, int source, long date) override;

    // ---- the population, through the table model (each forwards one call
    // with its arguments and result)
    void updatePlayerStatus_Level(int userId, unsigned short status);
    void updatePlayerStatus_Level(int userId, char* nick, unsigned int permits, unsigned short sortOrder, short icon);
    bool addToLobbyList(PlayerItem player);
    void addToFriendsList(PlayerItem player);
    void removeFromFriendsList(int userId);
    void addToBlockedList(PlayerItem player);
    void removeFromBlockedList(int userId);
    void addToIgnoreList(PlayerItem player);
    void removeFromIgnoreList(int userId);
    void removeFromLobby(unsigned long userId);
    void updateModeratedNode(unsigned long userId, short node);
    bool isModerating(unsigned long userId) const;
    QString getLobbyPlayerNamebyUserid(unsigned long userId) const;
    unsigned short getPlayerIcon(unsigned long userId) const;
    void updateRatings(unsigned long userId, int a, int b, int c, int d, int e, int f, int g, int h);
    void updateRanking(unsigned long userId, int ranking);
    int getPlayerRatings(unsigned long userId, int* a, int* b, int* c, int* d, int* e, int* f) const;
    int getPlayerRanking(unsigned long userId) const;
    unsigned short getPlayerSortOrder(unsigned long userId) const;
    unsigned int getPlayerPermits(unsigned long userId) const;
    void markAllOffline();
    void userReconnect(unsigned int userId, long date);

    // ---- tables and seats, through the table model (forwarders)
    void setupTableIndex(int mode, int count);
    void updateTableInfo(unsigned long userId, int table, int position, bool thumbsUp);
    void setTableActive(int table, bool active);
    bool tableActive(int table) const;
    void userEntersTable(unsigned long userId, int table, int position);
    void playerMovedAtTable(int table, unsigned int id1, int a, unsigned int id2, int b);
    // The local member's seat options at a table (a game's SetOptions), and
    // a member's seat options there (its GetOptions).
    void setOptions(int table, unsigned short mask, unsigned short bits);
    void updatePlayerInfo(int user, uint16_t table, int seat, int options);
    int GetOptions(int table, unsigned long userId) const;

    // ---- the server's menus, through the table model (forwarders)
    void setupMenu1(QString line);
    void setupMenu2(QString line);
    QString getMenu1Name() const;
    QString getMenu2Name() const;
    QString getRemoveFriendsMenuName() const;

    // ---- seats, tables and their games (zanmobilelobby_tables.cpp)
    void Rcv_SitAtTable(uint32_t userId, uint16_t table, uint16_t position) override;
    void Rcv_ThumbsUpAtTable(uint32_t userId, uint16_t table, uint16_t seat) override;
    void Rcv_StartGameAtTable(uint32_t userId, uint16_t table, char position) override;
    void Rcv_UnsitAtTable(uint32_t userId, uint16_t table) override;
    void Rcv_OptionsChanged(int user, uint16_t table, int seat, int options) override;
    void Rcv_PlayerTableBoot(uint32_t from, uint16_t table, char seat, int flag1, int flag2) override;
    void Rcv_HereAreRandomNumbers(uint32_t table, uint32_t a, uint16_t count, uint32_t* numbers,
                                  uint32_t b) override;
    void Rcv_OnDatabaseCalled(uint32_t table, char* text, int a, int b, char** results) override;
    void Rcv_SetChair(uint16_t table, int seat, int value) override;
    void Rcv_PlayerMovedAtTable(uint16_t table, uint32_t id1, int a, uint32_t id2, int b) override;
    void Rcv_TableGag(uint32_t table, uint16_t flag) override;
    void CheckForTableTimeouts() override;

    // ---- the lobby half of the callback interface: the population, seat,
    // chat, menu and game reports, passed on to the models and the games.
    void UserExit(uint32_t userId, char* nick, long date) override;
    void Rcv_SetPlayerRating(uint32_t userId, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f,
                             long g) override;
    void Rcv_SetPlayerRanking(uint32_t userId, uint32_t ranking) override;
    // Game traffic reaches the table's game through its owner, in arrival
    // order with the seat reports: a box the game opens never runs inside
    // the poll.
    void Rcv_GameMsg(uint16_t table, int from, int msgId, int value, char* data, int length) override;
    void Rcv_RestoreMatch(uint16_t table, int count, uint32_t* ids, int b, int c, char* data, int length) override;
    void Rcv_MatchQuery(uint16_t table, uint32_t value, int count, uint32_t* ids) override;
    // A sound a member sent to a table: played by the table's game, if any.
    void Rcv_Add_New_Table_Sound(uint16_t table, uint32_t senderId, char* nick, char* label, uint32_t sound,
                                 uint16_t icon, long date) override;
    void Rcv_MoveTreeNode(uint32_t userId, short node, int) override;
    void Rcv_FriendAdd(uint32_t userId, char* nick, char* group, uint16_t status, uint32_t permits, uint16_t sortOrder,
                       uint16_t icon) override;
    void Rcv_FriendRemove(uint32_t userId) override;
    void Rcv_FriendBlock(uint32_t userId, char* nick, uint16_t status, uint32_t permits, uint16_t sortOrder,
                         uint16_t icon) override;
    void Rcv_FriendUnBlock(uint32_t userId) override;
    void Rcv_FriendIgnoreOrUnignore(uint32_t userId, int ignored) override;
    void Rcv_SetLobbyType(uint32_t type) override;
    bool CanIMoveModeratedNode(uint32_t userId, int node, uint32_t myId) override;
    // The server's two menus: each byte of the text one character.
    void NewMenuItem(char* text) override;
    void NewMenu2Item(char* text) override;
    void Msg_RequestFileTransfer(RequestFileTransferStruct* offer) override;

    // ---- chat (zanmobilelobby_chat.cpp)
    void Rcv_AddNewChat(uint32_t id, char* nick, char* text, uint32_t fontKey, uint16_t icon, long date) override;
    void Rcv_Add_New_Table_Chat(uint16_t table, uint32_t id, char* nick, char* text, uint32_t fontKey,
                                uint16_t icon, long date) override;
    bool IsMyModeratedChatAllowed() override;
    void Rcv_SetChatOptions(uint32_t fontKey, uint16_t options) override;
    // Formats, stores and (once the room is initialised) shows one lobby line.
    void addtoLobbyChatList(unsigned long id, const char* nick, QString text, unsigned int fontKey, short icon, long date,
                            bool notice);
    // Formats, stores and shows one table line on the table's game page.
    void addToTableChat(int table, unsigned long id, QString nick, QString text, unsigned int fontKey,
                        unsigned short icon, long date, bool notice);
    // The display text of a chat line: the member's text escaped piece by
    // piece around the emoticon pictures (when the options show them), so
    // those pictures are the only markup a line can carry.
    QString chatDisplayText(const QString& text) const;
    bool isAskingOrModerating(unsigned long userId) const;
    // The current chat point size times 20, as the options last set it.
    int chatFontSize() const { return m_chatFontSize; }

    // The chat option words as the options page reads and writes them.
    int getFontSizeByIndex(int index) const;
    QString getFontNamebyIndex(int index) const;
    QString getFontStylebyIndex(int index) const;
    int getCurrentFontSize() const;
    int getCurrentFontNameIndex() const;
    int getCurrentFontStyleIndex() const;
    bool getCurrentFontBold() const;
    bool getCurrentFontItalic() const;
    QString getCurrentFontColor() const;
    int getTimeStampOption() const;
    bool getShowEmoticons() const;
    bool getShockClickableURLS() const;
    bool getExitEntries() const;
    bool getTableExitEntries() const;
    bool getShowPlayerFonts() const;
    bool getShowPlayerColors() const;
    void setCurrentFont(int sizeIndex, int nameIndex, int styleIndex, QString colour);
    void setTimeStamp(int option);
    void setChatOptions(bool emoticons, bool clickableURLs, bool exitEntries, bool tableExitEntries);
    void setCustomPlayers(bool colours, bool fonts);

    // ---- state
    bool lobbyInitialized = false;
    // Guarded: at program end the table model may go first.
    QPointer<ZANTableIndex> lobbyTables;
    bool kibitzingAllowed = true;
    bool loggedIn = false;
    // Per table, the position each user announced before the game existed.
    QHash<int, QHash<unsigned long, int>> pendingStarts;
    // The page index of each table's game page.
    QHash<int, int> LookupTableIndex;

    // The window's own events beyond the base's: the room entry that follows
    // the room information, and the boxes of a boot vote.
    enum LobbyEvent { EnterRoomEvent = 1520, BootVoteEvent = 1522 };

    // Saves the member's credentials for the next room login.
    void updateCredentials(QString name, QString password);
    // Calls the root's test function; nothing in the program calls it.
    void testQMLInterface();
    void setOnlineStatusforTree() {}

public slots:
    void handleSlotStatus();
    // A Yes/No/Cancel question; the standard button pressed, Cancel when the
    // box was closed any other way.
    int promptYesNoCancel(QString title, QString text);
    // Leaving a table from a game: the seat menu's leave.
    void exitGame(int table);
    // True on a screen whose long side is at least 1.4 times its short side.
    bool phoneSizeDisplay() const;
    bool isLobbyModerated() const;
    QString macID() const { return macId; }
    // The table options page of a table; the dialogs' answers.
    void showTableOptions(int tblNumber);
    void resolveSpadesDialog(int Table, QString gName, int mode);
    void settleTruthOrDateDialog(int tblNumber, int choice);
    void settleTwistedMirrorsDialog(int tblNumber, int choice);
    void returnFromCanastaResults(int tableNumber);

    // ---- the widget window (zanlobbywidgets*.cpp). The member's lobby is the
    // QML page; these widgets exist once setMainLayout and GenerateMenus have
    // made them, and every operation below may be called at any time, after
    // communications stopped included: it then does what it can, or nothing.
public:
    // The point size of every styled widget on a screen that wide.
    static int basePointSizeFor(int screenWidth);
    // The bit of the system option word behind a site option button (value 0-5).
    static uint32_t siteOptionBit(int buttonValue);
    int basePointSize = 0;
    void setMainLayout();
    void createMenuGroupBox();
    void createMainBox();
    void createReturnLabelBox();
    void createOnlineStatusBox();
    void createSiteOptionsBox();
    void createFontOptionsBox();
    void createChatOptionsBox();
    void createTimestampOptionsBox();
    void createCustomFontsAndColors();
    void GenerateMenus();
    void updateMenus();
    void resizeWindow() override;
    // The page the stack shows (0 friends, 1 settings); -1 before the layout.
    int widgetPage() const;
    bool getUsernamePassword(bool ignoreAutoLogin);
    bool connectToServer();
    void getUserChoiceDialog(QTreeWidgetItem* item);
    int promptAreYouSure(QString title, QString text);
    QString getGroupNameDialog(QString prompt, QString preset);
    QString getInputText(QString title);
    QString getPlayerName();
    void toggleAddPlayersButton();
    void setSampleFont() override;
    void addFriend(QString name, QString group);
    void saveFriendsList();
    // The widgets, made on first use.
    LobbyWidgetWindow& widgetWindow();
    WidgetWindowParts widgetParts() const override;
    bool widgetLoggedIn() const override { return loggedIn; }
    QGroupBox* widgetStatusLineBox() override;
    QGroupBox* widgetEntryBox() override;
    // What the friends tree's context menu offered last, and a way for a test
    // to see a menu instead of running it.
    QStringList lastPopupEntries;
    std::function<void(QMenu&)> popupMenuHook;

public slots:
    void doPopupMenu(const QPoint& pos);
    void handleStatus();
    void handleOptions();
    void returnMain();
    void postUnderConstruction();
    void sortAscending();
    void sortDescending();
    void setOnlineFriends();
    bool relogin();
    void logout();
    void startFriends();
    void friendsTreeClick(QTreeWidgetItem* item);
    void chatTreeClick(QTreeWidgetItem* item);
    void addNewBlocked();
    void addNewIgnored();
    void removeAllFriends();
    void removeAllBlocked();
    void removeAllIgnored();
    void removeFromFriends();
    void whereIsFriend();
    void talkToFriend();
    void toggleBlockFriend();
    void toggleIgnoreFriend();
    void addPlayerToChat();
    void removeGroup();
    void broadcastToGroup();
    void findItems();
    void sendEnteredChat();
    void addNewFriend();
    void broadcastToAllFriends();
    void broadcastToEveryone();
    void importFriendsList();
    void exportFriendsList();

protected:

private:
    struct LobbyWidgetWindowDeleter
    {
        void operator()(LobbyWidgetWindow* window) const;
    };
    std::unique_ptr<LobbyWidgetWindow, LobbyWidgetWindowDeleter> m_widgets;
    uint32_t widgetPermits() const;
    void loginOnlyMenu();
    void handleOptionButton(ZANOptionsButton* button);
    void openChatOrChoice(QTTreeWidget& tree, QTreeWidgetItem* item);
    QString askForName(const QString& labelText, const QString& rowText);
    void popupMenu(QMenu& menu, const QPoint& at);

protected:
    // The lobby's own queued events; every other goes to the base.
    bool event(QEvent* event) override;

private:
    // Both chat option words to the server, twice, as the server expects.
    void sendChatOptionPair();
    // The room entry, from a queued event: the invisible-entry question is
    // never asked inside the poll, and the connection it was meant for must
    // still be the one running.
    void enterRoom(quint64 connectionSerial);
    // The boxes of a boot vote, from a queued event.
    void askBootVote(quint64 connectionSerial, int table, int seat, const QString& notice, const QString& question);
    // Makes, registers and opens the table's game and starts it, letting go
    // of a detached one first; null when no game could be made.
    TarrowGame* openGame(int table, int seat);
    // Tells a new watcher's game who is at the table.
    void tellOccupants(int table);
    // Drops the user's start announcements: those for one table, or all of
    // them (table 0).
    void forgetStarts(unsigned long userId, int table = 0);

    // The game object of each table where the local member plays or watches.
    TableGames zanGame;
    // Counts connections made, so a queued room entry knows its own.
    quint64 m_connectionSerial = 0;
    int m_entryQuestionsAnswered = 0;
    // The server's messages waiting for their box, oldest first, and
    // whether one stands open.
    QStringList m_serverMessages;
    bool m_showingServerMessage = false;
    ZANMobileFriends* mobileFriends = nullptr;
    int minPlayersToStart = 2;
    int minPlayersToContinue = 1;
    uint32_t botsAvailable = 0;
    int sortMethod = 0;
    QPointer<QObject> qmlRoot;
    QString macId;
    QString lobbyServerHost;
    int m_chatFontSize = 180;
    // The window's emoticon codes, indexed for the chat text pass.
    mutable EmoticonFinder m_emoticons;
};
