import QtQuick 2.15

// Opening options of a Pinochle game: what the game sent; no answer goes back.
DialogSheet {
    pageType: "Opening Pinochle Options"
    property var winningScores: []
    property var handLimits: []
    function setDefaults(table, params) {
        tableNum = table
        lines = [line("Winning scores", winningScores), line("Hand limits", handLimits), line("Values", params)]
    }
    onChosen: close()
}
