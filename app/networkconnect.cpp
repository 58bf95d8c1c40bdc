#include "networkconnect.h"

#include "buildconfig.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <initializer_list>
#include <utility>

namespace {

const char kUserAgent[] = "Mozilla/5.0 (X11; U; Linux x86_64; en-US; rv:1.9.1.3) Gecko/20091020 "
                          "Ubuntu/9.10 (karmic) Firefox/3.5.3 GTB7.0";

using Field = std::pair<const char*, QString>;

// Every value is percent-encoded, so a "&", "=", "+" or "%" in a name or
// password stays inside its own field instead of adding or splitting fields.
QByteArray formText(std::initializer_list<Field> fields)
{
    QByteArray form;
    for (const Field& field : fields) {
        if (!form.isEmpty())
            form += '&';
        form += field.first;
        form += '=';
        form += QUrl::toPercentEncoding(field.second);
    }
    return form;
}

} // namespace

networkConnect::networkConnect(QObject* parent, const QUrl& baseUrl)
    : QObject(parent)
    , m_baseUrl(baseUrl)
    // Owned by this object, so it goes with it whatever the parent.
    , m_manager(new QNetworkAccessManager(this))
    , m_cookieJar(new QNetworkCookieJar(m_manager))
{
    m_manager->setCookieJar(m_cookieJar);
    connect(m_manager, &QNetworkAccessManager::finished, this, &networkConnect::replyFinished);
}

QUrl networkConnect::defaultBaseUrl()
{
    return QUrl(QStringLiteral(ZAN_SITE_WEB_URL));
}

void networkConnect::postForm(const QUrl& url, const QByteArray& form)
{
    QNetworkRequest request(url);
    request.setRawHeader("Referer", "Mobile App");
    request.setRawHeader("User-Agent", kUserAgent);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    // Replies are awaited by callers with their own deadlines; redirects are
    // not part of the site's protocol and are not followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    m_current = m_manager->post(request, form);
}

void networkConnect::beginRequest()
{
    // One request at a time: one still outstanding is replaced, and its
    // connection closed rather than left to answer nobody.
    ++m_requestCount;
    if (QNetworkReply* replaced = m_current) {
        m_current = nullptr;
        replaced->abort();
    }
}

void networkConnect::loginConnection(QString followUpUrl, QString username, QString password)
{
    beginRequest();
    m_followUpUrl = followUpUrl;
    const QUrl url = m_baseUrl.resolved(QUrl(QStringLiteral("login/login.php")));
    postForm(url, formText({{"uname", username}, {"pword", password}}));
    qDebug() << "Post request";
    qDebug() << url.toString();
    // The password never goes to a log.
    qDebug() << formText({{"uname", username}, {"pword", QStringLiteral("********")}});
    qDebug() << m_followUpUrl;
}

void networkConnect::requestInfo(QString gameName, QString clientVersion, QString username, QString machineId,
                                 int idNumber)
{
    beginRequest();
    m_followUpUrl.clear();
    postForm(m_baseUrl.resolved(QUrl(QStringLiteral("xx2008xx/mv200804.php"))),
             formText({{"mn", gameName},
                       {"mv", clientVersion},
                       {"un", username},
                       {"mc", machineId},
                       {"id", QString::number(idNumber)},
                       {"os", QStringLiteral("3")}}));
}

void networkConnect::requestBlockedInfo(int route, QString username)
{
    beginRequest();
    m_followUpUrl.clear();
    postForm(m_baseUrl.resolved(QUrl(QStringLiteral("login/checkBlocked.php"))),
             formText({{"route", QString::number(route)}, {"un", username}}));
}

void networkConnect::connectToURL(QString url)
{
    beginRequest();
    postForm(QUrl(url), QByteArray());
}

void networkConnect::replyFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply != m_current) {
        qDebug() << "Debug" << "Dropped reply of an abandoned request" << reply->url().toString();
        return;
    }
    m_current = nullptr;

    const bool failed = reply->error() != QNetworkReply::NoError;
    if (!failed) {
        qDebug() << "Debug" << "Return onLogin" << m_followUpUrl;
    } else {
        qDebug() << "Debug" << "Reply error";
        qDebug() << "Debug" << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error());
        qDebug() << "Debug" << reply->errorString();
        qDebug() << "Debug" << reply->readAll();
    }

    if (!m_followUpUrl.isEmpty()) {
        const QString followUp = m_followUpUrl;
        m_followUpUrl.clear();
        // The second half of the same request, not a new one.
        postForm(QUrl(followUp), QByteArray());
        return;
    }

    // An error reply's body was consumed by the log above: it yields no text.
    const QByteArray body = failed ? QByteArray() : reply->readAll();
    const int nul = body.indexOf('\0');
    downloadedText = QString::fromUtf8(nul < 0 ? body : body.left(nul));
    m_lastReplyFailed = failed;
    qDebug() << "Debug" << "downloadedData" << downloadedText;
    busy = false;
    emit requestFinished();
}

void networkConnect::abandonRequest()
{
    m_followUpUrl.clear();
    QNetworkReply* reply = m_current;
    m_current = nullptr;
    if (reply)
        reply->abort();
}

bool networkConnect::waitWhileBusy(int timeoutMs, int sliceMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    const quint64 request = m_requestCount;
    while (busy) {
        const qint64 remaining = deadline.remainingTime();
        if (remaining <= 0) {
            abandonRequest();
            return false;
        }
        // One slice of event processing; it ends early when the reply is in.
        QEventLoop loop;
        QTimer slice;
        slice.setSingleShot(true);
        connect(&slice, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(this, &networkConnect::requestFinished, &loop, &QEventLoop::quit);
        slice.start(int(qMin<qint64>(remaining, sliceMs)));
        if (busy)
            loop.exec();
        if (m_requestCount != request)
            return false;
    }
    return m_requestCount == request;
}
