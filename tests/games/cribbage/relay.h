#pragma once

// Connects several game objects as the table's network would: a member
// joins (the lobby creates its game and initialises it, then tells it who is
// present), and every game message a member sends is delivered in order, one
// at a time, after the sender's handler has returned - to everybody at the
// table (the sender too, as the server echoes it) or to the one user named.
//
// Each member takes what reaches it in the order the server sent it, as its
// lobby does: one item at a time, and none from inside a box that an item
// opened (the lobby hands a game its next item only once the box has
// closed); a box opened by a click or a timer lets the items in. What
// reaches a member can be held back (its line is slow) and let go later,
// all at once or one item at a time, and a member's line can be cut:
// nothing reaches it and nothing it sends leaves until the line is
// resumed, as the lobby resumes a room connection.

#include "testhost.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <memory>

class TarrowGame;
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
        // An item is being handed to the member's game.
        bool delivering = false;
        // What reaches the member waits (a slow line, or a cut one).
        bool held = false;
        // The member's line is cut: what it sends waits in `unsent`.
        bool cut = false;
        QList<std::function<void()>> unsent;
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
    // An item of the room for the member's game (a server's answer), queued
    // behind what reaches it already.
    void deliverTo(int userId, std::function<void(ZANGame&)> call);

    // What reaches the member waits until released.
    void hold(int userId);
    void release(int userId);
    // The member's line goes: nothing reaches it and nothing it sends leaves.
    void cut(int userId);
    // The line comes back as the lobby resumes a room connection: what the
    // member sent meanwhile goes out, the room tells everybody at the table
    // (him too) that he is back, and what waited for him reaches him.
    void resume(int userId);

    // Delivers queued items until none is left that may go now (bounded);
    // returns how many.
    int settle(int bound = 100000);
    // Items still queued: waiting behind a hold, a cut line or a box.
    int pending() const { return m_queue.size(); }
    // Items waiting for the member.
    int waitingFor(int userId) const;
    // The first item waiting for a held member reaches him, as a slow line
    // lets one through, and he stays held; nothing reaches a cut line or a
    // game inside a box. False when nothing went.
    bool passOne(int userId);

    Member* member(int userId);
    ZANGame& game(int userId);
    TestHost& host(int userId);
    QByteArray nickOf(int userId) const;
    // The members at the table, in the order they came.
    QList<int> memberIds() const;

    // Every delivery, in order: (to, from, msgId).
    struct Delivery
    {
        int to;
        int from;
        int msgId;
        int value;
        // The message's number (one per sending, alike for all its
        // receivers), and how many deliveries had been made when it was
        // sent.
        int sent = 0;
        int sentAfter = 0;
    };
    QList<Delivery> deliveries;

    // Called on each new member's host before its game is made (a scripted
    // random source, say).
    std::function<void(TestHost&)> prepareHost;
    // Called after each item a member's game has taken.
    std::function<void()> afterItem;

    // A table whose members each draw their cards from a source of the
    // seed's own.
    static std::unique_ptr<Relay> seeded(quint32 seed, const char* gameParameters = nullptr);

private:
    struct Item
    {
        std::weak_ptr<Member> to;
        std::function<void(Member&)> call;
    };
    void enqueue(const std::shared_ptr<Member>& to, std::function<void(Member&)> call);
    // The item reaches its member's game, which is inside it meanwhile.
    void hand(Member& to, const Item& item);
    // Queues the room's notice about a member for every game at the table.
    void tellTable(void (TarrowGame::*notice)(int, char*, int), int userId, const QByteArray& nick, int seat);
    std::shared_ptr<Member> shared(int userId) const;

    int m_table;
    QByteArray m_parameters;
    QList<std::shared_ptr<Member>> m_members;
    QList<Item> m_queue;
    int m_sendings = 0;
};
