#pragma once

// The entry points through which a host drives the game module without
// knowing its class. The program carries one module, cribbage, which
// start-up registers: nothing at this level names it. The lobby itself calls
// the game object's operations directly. The first argument of each entry
// point that takes a game is the game object.

#include <QString>

class TarrowGame;

// The module's two makers: a new game object from the room's game
// parameters, and the seats per table of the module's lobby.
struct GameModule
{
    TarrowGame* (*newGame)(char* gameParameters) = nullptr;
    int (*newLobby)(QString first, QString second) = nullptr;
};

// Registers the module; a module registered later replaces the first.
void setGameModule(const GameModule& module);
const GameModule& gameModule();

// A new game of the registered module; null without one.
void* NewGame(char* gameParameters);
void InitializeGame(int userId, char* nick, int seat, int humans, int table);
void UserEnter(int userId, char* nick, int seat);
void OnSetChair(void* game, int a, int b);
void GetGameMsg(void* game, int fromUser, int msgId, int value, char* data, int len);
// Calls the game's EndGame, then destroys the game.
void EndGame(void* game);
void UserReconnect(void* game, int userId, char* nick, int seat);
void UserExit(void* game, int userId, char* nick, int seat);
void MouseDown(void* game, int x, int y, int button);
void MouseUp(void* game, int x, int y, int button);
void MouseDrag(void* game, int x, int y);
void HotSpot(void* game, int id);
bool NewChat(void* game, char* text);
void OnResize(void* game, int width, int height);
void OnTimerFired(void* game, unsigned int timerId);
void GameStarted(void* game);
void OnOptionsChanged(void* game, int a, int b, int c);
void OnMatchRestore(void* game, int count, int* ids, int a, int b, int len, char* data);
void OnMatchQuery(void* game, int a, int count, int* ids);
void OnInvokeDebugger(void* game);
void OnPlayerMovedAtTable(void* game, int a, char* b, int c, int d, char* e, int f);
void OnNewRandomNumbers(void* game, int a, unsigned short b, unsigned long* numbers, unsigned long count);
void OnDatabaseCalled(void* game, char* a, int b, int c, char** d);
char* OnSetFileTransferPath(void* game);
char* OnGetDescription(void* game, char* a);
void OnFreeMemory(void* game, void* block);
char* OnGetLocalFilename(void* game, char* a, char* b, long long c, int d);
void OnGetDirectory(void* game, char* a, int b, char* c, char* d, long long e);
void OnFileTransferComplete(void* game, int a, int b, int c, char* d, char* e, char* f, long long g);

// Seats per table of the registered module (2 for cribbage); 0 without one.
int NewLobby(QString first, QString second);

// A modal message box without parent: text is the main text, informative
// the line below it; kind picks the buttons and icon (0 OK, 1 OK warning,
// 2 OK information, 3 Yes/No with Yes default, 4 OK critical, 5 Yes/No with
// No default). True exactly when closed with Yes. Needs a QApplication.
bool externMsgBox(QString informative, QString text, int kind);

// The platform's name as the pages and the table model compare it.
QString getOSType();
