#pragma once

// Reports of the protocol roles that must not act inside the poll (they show
// a box, stop the connection, close the window or send a command) travel to
// the window as these events and are handled on a later turn of the event
// loop. Texts arrive as 8-bit strings and are read as Latin-1; a null text
// gives an empty string.

#include "zan_text.h"

#include <QEvent>
#include <QString>

#include <cstdint>

enum ZANUIEventType : int {
    ZANEvent_CloseProgram = 1059,
    ZANEvent_ForceCloseProgram = 1060,
    ZANEvent_FileTransferError = 1500,
    ZANEvent_FileTransferComplete = 1501,
    ZANEvent_ShowMessageBox = 1502,
    ZANEvent_Disconnect = 1503,
    ZANEvent_StartLobby = 1504,
    ZANEvent_LobbyInitialized = 1505,
    ZANEvent_FlagMessage = 1506,
    ZANEvent_ShowWhiteMessage = 1507,
    ZANEvent_ReInitialize = 1511,
};

inline QString zanLatin1(const char* text)
{
    return text ? ZAN_Text::fromLatin1(text) : QString("");
}

// An event without payload.
template <int EventType>
class ZANPlainEvent : public QEvent
{
public:
    ZANPlainEvent()
        : QEvent(QEvent::Type(EventType))
    {
    }
};

// An event carrying a message text and its title, in the order the
// callback operation takes them.
template <int EventType>
class ZANTextEvent : public QEvent
{
public:
    ZANTextEvent(const char* text, const char* title)
        : QEvent(QEvent::Type(EventType))
        , text(zanLatin1(text))
        , title(zanLatin1(title))
    {
    }

    QString text;
    QString title;
};

class ZANCloseProgramEvent : public ZANPlainEvent<ZANEvent_CloseProgram>
{
};
class ZANForceCloseProgramEvent : public ZANPlainEvent<ZANEvent_ForceCloseProgram>
{
};
class ZANStartLobbyEvent : public ZANPlainEvent<ZANEvent_StartLobby>
{
};
class ZANLobbyInitializedEvent : public ZANPlainEvent<ZANEvent_LobbyInitialized>
{
};
class ZANReInitializeEvent : public ZANPlainEvent<ZANEvent_ReInitialize>
{
};

class ZANShowMessageBoxEvent : public ZANTextEvent<ZANEvent_ShowMessageBox>
{
public:
    using ZANTextEvent<ZANEvent_ShowMessageBox>::ZANTextEvent;
};
class ZANDisconnectEvent : public ZANTextEvent<ZANEvent_Disconnect>
{
public:
    using ZANTextEvent<ZANEvent_Disconnect>::ZANTextEvent;
};
class ZANFlagMessageEvent : public ZANTextEvent<ZANEvent_FlagMessage>
{
public:
    using ZANTextEvent<ZANEvent_FlagMessage>::ZANTextEvent;
};
class ZANShowWhiteMessageEvent : public ZANTextEvent<ZANEvent_ShowWhiteMessage>
{
public:
    using ZANTextEvent<ZANEvent_ShowWhiteMessage>::ZANTextEvent;
};

class ZANFileTransferErrorEvent : public QEvent
{
public:
    ZANFileTransferErrorEvent(int code, const char* text)
        : QEvent(QEvent::Type(ZANEvent_FileTransferError))
        , code(code)
        , text(zanLatin1(text))
    {
    }

    int code;
    QString text;
};

class ZANFileTransferCompleteEvent : public QEvent
{
public:
    ZANFileTransferCompleteEvent(uint32_t id, const char* name)
        : QEvent(QEvent::Type(ZANEvent_FileTransferComplete))
        , id(id)
        , name(zanLatin1(name))
    {
    }

    uint32_t id;
    QString name;
};
