import QtQuick 2.15

// Test stand-in for a page of a later part of the program.
Item {
    property string windowType: "Lobby"
    property string pageType: "Lobby View"
    property int tableNum: 0
    property string entryText: ""
    property string flagMessageTitle: ""
    property string flagMessageBody: ""
}
