import QtQuick 2.15
import QtQuick.Controls 2.15

// A moderator's flag warning, shown as a page until the member reads it.
Item {
    id: flagPage

    property string pageType: "Flag"
    property string windowType: "Dialog"
    property int tableNum: 0
    property string flagMessageTitle: "Flag Title"
    property string flagMessageBody: "Message"

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    Text {
        id: flagTitleText
        objectName: "flagTitle"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 10
        text: flagPage.flagMessageTitle
        textFormat: Text.PlainText
        font.family: "Verdana"
        font.pointSize: 24
        font.bold: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    Flickable {
        id: bodyView
        anchors.top: flagTitleText.bottom
        anchors.bottom: okayButton.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 10
        clip: true
        contentHeight: bodyText.height
        Text {
            id: bodyText
            objectName: "flagBody"
            width: bodyView.width
            text: flagPage.flagMessageBody
            textFormat: Text.PlainText
            font.family: "Verdana"
            font.pointSize: 24
            wrapMode: Text.Wrap
        }
    }

    Button {
        id: okayButton
        objectName: "okayButton"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.margins: 10
        text: "Okay"
        onClicked: appWindow.removeFlagMessage(0, flagPage)
    }
}
