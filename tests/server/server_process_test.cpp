// atelier-server as its own process: it prints its address, serves, and stops on SIGTERM.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "tests/server/server_child.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/test_paths.h"

namespace {

TEST(ServerProcess, ServesUntilTerminatedAndKeepsAccountsInItsDatabase) {
    TestSupport::TempDir dir;
    const std::string db = (dir.path() / "accounts.db").string();
    // Port 0 lets the system pick a free port, so runs side by side don't collide; the printed
    // address is then the only way to learn it.
    TestSupport::ServerChild server({"--port", "0", "--db", db, "--resources", TestSupport::ResourcesDir()});
    // rfind with start 0 can match only at position 0, which makes this a prefix check.
    ASSERT_EQ(server.url().rfind("http://127.0.0.1:", 0), 0u) << "the server prints its address first";
    const int port = server.port();

    httplib::Client client("127.0.0.1", port);
    auto version = client.Get("/version?v=1.0.0&c=test");
    ASSERT_TRUE(version);
    const auto file = nlohmann::json::parse(version->body);
    EXPECT_EQ(file["e"], 0);
    // The bundle address has to carry the port that was picked, not the 0 from the command line.
    EXPECT_EQ(file["ab"][0]["url"], server.url() + "/bundles/configs");
    auto login = client.Post("/game", {{"au", R"({"device_id":"child","social_id":0,"social_type":0})"}},
                             R"({"cmd":"login"})", "application/octect-stream");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->get_header_value("userid"), "1");

    server.Signal(SIGTERM);
    const int status = server.Wait();
    // WIFEXITED is false for a process the signal itself killed, so this passes only if the server
    // handled SIGTERM and exited.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(httplib::Client("127.0.0.1", port).Get("/"));
    EXPECT_TRUE(std::filesystem::exists(db));
}

TEST(ServerProcess, ADatabaseItCannotOpenIsAClearErrorAtStart) {
    TestSupport::ServerChild server({"--port", "0", "--db", "postgresql:///none?host=/nonexistent-folder"});
    // A PostgreSQL host that starts with a slash names a socket folder, so this fails without a
    // network.
    EXPECT_EQ(server.port(), 0);
    const int status = server.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
}

}  // namespace
