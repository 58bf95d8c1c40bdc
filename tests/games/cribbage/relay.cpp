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

Relay::Member& Relay::join(int userId, const QByteArray& nick, int seat)
{
    auto m = std::make_shared<Member>();
    m->userId = userId;
    m->nick = nick;
    m->seat = seat;
    m->host = std::make_unique<TestHost>();
    m->host->relay = this;
    m->host->userId = userId;
    if (prepareHost)
        prepareHost(*m->host);
    m->game = std::make_unique<ZANGame>(m_parameters.isNull() ? nullptr : m_parameters.constData(), m->host.get());
    m->host->game = m->game.get();
    m->game->tableNumber = m_table;
    // The server tells the others of the arrival before the new client's
    // first message can reach them: their notices are queued first; what
    // they answer reaches the new game once it is initialised.
    std::weak_ptr<Member> arrived = m;
    for (const auto& other : m_members) {
        std::weak_ptr<Member> to = other;
        m_queue.enqueue([to, arrived]() {
            auto t = to.lock();
            auto a = arrived.lock();
            if (t && a && t->game) {
                QByteArray n = a->nick;
                t->game->UserEnter(a->userId, n.data(), a->seat);
            }
        });
    }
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
        m_members.removeAt(i);
        for (const auto& other : m_members) {
            std::weak_ptr<Member> to = other;
            const QByteArray nick = m->nick;
            const int seat = m->seat;
            m_queue.enqueue([to, userId, nick, seat]() {
                if (auto t = to.lock()) {
                    QByteArray n = nick;
                    t->game->UserExit(userId, n.data(), seat);
                }
            });
        }
        m->game.reset();
        return;
    }
}

void Relay::announceAgain(int userId)
{
    const Member* announced = member(userId);
    if (!announced)
        return;
    const QByteArray nick = announced->nick;
    const int seat = announced->seat;
    for (const auto& m : m_members) {
        std::weak_ptr<Member> to = m;
        m_queue.enqueue([to, userId, nick, seat]() {
            if (auto t = to.lock()) {
                QByteArray n = nick;
                t->game->UserEnter(userId, n.data(), seat);
            }
        });
    }
}

void Relay::post(int fromUser, int toUser, int msgId, int value, const QByteArray& data)
{
    for (const auto& m : m_members) {
        if (toUser != -1 && m->userId != toUser)
            continue;
        std::weak_ptr<Member> to = m;
        m_queue.enqueue([this, to, fromUser, msgId, value, data]() {
            auto t = to.lock();
            if (!t || !t->game)
                return;
            deliveries.append(Delivery{t->userId, fromUser, msgId, value});
            // The game gets its own copy, as the lobby hands it a packet's body.
            QByteArray copy = data;
            t->game->GetGameMsg(fromUser, msgId, value, copy.isEmpty() ? nullptr : copy.data(), copy.size());
        });
    }
}

int Relay::settle(int bound)
{
    int n = 0;
    while (!m_queue.isEmpty() && n < bound) {
        auto event = m_queue.dequeue();
        event();
        ++n;
    }
    return n;
}

Relay::Member* Relay::member(int userId)
{
    for (const auto& m : m_members) {
        if (m->userId == userId)
            return m.get();
    }
    return nullptr;
}

ZANGame& Relay::game(int userId)
{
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
