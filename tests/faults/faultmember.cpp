// One member of the scripted site for the fault tests: the real friends
// window, lobby window and table model with stand-ins for the QML page, as
// a program of its own so that two members never share the protocol
// library's process-wide state. It is driven by its command line and writes
// what it saw as one JSON report.
//
//   chat:  logs in to the friends server and the room, waits for its peer in
//          both, sends N lobby lines and N private lines to the peer, one of
//          each per tick, and records every line arriving (protocol report,
//          lobby chat model, lobby page, private page). Once it has every
//          line of both members it says "DONE" in the room, and it ends when
//          both members have said so: lines are ordered, so by then nobody
//          waits for anything more.
//   flood: enters the room, notes its resident memory, times the gaps
//          between the ticks of a 200 ms timer until the flood's last line
//          ("FLOOD-END") has arrived, and notes its memory again.

#include "modalboxes.h"
#include "zan_friendscomm.h"
#include "zan_lobbycomm.h"
#include "zan_log.h"
#include "zan_settings.h"
#include "zanimageprovider.h"
#include "zanmobilefriends.h"
#include "zanmobilelobby.h"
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
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>

namespace {

// A line of the test: L (lobby) or P (private), the sender, its number.
const QRegularExpression kToken(QStringLiteral("\\b([LP])-([a-z]+)-(\\d+)\\b"));
const QRegularExpression kDone(QStringLiteral("\\bDONE-([a-z]+)\\b"));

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

// What arrived, by kind and sender, in arrival order.
struct Arrivals
{
    QHash<QString, QList<int>> bySender;

    void add(const QString& text, const QString& kind)
    {
        auto it = kToken.globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            if (m.captured(1) == kind)
                bySender[m.captured(2)].append(m.captured(3).toInt());
        }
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

QStringList tokensOf(const QString& text)
{
    QStringList out;
    auto it = kToken.globalMatch(text);
    while (it.hasNext())
        out << it.next().captured(0);
    return out;
}

} // namespace

// The QML main page as the lobby and the friends window call it: the lobby
// page's text and one private page per chat key.
class PageRoot : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString onlineStatus MEMBER onlineStatus)
    Q_PROPERTY(QString broadcastMessageToSend MEMBER broadcastMessageToSend)

public:
    QStringList lobbyPage;        // tokens the lobby page shows
    int lobbyPageUpdates = 0;
    int lobbyPageMostDuplicates = 0;
    int floodLinesShownMost = 0;
    int floodLinesShown = 0;
    QHash<QString, QStringList> privatePages; // key -> tokens shown
    QHash<QString, QStringList> privateLines; // key -> lines as shown
    int privatePageMostDuplicates = 0;
    QStringList alerts;
    QString onlineStatus;
    QString broadcastMessageToSend;
    std::function<void()> onAlert;
    std::function<void()> onPrivatePage;

    Q_INVOKABLE QVariant addTextToLobby(QVariant text)
    {
        const QString t = text.toString();
        ++lobbyPageUpdates;
        const int flood = t.count(QStringLiteral("flood line")) + t.count(QStringLiteral("FLOOD-END"));
        // A text that starts with a blank replaces the page (old lines were
        // dropped); any other is one more line.
        if (t.startsWith(QLatin1Char(' '))) {
            lobbyPage = tokensOf(t);
            floodLinesShown = flood;
        } else {
            lobbyPage << tokensOf(t);
            floodLinesShown += flood;
        }
        floodLinesShownMost = qMax(floodLinesShownMost, floodLinesShown);
        lobbyPageMostDuplicates = qMax(lobbyPageMostDuplicates, duplicates(lobbyPage));
        return QVariant();
    }
    Q_INVOKABLE QVariant showAlertWindow(QVariant message, QVariant title)
    {
        alerts << title.toString() + ": " + message.toString();
        if (onAlert)
            onAlert();
        return QVariant();
    }
    Q_INVOKABLE QVariant removeAllTableObjects() { return QVariant(); }
    Q_INVOKABLE QVariant removeTournamentPage() { return QVariant(); }
    Q_INVOKABLE QVariant setGameSize(QVariant, QVariant, QVariant) { return QVariant(); }

    // Private pages, keyed as the main page keys them.
    static QString key(const QVariant& id1, const QVariant& id2)
    {
        return QStringLiteral("%1:%2").arg(id1.toInt()).arg(id2.toInt());
    }
    void showLine(const QString& k, const QString& line)
    {
        privatePages[k] << tokensOf(line);
        privateLines[k] << line;
        privatePageMostDuplicates = qMax(privatePageMostDuplicates, duplicates(privatePages[k]));
    }
    Q_INVOKABLE void createChatObject(QVariant, QVariant id1, QVariant id2, QVariant, QVariant)
    {
        privatePages.insert(key(id1, id2), {});
        if (onPrivatePage)
            onPrivatePage();
    }
    Q_INVOKABLE QVariant addChat(QVariant, QVariant id1, QVariant id2, QVariant, QVariant, QVariant line)
    {
        const QString k = key(id1, id2);
        const bool made = !privatePages.contains(k);
        showLine(k, line.toString());
        if (made && onPrivatePage)
            onPrivatePage();
        return made;
    }
    Q_INVOKABLE void addUserToChat(QVariant, QVariant, QVariant, QVariant) {}
    Q_INVOKABLE QVariant changeChatType(QVariant, QVariant, QVariant, QVariant, QVariant) { return true; }
    Q_INVOKABLE void userLeftChat(QVariant, QVariant id1, QVariant id2, QVariant, QVariant line)
    {
        showLine(key(id1, id2), line.toString());
    }
    Q_INVOKABLE void updatePlayerStatus(QVariant, QVariant) {}
};

// Every box is answered at once with its default and noted.
class NotingBoxes : public ModalBoxes
{
public:
    QStringList shown;
    int run(QMessageBox& box) override
    {
        shown << box.text().trimmed() + " | " + box.informativeText();
        return box.defaultButton() ? int(box.standardButton(box.defaultButton())) : int(QMessageBox::Ok);
    }
};

// The lobby window, with the room's chat lines noted as the protocol reports
// them before the window handles them.
class NotingLobby : public ZANMobileLobby
{
public:
    std::function<void(const QString&)> onChat;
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

// Presses OK in the friends login dialog with the member's name and password.
class DialogAnswer : public QObject
{
public:
    DialogAnswer(QString name, QString password)
    {
        connect(&m_timer, &QTimer::timeout, this, [this, name, password] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != "myDialog")
                return;
            m_timer.stop();
            dialog->findChild<QLineEdit*>("loginUsername")->setText(name);
            dialog->findChild<QLineEdit*>("loginPassword")->setText(password);
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        m_timer.start(20);
    }

private:
    QTimer m_timer;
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

    PageRoot root;
    NotingBoxes boxes;
    ZANImageProvider provider;
    // The lobby goes before the table model it reports to.
    ZANTableIndex model{2};
    NotingFriends friends;
    NotingLobby lobby;
    Arrivals lobbyArrivals;   // as the protocol reported them
    Arrivals privateArrivals;
    Arrivals lobbyModelRows;  // as the lobby chat model took them
    QSet<QString> done;
    int lobbySent = 0, privateSent = 0;
    bool saidDone = false;
    bool talking = false;
    int modelMostRows = 0;
    bool floodEnded = false;
    bool finished = false;
    QStringList boxTrace; // the windows' connecting box shown and taken down, with the time

    QElapsedTimer clock;
    QTimer ticker;
    qint64 lastTick = -1;
    qint64 longestGapMs = 0;
    int ticks = 0;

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
        report.insert("lobbyPageUpdates", root.lobbyPageUpdates);
        report.insert("lobbyPageMostDuplicates", root.lobbyPageMostDuplicates);
        report.insert("privatePageMostDuplicates", root.privatePageMostDuplicates);
        report.insert("lobbyModelMostRows", modelMostRows);
        report.insert("lobbyModelRowsAtEnd", model.lobbyChat().rowCount());
        report.insert("lobbyModelCap", lobbyChatList::kMaxLines);
        report.insert("floodLinesShownMost", root.floodLinesShownMost);
        report.insert("alerts", QJsonArray::fromStringList(root.alerts));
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
        report.insert("ticks", ticks);
        QJsonObject pages;
        QJsonObject pageTokens;
        for (auto it = root.privatePages.cbegin(); it != root.privatePages.cend(); ++it) {
            pages.insert(it.key(), it.value().size());
            pageTokens.insert(it.key(), QJsonArray::fromStringList(it.value()));
        }
        report.insert("privatePages", pages);
        report.insert("privatePageTokens", pageTokens);
        QJsonObject pageLines;
        QJsonObject untokened;
        for (auto it = root.privateLines.cbegin(); it != root.privateLines.cend(); ++it) {
            pageLines.insert(it.key(), it.value().size());
            // Lines shown whose text no longer carries the line's mark.
            QJsonArray odd;
            for (const QString& line : it.value()) {
                if (tokensOf(line).isEmpty())
                    odd.append(line);
            }
            untokened.insert(it.key(), odd);
        }
        report.insert("privatePageLines", pageLines);
        report.insert("privatePageLinesWithoutMark", untokened);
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
        if (lastTick >= 0)
            longestGapMs = qMax(longestGapMs, now - lastTick);
        lastTick = now;
        ++ticks;
        modelMostRows = qMax(modelMostRows, model.lobbyChat().rowCount());
        if (mode == "chat")
            chatStep();
    }

    bool haveEverything() const
    {
        return lobbyArrivals.count(nick) >= lines && lobbyArrivals.count(peer) >= lines &&
               privateArrivals.count(nick) >= lines && privateArrivals.count(peer) >= lines;
    }

    void chatStep()
    {
        if (!talking)
            return;
        ZAN_LobbyComm* room = lobby.lobbyComm();
        if (room && lobbySent < lines) {
            room->Snd_Chat(QStringLiteral("L-%1-%2").arg(nick).arg(lobbySent).toLocal8Bit().constData(), 0);
            ++lobbySent;
        }
        if (privateSent < lines) {
            friends.sendChat(QStringLiteral("P-%1-%2").arg(nick).arg(privateSent), int(peerId), 0);
            ++privateSent;
        }
        if (!saidDone && room && lobbySent >= lines && haveEverything()) {
            room->Snd_Chat(QStringLiteral("DONE-%1").arg(nick).toLocal8Bit().constData(), 0);
            saidDone = true;
        }
        // Both have everything; the site says when its faults are over, and
        // the last reconnection is through once no window shows its
        // connecting box (a box that stays up runs into the deadline).
        if (done.contains(nick) && done.contains(peer) && (release.isEmpty() || QFile::exists(release)) &&
            !friends.connectingDialog && !lobby.connectingDialog)
            finish(0);
    }

    void noteLobbyChat(const QString& text)
    {
        lobbyArrivals.add(text, "L");
        const auto m = kDone.match(text);
        if (m.hasMatch())
            done.insert(m.captured(1));
        if (text == QLatin1String("FLOOD-END") && mode == "flood" && !floodEnded) {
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

    void start()
    {
        clock.start();
        QTimer::singleShot(deadlineMs, this, [this] { fail("deadline"); });
        setModalBoxes(&boxes);
        provider.qmlRoot = &root;
        zanImageProvider = &provider;
        provider.lobby = &lobby;

        const auto noteBox = [this](const QString& what) {
            // Only the changes: the lost connection asks for the box every second.
            if (boxTrace.isEmpty() || !boxTrace.last().startsWith(what + " "))
                boxTrace << QStringLiteral("%1 %2").arg(what).arg(clock.elapsed());
        };
        friends.onBox = noteBox;
        lobby.onBox = noteBox;
        // Friends first, as the program does.
        friends.onChat = [this](const QString& text) { privateArrivals.add(text, "P"); };
        if (mode == "chat") {
            friends.setQMLInterface(&root);
            friends.setServerEndpoint("127.0.0.1", friendsPort);
            friends.setWebBaseUrl(web);
            friends.loadIconMacroList();
            const QString result = [&] {
                DialogAnswer answer(nick, password);
                return friends.loginToFriendsServer();
            }();
            if (result != "okay")
                return fail("friends login: " + result);
        }

        model.connectMobileLobby(&lobby);
        lobby.setLobbyTables(&model);
        lobby.setQMLInterface(&root);
        lobby.setLobbyServerAddress(QStringLiteral("127.0.0.1"));
        lobby.onChat = [this](const QString& text) { noteLobbyChat(text); };
        QObject::connect(&model.lobbyChat(), &QAbstractItemModel::rowsInserted, this,
                         [this](const QModelIndex&, int first, int last) {
                             for (int row = first; row <= last; ++row)
                                 lobbyModelRows.add(model.lobbyChat()
                                                        .data(model.lobbyChat().index(row),
                                                              lobbyChatList::LobbyChatLineRole)
                                                        .toString(),
                                                    "L");
                         });
        settings.setUsername(nick);
        settings.setPassword(password);
        settings.setPortToInit(roomPort);
        if (!model.loginToLobby(QString()))
            return fail("room login failed");
        report.insert("rssBeforeKb", qint64(residentKb()));
        report.insert("populationRowsAtStart", model.population().rowCount());

        QObject::connect(&ticker, &QTimer::timeout, this, [this] { onTick(); });
        ticker.start(mode == "chat" ? intervalMs : 200);
        if (mode != "chat")
            return;

        // The peer must be in the room and on the friends server before the
        // first line: a line to a member who is not there is nobody's.
        root.onPrivatePage = [this] { waitForPeer(); };
        root.onAlert = [this] {
            // "Nobody of that name is here": ask again on the next tick.
            if (!talking)
                QTimer::singleShot(intervalMs, this, [this] { askForPeer(); });
        };
        askForPeer();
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
    // The program's QML window stays open all along; here nothing is shown
    // but the windows' own dialogs, whose closing must not end the run.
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
                       {"mode", "chat or flood", "mode", "chat"},
                       {"deadline", "seconds", "s", "600"},
                       {"release", "file whose presence lets a finished member end", "file"},
                       {"report", "report file", "file"}});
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
    if (m.reportPath.isEmpty() || !m.roomPort) {
        std::fprintf(stderr, "faultmember: --report and --room-port are needed\n");
        return 2;
    }
    QTimer::singleShot(0, &m, [&m] { m.start(); });
    const int code = app.exec();
    setModalBoxes(nullptr);
    zanImageProvider = nullptr;
    return code;
}

#include "faultmember.moc"
