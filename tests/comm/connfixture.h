#pragma once

// Shared pieces of the connection slot tests: an engine that records what a
// slot reports to it, a peer that builds chained packets the way the server
// does, and a reader that splits what a slot wrote back into packets.

#include "zan_buffer.h"
#include "zan_cmd.h"
#include "zan_comm_api.h"
#include "zan_conn.h"
#include "zan_negot.h"
#include "zan_packet.h"
#include "zan_protocol.h"
#include "zan_wire.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstring>
#include <functional>

// An engine whose boot and close hooks only take notes.
class RecordingEngine : public ZAN_Comm_Api
{
public:
    int HandleConnectionClosed(ZAN_Conn* connection) override
    {
        closed.append(connection ? int(connection->m_nSlot) : -1);
        return ZAN_Comm_Api::HandleConnectionClosed(connection);
    }
    int HandleAutoBoot(ZAN_Conn* connection, const char* text, unsigned int code) override
    {
        bootReasons.append(QString::fromLatin1(text));
        bootCodes.append(code);
        return ZAN_Comm_Api::HandleAutoBoot(connection, text, code);
    }

    // The file hooks the engine leaves to the roles; the slot tests use none.
    int Do_DeleteFileFrom(unsigned int, unsigned int, const char*) override { return 0; }
    char* HandleGetFileDescription(unsigned int, const char*) override { return nullptr; }
    void HandleFreeMemory(unsigned int, char*) override {}
    char* HandleGetLocalFilename(unsigned int, const char*, const char*, long long) override { return nullptr; }

    QList<int> closed;
    QStringList bootReasons;
    QList<unsigned int> bootCodes;
};

// The pools and the engine every connection test starts from: fresh pools,
// an engine (own id 0x1234) with its slot table and its date read, and slot
// 0 logged in upstream to the server. Every test gives back all it took:
// tearDown() frees the engine and the pools and answers what was still out.
struct ConnTestBed
{
    RecordingEngine* engine = nullptr;
    ZAN_Conn* conn = nullptr; // slot 0

    struct Outstanding
    {
        uint32_t buffers = 0;
        uint32_t packets = 0;
        uint32_t commands = 0;
        uint32_t negots = 0;
    };

    bool setUp(int slots)
    {
        ZAN_Pools::buffers = new ZAN_BufferPool(19, 100);
        ZAN_Pools::packets = new ZAN_PacketPool(100, 100);
        engine = new RecordingEngine;
        engine->m_nMyId = 0x1234;
        if (!engine->CreateConnections(slots))
            return false;
        engine->RefreshDateTime();
        conn = &engine->m_pConnections[0];
        // As a login grant leaves it.
        conn->m_nState = ZAN_ConnState::LoggedIn;
        conn->m_nPeerId = 0x90000000;
        conn->m_bUpstream = true;
        ZAN_Comm_Api::m_LostConnections = 0;
        return true;
    }

    Outstanding tearDown()
    {
        delete engine;
        engine = nullptr;
        conn = nullptr;
        Outstanding out;
        out.buffers = ZAN_Pools::buffers ? ZAN_Pools::buffers->m_nCount : 0;
        out.packets = ZAN_Pools::packets ? ZAN_Pools::packets->m_nCount : 0;
        out.commands = ZAN_Packet::m_pCmdPool ? ZAN_Packet::m_pCmdPool->m_nCount : 0;
        out.negots = ZAN_Packet::m_pNegotPool ? ZAN_Packet::m_pNegotPool->m_nCount : 0;
        delete ZAN_Pools::packets;
        ZAN_Pools::packets = nullptr;
        delete ZAN_Pools::buffers;
        ZAN_Pools::buffers = nullptr;
        ZAN_Packet::DestroyMemoryPools();
        return out;
    }
};

// What the engine does with each received packet that concerns the slot:
// the flags byte is cleared on acceptance and the buffer handed back.
inline int engineTurn(ZAN_Conn* conn)
{
    const int r = conn->ReceivePackedPacket();
    if (r > 0) {
        conn->m_nFlags = 0;
        conn->ReceiveBufferHandled();
    }
    return r;
}

// Builds packets as the server does: sealed, numbered, each naming the
// checksum of the one before it and acknowledging what it last accepted.
struct PeerSim
{
    uint32_t id = 0x90000000;
    uint32_t to = 0x00001234;
    uint32_t key = 0;
    uint8_t version = 8;
    uint16_t nextNumber = 1;
    uint16_t lastChecksum = 0;
    uint32_t ack = 0;
    uint32_t lastSignature = 0;

    struct Shape
    {
        uint16_t command = 0x200;
        uint32_t value = 0;
        uint32_t totalSize = 0; // pad with a buffer to exactly this size; 0 no padding
        bool nackOnly = false;
        // Fills the command instead of `command` and `value` (no padding).
        std::function<void(ZAN_Cmd*)> fill;
    };

    // A packet with explicit chain fields; the chain state is left alone.
    QByteArray make(const Shape& shape, uint16_t number, uint16_t lastCrc, uint32_t sigAck)
    {
        ZAN_Packet packet;
        packet.InitThisPacketTo(to, 0, nullptr, id, 1765500000, 1000);
        packet.m_nVersion = version;
        packet.m_nKey = key;
        if (key)
            packet.m_nBitmask |= ZAN_IsEncrypted;
        QByteArray pad;
        if (shape.nackOnly) {
            packet.SetNegotNack();
        } else {
            ZAN_Cmd* cmd = packet.NewCommand();
            if (shape.fill)
                shape.fill(cmd);
            else
                cmd->SetCommand_L(shape.command, shape.value);
            if (shape.totalSize && !shape.fill) {
                // Grow one buffer until the packet has the asked size.
                uint32_t n = 0;
                const char* data = nullptr;
                for (int round = 0; round < 4; ++round) {
                    pad = QByteArray(int(n), 'p');
                    data = pad.constData();
                    cmd->SetBuffers(1, &data, &n);
                    const uint32_t size = packet.CalculateBufferSize();
                    if (size == shape.totalSize)
                        break;
                    n += shape.totalSize - size;
                }
            }
        }
        ZAN_Buffer* buffer = nullptr;
        const uint32_t length = packet.PackItUp(&buffer, nullptr);
        buffer->Encrypt(key);
        buffer->SetBufPacNum(number);
        buffer->SetLastCRC(lastCrc);
        buffer->SetBufSigAck(sigAck);
        lastMadeSignature = buffer->GetThisSignature();
        lastMadeChecksum = buffer->GetThisChecksum();
        QByteArray bytes(buffer->m_pData, int(length));
        delete buffer;
        return bytes;
    }

    // The next packet of the chain.
    QByteArray next(const Shape& shape)
    {
        const QByteArray bytes = make(shape, nextNumber, lastChecksum, ack);
        if (!shape.nackOnly) {
            lastChecksum = lastMadeChecksum;
            lastSignature = lastMadeSignature;
            nextNumber = nextNumber >= ZAN_MaxPacketNumber ? 1 : uint16_t(nextNumber + 1);
        }
        return bytes;
    }
    QByteArray next(uint16_t command = 0x200, uint32_t value = 0)
    {
        Shape shape;
        shape.command = command;
        shape.value = value;
        return next(shape);
    }

    uint32_t lastMadeSignature = 0;
    uint16_t lastMadeChecksum = 0;
};

// One packet as the slot wrote it.
struct SentPacket
{
    uint32_t length = 0;
    uint16_t number = 0;
    uint16_t lastCrc = 0;
    uint16_t checksum = 0;
    uint32_t sigAck = 0;
    uint32_t signature = 0;
    uint8_t negotFlags = 0; // the flags of a negot-only packet
    int opened = -99;       // Decrypt's answer
    int unpacked = -99;     // UnPack's answer
    QList<int> commands;
    QList<uint32_t> firstLongs;
    QStringList strings;    // every buffer of every command, as text
};

// Splits a byte stream into the packets it holds, opens and parses each.
inline QList<SentPacket> packetsIn(const QByteArray& stream, int* leftover = nullptr)
{
    QList<SentPacket> out;
    int at = 0;
    while (stream.size() - at >= 8) {
        const uint32_t length = zanwire::getU32(stream.constData() + at + 4);
        if (length < 8 || uint32_t(stream.size() - at) < length)
            break;
        ZAN_Buffer buffer(length);
        std::memcpy(buffer.m_pData, stream.constData() + at, length);
        buffer.m_nLength = length;
        buffer.m_nMarker = ZAN_MarkerInUse;
        SentPacket p;
        p.length = length;
        p.number = buffer.GetBufPacNum();
        p.lastCrc = buffer.GetLastCRC();
        p.checksum = buffer.GetThisChecksum();
        p.sigAck = buffer.GetBufSigAck();
        p.signature = buffer.GetThisSignature();
        p.negotFlags = buffer.IsNegotOnly();
        p.opened = buffer.Decrypt(0);
        ZAN_Packet packet;
        p.unpacked = packet.UnPack(&buffer);
        for (ZAN_Cmd* c = packet.m_pFirstCommand; c; c = c->m_pNext) {
            p.commands.append(c->m_nCommand);
            p.firstLongs.append(c->GetNumLongs() ? c->GetLong(0) : 0u);
            for (uint16_t i = 0; i < c->GetNumBuffers(); ++i)
                p.strings.append(QString::fromLatin1(c->GetBufferData(i)));
        }
        out.append(p);
        at += int(length);
    }
    if (leftover)
        *leftover = stream.size() - at;
    return out;
}

// A packet of one command with one long, ready for SendPacketHere.
inline void fillPacket(ZAN_Packet* packet, uint32_t to, uint16_t command, uint32_t value)
{
    packet->InitThisPacketTo(to, 0, nullptr, 0x1234, 0, 0);
    packet->NewCommand()->SetCommand_L(command, value);
}
