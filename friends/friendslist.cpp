#include "friendslist.h"

#include "zanmobilefriends.h"
#include "zan_wirewords.h"

#include <cstdlib>

const QString friendsList::kBlockedKey = QStringLiteral("_________________________Blocked Players");
const QString friendsList::kIgnoredKey = QStringLiteral("_________________________Ignore In Lobby");
const QString friendsList::kBlockedGroup = QStringLiteral("Blocked Players");
const QString friendsList::kIgnoredGroup = QStringLiteral("Ignore In Lobby");

namespace {

// Names compare without case, with "_" read as a blank.
QString sortKey(const QString& name)
{
    QString key = name;
    key.replace(QLatin1Char('_'), QLatin1Char(' '));
    return key.toLower();
}

// Where a member goes in his group: before the first one whose sort order
// is lower, or equal with a name not before his; else at the end.
int placeInGroup(const QList<PlayerItem>& members, const PlayerItem& item)
{
    const QString name = sortKey(item.name);
    for (int i = 0; i < members.size(); ++i) {
        const PlayerItem& listed = members.at(i);
        if (listed.sortOrder < item.sortOrder || (listed.sortOrder == item.sortOrder && sortKey(listed.name) >= name))
            return i;
    }
    return members.size();
}

PlayerItem placeholder(const QString& group)
{
    PlayerItem item;
    item.group = group;
    return item;
}

QString statusPicture(uint32_t status)
{
    switch (status) {
    case 0:
    case Status_AppearOffline:
        return QStringLiteral("Ico__Overlay_Offline.png");
    case Status_Busy:
        return QStringLiteral("Ico__Overlay_Busy.png");
    case Status_DoNotDisturb:
        return QStringLiteral("Ico__Overlay_DND.png");
    default:
        return QStringLiteral("Ico__Overlay_Online.png");
    }
}

} // namespace

friendsList::friendsList(QObject* parent)
    : QAbstractListModel(parent)
{
    resetFriends();
}

friendsList::~friendsList() = default;

QHash<int, QByteArray> friendsList::roleNames() const
{
    return {
        {IdRole, "IdRole"},
        {UserNameRole, "UserNameRole"},
        {IconStatusRole, "IconStatusRole"},
        {IconPlayerRole, "IconPlayerRole"},
        {GroupNameRole, "GroupNameRole"},
        {UserIDRole, "UserIDRole"},
    };
}

int friendsList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows.size();
}

QVariant friendsList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size() || role < IdRole || role > UserIDRole)
        return QVariant();
    const Row& row = rows.at(index.row());
    const PlayerItem& item = row.item;
    switch (role) {
    case IdRole:
        return index.row();
    case UserNameRole:
        return row.heading ? item.group : item.name;
    case IconStatusRole:
        return row.heading ? QString() : statusPicture(item.onlineStatus);
    case IconPlayerRole:
        return row.heading ? QStringLiteral("0.png") : QStringLiteral("%1.png").arg(std::abs(int(int16_t(item.iconNumber))));
    case GroupNameRole:
        return item.group;
    case UserIDRole:
        return row.heading ? QVariant(-1) : QVariant(uint(item.userId));
    default:
        return QVariant();
    }
}

bool friendsList::showOnlyOnline() const
{
    return friendsWindow && (friendsWindow->systemOptions & ZAN_SystemOption::ShowOnlyOnline);
}

bool friendsList::addtoLobbyList(PlayerItem item, int kind)
{
    QList<unsigned long>& shown = kind == 0 ? shownFriends : kind == 1 ? shownBlocked : shownIgnored;
    if (shown.contains(item.userId))
        return false;
    if (showOnlyOnline() && item.isShownOffline())
        return true;
    const QString key = kind == 0 ? item.group : kind == 1 ? kBlockedKey : kIgnoredKey;
    auto group = groups.find(key);
    if (group == groups.end()) {
        groups.insert(key, {item});
    } else {
        group->insert(placeInGroup(*group, item), item);
    }
    shown.append(item.userId);
    return true;
}

void friendsList::groupPopList(int newGroupOrder)
{
    if (newGroupOrder != 3)
        groupOrder = newGroupOrder;
    const QHash<quint64, PlayerItem> friendsCopy = friendsRoster;

    // The shown lists are made again from the rosters, whether or not any
    // row was shown.
    shownFriends.clear();
    shownBlocked.clear();
    shownIgnored.clear();
    groups.clear();
    for (const PlayerItem& item : friendsCopy)
        addtoLobbyList(item, 0);
    if (blockedRoster.isEmpty()) {
        addtoLobbyList(placeholder(kBlockedGroup), 1);
    } else {
        for (const PlayerItem& item : qAsConst(blockedRoster))
            addtoLobbyList(item, 1);
    }
    if (ignoredRoster.isEmpty()) {
        addtoLobbyList(placeholder(kIgnoredGroup), 2);
    } else {
        for (const PlayerItem& item : qAsConst(ignoredRoster))
            addtoLobbyList(item, 2);
    }
    applyRows(rowsOfGroups());
}

QVector<friendsList::Row> friendsList::rowsOfGroups() const
{
    QVector<Row> next;
    for (auto group = groups.constBegin(); group != groups.constEnd(); ++group) {
        // A group never exists empty: its first member names the heading.
        Row heading;
        heading.key = group.key();
        heading.heading = true;
        heading.item.group = group->first().group;
        next.append(heading);
        for (const PlayerItem& member : *group) {
            Row row;
            row.key = group.key();
            row.item = member;
            next.append(row);
        }
    }
    return next;
}

int friendsList::findRow(const Row& wanted, int from) const
{
    for (int i = from; i < rows.size(); ++i) {
        if (rows.at(i).sameRow(wanted))
            return i;
    }
    return -1;
}

QVector<int> friendsList::changedRoles(const Row& before, const Row& after) const
{
    QVector<int> roles;
    const PlayerItem& a = before.item;
    const PlayerItem& b = after.item;
    if (before.heading) {
        if (a.group != b.group)
            roles << UserNameRole << GroupNameRole;
        return roles;
    }
    if (a.name != b.name)
        roles << UserNameRole;
    if (statusPicture(a.onlineStatus) != statusPicture(b.onlineStatus))
        roles << IconStatusRole;
    if (std::abs(int(int16_t(a.iconNumber))) != std::abs(int(int16_t(b.iconNumber))))
        roles << IconPlayerRole;
    if (a.group != b.group)
        roles << GroupNameRole;
    return roles;
}

void friendsList::applyRows(QVector<Row> next)
{
    for (int i = 0; i < rows.size(); ++i)
        rows[i].origin = i;

    QSet<QString> wanted;
    for (const Row& row : qAsConst(next))
        wanted.insert(row.identity());
    QSet<QString> present;

    // Rows that go, from the bottom up, one announcement per run.
    for (int last = rows.size() - 1; last >= 0;) {
        if (wanted.contains(rows.at(last).identity())) {
            present.insert(rows.at(last).identity());
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !wanted.contains(rows.at(first - 1).identity()))
            --first;
        beginRemoveRows(QModelIndex(), first, last);
        rows.remove(first, last - first + 1);
        endRemoveRows();
        last = first - 1;
    }

    // Then every wanted row in its place: kept rows moved where the order
    // changed, new rows inserted, one announcement per run of new rows.
    QVector<QVector<int>> roles(next.size());
    for (int i = 0; i < next.size();) {
        if (i < rows.size() && rows.at(i).sameRow(next.at(i))) {
            roles[i] = changedRoles(rows.at(i), next.at(i));
            const int origin = rows.at(i).origin;
            rows[i] = next.at(i);
            rows[i].origin = origin;
            ++i;
            continue;
        }
        const int at = findRow(next.at(i), i + 1);
        if (at >= 0) {
            beginMoveRows(QModelIndex(), at, at, QModelIndex(), i);
            rows.move(at, i);
            endMoveRows();
            continue; // compared on the next pass
        }
        int end = i + 1;
        while (end < next.size() && !present.contains(next.at(end).identity()))
            ++end;
        beginInsertRows(QModelIndex(), i, end - 1);
        for (int k = i; k < end; ++k) {
            rows.insert(k, next.at(k));
            rows[k].origin = k; // new: nothing of it changed
            present.insert(next.at(k).identity());
        }
        endInsertRows();
        i = end;
    }

    // A row whose number changed has a new IdRole.
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).origin != i && !roles[i].contains(IdRole))
            roles[i] << IdRole;
        rows[i].origin = -1;
    }
    for (int first = 0; first < rows.size();) {
        if (roles.at(first).isEmpty()) {
            ++first;
            continue;
        }
        int last = first;
        while (last + 1 < rows.size() && roles.at(last + 1) == roles.at(first))
            ++last;
        emit dataChanged(index(first, 0), index(last, 0), roles.at(first));
        first = last + 1;
    }
}

// A friend added is shown at once, where a rebuild would place him: the
// page's counts, read from the rosters, would otherwise count a row that is
// not there.
void friendsList::addToFriendsList(PlayerItem item)
{
    if (shownFriends.contains(item.userId))
        return;
    friendsRoster.insert(item.userId, item);
    groupPopList(groupOrder);
    emit rostersChanged();
}

// Removals test the rosters, not only the shown ids: a member hidden by the
// online-only option must still leave his roster when the server says so.
void friendsList::removeFromFriendsList(unsigned long userId)
{
    if (!shownFriends.contains(userId) && !friendsRoster.contains(userId))
        return;
    shownFriends.removeAll(userId);
    friendsRoster.remove(userId);
    groupPopList(groupOrder);
    emit rostersChanged();
}

void friendsList::addToBlockedList(PlayerItem item)
{
    if (shownBlocked.contains(item.userId))
        return;
    item.group = kBlockedGroup;
    shownBlocked.append(item.userId);
    blockedRoster.insert(item.userId, item);
    groupPopList(groupOrder);
    emit rostersChanged();
}

void friendsList::removeFromBlockedList(unsigned long userId)
{
    if (!shownBlocked.contains(userId) && !blockedRoster.contains(userId))
        return;
    shownBlocked.removeAll(userId);
    blockedRoster.remove(userId);
    groupPopList(groupOrder);
    emit rostersChanged();
}

void friendsList::addToIgnoreList(PlayerItem item)
{
    if (shownIgnored.contains(item.userId))
        return;
    item.group = kIgnoredGroup;
    shownIgnored.append(item.userId);
    ignoredRoster.insert(item.userId, item);
    groupPopList(groupOrder);
    emit rostersChanged();
}

void friendsList::removeFromIgnoreList(unsigned long userId)
{
    if (!shownIgnored.contains(userId) && !ignoredRoster.contains(userId))
        return;
    shownIgnored.removeAll(userId);
    ignoredRoster.remove(userId);
    groupPopList(groupOrder);
    emit rostersChanged();
}

void friendsList::updateFriendsStatus(unsigned long userId, ConnectionStates status)
{
    if (getLobbyPlayerNamebyUserid(userId).isEmpty())
        return;
    for (QHash<quint64, PlayerItem>* roster : {&friendsRoster, &blockedRoster, &ignoredRoster}) {
        auto found = roster->find(userId);
        if (found != roster->end())
            found->onlineStatus = status;
    }
    groupPopList(groupOrder);
    emit rostersChanged();
}

void friendsList::clearTree(ClearTreeOptions which)
{
    // The whole roster goes, hidden members too.
    if (which == ClearAll || which == ClearFriends) {
        friendsRoster.clear();
        shownFriends.clear();
    }
    if (which == ClearAll || which == ClearBlocked) {
        blockedRoster.clear();
        shownBlocked.clear();
    }
    if (which == ClearAll || which == ClearIgnored) {
        ignoredRoster.clear();
        shownIgnored.clear();
    }
    groupPopList(groupOrder);
    emit rostersChanged();
}

QList<unsigned long> friendsList::getGroupList(QString groupName) const
{
    // A request for a group is for all of it: every member, shown or hidden
    // by the online-only option, in the order the group has with every
    // member shown (placed in the roster's order, as a rebuild places them).
    const bool blocked = groupName == kBlockedKey;
    const bool special = blocked || groupName == kIgnoredKey;
    const QHash<quint64, PlayerItem>& roster = !special ? friendsRoster : blocked ? blockedRoster : ignoredRoster;
    QList<PlayerItem> members;
    for (const PlayerItem& item : roster) {
        if (special || item.group == groupName)
            members.insert(placeInGroup(members, item), item);
    }
    if (special && members.isEmpty())
        members.append(placeholder(blocked ? kBlockedGroup : kIgnoredGroup));
    QList<unsigned long> ids;
    for (const PlayerItem& member : qAsConst(members))
        ids.append(member.userId);
    return ids;
}

unsigned long friendsList::getLobbyUseridByPlayerName(QString name) const
{
    for (const QHash<quint64, PlayerItem>* roster : {&friendsRoster, &blockedRoster, &ignoredRoster}) {
        unsigned long found = kNoUser;
        for (const PlayerItem& item : *roster) {
            if (item.name.compare(name, Qt::CaseInsensitive) == 0)
                found = item.userId;
        }
        if (found != kNoUser)
            return found;
    }
    return kNoUser;
}

QString friendsList::getLobbyPlayerNamebyUserid(unsigned long userId) const
{
    return friendsRoster.value(userId).name;
}

QString friendsList::normalizeUserName(QString name) const
{
    const QString known = getLobbyPlayerNamebyUserid(getLobbyUseridByPlayerName(name));
    return known.isEmpty() ? name : known;
}

// What the rosters hold, whatever the online-only option shows: a member's
// box offers "Add Friend" or "Block" by these, and a friend who appears
// offline is still a friend.
bool friendsList::inFriendsList(QString uname) const
{
    return friendsRoster.contains(getLobbyUseridByPlayerName(uname));
}

bool friendsList::inIgnoreList(QString uname) const
{
    return ignoredRoster.contains(getLobbyUseridByPlayerName(uname));
}

bool friendsList::inBlockedList(QString uname) const
{
    return blockedRoster.contains(getLobbyUseridByPlayerName(uname));
}

int friendsList::getOnlineFriendsCount() const
{
    int online = 0;
    for (const PlayerItem& item : friendsRoster) {
        if (!item.isShownOffline())
            ++online;
    }
    return online;
}

void friendsList::resetFriends()
{
    // Everything goes: one announcement for all the rows, made once the
    // rosters are empty so that whoever counts on it counts nothing.
    const bool announce = !rows.isEmpty();
    if (announce)
        beginRemoveRows(QModelIndex(), 0, rows.size() - 1);
    rows.clear();
    friendsRoster.clear();
    blockedRoster.clear();
    ignoredRoster.clear();
    shownFriends.clear();
    shownBlocked.clear();
    shownIgnored.clear();
    groups.clear();
    if (announce)
        endRemoveRows();
    emit rostersChanged();
}

int friendsList::friendIconNumber(unsigned long userId) const
{
    const auto found = friendsRoster.constFind(userId);
    return found == friendsRoster.constEnd() ? 0 : found->iconNumber;
}

// ---- the population model's operations on the friends roster

void friendsList::updateLobbyList(int userId, unsigned short status)
{
    const auto it = friendsRoster.find(quint64(uint32_t(userId)));
    if (it == friendsRoster.end())
        return;
    it->onlineStatus = status;
    groupPopList(3);
    emit rostersChanged();
}

void friendsList::updateLobbyList(int userId, QString, int permits, short sortOrder, int iconNumber)
{
    const auto it = friendsRoster.find(quint64(uint32_t(userId)));
    if (it == friendsRoster.end())
        return;
    it->permits = uint32_t(permits);
    it->sortOrder = uint16_t(sortOrder);
    it->iconNumber = uint16_t(iconNumber);
    groupPopList(3);
}

void friendsList::removeFromLobby(unsigned int userId)
{
    if (friendsRoster.remove(userId) == 0)
        return;
    shownFriends.removeAll(userId);
    groupPopList(3);
    emit rostersChanged();
}

void friendsList::updateRatings(unsigned long userId, int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8)
{
    const auto it = friendsRoster.find(userId);
    if (it == friendsRoster.end())
        return;
    it->experience = a1; // rating 7
    it->draws = a2;      // rating 5
    it->lost = a3;       // rating 4
    it->matches = a4;    // rating 2
    it->unfinished = a5; // rating 6
    it->won = a6;        // rating 3
    it->rating = a7;     // rating 1
    it->ratingExtra = a8;
}

void friendsList::updateRanking(unsigned long userId, int ranking)
{
    const auto it = friendsRoster.find(userId);
    if (it != friendsRoster.end())
        it->ranking = ranking;
}

int friendsList::getPlayerRatings(unsigned long userId, int* p1, int* p2, int* p3, int* p4, int* p5, int* p6) const
{
    const PlayerItem p = retrievePlayerItem(userId);
    const int values[6] = {p.experience, p.matches, p.won, p.lost, p.draws, p.ratingExtra};
    int* const out[6] = {p1, p2, p3, p4, p5, p6};
    for (int i = 0; i < 6; ++i) {
        if (out[i])
            *out[i] = values[i];
    }
    return p.rating;
}

int friendsList::getPlayerRanking(unsigned long userId) const
{
    return retrievePlayerItem(userId).ranking;
}

unsigned short friendsList::getPlayerSortOrder(unsigned long userId) const
{
    return retrievePlayerItem(userId).sortOrder;
}

unsigned int friendsList::getPlayerPermits(unsigned long userId) const
{
    return retrievePlayerItem(userId).permits;
}

unsigned short friendsList::getLobbyPlayerIconbyUserid(unsigned long userId) const
{
    return retrievePlayerItem(userId).iconNumber;
}

QString friendsList::retrieveDelimitedFriendsList(QString, int which) const
{
    QStringList parts;
    if (which == 0) {
        for (const unsigned long id : shownFriends)
            parts << getLobbyPlayerNamebyUserid(id) << QString::number(id);
    } else {
        for (const PlayerItem& p : friendsRoster)
            parts << p.name << QString::number(p.userId);
    }
    return parts.join(QLatin1Char('|'));
}

void friendsList::markAllOffline()
{
    for (PlayerItem& p : friendsRoster)
        p.onlineStatus = 0;
    groupPopList(3);
    emit rostersChanged();
}

void friendsList::updateModeratedNode(unsigned long userId, short node)
{
    const auto it = friendsRoster.find(userId);
    if (it != friendsRoster.end())
        it->moderationNode = node;
    groupPopList(3);
}

bool friendsList::isAskingOrModerating(unsigned long userId) const
{
    const auto it = friendsRoster.constFind(userId);
    return it != friendsRoster.constEnd()
           && (it->moderationNode == ZAN_ModerationNode::Moderator || it->moderationNode == ZAN_ModerationNode::Asking);
}

bool friendsList::isModerating(unsigned long userId) const
{
    const auto it = friendsRoster.constFind(userId);
    return it != friendsRoster.constEnd() && it->moderationNode == ZAN_ModerationNode::Moderator;
}

PlayerItem friendsList::retrievePlayerItem(unsigned long userId) const
{
    return friendsRoster.value(userId, PlayerItem());
}

bool friendsList::inAnyFriendsList(unsigned long userId) const
{
    return shownFriends.contains(userId) || shownBlocked.contains(userId) || shownIgnored.contains(userId);
}

bool friendsList::inList(unsigned long userId, int kind) const
{
    const QList<unsigned long>& shown = kind == 0 ? shownFriends : kind == 1 ? shownBlocked : shownIgnored;
    return shown.contains(userId);
}

QHash<int, friendsList::atTableTrack> friendsList::getTableList(unsigned long userId, int start)
{
    return tableTrack.countDown(userId, start);
}

void friendsList::addUserToTable(unsigned long userId, int table, int seat)
{
    if (tableTrack.add(userId, table, seat))
        groupPopList(3);
}

void friendsList::removeUserFromTable(unsigned long userId, int table)
{
    if (tableTrack.remove(userId, table, nullptr))
        groupPopList(3);
}
