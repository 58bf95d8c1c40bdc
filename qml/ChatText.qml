import QtQuick 2.15

// A chat's lines as rich text that follows its source as the chat grows:
// lines joining the end are added alone, and lines leaving the front (a room
// keeps only its newest) are taken out alone, so that the rest is neither
// parsed nor laid out again and the member's selection stays. Set again as
// one text, the whole chat would be parsed and laid out for every line a
// busy room or a long conversation brings.
TextEdit {
    // The chat's lines, as markup.
    property string source: ""

    // Lines are gathered into paragraphs of at most this many: a new line
    // lays out the paragraph it joins again, and each frame the text draws
    // walks all the paragraphs, so that neither grows with a long chat.
    readonly property int linesPerParagraph: 16

    // What the text holds now: the source as shown, each line's markup, and
    // for each line the characters it takes in the text and what stands
    // before it (0 nothing, 1 a paragraph break, 2 a line break; each break
    // is one character).
    property string shownSource: ""
    property bool shownEndsALine: true
    property var shownLines: []
    property var shownSizes: []
    property var shownBreaks: []
    property int linesInLastParagraph: 0

    readOnly: true
    textFormat: TextEdit.RichText

    // The source cut into lines: a line ends with a line break that no span
    // holds open (the line builders close theirs first; a notice may break
    // inside its span and stays one line). Blanks at a line's start show
    // nothing and are left out, so that a line compares equal however the
    // source joined it on. `endsALine` tells whether nothing follows the
    // last line's break.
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
        return { "lines": lines, "endsALine": rest === "" }
    }

    // The characters before line `index`.
    function sizeBefore(index) {
        var size = 0
        for (var i = 0; i < index; ++i)
            size += (shownBreaks[i] > 0 ? 1 : 0) + shownSizes[i]
        return size
    }

    function countLastParagraph() {
        var count = 0
        for (var i = shownBreaks.length - 1; i >= 0; --i) {
            ++count
            if (shownBreaks[i] !== 2)
                break
        }
        linesInLastParagraph = count
    }

    function dropFrom(index) {
        if (index >= shownLines.length)
            return
        remove(sizeBefore(index), length)
        shownLines.splice(index)
        shownSizes.splice(index)
        shownBreaks.splice(index)
        countLastParagraph()
    }

    function dropFirst(count) {
        if (count <= 0)
            return
        if (count >= shownLines.length) {
            clear()
            shownLines = []
            shownSizes = []
            shownBreaks = []
            linesInLastParagraph = 0
            return
        }
        // The break before the new first line goes with them.
        remove(0, sizeBefore(count) + (shownBreaks[count] > 0 ? 1 : 0))
        shownBreaks[count] = 0
        shownLines.splice(0, count)
        shownSizes.splice(0, count)
        shownBreaks.splice(0, count)
        countLastParagraph()
    }

    function addLine(line) {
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
        shownLines.push(line)
        shownBreaks.push(lineBreak)
        shownSizes.push(length - before - (lineBreak > 0 ? 1 : 0))
        linesInLastParagraph = lineBreak === 2 ? linesInLastParagraph + 1 : 1
    }

    function follow() {
        var all = source
        if (all === shownSource)
            return
        var i
        // Lines joining the end: only they are read.
        if (shownSource !== "" && shownEndsALine && all.startsWith(shownSource)) {
            var added = linesOf(all.substring(shownSource.length))
            for (i = 0; i < added.lines.length; ++i)
                addLine(added.lines[i])
            shownSource = all
            shownEndsALine = added.endsALine
            return
        }
        var cut = linesOf(all)
        var lines = cut.lines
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
        for (i = same; i < lines.length; ++i)
            addLine(lines[i])
        shownSource = all
        shownEndsALine = cut.endsALine
    }

    onSourceChanged: follow()
    Component.onCompleted: follow()
}
