// A full cribbage table (the play: both hands, the start card, the cards of
// the play, the crib, four pegs, the play lists, the option summary and the
// play-options panel) repainted 1,000 times, and the canvas handed to the
// game page through the image provider 1,000 times, each beside the 16.7 ms
// of one 60 Hz frame. The table is painted by the program's own host into
// the provider's canvas, as in the program.

#include "benchmain.h"
#include "zangame.h"
#include "zangamehost.h"
#include "zanimageprovider.h"

#include <QElapsedTimer>
#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

ZANImageProvider* provider = nullptr;
ZANGame* game = nullptr;

void fullTable()
{
    QByteArray nick = "Alice";
    game->InitializeGame(11, nick.data(), 1, 2, 3);
    std::free(game->playerNames[1]);
    game->playerNames[1] = strdup("Bob");
    GameStateRecord& r = game->record;
    r.myPhase = PHS_PLAY;
    r.opponentPhase = PHS_PLAYWAIT;
    r.turnPending = 1;
    r.opponentIsDealer = 1;
    r.myCardCount = 4;
    r.opponentCardCount = 2;
    for (int i = 0; i < 4; ++i)
        r.myHand[i] = uint8_t(2 + 7 * i);
    std::memset(r.peggingPile, kNoCard, sizeof r.peggingPile);
    r.peggingPile[0] = 30;
    r.peggingPile[1] = 31;
    r.pileByOwn[1] = 1;
    r.peggingCount = 24;
    r.deckCount = 39;
    r.starterCard = 45;
    for (int k = 0; k < 4; ++k)
        r.crib[k] = uint8_t(40 + k);
    game->setrealscore(SCORE_OWN, 57);
    game->setrealscore(SCORE_OWN_BACK, 51);
    game->setrealscore(SCORE_OPPONENT, 78);
    game->setrealscore(SCORE_OPPONENT_BACK, 70);
    game->showPlayPoints = true;
    game->playOptionsShown = true;
    game->watchersOwnChair = 2;
    game->watchersOtherChair = 1;
}

void BM_FullTableRedraw(benchmark::State& state)
{
    QElapsedTimer timer;
    qint64 ns = 0;
    long frames = 0;
    for (auto _ : state) {
        timer.start();
        game->MainDraw2();
        ns += timer.nsecsElapsed();
        ++frames;
    }
    const double ms = double(ns) / 1e6 / double(frames);
    state.counters["ms_per_frame"] = ms;
    state.counters["share_of_60Hz_frame"] = ms / kFrameMs;
}

// What the game page gets after each update: the provider's answer for the
// table, made ready as an image for the scene.
void BM_CanvasHandOver(benchmark::State& state)
{
    QElapsedTimer timer;
    qint64 ns = 0;
    long frames = 0;
    game->MainDraw2();
    for (auto _ : state) {
        timer.start();
        const QImage shown = provider->requestPixmap(QStringLiteral("white/3/3"), nullptr, QSize()).toImage();
        benchmark::DoNotOptimize(shown.constBits());
        ns += timer.nsecsElapsed();
        ++frames;
    }
    const double ms = double(ns) / 1e6 / double(frames);
    state.counters["ms_per_handover"] = ms;
    state.counters["share_of_60Hz_frame"] = ms / kFrameMs;
}

} // namespace

BENCHMARK(BM_FullTableRedraw)->Iterations(bench::rounds(1000))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasHandOver)->Iterations(bench::rounds(1000))->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    bench::useHeadlessPlatform();
    QApplication app(argc, argv);
    ZANImageProvider theProvider;
    provider = &theProvider;
    ZANGameHost host(&theProvider, nullptr, ZANGameHost::LobbyLinks{});
    ZANGame theGame(nullptr, &host);
    theGame.tableNumber = 3;
    game = &theGame;
    fullTable();
    return bench::runCases(argc, argv);
}
