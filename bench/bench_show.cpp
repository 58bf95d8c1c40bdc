// Scores every hand of four cards with every start card - all 12,994,800
// combinations - as a hand and as a crib, prints the distribution of the
// scores, their sum, their mean and the time per hand, and checks them: a
// score outside 0 to 29 or figures other than the known ones fail the run.

#include "benchmain.h"
#include "zangame.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>

namespace {

constexpr int kMaxScore = 29;
using Histogram = std::array<long long, kMaxScore + 1>;

// What one pass over every combination found.
struct Tally
{
    Histogram histogram{};
    long long combinations = 0;
    long long points = 0;     // the raw scores summed, whatever they are
    long long outOfRange = 0; // scores below 0 or above 29
    int firstBad = 0;         // the first such score
    bool ran = false;
};

// The known figures of every combination: zeros, hands of 29, points in all.
struct Known
{
    long long zeros;
    long long twentyNines;
    long long points;
};
constexpr long long kCombinations = 12994800;
constexpr Known kKnown[2] = {{1009008, 4, 61974180}, {1022208, 4, 61528020}};

ZANGame* game = nullptr;
Tally tallies[2];

// which 0: as a hand, 2: as the crib.
void scoreAll(int which, Tally& tally)
{
    tally = Tally();
    tally.ran = true;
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
                        tally.points += points;
                        ++tally.combinations;
                        if (points < 0 || points > kMaxScore) {
                            if (tally.outOfRange++ == 0)
                                tally.firstBad = points;
                            continue;
                        }
                        ++tally.histogram[size_t(points)];
                        if (tally.combinations == last)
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
        scoreAll(which, tallies[slot]);
    state.SetItemsProcessed(state.iterations() * tallies[slot].combinations);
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
        std::printf("%5d %11lld %11lld\n", p, tallies[0].histogram[size_t(p)], tallies[1].histogram[size_t(p)]);
    bool good = true;
    for (int k = 0; k < 2; ++k) {
        const char* name = k == 0 ? "hand" : "crib";
        const Tally& t = tallies[k];
        if (!t.ran) {
            // A filter left this one out: nothing measured, nothing to check.
            std::printf("%s: not run\n", name);
            continue;
        }
        std::printf("%s: %lld combinations, %lld points, mean %.4f\n", name, t.combinations, t.points,
                    t.combinations ? double(t.points) / double(t.combinations) : 0.0);
        if (t.outOfRange) {
            std::printf("%s: FAILED: %lld scores outside 0 to %d, the first %d\n", name, t.outOfRange, kMaxScore,
                        t.firstBad);
            good = false;
        }
        if (bench::smokeRun())
            continue; // stopped early: the whole's figures are not there to check
        const Known& known = kKnown[k];
        if (t.combinations != kCombinations || t.histogram[0] != known.zeros
            || t.histogram[kMaxScore] != known.twentyNines || t.points != known.points) {
            std::printf("%s: FAILED: expected %lld combinations, %lld zeros, %lld of %d and %lld points; got %lld, "
                        "%lld, %lld and %lld\n",
                        name, kCombinations, known.zeros, known.twentyNines, kMaxScore, known.points, t.combinations,
                        t.histogram[0], t.histogram[kMaxScore], t.points);
            good = false;
        }
    }
    return good ? 0 : 1;
}
