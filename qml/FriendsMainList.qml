import QtQuick 2.15
import QtQuick.Controls 2.15
import "Globals.js" as Globals
import "Pictures.js" as Pictures
import "SitePages.js" as SitePages
import "RequestCodes.js" as RequestCodes

// The friends page: the member's own name, the roster counts and the roster
// grouped under headings, a bar of menus (friend actions, open chats,
// status, options, help) and the buttons "Exit" and back to the lobby or
// the room listing. Friend actions go through the text entry page to the
// table model; status and options go straight to the friends window.
Item {
    id: friendsPage

    objectName: "friendsPage"
    property string pageType: "Friends List"
    property string windowType: "Friends"
    property string welcomeText: qmlFriends.getUsername()

    // The selection: the row shown highlighted and the member (or heading)
    // it stands for. The member is what counts: when the roster changes
    // under the selection, the highlight follows him, so a click never acts
    // on someone who merely took his row; when his row goes, the highlight
    // goes and his name and group stay for the menu entries.
    property int selectedRow: -1
    property string selectedName: ""
    property string selectedGroup: ""

    property int menuPaddingLeft: 40
    property int menuPaddingTop: 15
    property int menuBorderSize: 1

    // Picture size: larger on the phone platforms.
    readonly property int pictureSize: tableModel.getPlatformType() === "Android" ? 48 : 32
    // Height of a shown entry of the friends, status and options menus.
    readonly property real menuEntryHeight: entryProbe.implicitHeight
    // Bumped whenever a menu opens, so that entries ask the table model
    // again: rights arrive with a login, after the page was built.
    property int rightsTick: 0
    // A status chosen here, checked at once until the friends window
    // reports the member's status.
    property string pendingStatus: ""


    readonly property var lobbyButtonText: appWindow.lobbyOpened ? lobbyName() : "Lobby Listings"

    // Menu ids as the table model knows them (the inline entries below do
    // not see the page's imports).
    readonly property int idWhereIs: Globals.ID_WHEREIS

    // Role numbers of the roster model.
    readonly property int roleUserName: 258
    readonly property int roleGroupName: 261

    function setWelcomeText(newText) {
        welcomeText = newText
    }

    function lobbyName() {
        var name = tableModel.getLobbyName()
        return String(name).length < 15 ? String(name) : "Active Lobby"
    }

    function hasRight(id) {
        return rightsTick >= 0 && typeof tableModel.hasValidRights === "function" && tableModel.hasValidRights(id)
    }
    function menuVisible(id) {
        return rightsTick >= 0 && typeof tableModel.isMenuVisible === "function" && tableModel.isMenuVisible(id)
    }
    function menuEnabled(id) {
        return rightsTick >= 0 && typeof tableModel.isMenuEnabled === "function" && tableModel.isMenuEnabled(id)
    }

    function isHeading(name, group) {
        return String(name) === String(group)
    }

    // Whether a row is the one the selection stands for.
    function isSelected(name, group) {
        if (selectedRow < 0)
            return false
        if (selectedName === "")
            return isHeading(name, group) && String(group) === selectedGroup
        return !isHeading(name, group) && String(name) === selectedName && String(group) === selectedGroup
    }

    function clearSelection() {
        selectedRow = -1
        selectedName = ""
        selectedGroup = ""
    }

    // After the roster changed: the row that now shows the selected member
    // or heading. When he is gone no row is highlighted, but his name and
    // group stay for the menu entries that start with them.
    function followSelection() {
        if (selectedRow < 0)
            return
        var rows = qmlFriendModel.rowCount()
        for (var r = 0; r < rows; ++r) {
            var index = qmlFriendModel.index(r, 0)
            var name = qmlFriendModel.data(index, roleUserName)
            var group = qmlFriendModel.data(index, roleGroupName)
            if (name !== undefined && String(name) !== "" && isSelected(name, group)) {
                selectedRow = r
                return
            }
        }
        selectedRow = -1
    }

    // A click on a row (either button). Rows without a name take no clicks.
    function rowClicked(row, name, group) {
        if (name === undefined || name === null || String(name) === "")
            return
        if (!isSelected(name, group)) {
            selectedRow = row
            selectedGroup = String(group)
            selectedName = isHeading(name, group) ? "" : String(name)
            return
        }
        // A second click on the selected member: his chat, or a talk request.
        if (selectedName !== "" && selectedGroup !== "Blocked Players" && selectedGroup !== "Ignore In Lobby") {
            var shown = appWindow.numChats > 0 && appWindow.findAndMoveToChat(selectedName)
            if (!shown)
                tableModel.requestFriendAction(selectedName, "", RequestCodes.TALK_TO_NICK, 1)
        }
        clearSelection()
    }

    // The roster entry of the friends menu, by the selection.
    function rosterEntryText() {
        if (selectedGroup === "Blocked Players")
            return selectedName === "" ? "Block Player" : "Unblock Player"
        if (selectedGroup === "Ignore In Lobby")
            return selectedName === "" ? "Ignore Player" : "Unignore Player"
        return "Remove Friend"
    }
    function rosterEntryCode(text) {
        switch (text) {
        case "Unblock Player": return RequestCodes.UNBLOCK
        case "Unignore Player": return RequestCodes.UNIGNORE
        case "Block Player": return RequestCodes.BLOCK
        case "Ignore Player": return RequestCodes.IGNORE
        default: return RequestCodes.NOFRIEND
        }
    }

    function talkToFriend() {
        if (appWindow.numChats > 0 && appWindow.findAndMoveToChat(selectedName))
            return
        appWindow.moveToEnter("Talk to a Friend", "Username", RequestCodes.TALK_TO_NICK, false, "", selectedName, 1)
    }

    function openMenu(menu) {
        rightsTick++
        menu.parent = friendsPage
        menu.x = 0
        menu.y = 0
        menu.open()
    }

    Connections {
        target: qmlFriendModel
        ignoreUnknownSignals: true
        // A rebuild removes and inserts every row in one go: look once it
        // is over, not in between.
        function onRowsInserted() { Qt.callLater(friendsPage.followSelection) }
        function onRowsRemoved() { Qt.callLater(friendsPage.followSelection) }
        function onRowsMoved() { Qt.callLater(friendsPage.followSelection) }
        function onDataChanged() { Qt.callLater(friendsPage.followSelection) }
        function onModelReset() { Qt.callLater(friendsPage.followSelection) }
    }

    Connections {
        target: appWindow
        function onOnlineStatusChanged() { friendsPage.pendingStatus = "" }
    }

    // The height of a menu entry: a line of text at 18 points and 20 below.
    Text {
        id: entryProbe
        visible: false
        text: "XXXXXXXXXXXXXXXXXXXX"
        font.pointSize: (tableModel.getPlatformType() === "MacOSX" || tableModel.getPlatformType() === "MSWindows")
                        ? appWindow.globalMacTableTextPointSize : appWindow.globalTableTextPointSize
        bottomPadding: 20
    }

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    // A title of the menu bar, which opens its menu.
    component MenuTitle: Text {
        property string key
        property var menu
        objectName: "title_" + key
        font.pointSize: appWindow.globalMenuPointSize
        leftPadding: friendsPage.menuPaddingLeft
        topPadding: friendsPage.menuPaddingTop
        bottomPadding: friendsPage.menuPaddingTop
        MouseArea {
            anchors.fill: parent
            onClicked: friendsPage.openMenu(parent.menu)
        }
    }

    // ---- menu bar
    Rectangle {
        id: menuBar
        objectName: "menuBar"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: menuRow.height + 5
        color: "white"
        border.color: "black"
        border.width: friendsPage.menuBorderSize

        // Each title stands 40 to the right of the one before (its padding).
        Row {
            id: menuRow
            MenuTitle { key: "friends"; text: "Friends"; menu: friendsMenu }
            MenuTitle {
                key: "chats"
                text: "Chats(" + appWindow.numChats + ")"
                visible: appWindow.chatsAvailable
                menu: chatsMenu
            }
            MenuTitle { key: "status"; text: "Status"; menu: statusMenu }
            MenuTitle { key: "options"; text: "Options"; menu: optionsMenu }
            MenuTitle { key: "help"; text: "Help"; menu: helpContextMenu }
        }
    }

    // ---- body
    Rectangle {
        id: popView
        objectName: "popView"
        anchors.top: menuBar.bottom
        anchors.bottom: bottomOptionsRectangle.top
        anchors.left: parent.left
        anchors.right: parent.right
        color: "#d1e3fB"

        Rectangle {
            id: welcomeRect
            objectName: "welcomeRect"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            height: welcome.implicitHeight + 5
            color: "transparent"
            border.color: "black"
            border.width: 1
            Text {
                id: welcome
                objectName: "welcomeText"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: friendsPage.welcomeText
                font.pointSize: appWindow.globalHeaderPointSize
            }
        }

        Rectangle {
            id: popListCountRect
            objectName: "popListCountRect"
            anchors.top: welcomeRect.bottom
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.right: parent.right
            height: popListCountText.implicitHeight + 5
            color: "transparent"
            border.color: "black"
            border.width: 1
            Text {
                id: popListCountText
                objectName: "popListCountText"
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: appWindow.popListCount
                font.pointSize: appWindow.globalPopTextPointSize
            }
        }

        Rectangle {
            id: onlineCountRect
            objectName: "onlineCountRect"
            anchors.top: popListCountRect.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            height: onlineCountText.implicitHeight + 5
            color: "transparent"
            border.color: "black"
            border.width: 1
            Text {
                id: onlineCountText
                objectName: "onlineCountText"
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: appWindow.onlineCount
                font.pointSize: appWindow.globalPopTextPointSize
            }
        }

        Rectangle {
            id: orvaneFriendsTitle
            objectName: "orvaneFriendsTitle"
            anchors.top: onlineCountRect.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            height: onlineCountText.implicitHeight + 5
            color: "white"
            Image {
                id: sailboatZOF
                objectName: "sailboatZOF"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                source: Pictures.keyed("0.png")
                width: friendsPage.pictureSize
                height: friendsPage.pictureSize
            }
            Text {
                anchors.left: sailboatZOF.right
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: 10
                textFormat: Text.PlainText
                text: "Orvane Friends"
                font.pointSize: appWindow.globalPopTextPointSize
            }
        }

        Rectangle {
            id: firstTablePopRect
            objectName: "firstTablePopRect"
            anchors.top: orvaneFriendsTitle.bottom
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            color: "#d1e3fB"

            ListView {
                id: firstTablePopView
                objectName: "firstTablePopView"
                anchors.fill: parent
                anchors.margins: 5
                clip: true
                model: qmlFriendModel
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {
                    policy: firstTablePopView.contentHeight > firstTablePopView.height ? ScrollBar.AlwaysOn
                                                                                       : ScrollBar.AlwaysOff
                }

                delegate: Rectangle {
                    id: rowItem
                    readonly property string rowName: model.UserNameRole === undefined || model.UserNameRole === null
                                                      ? "" : String(model.UserNameRole)
                    readonly property string rowGroup: model.GroupNameRole === undefined || model.GroupNameRole === null
                                                       ? "" : String(model.GroupNameRole)
                    readonly property string rowStatus: model.IconStatusRole === undefined || model.IconStatusRole === null
                                                        ? "" : String(model.IconStatusRole)
                    readonly property string rowPicture: model.IconPlayerRole === undefined || model.IconPlayerRole === null
                                                         ? "" : String(model.IconPlayerRole)
                    readonly property bool selected: friendsPage.isSelected(rowName, rowGroup)
                                                     && friendsPage.selectedRow >= 0
                    readonly property bool topHeading: rowName === "Orvane Friends" || rowName === "Blocked Players"
                                                       || rowName === "Ignore In Lobby"

                    objectName: "rosterRow_" + index
                    width: ListView.view.width
                    height: rowName === "" ? 0 : lineProbe.implicitHeight * 1.2
                    visible: height > 0
                    color: index % 2 === 0 ? "white" : "#d1e3fB"

                    Text {
                        id: lineProbe
                        visible: false
                        text: "X"
                        font.pointSize: appWindow.globalPopTextPointSize
                    }

                    Rectangle {
                        objectName: "cell"
                        anchors.fill: parent
                        color: rowItem.selected ? "#4444ff" : "transparent"

                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            // The two blanks only make room (the blank picture
                            // is colour-keyed, and would show its key here).
                            Item {
                                objectName: "blank1"
                                width: rowItem.topHeading || rowItem.rowName === "" ? 0 : friendsPage.pictureSize
                                height: friendsPage.pictureSize
                            }
                            Item {
                                objectName: "blank2"
                                width: rowItem.rowStatus !== "" ? friendsPage.pictureSize : 0
                                height: friendsPage.pictureSize
                            }
                            Image {
                                objectName: "statusPicture"
                                source: Pictures.keyed(rowItem.rowStatus)
                                visible: rowItem.rowStatus !== ""
                                width: rowItem.rowStatus !== "" ? friendsPage.pictureSize : 0
                                height: friendsPage.pictureSize
                            }
                            Image {
                                objectName: "playerPicture"
                                source: Pictures.keyed(rowItem.rowPicture)
                                width: friendsPage.pictureSize
                                height: friendsPage.pictureSize
                            }
                            Text {
                                objectName: "rowName"
                                anchors.verticalCenter: parent.verticalCenter
                                leftPadding: 10
                                textFormat: Text.PlainText
                                text: rowItem.rowName
                                color: rowItem.selected ? "white" : "black"
                                font.bold: rowItem.selected
                                font.pointSize: appWindow.globalPopTextPointSize
                            }
                        }
                    }

                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        onClicked: friendsPage.rowClicked(index, rowItem.rowName, rowItem.rowGroup)
                    }
                }
            }
        }
    }

    // ---- buttons
    Item {
        id: bottomOptionsRectangle
        objectName: "bottomOptionsRectangle"
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: exitButtonRect.height

        GradientButton {
            id: exitButtonRect
            objectName: "exitButtonRect"
            anchors.left: parent.left
            width: parent.width / 2
            height: implicitHeight
            heightFactor: 2.5
            text: "Exit"
            font.pointSize: appWindow.globalButtonPointSize
            font.family: appWindow.globalFontFamily
            onClicked: appWindow.close()
        }
        GradientButton {
            id: listingsButtonRect
            objectName: "listingsButtonRect"
            anchors.left: exitButtonRect.right
            anchors.right: parent.right
            height: exitButtonRect.height
            wrapLabel: true
            text: friendsPage.lobbyButtonText
            font.pointSize: appWindow.globalButtonPointSize
            font.family: appWindow.globalFontFamily
            onClicked: {
                if (appWindow.lobbyOpened)
                    appWindow.moveToLobby(0)
                else
                    appWindow.moveToListings(0)
            }
        }
    }

    // ---- menus
    Menu {
        id: friendsMenu
        objectName: "friendsMenu"
        width: 600
        bottomMargin: 0
        bottomPadding: 10
        font.pointSize: appWindow.globalMenuPointSize

        MenuItem {
            objectName: "whereIsText"
            text: "Where is This Friend"
            height: visible ? friendsPage.menuEntryHeight : 0
            enabled: friendsPage.hasRight(Globals.ID_WHEREIS)
            onTriggered: appWindow.moveToEnter("Whereis", "Username", RequestCodes.WHEREIS, false, "", friendsPage.selectedName, 1)
        }
        MenuItem {
            id: multiPick
            objectName: "multiPick"
            text: friendsPage.rosterEntryText()
            visible: friendsPage.menuVisible(Globals.ID_TOGGLEFRIENDS)
            height: visible ? friendsPage.menuEntryHeight : 0
            enabled: friendsPage.menuEnabled(Globals.ID_TOGGLEFRIENDS)
            onTriggered: appWindow.moveToEnter(multiPick.text, "Username", friendsPage.rosterEntryCode(multiPick.text),
                                               false, "", friendsPage.selectedName, 1)
        }
        MenuSeparator {}
        MenuItem {
            objectName: "talkText"
            text: "Talk to a Friend"
            visible: friendsPage.menuVisible(Globals.ID_TOGGLEFRIENDS)
            height: visible ? friendsPage.menuEntryHeight : 0
            enabled: friendsPage.menuEnabled(Globals.ID_TOGGLEFRIENDS)
            onTriggered: friendsPage.talkToFriend()
        }
        MenuItem {
            objectName: "addFriendText"
            text: "Add a New Friend"
            visible: friendsPage.menuVisible(Globals.ID_TOGGLEFRIENDS)
            height: visible ? friendsPage.menuEntryHeight : 0
            enabled: friendsPage.menuEnabled(Globals.ID_TOGGLEFRIENDS)
            onTriggered: appWindow.moveToEnter("Add Friend", "Username", RequestCodes.FRIEND, true, "Add Group", friendsPage.selectedName, 1)
        }
        MenuItem {
            // The name and group typed go as an add-friend request over the
            // lobby's connection (no source): nothing goes while there is
            // no lobby.
            objectName: "startGroupText"
            text: "Start Group Conference..."
            visible: friendsPage.menuVisible(Globals.ID_TOGGLEFRIENDS)
            height: visible ? friendsPage.menuEntryHeight : 0
            enabled: friendsPage.menuEnabled(Globals.ID_TOGGLEFRIENDS)
            onTriggered: appWindow.moveToEnter("Start Group Conference", "Username", RequestCodes.FRIEND, true, "Add Group")
        }
        MenuItem {
            objectName: "deleteGroupText"
            text: "Delete Group..."
            visible: friendsPage.menuVisible(Globals.ID_TOGGLEFRIENDS)
            height: visible ? friendsPage.menuEntryHeight : 0
            enabled: friendsPage.menuEnabled(Globals.ID_TOGGLEFRIENDS)
            onTriggered: appWindow.moveToEnter("Delete Group...", "GroupName", RequestCodes.DELETE_GROUP, false, "Delete Group",
                                               friendsPage.selectedGroup, 1)
        }
        MenuSeparator {}
        MenuItem {
            objectName: "broadcastAllFriendsText"
            text: "Broadcast to All Friends"
            visible: friendsPage.menuVisible(Globals.ID_FRIENDS_BROADCAST)
            height: visible ? friendsPage.menuEntryHeight : 0
            onTriggered: appWindow.moveToEnter("Broadcast to All Friends", "Message", RequestCodes.BROADCAST_FRIENDS, false, "", "", 1)
        }
        MenuItem {
            objectName: "broadcastGroupText"
            text: "Broadcast to a Group"
            visible: friendsPage.menuVisible(Globals.ID_SITE_BROADCAST)
            height: visible ? friendsPage.menuEntryHeight : 0
            enabled: friendsPage.selectedGroup !== ""
            onTriggered: appWindow.moveToEnter("Broadcast to a group", "Group", RequestCodes.BROADCAST_GROUP, true, "Message",
                                               friendsPage.selectedGroup, 1)
        }
        MenuItem {
            objectName: "broadcastEveryoneText"
            text: "Broadcast to Everyone"
            visible: friendsPage.menuVisible(Globals.ID_SITE_BROADCAST)
            height: visible ? friendsPage.menuEntryHeight : 0
            onTriggered: appWindow.moveToEnter("Broadcast to Everyone", "Message", RequestCodes.BROADCAST_EVERYONE, false, "", "", 1)
        }
    }

    ChatsMenu {
        id: chatsMenu
        width: 600
        bottomMargin: 0
        bottomPadding: 0
        font.pointSize: appWindow.globalMenuPointSize
    }

    // A status the member may choose: checked while it is his status; a
    // choice shows at once, until the server's report decides.
    component StatusEntry: MenuItem {
        property string statusText
        property string sentText
        text: statusText
        checkable: true
        checked: (friendsPage.pendingStatus !== "" ? friendsPage.pendingStatus : appWindow.onlineStatus) === statusText
        height: visible ? friendsPage.menuEntryHeight : 0
        enabled: friendsPage.hasRight(friendsPage.idWhereIs)
        onTriggered: {
            friendsPage.pendingStatus = statusText
            checked = Qt.binding(function() {
                return (friendsPage.pendingStatus !== "" ? friendsPage.pendingStatus
                                                         : appWindow.onlineStatus) === statusText
            })
            qmlFriends.setMyStatus(sentText)
        }
    }

    Menu {
        id: statusMenu
        objectName: "statusMenu"
        width: 600
        bottomMargin: 0
        bottomPadding: 10
        font.pointSize: appWindow.globalMenuPointSize
        StatusEntry { objectName: "menuOnline"; statusText: "Online"; sentText: "Online" }
        StatusEntry { objectName: "menuBusy"; statusText: "Busy"; sentText: "Busy" }
        StatusEntry { objectName: "menuDND"; statusText: "Do Not Disturb"; sentText: "Do Not Disturb" }
        StatusEntry { objectName: "menuOffline"; statusText: "Appear Offline"; sentText: "Offline" }
    }

    // One friends option: checked while the friends window says it is on.
    // The mark shows the window's option word, which changes only when the
    // choice reached the server.
    component OptionEntry: MenuItem {
        property string rootProperty
        checkable: true
        checked: appWindow[rootProperty] === true
        height: visible ? friendsPage.menuEntryHeight : 0
        enabled: friendsPage.hasRight(friendsPage.idWhereIs)
        onTriggered: {
            var wanted = checked
            checked = Qt.binding(function() { return appWindow[rootProperty] === true })
            qmlFriends.setMySystemOptions(objectName, wanted)
        }
    }

    Menu {
        id: optionsMenu
        objectName: "optionsMenu"
        width: 600
        bottomMargin: 0
        bottomPadding: 10
        font.pointSize: appWindow.globalMenuPointSize
        OptionEntry { objectName: "menuShowOnlyOnline"; text: "Show Only Online"; rootProperty: "systemShowOnlyOnline" }
        OptionEntry {
            objectName: "menuSoundForNewChat"
            text: "Sound for All Chats"
            rootProperty: "systemSoundForNewChats"
        }
        OptionEntry {
            objectName: "menuAnnounceFriendOnline"
            text: "Announce Friend Online"
            rootProperty: "systemAnnounceFriendOnline"
        }
        OptionEntry {
            objectName: "menuBlockAllBroadcasts"
            text: "Block All Broadcasts"
            rootProperty: "systemBlockAllBroadcasts"
        }
        OptionEntry {
            objectName: "menuOnlineToFriendsOnly"
            text: "Online to Friends Only"
            rootProperty: "systemOnlineToFriendsOnly"
        }
        MenuItem {
            objectName: "menuChatOptions"
            text: "Chat Options ..."
            visible: friendsPage.menuVisible(Globals.ID_TOGGLEFRIENDS)
            height: visible ? implicitHeight : 0
            enabled: friendsPage.menuEnabled(Globals.ID_TOGGLEFRIENDS)
            onTriggered: {
                appWindow.defaultSource = 1
                appWindow.moveToChatOptions(-1)
            }
        }
        OptionEntry {
            objectName: "menuboldPlayerListFont"
            text: "Bold Player List Font"
            rootProperty: "systemBoldPlayerListFont"
        }
    }

    Menu {
        id: helpContextMenu
        objectName: "helpContextMenu"
        width: 600
        bottomMargin: 0
        bottomPadding: 0
        font.pointSize: appWindow.globalMenuPointSize
        MenuItem {
            text: "ZAN Site Features"
            onTriggered: menu2.openWebPage(SitePages.address(appWindow.siteWebAddress, "/sitepolicies/site.php"))
        }
        MenuItem {
            text: "ZAN Cruise Guidelines"
            onTriggered: menu2.openWebPage(SitePages.address(appWindow.siteWebAddress, "/sitepolicies/cruise.php"))
        }
        MenuItem {
            text: "ZAN Site FAQ"
            onTriggered: menu2.openWebPage(SitePages.address(appWindow.siteWebAddress, "/sitepolicies/sitefaq.php"))
        }
        MenuSeparator {}
        MenuItem {
            objectName: "helpAboutItem"
            text: "About Mobile"
            onTriggered: appWindow.moveToAboutMobile(-1)
        }
    }
}
