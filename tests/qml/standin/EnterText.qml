import QtQuick 2.15

// Test stand-in for a page of a later part of the program.
Item {
    property string windowType: "Dialog"
    property string pageType: "Enter Text"
    property int tableNum: 0
    property string flagMessageTitle: ""
    property string flagMessageBody: ""
}
