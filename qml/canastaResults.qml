import QtQuick 2.15

// The results of a Canasta game, over the game.
Rectangle {
    id: results

    property string windowType: "Dialog"
    property string pageType: "Game Results"
    property int tableNum: 0
    property string starttitle1: ""
    property string startbody1: ""
    property string starttitle2: ""
    property string startbody2: ""
    property string startbutton: ""

    anchors.fill: parent
    color: "white"

    MouseArea { anchors.fill: parent }

    Column {
        anchors { top: parent.top; left: parent.left; right: parent.right; margins: 20 }
        spacing: 10
        Repeater {
            model: [results.starttitle1, results.startbody1, results.starttitle2, results.startbody2]
            Text {
                objectName: "resultText" + index
                width: parent.width
                wrapMode: Text.WordWrap
                textFormat: Text.RichText
                text: modelData
                font.pointSize: index % 2 === 0 ? appWindow.globalTitlePointSize : appWindow.globalMessagePointSize
            }
        }
    }

    GradientButton {
        objectName: "resultsButton"
        anchors { bottom: parent.bottom; horizontalCenter: parent.horizontalCenter; margins: 20 }
        width: 300
        height: 80
        text: results.startbutton
        font.pointSize: appWindow.globalButtonPointSize
        onClicked: {
            mLobby.returnFromCanastaResults(results.tableNum)
            appWindow.removeAlertMessageBox(results)
        }
    }
}
