import QtQuick 2.15
import QtQuick.Controls 2.15

// The generic game options page: seven switches with the window's labels and
// values. For a resign or a forced-play decision the first three switches are
// one choice of three.
Rectangle {
    id: optionsPage

    property string windowType: "Dialog"
    property string pageType: "Game Options"
    property int tableNum: 0
    readonly property bool exclusiveChoice: pageType === "Resign Options" || pageType === "Decision to Force Play"
    readonly property int textPixels: Math.max(8, tableModel.pixelsYToInch() / 5)

    color: "white"

    // The answer: entry i is 1 when switch i+1 is on.
    function answer() {
        var values = []
        for (var i = 0; i < 7; ++i)
            values.push(switches.itemAt(i).checked ? 1 : 0)
        return values
    }

    function switchToggled(index) {
        if (!exclusiveChoice || index > 2 || !switches.itemAt(index).checked)
            return
        for (var i = 0; i < 3; ++i) {
            if (i !== index)
                switches.itemAt(i).checked = false
        }
    }

    function submit() {
        tableModel.saveGameOptions(tableNum, pageType, answer())
        appWindow.removeEntryObject(tableNum, undefined, optionsPage)
    }

    function cancel() {
        // The game learns of a resign cancel as an all-zero answer.
        if (pageType === "Resign Options")
            tableModel.saveGameOptions(tableNum, pageType, [0, 0, 0, 0, 0, 0])
        appWindow.removeEntryObject(tableNum, undefined, optionsPage)
    }

    Rectangle {
        id: header
        anchors { top: parent.top; left: parent.left; right: parent.right; margins: 10 }
        height: headerText.implicitHeight + 30
        border.color: "#888"
        border.width: 5
        radius: height / 2
        Text {
            id: headerText
            objectName: "optionsTitle"
            anchors.centerIn: parent
            text: appWindow.mobileGame + " " + optionsPage.pageType
            font.pointSize: appWindow.globalTitlePointSize
        }
    }

    Flickable {
        anchors { top: header.bottom; left: parent.left; right: parent.right; bottom: buttons.top; margins: 10 }
        contentHeight: column.implicitHeight
        clip: true

        Column {
            id: column
            width: parent.width
            spacing: 6

            Repeater {
                id: switches
                model: 7
                delegate: Switch {
                    id: optionSwitch
                    objectName: "optionSwitch" + (index + 1)
                    readonly property string label: String(appWindow.entryAt(appWindow.optionStrings, index, ""))
                    text: label
                    visible: index === 0 || label !== ""
                    font.pixelSize: optionsPage.textPixels
                    // Taken once: a later request for another page must not move these.
                    Component.onCompleted: checked = appWindow.entryAt(appWindow.optionValues, index, false) ? true : false
                    onToggled: optionsPage.switchToggled(index)
                    indicator: Rectangle {
                        implicitWidth: 48
                        implicitHeight: 26
                        x: optionSwitch.leftPadding
                        y: parent.height / 2 - height / 2
                        radius: 13
                        color: optionSwitch.checked ? "red" : "#ddd"
                        border.color: "red"
                        Rectangle {
                            x: optionSwitch.checked ? parent.width - width : 0
                            width: 26
                            height: 26
                            radius: 13
                            color: "white"
                            border.color: "#999"
                        }
                    }
                }
            }
        }
    }

    Item {
        id: buttons
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 10 }
        height: 100

        GradientButton {
            objectName: "cancelButton"
            anchors { left: parent.left; bottom: parent.bottom }
            width: 300
            height: 100
            text: "Cancel"
            font.pointSize: appWindow.globalButtonPointSize
            onClicked: optionsPage.cancel()
        }
        GradientButton {
            objectName: "submitButton"
            anchors { right: parent.right; bottom: parent.bottom }
            width: 300
            height: 100
            text: "Submit"
            font.pointSize: appWindow.globalButtonPointSize
            onClicked: optionsPage.submit()
        }
    }
}
