#pragma once

// The protocol role of the lobby window: every request the lobby window,
// the table model and the game host send to the lobby server (chat, seats,
// games, matches, moderation, friends requests carried by the lobby server,
// directory requests), and the reports of the lobby server's events to the
// window. Its own state: the idle counter, the user-sound pause, the sit
// throttle and the list of members who ignore this one.

#include "zan_clientcomm.h"

#include <cstdint>

class ZAN_LobbyCallback;

class ZAN_LobbyComm : public ZAN_ClientComm
{
public:
    // A sit request is dropped while the throttle is at this value or above.
    static constexpr uint32_t kSitThrottleBlock = 11;
    // Seconds a user sound blocks the next one.
    static constexpr int32_t kSoundPause = 2;
    // Seconds a line sent takes off the idle counter.
    static constexpr int32_t kIdleCredit = 600;
    // Chairs of the largest table the table model builds; the window narrows
    // it to its game's seats with Set_SeatsPerTable.
    static constexpr int kMaxSeatsPerTable = 4;
    // The `to` of Snd_GetDirectory and Snd_DeleteFileFrom that means the
    // server rather than one member.
    static constexpr uint32_t kToServer = kToUpstreamServer;

    // `callback` is the window; it is also the client role's callback and
    // is never deleted here.
    explicit ZAN_LobbyComm(ZAN_LobbyCallback* callback);
    ~ZAN_LobbyComm() override;

    // Entering a room invisibly takes away every right that would show the
    // member (sitting, chatting, staff tools); restoring gives back the login
    // word.
    void RestrictInvisiblePermissions();
    void RestoreOriginalPermissions();

    uint32_t* Get_Ignorers() const { return m_pIgnorers; }
    uint32_t Get_NumIgnorers() const { return m_nNumIgnorers; }
    void Set_Ignorers(const uint32_t* ids, int count);

    // Seats a table of the window's game has: seat numbers in events are
    // checked against it (watching seats are the same numbers, negative).
    int Get_SeatsPerTable() const { return m_nSeatsPerTable; }
    void Set_SeatsPerTable(int seats);

    // The labels of the user sounds, by key '0' to '9'.
    static const char* const m_UserSoundLabels[10];
    // The label sent with user sound `key` ('0' to '9'); null for any other key.
    static const char* UserSoundLabel(int key);

    // ---- chat, sounds and game traffic
    void Snd_Chat(const char* text, uint32_t fontWord);
    void Snd_TableChat(const char* text, uint32_t fontWord, uint16_t table);
    void Snd_PlayUserSound(int key, uint32_t fontWord, uint16_t table);
    void Snd_GameMessage(uint16_t table, uint32_t messageId, uint32_t value, const char* data, int length);
    void Snd_GameMessage2(uint32_t userId, uint16_t table, uint32_t messageId, uint32_t value, const char* data,
                          int length);
    void Snd_SitAtTable(uint16_t table, char seat);
    void Snd_UnsitAtTable(uint16_t table);
    void Snd_ThumbsUpAtTable(uint16_t table, char seat);
    void Snd_StartGameAtTable(uint16_t table, char seat);
    void Snd_OptionsChanged(uint32_t value, int table, int option1, uint16_t option2, int toRoom);
    void Snd_PlayerTableBoot(uint16_t table, char seat, int flag1, int flag2);
    void Snd_TableChatBufferLen(uint32_t table, uint32_t length);
    void Snd_SetChair(uint16_t table, int value1, int value2);
    void Snd_ReportScore(uint16_t table, const char* text);
    void Snd_ReportResult(uint16_t table, const char* text);
    void Snd_RequestResults();
    void Snd_MovePlayerAtTable(uint32_t value1, int value2, int value3);
    void Snd_GetNewRandomNumbers(uint16_t value1, uint16_t value2, uint32_t value3);
    void Snd_CallDatabase(uint32_t value, const char* text, short w);

    // ---- matches
    void Snd_MatchStart(uint16_t table, uint16_t count, const uint32_t* userIds, uint16_t value);
    void Snd_MatchCancelled(uint16_t table, uint16_t count, const uint32_t* userIds);
    void Snd_MatchFinished(uint16_t table, uint16_t count, const uint32_t* userIds, const uint16_t* values,
                           uint16_t value);
    void Snd_MatchComplete(uint16_t table, uint16_t count, const uint32_t* userIds, const uint16_t* values);
    void Snd_MatchSave(uint16_t table, uint16_t count, const uint32_t* userIds, int value1, int value2, int length,
                       const char* data);
    void Snd_MatchRestore(uint16_t table, uint16_t count, const uint32_t* userIds);
    void Snd_MatchQuery(uint16_t table, uint32_t value);

    // ---- moderation
    void ClearChat();
    void SetGreet(const char* text);
    void UnSetGreet();
    void SilenceRoom();
    void UnSilenceRoom();
    void TimeStamp();
    void GagUser(const char* nick, const char* text, uint32_t seconds);
    void BootUser(const char* nick, const char* text, uint32_t seconds);
    void FriendsGagUser(const char* nick, const char* text, uint32_t seconds);
    void GetIpAddy(uint32_t userId);
    void GetPing(uint32_t userId);
    void Snd_Ask2BanNick(const char* nick, const char* text);
    void Snd_Ask2SetPlayerLevel(const char* nick, int level, uint16_t value1, uint16_t value2, uint16_t value3);
    void Snd_Ask2SetEventIcon(const char* nick, uint16_t icon);
    void Snd_Ask2SetEventFlag(const char* nick, uint16_t flag);
    void Snd_Ask4EventIconCount();
    void Snd_Ask2RestoreAllIcons(int value);
    void Snd_Ask2RestoreBefore(const char* date);
    void Snd_Ask2RestoreSince(const char* date);
    void Snd_Ask2RestoreFlags();
    void Snd_Ask2Promote(const char* nick, const char* text);
    void Snd_Ask2SetWinnerType(const char* nick, const char* text);
    void Snd_GetPlayerLevel(const char* nick);
    void Snd_GetMaxFriends(const char* nick);
    void Snd_SetMaxFriends(const char* nick, uint32_t limit);
    void DovraneSpeak(const char* text, uint32_t value);
    void Snd_PlayerMessage(const char* text, int value);
    void Snd_GagTable(uint32_t table, uint32_t gagged);
    void Snd_AskWhereIs(const char* nick);
    void Snd_AskRatings(const char* nick);
    void Snd_Ask2MoveNode(uint32_t userId, int node, int value);
    void SetLobbyType(uint32_t lobbyType);

    // ---- friends requests carried by the lobby server
    void Snd_Ask2AddFriend(const char* nick, const char* group);
    void Snd_Ask2RemoveFriend(const char* nick);
    void Snd_Ask2RemoveFriendId(uint32_t userId);
    void Snd_Ask2Block(const char* nick);
    void Snd_Ask2UnBlock(const char* nick);
    void Snd_Ask2Ignore(const char* nick);
    void Snd_Ask2UnIgnore(const char* nick);

    // ---- directories
    void Snd_GetDirectory(uint32_t requestId, uint32_t to, const char* path);
    void Snd_DeleteFileFrom(uint32_t requestId, uint32_t to, const char* path);

    // ---- engine hooks
    int HandleCommand(ZAN_Packet* packet, ZAN_Cmd* command, ZAN_Conn* connection) override;
    void HandleEverySecondTasks() override;
    int HandleFileTransferError(_Transfer_File* transfer) override;
    const char* HandleSetFilePath(bool sending, unsigned int requestId) override;
    char* HandleGetFileDescription(unsigned int requestId, const char* fileName) override;
    void HandleFreeMemory(unsigned int requestId, char* memory) override;
    char* HandleGetLocalFilename(unsigned int requestId, const char* name, const char* text,
                                 long long size) override;
    void Initialize_GetDirectory(unsigned int requestId, unsigned int to, const char* subdir) override;
    void Process_GetDirectoryEntry(unsigned int requestId, unsigned int to, int value, const char* text,
                                   const char* name, long long size) override;

    int32_t m_nIdleCounter = 0;   // seconds towards the room's idle limit
    int32_t m_nSoundPause = 0;    // seconds before the next user sound may go
    uint32_t m_nNumIgnorers = 0;
    uint32_t* m_pIgnorers = nullptr; // owned
    ZAN_LobbyCallback* m_pLobbyCallback = nullptr; // not owned; the same window as the client callback
    uint32_t m_nSitThrottle = 0;

protected:
    // Lines sent count as activity against the room's idle limit.
    void RequestSent(const ZAN_Request& request) override;

private:
    // The common refusals of the chat-like requests; true when the line may go.
    bool mayChat(bool checkModeration);
    void spendIdle();

    // Event checks: a number the window would use as an index.
    bool tableInRange(uint32_t table, ZAN_Cmd* command, uint32_t sender) const;
    bool seatInRange(int seat, ZAN_Cmd* command, uint32_t sender) const;
    bool countInRange(uint32_t count, ZAN_Cmd* command, uint32_t sender) const;
    // The file offers (0x117, 0x118): reported and taken out of the packet.
    void handleFileOffer(ZAN_Packet* packet, ZAN_Cmd* command, ZAN_Conn* connection);
    // Every other lobby event: read, checked, reported.
    void handleLobbyEvent(ZAN_Packet* packet, ZAN_Cmd* command);

    int m_nSeatsPerTable = kMaxSeatsPerTable;
};
