import QtQuick 2.15
import QtQuick.Controls 2.15

// The emoticon picker: the catalogue one tab at a time; a click adds the
// emoticon's code to the chat entry of the page that opened the picker (the
// lobby, a private chat or a table). It stays open for several picks and
// closes with its button. It takes the pointer only on its own frame.
Item {
    id: picker

    property string pageType: "imageView"
    property string windowType: "Dialog"
    property string alertTitle: "Choose Icons"
    property string alertMessage: "Click on Icon to add"
    // Who opened it: "Lobby", "Chat" (with the chat's two ids) or "Game"
    // (with the table's number).
    property string parentName: "Lobby"
    property int tableNum: 0
    property var chatID1: 0
    property var chatID2: 0

    // The tabs of the catalogue, in its order.
    property var gridTabs: ["Animals1", "Animals2", "Beach", "Celebrations", "Christmas1", "Christmas2",
                            "Food/Drink", "Games/Cars", "Hidden", "Holidays", "Home1", "Home2", "Letters1",
                            "Letters2", "Misc1", "Misc2", "Misc3", "Nature1", "Nature2", "Nautical1",
                            "Nautical2", "Smileys1", "Smileys2", "Sports/Winter1", "Sports/Winter2"]

    readonly property bool large: tableModel.getPlatformType() === "Android"

    anchors.fill: parent

    // The opening page's entry gets the code through the main window, which
    // finds that page.
    function addMacro(macro) {
        if (parentName === "Lobby")
            appWindow.addMacroToLobbyEntry(macro)
        else if (parentName === "Chat")
            appWindow.addMacroToChatEntry(macro, chatID1, chatID2)
        else
            appWindow.addMacroToTableEntry(macro, tableNum)
    }

    function closePicker() {
        visible = false
        appWindow.removeAlertMessageBox(picker)
    }

    Rectangle {
        id: frame
        objectName: "pickerFrame"
        anchors.centerIn: parent
        width: parent.width * 0.9
        height: parent.height * 0.9
        color: "#eeeeee"
        border.color: "#333333"
        border.width: 3
        radius: 10

        // Clicks on the frame stay in the picker.
        MouseArea {
            anchors.fill: parent
        }

        Text {
            id: titleText
            objectName: "pickerTitle"
            anchors.top: parent.top
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.topMargin: 8
            text: picker.alertTitle
            font.pointSize: appWindow.globalTitlePointSize
            font.bold: true
        }

        Text {
            id: messageText
            objectName: "pickerMessage"
            anchors.top: titleText.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            text: picker.alertMessage
            font.pointSize: appWindow.globalMessagePointSize
        }

        ComboBox {
            id: tabChoice
            objectName: "tabChoice"
            anchors.top: messageText.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 8
            model: picker.gridTabs
            currentIndex: 1
            // The keys stay in the chat line the picker adds to.
            focusPolicy: Qt.NoFocus
            onCurrentIndexChanged: iconGridModel.setTab(currentIndex)
        }

        GridView {
            id: grid
            objectName: "iconGrid"
            anchors.top: tabChoice.bottom
            anchors.bottom: closeButton.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 8
            clip: true
            model: iconGridModel
            cellWidth: picker.large ? 104 : 40
            cellHeight: picker.large ? 108 : 40
            currentIndex: -1

            delegate: Item {
                objectName: "icon_" + numberRole
                width: grid.cellWidth
                height: grid.cellHeight

                Rectangle {
                    anchors.fill: parent
                    color: grid.currentIndex === index ? "#aaccff" : "transparent"
                }

                Image {
                    anchors.centerIn: parent
                    width: picker.large ? 104 : 38
                    height: picker.large ? 104 : 38
                    source: "image://zanPicture/" + numberRole + ".png"
                    fillMode: Image.PreserveAspectFit
                    // Cells come and go with every tab and the pictures are
                    // tiny: each is read afresh rather than the catalogue
                    // kept in the shared picture cache for the program's life.
                    cache: false
                }

                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        grid.currentIndex = index
                        picker.addMacro(macroRole)
                    }
                }
            }
        }

        GradientButton {
            id: closeButton
            objectName: "closeButton"
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottomMargin: 8
            width: parent.width / 3
            text: "Close"
            font.pointSize: appWindow.globalButtonPointSize
            onClicked: picker.closePicker()
        }
    }

    // The grid follows the tab the box shows, whatever tab a picker opened
    // before left the shared model on.
    Component.onCompleted: iconGridModel.setTab(tabChoice.currentIndex)
}
