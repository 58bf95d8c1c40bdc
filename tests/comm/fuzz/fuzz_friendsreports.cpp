// Arbitrary commands handed to the friends role: the login grant, the
// friends, blocked and ignored reports, status and conference reports and
// chat go through the role's checks to the window, which reads all it is
// given.

#include "commandfeed.h"

#include "zan_callbacks.h"
#include "zan_conn.h"
#include "zan_friendscomm.h"

namespace {

// Stands at the end of the path through the friends role: the feed cuts the input into commands,
// the role decodes and checks them, and the overrides here read through the texts and buffers they
// are handed. An overstated length or a missing terminator thus shows up as a bad read.
class ReadingFriends final : public ZAN_FriendsCallback
{
public:
    // Volatile, so the compiler must carry out the additions and can't drop the reads in touch as
    // unused.
    volatile size_t sink = 0;

    void UserEnter(uint32_t, char* nick, char* data, int dataLength, uint32_t, uint16_t, uint16_t, uint16_t, short,
                   uint32_t, int, long) override
    {
        // The nick is read up to its terminator, with null counting as 0; the data is read for
        // exactly dataLength bytes, none if that is zero or negative.
        sink = sink + fuzz::touch(nick) + fuzz::touch(data, dataLength);
    }
    void Rcv_SetPlayerLevel(char* nick, uint32_t, uint32_t, uint16_t, uint16_t, uint16_t) override
    {
        sink = sink + fuzz::touch(nick);
    }
    void Rcv_Chat2Convo(uint32_t, uint32_t, char* nick, uint32_t, uint16_t, uint16_t) override
    {
        sink = sink + fuzz::touch(nick);
    }
    void Rcv_FriendGrantTalk2(uint32_t, char* nick, uint16_t, uint16_t, uint16_t) override
    {
        sink = sink + fuzz::touch(nick);
    }
    void Rcv_FriendAdd(uint32_t, char* nick, char* group, uint16_t, uint32_t, uint16_t, uint16_t) override
    {
        sink = sink + fuzz::touch(nick) + fuzz::touch(group);
    }
    void Rcv_FriendBlock(uint32_t, char* nick, uint16_t, uint32_t, uint16_t, uint16_t) override
    {
        sink = sink + fuzz::touch(nick);
    }
    void Rcv_FriendIgnore(uint32_t, char* nick, uint16_t, uint32_t, uint16_t, uint16_t) override
    {
        sink = sink + fuzz::touch(nick);
    }
    void Rcv_Add2Convo(uint32_t, uint16_t, uint32_t, char* nick, uint32_t, uint16_t, uint16_t, long) override
    {
        sink = sink + fuzz::touch(nick);
    }
    void Rcv_Friend_Chat(uint32_t, char, uint32_t, char* nick, char* text, uint32_t, uint16_t, uint16_t,
                         long) override
    {
        sink = sink + fuzz::touch(nick) + fuzz::touch(text);
    }
    void Rcv_FriendGrantBroadcast(uint16_t, char* text) override { sink = sink + fuzz::touch(text); }
    void Rcv_UserInfoForAdd(uint32_t, uint32_t, char* nick, uint32_t, uint16_t, uint16_t) override
    {
        sink = sink + fuzz::touch(nick);
    }
    void Msg_ShowMessageBox(const char* text, const char* title) override
    {
        sink = sink + fuzz::touch(text) + fuzz::touch(title);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    fuzz::CommandFeed feed(data, size);
    ReadingFriends window;
    ZAN_FriendsComm role(&window);
    // Must equal the id the feed uses: it addresses its packets to kOwnId, and a first byte with 2
    // in its low two bits makes that id the sender too.
    role.m_nMyId = fuzz::kOwnId;
    ZAN_Conn connection;
    ZAN_Packet packet;
    // next resets the packet before filling it again, so a command is good for one round only.
    while (ZAN_Cmd* command = feed.next(packet))
        role.HandleCommand(&packet, command, &connection);
    packet.Reset();
    return 0;
}
