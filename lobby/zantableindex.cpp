/*
 * Presents the room's tables to the views as a Qt list model, one row per table, and joins it to
 * the room's population, the chat models, the login reply and the entry into a room. Table numbers
 * count from 1 while rows and the record list count from 0, so each lookup shifts by one. The
 * record list and the row count must change together inside a model reset, since the cells read
 * their record straight by row. The lobby window is connected after construction and may be
 * absent; most calls then do nothing or answer a neutral value. Entering a room blocks its caller
 * in a nested event loop, so other handlers of the program run meanwhile.
 */
#include "zantableindex.h"

#include "gamemodule.h"
#include "logininformation.h"
#include "zan_friendscomm.h"
#include "zan_lobbycomm.h"
#include "zan_settings.h"
#include "zanimageprovider.h"
#include "zanmobilefriends.h"
#include "zanmobilelobby.h"
#include "zan_text.h"
#include "zan_wirewords.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QGuiApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QTimer>
#include <QVariant>

#include <utility>

ZANTableIndex::ZANTableIndex(int playersPerTable)
    : m_playersPerTable(playersPerTable)
{
    // The seat count is already set by the initializer list, which matters because each new record
    // is built with it.
    resizeTableList(m_maxNumTables);
    for (showMenu& menu : m_menus)
        menu.reset();
    loadLineCommands();
}

ZANTableIndex::~ZANTableIndex()
{
    // The list holds plain pointers that this model owns, so they are deleted here.
    qDeleteAll(m_tableList);
}

// Grows or shrinks at the end only, so lower-numbered tables keep their records and their state:
// going from 10 to 7 deletes tables 8 to 10. Pointers obtained earlier for those tables dangle
// afterwards. The count must not be negative, because the second loop could then never reach it;
// setupTableIndex clamps it first.
void ZANTableIndex::resizeTableList(int count)
{
    while (m_tableList.size() < count)
        m_tableList.append(new Table(m_playersPerTable));
    while (m_tableList.size() > count)
        delete m_tableList.takeLast();
}

// ---- list model

int ZANTableIndex::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has rows, and a valid parent has none, otherwise
    // tree-aware views would descend into each table.
    return parent.isValid() ? 0 : m_maxNumTables;
}

int ZANTableIndex::columnCount(const QModelIndex& parent) const
{
    // The cell text is chosen by row and role alone, so the three columns of a row give the same
    // answer.
    return parent.isValid() ? 0 : 3;
}

QHash<int, QByteArray> ZANTableIndex::roleNames() const
{
    return {{IdRole, "IdRole"}, {TableNumberRole, "TableNumberRole"}};
}

QVariant ZANTableIndex::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_maxNumTables)
        return QVariant();
    // The id is the row counted from 0, while the text below shows the table number counted from
    // 1: row 4 reads as "Table 5".
    if (role == IdRole)
        return index.row();
    if (role != TableNumberRole)
        return QVariant();

    // The row was checked against the table count, and the record list is kept at that same
    // length, so the index is within the list.
    const Table& t = *m_tableList.at(index.row());
    // The green span opened here must be closed under the same condition at the end, or the markup
    // of an active table stays unbalanced.
    QString cell = t.active ? QStringLiteral("<span style='color:green;'>") : QString();
    cell += QStringLiteral("Table %1").arg(index.row() + 1);
    const QString seats = generateTableString(t);
    // With no person seated the string is empty, and the line break is left out so that the cell
    // stays one line high.
    if (!seats.isEmpty())
        cell += QStringLiteral("<br />") + seats;
    if (t.active)
        cell += QStringLiteral("</span>");
    return cell;
}

QString ZANTableIndex::generateTableString(const Table& t) const
{
    QString text;
    int counter = 0;
    // Three limits apply: the room's seats per table, the table's own seat count and the seat
    // records that really exist. The smallest wins, which keeps at() in range.
    for (int s = 1; s <= m_playersPerTable && s <= t.numSeats && s <= t.seats.size(); ++s) {
        const Seat& seat = t.seats.at(s - 1);
        // Empty seats and computer players (the id's top bit) are not listed.
        if (static_cast<int32_t>(static_cast<uint32_t>(seat.userId)) <= 0)
            continue;
        // Counts names, not seats, since skipped seats never get here. Names one and two raise the
        // counter to 2, the third brings a break and sets it to 0, the fourth and fifth raise it
        // again and the sixth breaks. The first line thus holds two names and later ones up to
        // three.
        if (counter < 2) {
            ++counter;
        } else {
            text += QStringLiteral("<br />");
            counter = 0;
        }
        // Member names are typed by members: never markup in the table cell.
        const QString name = m_population.getLobbyPlayerNamebyUserid(seat.userId).toHtmlEscaped();
        if (seat.state & ZAN_SeatState::Ready)
            text += QStringLiteral("<span style='color:green;'>  Seat %1 - %2</span>").arg(s).arg(name);
        else
            text += QStringLiteral("  Seat %1 - %2").arg(s).arg(name);
    }
    return text;
}

const Table* ZANTableIndex::table(int tableNumber) const
{
    // Table numbers start at 1, so 0 and numbers past the list give null, and callers must test
    // for it.
    return tableNumber >= 1 && tableNumber <= m_tableList.size() ? m_tableList.at(tableNumber - 1) : nullptr;
}

Table* ZANTableIndex::table(int tableNumber)
{
    return tableNumber >= 1 && tableNumber <= m_tableList.size() ? m_tableList.at(tableNumber - 1) : nullptr;
}

void ZANTableIndex::connectMobileLobby(ZANMobileLobby* lobby)
{
    m_lobby = lobby;
    // The chat models read the lobby's current chat settings and rights at
    // each line; the window may go first at program end.
    const QPointer<ZANMobileLobby> window(lobby);
    // The closures read the window at each call, so a changed colour or permit counts from the
    // next line on. Once the window is gone its QPointer is null and they answer 0 instead of
    // touching freed memory.
    ChatLineSource source;
    source.chatOptions = [window] { return window ? window->chatOptions : uint16_t(0); };
    source.ownFontKey = [window] { return window ? window->chatTextColor : 0u; };
    source.permits = [window] { return window ? window->getMyPermits() : 0u; };
    m_lobbyChat.setSource(source);
    m_tableChat.setSource(source);
}

void ZANTableIndex::connectFriendsList(ZANMobileFriends* friends)
{
    m_friends = friends;
    const QPointer<ZANMobileFriends> window(friends);
    // Both the friends window and its connection can be missing, and either case counts as having
    // no permissions.
    m_lobbyChat.setFriendsPermits([window] {
        return window && window->friendsComm() ? window->friendsComm()->m_nCurrentPermissions : 0u;
    });
}

// ---- tables

void ZANTableIndex::setupTableIndex(int mode, int numtables)
{
    // Other modes leave the model untouched.
    if (mode != 1)
        return;
    // The room's own table count: the views are told of the new row count,
    // and every row has its table record behind it.
    if (numtables < 0)
        numtables = 0;
    if (numtables != m_maxNumTables) {
        // The count and the records change between begin and end, so no view can ask for a row
        // while the two disagree.
        beginResetModel();
        m_maxNumTables = numtables;
        resizeTableList(numtables);
        endResetModel();
        return;
    }
    // The count is the same, so a refresh is enough; a reset would invalidate the views'
    // persistent indexes for nothing.
    updateModel();
}

void ZANTableIndex::updateMaxNumTables(int val)
{
    // A row count that changes behind the views' back breaks them: the same
    // reset as the room's own count.
    setupTableIndex(1, val);
}

void ZANTableIndex::updateModel()
{
    // Over the rows and columns that exist, never past them.
    if (m_maxNumTables > 0)
        emit dataChanged(index(0, 0), index(m_maxNumTables - 1, 0));
}

void ZANTableIndex::tableChanged(int tableNumber)
{
    if (tableNumber < 1 || tableNumber > m_maxNumTables)
        return;
    // Only the text role is reported, because the id role depends on the row and can't change with
    // a table's state.
    const QModelIndex cell = index(tableNumber - 1, 0);
    emit dataChanged(cell, cell, {TableNumberRole});
}

void ZANTableIndex::clearAllTables()
{
    // The records are emptied in place and not replaced, so pointers to them stay valid and no
    // model reset is needed.
    for (Table* t : qAsConst(m_tableList))
        t->clearTable();
    updateModel();
}

// A record gets its seat count when it is built, so a new count means new records for every table:
// whoever sat or watched is dropped, and earlier Table pointers become invalid.
void ZANTableIndex::setNumSeats(int seats)
{
    beginResetModel();
    m_playersPerTable = seats;
    qDeleteAll(m_tableList);
    // qDeleteAll frees the records but leaves the pointers in the list. Without this clear,
    // resizeTableList would find the list long enough and keep the dangling pointers.
    m_tableList.clear();
    resizeTableList(m_maxNumTables);
    endResetModel();
    for (showMenu& menu : m_menus)
        menu.reset();
}

bool ZANTableIndex::inLobby(unsigned long userId) const
{
    return m_population.inList(userId);
}

QList<QString> ZANTableIndex::getPlayerListAtTable(int tableNum) const
{
    QList<QString> names;
    if (const Table* t = table(tableNum)) {
        for (int s = 0; s < m_playersPerTable && s < t->seats.size(); ++s) {
            const uint64_t id = t->seats.at(s).userId;
            // An empty seat is listed as a bot, so the position in the list still equals the seat
            // number minus one.
            names.append(id == 0 ? QStringLiteral("<bot>") : m_population.getLobbyPlayerNamebyUserid(id));
        }
    }
    // Callers can count on at least four entries: a two-seat table gives two names and two empty
    // strings, an unknown table four empty strings. Tables with more seats give a longer list.
    while (names.size() < 4)
        names.append(QString());
    return names;
}

QList<unsigned short> ZANTableIndex::getOptionsListAtTable(int tableNum) const
{
    QList<unsigned short> options;
    if (const Table* t = table(tableNum)) {
        for (int s = 0; s < m_playersPerTable && s < t->seats.size(); ++s)
            options.append(static_cast<unsigned short>(t->seats.at(s).options & ZAN_SeatOption::Word));
    }
    // Padded like the name list, so that entry n of both lists belongs to the same seat.
    while (options.size() < 4)
        options.append(0);
    return options;
}

// The table count and the seats per table survive; only the contents are thrown away. The records
// are rebuilt inside a model reset because the views may still show them.
void ZANTableIndex::reset()
{
    m_population.resetPop();
    m_lobbyChat.reset();
    for (showMenu& menu : m_menus)
        menu.reset();
    beginResetModel();
    qDeleteAll(m_tableList);
    m_tableList.clear();
    resizeTableList(m_maxNumTables);
    endResetModel();
}

QString ZANTableIndex::generateTableList(QString uname)
{
    ZAN_LobbyComm* lobby = m_lobby ? m_lobby->lobbyComm() : nullptr;
    // Without a connection the inactivity limit passed on is 0.
    const int limit = lobby ? int(lobby->Get_TableInactivityTimer()) : 0;
    // The lookup needs the name as typed. It must come before the escaping below, since "A&B"
    // would by then be "A&amp;B" and match nobody.
    const unsigned long userId = m_population.getLobbyUseridByPlayerName(uname);
    const QHash<int, populationList::atTableTrack> tracking =
        userId == populationList::kNoUser ? QHash<int, populationList::atTableTrack>()
                                          : m_population.getTableList(userId, limit);
    const unsigned int type = m_lobby ? m_lobby->GetLobbyType() : 0;
    // An unknown name gets a default-made item, so the figures below can still be read.
    const PlayerItem player =
        userId == populationList::kNoUser ? PlayerItem() : m_population.retrievePlayerItem(userId);

    QString text;
    const QString lf = QStringLiteral("\n");
    // The alert shows rich text: a name is never markup.
    uname = uname.toHtmlEscaped();
    if (type & ZAN_LobbyType::Rated) {
        // With 3 won, 5 lost and 2 drawn, 10 games are finished and the share of wins is 30.00%.
        // If 12 matches were played, 2 are shown as unfinished.
        const int finished = player.won + player.lost + player.draws;
        QString percent = QStringLiteral("00.00%");
        // Guards the division: without a finished game the preset 00.00% stays.
        if (finished >= 1) {
            const double value = 100.0 * player.won / finished;
            percent = QString::number(value, 'f', 2) + QLatin1Char('%');
            // Pads to two digits before the point: 1 win in 20 games gives 5.00 and is shown as
            // 05.00%.
            if (value >= 0 && value < 10)
                percent.prepend(QLatin1Char('0'));
        }
        text += uname + lf;
        text += QStringLiteral("Ratings: %1").arg(player.rating) + lf;
        text += QStringLiteral("Matches: %1").arg(player.matches) + lf;
        text += QStringLiteral("Won: %1").arg(player.won) + lf;
        text += QStringLiteral("Loss: %1").arg(player.lost) + lf;
        text += QStringLiteral("Experience: %1").arg(player.experience) + lf;
        text += QStringLiteral("Unfinished: %1").arg(player.matches - finished) + lf;
        text += QStringLiteral("Percentage wins: %1").arg(percent) + lf;
    }
    if (type & ZAN_LobbyType::Ranked) {
        // If the rated block has already written the name, a dashed line divides the two blocks;
        // in a room that is only ranked, the name is written here instead.
        text += text.isEmpty() ? uname + lf : QString(14, QLatin1Char('-')) + lf;
        text += QStringLiteral("Ladder Rank: %1").arg(player.ranking) + lf;
    }
    // The closing rule appears only when there are figures above it.
    if (!text.isEmpty())
        text += QString(15, QLatin1Char('-')) + lf;

    if (tracking.isEmpty()) {
        text += QStringLiteral("%1 is just chatting.").arg(uname);
    } else {
        text += uname + lf;
        for (auto it = tracking.constBegin(); it != tracking.constEnd(); ++it) {
            const int k = it.key();
            const int v = it.value().seat;
            // The key is the table counted from 0. A negative seat is a watcher with the chair
            // counted from 1, while a player's seat counts from 0: key 4 with seat -2 reads "table
            // 5, seat 2", and key 4 with seat 2 reads "table 5, seat 3".
            if (v < 0) {
                text += QStringLiteral("kibitzes at table %1, seat %2").arg(k + 1).arg(-v) + lf;
                continue;
            }
            // A tracked seat the room's tables do not have reads as playing.
            const Table* t = table(k + 1);
            const bool sitting = t && v < t->seats.size() && (t->seats.at(v).state & ZAN_SeatState::Seated);
            text += QStringLiteral("%1 at table %2, seat %3")
                        .arg(sitting ? QStringLiteral("sits") : QStringLiteral("plays"))
                        .arg(k + 1)
                        .arg(v + 1)
                    + lf;
        }
    }
    // Done once at the end, so the code above can write plain line feeds; the break tag itself
    // contains none and is not replaced again.
    text.replace(lf, QStringLiteral("<br />\n"));
    return text;
}

// ---- screen

int ZANTableIndex::getScreenHeight() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 0;
}

int ZANTableIndex::getScreenWidth() const
{
    // Measures a sample line in the application font at 12 points and not the display, so the
    // result follows the font and its scaling.
    QFont font = QGuiApplication::font();
    font.setPointSize(12);
    const QFontMetrics metrics(font);
    const QString sample = QStringLiteral("XXXXXXXXXXX  XXXXXXX  XXXXXX");
    const QRect bounds = metrics.boundingRect(metrics.boundingRect(sample), 0, sample);
    // QRect::right() is left plus width minus 1, hence the added 1: a box from 0 to 199 is 200
    // wide.
    return bounds.right() - bounds.left() + 1;
}

double ZANTableIndex::pixelsXToInch() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->physicalDotsPerInchX() : 0.0;
}

double ZANTableIndex::pixelsYToInch() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->physicalDotsPerInchY() : 0.0;
}

double ZANTableIndex::pixelScreenWidth() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Uses the available area, which leaves out space the system reserves, whereas getScreenHeight
    // takes the full geometry; the two heights can differ.
    return screen ? screen->availableGeometry().width() : 0.0;
}

double ZANTableIndex::pixelScreenHeight() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().height() : 0.0;
}

// ---- population

void ZANTableIndex::setPopListModerated(bool on)
{
    // A moderated room is always grouped as such; the room type decides only once moderation is
    // off.
    m_population.setModerated(on);
    if (on) {
        m_population.groupPopList(populationList::GroupModeratedRoom);
        return;
    }
    const unsigned int type = m_lobby ? m_lobby->GetLobbyType() : 0;
    m_population.groupPopList((type & ZAN_LobbyType::GroupByPlaying) ? populationList::GroupByTables : populationList::GroupByLists);
}

void ZANTableIndex::setSavedLobbySortOrder()
{
    const unsigned int permits = m_lobby ? m_lobby->getMyPermits() : 0;
    // Rating order is for members with the WhereIs permit; without a window the permits are 0 and
    // the names decide.
    m_population.setSortOrder((permits & ZAN_Permit::WhereIs) ? populationList::SortByRating : populationList::SortByName);
}

// ---- login and status

void ZANTableIndex::setRootProperty(const char* name, const QVariant& value) const
{
    // Before the QML root exists the value is dropped, not kept for later. QObject::setProperty
    // also accepts undeclared names by making a dynamic property, so a mistyped name raises no
    // error.
    if (zanImageProvider && zanImageProvider->qmlRoot)
        zanImageProvider->qmlRoot->setProperty(name, value);
}

QString ZANTableIndex::handleLoginStatus(QStringList statusList)
{
    const LoginInformation reply(std::move(statusList));
    const QString status = reply.status();
    // Cleared for every reply, so that an update notice from an earlier login does not linger;
    // only "updatepreferred" sets it again.
    setRootProperty("sendUpdateMessage", false);
    qDebug("Debug loginStatus %s", qPrintable(status));
    if (reply.isStaff()) {
        setRootProperty("staffOrVCM", true);
        qDebug("Debug inside staffOrVCM");
    } else {
        qDebug("Debug not staffOrVCM %s", qPrintable(reply.uuid()));
    }

    // Two replies let the member go on (behaviour index 0, banner hidden) and two hold him with
    // the banner and a message (index 1).
    if (status == QLatin1String("current")) {
        setRootProperty("bannerVisible", false);
        setRootProperty("loginBehaviorIndex", 0);
        setRootProperty("aboutMobileString", reply.aboutText());
    } else if (status == QLatin1String("updatepreferred")) {
        const QString text = reply.message();
        qDebug("Debug inside updatepreferred");
        setRootProperty("bannerVisible", false);
        setRootProperty("loginMessageText", text);
        setRootProperty("sendUpdateMessage", true);
        setRootProperty("loginMessagePointSize", 24);
        setRootProperty("loginBehaviorIndex", 0);
        setRootProperty("aboutMobileString", reply.aboutText());
        publicMessage(QStringLiteral("Attention"), text);
    } else if (status == QLatin1String("updateonly")) {
        setRootProperty("bannerVisible", true);
        setRootProperty("loginMessagePointSize", 24);
        setRootProperty("loginMessageText", reply.field(4) + QStringLiteral("\r\n") + reply.field(3));
        setRootProperty("loginBehaviorIndex", 1);
    } else if (status == QLatin1String("notallowed")) {
        setRootProperty("bannerVisible", true);
        setRootProperty("loginMessagePointSize", 24);
        setRootProperty("loginMessageText", reply.aboutText());
        setRootProperty("loginBehaviorIndex", 1);
    } else {
        // An unknown status goes back to the caller before the ids are stored, so such a reply
        // changes nothing in the settings.
        return status;
    }
    // A reply too short to carry the ids keeps the ones stored before.
    reply.storeInstallationIds(settings);
    return status;
}

bool ZANTableIndex::loginToLobby(QString)
{
    if (!m_lobby)
        return false;
    // Both flags must be down before connecting: a loggedIn left over from the last room would end
    // the wait below at once and pass for success.
    m_lobby->loggedIn = false;
    m_lobby->lobbyInitialized = false;
    // The byte arrays are named locals because the call below takes bare pointers into them, and
    // temporaries would be gone by then.
    const QByteArray user = ZAN_Text::toLocal8Bit(settings.username());
    const QByteArray password = ZAN_Text::toLocal8Bit(settings.password());
    const QByteArray host = ZAN_Text::toLocal8Bit(m_lobby->getLobbyServerAddress());
    const int port = m_lobby->getLobbyServerPort();
    if (!m_lobby->InitializeZANCommunications(user.constData(), password.constData(), 2, host.constData(),
                                              static_cast<unsigned short>(port)))
        return false;
    // The room takes us in with its first member report. A room that refuses
    // or drops us, and a window that closes, stop the connection, which ends
    // the wait too, as does a new connection in its place; a room that never
    // answers is given up after a bound. Every end but the first answers
    // false. Each pass sleeps in the event loop until something happens (the
    // connection's 200 ms poll, the member's input): a pass that returned
    // at once would keep a processor busy for the whole wait. The bound has
    // a timer of its own, so the wait ends on time when nothing else comes.
    // The connection is known by its serial: a new one may be made at the
    // address of the one it replaced.
    const quint64 started = m_lobby->connectionSerial();
    const auto ours = [&] { return m_lobby->lobbyComm() && m_lobby->connectionSerial() == started; };
    QElapsedTimer waited;
    waited.start();
    QTimer bound;
    bound.setSingleShot(true);
    // Qt's default coarse timer may be off by about 5 percent, which on a long wait is noticeable.
    bound.setTimerType(Qt::PreciseTimer);
    int questions = m_lobby->entryQuestionsAnswered();
    while (!m_lobby->loggedIn && ours()) {
        // The room is given its whole time after the member has answered.
        if (m_lobby->entryQuestionsAnswered() != questions) {
            questions = m_lobby->entryQuestionsAnswered();
            waited.restart();
        }
        // Computed anew on each pass: with a bound of 10000 ms and 4000 already waited, the timer
        // is set to 6000. Starting it again replaces the previous run.
        const qint64 left = m_roomEntryWaitMs - waited.elapsed();
        if (left <= 0) {
            m_lobby->StopZANCommunications();
            showAlertMessage(QStringLiteral("Server timeout"),
                             QStringLiteral("The room did not answer. Please try back later"));
            return false;
        }
        bound.start(int(left));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    // Both tests are needed, since loggedIn may have been raised by a connection that took the
    // place of ours during the wait.
    return m_lobby->loggedIn && ours();
}

void ZANTableIndex::stopZANCommunications()
{
    // The lobby chat is emptied even when no window is connected.
    m_lobbyChat.reset();
    if (!m_lobby)
        return;
    m_lobby->lobbyInitialized = false;
    m_lobby->StopZANCommunications();
}

void ZANTableIndex::closeDownLobby()
{
    if (m_lobby)
        m_lobby->closeDownLobby();
}

bool ZANTableIndex::isLoggedIn() const
{
    return m_lobby && m_lobby->loggedIn;
}

bool ZANTableIndex::isVisible() const
{
    const unsigned int permits = m_lobby ? m_lobby->getMyPermits() : 0;
    // Hidden only when a member has NoIdleLimit but lacks Chat; any other combination, and a
    // missing window with permits 0, counts as visible.
    return !((permits & ZAN_Permit::NoIdleLimit) && !(permits & ZAN_Permit::Chat));
}

QString ZANTableIndex::getLobbyName() const
{
    ZAN_LobbyComm* room = m_lobby ? m_lobby->lobbyComm() : nullptr;
    if (!room || !room->Get_LobbyName())
        return QString();
    return ZAN_Text::fromLatin1(room->Get_LobbyName());
}

bool ZANTableIndex::isRoomRanked() const
{
    return m_lobby && (m_lobby->GetLobbyType() & ZAN_LobbyType::Ranked);
}

bool ZANTableIndex::isRoomRated() const
{
    return m_lobby && (m_lobby->GetLobbyType() & ZAN_LobbyType::Rated);
}

QString ZANTableIndex::getMobileVersion(int) const
{
    return QStringLiteral("05.04.004");
}

QString ZANTableIndex::getPlatformType() const
{
    return getOSType();
}

void ZANTableIndex::publicMessage(QString title, QString message)
{
    qDebug("publicMessage %s %s", qPrintable(title), qPrintable(message));
    if (m_lobby)
        m_lobby->showMessageToUser(QTMessageNormal, title, message);
}

void ZANTableIndex::showAlertMessage(QString title, QString message)
{
    if (m_lobby)
        m_lobby->showAlertMessage(title, message);
}

QString ZANTableIndex::returnUsername() const
{
    return settings.username();
}

QString ZANTableIndex::returnPassword() const
{
    return settings.password();
}

void ZANTableIndex::updateCredentials(QString uname, QString pword)
{
    // Only the settings change here; loginToLobby reads them at its next call, and a running
    // connection is not affected.
    settings.setUsername(uname);
    settings.setPassword(pword);
}

bool ZANTableIndex::getUsernamePassword(bool ignoreAutoLogin)
{
    return m_lobby && m_lobby->getUsernamePassword(ignoreAutoLogin);
}

void ZANTableIndex::startConnection()
{
    if (m_lobby)
        m_lobby->startConnection();
}

bool ZANTableIndex::logoutLobby()
{
    if (m_lobby)
        m_lobby->logout();
    // Answers true even when there was no window to log out.
    return true;
}

// ---- chat

void ZANTableIndex::clearTableChat(int table)
{
    m_tableChat.clearTableChat(table);
}

QString ZANTableIndex::retrieveAllLobbyChatList() const
{
    return m_lobbyChat.retrieveAllLobbyChatList();
}

QString ZANTableIndex::addtoLobbyChatList(unsigned long userId, const char* nick, QString text, unsigned int fontKey,
                                          short icon, long date, bool notice)
{
    // The date is widened to 64 bits here because long has only 32 on some platforms, Windows
    // among them.
    return m_lobbyChat.addtoLobbyChatList(uint32_t(userId), nick, text, fontKey, icon, qint64(date), notice);
}

QString ZANTableIndex::addtoTableChatList(int table, unsigned long userId, QString nick, QString text,
                                          unsigned int fontKey, unsigned short icon, long date, bool notice)
{
    return m_tableChat.addtoTableChatList(table, uint32_t(userId), nick, text, fontKey, icon, qint64(date), notice);
}

bool ZANTableIndex::hasValidRights(int mAction) const
{
    // Rights are judged against the lobby chat and the member's current permits; without a window
    // the permits are 0.
    return menuEntryAllowed(mAction, m_lobbyChat, m_lobby ? m_lobby->getMyPermits() : 0);
}
