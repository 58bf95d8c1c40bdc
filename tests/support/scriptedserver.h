#pragma once

// An in-process scripted server for the window tests. While it lives, every
// connection a protocol engine opens reaches it over an in-memory pipe
// instead of TCP, so a window starts, logs in and polls exactly as in the
// program, without a socket or a server process.
//
// A server made for a port serves the connections to that port only, so a
// room and the friends server live side by side, each with its own account
// and answers; one made without a port serves every connection no server of
// its port takes (the newest of either kind serves). A connection nobody
// serves never comes up, as a port nobody listens on.
//
// It answers as the servers do: the hello with the reply record (key 0,
// so packets travel unciphered), the time and the heartbeat interval; each
// heartbeat with an acknowledgement; the login with the grant of its
// account, followed by the events the test lists. Everything else the
// client sends is kept as text a test compares (describeCommand's
// spelling), and the test injects events of its own, built as the server
// builds them, sealed and chained on the connection.
//
// The server reads what the client writes during the write itself (the
// client's poll or a window's request), and what it answers reaches the
// window on one of its next polls: a test waits for the state it expects.

#include "writtenpackets.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct MemoryWire;
class Transport;

// One command as the server sends it: number, signature letters, items in
// letter order as JSON (see commandbuilder.h), and where it comes from.
struct ServerEvent
{
    int number = 0;
    QString sig;
    QString items;
    uint32_t sender = 0x90000000;
    uint8_t addressType = 0;
};

// Events as a test row writes them, one a line: "number sig items", the
// number in hex, the items JSON, and " from N" at the end for a sender
// other than the server.
QList<ServerEvent> parseEvents(const QStringList& lines);

class ZAN_Comm_Api;

class ScriptedServer
{
public:
    static constexpr uint32_t kServerId = 0x90000000;

    // What a login is granted with (command 10).
    struct Account
    {
        QString nick = QStringLiteral("me");
        // When set, the nick's bytes as the server writes them (a Latin-1
        // name, say) instead of `nick` in UTF-8.
        QByteArray nickBytes;
        // The nick as a text item of an event (commandbuilder.h).
        QString nickItem() const
        {
            return nickBytes.isEmpty() ? QStringLiteral("\"%1\"").arg(nick)
                                       : QStringLiteral(R"({"b": "%1"})").arg(QString::fromLatin1(nickBytes.toHex()));
        }
        QString text = QStringLiteral("grant");
        QString room = QStringLiteral("Room");
        uint32_t ownId = 0x1234;
        uint32_t lobbyType = 0;
        uint32_t permits = 0x7FFFFFFF;
        uint16_t sortOrder = 3;
        uint16_t icon = 3;
        uint16_t friendsLimit = 100;
    };

    // A login's answer: the grant (or refusal) and what follows a grant.
    struct HeldLogin
    {
        QList<ServerEvent> events;
        bool granted = false;
    };

    // One connection a client opened.
    struct Line
    {
        QString host;
        uint16_t port = 0;
        // Shared with the client's pipe, which may outlive the server.
        std::shared_ptr<MemoryWire> wire;
        int readUpTo = 0;           // bytes of the client's stream already read
        bool loggedIn = false;
        QString login;              // the login as the server read it
        QStringList requests;       // every other request, in order
        int taken = 0;              // of them, those a test has taken
        // The chain of what the server sends.
        uint16_t nextNumber = 1;
        uint16_t lastChecksum = 0;
        uint32_t receivedSignature = 0; // the client's last data packet, acknowledged
        // Login answers held back (holdLogin), in order.
        QList<HeldLogin> held;
    };

    // port 0: every connection no server of its own port takes.
    explicit ScriptedServer(uint16_t port = 0);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    Account account;
    // Sent right after the grant, in order (the room information, the
    // roster, ...).
    QList<ServerEvent> afterLogin;
    // Answers to requests: when a request of this number arrives, these
    // events go back at once, in order.
    QHash<int, QList<ServerEvent>> answers;
    // Refuses the login with this grant word instead (0: grant it).
    uint32_t refuseWith = 0;
    // While set, the answer to a login (the grant or the refusal, and what
    // follows a grant) waits, as a server that has not answered yet, until
    // releaseHeld(); a connection that goes meanwhile never gets it.
    bool holdLogin = false;
    // Sends what was held on the last connection, in order; false when
    // nothing was held there.
    bool releaseHeld();
    // Breaks the last connection as a network that fails: every read and
    // write of the client's pipe fails from now on. What was held there is
    // dropped.
    void breakLine();

    uint16_t port() const { return m_port; }

    int lineCount() const { return int(m_lines.size()); }
    // The last connection opened; null before any.
    Line* line() { return m_lines.empty() ? nullptr : m_lines.back().get(); }

    // The requests of the last connection, and those of it since the last
    // take (a new connection's count from its first).
    QStringList requests() const;
    QStringList takeRequests();
    // The requests of the last connection since the last take, up to a
    // mark the client sends now: a request that never comes is not waited
    // for. Within `ms`; on failure a line that says so.
    QStringList takeRequestsUpToMark(ZAN_Comm_Api& client, int ms);
    // Whether the last connection has sent a request starting with `prefix`.
    bool hasRequest(const QString& prefix) const;

    // Sends one event on the last connection; false when it cannot be built
    // or there is no connection.
    bool inject(const ServerEvent& event);
    bool inject(int number, const QString& sig, const QString& items, uint32_t sender = kServerId,
                uint8_t addressType = 0);
    // Several commands in one packet.
    bool injectPacket(const QList<ServerEvent>& events);

    // Whether the client has closed the last connection (its goodbye sent).
    bool closedByClient() const;

private:
    static Transport* openServed(const char* host, uint16_t port);
    Transport* open(const char* host, uint16_t port);
    void read(Line& line);
    void handle(Line& line, const WrittenPacket& packet);
    bool send(Line& line, const QList<ServerEvent>& events, bool handshakeReply = false);
    void sendLoginAnswer(Line& line, const HeldLogin& answer);

    std::vector<std::unique_ptr<Line>> m_lines;
    uint16_t m_port = 0;
    uint32_t m_marks = 0;
};
