#include "zanmobilelobby.h"

#include "notificationclient.h"
#include "tarrowgame.h"
#include "zan_lobbycomm.h"
#include "zan_settings.h"
#include "zantableindex.h"
#include "modalboxes.h"
#include "zanimageprovider.h"
#include "zanuievents.h"
#include "zan_text.h"
#include "zan_wirewords.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>
#include <QVariant>

#include <memory>
#include <utility>

namespace {

// A window event of the lobby's own carrying one number.
class LobbyNumberEvent : public QEvent
{
public:
    LobbyNumberEvent(int type, quint64 v)
        : QEvent(QEvent::Type(type))
        , value(v)
    {
    }
    quint64 value;
};

// The boxes of a boot vote at a table, for the connection that brought it.
class BootVoteBoxesEvent : public QEvent
{
public:
    BootVoteBoxesEvent(quint64 serial, int tableNumber, int seatNumber, QString noticeLine, QString questionText)
        : QEvent(QEvent::Type(ZANMobileLobby::BootVoteEvent))
        , connectionSerial(serial)
        , table(tableNumber)
        , seat(seatNumber)
        , notice(std::move(noticeLine))
        , question(std::move(questionText))
    {
    }
    quint64 connectionSerial;
    int table;
    int seat;
    QString notice;
    QString question;
};

} // namespace

ZANMobileLobby::ZANMobileLobby()
    : QT_ClientWindow(nullptr)
{
    QFont windowFont = font();
    windowFont.setFamily(QStringLiteral("Helvetica"));
    setFont(windowFont);
    setObjectName(QStringLiteral("ZANLobby"));
    loadIconMacroList();
    setStyleSheet(QStringLiteral("#ZANFriends{background-color:#eeeeee;border:3px inset #888888;}"));
    loggedIn = false;
}

ZANMobileLobby::~ZANMobileLobby()
{
    closeDownLobby();
}

// ---- connection lifecycle

bool ZANMobileLobby::InitializeZANCommunications(const char* user, const char* password, unsigned int roomId,
                                                 const char* host, unsigned short port)
{
    // Starting always ends the connection before, with its games: one room
    // at a time.
    if (clientComm())
        StopZANCommunications();
    ++m_connectionSerial;
    setClientComm(std::make_unique<ZAN_LobbyComm>(this));

    initializeSortMethod();
    setPopListModerated(isLobbyModerated());

    // Each connection reads the machine's identifiers afresh; the base folds
    // or copies them during the call, so they are needed only for it.
    NotificationClient identity;
    const QByteArray serial = ZAN_Text::toLocal8Bit(identity.getSerialID(QString()));
    const QByteArray mac = ZAN_Text::toLocal8Bit(identity.getMacID());
    setMacid(QString());
    const bool started = QT_ClientWindow::InitializeZANCommunications(user, password, roomId, host, port,
                                                                      mac.constData(), serial.constData());
    // A connection that failed to start is never polled half-open.
    if (!started)
        StopZANCommunications();
    return started;
}

void ZANMobileLobby::StopZANCommunications()
{
    if (lobbyTables) {
        for (int table : zanGame.tables())
            lobbyTables->clearTableChat(table);
    }
    // The games go with the room: their timers stop now, the objects once
    // no call of theirs can be on the stack (a box they opened may be).
    zanGame.retireAll();
    pendingStarts.clear();
    LookupTableIndex.clear();
    if (lobbyTables)
        lobbyTables->clearAllTables();
    callRoot("removeAllTableObjects");
    callRoot("removeTournamentPage");
    QT_ClientWindow::StopZANCommunications();
    loggedIn = false;
}

ZAN_LobbyComm* ZANMobileLobby::lobbyComm() const
{
    // This window only ever starts lobby protocol objects.
    return static_cast<ZAN_LobbyComm*>(clientComm());
}

void ZANMobileLobby::InitializeLobby()
{
    setPopListModerated(isLobbyModerated());
    ZAN_LobbyComm* lobby = lobbyComm();
    const char* parameters = lobby ? lobby->Get_GameParm() : nullptr;
    kibitzingAllowed = !(parameters && strstr(parameters, "-nokibitzing"));
    // This is a report from inside the poll: the entry, and the question it
    // may ask, wait until the poll has returned.
    QCoreApplication::postEvent(this, new LobbyNumberEvent(EnterRoomEvent, m_connectionSerial));
}

void ZANMobileLobby::enterRoom(quint64 connectionSerial)
{
    ZAN_LobbyComm* lobby = lobbyComm();
    if (!lobby || connectionSerial != m_connectionSerial)
        return;
    if (lobby->m_nCurrentPermissions & ZAN_Permit::NoIdleLimit) {
        const bool invisible =
            externMsgBox(QStringLiteral("Do you want to enter Invisibly?"),
                         QStringLiteral("                   Enter Invisibly                   "), 3);
        ++m_entryQuestionsAnswered;
        // The box served the event loop: the room may have gone meanwhile.
        lobby = lobbyComm();
        if (!lobby || connectionSerial != m_connectionSerial)
            return;
        if (invisible) {
            lobby->Snd_Ask2EnterRoom(1);
            lobby->RestrictInvisiblePermissions();
        } else {
            lobby->Snd_Ask2EnterRoom(0);
        }
    } else {
        lobby->Snd_Ask2EnterRoom(0);
    }
    if (lobbyTables)
        lobbyTables->setupTableIndex(1, int(lobby->Get_TablesPerRoom()));
}

void ZANMobileLobby::ReInitializeLobby()
{
    // The room reports anew who is at which table: what was announced
    // before is told to no later game.
    pendingStarts.clear();
    if (lobbyTables)
        lobbyTables->reset();
    loadIconMacroList();
}

void ZANMobileLobby::Initialize()
{
    setWindowTitle(QString());
    loggedIn = false;
}

bool ZANMobileLobby::startConnection()
{
    Initialize();
    return connectToServer();
}

void ZANMobileLobby::initializeSortMethod()
{
    if (lobbyTables)
        lobbyTables->setSavedLobbySortOrder();
}

void ZANMobileLobby::setPopListModerated(bool on)
{
    if (lobbyTables)
        lobbyTables->setPopListModerated(on);
    if (zanImageProvider && zanImageProvider->qmlRoot)
        zanImageProvider->qmlRoot->setProperty(
            "menuModerate", on ? QStringLiteral("Set Moderate Off") : QStringLiteral("Set Moderate On"));
}

void ZANMobileLobby::closeDownLobby()
{
    settings.saveMainWindowSettings(QStringLiteral("LobbyWindow"), geometry().size(), pos());

    for (int table : zanGame.tables()) {
        if (lobbyTables)
            lobbyTables->clearTableChat(table);
        if (ZAN_LobbyComm* lobby = lobbyComm())
            lobby->Snd_UnsitAtTable(uint16_t(table));
    }
    // The program is closing: nothing more reaches any game.
    zanGame.retireAll();

    if (!loggedIn) {
        // A room still being entered is given up: nothing may keep waiting
        // on a lobby once the window is closing.
        if (clientComm())
            StopZANCommunications();
        return;
    }
    StopZANCommunications();
    // Let the stand-ups and the goodbye leave before the program goes on.
    const qint64 end = QDateTime::currentMSecsSinceEpoch() + 3000;
    while (QDateTime::currentMSecsSinceEpoch() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
}

// ---- games

void ZANMobileLobby::setGamePointer(int table, TarrowGame* game)
{
    TarrowGame* old = zanGame.game(table);
    if (old && old != game && lobbyTables)
        lobbyTables->clearTableChat(table);
    zanGame.adopt(table, game);
}

void ZANMobileLobby::clearGamePointer(int table)
{
    if (!zanGame.game(table))
        return;
    if (lobbyTables)
        lobbyTables->clearTableChat(table);
    zanGame.detach(table);
}

void ZANMobileLobby::checkHotSpot(int x, int y, int table)
{
    if (TarrowGame* game = zanGame.game(table))
        hitTestHotSpots(*game, x, y);
}

void ZANMobileLobby::Rcv_GameMsg(uint16_t table, int from, int msgId, int value, char* data, int length)
{
    QByteArray copy = (data && length > 0) ? QByteArray(data, length) : QByteArray();
    zanGame.deliver(table, [=](TarrowGame& game) mutable {
        game.GetGameMsg(from, msgId, value, copy.isNull() ? nullptr : copy.data(), copy.size());
    });
}

void ZANMobileLobby::Rcv_RestoreMatch(uint16_t table, int count, uint32_t* ids, int b, int c, char* data,
                                      int length)
{
    QVector<int> idCopy;
    if (ids && count > 0)
        idCopy = QVector<int>(ids, ids + count);
    // c is the block's length as the packet carried it; `length` is the
    // command's last word, which the game gets as its second value. Copying
    // by the last word read past the block.
    QByteArray copy = (data && c > 0) ? QByteArray(data, c) : QByteArray();
    zanGame.deliver(table, [=](TarrowGame& game) mutable {
        game.OnMatchRestore(count, idCopy.isEmpty() ? nullptr : idCopy.data(), b, length, copy.size(),
                            copy.isNull() ? nullptr : copy.data());
    });
}

void ZANMobileLobby::Rcv_MatchQuery(uint16_t table, uint32_t value, int count, uint32_t* ids)
{
    // The answer that nothing is kept for the players comes with an empty
    // list, handed over as no list at all: the game must still hear it, or
    // the chair that asked never opens the option board of a fresh match.
    // Only a count without its list is ignored.
    if (!ids && count > 0)
        return;
    QVector<int> idCopy;
    if (count > 0)
        idCopy = QVector<int>(ids, ids + count);
    zanGame.deliver(table, [=](TarrowGame& game) mutable {
        game.OnMatchQuery(int(value), idCopy.size(), idCopy.isEmpty() ? nullptr : idCopy.data());
    });
}

void ZANMobileLobby::Rcv_Add_New_Table_Sound(uint16_t table, uint32_t, char*, char*, uint32_t sound, uint16_t,
                                             long)
{
    zanGame.deliver(table, [sound](TarrowGame& game) { game.SystemSoundStart(int(sound)); });
}

// ---- queries

QRect ZANMobileLobby::getScreenGeometry() const
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QString ZANMobileLobby::getLobbyServerAddress() const
{
    return lobbyServerHost;
}

int ZANMobileLobby::getLobbyServerPort() const
{
    return settings.portToInit();
}

unsigned int ZANMobileLobby::GetLobbyType() const
{
    const ZAN_LobbyComm* lobby = lobbyComm();
    return lobby ? lobby->m_nLobbyType : 0;
}

unsigned int ZANMobileLobby::getMyPermits() const
{
    const ZAN_LobbyComm* lobby = lobbyComm();
    return lobby ? lobby->m_nCurrentPermissions : 0;
}

bool ZANMobileLobby::isLobbyModerated() const
{
    const unsigned int type = GetLobbyType();
    return type == 0 || (type & ZAN_LobbyType::Moderated) != 0;
}

bool ZANMobileLobby::phoneSizeDisplay() const
{
    const QRect area = getScreenGeometry();
    const double w = area.width();
    const double h = area.height();
    if (qMin(w, h) <= 0)
        return false;
    return qMax(w, h) / qMin(w, h) >= 1.4;
}

void ZANMobileLobby::updateCredentials(QString name, QString password)
{
    settings.setUsername(name);
    settings.setPassword(password);
}

void ZANMobileLobby::testQMLInterface()
{
    callRoot("myQmlFunction", {QStringLiteral("Hello from C++")});
}

// ---- QML

void ZANMobileLobby::callRoot(const char* function, const QVariantList& arguments)
{
    if (!qmlRoot)
        return;
    QVariant ignored;
    switch (arguments.size()) {
    case 0:
        QMetaObject::invokeMethod(qmlRoot, function, Q_RETURN_ARG(QVariant, ignored));
        break;
    case 1:
        QMetaObject::invokeMethod(qmlRoot, function, Q_RETURN_ARG(QVariant, ignored),
                                  Q_ARG(QVariant, arguments.at(0)));
        break;
    case 2:
        QMetaObject::invokeMethod(qmlRoot, function, Q_RETURN_ARG(QVariant, ignored),
                                  Q_ARG(QVariant, arguments.at(0)), Q_ARG(QVariant, arguments.at(1)));
        break;
    default:
        // The game size takes three: a fourth is never passed.
        QMetaObject::invokeMethod(qmlRoot, function, Q_RETURN_ARG(QVariant, ignored),
                                  Q_ARG(QVariant, arguments.at(0)), Q_ARG(QVariant, arguments.at(1)),
                                  Q_ARG(QVariant, arguments.at(2)));
        break;
    }
}

void ZANMobileLobby::showAlertMessage(QString title, QString message)
{
    callRoot("showAlertWindow", {message, title});
}

// ---- window events and message boxes

void ZANMobileLobby::showMessageToUser(QTMessageType type, QString title, QString text)
{
    if (type == QTMessageNormal) {
        callRoot("showAlertWindow", {text.replace(QLatin1Char('\n'), QLatin1Char(' ')), title});
        return;
    }
    QT_ClientWindow::showMessageToUser(type, title, text);
}

void ZANMobileLobby::Msg_Disconnect(const char* text, const char* title)
{
    QT_ClientWindow::Msg_Disconnect(text, title);
    // The server's reason (a moderator's words among them) goes into the
    // page's box, which reads markup: escaped, shown as written.
    callRoot("showAlertWindow", {zanLatin1(text).toHtmlEscaped(), zanLatin1(title)});
}

void ZANMobileLobby::Msg_StartLobby()
{
    qDebug("MSg_StartLobby %u", GetLobbyType());
    QT_ClientWindow::Msg_StartLobby();
}

void ZANMobileLobby::Msg_LobbyInitialized()
{
    loggedIn = true;
    lobbyInitialized = true;
    if (lobbyTables)
        callRoot("addTextToLobby", {QStringLiteral(" ") + lobbyTables->retrieveAllLobbyChatList()});
    QT_ClientWindow::Msg_LobbyInitialized();
}

void ZANMobileLobby::Msg_ShowFlagMessageBox(const char* text, const char* title)
{
    callRoot("createFlagPage", {zanLatin1(title), zanLatin1(text)});
}

bool ZANMobileLobby::event(QEvent* event)
{
    switch (int(event->type())) {
    case EnterRoomEvent:
        enterRoom(static_cast<LobbyNumberEvent*>(event)->value);
        return true;
    case ZANEvent_ShowMessageBox:
        showServerMessage(static_cast<ZANShowMessageBoxEvent*>(event)->text);
        return true;
    case ZANEvent_ShowWhiteMessage: {
        // The IP-address box names a member: his name as written, though
        // the page's box reads its message as markup.
        const auto* box = static_cast<ZANShowWhiteMessageEvent*>(event);
        showMessageToUser(QTMessageNormal, box->title, box->text.toHtmlEscaped());
        return true;
    }
    case BootVoteEvent: {
        const auto* vote = static_cast<BootVoteBoxesEvent*>(event);
        askBootVote(vote->connectionSerial, vote->table, vote->seat, vote->notice, vote->question);
        return true;
    }
    // No file moves between members in a lobby: the transfer reports and the
    // start notice are taken and dropped.
    case ZANEvent_FileTransferError:
    case ZANEvent_FileTransferComplete:
    case ZANEvent_StartLobby:
        return true;
    default:
        return QT_ClientWindow::event(event);
    }
}

void ZANMobileLobby::showServerMessage(const QString& text)
{
    // The server's words (a moderator's or a member's among them) in a
    // modal box of one OK button, shown as they are written: never read as
    // markup, never loading a picture. "Message" is the informative text;
    // the title is not shown. The box opens from a posted event, after the
    // poll that brought the message has returned.
    //
    // One box at a time: the open box's event loop polls the room and
    // hands on the queued events, so a message that comes meanwhile waits
    // here, in order, and shows once the box before it has closed, rather
    // than opening a box over it, and another over that.
    m_serverMessages.append(text);
    if (m_showingServerMessage)
        return;
    m_showingServerMessage = true;
    const QPointer<ZANMobileLobby> self(this);
    while (!m_serverMessages.isEmpty()) {
        QMessageBox box;
        configureMessageBox(box, QStringLiteral("Message"), m_serverMessages.takeFirst(), 0);
        box.setTextFormat(Qt::PlainText);
        runModal(box);
        if (!self)
            return;
    }
    m_showingServerMessage = false;
}

void ZANMobileLobby::showBootVote(int table, int seat, const QString& notice, const QString& question)
{
    if (notice.isEmpty() && question.isEmpty())
        return;
    // The vote came inside the poll: a box opened there would hold the poll,
    // and with it the room's traffic and the heartbeats, until answered.
    QCoreApplication::postEvent(this, new BootVoteBoxesEvent(m_connectionSerial, table, seat, notice, question));
}

void ZANMobileLobby::askBootVote(quint64 connectionSerial, int table, int seat, const QString& notice,
                                 const QString& question)
{
    // A vote of a room left meanwhile is neither shown nor answered.
    if (!lobbyComm() || connectionSerial != m_connectionSerial)
        return;
    const QString title = QStringLiteral("Boot Player From Table");
    if (!notice.isEmpty())
        externMsgBox(notice, title, 2);
    if (question.isEmpty())
        return;
    // Each box served the event loop: the answer goes only to the room that
    // asked, if it is still there.
    if (!lobbyComm() || connectionSerial != m_connectionSerial)
        return;
    const bool agree = externMsgBox(question, title, 3);
    if (ZAN_LobbyComm* lobby = lobbyComm(); lobby && connectionSerial == m_connectionSerial)
        lobby->Snd_PlayerTableBoot(uint16_t(table), char(seat), agree ? 1 : 0, 0);
}

void ZANMobileLobby::showFlagMessage(QString title, QString text)
{
    callRoot("createFlagPage", {title, text});
}

// ---- reports

QList<ZANMobileLobby::EntrySeat> ZANMobileLobby::readEntryTables(const char* data, int length)
{
    QList<EntrySeat> seats;
    if (!data)
        return seats;
    for (int offset = 0; offset + 4 <= length; offset += 4) {
        const auto* entry = reinterpret_cast<const unsigned char*>(data + offset);
        EntrySeat s;
        s.table = entry[0];
        s.seatByte = static_cast<signed char>(entry[1]);
        s.seat = s.seatByte & ZAN_SeatState::Chair;
        s.thumbsUp = s.seatByte == s.seat || (s.seatByte & ZAN_SeatState::Ready);
        s.info = static_cast<short>(uint16_t(entry[2]) | (uint16_t(entry[3]) << 8));
        seats.append(s);
    }
    return seats;
}

void ZANMobileLobby::UserEnter(uint32_t userId, char* nick, char* data, int length, uint32_t permits,
                               uint16_t sortOrder, uint16_t icon, uint16_t status, short, uint32_t, int, long date)
{
    // The room has taken us in once it reports a member.
    loggedIn = true;
    if (!lobbyTables)
        return;
    const bool own = lobbyComm() && userId == localUserId();
    // An invisible member is not listed, not even to himself.
    if (own && !lobbyTables->isVisible())
        return;
    const bool added = addToLobbyList(PlayerItem(userId, nick, "", status, permits, sortOrder, icon, 0));
    if (length <= 0) {
        if ((chatOptions & ZAN_ChatOption::ExitEntries) && (added || own))
            addtoLobbyChatList(userId, nick, QStringLiteral("Enters"), chatTextColor, short(icon), date, true);
        return;
    }
    // A member who arrives at tables gets no entry line.
    for (const EntrySeat& entry : readEntryTables(data, length)) {
        // Tables the room does not have and seats a table does not have are
        // not recorded.
        if (!lobbyTables || entry.table < 1 || entry.table > lobbyTables->maxNumTables() || entry.seat < 1
            || entry.seat > lobbyTables->numSeats())
            continue;
        // Kept as the place it is (minus the seat for a watcher): the game
        // is told it as such once it exists. A watcher is put among the
        // seat's watchers, never in the seat over its player.
        const int place = entry.seatByte < 0 ? -entry.seat : entry.seat;
        QHash<unsigned long, int>& starts = pendingStarts[entry.table];
        if (!starts.contains(userId))
            starts.insert(userId, place);
        updateTableInfo(userId, entry.table, place, entry.thumbsUp);
        updatePlayerInfo(int(userId), uint16_t(entry.table), entry.seat, entry.info);
    }
}

void ZANMobileLobby::UserExit(uint32_t userId, char* nick, long date)
{
    // Gone from the room, he is at no table: no later game is told of him,
    // whether or not each of his leaves was reported.
    forgetStarts(userId);
    if (!lobbyTables || !lobbyTables->inLobby(userId))
        return;
    addtoLobbyChatList(userId, nick, QStringLiteral("Exits"), chatTextColor, short(getPlayerIcon(userId)), date, true);
    removeFromLobby(userId);
}

void ZANMobileLobby::Rcv_FriendStatus(uint32_t userId, uint16_t status, int)
{
    updatePlayerStatus_Level(int(userId), status);
}

void ZANMobileLobby::Rcv_FriendResetServer()
{
    markAllOffline();
}

void ZANMobileLobby::Rcv_UserReconnected(uint32_t userId, long date)
{
    userReconnect(userId, date);
    QT_ClientWindow::Rcv_UserReconnected(userId, date);
}

void ZANMobileLobby::Rcv_SetPlayerLevel(char* nick, uint32_t userId, uint32_t permits, uint16_t sortOrder,
                                        uint16_t icon, uint16_t)
{
    updatePlayerStatus_Level(int(userId), nick, permits, sortOrder, short(icon));
}

void ZANMobileLobby::Rcv_SetPlayerRating(uint32_t userId, uint32_t a, uint32_t b, uint32_t c, uint32_t d,
                                         uint32_t e, uint32_t f, long g)
{
    if (!lobbyTables)
        return;
    // The server's order (rating, won, lost, draws, matches, experience,
    // extra) into the record's slots; unfinished = matches - finished, in
    // 32-bit arithmetic.
    const uint32_t unfinished = e - (b + c + d);
    updateRatings(userId, int(f), int(d), int(c), int(e), int(unfinished), int(b), int(a), int(g));
}

void ZANMobileLobby::Rcv_SetPlayerRanking(uint32_t userId, uint32_t ranking)
{
    updateRanking(userId, int(ranking));
}

void ZANMobileLobby::Rcv_MoveTreeNode(uint32_t userId, short node, int)
{
    updateModeratedNode(userId, node);
}

void ZANMobileLobby::Rcv_SetLobbyType(uint32_t type)
{
    setPopListModerated((type & ZAN_LobbyType::Moderated) != 0);
}

void ZANMobileLobby::Rcv_FriendAdd(uint32_t userId, char* nick, char* group, uint16_t status, uint32_t permits,
                                   uint16_t sortOrder, uint16_t icon)
{
    addToFriendsList(PlayerItem(userId, nick, group, status, permits, sortOrder, icon, 0));
}

void ZANMobileLobby::Rcv_FriendRemove(uint32_t userId)
{
    removeFromFriendsList(int(userId));
}

void ZANMobileLobby::Rcv_FriendBlock(uint32_t userId, char* nick, uint16_t status, uint32_t permits,
                                     uint16_t sortOrder, uint16_t icon)
{
    addToBlockedList(PlayerItem(userId, nick, "Blocked", status, permits, sortOrder, icon, 0));
}

void ZANMobileLobby::Rcv_FriendUnBlock(uint32_t userId)
{
    removeFromBlockedList(int(userId));
}

void ZANMobileLobby::Rcv_FriendIgnoreOrUnignore(uint32_t userId, int ignored)
{
    if (ignored)
        addToIgnoreList(PlayerItem(userId, "", "Ignored", 0, 0, 0, 0, 0));
    else
        removeFromIgnoreList(int(userId));
}

void ZANMobileLobby::Rcv_FriendIgnore(uint32_t userId, char* nick, uint16_t status, uint32_t permits,
                                      uint16_t sortOrder, uint16_t icon)
{
    addToIgnoreList(PlayerItem(userId, nick, "Ignored", status, permits, sortOrder, icon, 0));
}

void ZANMobileLobby::Rcv_FriendUnIgnore(uint32_t userId)
{
    removeFromIgnoreList(int(userId));
}

bool ZANMobileLobby::CanIMoveModeratedNode(uint32_t, int node, uint32_t myId)
{
    return isModerating(myId) || node == ZAN_ModerationNode::Waiting || node == ZAN_ModerationNode::Watching;
}

int ZANMobileLobby::promptYesNoCancel(QString title, QString text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                    this);
    box.setDefaultButton(QMessageBox::NoButton);
    box.setEscapeButton(QMessageBox::Cancel);
    const int answer = runModal(box);
    // Closing the box any other way counts as Cancel.
    return answer == QMessageBox::Yes || answer == QMessageBox::No ? answer : int(QMessageBox::Cancel);
}

void ZANMobileLobby::exitGame(int table)
{
    if (lobbyTables)
        lobbyTables->cppSlot(table, 0, false);
}

// The server writes its menu lines in UTF-8 (unlike its messages, one
// byte a character).
void ZANMobileLobby::NewMenuItem(char* text)
{
    setupMenu1(ZAN_Text::fromUtf8(text ? text : ""));
}

void ZANMobileLobby::NewMenu2Item(char* text)
{
    setupMenu2(ZAN_Text::fromUtf8(text ? text : ""));
}

void ZANMobileLobby::Msg_RequestFileTransfer(RequestFileTransferStruct* offer)
{
    // Offers are ours to free; files between members are not offered here.
    if (!offer)
        return;
    delete[] offer->fileName;
    delete[] offer->description;
    delete offer;
}

// ---- chat tracker

void ZANMobileLobby::returnToMain()
{
    friendsTree.show();
    chatTree.hide();
    returnMain();
}

bool ZANMobileLobby::currentlyChatting()
{
    return chatTracker.currentlyChatting();
}

void ZANMobileLobby::endChat(ChatIndexType key)
{
    chatTracker.endChat(key);
}

ChatIndexType ZANMobileLobby::getCurrentChatWindowIndex()
{
    return chatTracker.getCurrentChatWindowIndex();
}
