// Private chat between two friends windows logged in to the scripted
// friends server (tests/friends/scripts/friends_chat.py), each with a
// stand-in for the QML main page that keeps chat pages as the page does:
// lines arrive rendered on the right pages, the chat turns into a
// conference, a third member joins, speaks and leaves, and closing a page
// sends nothing.

#include "networkconnect.h"
#include "peerprocess.h"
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

// One chat page as the main page keeps it.
struct Page
{
    int id1 = 0;
    int id2 = 0;
    QStringList participants; // "name:userid:icon"
    QStringList lines;
};

// Stands in for the QML main page: the chat-page functions with the main
// page's rules (one page per key found by key; addChat makes a page when
// none has the key and answers whether it did; changeChatType re-keys the
// first page of the key and answers true when there was none).
class ChatRoot : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString onlineStatus MEMBER onlineStatus)
    Q_PROPERTY(QString broadcastMessageToSend MEMBER broadcastMessageToSend)

public:
    Page* find(int id1, int id2)
    {
        for (Page& page : pages) {
            if (page.id1 == id1 && page.id2 == id2)
                return &page;
        }
        return nullptr;
    }

    static QString participant(const QVariant& name, const QVariant& values)
    {
        const QVariantList v = values.toList();
        return QString("%1:%2:%3").arg(name.toString(), v.value(0).toString(), v.value(3).toString());
    }

    Q_INVOKABLE void createChatObject(QVariant name, QVariant id1, QVariant id2, QVariant values, QVariant own)
    {
        Page page;
        page.id1 = id1.toInt();
        page.id2 = id2.toInt();
        page.participants << participant(own.toList().value(0).toUInt() == ownId ? ownName : "?", own)
                          << participant(name, values);
        pages << page;
    }

    Q_INVOKABLE QVariant addChat(QVariant name, QVariant id1, QVariant id2, QVariant values, QVariant own,
                                 QVariant line)
    {
        if (Page* page = find(id1.toInt(), id2.toInt())) {
            page->lines << line.toString();
            return false;
        }
        createChatObject(name, id1, id2, values, own);
        pages.last().lines << line.toString();
        return true;
    }

    Q_INVOKABLE void addUserToChat(QVariant name, QVariant id1, QVariant id2, QVariant values)
    {
        if (Page* page = find(id1.toInt(), id2.toInt()))
            page->participants << participant(name, values);
    }

    Q_INVOKABLE QVariant changeChatType(QVariant id1, QVariant id2, QVariant new1, QVariant new2, QVariant)
    {
        Page* page = find(id1.toInt(), id2.toInt());
        if (!page)
            return true;
        page->id1 = new1.toInt();
        page->id2 = new2.toInt();
        return false;
    }

    Q_INVOKABLE void userLeftChat(QVariant name, QVariant id1, QVariant id2, QVariant userId, QVariant line)
    {
        Page* page = find(id1.toInt(), id2.toInt());
        if (!page)
            return;
        for (int i = page->participants.size() - 1; i >= 0; --i) {
            if (page->participants.at(i).section(':', 1, 1) == userId.toString())
                page->participants.removeAt(i);
        }
        page->lines << line.toString();
        Q_UNUSED(name)
    }

    // The page's "Exit": the main page forgets it and tells nobody.
    void closeChat(int id1, int id2)
    {
        for (int i = 0; i < pages.size(); ++i) {
            if (pages.at(i).id1 == id1 && pages.at(i).id2 == id2) {
                pages.removeAt(i);
                return;
            }
        }
    }

    Q_INVOKABLE void updatePlayerStatus(QVariant userId, QVariant status)
    {
        statuses << QString("%1:%2").arg(userId.toString(), status.toString());
    }
    Q_INVOKABLE void showAlertWindow(QVariant message, QVariant title)
    {
        alerts << title.toString() + ": " + message.toString();
    }

    int lineCount(int id1, int id2)
    {
        Page* page = find(id1, id2);
        return page ? page->lines.size() : -1;
    }

    QList<Page> pages;
    QStringList alerts;
    QStringList statuses;
    QString onlineStatus;
    QString broadcastMessageToSend;
    uint32_t ownId = 0;
    QString ownName;
};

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

    void setUpMember(ZANMobileFriends& window, ChatRoot& root, uint32_t id, const QString& name, quint16 port,
                     const QUrl& web, QStringList* sounds)
    {
        root.ownId = id;
        root.ownName = name;
        window.setQMLInterface(&root);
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
        ChatRoot annRoot;
        ChatRoot bobRoot;
        QStringList annSounds;
        QStringList bobSounds;
        setUpMember(ann, annRoot, kAnn, "Ann", port, web.baseUrl(), &annSounds);
        setUpMember(bob, bobRoot, kBob, "Bob", port, web.baseUrl(), &bobSounds);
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
        // Each has the other two as friends and is online.
        QTRY_COMPARE_WITH_TIMEOUT(ann.friendsModel.getFriendsPlayerCount(), 2, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(bob.friendsModel.getFriendsPlayerCount(), 2, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(annRoot.onlineStatus, QString("Online"), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(bobRoot.onlineStatus, QString("Online"), kWaitMs);

        // 0. Ann asks to talk to Bob; the server's grant opens her page.
        ann.friendsComm()->Snd_Ask2Talk2Nick("Bob");
        QTRY_COMPARE_WITH_TIMEOUT(annRoot.lineCount(int(kBob), 0), 0, kWaitMs);
        QCOMPARE(annRoot.find(int(kBob), 0)->participants, (QStringList{"Ann:257:0", "Bob:258:12"}));

        // 1. Ann's line reaches Bob's page keyed by Ann, and comes back to
        // Ann's page keyed by Bob; sending shows nothing by itself.
        ann.sendChat(first, int(kBob), 0);
        QCOMPARE(annRoot.lineCount(int(kBob), 0), 0);
        QTRY_COMPARE_WITH_TIMEOUT(bobRoot.lineCount(int(kAnn), 0), 1, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(annRoot.lineCount(int(kBob), 0), 1, kWaitMs);
        const QString atBob = bobRoot.find(int(kAnn), 0)->lines.at(0);
        QVERIFY2(atBob.contains("<b>Ann</b>></span> "), qPrintable(atBob));
        QVERIFY2(atBob.contains("hello <img src=\"qrc:/10001.png\" width=\"24\" /> Bob</span><br />\n"),
                 qPrintable(atBob));
        QVERIFY2(kTimeStamp.match(atBob).hasMatch(), qPrintable(atBob));
        QVERIFY2(atBob.contains("<img src=\"qrc:/11.png\" width=\"24\">"), qPrintable(atBob));
        // A page made by a line names the sender by the line's name piece.
        QCOMPARE(bobRoot.find(int(kAnn), 0)->participants, (QStringList{"Bob:258:0", "<b>Ann</b>:257:11"}));
        // A one-to-one line rings once, and asks for the sender's status.
        QCOMPARE(bobSounds, QStringList{"qrc:/sounds/echobel2.mp3"});

        // 2. A line with markup arrives as text, and loads nothing.
        bob.sendChat(second, int(kAnn), 0);
        QTRY_COMPARE_WITH_TIMEOUT(annRoot.lineCount(int(kBob), 0), 2, kWaitMs);
        const QString marked = annRoot.find(int(kBob), 0)->lines.at(1);
        QVERIFY2(marked.contains("&lt;b&gt;hi&lt;/b&gt; &lt;img src=&quot;evil.png&quot;&gt;</span>"),
                 qPrintable(marked));
        QVERIFY2(!marked.contains("<img src=\"evil"), qPrintable(marked));
        QTRY_COMPARE_WITH_TIMEOUT(bobRoot.lineCount(int(kAnn), 0), 2, kWaitMs);
        // Tells the server to go on.
        ann.setMyStatus("Online");

        // 3. The chat becomes the conference on both pages, keeping its
        // lines, and Cy's join shows.
        QTRY_VERIFY_WITH_TIMEOUT(annRoot.find(int(kConference), 4) && bobRoot.find(int(kConference), 4), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(annRoot.lineCount(int(kConference), 4), 3, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(bobRoot.lineCount(int(kConference), 4), 3, kWaitMs);
        QCOMPARE(annRoot.pages.size(), 1);
        QCOMPARE(bobRoot.pages.size(), 1);
        const Page& annConference = *annRoot.find(int(kConference), 4);
        QCOMPARE(annConference.participants, (QStringList{"Ann:257:0", "Bob:258:12", "Cy:259:65531"}));
        // The joining member's picture is read signed: 65531 shows as 5, in blue.
        QVERIFY2(annConference.lines.at(2).contains("color:#0000ff;"), qPrintable(annConference.lines.at(2)));
        QVERIFY2(annConference.lines.at(2).endsWith("<img src=\"qrc:/5.png\" width=\"24\"><b>Cy</b> has joined the "
                                                    "conversation</span><br />\n"),
                 qPrintable(annConference.lines.at(2)));

        // 4. Conference lines reach both pages, from a member and from Cy.
        annSounds.clear();
        // Cy's leave follows at once (5.).
        ann.sendChat(third, int(kConference), 4);
        QTRY_COMPARE_WITH_TIMEOUT(annRoot.lineCount(int(kConference), 4), 6, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(bobRoot.lineCount(int(kConference), 4), 6, kWaitMs);
        for (ChatRoot* root : {&annRoot, &bobRoot}) {
            const QStringList lines = root->find(int(kConference), 4)->lines;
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

        // 5. Cy leaves: both pages lose him and say so.
        QVERIFY(annRoot.find(int(kConference), 4)->lines.at(5).contains("<b>Cy</b> has left the conversation"));
        QCOMPARE(bobRoot.find(int(kConference), 4)->participants, (QStringList{"Bob:258:0", "<b>Ann</b>:257:11"}));

        // "Exit" on Ann's page: the page goes, the server hears nothing
        // (the script fails on any packet), and Bob's page stays.
        annRoot.closeChat(int(kConference), 4);
        QCOMPARE(annRoot.pages.size(), 0);
        QCOMPARE(bobRoot.pages.size(), 1);

        // Both say busy; the server's last report follows everything else.
        ann.setMyStatus("Busy");
        bob.setMyStatus("Busy");
        QTRY_VERIFY_WITH_TIMEOUT(annRoot.statuses.contains("2456:16") && bobRoot.statuses.contains("2456:16"),
                                 kWaitMs);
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
