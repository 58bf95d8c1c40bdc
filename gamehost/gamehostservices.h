#pragma once

// The one seam between a game module and the program around it. Every host
// service of TarrowGame (drawing on the table's canvas, timers, sounds, table
// chat, game messages, match records, player information, random numbers, the
// web and message boxes) is forwarded to the GameHost set on the game. The
// lobby provides the real one; tests set a recording double.
//
// Every call names the game it comes from, so one host object may serve every
// table (it reads the game's tableNumber) or a host may serve one game.

#include <QByteArray>
#include <QPixmap>
#include <QString>
#include <QVector>

class TarrowGame;

class GameHost
{
public:
    virtual ~GameHost() = default;

    // The table's canvas. Colours are 0x00BBGGRR; coordinates canvas pixels.
    virtual void setGameSize(TarrowGame& game, int width, int height) = 0;
    virtual void setBackgroundColor(TarrowGame& game, int colour) = 0;
    virtual void setForegroundColor(TarrowGame& game, int colour) = 0;
    virtual void setPenSize(TarrowGame& game, int width) = 0;
    virtual void setFont(TarrowGame& game, const QString& family, int pixelSize, bool bold, bool italic,
                         bool underline) = 0;
    virtual void drawLine(TarrowGame& game, int x1, int y1, int x2, int y2) = 0;
    virtual void drawRectangle(TarrowGame& game, int x, int y, int width, int height) = 0;
    virtual void fillRectangle(TarrowGame& game, int x, int y, int width, int height) = 0;
    virtual void drawOval(TarrowGame& game, int x, int y, int width, int height) = 0;
    virtual void fillOval(TarrowGame& game, int x, int y, int width, int height) = 0;
    virtual void drawString(TarrowGame& game, const QString& text, int x, int y, int width) = 0;
    virtual void drawStringCentered(TarrowGame& game, const QString& text, int x, int y, int width) = 0;
    virtual void clearRectangle(TarrowGame& game, int x, int y, int width, int height) = 0;
    virtual void clearScreen(TarrowGame& game) = 0;
    virtual void drawPic(TarrowGame& game, const QPixmap& picture, int x, int y) = 0;
    virtual void drawPic2(TarrowGame& game, const QPixmap& picture, int x, int y, int width, int height) = 0;
    virtual void updateScreen(TarrowGame& game) = 0;

    // Timers by the game's own ids: interval 0 stops, anything else starts or
    // restarts a repeating timer whose ticks reach the game's OnTimerFired.
    virtual void startTimer(TarrowGame& game, unsigned int timerId, unsigned int interval) = 0;

    // Game sounds ("qrc:/sounds/%1.mp3") and table sounds ("qrc:/tableSounds/%1.wav").
    virtual void soundStart(TarrowGame& game, int soundId) = 0;
    virtual void systemSoundStart(TarrowGame& game, int soundId) = 0;

    // A line in this table's chat on this client only; a line sent to the table.
    virtual void addChat(TarrowGame& game, const QString& sender, const QString& text) = 0;
    virtual void sendChat(TarrowGame& game, const QString& text) = 0;

    // Game messages to everybody at the table, or to one user.
    virtual void sendGameMsg(TarrowGame& game, int msgId, int value, const QByteArray& data) = 0;
    virtual void sendGameMsg2(TarrowGame& game, int toUser, int msgId, int value, const QByteArray& data) = 0;

    // A modal box: main text `text`, informative text `informative`; true
    // only when answered Yes.
    virtual bool msgBox(TarrowGame& game, const QString& informative, const QString& text, int kind) = 0;

    // Match records and reports on the server.
    virtual void matchQuery(TarrowGame& game, int value) = 0;
    virtual void matchStart(TarrowGame& game, const QVector<int>& ids, short value) = 0;
    virtual void matchSave(TarrowGame& game, const QVector<int>& ids, short value, const QByteArray& data) = 0;
    virtual void matchRestore(TarrowGame& game, const QVector<int>& ids) = 0;
    virtual void matchCancel(TarrowGame& game, const QVector<int>& ids) = 0;
    virtual void matchComplete(TarrowGame& game, const QVector<int>& ids, const QVector<short>& places) = 0;
    virtual void matchFinished(TarrowGame& game, const QVector<int>& ids, const QVector<short>& places,
                               short value) = 0;
    virtual void reportScore(TarrowGame& game, const QByteArray& text) = 0;
    virtual void reportResult(TarrowGame& game, const QByteArray& text) = 0;

    // Players of the lobby.
    virtual QByteArray playerNick(TarrowGame& game, int userId) = 0;
    virtual QPixmap playerIcon(TarrowGame& game, int userId) = 0;
    virtual int playerPermits(TarrowGame& game, int userId) = 0;
    virtual QString lobbyName(TarrowGame& game) = 0;

    // The game registered for a table (where timer ticks go), or null.
    virtual TarrowGame* gameForTable(int table) = 0;

    // 32 random bits; srand selects the source and uses no seed.
    virtual quint32 rand(TarrowGame& game) = 0;
    virtual void srand(TarrowGame& game, unsigned int seed) = 0;

    // The body of a GET of url, or empty when the request failed or took
    // too long: the wait is always bounded (fetchUrlWithin in urlfetch.h
    // does this for a real host).
    virtual QByteArray fetchUrl(TarrowGame& game, const QString& url) = 0;

    // --- Services few games use. The defaults do nothing and answer 0,
    // empty or a null picture, so a double overrides only what it tests. ---

    // A copy of the table's canvas (null before the table has one).
    virtual QPixmap canvas(TarrowGame&) { return QPixmap(); }
    // A picture fetched from the web, decoded; null when the fetch fails,
    // ends at its bound, or the bytes are no picture.
    virtual QPixmap urlPicture(TarrowGame&, const QString&) { return QPixmap(); }

    // Further reports to the server, for the game's table.
    virtual void setChair(TarrowGame&, int, int) {}
    virtual void movePlayerAtTable(TarrowGame&, int, int) {}
    virtual void callDatabase(TarrowGame&, const QString&, short) {}
    virtual void getNewRandomNumbers(TarrowGame&, unsigned short, quint32) {}

    // The local member's seat options at the game's table, a member's
    // options there, and leaving the table.
    virtual void setOptions(TarrowGame&, unsigned short, unsigned short) {}
    virtual int options(TarrowGame&, int) { return 0; }
    virtual void exitGame(TarrowGame&) {}

    // More of the lobby's player information; 0 for an unknown id.
    // ratings receives six values (see TarrowGame::GetPlayerRating).
    virtual int playerRating(TarrowGame&, int, int* ratings)
    {
        for (int i = 0; i < 6; ++i)
            ratings[i] = 0;
        return 0;
    }
    virtual int playerSortOrder(TarrowGame&, int) { return 0; }
    virtual int playerIconNumber(TarrowGame&, int) { return 0; }
    // The address text the connection keeps for the local member.
    virtual QByteArray myAddress(TarrowGame&) { return QByteArray(); }

    // Stops the game's sound and forgets its player: the lobby calls it when
    // it detaches a game from its closed table.
    virtual void releaseSound(const TarrowGame&) {}
};
