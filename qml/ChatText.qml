import QtQuick 2.15

// A chat's lines as rich text that follows its source as the chat grows.
// Every line of the source is a paragraph of its own, so that a line
// joining the end, or the oldest lines leaving the front as a room keeps
// only its newest ones, is laid out and drawn alone: the chat set again as
// one text would be parsed and laid out whole for every line a busy room or
// a long conversation brings, and the member's selection would go with it.
TextEdit {
    // The chat's lines, as markup.
    property string source: ""

    // What the text holds now: each line's markup, and for each line the
    // characters it takes in the text and whether a paragraph break stands
    // before it.
    property var shownLines: []
    property var shownSizes: []
    property var shownBreaks: []

    readOnly: true
    textFormat: TextEdit.RichText

    // The source cut into lines: a line ends with a line break that no span
    // holds open (the line builders close theirs first; a notice may break
    // inside its span and stays one line). Blanks at a line's start show
    // nothing and are left out, so that a line compares equal however the
    // source joined it on.
    function linesOf(markup) {
        var lines = []
        var tags = /<span\b|<\/span>|<br \/>\n/g
        var depth = 0
        var start = 0
        var m
        while ((m = tags.exec(markup)) !== null) {
            if (m[0] === "</span>")
                depth = Math.max(0, depth - 1)
            else if (m[0] !== "<br />\n")
                ++depth
            else if (depth === 0) {
                lines.push(markup.substring(start, m.index).replace(/^\s+/, ""))
                start = tags.lastIndex
            }
        }
        var rest = markup.substring(start).replace(/^\s+/, "")
        if (rest !== "")
            lines.push(rest)
        return lines
    }

    // The characters before line `index`.
    function sizeBefore(index) {
        var size = 0
        for (var i = 0; i < index; ++i)
            size += shownBreaks[i] + shownSizes[i]
        return size
    }

    function dropFrom(index) {
        if (index >= shownLines.length)
            return
        remove(sizeBefore(index), length)
        shownLines.splice(index)
        shownSizes.splice(index)
        shownBreaks.splice(index)
    }

    function dropFirst(count) {
        if (count <= 0)
            return
        if (count >= shownLines.length) {
            clear()
            shownLines = []
            shownSizes = []
            shownBreaks = []
            return
        }
        // The paragraph break before the new first line goes with them.
        remove(0, sizeBefore(count) + shownBreaks[count])
        shownBreaks[count] = 0
        shownLines.splice(0, count)
        shownSizes.splice(0, count)
        shownBreaks.splice(0, count)
    }

    function addLine(line) {
        var before = length
        // A selection reaching the end would take in the new line.
        var selectedFrom = selectionStart
        var selectedTo = selectionEnd
        append(line)
        if (selectedFrom !== selectedTo && (selectionStart !== selectedFrom || selectionEnd !== selectedTo))
            select(selectedFrom, selectedTo)
        var paragraphBreak = before > 0 ? 1 : 0
        shownLines.push(line)
        shownBreaks.push(paragraphBreak)
        shownSizes.push(length - before - paragraphBreak)
    }

    function follow() {
        var lines = linesOf(source)
        // Where the source's first line stands among those shown: the lines
        // before it left the chat; from there the two agree up to a line
        // that changed or up to the end, and the rest is new.
        var first = 0
        if (lines.length > 0 && (shownLines.length === 0 || shownLines[0] !== lines[0])) {
            first = shownLines.indexOf(lines[0])
            if (first < 0)
                first = shownLines.length
        }
        var same = 0
        while (first + same < shownLines.length && same < lines.length && shownLines[first + same] === lines[same])
            ++same
        dropFrom(first + same)
        dropFirst(first)
        for (var i = same; i < lines.length; ++i)
            addLine(lines[i])
    }

    onSourceChanged: follow()
    Component.onCompleted: follow()
}
