// The player trees: ordering of groups and friends, moves between groups,
// removal, the online filter, status changes and their icons, the look-up
// tables staying in step with the rows, and the chat tree's own records.

#include "testclientwindow.h"

#include <QHeaderView>
#include <QTreeWidgetItemIterator>
#include <QtTest>

namespace {

// Builds a record with defaults that suit most tests: online (16), in the group "Friends", sort
// order 0 and icon 1. The moderation node is always zero.
PlayerItem player(uint32_t id, const char* name, const char* group = "Friends", uint32_t status = 16,
                  uint16_t sortOrder = 0, uint16_t icon = 1)
{
    return PlayerItem(id, name, group, status, 0, sortOrder, icon, 0);
}

// Lists hidden rows too. A null parent gives an empty list, so a missing heading looks the same as
// one without rows.
QStringList texts(const QTreeWidgetItem* parent)
{
    QStringList result;
    for (int i = 0; parent && i < parent->childCount(); ++i)
        result << parent->child(i)->text(0);
    return result;
}

// Texts of the top-level rows in display order, which for the friends tree are the headings.
QStringList topTexts(const QTreeWidget& tree)
{
    QStringList result;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        result << tree.topLevelItem(i)->text(0);
    return result;
}

// Looks only at the direct children of the given row and returns the first match, so with two
// equal texts the upper row wins. A null parent gives null.
QTreeWidgetItem* findRow(const QTreeWidget& tree, const QString& text, QTreeWidgetItem* under)
{
    for (int i = 0; under && i < under->childCount(); ++i) {
        if (under->child(i)->text(0) == text)
            return under->child(i);
    }
    Q_UNUSED(tree);
    return nullptr;
}

// Null when the group has no row, and also when the friends heading itself is gone.
QTreeWidgetItem* groupRow(const QTTreeWidget& tree, const QString& group)
{
    return findRow(tree, group, tree.friendsHeading());
}

// Brings icons to one size and pixel format so that two of them can be compared with ==.
QImage iconImage(const QIcon& icon)
{
    return icon.pixmap(38, 19).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Friend rows visible in a group, in order.
QStringList shownIn(const QTTreeWidget& tree, const QString& group)
{
    // Stays empty both for a group that has no row and for one whose rows are all hidden. Tests
    // that care about the difference ask groupRow as well.
    QStringList result;
    QTreeWidgetItem* row = groupRow(tree, group);
    for (int i = 0; row && i < row->childCount(); ++i) {
        if (!row->child(i)->isHidden())
            result << row->child(i)->text(0);
    }
    return result;
}

} // namespace

// Each test builds its own tree, so none depends on what another left behind. A slot ending in
// _data supplies the rows for the test of the same name.
class tst_playertrees : public QObject
{
    Q_OBJECT

private slots:
    void playerRecord();
    void friendsOrderedInGroups_data();
    void friendsOrderedInGroups();
    void groupsOrderedUnderHeading();
    void readdingMovesToNewGroup();
    void removalByIdAndName();
    void removeTreeItemKeepsTablesInStep();
    void sharedNameRemovesOwnRow();
    void blockedAndIgnoredLists();
    void lookupFallsBackFriendsBlockedIgnored();

    void onlineFilter_data();
    void onlineFilter();
    void markOfflineReachesRowsNotTableCopies();
    void statusChanges();

    void headingQueries();
    void clearingOneListKeepsOneHeadingEach_data();
    void clearingOneListKeepsOneHeadingEach();
    void deletingTopItemsEmptiesTables();
    void directClearEmptiesTables();

    void chatTreeKeepsItsOwnRecords();
    void chatRowRemovedAfterClearIsHarmless();

    void keyedIcons();
    void sizesAndHeader();
};

void tst_playertrees::playerRecord()
{
    // The status 0x00070011 keeps its low 16 bits, 0x0011, which is 17. The group is passed as a
    // null pointer on purpose.
    const PlayerItem busy(5, "Ann", nullptr, 0x00070011, 0x80, 3, 0xFFFF, -2);
    QCOMPARE(busy.onlineStatus, 17u); // the high half is not a status
    QVERIFY(busy.group.isNull());
    QCOMPARE(busy.group, QString("")); // and yet compares equal to ""
    // The number is stored unsigned: 0xFFFF read as a signed 16-bit value is -1.
    QCOMPARE(int16_t(busy.iconNumber), int16_t(-1));
    QCOMPARE(busy.moderationNode, int16_t(-2));
    // The constructor is given none of these three, so they have to start at zero.
    QCOMPARE(busy.rating + busy.ranking + busy.unfinished, 0);
    // The single byte e9 is a whole character in Latin-1 but not valid UTF-8, so this fails if the
    // decoding changes.
    QCOMPARE(PlayerItem(1, "\xe9", "", 0, 0, 0, 0, 0).name, QString(QChar(0xE9))); // Latin-1 texts

    const PlayerItem empty;
    QCOMPARE(empty.userId, 0u);
    // In a default record the name is empty but not null, while the group is null.
    QVERIFY(empty.name.isEmpty() && !empty.name.isNull());
    QVERIFY(empty.group.isNull());

    // Records are values: changing the copy's name must not reach the original.
    PlayerItem copy = busy;
    copy.name += "x";
    QCOMPARE(busy.name, QStringLiteral("Ann"));
}

void tst_playertrees::friendsOrderedInGroups_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("sortOrders");
    QTest::addColumn<QStringList>("expected");
    // bob and Carl share sort order 5 and go by name. Al would come first by name, but his 0 puts
    // him last.
    QTest::newRow("higher sort order first, then by name")
        << QStringList{"bob", "Al", "Carl"} << QList<int>{5, 0, 5} << QStringList{"bob", "Carl", "Al"};
    // Names that differ only in case count as equal, and a later one goes below those already
    // there, so arrival order is kept.
    QTest::newRow("equal apart from case goes after")
        << QStringList{"Ann", "ann", "ANN"} << QList<int>{0, 0, 0} << QStringList{"Ann", "ann", "ANN"};
    QTest::newRow("case-insensitive order")
        << QStringList{"zed", "Bea", "amy", "Cy"} << QList<int>{1, 1, 1, 1} << QStringList{"amy", "Bea", "Cy", "zed"};
    // Read as a signed 16-bit number, 65535 would be -1 and sort below 1.
    QTest::newRow("sort order is unsigned")
        << QStringList{"low", "high"} << QList<int>{1, 65535} << QStringList{"high", "low"};
}

void tst_playertrees::friendsOrderedInGroups()
{
    QFETCH(QStringList, names);
    QFETCH(QList<int>, sortOrders);
    QFETCH(QStringList, expected);
    QTTreeWidget tree;
    for (int i = 0; i < names.size(); ++i) {
        // Keeps the bytes alive while addFriend runs, since player() is handed a bare pointer into
        // them.
        const QByteArray name = names.at(i).toLatin1();
        tree.addFriend(player(uint32_t(100 + i), name.constData(), "work", 16, uint16_t(sortOrders.at(i))));
    }
    QCOMPARE(texts(groupRow(tree, "work")), expected);
    // The query by group name has to give the same order as the rows on screen.
    QCOMPARE(tree.getPlayerNamesinGroup("work"), expected);
    QCOMPARE(tree.getAllFriendsCount(), names.size());
}

void tst_playertrees::groupsOrderedUnderHeading()
{
    QTTreeWidget tree;
    tree.addFriend(player(1, "a", "work"));
    tree.addFriend(player(2, "b", "Family"));
    tree.addFriend(player(3, "c", "Work"));
    tree.addFriend(player(4, "d", "club"));
    // All three headings are there although nobody is blocked or ignored.
    QCOMPARE(topTexts(tree), (QStringList{"Orvane Friends", "Blocked Players", "Ignore In Lobby"}));
    // Groups sort without regard to case. "work" and "Work" tie, so the one that came first stays
    // first, and they remain two groups.
    QCOMPARE(texts(tree.friendsHeading()), (QStringList{"club", "Family", "work", "Work"}));
    QCOMPARE(tree.getGroupNames(), (QStringList{"club", "Family", "work", "Work"}));
    QCOMPARE(tree.getPlayerNamesinGroup("Work"), QStringList{"c"}); // exact text, not case-folded
}

void tst_playertrees::readdingMovesToNewGroup()
{
    QTTreeWidget tree;
    tree.addFriend(player(7, "Dan", "Old"));
    tree.addFriend(player(8, "Eve", "New"));
    // The id is already known, so this moves the row instead of adding a second one. "Old" loses
    // its only friend and its row disappears.
    tree.addFriend(player(7, "Dan", "New", 17));
    QCOMPARE(texts(tree.friendsHeading()), QStringList{"New"});
    QCOMPARE(texts(groupRow(tree, "New")), (QStringList{"Dan", "Eve"}));
    QCOMPARE(tree.getGroupNames(), (QStringList{"New", "Old"})); // an emptied group's name stays
    QCOMPARE(tree.getAllFriendsCount(), 2);
    QCOMPARE(tree.FindPlayerId(7)->group, QStringLiteral("New"));
    // The new record replaces the old one in full, so the status changes along with the group.
    QCOMPARE(tree.FindPlayerId(7)->onlineStatus, 17u);

    // The old group comes back: one name in the list, not two.
    tree.addFriend(player(9, "Fay", "Old"));
    QCOMPARE(tree.getGroupNames(), (QStringList{"New", "Old"}));
}

void tst_playertrees::removalByIdAndName()
{
    QTTreeWidget tree;
    tree.addFriend(player(1, "Bob"));
    tree.addFriend(player(2, "Bobby"));
    tree.addFriend(player(3, "Rob"));
    tree.setCurrentPlayerName("Bob");
    // The name "Bobby" begins with "Bob", whose row has to stay.
    tree.removeFriend(2);
    QCOMPARE(texts(groupRow(tree, "Friends")), (QStringList{"Bob", "Rob"}));
    // Removing a friend clears the remembered name even though it belonged to someone else.
    QCOMPARE(tree.getCurrentPlayerName(), QString(""));
    tree.removeFriend(QStringLiteral("Bob"));
    QCOMPARE(texts(groupRow(tree, "Friends")), QStringList{"Rob"});
    // An unknown name answers -1.
    QCOMPARE(tree.getUserid("Bob"), -1);
    QVERIFY(!tree.FindPlayerId(1));

    // Removing an unknown id or name changes nothing.
    tree.removeFriend(99);
    tree.removeFriend(QStringLiteral("Nobody"));
    QCOMPARE(tree.getAllFriendsCount(), 1);
    tree.removeFriend(3);
    QVERIFY(!groupRow(tree, "Friends")); // the last friend takes his group with him
    // Only the row goes: the name of the emptied group is still listed.
    QCOMPARE(tree.getGroupNames(), QStringList{"Friends"});
}

void tst_playertrees::removeTreeItemKeepsTablesInStep()
{
    QTTreeWidget tree;
    tree.addFriend(player(1, "Amy", "A"));
    tree.addFriend(player(2, "Ben", "B"));
    // Without a parent row to search under, nothing is removed and the answer is false.
    QVERIFY(!tree.removeTreeItem("Amy", nullptr));
    QVERIFY(!tree.removeTreeItem("Nobody", tree.friendsHeading()));
    // Amy's row lies two levels below the heading, inside her group, so the search has to go
    // deeper than the direct children.
    QVERIFY(tree.removeTreeItem("Amy", tree.friendsHeading()));
    // The row took its record: the tables must not answer with it any more.
    QVERIFY(!tree.FindPlayerId(1));
    QVERIFY(!tree.FindPlayerName("Amy"));
    QCOMPARE(tree.getAllFriendsCount(), 1);
    QCOMPARE(texts(tree.friendsHeading()), QStringList{"B"});
    // Ben's record and row must still work after the removal, while Amy's id is refused.
    QVERIFY(tree.updatePlayerStatus(2, Status_Busy));
    QVERIFY(!tree.updatePlayerStatus(1, Status_Busy));
}

void tst_playertrees::sharedNameRemovesOwnRow()
{
    QTTreeWidget tree;
    // The two friends share name, group and sort order. Only the id and the icon number show which
    // of them is left.
    tree.addFriend(player(1, "Sam", "G", 16, 0, 1));
    tree.addFriend(player(2, "Sam", "G", 16, 0, 2));
    // Removal by id has to find the row that belongs to this id. Going by the text could take the
    // other Sam's row.
    tree.removeFriend(1);
    QCOMPARE(texts(groupRow(tree, "G")), QStringList{"Sam"});
    QVERIFY(!tree.FindPlayerId(1));
    QVERIFY(tree.FindPlayerId(2));
    QCOMPARE(tree.FindPlayerId(2)->iconNumber, uint16_t(2));
    QCOMPARE(tree.getPlayerIdsinGroup("G", false), QList<int>{2});
    // The filter needs the status that belongs to the remaining row, so that row must still have
    // its own record.
    tree.setupShowOnlineStatusForTree(true, true);
    QCOMPARE(shownIn(tree, "G"), QStringList{"Sam"});
}

void tst_playertrees::blockedAndIgnoredLists()
{
    QTTreeWidget tree;
    // The group text is ignored here: blocked players sit directly under their heading, with no
    // group row between.
    tree.addBlocked(player(5, "Troll", "Blocked"));
    QCOMPARE(topTexts(tree), (QStringList{"Orvane Friends", "Blocked Players", "Ignore In Lobby"}));
    tree.addBlocked(player(6, "Troll", "Blocked")); // same name: nothing changes
    tree.addIgnored(player(7, "Noisy", "Ignored"));
    tree.addIgnored(player(8, "Loud", "Ignored"));
    QCOMPARE(texts(tree.blockedHeading()), QStringList{"Troll"});
    QVERIFY(tree.isBlocked(5));
    // Duplicates are recognised by name but look-ups go by id, so the second Troll's id 6 was
    // never entered.
    QVERIFY(!tree.isBlocked(6));
    QCOMPARE(tree.getAllBlockedCount(), 1);
    QCOMPARE(texts(tree.ignoredHeading()), (QStringList{"Noisy", "Loud"})); // in arrival order
    QVERIFY(tree.isIgnored(8));

    tree.removeIgnored(7);
    // An id that is not in the list leaves it as it was.
    tree.removeIgnored(70);
    QCOMPARE(texts(tree.ignoredHeading()), QStringList{"Loud"});
    QCOMPARE(tree.getPlayerNamesIgnored(), QStringList{"Loud"});
    tree.removeBlocked(5);
    QVERIFY(!tree.isBlocked(5));
    QCOMPARE(tree.getAllBlockedCount(), 0);
    QCOMPARE(texts(tree.blockedHeading()), QStringList());
}

void tst_playertrees::lookupFallsBackFriendsBlockedIgnored()
{
    QTTreeWidget tree;
    // One id goes into all three lists, the weakest list first, so the answers show precedence and
    // not arrival: friends, then blocked, then ignored.
    tree.addIgnored(player(3, "Ivy-ignored"));
    tree.addBlocked(player(3, "Ivy-blocked"));
    QCOMPARE(tree.FindPlayerId(3)->name, QStringLiteral("Ivy-blocked"));
    tree.addFriend(player(3, "Ivy"));
    QCOMPARE(tree.getPlayerItem(3)->name, QStringLiteral("Ivy"));
    QVERIFY(!tree.FindPlayerId(4));
    // Name look-ups know friends only.
    QVERIFY(!tree.FindPlayerName("Ivy-blocked"));
    QCOMPARE(tree.getUserid("Ivy"), 3);
}

void tst_playertrees::onlineFilter_data()
{
    QTest::addColumn<bool>("onlyOnline");
    QTest::addColumn<bool>("includeGroups");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("quietGroupHidden");
    QTest::addColumn<bool>("blockedOfflineHidden");
    // Friends: on (16), busy (17), dnd (18), off (0), away (19); group "Quiet" holds only off players.
    QTest::newRow("online only, with groups") << true << true << QStringList{"busy", "dnd", "on"} << true << true;
    // Without groups the filter leaves the friends alone, offline ones included, but still hides
    // blocked players who are offline.
    QTest::newRow("online only, friends untouched") << true << false << QStringList{"away", "busy", "dnd", "off", "on"}
                                                    << false << true;
    QTest::newRow("everyone") << false << true << QStringList{"away", "busy", "dnd", "off", "on"} << false << false;
}

void tst_playertrees::onlineFilter()
{
    QFETCH(bool, onlyOnline);
    QFETCH(bool, includeGroups);
    QFETCH(QStringList, shown);
    QFETCH(bool, quietGroupHidden);
    QFETCH(bool, blockedOfflineHidden);
    QTTreeWidget tree;
    tree.addFriend(player(1, "on", "Pals", 16));
    tree.addFriend(player(2, "busy", "Pals", 17));
    tree.addFriend(player(3, "dnd", "Pals", 18));
    tree.addFriend(player(4, "off", "Pals", 0));
    tree.addFriend(player(5, "away", "Pals", 19));
    tree.addFriend(player(6, "gone", "Quiet", 0));
    tree.addBlocked(player(7, "blockedOff", "", 0));
    tree.addBlocked(player(8, "blockedOn", "", 16));

    tree.setupShowOnlineStatusForTree(onlyOnline, includeGroups);
    // Sorted here so that the comparison is about which rows are visible and not about their
    // order.
    QStringList shownSorted = shownIn(tree, "Pals");
    shownSorted.sort();
    QCOMPARE(shownSorted, shown);
    // A group hides once none of its friends is visible. "Quiet" holds a single offline friend.
    QCOMPARE(groupRow(tree, "Quiet")->isHidden(), quietGroupHidden);
    QCOMPARE(findRow(tree, "blockedOff", tree.blockedHeading())->isHidden(), blockedOfflineHidden);
    QVERIFY(!findRow(tree, "blockedOn", tree.blockedHeading())->isHidden());

    // This query is stricter than the filter: do not disturb (18) is shown in the tree but not
    // returned here. The ids come in row order, so busy (2) precedes on (1).
    QCOMPARE(tree.getPlayerIdsinGroup("Pals", true), (QList<int>{2, 1})); // dnd, off and away left out
    QCOMPARE(tree.getPlayerIdsinGroup("Pals", false).size(), 5);
    // A group that does not exist gives an empty list.
    QCOMPARE(tree.getPlayerIdsinGroup("Nowhere", false), QList<int>());
}

void tst_playertrees::markOfflineReachesRowsNotTableCopies()
{
    QTTreeWidget tree;
    tree.addFriend(player(1, "Al", "Pals", 16));
    tree.addFriend(player(2, "Bo", "Pals", 18));
    tree.addBlocked(player(3, "Cy", "", 16));
    tree.addIgnored(player(4, "Di", "", 0));
    tree.markOffline();
    // For a friend the look-up shows the change: 16 has become 19, one of the statuses the filter
    // hides.
    QCOMPARE(tree.FindPlayerId(1)->onlineStatus, 19u);
    QCOMPARE(tree.FindPlayerId(3)->onlineStatus, 16u); // the blocked table's own copy
    tree.setupShowOnlineStatusForTree(true, true);
    // Bo had status 18, which the filter shows, so his row is hidden only because markOffline
    // reached it too.
    QCOMPARE(shownIn(tree, "Pals"), QStringList());
    QVERIFY(groupRow(tree, "Pals")->isHidden());
    // Cy still passes the filter after markOffline. Di was stored with status 0 and is hidden for
    // that reason.
    QVERIFY(!findRow(tree, "Cy", tree.blockedHeading())->isHidden());
    QVERIFY(findRow(tree, "Di", tree.ignoredHeading())->isHidden());
}

void tst_playertrees::statusChanges()
{
    QTTreeWidget tree;
    tree.addFriend(player(1, "Al", "Pals", 16, 0, 3));
    tree.addFriend(player(2, "Odd", "Pals", 16, 0, 0xFFFF));
    // The same id is a friend and ignored at once, so a single status change has two rows to
    // repaint.
    tree.addIgnored(player(1, "Al", "", 16, 0, 3));

    const int friends = tree.getAllFriendsCount();
    // An unknown id is refused and must not leave an empty entry in any table, which the counts
    // below confirm.
    QVERIFY(!tree.updatePlayerStatus(77, Status_Busy));
    QCOMPARE(tree.getAllFriendsCount(), friends);
    QCOMPARE(tree.getAllBlockedCount(), 0);
    QCOMPARE(tree.getAllIgnoredCount(), 1);

    // Icon number 0xFFFF reads as -1: the status is stored, the answer is false.
    QVERIFY(!tree.updatePlayerStatus(2, Status_DoNotDisturb));
    QCOMPARE(tree.FindPlayerId(2)->onlineStatus, 18u);

    // The status is masked to 16 bits, like every stored status.
    QVERIFY(tree.updatePlayerStatus(1, ConnectionStates(0x10011)));
    QCOMPARE(tree.FindPlayerId(1)->onlineStatus, 17u);
    // The expected picture is built directly from the status and icon number 3, then compared with
    // the friend's row and the ignored row.
    const QImage busy = iconImage(getTreeIcon(Status_Busy, 3));
    QCOMPARE(iconImage(findRow(tree, "Al", groupRow(tree, "Pals"))->icon(0)), busy);
    QCOMPARE(iconImage(findRow(tree, "Al", tree.ignoredHeading())->icon(0)), busy);
    // Without this difference the two comparisons above would also pass for icons that were never
    // repainted.
    QVERIFY(busy != iconImage(getTreeIcon(Status_Online, 3)));
}

void tst_playertrees::headingQueries()
{
    QTTreeWidget tree;
    QVERIFY(!tree.isHeadFriends(nullptr));
    // The group is given the same text as the friends heading, to show how the heading tests tell
    // rows apart.
    tree.addFriend(player(1, "Al", "Orvane Friends"));
    // The cast relies on the tree creating its group rows as QTTreeWidgetItem.
    QTTreeWidgetItem* lookalike = static_cast<QTTreeWidgetItem*>(groupRow(tree, "Orvane Friends"));
    QVERIFY(tree.isHeadFriends(tree.friendsHeading()));
    QVERIFY(tree.isHeadFriends(lookalike)); // a text comparison, by design
    QVERIFY(tree.isHeadBlocked(tree.blockedHeading()));
    QVERIFY(!tree.isHeadBlocked(tree.ignoredHeading()));
    QVERIFY(tree.isHeadIgnored(tree.ignoredHeading()));

    QVERIFY(!tree.IsPlayerSelected());
    tree.setCurrentItem(lookalike);
    // A group row can be the current item without counting as a selected player. Only the friend
    // below it does.
    QVERIFY(!tree.IsPlayerSelected());
    tree.setCurrentItem(lookalike->child(0));
    QVERIFY(tree.IsPlayerSelected());
    QCOMPARE(tree.getCurrentPlayerItem()->userId, 1u);
    QCOMPARE(tree.getCurrentItem(), lookalike->child(0));

    // Called first so that the expanded state checked below is the work of ExpandGroup.
    tree.ExpandAllGroups(false);
    tree.ExpandGroup("Orvane Friends");
    QVERIFY(lookalike->isExpanded());
}

void tst_playertrees::clearingOneListKeepsOneHeadingEach_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QStringList>("friendsAfter");
    QTest::addColumn<QStringList>("blockedAfter");
    QTest::addColumn<QStringList>("ignoredAfter");
    // Neo joins the group "New" after the clear, so "New" is expected in every row. "Pals" stays
    // only where the friends were not cleared.
    QTest::newRow("friends") << int(ClearFriends) << QStringList{"New"} << QStringList{"Bad"} << QStringList{"Meh"};
    QTest::newRow("blocked") << int(ClearBlocked) << QStringList{"New", "Pals"} << QStringList() << QStringList{"Meh"};
    QTest::newRow("ignored") << int(ClearIgnored) << QStringList{"New", "Pals"} << QStringList{"Bad"} << QStringList();
    QTest::newRow("all") << int(ClearAll) << QStringList{"New"} << QStringList() << QStringList();
    // The value 9 is none of the options and must clear nothing.
    QTest::newRow("unknown option") << 9 << QStringList{"New", "Pals"} << QStringList{"Bad"} << QStringList{"Meh"};
}

void tst_playertrees::clearingOneListKeepsOneHeadingEach()
{
    QFETCH(int, option);
    QFETCH(QStringList, friendsAfter);
    QFETCH(QStringList, blockedAfter);
    QFETCH(QStringList, ignoredAfter);
    QTTreeWidget tree;
    tree.addFriend(player(1, "Al", "Pals"));
    tree.addBlocked(player(2, "Bad"));
    tree.addIgnored(player(3, "Meh"));
    tree.clearTree(ClearTreeOptions(option));
    // Adding a friend after the clear makes the tree restore whatever headings it lacks. Each may
    // then appear once only.
    tree.addFriend(player(4, "Neo", "New"));

    QCOMPARE(topTexts(tree), (QStringList{"Orvane Friends", "Blocked Players", "Ignore In Lobby"}));
    QCOMPARE(texts(tree.friendsHeading()), friendsAfter);
    QCOMPARE(texts(tree.blockedHeading()), blockedAfter);
    QCOMPARE(texts(tree.ignoredHeading()), ignoredAfter);
    QCOMPARE(tree.getAllBlockedCount(), blockedAfter.size());
    QCOMPARE(tree.getAllIgnoredCount(), ignoredAfter.size());
    // Clearing the friends forgets the group names as well, unlike removing friends one by one,
    // where an emptied group's name stays.
    QCOMPARE(tree.getGroupNames(), friendsAfter);
}

void tst_playertrees::deletingTopItemsEmptiesTables()
{
    QTTreeWidget tree;
    tree.addFriend(player(1, "Al", "Pals"));
    tree.addBlocked(player(2, "Bad"));
    tree.addIgnored(player(3, "Meh"));
    // Makes one of the rows about to be deleted the current item, so the deletion also has to cope
    // with that.
    tree.setCurrentItem(tree.friendsHeading());
    tree.deleteTreeTopItems();
    QCOMPARE(tree.topLevelItemCount(), 0);
    // The heading pointers have to be reset together with the rows, or later calls would use
    // deleted items.
    QVERIFY(!tree.friendsHeading());
    QVERIFY(!tree.FindPlayerId(1));
    QVERIFY(!tree.FindPlayerName("Al"));
    QVERIFY(!tree.isBlocked(2));
    QVERIFY(!tree.isIgnored(3));
    QCOMPARE(tree.getAllFriendsCount() + tree.getAllBlockedCount() + tree.getAllIgnoredCount(), 0);
    QCOMPARE(tree.getGroupNames(), QStringList());
    QCOMPARE(tree.getPlayerIdsinGroup("Pals", false), QList<int>());
    // These three calls run on a tree with no headings and no records, and must get through
    // without touching a deleted row.
    QVERIFY(!tree.updatePlayerStatus(1, Status_Busy));
    tree.markOffline();
    tree.setupShowOnlineStatusForTree(true, true);

    // The first friend added afterwards rebuilds all three headings, in their usual order.
    tree.addFriend(player(1, "Al", "Pals"));
    QCOMPARE(topTexts(tree), (QStringList{"Orvane Friends", "Blocked Players", "Ignore In Lobby"}));
    QCOMPARE(texts(groupRow(tree, "Pals")), QStringList{"Al"});
}

void tst_playertrees::directClearEmptiesTables()
{
    QTTreeWidget tree;
    tree.addFriend(player(1, "Al", "Pals"));
    tree.addIgnored(player(3, "Meh"));
    // Goes straight to clear() and not through clearTree, and the tables have to be emptied on
    // this path too.
    tree.clear();
    QCOMPARE(tree.headerItem()->text(0), QString(""));
    QCOMPARE(tree.topLevelItemCount(), 0);
    QVERIFY(!tree.FindPlayerId(1));
    QVERIFY(!tree.isIgnored(3));
    // Both ids are already gone, so the removals must do nothing.
    tree.removeFriend(1);
    tree.removeIgnored(3);
    tree.addFriend(player(1, "Al", "Pals"));
    // A leftover entry from before the clear would make this 2.
    QCOMPARE(tree.getAllFriendsCount(), 1);
}

void tst_playertrees::chatTreeKeepsItsOwnRecords()
{
    QTTreeWidget chatTree;
    // Allocated on the heap so that the test can delete it while the tree goes on using its own
    // copy.
    auto* caller = new PlayerItem(player(5, "Eve", "", 16, 0, 2));
    QTTreeWidgetItem* row = chatTree.addOnlineChatItem(caller);
    QCOMPARE(row->text(0), QStringLiteral("Eve"));
    // A chat row carries no record. Look-ups are answered from the tree's table instead.
    QVERIFY(!row->record);
    delete caller; // the caller's record may go; the tree's copy stays
    QCOMPARE(chatTree.FindPlayerId(5)->name, QStringLiteral("Eve"));
    // The caller's record no longer exists, so the update can only work on the copy.
    QVERIFY(chatTree.updatePlayerStatus(5, Status_Busy));

    PlayerItem renamed = player(5, "Eve2", "", 16, 0, 2);
    chatTree.addOnlineChatItem(&renamed);
    PlayerItem other = player(6, "Fox");
    chatTree.addOnlineChatItem(&other);
    // Eve, Eve2 and Fox make three entries for two ids, since a new name under a known id is added
    // beside the old one.
    QCOMPARE(chatTree.getAllFriendsCount(), 3); // every name ever entered
    chatTree.removeFromChatTree(row);
    // The row of the old name goes and those of Eve2 and Fox stay. The count of names does not
    // shrink with the rows.
    QCOMPARE(chatTree.topLevelItemCount(), 2);
    QCOMPARE(chatTree.getAllFriendsCount(), 3);
    // With two names entered under id 5, the look-up by id answers with the later one.
    QCOMPARE(chatTree.FindPlayerId(5)->name, QStringLiteral("Eve2"));
    // A null record adds no row and gives null back.
    QVERIFY(!chatTree.addOnlineChatItem(nullptr));
}

// Clearing the tree deletes its rows, so the pointer kept here no longer refers to a live item.
// The removal must recognise that without reading through it.
void tst_playertrees::chatRowRemovedAfterClearIsHarmless()
{
    QTTreeWidget chatTree;
    PlayerItem eve = player(5, "Eve");
    QTTreeWidgetItem* row = chatTree.addOnlineChatItem(&eve);
    chatTree.clearTree(ClearAll);
    chatTree.removeFromChatTree(row); // already gone with the clear
    chatTree.removeFromChatTree(nullptr);
    QCOMPARE(chatTree.topLevelItemCount(), 0);
    QVERIFY(!chatTree.FindPlayerId(5));
}

void tst_playertrees::keyedIcons()
{
    // Player pictures carry the key colour in their corners.
    const QImage raw = getIconImage(3, false).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(raw.size(), QSize(19, 19));
    // The top left pixel lies outside the figure. It shows the key colour in the raw picture and
    // the keyed-out value once keying is asked for.
    QCOMPARE(raw.pixel(0, 0), ZAN_KEY_COLOUR);
    const QImage keyed = getIconImage(3, true);
    QCOMPARE(keyed.pixel(0, 0), ZAN_KEYED_OUT);
    QCOMPARE(keyed.pixel(9, 6), raw.pixel(9, 6)); // the figure itself is kept

    QCOMPARE(getIconImage(0, false), getIconImage(-3, false)); // both ":/empty.png"
    // The blank picture is keyed out as well, at a point away from the corners.
    QCOMPARE(getIconImage(0, true).pixel(5, 5), ZAN_KEYED_OUT);
    QVERIFY(getIconImage(11970, true).isNull()); // a picture we do not ship (past the last emoticon)
    // Together with the line above this pins the upper end: 11969 has a picture and 11970 gives a
    // null image.
    QVERIFY(!getIconImage(11969, true).isNull()); // every emoticon has one

    const QImage tree = getTreeIcon(Status_Online, 3).pixmap(38, 19).toImage().convertToFormat(QImage::Format_ARGB32);
    // The icon is two 19-pixel squares side by side: the status picture on the left and the
    // player's from x = 19 on.
    QCOMPARE(tree.size(), QSize(38, 19));
    QCOMPARE(qAlpha(tree.pixel(19, 0)), 0); // keyed out (an icon keeps only the alpha of it)
    // The point (9, 6) of the player's picture lies at x = 19 + 9 = 28 in the combined icon.
    QCOMPARE(tree.pixel(19 + 9, 6), raw.pixel(9, 6));
    QCOMPARE(tree.pixel(9, 9), getStatusImage(Status_Online).convertToFormat(QImage::Format_ARGB32).pixel(9, 9));
    // Status 0 and appearing offline share one picture, which differs from the one for do not
    // disturb.
    QVERIFY(getStatusImage(Status_AppearOffline) == getStatusImage(ConnectionStates(0)));
    QVERIFY(getStatusImage(Status_AppearOffline) != getStatusImage(Status_DoNotDisturb));

    QTTreeWidget widget;
    QCOMPARE(qAlpha(widget.generateHeaderIcon(0).pixmap(19, 19).toImage().pixel(0, 0)), 0);
    // A header icon number without a picture gives a null icon, while getIcon(-1) still returns
    // one.
    QVERIFY(widget.generateHeaderIcon(9999).isNull());
    QVERIFY(!widget.getIcon(-1).isNull());
}

void tst_playertrees::sizesAndHeader()
{
    QTTreeWidget tree;
    tree.setTreeHeader("Buddies", 11);
    // Before anyone is added the header shows zeros for all three lists.
    QCOMPARE(tree.headerItem()->text(0), QStringLiteral("Buddies\n  Friends 0, \n  Block 0, Ignore 0"));

    // Set before the first row exists, so the rows added below take their font sizes from it.
    tree.setSize(QRect(), QRect(), 10);
    tree.addFriend(player(1, "Al", "Pals"));
    tree.addBlocked(player(2, "Bad"));
    tree.addIgnored(player(3, "Meh"));
    tree.addIgnored(player(4, "Mah"));
    // A newly blocked player starts one point above the set size, 10 + 1 = 11. The next setSize
    // brings the row to the plain size, as the check for 20 further down shows.
    QCOMPARE(tree.blockedHeading()->child(0)->font(0).pointSize(), 11);
    // A heading is two points above the set size and a group one: 12 and 11 for 10.
    QCOMPARE(tree.friendsHeading()->font(0).pointSize(), 12);
    QCOMPARE(groupRow(tree, "Pals")->font(0).pointSize(), 11);

    // Taken before the call because setSize measures the width, 26 letters X, with the font the
    // tree has on entry and not with the new one.
    const QFont before = tree.font();
    tree.setSize(QRect(), QRect(), 20);
    QCOMPARE(tree.width(), QFontMetrics(before).boundingRect(QString(26, QLatin1Char('X'))).width());
    QCOMPARE(tree.getPointSize(), 20);
    QCOMPARE(tree.font().pointSize(), 20);
    // The header's height is four times the point size, 4 * 20 = 80.
    QCOMPARE(tree.header()->height(), 80);
    // Existing rows are resized too, each level keeping its step: heading 22, group 21 and friend
    // 20.
    QCOMPARE(tree.friendsHeading()->font(0).pointSize(), 22);
    QCOMPARE(groupRow(tree, "Pals")->font(0).pointSize(), 21);
    QCOMPARE(groupRow(tree, "Pals")->child(0)->font(0).pointSize(), 20);
    QCOMPARE(tree.blockedHeading()->child(0)->font(0).pointSize(), 20);

    // The next width follows the size of this call.
    const QFont at20 = tree.font();
    tree.setSize(QRect(), QRect(), 8);
    QCOMPARE(tree.width(), QFontMetrics(at20).boundingRect(QString(26, QLatin1Char('X'))).width());

    // The counts are taken when the header is set, so it has to be called again after players were
    // added.
    tree.setTreeHeader("Buddies", 11);
    QCOMPARE(tree.headerItem()->text(0), QStringLiteral("Buddies\n  Friends 1, \n  Block 1, Ignore 2"));
    QVERIFY(tree.header()->styleSheet().contains(QStringLiteral("font-size:11pt;")));
    // The header's 11 points go into its style sheet only. The tree keeps the 8 from the last
    // setSize.
    QCOMPARE(tree.getPointSize(), 8);
}

// Needs the full GUI application, since the tests create widgets and pixmaps.
QTEST_MAIN(tst_playertrees)
#include "tst_playertrees.moc"
