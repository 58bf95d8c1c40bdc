// 10,000 seat changes over random tables of rooms of 50, 300 and 1,000
// tables, each told to the table list the way the seat reports tell it, with
// a view that reads back every cell it is told of (as the lobby page does).
// Reported: the time per change and the rows the views were told of per
// change. Both should stay the same whatever the room's size: one row per
// change, and a cost that does not grow with the number of tables.

#include "benchmain.h"
#include "zantableindex.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

namespace {

constexpr int kChanges = 10000;

void BM_SeatChanges(benchmark::State& state)
{
    const int tables = int(state.range(0));
    ZANTableIndex model(2);
    model.setupTableIndex(1, tables);
    for (int i = 0; i < 40; ++i)
        model.population().addtoLobbyList(PlayerItem(uint32_t(100 + i), qPrintable(QStringLiteral("member%1").arg(i)),
                                                     "", 16, 0, 0, 1, 0));
    QCoreApplication::sendPostedEvents();

    // The view: re-reads each cell it is told of.
    qint64 rowsNotified = 0;
    qint64 cellBytes = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         for (int row = from.row(); row <= to.row(); ++row) {
                             ++rowsNotified;
                             cellBytes += model.data(model.index(row, 0), ZANTableIndex::TableNumberRole)
                                              .toString()
                                              .size();
                         }
                     });

    std::mt19937 rng(4242);
    std::vector<std::array<int, 3>> changes(kChanges);
    for (auto& c : changes)
        c = {int(rng() % uint32_t(tables)) + 1, int(rng() % 2), int(rng() % 41)};

    qint64 total = 0;
    for (auto _ : state) {
        for (const auto& c : changes) {
            Seat& seat = model.table(c[0])->seats[c[1]];
            // Member 0 of the draw stands up; the others sit, every other
            // change ready.
            seat.userId = c[2] == 0 ? 0 : uint64_t(99 + c[2]);
            seat.state = c[2] == 0 ? 0 : ((c[2] & 1) ? 0x40 : 0x20);
            model.tableChanged(c[0]);
        }
        total += kChanges;
    }
    benchmark::DoNotOptimize(cellBytes);
    // Each change tells the views of its own row and of no other.
    if (rowsNotified != total)
        state.SkipWithError("a seat change told the views of other rows than its own");
    state.counters["rows_per_change"] = double(rowsNotified) / double(total);
    state.counters["time_per_change"] =
        benchmark::Counter(double(total), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_SeatChanges)->Arg(50)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runCases(argc, argv);
}
