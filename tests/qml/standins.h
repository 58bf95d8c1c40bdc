/*
 * Lets the QML pages run against plain C++ objects instead of the program's own models. A test
 * fills in public fields, a page calls an invokable method by name, and the method returns the
 * matching field or a fixed value. Methods whose calls matter to a test also write a line through
 * the shared base class, which keeps it both per object and in one program-wide journal. Simple
 * getters and lookups write nothing, so a missing line does not prove that a page never asked. The
 * exact text of a line is what tests compare, so changing a format breaks them.
 */
#pragma once

// Small stand-ins for the context objects the QML pages talk to. Each one
// records the calls it gets (as readable lines) and answers from values the
// test sets beforehand.

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class CallLog
{
public:
    // Lines of this object alone, oldest first; tests compare them whole or filter them.
    QStringList calls;

    // Every call of every stand-in, in order, for tests of call order.
    static QStringList& journal()
    {
        static QStringList all;
        return all;
    }
    void record(const QString& call)
    {
        calls << call;
        journal() << call;
    }

    int count(const QString& prefix) const
    {
        // Matches only at the start of a line, and case counts. With "endChat(11|0)" and
        // "sendChat(hi|11|0)" logged, "endChat" gives 1, although "sendChat" contains the same
        // letters. An empty prefix counts every line.
        int n = 0;
        for (const QString& call : calls)
            n += call.startsWith(prefix) ? 1 : 0;
        return n;
    }
};

// The second menu object, as far as the pages open web pages through it.
class RecordingWebMenu : public QObject, public CallLog
{
    Q_OBJECT
public:
    Q_INVOKABLE void openWebPage(QString address) { record(QStringLiteral("openWebPage(%1)").arg(address)); }
};

// QObject has to stay the first base, as moc requires; the log is a plain second base.
class StandInTableModel : public QObject, public CallLog
{
    Q_OBJECT
public:
    int screenHeight = 800;
    QString lobbyName;
    QString platformType = QStringLiteral("MacOSX");
    QString loginStatusWord = QStringLiteral("current");

    Q_INVOKABLE int getScreenHeight() { return screenHeight; }
    Q_INVOKABLE QString getLobbyName() { return lobbyName; }
    Q_INVOKABLE QString getPlatformType() { return platformType; }
    Q_INVOKABLE QString getMobileVersion(int table)
    {
        record(QStringLiteral("getMobileVersion(%1)").arg(table));
        return QStringLiteral("05.04.004");
    }
    Q_INVOKABLE void closeDownLobby() { record(QStringLiteral("closeDownLobby")); }
    // Whether the room takes the member in.
    bool roomEnters = true;
    Q_INVOKABLE bool loginToLobby(QString roomParams)
    {
        record(QStringLiteral("loginToLobby(%1)").arg(roomParams));
        return roomEnters;
    }
    Q_INVOKABLE void requestFriendAction(QString name, QString group, int requestType, int sourceType = 0)
    {
        // A page that leaves out the source type still gets a fourth value in the line, 0.
        record(QStringLiteral("requestFriendAction(%1,%2,%3,%4)").arg(name, group).arg(requestType).arg(sourceType));
    }
    Q_INVOKABLE void publicMessage(QString title, QString message)
    {
        record(QStringLiteral("publicMessage(%1,%2)").arg(title, message));
    }
    Q_INVOKABLE void stopZANCommunications() { record(QStringLiteral("stopZANCommunications")); }
    Q_INVOKABLE QString handleLoginStatus(QStringList reply)
    {
        record(QStringLiteral("handleLoginStatus(%1)").arg(reply.join(QLatin1Char('|'))));
        return loginStatusWord;
    }

public slots:
    void cppSlot(int tableNumber, int seatNumber, bool thumbsUp)
    {
        // The bool is written as a number, so a thumbs up at table 3, seat 2 reads
        // "cppSlot(3,2,1)".
        record(QStringLiteral("cppSlot(%1,%2,%3)").arg(tableNumber).arg(seatNumber).arg(thumbsUp));
    }
};

// The room list: the roles of the site's room model, rows the test adds, and
// the web calls the pages make, answered from the test's table.
class StandInSiteModel : public QStandardItemModel, public CallLog
{
    Q_OBJECT
public:
    enum Roles {
        // Starts above Qt::UserRole to keep clear of Qt's built-in roles; the order fixes the
        // numbers, but pages see only the names below.
        IdRole = Qt::UserRole + 1,
        GameNameRole,
        RoomNameRole,
        GameTypeRole,
        GameIPAddress,
        RoomTypeRole,
        NumPeopleRole,
        RoomParamsRole,
    };

    QHash<int, QString> blockedAnswers; // by port; a missing port answers empty
    QString listingsResult = QStringLiteral("Success");
    QStringList loginInformation = {QStringLiteral("current"), QStringLiteral("about")};
    bool loginInformationTimedOut = false;
    // Runs inside requestBlockedInfo, where the real model pumps the event loop.
    std::function<void()> whileWaiting;

    QHash<int, QByteArray> roleNames() const override
    {
        // Replaces the default role names, so delegates can bind to these strings only. A role
        // added to the enum needs an entry here too, or pages cannot read it.
        return {{IdRole, "IdRole"},         {GameNameRole, "GameNameRole"},   {RoomNameRole, "RoomNameRole"},
                {GameTypeRole, "GameTypeRole"}, {GameIPAddress, "GameIPAddress"}, {RoomTypeRole, "RoomTypeRole"},
                {NumPeopleRole, "NumPeopleRole"}, {RoomParamsRole, "RoomParamsRole"}};
    }

    void addRoom(const QString& game, const QString& port, const QString& type, const QString& address, int roomType,
                 int people, const QString& params)
    {
        auto* item = new QStandardItem;
        // Read before the row is appended, so the id equals the row's index: 0 for the first, 1
        // for the next. Header rows use up an id as well.
        item->setData(rowCount(), IdRole);
        item->setData(game, GameNameRole);
        item->setData(port, RoomNameRole);
        item->setData(type, GameTypeRole);
        item->setData(address, GameIPAddress);
        item->setData(roomType, RoomTypeRole);
        item->setData(people, NumPeopleRole);
        item->setData(params, RoomParamsRole);
        // The model takes ownership of the item.
        appendRow(item);
    }
    // A header is a row with empty texts and no people; only its room type is set.
    void addHeader(int roomType) { addRoom(QString(), QString(), QString(), QString(), roomType, 0, QString()); }

    // Runs inside callGame, where the real model stores the room's port and
    // address for the lobby's login.
    std::function<void(const QString& port, const QString& address)> onCallGame;

    Q_INVOKABLE bool callGame(QString port, QString gameType, QString ipaddress)
    {
        // Logged before the callback runs, so lines the callback causes come after this one in the
        // journal.
        record(QStringLiteral("callGame(%1,%2,%3)").arg(port, gameType, ipaddress));
        if (onCallGame)
            onCallGame(port, ipaddress);
        return false;
    }
    Q_INVOKABLE QString requestBlockedInfo(int port)
    {
        record(QStringLiteral("requestBlockedInfo(%1)").arg(port));
        if (whileWaiting)
            whileWaiting();
        // Looked up after the callback, which may therefore still change the answer for this port.
        return blockedAnswers.value(port);
    }
    Q_INVOKABLE QStringList blockedAlert(QString answer) const
    {
        // An empty answer means not blocked and gives an empty list, "T" gives the timeout alert,
        // and other text gives the blocked alert. Both alerts hold the message first, then the
        // title.
        if (answer.isEmpty())
            return {};
        if (answer == QLatin1String("T"))
            return {QStringLiteral("Please try back later"), QStringLiteral("Server timeout")};
        return {QStringLiteral("You are blocked from this lobby"), QStringLiteral("System Alert")};
    }
    Q_INVOKABLE void logout() { record(QStringLiteral("siteModel.logout")); }
    Q_INVOKABLE QStringList initializeConnection(QString mobileName, QString mVersion, QString macid)
    {
        record(QStringLiteral("initializeConnection(%1,%2,%3)").arg(mobileName, mVersion, macid));
        return loginInformation;
    }
    Q_INVOKABLE QStringList timeoutAlert() const
    {
        // Depends on the flag alone: initializeConnection returns its list whether or not the flag
        // is set.
        if (!loginInformationTimedOut)
            return {};
        return {QStringLiteral("Please try back later"), QStringLiteral("Server timeout")};
    }
    Q_INVOKABLE QString loadListings(bool skipLogin, QString searchString)
    {
        record(QStringLiteral("loadListings(%1,%2)").arg(skipLogin ? "true" : "false", searchString));
        return listingsResult;
    }
};

class StandInFriends : public QObject, public CallLog
{
    Q_OBJECT
public:
    QString username = QStringLiteral("localuser");
    QString loginStatus = QStringLiteral("okay");

    Q_INVOKABLE QString getUsername() { return username; }
    Q_INVOKABLE void logout() { record(QStringLiteral("qmlFriends.logout")); }
    Q_INVOKABLE QString loginToFriendsServer()
    {
        record(QStringLiteral("loginToFriendsServer"));
        return loginStatus;
    }
    Q_INVOKABLE QString macID() { return QString(); }
    Q_INVOKABLE void sendChat(QString chat, uint chatID1, int chatID2)
    {
        // The ids are written in decimal: "hello" to chat 0x7001, 4 reads
        // "sendChat(hello|28673|4)". An empty text is logged as well, with nothing before the
        // first bar.
        record(QStringLiteral("sendChat(%1|%2|%3)").arg(chat).arg(chatID1).arg(chatID2));
    }
    Q_INVOKABLE void endChat(uint chatID1, int chatID2)
    {
        record(QStringLiteral("endChat(%1|%2)").arg(chatID1).arg(chatID2));
    }
};

class StandInFriendModel : public QObject, public CallLog
{
    Q_OBJECT
public:
    // Names match exactly, including case, and the three sets are independent: a name may be in
    // several at once.
    QSet<QString> friends, blocked, ignored;

    Q_INVOKABLE void defaultGroupPopList() { record(QStringLiteral("defaultGroupPopList")); }
    Q_INVOKABLE bool inFriendsList(QString name) { return friends.contains(name); }
    Q_INVOKABLE bool inBlockedList(QString name) { return blocked.contains(name); }
    Q_INVOKABLE bool inIgnoreList(QString name) { return ignored.contains(name); }
};

class StandInLobby : public QObject, public CallLog
{
    Q_OBJECT
public:
    bool moderated = false;

    Q_INVOKABLE bool isLobbyModerated()
    {
        record(QStringLiteral("isLobbyModerated"));
        return moderated;
    }
};
