#include "friendslist.h"

#include "zanmobilefriends.h"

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

int friendsList::countRows() const
{
    int rows = 0;
    for (const QList<PlayerItem>& members : groups)
        rows += members.size() + 1;
    return rows;
}

int friendsList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : countRows();
}

bool friendsList::locate(int row, const PlayerItem** member, const PlayerItem** heading) const
{
    if (row < 0)
        return false;
    for (const QList<PlayerItem>& members : groups) {
        const int size = members.size() + 1;
        if (row < size) {
            // A group never exists empty: its first member names the heading.
            *heading = &members.first();
            *member = row == 0 ? nullptr : &members.at(row - 1);
            return true;
        }
        row -= size;
    }
    return false;
}

QVariant friendsList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role < IdRole || role > UserIDRole)
        return QVariant();
    const PlayerItem* member = nullptr;
    const PlayerItem* heading = nullptr;
    if (!locate(index.row(), &member, &heading))
        return QVariant();
    switch (role) {
    case IdRole:
        return index.row();
    case UserNameRole:
        return member ? member->name : heading->group;
    case IconStatusRole:
        return member ? statusPicture(member->onlineStatus) : QString();
    case IconPlayerRole:
        return member ? QStringLiteral("%1.png").arg(std::abs(int(int16_t(member->iconNumber))))
                      : QStringLiteral("0.png");
    case GroupNameRole:
        return member ? member->group : heading->group;
    case UserIDRole:
        return member ? QVariant(uint(member->userId)) : QVariant(-1);
    default:
        return QVariant();
    }
}

bool friendsList::showOnlyOnline() const
{
    return friendsWindow && (friendsWindow->systemOptions & 0x10000);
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
        QList<PlayerItem>& members = *group;
        const QString name = sortKey(item.name);
        int at = members.size();
        for (int i = 0; i < members.size(); ++i) {
            const PlayerItem& listed = members.at(i);
            if (listed.sortOrder < item.sortOrder
                || (listed.sortOrder == item.sortOrder && sortKey(listed.name) >= name)) {
                at = i;
                break;
            }
        }
        members.insert(at, item);
    }
    shown.append(item.userId);
    return true;
}

void friendsList::groupPopList(int newGroupOrder)
{
    if (newGroupOrder != 3)
        groupOrder = newGroupOrder;
    const QHash<quint64, PlayerItem> friendsCopy = friendsRoster;

    const int oldRows = countRows();
    if (oldRows > 0)
        beginRemoveRows(QModelIndex(), 0, oldRows - 1);
    // The shown lists are emptied even when no row was shown: a friend added
    // to an empty model is already noted as shown and would otherwise never
    // be placed.
    shownFriends.clear();
    shownBlocked.clear();
    shownIgnored.clear();
    groups.clear();
    if (oldRows > 0)
        endRemoveRows();

    // Placed aside first, so the insertion can announce its exact size.
    QMap<QString, QList<PlayerItem>> placed;
    groups.swap(placed);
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
    groups.swap(placed);
    int newRows = 0;
    for (const QList<PlayerItem>& members : qAsConst(placed))
        newRows += members.size() + 1;
    if (newRows > 0) {
        beginInsertRows(QModelIndex(), 0, newRows - 1);
        groups.swap(placed);
        endInsertRows();
    }
}

void friendsList::addToFriendsList(PlayerItem item)
{
    if (shownFriends.contains(item.userId))
        return;
    shownFriends.append(item.userId);
    friendsRoster.insert(item.userId, item);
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
}

void friendsList::addToBlockedList(PlayerItem item)
{
    if (shownBlocked.contains(item.userId))
        return;
    item.group = kBlockedGroup;
    shownBlocked.append(item.userId);
    blockedRoster.insert(item.userId, item);
    groupPopList(groupOrder);
}

void friendsList::removeFromBlockedList(unsigned long userId)
{
    if (!shownBlocked.contains(userId) && !blockedRoster.contains(userId))
        return;
    shownBlocked.removeAll(userId);
    blockedRoster.remove(userId);
    groupPopList(groupOrder);
}

void friendsList::addToIgnoreList(PlayerItem item)
{
    if (shownIgnored.contains(item.userId))
        return;
    item.group = kIgnoredGroup;
    shownIgnored.append(item.userId);
    ignoredRoster.insert(item.userId, item);
    groupPopList(groupOrder);
}

void friendsList::removeFromIgnoreList(unsigned long userId)
{
    if (!shownIgnored.contains(userId) && !ignoredRoster.contains(userId))
        return;
    shownIgnored.removeAll(userId);
    ignoredRoster.remove(userId);
    groupPopList(groupOrder);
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
}

QList<unsigned long> friendsList::getGroupList(QString groupName) const
{
    QList<unsigned long> ids;
    const auto group = groups.constFind(groupName);
    if (group == groups.constEnd())
        return ids;
    for (const PlayerItem& member : *group)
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

bool friendsList::inFriendsList(QString uname) const
{
    return shownFriends.contains(getLobbyUseridByPlayerName(uname));
}

bool friendsList::inIgnoreList(QString uname) const
{
    return shownIgnored.contains(getLobbyUseridByPlayerName(uname));
}

bool friendsList::inBlockedList(QString uname) const
{
    return shownBlocked.contains(getLobbyUseridByPlayerName(uname));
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
    const int rows = countRows();
    if (rows > 0)
        beginRemoveRows(QModelIndex(), 0, rows - 1);
    friendsRoster.clear();
    blockedRoster.clear();
    ignoredRoster.clear();
    shownFriends.clear();
    shownBlocked.clear();
    shownIgnored.clear();
    groups.clear();
    if (rows > 0)
        endRemoveRows();
}
