import QtQuick 2.15
import QtQuick.Controls 2.15
import "Globals.js" as Globals
import "SitePages.js" as SitePages

// One table's game: the game's canvas, scaled to the page, with the table
// chat and the table's menus. The page draws nothing of its own: the picture
// is the table's canvas from the "zanGameImage" provider, reloaded whenever
// the game updates its screen, and mouse actions go back to the game through
// the table model in canvas pixels.
Item {
    id: gamePage
    objectName: "gamePage"

    property string pageType: "Game Table"
    property string windowType: "Table"
    property int tableNum: 1
    property int gameSizeWidth: 0
    property int gameSizeHeight: 0
    property bool dragging: false
    // Whether the picker this page opened is open, read off the overlays.
    readonly property bool iconListShows: appWindow.numAlertMessages > 0 && appWindow.isImageGridOpen(tableNum)
    // The chat entry's text: the emoticon picker adds its codes here.
    property alias entryText: chatField.text
    // The line the main window gives the keys while the page is shown.
    property alias entryLine: chatField
    // The chat's text. Held as the script's string: a string property would
    // copy the whole chat each time a line joins it.
    property var bodyTextText: ""
    property bool gameHidden: false

    property string fontFamily: "Helvetica"
    property int topMenuPointSize: 24
    property int menuPointSize: 24
    property int guiButtonPointSize: 28
    property int guiPointSize: 18
    property int guiPopPointSize: 12
    property int menuPaddingLeft: 40
    property int menuPaddingTop: 15

    // The table model's menu ids used here.
    readonly property int idToggleFriends: Globals.ID_TOGGLEFRIENDS
    readonly property int idGameSounds: Globals.ID_GAME_SOUNDS
    readonly property int idTableSounds: Globals.ID_TABLE_SOUNDS
    readonly property int idTableGag: Globals.ID_TABLE_GAG

    // Canvas pixels to page pixels: the whole canvas fits the width, or the
    // height under the header when that is narrower. Before the game has a
    // size the scale is 1, so no coordinate is ever divided by zero.
    readonly property real scaler: {
        var h = height - header.height
        var w = width
        if (gameSizeWidth <= 0 || gameSizeHeight <= 0)
            return 1
        if (h > w)
            return w / gameSizeWidth
        if (h / gameSizeHeight * gameSizeWidth <= w)
            return h / gameSizeHeight
        return w / gameSizeWidth
    }

    readonly property bool chatShown: tableModel.getPlatformType() === "MacOSX" || height > width || gameHidden

    function canvasX(x) {
        return Math.floor(x / scaler)
    }
    function canvasY(y) {
        return Math.floor(y / scaler)
    }

    function sitePage(path) {
        menu2.openWebPage(SitePages.address(appWindow.siteWebAddress, path))
    }

    // The main page adds the table's chat text here: the chat reads only
    // what joins it.
    function addText(newText) {
        chatView.grow(newText, function () { bodyTextText += newText })
    }

    // Send closes this page's picker, and no box the member has not read;
    // Return and Enter leave the picker open for his next line.
    function sendChat(closePicker) {
        tableModel.sendTableChat(chatField.text, tableNum)
        chatField.text = ""
        Qt.inputMethod.hide()
        if (closePicker)
            appWindow.closeImageGrid(tableNum)
    }

    Rectangle {
        anchors.fill: parent
        color: "#1b4d2b"
    }

    // ---- Header of clickable words ------------------------------------------
    Row {
        id: header
        objectName: "gameHeader"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: tableWord.implicitHeight + 12
        spacing: 24
        leftPadding: 12
        topPadding: 6

        component HeaderWord: Text {
            signal activated()
            color: "white"
            font.family: gamePage.fontFamily
            font.pixelSize: gamePage.topMenuPointSize
            MouseArea {
                anchors.fill: parent
                onClicked: parent.activated()
            }
        }

        HeaderWord {
            id: tableWord
            objectName: "tableWord"
            text: "Table"
            onActivated: tableMenu.popup(tableWord, 0, tableWord.height)
        }
        HeaderWord {
            objectName: "lobbyWord"
            text: "Go to Lobby"
            onActivated: appWindow.moveToLobby(0)
        }
        HeaderWord {
            objectName: "gameOptionsWord"
            text: "Game Options"
            visible: appWindow.mobileGame === "Backgammon"
            onActivated: tableModel.invokeGameOptions(gamePage.tableNum)
        }
        HeaderWord {
            id: helpWord
            objectName: "helpWord"
            text: "Help"
            onActivated: helpMenu.popup(helpWord, 0, helpWord.height)
        }
    }

    // ---- The game's canvas --------------------------------------------------
    Image {
        id: gameImage
        objectName: "gameImage"
        anchors.top: header.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: gamePage.gameSizeWidth * gamePage.scaler
        height: gamePage.gameSizeHeight * gamePage.scaler
        visible: !gamePage.gameHidden
        source: appWindow.imageSource + "/" + gamePage.tableNum
        cache: false
        smooth: true

        MouseArea {
            id: gameMouse
            objectName: "gameMouse"
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton

            function click(mouse) {
                if (gamePage.dragging)
                    return
                tableModel.mouseDown(gamePage.canvasX(mouse.x), gamePage.canvasY(mouse.y),
                                     mouse.button === Qt.RightButton ? 2 : 1, gamePage.tableNum)
            }

            // A plain click sends only a mouse-down; a press and hold starts
            // a drag that ends with one mouse-up. The second click of a quick
            // pair is a click of its own: players click cards in quick succession.
            onClicked: click(mouse)
            onDoubleClicked: click(mouse)
            onPressAndHold: {
                gamePage.dragging = true
                var x = gamePage.canvasX(mouse.x)
                var y = gamePage.canvasY(mouse.y)
                tableModel.mouseDown(x, y, 1, gamePage.tableNum)
                tableModel.mouseDrag(x, y, gamePage.tableNum)
            }
            onPositionChanged: {
                if (gamePage.dragging)
                    tableModel.mouseDrag(gamePage.canvasX(mouse.x), gamePage.canvasY(mouse.y), gamePage.tableNum)
            }
            onReleased: {
                if (!gamePage.dragging)
                    return
                gamePage.dragging = false
                tableModel.mouseUp(gamePage.canvasX(mouse.x), gamePage.canvasY(mouse.y), 1, gamePage.tableNum)
            }
        }
    }

    // ---- Table chat ---------------------------------------------------------
    Item {
        id: chatArea
        objectName: "chatArea"
        visible: gamePage.chatShown
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: gamePage.gameHidden ? header.bottom : gameImage.bottom
        anchors.bottom: parent.bottom
        anchors.margins: 4

        Rectangle {
            anchors.fill: chatView
            color: "white"
            radius: 4
        }

        ChatList {
            id: chatView
            objectName: "chatText"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: entryRow.top
            anchors.bottomMargin: 4
            clip: true
            lineLeftPadding: 4
            lineRightPadding: 4
            // Its end shown 30 pixels past the content, from the first
            // line that leaves less room than that.
            bottomMargin: 30
            roomFitsFromTheStart: true
            lineFont.pointSize: gamePage.guiPopPointSize
            source: gamePage.bodyTextText
        }

        Row {
            id: entryRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            spacing: 4

            TextField {
                id: chatField
                objectName: "chatField"
                width: entryRow.width - iconsButton.width - sendButton.width - 2 * entryRow.spacing
                placeholderText: "Type here to chat"
                onAccepted: gamePage.sendChat(false)
                // Tab goes round the line and its two buttons.
                KeyNavigation.tab: iconsButton
                KeyNavigation.backtab: sendButton
            }
            LineButton {
                id: iconsButton
                objectName: "iconsButton"
                text: "Icons"
                onClicked: appWindow.toggleImageGrid(gamePage.tableNum)
                KeyNavigation.tab: sendButton
                KeyNavigation.backtab: chatField
            }
            LineButton {
                id: sendButton
                objectName: "sendButton"
                text: "Send"
                onClicked: gamePage.sendChat(true)
                KeyNavigation.tab: chatField
                KeyNavigation.backtab: iconsButton
            }
        }
    }

    // ---- Menus --------------------------------------------------------------
    Menu {
        id: tableMenu
        objectName: "tableMenu"

        // Shown, enabled and checked states are asked afresh at every opening.
        onAboutToShow: {
            chatOptionsItem.visible = tableModel.isMenuVisible(gamePage.idToggleFriends)
            chatOptionsItem.enabled = tableModel.isMenuEnabled(gamePage.idToggleFriends)
            gagItem.visible = tableModel.isMenuVisible(gamePage.idTableGag)
            gagItem.checked = tableModel.isMenuChecked(gamePage.idTableGag, gamePage.tableNum)
            gameSoundsItem.checked = tableModel.isMenuChecked(gamePage.idGameSounds, 0)
            tableSoundsItem.checked = tableModel.isMenuChecked(gamePage.idTableSounds, 0)
        }

        MenuItem {
            id: chatOptionsItem
            objectName: "chatOptionsItem"
            text: "Chat Options"
            height: visible ? implicitHeight : 0
            onTriggered: appWindow.moveToChatOptions(gamePage.tableNum)
        }
        MenuItem {
            objectName: "tableOptionsItem"
            text: "Table Options"
            onTriggered: mLobby.showTableOptions(gamePage.tableNum)
        }
        MenuItem {
            id: gagItem
            objectName: "gagItem"
            text: "Gag Table"
            checkable: true
            height: visible ? implicitHeight : 0
            onTriggered: tableModel.setMenuChecked(gamePage.idTableGag, checked, gamePage.tableNum)
        }
        MenuItem {
            objectName: "hideGameItem"
            text: gamePage.gameHidden ? "Show Game" : "Hide Game"
            onTriggered: gamePage.gameHidden = !gamePage.gameHidden
        }
        MenuItem {
            id: gameSoundsItem
            objectName: "gameSoundsItem"
            text: "Game Sounds"
            checkable: true
            onTriggered: tableModel.setMenuChecked(gamePage.idGameSounds, checked, 0)
        }
        MenuItem {
            id: tableSoundsItem
            objectName: "tableSoundsItem"
            text: "Table Sounds"
            checkable: true
            onTriggered: tableModel.setMenuChecked(gamePage.idTableSounds, checked, 0)
        }
        MenuItem {
            objectName: "leaveItem"
            text: "Leave Table"
            // The table's own overlays close (its picker, options, game
            // dialogs and results); no box of the room or of the friends
            // service does.
            onTriggered: {
                appWindow.closeTableOverlays(gamePage.tableNum)
                appWindow.qmlSignal(gamePage.tableNum, 0, false)
            }
        }
    }

    Menu {
        id: helpMenu
        objectName: "helpMenu"
        width: 600

        MenuItem {
            objectName: "siteFeaturesItem"
            text: "ZAN Site Features"
            onTriggered: gamePage.sitePage("/sitepolicies/site.php")
        }
        MenuItem {
            objectName: "cruiseItem"
            text: "ZAN Cruise Guidelines"
            onTriggered: gamePage.sitePage("/sitepolicies/cruise.php")
        }
        MenuItem {
            objectName: "faqItem"
            text: "ZAN Site FAQ"
            onTriggered: gamePage.sitePage("/sitepolicies/sitefaq.php")
        }
        MenuSeparator {}
        MenuItem {
            objectName: "aboutItem"
            text: "About Mobile"
            onTriggered: appWindow.moveToAboutMobile(gamePage.tableNum)
        }
    }
}
