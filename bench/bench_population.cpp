// A lobby room's population growing one member at a time to 500, 2,000 and
// 5,000 members, and 1,000 sit and leave events in a room of 2,000 grouped
// by tables (each event a rebuild point, applied on its own turn of the
// event loop as in the program). Growth from 500 to 5,000 members should be
// close to n log n (about 14 times), far from n squared (100 times).

#include "benchmain.h"
#include "populationlist.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <random>

namespace {

PlayerItem randomMember(uint32_t id, std::mt19937& rng)
{
    static const char* const stems[] = {"Ann", "bob", "Card_Shark", "zed", "pegger", "Crib", "skunk", "nobs"};
    // Drawn one by one: the order of a call's arguments or of an operator's
    // operands is the compiler's, and the room must be the same with any.
    const auto sortOrder = uint16_t(rng() % 8 == 0 ? 41 + rng() % 20 : rng() % 41);
    const auto icon = uint16_t(rng() % 200);
    PlayerItem p(id, "", "", 16, 0, sortOrder, icon, 0);
    const QString stem = QString::fromLatin1(stems[rng() % 8]);
    p.name = stem + QString::number(rng() % 100000);
    p.rating = int(rng() % 3000);
    p.ranking = int(rng() % 10000);
    return p;
}

void runTurn()
{
    QCoreApplication::sendPostedEvents();
}

void BM_RoomFills(benchmark::State& state)
{
    const int members = int(state.range(0));
    std::mt19937 rng(12345);
    std::vector<PlayerItem> items;
    for (int i = 0; i < members; ++i)
        items.push_back(randomMember(uint32_t(1000 + i), rng));
    for (auto _ : state) {
        populationList model;
        model.groupPopList(populationList::GroupByLists);
        runTurn();
        for (const PlayerItem& p : items) {
            model.addtoLobbyList(p);
            runTurn();
        }
        benchmark::DoNotOptimize(model.rowCount());
        // Every member who came is in the room.
        if (model.getLobbyPlayerCount() != members) {
            state.SkipWithError("a member who came is not in the room");
            break;
        }
    }
    state.SetComplexityN(members);
}

void BM_SitAndLeave(benchmark::State& state)
{
    const int members = int(state.range(0));
    std::mt19937 rng(777);
    populationList model;
    model.groupPopList(populationList::GroupByTables);
    runTurn();
    for (int i = 0; i < members; ++i)
        model.addtoLobbyList(randomMember(uint32_t(1000 + i), rng));
    runTurn();
    std::vector<uint32_t> sitters;
    for (int i = 0; i < 500; ++i)
        sitters.push_back(1000 + rng() % uint32_t(members));
    for (auto _ : state) {
        // 500 sits at a first table, then 500 leaves: 1,000 events.
        int table = 1;
        for (const uint32_t id : sitters) {
            model.addUserToTable(id, table, 1);
            runTurn();
            table = table % 300 + 1;
        }
        table = 1;
        for (const uint32_t id : sitters) {
            model.removeUserFromTable(id, table);
            runTurn();
            table = table % 300 + 1;
        }
        benchmark::DoNotOptimize(model.rowCount());
    }
}

} // namespace

BENCHMARK(BM_RoomFills)
    ->ArgName("members")
    ->Arg(500)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_SitAndLeave)->Arg(2000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runCases(argc, argv);
}
