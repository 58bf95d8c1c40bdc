/*
 * A friends list drawn as a tree: a Friends heading with groups and player rows under it, and
 * Blocked and Ignore headings with player rows directly beneath. Hash tables by id and by name sit
 * beside the rows for lookups, status changes and removal. A friend's record is owned by its row
 * and the tables only point at it, whereas the blocked and ignored tables own copies separate from
 * those in the rows. The same class serves as a chat list, whose rows are top-level and whose
 * records live in chatRecords. Rows and table entries therefore have to be dropped together, or
 * lookups would reach freed records.
 */
#include "qttreewidget.h"

#include "qt_clientwindow.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QPalette>
#include <QScrollArea>
#include <QScroller>
#include <QScrollerProperties>
#include <QTreeWidgetItemIterator>

namespace {

// Numbers below 1 share the empty picture; 7 gives ":/7.png".
QString iconPath(int n)
{
    return n < 1 ? QStringLiteral(":/empty.png") : QStringLiteral(":/%1.png").arg(n);
}

// Each state without a case of its own, Status_AppearOffline among them, gets the offline overlay.
QString statusPath(ConnectionStates status)
{
    switch (status) {
    case Status_Online:
        return QStringLiteral(":/Ico__Overlay_Online.png");
    case Status_Busy:
        return QStringLiteral(":/Ico__Overlay_Busy.png");
    case Status_DoNotDisturb:
        return QStringLiteral(":/Ico__Overlay_DND.png");
    default:
        return QStringLiteral(":/Ico__Overlay_Offline.png");
    }
}

// Ascending, case-insensitive; a name equal apart from case goes after.
bool orderedBefore(const QString& newName, const QString& existing)
{
    return newName.toUpper() < existing.toUpper();
}

// A stored 65535 reaches getTreeIcon as -1.
QIcon playerIcon(const PlayerItem& player)
{
    // The icon number travels as 16 bits and is read as signed here.
    return getTreeIcon(ConnectionStates(player.onlineStatus), int16_t(player.iconNumber));
}

// Gives null for a null item as well as for an item of another class, so callers test the result
// once.
QTTreeWidgetItem* asRow(QTreeWidgetItem* item)
{
    return dynamic_cast<QTTreeWidgetItem*>(item);
}

} // namespace

// ---- QTTreeWidgetItem ----

QTTreeWidgetItem::QTTreeWidgetItem(PlayerItem* record)
    : QTreeWidgetItem(0)
    , record(record)
{
}

// The row owns its record: deleting a row, or a heading or group above it, frees the record too.
// Any table entry for it has to be gone by then, or be removed before it is read again.
QTTreeWidgetItem::~QTTreeWidgetItem()
{
    delete record;
}

// ---- QTTreeWidget: look ----

QTTreeWidget::QTTreeWidget()
{
    setColumnCount(1);
    setHeaderLabel(QTreeWidget::tr("Friends1"));
    setObjectName(QStringLiteral("theTree"));
    QFont font = this->font();
    font.setFamily(QStringLiteral("Helvetica"));
    setFont(font);
    // Rows are placed by hand in addFriend and addTreeTopItems; automatic sorting would move them
    // and break the order of the headings.
    setSortingEnabled(false);
    setLineWidth(1);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Plain);
    setIndentation(5);
    setIconSize(QSize(38, 19));
    // No size is asked for before the window lays itself out; start from the
    // widget's own so row sizes derived from it stay positive.
    pointSize = font.pointSize() > 0 ? font.pointSize() : 12;
    font.setPointSize(pointSize);
    setFont(font);
    QPalette palette = this->palette();
    palette.setBrush(QPalette::All, QPalette::Base, QBrush(QColor(218, 233, 254)));
    setPalette(palette);
    header()->setStyleSheet(QStringLiteral(
        "QHeaderView::section {background-color: rgb(0,36,135);text-align: left;height: 2.5em;"
        "color: rgb(255,255,255);font-weight: bold;width: 100%;border-width: 0px;"
        "border-right: 1px solid black;padding: 0 0 0 5px;vertical-align: top;}"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The dark vertical scroll bar on the right. Web-page rules (a scroll
    // track with a box shadow) are not style sheet syntax: the toolkit
    // refused the whole sheet with a warning on every polish.
    setStyleSheet(QStringLiteral("QScrollBar:vertical { background-color: #000044; }"));
    // A right click now emits customContextMenuRequested, so the menu itself has to come from
    // whoever connects to that signal.
    setContextMenuPolicy(Qt::CustomContextMenu);
    setRootIsDecorated(false);
    grabGesture(Qt::SwipeGesture);
}

QTTreeWidget::~QTTreeWidget()
{
    // Frees the rows with their records, and also the blocked, ignored and chat copies that no row
    // owns.
    deleteTreeTopItems();
    qDeleteAll(chatRecords);
}

// QFont accepts only point sizes above zero, hence the floor of 1. The font starts from the
// application default, so anything else set on the row's font is replaced.
void QTTreeWidget::setRowPointSize(QTreeWidgetItem* row, int size)
{
    QFont font;
    font.setPointSize(size > 0 ? size : 1);
    row->setFont(0, font);
}

// Resizes the column, the header and the existing rows from one base size: headings get size + 2,
// groups size + 1 and player rows size. With size 12 the header is 48 pixels high and the headings
// use 14 points.
void QTTreeWidget::setSize(QRect, QRect, int size)
{
    pointSize = size;
    // Measured with the font of the previous call, as the window expects.
    setFixedWidth(QFontMetrics(font()).boundingRect(QString(26, QLatin1Char('X'))).width());
    QFont font = this->font();
    font.setPointSize(size > 0 ? size : 1);
    setFont(font);
    setColumnWidth(0, width());
    setColumnWidth(1, 16);
    header()->setFixedSize(width() + 16, 4 * size);
    header()->setFont(font);
    // With no Friends heading the rows are left alone; makeRow callers take their size from
    // pointSize, which is already stored above.
    if (!friendsHead)
        return;
    for (QTTreeWidgetItem* heading : {friendsHead, blockedHead, ignoredHead}) {
        if (heading)
            setRowPointSize(heading, size + 2);
    }
    for (QTTreeWidgetItem* group : qAsConst(groupItems)) {
        setRowPointSize(group, size + 1);
        for (int i = 0; i < group->childCount(); ++i)
            setRowPointSize(group->child(i), size);
    }
    for (QTTreeWidgetItem* heading : {blockedHead, ignoredHead}) {
        if (!heading)
            continue;
        for (int i = 0; i < heading->childCount(); ++i)
            setRowPointSize(heading->child(i), size);
    }
    hide();
    show();
}

// The three counts are read from the tables at the moment of the call, so the header has to be set
// again after a list changes.
void QTTreeWidget::setTreeHeader(QString title, int size)
{
    QFont font = this->font();
    font.setPointSize(size > 0 ? size : 1);
    setFont(font);
    setHeaderLabel(title + QStringLiteral("\n  Friends %1, \n  Block %2, Ignore %3")
                               .arg(friendsByName.size())
                               .arg(blockedByName.size())
                               .arg(ignoredByName.size()));
    header()->setStyleSheet(
        QStringLiteral("QHeaderView::section {text-align: left;background-color: rgb(0,36,135);"
                       "color: rgb(255,255,255);font-size:%1pt;font-weight:bold;width:100%;height:2.5em;"
                       "padding-top:5px;padding-bottom:5px;border-width: 0px; border-right: 1px solid black;"
                       "padding:0px;vertical-align:top;}")
            .arg(size));
}

void QTTreeWidget::setupKineticScrolling(QScrollArea* area)
{
    if (!area)
        return;
    QScroller::grabGesture(area->viewport(), QScroller::LeftMouseButtonGesture);
    QScroller* scroller = QScroller::scroller(area);
    QScrollerProperties properties = scroller->scrollerProperties();
    const QVariant never = QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff);
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, never);
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, never);
    scroller->setScrollerProperties(properties);
}

// ---- icons ----

QIcon QTTreeWidget::getIcon(int n) const
{
    return QIcon(iconPath(n));
}

QIcon QTTreeWidget::getStatusIcon(ConnectionStates status) const
{
    return QIcon(statusPath(status));
}

QIcon QTTreeWidget::generateIcon(ConnectionStates status, int n) const
{
    return getTreeIcon(status, n);
}

// Number 0 is a real picture here, ":/0.png", unlike in iconPath. A picture that cannot be loaded
// gives an empty icon. The canvas takes the size of the pixmap actually delivered, which can be
// smaller than the 19 by 19 asked for.
QIcon QTTreeWidget::generateHeaderIcon(int n) const
{
    const QPixmap picture = QIcon(QStringLiteral(":/%1.png").arg(n)).pixmap(19, 19, QIcon::Normal, QIcon::Off);
    if (picture.isNull())
        return QIcon();
    QImage canvas(picture.size(), QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.drawPixmap(0, 0, picture);
    // The painter has to let go of the canvas before the image is passed on and converted.
    painter.end();
    return QIcon(QPixmap::fromImage(keyOutMagenta(canvas)));
}

// ---- filling ----

QTTreeWidgetItem* QTTreeWidget::makeRow(const QString& text, const QIcon& icon, int size, PlayerItem* record)
{
    // The row starts outside the tree, so the caller must insert it. A record handed in belongs to
    // the row from here on; headings, groups and chat rows are made without one.
    auto* row = new QTTreeWidgetItem(record);
    row->setText(0, text);
    row->setIcon(0, icon);
    setRowPointSize(row, size);
    return row;
}

QTTreeWidgetItem* QTTreeWidget::makeHeading(const QString& text)
{
    return makeRow(text, generateHeaderIcon(0), pointSize + 2);
}

void QTTreeWidget::addTreeTopItems()
{
    // Only the missing headings are made, each in its place, so clearing one
    // list and filling it again never doubles the others' headings.
    if (!friendsHead) {
        friendsHead = makeHeading(QTreeWidget::tr("Orvane Friends"));
        // After only the friends were cleared, Blocked stands at 0 and Ignore at 1; inserting at 0
        // moves them to 1 and 2, which restores the usual order.
        insertTopLevelItem(0, friendsHead);
    }
    if (!blockedHead) {
        blockedHead = makeHeading(QTreeWidget::tr("Blocked Players"));
        insertTopLevelItem(indexOfTopLevelItem(friendsHead) + 1, blockedHead);
    }
    if (!ignoredHead) {
        ignoredHead = makeHeading(QTreeWidget::tr("Ignore In Lobby"));
        insertTopLevelItem(indexOfTopLevelItem(blockedHead) + 1, ignoredHead);
    }
}

// Adds a friend, or replaces the one with the same id. The old row goes first, together with its
// group if that empties, so a friend whose group, name or order changed ends up in the right
// place. One new record is shared by the row and both friend tables.
void QTTreeWidget::addFriend(PlayerItem player)
{
    auto* record = new PlayerItem(player);
    if (!friendsHead)
        addTreeTopItems();
    // Has to come before the inserts: removeFriend finds the old row through the record in
    // friendsById, and inserting first would overwrite that pointer.
    removeFriend(int(player.userId));
    friendsById.insert(int(player.userId), record);
    friendsByName.insert(player.name, record);

    QTTreeWidgetItem* group = nullptr;
    for (QTTreeWidgetItem* candidate : qAsConst(groupItems)) {
        if (candidate->text(0) == player.group) {
            group = candidate;
            break;
        }
    }
    if (!group) {
        group = makeRow(player.group, generateHeaderIcon(0), pointSize + 1);
        int at = 0;
        // Stops at the first group that sorts after the new one. With "Alpha" and "Clan" present,
        // "beta" compares as BETA, passes ALPHA and stops before CLAN, at 1. The same rule places
        // the group under the heading and in groupNameList.
        while (at < groupItems.size() && !orderedBefore(player.group, groupItems.at(at)->text(0)))
            ++at;
        groupItems.insert(at, group);
        at = 0;
        while (at < friendsHead->childCount() && !orderedBefore(player.group, friendsHead->child(at)->text(0)))
            ++at;
        friendsHead->insertChild(at, group);
        // A group that empties keeps its name here; coming back must not list it twice.
        if (!groupNameList.contains(player.group)) {
            at = 0;
            while (at < groupNameList.size() && !orderedBefore(player.group, groupNameList.at(at)))
                ++at;
            groupNameList.insert(at, player.group);
        }
    }

    // Higher sortOrder comes first, and equal values go by name. Given Ann (5), Cid (3) and Eve
    // (3), a new bob (3) passes Ann because 5 is neither less than nor equal to 3, then stops at
    // Cid because BOB sorts before CID, so it lands at 1.
    int at = 0;
    for (; at < group->childCount(); ++at) {
        const QTTreeWidgetItem* row = asRow(group->child(at));
        const PlayerItem* listed = row ? row->record : nullptr;
        if (!listed)
            continue;
        if (listed->sortOrder < player.sortOrder)
            break;
        if (listed->sortOrder == player.sortOrder && orderedBefore(player.name, listed->name))
            break;
    }
    group->insertChild(at, makeRow(player.name, playerIcon(player), pointSize, record));
}

void QTTreeWidget::addBlocked(PlayerItem player)
{
    addListed(player, blockedHead, blockedById, blockedByName);
}

void QTTreeWidget::addIgnored(PlayerItem player)
{
    addListed(player, ignoredHead, ignoredById, ignoredByName);
}

// Shared by the blocked and ignored lists. The heading comes in as a reference to the member, so
// the pointer that addTreeTopItems stores is seen here at once. A name already listed is left as
// it is, and neither the row nor the tables change.
void QTTreeWidget::addListed(PlayerItem player, QTTreeWidgetItem*& heading, QHash<int, PlayerItem*>& byId,
                             QHash<QString, PlayerItem*>& byName)
{
    if (!friendsHead || !heading)
        addTreeTopItems();
    for (int i = 0; i < heading->childCount(); ++i) {
        if (heading->child(i)->text(0) == player.name)
            return;
    }
    // The row gets a copy of its own, so deleting the row leaves the tables' copy intact and the
    // other way round.
    heading->addChild(makeRow(player.name, playerIcon(player), pointSize + 1, new PlayerItem(player)));

    // The tables hold a second copy; free what an entry being replaced held
    // unless the other table still points at it.
    auto* copy = new PlayerItem(player);
    PlayerItem* oldById = byId.value(int(player.userId));
    PlayerItem* oldByName = byName.value(player.name);
    byId.insert(int(player.userId), copy);
    byName.insert(player.name, copy);
    // One old copy may have been under both keys, so the second is set to null in that case to
    // avoid deleting it twice. If id 7 changes from Ann to Bea, its old copy is still reached
    // under Ann and must stay alive.
    for (PlayerItem* old : {oldById, oldByName == oldById ? nullptr : oldByName}) {
        if (old && !byId.values().contains(old) && !byName.values().contains(old))
            delete old;
    }
}

// Drops the table entries while the record can still be read, then deletes the row, which frees
// the record. In a chat tree no group row matches, so only the entries go; the copy waits in
// chatRecords until the next addOnlineChatItem or a clear.
void QTTreeWidget::removeFriend(int userId)
{
    PlayerItem* record = friendsById.take(userId);
    if (!record)
        return;
    // The row that owns this record, not merely one with the same name: two
    // friends may share a name.
    if (friendsByName.value(record->name) == record)
        friendsByName.remove(record->name);
    for (QTTreeWidgetItem* group : qAsConst(groupItems)) {
        for (int i = 0; i < group->childCount(); ++i) {
            QTTreeWidgetItem* row = asRow(group->child(i));
            if (row && row->record == record) {
                delete group->takeChild(i);
                currentPlayerName = QString("");
                if (group->childCount() == 0) {
                    // This changes the list the outer loop is walking, so the return has to follow
                    // before the loop takes another step.
                    groupItems.removeOne(group);
                    delete group;
                }
                return;
            }
        }
    }
}

void QTTreeWidget::removeFriend(QString name)
{
    // When friends share a name, the table holds the one added last, and that is the one removed.
    if (PlayerItem* record = friendsByName.value(name))
        removeFriend(int(record->userId));
}

// Matches only rows two levels below the heading, as friends are under their groups; rows directly
// under a heading are not found. The search runs to the end, so among equal names the last one in
// the tree is taken.
bool QTTreeWidget::removeTreeItem(QString name, QTTreeWidgetItem* heading)
{
    if (!heading)
        return false;
    QTTreeWidgetItem* chosen = nullptr;
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        QTreeWidgetItem* row = *it;
        if (row->text(0) == name && row->parent() && row->parent()->parent() == heading)
            chosen = asRow(row);
    }
    if (!chosen)
        return false;
    QTreeWidgetItem* group = chosen->parent();
    // The row's record goes with it: no table may keep pointing at it.
    if (PlayerItem* record = chosen->record) {
        // Comparing pointers keeps an entry that belongs to another friend with the same name.
        if (friendsById.value(int(record->userId)) == record)
            friendsById.remove(int(record->userId));
        if (friendsByName.value(record->name) == record)
            friendsByName.remove(record->name);
    }
    delete group->takeChild(group->indexOfChild(chosen));
    currentPlayerName = QString("");
    if (group->childCount() == 0) {
        groupItems.removeOne(static_cast<QTTreeWidgetItem*>(group));
        delete group;
    }
    return true;
}

void QTTreeWidget::removeBlocked(int userId)
{
    removeListed(userId, blockedHead, blockedById, blockedByName);
}

void QTTreeWidget::removeIgnored(int userId)
{
    removeListed(userId, ignoredHead, ignoredById, ignoredByName);
}

// The id leads to the table's copy, whose name then finds the row. An id that is not in the table
// changes nothing.
void QTTreeWidget::removeListed(int userId, QTTreeWidgetItem* heading, QHash<int, PlayerItem*>& byId,
                                QHash<QString, PlayerItem*>& byName)
{
    PlayerItem* record = byId.value(userId);
    if (!record)
        return;
    const QString name = record->name;
    if (heading) {
        for (int i = 0; i < heading->childCount(); ++i) {
            if (heading->child(i)->text(0) == name) {
                delete heading->takeChild(i);
                break;
            }
        }
    }
    PlayerItem* byNameRecord = byName.take(name);
    byId.remove(userId);
    delete record;
    // The name may lead to a different copy than the id did; that one is freed only if no id still
    // reaches it.
    if (byNameRecord && byNameRecord != record && !byId.values().contains(byNameRecord))
        delete byNameRecord;
}

// A copy is usually in both tables, so the pointers are sorted and reduced to one each before
// deletion. The sort matters because std::unique drops only neighbouring duplicates.
void QTTreeWidget::freeCopies(QHash<int, PlayerItem*>& byId, QHash<QString, PlayerItem*>& byName)
{
    QList<PlayerItem*> copies = byId.values() + byName.values();
    std::sort(copies.begin(), copies.end());
    copies.erase(std::unique(copies.begin(), copies.end()), copies.end());
    qDeleteAll(copies);
    byId.clear();
    byName.clear();
}

// Friend records are not deleted here but merely forgotten; the callers delete the rows that own
// them beforehand. Chat copies have no owning row and are freed here.
void QTTreeWidget::forgetFriends()
{
    // Friend entries point into rows (or, in the chat tree, into our copies).
    friendsById.clear();
    friendsByName.clear();
    groupNameList.clear();
    forgetChatRecords();
}

void QTTreeWidget::forgetChatRecords()
{
    qDeleteAll(chatRecords);
    chatRecords.clear();
}

// Clearing the friends also deletes their heading, which addTreeTopItems makes again on the next
// add. The Blocked and Ignore headings stay when only their own list is cleared. An option outside
// the range does nothing.
void QTTreeWidget::clearTree(ClearTreeOptions option)
{
    if (option < ClearAll || option > ClearIgnored)
        return;
    if (option == ClearAll || option == ClearFriends) {
        for (QTTreeWidgetItem* group : qAsConst(groupItems)) {
            while (group->childCount() > 0) {
                delete group->takeChild(0);
                currentPlayerName = QString("");
            }
        }
        // Takes the emptied groups with it, since an item deletes its children, so groupItems must
        // be cleared before anything reads it.
        delete friendsHead;
        friendsHead = nullptr;
        groupItems.clear();
    }
    if ((option == ClearAll || option == ClearBlocked) && blockedHead)
        qDeleteAll(blockedHead->takeChildren());
    if ((option == ClearAll || option == ClearIgnored) && ignoredHead)
        qDeleteAll(ignoredHead->takeChildren());

    // The rows are gone at this point; what remains are the table entries and the copies no row
    // owned. ClearAll leaves this to clear(), which also empties the header text.
    switch (option) {
    case ClearFriends:
        forgetFriends();
        break;
    case ClearBlocked:
        freeCopies(blockedById, blockedByName);
        break;
    case ClearIgnored:
        freeCopies(ignoredById, ignoredByName);
        break;
    case ClearAll:
        clear();
        break;
    }
}

void QTTreeWidget::deleteTreeTopItems()
{
    while (topLevelItemCount() > 0)
        delete takeTopLevelItem(0);
    // Null headings are what makes addTreeTopItems build them again.
    friendsHead = blockedHead = ignoredHead = nullptr;
    // Every table pointed into the rows just deleted (or at copies that only
    // made sense beside them): none may be read again.
    groupItems.clear();
    forgetFriends();
    freeCopies(blockedById, blockedByName);
    freeCopies(ignoredById, ignoredByName);
}

// QTreeWidget::clear is not virtual: a call through a QTreeWidget pointer runs the base version,
// which deletes the rows but leaves the headings and tables pointing at them.
void QTTreeWidget::clear()
{
    setHeaderLabel(QString(""));
    deleteTreeTopItems();
}

// The row carries no record; a copy goes into chatRecords and the friend tables point at it, so
// the caller's record is not held on to. A null player gives a null row.
QTTreeWidgetItem* QTTreeWidget::addOnlineChatItem(PlayerItem* player)
{
    if (!player)
        return nullptr;
    QTTreeWidgetItem* row = makeRow(player->name, playerIcon(*player), pointSize + 2);
    addTopLevelItem(row);

    auto* copy = new PlayerItem(*player);
    chatRecords.append(copy);
    friendsById.insert(int(copy->userId), copy);
    friendsByName.insert(copy->name, copy);
    // Copies no entry points at any more are ours to free.
    const QList<PlayerItem*> byId = friendsById.values();
    const QList<PlayerItem*> byName = friendsByName.values();
    // Adding the same id and name again redirects both entries to the new copy, and this pass then
    // frees the earlier one. erase returns the next position, so the iterator advances only when
    // nothing was erased.
    for (auto it = chatRecords.begin(); it != chatRecords.end();) {
        if (!byId.contains(*it) && !byName.contains(*it)) {
            delete *it;
            it = chatRecords.erase(it);
        } else {
            ++it;
        }
    }
    return row;
}

// The search only compares addresses, so a row that was already deleted is simply not found. The
// player's table entries and copy are left in place.
void QTTreeWidget::removeFromChatTree(QTTreeWidgetItem* row)
{
    // The tree may have been cleared since the caller took the row.
    const int at = row ? indexOfTopLevelItem(row) : -1;
    if (at >= 0)
        delete takeTopLevelItem(at);
}

// ---- status ----

bool QTTreeWidget::updatePlayerStatus(unsigned int userId, ConnectionStates status)
{
    QString name("");
    int icon = -1;
    // A player can be in more than one list, so each table is updated. Records with id 0 are
    // passed over.
    for (const QHash<int, PlayerItem*>* table : {&friendsById, &blockedById, &ignoredById}) {
        PlayerItem* record = table->value(int(userId));
        if (record && record->userId != 0) {
            record->onlineStatus = uint16_t(status);
            name = record->name;
            icon = int16_t(record->iconNumber);
        }
    }
    // The icon is still -1 when no table supplied a record; the tree then stays untouched.
    if (icon == -1)
        return false;
    const QIcon shown = getTreeIcon(ConnectionStates(uint16_t(status)), icon);
    // Rows are matched by their text, so the new icon appears in each list that shows the name.
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        if ((*it)->text(0) == name)
            (*it)->setIcon(0, shown);
    }
    return true;
}

// Changes the records held by the rows under groups, Blocked and Ignore; icons and hidden states
// are not refreshed here.
void QTTreeWidget::markOffline()
{
    QList<QTreeWidgetItem*> parents;
    for (QTTreeWidgetItem* group : qAsConst(groupItems))
        parents.append(group);
    if (blockedHead)
        parents.append(blockedHead);
    if (ignoredHead)
        parents.append(ignoredHead);
    for (QTreeWidgetItem* parent : qAsConst(parents)) {
        for (int i = 0; i < parent->childCount(); ++i) {
            if (QTTreeWidgetItem* row = asRow(parent->child(i)); row && row->record)
                row->record->onlineStatus = Status_AppearOffline;
        }
    }
}

void QTTreeWidget::showListed(QTTreeWidgetItem* heading, const QHash<QString, PlayerItem*>& byName, bool onlyOnline)
{
    if (!heading)
        return;
    for (int i = 0; i < heading->childCount(); ++i) {
        QTreeWidgetItem* row = heading->child(i);
        // The table's copy is asked because updatePlayerStatus writes the status there, not into
        // the row's own copy. A row without an entry stays visible.
        const PlayerItem* record = byName.value(row->text(0));
        row->setHidden(onlyOnline && record && record->isShownOffline());
    }
}

// Passing false for onlyOnline shows the rows it covers again. With includeGroups false the
// friends part keeps its current state.
void QTTreeWidget::setupShowOnlineStatusForTree(bool onlyOnline, bool includeGroups)
{
    if (includeGroups) {
        for (QTTreeWidgetItem* group : qAsConst(groupItems)) {
            bool anyShown = false;
            for (int i = 0; i < group->childCount(); ++i) {
                QTTreeWidgetItem* row = asRow(group->child(i));
                const PlayerItem* record = row ? row->record : nullptr;
                const bool hidden = onlyOnline && record && record->isShownOffline();
                group->child(i)->setHidden(hidden);
                anyShown = anyShown || !hidden;
            }
            // A group is hidden once all its members are, so no empty group name is left standing.
            group->setHidden(onlyOnline && !anyShown);
        }
    }
    if (!blockedById.isEmpty())
        showListed(blockedHead, blockedByName, onlyOnline);
    if (!ignoredById.isEmpty())
        showListed(ignoredHead, ignoredByName, onlyOnline);
}

// ---- queries ----

PlayerItem* QTTreeWidget::FindPlayerId(int userId) const
{
    // Friends are asked first, then blocked, then ignored, so a player in several lists yields the
    // friend's record. An id in none of them gives null.
    for (const QHash<int, PlayerItem*>* table : {&friendsById, &blockedById, &ignoredById}) {
        PlayerItem* record = table->value(userId);
        if (record && record->userId != 0)
            return record;
    }
    return ignoredById.value(userId);
}

// Looks among friends only; blocked and ignored names give null, and getUserid turns that into -1.
PlayerItem* QTTreeWidget::FindPlayerName(QString name) const
{
    PlayerItem* record = friendsByName.value(name);
    return record && record->userId != 0 ? record : nullptr;
}

int QTTreeWidget::getUserid(QString name) const
{
    const PlayerItem* record = FindPlayerName(name);
    return record ? int(record->userId) : -1;
}

bool QTTreeWidget::isHeadFriends(QTTreeWidgetItem* row) const
{
    // Compares the text, not the pointer, and gives false while there is no Friends heading.
    return row && friendsHead && row->text(0) == friendsHead->text(0);
}

QList<int> QTTreeWidget::getPlayerIdsinGroup(QString group, bool onlineOnly) const
{
    QList<int> ids;
    for (QTTreeWidgetItem* groupRow : groupItems) {
        if (groupRow->text(0) != group)
            continue;
        for (int i = 0; i < groupRow->childCount(); ++i) {
            const QTTreeWidgetItem* row = asRow(groupRow->child(i));
            const PlayerItem* record = row ? row->record : nullptr;
            if (!record)
                continue;
            const uint32_t status = record->onlineStatus;
            // Busy players count as online here, while status 0, do-not-disturb and appear-offline
            // are left out.
            if (onlineOnly && (status == 0 || status == Status_DoNotDisturb || status == Status_AppearOffline))
                continue;
            ids.append(int(record->userId));
        }
    }
    return ids;
}

QStringList QTTreeWidget::getPlayerNamesinGroup(QString group) const
{
    QStringList names;
    for (QTTreeWidgetItem* groupRow : groupItems) {
        if (groupRow->text(0) != group)
            continue;
        // Takes each member whatever its status, including rows that are currently hidden.
        for (int i = 0; i < groupRow->childCount(); ++i)
            names.append(groupRow->child(i)->text(0));
    }
    return names;
}

// Null when nothing is selected or the row has no record, as with headings, groups and chat rows.
// The pointer belongs to the row and dies with it, for instance when addFriend replaces the same
// id.
PlayerItem* QTTreeWidget::getCurrentPlayerItem() const
{
    const QTTreeWidgetItem* row = asRow(currentItem());
    return row ? row->record : nullptr;
}

void QTTreeWidget::ExpandGroup(QString name)
{
    // The name must match exactly, case included; an unknown group is ignored.
    for (QTTreeWidgetItem* group : qAsConst(groupItems)) {
        if (group->text(0) == name) {
            group->setExpanded(true);
            return;
        }
    }
}

void QTTreeWidget::ExpandAllGroups(bool expand)
{
    for (QTTreeWidgetItem* group : qAsConst(groupItems)) {
        // Groups hidden by the online filter keep the expanded state they had.
        if (!group->isHidden())
            group->setExpanded(expand);
    }
}
