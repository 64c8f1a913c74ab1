// Game messages per second under 500 clients at once: 1, 2 and 4 atelier-server processes on one
// PostgreSQL (a private cluster without fsync), one process on SQLite, and a bare cpp-httplib handler
// as the reference. Clients are spread evenly over the processes, each on its own connection per
// request, each message numbered as the game numbers it.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

#include "bench/support/ratio_reporter.h"
#include "engine/core/log.h"
#include "tests/server/postgres_cluster.h"
#include "tests/server/server_child.h"

namespace {

namespace fs = std::filesystem;

// Together with kPerClient this makes a round of 500 x 10 = 5 000 messages.
constexpr int kClients = 500;
constexpr int kPerClient = 10;

// Client c uses tokens[c] and server c % servers.size(), both at login and in the rounds. With 4
// servers, client 6 stays on server 2, the one that gave it its token.
struct Fleet {
    std::vector<std::unique_ptr<TestSupport::ServerChild>> servers;
    std::vector<std::string> tokens;  // one account per client
};

// Starts `processes` servers on `db` and logs every client in once.
std::unique_ptr<Fleet> StartFleet(int processes, const std::string& db) {
    auto fleet = std::make_unique<Fleet>();
    for (int i = 0; i < processes; ++i) {
        // Port 0 asks for a free port, so several processes can run side by side. Each process is
        // given its own 16 database connections, 64 for four processes.
        fleet->servers.push_back(std::make_unique<TestSupport::ServerChild>(
            std::vector<std::string>{"--port", "0", "--db", db, "--db-connections", "16"}));
        // A port of 0 means the server did not start; returning null drops the fleet along with
        // the servers started so far.
        if (fleet->servers.back()->port() == 0) return nullptr;
    }
    // The logins run one after another, before any timing. Device ids bench-0 to bench-499 give
    // each client its own account.
    for (int c = 0; c < kClients; ++c) {
        httplib::Client client("127.0.0.1", fleet->servers[size_t(c) % fleet->servers.size()]->port());
        auto res = client.Post("/game", {{"au", R"({"device_id":"bench-)" + std::to_string(c) + R"("})"}},
                               R"({"cmd":"login"})", "application/octect-stream");
        // A failed login still adds an entry, an empty one, so the index of a token stays the
        // number of its client.
        fleet->tokens.push_back(res ? res->get_header_value("token") : "");
    }
    return fleet;
}

// Shared by all rounds and benchmarks and never reset, so no two messages of a run carry the same
// msgid. It is atomic because 500 threads draw from it.
std::atomic<int64_t> gNextId{1};

// One round: every client posts kPerClient messages at once with the others.
int64_t Round(const std::vector<int>& ports, const std::vector<std::string>& tokens, const std::string& path) {
    std::atomic<int64_t> failed{0};
    std::vector<std::thread> clients;
    clients.reserve(kClients);
    for (int c = 0; c < kClients; ++c) {
        // The client number is copied because the loop changes it while threads start. The rest is
        // captured by reference, which holds because all threads are joined before the function
        // returns.
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", ports[size_t(c) % ports.size()]);
            client.set_connection_timeout(20, 0);
            client.set_read_timeout(20, 0);
            const std::string dinfo = R"({"install_id":"bench-)" + std::to_string(c) + R"("})";
            for (int n = 0; n < kPerClient; ++n) {
                auto res = client.Post(path,
                                       {{"au", "token " + tokens[size_t(c)]},
                                        {"dinfo", dinfo},
                                        {"CacheState", "1"},
                                        {"msgid", std::to_string(gNextId++)}},
                                       R"({"cmd":"buy","item":3})", "application/octect-stream");
                if (!res || res->status != 200) ++failed;
            }
        });
    }
    for (auto& t : clients) t.join();
    return failed;
}

// One iteration is one round, thread start and join included. The callers have their servers up
// and the tokens ready before this, so none of that is timed.
void Measure(benchmark::State& state, const std::vector<int>& ports, const std::vector<std::string>& tokens,
             const std::string& path) {
    int64_t errors = 0;
    for (auto _ : state) errors += Round(ports, tokens, path);
    state.SetItemsProcessed(state.iterations() * kClients * kPerClient);
    state.counters["errors"] = double(errors);
    // The library divides the total by the elapsed time, real time here: 3 rounds are 15 000
    // messages, which over 5 seconds would show as 3 000 per second.
    state.counters["messages_per_s"] =
        benchmark::Counter(double(state.iterations() * kClients * kPerClient), benchmark::Counter::kIsRate);
}

void BM_Postgres(benchmark::State& state) {
    auto& cluster = TestSupport::PostgresCluster::Shared();
    // Without a usable cluster the benchmark is reported as skipped with the reason, and the
    // others still run.
    if (!cluster.ok()) return state.SkipWithError(cluster.error().c_str());
    // Each run gets a new database, so the accounts and messages of one fleet size do not weigh on
    // the next.
    auto fleet = StartFleet(int(state.range(0)), cluster.NewDatabase());
    if (!fleet) return state.SkipWithError("a server did not start");
    std::vector<int> ports;
    for (auto& s : fleet->servers) ports.push_back(s->port());
    Measure(state, ports, fleet->tokens, "/game");
}

void BM_Sqlite(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("atelier-scale-" + std::to_string(getpid()));
    fs::create_directories(dir);
    {
        // The inner block destroys the fleet before the directory holding its database is removed.
        auto fleet = StartFleet(1, (dir / "accounts.db").string());
        if (!fleet) return state.SkipWithError("the server did not start");
        Measure(state, {fleet->servers[0]->port()}, fleet->tokens, "/game");
    }
    fs::remove_all(dir);
}

// The reference: the same requests to a handler that answers at once, with as many workers.
void BM_ReferenceBareHandler(benchmark::State& state) {
    httplib::Server http;
    // One worker per client, so no request waits for a free thread and the reference shows the
    // cost of the connections and the clients themselves.
    http.new_task_queue = [] { return new httplib::ThreadPool(kClients); };
    http.set_keep_alive_max_count(1);
    int listening = -1;
    http.set_socket_options([&](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening = sock;
    });
    http.Post("/hello", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(R"({"cmd":"buy","code":0})", "application/json");
    });
    const int port = http.bind_to_any_port("127.0.0.1");
    if (listening >= 0) ::listen(listening, SOMAXCONN);  // the backlog the game server listens with
    std::thread serve([&] { http.listen_after_bind(); });
    while (!http.is_running()) std::this_thread::yield();
    // The handler ignores tokens, but a round reads tokens[c] for every client, so the list must
    // have 500 entries.
    Measure(state, {port}, std::vector<std::string>(kClients, "x"), "/hello");
    // stop must come first: it ends listen_after_bind, which the join waits for.
    http.stop();
    serve.join();
}

BENCHMARK(BM_ReferenceBareHandler)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// The argument is the number of processes. It becomes part of the name, as in
// BM_Postgres/2/iterations:3/real_time, which main spells out.
BENCHMARK(BM_Postgres)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    Engine::Log::SetEcho(false);
    benchmark::Initialize(&argc, argv);
    BenchSupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string reference = "BM_ReferenceBareHandler/iterations:3/real_time";
    for (const char* name : {"BM_Sqlite/iterations:3/real_time", "BM_Postgres/1/iterations:3/real_time",
                             "BM_Postgres/2/iterations:3/real_time", "BM_Postgres/4/iterations:3/real_time"})
        reporter.PrintRatio(name, reference);
    // How processes scale: the time of a round with N processes against one.
    reporter.PrintRatio("BM_Postgres/2/iterations:3/real_time", "BM_Postgres/1/iterations:3/real_time");
    // A round has 5 000 messages whatever the number of processes, so a ratio below 1 is a gain;
    // perfect scaling to four would give 0.25.
    reporter.PrintRatio("BM_Postgres/4/iterations:3/real_time", "BM_Postgres/1/iterations:3/real_time");
    // A ratio means little if requests failed, so each benchmark's error sum is printed as well.
    for (const auto& name : reporter.NamesWithCounter("errors")) {
        const double count = reporter.CounterSum(name, "errors");
        std::printf("errors %s = %.0f %s\n", name.c_str(), count, count == 0 ? "ok" : "FAILED");
    }
    benchmark::Shutdown();
}
