#pragma once

// The table model: the QML list of the room's tables and, at the same time,
// the object through which the QML pages reach the whole lobby side (login,
// seats, chat, menus, friend requests). It holds the lobby's list models by
// value; start-up exposes them to QML by address.

#include "chatlists.h"
#include "emoticonpicker.h"
#include "handhistory.h"
#include "linecommands.h"
#include "lobbymenus.h"
#include "populationlist.h"
#include "table.h"

#include <QAbstractListModel>

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>
#include <QPair>
#include <QSet>

class TarrowGame;
class ZANMobileFriends;
class ZANMobileLobby;

class ZANTableIndex : public QAbstractListModel
{
    Q_OBJECT

public:
    enum TableRoles { IdRole = Qt::UserRole + 1, TableNumberRole };

    explicit ZANTableIndex(int playersPerTable);
    ~ZANTableIndex() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    void connectMobileLobby(ZANMobileLobby* lobby);
    void connectFriendsList(ZANMobileFriends* friends);

    // The member models that start-up exposes to QML.
    populationList& population() { return m_population; }
    lobbyChatList& lobbyChat() { return m_lobbyChat; }
    handHistory& hands() { return m_handHistory; }
    iconGrid& emoticonGrid() { return m_iconGrid; }
    iconTab& emoticonTabs() { return m_iconTab; }
    tableChatList& tableChat() { return m_tableChat; }
    showMenu& menu1() { return m_menus[0]; }
    showMenu& menu2() { return m_menus[1]; }
    showMenu& friendsMenu() { return m_menus[2]; }

    // How long entering a room may wait for the room to take the member in.
    static constexpr int kRoomEntryWaitMs = 60000;
    void setRoomEntryWait(int ms) { m_roomEntryWaitMs = ms; }

    const Table* table(int tableNumber) const;
    Table* table(int tableNumber);

    // The table's watchers by seat, each with minus its seat number.
    QList<QPair<unsigned long, int>> kibbersAtTable(int table) const;
    // A boot vote or request about a seat of a table where the member sits.
    void Do_PlayerTableBoot(int table, unsigned long from, char seat, bool agree, bool request);

public slots:
    // ---- tables
    int maxNumTables() const { return m_maxNumTables; }
    void setupTableIndex(int mode, int numtables = 0);
    void updateMaxNumTables(int val);
    void updateModel();
    // Tells the views that one table's cell changed (nothing for a table the
    // room does not have).
    void tableChanged(int tableNumber);
    void clearAllTables();
    void setNumSeats(int seats);
    int numSeats() const { return m_playersPerTable; }
    bool inLobby(unsigned long userId) const;
    QList<QString> getPlayerListAtTable(int tableNum) const;
    QList<unsigned short> getOptionsListAtTable(int tableNum) const;
    // What QML shows as "Status for <name>": ratings, ladder rank and the
    // tables where the member sits, plays or watches.
    QString generateTableList(QString uname);
    void reset();
    // The seat menu's choice (table, seat, thumbs-up): sits, watches, takes
    // over a computer player, leaves or says "Start", or tells the member
    // why not. Nothing changes here; the server's echo changes the table.
    void cppSlot(int tableNumber, int seatNumber, bool thumbsUp);

    // ---- seats and table state (zantableindex_seats.cpp). Table numbers
    // and seats count from 1; a table or seat the room does not have is
    // ignored by every operation. A position p > 0 sits in seat p, p < 0
    // watches seat -p, 0 is not at the table.
    void updateTableInfo(unsigned long userid, int tblNumber, int position, bool thumbsUp = false);
    bool tableReadyForGame(int tableNumber, int minPlayers, bool botsAvailable = false) const;
    bool tableCanContinue(int tableNumber, int minPlayers, bool botsAvailable = false) const;
    // True when the local member's page of the table must close.
    bool removeUserFromTable(int tblNumber, unsigned long userid);
    void checkTableTimeouts();
    void userEntersTable(unsigned long userid, int table, int position);
    int getSeatNumber(int tableNumber, unsigned long pID) const;
    int getCountHumans(int table) const;
    void setTableActive(int tableNumber, bool val);
    bool tableActive(int tableNumber) const;
    void setTableGag(int table, bool on);
    void setChairSetting(int table, int seat, int value);
    unsigned long useridAtTableSeat(int table, int seat) const;
    bool isUseridAtTable(int table, unsigned long id) const;
    bool isKibberIDAtTable(int table, unsigned long id) const;
    bool ignoreKibbersAtTable(int table) const;
    unsigned long IsNickBeingBlocked(int table) const;
    bool seatActive(int tableNumber, int seat) const;
    uint32_t GetTableOptions(int table) const;
    uint32_t GetOptions(int table, unsigned long userid) const;
    void setPlayerOptions(int tableNum, int Seat, QString uName, int Options);
    void optionsChanged(int user, int table, int seat, int options);
    void updatePlayerInfo(int user, int table, int seat, int options);
    void setOptions(int table, unsigned short mask, unsigned short bits);
    void playerMovedAtTable(int table, unsigned int id1, int a, unsigned int id2, int b);
    void setPlayersPerTable(int count) { m_playersPerTable = count; }
    int playersPerTable() const { return m_playersPerTable; }
    void checkBlockingAtTable();
    void userReconnected(unsigned int id, long time);

    // ---- the seat menu's questions
    bool seatAvailable(int tableNumber, int seat) const;
    bool kibbitzable(int tableNumber, int seat) const;
    bool isSitting(int tableNumber, int seat) const;
    bool isSittingAndNotStarted(int tableNumber, int seat) const;
    bool botSitting(int tableNumber, int seat) const;
    bool isPlaying(int tableNumber) const;
    void sitAtTable(int tableNumber, int pos, int userid);
    void unsitAtTable(int tableNumber, unsigned long userid);

    // ---- screen
    int getScreenHeight() const;
    int getScreenWidth() const;
    double pixelsXToInch() const;
    double pixelsYToInch() const;
    double pixelScreenWidth() const;
    double pixelScreenHeight() const;

    // ---- population
    void setPopListModerated(bool on);
    void setSavedLobbySortOrder();
    // What the lobby page shows and asks of the room's population
    // (zantableindex_population.cpp).
    int getLobbyPlayerCount() const;
    QString getNormalizedUsername(QString uname) const;
    int getMyPermits() const;

    // ---- login and status
    QString handleLoginStatus(QStringList statusList);
    bool loginToLobby(QString roomParams);
    void stopZANCommunications();
    void closeDownLobby();
    bool isLoggedIn() const;
    bool isVisible() const;
    QString getLobbyName() const;
    bool isRoomRanked() const;
    bool isRoomRated() const;
    QString getMobileVersion(int tableNum) const;
    QString getPlatformType() const;
    void publicMessage(QString title, QString message);
    void showAlertMessage(QString title, QString message);
    QString returnUsername() const;
    QString returnPassword() const;
    void updateCredentials(QString uname, QString pword);
    // The lobby window's own login road, which the pages do not use: its
    // login dialog, its connection through that dialog, its logout (true).
    bool getUsernamePassword(bool ignoreAutoLogin);
    void startConnection();
    bool logoutLobby();
    QString loadListings() const { return QStringLiteral("Success"); }
    void callGame(QString) {}
    void qLog(QString) {}

    // ---- game options answers (zantableindex_options.cpp)
    void saveGameOptions(int tableNum, QString pType, QVariantList bList, int option1 = 0, int option2 = 0);
    void invokeGameOptions(int tableNum);

    // ---- the game page's mouse (zantableindex_options.cpp): at a table
    // with a game, the hot-spot hit test first, then the game's own mouse
    // operation; nothing without a game. Coordinates are the canvas's.
    void mouseDown(int x, int y, int Button, int tableNumber);
    void mouseUp(int x, int y, int Button, int tableNumber);
    void mouseDrag(int x, int y, int TableNumber);
    void checkHotSpot(int x, int y, int Table);

    // ---- chat
    void clearTableChat(int table);
    QString retrieveAllLobbyChatList() const;
    // One line of the lobby's chat, or of a table's, built and kept by its
    // model: what the page is to show.
    QString addtoLobbyChatList(unsigned long userId, const char* nick, QString text, unsigned int fontKey, short icon,
                               long date, bool notice);
    QString addtoTableChatList(int table, unsigned long userId, QString nick, QString text, unsigned int fontKey,
                               unsigned short icon, long date, bool notice);
    // Whether the member's rights offer the menu entry with that id.
    bool hasValidRights(int mAction) const;

    // ---- the server's menus
    void setupMenu1(const QString& text) { m_menus[0].setupMenu(text); }
    void setupMenu2(const QString& text) { m_menus[1].setupMenu(text); }
    QString getMenu1Name() const { return m_menus[0].getMenuName(); }
    QString getMenu2Name() const { return m_menus[1].getMenuName(); }
    QString getRemoveFriendsMenuName() const { return m_menus[2].getMenuName(); }

    // ---- requests by code (zantableindex_chat.cpp): codes 0 to 95. Codes 0
    // to 6 go over the lobby connection from the lobby (source 0) and over the
    // friends connection from the friends page (source 1); codes 91 to 95 are
    // the friends service's. A request whose connection is missing is not made.
    void requestFriendAction(QString name, QString group, int requestType, int sourceType = 0);

    // ---- sending chat and slash commands (zantableindex_chat.cpp)
    void loadLineCommands();
    // True when the line stays out of the room: a slash command, carried out
    // here when it names one.
    bool preProcessChat(QString pName);
    void sendEnteredChat(QString chatString);
    bool sendTableChat(QString chatString, int TableNum);
    double calcNumberOfLines(int pointSize, QString chatLine, int colWidth);

    // ---- chat options (zantableindex_chat.cpp): the lobby window's words
    void setChatOptions(int sizeIndex, int nameIndex, int styleIndex, QString fontColor, int timeStampOption,
                        bool showEmotes, bool showClickURLs, bool showExitEntries, bool showTableExitEntries,
                        bool showCustomColors, bool showCustomFonts);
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

    // ---- menus: entries by menu id (MenuId, Globals.js in QML)
    bool isMenuVisible(int mAction) const;
    bool isMenuEnabled(int mAction) const;
    bool isMenuChecked(int mAction, int TableNum = 0) const;
    void setMenuChecked(int mAction, bool val, int TableNum = 0);
    void handleMenu(int mAction, QString pName = QString());
    void startFriends() {}
    // Fills the friends menu with the friends of that kind; none leaves it as it is.
    void setupFriendsMenu(int menuType);

private:
    // Whether a request by code goes over the room's connection.
    bool isRoomRequest(int requestType, int sourceType) const;
    // The table when the room has it (1 to the room's table count).
    Table* roomTable(int tableNumber);
    const Table* roomTable(int tableNumber) const;
    // The local member's id, 0 without a room connection.
    unsigned long ownId() const;
    // A seat number the table has.
    static bool seatInRange(const Table& t, int seat);
    void sendStart(int table, int position);
    void refuse(int type, const QString& title, const QString& text);
    QString blockedText(const char* format, unsigned long blocker) const;
    void rebuildSeatOptions(Table& t, int seats);
    // The table's game, or null.
    TarrowGame* gameAt(int table) const;
    // Hands a call to the table's game through the games' owner, in turn
    // with everything else the room sent for it.
    void deliverToGame(int table, std::function<void(TarrowGame&)> call);
    QString generateTableString(const Table& table) const;
    void setRootProperty(const char* name, const QVariant& value) const;
    // Keeps one table record for every table of the room.
    void resizeTableList(int count);
    // Menus (zantableindex_menus.cpp).
    uint32_t lobbyPermits() const;
    uint32_t friendsPermits() const;
    void sendSystemOption(uint32_t mask, bool on);
    populationList::groupOrder unmoderatedGrouping() const;
    // Code 90's toggle, for a member with the right to be invisible.
    void reenterWithOtherVisibility();
    void setLobbySortMethod(int method);
    // Chat (zantableindex_chat.cpp): reads a typed line and makes the
    // request it asks for.
    LineCommandRequest carryOutLine(const QString& line);
    // The icon a text names for the icon requests (a number, or an
    // emoticon's code); 0 for none.
    int iconNumberOf(const QString& text) const;
    // The icon a text names for a request's 16-bit icon field: 1 to 65534
    // (65535 there means "unchanged"); 0 for any other.
    int settableIconOf(const QString& text) const;

    populationList m_population;
    lobbyChatList m_lobbyChat;
    handHistory m_handHistory;
    iconGrid m_iconGrid;
    iconTab m_iconTab;
    tableChatList m_tableChat;
    showMenu m_menus[3];
    ZANMobileLobby* m_lobby = nullptr;
    ZANMobileFriends* m_friends = nullptr;
    MenuOptions m_menuIds;
    int m_maxNumTables = 300;
    int m_playersPerTable = 0;
    int m_roomEntryWaitMs = kRoomEntryWaitMs;
    QList<Table*> m_tableList;
    LineCommandTable m_lineCommands;
    // Tables whose inactivity countdown ran out, until the member has left.
    QSet<int> m_timedOut;
};
