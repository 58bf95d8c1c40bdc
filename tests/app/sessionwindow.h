#pragma once

// A client window as the lobby window is made: the window base beside the
// lobby callback interface, every client-role report served by the base. It
// writes down what reaches it, and whether it came from inside the poll, so a
// test can see where each report was handled.

#include "qt_clientwindow.h"

#include <QStringList>

#include <functional>

class SessionWindow : public QT_ClientWindow, public ZAN_LobbyCallback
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
