import QtQuick 2.15

// Opening options of a Pachisi game: the values the game sent, answered as
// they stand through the options answer.
DialogSheet {
    id: pachisiPage
    pageType: "Opening Pachisi Options"
    property var values: []
    buttonTexts: ["Submit"]
    function setOptions(sent, table) {
        tableNum = table
        var copy = []
        for (var i = 0; sent && i < sent.length; ++i)
            copy.push(Number(sent[i]))
        values = copy
        lines = [line("Values", values)]
    }
    onChosen: {
        tableModel.saveGameOptions(tableNum, pageType, values)
        close()
    }
}
