// PostMessage of a cached message with 10, 100 and 1000 messages already cached, against the bare
// file syncs it implies: "NET_WORK" rewritten twice (the id, then the body) and the preferences
// store saved once, each a temporary file synced and renamed over the old one, folder synced.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/support/ratio_reporter.h"
#include "common/net/http_network.h"
#include "engine/core/engine.h"
#include "engine/core/world.h"

namespace {

namespace fs = std::filesystem;

const std::string kBody(120, 'm');  // a small game message

fs::path FreshFolder(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("atelier-bench-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void Sync(const fs::path& file, const std::string& content) {
    const fs::path tmp = file.string() + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return;
    if (::write(fd, content.data(), content.size()) < 0) {}
    ::fsync(fd);
    ::close(fd);
    ::rename(tmp.c_str(), file.c_str());
    const int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void BM_PostMessageCached(benchmark::State& state) {
    const auto cached = size_t(state.range(0));
    const fs::path dir = FreshFolder("post" + std::to_string(cached));
    Engine::Log::SetEcho(false);
    Engine::World::Get().Reset();
    Engine::Application::SetPersistentDataPath(dir);
    Engine::PlayerPrefs::SetFile({});
    Engine::PlayerPrefs::Reload();
    Common::Net::HttpNetwork* net;
    {
        Engine::BuildScope scope;
        net = Engine::GameObject::Create("NetWork")->AddComponent<Common::Net::HttpNetwork>();
        net->URL = "";  // no address: the request ends at once, only the cache work is measured
    }
    const std::vector<uint8_t> body(kBody.begin(), kBody.end());
    for (size_t i = 0; i < cached; ++i) net->PostMessage(body, nullptr, true, {}, Common::Net::Priority::LOW);
    Engine::Frame::Tick();

    for (auto _ : state) {
        net->PostMessage(body, nullptr, true, {}, Common::Net::Priority::HIGH);
        state.PauseTiming();
        // Keep the cache at its size: the newest HIGH message goes again.
        net->RemoveCacheMsg(std::stoull(net->highKeys().back()), Common::Net::Priority::HIGH);
        Engine::Frame::Tick();
        state.ResumeTiming();
    }
    Engine::World::Get().Reset();
    fs::remove_all(dir);
}

void BM_BareSyncsOfAPost(benchmark::State& state) {
    const auto cached = size_t(state.range(0));
    const fs::path dir = FreshFolder("bare" + std::to_string(cached));
    // Files of the sizes the channel writes. A cached entry of the store is Base64 of its key
    // ("high123"), '-', Base64 of the Base64 body, '-'; the preferences hold each id and its '-'.
    const auto base64 = [](size_t n) { return 4 * ((n + 2) / 3); };
    const std::string store(cached * (base64(8) + 1 + base64(base64(kBody.size())) + 1), 'x');
    const std::string prefs(cached * 5 + 200, 'p');
    for (auto _ : state) {
        Sync(dir / "NET_WORK.txt", store);
        Sync(dir / "NET_WORK.txt", store);
        Sync(dir / "preferences.dat", prefs);
    }
    fs::remove_all(dir);
}

BENCHMARK(BM_PostMessageCached)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareSyncsOfAPost)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    BenchSupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* n : {"10", "100"})
        reporter.PrintRatio(std::string("BM_PostMessageCached/") + n, std::string("BM_BareSyncsOfAPost/") + n);
    reporter.PrintRatio("BM_PostMessageCached/1000", "BM_BareSyncsOfAPost/1000", 1.3);
    // json_writer_bench.cpp's pairs, in this same binary.
    for (const char* record : {"Device", "Board"})
        reporter.PrintRatio(std::string(record) + "/JsonWriter", std::string(record) + "/NlohmannDumpAscii");
    benchmark::Shutdown();
    return 0;
}
