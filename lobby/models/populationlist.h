#pragma once

// The population of a lobby room: every member the server reported, shown to
// QML under four heading rows, grouped by one of three rules and sorted inside
// each group by name, rating or ranking; with the look-ups by id and name, the
// friends, ignore and blocked lists, and the tracking of who sits or watches
// at which table.
//
// Rooms hold thousands of members, so nothing here walks the whole room for
// one member's change. Each display group is an order-statistic tree keyed by
// the member's placement key as it was when he was placed: entering and
// leaving are logarithmic, and a row is found by its position in a few steps.
// A change that moves a member to another group or place (a block, a rating,
// a first sit in "Playing" mode) marks him; at the next rebuild point he alone
// is re-placed, so the rows are always those a rebuild from scratch would
// give. Rebuild points are coalesced into one pass per turn of the event
// loop; an operation whose result a pending pass would read applies it first.
// rowCount and data only read.

#include "playeritem.h"
#include "tabletracking.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class populationList : public QAbstractListModel
{
    Q_OBJECT

public:
    enum PopulationRoles {
        IdRole = 257,
        UserNameRole = 258,
        IconStatusRole = 259,
        IconPlayerRole = 260,
        // Whether the row is a group's heading rather than a member: a
        // heading's word may be any member's nick.
        HeadingRole = 261,
    };

    // Grouping rule: by the local user's lists and staff sort order, or by
    // whether the member is at a table; any other value shows nobody unless
    // the room is moderated.
    enum groupOrder : int { GroupByLists = 0, GroupByTables = 1, GroupModeratedRoom = 2 };
    // Order inside a group; any other value shows nobody.
    enum sortOrder : int { SortByName = 0, SortByRating = 1, SortByRanking = 2 };

    // One member at one table: the seat number minus 1 (watchers keep their
    // negative seat number), and a countdown that getTableList runs.
    using atTableTrack = TableTracking::Record;

    // What the name look-up answers when nobody has the name.
    static constexpr unsigned long kNoUser = ~0UL;

    explicit populationList(QObject* parent = nullptr);
    ~populationList() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // ---- members
    // Empties the room and the three lists; table tracking and the modes stay.
    void resetPop();
    // False (and nothing changes) when the id is stored already.
    bool addtoLobbyList(PlayerItem player);
    // Stores the grouping rule and rebuilds the rows.
    void groupPopList(groupOrder order);
    void removeFromLobby(unsigned int userId);
    void updateLobbyList(int userId, unsigned short status);
    // The name is not applied; the new sort order takes effect at the next rebuild.
    void updateLobbyList(int userId, QString name, int permits, short sortOrder, int iconNumber);
    void updateRatings(unsigned long userId, int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8);
    void updateRanking(unsigned long userId, int ranking);
    void updateModeratedNode(unsigned long userId, short node);
    void markAllOffline();

    // ---- the local user's lists
    void addToFriendsList(PlayerItem player);
    void removeFromFriendsList(unsigned long userId);
    void removeFromBlockedList(unsigned long userId);
    void removeFromIgnoreList(unsigned long userId);
    // These two do not rebuild: the member changes group at the next rebuild.
    void addToBlockedList(PlayerItem player);
    void addToIgnoreList(PlayerItem player);
    bool inBlockedList(unsigned long userId) const;
    bool inIgnoreList(unsigned long userId) const;
    bool inAnyFriendsList(unsigned long userId) const;

    // ---- modes: stored only; the table model rebuilds with groupPopList.
    void setGroupOrder(groupOrder order);
    void setSortOrder(sortOrder order);
    void setModerated(bool on);
    groupOrder getGroupOrder() const { return m_groupOrder; }
    bool getModerated() const { return m_moderated; }

    // ---- look-ups (neutral values for ids that are not stored)
    QString getLobbyPlayerNamebyUserid(unsigned long userId) const;
    // Case-insensitive whole-name match; kNoUser when nobody matches.
    unsigned long getLobbyUseridByPlayerName(QString name) const;
    // The typed name as stored; empty when nobody has it.
    QString normalizeUserName(QString name) const;
    unsigned short getLobbyPlayerIconbyUserid(unsigned long userId) const;
    int getLobbyPlayerCount() const { return static_cast<int>(m_players.size()); }
    bool inList(unsigned long userId) const { return m_players.count(userId) != 0; }
    int getPlayerRanking(unsigned long userId) const;
    unsigned short getPlayerSortOrder(unsigned long userId) const;
    unsigned int getPlayerPermits(unsigned long userId) const;
    // Returns rating 1 and writes ratings 7, 2, 3, 4, 5 and 8 (null pointers are skipped).
    int getPlayerRatings(unsigned long userId, int* p1, int* p2, int* p3, int* p4, int* p5, int* p6) const;
    bool isAskingOrModerating(unsigned long userId) const;
    bool isModerating(unsigned long userId) const;
    PlayerItem retrievePlayerItem(unsigned long userId) const;
    // The name at that position of the first display group; empty outside it.
    QString getLobbyPlayerNamebyIndex(int position);
    // Names and ids alternating, all separated by the bars: which 0 the
    // friends list, otherwise every member. The text argument is not read.
    QString retrieveDelimitedFriendsList(QString text, int which) const;

    // ---- table tracking (table numbers from 1)
    void addUserToTable(unsigned long userId, int table, int seat);
    void removeUserFromTable(unsigned long userId, int table);
    // The user's tables (index table - 1) after running their countdowns:
    // an unset one starts at start, then each goes down by 1.
    QHash<int, atTableTrack> getTableList(unsigned long userId, int start);

    // Runs the rebuild that rebuild points since the last one asked for;
    // the event loop runs it on its next turn anyway.
    void applyPendingRebuild();

private:
    struct Member
    {
        PlayerItem item;
        std::u32string lookupKey; // the name case-folded
        std::u32string sortKey;   // the same with "_" read as a blank
        int group = -1;           // display group 0..3, -1 shown in none
        int node = -1;
        uint32_t primary = 0;     // placement key as placed
        uint64_t prefix = 0;      // the sort key's first three units, packed
        uint64_t tie = 0;
        bool stale = false;       // group or key may have changed since placed
    };

    struct Node
    {
        int left = -1;
        int right = -1;
        int size = 1;
        uint32_t priority = 0;
        // The member's key, kept here so that a search reads the member
        // itself only between names that begin alike.
        uint32_t primary = 0;
        uint64_t prefix = 0;
        uint64_t tie = 0;
        Member* member = nullptr;
    };

    struct Mode
    {
        bool moderated = false;
        int groupOrder = 0; // 0, 1, or -1 for any other value
        int sortOrder = 0;  // 0..2, or -1 for any other value
        bool operator==(const Mode& o) const
        {
            return moderated == o.moderated && groupOrder == o.groupOrder && sortOrder == o.sortOrder;
        }
        bool operator!=(const Mode& o) const { return !(*this == o); }
    };

    Mode currentMode() const;
    // The group and primary key the member gets under the placed mode.
    bool target(const Member& m, int* group, uint32_t* primary) const;
    bool byName() const { return !m_placed.moderated && m_placed.sortOrder == SortByName; }
    bool keyLess(uint32_t pa, uint64_t xa, const std::u32string& na, uint64_t ta, uint32_t pb, uint64_t xb,
                 const std::u32string& nb, uint64_t tb) const;
    bool keyLess(const Member* a, const Member* b) const;
    uint64_t nextTie();

    // Order-statistic tree (a treap with subtree sizes) per group.
    int newNode(Member* m);
    void freeTree(int t);
    int sizeOf(int t) const { return t < 0 ? 0 : m_nodes[size_t(t)].size; }
    void pull(int t);
    int merge(int a, int b);
    void split(int t, const Member* key, int* less, int* rest);
    int removeFirst(int t);
    int countLess(int t, uint32_t primary, uint64_t prefix, const std::u32string& name, uint64_t tie) const;
    int rankOf(const Member* m) const;
    const Member* memberAt(int t, int position) const;
    void treeInsert(Member* m);
    void treeErase(Member* m);

    int headingRow(int group) const;
    int rowOf(const Member* m) const { return headingRow(m->group) + 1 + rankOf(m); }
    QString headingLabel(int group) const;
    QString headingPicture(int group) const;

    void place(Member* m);
    void unplace(Member* m);
    void replace(Member* m);
    void fullRebuild();
    void markStale(unsigned long userId);
    // A point at which every row is to be as a rebuild from scratch gives it.
    void rebuildPoint();
    void emitMemberChanged(const Member* m, int role);

    std::unordered_map<unsigned long, Member> m_players;
    std::unordered_map<std::u32string, std::vector<unsigned long>> m_byName;
    TableTracking m_tableTrack;
    QList<unsigned long> m_friendsIds;
    QList<unsigned long> m_ignoreIds;
    QList<unsigned long> m_blockedIds;
    QSet<unsigned long> m_anyList; // the three lists together, for placement

    std::vector<Node> m_nodes;
    std::vector<int> m_freeNodes;
    int m_roots[4] = {-1, -1, -1, -1};
    uint32_t m_random = 0x2545F491u;
    uint64_t m_seq = 0;

    groupOrder m_groupOrder = GroupByLists;
    sortOrder m_sortOrder = SortByName;
    bool m_moderated = false;
    Mode m_placed;

    std::vector<unsigned long> m_staleIds;
    bool m_rebuildPending = false;
    bool m_flushPosted = false;
};
