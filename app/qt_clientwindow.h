#pragma once

// The base of the lobby and friends windows: the protocol object with its
// 200 ms poll, the one implementation of the client callback interface that
// both windows share, the queued UI events that move reports out of the poll,
// the message dialogs, and the chat area's widgets, player trees, chat
// tracker, emoticon table and chat options.

#include "chattracker.h"
#include "playeritem.h"
#include "qttreewidget.h"
#include "zanwidgets.h"

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

#include "qtmessagedialog.h"
#include "zan_callbacks.h"
#include "zanuievents.h"

class QAction;
class QDialog;
class QGroupBox;
class QModelIndex;
class QStackedWidget;
class QWidget;
class QT_TransferFileDlg;
class ZAN_ClientComm;
class ZAN_Conn;

class QT_ClientWindow : public QMainWindow, public virtual ZAN_ClientCallback
{
    Q_OBJECT

public:
    explicit QT_ClientWindow(QWidget* parent = nullptr);
    ~QT_ClientWindow() override;

    // ---- connection
    virtual bool InitializeZANCommunications(const char* nick, const char* password, uint32_t engineId,
                                             const char* host, uint16_t port, const char* machineIdText,
                                             const char* serialText);
    virtual void StopZANCommunications();

    // ---- window-side operations of the window's own; the lobby and friends
    // windows override most
    virtual void returnToMain();
    virtual void Send_Convo2Chat(int conversationId, int userId);
    virtual void showMessageToUser(QTMessageType type, QString title, QString text);
    virtual bool currentlyChatting();
    virtual void endChat(ChatIndexType key);
    virtual ChatIndexType getCurrentChatWindowIndex();
    virtual void GotDisconnectMsg(QString text, QString title);

    // ---- the client callback interface, implemented once here for both
    // windows; a window overrides what it does differently. Operations the
    // base leaves alone keep the interface's empty defaults.
    void ShowConnectingDialog() override;
    void RemoveConnectingDialog() override;
    void Set_WindowText(const char* text) override;
    void Rcv_SetChatOptions(uint32_t color, uint16_t options) override;
    void Rcv_SystemOptions(uint32_t mask, uint32_t values) override;
    ZAN_TransferFileDlgCallback* VerifyTransferFileDlg(ZAN_TransferFileDlgCallback* dialog) override;
    void Msg_ShowMessageBox(const char* text, const char* title) override;
    void Msg_ReInitialize() override;
    void Msg_Disconnect(const char* text, const char* title) override;
    void Msg_NormalCloseWindow() override;
    void Msg_ForceCloseWindow() override;
    void Msg_StartLobby() override;
    void Msg_LobbyInitialized() override;
    void Msg_ShowFlagMessageBox(const char* text, const char* title) override;
    void Msg_ShowWhiteMessageBox(const char* text, const char* title) override;
    // The code is the request id with bit 31 for the direction; the event
    // carries it as a signed number.
    void Msg_FileTransferError(uint32_t code, const char* text) override;
    void Msg_FileTransferComplete(uint32_t id, const char* name) override;

    // ---- what the lobby and friends widget windows do alike
    // Lays the widget window out for its screen; the base has nothing to lay out.
    virtual void resizeWindow() {}
    // The window's own StopZANCommunications, then the window closes.
    void stopandclose();
    // Sends the chat font word and the chat option word to the server.
    void saveChatOptions();
    // The font dialog at "Helvetica [Cronyx]", 10 points; the choice is not used.
    void handleChatOptions();

    // The widgets of a widget window that the shared operations below act
    // on: each window names its own; null where it has not built them.
    struct WidgetWindowParts
    {
        // Page 0 the friends page, page 1 the settings page.
        QStackedWidget* pages = nullptr;
        // "See Chats", "Edit Friends", "Settings", "Login", "Logout".
        QWidget* topButtons[5] = {};
        // The box of the six roster buttons, whose row 3 takes a prompt in.
        QWidget* rosterButtonsBox = nullptr;
        // The two sort directions and the automatic sort mode.
        QAction* sortAscending = nullptr;
        QAction* sortDescending = nullptr;
        QAction* sortMode = nullptr;
    };
    virtual WidgetWindowParts widgetParts() const { return {}; }
    // Whether the widget window counts its member as logged in.
    virtual bool widgetLoggedIn() const { return false; }
    // The boxes the status-line and entry-box builders lay out; a window
    // that makes its boxes in the builders makes them here when asked.
    virtual QGroupBox* widgetStatusLineBox() { return nullptr; }
    virtual QGroupBox* widgetEntryBox() { return nullptr; }

    // The status label in a grid on the status-line box.
    void createStatusLine();
    // The chat line edit in a grid, margin 0, on the entry box.
    void createEntryBox();
    // Restyles the sample label from the chat words; each window its own.
    virtual void setSampleFont() {}
    // The chat option word `options` as a clicked option button of group 3
    // (shown in chat), 4 (time stamps) or 5 (senders' styles) makes it: the
    // group's bits cleared, then set by the selected buttons of that group
    // in the button's own window (the other window has buttons of the same
    // groups). False, and nothing written, for any other group.
    static bool chatOptionsFromGroup(const ZANOptionsButton& clicked, uint16_t options, uint16_t* result);

    // The four answers of the user-choice dialog, cleared before it opens.
    quint8 whereIsChoice = 0;
    quint8 blockChoice = 0;
    quint8 ignoreChoice = 0;
    quint8 removeChoice = 0;

    // A prompt of the widget window stays above it, without a title bar's
    // extras.
    static void keepOnTop(QDialog& dialog);
    // While the roster buttons box shows, a prompt goes into it, in the cell
    // below the buttons, with the given style; false when it stays a window.
    bool placeInRosterButtonsBox(QDialog& dialog, const QString& style);

public slots:
    // Shows the settings page.
    void goSettings();
    // Which top buttons show, by the logged-in state.
    void updateMenuButtons();
    // The sort directions are offered while the automatic sort is off.
    void updateSortItems();
    // The chat font lists' rows and the colour dialog: each makes the chat
    // words anew through changeChatStyle.
    void setUserFontSize(const QModelIndex& index);
    void setUserFontName(const QModelIndex& index);
    void setUserFontStyle(const QModelIndex& index);
    void getColorChoiceDialog();
    void returnWhereIs() { whereIsChoice = 1; }
    void returnBlockFriend() { blockChoice = 1; }
    void returnIgnoreFriend() { ignoreChoice = 1; }
    void returnRemoveFriend() { removeChoice = 1; }

public:

    // ---- plain operations
    void loadIconMacroList();
    QFont getSampleFont() const;
    QString getSampleTextColor() const;
    // False without a protocol object: nobody can be said to block us then.
    bool AmIBeingBlockedBy(uint32_t userId) const;
    void MainRequestFile(char* name, uint32_t value1, uint32_t value2, char* text1, char* text2,
                         ZAN_Conn* connection, QWidget* parent, uint32_t value3);
    void AddTransferFileDlg(QT_TransferFileDlg* dialog);
    void RemoveTransferFileDlg(QT_TransferFileDlg* dialog);
    // Writes "000111" and its NUL (7 bytes) into the buffer; answers 1.
    int GetMacID(char* buffer);
    int GetDriveSerialNumber();
    static void qSleep(int ms);

    // The local member's user id as the protocol object knows it; 0 while
    // there is no protocol object.
    uint32_t localUserId() const;

    // True while this window's poll is running (callbacks come from inside it).
    bool isPolling() const { return pollingComm != nullptr; }

    // The window's protocol object; null as soon as communications stop,
    // even while a poll still runs on the stopped object.
    ZAN_ClientComm* clientComm() const { return m_comm.get(); }
    // The one way a connection begins: whatever ran before is stopped first
    // (through the window's own StopZANCommunications), then the window
    // owns the new object until communications stop.
    void setClientComm(std::unique_ptr<ZAN_ClientComm> comm);

    // Closes every dialog this window shows (the connecting box included):
    // with the main window gone, none of them may keep the program alive.
    void closeDialogs();

    int pollTimerId = 0;
    int initCommResult = 0;
    QTTreeWidget friendsTree;
    QTTreeWidget chatTree;
    ZANLineEdit chatInputLine;
    ZANChatBoxEdit chatBox;
    ZANLabel chatTitleLabel;
    ZANLabel returnLabel;
    ChatTracker chatTracker;
    QLabel sampleLabel;
    QHash<QString, int> iconMacroList;
    uint16_t chatOptions = 0;
    uint32_t chatTextColor = 0;
    uint32_t systemOptions = 0;
    // Guarded: the user may close the box himself (Esc), which frees it.
    QPointer<QTMessageDialog> connectingDialog;

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    // Shown widget windows follow their size; a move changes nothing.
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    // A flag message from the server; the base shows it as a red dialog.
    virtual void showFlagMessage(QString title, QString text);
    // Makes the member's chat font word and chat option word these: stored
    // and sent to the server; false when the window kept the old ones.
    virtual bool changeChatStyle(uint32_t fontWord, uint16_t options);
    // A font list's choice was not taken: the lists show the words again.
    virtual void chatStyleKept() {}

private:
    // A font list's choice: the sample restyled when the window takes the
    // words, the lists shown again when it keeps the old ones.
    void takeListChoice(uint32_t fontWord, uint16_t options);

    std::unique_ptr<ZAN_ClientComm> m_comm;
    // The protocol object whose poll is running, and one stopped during that
    // poll: it is deleted when the poll has returned, never under it.
    ZAN_ClientComm* pollingComm = nullptr;
    std::unique_ptr<ZAN_ClientComm> retiredComm;
    // Dialogs shown and forgotten; those still open go with the window.
    QList<QPointer<QTMessageDialog>> shownDialogs;
};

// Chat font tables, fixed for the life of the program.
extern const QList<int> global_FontSizes;
extern const QStringList global_FontNames;
extern const QStringList global_FontNames2;
extern const QStringList global_FontStyles;

// The key colour of our pictures (opaque red 255, green 16, blue 255) and the
// fully transparent value that replaces it.
constexpr QRgb ZAN_KEY_COLOUR = 0xFFFF10FF;
constexpr QRgb ZAN_KEYED_OUT = 0x00000013;

// Replaces every pixel of the key colour; the image is converted to ARGB32.
QImage keyOutMagenta(const QImage& source);

// Player picture ":/n.png" at 19 x 19 (":/empty.png" below 1), keyed when asked;
// a null image when the picture does not exist.
QImage getIconImage(int n, bool keyed);
QImage getStatusImage(ConnectionStates s);
QIcon getTreeIcon(ConnectionStates s, int n);
