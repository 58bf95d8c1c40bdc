#pragma once

// A window that writes down every report the client role gives it, one line
// per call: "Name(arg,arg,...)", numbers in decimal, a null text as "null".

#include "zan_callbacks.h"

#include <QString>
#include <QStringList>

class RecordingClientWindow final : public ZAN_ClientCallback
{
public:
    QStringList calls;
    // CheckFileChecksum answers true for this index (and only this one).
    int checksumTrueAt = -1;

    void InitializeLobby() override { add("InitializeLobby"); }
    void ReInitializeLobby() override { add("ReInitializeLobby"); }
    void ShowConnectingDialog() override { add("ShowConnectingDialog"); }
    void RemoveConnectingDialog() override { add("RemoveConnectingDialog"); }
    bool CheckFileChecksum(const char* fileName, uint32_t value1, uint32_t value2, int index) override
    {
        add("CheckFileChecksum", fileName, value1, value2, index);
        return index == checksumTrueAt;
    }
    void Set_WindowText(const char* title) override { add("Set_WindowText", title); }
    void UserEnter(uint32_t userId, char* nick, char* data, int dataLength, uint32_t permits, uint16_t sortOrder,
                   uint16_t iconNumber, uint16_t onlineStatus, short moderationNode, uint32_t extra, int source,
                   long date) override
    {
        add("UserEnter", userId, nick, data, dataLength, permits, sortOrder, iconNumber, onlineStatus,
            moderationNode, extra, source, date ? "dated" : "undated");
    }
    void Rcv_SetChatOptions(uint32_t fontWord, uint16_t chatOptions) override
    {
        add("Rcv_SetChatOptions", fontWord, chatOptions);
    }
    void Rcv_FriendStatus(uint32_t userId, uint16_t status, int source) override
    {
        add("Rcv_FriendStatus", userId, status, source);
    }
    void Rcv_FriendResetServer() override { add("Rcv_FriendResetServer"); }
    void Rcv_SystemOptions(uint32_t mask, uint32_t values) override { add("Rcv_SystemOptions", mask, values); }
    void Rcv_NewBlockingMessage() override { add("Rcv_NewBlockingMessage"); }
    void Rcv_UserReconnected(uint32_t userId, long date) override { add("Rcv_UserReconnected", userId, date); }
    void Rcv_SetPlayerLevel(char* nick, uint32_t userId, uint32_t permits, uint16_t sortOrder, uint16_t iconNumber,
                            uint16_t value3) override
    {
        add("Rcv_SetPlayerLevel", nick, userId, permits, sortOrder, iconNumber, value3);
    }
    void OnFileXferComplete(uint32_t requestId, uint32_t peerId, int result, int direction, char* name,
                            char* text1, char* text2, long long size) override
    {
        add("OnFileXferComplete", requestId, peerId, result, direction, name, text1, text2, size);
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
