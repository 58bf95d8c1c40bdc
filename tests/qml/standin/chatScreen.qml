import QtQuick 2.15

// Test stand-in for a private chat's page: records what the window hands it.
Item {
    property string windowType: "Chat"
    property string pageType: "Chat Screen"
    property int tableNum: 0
    property string entryText: ""
    property var chatID1: 0
    property var chatID2: 0
    property string chatScreenID: chatID1 + "-" + chatID2
    property var users: []
    property var lines: []
    property var statuses: []

    function addChatUser(name, vals) { users.push(name + ":" + vals); usersChanged() }
    function addChatLine(text) { lines.push(text); linesChanged() }
    function updatePlayerStatus(userid, status) { statuses.push(userid + ":" + status); statusesChanged() }
}
