#pragma once

// What the tests of the friends window's widget window share: the recording
// QML root, windows with a chosen permission word or a refused start, the answer
// to the next modal dialog or menu, packet rows for the scripted friends
// server (scripts/friends_widgets.py) and a logged-in session with it.

#include "modaldialogs.h"
#include "peerprocess.h"
#include "recordingroot.h"
#include "webfixture.h"
#include "zan_friendscomm.h"
#include "zan_settings.h"
#include "zanmobilefriends.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>


const QString kAnnouncePath = QStringLiteral("/xx2008xx/mv200804.php");
constexpr int kWaitMs = 30000;
constexpr int kOwnId = 0x1234;
constexpr int kFriendsGrant = 0x10 | 0x20 | 0x80 | 0x1;

// The QML root as far as the friends window uses it here: the recording
// root every window test shares.
using FakeRoot = RecordingRoot;

// A window whose friends permission word the test chooses, for the menus
// that only read it (no request goes out through it).
class PermitsWindow : public ZANMobileFriends
{
public:
    uint32_t permits = 0;

protected:
    uint32_t friendsPermits() const override { return permits; }
};

// A window whose protocol object refuses to start, as the engine refuses a
// start with an id of 0.
class RefusingWindow : public ZANMobileFriends
{
public:
    bool InitializeZANCommunications(const char* user, const char* pass, uint32_t, const char* host,
                                     uint16_t port) override
    {
        return ZANMobileFriends::InitializeZANCommunications(user, pass, 0, host, port);
    }
};

// Answers the next modal dialog or embedded prompt that `matches` accepts
// through the program's one modal service, running `act` on it once (act
// closes it; how it closed is the answer). While answers live, they are
// the service: the newest that matches and has not fired takes a dialog,
// and a dialog none of them takes is rejected at once. A popup menu is no
// dialog: the next one that matches is found while it runs its own loop.
class ModalAnswer : public QObject
{
public:
    using Match = std::function<bool(QWidget*)>;
    using Act = std::function<void(QWidget*)>;

    ModalAnswer(Match matches, Act act)
        : m_matches(std::move(matches))
        , m_act(std::move(act))
    {
        live().append(this);
        setModalDialogs(&service());
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* popup = QApplication::activePopupWidget();
            if (popup && popup->isVisible() && m_matches(popup))
                answer(popup);
        });
        m_timer.start(10);
    }
    ~ModalAnswer() override
    {
        live().removeAll(this);
        if (live().isEmpty())
            setModalDialogs(nullptr);
    }

    bool fired = false;

private:
    struct Service : ModalDialogs
    {
        int run(QDialog& dialog) override
        {
            const QList<ModalAnswer*> answers = live();
            for (auto it = answers.crbegin(); it != answers.crend(); ++it) {
                if (!(*it)->fired && (*it)->m_matches(&dialog)) {
                    (*it)->answer(&dialog);
                    return dialog.result();
                }
            }
            return QDialog::Rejected;
        }
    };
    static QList<ModalAnswer*>& live()
    {
        static QList<ModalAnswer*> answers;
        return answers;
    }
    static Service& service()
    {
        static Service one;
        return one;
    }
    void answer(QWidget* widget)
    {
        m_timer.stop();
        fired = true;
        m_act(widget);
    }

    Match m_matches;
    Act m_act;
    QTimer m_timer;
};

inline ModalAnswer::Match named(const QString& name)
{
    return [name](QWidget* w) { return w->objectName() == name; };
}

inline void pressOk(QWidget* dialog, bool ok = true)
{
    auto* box = dialog->findChild<QDialogButtonBox*>();
    QVERIFY(box);
    box->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
}

// Answers the next login dialog with the scripted server's member.
inline std::unique_ptr<ModalAnswer> answerLogin()
{
    return std::make_unique<ModalAnswer>(named("myDialog"), [](QWidget* dialog) {
        dialog->findChild<QLineEdit*>("loginUsername")->setText("tester");
        dialog->findChild<QLineEdit*>("loginPassword")->setText("secret");
        pressOk(dialog);
    });
}

inline QJsonArray packet(const char* dest, int type, const QJsonArray& commands)
{
    return QJsonArray{dest, type, commands};
}

inline QJsonArray command(int number, const QJsonArray& items)
{
    QJsonArray out{number};
    out.append(items);
    return out;
}

inline QJsonArray toServer(int number, const QJsonArray& items)
{
    QJsonArray commands;
    commands.append(command(number, items));
    return packet("server", 0, commands);
}

inline QJsonArray ownStatus(int status)
{
    QJsonArray one;
    one.append(command(0x201, QJsonArray{"me", status}));
    return QJsonArray{packet("me", 7, one), packet("me", 0x97, one)};
}

inline QJsonArray list(std::initializer_list<QJsonArray> packets)
{
    QJsonArray out;
    for (const QJsonArray& p : packets)
        out.append(p);
    return out;
}

inline QJsonArray joined(std::initializer_list<QJsonArray> parts)
{
    QJsonArray out;
    for (const QJsonArray& part : parts) {
        for (const QJsonValue& value : part)
            out.append(value);
    }
    return out;
}

inline QTreeWidgetItem* rowNamed(QTreeWidget& tree, const QString& text)
{
    const QList<QTreeWidgetItem*> rows = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return rows.isEmpty() ? nullptr : rows.first();
}

// The option buttons of one group that belong to this window.
inline QList<ZANOptionsButton*> ownButtons(const QWidget* window, short group)
{
    QList<ZANOptionsButton*> out;
    for (ZANOptionsButton* button : buttonList.value(group)) {
        if (button->window() == window)
            out << button;
    }
    return out;
}

// A menu's entries: text, "(off)" when disabled, "[x]" when checked, "-"
// for a separator.
inline QStringList entriesOf(const QMenu* menu)
{
    QStringList out;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            out << "-";
            continue;
        }
        QString text = action->text();
        if (!action->isEnabled())
            text += " (off)";
        if (action->isChecked())
            text += " [x]";
        out << text;
    }
    return out;
}


// The base of the widget window's test classes: the settings store, the web
// server, and logging a window in to a scripted friends server.
class FriendsWidgetsTestBase : public QObject
{
protected:
    QTemporaryDir m_store;
    // One web server for the whole run: it answers every login's
    // announcement alike.
    std::unique_ptr<WebFixture> m_web;

    // The scripted friends server of one test, and the QML root of its window.
    struct Session
    {
        PeerProcess peer;
        FakeRoot root;
    };

    // The store and the web server; from each test's initTestCase.
    void setUpRun()
    {
        QVERIFY(m_store.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_store.path());
        m_web = std::make_unique<WebFixture>(
            QJsonObject{{"routes", QJsonObject{{kAnnouncePath, WebFixture::reply("okay|1")}}}}, 3600);
        QVERIFY(m_web->isRunning());
    }

    static bool ready(const FakeRoot& root) { return root.calls.contains("updatePlayerStatus(2457|16)"); }
    static bool allArrived(const FakeRoot& root) { return root.calls.contains("updatePlayerStatus(2456|16)"); }

    bool logIn(Session& s, ZANMobileFriends& window, const QJsonArray& expect, int permits = kFriendsGrant,
               int logins = 1)
    {
        const QStringList args{"expect=" + QString::fromUtf8(QJsonDocument(expect).toJson(QJsonDocument::Compact)),
                               "permits=" + QString::number(permits), "logins=" + QString::number(logins)};
        const quint16 port = s.peer.start(QFINDTESTDATA("scripts/friends_widgets.py"), args, 240);
        if (!port || !m_web || !m_web->isRunning())
            return false;
        window.setQMLInterface(&s.root);
        window.setServerEndpoint("127.0.0.1", port);
        window.setWebBaseUrl(m_web->baseUrl());
        return logInAgain(s, window);
    }

    bool logInAgain(Session& s, ZANMobileFriends& window)
    {
        s.root.calls.clear();
        auto answer = answerLogin();
        if (window.loginToFriendsServer() != "okay")
            return false;
        return QTest::qWaitFor([&] { return ready(s.root); }, kWaitMs);
    }

    // Every expected request has arrived; the member leaves; the server's
    // script passed (nothing else was sent).
    void finish(Session& s, ZANMobileFriends& window)
    {
        // The wait first, then the server's output: the order of a macro's
        // arguments is the compiler's.
        const bool arrived = QTest::qWaitFor([&] { return allArrived(s.root); }, kWaitMs);
        QVERIFY2(arrived, s.peer.errors().constData());
        window.logout();
        QVERIFY(s.peer.finished(kWaitMs));
        QVERIFY2(s.peer.passed(), s.peer.errors().constData());
    }

    // Ann, Bob and Cy in "Pals", Di in "Work", Ed blocked, Fay ignored.
    static void fillTree(ZANMobileFriends& window, int annStatus = 16)
    {
        QTTreeWidget& tree = window.friendsTree;
        tree.addFriend(PlayerItem(0x51, "Ann", "Pals", uint32_t(annStatus), 0, 0, 3, 0));
        tree.addFriend(PlayerItem(0x52, "Bob", "Pals", 16, 0, 0, 3, 0));
        tree.addFriend(PlayerItem(0x53, "Cy", "Pals", 0, 0, 0, 3, 0));
        tree.addFriend(PlayerItem(0x54, "Di", "Work", 16, 0, 0, 3, 0));
        tree.addBlocked(PlayerItem(0x55, "Ed", "Blocked", 16, 0, 0, 3, 0));
        tree.addIgnored(PlayerItem(0x56, "Fay", "Ignored", 16, 0, 0, 3, 0));
    }

};
