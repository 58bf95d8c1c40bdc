/*
 * Plays the server's side of the protocol inside the test process. A server enters the live list
 * and installs the transport opener; each connection opened through it becomes a Line, whose wire
 * calls back on every client write. That callback cuts the stream into packets, records or answers
 * their commands, and replies on the same Line. Scripted answers, held logins and injected events
 * leave by one sending routine, so they share the Line's packet numbering and checksum chain. The
 * calls a test makes act on the connection opened last.
 */
#include "scriptedserver.h"

#include "commandbuilder.h"
#include "memorytransport.h"
#include "testmark.h"
#include "zan_buffer.h"
#include "zan_conn.h"
#include "zan_protocol.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QCoreApplication>

#include <algorithm>
#include <utility>

namespace {

// What the server tells of its time zone with the time.
const char* const kZoneName = "PST";
constexpr uint16_t kZoneOffset = 0xE3E0; // -7200 s as a 16-bit word
constexpr uint32_t kHeartbeatSeconds = 10;

// The in-memory pipe, keeping its wire alive as long as the client holds
// it (the wire goes after the pipe has marked it released).
struct WireHolder
{
    std::shared_ptr<MemoryWire> wire;
};

// WireHolder must stay the first base: bases are built in order, so the shared pointer is set
// before MemoryTransport takes the raw one from it, and they are destroyed in reverse.
class HeldPipe : private WireHolder, public MemoryTransport
{
public:
    explicit HeldPipe(std::shared_ptr<MemoryWire> held)
        : WireHolder{std::move(held)}, MemoryTransport(WireHolder::wire.get())
    {
    }
};

// The servers alive, oldest first: the opener asks the newest of a port,
// then the newest that serves every port.
std::vector<ScriptedServer*>& liveServers()
{
    static std::vector<ScriptedServer*> servers;
    return servers;
}

} // namespace

ScriptedServer::ScriptedServer(uint16_t port)
    : m_port(port)
{
    liveServers().push_back(this);
    setTransportOpener(&ScriptedServer::openServed);
}

ScriptedServer::~ScriptedServer()
{
    auto& servers = liveServers();
    // Erasing by pointer keeps the order of the others, on which the choice of the newest rests.
    servers.erase(std::remove(servers.begin(), servers.end(), this), servers.end());
    // The opener is shared by the live servers, so it goes only with the last of them.
    if (servers.empty())
        setTransportOpener(nullptr);
    // A pipe may outlive the server in a client not yet stopped: it then
    // writes into a wire nobody reads.
    for (auto& line : m_lines)
        line->wire->onWrite = nullptr;
}

Transport* ScriptedServer::openServed(const char* host, uint16_t port)
{
    const auto& servers = liveServers();
    // Two passes, so an exact port wins over a newer server for every port. With servers made for
    // 5000, 0 and 5000 in that order, a connection to 5000 goes to the third and one to 6000 to
    // the second.
    for (auto it = servers.rbegin(); it != servers.rend(); ++it) {
        if ((*it)->m_port == port)
            return (*it)->open(host, port);
    }
    for (auto it = servers.rbegin(); it != servers.rend(); ++it) {
        if ((*it)->m_port == 0)
            return (*it)->open(host, port);
    }
    auto nobody = std::make_shared<MemoryWire>();
    nobody->valid = false;
    return new HeldPipe(std::move(nobody));
}

Transport* ScriptedServer::open(const char* host, uint16_t port)
{
    auto line = std::make_unique<Line>();
    line->host = QString::fromLatin1(host);
    line->port = port;
    line->wire = std::make_shared<MemoryWire>();
    // The callback keeps this raw pointer. It stays good while m_lines grows, because the vector
    // moves the unique_ptrs and not the Lines they own.
    Line* at = line.get();
    line->wire->onWrite = [this, at](qint64) { read(*at); };
    m_lines.push_back(std::move(line));
    return new HeldPipe(at->wire);
}

void ScriptedServer::read(Line& line)
{
    const QByteArray& stream = line.wire->written;
    // Whole packets only; the rest waits for the client's next write.
    int end = line.readUpTo;
    // The length at offset 4 counts the whole packet, its first 8 bytes included. With 50 bytes
    // unread and lengths 30 and 32, `end` moves on by 30 and the last 20 bytes wait.
    while (stream.size() - end >= 8) {
        const uint32_t length = zanwire::getU32(stream.constData() + end + 4);
        // A length of 0 would leave `end` where it is and the loop would never finish.
        if (length < 8 || uint32_t(stream.size() - end) < length)
            break;
        end += int(length);
    }
    if (end == line.readUpTo)
        return;
    const QList<WrittenPacket> packets = writtenPackets(stream.mid(line.readUpTo, end - line.readUpTo));
    // Moved on before the packets are handled, so that a client write caused by an answer would
    // start a nested read behind them and not handle them twice.
    line.readUpTo = end;
    for (const WrittenPacket& packet : packets)
        handle(line, packet);
}

void ScriptedServer::handle(Line& line, const WrittenPacket& packet)
{
    if (!packet.negotOnly)
        line.receivedSignature = packet.signature;
    if (packet.hello) {
        // The hello comes once a second until answered: answer the first.
        if (line.nextNumber != 1)
            return;
        // One reading of the clock gives both values: 1700000000000 ms becomes 1700000000 s since
        // the epoch and 80000000 ms since midnight UTC.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        send(line,
             {{ZAN_EngineCmd::Ack, QString(), QString()},
              {ZAN_EngineCmd::SetTime, "SXLW",
               QStringLiteral(R"(["%1", %2, %3, %4])")
                   .arg(kZoneName)
                   .arg(now / 1000)
                   .arg(now % 86400000)
                   .arg(kZoneOffset)},
              {ZAN_EngineCmd::HeartbeatInterval, "L", QStringLiteral("[%1]").arg(kHeartbeatSeconds)}},
             true);
        return;
    }
    for (const QString& command : packet.commands) {
        const int number = command.section(' ', 0, 0).toInt(nullptr, 16);
        // `continue` here goes on to the next command of the packet, so heartbeats,
        // acknowledgements, goodbyes and logins reach neither `requests` nor `answers`.
        switch (number) {
        case ZAN_EngineCmd::Heartbeat:
            send(line, {{ZAN_EngineCmd::Ack, QString(), QString()}});
            continue;
        case ZAN_EngineCmd::Ack:
        case ZAN_EngineCmd::Goodbye:
            continue;
        case ZAN_EngineCmd::Login:
        case ZAN_EngineCmd::ReLogin: {
            line.login = command;
            const Account& a = account;
            // The nick's item brings its own quotes or its own object, so %1 stands bare while the
            // other two texts are quoted here. A refusal word replaces the permits whole, without
            // the Granted bit.
            const QString grant = QStringLiteral(R"([%1, "%2", "%3", %4, %5, %6, %7, %8, %9])")
                                      .arg(a.nickItem(), a.text, a.room)
                                      .arg(a.ownId)
                                      .arg(a.lobbyType)
                                      .arg(refuseWith ? refuseWith : (a.permits | ZAN_Grant::Granted))
                                      .arg(a.sortOrder)
                                      .arg(a.icon)
                                      .arg(a.friendsLimit);
            HeldLogin answer;
            answer.granted = !refuseWith;
            // The grant or refusal must be the first event, since sendLoginAnswer() changes the
            // login state after index 0. The events are copied now, so a later change of
            // `afterLogin` does not alter a held answer.
            answer.events << ServerEvent{ZAN_EngineCmd::LoginGranted, "3S3L3W", grant};
            if (answer.granted)
                answer.events << afterLogin;
            if (holdLogin)
                line.held << answer;
            else
                sendLoginAnswer(line, answer);
            continue;
        }
        default:
            break;
        }
        line.requests << command;
        const auto answer = answers.constFind(number);
        if (answer != answers.constEnd()) {
            // Each scripted event travels in a packet of its own, and so keeps its own sender and
            // address type.
            for (const ServerEvent& event : *answer)
                send(line, {event});
        }
    }
}

// The grant goes to the connection as it was; what follows it goes to the
// member by his id.
void ScriptedServer::sendLoginAnswer(Line& line, const HeldLogin& answer)
{
    for (int i = 0; i < answer.events.size(); ++i) {
        // send() reads `loggedIn` for the recipient: on a first login the grant goes to 0 and the
        // next event to `ownId`.
        send(line, {answer.events.at(i)});
        if (i == 0 && answer.granted)
            line.loggedIn = true;
    }
}

bool ScriptedServer::send(Line& line, const QList<ServerEvent>& events, bool handshakeReply)
{
    ZAN_Packet packet;
    // A packet has one sender and one address type, taken from its first event; those of the later
    // events are not used.
    const uint32_t sender = events.isEmpty() ? kServerId : events.first().sender;
    packet.InitThisPacketTo(line.loggedIn ? account.ownId : 0, events.isEmpty() ? 0 : events.first().addressType,
                            nullptr, sender, QDateTime::currentSecsSinceEpoch(), 1000);
    packet.m_nVersion = ZAN_CommVersion;
    for (const ServerEvent& event : events) {
        ZAN_Cmd* cmd = packet.NewCommand();
        // A command that cannot be built ends the call before the number and checksum are touched,
        // so the next packet still fits the chain.
        if (!cmd || !buildCommand(cmd, uint16_t(event.number), event.sig, event.items)) {
            qWarning("scripted server: cannot build 0x%x %s %s", event.number, qPrintable(event.sig),
                     qPrintable(event.items));
            return false;
        }
    }
    if (handshakeReply)
        packet.SetNegotReply(0, 0);
    ZAN_Buffer* buffer = nullptr;
    const uint32_t length = packet.PackItUp(&buffer, nullptr);
    if (!buffer || !length)
        return false;
    buffer->Encrypt(0);
    buffer->SetBufPacNum(line.nextNumber);
    buffer->SetLastCRC(line.lastChecksum);
    buffer->SetBufSigAck(line.receivedSignature);
    // Kept for the next packet, which carries it as the last checksum; the connection's first
    // packet carries 0.
    line.lastChecksum = buffer->GetThisChecksum();
    // The numbers run from 1 to ZAN_MaxPacketNumber and then start again at 1, leaving out 0.
    line.nextNumber = line.nextNumber >= ZAN_MaxPacketNumber ? 1 : uint16_t(line.nextNumber + 1);
    // QByteArray copies the bytes here, so the buffer can be deleted right after.
    line.wire->deliver(QByteArray(buffer->m_pData, int(length)));
    delete buffer;
    return true;
}

bool ScriptedServer::releaseHeld()
{
    Line* at = line();
    if (!at || at->held.isEmpty())
        return false;
    // The list is emptied before anything is sent, so a login held during the sending joins a
    // fresh list and not the one being walked.
    const QList<HeldLogin> held = std::exchange(at->held, {});
    for (const HeldLogin& answer : held)
        sendLoginAnswer(*at, answer);
    return true;
}

void ScriptedServer::breakLine()
{
    Line* at = line();
    if (!at)
        return;
    at->held.clear();
    at->wire->hardError = QAbstractSocket::NetworkError;
}

QStringList ScriptedServer::requests() const
{
    return m_lines.empty() ? QStringList() : m_lines.back()->requests;
}

QStringList ScriptedServer::takeRequests()
{
    Line* at = line();
    if (!at)
        return {};
    // `taken` is a position in `requests`, which keeps everything: with 5 requests and 3 taken,
    // the last two are returned and hasRequest() still finds all five.
    const QStringList taken = at->requests.mid(at->taken);
    at->taken = at->requests.size();
    return taken;
}

bool ScriptedServer::hasRequest(const QString& prefix) const
{
    // The comparison is of plain text: "7e4" also matches a request numbered 7e4d, so end a whole
    // number with its space.
    for (const QString& request : requests())
        if (request.startsWith(prefix))
            return true;
    return false;
}

bool ScriptedServer::inject(const ServerEvent& event)
{
    return injectPacket({event});
}

bool ScriptedServer::inject(int number, const QString& sig, const QString& items, uint32_t sender,
                            uint8_t addressType)
{
    return inject(ServerEvent{number, sig, items, sender, addressType});
}

bool ScriptedServer::injectPacket(const QList<ServerEvent>& events)
{
    Line* at = line();
    return at && send(*at, events);
}

bool ScriptedServer::closedByClient() const
{
    return !m_lines.empty() && (m_lines.back()->wire->closed || m_lines.back()->wire->released);
}

QStringList ScriptedServer::takeRequestsUpToMark(ZAN_Comm_Api& client, int ms)
{
    // Each call has a new number, so a mark arriving late from a call that ran out of time does
    // not end this one.
    const uint32_t mark = ++m_marks;
    sendTestMark(client, mark);
    // Must match the recorded spelling exactly, in lower-case hex: mark 26 reads "7e4d L:0x1a".
    const QString markText = QStringLiteral("%1 L:0x%2").arg(kTestMark, 0, 16).arg(mark, 0, 16);
    QStringList taken;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Taken before the clock is looked at, so requests already there are found even with `ms`
        // at 0.
        taken += takeRequests();
        if (taken.contains(markText) || clock.elapsed() > ms)
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Removes the mark from the result and tells whether it came. On failure the requests taken so
    // far appear only in the message, as they count as taken.
    if (!taken.removeOne(markText))
        return {QStringLiteral("no mark %1: %2").arg(mark).arg(taken.join(" | "))};
    return taken;
}

QList<ServerEvent> parseEvents(const QStringList& lines)
{
    QList<ServerEvent> out;
    for (const QString& line : lines) {
        ServerEvent e;
        e.number = line.section(' ', 0, 0).toInt(nullptr, 16);
        e.sig = line.section(' ', 1, 1);
        // Runs to the end of the line, so the JSON may hold spaces.
        QString items = line.section(' ', 2);
        // The last " from " is the one cut off, 6 characters long, and the sender after it is
        // decimal, unlike the number: "1f4 L [5] from 77" gives number 500, items "[5]" and sender
        // 77.
        const int from = items.lastIndexOf(QLatin1String(" from "));
        if (from >= 0) {
            e.sender = items.mid(from + 6).toUInt();
            items = items.left(from);
        }
        e.items = items;
        out << e;
    }
    return out;
}
