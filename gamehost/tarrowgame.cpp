/*
 * Builds the game base as a QObject that its parent, if any, deletes.
 */
#include "tarrowgame.h"

TarrowGame::TarrowGame(QObject* parent)
    : QObject(parent)
{
}

TarrowGame::~TarrowGame() = default;
