/*
 * Turns callbacks into comparable lines by two routes. Callbacks with plain arguments hand them to
 * note(), with LobbyCallFormat as the format given to the base class, while those carrying arrays,
 * counted bytes, a connection or a transfer offer build their line by hand and append it to the
 * inherited `calls`. A test sets the answer fields before driving the role and reads `calls` and
 * the two counters afterwards. Callbacks that return something note the call first, so the
 * question is on record whatever the answer is. The recorder also takes part in memory ownership:
 * it frees the offer it is given and the memory passed back to it.
 */
#pragma once

// A lobby window that only takes notes: every callback operation the lobby
// role calls is written down as one line, "Name(arg, arg, ...)", with texts
// in double quotes, null texts as null and arrays in brackets, so a test can
// compare the calls, their order and their arguments at once.

#include "clientcallrecorder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <type_traits>

// "Name(a, b)": texts quoted, a null text as null, a char as a signed number.
struct LobbyCallFormat
{
    // The same two characters that ids() and Rcv_OnDatabaseCalled join their items with, so lists
    // and argument rows read alike.
    static constexpr const char* separator = ", ";
    // Null and empty stay distinct: a null pointer gives the bare word null, an empty text gives a
    // pair of quotes. The text must end in a zero, since no length is passed.
    static QString arg(const char* text) { return text ? '"' + QString::fromUtf8(text) + '"' : QStringLiteral("null"); }
    static QString arg(char* text) { return arg(static_cast<const char*>(text)); }
    // Plain char is signed on some platforms and unsigned on others. Going through signed char
    // makes the byte 0xFF come out as -1 on both, so expected lines need no platform variants.
    static QString arg(char c) { return QString::number(int(static_cast<signed char>(c))); }
    // bool also counts as an integral type, but a non-template overload wins over the template on
    // an equal match, so flags read true or false instead of 1 or 0.
    static QString arg(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
    // Takes the remaining integer widths and keeps pointers out. Types narrower than int are
    // promoted by value inside QString::number, so a uint16_t holding 65534 is written 65534,
    // while a short with the same bits is written -2.
    template <class T, class = std::enable_if_t<std::is_integral<T>::value>>
    static QString arg(T value) { return QString::number(value); }
};

// The public fields below are the knobs and meters for a test. Nothing here resets them, so a test
// that reuses one recorder for several steps has to set them back itself.
class LobbyRecorder final : public ClientCallRecorder<LobbyCallFormat, ZAN_LobbyCallback>
{
public:
    // Answers the role asks for.
    bool moderatedChatAllowed = true;
    // Off by default, so a test of a permitted move has to switch it on before the role asks
    // through CanIMoveModeratedNode.
    bool mayMoveNode = false;
    // Stays the test's property: the recorder neither copies nor frees it, so it must remain valid
    // for as long as the role may use the pointer.
    const char* transferPath = nullptr; // what OnSetFileTransferPath gives
    // Meant to be held against memoryBack: after one description is handed out and returned, both
    // stand at 1.
    int descriptionsOut = 0;            // handed out by OnGetDescription
    // Goes up for every OnFreeMemory call, even one with a null pointer, so it counts calls and
    // not blocks.
    int memoryBack = 0;                 // given back through OnFreeMemory

    // Writes {99, 100} with count 2 as [99, 100].
    static QString ids(int count, const uint32_t* list)
    {
        QStringList items;
        // A null list ends the loop at once, giving [] whatever the count says. The callers write
        // the count as its own argument, so a count of 2 with no list still shows up in the line.
        for (int i = 0; i < count && list; ++i)
            items << QString::number(list[i]);
        return '[' + items.join(", ") + ']';
    }
    // Hex of exactly `length` bytes, so zeros inside the data survive: the three bytes a, 0, b
    // give b'610062'. A valid pointer with length 0 gives b'', which differs from the null written
    // for a missing pointer.
    static QString bytes(const char* data, int length)
    {
        // QByteArray takes a negative length as a request to measure up to the first zero, so a
        // length of -1 is not written as empty data.
        return data ? "b'" + QByteArray(data, length).toHex() + "'" : QStringLiteral("null");
    }

    // The client half as the lobby tests read it: the data as bytes, the date as it came.
    void UserEnter(uint32_t userId, char* nick, char* data, int dataLength, uint32_t permits, uint16_t sortOrder,
                   uint16_t iconNumber, uint16_t onlineStatus, short moderationNode, uint32_t extra, int source,
                   long date) override
    {
        // Built by hand because `data` is a counted block, which arg(char*) would read as a text
        // up to its first zero. QString::arg reads %10 to %12 as two-digit markers, so they do not
        // clash with %1.
        calls << QStringLiteral("UserEnter(%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12)")
                     .arg(userId).arg(arg(nick)).arg(bytes(data, dataLength)).arg(dataLength).arg(permits)
                     .arg(sortOrder).arg(iconNumber).arg(onlineStatus).arg(moderationNode).arg(extra).arg(source)
                     .arg(date);
    }

    // ZAN_LobbyCallback
    void UserExit(uint32_t userId, char* nick, long date) override { note("UserExit", userId, nick, date); }
    void NewMenuItem(char* text) override { note("NewMenuItem", text); }
    void NewMenu2Item(char* text) override { note("NewMenu2Item", text); }
    void Rcv_AddNewChat(uint32_t senderId, char* nick, char* text, uint32_t fontWord, uint16_t iconNumber,
                        long date) override
    {
        note("Rcv_AddNewChat", senderId, nick, text, fontWord, iconNumber, date);
    }
    void Rcv_SetPlayerRating(uint32_t userId, uint32_t r1, uint32_t r2, uint32_t r3, uint32_t r4, uint32_t r5,
                             uint32_t r6, long r7) override
    {
        note("Rcv_SetPlayerRating", userId, r1, r2, r3, r4, r5, r6, r7);
    }
    void Rcv_SetPlayerRanking(uint32_t userId, uint32_t ranking) override
    {
        note("Rcv_SetPlayerRanking", userId, ranking);
    }
    void Rcv_SitAtTable(uint32_t userId, uint16_t table, uint16_t seat) override
    {
        note("Rcv_SitAtTable", userId, table, seat);
    }
    void Rcv_ThumbsUpAtTable(uint32_t userId, uint16_t table, uint16_t seat) override
    {
        note("Rcv_ThumbsUpAtTable", userId, table, seat);
    }
    // The seat is a char here but a uint16_t in Rcv_SitAtTable, so the same -1 is written -1 in
    // this line and 65535 in that one.
    void Rcv_StartGameAtTable(uint32_t userId, uint16_t table, char seat) override
    {
        note("Rcv_StartGameAtTable", userId, table, seat);
    }
    void Rcv_UnsitAtTable(uint32_t userId, uint16_t table) override { note("Rcv_UnsitAtTable", userId, table); }
    void Rcv_GameMsg(uint16_t table, int fromUserId, int messageId, int value, char* data, int length) override
    {
        // The length follows the bytes as an argument of its own, so a wrong length is visible
        // even when the data is null.
        calls << QStringLiteral("Rcv_GameMsg(%1, %2, %3, %4, %5, %6)")
                     .arg(table).arg(fromUserId).arg(messageId).arg(value).arg(bytes(data, length)).arg(length);
    }
    void Rcv_OptionsChanged(int value, uint16_t table, int option1, int option2) override
    {
        note("Rcv_OptionsChanged", value, table, option1, option2);
    }
    void Rcv_PlayerTableBoot(uint32_t fromUserId, uint16_t table, char seat, int flag1, int flag2) override
    {
        note("Rcv_PlayerTableBoot", fromUserId, table, seat, flag1, flag2);
    }
    // Carries two counted arrays: `count` belongs to userIds and `length` to data. The line keeps
    // the parameter order, which puts the count before its list and the length before its bytes.
    void Rcv_RestoreMatch(uint16_t table, int count, uint32_t* userIds, int value1, int length, char* data,
                          int value2) override
    {
        calls << QStringLiteral("Rcv_RestoreMatch(%1, %2, %3, %4, %5, %6, %7)")
                     .arg(table).arg(count).arg(ids(count, userIds)).arg(value1).arg(length)
                     .arg(bytes(data, length)).arg(value2);
    }
    void Rcv_MatchQuery(uint16_t table, uint32_t value, int count, uint32_t* userIds) override
    {
        calls << QStringLiteral("Rcv_MatchQuery(%1, %2, %3, %4)").arg(table).arg(value).arg(count)
                     .arg(ids(count, userIds));
    }
    void Rcv_Add_New_Table_Chat(uint16_t table, uint32_t senderId, char* nick, char* text, uint32_t fontWord,
                                uint16_t iconNumber, long date) override
    {
        note("Rcv_Add_New_Table_Chat", table, senderId, nick, text, fontWord, iconNumber, date);
    }
    void Rcv_Add_New_Table_Sound(uint16_t table, uint32_t senderId, char* nick, char* label, uint32_t key,
                                 uint16_t iconNumber, long date) override
    {
        note("Rcv_Add_New_Table_Sound", table, senderId, nick, label, key, iconNumber, date);
    }
    // `node` is signed, so -2 is written -2 here, not the 65534 that the same 16 bits give as an
    // unsigned field.
    void Rcv_MoveTreeNode(uint32_t userId, short node, int value) override
    {
        note("Rcv_MoveTreeNode", userId, node, value);
    }
    void Rcv_FriendAdd(uint32_t userId, char* nick, char* group, uint16_t status, uint32_t permits,
                       uint16_t sortOrder, uint16_t iconNumber) override
    {
        note("Rcv_FriendAdd", userId, nick, group, status, permits, sortOrder, iconNumber);
    }
    void Rcv_FriendRemove(uint32_t userId) override { note("Rcv_FriendRemove", userId); }
    void Rcv_FriendBlock(uint32_t userId, char* nick, uint16_t status, uint32_t permits, uint16_t sortOrder,
                         uint16_t iconNumber) override
    {
        note("Rcv_FriendBlock", userId, nick, status, permits, sortOrder, iconNumber);
    }
    void Rcv_FriendUnBlock(uint32_t userId) override { note("Rcv_FriendUnBlock", userId); }
    void Rcv_FriendIgnoreOrUnignore(uint32_t userId, int ignored) override
    {
        note("Rcv_FriendIgnoreOrUnignore", userId, ignored);
    }
    void Rcv_SetLobbyType(uint32_t lobbyType) override { note("Rcv_SetLobbyType", lobbyType); }
    void Rcv_ReportScore(uint16_t table, char* text) override { note("Rcv_ReportScore", table, text); }
    void Rcv_SetChair(uint16_t table, int value1, int value2) override { note("Rcv_SetChair", table, value1, value2); }
    void Rcv_ChatLen(uint32_t table, char addressType, uint32_t senderId, uint32_t length, long date) override
    {
        note("Rcv_ChatLen", table, addressType, senderId, length, date);
    }
    void EverySecondTimerTick(uint64_t date) override { note("EverySecondTimerTick", date); }
    void Rcv_PlayerMovedAtTable(uint16_t table, uint32_t value1, int value2, uint32_t value3, int value4) override
    {
        note("Rcv_PlayerMovedAtTable", table, value1, value2, value3, value4);
    }
    void Rcv_HereAreRandomNumbers(uint32_t value1, uint32_t value2, uint16_t count, uint32_t* numbers,
                                  uint32_t value3) override
    {
        calls << QStringLiteral("Rcv_HereAreRandomNumbers(%1, %2, %3, %4, %5)").arg(value1).arg(value2).arg(count)
                     .arg(ids(count, numbers)).arg(value3);
    }
    // The parameters arrive with value2 first and value1 third, and the line follows that order,
    // not the numbers in the names.
    void Rcv_OnDatabaseCalled(uint32_t value2, char* text, int value1, int count, char** rows) override
    {
        QStringList items;
        // Rows go through arg() one by one, so a single null row is kept in place: {"a", null}
        // with count 2 becomes ["a", null]. A null `rows` gives empty brackets.
        for (int i = 0; i < count && rows; ++i)
            items << arg(rows[i]);
        calls << QStringLiteral("Rcv_OnDatabaseCalled(%1, %2, %3, %4, [%5])").arg(value2).arg(arg(text)).arg(value1)
                     .arg(count).arg(items.join(", "));
    }
    bool IsMyModeratedChatAllowed() override
    {
        note("IsMyModeratedChatAllowed");
        return moderatedChatAllowed;
    }
    void CheckForTableTimeouts() override { note("CheckForTableTimeouts"); }
    bool CanIMoveModeratedNode(uint32_t userId, int node, uint32_t ownId) override
    {
        note("CanIMoveModeratedNode", userId, node, ownId);
        return mayMoveNode;
    }
    void Rcv_TableGag(uint32_t table, uint16_t gagged) override { note("Rcv_TableGag", table, gagged); }
    // `offer` must not be null. The line puts value2 before value1, so expected texts have to
    // follow this order.
    void Msg_RequestFileTransfer(RequestFileTransferStruct* offer) override
    {
        // The offer is ours now: note it whole, then free it as the window does.
        calls << QStringLiteral("Msg_RequestFileTransfer(%1, %2, %3, %4, %5, %6, %7)")
                     .arg(arg(offer->fileName)).arg(offer->value2).arg(offer->value1).arg(arg(offer->description))
                     .arg(offer->connection ? QStringLiteral("conn") : QStringLiteral("null")).arg(offer->value64)
                     .arg(offer->value3);
        // The texts must come from new[] and the struct from new, to match these deletes. They go
        // before the struct, which holds the only pointers used to reach them, and after the line
        // above has copied their contents. The connection is left alone.
        delete[] offer->fileName;
        delete[] offer->description;
        delete offer;
    }
    void Rcv_SendFileToOthers(uint32_t value1, uint32_t value2, char* name1, char* name2, char* name3,
                              uint32_t value3, ZAN_Conn* connection) override
    {
        // The connection is written only as conn or null, because its address would change from
        // run to run and break the comparison.
        calls << QStringLiteral("Rcv_SendFileToOthers(%1, %2, %3, %4, %5, %6, %7)").arg(value1).arg(value2)
                     .arg(arg(name1)).arg(arg(name2)).arg(arg(name3)).arg(value3)
                     .arg(connection ? QStringLiteral("conn") : QStringLiteral("null"));
    }
    void Rcv_GetDirectory(uint32_t a, uint32_t b, const char* c) override { note("Rcv_GetDirectory", a, b, c); }
    void Rcv_SendFileTo(uint32_t a, uint32_t b, const char* c, int d) override { note("Rcv_SendFileTo", a, b, c, d); }
    void Rcv_DeleteFileFrom(uint32_t a, uint32_t b, const char* c) override { note("Rcv_DeleteFileFrom", a, b, c); }
    char* OnSetFileTransferPath(int requestId) override
    {
        note("OnSetFileTransferPath", requestId);
        // The cast only fits the callback's signature. With the default null the role gets no
        // path, and this text is not counted in descriptionsOut.
        return const_cast<char*>(transferPath);
    }
    char* OnGetDescription(int requestId, const char* fileName) override
    {
        note("OnGetDescription", requestId, fileName);
        ++descriptionsOut;
        // Allocated with new[] to match the delete[] in OnFreeMemory. "about" takes 6 of the 8
        // bytes with its ending zero, so a replacement text may have at most 7 characters.
        char* text = new char[8];
        std::strcpy(text, "about");
        return text;
    }
    char* OnGetLocalFilename(int requestId, const char* name, const char* text, long long size, int value) override
    {
        note("OnGetLocalFilename", requestId, name, text, size, value);
        // Always answers with no name, so nothing is allocated here and neither counter moves.
        return nullptr;
    }
    void OnGetDirectory(int requestId, const char* text, int value, const char* name, const char* description,
                        long long size) override
    {
        note("OnGetDirectory", requestId, text, value, name, description, size);
    }
    void OnFileTransferComplete(int a, int b, int c, int d, const char* e, const char* f, const char* g,
                                long long h) override
    {
        note("OnFileTransferComplete", a, b, c, d, e, f, g, h);
    }
    // Accepts only memory made with new char[], such as the text from OnGetDescription. The line
    // leaves the pointer out, as its value differs between runs.
    void OnFreeMemory(int requestId, void* memory) override
    {
        note("OnFreeMemory", requestId);
        ++memoryBack;
        // The cast back to char* is needed because deleting through a void pointer is undefined. A
        // null pointer is harmless to delete[].
        delete[] static_cast<char*>(memory);
    }
};
