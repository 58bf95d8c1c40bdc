// The packet path against its irreducible work, measured in the same run:
//
// - sealing plus opening a packet of 100 bytes (a chat line), 1 KB and 32 KB
//   (a file piece), beside what no implementation can avoid for it: the MD5
//   of the digested bytes and zlib's crc32 over the body, twice each (once
//   per direction), plus one keystream pass over the body, all written here
//   apart from the code under test;
// - a 10 MB file sent piece by piece (text-like and binary), each piece
//   read, compressed, put in its command, packed, sealed and written to a
//   connection, beside zlib's deflate at level 6 over the same bytes in one
//   stream.
//
// After the usual table it prints each cost as a multiple of its reference;
// the file cases count their pieces and every compression they took.

// The reference digest is OpenSSL's own one-block MD5, without the generic
// layer's look-up.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "benchmain.h"
#include "buildconfig.h"
#include "transport.h"
#include "zan_buffer.h"
#include "zan_comm_api.h"
#include "zan_conn.h"
#include "zan_integrity.h"
#include "zan_log.h"
#include "zan_transfer_file.h"
#include "zan_wire.h"

#include <benchmark/benchmark.h>
#include <openssl/md5.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr uint32_t kKey = 0x5EED1234;

std::unique_ptr<ZAN_Buffer> makePacket(uint32_t length, uint32_t key)
{
    auto buffer = std::make_unique<ZAN_Buffer>(length + 1);
    buffer->InitHeader(length, 8, ZAN_HasCommands | (key ? ZAN_IsEncrypted : 0), key);
    buffer->SetAddress(0x1234, 0x90000000, ZAN_Address::Room, nullptr);
    buffer->SetDateTime(1765500000, 43200000);
    for (uint32_t i = ZAN_HeaderEndV7; i + 4 < length; ++i)
        buffer->m_pData[i] = char(i * 31);
    zanwire::putU32(buffer->m_pData + length - 4, length);
    buffer->m_nLength = length;
    return buffer;
}

void BM_SealAndOpen(benchmark::State& state)
{
    auto buffer = makePacket(uint32_t(state.range(0)), kKey);
    const uint32_t start = buffer->GetCommandStart();
    const std::string body(buffer->m_pData + start, buffer->m_nLength - start);
    for (auto _ : state) {
        buffer->Encrypt(kKey);
        if (buffer->Decrypt(kKey) != 0) {
            state.SkipWithError("a sealed packet did not open");
            break;
        }
    }
    // Opened, each packet is the one sealed.
    if (std::string(buffer->m_pData + start, buffer->m_nLength - start) != body)
        state.SkipWithError("the opened packet differs from the one sealed");
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// The keystream as plainly as it can be written: one little-endian word,
// two multiplications and an addition per four bytes.
void referenceKeystream(unsigned char* data, uint32_t length, uint32_t start, uint32_t key, uint16_t checksum)
{
    uint32_t k = (length + key + checksum) * 0x512DEA48u;
    for (uint32_t at = start; at + 4 <= length; at += 4) {
        const uint32_t word = uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16
                              | uint32_t(data[at + 3]) << 24;
        const uint32_t out = word ^ k;
        data[at] = uint8_t(out);
        data[at + 1] = uint8_t(out >> 8);
        data[at + 2] = uint8_t(out >> 16);
        data[at + 3] = uint8_t(out >> 24);
        k = ((k * 0x878D0C25u) ^ k) + key;
    }
}

// What sealing and opening cannot do without: the digest of the salt and the
// 38 header bytes and a 32-bit CRC of the body, once each way, and one pass
// of the keystream over the body.
void BM_IrreducibleWork(benchmark::State& state)
{
    auto buffer = makePacket(uint32_t(state.range(0)), kKey);
    auto* data = reinterpret_cast<unsigned char*>(buffer->m_pData);
    const uint32_t length = buffer->m_nLength;
    const uint32_t start = buffer->GetCommandStart();
    unsigned char digest[16];
    for (auto _ : state) {
        for (int direction = 0; direction < 2; ++direction) {
            MD5_CTX md5;
            MD5_Init(&md5);
            MD5_Update(&md5, ZAN_PACKET_SALT, 6);
            MD5_Update(&md5, data, 38);
            MD5_Final(digest, &md5);
            benchmark::DoNotOptimize(digest);
            benchmark::DoNotOptimize(crc32(0, data + start, uInt(length - start)));
        }
        referenceKeystream(data, length, start + 6, kKey, 0x4321);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// ---------------------------------------------------------------- files

constexpr int kFileSize = 10 << 20;

std::vector<unsigned char> makeFileData(int kind)
{
    std::vector<unsigned char> data;
    data.reserve(kFileSize + 16);
    std::mt19937 random(kind ? 12345 : 777);
    if (kind) {
        // Binary: bytes deflate cannot shrink, the hardest case for sizing.
        while (data.size() < size_t(kFileSize))
            data.push_back(static_cast<unsigned char>(random() >> 24));
    } else {
        // Text: words, numbers and line ends, about three to one.
        static const char* words[] = {"fifteen", "two", "crib", "peg", "nobs", "run", "of", "three", "flush",
                                      "deal", "cut", "go", "skunk", "hand", "box", "street"};
        while (data.size() < size_t(kFileSize)) {
            for (const char* c = words[random() % 16]; *c; ++c)
                data.push_back(static_cast<unsigned char>(*c));
            data.push_back(random() % 9 ? ' ' : '\n');
            if (random() % 5 == 0)
                for (char c : std::to_string(random() % 100000))
                    data.push_back(static_cast<unsigned char>(c));
        }
        data.resize(kFileSize);
    }
    return data;
}

const std::vector<unsigned char>& fileData(int kind)
{
    static std::vector<unsigned char> data[2] = {makeFileData(0), makeFileData(1)};
    return data[kind];
}

// A connection that takes every byte at once and keeps none.
class DiscardingTransport : public Transport
{
public:
    bool isValid() const override { return true; }
    qint64 bytesAvailable() const override { return 0; }
    qint64 peek(char*, qint64) override { return 0; }
    qint64 read(char*, qint64) override { return 0; }
    qint64 write(const char*, qint64 size) override
    {
        m_written += size;
        return size;
    }
    QAbstractSocket::SocketError error() const override { return QAbstractSocket::UnknownSocketError; }
    void close() override {}

    qint64 m_written = 0;
};

class FileEngine : public ZAN_Comm_Api
{
public:
    std::string directory;
    const char* HandleSetFilePath(bool, unsigned int) override { return directory.c_str(); }
    int Do_DeleteFileFrom(unsigned int, unsigned int, const char*) override { return 0; }
    char* HandleGetFileDescription(unsigned int, const char*) override { return nullptr; }
    void HandleFreeMemory(unsigned int, char* memory) override { std::free(memory); }
    char* HandleGetLocalFilename(unsigned int, const char*, const char*, long long) override { return nullptr; }
    int HandleFileTransferComplete(_Transfer_File* record) override
    {
        compressions += record->compressions;
        ++completed;
        return ZAN_Comm_Api::HandleFileTransferComplete(record);
    }
    int64_t compressions = 0;
    int64_t completed = 0;
};

void BM_FileSentInPieces(benchmark::State& state)
{
    const int kind = int(state.range(0));
    char directory[] = "/tmp/bench_packet.XXXXXX";
    if (!mkdtemp(directory)) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::string path = std::string(directory) + "/file.bin";
    {
        const auto& data = fileData(kind);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    }
    ZAN_Comm_Debug = -1; // the per-transfer log lines are not what is measured
    FileEngine engine;
    engine.directory = directory;
    engine.Initialize(0x77, 1);
    ZAN_Conn& slot = engine.m_pConnections[0];
    auto* transport = new DiscardingTransport;
    slot.m_pSocket = transport;
    slot.m_nState = 9;
    slot.m_bUpstream = 1;
    slot.m_nPeerId = 0x90000000u;
    slot.m_nVersion = 8;
    slot.m_nKey = kKey;
    int64_t pieces = 0;
    for (auto _ : state) {
        if (!engine.StartSendingFile(0x5678, 0, "file.bin", nullptr, nullptr, &slot)) {
            state.SkipWithError("the transfer did not start");
            break;
        }
        while (engine.m_pFileTransfer->Count()) {
            engine.m_pFileTransfer->XFer_SendFiles();
            // The peer's acknowledgement: the connection keeps nothing for resending.
            if (slot.m_pResendLast)
                slot.HandlePacketsAcked(slot.m_pResendLast->GetThisSignature());
            ++pieces;
        }
    }
    // Every file sent came to its end.
    if (engine.completed != int64_t(state.iterations()))
        state.SkipWithError("a file was not sent to its end");
    state.counters["compressions"] = double(engine.compressions) / double(std::max<int64_t>(1, int64_t(state.iterations())));
    state.counters["pieces"] = double(pieces) / double(std::max<int64_t>(1, int64_t(state.iterations())));
    state.counters["sent"] = double(transport->m_written) / double(std::max<int64_t>(1, int64_t(state.iterations())));
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileSize);
    std::remove(path.c_str());
    ::rmdir(directory);
}

void BM_DeflateOneStream(benchmark::State& state)
{
    const auto& data = fileData(int(state.range(0)));
    std::vector<unsigned char> out(deflateBound(nullptr, uLong(data.size())) + 64);
    for (auto _ : state) {
        z_stream stream{};
        deflateInit(&stream, 6);
        stream.next_in = const_cast<Bytef*>(data.data());
        stream.avail_in = uInt(data.size());
        stream.next_out = out.data();
        stream.avail_out = uInt(out.size());
        if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
            state.SkipWithError("deflate did not finish");
        state.counters["compressed"] = double(stream.total_out);
        deflateEnd(&stream);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileSize);
}

} // namespace

// Repeated, and the median taken, so that a busy machine's moments weigh less.
BENCHMARK(BM_SealAndOpen)->Arg(100)->Arg(1024)->Arg(32768)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_IrreducibleWork)->Arg(100)->Arg(1024)->Arg(32768)->Repetitions(5)->ReportAggregatesOnly(true);
// 0: text-like, 1: binary.
BENCHMARK(BM_FileSentInPieces)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DeflateOneStream)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

namespace {

// The usual console table, then each cost as a multiple of its reference.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Colour only on a terminal, as the library's own main does.
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Color : OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions, the median stands for the case; a single run stands for itself.
            const bool aggregate = run.run_type == Run::RT_Aggregate;
            if (run.error_occurred || (aggregate && run.aggregate_name != "median"))
                continue;
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            if (!aggregate && m_seconds.count(name))
                continue;
            m_seconds[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nSeal+open against its irreducible work (2 x MD5 of the digested bytes, 2 x zlib crc32 of the "
                    "body, 1 keystream pass), same run:\n");
        for (const char* size : {"100", "1024", "32768"})
            print(std::string("  ") + size + "-byte packet", "BM_SealAndOpen/", "BM_IrreducibleWork/", size);
        std::printf("A 10 MB file sent piece by piece against zlib deflate level 6 over it in one stream, same run:\n");
        print("  text-like", "BM_FileSentInPieces/", "BM_DeflateOneStream/", "0");
        print("  binary   ", "BM_FileSentInPieces/", "BM_DeflateOneStream/", "1");
    }

private:
    void print(const std::string& label, const std::string& measured, const std::string& reference,
               const std::string& arg) const
    {
        const double a = time(measured + arg);
        const double b = time(reference + arg);
        if (a <= 0 || b <= 0)
            return;
        std::printf("%s: %.3g us against %.3g us = %.2f x\n", label.c_str(), a * 1e6, b * 1e6, a / b);
    }

    double time(const std::string& name) const
    {
        const auto it = m_seconds.find(name);
        return it == m_seconds.end() ? 0 : it->second;
    }

    std::map<std::string, double> m_seconds;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::CheckedReporter<RatioReporter> reporter;
    return bench::runCases(reporter);
}
