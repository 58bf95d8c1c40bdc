// The deck: one shuffle serves three deals; the dealer's client deals both
// hands and sends its record, so both clients deal on from the same deck.

#include "zangame.h"

#include "buildconfig.h"

#include <QUrl>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kShufflePasses = 20;
constexpr int kCardsPerDeal = 13; // twelve into the hands, the thirteenth turned
constexpr int kLastDealStart = 39;

} // namespace

void ZANGame::Cards_InitializeDeck(int n, unsigned char* cards)
{
    for (int i = 0; i < n; ++i)
        cards[i] = static_cast<unsigned char>(i + 2);
}

void ZANGame::ClearDeck(int* count, unsigned char*)
{
    if (count)
        *count = 0;
}

void ZANGame::Cards_ShuffleDeck(int n, unsigned char* cards)
{
    if (n <= 0 || !cards)
        return;
    const unsigned int size = unsigned(n);
    for (int pass = 0; pass < kShufflePasses; ++pass) {
        for (int k = 0; k < n; ++k) {
            const unsigned int r1 = Rand();
            const unsigned int r2 = Rand();
            const unsigned int i = r1 % size;
            const unsigned int j = r2 % size;
            const unsigned char t = cards[i];
            cards[i] = cards[j];
            cards[j] = t;
        }
    }
    for (int k = 0; k < n / 2; ++k) {
        const unsigned char t = cards[k];
        cards[k] = cards[n - 1 - k];
        cards[n - 1 - k] = t;
    }
}

void ZANGame::openDeck()
{
    record.opponentIsDealer = 0;
    Cards_InitializeDeck(kDeckSize, record.deck);
    Cards_ShuffleDeck(kDeckSize, record.deck);
    record.deckPosition = 0;
    Cards_DealRound(0, 6);
}

void ZANGame::Cards_DealRound(int, int cardsEach)
{
    // Thirteen cards a deal: at most six to each hand.
    const int k = qBound(0, cardsEach, 6);
    if (record.deckPosition >= kLastDealStart) {
        Cards_ShuffleDeck(kDeckSize, record.deck);
        record.deckPosition = 0;
    }
    const int p = record.deckPosition;
    for (int i = 0; i < k; ++i) {
        record.myHand[i] = record.deck[p + 2 * i];
        record.opponentHand[i] = record.deck[p + 2 * i + 1];
    }
    record.deckPosition = uint8_t(p + kCardsPerDeal);
    record.myCardCount = uint8_t(k);
    record.opponentCardCount = uint8_t(k);
    Cards_Sort(record.myCardCount, record.myHand);
    Cards_Sort(record.opponentCardCount, record.opponentHand);
    sendOwnHand();
    record.deckCount = kDeckSize;
    SaveHand();
    if (ownSeat > 0)
        Do_SendGameMsg(MSG_SENDINGFIRSTDEAL, k, reinterpret_cast<const char*>(&record), kRecordSize);
}

void ZANGame::Cards_GetStartCard()
{
    if (ownSeat <= 0)
        return;
    // A record that has not been dealt from (position 0, as before the first
    // deal) has no thirteenth card to turn.
    const int position = record.deckPosition;
    if (position < 1 || position > kDeckSize)
        return;
    record.starterCard = record.deck[position - 1];
    record.deckCount = uint8_t(record.deckCount - 1);
    MainDraw2();
    CalculateEarnedPoints(PLAYPHS_STARTCARD);
    Do_SendGameMsg(MSG_DECKCOUNT, record.deckCount, nullptr, 0);
    Do_SendGameMsg(MSG_STARTCARD, record.starterCard, nullptr, 0);
    if (Cards_IsGameOver())
        MainDraw2();
}

void ZANGame::Cards_NewDeal()
{
    record.peggingCount = 0;
    record.cribCount = 0;
    std::memset(record.crib, kNoCard, sizeof record.crib);
    if (record.optionFlags & OPT_MOVETIMER)
        StartTimer(TIMER_MOVE, 0);

    if (record.matchOver) {
        for (int slot = 0; slot <= 5; ++slot)
            setrealscore(slot, 0);
        record.matchSaveStarted = 0;
        // The new match's scores rest on nothing of the last.
        resigned = Resigned::None;
    } else {
        if (record.gameOver) {
            for (int slot = 0; slot <= 3; ++slot)
                setrealscore(slot, 0);
        }
        Do_MatchSave();
        ReportCurrentScore();
    }

    std::memset(record.selected, 0, sizeof record.selected);
    // The show that asked for this deal is over: a repeated request for it
    // deals nothing more.
    record.myNextDealReady = record.opponentNextDealReady = 0;
    record.gameOver = 0;
    record.myCutCard = record.opponentCutCard = 0;
    std::memset(record.pileByOwn, 0, sizeof record.pileByOwn);
    std::memset(record.pileByOpponent, 0, sizeof record.pileByOpponent);
    std::memset(record.peggingPile, kNoCard, sizeof record.peggingPile);
    record.peggingCount = 0;
    record.myGo = record.opponentGo = 0;
    record.reserved178[0] = record.reserved178[1] = 0;
    std::memset(record.crib, kNoCard, sizeof record.crib);
    record.cribCount = 0;
    record.starterCard = 0;
    for (int i = 0; i < kPegLines; ++i)
        record.myPegLines[i][0] = record.opponentPegLines[i][0] = 0;
    record.myPegLineCount = record.opponentPegLineCount = 0;
    record.showLineCountA = record.showLineCountB = record.showLineCountC = 0;
    for (int i = 0; i < kShowLines; ++i)
        record.showLinesA[i][0] = record.showLinesB[i][0] = record.showLinesC[i][0] = 0;

    const int o = record.opponentIsDealer;
    record.opponentIsDealer = uint8_t(1 - o);
    if (o == 1) {
        if (record.matchOver) {
            record.myCutCard = record.opponentCutCard = 0;
            optionBoardReset();
        } else {
            dealNextDeal();
        }
    } else if (record.matchOver) {
        record.myPhase = PHS_OPTIONSWAIT;
        record.myCutCard = record.opponentCutCard = 0;
        // The new match starts from the option board's defaults on both
        // sides: its opening tells the points and the options, but the match
        // length only when it is changed.
        setrealscore(SCORE_MATCH_TARGET, 1);
    } else {
        record.myPhase = record.opponentPhase = PHS_DISCARD;
    }

    MainDraw2();
    record.matchOver = 0;
    // The back pegs start the new deal unmoved; watchers get the record as
    // it stands.
    record.ownBackPegSet = record.otherBackPegSet = 0;
    sendRecordToWatchers();
    Do_MatchSave();
}

void ZANGame::dealNextDeal()
{
    record.deckCount = kDeckSize;
    Cards_DealRound(0, 6);
    record.myPhase = record.opponentPhase = PHS_DISCARD;
    Do_SendGameMsg(MSG_DOINGCRIB, 0, nullptr, 0);
    openDiscardStep();
    record.turnPending = 1;
}

void ZANGame::Cards_SendUpdateDeck()
{
    if (ownSeat > 0)
        Do_SendGameMsg(MSG_DECKCOUNT, record.deckCount, nullptr, 0);
}

void ZANGame::Cards_SendShuffle()
{
    if (shuffleTimerFlag) {
        StartTimer(TIMER_SHUFFLE, 0);
        shuffleTimerFlag = 0;
    }
}

void ZANGame::Cards_GetReplacmentCard(int) {}

// ---------------------------------------------------------- random numbers

void ZANGame::SetRandomBuffer()
{
    // The page's number only decides whether the game's generator is
    // reseeded; a failed or slow request reads as an empty page.
    char buffer[300];
    std::memset(buffer, 0, sizeof buffer);
    QUrl url(QStringLiteral(ZAN_SITE_WEB_URL));
    url.setScheme(QStringLiteral("http"));
    url.setPath(QStringLiteral("/sitepolicies/mtrand123.php"));
    url.setQuery(QStringLiteral("seeds=1"));
    GetURL(url.toString(), buffer, int(sizeof buffer));
    char head[13];
    std::memcpy(head, buffer, 12);
    head[12] = 0;
    // Twelve digits may exceed an int: read them wide and keep the low byte.
    const long long number = std::strtoll(head, nullptr, 10);
    const signed char b = static_cast<signed char>(number & 0xFF);
    if (b >= 1) {
        SRand(unsigned(b));
    } else {
        const uint32_t s = rng.randInt(9999999u);
        rng.seed(s);
        SRand(s);
    }
}

int ZANGame::GetDiceRoll(int count)
{
    if (count == 1)
        return int(rng.randInt(5u)) + 1;
    uint32_t a = rng.randInt(5u);
    while (a > 5)
        a = rng.randInt(5u);
    uint32_t b = rng.randInt(5u);
    while (b > 5)
        b = rng.randInt(5u);
    return 10 * int(a + 1) + int(b + 1);
}

int ZANGame::GetDiceRoll2(int count)
{
    if (count == 1)
        return int(rng.randInt(5u)) + 1;
    const uint32_t a = rng.randInt(5u);
    const uint32_t b = rng.randInt(5u);
    return 10 * int(a + 1) + int(b + 1);
}
