/*
 * Passes plain function calls from a host on to a game object it knows only as an untyped pointer.
 * Start-up first registers a module; NewGame then uses its maker and hands back the game as a void
 * pointer, which the host gives to the later calls until EndGame destroys it. The one state kept
 * here is the registered module, which the makers read at the moment of each call.
 */
#include "gamemodule.h"

#include "tarrowgame.h"

#include <QMessageBox>

namespace {
// The pointer must be one that NewGame returned, or a TarrowGame pointer converted directly: the
// cast checks nothing and adjusts no address, so a pointer to another type would be misread.
TarrowGame* asGame(void* game)
{
    return static_cast<TarrowGame*>(game);
}

// The module is built on the first call, so registration works even from another file's static
// initialisation. The reference lets setGameModule overwrite it in place.
GameModule& registeredModule()
{
    static GameModule module;
    return module;
}
} // namespace

void setGameModule(const GameModule& module)
{
    registeredModule() = module;
}

const GameModule& gameModule()
{
    return registeredModule();
}

void* NewGame(char* gameParameters)
{
    const GameModule& module = registeredModule();
    return module.newGame ? module.newGame(gameParameters) : nullptr;
}

// These three reach no game: the first two are given no game object, and OnSetChair ignores the
// one it gets.
void InitializeGame(int, char*, int, int, int) {}
void UserEnter(int, char*, int) {}
void OnSetChair(void*, int, int) {}

void GetGameMsg(void* game, int fromUser, int msgId, int value, char* data, int len)
{
    if (game)
        asGame(game)->GetGameMsg(fromUser, msgId, value, data, len);
}

void EndGame(void* game)
{
    if (!game)
        return;
    // The game's own EndGame runs while the object is still whole; the pointer is dead after the
    // delete.
    asGame(game)->EndGame();
    delete asGame(game);
}

// From here on the forwarders use the game without a null test, so the caller must pass a live
// one.
void UserReconnect(void* game, int userId, char* nick, int seat) { asGame(game)->UserReconnect(userId, nick, seat); }
void UserExit(void* game, int userId, char* nick, int seat) { asGame(game)->UserExit(userId, nick, seat); }
void MouseDown(void* game, int x, int y, int button) { asGame(game)->MouseDown(x, y, button); }
void MouseUp(void* game, int x, int y, int button) { asGame(game)->MouseUp(x, y, button); }
void MouseDrag(void* game, int x, int y) { asGame(game)->MouseDrag(x, y); }
void HotSpot(void* game, int id) { asGame(game)->HotSpot(id); }
bool NewChat(void* game, char* text) { return asGame(game)->NewChat(text); }
void OnResize(void* game, int width, int height) { asGame(game)->OnResize(width, height); }
void OnTimerFired(void* game, unsigned int timerId) { asGame(game)->OnTimerFired(timerId); }
void GameStarted(void* game) { asGame(game)->GameStarted(); }
void OnOptionsChanged(void* game, int a, int b, int c) { asGame(game)->OnOptionsChanged(a, b, c); }

void OnMatchRestore(void* game, int count, int* ids, int a, int b, int len, char* data)
{
    asGame(game)->OnMatchRestore(count, ids, a, b, len, data);
}

void OnMatchQuery(void* game, int a, int count, int* ids) { asGame(game)->OnMatchQuery(a, count, ids); }
void OnInvokeDebugger(void* game) { asGame(game)->OnInvokeDebugger(); }

void OnPlayerMovedAtTable(void* game, int a, char* b, int c, int d, char* e, int f)
{
    asGame(game)->OnPlayerMovedAtTable(a, b, c, d, e, f);
}

void OnNewRandomNumbers(void* game, int a, unsigned short b, unsigned long* numbers, unsigned long count)
{
    asGame(game)->OnNewRandomNumbers(a, b, numbers, count);
}

void OnDatabaseCalled(void* game, char* a, int b, int c, char** d) { asGame(game)->OnDatabaseCalled(a, b, c, d); }
char* OnSetFileTransferPath(void* game) { return asGame(game)->OnSetFileTransferPath(); }
char* OnGetDescription(void* game, char* a) { return asGame(game)->OnGetDescription(a); }
void OnFreeMemory(void* game, void* block) { asGame(game)->OnFreeMemory(block); }

char* OnGetLocalFilename(void* game, char* a, char* b, long long c, int d)
{
    return asGame(game)->OnGetLocalFilename(a, b, c, d);
}

void OnGetDirectory(void* game, char* a, int b, char* c, char* d, long long e)
{
    asGame(game)->OnGetDirectory(a, b, c, d, e);
}

void OnFileTransferComplete(void* game, int a, int b, int c, char* d, char* e, char* f, long long g)
{
    asGame(game)->OnFileTransferComplete(a, b, c, d, e, f, g);
}

// The result is 0 as well when a module is registered but has no newLobby.
int NewLobby(QString first, QString second)
{
    const GameModule& module = registeredModule();
    return module.newLobby ? module.newLobby(first, second) : 0;
}

QString getOSType()
{
    // The pages size their heading and icons by this name; the layouts they
    // choose for it are the desktop ones this program uses everywhere.
    return QStringLiteral("MacOSX");
}

