.pragma library

// Words from outside the program (a member's name, a server's text) put
// into markup that a page shows: escaped, so that they show as written and
// never act as markup (a tag, an entity, a picture fetched from anywhere).
function escaped(text) {
    return String(text === undefined || text === null ? "" : text)
        .replace(/&/g, "&amp;")
        .replace(/</g, "&lt;")
        .replace(/>/g, "&gt;")
        .replace(/"/g, "&quot;")
}
