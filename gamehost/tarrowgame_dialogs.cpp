// A game's dialog requests: each reaches the lobby window through the image
// provider and calls the lobby's operation of the same name with the game's
// table in front. Without a provider or a lobby nothing happens.

#include "tarrowgame.h"
#include "zanimageprovider.h"
#include "zanmobilelobby.h"

namespace
{
ZANMobileLobby* dialogLobby()
{
    // Looked up afresh for each request and not kept, so a request made while there is no provider
    // or no window finds null. The provider is tested first because the lobby is read through it.
    return zanImageProvider ? zanImageProvider->lobby : nullptr;
}
} // namespace

// No table number goes along, so the lobby cannot tell from this call which table's game raised
// the alert.
void TarrowGame::showAlertMessage(QString title, QString message)
{
    if (ZANMobileLobby* lobby = dialogLobby())
        lobby->showAlertMessage(title, message);
}

// Both arrays go on as bare pointers without a length. The game and the lobby must agree on the
// number of entries, and the arrays have to live at least until this call returns.
void TarrowGame::showGameOptions(QString type, int* values, QString* labels)
{
    if (ZANMobileLobby* lobby = dialogLobby())
        lobby->showGameOptions(tableNumber, type, values, labels);
}

// Like setMinPlayersToStart this leaves out the table number: the lobby receives the flag but not
// the table whose game set it.
void TarrowGame::setBotsAvailable(bool available)
{
    if (ZANMobileLobby* lobby = dialogLobby())
        lobby->setBotsAvailable(available);
}

void TarrowGame::setMinPlayersToStart(int count)
{
    if (ZANMobileLobby* lobby = dialogLobby())
        lobby->setMinPlayersToStart(count);
}

// The arguments keep their order behind the table number. Many neighbours share a type, such as
// bagCount and bagPenalty or allowNil and allowBlindNil, so two swapped ones would still compile;
// change this list and the lobby's together.
void TarrowGame::setupSpadesDialog(QStringList bidFormats, QStringList bidDescriptions, bool hideBidFormat,
                                   int bidFormat, bool hidePlayFormat, QStringList playFormats,
                                   QStringList playDescriptions, QStringList winningScores, int winningScore,
                                   bool hideWinning, QStringList losingScores, int losingScore, bool hideLosing,
                                   QStringList bagChoices, int bagCount, int bagPenalty, bool hideBags,
                                   QStringList handLimits, int handLimit, bool hideHandLimit,
                                   QStringList handLimitIncs, int handLimitInc, bool allowNil, bool allowBlindNil,
                                   bool disableBots, bool allowTram, bool hideTram, bool allowCutthroat,
                                   bool hideCutthroat)
{
    if (ZANMobileLobby* lobby = dialogLobby())
        lobby->setupSpadesDialog(tableNumber, bidFormats, bidDescriptions, hideBidFormat, bidFormat, hidePlayFormat,
                                 playFormats, playDescriptions, winningScores, winningScore, hideWinning,
                                 losingScores, losingScore, hideLosing, bagChoices, bagCount, bagPenalty, hideBags,
                                 handLimits, handLimit, hideHandLimit, handLimitIncs, handLimitInc, allowNil,
                                 allowBlindNil, disableBots, allowTram, hideTram, allowCutthroat, hideCutthroat);
}

// The length of values is not passed here either, so both sides must expect the same layout.
void TarrowGame::setUpEuchreDialog(QStringList winning, int* values)
{
    if (ZANMobileLobby* lobby = dialogLobby())
        lobby->setUpEuchreDialog(tableNumber, winning, values);
}

void TarrowGame::setupCanastaDialog(int* values)
{
    if (ZANMobileLobby* lobby = dialogLobby())
        lobby->setupCanastaDialog(tableNumber, values);
}

// Five string lists stand in a row and are told apart by position alone.
void TarrowGame::setupGinRummyDialog(bool enableTeamPlay, bool fullOklahoma, bool ginAdvertise, QStringList ginPoints,
                                     QStringList ginUndercuts, QStringList ginEndGame, QStringList ginEndHand,
                                     QStringList ginDeadwood, QList<int> indexes)
{
    if (ZANMobileLobby* lobby = dialogLobby())
        lobby->setupGinRummyDialog(tableNumber, enableTeamPlay, fullOklahoma, ginAdvertise, ginPoints, ginUndercuts,
                                   ginEndGame, ginEndHand, ginDeadwood, indexes);
}

// int and bool convert into each other silently, so an argument dropped or moved in this run may
// not be noticed by the compiler.
void TarrowGame::setupPinochleDialog(QStringList winning, QStringList limits, int a, bool b, int c, bool d, bool e,
                                     bool f, bool g, bool h)
{
    if (ZANMobileLobby* lobby = dialogLobby())
        lobby->setupPinochleDialog(tableNumber, winning, limits, a, b, c, d, e, f, g, h);
}

// The bounds go on as given, without being compared with each other or with bids.
void TarrowGame::setupPinochleBidDialog(QString message, QStringList bids, bool isBidPass, int minimum, int maximum)
{
    if (ZANMobileLobby* lobby = dialogLobby())
        lobby->setupPinochleBidDialog(tableNumber, message, bids, isBidPass, minimum, maximum);
}

void TarrowGame::setupPinochlePickTrumpDialog(QList<int> values)
{
    if (ZANMobileLobby* lobby = dialogLobby())
        lobby->setupPinochlePickTrumpDialog(tableNumber, values);
}

// Nothing comes back through this call; it merely asks the lobby for the dialog at this table.
void TarrowGame::setupPinochleStallDlg()
{
    if (ZANMobileLobby* lobby = dialogLobby())
        lobby->setupPinochleStallDlg(tableNumber);
}

// The lobby's operation is spelled with a capital O in "Or", so a search for this method's exact
// name misses it.
void TarrowGame::setupTruthorDareDialog()
{
    if (ZANMobileLobby* lobby = dialogLobby())
        lobby->setupTruthOrDareDialog(tableNumber);
}

void TarrowGame::setupTwistedMirrorsDialog()
{
    if (ZANMobileLobby* lobby = dialogLobby())
        lobby->setupTwistedMirrorsDialog(tableNumber);
}

// QHash keeps no order, so the order of the rows can come only from their int keys. count travels
// separately and is not compared with the size of rows.
void TarrowGame::showSpadesHandHistory(QString team1, QString team2, int count, QHash<int, QStringList> rows)
{
    if (ZANMobileLobby* lobby = dialogLobby())
        lobby->showSpadesHandHistory(tableNumber, team1, team2, count, rows);
}

void TarrowGame::showCanastaResults(QString title1, QString body1, QString title2, QString body2, QString button)
{
    if (ZANMobileLobby* lobby = dialogLobby())
        lobby->showCanastaResults(tableNumber, title1, body1, title2, body2, button);
}

// The table number picks the dialog to close. No record is kept here of whether one is open, so
// the request goes out either way.
void TarrowGame::closeSpadesDialog()
{
    if (ZANMobileLobby* lobby = dialogLobby())
        lobby->closeSpadesDialog(tableNumber);
}

void TarrowGame::closeGinRummyDialog()
{
    if (ZANMobileLobby* lobby = dialogLobby())
        lobby->closeGinRummyDialog(tableNumber);
}

void TarrowGame::closePinochleDialog()
{
    if (ZANMobileLobby* lobby = dialogLobby())
        lobby->closePinochleDialog(tableNumber);
}

// A separate request from closePinochleDialog: each calls its own lobby operation, and neither
// asks for the other.
void TarrowGame::closePinochleBiddingDialog()
{
    if (ZANMobileLobby* lobby = dialogLobby())
        lobby->closePinochleBiddingDialog(tableNumber);
}

void TarrowGame::closePachisiDialog()
{
    if (ZANMobileLobby* lobby = dialogLobby())
        lobby->closePachisiDialog(tableNumber);
}

void TarrowGame::closeCanastaDialog()
{
    if (ZANMobileLobby* lobby = dialogLobby())
        lobby->closeCanastaDialog(tableNumber);
}
