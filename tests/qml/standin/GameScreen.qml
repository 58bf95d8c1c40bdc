import QtQuick 2.15

// Test stand-in for a game table's page.
Item {
    property string windowType: "Table"
    property string pageType: "Game Table"
    property int tableNum: 0
    property string entryText: ""
    property int gameSizeWidth: 0
    property int gameSizeHeight: 0
    property string bodyTextText: ""

    function addText(newText) { bodyTextText += newText }
}
