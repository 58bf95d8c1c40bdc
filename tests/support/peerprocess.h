#pragma once

// The scripted peer (tests/peer) as a child process: started on one script
// with its own codec, on 127.0.0.1 with an ephemeral port it reports, and
// with the JSON record it writes for assertions.

#include "buildconfig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

class PeerProcess
{
public:
    static constexpr int kStartMs = 15000;

    ~PeerProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    // Starts the peer on a script; answers its port, 0 on failure.
    quint16 start(const QString& scriptPath, const QStringList& args = {}, int deadline = 40)
    {
        const QString peerDir = qEnvironmentVariable("ZAN_PEER_DIR");
        const QString python = qEnvironmentVariable("ZAN_PYTHON", "python3");
        if (peerDir.isEmpty() || scriptPath.isEmpty()) {
            m_errors += "ZAN_PEER_DIR names the peer's folder and the script must exist\n";
            return 0;
        }
        QStringList command{peerDir + "/zanpeer_main.py", "--script", scriptPath, "--salt", ZAN_PACKET_SALT,
                            "--deadline", QString::number(deadline), "--record", recordPath()};
        for (const QString& arg : args)
            command << "--arg" << arg;
        m_process.start(python, command);
        if (!m_process.waitForStarted(kStartMs)) {
            m_errors += m_process.errorString().toUtf8();
            return 0;
        }
        QElapsedTimer timer;
        timer.start();
        while (!m_process.canReadLine() && timer.elapsed() < kStartMs && running())
            m_process.waitForReadyRead(100);
        const QByteArray line = m_process.readLine().trimmed();
        return line.startsWith("PORT ") ? quint16(line.mid(5).toUInt()) : 0;
    }

    bool running() const { return m_process.state() != QProcess::NotRunning; }

    // Waits for the script's end while `poll` keeps the client side going.
    bool finished(const std::function<void()>& poll, int ms = 20000)
    {
        QElapsedTimer timer;
        timer.start();
        while (running() && timer.elapsed() < ms) {
            poll();
            m_process.waitForFinished(10);
        }
        return !running();
    }

    // Waits for the script's end with the event loop running.
    bool finished(int ms = 20000)
    {
        return finished([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }, ms);
    }

    // The script ended by itself and every expectation held.
    bool passed()
    {
        m_errors += m_process.readAllStandardError();
        return !running() && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

    // Whether the script has told this line on its output (Peer.tell) by
    // now; reads what it has told so far.
    bool told(const QByteArray& line)
    {
        while (m_process.canReadLine())
            m_told << m_process.readLine().trimmed();
        return m_told.contains(line);
    }

    QByteArray errors()
    {
        m_errors += m_process.readAllStandardError();
        return m_errors;
    }

    QJsonObject record() const
    {
        QFile file(recordPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // The notes of the record with this text, in order.
    QList<QJsonObject> notes(const QString& text) const
    {
        QList<QJsonObject> out;
        const QJsonArray events = record().value("events").toArray();
        for (const QJsonValue& e : events) {
            const QJsonObject o = e.toObject();
            if (o.value("kind").toString() == "note" && o.value("text").toString() == text)
                out.append(o);
        }
        return out;
    }

    QString recordPath() const { return m_dir.filePath("record.json"); }

private:
    QProcess m_process;
    QTemporaryDir m_dir;
    QByteArray m_errors;
    QList<QByteArray> m_told;
};
