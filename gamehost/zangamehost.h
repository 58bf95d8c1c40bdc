#pragma once

// The program's game host: every service a game module asks of TarrowGame.
// It draws on the tables' canvases in the image provider and tells QML to
// reload them, handles pictures, runs the games' timers, plays sounds through
// a SoundSink, fetches from the web with a bounded wait and draws random
// numbers itself. What reaches the server goes through the lobby connection
// it is given (nothing is sent while there is none), what it knows of players
// comes from the population model it is given, and the few things only the
// lobby window knows (its chat line format, seat options, leaving a table,
// which game holds a table) come through the hooks of LobbyLinks. It holds
// no pointer to a window.
//
// Start-up makes one host with the links of its lobby window
// (lobbyLinks in lobbylinks.h), makes it the default host of new games and
// hands it to the lobby, which sets it on every game it registers.

#include "gamehostservices.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

class SoundPlayback;
class SoundSink;
class ZANImageProvider;
class ZAN_LobbyComm;
class populationList;

class ZANGameHost : public GameHost
{
public:
    // What the host needs of the lobby window. Every hook may be left empty:
    // its service then does nothing and answers 0.
    struct LobbyLinks
    {
        // The room connection, or null while there is none.
        std::function<ZAN_LobbyComm*()> connection;
        // The room's population, or null.
        std::function<const populationList*()> population;
        // The game registered for a table (where timer ticks go), or null.
        std::function<TarrowGame*(int table)> gameForTable;
        // Shows a line in the table's chat on this client only, with the
        // local member as its sender id, the lobby's chat style and the time.
        std::function<void(int table, const QString& sender, const QString& text)> addTableChatLine;
        // The lobby window's chat style word, sent with every table line.
        std::function<uint32_t()> chatFontWord;
        // The local member's seat options at a table; a member's options there.
        std::function<void(int table, unsigned short mask, unsigned short bits)> setOptions;
        std::function<int(int table, int userId)> options;
        // The local member leaves the table as if the seat were clicked away.
        std::function<void(int table)> exitGame;
        // A modal box; true only when answered Yes. Empty: externMsgBox.
        std::function<bool(const QString& informative, const QString& text, int kind)> messageBox;
    };

    // How long GetURL and LoadURLPic wait for the web before answering empty.
    static constexpr int kDefaultFetchTimeoutMs = 10000;

    // provider: the image provider registered as "zanGameImage" (its qmlRoot
    // is the QML window whose imageSource the host switches); sounds: where
    // sounds go, not owned; null plays nothing.
    ZANGameHost(ZANImageProvider* provider, SoundSink* sounds, LobbyLinks lobby,
                int fetchTimeoutMs = kDefaultFetchTimeoutMs);
    ~ZANGameHost() override;

    ZANGameHost(const ZANGameHost&) = delete;
    ZANGameHost& operator=(const ZANGameHost&) = delete;

    // GameHost: the canvas.
    void setGameSize(TarrowGame& game, int width, int height) override;
    void setBackgroundColor(TarrowGame& game, int colour) override;
    void setForegroundColor(TarrowGame& game, int colour) override;
    void setPenSize(TarrowGame& game, int width) override;
    void setFont(TarrowGame& game, const QString& family, int pixelSize, bool bold, bool italic,
                 bool underline) override;
    void drawLine(TarrowGame& game, int x1, int y1, int x2, int y2) override;
    void drawRectangle(TarrowGame& game, int x, int y, int width, int height) override;
    void fillRectangle(TarrowGame& game, int x, int y, int width, int height) override;
    void drawOval(TarrowGame& game, int x, int y, int width, int height) override;
    void fillOval(TarrowGame& game, int x, int y, int width, int height) override;
    void drawString(TarrowGame& game, const QString& text, int x, int y, int width) override;
    void drawStringCentered(TarrowGame& game, const QString& text, int x, int y, int width) override;
    void clearRectangle(TarrowGame& game, int x, int y, int width, int height) override;
    void clearScreen(TarrowGame& game) override;
    void drawPic(TarrowGame& game, const QPixmap& picture, int x, int y) override;
    void drawPic2(TarrowGame& game, const QPixmap& picture, int x, int y, int width, int height) override;
    void updateScreen(TarrowGame& game) override;
    QPixmap canvas(TarrowGame& game) override;
    QPixmap urlPicture(TarrowGame& game, const QString& url) override;

    // Timers and sounds.
    void startTimer(TarrowGame& game, unsigned int timerId, unsigned int interval) override;
    void soundStart(TarrowGame& game, int soundId) override;
    void systemSoundStart(TarrowGame& game, int soundId) override;

    // Chat, messages, boxes.
    void addChat(TarrowGame& game, const QString& sender, const QString& text) override;
    void sendChat(TarrowGame& game, const QString& text) override;
    void sendGameMsg(TarrowGame& game, int msgId, int value, const QByteArray& data) override;
    void sendGameMsg2(TarrowGame& game, int toUser, int msgId, int value, const QByteArray& data) override;
    bool msgBox(TarrowGame& game, const QString& informative, const QString& text, int kind) override;

    // Match records and reports.
    void matchQuery(TarrowGame& game, int value) override;
    void matchStart(TarrowGame& game, const QVector<int>& ids, short value) override;
    void matchSave(TarrowGame& game, const QVector<int>& ids, short value, const QByteArray& data) override;
    void matchRestore(TarrowGame& game, const QVector<int>& ids) override;
    void matchCancel(TarrowGame& game, const QVector<int>& ids) override;
    void matchComplete(TarrowGame& game, const QVector<int>& ids, const QVector<short>& places) override;
    void matchFinished(TarrowGame& game, const QVector<int>& ids, const QVector<short>& places,
                       short value) override;
    void reportScore(TarrowGame& game, const QByteArray& text) override;
    void reportResult(TarrowGame& game, const QByteArray& text) override;
    void setChair(TarrowGame& game, int a, int b) override;
    void movePlayerAtTable(TarrowGame& game, int a, int b) override;
    void callDatabase(TarrowGame& game, const QString& request, short value) override;
    void getNewRandomNumbers(TarrowGame& game, unsigned short a, quint32 b) override;
    void setOptions(TarrowGame& game, unsigned short mask, unsigned short bits) override;
    int options(TarrowGame& game, int userId) override;
    void exitGame(TarrowGame& game) override;

    // Players.
    QByteArray playerNick(TarrowGame& game, int userId) override;
    QPixmap playerIcon(TarrowGame& game, int userId) override;
    int playerPermits(TarrowGame& game, int userId) override;
    int playerRating(TarrowGame& game, int userId, int* ratings) override;
    int playerSortOrder(TarrowGame& game, int userId) override;
    int playerIconNumber(TarrowGame& game, int userId) override;
    QString lobbyName(TarrowGame& game) override;
    QByteArray myAddress(TarrowGame& game) override;
    TarrowGame* gameForTable(int table) override;

    // Random numbers and the web.
    quint32 rand(TarrowGame& game) override;
    void srand(TarrowGame& game, unsigned int seed) override;
    QByteArray fetchUrl(TarrowGame& game, const QString& url) override;

    // Stops the game's sound and forgets its player.
    void releaseSound(const TarrowGame& game) override;

    // The URL of a game sound and of a table sound.
    static QUrl gameSoundUrl(int soundId);
    static QUrl tableSoundUrl(int soundId);

private:
    ZAN_LobbyComm* comm() const;
    const populationList* population() const;
    void play(TarrowGame& game, const QUrl& url, bool gameRole);
    // Sets the pen (and the font for text) of the game's table on painter;
    // false when the table has no canvas to paint on.
    template <class Paint>
    void paint(TarrowGame& game, bool withPen, bool withFont, Paint draw);

    ZANImageProvider* m_provider;
    SoundSink* m_sounds;
    LobbyLinks m_lobby;
    int m_fetchTimeoutMs;
    // The sound each game started last; replaced by its next sound and
    // stopped when the game goes.
    std::unordered_map<const TarrowGame*, std::unique_ptr<SoundPlayback>> m_playing;
    // Receives the games' destroyed signals; its connections end with the host.
    QObject m_watch;
};
