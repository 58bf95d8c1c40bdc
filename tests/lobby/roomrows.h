#pragma once

// What the row tests of the lobby window and of the table games share: the
// lobby window, its table model and the program's game host, logged in to
// the in-process scripted room and entered as in the program. A row injects
// the room's events and waits for a marker member behind them, or makes
// the window act and takes the requests the room read up to a mark.
//
// Games the window opens are recording games named g1, g2, ... in the order
// they are made; their operations, the page calls the lobby makes and each
// game's creation ("create(<parameters>)") go to one log, in order.

#include "recordinggame.h"
#include "recordingroot.h"
#include "scriptedserver.h"

#include "boxanswers.h"
#include "lobbylinks.h"
#include "modalboxes.h"
#include "qtmessagedialog.h"
#include "zan_lobbycomm.h"
#include "zan_settings.h"
#include "zangamehost.h"
#include "zanimageprovider.h"
#include "zanmobilelobby.h"
#include "zantableindex.h"

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

// Answers every box as the row says and notes what each showed.
class RowBoxes : public MessageBoxAnswers
{
public:
    QStringList shown; // "text|informative"
    QList<int> answers;

protected:
    int answerBox(QMessageBox& box) override
    {
        shown << box.text().trimmed() + '|' + box.informativeText();
        return answers.isEmpty() ? int(QMessageBox::Ok) : answers.takeFirst();
    }
};

class RoomRows
{
public:
    static constexpr uint32_t kMe = 0x1234; // 4660
    static constexpr int kWaitMs = 30000;

    // A member entering the room as the room reports him (0x403).
    static ServerEvent memberEntry(const QString& nick, uint32_t id, uint16_t status = 16)
    {
        return memberEntryOf(QStringLiteral("\"%1\"").arg(nick), id, status);
    }
    // The same with the nick as a text item of the event (its bytes, say).
    static ServerEvent memberEntryOf(const QString& nickItem, uint32_t id, uint16_t status = 16)
    {
        return {0x403, "BS3L4W",
                QStringLiteral(R"([{"b": ""}, %1, %2, 2147483647, 0, 3, 3, %3, 0])").arg(nickItem).arg(id).arg(status)};
    }

    // The room's echo of a seat request of the member (sit, leave,
    // thumbs-up, Start), as it goes to everybody, the member included.
    static QString seatEcho(int number, const QString& items)
    {
        return QStringLiteral("%1 %2 %3 from %4")
            .arg(number, 0, 16)
            .arg(number == 0x426 ? "LW" : "L2W")
            .arg(items)
            .arg(kMe);
    }
    // A game message as the room relays it.
    static QString gameMessage(int msgId, int value, const QByteArray& data, uint32_t from, int table)
    {
        return QStringLiteral(R"(430 B2LW [{"b": "%1"}, %2, %3, %4] from %5)")
            .arg(QString::fromLatin1(data.toHex()))
            .arg(msgId)
            .arg(value)
            .arg(table)
            .arg(from);
    }

    std::unique_ptr<ScriptedServer> server;
    // The QML window as the lobby sees it: room lines and alerts kept apart,
    // the table pages' calls noted in the shared log.
    RecordingRoot* root = nullptr;
    ZANImageProvider* provider = nullptr;
    RowBoxes* boxes = nullptr;
    ZANMobileLobby* lobby = nullptr;
    ZANTableIndex* model = nullptr;
    ZANGameHost* host = nullptr;
    QStringList log;
    int games = 0;
    // Set, a settle polls the room's connection itself at every turn rather
    // than waiting for the window's next tick: for rows that settle after
    // every move of a whole match.
    bool pollAtOnce = false;

    // The window, its model (tables of `seats` chairs) and the host, as
    // start-up makes them; nothing connected yet. The room serves the
    // connections to `port` (0: every connection no other server takes).
    void setUp(int seats = 2, uint16_t port = 0)
    {
        server = std::make_unique<ScriptedServer>(port);
        log.clear();
        games = 0;
        m_marks = 0;
        root = new RecordingRoot;
        root->log = &log;
        provider = new ZANImageProvider;
        provider->qmlRoot = root;
        zanImageProvider = provider;
        boxes = new RowBoxes;
        setModalDialogs(boxes);
        lobby = new ZANMobileLobby;
        lobby->setGameFactory([this](const char* parameters) {
            log << QStringLiteral("create(%1)").arg(QString::fromLatin1(parameters));
            return new RecordingGame(&log, QStringLiteral("g%1").arg(++games));
        });
        model = new ZANTableIndex(seats);
        model->connectMobileLobby(lobby);
        lobby->setLobbyTables(model);
        lobby->setQMLInterface(root);
        lobby->setLobbyServerAddress(QStringLiteral("room.invalid"));
        lobby->setMinPlayersToStart(2);
        lobby->setMinPlayersToContinue(2);
        provider->lobby = lobby;
        host = new ZANGameHost(provider, nullptr, lobbyLinks(*lobby));
        lobby->setGameHost(host);
    }

    void tearDown()
    {
        if (model)
            model->stopZANCommunications();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = dynamic_cast<QTMessageDialog*>(widget))
                box->close(true);
        delete lobby;
        lobby = nullptr;
        delete host;
        host = nullptr;
        delete model;
        model = nullptr;
        setModalDialogs(nullptr);
        delete boxes;
        boxes = nullptr;
        zanImageProvider = nullptr;
        delete provider;
        provider = nullptr;
        delete root;
        root = nullptr;
        server.reset();
        pollAtOnce = false;
    }

    // The room answers the entry, visible or not: the lobby started, the
    // member himself entering (under the nick his login was granted with),
    // the room all there.
    QList<ServerEvent> entryAnswer() const
    {
        return {{15, "LW", QStringLiteral("[%1, 16]").arg(kMe)},
                memberEntryOf(server->account.nickItem(), kMe),
                {0x109, QString(), QString()}};
    }

    // What the scripted room answers a login and an entry with: the grant of
    // these rights, the room's information, and the member taken in. The
    // member's name and password are in the store, where the window reads
    // them.
    void scriptRoom(uint32_t perms, const QString& parm = QStringLiteral("-fast"))
    {
        server->account.permits = perms;
        // The room's information after the grant: no game files, 12 tables.
        server->afterLogin = {
            {0x101, "3SAS2AL5W", QStringLiteral(R"(["KEY", "%1", "127.0.0.1", [], [], [], 12, 1, 1999, 0, 1])").arg(parm)}};
        server->answers[0x00B] = entryAnswer();
        server->answers[0x00C] = entryAnswer();
        settings.setUsername(QStringLiteral("tester"));
        settings.setPassword(QStringLiteral("secret"));
    }

    // The room set up as enter() has it answer, on the room's port, the
    // member's answers to the entry's questions kept; nothing connected yet.
    void prepareEntry(uint32_t perms, const QList<int>& answers = {}, const QString& parm = QStringLiteral("-fast"))
    {
        boxes->answers = answers;
        scriptRoom(perms, parm);
        settings.setPortToInit(2001);
    }

    // The window logs in to the scripted room and enters it; with the
    // invisible-entry right it asks the member first (answered from `answers`).
    bool enter(uint32_t perms, const QList<int>& answers = {}, const QString& parm = QStringLiteral("-fast"))
    {
        prepareEntry(perms, answers, parm);
        if (!model->loginToLobby(QString()))
            return false;
        if (!QTest::qWaitFor([this] { return lobby->lobbyInitialized; }, kWaitMs))
            return false;
        QCoreApplication::sendPostedEvents(lobby);
        // Nothing the room sent before the row counts for it.
        server->takeRequests();
        root->lobbyLines.clear();
        return true;
    }

    // Injects the events (with `together`, in one packet, so they come in
    // one poll) and then a marker member; returns once the window has taken
    // the marker and handed on what it queued, so everything before it is
    // handled too.
    bool injectAndSettle(const QList<ServerEvent>& events, bool together = false)
    {
        if (together && !events.isEmpty()) {
            if (!server->injectPacket(events))
                return false;
        } else {
            for (const ServerEvent& event : events) {
                if (!server->inject(event))
                    return false;
            }
        }
        const uint32_t marker = kMarker + ++m_marks;
        server->inject(memberEntry(QStringLiteral("marker%1").arg(m_marks), marker));
        const auto taken = [&] {
            if (ZAN_LobbyComm* comm = pollAtOnce ? lobby->lobbyComm() : nullptr)
                comm->PollComm();
            return model->inLobby(marker);
        };
        if (!QTest::qWaitFor(taken, kWaitMs))
            return false;
        // Reports move out of the poll through queued events: to the window,
        // and from the table games' queue to the games.
        QCoreApplication::sendPostedEvents(lobby);
        QCoreApplication::sendPostedEvents(&lobby->tableGames());
        return true;
    }

    // The room echoes the member's seat requests at the table: his sit (or
    // watch) at `seat`, his thumbs-up, his Start and his leave.
    void echoSeat(int table, int seat)
    {
        const QString at = QStringLiteral("[%1, %2, %3]").arg(kMe).arg(table).arg(seat);
        server->answers[0x425] = parseEvents({seatEcho(0x425, at)});
        server->answers[0x427] = parseEvents({seatEcho(0x427, at)});
        server->answers[0x428] = parseEvents({seatEcho(0x428, at)});
        server->answers[0x426] = parseEvents({seatEcho(0x426, QStringLiteral("[%1, %2]").arg(kMe).arg(table))});
    }

    // The requests the room read since the last call, up to a mark the
    // client sends now (so a request that never comes is not waited for).
    QStringList requestsSoFar()
    {
        ZAN_LobbyComm* comm = lobby->lobbyComm();
        if (!comm)
            return {QStringLiteral("no connection")};
        QStringList taken = server->takeRequestsUpToMark(*comm, kWaitMs);
        // Entering and leaving the lobby page is the window's own traffic.
        taken.removeAll(QStringLiteral("12"));
        // The date of a chat line is the machine's.
        for (QString& line : taken)
            line.replace(QRegularExpression(" X:\\d+"), " X:*");
        return taken;
    }

    // What the member was told: the page's alerts (title|text), the boxes
    // answered ("question:"), then the window's open message boxes ("box:"
    // text), which are closed.
    QStringList told()
    {
        QStringList out = root->alerts;
        root->alerts.clear();
        for (const QString& shown : qAsConst(boxes->shown))
            out << QStringLiteral("question:") + shown;
        boxes->shown.clear();
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = dynamic_cast<QTMessageDialog*>(widget);
            if (!box || !box->isVisible())
                continue;
            out << QStringLiteral("box:") + box->textBox()->toPlainText();
            box->close(true);
        }
        return out;
    }

private:
    static constexpr uint32_t kMarker = 0x778;
    uint32_t m_marks = 0;
};
