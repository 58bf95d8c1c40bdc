#pragma once

// The entry points through which the program asks its game module about
// itself. The program carries one module, cribbage.

#include <QString>

// Seats per table of the game module (2 for cribbage).
int NewLobby(QString first, QString second);

// The platform's name as the pages and the table model compare it.
QString getOSType();
