/*
 * Client side of a lobby connection, layered on the engine class ZAN_Comm_Api and reporting to a
 * window through ZAN_ClientCallback. InitComm() starts the engine and connects upstream, after
 * which repeated PollComm() calls keep it running. Incoming commands reach HandleCommand(), which
 * updates the settings kept here, tells the window and then hands the command to the engine,
 * except where a fresh login was started instead. Outgoing requests go through sendRequest(), many
 * of them carrying m_nMyId, which a login grant can change. The connection and file transfer hooks
 * add window messages and folder rules around the engine's own handling.
 */
#include "zan_clientcomm.h"

#include "zan_callbacks.h"
#include "zan_clock.h"
#include "zan_cmd.h"
#include "zan_conn.h"
#include "zan_log.h"
#include "zan_protocol.h"
#include "zan_packet.h"
#include "zan_transfer_file.h"
#include "zan_wirewords.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Cmd = ZAN_EngineCmd;
namespace Server = ZAN_ServerCmd;
namespace Req = ZAN_Requests;
namespace State = ZAN_ConnState;

namespace {

// Message titles and texts are built in buffers of these sizes and cut to fit.
constexpr size_t kMessageSize = 256;
// Shorter than the other titles: "IP Address for: " takes 16 characters and the terminator one,
// which leaves 31 for the name.
constexpr size_t kIpTitleSize = 48;

// Owned texts are malloc'ed, as the engine's are: nick and password pass
// between the two.
using zan::copyText;

// Gives the field its own copy of the text and frees the old one. If copyText() returns null the
// field ends up null; the old text is not kept.
void replaceText(char** field, const char* text)
{
    if (*field == text)
        return;
    // The copy is made before the old text is freed, since the new text may point into the old
    // one.
    char* copy = copyText(text);
    std::free(*field);
    *field = copy;
}

// "prefix" + name when the flag is set, else just the name; cut to fit.
void titleFor(char* out, size_t size, const char* prefix, uint32_t flag, const char* name)
{
    // A null name counts as empty, so the title is then the bare prefix or nothing. snprintf ends
    // the text even when it has to cut it.
    std::snprintf(out, size, "%s%s", flag ? prefix : "", name ? name : "");
}

} // namespace

ZAN_ClientComm::ZAN_ClientComm(ZAN_ClientCallback* callback)
    : m_pClientCallback(callback)
{
    // No permission is held until handleLoginGrant() stores the flags of a grant.
    m_nCurrentPermissions = 0;
}

ZAN_ClientComm::~ZAN_ClientComm()
{
    // The texts come from copyText() and need free(), while the blocker list and the file name
    // table come from new[] and need delete[]. Mixing the two is undefined behaviour.
    freeGameFiles();
    std::free(m_pFriendsProgramName);
    std::free(m_pFriendsIpAddy);
    std::free(m_pRoomKey);
    std::free(m_pLobbyName);
    std::free(m_pGameParm);
    std::free(m_pProgramPathFileName);
    std::free(m_pProgramFileName);
    delete[] m_pBlockers;
}

// ---------------------------------------------------------------- start, poll

int ZAN_ClientComm::InitComm(const char* nick, const char* password, uint32_t engineId, const char* host,
                             uint16_t port, const char* machineIdText, uint32_t machineIdFold)
{
    // The server id, nick, password and machine id must be stored before ConnectUpstream(),
    // because HandleNewUpstream() reads them from these members when it logs in.
    m_nUpstreamServerId = ZAN_UpstreamServerId;
    replaceText(&m_pMyNick, nick);
    replaceText(&m_pPassword, password);
    // Clearing the whole buffer first leaves an empty machine id when no text is given, and no
    // remains of an earlier one.
    std::memset(m_aMachineId, 0, sizeof m_aMachineId);
    if (machineIdText)
        ZAN__strncpy(m_aMachineId, machineIdText, sizeof m_aMachineId);
    m_nMachineIdFold = machineIdFold;

    // The engine reports some failures by throwing an int. It is caught here and returned like any
    // other error code, so the caller has one path to check: 0 means started, anything else is the
    // reason.
    try {
        // A refused start (id 0, or started before) connects nothing; telling
        // the window all is well would leave it waiting for a login forever.
        const int refused = Initialize(engineId, 2);
        if (refused)
            return refused;
        if (ConnectUpstream(ZAN_UpstreamServerId, host, port) == 0)
            QThread::msleep(200);
    } catch (int code) {
        return code;
    }
    m_nPollSleep = 0;
    // Reached only when nothing was refused or thrown, so the connecting box is never left up by a
    // failed start. RemoveConnectingDialog() takes it down again when the login is answered.
    if (m_pClientCallback)
        m_pClientCallback->ShowConnectingDialog();
    return 0;
}

int ZAN_ClientComm::PollComm()
{
    // The first call in each new second only notes the second and returns 0; Poll() runs on the
    // later calls within it. With TimeStampNow() at 5999 the second is 5; a call at 6000 sees 6,
    // stores it and returns, and a call at 6001 polls. The caller must therefore call well more
    // than once a second.
    const uint32_t second = TimeStampNow() / 1000;
    if (second != m_nLastPollSecond) {
        m_nLastPollSecond = second;
        return 0;
    }
    try {
        // Any non-zero result of Poll() becomes -1, whereas an int thrown inside it is returned
        // unchanged.
        return Poll() ? -1 : 0;
    } catch (int code) {
        return code;
    }
}

// ------------------------------------------------------------------ requests

bool ZAN_ClientComm::IsGagged() const
{
    // The end itself still counts as gagged: after GagFor(30) at date 1000 the member is gagged up
    // to and including 1030 and free at 1031.
    return m_nGagEnd >= GetZAN_CommDate();
}

void ZAN_ClientComm::GagFor(uint32_t seconds)
{
    // Counts from now and overwrites the previous end, so a second gag does not add to the first
    // and a shorter one shortens it.
    m_nGagEnd = GetZAN_CommDate() + int64_t(seconds);
}

void ZAN_ClientComm::Snd_Ask2EnterRoom(int invisible)
{
    sendRequest(invisible ? Req::EnterRoomInvisible : Req::EnterRoom, 0, &ZAN_Cmd::SetCommand_L, m_nMyId);
}

void ZAN_ClientComm::Snd_SetChatOptions(uint32_t fontWord, uint16_t chatOptions)
{
    sendRequest(Req::SetChatOptions, 0, &ZAN_Cmd::SetCommand_2LW, m_nMyId, fontWord, chatOptions);
}

void ZAN_ClientComm::Snd_SystemOptions(uint32_t mask, uint32_t values)
{
    // Options outside the server's own byte are the member's to share with
    // those who watch them, so they go out as a broadcast of the own id.
    const bool shared = (mask & ~0x00FF0000u) != 0;
    // One bit outside 0x00FF0000 decides for the whole request: mask 0x00010000 goes out as
    // SystemOptions, but 0x00010001 as SharedSystemOptions, with mask and values complete in both
    // cases.
    sendRequest(shared ? Req::SharedSystemOptions : Req::SystemOptions, 0, &ZAN_Cmd::SetCommand_3L, m_nMyId, mask,
                values);
}

void ZAN_ClientComm::Snd_FlagMessage(uint32_t userId, const char* text)
{
    // The target goes in the second argument, where the other requests here pass 0. The command
    // itself carries the sender's nick and id, so the receiver can tell who raised the flag.
    sendRequest(Req::FlagMessage, userId, &ZAN_Cmd::SetCommand_2SL, (const char*)m_pMyNick, text, m_nMyId);
}

void ZAN_ClientComm::Snd_RoomMessage(const char* text)
{
    sendRequest(Req::RoomMessage, 0, &ZAN_Cmd::SetCommand_S, text);
}

void ZAN_ClientComm::Snd_GetIpAddy(uint32_t userId)
{
    sendRequest(Req::GetIpAddy, 0, &ZAN_Cmd::SetCommand_L, userId);
}

void ZAN_ClientComm::Snd_GetPing(uint32_t userId)
{
    sendRequest(Req::GetPing, 0, &ZAN_Cmd::SetCommand_L, userId);
}

void ZAN_ClientComm::Snd_TimeStamp()
{
    sendRequest(Req::TimeStamp, 0, &ZAN_Cmd::SetSimpleCommand);
}

void ZAN_ClientComm::Snd_ReInitializeLobby()
{
    sendRequest(Req::ReInitializeLobby, 0, &ZAN_Cmd::SetSimpleCommand);
}

void ZAN_ClientComm::Snd_AmNowInLobby()
{
    sendRequest(Req::AmNowInLobby, 0, &ZAN_Cmd::SetCommand_L, m_nMyId);
}

// ------------------------------------------------------------- room settings

void ZAN_ClientComm::freeGameFiles()
{
    // Safe to call on an empty list: the loop does nothing and delete[] accepts null. Pointer and
    // count are reset together, because the count is what bounds every walk over the table.
    for (uint16_t i = 0; i < m_nNumGameFiles; ++i)
        std::free(m_ppGameFiles[i]);
    delete[] m_ppGameFiles;
    m_ppGameFiles = nullptr;
    m_nNumGameFiles = 0;
}

void ZAN_ClientComm::Set_GameFiles(int count, char** names)
{
    // The old list goes first, so an empty, oversized or failed new list leaves no files stored
    // rather than outdated ones. The names must not be the ones held in m_ppGameFiles, which are
    // freed here.
    freeGameFiles();
    if (count < 1 || !names)
        return;
    // The count is kept in 16 bits; a longer list cannot be told apart from
    // a short one afterwards, so it is refused whole.
    if (count > 0xFFFF) {
        ZAN_Comm_Errorf(0, "*Warning! %d game files do not fit, none stored\n", count);
        return;
    }
    // The trailing () sets every entry to null. The new table stays local until all names are
    // copied, so the members never show a half-filled list.
    char** list = new (std::nothrow) char*[size_t(count)]();
    if (!list)
        return;
    for (int i = 0; i < count; ++i) {
        list[i] = copyText(names[i]);
        // A null name is stored as null and is no error. Only a null copy of a real name means
        // memory ran out; then the copies made so far, entries 0 to i-1, are freed along with the
        // table.
        if (names[i] && !list[i]) {
            for (int j = 0; j < i; ++j)
                std::free(list[j]);
            delete[] list;
            return;
        }
    }
    m_ppGameFiles = list;
    m_nNumGameFiles = uint16_t(count);
}

void ZAN_ClientComm::Set_Blockers(int count, const uint32_t* ids)
{
    // Replaces the list as a whole. A count below 1, a null pointer or a failed allocation leaves
    // it empty, and the count is set only after the ids are in place.
    delete[] m_pBlockers;
    m_pBlockers = nullptr;
    m_nNumBlockers = 0;
    if (count < 1 || !ids)
        return;
    m_pBlockers = new (std::nothrow) uint32_t[size_t(count)];
    if (!m_pBlockers)
        return;
    std::memcpy(m_pBlockers, ids, size_t(count) * sizeof(uint32_t));
    m_nNumBlockers = uint32_t(count);
}

void ZAN_ClientComm::Set_RoomKey(const char* text) { replaceText(&m_pRoomKey, text); }
void ZAN_ClientComm::Set_LobbyName(const char* text) { replaceText(&m_pLobbyName, text); }
void ZAN_ClientComm::Set_GameParm(const char* text) { replaceText(&m_pGameParm, text); }
void ZAN_ClientComm::Set_ProgramPathFileName(const char* text) { replaceText(&m_pProgramPathFileName, text); }
void ZAN_ClientComm::Set_ProgramFileName(const char* text) { replaceText(&m_pProgramFileName, text); }
void ZAN_ClientComm::Set_FriendsProgramName(const char* text) { replaceText(&m_pFriendsProgramName, text); }
// Unlike the other setters this turns null into an empty text, so a missing address is stored as
// "".
void ZAN_ClientComm::Set_FriendsIpAddy(const char* text) { replaceText(&m_pFriendsIpAddy, text ? text : ""); }

// ------------------------------------------------------------ server commands

void ZAN_ClientComm::handleRoomInformation(ZAN_Cmd* command)
{
    // These point to what the command parser hands out. The setters below make their own copies,
    // so nothing here is kept after the call. If the parse fails, no setting changes and the lobby
    // is not initialized.
    char *roomKey = nullptr, *gameParm = nullptr, *friendsAddress = nullptr;
    char** names = nullptr;
    uint32_t *values1 = nullptr, *values2 = nullptr;
    uint16_t count = 0, count1 = 0, count2 = 0;
    uint16_t tables = 0, resourceBase = 0, friendsPort = 0, idleMinutes = 0, defaultResourceBase = 0;
    if (!command->GetCommand_3SAS2AL5W(Server::RoomInformation, &roomKey, &gameParm, &friendsAddress, &count, &names,
                                       &count1, &values1, &count2, &values2, &tables, &resourceBase, &friendsPort,
                                       &idleMinutes, &defaultResourceBase))
        return;
    // The window checks the files in list order and ends the check by returning non-zero. The two
    // value lists may be shorter than the name list: with 3 names and 2 values in the first list,
    // the third file is checked with 0 there.
    if (m_pClientCallback) {
        // The per-file values are read only as far as each list goes.
        for (uint16_t i = 0; i < count; ++i) {
            const uint32_t v1 = i < count1 ? values1[i] : 0;
            const uint32_t v2 = i < count2 ? values2[i] : 0;
            if (m_pClientCallback->CheckFileChecksum(names[i], v1, v2, int(i)))
                break;
        }
    }
    Set_GameFiles(count, names);
    Set_RoomKey(roomKey);
    m_nTablesPerRoom = tables;
    m_nResourceBase = resourceBase;
    m_nDefaultResourceBase = defaultResourceBase;
    Set_FriendsIpAddy(friendsAddress);
    m_nFriendsPort = friendsPort;
    // The limit is kept in seconds. The largest 16-bit value, 65535 minutes, gives 3932100
    // seconds, so this product cannot overflow.
    m_nRoomIdleLimit = uint32_t(idleMinutes) * 60;
    Set_GameParm(gameParm);
    // Comes last, because the window may read the file list, room key, ports and limits from this
    // object while it sets up the lobby.
    if (m_pClientCallback)
        m_pClientCallback->InitializeLobby();
}

// Answers a login grant in one of five ways: unreadable, granted, logging out, log in again, or
// refused. Returns false only for a fresh login, and HandleCommand() then keeps the command from
// the engine. The callback is used without a check, so the caller must have made sure that it is
// set.
bool ZAN_ClientComm::handleLoginGrant(ZAN_Cmd* command, ZAN_Conn* connection)
{
    char *text1 = nullptr, *text2 = nullptr, *roomName = nullptr;
    uint32_t ownId = 0, lobbyType = 0, flags = 0;
    uint16_t sortOrder = 0, iconNumber = 0, friendsLimit = 0;
    if (!command->GetCommand_3S3L3W(Cmd::LoginGranted, &text1, &text2, &roomName, &ownId, &lobbyType, &flags,
                                    &sortOrder, &iconNumber, &friendsLimit)) {
        m_pClientCallback->Msg_Disconnect(nullptr, nullptr);
        m_nCurrentPermissions = 0;
    } else if (flags & ZAN_Grant::Granted) {
        // Granted is tested as a single bit, and before the other answers, which are compared as
        // whole values. A word with that bit set therefore counts as granted whatever else it
        // holds. The current permissions are cleared again on a refusal or fresh login, while
        // m_nLoginPermissions keeps what the last grant gave.
        m_pClientCallback->ReInitializeLobby();
        m_nCurrentPermissions = flags;
        m_nLoginPermissions = flags;
        // Id 0 would stop every poll and a server id would turn this client
        // into a server engine: the engine refuses both and logs it.
        if (ownId != 0 && int32_t(ownId) >= 0)
            m_nMyId = ownId;
        // These are taken over even if the id in the grant was unusable. In that case m_nMyId
        // keeps its former value.
        m_nMySortOrder = sortOrder;
        m_nMyIconNumber = iconNumber;
        m_nFriendsLimit = friendsLimit;
        std::memset(m_szGrantText, 0, sizeof m_szGrantText);
        if (text2)
            std::strncpy(m_szGrantText, text2, kGrantTextSize);
        m_nLobbyType = lobbyType;
        Set_LobbyName(roomName);
        char title[kMessageSize];
        std::snprintf(title, sizeof title, "Orvane Games - %s", roomName ? roomName : "");
        m_pClientCallback->Set_WindowText(title);
    } else if (flags == ZAN_Grant::LoggingOut) {
        m_pClientCallback->Msg_Disconnect(text2, "Logging Out");
        m_nCurrentPermissions = 0;
    } else if (flags == ZAN_Grant::LogInAgain) {
        // The connecting box is left up here, since the new login still has to be answered.
        startFreshLogin(connection);
        return false;
    } else {
        m_pClientCallback->Msg_Disconnect("We could not log you into this lobby at this time.", "Logging Out");
        m_nCurrentPermissions = 0;
    }
    // Granted or refused, the login has been answered, so the connecting box must not stay up.
    m_pClientCallback->RemoveConnectingDialog();
    return true;
}

// Drops the permissions and logs in again on the same connection. Only an upstream connection is
// logged in anew; for any other, or for null, just the window and the permissions are reset.
void ZAN_ClientComm::startFreshLogin(ZAN_Conn* connection)
{
    if (m_pClientCallback)
        m_pClientCallback->Msg_ReInitialize();
    m_nCurrentPermissions = 0;
    if (connection && connection->m_bUpstream) {
        // The older connection is closed and reset before HandleNewUpstream() runs, because that
        // method asks IsReconnect() again and would otherwise log in with the older connection's
        // signature.
        if (ZAN_Conn* older = IsReconnect(connection)) {
            older->CloseConnection(true);
            older->Reset();
        }
        HandleNewUpstream(connection);
    }
}

// Lets the client act on a command before the engine does. Each case unpacks the command with the
// reader for its layout and acts only if that succeeds. Leaving the switch passes the command on
// to the engine, known here or not. Two cases return by themselves: a grant that starts a fresh
// login, which the engine must not see, and a granted reconnect, which calls the engine early
// because it needs the resulting state.
int ZAN_ClientComm::HandleCommand(ZAN_Packet* packet, ZAN_Cmd* command, ZAN_Conn* connection)
{
    if (!command || !m_pClientCallback)
        return ZAN_Comm_Api::HandleCommand(packet, command, connection);
    ZAN_ClientCallback* cb = m_pClientCallback;
    // The slot was given up in HandleConnectionLost() in favour of another upstream connection.
    // The flag stays set until HandleNewUpstream() clears it, and the bound check keeps the slot
    // number inside the array.
    if (connection && connection->m_nSlot < kMaxConnections && m_abReplaced[connection->m_nSlot])
        cb->Msg_Disconnect(nullptr, nullptr);

    char message[kMessageSize];
    char title[kMessageSize];
    char *s1 = nullptr, *s2 = nullptr;
    uint32_t l1 = 0, l2 = 0, l3 = 0;
    uint16_t w1 = 0, w2 = 0, w3 = 0;

    switch (command->m_nCommand) {
    case Server::RoomInformation:
        handleRoomInformation(command);
        break;
    case Server::ServerMessage:
        if (command->GetCommand_2SL(Server::ServerMessage, &s1, &s2, &l1)) {
            titleFor(title, sizeof title, "Message From: ", l1, s1);
            cb->Msg_ShowMessageBox(s2, title);
        }
        break;
    case Server::ChatOptions:
        if (command->GetCommand_2LW(Server::ChatOptions, &l1, &l2, &w1))
            cb->Rcv_SetChatOptions(l2, w1);
        break;
    case Server::IpAddress:
        if (command->GetCommand_2SL(Server::IpAddress, &s1, &s2, &l1)) {
            char ipTitle[kIpTitleSize];
            titleFor(ipTitle, sizeof ipTitle, "IP Address for: ", l1, s1);
            std::snprintf(message, sizeof message, "%s : %s", s1 ? s1 : "", s2 ? s2 : "");
            cb->Msg_ShowWhiteMessageBox(message, ipTitle);
        }
        break;
    case Server::SystemOptions:
        // The options of other members are not shown as our own: the window hears of them only
        // when the id in the command is ours.
        if (command->GetCommand_3L(Server::SystemOptions, &l1, &l2, &l3) && isOwnId(l1))
            cb->Rcv_SystemOptions(l2, l3);
        break;
    case Server::LobbyInitialized:
        cb->Msg_LobbyInitialized();
        break;
    case Server::FlagMessage:
        if (command->GetCommand_2SL(Server::FlagMessage, &s1, &s2, &l1)) {
            titleFor(title, sizeof title, "Warning Flag from: ", l1, s1);
            cb->Msg_ShowFlagMessageBox(s2, title);
        }
        break;
    case Server::FriendsLimit:
        // Applies only if the command names our own id. The limit is kept both here and on the
        // connection, so the two have to be changed together.
        if (command->GetCommand_2L(Server::FriendsLimit, &l1, &l2) && isOwnId(l1)) {
            m_nFriendsLimit = uint16_t(l2);
            if (connection)
                connection->m_nGrantWord3 = uint16_t(l2);
        }
        break;
    case Server::TableLimit:
        if (command->GetCommand_L(Server::TableLimit, &l1)) {
            // Minutes beyond what 32 bits of seconds hold would wrap into a
            // short limit and time tables out almost at once.
            if (l1 > UINT32_MAX / 60)
                ZAN_Comm_Errorf(0, "*Warning! Table limit of %u minutes is out of range, ignored\n", l1);
            else
                m_nTableInactivityLimit = l1 * 60;
        }
        break;
    case Cmd::IdInUse:
        cb->Msg_Disconnect(nullptr, nullptr);
        break;
    case Cmd::LoginGranted:
        if (!handleLoginGrant(command, connection))
            return 0;
        break;
    case Cmd::ReconnectGranted: {
        // The engine hands the lost slot over; once this slot is logged in
        // the connection is back, and the box saying it is being made must
        // not stay up over the pages (nothing else takes it down on a
        // friends connection).
        const int result = ZAN_Comm_Api::HandleCommand(packet, command, connection);
        if (connection && State::isLoggedIn(connection->m_nState))
            cb->RemoveConnectingDialog();
        return result;
    }
    case Cmd::StartLobby:
        if (command->GetCommand_LW(Cmd::StartLobby, &l1, &w1) && isOwnId(l1)) {
            // The value becomes the slot's state; only a logged-in state may,
            // or the slot's bookkeeping would no longer match its socket.
            const int32_t state = int32_t(w1);
            if (connection && State::isLoggedIn(state)) {
                connection->m_nState = state;
                cb->Msg_StartLobby();
            } else {
                ZAN_Comm_Errorf(0, "*Warning! Start lobby with state %d refused\n", state);
            }
        }
        // Runs even if the command was unreadable, meant for another id or refused, so that the
        // connecting box never outlasts the answer.
        cb->RemoveConnectingDialog();
        break;
    case Cmd::Disconnect:
        // Either text may be missing; the window gets null for it.
        if (!command->GetCommand_2S(Cmd::Disconnect, &s1, &s2)) {
            s2 = nullptr;
            if (!command->GetCommand_S(Cmd::Disconnect, &s1))
                s1 = nullptr;
        }
        cb->Msg_Disconnect(s1, s2);
        break;
    case Cmd::PingAnswer:
        if (command->GetCommand_S2L(Cmd::PingAnswer, &s1, &l1, &l2)) {
            titleFor(title, sizeof title, "Ping Info for: ", l1, s1);
            std::snprintf(message, sizeof message, "Ping = %d", int(l2));
            cb->Msg_ShowMessageBox(message, title);
        }
        break;
    case Server::Status:
        if (command->GetCommand_LW(Server::Status, &l1, &w1)) {
            // Our own status is also remembered here; the window is told about every id, ours
            // included.
            if (isOwnId(l1))
                m_nMyOnlineStatus = w1;
            cb->Rcv_FriendStatus(l1, w1, 0);
        }
        break;
    case Server::User:
        // The entry date is that of the packet, or 0 when the command came without one.
        if (command->GetCommand_S2L3W(Server::User, &s1, &l1, &l2, &w1, &w2, &w3))
            cb->UserEnter(l1, s1, nullptr, 0, l2, w1, w2, w3, ZAN_ModerationNode::Watching, 0, 1,
                          long(packet ? packet->m_nDate : 0));
        break;
    case Server::FriendsServerRestarted: {
        // The friends server forgot who we watch: every live connection is
        // announced again, right after the window has heard of the restart.
        // They are put together only then, so that a request the window
        // sends while it is told cannot take the shared packet from under
        // them.
        cb->Rcv_FriendResetServer();
        if (startBatch(m_pSendPacket, Req::Reannounce)) {
            for (int i = 0; i < m_nNumConnections; ++i) {
                const ZAN_Conn& c = m_pConnections[i];
                // Each announcement stands alone: one that could not be
                // built holds none of the others back.
                if (c.m_nState == State::UpstreamLost || State::masked(c.m_nState) > State::LostLoggedIn)
                    addToBatch(m_pSendPacket, Req::Reannounce, &ZAN_Cmd::SetCommand_L, c.m_nPeerId);
            }
            // With no connection to announce there is nothing to send, but the shared packet was
            // already started and has to be reset for its next user.
            if (m_pSendPacket->HasCommands())
                sendBatch(m_pSendPacket, Req::Reannounce, true);
            else
                m_pSendPacket->Reset();
        }
        break;
    }
    case Server::Blockers: {
        // Staff, and rooms whose game parameters contain "-noblock" anywhere in the text, ignore
        // the list. The stored blockers then stay as they were, and the engine still gets the
        // command.
        if ((m_nCurrentPermissions & ZAN_Permit::Staff) || (m_pGameParm && std::strstr(m_pGameParm, "-noblock")))
            break;
        uint16_t n = 0;
        uint32_t* ids = nullptr;
        if (command->GetCommand_AL(Server::Blockers, &n, &ids)) {
            // An empty list is valid: it clears the stored blockers, and the window is told all
            // the same.
            Set_Blockers(n, ids);
            cb->Rcv_NewBlockingMessage();
        }
        break;
    }
    case Server::FriendCount:
        if (command->GetCommand_L(Server::FriendCount, &l1))
            m_nFriendCount = l1;
        break;
    default:
        break;
    }
    return ZAN_Comm_Api::HandleCommand(packet, command, connection);
}

// --------------------------------------------------------------- connections

int ZAN_ClientComm::HandleNewUpstream(ZAN_Conn* connection)
{
    // Sends the login before the engine does its own work for the new connection. The slot's
    // replaced mark is removed first, or each command on the new connection would be reported to
    // the window as a disconnect.
    if (connection) {
        if (connection->m_nSlot < kMaxConnections)
            m_abReplaced[connection->m_nSlot] = false;
        connection->m_nHelloWord = m_nMachineIdFold;
        // If this connection takes the place of an older one, the signature received there goes
        // into the login; otherwise 0 is sent.
        const ZAN_Conn* older = IsReconnect(connection);
        Login(m_pMyNick, m_pPassword, m_aMachineId, m_nMachineIdFold,
              m_nUpstreamServerId, connection, older ? older->m_nReceivedSignature : 0);
    }
    return ZAN_Comm_Api::HandleNewUpstream(connection);
}

int ZAN_ClientComm::HandleConnectionLost(ZAN_Conn* connection, int gap, int limit)
{
    // If another upstream connection is already logged in, the lost one is marked as replaced and
    // closed without troubling the member. Otherwise the connecting box goes up. The mark is set
    // before Reset(), while the connection still holds its slot number. The engine is told in both
    // cases.
    if (connection && connection->m_bUpstream) {
        ZAN_Conn* other = FindUpstreamConn(connection->m_nSlot);
        if (other && State::isLoggedIn(other->m_nState)) {
            if (connection->m_nSlot < kMaxConnections)
                m_abReplaced[connection->m_nSlot] = true;
            connection->CloseConnection(true);
            connection->Reset();
        } else if (m_pClientCallback) {
            m_pClientCallback->ShowConnectingDialog();
        }
    }
    return ZAN_Comm_Api::HandleConnectionLost(connection, gap, limit);
}

int ZAN_ClientComm::HandleConnectionClosed(ZAN_Conn* connection)
{
    return ZAN_Comm_Api::HandleConnectionClosed(connection);
}

void ZAN_ClientComm::HandleLostUpstream(ZAN_Conn* connection)
{
    if (m_pClientCallback)
        m_pClientCallback->ShowConnectingDialog();
    ZAN_Comm_Api::HandleLostUpstream(connection);
}

int ZAN_ClientComm::HandleAutoBoot(ZAN_Conn* connection, const char* text, unsigned int code)
{
    // The engine deals with the boot first and its result is kept, so the window's message cannot
    // change what is returned.
    const int result = ZAN_Comm_Api::HandleAutoBoot(connection, text, code);
    if (m_pClientCallback)
        m_pClientCallback->Msg_Disconnect(text, "Message From: Dovrane");
    return result;
}

// ------------------------------------------------------------- file transfer

// Received files land in a folder of the program's own data, never in the
// working directory: started from the desktop that is the member's home, and
// another member's delete request could then reach any file there.
const char* ZAN_ClientComm::HandleSetFilePath(bool sending, unsigned int)
{
    // Null means that no folder is imposed. For received files it means that none could be made,
    // which Do_DeleteFileFrom() turns into an error.
    if (sending)
        return nullptr;
    // The folder is worked out on first use and then reused. A failure stores nothing, so the next
    // call tries again.
    if (!m_szTransferDirectory[0]) {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (data.isEmpty())
            return nullptr;
        const QString folder = data + QStringLiteral("/Transfers/");
        const QByteArray path = QFile::encodeName(folder);
        // A path exactly as long as the buffer is refused too, as the terminator needs one more
        // byte; the copy below includes it.
        if (path.size() >= int(sizeof m_szTransferDirectory) || !QDir().mkpath(folder)) {
            ZAN_Comm_Errorf(0, "***Error!!! No folder for received files at %s\n", path.constData());
            return nullptr;
        }
        std::memcpy(m_szTransferDirectory, path.constData(), size_t(path.size()) + 1);
    }
    return m_szTransferDirectory;
}

char* ZAN_ClientComm::HandleGetFileDescription(unsigned int, const char*)
{
    return nullptr;
}

// Texts handed out through the file hooks are malloc'ed, as every owned
// text of the engine is.
void ZAN_ClientComm::HandleFreeMemory(unsigned int, char* memory)
{
    std::free(memory);
}

char* ZAN_ClientComm::HandleGetLocalFilename(unsigned int, const char*, const char*, long long)
{
    return nullptr;
}

void ZAN_ClientComm::Initialize_GetDirectory(unsigned int, unsigned int, const char*)
{
}

int ZAN_ClientComm::HandleFileTransferPiece(_Transfer_File* transfer)
{
    return ZAN_Comm_Api::HandleFileTransferPiece(transfer);
}

void ZAN_ClientComm::Process_GetDirectoryEntry(unsigned int requestId, unsigned int to, int index, const char* path,
                                               const char* name, long long time)
{
    ZAN_Comm_Api::Process_GetDirectoryEntry(requestId, to, index, path, name, time);
}

int ZAN_ClientComm::HandleFileTransferError(_Transfer_File* transfer)
{
    // The engine handles the error first, and the transfer must still be valid afterwards, as its
    // fields are read below.
    const int result = ZAN_Comm_Api::HandleFileTransferError(transfer);
    if (transfer && m_pClientCallback) {
        if (transfer->dialog) {
            // The window may have closed the dialog already, so the stored pointer is used only
            // after the callback confirms it. It is then cleared so that nobody closes it twice.
            if (ZAN_TransferFileDlgCallback* dialog = m_pClientCallback->VerifyTransferFileDlg(transfer->dialog))
                dialog->Close();
            transfer->dialog = nullptr;
        }
        // The direction travels in the top bit of the id: request 5 is reported as 0x80000005 when
        // direction is set and as 5 when it is not. Request ids must stay below 0x80000000 for
        // this to be readable.
        m_pClientCallback->Msg_FileTransferError((uint32_t(transfer->direction ? 1 : 0) << 31) | transfer->requestId,
                                                 transfer->localPath);
    }
    return result;
}

int ZAN_ClientComm::HandleFileTransferComplete(_Transfer_File* transfer)
{
    const int result = ZAN_Comm_Api::HandleFileTransferComplete(transfer);
    if (transfer && m_pClientCallback) {
        m_pClientCallback->Msg_FileTransferComplete(transfer->peerId, transfer->localPath);
        // A transfer with a request id is reported to whoever asked for it. One without has no
        // request to answer, so the server is told that it is done.
        if (transfer->requestId) {
            m_pClientCallback->OnFileXferComplete(transfer->requestId, transfer->peerId, 0, transfer->direction,
                                                  transfer->publicName,
                                                  transfer->direction ? transfer->text1 : transfer->localPath,
                                                  transfer->text2, (long long)transfer->size);
        } else {
            sendRequest(Req::TransferDone, 0, &ZAN_Cmd::SetSimpleCommand);
        }
    }
    return result;
}

// Deletes one file in the transfer folder. The result is 0, the NoDirectory code or an errno
// value, and it is both returned and sent to the requester. A requester of 0 gets no answer.
int ZAN_ClientComm::Do_DeleteFileFrom(unsigned int requestId, unsigned int requester, const char* name)
{
    int result = 0;
    const char* base = HandleSetFilePath(false, requestId);
    if (!base) {
        result = int(ZAN_TransferCode::NoDirectory);
    } else if (!FileTransfer::IsPlainFileName(name)) {
        // The name comes from another member: it may only name a file right
        // in the transfer directory.
        ZAN_Comm_Errorf(0, "*Warning! Refused to delete \"%s\" for 0x%x\n", name ? name : "", requester);
        result = EACCES;
    } else {
        const size_t baseLength = std::strlen(base);
        const bool slash = baseLength && base[baseLength - 1] == '/';
        // Room is kept for a slash even if the folder already ends in one. For "/d/Transfers/" and
        // "a.txt" that is 13 + 1 + 5 + 1 = 20 bytes, of which 19 are used.
        const size_t size = baseLength + 1 + std::strlen(name) + 1;
        char* path = new (std::nothrow) char[size];
        if (!path) {
            result = ENOMEM;
        } else {
            std::snprintf(path, size, "%s%s%s", base, slash ? "" : "/", name);
            // errno is read at once, before delete[] or any other call could change it.
            result = std::remove(path) == 0 ? 0 : errno;
            delete[] path;
        }
    }
    if (requester)
        Snd_TransferResponse(requestId, requester, uint32_t(result), 2, name);
    return result;
}
