#include "tablegames.h"

#include "gamehostservices.h"
#include "gamemodule.h"
#include "tarrowgame.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

namespace {

// The owner's one event: deliver what is queued.
const QEvent::Type kDeliverEvent = QEvent::Type(QEvent::User + 521);

} // namespace

TableGames::TableGames(QObject* parent)
    : QObject(parent)
{
}

TableGames::~TableGames()
{
    retireAll();
    // Games let go but not yet deleted: the event loop did not come back.
    for (const QPointer<TarrowGame>& game : qAsConst(m_letGo))
        delete game.data();
}

void TableGames::setHost(GameHost* host)
{
    m_host = host;
    for (TarrowGame* game : qAsConst(zanGame)) {
        if (game)
            game->setHost(host);
    }
    // A game let go may still run a box, and one on its way out may still
    // be handed what came for it: neither may call a host that is gone.
    for (const QPointer<TarrowGame>& game : qAsConst(m_letGo)) {
        if (game)
            game->setHost(host);
    }
    for (const QPointer<TarrowGame>& game : qAsConst(m_retiring)) {
        if (game)
            game->setHost(host);
    }
}

// ---- the registry

TarrowGame* TableGames::game(int table) const
{
    return zanGame.value(table, nullptr);
}

bool TableGames::attached(int table) const
{
    return game(table) && !m_detached.value(table, false);
}

QList<int> TableGames::tables() const
{
    QList<int> out = zanGame.keys();
    std::sort(out.begin(), out.end());
    return out;
}

// ---- the life of a game

TarrowGame* TableGames::open(int table, const QByteArray& gameParameters)
{
    TarrowGame* game = nullptr;
    QByteArray parameters = gameParameters;
    if (m_factory)
        game = m_factory(parameters.constData());
    else
        game = static_cast<TarrowGame*>(NewGame(parameters.data()));
    if (!game)
        return nullptr;
    adopt(table, game);
    return game;
}

void TableGames::adopt(int table, TarrowGame* game)
{
    TarrowGame* old = zanGame.value(table, nullptr);
    if (old && old != game)
        retire(table);
    if (!game) {
        zanGame.remove(table);
        m_detached.remove(table);
        return;
    }
    zanGame.insert(table, game);
    m_detached.remove(table);
    // Set at once: the page opens for this table before the game starts.
    game->tableNumber = table;
    if (m_host)
        game->setHost(m_host);
}

void TableGames::detach(int table)
{
    TarrowGame* game = zanGame.value(table, nullptr);
    if (!game || m_detached.value(table, false))
        return;
    m_detached.insert(table, true);
    enqueue(game, [](TarrowGame& g) {
        // The page is gone: so is the sound it was playing.
        if (GameHost* host = g.host())
            host->releaseSound(g);
        g.tableNumber = 0;
    });
}

void TableGames::retire(int table)
{
    TarrowGame* game = zanGame.take(table);
    m_detached.remove(table);
    if (!game)
        return;
    // Nothing new reaches it from now on; it stops once what came before
    // has: its timers first, so none fires into a game on its way out.
    m_retiring.append(game);
    enqueue(game, [this](TarrowGame& g) {
        m_retiring.removeAll(&g);
        letGo(&g);
    });
}

void TableGames::retireAll()
{
    const QHash<int, TarrowGame*> games = zanGame;
    const QList<QPointer<TarrowGame>> retiring = m_retiring;
    zanGame.clear();
    m_detached.clear();
    m_queue.clear();
    m_retiring.clear();
    for (TarrowGame* game : games)
        letGo(game);
    // Games whose turn to go had not come yet go now too.
    for (const QPointer<TarrowGame>& game : retiring)
        letGo(game.data());
}

void TableGames::letGo(TarrowGame* game)
{
    if (!game)
        return;
    game->stopTimers();
    game->tableNumber = 0;
    if (!m_letGo.contains(game))
        m_letGo.append(game);
    // During a delivery the game may be the one being called (its box runs
    // the event loop): it is deleted after the delivery returns.
    if (!m_delivering)
        releaseLetGo();
}

void TableGames::releaseLetGo()
{
    m_letGo.removeAll(QPointer<TarrowGame>());
    for (const QPointer<TarrowGame>& game : qAsConst(m_letGo))
        game->deleteLater();
}

// ---- delivery

void TableGames::deliver(int table, std::function<void(TarrowGame&)> call)
{
    // Traffic for a table without a game is dropped.
    if (TarrowGame* game = zanGame.value(table, nullptr))
        enqueue(game, std::move(call));
}

void TableGames::enqueue(TarrowGame* game, std::function<void(TarrowGame&)> call)
{
    m_queue.enqueue({QPointer<TarrowGame>(game), std::move(call)});
    if (!m_posted && !m_delivering) {
        m_posted = true;
        QCoreApplication::postEvent(this, new QEvent(kDeliverEvent));
    }
}

bool TableGames::event(QEvent* event)
{
    if (event->type() != kDeliverEvent)
        return QObject::event(event);
    m_posted = false;
    deliverQueued();
    return true;
}

void TableGames::deliverQueued()
{
    // One delivery at a time, in arrival order: a game that opens a box is
    // not handed its next item from inside that box; the queue goes on once
    // the box has closed.
    if (m_delivering)
        return;
    m_delivering = true;
    while (!m_queue.isEmpty()) {
        const Delivery next = m_queue.dequeue();
        if (next.game)
            next.call(*next.game);
    }
    m_delivering = false;
    releaseLetGo();
}
