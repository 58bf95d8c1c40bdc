// The lobby's half of the game dialogs: each request of a table's game calls
// root functions of the QML window with its arguments converted; the pages
// answer through the slots at the end.

#include "gamedialogbridge.h"
#include "zan_lobbycomm.h"
#include "zanimageprovider.h"
#include "zanmobilelobby.h"
#include "zan_text.h"

using namespace GameDialogs;

namespace
{
// Root properties go to the root the image provider holds (the same window).
QObject* propertyRoot(QObject* fallback)
{
    // The provider and its root are both tested, since either may be null; the caller's own root
    // then serves instead.
    return zanImageProvider && zanImageProvider->qmlRoot ? zanImageProvider->qmlRoot : fallback;
}

// One pass over the names: name i, then description i (empty when the
// descriptions run out first).
void namesAndDescriptions(const QStringList& names, const QStringList& descriptions, QVariantList& nameArray,
                          QVariantList& descriptionArray)
{
    // The names set the length, so surplus descriptions are left out. Three names with two
    // descriptions give three entries in each array, the last description empty. Entries are
    // appended, so the caller has to pass in empty arrays for the two to line up.
    for (int i = 0; i < names.size(); ++i) {
        nameArray << names.at(i);
        descriptionArray << textAt(descriptions, i);
    }
}

// These counts go with bare pointers, which carry no length of their own. The game must supply at
// least that many entries, and a count raised here without the game's array growing would read
// past its end.
constexpr int kGameOptionsSent = 6;
constexpr int kEuchreValues = 10;
constexpr int kCanastaValues = 8;
} // namespace

// The type text does double duty: it is passed to the page and it also decides whether the labels
// are sent.
void ZANMobileLobby::showGameOptions(int table, QString type, int* values, QString* labels)
{
    // The values are copied into a list up front, so the page receives its own data and not the
    // game's pointer.
    const QVariantList valueArray = numbers(values, kGameOptionsSent);
    // The labels are converted for every type, so the pointer has to be good for six strings even
    // when the page will not be given them.
    const QVariantList labelArray = texts(labels, kGameOptionsSent);
    // Only the Pachisi page takes the game's labels; the generic page keeps
    // the labels the window holds.
    if (type == QLatin1String("Opening Pachisi Options"))
        GameDialogs::callRoot(qmlRoot, "setGameOptions", {QVariant(labelArray)});
    // This call comes last so that the Pachisi labels are already in the window when the page is
    // moved to. The array is wrapped in a QVariant to travel as one argument and not as its
    // separate elements.
    GameDialogs::callRoot(qmlRoot, "moveToGameOptions", {type, table, QVariant(valueArray)});
}

void ZANMobileLobby::setGameSize(int table, int width, int height)
{
    GameDialogs::callRoot(qmlRoot, "setGameSize", {table, width, height});
}

// The request is too long for one call and is spread over four: three hand over the choices in 8,
// 8 and 9 arguments, and the last names the table and shows the page. Arguments are matched by
// position, so a change in order here needs the same change in the QML functions.
void ZANMobileLobby::setupSpadesDialog(int table, QStringList bidFormats, QStringList bidDescriptions,
                                       bool hideBidFormat, int bidFormat, bool hidePlayFormat,
                                       QStringList playFormats, QStringList playDescriptions,
                                       QStringList winningScores, int winningScore, bool hideWinning,
                                       QStringList losingScores, int losingScore, bool hideLosing,
                                       QStringList bagChoices, int bagCount, int bagPenalty, bool hideBags,
                                       QStringList handLimits, int handLimit, bool hideHandLimit,
                                       QStringList handLimitIncs, int handLimitInc, bool allowNil, bool allowBlindNil,
                                       bool disableBots, bool allowTram, bool hideTram, bool allowCutthroat,
                                       bool hideCutthroat)
{
    QVariantList bidNames, bidTexts, playNames, playTexts;
    // Names and descriptions are paired by index, so an entry chosen by number on the page finds
    // its text at the same index.
    namesAndDescriptions(bidFormats, bidDescriptions, bidNames, bidTexts);
    namesAndDescriptions(playFormats, playDescriptions, playNames, playTexts);

    // Properties are set on the provider's root when there is one, while the function calls below
    // go to qmlRoot.
    QObject* root = propertyRoot(qmlRoot);
    // An index outside the descriptions, or no play description, shows an
    // empty description instead of reading past the list.
    setRootProperty(root, "currentBidFormatDescription", textAt(bidDescriptions, bidFormat));
    // The same index also goes out as an argument of setSpadesOptions1; the property is set
    // beforehand, next to the description that belongs to it.
    setRootProperty(root, "bidFormatIndex", bidFormat);
    // The request has no chosen index for the play formats, unlike bidFormat for the bids, so the
    // first description is the one shown.
    setRootProperty(root, "currentPlayFormatDescription", textAt(playDescriptions, 0));

    GameDialogs::callRoot(qmlRoot, "setSpadesOptions1",
                          {QVariant(bidNames), QVariant(bidTexts), hideBidFormat, bidFormat, hidePlayFormat,
                           QVariant(playNames), QVariant(playTexts), QVariant(strings(winningScores))});
    GameDialogs::callRoot(qmlRoot, "setSpadesOptions2",
                          {winningScore, hideWinning, QVariant(strings(losingScores)), losingScore, hideLosing,
                           QVariant(strings(bagChoices)), bagCount, bagPenalty});
    GameDialogs::callRoot(qmlRoot, "setSpadesOptions3",
                          {hideBags, QVariant(strings(handLimits)), handLimit, hideHandLimit,
                           QVariant(strings(handLimitIncs)), handLimitInc, allowNil, allowBlindNil, disableBots});
    // This has to stay the last of the four calls: it shows the page, and the three before it
    // carry no table number.
    GameDialogs::callRoot(qmlRoot, "showSpadesOptions", {table, allowTram, hideTram, allowCutthroat, hideCutthroat});
}

void ZANMobileLobby::setUpEuchreDialog(int table, QStringList winning, int* values)
{
    // The page gets exactly ten numbers and tells them apart by their position, so their order is
    // part of the agreement with the game.
    GameDialogs::callRoot(qmlRoot, "showEuchreOptions",
                          {table, QVariant(strings(winning)), QVariant(numbers(values, kEuchreValues))});
}

void ZANMobileLobby::setupCanastaDialog(int table, int* values)
{
    GameDialogs::callRoot(qmlRoot, "showCanastaOptions", {table, QVariant(numbers(values, kCanastaValues))});
}

void ZANMobileLobby::setupGinRummyDialog(int table, bool enableTeamPlay, bool fullOklahoma, bool ginAdvertise,
                                         QStringList ginPoints, QStringList ginUndercuts, QStringList ginEndGame,
                                         QStringList ginEndHand, QStringList ginDeadwood, QList<int> indexes)
{
    // The choices come in two calls, each with the table number. The first brings the switches and
    // the deadwood list, the second the four other lists and the chosen indexes.
    GameDialogs::callRoot(qmlRoot, "showGinRummyOptions1",
                          {table, enableTeamPlay, fullOklahoma, ginAdvertise, QVariant(strings(ginDeadwood))});
    GameDialogs::callRoot(qmlRoot, "showGinRummyOptions2",
                          {table, QVariant(strings(ginPoints)), QVariant(strings(ginUndercuts)),
                           QVariant(strings(ginEndGame)), QVariant(strings(ginEndHand)), QVariant(numbers(indexes))});
}

void ZANMobileLobby::setupPinochleDialog(int table, QStringList winning, QStringList limits, int a, bool b, int c,
                                         bool d, bool e, bool f, bool g, bool h)
{
    // The flag is raised before the page is asked to open, so QML bound to it already sees the
    // dialog as busy. The bid and trump dialogs below keep the same order.
    setRootProperty(propertyRoot(qmlRoot), "dialogBusy", true);
    // Numbers and flags share one list, with true as 1 and false as 0, in the order of the
    // parameters. With a = 3, b = true, c = 5 and the rest false it reads 3, 1, 5, 0, 0, 0, 0, 0.
    const QVariantList params{a, b ? 1 : 0, c, d ? 1 : 0, e ? 1 : 0, f ? 1 : 0, g ? 1 : 0, h ? 1 : 0};
    GameDialogs::callRoot(qmlRoot, "showPinochleOptions",
                          {table, QVariant(strings(winning)), QVariant(strings(limits)), QVariant(params)});
}

void ZANMobileLobby::setupPinochleBidDialog(int table, QString message, QStringList bids, bool isBidPass,
                                            int minimum, int maximum)
{
    QObject* root = propertyRoot(qmlRoot);
    setRootProperty(root, "dialogBusy", true);
    // The four values are emptied before the page opens, so that nothing left from an earlier
    // dialog is taken for an answer to this bid.
    for (const char* name : {"dialogVal1", "dialogVal2", "dialogVal3", "dialogVal4"})
        setRootProperty(root, name, QString());
    GameDialogs::callRoot(qmlRoot, "showPinochleBidOptions",
                          {table, message, isBidPass, minimum, maximum, QVariant(strings(bids))});
}

void ZANMobileLobby::setupPinochlePickTrumpDialog(int table, QList<int> values)
{
    setRootProperty(propertyRoot(qmlRoot), "dialogBusy", true);
    // Here the numbers come as a QList, which knows its own length, so no count is passed along.
    GameDialogs::callRoot(qmlRoot, "showPinochlePickTrumpOptions", {table, QVariant(numbers(values))});
}

void ZANMobileLobby::setupPinochleStallDlg(int table)
{
    GameDialogs::callRoot(qmlRoot, "showPinochleStallDlgOptions", {table});
}

void ZANMobileLobby::setupTruthOrDareDialog(int table)
{
    GameDialogs::callRoot(qmlRoot, "showTruthOrDare", {table});
}

void ZANMobileLobby::setupTwistedMirrorsDialog(int table)
{
    GameDialogs::callRoot(qmlRoot, "showTwistedMirrors", {table});
}

// The rows do not travel with the page call: they go into the hands model first, and the page is
// then told the table and team names. That order lets the page open on the new rows. The page
// opens even when the sheet is empty.
void ZANMobileLobby::showSpadesHandHistory(int table, QString team1, QString team2, int /*count*/,
                                           QHash<int, QStringList> rows)
{
    // An empty sheet leaves the hands shown before.
    if (lobbyTables && !rows.isEmpty())
        lobbyTables->hands().setUpHandHistory(rows);
    GameDialogs::callRoot(qmlRoot, "showHandHistory", {table, team1, team2});
}

void ZANMobileLobby::showCanastaResults(int table, QString title1, QString body1, QString title2, QString body2,
                                        QString button)
{
    // The table number comes last in this call, after the texts and the button, so the arguments
    // cannot be copied from the dialogs that put it first.
    GameDialogs::callRoot(qmlRoot, "showCanastaResults", {title1, body1, title2, body2, button, table});
}

void ZANMobileLobby::closeSpadesDialog(int table)
{
    // Closing passes the table number as opening does, so the page can tell whose dialog is meant.
    // The other close requests below work the same way.
    GameDialogs::callRoot(qmlRoot, "closeSpadesOptions", {table});
}

void ZANMobileLobby::closeGinRummyDialog(int table)
{
    GameDialogs::callRoot(qmlRoot, "closeGinRummyOptions", {table});
}

void ZANMobileLobby::closePinochleDialog(int table)
{
    GameDialogs::callRoot(qmlRoot, "closePinochleOptions", {table});
}

void ZANMobileLobby::closePinochleBiddingDialog(int table)
{
    GameDialogs::callRoot(qmlRoot, "closePinochleBiddingOptions", {table});
}

// Pachisi has its own close function, though its page is opened through the general
// showGameOptions by its type text.
void ZANMobileLobby::closePachisiDialog(int table)
{
    GameDialogs::callRoot(qmlRoot, "closePachisiOptions", {table});
}

void ZANMobileLobby::closeCanastaDialog(int table)
{
    GameDialogs::callRoot(qmlRoot, "closeCanastaOptions", {table});
}

// ---- answers and the table options page

void ZANMobileLobby::showTableOptions(int tblNumber)
{
    // Both lists stay empty without lobbyTables. The page still opens then, with four unnamed
    // seats and zero option words.
    QList<QString> players;
    QList<unsigned short> options;
    if (lobbyTables) {
        // The two lists are fetched separately and joined by seat index below, so entry i of each
        // has to mean the same seat.
        players = lobbyTables->getPlayerListAtTable(tblNumber);
        options = lobbyTables->getOptionsListAtTable(tblNumber);
    }
    // Four seats, whatever the lists hold: missing names are empty and
    // missing option words 0.
    constexpr int kSeats = 4;
    QVariantList names, words;
    // Each list is tested against its own size, as the lengths may differ. Three names and two
    // option words give the names followed by one empty string, and the words followed by two
    // zeros. Entries past the fourth are left out.
    for (int i = 0; i < kSeats; ++i) {
        names << (i < players.size() ? players.at(i) : QString());
        // The word is widened to int so that both branches have one type and the page receives a
        // plain number.
        words << (i < options.size() ? int(options.at(i)) : 0);
    }
    // The page finds the member's own seat by his nick among the seats'
    // names, which are the population's: read the nick as those are read.
    const ZAN_LobbyComm* room = lobbyComm();
    // There may be no room connection, or a connection without a nick. Both end as an empty nick,
    // which then matches no named seat.
    const char* nick = room ? room->Get_MyNick() : nullptr;
    GameDialogs::callRoot(qmlRoot, "showTableOptions",
                          {QStringLiteral("Table Options"), tblNumber, ZAN_Text::fromLatin1(nick ? nick : ""),
                           QVariant(names), QVariant(words)});
}

// No road leads back to a Spades game (or to the other games' choices):
// what the player chose stays in the window's properties.
void ZANMobileLobby::resolveSpadesDialog(int, QString, int) {}

void ZANMobileLobby::settleTruthOrDateDialog(int, int) {}

void ZANMobileLobby::settleTwistedMirrorsDialog(int, int) {}

void ZANMobileLobby::returnFromCanastaResults(int) {}
