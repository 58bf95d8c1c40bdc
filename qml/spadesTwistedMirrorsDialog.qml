import QtQuick 2.15

// The Spades "Twisted Mirrors" choice, over the game: 1 yes, 0 no.
DialogSheet {
    pageType: "Twisted Mirrors"
    overlay: true
    buttonTexts: ["Yes", "No"]
    onChosen: {
        mLobby.settleTwistedMirrorsDialog(tableNum, choice === 0 ? 1 : 0)
        close()
    }
}
