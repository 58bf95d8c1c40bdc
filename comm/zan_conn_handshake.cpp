// The slot's part of opening a connection: the upstream hello and reply,
// and (server side) the downstream one.

#include "zan_conn.h"

#include "socketapi.h"
#include "transport.h"
#include "zan_buffer.h"
#include "zan_clock.h"
#include "zan_cmd.h"
#include "zan_comm_api.h"
#include "zan_log.h"
#include "zan_protocol.h"
#include "zan_negot.h"
#include "zan_packet.h"

#include <QThread>

#include <algorithm>

namespace Cmd = ZAN_EngineCmd;
namespace State = ZAN_ConnState;

namespace {

// Hellos sent before the connection is given up and opened anew.
constexpr uint16_t kHellos = 11;

using zan::text;

} // namespace

// Sends one hello packet if one is due. Returns DoSendBuffer's result when something was packed,
// and 0 when nothing was due, packing failed or the retries ran out. That last case closes the
// slot and calls DoConnect, so a caller must read m_nState again afterwards. HandshakeUpstream
// uses it both to start the stage and to repeat the hello while no reply comes.
int ZAN_Conn::SendOpeningHandshakePacket()
{
    ZAN_Comm_Api* engine = m_pOwner;
    ZAN_Packet* work = engine ? engine->m_pWorkPacket : nullptr;
    if (!work)
        return 0;
    // The last-heard date holds the second before stage 1 began, so the
    // n-th hello is due n - 1 seconds into the stage; the counter is the
    // second of the last one sent, so a hello goes at most once a second
    // however often the engine polls.
    int64_t elapsed = engine->m_nCurrentDate - m_nLastHeard;
    // With the counter at 4 and the date moved back an hour, last-heard becomes now minus 4 and
    // elapsed becomes 4. Nothing is sent in this poll, and the next hello goes one second later.
    if (elapsed < 0) {
        // The clock was set back: the stage goes on from where it was.
        m_nLastHeard = engine->m_nCurrentDate - m_nHelloCounter;
        elapsed = m_nHelloCounter;
    }
    if (m_nHelloCounter >= kHellos) {
        if (elapsed > m_nHelloCounter) {
            // The last hello had its second too: a fresh TCP connection.
            const int slot = int(m_nSlot);
            // The slot number is read before the close, so DoConnect gets the right one whatever
            // the close does to this object.
            CloseConnection(true);
            engine->DoConnect(slot);
        }
        return 0;
    }
    if (elapsed <= m_nHelloCounter)
        return 0;
    // Seconds that no poll fell into are skipped, not made up: at the first poll elapsed is 1 and
    // the counter becomes 1; if the next poll comes at 5, one hello goes and the counter becomes
    // 5. The cap also keeps a long gap within 16 bits.
    m_nHelloCounter = uint16_t(std::min<int64_t>(elapsed, kHellos));

    engine->InitPacketTo(work, m_nPeerId, ZAN_Address::One, nullptr, 0);
    ZAN_Cmd* hello = work->NewCommand();
    int result = 0;
    if (hello && hello->SetSimpleCommand(Cmd::Heartbeat) && work->SetNegotHello(m_nHelloWord)) {
        // The peer has no key for this connection yet.
        const uint32_t key = m_nKey;
        // The key is zero just for the packing and is put back whether or not packing worked.
        m_nKey = 0;
        const int packed = PackAndEncrypt(work);
        m_nKey = key;
        if (packed == 0)
            result = DoSendBuffer();
    }
    // The work packet belongs to the engine and is shared by other senders, so it is emptied on
    // success and failure alike. A failed packing leaves the result at 0, and as the counter has
    // already moved on, the next try waits for the next second.
    work->Reset();
    if (result < 0)
        CloseConnection(true);
    return result;
}

// Returns the engine's shared receive packet, filled from this slot's socket, or null when there
// is no data, no whole packet yet, or one that can't be unpacked. The caller has to Reset a packet
// it gets; on failure that is already done.
ZAN_Packet* ZAN_Conn::GetHandshakePacket()
{
    ZAN_Packet* packet = m_pOwner ? m_pOwner->m_pReceivePacket : nullptr;
    if (!packet || !SocketApi::IsDataAvailable(m_pSocket))
        return nullptr;
    if (ReceivePackedPacket() <= 0 || !m_pReceiveBuffer)
        return nullptr;
    const int unpacked = packet->UnPack(m_pReceiveBuffer);
    // The peer id as it was on arrival. HandshakeUpstream may change m_nPeerId before it
    // dispatches the packet, which is why handleSetTime also looks the slot up by sender.
    packet->m_nArrivalId = m_nPeerId;
    ReceiveBufferHandled();
    if (unpacked <= 0) {
        packet->Reset();
        return nullptr;
    }
    return packet;
}

// Moves an upstream slot one step per poll: SendingHello, AwaitingReply, Handshaken. Returns 1
// once when the reply is accepted, 2 if the slot is not in this handshake at all, and 0 while
// waiting or after a failure. Each new state is joined with State::carried so that the carried bit
// outlives the change.
int ZAN_Conn::HandshakeUpstream()
{
    ZAN_Comm_Api* engine = m_pOwner;
    if (!engine)
        return 0;
    const int32_t s = State::masked(m_nState);
    if (s != State::Connecting && s != State::SendingHello && s != State::AwaitingReply)
        return 2;
    if (s == State::SendingHello) {
        const int r = SendOpeningHandshakePacket();
        if (r < 0) {
            ZAN_Comm_Errorf(3, "*Warning! Failed to send I_AM_ALIVE to 0x%x. Try again next time.\n", m_nPeerId);
            return 0;
        }
        if (r == 0)
            return 0;
        ZAN_Comm_Error("HandshakeUpstream: Handshake Stage 2\n", 3);
        // The last-heard date stays at the start of the stage: it paces
        // the hellos that follow while no reply comes.
        m_nState = State::AwaitingReply | State::carried(m_nState);
        QThread::msleep(1);
    }
    // A slot still in Connecting passes the first test but is closed here, so it must have been
    // moved to SendingHello before this is called.
    if (State::masked(m_nState) != State::AwaitingReply) {
        ZAN_Comm_Error("*Warning! HandshakeUpstream: In false state. Closing connection\n", 0);
        CloseConnection(true);
        return 0;
    }

    ZAN_Packet* packet = GetHandshakePacket();
    // Receiving may have closed the connection (and started another).
    if (!packet || State::masked(m_nState) != State::AwaitingReply) {
        if (packet)
            packet->Reset();
        // The message says only that this poll brought no usable reply. The slot stays open, and
        // the hello function decides by the date whether another hello is due or the retries are
        // used up.
        if (State::masked(m_nState) == State::AwaitingReply) {
            ZAN_Comm_Error("HandshakeUpstream: Handshake Failed.\n", 3);
            SendOpeningHandshakePacket();
        }
        return 0;
    }
    uint32_t value1 = 0;
    uint32_t key = 0;
    // Mirrors what HandshakeDownstream builds: Ack as the first command, and a reply record whose
    // second value is the key.
    if (packet->m_pFirstCommand && packet->m_pFirstCommand->m_nCommand == Cmd::Ack && packet->HasNegotReply()
        && packet->GetNegotReply(&value1, &key)) {
        m_nKey = key;
        ZAN_Comm_Error("HandshakeUpstream: Handshake Complete.  Logging in.\n", 3);
        m_nHelloCounter = 0;
        // Both ends settle on the lower of the two versions.
        m_nVersion = std::min<int32_t>(packet->m_nVersion, ZAN_CommVersion);
        m_nPeerId = packet->m_nSenderId;
        m_nState = State::Handshaken | State::carried(m_nState);
        m_nHeartbeatInterval = 10;
        engine->m_bUpstreamConnected = 1;
        // Must be set before the reply is dispatched: handleSetTime ignores a time from a slot
        // that is not upstream, and the heartbeat interval is stored differently for one.
        m_bUpstream = true;
        engine->CheckSockets();
        // The reply carries the time (13) and the heartbeat interval (2).
        engine->HandlePacket(packet, this);
        packet->Reset();
        // Dispatching the reply may have moved the clock, so the date is read anew before it
        // becomes the last-heard date.
        engine->RefreshDateTime();
        m_nLastHeard = engine->m_nCurrentDate;
        return 1;
    }
    engine->HandlePacket(packet, this);
    // Asked before the Reset, which empties the packet. A refusal is no wrong packet: its handler
    // has already set m_bHold, and the slot is not closed here.
    const bool refused = packet->HasTheCommand(Cmd::IdInUse) || packet->HasTheCommand(Cmd::Disconnect);
    packet->Reset();
    if (refused)
        return 0;
    ZAN_Comm_Error("Error! HandshakeUpstream: Received a wrong packet\n", 0);
    if (State::masked(m_nState) == State::AwaitingReply)
        CloseConnection(true);
    return 0;
}

// Waits for a client's hello, checks it and answers with Ack, time, key and heartbeat interval.
// Returns 1 when the slot is Handshaken, 0 while waiting or after a failure.
int ZAN_Conn::HandshakeDownstream()
{
    ZAN_Comm_Api* engine = m_pOwner;
    if (!engine)
        return 0;
    // Every other state is overwritten with Handshaken, so a slot that has already logged in must
    // not be passed in.
    if (State::masked(m_nState) != State::AwaitingHello) {
        ZAN_Comm_Errorf(3, "ConnectDownstream: Handshake Complete, awaiting Login from %x, State=%d.\n", m_nPeerId,
                        int(m_nState));
        m_nState = State::Handshaken;
        return 1;
    }
    QThread::msleep(10);
    engine->RefreshDateTime();
    const int64_t waited = engine->m_nCurrentDate - m_nLastHeard;
    // Reset clears the slot, so the callers log the address and slot number before they call this.
    auto fail = [this]() {
        m_nState = State::Closed;
        CloseConnection(true);
        Reset();
        return 0;
    };
    if (waited > 15 || m_nMissedHeartbeats > 5) {
        ZAN_Comm_Errorf(0, "*Warning! Did not receive CM_I_AM_ALIVE. Closing connection to IP %s\n",
                        text(m_pPeerAddress));
        return fail();
    }
    ZAN_Packet* packet = GetHandshakePacket();
    if (!packet) {
        // On this side the counter counts polls without a packet, not hellos. With the 10 ms
        // sleep, 50 polls take at least half a second; poll 100 logs warning 2.
        if (++m_nHelloCounter % 50 == 0) {
            if (waited < 51) {
                ZAN_Comm_Errorf(0,
                                "*Warning !!! Waiting for Handshake on IP %s, awaiting \"Hello\" packet for slot %d, "
                                "warning #%d.\n",
                                text(m_pPeerAddress), int(m_nSlot), int(m_nHelloCounter / 50));
            } else {
                ZAN_Comm_Errorf(0,
                                "*Error !!! Handshake failed on IP %s. No \"Hello\" packet received for slot %d. Closing "
                                "Connection.\n",
                                text(m_pPeerAddress), int(m_nSlot));
                return fail();
            }
        }
        return 0;
    }
    uint32_t hello = 0;
    const char* problem = nullptr;
    if (!packet->HasTheCommand(Cmd::Heartbeat))
        problem = "*Warning! Handshake downstream fails on IP %s, got packet without CM_I_AM_ALIVE\n";
    else if (!packet->HasNegotHello(&hello))
        problem = "Handshake downstream on Ip %s, slot %d - packet does not contain Hello, Ignoring.\n";
    if (problem) {
        ZAN_Comm_Errorf(0, problem, text(m_pPeerAddress), int(m_nSlot));
        packet->Reset();
        return fail();
    }
    m_nHelloWord = hello;
    // Server ids have the top bit set and so are negative as signed numbers; a hello has to be
    // addressed to one.
    if (int32_t(packet->m_nDestination) >= 0) {
        ZAN_Comm_Errorf(0, "*Warning! Handshake downstream, packet address to %x, not to a server, from %x Ignoring.\n",
                        packet->m_nDestination, packet->m_nSenderId);
        packet->Reset();
        return fail();
    }
    if (packet->m_nSenderId == 0) {
        ZAN_Comm_Error("Handshake downstream, packet from invalid m_PlayerId (0). Ignoring request.\n", 0);
        packet->Reset();
        return fail();
    }
    if (packet->m_nVersion < ZAN_Version::Oldest) {
        ZAN_Comm_Errorf(0, "Handshake downstream, packet with invalid Comm Lib version from Ip Address %s. Ignoring "
                           "request.\n",
                        text(m_pPeerAddress));
        packet->Reset();
        return fail();
    }
    m_nPeerId = packet->m_nSenderId;
    m_nVersion = std::min<int32_t>(packet->m_nVersion, ZAN_CommVersion);
    packet->Reset();
    m_nHelloCounter = 0;
    m_nLastHeard = engine->m_nCurrentDate;
    ZAN_Comm_Errorf(9, "HandshakeDownstream: Received CM_I_AM_ALIVE from %d\n", int(m_nPeerId));
    m_nState = State::HelloAnswered;
    // One second more than the 10 announced to the client below, so a heartbeat sent just on time
    // is not counted as late.
    m_nHeartbeatInterval = 11;
    ZAN_Comm_Error("ConnectDownstream: Handshake Stage 2\n", 3);

    // The key depends on both sides: id 0x80000001 and hello word 0x1234 give 0x80001235.
    const uint32_t key = engine->m_nMyId ^ m_nHelloWord;
    ZAN_Packet* work = engine->m_pWorkPacket;
    // Stays -1 unless every command is built and the packet is packed, so a failure at any step
    // ends in the same branch below.
    int result = -1;
    if (work) {
        engine->InitPacketTo(work, m_nPeerId, ZAN_Address::One, nullptr, 0);
        ZAN_Cmd* ack = work->NewCommand();
        ZAN_Cmd* time = ack && ack->SetSimpleCommand(Cmd::Ack) ? work->NewCommand() : nullptr;
        const bool timed = time
                           && time->SetCommand_SXLW(Cmd::SetTime, ZAN_CommTimeZoneName,
                                                    uint64_t(engine->m_nCurrentDate), engine->m_nCurrentTime,
                                                    uint16_t(ZAN_CommTimeZone))
                           && work->SetNegotReply(0, key);
        ZAN_Cmd* interval = timed ? work->NewCommand() : nullptr;
        if (interval && interval->SetCommand_L(Cmd::HeartbeatInterval, m_nHeartbeatInterval - 1)) {
            // The reply itself brings the client its key, so it is packed with key 0; the new key
            // holds from the next packet on.
            m_nKey = 0;
            if (PackAndEncrypt(work) == 0)
                result = DoSendBuffer();
        }
        work->Reset();
    }
    m_nKey = key;
    if (result < 0) {
        ZAN_Comm_Error("*Warning! Sending ACK Failed. Closing connection\n", 0);
        m_nState = State::Closed;
        return 0;
    }
    ZAN_Comm_Errorf(3, "ConnectDownstream: Handshake Complete, awaiting Login from %x, State=%d.\n", m_nPeerId,
                    int(m_nState));
    m_nState = State::Handshaken;
    m_nLastHeard = engine->m_nCurrentDate;
    return 1;
}
