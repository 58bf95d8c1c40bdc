import QtQuick 2.15

// The hands of a Spades game so far, from the hand-history model.
DialogSheet {
    id: historyPage
    property string team1Name: ""
    property string team2Name: ""
    lines: [team1Name + " / " + team2Name]

    ListView {
        objectName: "handList"
        anchors { fill: parent; topMargin: 160; bottomMargin: 120; leftMargin: 20; rightMargin: 20 }
        clip: true
        model: handHistoryModel
        delegate: Text {
            text: [HandRole, Bid1aRole, Bid1bRole, Bonus1Role, Points1Role, Bag1Role,
                   Bid2aRole, Bid2bRole, Bonus2Role, Points2Role, Bag2Role].join("   ")
            textFormat: Text.PlainText
            font.pointSize: appWindow.globalMessagePointSize
        }
    }
    onChosen: close()
}
