import QtQuick 2.15
import "ChatLines.js" as ChatLines
import "Pictures.js" as Pictures

// A chat that grows without end (a private conversation, a table's chat)
// as a list of its lines, each one rich text: only the lines in view are
// laid out and drawn, and a line the page adds at the end through grow()
// is read alone, so that a new line costs the same however long the chat
// is. One text for all would lay out and draw the whole chat again.
ListView {
    id: chatList

    // The chat's lines, as markup naming our pictures in the resource
    // ("qrc:/N.png"); each line shows them through the keying provider.
    // Held as the script's string, not a string property: one of those is
    // copied whole each time it is set, the script's is joined in place.
    property var source: ""
    property real lineLeftPadding: 0
    property real lineRightPadding: 0
    property font lineFont: Qt.application.font
    // Whether the room under the newest line (the bottom margin) must fit
    // with the lines for the chat to show from its top, or the lines alone.
    property bool roomFitsFromTheStart: false

    property var shown: ChatLines.shown()
    // What the change of `source` under way adds at its end (see grow()).
    property var growth: null
    // Lines to add, added at once: a whole chat set at once is one
    // insertion for the list, not one a line.
    property var adding: []
    property bool placing: false
    // Whether the newest line is kept in view as rows are laid out: until
    // the member moves the list himself. The next line, or the list
    // resized, brings it back.
    property bool following: true

    // Each line's markup, in order (what the list shows).
    function lineAt(index) { return lines.get(index).markup }

    function addNow() {
        if (adding.length > 0)
            lines.append(adding)
        adding = []
    }
    function dropFrom(index) {
        addNow()
        lines.remove(index, lines.count - index)
    }
    function dropFirst(count) {
        addNow()
        lines.remove(0, Math.min(count, lines.count))
    }
    function add(line) { adding.push({ "markup": Pictures.keyedText(line) }) }

    // The page adds `piece` to the end of what `source` is bound to through
    // change(): the list reads that piece, not the whole chat again.
    function grow(piece, change) {
        growth = piece
        change()
        growth = null
    }

    function follow() {
        // Placed once the list has all its lines.
        placing = true
        if (growth !== null && source.length === shown.source.length + growth.length)
            ChatLines.grow(shown, source, growth, chatList)
        else
            ChatLines.follow(shown, source, chatList)
        addNow()
        placing = false
        showNewest()
    }

    // A chat lower than the list shows from its top; otherwise its newest
    // line is in view with the bottom margin under it. Measured on the rows
    // themselves: the list's content height is an estimate for rows it has
    // not laid out.
    function showNewest() {
        if (placing || count === 0)
            return
        placing = true
        following = true
        forceLayout()
        var last = itemAtIndex(count - 1)
        if (last === null) {
            positionViewAtEnd()
            last = itemAtIndex(count - 1)
        }
        if (last !== null) {
            var first = itemAtIndex(0)
            var end = last.y + last.height
            var fits = first !== null
                    && (roomFitsFromTheStart ? end - first.y + bottomMargin <= height : end - first.y < height)
            contentY = fits ? first.y : end + bottomMargin - height
        }
        placing = false
    }

    model: ListModel {
        id: lines
    }
    delegate: Text {
        width: ListView.view.width
        leftPadding: chatList.lineLeftPadding
        rightPadding: chatList.lineRightPadding
        text: model.markup
        textFormat: Text.RichText
        // Between words; a word wider than the row alone (a link, a row of
        // one letter) breaks where it must rather than run past the edge.
        wrapMode: Text.Wrap
        font: chatList.lineFont
    }

    onSourceChanged: follow()
    Component.onCompleted: follow()

    // Whenever the chat's size changes: a line, the list resized, a row laid
    // out again (at another width, or once its pictures came). A member
    // reading back keeps his place while the rows he brings into view
    // correct the list's estimate of its height, until the next line.
    onCountChanged: showNewest()
    onHeightChanged: showNewest()
    onWidthChanged: showNewest()
    onContentHeightChanged: {
        if (following)
            showNewest()
    }
    onMovementStarted: following = false
}
