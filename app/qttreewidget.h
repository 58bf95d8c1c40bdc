/*
 * Declares a row type that can own one player record and a tree widget that keeps such rows under
 * three headings. Friends, blocked and ignored players each have a pair of hashes, one keyed by id
 * and one by name, and both tables of a pair have to change together when a player comes or goes.
 * The inline queries answer straight from these tables without walking the rows, so they are only
 * as right as the tables. The private helpers addListed, removeListed and showListed take a
 * heading and its tables as arguments, so one body can serve more than one list.
 */
#pragma once

// The tree in which a client window lists players: friends by group, blocked
// and ignored players under their headings, or one row per open chat. Beside
// the rows it keeps look-up tables by user id and by name.

#include "playeritem.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>

class QScrollArea;
class QT_ClientWindow;

class QTTreeWidgetItem : public QTreeWidgetItem
{
public:
    explicit QTTreeWidgetItem(PlayerItem* record = nullptr);
    ~QTTreeWidgetItem() override;

    // Copying is barred because two rows holding the same owned record would each have to free it.
    QTTreeWidgetItem(const QTTreeWidgetItem&) = delete;
    QTTreeWidgetItem& operator=(const QTTreeWidgetItem&) = delete;

    // The player the row shows, owned by the row; null for headings, groups
    // and chat rows.
    PlayerItem* record = nullptr;
};

class QTTreeWidget : public QTreeWidget
{
public:
    QTTreeWidget();
    ~QTTreeWidget() override;

    // Hides QWidget::setParent, which is not virtual. A call through this type only notes the
    // window and leaves the widget's Qt parent, and so its place and lifetime, as they were.
    void setParent(QT_ClientWindow* owner) { ownerWindow = owner; }
    QT_ClientWindow* owner() const { return ownerWindow; }

    // Filling and emptying.
    void addTreeTopItems();
    void addFriend(PlayerItem player);
    void addBlocked(PlayerItem player);
    void addIgnored(PlayerItem player);
    void removeFriend(int userId);
    void removeFriend(QString name);
    bool removeTreeItem(QString name, QTTreeWidgetItem* heading);
    void removeBlocked(int userId);
    void removeIgnored(int userId);
    void clearTree(ClearTreeOptions option);
    void deleteTreeTopItems();
    // Hides the non-virtual QTreeWidget::clear. Called through a QTreeWidget pointer, the base
    // version runs instead and the look-up tables here are not touched.
    void clear();
    QTTreeWidgetItem* addOnlineChatItem(PlayerItem* player);
    void removeFromChatTree(QTTreeWidgetItem* row);
    void exportFriendsList(QString) {}

    // Status.
    bool updatePlayerStatus(unsigned int userId, ConnectionStates status);
    void markOffline();
    void setupShowOnlineStatusForTree(bool onlyOnline, bool includeGroups);

    // Queries.
    PlayerItem* FindPlayerId(int userId) const;
    PlayerItem* getPlayerItem(int userId) const { return FindPlayerId(userId); }
    PlayerItem* FindPlayerName(QString name) const;
    int getUserid(QString name) const;
    // The tables are keyed by int, so the id is converted first: 4294967295 is looked up as -1.
    // Ids must be stored through the same conversion to be found.
    bool isBlocked(unsigned int userId) const { return blockedById.contains(int(userId)); }
    bool isIgnored(unsigned int userId) const { return ignoredById.contains(int(userId)); }
    bool isHeadFriends(QTTreeWidgetItem* row) const;
    // The null test matters because the heading pointer starts as null: without it, a null row
    // would pass for a heading that does not exist yet.
    bool isHeadBlocked(QTTreeWidgetItem* row) const { return row && row == blockedHead; }
    bool isHeadIgnored(QTTreeWidgetItem* row) const { return row && row == ignoredHead; }
    // Counted from the name table rather than the id table, so it is right only while the two are
    // kept in step.
    int getAllFriendsCount() const { return friendsByName.size(); }
    int getNumFriends() const { return friendsByName.size(); }
    int getAllBlockedCount() const { return blockedByName.size(); }
    int getAllIgnoredCount() const { return ignoredByName.size(); }
    QList<int> getPlayerIdsinGroup(QString group, bool onlineOnly) const;
    QStringList getPlayerNamesinGroup(QString group) const;
    // QHash gives its keys in no fixed order; a caller that shows them sorted has to sort them.
    QStringList getPlayerNamesBlocked() const { return blockedByName.keys(); }
    QStringList getPlayerNamesIgnored() const { return ignoredByName.keys(); }
    QStringList getGroupNames() const { return groupNameList; }
    QTreeWidgetItem* getCurrentItem() const { return currentItem(); }
    PlayerItem* getCurrentPlayerItem() const;
    // A current row alone is not enough: there must be a player record for it.
    bool IsPlayerSelected() const { return getCurrentPlayerItem() != nullptr; }

    // Window-side settings.
    void setCurrentPlayerName(QString name) { currentPlayerName = name; }
    void clearCurrentPlayer() { currentPlayerName = QString(""); }
    QString getCurrentPlayerName() const { return currentPlayerName; }
    void ExpandGroup(QString name);
    void ExpandAllGroups(bool expand);

    // Icons.
    QIcon getIcon(int n) const;
    QIcon getStatusIcon(ConnectionStates status) const;
    QIcon generateIcon(ConnectionStates status, int n) const;
    QIcon generateHeaderIcon(int n) const;

    // Look.
    void setSize(QRect, QRect, int size);
    void setTreeHeader(QString title, int size);
    void resizeScreen() {}
    void setupKineticScrolling(QScrollArea* area);
    int getPointSize() const { return pointSize; }

    QTTreeWidgetItem* friendsHeading() const { return friendsHead; }
    QTTreeWidgetItem* blockedHeading() const { return blockedHead; }
    QTTreeWidgetItem* ignoredHeading() const { return ignoredHead; }

private:
    QTTreeWidgetItem* makeRow(const QString& text, const QIcon& icon, int size, PlayerItem* record = nullptr);
    QTTreeWidgetItem* makeHeading(const QString& text);
    // The heading is a reference to the pointer, so the body can set the member it is given;
    // removeListed takes a plain pointer and cannot.
    void addListed(PlayerItem player, QTTreeWidgetItem*& heading, QHash<int, PlayerItem*>& byId,
                   QHash<QString, PlayerItem*>& byName);
    void removeListed(int userId, QTTreeWidgetItem* heading, QHash<int, PlayerItem*>& byId,
                      QHash<QString, PlayerItem*>& byName);
    void showListed(QTTreeWidgetItem* heading, const QHash<QString, PlayerItem*>& byName, bool onlyOnline);
    void forgetFriends();
    void forgetChatRecords();
    // Takes both tables because one record can stand in each of them, and deleting it through both
    // would free it twice.
    static void freeCopies(QHash<int, PlayerItem*>& byId, QHash<QString, PlayerItem*>& byName);
    static void setRowPointSize(QTreeWidgetItem* row, int size);

    QT_ClientWindow* ownerWindow = nullptr;
    QHash<int, PlayerItem*> friendsById;
    QTTreeWidgetItem* friendsHead = nullptr;
    QTTreeWidgetItem* blockedHead = nullptr;
    QTTreeWidgetItem* ignoredHead = nullptr;
    QList<QTTreeWidgetItem*> groupItems;
    QHash<QString, PlayerItem*> friendsByName;
    QHash<int, PlayerItem*> blockedById;
    QHash<QString, PlayerItem*> blockedByName;
    QHash<int, PlayerItem*> ignoredById;
    QHash<QString, PlayerItem*> ignoredByName;
    // 0 until a size is set; QFont accepts only point sizes above 0.
    int pointSize = 0;
    QStringList groupNameList;
    QString currentPlayerName;
    // Chat rows carry no record; the chat tables own copies of what they show,
    // so a chat that ends never leaves the tree pointing into freed records.
    QList<PlayerItem*> chatRecords;
};
