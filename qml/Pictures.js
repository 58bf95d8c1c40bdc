.pragma library

// Our pictures as the pages show them: through the keying provider, which
// makes their key colour transparent. A page that showed "qrc:/3.png"
// itself would paint the key colour around every figure.

// A picture by its file name; no name shows the blank picture.
function keyed(name) {
    return "image://zanPicture/" + (name ? name : "empty.png")
}

// Rich text from the native side (chat lines, broadcasts) names our
// pictures "qrc:/N.png"; the page shows them keyed. Only the tags: a
// member's words in a line are text, and show as he typed them.
function keyedText(text) {
    return String(text).replace(/<img src="qrc:\//g, '<img src="image://zanPicture/')
}
