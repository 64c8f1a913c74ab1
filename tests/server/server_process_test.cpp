// atelier-server as its own process: it prints its address, serves, and stops on SIGTERM.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "tests/support/engine_fixture.h"

namespace {

TEST(ServerProcess, ServesUntilTerminatedAndKeepsAccountsInItsDatabase) {
    TestSupport::TempDir dir;
    const std::string db = (dir.path() / "accounts.db").string();
    const std::string exe = std::string(ATELIER_BINARY_DIR) + "/server/atelier-server";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        execl(exe.c_str(), exe.c_str(), "--port", "0", "--db", db.c_str(), "--resources", ATELIER_RESOURCES_DIR,
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    char first[256] = {};
    ASSERT_TRUE(fgets(first, sizeof first, lines)) << "the server prints its address first";
    std::string url(first);
    url.erase(url.find_last_not_of("\r\n") + 1);
    ASSERT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << url;
    const int port = std::stoi(url.substr(url.rfind(':') + 1));

    httplib::Client client("127.0.0.1", port);
    auto version = client.Get("/version?v=1.0.0&c=test");
    ASSERT_TRUE(version);
    const auto file = nlohmann::json::parse(version->body);
    EXPECT_EQ(file["e"], 0);
    EXPECT_EQ(file["ab"][0]["url"], url + "/bundles/configs");
    auto login = client.Post("/game", {{"au", R"({"device_id":"child","social_id":0,"social_type":0})"}},
                             R"({"cmd":"login"})", "application/octect-stream");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->get_header_value("userid"), "1");

    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    fclose(lines);
    EXPECT_FALSE(httplib::Client("127.0.0.1", port).Get("/"));
    EXPECT_TRUE(std::filesystem::exists(db));
}

}  // namespace
