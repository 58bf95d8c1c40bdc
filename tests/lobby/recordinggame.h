/*
 * Turns calls on a game into lines of text that a test can compare. Overrides format their
 * arguments and pass the result to `note`, which puts the game's name in front and appends it to a
 * list supplied by the creator. Because the list is shared by pointer, several games can write to
 * one log and their calls stay interleaved as they happened. Apart from `OnFreeMemory`, the
 * overrides replace the base behaviour rather than add to it.
 */
#pragma once

// A game module for the lobby's tests: it records every operation the lobby
// calls on it, in order, into a log that outlives the game (so a test can
// see that nothing reached a game after it was let go), and may run a hook
// from a game message (a box it opens, for instance).

#include "tarrowgame.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class RecordingGame : public TarrowGame
{
public:
    // Keeps the pointer without taking ownership; it must not be null, since `note` uses it
    // unchecked.
    explicit RecordingGame(QStringList* log, QString name)
        : m_log(log)
        , m_name(std::move(name))
    {
    }

    // May stay unset; it gets the message id only, not the sender, value or data.
    std::function<void(int msgId)> onGameMsg;

    void OnSaveGameOptions(int*) override { note("OnSaveGameOptions"); }
    void OnSaveResignOptions(int*) override { note("OnSaveResignOptions"); }
    void OnInvokeGameOptions() override { note("OnInvokeGameOptions"); }
    void InitializeGame(int userId, char* nick, int seat, int humans, int table) override
    {
        note(QStringLiteral("InitializeGame(%1,%2,%3,%4,%5)")
                 .arg(userId)
                 .arg(name(nick))
                 .arg(seat)
                 .arg(humans)
                 .arg(table));
    }
    // A null nick leaves its place empty, so user 5 at seat 1 gives "UserEnter(5,,1)".
    void UserEnter(int userId, char* nick, int seat) override
    {
        note(QStringLiteral("UserEnter(%1,%2,%3)").arg(userId).arg(name(nick)).arg(seat));
    }
    void UserReconnect(int userId, char* nick, int seat) override
    {
        note(QStringLiteral("UserReconnect(%1,%2,%3)").arg(userId).arg(name(nick)).arg(seat));
    }
    void UserExit(int userId, char* nick, int seat) override
    {
        note(QStringLiteral("UserExit(%1,%2,%3)").arg(userId).arg(name(nick)).arg(seat));
    }
    void MouseDown(int x, int y, int b) override { note(QStringLiteral("MouseDown(%1,%2,%3)").arg(x).arg(y).arg(b)); }
    void MouseUp(int x, int y, int b) override { note(QStringLiteral("MouseUp(%1,%2,%3)").arg(x).arg(y).arg(b)); }
    void MouseDrag(int x, int y) override { note(QStringLiteral("MouseDrag(%1,%2)").arg(x).arg(y)); }
    void HotSpot(int id) override { note(QStringLiteral("HotSpot(%1)").arg(id)); }
    // Reports true whatever the text; a null text is logged as "NewChat()".
    bool NewChat(char* t) override
    {
        note(QStringLiteral("NewChat(%1)").arg(text(t)));
        return true;
    }
    void GetGameMsg(int from, int msgId, int value, char* data, int len) override
    {
        // The length is not logged, only the bytes it covers: "AB" with length 2 ends the entry in
        // ",AB)". The check for a positive length matters because QByteArray takes a negative one
        // to mean a null-terminated string.
        note(QStringLiteral("GetGameMsg(%1,%2,%3,%4)")
                 .arg(from)
                 .arg(msgId)
                 .arg(value)
                 .arg(QString::fromLatin1(data && len > 0 ? QByteArray(data, len) : QByteArray())));
        // Runs after the entry is written, so whatever the hook causes is logged behind the
        // message that set it off.
        if (onGameMsg)
            onGameMsg(msgId);
    }
    void GameStarted() override { note("GameStarted"); }
    void OnTimerFired(unsigned int id) override { note(QStringLiteral("OnTimerFired(%1)").arg(id)); }
    void OnResize(int w, int h) override { note(QStringLiteral("OnResize(%1,%2)").arg(w).arg(h)); }
    void EndGame() override { note("EndGame"); }
    void OnOptionsChanged(int a, int b, int c) override
    {
        note(QStringLiteral("OnOptionsChanged(%1,%2,%3)").arg(a).arg(b).arg(c));
    }
    void OnMatchRestore(int count, int* ids, int a, int b, int len, char* data) override
    {
        // The block is read as far as the game is told it goes.
        const QByteArray block = data && len > 0 ? QByteArray(data, len) : QByteArray();
        // Of the ids only the first is logged, and the length goes in as passed, even when the
        // block is null: ids 5 and 6 with a 1, b 0 and "xyz" give "OnMatchRestore(2,5,1,0,3,xyz)".
        note(QStringLiteral("OnMatchRestore(%1,%2,%3,%4,%5,%6)")
                 .arg(count)
                 .arg(ids ? ids[0] : 0)
                 .arg(a)
                 .arg(b)
                 .arg(len)
                 .arg(QString::fromLatin1(block)));
    }
    void OnMatchQuery(int a, int count, int* ids) override
    {
        // An empty or null list logs 0 as its first id, just as a real id of 0 would.
        note(QStringLiteral("OnMatchQuery(%1,%2,%3)").arg(a).arg(count).arg(ids && count > 0 ? ids[0] : 0));
    }
    void OnInvokeDebugger() override { note("OnInvokeDebugger"); }
    void OnPlayerMovedAtTable(int a, char*, int c, int d, char*, int f) override
    {
        // The two strings are left out of the entry, so tests can't tell calls apart by them.
        note(QStringLiteral("OnPlayerMovedAtTable(%1,%2,%3,%4)").arg(a).arg(c).arg(d).arg(f));
    }
    void OnNewRandomNumbers(int a, unsigned short b, unsigned long*, unsigned long count) override
    {
        // Logs how many numbers came, not the numbers.
        note(QStringLiteral("OnNewRandomNumbers(%1,%2,%3)").arg(a).arg(b).arg(count));
    }
    void OnDatabaseCalled(char*, int b, int c, char**) override
    {
        note(QStringLiteral("OnDatabaseCalled(%1,%2)").arg(b).arg(c));
    }
    char* OnSetFileTransferPath() override
    {
        note("OnSetFileTransferPath");
        return nullptr;
    }
    char* OnGetDescription(char*) override
    {
        note("OnGetDescription");
        return nullptr;
    }
    void OnFreeMemory(void* block) override
    {
        note("OnFreeMemory");
        // The block still goes to the base class, as this class does nothing with it but note the
        // call.
        TarrowGame::OnFreeMemory(block);
    }
    char* OnGetLocalFilename(char*, char*, long long, int) override
    {
        note("OnGetLocalFilename");
        return nullptr;
    }
    void OnGetDirectory(char*, int, char*, char*, long long) override { note("OnGetDirectory"); }
    void OnFileTransferComplete(int, int, int, char*, char*, char*, long long) override
    {
        note("OnFileTransferComplete");
    }

private:
    static QString text(const char* t) { return t ? QString::fromLatin1(t) : QString(); }
    // Games take names as UTF-8.
    static QString name(const char* t) { return t ? QString::fromUtf8(t) : QString(); }
    // Entries look like "g1 GameStarted"; tests match this text, so changing the separator or a
    // format breaks their expectations.
    void note(const QString& what) { m_log->append(m_name + QLatin1Char(' ') + what); }

    QStringList* m_log;
    QString m_name;
};
