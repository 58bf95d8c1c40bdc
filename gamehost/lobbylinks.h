#pragma once

// What the program's game host needs of the lobby window, taken from the
// window itself: its room connection, the population and games of its table
// model, its chat style word and leaving a table. Start-up builds the host
// with these links; tests build theirs the same way.

#include "zangamehost.h"

class ZANMobileLobby;

// The links of `lobby`; every hook asks the window afresh, so a connection,
// table model or game that comes or goes later is seen at once.
ZANGameHost::LobbyLinks lobbyLinks(ZANMobileLobby& lobby);

// The room type word of the lobby's connection (0 without one, which counts
// as moderated): the lobby window that start-up made, through the image
// provider that holds it.
unsigned int GetLobbyType();
