/*
 * Each override passes its own name and its arguments, in the order of the parameter list, to the
 * inherited note(), so a recorded line can be checked against the callback's signature. The
 * reports return nothing and change nothing else here. Get_PlayerNickFromId is the one call that
 * also gives data back: it notes the question and then looks the id up in a table that the test
 * fills beforehand. A test drives the role, then compares the recorded lines with those it
 * expects.
 */
#pragma once

// A friends window that writes down every report it is given, one line per
// call: "Name(arg,arg,...)", numbers in decimal, a null text as "null".

#include "clientcallrecorder.h"

#include <QByteArray>
#include <QHash>

class RecordingFriendsWindow final : public ClientCallRecorder<CompactCallFormat, ZAN_FriendsCallback>
{
public:
    // Nicks Get_PlayerNickFromId answers; an id missing here answers null.
    QHash<uint32_t, QByteArray> nicks;

    // ZAN_FriendsCallback
    char* Get_PlayerNickFromId(uint32_t userId) override
    {
        // Noted before the lookup, so a question about an unknown id leaves a line too.
        note("Get_PlayerNickFromId", userId);
        auto it = nicks.find(userId);
        // The pointer leads into the QByteArray held by the table, so it stays good until that
        // entry is changed or removed. An empty nick answers "", which differs from the null of an
        // unknown id.
        return it == nicks.end() ? nullptr : it->data();
    }
    void Rcv_Chat2Convo(uint32_t value1, uint32_t value2, char* nick, uint32_t value3, uint16_t w1,
                        uint16_t w2) override
    {
        note("Rcv_Chat2Convo", value1, value2, nick, value3, w1, w2);
    }
    void Rcv_FriendGrantTalk2(uint32_t userId, char* nick, uint16_t status, uint16_t sortOrder,
                              uint16_t iconNumber) override
    {
        note("Rcv_FriendGrantTalk2", userId, nick, status, sortOrder, iconNumber);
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
    void Rcv_FriendIgnore(uint32_t userId, char* nick, uint16_t status, uint32_t permits, uint16_t sortOrder,
                          uint16_t iconNumber) override
    {
        note("Rcv_FriendIgnore", userId, nick, status, permits, sortOrder, iconNumber);
    }
    void Rcv_FriendUnIgnore(uint32_t userId) override { note("Rcv_FriendUnIgnore", userId); }
    void Rcv_Add2Convo(uint32_t value2, uint16_t w1, uint32_t value1, char* nick, uint32_t value3, uint16_t w2,
                       uint16_t w3, long date) override
    {
        // The line follows the parameter order, so value2 and w1 come before value1.
        note("Rcv_Add2Convo", value2, w1, value1, nick, value3, w2, w3, date);
    }
    void Rcv_Friend_Chat(uint32_t destination, char kind, uint32_t senderId, char* nick, char* text,
                         uint32_t fontWord, uint16_t sortOrder, uint16_t iconNumber, long date) override
    {
        // The cast makes the char a number in the line: 'A' is written as 65. Where char is
        // signed, a byte such as 0xB0 comes out as -80.
        note("Rcv_Friend_Chat", destination, int(kind), senderId, nick, text, fontWord, sortOrder, iconNumber, date);
    }
    void Rcv_LeaveChat(uint32_t userId, uint32_t destination, uint16_t kind, long date) override
    {
        note("Rcv_LeaveChat", userId, destination, kind, date);
    }
    void Rcv_FriendGrantBroadcast(uint16_t kind, char* text) override { note("Rcv_FriendGrantBroadcast", kind, text); }
    void Rcv_UserInfoForAdd(uint32_t value1, uint32_t value2, char* nick, uint32_t value3, uint16_t w1,
                            uint16_t w2) override
    {
        note("Rcv_UserInfoForAdd", value1, value2, nick, value3, w1, w2);
    }
    void Rcv_DeleteAllFriends() override { note("Rcv_DeleteAllFriends"); }
    void Rcv_DeleteAllBlocked() override { note("Rcv_DeleteAllBlocked"); }
    void Rcv_DeleteAllIgnored() override { note("Rcv_DeleteAllIgnored"); }
    void Rcv_ChatLen(uint32_t destination, char addressType, uint32_t senderId, uint32_t length, long date) override
    {
        note("Rcv_ChatLen", destination, int(addressType), senderId, length, date);
    }
    // uint64_t is a different built-in type from one platform to another; the cast gives note()
    // the same one everywhere.
    void EverySecondTimerTick(uint64_t date) override { note("EverySecondTimerTick", qulonglong(date)); }
};
