// One member of the scripted site for the fault tests: the real friends
// window, lobby window and table model under the real main page, wired as
// start-up wires them and shown on the platform it runs on (offscreen in
// the runs), so that the pages are laid out and drawn as the lines come; as
// a program of its own so that two members never share the protocol
// library's process-wide state. It is driven by its command line and writes
// what it saw as one JSON report, the frames the window drew among it.
//
//   chat:  logs in to the friends server and the room, waits for its peer in
//          both, sends lobby lines and private lines to the peer, one of
//          each per tick, at least N of each and on until the site's faults
//          are over (the release file), and records every line arriving
//          (protocol report with its time, lobby chat model, lobby page as
//          it shows its text, private page as it shows its lines); at each
//          frame drawn after the lobby page's text changed, and at the end,
//          it holds the page's lines against the last lines its lobby chat
//          took, as many as the chat's model keeps. Once its own lines have all come back it says
//          "DONE-<nick>-<lobby lines>-<private lines>" in the room, and it
//          ends when both members have said so and it has every line the
//          peer counted.
//   flood: enters the room, notes its resident memory and the room's
//          population once the room has reported everybody in it (with
//          how much of the flood had come by then, and when), times
//          the gaps between the ticks of a 200 ms timer until the flood's
//          last line ("FLOOD-END") has arrived, and notes its memory again;
//          it counts the flood's lines, entries and exits as the protocol
//          reported them, the lines the lobby chat model took, the most
//          rows it held (at each of its notices) and the lines the lobby
//          page showed, and holds the page's lines against the chat's as
//          in chat.
//   match: enters the room, waits for its peer, sits in its chair at one
//          table and presses "Start"; the lobby makes the table's cribbage
//          game on the program's own game host, and the robot clicks a
//          random legal move whenever the game has one, the table's page
//          showing the game. After every game
//          event that settled an exchange (a message taken in or sent) or
//          changed what both chairs must agree on, it appends
//          "ordinal chair1 chair2 digest" to its digest log: chair1 and
//          chair2 count the game messages of each chair its record has taken
//          in (its own as it sent them, the other's as they arrived), so the
//          same counts on both sides mean the same exchange. Once the match
//          is over it says "DONE" in the room and ends when both have; a
//          game that goes with its table after the match is over (the other
//          ended first) stands as its last state, one lost before fails.

#include "gamemodule.h"
#include "localsitehost.h"
#include "lobbylinks.h"
#include "matchdigest.h"
#include "boxanswers.h"
#include "modalboxes.h"
#include "robot.h"
#include "zangame.h"
#include "zan_friendscomm.h"
#include "zan_lobbycomm.h"
#include "chattext.h"
#include "quickitems.h"
#include "zan_log.h"
#include "zan_settings.h"
#include "zanhandleurl.h"
#include "zanimageprovider.h"
#include "zanmobilefriends.h"
#include "zanmobilelobby.h"
#include "zansiteindex.h"
#include "zanstartup.h"
#include "zantableindex.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJSValue>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QSaveFile>
#include <QSet>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>
#include <random>

namespace {

// A line of the test: L (lobby) or P (private), the sender, its number.
const QRegularExpression kToken(QStringLiteral("\\b([LP])-([a-z]+)-(\\d+)\\b"));
const QRegularExpression kDone(QStringLiteral("\\bDONE-([a-z]+)-(\\d+)-(\\d+)\\b"));
const QRegularExpression kFloodLine(QStringLiteral("^flood line (\\d+)$"));
const QLatin1String kFloodEnd("FLOOD-END");
const QRegularExpression kFloodMember(QStringLiteral("^Flood\\d{5}$"));

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// How long (ns) the calling thread has waited so far for a processor while
// it could run, as the kernel accounts it; -1 where there is no account.
qint64 processorWaitNs()
{
    QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // Time on a processor, time waiting for one, time slices.
    bool ok = false;
    const qint64 waited = stat.readAll().split(' ').value(1).trimmed().toLongLong(&ok);
    return ok ? waited : -1;
}

// What arrived, by kind and sender, in arrival order, and when each line
// first came (ms of the machine's monotonic clock; none: not timed).
struct Arrivals
{
    QHash<QString, QList<int>> bySender;
    QHash<QString, qint64> firstMs;

    void add(const QString& text, const QString& kind, qint64 ms = -1)
    {
        auto it = kToken.globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            if (m.captured(1) != kind)
                continue;
            bySender[m.captured(2)].append(m.captured(3).toInt());
            if (ms >= 0 && !firstMs.contains(m.captured(0)))
                firstMs.insert(m.captured(0), ms);
        }
    }
    QJsonObject times() const
    {
        QJsonObject out;
        for (auto it = firstMs.cbegin(); it != firstMs.cend(); ++it)
            out.insert(it.key(), double(it.value()));
        return out;
    }
    int count(const QString& sender) const { return bySender.value(sender).size(); }
    QJsonObject json() const
    {
        QJsonObject out;
        for (auto it = bySender.cbegin(); it != bySender.cend(); ++it) {
            QJsonArray list;
            for (int n : it.value())
                list.append(n);
            out.insert(it.key(), list);
        }
        return out;
    }
};

// The tokens a page shows more than once.
int duplicates(const QStringList& tokens)
{
    QSet<QString> seen;
    int twice = 0;
    for (const QString& t : tokens) {
        if (seen.contains(t))
            ++twice;
        seen.insert(t);
    }
    return twice;
}

// A line of chat as a comparison takes it: its text as shown, pictures
// left out and blanks made single, so that a line break and a paragraph
// break read the same.
QString plainLine(QString shown)
{
    shown.remove(QChar::ObjectReplacementCharacter);
    return shown.simplified();
}

// The lines a chat text shows, each as a comparison takes it.
QStringList shownLines(const QString& text)
{
    static const QRegularExpression kLineEnd(QStringLiteral("[\\n\\x{2028}\\x{2029}]"));
    QStringList lines;
    for (const QString& line : text.split(kLineEnd, Qt::SkipEmptyParts)) {
        const QString plain = plainLine(line);
        if (!plain.isEmpty())
            lines << plain;
    }
    return lines;
}

// What a line of the lobby chat's markup shows.
QString lineOfMarkup(const QString& markup)
{
    QTextDocument document;
    document.setHtml(markup);
    return plainLine(document.toPlainText());
}

QStringList tokensOf(const QString& text)
{
    QStringList out;
    auto it = kToken.globalMatch(text);
    while (it.hasNext())
        out << it.next().captured(0);
    return out;
}

} // namespace

// The real main page over the member's windows, loaded and wired as
// start-up loads and wires it and shown on the platform the member runs on,
// and what the member reads off it: the frames the window drew, the lobby
// page's text each time it changes, the private pages and the table pages
// as they show their lines, and the boxes the page put up.
class PageView : public QObject
{
    Q_OBJECT

public:
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = nullptr;
    QObject* root = nullptr;
    int frames = 0;
    int lobbyPageUpdates = 0;
    bool floodEndShown = false;   // the lobby page's text holds the flood's last line
    int lobbyPageMostDuplicates = 0;
    int floodLinesShownMost = 0;
    // The lines the member's lobby chat took, as the page shows each, the
    // newest last and no more than its model keeps; the number of lines it
    // keeps now; and whether the room has handed its chat to the page yet
    // (until then the lines are only kept).
    QStringList lobbyReceived;
    std::function<int()> lobbyLinesKept;
    std::function<bool()> lobbyChatOnPage;
    // The reads of the page held against the chat, those whose lines were
    // not the chat's last ones in order, and the first of them.
    int lobbyPageChecks = 0;
    int lobbyPageMismatches = 0;
    QJsonObject lobbyPageFirstMismatch;
    QStringList alerts;
    std::function<void()> onAlert;
    std::function<void()> onPrivatePage;

    bool load(const ZANPageObjects& objects, const QUrl& web)
    {
        engine = std::make_unique<QQmlApplicationEngine>();
        exposeToPages(*engine, objects);
        engine->load(QUrl(QStringLiteral("qrc:/main.qml")));
        if (engine->rootObjects().isEmpty())
            return false;
        root = engine->rootObjects().first();
        window = qobject_cast<QQuickWindow*>(root);
        if (!window)
            return false;
        connect(window, &QQuickWindow::frameSwapped, this, [this] { ++frames; });
        // The lobby chat as the member sees it: read once before each frame
        // it changed for, not at every step of the page's change.
        connect(window, &QQuickWindow::afterAnimating, this, [this] { readLobbyChat(); });
        attachMainPage(*root, objects, web);
        connect(root, SIGNAL(lobbyOpenedChanged()), this, SLOT(lobbyPageChanged()));
        connect(root, SIGNAL(numAlertMessagesChanged()), this, SLOT(alertsChanged()));
        connect(root, SIGNAL(numChatsChanged()), this, SLOT(chatsChanged()));
        return true;
    }

    // The pages of one kind on the page stack, in its order.
    QList<QQuickItem*> pages(const QString& windowType) const
    {
        QList<QQuickItem*> out;
        QQuickItem* stack = window ? findQuickItem(window->contentItem(), QStringLiteral("stackView")) : nullptr;
        const int count = stack ? stack->property("count").toInt() : 0;
        for (int i = 0; i < count; ++i) {
            QQuickItem* page = nullptr;
            QMetaObject::invokeMethod(stack, "itemAt", Q_RETURN_ARG(QQuickItem*, page), Q_ARG(int, i));
            if (page && page->property("windowType").toString() == windowType)
                out << page;
        }
        return out;
    }

    // Each private page's text as it shows it, keyed "chat1:chat2"; a key
    // shown on a second page gets the second a mark of its own.
    QList<QPair<QString, QString>> privatePages() const
    {
        QList<QPair<QString, QString>> out;
        QSet<QString> keys;
        for (QQuickItem* page : pages(QStringLiteral("Chat"))) {
            QString key = QStringLiteral("%1:%2")
                              .arg(page->property("chatID1").toInt())
                              .arg(page->property("chatID2").toInt());
            while (keys.contains(key))
                key += QLatin1Char('+');
            keys.insert(key);
            out << qMakePair(key, shownChat(findQuickItem(page, QStringLiteral("chatText"))));
        }
        return out;
    }

    // Each table page's text, by its table.
    QJsonObject tablePages() const
    {
        QJsonObject out;
        for (QQuickItem* page : pages(QStringLiteral("Table")))
            out.insert(page->property("tableNum").toString(), page->property("bodyTextText").toString());
        return out;
    }

private slots:
    // The lobby page comes with the room and goes with it: its chat is read
    // whenever the text it shows changes.
    void lobbyPageChanged()
    {
        if (lobbyChat)
            disconnect(lobbyChat, nullptr, this, nullptr);
        lobbyChat = nullptr;
        const QList<QQuickItem*> lobbies = pages(QStringLiteral("Lobby"));
        if (!root->property("lobbyOpened").toBool() || lobbies.isEmpty())
            return;
        lobbyChat = findQuickItem(lobbies.last(), QStringLiteral("chatArea"));
        if (!lobbyChat)
            return;
        connect(lobbyChat, SIGNAL(textChanged()), this, SLOT(lobbyTextChanged()));
        lobbyTextChanged();
    }

    void lobbyTextChanged() { lobbyChatChanged = true; }

public:
    // What the lobby page shows now, if it changed since it was last read.
    void readLobbyChat()
    {
        if (!lobbyChatChanged || !lobbyChat)
            return;
        lobbyChatChanged = false;
        const QString text = shownChat(lobbyChat);
        ++lobbyPageUpdates;
        const int flood = text.count(QStringLiteral("flood line")) + text.count(kFloodEnd);
        floodLinesShownMost = qMax(floodLinesShownMost, flood);
        floodEndShown = text.contains(kFloodEnd);
        lobbyPageMostDuplicates = qMax(lobbyPageMostDuplicates, duplicates(tokensOf(text)));
        const QJsonObject compared = compareLobbyLines(text);
        if (compared.isEmpty())
            return;
        ++lobbyPageChecks;
        if (compared.value("same").toBool())
            return;
        if (!lobbyPageMismatches)
            lobbyPageFirstMismatch = compared;
        ++lobbyPageMismatches;
    }

    // The page's lines against the chat's at the end, whether or not they
    // changed since the last frame.
    QJsonObject lobbyPageAtEnd() const
    {
        return lobbyChat ? compareLobbyLines(shownChat(lobbyChat)) : QJsonObject{{"noPage", true}};
    }

    // The page must hold exactly the chat's last lines, as many as its model
    // keeps, in order: a line missing in the middle, one shown twice or one
    // the chat let go shows at the first frame drawn for it. What the
    // comparison found: the counts and the first line where the two part,
    // with its neighbours; nothing while the room has not handed its chat
    // to the page.
    QJsonObject compareLobbyLines(const QString& text) const
    {
        if (lobbyChatOnPage && !lobbyChatOnPage())
            return {};
        const QStringList shown = shownLines(text);
        const int kept = lobbyLinesKept ? lobbyLinesKept() : 0;
        const QStringList last = lobbyReceived.mid(qMax(0, lobbyReceived.size() - kept));
        QJsonObject out{{"shown", shown.size()}, {"expected", last.size()}, {"same", shown == last}};
        if (shown == last)
            return out;
        int at = 0;
        while (at < shown.size() && at < last.size() && shown.at(at) == last.at(at))
            ++at;
        out.insert("partAt", at);
        out.insert("shownThere", QJsonArray::fromStringList(shown.mid(qMax(0, at - 1), 3)));
        out.insert("expectedThere", QJsonArray::fromStringList(last.mid(qMax(0, at - 1), 3)));
        return out;
    }

private slots:
    void alertsChanged()
    {
        const int count = root->property("numAlertMessages").toInt();
        const QJSValue boxes = root->property("alertMessageObject").value<QJSValue>();
        for (int i = alertsSeen; i < count; ++i) {
            const QObject* box = boxes.property(quint32(i)).toQObject();
            if (box)
                alerts << box->property("alertTitle").toString() + ": " + box->property("alertMessage").toString();
        }
        const bool more = count > alertsSeen;
        alertsSeen = count;
        if (more && onAlert)
            onAlert();
    }

    void chatsChanged()
    {
        if (onPrivatePage)
            onPrivatePage();
    }

private:
    QPointer<QQuickItem> lobbyChat;
    bool lobbyChatChanged = false;
    int alertsSeen = 0;
};

// The program's game host, counting the game messages and saves it sends.
class CountingHost : public LocalSiteHost
{
public:
    using LocalSiteHost::LocalSiteHost;
    int sent = 0;
    int saves = 0;
    // Whether the room's connection is being made again.
    std::function<bool()> reconnecting;
    int sentWhileReconnecting = 0;
    void sendGameMsg(TarrowGame& game, int msgId, int value, const QByteArray& data) override
    {
        count();
        ZANGameHost::sendGameMsg(game, msgId, value, data);
    }
    void sendGameMsg2(TarrowGame& game, int toUser, int msgId, int value, const QByteArray& data) override
    {
        count();
        ZANGameHost::sendGameMsg2(game, toUser, msgId, value, data);
    }
    void matchSave(TarrowGame& game, const QVector<int>& ids, short value, const QByteArray& data) override
    {
        ++saves;
        ZANGameHost::matchSave(game, ids, value, data);
    }

private:
    void count()
    {
        ++sent;
        if (reconnecting && reconnecting())
            ++sentWhileReconnecting;
    }
};

// The table's cribbage game as the lobby makes it, telling after each event
// it handled (a game message, a click, a timer, the match store's answers)
// so that its record can be looked at once the event is through.
class WatchedGame : public ZANGame
{
public:
    using ZANGame::ZANGame;
    ~WatchedGame() override
    {
        if (onGone)
            onGone(*this);
    }
    int received = 0;
    std::function<void()> onEvent;
    // Called as the game goes, its record still whole.
    std::function<void(const WatchedGame&)> onGone;

    void GetGameMsg(int fromUser, int msgId, int value, char* data, int len) override
    {
        ++received;
        ZANGame::GetGameMsg(fromUser, msgId, value, data, len);
        told();
    }
    void MouseDown(int x, int y, int button) override
    {
        ZANGame::MouseDown(x, y, button);
        told();
    }
    void OnTimerFired(unsigned int timerId) override
    {
        ZANGame::OnTimerFired(timerId);
        told();
    }
    void OnMatchQuery(int a, int count, int* ids) override
    {
        ZANGame::OnMatchQuery(a, count, ids);
        told();
    }
    void OnMatchRestore(int count, int* ids, int a, int b, int len, char* data) override
    {
        ZANGame::OnMatchRestore(count, ids, a, b, len, data);
        told();
    }
    void UserEnter(int userId, char* nick, int seat) override
    {
        ZANGame::UserEnter(userId, nick, seat);
        told();
    }

private:
    void told()
    {
        if (onEvent)
            onEvent();
    }
};

// Every box is answered at once with its default and noted; the friends
// login dialog gets the member's name and password and its OK pressed.
class NotingBoxes : public ModalDialogs
{
public:
    QStringList shown;
    QString loginName, loginPassword;
    int run(QDialog& dialog) override
    {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            shown << box->text().trimmed() + " | " + box->informativeText();
            return box->defaultButton() ? int(box->standardButton(box->defaultButton())) : int(QMessageBox::Ok);
        }
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        if (dialog.objectName() == QLatin1String("myDialog") && buttons && !loginName.isEmpty()) {
            dialog.findChild<QLineEdit*>("loginUsername")->setText(loginName);
            dialog.findChild<QLineEdit*>("loginPassword")->setText(loginPassword);
            buttons->button(QDialogButtonBox::Ok)->click();
            return dialog.result();
        }
        shown << "dialog | " + dialog.windowTitle();
        return QDialog::Rejected;
    }
};

// The lobby window, with the room's chat lines noted as the protocol reports
// them before the window handles them.
class NotingLobby : public ZANMobileLobby
{
public:
    // Game messages for a table whose game did not exist when they came.
    int gameMessagesWithoutGame = 0;
    // The flood's members coming and going, as the protocol reported them.
    int floodEntries = 0;
    int floodExits = 0;
    void UserEnter(uint32_t userId, char* nick, char* data, int length, uint32_t permits, uint16_t sortOrder,
                   uint16_t icon, uint16_t status, short node, uint32_t extra, int source, long date) override
    {
        if (nick && kFloodMember.match(QLatin1String(nick)).hasMatch()) {
            ++floodEntries;
            if (onFloodEntry)
                onFloodEntry();
        }
        ZANMobileLobby::UserEnter(userId, nick, data, length, permits, sortOrder, icon, status, node, extra, source,
                                  date);
    }
    void UserExit(uint32_t userId, char* nick, long date) override
    {
        if (nick && kFloodMember.match(QLatin1String(nick)).hasMatch())
            ++floodExits;
        ZANMobileLobby::UserExit(userId, nick, date);
    }
    void Rcv_GameMsg(uint16_t table, int from, int msgId, int value, char* data, int length) override
    {
        if (!tableGames().game(table))
            ++gameMessagesWithoutGame;
        ZANMobileLobby::Rcv_GameMsg(table, from, msgId, value, data, length);
    }
    std::function<void(const QString&)> onChat;
    std::function<void()> onFloodEntry;
    std::function<void(const QString&)> onBox;
    void ShowConnectingDialog() override
    {
        if (onBox)
            onBox("lobby show");
        ZANMobileLobby::ShowConnectingDialog();
    }
    void RemoveConnectingDialog() override
    {
        if (onBox)
            onBox("lobby remove");
        ZANMobileLobby::RemoveConnectingDialog();
    }
    void Rcv_AddNewChat(uint32_t senderId, char* nick, char* text, uint32_t fontWord, uint16_t icon,
                        long date) override
    {
        if (onChat)
            onChat(QString::fromLocal8Bit(text ? text : ""));
        ZANMobileLobby::Rcv_AddNewChat(senderId, nick, text, fontWord, icon, date);
    }
    // The room has reported everybody in it.
    std::function<void()> onInitialized;
    void Msg_LobbyInitialized() override
    {
        ZANMobileLobby::Msg_LobbyInitialized();
        if (onInitialized)
            onInitialized();
    }
};

class NotingFriends : public ZANMobileFriends
{
public:
    std::function<void(const QString&)> onChat;
    std::function<void(const QString&)> onBox;
    void ShowConnectingDialog() override
    {
        if (onBox)
            onBox("friends show");
        ZANMobileFriends::ShowConnectingDialog();
    }
    void RemoveConnectingDialog() override
    {
        if (onBox)
            onBox("friends remove");
        ZANMobileFriends::RemoveConnectingDialog();
    }
    void Rcv_Friend_Chat(uint32_t chatId, char kind, uint32_t senderId, char* nick, char* text, uint32_t fontKey,
                         uint16_t sortOrder, uint16_t icon, long date) override
    {
        if (onChat)
            onChat(QString::fromLocal8Bit(text ? text : ""));
        ZANMobileFriends::Rcv_Friend_Chat(chatId, kind, senderId, nick, text, fontKey, sortOrder, icon, date);
    }
};

class Member : public QObject
{
public:
    QJsonObject report;
    QString nick, password, peer, mode, reportPath, release;
    uint32_t peerId = 0;
    quint16 friendsPort = 0, roomPort = 0;
    QUrl web;
    int lines = 0;
    int intervalMs = 50;
    int deadlineMs = 600000;

    NotingBoxes boxes;
    // The games' pictures; the page's engine frees them.
    ZANImageProvider* provider = new ZANImageProvider;
    // The games' host outlives the lobby window and its games.
    std::unique_ptr<CountingHost> host;
    // The lobby goes before the table model it reports to.
    ZANTableIndex model{2};
    NotingFriends friends;
    NotingLobby lobby;
    // The room list and the link handler the pages name.
    std::unique_ptr<ZANSiteIndex> siteModel;
    ZANHandleURL urlHandler;
    // Goes first: the pages refer to everything above.
    PageView page;
    Arrivals lobbyArrivals;   // as the protocol reported them
    Arrivals privateArrivals;
    Arrivals lobbyModelRows;  // as the lobby chat model took them
    // Who said "DONE", with the lobby and private lines he counted.
    QHash<QString, QPair<int, int>> done;
    int lobbySent = 0, privateSent = 0;
    // The flood's lines as the protocol reported them: how many, and how
    // many came out of their order; the flood's lines the model took.
    int floodLines = 0;
    int floodLinesOutOfOrder = 0;
    int floodModelRows = 0;
    bool saidDone = false;
    bool talking = false;
    // The lobby chat model's rows, counted from its own notices as each
    // insertion and removal ends, so that every count it held is seen (a
    // timer would see one now and then); the most, and the notices after
    // which the count differs from the rows the model says it has.
    int modelRows = 0;
    int modelMostRows = 0;
    int modelRowsOutOfStep = 0;
    // The figures before the flood are taken once the page is shown and the
    // room has reported everybody in it, whichever comes last.
    bool pageShown = false;
    bool floodEnded = false;
    bool finished = false;
    QStringList boxTrace; // the windows' connecting box shown and taken down, with the time

    // The match.
    int table = 5;
    int chair = 1;
    QString digestPath;
    QFile digestLog;
    std::mt19937 rng{1};
    QPointer<WatchedGame> game;
    // The game's last state, taken as it went: its table may close once the
    // match is over (the other player ended first), and the game goes with
    // it.
    QJsonObject gameAtItsEnd;
    int receivedAtItsEnd = 0;
    int matchStep = 0; // 0 waiting for the peer, 1 sitting, 2 seated and ready, 3 playing
    int digestLines = 0;
    QByteArray lastLogged;
    int clicks = 0;
    qint64 matchStartedMs = -1, matchOverMs = -1;

    QElapsedTimer clock;
    // The monotonic clock's reading at the start, so that times can be set
    // against the site's log.
    qint64 monotonicStartMs = 0;
    QTimer ticker;
    qint64 lastTick = -1;
    qint64 longestGapMs = 0;
    // The longest gap less the time the machine kept the thread waiting for
    // a processor meanwhile: what the program itself took, busy or blocked.
    qint64 lastProcessorWaitNs = -1;
    qint64 longestOwnGapMs = 0;
    bool processorWaitKnown = true;
    int ticks = 0;

    ~Member() override
    {
        // As start-up shuts down: nothing calls into the page once it is
        // going, and the host, which draws on the page's pictures, goes
        // before them.
        lobby.setQMLInterface(nullptr);
        friends.setQMLInterface(nullptr);
        // The game goes with the lobby, after what it would write into.
        if (game)
            game->onGone = nullptr;
        lobby.setGameHost(nullptr);
        TarrowGame::setDefaultHost(nullptr);
        host.reset();
        if (page.engine)
            page.engine.reset();
        else
            delete provider;
    }

    void fail(const QString& why)
    {
        report.insert("ok", false);
        report.insert("error", why);
        finish(2);
    }

    void finish(int code)
    {
        if (finished)
            return;
        finished = true;
        report.insert("nick", nick);
        report.insert("lobbyArrivals", lobbyArrivals.json());
        report.insert("privateArrivals", privateArrivals.json());
        report.insert("lobbyModelRows", lobbyModelRows.json());
        report.insert("lobbySent", lobbySent);
        report.insert("privateSent", privateSent);
        report.insert("lobbyArrivalMs", lobbyArrivals.times());
        report.insert("privateArrivalMs", privateArrivals.times());
        report.insert("floodLines", floodLines);
        report.insert("floodLinesOutOfOrder", floodLinesOutOfOrder);
        report.insert("floodEntries", lobby.floodEntries);
        // Whether the room reported everybody in it: the figures before the
        // flood wait for it.
        report.insert("roomReportedEverybody", lobby.lobbyInitialized);
        report.insert("floodExits", lobby.floodExits);
        report.insert("floodModelRows", floodModelRows);
        page.readLobbyChat();
        report.insert("floodEndShown", page.floodEndShown);
        report.insert("lobbyPageUpdates", page.lobbyPageUpdates);
        report.insert("lobbyPageMostDuplicates", page.lobbyPageMostDuplicates);
        report.insert("lobbyPageChecks", page.lobbyPageChecks);
        report.insert("lobbyPageMismatches", page.lobbyPageMismatches);
        report.insert("lobbyPageFirstMismatch", page.lobbyPageFirstMismatch);
        report.insert("lobbyPageAtEnd", page.lobbyPageAtEnd());
        report.insert("lobbyModelMostRows", modelMostRows);
        report.insert("lobbyModelRowsOutOfStep", modelRowsOutOfStep);
        report.insert("lobbyModelRowsAtEnd", model.lobbyChat().rowCount());
        report.insert("lobbyModelCap", lobbyChatList::kMaxLines);
        report.insert("floodLinesShownMost", page.floodLinesShownMost);
        report.insert("alerts", QJsonArray::fromStringList(page.alerts));
        report.insert("framesDrawn", page.frames);
        report.insert("boxes", QJsonArray::fromStringList(boxes.shown));
        // What is still on the screen once everything is back: a box left
        // up by a reconnection would tell the member it is still connecting.
        QStringList open;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            // The program's boxes show no title: their text tells them apart.
            QStringList texts;
            for (QPlainTextEdit* edit : w->findChildren<QPlainTextEdit*>())
                texts << edit->toPlainText();
            open << QStringLiteral("%1 \"%2\" %3")
                        .arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle(), texts.join('|'));
        }
        report.insert("openWindows", QJsonArray::fromStringList(open));
        report.insert("connectingBoxes", QJsonArray::fromStringList(boxTrace));
        report.insert("connectingBoxUp", QJsonArray::fromStringList(
                                              {friends.connectingDialog ? "friends" : "", lobby.connectingDialog ? "lobby" : ""}));
        report.insert("longestTickGapMs", longestGapMs);
        report.insert("longestOwnTickGapMs", longestOwnGapMs);
        report.insert("processorWaitKnown", processorWaitKnown);
        report.insert("ticks", ticks);
        // The private pages as they show their lines, one a line.
        QJsonObject pageTokens;
        QJsonObject pageLines;
        QJsonObject untokened;
        int pageDuplicates = 0;
        for (const auto& shown : page.privatePages()) {
            const QStringList tokens = tokensOf(shown.second);
            pageTokens.insert(shown.first, QJsonArray::fromStringList(tokens));
            pageDuplicates = qMax(pageDuplicates, duplicates(tokens));
            const QStringList lines = shownLines(shown.second);
            pageLines.insert(shown.first, lines.size());
            // Lines shown whose text no longer carries the line's mark.
            QJsonArray odd;
            for (const QString& line : lines) {
                if (tokensOf(line).isEmpty())
                    odd.append(line);
            }
            untokened.insert(shown.first, odd);
        }
        report.insert("privatePageTokens", pageTokens);
        report.insert("privatePageDuplicates", pageDuplicates);
        report.insert("privatePageLines", pageLines);
        report.insert("privatePageLinesWithoutMark", untokened);
        if (mode == "match")
            matchReport();
        if (!report.contains("ok"))
            report.insert("ok", code == 0);
        QSaveFile out(reportPath);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(QJsonDocument(report).toJson());
            out.commit();
        }
        ticker.stop();
        model.stopZANCommunications();
        friends.logout();
        QCoreApplication::exit(code);
    }

    void onTick()
    {
        const qint64 now = clock.elapsed();
        const qint64 waited = processorWaitNs();
        processorWaitKnown = processorWaitKnown && waited >= 0;
        if (lastTick >= 0) {
            const qint64 gap = now - lastTick;
            longestGapMs = qMax(longestGapMs, gap);
            // Without the kernel's account all of the gap counts.
            const qint64 kept = processorWaitKnown ? (waited - lastProcessorWaitNs) / 1000000 : 0;
            longestOwnGapMs = qMax(longestOwnGapMs, gap - kept);
        }
        lastTick = now;
        lastProcessorWaitNs = waited;
        ++ticks;
        if (mode == "chat")
            chatStep();
        else if (mode == "match")
            playStep();
    }

    // ---- the match

    // The counts of game messages of chair 1 and chair 2 the record has
    // taken in: its own as sent, the other's as they came (those that came
    // before the table's game existed included, as the other sent them).
    QPair<int, int> exchangeCounts() const
    {
        const int own = host ? host->sent : 0;
        const int other = gameReceived() + lobby.gameMessagesWithoutGame;
        return chair == 1 ? qMakePair(own, other) : qMakePair(other, own);
    }

    void noteState()
    {
        if (!game || !digestLog.isOpen())
            return;
        const QPair<int, int> counts = exchangeCounts();
        const QByteArray line = QByteArray::number(counts.first + counts.second) + ' ' +
                                QByteArray::number(counts.first) + ' ' + QByteArray::number(counts.second) + ' ' +
                                matchdigest::digest(*game);
        if (line == lastLogged)
            return;
        lastLogged = line;
        digestLog.write(line + '\n');
        digestLog.flush();
        ++digestLines;
    }

    void playStep()
    {
        ZAN_LobbyComm* room = lobby.lobbyComm();
        const unsigned long own = room ? lobby.localUserId() : 0;
        const Table* t = model.table(table);
        if (!room || !t || own == 0)
            return;
        switch (matchStep) {
        case 0:
            // Both in the room: sit in the own chair (a click on the seat).
            if (!model.inLobby(peerId) || !model.inLobby(own))
                return;
            model.cppSlot(table, chair, false);
            matchStep = 1;
            return;
        case 1:
            // Seated: press "Start".
            if (t->getSeatNumber(own) != chair)
                return;
            model.cppSlot(table, chair, true);
            matchStep = 2;
            return;
        case 2:
            if (!game)
                return;
            matchStep = 3;
            matchStartedMs = clock.elapsed();
            report.insert("matchStartedAtMs", matchStartedMs);
            break;
        default:
            break;
        }
        noteState();
        // Once the match is over the game may go with its table, the other
        // player having ended first: the match stands as its last state
        // held it. Lost before, it is a failure.
        if (!matchIsOver()) {
            if (!game)
                return fail("the table's game went away during the match");
            if (robot::clickMove(*game, rng))
                ++clicks;
            return;
        }
        if (matchOverMs < 0) {
            matchOverMs = clock.elapsed();
            report.insert("matchOverAtMs", matchOverMs);
        }
        if (!saidDone) {
            sayDone(room);
            saidDone = true;
        }
        // Both are through: the other's last game message came before his
        // "DONE" on the same room connection. The site says when its faults
        // are over, and the last reconnection is through once no window
        // shows its connecting box.
        if (done.contains(nick) && done.contains(peer) && released() && !lobby.connectingDialog)
            finish(0);
    }

    void matchReport()
    {
        noteState();
        const QPair<int, int> counts = exchangeCounts();
        report.insert("chair", chair);
        report.insert("table", table);
        report.insert("clicks", clicks);
        report.insert("digestLines", digestLines);
        report.insert("gameMessagesSent", host ? host->sent : 0);
        report.insert("gameMessagesTaken", gameReceived());
        report.insert("gameMessagesWithoutGame", lobby.gameMessagesWithoutGame);
        report.insert("saves", host ? host->saves : 0);
        report.insert("gameMessagesSentWhileReconnecting", host ? host->sentWhileReconnecting : 0);
        report.insert("exchange", QJsonArray{counts.first, counts.second});
        report.insert("tablePages", page.tablePages());
        // The game as it is, or as it was when it went with its table.
        const QJsonObject figures = game ? gameFigures(*game) : gameAtItsEnd;
        report.insert("gameWentWithItsTable", !game && !gameAtItsEnd.isEmpty());
        for (auto it = figures.constBegin(); it != figures.constEnd(); ++it)
            report.insert(it.key(), it.value());
    }

    // What the report says of a game's state: whether the match and the
    // game are over, the scores by chair, the digest and the whole record.
    static QJsonObject gameFigures(const WatchedGame& g)
    {
        const GameStateRecord& r = g.record;
        const matchdigest::ChairScores s = matchdigest::scoresByChair(g);
        return {{"matchOver", int(r.matchOver)},
                {"gameOver", int(r.gameOver)},
                {"scores", QJsonObject{{"front", QJsonArray{s.front[0], s.front[1]}},
                                       {"back", QJsonArray{s.back[0], s.back[1]}},
                                       {"match", QJsonArray{s.match[0], s.match[1]}},
                                       {"target", g.getrealscore(SCORE_MATCH_TARGET)},
                                       {"pointsToWin", int(r.pointsToWin)}}},
                {"digest", QString::fromLatin1(matchdigest::digest(g))},
                {"record", QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(&r), kRecordSize).toHex())}};
    }

    // The other player's game messages the record took in, the game's own
    // count or the last one it had.
    int gameReceived() const { return game ? game->received : receivedAtItsEnd; }

    // Whether the match is over, in the game or in its last state.
    bool matchIsOver() const
    {
        return game ? bool(game->record.matchOver) : gameAtItsEnd.value("matchOver").toInt() != 0;
    }

    bool released() const { return release.isEmpty() || QFile::exists(release); }

    qint64 monotonicMs() const { return monotonicStartMs + clock.elapsed(); }

    void sayDone(ZAN_LobbyComm* room)
    {
        room->Snd_Chat(QStringLiteral("DONE-%1-%2-%3").arg(nick).arg(lobbySent).arg(privateSent).toLocal8Bit().constData(),
                       0);
    }

    // Every line of one's own has come back, and every line the peer said
    // he sent has come.
    bool haveOwn() const
    {
        return lobbyArrivals.count(nick) >= lobbySent && privateArrivals.count(nick) >= privateSent;
    }
    bool haveThePeers() const
    {
        const auto counted = done.value(peer, qMakePair(-1, -1));
        return counted.first >= 0 && lobbyArrivals.count(peer) >= counted.first &&
               privateArrivals.count(peer) >= counted.second;
    }

    void chatStep()
    {
        if (!talking)
            return;
        // Talking goes on until the site's faults are over, so that every
        // one of them falls while lines are under way.
        const bool talk = !saidDone && (lobbySent < lines || privateSent < lines || !released());
        ZAN_LobbyComm* room = lobby.lobbyComm();
        if (room && talk) {
            room->Snd_Chat(QStringLiteral("L-%1-%2").arg(nick).arg(lobbySent).toLocal8Bit().constData(), 0);
            ++lobbySent;
        }
        if (talk) {
            friends.sendChat(QStringLiteral("P-%1-%2").arg(nick).arg(privateSent), int(peerId), 0);
            ++privateSent;
        }
        if (!saidDone && room && !talk && haveOwn()) {
            sayDone(room);
            saidDone = true;
        }
        // Both are through; the last reconnection is through once no
        // window shows its connecting box (a box that stays up runs into
        // the deadline).
        if (done.contains(nick) && haveThePeers() && released() && !friends.connectingDialog &&
            !lobby.connectingDialog)
            finish(0);
    }

    void noteLobbyChat(const QString& text)
    {
        lobbyArrivals.add(text, "L", monotonicMs());
        const auto m = kDone.match(text);
        if (m.hasMatch())
            done.insert(m.captured(1), qMakePair(m.captured(2).toInt(), m.captured(3).toInt()));
        if (mode == "flood")
            noteFloodLine(text);
        if (text == kFloodEnd && mode == "flood" && !floodEnded) {
            floodEnded = true;
            // The window handles the line after this report; the figures are
            // taken once the event loop has turned.
            QTimer::singleShot(0, this, [this] {
                QCoreApplication::sendPostedEvents();
                report.insert("rssAfterKb", qint64(residentKb()));
                report.insert("populationRowsAtEnd", model.population().rowCount());
                finish(0);
            });
        }
    }

    void noteFloodLine(const QString& text)
    {
        // Lines "flood line 0", "flood line 1", ... and "FLOOD-END" last.
        const auto m = kFloodLine.match(text);
        if (!m.hasMatch() && text != kFloodEnd)
            return;
        noteFloodStarting();
        if (m.hasMatch() ? m.captured(1).toInt() != floodLines : floodEnded)
            ++floodLinesOutOfOrder;
        ++floodLines;
    }

    void start()
    {
        clock.start();
        monotonicStartMs = clock.msecsSinceReference();
        report.insert("monotonicStartMs", double(monotonicStartMs));
        QTimer::singleShot(deadlineMs, this, [this] { fail("deadline"); });
        setModalDialogs(&boxes);
        zanImageProvider = provider;
        provider->lobby = &lobby;

        const auto noteBox = [this](const QString& what) {
            // Only the changes: the lost connection asks for the box every second.
            if (boxTrace.isEmpty() || !boxTrace.last().startsWith(what + " "))
                boxTrace << QStringLiteral("%1 %2").arg(what).arg(clock.elapsed());
        };
        friends.onBox = noteBox;
        lobby.onBox = noteBox;
        // Friends first, as the program does.
        friends.onChat = [this](const QString& text) { privateArrivals.add(text, "P", monotonicMs()); };
        if (mode == "chat") {
            friends.setServerEndpoint("127.0.0.1", friendsPort);
            friends.setWebBaseUrl(web);
            friends.loadIconMacroList();
            boxes.loginName = nick;
            boxes.loginPassword = password;
            const QString result = friends.loginToFriendsServer();
            if (result != "okay")
                return fail("friends login: " + result);
        }

        if (mode == "match") {
            digestLog.setFileName(digestPath);
            if (!digestLog.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return fail("cannot write the digest log " + digestPath);
            // As start-up wires it: two members start and continue a game,
            // one host serves the table's game on the lobby's links.
            lobby.setBotsAvailable(false);
            lobby.setMinPlayersToStart(2);
            lobby.setMinPlayersToContinue(2);
            host = std::make_unique<CountingHost>(provider, nullptr, lobbyLinks(lobby));
            host->web = web;
            // A lost connection is no live slot to the server.
            host->reconnecting = [this] {
                ZAN_LobbyComm* room = lobby.lobbyComm();
                return room && !room->FindConn(ZAN_Comm_Api::kDefaultServerId);
            };
            TarrowGame::setDefaultHost(host.get());
            lobby.setGameHost(host.get());
            GameModule cribbage;
            cribbage.newGame = [](char* parameters) -> TarrowGame* { return CreateNewGame(parameters); };
            cribbage.newLobby = &CreateNewLobby;
            setGameModule(cribbage);
            // The module's game, watched: the record is looked at after
            // every event the game handled.
            lobby.setGameFactory([this](const char* parameters) -> TarrowGame* {
                auto* made = new WatchedGame(parameters, host.get());
                made->onEvent = [this] { noteState(); };
                made->onGone = [this](const WatchedGame& gone) {
                    gameAtItsEnd = gameFigures(gone);
                    receivedAtItsEnd = gone.received;
                };
                game = made;
                return made;
            });
        }
        model.connectMobileLobby(&lobby);
        model.connectFriendsList(&friends);
        lobby.setLobbyTables(&model);
        lobby.Initialize();
        lobby.setLobbyServerAddress(QStringLiteral("127.0.0.1"));
        lobby.onChat = [this](const QString& text) { noteLobbyChat(text); };
        lobby.onInitialized = [this] { noteStart(); };
        lobby.onFloodEntry = [this] { noteFloodStarting(); };
        const lobbyChatList& chat = model.lobbyChat();
        modelRows = chat.rowCount();
        QObject::connect(&chat, &QAbstractItemModel::rowsRemoved, this,
                         [this](const QModelIndex&, int first, int last) { noteModelRows(first - last - 1); });
        QObject::connect(&chat, &QAbstractItemModel::modelReset, this,
                         [this] { noteModelRows(model.lobbyChat().rowCount() - modelRows); });
        QObject::connect(&chat, &QAbstractItemModel::rowsInserted, this,
                         [this](const QModelIndex&, int first, int last) {
                             noteModelRows(last - first + 1);
                             for (int row = first; row <= last; ++row) {
                                 const QString line = model.lobbyChat()
                                                          .data(model.lobbyChat().index(row),
                                                                lobbyChatList::LobbyChatLineRole)
                                                          .toString();
                                 lobbyModelRows.add(line, "L");
                                 page.lobbyReceived << lineOfMarkup(line);
                                 if (page.lobbyReceived.size() > lobbyChatList::kMaxLines)
                                     page.lobbyReceived.removeFirst();
                                 if (line.contains(QLatin1String("flood line")) || line.contains(kFloodEnd))
                                     ++floodModelRows;
                             }
                         });
        page.lobbyLinesKept = [this] { return model.lobbyChat().rowCount(); };
        page.lobbyChatOnPage = [this] { return lobby.lobbyInitialized; };
        settings.setUsername(nick);
        settings.setPassword(password);

        // The main page over the windows, as start-up loads it; the window
        // shows itself.
        siteModel = std::make_unique<ZANSiteIndex>(&settings, web);
        ZANPageObjects objects;
        objects.tableModel = &model;
        objects.lobby = &lobby;
        objects.friends = &friends;
        objects.siteModel = siteModel.get();
        objects.urlHandler = &urlHandler;
        objects.gameImages = provider;
        if (!page.load(objects, web))
            return fail("the main page did not load");
        // The peer must be in the room and on the friends server before the
        // first line: a line to a member who is not there is nobody's.
        if (mode == "chat") {
            page.onPrivatePage = [this] { waitForPeer(); };
            page.onAlert = [this] {
                // "Nobody of that name is here": ask again on the next tick.
                if (!talking)
                    QTimer::singleShot(intervalMs, this, [this] { askForPeer(); });
            };
        }
        // Into the room as a link to it enters it: the page asks the site
        // whether the member may enter, enters and shows the lobby page.
        QMetaObject::invokeMethod(page.root, "loginToLobby", Q_ARG(QVariant, QString::number(roomPort)),
                                  Q_ARG(QVariant, QStringLiteral("Game")), Q_ARG(QVariant, QStringLiteral("127.0.0.1")),
                                  Q_ARG(QVariant, false));
        if (finished)
            return;
        if (!page.root->property("lobbyOpened").toBool())
            return fail("room login failed");
        pageShown = true;
        noteStart();

        QObject::connect(&ticker, &QTimer::timeout, this, [this] { onTick(); });
        ticker.start(mode == "flood" ? 200 : intervalMs);
        if (mode == "chat")
            askForPeer();
    }

    void noteModelRows(int change)
    {
        modelRows += change;
        modelMostRows = qMax(modelMostRows, modelRows);
        if (modelRows != model.lobbyChat().rowCount())
            ++modelRowsOutOfStep;
    }

    // The member's memory and the room's population before anything else
    // comes: the room enters us with its first member report, but the
    // others come up to its "initialized", and the page may be shown
    // before or after that.
    void noteStart()
    {
        if (!pageShown || !lobby.lobbyInitialized || report.contains("populationRowsAtStart"))
            return;
        report.insert("rssBeforeKb", qint64(residentKb()));
        report.insert("populationRowsAtStart", model.population().rowCount());
        // They stand for the room before the flood only if none of it had
        // come yet: the run holds them to that.
        report.insert("floodLinesBeforeFigures", floodLines);
        report.insert("floodEntriesBeforeFigures", lobby.floodEntries);
        report.insert("figuresBeforeFloodAtMs", clock.elapsed());
    }

    void noteFloodStarting()
    {
        if (!report.contains("floodStartedAtMs"))
            report.insert("floodStartedAtMs", clock.elapsed());
    }

    void askForPeer()
    {
        if (ZAN_FriendsComm* fc = friends.friendsComm())
            fc->Snd_Ask2Talk2Nick(peer.toLocal8Bit().constData());
    }

    void waitForPeer()
    {
        if (talking)
            return;
        if (!model.inLobby(peerId)) {
            QTimer::singleShot(intervalMs, this, [this] { waitForPeer(); });
            return;
        }
        talking = true;
        report.insert("startedAtMs", clock.elapsed());
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The page is drawn in software: a machine without a display offers no
    // OpenGL, and the frames drawn are the member's to count all the same.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    // The main window stays open all along; the windows' own dialogs,
    // whose closing must not end the run, come and go over it.
    app.setQuitOnLastWindowClosed(false);
    QCommandLineParser parser;
    parser.addOptions({{"nick", "member", "nick"},
                       {"password", "password", "password"},
                       {"peer", "the other member", "nick"},
                       {"peer-id", "his user id", "id"},
                       {"web", "the site's web address", "url"},
                       {"friends-port", "friends server port", "port"},
                       {"room-port", "room port", "port"},
                       {"lines", "lines of each kind", "n", "10"},
                       {"interval", "ms between lines", "ms", "50"},
                       {"mode", "chat, flood or match", "mode", "chat"},
                       {"deadline", "seconds", "s", "600"},
                       {"release", "file whose presence lets a finished member end", "file"},
                       {"report", "report file", "file"},
                       {"table", "match: the table", "n", "5"},
                       {"chair", "match: the chair, 1 or 2", "n", "1"},
                       {"seed", "match: the robot's seed", "n", "1"},
                       {"digests", "match: the digest log", "file"}});
    parser.process(app);
    // A run being looked into may ask for the protocol library's traces.
    if (qEnvironmentVariableIsSet("FAULTMEMBER_TRACE"))
        ZAN_Comm_Debug = int8_t(qEnvironmentVariableIntValue("FAULTMEMBER_TRACE"));
    Member m;
    m.nick = parser.value("nick");
    m.password = parser.value("password");
    m.peer = parser.value("peer");
    m.peerId = parser.value("peer-id").toUInt();
    m.web = QUrl(parser.value("web"));
    m.friendsPort = quint16(parser.value("friends-port").toUInt());
    m.roomPort = quint16(parser.value("room-port").toUInt());
    m.lines = parser.value("lines").toInt();
    m.intervalMs = parser.value("interval").toInt();
    m.mode = parser.value("mode");
    m.deadlineMs = parser.value("deadline").toInt() * 1000;
    m.reportPath = parser.value("report");
    m.release = parser.value("release");
    m.table = parser.value("table").toInt();
    m.chair = parser.value("chair").toInt();
    m.rng.seed(parser.value("seed").toUInt());
    m.digestPath = parser.value("digests");
    if (m.reportPath.isEmpty() || !m.roomPort) {
        std::fprintf(stderr, "faultmember: --report and --room-port are needed\n");
        return 2;
    }
    QTimer::singleShot(0, &m, [&m] { m.start(); });
    const int code = app.exec();
    setModalDialogs(nullptr);
    zanImageProvider = nullptr;
    TarrowGame::setDefaultHost(nullptr);
    return code;
}

#include "faultmember.moc"
