/*
 * Carries out what a game asks of its lobby, mostly by turning the request into a message on the
 * room connection. The game passed in supplies the table number; ids, places and values are cast
 * to the unsigned widths of the wire first. The connection is looked up anew for each send, and
 * without one the request is dropped silently. Player and lobby names come from the lobby's
 * tables, with empty or zero answers while there are none. Canvas size, timers, message boxes,
 * random numbers and web fetches are handled locally.
 */
#include "lobbygamehost.h"

#include "modalboxes.h"
#include "tarrowgame.h"
#include "urlfetch.h"
#include "zan_lobbycomm.h"
#include "zanimageprovider.h"
#include "zanmobilelobby.h"
#include "zantableindex.h"

#include <QRandomGenerator>
#include <QVariant>

namespace {

// A bound on every fetch a game waits for: the window stays served meanwhile.
constexpr int kFetchBoundMs = 30000;

// Keeps order and duplicates, so places can be matched to ids by index. A negative id wraps: -1
// goes out as 4294967295.
QVector<uint32_t> wireIds(const QVector<int>& ids)
{
    QVector<uint32_t> out;
    out.reserve(ids.size());
    for (int id : ids)
        out.append(uint32_t(id));
    return out;
}

// The result has exactly count entries, because the match messages send one count for both arrays.
// Missing places become 0 and surplus ones are cut: places {1, 2} with count 3 give {1, 2, 0}.
QVector<uint16_t> wirePlaces(const QVector<short>& places, int count)
{
    QVector<uint16_t> out(count, 0);
    for (int i = 0; i < count && i < places.size(); ++i)
        out[i] = uint16_t(places.at(i));
    return out;
}

// Keeps the low 16 bits only, so table 65537 would go out as 1.
uint16_t tableOf(const TarrowGame& game)
{
    return uint16_t(game.tableNumber);
}

} // namespace

LobbyGameHost::LobbyGameHost(ZANMobileLobby& lobby)
    : m_lobby(lobby)
{
}

void LobbyGameHost::setGameSize(TarrowGame& game, int width, int height)
{
    // A size of zero or less keeps the table's earlier canvas, though the QML root is still told
    // the size. The new canvas replaces the old picture and is stored before that call; the
    // table's pen, font and colours stay as they were.
    if (zanImageProvider && width > 0 && height > 0) {
        QPixmap canvas(width, height);
        canvas.fill(Qt::white);
        zanImageProvider->canvases.insert(game.tableNumber, canvas);
    }
    m_lobby.callRoot("setGameSize", {game.tableNumber, width, height});
}

void LobbyGameHost::startTimer(TarrowGame& game, unsigned int timerId, unsigned int interval)
{
    // Goes back into the game, which owns its timers; interval 0 stops the timer of that id.
    game.runOwnTimer(timerId, interval);
}

void LobbyGameHost::sendChat(TarrowGame& game, const QString& text)
{
    // The text goes out in the local 8-bit encoding, not in UTF-8 as names go to games. The
    // temporary bytes live until the send call returns.
    if (ZAN_LobbyComm* comm = m_lobby.lobbyComm())
        comm->Snd_TableChat(text.toLocal8Bit().constData(), m_lobby.chatTextColor, tableOf(game));
}

void LobbyGameHost::sendGameMsg(TarrowGame& game, int msgId, int value, const QByteArray& data)
{
    // The length travels with the data, so zero bytes inside it are allowed.
    if (ZAN_LobbyComm* comm = m_lobby.lobbyComm())
        comm->Snd_GameMessage(tableOf(game), uint32_t(msgId), uint32_t(value), data.constData(), data.size());
}

void LobbyGameHost::sendGameMsg2(TarrowGame& game, int toUser, int msgId, int value, const QByteArray& data)
{
    if (ZAN_LobbyComm* comm = m_lobby.lobbyComm())
        comm->Snd_GameMessage2(uint32_t(toUser), tableOf(game), uint32_t(msgId), uint32_t(value), data.constData(),
                               data.size());
}

bool LobbyGameHost::msgBox(TarrowGame&, const QString& informative, const QString& text, int kind)
{
    return externMsgBox(informative, text, kind);
}

void LobbyGameHost::matchQuery(TarrowGame& game, int value)
{
    if (ZAN_LobbyComm* comm = m_lobby.lobbyComm())
        comm->Snd_MatchQuery(tableOf(game), uint32_t(value));
}

void LobbyGameHost::matchStart(TarrowGame& game, const QVector<int>& ids, short value)
{
    const QVector<uint32_t> wire = wireIds(ids);
    if (ZAN_LobbyComm* comm = m_lobby.lobbyComm())
        comm->Snd_MatchStart(tableOf(game), uint16_t(wire.size()), wire.constData(), uint16_t(value));
}

void LobbyGameHost::matchSave(TarrowGame& game, const QVector<int>& ids, short value, const QByteArray& data)
{
    const QVector<uint32_t> wire = wireIds(ids);
    // The flag after value is bit 0x40 of the lobby type, reduced to 1 or 0: type 0x41 gives 1,
    // type 0x3F gives 0.
    if (ZAN_LobbyComm* comm = m_lobby.lobbyComm())
        comm->Snd_MatchSave(tableOf(game), uint16_t(wire.size()), wire.constData(), value,
                            (m_lobby.GetLobbyType() & 0x40) ? 1 : 0, data.size(), data.constData());
}

void LobbyGameHost::matchRestore(TarrowGame& game, const QVector<int>& ids)
{
    const QVector<uint32_t> wire = wireIds(ids);
    if (ZAN_LobbyComm* comm = m_lobby.lobbyComm())
        comm->Snd_MatchRestore(tableOf(game), uint16_t(wire.size()), wire.constData());
}

void LobbyGameHost::matchCancel(TarrowGame& game, const QVector<int>& ids)
{
    const QVector<uint32_t> wire = wireIds(ids);
    if (ZAN_LobbyComm* comm = m_lobby.lobbyComm())
        comm->Snd_MatchCancelled(tableOf(game), uint16_t(wire.size()), wire.constData());
}

void LobbyGameHost::matchComplete(TarrowGame& game, const QVector<int>& ids, const QVector<short>& places)
{
    const QVector<uint32_t> wire = wireIds(ids);
    const QVector<uint16_t> wirePlace = wirePlaces(places, wire.size());
    if (ZAN_LobbyComm* comm = m_lobby.lobbyComm())
        comm->Snd_MatchComplete(tableOf(game), uint16_t(wire.size()), wire.constData(), wirePlace.constData());
}

void LobbyGameHost::matchFinished(TarrowGame& game, const QVector<int>& ids, const QVector<short>& places,
                                  short value)
{
    const QVector<uint32_t> wire = wireIds(ids);
    const QVector<uint16_t> wirePlace = wirePlaces(places, wire.size());
    if (ZAN_LobbyComm* comm = m_lobby.lobbyComm())
        comm->Snd_MatchFinished(tableOf(game), uint16_t(wire.size()), wire.constData(), wirePlace.constData(),
                                uint16_t(value));
}

void LobbyGameHost::reportScore(TarrowGame& game, const QByteArray& text)
{
    // No length is passed here, only a pointer to zero-terminated text.
    if (ZAN_LobbyComm* comm = m_lobby.lobbyComm())
        comm->Snd_ReportScore(tableOf(game), text.constData());
}

void LobbyGameHost::reportResult(TarrowGame& game, const QByteArray& text)
{
    if (ZAN_LobbyComm* comm = m_lobby.lobbyComm())
        comm->Snd_ReportResult(tableOf(game), text.constData());
}

QByteArray LobbyGameHost::playerNick(TarrowGame&, int userId)
{
    if (!m_lobby.lobbyTables)
        return QByteArray();
    return m_lobby.lobbyTables->population().getLobbyPlayerNamebyUserid(uint32_t(userId)).toUtf8();
}

int LobbyGameHost::playerPermits(TarrowGame&, int userId)
{
    if (!m_lobby.lobbyTables)
        return 0;
    return int(m_lobby.lobbyTables->population().retrievePlayerItem(uint32_t(userId)).permits);
}

QString LobbyGameHost::lobbyName(TarrowGame&)
{
    return m_lobby.lobbyTables ? m_lobby.lobbyTables->getLobbyName() : QString();
}

TarrowGame* LobbyGameHost::gameForTable(int table)
{
    // Looking up with a default adds no entry for a table that has no game; the answer is then
    // null.
    return m_lobby.zanGame.value(table, nullptr);
}

quint32 LobbyGameHost::rand(TarrowGame&)
{
    // The system generator cannot be seeded, which fits the empty srand of this host: a game gets
    // no repeatable sequence.
    return QRandomGenerator::system()->generate();
}

QByteArray LobbyGameHost::fetchUrl(TarrowGame&, const QString& url)
{
    return fetchUrlWithin(url, kFetchBoundMs);
}

unsigned int GetLobbyType()
{
    // Either pointer may still be null before start-up has set it, and both cases answer 0.
    return zanImageProvider && zanImageProvider->lobby ? zanImageProvider->lobby->GetLobbyType() : 0u;
}
