#pragma once

// Form posts to the site's web server, one request at a time, with one cookie
// jar for the object's whole life so the login's session goes with the
// request that follows it.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkCookieJar;
class QNetworkReply;

class networkConnect : public QObject
{
    Q_OBJECT

public:
    // Relative paths are resolved against baseUrl (the site's web server by default).
    explicit networkConnect(QObject* parent = nullptr, const QUrl& baseUrl = defaultBaseUrl());

    static QUrl defaultBaseUrl();
    QUrl baseUrl() const { return m_baseUrl; }
    void setBaseUrl(const QUrl& baseUrl) { m_baseUrl = baseUrl; }

    void loginConnection(QString followUpUrl, QString username, QString password);
    void requestInfo(QString gameName, QString clientVersion, QString username, QString machineId, int idNumber);
    void requestBlockedInfo(int route, QString username);
    // Each request replaces one still outstanding (whose reply is then
    // dropped); connectToURL keeps the follow-up URL.
    void connectToURL(QString url);

    QString username() const { return m_username; }
    QString password() const { return m_password; }
    bool autologin() const { return m_autoLogin; }
    void updateUsername(QString username) { m_username = username; }
    void updatePassword(QString password) { m_password = password; }
    void updateAutoLogin(bool autoLogin) { m_autoLogin = autoLogin; }

    // Pumps the event loop, in slices of at most sliceMs, until the reply
    // handler clears the busy flag (true) or timeoutMs pass (false). On a
    // time-out the outstanding request is abandoned, so its reply can never
    // be taken for the answer to a later request. A request made by someone
    // else while this one waits (the event loop runs user input) replaces
    // it: the wait then ends with false too, never with the other's answer.
    bool waitWhileBusy(int timeoutMs, int sliceMs = 1000);
    // Aborts the outstanding request and forgets its follow-up.
    void abandonRequest();
    // Whether the last final reply was an HTTP or network error.
    bool lastReplyFailed() const { return m_lastReplyFailed; }

    // Set by the caller before a request, cleared when its final reply is in.
    bool busy = false;
    // The body of the last final reply; the caller empties it before a request.
    QString downloadedText;

signals:
    // The final reply of the current request is in (busy has just been cleared).
    void requestFinished();

public slots:
    void replyFinished(QNetworkReply* reply);

private:
    void postForm(const QUrl& url, const QByteArray& form);
    void beginRequest();

    QUrl m_baseUrl;
    QNetworkAccessManager* m_manager;
    QNetworkCookieJar* m_cookieJar;
    QString m_username;
    QString m_password;
    bool m_autoLogin = false;
    bool m_lastReplyFailed = false;
    QString m_followUpUrl;
    // Only the reply of the request now awaited is an answer; any other
    // (one abandoned after a time-out) is dropped when it comes in.
    QPointer<QNetworkReply> m_current;
    // Counts the requests made, so a wait can tell that its own was replaced.
    quint64 m_requestCount = 0;
};
