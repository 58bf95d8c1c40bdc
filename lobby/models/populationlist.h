#pragma once

// The population of a lobby room: every member the server reported, by user
// id. The grouped rows of the lobby page come with that page; what the table
// model and the lobby need now is the store and its name lookups.

#include "playeritem.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

class ZANMobileLobby;
class ZANMobileFriends;

class populationList : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit populationList(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // False when the id is stored already (nothing changes).
    bool addtoLobbyList(PlayerItem player);
    void removeFromLobby(int userId);
    void resetPop();

    QString getLobbyPlayerNamebyUserid(unsigned long userId) const;
    // The id of the member whose name matches case-insensitively;
    // 0xFFFFFFFF when none does.
    unsigned long getLobbyUseridByPlayerName(QString name) const;
    // The stored form of the name; empty when nobody has it.
    QString normalizeUserName(QString name) const;
    PlayerItem retrievePlayerItem(unsigned long userId) const;
    bool contains(unsigned long userId) const { return players.contains(userId); }

    void setLobby(ZANMobileLobby* lobby) { mobileLobby = lobby; }
    void setFriends(ZANMobileFriends* friends) { mobileFriends = friends; }

    QHash<unsigned long, PlayerItem> players;
    QList<unsigned long> friendsIds;
    QList<unsigned long> ignoreIds;
    QList<unsigned long> blockedIds;
    int groupOrder = 0;
    int sortOrder = 0;
    bool moderated = false;

private:
    ZANMobileLobby* mobileLobby = nullptr;
    ZANMobileFriends* mobileFriends = nullptr;
};
