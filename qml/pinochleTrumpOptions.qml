import QtQuick 2.15

// Picking the trump suit in Pinochle, over the game: the values the game sent.
DialogSheet {
    pageType: "Pick The Trump Suite"
    overlay: true
    function setDefaults(table, pams) {
        tableNum = table
        lines = [line("Values", pams)]
    }
    onChosen: close()
}
