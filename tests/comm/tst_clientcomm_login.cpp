// The client role from its start: InitComm connects to the scripted server
// on 127.0.0.1, PollComm drives the handshake and the login, and the
// server's answer to the login reaches the window as the right calls. The
// server checks the login the role sent (nick, password, machine id and
// the fold, which is also the hello word).

#include "buildconfig.h"
#include "peerprocess.h"
#include "recordingclientwindow.h"
#include "testmark.h"
#include "zan_clientcomm.h"

#include <QtTest>

#include <memory>

namespace {

constexpr int kWaitMs = 20000;
constexpr uint32_t kEngineId = 0x77;
constexpr uint32_t kFold = 0x00ABCDEF;

} // namespace

class TestClientCommLogin : public QObject
{
    Q_OBJECT

private:
    PeerProcess* m_peer = nullptr;

    quint16 startPeer(const QString& grants)
    {
        return m_peer->start(QFINDTESTDATA("scripts/client_login.py"),
                             {"grants=" + grants, QString("fold=%1").arg(kFold)}, 30);
    }

private slots:
    void init()
    {
        m_peer = new PeerProcess;
    }

    void cleanup()
    {
        if (QTest::currentTestFailed())
            qWarning("peer said: %s", m_peer->errors().constData());
        delete m_peer;
    }

    void loginAnswerReachesTheWindow_data()
    {
        QTest::addColumn<QString>("grants"); // the flags of each grant the server gives, in order
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<uint32_t>("permissions");

        const QStringList granted{"ReInitializeLobby()", "Set_WindowText(Orvane Games - Hearts 1)",
                                  "RemoveConnectingDialog()"};
        QTest::newRow("granted with the lobby bit")
            << "3" << (QStringList{"ShowConnectingDialog()"} + granted) << 3u;
        QTest::newRow("denied")
            << "0"
            << QStringList{"ShowConnectingDialog()",
                           "Msg_Disconnect(We could not log you into this lobby at this time.,Logging Out)",
                           "RemoveConnectingDialog()"}
            << 0u;
        QTest::newRow("logging out")
            << "2" << QStringList{"ShowConnectingDialog()", "Msg_Disconnect(Bye now,Logging Out)",
                                  "RemoveConnectingDialog()"}
            << 0u;
        // The server asks for a fresh login, which it then grants; the
        // connecting dialog stays up in between.
        QTest::newRow("log in again, then granted")
            << "4,3" << (QStringList{"ShowConnectingDialog()", "Msg_ReInitialize()"} + granted) << 3u;
    }

    void loginAnswerReachesTheWindow()
    {
        QFETCH(QString, grants);
        QFETCH(QStringList, calls);
        QFETCH(uint32_t, permissions);
        const quint16 port = startPeer(grants);
        QVERIFY2(port, m_peer->errors().constData());

        RecordingClientWindow window;
        std::unique_ptr<ZAN_ClientComm> role(new ZAN_ClientComm(&window));
        QCOMPARE(role->InitComm("tester", "secret", kEngineId, "127.0.0.1", port, "00AA11BB22CC", kFold), 0);
        QCOMPARE(window.calls, QStringList{"ShowConnectingDialog()"});

        QTRY_VERIFY_WITH_TIMEOUT((role->PollComm(), window.calls.size() >= calls.size() || !m_peer->running()),
                                 kWaitMs);
        if (permissions) {
            // A call too many would come before the marker's answer.
            const QString answer = sendTestMark(*role, 1);
            QTRY_VERIFY_WITH_TIMEOUT((role->PollComm(), window.calls.filter(answer).size() == 1), kWaitMs);
            while (!window.calls.isEmpty() && window.calls.last().startsWith(answer))
                window.calls.removeLast();
        }
        // A refused login may not send the marker; what the refusal causes
        // happens in the turn that reads it.
        QCOMPARE(window.calls, calls);
        QCOMPARE(role->m_nCurrentPermissions, permissions);
        role.reset();

        QVERIFY(m_peer->finished(kWaitMs));
        QVERIFY2(m_peer->passed(), m_peer->errors().constData());
    }
};

QTEST_GUILESS_MAIN(TestClientCommLogin)
#include "tst_clientcomm_login.moc"
