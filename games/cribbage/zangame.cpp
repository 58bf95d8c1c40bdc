// The game object: construction, the role, players and watchers coming and
// going, the end of a game, the score slots and the phase stack.

#include "zangame.h"

#include "zan_settings.h"

#include <QtGlobal>

#include <cstdlib>
#include <cstring>

const char* const ZANGame::BotNames[4] = {"Bot*Wizard", "Bot*Magician", "Bot*Jouster", "Bot*Champion"};
const char* const ZANGame::CribbageServer = "Server*Cribbage";

namespace {

// Returns memory from malloc, so whoever holds the copy must release it with free, as replaceText
// and the destructor do. Null is copied as an empty string, so a filled slot is never null.
char* copyText(const char* text)
{
    if (!text)
        text = "";
    const size_t n = std::strlen(text);
    char* copy = static_cast<char*>(std::malloc(n + 1));
    std::memcpy(copy, text, n + 1);
    return copy;
}

// The old text is freed before the new one is copied, so text must not point into the slot's own
// buffer. A slot that is still null is fine, since free ignores null.
void replaceText(char*& slot, const char* text)
{
    std::free(slot);
    slot = copyText(text);
}

// The pictures the table draws, by their transparent colours.
struct PictureGroup
{
    PicKey transparent;
    std::initializer_list<int> ids;
};

// loadPictures walks this table and loads each id with its group's key, so moving an id to another
// group changes which colour is taken as transparent.
const PictureGroup kPictureGroups[] = {
    {KEY_NONE,
     {PIC_TABLE, PIC_POINTS_PANEL, PIC_SHOW_PANEL, PIC_ARROW_DOWN, PIC_ARROW_UP, PIC_CUT_CARDS, PIC_CONTINUE,
      PIC_NEXT_DEAL, PIC_NEXT_GAME, PIC_NEW_MATCH, PIC_OPTIONS, PIC_RESIGN, PIC_HAND_HISTORY}},
    {KEY_BOARD, {PIC_BOARD}},
    {KEY_PEG, {PIC_PEG_RED, PIC_PEG_GREEN}},
    {KEY_LIGHT,
     {PIC_TIMEOUT_ANSWERS, PIC_WAIT_ON, PIC_TO_CRIB, PIC_TURN_MARKER, PIC_SMALL_BACK, PIC_CARD_BACK}},
    {KEY_WHITE, {PIC_RADIO_ON, PIC_RADIO_OFF, PIC_DIMMED}},
    {KEY_ICON, {PIC_WATCHERS_BLIND, PIC_WATCHERS_SEE, PIC_SOUND_OFF, PIC_SOUND_ON, PIC_CHECK_CLEAR, PIC_CHECK_TICKED}},
    {KEY_DARK, {PIC_START_GAME, PIC_VERSION_LABEL}},
    {KEY_BADGE, {PIC_BADGE_HIDDEN, PIC_BADGE_SHOWN}},
    {KEY_PLATE, {PIC_PLATE_RED, PIC_PLATE_GREEN, PIC_MATCH_BOX_RED, PIC_MATCH_BOX_GREEN}},
};

} // namespace

ZANGame* CreateNewGame(char* gameParameters)
{
    return new ZANGame(gameParameters);
}

int CreateNewLobby(QString, QString)
{
    return 2;
}

ZANGame::ZANGame(const char* gameParameters, GameHost* gameHost)
    : record()
{
    // Registers the compiled-in Qt resource by hand, which Qt needs when resources are linked from
    // a static library. It stands ahead of loadPictures for that reason.
    Q_INIT_RESOURCE(cribbage_pictures);
    if (gameHost)
        setHost(gameHost);
    gameSettings = std::make_unique<ZANSettings>();
    matchQuerySent = false;

    loadPictures();

    // The handles are indexed by id minus SOUND_OPTIONS: the loop fills slots 0 to 4 with ids 4000
    // to 4004, and the opening sound, 4005, takes slot 5 here.
    soundHandles[SOUND_OPENING - SOUND_OPTIONS] = LoadSound(SOUND_OPENING);
    for (int id = SOUND_OPTIONS; id <= SOUND_TURN; ++id)
        soundHandles[id - SOUND_OPTIONS] = LoadSound(id);
    SoundStart(soundHandle(SOUND_OPENING));

    ownNick = nullptr;
    msgLogIndex = 0;
    savedHandCount = -1;

    // A slot holds its value XORed with the key, so a slot equal to the key reads as 0. The key
    // must not change afterwards unless the slots are rewritten, or every score would read
    // differently.
    scoreKey = rng.randInt();
    for (int32_t& slot : maskedScores)
        slot = int32_t(scoreKey);

    record.optionFlags = OPT_REGULAR;
    multiTable = 0;
    if (gameParameters) {
        // The parameters are looked for as substrings, so their order and separators do not
        // matter, and an absent one leaves its option off.
        record.restorable = std::strstr(gameParameters, "rst") ? 1 : 0;
        if (std::strstr(gameParameters, "stk"))
            record.optionFlags = OPT_REGULAR | OPT_STAKES;
        multiTable = std::strstr(gameParameters, "MULTITABLEON") ? 1 : 0;
    }

    phaseDepth = 0;
    playersSeen = 0;
    playerIds[0] = playerIds[1] = 0;

    // Reads through gameSettings, so it must come after that object is made.
    Options_Read();
}

ZANGame::~ZANGame()
{
    // A tick after this point would reach a game that is gone.
    StartTimer(TIMER_REDRAW, 0);
    StartTimer(TIMER_MOVE, 0);
    // These texts come from copyText, hence free and not delete; slots that were never filled are
    // null and are ignored.
    std::free(ownNick);
    std::free(playerNames[0]);
    std::free(playerNames[1]);
}

void ZANGame::loadPictures()
{
    for (const PictureGroup& group : kPictureGroups) {
        for (int id : group.ids)
            pictures.insert(id, LoadPic(id, group.transparent));
    }
    // The spares go in after the groups, and QHash::insert replaces an existing entry, so an id in
    // both lists ends up with the spare's picture.
    for (const SparePicture& spare : kSparePictures)
        pictures.insert(spare.id, LoadPic(spare.id, spare.key));
    for (int c = 0; c < kCardPictures; ++c)
        cardPics[c] = LoadPic(PIC_CARD_FACES + c, KEY_CARD);
}

// ------------------------------------------------------------ score slots

int ZANGame::getrealscore(int slot) const
{
    // Valid slots are 0 to 6. Any other index reads as 0 here and is ignored by setrealscore, so
    // incrementrealscore on one has no effect.
    if (slot < 0 || slot > 6)
        return 0;
    return int(uint32_t(maskedScores[slot]) ^ scoreKey);
}

void ZANGame::setrealscore(int slot, int value)
{
    if (slot < 0 || slot > 6)
        return;
    maskedScores[slot] = int32_t(uint32_t(value) ^ scoreKey);
}

void ZANGame::incrementrealscore(int slot, int delta)
{
    setrealscore(slot, getrealscore(slot) + delta);
}

// Unmasks the slots into the byte order takeScoreBytes reads back: own before opponent, although
// the slot numbers put the opponent first. A byte keeps only the low eight bits, so a value must
// lie in 0 to 255 to survive the round trip.
void ZANGame::refreshScoreBytes()
{
    record.matchTargetByte = uint8_t(getrealscore(SCORE_MATCH_TARGET));
    record.scoreBytes[0] = uint8_t(getrealscore(SCORE_OWN));
    record.scoreBytes[1] = uint8_t(getrealscore(SCORE_OPPONENT));
    record.scoreBytes[2] = uint8_t(getrealscore(SCORE_OWN_BACK));
    record.scoreBytes[3] = uint8_t(getrealscore(SCORE_OPPONENT_BACK));
    record.scoreBytes[4] = uint8_t(getrealscore(SCORE_OWN_MATCH));
    record.scoreBytes[5] = uint8_t(getrealscore(SCORE_OPPONENT_MATCH));
}

void ZANGame::takeScoreBytes(const GameStateRecord& saved, bool ownSave)
{
    // The saver's plain bytes: own and other game points, own and other
    // back pegs, own and other match points.
    const uint8_t* b = saved.scoreBytes;
    // Each pair starts with the saver's side. If the opponent saved at 90 to 75, the bytes are 90,
    // 75; ownSave is false, own becomes 1, and this side gets 75 while the opponent gets 90.
    const int own = ownSave ? 0 : 1;
    const int other = 1 - own;
    setrealscore(SCORE_OPPONENT, b[other]);
    setrealscore(SCORE_OPPONENT_BACK, b[2 + other]);
    setrealscore(SCORE_OWN, b[own]);
    setrealscore(SCORE_OWN_BACK, b[2 + own]);
    setrealscore(SCORE_OPPONENT_MATCH, b[4 + other]);
    setrealscore(SCORE_OWN_MATCH, b[4 + own]);
    setrealscore(SCORE_MATCH_TARGET, saved.matchTargetByte);
}

// ------------------------------------------------------------ phase stack

void ZANGame::pushGamePhase(GmPhs phase)
{
    // A push dropped here leaves no trace, so the pop meant for it would take the entry below
    // instead.
    if (phaseDepth < 0 || phaseDepth >= kPhaseStackDepth)
        return;
    phaseStack[phaseDepth++] = phase;
}

GmPhs ZANGame::popGamePhase()
{
    if (phaseDepth <= 0 || phaseDepth > kPhaseStackDepth)
        return PHS_NONE;
    return phaseStack[--phaseDepth];
}

// --------------------------------------------------------------- the role

int ZANGame::slotOfChair(int seat) const
{
    // Compares parity, so it works for a watcher's negative seat too. With ownSeat -1, chair 1
    // gives (1 + 1 + 2) % 2 = 0, the watched slot, and chair 2 gives 5 % 2 = 1, the other.
    return (seat - ownSeat + 2) % 2 == 0 ? 0 : 1;
}

void ZANGame::InitializeGame(int userId, char* nick, int seat, int, int table)
{
    watchersOwnChair = 0;
    watchersOtherChair = 0;
    matchTableTag = -std::abs(table);
    record.pointsToWin = kLongGame;
    setrealscore(SCORE_MATCH_TARGET, 1);
    record.optionFlags = (record.optionFlags | OPT_SKUNK) & ~uint32_t(OPT_DOUBLESKUNK);
    record.matchSaveStarted = 0;

    SetBackgroundColor(0x7DC0D7);
    SetTableScrollColor(0x7DC0D7, 0);
    SetGameSize(733, 472);
    SetGameViewSize(733, 470, false);

    // Set before Do_Initialize runs, because that method tests ownSeat to decide whether to send a
    // message before it assigns the seat itself.
    ownUserId = userId;
    ownSeat = seat;
    if (seat > 0)
        playerIds[0] = userId;
    replaceText(ownNick, nick);
    std::free(playerNames[0]);
    std::free(playerNames[1]);
    // A null name is how Do_UserEnter recognises the first arrival in a slot, so the pointers are
    // cleared as well as freed.
    playerNames[0] = playerNames[1] = nullptr;

    Do_Initialize(0, nick, seat);
}

// Brings the record back to an empty table: no cards, no lines, no scores, no phase, timer
// stopped. Points to win, the match target and the option flags other than the move timer are left
// as InitializeGame set them.
void ZANGame::Do_Initialize(int, const char* nick, int seat)
{
    record.deckPosition = 0;
    std::memset(record.peggingPile, kNoCard, sizeof record.peggingPile);
    std::memset(record.crib, kNoCard, sizeof record.crib);
    record.cribCount = 0;
    record.starterCard = 0;
    record.peggingCount = 0;
    record.reserved57 = 0;
    record.ownBackPegSet = record.otherBackPegSet = 0;
    // A zero first character is enough to make a line an empty string; the rest of its bytes stay
    // as they were.
    for (int i = 0; i < kPegLines; ++i)
        record.myPegLines[i][0] = record.opponentPegLines[i][0] = 0;
    for (int i = 0; i < kShowLines; ++i)
        record.showLinesA[i][0] = record.showLinesB[i][0] = record.showLinesC[i][0] = 0;
    record.matchOver = record.gameOver = 0;
    record.myCutCard = record.opponentCutCard = 0;
    record.myPegLineCount = record.opponentPegLineCount = 0;
    record.showLineCountA = record.showLineCountB = record.showLineCountC = 0;
    record.myButtons = 0;

    playOptionsShown = false;
    if (ownSeat > 0)
        Do_SendGameMsg(MSG_BUTTONS, 0, nullptr, 0);

    std::memset(record.selected, 0, sizeof record.selected);
    record.selectedCount = 0;
    record.extraButtonShown = 0;
    record.reserved52 = 0;
    record.myCardCount = 0;
    record.myShowCount = record.opponentShowCount = record.opponentCardCount = 0;
    std::memset(record.myHand, kNoCard, 6);
    std::memset(record.myShowHand, kNoCard, 6);
    std::memset(record.opponentHand, kNoCard, 6);
    std::memset(record.opponentShowHand, kNoCard, 6);
    std::memset(record.pileByOwn, 0, sizeof record.pileByOwn);
    std::memset(record.pileByOpponent, 0, sizeof record.pileByOpponent);
    // Works for players and watchers alike: seats 1 and -1 give 0, so the own side deals, while
    // seats 2 and -2 give 1.
    record.opponentIsDealer = std::abs(seat) != 1 ? 1 : 0;
    record.turnPending = 0;
    record.deckCount = kDeckSize;

    StartTimer(TIMER_MOVE, 0);
    // Stops at slot 5 on purpose: slot 6 is the match target, which InitializeGame has just set to
    // 1 and which must survive.
    for (int slot = 0; slot <= 5; ++slot)
        setrealscore(slot, 0);

    std::memset(record.saverNick, 0, sizeof record.saverNick);
    // qstrncpy cuts a long nick to the field and still ends it with a zero; a null nick leaves the
    // field blank from the memset.
    if (nick)
        qstrncpy(record.saverNick, nick, sizeof record.saverNick);

    ownSeat = seat;
    record.myPhase = PHS_NONE;

    SetBackgroundColor(0x7DC0D7);
    SetForegroundColor(0xFFFFFF);
    SetFont(QStringLiteral("Tahoma"), 10, true, false, false);
    MainDraw2();

    record.optionFlags &= ~uint32_t(OPT_MOVETIMER);
    record.moveTimerMinutes = 0;
}

// -------------------------------------------------- players and watchers

void ZANGame::UserEnter(int userId, char* nick, int seat)
{
    Do_UserEnter(userId, nick, seat);
}

// Handles both kinds of arrival: seats from 1 up are players, anything lower is a watcher behind
// chair -seat. It can run again for a player already known, so counting, the match query and the
// phase changes are each guarded against a repeat.
void ZANGame::Do_UserEnter(int userId, const char* nick, int seat)
{
    if (seat >= 1) {
        watcherIds.remove(userId);
        const int p = slotOfChair(seat);
        playerIds[p] = userId;
        // Only a slot without a name raises playersSeen. A repeated arrival merely refreshes the
        // name if it differs, so one player is not counted twice.
        if (!playerNames[p]) {
            ++playersSeen;
            playerNames[p] = copyText(nick);
        } else if (std::strcmp(playerNames[p], nick ? nick : "") != 0) {
            replaceText(playerNames[p], nick);
        }
        if (playerIcons[p].isNull())
            playerIcons[p] = GetPlayerIcon(userId);

        // Chair 1 takes the lead once both players are counted: it asks the server for a kept
        // match if the table is restorable, otherwise it opens the option board. matchQuerySent
        // keeps a repeated arrival from asking again, and any phase other than PHS_NONE skips the
        // whole step.
        if (ownSeat == 1 && playersSeen == 2) {
            Do_SendGameMsg(MSG_UPDATEVIEWCARDS, viewCardsValue(), nullptr, 0);
            if (record.myPhase == PHS_NONE) {
                if (record.restorable) {
                    if (!matchQuerySent)
                        MatchQuery(ownUserId);
                    matchQuerySent = true;
                } else {
                    optionBoardReset();
                }
            }
            return;
        }
        if (ownSeat == 2 && seat == 1) {
            // Only the first arrival waits for the opponent's options: the
            // room tells an arrival again (the opponent's visibility
            // toggled, his Start announced again), and a match under way
            // goes on, as it does at chair 1.
            if (record.myPhase == PHS_NONE)
                record.myPhase = PHS_OPTIONSWAIT;
            Do_SendGameMsg(MSG_UPDATEVIEWCARDS, viewCardsValue(), nullptr, 0);
            return;
        }
        // A watcher sets its starting phases when the player in the chair it does not watch
        // arrives. Chair 1 is the one to start, so the side in that chair gets PHS_WATCHSTART and
        // the other PHS_WAITING. Phases already set are left alone.
        if (ownSeat < 1 && p == 1) {
            if (record.myPhase == PHS_NONE) {
                if (ownChair() == 1) {
                    record.myPhase = PHS_WATCHSTART;
                    record.opponentPhase = PHS_WAITING;
                    record.turnPending = 1;
                } else {
                    record.myPhase = PHS_WAITING;
                    record.opponentPhase = PHS_WATCHSTART;
                    record.turnPending = 0;
                }
            }
            MainDraw2();
        }
        return;
    }

    // A watcher behind chair -seat.
    const int watched = -seat;
    // The local member is counted behind the chair below but kept out of the set, which holds
    // other members only.
    if (userId != ownUserId)
        watcherIds.insert(userId);
    if (ownSeat > 0) {
        if (watched == ownSeat) {
            ++watchersOwnChair;
            // The newcomer has missed everything so far, so the seated player he watches sends him
            // the record as it stands, then announces whether watchers may see the hand.
            sendRecordToArrival(userId);
            Do_SendGameMsg(MSG_UPDATEVIEWCARDS, viewCardsValue(), nullptr, 0);
        } else {
            ++watchersOtherChair;
        }
    } else if (watched == ownChair()) {
        ++watchersOwnChair;
    } else {
        ++watchersOtherChair;
    }
    MainDraw2();
}

void ZANGame::UserExit(int userId, char* nick, int seat)
{
    Do_UserExit(userId, nick, seat);
}

void ZANGame::Do_UserExit(int userId, const char*, int seat)
{
    watcherIds.remove(userId);
    if (seat >= 1) {
        if (playersSeen > 0)
            --playersSeen;
        // Only a seated client reports, and only while the match is undecided, so a player who
        // leaves after the end causes no further report here.
        if (ownSeat > 0 && !record.matchOver)
            ReportFinalResults(0);
        if (!(ownSeat > 0 && playersSeen == 1))
            MainDraw2();
        return;
    }
    const int watched = -seat;
    const bool ownSide = watched == ownChair();
    // A reference, so the decrement below changes the member itself. The test on it keeps the
    // count from going below zero if an exit comes without a counted arrival.
    int32_t& counter = ownSide ? watchersOwnChair : watchersOtherChair;
    if (counter > 0)
        --counter;
    MainDraw2();
}

// ---------------------------------------------------------- the game's end

void ZANGame::EndGame()
{
    // Set whether or not a save follows. With two players still counted nothing else happens here;
    // with one or none, the match is saved first and the result reported after it.
    record.matchSaveStarted = 1;
    if (playersSeen <= 1) {
        Do_MatchSave();
        ReportFinalResults(0);
    }
}

// ------------------------------------------------------- other operations

void ZANGame::MouseUp(int, int, int) {}
void ZANGame::MouseDrag(int, int) {}

bool ZANGame::NewChat(char*)
{
    return true;
}

void ZANGame::GameStarted() {}
void ZANGame::OnTimerFired(unsigned int timerId)
{
    // Timers are one-shot for the game: stopped first when they fire.
    StartTimer(timerId, 0);
    if (timerId == TIMER_REDRAW) {
        MainDraw2();
        return;
    }
    if (timerId != TIMER_MOVE || !(record.optionFlags & OPT_MOVETIMER) || ownSeat <= 0)
        return;
    // A tick left over from a move that is no longer pending (the game has
    // ended, the turn has passed) times nothing out.
    if (record.myPhase != PHS_PLAY || record.turnPending != 1 || record.gameOver || record.matchOver || timeoutOffered)
        return;
    // The interrupted phase is stacked before PHS_STOPPED overwrites it, so a later popGamePhase
    // can give it back. Once timeoutOffered is set, another tick returns above and no second offer
    // goes out.
    pushGamePhase(GmPhs(record.myPhase));
    record.myPhase = PHS_STOPPED;
    timeoutOffered = true;
    Do_SendGameMsg(MSG_OFFER_TIMEOUT, kTimeoutOfferValue, nullptr, 0);
    CenterBox("You timed out, waiting for opponent");
    UpdateScreen();
}

void ZANGame::startMoveTimerIfOnMove()
{
    if (!(record.optionFlags & OPT_MOVETIMER) || ownSeat <= 0)
        return;
    // The timer measures the own move only: never the opponent's, the show
    // or a game that is over.
    if (record.myPhase != PHS_PLAY || record.turnPending != 1 || record.gameOver || record.matchOver)
        return;
    // Minutes become milliseconds: 3 gives 180000. A setting of 0 gives an interval of 0, the
    // value used elsewhere to stop a timer.
    StartTimer(TIMER_MOVE, unsigned(record.moveTimerMinutes) * 60000u);
}

void ZANGame::OnResize(int, int) {}
void ZANGame::KeyPress(int) {}

void ZANGame::PlayGameSound(int soundId, bool)
{
    if (!soundOn)
        return;
    // The range ends at SOUND_TURN, so the opening sound cannot be played through here, and an id
    // outside the handle array never reaches soundHandle.
    if (soundId >= SOUND_OPTIONS && soundId <= SOUND_TURN)
        SoundStart(soundHandle(soundId));
}

void ZANGame::AskNumVal2()
{
    setrealscore(SCORE_MATCH_TARGET, 1);
    record.pointsToWin = kLongGame;
    DrawAskNumVal2();
}

// ----------------------------------------------------------------- options

namespace {
const QString kOptSound = QStringLiteral("OPTIONSSOUND");
const QString kOptWatchers = QStringLiteral("OPTIONSKIBBERSCANSEE");
const QString kOptOwnPlay = QStringLiteral("OPTIONSVIEWOWNPLAYON");
const QString kOptOwnShow = QStringLiteral("OPTIONSVIEWOWNSHOWON");
const QString kOptPlay = QStringLiteral("OPTIONSVIEWPLAYON");
const QString kOptBackgrounds = QStringLiteral("OPTIONSDRAWBACKGROUNDS");

// Every option is a choice of two. The store is a file the member (or
// another program) may have edited: a value that is neither a flag nor 0 or
// 1 reads as the option's default, so nothing beyond the two choices ever
// reaches the drawing or the toggles.
int storedChoice(const QVariant& stored, int defaultValue)
{
    // A real bool is taken directly; everything else is judged as text, since a settings file may
    // hand back strings. " TRUE " gives 1 and "0" gives 0, while "2", "yes" and an empty text give
    // the default.
    if (stored.userType() == QMetaType::Bool)
        return stored.toBool() ? 1 : 0;
    const QString text = stored.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return 1;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return 0;
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && (n == 0 || n == 1) ? n : defaultValue;
}
} // namespace

void ZANGame::Options_Read()
{
    auto read = [this](const QString& key, int defaultValue) {
        // The default serves twice: as the fallback handed to anyValue, and as storedChoice's
        // answer when the value found is not one of the two choices.
        return storedChoice(gameSettings->anyValue(key, defaultValue), defaultValue);
    };
    soundOn = read(kOptSound, 0) != 0;
    watchersSeeHands = read(kOptWatchers, 1) != 0;
    staggerOwnPlayed = read(kOptOwnPlay, 1);
    staggerOwnCrib = read(kOptOwnShow, 1);
    showPlayPoints = read(kOptPlay, 1) != 0;
    contrastBackgrounds = read(kOptBackgrounds, 0) != 0;
}

void ZANGame::Options_Write()
{
    gameSettings->setAnyValue(kOptSound, soundOn);
    // A watcher's copy of this option is the watched player's permission, not
    // the member's own choice as a player: it is not stored over that.
    if (ownSeat > 0)
        gameSettings->setAnyValue(kOptWatchers, watchersSeeHands);
    gameSettings->setAnyValue(kOptOwnPlay, staggerOwnPlayed);
    gameSettings->setAnyValue(kOptOwnShow, staggerOwnCrib);
    gameSettings->setAnyValue(kOptPlay, showPlayPoints);
    gameSettings->setAnyValue(kOptBackgrounds, contrastBackgrounds);
}

void ZANGame::SaveHand()
{
    const int old = savedHandCount;
    savedHandCount = old + 1;
    // With all 50 rows used, old is 49: rows 25 to 49 move down to 0 to 24 and the new hand goes
    // into row 25. The 25 oldest hands are dropped together, so the next move comes only after 24
    // more saves have filled the rows. Row order stays oldest to newest throughout.
    if (old >= kSavedHands - 1) {
        std::memmove(savedHands[0], savedHands[25], 25 * 6);
        savedHandCount = 25;
    }
    // Copies all six bytes whatever the hand holds, so the index must already be final and inside
    // the array at this point.
    std::memcpy(savedHands[savedHandCount], record.myHand, 6);
}


