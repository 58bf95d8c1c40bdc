#pragma once

// The table's pictures, by the ids they are loaded under (the resource names
// of cribbage_pictures.qrc, which make_pictures writes). Where a control has
// two states, each state has its picture. The drawing, the click areas (a
// picture's loaded size), the loading and the pictures' generator use these
// names.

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

// The colours the pictures are loaded with as transparent (0x00BBGGRR).
enum PicKey : int {
    KEY_NONE = -1,
    KEY_BOARD = 0x006600,
    KEY_PEG = 0xABE4EF,
    KEY_SPARE_PANEL = 0x499F79,
    KEY_LIGHT = 0xFFFFF8,
    KEY_WHITE = 0xFFFFFF,
    KEY_ICON = 0x1A2B77,
    KEY_DARK = 0x000005,
    KEY_BADGE = 0x061D61,
    KEY_PLATE = 0x011449,
    KEY_CARD = 0x1C7A1C,
};

// The pictures the bundle holds and the table draws nowhere: loaded with the
// rest, and drawn plain at their sizes by the generator.
struct SparePicture
{
    int id;
    int key;
    int width;
    int height;
};

constexpr SparePicture kSparePictures[] = {
    {502, KEY_LIGHT, 68, 27},  {503, KEY_LIGHT, 89, 27},  {504, KEY_LIGHT, 89, 27},  {505, KEY_LIGHT, 68, 27},
    {507, KEY_LIGHT, 89, 27},  {519, KEY_DARK, 37, 25},   {526, KEY_LIGHT, 106, 24}, {532, KEY_SPARE_PANEL, 210, 386},
    {906, KEY_DARK, 121, 22},  {909, KEY_LIGHT, 15, 16},  {910, KEY_LIGHT, 13, 14},  {911, KEY_LIGHT, 15, 14},
    {912, KEY_LIGHT, 13, 15},  {992, KEY_NONE, 34, 47},   {993, KEY_LIGHT, 88, 15},  {994, KEY_LIGHT, 72, 41},
    {996, KEY_LIGHT, 21, 18},  {1054, KEY_LIGHT, 37, 75}, {1055, KEY_LIGHT, 37, 75}, {1056, KEY_LIGHT, 31, 75},
    {1057, KEY_LIGHT, 37, 75}, {1058, KEY_LIGHT, 37, 75}, {1059, KEY_LIGHT, 37, 75}, {1060, KEY_LIGHT, 37, 75},
    {1061, KEY_LIGHT, 37, 75}, {1062, KEY_LIGHT, 37, 75}, {1063, KEY_LIGHT, 37, 75},
};

// The card pictures: PIC_CARD_FACES plus a card byte, 0 to 53 (0 and 1 are
// backs).
constexpr int kCardPictures = 54;
