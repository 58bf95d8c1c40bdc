/*
 * Passes game messages and room notices between the games at one table through a single queue, so
 * that no game is called from inside another's send. Posting a message or telling the table only
 * appends items; settle and passOne take them out again and hand them over one at a time. A
 * member's held, cut and delivering flags decide whether his items may go, and items that must
 * wait keep their order while other members' items overtake them.
 */
#include "relay.h"

#include "zangame.h"

Relay::Relay(int table, const char* gameParameters)
    : m_table(table)
    , m_parameters(gameParameters ? QByteArray(gameParameters) : QByteArray())
{
}

Relay::~Relay()
{
    // Games first: their destructors still talk to their hosts.
    for (auto& m : m_members)
        m->game.reset();
}

void Relay::enqueue(const std::shared_ptr<Member>& to, std::function<void(Member&)> call)
{
    // The item refers to its member weakly, so a queued item does not keep a member alive after he
    // has left.
    m_queue.append(Item{to, std::move(call)});
}

std::shared_ptr<Relay::Member> Relay::shared(int userId) const
{
    for (const auto& m : m_members) {
        if (m->userId == userId)
            return m;
    }
    return nullptr;
}

Relay::Member& Relay::join(int userId, const QByteArray& nick, int seat)
{
    auto m = std::make_shared<Member>();
    m->userId = userId;
    m->nick = nick;
    m->seat = seat;
    m->host = std::make_unique<TestHost>();
    m->host->relay = this;
    m->host->userId = userId;
    // The host already knows its user id here, because a hook may derive its settings from it, as
    // the one from seeded does.
    if (prepareHost)
        prepareHost(*m->host);
    // Null and empty differ: a relay made without parameters passes nullptr, one made with ""
    // passes an empty string.
    m->game = std::make_unique<ZANGame>(m_parameters.isNull() ? nullptr : m_parameters.constData(), m->host.get());
    m->host->game = m->game.get();
    m->game->tableNumber = m_table;
    // The server tells the others of the arrival before the new client's
    // first message can reach them: their notices are queued first; what
    // they answer reaches the new game once it is initialised.
    // The notice says who came, whether or not he is still there when it
    // arrives.
    tellTable(&TarrowGame::UserEnter, userId, nick, seat);
    // Added after the notice is queued, so the newcomer gets no queued notice of himself, and
    // before initialising, so that what his game sends to the table then also comes back to him.
    m_members.append(m);

    QByteArray ownNick = nick;
    m->game->InitializeGame(userId, ownNick.data(), seat, 2, m_table);
    // The lobby tells the new game of everybody at the table, itself included.
    for (const auto& other : m_members) {
        QByteArray otherNick = other->nick;
        m->game->UserEnter(other->userId, otherNick.data(), other->seat);
    }
    return *m;
}

void Relay::leave(int userId)
{
    for (int i = 0; i < m_members.size(); ++i) {
        auto m = m_members.at(i);
        if (m->userId != userId)
            continue;
        // Taken off the list first, so the notice goes only to those who stay; the local pointer
        // keeps host and game alive until the game is destroyed.
        m_members.removeAt(i);
        tellTable(&TarrowGame::UserExit, userId, m->nick, m->seat);
        m->game.reset();
        return;
    }
}

void Relay::announceAgain(int userId)
{
    const Member* announced = member(userId);
    if (!announced)
        return;
    tellTable(&TarrowGame::UserEnter, userId, announced->nick, announced->seat);
}

void Relay::tellTable(void (TarrowGame::*notice)(int, char*, int), int userId, const QByteArray& nick, int seat)
{
    for (const auto& m : m_members) {
        enqueue(m, [notice, userId, nick, seat](Member& t) {
            QByteArray n = nick;
            (t.game.get()->*notice)(userId, n.data(), seat);
        });
    }
}

void Relay::post(int fromUser, int toUser, int msgId, int value, const QByteArray& data)
{
    auto sender = shared(fromUser);
    // The whole call is stored, so receivers and sending number are settled only when the line is
    // back.
    if (sender && sender->cut) {
        // The client keeps what it could not send until its line is back.
        sender->unsent.append([this, fromUser, toUser, msgId, value, data]() { post(fromUser, toUser, msgId, value, data); });
        return;
    }
    const int sent = ++m_sendings;
    const int sentAfter = deliveries.size();
    for (const auto& m : m_members) {
        if (toUser != -1 && m->userId != toUser)
            continue;
        enqueue(m, [this, fromUser, msgId, value, data, sent, sentAfter](Member& t) {
            // Recorded before the game handles it, so a reply posted from the handler already
            // counts this delivery in its sentAfter.
            deliveries.append(Delivery{t.userId, fromUser, msgId, value, sent, sentAfter});
            // The game gets its own copy, as the lobby hands it a packet's body.
            QByteArray copy = data;
            t.game->GetGameMsg(fromUser, msgId, value, copy.isEmpty() ? nullptr : copy.data(), copy.size());
        });
    }
}

void Relay::deliverTo(int userId, std::function<void(ZANGame&)> call)
{
    if (auto m = shared(userId))
        enqueue(m, [call](Member& t) { call(*t.game); });
}

void Relay::hold(int userId)
{
    if (auto m = shared(userId))
        m->held = true;
}

void Relay::release(int userId)
{
    // A cut line stays held; only resume opens it again.
    if (auto m = shared(userId); m && !m->cut)
        m->held = false;
}

void Relay::cut(int userId)
{
    if (auto m = shared(userId)) {
        m->cut = true;
        m->held = true;
    }
}

void Relay::resume(int userId)
{
    auto m = shared(userId);
    if (!m || !m->cut)
        return;
    // Cleared before the stored calls run, or post would put them back into unsent.
    m->cut = false;
    const auto unsent = std::move(m->unsent);
    m->unsent.clear();
    for (const auto& send : unsent)
        send();
    tellTable(&TarrowGame::UserReconnect, userId, m->nick, m->seat);
    m->held = false;
}

int Relay::settle(int bound)
{
    int n = 0;
    while (n < bound) {
        // The first item that may go: its member is at the table, not held
        // and not inside an item already (a box that item opened).
        int next = -1;
        for (int i = 0; i < m_queue.size() && next < 0; ++i) {
            // An item whose member has gone counts as ready, so it is taken out and counted
            // without being handed to anybody. With A held and A1, B1, A2 queued, B1 goes, the
            // result is 1 and two items stay.
            auto to = m_queue.at(i).to.lock();
            if (!to || !to->game || (!to->held && !to->delivering))
                next = i;
        }
        if (next < 0)
            break;
        // Removed before the call, since the handler may queue more items or run settle itself,
        // which would shift the indexes.
        const Item item = m_queue.takeAt(next);
        auto to = item.to.lock();
        ++n;
        if (to && to->game)
            hand(*to, item);
    }
    return n;
}

void Relay::hand(Member& to, const Item& item)
{
    to.delivering = true;
    item.call(to);
    // Cleared before the hook, so the hook finds the member ready for his next item.
    to.delivering = false;
    if (afterItem)
        afterItem();
}

int Relay::waitingFor(int userId) const
{
    const auto m = shared(userId);
    int n = 0;
    // Without the test of m, an unknown user would match the items of members who have gone, as
    // both give a null pointer.
    for (const Item& item : m_queue)
        n += m && item.to.lock() == m ? 1 : 0;
    return n;
}

bool Relay::passOne(int userId)
{
    const auto m = shared(userId);
    // The held flag is deliberately not tested.
    if (!m || !m->game || m->cut || m->delivering)
        return false;
    for (int i = 0; i < m_queue.size(); ++i) {
        if (m_queue.at(i).to.lock() != m)
            continue;
        hand(*m, m_queue.takeAt(i));
        return true;
    }
    return false;
}

Relay::Member* Relay::member(int userId)
{
    return shared(userId).get();
}

ZANGame& Relay::game(int userId)
{
    // The user must be at the table: member gives null for anybody else.
    return *member(userId)->game;
}

TestHost& Relay::host(int userId)
{
    return *member(userId)->host;
}

QByteArray Relay::nickOf(int userId) const
{
    for (const auto& m : m_members) {
        if (m->userId == userId)
            return m->nick;
    }
    return QByteArray();
}

QList<int> Relay::memberIds() const
{
    QList<int> ids;
    for (const auto& m : m_members)
        ids.append(m->userId);
    return ids;
}

std::unique_ptr<Relay> Relay::seeded(quint32 seed, const char* gameParameters)
{
    auto relay = std::make_unique<Relay>(7, gameParameters);
    relay->prepareHost = [seed](TestHost& host) {
        // The arithmetic wraps at 32 bits, and adding the user id gives members of one table
        // different starting states: with seed 0, users 1 and 2 start from 1 and 2. Each host's
        // function keeps its own copy of the state, so one member's draws do not shift another's.
        quint32 state = seed * 2654435761u + quint32(host.userId);
        host.random = [state]() mutable {
            state = state * 1664525u + 1013904223u;
            return state ^ (state >> 16);
        };
    };
    return relay;
}
