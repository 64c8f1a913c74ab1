// The deployment of server/deploy/: HAProxy on loopback in front of three atelier-server
// processes on one PostgreSQL, every connection kept open. One server is killed and started again
// while clients post as fast as they are answered.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "server/account_store.h"
#include "tests/server/balancer.h"
#include "tests/server/postgres_cluster.h"
#include "tests/server/server_child.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/test_paths.h"

namespace {

// Each client thread writes its own element and the test reads them after the join, so these
// fields need no lock.
struct Outcome {
    std::string install;
    std::string token;
    std::string userid;
    std::set<int> acknowledged;
    int refused = 0;  // 401s: a lost session
    // Counts every attempt that did not end in 200, so a 401 is counted here as well as in
    // refused.
    int unanswered = 0;
};

TEST(Deployment, ServersBehindHaproxyKeepEveryAcknowledgedMessageOnceThroughAServerRestart) {
    auto& cluster = TestSupport::PostgresCluster::Shared();
    ASSERT_TRUE(cluster.ok()) << cluster.error();
    const std::string db = cluster.NewDatabase();
    auto serve = [&](int port) {
        return std::make_unique<TestSupport::ServerChild>(
            std::vector<std::string>{"--port", std::to_string(port), "--db", db, "--db-connections", "4"});
    };
    std::vector<std::unique_ptr<TestSupport::ServerChild>> servers;
    std::vector<int> ports;
    for (int i = 0; i < 3; ++i) {
        servers.push_back(serve(0));
        ASSERT_GT(servers.back()->port(), 0);
        ports.push_back(servers.back()->port());
    }
    TestSupport::TempDir dir;
    const int front = TestSupport::FreePort();
    ASSERT_NE(front, 0) << "no free loopback port";
    TestSupport::Balancer balancer(front, ports, dir.path());
    ASSERT_TRUE(balancer.started()) << "haproxy did not start";

    // Each client on one kept connection, as the game's channel is, and as fast as answers come.
    constexpr int kClients = 64, kEach = 200;
    std::vector<Outcome> outcomes(kClients);
    std::mutex mutex;
    std::condition_variable progressed;
    int acknowledged = 0;
    auto client = [&](int c) {
        Outcome& out = outcomes[c];
        out.install = "install-" + std::to_string(c);
        const std::string dinfo = R"({"install_id":")" + out.install + R"("})";
        httplib::Client http("127.0.0.1", front);
        http.set_keep_alive(true);
        http.set_read_timeout(10, 0);
        auto post = [&](const std::string& au, int msgid, const std::string& body) {
            return http.Post("/game",
                             {{"au", au}, {"dinfo", dinfo}, {"CacheState", "1"}, {"msgid", std::to_string(msgid)}},
                             body, "application/octect-stream");
        };
        for (int attempt = 0; attempt < 20 && out.token.empty(); ++attempt) {
            auto login = post(R"({"device_id":"device-)" + std::to_string(c) + R"("})", 1, R"({"cmd":"login"})");
            if (login && login->status == 200) {
                out.token = login->get_header_value("token");
                out.userid = login->get_header_value("userid");
            }
        }
        for (int n = 2; n < 2 + kEach && !out.token.empty(); ++n) {
            // A message whose answer was lost is sent again, as the channel's cache does.
            for (int attempt = 0; attempt < 20; ++attempt) {
                auto res = post("token " + out.token, n, R"({"cmd":"buy","n":)" + std::to_string(n) + "}");
                if (res && res->status == 401) ++out.refused;
                if (res && res->status == 200) {
                    out.acknowledged.insert(n);
                    std::lock_guard lock(mutex);
                    ++acknowledged;
                    progressed.notify_all();
                    break;
                }
                ++out.unanswered;
            }
        }
    };
    {
        // httplib's client makes its regular expressions on first use, behind a guard that
        // ThreadSanitizer cannot see inside the uninstrumented library: first used by one thread.
        httplib::Client first("127.0.0.1", front);
        ASSERT_TRUE(first.Get("/"));
    }
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c) threads.emplace_back(client, c);
    int atKill = 0;
    {
        // A third of the way in, one server dies without warning and comes back.
        std::unique_lock lock(mutex);
        progressed.wait(lock, [&] { return acknowledged >= kClients * kEach / 3; });
        atKill = acknowledged;
    }
    servers[1]->Signal(SIGKILL);
    servers[1]->Wait();
    servers[1] = serve(ports[1]);
    EXPECT_EQ(servers[1]->port(), ports[1]) << "restarted on its port";
    for (auto& t : threads) t.join();
    EXPECT_LT(atKill, kClients * kEach) << "the kill came under load";
    int unanswered = 0;
    for (const Outcome& out : outcomes) unanswered += out.unanswered;
    RecordProperty("unanswered_attempts", unanswered);

    auto store = Server::OpenAccountStore(db, 1);
    ASSERT_TRUE(store->ok()) << store->error();
    for (const Outcome& out : outcomes) {
        ASSERT_FALSE(out.token.empty()) << out.install << " never logged in";
        EXPECT_EQ(out.refused, 0) << out.install << " lost its session";
        EXPECT_EQ(out.acknowledged.size(), size_t(kEach)) << out.install;
        std::map<int64_t, int> stored;
        for (const auto& m : store->Messages(std::stoll(out.userid))) ++stored[m.messageId];
        for (int n : out.acknowledged) EXPECT_EQ(stored[n], 1) << out.install << " message " << n;
        EXPECT_EQ(stored.size(), out.acknowledged.size()) << out.install;
    }
    for (auto& server : servers) server->Signal(SIGTERM);
}

}  // namespace
