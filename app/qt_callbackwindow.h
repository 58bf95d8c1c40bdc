/*
 * Joins a window base and a callback interface by forwarding: a report arrives through the
 * interface's virtual function and goes on to the window base's method of the same name. The
 * forwarders keep no state and pass arguments and results straight through, apart from two
 * unsigned codes that are cast to int. Each call names QT_ClientWindow explicitly; unqualified, it
 * would find the forwarder itself and recurse without end.
 */
#pragma once

// A client window joined to one of the protocol's callback interfaces: every
// client-side report reaches the window base's operation of the same name
// unless the window overrides it. The lobby and friends windows derive from
// it with their own interface and override only what they do differently.

#include "qt_clientwindow.h"
#include "zan_callbacks.h"

// The window base stands first because Qt needs the QObject side to lead in multiple inheritance.
// A template cannot carry Q_OBJECT, so new signals and slots belong in the window base or in the
// concrete windows.
template <class Callback>
class QT_CallbackWindow : public QT_ClientWindow, public Callback
{
public:
    // The interface gets no arguments, so Callback must be default-constructible.
    explicit QT_CallbackWindow(QWidget* parent = nullptr)
        : QT_ClientWindow(parent)
    {
    }

    // The base's own overloads (int first argument) stay reachable.
    using QT_ClientWindow::Msg_FileTransferError;
    using QT_ClientWindow::OnFileXferComplete;

    void InitializeLobby() override { QT_ClientWindow::InitializeLobby(); }
    void ReInitializeLobby() override { QT_ClientWindow::ReInitializeLobby(); }
    void ShowConnectingDialog() override { QT_ClientWindow::ShowConnectingDialog(); }
    void RemoveConnectingDialog() override { QT_ClientWindow::RemoveConnectingDialog(); }
    // The base's verdict goes back to whoever reported the file, so an override has to answer as
    // well as react.
    bool CheckFileChecksum(const char* name, uint32_t v1, uint32_t v2, int index) override
    {
        return QT_ClientWindow::CheckFileChecksum(name, v1, v2, index);
    }
    void Set_WindowText(const char* title) override { QT_ClientWindow::Set_WindowText(title); }
    // nick and data are handed on as the caller's own pointers, with no copy made here.
    void UserEnter(uint32_t userId, char* nick, char* data, int length, uint32_t permits, uint16_t sortOrder,
                   uint16_t icon, uint16_t status, short node, uint32_t extra, int source, long date) override
    {
        QT_ClientWindow::UserEnter(userId, nick, data, length, permits, sortOrder, icon, status, node, extra, source,
                                   date);
    }
    void Rcv_SetChatOptions(uint32_t font, uint16_t options) override
    {
        QT_ClientWindow::Rcv_SetChatOptions(font, options);
    }
    void Rcv_FriendStatus(uint32_t userId, uint16_t status, int source) override
    {
        QT_ClientWindow::Rcv_FriendStatus(userId, status, source);
    }
    void Rcv_FriendResetServer() override { QT_ClientWindow::Rcv_FriendResetServer(); }
    void Rcv_SystemOptions(uint32_t mask, uint32_t values) override
    {
        QT_ClientWindow::Rcv_SystemOptions(mask, values);
    }
    void Rcv_NewBlockingMessage() override { QT_ClientWindow::Rcv_NewBlockingMessage(); }
    void Rcv_UserReconnected(uint32_t userId, long date) override
    {
        QT_ClientWindow::Rcv_UserReconnected(userId, date);
    }
    void Rcv_SetPlayerLevel(char* nick, uint32_t userId, uint32_t permits, uint16_t sortOrder, uint16_t icon,
                            uint16_t value3) override
    {
        QT_ClientWindow::Rcv_SetPlayerLevel(nick, userId, permits, sortOrder, icon, value3);
    }
    // The first argument's type picks the overload: uint32_t selects this forwarder, int the
    // base's own. A subclass that overrides this name hides both again and needs its own
    // using-declaration to reach the int one.
    void OnFileXferComplete(uint32_t requestId, uint32_t peerId, int result, int direction, char* name, char* text1,
                            char* text2, long long size) override
    {
        // The cast keeps the bits, not the value, of large ids: 4294967295 arrives as -1.
        QT_ClientWindow::OnFileXferComplete(int(requestId), peerId, result, direction, name, text1, text2, size);
    }
    // The pointer returned is the base's answer, which may differ from the one passed in, so
    // callers should go on with the result.
    ZAN_TransferFileDlgCallback* VerifyTransferFileDlg(ZAN_TransferFileDlgCallback* dialog) override
    {
        return QT_ClientWindow::VerifyTransferFileDlg(dialog);
    }
    void Msg_ShowMessageBox(const char* text, const char* title) override
    {
        QT_ClientWindow::Msg_ShowMessageBox(text, title);
    }
    void Msg_ReInitialize() override { QT_ClientWindow::Msg_ReInitialize(); }
    void Msg_Disconnect(const char* text, const char* title) override { QT_ClientWindow::Msg_Disconnect(text, title); }
    void Msg_NormalCloseWindow() override { QT_ClientWindow::Msg_NormalCloseWindow(); }
    void Msg_ForceCloseWindow() override { QT_ClientWindow::Msg_ForceCloseWindow(); }
    void Msg_StartLobby() override { QT_ClientWindow::Msg_StartLobby(); }
    void Msg_LobbyInitialized() override { QT_ClientWindow::Msg_LobbyInitialized(); }
    void Msg_ShowFlagMessageBox(const char* text, const char* title) override
    {
        QT_ClientWindow::Msg_ShowFlagMessageBox(text, title);
    }
    void Msg_ShowWhiteMessageBox(const char* text, const char* title) override
    {
        QT_ClientWindow::Msg_ShowWhiteMessageBox(text, title);
    }
    void Msg_FileTransferError(uint32_t code, const char* name) override
    {
        // Same unsigned-to-int step as in OnFileXferComplete: codes above 2147483647 reach the
        // base as negative numbers.
        QT_ClientWindow::Msg_FileTransferError(int(code), name);
    }
    void Msg_FileTransferComplete(uint32_t peerId, const char* name) override
    {
        QT_ClientWindow::Msg_FileTransferComplete(peerId, name);
    }
};
