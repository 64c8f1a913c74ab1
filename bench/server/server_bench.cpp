// Loopback throughput of the development server against a bare cpp-httplib hello handler, both
// configured alike (thread pool, connections kept for up to 1000 requests), and 200 clients at once.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include "bench/support/ratio_reporter.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "engine/bundle/bundle_writer.h"
#include "engine/core/log.h"
#include "server/account_store.h"
#include "server/dev_server.h"

namespace {

namespace fs = std::filesystem;

// Sends HTTP requests over loopback from cpp-httplib clients to two servers that run inside this
// process, and times the answers with Google Benchmark. Both servers are function-local statics,
// started by the first case that asks for them and kept for the later ones. Setting up the
// development server includes a login, and the token it returns goes into the game requests of
// both sides, so the two handlers receive the same bytes. Failed requests do not stop a case: they
// are summed into its errors counter, which main prints after the ratios. The data folder carries
// the process id, so two runs at once do not share a database.
fs::path BenchDir() { return fs::temp_directory_path() / ("atelier-server-bench-" + std::to_string(::getpid())); }

// The reference: a hello handler on the same library, set up as the development server sets itself up.
class HelloServer {
public:
    HelloServer() {
        // A worker stays with one connection until that connection ends, so at most 32 are
        // answered at a time and further ones wait in the pool's queue. The library owns and
        // deletes the pool returned here.
        mHttp.new_task_queue = [] { return new httplib::ThreadPool(32); };
        mHttp.set_keep_alive_max_count(1000);
        mHttp.set_tcp_nodelay(true);
        // The library calls this on the new socket before binding it, so it has to be set before
        // bind_to_any_port. It is also the way to get hold of the listening descriptor, which is
        // needed again below.
        mHttp.set_socket_options([this](int sock) {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            mListen = sock;
        });
        mHttp.Get("/hello",
                  [](const httplib::Request&, httplib::Response& r) { r.set_content("hello", "text/plain"); });
        mHttp.Post("/hello",
                   [](const httplib::Request&, httplib::Response& r) { r.set_content("hello", "text/plain"); });
        mPort = mHttp.bind_to_any_port("127.0.0.1");
        // The library is already listening here, with its own short backlog. On Linux a second
        // listen on the same socket only changes the backlog, which lets a burst of 200 connects
        // queue up.
        if (mListen >= 0) ::listen(mListen, SOMAXCONN);  // the same backlog as the development server
        // The port is known since the bind; the wait below keeps the constructor from returning
        // before the accept loop runs. The thread holds this, so the object must not move.
        mThread = std::thread([this] { mHttp.listen_after_bind(); });
        while (!mHttp.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HelloServer() {
        // Makes listen_after_bind return; without it the join would never end.
        mHttp.stop();
        mThread.join();
    }
    int port() const { return mPort; }

private:
    httplib::Server mHttp;
    std::thread mThread;
    int mPort = 0;
    int mListen = -1;
};

struct Dev {
    Dev() {
        fs::create_directories(BenchDir());
        Server::ServerOptions options;
        options.database = (BenchDir() / "accounts.db").string();
        auto bundle = Engine::BundleWriter::Pack({{"a.txt", std::string(4096, 'a')}});
        options.bundles = {{"ui", 1, *bundle}, {"tables", 1, *bundle}};
        server = std::make_unique<Server::DevServer>(options);
        // Ends the whole program, so no figures are printed for a server that is not there.
        if (auto started = server->Start(); !started) {
            std::fprintf(stderr, "server_bench: the server did not start: %s\n", started.error().c_str());
            std::exit(1);
        }
        httplib::Client client("127.0.0.1", server->port());
        auto res = client.Post("/game", {{"au", R"({"device_id":"bench","social_id":0,"social_type":0})"}},
                               R"({"cmd":"login"})", "application/octect-stream");
        // No answer, or an answer without the header, leaves the token empty. Setup goes on, and
        // game requests that are then refused show up in the errors counters.
        token = res ? res->get_header_value("token") : "";
    }
    std::unique_ptr<Server::DevServer> server;
    std::string token;
};

Dev& DevInstance() {
    static Dev dev;
    return dev;
}
HelloServer& Hello() {
    static HelloServer hello;
    return hello;
}

// One client sends one request after another, so an iteration is a full round trip, the client's
// own work included.
void Throughput(benchmark::State& state, int port, const std::function<httplib::Result(httplib::Client&)>& call) {
    httplib::Client client("127.0.0.1", port);
    int64_t errors = 0;
    for (auto _ : state) {
        auto res = call(client);
        // Without an HTTP answer there is no status to read, so res is tested first.
        if (!res || res->status != 200) ++errors;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["errors"] = double(errors);
}

void BM_ReferenceHelloGet(benchmark::State& state) {
    Throughput(state, Hello().port(), [](httplib::Client& c) { return c.Get("/hello"); });
}

// The same request as the game message below, to a handler that ignores it.
void BM_ReferenceHelloPost(benchmark::State& state) {
    // Built before the timed loop and captured by reference; it outlives the call to Throughput.
    const std::string au = "token " + DevInstance().token;
    Throughput(state, Hello().port(), [&](httplib::Client& c) {
        return c.Post("/hello", {{"au", au}, {"CacheState", "0"}}, R"({"cmd":"buy","level":3})",
                      "application/octect-stream");
    });
}

void BM_DevServerVersion(benchmark::State& state) {
    Throughput(state, DevInstance().server->port(),
               [](httplib::Client& c) { return c.Get("/version?v=1.0.0&c=test"); });
}

// A token check and a stored message in SQLite per request.
void BM_DevServerGameMessage(benchmark::State& state) {
    const std::string au = "token " + DevInstance().token;
    Throughput(state, DevInstance().server->port(), [&](httplib::Client& c) {
        return c.Post("/game", {{"au", au}, {"CacheState", "0"}}, R"({"cmd":"buy","level":3})",
                      "application/octect-stream");
    });
}

// 200 clients at once, each sending `kPerClient` requests; every answer must be a 200.
std::mutex gKindsMutex;
// Client threads write it under gKindsMutex; main reads it without the lock, after they have been
// joined. It is not cleared between cases, so the counts cover both 200-client cases together.
std::map<std::string, int> gKinds;  // what went wrong, for the summary
constexpr int kClients = 200;
constexpr int kPerClient = 5;

void Concurrent(benchmark::State& state, int port, const std::function<httplib::Result(httplib::Client&)>& call) {
    int64_t errors = 0;
    for (auto _ : state) {
        std::atomic<int64_t> failed{0};
        std::vector<std::thread> clients;
        clients.reserve(kClients);
        for (int i = 0; i < kClients; ++i) {
            // The threads borrow failed, call and port by reference, which holds because they are
            // joined within the same iteration. They run call at the same time, so it must not
            // change shared state.
            clients.emplace_back([&] {
                httplib::Client client("127.0.0.1", port);
                // With 10 seconds each for connecting and reading, a stalled request becomes a
                // counted failure instead of holding up the join.
                client.set_connection_timeout(10, 0);
                client.set_read_timeout(10, 0);
                for (int n = 0; n < kPerClient; ++n) {
                    auto res = call(client);
                    if (!res || res->status != 200) {
                        ++failed;
                        std::lock_guard lock(gKindsMutex);
                        // The key is "status 503" for an answer with that status, or the library's
                        // error name when none came. The lock is taken only on failure, so good
                        // requests do not wait for each other.
                        ++gKinds[res ? "status " + std::to_string(res->status) : httplib::to_string(res.error())];
                    }
                }
            });
        }
        for (auto& t : clients) t.join();
        errors += failed;
    }
    // An iteration is 200 * 5 = 1000 requests, so the 5 registered iterations make 5000.
    state.SetItemsProcessed(state.iterations() * kClients * kPerClient);
    state.counters["errors"] = double(errors);
}

void BM_ReferenceHello200Clients(benchmark::State& state) {
    const std::string au = "token " + DevInstance().token;
    Concurrent(state, Hello().port(), [&](httplib::Client& c) {
        return c.Post("/hello", {{"au", au}, {"CacheState", "0"}}, R"({"cmd":"buy","level":3})",
                      "application/octect-stream");
    });
}

void BM_DevServerGame200Clients(benchmark::State& state) {
    const std::string au = "token " + DevInstance().token;
    Concurrent(state, DevInstance().server->port(), [&](httplib::Client& c) {
        return c.Post("/game", {{"au", au}, {"CacheState", "0"}}, R"({"cmd":"buy","level":3})",
                      "application/octect-stream");
    });
}

// The same request while 300 connections hang halfway through their header block.
double gWorstBesideSlowMs = 0;
void BM_DevServerVersionBeside300SlowConnections(benchmark::State& state) {
    const int port = DevInstance().server->port();
    std::vector<int> slow;
    for (int i = 0; i < 300; ++i) {
        const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(uint16_t(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            // The text stops inside a header value, with no line end or blank line, so the server
            // has to keep waiting for the rest. MSG_NOSIGNAL turns a closed peer into an error
            // return instead of a SIGPIPE.
            const std::string half = "POST /game HTTP/1.1\r\nHost: a\r\nX-Wait: ";
            ::send(sock, half.data(), half.size(), MSG_NOSIGNAL);
        }
        slow.push_back(sock);
    }
    httplib::Client client("127.0.0.1", port);
    int64_t errors = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto res = client.Get("/version?v=1.0.0&c=test");
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // The library reports averages, so the slowest answer is tracked by hand. It may call this
        // function several times while finding an iteration count; the global keeps the maximum
        // over all those calls.
        gWorstBesideSlowMs = std::max(gWorstBesideSlowMs, ms);
        if (!res || res->status != 200) ++errors;
    }
    // Closed only after the loop, so the timed requests all run beside them. Each call of this
    // function opens 300 new ones.
    for (int sock : slow) ::close(sock);
    state.counters["errors"] = double(errors);
    state.counters["worst_ms"] = gWorstBesideSlowMs;
}

// The servers work on other threads, so the CPU time of the benchmark thread would miss their
// share; wall time includes it. UseRealTime also appends "/real_time" to the case name.
BENCHMARK(BM_ReferenceHelloGet)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DevServerVersion)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DevServerVersionBeside300SlowConnections)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ReferenceHelloPost)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DevServerGameMessage)->Unit(benchmark::kMicrosecond)->UseRealTime();
// The fixed count adds "/iterations:5" to the name, which main spells out when it asks for the
// ratio; change both together.
BENCHMARK(BM_ReferenceHello200Clients)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_DevServerGame200Clients)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    Engine::Log::SetEcho(false);
    benchmark::Initialize(&argc, argv);
    BenchSupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Cases are looked up by their full registered names, suffixes included.
    reporter.PrintRatio("BM_DevServerVersion/real_time", "BM_ReferenceHelloGet/real_time", 2.0);
    reporter.PrintRatio("BM_DevServerGameMessage/real_time", "BM_ReferenceHelloPost/real_time", 2.0);
    reporter.PrintRatio("BM_DevServerVersionBeside300SlowConnections/real_time", "BM_DevServerVersion/real_time", 2.0);
    std::printf("worst answer beside 300 slow connections = %.1f ms (target <= 100 ms) %s\n", gWorstBesideSlowMs,
                gWorstBesideSlowMs <= 100 ? "ok" : "OVER TARGET");
    // Every game message is a write to SQLite, one writer at a time; the hello handler has nothing
    // to wait for, so under 200 clients this ratio grows with the free cores. The target here is
    // no error at all.
    reporter.PrintRatio("BM_DevServerGame200Clients/iterations:5/real_time",
                        "BM_ReferenceHello200Clients/iterations:5/real_time", 0);
    for (const auto& name : reporter.NamesWithCounter("errors")) {
        const double count = reporter.CounterSum(name, "errors");
        std::printf("errors %s = %.0f %s\n", name.c_str(), count, count == 0 ? "ok" : "FAILED");
    }
    for (const auto& [kind, count] : gKinds) std::printf("failure %s: %d\n", kind.c_str(), count);
    benchmark::Shutdown();
    std::error_code ec;
    // Servers that were started are still alive here, as statics end after main. The error_code
    // overload keeps a failed removal from throwing.
    fs::remove_all(BenchDir(), ec);
}
