#pragma once

// The site's list of game rooms shown before a lobby is entered, and the
// room page's door to the site's web interface.

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVector>

class networkConnect;
class ZANSettings;

class SiteLine
{
public:
    SiteLine() = default;
    SiteLine(QString gamename, QString roomname, QString gametype, QString ipaddress, int roomtype, int numpeople,
             QString roomparams);

    QString gamename() const { return m_gamename; }
    QString roomname() const { return m_roomname; }
    QString gametype() const { return m_gametype; }
    QString ipaddress() const { return m_ipaddress; }
    QString roomparams() const { return m_roomparams; }
    int roomtype() const { return m_roomtype; }
    int numpeople() const { return m_numpeople; }
    int index() const { return m_index; }

    void updateGamename(QString value) { m_gamename = value; }
    void updateRoomname(QString value) { m_roomname = value; }
    void updateGametype(QString value) { m_gametype = value; }
    void updateIPAddress(QString value) { m_ipaddress = value; }
    void updateRoomParams(QString value) { m_roomparams = value; }
    void updateRoomType(int value) { m_roomtype = value; }
    void updateNumPeople(int value) { m_numpeople = value; }
    void updateIndex(int value) { m_index = value; }

private:
    QString m_gamename;
    QString m_roomname;
    QString m_gametype;
    QString m_ipaddress;
    QString m_roomparams;
    int m_roomtype = 0;
    int m_numpeople = 0;
    int m_index = 0;
};

class ZANSiteIndex : public QAbstractListModel
{
    Q_OBJECT

public:
    enum SiteRoles {
        IdRole = Qt::UserRole + 1,
        GameNameRole,
        RoomNameRole,
        GameTypeRole,
        GameIPAddress,
        RoomTypeRole,
        NumPeopleRole,
        RoomParamsRole,
    };

    // Uses the process-wide settings store and the site's web server.
    explicit ZANSiteIndex(QObject* parent = nullptr);
    // Uses the given store and web server (tests hand in temporary ones).
    ZANSiteIndex(ZANSettings* store, const QUrl& baseUrl, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    void addSiteLine(SiteLine line);

    // The rows a listing's text gives for the game in field `row` of its
    // START header, headers included, in order.
    static QVector<SiteLine> listingRows(const QString& listing, int row);

    // How long each web request may take before it is given up.
    void setTimeouts(int listingsMs, int loginInfoMs, int blockedMs);

    // The answers given when a request was given up or failed.
    static QString blockedTimeoutAnswer() { return QStringLiteral("T"); }
    static QString blockedFailureAnswer() { return QStringLiteral("E"); }

public slots:
    QString loadListings(bool skipLogin = false, QString searchString = QString());
    QStringList initializeConnection(QString mobileName, QString mVersion, QString macid);
    void setupSiteIndex(int mode, int row = 0);
    int getScreenHeight();
    int getScreenWidth();
    void updateYahtzee(int row);
    void setZeroPermanently(int row);
    void updateModel();
    void updateCalcModel(int dice1, int dice2, int dice3, int dice4, int dice5);
    void clearCalcModel();
    QString returnUsername();
    QString returnPassword();
    void updateCredentials(QString uname, QString pword);
    void qLog(QVariant msg);
    bool callGame(QString port, QString GameType, QString ipaddress);
    void logout();
    QString requestBlockedInfo(int port);

    // Whether the last web request was given up at its deadline.
    bool lastRequestTimedOut() const;
    // Ends a wait in progress at once, as a request given up: the program
    // is closing and nobody waits for the answer any more.
    void cancelWait();
    // The alert (message, title) for the last request when it timed out:
    // ("Please try back later", "Server timeout"); empty otherwise.
    QStringList timeoutAlert() const;
    // The alert (message, title) for an answer of requestBlockedInfo: empty
    // when the user may enter; a time-out or a failed check refuses entry with
    // its own alert instead of claiming the user is blocked.
    QStringList blockedAlert(QString answer) const;

private:
    enum class Outcome { Answered, TimedOut, Failed };

    void startRequest();
    bool awaitReply(int timeoutMs);
    void refresh();
    void appendRow(SiteLine row);
    static SiteLine headerFor(const SiteLine& line, const QString& roomname);
    // The rows a listing line adds after `rows`, headers included, in order.
    static void placeSiteLine(QVector<SiteLine>& rows, SiteLine line);
    // Makes the rows `next`, telling views only what changed: the changed
    // rows' roles, and rows added or removed at the end.
    void replaceRows(QVector<SiteLine> next);

    networkConnect* m_web;
    ZANSettings* m_store;
    QString m_username;
    QString m_password;
    QString m_listingText;
    QVector<SiteLine> m_rows;

    int m_listingsTimeoutMs = 120000;
    int m_loginInfoTimeoutMs = 60000;
    int m_blockedTimeoutMs = 60000;
    Outcome m_lastOutcome = Outcome::Answered;
    Outcome m_lastBlockedOutcome = Outcome::Answered;
    bool m_waitCancelled = false;
};
