// Game messages: sending rules, the message log ring, the checks every
// incoming message passes, and what a seated player and a watcher make of
// each. Where both apply a move alike, from the side of their chair, one step
// serves both: a seated player's sends reach the table, a watcher's are
// dropped, and what only a player does (answering, saving, timing) it does
// around the step.

#include "zangame.h"

#include <QPointer>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

const char* messageName(int id)
{
    switch (id) {
    case MSG_SENDINGCARDS: return "MSG_SENDINGCARDS";
    case MSG_SENDINGFIRSTDEAL: return "MSG_SENDINGFIRSTDEAL";
    case MSG_BID: return "MSG_BID";
    case MSG_NEED_SHUFFLE: return "MSG_NEED_SHUFFLE";
    case MSG_HERE_SHUFFLE: return "MSG_HERE_SHUFFLE";
    case MSG_PLAY_CARD: return "MSG_PLAY_CARD";
    case MSG_WATCHER_INFO: return "MSG_WATCHER_INFO";
    case MSG_UPDATE: return "MSG_UPDATE";
    case MSG_PLAYER_START: return "MSG_PLAYER_START";
    case MSG_DRAWED: return "MSG_DRAWED";
    case MSG_DECKCOUNT: return "MSG_DECKCOUNT";
    case MSG_DISCARDCOUNT: return "MSG_DISCARDCOUNT";
    case MSG_UPDATEVIEWCARDS: return "MSG_UPDATEVIEWCARDS";
    case MSG_ENDMOVE: return "MSG_ENDMOVE";
    case MSG_NEWMATCH: return "MSG_NEWMATCH";
    case MSG_PLAYSOUND: return "MSG_PLAYSOUND";
    case MSG_OFFER_TIMEOUT: return "MSG_OFFER_TIMEOUT";
    case MSG_BUTTONS: return "MSG_BUTTONS";
    case MSG_NEWROUND: return "MSG_NEWROUND";
    case MSG_REJECTRESIGN: return "MSG_REJECTRESIGN";
    case MSG_ALLCARDS: return "MSG_ALLCARDS";
    case MSG_YOURMATCH: return "MSG_YOURMATCH";
    case MSG_STARTYOURMATCH: return "MSG_STARTYOURMATCH";
    case MSG_ENDHAND: return "MSG_ENDHAND";
    case MSG_ACCEPT_TIMEOUT_RESIGN: return "MSG_ACCEPT_TIMEOUT_RESIGN";
    case MSG_REJECT_TIMEOUT_RESIGN: return "MSG_REJECT_TIMEOUT_RESIGN";
    case MSG_MATCHCANCEL: return "MSG_MATCHCANCEL";
    case MSG_STARTCARD: return "MSG_STARTCARD";
    case MSG_MELDUPDATE: return "MSG_MELDUPDATE";
    case MSG_SENDINGMYCARDS: return "MSG_SENDINGMYCARDS";
    case MSG_GIVEMREPLACEMENTCARD: return "MSG_GIVEMREPLACEMENTCARD";
    case MSG_WENTOUTFIRST: return "MSG_WENTOUTFIRST";
    case MSG_WINNERCONTINUE: return "MSG_WINNERCONTINUE";
    case MSG_LOSERCONTINUE: return "MSG_LOSERCONTINUE";
    case MSG_OPTIONS: return "MSG_OPTIONS";
    case MSG_TIMER: return "MSG_TIMER";
    case MSG_POINTS: return "MSG_POINTS";
    case MSG_MAXMATCH: return "MSG_MAXMATCH";
    case MSG_DRAWCARD: return "MSG_DRAWCARD";
    case MSG_CARDDRAWN: return "MSG_CARDDRAWN";
    case MSG_CARDDRAWNCONTINUE: return "MSG_CARDDRAWNCONTINUE";
    case MSG_ADDTOCRIB: return "MSG_ADDTOCRIB";
    case MSG_CANTPLAY: return "MSG_CANTPLAY";
    case MSG_DOINGCRIB: return "MSG_DOINGCRIB";
    case MSG_NEWDEAL: return "MSG_NEWDEAL";
    case MSG_SENDINGGS: return "MSG_SENDINGGS";
    case MSG_RESETCARDDRAWNCONTINUE: return "MSG_RESETCARDDRAWNCONTINUE";
    case MSG_DOINGOPTIONS: return "MSG_DOINGOPTIONS";
    case MSG_SENDINGDEBUG: return "MSG_SENDINGDEBUG";
    case MSG_DEBUGREQUEST: return "MSG_DEBUGREQUEST";
    default: return nullptr;
    }
}

// A card count from a peer is taken only within a hand as the deal fills it.
constexpr int kMaxDealt = 6;

} // namespace

// ------------------------------------------------------------------ sending

void ZANGame::logMessage(int id)
{
    if (msgLogIndex < 0 || msgLogIndex >= kMsgLogSize)
        msgLogIndex = 0;
    msgLog[msgLogIndex] = id;
    msgLogIndex = (msgLogIndex + 1) % kMsgLogSize;
}

void ZANGame::SaveMessages(int id)
{
    logMessage(-id);
}

void ZANGame::Do_SendGameMsg(int msgId, int value, const char* data, int len)
{
    // Watchers never send to the table.
    if (ownSeat <= 0)
        return;
    SendGameMsg(msgId, value, data, len);
    logMessage(msgId);
}

void ZANGame::Do_SendGameMsg2(int toUser, int msgId, int value, const char* data, int len)
{
    if (ownSeat <= 0 && msgId != MSG_DEBUGREQUEST)
        return;
    SendGameMsg2(toUser, msgId, value, data, len);
    logMessage(msgId);
}

void ZANGame::AddMessageToChat(int msgId, int direction)
{
    const char* name = msgId == MSG_RESIGNMATCH ? nullptr : messageName(msgId);
    QString text = QLatin1String(direction == -1 ? "Sending " : "Receiving ");
    text += name ? QLatin1String(name) : QStringLiteral("message %1").arg(msgId);
    AddChat(QStringLiteral("DEBUG"), text, QString(), 0, false, false, false);
}

void ZANGame::sendOwnHand()
{
    Do_SendGameMsg(MSG_SENDINGMYCARDS, record.myCardCount, reinterpret_cast<const char*>(record.myHand),
                   int(sizeof record.myHand));
}

void ZANGame::sendRecordToWatchers(int value)
{
    // A watcher sends nothing, and its copy of the score bytes is its
    // player's.
    if (!isSeated())
        return;
    // With nobody behind the chair nobody holds an older standing: the next
    // watcher takes the record whole as he comes.
    watchersStanding = standing();
    if (watchersOwnChair <= 0)
        return;
    refreshScoreBytes();
    Do_SendGameMsg(MSG_SENDINGGS, value, reinterpret_cast<const char*>(&record), kRecordSize);
    recordOwedToWatchers = false;
}

void ZANGame::sendRecordToArrival(int userId)
{
    refreshScoreBytes();
    Do_SendGameMsg2(userId, MSG_SENDINGGS, 0, reinterpret_cast<const char*>(&record), kRecordSize);
    // The watchers already behind the chair hold this standing too: a
    // decided match's is sent them as soon as it changes.
    watchersStanding = standing();
}

bool ZANGame::Standing::operator==(const Standing& other) const
{
    return gameOver == other.gameOver && matchOver == other.matchOver && pointsToWin == other.pointsToWin
           && std::equal(std::begin(scores), std::end(scores), std::begin(other.scores));
}

ZANGame::Standing ZANGame::standing() const
{
    Standing s;
    s.gameOver = record.gameOver;
    s.matchOver = record.matchOver;
    s.pointsToWin = record.pointsToWin;
    for (int slot = SCORE_OPPONENT; slot <= SCORE_MATCH_TARGET; ++slot)
        s.scores[slot] = getrealscore(slot);
    return s;
}

void ZANGame::keepWatchersOnTheDecision()
{
    // What reaches a decided match can still change its standing: a
    // resignation settled again on the other's option board or on the kept
    // match, resignations that crossed, a resignation that crossed the
    // match's end, the scores of the step that decided it. Nothing of the
    // match is sent after it, so the watchers get the record as it stands.
    if (!record.matchOver || !isSeated())
        return;
    if (standing() != watchersStanding)
        sendRecordToWatchers();
}

bool ZANGame::recordIsSound(const GameStateRecord& r)
{
    // Counts index the record's own arrays: a count beyond its array would
    // send every later reader past it. The deck position is not checked: a
    // record carries 0 before the first deal and any position deals.
    return r.myCardCount <= kHandSlots && r.opponentCardCount <= kHandSlots && r.myShowCount <= kHandSlots
           && r.opponentShowCount <= kHandSlots && r.selectedCount <= sizeof r.selected
           && r.cribCount <= sizeof r.crib && r.peggingStart <= sizeof r.peggingPile && r.deckCount <= kDeckSize
           && r.myPegLineCount <= kPegLines && r.opponentPegLineCount <= kPegLines
           && r.showLineCountA <= kShowLines && r.showLineCountB <= kShowLines && r.showLineCountC <= kShowLines;
}

void ZANGame::terminateTexts(GameStateRecord& r)
{
    // Every text ends inside its slot, whatever arrived.
    r.saverNick[sizeof r.saverNick - 1] = 0;
    for (int i = 0; i < kPegLines; ++i)
        r.myPegLines[i][kLineSize - 1] = r.opponentPegLines[i][kLineSize - 1] = 0;
    for (int i = 0; i < kShowLines; ++i)
        r.showLinesA[i][kLineSize - 1] = r.showLinesB[i][kLineSize - 1] = r.showLinesC[i][kLineSize - 1] = 0;
}

void ZANGame::SetPlayerState(const char* data, int len)
{
    if (!data || len != kRecordSize || !recordIsSound(*reinterpret_cast<const GameStateRecord*>(data))) {
        MsgBox(QStringLiteral("Version Error ... All Players should leave the lobby and come back in order to play"),
               QStringLiteral("Incompatible Versions"), 4);
        return;
    }
    std::memcpy(&record, data, kRecordSize);
    terminateTexts(record);
}


// ---------------------------------------------------------------- receiving

void ZANGame::GetGameMsg(int fromUser, int msgId, int value, char* data, int len)
{
    if (fromUser == ownUserId)
        return;
    // A length from the wire is believed only when it is possible: data
    // needs a length, and a length needs data.
    if (len < 0 || (len > 0 && !data))
        return;
    if (len == 0)
        data = nullptr;
    // A watcher's messages are never a player's moves; only its request for
    // a debug block is answered.
    if (ownSeat > 0 && watcherIds.contains(fromUser) && msgId != MSG_DEBUGREQUEST)
        return;
    if (ownSeat > 0) {
        QPointer<ZANGame> self(this);
        Do_Receive_Player(fromUser, msgId, value, data, len);
        if (self) {
            saveDecidedMatch();
            keepWatchersOnTheDecision();
        }
    } else {
        Do_Receive_Kibbitzer(fromUser, msgId, value, data, len);
    }
}

void ZANGame::Do_Receive(int fromUser, int msgId, int value, char* data, int len)
{
    GetGameMsg(fromUser, msgId, value, data, len);
}

bool ZANGame::movesTheMatch(int msgId)
{
    switch (msgId) {
    case MSG_DOINGOPTIONS:
    case MSG_DRAWCARD:
    case MSG_SENDINGFIRSTDEAL:
    case MSG_DOINGCRIB:
    case MSG_STARTCARD:
    case MSG_CANTPLAY:
        return true;
    default:
        return false;
    }
}

bool ZANGame::logReceived(int msgId)
{
    logMessage(-msgId);
    return msgId >= MSG_SENDINGFIRSTDEAL && msgId <= MSG_DEBUGREQUEST;
}

void ZANGame::Do_Receive_Player(int fromUser, int msgId, int value, char* data, int len)
{
    if (!logReceived(msgId))
        return;
    // A match decided here (a resignation crossed the opponent's moves)
    // takes no further step of it and scores nothing more: the opponent
    // stops on the resignation, which is on its way, with the scores as
    // they stood.
    if (record.matchOver && movesTheMatch(msgId))
        return;
    switch (msgId) {
    case MSG_SENDINGFIRSTDEAL:
        takeFirstDeal(false, value, data, len);
        break;
    case MSG_DECKCOUNT:
        takeDeckCount(value);
        break;
    case MSG_UPDATEVIEWCARDS:
        if ((value & VIEWCARDS_CHAIR) != ownSeat) {
            opponentWatchersSeeHands = (value & VIEWCARDS_FLAGS) == VIEWCARDS_ON;
            MainDraw2();
        }
        break;
    case MSG_BUTTONS:
        record.opponentButtons = uint8_t(value & 0xFF);
        break;
    case MSG_ALLCARDS:
        if (len != int(sizeof record.deck) || value < 0 || value > kDeckSize)
            return;
        std::memcpy(record.deck, data, sizeof record.deck);
        record.deckCount = uint8_t(value);
        break;
    case MSG_STARTCARD:
        if (value > 0) {
            // Only a card byte is a start card.
            if (!isCard(value))
                return;
            record.starterCard = uint8_t(value);
            MainDraw2();
            CalculateEarnedPoints(PLAYPHS_STARTCARD);
            if (Cards_IsGameOver())
                MainDraw2();
        }
        break;
    case MSG_SENDINGMYCARDS: {
        if (value < 0 || value > kHandSlots || len < value)
            return;
        record.opponentCardCount = uint8_t(value);
        const int n = len < kHandSlots ? len : kHandSlots;
        std::memset(record.opponentHand, kNoCard, kHandSlots);
        if (n > 0)
            std::memcpy(record.opponentHand, data, size_t(n));
        if (record.opponentShowCount == 0) {
            std::memcpy(record.opponentShowHand, record.opponentHand, kHandSlots);
            record.opponentShowCount = uint8_t(value);
        }
        MainDraw2();
        break;
    }
    case MSG_DOINGCRIB:
        // The dealer's word can reach a side that already holds its cards
        // and has given its pair (the deal came in an earlier poll): opening
        // the discard again would let it give two more of its four cards.
        if (record.myPhase == PHS_DISCARDED || record.myPhase == PHS_PLAY || record.myPhase == PHS_PLAYWAIT)
            break;
        record.myPhase = record.opponentPhase = PHS_DISCARD;
        record.turnPending = 1;
        openDiscardStep();
        MainDraw2();
        break;
    case MSG_DOINGOPTIONS:
        record.myPhase = PHS_OPTIONS;
        record.opponentPhase = PHS_OPTIONSWAIT;
        break;
    case MSG_DRAWED:
        if (playerIds[1] != 0) {
            record.opponentPhase = PHS_DRAWED;
            record.opponentButtons = uint8_t(value & 0xFF);
        }
        break;
    case MSG_NEWMATCH:
        setMatchStartPhases(value == 0);
        break;
    case MSG_ENDMOVE:
        receiveEndMove(value);
        break;
    case MSG_OFFER_TIMEOUT:
        receiveOfferTimeout(value);
        break;
    case MSG_NEWROUND:
        receiveNewRound(value);
        break;
    case MSG_ENDHAND:
        receiveEndHand();
        break;
    case MSG_ACCEPT_TIMEOUT_RESIGN:
        receiveAcceptTimeout();
        break;
    case MSG_REJECT_TIMEOUT_RESIGN:
        receiveRejectTimeout();
        break;
    case MSG_MATCHCANCEL:
        MsgBox(QStringLiteral("Your opponent cancelled the saved match"), QStringLiteral("Attention"), 1);
        break;
    case MSG_RESIGNMATCH:
        receiveResign();
        break;
    case MSG_GIVEMREPLACEMENTCARD:
        if (record.deckCount > 0) {
            record.deckCount = uint8_t(record.deckCount - 1);
            Do_SendGameMsg(MSG_DECKCOUNT, record.deckCount, nullptr, 0);
        }
        MainDraw2();
        break;
    case MSG_OPTIONS:
        takeOptions(value);
        break;
    case MSG_TIMER:
        record.moveTimerMinutes = value;
        break;
    case MSG_POINTS:
        record.pointsToWin = uint8_t(value & 0xFF);
        settleResignation();
        break;
    case MSG_MAXMATCH:
        setrealscore(SCORE_MATCH_TARGET, value);
        settleResignation();
        break;
    case MSG_DRAWCARD:
        record.myPhase = record.opponentPhase = PHS_CUT;
        MainDraw2();
        break;
    case MSG_CARDDRAWN:
        takeCutCard(false, value);
        break;
    case MSG_CARDDRAWNCONTINUE:
        takeOtherContinue();
        break;
    case MSG_ADDTOCRIB:
        takeCribPair(false, data, len);
        break;
    case MSG_CANTPLAY:
        receiveCantPlay();
        break;
    case MSG_NEWDEAL:
        receiveNewDeal();
        break;
    case MSG_RESETCARDDRAWNCONTINUE:
        if (record.opponentPhase != PHS_CUTDONE && record.myPhase == PHS_CUTDONE)
            startDiscard();
        break;
    case MSG_DEBUGREQUEST:
        answerDebugRequest(fromUser);
        break;
    case MSG_SENDINGDEBUG:
        takeDebugBlock(fromUser, data, len);
        break;
    default:
        // Ids without a handler are only logged.
        break;
    }
}

void ZANGame::Do_Receive_Kibbitzer(int fromUser, int msgId, int value, char* data, int len)
{
    if (!logReceived(msgId))
        return;
    // Only the two players move; another watcher's message is no move. And
    // a watcher behind no chair of the game follows nothing.
    if (fromUser == 0 || (fromUser != playerIds[0] && fromUser != playerIds[1]))
        return;
    const int chair = ownChair();
    if (chair != 1 && chair != 2)
        return;
    // The watched player takes no step of a match it holds decided (the
    // other side's moves that crossed a resignation): nor does the watcher,
    // which shows it. The next match comes with the player's record.
    if (record.matchOver && movesTheMatch(msgId))
        return;
    // The watched player's moves are the own side's, the other's the
    // opponent side's.
    const bool fromWatched = fromUser == playerIds[0];
    // A go the replay has already noted is the watched player's answer to
    // the other's card. That answer is its next move, not its next message:
    // what it sends before the card reaches it (its watchers-may-see choice,
    // told again for an arrival told again) answers nothing. A card of its
    // own instead shows the go was never owed, as does a whole record, which
    // replaces what the replay made.
    const bool goReplayed = fromWatched && watchedGoReplayed && msgId == MSG_CANTPLAY;
    if (fromWatched && (msgId == MSG_CANTPLAY || msgId == MSG_ENDMOVE || msgId == MSG_SENDINGMYCARDS))
        watchedGoReplayed = false;
    switch (msgId) {
    case MSG_SENDINGFIRSTDEAL:
        takeFirstDeal(fromWatched, value, data, len);
        break;
    case MSG_UPDATE:
        if (value == chair) {
            takeWholeRecord(data, len);
            postOptionsText();
        }
        break;
    case MSG_ENDMOVE:
        // The watched player's own card reaches the watcher in its whole
        // record; the other's is taken as the watched player takes it.
        if (!fromWatched && !takeOtherCard(value))
            break;
        MainDraw2();
        if (record.turnPending && soundOn)
            SoundStart(soundHandle(SOUND_TURN));
        break;
    case MSG_NEWMATCH:
        setMatchStartPhases(value == 0 && !fromWatched);
        break;
    case MSG_PLAYSOUND:
        if (fromWatched)
            PlayGameSound(value, false);
        break;
    case MSG_RESIGNMATCH: {
        // The player who did not resign has the match.
        awardMatch(!fromWatched);
        Cards_IsGameOver();
        const char* name = playerNames[fromWatched ? 0 : 1];
        // The box runs the event loop: the state is settled before it opens.
        QPointer<ZANGame> self(this);
        MsgBox(QStringLiteral("%1 resigned the match").arg(QString::fromUtf8(name ? name : "")), QStringLiteral("Alert"), 0);
        if (self)
            MainDraw2();
        break;
    }
    case MSG_OPTIONS:
        takeOptions(value);
        break;
    case MSG_CARDDRAWN:
        takeCutCard(fromWatched, value);
        break;
    case MSG_CARDDRAWNCONTINUE:
        if (!fromWatched) {
            takeOtherContinue();
            break;
        }
        record.myPhase = PHS_CUTDONE;
        if (record.opponentPhase == PHS_CUTDONE) {
            record.myPhase = record.opponentPhase = PHS_DISCARD;
            record.turnPending = 0;
            record.cribCount = 0;
            record.myButtons &= uint8_t(~BUTTON_CRIB);
        }
        MainDraw2();
        break;
    case MSG_ADDTOCRIB:
        takeCribPair(fromWatched, data, len);
        break;
    case MSG_CANTPLAY:
        // Only the go itself: the run's end reaches the watcher in the
        // players' next moves and records. A go already replayed is not
        // noted again: the run it closed is gone, and the next run would
        // start with a go line and a go flag of the last.
        if (!goReplayed)
            noteGo(fromWatched);
        break;
    case MSG_NEWDEAL:
        if (fromWatched) {
            record.myNextDealReady = 1;
            record.turnPending = 0;
        } else {
            record.opponentNextDealReady = 1;
        }
        if (record.myNextDealReady && record.opponentNextDealReady) {
            record.starterCard = 0;
            record.myNextDealReady = record.opponentNextDealReady = 0;
        }
        MainDraw2();
        break;
    case MSG_DOINGOPTIONS:
        if (fromWatched)
            record.myPhase = PHS_OPTIONS;
        else
            record.opponentPhase = PHS_OPTIONSWAIT;
        break;
    case MSG_DECKCOUNT:
        takeDeckCount(value);
        break;
    case MSG_SENDINGDEBUG:
        takeDebugBlock(fromUser, data, len);
        break;
    case MSG_UPDATEVIEWCARDS:
        if ((value & VIEWCARDS_CHAIR) == ownChair()) {
            watchersSeeHands = (value & VIEWCARDS_FLAGS) == VIEWCARDS_ON;
            MainDraw2();
        }
        break;
    case MSG_BUTTONS:
        if (fromWatched) {
            record.myButtons = uint8_t(value & 0xFF);
            MainDraw2();
        } else if (fromUser == playerIds[1]) {
            record.opponentButtons = uint8_t(value & 0xFF);
        }
        break;
    case MSG_STARTCARD:
        if (value > 0) {
            if (!isCard(value))
                return;
            record.starterCard = uint8_t(value);
            CalculateEarnedPoints(PLAYPHS_STARTCARD);
            Cards_IsGameOver();
        } else {
            record.starterCard = 0;
        }
        MainDraw2();
        break;
    case MSG_SENDINGMYCARDS: {
        if (value < 0 || value > kHandSlots || len < value)
            return;
        uint8_t* hand = fromWatched ? record.myHand : record.opponentHand;
        (fromWatched ? record.myCardCount : record.opponentCardCount) = uint8_t(value);
        if (value > 0)
            std::memcpy(hand, data, size_t(value));
        MainDraw2();
        break;
    }
    case MSG_SENDINGGS:
        if (fromWatched)
            takeWholeRecord(data, len);
        break;
    default:
        break;
    }
}

// ------------------------------------------- moves taken from either chair

void ZANGame::takeFirstDeal(bool ownDealt, int value, const char* data, int len)
{
    // Only a whole record is a deal, and only as many cards as a deal gives.
    if (len != kRecordSize || value < 0 || value > kMaxDealt)
        return;
    GameStateRecord dealer;
    std::memcpy(&dealer, data, kRecordSize);
    if (dealer.deckCount > kDeckSize)
        return;
    if (isSeated()) {
        // The dealer is the opponent: its other hand is this side's, and the
        // deal goes on from its place in the deck.
        record.deckPosition = dealer.deckPosition;
        if (value > 0)
            std::memcpy(record.myHand, dealer.opponentHand, size_t(value));
        record.myCardCount = uint8_t(value);
    } else {
        // A watcher takes both hands, each to its side.
        std::memcpy(record.myHand, ownDealt ? dealer.myHand : dealer.opponentHand, size_t(value));
        std::memcpy(record.opponentHand, ownDealt ? dealer.opponentHand : dealer.myHand, size_t(value));
        record.opponentIsDealer = ownDealt ? 0 : 1;
        record.myCardCount = record.opponentCardCount = uint8_t(value);
    }
    record.deckCount = dealer.deckCount;
    std::memcpy(record.deck, dealer.deck, sizeof record.deck);
    Cards_Sort(record.myCardCount, record.myHand);
    MainDraw2();
    if (isSeated()) {
        sendRecordToWatchers();
        SaveHand();
        // The new deal saved this side's view before its hand came: kept
        // last, that view would restore a deal where neither side holds a
        // card. The view with the hand is saved now.
        if (record.myPhase == PHS_DISCARD)
            saveOwnView();
    }
}

void ZANGame::takeDeckCount(int value)
{
    if (value >= 0 && value <= kDeckSize)
        record.deckCount = uint8_t(value);
}

void ZANGame::takeOptions(int value)
{
    record.optionFlags = uint32_t(value);
    postOptionsText();
}

void ZANGame::setMatchStartPhases(bool otherStarts)
{
    record.myPhase = otherStarts ? PHS_WAITING : PHS_MATCHSTART;
    record.opponentPhase = otherStarts ? PHS_MATCHSTART : PHS_WAITING;
}

void ZANGame::takeCutCard(bool own, int value)
{
    // The card shown again after a continue does not take the continue
    // back: the other side would wait for a continue that was given.
    int32_t& phase = own ? record.myPhase : record.opponentPhase;
    if (phase != PHS_CUTDONE)
        phase = PHS_CUTSHOWN;
    (own ? record.myCutCard : record.opponentCutCard) = uint8_t(value & 0xFF);
    // The second card decides the deal: the lower deals, chair 1 on equal
    // ranks.
    if (record.myCutCard != 0 && record.opponentCutCard != 0) {
        const int ownRank = cardRank(record.myCutCard);
        const int otherRank = cardRank(record.opponentCutCard);
        record.opponentIsDealer = (ownRank < otherRank || (ownRank == otherRank && ownChair() == 1)) ? 0 : 1;
    }
    MainDraw2();
}

void ZANGame::takeOtherContinue()
{
    record.opponentPhase = PHS_CUTDONE;
    if (record.myPhase == PHS_DISCARD)
        Do_SendGameMsg(MSG_RESETCARDDRAWNCONTINUE, 0, nullptr, 0);
    else if (record.myPhase == PHS_CUTDONE)
        startDiscard();
    MainDraw2();
}

void ZANGame::startDiscard()
{
    record.myPhase = record.opponentPhase = PHS_DISCARD;
    record.turnPending = 1;
    record.cribCount = 0;
    openDiscardStep();
}

void ZANGame::takeCribPair(bool own, const char* data, int len)
{
    if (len < 2 || !data)
        return;
    // Each chair's pair has its two places in the crib.
    const int chair = own ? ownChair() : 3 - ownChair();
    (own ? record.myPhase : record.opponentPhase) = PHS_DISCARDED;
    record.crib[2 * chair - 2] = uint8_t(data[0]);
    record.crib[2 * chair - 1] = uint8_t(data[1]);
    record.cribCount = record.cribCount != 0 ? 4 : 2;
    // Both have discarded: the play starts.
    if (record.myPhase == PHS_DISCARDED && record.opponentPhase == PHS_DISCARDED)
        DoneCrib();
    MainDraw2();
}

// ----------------------------------------------------------------- the play

bool ZANGame::ownHandHasPlayableCard() const
{
    const int n = qMin(int(record.myCardCount), kHandSlots);
    for (int i = 0; i < n; ++i) {
        if (CardMeld_CardPoints(record.myHand[i]) + record.peggingCount <= 31)
            return true;
    }
    return false;
}

namespace {
// The first empty slot of the pile at or after from, or from when none.
int firstEmptyPileSlot(const uint8_t* pile, int from)
{
    for (int i = from; i < 8; ++i) {
        if (pile[i] == kNoCard)
            return i;
    }
    return from;
}
} // namespace

void ZANGame::takeTurn()
{
    std::memset(record.selected, 0, sizeof record.selected);
    record.myPhase = PHS_PLAY;
    record.opponentPhase = PHS_PLAYWAIT;
    record.turnPending = 1;
    record.lastCardSeat = uint8_t(ownChair());
}

void ZANGame::noteGo(bool own)
{
    // The go is written only as the run's first, by a side that still holds
    // cards, short of 31.
    const int cards = own ? record.myCardCount : record.opponentCardCount;
    if (!record.myGo && !record.opponentGo && cards > 0 && record.peggingCount < 31) {
        if (own)
            appendLine(record.myPegLines, kPegLines, record.myPegLineCount, "    GO(No Points)");
        else
            appendLine(record.opponentPegLines, kPegLines, record.opponentPegLineCount, "    GO(No Points)");
    }
    (own ? record.myGo : record.opponentGo) = 1;
}

void ZANGame::startRun(bool ownLeads)
{
    record.peggingStart = uint8_t(firstEmptyPileSlot(record.peggingPile, record.peggingStart));
    record.peggingCount = 0;
    if (ownLeads) {
        takeTurn();
    } else {
        record.turnPending = 0;
        record.myPhase = PHS_PLAYWAIT;
        record.opponentPhase = PHS_PLAY;
    }
    record.myGo = record.opponentGo = 0;
}

void ZANGame::startShow()
{
    record.myPhase = record.opponentPhase = PHS_SHOW;
    if (isSeated())
        StartTimer(TIMER_MOVE, 0);
    record.myNextDealReady = record.opponentNextDealReady = 0;
    record.reserved2478[0] = record.reserved2478[1] = 0;
    CalculateAllShowCardPoints();
}

bool ZANGame::takeOtherCard(int value)
{
    // A card laid out of turn is no move of this deal's play.
    if (record.myPhase != PHS_PLAYWAIT)
        return false;
    const int card = value & 0xFF;
    if (card != 0 && !isCard(card))
        return false;
    if (card != 0) {
        record.lastCardSeat = uint8_t(3 - ownChair());
        Cards_AddToTableCards(uint8_t(card), 1);
        record.peggingCount = uint8_t(record.peggingCount + CardMeld_CardPoints(uint8_t(card)));
        // The scoring gives the points to the side whose turn it is: the
        // card is the other side's.
        record.turnPending = 0;
        CalculateEarnedPoints(PLAYPHS_CARDPLAYED);
    }

    record.turnPending = 1;
    if (Cards_IsGameOver())
        return true;
    record.turnPending = 0;
    if (record.myCardCount > 0 && ownHandHasPlayableCard())
        takeTurn();
    else
        sayGo();
    return true;
}

void ZANGame::sayGo()
{
    noteGo(true);
    watchedGoReplayed = !isSeated();
    Do_SendGameMsg(MSG_CANTPLAY, 0, nullptr, 0);
    if (!record.opponentGo && record.peggingCount != 31) {
        // The other side plays on until its own go: this side waits for its
        // card, untimed. (A watcher times nothing.)
        record.turnPending = 0;
        record.myPhase = PHS_PLAYWAIT;
        record.opponentPhase = PHS_PLAY;
        Do_SendGameMsg(MSG_ENDMOVE, 0, nullptr, 0);
        if (isSeated())
            StartTimer(TIMER_MOVE, 0);
        return;
    }
    if (record.myCardCount == 0 && record.opponentCardCount == 0) {
        // The play of the deal is over.
        CalculateEarnedPoints(PLAYPHS_LASTCARD);
        record.peggingCount = 0;
        if (!Cards_IsGameOver()) {
            Do_SendGameMsg(MSG_ENDHAND, 0, nullptr, 0);
            startShow();
            sendRecordToWatchers();
        }
        return;
    }
    // The run is over: the turn stays here until the new run says
    // otherwise, also when its last card ends the game.
    record.turnPending = 1;
    record.myGo = record.opponentGo = 0;
    CalculateEarnedPoints(PLAYPHS_LASTCARD);
    if (Cards_IsGameOver())
        return;
    // The side that did not lay the last card leads, while it has cards.
    const bool ownLeads =
        (record.myCardCount > 0 && ownChair() != record.lastCardSeat) || record.opponentCardCount == 0;
    Do_SendGameMsg(MSG_NEWROUND, ownLeads ? 1 : 0, nullptr, 0);
    startRun(ownLeads);
}

void ZANGame::receiveEndMove(int value)
{
    if (!takeOtherCard(value))
        return;
    endAnswerInPlay();
}

void ZANGame::endAnswerInPlay()
{
    if (recordOwedToWatchers)
        sendRecordToWatchers();
    if (record.turnPending == 1 && soundOn)
        SoundStart(soundHandle(SOUND_TURN));
    saveOwnView();
    MainDraw2();
    startMoveTimerIfOnMove();
}

void ZANGame::receiveCantPlay()
{
    if (record.opponentGo == 1)
        return;
    if (record.myGo == 0) {
        noteGo(false);
        return;
    }
    record.opponentGo = 1;
    CalculateEarnedPoints(PLAYPHS_LASTCARD);
    record.peggingCount = 0;
    if (Cards_IsGameOver())
        MainDraw2();
    // The watchers of this chair follow only its messages: the last card
    // scored here and the count cleared reach them in the whole record (a
    // game that ends here gets no new run).
    sendRecordToWatchers();
}

void ZANGame::receiveNewRound(int value)
{
    // A new run belongs to the play.
    if (record.myPhase != PHS_PLAY && record.myPhase != PHS_PLAYWAIT)
        return;
    // Value 1: the other side leads.
    if (!Cards_IsGameOver())
        startRun(value != 1);
    MainDraw2();
    // The lead of a new run is timed as every other move.
    startMoveTimerIfOnMove();
    // The new run reaches this chair's watchers only in the whole record.
    sendRecordToWatchers();
}

void ZANGame::receiveEndHand()
{
    // The end of the play comes from the play; anywhere else it only redraws.
    if ((record.myPhase == PHS_PLAY || record.myPhase == PHS_PLAYWAIT) && !Cards_IsGameOver()) {
        startShow();
        MainDraw2();
        sendRecordToWatchers();
        return;
    }
    MainDraw2();
}

void ZANGame::receiveNewDeal()
{
    if (record.myNextDealReady == 0) {
        record.opponentNextDealReady = 1;
    } else if (record.myPhase == PHS_SHOWDONE) {
        // Only the show that asked for it deals: a repeated request deals
        // nothing more.
        Cards_NewDeal();
    }
    MainDraw2();
}

void ZANGame::receiveOfferTimeout(int value)
{
    // One offer at a time, and none once the match is decided: the phase
    // kept on the stack is the one to return to.
    if (record.myPhase == PHS_TIMEOUTOFFER || record.matchOver || phaseDepth >= kPhaseStackDepth)
        return;
    paintTimeoutQuestion();
    UpdateScreen();
    record.timeoutOfferValue = value;
    pushGamePhase(GmPhs(record.myPhase));
    record.myPhase = PHS_TIMEOUTOFFER;
}

void ZANGame::receiveRejectTimeout()
{
    // Only an offer of ours is answered: anything else pops nothing.
    if (!timeoutOffered || phaseDepth <= 0)
        return;
    timeoutOffered = false;
    record.myPhase = popGamePhase();
    CenterBox2("Lucky! your opponent rejected", "your time-out resign");
    startMoveTimerIfOnMove();
    StartTimer(TIMER_REDRAW, 2000);
}

void ZANGame::receiveAcceptTimeout()
{
    if (!timeoutOffered)
        return;
    timeoutOffered = false;
    StartTimer(TIMER_MOVE, 0);
    Do_TimeOutLoss();
    // Taking the win ends the match: this side resigns it for its member,
    // who is away (so nothing is asked), and the taker, the watchers and
    // the server learn the result as after any resignation. Otherwise both
    // sides would stay stopped for good with nothing decided or reported.
    if (!record.matchOver)
        resignMatch();
    // The decided table, with the notice kept on top.
    paintTimeOutNotice(false);
}

void ZANGame::receiveResign()
{
    // A match this side saw decided by a game's end still takes the
    // resignation: the opponent resigned before that end reached it, and
    // has settled the match by its resignation. Both sides then hold the
    // same winner.
    if (record.matchOver && resigned != Resigned::None) {
        // A match already resigned is not won again, with one exception: the
        // two resignations crossed, each side resigning before it heard of
        // the other's. Both sides settle them alike: chair 1's stands, and
        // chair 2 takes its own back and has the match.
        const bool crossed = resigned == Resigned::Own && ownChair() == 2;
        if (crossed) {
            resigned = Resigned::Opponent;
            settleResignation();
        }
        // The watchers heard both resignations: they take the match as it
        // stands here.
        sendRecordToWatchers();
        if (crossed) {
            QPointer<ZANGame> self(this);
            MsgBox(QStringLiteral("Your opponent resigned the match"), QStringLiteral("Alert"), 0);
            if (!self)
                return;
        }
        MainDraw2();
        return;
    }
    resignationDecides(Resigned::Opponent);
    record.matchOver = record.gameOver = 1;
    Cards_IsGameOver();
    record.turnPending = 0;
    record.myPhase = record.opponentPhase = PHS_STOPPED;
    StartTimer(TIMER_MOVE, 0);
    timeoutOffered = false;
    // No later record would end the match for the watchers.
    sendRecordToWatchers();
    // The box runs the event loop: the state is settled before it opens.
    QPointer<ZANGame> self(this);
    MsgBox(QStringLiteral("Your opponent resigned the match"), QStringLiteral("Alert"), 0);
    if (!self)
        return;
    // A member who took a time-out win sees that notice again: the
    // resignation is only the other side's way of ending the match.
    if (tookTimeOutWin)
        paintTimeOutNotice(true);
    else
        MainDraw2();
    tookTimeOutWin = false;
}


void ZANGame::resignationDecides(Resigned who)
{
    resigned = who;
    scoresBeforeResign[0] = getrealscore(SCORE_OWN);
    scoresBeforeResign[1] = getrealscore(SCORE_OPPONENT);
    scoresBeforeResign[2] = getrealscore(SCORE_OWN_MATCH);
    scoresBeforeResign[3] = getrealscore(SCORE_OPPONENT_MATCH);
    settleResignation();
}

void ZANGame::settleResignation()
{
    if (resigned == Resigned::None)
        return;
    setrealscore(SCORE_OWN, scoresBeforeResign[0]);
    setrealscore(SCORE_OPPONENT, scoresBeforeResign[1]);
    setrealscore(SCORE_OWN_MATCH, scoresBeforeResign[2]);
    setrealscore(SCORE_OPPONENT_MATCH, scoresBeforeResign[3]);
    const bool ownWins = resigned == Resigned::Opponent;
    awardMatch(ownWins);
    setrealscore(ownWins ? SCORE_OWN : SCORE_OPPONENT, record.pointsToWin);
}

void ZANGame::awardMatch(bool toOwn)
{
    // A resignation gives the match: the winner's match points rise to the
    // target, and the loser's fall to 0; a winner already there keeps both.
    const int target = getrealscore(SCORE_MATCH_TARGET);
    const int winner = toOwn ? SCORE_OWN_MATCH : SCORE_OPPONENT_MATCH;
    const int loser = toOwn ? SCORE_OPPONENT_MATCH : SCORE_OWN_MATCH;
    if (getrealscore(winner) < target) {
        setrealscore(winner, target);
        setrealscore(loser, 0);
    }
}

// ------------------------------------------------------------ whole records

void ZANGame::takeWholeRecord(const char* data, int len)
{
    // Only a whole record replaces the record: a shorter block would leave a
    // mixture of two states, a longer one is not ours.
    if (len != kRecordSize)
        return;
    GameStateRecord incoming;
    std::memcpy(&incoming, data, kRecordSize);
    if (!recordIsSound(incoming))
        return;
    terminateTexts(incoming);
    record = incoming;
    watchedGoReplayed = false;
    takeScoreBytes();
    MainDraw2();
}
