#include "lobbylinks.h"

#include "populationlist.h"
#include "zan_lobbycomm.h"
#include "zanimageprovider.h"
#include "zanmobilelobby.h"
#include "zantableindex.h"

#include <QDateTime>

ZANGameHost::LobbyLinks lobbyLinks(ZANMobileLobby& lobby)
{
    // The window may outlive none of the host's calls: start-up releases the
    // host before the window.
    ZANGameHost::LobbyLinks links;
    links.connection = [&lobby]() { return lobby.lobbyComm(); };
    links.population = [&lobby]() -> const populationList* {
        return lobby.lobbyTables ? &lobby.lobbyTables->population() : nullptr;
    };
    links.gameForTable = [&lobby](int table) { return lobby.tableGames().game(table); };
    links.chatFontWord = [&lobby]() { return lobby.chatTextColor; };
    // A game's own line: shown here only, as the local member's, with his
    // chat style and the icon word his sent lines carry.
    links.addTableChatLine = [&lobby](int table, const QString& sender, const QString& text) {
        const ZAN_LobbyComm* room = lobby.lobbyComm();
        lobby.addToTableChat(table, lobby.localUserId(), sender, text, lobby.chatTextColor,
                             room ? room->m_nMyIconNumber : 0, long(QDateTime::currentSecsSinceEpoch()), false);
    };
    links.exitGame = [&lobby](int table) { lobby.exitGame(table); };
    // A game's SetOptions and GetOptions: the seat options at its table.
    links.setOptions = [&lobby](int table, unsigned short mask, unsigned short bits) {
        lobby.setOptions(table, mask, bits);
    };
    links.options = [&lobby](int table, int userId) {
        return lobby.GetOptions(table, static_cast<unsigned long>(uint32_t(userId)));
    };
    return links;
}

unsigned int GetLobbyType()
{
    return zanImageProvider && zanImageProvider->lobby ? zanImageProvider->lobby->GetLobbyType() : 0u;
}
