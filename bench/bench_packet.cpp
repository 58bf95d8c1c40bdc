// Sealing and opening cost of a small chat packet and a file piece, beside the
// cost of their two parts (the header digest and the body checksum), measured
// in the same run so their ratios can be compared.

#include "zan_buffer.h"
#include "zan_integrity.h"
#include "zan_wire.h"

#include <benchmark/benchmark.h>

#include <memory>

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

BENCHMARK_MAIN();
