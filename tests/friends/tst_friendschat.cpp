// Private chat between two friends windows logged in to the scripted
// friends server (tests/friends/scripts/friends_chat.py), each with the real
// main window of the program (qml/main.qml and its chat pages) as its QML
// root: lines arrive rendered on the right pages, the chat turns into a
// conference, a third member joins, speaks and leaves, each sees the
// other's new status, and closing a page sends nothing.

#include "networkconnect.h"
#include "peerprocess.h"
#include "qmlharness.h"
#include "webfixture.h"
#include "zan_friendscomm.h"
#include "zan_settings.h"
#include "zanmobilefriends.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

constexpr int kWaitMs = 30000;
constexpr uint32_t kAnn = 0x101;
constexpr uint32_t kBob = 0x102;
constexpr uint32_t kConference = 0x7001;

// The chat page of the key on a member's main window, or null.
QQuickItem* chatPage(const QmlShell& shell, int id1, int id2)
{
    for (int i = 0; i < shell.pageCount(); ++i) {
        QQuickItem* page = shell.pageAt(i);
        if (page && page->property("windowType").toString() == QLatin1String("Chat")
            && page->property("chatID1").toInt() == id1 && page->property("chatID2").toInt() == id2)
            return page;
    }
    return nullptr;
}

int chatPageCount(const QmlShell& shell)
{
    int count = 0;
    for (int i = 0; i < shell.pageCount(); ++i) {
        QQuickItem* page = shell.pageAt(i);
        if (page && page->property("windowType").toString() == QLatin1String("Chat"))
            ++count;
    }
    return count;
}

// The page's members as it lists them: "name:userid:status:icon".
QStringList participants(QQuickItem* page)
{
    QStringList out;
    QVariant count;
    QMetaObject::invokeMethod(page, "participantCount", Q_RETURN_ARG(QVariant, count));
    for (int i = 0; i < count.toInt(); ++i) {
        QVariant one;
        QMetaObject::invokeMethod(page, "participantAt", Q_RETURN_ARG(QVariant, one), Q_ARG(QVariant, i));
        out << one.toString();
    }
    return out;
}

// The page's lines: each is added after a line break of its own, and each
// rendered line ends with "<br />" and its own line break.
QStringList chatLines(QQuickItem* page)
{
    const QString body = page->property("bodyTextText").toString();
    if (body.isEmpty())
        return {};
    return body.mid(1).split(QRegularExpression(QStringLiteral("(?<=<br />\n)\n")));
}

int lineCount(const QmlShell& shell, int id1, int id2)
{
    QQuickItem* page = chatPage(shell, id1, id2);
    return page ? chatLines(page).size() : -1;
}

// Presses OK in the next login dialog with the given name.
class DialogAnswer : public QObject
{
public:
    explicit DialogAnswer(QString name)
    {
        connect(&m_timer, &QTimer::timeout, this, [this, name] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != "myDialog")
                return;
            m_timer.stop();
            dialog->findChild<QLineEdit*>("loginUsername")->setText(name);
            dialog->findChild<QLineEdit*>("loginPassword")->setText("secret");
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        m_timer.start(20);
    }

private:
    QTimer m_timer;
};

// A time stamp of the time-only kind: "[hh:mm:ss AP " and the zone letters.
const QRegularExpression kTimeStamp(QStringLiteral("\\[\\d\\d:\\d\\d:\\d\\d [AP]M [A-Z]+\\]"));

} // namespace

class TestFriendsChat : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_store;

    // The member's window on the real main window, loaded with the window
    // as its friends object, as start-up gives it to the pages.
    void setUpMember(ZANMobileFriends& window, QmlShell& shell, quint16 port, const QUrl& web, QStringList* sounds)
    {
        shell.moreContext.insert(QStringLiteral("qmlFriends"), &window);
        QVERIFY(shell.load(true, QSet<QString>{QStringLiteral("chatScreen.qml")}));
        window.setQMLInterface(shell.root());
        window.setServerEndpoint("127.0.0.1", port);
        window.setWebBaseUrl(web);
        window.loadIconMacroList();
        // Emoticons as pictures, time stamps, the sender's colours.
        window.chatOptions = 0x10 | 0x200 | 0x400;
        window.setSoundPlayer([sounds](const QUrl& url) { *sounds << url.toString(); });
    }

private slots:
    void initTestCase()
    {
        QmlShell::useSoftwareRendering();
        QVERIFY(m_store.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_store.path());
        settings.setSaveUserOption(true);
    }

    void twoMembersChatPrivatelyAndInAConference()
    {
        const QString first = QStringLiteral("hello :) Bob");
        const QString second = QStringLiteral("<b>hi</b> <img src=\"evil.png\">");
        const QString third = QStringLiteral("all three ;)");
        PeerProcess peer;
        const quint16 port = peer.start(QFINDTESTDATA("scripts/friends_chat.py"),
                                        {"first=" + first, "second=" + second, "third=" + third}, 150);
        QVERIFY2(port, peer.errors().constData());
        // When a wait for the client fails, what the scripted server said.
        struct PeerReport
        {
            PeerProcess& peer;
            ~PeerReport()
            {
                if (QTest::currentTestFailed() && peer.finished(5000))
                    qWarning("peer: %s", peer.errors().constData());
            }
        } report{peer};
        WebFixture web(QJsonObject{
            {"routes", QJsonObject{{"/xx2008xx/mv200804.php", WebFixture::reply("okay|1")}}}});
        QVERIFY(web.isRunning());

        ZANMobileFriends ann;
        ZANMobileFriends bob;
        QmlShell annShell;
        QmlShell bobShell;
        QStringList annSounds;
        QStringList bobSounds;
        // The windows forget the pages before the pages go, as at the
        // program's end.
        struct RootsCleared
        {
            ZANMobileFriends& ann;
            ZANMobileFriends& bob;
            ~RootsCleared()
            {
                ann.setQMLInterface(nullptr);
                bob.setQMLInterface(nullptr);
            }
        } cleared{ann, bob};
        setUpMember(ann, annShell, port, web.baseUrl(), &annSounds);
        setUpMember(bob, bobShell, port, web.baseUrl(), &bobSounds);
        if (QTest::currentTestFailed())
            return;
        {
            DialogAnswer answer("ann");
            QCOMPARE(ann.loginToFriendsServer(), QString("okay"));
        }
        {
            DialogAnswer answer("bob");
            QCOMPARE(bob.loginToFriendsServer(), QString("okay"));
        }
        QVERIFY(ann.isLoggedIn());
        QVERIFY(bob.isLoggedIn());
        // The member's name, as the rooms page takes it after a login.
        annShell.root()->setProperty("friendsUsername", ann.getUsername());
        bobShell.root()->setProperty("friendsUsername", bob.getUsername());
        // Each has the other two as friends and is online.
        QTRY_COMPARE_WITH_TIMEOUT(ann.friendsModel.getFriendsPlayerCount(), 2, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(bob.friendsModel.getFriendsPlayerCount(), 2, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(annShell.prop("onlineStatus").toString(), QString("Online"), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(bobShell.prop("onlineStatus").toString(), QString("Online"), kWaitMs);

        // 0. Ann asks to talk to Bob; the server's grant opens her page.
        ann.friendsComm()->Snd_Ask2Talk2Nick("Bob");
        QTRY_COMPARE_WITH_TIMEOUT(lineCount(annShell, int(kBob), 0), 0, kWaitMs);
        QCOMPARE(participants(chatPage(annShell, int(kBob), 0)), (QStringList{"Ann:257:16:0", "Bob:258:16:12"}));

        // 1. Ann's line reaches Bob's page keyed by Ann, and comes back to
        // Ann's page keyed by Bob; sending shows nothing by itself.
        ann.sendChat(first, int(kBob), 0);
        QCOMPARE(lineCount(annShell, int(kBob), 0), 0);
        QTRY_COMPARE_WITH_TIMEOUT(lineCount(bobShell, int(kAnn), 0), 1, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(lineCount(annShell, int(kBob), 0), 1, kWaitMs);
        const QString atBob = chatLines(chatPage(bobShell, int(kAnn), 0)).at(0);
        QVERIFY2(atBob.contains("<b>Ann</b>></span> "), qPrintable(atBob));
        QVERIFY2(atBob.contains("hello <img src=\"qrc:/10001.png\" width=\"24\" /> Bob</span><br />\n"),
                 qPrintable(atBob));
        QVERIFY2(kTimeStamp.match(atBob).hasMatch(), qPrintable(atBob));
        QVERIFY2(atBob.contains("<img src=\"qrc:/11.png\" width=\"24\">"), qPrintable(atBob));
        // A page made by a line lists the sender by his plain name; a
        // one-to-one line rings once, and asks for the sender's status,
        // which the page shows once it is answered.
        QCOMPARE(bobSounds, QStringList{"qrc:/sounds/echobel2.mp3"});
        QTRY_COMPARE_WITH_TIMEOUT(participants(chatPage(bobShell, int(kAnn), 0)),
                                  (QStringList{"Bob:258:16:0", "Ann:257:16:11"}), kWaitMs);

        // 2. A line with markup arrives as text, and loads nothing.
        bob.sendChat(second, int(kAnn), 0);
        QTRY_COMPARE_WITH_TIMEOUT(lineCount(annShell, int(kBob), 0), 2, kWaitMs);
        const QString marked = chatLines(chatPage(annShell, int(kBob), 0)).at(1);
        QVERIFY2(marked.contains("&lt;b&gt;hi&lt;/b&gt; &lt;img src=\"evil.png\"&gt;</span>"),
                 qPrintable(marked));
        QVERIFY2(!marked.contains("<img src=\"evil"), qPrintable(marked));
        QTRY_COMPARE_WITH_TIMEOUT(lineCount(bobShell, int(kAnn), 0), 2, kWaitMs);
        // Tells the server to go on.
        ann.setMyStatus("Online");

        // 3. The chat becomes the conference on both pages, keeping its
        // lines, and Cy's join shows.
        QTRY_VERIFY_WITH_TIMEOUT(chatPage(annShell, int(kConference), 4) && chatPage(bobShell, int(kConference), 4),
                                 kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(lineCount(annShell, int(kConference), 4), 3, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(lineCount(bobShell, int(kConference), 4), 3, kWaitMs);
        QCOMPARE(chatPageCount(annShell), 1);
        QCOMPARE(chatPageCount(bobShell), 1);
        QQuickItem* annConference = chatPage(annShell, int(kConference), 4);
        // The page's one pass over its neighbours puts Bob before Ann. Cy
        // joins with no status and the page asks for his; the server's
        // answer (online) may come in the same poll as his join or later.
        QTRY_COMPARE_WITH_TIMEOUT(participants(annConference),
                                  (QStringList{"Bob:258:16:12", "Ann:257:16:0", "Cy:259:16:65531"}), kWaitMs);
        const QString joined = chatLines(annConference).at(2);
        // The joining member's picture is read signed: 65531 shows as 5, in blue.
        QVERIFY2(joined.contains("color:#0000ff;"), qPrintable(joined));
        QVERIFY2(joined.endsWith("<img src=\"qrc:/5.png\" width=\"24\"><b>Cy</b> has joined the "
                                 "conversation</span><br />\n"),
                 qPrintable(joined));

        // 4. Conference lines reach both pages, from a member and from Cy.
        annSounds.clear();
        // Cy's leave follows at once (5.).
        ann.sendChat(third, int(kConference), 4);
        QTRY_COMPARE_WITH_TIMEOUT(lineCount(annShell, int(kConference), 4), 5, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(lineCount(bobShell, int(kConference), 4), 5, kWaitMs);
        for (QmlShell* shell : {&annShell, &bobShell}) {
            const QStringList lines = chatLines(chatPage(*shell, int(kConference), 4));
            QVERIFY2(lines.at(3).contains("<b>Ann</b>></span> ") &&
                         lines.at(3).contains("all three <img src=\"qrc:/10019.png\" width=\"24\" /></span>"),
                     qPrintable(lines.at(3)));
            // Cy's own colour, since senders' colours are shown.
            QVERIFY2(lines.at(4).contains("<b>Cy</b>></span> ") && lines.at(4).contains("color:#ff0000;") &&
                         lines.at(4).contains("Cy here</span>"),
                     qPrintable(lines.at(4)));
        }
        // A conference line rings the notification, replaced by the bell.
        QCOMPARE(annSounds.mid(0, 2), (QStringList{"qrc:/sounds/notify.mp3", "qrc:/sounds/echobel2.mp3"}));

        // 5. Cy leaves: both pages lose him, and write no line of it.
        for (QmlShell* shell : {&annShell, &bobShell}) {
            QTRY_COMPARE_WITH_TIMEOUT(participants(chatPage(*shell, int(kConference), 4)).size(), 2, kWaitMs);
            QCOMPARE(lineCount(*shell, int(kConference), 4), 5);
        }
        QCOMPARE(participants(chatPage(bobShell, int(kConference), 4)), (QStringList{"Bob:258:16:0", "Ann:257:16:11"}));
        QCOMPARE(participants(chatPage(annShell, int(kConference), 4)), (QStringList{"Bob:258:16:12", "Ann:257:16:0"}));

        // 6. Both say busy; the server tells each the other's new status,
        // which each page shows.
        ann.setMyStatus("Busy");
        bob.setMyStatus("Busy");
        QTRY_VERIFY_WITH_TIMEOUT(participants(chatPage(annShell, int(kConference), 4)).contains("Bob:258:17:12") &&
                                     participants(chatPage(bobShell, int(kConference), 4)).contains("Ann:257:17:11"),
                                 kWaitMs);

        // "Exit" on Ann's page: the page goes, the server hears nothing
        // (the script fails on any packet), and Bob's page stays.
        QObject* exit = chatPage(annShell, int(kConference), 4)->findChild<QObject*>(QStringLiteral("menuExit"));
        QVERIFY(exit);
        QVERIFY(QMetaObject::invokeMethod(exit, "triggered"));
        QCOMPARE(chatPageCount(annShell), 0);
        QCOMPARE(chatPageCount(bobShell), 1);

        ann.logout();
        bob.logout();
        QVERIFY(peer.finished(kWaitMs));
        QVERIFY2(peer.passed(), peer.errors().constData());
        QCOMPARE(peer.notes("relayed").size(), 2);
        QCOMPARE(peer.notes("closed").size(), 1);
    }
};

QTEST_MAIN(TestFriendsChat)
#include "tst_friendschat.moc"
