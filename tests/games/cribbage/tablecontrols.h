#pragma once

// What a seated member sees to press on its table: the controls of its own
// step that the canvas shows now, read from the drawing calls of the last
// repaint as the host double kept them. A control counts where its picture
// is drawn at its place and nothing drawn after it covers the point a
// member clicks on it: a click area that answers where nothing is drawn is
// no control the member has.

#include <QList>
#include <QPoint>
#include <QString>

class QPixmap;
class TestHost;
class ZANGame;

namespace controls {

enum Kind {
    OptionsOk, // the option board's Start Game
    Deck,      // the deck of the cut for deal
    Continue,  // after the own cut card
    ToCrib,    // Send to Crib in the discard
    HandCard,  // a card of the hand: in the discard any, in the own turn of the play one that fits
    NextDeal,  // the show's next deal (next game, new match)
    TakeWin,   // the time-out question's two answers
    WaitOn,
};

struct Control
{
    Kind kind;
    QPoint click; // where a member clicks it
    int slot = -1; // a hand card's slot
};

QString name(Kind kind);

// Whether the picture is drawn with its top-left corner at `at` in the last
// repaint, and nothing drawn after it covers `click`, which lies on it. The
// host keeps the drawing calls of the last repaint (recordDraws and
// lastRepaintOnly set).
bool drawn(const TestHost& host, const QPixmap& picture, QPoint at, QPoint click);

// The controls of the game's own step that its canvas shows.
QList<Control> shown(const ZANGame& game, const TestHost& host);

// Whether they move the match on: the option board's Start Game, the deck
// of the cut, Continue after the own cut card, Send to Crib with two cards
// of the hand to give, a card that fits in the own turn of the play, the
// next deal not yet asked for, the time-out question.
bool moveShown(const ZANGame& game, const QList<Control>& shown);

} // namespace controls
