// The answers of the game options pages, passed to the table's game.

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
    TarrowGame* game = m_lobby->zanGame.value(tableNum, nullptr);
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
    if (TarrowGame* game = m_lobby->zanGame.value(tableNum, nullptr))
        game->OnInvokeGameOptions();
}
