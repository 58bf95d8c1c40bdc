import QtQuick 2.15

// The Pinochle stall timer notice; the game sends no values.
DialogSheet {
    pageType: "Stall Timer Options"
    onChosen: close()
}
