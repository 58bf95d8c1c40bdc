import QtQuick 2.15
import "RequestCodes.js" as RequestCodes
import "Pictures.js" as Pictures

// An alert over the pages: a title bar, a scrollable message and "Okay".
// A title "Status for <name>" adds the friend actions on that member. The
// box covers the window but takes the pointer only on its buttons and its
// message, so it never traps the user.
Item {
    id: messageBox

    property string alertTitle: ""
    property string alertMessage: ""
    property string pageType: "MessageBox"
    property string windowType: "Dialog"
    property int tableNum: 0

    readonly property bool isStatusBox: alertTitle.substring(0, 11) === "Status for "
    readonly property string statusName: isStatusBox ? alertTitle.substring(11) : ""
    readonly property bool aboutSelf: isStatusBox && statusName === appWindow.friendsUsername
    readonly property bool largeBox: isStatusBox && !aboutSelf

    // Read from the roster when the title arrives, not revised while open.
    property bool inFriends: false
    property bool inBlocked: false
    property bool inIgnored: false

    anchors.fill: parent

    function readRoster() {
        if (alertTitle.substring(0, 11) !== "Status for ")
            return
        var name = alertTitle.substring(11)
        inFriends = qmlFriendModel.inFriendsList(name) ? true : false
        inBlocked = qmlFriendModel.inBlockedList(name) ? true : false
        inIgnored = qmlFriendModel.inIgnoreList(name) ? true : false
    }

    // The message is rich text. What members wrote reaches it escaped
    // already, once: a member's status is written with its names escaped
    // and its lines ended by "<br />" and a line feed, a broadcast comes as
    // its display text with the emoticon pictures, shown keyed. A line
    // feed breaks the line as "<br />" does; one right after a "<br />" is
    // the same break.
    function shownMessage() {
        return Pictures.keyedText(alertMessage.replace(/(<br \/>)?\r?\n/g, "<br />"))
    }

    function closeBox() {
        visible = false
        appWindow.removeAlertMessageBox(messageBox)
    }

    function friendAction(code, group) {
        tableModel.requestFriendAction(statusName, group, code)
        closeBox()
    }

    onAlertTitleChanged: readRoster()
    Component.onCompleted: readRoster()

    Rectangle {
        id: frame
        objectName: "frame"
        anchors.centerIn: parent
        width: messageBox.largeBox ? parent.width * 0.95 : parent.width / 1.5
        height: messageBox.largeBox ? parent.height * 0.95 : parent.height / 1.2
        color: "red"

        Rectangle {
            id: titleBar
            objectName: "titleBar"
            x: 2
            y: 2
            width: frame.width - 4
            height: titleText.implicitHeight * 1.2
            color: "black"

            Text {
                id: titleText
                anchors.centerIn: parent
                text: messageBox.alertTitle
                textFormat: Text.PlainText
                color: "white"
                font.bold: true
                font.pointSize: appWindow.globalTitlePointSize
            }
        }

        Rectangle {
            id: messageArea
            objectName: "messageArea"
            x: 2
            y: titleBar.y + titleBar.height + 2
            width: frame.width - 4
            height: (messageBox.isStatusBox ? friendButton.y : okayButton.y) - 2 - y
            color: "white"
            clip: true

            Flickable {
                id: messageFlick
                objectName: "messageFlick"
                anchors.fill: parent
                contentWidth: width
                contentHeight: messageText.implicitHeight
                boundsBehavior: Flickable.StopAtBounds

                Text {
                    id: messageText
                    objectName: "messageText"
                    width: messageFlick.width
                    padding: 10
                    text: messageBox.shownMessage()
                    textFormat: Text.RichText
                    wrapMode: Text.WordWrap
                    font.family: appWindow.globalFontFamily
                    font.pointSize: appWindow.globalMessagePointSize
                }
            }
        }

        GradientButton {
            id: okayButton
            objectName: "okayButton"
            x: 0
            y: frame.height - height
            width: frame.width
            height: implicitHeight
            text: "Okay"
            font.family: appWindow.globalFontFamily
            font.pointSize: appWindow.globalButtonPointSize
            onClicked: messageBox.closeBox()
        }

        GradientButton {
            id: ignoreButton
            objectName: "ignoreButton"
            visible: messageBox.isStatusBox
            x: 0
            y: okayButton.y - height
            width: frame.width / 2
            height: implicitHeight
            text: messageBox.inIgnored ? "Unignore" : "Ignore"
            font.family: appWindow.globalFontFamily
            font.pointSize: appWindow.globalButtonPointSize
            onClicked: messageBox.friendAction(messageBox.inIgnored ? RequestCodes.UNIGNORE : RequestCodes.IGNORE, "")
        }

        GradientButton {
            id: blockButton
            objectName: "blockButton"
            visible: messageBox.isStatusBox
            x: frame.width / 2
            y: okayButton.y - height
            width: frame.width - x
            height: implicitHeight
            text: messageBox.inBlocked ? "Unblock" : "Block"
            font.family: appWindow.globalFontFamily
            font.pointSize: appWindow.globalButtonPointSize
            onClicked: messageBox.friendAction(messageBox.inBlocked ? RequestCodes.UNBLOCK : RequestCodes.BLOCK, "")
        }

        GradientButton {
            id: friendButton
            objectName: "friendButton"
            visible: messageBox.isStatusBox
            x: 0
            y: ignoreButton.y - height
            width: messageBox.aboutSelf ? frame.width : frame.width / 2
            height: implicitHeight
            text: messageBox.inFriends ? "Remove Friend" : "Add Friend"
            font.family: appWindow.globalFontFamily
            font.pointSize: appWindow.globalButtonPointSize
            onClicked: {
                if (messageBox.inFriends)
                    messageBox.friendAction(RequestCodes.NOFRIEND, "")
                else
                    messageBox.friendAction(RequestCodes.FRIEND, "Friends")
            }
        }

        GradientButton {
            id: chatButton
            objectName: "chatButton"
            visible: messageBox.isStatusBox && !messageBox.aboutSelf
            x: frame.width / 2
            y: ignoreButton.y - height
            width: frame.width - x
            height: implicitHeight
            text: "Start Chat"
            font.family: appWindow.globalFontFamily
            font.pointSize: appWindow.globalButtonPointSize
            onClicked: messageBox.friendAction(RequestCodes.TALK_TO_NICK, "")
        }
    }
}
