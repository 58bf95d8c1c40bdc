#pragma once

// The game state of one cribbage table as one client sees it: a flat block of
// 2,524 bytes, little-endian, that crosses the wire whole (the first deal, a
// watcher's copy), is saved on the server and written into the debug file.
// Its layout is fixed by every client and by saved matches: never reorder.
// "my" fields are the holder's side, "opponent" fields the other chair.

#include <QtGlobal>

#include <cstddef>
#include <cstdint>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the record is copied as it lies in memory: little-endian only");

constexpr int kRecordSize = 2524;
constexpr int kLineSize = 35; // 34 characters and the terminating zero
constexpr int kPegLines = 10;
constexpr int kShowLines = 15;
constexpr uint8_t kNoCard = 0xFF;
// Card bytes 2 to 53 are the 52 cards.
constexpr int kFirstCard = 2;
constexpr int kLastCard = 53;
constexpr int kDeckSize = 52;
constexpr int kHandSlots = 8;
// The game lengths pointsToWin (and MSG_POINTS) carries.
constexpr int kShortGame = 61;
constexpr int kLongGame = 121;

#pragma pack(push, 1)
struct GameStateRecord
{
    int32_t myPhase;              // 0: a GmPhs value
    int32_t opponentPhase;        // 4
    uint8_t reserved8[4];         // 8
    uint32_t optionFlags;         // 12: 0x1 skunk, 0x2 double skunk, 0x8 stakes, 0x40 regular, 0x1000 move timer
    uint8_t turnPending;          // 16
    uint8_t reserved17[3];        // 17
    int32_t timeoutOfferValue;    // 20
    char saverNick[28];           // 24
    int32_t reserved52;           // 52
    uint8_t restorable;           // 56
    uint8_t reserved57;           // 57
    uint8_t reserved58[2];        // 58
    int32_t moveTimerMinutes;     // 60
    uint8_t matchSaveStarted;     // 64
    uint8_t extraButtonShown;     // 65
    uint8_t pointsToWin;          // 66
    uint8_t myButtons;            // 67
    uint8_t opponentButtons;      // 68
    uint8_t myHand[kHandSlots];           // 69
    uint8_t myShowHand[kHandSlots];       // 77
    uint8_t opponentHand[kHandSlots];     // 85
    uint8_t opponentShowHand[kHandSlots]; // 93
    uint8_t myShowCount;          // 101
    uint8_t opponentShowCount;    // 102
    uint8_t opponentCardCount;    // 103
    uint8_t selected[6];          // 104
    uint8_t reserved110[2];       // 110
    uint8_t selectedCount;        // 112
    uint8_t myCardCount;          // 113
    uint8_t deck[kDeckSize];      // 114
    uint8_t deckCount;            // 166
    uint8_t matchTargetByte;      // 167
    uint8_t peggingCount;         // 168
    uint8_t opponentIsDealer;     // 169
    uint8_t scoreBytes[6];        // 170: own score, opponent's, own back peg, opponent's, own match points, opponent's
    uint8_t myGo;                 // 176
    uint8_t opponentGo;           // 177
    uint8_t reserved178[2];       // 178
    uint8_t peggingPile[8];       // 180
    uint8_t peggingStart;         // 188
    uint8_t crib[4];              // 189
    uint8_t cribCount;            // 193
    uint8_t starterCard;          // 194: 0 = not turned
    uint8_t lastCardSeat;         // 195
    char myPegLines[kPegLines][kLineSize];        // 196
    char opponentPegLines[kPegLines][kLineSize];  // 546
    uint8_t myPegLineCount;       // 896
    uint8_t opponentPegLineCount; // 897
    char showLinesA[kShowLines][kLineSize]; // 898
    char showLinesB[kShowLines][kLineSize]; // 1423
    char showLinesC[kShowLines][kLineSize]; // 1948
    uint8_t showLineCountA;       // 2473
    uint8_t showLineCountB;       // 2474
    uint8_t showLineCountC;       // 2475
    uint8_t myNextDealReady;      // 2476
    uint8_t opponentNextDealReady; // 2477
    uint8_t reserved2478[2];      // 2478
    uint8_t matchOver;            // 2480
    uint8_t gameOver;             // 2481
    uint8_t myCutCard;            // 2482
    uint8_t opponentCutCard;      // 2483
    uint8_t pileByOwn[8];         // 2484
    uint8_t pileByOpponent[8];    // 2492
    uint8_t ownBackPegSet;        // 2500
    uint8_t otherBackPegSet;      // 2501
    uint8_t myCribPair[2];        // 2502
    uint8_t deckPosition;         // 2504
    uint8_t reserved2505[19];     // 2505
};
#pragma pack(pop)

static_assert(sizeof(GameStateRecord) == kRecordSize, "the record is 2,524 bytes on every client");
static_assert(offsetof(GameStateRecord, deckPosition) == 2504, "layout");

// Option bits of optionFlags.
enum OptionFlag : uint32_t {
    OPT_SKUNK = 0x1,
    OPT_DOUBLESKUNK = 0x2,
    OPT_STAKES = 0x8,
    OPT_REGULAR = 0x40,
    OPT_MOVETIMER = 0x1000,
};

// Bits of myButtons and opponentButtons.
enum ButtonBit : uint8_t {
    BUTTON_CRIB = 0x08, // the deal's discard is open: the crib button is up
};
