#pragma once

// Runs the scripted web server (webfixture/webserver.py) on 127.0.0.1 for one
// test and reads back what it received.

#include <QJsonArray>
#include <QList>
#include <QPair>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

class WebFixture
{
public:
    // script: {"routes": {path: reply or [replies]}, "default": reply}.
    explicit WebFixture(const QJsonObject& script, int deadlineSeconds = 60);
    ~WebFixture();

    // Whether the server is up and reported its port.
    bool isRunning() const { return m_port > 0; }
    QUrl baseUrl() const;
    QString url(const QString& path) const;

    // Every request received so far, oldest first.
    QJsonArray requests() const;
    QJsonArray requestsTo(const QString& path) const;

    // The decoded fields of an application/x-www-form-urlencoded body.
    static QList<QPair<QString, QString>> formFields(const QString& body);
    // A file beside the tests.
    static QString fixture(const QString& name);
    // Replies, for scripts.
    static QJsonObject reply(const QString& body, int status = 200);
    static QJsonObject replyFile(const QString& fixtureName);
    static QJsonObject never();

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    int m_port = 0;
};
