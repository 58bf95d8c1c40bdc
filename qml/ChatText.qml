import QtQuick 2.15
import "ChatLines.js" as ChatLines

// A chat's lines as one rich text that follows its source as the chat
// grows: lines joining the end are added alone, and lines leaving the front
// (a room keeps only its newest) are taken out alone, so that the rest is
// neither parsed nor laid out again and the member's selection stays. For
// a chat whose lines are kept; one that grows without end is a ChatList.
TextEdit {
    id: chatText

    // The chat's lines, as markup.
    property string source: ""

    // Lines are gathered into paragraphs of at most this many: a new line
    // lays out the paragraph it joins again, and the text walks all its
    // paragraphs as it draws.
    readonly property int linesPerParagraph: 16

    // For each line shown, the characters it takes in the text and what
    // stands before it (0 nothing, 1 a paragraph break, 2 a line break;
    // each break is one character).
    property var shown: ChatLines.shown()
    property var sizes: []
    property var breaks: []
    property int linesInLastParagraph: 0

    // The text keeps every change for an undo nobody can ask of a chat, and
    // a busy room would grow it without end: after this many changes the
    // text is set again from the lines it shows, which forgets them.
    property int changesKept: 400
    property int changes: 0

    readOnly: true
    textFormat: TextEdit.RichText

    function sizeBefore(index) {
        var size = 0
        for (var i = 0; i < index; ++i)
            size += (breaks[i] > 0 ? 1 : 0) + sizes[i]
        return size
    }

    function countLastParagraph() {
        var count = 0
        for (var i = breaks.length - 1; i >= 0; --i) {
            ++count
            if (breaks[i] !== 2)
                break
        }
        linesInLastParagraph = count
    }

    function dropFrom(index) {
        ++changes
        remove(sizeBefore(index), length)
        sizes.splice(index)
        breaks.splice(index)
        countLastParagraph()
    }

    function dropFirst(count) {
        if (count >= sizes.length) {
            // Set, not cleared: setting the text forgets its changes.
            text = ""
            sizes = []
            breaks = []
            linesInLastParagraph = 0
            return
        }
        // The break before the new first line goes with them.
        ++changes
        remove(0, sizeBefore(count) + (breaks[count] > 0 ? 1 : 0))
        breaks[count] = 0
        sizes.splice(0, count)
        breaks.splice(0, count)
        countLastParagraph()
    }

    function add(line) {
        ++changes
        var before = length
        // A selection reaching the end would take in the new line.
        var selectedFrom = selectionStart
        var selectedTo = selectionEnd
        var lineBreak = 0
        if (before === 0) {
            append(line)
        } else if (linesInLastParagraph < linesPerParagraph) {
            insert(before, "<br />" + line)
            lineBreak = 2
        } else {
            append(line)
            lineBreak = 1
        }
        if (selectedFrom !== selectedTo && (selectionStart !== selectedFrom || selectionEnd !== selectedTo))
            select(selectedFrom, selectedTo)
        breaks.push(lineBreak)
        sizes.push(length - before - (lineBreak > 0 ? 1 : 0))
        linesInLastParagraph = lineBreak === 2 ? linesInLastParagraph + 1 : 1
    }

    function follow() {
        ChatLines.follow(shown, source, chatText)
        if (changes > changesKept)
            makeAgain()
    }

    function makeAgain() {
        // The same lines give the same characters: the selection stays.
        var selectedFrom = selectionStart
        var selectedTo = selectionEnd
        var before = length
        // One text, a paragraph a line (as a break of its own makes them),
        // set at once: a line at a time would hold the window for as long
        // as the whole chat takes to come in.
        var paragraphs = []
        for (var i = 0; i < shown.lines.length; ++i)
            paragraphs.push("<p style=\"margin-top:0px; margin-bottom:0px;\">" + shown.lines[i] + "</p>")
        text = paragraphs.join("")
        if (length === before) {
            for (i = 0; i < breaks.length; ++i)
                breaks[i] = i > 0 ? 1 : 0
            linesInLastParagraph = Math.min(1, breaks.length)
        } else {
            // A line that reads otherwise alone: made a line at a time.
            dropFirst(sizes.length)
            for (i = 0; i < shown.lines.length; ++i)
                add(shown.lines[i])
        }
        if (selectedFrom !== selectedTo)
            select(selectedFrom, selectedTo)
        changes = 0
    }

    // A text edit sets its document from its text when it completes, which
    // would take out lines added before: the source is followed from then.
    property bool completed: false
    onSourceChanged: if (completed) follow()
    Component.onCompleted: {
        completed = true
        follow()
    }
}
