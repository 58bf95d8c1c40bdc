import QtQuick 2.15
import QtQuick.Controls 2.15
import "Globals.js" as Globals
import "Pictures.js" as Pictures
import "SitePages.js" as SitePages

// The page of one private chat or conference: its lines as rich text, its
// participants with status and player pictures, an input line with Icons
// and Send, and a header of menus. The main page creates it, keys it and
// fills it; the friends window's text reaches it finished.
Item {
    id: chatPage

    objectName: "chatPage"
    property string pageType: "Chat Screen"
    property string windowType: "Chat"
    property int tableNum: 1
    // The chat key: the id is the wire's 32 bits, unsigned (an int would
    // make an id from 2^31 on negative, and no look-up would find the page
    // by it again), and the kind.
    property double chatID1: -1
    property int chatID2: -1
    property string chatScreenID: chatID1 + "-" + chatID2
    // Whether the picker this page opened is open, read off the overlays.
    readonly property bool iconListShows: appWindow.numAlertMessages > 0 && appWindow.isImageGridOpen(-1, chatID1, chatID2)
    // The chat entry's text: the emoticon picker adds its codes here.
    property alias entryText: input.text
    // The line the main window gives the keys while the page is shown.
    property alias entryLine: input
    property int topMenuPointSize: 24
    property int menuPaddingLeft: 40
    property int menuPaddingTop: 15
    property int guiPointSize: 18
    property int guiButtonPointSize: 28
    property string fontFamily: "Helvetica"
    // The chat's text. Held as the script's string: a string property would
    // copy the whole chat each time a line joins it.
    property var bodyTextText: ""
    property bool populationShown: true

    ListModel {
        id: participants
    }

    // ---- what the main page calls

    function addPlayer(name, playerid, status, sortorder, icon, position) {
        // A participant is listed once: a member joining again, without
        // a leave the page was told of, keeps his entry with his new values.
        for (var k = 0; k < participants.count; ++k) {
            if (participants.get(k).playerid === Number(playerid)) {
                participants.set(k, {
                    "name": String(name),
                    "status": Number(status),
                    "sortorder": Number(sortorder),
                    "icon": Math.abs(Number(icon)),
                    "position": Number(position)
                })
                return
            }
        }
        participants.append({
            "name": String(name),
            "playerid": Number(playerid),
            "status": Number(status),
            "sortorder": Number(sortorder),
            "icon": Math.abs(Number(icon)),
            "position": Number(position)
        })
        // One pass over neighbouring entries, up to the pair ending at the
        // next-to-last entry: the entry just added is left where it is.
        for (var i = 0; i + 1 < participants.count - 1; ++i) {
            if (participants.get(i + 1).name > participants.get(i).name)
                participants.move(i + 1, i, 1)
        }
    }

    function addChat(name, playerid, status, sortorder, icon, position, pChat) {
        var piece = "\n" + pChat
        body.grow(piece, function () { bodyTextText += piece })
    }

    function updatePlayerStatus(userid, statusstate) {
        for (var i = 0; i < participants.count; ++i) {
            if (participants.get(i).playerid == userid)
                participants.setProperty(i, "status", Number(statusstate))
        }
    }

    function removePlayer(userid) {
        for (var i = participants.count - 1; i >= 0; --i) {
            if (participants.get(i).playerid == userid)
                participants.remove(i)
        }
    }

    function getText() { return input.text }
    function setText(newText) { input.text = newText }

    // The main page's forms: the values as the friends window hands them
    // (user id, status, sort order, icon).
    function addChatUser(name, vals) {
        var v = vals || []
        addPlayer(name, v[0], v[1], v[2], v[3], v.length > 4 ? v[4] : 0)
    }
    function addChatLine(text) { addChat("", 0, 0, 0, 0, 0, text) }

    function participantAt(index) {
        var p = participants.get(index)
        return p.name + ":" + p.playerid + ":" + p.status + ":" + p.icon
    }
    function participantCount() { return participants.count }

    // Our pictures through the keying provider: their key colour transparent.
    function returnStatusIcon(status) {
        if (status === undefined || status === null)
            return Pictures.keyed("empty.png")
        switch (Number(status)) {
        case 16: return Pictures.keyed("Ico__Overlay_Online.png")
        case 17: return Pictures.keyed("Ico__Overlay_Busy.png")
        case 18: return Pictures.keyed("Ico__Overlay_DND.png")
        default: return Pictures.keyed("Ico__Overlay_Offline.png")
        }
    }
    function returnPlayerIcon(icon) {
        if (icon === undefined || icon === null)
            return Pictures.keyed("empty.png")
        return Pictures.keyed(icon + ".png")
    }

    // Send closes this page's picker, and no box the member has not read;
    // Return and Enter leave the picker open for his next line.
    function send(closePicker) {
        qmlFriends.sendChat(input.text, chatID1, chatID2)
        input.text = ""
        Qt.inputMethod.hide()
        if (closePicker)
            appWindow.closeImageGrid(-1, chatID1, chatID2)
    }

    function toggleIcons() {
        appWindow.toggleImageGrid(-1, chatID1, chatID2)
    }

    // The chat options page, and back here through the table number -1.
    // The chat goes on meanwhile: nothing is sent.
    function openChatOptions() {
        appWindow.moveToChatOptions(tableNum)
    }

    // "Lobby": the lobby while one is open, else the room listings.
    function goToLobby() {
        if (appWindow.lobbyOpened)
            appWindow.moveToLobby(0)
        else
            appWindow.moveToListings(0)
    }

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    // ---- header
    Rectangle {
        id: header
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: headerRow.height
        border.color: "black"
        border.width: 2

        Row {
            id: headerRow
            // The words stay while the chats' count changes: a word made
            // anew under the pointer would lose the member's click.
            Repeater {
                model: [
                    { "key": "options", "text": "Options" },
                    { "key": "chats", "text": "Chats" },
                    { "key": "friends", "text": "Friends" },
                    { "key": "lobby", "text": "Lobby" },
                    { "key": "help", "text": "Help" }
                ]
                delegate: Text {
                    objectName: "header_" + modelData.key
                    text: modelData.key === "chats" ? "Chats(" + appWindow.numChats + ")" : modelData.text
                    visible: modelData.key !== "chats" || appWindow.chatsAvailable
                    font.family: chatPage.fontFamily
                    font.pointSize: chatPage.topMenuPointSize
                    leftPadding: chatPage.menuPaddingLeft
                    topPadding: chatPage.menuPaddingTop
                    bottomPadding: chatPage.menuPaddingTop
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            switch (modelData.key) {
                            case "options": optionsMenu.popup(); break
                            case "chats": chatsMenu.popup(); break
                            case "friends": appWindow.moveToFriends(0); break
                            case "lobby": chatPage.goToLobby(); break
                            case "help": helpMenu.popup(); break
                            }
                        }
                    }
                }
            }
        }
    }

    Menu {
        id: optionsMenu
        objectName: "optionsMenu"
        width: 600
        MenuItem {
            objectName: "menuChatOptions"
            text: "Chat Options"
            // Menu id 1: the friends toggle.
            visible: typeof tableModel.isMenuVisible !== "function" || tableModel.isMenuVisible(Globals.ID_TOGGLEFRIENDS)
            height: visible ? implicitHeight : 0
            enabled: typeof tableModel.isMenuEnabled !== "function" || tableModel.isMenuEnabled(Globals.ID_TOGGLEFRIENDS)
            onTriggered: chatPage.openChatOptions()
        }
        MenuItem {
            objectName: "menuPopulation"
            text: chatPage.populationShown ? "Show Only Chat" : "Show Chat Population"
            onTriggered: chatPage.populationShown = !chatPage.populationShown
        }
        MenuSeparator {}
        MenuItem {
            objectName: "menuExit"
            text: "Exit"
            // Closing the page is local: the friends window is not told.
            onTriggered: appWindow.closeChat(chatPage.chatID1, chatPage.chatID2)
        }
    }

    ChatsMenu {
        id: chatsMenu
        width: 600
        topMargin: 50
        leftMargin: 50
    }

    Menu {
        id: helpMenu
        width: 600
        MenuItem {
            objectName: "menuHelpFeatures"
            text: "ZAN Site Features"
            onTriggered: menu2.openWebPage(SitePages.address(appWindow.siteWebAddress, "/sitepolicies/site.php"))
        }
        MenuItem {
            objectName: "menuHelpCruise"
            text: "ZAN Cruise Guidelines"
            onTriggered: menu2.openWebPage(SitePages.address(appWindow.siteWebAddress, "/sitepolicies/cruise.php"))
        }
        MenuItem {
            objectName: "menuHelpFaq"
            text: "ZAN Site FAQ"
            onTriggered: menu2.openWebPage(SitePages.address(appWindow.siteWebAddress, "/sitepolicies/sitefaq.php"))
        }
        MenuSeparator {}
        MenuItem {
            objectName: "menuHelpAbout"
            text: "About Mobile"
            onTriggered: appWindow.moveToAboutMobile(chatPage.tableNum)
        }
    }

    // ---- participants on the right
    TextMetrics {
        id: columnWidth
        font.pointSize: chatPage.guiPointSize
        text: "XXXXXXXXXXXXXXXXXXXX"
    }

    Rectangle {
        id: population
        objectName: "population"
        anchors.top: header.bottom
        anchors.bottom: inputRow.top
        anchors.right: parent.right
        width: chatPage.populationShown ? Math.min(columnWidth.width, chatPage.width / 2) : toggle.width
        color: "#B8CDE8"
        clip: true

        ListView {
            anchors.fill: parent
            anchors.leftMargin: toggle.width
            model: participants
            visible: chatPage.populationShown
            delegate: Rectangle {
                width: ListView.view.width
                height: nameText.implicitHeight * 1.2
                color: index % 2 === 0 ? "white" : "#d1e3fB"
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    Image {
                        source: chatPage.returnStatusIcon(model.status)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Image {
                        readonly property int side: tableModel.getPlatformType() === "Android" ? 48 : 32
                        source: chatPage.returnPlayerIcon(model.icon)
                        width: side
                        height: side
                    }
                    // A participant's name is a member's name, shown as it is
                    // written: never read as markup.
                    Text {
                        id: nameText
                        objectName: "participantName_" + index
                        text: model.name
                        textFormat: Text.PlainText
                        leftPadding: 10
                        font.pointSize: chatPage.guiPointSize
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }

        Rectangle {
            id: toggle
            width: toggleText.implicitWidth + 10
            height: parent.height / 2
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            color: "#cccccc"
            Text {
                id: toggleText
                anchors.centerIn: parent
                text: chatPage.populationShown ? ">" : "<"
                font.pointSize: chatPage.guiPointSize
            }
            MouseArea {
                anchors.fill: parent
                onClicked: chatPage.populationShown = !chatPage.populationShown
            }
        }
    }

    // ---- the lines
    ChatList {
        id: body
        objectName: "chatText"
        anchors.top: header.bottom
        anchors.bottom: inputRow.top
        anchors.left: parent.left
        anchors.right: population.left
        clip: true
        lineLeftPadding: 10
        // The newest line in view, with room under it.
        bottomMargin: 30
        source: chatPage.bodyTextText
    }

    // ---- the input line
    Row {
        id: inputRow
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: sendButton.implicitHeight

        TextField {
            id: input
            objectName: "chatInput"
            width: inputRow.width - iconsButton.width - sendButton.width
            height: parent.height
            font.pointSize: chatPage.guiButtonPointSize
            inputMethodHints: Qt.ImhSensitiveData
            background: Rectangle {
                border.width: 1
                border.color: input.activeFocus ? "#00aa00" : "black"
                color: input.activeFocus ? "white" : "#eeeeee"
            }
            Keys.onReturnPressed: chatPage.send(false)
            Keys.onEnterPressed: chatPage.send(false)
            // Tab goes round the line and its two buttons.
            KeyNavigation.tab: iconsButton
            KeyNavigation.backtab: sendButton
        }
        LineButton {
            id: iconsButton
            objectName: "iconsButton"
            text: "Icons"
            font.pointSize: chatPage.guiButtonPointSize
            onClicked: chatPage.toggleIcons()
            KeyNavigation.tab: sendButton
            KeyNavigation.backtab: input
        }
        LineButton {
            id: sendButton
            objectName: "sendButton"
            text: "Send"
            font.pointSize: chatPage.guiButtonPointSize
            onClicked: chatPage.send(true)
            KeyNavigation.tab: input
            KeyNavigation.backtab: iconsButton
        }
    }
}
