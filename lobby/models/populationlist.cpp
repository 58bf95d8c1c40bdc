#include "populationlist.h"

populationList::populationList(QObject* parent)
    : QAbstractListModel(parent)
{
}

// The grouped rows (headings, sort orders) come with the lobby page.
int populationList::rowCount(const QModelIndex&) const
{
    return 0;
}

QVariant populationList::data(const QModelIndex&, int) const
{
    return QVariant();
}

bool populationList::addtoLobbyList(PlayerItem player)
{
    if (players.contains(player.userId))
        return false;
    players.insert(player.userId, player);
    return true;
}

void populationList::removeFromLobby(int userId)
{
    players.remove(static_cast<uint32_t>(userId));
}

void populationList::resetPop()
{
    players.clear();
    friendsIds.clear();
    ignoreIds.clear();
    blockedIds.clear();
}

QString populationList::getLobbyPlayerNamebyUserid(unsigned long userId) const
{
    const auto it = players.constFind(userId);
    return it == players.constEnd() ? QString() : it->name;
}

unsigned long populationList::getLobbyUseridByPlayerName(QString name) const
{
    for (auto it = players.constBegin(); it != players.constEnd(); ++it) {
        if (it->name.compare(name, Qt::CaseInsensitive) == 0)
            return it.key();
    }
    return 0xFFFFFFFFul;
}

QString populationList::normalizeUserName(QString name) const
{
    const unsigned long id = getLobbyUseridByPlayerName(name);
    return id == 0xFFFFFFFFul ? QString() : getLobbyPlayerNamebyUserid(id);
}

PlayerItem populationList::retrievePlayerItem(unsigned long userId) const
{
    return players.value(userId, PlayerItem());
}
