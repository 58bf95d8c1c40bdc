#pragma once

// A friends window that writes down every report it is given, one line per
// call: "Name(arg,arg,...)", numbers in decimal, a null text as "null".

#include "zan_callbacks.h"

#include <QByteArray>
#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>

class RecordingFriendsWindow final : public ZAN_FriendsCallback
{
public:
    QStringList calls;
    // Nicks Get_PlayerNickFromId answers; an id missing here answers null.
    QHash<uint32_t, QByteArray> nicks;
    // Run inside Rcv_FriendResetServer, as a window that answers the
    // restart with a request of its own would.
    std::function<void()> onResetServer;

    void clear() { calls.clear(); }
    QStringList callsNamed(const QString& name) const { return calls.filter(QRegularExpression("^" + name + "\\(")); }

    // ZAN_ClientCallback
    void InitializeLobby() override { add("InitializeLobby"); }
    void ReInitializeLobby() override { add("ReInitializeLobby"); }
    void ShowConnectingDialog() override { add("ShowConnectingDialog"); }
    void RemoveConnectingDialog() override { add("RemoveConnectingDialog"); }
    bool CheckFileChecksum(const char* fileName, uint32_t value1, uint32_t value2, int index) override
    {
        add("CheckFileChecksum", fileName, value1, value2, index);
        return false;
    }
    void Set_WindowText(const char* title) override { add("Set_WindowText", title); }
    void UserEnter(uint32_t userId, char* nick, char*, int dataLength, uint32_t permits, uint16_t sortOrder,
                   uint16_t iconNumber, uint16_t onlineStatus, short moderationNode, uint32_t extra, int source,
                   long date) override
    {
        add("UserEnter", userId, nick, dataLength, permits, sortOrder, iconNumber, onlineStatus, moderationNode,
            extra, source, date);
    }
    void Rcv_SetChatOptions(uint32_t fontWord, uint16_t chatOptions) override
    {
        add("Rcv_SetChatOptions", fontWord, chatOptions);
    }
    void Rcv_FriendStatus(uint32_t userId, uint16_t status, int source) override
    {
        add("Rcv_FriendStatus", userId, status, source);
    }
    void Rcv_FriendResetServer() override
    {
        add("Rcv_FriendResetServer");
        if (onResetServer)
            onResetServer();
    }
    void Rcv_SystemOptions(uint32_t mask, uint32_t values) override { add("Rcv_SystemOptions", mask, values); }
    void Rcv_NewBlockingMessage() override { add("Rcv_NewBlockingMessage"); }
    void Rcv_UserReconnected(uint32_t userId, long date) override { add("Rcv_UserReconnected", userId, date); }
    void Rcv_SetPlayerLevel(char* nick, uint32_t userId, uint32_t permits, uint16_t sortOrder, uint16_t iconNumber,
                            uint16_t value3) override
    {
        add("Rcv_SetPlayerLevel", nick, userId, permits, sortOrder, iconNumber, value3);
    }
    void OnFileXferComplete(uint32_t requestId, uint32_t peerId, int result, int direction, char* name, char*,
                            char*, long long size) override
    {
        add("OnFileXferComplete", requestId, peerId, result, direction, name, size);
    }
    ZAN_TransferFileDlgCallback* VerifyTransferFileDlg(ZAN_TransferFileDlgCallback*) override
    {
        add("VerifyTransferFileDlg");
        return nullptr;
    }
    void Msg_ShowMessageBox(const char* text, const char* title) override { add("Msg_ShowMessageBox", text, title); }
    void Msg_ReInitialize() override { add("Msg_ReInitialize"); }
    void Msg_Disconnect(const char* text, const char* title) override { add("Msg_Disconnect", text, title); }
    void Msg_NormalCloseWindow() override { add("Msg_NormalCloseWindow"); }
    void Msg_ForceCloseWindow() override { add("Msg_ForceCloseWindow"); }
    void Msg_StartLobby() override { add("Msg_StartLobby"); }
    void Msg_LobbyInitialized() override { add("Msg_LobbyInitialized"); }
    void Msg_ShowFlagMessageBox(const char* text, const char* title) override
    {
        add("Msg_ShowFlagMessageBox", text, title);
    }
    void Msg_ShowWhiteMessageBox(const char* text, const char* title) override
    {
        add("Msg_ShowWhiteMessageBox", text, title);
    }
    void Msg_FileTransferError(uint32_t code, const char* fileName) override
    {
        add("Msg_FileTransferError", code, fileName);
    }
    void Msg_FileTransferComplete(uint32_t peerId, const char* fileName) override
    {
        add("Msg_FileTransferComplete", peerId, fileName);
    }

    // ZAN_FriendsCallback
    char* Get_PlayerNickFromId(uint32_t userId) override
    {
        add("Get_PlayerNickFromId", userId);
        auto it = nicks.find(userId);
        return it == nicks.end() ? nullptr : it->data();
    }
    void Rcv_Chat2Convo(uint32_t value1, uint32_t value2, char* nick, uint32_t value3, uint16_t w1,
                        uint16_t w2) override
    {
        add("Rcv_Chat2Convo", value1, value2, nick, value3, w1, w2);
    }
    void Rcv_FriendGrantTalk2(uint32_t userId, char* nick, uint16_t status, uint16_t sortOrder,
                              uint16_t iconNumber) override
    {
        add("Rcv_FriendGrantTalk2", userId, nick, status, sortOrder, iconNumber);
    }
    void Rcv_FriendAdd(uint32_t userId, char* nick, char* group, uint16_t status, uint32_t permits,
                       uint16_t sortOrder, uint16_t iconNumber) override
    {
        add("Rcv_FriendAdd", userId, nick, group, status, permits, sortOrder, iconNumber);
    }
    void Rcv_FriendRemove(uint32_t userId) override { add("Rcv_FriendRemove", userId); }
    void Rcv_FriendBlock(uint32_t userId, char* nick, uint16_t status, uint32_t permits, uint16_t sortOrder,
                         uint16_t iconNumber) override
    {
        add("Rcv_FriendBlock", userId, nick, status, permits, sortOrder, iconNumber);
    }
    void Rcv_FriendUnBlock(uint32_t userId) override { add("Rcv_FriendUnBlock", userId); }
    void Rcv_FriendIgnore(uint32_t userId, char* nick, uint16_t status, uint32_t permits, uint16_t sortOrder,
                          uint16_t iconNumber) override
    {
        add("Rcv_FriendIgnore", userId, nick, status, permits, sortOrder, iconNumber);
    }
    void Rcv_FriendUnIgnore(uint32_t userId) override { add("Rcv_FriendUnIgnore", userId); }
    void Rcv_Add2Convo(uint32_t value2, uint16_t w1, uint32_t value1, char* nick, uint32_t value3, uint16_t w2,
                       uint16_t w3, long date) override
    {
        add("Rcv_Add2Convo", value2, w1, value1, nick, value3, w2, w3, date);
    }
    void Rcv_Friend_Chat(uint32_t destination, char kind, uint32_t senderId, char* nick, char* text,
                         uint32_t fontWord, uint16_t sortOrder, uint16_t iconNumber, long date) override
    {
        add("Rcv_Friend_Chat", destination, int(kind), senderId, nick, text, fontWord, sortOrder, iconNumber, date);
    }
    void Rcv_LeaveChat(uint32_t userId, uint32_t destination, uint16_t kind, long date) override
    {
        add("Rcv_LeaveChat", userId, destination, kind, date);
    }
    void Rcv_FriendGrantBroadcast(uint16_t kind, char* text) override { add("Rcv_FriendGrantBroadcast", kind, text); }
    void Rcv_UserInfoForAdd(uint32_t value1, uint32_t value2, char* nick, uint32_t value3, uint16_t w1,
                            uint16_t w2) override
    {
        add("Rcv_UserInfoForAdd", value1, value2, nick, value3, w1, w2);
    }
    void Rcv_DeleteAllFriends() override { add("Rcv_DeleteAllFriends"); }
    void Rcv_DeleteAllBlocked() override { add("Rcv_DeleteAllBlocked"); }
    void Rcv_DeleteAllIgnored() override { add("Rcv_DeleteAllIgnored"); }
    void Rcv_ChatLen(uint32_t destination, char addressType, uint32_t senderId, uint32_t length, long date) override
    {
        add("Rcv_ChatLen", destination, int(addressType), senderId, length, date);
    }
    void EverySecondTimerTick(uint64_t date) override { add("EverySecondTimerTick", qulonglong(date)); }

private:
    static QString text(const char* s) { return s ? QString::fromLatin1(s) : QStringLiteral("null"); }
    static QString text(char* s) { return text(static_cast<const char*>(s)); }
    template <class T>
    static QString text(T value)
    {
        return QString::number(value);
    }

    template <class... Args>
    void add(const char* name, Args... args)
    {
        const QStringList parts{text(args)...};
        calls.append(QString::fromLatin1(name) + "(" + parts.join(',') + ")");
    }
};
