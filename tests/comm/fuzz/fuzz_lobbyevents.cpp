// Arbitrary commands handed to the lobby role: every event's payload (table
// data, seat bytes, option words, game messages, match records, chat) goes
// through the role's checks to the window, which reads all it is given.

#include "commandfeed.h"

#include "zan_callbacks.h"
#include "zan_conn.h"
#include "zan_lobbycomm.h"

namespace {

// Plays the window for the lobby role and reads whatever texts, buffers and arrays come out of a
// decoded command, adding the results to one sink. The harness below gives the role a room and
// permissions first, then hands it the feed's commands one by one until the input is used up.
class ReadingLobby final : public ZAN_LobbyCallback
{
public:
    // Volatile keeps the reads alive: without it the sums would be unused and could be optimised
    // away.
    volatile size_t sink = 0;

    void UserEnter(uint32_t, char* nick, char* data, int dataLength, uint32_t, uint16_t, uint16_t, uint16_t, short,
                   uint32_t, int, long) override
    {
        sink = sink + fuzz::touch(nick) + fuzz::touch(data, dataLength);
    }
    void UserExit(uint32_t, char* nick, long) override { sink = sink + fuzz::touch(nick); }
    void NewMenuItem(char* text) override { sink = sink + fuzz::touch(text); }
    void NewMenu2Item(char* text) override { sink = sink + fuzz::touch(text); }
    void Rcv_AddNewChat(uint32_t, char* nick, char* text, uint32_t, uint16_t, long) override
    {
        sink = sink + fuzz::touch(nick) + fuzz::touch(text);
    }
    void Rcv_GameMsg(uint16_t, int, int, int, char* data, int length) override
    {
        sink = sink + fuzz::touch(data, length);
    }
    void Rcv_RestoreMatch(uint16_t, int count, uint32_t* userIds, int, int length, char* data, int) override
    {
        // touch counts bytes, so the ids are read as count times 4, widened to long before the
        // multiplication: 3 ids are 12 bytes. The match data has its own length.
        sink = sink + fuzz::touch(userIds, long(count) * 4) + fuzz::touch(data, length);
    }
    void Rcv_MatchQuery(uint16_t, uint32_t, int count, uint32_t* userIds) override
    {
        sink = sink + fuzz::touch(userIds, long(count) * 4);
    }
    void Rcv_Add_New_Table_Chat(uint16_t, uint32_t, char* nick, char* text, uint32_t, uint16_t, long) override
    {
        sink = sink + fuzz::touch(nick) + fuzz::touch(text);
    }
    void Rcv_Add_New_Table_Sound(uint16_t, uint32_t, char* nick, char* label, uint32_t, uint16_t, long) override
    {
        sink = sink + fuzz::touch(nick) + fuzz::touch(label);
    }
    void Rcv_FriendAdd(uint32_t, char* nick, char* group, uint16_t, uint32_t, uint16_t, uint16_t) override
    {
        sink = sink + fuzz::touch(nick) + fuzz::touch(group);
    }
    void Rcv_FriendBlock(uint32_t, char* nick, uint16_t, uint32_t, uint16_t, uint16_t) override
    {
        sink = sink + fuzz::touch(nick);
    }
    void Rcv_ReportScore(uint16_t, char* text) override { sink = sink + fuzz::touch(text); }
    void Rcv_HereAreRandomNumbers(uint32_t, uint32_t, uint16_t count, uint32_t* numbers, uint32_t) override
    {
        sink = sink + fuzz::touch(numbers, long(count) * 4);
    }
    void Rcv_OnDatabaseCalled(uint32_t, char* text, int, int count, char** rows) override
    {
        sink = sink + fuzz::touch(text);
        // The array itself may be null, and so may a row in it, which touch counts as 0.
        for (int i = 0; rows && i < count; ++i)
            sink = sink + fuzz::touch(rows[i]);
    }
    void Rcv_SendFileToOthers(uint32_t, uint32_t, char* name1, char* name2, char* name3, uint32_t,
                              ZAN_Conn*) override
    {
        sink = sink + fuzz::touch(name1) + fuzz::touch(name2) + fuzz::touch(name3);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    // The first byte serves twice: the feed takes bits 0 to 1 for the sender and 2 to 4 for the
    // address type, and the seat count below takes bits 5 to 7. For 0xA5 that is kOther, type 1
    // and 6 seats.
    fuzz::CommandFeed feed(data, size);
    ReadingLobby window;
    ZAN_LobbyComm role(&window);
    role.m_nMyId = fuzz::kOwnId;
    // Sets the low four bits in both permission words up front, so the input needn't begin with a
    // login grant to have them.
    role.m_nCurrentPermissions = role.m_nLoginPermissions = 0x0F;
    role.Set_TablesPerRoom(20);
    // The seats per table come from the input too: the bounds follow them.
    role.Set_SeatsPerTable(size > 0 ? 1 + (data[0] >> 5) : 2);
    ZAN_Conn connection;
    ZAN_Packet packet;
    while (ZAN_Cmd* command = feed.next(packet))
        role.HandleCommand(&packet, command, &connection);
    // At the end of the input next returns null without a reset, so the last command is still in
    // the packet until here.
    packet.Reset();
    return 0;
}
