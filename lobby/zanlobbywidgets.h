#pragma once

// The lobby window's widget half: a page stack with the friends page and the
// settings page, the menu bar, the friends tree's context menu, the option
// buttons and the small dialogs. The member's lobby is the QML page; these
// widgets are made only when the window asks for them, and every operation
// of the window that uses them works, or does nothing, at any time.

#include <QList>
#include <QPointer>
#include <QString>

class QAction;
class QGroupBox;
class QListWidget;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QWidget;
class ZANOptionsButton;
class ZANPushButton;

// The widgets of the window; all are children of the window (or of its
// menus), so Qt frees them with it, and the pointers read null once gone.
struct LobbyWidgetWindow
{
    QPointer<QStackedWidget> pages;
    QPointer<QScrollArea> settingsScroll;

    // Top bar, in order: "See Chats", "Edit Friends", "Settings", "Login", "Logout".
    QPointer<ZANPushButton> seeChatsButton, editFriendsButton, settingsButton, loginButton, logoutButton;

    QPointer<QGroupBox> topBar, statusLine, mainBox, entryBox, returnLabelBox, onlineStatusBox, siteOptionsBox,
        fontOptionsBox, chatOptionsBox, timestampBox, customFontBox;
    // The add-players box of the main box and its filler cell, where the
    // are-you-sure prompt and the add dialogs place themselves while it shows.
    QPointer<QWidget> addPlayersBox, addPlayersFiller;

    // Option buttons by group: 1 status (4), 2 site options (6), 3 chat
    // display (4), 4 time stamps (3), 5 custom fonts (2).
    QList<QPointer<ZANOptionsButton>> statusButtons, siteButtons, chatButtons, timeButtons, fontButtons;

    QPointer<QListWidget> sizeList, nameList, styleList;
    QPointer<QPushButton> colourButton;

    // Menu actions, made by GenerateMenus.
    QPointer<QAction> whereIsAction, removeFriendAction, talkAction, addFriendAction, deleteGroupAction,
        broadcastFriendsAction, broadcastGroupAction, broadcastAllAction, logoutAction, loginAction, exitAction;
    QList<QPointer<QAction>> statusActions; // "Online", "Busy", "Do Not Disturb", "Appear Offline"
    QList<QPointer<QAction>> optionActions; // the six site options, by button value 0-5
    QPointer<QAction> aboutAction, sortAscendingAction, sortDescendingAction, autoSortAction, findAction;

    // Credentials the login dialog took without saving them: they go to the
    // connection from memory and never reach the settings store.
    bool typedCredentials = false;
    QString typedUser, typedPassword;
};
