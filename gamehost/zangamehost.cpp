/*
 * Carries out a game's requests: drawing goes onto the pixmap the image provider keeps for the
 * game's table, messages and match records go out through the lobby connection, and player
 * questions go to the population list. The table number is the key to the canvas, and to the
 * colours, pen width and font that the next paint reads. Connection and population are fetched
 * through the lobby's hooks at each call; without them the call does nothing or gives an empty
 * answer. A game sets its size before it draws and calls updateScreen afterwards, since drawing
 * alone notifies no page.
 */
#include "zangamehost.h"

#include "filedownloader.h"
#include "platformfonts.h"
#include "gamemodule.h"
#include "populationlist.h"
#include "qt_clientwindow.h"
#include "soundsink.h"
#include "tarrowgame.h"
#include "urlfetch.h"
#include "zan_lobbycomm.h"
#include "zanimageprovider.h"
#include "zan_wirewords.h"

#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRandomGenerator>
#include <QVariant>

#include <vector>

namespace {

// The lowest byte is red, so 0x00FF0000 yields red 0, green 0, blue 255: pure blue, not red as in
// the web's order.
QColor hostColour(int colour)
{
    // 0x00BBGGRR; the top byte is ignored and every colour is opaque.
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// The inclusive rectangle the host's (x, y, width, height) stands for.
QRect inclusive(int x, int y, int width, int height)
{
    // The two-point QRect includes both corners: x 10 and width 5 give columns 10 to 14. A width
    // of 0 puts the right edge left of x, which is an empty rectangle.
    return QRect(QPoint(x, y), QPoint(x + width - 1, y + height - 1));
}

// The conversion keeps the bits, so an id of -1 becomes 0xFFFFFFFF. Callers take data() from the
// temporary result, which lives until the sending statement ends and no longer.
std::vector<uint32_t> wireIds(const QVector<int>& ids)
{
    std::vector<uint32_t> out;
    out.reserve(size_t(ids.size()));
    for (int id : ids)
        out.push_back(uint32_t(id));
    return out;
}

// Negative values wrap as well: -1 goes out as 65535.
std::vector<uint16_t> wireShorts(const QVector<short>& values)
{
    std::vector<uint16_t> out;
    out.reserve(size_t(values.size()));
    for (short v : values)
        out.push_back(uint16_t(v));
    return out;
}

// Counts go out as 16 bits; the list sent never claims more than it holds.
uint16_t wireCount(int size)
{
    // A plain cast would turn 70000 into 4464; the limit makes it 65535, so the excess entries are
    // left out of the count.
    return uint16_t(qMin(size, 0xFFFF));
}

// constData() of an empty array is not null, as it points at a terminating zero. Here empty data
// becomes a null pointer, which goes with a size of 0.
const char* bytesOrNull(const QByteArray& data)
{
    return data.isEmpty() ? nullptr : data.constData();
}


} // namespace

// A null provider or sink is accepted: canvas calls then do nothing and sounds stay silent. The
// hooks in lobby may be unset too; they are tested before use.
ZANGameHost::ZANGameHost(ZANImageProvider* provider, SoundSink* sounds, LobbyLinks lobby, int fetchTimeoutMs)
    : m_provider(provider)
    , m_sounds(sounds)
    , m_lobby(std::move(lobby))
    , m_fetchTimeoutMs(fetchTimeoutMs)
{
    // The tables' texts name their font family; where the system lacks it
    // under that name, its stand-in is registered before the first text.
    installFontStandIns();
}

ZANGameHost::~ZANGameHost() = default;

// A missing hook and a missing connection both answer null, so callers need one test. Take the
// pointer anew in each call, since the connection can change between calls.
ZAN_LobbyComm* ZANGameHost::comm() const
{
    return m_lobby.connection ? m_lobby.connection() : nullptr;
}

const populationList* ZANGameHost::population() const
{
    return m_lobby.population ? m_lobby.population() : nullptr;
}

// ------------------------------------------------------------------ canvas

void ZANGameHost::setGameSize(TarrowGame& game, int width, int height)
{
    if (!m_provider)
        return;
    const int table = game.tableNumber;
    // The provider gets the new size first, so the canvas is set up before the page hears of it.
    // The page's function is found by name at run time and takes its arguments as QVariant.
    m_provider->initCanvas(table, width, height);
    // The table's page shows the canvas at its new size.
    if (m_provider->qmlRoot)
        QMetaObject::invokeMethod(m_provider->qmlRoot, "setGameSize", Q_ARG(QVariant, table),
                                  Q_ARG(QVariant, width), Q_ARG(QVariant, height));
}

void ZANGameHost::setBackgroundColor(TarrowGame& game, int colour)
{
    // Stored for the table, replacing the earlier value; the canvas itself is not repainted.
    if (m_provider)
        m_provider->backgroundColors.insert(game.tableNumber, hostColour(colour));
}

void ZANGameHost::setForegroundColor(TarrowGame& game, int colour)
{
    // The next paint picks this up for pens and fills alike; what is already drawn keeps its
    // colour.
    if (m_provider)
        m_provider->foregroundColors.insert(game.tableNumber, hostColour(colour));
}

void ZANGameHost::setPenSize(TarrowGame& game, int width)
{
    if (m_provider)
        m_provider->penSizes.insert(game.tableNumber, width);
}

void ZANGameHost::setFont(TarrowGame& game, const QString& family, int pixelSize, bool bold, bool italic,
                          bool underline)
{
    if (!m_provider)
        return;
    // operator[] creates a default font for a table that has none, and the reference changes the
    // stored font in place.
    QFont& font = m_provider->fonts[game.tableNumber];
    font.setFamily(family);
    // Qt takes no pixel size of 0 or less, so such a call changes the other attributes and keeps
    // the previous size.
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    // On Qt 5's weight scale 75 is bold and 50 is normal.
    font.setWeight(bold ? 75 : 50);
    font.setStyle(italic ? QFont::StyleItalic : QFont::StyleNormal);
    font.setUnderline(underline);
}

// The common frame of the drawing calls: it finds the table's canvas, sets up the painter with pen
// and font where asked, and runs draw on it. draw runs before paint returns, so lambdas may
// capture the caller's arguments by reference.
template <class Paint>
void ZANGameHost::paint(TarrowGame& game, bool withPen, bool withFont, Paint draw)
{
    if (!m_provider)
        return;
    const int table = game.tableNumber;
    // The iterator leads to the stored pixmap itself; painting on the result of value() would
    // change a copy.
    const auto it = m_provider->canvases.find(table);
    // No canvas yet: nothing to paint on, and no failure.
    if (it == m_provider->canvases.end() || it->isNull())
        return;
    // Red serves until the game sets a foreground colour, just as 3 serves as pen width and a
    // default QFont as font.
    const QColor colour = m_provider->foregroundColors.value(table, QColor(255, 0, 0));
    QPainter painter(&*it);
    if (!painter.isActive())
        return;
    // The square cap lengthens a line by half the pen width at both ends, so thick lines reach
    // beyond their coordinates.
    if (withPen)
        painter.setPen(QPen(QBrush(colour), m_provider->penSizes.value(table, 3), Qt::SolidLine, Qt::SquareCap,
                            Qt::BevelJoin));
    if (withFont)
        painter.setFont(m_provider->fonts.value(table));
    // The painter ends when this function returns, so the pixmap is free again before another call
    // reads or paints it.
    draw(painter, colour);
}

void ZANGameHost::drawLine(TarrowGame& game, int x1, int y1, int x2, int y2)
{
    paint(game, true, false, [&](QPainter& p, const QColor&) { p.drawLine(x1, y1, x2, y2); });
}

void ZANGameHost::drawRectangle(TarrowGame& game, int x, int y, int width, int height)
{
    // An outline drawn on a rectangle of width w covers w + 1 columns: the
    // outline of the inclusive rectangle is the one of width - 1.
    paint(game, true, false, [&](QPainter& p, const QColor&) { p.drawRect(x, y, width - 1, height - 1); });
}

void ZANGameHost::fillRectangle(TarrowGame& game, int x, int y, int width, int height)
{
    // The outline is centred on the edge, so a pen wider than 1 makes the filled shape larger than
    // width by height. With x 10, width 5 and pen 3 the outline runs along columns 10 and 14 and
    // reaches about one pixel further out, while the fill covers 10 to 14.
    paint(game, true, false, [&](QPainter& p, const QColor& colour) {
        p.drawRect(x, y, width - 1, height - 1);
        p.fillRect(inclusive(x, y, width, height), colour);
    });
}

void ZANGameHost::drawOval(TarrowGame& game, int x, int y, int width, int height)
{
    paint(game, true, false, [&](QPainter& p, const QColor&) {
        p.setBackgroundMode(Qt::TransparentMode);
        // Without a brush only the outline is painted and the inside keeps what the canvas showed.
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(inclusive(x, y, width, height));
    });
}

void ZANGameHost::fillOval(TarrowGame& game, int x, int y, int width, int height)
{
    paint(game, true, false, [&](QPainter& p, const QColor& colour) {
        // Pen and brush share one colour, so the outline widens the oval by about half the pen
        // width all round.
        p.setBrush(QBrush(colour, Qt::SolidPattern));
        p.drawEllipse(inclusive(x, y, width, height));
    });
}

void ZANGameHost::drawString(TarrowGame& game, const QString& text, int x, int y, int)
{
    // Given a point, drawText puts the baseline there: y 20 sets the baseline at 30 and the
    // letters mostly above it. The width is not used, so long text is neither wrapped nor
    // shortened to it.
    paint(game, true, true, [&](QPainter& p, const QColor&) { p.drawText(QPoint(x, y + 10), text); });
}

void ZANGameHost::drawStringCentered(TarrowGame& game, const QString& text, int x, int y, int width)
{
    // A band 50 pixels high around y.
    paint(game, true, true, [&](QPainter& p, const QColor&) {
        // For y 100 the band runs from row 68 to row 117, so the text's middle lies near row 92, a
        // little above y.
        p.drawText(QRect(QPoint(x, y - 32), QPoint(x + width - 1, y + 17)), Qt::AlignHCenter | Qt::AlignVCenter,
                   text);
    });
}

void ZANGameHost::clearRectangle(TarrowGame& game, int x, int y, int width, int height)
{
    // The fill is a fixed black; the table's stored colours and pen play no part.
    paint(game, false, false,
          [&](QPainter& p, const QColor&) { p.fillRect(QRect(x, y, width, height), QColor(0, 0, 0)); });
}

void ZANGameHost::clearScreen(TarrowGame& game)
{
    paint(game, false, false, [&](QPainter& p, const QColor&) {
        // The painter's device is the canvas, so its present size is covered whatever size the
        // game last asked for.
        p.fillRect(QRect(0, 0, p.device()->width(), p.device()->height()), QColor(0, 0, 0));
    });
}

void ZANGameHost::drawPic(TarrowGame& game, const QPixmap& picture, int x, int y)
{
    // A picture that failed to load is null and leaves the canvas as it was.
    if (picture.isNull())
        return;
    paint(game, false, false, [&](QPainter& p, const QColor&) { p.drawPixmap(x, y, picture); });
}

void ZANGameHost::drawPic2(TarrowGame& game, const QPixmap& picture, int x, int y, int width, int height)
{
    if (picture.isNull())
        return;
    // The picture is scaled to width by height without keeping its proportions.
    paint(game, false, false, [&](QPainter& p, const QColor&) { p.drawPixmap(QRect(x, y, width, height), picture); });
}

void ZANGameHost::updateScreen(TarrowGame& game)
{
    if (!m_provider || !m_provider->qmlRoot)
        return;
    // The source changes twice, so every page's image asks for its canvas
    // again even when the same table updates twice in a row.
    const QString table = QString::number(game.tableNumber);
    // "red" is the value that stays, so the "white" of the next update differs from it and counts
    // as a change. Both must be set, in this order.
    m_provider->qmlRoot->setProperty("imageSource", QStringLiteral("image://zanGameImage/white/") + table);
    m_provider->qmlRoot->setProperty("imageSource", QStringLiteral("image://zanGameImage/red/") + table);
}

QPixmap ZANGameHost::canvas(TarrowGame& game)
{
    // The pixmap returned shares its data until one side changes, so later drawing does not alter
    // the caller's copy. An unknown table gives a null pixmap.
    return m_provider ? m_provider->canvases.value(game.tableNumber) : QPixmap();
}

QPixmap ZANGameHost::urlPicture(TarrowGame&, const QString& url)
{
    // The local loop has no timer of its own; it ends with the downloader's downloaded signal, and
    // the bound is handed to the downloader. Other events are served meanwhile, so timers and
    // messages can reach the game before this returns.
    FileDownloader download{QUrl(url), nullptr, m_fetchTimeoutMs};
    if (!download.done()) {
        QEventLoop loop;
        QObject::connect(&download, &FileDownloader::downloaded, &loop, &QEventLoop::quit);
        // Tested again after connecting, because a signal sent before the connection would never
        // end the loop.
        if (!download.done())
            loop.exec();
    }
    QImage image;
    // After a timeout the bytes are left alone, so a partly loaded picture is not decoded; image
    // then stays null.
    if (!download.timedOut())
        image.loadFromData(download.downloadedData());
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

// ------------------------------------------------------- timers and sounds

void ZANGameHost::startTimer(TarrowGame& game, unsigned int timerId, unsigned int interval)
{
    // The game object runs its own timers; the host keeps no list of them.
    game.runOwnTimer(timerId, interval);
}

QUrl ZANGameHost::gameSoundUrl(int soundId)
{
    return QUrl(QStringLiteral("qrc:/sounds/%1.mp3").arg(soundId));
}

QUrl ZANGameHost::tableSoundUrl(int soundId)
{
    return QUrl(QStringLiteral("qrc:/tableSounds/%1.wav").arg(soundId));
}

void ZANGameHost::play(TarrowGame& game, const QUrl& url, bool gameRole)
{
    // The address serves purely as a map key and is not dereferenced, which lets the destroyed
    // handler use it while the game is being torn down.
    const TarrowGame* key = &game;
    auto it = m_playing.find(key);
    // The entry is created at the game's first sound and the destroyed connection is made with it,
    // so repeated sounds add no further connections. With m_watch as context the connection also
    // ends when the host's m_watch goes.
    if (it == m_playing.end()) {
        it = m_playing.emplace(key, nullptr).first;
        // A sound does not outlive its game: the table's page is gone too.
        QObject::connect(&game, &QObject::destroyed, &m_watch, [this, key]() { m_playing.erase(key); });
    }
    it->second.reset(); // cuts off the sound this game started before
    // Sounds play at half volume. Without a sink the entry stays empty, and resetting it later
    // does no harm.
    if (m_sounds)
        it->second = m_sounds->play(url, 50, gameRole);
}

void ZANGameHost::releaseSound(const TarrowGame& game)
{
    // The playback is dropped but the entry stays, since its presence tells play that the
    // destroyed connection exists.
    const auto it = m_playing.find(&game);
    if (it != m_playing.end())
        it->second.reset();
}

void ZANGameHost::soundStart(TarrowGame& game, int soundId)
{
    play(game, gameSoundUrl(soundId), true);
}

void ZANGameHost::systemSoundStart(TarrowGame& game, int soundId)
{
    play(game, tableSoundUrl(soundId), false);
}

// ------------------------------------------------ chat, messages and boxes

void ZANGameHost::addChat(TarrowGame& game, const QString& sender, const QString& text)
{
    if (m_lobby.addTableChatLine)
        m_lobby.addTableChatLine(game.tableNumber, sender, text);
}

void ZANGameHost::sendChat(TarrowGame& game, const QString& text)
{
    // The text is converted to the system's local 8-bit encoding, so characters it lacks are lost.
    // The converted bytes last until the call returns.
    if (ZAN_LobbyComm* c = comm())
        c->Snd_TableChat(text.toLocal8Bit().constData(), m_lobby.chatFontWord ? m_lobby.chatFontWord() : 0u,
                         uint16_t(game.tableNumber));
}

void ZANGameHost::sendGameMsg(TarrowGame& game, int msgId, int value, const QByteArray& data)
{
    // msgId and value keep their bits as unsigned words: -1 travels as 0xFFFFFFFF.
    if (ZAN_LobbyComm* c = comm())
        c->Snd_GameMessage(uint16_t(game.tableNumber), uint32_t(msgId), uint32_t(value), bytesOrNull(data),
                           data.size());
}

void ZANGameHost::sendGameMsg2(TarrowGame& game, int toUser, int msgId, int value, const QByteArray& data)
{
    // The receiver's id comes first here, ahead of the table number.
    if (ZAN_LobbyComm* c = comm())
        c->Snd_GameMessage2(uint32_t(toUser), uint16_t(game.tableNumber), uint32_t(msgId), uint32_t(value),
                            bytesOrNull(data), data.size());
}

bool ZANGameHost::msgBox(TarrowGame&, const QString& informative, const QString& text, int kind)
{
    // The hook takes the place of the program's own box when it is set. Informative text precedes
    // main text in both calls.
    return m_lobby.messageBox ? m_lobby.messageBox(informative, text, kind) : externMsgBox(informative, text, kind);
}

// ------------------------------------------------- match records, reports

void ZANGameHost::matchQuery(TarrowGame& game, int value)
{
    if (ZAN_LobbyComm* c = comm())
        c->Snd_MatchQuery(uint16_t(game.tableNumber), uint32_t(value));
}

void ZANGameHost::matchStart(TarrowGame& game, const QVector<int>& ids, short value)
{
    // Count and ids come from the same list and must stay paired, so the receiver is not told of
    // more ids than the array holds.
    if (ZAN_LobbyComm* c = comm())
        c->Snd_MatchStart(uint16_t(game.tableNumber), wireCount(ids.size()), wireIds(ids).data(), uint16_t(value));
}

void ZANGameHost::matchSave(TarrowGame& game, const QVector<int>& ids, short value, const QByteArray& data)
{
    if (ZAN_LobbyComm* c = comm()) {
        // The bit test is reduced to 1 or 0, whatever the bit's position. It follows the lobby's
        // type at the moment of saving.
        const int ranked = (c->m_nLobbyType & ZAN_LobbyType::Ranked) ? 1 : 0;
        c->Snd_MatchSave(uint16_t(game.tableNumber), wireCount(ids.size()), wireIds(ids).data(), value, ranked,
                         data.size(), bytesOrNull(data));
    }
}

void ZANGameHost::matchRestore(TarrowGame& game, const QVector<int>& ids)
{
    if (ZAN_LobbyComm* c = comm())
        c->Snd_MatchRestore(uint16_t(game.tableNumber), wireCount(ids.size()), wireIds(ids).data());
}

void ZANGameHost::matchCancel(TarrowGame& game, const QVector<int>& ids)
{
    if (ZAN_LobbyComm* c = comm())
        c->Snd_MatchCancelled(uint16_t(game.tableNumber), wireCount(ids.size()), wireIds(ids).data());
}

void ZANGameHost::matchComplete(TarrowGame& game, const QVector<int>& ids, const QVector<short>& places)
{
    if (ZAN_LobbyComm* c = comm()) {
        // The places are read for every id.
        QVector<short> all = places;
        // The copy is fitted to the ids: four ids with two places give two more places of 0, and
        // surplus places are cut off. Otherwise the send could read past the end of the array.
        all.resize(ids.size());
        c->Snd_MatchComplete(uint16_t(game.tableNumber), wireCount(ids.size()), wireIds(ids).data(),
                             wireShorts(all).data());
    }
}

void ZANGameHost::matchFinished(TarrowGame& game, const QVector<int>& ids, const QVector<short>& places, short value)
{
    if (ZAN_LobbyComm* c = comm()) {
        QVector<short> all = places;
        // Fitted as in matchComplete, so ids and places stay in step; the caller's list is
        // unchanged.
        all.resize(ids.size());
        c->Snd_MatchFinished(uint16_t(game.tableNumber), wireCount(ids.size()), wireIds(ids).data(),
                             wireShorts(all).data(), uint16_t(value));
    }
}

void ZANGameHost::reportScore(TarrowGame& game, const QByteArray& text)
{
    // Goes out as a zero-terminated string without a length, unlike the data of matchSave.
    if (ZAN_LobbyComm* c = comm())
        c->Snd_ReportScore(uint16_t(game.tableNumber), text.constData());
}

void ZANGameHost::reportResult(TarrowGame& game, const QByteArray& text)
{
    if (ZAN_LobbyComm* c = comm())
        c->Snd_ReportResult(uint16_t(game.tableNumber), text.constData());
}

void ZANGameHost::setChair(TarrowGame& game, int a, int b)
{
    if (ZAN_LobbyComm* c = comm())
        c->Snd_SetChair(uint16_t(game.tableNumber), a, b);
}

void ZANGameHost::movePlayerAtTable(TarrowGame& game, int a, int b)
{
    // The table number goes as 32 bits here and in callDatabase, where setChair sends 16.
    if (ZAN_LobbyComm* c = comm())
        c->Snd_MovePlayerAtTable(uint32_t(game.tableNumber), a, b);
}

void ZANGameHost::callDatabase(TarrowGame& game, const QString& request, short value)
{
    // The request is encoded as UTF-8, whereas sendChat uses the local encoding.
    if (ZAN_LobbyComm* c = comm())
        c->Snd_CallDatabase(uint32_t(game.tableNumber), request.toUtf8().constData(), value);
}

void ZANGameHost::getNewRandomNumbers(TarrowGame& game, unsigned short a, quint32 b)
{
    if (ZAN_LobbyComm* c = comm())
        c->Snd_GetNewRandomNumbers(uint16_t(game.tableNumber), a, b);
}

void ZANGameHost::setOptions(TarrowGame& game, unsigned short mask, unsigned short bits)
{
    if (m_lobby.setOptions)
        m_lobby.setOptions(game.tableNumber, mask, bits);
}

int ZANGameHost::options(TarrowGame& game, int userId)
{
    // Without the hook the answer is 0, the same as for no options set.
    return m_lobby.options ? m_lobby.options(game.tableNumber, userId) : 0;
}

void ZANGameHost::exitGame(TarrowGame& game)
{
    if (m_lobby.exitGame)
        m_lobby.exitGame(game.tableNumber);
}

// ------------------------------------------------------------------ players

QByteArray ZANGameHost::playerNick(TarrowGame&, int userId)
{
    const populationList* pop = population();
    // An empty nick may therefore mean that there is no population list at present.
    return pop ? pop->getLobbyPlayerNamebyUserid(unsigned(userId)).toUtf8() : QByteArray();
}

QPixmap ZANGameHost::playerIcon(TarrowGame& game, int userId)
{
    const int icon = playerIconNumber(game, userId);
    // Numbers 0 and 1 mean no picture of the member's own.
    if (icon < 2)
        return QPixmap();
    // Keyed as every page keys our pictures: a game paints the figure over
    // its own ground, never the key colour around it.
    const QImage picture(QStringLiteral(":/%1.png").arg(icon));
    // A number without a picture in the resources also answers a null pixmap, so callers need one
    // test for both cases.
    return picture.isNull() ? QPixmap() : QPixmap::fromImage(keyOutMagenta(picture));
}

int ZANGameHost::playerPermits(TarrowGame&, int userId)
{
    const populationList* pop = population();
    return pop ? int(pop->getPlayerPermits(unsigned(userId))) : 0;
}

int ZANGameHost::playerRating(TarrowGame&, int userId, int* ratings)
{
    // Cleared first, so the caller reads six zeros when there is no population list. ratings must
    // have room for six ints.
    for (int i = 0; i < 6; ++i)
        ratings[i] = 0;
    const populationList* pop = population();
    return pop ? pop->getPlayerRatings(unsigned(userId), &ratings[0], &ratings[1], &ratings[2], &ratings[3],
                                       &ratings[4], &ratings[5])
               : 0;
}

int ZANGameHost::playerSortOrder(TarrowGame&, int userId)
{
    const populationList* pop = population();
    return pop ? int(pop->getPlayerSortOrder(unsigned(userId))) : 0;
}

int ZANGameHost::playerIconNumber(TarrowGame&, int userId)
{
    const populationList* pop = population();
    return pop ? int(pop->getLobbyPlayerIconbyUserid(unsigned(userId))) : 0;
}

QString ZANGameHost::lobbyName(TarrowGame&)
{
    const ZAN_LobbyComm* c = comm();
    return c && c->Get_LobbyName() ? QString::fromUtf8(c->Get_LobbyName()) : QString();
}

QByteArray ZANGameHost::myAddress(TarrowGame&)
{
    // The login grant's text, as the connection keeps it (at most 16 bytes).
    const ZAN_LobbyComm* c = comm();
    // The length is bounded by the field's size, so a text that fills the field without a closing
    // zero is still read within it.
    return c ? QByteArray(c->m_szGrantText, int(qstrnlen(c->m_szGrantText, ZAN_ClientComm::kGrantTextSize)))
             : QByteArray();
}

TarrowGame* ZANGameHost::gameForTable(int table)
{
    return m_lobby.gameForTable ? m_lobby.gameForTable(table) : nullptr;
}

// ------------------------------------------------------- random and the web

quint32 ZANGameHost::rand(TarrowGame&)
{
    // The operating system's source: never seeded, so nothing repeats.
    return QRandomGenerator::system()->generate();
}

// The seed is dropped: rand has no state to set, and a game cannot replay a sequence by seeding.
void ZANGameHost::srand(TarrowGame&, unsigned int) {}

QByteArray ZANGameHost::fetchUrl(TarrowGame&, const QString& url)
{
    // The calling method is suspended while events are still served, so the game may be entered
    // again before the body arrives.
    return fetchUrlWithin(url, m_fetchTimeoutMs);
}
