/*
 * Starts a Python child process that answers from a JSON script, and exchanges data with it
 * through files in a temporary folder. The constructor writes the script, launches the server and
 * waits for its port on standard output. If a step fails the port stays 0, so check isRunning()
 * before using an address. Requests are read afresh from the record file on each call. The static
 * helpers build script entries and decode form bodies without a server.
 */
#include "webfixture.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QUrlQuery>

namespace {

QString testsFolder()
{
    return qEnvironmentVariable("ZAN_APP_FIXTURES");
}

} // namespace

WebFixture::WebFixture(const QJsonObject& script, int deadlineSeconds)
{
    const QString scriptPath = m_dir.filePath(QStringLiteral("script.json"));
    QFile scriptFile(scriptPath);
    if (!scriptFile.open(QIODevice::WriteOnly))
        return;
    scriptFile.write(QJsonDocument(script).toJson());
    // Closing flushes the script to disk before the child process opens it.
    scriptFile.close();

    const QString python = qEnvironmentVariable("ZAN_PYTHON", QStringLiteral("python3"));
    m_server.setProgram(python);
    m_server.setArguments({testsFolder() + QStringLiteral("/webfixture/webserver.py"), QStringLiteral("--script"),
                           scriptPath, QStringLiteral("--record"), m_dir.filePath(QStringLiteral("record.json")),
                           QStringLiteral("--deadline"), QString::number(deadlineSeconds)});
    // Python's errors go to the test's own error output, which leaves standard output for the port
    // line.
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start();
    // Both bounds lie far above what a busy machine needs to start Python:
    // each wait ends as soon as what it waits for has come.
    if (!m_server.waitForStarted(60000))
        return;
    // The first line is "PORT n"; the server is listening by then.
    const QDeadlineTimer deadline(60000);
    // A read may bring just part of a line, so the loop goes on until a whole one is there, the
    // time is up or the wait fails.
    while (!m_server.canReadLine() && !deadline.hasExpired()
           && m_server.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
    }
    const QByteArray line = m_server.readLine().trimmed();
    if (line.startsWith("PORT "))
        m_port = line.mid(5).toInt();
}

WebFixture::~WebFixture()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    // Gives the server five seconds to end by itself before it is killed.
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

QUrl WebFixture::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port));
}

QString WebFixture::url(const QString& path) const
{
    return baseUrl().resolved(QUrl(path)).toString();
}

QJsonArray WebFixture::requests() const
{
    QFile record(m_dir.filePath(QStringLiteral("record.json")));
    if (!record.open(QIODevice::ReadOnly))
        return {};
    // A record that does not parse gives an empty array, just like a missing one.
    return QJsonDocument::fromJson(record.readAll()).array();
}

QJsonArray WebFixture::requestsTo(const QString& path) const
{
    QJsonArray matching;
    for (const QJsonValue& request : requests()) {
        if (request.toObject().value(QStringLiteral("path")).toString() == path)
            matching.append(request);
    }
    return matching;
}

QList<QPair<QString, QString>> WebFixture::formFields(const QString& body)
{
    QList<QPair<QString, QString>> fields;
    if (body.isEmpty())
        return fields;
    for (const QString& pair : body.split(QLatin1Char('&'))) {
        // The first "=" divides the pair, so "a=b=c" gives the value "b=c", and a pair without one
        // gets an empty value.
        const int equals = pair.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? pair : pair.left(equals);
        QString value = equals < 0 ? QString() : pair.mid(equals + 1);
        // Must come before the percent decoding, so that an encoded plus survives: "a+b%2Bc"
        // becomes "a b+c".
        value.replace(QLatin1Char('+'), QLatin1Char(' '));
        fields.append({QUrl::fromPercentEncoding(name.toLatin1()), QUrl::fromPercentEncoding(value.toLatin1())});
    }
    return fields;
}

QString WebFixture::fixture(const QString& name)
{
    return testsFolder() + QStringLiteral("/fixtures/") + name;
}

QJsonObject WebFixture::reply(const QString& body, int status)
{
    return QJsonObject{{"status", status}, {"body", body}};
}

QJsonObject WebFixture::replyFile(const QString& fixtureName)
{
    return QJsonObject{{"status", 200}, {"body_file", fixture(fixtureName)}};
}

QJsonObject WebFixture::never()
{
    return QJsonObject{{"mode", "never"}};
}
