#pragma once

// Reading back what a connection wrote: the packets with their addresses
// and every command spelled out, as text a test compares.

#include "zan_buffer.h"
#include "zan_cmd.h"
#include "zan_packet.h"
#include "zan_wire.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstring>

// A command as text: the number in hex, then each nonempty kind in wire
// order, e.g. "841 S:bob,Pals" or "811 W:3,4 L:0x37,0x1234,0xf00 X:1765500000 S:me,hi".
inline QString describeCommand(const ZAN_Cmd* c)
{
    QStringList parts{QString::number(c->m_nCommand, 16)};
    QStringList items;
    for (uint16_t i = 0; i < c->GetNumShorts(); ++i)
        items << QString::number(c->GetShort(i));
    if (!items.isEmpty())
        parts << "W:" + items.join(',');
    items.clear();
    for (uint16_t i = 0; i < c->GetNumLongs(); ++i)
        items << "0x" + QString::number(c->GetLong(i), 16);
    if (!items.isEmpty())
        parts << "L:" + items.join(',');
    items.clear();
    for (uint16_t i = 0; i < c->GetNumLong64s(); ++i)
        items << QString::number(qulonglong(c->GetLong64(i)));
    if (!items.isEmpty())
        parts << "X:" + items.join(',');
    items.clear();
    for (uint16_t i = 0; i < c->GetNumBuffers(); ++i) {
        const uint32_t size = c->GetBufferSize(i);
        const char* data = c->GetBufferData(i);
        // A text travels with its NUL; anything else is shown as it is.
        if (!size || !data)
            items << "null";
        else if (data[size - 1] == '\0')
            items << QString::fromLatin1(data, int(size - 1));
        else
            items << "raw:" + QString::fromLatin1(QByteArray(data, int(size)).toHex());
    }
    if (!items.isEmpty())
        parts << "S:" + items.join(',');
    return parts.join(' ');
}

// One packet the slot wrote.
struct WrittenPacket
{
    int unpacked = -99;
    uint32_t sender = 0;
    uint32_t to = 0;
    uint8_t type = 0;
    QList<uint32_t> groups;
    int64_t date = 0;
    QStringList commands;
    uint32_t signature = 0;  // what the peer acknowledges it by
    bool hello = false;      // carries the opening hello
    bool negotOnly = false;  // an acknowledgement alone, outside the chain

    // "90000000/0: 870 L:0x7; 813 ..."
    QString text() const
    {
        return QString::number(to, 16) + "/" + QString::number(type, 16) + ": " + commands.join("; ");
    }
};

// Splits what a slot wrote into packets and opens each (the tests run
// without a cipher key).
inline QList<WrittenPacket> writtenPackets(const QByteArray& stream)
{
    QList<WrittenPacket> out;
    int at = 0;
    while (stream.size() - at >= 8) {
        const uint32_t length = zanwire::getU32(stream.constData() + at + 4);
        if (length < 8 || uint32_t(stream.size() - at) < length)
            break;
        ZAN_Buffer buffer(length);
        std::memcpy(buffer.m_pData, stream.constData() + at, length);
        buffer.m_nLength = length;
        buffer.m_nMarker = ZAN_MarkerInUse;
        buffer.Decrypt(0);
        ZAN_Packet packet;
        WrittenPacket p;
        p.signature = buffer.GetThisSignature();
        p.negotOnly = buffer.IsNegotOnly();
        p.unpacked = packet.UnPack(&buffer);
        p.hello = packet.HasNegotHello();
        p.sender = packet.m_nSenderId;
        p.to = packet.m_nDestination;
        p.type = packet.m_nBroadcast;
        p.date = packet.m_nDate;
        if (packet.m_pGroupList)
            for (uint32_t i = 1; i <= packet.m_pGroupList[0]; ++i)
                p.groups.append(packet.m_pGroupList[i]);
        for (ZAN_Cmd* c = packet.m_pFirstCommand; c; c = c->m_pNext)
            p.commands.append(describeCommand(c));
        out.append(p);
        at += int(length);
    }
    return out;
}

// Packets as text, ignoring those that hold only engine traffic
// (acknowledgements and heartbeats, commands below 0x10 except the grant).
inline QStringList requestTexts(const QList<WrittenPacket>& packets)
{
    QStringList texts;
    for (const WrittenPacket& p : packets) {
        bool engineOnly = !p.commands.isEmpty();
        for (const QString& c : p.commands)
            engineOnly = engineOnly && c.section(' ', 0, 0).toUInt(nullptr, 16) < 0x10;
        if (!engineOnly && !p.commands.isEmpty())
            texts << p.text();
    }
    return texts;
}
