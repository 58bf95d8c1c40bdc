#pragma once

// One slot of an engine's connection table: the link to one peer. It turns
// packets into sealed buffers and writes them, keeps what could not go yet,
// keeps every sent data packet until the peer acknowledges it, and
// reassembles incoming packets, checking the checksum chain.

#include "zan_buffer.h"

#include <cstdint>

class Transport;
class ZAN_Buffer;
class ZAN_BufferPool;
class ZAN_Comm_Api;
class ZAN_Packet;
class ZAN_PacketPool;

// Packet numbers run from 1 to this value, then start again at 1.
constexpr uint16_t ZAN_MaxPacketNumber = 65533;
// What a send answers for a packet larger than any peer accepts: nothing
// went, nothing is kept, and the connection stays as it was.
constexpr int ZAN_SendRefusedTooLarge = -5;

// Who the peer is, what it was granted, the id sets kept for it and the
// link settings agreed with it: what a reconnection hands from the lost
// slot to the new one, as one value. Texts and sets are malloc'ed and owned.
struct ZAN_ConnIdentity
{
    ZAN_ConnIdentity() = default;
    ~ZAN_ConnIdentity();
    ZAN_ConnIdentity(const ZAN_ConnIdentity&) = delete;
    ZAN_ConnIdentity& operator=(const ZAN_ConnIdentity&) = delete;
    // Takes `other`'s identity in place of this one's: its texts and sets
    // change hands, and `other` is left with no peer id, texts or sets.
    ZAN_ConnIdentity& operator=(ZAN_ConnIdentity&& other) noexcept;

    uint32_t m_nPeerId = 0;     // top bit set: a server
    uint16_t m_nLevel = 0;      // 50 and above sees every status
    // Stored from the login grant.
    uint32_t m_nGrant = 0;
    uint16_t m_nGrantWord2 = 0;
    uint16_t m_nGrantWord3 = 0;
    uint16_t m_nGrantMask = 0;
    uint32_t m_nGrantLong = 0;
    char* m_pPeerName = nullptr;
    int16_t m_nVisibility = 0;  // negative: status shown to friends and level 50 only
    uint32_t* m_pTables = nullptr;
    uint32_t m_nNumTables = 0;
    uint32_t* m_pFriends = nullptr;
    uint32_t m_nNumFriends = 0;
    uint32_t* m_pBlocked = nullptr;
    uint32_t m_nNumBlocked = 0;
    uint32_t* m_pConvos = nullptr;
    uint32_t m_nNumConvos = 0;
    int32_t m_nVersion = ZAN_CommVersion; // negotiated protocol version
    char* m_pPeerAddress = nullptr;
    uint32_t m_nHelloWord = 0;
    uint8_t m_bHold = 0;        // nothing is sent while set
    bool m_bUpstream = false;
    uint32_t m_nHeartbeatInterval = 10;
    uint32_t m_nKey = 0;
};

class ZAN_Conn : public ZAN_ConnIdentity
{
public:
    ZAN_Conn();
    ~ZAN_Conn();
    ZAN_Conn(const ZAN_Conn&) = delete;
    ZAN_Conn& operator=(const ZAN_Conn&) = delete;

    void Reset();
    // A fresh TCP connection to the same peer: the socket, the chain and
    // every queue start over; the peer's identity (id, address, port,
    // upstream flag, hold, hello word) stays.
    void ResetForNewConnection();

    // True, after logging why, when the packet is larger than any peer
    // accepts (ZAN_MaxPacketSize).
    static bool RefuseOversized(ZAN_Packet* packet);

    // Sending. SendPacketHere answers ZAN_SendRefusedTooLarge for a packet
    // no peer accepts.
    int SendPacketHere(ZAN_Packet* packet);
    int DoSendBuffer();
    int DrainOutputQueue(double seconds);
    int SavePacket(ZAN_Packet* packet);
    void PreSendBuffer(ZAN_Buffer* buffer);
    ZAN_Buffer* PostSendBuffer(ZAN_Buffer* buffer);
    bool AddToPendBuf(ZAN_Buffer* buffer);
    int RemovePendingPackets();
    int PackAndEncrypt(ZAN_Packet* packet);
    void AddBufferToAckQueue(ZAN_Buffer* buffer);
    void HandlePacketsAcked(uint32_t signature);
    // The peer asked for a resend (NACK): every unacknowledged packet goes
    // again, in order, ahead of what waits in the send queue. Answers how many
    // buffers were put up for resending; 0 means nothing was unacknowledged,
    // and the peer is then answered with an acknowledgement instead.
    int ResendUnacknowledged();
    int HeartbeatSendAlive();

    // Receiving.
    int ReceiveBuffer(int64_t now);
    int ReceivePackedPacket();
    void ReceiveBufferHandled();

    // Upstream handshake: 1 complete, 0 not yet or failed, 2 the slot is in
    // no upstream handshake state.
    int HandshakeUpstream();
    // The hello, at most once a second; after eleven unanswered a fresh TCP
    // connection. Answers the send result, 0 when no hello was due.
    int SendOpeningHandshakePacket();
    // Receives one packet and unpacks it into the engine's receive packet.
    ZAN_Packet* GetHandshakePacket();
    // Server side of the handshake.
    int HandshakeDownstream();

    int CloseConnection(bool force);
    // What a send that failed hard does: the slot is given up
    // (CloseConnection(false)), but a live one whose line still holds what
    // the peer sent first keeps its socket until the engine has read that;
    // it writes nothing meanwhile.
    void GiveUpAfterFailedSend();
    // Whether the slot has a socket to write on: a valid one, no write of
    // which has failed.
    bool CanWrite() const;
    // A write failed and the slot waits for its read to be given up.
    bool WriteFailed() const { return m_bWriteFailed; }
    void SendDisconnect(const char* title, const char* message);

    bool HasPendingPacket() const;
    int PendingPacketQueueSize() const;
    int GetAckQueueSize() const;

    // Id sets, unordered arrays in insertion order.
    bool AddFriend(uint32_t id);
    bool IsFriend(uint32_t id) const;
    bool RemoveFriend(uint32_t id);
    void RemoveAllFriends();
    bool AddBlocked(uint32_t id);
    bool IsBlocked(uint32_t id) const;
    bool RemoveBlocked(uint32_t id);
    void RemoveAllBlocked();
    bool AddConvo(uint32_t id);
    bool IsInConvo(uint32_t id) const;
    bool RemoveConvo(uint32_t id);

    uint16_t GetStatusTo(uint32_t id, const ZAN_Conn* asker) const;

    // The process-wide pools, the same ones as ZAN_Pools::buffers and ::packets.
    static ZAN_BufferPool*& m_pBufferPool;
    static ZAN_PacketPool*& m_pPacketPool;

    int32_t m_nState = 0;       // one of ZAN_ConnState, see zan_protocol.h
    uint16_t m_nSlot = 0xFFFF;
    uint16_t m_nPeerPort = 0;
    uint16_t m_nHelloCounter = 0;
    uint8_t m_nFlags = 0;       // 0x10 sent something, 0x20 NACK outstanding, 0x40 receive failed
    uint32_t m_nNackCount = 0;  // NACKs in a row without an intact packet between
    uint32_t m_nDropped = 0;    // whole packets read and refused (damaged, out of chain, forged)
    int64_t m_nLastHeard = 0;
    int64_t m_nLastSent = 0;    // date the slot last wrote to its peer
    uint8_t m_nMissedHeartbeats = 0;
    uint16_t m_nNextPacketNumber = 1;
    uint16_t m_nLastSentChecksum = 0;
    uint32_t m_nReceivedSignature = 0; // last data packet accepted from the peer
    uint32_t m_nLastAcked = 0;         // last acknowledgement that released buffers
    ZAN_Packet* m_pHandshakePacket = nullptr;
    ZAN_Packet* m_pPendingFirst = nullptr; // accepted for sending, not packed yet
    ZAN_Packet* m_pPendingLast = nullptr;
    ZAN_Buffer* m_pReceiveBuffer = nullptr;
    ZAN_Buffer* m_pSendQueue = nullptr;    // sealed, not yet (fully) written
    ZAN_Buffer* m_pResendFirst = nullptr;  // written, kept until acknowledged
    ZAN_Buffer* m_pResendLast = nullptr;
    Transport* m_pSocket = nullptr;        // owned
    ZAN_Comm_Api* m_pOwner = nullptr;

private:
    bool socketValid() const;
    bool isLost() const;
    int sendPacked(ZAN_Packet* packet);
    void queueControlPacket(ZAN_Packet* packet);
    void sendNack();
    void boot(const char* reason, unsigned int code);
    void dropReceivedPacket();
    void forgetSocket();
    void noteSent();
    void freePending();
    void releaseResendThrough(ZAN_Buffer* last);
    int spliceResend();
    static void advance(uint16_t* number);

    // A resend was asked for while a buffer was half written: it goes as
    // soon as that buffer is complete, since nothing may cut into it.
    bool m_bResendDue = false;
    // See GiveUpAfterFailedSend.
    bool m_bWriteFailed = false;
};
