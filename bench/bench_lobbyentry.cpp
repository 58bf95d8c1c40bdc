// Members entering a room one by one through the lobby window's callbacks,
// as the room connection's poll reports them (each on its own turn of the
// event loop), to 500, 2,000 and 5,000 members. The growth from 500 to
// 5,000 should stay near n log n (about 13 times), far from a regroup of the
// whole room per entry (100 times).

#include "benchmain.h"
#include "zanmobilelobby.h"
#include "zantableindex.h"

#include <QApplication>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

void BM_MembersEnter(benchmark::State& state)
{
    const int members = int(state.range(0));
    std::mt19937 rng(2026);
    std::vector<QByteArray> nicks;
    std::vector<uint16_t> sortOrders;
    for (int i = 0; i < members; ++i) {
        nicks.push_back("m" + QByteArray::number(int(rng() % 1000000)) + "_" + QByteArray::number(i));
        sortOrders.push_back(uint16_t(rng() % 8 == 0 ? 41 + rng() % 20 : rng() % 41));
    }
    // The window and the table model take long to make (emoticon tables,
    // widgets): made once, outside the timing, and emptied for each round.
    ZANMobileLobby lobby;
    ZANTableIndex model(2);
    model.connectMobileLobby(&lobby);
    lobby.setLobbyTables(&model);
    lobby.setPopListModerated(false);
    for (auto _ : state) {
        state.PauseTiming();
        model.population().resetPop();
        QCoreApplication::sendPostedEvents();
        state.ResumeTiming();
        for (int i = 0; i < members; ++i) {
            lobby.UserEnter(uint32_t(1000 + i), nicks[size_t(i)].data(), nullptr, 0, 0, sortOrders[size_t(i)], 3,
                            16, 0, 0, 0, 0);
            QCoreApplication::sendPostedEvents();
        }
        benchmark::DoNotOptimize(model.population().rowCount());
    }
    // Every member who entered is in the room.
    if (model.population().getLobbyPlayerCount() != members)
        state.SkipWithError("a member who entered is not in the room");
    state.SetComplexityN(members);
}

} // namespace

BENCHMARK(BM_MembersEnter)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();

int main(int argc, char** argv)
{
    // The lobby window is made, never shown.
    bench::useHeadlessPlatform();
    QApplication app(argc, argv);
    return bench::runCases(argc, argv);
}
