// Sealing and opening cost of a small chat packet and a file piece, beside the
// cost of their two parts (the header digest and the body checksum), measured
// in the same run so their ratios can be compared.

#include "zan_buffer.h"
#include "zan_integrity.h"
#include "zan_wire.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

std::unique_ptr<ZAN_Buffer> makePacket(uint32_t length, uint32_t key)
{
    auto buffer = std::make_unique<ZAN_Buffer>(length + 1);
    buffer->InitHeader(length, 8, ZAN_HasCommands | (key ? ZAN_IsEncrypted : 0), key);
    buffer->SetAddress(0x1234, 0x90000000, ZAN_AddrRoom, nullptr);
    buffer->SetDateTime(1765500000, 43200000);
    for (uint32_t i = ZAN_HeaderEndV7; i + 4 < length; ++i)
        buffer->m_pData[i] = char(i * 31);
    zanwire::putU32(buffer->m_pData + length - 4, length);
    buffer->m_nLength = length;
    return buffer;
}

void BM_SealAndOpen(benchmark::State& state)
{
    auto buffer = makePacket(uint32_t(state.range(0)), 0x5EED1234);
    for (auto _ : state) {
        buffer->Encrypt(0x5EED1234);
        benchmark::DoNotOptimize(buffer->Decrypt(0x5EED1234));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_HeaderDigest(benchmark::State& state)
{
    auto buffer = makePacket(uint32_t(state.range(0)), 0);
    unsigned char digest[16];
    for (auto _ : state) {
        ZAN_ComputeDigest(buffer->m_pData, buffer->m_nLength, digest);
        benchmark::DoNotOptimize(digest);
    }
}

void BM_BodyChecksum(benchmark::State& state)
{
    auto buffer = makePacket(uint32_t(state.range(0)), 0);
    const uint32_t start = buffer->GetCommandStart();
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeCRC(buffer->m_pData + start, buffer->m_nLength - start));
    state.SetBytesProcessed(int64_t(state.iterations()) * (state.range(0) - start));
}

} // namespace

// A 100-byte chat line packet and a 32 KB file piece.
BENCHMARK(BM_SealAndOpen)->Arg(100)->Arg(32768);
BENCHMARK(BM_HeaderDigest)->Arg(100)->Arg(32768);
BENCHMARK(BM_BodyChecksum)->Arg(100)->Arg(32768);

namespace {

// The usual console table, then the figures the numbers are run for: sealing
// plus opening against one digest and against one body checksum, per size.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Colour only on a terminal, as the library's own main does.
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Color : OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions, the mean stands for the size; a single run stands for itself.
            const bool aggregate = run.run_type == Run::RT_Aggregate;
            if (run.error_occurred || (aggregate && run.aggregate_name != "mean"))
                continue;
            const std::string name = run.run_name.str();
            if (!aggregate && m_nsPerIteration.count(name))
                continue;
            m_nsPerIteration[name] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nSeal+open cost, in the same run:\n");
        for (const char* size : {"100", "32768"}) {
            const double both = time("BM_SealAndOpen/", size);
            const double digest = time("BM_HeaderDigest/", size);
            const double checksum = time("BM_BodyChecksum/", size);
            if (both <= 0 || digest <= 0 || checksum <= 0)
                continue;
            std::printf("  %5s-byte packet: %.1f x one digest (MD5 of the digested bytes), %.2f x one body checksum\n",
                        size, both / digest, both / checksum);
        }
    }

private:
    double time(const std::string& benchmark, const char* size) const
    {
        const auto it = m_nsPerIteration.find(benchmark + size);
        return it == m_nsPerIteration.end() ? 0 : it->second;
    }

    std::map<std::string, double> m_nsPerIteration;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
