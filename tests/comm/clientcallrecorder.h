#pragma once

// The client half of every recording window, written once: each report of
// the client role becomes one line "Name(arg<sep>arg...)" in `calls`. The
// format decides how texts and numbers read and what separates them; the
// client and friends recorders write compact lines, the lobby recorder
// quotes its texts. A recorder adds its own role's half on top.

#include "zan_callbacks.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>

// "Name(a,b)": texts as they are, a null text as "null", numbers in decimal.
struct CompactCallFormat
{
    static constexpr const char* separator = ",";
    static QString arg(const char* s) { return s ? QString::fromLatin1(s) : QStringLiteral("null"); }
    static QString arg(char* s) { return arg(static_cast<const char*>(s)); }
    template <class T>
    static QString arg(T value)
    {
        return QString::number(value);
    }
};

template <class Format, class Callback>
class ClientCallRecorder : public Callback, public Format
{
public:
    QStringList calls;
    // CheckFileChecksum answers true for this index (and only this one).
    int checksumTrueAt = -1;
    // Run inside Rcv_FriendResetServer, as a window that answers the
    // restart with a request of its own would.
    std::function<void()> onResetServer;

    void clear() { calls.clear(); }
    QStringList callsNamed(const QString& name) const { return calls.filter(QRegularExpression("^" + name + "\\(")); }

    template <class... Args>
    void note(const char* name, const Args&... args)
    {
        const QStringList parts{Format::arg(args)...};
        calls << QString::fromLatin1(name) + '(' + parts.join(QLatin1String(Format::separator)) + ')';
    }

    void InitializeLobby() override { note("InitializeLobby"); }
    void ReInitializeLobby() override { note("ReInitializeLobby"); }
    void ShowConnectingDialog() override { note("ShowConnectingDialog"); }
    void RemoveConnectingDialog() override { note("RemoveConnectingDialog"); }
    bool CheckFileChecksum(const char* fileName, uint32_t value1, uint32_t value2, int index) override
    {
        note("CheckFileChecksum", fileName, value1, value2, index);
        return index == checksumTrueAt;
    }
    void Set_WindowText(const char* title) override { note("Set_WindowText", title); }
    void UserEnter(uint32_t userId, char* nick, char* data, int dataLength, uint32_t permits, uint16_t sortOrder,
                   uint16_t iconNumber, uint16_t onlineStatus, short moderationNode, uint32_t extra, int source,
                   long date) override
    {
        note("UserEnter", userId, nick, data, dataLength, permits, sortOrder, iconNumber, onlineStatus,
             moderationNode, extra, source, date ? "dated" : "undated");
    }
    void Rcv_SetChatOptions(uint32_t fontWord, uint16_t chatOptions) override
    {
        note("Rcv_SetChatOptions", fontWord, chatOptions);
    }
    void Rcv_FriendStatus(uint32_t userId, uint16_t status, int source) override
    {
        note("Rcv_FriendStatus", userId, status, source);
    }
    void Rcv_FriendResetServer() override
    {
        note("Rcv_FriendResetServer");
        if (onResetServer)
            onResetServer();
    }
    void Rcv_SystemOptions(uint32_t mask, uint32_t values) override { note("Rcv_SystemOptions", mask, values); }
    void Rcv_NewBlockingMessage() override { note("Rcv_NewBlockingMessage"); }
    void Rcv_UserReconnected(uint32_t userId, long date) override { note("Rcv_UserReconnected", userId, date); }
    void Rcv_SetPlayerLevel(char* nick, uint32_t userId, uint32_t permits, uint16_t sortOrder, uint16_t iconNumber,
                            uint16_t value3) override
    {
        note("Rcv_SetPlayerLevel", nick, userId, permits, sortOrder, iconNumber, value3);
    }
    void OnFileXferComplete(uint32_t requestId, uint32_t peerId, int result, int direction, char* name,
                            char* text1, char* text2, long long size) override
    {
        note("OnFileXferComplete", requestId, peerId, result, direction, name, text1, text2, size);
    }
    ZAN_TransferFileDlgCallback* VerifyTransferFileDlg(ZAN_TransferFileDlgCallback*) override
    {
        note("VerifyTransferFileDlg");
        return nullptr;
    }
    void Msg_ShowMessageBox(const char* text, const char* title) override { note("Msg_ShowMessageBox", text, title); }
    void Msg_ReInitialize() override { note("Msg_ReInitialize"); }
    void Msg_Disconnect(const char* text, const char* title) override { note("Msg_Disconnect", text, title); }
    void Msg_NormalCloseWindow() override { note("Msg_NormalCloseWindow"); }
    void Msg_ForceCloseWindow() override { note("Msg_ForceCloseWindow"); }
    void Msg_StartLobby() override { note("Msg_StartLobby"); }
    void Msg_LobbyInitialized() override { note("Msg_LobbyInitialized"); }
    void Msg_ShowFlagMessageBox(const char* text, const char* title) override
    {
        note("Msg_ShowFlagMessageBox", text, title);
    }
    void Msg_ShowWhiteMessageBox(const char* text, const char* title) override
    {
        note("Msg_ShowWhiteMessageBox", text, title);
    }
    void Msg_FileTransferError(uint32_t code, const char* fileName) override
    {
        note("Msg_FileTransferError", code, fileName);
    }
    void Msg_FileTransferComplete(uint32_t peerId, const char* fileName) override
    {
        note("Msg_FileTransferComplete", peerId, fileName);
    }
};
