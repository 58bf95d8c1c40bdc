// The room's reports about tables, seats and their games: sitting,
// watching, "Start", leaving, options, boot votes and the game traffic of a
// table, with the game object of each table where the member plays or
// watches and its page.

#include "gamemodule.h"
#include "tarrowgame.h"
#include "zan_lobbycomm.h"
#include "zanmobilelobby.h"
#include "zantableindex.h"

#include <QVariant>
#include <QVector>

#include <cstdlib>
#include <iterator>

namespace {

bool validTable(const ZANTableIndex* tables, int table)
{
    return tables && table >= 1 && table <= tables->maxNumTables();
}

} // namespace

// ---- games of the tables

TarrowGame* ZANMobileLobby::openGame(int table, int seat)
{
    ZAN_LobbyComm* comm = lobbyComm();
    if (!comm || !lobbyTables)
        return nullptr;
    // A detached game (its page was closed) is let go as its table gets a
    // new one.
    const QByteArray parameters(comm->Get_GameParm() ? comm->Get_GameParm() : "");
    TarrowGame* game = zanGame.open(table, parameters);
    if (!game)
        return nullptr;
    invokeGame(table);
    const uint32_t own = localUserId();
    QByteArray nick = TarrowGame::nickForGame(comm->Get_MyNick());
    const int humans = lobbyTables->getCountHumans(table);
    zanGame.deliver(table, [=](TarrowGame& g) mutable { g.InitializeGame(int(own), nick.data(), seat, humans, table); });
    return game;
}

int ZANMobileLobby::invokeGame(int table)
{
    TarrowGame* game = zanGame.game(table);
    if (!qmlRoot)
        return 0;
    QVariant page;
    QMetaObject::invokeMethod(qmlRoot, "createTableObject", Q_RETURN_ARG(QVariant, page),
                              Q_ARG(QVariant, game ? game->gameWidth : 0), Q_ARG(QVariant, game ? game->gameHeight : 0),
                              Q_ARG(QVariant, table));
    const int index = page.toInt();
    if (index <= 0)
        return 0;
    callRoot("moveToGame", {table});
    LookupTableIndex.insert(table, index);
    return index;
}

bool ZANMobileLobby::removeUserFromTable(int table, int userId)
{
    if (!lobbyTables)
        return false;
    const bool closing = lobbyTables->removeUserFromTable(table, static_cast<unsigned long>(uint32_t(userId)));
    if (closing) {
        if (LookupTableIndex.remove(table) > 0)
            callRoot("removeTableObject", {table});
        clearGamePointer(table);
    }
    return closing;
}

void ZANMobileLobby::tellOccupants(int table)
{
    // The players by chair and the watchers by minus their chair: a game
    // accepts a watched player's record only from a player it knows.
    const Table* t = lobbyTables ? lobbyTables->table(table) : nullptr;
    if (!t)
        return;
    const uint32_t own = localUserId();
    QList<QPair<unsigned long, int>> occupants;
    for (int s = 1; s <= t->numSeats && s <= t->seats.size(); ++s) {
        const uint64_t id = t->seats.at(s - 1).userId;
        if (id != 0 && id != own)
            occupants.append(qMakePair(static_cast<unsigned long>(id), s));
    }
    for (int s = 1; s <= t->numSeats && s <= t->seats.size(); ++s) {
        for (unsigned long id : t->seats.at(s - 1).watchers) {
            if (id != own)
                occupants.append(qMakePair(id, -s));
        }
    }
    for (const auto& occupant : qAsConst(occupants)) {
        QByteArray nick = TarrowGame::nickForGame(lobbyTables->population().getLobbyPlayerNamebyUserid(occupant.first));
        const int id = int(occupant.first);
        const int place = occupant.second;
        zanGame.deliver(table, [=](TarrowGame& game) mutable { game.UserEnter(id, nick.data(), place); });
    }
    // What was announced before is now told.
    if (pendingStarts.contains(table))
        pendingStarts[table].clear();
}

// ---- seat reports

void ZANMobileLobby::Rcv_SitAtTable(uint32_t userId, uint16_t table, uint16_t position)
{
    if (!validTable(lobbyTables, table))
        return;
    const int s = static_cast<signed char>(position & 0xFF);
    const int k = std::abs(s);
    ZAN_LobbyComm* comm = lobbyComm();
    const uint32_t own = comm ? localUserId() : 0;
    if (s >= 0) {
        lobbyTables->updateTableInfo(userId, table, s, false);
        return;
    }
    if (userId != own) {
        if (!lobbyTables->tableActive(table))
            return;
        lobbyTables->userEntersTable(userId, table, -k);
        lobbyTables->updateTableInfo(userId, table, -k, false);
        return;
    }
    // The member watches: only a seat the table has.
    const Table* t = lobbyTables->table(table);
    if (!t || k < 1 || k > t->numSeats)
        return;
    if (comm && !zanGame.attached(table))
        openGame(table, -k);
    if (!lobbyTables)
        return;
    lobbyTables->updateTableInfo(own, table, -k, false);
    if (zanGame.game(table))
        tellOccupants(table);
}

void ZANMobileLobby::Rcv_ThumbsUpAtTable(uint32_t userId, uint16_t table, uint16_t seat)
{
    if (lobbyTables)
        lobbyTables->updateTableInfo(userId, table, seat & 31, true);
}

void ZANMobileLobby::Rcv_StartGameAtTable(uint32_t userId, uint16_t table, char position)
{
    if (!validTable(lobbyTables, table))
        return;
    const int announced = static_cast<signed char>(position);
    const Table* t = lobbyTables->table(table);
    // Only a place the table has is kept (a user's first announcement stays).
    if (t && announced != 0 && std::abs(announced) <= t->numSeats) {
        QHash<unsigned long, int>& starts = pendingStarts[table];
        if (!starts.contains(userId))
            starts.insert(userId, announced);
    }
    if (lobbyTables->tableReadyForGame(table, minPlayersToStart, getBotsAvailable()))
        lobbyTables->setTableActive(table, true);
    ZAN_LobbyComm* comm = lobbyComm();
    const uint32_t own = comm ? localUserId() : 0;
    if (comm && userId == own && lobbyTables->isUseridAtTable(table, own) && !zanGame.attached(table)) {
        if (openGame(table, lobbyTables->getSeatNumber(table, own)) && lobbyTables)
            lobbyTables->setTableActive(table, true);
    }
    if (!lobbyTables || !zanGame.game(table) || pendingStarts.value(table).isEmpty())
        return;
    const QHash<unsigned long, int> waiting = pendingStarts.value(table);
    pendingStarts[table].clear();
    for (auto it = waiting.constBegin(); it != waiting.constEnd(); ++it) {
        if (!lobbyTables)
            return;
        lobbyTables->userEntersTable(it.key(), table, it.value());
    }
}

void ZANMobileLobby::Rcv_UnsitAtTable(uint32_t userId, uint16_t table)
{
    if (!validTable(lobbyTables, table))
        return;
    const bool closing = removeUserFromTable(table, int(userId));
    // Whoever leaves the table is announced there no more, whether or not
    // the table goes on without him.
    forgetStarts(userId, table);
    // Its page closed, the table's game is forgotten: nothing new reaches
    // it, and it goes once what came before has reached it. A table that
    // goes on keeps its game, however few announcements are left.
    if (closing)
        zanGame.retire(table);
}

void ZANMobileLobby::forgetStarts(unsigned long userId, int table)
{
    for (auto it = pendingStarts.begin(); it != pendingStarts.end();) {
        if (table == 0 || it.key() == table)
            it->remove(userId);
        it = it->isEmpty() ? pendingStarts.erase(it) : std::next(it);
    }
}

void ZANMobileLobby::Rcv_OptionsChanged(int user, uint16_t table, int seat, int options)
{
    if (!lobbyTables)
        return;
    lobbyTables->updatePlayerInfo(user, table, seat, options);
    lobbyTables->optionsChanged(user, table, seat, options);
}

void ZANMobileLobby::Rcv_PlayerTableBoot(uint32_t from, uint16_t table, char seat, int flag1, int flag2)
{
    if (lobbyTables)
        lobbyTables->Do_PlayerTableBoot(table, from, seat, flag1 != 0, flag2 != 0);
}

void ZANMobileLobby::Rcv_HereAreRandomNumbers(uint32_t table, uint32_t a, uint16_t count, uint32_t* numbers,
                                              uint32_t b)
{
    if (table > 0xFFFFu)
        return;
    QVector<unsigned long> copy;
    if (numbers) {
        copy.reserve(count);
        for (int i = 0; i < count; ++i)
            copy.append(numbers[i]);
    }
    zanGame.deliver(int(table), [=](TarrowGame& game) mutable {
        game.OnNewRandomNumbers(int(a), count, copy.isEmpty() ? nullptr : copy.data(), b);
    });
}

void ZANMobileLobby::Rcv_OnDatabaseCalled(uint32_t table, char* text, int a, int b, char** results)
{
    if (table > 0xFFFFu)
        return;
    // b is the number of result rows the answer carried.
    QByteArray request(text ? text : "");
    QList<QByteArray> rows;
    for (int i = 0; results && i < b; ++i)
        rows << QByteArray(results[i] ? results[i] : "");
    zanGame.deliver(int(table), [=](TarrowGame& game) mutable {
        QVector<char*> pointers;
        for (QByteArray& row : rows)
            pointers << row.data();
        pointers << nullptr;
        game.OnDatabaseCalled(request.data(), a, b, results ? pointers.data() : nullptr);
    });
}

void ZANMobileLobby::Rcv_SetChair(uint16_t table, int seat, int value)
{
    if (lobbyTables)
        lobbyTables->setChairSetting(table, seat, value);
}

void ZANMobileLobby::Rcv_PlayerMovedAtTable(uint16_t table, uint32_t id1, int a, uint32_t id2, int b)
{
    if (lobbyTables)
        lobbyTables->playerMovedAtTable(table, id1, a, id2, b);
}

void ZANMobileLobby::Rcv_TableGag(uint32_t table, uint16_t flag)
{
    if (lobbyTables && table <= 0xFFFFu)
        lobbyTables->setTableGag(int(table), flag != 0);
}

void ZANMobileLobby::CheckForTableTimeouts()
{
    if (lobbyTables)
        lobbyTables->checkTableTimeouts();
}

