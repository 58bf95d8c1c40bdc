import QtQuick 2.15

// A Pinochle bid, over the game: the message and the bids the game offers.
DialogSheet {
    pageType: "Pinochle Bid Options"
    overlay: true
    function setDefaults(table, mString, bOptions, isBidPass, bidMinimum, maxPlayerBid) {
        tableNum = table
        lines = [String(mString), line("Bids", bOptions), line("Pass allowed", isBidPass),
                 line("Minimum", bidMinimum), line("Maximum", maxPlayerBid)]
    }
    onChosen: close()
}
