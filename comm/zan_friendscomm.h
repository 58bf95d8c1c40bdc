#pragma once

// The protocol role of the friends window: it logs in to the friends server
// itself, turns the friends server's commands (private chats and
// conferences, friends, blocked and ignored lists, status, broadcasts) into
// reports to the window, and sends the friends requests, among them three
// batches: deleting a list of friends, importing a friends-list file and
// starting a conference.

#include "zan_clientcomm.h"

#include <cstdint>

class ZAN_FriendsCallback;

class ZAN_FriendsComm : public ZAN_ClientComm
{
public:
    // Longest import-file line read; a longer one is skipped whole.
    static constexpr int kImportLineLimit = 511;
    // Ids of a delete list that share one packet.
    static constexpr int kDeleteBatch = 25;
    // Import weight at which the packet built so far is sent.
    static constexpr int kImportWeightLimit = 500;

    // Results of ImportFriendsListFile.
    enum ImportResult { ImportDone = 0, ImportUnreadable = 1, ImportTruncated = 2 };

    // `callback` is the window; it is also the client role's callback and
    // is never deleted here.
    explicit ZAN_FriendsComm(ZAN_FriendsCallback* callback);
    ~ZAN_FriendsComm() override;

    // Chats and conferences. A chat or conference is a destination id and a
    // one-byte kind, sent as the packet's address type.
    void Snd_FriendsChat(uint32_t destination, char kind, uint32_t* groupList, const char* text, uint32_t fontWord);
    void Snd_Ask2Add2Convo(uint32_t conversationId, char kind, const char* nick);
    void Snd_Ask2Talk2Id(uint32_t userId);
    void Snd_Ask2Talk2Nick(const char* nick);
    // The kind is the address type the broadcast goes by: the room, the
    // own friends or a group of them (ZAN_Address).
    void Snd_Ask2Broadcast(uint16_t kind, const char* text);
    // list: a count, then that many user ids.
    void Snd_StartConference(uint32_t* list);
    void Snd_Convo2Chat(uint32_t value1, uint32_t value2);
    void Snd_LeaveChat(uint32_t destination, char kind);
    void Snd_ChatBufferLen(uint32_t destination, char kind, uint32_t length);

    // Status and information.
    void Snd_SetMyStatus(uint16_t status);
    void Snd_RequestStatus(uint32_t userId);
    void Snd_RequestUserInfo(uint32_t value1, uint32_t value2);
    void Snd_AskWhereIs(const char* nick);

    // Friends, blocked and ignored lists.
    void Snd_Ask2AddFriend(const char* nick, const char* group);
    void Snd_Ask2RemoveFriendId(uint32_t userId);
    void Snd_Ask2Block(const char* nick);
    void Snd_Ask2BlockId(uint32_t userId);
    void Snd_Ask2UnBlockId(uint32_t userId);
    void Snd_Ask2Ignore(const char* nick);
    void Snd_Ask2IgnoreId(uint32_t userId);
    void Snd_Ask2UnIgnoreId(uint32_t userId);
    void Snd_Ask2DeleteAllFriends();
    void Snd_Ask2DeleteAllBlocked();
    void Snd_Ask2DeleteAllIgnored();
    // userIds ends with a 0 entry.
    void Snd_Ask2DeleteList(uint32_t* userIds);
    // One of ImportResult.
    int ImportFriendsListFile(const char* path);

    // Engine hooks.
    int HandleCommand(ZAN_Packet* packet, ZAN_Cmd* command, ZAN_Conn* connection) override;
    void HandleEverySecondTasks() override;

    ZAN_FriendsCallback* m_pFriendsCallback = nullptr; // not owned; the same window as the client callback

private:
    // Fails when the request is refused; chat-like refusals are reported.
    bool mayChat(uint32_t needs, bool checkStatus);

    void handleLoginGrant(ZAN_Packet* packet, ZAN_Cmd* command, ZAN_Conn* connection);
    // Friends-list events concern only the own lists.
    bool forMe(uint32_t ownerId) const { return ownerId == m_nMyId; }
};
