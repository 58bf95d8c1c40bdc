#include "populationlist.h"

#include "zan_wirewords.h"

#include <QChar>
#include <QMetaObject>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace {

// The folded form that a case-insensitive comparison of two names compares,
// unit by unit: a low surrogate after a high one stands for the whole code
// point. Comparing two such forms lexicographically orders the names as the
// case-insensitive string comparison does, without folding at every step.
std::u32string foldedName(const QString& name, bool underscoreAsBlank)
{
    std::u32string out;
    out.reserve(size_t(name.size()));
    uint last = 0;
    for (const QChar c : name) {
        uint unit = c.unicode();
        if (underscoreAsBlank && unit == '_')
            unit = ' ';
        uint ucs4 = unit;
        if (QChar::isLowSurrogate(unit) && QChar::isHighSurrogate(last))
            ucs4 = QChar::surrogateToUcs4(ushort(last), ushort(unit));
        last = unit;
        out.push_back(char32_t(QChar::toCaseFolded(ucs4)));
    }
    return out;
}

// The first three units of a folded name in one number (each fits 21 bits),
// ordered as the names' beginnings are: a missing unit counts as 0.
uint64_t keyPrefix(const std::u32string& key)
{
    uint64_t prefix = 0;
    for (size_t i = 0; i < 3; ++i)
        prefix = (prefix << 21) | (i < key.size() ? (uint64_t(key[i]) & 0x1FFFFF) : 0);
    return prefix;
}

} // namespace

populationList::populationList(QObject* parent)
    : QAbstractListModel(parent)
{
    resetPop();
}

populationList::~populationList() = default;

// ---- modes

populationList::Mode populationList::currentMode() const
{
    Mode mode;
    if (m_moderated) {
        mode.moderated = true;
        return mode;
    }
    if (m_groupOrder != GroupByLists && m_groupOrder != GroupByTables) {
        mode.groupOrder = -1;
        return mode;
    }
    mode.groupOrder = m_groupOrder;
    mode.sortOrder = (m_sortOrder >= SortByName && m_sortOrder <= SortByRanking) ? int(m_sortOrder) : -1;
    return mode;
}

bool populationList::target(const Member& m, int* group, uint32_t* primary) const
{
    const PlayerItem& p = m.item;
    *primary = 0;
    if (m_placed.moderated) {
        switch (p.moderationNode) {
        case ZAN_ModerationNode::Moderator: *group = 0; return true;
        case ZAN_ModerationNode::Asking: *group = 1; return true;
        case ZAN_ModerationNode::Waiting: *group = 2; return true;
        case ZAN_ModerationNode::Watching:
        case ZAN_ModerationNode::None: *group = 3; return true;
        default: return false;
        }
    }
    if (m_placed.groupOrder == GroupByTables)
        *group = m_tableTrack.atATable(p.userId) ? 0 : 1;
    else if (m_placed.groupOrder == GroupByLists)
        *group = m_anyList.contains(p.userId) ? 0 : (p.sortOrder >= ZAN_SortOrder::Staff ? 1 : 2);
    else
        return false;
    switch (m_placed.sortOrder) {
    case SortByName: *primary = 0xFFFFu - p.sortOrder; return true; // higher sort orders first
    case SortByRating: *primary = ~uint32_t(p.rating); return true; // descending, unsigned
    case SortByRanking: *primary = uint32_t(p.ranking); return true;
    default: return false;
    }
}

uint64_t populationList::nextTie()
{
    // Among equal keys a newcomer goes first in the sorted modes and last
    // (appended) in a moderated room.
    ++m_seq;
    return m_placed.moderated ? m_seq : ~m_seq;
}

bool populationList::keyLess(uint32_t pa, uint64_t xa, const std::u32string& na, uint64_t ta, uint32_t pb,
                             uint64_t xb, const std::u32string& nb, uint64_t tb) const
{
    if (pa != pb)
        return pa < pb;
    if (byName()) {
        if (xa != xb)
            return xa < xb;
        const int c = na.compare(nb);
        if (c != 0)
            return c < 0;
    }
    return ta < tb;
}

bool populationList::keyLess(const Member* a, const Member* b) const
{
    return keyLess(a->primary, a->prefix, a->sortKey, a->tie, b->primary, b->prefix, b->sortKey, b->tie);
}

// ---- order-statistic tree

int populationList::newNode(Member* m)
{
    int index;
    if (!m_freeNodes.empty()) {
        index = m_freeNodes.back();
        m_freeNodes.pop_back();
    } else {
        index = int(m_nodes.size());
        m_nodes.emplace_back();
    }
    m_random ^= m_random << 13;
    m_random ^= m_random >> 17;
    m_random ^= m_random << 5;
    Node& n = m_nodes[size_t(index)];
    n = Node();
    n.priority = m_random;
    n.primary = m->primary;
    n.prefix = m->prefix;
    n.tie = m->tie;
    n.member = m;
    m->node = index;
    return index;
}

void populationList::freeTree(int t)
{
    if (t < 0)
        return;
    freeTree(m_nodes[size_t(t)].left);
    freeTree(m_nodes[size_t(t)].right);
    m_nodes[size_t(t)].member->node = -1;
    m_nodes[size_t(t)].member->group = -1;
    m_freeNodes.push_back(t);
}

void populationList::pull(int t)
{
    Node& n = m_nodes[size_t(t)];
    n.size = 1 + sizeOf(n.left) + sizeOf(n.right);
}

int populationList::merge(int a, int b)
{
    if (a < 0)
        return b;
    if (b < 0)
        return a;
    if (m_nodes[size_t(a)].priority > m_nodes[size_t(b)].priority) {
        m_nodes[size_t(a)].right = merge(m_nodes[size_t(a)].right, b);
        pull(a);
        return a;
    }
    m_nodes[size_t(b)].left = merge(a, m_nodes[size_t(b)].left);
    pull(b);
    return b;
}

void populationList::split(int t, const Member* key, int* less, int* rest)
{
    if (t < 0) {
        *less = *rest = -1;
        return;
    }
    Node& n = m_nodes[size_t(t)];
    if (keyLess(n.primary, n.prefix, n.member->sortKey, n.tie, key->primary, key->prefix, key->sortKey, key->tie)) {
        int l, r;
        split(n.right, key, &l, &r);
        m_nodes[size_t(t)].right = l;
        pull(t);
        *less = t;
        *rest = r;
    } else {
        int l, r;
        split(n.left, key, &l, &r);
        m_nodes[size_t(t)].left = r;
        pull(t);
        *less = l;
        *rest = t;
    }
}

int populationList::removeFirst(int t)
{
    Node& n = m_nodes[size_t(t)];
    if (n.left < 0)
        return n.right;
    const int left = removeFirst(n.left);
    m_nodes[size_t(t)].left = left;
    pull(t);
    return t;
}

int populationList::countLess(int t, uint32_t primary, uint64_t prefix, const std::u32string& name,
                              uint64_t tie) const
{
    int count = 0;
    while (t >= 0) {
        const Node& n = m_nodes[size_t(t)];
        if (keyLess(n.primary, n.prefix, n.member->sortKey, n.tie, primary, prefix, name, tie)) {
            count += sizeOf(n.left) + 1;
            t = n.right;
        } else {
            t = n.left;
        }
    }
    return count;
}

int populationList::rankOf(const Member* m) const
{
    return countLess(m_roots[m->group], m->primary, m->prefix, m->sortKey, m->tie);
}

const populationList::Member* populationList::memberAt(int t, int position) const
{
    while (t >= 0) {
        const Node& n = m_nodes[size_t(t)];
        const int left = sizeOf(n.left);
        if (position < left) {
            t = n.left;
        } else if (position == left) {
            return n.member;
        } else {
            position -= left + 1;
            t = n.right;
        }
    }
    return nullptr;
}

void populationList::treeInsert(Member* m)
{
    int& root = m_roots[m->group];
    const int node = newNode(m);
    int less, rest;
    split(root, m, &less, &rest);
    root = merge(merge(less, node), rest);
}

void populationList::treeErase(Member* m)
{
    int& root = m_roots[m->group];
    int less, rest;
    split(root, m, &less, &rest);
    // The member's key is unique (its tie), so it heads the rest.
    rest = removeFirst(rest);
    root = merge(less, rest);
    m_freeNodes.push_back(m->node);
    m->node = -1;
}

// ---- rows

int populationList::headingRow(int group) const
{
    int row = 0;
    for (int g = 0; g < group; ++g)
        row += sizeOf(m_roots[g]) + 1;
    return row;
}

int populationList::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return sizeOf(m_roots[0]) + sizeOf(m_roots[1]) + sizeOf(m_roots[2]) + sizeOf(m_roots[3]) + 4;
}

QHash<int, QByteArray> populationList::roleNames() const
{
    return {{IdRole, "IdRole"},
            {UserNameRole, "UserNameRole"},
            {IconStatusRole, "IconStatusRole"},
            {IconPlayerRole, "IconPlayerRole"},
            {HeadingRole, "HeadingRole"}};
}

QString populationList::headingLabel(int group) const
{
    static const char* const moderated[4] = {"Moderator", "Asking", "Waiting", "Watching"};
    static const char* const byLists[4] = {"Friends", "Tarrow Crew", "Players", ""};
    static const char* const byTables[4] = {"Playing", "Watching", "", ""};
    // The headings follow the rows they stand over: the mode last placed.
    if (m_placed.moderated)
        return QLatin1String(moderated[group]);
    if (m_placed.groupOrder == GroupByLists)
        return QLatin1String(byLists[group]);
    if (m_placed.groupOrder == GroupByTables)
        return QLatin1String(byTables[group]);
    return QString();
}

QString populationList::headingPicture(int group) const
{
    bool shown = group <= 1;
    if (group == 2)
        shown = m_placed.moderated || m_placed.groupOrder == GroupByLists;
    else if (group == 3)
        shown = m_placed.moderated;
    return shown ? QStringLiteral("0.png") : QString();
}

QVariant populationList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.column() != 0)
        return QVariant();
    const int row = index.row();
    if (row < 0 || row >= rowCount())
        return QVariant();
    if (role == IdRole)
        return row;
    if (role != UserNameRole && role != IconStatusRole && role != IconPlayerRole && role != HeadingRole)
        return QVariant();

    int heading = 0;
    for (int g = 0; g < 4; ++g) {
        const int size = sizeOf(m_roots[g]);
        if (row == heading) {
            if (role == HeadingRole)
                return true;
            if (role == UserNameRole)
                return headingLabel(g);
            if (role == IconPlayerRole)
                return headingPicture(g);
            return QString();
        }
        if (row <= heading + size) {
            const Member* m = memberAt(m_roots[g], row - heading - 1);
            if (!m)
                return QString();
            const PlayerItem& p = m->item;
            if (role == HeadingRole)
                return false;
            if (role == UserNameRole)
                return p.name;
            if (role == IconPlayerRole)
                return QStringLiteral("%1.png").arg(std::abs(int(int16_t(p.iconNumber))));
            switch (p.onlineStatus) {
            case Status_Busy: return QStringLiteral("Ico__Overlay_Busy.png");
            case Status_DoNotDisturb: return QStringLiteral("Ico__Overlay_DND.png");
            case Status_Offline:
            case Status_AppearOffline: return QStringLiteral("Ico__Overlay_Offline.png");
            default: return QStringLiteral("Ico__Overlay_Online.png");
            }
        }
        heading += size + 1;
    }
    return QVariant();
}

// ---- placing

void populationList::place(Member* m)
{
    int group;
    uint32_t primary;
    m->stale = false;
    if (!target(*m, &group, &primary)) {
        m->group = -1;
        return;
    }
    m->primary = primary;
    m->tie = nextTie();
    const int row = headingRow(group) + 1 + countLess(m_roots[group], m->primary, m->prefix, m->sortKey, m->tie);
    beginInsertRows(QModelIndex(), row, row);
    m->group = group;
    treeInsert(m);
    endInsertRows();
}

void populationList::unplace(Member* m)
{
    if (m->group < 0)
        return;
    const int row = rowOf(m);
    beginRemoveRows(QModelIndex(), row, row);
    treeErase(m);
    m->group = -1;
    endRemoveRows();
}

void populationList::replace(Member* m)
{
    m->stale = false;
    int group;
    uint32_t primary;
    if (!target(*m, &group, &primary)) {
        unplace(m);
        return;
    }
    if (m->group < 0) {
        place(m);
        return;
    }
    if (group == m->group && primary == m->primary)
        return; // same key, same place

    const int oldGroup = m->group;
    const int oldStart = headingRow(oldGroup);
    const int srcRank = rankOf(m);
    const int srcRow = oldStart + 1 + srcRank;
    const uint64_t tie = nextTie();
    int count = countLess(m_roots[group], primary, m->prefix, m->sortKey, tie);
    int dest;
    if (group == oldGroup) {
        // The member himself is still in the tree; count him out.
        if (keyLess(m->primary, m->prefix, m->sortKey, m->tie, primary, m->prefix, m->sortKey, tie))
            --count;
        if (count == srcRank) {
            treeErase(m);
            m->primary = primary;
            m->tie = tie;
            treeInsert(m);
            return;
        }
        dest = count < srcRank ? oldStart + 1 + count : oldStart + 1 + count + 1;
    } else {
        dest = headingRow(group) + 1 + count;
    }
    beginMoveRows(QModelIndex(), srcRow, srcRow, QModelIndex(), dest);
    treeErase(m);
    m->group = group;
    m->primary = primary;
    m->tie = tie;
    treeInsert(m);
    endMoveRows();
}

void populationList::fullRebuild()
{
    // Everything moves: every shown member leaves, the headings take the new
    // mode, and the groups come back sorted.
    for (int g = 3; g >= 0; --g) {
        const int size = sizeOf(m_roots[g]);
        if (size == 0)
            continue;
        const int first = headingRow(g) + 1;
        beginRemoveRows(QModelIndex(), first, first + size - 1);
        freeTree(m_roots[g]);
        m_roots[g] = -1;
        endRemoveRows();
    }
    m_placed = currentMode();
    emit dataChanged(index(0), index(3), {UserNameRole, IconPlayerRole});

    std::vector<Member*> buckets[4];
    for (auto& entry : m_players) {
        Member* m = &entry.second;
        m->stale = false;
        m->group = -1;
        int group;
        uint32_t primary;
        if (!target(*m, &group, &primary))
            continue;
        m->primary = primary;
        m->tie = 0;
        buckets[group].push_back(m);
    }
    m_staleIds.clear();
    for (int g = 0; g < 4; ++g) {
        std::vector<Member*>& bucket = buckets[g];
        if (bucket.empty())
            continue;
        std::sort(bucket.begin(), bucket.end(), [this](const Member* a, const Member* b) { return keyLess(a, b); });
        // Ties run in the order the bucket has them, whatever the mode.
        if (m_placed.moderated) {
            for (Member* m : bucket)
                m->tie = ++m_seq;
        } else {
            for (auto it = bucket.rbegin(); it != bucket.rend(); ++it)
                (*it)->tie = ~(++m_seq);
        }
        const int first = headingRow(g) + 1;
        beginInsertRows(QModelIndex(), first, first + int(bucket.size()) - 1);
        int root = -1;
        for (Member* m : bucket) {
            m->group = g;
            root = merge(root, newNode(m));
        }
        m_roots[g] = root;
        endInsertRows();
    }
}

void populationList::markStale(unsigned long userId)
{
    const auto it = m_players.find(userId);
    if (it == m_players.end() || it->second.stale)
        return;
    it->second.stale = true;
    m_staleIds.push_back(userId);
}

void populationList::rebuildPoint()
{
    // A rebuild would give the rows there are unless the mode or someone's
    // group or key changed; two mode changes that cancel out need none.
    if (currentMode() == m_placed && m_staleIds.empty() && !m_rebuildPending)
        return;
    m_rebuildPending = true;
    if (m_flushPosted)
        return;
    m_flushPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this]() {
            m_flushPosted = false;
            applyPendingRebuild();
        },
        Qt::QueuedConnection);
}

void populationList::applyPendingRebuild()
{
    if (!m_rebuildPending)
        return;
    m_rebuildPending = false;
    if (currentMode() != m_placed) {
        fullRebuild();
        return;
    }
    std::vector<unsigned long> ids;
    ids.swap(m_staleIds);
    for (const unsigned long id : ids) {
        const auto it = m_players.find(id);
        if (it != m_players.end() && it->second.stale)
            replace(&it->second);
    }
}

void populationList::emitMemberChanged(const Member* m, int role)
{
    if (m->group < 0)
        return;
    const QModelIndex at = index(rowOf(m));
    emit dataChanged(at, at, {role});
}

// ---- members

void populationList::resetPop()
{
    for (int g = 3; g >= 0; --g) {
        const int size = sizeOf(m_roots[g]);
        if (size == 0)
            continue;
        const int first = headingRow(g) + 1;
        beginRemoveRows(QModelIndex(), first, first + size - 1);
        freeTree(m_roots[g]);
        m_roots[g] = -1;
        endRemoveRows();
    }
    m_players.clear();
    m_byName.clear();
    m_nodes.clear();
    m_freeNodes.clear();
    m_staleIds.clear();
    m_friendsIds.clear();
    m_ignoreIds.clear();
    m_blockedIds.clear();
    m_anyList.clear();
    m_rebuildPending = false;
    if (currentMode() != m_placed) {
        m_placed = currentMode();
        emit dataChanged(index(0), index(3), {UserNameRole, IconPlayerRole});
    }
}

bool populationList::addtoLobbyList(PlayerItem player)
{
    const unsigned long id = player.userId;
    if (m_players.count(id))
        return false;
    Member& m = m_players[id];
    m.lookupKey = foldedName(player.name, false);
    m.sortKey = foldedName(player.name, true);
    m.prefix = keyPrefix(m.sortKey);
    m.item = std::move(player);
    m_byName[m.lookupKey].push_back(id);
    place(&m);
    return true;
}

void populationList::groupPopList(groupOrder order)
{
    m_groupOrder = order;
    rebuildPoint();
}

void populationList::removeFromLobby(unsigned int userId)
{
    const auto it = m_players.find(userId);
    if (it == m_players.end())
        return;
    Member* m = &it->second;
    unplace(m);
    auto names = m_byName.find(m->lookupKey);
    if (names != m_byName.end()) {
        names->second.erase(std::remove(names->second.begin(), names->second.end(), it->first), names->second.end());
        if (names->second.empty())
            m_byName.erase(names);
    }
    m_players.erase(it);
    rebuildPoint();
}

void populationList::updateLobbyList(int userId, unsigned short status)
{
    const auto it = m_players.find(uint32_t(userId));
    if (it == m_players.end())
        return;
    it->second.item.onlineStatus = status;
    emitMemberChanged(&it->second, IconStatusRole);
}

void populationList::updateLobbyList(int userId, QString, int permits, short sortOrder, int iconNumber)
{
    applyPendingRebuild();
    const auto it = m_players.find(uint32_t(userId));
    if (it == m_players.end())
        return;
    PlayerItem& p = it->second.item;
    p.permits = uint32_t(permits);
    if (p.sortOrder != uint16_t(sortOrder)) {
        p.sortOrder = uint16_t(sortOrder);
        markStale(it->first);
    }
    p.iconNumber = uint16_t(iconNumber);
    emitMemberChanged(&it->second, IconPlayerRole);
}

void populationList::updateRatings(unsigned long userId, int a1, int a2, int a3, int a4, int a5, int a6, int a7,
                                   int a8)
{
    applyPendingRebuild();
    const auto it = m_players.find(userId);
    if (it == m_players.end())
        return;
    PlayerItem& p = it->second.item;
    p.experience = a1; // rating 7
    p.draws = a2;      // rating 5
    p.lost = a3;       // rating 4
    p.matches = a4;    // rating 2
    p.unfinished = a5; // rating 6
    p.won = a6;        // rating 3
    p.rating = a7;     // rating 1
    p.ratingExtra = a8;
    markStale(userId);
}

void populationList::updateRanking(unsigned long userId, int ranking)
{
    applyPendingRebuild();
    const auto it = m_players.find(userId);
    if (it == m_players.end())
        return;
    it->second.item.ranking = ranking;
    markStale(userId);
}

void populationList::updateModeratedNode(unsigned long userId, short node)
{
    const auto it = m_players.find(userId);
    if (it != m_players.end()) {
        it->second.item.moderationNode = node;
        markStale(userId);
    }
    rebuildPoint();
}

void populationList::markAllOffline()
{
    for (auto& entry : m_players)
        entry.second.item.onlineStatus = Status_Offline;
    // The status pictures of every shown member change.
    for (int g = 0; g < 4; ++g) {
        const int size = sizeOf(m_roots[g]);
        if (size == 0)
            continue;
        const int first = headingRow(g) + 1;
        emit dataChanged(index(first), index(first + size - 1), {IconStatusRole});
    }
}

// ---- the local user's lists

void populationList::addToFriendsList(PlayerItem player)
{
    const unsigned long id = player.userId;
    if (m_friendsIds.contains(id))
        return;
    m_friendsIds.append(id);
    m_anyList.insert(id);
    markStale(id);
    rebuildPoint();
}

namespace {

bool dropAll(QList<unsigned long>& list, unsigned long id)
{
    return list.removeAll(id) > 0;
}

} // namespace

void populationList::removeFromFriendsList(unsigned long userId)
{
    if (!m_friendsIds.contains(userId))
        return;
    dropAll(m_friendsIds, userId);
    if (!m_ignoreIds.contains(userId) && !m_blockedIds.contains(userId))
        m_anyList.remove(userId);
    markStale(userId);
    rebuildPoint();
}

void populationList::removeFromBlockedList(unsigned long userId)
{
    if (!m_blockedIds.contains(userId))
        return;
    dropAll(m_blockedIds, userId);
    if (!m_ignoreIds.contains(userId) && !m_friendsIds.contains(userId))
        m_anyList.remove(userId);
    markStale(userId);
    rebuildPoint();
}

void populationList::removeFromIgnoreList(unsigned long userId)
{
    if (!m_ignoreIds.contains(userId))
        return;
    dropAll(m_ignoreIds, userId);
    if (!m_blockedIds.contains(userId) && !m_friendsIds.contains(userId))
        m_anyList.remove(userId);
    markStale(userId);
    rebuildPoint();
}

void populationList::addToBlockedList(PlayerItem player)
{
    const unsigned long id = player.userId;
    if (m_blockedIds.contains(id))
        return;
    applyPendingRebuild();
    m_blockedIds.append(id);
    m_anyList.insert(id);
    markStale(id);
}

void populationList::addToIgnoreList(PlayerItem player)
{
    const unsigned long id = player.userId;
    if (m_ignoreIds.contains(id))
        return;
    applyPendingRebuild();
    m_ignoreIds.append(id);
    m_anyList.insert(id);
    markStale(id);
}

bool populationList::inBlockedList(unsigned long userId) const
{
    return m_blockedIds.contains(userId);
}

bool populationList::inIgnoreList(unsigned long userId) const
{
    return m_ignoreIds.contains(userId);
}

bool populationList::inAnyFriendsList(unsigned long userId) const
{
    return m_anyList.contains(userId);
}

void populationList::setGroupOrder(groupOrder order)
{
    applyPendingRebuild();
    m_groupOrder = order;
}

void populationList::setSortOrder(sortOrder order)
{
    applyPendingRebuild();
    m_sortOrder = order;
}

void populationList::setModerated(bool on)
{
    applyPendingRebuild();
    m_moderated = on;
}

// ---- look-ups

QString populationList::getLobbyPlayerNamebyUserid(unsigned long userId) const
{
    const auto it = m_players.find(userId);
    return it == m_players.end() ? QString() : it->second.item.name;
}

unsigned long populationList::getLobbyUseridByPlayerName(QString name) const
{
    const auto it = m_byName.find(foldedName(name, false));
    if (it == m_byName.end() || it->second.empty())
        return kNoUser;
    return it->second.back();
}

QString populationList::normalizeUserName(QString name) const
{
    const unsigned long id = getLobbyUseridByPlayerName(name);
    return id == kNoUser ? QString() : getLobbyPlayerNamebyUserid(id);
}

unsigned short populationList::getLobbyPlayerIconbyUserid(unsigned long userId) const
{
    const auto it = m_players.find(userId);
    return it == m_players.end() ? 0 : it->second.item.iconNumber;
}

int populationList::getPlayerRanking(unsigned long userId) const
{
    const auto it = m_players.find(userId);
    return it == m_players.end() ? 0 : it->second.item.ranking;
}

unsigned short populationList::getPlayerSortOrder(unsigned long userId) const
{
    const auto it = m_players.find(userId);
    return it == m_players.end() ? 0 : it->second.item.sortOrder;
}

unsigned int populationList::getPlayerPermits(unsigned long userId) const
{
    const auto it = m_players.find(userId);
    return it == m_players.end() ? 0 : it->second.item.permits;
}

int populationList::getPlayerRatings(unsigned long userId, int* p1, int* p2, int* p3, int* p4, int* p5,
                                     int* p6) const
{
    const auto it = m_players.find(userId);
    const PlayerItem empty;
    const PlayerItem& p = it == m_players.end() ? empty : it->second.item;
    const int values[6] = {p.experience, p.matches, p.won, p.lost, p.draws, p.ratingExtra};
    int* const out[6] = {p1, p2, p3, p4, p5, p6};
    for (int i = 0; i < 6; ++i) {
        if (out[i])
            *out[i] = it == m_players.end() ? 0 : values[i];
    }
    return it == m_players.end() ? 0 : p.rating;
}

bool populationList::isAskingOrModerating(unsigned long userId) const
{
    const auto it = m_players.find(userId);
    return it != m_players.end()
           && (it->second.item.moderationNode == ZAN_ModerationNode::Moderator
               || it->second.item.moderationNode == ZAN_ModerationNode::Asking);
}

bool populationList::isModerating(unsigned long userId) const
{
    const auto it = m_players.find(userId);
    return it != m_players.end() && it->second.item.moderationNode == ZAN_ModerationNode::Moderator;
}

PlayerItem populationList::retrievePlayerItem(unsigned long userId) const
{
    const auto it = m_players.find(userId);
    return it == m_players.end() ? PlayerItem() : it->second.item;
}

QString populationList::getLobbyPlayerNamebyIndex(int position)
{
    applyPendingRebuild();
    if (position < 0 || position >= sizeOf(m_roots[0]))
        return QString();
    const Member* m = memberAt(m_roots[0], position);
    return m ? m->item.name : QString();
}

QString populationList::retrieveDelimitedFriendsList(QString, int which) const
{
    QStringList parts;
    if (which == 0) {
        for (const unsigned long id : m_friendsIds)
            parts << getLobbyPlayerNamebyUserid(id) << QString::number(id);
    } else {
        for (const auto& entry : m_players)
            parts << entry.second.item.name << QString::number(entry.second.item.userId);
    }
    return parts.join(QLatin1Char('|'));
}

// ---- table tracking

void populationList::addUserToTable(unsigned long userId, int table, int seat)
{
    if (!m_tableTrack.add(userId, table, seat))
        return;
    // His first table: in "Playing" mode he changes group. A rebuild point
    // needs no pending rebuild run first: the next one re-places him anyway.
    markStale(userId);
    rebuildPoint();
}

void populationList::removeUserFromTable(unsigned long userId, int table)
{
    bool atNoTable = false;
    if (!m_tableTrack.remove(userId, table, &atNoTable))
        return;
    if (atNoTable)
        markStale(userId);
    rebuildPoint();
}

QHash<int, populationList::atTableTrack> populationList::getTableList(unsigned long userId, int start)
{
    return m_tableTrack.countDown(userId, start);
}
