// The friends window's widget window: its pages built at the first login and
// kept through later ones, the menu bar, the option handlers, the roster
// dialogs, prompts and context menu. Requests are checked by the scripted
// friends server (tests/friends/scripts/friends_widgets.py) over 127.0.0.1;
// every modal dialog and menu is answered by the test once it is up.

#include "peerprocess.h"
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

namespace {

const QString kAnnouncePath = QStringLiteral("/xx2008xx/mv200804.php");
constexpr int kWaitMs = 30000;
constexpr int kOwnId = 0x1234;
constexpr int kFriendsGrant = 0x10 | 0x20 | 0x80 | 0x1;

// The QML root as far as the friends window uses it here.
class FakeRoot : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool systemShowOnlyOnline MEMBER systemShowOnlyOnline)
    Q_PROPERTY(bool systemSoundForNewChats MEMBER systemSoundForNewChats)
    Q_PROPERTY(bool systemAnnounceFriendOnline MEMBER systemAnnounceFriendOnline)
    Q_PROPERTY(bool systemBlockAllBroadcasts MEMBER systemBlockAllBroadcasts)
    Q_PROPERTY(bool systemOnlineToFriendsOnly MEMBER systemOnlineToFriendsOnly)
    Q_PROPERTY(bool systemBoldPlayerListFont MEMBER systemBoldPlayerListFont)
    Q_PROPERTY(QString onlineStatus MEMBER onlineStatus)

public:
    Q_INVOKABLE void showAlertWindow(QVariant message, QVariant title)
    {
        calls << QString("showAlertWindow(%1|%2)").arg(message.toString(), title.toString());
    }
    Q_INVOKABLE void updatePlayerStatus(QVariant userid, QVariant statusState)
    {
        calls << QString("updatePlayerStatus(%1|%2)").arg(userid.toString(), statusState.toString());
    }

    bool systemShowOnlyOnline = false;
    bool systemSoundForNewChats = false;
    bool systemAnnounceFriendOnline = false;
    bool systemBlockAllBroadcasts = false;
    bool systemOnlineToFriendsOnly = false;
    bool systemBoldPlayerListFont = false;
    QString onlineStatus;
    QStringList calls;
};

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

// Waits for the next modal dialog, popup menu or embedded prompt that
// `matches` accepts, and then runs `act` on it once.
class ModalAnswer : public QObject
{
public:
    using Match = std::function<bool(QWidget*)>;
    using Act = std::function<void(QWidget*)>;

    ModalAnswer(Match matches, Act act, QWidget* within = nullptr)
        : m_matches(std::move(matches))
        , m_act(std::move(act))
        , m_within(within)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget* candidate : candidates()) {
                if (candidate && candidate->isVisible() && m_matches(candidate)) {
                    m_timer.stop();
                    fired = true;
                    m_act(candidate);
                    return;
                }
            }
        });
        m_timer.start(10);
    }

    bool fired = false;

private:
    QList<QWidget*> candidates() const
    {
        QList<QWidget*> out{QApplication::activeModalWidget(), QApplication::activePopupWidget()};
        if (m_within) {
            for (QDialog* dialog : m_within->findChildren<QDialog*>())
                out << dialog;
        }
        return out;
    }

    Match m_matches;
    Act m_act;
    QWidget* m_within;
    QTimer m_timer;
};

ModalAnswer::Match named(const QString& name)
{
    return [name](QWidget* w) { return w->objectName() == name; };
}

void pressOk(QWidget* dialog, bool ok = true)
{
    auto* box = dialog->findChild<QDialogButtonBox*>();
    QVERIFY(box);
    box->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
}

// Answers the next login dialog with the scripted server's member.
std::unique_ptr<ModalAnswer> answerLogin()
{
    return std::make_unique<ModalAnswer>(named("myDialog"), [](QWidget* dialog) {
        dialog->findChild<QLineEdit*>("loginUsername")->setText("tester");
        dialog->findChild<QLineEdit*>("loginPassword")->setText("secret");
        pressOk(dialog);
    });
}

QJsonArray packet(const char* dest, int type, const QJsonArray& commands)
{
    return QJsonArray{dest, type, commands};
}

QJsonArray command(int number, const QJsonArray& items)
{
    QJsonArray out{number};
    out.append(items);
    return out;
}

QJsonArray toServer(int number, const QJsonArray& items)
{
    QJsonArray commands;
    commands.append(command(number, items));
    return packet("server", 0, commands);
}

QJsonArray ownStatus(int status)
{
    QJsonArray one;
    one.append(command(0x201, QJsonArray{"me", status}));
    return QJsonArray{packet("me", 7, one), packet("me", 0x97, one)};
}

QJsonArray list(std::initializer_list<QJsonArray> packets)
{
    QJsonArray out;
    for (const QJsonArray& p : packets)
        out.append(p);
    return out;
}

QJsonArray joined(std::initializer_list<QJsonArray> parts)
{
    QJsonArray out;
    for (const QJsonArray& part : parts) {
        for (const QJsonValue& value : part)
            out.append(value);
    }
    return out;
}

QTreeWidgetItem* rowNamed(QTreeWidget& tree, const QString& text)
{
    const QList<QTreeWidgetItem*> rows = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return rows.isEmpty() ? nullptr : rows.first();
}

// The option buttons of one group that belong to this window.
QList<ZANOptionsButton*> ownButtons(const QWidget* window, short group)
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
QStringList entriesOf(const QMenu* menu)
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

} // namespace

class TestFriendsWidgets : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_store;

    // The scripted server and the web server of one test, and a window
    // logged in to them.
    struct Session
    {
        PeerProcess peer;
        WebFixture web{QJsonObject{{"routes", QJsonObject{{kAnnouncePath, WebFixture::reply("okay|1")}}}}};
        FakeRoot root;
    };

    static bool ready(const FakeRoot& root) { return root.calls.contains("updatePlayerStatus(2457|16)"); }
    static bool allArrived(const FakeRoot& root) { return root.calls.contains("updatePlayerStatus(2456|16)"); }

    bool logIn(Session& s, ZANMobileFriends& window, const QJsonArray& expect, int permits = kFriendsGrant,
               int logins = 1)
    {
        const QStringList args{"expect=" + QString::fromUtf8(QJsonDocument(expect).toJson(QJsonDocument::Compact)),
                               "permits=" + QString::number(permits), "logins=" + QString::number(logins)};
        const quint16 port = s.peer.start(QFINDTESTDATA("scripts/friends_widgets.py"), args, 240);
        if (!port || !s.web.isRunning())
            return false;
        window.setQMLInterface(&s.root);
        window.setServerEndpoint("127.0.0.1", port);
        window.setWebBaseUrl(s.web.baseUrl());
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
        QVERIFY2(QTest::qWaitFor([&] { return allArrived(s.root); }, kWaitMs), s.peer.errors().constData());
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

private slots:
    void initTestCase()
    {
        QVERIFY(m_store.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_store.path());
    }

    void init() { settings.setSaveUserOption(true); }

    // ---- pages

    void pointSizeTable_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("points");
        QTest::newRow("800") << 800 << 20;
        QTest::newRow("1100, last of the narrow") << 1100 << 27;
        QTest::newRow("1101, first of the middle") << 1101 << 13;
        QTest::newRow("1400, last of the middle") << 1400 << 17;
        QTest::newRow("1401, first of the wide") << 1401 << 7;
        QTest::newRow("1920") << 1920 << 9;
        QTest::newRow("2560") << 2560 << 12;
    }

    void pointSizeTable()
    {
        QFETCH(int, width);
        QFETCH(int, points);
        QCOMPARE(ZANMobileFriends::pointSizeForWidth(width), points);
    }

    void pagesAreBuiltWithTheirControls()
    {
        ZANMobileFriends window;
        window.Initialize();
        const int width = window.screen()->availableGeometry().width();
        QCOMPARE(window.widgetPointSize, ZANMobileFriends::pointSizeForWidth(width));
        const auto& pages = window.widgetPages();
        QVERIFY(pages.stack);
        QCOMPARE(pages.stack->count(), 2);
        QCOMPARE(pages.stack->currentIndex(), 0);
        QCOMPARE(window.windowTitle(), QString("Orvane Friends"));
        // Half the available height; the titled boxes at the window's size.
        QCOMPARE(window.height(), window.screen()->availableGeometry().height() / 2);
        for (QGroupBox* box : {pages.timestampsBox, pages.showInChatBox, pages.customFontsBox})
            QCOMPARE(box->font().pointSize(), window.widgetPointSize);
        QVERIFY(!window.isVisible());

        QStringList top;
        for (ZANPushButton* button : pages.topButtons)
            top << button->text();
        QCOMPARE(top, (QStringList{"See Chats", "Edit Friends", "Settings", "Login", "Logout"}));
        QStringList roster;
        for (ZANPushButton* button : pages.rosterButtons)
            roster << button->text();
        QCOMPARE(roster, (QStringList{"Add a new Friend", "Block a Player", "Ignore a Player", "Remove all Friends",
                                      "Remove all Blocked", "Remove all Ignored"}));
        QVERIFY(pages.rosterButtonsBox->isHidden());
        QVERIFY(window.chatTree.isHidden());
        QCOMPARE(pages.rosterButtonsBox->objectName(), QString("ButtonsBox"));

        // Option buttons by group: text, saved value, exclusive choice.
        const QList<QPair<short, QStringList>> groups{
            {1, {"Online", "Busy", "Do Not Disturb", "Appear Offline"}},
            {2, {"Show Only Online", "Sound for All Chats", "Announce Friend Online", "Block All Broadcasts",
                 "Online to Friends Only"}},
            {3, {"Emoticons", "Clickable URLs", "Exit and Entries", "Table Exit and Entries"}},
            {4, {"OFF", "Date and Time", "Time Only"}},
            {5, {"Player's Colors", "Player's Fonts"}}};
        for (const auto& group : groups) {
            QStringList texts;
            QList<int> values;
            for (ZANOptionsButton* button : ownButtons(&window, group.first)) {
                texts << button->text();
                values << button->savedValue();
            }
            QCOMPARE(texts, group.second);
            QList<int> expectedValues;
            for (int i = 0; i < group.second.size(); ++i)
                expectedValues << (group.first == 1 ? 16 + i : i);
            QCOMPARE(values, expectedValues);
        }
        QCOMPARE(pages.showInChatBox->title(), QString("Show in Chat"));
        QCOMPARE(pages.timestampsBox->title(), QString("Timestamps"));
        QCOMPARE(pages.customFontsBox->title(), QString("Custom Font and Colors"));

        QStringList sizes;
        for (int i = 0; i < pages.sizeList->count(); ++i)
            sizes << pages.sizeList->item(i)->text();
        QCOMPARE(sizes, (QStringList{"8", "9", "10", "11", "12", "14", "18"}));
        QCOMPARE(pages.fontList->count(), 17);
        QCOMPARE(pages.fontList->item(9)->text(), QString("Times New Roman"));
        QCOMPARE(pages.styleList->count(), 4);
        QCOMPARE(window.sampleLabel.text(), QString("AaBbYyZz01234567890"));

        window.goSettings();
        QCOMPARE(pages.stack->currentIndex(), 1);
        window.returnToMain();
        QCOMPARE(pages.stack->currentIndex(), 0);
    }

    void sizeRowSelectedAtTheFirstBuild_data()
    {
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("row");
        QTest::newRow("row 0") << 0x110 << 0;
        QTest::newRow("row 4 is 12 points") << 0x114 << 4;
        QTest::newRow("row 6") << 0x6 << 6;
        QTest::newRow("7 selects none") << 0x7 << -1;
        QTest::newRow("15 selects none") << 0xF << -1;
    }

    void sizeRowSelectedAtTheFirstBuild()
    {
        QFETCH(int, options);
        QFETCH(int, row);
        ZANMobileFriends window;
        window.chatOptions = uint16_t(options);
        window.Initialize();
        QCOMPARE(window.widgetPages().sizeList->currentRow(), row);
        if (row == 4)
            QCOMPARE(window.widgetPages().sizeList->currentItem()->text(), QString("12"));
    }

    void chatOptionReportsSelectTheirRows_data()
    {
        QTest::addColumn<uint32_t>("font");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("sizeRow");
        QTest::addColumn<int>("fontRow");
        QTest::newRow("size 3, font 2") << 0x02000000u << 0x13 << 3 << 2;
        QTest::newRow("size 15 is past the list") << 0x10000000u << 0xF << 0 << 16;
        QTest::newRow("font 40 is past the list") << 0x28000000u << 0x5 << 5 << 0;
    }

    void chatOptionReportsSelectTheirRows()
    {
        QFETCH(uint32_t, font);
        QFETCH(int, options);
        QFETCH(int, sizeRow);
        QFETCH(int, fontRow);
        ZANMobileFriends window;
        window.Initialize();
        window.Rcv_SetChatOptions(font, uint16_t(options));
        QCOMPARE(window.chatTextColor, font);
        QCOMPARE(int(window.chatOptions), options);
        QCOMPARE(window.widgetPages().sizeList->currentRow(), sizeRow);
        QCOMPARE(window.widgetPages().fontList->currentRow(), fontRow);
    }

    // Each login keeps the pages of the first: every button is listed once
    // and connected once (one click, one request), and nothing freed stays
    // anywhere (the sanitizers watch the whole run).
    void threeLoginsInARow()
    {
        Session s;
        QPointer<ZANOptionsButton> busy;
        {
            ZANMobileFriends window;
            const QJsonArray each = joined({ownStatus(17), list({toServer(0x881, QJsonArray{"me", 4})})});
            QVERIFY2(logIn(s, window, each, kFriendsGrant, 3), s.peer.errors().constData());
            const auto pagesAtFirst = window.widgetPages();
            QWidget* central = window.centralWidget();
            for (int login = 0; login < 3; ++login) {
                if (login == 1) {
                    window.logout();
                    QVERIFY(!window.isLoggedIn());
                    QVERIFY(window.widgetPages().topButtons[4]->isHidden());
                    QVERIFY2(logInAgain(s, window), s.peer.errors().constData());
                } else if (login == 2) {
                    // The last one through the page's own "Login" button.
                    window.logout();
                    QVERIFY(!window.widgetPages().topButtons[3]->isHidden());
                    s.root.calls.clear();
                    auto answer = answerLogin();
                    window.widgetPages().topButtons[3]->click();
                    QVERIFY(answer->fired);
                    QVERIFY2(QTest::qWaitFor([&] { return ready(s.root); }, kWaitMs), s.peer.errors().constData());
                }
                QCOMPARE(window.centralWidget(), central);
                QCOMPARE(window.widgetPages().stack, pagesAtFirst.stack);
                QCOMPARE(window.widgetPages().statusButtons[1], pagesAtFirst.statusButtons[1]);
                const int counts[5] = {4, 5, 4, 3, 2};
                for (short group = 1; group <= 5; ++group)
                    QCOMPARE(ownButtons(&window, group).size(), counts[group - 1]);
                QCOMPARE(window.widgetPages().stack->currentIndex(), 0);

                busy = window.widgetPages().statusButtons[1];
                busy->click();
                ModalAnswer yes(named("areYouSureDialog"), [](QWidget* d) { pressOk(d); });
                window.removeAllIgnored();
                QVERIFY(yes.fired);
                QVERIFY2(QTest::qWaitFor([&] { return allArrived(s.root); }, kWaitMs), s.peer.errors().constData());
            }
            window.logout();
            QVERIFY(s.peer.finished(kWaitMs));
            QVERIFY2(s.peer.passed(), s.peer.errors().constData());
            QCOMPARE(s.peer.notes("closed").size(), 3);
        }
        // The window took its buttons with it.
        QVERIFY(!busy);
        for (short group = 1; group <= 5; ++group)
            QCOMPARE(buttonList.value(group).size(), 0);
    }

    // ---- remove-all prompts

    void removeAll_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::newRow("friends, yes") << "friends" << true << "Remove all friends"
                                      << "Are you sure you want to\nremove all your friends?" << 1;
        QTest::newRow("friends, no") << "friends" << false << "Remove all friends"
                                     << "Are you sure you want to\nremove all your friends?" << 1;
        QTest::newRow("blocked, yes") << "blocked" << true << "Remove all Blocked Players"
                                      << "Are you sure you want to remove all\nthe players you have blocked?" << 2;
        QTest::newRow("blocked, no") << "blocked" << false << "Remove all Blocked Players"
                                     << "Are you sure you want to remove all\nthe players you have blocked?" << 2;
        QTest::newRow("ignored, yes") << "ignored" << true << "Remove all Ignored Players"
                                      << "Are you sure you want to remove\nall the players you are ignoring?" << 4;
        QTest::newRow("ignored, no") << "ignored" << false << "Remove all Ignored Players"
                                     << "Are you sure you want to remove\nall the players you are ignoring?" << 4;
    }

    void removeAll()
    {
        QFETCH(QString, which);
        QFETCH(bool, yes);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(int, kind);
        Session s;
        ZANMobileFriends window;
        const QJsonArray expect = yes ? list({toServer(0x881, QJsonArray{"me", kind})}) : QJsonArray();
        QVERIFY2(logIn(s, window, expect), s.peer.errors().constData());
        QString seenTitle, seenText, seenButtons;
        ModalAnswer answer(named("areYouSureDialog"), [&](QWidget* dialog) {
            seenTitle = dialog->windowTitle();
            seenText = dialog->findChild<QLabel*>()->text();
            auto* box = dialog->findChild<QDialogButtonBox*>();
            seenButtons = box->button(QDialogButtonBox::Ok)->text() + "/"
                          + box->button(QDialogButtonBox::Cancel)->text();
            pressOk(dialog, yes);
        });
        // The roster button of the page, as a member would press it.
        const int button = which == "friends" ? 3 : which == "blocked" ? 4 : 5;
        window.widgetPages().rosterButtons[button]->click();
        QVERIFY(answer.fired);
        QCOMPARE(seenTitle, title);
        QCOMPARE(seenText, text);
        QCOMPARE(seenButtons, QString("Yes/No"));
        finish(s, window);
    }

    // Shown on a page the member sees, the prompt goes into the roster
    // buttons box; the window itself is never shown, so there it is a
    // window of its own.
    void promptGoesIntoAVisibleButtonsBox()
    {
        ZANMobileFriends window;
        window.Initialize();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.toggleAddPlayersButton();
        QGroupBox* box = window.widgetPages().rosterButtonsBox;
        QVERIFY(box->isVisible());
        QWidget* parentSeen = nullptr;
        ModalAnswer answer(named("AnswerDialog"),
                           [&](QWidget* dialog) {
                               parentSeen = dialog->parentWidget();
                               pressOk(dialog, true);
                           },
                           &window);
        QCOMPARE(window.promptAreYouSure("T", "Sure?"), 1);
        QCOMPARE(parentSeen, static_cast<QWidget*>(box));
        // Gone with its slot: the box holds no dialog afterwards.
        QCOMPARE(box->findChildren<QDialog*>().size(), 0);
        window.hide();
    }

    // ---- the user-choice dialog

    void userChoiceDialog_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("self");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QJsonArray>("expect");
        const QStringList six{"chatButton", "whereIsButton", "blockButton", "ignoreButton", "removeButton", "closeButton"};
        const QStringList five = six.mid(1);
        QTest::newRow("busy friend, closed") << 17 << false << "" << "closeButton" << six << QJsonArray();
        QTest::newRow("offline friend, blocked")
            << 19 << false << "" << "blockButton" << five << list({toServer(0x855, QJsonArray{0x51})});
        QTest::newRow("blocked friend, unblocked")
            << 16 << false << "blocked" << "blockButton" << six << list({toServer(0x856, QJsonArray{0x51})});
        QTest::newRow("ignored")
            << 16 << false << "" << "ignoreButton" << six << list({toServer(0x865, QJsonArray{0x51})});
        QTest::newRow("ignored friend, unignored")
            << 0 << false << "ignored" << "ignoreButton" << five << list({toServer(0x866, QJsonArray{0x51})});
        QTest::newRow("removed") << 16 << false << "" << "removeButton" << six
                                 << list({toServer(0x845, QJsonArray{0x51})});
        QTest::newRow("where is") << 17 << false << "" << "whereIsButton" << six
                                  << list({toServer(0x215, QJsonArray{"Ann", "me"})});
        QTest::newRow("chat asks for the name") << 16 << false << "" << "chatButton" << six
                                                << list({toServer(0x874, QJsonArray{"Ann"})});
        QTest::newRow("oneself, online") << 16 << true << "" << "closeButton" << five << QJsonArray();
    }

    void userChoiceDialog()
    {
        QFETCH(int, status);
        QFETCH(bool, self);
        QFETCH(QString, state);
        QFETCH(QString, press);
        QFETCH(QStringList, buttons);
        QFETCH(QJsonArray, expect);
        Session s;
        ZANMobileFriends window;
        QVERIFY2(logIn(s, window, expect), s.peer.errors().constData());
        window.friendsTree.addFriend(PlayerItem(self ? kOwnId : 0x51, "Ann", "Pals", uint32_t(status), 0, 0, 3, 0));
        if (state == "blocked")
            window.friendsTree.addBlocked(PlayerItem(0x51, "Ann", "Blocked", 16, 0, 0, 3, 0));
        if (state == "ignored")
            window.friendsTree.addIgnored(PlayerItem(0x51, "Ann", "Ignored", 16, 0, 0, 3, 0));
        QTreeWidgetItem* row = rowNamed(window.friendsTree, "Ann");
        QVERIFY(row);
        window.friendsTree.setCurrentItem(row);

        QStringList shown;
        QString blockIcon, ignoreIcon;
        std::unique_ptr<ModalAnswer> talk;
        QString talkDefault;
        ModalAnswer answer(named("userChoiceDialog"), [&](QWidget* dialog) {
            for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                if (!button->isHidden())
                    shown << button->objectName();
            }
            blockIcon = dialog->findChild<QPushButton*>("blockButton")->property("iconFile").toString();
            ignoreIcon = dialog->findChild<QPushButton*>("ignoreButton")->property("iconFile").toString();
            if (press == "chatButton") {
                talk = std::make_unique<ModalAnswer>(named("inputTextDialog"), [&](QWidget* prompt) {
                    talkDefault = prompt->windowTitle() + ":" + prompt->findChild<QLineEdit*>("inputText")->text();
                    pressOk(prompt);
                });
            }
            dialog->findChild<QPushButton*>(press)->click();
        });
        window.getUserChoiceDialog(row);
        QVERIFY(answer.fired);
        QCOMPARE(shown, buttons);
        QCOMPARE(blockIcon, state == "blocked" ? QString(":/unblock-48-icon.png") : QString(":/block-48-icon.png"));
        QCOMPARE(ignoreIcon, state == "ignored" ? QString(":/unignore-48-icon.png") : QString(":/ignore-48-icon.png"));
        if (press == "chatButton")
            QCOMPARE(talkDefault, QString("Talk to Someone:Ann"));
        // The answer flags: the pressed button's, the others clear.
        QCOMPARE(int(window.blockChoice), int(press == "blockButton"));
        QCOMPARE(int(window.ignoreChoice), int(press == "ignoreButton"));
        QCOMPARE(int(window.removeChoice), int(press == "removeButton"));
        QCOMPARE(int(window.whereIsChoice), int(press == "whereIsButton"));
        finish(s, window);
    }

    void userChoiceDialogNeedsAPlayerRow()
    {
        ZANMobileFriends window;
        window.Initialize();
        fillTree(window);
        window.friendsTree.setCurrentItem(rowNamed(window.friendsTree, "Pals"));
        ModalAnswer answer(named("userChoiceDialog"), [](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
        window.getUserChoiceDialog(rowNamed(window.friendsTree, "Pals"));
        QVERIFY(!answer.fired);
    }

    void chatTreeClickOnOneselfOpensNothing()
    {
        Session s;
        ZANMobileFriends window;
        QVERIFY2(logIn(s, window, QJsonArray()), s.peer.errors().constData());
        window.friendsTree.addFriend(PlayerItem(0x51, "Ann", "Pals", 16, 0, 0, 3, 0));
        window.friendsTree.setCurrentItem(rowNamed(window.friendsTree, "Ann"));
        QTreeWidgetItem own;
        own.setText(0, "Tester");
        ModalAnswer answer(named("userChoiceDialog"), [](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
        window.chatTreeClick(&own);
        QVERIFY(!answer.fired);
        QVERIFY(s.root.calls.contains("showAlertWindow(You cannot chat with yourself.|System)"));
        finish(s, window);
    }

    // What a dialog acts on is copied before it opens; the protocol object
    // is asked for again after it closes.
    void rosterChangesDuringDialogs_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QJsonArray>("expect");
        QTest::newRow("choice: the player's record freed, block still goes")
            << "choice" << "remove Ann" << list({toServer(0x855, QJsonArray{0x51})});
        QTest::newRow("choice: logged out, nothing goes") << "choice" << "logout" << QJsonArray();
        QTest::newRow("remove all: logged out") << "removeAll" << "logout" << QJsonArray();
        QTest::newRow("block prompt: logged out") << "block" << "logout" << QJsonArray();
        QTest::newRow("group chooser: logged out") << "group" << "logout" << QJsonArray();
        QTest::newRow("group chooser: a player left the group")
            << "group" << "remove Ann"
            << list({packet("server", 0,
                            QJsonArray{command(0x882, {}), command(0x845, {0x52}), command(0x845, {0x53}),
                                       command(0x883, {})})});
        QTest::newRow("where-is prompt: logged out") << "whereIs" << "logout" << QJsonArray();
    }

    void rosterChangesDuringDialogs()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, meanwhile);
        QFETCH(QJsonArray, expect);
        Session s;
        ZANMobileFriends window;
        QVERIFY2(logIn(s, window, expect), s.peer.errors().constData());
        fillTree(window);
        window.friendsTree.setCurrentItem(rowNamed(window.friendsTree, dialog == "whereIs" ? "Pals" : "Ann"));
        const auto during = [&] {
            if (meanwhile == "logout")
                window.logout();
            else
                window.friendsTree.removeFriend(0x51);
        };
        const QString name = dialog == "choice"      ? "userChoiceDialog"
                             : dialog == "removeAll" ? "areYouSureDialog"
                             : dialog == "block"     ? "addPlayerDialog"
                             : dialog == "group"     ? "groupNameDialog"
                                                     : "inputTextDialog";
        ModalAnswer answer(named(name), [&](QWidget* d) {
            if (dialog == "block")
                d->findChild<QLineEdit*>("playerName")->setText("Zed");
            if (dialog == "whereIs")
                d->findChild<QLineEdit*>("inputText")->setText("Zed");
            if (dialog == "group")
                d->findChild<QComboBox*>("groupChoice")->setCurrentText("Pals");
            during();
            if (dialog == "choice")
                d->findChild<QPushButton*>("blockButton")->click();
            else
                pressOk(d);
        });
        if (dialog == "choice")
            window.getUserChoiceDialog(window.friendsTree.currentItem());
        else if (dialog == "removeAll")
            window.removeAllFriends();
        else if (dialog == "block")
            window.addNewBlocked();
        else if (dialog == "group")
            window.removeGroup();
        else
            window.whereIsFriend();
        QVERIFY(answer.fired);
        if (meanwhile == "logout") {
            QVERIFY(s.peer.finished(kWaitMs));
            QVERIFY2(s.peer.passed(), s.peer.errors().constData());
            QCOMPARE(s.peer.notes("requests").size(), 1);
            return;
        }
        finish(s, window);
    }

    // ---- block and ignore by name, where-is, talk, groups, broadcasts

    void rosterActions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("permits");
        QTest::addColumn<QJsonArray>("expect");
        const int broadcasts = kFriendsGrant | 0x100 | 0x08000000;
        QTest::newRow("block by name") << "addNewBlocked" << "" << "Zed" << kFriendsGrant
                                       << list({toServer(0x851, QJsonArray{"Zed"})});
        QTest::newRow("block an empty name") << "addNewBlocked" << "" << "" << kFriendsGrant
                                             << list({toServer(0x851, QJsonArray{""})});
        QTest::newRow("ignore by name") << "addNewIgnored" << "" << "Zed" << kFriendsGrant
                                        << list({toServer(0x861, QJsonArray{"Zed"})});
        QTest::newRow("block prompt cancelled") << "addNewBlocked" << "" << "<cancel>" << kFriendsGrant << QJsonArray();
        QTest::newRow("where is a selected player") << "whereIsFriend" << "Bob" << "" << kFriendsGrant
                                                    << list({toServer(0x215, QJsonArray{"Bob", "me"})});
        QTest::newRow("where is from a group row asks") << "whereIsFriend" << "Pals" << "Zed" << kFriendsGrant
                                                        << list({toServer(0x215, QJsonArray{"Zed", "me"})});
        QTest::newRow("where is, prompt cancelled") << "whereIsFriend" << "" << "<cancel>" << kFriendsGrant
                                                    << QJsonArray();
        QTest::newRow("where is without the right") << "whereIsFriend" << "Bob" << "" << (kFriendsGrant & ~0x80)
                                                    << QJsonArray();
        QTest::newRow("talk") << "talkToFriend" << "Bob" << "Bob" << kFriendsGrant
                              << list({toServer(0x874, QJsonArray{"Bob"})});
        QTest::newRow("talk, empty answer") << "talkToFriend" << "" << "" << kFriendsGrant << QJsonArray();
        QTest::newRow("remove the selected friend") << "removeFromFriends" << "Cy" << "" << kFriendsGrant
                                                    << list({toServer(0x845, QJsonArray{0x53})});
        QTest::newRow("remove without a player row") << "removeFromFriends" << "Pals" << "" << kFriendsGrant
                                                     << QJsonArray();
        QTest::newRow("toggle block of a blocked player") << "toggleBlockFriend" << "Ed" << "" << kFriendsGrant
                                                          << list({toServer(0x856, QJsonArray{0x55})});
        QTest::newRow("toggle ignore of a friend") << "toggleIgnoreFriend" << "Bob" << "" << kFriendsGrant
                                                   << list({toServer(0x865, QJsonArray{0x52})});
        QTest::newRow("toggle ignore of an ignored player") << "toggleIgnoreFriend" << "Fay" << "" << kFriendsGrant
                                                            << list({toServer(0x866, QJsonArray{0x56})});
        QTest::newRow("remove a group of three") << "removeGroup" << "Pals" << "Pals" << kFriendsGrant
                                                 << list({packet("server", 0,
                                                                 QJsonArray{command(0x882, {}), command(0x845, {0x51}),
                                                                            command(0x845, {0x52}),
                                                                            command(0x845, {0x53}),
                                                                            command(0x883, {})})});
        QTest::newRow("remove group cancelled") << "removeGroup" << "Pals" << "<cancel>" << kFriendsGrant
                                                << QJsonArray();
        QTest::newRow("broadcast to a group") << "broadcastToGroup" << "" << "Work" << broadcasts
                                              << list({toServer(0x872, QJsonArray{"Work", 10})});
        QTest::newRow("broadcast to all friends") << "broadcastToAllFriends" << "" << "" << broadcasts
                                                  << list({toServer(0x872, QJsonArray{QJsonValue(), 5})});
        QTest::newRow("broadcast to everyone") << "broadcastToEveryone" << "" << "" << broadcasts
                                               << list({toServer(0x872, QJsonArray{QJsonValue(), 1})});
        QTest::newRow("add a friend") << "addFriend" << "" << "" << kFriendsGrant
                                      << list({toServer(0x841, QJsonArray{"Zed", "Work"})});
    }

    void rosterActions()
    {
        QFETCH(QString, action);
        QFETCH(QString, current);
        QFETCH(QString, typed);
        QFETCH(int, permits);
        QFETCH(QJsonArray, expect);
        Session s;
        ZANMobileFriends window;
        QVERIFY2(logIn(s, window, expect, permits), s.peer.errors().constData());
        fillTree(window);
        if (!current.isEmpty())
            window.friendsTree.setCurrentItem(rowNamed(window.friendsTree, current));
        QString seenDefault;
        ModalAnswer answer(
            [](QWidget* w) {
                return QStringList{"addPlayerDialog", "inputTextDialog", "groupNameDialog"}.contains(w->objectName());
            },
            [&](QWidget* d) {
                if (auto* line = d->findChild<QLineEdit*>("inputText")) {
                    seenDefault = line->text();
                    line->setText(typed);
                }
                if (auto* line = d->findChild<QLineEdit*>("playerName"))
                    line->setText(typed);
                if (auto* groups = d->findChild<QComboBox*>("groupChoice")) {
                    seenDefault = groups->currentText();
                    groups->setCurrentText(typed);
                }
                pressOk(d, typed != "<cancel>");
            });
        if (action == "addFriend")
            window.addFriend("Work", "Zed");
        else
            QVERIFY(QMetaObject::invokeMethod(&window, action.toLatin1().constData()));
        if (action == "talkToFriend" || (action == "removeGroup" && typed != "<cancel>"))
            QCOMPARE(seenDefault, current);
        finish(s, window);
    }

    void whereIsOnAnEmptyRowFindsNoUser()
    {
        ZANMobileFriends window;
        FakeRoot root;
        window.setQMLInterface(&root);
        window.Initialize();
        fillTree(window);
        auto* empty = new QTreeWidgetItem(rowNamed(window.friendsTree, "Pals"));
        window.friendsTree.setCurrentItem(empty);
        ModalAnswer prompt(named("inputTextDialog"), [](QWidget* d) { pressOk(d, false); });
        window.whereIsFriend();
        QVERIFY(!prompt.fired);
        QCOMPARE(root.calls, QStringList{"showAlertWindow(No User Found|System Message)"});
    }

    void groupChooserPadsItsPrompt_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("shown");
        QTest::newRow("10 characters") << "0123456789" << "0123456789" + QString(22, ' ');
        QTest::newRow("40 characters") << QString(40, 'x') << QString(40, 'x');
    }

    void groupChooserPadsItsPrompt()
    {
        QFETCH(QString, prompt);
        QFETCH(QString, shown);
        ZANMobileFriends window;
        window.Initialize();
        fillTree(window);
        QString seen, title;
        QStringList groups;
        ModalAnswer answer(named("groupNameDialog"), [&](QWidget* d) {
            seen = d->findChild<QLabel*>("groupPrompt")->text();
            title = d->windowTitle();
            auto* combo = d->findChild<QComboBox*>("groupChoice");
            for (int i = 0; i < combo->count(); ++i)
                groups << combo->itemText(i);
            pressOk(d, true);
        });
        QCOMPARE(window.getGroupNameDialog(prompt, "Work"), QString("Work"));
        QCOMPARE(seen, shown);
        QCOMPARE(title, QString("Get Group Name"));
        QCOMPARE(groups, (QStringList{"Pals", "Work"}));
    }

    // ---- the context menu by permission and row kind

    void popupEntries_data()
    {
        QTest::addColumn<uint32_t>("permits");
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("chatting");
        QTest::addColumn<QStringList>("entries");
        const QStringList player{"Where is this friend", "&Remove Friend", "Block Friend", "Ignore Friend",
                                 "Talk to a Friend", "Add a New Friend ", "Delete Group..."};
        QStringList noWhereIs = player;
        noWhereIs[0] += " (off)";
        QTest::newRow("player, 254: no where-is") << 254u << "Bob" << false << noWhereIs;
        QTest::newRow("player, 255") << 255u << "Bob" << false << player;
        QStringList broadcasts = player;
        broadcasts << "-" << "Broadcast to All Friends";
        QTest::newRow("player, friends broadcasts") << 0x1FFu << "Bob" << false << broadcasts;
        QStringList all = broadcasts;
        all << "Broadcast to a Group" << "Broadcast to all";
        QTest::newRow("player, every broadcast") << 0x080001FFu << "Bob" << false << all;
        // The word is read as one unsigned number: this one is above 254.
        QStringList site = player;
        site << "Broadcast to a Group" << "Broadcast to all";
        QTest::newRow("player, site broadcast alone") << 0x08000000u << "Bob" << false << site;
        QStringList chatting = player;
        chatting.insert(6, "Add To Chat");
        QTest::newRow("player while chatting") << 255u << "Bob" << true << chatting;
        QStringList blocked = player;
        blocked[2] = "Unblock Friend";
        QTest::newRow("blocked player") << 255u << "Ed" << false << blocked;
        QStringList ignored = player;
        ignored[3] = "Unignore Friend";
        QTest::newRow("ignored player") << 255u << "Fay" << false << ignored;
        QTest::newRow("friends heading") << 255u << "Orvane Friends" << false
                                         << QStringList{"Add a New Friend ", "Remove all Friends"};
        QTest::newRow("blocked heading") << 255u << "Blocked Players" << false
                                         << QStringList{"Add a New Blocked Player ", "Remove all Blocked Players"};
        QTest::newRow("ignored heading") << 255u << "Ignore In Lobby" << false
                                         << QStringList{"Ignore a new Player ", "Remove all Ignored Players"};
        // A group row opens the group chooser with that group chosen.
        QTest::newRow("group row") << 255u << "Work" << false << QStringList{"chooser:Work"};
        QTest::newRow("another heading") << 255u << "Elsewhere" << false << QStringList{};
        QTest::newRow("an empty row under a group") << 255u << "" << false << QStringList{};
        QTest::newRow("no current row") << 255u << "<none>" << false << QStringList{};
        QTest::newRow("logged out") << 255u << "Bob" << false << QStringList{"<logged out>"};
    }

    void popupEntries()
    {
        QFETCH(uint32_t, permits);
        QFETCH(QString, row);
        QFETCH(bool, chatting);
        QFETCH(QStringList, entries);
        PermitsWindow window;
        window.permits = permits;
        window.Initialize();
        fillTree(window);
        if (entries != QStringList{"<logged out>"})
            window.InitializeLobby();
        if (row == "Elsewhere") {
            auto* other = new QTTreeWidgetItem();
            other->setText(0, "Elsewhere");
            window.friendsTree.addTopLevelItem(other);
        }
        if (row.isEmpty()) {
            auto* empty = new QTTreeWidgetItem();
            rowNamed(window.friendsTree, "Pals")->addChild(empty);
            window.friendsTree.setCurrentItem(empty);
        } else if (row != "<none>") {
            window.friendsTree.setCurrentItem(rowNamed(window.friendsTree, row));
        }
        if (chatting) {
            window.chatTracker.openNewChatWindow(PlayerItem(0x51, "Ann", "Pals", 16, 0, 0, 3, 0),
                                                 ChatIndexType(0x51, 0));
            window.chatTracker.showChat(ChatIndexType(0x51, 0));
            QVERIFY(window.currentlyChatting());
        }
        QStringList seen;
        ModalAnswer answer(
            [](QWidget* w) { return qobject_cast<QMenu*>(w) || w->objectName() == "groupNameDialog"; },
            [&](QWidget* w) {
                if (auto* menu = qobject_cast<QMenu*>(w)) {
                    seen = entriesOf(menu);
                    menu->close();
                    return;
                }
                seen << "chooser:" + w->findChild<QComboBox*>("groupChoice")->currentText();
                pressOk(w, false);
            });
        window.doPopupMenu(QPoint(5, 5));
        if (entries == QStringList{"<logged out>"} || entries.isEmpty()) {
            QVERIFY(!answer.fired);
            return;
        }
        QVERIFY(answer.fired);
        QCOMPARE(seen, entries);
    }

    // A chosen entry runs its action: over loopback, with the server's own
    // permission word.
    void popupEntryRunsItsAction()
    {
        Session s;
        ZANMobileFriends window;
        QVERIFY2(logIn(s, window, list({toServer(0x855, QJsonArray{0x52})})), s.peer.errors().constData());
        fillTree(window);
        window.friendsTree.setCurrentItem(rowNamed(window.friendsTree, "Bob"));
        QStringList seen;
        ModalAnswer answer([](QWidget* w) { return qobject_cast<QMenu*>(w) != nullptr; },
                           [&](QWidget* w) {
                               auto* menu = static_cast<QMenu*>(w);
                               seen = entriesOf(menu);
                               for (QAction* action : menu->actions()) {
                                   if (action->text() == "Block Friend") {
                                       menu->setActiveAction(action);
                                       QTest::keyClick(menu, Qt::Key_Return);
                                   }
                               }
                           });
        window.doPopupMenu(QPoint(5, 5));
        QVERIFY(answer.fired);
        // The friends grant is 0xB1: above 254 but no broadcasts.
        QCOMPARE(seen.first(), QString("Where is this friend (off)"));
        finish(s, window);
    }

    // ---- the menu bar

    void menuBar_data()
    {
        QTest::addColumn<uint32_t>("permits");
        QTest::addColumn<uint32_t>("options");
        QTest::addColumn<QStringList>("friendsMenu");
        QTest::addColumn<QStringList>("optionsMenu");
        const QStringList head{"Where is this friend (off)", "&Remove Friend (off)", "Talk to a friend",
                               "Add a New Friend ", "Delete Group..."};
        const QStringList tail{"-", "-", "Log&out", "&Login", "-", "E&xit"};
        const QStringList plainOptions{"Show Only Online", "Sound for All Chats", "Announce Friend Online (off)",
                                       "Block All Broadcasts", "Online to Friends Only (off)"};
        QTest::newRow("no broadcasts") << 0xB1u << 0u << head + tail << plainOptions;
        QTest::newRow("friends broadcast")
            << 0x1B1u << 0u << head + QStringList{"-", "Broadcast to All Friends"} + tail << plainOptions;
        QTest::newRow("every broadcast")
            << 0x080001B1u << 0u
            << head + QStringList{"-", "Broadcast to All Friends", "Broadcast to a Group", "Broadcast to all"} + tail
            << plainOptions;
        QTest::newRow("site broadcast alone, options checked")
            << 0x08000000u << 0x48000u << head + QStringList{"Broadcast to a Group", "Broadcast to all"} + tail
            << QStringList{"Show Only Online", "Sound for All Chats", "Announce Friend Online (off)",
                           "Block All Broadcasts [x]", "Online to Friends Only (off) [x]"};
    }

    void menuBar()
    {
        QFETCH(uint32_t, permits);
        QFETCH(uint32_t, options);
        QFETCH(QStringList, friendsMenu);
        QFETCH(QStringList, optionsMenu);
        PermitsWindow window;
        window.permits = permits;
        window.systemOptions = options;
        window.Initialize();
        window.GenerateMenus();
        QStringList titles;
        QList<QMenu*> menus;
        for (QAction* action : window.menuBar()->actions()) {
            titles << action->text();
            menus << action->menu();
        }
        QCOMPARE(titles, (QStringList{"&Friends", "Status", "Options", "Help"}));
        QCOMPARE(entriesOf(menus[0]), friendsMenu);
        QCOMPARE(entriesOf(menus[1]), (QStringList{"Online", "Busy", "Do Not Disturb", "Appear Offline"}));
        QCOMPARE(entriesOf(menus[2]), optionsMenu);
        QCOMPARE(entriesOf(menus[3]), QStringList{"About OrvaneGames"});
        QCOMPARE(window.menuActions().exit->shortcut(), QKeySequence("Ctrl+Q"));
        // Built again, the bar holds the new menus only.
        window.GenerateMenus();
        QCOMPARE(window.menuBar()->actions().size(), 4);
    }

    void updateMenus_data()
    {
        QTest::addColumn<uint32_t>("permits");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("whereIs");
        QTest::addColumn<bool>("remove");
        QTest::newRow("0x7F, a player") << 0x7Fu << "Bob" << false << true;
        QTest::newRow("0x80, a player") << 0x80u << "Bob" << true << true;
        QTest::newRow("255, a player") << 255u << "Bob" << true << true;
        QTest::newRow("255, a group") << 255u << "Pals" << true << true;
        QTest::newRow("255, a heading") << 255u << "Orvane Friends" << false << false;
        QTest::newRow("bit 0x80 above the low byte only") << 0x8000u << "Bob" << false << true;
    }

    void updateMenus()
    {
        QFETCH(uint32_t, permits);
        QFETCH(QString, current);
        QFETCH(bool, whereIs);
        QFETCH(bool, remove);
        PermitsWindow window;
        window.permits = permits;
        window.systemOptions = 0x30000;
        window.chatOptions = 0x0E60;
        window.Initialize();
        fillTree(window);
        window.friendsTree.setCurrentItem(rowNamed(window.friendsTree, current));
        window.GenerateMenus();
        window.updateMenus();
        const auto& actions = window.menuActions();
        QCOMPARE(actions.whereIs->isEnabled(), whereIs);
        QCOMPARE(actions.remove->isEnabled(), remove);
        QVERIFY(actions.login->isEnabled());
        QVERIFY(!actions.logout->isEnabled());
        QCOMPARE(actions.options[2]->isEnabled(), bool(permits & 0x80));
        QCOMPARE(window.widgetPages().siteOptionButtons[4]->isEnabled(), bool(permits & 0x80));
        // Show only online set; no sound set (unchecked); announce checked.
        QVERIFY(actions.options[0]->isChecked());
        QVERIFY(!actions.options[1]->isChecked());
        QVERIFY(actions.options[2]->isChecked());
        // Own status 0 (no connection) shows "Appear Offline".
        QVERIFY(actions.status[3]->isChecked());
        QVERIFY(window.widgetPages().statusButtons[3]->isSelected());
        // Chat options 0x0E60: URLs and exits, time only, colours and fonts.
        const auto& pages = window.widgetPages();
        QList<bool> show;
        for (ZANOptionsButton* b : pages.showInChatButtons)
            show << b->isSelected();
        QCOMPARE(show, (QList<bool>{false, true, true, false}));
        QVERIFY(pages.timestampButtons[2]->isSelected());
        QVERIFY(!pages.timestampButtons[0]->isSelected());
        QVERIFY(pages.customFontButtons[0]->isSelected());
        QVERIFY(pages.customFontButtons[1]->isSelected());
    }

    void sampleFontFollowsTheWords_data()
    {
        QTest::addColumn<uint32_t>("font");
        QTest::addColumn<int>("options");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<int>("styleRow");
        QTest::addColumn<QString>("style");
        QTest::newRow("regular red") << 0x000000FFu << 0 << "Arial" << 8 << false << false << 0 << "color:#FF0000;";
        QTest::newRow("bold italic Verdana 18") << (0xC0000000u | (10u << 24) | 0x00FF00u) << 6 << "Verdana" << 18
                                                << true << true << 3 << "color:#00FF00;";
        QTest::newRow("italic Georgia 12") << (0x40000000u | (4u << 24)) << 4 << "Georgia" << 12 << false << true
                                           << 1 << "color:#000000;";
    }

    void sampleFontFollowsTheWords()
    {
        QFETCH(uint32_t, font);
        QFETCH(int, options);
        QFETCH(QString, family);
        QFETCH(int, points);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(int, styleRow);
        QFETCH(QString, style);
        ZANMobileFriends window;
        window.Initialize();
        window.chatTextColor = font;
        window.chatOptions = uint16_t(options);
        window.setSampleFont();
        const QFont f = window.sampleLabel.font();
        QCOMPARE(f.family(), family);
        QCOMPARE(f.pointSize(), points);
        QCOMPARE(f.bold(), bold);
        QCOMPARE(f.italic(), italic);
        QCOMPARE(window.widgetPages().styleList->currentRow(), styleRow);
        QCOMPARE(window.sampleLabel.styleSheet(), style);
    }

    void findItems_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("empty keeps the selection") << "" << QStringList{"Bob"};
        QTest::newRow("b* in either case, top level only") << "b*" << QStringList{"Blocked Players"};
        QTest::newRow("*in* whole text") << "*in*" << QStringList{"Ignore In Lobby"};
        QTest::newRow("no match clears") << "zz*" << QStringList{};
    }

    void findItems()
    {
        QFETCH(QString, pattern);
        QFETCH(QStringList, selected);
        ZANMobileFriends window;
        window.Initialize();
        fillTree(window);
        rowNamed(window.friendsTree, "Bob")->setSelected(true);
        QString title, label;
        ModalAnswer answer([](QWidget* w) { return qobject_cast<QInputDialog*>(w) != nullptr; },
                           [&](QWidget* w) {
                               auto* input = static_cast<QInputDialog*>(w);
                               title = input->windowTitle();
                               label = input->labelText();
                               input->setTextValue(pattern);
                               input->accept();
                           });
        window.findItems();
        QVERIFY(answer.fired);
        QCOMPARE(title, QString("Find Items"));
        QCOMPARE(label, QString("Text to find (including wildcards):"));
        QStringList seen;
        for (QTreeWidgetItem* row : window.friendsTree.selectedItems())
            seen << row->text(0);
        QCOMPARE(seen, selected);
    }

    // ---- option handlers: local words change only when the request went out

    void optionHandlers_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<bool>("menus");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<QJsonArray>("expect");
        QTest::addColumn<uint32_t>("systemAfter");
        QTest::addColumn<int>("chatAfter");
        QTest::addColumn<QString>("marks");
        const auto option = [](int mask, int value) {
            return list({toServer(0x108, QJsonArray{"me", mask, value})});
        };
        const auto chat = [](uint32_t font, int options) {
            return list({toServer(0x104, QJsonArray{"me", double(font), options})});
        };
        // Start: system options 0x20000 (no sound), chat options 0x115,
        // font word 0x000000FF.
        QTest::newRow("block broadcasts button") << "site 3" << false << true << option(0x40000, 0x40000)
                                                 << 0x60000u << 0x115 << "block:1";
        QTest::newRow("block broadcasts button, refused") << "site 3" << false << false << QJsonArray() << 0x20000u
                                                          << 0x115 << "block:0";
        QTest::newRow("block broadcasts through the menu") << "site 3" << true << true << option(0x40000, 0x40000)
                                                           << 0x60000u << 0x115 << "block:1";
        QTest::newRow("block broadcasts through the menu, refused")
            << "site 3" << true << false << QJsonArray() << 0x20000u << 0x115 << "block:0";
        QTest::newRow("sound button selects sound") << "site 1" << false << true << option(0x20000, 0) << 0u << 0x115
                                                    << "sound:1";
        QTest::newRow("announce option action unchecked")
            << "action 2" << true << true << option(0x80000, 0x80000) << 0xA0000u << 0x115 << "announce:0";
        QTest::newRow("online-only action, refused") << "action 0" << true << false << QJsonArray() << 0x20000u
                                                     << 0x115 << "online:0";
        QTest::newRow("see chats") << "seeChats" << false << true << option(0x10000, 0) << 0x20000u << 0x115 << "";
        QTest::newRow("see chats, refused") << "seeChats" << false << false << QJsonArray() << 0x20000u << 0x115
                                            << "";
        QTest::newRow("time only") << "stamp 2" << false << true << chat(0xFF, 0x215) << 0x20000u << 0x215
                                   << "stamp:2";
        QTest::newRow("time only, refused") << "stamp 2" << false << false << QJsonArray() << 0x20000u << 0x115
                                            << "stamp:1";
        QTest::newRow("font size row 6") << "size 6" << false << true << chat(0xFF, 0x116) << 0x20000u << 0x116
                                         << "size:6";
        QTest::newRow("font size, refused") << "size 6" << false << false << QJsonArray() << 0x20000u << 0x115
                                            << "size:5";
        QTest::newRow("busy button") << "status 17" << false << true << ownStatus(17) << 0x20000u << 0x115
                                     << "status:17";
        QTest::newRow("busy through the menu") << "status 17" << true << true << ownStatus(17) << 0x20000u << 0x115
                                               << "status:17";
        QTest::newRow("busy, refused") << "status 17" << false << false << QJsonArray() << 0x20000u << 0x115
                                       << "status:16";
    }

    void optionHandlers()
    {
        QFETCH(QString, handler);
        QFETCH(bool, menus);
        QFETCH(bool, granted);
        QFETCH(QJsonArray, expect);
        QFETCH(uint32_t, systemAfter);
        QFETCH(int, chatAfter);
        QFETCH(QString, marks);
        Session s;
        ZANMobileFriends window;
        window.systemOptions = 0x20000;
        window.chatOptions = 0x115;
        window.chatTextColor = 0xFF;
        // Without the server's own bit 0x1 nothing of this can be sent.
        const int permits = granted ? kFriendsGrant : (kFriendsGrant & ~0x1);
        QVERIFY2(logIn(s, window, expect, permits), s.peer.errors().constData());
        if (menus)
            window.GenerateMenus();
        window.updateMenus();
        const auto& pages = window.widgetPages();
        const QStringList words = handler.split(' ');
        const int value = words.value(1).toInt();
        if (words[0] == "site") {
            pages.siteOptionButtons[value]->click();
        } else if (words[0] == "action") {
            QAction* action = window.menuActions().options[value];
            action->setEnabled(true);
            action->trigger();
        } else if (words[0] == "seeChats") {
            pages.topButtons[0]->click();
            // The trees follow the choice whether or not it went out.
            QVERIFY(!window.chatTree.isHidden());
            QCOMPARE(pages.topButtons[0]->text(), QString("See Friends"));
        } else if (words[0] == "stamp") {
            pages.timestampButtons[value]->click();
        } else if (words[0] == "size") {
            // The window is never shown, so its list takes no mouse: the
            // selection and the list's own signal stand for the click.
            pages.sizeList->setCurrentRow(value);
            emit pages.sizeList->clicked(pages.sizeList->model()->index(value, 0));
        } else if (words[0] == "status") {
            pages.statusButtons[value - 16]->click();
        }
        QCOMPARE(window.systemOptions, systemAfter);
        QCOMPARE(int(window.chatOptions), chatAfter);
        const QStringList mark = marks.split(':');
        if (mark[0] == "block" || mark[0] == "sound" || mark[0] == "announce" || mark[0] == "online") {
            const int index = mark[0] == "block" ? 3 : mark[0] == "sound" ? 1 : mark[0] == "announce" ? 2 : 0;
            QCOMPARE(pages.siteOptionButtons[index]->isSelected(), mark[1] == "1");
            if (window.menuActions().options[index])
                QCOMPARE(window.menuActions().options[index]->isChecked(), mark[1] == "1");
        } else if (mark[0] == "stamp") {
            QVERIFY(pages.timestampButtons[mark[1].toInt()]->isSelected());
        } else if (mark[0] == "size") {
            QCOMPARE(pages.sizeList->currentRow(), mark[1].toInt());
        } else if (mark[0] == "status") {
            QVERIFY(pages.statusButtons[mark[1].toInt() - 16]->isSelected());
            if (window.menuActions().status[0])
                QVERIFY(window.menuActions().status[mark[1].toInt() - 16]->isChecked());
        }
        finish(s, window);
    }

    // ---- the slot-status groups: each click one request with the group's bits

    void slotStatusGroups_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QList<int>>("sent");
        // Start: font row 5, emoticons and date-and-time stamps on (0x115).
        QTest::newRow("time only") << 4 << QList<int>{2} << QList<int>{0x215};
        QTest::newRow("stamps off") << 4 << QList<int>{0} << QList<int>{0x015};
        QTest::newRow("date and time again is off") << 4 << QList<int>{1} << QList<int>{0x015};
        QTest::newRow("urls and exits") << 3 << QList<int>{1, 2} << QList<int>{0x155, 0x175};
        QTest::newRow("emoticons off") << 3 << QList<int>{0} << QList<int>{0x105};
        QTest::newRow("table exits") << 3 << QList<int>{3} << QList<int>{0x195};
        QTest::newRow("colours and fonts") << 5 << QList<int>{0, 1} << QList<int>{0x515, 0xD15};
        QTest::newRow("fonts on and off") << 5 << QList<int>{1, 1} << QList<int>{0x915, 0x115};
    }

    void slotStatusGroups()
    {
        QFETCH(int, group);
        QFETCH(QList<int>, clicks);
        QFETCH(QList<int>, sent);
        QJsonArray expect;
        for (int options : sent)
            expect.append(toServer(0x104, QJsonArray{"me", double(0x800000FFu), options}));
        Session s;
        ZANMobileFriends window;
        window.chatOptions = 0x115;
        window.chatTextColor = 0x800000FF;
        QVERIFY2(logIn(s, window, expect), s.peer.errors().constData());
        // Another window's button of the same group must not count.
        ZANMobileFriends other;
        other.Initialize();
        ownButtons(&other, 3)[3]->setSelected(true, 10);
        window.updateMenus();
        const auto& pages = window.widgetPages();
        ZANOptionsButton* const* buttons =
            group == 3 ? pages.showInChatButtons : group == 4 ? pages.timestampButtons : pages.customFontButtons;
        for (int value : clicks)
            buttons[value]->click();
        QCOMPARE(int(window.chatOptions), sent.last());
        finish(s, window);
    }

    // ---- font and colour setters

    void fontAndColourSetters_data()
    {
        QTest::addColumn<QString>("setter");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<uint32_t>("font");
        QTest::addColumn<int>("options");
        QTest::addColumn<bool>("sends");
        // Start: font word 0x8100FF00 (bold, font row 1, green), options 0x115.
        QTest::newRow("size row 0") << "size" << 0 << "" << 0x8100FF00u << 0x110 << true;
        QTest::newRow("size row 6") << "size" << 6 << "" << 0x8100FF00u << 0x116 << true;
        QTest::newRow("font row 9, the second table's first") << "font" << 9 << "" << 0x8900FF00u << 0x115 << true;
        QTest::newRow("font row 16") << "font" << 16 << "" << 0x9000FF00u << 0x115 << true;
        QTest::newRow("style regular") << "style" << 0 << "" << 0x0100FF00u << 0x115 << true;
        QTest::newRow("style italic") << "style" << 1 << "" << 0x4100FF00u << 0x115 << true;
        QTest::newRow("style bold italic") << "style" << 3 << "" << 0xC100FF00u << 0x115 << true;
        QTest::newRow("colour red") << "colour" << 0 << "#ff0000" << 0x810000FFu << 0x115 << true;
        QTest::newRow("colour blue") << "colour" << 0 << "#0000ff" << 0x81FF0000u << 0x115 << true;
        QTest::newRow("colour cancelled") << "colour" << 0 << "" << 0x8100FF00u << 0x115 << false;
    }

    void fontAndColourSetters()
    {
        QFETCH(QString, setter);
        QFETCH(int, row);
        QFETCH(QString, colour);
        QFETCH(uint32_t, font);
        QFETCH(int, options);
        QFETCH(bool, sends);
        const QJsonArray expect =
            sends ? list({toServer(0x104, QJsonArray{"me", double(font), options})}) : QJsonArray();
        Session s;
        ZANMobileFriends window;
        window.chatTextColor = 0x8100FF00;
        window.chatOptions = 0x115;
        QVERIFY2(logIn(s, window, expect), s.peer.errors().constData());
        const auto& pages = window.widgetPages();
        QColor offered;
        if (setter == "colour") {
            ModalAnswer answer([](QWidget* w) { return qobject_cast<QColorDialog*>(w) != nullptr; },
                               [&](QWidget* w) {
                                   auto* dialog = static_cast<QColorDialog*>(w);
                                   offered = dialog->currentColor();
                                   if (colour.isEmpty()) {
                                       dialog->reject();
                                       return;
                                   }
                                   dialog->setCurrentColor(QColor(colour));
                                   dialog->accept();
                               });
            pages.pickColorButton->click();
            QVERIFY(answer.fired);
            QCOMPARE(offered, QColor(0, 255, 0));
            if (!colour.isEmpty())
                QCOMPARE(window.sampleLabel.styleSheet(), "color:" + colour + ";");
        } else {
            QListWidget* listWidget =
                setter == "size" ? pages.sizeList : setter == "font" ? pages.fontList : pages.styleList;
            emit listWidget->clicked(listWidget->model()->index(row, 0));
            // The sample follows the new words.
            if (setter == "font")
                QCOMPARE(window.sampleLabel.font().family(), listWidget->item(row)->text());
            if (setter == "size")
                QCOMPARE(window.sampleLabel.font().pointSize(), listWidget->item(row)->text().toInt());
        }
        QCOMPARE(window.chatTextColor, font);
        QCOMPARE(int(window.chatOptions), options);
        finish(s, window);
    }

    void fontSetterRefusedChangesNothing_data()
    {
        QTest::addColumn<QString>("setter");
        QTest::newRow("size") << "size";
        QTest::newRow("font") << "font";
        QTest::newRow("style") << "style";
        QTest::newRow("colour") << "colour";
    }

    void fontSetterRefusedChangesNothing()
    {
        QFETCH(QString, setter);
        Session s;
        ZANMobileFriends window;
        window.chatTextColor = 0x8100FF00;
        window.chatOptions = 0x115;
        QVERIFY2(logIn(s, window, QJsonArray(), kFriendsGrant & ~0x1), s.peer.errors().constData());
        window.updateMenus();
        const auto& pages = window.widgetPages();
        if (setter == "colour") {
            ModalAnswer answer([](QWidget* w) { return qobject_cast<QColorDialog*>(w) != nullptr; },
                               [&](QWidget* w) {
                                   auto* dialog = static_cast<QColorDialog*>(w);
                                   dialog->setCurrentColor(Qt::red);
                                   dialog->accept();
                               });
            window.getColorChoiceDialog();
            QVERIFY(answer.fired);
        } else {
            QListWidget* listWidget =
                setter == "size" ? pages.sizeList : setter == "font" ? pages.fontList : pages.styleList;
            listWidget->setCurrentRow(3);
            emit listWidget->clicked(listWidget->model()->index(3, 0));
        }
        QCOMPARE(window.chatTextColor, 0x8100FF00u);
        QCOMPARE(int(window.chatOptions), 0x115);
        // The lists show the words as they stand.
        QCOMPARE(pages.sizeList->currentRow(), 5);
        QCOMPARE(pages.fontList->currentRow(), 1);
        QCOMPARE(pages.styleList->currentRow(), 2);
        QCOMPARE(window.sampleLabel.styleSheet(), QString("color:#00FF00;"));
        finish(s, window);
    }

    // ---- page controls

    void setOnlineFriendsTwice()
    {
        Session s;
        ZANMobileFriends window;
        const QJsonArray expect = list(
            {toServer(0x108, QJsonArray{"me", 0x10000, 0}), toServer(0x108, QJsonArray{"me", 0x10000, 0x10000})});
        QVERIFY2(logIn(s, window, expect), s.peer.errors().constData());
        window.setOnlineFriends();
        QVERIFY(window.friendsTree.isHidden());
        QVERIFY(!window.chatTree.isHidden());
        QVERIFY(!s.root.systemShowOnlyOnline);
        window.setOnlineFriends();
        QVERIFY(!window.friendsTree.isHidden());
        QVERIFY(window.chatTree.isHidden());
        QCOMPARE(window.widgetPages().topButtons[0]->text(), QString("See Chats"));
        QCOMPARE(window.systemOptions & 0x10000, 0x10000u);
        QVERIFY(s.root.systemShowOnlyOnline);
        finish(s, window);
    }

    void editFriendsToggleAndLoginButtons()
    {
        ZANMobileFriends window;
        window.Initialize();
        const auto& pages = window.widgetPages();
        window.chatTree.show();
        window.toggleAddPlayersButton();
        QVERIFY(!pages.rosterButtonsBox->isHidden());
        QVERIFY(window.chatBox.isHidden());
        QVERIFY(window.chatTree.isHidden());
        QCOMPARE(pages.topButtons[1]->text(), QString("Hide Friends"));
        window.toggleAddPlayersButton();
        QVERIFY(pages.rosterButtonsBox->isHidden());
        QVERIFY(!window.chatBox.isHidden());
        QCOMPARE(pages.topButtons[1]->text(), QString("Edit Friends"));

        window.InitializeLobby();
        window.updateMenuButtons();
        QList<bool> hidden;
        for (ZANPushButton* b : pages.topButtons)
            hidden << b->isHidden();
        QCOMPARE(hidden, (QList<bool>{false, false, false, true, false}));
        window.toggleAddPlayersButton();
        window.logout();
        hidden.clear();
        for (ZANPushButton* b : pages.topButtons)
            hidden << b->isHidden();
        QCOMPARE(hidden, (QList<bool>{true, true, true, false, true}));
        QVERIFY(pages.rosterButtonsBox->isHidden());
        QVERIFY(!window.chatBox.isHidden());
    }

    // The settings page's return label turns back to the main page with the
    // friends tree; the page keeps its other state.
    void returnLabelTurnsBack()
    {
        ZANMobileFriends window;
        window.Initialize();
        const auto& pages = window.widgetPages();
        window.toggleAddPlayersButton();
        window.chatTree.show();
        window.friendsTree.hide();
        window.goSettings();
        QCOMPARE(pages.stack->currentIndex(), 1);
        QCOMPARE(window.returnLabel.text(), QString("<--  Return to Friends"));
        QTest::mousePress(&window.returnLabel, Qt::LeftButton);
        QCOMPARE(pages.stack->currentIndex(), 0);
        QVERIFY(!window.friendsTree.isHidden());
        QVERIFY(window.chatTree.isHidden());
        QVERIFY(!pages.rosterButtonsBox->isHidden());
        QCOMPARE(pages.topButtons[1]->text(), QString("Hide Friends"));
    }

    void reloginCancelledLeavesTheLoginMenu()
    {
        ZANMobileFriends window;
        window.Initialize();
        window.GenerateMenus();
        QPointer<QAction> oldStatus = window.menuActions().status[0];
        ModalAnswer cancel(named("myDialog"), [](QWidget* d) { pressOk(d, false); });
        QVERIFY(!window.relogin());
        QVERIFY(cancel.fired);
        const QList<QAction*> bar = window.menuBar()->actions();
        QCOMPARE(bar.size(), 1);
        QCOMPARE(bar[0]->text(), QString("&Friends"));
        QCOMPARE(entriesOf(bar[0]->menu()), QStringList{"&Login"});
        QVERIFY(!window.menuActions().status[0]);
        QCOMPARE(window.menuActions().login.data(), bar[0]->menu()->actions().first());
        // The status buttons still work with no action left to go through:
        // refused here (no connection), the marks show the known status.
        window.widgetPages().statusButtons[1]->click();
        QVERIFY(!window.widgetPages().statusButtons[1]->isSelected());
        QVERIFY(window.widgetPages().statusButtons[3]->isSelected());
    }

    // A protocol object that refuses to start: the login menu alone, the
    // logged-out buttons, and nothing left running.
    void reloginRefused()
    {
        RefusingWindow window;
        window.Initialize();
        window.InitializeLobby();
        window.GenerateMenus();
        auto answer = answerLogin();
        QVERIFY(!window.relogin());
        QVERIFY(answer->fired);
        QVERIFY(!window.friendsComm());
        QVERIFY(!window.isLoggedIn());
        const QList<QAction*> bar = window.menuBar()->actions();
        QCOMPARE(bar.size(), 1);
        QCOMPARE(entriesOf(bar[0]->menu()), QStringList{"&Login"});
        QVERIFY(window.widgetPages().topButtons[4]->isHidden());
        QVERIFY(!window.widgetPages().topButtons[3]->isHidden());
    }

    void queuesAreFirstInFirstOut()
    {
        ZANMobileFriends window;
        QCOMPARE(int(window.getNextRequest()), 0);
        QCOMPARE(window.getNextQueuedData(), QString());
        window.addQueuedData("one");
        window.addQueuedData("two");
        window.addQueuedRequest(ZANMobileFriends::QueuedRequests(7));
        window.addQueuedRequest(ZANMobileFriends::QueuedRequests(3));
        QCOMPARE(window.getNextQueuedData(), QString("one"));
        QCOMPARE(window.getNextQueuedData(), QString("two"));
        QCOMPARE(window.getNextQueuedData(), QString());
        QCOMPARE(int(window.getNextRequest()), 7);
        QCOMPARE(int(window.getNextRequest()), 3);
        QCOMPARE(int(window.getNextRequest()), 0);
    }

    void underConstructionIsAnAlert()
    {
        ZANMobileFriends window;
        FakeRoot root;
        window.setQMLInterface(&root);
        window.postUnderConstruction();
        QCOMPARE(root.calls, QStringList{"showAlertWindow(Placeholder - Not Finished|Under Construction)"});
    }
};

QTEST_MAIN(TestFriendsWidgets)
#include "tst_friendswidgets.moc"
