import QtQuick 2.15
import QtQuick.Controls 2.15

// The open chats, one entry each, kept in step with the main page's list:
// choosing one shows that chat's page.
Menu {
    id: chatsMenu
    objectName: "chatsMenu"

    // Entries made by an instantiator and put into the menu: a repeater's
    // would be stacked among the menu's own items.
    Instantiator {
        model: appWindow.chatList
        delegate: PlainMenuItem {
            objectName: "chatEntry_" + index
            text: model.username
            onTriggered: {
                appWindow.moveToChat(model.chat1, model.chat2)
                chatsMenu.close()
            }
        }
        onObjectAdded: chatsMenu.insertItem(index, object)
        onObjectRemoved: chatsMenu.removeItem(object)
    }

    // The menu's list takes in the chats that came and went while it was
    // closed before the focus goes into it: laid out late, it hands the
    // focus to the entry that stood at an index before (an entry picked
    // while another window held the keys keeps the focus inside the menu),
    // and the menu and its list then chase the focus round in a loop.
    onAboutToShow: contentItem.forceLayout()
}
