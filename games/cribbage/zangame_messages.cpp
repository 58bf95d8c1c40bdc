// Game messages: sending rules, the message log ring, the checks every
// incoming message passes, and the handlers of the deal and of whole records.

#include "zangame.h"

#include <QPointer>

#include <cstring>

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

// Insertion sort of card bytes, ascending.
void sortCards(unsigned char* cards, int n)
{
    for (int i = 1; i < n; ++i) {
        for (int j = i; j > 0 && cards[j - 1] > cards[j]; --j) {
            const unsigned char t = cards[j];
            cards[j] = cards[j - 1];
            cards[j - 1] = t;
        }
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

void ZANGame::sendRecordToWatchers()
{
    if (watchersOwnChair <= 0)
        return;
    refreshScoreBytes();
    Do_SendGameMsg(MSG_SENDINGGS, 0, reinterpret_cast<const char*>(&record), kRecordSize);
}

bool ZANGame::recordIsSound(const GameStateRecord& r)
{
    // Counts index the record's own arrays: a count beyond its array would
    // send every later reader past it. The deck position is not checked: a
    // record carries 0 before the first deal and any position deals.
    return r.myCardCount <= 8 && r.opponentCardCount <= 8 && r.myShowCount <= 8 && r.opponentShowCount <= 8
           && r.selectedCount <= 6 && r.cribCount <= 4 && r.peggingStart <= 8 && r.deckCount <= 52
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
        if (self)
            saveDecidedMatch();
    } else {
        Do_Receive_Kibbitzer(fromUser, msgId, value, data, len);
    }
}

void ZANGame::Do_Receive(int fromUser, int msgId, int value, char* data, int len)
{
    GetGameMsg(fromUser, msgId, value, data, len);
}

void ZANGame::Do_Receive_Player(int fromUser, int msgId, int value, char* data, int len)
{
    logMessage(-msgId);
    if (msgId < 2 || msgId > 65)
        return;
    switch (msgId) {
    case MSG_SENDINGFIRSTDEAL:
        takeFirstDealAsPlayer(value, data, len);
        break;
    case MSG_DECKCOUNT:
        if (value >= 0 && value <= 52)
            record.deckCount = uint8_t(value);
        break;
    case MSG_UPDATEVIEWCARDS:
        if ((value & 0xFF) != ownSeat) {
            opponentWatchersSeeHands = (value & 0xFF00) == 0x100;
            MainDraw2();
        }
        break;
    case MSG_BUTTONS:
        record.opponentButtons = uint8_t(value & 0xFF);
        break;
    case MSG_ALLCARDS:
        if (len != int(sizeof record.deck) || value < 0 || value > 52)
            return;
        std::memcpy(record.deck, data, sizeof record.deck);
        record.deckCount = uint8_t(value);
        break;
    case MSG_STARTCARD:
        if (value > 0) {
            // Only a card byte is a start card.
            if (value < 2 || value > 53)
                return;
            record.starterCard = uint8_t(value);
            MainDraw2();
            CalculateEarnedPoints(PLAYPHS_STARTCARD);
            if (Cards_IsGameOver())
                MainDraw2();
        }
        break;
    case MSG_SENDINGMYCARDS: {
        if (value < 0 || value > 8 || len < value)
            return;
        record.opponentCardCount = uint8_t(value);
        const int n = len < 8 ? len : 8;
        std::memset(record.opponentHand, kNoCard, 8);
        if (n > 0)
            std::memcpy(record.opponentHand, data, size_t(n));
        if (record.opponentShowCount == 0) {
            std::memcpy(record.opponentShowHand, record.opponentHand, 8);
            record.opponentShowCount = uint8_t(value);
        }
        MainDraw2();
        break;
    }
    case MSG_DOINGCRIB:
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
        if (value == 0) {
            record.myPhase = PHS_WAITING;
            record.opponentPhase = PHS_MATCHSTART;
        } else {
            record.myPhase = PHS_MATCHSTART;
            record.opponentPhase = PHS_WAITING;
        }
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
        record.optionFlags = uint32_t(value);
        postOptionsText();
        break;
    case MSG_TIMER:
        record.moveTimerMinutes = value;
        break;
    case MSG_POINTS:
        record.pointsToWin = uint8_t(value & 0xFF);
        break;
    case MSG_MAXMATCH:
        setrealscore(SCORE_MATCH_TARGET, value);
        break;
    case MSG_DRAWCARD:
        record.myPhase = record.opponentPhase = PHS_CUT;
        MainDraw2();
        break;
    case MSG_CARDDRAWN:
        receiveCardDrawn(value);
        break;
    case MSG_CARDDRAWNCONTINUE:
        receiveContinue();
        break;
    case MSG_ADDTOCRIB:
        receiveAddToCrib(data, len);
        break;
    case MSG_CANTPLAY:
        receiveCantPlay();
        break;
    case MSG_NEWDEAL:
        receiveNewDeal();
        break;
    case MSG_RESETCARDDRAWNCONTINUE:
        if (record.opponentPhase != PHS_CUTDONE && record.myPhase == PHS_CUTDONE) {
            record.myPhase = record.opponentPhase = PHS_DISCARD;
            record.turnPending = 1;
            record.cribCount = 0;
            openDiscardStep();
        }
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
    Q_UNUSED(fromUser)
}

// --------------------------------------------------- the opponent's moves

bool ZANGame::ownHandHasPlayableCard() const
{
    const int n = qMin(int(record.myCardCount), 8);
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

void ZANGame::receiveEndMove(int value)
{
    // A card laid out of turn is no move of this deal's play.
    if (record.myPhase != PHS_PLAYWAIT)
        return;
    const int card = value & 0xFF;
    if (card != 0 && (card < 2 || card > 53))
        return;
    const int chair = ownChair();
    if (card != 0) {
        record.lastCardSeat = uint8_t(3 - chair);
        Cards_AddToTableCards(uint8_t(card), 1);
        record.peggingCount = uint8_t(record.peggingCount + CardMeld_CardPoints(uint8_t(card)));
        CalculateEarnedPoints(PLAYPHS_CARDPLAYED);
    }

    bool over = false;
    record.turnPending = 1;
    if (Cards_IsGameOver()) {
        over = true;
    } else {
        record.turnPending = 0;
        if (record.myCardCount > 0 && ownHandHasPlayableCard()) {
            std::memset(record.selected, 0, sizeof record.selected);
            record.myPhase = PHS_PLAY;
            record.opponentPhase = PHS_PLAYWAIT;
            record.turnPending = 1;
            record.lastCardSeat = uint8_t(chair);
        } else {
            // No card fits: a go.
            if (!record.myGo && !record.opponentGo && record.myCardCount > 0 && record.peggingCount < 31)
                appendLine(record.myPegLines, kPegLines, record.myPegLineCount, "    GO(No Points)");
            record.myGo = 1;
            Do_SendGameMsg(MSG_CANTPLAY, 0, nullptr, 0);
            if (!record.opponentGo && record.peggingCount != 31) {
                Do_SendGameMsg(MSG_ENDMOVE, 0, nullptr, 0);
                StartTimer(TIMER_MOVE, 0);
                record.turnPending = 0;
            } else if (record.myCardCount == 0 && record.opponentCardCount == 0) {
                // The play of the deal is over.
                CalculateEarnedPoints(PLAYPHS_LASTCARD);
                record.peggingCount = 0;
                if (!Cards_IsGameOver()) {
                    Do_SendGameMsg(MSG_ENDHAND, 0, nullptr, 0);
                    record.myPhase = record.opponentPhase = PHS_SHOW;
                    StartTimer(TIMER_MOVE, 0);
                    record.myNextDealReady = record.opponentNextDealReady = 0;
                    record.reserved2478[0] = record.reserved2478[1] = 0;
                    CalculateAllShowCardPoints();
                    sendRecordToWatchers();
                }
            } else {
                record.turnPending = 1;
                record.myGo = record.opponentGo = 0;
                CalculateEarnedPoints(PLAYPHS_LASTCARD);
                if (!record.gameOver && !Cards_IsGameOver()) {
                    record.peggingStart = uint8_t(firstEmptyPileSlot(record.peggingPile, record.peggingStart));
                    if ((record.myCardCount > 0 && chair != record.lastCardSeat) || record.opponentCardCount == 0) {
                        Do_SendGameMsg(MSG_NEWROUND, 1, nullptr, 0);
                        record.peggingCount = 0;
                        std::memset(record.selected, 0, sizeof record.selected);
                        record.myPhase = PHS_PLAY;
                        record.opponentPhase = PHS_PLAYWAIT;
                        record.turnPending = 1;
                        record.lastCardSeat = uint8_t(chair);
                    } else {
                        record.turnPending = 0;
                        Do_SendGameMsg(MSG_NEWROUND, 0, nullptr, 0);
                        record.peggingCount = 0;
                        record.myPhase = PHS_PLAYWAIT;
                        record.opponentPhase = PHS_PLAY;
                    }
                }
            }
        }
    }
    Q_UNUSED(over)

    if (record.turnPending == 1 && soundOn)
        SoundStart(soundHandles[4]);
    qstrncpy(record.saverNick, ownNick ? ownNick : "", sizeof record.saverNick);
    Do_MatchSave();
    MainDraw2();
    startMoveTimerIfOnMove();
}

void ZANGame::receiveCantPlay()
{
    if (record.opponentGo == 1)
        return;
    if (record.myGo == 0) {
        if (record.opponentCardCount > 0 && record.peggingCount < 31)
            appendLine(record.opponentPegLines, kPegLines, record.opponentPegLineCount, "    GO(No Points)");
        record.opponentGo = 1;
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
    if (!Cards_IsGameOver()) {
        record.peggingStart = uint8_t(firstEmptyPileSlot(record.peggingPile, record.peggingStart));
        record.peggingCount = 0;
        if (value == 1) {
            record.turnPending = 0;
            record.myPhase = PHS_PLAYWAIT;
            record.opponentPhase = PHS_PLAY;
        } else {
            std::memset(record.selected, 0, sizeof record.selected);
            record.myPhase = PHS_PLAY;
            record.opponentPhase = PHS_PLAYWAIT;
            record.turnPending = 1;
            record.lastCardSeat = uint8_t(ownChair());
        }
        record.myGo = record.opponentGo = 0;
    }
    MainDraw2();
    // The new run reaches this chair's watchers only in the whole record.
    sendRecordToWatchers();
}

void ZANGame::receiveEndHand()
{
    // The end of the play comes from the play; anywhere else it only redraws.
    if ((record.myPhase == PHS_PLAY || record.myPhase == PHS_PLAYWAIT) && !Cards_IsGameOver()) {
        record.myPhase = record.opponentPhase = PHS_SHOW;
        StartTimer(TIMER_MOVE, 0);
        record.myNextDealReady = record.opponentNextDealReady = 0;
        record.reserved2478[0] = record.reserved2478[1] = 0;
        CalculateAllShowCardPoints();
        MainDraw2();
        sendRecordToWatchers();
        return;
    }
    MainDraw2();
}

void ZANGame::receiveCardDrawn(int value)
{
    // The card shown again after a continue does not take the continue back:
    // the opponent would wait for a continue that was given.
    if (record.opponentPhase != PHS_CUTDONE)
        record.opponentPhase = PHS_CUTSHOWN;
    record.opponentCutCard = uint8_t(value & 0xFF);
    if (record.myCutCard != 0) {
        const int own = (record.myCutCard % 54 - 2) / 4;
        const int other = (record.opponentCutCard % 54 - 2) / 4;
        record.opponentIsDealer = (own < other || (own == other && ownChair() == 1)) ? 0 : 1;
    }
    MainDraw2();
}

void ZANGame::receiveContinue()
{
    record.opponentPhase = PHS_CUTDONE;
    if (record.myPhase == PHS_DISCARD) {
        Do_SendGameMsg(MSG_RESETCARDDRAWNCONTINUE, 0, nullptr, 0);
    } else if (record.myPhase == PHS_CUTDONE) {
        record.myPhase = record.opponentPhase = PHS_DISCARD;
        record.turnPending = 1;
        record.cribCount = 0;
        openDiscardStep();
    }
    MainDraw2();
}

void ZANGame::receiveAddToCrib(const char* data, int len)
{
    if (len < 2 || !data)
        return;
    const int chair = ownChair();
    record.opponentPhase = PHS_DISCARDED;
    record.crib[4 - 2 * chair] = uint8_t(data[0]);
    record.crib[5 - 2 * chair] = uint8_t(data[1]);
    record.cribCount = record.cribCount != 0 ? 4 : 2;
    if (record.myPhase == PHS_DISCARDED)
        DoneCrib();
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

// ------------------------------------------------- time-outs, resignation

void ZANGame::receiveOfferTimeout(int value)
{
    // One offer at a time, and none once the match is decided: the phase
    // kept on the stack is the one to return to.
    if (record.myPhase == PHS_TIMEOUTOFFER || record.matchOver || phaseDepth >= kPhaseStackDepth)
        return;
    PromptUser("Your opponent has timed out", "Take Win?");
    DrawPic(pictures.value(517), 324, 333);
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
    // A match already decided is not won again.
    if (record.matchOver)
        return;
    if (getrealscore(SCORE_OWN_MATCH) < getrealscore(SCORE_MATCH_TARGET)) {
        setrealscore(SCORE_OWN_MATCH, getrealscore(SCORE_MATCH_TARGET));
        setrealscore(SCORE_OPPONENT_MATCH, 0);
    }
    record.matchOver = record.gameOver = 1;
    setrealscore(SCORE_OWN, record.pointsToWin);
    Cards_IsGameOver();
    record.turnPending = 0;
    record.myPhase = record.opponentPhase = PHS_STOPPED;
    StartTimer(TIMER_MOVE, 0);
    timeoutOffered = false;
    // The box runs the event loop: the state is settled before it opens.
    QPointer<ZANGame> self(this);
    MsgBox(QStringLiteral("Your opponent resigned the match"), QStringLiteral("Alert"), 0);
    if (self)
        MainDraw2();
}

void ZANGame::takeFirstDealAsPlayer(int value, const char* data, int len)
{
    // Only a whole record is a deal, and only as many cards as a deal gives.
    if (len != kRecordSize || value < 0 || value > kMaxDealt)
        return;
    GameStateRecord dealer;
    std::memcpy(&dealer, data, kRecordSize);
    if (dealer.deckCount > 52)
        return;
    record.deckPosition = dealer.deckPosition;
    if (value > 0)
        std::memcpy(record.myHand, dealer.opponentHand, size_t(value));
    record.myCardCount = uint8_t(value);
    record.deckCount = dealer.deckCount;
    std::memcpy(record.deck, dealer.deck, sizeof record.deck);
    sortCards(record.myHand, record.myCardCount);
    MainDraw2();
    sendRecordToWatchers();
    SaveHand();
}

void ZANGame::Do_Receive_Kibbitzer(int fromUser, int msgId, int value, char* data, int len)
{
    logMessage(-msgId);
    if (msgId < 2 || msgId > 65)
        return;
    // Only the two players move; another watcher's message is no move. And
    // a watcher behind no chair of the game follows nothing.
    if (fromUser == 0 || (fromUser != playerIds[0] && fromUser != playerIds[1]))
        return;
    const int chair = ownChair();
    if (chair != 1 && chair != 2)
        return;
    const bool fromWatched = fromUser == playerIds[0];
    switch (msgId) {
    case MSG_SENDINGFIRSTDEAL:
        takeFirstDealAsWatcher(fromWatched, value, data, len);
        break;
    case MSG_UPDATE:
        if (value == chair) {
            takeWholeRecord(data, len);
            postOptionsText();
        }
        break;
    case MSG_ENDMOVE:
        if (fromWatched) {
            MainDraw2();
            if (record.turnPending && soundOn)
                SoundStart(soundHandles[4]);
        } else {
            replayOtherCard(value);
        }
        break;
    case MSG_NEWMATCH:
        if (value == 0 && !fromWatched) {
            record.myPhase = PHS_WAITING;
            record.opponentPhase = PHS_MATCHSTART;
        } else {
            record.myPhase = PHS_MATCHSTART;
            record.opponentPhase = PHS_WAITING;
        }
        break;
    case MSG_PLAYSOUND:
        if (fromWatched)
            PlayGameSound(value, false);
        break;
    case MSG_RESIGNMATCH: {
        const int target = getrealscore(SCORE_MATCH_TARGET);
        if (!fromWatched) {
            if (getrealscore(SCORE_OWN_MATCH) < target) {
                setrealscore(SCORE_OWN_MATCH, target);
                setrealscore(SCORE_OPPONENT_MATCH, 0);
            }
        } else if (getrealscore(SCORE_OPPONENT_MATCH) < target) {
            setrealscore(SCORE_OPPONENT_MATCH, target);
            setrealscore(SCORE_OWN_MATCH, 0);
        }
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
        record.optionFlags = uint32_t(value);
        postOptionsText();
        break;
    case MSG_CARDDRAWN: {
        int32_t& word = fromWatched ? record.myPhase : record.opponentPhase;
        if (word != PHS_CUTDONE)
            word = PHS_CUTSHOWN;
        (fromWatched ? record.myCutCard : record.opponentCutCard) = uint8_t(value & 0xFF);
        if (record.myCutCard != 0 && record.opponentCutCard != 0) {
            const int own = (record.myCutCard % 54 - 2) / 4;
            const int other = (record.opponentCutCard % 54 - 2) / 4;
            record.opponentIsDealer = (own < other || (own == other && chair == 1)) ? 0 : 1;
        }
        MainDraw2();
        break;
    }
    case MSG_CARDDRAWNCONTINUE:
        if (fromWatched) {
            record.myPhase = PHS_CUTDONE;
            if (record.opponentPhase == PHS_CUTDONE) {
                record.myPhase = record.opponentPhase = PHS_DISCARD;
                record.turnPending = 0;
                record.cribCount = 0;
                record.myButtons &= 0xF7;
            }
        } else {
            record.opponentPhase = PHS_CUTDONE;
            if (record.myPhase == PHS_CUTDONE) {
                record.myPhase = record.opponentPhase = PHS_DISCARD;
                record.turnPending = 1;
                record.cribCount = 0;
                record.myButtons |= 0x08;
            }
        }
        MainDraw2();
        break;
    case MSG_ADDTOCRIB:
        if (len < 2 || !data)
            return;
        if (fromWatched) {
            record.myPhase = PHS_DISCARDED;
            record.crib[2 * chair - 2] = uint8_t(data[0]);
            record.crib[2 * chair - 1] = uint8_t(data[1]);
        } else {
            record.opponentPhase = PHS_DISCARDED;
            record.crib[4 - 2 * chair] = uint8_t(data[0]);
            record.crib[5 - 2 * chair] = uint8_t(data[1]);
        }
        record.cribCount = record.cribCount != 0 ? 4 : 2;
        if (record.myPhase == PHS_DISCARDED && record.opponentPhase == PHS_DISCARDED)
            DoneCrib();
        MainDraw2();
        break;
    case MSG_CANTPLAY:
        if (fromWatched) {
            if (!record.myGo && !record.opponentGo && record.myCardCount > 0 && record.peggingCount < 31)
                appendLine(record.myPegLines, kPegLines, record.myPegLineCount, "    GO(No Points)");
            record.myGo = 1;
        } else {
            if (!record.opponentGo && !record.myGo && record.opponentCardCount > 0 && record.peggingCount < 31)
                appendLine(record.opponentPegLines, kPegLines, record.opponentPegLineCount, "    GO(No Points)");
            record.opponentGo = 1;
        }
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
        if (value >= 0 && value <= 52)
            record.deckCount = uint8_t(value);
        break;
    case MSG_SENDINGDEBUG:
        takeDebugBlock(fromUser, data, len);
        break;
    case MSG_UPDATEVIEWCARDS:
        if ((value & 0xFF) == ownChair()) {
            watchersSeeHands = (value & 0xFF00) == 0x100;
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
            if (value < 2 || value > 53)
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
        if (value < 0 || value > 8 || len < value)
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

void ZANGame::replayOtherCard(int value)
{
    // The other player's card, as the watched player's client takes it, but
    // nothing is sent, saved or timed: the watched player's next whole record
    // replaces what this replay makes.
    if (record.myPhase != PHS_PLAYWAIT)
        return;
    const int card = value & 0xFF;
    if (card != 0 && (card < 2 || card > 53))
        return;
    const int chair = ownChair();
    if (card != 0) {
        record.lastCardSeat = uint8_t(3 - chair);
        Cards_AddToTableCards(uint8_t(card), 1);
        record.peggingCount = uint8_t(record.peggingCount + CardMeld_CardPoints(uint8_t(card)));
        record.turnPending = 0;
        CalculateEarnedPoints(PLAYPHS_CARDPLAYED);
    }
    record.turnPending = 1;
    if (!Cards_IsGameOver()) {
        record.turnPending = 0;
        if (record.myCardCount > 0 && ownHandHasPlayableCard()) {
            std::memset(record.selected, 0, sizeof record.selected);
            record.myPhase = PHS_PLAY;
            record.opponentPhase = PHS_PLAYWAIT;
            record.turnPending = 1;
            record.lastCardSeat = uint8_t(chair);
        } else {
            if (!record.myGo && !record.opponentGo && record.myCardCount > 0 && record.peggingCount < 31)
                appendLine(record.myPegLines, kPegLines, record.myPegLineCount, "    GO(No Points)");
            record.myGo = 1;
            if (!record.opponentGo && record.peggingCount != 31) {
                // The watched player says go and waits.
            } else if (record.myCardCount == 0 && record.opponentCardCount == 0) {
                CalculateEarnedPoints(PLAYPHS_LASTCARD);
                record.peggingCount = 0;
                if (!Cards_IsGameOver()) {
                    record.myPhase = record.opponentPhase = PHS_SHOW;
                    record.myNextDealReady = record.opponentNextDealReady = 0;
                    record.reserved2478[0] = record.reserved2478[1] = 0;
                    CalculateAllShowCardPoints();
                }
            } else {
                record.myGo = record.opponentGo = 0;
                CalculateEarnedPoints(PLAYPHS_LASTCARD);
                if (!Cards_IsGameOver()) {
                    record.peggingStart = uint8_t(firstEmptyPileSlot(record.peggingPile, record.peggingStart));
                    record.peggingCount = 0;
                    if ((record.myCardCount > 0 && chair != record.lastCardSeat) || record.opponentCardCount == 0) {
                        std::memset(record.selected, 0, sizeof record.selected);
                        record.myPhase = PHS_PLAY;
                        record.opponentPhase = PHS_PLAYWAIT;
                        record.turnPending = 1;
                        record.lastCardSeat = uint8_t(chair);
                    } else {
                        record.turnPending = 0;
                        record.myPhase = PHS_PLAYWAIT;
                        record.opponentPhase = PHS_PLAY;
                    }
                }
            }
        }
    }
    MainDraw2();
    if (record.turnPending && soundOn)
        SoundStart(soundHandles[4]);
}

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
    takeScoreBytes();
    MainDraw2();
}

void ZANGame::takeFirstDealAsWatcher(bool watchedDealt, int value, const char* data, int len)
{
    if (len != kRecordSize || value < 0 || value > kMaxDealt)
        return;
    GameStateRecord copy;
    std::memcpy(&copy, data, kRecordSize);
    if (copy.deckCount > 52)
        return;
    if (watchedDealt) {
        std::memcpy(record.myHand, copy.myHand, size_t(value));
        std::memcpy(record.opponentHand, copy.opponentHand, size_t(value));
        record.opponentIsDealer = 0;
    } else {
        std::memcpy(record.myHand, copy.opponentHand, size_t(value));
        std::memcpy(record.opponentHand, copy.myHand, size_t(value));
        record.opponentIsDealer = 1;
    }
    record.myCardCount = record.opponentCardCount = uint8_t(value);
    record.deckCount = copy.deckCount;
    std::memcpy(record.deck, copy.deck, sizeof record.deck);
    sortCards(record.myHand, record.myCardCount);
    MainDraw2();
}
