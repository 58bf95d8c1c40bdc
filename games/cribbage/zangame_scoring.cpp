// Scoring of the play and the show, and the end of a game and a match.

#include "zangame.h"

void ZANGame::CalculateEarnedPoints(int) {}
bool ZANGame::Cards_IsGameOver() { return false; }
void ZANGame::CalculateAllShowCardPoints() {}
