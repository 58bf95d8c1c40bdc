#pragma once

// What every benchmark program does around its cases: it runs headless, and
// its exit status says whether every case ran and measured what it should.
// A case that finds its result wrong (a known count, a line that did not
// arrive) reports it with SkipWithError; the library itself would still
// exit with 0, so the smoke runs of the suite would not see it.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>
#include <vector>

#include <unistd.h>

namespace bench {

// Before the toolkit's application object: no window is ever shown, so no
// display is needed. A platform the user names still wins.
inline void useHeadlessPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The suite's smoke run (ZAN_BENCH_SMOKE set): every case once and as
// briefly as it allows, to show that it still runs and still measures the
// right thing; the figures of such a run mean nothing.
inline bool smokeRun()
{
    return !qEnvironmentVariableIsEmpty("ZAN_BENCH_SMOKE");
}

// A case's fixed number of rounds, one in a smoke run.
inline int rounds(int measured)
{
    return smokeRun() ? 1 : measured;
}

// A reporter that counts the cases which reported an error, over the one it
// extends (the console table, or a benchmark's own).
template <class Base = benchmark::ConsoleReporter>
class CheckedReporter : public Base
{
public:
    using Base::Base;

    void ReportRuns(const std::vector<benchmark::BenchmarkReporter::Run>& runs) override
    {
        for (const benchmark::BenchmarkReporter::Run& run : runs) {
            if (run.error_occurred)
                ++m_errors;
        }
        Base::ReportRuns(runs);
    }

    int errors() const { return m_errors; }

private:
    int m_errors = 0;
};

// Colour only on a terminal, as the library's own main does.
inline benchmark::ConsoleReporter::OutputOptions consoleOptions()
{
    return isatty(fileno(stdout)) ? benchmark::ConsoleReporter::OO_Color : benchmark::ConsoleReporter::OO_None;
}

// Runs the cases (the flags already parsed) through the reporter and answers
// the exit status: 1 when a case reported an error.
template <class Reporter>
int runCases(Reporter& reporter)
{
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.errors() == 0 ? 0 : 1;
}

// Parses the library's flags and runs the cases on the console: 1 for an
// unknown flag or a case in error.
inline int runCases(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CheckedReporter<> reporter(consoleOptions());
    return runCases(reporter);
}

} // namespace bench
