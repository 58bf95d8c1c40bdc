#pragma once

// The tests' end marker. A script that calls server.answer_marks() answers
// this command at once with a message box "mark N". Packets keep their
// order, so once the answer has reached the window the client has handled
// everything the server sent before it, and the server has read everything
// the client sent before the marker: a test waits for that instead of for
// a while.

#include "zan_cmd.h"
#include "zan_comm_api.h"
#include "zan_packet.h"

#include <QString>

constexpr uint16_t kTestMark = 0x7E4D;

// Sends marker `value` to the upstream server and answers the window call
// its answer makes, for the test to wait on.
inline QString sendTestMark(ZAN_Comm_Api& role, uint32_t value)
{
    ZAN_Packet packet;
    role.InitPacketTo(&packet, role.m_nUpstreamServerId, 0, nullptr, 0);
    packet.NewCommand()->SetCommand_L(kTestMark, value);
    role.SendPacket(&packet);
    return QStringLiteral("Msg_ShowMessageBox(mark %1").arg(value);
}
