import QtQuick 2.15

// The Spades "Truth or Dare" choice, over the game: 1 truth, 2 dare.
DialogSheet {
    pageType: "Truth or Dare"
    overlay: true
    buttonTexts: ["Truth", "Dare"]
    onChosen: {
        mLobby.settleTruthOrDateDialog(tableNum, choice + 1)
        close()
    }
}
