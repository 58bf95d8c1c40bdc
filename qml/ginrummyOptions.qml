import QtQuick 2.15

// Opening options of a Gin Rummy game, in two halves: what the game sent; no
// answer goes back.
DialogSheet {
    pageType: "Opening GinRummy Options"
    property var firstHalf: []
    property var secondHalf: []
    lines: firstHalf.concat(secondHalf)
    function setDefaults1(table, enableTeamPlay, fullOklahoma, ginAdvertise, ginDeadwood) {
        tableNum = table
        firstHalf = [line("Team play", enableTeamPlay), line("Full Oklahoma", fullOklahoma),
                     line("Advertise gin", ginAdvertise), line("Deadwood", ginDeadwood)]
    }
    function setDefaults2(ginPoints, ginUndercuts, ginEndGame, ginEndHand, indexes) {
        secondHalf = [line("Gin points", ginPoints), line("Undercuts", ginUndercuts),
                      line("End of game", ginEndGame), line("End of hand", ginEndHand), line("Chosen", indexes)]
    }
    onChosen: close()
}
