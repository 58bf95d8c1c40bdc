// A roster arriving at login: the friends server reports it one member at a
// time, and each report is handed to the friends window through its
// callback, as the friends connection's poll hands it, into the roster
// model. Rosters of 100 to 10,000 members: friends with "Show Only
// Online" off and on, blocked players, ignored players, one case each, in
// which every size brings 10,000 members a round. A member's cost must not
// grow with the roster: the run prints, for each kind, the time per member
// by size and that of 10,000 against that of 100, and fails when one is 2
// or more (outside the suite's smoke run, whose figures mean nothing).

#include "benchmain.h"
#include "friendslist.h"
#include "zanmobilefriends.h"
#include "zan_wirewords.h"

#include <QApplication>
#include <QMap>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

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

struct Size
{
    int members = 0;
    std::vector<Report> roster;
    int rows = 0;
    double seconds = 0;
    int64_t arrived = 0;
};

// One round times every size in turn, so that all of them meet the machine
// in the same state: a roster of thousands touches more memory than the
// fastest caches hold, and its time moves with whatever else the machine
// does.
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
    friendsList& model = window.friendsModel;
    for (auto _ : state) {
        double round = 0;
        for (Size& size : sizes) {
            for (int n = 0; n < kMembersPerSize / size.members; ++n) {
                // Empty and built, as after a login's options.
                model.resetFriends();
                model.defaultGroupPopList();
                const auto start = std::chrono::steady_clock::now();
                for (Report& r : size.roster)
                    deliver(window, kind, r);
                const auto end = std::chrono::steady_clock::now();
                const double seconds = std::chrono::duration<double>(end - start).count();
                size.seconds += seconds;
                size.arrived += size.members;
                round += seconds;
            }
            const int listed = kind == Blocked   ? model.getBlockedFriendsCount()
                               : kind == Ignored ? model.getIgnoredFriendsCount()
                                                 : model.getFriendsPlayerCount();
            if (listed != size.members || model.rowCount() != size.rows) {
                state.SkipWithError("the roster does not show every member who arrived");
                return;
            }
        }
        state.SetIterationTime(round);
    }
    int64_t arrived = 0;
    for (const Size& size : sizes) {
        state.counters["us_" + std::to_string(size.members)] = 1e6 * size.seconds / double(size.arrived);
        arrived += size.arrived;
    }
    state.SetItemsProcessed(arrived);
    state.SetLabel(kKindNames[kind]);
}

// The console table, then each kind's time per member by size and the
// ratio of 10,000 against 100.
class RatioReporter : public bench::CheckedReporter<>
{
public:
    using CheckedReporter::CheckedReporter;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            QMap<int, double>& times = m_perMember[run.report_label];
            for (const int members : kSizes) {
                const auto found = run.counters.find("us_" + std::to_string(members));
                if (found != run.counters.end())
                    times[members] = found->second.value;
            }
        }
        CheckedReporter::ReportRuns(runs);
    }

    // 0 when every kind's ratio is under the goal (or the run is a smoke
    // run), else 1.
    int reportRatios() const
    {
        int failed = 0;
        std::printf("\nTime per member (us) by roster size, and 10,000 against 100 (goal: under 2):\n");
        std::printf("  %-30s", "");
        for (const int members : kSizes)
            std::printf(" %8d", members);
        std::printf("    ratio\n");
        for (const char* name : kKindNames) {
            const QMap<int, double> times = m_perMember.value(name);
            if (!times.contains(100) || !times.contains(10000)) {
                std::printf("  %-30s not measured\n", name);
                continue;
            }
            std::printf("  %-30s", name);
            for (const int members : kSizes)
                std::printf(" %8.3f", times.value(members));
            const double ratio = times.value(10000) / times.value(100);
            std::printf("    %.2f\n", ratio);
            if (ratio >= 2 && !bench::smokeRun())
                failed = 1;
        }
        std::fflush(stdout);
        return failed;
    }

private:
    QMap<std::string, QMap<int, double>> m_perMember;
};

} // namespace

BENCHMARK(BM_RosterArrives)
    ->DenseRange(FriendsAll, Ignored)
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
