/*
 * Keeps three rosters, of friends, blocked and ignored members, and derives from them one sorted
 * list of rows, with a heading over each group, that Qt views read as a model. A change goes into
 * a roster first; then either showAsRecorded adjusts that one member's rows, or groupPopList works
 * out the whole list again and merges it into the shown one. Both paths announce what they insert,
 * remove and change. The shown hashes point at the rows themselves, and rows are found by binary
 * search, so the list must stay sorted by rowLess and a row must keep its address while it is
 * listed.
 */
#include "friendslist.h"

#include "zanmobilefriends.h"
#include "zan_wirewords.h"

#include <algorithm>
#include <cstdlib>

// The keys sort and identify the two groups, while the texts below are what their headings read.
// In code-unit order an underscore (0x5F) comes after the capitals and before the small letters,
// so a friends' group "Work" stands above these two and "work" below them.
const QString friendsList::kBlockedKey = QStringLiteral("_________________________Blocked Players");
const QString friendsList::kIgnoredKey = QStringLiteral("_________________________Ignore In Lobby");
const QString friendsList::kBlockedGroup = QStringLiteral("Blocked Players");
const QString friendsList::kIgnoredGroup = QStringLiteral("Ignore In Lobby");

namespace {

const QVector<int> kIdRole{friendsList::IdRole};

// Names compare without case, with "_" read as a blank.
QString sortKey(const QString& name)
{
    QString key = name;
    key.replace(QLatin1Char('_'), QLatin1Char(' '));
    // "Al_B" and "al b" both become "al b"; rowLess then separates such members by id.
    return key.toLower();
}

// Carries nothing but its group. The other fields keep their defaults, and the rest of the class
// looks for the placeholder under id 0.
PlayerItem placeholder(const QString& group)
{
    PlayerItem item;
    item.group = group;
    return item;
}

QString statusPicture(uint32_t status)
{
    // A status without a case of its own counts as online, so a new value shows the online picture
    // until it gets a case here.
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
    // The list is flat: rows have no children, and a valid parent must report none or a view would
    // look for a subtree.
    return parent.isValid() ? 0 : rows.size();
}

QVariant friendsList::data(const QModelIndex& index, int role) const
{
    // A valid index has no negative row, so the upper bound is the one left to test. The role test
    // relies on IdRole and UserIDRole being the lowest and highest role.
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
        // The icon number is stored unsigned but read as a signed 16-bit value whose sign is
        // dropped for the picture: 65531 reads as -5 and gives "5.png".
        return row.heading ? QStringLiteral("0.png") : QStringLiteral("%1.png").arg(std::abs(int(int16_t(item.iconNumber))));
    case GroupNameRole:
        return item.group;
    case UserIDRole:
        // Headings answer -1, which keeps them apart from a placeholder's 0.
        return row.heading ? QVariant(-1) : QVariant(uint(item.userId));
    default:
        return QVariant();
    }
}

// Groups by key, in code-unit order; a group's heading first; then higher
// sort orders first, names without case, and, between equal names, the id
// and the roster, so that no two rows tie.
bool friendsList::rowLess(const Row& a, const Row& b)
{
    // Members of one group share their key's text, so most comparisons
    // never read it.
    if (!a.key.isSharedWith(b.key) && a.key != b.key)
        return a.key < b.key;
    if (a.heading != b.heading)
        return a.heading;
    // Two headings of one key are equal, which lets applyRows match a shown heading with the newly
    // built one.
    if (a.heading)
        return false;
    if (a.item.sortOrder != b.item.sortOrder)
        return a.item.sortOrder > b.item.sortOrder;
    // The prefixes hold the first eight characters of the sort name as two integers, ordered as
    // the text is. The full comparison below runs for names that agree that far.
    if (a.namePrefix[0] != b.namePrefix[0])
        return a.namePrefix[0] < b.namePrefix[0];
    if (a.namePrefix[1] != b.namePrefix[1])
        return a.namePrefix[1] < b.namePrefix[1];
    if (const int names = a.sortName.compare(b.sortName))
        return names < 0;
    if (a.item.userId != b.item.userId)
        return a.item.userId < b.item.userId;
    // One member can be in two rosters, and both rows share a key when his friends' group is named
    // like the blocked or ignored key.
    return a.kind < b.kind;
}

// Friends are grouped by their own group text, the others by a fixed key whatever their item's
// group says.
const QString& friendsList::keyOf(const PlayerItem& item, int kind) const
{
    return kind == FriendKind ? item.group : kind == BlockedKind ? kBlockedKey : kIgnoredKey;
}

// A value that is neither FriendKind nor BlockedKind selects the ignored roster.
QHash<quint64, PlayerItem>& friendsList::roster(int kind)
{
    return kind == FriendKind ? friendsRoster : kind == BlockedKind ? blockedRoster : ignoredRoster;
}

const QHash<quint64, PlayerItem>& friendsList::roster(int kind) const
{
    return kind == FriendKind ? friendsRoster : kind == BlockedKind ? blockedRoster : ignoredRoster;
}

// One text for each key, so that comparisons within a group stop at once,
// and a roster of thousands in a few groups keeps a few texts.
const QString& friendsList::sharedKey(const QString& key) const
{
    // The search goes by value but hands back the stored text. Rows built from it share one
    // buffer, which is what isSharedWith in rowLess detects without reading the characters.
    const auto known = groupKeys.constFind(key);
    return known != groupKeys.constEnd() ? *known : *groupKeys.insert(key);
}

// Builds the row with everything rowLess needs worked out beforehand, so that sorting and
// searching don't have to convert the name again.
friendsList::Row friendsList::memberRow(const PlayerItem& item, int kind) const
{
    Row row;
    row.key = sharedKey(keyOf(item, kind));
    row.kind = kind;
    row.sortName = sortKey(item.name);
    // Four 16-bit characters go into each word, the first one highest, with zeros past the name's
    // end so that a shorter name sorts first. "ab" gives 0x0061006200000000 and 0.
    for (int i = 0; i < 8; ++i) {
        quint64& part = row.namePrefix[i / 4];
        part = part << 16 | (i < row.sortName.size() ? row.sortName.at(i).unicode() : 0);
    }
    row.item = item;
    // Equal texts are made to share one buffer. A blocked or ignored member's group differs from
    // his key and stays as it is.
    if (row.item.group == row.key)
        row.item.group = row.key;
    return row;
}

friendsList::Row friendsList::placeholderRow(int kind) const
{
    return memberRow(placeholder(kind == BlockedKind ? kBlockedGroup : kIgnoredGroup), kind);
}

bool friendsList::showOnlyOnline() const
{
    // Without a window the option counts as off.
    return friendsWindow && (friendsWindow->systemOptions & ZAN_SystemOption::ShowOnlyOnline);
}

// The index of the row if it is listed, otherwise the index where it belongs. This holds while the
// list is sorted and no two rows tie.
int friendsList::placeOf(const Row& row) const
{
    return rows.lowerBound(row, rowLess);
}

// The hash gives the row's address, and the row then serves as its own search key, so its index is
// found without a scan. Comparing addresses at the end confirms that the search landed on this
// very row; -1 means the id is not shown.
int friendsList::rowOf(int kind, unsigned long userId) const
{
    const Row* row = shown[kind].value(userId);
    if (!row)
        return -1;
    const int at = placeOf(*row);
    return at < rows.size() && &rows.at(at) == row ? at : -1;
}

// Stores the argument's address, so it must be given the row inside the list and not a copy about
// to go out of scope.
void friendsList::remember(const Row& row)
{
    if (!row.heading)
        shown[row.kind].insert(row.item.userId, &row);
}

void friendsList::forget(const Row& row)
{
    if (row.heading)
        return;
    // The id may already point at another row. When a member's sort order rises, applyRows inserts
    // his new row further up before it removes the old one, and the new entry must survive that
    // removal.
    const auto found = shown[row.kind].find(row.item.userId);
    if (found != shown[row.kind].end() && *found == &row)
        shown[row.kind].erase(found);
}

// Needs a count of at least 1, because Qt takes the last row inclusively: at 5 with a count of 3
// it announces 5 to 7.
void friendsList::takeRows(int at, int count)
{
    beginRemoveRows(QModelIndex(), at, at + count - 1);
    // The hash entries go first, while the rows whose addresses they are compared with still
    // exist.
    for (int k = at; k < at + count; ++k)
        forget(rows.at(k));
    rows.erase(at, count);
    endRemoveRows();
}

// The caller has to announce the insertion. The list makes its own copy of the row, and it is that
// copy which is remembered.
void friendsList::putRow(int at, const Row& row)
{
    rows.insert(at, row);
    remember(rows.at(at));
}

// Replaces a run of rows by another at the same place, announced as a removal followed by an
// insertion; either part may be empty.
void friendsList::spliceRows(int at, int removed, const Row* added, int count)
{
    if (removed > 0)
        takeRows(at, removed);
    if (count > 0) {
        beginInsertRows(QModelIndex(), at, at + count - 1);
        for (int k = 0; k < count; ++k)
            putRow(at + k, added[k]);
        endInsertRows();
    }
    // The rows below have new numbers.
    const int below = at + count;
    // IdRole is the row number, so it changes below the splice unless as many rows came as went.
    // One row inserted at 4 into a list of 10 announces 5 to 10.
    if (removed != count && below < rows.size())
        emit dataChanged(index(below, 0), index(rows.size() - 1, 0), kIdRole);
}

// A heading reads the group of the first member below it. That text can change while the key
// stays, when friends whose group is named like the blocked or ignored key are mixed with those
// members. Does nothing unless the given row is the first under its heading.
void friendsList::refreshHeading(int member)
{
    if (member <= 0 || member >= rows.size() || rows.at(member).heading || !rows.at(member - 1).heading)
        return;
    Row& heading = rows[member - 1];
    const QString& group = rows.at(member).item.group;
    if (heading.item.group == group)
        return;
    heading.item.group = group;
    emit dataChanged(index(member - 1, 0), index(member - 1, 0), {UserNameRole, GroupNameRole});
}

void friendsList::showRow(const Row& row)
{
    const int at = placeOf(row);
    // A shown group has its heading above the place of any of its members, so the row just above
    // carries the same key exactly when the group is shown.
    const bool groupShown = at > 0 && rows.at(at - 1).key == row.key;
    if (groupShown) {
        spliceRows(at, 0, &row, 1);
    } else {
        Row heading;
        heading.key = row.key;
        heading.heading = true;
        heading.item.group = row.item.group;
        const Row both[] = {heading, row};
        spliceRows(at, 0, both, 2);
    }
    // With a new heading inserted as well, the member stands one row further down.
    refreshHeading(groupShown ? at : at + 1);
}

void friendsList::hideRow(int kind, unsigned long userId)
{
    const int at = rowOf(kind, userId);
    if (at < 0)
        return;
    // The last member takes his group's heading with him.
    const bool last = rows.at(at - 1).heading && (at + 1 == rows.size() || rows.at(at + 1).heading);
    // The heading is the row above, so two rows go, starting there.
    if (last)
        spliceRows(at - 1, 2);
    else
        spliceRows(at, 1);
    // The next row has moved up to this index and may now be the group's first member.
    if (!last)
        refreshHeading(at);
}

// Puts a new row in the place of the one shown under userId. The new row may have a different id,
// as when a member takes over from the placeholder.
void friendsList::replaceRow(int kind, unsigned long userId, const Row& row)
{
    const int at = rowOf(kind, userId);
    // The row may stay where it is if it keeps its key and still sorts strictly between its
    // neighbours. A result of -1 from rowOf fails the first test, and the row is then simply
    // shown.
    const bool inPlace = at > 0 && rows.at(at).key == row.key && rowLess(rows.at(at - 1), row)
                         && (at + 1 == rows.size() || rowLess(row, rows.at(at + 1)));
    if (!inPlace) {
        hideRow(kind, userId);
        showRow(row);
        return;
    }
    if (sameRow(rows.at(at), row)) {
        // The roles are worked out before the assignment overwrites the old values. Assigning
        // keeps the row at its address, so the pointer in shown stays good.
        const QVector<int> roles = changedRoles(rows.at(at), row);
        rows[at] = row;
        if (!roles.isEmpty())
            emit dataChanged(index(at, 0), index(at, 0), roles);
    } else {
        spliceRows(at, 1, &row, 1);
    }
    refreshHeading(at);
}

// Brings the rows for one id in line with its roster, so the roster must be changed before the
// call. What the roster wants is compared with what is shown, and the row is replaced, shown or
// hidden accordingly.
void friendsList::showAsRecorded(int kind, unsigned long userId)
{
    // Until it is first built the model shows nothing, not even the empty
    // rosters' placeholders: the first change builds it whole.
    if (!built) {
        groupPopList(groupOrder);
        return;
    }
    const auto found = roster(kind).constFind(userId);
    const bool wanted = found != roster(kind).constEnd() && !hidden(*found);
    const bool isShown = shown[kind].contains(userId);
    // Id 0 is left out because the placeholder is listed under it as well.
    if (kind != FriendKind && userId != 0) {
        // The placeholder of an empty roster gives its row to the first
        // member, and takes the last one's.
        const bool wantsPlaceholder = placeholderWanted(kind);
        const bool showsPlaceholder = placeholderShown(kind);
        // When member 42 joins an empty blocked roster, the row under id 0 becomes his. Handing
        // the row over keeps the group and its heading in place, where hiding one and showing the
        // other could remove and rebuild both.
        if (wanted && !isShown && showsPlaceholder && !wantsPlaceholder) {
            replaceRow(kind, 0, memberRow(*found, kind));
            return;
        }
        if (!wanted && isShown && wantsPlaceholder && !showsPlaceholder) {
            replaceRow(kind, userId, placeholderRow(kind));
            return;
        }
    }
    if (wanted && isShown)
        replaceRow(kind, userId, memberRow(*found, kind));
    else if (wanted)
        showRow(memberRow(*found, kind));
    else if (isShown)
        hideRow(kind, userId);
    // Catches what the exchange above does not, such as a hidden member joining an empty roster:
    // no row is shown for him, yet the placeholder has to go.
    if (kind != FriendKind)
        followPlaceholder(kind);
}

// An empty blocked or ignored roster shows a placeholder under its heading,
// so that the heading stays.
void friendsList::followPlaceholder(int kind)
{
    const bool wanted = placeholderWanted(kind);
    const bool isShown = placeholderShown(kind);
    if (wanted && !isShown)
        showRow(placeholderRow(kind));
    else if (!wanted && isShown)
        hideRow(kind, 0);
}

bool friendsList::placeholderWanted(int kind) const
{
    // The placeholder has to pass the same hidden test as a member, so it can be absent although
    // the roster is empty.
    return roster(kind).isEmpty() && !hidden(placeholder(QString()));
}

// The placeholder is shown under id 0, and so is a member whose id is 0:
// only the roster tells the two apart.
bool friendsList::placeholderShown(int kind) const
{
    return shown[kind].contains(0) && !roster(kind).contains(0);
}

// onlineFriends is the number of friends on the roster who are not shown offline. Dropping the old
// record first takes its share back, so a friend who stays online counts -1 and +1, and one who
// comes online counts +1.
void friendsList::storeFriend(PlayerItem item)
{
    dropFriend(item.userId);
    item.group = sharedKey(item.group);
    friendsRoster.insert(item.userId, item);
    if (!item.isShownOffline())
        ++onlineFriends;
}

void friendsList::dropFriend(unsigned long userId)
{
    const auto found = friendsRoster.find(userId);
    if (found == friendsRoster.end())
        return;
    // Has to be read before the record is erased.
    if (!found->isShownOffline())
        --onlineFriends;
    friendsRoster.erase(found);
}

void friendsList::countOnline()
{
    onlineFriends = 0;
    for (const PlayerItem& item : qAsConst(friendsRoster)) {
        if (!item.isShownOffline())
            ++onlineFriends;
    }
}

// Adds a row without touching a roster, so the next groupPopList takes it away again unless a
// roster holds the member. Returns false for an id already shown, and true even when the item is
// hidden and gets no row.
bool friendsList::addtoLobbyList(PlayerItem item, int kind)
{
    kind = kindOf(kind);
    if (shown[kind].contains(item.userId))
        return false;
    if (!hidden(item))
        showRow(memberRow(item, kind));
    return true;
}

// Rebuilds the list from the rosters. An order of 3 keeps the stored one, which is how the
// operations further down ask for a plain refresh.
void friendsList::groupPopList(int newGroupOrder)
{
    if (newGroupOrder != 3)
        groupOrder = newGroupOrder;
    // The carried-over operations change records in place before they
    // rebuild: count again what they may have changed.
    countOnline();
    applyRows(rowsOfRosters());
    built = true;
}

// Works out the complete list that should be shown: members that are not hidden, placeholders for
// empty rosters, sorted, then headings put in. It changes nothing shown; applyRows does that.
QVector<friendsList::Row> friendsList::rowsOfRosters() const
{
    QVector<Row> next;
    next.reserve(friendsRoster.size() + blockedRoster.size() + ignoredRoster.size() + 8);
    const auto add = [&](const PlayerItem& item, int kind) {
        if (!hidden(item))
            next.append(memberRow(item, kind));
    };
    for (const PlayerItem& item : friendsRoster)
        add(item, FriendKind);
    for (const int kind : {BlockedKind, IgnoredKind}) {
        const QHash<quint64, PlayerItem>& members = kind == BlockedKind ? blockedRoster : ignoredRoster;
        if (members.isEmpty())
            add(placeholderRow(kind).item, kind);
        for (const PlayerItem& item : members)
            add(item, kind);
    }
    // The hashes yield their members in no particular order, so the result is repeatable because
    // rowLess leaves no ties.
    std::sort(next.begin(), next.end(), rowLess);

    // Each group under its heading, which reads its first member's group.
    QVector<Row> withHeadings;
    // At worst each member has a group to himself and brings one heading, hence twice the size.
    withHeadings.reserve(next.size() * 2);
    for (int i = 0; i < next.size(); ++i) {
        if (i == 0 || next.at(i - 1).key != next.at(i).key) {
            Row heading;
            heading.key = next.at(i).key;
            heading.heading = true;
            heading.item.group = next.at(i).item.group;
            withHeadings.append(heading);
        }
        withHeadings.append(next.at(i));
    }
    return withHeadings;
}

// Compares what data() would answer and not the raw fields: an icon going from 5 to -5, or a
// status from 0 to Status_AppearOffline, reports nothing. Changed row numbers are left to the
// caller.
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

// The shown rows and the wanted ones are in the same order, so one merge
// finds what goes, what comes and what stays.
void friendsList::applyRows(const QVector<Row>& next)
{
    // Each row notes its index before the merge, to be compared with its final one at the end.
    for (int i = 0; i < rows.size(); ++i)
        rows[i].origin = i;

    // One entry for each row the merge has passed, in the final order, so that an index into it is
    // also a row number.
    QVector<QVector<int>> roles;
    roles.reserve(next.size());
    int at = 0;
    int wanted = 0;
    // With A B C D shown and A D E wanted, A stays, B and C go in one removal of rows 1 to 2, D
    // stays, and E is inserted at 2. Afterwards D reports a new number, 1 instead of 3.
    while (at < rows.size() || wanted < next.size()) {
        const auto goes = [&](int row) {
            return row < rows.size() && (wanted == next.size() || rowLess(rows.at(row), next.at(wanted)));
        };
        // A shown row that sorts before the next wanted one has no counterpart. Neighbours in the
        // same case are collected, so a whole run needs one announcement.
        if (goes(at)) {
            int end = at + 1;
            while (goes(end))
                ++end;
            takeRows(at, end - at);
            continue;
        }
        const auto comes = [&](int w) {
            return w < next.size() && (at == rows.size() || rowLess(next.at(w), rows.at(at)));
        };
        if (comes(wanted)) {
            int end = wanted + 1;
            while (comes(end))
                ++end;
            beginInsertRows(QModelIndex(), at, at + end - wanted - 1);
            for (int w = wanted; w < end; ++w) {
                putRow(at, next.at(w));
                rows[at].origin = at; // new: nothing of it changed
                roles.append(QVector<int>());
                ++at;
            }
            endInsertRows();
            wanted = end;
            continue;
        }
        // The same row: its data may have changed.
        roles.append(changedRoles(rows.at(at), next.at(wanted)));
        // The assignment would overwrite the noted index, so it is carried across.
        const int origin = rows.at(at).origin;
        rows[at] = next.at(wanted);
        rows[at].origin = origin;
        ++at;
        ++wanted;
    }

    // A row whose number changed has a new IdRole.
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).origin != i && !roles[i].contains(IdRole))
            roles[i] << IdRole;
        rows[i].origin = -1;
    }
    // Sent after the merge, when the indices are final. Neighbouring rows with the same roles
    // share one signal.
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
    // A member already on the roster stays as he is, shown or hidden.
    if (friendsRoster.contains(item.userId))
        return;
    // The order matters: the roster first, then the rows made from it, and the signal last, so
    // that listeners find both up to date.
    storeFriend(item);
    showAsRecorded(FriendKind, item.userId);
    emit rostersChanged();
}

// Removals test the rosters, not the shown ids: a member hidden by the
// online-only option must still leave his roster when the server says so.
void friendsList::removeFromFriendsList(unsigned long userId)
{
    if (!friendsRoster.contains(userId))
        return;
    dropFriend(userId);
    showAsRecorded(FriendKind, userId);
    emit rostersChanged();
}

void friendsList::addToBlockedList(PlayerItem item)
{
    addToSpecialList(BlockedKind, item);
}

void friendsList::removeFromBlockedList(unsigned long userId)
{
    removeFromSpecialList(BlockedKind, userId);
}

void friendsList::addToIgnoreList(PlayerItem item)
{
    addToSpecialList(IgnoredKind, item);
}

void friendsList::removeFromIgnoreList(unsigned long userId)
{
    removeFromSpecialList(IgnoredKind, userId);
}

// The rosters decide, not the shown ids: an empty roster's placeholder is
// shown under id 0, which a member may have too.
void friendsList::addToSpecialList(int kind, PlayerItem item)
{
    if (roster(kind).contains(item.userId))
        return;
    // The group the caller gave is replaced, as these members are listed under a fixed one.
    item.group = kind == BlockedKind ? kBlockedGroup : kIgnoredGroup;
    roster(kind).insert(item.userId, item);
    showAsRecorded(kind, item.userId);
    emit rostersChanged();
}

void friendsList::removeFromSpecialList(int kind, unsigned long userId)
{
    if (!roster(kind).contains(userId))
        return;
    roster(kind).remove(userId);
    showAsRecorded(kind, userId);
    emit rostersChanged();
}

void friendsList::updateFriendsStatus(unsigned long userId, ConnectionStates status)
{
    // The name is looked up among the friends, so an id without a named friend's record ends here
    // with no signal.
    if (getLobbyPlayerNamebyUserid(userId).isEmpty())
        return;
    for (const int kind : {FriendKind, BlockedKind, IgnoredKind}) {
        const auto found = roster(kind).constFind(userId);
        if (found == roster(kind).constEnd())
            continue;
        // A changed copy is stored back, so that for friends storeFriend can correct the online
        // count.
        PlayerItem item = *found;
        item.onlineStatus = status;
        if (kind == FriendKind)
            storeFriend(item);
        else
            roster(kind).insert(userId, item);
        showAsRecorded(kind, userId);
    }
    emit rostersChanged();
}

void friendsList::clearTree(ClearTreeOptions which)
{
    // The whole roster goes, hidden members too.
    if (which == ClearAll || which == ClearFriends) {
        friendsRoster.clear();
        onlineFriends = 0;
    }
    if (which == ClearAll || which == ClearBlocked)
        blockedRoster.clear();
    if (which == ClearAll || which == ClearIgnored)
        ignoredRoster.clear();
    // The rebuild also brings in the placeholder of a roster that has just been emptied.
    groupPopList(groupOrder);
    emit rostersChanged();
}

QList<unsigned long> friendsList::getGroupList(QString groupName) const
{
    // A request for a group is for all of it: every member, shown or hidden
    // by the online-only option, in the order the group has with every
    // member shown. Friends whose group is named like the blocked or the
    // ignored players' key are in that group, among those players.
    QVector<Row> group;
    for (const PlayerItem& item : friendsRoster) {
        if (item.group == groupName)
            group.append(memberRow(item, FriendKind));
    }
    for (const int kind : {BlockedKind, IgnoredKind}) {
        // These two groups are asked for by their key with the underscores, not by the text their
        // heading shows.
        if (groupName != (kind == BlockedKind ? kBlockedKey : kIgnoredKey))
            continue;
        for (const PlayerItem& item : roster(kind))
            group.append(memberRow(item, kind));
        if (roster(kind).isEmpty())
            group.append(placeholderRow(kind));
    }
    std::sort(group.begin(), group.end(), rowLess);
    QList<unsigned long> ids;
    ids.reserve(group.size());
    for (const Row& row : qAsConst(group))
        ids.append(row.item.userId);
    return ids;
}

// Searches friends, then blocked, then ignored members, and the first roster with a match decides.
// Case is ignored but "_" and a blank differ here, unlike in the sort order. Returns kNoUser when
// nothing matches.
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
    // An unknown id yields a default item and so an empty name.
    return friendsRoster.value(userId).name;
}

// Turns a typed name into a friend's own spelling: "ALICE" becomes "Alice" if that friend exists.
// A name without a friend's record comes back unchanged.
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
    // The name is resolved through all three rosters, friends first, and the resulting id is then
    // looked up in this one.
    return ignoredRoster.contains(getLobbyUseridByPlayerName(uname));
}

bool friendsList::inBlockedList(QString uname) const
{
    return blockedRoster.contains(getLobbyUseridByPlayerName(uname));
}

void friendsList::resetFriends()
{
    // Everything goes: one announcement for all the rows, made once the
    // rosters are empty so that whoever counts on it counts nothing.
    const bool announce = !rows.isEmpty();
    // An empty list would give Qt the range 0 to -1, so nothing is announced then.
    if (announce)
        beginRemoveRows(QModelIndex(), 0, rows.size() - 1);
    rows.clear();
    friendsRoster.clear();
    blockedRoster.clear();
    ignoredRoster.clear();
    onlineFriends = 0;
    // Clearing the rows deleted what these pointers referred to, so they must go as well.
    for (QHash<unsigned long, const Row*>& ids : shown)
        ids.clear();
    // The next single change then builds the whole list again, placeholders included.
    built = false;
    groupKeys.clear();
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
    // Going through uint32_t stops a negative int from spreading its sign over 64 bits: -1 looks
    // up 4294967295.
    const auto it = friendsRoster.find(quint64(uint32_t(userId)));
    if (it == friendsRoster.end())
        return;
    // Written in place, past storeFriend, so the online count is stale until groupPopList counts
    // again.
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
    if (!friendsRoster.contains(userId))
        return;
    dropFriend(userId);
    groupPopList(3);
    emit rostersChanged();
}

// Neither a rebuild nor a signal follows, because no role of the model shows ratings. The getters
// below read them from the roster, not from the rows.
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

// Fills the pointers that are not null and returns the rating itself. The order differs from
// updateRatings, which takes the matches fourth while they come out second here. An unknown id
// gives a default item's values.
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

// Names and ids alternate, as in "Ann|7|Bob|12". With which at 0 the friends shown are listed; any
// other value lists the whole roster, hidden friends included, in the hash's order.
QString friendsList::retrieveDelimitedFriendsList(QString, int which) const
{
    QStringList parts;
    if (which == 0) {
        // In the order they are shown.
        rows.forEach([&](const Row& row) {
            if (!row.heading && row.kind == FriendKind)
                parts << getLobbyPlayerNamebyUserid(row.item.userId) << QString::number(row.item.userId);
        });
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
    // Recounts the online friends, and applies the online-only option to the new statuses.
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

// Returns a copy, or a default item for an unknown id, so the getters built on it need no test of
// their own.
PlayerItem friendsList::retrievePlayerItem(unsigned long userId) const
{
    return friendsRoster.value(userId, PlayerItem());
}

// Asks the shown rows, unlike inFriendsList, which asks the roster: a hidden member is not found,
// and id 0 is found while a placeholder is shown.
bool friendsList::inAnyFriendsList(unsigned long userId) const
{
    return shown[FriendKind].contains(userId) || shown[BlockedKind].contains(userId)
           || shown[IgnoredKind].contains(userId);
}

bool friendsList::inList(unsigned long userId, int kind) const
{
    return shown[kindOf(kind)].contains(userId);
}

QHash<int, friendsList::atTableTrack> friendsList::getTableList(unsigned long userId, int start)
{
    return tableTrack.countDown(userId, start);
}

// Seats are kept in tableTrack, apart from the rosters, and the list is rebuilt when add returns
// true.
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
