#pragma once

// The base of the lobby and friends windows: the chat area's widgets, the
// player trees, the chat tracker, the emoticon table and the chat options,
// with default bodies for the window-side operations the widgets call.
//
// The protocol side (starting, polling and stopping the connection, queued
// events and message dialogs) joins this class with the protocol object.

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
#include <QString>
#include <QStringList>

#include <cstdint>

class ZAN_ClientComm;

class QT_ClientWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit QT_ClientWindow(QWidget* parent = nullptr);
    ~QT_ClientWindow() override;

    virtual void returnToMain();
    virtual void Send_Convo2Chat(int conversationId, int userId);
    virtual void Set_WindowText(const char* text);
    virtual void Rcv_SystemOptions(uint32_t mask, uint32_t values);
    virtual void Rcv_SetChatOptions(uint32_t color, uint16_t options);
    virtual bool currentlyChatting();
    virtual void endChat(ChatIndexType key);
    virtual ChatIndexType getCurrentChatWindowIndex();

    QFont getSampleFont() const;

    // The local member's user id as the protocol object knows it; 0 while
    // there is no protocol object.
    uint32_t localUserId() const;

    ZAN_ClientComm* comm = nullptr;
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
