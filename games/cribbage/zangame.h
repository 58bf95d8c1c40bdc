#pragma once

// The cribbage game of one table: two players in chairs 1 and 2, any number
// of watchers behind one chair each. The lobby creates it (CreateNewGame),
// tells it the local member's role (InitializeGame) and feeds it the table's
// events; it answers through the host services of TarrowGame.
//
// Every client keeps the state from its own chair's side (a watcher from the
// watched chair's) in the GameStateRecord and scores every event itself; the
// two seated clients keep their records in step by game messages.

#include "gamepictures.h"
#include "gamestaterecord.h"
#include "mtrand.h"
#include "tarrowgame.h"

#include <QPixmap>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>

class ZANSettings;

// The phases kept in myPhase and opponentPhase.
enum GmPhs : int32_t {
    PHS_NONE = 0,
    PHS_STARTING = 1,
    PHS_WATCHSTART = 2,
    PHS_MATCHSTART = 3,
    PHS_DRAWED = 4,
    PHS_WAITING = 7,
    PHS_STOPPED = 11,
    PHS_TIMEOUTOFFER = 13,
    PHS_OPTIONS = 20,
    PHS_OPTIONSWAIT = 21,
    PHS_CUT = 22,
    PHS_CUTSHOWN = 23,
    PHS_CUTDONE = 24,
    PHS_DISCARD = 26,
    PHS_DISCARDED = 27,
    PHS_PLAY = 28,
    PHS_PLAYWAIT = 29,
    PHS_SHOW = 30,
    PHS_SHOWDONE = 31,
};

// Game message ids; the numbers are the wire's.
enum GameMsg : int {
    MSG_SENDINGCARDS = 1,
    MSG_SENDINGFIRSTDEAL = 2,
    MSG_BID = 3,
    MSG_NEED_SHUFFLE = 4,
    MSG_HERE_SHUFFLE = 5,
    MSG_PLAY_CARD = 6,
    MSG_WATCHER_INFO = 7,
    MSG_UPDATE = 8,
    MSG_PLAYER_START = 9,
    MSG_DRAWED = 10,
    MSG_DECKCOUNT = 11,
    MSG_DISCARDCOUNT = 12,
    MSG_UPDATEVIEWCARDS = 14,
    MSG_ENDMOVE = 15,
    MSG_NEWMATCH = 16,
    MSG_PLAYSOUND = 17,
    MSG_OFFER_TIMEOUT = 18,
    MSG_BUTTONS = 19,
    MSG_NEWROUND = 20,
    MSG_REJECTRESIGN = 21,
    MSG_ALLCARDS = 22,
    MSG_YOURMATCH = 23,
    MSG_STARTYOURMATCH = 24,
    MSG_ENDHAND = 25,
    MSG_ACCEPT_TIMEOUT_RESIGN = 28,
    MSG_REJECT_TIMEOUT_RESIGN = 29,
    MSG_MATCHCANCEL = 30,
    MSG_RESIGNMATCH = 31,
    MSG_STARTCARD = 37,
    MSG_MELDUPDATE = 40,
    MSG_SENDINGMYCARDS = 41,
    MSG_GIVEMREPLACEMENTCARD = 42,
    MSG_WENTOUTFIRST = 46,
    MSG_WINNERCONTINUE = 47,
    MSG_LOSERCONTINUE = 48,
    MSG_OPTIONS = 49,
    MSG_TIMER = 50,
    MSG_POINTS = 51,
    MSG_MAXMATCH = 52,
    MSG_DRAWCARD = 53,
    MSG_CARDDRAWN = 54,
    MSG_CARDDRAWNCONTINUE = 55,
    MSG_ADDTOCRIB = 56,
    MSG_CANTPLAY = 57,
    MSG_DOINGCRIB = 58,
    MSG_NEWDEAL = 59,
    MSG_SENDINGGS = 60,
    MSG_RESETCARDDRAWNCONTINUE = 61,
    MSG_DOINGOPTIONS = 62,
    MSG_SENDINGDEBUG = 64,
    MSG_DEBUGREQUEST = 65,
};

// MSG_UPDATEVIEWCARDS's value: the sender's chair in the low byte, and in the
// next byte 1 when its watchers may see its hand.
enum ViewCards : int {
    VIEWCARDS_CHAIR = 0x00FF,
    VIEWCARDS_FLAGS = 0xFF00,
    VIEWCARDS_ON = 0x0100,
};

// MSG_OFFER_TIMEOUT's value: the points the opponent is given when it takes
// the win.
constexpr int kTimeoutOfferValue = 52;

// What is being scored in the play.
enum PlayPhs : int {
    PLAYPHS_STARTCARD = 0,
    PLAYPHS_CARDPLAYED = 1,
    PLAYPHS_LASTCARD = 2,
};

// Timers of the game, by the host's ids.
enum GameTimer : unsigned int {
    TIMER_SHUFFLE = 101,
    TIMER_REDRAW = 104,
    TIMER_MOVE = 107,
};

// The game's sounds, by the ids they are loaded under. A player's message may
// have a watcher play any of the first five.
enum GameSound : int {
    SOUND_OPTIONS = 4000, // the options of a new match are to be set
    SOUND_TURN = 4004,    // the own turn in the play
    SOUND_OPENING = 4005, // once, when the table's game is made
};

// Score slots: each kept masked with the game's score key.
enum ScoreSlot : int {
    SCORE_OPPONENT = 0,
    SCORE_OPPONENT_BACK = 1,
    SCORE_OWN = 2,
    SCORE_OWN_BACK = 3,
    SCORE_OPPONENT_MATCH = 4,
    SCORE_OWN_MATCH = 5,
    SCORE_MATCH_TARGET = 6,
};

class ZANGame : public TarrowGame
{
    Q_OBJECT

public:
    // gameParameters may be null. The host, when given, serves the sound of
    // construction; otherwise set it before InitializeGame.
    explicit ZANGame(const char* gameParameters, GameHost* host = nullptr);
    ~ZANGame() override;

    // --- The lobby's events. ---
    void InitializeGame(int userId, char* nick, int seat, int humans, int table) override;
    void UserEnter(int userId, char* nick, int seat) override;
    void UserExit(int userId, char* nick, int seat) override;
    void MouseDown(int x, int y, int button) override;
    void MouseUp(int x, int y, int button) override;
    void MouseDrag(int x, int y) override;
    void HotSpot(int id) override;
    bool NewChat(char* text) override;
    void GetGameMsg(int fromUser, int msgId, int value, char* data, int len) override;
    void GameStarted() override;
    void OnTimerFired(unsigned int timerId) override;
    void OnResize(int width, int height) override;
    void EndGame() override;
    void OnMatchRestore(int count, int* ids, int a, int b, int len, char* data) override;
    void OnMatchQuery(int a, int count, int* ids) override;
    void OnInvokeDebugger() override;
    virtual void KeyPress(int key);
    virtual void SendPlayerState(int a, int b, int saveDebug);

    // --- Scores, masked with the score key. ---
    int getrealscore(int slot) const;
    void setrealscore(int slot, int value);
    void incrementrealscore(int slot, int delta);

    // --- The phase stack around a time-out. A push beyond its depth and a
    // pop of an empty stack change nothing (the pop answers PHS_NONE). ---
    void pushGamePhase(GmPhs phase);
    GmPhs popGamePhase();

    // --- Messages. ---
    void Do_SendGameMsg(int msgId, int value, const char* data, int len);
    void Do_SendGameMsg2(int toUser, int msgId, int value, const char* data, int len);
    void Do_Receive(int fromUser, int msgId, int value, char* data, int len);
    void SaveMessages(int id);
    void AddMessageToChat(int msgId, int direction);
    // Takes a whole record: only exactly kRecordSize bytes whose counts fit
    // their arrays.
    void SetPlayerState(const char* data, int len);
    static bool recordIsSound(const GameStateRecord& r);
    static void terminateTexts(GameStateRecord& r);
    // Refreshes the record's plain copies of the score slots.
    void refreshScoreBytes();
    // Sets the score slots back from the record's plain copies.
    void takeScoreBytes() { takeScoreBytes(record, true); }
    // Sets the score slots from a saved record's plain copies, the saver's
    // own side being this side (`ownSave`) or the other.
    void takeScoreBytes(const GameStateRecord& saved, bool ownSave);

    // --- Deck, shuffle and deal. ---
    void Cards_DealRound(int unused, int cardsEach);
    void Cards_GetStartCard();
    void Cards_NewDeal();
    // The dealer's side of a new deal within a match: both hands dealt and
    // sent, the discard opened.
    void dealNextDeal();
    void Cards_ShuffleDeck(int n, unsigned char* cards);
    static void Cards_InitializeDeck(int n, unsigned char* cards);
    static void ClearDeck(int* count, unsigned char* cards);
    void Cards_SendUpdateDeck();
    void Cards_SendShuffle();
    void Cards_GetReplacmentCard(int);
    // The deck's part of the opening of a match: the chair-1 player's deal.
    void openDeck();

    // --- Random numbers. ---
    void SetRandomBuffer();
    int GetDiceRoll(int count);
    int GetDiceRoll2(int count);

    // --- Options and the hand history. ---
    // Reads the six table options; a stored value outside what the option
    // can take reads as the option's default.
    void Options_Read();
    void Options_Write();
    void SaveHand();

    // --- The debug dump: the record, the last restored block, the message
    // ring and the hand history as one block, written to a file. ---
    static constexpr int kDebugBlockSize = 11356;
    // The block as it stands (the record part is debugRecordCopy).
    QByteArray debugBlock() const;
    // Writes a debug file from `length` bytes of `block` (cut or padded to
    // the block's size) into debugFolder(); position -1 is the own block,
    // 0 and 1 the player slot that sent it. Tells the member either way;
    // true only when every byte reached the disk.
    bool SaveDebugFile(const char* block, int length, int position);
    // The folder of the program's data where debug files go.
    static QString debugFolder();
    // The file the last successful SaveDebugFile wrote.
    QString lastDebugFile;
    // Members asked for their block whose answer has not come: an answer
    // is taken only from them, once.
    QSet<int> debugRequestsPending;
    GameStateRecord debugRecordCopy = {};

    void PlayGameSound(int soundId, bool unused = false);
    void AskNumVal2();
    // --- The table drawing: the whole canvas from the record, back to
    // front, then one screen update. ---
    void MainDraw();
    void MainDraw2();
    // The record writes that belong to a repaint (the start card turned once
    // a card is played, the crib button withdrawn in the play, the play
    // lists' headers, the crib held to four cards): done first, on every
    // repaint path, so the painting below only reads.
    void settleRecordForDrawing();
    void DrawCribbage();
    void DrawMyCards();
    void DrawMyOpponentsCards();
    void DrawDeckNTableCards();
    void DrawCribbageBoard();
    void DrawCribStore();
    void DrawOptions();
    void DrawCribButtons();
    void DrawOptionBoard();
    void DrawGameCard();
    void DrawMessageBox();
    void DrawShowCards();
    void DrawMatchOver();
    void DrawPlayOptions();
    void DrawNCatchPic(unsigned char card, int x, int y, int site, int index);
    void DrawAskNumVal2();
    // The top-left corner of the peg for score value s on the own or the
    // opponent's lane; false where no peg is drawn (negative values, and
    // back pegs beyond 121).
    static bool pegHole(int s, bool own, bool front, int* x, int* y);
    // The picture loaded for an id (null when there is none).
    QPixmap pic(int id) const { return pictures.value(id); }
    // Whether the red chair's player sits at the bottom of this table.
    bool redAtBottom() const { return ownChair() == 1; }
    static const char* const SupportAddress;

    // --- Scoring (the play, the show, the end of a game). ---
    static int CardMeld_CardPoints(unsigned char card);
    static int CardVal(unsigned char card);
    void Cards_AddToTableCards(unsigned char card, int byOther);
    static void Cards_Sort(int n, unsigned char* cards);
    void DoneCrib();
    void AddToMessageBox(const QString& text, int side);
    void CalculateEarnedPoints(int playPhase);
    int CalculateIndShowCardPoints(int which, const unsigned char* cards, char (*lines)[kLineSize]);
    void CalculateAllShowCardPoints();
    bool Cards_IsGameOver();
    // Appends a text line to a list: cut to its slot, dropped when the list
    // is full. Returns whether the line was kept.
    static bool appendLine(char (*lines)[kLineSize], int capacity, uint8_t& count, const char* text);
    // Sets one line of a list to a UTF-8 text, cut to its slot between
    // characters.
    static void setLine(char* line, const char* text);

    // --- Clicks and the phase machine. ---
    void Do_MouseDown(int x, int y, int button);
    void Do_MouseDown_Player(int x, int y, int button);
    void Do_MouseDown_Kibbitzer(int x, int y, int button);
    // Whether (cx, cy) falls on picture id placed with its top-left corner at
    // (x, y); both the right and the bottom edge count (one pixel beyond the
    // picture).
    bool hitPicture(int id, int x, int y, int cx, int cy) const;
    // The slot of myHand under (cx, cy) in the fanned hand, or -1.
    int handSlotAt(int cx, int cy) const;
    // The option board's clicks (the options step of the chair that opens).
    void Do_OptionBoardClick(int x, int y);
    // "Options are set to : ..." for the table chat. The restored form names
    // a stake match's length as the restore always has.
    QString optionsText(bool restoredForm = false) const;
    // A modal Yes/No box; true on Yes.
    bool MsgBox3(const QString& first, const QString& second);
    void WriteHands();

    // --- The move timer, time-outs. ---
    void Do_TimeOutWin();
    void Do_TimeOutLoss();
    // The table repainted with the notice of a time-out taken as a win, for
    // the side that took it (won) or the side that timed out.
    void paintTimeOutNotice(bool won);
    // Starts the move timer with its full interval when the option is on and
    // the local side is on move in the play; otherwise leaves it stopped.
    void startMoveTimerIfOnMove();

    // --- Notices painted over the table (the table drawing paints them;
    // noticeLines says what is up until the next full redraw, which paints
    // again only the question that still waits for its answer). ---
    void CenterBox(const char* text);
    void CenterBox2(const char* line1, const char* line2);
    void PromptUser(const char* line1, const char* line2);
    // The prompt box without the screen's update.
    void paintPrompt(const char* line1, const char* line2);
    // The opponent's time-out question with its two answers, over the table.
    void paintTimeoutQuestion();

    // --- Matches on the server. ---
    void Do_MatchSave();
    // The own view saved by this side, under its own nick.
    void saveOwnView();
    // Saves the record once more when the match was decided by a step that
    // saves nothing after it (the show, a go, the start card).
    void saveDecidedMatch();
    void Do_OpeningMatch();
    void Do_MatchFinish();
    void ReportFinalResults(int reason);
    // The player slot a result names first: the one with more match points,
    // the other chair's on equal points. The match-over box names it too.
    int resultLeaderSlot() const;
    void ReportCurrentScore();
    // The match's participants: the two players' ids, smaller first, and the
    // table's tag when the site plays several tables; returns the count.
    int participants(int* ids) const;
    // Opens the option board of a fresh match.
    void optionBoardReset();
    // The record in the local point of view from one the opponent saved.
    void mirrorSavedRecord(const GameStateRecord& saved);

    // Card byte helpers: rank 1 (ace) .. 13 (king), suit 0..3 (clubs,
    // diamonds, hearts, spades), counting value 1..10.
    static int cardRank(int c) { return ((c % 54) - 2) / 4 + 1; }
    static int cardSuit(int c) { return ((c % 54) - 2) & 3; }
    static int cardPips(int c) { return cardRank(c) > 10 ? 10 : cardRank(c); }
    static bool isCard(int c) { return c >= kFirstCard && c <= kLastCard; }

    // The slot of a chair: 0 the own (or watched) chair, 1 the other.
    int slotOfChair(int seat) const;
    bool isSeated() const { return ownSeat > 0; }
    int ownChair() const { return ownSeat > 0 ? ownSeat : -ownSeat; }
    bool isWatcherId(int userId) const { return watcherIds.contains(userId); }

    GameStateRecord record;

    int32_t ownUserId = 0;
    char* ownNick = nullptr;
    int32_t ownSeat = 0;
    char* playerNames[2] = {nullptr, nullptr};
    int32_t playerIds[2] = {0, 0};
    QPixmap playerIcons[2];
    int32_t playersSeen = 0;
    int32_t watchersOwnChair = 0;
    int32_t watchersOtherChair = 0;
    uint32_t scoreKey = 0;
    int32_t maskedScores[7] = {};
    static constexpr int kPhaseStackDepth = 11;
    GmPhs phaseStack[kPhaseStackDepth] = {};
    int32_t phaseDepth = 0;
    int32_t multiTable = 0;
    int32_t matchTableTag = 0;
    bool matchQuerySent = false;
    static constexpr int kMsgLogSize = 1500;
    int32_t msgLog[kMsgLogSize] = {};
    int32_t msgLogIndex = 0;
    static constexpr int kSounds = SOUND_OPENING - SOUND_OPTIONS + 1;
    int32_t soundHandles[kSounds] = {};
    int soundHandle(int soundId) const { return soundHandles[soundId - SOUND_OPTIONS]; }
    QPixmap cardPics[kCardPictures];
    QHash<int, QPixmap> pictures; // every other picture, by its id
    std::unique_ptr<ZANSettings> gameSettings;
    MTRand rng;

    // Options.
    bool soundOn = false;
    bool watchersSeeHands = true;
    int staggerOwnPlayed = 1;
    int staggerOwnCrib = 1;
    bool showPlayPoints = true;
    bool contrastBackgrounds = false;
    bool opponentWatchersSeeHands = false;
    bool playOptionsShown = false;

    // The hand history: newest at savedHandCount, -1 when empty.
    static constexpr int kSavedHands = 50;
    unsigned char savedHands[kSavedHands][6] = {};
    int32_t savedHandCount = -1;

    int32_t shuffleTimerFlag = 0;

    // Members who entered as watchers: their game messages are never taken
    // as a player's moves. An id leaves on its exit or when it takes a chair.
    QSet<int> watcherIds;

    // The room's name, taken on the first click that finds it empty.
    char lobbyName[256] = {};
    // The own move timer ran out and the opponent's answer is awaited.
    bool timeoutOffered = false;
    // The resignation that decided the match, if one did, and the scores as
    // they stood before it (the own and the other side's game points, the
    // own and the other side's match points). What the scores rest on can
    // still reach a side after a resignation: the opponent's option board,
    // the kept match taken up, a resignation that crossed this one. The
    // resignation is settled again on it, so both sides hold one result.
    enum class Resigned { None, Own, Opponent };
    Resigned resigned = Resigned::None;
    int scoresBeforeResign[4] = {};
    // The own side took the win of the opponent's time-out; the opponent's
    // resignation, which decides the match, is still to come.
    bool tookTimeOutWin = false;
    // A watcher's replay of the other player's card has noted the watched
    // player's go; its own MSG_CANTPLAY, which follows (after what else it
    // sent before the card reached it), is the same go.
    bool watchedGoReplayed = false;
    // This side's watchers took its restored record, and the other side's
    // first moves may have reached them before it: its next answer in the
    // play goes to them whole.
    bool recordOwedToWatchers = false;
    // The match's standing as a watcher shows it: whether the game and the
    // match are decided, the score slots and the points of a game; and the
    // standing this side's watchers last got whole (on arrival too), or
    // would get as they come while none is behind the chair.
    struct Standing
    {
        uint8_t gameOver = 0;
        uint8_t matchOver = 0;
        uint8_t pointsToWin = 0;
        int scores[7] = {};
        bool operator==(const Standing& other) const;
        bool operator!=(const Standing& other) const { return !(*this == other); }
    };
    Standing standing() const;
    Standing watchersStanding;
    // The match has just been decided and no save has followed: otherwise
    // the server keeps a save from before the deciding step, and may get it
    // last when this side's packets were held across a lost connection.
    bool matchDecidedUnsaved = false;
    QStringList noticeLines;
    // The block last handed back by the server, kept for the debug block.
    GameStateRecord restoredRecord = {};

    // How often the table has been drawn (the drawing itself is the table
    // drawing's; this lets a caller see that a change ended in a repaint).
    int drawCount = 0;

    static const char* const BotNames[4];
    static const char* const CribbageServer;

private:
    void logMessage(int id);
    void Do_Initialize(int unused, const char* nick, int seat);
    void Do_UserEnter(int userId, const char* nick, int seat);
    void Do_UserExit(int userId, const char* nick, int seat);
    void Do_Receive_Player(int fromUser, int msgId, int value, char* data, int len);
    void Do_Receive_Kibbitzer(int fromUser, int msgId, int value, char* data, int len);
    // Logs a received message; true when its id is one a handler may act on.
    bool logReceived(int msgId);
    // Whether the message opens a step of a match (its options, the cut, a
    // deal) or scores in its play: none is taken over a decided match.
    static bool movesTheMatch(int msgId);
    void takeWholeRecord(const char* data, int len);
    // The record as it stands to this side's watchers (MSG_SENDINGGS to the
    // table, with `value`).
    void sendRecordToWatchers(int value = 0);
    // The record as it stands to a watcher who has just come behind the
    // own chair (MSG_SENDINGGS to him alone): it counts as sent.
    void sendRecordToArrival(int userId);
    // A decided match gets no later record: whatever still changes its
    // standing here reaches the watchers whole.
    void keepWatchersOnTheDecision();
    // MSG_SENDINGMYCARDS: the own hand as it stands.
    void sendOwnHand();
    // MSG_UPDATEVIEWCARDS's value for the own chair and choice.
    int viewCardsValue() const;
    void openDiscardStep();

    // --- Moves that a seated player and a watcher take alike, each on the
    // side of its chair ("own" is a watcher's watched chair). A seated
    // player's answers reach the table; a watcher's are dropped. ---
    // The dealer's record of a first deal: the hands, the deck.
    void takeFirstDeal(bool ownDealt, int value, const char* data, int len);
    void takeDeckCount(int value);
    void takeOptions(int value);
    void setMatchStartPhases(bool otherStarts);
    // A cut card; the second one decides who deals.
    void takeCutCard(bool own, int value);
    // The other side's continue after the cut.
    void takeOtherContinue();
    // Both sides to the discard of a deal, the crib button up.
    void startDiscard();
    // A side's two crib cards; the play starts once both sides gave theirs.
    void takeCribPair(bool own, const char* data, int len);
    // The other side's card in the play (0: none, it said go), and what
    // follows it on this side: its turn, its go, the end of the run or of
    // the play. False when the message is no move of this play.
    bool takeOtherCard(int value);
    // This side to lay a card.
    void takeTurn();
    // This side is on move in the play and no card of its hand fits: its
    // go, and what follows it - it waits for the other side's card, or the
    // run or the play is over.
    void sayGo();
    // A side cannot lay a card.
    void noteGo(bool own);
    // A new run of the play, led by this side or the other.
    void startRun(bool ownLeads);
    // The play of the deal is over: both sides to the show.
    void startShow();
    // The match to one side, as a resignation gives it.
    void awardMatch(bool toOwn);
    // A resignation of this side or the other decides the match: the scores
    // it finds are noted, and it is settled on them.
    void resignationDecides(Resigned who);
    // The resignation that decided the match, on the scores it found and
    // the points of a game and the match's length as they now stand: the
    // match to the side that did not resign, its game points to the points
    // of a game.
    void settleResignation();
    // A kept match reaches a side whose match a resignation decided before:
    // the resignation was of that match, and is settled on its scores.
    void settleResignationOnKeptMatch(const GameStateRecord& saved, bool ownSave);

    void receiveEndMove(int value);
    // What follows this side's answer to the other side's move in the play:
    // the turn's sound, the save, the repaint and the move timer.
    void endAnswerInPlay();
    void receiveCantPlay();
    void receiveNewRound(int value);
    void receiveEndHand();
    void receiveOfferTimeout(int value);
    void receiveRejectTimeout();
    void receiveAcceptTimeout();
    void receiveResign();
    void receiveNewDeal();
    void answerDebugRequest(int fromUser);
    void takeDebugBlock(int fromUser, const char* data, int len);
    void postOptionsText();
    bool playerPanelClick(int x, int y);
    void phaseClick(int x, int y);
    void cutClick(int x, int y);
    void discardClick(int x, int y);
    void playClick(int x, int y);
    void showClick(int x, int y);
    void timeoutAnswerClick(int x, int y);
    // Whether a match is there to resign: opened, and not yet decided.
    bool matchUnderWay() const;
    void resignClick();
    // The resignation of the match, once it is decided to resign: the match
    // to the opponent, the message to the table, the result and the decided
    // match to the server, and both sides stopped.
    void resignMatch();
    bool panelOptionClick(int x, int y);
    bool ownHandHasPlayableCard() const;

    void loadPictures();
    // Back peg to the front peg, then the points onto the front peg.
    void pegPoints(bool own, int points);
    void creditShow(bool own, int points);
};

// The module's entry points: a new game for a table, and the seats per table.
ZANGame* CreateNewGame(char* gameParameters);
int CreateNewLobby(QString first, QString second);
