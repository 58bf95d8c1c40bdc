import QtQuick 2.15
import QtQuick.Controls 2.15

// A seated member's own table options, over the current page. Every seat's
// options show; only the member's own row can change.
Rectangle {
    id: tableOptionsBox

    property string windowType: "Dialog"
    property string pageType: "Table Options"
    property string alertTitle: ""
    property int tableNum: 0

    readonly property int gAME_OPT_NO_KIBITZ: 0x0001
    readonly property int gAME_OPT_NO_CHAT: 0x0002
    readonly property int gAME_OPT_IGNORE_CHAT: 0x0004
    readonly property int gAME_OPT_NO_JOIN: 0x0008
    readonly property var optionBits: [gAME_OPT_NO_KIBITZ, gAME_OPT_NO_CHAT, gAME_OPT_IGNORE_CHAT, gAME_OPT_NO_JOIN]
    readonly property var columnTitles: ["No Kib", "Silence Kib", "Ignore Kib", "No Join"]

    // The first seat whose name is the member's, or -1 (a watcher).
    readonly property int mySeatIndex: {
        // An empty name (no nick known) matches no seat, not an empty one.
        if (appWindow.myPlayerName === "")
            return -1
        for (var i = 0; i < 4; ++i) {
            if (appWindow.entryAt(appWindow.playerList, i, "") === appWindow.myPlayerName)
                return i
        }
        return -1
    }

    // The option columns are as wide as their titles (a check box where that
    // is wider); the names take what is left and wrap when a name is longer.
    // Should the titles leave the names less than a quarter of the width,
    // the titles wrap too, in columns shrunk alike.
    readonly property real columnSpacing: 10
    readonly property real tableWidth: width - 20
    readonly property real boxWidth: rows.count > 0 && rows.itemAt(0) ? rows.itemAt(0).boxWidth : 0
    // Measured apart from the titles shown, whose own sizes follow the
    // widths given them when they wrap.
    readonly property var optionColumnWidths: {
        var natural = [], total = 0
        for (var i = 0; i < columnTitles.length; ++i) {
            var w = Math.max(Math.ceil(messageMetrics.advanceWidth(columnTitles[i])), boxWidth)
            natural.push(w)
            total += w
        }
        var room = tableWidth * 3 / 4 - columnTitles.length * columnSpacing
        var fit = total > room ? room / total : 1
        return natural.map(function (w) { return Math.max(boxWidth, Math.floor(w * fit)) })
    }
    readonly property real nameColumnWidth: {
        var rest = tableWidth - columnTitles.length * columnSpacing
        for (var i = 0; i < optionColumnWidths.length; ++i)
            rest -= optionColumnWidths[i]
        return Math.max(0, rest)
    }

    anchors.fill: parent
    color: "white"

    FontMetrics {
        id: messageMetrics
        font.pointSize: appWindow.globalMessagePointSize
    }

    function submit() {
        if (mySeatIndex >= 0) {
            var options = 0
            var row = rows.itemAt(mySeatIndex)
            for (var b = 0; b < 4; ++b) {
                if (row.boxAt(b).checked)
                    options += optionBits[b]
            }
            tableModel.setPlayerOptions(tableNum, mySeatIndex + 1, appWindow.myPlayerName, options)
        }
        appWindow.removeAlertMessageBox(tableOptionsBox)
    }

    // Clicks do not reach the page below.
    MouseArea { anchors.fill: parent }

    Rectangle {
        id: titleBar
        anchors { top: parent.top; left: parent.left; right: parent.right }
        height: titleText.implicitHeight + 20
        color: "black"
        Text {
            id: titleText
            objectName: "tableOptionsTitle"
            anchors.centerIn: parent
            width: parent.width - 20
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: tableOptionsBox.alertTitle
            color: "white"
            font.pointSize: appWindow.globalTitlePointSize
        }
    }

    Column {
        anchors { top: titleBar.bottom; left: parent.left; right: parent.right; margins: 10 }
        spacing: 8

        Row {
            spacing: tableOptionsBox.columnSpacing
            Text {
                width: tableOptionsBox.nameColumnWidth
                text: "Players Settings:"
                wrapMode: Text.Wrap
                font.pointSize: appWindow.globalMessagePointSize
            }
            Repeater {
                model: tableOptionsBox.columnTitles
                Text {
                    width: tableOptionsBox.optionColumnWidths[index]
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: modelData
                    font.pointSize: appWindow.globalMessagePointSize
                }
            }
        }

        Repeater {
            id: rows
            model: 4
            Row {
                id: seatRow
                objectName: "seatRow" + (index + 1)
                spacing: tableOptionsBox.columnSpacing
                enabled: index === tableOptionsBox.mySeatIndex
                readonly property int seatIndex: index
                readonly property int seatOptions: Number(appWindow.entryAt(appWindow.optionsList, index, 0))
                readonly property real boxWidth: boxes.count > 0 && boxAt(0) ? boxAt(0).boxWidth : 0

                function boxAt(b) { return boxes.itemAt(b) }

                Text {
                    width: tableOptionsBox.nameColumnWidth
                    text: appWindow["player" + (index + 1) + "Text"]
                    wrapMode: Text.Wrap
                    font.pointSize: appWindow.globalMessagePointSize
                    textFormat: Text.PlainText
                }
                Repeater {
                    id: boxes
                    model: 4
                    Item {
                        width: tableOptionsBox.optionColumnWidths[index]
                        height: box.implicitHeight
                        property alias checked: box.checked
                        readonly property real boxWidth: box.implicitWidth
                        CheckBox {
                            id: box
                            objectName: "seat" + (seatRow.seatIndex + 1) + "Box" + (index + 1)
                            anchors.horizontalCenter: parent.horizontalCenter
                            Component.onCompleted: checked = (seatRow.seatOptions & tableOptionsBox.optionBits[index]) !== 0
                        }
                    }
                }
            }
        }
    }

    Row {
        anchors { bottom: parent.bottom; horizontalCenter: parent.horizontalCenter; margins: 10 }
        spacing: 40
        GradientButton {
            objectName: "tableOptionsCancel"
            width: Math.max(200, Math.ceil(label.implicitWidth) + 40)
            height: Math.max(80, Math.ceil(label.implicitHeight) + 20)
            text: "Cancel"
            font.pointSize: appWindow.globalButtonPointSize
            onClicked: appWindow.removeAlertMessageBox(tableOptionsBox)
        }
        GradientButton {
            objectName: "tableOptionsSubmit"
            width: Math.max(200, Math.ceil(label.implicitWidth) + 40)
            height: Math.max(80, Math.ceil(label.implicitHeight) + 20)
            text: "Submit"
            font.pointSize: appWindow.globalButtonPointSize
            onClicked: tableOptionsBox.submit()
        }
    }
}
