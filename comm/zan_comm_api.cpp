#include "zan_comm_api.h"

#include "socketapi.h"
#include "transport.h"
#include "zan_buffer.h"
#include "zan_clock.h"
#include "zan_cmd.h"
#include "zan_conn.h"
#include "zan_log.h"
#include "zan_protocol.h"
#include "zan_negot.h"
#include "zan_packet.h"
#include "zan_text.h"
#include "zan_transfer_file.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTcpServer>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <utility>

namespace Cmd = ZAN_EngineCmd;
namespace State = ZAN_ConnState;

ZAN_Buffer* ZAN_Comm_Api::m_pOutBuffer = nullptr;
int32_t ZAN_Comm_Api::m_LostConnections = 0;
int ZAN_Comm_Api::m_nEngineCount = 0;

namespace {

// The pools were created by an engine's Initialize (not by whoever set
// them up before any engine ran), so the last engine out destroys them.
bool s_enginesOwnPools = false;

bool isServerId(uint32_t id)
{
    return int32_t(id) < 0;
}

bool socketValid(const ZAN_Conn& c)
{
    return c.m_pSocket && c.m_pSocket->isValid();
}

using zan::text;

using zan::copyText;

// Replaces an owned text by a copy of another; the same string stays.
void replaceText(char*& field, const char* value)
{
    if (field == value)
        return;
    char* copy = copyText(value);
    std::free(field);
    field = copy;
}

// Gives one buffer, taken out of its chain, back to the pool.
void releaseBuffer(ZAN_Buffer* buffer)
{
    buffer->m_pNext = nullptr;
    if (ZAN_Pools::buffers)
        ZAN_Pools::buffers->free_buffer(buffer);
    else
        delete buffer;
}

// A lost line's queue as it goes on the new line: what the server confirmed
// is dropped wherever it waits (after a resend the server asked for, the
// unacknowledged buffers wait in the send queue again, and one the grant
// names there must not go a second time), and so is every handshake record
// (a NACK, an ACK-only packet): it speaks of the old line's chain, and on
// the new line a NACK would have the server send again what it has just
// sent once. Answers the rest, in order.
ZAN_Buffer* queueForNewLine(ZAN_Buffer* queue, uint32_t signatureAck)
{
    if (signatureAck != 0) {
        ZAN_Buffer* found = queue;
        while (found && found->GetThisSignature() != signatureAck)
            found = found->m_pNext;
        while (found && queue) {
            ZAN_Buffer* b = queue;
            queue = b->m_pNext;
            releaseBuffer(b);
            if (b == found)
                break;
        }
    }
    ZAN_Buffer* kept = nullptr;
    ZAN_Buffer** tail = &kept;
    while (queue) {
        ZAN_Buffer* b = queue;
        queue = b->m_pNext;
        if (b->GetVersion() >= ZAN_Version::Numbered && b->IsNegotOnly()) {
            releaseBuffer(b);
            continue;
        }
        b->m_pNext = nullptr;
        *tail = b;
        tail = &b->m_pNext;
    }
    return kept;
}

const char* ctimeText(int64_t date, char* out, size_t size)
{
    const std::time_t t = static_cast<std::time_t>(date);
    if (!ctime_r(&t, out))
        std::snprintf(out, size, "%lld\n", static_cast<long long>(date));
    return out;
}

// Initialize creates the file transfer object; an engine that could not
// have one (or was never started) has no transfers to send.
bool hasFileTransfer(const FileTransfer* transfer)
{
    return transfer != nullptr;
}

// Seconds a silent slot may go on, as int, whatever interval the peer gave.
int clampSeconds(int64_t seconds)
{
    if (seconds > 0x7FFFFFFF)
        return 0x7FFFFFFF;
    if (seconds < -0x7FFFFFFF)
        return -0x7FFFFFFF;
    return int(seconds);
}

} // namespace

// ================================================================ lifetime

ZAN_Comm_Api::ZAN_Comm_Api()
{
    // The shared output buffer is left alone: another engine of the process
    // may be using it.
    ++m_nEngineCount;
    m_LostConnections = 0;
}

ZAN_Comm_Api::~ZAN_Comm_Api()
{
    ZAN_Comm_Error(" Shutting down network communications\n", 0);
    if (m_pConnections) {
        // Every transfer ends as a failed one, the last first: the peers
        // hear so and partial files go.
        if (m_pFileTransfer) {
            for (int i = m_pFileTransfer->Count() - 1; i >= 0; --i) {
                if (_Transfer_File* t = m_pFileTransfer->At(i)) {
                    HandleFileTransferError(t);
                    m_pFileTransfer->XFer_DeleteFileTransferObject(i);
                }
            }
        }
        bool saidGoodbye = false;
        RefreshDateTime();
        for (int i = 0; i < m_nNumConnections; ++i) {
            ZAN_Conn& c = m_pConnections[i];
            if (!State::isLive(c.m_nState))
                continue;
            c.RemovePendingPackets();
            if (m_pWorkPacket) {
                InitPacketTo(m_pWorkPacket, c.m_nPeerId, ZAN_Address::One, nullptr, 0);
                ZAN_Cmd* goodbye = m_pWorkPacket->NewCommand();
                if (goodbye && goodbye->SetSimpleCommand(Cmd::Goodbye) && c.SendPacketHere(m_pWorkPacket) > 0)
                    saidGoodbye = true;
                m_pWorkPacket->Reset();
            }
            c.DrainOutputQueue(0.25);
        }
        SendAllPendingPackets();
        // Closing a socket hands what it holds to the system, which still
        // sends it; only a goodbye stuck behind a full queue needs a moment
        // and one more try.
        bool stuck = false;
        for (int i = 0; i < m_nNumConnections; ++i)
            stuck =
                stuck || (saidGoodbye && State::isLive(m_pConnections[i].m_nState) && m_pConnections[i].m_pSendQueue);
        if (stuck) {
            QThread::msleep(500);
            SendAllPendingPackets();
        }
        if (m_pWorkPacket)
            m_pWorkPacket->Reset();
        // Each slot gives back what it holds, the socket included.
        delete[] m_pConnections;
        m_pConnections = nullptr;
        m_nNumConnections = 0;
        m_nLiveConnections = 0;
    }

    ZAN_Packet** packets[] = {&m_pReceivePacket, &m_pSendPacket, &m_pWorkPacket};
    for (ZAN_Packet** p : packets) {
        if (*p && ZAN_Pools::packets)
            ZAN_Pools::packets->free_packet(p);
        delete *p;
        *p = nullptr;
    }

    // The output buffer and the pools are the whole process's: only the
    // last engine out lets go of them, so the friends engine keeps working
    // when the lobby's is destroyed.
    if (--m_nEngineCount <= 0) {
        m_nEngineCount = 0;
        if (m_pOutBuffer && ZAN_Pools::buffers)
            ZAN_Pools::buffers->free_buffer(m_pOutBuffer);
        else
            delete m_pOutBuffer;
        m_pOutBuffer = nullptr;
        if (s_enginesOwnPools) {
            delete ZAN_Pools::buffers;
            ZAN_Pools::buffers = nullptr;
            delete ZAN_Pools::packets;
            ZAN_Pools::packets = nullptr;
            s_enginesOwnPools = false;
        }
    }

    std::free(m_pMyNick);
    m_pMyNick = nullptr;
    std::free(m_pPassword);
    m_pPassword = nullptr;
    std::free(m_pUpstreamHost);
    m_pUpstreamHost = nullptr;
    delete m_pFileTransfer;
    m_pFileTransfer = nullptr;
    delete m_pListenServer;
    m_pListenServer = nullptr;
}

int ZAN_Comm_Api::Initialize(uint32_t id, int connections)
{
    if (m_pConnections) {
        ZAN_Comm_Error("*Warning! ZAN_Comm object already initialized returning", 0);
        return 1;
    }
    RefreshDateTime();
    if (IsClearlyBogusDate(m_nCurrentDate)) {
        char when[64];
        ZAN_Comm_Errorf(0, "\n\nYour machine has a bogus date/time of %s,  will hopefully use someone else's time\n\n",
                        ctimeText(m_nCurrentDate, when, sizeof when));
    }
    m_nLiveConnections = 0;
    if (id == 0) {
        ZAN_Comm_Error("***ERROR!!!  Cannot create a ZAN_Comm object with ID ==0\n", 0);
        return 1;
    }
    m_nMyId = id;
    ZAN_Comm_Errorf(0, "   Initializating ZAN_Comm_Api - Id = 0x%x\n", id);
    SocketApi::Init_ZAN_Comm();
    if (connections > kMaxConnections) {
        ZAN_Comm_Errorf(0,
                        "***Warning!!!  Unable to support the number of connections requested.\n    Requested %d "
                        "connections, but can only support %d.  Reducing supported number.\n",
                        connections, kMaxConnections);
        connections = kMaxConnections;
    }
    if (connections < 1)
        connections = 1;

    if (!ZAN_Pools::buffers) {
        ZAN_Pools::buffers = new (std::nothrow) ZAN_BufferPool(uint32_t(3 * connections + 13), 100);
        s_enginesOwnPools = ZAN_Pools::buffers != nullptr;
    }
    // One output buffer for the process: an engine started later uses the
    // one already there instead of taking it from the first.
    if (!m_pOutBuffer && ZAN_Pools::buffers)
        m_pOutBuffer = ZAN_Pools::buffers->new_buffer(2048);
    if (!m_pOutBuffer) {
        ZAN_Comm_Error("***ERROR!!!  Could not create input and output buffers, Terminating program.", 0);
        Terminate_Program(-2);
    }
    if (!ZAN_Pools::packets) {
        ZAN_Pools::packets = new (std::nothrow) ZAN_PacketPool(100, 100);
        s_enginesOwnPools = s_enginesOwnPools || ZAN_Pools::packets != nullptr;
    }

    if (!CreateConnections(connections)) {
        ZAN_Comm_Error("***ERROR!!!  Could not create the connection table\n", 0);
        return 1;
    }
    if (!m_pFileTransfer)
        m_pFileTransfer = new (std::nothrow) FileTransfer(this);
    m_bListen = 0;
    m_bReconnect = 0;
    m_LostConnections = 0;
    m_nPollSleep = 1;
    for (int i = 0; i < m_nNumConnections; ++i) {
        m_pConnections[i].Reset();
        m_pConnections[i].m_nSlot = uint16_t(i);
    }
    m_pListenServer = nullptr;
    if (ZAN_Pools::packets) {
        if (!m_pReceivePacket)
            m_pReceivePacket = ZAN_Pools::packets->new_packet();
        if (!m_pSendPacket)
            m_pSendPacket = ZAN_Pools::packets->new_packet();
    }
    if (isServerId(m_nMyId))
        InitZAN_CommTimeZone();
    std::signal(SIGPIPE, SIG_IGN);
    return 0;
}

bool ZAN_Comm_Api::CreateConnections(int count)
{
    if (m_pConnections || count < 1)
        return false;
    if (count > kMaxConnections)
        count = kMaxConnections;
    m_pConnections = new (std::nothrow) ZAN_Conn[size_t(count)];
    if (!m_pConnections)
        return false;
    m_nNumConnections = count;
    for (int i = 0; i < count; ++i) {
        m_pConnections[i].m_nSlot = uint16_t(i);
        m_pConnections[i].m_pOwner = this;
    }
    if (!m_pWorkPacket && ZAN_Pools::packets)
        m_pWorkPacket = ZAN_Pools::packets->new_packet();
    return m_pWorkPacket != nullptr;
}

void ZAN_Comm_Api::RefreshDateTime()
{
    GetZAN_CommDateAndTime(&m_nCurrentDate, &m_nCurrentTime);
}

// ================================================================ polling

int ZAN_Comm_Api::Poll()
{
    if (ZAN_CommErrorNumber)
        return -1;
    if (m_nMyId == 0) {
        ZAN_Comm_Error("***Error!!!  Not yet initialized, returning\n", 0);
        return -1;
    }
    RefreshDateTime();

    if (m_nCurrentDate != m_nLastPolledSecond) {
        HandleEverySecondTasks();
        // The first poll has no earlier second to compare with: it starts
        // no hour and no day.
        if (m_nLastPolledSecond != -1) {
            tzset();
            const uint64_t last = uint64_t(m_nLastPolledSecond - int64_t(timezone));
            if (uint64_t(m_nCurrentDate - int64_t(timezone)) % 3600 < last % 3600)
                HandleEveryHourTasks();
            if (uint64_t(m_nCurrentDate - int64_t(timezone)) % 86400 < last % 86400)
                HandleEveryDayTasks();
        }
    }
    m_nLastPolledSecond = m_nCurrentDate;

    HandlePrePoll();
    SendAllPendingPackets();

    if (m_bListen) {
        if (!m_pListenServer)
            ListenDownstream(-1);
        if (m_pListenServer)
            ConnectDownstream();
    }
    if (m_bReconnect && (!m_bUpstreamConnected || m_LostConnections > 0))
        ReconnectUpstream();

    // A peer that closed the connection leaves a socket that reads nothing
    // more once its last bytes are read: without this the loss would only
    // be noticed after missed heartbeats.
    for (int i = 0; i < m_nNumConnections; ++i) {
        ZAN_Conn& c = m_pConnections[i];
        const int32_t s = State::masked(c.m_nState);
        if (!(State::isLive(c.m_nState) || s == State::SendingHello || s == State::AwaitingReply))
            continue;
        if (!socketValid(c)) {
            CloseErrorSockets(&c);
        } else if (c.m_pSocket->connectionState() == QAbstractSocket::UnconnectedState
                   && c.m_pSocket->bytesAvailable() == 0) {
            loseLine(c);
        }
    }

    int result = 0;
    if (m_nLiveConnections < 1) {
        if (m_nPollSleep)
            QThread::msleep(static_cast<unsigned long>(m_nPollSleep));
    } else {
        result = ProcessIncomingPackets();
        if (result < 0)
            ZAN_Comm_Error("Bad packet in poll. Ignored\n", 8);
    }

    SendAllPendingPackets();
    if (hasFileTransfer(m_pFileTransfer) && m_pFileTransfer->Count() > 0)
        m_pFileTransfer->XFer_SendFiles();
    HandlePostPoll();
    return result;
}

void ZAN_Comm_Api::loseLine(ZAN_Conn& c)
{
    ZAN_Comm_Errorf(0, "*Warning! Lost connection to %s (x%x) on slot %d ... awaiting reconnect.\n",
                    text(c.m_pPeerName), c.m_nPeerId, int(c.m_nSlot));
    c.CloseConnection(false);
}

int ZAN_Comm_Api::ProcessIncomingPackets()
{
    if (!m_pConnections || m_nNumConnections < 1)
        return 0;

    int result = 0;
    for (int i = 0; i < m_nNumConnections; ++i) {
        ZAN_Conn& c = m_pConnections[i];
        const uint32_t start = GetZAN_CommTime();
        const uint32_t deadline = start + 200;
        bool negotOnly = true;
        bool handled = false;
        for (;;) {
            if (!State::isLive(c.m_nState) || !SocketApi::IsDataAvailable(c.m_pSocket))
                break;
            const uint32_t dropped = c.m_nDropped;
            const int r = c.ReceivePackedPacket();
            if (r == 0) {
                // A packet refused as damaged or out of chain is spent, and
                // the next may be the resend it asked for, so the turn reads
                // on. Stopping at each refusal would take a busy line's
                // backlog one packet a poll and hold the resend back for
                // seconds: long enough to give up a line that is answering.
                const uint32_t now = GetZAN_CommTime();
                if (c.m_nDropped != dropped && start <= now && now < deadline)
                    continue;
                break;
            }
            if (r == -1) {
                ZAN_Comm_Errorf(0, "*Error! Too many errors.  Closing socket on slot: %d\n", i);
                c.CloseConnection(false);
                break;
            }
            if (r < 0)
                break;
            result = r;
            handled = true;
            c.m_nFlags = 0;
            if (negotOnly && c.m_nVersion >= ZAN_Version::Numbered)
                negotOnly = c.m_pReceiveBuffer && c.m_pReceiveBuffer->IsNegotOnly() != 0;
            if (m_pReceivePacket) {
                m_pReceivePacket->Reset();
                m_pReceivePacket->m_nArrivalId = c.m_nPeerId;
            }
            c.m_nLastHeard = m_nCurrentDate;
            c.m_nMissedHeartbeats = 0;
            c.m_nHelloCounter = 0;
            result = HandleBuffer(c.m_pReceiveBuffer, m_pReceivePacket, &c);
            c.ReceiveBufferHandled();
            RefreshDateTime();
            if (m_pReceivePacket)
                m_pReceivePacket->Reset();
            const uint32_t now = GetZAN_CommTime();
            if (!(start <= now && now < deadline))
                break;
        }
        // A slot whose write failed has now had what it received handled
        // (a disconnect has set its hold and told the window): it goes
        // when nothing whole is left to read, as a closed line goes.
        if (c.WriteFailed() && State::isLive(c.m_nState) && !SocketApi::IsDataAvailable(c.m_pSocket))
            loseLine(c);
        if (!handled)
            continue;
        const int32_t s = State::masked(c.m_nState);
        const bool acknowledging = (s >= State::Online && s <= State::AppearOffline)
                                   || (s >= State::LostOnline && s <= State::LostAppearOffline)
                                   || c.m_nState == State::UpstreamLost;
        if (!negotOnly && c.m_nFlags == 0 && acknowledging && m_pWorkPacket) {
            InitPacketTo(m_pWorkPacket, c.m_nPeerId, ZAN_Address::One, nullptr, 0);
            m_pWorkPacket->SetNegotAck();
            SendPacket(m_pWorkPacket);
            ZAN_Comm_Error("                   Sending Ack\n", 4);
        }
    }
    return result;
}

int ZAN_Comm_Api::HandleBuffer(ZAN_Buffer* buffer, ZAN_Packet* packet, ZAN_Conn* connection)
{
    if (!buffer || !packet) {
        ZAN_Comm_Error("***Error!!! Bad buffer passed to HandleBuffer\n", 0);
        return -1;
    }
    const uint32_t peer = connection ? connection->m_nPeerId : 0;
    const int slot = connection ? int(connection->m_nSlot) : -1;
    const uint32_t arrival = packet->m_nArrivalId;
    const int u = packet->UnPack(buffer);
    // Unpacking starts the record afresh; where it came from still holds.
    packet->m_nArrivalId = arrival;
    if (u == -2 || u == -1) {
        if (u == -2)
            ZAN_Comm_Errorf(0, "***HACK???  Bad Packet Data from player 0x%x on slot %d in HandleBuffer - Disconnecting\n",
                            peer, slot);
        else
            ZAN_Comm_Errorf(0, "***HACK???  Bad Magic from player %d on slot %d in HandleBuffer - Disconnecting\n",
                            int(peer), slot);
        if (isServerId(m_nMyId) && connection) {
            if (u == -2)
                HandleAutoBoot(connection, "Dovrane to Zurudov: Bad Packet Data - Booting", 0);
            else
                HandleAutoBoot(connection, "Dovrane to Zurudov: Bad Magic Header, Out Of Sync - Booting",
                               unsigned(-2));
        }
        return -1;
    }
    if (u < 0)
        return -1;
    ZAN_Comm_Errorf(9, "Unpacked from %d(0x%x) to %d(0x%x), Player 0x%x, State=%d\n", int(packet->m_nSenderId),
                    packet->m_nSenderId, int(packet->m_nDestination), packet->m_nDestination, peer,
                    connection ? int(connection->m_nState) : 0);
    const int r = HandlePacket(packet, connection);
    return r == 0 ? -1 : r;
}

int ZAN_Comm_Api::HandlePacket(ZAN_Packet* packet, ZAN_Conn* connection)
{
    if (!packet)
        return 1;
    if (packet->HasCommands()) {
        ZAN_Comm_Errorf(9, "Packet Has %d commands from Player %x, State=%d\n", int(packet->HasCommands()),
                        packet->m_nSenderId, connection ? int(connection->m_nState) : 0);
        ZAN_Cmd* command = packet->m_pFirstCommand;
        while (command) {
            // A handler may take its command out of the packet.
            ZAN_Cmd* next = command->m_pNext;
            HandleCommand(packet, command, connection);
            command = next;
        }
    }
    if (packet->HasNegots()) {
        ZAN_Comm_Errorf(9, " Has %d negots\n", int(packet->HasNegots()));
        ZAN_Negot* negot = packet->m_pFirstNegot;
        while (negot) {
            ZAN_Negot* next = negot->m_pNext;
            HandleNegot(packet, negot, connection);
            negot = next;
        }
    }
    return 1;
}

// ================================================================ sending

void ZAN_Comm_Api::InitPacketTo(ZAN_Packet* packet, uint32_t to, uint8_t type, const uint32_t* groupList,
                                uint32_t from)
{
    if (packet)
        packet->InitThisPacketTo(to, type, groupList, from ? from : m_nMyId, m_nCurrentDate, m_nCurrentTime);
}

int ZAN_Comm_Api::SendPacket(ZAN_Packet* packet)
{
    if (!packet)
        packet = m_pSendPacket;
    if (!packet)
        return 0;
    if (m_nMyId == 0) {
        ZAN_Comm_Error("***ERROR!!!  Not yet initialized in SendPacket, returning\n", 0);
        packet->Reset();
        return 0;
    }
    if (packet->m_nSenderId == 0)
        packet->m_nSenderId = m_nMyId;
    if (packet->m_nSenderId == m_nMyId) {
        packet->m_nDate = m_nCurrentDate;
        packet->m_nTime = m_nCurrentTime;
    }
    if (!packet->m_bHasContent) {
        packet->Reset();
        return 0;
    }
    if (ZAN_Conn::RefuseOversized(packet)) {
        packet->Reset();
        return ZAN_SendRefusedTooLarge;
    }

    if (packet->m_nBroadcast == ZAN_Address::One) {
        ZAN_Conn* target = isServerId(m_nMyId) ? FindConn(packet->m_nDestination) : FindUpstreamConn(-1);
        if (target)
            return target->SendPacketHere(packet);
        ZAN_Comm_Errorf(8, "*Warning! Request to send to an id %x that is not associated with any socket, NOT sending\n",
                        packet->m_nDestination);
        packet->Reset();
        return 0;
    }

    ZAN_Conn* subject = nullptr;
    const uint8_t type = packet->m_nBroadcast;
    if (type == ZAN_Address::SubjectFriends || type == ZAN_Address::Status || type == ZAN_Address::StatusToFriends
        || type == ZAN_Address::GroupList) {
        ZAN_Conn* found = FindConn(packet->m_nDestination);
        subject = found;
    }
    const uint32_t arrival = packet->m_nArrivalId;
    const bool hasNegots = packet->HasNegots() != 0;
    bool destination = false;
    for (int i = 0; i < m_nNumConnections; ++i) {
        ZAN_Conn& c = m_pConnections[i];
        const int32_t s = State::masked(c.m_nState);
        if (!(c.m_nState == State::UpstreamLost || s > State::LostLoggedIn) || (arrival && c.m_nPeerId == arrival))
            continue;
        if (!IsBroadcastDest(&c, packet->m_nDestination, type, packet->m_pGroupList, subject))
            continue;
        if (socketValid(c)) {
            destination = true;
        } else if (State::isLost(c.m_nState) || State::isLoggedIn(c.m_nState)) {
            // Lost, or logged in with a socket the toolkit has already taken
            // down before a poll marked the slot lost: it waits for the
            // reconnection either way instead of vanishing.
            ZAN_Comm_Error("Connection close, saving pending packet.", 4);
            c.SavePacket(packet);
        }
    }
    if (!destination) {
        packet->Reset();
        return 0;
    }
    int result = 0;
    for (int i = 0; i < m_nNumConnections; ++i) {
        ZAN_Conn& c = m_pConnections[i];
        const int32_t s = State::masked(c.m_nState);
        const bool inScope = c.m_nState == State::UpstreamLost || s > State::LostLoggedIn
                             || (hasNegots && s >= State::AwaitingHello && s <= State::LostLoggedIn);
        if (!inScope || (arrival && c.m_nPeerId == arrival) || !socketValid(c))
            continue;
        if (!IsBroadcastDest(&c, packet->m_nDestination, type, packet->m_pGroupList, subject))
            continue;
        if (c.m_pSocket->connectionState() == QAbstractSocket::ConnectedState) {
            result = c.SendPacketHere(packet);
        } else {
            ZAN_Comm_Errorf(4, "Info: Socket in slot %d not ready to Player 0x%x - %s\n", i, c.m_nPeerId,
                            text(c.m_pPeerName));
            ZAN_Comm_Error("Saving the current outpacket as pending packet\n", 4);
            c.SavePacket(packet);
        }
    }
    packet->Reset();
    return result;
}

// ================================================================ requests

bool ZAN_Comm_Api::mayRequest(const ZAN_Request& request) const
{
    return !request.needs || (m_nCurrentPermissions & request.needs);
}

bool ZAN_Comm_Api::startBatch(ZAN_Packet* packet, const ZAN_Request& request, uint32_t to, uint8_t type,
                              const uint32_t* groupList)
{
    if (!packet || !m_pConnections)
        return false;
    switch (request.dest) {
    case ZAN_Dest::Server:
        // One id for the whole connection: the server's own, as its
        // handshake reply named it (the login goes there too).
        InitPacketTo(packet, m_nUpstreamServerId, ZAN_Address::One, nullptr, 0);
        break;
    case ZAN_Dest::Room:
        InitPacketTo(packet, 0, ZAN_Address::Room, nullptr, 0);
        break;
    case ZAN_Dest::Table:
        InitPacketTo(packet, to, ZAN_Address::Table, nullptr, 0);
        break;
    case ZAN_Dest::User:
        InitPacketTo(packet, to, ZAN_Address::One, nullptr, 0);
        break;
    case ZAN_Dest::FriendsLists:
        InitPacketTo(packet, 0, ZAN_Address::FriendsLists, nullptr, 0);
        break;
    case ZAN_Dest::OwnOptions:
        InitPacketTo(packet, m_nMyId, ZAN_Address::SystemOptions, nullptr, 0);
        break;
    case ZAN_Dest::Addressed:
        InitPacketTo(packet, to, type, groupList, 0);
        break;
    }
    return true;
}

ZAN_Cmd* ZAN_Comm_Api::newCommand(ZAN_Packet* packet)
{
    return packet ? packet->NewCommand() : nullptr;
}

bool ZAN_Comm_Api::isNumbered(const ZAN_Cmd* cmd, uint16_t number)
{
    return cmd->m_nCommand == number;
}

ZAN_Sent ZAN_Comm_Api::sendBatch(ZAN_Packet* packet, const ZAN_Request& request, bool complete)
{
    if (!packet)
        return {};
    if (!complete) {
        // Half a request would ask the server for something nobody asked.
        ZAN_Comm_Errorf(0, "*Warning! Request 0x%X (%s) could not be built, not sent\n", unsigned(request.command),
                        request.signature);
        packet->Reset();
        return {};
    }
    ZAN_Comm_Errorf(9, "Request 0x%X (%s)\n", unsigned(request.command), request.signature);
    ZAN_Sent sent;
    sent.handedOn = true;
    sent.result = SendRequestPacket(packet);
    RequestSent(request);
    return sent;
}

int ZAN_Comm_Api::SendRequestPacket(ZAN_Packet* packet)
{
    return SendPacket(packet);
}

void ZAN_Comm_Api::RequestSent(const ZAN_Request&)
{
}

bool ZAN_Comm_Api::IsBroadcastDest(ZAN_Conn* connection, uint32_t to, uint8_t type, const uint32_t* groupList,
                                   ZAN_Conn* subject)
{
    if (!isServerId(m_nMyId))
        return true;
    if (!connection || type == ZAN_Address::One)
        return false;
    const int32_t s = State::masked(connection->m_nState);
    if (!(connection->m_nState == State::UpstreamLost || s >= State::LostOnline))
        return false;
    const uint32_t peer = connection->m_nPeerId;
    if (type & ZAN_Address::UpstreamBit)
        return connection->m_bUpstream;
    if ((type & ZAN_Address::ServersBits) == ZAN_Address::ServersBits)
        return !connection->m_bUpstream && isServerId(peer);
    if (type & ZAN_Address::IdsA0Bit)
        return !connection->m_bUpstream && (peer & 0xB0000000u) == 0xA0000000u;
    if (type & ZAN_Address::Ids90Bit)
        return !connection->m_bUpstream && (peer & 0xB0000000u) == 0x90000000u;
    if (type > ZAN_Address::GroupList)
        return false;
    switch (type) {
    case ZAN_Address::Room:
        return !connection->m_bUpstream;
    case ZAN_Address::Table:
        for (uint32_t i = 0; i < connection->m_nNumTables; ++i) {
            if ((connection->m_pTables[i] & 0xFF) == (to & 0xFF))
                return true;
        }
        return false;
    case ZAN_Address::GroupMask:
        return (connection->m_nGrantMask & to) != 0;
    case ZAN_Address::Conversation:
        return connection->IsInConvo(to);
    case ZAN_Address::SubjectFriends:
        // Friends of the subject who are not hidden from it, neither side blocking.
        return subject && connection->IsFriend(subject->m_nPeerId) && !connection->IsBlocked(subject->m_nPeerId)
               && !subject->IsBlocked(peer) && subject->GetStatusTo(peer, connection) != 0;
    case ZAN_Address::HasFriend:
        return connection->IsFriend(to);
    case ZAN_Address::Status:
    case ZAN_Address::StatusToFriends:
        return subject && !connection->IsBlocked(subject->m_nPeerId) && !subject->IsBlocked(peer)
               && (type == ZAN_Address::Status || connection->IsFriend(subject->m_nPeerId));
    case ZAN_Address::SecondMask:
        return (connection->m_nGrantLong & to) != 0;
    case ZAN_Address::GroupList:
        if (!groupList)
            return false;
        for (uint32_t i = 1; i <= groupList[0]; ++i) {
            if (groupList[i] == peer)
                return !(subject && (subject->IsBlocked(peer) || connection->IsBlocked(subject->m_nPeerId)));
        }
        return false;
    default:
        return false;
    }
}

void ZAN_Comm_Api::SendAllPendingPackets()
{
    for (int i = 0; i < m_nNumConnections; ++i) {
        ZAN_Conn& c = m_pConnections[i];
        if (!State::isLive(c.m_nState) || !socketValid(c) || !c.HasPendingPacket())
            continue;
        ZAN_Comm_Errorf(9, "SendAllPendingPackets: Sending to player 0x%x.\n", c.m_nPeerId);
        c.DrainOutputQueue(0.25);
    }
}

// ================================================================ slots

int ZAN_Comm_Api::CloseErrorSockets(ZAN_Conn* connection)
{
    if (m_nMyId == 0 || !m_pConnections) {
        ZAN_Comm_Error("***ERROR!!!  CloseErrorSockets: Not yet initialized, returning.\n", 0);
        return 0;
    }
    int closed = 0;
    for (int i = 0; i < m_nNumConnections; ++i) {
        ZAN_Conn& c = m_pConnections[i];
        if (connection && connection != &c)
            continue;
        const int32_t s = State::masked(c.m_nState);
        if (s == State::Free || s == State::Closed || socketValid(c))
            continue;
        ZAN_Comm_Errorf(0, "***ERROR!!!  Got Error On Socket. Closing connection to 0x%x on slot %d \n", c.m_nPeerId,
                        i);
        c.CloseConnection(false);
        ++closed;
    }
    return closed;
}

void ZAN_Comm_Api::CheckSockets()
{
    int live = 0;
    for (int i = 0; i < m_nNumConnections; ++i) {
        const ZAN_Conn& c = m_pConnections[i];
        if (c.m_nState == State::UpstreamLost || State::masked(c.m_nState) >= State::AwaitingHello)
            ++live;
        if (c.m_bUpstream && isServerId(c.m_nPeerId) && State::isLive(c.m_nState))
            m_bUpstreamConnected = 1;
    }
    m_nLiveConnections = live;
}

ZAN_Conn* ZAN_Comm_Api::FindConn(uint32_t peerId)
{
    ZAN_Conn* handshaken = nullptr;
    for (int i = 0; i < m_nNumConnections; ++i) {
        ZAN_Conn& c = m_pConnections[i];
        if (c.m_nPeerId != peerId)
            continue;
        if (State::isLoggedIn(c.m_nState))
            return &c;
        if (State::masked(c.m_nState) == State::Handshaken)
            handshaken = &c;
    }
    return handshaken;
}

ZAN_Conn* ZAN_Comm_Api::FindUpstreamConn(int skipSlot)
{
    ZAN_Conn* handshaken = nullptr;
    for (int i = 0; i < m_nNumConnections; ++i) {
        ZAN_Conn& c = m_pConnections[i];
        if (i == skipSlot || !c.m_bUpstream)
            continue;
        if (c.m_nState == State::UpstreamLost || State::isLoggedIn(c.m_nState))
            return &c;
        if (State::masked(c.m_nState) == State::Handshaken)
            handshaken = &c;
    }
    return handshaken;
}

int ZAN_Comm_Api::GetNumLiveConnections(int* invisible)
{
    int visible = 0;
    int hidden = 0;
    for (int i = 0; i < m_nNumConnections; ++i) {
        const ZAN_Conn& c = m_pConnections[i];
        if (c.m_bUpstream)
            continue;
        const int32_t s = State::masked(c.m_nState);
        if ((s >= State::Online && s <= State::AppearOffline)
            || (s >= State::LostOnline && s <= State::LostAppearOffline) || c.m_nState == State::UpstreamLost)
            ++visible;
        else if (s == State::Invisible || s == State::LostInvisible)
            ++hidden;
    }
    if (invisible)
        *invisible = hidden;
    return visible;
}

void ZAN_Comm_Api::LogRoomPopulation()
{
    int invisible = 0;
    const int visible = GetNumLiveConnections(&invisible);
    const int buffers = ZAN_Pools::buffers ? int(ZAN_Pools::buffers->m_nCount) : 0;
    if (invisible)
        ZAN_Comm_Errorf(0, "--- Room Population = %d (%d), Buffers = %d --- %s\n", visible, invisible, buffers,
                        GetZAN_CommTimestring());
    else
        ZAN_Comm_Errorf(0, "--- Room Population = %d, Buffers = %d --- %s\n", visible, buffers,
                        GetZAN_CommTimestring());
}

int16_t ZAN_Comm_Api::Get_CommTimeZone()
{
    return ZAN_CommTimeZone;
}

const char* ZAN_Comm_Api::Get_CommTimeZoneName()
{
    return ZAN_CommTimeZoneName;
}

uint32_t ZAN_Comm_Api::GetFileChecksum(const char* path, uint32_t* length)
{
    if (!path || !length)
        return 0;
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return 0;
    unsigned char block[4096];
    uint32_t sum = 0;
    uint32_t read = 0;
    while (read < *length) {
        const size_t want = std::min<size_t>(sizeof block, size_t(*length - read));
        const size_t got = std::fread(block, 1, want, file);
        for (size_t i = 0; i < got; i += 4) {
            uint32_t word = 0;
            for (size_t b = 0; b < 4 && i + b < got; ++b)
                word |= uint32_t(block[i + b]) << (8 * b);
            sum ^= word;
        }
        read += uint32_t(got);
        if (got < want)
            break;
    }
    std::fclose(file);
    *length = read;
    return sum ^ read;
}

// ================================================================ default hooks

int ZAN_Comm_Api::Do_GetDirectory(unsigned int id, unsigned int to, const char* subdir)
{
    Initialize_GetDirectory(id, to, subdir);
    const char* directory = HandleSetFilePath(true, id);
    if (!directory) {
        Process_GetDirectoryEntry(id, to, 0, nullptr, nullptr, 0);
        return 0;
    }
    // The directory is held to the length a path field of a transfer has.
    QString root = ZAN_Text::fromLocal8Bit(directory).left(260);
    if (subdir && *subdir)
        root += QLatin1Char('/') + ZAN_Text::fromLocal8Bit(subdir);
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    int index = 0;
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QByteArray path = ZAN_Text::toLocal8Bit(info.filePath());
        const QByteArray name = ZAN_Text::toLocal8Bit(info.fileName());
        Process_GetDirectoryEntry(id, to, index++, path.constData(), name.constData(),
                                  info.lastModified().toSecsSinceEpoch());
    }
    Process_GetDirectoryEntry(id, to, index, nullptr, nullptr, 0);
    return 0;
}

void ZAN_Comm_Api::ReservedOperation1() {}
void ZAN_Comm_Api::ReservedOperation2() {}
void ZAN_Comm_Api::ReservedOperation3() {}

int ZAN_Comm_Api::HandleNewDownstream(ZAN_Conn* connection)
{
    if (connection)
        ZAN_Comm_Errorf(0, "New connection from player 0x%x, ip %s on slot %d, State=%d\n", connection->m_nPeerId,
                        text(connection->m_pPeerAddress), int(connection->m_nSlot), int(connection->m_nState));
    return 1;
}

int ZAN_Comm_Api::HandleNewUpstream(ZAN_Conn* connection)
{
    if (connection)
        ZAN_Comm_Errorf(0, "New upstream connection to Server %x on slot %d.\n", connection->m_nPeerId,
                        int(connection->m_nSlot));
    return 1;
}

int ZAN_Comm_Api::HandleConnectionLost(ZAN_Conn*, int, int)
{
    return 1;
}

int ZAN_Comm_Api::HandleConnectionClosed(ZAN_Conn* connection)
{
    if (!connection)
        return 1;
    ZAN_Conn& c = *connection;
    if (!c.m_bUpstream) {
        const int32_t s = State::masked(c.m_nState);
        if (c.m_nPeerId && (socketValid(c) || s == State::Replaced || s == State::Closed)) {
            ZAN_Comm_Errorf(0, "Closed connection to %s (0x%x), on slot %d\n", text(c.m_pPeerName), c.m_nPeerId,
                            int(c.m_nSlot));
            if (m_pFileTransfer)
                m_pFileTransfer->XFer_CheckFileTransferDisconnects(c.m_nPeerId, &c);
            LogRoomPopulation();
        }
        return 1;
    }
    if (c.m_bHold) {
        // Refused, shut up or disconnected by the server: connecting again
        // on the next poll would only be refused again.
        m_bReconnect = 0;
        return 1;
    }
    for (int i = 0; i < m_nNumConnections; ++i) {
        const ZAN_Conn& other = m_pConnections[i];
        if (&other == &c || !other.m_bUpstream)
            continue;
        const int32_t s = State::masked(other.m_nState);
        // A slot already connecting counts too: a second attempt beside it
        // would log in twice.
        if (other.m_nState == State::UpstreamLost || (s >= State::Connecting && s <= State::AwaitingReply)
            || (s >= State::Handshaken && s <= State::Invisible))
            return 1;
    }
    if (c.m_nState != State::UpstreamLost && State::masked(c.m_nState) < State::LostOnline) {
        ZAN_Comm_Errorf(0, "Retrying Login to Upstream Server on Slot: %d\n", int(c.m_nSlot));
        DoConnect(int(c.m_nSlot));
    } else {
        ZAN_Comm_Errorf(0, "Reconnecting to Upstream Server Lost From slot: %d\n", int(c.m_nSlot));
        ConnectUpstream(c.m_nPeerId, c.m_pPeerAddress, c.m_nPeerPort);
    }
    return 1;
}

void ZAN_Comm_Api::HandleLostUpstream(ZAN_Conn*) {}
void ZAN_Comm_Api::HandlePrePoll() {}
void ZAN_Comm_Api::HandlePostPoll() {}

void ZAN_Comm_Api::HandleEverySecondTasks()
{
    CheckHeartbeats();
}

void ZAN_Comm_Api::HandleEveryHourTasks() {}
void ZAN_Comm_Api::HandleEveryDayTasks() {}

int ZAN_Comm_Api::HandleNewFileTransfer(_Transfer_File*)
{
    return 1;
}

int ZAN_Comm_Api::HandleFileTransferPiece(_Transfer_File*)
{
    return 1;
}

// HandleFileTransferError and HandleFileTransferComplete: zan_filetransfer.cpp.

int ZAN_Comm_Api::HandleFileTransferDeleteObject(_Transfer_File*)
{
    return 1;
}

const char* ZAN_Comm_Api::HandleSetFilePath(bool, unsigned int)
{
    return nullptr;
}

void ZAN_Comm_Api::Initialize_GetDirectory(unsigned int, unsigned int to, const char*)
{
    startBatch(m_pWorkPacket, ZAN_Requests::DirectoryEntry, to);
}

void ZAN_Comm_Api::Process_GetDirectoryEntry(unsigned int id, unsigned int to, int index, const char* path,
                                             const char* name, long long time)
{
    namespace Req = ZAN_Requests;
    if (name) {
        char* description = HandleGetFileDescription(id, path);
        addToBatch(m_pWorkPacket, Req::DirectoryEntry, &ZAN_Cmd::SetCommand_3S2LX, path, name,
                   (const char*)(description ? description : ""), id, uint32_t(index), uint64_t(time));
        if (description)
            HandleFreeMemory(id, description);
        return;
    }
    addToBatch(m_pWorkPacket, Req::DirectoryEntry, &ZAN_Cmd::SetCommand_3S2LX, path ? path : "", "", "", id,
               uint32_t(index), uint64_t(0));
    (void)to; // Initialize_GetDirectory addressed the packet
    // A listing with an entry that could not be built fails when it is
    // packed: none of it goes.
    sendBatch(m_pWorkPacket, Req::DirectoryEntry, true);
}

int ZAN_Comm_Api::HandleAutoBoot(ZAN_Conn* connection, const char* text, unsigned int)
{
    if (connection)
        connection->SendDisconnect("AutoBoot", text);
    return 1;
}

// ================================================================ connecting

int ZAN_Comm_Api::ConnectUpstream(uint32_t serverId, const char* host, uint16_t port)
{
    if (ZAN_CommErrorNumber)
        return 0;
    if (m_nMyId == 0) {
        ZAN_Comm_Error("***Error!!! ZAN_Comm not yet initialized, returning from ConnectUpstream\n", 0);
        return 0;
    }
    ZAN_Conn* slot = nullptr;
    for (int i = 0; i < m_nNumConnections && !slot; ++i) {
        if (m_pConnections[i].m_nState == State::Free || m_pConnections[i].m_nState == State::Failed)
            slot = &m_pConnections[i];
    }
    if (!slot) {
        ZAN_Comm_Error("***Error!!! ConnectUpstream, too many open connections.  Request ignored\n", 0);
        return 0;
    }
    if (!host || !*host) {
        ZAN_Comm_Error("*Warning! ConnectUpstream, null ip address, ignoring request\n", 0);
        return 0;
    }
    if (port == 0) {
        ZAN_Comm_Error("*Warning! ConnectUpstream, null tcp_port address, ignoring request\n", 0);
        return 0;
    }

    // A failed slot may still hold what its last connection left.
    if (slot->m_nState == State::Failed)
        slot->ResetForNewConnection();
    ZAN_Conn& c = *slot;
    c.m_nPeerId = serverId;
    // The host may be this very slot's or the engine's copy.
    char* slotHost = copyText(host);
    char* engineHost = copyText(host);
    std::free(c.m_pPeerAddress);
    c.m_pPeerAddress = slotHost;
    std::free(m_pUpstreamHost);
    m_pUpstreamHost = engineHost;
    m_nUpstreamPort = int16_t(port);
    std::free(c.m_pTables);
    c.m_pTables = nullptr;
    c.m_nNumTables = 0;
    c.RemoveAllFriends();
    c.RemoveAllBlocked();
    while (c.m_nNumConvos)
        c.RemoveConvo(c.m_pConvos[0]);
    c.m_nPeerPort = port;
    // The hello carries the machine id fold.
    c.m_nHelloWord = m_nMachineIdFold;
    c.m_nMissedHeartbeats = 0;
    c.m_bUpstream = true;
    c.m_nLastHeard = m_nCurrentDate;
    c.m_bHold = 0;
    c.m_nVisibility = 0;
    c.m_nNextPacketNumber = 1;
    if (c.m_pPendingFirst && ZAN_Pools::packets) {
        ZAN_Packet* first = c.m_pPendingFirst;
        c.m_pPendingFirst = first->m_pNext;
        if (!c.m_pPendingFirst)
            c.m_pPendingLast = nullptr;
        first->m_pNext = nullptr;
        ZAN_Pools::packets->free_packet(&first);
    }
    c.m_nVersion = ZAN_CommVersion;

    m_bReconnect = 1;
    ZAN_Comm_Error("Attempting to connect upstream on a new connection.\n", 0);
    const int r = DoConnect(int(c.m_nSlot));
    if (r == 1 || r == 2) {
        ZAN_Comm_Error("**Error!! Connect upstream but a non-handshake error. Closing and  will try to reconnect in "
                       "poll\n",
                       0);
        c.CloseConnection(false);
        c.m_nState = State::Failed;
    }
    return 0;
}

int ZAN_Comm_Api::DoConnect(int slot)
{
    if (slot < 0 || slot >= m_nNumConnections)
        return 1;
    ZAN_Conn& c = m_pConnections[slot];
    RefreshDateTime();
    int32_t s = State::masked(c.m_nState);
    if (s == State::Free || s == State::Closed || c.m_nState == State::Failed) {
        if (!c.m_pPeerAddress || !*c.m_pPeerAddress)
            return 1;
        // A fresh TCP connection starts a fresh chain with the peer.
        c.ResetForNewConnection();
        c.m_pSocket = openTransport(c.m_pPeerAddress, c.m_nPeerPort);
        c.m_nState = State::Connecting | State::carried(c.m_nState);
        c.m_nHelloCounter = 0;
        c.m_nLastHeard = m_nCurrentDate - 1;
        CheckSockets();
        s = State::Connecting;
    }
    if (s == State::Connecting) {
        if (m_nCurrentDate - c.m_nLastHeard >= 10) {
            // The close may start the next attempt on this slot at once.
            c.CloseConnection(true);
            return -2;
        }
        const QAbstractSocket::SocketState state =
            c.m_pSocket ? c.m_pSocket->connectionState() : QAbstractSocket::UnconnectedState;
        if (state == QAbstractSocket::UnconnectedState || state == QAbstractSocket::ClosingState)
            return 2;
        if (state != QAbstractSocket::ConnectedState)
            return -1;
        ZAN_Comm_Error("DoConnect: Handshaking at Stage 1\n", 3);
        c.m_nState = State::SendingHello | State::carried(c.m_nState);
        c.m_nLastHeard = m_nCurrentDate - 1;
        c.m_nHelloCounter = 0;
    }
    if (c.HandshakeUpstream() == 0)
        return -1;
    if (State::isLive(c.m_nState)) {
        ZAN_Comm_Errorf(3, "DoConnect: Successfull handshake for %d(%x) on ip %s:%d\n", int(c.m_nPeerId), c.m_nPeerId,
                        text(c.m_pPeerAddress), int(c.m_nPeerPort));
        m_bUpstreamConnected = 1;
        HandleNewUpstream(&c);
        return 0;
    }
    ZAN_Comm_Errorf(3, "DoConnect: Failed handshake for %d(%x) on ip %s:%d\n", int(c.m_nPeerId), c.m_nPeerId,
                    text(c.m_pPeerAddress), int(c.m_nPeerPort));
    return -1;
}

int ZAN_Comm_Api::HexDigitToBinVal(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

bool ZAN_Comm_Api::Login(const char* nick, const char* password, const char* machineId, uint32_t machineIdFold,
                         uint32_t serverId, ZAN_Conn* connection, uint32_t lostSignature)
{
    replaceText(m_pMyNick, nick);
    replaceText(m_pPassword, password);
    if (machineId != m_aMachineId) {
        std::memset(m_aMachineId, 0, sizeof m_aMachineId);
        if (machineId)
            ZAN__strncpy(m_aMachineId, machineId, sizeof m_aMachineId);
    }
    const int version = connection ? connection->m_nVersion : ZAN_CommVersion;
    if (version <= ZAN_Version::Numbered && m_aMachineId[6] != 0) {
        // Decoded once: a later login finds byte 6 clear and sends the same bytes.
        char digits[12];
        std::memcpy(digits, m_aMachineId, sizeof digits);
        for (int i = 0; i < 6; ++i)
            m_aMachineId[i] = char(16 * HexDigitToBinVal(digits[2 * i]) + HexDigitToBinVal(digits[2 * i + 1]));
        std::memset(m_aMachineId + 6, 0, sizeof m_aMachineId - 6);
    }
    m_nMachineIdFold = machineIdFold;
    if (!connection || !m_pSendPacket)
        return false;

    InitPacketTo(m_pSendPacket, serverId, ZAN_Address::One, nullptr, 0);
    const uint16_t number = m_nCurrentPermissions ? Cmd::ReLogin : Cmd::Login;
    const uint32_t last = number == Cmd::ReLogin ? lostSignature : 3;
    ZAN_Cmd* command = m_pSendPacket->NewCommand();
    bool built = false;
    if (command) {
        if (version < ZAN_Version::MachineIdText) {
            uint64_t id48 = 0;
            for (int i = 0; i < 6; ++i)
                id48 |= uint64_t(uint8_t(m_aMachineId[i])) << (8 * i);
            built = command->SetCommand_2SX2L(number, m_pMyNick, m_pPassword, id48, m_nMachineIdFold, last);
        } else {
            built = command->SetCommand_3S2L(number, m_pMyNick, m_pPassword, m_aMachineId, m_nMachineIdFold, last);
        }
    }
    // A login that could not be built or written is no login: say so.
    const int sent = built ? connection->SendPacketHere(m_pSendPacket) : -1;
    m_pSendPacket->Reset();
    if (!built)
        ZAN_Comm_Error("***Error!!! Login: the login command could not be built\n", 0);
    return built && sent >= 0;
}

bool ZAN_Comm_Api::MasterLogin(const char* nick, const char* password, uint32_t serverId, ZAN_Conn* connection,
                               uint32_t value)
{
    replaceText(m_pMyNick, nick);
    replaceText(m_pPassword, password);
    if (!connection || !m_pSendPacket)
        return false;
    replaceText(connection->m_pPeerName, "Upstream");
    InitPacketTo(m_pSendPacket, serverId, ZAN_Address::One, nullptr, 0);
    ZAN_Cmd* command = m_pSendPacket->NewCommand();
    const bool built = command
                       && (m_nCurrentPermissions ? command->SetCommand_2SL(Cmd::MasterReLogin, m_pMyNick, m_pPassword, value)
                                                 : command->SetCommand_2S(Cmd::MasterLogin, m_pMyNick, m_pPassword));
    const int sent = built ? connection->SendPacketHere(m_pSendPacket) : -1;
    m_pSendPacket->Reset();
    return built && sent >= 0;
}

void ZAN_Comm_Api::sendAckToUpstream()
{
    if (!m_pWorkPacket)
        return;
    InitPacketTo(m_pWorkPacket, m_nUpstreamServerId, ZAN_Address::One, nullptr, 0);
    ZAN_Cmd* ack = m_pWorkPacket->NewCommand();
    if (ack && ack->SetSimpleCommand(Cmd::Ack))
        SendPacket(m_pWorkPacket);
    m_pWorkPacket->Reset();
}

int ZAN_Comm_Api::ReconnectUpstream()
{
    if (!m_pConnections || m_nNumConnections < 1) {
        m_LostConnections = 0;
        ConnectUpstream(m_nUpstreamServerId, m_pUpstreamHost, uint16_t(m_nUpstreamPort));
        return 0;
    }
    for (int i = 0; i < m_nNumConnections; ++i) {
        const ZAN_Conn& c = m_pConnections[i];
        if (c.m_bUpstream && isServerId(c.m_nPeerId) && State::isLoggedIn(c.m_nState)) {
            m_bUpstreamConnected = 1;
            m_LostConnections = 0;
            return 0;
        }
    }
    ZAN_Conn* lost = nullptr;
    for (int i = m_nNumConnections - 1; i >= 0; --i) {
        ZAN_Conn& c = m_pConnections[i];
        const int32_t s = State::masked(c.m_nState);
        if (s >= State::Connecting && s <= State::AwaitingReply) {
            if (DoConnect(i) != 0)
                return 0;
            if (m_LostConnections > 0)
                --m_LostConnections;
            m_pConnections[i].m_nHelloCounter = 0;
            sendAckToUpstream();
            return 1;
        }
        if (State::isLost(c.m_nState)) {
            // A slot the server told to hold its peace is not brought back:
            // it is closed for good instead.
            if (c.m_bHold) {
                c.CloseConnection(true);
                return 0;
            }
            lost = &c;
        }
    }
    if (!lost) {
        m_LostConnections = 0;
        ConnectUpstream(m_nUpstreamServerId, m_pUpstreamHost, uint16_t(m_nUpstreamPort));
        return 0;
    }
    ZAN_Conn* target = nullptr;
    for (int i = m_nNumConnections - 1; i >= 0 && !target; --i) {
        if (m_pConnections[i].m_nState == State::Free)
            target = &m_pConnections[i];
    }
    if (!target) {
        m_LostConnections = 0;
        ZAN_Comm_Error("ReconnectUpstream: No free slots to try for reconnect\n", 3);
        if (!m_bUpstreamConnected)
            ZAN_Comm_Error("No Lost/Failed connections but not connected to Server.\n", 3);
        return 0;
    }
    if (target != lost) {
        target->m_nPeerPort = lost->m_nPeerPort;
        replaceText(target->m_pPeerAddress, lost->m_pPeerAddress);
        target->m_nPeerId = lost->m_nPeerId;
        replaceText(target->m_pPeerName, lost->m_pPeerName);
        // It is an upstream connection from the start, so a close while it
        // connects is judged as one.
        target->m_bUpstream = lost->m_bUpstream;
        target->m_nHelloWord = lost->m_nHelloWord;
    }
    if (target->m_nPeerPort < 1)
        return 0;
    if (DoConnect(int(target->m_nSlot)) != 0) {
        ++lost->m_nHelloCounter;
        return 0;
    }
    if (m_LostConnections > 0)
        --m_LostConnections;
    lost->m_nHelloCounter = 0;
    target->m_nHelloCounter = 0;
    sendAckToUpstream();
    return 1;
}

ZAN_Conn* ZAN_Comm_Api::IsReconnect(ZAN_Conn* connection)
{
    if (!connection)
        return nullptr;
    for (int i = 0; i < m_nNumConnections; ++i) {
        ZAN_Conn& c = m_pConnections[i];
        if (&c == connection || c.m_nPeerId != connection->m_nPeerId)
            continue;
        if (c.m_nState == State::UpstreamLost || State::masked(c.m_nState) > State::Handshaken)
            return &c;
    }
    return nullptr;
}

int32_t ZAN_Comm_Api::LostToLiveState(int32_t state)
{
    const int32_t flag = State::carried(state);
    switch (State::masked(state)) {
    case State::LoggedIn:
    case State::LostLoggedIn:
        return State::LoggedIn | flag;
    case State::LostOnline:
    case State::Online:
    case State::LostBusy:
    case State::Busy:
    case State::LostDoNotDisturb:
    case State::DoNotDisturb:
    case State::LostAppearOffline:
    case State::AppearOffline:
    case State::LostInvisible:
    case State::Invisible: {
        // A lost presence state lies as far below its live one as 11 below 16.
        const int32_t s = State::masked(state);
        return (State::isPresence(s) ? s : s + (State::Online - State::LostOnline)) | flag;
    }
    default:
        ZAN_Comm_Errorf(0, "!!!Error - Reconnecting with unexpected state %d\n", int(state));
        return State::LoggedIn;
    }
}

void ZAN_Comm_Api::NowReconnected(ZAN_Conn* newConnection, ZAN_Conn* oldConnection, uint32_t signatureAck)
{
    if (!newConnection || !oldConnection || newConnection == oldConnection)
        return;
    ZAN_Conn& n = *newConnection;
    ZAN_Conn& o = *oldConnection;
    ZAN_Comm_Errorf(0, "Reconnecting %s (x%x) from slot %d to slot %d\n", text(o.m_pPeerName), o.m_nPeerId,
                    int(o.m_nSlot), int(n.m_nSlot));
    LogRoomPopulation();
    // An upstream slot lost is -2, which has no live form of its own: it
    // was logged in (9) when it was lost.
    n.m_nState = o.m_nState == State::UpstreamLost ? int32_t(State::LoggedIn) : LostToLiveState(o.m_nState);

    static_cast<ZAN_ConnIdentity&>(n) = std::move(static_cast<ZAN_ConnIdentity&>(o));
    n.m_nLastHeard = o.m_nLastHeard;
    n.m_nHelloCounter = o.m_nHelloCounter;

    n.DrainOutputQueue(0.25);

    if (!n.m_pPendingFirst) {
        n.m_pPendingFirst = o.m_pPendingFirst;
        n.m_pPendingLast = o.m_pPendingLast;
    } else {
        ZAN_Comm_Error("New Connection not drained of packets on reconnect.\n", 0);
        if (o.m_pPendingFirst) {
            n.m_pPendingLast->m_pNext = o.m_pPendingFirst;
            n.m_pPendingLast = o.m_pPendingLast;
        }
    }
    o.m_pPendingFirst = nullptr;
    o.m_pPendingLast = nullptr;
    if (!n.m_pHandshakePacket) {
        n.m_pHandshakePacket = o.m_pHandshakePacket;
        o.m_pHandshakePacket = nullptr;
    }
    o.ReceiveBufferHandled();

    // Everything the server has not seen goes on the new connection,
    // numbered afresh in its chain.
    ZAN_Buffer* queue = o.m_pResendFirst;
    if (o.m_pResendLast)
        o.m_pResendLast->m_pNext = o.m_pSendQueue;
    else
        queue = o.m_pSendQueue;
    o.m_pResendFirst = nullptr;
    o.m_pResendLast = nullptr;
    o.m_pSendQueue = nullptr;
    queue = queueForNewLine(queue, o.m_nVersion >= ZAN_Version::Numbered ? signatureAck : 0);
    for (ZAN_Buffer* b = queue; b; b = b->m_pNext) {
        b->m_nPosition = 0;
        if (b->GetVersion() >= ZAN_Version::Numbered)
            b->SetBufPacNum(0);
    }
    if (queue) {
        if (n.m_pSendQueue) {
            ZAN_Comm_Error("!!! Reconnect Error ... could not drain output queue to reconnect.", 0);
            ZAN_Buffer* tail = n.m_pSendQueue;
            while (tail->m_pNext)
                tail = tail->m_pNext;
            tail->m_pNext = queue;
        } else {
            n.m_pSendQueue = queue;
        }
    }
    if (m_pFileTransfer)
        m_pFileTransfer->XFer_NowReconnected(&n, &o);
    n.DrainOutputQueue(0.25);
}

QTcpServer* ZAN_Comm_Api::ListenDownstream(int16_t port)
{
    if (m_nMyId == 0) {
        ZAN_Comm_Error("Not yet initialized, returning.\n", 0);
        return nullptr;
    }
    if (!isServerId(m_nMyId)) {
        ZAN_Comm_Error("Warning listening downstream with a Client id, returning.\n", 3);
        return nullptr;
    }
    if (port >= 0 && uint16_t(port) != m_nListenPort) {
        if (m_nListenPort)
            ZAN_Comm_Errorf(0, "Resetting port to %d to listen for downstream connections\n", int(port));
        m_nListenPort = uint16_t(port);
    }
    delete m_pListenServer;
    m_pListenServer = new QTcpServer;
    if (!m_pListenServer->listen(QHostAddress::AnyIPv4, m_nListenPort)) {
        delete m_pListenServer;
        m_pListenServer = nullptr;
    }
    return m_pListenServer;
}

int ZAN_Comm_Api::ConnectDownstream()
{
    if (ZAN_CommErrorNumber)
        return 0;
    if (m_nMyId == 0) {
        ZAN_Comm_Error("***Error!!! Not yet initialized, returning", 0);
        return 0;
    }
    if (!m_pConnections || m_nNumConnections < 1) {
        ZAN_Comm_Error("*Warning! ConnectDownstream, too many open connections.  Connection request queued till one "
                       "frees up\n",
                       0);
        return 0;
    }
    // Slots reach the downstream handshake states only through a server's
    // own accepting code, which this program does not have.
    for (int i = 0; i < m_nNumConnections; ++i) {
        ZAN_Conn& c = m_pConnections[i];
        const int32_t s = State::masked(c.m_nState);
        if (s == State::Free)
            break;
        if ((s != State::AwaitingHello && s != State::HelloAnswered) || !socketValid(c))
            continue;
        ZAN_Comm_Error("ConnectDownstream: Handshake Stage 1\n", 9);
        c.m_nState = State::AwaitingHello;
        if (c.HandshakeDownstream() == 1) {
            c.m_nMissedHeartbeats = 0;
            ++m_nLiveConnections;
            if (c.m_bUpstream)
                HandleNewUpstream(&c);
            else
                HandleNewDownstream(&c);
        } else if (State::masked(c.m_nState) != State::AwaitingHello
                   && State::masked(c.m_nState) != State::HelloAnswered) {
            ZAN_Comm_Error("*Warning! ConnectDownstream could not get handshake, ignoring request\n", 0);
            c.CloseConnection(true);
            c.Reset();
        }
    }
    return 0;
}

// ================================================================ keep-alive

void ZAN_Comm_Api::CheckHeartbeats()
{
    for (int i = 0; i < m_nNumConnections; ++i) {
        ZAN_Conn& c = m_pConnections[i];
        const int32_t s = State::masked(c.m_nState);
        const int64_t now = m_nCurrentDate;
        const int64_t gap = now - c.m_nLastHeard;
        const int64_t interval = c.m_nHeartbeatInterval;
        if (s == State::Free)
            continue;
        if (s == State::Closed || s == State::Replaced) {
            if (gap >= interval / 2)
                c.CloseConnection(true);
            continue;
        }
        if (State::isLost(c.m_nState)) {
            if (gap < 5 * interval)
                HandleConnectionLost(&c, clampSeconds(gap), clampSeconds(6 * interval));
            else
                c.CloseConnection(true);
            continue;
        }
        if (!State::isLive(c.m_nState) || interval == 0 || gap < interval)
            continue;
        if (c.m_nMissedHeartbeats > 5) {
            ZAN_Comm_Errorf(0,
                            "Didn't receive anything on Connection to %s - %d(0x%x) on slot %d for way too long (%d "
                            "seconds). Closing and awaiting reconnect at %s\n",
                            text(c.m_pPeerName), int(c.m_nPeerId), c.m_nPeerId, i,
                            clampSeconds(interval * c.m_nMissedHeartbeats), GetZAN_CommTimestring());
            c.CloseConnection(false);
            continue;
        }
        if (socketValid(c)) {
            if (!c.m_bUpstream || c.m_nMissedHeartbeats < 3) {
                ZAN_Comm_Errorf(9, "Sending 0x%lx a heartbeat (%ld s data gap) at %s. Missed heartbeats %d \n",
                                (unsigned long)c.m_nPeerId, long(gap), GetZAN_CommTimestring(),
                                int(c.m_nMissedHeartbeats));
                if (c.m_pSendQueue)
                    c.DrainOutputQueue(0.25);
                c.HeartbeatSendAlive();
            } else {
                c.CloseConnection(false);
            }
        }
        ++c.m_nMissedHeartbeats;
        c.m_nLastHeard = now;
    }
}

void ZAN_Comm_Api::PreventTimeouts()
{
    if (!m_pWorkPacket)
        return;
    for (int i = 0; i < m_nNumConnections; ++i) {
        ZAN_Conn& c = m_pConnections[i];
        if (!socketValid(c) || !(c.m_nState == State::UpstreamLost || State::masked(c.m_nState) >= State::LoggedIn)
            || c.m_nHeartbeatInterval == 0)
            continue;
        // What counts is when this side last wrote: a server busy sending us
        // events still needs to hear from us within its interval.
        if (m_nCurrentDate - c.m_nLastSent < int64_t(c.m_nHeartbeatInterval))
            continue;
        if (c.m_pSendQueue)
            c.DrainOutputQueue(0.25);
        InitPacketTo(m_pWorkPacket, c.m_nPeerId, ZAN_Address::One, nullptr, 0);
        ZAN_Cmd* ack = m_pWorkPacket->NewCommand();
        if (ack && ack->SetSimpleCommand(Cmd::Ack))
            c.SendPacketHere(m_pWorkPacket);
        m_pWorkPacket->Reset();
        c.m_nLastSent = m_nCurrentDate;
        c.m_nMissedHeartbeats = 0;
    }
}
