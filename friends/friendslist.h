#pragma once

// The roster model of the friends page: the local member's friends, blocked
// and ignored players as the friends server reports them, shown grouped
// (friends under their friends groups, then the blocked and the ignored
// players), each group under a heading row.

#include "playeritem.h"
#include "tabletracking.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QMap>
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
    bool inIgnoreList(unsigned long userId) const { return shownIgnored.contains(userId); }
    bool inBlockedList(unsigned long userId) const { return shownBlocked.contains(userId); }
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
    int getOnlineFriendsCount() const;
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
    // One shown row: a group's heading (the group's text in item.group) or
    // one member of the group.
    struct Row
    {
        QString key;
        bool heading = false;
        PlayerItem item;
        int origin = -1; // its row before the change being announced
        QString identity() const
        {
            return heading ? QStringLiteral("H") + key : QStringLiteral("M%1:").arg(item.userId) + key;
        }
        bool sameRow(const Row& other) const
        {
            return heading == other.heading && key == other.key && (heading || item.userId == other.item.userId);
        }
    };

    bool showOnlyOnline() const;
    // The rows the groups give, in display order.
    QVector<Row> rowsOfGroups() const;
    // Brings the shown rows to the given ones, announcing removals, moves
    // and insertions over the rows concerned and data changes over the rows
    // and roles that changed.
    void applyRows(QVector<Row> next);
    int findRow(const Row& wanted, int from) const;
    QVector<int> changedRoles(const Row& before, const Row& after) const;

    QVector<Row> rows;

    QHash<quint64, PlayerItem> friendsRoster;
    QHash<quint64, PlayerItem> blockedRoster;
    QHash<quint64, PlayerItem> ignoredRoster;
    ZANMobileFriends* friendsWindow = nullptr;
    QList<unsigned long> shownFriends;
    QList<unsigned long> shownIgnored;
    QList<unsigned long> shownBlocked;
    QMap<QString, QList<PlayerItem>> groups;
    TableTracking tableTrack;
    int groupOrder = 0;
    int sortOrder = 0;
    bool moderated = false;
};
