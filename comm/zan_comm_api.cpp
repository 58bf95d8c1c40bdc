#include "zan_comm_api.h"

#include "zan_buffer.h"
#include "zan_clock.h"
#include "zan_conn.h"
#include "zan_packet.h"

#include <new>

ZAN_Buffer* ZAN_Comm_Api::m_pOutBuffer = nullptr;
int32_t ZAN_Comm_Api::m_LostConnections = 0;

namespace {

int32_t masked(int32_t state)
{
    return state < 0 ? state : (state & ~0x40);
}

bool isLive(int32_t state)
{
    const int32_t s = masked(state);
    return s == 8 || s == 9 || (s >= 16 && s <= 20);
}

} // namespace

ZAN_Comm_Api::ZAN_Comm_Api()
{
    // The shared output buffer is left alone: another engine of the process
    // may hold it, and the packer takes a new one whenever it finds none.
    m_LostConnections = 0;
}

ZAN_Comm_Api::~ZAN_Comm_Api()
{
    // Each slot gives back what it holds, the socket included.
    delete[] m_pConnections;
    m_pConnections = nullptr;
    m_nNumConnections = 0;
    if (m_pOutBuffer && ZAN_Pools::buffers)
        ZAN_Pools::buffers->free_buffer(m_pOutBuffer);
    else
        delete m_pOutBuffer;
    m_pOutBuffer = nullptr;
    if (m_pWorkPacket && ZAN_Pools::packets)
        ZAN_Pools::packets->free_packet(&m_pWorkPacket);
    delete m_pWorkPacket;
    m_pWorkPacket = nullptr;
}

int ZAN_Comm_Api::HandleConnectionClosed(ZAN_Conn*)
{
    return 1;
}

int ZAN_Comm_Api::HandleAutoBoot(ZAN_Conn* connection, const char* text, unsigned int)
{
    if (connection)
        connection->SendDisconnect("AutoBoot", text);
    return 1;
}

void ZAN_Comm_Api::InitPacketTo(ZAN_Packet* packet, uint32_t to, uint8_t type, const uint32_t* groupList,
                                uint32_t from)
{
    if (packet)
        packet->InitThisPacketTo(to, type, groupList, from ? from : m_nMyId, m_nCurrentDate, m_nCurrentTime);
}

void ZAN_Comm_Api::CheckSockets()
{
    int live = 0;
    for (int i = 0; i < m_nNumConnections; ++i) {
        const ZAN_Conn& c = m_pConnections[i];
        if (c.m_nState == -2 || masked(c.m_nState) >= 2)
            ++live;
        if (c.m_bUpstream && int32_t(c.m_nPeerId) < 0 && isLive(c.m_nState))
            m_bUpstreamConnected = 1;
    }
    m_nLiveConnections = live;
}

ZAN_Conn* ZAN_Comm_Api::FindUpstreamConn(int skipSlot)
{
    ZAN_Conn* handshaken = nullptr;
    for (int i = 0; i < m_nNumConnections; ++i) {
        ZAN_Conn& c = m_pConnections[i];
        if (i == skipSlot || !c.m_bUpstream)
            continue;
        const int32_t s = masked(c.m_nState);
        if (c.m_nState == -2 || s == 9 || (s >= 16 && s <= 20))
            return &c;
        if (s == 8)
            handshaken = &c;
    }
    return handshaken;
}

void ZAN_Comm_Api::RefreshDateTime()
{
    GetZAN_CommDateAndTime(&m_nCurrentDate, &m_nCurrentTime);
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
