#pragma once

// Shared pieces of the engine tests: an engine that logs in the way the
// client role does and notes what reaches its hooks, and the scripted peer
// as a child process with its record.

#include "buildconfig.h"
#include "zan_cmd.h"
#include "zan_comm_api.h"
#include "zan_conn.h"
#include "zan_packet.h"
#include "peerprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstring>
#include <functional>

// An engine with the smallest role on top: it logs in when a connection
// comes up (the client role's part) and notes every hook call with the
// engine's date.
class TestEngine : public ZAN_Comm_Api
{
public:
    struct Lost
    {
        int64_t date;
        int slot;
        int gap;
        int limit;
    };

    TestEngine(const char* nick = "tester", const char* machineId = "00AA11BB22CC", uint32_t fold = 0x600DF00D)
    {
        // What the client role stores before it starts the engine.
        m_pMyNick = dup(nick);
        m_pPassword = dup("secret");
        std::strncpy(m_aMachineId, machineId, sizeof m_aMachineId - 1);
        m_nMachineIdFold = fold;
    }

    int Do_DeleteFileFrom(unsigned int, unsigned int, const char*) override { return 0; }
    char* HandleGetFileDescription(unsigned int, const char*) override { return nullptr; }
    void HandleFreeMemory(unsigned int, char*) override {}
    char* HandleGetLocalFilename(unsigned int, const char*, const char*, long long) override { return nullptr; }

    int HandleNewUpstream(ZAN_Conn* connection) override
    {
        connection->m_nHelloWord = m_nMachineIdFold;
        ZAN_Conn* predecessor = IsReconnect(connection);
        logins.append(Login(m_pMyNick, m_pPassword, m_aMachineId, m_nMachineIdFold, m_nUpstreamServerId, connection,
                            predecessor ? predecessor->m_nReceivedSignature : 0));
        return ZAN_Comm_Api::HandleNewUpstream(connection);
    }
    int HandleCommand(ZAN_Packet* packet, ZAN_Cmd* command, ZAN_Conn* connection) override
    {
        if (command) {
            commands.append(command->m_nCommand);
            commandDates.append(m_nCurrentDate);
            // The client role's share of the grant: the permission word.
            char *s1, *s2, *s3;
            uint32_t id, type, flags;
            uint16_t w1, w2, w3;
            if (command->m_nCommand == 10
                && command->GetCommand_3S3L3W(10, &s1, &s2, &s3, &id, &type, &flags, &w1, &w2, &w3) && (flags & 1))
                m_nCurrentPermissions = m_nLoginPermissions = flags;
        }
        return ZAN_Comm_Api::HandleCommand(packet, command, connection);
    }
    int HandleConnectionLost(ZAN_Conn* connection, int gap, int limit) override
    {
        lost.append({m_nCurrentDate, int(connection->m_nSlot), gap, limit});
        return ZAN_Comm_Api::HandleConnectionLost(connection, gap, limit);
    }
    int HandleConnectionClosed(ZAN_Conn* connection) override
    {
        closed.append({m_nCurrentDate, int(connection->m_nSlot), 0, 0});
        return ZAN_Comm_Api::HandleConnectionClosed(connection);
    }
    void HandleEverySecondTasks() override
    {
        ++seconds;
        ZAN_Comm_Api::HandleEverySecondTasks();
    }
    void HandleEveryHourTasks() override { ++hours; }
    void HandleEveryDayTasks() override { ++days; }

    int countOf(uint16_t command) const { return commands.count(command); }

    // Sends one command with one long to the server.
    int sendToServer(uint16_t command, uint32_t value = 0)
    {
        InitPacketTo(m_pSendPacket, m_nUpstreamServerId, 0, nullptr, 0);
        m_pSendPacket->NewCommand()->SetCommand_L(command, value);
        return SendPacket();
    }

    QList<uint16_t> commands;
    QList<int64_t> commandDates;
    QList<bool> logins;
    QList<Lost> lost;
    QList<Lost> closed;
    int seconds = 0;
    int hours = 0;
    int days = 0;

private:
    static char* dup(const char* s)
    {
        char* copy = static_cast<char*>(std::malloc(std::strlen(s) + 1));
        std::strcpy(copy, s);
        return copy;
    }
};

// One poll of each engine with the event loop turned in between, so the
// sockets move.
inline void pollOnce(const QList<ZAN_Comm_Api*>& engines)
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    for (ZAN_Comm_Api* e : engines)
        e->Poll();
}

// Polls until the condition holds or the time is up; answers the condition.
inline bool pollUntil(const QList<ZAN_Comm_Api*>& engines, const std::function<bool()>& done, int ms = 15000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        pollOnce(engines);
        QThread::msleep(1);
    }
    return true;
}
