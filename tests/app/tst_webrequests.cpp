// Web requests against a scripted local web server: the exact form posts,
// the login's follow-up with its session cookie, reply bodies, errors, late
// and unanswered replies, and picture downloads.

#include "buildconfig.h"
#include "filedownloader.h"
#include "networkconnect.h"
#include "webfixture.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using Fields = QList<QPair<QString, QString>>;
// Registering the type lets QTest carry a Fields column through QVariant, for addColumn and
// QFETCH. The alias is needed because the comma inside QPair<QString, QString> would split the
// macro's argument.
Q_DECLARE_METATYPE(Fields)

namespace {

// formPosts compares the User-Agent header with this text character by character, so a change to
// what the client sends has to be made here as well.
const QString kUserAgent = QStringLiteral("Mozilla/5.0 (X11; U; Linux x86_64; en-US; rv:1.9.1.3) Gecko/20091020 "
                                          "Ubuntu/9.10 (karmic) Firefox/3.5.3 GTB7.0");

// Kept at file scope because a Qt message handler is a plain function and cannot carry state of
// its own. passwordIsNeverLogged empties it before installing the handler.
QStringList g_messages;

// Keeps only the text and drops type and context. It passes nothing on, so messages logged while
// it is installed are not printed.
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_messages.append(text);
}

// Works on its own copy of the reply, so it can wrap a WebFixture::reply() call in place. The
// single cookie still goes into an array.
QJsonObject withCookie(QJsonObject reply, const QString& cookie)
{
    reply.insert(QStringLiteral("set_cookie"), QJsonArray{cookie});
    return reply;
}

QJsonObject delayed(QJsonObject reply, double seconds)
{
    reply.insert(QStringLiteral("delay"), seconds);
    return reply;
}

// The body "partial" makes leaks visible: replyBodies and the stalled download expect no text or
// bytes at all, so a fragment handed to the caller fails the comparison.
QJsonObject withMode(const QString& mode)
{
    return QJsonObject{{"mode", mode}, {"body", "partial"}};
}

// Runs the event loop for a bounded time.
void pumpFor(int ms)
{
    // A nested loop rather than a sleep, so that sockets and timers keep being served and a reply
    // that ought to be ignored gets its chance to do damage.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Searches key by key because HTTP header names ignore case while QJsonObject keys do not. A
// missing header gives a null string, which QCOMPARE treats as equal to an empty one.
QString header(const QJsonObject& request, const QString& name)
{
    const QJsonObject headers = request.value(QStringLiteral("headers")).toObject();
    for (auto it = headers.begin(); it != headers.end(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value().toString();
    }
    return QString();
}

} // namespace

class TestWebRequests : public QObject
{
    Q_OBJECT

private slots:
    // Each row names an operation that formPosts turns into a call, with its arguments as strings.
    // The expected form is given twice: body is the exact encoded text and fields is what it
    // decodes to, so both the escaping and the meaning are pinned.
    void formPosts_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Fields>("fields");

        QTest::newRow("login") << "login" << QStringList{"ann", "secret"} << "/login/login.php"
                               << QByteArray("uname=ann&pword=secret")
                               << Fields{{"uname", "ann"}, {"pword", "secret"}};
        // Every character with a meaning in forms must be escaped: & becomes %26, = becomes %3D
        // and + becomes %2B. The literal %20 turns into %2520 so that it does not decode to a
        // space, and the real space becomes %20, not +.
        QTest::newRow("login, password with form characters")
            << "login" << QStringList{"ann", "a&b=c+d%20e f"} << "/login/login.php"
            << QByteArray("uname=ann&pword=a%26b%3Dc%2Bd%2520e%20f")
            << Fields{{"uname", "ann"}, {"pword", "a&b=c+d%20e f"}};
        // Left unescaped, this name would give the body four fields, with a second pword and an
        // admin. Escaped, it stays one value and the form keeps two.
        QTest::newRow("login, user name cannot add fields")
            << "login" << QStringList{"ann&pword=x&admin=1", "secret"} << "/login/login.php"
            << QByteArray("uname=ann%26pword%3Dx%26admin%3D1&pword=secret")
            << Fields{{"uname", "ann&pword=x&admin=1"}, {"pword", "secret"}};
        // Escaping works on UTF-8 bytes: ë is C3 AB and so becomes %C3%AB, and ä is C3 A4.
        QTest::newRow("login, non-ASCII") << "login" << QStringList{QString::fromUtf8("Zoë"), QString::fromUtf8("pä")}
                                          << "/login/login.php" << QByteArray("uname=Zo%C3%AB&pword=p%C3%A4")
                                          << Fields{{"uname", QString::fromUtf8("Zoë")}, {"pword", QString::fromUtf8("pä")}};
        // The last field, os=3, has no matching argument; the client adds it itself.
        QTest::newRow("login information")
            << "info" << QStringList{"Vodizezo2", "05.04.004", "ann", "a4:83:e7:01:02:03", "4711"}
            << "/xx2008xx/mv200804.php"
            << QByteArray("mn=Vodizezo2&mv=05.04.004&un=ann&mc=a4%3A83%3Ae7%3A01%3A02%3A03&id=4711&os=3")
            << Fields{{"mn", "Vodizezo2"}, {"mv", "05.04.004"}, {"un", "ann"}, {"mc", "a4:83:e7:01:02:03"},
                      {"id", "4711"}, {"os", "3"}};
        // An empty value keeps its key, giving "mc=", and an id of 0 is sent as "0". Neither field
        // is dropped from the form.
        QTest::newRow("login information, empty machine id and id 0")
            << "info" << QStringList{"Friends", "04.01.01", "ann&os=9", "", "0"} << "/xx2008xx/mv200804.php"
            << QByteArray("mn=Friends&mv=04.01.01&un=ann%26os%3D9&mc=&id=0&os=3")
            << Fields{{"mn", "Friends"}, {"mv", "04.01.01"}, {"un", "ann&os=9"}, {"mc", ""}, {"id", "0"}, {"os", "3"}};
        QTest::newRow("blocked check") << "blocked" << QStringList{"2001", "ann"} << "/login/checkBlocked.php"
                                       << QByteArray("route=2001&un=ann") << Fields{{"route", "2001"}, {"un", "ann"}};
        QTest::newRow("plain URL") << "url" << QStringList{"somewhere/page.php?x=1"} << "/somewhere/page.php"
                                   << QByteArray() << Fields{};
    }

    void formPosts()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, arguments);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(Fields, fields);

        // One default reply serves every operation, so a request to a wrong path shows up in the
        // path comparison below.
        WebFixture server(QJsonObject{{"default", WebFixture::reply("answer")}});
        QVERIFY(server.isRunning());
        networkConnect web(nullptr, server.baseUrl());
        // The caller raises busy before making the request, and waitWhileBusy then reports whether
        // the answer came in time.
        web.busy = true;
        if (operation == QLatin1String("login"))
            web.loginConnection(QString(), arguments.at(0), arguments.at(1));
        else if (operation == QLatin1String("info"))
            web.requestInfo(arguments.at(0), arguments.at(1), arguments.at(2), arguments.at(3), arguments.at(4).toInt());
        else if (operation == QLatin1String("blocked"))
            web.requestBlockedInfo(arguments.at(0).toInt(), arguments.at(1));
        else
            web.connectToURL(server.url(arguments.at(0)));
        QVERIFY(web.waitWhileBusy(10000));
        QCOMPARE(web.downloadedText, QStringLiteral("answer"));

        const QJsonArray requests = server.requests();
        // Also shows that a login with an empty first argument makes no follow-up request.
        QCOMPARE(requests.size(), 1);
        const QJsonObject request = requests.at(0).toObject();
        QCOMPARE(request.value("method").toString(), QStringLiteral("POST"));
        QCOMPARE(request.value("path").toString(), path);
        QCOMPARE(request.value("body").toString().toLatin1(), body);
        QCOMPARE(WebFixture::formFields(request.value("body").toString()), fields);
        QCOMPARE(header(request, "Referer"), QStringLiteral("Mobile App"));
        QCOMPARE(header(request, "User-Agent"), kUserAgent);
        QCOMPARE(header(request, "Content-Type"), QStringLiteral("application/x-www-form-urlencoded"));
        // The recorded path comes without its query, so the "?x=1" of the plain URL row has to be
        // checked separately.
        if (operation == QLatin1String("url"))
            QCOMPARE(request.value("query").toString(), QStringLiteral("x=1"));
    }

    void loginFollowUp_data()
    {
        QTest::addColumn<int>("loginStatus");
        QTest::newRow("login accepted") << 200;
        QTest::newRow("login refused with an error still fetches the follow-up") << 500;
    }

    void loginFollowUp()
    {
        QFETCH(int, loginStatus);
        // The Path=/ attribute matters: without it a cookie set by /login/login.php would by
        // default apply to /login only and would not be sent to /xx2008xx/.
        WebFixture server(QJsonObject{
            {"routes",
             QJsonObject{{"/login/login.php", withCookie(WebFixture::reply("welcome", loginStatus), "PHPSESSID=s3ss10n; Path=/")},
                         {"/xx2008xx/mlisting.php", WebFixture::reply("the listing")}}}});
        QVERIFY(server.isRunning());
        networkConnect web(nullptr, server.baseUrl());
        web.busy = true;
        web.downloadedText.clear();
        web.loginConnection(server.url("xx2008xx/mlisting.php?ss=7"), "ann", "secret");
        QVERIFY(web.waitWhileBusy(10000));
        QCOMPARE(web.busy, false);
        // The caller sees the follow-up's text, not "welcome". The failure flag also belongs to
        // the last reply, so it is false even in the row where the login got a 500.
        QCOMPARE(web.downloadedText, QStringLiteral("the listing"));
        QCOMPARE(web.lastReplyFailed(), false);

        const QJsonArray requests = server.requests();
        QCOMPARE(requests.size(), 2);
        const QJsonObject login = requests.at(0).toObject();
        const QJsonObject followUp = requests.at(1).toObject();
        QCOMPARE(login.value("path").toString(), QStringLiteral("/login/login.php"));
        QCOMPARE(followUp.value("method").toString(), QStringLiteral("POST"));
        QCOMPARE(followUp.value("path").toString(), QStringLiteral("/xx2008xx/mlisting.php"));
        QCOMPARE(followUp.value("query").toString(), QStringLiteral("ss=7"));
        // The follow-up is a POST with nothing in it, so the name and password are not sent a
        // second time.
        QCOMPARE(followUp.value("body").toString(), QString());
        QCOMPARE(header(followUp, "Referer"), QStringLiteral("Mobile App"));
        QCOMPARE(followUp.value("cookies").toObject().value("PHPSESSID").toString(), QStringLiteral("s3ss10n"));
        // The login went out without cookies, which proves that the one in the follow-up came from
        // the login's reply.
        QVERIFY(login.value("cookies").toObject().isEmpty());
    }

    void replyBodies_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("failed");

        QTest::newRow("text") << WebFixture::reply("current|about") << "current|about" << false;
        QTest::newRow("utf-8") << WebFixture::reply(QString::fromUtf8("Zoë|€")) << QString::fromUtf8("Zoë|€") << false;
        // The bytes 61 62 00 63 are "ab", a NUL and "c"; the text ends before the NUL.
        QTest::newRow("cut at NUL") << QJsonObject{{"body_hex", "61620063"}} << "ab" << false;
        // An empty page and a failed request both leave empty text. Only lastReplyFailed() tells
        // them apart, which is why each row states it.
        QTest::newRow("empty") << WebFixture::reply("") << "" << false;
        QTest::newRow("not found") << WebFixture::reply("no such page", 404) << "" << true;
        QTest::newRow("server error") << WebFixture::reply("oops", 500) << "" << true;
        QTest::newRow("not HTTP") << withMode("malformed") << "" << true;
        QTest::newRow("closed without a word") << withMode("close") << "" << true;
        QTest::newRow("truncated body") << withMode("truncated") << "" << true;
    }

    void replyBodies()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, text);
        QFETCH(bool, failed);

        WebFixture server(QJsonObject{{"default", reply}});
        QVERIFY(server.isRunning());
        networkConnect web(nullptr, server.baseUrl());
        web.busy = true;
        // Old text put here on purpose: the rows that expect an empty result pass only if a failed
        // or empty reply clears it.
        web.downloadedText = QStringLiteral("stale");
        web.requestBlockedInfo(2001, "ann");
        QVERIFY(web.waitWhileBusy(10000));
        QCOMPARE(web.downloadedText, text);
        QCOMPARE(web.lastReplyFailed(), failed);
    }

    void unansweredRequestTimesOut()
    {
        WebFixture server(QJsonObject{{"default", WebFixture::never()}});
        QVERIFY(server.isRunning());
        networkConnect web(nullptr, server.baseUrl());
        web.busy = true;
        QElapsedTimer clock;
        clock.start();
        web.requestInfo("Vodizezo2", "05.04.004", "ann", "", 0);
        // False means the wait ended without an answer. The clock checks below show that it
        // neither gave up before its 400 ms nor hung; the upper bound is loose to allow for slow
        // machines.
        QCOMPARE(web.waitWhileBusy(400, 100), false);
        QVERIFY(clock.elapsed() >= 400);
        QVERIFY(clock.elapsed() < 10000);
        QCOMPARE(web.downloadedText, QString());
    }

    // The reply to a request given up at its deadline must never be taken
    // for the answer to the request made after it.
    void lateReplyIsDiscarded()
    {
        // The first reply is due at 1.0 s but its wait ends at about 0.3 s. The second request,
        // made then, is not answered before about 1.8 s, so the late reply turns up in the middle
        // of the second wait.
        WebFixture server(QJsonObject{
            {"routes", QJsonObject{{"/login/checkBlocked.php", delayed(WebFixture::reply("late blocked answer"), 1.0)},
                                   {"/xx2008xx/mv200804.php", delayed(WebFixture::reply("current|info"), 1.5)}}}});
        QVERIFY(server.isRunning());
        networkConnect web(nullptr, server.baseUrl());
        // Attached before the first request, so a signal for the discarded reply would be counted
        // too. The expected total of 1 belongs to the second request alone.
        QSignalSpy finished(&web, &networkConnect::requestFinished);

        web.busy = true;
        web.requestBlockedInfo(2001, "ann");
        QCOMPARE(web.waitWhileBusy(300, 100), false);

        web.busy = true;
        web.downloadedText.clear();
        web.requestInfo("Vodizezo2", "05.04.004", "ann", "", 0);
        QVERIFY(web.waitWhileBusy(10000));
        QCOMPARE(web.downloadedText, QStringLiteral("current|info"));
        QCOMPARE(finished.count(), 1);
        pumpFor(300);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(web.downloadedText, QStringLiteral("current|info"));
    }

    // A new request made while a login waits for its reply replaces it: the
    // login's reply neither answers the new request nor fetches its follow-up.
    void newRequestReplacesPendingLogin()
    {
        // The login's reply is due at 0.5 s and the other at 1.0 s, so the replaced login would
        // answer first if it were still listened to.
        WebFixture server(QJsonObject{
            {"routes", QJsonObject{{"/login/login.php", delayed(WebFixture::reply("login answer"), 0.5)},
                                   {"/xx2008xx/mlisting.php", WebFixture::reply("listing")},
                                   {"/xx2008xx/mv200804.php", delayed(WebFixture::reply("current|info"), 1.0)}}}});
        QVERIFY(server.isRunning());
        networkConnect web(nullptr, server.baseUrl());
        web.busy = true;
        web.loginConnection(server.url("xx2008xx/mlisting.php"), "ann", "secret");
        web.requestInfo("Vodizezo2", "05.04.004", "ann", "", 0);
        QVERIFY(web.waitWhileBusy(10000));
        QCOMPARE(web.downloadedText, QStringLiteral("current|info"));
        // Leaves time for a wrongly started follow-up to reach the server before its requests are
        // counted.
        pumpFor(200);
        QCOMPARE(server.requestsTo("/xx2008xx/mlisting.php").size(), 0);
    }

    // The event loop runs user input while a request waits; a request made
    // from there replaces the waiting one. Each wait must end with its own
    // outcome: the inner one with its answer, the outer one given up, never
    // holding the inner one's answer as its own.
    void requestMadeDuringAWaitReplacesIt()
    {
        // The login is held back for 1.0 s while the blocked check is answered at once, so the
        // request made at 200 ms finishes long before the login's reply is due.
        WebFixture server(QJsonObject{
            {"routes", QJsonObject{{"/login/login.php", delayed(WebFixture::reply("login answer"), 1.0)},
                                   {"/xx2008xx/mlisting.php", WebFixture::reply("the listing")},
                                   {"/login/checkBlocked.php", WebFixture::reply("blocked")}}}});
        QVERIFY(server.isRunning());
        networkConnect web(nullptr, server.baseUrl());

        bool innerAnswered = false;
        QString innerText;
        // This fires inside the outer waitWhileBusy below, once that runs the event loop. The
        // inner wait therefore sits on top of the outer one, which cannot return first, and the
        // captured locals are still alive.
        QTimer::singleShot(200, &web, [&] {
            web.busy = true;
            web.downloadedText.clear();
            web.requestBlockedInfo(2001, "ann");
            innerAnswered = web.waitWhileBusy(10000, 100);
            innerText = web.downloadedText;
        });

        web.busy = true;
        web.downloadedText.clear();
        web.loginConnection(server.url("xx2008xx/mlisting.php"), "ann", "secret");
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(web.waitWhileBusy(10000, 100), false);
        // Tells the two reasons for a false result apart: an outer wait that merely ran out would
        // have taken the full 10000 ms.
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY(innerAnswered);
        QCOMPARE(innerText, QStringLiteral("blocked"));

        // The replaced login neither answers later nor fetches its follow-up.
        pumpFor(1500);
        // The login's reply was due 1.0 s after its request, so the 1500 ms spent above cover the
        // moment it would have arrived.
        QCOMPARE(web.downloadedText, QStringLiteral("blocked"));
        QCOMPARE(web.busy, false);
        QCOMPARE(server.requestsTo("/xx2008xx/mlisting.php").size(), 0);
    }

    void storedCredentials()
    {
        // No request is made in this test, so nothing needs to listen at this address.
        networkConnect web(nullptr, QUrl("http://127.0.0.1:9/"));
        QCOMPARE(web.busy, false);
        QCOMPARE(web.autologin(), false);
        web.updateUsername("ann");
        web.updatePassword("secret");
        web.updateAutoLogin(true);
        QCOMPARE(web.username(), QStringLiteral("ann"));
        QCOMPARE(web.password(), QStringLiteral("secret"));
        QCOMPARE(web.autologin(), true);
        // The web server this program is built for, as the build names it.
        QCOMPARE(networkConnect::defaultBaseUrl().toString(), QStringLiteral(ZAN_SITE_WEB_URL));
    }

    void passwordIsNeverLogged()
    {
        // Contains & and = so that its encoded form, Zq9%26unlikely%3Dsecret, differs from the
        // plain one. Both forms are searched for below.
        const QString password = QStringLiteral("Zq9&unlikely=secret");
        // The 403 takes the login through its error handling, and the follow-up is fetched as
        // well, so the messages of both steps are captured.
        WebFixture server(QJsonObject{{"routes", QJsonObject{{"/login/login.php", WebFixture::reply("", 403)},
                                                             {"/xx2008xx/mlisting.php", WebFixture::reply("listing")}}}});
        QVERIFY(server.isRunning());
        networkConnect web(nullptr, server.baseUrl());
        g_messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        web.busy = true;
        web.loginConnection(server.url("xx2008xx/mlisting.php"), "ann", password);
        const bool answered = web.waitWhileBusy(10000);
        // Restored before any check is made, because a failing QVERIFY returns from the function
        // at once and would leave the capturing handler installed.
        qInstallMessageHandler(previous);
        QVERIFY(answered);
        // Guards against an empty success: had nothing been captured, the loop below would pass
        // without looking at a single line. The match is on a whole message, not a part of one.
        QVERIFY(g_messages.contains(QStringLiteral("Post request")));
        const QByteArray encoded = QUrl::toPercentEncoding(password);
        for (const QString& line : qAsConst(g_messages)) {
            QVERIFY2(!line.contains(password), qPrintable(line));
            QVERIFY2(!line.contains(QString::fromLatin1(encoded)), qPrintable(line));
        }
    }

    void download_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QByteArray>("bytes");

        // The trailing zero bytes must survive, unlike in the text replies, which end at the first
        // NUL.
        QTest::newRow("picture") << QJsonObject{{"body_hex", "89504e470d0a1a0a0000"}}
                                 << QByteArray::fromHex("89504e470d0a1a0a0000");
        // Differs from networkConnect, where a 404 leaves empty text: here the body of the error
        // page is handed over as data, and code using it must not assume it holds a picture.
        QTest::newRow("error page kept as it came") << WebFixture::reply("missing", 404) << QByteArray("missing");
        QTest::newRow("empty") << WebFixture::reply("") << QByteArray();
    }

    void download()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QByteArray, bytes);
        WebFixture server(QJsonObject{{"default", reply}});
        QVERIFY(server.isRunning());

        // Constructing the object starts the download; there is no separate start call. It cannot
        // be done yet on the next line, as the reply is only handled once the event loop runs,
        // which QTRY_VERIFY_WITH_TIMEOUT does.
        FileDownloader downloader(QUrl(server.url("res/cards/12.png")), nullptr, 10000);
        QCOMPARE(downloader.done(), false);
        QTRY_VERIFY_WITH_TIMEOUT(downloader.done(), 10000);
        QCOMPARE(downloader.downloadedData(), bytes);
        QCOMPARE(downloader.timedOut(), false);

        const QJsonArray requests = server.requests();
        QCOMPARE(requests.size(), 1);
        const QJsonObject request = requests.at(0).toObject();
        QCOMPARE(request.value("method").toString(), QStringLiteral("GET"));
        QCOMPARE(request.value("path").toString(), QStringLiteral("/res/cards/12.png"));
        QCOMPARE(header(request, "Referer"), QString());
    }

    void downloadThatNeverAnswersEnds()
    {
        WebFixture server(QJsonObject{{"default", QJsonObject{{"mode", "never"}}}});
        QVERIFY(server.isRunning());
        QElapsedTimer clock;
        clock.start();
        FileDownloader downloader(QUrl(server.url("res/never.png")), nullptr, 500);
        // Connecting after construction loses nothing, since the deadline can only pass while the
        // event loop runs.
        QSignalSpy ended(&downloader, &FileDownloader::downloaded);
        QTRY_VERIFY_WITH_TIMEOUT(downloader.done(), 5000);
        // Slightly under the 500 ms deadline, because Qt's coarse timers may fire up to 5% early,
        // here at 475 ms.
        QVERIFY(clock.elapsed() >= 450);
        QVERIFY(downloader.timedOut());
        QCOMPARE(downloader.downloadedData(), QByteArray());
        // The downloaded signal is sent on a timeout too, and exactly once, so a receiver has to
        // ask timedOut() to know how the download ended.
        QCOMPARE(ended.count(), 1);
    }

    void downloadCutOffByDeadlineKeepsNoBytes()
    {
        // Headers and part of the picture arrive, then the rest never does.
        WebFixture server(QJsonObject{{"default", withMode("stall")}});
        QVERIFY(server.isRunning());
        FileDownloader downloader(QUrl(server.url("res/half.png")), nullptr, 700);
        QTRY_VERIFY_WITH_TIMEOUT(downloader.done(), 5000);
        QVERIFY(downloader.timedOut());
        // Bytes that did arrive are dropped at the deadline, so a caller cannot mistake half a
        // picture for a whole one.
        QCOMPARE(downloader.downloadedData(), QByteArray());
    }
};

// Runs with a QCoreApplication only: the tests need an event loop for network and timers, but no
// display.
QTEST_GUILESS_MAIN(TestWebRequests)
#include "tst_webrequests.moc"
