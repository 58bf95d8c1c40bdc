.pragma library

// A chat's source (markup that grows as lines come, and loses its oldest
// lines when a chat keeps only its newest) followed a line at a time: the
// chat views keep what they show as lines and are told only what changed.

// The markup cut into lines: a line ends with a line break that no span
// holds open (the line builders close theirs first; a notice may break
// inside its span and stays one line). Blanks at a line's start show
// nothing and are left out, so that a line compares equal however the
// source joined it on. `endsALine` tells whether nothing follows the last
// line's break.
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

// What a view shows, to be handed to follow().
function shown() {
    return { "source": "", "endsALine": true, "lines": [] }
}

// Brings the view from what it shows to `source` through `view`: its
// dropFrom(index) takes out the lines from index on, dropFirst(count) the
// first lines, add(line) adds a line at the end.
function follow(state, source, view) {
    if (source === state.source)
        return
    var i
    // Lines joining the end: only they are read.
    if (state.source !== "" && source.startsWith(state.source)) {
        grow(state, source, source.substring(state.source.length), view)
        return
    }
    var cut = linesOf(source)
    var lines = cut.lines
    var old = state.lines
    // Where the source's first line stands among those shown: the lines
    // before it left the chat; from there the two agree up to a line that
    // changed or up to the end, and the rest is new.
    var first = 0
    if (lines.length > 0 && (old.length === 0 || old[0] !== lines[0])) {
        first = old.indexOf(lines[0])
        if (first < 0)
            first = old.length
    }
    var same = 0
    while (first + same < old.length && same < lines.length && old[first + same] === lines[same])
        ++same
    if (first + same < old.length) {
        view.dropFrom(first + same)
        old.splice(first + same)
    }
    if (first > 0) {
        view.dropFirst(first)
        old.splice(0, first)
    }
    for (i = same; i < lines.length; ++i) {
        view.add(lines[i])
        old.push(lines[i])
    }
    state.source = source
    state.endsALine = cut.endsALine
}

// Brings the view to `source`, which is what it shows with `piece` joined
// at the end, reading only the piece (and the last line, when the piece
// goes on with it): a line costs the same however long the chat is. A line
// starts where no span is open, so it reads the same alone.
function grow(state, source, piece, view) {
    var added
    if (state.endsALine) {
        added = linesOf(piece)
    } else {
        var last = state.lines.length - 1
        added = linesOf(state.lines[last] + piece)
        view.dropFrom(last)
        state.lines.splice(last)
    }
    for (var i = 0; i < added.lines.length; ++i) {
        view.add(added.lines[i])
        state.lines.push(added.lines[i])
    }
    state.source = source
    state.endsALine = added.endsALine
}
