#pragma once

// The room's protocol object with its way out observed: each command that
// would go is packed, read back as the server reads it and written down in
// `sent` by the test's own `Describe`.

#include "zan_cmd.h"
#include "zan_lobbycomm.h"
#include "zan_packet.h"

#include <QByteArray>
#include <QStringList>

template <QString (*Describe)(const ZAN_Cmd&)>
class ObservedRoomOf : public ZAN_LobbyComm
{
public:
    using ZAN_LobbyComm::ZAN_LobbyComm;
    QStringList sent;

protected:
    int SendRequestPacket(ZAN_Packet* packet) override
    {
        for (ZAN_Cmd* c = packet->m_pFirstCommand; c; c = c->m_pNext) {
            QByteArray wire(int(c->CalculateBufferSize()), '\0');
            c->Pack(wire.data());
            ZAN_Cmd back;
            back.Unpack(wire.constData(), 0, uint32_t(wire.size()));
            sent << Describe(back);
        }
        packet->Reset();
        return 1;
    }
};
