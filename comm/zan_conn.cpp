/*
 * Carries one slot's packets in both directions and keeps the records that let a dropped or
 * damaged stream be repaired. An outgoing packet is packed and sealed into the engine's shared
 * output buffer, copied, numbered when its first byte is about to go, and kept for a resend until
 * the peer acknowledges it. What cannot go yet waits as a sealed buffer in the send queue or,
 * behind that, as an unpacked packet in the pending list. Incoming bytes gather in one receive
 * buffer over several polls, then are opened and checked against the last signature received.
 * Closing either parks the slot as lost, with its queues kept, or resets it.
 */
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
#include "zan_transfer_file.h"

#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Cmd = ZAN_EngineCmd;
namespace State = ZAN_ConnState;

// Both names are references to the pool pointers in ZAN_Pools, so a pool that is created or given
// back there is seen here at once. The pointers can be null, which is why each use tests them
// first.
ZAN_BufferPool*& ZAN_Conn::m_pBufferPool = ZAN_Pools::buffers;
ZAN_PacketPool*& ZAN_Conn::m_pPacketPool = ZAN_Pools::packets;

namespace {

// The flags are kept together in m_nFlags. While kFlagNackOutstanding is set, further packets that
// fail their check are dropped without asking for another resend.
constexpr uint8_t kFlagSent = 0x10;
constexpr uint8_t kFlagNackOutstanding = 0x20;
constexpr uint8_t kFlagReceiveFailed = 0x40;
// The count goes back to 0 with each packet that fits the chain. Five requests may therefore
// follow one another without a good packet between them; the next one that would be due boots the
// peer instead.
constexpr uint32_t kNackLimit = 5;
// While a long packet is still coming in, the slot counts as alive each time the bytes received
// pass a multiple of this size.
constexpr uint32_t kAliveBlock = 2048;
// The magic and the total length, which a packet's reader takes first.
constexpr uint32_t kHeadBytes = 8;
// The engine's time is the millisecond of the day and starts again at midnight, so differences are
// taken modulo this value.
constexpr uint32_t kMsPerDay = 86400000;
// A direct write that would block is tried again at once, but only this
// often: the rest then waits in the send queue for the next drain, so a
// peer that stops reading cannot hang the GUI thread.
constexpr int kDirectSendTries = 16;

using zan::text;

// Without a pool the chain is deleted buffer by buffer. A buffer linked to itself counts as the
// last one, as following that link would delete it twice.
void freeBuffers(ZAN_Buffer* chain)
{
    if (ZAN_Pools::buffers) {
        ZAN_Pools::buffers->free_buffer(chain);
        return;
    }
    while (chain) {
        ZAN_Buffer* next = chain->m_pNext == chain ? nullptr : chain->m_pNext;
        delete chain;
        chain = next;
    }
}

// Takes the address of the chain's pointer so that the fallback can leave it null. Each packet is
// unlinked before it is deleted.
void freePackets(ZAN_Packet** chain)
{
    if (ZAN_Pools::packets) {
        ZAN_Pools::packets->free_packet(chain);
        return;
    }
    while (*chain) {
        ZAN_Packet* next = (*chain)->m_pNext;
        (*chain)->m_pNext = nullptr;
        delete *chain;
        *chain = next;
    }
}

// An empty set is a null array with count 0; the loop then never touches the array.
bool containsId(const uint32_t* array, uint32_t count, uint32_t id)
{
    for (uint32_t i = 0; i < count; ++i) {
        if (array[i] == id)
            return true;
    }
    return false;
}

// Grows the set by one: with 3 ids the array gets room for 4 and the new id lands at index 3. If
// memory runs out the whole set is given up and left empty, so false means the earlier ids are
// gone too. Duplicates are not looked for here; AddFriend tests for them before it calls.
bool addId(uint32_t*& array, uint32_t& count, uint32_t id, const char* failure)
{
    auto* grown = static_cast<uint32_t*>(std::realloc(array, (size_t(count) + 1) * sizeof(uint32_t)));
    if (!grown) {
        std::free(array);
        array = nullptr;
        count = 0;
        ZAN_Comm_Error(failure, 0);
        return false;
    }
    array = grown;
    array[count++] = id;
    return true;
}

// Removes the first match and keeps the order of the others: taking 8 out of 7, 8, 9 moves one id
// down and leaves 7, 9. False means the id was not in the set or, after a failed reallocation,
// that the whole set was emptied.
bool removeId(uint32_t*& array, uint32_t& count, uint32_t id, const char* failure)
{
    uint32_t i = 0;
    while (i < count && array[i] != id)
        ++i;
    if (i == count)
        return false;
    std::memmove(array + i, array + i + 1, (size_t(count) - i - 1) * sizeof(uint32_t));
    --count;
    // The last id frees the array outright, because what realloc does with a size of 0 differs
    // between C libraries.
    if (count == 0) {
        std::free(array);
        array = nullptr;
        return true;
    }
    auto* shrunk = static_cast<uint32_t*>(std::realloc(array, size_t(count) * sizeof(uint32_t)));
    if (!shrunk) {
        std::free(array);
        array = nullptr;
        count = 0;
        ZAN_Comm_Error(failure, 0);
        return false;
    }
    array = shrunk;
    return true;
}

// Holds across midnight: from 86399900 to 50 gives (50 + 86400000 - 86399900) % 86400000 = 150 ms.
// A span of a day or more cannot be told from a shorter one.
uint32_t elapsedSince(uint32_t start)
{
    return (GetZAN_CommTime() + kMsPerDay - start) % kMsPerDay;
}

} // namespace

// Reset frees pointers and whole chains, so the members must already have their null initial
// values when it runs here.
ZAN_Conn::ZAN_Conn()
{
    Reset();
}

namespace {

// Moves ownership of one malloc'ed block and leaves the source null. When both pointers name the
// same block it must not be freed, since the target goes on using it.
template <class T>
void takeOwned(T** to, T** from)
{
    if (*to != *from) {
        std::free(*to);
        *to = *from;
    }
    *from = nullptr;
}

// The count has to move with its array. A source left with a null array and a nonzero count would
// be read through null by the next search.
void takeSet(uint32_t** to, uint32_t* toCount, uint32_t** from, uint32_t* fromCount)
{
    takeOwned(to, from);
    *toCount = *fromCount;
    *fromCount = 0;
}

} // namespace

// Everything here is released with std::free, so whatever is stored in these pointers has to come
// from malloc, realloc or a relative such as strdup, not from new.
ZAN_ConnIdentity::~ZAN_ConnIdentity()
{
    std::free(m_pPeerName);
    std::free(m_pPeerAddress);
    std::free(m_pTables);
    std::free(m_pFriends);
    std::free(m_pBlocked);
    std::free(m_pConvos);
}

// Moves who the peer is, not the state of its stream: the socket, queues, packet numbers and
// signatures are not touched. Names, address and id sets change owner, while plain values such as
// level and grants are copied and also stay in the source.
ZAN_ConnIdentity& ZAN_ConnIdentity::operator=(ZAN_ConnIdentity&& other) noexcept
{
    if (this == &other)
        return *this;
    m_nPeerId = other.m_nPeerId;
    // With its id at 0 the source no longer speaks for the peer: a later Reset of that slot skips
    // ending file transfers, which now belong with the slot that took the identity.
    other.m_nPeerId = 0;
    m_nLevel = other.m_nLevel;
    m_nGrant = other.m_nGrant;
    m_nGrantWord2 = other.m_nGrantWord2;
    m_nGrantWord3 = other.m_nGrantWord3;
    m_nGrantMask = other.m_nGrantMask;
    m_nGrantLong = other.m_nGrantLong;
    m_nVisibility = other.m_nVisibility;
    takeOwned(&m_pPeerName, &other.m_pPeerName);
    takeSet(&m_pTables, &m_nNumTables, &other.m_pTables, &other.m_nNumTables);
    takeSet(&m_pFriends, &m_nNumFriends, &other.m_pFriends, &other.m_nNumFriends);
    takeSet(&m_pBlocked, &m_nNumBlocked, &other.m_pBlocked, &other.m_nNumBlocked);
    takeSet(&m_pConvos, &m_nNumConvos, &other.m_pConvos, &other.m_nNumConvos);
    m_nVersion = other.m_nVersion;
    takeOwned(&m_pPeerAddress, &other.m_pPeerAddress);
    m_nHelloWord = other.m_nHelloWord;
    m_bHold = other.m_bHold;
    m_bUpstream = other.m_bUpstream;
    m_nHeartbeatInterval = other.m_nHeartbeatInterval;
    m_nKey = other.m_nKey;
    return *this;
}

// Frees what the slot holds without calling its owner, unlike Reset, which tells the file transfer
// object about the peer.
ZAN_Conn::~ZAN_Conn()
{
    forgetSocket();
    freePackets(&m_pHandshakePacket);
    freePending();
    freeBuffers(m_pReceiveBuffer);
    freeBuffers(m_pSendQueue);
    freeBuffers(m_pResendFirst);
}

// Makes the slot free for any peer. Its number and its owner are left alone, since they belong to
// the place in the table. The order at the top matters: the file transfers are looked up by peer
// id, so they must be ended before the id is cleared.
void ZAN_Conn::Reset()
{
    forgetSocket();
    // A transfer with the peer cannot go on once the slot forgets it: it
    // ends as a failed one, its partial file going with it.
    if (m_nPeerId && m_pOwner && m_pOwner->m_pFileTransfer)
        m_pOwner->m_pFileTransfer->XFer_CheckFileTransferDisconnects(m_nPeerId, this);
    m_nState = State::Free;
    m_nPeerId = 0;
    m_nLevel = 0;
    m_nGrant = 0;
    m_nGrantWord2 = 0;
    m_nGrantWord3 = 0;
    m_nGrantMask = 0;
    m_nGrantLong = 0;
    m_nVisibility = 0;
    m_nPeerPort = 0;
    m_nHelloWord = 0;
    m_nHelloCounter = 0;
    std::free(m_pPeerName);
    m_pPeerName = nullptr;
    std::free(m_pPeerAddress);
    m_pPeerAddress = nullptr;
    std::free(m_pTables);
    m_pTables = nullptr;
    m_nNumTables = 0;
    m_nVersion = ZAN_CommVersion;
    freePackets(&m_pHandshakePacket);
    freePending();
    freeBuffers(m_pReceiveBuffer);
    m_pReceiveBuffer = nullptr;
    freeBuffers(m_pSendQueue);
    m_pSendQueue = nullptr;
    freeBuffers(m_pResendFirst);
    m_pResendFirst = nullptr;
    m_pResendLast = nullptr;
    m_nFlags = 0;
    m_nNackCount = 0;
    m_bHold = 0;
    m_nLastHeard = 0;
    m_nLastSent = 0;
    m_bUpstream = false;
    m_nMissedHeartbeats = 0;
    // A signature of 0 means that nothing has been received yet, and the first packet is then
    // accepted whatever it chains on from.
    m_nReceivedSignature = 0;
    m_nLastAcked = 0;
    // Numbering starts at 1 because 0 in a buffer means that it has no number yet.
    m_nNextPacketNumber = 1;
    m_nLastSentChecksum = 0;
    m_bResendDue = false;
}

bool ZAN_Conn::socketValid() const
{
    return m_pSocket && m_pSocket->isValid();
}

bool ZAN_Conn::isLost() const
{
    return State::isLost(m_nState);
}

// A socket can still be open for reading after a write on it has failed; m_bWriteFailed marks that
// time, and nothing more is written during it.
bool ZAN_Conn::CanWrite() const
{
    return socketValid() && !m_bWriteFailed;
}

// May be called again for the same failure: once the socket is gone it returns at once, and while
// unread bytes keep the socket open the notice is logged only the first time.
void ZAN_Conn::GiveUpAfterFailedSend()
{
    if (!m_pSocket)
        return;
    // A peer that goes often says why first (a disconnect) and then closes;
    // a write can meet the close before the read has met what came before
    // it. Closing the socket now would throw that away unread: the slot
    // waits for the engine's read, which handles it in the usual way and
    // then gives the slot up (ProcessIncomingPackets).
    if (State::isLive(m_nState) && m_pSocket->bytesAvailable() > 0) {
        if (!m_bWriteFailed)
            ZAN_Comm_Errorf(1, "Info: Reading what %s (x%x) sent on slot %d before giving the connection up\n",
                            text(m_pPeerName), m_nPeerId, int(m_nSlot));
        m_bWriteFailed = true;
        return;
    }
    // The close is not forced, so a logged-in slot becomes lost and keeps its queues for a
    // reconnection instead of being reset.
    CloseConnection(false);
}

// Drops the stream and what was half done on it, but keeps the send queue, the pending packets and
// the resend chain. The state is not changed; that is left to the caller.
void ZAN_Conn::forgetSocket()
{
    if (m_pSocket) {
        SocketApi::CloseSocket(m_pSocket);
        delete m_pSocket;
        m_pSocket = nullptr;
    }
    m_bWriteFailed = false;
    // A packet half received from this stream can never be completed, and
    // a buffer half written to it starts again from its first byte on the
    // next one.
    freeBuffers(m_pReceiveBuffer);
    m_pReceiveBuffer = nullptr;
    // Position 0 also sends the head through PreSendBuffer again. That keeps a number already
    // given and only writes the chained checksum anew.
    for (ZAN_Buffer* b = m_pSendQueue; b; b = b->m_pNext)
        b->m_nPosition = 0;
}

// Takes the engine's date, as m_nLastHeard does, so both times of the slot are measured on the
// same clock.
void ZAN_Conn::noteSent()
{
    m_nLastSent = m_pOwner ? m_pOwner->m_nCurrentDate : GetZAN_CommDate();
}

// Starts a new stream for the slot without forgetting the peer: id, name, grants, id sets and
// state stay, while queues, numbers and signatures go back to their starting values. With the key
// at 0, packets leave without the cipher bit until a key is set.
void ZAN_Conn::ResetForNewConnection()
{
    forgetSocket();
    freePackets(&m_pHandshakePacket);
    freePending();
    freeBuffers(m_pSendQueue);
    m_pSendQueue = nullptr;
    freeBuffers(m_pResendFirst);
    m_pResendFirst = nullptr;
    m_pResendLast = nullptr;
    m_nVersion = ZAN_CommVersion;
    m_nKey = 0;
    m_nFlags = 0;
    m_nNackCount = 0;
    m_nMissedHeartbeats = 0;
    m_nHelloCounter = 0;
    m_nReceivedSignature = 0;
    m_nLastAcked = 0;
    m_nNextPacketNumber = 1;
    m_nLastSentChecksum = 0;
    m_bResendDue = false;
}

// The tail must go with the list, or the next SavePacket would append to a packet that has been
// freed.
void ZAN_Conn::freePending()
{
    freePackets(&m_pPendingFirst);
    m_pPendingLast = nullptr;
}

// Numbers run from 1 to ZAN_MaxPacketNumber and then start at 1 again, never giving 0, which
// PreSendBuffer reads as "not numbered yet".
void ZAN_Conn::advance(uint16_t* number)
{
    *number = (*number >= ZAN_MaxPacketNumber || *number == 0) ? 1 : uint16_t(*number + 1);
}

// ---------------------------------------------------------------- sending

bool ZAN_Conn::RefuseOversized(ZAN_Packet* packet)
{
    // A null packet counts as 0 bytes and is not refused here; the callers test for null
    // themselves.
    const uint32_t size = packet ? packet->CalculateBufferSize() : 0;
    if (size <= ZAN_MaxPacketSize)
        return false;
    ZAN_Comm_Errorf(0, "***Error!!! Packet of %u bytes is larger than any peer accepts - not sent\n", size);
    return true;
}

// Sends the packet now or finds it a place to wait, so that packets leave in the order they were
// accepted. A positive result is the number of bytes written. 0 covers a packet that was queued,
// held back or dropped, and a negative result means the write failed and the connection is being
// given up. The caller's packet stays its own, since anything kept is a copy.
int ZAN_Conn::SendPacketHere(ZAN_Packet* packet)
{
    if (!packet)
        return 0;
    // Refused here, before it could be queued for later or cut a resend
    // chain: the caller hears it, the connection is not at fault.
    if (RefuseOversized(packet))
        return ZAN_SendRefusedTooLarge;
    // With a budget of 0 this writes at most one queued buffer, which may be enough for the new
    // packet to go out directly.
    if (CanWrite() && m_pSendQueue)
        DrainOutputQueue(0);
    // The engine's own packets take the time of sending; one relayed for
    // another sender keeps its stamp, as SendPacket does.
    if (m_pOwner) {
        // Sender 0 means nobody has been named yet, so the engine's own id is put in before the
        // test below decides whether to stamp the packet.
        if (packet->m_nSenderId == 0)
            packet->m_nSenderId = m_pOwner->m_nMyId;
        if (packet->m_nSenderId == m_pOwner->m_nMyId) {
            packet->m_nDate = m_pOwner->m_nCurrentDate;
            packet->m_nTime = m_pOwner->m_nCurrentTime;
        }
    }
    // A lost slot has no socket until the reconnection hands its queues to
    // the new one: what is sent meanwhile waits there instead of vanishing.
    // So does a logged-in slot whose socket the toolkit has already taken
    // down when the peer closed, before the next poll has marked the slot
    // lost: nothing could be written, and the write would not say so; and
    // one whose write failed, until what it received is read.
    if (!CanWrite() && (isLost() || State::isLoggedIn(m_nState))) {
        SavePacket(packet);
        return 0;
    }
    // A resend request must reach the peer even behind a busy queue: without
    // it the peer never resends and every later packet is out of chain.
    const bool nack = (packet->IsNegotOnly() & ZAN_NEGOT_NACK) != 0;
    // Buffers left in the send queue were accepted earlier, and the first may be half written.
    // Writing past them would break their order or split a packet in the stream.
    if (m_pSendQueue) {
        if (nack)
            queueControlPacket(packet);
        else
            SavePacket(packet);
        return 0;
    }

    int result;
    // Older packets are still pending, so the new one goes to the end and the oldest takes its
    // turn: with A and B pending and C new, A is sent and B, C remain. The result then tells about
    // A, not C. A resend request skips this and goes straight out.
    if (!nack && m_pPendingFirst && m_pPendingFirst->m_bHasContent) {
        ZAN_Comm_Error("SendPacketHere has pending packets, so putting this one at the end\n", 4);
        SavePacket(packet);
        ZAN_Packet* first = m_pPendingFirst;
        m_pPendingFirst = first->m_pNext;
        if (!m_pPendingFirst)
            m_pPendingLast = nullptr;
        first->m_pNext = nullptr;
        ZAN_Comm_Errorf(4, "Info: Taking something out of the Pending Packet Queue, Queue Size: %d\n",
                        PendingPacketQueueSize());
        result = sendPacked(first);
        freePackets(&first);
    } else {
        result = sendPacked(packet);
    }
    if (result < 0) {
        ZAN_Comm_Errorf(0, "**Error!! SendPacketHere: error sending data. Closing connection on slot %d, State %d.\n",
                        int(m_nSlot), int(m_nState));
        // A failed write has given the connection up already.
        GiveUpAfterFailedSend();
    }
    return result;
}

// A packet that could not be packed gives 0 rather than an error, because the callers take a
// negative result as a broken line and give the connection up.
int ZAN_Conn::sendPacked(ZAN_Packet* packet)
{
    // A packet that cannot be packed is dropped; the packer has said why.
    if (PackAndEncrypt(packet) < 0)
        return 0;
    return DoSendBuffer();
}

// SavePacket refuses packets that only negotiate, so a resend request is packed at once and put at
// the end of the send queue. There it stands behind the buffers already sealed but ahead of the
// whole pending list.
void ZAN_Conn::queueControlPacket(ZAN_Packet* packet)
{
    if (m_bHold || m_nState == State::Free)
        return;
    if (PackAndEncrypt(packet) < 0)
        return;
    m_nFlags |= kFlagSent;
    ZAN_Buffer* copy = m_pBufferPool ? m_pBufferPool->copy_buffer(ZAN_Comm_Api::m_pOutBuffer) : nullptr;
    if (copy && !AddToPendBuf(copy))
        freeBuffers(copy);
}

// Leaves the sealed bytes in the output buffer shared by every engine, where the next packet
// packed for any slot overwrites them. A caller must copy them before anything else is packed.
// Answers 0 when the buffer is ready and -1 when there is nothing to send.
int ZAN_Conn::PackAndEncrypt(ZAN_Packet* packet)
{
    if (!packet)
        return -1;
    packet->m_nVersion = uint8_t(m_nVersion);
    // The cipher bit goes with the key the packet is sealed with, set here
    // and nowhere else: a packet held while the line was down was accepted
    // under another key (or none), and the peer reads the bit to know
    // whether to decipher.
    packet->m_nKey = m_nKey;
    if (m_nKey)
        packet->m_nBitmask |= ZAN_IsEncrypted;
    else
        packet->m_nBitmask &= uint8_t(~ZAN_IsEncrypted);
    // The peer gives up a stream that carries a larger packet.
    if (RefuseOversized(packet))
        return -1;
    if (packet->PackItUp(&ZAN_Comm_Api::m_pOutBuffer, m_pBufferPool) == 0)
        return -1;
    // Read only after packing: PackItUp is given the address of the pointer, so the buffer may be
    // a different one by then.
    ZAN_Buffer* out = ZAN_Comm_Api::m_pOutBuffer;
    out->Encrypt(m_nKey);
    ZAN_Comm_Errorf(4, "                   Sending Packet CRC: %x-%x, Size: %d\n", unsigned(out->GetThisChecksum()),
                    unsigned(m_nNextPacketNumber), int(out->m_nLength));
    return 0;
}

// Copies the shared output buffer and tries to write the whole copy. The result is the length when
// every byte went, 0 when the packet was held back, dropped or queued, and -1 when the line is
// broken.
int ZAN_Conn::DoSendBuffer()
{
    if (m_bHold)
        return 0;
    m_nFlags |= kFlagSent;
    if (m_nState == State::Free || !CanWrite() || !ZAN_Comm_Api::m_pOutBuffer)
        return 0;
    ZAN_Buffer* copy = m_pBufferPool ? m_pBufferPool->copy_buffer(ZAN_Comm_Api::m_pOutBuffer) : nullptr;
    if (!copy) {
        // Not numbered yet, so dropping it leaves no gap in the chain.
        ZAN_Comm_Errorf(0, "***Error!!! DoSendBuffer: no buffer for a copy to slot %d - packet dropped\n",
                        int(m_nSlot));
        return 0;
    }

    if (m_pSendQueue) {
        ZAN_Comm_Errorf(9, "DoSendBuffer: Draining oubuf(has some partial sent data) for slot %d, id= 0x%x\n",
                        int(m_nSlot), m_nPeerId);
        // What is already queued has to go first; up to 200 ms are spent on it.
        const int drained = DrainOutputQueue(0.2);
        // A slot the drain has reset must not carry the old peer's packet
        // over to its next connection; a lost one keeps it for the new socket.
        if (m_nState == State::Free) {
            freeBuffers(copy);
            return 0;
        }
        // -3 says that time ran out or the line is busy, so the queue may still hold bytes, and -4
        // that a send failed. Writing the copy now could land it inside a half-written packet, so
        // it joins the end of the queue.
        if (drained < -2 || !CanWrite()) {
            AddToPendBuf(copy);
            return 0;
        }
    }
    // Done after the drain, because buffers sent there take their numbers first; numbering the
    // copy earlier would put it out of order in the peer's chain.
    if (copy->m_nPosition == 0)
        PreSendBuffer(copy);

    int tries = 0;
    while (copy->m_nPosition < copy->m_nLength) {
        const int remaining = int(copy->m_nLength - copy->m_nPosition);
        const int n = SocketApi::Send(m_pSocket, copy->m_pData + copy->m_nPosition, remaining, 0);
        if (n < 0) {
            const QAbstractSocket::SocketError code = m_pSocket->error();
            if (code == QAbstractSocket::TemporaryError) {
                ZAN_Comm_Errorf(9, "DoSendBuffer: would block sending to slot %d, id 0x%x\n", int(m_nSlot),
                                m_nPeerId);
                // The count covers the whole packet, not blocked writes in a row. The sixteenth
                // blocked write puts the rest in the queue, where the saved position lets a later
                // drain go on from the same byte.
                if (++tries < kDirectSendTries)
                    continue;
                // The rest goes with the next drain, first in the queue.
                AddToPendBuf(copy);
                return 0;
            }
            ZAN_Comm_Errorf(1, "***Error!!! DoSendBuffer to slot %d, id 0x%x has error, code %d\n", int(m_nSlot),
                            m_nPeerId, int(code));
            // Queued before the connection is given up: closing rewinds queued buffers to their
            // first byte, and a slot that becomes lost keeps them for its next connection.
            AddToPendBuf(copy);
            GiveUpAfterFailedSend();
            return -1;
        }
        copy->m_nPosition += uint32_t(n);
        noteSent();
        if (copy->m_nPosition < copy->m_nLength) {
            const int left = int(copy->m_nLength - copy->m_nPosition);
            ZAN_Comm_Errorf(9, "DoSendBuffer: sent %d of %d bytes to %d 0x%x. Remaining %d, pos %d, State=%d\n", n,
                            remaining, int(m_nSlot), m_nPeerId, left, int(copy->m_nPosition), int(m_nState));
            ZAN_Comm_Errorf(9, "DoSendBuffer: Caution: Sent %d of %d bytes to %d 0x%x. Remaining %d, pos %d\n", n,
                            remaining, int(m_nSlot), m_nPeerId, left, int(copy->m_nPosition));
        }
    }
    // Taken now because PostSendBuffer may free the copy.
    const int length = int(copy->m_nLength);
    PostSendBuffer(copy);
    if (ZAN_Comm_Debug >= 9)
        ZAN_Comm_Errorf(9, "DoSendBuffer: sent %d bytes (%d remaining) to player %s (x%x), State=%x, Time stamp:%s\n",
                        length, 0, text(m_pPeerName), m_nPeerId, unsigned(m_nState), GetZAN_CommTimestring());
    return length;
}

// Chains a buffer to the stream just before its first byte goes: its own number, the signature of
// the last packet received, and the checksum of the packet sent before it. A buffer numbered 7
// after one with checksum 0xAB12 makes the peer look for 0xAB120006 as its last signature. The
// fields are written after sealing, so a buffer can be chained anew for a resend without being
// sealed again.
void ZAN_Conn::PreSendBuffer(ZAN_Buffer* buffer)
{
    if (!buffer)
        return;
    if (buffer->GetVersion() >= ZAN_Version::Numbered && buffer->GetBufPacNum() == 0) {
        if (m_nNextPacketNumber == 0 || m_nNextPacketNumber > ZAN_MaxPacketNumber)
            m_nNextPacketNumber = 1;
        buffer->SetBufPacNum(m_nNextPacketNumber);
        buffer->SetBufSigAck(m_nReceivedSignature);
        // Negot-only packets stand outside the chain and take no number of their own.
        if (!buffer->IsNegotOnly())
            advance(&m_nNextPacketNumber);
    }
    // Written even when the buffer already has a number, since a resent buffer may now follow a
    // different packet than it did the first time.
    buffer->SetLastCRC(m_nLastSentChecksum);
}

// Takes over a fully written buffer and answers the one that followed it. The buffer may be freed
// here, so the caller must not use it afterwards.
ZAN_Buffer* ZAN_Conn::PostSendBuffer(ZAN_Buffer* buffer)
{
    if (!buffer)
        return nullptr;
    ZAN_Buffer* next = buffer->m_pNext == buffer ? nullptr : buffer->m_pNext;
    buffer->m_pNext = nullptr;
    // Peers of an older version have no packet numbers to acknowledge, so nothing is kept for a
    // resend; only the checksum is remembered for the chain.
    if (buffer->GetVersion() < ZAN_Version::Numbered) {
        m_nLastSentChecksum = buffer->GetThisChecksum();
        freeBuffers(buffer);
    } else if (!buffer->IsNegotOnly()) {
        m_nLastSentChecksum = buffer->GetThisChecksum();
        // The written buffer itself is what is kept for a resend.
        AddBufferToAckQueue(buffer);
    } else {
        freeBuffers(buffer);
    }
    return next;
}

// Works through what waits, in the order resend chain, send queue, pending list. 0 means all of it
// is gone, -1 that the line cannot be written, -3 that something may remain because the time is up
// or the line is busy, and -4 that sending a pending packet failed.
int ZAN_Conn::DrainOutputQueue(double seconds)
{
    if (!m_pSendQueue && !m_pPendingFirst && !m_bResendDue)
        return 0;
    if (!CanWrite()) {
        ZAN_Comm_Errorf(8, "DrainOutputQueue:Not a valid socket %d\n", int(m_nSlot));
        return -1;
    }
    const uint32_t start = GetZAN_CommTime();
    // 0.25 seconds become 250 ms. A budget of 0 counts as used up at the first test, so such a
    // call writes at most one queued buffer and takes nothing from the pending list.
    const uint32_t budget = seconds > 0 ? uint32_t(seconds * 1000.0) : 0;

    for (;;) {
        ZAN_Comm_Error("DrainOutputQueue: Checking if done\n", 4);
        // The resend goes in front of the queue, which is possible only while the head has not
        // been started. In front of a half-written buffer it would cut that packet in two on the
        // wire.
        if (m_bResendDue && (!m_pSendQueue || m_pSendQueue->m_nPosition == 0)) {
            spliceResend();
        }

        while (m_pSendQueue && m_pSendQueue->m_nPosition >= m_pSendQueue->m_nLength) {
            ZAN_Comm_Error("DrainOutputQueue: Buffer Sent.  Next!\n", 4);
            ZAN_Buffer* done = m_pSendQueue;
            m_pSendQueue = done->m_pNext;
            done->m_pNext = nullptr;
            if (done->GetVersion() >= ZAN_Version::Numbered && !done->IsNegotOnly())
                AddBufferToAckQueue(done);
            else
                freeBuffers(done);
        }

        if (m_pSendQueue) {
            ZAN_Buffer* head = m_pSendQueue;
            ZAN_Comm_Errorf(9, "Draining %d bytes on for %x, Size=%d, Pos=%d. Try time is %f\n",
                            int(head->m_nLength - head->m_nPosition), m_nPeerId, int(head->m_nLength),
                            int(head->m_nPosition), seconds);
            if (head->m_nPosition == 0)
                PreSendBuffer(head);
            int tries = 0;
            for (;;) {
                const int remaining = int(head->m_nLength - head->m_nPosition);
                const int n = SocketApi::Send(m_pSocket, head->m_pData + head->m_nPosition, remaining, 0);
                if (n < 0) {
                    const QAbstractSocket::SocketError code = m_pSocket->error();
                    // A single blocked write ends the call, where DoSendBuffer would try again.
                    // The position stays where it is, so the next drain continues from that byte.
                    if (code == QAbstractSocket::TemporaryError) {
                        ZAN_Comm_Errorf(7, "DrainOutputQueue:send would block: Remaining %d\n", remaining);
                        QThread::msleep(1);
                        return -3;
                    }
                    ZAN_Comm_Errorf(1, "***Error!!! DrainOutputQueue failed, send return code = %d\n", int(code));
                    return -1;
                }
                head->m_nPosition += uint32_t(n);
                noteSent();
                if (head->m_nPosition >= head->m_nLength)
                    break;
                ++tries;
                ZAN_Comm_Errorf(9,
                                "DrainOutputQueue: still counting after %d tries. %d remain of %d bytes, connection "
                                "to %d (%x)\n",
                                tries, int(head->m_nLength - head->m_nPosition), int(head->m_nLength), int(m_nSlot),
                                m_nPeerId);
                const uint32_t used = elapsedSince(start);
                if (used >= budget) {
                    ZAN_Comm_Errorf(9, "DrainOutputQueue: giving up after %d milliseconds (%d tries) , to %d (%x)\n",
                                    int(used), tries, int(m_nSlot), m_nPeerId);
                    return -3;
                }
                ZAN_Comm_Errorf(9, "DrainOutputQueue: Sent %d ... now sleeping.\n", n);
                QThread::msleep(1);
            }
            // The next head is taken from the answer, since the finished buffer has either been
            // freed or moved to the resend chain.
            m_pSendQueue = PostSendBuffer(head);
            if (elapsedSince(start) >= budget)
                return -3;
            continue;
        }

        // Clearing finished buffers may have emptied the queue after the resend test at the top of
        // the loop. Going round once more puts the resend in before any pending packet is taken.
        if (m_bResendDue)
            continue;
        if (!m_pPendingFirst) {
            ZAN_Comm_Errorf(9, "DrainOutputQueue Done. All clear to player 0x%x.\n", m_nPeerId);
            return 0;
        }
        if (elapsedSince(start) >= budget)
            return -3;
        // The last write may have found the line gone. A pending packet
        // taken now would have no socket to go to and be dropped; left
        // pending, it goes with the rest to the next connection.
        if (!CanWrite())
            return -1;
        ZAN_Comm_Errorf(9, "DrainOutputQueue: Handling the next Pending Packet to player 0x%x.\n", m_nPeerId);
        ZAN_Packet* first = m_pPendingFirst;
        m_pPendingFirst = first->m_pNext;
        if (!m_pPendingFirst)
            m_pPendingLast = nullptr;
        first->m_pNext = nullptr;
        const int result = first->m_bHasContent ? sendPacked(first) : 0;
        freePackets(&first);
        if (result < 0) {
            GiveUpAfterFailedSend();
            return -4;
        }
        if (!CanWrite())
            return -1;
    }
}

// Keeps a copy of the packet, still unpacked, so that key and version are settled only when it is
// sent. Answers 1 when it starts the list, 0 when it was added at the end, and -1 when nothing was
// kept.
int ZAN_Conn::SavePacket(ZAN_Packet* packet)
{
    if (!packet)
        return -1;
    // Only a slot that has reached login, or an upstream slot waiting to reconnect, has a peer
    // that packets can be kept for.
    if (!(m_nState == State::UpstreamLost || State::masked(m_nState) >= State::LoggedIn))
        return -1;
    // These packets speak about the line as it is at this moment and would mean nothing once sent
    // later.
    if (packet->IsHandshake() || packet->IsHeartbeat() || packet->IsNegotOnly())
        return -1;
    ZAN_Packet* copy = m_pPacketPool ? m_pPacketPool->new_packet(packet) : nullptr;
    if (!copy)
        return -1;
    // With no send queue, a list headed by a packet without content counts as empty and is thrown
    // away before the new one starts.
    if (!m_pSendQueue && !(m_pPendingFirst && m_pPendingFirst->m_bHasContent)) {
        freePending();
        m_pPendingFirst = copy;
        m_pPendingLast = copy;
        ZAN_Comm_Error("Had no previous pending packets. Saved the this fir one\n", 9);
        return 1;
    }
    if (m_pPendingLast)
        m_pPendingLast->m_pNext = copy;
    else
        m_pPendingFirst = copy;
    m_pPendingLast = copy;
    ZAN_Comm_Errorf(4, "Info: SavePacket(): Adding to pending list, Queue Size: %d\n", PendingPacketQueueSize());
    return 0;
}

// Adds to the end of the send queue, which owns the buffer once true is answered. After false it
// still belongs to the caller.
bool ZAN_Conn::AddToPendBuf(ZAN_Buffer* buffer)
{
    if (!buffer)
        return false;
    // Adding the head to its own queue could link it to itself, and the walk to the tail would
    // then never end.
    if (buffer == m_pSendQueue) {
        ZAN_Comm_Error("*Warning! add_to_outbuf: outbuf and buffer are same. Error\n", 0);
        return false;
    }
    if (!m_pSendQueue) {
        m_pSendQueue = buffer;
        return true;
    }
    ZAN_Buffer* tail = m_pSendQueue;
    while (tail->m_pNext)
        tail = tail->m_pNext;
    tail->m_pNext = buffer;
    return true;
}

// Throws away only the packets not packed yet; buffers already sealed still get up to 250 ms to
// leave.
int ZAN_Conn::RemovePendingPackets()
{
    freePending();
    return DrainOutputQueue(0.25);
}

// Buffers in the resend chain do not count, because they have been written and only wait for an
// acknowledgement.
bool ZAN_Conn::HasPendingPacket() const
{
    return m_pSendQueue || (m_pPendingFirst && m_pPendingFirst->m_bHasContent);
}

int ZAN_Conn::PendingPacketQueueSize() const
{
    int n = 0;
    for (const ZAN_Packet* p = m_pPendingFirst; p; p = p->m_pNext)
        ++n;
    return n;
}

int ZAN_Conn::GetAckQueueSize() const
{
    int n = 0;
    for (const ZAN_Buffer* b = m_pResendFirst; b; b = b->m_pNext)
        ++n;
    return n;
}

// ---------------------------------------------------------- acknowledgements

void ZAN_Conn::AddBufferToAckQueue(ZAN_Buffer* buffer)
{
    // The buffer is taken over in every case: it is kept in the chain or freed, and the caller no
    // longer owns it.
    if (!buffer)
        return;
    if (m_nVersion < ZAN_Version::Numbered) {
        ZAN_Comm_Error("AddBufferToAckQueue: Adding to AckBuf with Downlevel Comm Version!!!\n", 0);
        freeBuffers(buffer);
        return;
    }
    buffer->m_pNext = nullptr;
    // The same signature as the tail means the same packet is already kept, and a second copy
    // would be sent twice in a resend.
    if (m_pResendLast && m_pResendLast->GetThisSignature() == buffer->GetThisSignature()) {
        freeBuffers(buffer);
        return;
    }
    // Rewound so that a resend writes it again from its first byte.
    buffer->m_nPosition = 0;
    if (m_pResendLast)
        m_pResendLast->m_pNext = buffer;
    else
        m_pResendFirst = buffer;
    m_pResendLast = buffer;
    ZAN_Comm_Errorf(4, "Saving packet %x from Player %x, State=%d\n", unsigned(buffer->GetThisChecksum()), m_nPeerId,
                    int(m_nState));
}

// Acknowledging one packet covers all those before it: with 5, 6 and 7 in the chain, releasing
// through 6 leaves only 7. The caller must have found the buffer in the chain first; for one that
// is not there the whole chain would be freed.
void ZAN_Conn::releaseResendThrough(ZAN_Buffer* last)
{
    std::string trace;
    const bool tracing = ZAN_Comm_Debug >= 4;
    if (tracing) {
        char head[64];
        std::snprintf(head, sizeof head, "      %x  - Found & freed: ", last->GetThisSignature());
        trace = head;
    }
    for (;;) {
        ZAN_Buffer* b = m_pResendFirst;
        m_pResendFirst = b->m_pNext;
        b->m_pNext = nullptr;
        if (tracing && trace.size() < 1998) {
            char item[16];
            std::snprintf(item, sizeof item, " %x,", unsigned(b->GetThisChecksum()));
            trace += item;
        }
        // Compared before the buffer is freed, while its pointer still means something.
        const bool end = (b == last);
        freeBuffers(b);
        if (end || !m_pResendFirst)
            break;
    }
    if (!m_pResendFirst) {
        m_pResendLast = nullptr;
        if (tracing)
            trace += " - All Clear.";
    }
    if (tracing) {
        trace += "\n";
        ZAN_Comm_Error(trace.c_str(), 4);
    }
}

void ZAN_Conn::HandlePacketsAcked(uint32_t signature)
{
    // A peer repeats its latest acknowledgement in each packet until it receives something new, so
    // the value handled last is passed over without a search.
    if (m_nVersion < ZAN_Version::Numbered || signature == 0 || !m_pResendFirst || signature == m_nLastAcked)
        return;
    ZAN_Buffer* found = m_pResendFirst;
    while (found && found->GetThisSignature() != signature)
        found = found->m_pNext;
    // An unknown signature changes nothing: the chain stays whole, and m_nLastAcked keeps the last
    // value that was found.
    if (!found) {
        ZAN_Comm_Errorf(0, "  Protocol Error!! Ack Packet %x  - NOT FOUND !!!!!\n", signature);
        return;
    }
    releaseResendThrough(found);
    m_nLastAcked = signature;
}

int ZAN_Conn::ResendUnacknowledged()
{
    // Gives the queue up to 250 ms first, so that a half-written packet has a chance to finish
    // before the resend is put in front.
    DrainOutputQueue(0.25);
    // If the last acknowledged buffer is still in the chain, it and those before it are let go, so
    // the peer is not sent what it already has.
    if (m_nLastAcked != 0) {
        ZAN_Buffer* acked = m_pResendFirst;
        while (acked && acked->GetThisSignature() != m_nLastAcked)
            acked = acked->m_pNext;
        if (acked)
            releaseResendThrough(acked);
    }
    if (!m_pResendFirst)
        return 0;
    const int count = GetAckQueueSize();
    if (m_pSendQueue && m_pSendQueue->m_nPosition > 0 && m_pSendQueue->m_nPosition < m_pSendQueue->m_nLength) {
        ZAN_Comm_Errorf(4, "Resend to %x waits for a half written packet of %d bytes\n", m_nPeerId,
                        int(m_pSendQueue->m_nLength));
        // The resend is only noted here; DrainOutputQueue puts it in place as soon as the
        // half-written packet has gone.
        m_bResendDue = true;
        return count;
    }
    spliceResend();
    DrainOutputQueue(0.25);
    return count;
}

// Moves the whole resend chain to the front of the send queue. The buffers come back to the resend
// chain one by one as they are written again, so they can still be resent later.
int ZAN_Conn::spliceResend()
{
    m_bResendDue = false;
    if (!m_pResendFirst)
        return 0;
    int count = 0;
    uint16_t lastNumber = 0;
    for (ZAN_Buffer* b = m_pResendFirst; b; b = b->m_pNext) {
        ++count;
        if (b->GetBufPacNum() != 0)
            lastNumber = b->GetBufPacNum();
    }
    // The kept buffers are older than anything queued, so they go first and the queue follows
    // their tail.
    m_pResendLast->m_pNext = m_pSendQueue;
    m_pSendQueue = m_pResendFirst;
    m_pResendFirst = nullptr;
    m_pResendLast = nullptr;
    // The resent buffers keep their numbers, so new packets continue after
    // the last of them: starting again after the acknowledged one would hand
    // out numbers the peer has just seen, break its chain and call for
    // another resend, without end.
    if (lastNumber != 0) {
        // With 5, 6 and 7 in the chain, lastNumber is 7 and the next new packet gets 8.
        m_nNextPacketNumber = lastNumber;
        advance(&m_nNextPacketNumber);
    } else {
        // A signature holds the checksum in its upper 16 bits and the packet number in the lower
        // 16. After 0xAB120004 the next number is 5, and 0xAB12 is the checksum to chain on from.
        const uint16_t acked = uint16_t(m_nLastAcked & 0xFFFF);
        m_nNextPacketNumber = acked >= ZAN_MaxPacketNumber ? 1 : uint16_t(acked + 1);
    }
    // The first resent buffer chains on from the acknowledged packet.
    m_nLastSentChecksum = uint16_t(m_nLastAcked >> 16);
    ZAN_Comm_Errorf(4, "Resending %d packets to %x, next new packet %x\n", count, m_nPeerId,
                    unsigned(m_nNextPacketNumber));
    return count;
}

// Shows the peer that the line is alive. 1 means the heartbeat was accepted for sending or the
// slot was closed by force, -1 that it failed and the connection is being given up.
int ZAN_Conn::HeartbeatSendAlive()
{
    // SendDisconnect leaves a slot in this state after its goodbye, and the next heartbeat is
    // where such a slot is really closed.
    if (State::masked(m_nState) == State::Replaced) {
        ZAN_Comm_Error("HeartbeatSendAlive forcing disconnect\n", 0);
        CloseConnection(true);
        return 1;
    }
    ZAN_Packet* work = m_pOwner ? m_pOwner->m_pWorkPacket : nullptr;
    int result = -1;
    if (work) {
        m_pOwner->InitPacketTo(work, m_nPeerId, ZAN_Address::One, nullptr, 0);
        ZAN_Cmd* command = work->NewCommand();
        if (command && command->SetSimpleCommand(Cmd::Heartbeat))
            result = SendPacketHere(work);
        // The work packet is shared by everything the engine composes, so it is emptied again for
        // the next use.
        work->Reset();
    }
    if (result < 0) {
        ZAN_Comm_Errorf(0, "*Warning! Can not send heartbeat sendalive to 0x%x. Closing connection.\n", m_nPeerId);
        GiveUpAfterFailedSend();
        return -1;
    }
    return 1;
}

// -------------------------------------------------------------- receiving

int ZAN_Conn::ReceiveBuffer(int64_t now)
{
    // Reads on from wherever the last call stopped. A positive result is the length of a complete
    // packet, 0 means that more bytes are needed or a bad head was dropped, and -2 that the stream
    // cannot be used any more.
    if (!socketValid()) {
        ZAN_Comm_Error("***Error!!! Bad Socket in ReceiveBuffer\n", 0);
        return -2;
    }
    if (!m_pReceiveBuffer) {
        m_pReceiveBuffer = m_pBufferPool ? m_pBufferPool->new_buffer(256) : nullptr;
        if (!m_pReceiveBuffer) {
            // Without a buffer the stream cannot be read on; waiting would
            // leave it stuck, so it is given up like any broken stream.
            ZAN_Comm_Error("***Error - Can't Reallocate ZAN_Buffer in ReceiveBuffer\n", 0);
            return -2;
        }
    }
    ZAN_Buffer* in = m_pReceiveBuffer;
    // Position 0 means that the head of the next packet has not been read. Once it has been, the
    // position jumps past its 8 bytes and later calls go straight to the body.
    if (in->m_nPosition == 0) {
        const int length = SocketApi::ReceiveHeader(m_pSocket, in);
        if (length <= 0)
            return length;
        if (uint32_t(length) < kHeadBytes) {
            // Shorter than the magic and the length just read: those 8
            // bytes are spent, and the stream reads on from the next one.
            ZAN_Comm_Errorf(0, "***HACK???  Packet length %d is shorter than its own head - dropped\n", length);
            dropReceivedPacket();
            return 0;
        }
        in->m_nLength = uint32_t(length);
        in->m_nPosition = kHeadBytes;
        ZAN_LogPacketHeader(m_pPeerName, m_nPeerId, int(m_nSlot), m_nKey, in->m_pData);
    }

    while (in->m_nPosition < in->m_nLength) {
        if (in->m_nCapacity <= in->m_nLength && !in->Reallocate(in->m_nLength + 1)) {
            // The header is consumed: the rest of the packet cannot be skipped
            // without its bytes, so the stream is given up.
            ZAN_Comm_Error("***Error - Can't Reallocate ZAN_Buffer in ReceiveBuffer\n", 0);
            return -2;
        }
        const uint32_t before = in->m_nPosition;
        // Asks for no more than the rest of this packet, so bytes of the next one stay in the
        // socket.
        const int n = SocketApi::Recv(m_pSocket, in->m_pData + before, int(in->m_nLength - before), 0);
        if (n == 0)
            return 0;
        if (n < 0) {
            const QAbstractSocket::SocketError code = m_pSocket->error();
            if (code == QAbstractSocket::TemporaryError) {
                ZAN_Comm_Errorf(9, "receive buffer: receive would block on slot %d on conn to %d\n", int(m_nSlot),
                                int(m_nPeerId));
                return 0;
            }
            ZAN_Comm_Errorf(0, "***Error!!! ReceiveBuffer, error code from recv = %d\n", int(code));
            return -2;
        }
        in->m_nPosition += uint32_t(n);
        // A long packet is a sign of life while it trickles in.
        if (in->m_nPosition < in->m_nLength && before / kAliveBlock != in->m_nPosition / kAliveBlock) {
            // Going from 2000 to 2100 bytes changes the quotient by 2048 from 0 to 1 and leads
            // here; going from 100 to 2000 does not. Resetting the silence count and answering
            // with a heartbeat keeps both ends from taking a slow transfer for a dead line.
            m_nLastHeard = now;
            m_nMissedHeartbeats = 0;
            HeartbeatSendAlive();
            // A failed heartbeat closes the connection and takes the buffer.
            if (!socketValid() || m_pReceiveBuffer != in)
                return 0;
        }
    }

    ZAN_Comm_Errorf(9, "Got a %d byte packet on slot %d from id 0x%x - %s, State=%d\n", int(in->m_nLength),
                    int(m_nSlot), m_nPeerId, text(m_pPeerName), int(m_nState));
    ZAN_LogFullPacket(in->m_pData, in->m_nLength, int(m_nSlot), m_nPeerId, m_pPeerName, m_nKey);
    // The header fields are read only where the packet is long enough to
    // hold them; opening it refuses a shorter one.
    if (ZAN_Comm_Debug >= 4 && in->m_nLength >= ZAN_HeaderSize(in->GetVersion()))
        ZAN_Comm_Errorf(4, "       Recieved and processing packet: %x-%x, which acked: %x\n",
                        unsigned(in->GetThisChecksum()), unsigned(in->GetBufPacNum()), in->GetBufSigAck());
    return int(in->m_nLength);
}

// Keeps the buffer for reuse; position 0 makes the next read start with a new head.
void ZAN_Conn::dropReceivedPacket()
{
    ++m_nDropped;
    if (m_pReceiveBuffer) {
        m_pReceiveBuffer->m_nPosition = 0;
        m_pReceiveBuffer->m_nLength = 0;
    }
}

void ZAN_Conn::boot(const char* reason, unsigned int code)
{
    if (m_pOwner)
        m_pOwner->HandleAutoBoot(this, reason, code);
}

// SendPacketHere recognises the request by its negotiation bit and lets it pass the pending list.
void ZAN_Conn::sendNack()
{
    ZAN_Packet* work = m_pOwner ? m_pOwner->m_pWorkPacket : nullptr;
    if (!work)
        return;
    m_pOwner->InitPacketTo(work, m_nPeerId, ZAN_Address::One, nullptr, 0);
    work->SetNegotNack();
    SendPacketHere(work);
    work->Reset();
}

// Reads, opens and checks one packet. A positive result leaves it opened in m_pReceiveBuffer, and
// the caller must finish with ReceiveBufferHandled. 0 means nothing is ready or the packet was
// dropped, -1 that reading failed but the slot was left open, -2 that the connection was closed,
// and -3 that the packet could not be accepted.
int ZAN_Conn::ReceivePackedPacket()
{
    const int received = ReceiveBuffer(m_pOwner ? m_pOwner->m_nCurrentDate : 0);
    if (received < 0) {
        m_nFlags = kFlagReceiveFailed;
        if (received < -1) {
            ZAN_Comm_Errorf(0, "*Warning! Lost connection to %s (x%x) on slot %d ... awaiting reconnect.\n",
                            text(m_pPeerName), m_nPeerId, int(m_nSlot));
            CloseConnection(false);
            return -2;
        }
        return -1;
    }
    if (received == 0)
        return 0;

    ZAN_Buffer* in = m_pReceiveBuffer;
    ZAN_Comm_Errorf(9, "ReceivePackedPacket got %d bytes from Player %x, State=%d\n", received, m_nPeerId,
                    int(m_nState));
    const int opened = in->Decrypt(m_nKey);
    if (opened == -3 || opened == -2) {
        if (opened == -3)
            ZAN_Comm_Error("***HACK???  Packet Too Small !!! !!!!\n", 0);
        else
            ZAN_Comm_Error("***HACK???  Digest mismatcHh, forged packed? !!!!\n", 0);
        // Its bytes are spent (the cipher has run over them): opening them a
        // second time on the next poll would only fail again.
        dropReceivedPacket();
        // Server ids have the top bit set and are negative as signed numbers, so only a peer that
        // is not a server is booted.
        if (int32_t(m_nPeerId) >= 0)
            boot(opened == -3 ? "Dovrane to Zurudov: Packet Too Small - Hack? - Booting"
                              : "Dovrane to Zurudov: Digest Mismatch - Hack? - Booting",
                 unsigned(-2));
        return -3;
    }
    if (opened == -1) {
        // One request is enough for one break: packets already on their way behind the bad one
        // fail as well, and each would otherwise ask again.
        if (!(m_nFlags & kFlagNackOutstanding)) {
            if (m_nNackCount++ < kNackLimit) {
                m_nFlags |= kFlagNackOutstanding;
                sendNack();
                ZAN_Comm_Errorf(0, "*** Bad CRC Received. Requesting Resend from %s (%x).\n", text(m_pPeerName),
                                m_nPeerId);
            } else {
                boot("Dovrane to Zurudov: Too Many Nacks - Booting", 0);
            }
        }
        // The received signature has not moved, so the resent packet will still fit the chain.
        dropReceivedPacket();
        return 0;
    }

    // Done before the chain is checked, so even a packet that is then dropped for being out of
    // order releases what it acknowledges.
    HandlePacketsAcked(in->GetBufSigAck());
    const uint8_t version = in->GetVersion();
    const bool negotOnly = in->IsNegotOnly() != 0;
    // The number of the packet that should have come before this one. For number 1 the subtraction
    // gives 0, which wraps to the highest number.
    uint16_t previous = uint16_t(in->GetBufPacNum() - 1);
    if (previous == 0)
        previous = ZAN_MaxPacketNumber;
    uint32_t expected;
    uint32_t current = m_nReceivedSignature;
    if (version >= ZAN_Version::Numbered) {
        // A last checksum of 0xAB12 in packet 7 gives 0xAB120006, which must equal the signature
        // of the last packet taken.
        expected = (uint32_t(in->GetLastCRC()) << 16) | previous;
    } else {
        expected = uint32_t(in->GetLastCRC()) << 16;
        // Older versions carry no packet number, so only the checksum half is compared.
        current &= 0xFFFF0000u;
    }
    const int32_t s = State::masked(m_nState);
    // The chain is enforced only in states where the handshake is complete and the slot is not
    // lost.
    const bool chained = s == State::Handshaken || s == State::LoggedIn
                         || (m_nState != State::UpstreamLost && s >= State::Online && s <= State::Invisible);
    if (!negotOnly && m_nReceivedSignature != 0 && current != expected && chained) {
        if (!(m_nFlags & kFlagNackOutstanding)) {
            if (m_nNackCount++ >= kNackLimit) {
                boot("Dovrane to Zurudov: Too Many Nacks - Booting", 0);
            } else {
                m_nFlags |= kFlagNackOutstanding;
                sendNack();
                ZAN_Comm_Errorf(0, "*** Packet Chain Broken. Expected %x, but got %x - Requesting Resend from %s (%x).\n",
                                current, expected, text(m_pPeerName), m_nPeerId);
            }
        }
        dropReceivedPacket();
        return 0;
    }

    ZAN_Comm_Errorf(4, "Packet Chain good, now at Packet: %x-%x.\n", unsigned(in->GetThisChecksum()),
                    version >= ZAN_Version::Numbered ? unsigned(previous) : 0u);
    m_nNackCount = 0;
    // A numbered packet that only negotiates stands outside the chain; the next ordinary packet
    // still follows the last ordinary one, so the signature must not move.
    if (!(version >= ZAN_Version::Numbered && negotOnly))
        m_nReceivedSignature = in->GetThisSignature();
    return int(in->m_nLength);
}

// Has to follow each packet that was handled. A buffer left here with its position at its length
// would be given out as the same packet again by the next read.
void ZAN_Conn::ReceiveBufferHandled()
{
    freeBuffers(m_pReceiveBuffer);
    m_pReceiveBuffer = nullptr;
}

// ---------------------------------------------------------------- closing

int ZAN_Conn::CloseConnection(bool force)
{
    // Unless forced, a slot past login is only marked lost, and its queues and identity wait for a
    // reconnection; the result is then 0. Any other close, or a forced one, ends the connection
    // and answers 1.
    ZAN_Comm_Errorf(7, "Closing connection to id 0x%x\n", m_nPeerId);
    const int32_t s = State::masked(m_nState);
    if (!force && (m_nState == State::UpstreamLost || s >= State::LoggedIn)) {
        // A slot that is already lost has no stream to close and must not be counted a second
        // time.
        if (isLost())
            return 0;
        if (m_bUpstream) {
            m_nState = State::UpstreamLost;
            if (m_pOwner)
                m_pOwner->m_bUpstreamConnected = m_pOwner->FindUpstreamConn(m_nSlot) != nullptr;
        } else if (s == State::LoggedIn || (s >= State::Online && s <= State::Invisible)) {
            // Each live state maps to the lost state at the same distance from its base, so Online
            // becomes LostOnline and the one after Online becomes the one after LostOnline. The
            // bits carried beside the state are put back.
            m_nState = (s == State::LoggedIn ? int32_t(State::LostLoggedIn) : s - (State::Online - State::LostOnline))
                       | State::carried(m_nState);
        } else {
            ZAN_Comm_Errorf(9, "Closing To Failed State, Player %x, Prior State=%d", m_nPeerId, int(m_nState));
            m_nState = State::Failed;
            return 0;
        }
        ++ZAN_Comm_Api::m_LostConnections;
        forgetSocket();
        m_nHelloCounter = 0;
        // Silence is counted from the moment of the loss, not from the last packet heard before
        // it.
        m_nLastHeard = m_pOwner ? m_pOwner->m_nCurrentDate : 0;
        m_nMissedHeartbeats = 0;
        return 0;
    }

    forgetSocket();
    // The state is set before the handler runs, so closing the slot again from inside it does not
    // call the handler twice. Replaced slots skip it because SendDisconnect has already called it
    // for them.
    if (m_nState != State::Failed && s != State::Closed && s != State::Replaced) {
        m_nState = State::Closed;
        if (m_pOwner) {
            m_pOwner->HandleConnectionClosed(this);
            // The handler may have started a new connection on this very
            // slot (a retried login): resetting it now would drop that
            // connection and leave the slot free while a socket is open.
            if (State::masked(m_nState) != State::Closed) {
                // The server this slot was logged in to is gone until the
                // new connection logs in: while the flag still said
                // otherwise, no poll advanced that connection.
                if (int32_t(m_nPeerId) < 0)
                    m_pOwner->m_bUpstreamConnected = m_pOwner->FindUpstreamConn(m_nSlot) != nullptr;
                m_pOwner->CheckSockets();
                return 1;
            }
        }
    }
    // A negative id is a server. The flag is worked out again from the other slots, since this one
    // no longer counts.
    if (int32_t(m_nPeerId) < 0 && m_pOwner)
        m_pOwner->m_bUpstreamConnected = m_pOwner->FindUpstreamConn(m_nSlot) != nullptr;
    // An upstream slot that had not reached login is not reset either; marked lost, it keeps its
    // peer and its queues.
    if (!force && m_bUpstream) {
        m_nState = State::UpstreamLost;
        ++ZAN_Comm_Api::m_LostConnections;
        if (m_pOwner)
            m_pOwner->CheckSockets();
        return 1;
    }
    Reset();
    if (m_pOwner)
        m_pOwner->CheckSockets();
    return 1;
}

// Says goodbye but does not free the slot: it is left in state Replaced, and HeartbeatSendAlive
// closes it later.
void ZAN_Conn::SendDisconnect(const char* title, const char* message)
{
    // Only a server disconnects its peers; a client just goes.
    if (!m_pOwner || int32_t(m_pOwner->m_nMyId) >= 0)
        return;
    ZAN_Comm_Errorf(0, "!Warning - Booting Player 0x%x, slot %d. Title=\"%s\" Message=\"%s\"\n", m_nPeerId,
                    int(m_nSlot), text(title), text(message));
    // With packets still pending, SendPacketHere would put the goodbye behind them and send an
    // older one in its place.
    freePending();
    DrainOutputQueue(0.25);
    int result = -1;
    if (ZAN_Packet* work = m_pOwner->m_pWorkPacket) {
        m_pOwner->InitPacketTo(work, m_nPeerId, ZAN_Address::One, nullptr, 0);
        ZAN_Cmd* command = work->NewCommand();
        if (command && command->SetCommand_2S(Cmd::Disconnect, title, message))
            result = SendPacketHere(work);
        work->Reset();
    }
    if (result < 0)
        ZAN_Comm_Error("*Warning! Tried to disconnect, but could not send CM_DISCONNECT\n", 1);
    DrainOutputQueue(0.25);
    QThread::msleep(10);
    // The two drains and the pause can take about half a second, so the clock is read again before
    // the handler uses it.
    m_pOwner->RefreshDateTime();
    m_nState = State::Replaced;
    m_pOwner->HandleConnectionClosed(this);
}

// ---------------------------------------------------------------- id sets

bool ZAN_Conn::AddFriend(uint32_t id)
{
    // An id already in the set counts as success, so it is stored once and one RemoveFriend takes
    // it out completely.
    if (IsFriend(id))
        return true;
    return addId(m_pFriends, m_nNumFriends, id, "***Error!!! - Unable to reallocate memory in AddFriend!\n");
}

bool ZAN_Conn::IsFriend(uint32_t id) const
{
    return containsId(m_pFriends, m_nNumFriends, id);
}

bool ZAN_Conn::RemoveFriend(uint32_t id)
{
    return removeId(m_pFriends, m_nNumFriends, id, "***Error!!! - Unable to reallocate memory in RemoveFriend!\n");
}

// The count has to be cleared with the array, because the searches trust it.
void ZAN_Conn::RemoveAllFriends()
{
    std::free(m_pFriends);
    m_pFriends = nullptr;
    m_nNumFriends = 0;
}

bool ZAN_Conn::AddBlocked(uint32_t id)
{
    return addId(m_pBlocked, m_nNumBlocked, id, "***Error!!! - Unable to reallocate memory in AddBlocked!\n");
}

bool ZAN_Conn::IsBlocked(uint32_t id) const
{
    return containsId(m_pBlocked, m_nNumBlocked, id);
}

// False also when the id was not in the set, so it does not by itself point to an error.
bool ZAN_Conn::RemoveBlocked(uint32_t id)
{
    return removeId(m_pBlocked, m_nNumBlocked, id, "***Error!!! - Unable to reallocate memory in RemoveFriend!\n");
}

void ZAN_Conn::RemoveAllBlocked()
{
    std::free(m_pBlocked);
    m_pBlocked = nullptr;
    m_nNumBlocked = 0;
}

bool ZAN_Conn::AddConvo(uint32_t id)
{
    return addId(m_pConvos, m_nNumConvos, id, "***Error!!! - Unable to reallocate memory in AddConvo!\n");
}

bool ZAN_Conn::IsInConvo(uint32_t id) const
{
    return containsId(m_pConvos, m_nNumConvos, id);
}

bool ZAN_Conn::RemoveConvo(uint32_t id)
{
    return removeId(m_pConvos, m_nNumConvos, id, "***Error!!! - Unable to reallocate memory in RemoveConvo!\n");
}

// Answers the slot's state as the given user may see it, cut to its lower 16 bits; 0 stands for
// not visible.
uint16_t ZAN_Conn::GetStatusTo(uint32_t id, const ZAN_Conn* asker) const
{
    // Tested first, so a blocked user gets 0 even as a friend or when asking with a high level.
    if (IsBlocked(id))
        return 0;
    // The limit is LostOnline, not Online, so a member whose line has just dropped still shows a
    // status while it may come back.
    if (!(m_nState == State::UpstreamLost || State::masked(m_nState) >= State::LostOnline))
        return 0;
    const auto status = uint16_t(uint32_t(m_nState) & 0xFFFF);
    // The sign of the visibility is what counts: a negative value hides the slot from all but its
    // friends and askers of level 50 or more. An asker of level 49 who is not a friend gets 0.
    if (m_nVisibility >= 0)
        return status;
    if (IsFriend(id) || (asker && asker->m_nLevel >= 50))
        return status;
    return 0;
}
