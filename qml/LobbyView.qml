import QtQuick 2.15
import QtQuick.Controls 2.15
import "Globals.js" as Globals
import "Pictures.js" as Pictures
import "SitePages.js" as SitePages
import "Markup.js" as Markup
import "RequestCodes.js" as RequestCodes

// The lobby room: its tables, the members present and the lobby chat, with
// the seat menu of a table and the lobby, tools, moderator and link menus.
// The page keeps only what it shows; every action is a call of the table
// model or of the main window.
Item {
    id: lobbyPage
    objectName: "lobbyPage"

    property string pageType: "Lobby View"
    property string windowType: "Lobby"
    property int tableNum: 0

    property string selectedPlayer: ""
    // The chat entry line's text (the emoticon picker adds to it).
    property alias entryText: chatEntry.text
    // The line the main window gives the keys while the page is shown.
    property alias entryLine: chatEntry
    property bool popViewInvisible: false
    property bool tablesInvisible: false
    // Whether the picker this page opened is open, read off the overlays.
    readonly property bool iconListShows: appWindow.numAlertMessages > 0 && appWindow.isImageGridOpen(0)
    property int displayMode: 1

    // The seat menu of the table clicked last.
    property bool vis1: false
    property bool vis2: false
    property bool vis3: false
    property bool vis4: false
    property bool botsit1: false
    property bool botsit2: false
    property bool botsit3: false
    property bool botsit4: false
    property bool kibbitz1: false
    property bool kibbitz2: false
    property bool kibbitz3: false
    property bool kibbitz4: false
    property bool isSitting1: false
    property bool isSitting2: false
    property bool isSitting3: false
    property bool isSitting4: false
    property bool isNotStarted1: false
    property bool isNotStarted2: false
    property bool isNotStarted3: false
    property bool isNotStarted4: false

    property int guiPointSize: 18
    property int guiPopPointSize: 16
    property int guiPopPointHeaderSize: 20
    property int guiRowSize: 24
    property int guiPopRowSize: 26
    property int guiMultiLineRowSize: 32
    property int guiTableListingRow: 26
    property int guiTableListingFont: 24
    property int menuPaddingLeft: 40
    property int menuPaddingTop: 15
    property int menuBorderSize: 1

    readonly property string platformType: tableModel.getPlatformType()
    readonly property bool desktop: platformType === "MacOSX" || platformType === "MSWindows"

    // ---- actions

    function tableClicked(row) {
        appWindow.tableNumber = row + 1
        var t = appWindow.tableNumber
        readSeatFlags()
        if (tableModel.isPlaying(t)) {
            appWindow.moveToGame(t)
            return
        }
        seatMenu.popup()
    }

    // The seat menu's flags, as the table model answers for the table
    // clicked last.
    function readSeatFlags() {
        var t = appWindow.tableNumber
        for (var n = 1; n <= 4; ++n) {
            lobbyPage["vis" + n] = tableModel.seatAvailable(t, n)
            lobbyPage["botsit" + n] = tableModel.botSitting(t, n)
            lobbyPage["kibbitz" + n] = tableModel.kibbitzable(t, n)
            lobbyPage["isSitting" + n] = tableModel.isSitting(t, n)
            lobbyPage["isNotStarted" + n] = tableModel.isSittingAndNotStarted(t, n)
        }
    }

    // The room's echoes change the table while its menu is open (the
    // member's own sit comes back a poll after he asked): the menu shows
    // what applies as it stands, so an entry never does other than it says
    // ("Sit at Seat 2" and "Leave Table" make the same call).
    Connections {
        target: tableModel
        enabled: seatMenu.visible
        function onDataChanged(topLeft, bottomRight) {
            var row = appWindow.tableNumber - 1
            if (topLeft.row <= row && row <= bottomRight.row)
                lobbyPage.readSeatFlags()
        }
        function onModelReset() {
            lobbyPage.readSeatFlags()
        }
    }

    function playerClicked(name) {
        if (!name)
            return
        selectedPlayer = name
        // The box knows the member's own name by this, in the form its
        // title takes: the friends login may have left it empty.
        appWindow.friendsUsername = ownNormalizedName()
        appWindow.showAlertWindow(tableModel.generateTableList(name),
                                  "Status for " + tableModel.getNormalizedUsername(name))
    }

    // The member's own name as the room lists him; as he logged in while it
    // does not list him.
    function ownNormalizedName() {
        var own = tableModel.returnUsername()
        var listed = tableModel.getNormalizedUsername(own)
        return listed ? listed : own
    }

    // Whatever the line holds: the table model sends nothing for an empty
    // one, and this page's picker closes either way. A box the member has
    // not read stays.
    function sendChat() {
        tableModel.sendEnteredChat(chatEntry.text)
        chatEntry.text = ""
        Qt.inputMethod.hide()
        appWindow.closeImageGrid(0)
    }

    function toggleIcons() {
        appWindow.toggleImageGrid(0)
    }

    // A prompt for a request: the first field pre-filled with the member
    // clicked last unless the entry names its own field.
    function prompt(title, request, second, firstLabel, noDefault) {
        appWindow.moveToEnter(title, firstLabel ? firstLabel : "Username", request, second !== "", second,
                              noDefault ? "" : selectedPlayer)
    }

    function refreshPopulation() {
        appWindow.lobbyPopListCount = "Population: " + tableModel.getLobbyPlayerCount()
        appWindow.userPermits = tableModel.getMyPermits()
        appWindow.menu1Name = tableModel.getMenu1Name()
        appWindow.menu2Name = tableModel.getMenu2Name()
        refreshModerate()
    }
    function refreshModerate() {
        appWindow.menuModerate = tableModel.isMenuChecked(Globals.ID_SETMODERATE) ? "Set Moderate Off"
                                                                                  : "Set Moderate On"
    }
    function refreshInvisible() {
        appWindow.invisibleOption = tableModel.isVisible() ? "Go Invisible" : "Become Visible"
    }

    // Leaving the room: its chat goes and its connection stops, which
    // closes the room's pages.
    function exitLobby() {
        appWindow.lobbyChatText = ""
        appWindow.lobbyOpened = false
        tableModel.stopZANCommunications()
    }

    // The help pages are the site's own: their paths go after its address.
    function openHelp(path) {
        menu2.openWebPage(SitePages.address(appWindow.siteWebAddress, path))
    }

    // Whether an entry shows, or may be chosen, by the member's rights. The
    // rights are passed so that each binding that asks reads userPermits:
    // the page refreshes it whenever the population changes (a promotion,
    // a re-entry visibly or not), and every entry then asks again.
    function menuVisible(id, permits) {
        return tableModel.isMenuVisible(id)
    }
    function menuEnabled(id, permits) {
        return tableModel.isMenuEnabled(id)
    }
    function validRights(id, permits) {
        return tableModel.hasValidRights(id)
    }

    function menuWordText(name) {
        switch (name) {
        case "lobbyMenuWord": return "Lobby"
        case "chatsMenuWord": return "Chats(" + appWindow.numChats + ")"
        case "toolsMenuWord": return "Tools"
        case "menu1Word": return appWindow.menu1Name
        case "menu2Word": return appWindow.menu2Name
        default: return "Help"
        }
    }
    function menuWordShown(name) {
        switch (name) {
        case "chatsMenuWord": return appWindow.chatsAvailable
        case "menu1Word": return appWindow.menu1Name !== ""
        case "menu2Word": return appWindow.menu2Name !== ""
        default: return true
        }
    }

    Component.onCompleted: refreshPopulation()

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    TextMetrics {
        id: popMetrics
        font.pointSize: lobbyPage.guiPopPointSize
        text: "XXXXXXXXXXXXXXXXXXXX"
    }

    // ---- title and menu bar

    Text {
        id: titleLine
        objectName: "titleLine"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: lobbyPage.platformType === "MSWindows" ? 0 : implicitHeight
        visible: height > 0
        text: appWindow.mobileGame + " - " + tableModel.getLobbyName()
        textFormat: Text.PlainText
        font.pointSize: lobbyPage.guiPointSize
        horizontalAlignment: Text.AlignHCenter
    }

    Rectangle {
        id: menuBar
        objectName: "menuBar"
        anchors.top: titleLine.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: lobbyPage.guiRowSize + 8
        color: "#eeeeee"
        Row {
            anchors.fill: parent
            anchors.leftMargin: 8
            spacing: 20
            // The words stay while their texts change (the chats' count,
            // the room's link menus): an open menu hangs on its word, and a
            // word made anew would close it under the member.
            Repeater {
                model: ["lobbyMenuWord", "chatsMenuWord", "toolsMenuWord", "menu1Word", "menu2Word", "helpMenuWord"]
                delegate: Text {
                    objectName: modelData
                    visible: lobbyPage.menuWordShown(modelData)
                    text: lobbyPage.menuWordText(modelData)
                    textFormat: Text.PlainText
                    font.pointSize: lobbyPage.guiPointSize
                    anchors.verticalCenter: parent.verticalCenter
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            var menus = [lobbyMenu, chatsMenu, toolsMenu, links1Menu, links2Menu, helpMenu]
                            menus[index].popup(parent, 0, parent.height)
                        }
                    }
                }
            }
        }
    }

    // ---- tables

    ListView {
        id: tablesView
        objectName: "tablesView"
        anchors.top: menuBar.bottom
        anchors.left: parent.left
        anchors.right: popView.visible ? popView.left : parent.right
        anchors.bottom: chatView.top
        visible: !lobbyPage.tablesInvisible
        clip: true
        model: tableModel
        currentIndex: -1
        ScrollBar.vertical: ScrollBar {}
        delegate: Rectangle {
            id: tableRow
            objectName: "tableRow" + index
            width: tablesView.width
            height: cellText.implicitHeight * 2
            color: ListView.isCurrentItem ? "skyblue" : (index % 2 === 0 ? "white" : "whitesmoke")
            Text {
                id: cellText
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: TableNumberRole
                textFormat: Text.RichText
                font.pointSize: lobbyPage.guiPopPointSize
            }
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: {
                    if (mouse.button !== Qt.LeftButton)
                        return
                    tablesView.currentIndex = index
                    lobbyPage.tableClicked(index)
                }
            }
        }
    }

    // ---- population

    Rectangle {
        id: popView
        objectName: "popView"
        anchors.top: menuBar.bottom
        anchors.right: parent.right
        anchors.bottom: lobbyPage.tablesInvisible ? parent.bottom : chatView.top
        width: popMetrics.width
        visible: lobbyPage.desktop && !lobbyPage.popViewInvisible
        color: "#ccccff"

        Text {
            id: welcomeLine
            objectName: "welcomeLine"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 4
            // The member's own name, as he wrote it, under the greeting.
            text: "Welcome,<br />" + Markup.escaped(tableModel.returnUsername())
            textFormat: Text.StyledText
            font.pointSize: lobbyPage.guiPopPointHeaderSize
        }
        Text {
            id: countLine
            objectName: "countLine"
            anchors.top: welcomeLine.bottom
            anchors.left: parent.left
            anchors.margins: 4
            text: appWindow.lobbyPopListCount
            textFormat: Text.PlainText
            font.pointSize: lobbyPage.guiPopPointSize
        }
        ListView {
            id: popList
            objectName: "popList"
            anchors.top: countLine.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.topMargin: 4
            clip: true
            model: popModel
            onCountChanged: lobbyPage.refreshPopulation()
            delegate: Item {
                objectName: "popRow" + index
                width: popList.width
                height: lobbyPage.guiPopRowSize
                readonly property int iconSize: lobbyPage.platformType === "Android" ? 48 : 32
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Image {
                        width: parent.parent.iconSize > lobbyPage.guiPopRowSize ? lobbyPage.guiPopRowSize : parent.parent.iconSize
                        height: width
                        fillMode: Image.PreserveAspectFit
                        source: Pictures.keyed(IconStatusRole)
                    }
                    Image {
                        width: parent.parent.iconSize > lobbyPage.guiPopRowSize ? lobbyPage.guiPopRowSize : parent.parent.iconSize
                        height: width
                        fillMode: Image.PreserveAspectFit
                        source: Pictures.keyed(IconPlayerRole)
                    }
                    // A member's name as the room wrote it: never read as markup.
                    Text {
                        text: UserNameRole
                        textFormat: Text.PlainText
                        font.pointSize: lobbyPage.guiPopPointSize
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    // A group's heading is no member, whatever its word.
                    onClicked: {
                        if (!HeadingRole)
                            lobbyPage.playerClicked(UserNameRole)
                    }
                }
            }
        }
    }

    // ---- chat

    Item {
        id: chatView
        objectName: "chatView"
        anchors.left: parent.left
        // Across the page below the tables and the population; beside the
        // population while the tables are hidden.
        anchors.right: popView.visible && lobbyPage.tablesInvisible ? popView.left : parent.right
        anchors.bottom: parent.bottom
        height: lobbyPage.tablesInvisible ? lobbyPage.height - menuBar.y - menuBar.height : lobbyPage.height / 3

        Flickable {
            id: chatFlick
            objectName: "chatFlick"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: entryRow.top
            clip: true
            contentWidth: width
            contentHeight: chatArea.height
            ScrollBar.vertical: ScrollBar {}
            // Follows the end of the chat as it grows; a short chat stays at the top.
            onContentHeightChanged: contentY = Math.max(0, contentHeight - height)
            ChatText {
                id: chatArea
                objectName: "chatArea"
                width: chatFlick.width
                height: Math.max(implicitHeight, chatFlick.height)
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                // The lines name our pictures in the resource; shown through
                // the keying provider, their key colour is transparent.
                source: Pictures.keyedText(appWindow.lobbyChatText)
                font.pointSize: lobbyPage.guiPopPointSize
            }
        }

        Row {
            id: entryRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: lobbyPage.guiMultiLineRowSize + 8
            spacing: 4
            // Tab goes round the line and its two buttons.
            TextField {
                id: chatEntry
                objectName: "chatEntry"
                width: entryRow.width - iconsButton.width - sendButton.width - 2 * entryRow.spacing
                height: entryRow.height
                font.pointSize: lobbyPage.guiPopPointSize
                Keys.onReturnPressed: lobbyPage.sendChat()
                Keys.onEnterPressed: lobbyPage.sendChat()
                KeyNavigation.tab: iconsButton
                KeyNavigation.backtab: sendButton
            }
            LineButton {
                id: iconsButton
                objectName: "iconsButton"
                text: "Icons"
                height: entryRow.height
                onClicked: lobbyPage.toggleIcons()
                KeyNavigation.tab: sendButton
                KeyNavigation.backtab: chatEntry
            }
            LineButton {
                id: sendButton
                objectName: "sendButton"
                text: "Send"
                height: entryRow.height
                onClicked: lobbyPage.sendChat()
                KeyNavigation.tab: chatEntry
                KeyNavigation.backtab: iconsButton
            }
        }
    }

    // ---- the seat menu

    Menu {
        id: seatMenu
        objectName: "seatMenu"

        // The entries' instantiators finish in no order of their own (the
        // last declared came first), so each entry goes in by its place:
        // the sits, the watches, the leaves, then the starts, by seat.
        function place(entry) {
            var at = 0
            while (at < count && itemAt(at).place < entry.place)
                ++at
            insertItem(at, entry)
        }
        Instantiator {
            model: 4
            delegate: MenuItem {
                readonly property int seat: index + 1
                readonly property int place: 0 + seat
                objectName: "sit" + seat
                visible: lobbyPage["vis" + seat]
                height: visible ? implicitHeight : 0
                text: (lobbyPage["botsit" + seat] ? "Take over Bot at Seat " : "Sit at Seat ") + seat
                onTriggered: appWindow.qmlSignal(appWindow.tableNumber, seat, false)
            }
            onObjectAdded: seatMenu.place(object)
        }
        Instantiator {
            model: 4
            delegate: MenuItem {
                readonly property int seat: index + 1
                readonly property int place: 4 + seat
                objectName: "kibbitz" + seat
                visible: lobbyPage["kibbitz" + seat]
                height: visible ? implicitHeight : 0
                text: "Kibbitz Seat " + seat
                onTriggered: appWindow.qmlSignal(appWindow.tableNumber, -seat, false)
            }
            onObjectAdded: seatMenu.place(object)
        }
        Instantiator {
            model: 4
            delegate: MenuItem {
                readonly property int seat: index + 1
                readonly property int place: 8 + seat
                objectName: "leave" + seat
                visible: lobbyPage["isSitting" + seat]
                height: visible ? implicitHeight : 0
                text: "Leave Table"
                onTriggered: appWindow.qmlSignal(appWindow.tableNumber, seat, false)
            }
            onObjectAdded: seatMenu.place(object)
        }
        Instantiator {
            model: 4
            delegate: MenuItem {
                readonly property int seat: index + 1
                readonly property int place: 12 + seat
                objectName: "start" + seat
                visible: lobbyPage["isNotStarted" + seat]
                height: visible ? implicitHeight : 0
                text: "Start"
                // The table model takes the member's own seat for a start.
                onTriggered: appWindow.qmlSignal(appWindow.tableNumber, 1, true)
            }
            onObjectAdded: seatMenu.place(object)
        }
    }

    // ---- the lobby menu

    Menu {
        id: lobbyMenu
        objectName: "lobbyMenu"
        MenuItem {
            text: "Go To Friends"
            visible: !appWindow.gameOnly
            height: visible ? implicitHeight : 0
            onTriggered: appWindow.moveToFriends(0)
        }
        MenuItem {
            objectName: "chatOptionsEntry"
            text: "Chat Options ..."
            visible: lobbyPage.validRights(Globals.ID_PLATFORMTEST, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            onTriggered: appWindow.moveToChatOptions(0)
        }
        MenuItem {
            text: "Capture Chat"
            visible: lobbyPage.validRights(Globals.ID_FILE_SAVECHAT, appWindow.userPermits)
            height: visible ? implicitHeight : 0
        }
        MenuItem {
            text: "Log Chat"
            visible: lobbyPage.validRights(Globals.ID_FILE_SAVECHAT, appWindow.userPermits)
            height: visible ? implicitHeight : 0
        }
        MenuItem {
            objectName: "hideTablesEntry"
            text: lobbyPage.tablesInvisible ? "Show Tables" : "Hide Tables"
            onTriggered: lobbyPage.tablesInvisible = !lobbyPage.tablesInvisible
        }
        MenuItem {
            objectName: "hidePopulationEntry"
            text: lobbyPage.popViewInvisible ? "Show Population" : "Hide Population"
            onTriggered: lobbyPage.popViewInvisible = !lobbyPage.popViewInvisible
        }
        MenuItem {
            text: "Restart Friends"
            visible: !appWindow.gameOnly && lobbyPage.validRights(Globals.ID_STARTFRIENDS, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            onTriggered: tableModel.startFriends()
        }
        MenuItem {
            objectName: "resultsEntry"
            text: "Get Game Results"
            enabled: lobbyPage.validRights(Globals.ID_RESULTS, appWindow.userPermits)
            onTriggered: tableModel.handleMenu(Globals.ID_RESULTS)
        }
        MenuItem {
            objectName: "announceEntry"
            text: "Dovrane Results"
            enabled: lobbyPage.validRights(Globals.ID_FILE_ANNOUNCERESULTS, appWindow.userPermits)
            checkable: enabled
            checked: tableModel.isMenuChecked(Globals.ID_FILE_ANNOUNCERESULTS)
            onTriggered: tableModel.setMenuChecked(Globals.ID_FILE_ANNOUNCERESULTS, checked)
        }
        MenuItem {
            objectName: "groupEntry"
            text: "Group By Playing"
            enabled: lobbyPage.validRights(Globals.ID_FILE_GROUP_BY_PLAYING, appWindow.userPermits)
            checkable: enabled
            checked: tableModel.isMenuChecked(Globals.ID_FILE_GROUP_BY_PLAYING)
            onTriggered: tableModel.setMenuChecked(Globals.ID_FILE_GROUP_BY_PLAYING, checked)
        }
        MenuItem {
            id: ratingsEntry
            objectName: "ratingsEntry"
            text: "Sort By Ratings"
            visible: tableModel.isRoomRated()
            height: visible ? implicitHeight : 0
            enabled: lobbyPage.validRights(Globals.ID_FILE_SORT_BY_RATINGS, appWindow.userPermits)
            checkable: enabled
            checked: tableModel.isMenuChecked(Globals.ID_FILE_SORT_BY_RATINGS)
            onTriggered: {
                tableModel.setMenuChecked(Globals.ID_FILE_SORT_BY_RATINGS, checked)
                if (checked)
                    rankingEntry.checked = false
            }
        }
        MenuItem {
            id: rankingEntry
            objectName: "rankingEntry"
            text: "Sort By Ranking"
            visible: tableModel.isRoomRanked()
            height: visible ? implicitHeight : 0
            enabled: lobbyPage.validRights(Globals.ID_FILE_SORT_BY_RANKING, appWindow.userPermits)
            checkable: enabled
            checked: tableModel.isMenuChecked(Globals.ID_FILE_SORT_BY_RANKING)
            onTriggered: {
                tableModel.setMenuChecked(Globals.ID_FILE_SORT_BY_RANKING, checked)
                if (checked)
                    ratingsEntry.checked = false
            }
        }
        MenuItem {
            objectName: "exitEntry"
            text: "Exit"
            onTriggered: lobbyPage.exitLobby()
        }
    }

    // ---- chats, links and help

    ChatsMenu {
        id: chatsMenu
    }

    Menu {
        id: links1Menu
        objectName: "links1Menu"
        Instantiator {
            model: typeof menu1 !== "undefined" ? menu1 : null
            delegate: PlainMenuItem {
                text: MenuTextRole
                onTriggered: menu1.openWebPage(MenuActionRole)
            }
            onObjectAdded: links1Menu.insertItem(index, object)
            onObjectRemoved: links1Menu.removeItem(object)
        }
    }

    Menu {
        id: links2Menu
        objectName: "links2Menu"
        Instantiator {
            model: typeof menu2 !== "undefined" ? menu2 : null
            delegate: PlainMenuItem {
                text: MenuTextRole
                onTriggered: menu2.openWebPage(MenuActionRole)
            }
            onObjectAdded: links2Menu.insertItem(index, object)
            onObjectRemoved: links2Menu.removeItem(object)
        }
    }

    Menu {
        id: helpMenu
        objectName: "helpMenu"
        MenuItem { objectName: "help1"; text: "ZAN Site Features"; onTriggered: lobbyPage.openHelp("/sitepolicies/site.php") }
        MenuItem { objectName: "help2"; text: "ZAN Cruise Guidelines"; onTriggered: lobbyPage.openHelp("/sitepolicies/cruise.php") }
        MenuItem { objectName: "help3"; text: "ZAN Site FAQ"; onTriggered: lobbyPage.openHelp("/sitepolicies/sitefaq.php") }
        MenuItem { objectName: "help4"; text: "About OrvaneGames"; onTriggered: lobbyPage.openHelp("/sitepolicies/site.php") }
    }

    // ---- tools and the moderator's menus

    // A submenu of prompts: [entry, prompt title, menu id (-1: always), request, second field, first field].
    component PromptMenu: Menu {
        id: promptMenu
        property var entries: []
        Instantiator {
            model: promptMenu.entries
            delegate: MenuItem {
                readonly property var entry: modelData
                objectName: "prompt" + entry[3]
                text: entry[0]
                // Read by the tests while the menu is closed.
                readonly property bool shown: entry[2] < 0 || lobbyPage.menuVisible(entry[2], appWindow.userPermits)
                visible: shown
                height: visible ? implicitHeight : 0
                onTriggered: {
                    if (entry[3] < 0)
                        tableModel.handleMenu(entry[2])
                    else
                        lobbyPage.prompt(entry[1], entry[3], entry[4], entry[5], entry[5] !== undefined)
                }
            }
            onObjectAdded: promptMenu.insertItem(index, object)
        }
    }

    Menu {
        id: toolsMenu
        objectName: "toolsMenu"
        MenuItem {
            text: "Friends Menu..."
            visible: lobbyPage.menuVisible(Globals.ID_TOGGLEFRIENDS, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            enabled: lobbyPage.menuEnabled(Globals.ID_TOGGLEFRIENDS, appWindow.userPermits)
            onTriggered: friendsActions.popup()
        }
        MenuItem {
            text: "Set My Icon"
            enabled: lobbyPage.validRights(Globals.ID_SETMYICON, appWindow.userPermits)
            onTriggered: chatEntry.text = "/setmyicon "
        }
        MenuItem {
            objectName: "flagWarningEntry"
            text: "Flag Warning"
            visible: lobbyPage.menuVisible(Globals.ID_MSG, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            onTriggered: appWindow.moveToEnter("Flag Warning", "Username", RequestCodes.FLAG, true, "Warning", lobbyPage.selectedPlayer)
        }
        MenuItem {
            text: "Messages..."
            visible: lobbyPage.menuVisible(Globals.ID_MESSAGES, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            onTriggered: messagesMenu.popup()
        }
        MenuItem {
            objectName: "lobbyFunctionsEntry"
            text: "Lobby Functions..."
            visible: lobbyPage.menuVisible(Globals.ID_SAY, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            onTriggered: {
                lobbyPage.refreshInvisible()
                lobbyFunctionsMenu.popup()
            }
        }
        MenuItem {
            text: "Gag..."
            visible: lobbyPage.menuVisible(Globals.ID_GAG5, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            onTriggered: gagMenu.popup()
        }
        MenuItem {
            text: "ZOF Gag..."
            visible: lobbyPage.menuVisible(Globals.ID_ZOFGAG5, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            onTriggered: zofGagMenu.popup()
        }
        MenuItem {
            text: "Boot..."
            visible: lobbyPage.menuVisible(Globals.ID_SOFTBOOT, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            onTriggered: bootMenu.popup()
        }
        MenuItem {
            text: "Bad Nick"
            visible: lobbyPage.menuVisible(Globals.ID_BAN_NICK, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            onTriggered: lobbyPage.prompt("Bad Nick", RequestCodes.BADNICK, "Reason")
        }
        MenuItem {
            text: "Get IP"
            visible: lobbyPage.menuVisible(Globals.ID_GETIP, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            onTriggered: lobbyPage.prompt("Get IP", RequestCodes.GETIP, "")
        }
        MenuItem {
            text: "Get Ping"
            visible: lobbyPage.menuVisible(Globals.ID_GETPING, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            onTriggered: lobbyPage.prompt("Get Ping", RequestCodes.GETPING, "")
        }
        MenuItem {
            text: "Winners..."
            visible: lobbyPage.menuVisible(Globals.ID_SETWINNER_WINNER, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            onTriggered: winnersMenu.popup()
        }
        MenuItem {
            text: "Promote..."
            visible: lobbyPage.menuVisible(Globals.ID_PROMOTE_UPDATE, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            onTriggered: promoteMenu.popup()
        }
        MenuItem {
            text: "Icons..."
            visible: lobbyPage.menuVisible(Globals.ID_SETICON, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            onTriggered: iconsMenu.popup()
        }
        MenuItem {
            text: "Player Info..."
            visible: lobbyPage.menuVisible(Globals.ID_SETLEVEL, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            onTriggered: playerInfoMenu.popup()
        }
    }

    PromptMenu {
        id: messagesMenu
        objectName: "messagesMenu"
        entries: [
            ["Room Message", "Room Message", -1, RequestCodes.ROOMMSG, "", "Message"],
            ["Player Message", "Player Message", -1, RequestCodes.PLAYERMSG, "", "Message"],
            ["Chatting Message", "Chatting Message", -1, RequestCodes.CHATTERMSG, "", "Message"]
        ]
    }
    PromptMenu {
        id: gagMenu
        objectName: "gagMenu"
        entries: [
            ["Gag 5 Minutes", "Gag 5 Minutes", Globals.ID_GAG5, RequestCodes.GAG5, "Reason"],
            ["Gag 60 Minutes", "Gag 60 Minutes", Globals.ID_GAG60, RequestCodes.GAG60, "Reason"],
            ["Gag 1 Day", "Gag 1 Day", Globals.ID_GAGDAY, RequestCodes.GAGDAY, "Reason"],
            ["Gag 3 Days", "Gag 3 Days", Globals.ID_GAGDAY3, RequestCodes.GAGDAY3, "Reason"],
            ["Gag 7 Days", "Gag 7 Days", Globals.ID_GAGDAY7, RequestCodes.GAGDAY7, "Reason"],
            ["Gag 30 Days", "Gag 30 Days", Globals.ID_GAGDAY30, RequestCodes.GAGDAY30, "Reason"],
            ["Gag Forever", "Gag Forever", Globals.ID_GAGFOREVER, RequestCodes.GAGFOREVER, "Reason"],
            ["Remove Gag", "Remove Gag", Globals.ID_UNGAG, RequestCodes.UNGAG, "Reason"]
        ]
    }
    PromptMenu {
        id: zofGagMenu
        objectName: "zofGagMenu"
        entries: [
            ["ZOF Gag 5 Minutes", "ZOF Gag 5 Minutes", Globals.ID_ZOFGAG5, RequestCodes.ZOFGAG5, "Reason"],
            ["ZOF Gag 60 Minutes", "ZOF Gag 60 Minutes", Globals.ID_ZOFGAG60, RequestCodes.ZOFGAG60, "Reason"],
            ["ZOF Gag 1 Day", "ZOF Gag 1 Day", Globals.ID_ZOFGAGDAY, RequestCodes.ZOFGAGDAY, "Reason"],
            ["ZOF Gag 3 Days", "ZOF Gag 3 Days", Globals.ID_ZOFGAGDAY3, RequestCodes.ZOFGAGDAY3, "Reason"],
            ["ZOF Gag 7 Days", "ZOF Gag 7 Days", Globals.ID_ZOFGAGDAY7, RequestCodes.ZOFGAGDAY7, "Reason"],
            ["ZOF Gag 30 Days", "ZOF Gag 30 Days", Globals.ID_ZOFGAGDAY30, RequestCodes.ZOFGAGDAY30, "Reason"],
            ["ZOF Gag Forever", "ZOF Gag Forever", Globals.ID_ZOFGAGFOREVER, RequestCodes.ZOFGAGFOREVER, "Reason"],
            ["Remove ZOF Gag", "Remove ZOF Gag", Globals.ID_ZOFUNGAG, RequestCodes.ZOFUNGAG, "Reason"]
        ]
    }
    PromptMenu {
        id: bootMenu
        objectName: "bootMenu"
        entries: [
            ["Soft Boot", "Soft Boot", Globals.ID_SOFTBOOT, RequestCodes.BOOT, "Reason"],
            ["Boot 5 Minutes", "Boot 5 Minutes", Globals.ID_BOOT5, RequestCodes.BOOT5, "Reason"],
            ["Boot 60 Minutes", "Boot 60 Minutes", Globals.ID_BOOT60, RequestCodes.BOOT60, "Reason"],
            ["Boot 1 day", "Boot 1 Day", Globals.ID_BOOTDAY, RequestCodes.BOOTDAY, "Reason"],
            ["Boot 3 days", "Boot 3 Days", Globals.ID_BOOTDAY3, RequestCodes.BOOTDAY3, "Reason"],
            ["Boot 7 days", "Boot 7 Days", Globals.ID_BOOTDAY7, RequestCodes.BOOTDAY7, "Reason"],
            ["Boot 30 days", "Boot 30 Days", Globals.ID_BOOTDAY30, RequestCodes.BOOTDAY30, "Reason"],
            ["Boot Forever", "Boot Forever", Globals.ID_BOOTFOREVER, RequestCodes.BOOTFOREVER, "Reason"],
            ["Remove Boot", "Remove Boot", Globals.ID_UNBOOT, RequestCodes.UNBOOT, "Reason"]
        ]
    }
    PromptMenu {
        id: winnersMenu
        objectName: "winnersMenu"
        entries: [
            ["Set Winner Medal", "Set Winner Medal", Globals.ID_SETWINNER_WINNER, RequestCodes.SETWINNER, ""],
            ["Set TOC Icon", "Set TOC", Globals.ID_SETWINNER_TOC, RequestCodes.SETWINNER_TOC, ""],
            ["Set Blue TOC Icon", "Set Blue TOC", Globals.ID_SETWINNER_BLUE_TOC, RequestCodes.SETWINNER_BLUETOC, ""],
            ["Set 1st Place Icon", "Set 1st Place", Globals.ID_SETWINNER_1ST, RequestCodes.SETWINNER_1STPLACE, ""],
            ["Set Tarrow Lights Icon", "Set Tarrow Lights", Globals.ID_SETWINNER_TARROWLIGHTS, RequestCodes.SETWINNER_TARROWLIGHTS, ""],
            ["Set ZAN TOC Icon", "Set ZAN TOC", Globals.ID_SETWINNER_ZAN_TOC, RequestCodes.SETWINNER_ZANTOC, ""],
            ["Set Trivia Icon", "Set Trivia", Globals.ID_SETWINNER_TRIVIA, RequestCodes.SETWINNER_TRIVIA, ""]
        ]
    }
    Menu {
        id: promoteMenu
        objectName: "promoteMenu"
        MenuItem {
            text: "(update)"
            visible: lobbyPage.menuVisible(Globals.ID_PROMOTE_UPDATE, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            onTriggered: lobbyPage.prompt("Promote", RequestCodes.PROMOTE, "Enter Permits")
        }
        MenuItem {
            text: "Player"
            visible: lobbyPage.menuVisible(Globals.ID_PROMOTE_PLAYER, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            onTriggered: lobbyPage.prompt("Set To Player", RequestCodes.PROMOTE_PLAYER, "")
        }
        MenuItem {
            text: "Premium"
            visible: lobbyPage.menuVisible(Globals.ID_PROMOTE_PREMIUM, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            onTriggered: lobbyPage.prompt("Set To Velsor Club", RequestCodes.PROMOTE_PREMIUM, "Icon Macro or Number")
        }
        MenuItem {
            text: "Trivia"
            visible: lobbyPage.menuVisible(Globals.ID_PROMOTE_TRIVIA, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            onTriggered: lobbyPage.prompt("Promote To Trivia", RequestCodes.PROMOTE_TRIVIA, "")
        }
        MenuItem {
            text: "Social Rooms..."
            visible: lobbyPage.menuVisible(Globals.ID_PROMOTE_GREETER, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            onTriggered: socialMenu.popup()
        }
        MenuItem {
            text: "Tournament Rooms..."
            visible: lobbyPage.menuVisible(Globals.ID_PROMOTE_TRAINEE, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            onTriggered: tournamentMenu.popup()
        }
        MenuItem {
            text: "League Rooms..."
            visible: lobbyPage.menuVisible(Globals.ID_PROMOTE_TOURDIR, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            onTriggered: leagueMenu.popup()
        }
        MenuItem {
            text: "Managers..."
            visible: lobbyPage.menuVisible(Globals.ID_PROMOTE_HELPER, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            onTriggered: managersMenu.popup()
        }
        MenuItem {
            text: "Site Liasion"
            visible: lobbyPage.menuVisible(Globals.ID_PROMOTE_LIASION, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            onTriggered: lobbyPage.prompt("Promote to Site Liason", RequestCodes.PROMOTE_LIASION, "")
        }
        MenuItem {
            text: "Junior Game Lead"
            visible: lobbyPage.menuVisible(Globals.ID_PROMOTE_JRLEAD, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            onTriggered: lobbyPage.prompt("Promote to Game Lead", RequestCodes.PROMOTE_JRGAMELEAD, "")
        }
        MenuItem {
            text: "Game Lead"
            visible: lobbyPage.menuVisible(Globals.ID_PROMOTE_LEAD, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            onTriggered: lobbyPage.prompt("Promote to Game Lead", RequestCodes.PROMOTE_GAMELEAD, "")
        }
        MenuItem {
            text: "Senior Game Lead"
            visible: lobbyPage.menuVisible(Globals.ID_PROMOTE_SRLEAD, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            onTriggered: lobbyPage.prompt("Promote to Senior Game Lead", RequestCodes.PROMOTE_SRGAMELEAD, "")
        }
    }
    PromptMenu {
        id: socialMenu
        objectName: "socialMenu"
        entries: [
            ["Greeter 1", "Promote to Greeter 1", Globals.ID_PROMOTE_GREETER, RequestCodes.PROMOTE_GREETER1, ""],
            ["Greeter 2", "Promote to Greeter 2", Globals.ID_PROMOTE_SYSOP, RequestCodes.PROMOTE_GREETER2, ""]
        ]
    }
    PromptMenu {
        id: tournamentMenu
        objectName: "tournamentMenu"
        entries: [
            ["Trainee", "Promote to Trainee", Globals.ID_PROMOTE_TRAINEE, RequestCodes.PROMOTE_TRAINEE, ""],
            ["Host", "Promote to Host", Globals.ID_PROMOTE_HOST, RequestCodes.PROMOTE_HOST, ""],
            ["Director", "Promote to Director", Globals.ID_PROMOTE_DIRECTOR, RequestCodes.PROMOTE_DIRECTOR, ""]
        ]
    }
    PromptMenu {
        id: leagueMenu
        objectName: "leagueMenu"
        entries: [
            ["Tour Directory", "Promote to Tour Director", Globals.ID_PROMOTE_TOURDIR, RequestCodes.PROMOTE_TOURDIR, ""],
            ["League/Ladder Admin", "Promote to League/Ladder Admin", Globals.ID_PROMOTE_ADMIN, RequestCodes.PROMOTE_LADDERADMIN, ""],
            ["League/Ladder Head Admin", "Promote to League/Ladder Head Admin", Globals.ID_PROMOTE_HEADADMIN, RequestCodes.PROMOTE_LADDERHEADADMIN, ""]
        ]
    }
    PromptMenu {
        id: managersMenu
        objectName: "managersMenu"
        entries: [
            ["Tarrow Helper", "Promote to Tarrow Helper", Globals.ID_PROMOTE_HELPER, RequestCodes.PROMOTE_HELPER, ""],
            ["Tarrow Helper 2", "Promote to Tarrow Helper 2", Globals.ID_PROMOTE_HELPER2, RequestCodes.PROMOTE_HELPER2, ""],
            ["Engineer", "Promote to Engineer", Globals.ID_PROMOTE_ENGINEER, RequestCodes.PROMOTE_ENGINEER, ""],
            ["Engineer 2", "Promote to Engineer 2", Globals.ID_PROMOTE_ENGINEER2, RequestCodes.PROMOTE_ENGINEER2, ""]
        ]
    }
    PromptMenu {
        id: iconsMenu
        objectName: "iconsMenu"
        entries: [
            ["Set Icon", "Set Icon", Globals.ID_SETICON, RequestCodes.SETICON, "Icon Number"],
            ["Event Flag", "Event Flag", Globals.ID_SETEVENTFLAG, RequestCodes.SETEVENTFLAG, "Event Flag Number"],
            ["Event Icon", "Event Icon", Globals.ID_SETEVENTICON, RequestCodes.EVENTICON, "Event Icon Number"],
            ["Restore Event Icon", "Restore Event Icon", Globals.ID_RESTOREEVENTICON, RequestCodes.RESTOREALLICONS, "", "Event Icon Number"],
            ["Restore Before Date", "Restore Before Date", Globals.ID_RESTOREBEFORE, RequestCodes.RESTOREBEFORE, "", "Date (6/12/18)"],
            ["Restore Since Date", "Restore Since Date", Globals.ID_RESTORESINCE, RequestCodes.RESTORESINCE, "", "Date (6/12/18)"],
            ["Get Event Icon Count", "", Globals.ID_GETEVENTICONCOUNT, -1, ""],
            ["Restore All Event Icons", "", Globals.ID_RESTOREALLICONS, -1, ""],
            ["Restore Flags Only", "", Globals.ID_RESTOREFLAGS, -1, ""]
        ]
    }
    PromptMenu {
        id: playerInfoMenu
        objectName: "playerInfoMenu"
        entries: [
            ["Set Player Level", "Set Player Level", Globals.ID_SETLEVEL, RequestCodes.SETPLAYERLEVEL, "Permits"],
            ["Get Player Level", "Get Player Level", Globals.ID_GETLEVEL, RequestCodes.GETPLAYERLEVEL, ""],
            ["Set Max Friends", "Set Max Friends", Globals.ID_SETMAXFRIENDS, RequestCodes.SETMAXFRIENDS, "New Max Number"],
            ["Get Max Friends", "Get Max Friends", Globals.ID_GETMAXFRIENDS, RequestCodes.GETMAXFRIENDS, ""]
        ]
    }
    Menu {
        id: lobbyFunctionsMenu
        objectName: "lobbyFunctionsMenu"
        MenuItem {
            objectName: "greetEntry"
            text: "Set Greet"
            visible: lobbyPage.menuVisible(Globals.ID_GREET, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            onTriggered: lobbyPage.prompt("Set Greet", RequestCodes.GREET, "", "Greet", true)
        }
        MenuItem {
            text: "Let Dovrane Speak"
            visible: lobbyPage.menuVisible(Globals.ID_SAY, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            onTriggered: lobbyPage.prompt("Let Dovrane Speak", RequestCodes.DOVRANE, "", "Message", true)
        }
        Instantiator {
            model: [
                ["Remove Greet", Globals.ID_UNGREET],
                ["Show Timestamp", Globals.ID_TIMESTAMP],
                ["Clear Chat", Globals.ID_CLEARCHAT],
                ["Silence Lobby", Globals.ID_SILENCE],
                ["Unsilence Lobby", Globals.ID_UNSILENCE],
                ["Re-intialize Lobby", Globals.ID_REINITIALIZE]
            ]
            delegate: MenuItem {
                objectName: "lobbyFunction" + modelData[1]
                text: modelData[0]
                visible: lobbyPage.menuVisible(modelData[1], appWindow.userPermits)
                height: visible ? implicitHeight : 0
                onTriggered: tableModel.handleMenu(modelData[1])
            }
            onObjectAdded: lobbyFunctionsMenu.insertItem(2 + index, object)
        }
        MenuItem {
            text: appWindow.menuModerate
            visible: lobbyPage.menuVisible(Globals.ID_SETMODERATE, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            onTriggered: {
                tableModel.handleMenu(Globals.ID_SETMODERATE)
                lobbyPage.refreshModerate()
            }
        }
        MenuItem {
            objectName: "invisibleEntry"
            text: appWindow.invisibleOption
            visible: lobbyPage.menuVisible(Globals.ID_ENTER, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            onTriggered: {
                tableModel.handleMenu(Globals.ID_ENTER)
                lobbyPage.refreshInvisible()
            }
        }
    }

    // ---- friend actions

    Menu {
        id: friendsActions
        objectName: "friendsActions"
        MenuItem {
            text: "Add Friend"
            visible: lobbyPage.menuVisible(Globals.ID_TOGGLEFRIENDS, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            enabled: lobbyPage.menuEnabled(Globals.ID_TOGGLEFRIENDS, appWindow.userPermits)
            onTriggered: lobbyPage.prompt("Add Friend", RequestCodes.FRIEND, "Add Group")
        }
        MenuItem {
            text: "Remove Friend"
            visible: lobbyPage.menuVisible(Globals.ID_TOGGLEFRIENDS, appWindow.userPermits)
            height: visible ? implicitHeight : 0
            enabled: lobbyPage.menuEnabled(Globals.ID_TOGGLEFRIENDS, appWindow.userPermits)
            onTriggered: lobbyPage.prompt("Remove Friend", RequestCodes.NOFRIEND, "")
        }
        MenuItem {
            text: "Block Friend"
            enabled: lobbyPage.menuEnabled(Globals.ID_BLOCKUSER, appWindow.userPermits)
            onTriggered: lobbyPage.prompt("Block Friend", RequestCodes.BLOCK, "")
        }
        MenuItem {
            text: "Unblock Friend"
            enabled: lobbyPage.menuEnabled(Globals.ID_BLOCKUSER, appWindow.userPermits)
            onTriggered: lobbyPage.prompt("Unblock Friend", RequestCodes.UNBLOCK, "")
        }
        MenuItem {
            text: "Ignore Friend"
            enabled: lobbyPage.menuEnabled(Globals.ID_IGNOREUSER, appWindow.userPermits)
            onTriggered: lobbyPage.prompt("Ignore Friend", RequestCodes.IGNORE, "")
        }
        MenuItem {
            text: "Unignore Friend"
            enabled: lobbyPage.menuEnabled(Globals.ID_IGNOREUSER, appWindow.userPermits)
            onTriggered: lobbyPage.prompt("Unignore Friend", RequestCodes.UNIGNORE, "")
        }
        MenuItem {
            text: "Whereis"
            enabled: lobbyPage.validRights(Globals.ID_WHEREIS, appWindow.userPermits)
            onTriggered: lobbyPage.prompt("Whereis", RequestCodes.WHEREIS, "")
        }
        MenuItem {
            text: "Ratings"
            enabled: lobbyPage.validRights(Globals.ID_ASK_RATINGS, appWindow.userPermits)
            onTriggered: lobbyPage.prompt("Get Ratings", RequestCodes.RATINGS, "")
        }
    }
}
