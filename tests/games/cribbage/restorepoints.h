#pragma once

// Saves that the robots' matches make right after a card of the play, sorted
// by what the side that is to answer the card can do: the blocks a restore
// test takes up. The saver laid the card and saved its own view at once (as
// the click does), so the block is the saver's record with the other side's
// answer still to come - what the server keeps when the connection is lost
// before that answer.

#include <QByteArray>
#include <QString>

namespace restorepoints {

// What the side to answer (the other side of the saver) faces.
enum AfterCard {
    // It holds cards, none fits on the count; the saver still has one that
    // fits.
    NoneFitsOtherPlaysOn,
    // It holds cards, none fits; the saver holds cards, none fits either.
    NoneFitsOtherCannot,
    // It holds cards, none fits; the saver has laid its last card.
    NoneFitsOtherOut,
    // It has laid all its cards; the saver still has one that fits.
    OutOtherPlaysOn,
    // It has laid all its cards; the saver holds cards, none fits.
    OutOtherCannot,
    // It has said go in this run already, and the saver laid on.
    AfterItsGo,
    // The card made 31; it still holds cards.
    ThirtyOne,
    // The card made 31 and was the last of the play.
    ThirtyOneLastCard,
    // The card was the last of the play, below 31.
    LastCard,
    AfterCardCount
};

QString name(int kind);

// What the side to answer faces in a save made right after the saver's card
// (the saver's record), or -1 for none of the kinds above.
int afterCard(const QByteArray& block);

// The block chair `saver` saved right after laying a card in the play, its
// opponent facing `kind` (an AfterCard); saved as "Alice" (chair 1, user
// 11) or "Bob" (chair 2, user 22) at table 7 of a table that keeps matches.
// Empty when the robots' matches within the search's bound hold none.
QByteArray saveAfterCard(int kind, int saver);

} // namespace restorepoints
