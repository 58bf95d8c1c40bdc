// The engine's own commands and handshake records: the last step of the
// command chain, after every role has handled what it knows.

#include "zan_comm_api.h"

#include "zan_buffer.h"
#include "zan_clock.h"
#include "zan_cmd.h"
#include "zan_conn.h"
#include "zan_log.h"
#include "zan_protocol.h"
#include "zan_negot.h"
#include "zan_packet.h"
#include "zan_transfer_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace Cmd = ZAN_EngineCmd;
namespace State = ZAN_ConnState;

namespace {

// The top bit marks a server: 0x80000001 is one, while 0 and 0x7FFFFFFF are not.
bool isServerId(uint32_t id)
{
    return int32_t(id) < 0;
}

using zan::text;

// Writes the date as text into out and returns out. The buffer must hold at least 26 bytes, which
// ctime_r needs without checking; size guards only the fallback. Both forms end in a newline.
const char* ctimeText(int64_t date, char* out, size_t size)
{
    const std::time_t t = static_cast<std::time_t>(date);
    // ctime_r gives null for a year it can't express, which a date from the wire may well have;
    // the bare number is printed then.
    if (!ctime_r(&t, out))
        std::snprintf(out, size, "%lld\n", static_cast<long long>(date));
    return out;
}

// The state a reconnection grant may give a slot: logged in, with or
// without a presence. Anything else from the wire (free, closed, a
// handshake state) would leave a slot with an open socket looking unused.
bool isGrantableState(uint32_t state)
{
    // Besides the carried bit nothing may ride on it.
    return int32_t(state) >= 0 && State::isLoggedIn(int32_t(state));
}

} // namespace

// Acts on one command of a received packet and returns 0 on every path, so the result tells the
// caller nothing. File commands are offered to handleFileCommand first and go no further if it
// takes them. The connection may be null, and cases that need it test for it. Answers are built in
// the shared work packet, which each case empties again before it leaves.
int ZAN_Comm_Api::HandleCommand(ZAN_Packet* packet, ZAN_Cmd* command, ZAN_Conn* connection)
{
    if (!command || !packet)
        return 0;
    // Copied because Goodbye takes the command out of the packet, while the closing log line still
    // needs a number.
    uint16_t number = command->m_nCommand;
    ZAN_Comm_Errorf(7, "  Handling command %X\n", unsigned(number));
    const uint32_t sender = packet->m_nSenderId;
    const uint32_t addressee = packet->m_nDestination;

    if (handleFileCommand(packet, command, connection)) {
        ZAN_Comm_Errorf(1, "  Done Handling command %X\n--------\n", unsigned(number));
        return 0;
    }
    switch (number) {
    case Cmd::Heartbeat:
        // Only a heartbeat addressed to this engine is answered, and only while nothing waits in
        // the slot's send queue.
        if (connection && addressee == m_nMyId && !connection->m_pSendQueue && m_pWorkPacket) {
            InitPacketTo(m_pWorkPacket, sender, ZAN_Address::One, nullptr, 0);
            ZAN_Cmd* ack = m_pWorkPacket->NewCommand();
            const int r = (ack && ack->SetSimpleCommand(Cmd::Ack)) ? connection->SendPacketHere(m_pWorkPacket) : -1;
            m_pWorkPacket->Reset();
            // Negative also when the ack could not be built, so that too gives the connection up.
            if (r < 0) {
                ZAN_Comm_Error("Can not send heartbeat ack. Closing connection\n", 0);
                connection->GiveUpAfterFailedSend();
            }
        }
        break;
    case Cmd::HeartbeatInterval: {
        uint32_t seconds = 0;
        // The upstream's figure is kept as it is, and any other slot gets a second of grace: an
        // announced 10 is stored as 10 or as 11. HandshakeDownstream keeps the same distance
        // between what it stores and what it sends.
        if (connection && command->GetCommand_L(Cmd::HeartbeatInterval, &seconds))
            connection->m_nHeartbeatInterval = connection->m_bUpstream ? seconds : seconds + 1;
        break;
    }
    case Cmd::ShutUp:
        ZAN_Comm_Errorf(0, "Got shutup from from id 0xl%x\n", sender);
        if (connection)
            connection->m_bHold = 1;
        break;
    case Cmd::Goodbye: {
        // The slot is found by the sender's id and may differ from the one the packet came in on.
        // That slot is the one closed.
        ZAN_Conn* from = FindConn(sender);
        if (!from) {
            if (!isServerId(sender))
                ZAN_Comm_Errorf(0, "Got goodbye from unknown connection 0x%x\n", sender);
        } else {
            // A server whose own upstream logs off sets the global error number as well; the slot
            // is still closed below like any other.
            if (from->m_bUpstream && isServerId(m_nMyId)) {
                ZAN_CommErrorNumber = -1;
                ZAN_Comm_Error("Logoff from upstream server - shutting down.\n", 0);
            } else {
                ZAN_Comm_Errorf(0, "Logoff from %s (0x%x)\n", text(connection ? connection->m_pPeerName : nullptr),
                                sender);
            }
            // Transfers are dealt with while the slot is still open, because the call is handed
            // the slot itself.
            if (m_pFileTransfer)
                m_pFileTransfer->XFer_CheckFileTransferDisconnects(sender, from);
            from->CloseConnection(true);
        }
        // The command must not be touched after this. The number is set to 0 to match, and the
        // last log line prints that.
        packet->RemoveCommand(command);
        number = 0;
        break;
    }
    case Cmd::IdInUse:
    case Cmd::Disconnect:
        ZAN_Comm_Errorf(7, "Player_id %x already in use or we are being disconnected.\n", m_nMyId);
        if (connection)
            connection->m_bHold = 1;
        break;
    case Cmd::Ack:
        ZAN_Comm_Errorf(9, "Got General_ACK from %x at %s\n", sender, GetZAN_CommTimestring());
        break;
    case Cmd::Nack:
        // The first long names the command that was refused. Only a refusal of the two file
        // commands has a handler; other nacks are just logged.
        if (command->GetNumLongs()
            && (command->GetLong(0) == Cmd::SendFileData || command->GetLong(0) == Cmd::FilePiece)) {
            char* name = nullptr;
            bool sending = false;
            if (!command->GetCommandFileTransferDenied(&name, &sending))
                ZAN_Comm_Errorf(0, "*** GetCommandFileTransferDenied error from %d (%x)\n", int(sender), sender);
            else {
                ZAN_Comm_Errorf(0, "*** Error NACK in file transferring to/from %s (0x%x)\n",
                                text(connection ? connection->m_pPeerName : nullptr), sender);
                if (m_pFileTransfer)
                    m_pFileTransfer->XFer_FileTransferDenied(sender, name, sending);
            }
        } else {
            ZAN_Comm_Errorf(1, "Unknown general nack received from %d(%x)\n", int(sender), sender);
        }
        break;
    case Cmd::LoginGranted:
        handleLoginGrant(packet, command, connection);
        break;
    case Cmd::EnterRoom:
    case Cmd::EnterRoomInvisible:
    case Cmd::ServerConnecting:
        // These three commands are only logged here, and only for a slot past the handshake or one
        // whose upstream was lost. UpstreamLost is compared unmasked, in a test of its own.
        if (connection
            && (connection->m_nState == State::UpstreamLost
                || State::masked(connection->m_nState) > State::Handshaken)) {
            // The three formats take the same four arguments in the same order, so one call serves
            // them all; a new format has to keep to that.
            const char* format = number == Cmd::EnterRoom
                                     ? "Player %s (0x%x) Granted Room Entry, from ip %s, slot %d\n"
                                 : number == Cmd::EnterRoomInvisible
                                     ? "Invisible Player %s (0x%x) Granted Room Entry, from ip %s, slot %d.\n"
                                     : "Server %s (0x%x) Connecting, from ip %s, slot %d\n";
            ZAN_Comm_Errorf(0, format, text(connection->m_pPeerName), sender, text(connection->m_pPeerAddress),
                            int(connection->m_nSlot));
            if (number != Cmd::EnterRoom)
                LogRoomPopulation();
        }
        break;
    case Cmd::SetTime:
        handleSetTime(packet, command, connection);
        break;
    case Cmd::ReconnectGranted:
        handleReconnectGrant(command, connection);
        break;
    case Cmd::UserExited: {
        char* nick = nullptr;
        uint32_t user = 0;
        if (!command->GetCommand_SL(Cmd::UserExited, &nick, &user))
            break;
        // Looks for the user named in the command, not for the sender, who merely reports the
        // exit.
        ZAN_Conn* slot = FindConn(user);
        if (slot) {
            ZAN_Comm_Errorf(0, "User %s Exited, from id 0x%x regarding 0x%x\n", text(nick), sender, user);
            if (m_pFileTransfer)
                m_pFileTransfer->XFer_CheckFileTransferDisconnects(user, slot);
            slot->CloseConnection(true);
        } else if (m_pFileTransfer && !isServerId(m_nMyId)) {
            // A client has no slot of its own to another member: the member's
            // transfers run on the upstream slot and end with the member.
            m_pFileTransfer->XFer_CheckFileTransferDisconnects(user, nullptr);
        }
        break;
    }
    case Cmd::Echo: {
        uint32_t first = 0;
        uint32_t second = 0;
        if (!connection || !m_pWorkPacket || !command->GetCommand_2L(Cmd::Echo, &first, &second))
            break;
        InitPacketTo(m_pWorkPacket, sender, ZAN_Address::One, nullptr, 0);
        ZAN_Cmd* echo = m_pWorkPacket->NewCommand();
        // Returns both numbers unchanged, so the asker can match the answer to its question. The
        // nick can be null after a login grant without one or a failed copy, hence the empty
        // string.
        if (echo && echo->SetCommand_S2L(Cmd::EchoAnswer, m_pMyNick ? m_pMyNick : "", first, second))
            connection->SendPacketHere(m_pWorkPacket);
        m_pWorkPacket->Reset();
        break;
    }
    case Cmd::DeleteFile: {
        char* name = nullptr;
        uint32_t id = 0;
        uint32_t requester = 0;
        if (!command->GetCommand_S2L(Cmd::DeleteFile, &name, &id, &requester))
            break;
        // Only a plain name inside the transfer directory may go: one with a
        // separator, "..", or a NUL hiding more is refused here.
        if (name && *name && !FileTransfer::PlainNameFromCommand(command, 0)) {
            ZAN_Comm_Errorf(0, "*Warning! Refused to delete \"%s\" for 0x%x\n", name, requester);
            // A refusal is reported only if there is a requester to tell; with id 0 the log line
            // is all that remains.
            if (requester)
                Snd_TransferResponse(id, requester, EACCES, 2, name);
            break;
        }
        Do_DeleteFileFrom(id, requester, name);
        break;
    }
    default:
        // The rest belongs to the roles.
        break;
    }
    ZAN_Comm_Errorf(1, "  Done Handling command %X\n--------\n", unsigned(number));
    return 0;
}

// Handles the answer to a login, which has three outcomes: granted, told to log in again, or
// denied. Granted is tested as a bit and comes first, so other bits may ride with it; LogInAgain
// has to match the whole value, and everything else counts as a denial.
void ZAN_Comm_Api::handleLoginGrant(ZAN_Packet* packet, ZAN_Cmd* command, ZAN_Conn* connection)
{
    char* nick = nullptr;
    char* second = nullptr;
    char* third = nullptr;
    uint32_t user = 0;
    uint32_t unread = 0;
    uint32_t grant = 0;
    uint16_t level = 0;
    uint16_t word2 = 0;
    uint16_t word3 = 0;
    // If the fields can't be read, neither the engine nor the slot is changed.
    if (!command->GetCommand_3S3L3W(Cmd::LoginGranted, &nick, &second, &third, &user, &unread, &grant, &level, &word2,
                                    &word3)) {
        ZAN_Comm_Error("GetCommandGrantLogin Accessor Fails!!!\n", 0);
        return;
    }
    if (!connection)
        return;
    const int slot = int(connection->m_nSlot);
    if (grant & ZAN_Grant::Granted) {
        ZAN_Comm_Errorf(9, "Granting login to Player %s, UserId %d.\n", text(nick), int(user));
        // The slot's own number is passed in, and the upstream found is closed before this slot
        // becomes the logged-in one.
        if (ZAN_Conn* other = FindUpstreamConn(slot))
            other->CloseConnection(true);
        // Compares the pointers, not the texts: if the command already points at the engine's own
        // string, freeing it would destroy the nick. Otherwise the copy is made before the old one
        // is freed. A null nick or a failed malloc leaves m_pMyNick null.
        if (nick != m_pMyNick) {
            char* copy = nick ? static_cast<char*>(std::malloc(std::strlen(nick) + 1)) : nullptr;
            if (copy)
                std::strcpy(copy, nick);
            std::free(m_pMyNick);
            m_pMyNick = copy;
        }
        // A user id of 0 would read as "not initialised" and stop every
        // poll; one with the top bit set would turn this client into a
        // server engine. Neither is a user: the id the engine has stays.
        if (user != 0 && !isServerId(user))
            m_nMyId = user;
        else
            ZAN_Comm_Errorf(0, "***Error!!! Login grant with an impossible user id 0x%x - keeping 0x%x\n", user,
                            m_nMyId);
        // From here the slot passes the logged-in tests used elsewhere, such as the search for an
        // old slot in handleReconnectGrant. The grant fields are filled before CheckSockets runs.
        connection->m_nState = State::LoggedIn;
        connection->m_nGrant = grant;
        connection->m_nLevel = level;
        connection->m_nGrantWord2 = word2;
        connection->m_nGrantWord3 = word3;
        connection->m_nVisibility = 0;
        connection->m_nGrantMask = 0xFFFC;
        connection->m_nGrantLong = 0;
        CheckSockets();
        return;
    }
    if (grant == ZAN_Grant::LogInAgain) {
        // Only the upstream may ask for a new login; from any other slot the request is dropped.
        // The old permissions are cleared before the new login begins, so none of them carry over.
        if (connection->m_bUpstream) {
            if (ZAN_Conn* other = FindUpstreamConn(slot))
                other->CloseConnection(true);
            m_nCurrentPermissions = 0;
            HandleNewUpstream(connection);
        }
        return;
    }
    ZAN_Comm_Errorf(0, "Login Denied to client with id %d.\n", int(packet->m_nDestination));
    // Set before the close, so the flag is already in place while CloseConnection runs. ShutUp,
    // IdInUse and Disconnect set the same flag.
    connection->m_bHold = 1;
    connection->CloseConnection(true);
}

// Takes over the upstream's clock. A bogus date is answered with a nack and our own time, whoever
// sent it; a plausible one from a slot that is not upstream is ignored. After a change the dates
// kept in the slots are moved along with the clock.
void ZAN_Comm_Api::handleSetTime(ZAN_Packet* packet, ZAN_Cmd* command, ZAN_Conn* connection)
{
    char* zone = nullptr;
    uint64_t date = 0;
    uint32_t time = 0;
    uint16_t offset = 0;
    if (!command->GetCommand_SXLW(Cmd::SetTime, &zone, &date, &time, &offset))
        return;
    const uint32_t sender = packet->m_nSenderId;
    if (IsClearlyBogusDate(int64_t(date))) {
        char when[64];
        ZAN_Comm_Errorf(0, "Got bogus settimedate of %s from id %d (%x)\n  So we are sending them our time \n",
                        ctimeText(int64_t(date), when, sizeof when), int(sender), sender);
        // Starts as a failure, so a missing connection or work packet is logged just like a failed
        // send.
        int r = -1;
        if (connection && m_pWorkPacket) {
            InitPacketTo(m_pWorkPacket, sender, ZAN_Address::One, nullptr, 0);
            ZAN_Cmd* nack = m_pWorkPacket->NewCommand();
            // Nack and time travel in one packet, the nack first.
            ZAN_Cmd* ours = nack && nack->SetSimpleCommand(Cmd::Nack) ? m_pWorkPacket->NewCommand() : nullptr;
            if (ours
                && ours->SetCommand_SXLW(Cmd::SetTime, ZAN_CommTimeZoneName, uint64_t(m_nCurrentDate), m_nCurrentTime,
                                         uint16_t(ZAN_CommTimeZone)))
                r = connection->SendPacketHere(m_pWorkPacket);
            m_pWorkPacket->Reset();
        }
        if (r < 0)
            ZAN_Comm_Error("***ERROR!!! SetCommandDateTime, send of new time fails\n", 0);
        return;
    }
    // The arrival id names the slot the packet came in on. During the upstream handshake that slot
    // may have taken the sender's id since, and then the second lookup finds it.
    ZAN_Conn* slot = FindConn(packet->m_nArrivalId);
    if (!slot)
        slot = FindConn(sender);
    if (!slot || !slot->m_bUpstream) {
        ZAN_Comm_Errorf(1, "*WARNING!!! Got settimedate from id %d (%x), which is not our upstream. Ignoring it\n",
                        int(sender), sender);
        return;
    }
    // The old date has to be read before the clock is set, as the shift below is the difference
    // between the two.
    const int64_t before = GetZAN_CommDate();
    SetZAN_CommDate(int64_t(date));
    SetZAN_CommTime(time);
    // Without a zone name the offset is ignored too, and the current zone stays.
    if (zone && *zone)
        SetZAN_CommTimeZone(int16_t(offset), zone);
    // Brings m_nCurrentDate up to the new clock; without it the shift would be worked out from the
    // old date.
    RefreshDateTime();
    ZAN_Comm_Errorf(9, "Got settimedate from id %d (%x), time m_RightNow %s\n", int(sender), sender,
                    GetZAN_CommTimestring());
    // The jump is no silence and no idleness.
    const int32_t shift = int32_t(m_nCurrentDate - before);
    // If the clock goes from 1000 to 1600, the shift is 600, and a slot last heard at 990 now
    // reads 1590: still 10 seconds ago. Without this a jump forward would look like a long silence
    // on every slot.
    for (int i = 0; i < m_nNumConnections; ++i) {
        m_pConnections[i].m_nLastHeard += shift;
        m_pConnections[i].m_nLastSent += shift;
    }
    if (ZAN_Conn* live = FindConn(sender))
        live->m_nLastHeard = m_nCurrentDate;
}

// Completes a reconnection: the peer's older slot, if there is one, hands over to the new
// connection and is closed, and then the new slot gets the state the peer granted.
void ZAN_Comm_Api::handleReconnectGrant(ZAN_Cmd* command, ZAN_Conn* connection)
{
    if (!connection)
        return;
    uint32_t state = 0;
    uint32_t signatureAck = 0;
    // Peers older than the Numbered version send the state alone, and signatureAck then stays 0.
    const bool read = connection->m_nVersion < ZAN_Version::Numbered ? command->GetCommand_L(Cmd::ReconnectGranted, &state)
                                                 : command->GetCommand_2L(Cmd::ReconnectGranted, &state, &signatureAck);
    if (!read) {
        ZAN_Comm_Error("GetCommandGrantReconnect Accessor Fails!!!\n", 0);
        return;
    }
    for (int i = 0; i < m_nNumConnections; ++i) {
        ZAN_Conn& old = m_pConnections[i];
        // The old slot is another one with the same peer id that was logged in or had lost its
        // upstream. Slots still in a handshake are passed over, and the search ends at the first
        // match.
        if (&old == connection || old.m_nPeerId != connection->m_nPeerId)
            continue;
        if (!(old.m_nState == State::UpstreamLost || State::masked(old.m_nState) >= State::LoggedIn))
            continue;
        // The handover comes before the close, while the old slot still has its contents. Marking
        // it Replaced first lets CloseConnection see that state.
        NowReconnected(connection, &old, signatureAck);
        old.m_nState = State::Replaced;
        old.CloseConnection(true);
        break;
    }
    // A slot that has itself been replaced must not be brought back to life by the grant.
    if (State::masked(connection->m_nState) == State::Replaced)
        return;
    // The value comes from the wire: 0xFFFFFFFF, for example, is negative as a signed number and
    // is refused. The slot then becomes plainly LoggedIn, so the reconnection still goes through.
    if (isGrantableState(state)) {
        connection->m_nState = int32_t(state);
    } else {
        ZAN_Comm_Errorf(0, "!!!Error - Reconnecting with unexpected state %d\n", int(state));
        connection->m_nState = State::LoggedIn;
    }
    CheckSockets();
}

// Applies a packet's negotiation record to the slot and returns 1 in every case. Only the first
// matching flag is acted on, in the order reply, hello, nack.
int ZAN_Comm_Api::HandleNegot(ZAN_Packet* packet, ZAN_Negot* negot, ZAN_Conn* connection)
{
    if (!negot || !connection)
        return 1;
    if (negot->m_nFlags & ZAN_NEGOT_REPLY) {
        // The second value is the key, the same one HandshakeUpstream reads from the reply.
        connection->m_nKey = negot->m_nReplyValue2;
        // The real server id is learned once, from the first upstream reply; after that the id is
        // no longer the default and stays.
        if (connection->m_bUpstream && m_nUpstreamServerId == kDefaultServerId && packet)
            m_nUpstreamServerId = packet->m_nSenderId;
    } else if (negot->m_nFlags & ZAN_NEGOT_HELLO) {
        connection->m_nHelloWord = negot->m_nHelloValue;
    } else if (negot->m_nFlags & ZAN_NEGOT_NACK) {
        ZAN_Comm_Errorf(0, "*** Got a Nack - Resending past packets to %s, slot %d.\n", text(connection->m_pPeerName),
                        int(connection->m_nSlot));
        // Every unacknowledged packet goes again, in order, ahead of what
        // waits; with nothing unacknowledged the peer hears that it has all.
        if (connection->ResendUnacknowledged() == 0 && m_pWorkPacket) {
            InitPacketTo(m_pWorkPacket, connection->m_nPeerId, ZAN_Address::One, nullptr, 0);
            // The packet carries no command, just the ack record.
            m_pWorkPacket->SetNegotAck();
            connection->SendPacketHere(m_pWorkPacket);
            m_pWorkPacket->Reset();
        }
    }
    return 1;
}
