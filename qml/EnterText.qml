import QtQuick 2.15
import QtQuick.Controls 2.15
import "RequestCodes.js" as RequestCodes

// The request prompt: a name (and, for some requests, a second text) typed
// before a moderator, friend or message request goes to the table model
// with the request code the prompt was opened for.
// A focus scope of its own, so that the first field's focus stays inside
// the page: the page is built under the page stack, and a focused field
// directly in the stack's scope, while an entry of another page held the
// focus there, left the stack holding the focus itself, out of reach of
// any click: the keys typed into the field went nowhere.
FocusScope {
    id: enterPage

    property string pageType: "Enter Text"
    property string windowType: "Dialog"
    property int tableNum: 0

    readonly property real rowHeight: Math.max(24, tableModel.pixelsYToInch() / 3)
    readonly property real fontPixels: Math.max(12, tableModel.pixelsYToInch() / 4)

    // The broadcast's message: the second field when the page shows it, the
    // first otherwise (a broadcast to everyone or to all friends asks for
    // nothing but its message).
    function storeBroadcast() {
        var code = Number(appWindow.questionMode)
        if (code >= RequestCodes.BROADCAST_FRIENDS && code <= RequestCodes.BROADCAST_EVERYONE)
            appWindow.broadcastMessageToSend = groupField.visible ? groupField.text : nameField.text
    }

    // Return or Enter in either field: nothing without a name; with one,
    // what "Submit" does, so the member lands where Submit takes him
    // whichever key he used.
    function complete() {
        if (nameField.text === "") {
            nameField.forceActiveFocus()
            return
        }
        submit()
    }

    function submit() {
        var name = nameField.text
        var group = groupField.text
        var mode = appWindow.questionMode
        var source = appWindow.defaultSource
        Qt.inputMethod.hide()
        appWindow.actionPlayer = name
        appWindow.actionGroup = group
        storeBroadcast()
        appWindow.removeEntryObject(0, source, enterPage)
        tableModel.requestFriendAction(name, group, mode, source)
    }

    function cancel() {
        Qt.inputMethod.hide()
        appWindow.removeEntryObject(0, appWindow.defaultSource, enterPage)
    }

    // The name field takes the keys as soon as the prompt is the page shown:
    // the page stack gives no page the focus, and keys typed before a click
    // went nowhere.
    function takeKeys() {
        if (SwipeView.isCurrentItem)
            nameField.forceActiveFocus()
    }

    SwipeView.onIsCurrentItemChanged: takeKeys()

    Component.onCompleted: {
        Qt.inputMethod.hide()
        takeKeys()
    }

    // A field of the prompt: a row across the page, Return or Enter completes.
    component PromptField: TextField {
        width: parent.width
        height: enterPage.rowHeight
        font.family: "Helvetica [Cronyx]"
        font.pixelSize: enterPage.fontPixels
        // The row is a third of an inch for a quarter-inch font: the style's
        // padding above and below would cut the letters' tops.
        topPadding: 0
        bottomPadding: 0
        verticalAlignment: TextInput.AlignVCenter
        Keys.onReturnPressed: enterPage.complete()
        Keys.onEnterPressed: enterPage.complete()
    }

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    Column {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10

        Text {
            id: titleText
            objectName: "promptTitle"
            width: parent.width
            text: appWindow.questionTitle
            font.family: "Helvetica [Cronyx]"
            font.pixelSize: enterPage.fontPixels
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
        }

        PromptField {
            id: nameField
            objectName: "nameField"
            text: appWindow.defaultValue
            placeholderText: appWindow.questionHint
            background: Rectangle { color: "#eeeeee" }
            focus: true
            KeyNavigation.tab: groupField.visible ? groupField : nameField
        }

        PromptField {
            id: groupField
            objectName: "groupField"
            visible: appWindow.groupQuestionVisible
            placeholderText: appWindow.groupHint
            background: Rectangle { color: "#eeeeff" }
            KeyNavigation.tab: nameField
        }

        Row {
            spacing: 10
            Button {
                objectName: "cancelButton"
                text: "Cancel"
                height: enterPage.rowHeight
                font.pixelSize: enterPage.fontPixels
                onClicked: enterPage.cancel()
            }
            Button {
                objectName: "submitButton"
                text: "Submit"
                height: enterPage.rowHeight
                font.pixelSize: enterPage.fontPixels
                onClicked: enterPage.submit()
            }
        }
    }
}
