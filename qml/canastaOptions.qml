import QtQuick 2.15

// Opening options of a Canasta game: what the game sent; no answer goes back.
DialogSheet {
    pageType: "Opening Canasta Options"
    function setDefaults(table, sentDefaults) {
        tableNum = table
        lines = [line("Values", sentDefaults)]
    }
    onChosen: close()
}
