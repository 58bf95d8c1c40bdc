/*
 * Gives games their common base: event handlers that do nothing by default, and services that pass
 * a request on to a GameHost together with the game making it. The constructor copies the default
 * host, so that host has to be set before a game is made; without one, requests are dropped and
 * queries return zero, false or something empty. Pictures, hot spots and the game's own timers are
 * handled here. A timer tick travels from ZANTimer through timerHasFired to OnTimerFired, and a
 * point on the canvas travels through hitTestHotSpots to HotSpot.
 */
#include "tarrowgame.h"

#include <QBitmap>
#include <QColor>
#include <QImage>
#include <QPixmapCache>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// ---------------------------------------------------------------- ZANTimer

ZANTimer::ZANTimer(TarrowGame* owner)
    : game(owner)
    , timer(new QTimer(this))
{
    // The QTimer is a child of this object, so deleting the ZANTimer deletes it and ends the
    // connection too.
    connect(timer, &QTimer::timeout, this, &ZANTimer::ZANTimerSlot);
}

// The id is stored before the start so that the first tick already carries it. Starting a running
// QTimer restarts it with the new interval in milliseconds, and it repeats until stopped.
void ZANTimer::setTimer(int id, int interval)
{
    timerId = id;
    timer->start(interval);
}

void ZANTimer::stop()
{
    timer->stop();
}

bool ZANTimer::isActive() const
{
    return timer->isActive();
}

void ZANTimer::ZANTimerSlot()
{
    if (game)
        game->timerHasFired(timerId);
}

// -------------------------------------------------------------- TarrowGame

namespace {
// Not owned here. Games copy this pointer when they are constructed, so a later change reaches new
// games and leaves existing ones with the host they took.
GameHost* s_defaultHost = nullptr;
}

TarrowGame::TarrowGame(QObject* parent)
    : QObject(parent)
    , m_host(s_defaultHost)
{
}

void TarrowGame::setDefaultHost(GameHost* host)
{
    s_defaultHost = host;
}

GameHost* TarrowGame::defaultHost()
{
    return s_defaultHost;
}

TarrowGame::~TarrowGame()
{
    // A ZANTimer has no parent: one left running would tick into a game that
    // is gone.
    for (ZANTimer* timer : qAsConst(timers)) {
        timer->stop();
        // With the back pointer cleared, ZANTimerSlot does nothing even if it is still called
        // before the delete.
        timer->game = nullptr;
        delete timer;
    }
    // The table holds raw pointers, so clearing it frees nothing by itself; the timers had to be
    // deleted in the loop first.
    timers.clear();
    hotSpotKeys.clear();
    hotSpots.clear();
}

// The default reactions to events: they ignore their arguments and change nothing, so a game needs
// code only for the events it cares about.
void TarrowGame::OnSaveGameOptions(int*) {}
void TarrowGame::OnSaveResignOptions(int*) {}
void TarrowGame::OnInvokeGameOptions() {}
void TarrowGame::InitializeGame(int, char*, int, int, int) {}
void TarrowGame::UserEnter(int, char*, int) {}
void TarrowGame::UserReconnect(int, char*, int) {}
void TarrowGame::UserExit(int, char*, int) {}
void TarrowGame::MouseDown(int, int, int) {}
void TarrowGame::MouseUp(int, int, int) {}
void TarrowGame::MouseDrag(int, int) {}
void TarrowGame::HotSpot(int) {}
// By default the answer is true whatever the text.
bool TarrowGame::NewChat(char*) { return true; }
void TarrowGame::GetGameMsg(int, int, int, char*, int) {}
void TarrowGame::GameStarted() {}
void TarrowGame::OnTimerFired(unsigned int) {}
void TarrowGame::OnResize(int, int) {}
void TarrowGame::EndGame() {}
void TarrowGame::OnOptionsChanged(int, int, int) {}
void TarrowGame::OnMatchRestore(int, int*, int, int, int, char*) {}
void TarrowGame::OnMatchQuery(int, int, int*) {}
void TarrowGame::OnInvokeDebugger() {}
void TarrowGame::OnPlayerMovedAtTable(int, char*, int, int, char*, int) {}
void TarrowGame::OnNewRandomNumbers(int, unsigned short, unsigned long*, unsigned long) {}
void TarrowGame::OnDatabaseCalled(char*, int, int, char**) {}
char* TarrowGame::OnSetFileTransferPath() { return nullptr; }
char* TarrowGame::OnGetDescription(char*) { return nullptr; }

// The block must come from malloc or its relatives, because it is released with free; memory from
// new must not be passed here.
void TarrowGame::OnFreeMemory(void* block)
{
    if (block)
        std::free(block);
}

char* TarrowGame::OnGetLocalFilename(char*, char*, long long, int) { return nullptr; }
void TarrowGame::OnGetDirectory(char*, int, char*, char*, long long) {}
void TarrowGame::OnFileTransferComplete(int, int, int, char*, char*, char*, long long) {}

// ---------------------------------------------------------------- pictures

namespace {
// A key colour is a 24-bit value from 0 to 0xFFFFFF. Zero is a valid key, black; to ask for no
// transparency a caller passes a negative number such as -1.
bool isKeyColour(int colour)
{
    return colour >= 0 && colour < 0x1000000;
}

void applyKeyColour(QPixmap& picture, int colour)
{
    if (picture.isNull() || !isKeyColour(colour))
        return;
    // Red sits in the lowest byte, the reverse of Qt's own order: 0x0080FF gives red 255, green
    // 128 and blue 0.
    const QColor key(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    // Pixels that match the key exactly become transparent; a shade one step away stays opaque.
    picture.setMask(picture.createMaskFromColor(key, Qt::MaskInColor));
}
} // namespace

// The colour is part of the cache key because the mask is baked into the picture. Picture 12 with
// colour 255 is kept as "zanpic/12/255", and with any value that is no key colour as
// "zanpic/12/-1", so all unkeyed requests share one entry.
QPixmap TarrowGame::LoadPic(int id, int transparentColour)
{
    const bool keyed = isKeyColour(transparentColour);
    // Every table's game loads the same pictures: decode each once and hand
    // out shared copies while the toolkit's cache keeps it.
    const QString cacheKey = QStringLiteral("zanpic/%1/%2").arg(id).arg(keyed ? transparentColour : -1);
    QPixmap cached;
    if (QPixmapCache::find(cacheKey, &cached))
        return cached;

    QPixmap picture;
    const QImage image(QStringLiteral(":/res/%1").arg(id));
    if (!image.isNull()) {
        picture = QPixmap::fromImage(image);
        applyKeyColour(picture, transparentColour);
    }
    // A picture that failed to load is not cached, so the next request tries again; the caller
    // gets a null pixmap, which the drawing calls ignore.
    if (!picture.isNull())
        QPixmapCache::insert(cacheKey, picture);
    return picture;
}

// Nothing to release: a QPixmap counts its references and frees its data with the last copy.
void TarrowGame::FreePic(QPixmap) {}

int TarrowGame::PicWidth(const QPixmap& picture)
{
    return picture.isNull() ? 0 : picture.width();
}

int TarrowGame::PicHeight(const QPixmap& picture)
{
    return picture.isNull() ? 0 : picture.height();
}

// The id itself serves as the handle: nothing is loaded, and SoundStart later passes the same
// number to the host.
int TarrowGame::LoadSound(int id)
{
    return id;
}

int TarrowGame::LoadURLSound(QString)
{
    return 0;
}

void TarrowGame::FreeSound(void*) {}

// Unlike LoadPic this keeps no cache of its own. A null picture passes through the key step
// unchanged, and setting the mask detaches the pixmap, so a copy the host holds is not altered.
QPixmap TarrowGame::LoadURLPic(QString url, int transparentColour)
{
    QPixmap picture = m_host ? m_host->urlPicture(*this, url) : QPixmap();
    applyKeyColour(picture, transparentColour);
    return picture;
}

QPixmap TarrowGame::CopyPic(const QPixmap& picture)
{
    return picture.copy();
}

// An empty area, such as one of width 0, yields the whole picture, as QPixmap::copy defines it.
QPixmap TarrowGame::GetPic(const QPixmap& picture, int x, int y, int width, int height)
{
    return picture.copy(x, y, width, height);
}

// Returns a separate copy, so drawing done on the canvas afterwards does not show in it.
QPixmap TarrowGame::GetCanvas()
{
    return m_host ? m_host->canvas(*this).copy() : QPixmap();
}

QPixmap TarrowGame::GetCanvasPic(int x, int y, int width, int height)
{
    return m_host ? m_host->canvas(*this).copy(x, y, width, height) : QPixmap();
}

// Paints into dest itself; transparent parts of source leave dest visible, and whatever falls
// outside dest is cut off.
void TarrowGame::PutPic(QPixmap& dest, const QPixmap& source, int x, int y)
{
    if (dest.isNull() || source.isNull())
        return;
    QPainter painter(&dest);
    painter.drawPixmap(x, y, source);
}

QPixmap TarrowGame::mergePics(const QPixmap&, const QPixmap& second, int, int)
{
    return second.copy();
}

// The size is in bytes and in the picture's own format, while the count of GetPicPixels is in
// pixels. A 10 by 10 picture at 32 bits gives 400 here but fills 100 entries there.
int TarrowGame::GetPicPixelBuffSize(const QPixmap& picture)
{
    return int(picture.toImage().sizeInBytes());
}

// Pixels are read column by column, not row by row: pixel (x, y) lands at index x * height + y, so
// in a picture 3 high (1, 0) is entry 3. At most count entries are written, and the number written
// is returned.
int TarrowGame::GetPicPixels(const QPixmap& picture, unsigned int* buffer, int count)
{
    if (!buffer || count <= 0 || picture.isNull())
        return 0;
    // The conversion fixes each entry as 0xAARRGGBB whatever the picture's format was. Red is
    // therefore in the third byte here, not in the lowest as in the key colours.
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    int written = 0;
    for (int x = 0; x < image.width() && written < count; ++x)
        for (int y = 0; y < image.height() && written < count; ++y)
            buffer[written++] = image.pixel(x, y);
    return written;
}

// Takes the column order and pixel format of GetPicPixels, so a buffer read there can be written
// back here. With fewer entries than pixels, the remaining pixels keep their colours.
void TarrowGame::SetPicPixels(QPixmap& picture, const unsigned int* buffer, int count)
{
    if (!buffer || count <= 0 || picture.isNull())
        return;
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    int read = 0;
    for (int x = 0; x < image.width() && read < count; ++x)
        for (int y = 0; y < image.height() && read < count; ++y)
            image.setPixel(x, y, buffer[read++]);
    // The caller's pixmap is replaced by a new one, so other copies that shared its data, such as
    // the cached one from LoadPic, stay as they were.
    picture = QPixmap::fromImage(image);
}

int TarrowGame::SetResourceIndex(int)
{
    return 0;
}

void TarrowGame::SoundStart(int soundId)
{
    if (m_host)
        m_host->soundStart(*this, soundId);
}

void TarrowGame::SystemSoundStart(int soundId)
{
    if (m_host)
        m_host->systemSoundStart(*this, soundId);
}

void TarrowGame::SoundStop() {}

// ------------------------------------------------------------------ canvas

void TarrowGame::SetGameSize(int width, int height)
{
    // The size is recorded even without a host, so the game can still read it back.
    gameWidth = width;
    gameHeight = height;
    if (m_host)
        m_host->setGameSize(*this, width, height);
}

void TarrowGame::SetGameViewSize(int, int, bool) {}
void TarrowGame::SetTableScrollColor(int, int) {}

// Colours, pen and font go straight to the host and are not remembered in the game: a setting made
// without a host is lost, not applied later.
void TarrowGame::SetBackgroundColor(int colour)
{
    if (m_host)
        m_host->setBackgroundColor(*this, colour);
}

void TarrowGame::SetForegroundColor(int colour)
{
    if (m_host)
        m_host->setForegroundColor(*this, colour);
}

void TarrowGame::SetPenSize(int width)
{
    if (m_host)
        m_host->setPenSize(*this, width);
}

void TarrowGame::SetFont(QString family, int pixelSize, bool bold, bool italic, bool underline)
{
    if (m_host)
        m_host->setFont(*this, family, pixelSize, bold, italic, underline);
}

void TarrowGame::DrawLine(int x1, int y1, int x2, int y2)
{
    if (m_host)
        m_host->drawLine(*this, x1, y1, x2, y2);
}

void TarrowGame::DrawRectangle(int x, int y, int width, int height)
{
    if (m_host)
        m_host->drawRectangle(*this, x, y, width, height);
}

void TarrowGame::FillRectangle(int x, int y, int width, int height)
{
    if (m_host)
        m_host->fillRectangle(*this, x, y, width, height);
}

void TarrowGame::DrawOval(int x, int y, int width, int height)
{
    if (m_host)
        m_host->drawOval(*this, x, y, width, height);
}

void TarrowGame::FillOval(int x, int y, int width, int height)
{
    if (m_host)
        m_host->fillOval(*this, x, y, width, height);
}

void TarrowGame::DrawString(QString text, int x, int y, int width)
{
    if (m_host)
        m_host->drawString(*this, text, x, y, width);
}

void TarrowGame::DrawStringCentered(QString text, int x, int y, int width)
{
    if (m_host)
        m_host->drawStringCentered(*this, text, x, y, width);
}

void TarrowGame::ClearRectangle(int x, int y, int width, int height)
{
    if (m_host)
        m_host->clearRectangle(*this, x, y, width, height);
}

void TarrowGame::ClearScreen()
{
    if (m_host)
        m_host->clearScreen(*this);
}

// A null picture, for example from a failed LoadPic, is dropped here and never reaches the host.
void TarrowGame::DrawPic(const QPixmap& picture, int x, int y)
{
    if (m_host && !picture.isNull())
        m_host->drawPic(*this, picture, x, y);
}

void TarrowGame::DrawPic2(const QPixmap& picture, int x, int y, int width, int height)
{
    if (m_host && !picture.isNull())
        m_host->drawPic2(*this, picture, x, y, width, height);
}

void TarrowGame::UpdateScreen()
{
    if (m_host)
        m_host->updateScreen(*this);
}

// --------------------------------------------------------------- hot spots

void TarrowGame::DefineHotSpot(int id, int left, int top, int width, int height, int layer)
{
    // A spot defined under another layer than before leaves its old key
    // behind unless it is dropped here, and the hit test would then fire it
    // once per key. Its keys are found by the id they name: a removed spot
    // keeps its key but no longer says under which layer it was.
    const int key = layer * 1000 + id;
    // Spot 7 under layer 2 has key 2007; defined again under layer 3 it gets 3007, and 2007 is
    // erased here. Keys stay distinct only while ids lie between 0 and 999: layer 1 with id 5 and
    // layer 0 with id 1005 would both give 1005.
    for (auto it = hotSpotKeys.begin(); it != hotSpotKeys.end();) {
        if (it.value() == id && it.key() != key)
            it = hotSpotKeys.erase(it);
        else
            ++it;
    }
    TarrowRect rect;
    rect.left = left;
    rect.top = top;
    // Right and bottom are the last pixels inside: left 10 with width 5 covers 10 to 14. A width
    // or height of 0 puts the end before the start, so such a spot is never hit.
    rect.right = left + width - 1;
    rect.bottom = top + height - 1;
    rect.layer = layer;
    hotSpots.insert(id, rect);
    if (!hotSpotKeys.contains(key))
        hotSpotKeys.insert(key, id);
}

// The key stays behind on purpose of the lookup: the hit test skips an id without a rectangle, and
// defining the spot again under the same layer picks its key up again.
void TarrowGame::RemoveHotSpot(int id)
{
    hotSpots.remove(id);
}

void TarrowGame::RemoveAllHotSpots()
{
    hotSpots.clear();
    hotSpotKeys.clear();
    // -1 marks that no hit test has run since the clearing; a test that hits nothing sets 0
    // instead.
    lastHotSpot = -1;
}

int TarrowGame::CheckHotSpot()
{
    return 0;
}

// Fires HotSpot for each spot containing the point, not just the topmost. Keys go in ascending
// order, so lower layers come first and, within a layer, lower ids. If id 7 on layer 0 and id 3 on
// layer 1 overlap, keys 7 and 1003 fire 7 and then 3. The handler must not delete the game, which
// is used again after it returns.
void hitTestHotSpots(TarrowGame& game, int x, int y)
{
    // The keys are copied first because a handler that adds or removes spots would upset an
    // iterator over the table. Spots added during the loop under new keys wait for the next test.
    std::vector<int> keys;
    keys.reserve(size_t(game.hotSpotKeys.size()));
    for (auto it = game.hotSpotKeys.constBegin(); it != game.hotSpotKeys.constEnd(); ++it)
        keys.push_back(it.key());
    std::sort(keys.begin(), keys.end());
    bool fired = false;
    for (int key : keys) {
        // HotSpot may change the tables; read them afresh for every key.
        const auto idIt = game.hotSpotKeys.constFind(key);
        if (idIt == game.hotSpotKeys.constEnd())
            continue;
        const int id = *idIt;
        // Id 0 is reserved for the report of a miss, so a spot defined with it never fires as a
        // hit.
        if (id == 0)
            continue;
        const auto rect = game.hotSpots.constFind(id);
        if (rect == game.hotSpots.constEnd())
            continue;
        if (rect->left <= x && x <= rect->right && rect->top <= y && y <= rect->bottom) {
            fired = true;
            // Set before the call so that the handler can already read which spot was hit.
            game.lastHotSpot = id;
            game.HotSpot(id);
        }
    }
    // A miss is reported too, as HotSpot(0), so a game hears of each test.
    if (!fired) {
        game.lastHotSpot = 0;
        game.HotSpot(0);
    }
}

// ------------------------------------------------------------------ timers

void TarrowGame::StartTimer(unsigned int timerId, unsigned int interval)
{
    // The request goes to the host alone; the game's own ZANTimer objects are made in runOwnTimer.
    if (m_host)
        m_host->startTimer(*this, timerId, interval);
}

// Keeps one repeating timer per id: a second call with the same id restarts it with the new
// interval instead of adding another.
void TarrowGame::runOwnTimer(unsigned int timerId, unsigned int interval)
{
    ZANTimer* timer = timers.value(int(timerId), nullptr);
    // Zero means stop. Passed on to QTimer it would instead fire on each pass of the event loop.
    // The stopped timer stays in the table for reuse.
    if (interval == 0) {
        if (timer)
            timer->stop();
        return;
    }
    if (!timer) {
        // Made without a parent, so the table is its only owner and the game's destructor has to
        // delete it.
        timer = new ZANTimer(this);
        timers.insert(int(timerId), timer);
    }
    timer->setTimer(int(timerId), int(interval));
}

void TarrowGame::timerHasFired(int TimerId)
{
    // A tick belongs to the game that owns the timer, and only while that
    // game is the one its table holds: a detached or replaced game must not
    // hand its ticks to whatever game sits at the table now. Its timer stops.
    if (tableNumber >= 1 && m_host && m_host->gameForTable(tableNumber) == this) {
        OnTimerFired(unsigned(TimerId));
        return;
    }
    // An id without an entry in the table has nothing to stop, and its tick is simply dropped.
    if (ZANTimer* timer = timers.value(TimerId, nullptr))
        timer->stop();
}

// The timers are stopped but not deleted, so runOwnTimer can start them again under their ids.
void TarrowGame::stopTimers()
{
    for (ZANTimer* timer : qAsConst(timers))
        timer->stop();
}

// ------------------------------------------------------ chat and messages

void TarrowGame::AddChat(QString sender, QString text, QString, int, bool, bool, bool)
{
    // Only sender and text go on to the host; the other five arguments are ignored.
    if (m_host)
        m_host->addChat(*this, sender, text);
}

void TarrowGame::SendChat(QString text)
{
    if (m_host)
        m_host->sendChat(*this, text);
}

namespace {
// Copies the bytes, so the caller may reuse its buffer after the call. The length decides, so zero
// bytes inside the data survive; null data or a length below 1 gives an empty array.
QByteArray block(const char* data, int len)
{
    return (data && len > 0) ? QByteArray(data, len) : QByteArray();
}

// The array must really hold count entries, since that many are copied; null or a count below 1
// gives an empty list.
QVector<int> idList(int count, const int* ids)
{
    QVector<int> list;
    if (ids && count > 0)
        list = QVector<int>(ids, ids + count);
    return list;
}

QVector<short> placeList(int count, const short* places)
{
    QVector<short> list;
    if (places && count > 0)
        list = QVector<short>(places, places + count);
    return list;
}

// Unlike block, this copies up to the first zero byte, so the text must be terminated.
QByteArray text(const char* t)
{
    return t ? QByteArray(t) : QByteArray();
}
} // namespace

void TarrowGame::SendGameMsg(int msgId, int value, const char* data, int len)
{
    if (m_host)
        m_host->sendGameMsg(*this, msgId, value, block(data, len));
}

void TarrowGame::SendGameMsg2(int toUser, int msgId, int value, const char* data, int len)
{
    if (m_host)
        m_host->sendGameMsg2(*this, toUser, msgId, value, block(data, len));
}

bool TarrowGame::MsgBox(QString informative, QString text, int kind)
{
    return m_host && m_host->msgBox(*this, informative, text, kind);
}

// ------------------------------------------------------------------ matches

void TarrowGame::MatchQuery(int value)
{
    if (m_host)
        m_host->matchQuery(*this, value);
}

void TarrowGame::MatchStart(int count, const int* ids, short value)
{
    if (m_host)
        m_host->matchStart(*this, idList(count, ids), value);
}

void TarrowGame::MatchSave(int count, const int* ids, short value, int len, const char* data)
{
    if (m_host)
        m_host->matchSave(*this, idList(count, ids), value, block(data, len));
}

void TarrowGame::MatchRestore(int count, const int* ids)
{
    if (m_host)
        m_host->matchRestore(*this, idList(count, ids));
}

void TarrowGame::MatchCancel(int count, const int* ids)
{
    if (m_host)
        m_host->matchCancel(*this, idList(count, ids));
}

void TarrowGame::MatchComplete(int count, const int* ids, const short* places)
{
    // One count serves both arrays, place i belonging to id i. With null places the host receives
    // the ids beside an empty place list.
    if (m_host)
        m_host->matchComplete(*this, idList(count, ids), placeList(count, places));
}

void TarrowGame::MatchFinished(int count, const int* ids, const short* places, short value)
{
    if (m_host)
        m_host->matchFinished(*this, idList(count, ids), placeList(count, places), value);
}

void TarrowGame::ReportScore(const char* t)
{
    if (m_host)
        m_host->reportScore(*this, text(t));
}

void TarrowGame::ReportResult(const char* t)
{
    if (m_host)
        m_host->reportResult(*this, text(t));
}

void TarrowGame::SetChair(int a, int b)
{
    if (m_host)
        m_host->setChair(*this, a, b);
}

void TarrowGame::MovePlayerAtTable(int a, int b)
{
    if (m_host)
        m_host->movePlayerAtTable(*this, a, b);
}

void TarrowGame::CallDatabase(QString request, short value)
{
    if (m_host)
        m_host->callDatabase(*this, request, value);
}

void TarrowGame::GetNewRandomNumbers(unsigned short a, unsigned long b)
{
    // Only the low 32 bits of the second argument are passed on where unsigned long is wider.
    if (m_host)
        m_host->getNewRandomNumbers(*this, a, quint32(b));
}

void TarrowGame::SetOptions(unsigned short mask, unsigned short bits)
{
    if (m_host)
        m_host->setOptions(*this, mask, bits);
}

int TarrowGame::GetOptions(int userId)
{
    return m_host ? m_host->options(*this, userId) : 0;
}

void TarrowGame::ExitGame()
{
    if (m_host)
        m_host->exitGame(*this);
}

// ------------------------------------------------------------------ players

const char* TarrowGame::GetPlayerNick(int userId)
{
    // The game keeps the text, so the pointer never outlives its bytes.
    m_nickText = m_host ? m_host->playerNick(*this, userId) : QByteArray();
    // The pointer is never null, but it holds only until the next GetPlayerNick on this game,
    // which replaces the text. A caller that needs two nicks at once must copy the first.
    return m_nickText.constData();
}

int TarrowGame::GetPlayerRating(int userId, int* r1, int* r2, int* r3, int* r4, int* r5, int* r6)
{
    // The zeros are what the caller receives for values the host leaves unset, or for all six
    // without a host.
    int values[6] = {0, 0, 0, 0, 0, 0};
    const int rating = m_host ? m_host->playerRating(*this, userId, values) : 0;
    int* out[6] = {r1, r2, r3, r4, r5, r6};
    // Any of the six pointers may be null; that value is then skipped.
    for (int i = 0; i < 6; ++i)
        if (out[i])
            *out[i] = values[i];
    return rating;
}

int TarrowGame::GetPlayerSortOrder(int userId)
{
    return m_host ? m_host->playerSortOrder(*this, userId) : 0;
}

// Despite the name, the result is the host's icon number for the user, not an id.
int TarrowGame::getPlayerId(unsigned long userId)
{
    return m_host ? m_host->playerIconNumber(*this, int(userId)) : 0;
}

const char* TarrowGame::GetMyIP()
{
    // 16 bytes padded with zeros, as callers of this service read them; a
    // seventeenth zero ends a text that fills all 16.
    QByteArray address = m_host ? m_host->myAddress(*this) : QByteArray();
    address.truncate(16);
    m_addressText = address;
    // A text of 9 bytes gets 8 zeros and one of 16 gets a single zero, so the buffer is always 17
    // bytes long. The returned pointer holds until the next call replaces it.
    m_addressText.append(QByteArray(17 - address.size(), '\0'));
    return m_addressText.constData();
}

QPixmap TarrowGame::GetPlayerIcon(int userId)
{
    return m_host ? m_host->playerIcon(*this, userId) : QPixmap();
}

int TarrowGame::GetPlayerPermits(int userId)
{
    return m_host ? m_host->playerPermits(*this, userId) : 0;
}

QString TarrowGame::getLobbyName()
{
    return m_host ? m_host->lobbyName(*this) : QString();
}

// ------------------------------------------------------- random and the web

unsigned int TarrowGame::Rand()
{
    return m_host ? m_host->rand(*this) : 0u;
}

void TarrowGame::SRand(unsigned int seed)
{
    if (m_host)
        m_host->srand(*this, seed);
}

int TarrowGame::GetURL(QString url, char* buffer, int length)
{
    QByteArray body = m_host ? m_host->fetchUrl(*this, url) : QByteArray();
    // The body is treated as text that ends at its first zero byte; anything after it is dropped
    // before counting and copying.
    const int zero = body.indexOf('\0');
    if (zero >= 0)
        body.truncate(zero);
    // The round trip replaces invalid UTF-8 with the replacement character, so the buffer and the
    // count below work from well-formed text.
    body = QString::fromUtf8(body).toUtf8();
    // A text that fills the buffer is cut one byte short, so a caller that
    // reads the buffer as a C string never runs past it.
    if (buffer && length > 0) {
        // With length 10, a body of 25 bytes gives n = 9 and one closing zero, while a body of 4
        // gives n = 4 and six zeros. The rest of the buffer is cleared in full.
        const int n = qMin(length - 1, body.size());
        if (n > 0)
            std::memcpy(buffer, body.constData(), size_t(n));
        std::memset(buffer + n, 0, size_t(length - n));
    }
    // Counts the UTF-16 units of the whole text, not the bytes copied: it can exceed length, and
    // an accented letter of two bytes counts as one. A call with a null buffer still returns it.
    return QString::fromUtf8(body).size();
}

void TarrowGame::itoa(int value, char* buffer, int)
{
    // The buffer needs up to 12 bytes: the longest value, -2147483648, takes 11 characters and the
    // closing zero. The output is decimal whatever the third argument says.
    if (buffer)
        std::snprintf(buffer, 12, "%d", value);
}

const char* TarrowGame::GetZANDocumentsFolder()
{
    return "";
}

// These calls have no effect here: they return 0 or null and leave the caller's buffers untouched,
// so a caller must not read an answer from them.
void TarrowGame::StartGame() {}
int TarrowGame::GetRegistry(char*, char*) { return 0; }
int TarrowGame::Shell(char*, char*) { return 0; }
void* TarrowGame::CreateScrollbox(int, int, char*, char*, char*, int, int, int, int) { return nullptr; }
int TarrowGame::IsScrollbox(void*) { return 0; }
int TarrowGame::AppendScrollbox(void*, char*) { return 0; }
int TarrowGame::ReplaceScrollbox(void*, char*) { return 0; }
void TarrowGame::CloseScrollbox(void*) {}
int TarrowGame::AskTextVal(char*, char*, char*, int) { return 0; }
int TarrowGame::AskNumVal(char*, char*, int*, int, int, int) { return 0; }
void* TarrowGame::GetWindowHandle() { return nullptr; }
TarrowGame* TarrowGame::GamePtrFromWindowHandle(void*) { return nullptr; }
void* TarrowGame::GetHModuleHandle() { return nullptr; }
void TarrowGame::GetDirectory(int, char*) {}
void TarrowGame::SendFileTo(int, char*, int) {}
void TarrowGame::GetFileFrom(int, char*, int) {}
void TarrowGame::DeleteFileFrom(int, char*) {}
