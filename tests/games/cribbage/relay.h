#pragma once

// Connects several game objects as the table's network would: a member
// joins (the lobby creates its game and initialises it, then tells it who is
// present), and every game message a member sends is delivered in order, one
// at a time, after the sender's handler has returned - to everybody at the
// table (the sender too, as the server echoes it) or to the one user named.

#include "testhost.h"

#include <QByteArray>
#include <QList>
#include <QQueue>

#include <functional>
#include <memory>

class ZANGame;

class Relay
{
public:
    struct Member
    {
        int userId = 0;
        QByteArray nick;
        int seat = 0; // 1 or 2, or minus the watched chair
        std::unique_ptr<TestHost> host;
        std::unique_ptr<ZANGame> game;
    };

    explicit Relay(int table = 7, const char* gameParameters = nullptr);
    ~Relay();

    // The member sits down (or starts watching): the others' notices of it
    // are queued, then its game is created and initialised and learns of
    // everybody present and itself. Returns the member.
    Member& join(int userId, const QByteArray& nick, int seat);
    // The member leaves: the others learn of it through the table (queued).
    void leave(int userId);
    // The room announces the member's seat again (his Start sent again, his
    // visibility toggled): every game at the table, his own too, is told of
    // him once more (queued).
    void announceAgain(int userId);

    // Called by the hosts.
    void post(int fromUser, int toUser, int msgId, int value, const QByteArray& data);

    // Delivers queued events until none is left (bounded); returns how many.
    int settle(int bound = 100000);

    Member* member(int userId);
    ZANGame& game(int userId);
    TestHost& host(int userId);
    QByteArray nickOf(int userId) const;

    // Every delivery, in order: (to, from, msgId).
    struct Delivery
    {
        int to;
        int from;
        int msgId;
        int value;
    };
    QList<Delivery> deliveries;

    // Called on each new member's host before its game is made (a scripted
    // random source, say).
    std::function<void(TestHost&)> prepareHost;

private:
    int m_table;
    QByteArray m_parameters;
    QList<std::shared_ptr<Member>> m_members;
    QQueue<std::function<void()>> m_queue;
};
