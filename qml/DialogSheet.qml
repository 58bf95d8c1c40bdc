import QtQuick 2.15

// The plain look of the card-game dialogs that have no layout of their own:
// a title, the values the game sent, one line each, and the answer buttons.
// As an overlay it covers the window; as a page the stack sizes it.
Rectangle {
    id: sheet

    property string windowType: "Dialog"
    property string pageType: ""
    property int tableNum: 0
    property bool overlay: false
    property var lines: []
    property var buttonTexts: ["OK"]

    signal chosen(int choice)

    // "label: a, b, c" for a list, "label: value" otherwise.
    function line(label, value) {
        if (value === undefined || value === null)
            return label + ":"
        if (Array.isArray(value) || (typeof value === "object" && value.length !== undefined))
            return label + ": " + Array.prototype.slice.call(value).join(", ")
        return label + ": " + value
    }

    function close() {
        if (overlay)
            appWindow.removeAlertMessageBox(sheet)
        else
            appWindow.removeEntryObject(tableNum, undefined, sheet)
    }

    anchors.fill: overlay ? parent : undefined
    color: "white"

    MouseArea { anchors.fill: parent }

    Column {
        anchors { top: parent.top; left: parent.left; right: parent.right; margins: 20 }
        spacing: 10
        Text {
            objectName: "sheetTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: sheet.pageType
            font.pointSize: appWindow.globalTitlePointSize
        }
        Repeater {
            model: sheet.lines
            Text {
                objectName: "sheetLine" + index
                width: parent.width
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                text: modelData
                font.pointSize: appWindow.globalMessagePointSize
            }
        }
    }

    Row {
        anchors { bottom: parent.bottom; horizontalCenter: parent.horizontalCenter; margins: 20 }
        spacing: 20
        Repeater {
            model: sheet.buttonTexts
            GradientButton {
                objectName: "sheetButton" + index
                width: 240
                height: 80
                text: modelData
                font.pointSize: appWindow.globalButtonPointSize
                onClicked: sheet.chosen(index)
            }
        }
    }
}
