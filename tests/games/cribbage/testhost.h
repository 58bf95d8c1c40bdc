#pragma once

// A host double for game modules: it records what the game asks of the host
// (messages, timers, chat lines, boxes, server commands, sounds, repaints),
// answers message boxes from a script and draws random numbers from an
// injectable source. A Relay may be attached to carry its game messages to
// other games as the network would.

#include "gamehostservices.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QVector>
#include <QList>
#include <QMap>
#include <QQueue>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class Relay;

struct SentMessage
{
    int toUser = -1; // -1: the whole table
    int msgId = 0;
    int value = 0;
    QByteArray data;
};

struct BoxShown
{
    QString informative;
    QString text;
    int kind = 0;
    // How many game messages the game had sent when the box opened.
    int sentBefore = 0;
};

// One drawing call as the game made it: the operation's name, its numbers
// (colours, coordinates, sizes, font size and flags), its text or font
// family, and for a picture its cache key.
struct DrawCall
{
    QString op;
    QVector<int> args;
    QString text;
    qint64 picture = 0;
    // A picture's size.
    QSize size;
};

class TestHost : public GameHost
{
public:
    TestHost();

    // What was asked for.
    QList<SentMessage> messages;
    QList<QPair<unsigned, unsigned>> timerCalls; // (id, interval) in order
    QMap<unsigned, unsigned> runningTimers;      // id -> interval, while started
    QStringList chatLines;                        // "sender: text"
    QStringList sentChat;
    QList<BoxShown> boxes;
    QQueue<bool> boxAnswers; // answers in order; false when the script is empty
    // When set, it answers every box instead of the script, after the box
    // is noted: what it does meanwhile happens while the box is up, as the
    // event loop of a modal box runs on.
    std::function<bool(const BoxShown&)> answerBox;
    // When set, it runs while a page is fetched, as the event loop of the
    // fetch's wait runs on.
    std::function<void()> duringFetch;
    QStringList serverCommands;
    // When set, it is told each server command as it is made, with the
    // record a save carries: a site that reads the commands of several
    // members in the order they were made.
    std::function<void(const QString& command, const QByteArray& saved)> onServerCommand;
    QByteArray lastSaved; // the record of the last match save
    QList<QByteArray> saves; // the record of every match save, in order
    QList<int> sounds;
    int updates = 0;
    int drawCalls = 0;
    // With recordDraws set, every drawing call in order; with
    // lastRepaintOnly set too, only those since the canvas was last painted
    // anew (its background set): what the canvas shows now.
    bool recordDraws = false;
    bool lastRepaintOnly = false;
    QList<DrawCall> draws;
    // With paint set, the calls are painted as the program's host paints
    // them, onto canvas (made by setGameSize, opaque black).
    bool paint = false;
    // When set, every drawing call (and the screen update) also goes to this
    // host: the program's own, painting into its image provider.
    GameHost* painter = nullptr;
    QImage canvas;
    QColor foreground = Qt::red;
    int penWidth = 3;
    QFont font;
    QList<QPair<int, int>> gameSizes;
    QList<quint32> srandCalls;
    QStringList fetched;
    QByteArray urlBody; // what every fetch answers

    // The random source: by default a fixed sequence so tests repeat.
    std::function<quint32()> random;
    // A scripted source: the values in order, then zeros.
    void scriptRandom(const QList<quint32>& values);

    // Set by the test; timer ticks are routed to it.
    TarrowGame* game = nullptr;
    Relay* relay = nullptr;
    int userId = 0;

    // Messages with a given id, in order.
    QList<SentMessage> messagesWithId(int msgId) const;
    // The server commands that start with `prefix`, in order.
    QStringList commandsWith(const QString& prefix) const;

    // GameHost
    void setGameSize(TarrowGame& game, int width, int height) override;
    void setBackgroundColor(TarrowGame&, int colour) override;
    void setForegroundColor(TarrowGame&, int colour) override;
    void setPenSize(TarrowGame&, int width) override;
    void setFont(TarrowGame&, const QString& family, int pixelSize, bool bold, bool italic, bool underline) override;
    void drawLine(TarrowGame&, int x1, int y1, int x2, int y2) override;
    void drawRectangle(TarrowGame&, int x, int y, int width, int height) override;
    void fillRectangle(TarrowGame&, int x, int y, int width, int height) override;
    void drawOval(TarrowGame&, int, int, int, int) override { ++drawCalls; }
    void fillOval(TarrowGame&, int, int, int, int) override { ++drawCalls; }
    void drawString(TarrowGame&, const QString& text, int x, int y, int width) override;
    void drawStringCentered(TarrowGame&, const QString& text, int x, int y, int width) override;
    void clearRectangle(TarrowGame&, int, int, int, int) override { ++drawCalls; }
    void clearScreen(TarrowGame&) override { ++drawCalls; }
    void drawPic(TarrowGame&, const QPixmap& picture, int x, int y) override;
    void drawPic2(TarrowGame&, const QPixmap&, int, int, int, int) override { ++drawCalls; }
    void updateScreen(TarrowGame& g) override
    {
        ++updates;
        if (painter)
            painter->updateScreen(g);
    }
    void startTimer(TarrowGame& game, unsigned int timerId, unsigned int interval) override;
    void soundStart(TarrowGame&, int soundId) override { sounds.append(soundId); }
    void systemSoundStart(TarrowGame&, int soundId) override { sounds.append(-soundId); }
    void addChat(TarrowGame&, const QString& sender, const QString& text) override;
    void sendChat(TarrowGame&, const QString& text) override { sentChat.append(text); }
    void sendGameMsg(TarrowGame& game, int msgId, int value, const QByteArray& data) override;
    void sendGameMsg2(TarrowGame& game, int toUser, int msgId, int value, const QByteArray& data) override;
    bool msgBox(TarrowGame&, const QString& informative, const QString& text, int kind) override;
    void matchQuery(TarrowGame&, int value) override;
    void matchStart(TarrowGame&, const QVector<int>& ids, short value) override;
    void matchSave(TarrowGame&, const QVector<int>& ids, short value, const QByteArray& data) override;
    void matchRestore(TarrowGame&, const QVector<int>& ids) override;
    void matchCancel(TarrowGame&, const QVector<int>& ids) override;
    void matchComplete(TarrowGame&, const QVector<int>& ids, const QVector<short>& places) override;
    void matchFinished(TarrowGame&, const QVector<int>& ids, const QVector<short>& places, short value) override;
    void reportScore(TarrowGame&, const QByteArray& text) override;
    void reportResult(TarrowGame&, const QByteArray& text) override;
    QByteArray playerNick(TarrowGame&, int userId) override;
    QPixmap playerIcon(TarrowGame&, int) override { return QPixmap(); }
    int playerPermits(TarrowGame&, int) override { return 0x4; }
    QString lobbyName(TarrowGame&) override { return QStringLiteral("Test Room"); }
    TarrowGame* gameForTable(int table) override;
    quint32 rand(TarrowGame&) override { return random(); }
    void srand(TarrowGame&, unsigned int seed) override { srandCalls.append(seed); }
    QByteArray fetchUrl(TarrowGame&, const QString& url) override;

private:
    void note(const char* op, QVector<int> args, const QString& text = QString(), const QPixmap* picture = nullptr);
    void command(const QString& text, const QByteArray& saved = QByteArray());
    QList<quint32> m_script;
    int m_scriptPos = 0;
};
