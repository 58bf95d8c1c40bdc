import QtQuick 2.15

// The friends page as far as the window needs it today: its kind, the
// welcome line that moveToFriends sets, the roster's count lines and a way
// back to the rooms.
Item {
    id: friendsPage

    property string pageType: "Friends List"
    property string windowType: "Friends"
    property string welcomeText: ""

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    Text {
        id: welcome
        objectName: "welcome"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 20
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        text: friendsPage.welcomeText
        font.pointSize: appWindow.globalTitlePointSize
    }

    Text {
        id: counts
        objectName: "friendCounts"
        anchors.top: welcome.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 20
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        text: appWindow.popListCount + "\n" + appWindow.onlineCount
        font.pointSize: appWindow.globalMessagePointSize
    }

    GradientButton {
        objectName: "listingsButton"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: implicitHeight
        heightFactor: 2.5
        text: "Lobbies"
        font.pointSize: appWindow.globalButtonPointSize
        onClicked: appWindow.moveToListings(0)
    }
}
