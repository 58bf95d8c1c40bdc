#pragma once

// The interfaces through which the protocol roles report to the windows.
// The roles hold plain pointers to their window and never delete it.
// Strings and arrays handed in are valid only during the call unless an
// operation says otherwise; a window that keeps one copies it.
//
// Every operation has a default body, given here once: a report is ignored,
// a question answered "no" (no checksum matches, no dialog, no nick, no
// node may move, no path or text), except that moderated chat is allowed,
// since the server checks it again. A window or a test recorder overrides
// only what it uses.

#include <cstdint>

class ZAN_Conn;

// Opaque file-transfer dialog; the client role only asks whether one still
// exists and tells it to close.
class ZAN_TransferFileDlgCallback
{
public:
    virtual void Close() = 0;

protected:
    ~ZAN_TransferFileDlgCallback() = default;
};

// A file offer from another member. The callee owns the record and its two
// strings (allocated with new[] / new) and frees them.
struct RequestFileTransferStruct
{
    char* fileName = nullptr;
    uint32_t value2 = 0; // the command's second 32-bit value
    uint32_t value1 = 0; // the command's first 32-bit value
    char* description = nullptr;
    ZAN_Conn* connection = nullptr;
    uint64_t value64 = 0;
    uint32_t value3 = 0; // the command's third 32-bit value
};

#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wnon-virtual-dtor"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif

class ZAN_ClientCallback
{
public:
    virtual void InitializeLobby() {}
    virtual void ReInitializeLobby() {}
    virtual void ShowConnectingDialog() {}
    virtual void RemoveConnectingDialog() {}
    virtual bool CheckFileChecksum(const char* /*fileName*/, uint32_t /*value1*/, uint32_t /*value2*/, int /*index*/)
    {
        return false;
    }
    virtual void Set_WindowText(const char* /*title*/) {}
    virtual void UserEnter(uint32_t /*userId*/, char* /*nick*/, char* /*data*/, int /*dataLength*/,
                           uint32_t /*permits*/, uint16_t /*sortOrder*/, uint16_t /*iconNumber*/,
                           uint16_t /*onlineStatus*/, short /*moderationNode*/, uint32_t /*extra*/, int /*source*/,
                           long /*date*/)
    {
    }
    virtual void Rcv_SetChatOptions(uint32_t /*fontWord*/, uint16_t /*chatOptions*/) {}
    virtual void Rcv_FriendStatus(uint32_t /*userId*/, uint16_t /*status*/, int /*source*/) {}
    virtual void Rcv_FriendResetServer() {}
    virtual void Rcv_SystemOptions(uint32_t /*mask*/, uint32_t /*values*/) {}
    virtual void Rcv_NewBlockingMessage() {}
    virtual void Rcv_UserReconnected(uint32_t /*userId*/, long /*date*/) {}
    virtual void Rcv_SetPlayerLevel(char* /*nick*/, uint32_t /*userId*/, uint32_t /*permits*/, uint16_t /*sortOrder*/,
                                    uint16_t /*iconNumber*/, uint16_t /*value3*/)
    {
    }
    virtual void OnFileXferComplete(uint32_t /*requestId*/, uint32_t /*peerId*/, int /*result*/, int /*direction*/,
                                    char* /*name*/, char* /*text1*/, char* /*text2*/, long long /*size*/)
    {
    }
    virtual ZAN_TransferFileDlgCallback* VerifyTransferFileDlg(ZAN_TransferFileDlgCallback* /*dialog*/)
    {
        return nullptr;
    }
    virtual void Msg_ShowMessageBox(const char* /*text*/, const char* /*title*/) {}
    virtual void Msg_ReInitialize() {}
    virtual void Msg_Disconnect(const char* /*text*/, const char* /*title*/) {}
    virtual void Msg_NormalCloseWindow() {}
    virtual void Msg_ForceCloseWindow() {}
    virtual void Msg_StartLobby() {}
    virtual void Msg_LobbyInitialized() {}
    virtual void Msg_ShowFlagMessageBox(const char* /*text*/, const char* /*title*/) {}
    virtual void Msg_ShowWhiteMessageBox(const char* /*text*/, const char* /*title*/) {}
    virtual void Msg_FileTransferError(uint32_t /*code*/, const char* /*fileName*/) {}
    virtual void Msg_FileTransferComplete(uint32_t /*peerId*/, const char* /*fileName*/) {}
};

// The window implements the client interface once, whichever role interface
// it also takes: the client interface is a virtual base of both.
//
// The member's own friends and blocked lists as both the lobby and the
// friends role report them (each then calls `PreventTimeouts`).
class ZAN_RosterCallback : public virtual ZAN_ClientCallback
{
public:
    virtual void Rcv_FriendAdd(uint32_t /*userId*/, char* /*nick*/, char* /*group*/, uint16_t /*status*/,
                               uint32_t /*permits*/, uint16_t /*sortOrder*/, uint16_t /*iconNumber*/)
    {
    }
    virtual void Rcv_FriendRemove(uint32_t /*userId*/) {}
    virtual void Rcv_FriendBlock(uint32_t /*userId*/, char* /*nick*/, uint16_t /*status*/, uint32_t /*permits*/,
                                 uint16_t /*sortOrder*/, uint16_t /*iconNumber*/)
    {
    }
    virtual void Rcv_FriendUnBlock(uint32_t /*userId*/) {}
};

class ZAN_LobbyCallback : public ZAN_RosterCallback
{
public:
    virtual void UserExit(uint32_t /*userId*/, char* /*nick*/, long /*date*/) {}
    virtual void NewMenuItem(char* /*text*/) {}
    virtual void NewMenu2Item(char* /*text*/) {}
    virtual void Rcv_AddNewChat(uint32_t /*senderId*/, char* /*nick*/, char* /*text*/, uint32_t /*fontWord*/,
                                uint16_t /*iconNumber*/, long /*date*/)
    {
    }
    virtual void Rcv_SetPlayerRating(uint32_t /*userId*/, uint32_t /*r1*/, uint32_t /*r2*/, uint32_t /*r3*/,
                                     uint32_t /*r4*/, uint32_t /*r5*/, uint32_t /*r6*/, long /*r7*/)
    {
    }
    virtual void Rcv_SetPlayerRanking(uint32_t /*userId*/, uint32_t /*ranking*/) {}
    virtual void Rcv_SitAtTable(uint32_t /*userId*/, uint16_t /*table*/, uint16_t /*seat*/) {}
    virtual void Rcv_ThumbsUpAtTable(uint32_t /*userId*/, uint16_t /*table*/, uint16_t /*seat*/) {}
    virtual void Rcv_StartGameAtTable(uint32_t /*userId*/, uint16_t /*table*/, char /*seat*/) {}
    virtual void Rcv_UnsitAtTable(uint32_t /*userId*/, uint16_t /*table*/) {}
    virtual void Rcv_GameMsg(uint16_t /*table*/, int /*fromUserId*/, int /*messageId*/, int /*value*/, char* /*data*/,
                             int /*length*/)
    {
    }
    virtual void Rcv_OptionsChanged(int /*value*/, uint16_t /*table*/, int /*option1*/, int /*option2*/) {}
    virtual void Rcv_PlayerTableBoot(uint32_t /*fromUserId*/, uint16_t /*table*/, char /*seat*/, int /*flag1*/,
                                     int /*flag2*/)
    {
    }
    virtual void Rcv_RestoreMatch(uint16_t /*table*/, int /*count*/, uint32_t* /*userIds*/, int /*value1*/,
                                  int /*length*/, char* /*data*/, int /*value2*/)
    {
    }
    virtual void Rcv_MatchQuery(uint16_t /*table*/, uint32_t /*value*/, int /*count*/, uint32_t* /*userIds*/) {}
    virtual void Rcv_Add_New_Table_Chat(uint16_t /*table*/, uint32_t /*senderId*/, char* /*nick*/, char* /*text*/,
                                        uint32_t /*fontWord*/, uint16_t /*iconNumber*/, long /*date*/)
    {
    }
    virtual void Rcv_Add_New_Table_Sound(uint16_t /*table*/, uint32_t /*senderId*/, char* /*nick*/, char* /*label*/,
                                         uint32_t /*key*/, uint16_t /*iconNumber*/, long /*date*/)
    {
    }
    virtual void Rcv_MoveTreeNode(uint32_t /*userId*/, short /*node*/, int /*value*/) {}
    virtual void Rcv_FriendIgnoreOrUnignore(uint32_t /*userId*/, int /*ignored*/) {}
    virtual void Rcv_SetLobbyType(uint32_t /*lobbyType*/) {}
    virtual void Rcv_ReportScore(uint16_t /*table*/, char* /*text*/) {}
    virtual void Rcv_SetChair(uint16_t /*table*/, int /*value1*/, int /*value2*/) {}
    virtual void Rcv_ChatLen(uint32_t /*table*/, char /*addressType*/, uint32_t /*senderId*/, uint32_t /*length*/,
                             long /*date*/)
    {
    }
    virtual void EverySecondTimerTick(uint64_t /*date*/) {}
    virtual void Rcv_PlayerMovedAtTable(uint16_t /*table*/, uint32_t /*value1*/, int /*value2*/, uint32_t /*value3*/,
                                        int /*value4*/)
    {
    }
    virtual void Rcv_HereAreRandomNumbers(uint32_t /*value1*/, uint32_t /*value2*/, uint16_t /*count*/,
                                          uint32_t* /*numbers*/, uint32_t /*value3*/)
    {
    }
    virtual void Rcv_OnDatabaseCalled(uint32_t /*value2*/, char* /*text*/, int /*value1*/, int /*count*/,
                                      char** /*rows*/)
    {
    }
    virtual bool IsMyModeratedChatAllowed() { return true; }
    virtual void CheckForTableTimeouts() {}
    virtual bool CanIMoveModeratedNode(uint32_t /*userId*/, int /*node*/, uint32_t /*ownId*/) { return false; }
    virtual void Rcv_TableGag(uint32_t /*table*/, uint16_t /*gagged*/) {}
    // The offer is the callee's to free: by default it is freed unanswered.
    virtual void Msg_RequestFileTransfer(RequestFileTransferStruct* offer)
    {
        if (offer) {
            delete[] offer->fileName;
            delete[] offer->description;
            delete offer;
        }
    }
    virtual void Rcv_SendFileToOthers(uint32_t /*value1*/, uint32_t /*value2*/, char* /*name1*/, char* /*name2*/,
                                      char* /*name3*/, uint32_t /*value3*/, ZAN_Conn* /*connection*/)
    {
    }
    virtual void Rcv_GetDirectory(uint32_t, uint32_t, const char*) {}
    virtual void Rcv_SendFileTo(uint32_t, uint32_t, const char*, int) {}
    virtual void Rcv_DeleteFileFrom(uint32_t, uint32_t, const char*) {}
    virtual char* OnSetFileTransferPath(int /*requestId*/) { return nullptr; }
    virtual char* OnGetDescription(int /*requestId*/, const char* /*fileName*/) { return nullptr; }
    virtual char* OnGetLocalFilename(int /*requestId*/, const char* /*name*/, const char* /*text*/, long long /*size*/,
                                     int /*value*/)
    {
        return nullptr;
    }
    virtual void OnGetDirectory(int /*requestId*/, const char* /*text*/, int /*value*/, const char* /*name*/,
                                const char* /*description*/, long long /*size*/)
    {
    }
    virtual void OnFileTransferComplete(int, int, int, int, const char*, const char*, const char*, long long) {}
    virtual void OnFreeMemory(int /*requestId*/, void* /*memory*/) {}
};

class ZAN_FriendsCallback : public ZAN_RosterCallback
{
public:
    virtual char* Get_PlayerNickFromId(uint32_t /*userId*/) { return nullptr; }
    virtual void Rcv_Chat2Convo(uint32_t /*value1*/, uint32_t /*value2*/, char* /*nick*/, uint32_t /*value3*/,
                                uint16_t /*w1*/, uint16_t /*w2*/)
    {
    }
    virtual void Rcv_FriendGrantTalk2(uint32_t /*userId*/, char* /*nick*/, uint16_t /*status*/, uint16_t /*sortOrder*/,
                                      uint16_t /*iconNumber*/)
    {
    }
    virtual void Rcv_FriendIgnore(uint32_t /*userId*/, char* /*nick*/, uint16_t /*status*/, uint32_t /*permits*/,
                                  uint16_t /*sortOrder*/, uint16_t /*iconNumber*/)
    {
    }
    virtual void Rcv_FriendUnIgnore(uint32_t /*userId*/) {}
    virtual void Rcv_Add2Convo(uint32_t /*value2*/, uint16_t /*w1*/, uint32_t /*value1*/, char* /*nick*/,
                               uint32_t /*value3*/, uint16_t /*w2*/, uint16_t /*w3*/, long /*date*/)
    {
    }
    virtual void Rcv_Friend_Chat(uint32_t /*destination*/, char /*kind*/, uint32_t /*senderId*/, char* /*nick*/,
                                 char* /*text*/, uint32_t /*fontWord*/, uint16_t /*sortOrder*/, uint16_t /*iconNumber*/,
                                 long /*date*/)
    {
    }
    virtual void Rcv_LeaveChat(uint32_t /*userId*/, uint32_t /*destination*/, uint16_t /*kind*/, long /*date*/) {}
    virtual void Rcv_FriendGrantBroadcast(uint16_t /*kind*/, char* /*text*/) {}
    virtual void Rcv_UserInfoForAdd(uint32_t /*value1*/, uint32_t /*value2*/, char* /*nick*/, uint32_t /*value3*/,
                                    uint16_t /*w1*/, uint16_t /*w2*/)
    {
    }
    virtual void Rcv_DeleteAllFriends() {}
    virtual void Rcv_DeleteAllBlocked() {}
    virtual void Rcv_DeleteAllIgnored() {}
    virtual void Rcv_ChatLen(uint32_t /*destination*/, char /*addressType*/, uint32_t /*senderId*/, uint32_t /*length*/,
                             long /*date*/)
    {
    }
    virtual void EverySecondTimerTick(uint64_t /*date*/) {}
};

#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
