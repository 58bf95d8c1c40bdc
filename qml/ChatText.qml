import QtQuick 2.15

// A chat's lines as rich text that follows its source as the chat grows:
// what is added to the end of the source is added alone, any other change
// sets the whole text again. Set again, the whole chat is parsed and laid
// out anew, and that for every line a busy room or a long conversation
// brings.
TextEdit {
    // The chat's lines, as markup.
    property string source: ""
    // The source as shown.
    property string shownSource: ""

    readOnly: true
    textFormat: TextEdit.RichText

    function follow() {
        var all = source
        if (all === shownSource)
            return
        if (shownSource !== "" && all.startsWith(shownSource))
            insert(length, all.substring(shownSource.length))
        else
            text = all
        shownSource = all
    }

    onSourceChanged: follow()
    Component.onCompleted: follow()
}
