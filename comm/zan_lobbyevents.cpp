// The lobby server's events: each is read by its signature, checked where
// the window would use one of its numbers as an index, reported to the lobby
// window, and handed on down the chain.

#include "zan_lobbycomm.h"

#include "zan_callbacks.h"
#include "zan_clock.h"
#include "zan_cmd.h"
#include "zan_log.h"
#include "zan_packet.h"
#include "zan_protocol.h"

#include <cstring>
#include <new>

namespace Cmd = ZAN_EngineCmd;
namespace Server = ZAN_ServerCmd;

namespace {

// The one bit of the lobby type that is this side's own: the LobbyType case keeps it from the
// stored word and takes the other bits from the server.
constexpr uint32_t kOwnLobbyBit = 0x10;

// Returns a new[] copy that the caller owns. Null comes back both for null text and when memory
// runs out, so a null result does not tell the two apart.
char* copyText(const char* text)
{
    if (!text)
        return nullptr;
    // The count includes the terminating zero, so the memcpy below ends the copy as well.
    const size_t n = std::strlen(text) + 1;
    char* copy = new (std::nothrow) char[n];
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

// The seat of a 16-bit wire field: its low byte, signed (the sit, start and
// boot events; a watch below zero).
int seatOf(uint16_t field)
{
    // The cast to signed char makes the upper half of the byte range negative: 0x0103 gives 3,
    // 0x01FF gives -1. Without it a watcher's seat would come out as 255 and fail seatInRange.
    return static_cast<signed char>(field & 0xFF);
}

// The seat of a thumbs-up's field: its low five bits.
int thumbsUpSeatOf(uint16_t field)
{
    // The result runs from 0 to 31 and is never negative, so only the upper bound of seatInRange
    // can refuse it: 0x0045 gives 5, which is refused at a table of four.
    return field & 31;
}

} // namespace

// Takes the full 32 bits so that a wire number is tested before it is narrowed. Table 0 is
// refused, and while the room has no tables every number is. A refusal is logged here, so callers
// only have to skip their report.
bool ZAN_LobbyComm::tableInRange(uint32_t table, ZAN_Cmd* command, uint32_t sender) const
{
    // The window keeps one record per table of the room, numbered from 1.
    if (table >= 1 && table <= m_nTablesPerRoom)
        return true;
    ZAN_Comm_Errorf(0, "*** Error: Lobby command 0x%X from 0x%x names table %u of %u; dropped\n",
                    unsigned(command->m_nCommand), sender, table, m_nTablesPerRoom);
    return false;
}

// Expects the seat already taken out of its wire field by seatOf or thumbsUpSeatOf, not the raw
// field. With four seats, -4 to 4 pass and 5 or -5 are logged and refused.
bool ZAN_LobbyComm::seatInRange(int seat, ZAN_Cmd* command, uint32_t sender) const
{
    // Chair n sits at n, watchers of chair n at -n; 0 is no chair in
    // particular.
    if (seat >= -m_nSeatsPerTable && seat <= m_nSeatsPerTable)
        return true;
    ZAN_Comm_Errorf(0, "*** Error: Lobby command 0x%X from 0x%x names seat %d of %d; dropped\n",
                    unsigned(command->m_nCommand), sender, seat, m_nSeatsPerTable);
    return false;
}

// An empty list passes. With four seats a count of 4 passes and 5 is refused, which drops the
// whole event rather than shortening the list.
bool ZAN_LobbyComm::countInRange(uint32_t count, ZAN_Cmd* command, uint32_t sender) const
{
    // The players of a saved match are the players of one table.
    if (count <= uint32_t(m_nSeatsPerTable))
        return true;
    ZAN_Comm_Errorf(0, "*** Error: Lobby command 0x%X from 0x%x lists %u players for %d seats; dropped\n",
                    unsigned(command->m_nCommand), sender, count, m_nSeatsPerTable);
    return false;
}

// Called by HandleCommand for the two file commands only. On every path the command leaves the
// packet at the end, whether it was reported, was the member's own or could not be read, so the
// caller must not use it afterwards.
void ZAN_LobbyComm::handleFileOffer(ZAN_Packet* packet, ZAN_Cmd* command, ZAN_Conn* connection)
{
    ZAN_LobbyCallback* cb = m_pLobbyCallback;
    const uint32_t sender = packet->m_nSenderId;
    char *s1 = nullptr, *s2 = nullptr, *s3 = nullptr;
    uint32_t l1 = 0, l2 = 0, l3 = 0;
    uint64_t x = 0;
    if (command->m_nCommand == Cmd::OfferFile) {
        // An offer that came from this member is skipped without a message, as is one whose fields
        // do not match the signature.
        if (command->GetCommand_2S3LX(Cmd::OfferFile, &s1, &s2, &l1, &l2, &l3, &x) && !isOwnId(sender)) {
            // The strings are copied because the command they were read from is removed below,
            // while the window may hold the offer longer. Nothing here deletes the offer after
            // handing it over. If the allocation fails, the offer is dropped silently.
            auto* offer = new (std::nothrow) RequestFileTransferStruct;
            if (offer) {
                offer->fileName = copyText(s1);
                offer->value2 = l2;
                offer->value1 = l1;
                offer->description = copyText(s2);
                offer->connection = connection;
                offer->value64 = x;
                offer->value3 = l3;
                cb->Msg_RequestFileTransfer(offer);
            }
        }
    } else if (command->GetCommand_3S3L(Cmd::RequestFileNamed, &s1, &s2, &s3, &l1, &l2, &l3)) {
        // This test sits inside the branch so that the member's own request, though readable, does
        // not end up in the error message below.
        if (!isOwnId(sender))
            cb->Rcv_SendFileToOthers(l1, l2, s1, s2, s3, l3, connection);
    } else {
        ZAN_Comm_Errorf(0, "*** Error: Send request to receive file data from me from %d\n", int(sender));
    }
    // Offers are the window's business alone: the engine would take them for
    // requests to itself.
    packet->RemoveCommand(command);
}

// The lobby role looks at a command first, then the client role gets its turn. The result is the
// client role's on every path; nothing done for the window changes it.
int ZAN_LobbyComm::HandleCommand(ZAN_Packet* packet, ZAN_Cmd* command, ZAN_Conn* connection)
{
    // Past this point the handlers use the packet, the command and the callback without testing
    // them again, so this check has to stay ahead of both.
    if (!packet || !command || !m_pLobbyCallback)
        return ZAN_ClientComm::HandleCommand(packet, command, connection);
    if (command->m_nCommand == Cmd::OfferFile || command->m_nCommand == Cmd::RequestFileNamed) {
        handleFileOffer(packet, command, connection);
        // The command is no longer in the packet, so the client role gets null in its place,
        // though it still sees the packet and connection.
        return ZAN_ClientComm::HandleCommand(packet, nullptr, connection);
    }
    // The handler returns nothing, so an event dropped here for a bad table or seat is only kept
    // from the window; the client role still receives it on the next line.
    handleLobbyEvent(packet, command);
    return ZAN_ClientComm::HandleCommand(packet, command, connection);
}

// Each case reads the fields into the locals below and reports only if the signature matched. The
// range checks follow the read in the same && chain, since the numbers are not filled in before
// it. Commands without a case are ignored here.
void ZAN_LobbyComm::handleLobbyEvent(ZAN_Packet* packet, ZAN_Cmd* command)
{
    ZAN_LobbyCallback* cb = m_pLobbyCallback;
    const uint16_t number = command->m_nCommand;
    const uint32_t sender = packet->m_nSenderId;
    const long packetDate = long(packet->m_nDate);
    char *s1 = nullptr, *s2 = nullptr, *s3 = nullptr;
    char* data = nullptr;
    uint32_t size = 0;
    // The slots carry no fixed meaning: l[0] may be a user id in one case and a table in another.
    // Check the call in the case itself before reusing an index.
    uint32_t l[8] = {};
    uint16_t w[4] = {};
    uint64_t x = 0;
    uint16_t n = 0;
    uint32_t* ids = nullptr;
    char** rows = nullptr;

    switch (number) {
    case Cmd::UserExited:
        if (command->GetCommand_SL(number, &s1, &l[0]))
            cb->UserExit(l[0], s1, packetDate);
        break;
    case Cmd::UserReconnected:
        if (command->GetCommand_L(number, &l[0])) {
            // Stamped with the current date from GetZAN_CommDate, whereas an exit is reported with
            // the packet's own date.
            cb->Rcv_UserReconnected(l[0], long(GetZAN_CommDate()));
            cb->RemoveConnectingDialog();
        }
        break;
    case Server::GagNotice:
        if (command->GetCommand_SXL(number, &s1, &x, &l[0])) {
            if (s1)
                cb->Msg_ShowMessageBox(s1, l[0] ? "Gag Warning" : "Ungagged");
            // Runs even when the notice has no text, and for zero too: 60 shows "Gag Warning" and
            // calls GagFor(60), while 0 shows "Ungagged" and calls GagFor(0).
            GagFor(l[0]);
        }
        break;
    case Server::MenuLine:
        if (command->GetCommand_S(number, &s1))
            cb->NewMenuItem(s1);
        break;
    case Server::Menu2Line:
        if (command->GetCommand_S(number, &s1))
            cb->NewMenu2Item(s1);
        break;
    case Server::RandomNumbers:
        if (command->GetCommand_3LAL(number, &l[0], &l[1], &l[2], &n, &ids))
            cb->Rcv_HereAreRandomNumbers(l[0], l[1], n, ids, l[2]);
        break;
    case Cmd::DirectoryEntry:
        if (command->GetCommand_3S2LX(number, &s1, &s2, &s3, &l[0], &l[1], &x))
            cb->OnGetDirectory(int(l[0]), s1, int(l[1]), s2, s3, (long long)x);
        break;
    case Cmd::TransferResponse:
        if (command->GetCommand_S3L(number, &s1, &l[0], &l[1], &l[2]))
            cb->OnFileXferComplete(l[0], sender, int(l[1]), int(l[2]), s1, s1, nullptr, 0);
        break;
    case Server::TableGag:
        if (command->GetCommand_2L(number, &l[0], &l[1]) && tableInRange(l[0], command, sender))
            cb->Rcv_TableGag(l[0], uint16_t(l[1]));
        break;
    case Server::PlayerLevel:
        if (command->GetCommand_S2L3W(number, &s1, &l[0], &l[1], &w[0], &w[1], &w[2])) {
            // A change to this member's own level updates both permission words. If only the
            // current one were set, restoring the login permissions later would bring back the old
            // rights.
            if (isOwnId(l[0])) {
                m_nCurrentPermissions = l[1];
                m_nLoginPermissions = l[1];
                m_nMySortOrder = w[0];
                m_nMyIconNumber = w[1];
                // Losing the right to use the server asks the window to close. The level is still
                // reported below, as it is for any other member.
                if (!(l[1] & ZAN_Permit::UseServer))
                    cb->Msg_NormalCloseWindow();
            }
            cb->Rcv_SetPlayerLevel(s1, l[0], l[1], w[0], w[1], w[2]);
        }
        break;
    case Server::UserEntered:
        if (command->GetCommand_BS3L4W(number, &s1, &data, &size, &l[0], &l[1], &l[2], &w[0], &w[1], &w[2],
                                       &w[3]))
            cb->UserEnter(l[0], s1, data, int(size), l[1], w[0], w[1], w[2], short(w[3]), l[2], 0, packetDate);
        break;
    case Server::Chat:
        if (command->GetCommand_2SX2LW(number, &s1, &s2, &x, &l[0], &l[1], &w[0])) {
            if (s2)
                cb->Rcv_AddNewChat(l[0], s1, s2, l[1], w[0], long(x));
            // Outside the text test, so a chat line that was read but has no text still counts
            // here.
            PreventTimeouts();
        }
        break;
    case Server::TableChat:
        // The table is the second word, w[1]; most other table events carry it in w[0]. Lines
        // without text are dropped before the table is checked.
        if (command->GetCommand_2SX2L2W(number, &s1, &s2, &x, &l[0], &l[1], &w[0], &w[1]) && s2
            && tableInRange(w[1], command, sender))
            cb->Rcv_Add_New_Table_Chat(w[1], l[0], s1, s2, l[1], w[0], long(x));
        break;
    case Server::UserSound:
        if (command->GetCommand_2SX2L2W(number, &s1, &s2, &x, &l[0], &l[1], &w[0], &w[1]) && s2
            && tableInRange(w[1], command, sender)) {
            // The window picks the sound by its key.
            if (!UserSoundLabel(int(l[1]))) {
                // The key is a character code, not a digit: 53 is '5' and passes, while 5 has no
                // label and is dropped.
                ZAN_Comm_Errorf(0, "*** Error: Lobby command 0x%X from 0x%x names sound key %u; dropped\n",
                                unsigned(number), sender, l[1]);
                break;
            }
            cb->Rcv_Add_New_Table_Sound(w[1], l[0], s1, s2, l[1], w[0], long(x));
        }
        break;
    case Server::TableChatLength:
        // The member's own length is skipped before the table check, so it can never cause a range
        // message.
        if (command->GetCommand_3L(number, &l[0], &l[1], &l[2]) && !isOwnId(l[1])
            && tableInRange(l[0], command, sender))
            cb->Rcv_ChatLen(l[0], char(packet->m_nBroadcast), l[1], l[2], long(GetZAN_CommDate()));
        break;
    case Server::PlayerMoved:
        // The table is the low half of the first long. The mask matches the uint16_t cast in the
        // call, so the number checked is the number reported: 0x00030007 is table 7.
        if (command->GetCommand_5L(number, &l[0], &l[1], &l[2], &l[3], &l[4])
            && tableInRange(l[0] & 0xFFFF, command, sender))
            cb->Rcv_PlayerMovedAtTable(uint16_t(l[0]), l[1], int(l[2]), l[3], int(l[4]));
        break;
    case Server::Sit:
        // Checked by the seat the window reads, the field handed on as it
        // came: whatever the high byte holds, 0x00FE watches seat 2.
        if (command->GetCommand_L2W(number, &l[0], &w[0], &w[1]) && tableInRange(w[0], command, sender)
            && seatInRange(seatOf(w[1]), command, sender))
            cb->Rcv_SitAtTable(l[0], w[0], w[1]);
        break;
    case Server::ThumbsUp:
        // Likewise: 0x0023 is seat 3.
        if (command->GetCommand_L2W(number, &l[0], &w[0], &w[1]) && tableInRange(w[0], command, sender)
            && seatInRange(thumbsUpSeatOf(w[1]), command, sender))
            cb->Rcv_ThumbsUpAtTable(l[0], w[0], w[1]);
        break;
    case Server::StartGame:
        // Unlike a sit, this hands on the extracted seat instead of the raw field: 0x01FE reaches
        // the window as -2.
        if (command->GetCommand_L2W(number, &l[0], &w[0], &w[1]) && tableInRange(w[0], command, sender)
            && seatInRange(seatOf(w[1]), command, sender))
            cb->Rcv_StartGameAtTable(l[0], w[0], char(seatOf(w[1])));
        break;
    case Server::Unsit:
        if (command->GetCommand_LW(number, &l[0], &w[0]) && tableInRange(w[0], command, sender))
            cb->Rcv_UnsitAtTable(l[0], w[0]);
        break;
    case Server::Rating:
        if (command->GetCommand_8L(number, &l[0], &l[1], &l[2], &l[3], &l[4], &l[5], &l[6], &l[7]))
            cb->Rcv_SetPlayerRating(l[0], l[1], l[2], l[3], l[4], l[5], l[6], long(l[7]));
        break;
    case Server::Ranking:
        if (command->GetCommand_2L(number, &l[0], &l[1]))
            cb->Rcv_SetPlayerRanking(l[0], l[1]);
        break;
    case Server::GameMessage:
        // This signature takes the length before the data pointer, the reverse of the UserEntered
        // one. The player reported is the packet's sender, not a field of the command.
        if (command->GetCommand_B2LW(number, &size, &data, &l[0], &l[1], &w[0])
            && tableInRange(w[0], command, sender))
            cb->Rcv_GameMsg(w[0], int(sender), int(l[0]), int(l[1]), data, int(size));
        break;
    case Server::MatchQueryAnswer:
        // Every match kept for the asker, one list after the other: any
        // number of ids, which the game reads up to its buffer.
        if (command->GetCommand_LALW(number, &l[0], &n, &ids, &w[0]) && tableInRange(w[0], command, sender))
            cb->Rcv_MatchQuery(w[0], l[0], n, ids);
        break;
    case Server::SavedMatch:
        if (command->GetCommand_BAL3W(number, &size, &data, &n, &ids, &w[0], &w[1], &w[2])
            && tableInRange(w[0], command, sender) && countInRange(n, command, sender))
            cb->Rcv_RestoreMatch(w[0], n, ids, w[1], int(size), data, w[2]);
        break;
    case Server::Options:
        if (command->GetCommand_L3W(number, &l[0], &w[0], &w[1], &w[2]) && tableInRange(w[0], command, sender))
            cb->Rcv_OptionsChanged(int(l[0]), w[0], w[1], w[2]);
        break;
    case Server::TableBoot:
        // One long packs the seat and two flags, a byte each from the bottom: 0x00010003 is seat 3
        // with flags 0 and 1. The top byte is not read.
        if (command->GetCommand_LW(number, &l[0], &w[0]) && tableInRange(w[0], command, sender)
            && seatInRange(seatOf(uint16_t(l[0])), command, sender))
            cb->Rcv_PlayerTableBoot(sender, w[0], char(seatOf(uint16_t(l[0]))), int((l[0] >> 8) & 0xFF),
                                    int((l[0] >> 16) & 0xFF));
        break;
    case Server::TreeNodeMoved:
        if (command->GetCommand_2LW(number, &l[0], &l[1], &w[0]))
            cb->Rcv_MoveTreeNode(l[0], short(w[0]), int(l[1]));
        break;
    case Server::LobbyType:
        if (command->GetCommand_L(number, &l[0])) {
            // With a stored 0x10, a received 0x05 gives 0x15; with a stored 0, a received 0x15
            // gives 0x05. The window is passed the received word unchanged, so its value can
            // differ from the stored one in this bit.
            m_nLobbyType = (m_nLobbyType & kOwnLobbyBit) | (l[0] & ~kOwnLobbyBit);
            cb->Rcv_SetLobbyType(l[0]);
        }
        break;
    case Server::Score:
        if (command->GetCommand_SW(number, &s1, &w[0]) && tableInRange(w[0], command, sender))
            cb->Rcv_ReportScore(w[0], s1);
        break;
    case Server::DatabaseAnswer:
        if (command->GetCommand_SAS2L(number, &s1, &n, &rows, &l[0], &l[1]))
            cb->Rcv_OnDatabaseCalled(l[1], s1, int(l[0]), n, rows);
        break;
    case Server::Chair:
        if (command->GetCommand_2LW(number, &l[0], &l[1], &w[0]) && tableInRange(w[0], command, sender))
            cb->Rcv_SetChair(w[0], int(l[0]), int(l[1]));
        break;
    case Server::FriendAdded:
        // For the friend events l[0] is the member whose list changes and l[1] the other one.
        // Events about another member's list are left alone.
        if (command->GetCommand_2S3L3W(number, &s1, &s2, &l[0], &l[1], &l[2], &w[0], &w[1], &w[2])
            && isOwnId(l[0])) {
            cb->Rcv_FriendAdd(l[1], s1, s2, w[0], l[2], w[1], w[2]);
            PreventTimeouts();
        }
        break;
    case Server::FriendRemoved:
        if (command->GetCommand_2L(number, &l[0], &l[1]) && isOwnId(l[0])) {
            cb->Rcv_FriendRemove(l[1]);
            PreventTimeouts();
        }
        break;
    case Server::Blocked:
    case Server::Ignored:
        // Both events share one layout, but an ignore passes on just the other member's id with a
        // 1; the case below passes 0 to undo it.
        if (command->GetCommand_S3L3W(number, &s1, &l[0], &l[1], &l[2], &w[0], &w[1], &w[2]) && isOwnId(l[0])) {
            if (number == Server::Blocked)
                cb->Rcv_FriendBlock(l[1], s1, w[0], l[2], w[1], w[2]);
            else
                cb->Rcv_FriendIgnoreOrUnignore(l[1], 1);
            PreventTimeouts();
        }
        break;
    case Server::Unblocked:
    case Server::Unignored:
        if (command->GetCommand_2L(number, &l[0], &l[1]) && isOwnId(l[0])) {
            if (number == Server::Unblocked)
                cb->Rcv_FriendUnBlock(l[1]);
            else
                cb->Rcv_FriendIgnoreOrUnignore(l[1], 0);
            PreventTimeouts();
        }
        break;
    case Server::Ignorers: {
        const char* parm = Get_GameParm();
        // Staff, and members started with -noignore, keep whatever list they had, since the event
        // is not even read. The null test must come before strstr, which cannot take a null
        // string.
        if ((m_nCurrentPermissions & ZAN_Permit::Staff) || (parm && std::strstr(parm, "-noignore")))
            break;
        if (command->GetCommand_AL(number, &n, &ids)) {
            Set_Ignorers(ids, n);
            PreventTimeouts();
        }
        break;
    }
    default:
        break;
    }
}
