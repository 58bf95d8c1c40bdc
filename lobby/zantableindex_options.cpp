// The answers of the game options pages and the game page's mouse actions,
// passed to the table's game.

#include "gamedialogbridge.h"
#include "tarrowgame.h"
#include "zanmobilelobby.h"
#include "zantableindex.h"

void ZANTableIndex::saveGameOptions(int tableNum, QString pType, QVariantList bList, int, int)
{
    if (!m_lobby)
        return;
    const bool gameOptions = pType == QLatin1String("Game Options");
    if (!gameOptions && pType != QLatin1String("Resign Options"))
        return;
    TarrowGame* game = gameAt(tableNum);
    if (!game)
        return;
    // Always seven ints for the game: the Resign cancel sends six, and a
    // shorter list reads 0 where it ends.
    int values[GameDialogs::kAnswerCount];
    GameDialogs::answerValues(bList, values);
    if (gameOptions)
        game->OnSaveGameOptions(values);
    else
        game->OnSaveResignOptions(values);
}

void ZANTableIndex::invokeGameOptions(int tableNum)
{
    if (!m_lobby)
        return;
    if (TarrowGame* game = gameAt(tableNum))
        game->OnInvokeGameOptions();
}

TarrowGame* ZANTableIndex::gameAt(int table) const
{
    return m_lobby ? m_lobby->tableGames().game(table) : nullptr;
}

void ZANTableIndex::deliverToGame(int table, std::function<void(TarrowGame&)> call)
{
    if (m_lobby)
        m_lobby->tableGames().deliver(table, std::move(call));
}

void ZANTableIndex::mouseDown(int x, int y, int Button, int tableNumber)
{
    // The hit test may let the game go (a spot that leaves the table): the
    // mouse call asks for the game again.
    if (!gameAt(tableNumber))
        return;
    checkHotSpot(x, y, tableNumber);
    if (TarrowGame* game = gameAt(tableNumber))
        game->MouseDown(x, y, Button);
}

void ZANTableIndex::mouseUp(int x, int y, int Button, int tableNumber)
{
    if (!gameAt(tableNumber))
        return;
    checkHotSpot(x, y, tableNumber);
    if (TarrowGame* game = gameAt(tableNumber))
        game->MouseUp(x, y, Button);
}

void ZANTableIndex::mouseDrag(int x, int y, int TableNumber)
{
    if (!gameAt(TableNumber))
        return;
    checkHotSpot(x, y, TableNumber);
    if (TarrowGame* game = gameAt(TableNumber))
        game->MouseDrag(x, y);
}

void ZANTableIndex::checkHotSpot(int x, int y, int Table)
{
    if (m_lobby)
        m_lobby->checkHotSpot(x, y, Table);
}
