#pragma once

// The roster model of the friends page: the local member's friends, blocked
// and ignored players as the friends server reports them, shown grouped
// (friends under their friends groups, then the blocked and the ignored
// players), each group under a heading row.
//
// The server reports a roster one member at a time, and a roster may hold
// thousands, so one report never rebuilds the rows: the rows are kept in
// one strict order (group key, heading first, then the members by sort
// order, name, id and kind), a report places or removes its one row by a
// binary search, and a rebuild sorts once and merges. Either way the rows
// are those a rebuild from the rosters gives.

#include "chunkedlist.h"
#include "playeritem.h"
#include "tabletracking.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVector>

class ZANMobileFriends;

class friendsList : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles {
        IdRole = Qt::UserRole + 1, // 257
        UserNameRole,
        IconStatusRole,
        IconPlayerRole,
        GroupNameRole,
        UserIDRole, // 262
    };

    // Group keys of the two special groups: the underscores sort them after
    // friends groups that begin with a capital letter or a digit.
    static const QString kBlockedKey;
    static const QString kIgnoredKey;
    static const QString kBlockedGroup;
    static const QString kIgnoredGroup;
    // What the name look-up answers when nobody has the name.
    static constexpr unsigned long kNoUser = ~0UL;

    explicit friendsList(QObject* parent = nullptr);
    ~friendsList() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // ---- fed by the friends window and the table model
    void getParentFriendsIndex(ZANMobileFriends* window) { friendsWindow = window; }
    void addToFriendsList(PlayerItem item);
    void removeFromFriendsList(unsigned long userId);
    void addToBlockedList(PlayerItem item);
    void removeFromBlockedList(unsigned long userId);
    void addToIgnoreList(PlayerItem item);
    void removeFromIgnoreList(unsigned long userId);
    void updateFriendsStatus(unsigned long userId, ConnectionStates status);
    void clearTree(ClearTreeOptions which);
    QList<unsigned long> getGroupList(QString groupName) const;
    unsigned long getLobbyUseridByPlayerName(QString name) const;
    QString getLobbyPlayerNamebyUserid(unsigned long userId) const;
    QString normalizeUserName(QString name) const;
    // The icon number of a member of the friends roster; 0 for anyone else
    // (the own entry gives the own icon on chat pages).
    int friendIconNumber(unsigned long userId) const;
    void resetFriends();
    // Places one member in the groups (kind 0 friend, 1 blocked, any other
    // ignored); false when the id is already shown in that kind.
    bool addtoLobbyList(PlayerItem item, int kind);

    // ---- the population model's operations, on the friends roster in the
    // place of the room's players (the others shown as they are); nothing
    // in the program calls them. A change of a friend's record rebuilds the
    // rows, which show copies of the records.
    using atTableTrack = TableTracking::Record;
    void updateLobbyList(int userId, unsigned short status);
    // The name is not applied.
    void updateLobbyList(int userId, QString name, int permits, short sortOrder, int iconNumber);
    void removeFromLobby(unsigned int userId);
    void updateRatings(unsigned long userId, int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8);
    void updateRanking(unsigned long userId, int ranking);
    // Returns rating 1 and writes ratings 7, 2, 3, 4, 5 and 8.
    int getPlayerRatings(unsigned long userId, int* p1, int* p2, int* p3, int* p4, int* p5, int* p6) const;
    int getPlayerRanking(unsigned long userId) const;
    unsigned short getPlayerSortOrder(unsigned long userId) const;
    unsigned int getPlayerPermits(unsigned long userId) const;
    unsigned short getLobbyPlayerIconbyUserid(unsigned long userId) const;
    // Names and ids alternating, separated by "|": which 0 the shown
    // friends, any other every friend of the roster.
    QString retrieveDelimitedFriendsList(QString text, int which) const;
    void markAllOffline();
    void updateModeratedNode(unsigned long userId, short node);
    bool isAskingOrModerating(unsigned long userId) const;
    bool isModerating(unsigned long userId) const;
    PlayerItem retrievePlayerItem(unsigned long userId) const;
    bool inAnyFriendsList(unsigned long userId) const;
    // Among the shown ids of a kind: 0 friends, 1 blocked, any other ignored.
    bool inList(unsigned long userId, int kind) const;
    bool inIgnoreList(unsigned long userId) const { return shown[IgnoredKind].contains(userId); }
    bool inBlockedList(unsigned long userId) const { return shown[BlockedKind].contains(userId); }
    QHash<int, atTableTrack> getTableList(unsigned long userId, int start);
    void addUserToTable(unsigned long userId, int table, int seat);
    void removeUserFromTable(unsigned long userId, int table);
    void setGroupOrder(int order) { groupOrder = order; }
    void setSortOrder(int order) { sortOrder = order; }
    void setModerated(bool on) { moderated = on; }
    bool getModerated() const { return moderated; }

public slots:
    bool inFriendsList(QString uname) const;
    bool inIgnoreList(QString uname) const;
    bool inBlockedList(QString uname) const;
    int getFriendsPlayerCount() const { return friendsRoster.size(); }
    int getOnlineFriendsCount() const { return onlineFriends; }
    int getBlockedFriendsCount() const { return blockedRoster.size(); }
    int getIgnoredFriendsCount() const { return ignoredRoster.size(); }
    void defaultGroupPopList() { groupPopList(3); }
    // Rebuilds every row; any order other than 3 is stored first.
    void groupPopList(int newGroupOrder);
    int getGroupOrder() const { return groupOrder; }

signals:
    // A roster changed (a member in or out, a status): what the counts
    // read, which a change no row shows changes too.
    void rostersChanged();

private:
    enum Kind { FriendKind = 0, BlockedKind = 1, IgnoredKind = 2 };

    // One shown row: a group's heading (the group's text in item.group) or
    // one member of the group.
    struct Row
    {
        QString key;
        bool heading = false;
        int kind = FriendKind;
        QString sortName; // the member's name as it sorts
        // Its first eight code units, packed: most comparisons end there,
        // without reading the text.
        quint64 namePrefix[2] = {0, 0};
        PlayerItem item;
        int origin = -1; // its row before the rebuild being announced
    };
    // The one order of the rows; two rows equal under it are the same row.
    static bool rowLess(const Row& a, const Row& b);
    static bool sameRow(const Row& a, const Row& b) { return !rowLess(a, b) && !rowLess(b, a); }

    static int kindOf(int kind) { return kind == 0 ? FriendKind : kind == 1 ? BlockedKind : IgnoredKind; }
    const QString& keyOf(const PlayerItem& item, int kind) const;
    const QString& sharedKey(const QString& key) const;
    QHash<quint64, PlayerItem>& roster(int kind);
    const QHash<quint64, PlayerItem>& roster(int kind) const;
    Row memberRow(const PlayerItem& item, int kind) const;
    Row placeholderRow(int kind) const;
    bool showOnlyOnline() const;
    bool hidden(const PlayerItem& item) const { return showOnlyOnline() && item.isShownOffline(); }

    // Single changes, each announced over the rows it concerns.
    int rowOf(int kind, unsigned long userId) const;
    int placeOf(const Row& row) const;
    void showRow(const Row& row);
    void hideRow(int kind, unsigned long userId);
    // The shown row of the id becomes the given one: in place when it sorts
    // there, else taken out and placed anew.
    void replaceRow(int kind, unsigned long userId, const Row& row);
    void spliceRows(int at, int removed, const Row* added = nullptr, int count = 0);
    // Rows out and in, the shown ids following them.
    void takeRows(int at, int count);
    void putRow(int at, const Row& row);
    void remember(const Row& row);
    void forget(const Row& row);
    // A heading reads the group of its first member.
    void refreshHeading(int member);
    // After a roster member's record came, went or changed: his row shown
    // as the record now is, or hidden, and an empty blocked or ignored
    // roster's placeholder in or out.
    void showAsRecorded(int kind, unsigned long userId);
    void followPlaceholder(int kind);
    bool placeholderWanted(int kind) const;
    bool placeholderShown(int kind) const;
    void addToSpecialList(int kind, PlayerItem item);
    void removeFromSpecialList(int kind, unsigned long userId);

    // The friends roster, with the count of those online kept beside it.
    void storeFriend(PlayerItem item);
    void dropFriend(unsigned long userId);
    void countOnline();

    // The rows the rosters give, in order; and the announced change from
    // the shown rows to them.
    QVector<Row> rowsOfRosters() const;
    void applyRows(const QVector<Row>& next);
    QVector<int> changedRoles(const Row& before, const Row& after) const;

    ChunkedList<Row> rows; // in order
    mutable QSet<QString> groupKeys; // the one text of each key rows are made with
    bool built = false; // rebuilt since made or reset

    QHash<quint64, PlayerItem> friendsRoster;
    QHash<quint64, PlayerItem> blockedRoster;
    QHash<quint64, PlayerItem> ignoredRoster;
    int onlineFriends = 0;
    ZANMobileFriends* friendsWindow = nullptr;
    // The ids shown of each kind (a placeholder as 0), with the row each is
    // shown in, which stays where it is while it is shown.
    QHash<unsigned long, const Row*> shown[3];
    TableTracking tableTrack;
    int groupOrder = 0;
    int sortOrder = 0;
    bool moderated = false;
};
