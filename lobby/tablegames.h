#pragma once

// The game objects of a room's tables, and the one way anything reaches
// them. This owner opens a table's game, hands it everything the room sends
// for it, and retires it; the lobby window and the table model ask it for a
// table's game and never keep one themselves.
//
// The room's reports arrive inside the connection's poll. What they mean for
// a game (its start, a game message, a match record, a player coming,
// leaving or coming back, a chat line, an option, a sound) is queued here in
// arrival order and handed over on a later turn of the event loop, each item
// bound to the very game object it was meant for. So a game sees an
// opponent's last move before his leaving, never opens a box inside the
// poll, never gets what was meant for the game its table held before, and
// is detached from its table or let go only once everything that came
// before has reached it.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQueue>

#include <functional>

class GameHost;
class TarrowGame;

class TableGames : public QObject
{
    Q_OBJECT

public:
    // Makes a table's game object from the room's game parameters; start-up
    // leaves the module's entry point, a test gives its own recording game.
    using Factory = std::function<TarrowGame*(const char* gameParameters)>;

    explicit TableGames(QObject* parent = nullptr);
    ~TableGames() override;

    void setFactory(Factory factory) { m_factory = std::move(factory); }
    // The host every game uses (null: games keep the default host). Games
    // registered or let go but not yet deleted move to the new host.
    void setHost(GameHost* host);
    GameHost* host() const { return m_host; }

    // ---- the registry
    // The table's game, attached or detached; null when the table has none.
    TarrowGame* game(int table) const;
    // Whether the table's game is attached to it (its page was not closed).
    // A table with no game, or a detached one, gets a new game on the
    // member's next watch or start.
    bool attached(int table) const;
    // The tables that have a game, in ascending order.
    QList<int> tables() const;
    bool isEmpty() const { return zanGame.isEmpty(); }

    // ---- the life of a game
    // Makes a game for the table and registers it, its table number and host
    // set, letting go of the game the table held; null when none could be
    // made. Its start (and all that follows) is delivered like everything
    // else.
    TarrowGame* open(int table, const QByteArray& gameParameters);
    // Registers a game made elsewhere for the table, letting go of another
    // one the table held.
    void adopt(int table, TarrowGame* game);
    // The table's page closed: the game stays registered, but detached; its
    // table number is cleared and its sound released once what was queued
    // for it before has reached it.
    void detach(int table);
    // The table forgets its game: nothing more is queued for it; what was
    // queued before still reaches it, then it stops and is deleted.
    void retire(int table);
    // The room is gone: every game stops at once and is deleted once no call
    // of it is on the stack; nothing queued reaches any of them.
    void retireAll();

    // Queues a call of the table's game, bound to that game; dropped when the
    // table has no game.
    void deliver(int table, std::function<void(TarrowGame&)> call);
    // Calls still waiting to be delivered.
    int pending() const { return m_queue.size(); }

protected:
    bool event(QEvent* event) override;

private:
    struct Delivery
    {
        QPointer<TarrowGame> game;
        std::function<void(TarrowGame&)> call;
    };

    void enqueue(TarrowGame* game, std::function<void(TarrowGame&)> call);
    void deliverQueued();
    // Stops the game and deletes it once no delivery is running.
    void letGo(TarrowGame* game);
    void releaseLetGo();

    // The game object of each table where the member plays or watches.
    QHash<int, TarrowGame*> zanGame;
    // Tables whose game is registered but detached.
    QHash<int, bool> m_detached;
    QQueue<Delivery> m_queue;
    bool m_delivering = false;
    bool m_posted = false;
    // Games retired whose turn to go has not come yet.
    QList<QPointer<TarrowGame>> m_retiring;
    QList<QPointer<TarrowGame>> m_letGo;
    Factory m_factory;
    GameHost* m_host = nullptr;
};
