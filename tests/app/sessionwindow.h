#pragma once

// A client window as the lobby window is made: the window base joined to the
// lobby callback interface, every client-role report served by the base. It writes down what reaches it, and whether it came from inside the
// poll, so a test can see where each report was handled.

#include "qt_callbackwindow.h"

#include <QStringList>

#include <functional>

class SessionWindow : public QT_CallbackWindow<ZAN_LobbyCallback>
{
    Q_OBJECT

public:
    // A session cut short (a failed wait) still ends before the log its
    // role writes to goes.
    ~SessionWindow() override { QT_ClientWindow::StopZANCommunications(); }

    QStringList log;
    // Runs inside Msg_ShowMessageBox before the base posts its event.
    std::function<void(const QString& text)> onMessageBox;

    void note(const QString& what) { log.append(what + (isPolling() ? " [poll]" : " [loop]")); }

    // ---- the client interface: the window base serves it; these are noted
    void ReInitializeLobby() override
    {
        note("ReInitializeLobby");
        QT_ClientWindow::ReInitializeLobby();
    }
    void ShowConnectingDialog() override
    {
        note("ShowConnectingDialog");
        QT_ClientWindow::ShowConnectingDialog();
    }
    void RemoveConnectingDialog() override
    {
        note("RemoveConnectingDialog");
        QT_ClientWindow::RemoveConnectingDialog();
    }
    void Set_WindowText(const char* title) override
    {
        note(QString("Set_WindowText(%1)").arg(title));
        QT_ClientWindow::Set_WindowText(title);
    }
    void Rcv_SetPlayerLevel(char* nick, uint32_t userId, uint32_t permits, uint16_t sortOrder, uint16_t icon,
                            uint16_t value3) override
    {
        note(QString("Rcv_SetPlayerLevel(%1)").arg(permits));
        QT_ClientWindow::Rcv_SetPlayerLevel(nick, userId, permits, sortOrder, icon, value3);
    }
    void Msg_ShowMessageBox(const char* text, const char* title) override
    {
        note(QString("Msg_ShowMessageBox(%1|%2)").arg(text, title));
        if (onMessageBox)
            onMessageBox(QString(text));
        QT_ClientWindow::Msg_ShowMessageBox(text, title);
    }
    void Msg_Disconnect(const char* text, const char* title) override
    {
        note(QString("Msg_Disconnect(%1|%2)").arg(text, title));
        QT_ClientWindow::Msg_Disconnect(text, title);
    }
    void Msg_NormalCloseWindow() override
    {
        note("Msg_NormalCloseWindow");
        QT_ClientWindow::Msg_NormalCloseWindow();
    }
    void Msg_LobbyInitialized() override
    {
        note("Msg_LobbyInitialized");
        QT_ClientWindow::Msg_LobbyInitialized();
    }

    void GotDisconnectMsg(QString text, QString title) override
    {
        note(QString("GotDisconnectMsg(%1|%2)").arg(text, title));
        QT_ClientWindow::GotDisconnectMsg(text, title);
    }

    // ---- the lobby's own reports: not what these tests are about
    void UserExit(uint32_t, char*, long) override {}
    void NewMenuItem(char*) override {}
    void NewMenu2Item(char*) override {}
    void Rcv_AddNewChat(uint32_t, char*, char*, uint32_t, uint16_t, long) override {}
    void Rcv_SetPlayerRating(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, long) override {}
    void Rcv_SetPlayerRanking(uint32_t, uint32_t) override {}
    void Rcv_SitAtTable(uint32_t, uint16_t, uint16_t) override {}
    void Rcv_ThumbsUpAtTable(uint32_t, uint16_t, uint16_t) override {}
    void Rcv_StartGameAtTable(uint32_t, uint16_t, char) override {}
    void Rcv_UnsitAtTable(uint32_t, uint16_t) override {}
    void Rcv_GameMsg(uint16_t, int, int, int, char*, int) override {}
    void Rcv_OptionsChanged(int, uint16_t, int, int) override {}
    void Rcv_PlayerTableBoot(uint32_t, uint16_t, char, int, int) override {}
    void Rcv_RestoreMatch(uint16_t, int, uint32_t*, int, int, char*, int) override {}
    void Rcv_MatchQuery(uint16_t, uint32_t, int, uint32_t*) override {}
    void Rcv_Add_New_Table_Chat(uint16_t, uint32_t, char*, char*, uint32_t, uint16_t, long) override {}
    void Rcv_Add_New_Table_Sound(uint16_t, uint32_t, char*, char*, uint32_t, uint16_t, long) override {}
    void Rcv_MoveTreeNode(uint32_t, short, int) override {}
    void Rcv_FriendAdd(uint32_t, char*, char*, uint16_t, uint32_t, uint16_t, uint16_t) override {}
    void Rcv_FriendRemove(uint32_t) override {}
    void Rcv_FriendBlock(uint32_t, char*, uint16_t, uint32_t, uint16_t, uint16_t) override {}
    void Rcv_FriendUnBlock(uint32_t) override {}
    void Rcv_FriendIgnoreOrUnignore(uint32_t, int) override {}
    void Rcv_SetLobbyType(uint32_t) override {}
    void Rcv_ReportScore(uint16_t, char*) override {}
    void Rcv_SetChair(uint16_t, int, int) override {}
    void Rcv_ChatLen(uint32_t, char, uint32_t, uint32_t, long) override {}
    void EverySecondTimerTick(uint64_t) override {}
    void Rcv_PlayerMovedAtTable(uint16_t, uint32_t, int, uint32_t, int) override {}
    void Rcv_HereAreRandomNumbers(uint32_t, uint32_t, uint16_t, uint32_t*, uint32_t) override {}
    void Rcv_OnDatabaseCalled(uint32_t, char*, int, int, char**) override {}
    bool IsMyModeratedChatAllowed() override { return true; }
    void CheckForTableTimeouts() override {}
    bool CanIMoveModeratedNode(uint32_t, int, uint32_t) override { return false; }
    void Rcv_TableGag(uint32_t, uint16_t) override {}
    void Msg_RequestFileTransfer(RequestFileTransferStruct* offer) override
    {
        // Ours to free, as the interface says.
        if (offer) {
            delete[] offer->fileName;
            delete[] offer->description;
            delete offer;
        }
    }
    void Rcv_SendFileToOthers(uint32_t, uint32_t, char*, char*, char*, uint32_t, ZAN_Conn*) override {}
    void Rcv_GetDirectory(uint32_t, uint32_t, const char*) override {}
    void Rcv_SendFileTo(uint32_t, uint32_t, const char*, int) override {}
    void Rcv_DeleteFileFrom(uint32_t, uint32_t, const char*) override {}
    char* OnSetFileTransferPath(int) override { return nullptr; }
    char* OnGetDescription(int, const char*) override { return nullptr; }
    char* OnGetLocalFilename(int, const char*, const char*, long long, int) override { return nullptr; }
    void OnGetDirectory(int, const char*, int, const char*, const char*, long long) override {}
    void OnFileTransferComplete(int, int, int, int, const char*, const char*, const char*, long long) override {}
    void OnFreeMemory(int, void*) override {}

protected:
    bool event(QEvent* e) override
    {
        const int type = int(e->type());
        if (type >= 1059 && type <= 1511 && (type <= 1060 || type >= 1500)) {
            QString payload;
            if (auto* box = dynamic_cast<ZANShowMessageBoxEvent*>(e)) {
                // The base shows it to the user as a box.
                payload = QString("(%1|%2)").arg(box->text, box->title);
            } else if (auto* gone = dynamic_cast<ZANDisconnectEvent*>(e)) {
                payload = QString("(%1|%2)").arg(gone->text, gone->title);
            }
            note(QString("event %1%2").arg(type).arg(payload));
        }
        return QT_ClientWindow::event(e);
    }
};
