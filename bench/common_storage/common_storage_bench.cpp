// Our DES and Base64 against OpenSSL's in the same run, and the cost of one change to the
// encrypted key-value file as it grows, against a bare write + fsync + rename of the same size.
// Cipher and codec ratios use CPU time (meaningful on a busy machine); the file ratios use wall
// time, since waiting for the disk is their cost.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include "bench/support/ratio_reporter.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/storage/des.h"
#include "common/storage/encrypted_data.h"
#include "common/storage/encryption_handler.h"
#include "common/util/base64.h"
#include "engine/core/application.h"
#include "tests/common/storage/openssl_oracle.h"

namespace {

using Common::Base::DES;
using Common::Base::EncryptedData;
using Common::Base::EncryptionHandler;

constexpr size_t kMiB = 1 << 20;

const std::string& Data() {
    static const std::string data = [] {
        std::string d(kMiB, '\0');
        std::mt19937 rng(1);
        for (char& c : d) c = char(rng());
        return d;
    }();
    return data;
}

const Oracle::Bytes8 kKey = {'A', 't', '3', 'l', 'i', 'e', 'r', '!'};

void BM_DesOurs_1MiB(benchmark::State& state) {
    const std::string& data = Data();
    std::u16string chars(data.begin(), data.end());  // the cipher takes 16-bit characters
    for (auto& c : chars) c = char16_t(static_cast<unsigned char>(c));
    std::vector<unsigned char> out(kMiB);
    DES des;
    des.setKey(std::u16string(kKey.begin(), kKey.end()));
    des.produceSubKey();
    for (auto _ : state) {
        for (size_t at = 0; at < kMiB; at += 8) {
            des.setMsg(std::u16string_view(chars.data() + at, 8));
            des.crypte();
            for (size_t i = 0; i < 8; ++i) out[at + i] = static_cast<unsigned char>(des.m_cryptedMsg[i]);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMiB));
}
BENCHMARK(BM_DesOurs_1MiB);

void BM_DesOpenSsl_1MiB(benchmark::State& state) {
    const std::string& data = Data();
    std::vector<unsigned char> out(kMiB);
    for (auto _ : state) {
        for (size_t at = 0; at < kMiB; at += 8) {
            Oracle::Bytes8 block;
            for (size_t i = 0; i < 8; ++i) block[i] = static_cast<unsigned char>(data[at + i]);
            const auto r = Oracle::DesEncrypt(kKey, block);
            for (size_t i = 0; i < 8; ++i) out[at + i] = r[i];
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMiB));
}
BENCHMARK(BM_DesOpenSsl_1MiB);

// The oracle rebuilds OpenSSL's key schedule for every block; this is the same work with one
// schedule, the fair reference for a reused instance.
void BM_DesOpenSslOneSchedule_1MiB(benchmark::State& state) {
    const std::string& data = Data();
    std::vector<unsigned char> out(kMiB);
    for (auto _ : state) {
        Oracle::DesEcbEncrypt(kKey, reinterpret_cast<const unsigned char*>(data.data()), out.data(), kMiB);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMiB));
}
BENCHMARK(BM_DesOpenSslOneSchedule_1MiB);

// The encrypted file's path: text through EncryptionHandler, as every stored key and value goes.
void BM_DesEncryptionHandler_1MiB(benchmark::State& state) {
    EncryptionHandler::SetDES_KEY("At3lier!");
    const std::string text(Data().size(), 'a');
    for (auto _ : state) benchmark::DoNotOptimize(EncryptionHandler::encrypt(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMiB));
}
BENCHMARK(BM_DesEncryptionHandler_1MiB);

void BM_Base64Ours_1MiB(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Common::Util::Base64Encode(Data()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMiB));
}
BENCHMARK(BM_Base64Ours_1MiB);

void BM_Base64OpenSsl_1MiB(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Oracle::Base64Encode(Data()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMiB));
}
BENCHMARK(BM_Base64OpenSsl_1MiB);

std::filesystem::path BenchFolder() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("atelier-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        Engine::Application::SetPersistentDataPath(d);
        return d;
    }();
    return dir;
}

// One SetString into a store that already holds N entries (the whole file is rewritten).
void BM_SetString(benchmark::State& state) {
    BenchFolder();
    const bool encrypt = state.range(1) != 0;
    EncryptionHandler::SetDES_KEY("At3lier!");
    const std::string name = "bench_" + std::to_string(state.range(0)) + (encrypt ? "_enc" : "");
    EncryptedData store(name, encrypt);
    for (int64_t i = 0; i < state.range(0); ++i)
        store.SetString("message_" + std::to_string(i), std::string(48, char('a' + i % 26)));
    int64_t n = 0;
    for (auto _ : state) store.SetString("counter", std::to_string(++n));
    state.counters["file_bytes"] = double(std::filesystem::file_size(store.filePath()));
}
BENCHMARK(BM_SetString)->ArgsProduct({{10, 100, 1000}, {0, 1}})->Unit(benchmark::kMicrosecond);

// The floor under every change: write the same bytes to a temporary file, fsync, rename, fsync
// the folder.
void BM_BareFsyncRename(benchmark::State& state) {
    const auto dir = BenchFolder();
    std::map<std::string, std::string> entries;
    for (int64_t i = 0; i < state.range(0); ++i)
        entries["message_" + std::to_string(i)] = std::string(48, char('a' + i % 26));
    const std::string data = EncryptedData::Format(entries);
    const auto tmp = dir / "bare.tmp", target = dir / "bare.txt";
    for (auto _ : state) {
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        benchmark::DoNotOptimize(::write(fd, data.data(), data.size()));
        ::fsync(fd);
        ::close(fd);
        ::rename(tmp.c_str(), target.c_str());
        const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
        ::fsync(folder);
        ::close(folder);
    }
}
BENCHMARK(BM_BareFsyncRename)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    BenchSupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_DesOurs_1MiB", "BM_DesOpenSslOneSchedule_1MiB", 2.0, BenchSupport::Clock::Cpu);
    reporter.PrintRatio("BM_DesOurs_1MiB", "BM_DesOpenSsl_1MiB", 2.0, BenchSupport::Clock::Cpu);
    reporter.PrintRatio("BM_DesEncryptionHandler_1MiB", "BM_DesOpenSslOneSchedule_1MiB", 1.5, BenchSupport::Clock::Cpu);
    reporter.PrintRatio("BM_Base64Ours_1MiB", "BM_Base64OpenSsl_1MiB", 2.0, BenchSupport::Clock::Cpu);
    for (const char* n : {"10", "100", "1000"}) {
        reporter.PrintRatio(std::string("BM_SetString/") + n + "/0", std::string("BM_BareFsyncRename/") + n, 0);
        reporter.PrintRatio(std::string("BM_SetString/") + n + "/1", std::string("BM_BareFsyncRename/") + n, 0);
    }
    std::filesystem::remove_all(BenchFolder());
    benchmark::Shutdown();
    return 0;
}
