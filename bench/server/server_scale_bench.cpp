// Game messages per second through HAProxy to 1, 2 and 4 atelier-server processes on one PostgreSQL,
// against the database's own ceiling on the same statement: pgbench running the statement a message
// costs, on the same cluster with as many connections as the servers' pools hold, in the same run.
// The load comes from wrk (a Lua script posting game messages with unique msgids over kept
// connections); each party runs on cores of its own (taskset): PostgreSQL, each server on one core,
// HAProxy, and the load tool. The CPU each party used is printed beside the rates.
//
//   server_scale_bench [--smoke] [google benchmark flags]
//     --smoke (or ATELIER_BENCH_SMOKE=1): one repetition of one second per case, for the test command.
//     --connections=N: wrk's connections (default 256).
//     --db-connections=N: each server's pool (default: what the server chooses for its one core).
//     --nice=N: every party at niceness N (on a machine busy with other work).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "bench/support/ratio_reporter.h"
#include "engine/core/log.h"
#include "server/account_store.h"
#include "server/postgres_account_store.h"
#include "tests/server/balancer.h"
#include "tests/server/postgres_cluster.h"
#include "tests/support/child_process.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

constexpr int kAccounts = 256;  // players the load is spread over
// wrk's kept connections (players at once): enough that the parties, not the round trips of too few
// clients, set the rate (with 128 nothing was at its ceiling while one server answered 36 k/s).
int gLoadConnections = 256;
int gPool = 0;  // each server's database connections; 0: the server's own default
int PoolOfOneServer();
const std::string kBody = R"({"cmd":"buy","item":3})";

bool gSmoke = false;
int Seconds() { return gSmoke ? 1 : 5; }

// Which cores each party runs on. Below 15 cores nothing is pinned (and the rates say little).
struct Layout {
    bool pinned = false;
    std::string database = "0-5";
    std::vector<std::string> servers = {"6", "7", "8", "9"};
    // HAProxy costs more per request than a server does: three cores, so it is not what caps the
    // fleet; the load tools use under one core of the two they get.
    std::string balancer = "10-12";
    std::string load = "13-14";
    int loadThreads = 2;
};
Layout gLayout;

// With --nice=N every party runs at that niceness (below 0 asks for root), so a machine busy with
// other work disturbs the measurement less.
int gNice = 0;

void Pin(pid_t pid, const std::string& cores) {
    // Every thread of the process; threads and children made later inherit it.
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        const std::string tid = task.path().filename().string();
        std::string command;
        if (gLayout.pinned) command += "taskset -p -c " + cores + " " + tid + " >/dev/null;";
        if (gNice != 0) command += "renice -n " + std::to_string(gNice) + " -p " + tid + " >/dev/null;";
        if (!command.empty() && std::system(command.c_str()) != 0) std::fprintf(stderr, "cannot pin %d\n", pid);
    }
}

std::vector<std::string> Pinned(const std::string& cores, std::vector<std::string> command) {
    if (gLayout.pinned) command.insert(command.begin(), {"taskset", "-c", cores});
    if (gNice != 0) command.insert(command.begin(), {"nice", "-n", std::to_string(gNice)});
    return command;
}

struct Times {
    double self = 0, children = 0;  // CPU seconds: the process's own, its reaped children's
    pid_t parent = 0;
};

std::optional<Times> ReadTimes(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(text.substr(close + 2));
    std::vector<std::string> f;
    for (std::string v; fields >> v;) f.push_back(v);
    if (f.size() < 15) return std::nullopt;  // fields from the state on: utime is the 12th
    const double tick = double(sysconf(_SC_CLK_TCK));
    return Times{(std::stod(f[11]) + std::stod(f[12])) / tick, (std::stod(f[13]) + std::stod(f[14])) / tick,
                 pid_t(std::stol(f[1]))};
}

// CPU seconds of a process and of its children, the ended ones included (PostgreSQL's backends).
double TreeCpu(pid_t root) {
    double total = 0;
    if (auto t = ReadTimes(root)) total += t->self + t->children;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
        if (auto t = ReadTimes(pid_t(std::stol(name))); t && t->parent == root) total += t->self;
    }
    return total;
}

double ChildrenCpu() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The database: a private cluster, its tables, the accounts the load logs in as.
struct Database {
    TestSupport::PostgresCluster cluster;
    std::string url;
    pid_t postmaster = 0;
    std::vector<std::string> tokens;  // for wrk, one per account
    fs::path folder;

    Database() {
        if (!cluster.ok()) return;
        url = cluster.NewDatabase();
        folder = cluster.socketFolder().parent_path() / "bench";
        fs::create_directories(folder);
        std::ifstream pidFile(cluster.socketFolder().parent_path() / "data" / "postmaster.pid");
        pidFile >> postmaster;
        Pin(postmaster, gLayout.database);
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0])))
                if (auto t = ReadTimes(pid_t(std::stol(name))); t && t->parent == postmaster)
                    Pin(pid_t(std::stol(name)), gLayout.database);
        }
        auto store = Server::OpenAccountStore(url, 1);  // makes the tables
        if (!store->ok()) return;
        for (int i = 0; i < kAccounts; ++i)
            if (auto c = store->LoginDevice("wrk-" + std::to_string(i), std::chrono::hours(24)))
                tokens.push_back(c->token);
        // pgbench's players: the digest column holds the account's number, so the script can name it.
        std::unique_ptr<PGconn, decltype(&PQfinish)> db(PQconnectdb(url.c_str()), &PQfinish);
        std::unique_ptr<PGresult, decltype(&PQclear)> made(
            PQexec(db.get(), ("INSERT INTO accounts(device_id, token_sha256, token_expires, created)"
                              " SELECT 'pgbench-' || n, n::text, 9000000000, 0 FROM generate_series(1, " +
                              std::to_string(kAccounts) + ") n")
                                 .c_str()),
            &PQclear);
        if (PQresultStatus(made.get()) != PGRES_COMMAND_OK) tokens.clear();
    }
    bool ok() const { return postmaster > 0 && int(tokens.size()) == kAccounts; }
};

Database& Db() {
    static Database db;
    return db;
}

struct Run {
    double messages = 0, seconds = 0, errors = 0;
    double loadCpu = 0, databaseCpu = 0, serversCpu = 0, balancerCpu = 0;
    double latencyMedian = 0, latency99 = 0, latencyMax = 0;  // microseconds, wrk only
};

void Report(benchmark::State& state, const Run& run) {
    const double rate = run.seconds > 0 ? run.messages / run.seconds : 0;
    state.SetIterationTime(rate > 0 ? 1.0 / rate : 1.0);  // seconds per message: ratios of rates, inverted
    state.counters["messages_per_s"] = rate;
    state.counters["errors"] = run.errors;
    auto cores = [&](double cpu) { return run.seconds > 0 ? cpu / run.seconds : 0; };
    state.counters["cpu_load"] = cores(run.loadCpu);
    state.counters["cpu_db"] = cores(run.databaseCpu);
    state.counters["cpu_servers"] = cores(run.serversCpu);
    state.counters["cpu_haproxy"] = cores(run.balancerCpu);
    if (run.latencyMax > 0) {
        state.counters["latency_p50_us"] = run.latencyMedian;
        state.counters["latency_p99_us"] = run.latency99;
    }
}

std::map<std::string, std::vector<double>> gRates;  // messages/s of each case, per repetition
// Cores each party used in each case, per repetition: "database", "haproxy", "servers", "load".
std::map<std::string, std::map<std::string, std::vector<double>>> gCores;

void Keep(const std::string& name, const Run& run) {
    gRates[name].push_back(run.messages / run.seconds);
    auto& cores = gCores[name];
    cores["database"].push_back(run.databaseCpu / run.seconds);
    cores["haproxy"].push_back(run.balancerCpu / run.seconds);
    cores["servers"].push_back(run.serversCpu / run.seconds);
    cores["load"].push_back(run.loadCpu / run.seconds);
}

// The database alone: pgbench running the statement a message costs, with `connections` clients.
void BM_Pgbench(benchmark::State& state) {
    Database& db = Db();
    if (!db.ok()) return state.SkipWithError(("no database: " + db.cluster.error()).c_str());
    const int connections = int(state.range(0));
    std::string sql = Server::PostgresAccountStore::StoreMessageForTokenSql();
    // The server's parameters, in order, as pgbench variables.
    const char* names[] = {":acct", ":now", ":cmd", ":body", ":cache", ":client_id", ":m"};
    for (int i = 7; i >= 1; --i)
        for (size_t at; (at = sql.find("$" + std::to_string(i))) != std::string::npos;)
            sql.replace(at, 2, names[i - 1]);
    const fs::path script = db.folder / "message.sql";
    std::ofstream(script) << "\\set acct random(1, " << kAccounts << ")\n\\set m :m + 1\n" << sql << ";\n";
    for (auto _ : state) {
        static int round = 0;
        const double before = ChildrenCpu(), dbBefore = TreeCpu(db.postmaster);
        const size_t from = db.url.find("@/") + 2;
        const std::string dbname = db.url.substr(from, db.url.find('?') - from);
        TestSupport::ChildProcess pgbench(
            "/usr/bin/env", Pinned(gLayout.load, {"pgbench", "-n",
                                                  "-M",      "prepared",
                                                  "-c",      std::to_string(connections),
                                                  "-j",      std::to_string(std::min(connections, gLayout.loadThreads)),
                                                  "-T",      std::to_string(Seconds()),
                                                  "-f",      script.string(),
                                                  "-D",      "now=" + std::to_string(Server::NowSeconds()),
                                                  "-D",      "cmd=buy",
                                                  "-D",      "body=" + kBody,
                                                  "-D",      "cache=1",
                                                  "-D",      "m=" + std::to_string(++round * 100000000),
                                                  "-h",      db.cluster.socketFolder().string(),
                                                  "-U",      "atelier",
                                                  dbname}),
            {.quietStderr = true});
        Run run;
        while (auto line = pgbench.NextLine()) {
            if (line->starts_with("number of transactions actually processed:"))
                run.messages = std::stod(line->substr(line->find(':') + 1));
            if (line->starts_with("number of failed transactions:"))
                run.errors = std::stod(line->substr(line->find(':') + 1));
        }
        pgbench.Wait();
        run.seconds = Seconds();
        run.loadCpu = ChildrenCpu() - before;
        run.databaseCpu = TreeCpu(db.postmaster) - dbBefore;
        if (run.messages == 0) return state.SkipWithError("pgbench ran nothing");
        Keep("pgbench/" + std::to_string(connections), run);
        Report(state, run);
    }
}

// A server process pinned to its core.
class ServerProcess {
public:
    ServerProcess(const std::string& cores, const std::string& db)
        : mProcess("/usr/bin/env",
                   Pinned(cores, {std::string(TestSupport::BinaryDir()) + "/server/atelier-server", "--port", "0",
                                  "--db", db, "--db-connections", std::to_string(PoolOfOneServer())}),
                   {.quietStderr = true}) {
        if (auto first = mProcess.NextLine(); first && first->starts_with("http://"))
            mPort = std::stoi(first->substr(first->rfind(':') + 1));
    }
    ~ServerProcess() {
        mProcess.Signal(SIGTERM);
        mProcess.Wait();
    }
    int port() const { return mPort; }
    pid_t pid() const { return mProcess.pid(); }

private:
    TestSupport::ChildProcess mProcess;
    int mPort = 0;
};

// HAProxy with the deployment's own configuration, in front of `servers`.
class Balancer {
public:
    Balancer(int port, const std::vector<int>& servers, const fs::path& folder) {
        // The shipped file lists three servers; more or fewer are written into a copy of it.
        std::ifstream in(fs::path(TestSupport::SourceDir()) / "server/deploy/haproxy.cfg");
        std::string config((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string lines;
        for (size_t i = 0; i < servers.size(); ++i)
            lines +=
                "    server game" + std::to_string(i + 1) + " 127.0.0.1:" + std::to_string(servers[i]) + " check\n";
        config = config.substr(0, config.find("    server game1")) + lines;
        const fs::path file = folder / "haproxy.cfg";
        std::ofstream(file) << config;
        const std::string pidFile = (folder / "haproxy.pid").string();
        std::string command = "ATELIER_LISTEN=127.0.0.1:" + std::to_string(port) + " PATH=\"$PATH:/usr/sbin:/sbin\" ";
        if (gNice != 0) command += "nice -n " + std::to_string(gNice) + " ";
        if (gLayout.pinned) command += "taskset -c " + gLayout.balancer + " ";
        command += "haproxy -D -q -p '" + pidFile + "' -f '" + file.string() + "'";
        if (std::system(command.c_str()) == 0) std::ifstream(pidFile) >> mPid;
    }
    ~Balancer() {
        if (mPid > 0) kill(mPid, SIGTERM);
    }
    pid_t pid() const { return mPid; }

private:
    pid_t mPid = 0;
};

// wrk posting game messages over kept connections to `url`; each thread numbers its own messages
// under a sender of its own and spreads them over the accounts.
Run LoadWithWrk(const std::vector<std::string>& urls, const std::string& tag) {
    Database& db = Db();
    const fs::path tokens = db.folder / "tokens.txt";
    {
        std::ofstream out(tokens);
        for (const auto& t : db.tokens) out << t << "\n";
    }
    const fs::path script = db.folder / "message.lua";
    std::ofstream(script) << R"(
local threads = {}
function setup(thread)
  table.insert(threads, thread)
  thread:set("id", #threads)
end
function init(args)
  tokens = {}
  for line in io.lines(args[1]) do table.insert(tokens, "token " .. line) end
  counter = 0
  wrk.method = "POST"
  wrk.body = ')" << kBody << R"('
  wrk.headers["Content-Type"] = "application/octect-stream"
  wrk.headers["CacheState"] = "1"
  wrk.headers["dinfo"] = '{"install_id":"wrk-' .. args[2] .. '-' .. id .. '"}'
end
function request()
  counter = counter + 1
  wrk.headers["au"] = tokens[counter % #tokens + 1]
  wrk.headers["msgid"] = tostring(counter)
  return wrk.format()
end
function done(summary, latency, requests)
  local e = summary.errors
  io.write(string.format("wrk-result %d %d %d %.0f %.0f %.0f\n", summary.requests, summary.duration,
                         e.status + e.connect + e.read + e.write + e.timeout, latency:percentile(50),
                         latency:percentile(99), latency.max))
end
)";
    const double before = ChildrenCpu();
    // One wrk for each address, the connections and threads shared out among them, all at once.
    const size_t count = urls.size();
    const int connections = std::max(1, gLoadConnections / int(count));
    const int threads = std::max(1, gLayout.loadThreads / int(count));
    std::vector<std::unique_ptr<TestSupport::ChildProcess>> wrks;
    for (size_t i = 0; i < count; ++i)
        wrks.push_back(std::make_unique<TestSupport::ChildProcess>(
            "/usr/bin/env",
            Pinned(gLayout.load, {"wrk", "-t", std::to_string(threads), "-c", std::to_string(connections), "-d",
                                  std::to_string(Seconds()) + "s", "-s", script.string(), urls[i], "--",
                                  tokens.string(), tag + "x" + std::to_string(i)}),
            TestSupport::ChildProcess::Options{.quietStderr = true}));
    Run run;
    for (auto& wrk : wrks) {
        while (auto line = wrk->NextLine()) {
            if (!line->starts_with("wrk-result ")) continue;
            std::istringstream fields(line->substr(11));
            double messages = 0, micros = 0, errors = 0, median = 0, p99 = 0, most = 0;
            fields >> messages >> micros >> errors >> median >> p99 >> most;
            run.messages += messages;
            run.errors += errors;
            run.seconds = std::max(run.seconds, micros / 1e6);
            run.latencyMedian = std::max(run.latencyMedian, median);
            run.latency99 = std::max(run.latency99, p99);
            run.latencyMax = std::max(run.latencyMax, most);
        }
        wrk->Wait();
    }
    run.loadCpu = ChildrenCpu() - before;
    run.messages -= run.errors;  // only answered 200s count
    return run;
}

// wrk through HAProxy to `processes` servers, or with `direct` straight to each of them.
void Fleet(benchmark::State& state, int processes, bool direct) {
    Database& db = Db();
    if (!db.ok()) return state.SkipWithError(("no database: " + db.cluster.error()).c_str());
    std::vector<std::unique_ptr<ServerProcess>> servers;
    std::vector<int> ports;
    for (int i = 0; i < processes; ++i) {
        servers.push_back(std::make_unique<ServerProcess>(gLayout.servers[size_t(i) % gLayout.servers.size()], db.url));
        if (servers.back()->port() == 0) return state.SkipWithError("a server did not start");
        ports.push_back(servers.back()->port());
    }
    std::unique_ptr<Balancer> balancer;
    int front = ports[0];
    if (!direct) {
        front = TestSupport::FreePort();
        balancer = std::make_unique<Balancer>(front, ports, db.folder);
        if (balancer->pid() <= 0) return state.SkipWithError("haproxy did not start");
    }
    static int round = 0;
    for (auto _ : state) {
        auto serversCpu = [&] {
            double total = 0;
            for (auto& s : servers)
                if (auto t = ReadTimes(s->pid())) total += t->self;
            return total;
        };
        auto balancerCpu = [&] {
            auto t = balancer ? ReadTimes(balancer->pid()) : std::nullopt;
            return t ? t->self : 0.0;
        };
        const double s0 = serversCpu(), b0 = balancerCpu(), d0 = TreeCpu(db.postmaster);
        std::vector<std::string> urls;
        for (int port : direct ? ports : std::vector<int>{front})
            urls.push_back("http://127.0.0.1:" + std::to_string(port) + "/game");
        Run run = LoadWithWrk(urls, std::to_string(++round));
        run.serversCpu = serversCpu() - s0;
        run.balancerCpu = balancerCpu() - b0;
        run.databaseCpu = TreeCpu(db.postmaster) - d0;
        if (run.seconds <= 0) return state.SkipWithError("wrk gave no result");
        Keep(direct ? (processes == 1 ? std::string("direct") : "direct/" + std::to_string(processes))
                    : "haproxy/" + std::to_string(processes),
             run);
        Report(state, run);
    }
}

// The pool of each server (none is given: it sizes its own from the cores it may run on), so
// pgbench gets as many connections.
int PoolOfOneServer() {
    if (gPool > 0) return gPool;
    return gLayout.pinned ? Server::DatabaseConnectionsFor(1) : Server::DefaultDatabaseConnections();
}

void BM_Haproxy(benchmark::State& state) { Fleet(state, int(state.range(0)), false); }
void BM_Direct(benchmark::State& state) { Fleet(state, int(state.range(0)), true); }

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void PrintRateRatio(const std::string& what, const std::string& reference, double target,
                    const std::string& note = {}) {
    const double a = Median(gRates[what]), b = Median(gRates[reference]);
    if (a <= 0 || b <= 0) return;
    const double ratio = a / b;
    if (target > 0)
        std::printf("ratio %s / %s (messages/s) = %.2f (target >= %.1f) %s%s\n", what.c_str(), reference.c_str(), ratio,
                    target, ratio >= target ? "ok" : "UNDER TARGET", note.c_str());
    else
        std::printf("ratio %s / %s (messages/s) = %.2f%s\n", what.c_str(), reference.c_str(), ratio, note.c_str());
}

// How many cores a taskset list names ("0-5", "10-11", "6").
int CoresIn(const std::string& list) {
    int count = 0;
    std::istringstream parts(list);
    for (std::string part; std::getline(parts, part, ',');) {
        const size_t dash = part.find('-');
        count += dash == std::string::npos ? 1 : std::stoi(part.substr(dash + 1)) - std::stoi(part.substr(0, dash)) + 1;
    }
    return count;
}

// A party using this share of the cores it may run on is taken as its ceiling: the others wait on it.
constexpr double kSaturated = 0.85;

struct Party {
    std::string key, name;
    int cores;  // 0: not pinned
};

std::vector<Party> Parties(int servers) {
    const bool pinned = gLayout.pinned;
    return {{"database", "database", pinned ? CoresIn(gLayout.database) : 0},
            {"haproxy", "haproxy", pinned ? CoresIn(gLayout.balancer) : 0},
            {"servers", "servers", pinned ? servers : 0},
            {"load", "load tool", pinned ? CoresIn(gLayout.load) : 0}};
}

// "database 3.1 of 6 cores (52%, 31 us a message)", with "saturated" when it is at its ceiling.
std::string Busy(const std::string& name, const Party& party) {
    const double used = Median(gCores[name][party.key]);
    const double rate = Median(gRates[name]);
    const std::string each = rate > 0 ? fmt::format("{:.0f} us a message", used / rate * 1e6) : "";
    if (party.cores == 0) return fmt::format("{} {:.2f} cores ({})", party.name, used, each);
    const double share = used / party.cores;
    return fmt::format("{} {:.2f} of {} cores ({:.0f}%, {}{})", party.name, used, party.cores, share * 100, each,
                       share >= kSaturated ? ", saturated" : "");
}

void PrintParties(const std::string& name, int servers) {
    if (gRates[name].empty()) return;
    std::string line;
    for (const Party& party : Parties(servers)) {
        if (Median(gCores[name][party.key]) <= 0) continue;
        line += (line.empty() ? "" : ", ") + Busy(name, party);
    }
    std::printf("cores %s: %s\n", name.c_str(), line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    Engine::Log::SetEcho(false);
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--smoke")
            gSmoke = true;
        else if (std::string(argv[i]).starts_with("--connections="))
            gLoadConnections = std::stoi(std::string(argv[i]).substr(14));
        else if (std::string(argv[i]).starts_with("--db-connections="))
            gPool = std::stoi(std::string(argv[i]).substr(17));
        else if (std::string(argv[i]).starts_with("--nice="))
            gNice = std::stoi(std::string(argv[i]).substr(7));
        else
            args.push_back(argv[i]);
    }
    if (const char* smoke = std::getenv("ATELIER_BENCH_SMOKE"); smoke && *smoke && std::string(smoke) != "0")
        gSmoke = true;
    gLayout.pinned = std::thread::hardware_concurrency() >= 15 && std::system("command -v taskset >/dev/null") == 0;
    if (std::system("command -v wrk >/dev/null && command -v pgbench >/dev/null") != 0) {
        std::fprintf(stderr, "server_scale_bench needs wrk and pgbench (scripts/setup.sh installs them)\n");
        return 1;
    }
    const int pool = PoolOfOneServer();
    const int repetitions = gSmoke ? 1 : 3;
    for (int n : {1, 2, 4})
        benchmark::RegisterBenchmark("BM_Pgbench", BM_Pgbench)
            ->Arg(n * pool)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(repetitions)
            ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_Direct", BM_Direct)
        ->Arg(1)
        ->Arg(4)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->Unit(benchmark::kMicrosecond);
    for (int n : {1, 2, 4})
        benchmark::RegisterBenchmark("BM_Haproxy", BM_Haproxy)
            ->Arg(n)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(repetitions)
            ->Unit(benchmark::kMicrosecond);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    BenchSupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto pg = [&](int n) { return "pgbench/" + std::to_string(n * pool); };
    auto ha = [&](int n) { return "haproxy/" + std::to_string(n); };
    std::printf(
        "layout: %s; niceness %d; wrk with %d connections; each server's pool %d connections; %d s per "
        "case, %d repetitions\n",
        gLayout.pinned ? ("database on cores " + gLayout.database + ", servers on 6..9 one each, haproxy on " +
                          gLayout.balancer + ", wrk and pgbench on " + gLayout.load)
                             .c_str()
                       : "not pinned (fewer than 15 cores)",
        gNice, gLoadConnections, pool, Seconds(), repetitions);
    for (int n : {1, 2, 4})
        std::printf("messages/s: pgbench with %d connections %.0f, %d server%s behind haproxy %.0f\n", n * pool,
                    Median(gRates[pg(n)]), n, n > 1 ? "s" : "", Median(gRates[ha(n)]));
    std::printf("messages/s: 1 server without haproxy %.0f, 4 servers without haproxy (a wrk each) %.0f\n",
                Median(gRates["direct"]), Median(gRates["direct/4"]));
    PrintRateRatio(ha(1), pg(1), 0.6);
    PrintRateRatio(ha(2), pg(2), 0);
    PrintRateRatio(ha(4), pg(4), 0);
    PrintRateRatio("direct", pg(1), 0);
    // The fleet ratios presume a database with headroom: whether it had some is printed beside them.
    auto databaseAt = [&](int n) {
        const Party database = Parties(n)[0];
        const double used = Median(gCores[ha(n)]["database"]);
        const bool saturated = database.cores > 0 && used >= kSaturated * database.cores;
        return fmt::format("; {} at {} servers: {}", Busy(ha(n), database), n,
                           database.cores == 0 ? "not pinned"
                           : saturated         ? "SATURATED"
                                               : "not saturated");
    };
    PrintRateRatio(ha(2), ha(1), 1.8, databaseAt(2));
    PrintRateRatio(ha(4), ha(1), 3.0, databaseAt(4));
    // The same fleet without HAProxy: what the servers and the database give when HAProxy is not
    // the one at its ceiling.
    PrintRateRatio("direct/4", "direct", 0, fmt::format("; {}", Busy("direct/4", Parties(4)[0])));
    for (int n : {1, 2, 4}) PrintParties(pg(n), 0);
    PrintParties("direct", 1);
    PrintParties("direct/4", 4);
    for (int n : {1, 2, 4}) PrintParties(ha(n), n);
    for (const auto& name : reporter.NamesWithCounter("errors")) {
        const double errors = reporter.CounterSum(name, "errors");
        std::printf("errors %s = %.0f %s\n", name.c_str(), errors, errors == 0 ? "ok" : "FAILED");
    }
    benchmark::Shutdown();
}
