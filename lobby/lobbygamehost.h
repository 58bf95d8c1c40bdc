#pragma once

// The host the lobby gives its games: every host service of TarrowGame
// arrives here with the game that asks, whose tableNumber names its table.
// Timers are the game's own, ticking only while the game is the one its
// table holds; message boxes go through the one modal service; game and
// match messages go out over the room connection (nothing without one).
// Drawing, sounds and table chat are present and do little until the game
// pages come.

#include "gamehostservices.h"

class ZANMobileLobby;

class LobbyGameHost : public GameHost
{
public:
    explicit LobbyGameHost(ZANMobileLobby& lobby);

    void setGameSize(TarrowGame& game, int width, int height) override;
    void setBackgroundColor(TarrowGame&, int) override {}
    void setForegroundColor(TarrowGame&, int) override {}
    void setPenSize(TarrowGame&, int) override {}
    void setFont(TarrowGame&, const QString&, int, bool, bool, bool) override {}
    void drawLine(TarrowGame&, int, int, int, int) override {}
    void drawRectangle(TarrowGame&, int, int, int, int) override {}
    void fillRectangle(TarrowGame&, int, int, int, int) override {}
    void drawOval(TarrowGame&, int, int, int, int) override {}
    void fillOval(TarrowGame&, int, int, int, int) override {}
    void drawString(TarrowGame&, const QString&, int, int, int) override {}
    void drawStringCentered(TarrowGame&, const QString&, int, int, int) override {}
    void clearRectangle(TarrowGame&, int, int, int, int) override {}
    void clearScreen(TarrowGame&) override {}
    void drawPic(TarrowGame&, const QPixmap&, int, int) override {}
    void drawPic2(TarrowGame&, const QPixmap&, int, int, int, int) override {}
    void updateScreen(TarrowGame&) override {}
    void startTimer(TarrowGame& game, unsigned int timerId, unsigned int interval) override;
    void soundStart(TarrowGame&, int) override {}
    void systemSoundStart(TarrowGame&, int) override {}
    void addChat(TarrowGame&, const QString&, const QString&) override {}
    void sendChat(TarrowGame& game, const QString& text) override;
    void sendGameMsg(TarrowGame& game, int msgId, int value, const QByteArray& data) override;
    void sendGameMsg2(TarrowGame& game, int toUser, int msgId, int value, const QByteArray& data) override;
    bool msgBox(TarrowGame& game, const QString& informative, const QString& text, int kind) override;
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
    QByteArray playerNick(TarrowGame& game, int userId) override;
    QPixmap playerIcon(TarrowGame&, int) override { return QPixmap(); }
    int playerPermits(TarrowGame& game, int userId) override;
    QString lobbyName(TarrowGame& game) override;
    TarrowGame* gameForTable(int table) override;
    quint32 rand(TarrowGame& game) override;
    void srand(TarrowGame&, unsigned int) override {}
    QByteArray fetchUrl(TarrowGame& game, const QString& url) override;

private:
    ZANMobileLobby& m_lobby;
};

// The room type word of the lobby's connection (0 without one, which counts
// as moderated): the lobby window that start-up made, through the image
// provider that holds it.
unsigned int GetLobbyType();
