#include "lobbylinks.h"

#include "populationlist.h"
#include "zanimageprovider.h"
#include "zanmobilelobby.h"
#include "zantableindex.h"

ZANGameHost::LobbyLinks lobbyLinks(ZANMobileLobby& lobby)
{
    // The window may outlive none of the host's calls: start-up releases the
    // host before the window.
    ZANGameHost::LobbyLinks links;
    links.connection = [&lobby]() { return lobby.lobbyComm(); };
    links.population = [&lobby]() -> const populationList* {
        return lobby.lobbyTables ? &lobby.lobbyTables->population() : nullptr;
    };
    links.gameForTable = [&lobby](int table) { return lobby.zanGame.value(table, nullptr); };
    links.chatFontWord = [&lobby]() { return lobby.chatTextColor; };
    links.exitGame = [&lobby](int table) { lobby.exitGame(table); };
    return links;
}

unsigned int GetLobbyType()
{
    return zanImageProvider && zanImageProvider->lobby ? zanImageProvider->lobby->GetLobbyType() : 0u;
}
