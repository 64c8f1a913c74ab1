// Start-up faults as a player meets them: saves that cannot be read, a second game on the same
// data folder, a login that fails. The real executable, on real files and a real loopback server.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/preferences.h"
#include "tests/app/e2e/game_run.h"
#include "tests/engine/web/loopback_server.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

using GameRunResult = E2E::GameRun;

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class Startup : public ::testing::Test {
protected:
    fs::path data() const { return mDir.path() / "data"; }

    // `prefix` runs before the game (setpriv ...); `flags` after its own; `game` is the executable
    // (default: the build's own).
    GameRunResult Play(const std::vector<std::string>& lines, const std::string& flags = "",
                       const std::string& prefix = "", fs::path game = {}) {
        if (game.empty()) game = fs::path(TestSupport::BinaryDir()) / "app" / "atelier";
        const auto script = mDir.path() / "script.txt";
        E2E::WriteScript(script.string(), lines);
        ::chmod(script.c_str(), 0644);
        return E2E::RunCommand(prefix + "'" + game.string() + "' --headless --data-dir '" + data().string() +
                               "' --script '" + script.string() + "' " + flags + " 2>&1");
    }

    // Settings as shipped, with some endpoints pointed elsewhere.
    std::string Settings(const std::map<std::string, std::string>& endpoints, bool embedded = true) {
        Json settings = Json::parse(Slurp(fs::path(TestSupport::ResourcesDir()) / "settings.json"));
        for (const auto& [name, url] : endpoints) settings["endpoints"][name] = url;
        settings["embedded_server"] = embedded;
        const auto file = mDir.path() / "settings.json";
        std::ofstream(file) << settings.dump();
        return "--settings '" + file.string() + "'";
    }

    // The game with its resources and settings where any user can read them, for a run as another
    // user: the build itself may sit where only its owner reaches (a clone in root's home folder).
    // The pictures the build draws are copied over the packaged ones, as the game searches them first.
    fs::path GameForAnyUser() {
        const fs::path game = mDir.path() / "game";
        fs::create_directories(game);
        const fs::path built = fs::path(TestSupport::BinaryDir()) / "app" / "atelier";
        std::error_code linked;
        fs::create_hard_link(built, game / "atelier", linked);
        if (linked) fs::copy_file(built, game / "atelier");
        fs::copy(TestSupport::ResourcesDir(), game / "resources", fs::copy_options::recursive);
        if (fs::is_directory(TestSupport::BuildResourcesDir()))
            fs::copy(TestSupport::BuildResourcesDir(), game / "resources",
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        const auto readable = [](const fs::path& p) {
            fs::permissions(
                p, fs::is_directory(p) ? fs::perms::others_read | fs::perms::others_exec : fs::perms::others_read,
                fs::perm_options::add);
        };
        readable(mDir.path());
        readable(game);
        for (const auto& entry : fs::recursive_directory_iterator(game)) readable(entry.path());
        fs::permissions(game / "atelier", fs::perms::others_exec, fs::perm_options::add);
        return game / "atelier";
    }

    TestSupport::TempDir mDir;
};

TEST_F(Startup, SavesThatCannotBeReadAreKeptAndThePlayerIsTold) {
    const std::string board = R"({"elements":[{"pos":{"x":2,"y":2},"id":101}]})";
    fs::create_directories(data());
    Engine::PlayerPrefs::SetFile(data() / "preferences.dat");
    Engine::PlayerPrefs::Reload();
    Engine::PlayerPrefs::SetString("player_data", board);
    ASSERT_TRUE(Engine::PlayerPrefs::Save());
    Engine::PlayerPrefs::SetFile({});
    Engine::PlayerPrefs::Reload();
    std::ofstream(data() / "NET_WORK.txt").close();  // there, and empty
    std::ofstream(data() / "device_id") << "0123456789abcdef0123456789abcdef\n";
    const std::vector<std::string> files = {"preferences.dat", "NET_WORK.txt", "device_id"};
    std::map<std::string, std::string> before;
    for (const auto& f : files) {
        ::chmod((data() / f).c_str(), 0600);
        before[f] = Slurp(data() / f);
    }
    // The game may write the folder, but may not read these three files.
    ::chmod(data().c_str(), 0777);
    // Root reads any file whatever its mode, so as root the game runs as nobody.
    std::string asOther;
    fs::path game;
    if (::geteuid() == 0) {
        asOther = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        game = GameForAnyUser();
    } else {
        for (const auto& f : files) ::chmod((data() / f).c_str(), 0);
    }

    const GameRunResult denied = Play({"wait-scene MainScene", "tap 2 2", "wait-frames 5", "dump"}, "", asOther, game);
    ASSERT_EQ(denied.status, 0) << denied.output;
    ASSERT_EQ(denied.dumps.size(), 1u) << denied.output;
    for (const auto& f : files) {
        EXPECT_NE(denied.output.find(f + " cannot be read (Permission denied)"), std::string::npos) << denied.output;
        ASSERT_TRUE(denied.dumps[0]["message_box"].is_string()) << denied.output;
        EXPECT_NE(denied.dumps[0]["message_box"].get<std::string>().find(f + " (Permission denied)"), std::string::npos)
            << denied.dumps[0]["message_box"];
    }
    EXPECT_EQ(denied.dumps[0]["scene"], "MainScene");  // the game runs, without saving to them
    for (const auto& f : files) {
        ::chmod((data() / f).c_str(), 0600);
        EXPECT_EQ(Slurp(data() / f), before[f]) << f << " was written over";
    }

    // A run that can read them picks them up unchanged, and says nothing.
    const GameRunResult allowed = Play({"wait-scene MainScene", "dump"});
    ASSERT_EQ(allowed.status, 0) << allowed.output;
    ASSERT_EQ(allowed.dumps.size(), 1u) << allowed.output;
    EXPECT_EQ(allowed.dumps[0]["preferences"]["player_data"], board);
    EXPECT_TRUE(allowed.dumps[0]["message_box"].is_null()) << allowed.dumps[0]["message_box"];
    EXPECT_EQ(Slurp(data() / "device_id"), before["device_id"]);

    // A folder where the save should be: left there, named, the game still starts.
    fs::rename(data() / "preferences.dat", mDir.path() / "saved.dat");
    fs::create_directory(data() / "preferences.dat");
    const GameRunResult folder = Play({"wait-scene MainScene", "dump"});
    ASSERT_EQ(folder.status, 0) << folder.output;
    ASSERT_EQ(folder.dumps.size(), 1u) << folder.output;
    EXPECT_EQ(folder.dumps[0]["scene"], "MainScene");
    EXPECT_NE(folder.output.find("preferences.dat cannot be read (is a folder)"), std::string::npos) << folder.output;
    EXPECT_TRUE(fs::is_directory(data() / "preferences.dat"));
}

TEST_F(Startup, SecondGameOnTheSameFolderIsToldAndTouchesNothing) {
    // The first game holds the folder while it runs; its first dump says it is up.
    const auto script = mDir.path() / "long.txt";
    std::ofstream(script) << "dump\nwait-seconds 1000000\n";
    TestSupport::ChildProcess first(std::string(TestSupport::BinaryDir()) + "/app/atelier",
                                    {"--script", script.string(), "--data-dir", data().string()});
    bool up = false;
    while (const std::optional<std::string> line = first.NextLine())
        if ((up = line->starts_with("{\"line\":"))) break;
    ASSERT_TRUE(up) << "the first game ended before its first dump";

    first.Pause();  // still holding the folder, but writing nothing while the second tries
    std::map<fs::path, fs::file_time_type> stamps;
    for (const auto& entry : fs::directory_iterator(data())) stamps[entry.path()] = entry.last_write_time();
    const GameRunResult second = Play({"dump"});
    first.Signal(SIGKILL);
    first.Wait();
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.output.find("another game is already running on the data folder"), std::string::npos)
        << second.output;
    EXPECT_TRUE(second.dumps.empty());
    for (const auto& entry : fs::directory_iterator(data()))
        EXPECT_EQ(stamps[entry.path()], entry.last_write_time()) << entry.path() << " was touched";

    // With the first game gone the folder is free again.
    EXPECT_EQ(Play({"dump"}).status, 0);
}

TEST_F(Startup, FailedLoginIsShownAndTriedAgainByItselfAndAtATap) {
    TestSupport::LoopbackServer server;
    std::atomic<int> logins{0};
    server.Post("/game", [&](const httplib::Request& req, httplib::Response& res) {
        if (req.body.find("\"login\"") != std::string::npos && ++logins <= 2) {
            res.status = 500;
            return;
        }
        res.set_content(R"({"cmd":"login","code":0})", "application/json");
    });
    const GameRunResult run =
        Play({"wait-seconds 0.5", "expect StartCanvas/LoginText Login failed, please try again",
              "press StartCanvas/RetryArea", "wait-seconds 0.5", "dump", "wait-scene MainScene", "dump"},
             Settings({{"game", server.Url("/game")}}));
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.dumps.size(), 2u) << run.output;
    EXPECT_EQ(run.dumps[0]["scene"], "StartScene");
    EXPECT_EQ(logins.load(), 3);  // the first, the tap, then one by itself after the doubled pause
    EXPECT_EQ(run.dumps[1]["scene"], "MainScene");
    EXPECT_NE(run.output.find("login failed (HTTP/1.1 500 Internal Server Error); trying again in 2 s"),
              std::string::npos)
        << run.output;

    // Nothing listens: the player reads a network error and the game keeps trying.
    const GameRunResult down =
        Play({"wait-seconds 2", "expect StartCanvas/LoginText Network error, please try again", "dump"},
             Settings({{"game", "http://127.0.0.1:9/game"}}, false));
    ASSERT_EQ(down.status, 0) << down.output;
    EXPECT_EQ(down.dumps.at(0)["scene"], "StartScene");
    EXPECT_NE(down.output.find("trying again in 2 s"), std::string::npos) << down.output;
}

}  // namespace
