#pragma once

// The base of game modules: the interface through which the lobby drives a
// table's game (one virtual operation per lobby event, in a fixed order), and
// the host services the module draws, times and talks with. Every service is
// forwarded to the GameHost set on the game (gamehostservices.h); without a
// host a service does nothing and answers 0, empty or false. The lobby keeps
// one object per table where the member plays or watches.

#include "gamehostservices.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QList>
#include <QString>
#include <QStringList>

class QTimer;
class TarrowGame;

// A hot-spot rectangle: right and bottom inclusive; the first four fields
// have the layout of a QRect.
struct TarrowRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int layer = 0;
};

// The repeating timer behind a game's timer id; it reports each tick to its
// game's timerHasFired.
class ZANTimer : public QObject
{
    Q_OBJECT

public:
    explicit ZANTimer(TarrowGame* game);

    void setTimer(int id, int interval);
    void stop();
    bool isActive() const;

    TarrowGame* game;
    QTimer* timer;
    int timerId = 0;

public slots:
    void ZANTimerSlot();
};

class TarrowGame : public QObject
{
    Q_OBJECT

public:
    explicit TarrowGame(QObject* parent = nullptr);
    ~TarrowGame() override;

    // A name as the lobby hands it to a game: games take names as UTF-8, the
    // wire carries them as Latin-1 (the population keeps them decoded).
    static QByteArray nickForGame(const QString& name) { return name.toUtf8(); }
    static QByteArray nickForGame(const char* wireNick)
    {
        return nickForGame(QString::fromLatin1(wireNick ? wireNick : ""));
    }

    // --- The lobby's events, in this order; the base versions do nothing. ---
    virtual void OnSaveGameOptions(int* values);
    virtual void OnSaveResignOptions(int* values);
    virtual void OnInvokeGameOptions();
    virtual void InitializeGame(int userId, char* nick, int seat, int humans, int table);
    virtual void UserEnter(int userId, char* nick, int seat);
    virtual void UserReconnect(int userId, char* nick, int seat);
    virtual void UserExit(int userId, char* nick, int seat);
    virtual void MouseDown(int x, int y, int button);
    virtual void MouseUp(int x, int y, int button);
    virtual void MouseDrag(int x, int y);
    virtual void HotSpot(int id);
    virtual bool NewChat(char* text); // true
    virtual void GetGameMsg(int fromUser, int msgId, int value, char* data, int len);
    virtual void GameStarted();
    virtual void OnTimerFired(unsigned int timerId);
    virtual void OnResize(int width, int height);
    virtual void EndGame();
    virtual void OnOptionsChanged(int a, int b, int c);
    virtual void OnMatchRestore(int count, int* ids, int a, int b, int len, char* data);
    virtual void OnMatchQuery(int a, int count, int* ids);
    virtual void OnInvokeDebugger();
    virtual void OnPlayerMovedAtTable(int a, char* b, int c, int d, char* e, int f);
    virtual void OnNewRandomNumbers(int a, unsigned short b, unsigned long* numbers, unsigned long count);
    virtual void OnDatabaseCalled(char* a, int b, int c, char** d);
    virtual char* OnSetFileTransferPath(); // null
    virtual char* OnGetDescription(char* a); // null
    virtual void OnFreeMemory(void* block); // frees a block that is not null
    virtual char* OnGetLocalFilename(char* a, char* b, long long c, int d); // null
    virtual void OnGetDirectory(char* a, int b, char* c, char* d, long long e);
    virtual void OnFileTransferComplete(int a, int b, int c, char* d, char* e, char* f, long long g);

    // --- The seam: where every host service goes. Not owned. A new game
    // starts with the default host, which the program sets once at start-up
    // (a module may use services in its constructor). ---
    void setHost(GameHost* host) { m_host = host; }
    GameHost* host() const { return m_host; }
    static void setDefaultHost(GameHost* host);
    static GameHost* defaultHost();

    // --- Pictures (resources ":/res/<id>") and sounds. ---
    // transparentColour 0x00BBGGRR below 0x1000000 (and not negative) becomes
    // transparent; anything else means no transparent colour.
    static QPixmap LoadPic(int id, int transparentColour);
    static void FreePic(QPixmap picture);
    static int PicWidth(const QPixmap& picture);
    static int PicHeight(const QPixmap& picture);
    static int LoadSound(int id);
    static int LoadURLSound(QString url); // 0: sounds are played by id only
    static void FreeSound(void* sound);
    static int SetResourceIndex(int index);
    void SoundStart(int soundId);
    void SystemSoundStart(int soundId);
    void SoundStop();

    // A picture from the web with the same transparent colour rule as
    // LoadPic; null when the fetch fails or ends at its bound.
    QPixmap LoadURLPic(QString url, int transparentColour);
    static QPixmap CopyPic(const QPixmap& picture);
    static QPixmap GetPic(const QPixmap& picture, int x, int y, int width, int height);
    QPixmap GetCanvas();
    QPixmap GetCanvasPic(int x, int y, int width, int height);
    // Paints source onto the caller's dest at (x, y), in source's own size.
    static void PutPic(QPixmap& dest, const QPixmap& source, int x, int y);
    // A copy of second; first and the two ints are not used.
    static QPixmap mergePics(const QPixmap& first, const QPixmap& second, int a, int b);
    static int GetPicPixelBuffSize(const QPixmap& picture);
    // Pixels as 0xAARRGGBB, column by column (for each x, every y), at most
    // count of them; returns how many were copied.
    static int GetPicPixels(const QPixmap& picture, unsigned int* buffer, int count);
    static void SetPicPixels(QPixmap& picture, const unsigned int* buffer, int count);

    // --- The canvas. ---
    void SetGameSize(int width, int height);
    void SetGameViewSize(int width, int height, bool flag);
    void SetTableScrollColor(int colour, int flag);
    void SetBackgroundColor(int colour);
    void SetForegroundColor(int colour);
    void SetPenSize(int width);
    void SetFont(QString family, int pixelSize, bool bold, bool italic, bool underline);
    void DrawLine(int x1, int y1, int x2, int y2);
    void DrawRectangle(int x, int y, int width, int height);
    void FillRectangle(int x, int y, int width, int height);
    void DrawOval(int x, int y, int width, int height);
    void FillOval(int x, int y, int width, int height);
    void DrawString(QString text, int x, int y, int width);
    void DrawStringCentered(QString text, int x, int y, int width);
    void ClearRectangle(int x, int y, int width, int height);
    void ClearScreen();
    void DrawPic(const QPixmap& picture, int x, int y);
    void DrawPic2(const QPixmap& picture, int x, int y, int width, int height);
    void UpdateScreen();

    // --- Hot spots, kept here and hit-tested by the lobby (hitTestHotSpots).
    // Defining an id again drops its earlier key, so a spot that changed
    // layer is visited once. ---
    void DefineHotSpot(int id, int left, int top, int width, int height, int layer);
    void RemoveHotSpot(int id);
    void RemoveAllHotSpots();
    int CheckHotSpot();

    // --- Timers. ---
    void StartTimer(unsigned int timerId, unsigned int interval);
    // What a real host does for StartTimer: the game's own ZANTimer of the id,
    // made on first start, stopped (and kept) by interval 0.
    void runOwnTimer(unsigned int timerId, unsigned int interval);
    // Stops every timer of the game (they stay, stopped): the lobby does this
    // before it lets go of a game.
    void stopTimers();

    // --- Table chat, game messages and message boxes. ---
    void AddChat(QString sender, QString text, QString unused = QString(), int unused2 = 0, bool a = false,
                 bool b = false, bool c = false);
    void SendChat(QString text);
    void SendGameMsg(int msgId, int value, const char* data, int len);
    void SendGameMsg2(int toUser, int msgId, int value, const char* data, int len);
    bool MsgBox(QString informative, QString text, int kind);

    // --- Match records and reports on the server. ---
    void MatchQuery(int value);
    void MatchStart(int count, const int* ids, short value);
    void MatchSave(int count, const int* ids, short value, int len, const char* data);
    void MatchRestore(int count, const int* ids);
    void MatchCancel(int count, const int* ids);
    void MatchComplete(int count, const int* ids, const short* places);
    void MatchFinished(int count, const int* ids, const short* places, short value);
    void ReportScore(const char* text);
    void ReportResult(const char* text);
    void SetChair(int a, int b);
    void MovePlayerAtTable(int a, int b);
    void CallDatabase(QString request, short value);
    // The numbers come back later through OnNewRandomNumbers.
    void GetNewRandomNumbers(unsigned short a, unsigned long b);
    void SetOptions(unsigned short mask, unsigned short bits);
    int GetOptions(int userId);
    void ExitGame();

    // --- Players. ---
    // The name as UTF-8, empty for an unknown id; the text is the game's own
    // and stays valid until its next GetPlayerNick.
    const char* GetPlayerNick(int userId);
    QPixmap GetPlayerIcon(int userId);
    // Writes six more ratings (null pointers are skipped) and returns the rating.
    int GetPlayerRating(int userId, int* r1, int* r2, int* r3, int* r4, int* r5, int* r6);
    int GetPlayerSortOrder(int userId);
    int GetPlayerPermits(int userId);
    int getPlayerId(unsigned long userId); // the player's icon number
    QString getLobbyName();
    // The address text of the local member (16 bytes with the terminator),
    // valid until the next call.
    const char* GetMyIP();

    // --- Random numbers and the web. ---
    unsigned int Rand();
    void SRand(unsigned int seed);
    // The body of a GET of url into buffer, always terminated: at most
    // length - 1 bytes, then zeros up to length; a failed, refused or
    // timed-out request leaves length zero bytes. Returns the whole text's
    // length in characters, which may exceed what fitted.
    int GetURL(QString url, char* buffer, int length);

    // --- Small services. ---
    // The decimal text of value and a zero; buffer holds 12 bytes; the
    // radix is not used.
    static void itoa(int value, char* buffer, int radix);
    static const char* GetZANDocumentsFolder(); // empty: there is none
    // Present for modules that call them; this host has no such services.
    void StartGame();
    int GetRegistry(char* key, char* value);
    int Shell(char* file, char* arguments);
    void* CreateScrollbox(int x, int y, char* a, char* b, char* c, int d, int e, int f, int g);
    int IsScrollbox(void* box);
    int AppendScrollbox(void* box, char* text);
    int ReplaceScrollbox(void* box, char* text);
    void CloseScrollbox(void* box);
    int AskTextVal(char* title, char* question, char* answer, int length);
    int AskNumVal(char* title, char* question, int* answer, int low, int high, int standard);
    void* GetWindowHandle();
    static TarrowGame* GamePtrFromWindowHandle(void* handle);
    void* GetHModuleHandle();
    void GetDirectory(int user, char* path);
    void SendFileTo(int user, char* path, int flags);
    void GetFileFrom(int user, char* path, int flags);
    void DeleteFileFrom(int user, char* path);

    // --- Dialogs: each goes to the lobby window's operation of the same
    // name with this game's table in front (tarrowgame_dialogs.cpp). ---
    void showAlertMessage(QString title, QString message);
    // Six values and six labels are sent; a null array reads as 0 or empty.
    void showGameOptions(QString type, int* values, QString* labels);
    void setBotsAvailable(bool available);
    void setMinPlayersToStart(int count);
    void setupSpadesDialog(QStringList bidFormats, QStringList bidDescriptions, bool hideBidFormat, int bidFormat,
                           bool hidePlayFormat, QStringList playFormats, QStringList playDescriptions,
                           QStringList winningScores, int winningScore, bool hideWinning, QStringList losingScores,
                           int losingScore, bool hideLosing, QStringList bagChoices, int bagCount, int bagPenalty,
                           bool hideBags, QStringList handLimits, int handLimit, bool hideHandLimit,
                           QStringList handLimitIncs, int handLimitInc, bool allowNil, bool allowBlindNil,
                           bool disableBots, bool allowTram, bool hideTram, bool allowCutthroat, bool hideCutthroat);
    void setUpEuchreDialog(QStringList winning, int* values);
    void setupCanastaDialog(int* values);
    void setupGinRummyDialog(bool enableTeamPlay, bool fullOklahoma, bool ginAdvertise, QStringList ginPoints,
                             QStringList ginUndercuts, QStringList ginEndGame, QStringList ginEndHand,
                             QStringList ginDeadwood, QList<int> indexes);
    void setupPinochleDialog(QStringList winning, QStringList limits, int a, bool b, int c, bool d, bool e, bool f,
                             bool g, bool h);
    void setupPinochleBidDialog(QString message, QStringList bids, bool isBidPass, int minimum, int maximum);
    void setupPinochlePickTrumpDialog(QList<int> values);
    void setupPinochleStallDlg();
    void setupTruthorDareDialog();
    void setupTwistedMirrorsDialog();
    void showSpadesHandHistory(QString team1, QString team2, int count, QHash<int, QStringList> rows);
    void showCanastaResults(QString title1, QString body1, QString title2, QString body2, QString button);
    void closeSpadesDialog();
    void closeGinRummyDialog();
    void closePinochleDialog();
    void closePinochleBiddingDialog();
    void closePachisiDialog();
    void closeCanastaDialog();

    QHash<int, TarrowRect> hotSpots;
    QHash<int, int> hotSpotKeys;
    QHash<int, ZANTimer*> timers;
    int lastHotSpot = 0;
    int gameWidth = 0;
    int gameHeight = 0;
    int tableNumber = 0;

public slots:
    // A tick of one of this game's timers: reaches this game while it is the
    // game registered for its table (1 or more); otherwise the timer stops.
    void timerHasFired(int TimerId);

private:
    GameHost* m_host = nullptr;
    QByteArray m_nickText;
    QByteArray m_addressText;
};

// The lobby's hit test of a mouse event at (x, y) of the game's canvas: every
// spot that contains the point, edges included, fires HotSpot(id) in
// ascending key order (lower layers first, then lower ids) and becomes
// lastHotSpot; when none does, lastHotSpot is 0 and HotSpot(0) fires.
void hitTestHotSpots(TarrowGame& game, int x, int y);
