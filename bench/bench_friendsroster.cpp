// A roster arriving at login: the friends server reports it one member at a
// time, and each report is handed to the friends window through its
// callback, as the friends connection's poll hands it, into the roster
// model. Rosters of 100 to 10,000 members: friends with "Show Only
// Online" off and on, blocked players, ignored players, one case each, in
// which every size brings 10,000 members a round. A member's cost must not
// grow with the roster: the run prints, for each kind, the time per member
// by size (each size's fastest round: the others carry more of the
// machine's other work) and that of 10,000 against that of 100, with the
// spread of the rounds, and fails when a ratio is 2 or more (outside the
// suite's smoke run, whose figures mean nothing).

#include "benchmain.h"
#include "friendslist.h"
#include "zanmobilefriends.h"
#include "zan_wirewords.h"

#include <QApplication>
#include <QMap>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <time.h>

namespace {

enum Kind { FriendsAll = 0, FriendsOnline = 1, Blocked = 2, Ignored = 3 };
const char* const kKindNames[] = {"friends, filter off", "friends, \"Show Only Online\"", "blocked players",
                                  "ignored players"};

struct Report
{
    uint32_t id;
    QByteArray nick;
    QByteArray group;
    uint16_t status;
    uint16_t sortOrder;
    uint16_t icon;
};

// A roster as a server could send it: names of every kind, a few friends
// groups, staff sort orders now and then, a third of the members offline,
// in no particular order.
std::vector<Report> rosterOf(int members)
{
    static const char* const stems[] = {"Ann", "bob", "Card_Shark", "zed", "pegger", "Crib", "skunk", "nobs"};
    static const char* const groups[] = {"Pals", "Club", "family", "Work", "1st table"};
    static const uint16_t statuses[] = {Status_Online, Status_Busy, Status_DoNotDisturb, 0, Status_AppearOffline,
                                        Status_Online};
    std::mt19937 rng(4242);
    std::vector<Report> roster;
    roster.reserve(size_t(members));
    for (int i = 0; i < members; ++i) {
        Report r;
        r.id = uint32_t(100000 + i);
        // Drawn one by one: the order of a call's arguments is the
        // compiler's, and the roster must be the same with any.
        const char* stem = stems[rng() % 8];
        r.nick = QByteArray(stem) + QByteArray::number(uint(rng() % 1000000));
        r.group = groups[rng() % 5];
        r.status = statuses[rng() % 6];
        r.sortOrder = uint16_t(rng() % 16 == 0 ? 40 + rng() % 20 : 0);
        r.icon = uint16_t(rng() % 200);
        roster.push_back(r);
    }
    return roster;
}

void deliver(ZANMobileFriends& window, int kind, Report& r)
{
    switch (kind) {
    case Blocked:
        window.Rcv_FriendBlock(r.id, r.nick.data(), r.status, 0, r.sortOrder, r.icon);
        break;
    case Ignored:
        window.Rcv_FriendIgnore(r.id, r.nick.data(), r.status, 0, r.sortOrder, r.icon);
        break;
    default:
        window.Rcv_FriendAdd(r.id, r.nick.data(), r.group.data(), r.status, 0, r.sortOrder, r.icon);
        break;
    }
}

// The rows the roster must show: each shown member, the headings of the
// groups that show any, and a blank row under an empty special heading.
int expectedRows(int kind, const std::vector<Report>& roster)
{
    QMap<QByteArray, int> shown;
    for (const Report& r : roster) {
        const bool offline = r.status == 0 || r.status == Status_AppearOffline;
        if (kind == FriendsOnline && offline)
            continue;
        shown[kind == Blocked ? "B" : kind == Ignored ? "I" : r.group] += 1;
    }
    int rows = 0;
    for (const int n : shown)
        rows += n + 1;
    // The special groups that stay empty show a heading and a blank row,
    // unless only the online are shown.
    const int emptySpecial = kind == Blocked || kind == Ignored ? 1 : 2;
    if (kind != FriendsOnline)
        rows += 2 * emptySpecial;
    return rows;
}

constexpr int kSizes[] = {100, 250, 1000, 2000, 10000};
// Members that arrive in each size per round: 100 rosters of 100, ... one
// of 10,000.
constexpr int kMembersPerSize = 10000;
// A member of the largest roster must cost less than this many times one
// of the smallest.
constexpr double kGoal = 2;
// The rounds a case measures at least (one in a smoke run), and while a
// ratio is not under the goal, at most, and for how long.
constexpr int kRounds = 30;
constexpr int kMaxRounds = 1000;
constexpr double kMaxSeconds = 60;

// The time this thread has run. On a busy machine the thread also waits
// for a processor between its turns, for as long as the others' work
// takes: none of that is a member's cost.
double threadSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// A size's estimate: its fastest round.
double fastestOf(const std::vector<double>& rounds)
{
    return *std::min_element(rounds.begin(), rounds.end());
}

struct Size
{
    int members = 0;
    std::vector<Report> roster;
    int rows = 0;
    // The seconds each round took to bring its members.
    std::vector<double> rounds;

    double fastest() const { return fastestOf(rounds); }
};

// The ratio of the largest roster's fastest round against the smallest's.
double ratioOf(const std::vector<Size>& sizes)
{
    return sizes.back().fastest() / sizes.front().fastest();
}

// What a kind measured: by roster size, the seconds of each of its rounds.
std::map<std::string, std::map<int, std::vector<double>>> g_rounds;

// One round: every size in turn brings its 10,000 members. False when the
// roster does not show every member who arrived.
bool measureRound(ZANMobileFriends& window, int kind, std::vector<Size>& sizes)
{
    friendsList& model = window.friendsModel;
    for (Size& size : sizes) {
        double seconds = 0;
        for (int n = 0; n < kMembersPerSize / size.members; ++n) {
            // Empty and built, as after a login's options.
            model.resetFriends();
            model.defaultGroupPopList();
            const double start = threadSeconds();
            for (Report& r : size.roster)
                deliver(window, kind, r);
            seconds += threadSeconds() - start;
        }
        size.rounds.push_back(seconds);
        const int listed = kind == Blocked   ? model.getBlockedFriendsCount()
                           : kind == Ignored ? model.getIgnoredFriendsCount()
                                             : model.getFriendsPlayerCount();
        if (listed != size.members || model.rowCount() != size.rows)
            return false;
    }
    return true;
}

// A round times every size in turn, so that all of them meet the machine in
// the same state: a roster of thousands touches more memory than the
// fastest caches hold, and its time moves with whatever else the machine
// does, on a busy machine by twice and more from one round to the next.
// Each size's estimate is its fastest round, the one the other work held
// up least: more rounds only bring it nearer the cost. So while a ratio is
// not under the goal, rounds go on, within a bound, for a quieter moment;
// a roster whose cost does grow fails at the bound.
void BM_RosterArrives(benchmark::State& state)
{
    const int kind = int(state.range(0));
    std::vector<Size> sizes;
    for (const int members : kSizes) {
        Size size;
        size.members = members;
        size.roster = rosterOf(members);
        size.rows = expectedRows(kind, size.roster);
        sizes.push_back(std::move(size));
    }
    ZANMobileFriends window;
    window.systemOptions = kind == FriendsOnline ? ZAN_SystemOption::ShowOnlyOnline : 0;
    for (auto _ : state) {
        const auto began = std::chrono::steady_clock::now();
        auto goOn = [&](int rounds) {
            if (rounds < bench::rounds(kRounds))
                return true;
            const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - began;
            return !bench::smokeRun() && ratioOf(sizes) >= kGoal && rounds < kMaxRounds
                   && spent.count() < kMaxSeconds;
        };
        for (int rounds = 0; goOn(rounds); ++rounds) {
            if (!measureRound(window, kind, sizes)) {
                state.SkipWithError("the roster does not show every member who arrived");
                return;
            }
        }
        // The case's time: a round of every size's fastest.
        double fastest = 0;
        for (const Size& size : sizes)
            fastest += size.fastest();
        state.SetIterationTime(fastest);
    }
    std::map<int, std::vector<double>>& measured = g_rounds[kKindNames[kind]];
    for (const Size& size : sizes) {
        std::vector<double>& rounds = measured[size.members];
        rounds.insert(rounds.end(), size.rounds.begin(), size.rounds.end());
        state.counters["us_" + std::to_string(size.members)] = 1e6 * size.fastest() / kMembersPerSize;
    }
    state.counters["rounds"] = double(sizes.front().rounds.size());
    state.SetLabel(kKindNames[kind]);
}

// Each kind's time per member by size in its fastest round and in its
// slowest, and the ratio of 10,000 against 100: of the fastest rounds,
// and the lowest and highest that single rounds gave.
class RatioReporter : public bench::CheckedReporter<>
{
public:
    using CheckedReporter::CheckedReporter;

    // 0 when every kind's ratio is under the goal (or the run is a smoke
    // run), else 1.
    int reportRatios() const
    {
        int failed = 0;
        std::printf("\nTime per member (us, the thread's own time) by roster size, and 10,000 against 100\n"
                    "(goal: under %.0f). Every size is timed once in each round, in turn, ",
                    kGoal);
        if (bench::smokeRun())
            std::printf("in one round (a smoke run:\nits figures mean nothing).\n");
        else
            std::printf("in %d rounds or, while\na ratio is not under the goal, up to %d rounds or %.0f s.\n",
                        kRounds, kMaxRounds, kMaxSeconds);
        std::printf("A size's estimate is its fastest round, the one that the machine's other work held up\n"
                    "least: the estimate that holds on a shared machine. The spread of the rounds: each\n"
                    "size's slowest round, and the lowest and highest ratio of single rounds.\n");
        std::printf("  %-38s", "");
        for (const int members : kSizes)
            std::printf(" %8d", members);
        std::printf("    ratio\n");
        for (const char* name : kKindNames) {
            const auto found = g_rounds.find(name);
            if (found == g_rounds.end()) {
                std::printf("  %-30s not measured\n", name);
                continue;
            }
            const std::map<int, std::vector<double>>& rounds = found->second;
            auto perMember = [](double seconds) { return 1e6 * seconds / kMembersPerSize; };
            const std::vector<double>& small = rounds.begin()->second;
            const std::vector<double>& large = rounds.rbegin()->second;
            const double ratio = fastestOf(large) / fastestOf(small);
            double lowest = large[0] / small[0];
            double highest = lowest;
            for (size_t i = 1; i < small.size(); ++i) {
                lowest = std::min(lowest, large[i] / small[i]);
                highest = std::max(highest, large[i] / small[i]);
            }
            std::printf("  %-30s fastest", name);
            for (const int members : kSizes) {
                const std::vector<double>& r = rounds.at(members);
                std::printf(" %8.3f", perMember(fastestOf(r)));
            }
            std::printf("    %.2f\n", ratio);
            std::printf("  %-30s slowest", "");
            for (const int members : kSizes) {
                const std::vector<double>& r = rounds.at(members);
                std::printf(" %8.3f", perMember(*std::max_element(r.begin(), r.end())));
            }
            std::printf("    rounds %.2f to %.2f, %zu round%s\n", lowest, highest, small.size(),
                        small.size() == 1 ? "" : "s");
            if (ratio >= kGoal && !bench::smokeRun())
                failed = 1;
        }
        std::fflush(stdout);
        return failed;
    }
};

} // namespace

BENCHMARK(BM_RosterArrives)
    ->DenseRange(FriendsAll, Ignored)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The friends window is made, never shown; it keeps its geometry in a
    // settings store of its own.
    bench::useHeadlessPlatform();
    QApplication app(argc, argv);
    QTemporaryDir store;
    if (!store.isValid())
        return 1;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, store.path());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter(bench::consoleOptions());
    const int status = bench::runCases(reporter);
    return reporter.reportRatios() | status;
}
