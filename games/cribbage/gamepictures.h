#pragma once

// The table's pictures, by the ids they are loaded under (the resource names
// of cribbage_pictures.qrc, which make_pictures writes). Where a control has
// two states, each state has its picture. The drawing, the click areas (a
// picture's loaded size) and the pictures' generator use these names.

enum GamePic : int {
    PIC_TABLE = 500,          // the felt in its frame
    PIC_POINTS_PANEL = 501,   // behind the play's lists, contrasting
    PIC_SHOW_PANEL = 506,     // behind the show's lists, contrasting
    PIC_RADIO_ON = 508,       // a radio mark, chosen
    PIC_RADIO_OFF = 509,      // a radio mark, not chosen
    PIC_START_GAME = 510,     // the option board's Set Options, Start Game
    PIC_BADGE_HIDDEN = 511,   // watchers present, the hand hidden from them
    PIC_BADGE_SHOWN = 512,    // watchers present, the hand shown to them
    PIC_WATCHERS_BLIND = 513, // the watchers-may-see toggle, off
    PIC_WATCHERS_SEE = 514,   // the watchers-may-see toggle, on
    PIC_SOUND_OFF = 515,
    PIC_SOUND_ON = 516,
    PIC_TIMEOUT_ANSWERS = 517, // the time-out prompt's Accept and Reject
    PIC_WAIT_ON = 518,        // its height bounds the clicks on Reject
    PIC_BOARD = 520,
    PIC_ARROW_DOWN = 521,     // the match length, one less
    PIC_ARROW_UP = 522,       // the match length, one more
    PIC_CUT_CARDS = 523,
    PIC_CONTINUE = 524,       // after the cut
    PIC_TO_CRIB = 525,        // Send to Crib
    PIC_NEXT_DEAL = 527,
    PIC_NEXT_GAME = 528,
    PIC_NEW_MATCH = 529,
    PIC_PEG_RED = 530,
    PIC_PEG_GREEN = 531,
    PIC_CHECK_CLEAR = 533,    // the play options' marks: their sizes bound
    PIC_CHECK_TICKED = 534,   // the clicks on the options
    PIC_OPTIONS = 535,        // the button of the play-options panel
    PIC_RESIGN = 536,
    PIC_HAND_HISTORY = 537,
    PIC_PLATE_RED = 900,      // a player's name plate
    PIC_PLATE_GREEN = 901,
    PIC_VERSION_LABEL = 905,  // only its height is used: where the version goes
    PIC_MATCH_BOX_RED = 907,  // a player's match points
    PIC_MATCH_BOX_GREEN = 908,
    PIC_DIMMED = 991,         // over a card that cannot be laid or is out of the run
    PIC_TURN_MARKER = 995,
    PIC_SMALL_BACK = 998,     // the opponent's hand, the crib
    PIC_CARD_BACK = 999,      // the deck, a hand hidden from watchers
    PIC_CARD_FACES = 1000,    // plus the card byte: 1000 to 1053
};
