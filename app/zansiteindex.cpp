/*
 * Fetches the site's room listing, shows it as a flat list model and asks the site whether a
 * player may enter a lobby. A request runs in a fixed order: startRequest marks the connection
 * busy, a call on m_web sends it, and awaitReply blocks until a reply, a time-out or cancelWait,
 * leaving the result in m_lastOutcome. For a listing, listingRows then parses the text,
 * placeSiteLine adds header rows and replaceRows applies the differences to the model. All
 * requests share one connection and its downloadedText, so one has to end before the next starts.
 */
#include "zansiteindex.h"

#include "networkconnect.h"
#include "zan_settings.h"

#include <QDebug>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <utility>

namespace {

// The event loop runs in slices of this length while a reply is awaited.
constexpr int kWaitSliceMs = 1000;
// A room line: game type, game name, lobby port, lobby address, room type,
// number of people, room parameters.
constexpr int kRoomLineFields = 7;

const QString kListingPath = QStringLiteral("xx2008xx/mlisting.php");

} // namespace

SiteLine::SiteLine(QString gamename, QString roomname, QString gametype, QString ipaddress, int roomtype,
                   int numpeople, QString roomparams)
    : m_gamename(std::move(gamename))
    , m_roomname(std::move(roomname))
    , m_gametype(std::move(gametype))
    , m_ipaddress(std::move(ipaddress))
    , m_roomparams(std::move(roomparams))
    , m_roomtype(roomtype)
    , m_numpeople(numpeople)
{
}

ZANSiteIndex::ZANSiteIndex(QObject* parent)
    : ZANSiteIndex(&settings, networkConnect::defaultBaseUrl(), parent)
{
}

// The other constructor passes the global settings object, so the store is only borrowed: it must
// outlive the model and must not be deleted by it.
ZANSiteIndex::ZANSiteIndex(ZANSettings* store, const QUrl& baseUrl, QObject* parent)
    : QAbstractListModel(parent)
    , m_web(new networkConnect(this, baseUrl))
    , m_store(store)
{
}

void ZANSiteIndex::setTimeouts(int listingsMs, int loginInfoMs, int blockedMs)
{
    m_listingsTimeoutMs = listingsMs;
    m_loginInfoTimeoutMs = loginInfoMs;
    m_blockedTimeoutMs = blockedMs;
}

int ZANSiteIndex::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int ZANSiteIndex::columnCount(const QModelIndex& parent) const
{
    // The data depends on the role alone, so the five columns of a row give the same values.
    // QAbstractListModel has one column by default, and index() would then refuse the last column
    // that refresh asks for.
    return parent.isValid() ? 0 : 5;
}

QVariant ZANSiteIndex::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const SiteLine& line = m_rows.at(index.row());
    switch (role) {
    case IdRole: return line.index();
    case GameNameRole: return line.gamename();
    case RoomNameRole: return line.roomname();
    case GameTypeRole: return line.gametype();
    case GameIPAddress: return line.ipaddress();
    case RoomTypeRole: return line.roomtype();
    case NumPeopleRole: return line.numpeople();
    case RoomParamsRole: return line.roomparams();
    default: return QVariant();
    }
}

QHash<int, QByteArray> ZANSiteIndex::roleNames() const
{
    // QML delegates bind to these strings, so a name changed here must change there too.
    return {
        {IdRole, "IdRole"},
        {GameNameRole, "GameNameRole"},
        {RoomNameRole, "RoomNameRole"},
        {GameTypeRole, "GameTypeRole"},
        {GameIPAddress, "GameIPAddress"},
        {RoomTypeRole, "RoomTypeRole"},
        {NumPeopleRole, "NumPeopleRole"},
        {RoomParamsRole, "RoomParamsRole"},
    };
}

// A change is announced only over the rows and columns that exist.
void ZANSiteIndex::refresh()
{
    if (m_rows.isEmpty())
        return;
    // An empty role list tells views that any role may have changed.
    emit dataChanged(index(0, 0), index(m_rows.size() - 1, columnCount() - 1), {});
}

void ZANSiteIndex::appendRow(SiteLine row)
{
    const int at = m_rows.size();
    beginInsertRows(QModelIndex(), at, at);
    // A row's index must equal its position, which is the row count before the append.
    row.updateIndex(at);
    m_rows.append(std::move(row));
    endInsertRows();
}

// A header has a caption but no game or address. It copies the room type of the line it precedes,
// because placeSiteLine compares types to decide whether the next line needs a header.
SiteLine ZANSiteIndex::headerFor(const SiteLine& line, const QString& roomname)
{
    return SiteLine(QString(), roomname, QString(), QString(), line.roomtype(), line.numpeople(), line.roomparams());
}

// Adds the line at the end, with a header before it where a new room type begins; the loop decides
// only about the header and never moves a row. Starting from no rows, named rooms of types 1, 1
// and 2 give five rows: header, room, room, header, room.
void ZANSiteIndex::placeSiteLine(QVector<SiteLine>& rows, SiteLine line)
{
    const auto append = [&rows](SiteLine row) {
        row.updateIndex(rows.size());
        rows.append(std::move(row));
    };
    // A line without a room name goes in as it is, with no header.
    if (line.roomname().isEmpty()) {
        append(std::move(line));
        return;
    }
    if (rows.isEmpty()) {
        append(headerFor(line, QStringLiteral("Group")));
        append(std::move(line));
        return;
    }
    for (int i = 0; i < rows.size(); ++i) {
        const SiteLine& row = rows.at(i);
        if (line.roomtype() < row.roomtype()) {
            if (i == 0 || rows.at(i - 1).roomtype() != line.roomtype())
                append(headerFor(line, QString()));
            append(std::move(line));
            return;
        }
        if (line.roomtype() == row.roomtype() && line.roomname() <= row.roomname()) {
            append(std::move(line));
            return;
        }
    }
    if (rows.last().roomtype() != line.roomtype())
        append(headerFor(line, QString()));
    append(std::move(line));
}

// Works on a copy and then announces only the rows beyond the old end, one or two of them. This
// relies on placeSiteLine leaving the earlier rows alone.
void ZANSiteIndex::addSiteLine(SiteLine line)
{
    QVector<SiteLine> rows = m_rows;
    placeSiteLine(rows, std::move(line));
    for (int at = m_rows.size(); at < rows.size(); ++at)
        appendRow(rows.at(at));
}

namespace {

// An empty result means the rows are equal, and replaceRows then skips the row. A field added to
// SiteLine has to be compared here too, or a change in it alone never reaches the model.
QVector<int> changedRoles(const SiteLine& a, const SiteLine& b)
{
    QVector<int> roles;
    if (a.index() != b.index())
        roles << ZANSiteIndex::IdRole;
    if (a.gamename() != b.gamename())
        roles << ZANSiteIndex::GameNameRole;
    if (a.roomname() != b.roomname())
        roles << ZANSiteIndex::RoomNameRole;
    if (a.gametype() != b.gametype())
        roles << ZANSiteIndex::GameTypeRole;
    if (a.ipaddress() != b.ipaddress())
        roles << ZANSiteIndex::GameIPAddress;
    if (a.roomtype() != b.roomtype())
        roles << ZANSiteIndex::RoomTypeRole;
    if (a.numpeople() != b.numpeople())
        roles << ZANSiteIndex::NumPeopleRole;
    if (a.roomparams() != b.roomparams())
        roles << ZANSiteIndex::RoomParamsRole;
    return roles;
}

} // namespace

void ZANSiteIndex::replaceRows(QVector<SiteLine> next)
{
    // A listing loaded again mostly changes head counts: the page keeps its
    // place and redraws only the rooms that changed.
    const int kept = std::min(m_rows.size(), next.size());
    // Rows are matched by position, not by room, so a room added near the top makes the rows below
    // it count as changed.
    for (int i = 0; i < kept; ++i) {
        const QVector<int> roles = changedRoles(m_rows.at(i), next.at(i));
        if (roles.isEmpty())
            continue;
        // Stored before the signal goes out, because views read the new values while handling it.
        m_rows[i] = next.at(i);
        const QModelIndex at = index(i, 0);
        emit dataChanged(at, at, roles);
    }
    if (next.size() > m_rows.size()) {
        // Each new row is announced as one row inserted at the end, as a
        // single listing line adds it.
        for (int i = m_rows.size(); i < next.size(); ++i)
            appendRow(next.at(i));
    } else if (next.size() < m_rows.size()) {
        // The last row of the range is included: going from 10 rows to 7 removes rows 7 to 9.
        beginRemoveRows(QModelIndex(), next.size(), m_rows.size() - 1);
        m_rows.resize(next.size());
        endRemoveRows();
    }
}

// Keeps the rooms of one game. A START line names the games, and field row + 1 gives the chosen
// one: for row 0, "START|chess|poker" selects "chess". Room lines after it are kept while their
// first field is the same text.
QVector<SiteLine> ZANSiteIndex::listingRows(const QString& listing, int row)
{
    // The site may end its lines with CR LF; either line end reads the same.
    QStringList lines = listing.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (row >= lines.size())
        return {};

    QVector<SiteLine> next;
    QString group;
    for (const QString& text : qAsConst(lines)) {
        const QStringList fields = text.split(QLatin1Char('|'));
        if (text.contains(QLatin1String("START"))) {
            // A header without the chosen game's field names no game here.
            const int at = row + 1;
            group = at >= 0 && at < fields.size() ? fields.at(at) : QString();
            continue;
        }
        // A line too short to be a room is skipped rather than read past its end.
        if (fields.size() < kRoomLineFields || fields.at(0) != group)
            continue;
        // The third field, the lobby port, becomes the row's roomname, so placeSiteLine compares
        // ports as text. "chess|Chess|5001|host|2|14|x" gives roomname "5001", room type 2 and 14
        // people. A type or count that is not a number reads as 0.
        placeSiteLine(next, SiteLine(fields.at(1), fields.at(2), fields.at(0), fields.at(3), fields.at(4).toInt(),
                                     fields.at(5).toInt(), fields.at(6)));
    }
    return next;
}

// Works from the listing text kept by the last successful load, so choosing another game needs no
// new request. The first argument is not used.
void ZANSiteIndex::setupSiteIndex(int, int row)
{
    replaceRows(listingRows(m_listingText, row));
}

// Must run before the request is sent. The old text is dropped so it cannot pass for the new
// reply, since loadListings judges the login by whether any text came.
void ZANSiteIndex::startRequest()
{
    m_web->busy = true;
    m_web->downloadedText.clear();
}

void ZANSiteIndex::cancelWait()
{
    // With no request running, the flag must stay unset, or it would spoil the next wait.
    if (!m_web->busy)
        return;
    // Set before busy drops and the signal goes out, so a wait ended by either already finds it.
    m_waitCancelled = true;
    m_web->abandonRequest();
    m_web->busy = false;
    emit m_web->requestFinished();
}

// True means that the request ended, not that it succeeded: a failed reply also returns true, with
// Outcome::Failed. A caller that needs the difference has to look at m_lastOutcome, as
// requestBlockedInfo does.
bool ZANSiteIndex::awaitReply(int timeoutMs)
{
    const bool finished = m_web->waitWhileBusy(timeoutMs, kWaitSliceMs);
    // Checked first because a cancelled wait may also look finished. It is reported as a time-out,
    // and the flag is reset for the next request.
    if (m_waitCancelled) {
        m_waitCancelled = false;
        m_lastOutcome = Outcome::TimedOut;
        return false;
    }
    if (!finished) {
        m_lastOutcome = Outcome::TimedOut;
        return false;
    }
    m_lastOutcome = m_web->lastReplyFailed() ? Outcome::Failed : Outcome::Answered;
    return true;
}

QString ZANSiteIndex::loadListings(bool skipLogin, QString searchString)
{
    startRequest();
    // A relative path replaces whatever follows the base's last slash, so a base that ends in a
    // folder needs its trailing slash.
    const QString listingUrl = m_web->baseUrl().resolved(QUrl(kListingPath)).toString();
    // This branch sends the pair last given to updateCredentials; the other sends the stored login
    // and may add a search.
    if (!skipLogin) {
        m_web->loginConnection(listingUrl, m_username, m_password);
    } else {
        qDebug() << "Debug" << "getting username and password";
        const QString username = m_store->username();
        const QString password = m_store->password();
        QString followUp = listingUrl;
        // The password is never logged.
        if (searchString.isEmpty()) {
            qDebug() << "Debug" << "searchString empty" << username;
        } else {
            // Encoded so the search text cannot add parameters to the query.
            followUp += QStringLiteral("?ss=%1").arg(QString::fromLatin1(QUrl::toPercentEncoding(searchString)));
            qDebug() << "Debug" << "searchString" << searchString << username;
        }
        m_web->loginConnection(followUp, username, password);
    }

    if (!awaitReply(m_listingsTimeoutMs))
        return QStringLiteral("Timeout");
    // A reply that failed without any text ends up here too, not only a refused login. The earlier
    // listing and its rows stay in place, as they do after a time-out.
    if (m_web->downloadedText.isEmpty())
        return QStringLiteral("LoginFailure");
    m_listingText = m_web->downloadedText;
    setupSiteIndex(0, 0);
    return QStringLiteral("Success");
}

QStringList ZANSiteIndex::initializeConnection(QString mobileName, QString mVersion, QString macid)
{
    startRequest();
    const QString username = m_store->username();
    const int idNumber = m_store->anyValue(QStringLiteral("OriginalID"), 0).toInt();
    m_web->requestInfo(mobileName, mVersion, username, macid, idNumber);

    if (!awaitReply(m_loginInfoTimeoutMs))
        return {QStringLiteral("Failure")};
    QStringList fields = m_web->downloadedText.split(QLatin1Char('|'));
    // split returns at least one field even for an empty text, so fields[0] exists. A reply
    // without a separator becomes the single entry "serverFailure".
    if (fields.size() < 2)
        fields[0] = QStringLiteral("serverFailure");
    m_web->downloadedText.clear();
    return fields;
}

QString ZANSiteIndex::requestBlockedInfo(int port)
{
    const QString username = m_store->username();
    startRequest();
    m_web->requestBlockedInfo(port, username);
    const bool answered = awaitReply(m_blockedTimeoutMs);
    // Kept apart from m_lastOutcome, which the next request of another kind overwrites before
    // blockedAlert may be asked.
    m_lastBlockedOutcome = m_lastOutcome;
    if (!answered)
        return blockedTimeoutAnswer();
    // No answer from a failed check is not leave to enter.
    if (m_lastOutcome == Outcome::Failed)
        return blockedFailureAnswer();
    return m_web->downloadedText;
}

bool ZANSiteIndex::lastRequestTimedOut() const
{
    return m_lastOutcome == Outcome::TimedOut;
}

// The message comes first and the title second; an empty list means there is nothing to show. A
// cancelled wait counts as a time-out here.
QStringList ZANSiteIndex::timeoutAlert() const
{
    if (!lastRequestTimedOut())
        return {};
    return {QStringLiteral("Please try back later"), QStringLiteral("Server timeout")};
}

// An empty answer means that the player may enter. Outcome and text must both match, so a reply
// from the site that happens to read like a time-out is not taken for one; other non-empty answers
// count as a block.
QStringList ZANSiteIndex::blockedAlert(QString answer) const
{
    if (answer.isEmpty())
        return {};
    if (m_lastBlockedOutcome == Outcome::TimedOut && answer == blockedTimeoutAnswer())
        return {QStringLiteral("Please try back later"), QStringLiteral("Server timeout")};
    if (m_lastBlockedOutcome == Outcome::Failed && answer == blockedFailureAnswer())
        return {QStringLiteral("Please try back later"), QStringLiteral("Network Connection Failure")};
    return {QStringLiteral("You are blocked from this lobby"), QStringLiteral("System Alert")};
}

int ZANSiteIndex::getScreenHeight()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Measures the whole virtual desktop: two screens of 1080 stacked give 2160. Without a screen
    // the result is 0.
    return screen ? screen->virtualGeometry().height() : 0;
}

// Despite its name, returns the pixel width of a sample text in the application font at 12 points,
// not the width of the screen.
int ZANSiteIndex::getScreenWidth()
{
    QFont font = QGuiApplication::font();
    font.setPointSize(12);
    return QFontMetrics(font).boundingRect(QStringLiteral("XXXXXXXXXXX  XXXXXXX  XXXXXX")).width();
}

void ZANSiteIndex::updateYahtzee(int)
{
}

// Like updateModel, updateCalcModel and clearCalcModel, this only makes views read the present
// rows again; no row changes.
void ZANSiteIndex::setZeroPermanently(int)
{
    refresh();
}

void ZANSiteIndex::updateModel()
{
    refresh();
}

void ZANSiteIndex::updateCalcModel(int, int, int, int, int)
{
    refresh();
}

void ZANSiteIndex::clearCalcModel()
{
    refresh();
}

QString ZANSiteIndex::returnUsername()
{
    return m_store->username();
}

QString ZANSiteIndex::returnPassword()
{
    return m_store->password();
}

// Keeps the login in two places: loadListings reads the members when it logs in with skipLogin
// false and the store when it is true.
void ZANSiteIndex::updateCredentials(QString uname, QString pword)
{
    m_store->setUsername(uname);
    m_store->setPassword(pword);
    m_username = uname;
    m_password = pword;
}

void ZANSiteIndex::qLog(QVariant)
{
}

// Only leaves the port and address in the settings. The result is false in every case, so it says
// nothing about success; a port that is not a number is stored as 0.
bool ZANSiteIndex::callGame(QString port, QString, QString ipaddress)
{
    m_store->setPortToInit(port.toInt());
    m_store->setAddressToInit(ipaddress);
    return false;
}

void ZANSiteIndex::logout()
{
    // Cuts the signals of m_web off from their receivers. Nothing is sent to the site, and the
    // rows and the stored login stay.
    disconnect(m_web, nullptr, nullptr, nullptr);
}
