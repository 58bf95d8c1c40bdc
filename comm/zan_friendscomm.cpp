/*
 * Turns the friends window's actions into server commands, and the server's commands into
 * callbacks on that window. Single requests go out through sendRequest or sendAddressed, several
 * chat requests having to pass mayChat first. Conferences, list deletions and file imports instead
 * gather many commands in the shared m_pSendPacket through startBatch, addToBatch and sendBatch.
 * Incoming commands arrive in HandleCommand, which updates the user's id, rights and limits, tells
 * the window, and then hands everything but a login grant on to the base class. The requests draw
 * on the state a login grant sets.
 */
#include "zan_friendscomm.h"

#include "zan_callbacks.h"
#include "zan_cmd.h"
#include "zan_conn.h"
#include "zan_log.h"
#include "zan_protocol.h"
#include "zan_packet.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

namespace Cmd = ZAN_EngineCmd;
namespace Server = ZAN_ServerCmd;
namespace State = ZAN_ConnState;

namespace {

namespace Req = ZAN_Requests;

// Which list a delete-all names.
constexpr uint32_t kListFriends = 1;
// The list values are separate bits because the import also collects them in one mask: with
// friends and blocked deleted, the mask is 3.
constexpr uint32_t kListBlocked = 2;
constexpr uint32_t kListIgnored = 4;

constexpr const char* kCannotChat = "Cannot Chat";
constexpr const char* kNoPermission = "You do not have permissions to enable your chat.";
constexpr const char* kGagged = "You cannot chat when you have been gagged.";
constexpr const char* kOfflineOrDnd = "You cannot chat when you are offline or DND.";

// A kind byte widened as the server reads it: as a signed number.
uint16_t signExtended(char kind)
{
    // The step through signed char makes the result the same whether plain char is signed or not:
    // 5 stays 5, while 0x90 becomes 0xFF90.
    return uint16_t(int16_t(static_cast<signed char>(kind)));
}

// ------------------------------------------------------------ import file

// What a keyword line adds to the import: a delete-all of one list (its
// value ignored), a friend ("nick[, group]", counted against the friends
// limit), or a request that names one nick.
enum class ImportAction { DeleteList, AddFriend, Nick };

// One row of the import's keyword table: what a line may start with, and which request it turns
// into.
struct ImportKeyword
{
    const char* keyword;
    const ZAN_Request& request;
    // Share of a packet the command uses up, summed against kImportWeightLimit. One delete-all
    // weighs as much as four friends.
    int weight;
    ImportAction action;
    uint32_t list; // the list a delete-all names
};

// Row order does not matter, since findKeyword compares whole words: "Friend" matches neither
// "UnFriend" nor "DeleteFriends".
const ImportKeyword kImportKeywords[] = {
    {"DeleteFriends", Req::DeleteAll, 200, ImportAction::DeleteList, kListFriends},
    {"DeleteBlocked", Req::DeleteAll, 200, ImportAction::DeleteList, kListBlocked},
    {"DeleteIgnored", Req::DeleteAll, 200, ImportAction::DeleteList, kListIgnored},
    {"Friend", Req::AddFriend, 50, ImportAction::AddFriend, 0},
    {"UnFriend", Req::RemoveFriend, 50, ImportAction::Nick, 0},
    {"Blocked", Req::Block, 100, ImportAction::Nick, 0},
    {"UnBlock", Req::UnBlock, 100, ImportAction::Nick, 0},
    {"Ignored", Req::Ignore, 100, ImportAction::Nick, 0},
    {"UnIgnore", Req::UnIgnore, 100, ImportAction::Nick, 0},
};

// Finds the row whose keyword equals the first length characters of text, ignoring case, or
// returns null. The text runs on past the keyword, so the lengths are compared first. White space
// counts: "friend:" is found, "Friend :" is not.
const ImportKeyword* findKeyword(const char* text, size_t length)
{
    for (const ImportKeyword& k : kImportKeywords) {
        if (std::strlen(k.keyword) != length)
            continue;
        size_t i = 0;
        while (i < length && std::tolower(static_cast<unsigned char>(text[i])) ==
                                 std::tolower(static_cast<unsigned char>(k.keyword[i])))
            ++i;
        if (i == length)
            return &k;
    }
    return nullptr;
}

// Cuts leading and trailing white space off [begin, end) in place and
// terminates the result.
char* trimmed(char* begin, char* end)
{
    // The terminator is written at end, so end must point at a writable character: a separator
    // that may be lost or the string's own terminator. Text that is all white space comes back as
    // an empty string.
    while (begin < end && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(end[-1])))
        --end;
    *end = '\0';
    return begin;
}

// End means that not one character was left to read. An empty line is still a Line.
enum class LineRead { Line, TooLong, End };

// Reads the next line without its end. A line longer than the limit is read
// to its end and reported, never split: its tail read as a line of its own
// could carry a keyword nobody wrote.
LineRead readLine(std::FILE* file, char* line, int limit)
{
    // The limit does not include the terminator, so the buffer needs limit + 1 characters.
    int n = 0;
    // Tells an empty line from the end of the file: a lone newline sets it and gives an empty
    // Line, while an immediate EOF gives End. A last line without a newline is still returned.
    bool any = false;
    bool tooLong = false;
    for (int c = std::getc(file); c != EOF; c = std::getc(file)) {
        any = true;
        if (c == '\n')
            break;
        if (n < limit)
            line[n++] = char(c);
        else
            tooLong = true;
    }
    line[n] = '\0';
    if (!any)
        return LineRead::End;
    return tooLong ? LineRead::TooLong : LineRead::Line;
}

} // namespace

// The callback is handed to the base class and also kept under its friends type, so the window's
// own methods can be called without a cast. It may be null: HandleCommand then leaves every
// command to the base class.
ZAN_FriendsComm::ZAN_FriendsComm(ZAN_FriendsCallback* callback)
    : ZAN_ClientComm(callback), m_pFriendsCallback(callback)
{
}

ZAN_FriendsComm::~ZAN_FriendsComm() = default;

// ------------------------------------------------------------ requests

bool ZAN_FriendsComm::mayChat(uint32_t needs, bool checkStatus)
{
    // The first reason found wins, in the order permission, gag, status. One shared bit between
    // the user's permissions and needs is enough, so needs of 0 always refuses.
    const char* refusal = nullptr;
    if (!(m_nCurrentPermissions & needs))
        refusal = kNoPermission;
    else if (IsGagged())
        refusal = kGagged;
    else if (checkStatus && (m_nMyOnlineStatus == Status_DoNotDisturb || m_nMyOnlineStatus == Status_AppearOffline))
        refusal = kOfflineOrDnd;
    if (!refusal)
        return true;
    // The refusal is shown to the user here, so callers just return without a message of their
    // own.
    if (m_pClientCallback)
        m_pClientCallback->Msg_ShowMessageBox(refusal, kCannotChat);
    return false;
}

void ZAN_FriendsComm::Snd_FriendsChat(uint32_t destination, char kind, uint32_t* groupList, const char* text,
                                      uint32_t fontWord)
{
    // Status is not checked for text, so a message still goes out while the user is on do not
    // disturb or appears offline.
    if (!mayChat(Req::FriendsChat.needs, false))
        return;
    // The kind travels as the packet's address type and not as a field of the command.
    // HandleCommand likewise takes the kind of an incoming chat from the packet.
    sendAddressed(Req::FriendsChat, destination, uint8_t(kind), groupList, &ZAN_Cmd::SetCommand_2SX3L2W,
                  (const char*)m_pMyNick, text, uint64_t(m_nCurrentDate), destination, m_nMyId, fontWord,
                  m_nMySortOrder, m_nMyIconNumber);
}

void ZAN_FriendsComm::Snd_Ask2Add2Convo(uint32_t conversationId, char kind, const char* nick)
{
    if (mayChat(Req::Add2Convo.needs, false))
        sendRequest(Req::Add2Convo, 0, &ZAN_Cmd::SetCommand_SLW, nick, conversationId, signExtended(kind));
}

void ZAN_FriendsComm::Snd_Ask2Talk2Id(uint32_t userId)
{
    // Asking for a talk, by id or by nick, is where status counts: a user on do not disturb or
    // appearing offline is refused.
    if (mayChat(Req::Talk2Id.needs, true))
        sendRequest(Req::Talk2Id, 0, &ZAN_Cmd::SetCommand_L, userId);
}

void ZAN_FriendsComm::Snd_Ask2Talk2Nick(const char* nick)
{
    if (mayChat(Req::Talk2Nick.needs, true))
        sendRequest(Req::Talk2Nick, 0, &ZAN_Cmd::SetCommand_S, nick);
}

void ZAN_FriendsComm::Snd_Ask2Broadcast(uint16_t kind, const char* text)
{
    // No bit allows a kind the server does not know: it is refused as
    // lacking permission.
    ZAN_Request broadcast = Req::Broadcast;
    // Works on a copy of the request, so the permission can depend on the kind while the shared
    // constant stays unchanged. The same copy goes to sendRequest, which keeps both steps on the
    // same needs.
    if (kind == ZAN_Address::Room)
        broadcast.needs = ZAN_Permit::RoomBroadcast;
    else if (kind == ZAN_Address::SubjectFriends || kind == ZAN_Address::GroupList)
        broadcast.needs = ZAN_Permit::Broadcast;
    if (mayChat(broadcast.needs, false))
        sendRequest(broadcast, 0, &ZAN_Cmd::SetCommand_SL, text, uint32_t(kind));
}

// Opens a conference from a counted list: list[0] is the number of members, list[1] the first
// member's id, and the others follow. {1, 11} is a plain talk request to 11. {2, 11, 12} sends
// Talk2Id for 11 and an Add2Convo for 12's nick. {3, 11, 12, 13} sends ConferenceStart and Talk2Id
// for 11, an Add2Convo for each of 12 and 13, then ConferenceEnd.
void ZAN_FriendsComm::Snd_StartConference(uint32_t* list)
{
    // Unlike mayChat, this refuses without a message box. The null test must stay first, because
    // list[0] is read in the same condition.
    if (!list || !(m_nCurrentPermissions & ZAN_Permit::WhereIs) || IsGagged() || list[0] == 0)
        return;
    const uint32_t count = list[0];
    const uint32_t first = list[1];
    if (count == 1) {
        Snd_Ask2Talk2Id(first);
        return;
    }
    ZAN_Packet* packet = m_pSendPacket;
    if (!startBatch(packet, Req::ConferenceStart))
        return;
    // Every invitation names the first member's id as the conversation to join, which is why
    // Talk2Id for that member is added to the packet before it.
    const auto invite = [&](const char* nick) {
        return addToBatch(packet, Req::Add2Convo, &ZAN_Cmd::SetCommand_SLW, nick, first, uint16_t(0));
    };
    bool ok;
    if (count == 2) {
        ok = addToBatch(packet, Req::Talk2Id, &ZAN_Cmd::SetCommand_L, first);
        // A two-member conference without the second member is no
        // conference at all.
        const char* nick = m_pFriendsCallback ? m_pFriendsCallback->Get_PlayerNickFromId(list[2]) : nullptr;
        if (!nick) {
            // Talk2Id for the first member is already in the shared packet and must be dropped, or
            // half a conference would remain there.
            packet->Reset();
            return;
        }
        ok = ok && invite(nick);
    } else {
        // From here on the first command that cannot be added stops the rest, and sendBatch is
        // told through ok.
        ok = addToBatch(packet, Req::ConferenceStart, &ZAN_Cmd::SetCommand_L, first)
             && addToBatch(packet, Req::Talk2Id, &ZAN_Cmd::SetCommand_L, first);
        for (uint32_t i = 2; ok && i <= count; ++i) {
            // Members the window cannot name are left out.
            const char* nick = m_pFriendsCallback ? m_pFriendsCallback->Get_PlayerNickFromId(list[i]) : nullptr;
            if (nick)
                ok = invite(nick);
        }
        ok = ok && addToBatch(packet, Req::ConferenceEnd, &ZAN_Cmd::SetSimpleCommand);
    }
    sendBatch(packet, Req::ConferenceStart, ok);
}

void ZAN_FriendsComm::Snd_Convo2Chat(uint32_t value1, uint32_t value2)
{
    sendRequest(Req::Convo2Chat, 0, &ZAN_Cmd::SetCommand_2L, value1, value2);
}

void ZAN_FriendsComm::Snd_LeaveChat(uint32_t destination, char kind)
{
    sendAddressed(Req::LeaveChat, destination, uint8_t(kind), nullptr, &ZAN_Cmd::SetCommand_2LW, m_nMyId,
                  destination, signExtended(kind));
}

void ZAN_FriendsComm::Snd_ChatBufferLen(uint32_t destination, char kind, uint32_t length)
{
    // Other kinds, such as a room, are dropped without a message.
    if (kind != ZAN_Address::One && kind != ZAN_Address::Conversation)
        return;
    sendAddressed(Req::ChatBufferLen, destination, uint8_t(kind), nullptr, &ZAN_Cmd::SetCommand_3L, destination,
                  m_nMyId, length);
}

void ZAN_FriendsComm::Snd_SetMyStatus(uint16_t status)
{
    // Online, busy, do not disturb and appear offline; invisibility is not
    // the user's to choose here.
    if (status < Status_Online || status > Status_AppearOffline)
        return;
    // The status notice goes out twice, to each of the two address types
    // the server routes status by.
    const uint8_t types[] = {ZAN_Address::Status, ZAN_Address::StatusUpstream};
    for (uint8_t type : types) {
        // If the first notice cannot be sent, the second is not tried.
        if (!sendAddressed(Req::SetMyStatus, m_nMyId, type, nullptr, &ZAN_Cmd::SetCommand_LW, m_nMyId, status))
            return;
    }
}

void ZAN_FriendsComm::Snd_RequestStatus(uint32_t userId)
{
    sendRequest(Req::RequestStatus, 0, &ZAN_Cmd::SetCommand_L, userId);
}

void ZAN_FriendsComm::Snd_RequestUserInfo(uint32_t value1, uint32_t value2)
{
    sendRequest(Req::RequestUserInfo, 0, &ZAN_Cmd::SetCommand_2L, value1, value2);
}

void ZAN_FriendsComm::Snd_AskWhereIs(const char* nick)
{
    sendRequest(Req::AskWhereIs, 0, &ZAN_Cmd::SetCommand_SL, nick, m_nMyId);
}

void ZAN_FriendsComm::Snd_Ask2AddFriend(const char* nick, const char* group)
{
    // Neither the friends limit nor a default group is applied here; the file import does both for
    // its own lines.
    sendRequest(Req::AddFriend, 0, &ZAN_Cmd::SetCommand_2S, nick, group);
}

void ZAN_FriendsComm::Snd_Ask2RemoveFriendId(uint32_t userId)
{
    sendRequest(Req::RemoveFriendId, 0, &ZAN_Cmd::SetCommand_L, userId);
}

void ZAN_FriendsComm::Snd_Ask2Block(const char* nick)
{
    sendRequest(Req::Block, 0, &ZAN_Cmd::SetCommand_S, nick);
}

void ZAN_FriendsComm::Snd_Ask2BlockId(uint32_t userId)
{
    sendRequest(Req::BlockId, 0, &ZAN_Cmd::SetCommand_L, userId);
}

void ZAN_FriendsComm::Snd_Ask2UnBlockId(uint32_t userId)
{
    sendRequest(Req::UnBlockId, 0, &ZAN_Cmd::SetCommand_L, userId);
}

void ZAN_FriendsComm::Snd_Ask2Ignore(const char* nick)
{
    sendRequest(Req::Ignore, 0, &ZAN_Cmd::SetCommand_S, nick);
}

void ZAN_FriendsComm::Snd_Ask2IgnoreId(uint32_t userId)
{
    sendRequest(Req::IgnoreId, 0, &ZAN_Cmd::SetCommand_L, userId);
}

void ZAN_FriendsComm::Snd_Ask2UnIgnoreId(uint32_t userId)
{
    sendRequest(Req::UnIgnoreId, 0, &ZAN_Cmd::SetCommand_L, userId);
}

void ZAN_FriendsComm::Snd_Ask2DeleteAllFriends()
{
    // The three delete-all requests share one command and differ only in the list bit. The
    // import's Delete lines send the same command.
    sendRequest(Req::DeleteAll, 0, &ZAN_Cmd::SetCommand_2L, m_nMyId, kListFriends);
}

void ZAN_FriendsComm::Snd_Ask2DeleteAllBlocked()
{
    sendRequest(Req::DeleteAll, 0, &ZAN_Cmd::SetCommand_2L, m_nMyId, kListBlocked);
}

void ZAN_FriendsComm::Snd_Ask2DeleteAllIgnored()
{
    sendRequest(Req::DeleteAll, 0, &ZAN_Cmd::SetCommand_2L, m_nMyId, kListIgnored);
}

// Removes the friends in a list of ids that ends with 0, so 0 cannot be an entry. The ids are
// spread over packets of kDeleteBatch removals each. An empty list still sends the batch start and
// end.
void ZAN_FriendsComm::Snd_Ask2DeleteList(uint32_t* userIds)
{
    ZAN_Packet* packet = m_pSendPacket;
    if (!userIds || !startBatch(packet, Req::BatchStart))
        return;
    // The server takes the batch start and end as brackets around every
    // packet in between, so the start goes only once.
    bool ok = addToBatch(packet, Req::BatchStart, &ZAN_Cmd::SetSimpleCommand);
    int inPacket = 0;
    for (const uint32_t* id = userIds; *id; ++id) {
        // The add comes before "&& ok" so that it runs even after an earlier one failed; swapped,
        // one failure would skip the rest of the packet.
        ok = addToBatch(packet, Req::RemoveFriendId, &ZAN_Cmd::SetCommand_L, *id) && ok;
        if (++inPacket == kDeleteBatch) {
            sendBatch(packet, Req::BatchStart, ok);
            startBatch(packet, Req::BatchStart);
            inPacket = 0;
            // The verdict belongs to one packet, so a failure in the packet just sent must not
            // count against the next.
            ok = true;
        }
    }
    // Closes the bracket opened in the first packet. When the number of ids is an exact multiple
    // of kDeleteBatch, this last packet holds nothing but the end.
    ok = addToBatch(packet, Req::BatchEnd, &ZAN_Cmd::SetSimpleCommand) && ok;
    sendBatch(packet, Req::BatchEnd, ok);
}

// Reads a friends list of "keyword: value" lines and sends them as one bracketed batch, split over
// packets by weight. ImportUnreadable is returned before any line is read, also when no batch can
// be started. Lines take effect in file order, so a delete-all belongs before the lines that fill
// the list again.
int ZAN_FriendsComm::ImportFriendsListFile(const char* path)
{
    std::FILE* file = path ? std::fopen(path, "r") : nullptr;
    if (!file)
        return ImportUnreadable;
    // A directory opens for reading here but yields no lines: it would pass
    // for an empty list and send an empty batch.
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
        std::fclose(file);
        return ImportUnreadable;
    }
    ZAN_Packet* packet = m_pSendPacket;
    if (!startBatch(packet, Req::BatchStart)) {
        std::fclose(file);
        return ImportUnreadable;
    }
    bool ok = addToBatch(packet, Req::BatchStart, &ZAN_Cmd::SetSimpleCommand);

    // A running copy: the import counts the friends it asks for without changing m_nFriendCount.
    uint32_t friendCount = m_nFriendCount;
    int weight = 0;
    uint32_t listsDeleted = 0;
    bool truncated = false;
    char line[kImportLineLimit + 1];
    int lineNumber = 0;
    for (LineRead r; (r = readLine(file, line, kImportLineLimit)) != LineRead::End;) {
        // Counts skipped and empty lines too, so that the number in the log matches the file.
        ++lineNumber;
        if (r == LineRead::TooLong) {
            ZAN_Comm_Errorf(0, "ImportFriendsListFile: line %d is longer than %d characters, skipped\n", lineNumber,
                            kImportLineLimit);
            continue;
        }
        // The first colon ends the keyword. Lines without one, or with an unknown keyword, are
        // passed over silently and can serve as remarks.
        char* colon = std::strchr(line, ':');
        if (!colon)
            continue;
        const ImportKeyword* keyword = findKeyword(line, size_t(colon - line));
        if (!keyword)
            continue;
        // Points at the line's terminator, which trimmed may overwrite without harm.
        char* end = colon + std::strlen(colon);
        bool added = false;
        switch (keyword->action) {
        case ImportAction::DeleteList:
            // Each list is deleted once per import. A second DeleteFriends further down would
            // throw out the friends added since the first. The continue goes on with the next
            // line, so no weight is added.
            if (listsDeleted & keyword->list)
                continue;
            listsDeleted |= keyword->list;
            // An emptied list gives the whole limit back. With 90 friends and a limit of 100, only
            // ten Friend lines pass; after DeleteFriends, a hundred do.
            if (keyword->list == kListFriends)
                friendCount = 0;
            added = addToBatch(packet, keyword->request, &ZAN_Cmd::SetCommand_2L, m_nMyId, keyword->list);
            break;
        case ImportAction::AddFriend: {
            // A friend over the limit is skipped but reading goes on, since later lines may block,
            // ignore or delete.
            if (friendCount >= m_nFriendsLimit) {
                truncated = true;
                continue;
            }
            // The comma must be found before trimming, which can put a terminator in its place.
            // "Friend: Bob , Pals" gives "Bob" and "Pals", and "Friend: Bob" gets the default
            // group. "Friend: Bob," gives an empty group, because the comma is there.
            char* comma = std::strchr(colon + 1, ',');
            const char* nick = trimmed(colon + 1, comma ? comma : end);
            const char* group = comma ? trimmed(comma + 1, end) : "Friend";
            ++friendCount;
            added = addToBatch(packet, keyword->request, &ZAN_Cmd::SetCommand_2S, nick, group);
            break;
        }
        case ImportAction::Nick:
            // No comma is looked for here, so one in the value stays part of the nick.
            added = addToBatch(packet, keyword->request, &ZAN_Cmd::SetCommand_S, (const char*)trimmed(colon + 1, end));
            break;
        }
        ok = added && ok;
        // Tested after the command is added, so a packet can pass the limit, though by less than
        // 200, the heaviest single weight.
        weight += keyword->weight;
        // Keeps each packet well inside what the server takes at once.
        if (weight >= kImportWeightLimit) {
            sendBatch(packet, Req::BatchStart, ok);
            startBatch(packet, Req::BatchStart);
            weight = 0;
            ok = true;
        }
    }
    std::fclose(file);
    ok = addToBatch(packet, Req::BatchEnd, &ZAN_Cmd::SetSimpleCommand) && ok;
    sendBatch(packet, Req::BatchEnd, ok);
    // Reports only whether friends were left out because of the limit; the other lines have been
    // sent in either case.
    return truncated ? ImportTruncated : ImportDone;
}

// ------------------------------------------------------------ server commands

void ZAN_FriendsComm::handleLoginGrant(ZAN_Packet* packet, ZAN_Cmd* command, ZAN_Conn* connection)
{
    char* nick = nullptr;
    char* text = nullptr;
    char* name = nullptr;
    uint32_t ownId = 0;
    uint32_t lobbyType = 0;
    uint32_t flags = 0;
    uint16_t w1 = 0;
    uint16_t w2 = 0;
    uint16_t w3 = 0;
    // A grant that cannot be parsed changes nothing, as no state is touched before this point.
    if (!command->GetCommand_3S3L3W(Cmd::LoginGranted, &nick, &text, &name, &ownId, &lobbyType, &flags, &w1, &w2, &w3))
        return;
    // Used below without a null test: HandleCommand calls this only when the window exists.
    ZAN_FriendsCallback* window = m_pFriendsCallback;
    // The friends bit is tested first, and as a bit. The two special grants after it are compared
    // as whole values, and what matches none of them is a denial.
    if (flags & ZAN_Permit::Friends) {
        // The nick is the engine's, which allocates and frees it with malloc.
        std::free(m_pMyNick);
        m_pMyNick = nick ? strdup(nick) : nullptr;
        // Id 0 would stop every poll and a server id would turn this client
        // into a server engine: neither is a user, the id the engine has stays.
        if (ownId != 0 && int32_t(ownId) >= 0)
            m_nMyId = ownId;
        else
            ZAN_Comm_Errorf(0, "***Error!!! Login grant with an impossible user id 0x%x - keeping 0x%x\n", ownId,
                            m_nMyId);
        // The login word stays as it was: a friends login grants no lobby rights.
        m_nCurrentPermissions = flags;
        m_nMySortOrder = w1;
        m_nMyIconNumber = w2;
        m_nFriendsLimit = w3;
        if (connection) {
            connection->m_nGrant = flags;
            connection->m_nLevel = w1;
            connection->m_nGrantWord2 = w2;
            connection->m_nGrantWord3 = w3;
        }
        // Cleared first, so that a grant without text does not leave the previous grant's text
        // behind.
        std::memset(m_szGrantText, 0, sizeof m_szGrantText);
        if (text)
            std::strncpy(m_szGrantText, text, kGrantTextSize);
        m_nLobbyType = lobbyType;
        // The engine never sees this grant, so the role puts the slot into
        // the logged-in state itself.
        if (connection)
            connection->m_nState = State::LoggedIn;
        Set_LobbyName(name);
        window->Set_WindowText("Orvane Friends");
    } else if (flags == ZAN_Grant::LogInAgain) {
        startFreshLogin(connection);
    } else if (flags == ZAN_Grant::LoggingOut) {
        window->Msg_Disconnect(text, "Logging Out");
        // With no permission bits left, mayChat refuses every request until a new grant arrives.
        m_nCurrentPermissions = 0;
    } else {
        const uint32_t to = packet ? packet->m_nDestination : 0;
        ZAN_Comm_Errorf(0, "Login Denied to client with id %d (0x%x).\n", int(to), unsigned(to));
        window->Msg_Disconnect(nullptr, nullptr);
        m_nCurrentPermissions = 0;
    }
}

// Handles the commands the friends window cares about. A case acts only if its fields could be
// read, and apart from the login grant every command then goes on to the base class, whether it
// was handled here or not.
int ZAN_FriendsComm::HandleCommand(ZAN_Packet* packet, ZAN_Cmd* command, ZAN_Conn* connection)
{
    if (!command || !m_pFriendsCallback)
        return ZAN_ClientComm::HandleCommand(packet, command, connection);
    ZAN_FriendsCallback* window = m_pFriendsCallback;
    const uint16_t number = command->m_nCommand;
    // The packet may be null; address type and date then count as 0.
    const uint8_t addressType = packet ? packet->m_nBroadcast : 0;
    const long packetDate = packet ? long(packet->m_nDate) : 0;

    char* s1 = nullptr;
    char* s2 = nullptr;
    uint64_t x = 0;
    uint32_t l1 = 0;
    uint32_t l2 = 0;
    uint32_t l3 = 0;
    uint16_t w1 = 0;
    uint16_t w2 = 0;
    uint16_t w3 = 0;

    switch (number) {
    case Cmd::LoginGranted:
        // The friends server's grant is this role's alone: neither the client
        // role nor the engine may act on it.
        handleLoginGrant(packet, command, connection);
        return 0;
    case Cmd::UserExited:
        // An exit is reported as status 0 with a last argument of 0, while an ordinary status
        // notice passes 1 there.
        if (command->GetCommand_SL(number, &s1, &l1))
            window->Rcv_FriendStatus(l1, 0, 0);
        break;
    case Cmd::UserReconnected:
        if (command->GetCommand_L(number, &l1))
            window->Rcv_UserReconnected(l1, long(m_nCurrentDate));
        break;
    case Server::GagNotice:
        if (command->GetCommand_SXL(number, &s1, &x, &l1))
            GagFor(l1);
        break;
    case Server::PlayerLevel:
        if (command->GetCommand_S2L3W(number, &s1, &l1, &l2, &w1, &w2, &w3)) {
            // Only a notice about this user changes the stored rights. Both permission words are
            // set here, while a friends login grant leaves m_nLoginPermissions alone.
            if (l1 == m_nMyId) {
                m_nCurrentPermissions = l2;
                m_nLoginPermissions = l2;
                m_nMySortOrder = w1;
                m_nMyIconNumber = w2;
                // Without the friends right the window has no use, so it is told to close.
                // Rcv_SetPlayerLevel still follows, as it does for any other user.
                if (!(l2 & ZAN_Permit::Friends))
                    window->Msg_ForceCloseWindow();
            }
            window->Rcv_SetPlayerLevel(s1, l1, l2, w1, w2, w3);
        }
        break;
    case Server::FriendsChat:
        if (command->GetCommand_2SX3L2W(number, &s1, &s2, &x, &l1, &l2, &l3, &w1, &w2)) {
            // Destination 0 means the room, whatever address type the packet carries.
            const char kind = l2 == 0 ? char(ZAN_Address::Room) : char(addressType);
            window->Rcv_Friend_Chat(l1, kind, l2, s1, s2, l3, w1, w2, long(int64_t(x)));
        }
        break;
    case Server::LeaveChat:
        if (command->GetCommand_2LW(number, &l1, &l2, &w1))
            window->Rcv_LeaveChat(l1, l2, w1, packetDate);
        break;
    case Server::AddedToConvo:
        if (command->GetCommand_S3L3W(number, &s1, &l1, &l2, &l3, &w1, &w2, &w3))
            window->Rcv_Add2Convo(l2, w1, l1, s1, l3, w2, w3, packetDate);
        break;
    case Server::ChatBecameConvo:
        if (command->GetCommand_S3L2W(number, &s1, &l1, &l2, &l3, &w1, &w2))
            window->Rcv_Chat2Convo(l1, l2, s1, l3, w1, w2);
        break;
    case Server::ChatLength:
        // A length notice that carries the user's own id is not shown.
        if (command->GetCommand_3L(number, &l1, &l2, &l3) && l2 != m_nMyId)
            window->Rcv_ChatLen(l1, char(addressType), l2, l3, long(m_nCurrentDate));
        break;
    case Server::FriendAdded: {
        uint32_t permits = 0;
        // In the list notices l1 is the user addressed and l2 the friend concerned. Those
        // addressed to someone else are not shown, though the base class still gets them.
        if (command->GetCommand_2S3L3W(number, &s1, &s2, &l1, &l2, &permits, &w1, &w2, &w3) && forMe(l1)) {
            window->Rcv_FriendAdd(l2, s1, s2, w1, permits, w2, w3);
            PreventTimeouts();
        }
        break;
    }
    case Server::FriendRemoved:
        if (command->GetCommand_2L(number, &l1, &l2) && forMe(l1)) {
            window->Rcv_FriendRemove(l2);
            PreventTimeouts();
        }
        break;
    case Server::Blocked:
    case Server::Ignored:
        // Both notices have the same fields, so they are read once and only the callback differs.
        if (command->GetCommand_S3L3W(number, &s1, &l1, &l2, &l3, &w1, &w2, &w3) && forMe(l1)) {
            if (number == Server::Blocked)
                window->Rcv_FriendBlock(l2, s1, w1, l3, w2, w3);
            else
                window->Rcv_FriendIgnore(l2, s1, w1, l3, w2, w3);
            PreventTimeouts();
        }
        break;
    case Server::Unblocked:
    case Server::Unignored:
        if (command->GetCommand_2L(number, &l1, &l2) && forMe(l1)) {
            if (number == Server::Unblocked)
                window->Rcv_FriendUnBlock(l2);
            else
                window->Rcv_FriendUnIgnore(l2);
            PreventTimeouts();
        }
        break;
    case Server::TalkGranted:
        if (command->GetCommand_SL3W(number, &s1, &l1, &w1, &w2, &w3))
            window->Rcv_FriendGrantTalk2(l1, s1, w1, w2, w3);
        break;
    case Server::BroadcastGranted:
        if (command->GetCommand_SL(number, &s1, &l1))
            window->Rcv_FriendGrantBroadcast(uint16_t(l1), s1);
        break;
    case Server::FriendStatus:
        if (command->GetCommand_LW(number, &l1, &w1))
            window->Rcv_FriendStatus(l1, w1, 1);
        break;
    case Server::UserInfoForAdd:
        if (command->GetCommand_S3L2W(number, &s1, &l1, &l2, &l3, &w1, &w2))
            window->Rcv_UserInfoForAdd(l1, l2, s1, l3, w1, w2);
        break;
    default:
        break;
    }
    return ZAN_ClientComm::HandleCommand(packet, command, connection);
}

void ZAN_FriendsComm::HandleEverySecondTasks()
{
    // The window gets its tick before the base class does its own work for that second, and the
    // base class runs even without a window.
    if (m_pFriendsCallback)
        m_pFriendsCallback->EverySecondTimerTick(uint64_t(m_nCurrentDate));
    ZAN_ClientComm::HandleEverySecondTasks();
}
