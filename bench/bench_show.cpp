// Scores every hand of four cards with every start card - all 12,994,800
// combinations - as a hand and as a crib, and prints the distribution of the
// scores, their mean and the time per hand.

#include "benchmain.h"
#include "zangame.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>

namespace {

constexpr int kMaxScore = 29;
using Histogram = std::array<long long, kMaxScore + 1>;

ZANGame* game = nullptr;
Histogram histograms[2];
long long combinations[2];

// which 0: as a hand, 2: as the crib.
void scoreAll(int which, Histogram& histogram, long long& count)
{
    histogram.fill(0);
    count = 0;
    // A smoke run stops after a few thousand: it shows that the case runs.
    const long long last = bench::smokeRun() ? 5000 : -1;
    GameStateRecord& r = game->record;
    unsigned char hand[4];
    for (int a = 2; a <= 53; ++a) {
        for (int b = a + 1; b <= 53; ++b) {
            for (int c = b + 1; c <= 53; ++c) {
                for (int d = c + 1; d <= 53; ++d) {
                    hand[0] = uchar(a);
                    hand[1] = uchar(b);
                    hand[2] = uchar(c);
                    hand[3] = uchar(d);
                    for (int s = 2; s <= 53; ++s) {
                        if (s == a || s == b || s == c || s == d)
                            continue;
                        r.starterCard = uchar(s);
                        r.showLineCountA = 0;
                        r.showLineCountC = 0;
                        const int points = game->CalculateIndShowCardPoints(
                            which, hand, which == 0 ? r.showLinesA : r.showLinesC);
                        ++histogram[size_t(qBound(0, points, kMaxScore))];
                        if (++count == last)
                            return;
                    }
                }
            }
        }
    }
}

void BM_ShowEveryHand(benchmark::State& state)
{
    const int which = int(state.range(0));
    const int slot = which == 0 ? 0 : 1;
    for (auto _ : state)
        scoreAll(which, histograms[slot], combinations[slot]);
    state.SetItemsProcessed(state.iterations() * combinations[slot]);
    state.SetLabel(which == 0 ? "hand" : "crib");
}

BENCHMARK(BM_ShowEveryHand)->Arg(0)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ZANGame scorer(nullptr, nullptr);
    game = &scorer;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    std::printf("\nscore        hand        crib\n");
    for (int p = 0; p <= kMaxScore; ++p)
        std::printf("%5d %11lld %11lld\n", p, histograms[0][size_t(p)], histograms[1][size_t(p)]);
    for (int k = 0; k < 2; ++k) {
        long long total = 0;
        for (int p = 0; p <= kMaxScore; ++p)
            total += histograms[k][size_t(p)] * p;
        std::printf("%s: %lld combinations, mean %.4f\n", k == 0 ? "hand" : "crib", combinations[k],
                    combinations[k] ? double(total) / double(combinations[k]) : 0.0);
    }
    return 0;
}
