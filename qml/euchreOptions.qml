import QtQuick 2.15

// Opening options of a Euchre game: what the game sent; no answer goes back.
DialogSheet {
    pageType: "Opening Euchre Options"
    function setDefaults(table, winningScores, indexList) {
        tableNum = table
        lines = [line("Winning scores", winningScores), line("Values", indexList)]
    }
    onChosen: close()
}
