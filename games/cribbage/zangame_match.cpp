// Matches on the site's server: the query when both players are seated, the
// restore question, the restore of a saved record (mirrored when the
// opponent saved it), the save after each move, and the score and result
// reports. Watchers never save, query or report.

#include "zangame.h"

#include <QPointer>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The answer buffer of a match query.
constexpr int kQueryIds = 100;
// Nicks are formatted from buffers of this size.
constexpr int kNickBuffer = 64;
// The cards of a hand as it is dealt.
constexpr int kDealtCards = 6;

// A nick for a text the server reads: names are UTF-8 in the game, the
// wire's text is Latin-1.
QByteArray wireNick(const char* nick)
{
    return QString::fromUtf8(nick ? nick : "").toLatin1().left(kNickBuffer - 1);
}

// Whether a saved record's saver is the member of ownNick. Saves made before
// names were UTF-8 in the game hold the nick in the wire's Latin-1; they are
// still the member's own.
bool savedBy(const char* saverNick, const char* ownNick)
{
    char stored[sizeof GameStateRecord::saverNick];
    qstrncpy(stored, ownNick ? ownNick : "", sizeof stored);
    if (std::strcmp(saverNick, stored) == 0)
        return true;
    char older[sizeof GameStateRecord::saverNick];
    qstrncpy(older, QString::fromLatin1(saverNick).toUtf8().constData(), sizeof older);
    return std::strcmp(older, stored) == 0;
}

} // namespace

int ZANGame::participants(int* ids) const
{
    ids[0] = std::min(playerIds[0], playerIds[1]);
    ids[1] = std::max(playerIds[0], playerIds[1]);
    ids[2] = matchTableTag;
    return 2 + multiTable;
}

void ZANGame::optionBoardReset()
{
    record.myPhase = PHS_OPTIONS;
    record.opponentPhase = PHS_OPTIONSWAIT;
    AskNumVal2();
    MainDraw2();
    if (soundOn)
        SoundStart(soundHandle(SOUND_OPTIONS));
}

// ------------------------------------------------------------- the query

void ZANGame::OnMatchQuery(int, int count, int* ids)
{
    if (ownSeat != 1)
        return;
    // The opponent resigned while the site was asked: the match the answer
    // is about is decided, and nothing opens over it.
    if (record.matchOver)
        return;
    const int lo = std::min(playerIds[0], playerIds[1]);
    const int hi = std::max(playerIds[0], playerIds[1]);
    // Never more than the buffer holds, whatever the answer says it has.
    int answer[kQueryIds];
    const int n = (count > 0 && ids) ? std::min(count, kQueryIds) : 0;
    if (n > 0)
        std::memcpy(answer, ids, sizeof(int) * size_t(n));

    bool found = false;
    if (count == 2 || multiTable == 0) {
        for (int i = 0; i + 1 < n && !found; i += 2)
            found = answer[i] == lo && answer[i + 1] == hi;
    } else {
        for (int i = 0; i + 2 < n && !found; i += 3)
            found = answer[i] == lo && answer[i + 1] == hi && answer[i + 2] == matchTableTag;
    }
    if (!found) {
        optionBoardReset();
        record.matchSaveStarted = 0;
        return;
    }

    record.myPhase = PHS_MATCHSTART;
    const QString opponent = QString::fromUtf8(playerNames[1] ? playerNames[1] : "").left(kNickBuffer - 1);
    QPointer<ZANGame> self(this);
    const bool yes = MsgBox3(QStringLiteral("Do you want to restore it?"), QStringLiteral("Previous Game Found with ") + opponent);
    if (!self || record.matchOver)
        return;
    int list[3];
    const int listCount = participants(list);
    if (yes) {
        if (record.restorable && ownSeat == 1)
            MatchRestore(listCount, list);
        record.matchSaveStarted = 1;
        return;
    }
    Do_SendGameMsg(MSG_MATCHCANCEL, 0, nullptr, 0);
    MatchCancel(listCount, list);
    optionBoardReset();
    record.matchSaveStarted = 0;
}

// ------------------------------------------------------------ the restore

void ZANGame::OnMatchRestore(int, int*, int, int, int length, char* data)
{
    // A match decided while its restore was on its way (a resignation)
    // stays decided: neither the kept match nor a fresh one opens over it.
    // The resignation was of the kept match: the other side may have taken
    // it up before the resignation reached it, and both hold the result on
    // its scores.
    if (record.matchOver) {
        if (resigned != Resigned::None && length == kRecordSize && data) {
            GameStateRecord kept;
            std::memcpy(&kept, data, kRecordSize);
            if (recordIsSound(kept) && !kept.matchOver)
                settleResignationOnKeptMatch(kept, savedBy(kept.saverNick, ownNick));
        }
        return;
    }
    int list[3];
    const int listCount = participants(list);
    // No saved match: the match opens fresh, and chair 1 tells the server.
    const auto noSavedMatch = [&] {
        record.matchSaveStarted = 0;
        if (ownSeat != 1)
            return;
        MatchCancel(listCount, list);
        optionBoardReset();
    };
    if (length <= 0 || !data) {
        noSavedMatch();
        return;
    }
    // Only a whole record of ours is a saved match. Anything else is not
    // answered with a cancellation: the server keeps what it has.
    GameStateRecord saved;
    bool sound = length == kRecordSize;
    if (sound) {
        std::memcpy(&saved, data, kRecordSize);
        sound = recordIsSound(saved);
    }
    if (!sound) {
        record.matchSaveStarted = 0;
        if (ownSeat == 1)
            optionBoardReset();
        return;
    }
    // A decided match is over, whatever the server kept of it: it is no
    // saved match, and is dropped as a declined one is.
    if (saved.matchOver) {
        noSavedMatch();
        return;
    }
    terminateTexts(saved);
    restoredRecord = saved;
    record = saved;

    if (savedBy(saved.saverNick, ownNick)) {
        takeScoreBytes();
        UpdateScreen();
    } else {
        mirrorSavedRecord(saved);
        const bool discarding = saved.myPhase == PHS_DISCARD || saved.myPhase == PHS_DISCARDED;
        if (record.myCardCount == 4 && discarding)
            record.myPhase = PHS_DISCARDED;
        else if (record.myCardCount == 6 && discarding)
            record.myPhase = PHS_DISCARD;
    }
    // A new match at its option board: the side that does not deal it saves
    // as the dealer's word reaches it, waiting for the options beside the
    // other side's phase of the last show. Taken up by the other side, that
    // phase would leave it at a show that deals nothing while this one
    // waits: it sets the options, as after the live new deal.
    if (record.opponentPhase == PHS_OPTIONSWAIT && record.myPhase != PHS_OPTIONS)
        optionBoardReset();
    // A new deal kept as the non-dealer began it, before its hand came (the
    // dealer left before the word that deals reached it): neither side holds
    // a card of it. The dealer deals it now, as that word would have had it,
    // and saves the deal; the other side waits for its hand, holding none of
    // the last deal's cards.
    const bool dealOwed = saved.myPhase == PHS_DISCARD && saved.opponentIsDealer == 1
                          && saved.myCardCount != kDealtCards;
    if (dealOwed && record.opponentIsDealer == 0) {
        dealNextDeal();
        saveOwnView();
    } else if (dealOwed) {
        record.myPhase = record.opponentPhase = PHS_DISCARD;
        record.myCardCount = record.opponentCardCount = 0;
    } else if (record.myPhase == PHS_DISCARD && record.myCardCount == kDealtCards) {
        // A side in the discard with its six cards gives its pair next,
        // whoever saved the deal: its crib button up and the move its, as
        // the live deal leaves it. The non-dealer's own save of a new deal
        // is made as its hand comes, before the dealer's word opens the
        // discard, and holds neither.
        record.turnPending = 1;
        openDiscardStep();
    }

    const int n = std::min(int(record.myCardCount), 8);
    int playable = 0;
    for (int i = 0; i < n; ++i) {
        if (CardMeld_CardPoints(record.myHand[i]) + record.peggingCount < 32)
            ++playable;
    }
    Cards_Sort(n, record.myHand);
    if (record.turnPending == 0) {
        record.myButtons = 0;
        Do_SendGameMsg(MSG_BUTTONS, 0, nullptr, 0);
    }
    // Both chairs' watchers hold the record from before the restore: each
    // chair sends them the restored one. The other chair's first move after
    // its own restore (a go, said at once) may reach them before it and be
    // hidden by it: this side's next answer in the play goes to them whole
    // too.
    if (watchersOwnChair > 0 && isSeated()) {
        sendRecordToWatchers(2);
        recordOwedToWatchers = true;
    }
    MainDraw2();
    AddChat(QString::fromLatin1(CribbageServer), QStringLiteral("Your match has automatically been restored."), QString(), 0,
            false, false, false);
    record.matchSaveStarted = 1;
    AddChat(QStringLiteral("Cribbage Watcher"), optionsText(true), QString(), 0, false, false, false);
    if (playable == 0 && record.turnPending != 0 && record.myPhase == PHS_PLAY) {
        // On move in the play with no card that fits: the save was made
        // right after the other side's card, and this side's answer is its
        // go - the go of the play, which leaves it waiting for the other's
        // card (or closes the run or the play). Left on move, it would refuse
        // that card, and neither side could move. Outside the play there is
        // no go to say.
        sayGo();
        endAnswerInPlay();
    } else {
        // A restore that lands on the own move times it.
        startMoveTimerIfOnMove();
    }
    ReportCurrentScore();
}

void ZANGame::settleResignationOnKeptMatch(const GameStateRecord& saved, bool ownSave)
{
    takeScoreBytes(saved, ownSave);
    record.pointsToWin = saved.pointsToWin;
    // The same resignation, now found on the kept match's scores.
    resignationDecides(resigned);
    MainDraw2();
    keepWatchersOnTheDecision();
}

void ZANGame::mirrorSavedRecord(const GameStateRecord& s)
{
    GameStateRecord& r = record;
    r.myPhase = s.opponentPhase;
    r.opponentPhase = s.myPhase;
    r.turnPending = uint8_t(s.turnPending ^ 1);
    r.myButtons = s.opponentButtons;
    r.opponentButtons = s.myButtons;
    std::memcpy(r.myHand, s.opponentHand, 6);
    std::memcpy(r.opponentHand, s.myHand, 6);
    std::memcpy(r.myShowHand, s.opponentShowHand, 6);
    std::memcpy(r.opponentShowHand, s.myShowHand, 6);
    std::memcpy(r.pileByOwn, s.pileByOpponent, sizeof r.pileByOwn);
    std::memcpy(r.pileByOpponent, s.pileByOwn, sizeof r.pileByOpponent);
    r.myCardCount = s.opponentCardCount;
    r.opponentCardCount = s.myCardCount;
    r.myShowCount = s.opponentShowCount;
    r.opponentShowCount = s.myShowCount;
    takeScoreBytes(s, false);
    r.opponentIsDealer = uint8_t(1 - s.opponentIsDealer);
    std::memcpy(r.myPegLines, s.opponentPegLines, sizeof r.myPegLines);
    std::memcpy(r.opponentPegLines, s.myPegLines, sizeof r.opponentPegLines);
    r.myPegLineCount = s.opponentPegLineCount;
    r.opponentPegLineCount = s.myPegLineCount;
    r.myGo = s.opponentGo;
    r.opponentGo = s.myGo;
    r.myNextDealReady = s.opponentNextDealReady;
    r.opponentNextDealReady = s.myNextDealReady;
    // The show's lists of the two sides, the cut cards and the back-peg
    // marks are sides' too; the crib and the last card's seat are by chair.
    std::memcpy(r.showLinesA, s.showLinesB, sizeof r.showLinesA);
    std::memcpy(r.showLinesB, s.showLinesA, sizeof r.showLinesB);
    r.showLineCountA = s.showLineCountB;
    r.showLineCountB = s.showLineCountA;
    r.myCutCard = s.opponentCutCard;
    r.opponentCutCard = s.myCutCard;
    r.ownBackPegSet = s.otherBackPegSet;
    r.otherBackPegSet = s.ownBackPegSet;
    // The own pair is what the crib holds beside the saver's pair (the show
    // sorts the crib, so its slots no longer tell the chairs).
    r.myCribPair[0] = r.myCribPair[1] = kNoCard;
    int j = 0;
    for (int i = 0; i < 4 && j < 2; ++i) {
        const uint8_t c = s.crib[i];
        if (c == kNoCard || c == s.myCribPair[0] || c == s.myCribPair[1])
            continue;
        r.myCribPair[j++] = c;
    }
    std::memset(r.saverNick, 0, sizeof r.saverNick);
    qstrncpy(r.saverNick, ownNick ? ownNick : "", sizeof r.saverNick);
    std::memset(r.selected, 0, sizeof r.selected);
}

// --------------------------------------------------------------- saving

void ZANGame::Do_MatchSave()
{
    matchDecidedUnsaved = false;
    if (!record.restorable || ownSeat <= 0)
        return;
    // A match is two players: before both are known there is none to save.
    if (playerIds[0] == 0 || playerIds[1] == 0)
        return;
    int list[3];
    const int count = participants(list);
    const short value = short(getrealscore(SCORE_MATCH_TARGET) & 0xFFFF);
    if (!record.matchSaveStarted) {
        msgLogIndex = 0;
        if (ownSeat == 1)
            MatchStart(count, list, value);
        record.matchSaveStarted = 1;
    }
    std::memset(record.saverNick, 0, sizeof record.saverNick);
    qstrncpy(record.saverNick, ownNick ? ownNick : "", sizeof record.saverNick);
    refreshScoreBytes();
    MatchSave(count, list, value, kRecordSize, reinterpret_cast<const char*>(&record));
    // The record of a decided match is saved like every other, so the
    // server holds the final state; then it is dropped as a declined match
    // is: a server that keeps the last save would otherwise offer the
    // finished match when the two meet again.
    if (record.matchOver)
        MatchCancel(count, list);
}

void ZANGame::saveDecidedMatch()
{
    if (!matchDecidedUnsaved)
        return;
    saveOwnView();
}

void ZANGame::saveOwnView()
{
    // The record names its saver also where the table keeps no matches:
    // watchers get it whole.
    qstrncpy(record.saverNick, ownNick ? ownNick : "", sizeof record.saverNick);
    Do_MatchSave();
}

void ZANGame::Do_MatchFinish()
{
    if (ownSeat <= 0 || !record.restorable)
        return;
    int list[3];
    const int count = participants(list);
    const bool ownFirst = getrealscore(SCORE_OWN_MATCH) >= getrealscore(SCORE_OPPONENT_MATCH);
    short places[3] = {0, 0, 0};
    for (int i = 0; i < 2; ++i) {
        const bool own = list[i] == playerIds[0];
        places[i] = short(own == ownFirst ? 1 : 2);
    }
    MatchComplete(2, list, places);
    MatchFinished(count, list, places, short(getrealscore(SCORE_MATCH_TARGET) & 0xFFFF));
}

// ------------------------------------------------------------- reports

int ZANGame::resultLeaderSlot() const
{
    return getrealscore(SCORE_OWN_MATCH) > getrealscore(SCORE_OPPONENT_MATCH) ? 0 : 1;
}

void ZANGame::ReportFinalResults(int final)
{
    if (ownSeat <= 0 || !playerNames[0] || !playerNames[1])
        return;
    const int a = getrealscore(SCORE_OWN_MATCH);
    const int b = getrealscore(SCORE_OPPONENT_MATCH);
    const int high = std::max(a, b);
    const int low = std::min(a, b);
    const int leader = resultLeaderSlot();
    const QByteArray first = wireNick(playerNames[leader]);
    const QByteArray second = wireNick(playerNames[1 - leader]);
    char text[256];
    if (high >= getrealscore(SCORE_MATCH_TARGET)) {
        if (final != 1)
            return;
        std::snprintf(text, sizeof text, "Game Finished: %s {%d} over %s {%d}", first.constData(), high,
                      second.constData(), low);
    } else {
        if (record.matchOver)
            return;
        std::snprintf(text, sizeof text, "Game Incomplete: %s {%d} vs %s {%d}", first.constData(), high,
                      second.constData(), low);
    }
    ReportResult(text);
}

void ZANGame::ReportCurrentScore()
{
    // A report names both players: with a name unknown there is none.
    if (ownSeat <= 0 || !playerNames[0] || !playerNames[1])
        return;
    const QByteArray own = wireNick(playerNames[0]);
    const QByteArray other = wireNick(playerNames[1]);
    const int width = std::max(own.size(), other.size());
    char text[512];
    std::snprintf(text, sizeof text,
                  "Point Length = %d\n%-*s:   Points: %d   Score: %d\n%-*s:   Points: %d   Score: %d",
                  int(record.pointsToWin), width, own.constData(), getrealscore(SCORE_OWN),
                  getrealscore(SCORE_OWN_MATCH), width, other.constData(), getrealscore(SCORE_OPPONENT),
                  getrealscore(SCORE_OPPONENT_MATCH));
    ReportScore(text);
}
