import QtQuick 2.15
import "ChatLines.js" as ChatLines

// A chat that grows without end (a private conversation, a table's chat)
// as a list of its lines, each one rich text: only the lines in view are
// laid out and drawn, so that a new line costs the same however long the
// chat is. One text for all would lay out and draw the whole chat again.
ListView {
    id: chatList

    // The chat's lines, as markup.
    property string source: ""
    property real lineLeftPadding: 0
    property real lineRightPadding: 0
    property font lineFont: Qt.application.font

    property var shown: ChatLines.shown()

    // Each line's markup, in order (what the list shows).
    function lineAt(index) { return lines.get(index).markup }

    function dropFrom(index) { lines.remove(index, lines.count - index) }
    function dropFirst(count) { lines.remove(0, Math.min(count, lines.count)) }
    function add(line) { lines.append({ "markup": line }) }
    function follow() { ChatLines.follow(shown, source, chatList) }

    model: ListModel {
        id: lines
    }
    delegate: Text {
        width: ListView.view.width
        leftPadding: chatList.lineLeftPadding
        rightPadding: chatList.lineRightPadding
        text: model.markup
        textFormat: Text.RichText
        wrapMode: Text.WordWrap
        font: chatList.lineFont
    }

    onSourceChanged: follow()
    Component.onCompleted: follow()
}
