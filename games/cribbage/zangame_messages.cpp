// Game messages: sending rules, the message log ring, the checks every
// incoming message passes, and the handlers of the deal and of whole records.

#include "zangame.h"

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

void ZANGame::SendPlayerState(int, int, int)
{
    if (ownSeat >= 0) {
        Do_SendGameMsg2(playerIds[1], MSG_DEBUGREQUEST, 0, nullptr, 0);
    } else {
        Do_SendGameMsg2(playerIds[0], MSG_DEBUGREQUEST, 0, nullptr, 0);
        Do_SendGameMsg2(playerIds[1], MSG_DEBUGREQUEST, 0, nullptr, 0);
    }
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
    if (ownSeat > 0)
        Do_Receive_Player(fromUser, msgId, value, data, len);
    else
        Do_Receive_Kibbitzer(fromUser, msgId, value, data, len);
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
        record.myButtons |= 0x08;
        Do_SendGameMsg(MSG_BUTTONS, record.myButtons, nullptr, 0);
        MainDraw2();
        break;
    case MSG_DOINGOPTIONS:
        record.myPhase = PHS_OPTIONS;
        record.opponentPhase = PHS_OPTIONSWAIT;
        break;
    default:
        // The other moves of the play are handled with the phase machine.
        break;
    }
    Q_UNUSED(fromUser)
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
    const bool fromWatched = fromUser == playerIds[0];
    switch (msgId) {
    case MSG_SENDINGFIRSTDEAL:
        takeFirstDealAsWatcher(fromWatched, value, data, len);
        break;
    case MSG_UPDATE:
        if (value == ownChair())
            takeWholeRecord(data, len);
        break;
    case MSG_DECKCOUNT:
        if (value >= 0 && value <= 52)
            record.deckCount = uint8_t(value);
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
