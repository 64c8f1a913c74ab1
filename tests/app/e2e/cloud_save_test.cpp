// Two installs of one account (two data folders with one device id) against one development server:
// they converge on the server's copy, and a new install gets back orders and level as well.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/preferences.h"
#include "server/account_store.h"
#include "server/dev_server.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// One server in the test process serves the installs, which are folders below mDir played one
// after another by the real executable. The fixture keeps the shared settings file and the script
// there too. mServer is declared after mDir, so it is destroyed before the folder is removed.
class CloudSave : public ::testing::Test {
protected:
    void SetUp() override {
        // The server has to run before the settings are written, because its base URL goes into
        // them.
        ASSERT_TRUE(mServer.Start());
        std::ifstream in(fs::path(TestSupport::ResourcesDir()) / "settings.json");
        Json settings = Json::parse(in);
        // Iterating by reference lets the last line of the loop write the address back into
        // settings. The 10 in the replace is the length of "{embedded}", so "{embedded}/x" becomes
        // the base URL followed by "/x".
        for (auto& [name, url] : settings["endpoints"].items()) {
            std::string text = url.get<std::string>();
            if (const size_t at = text.find("{embedded}"); at != std::string::npos)
                text.replace(at, 10, mServer.baseUrl());
            url = text;
        }
        settings["embedded_server"] = false;
        std::ofstream(mDir.path() / "settings.json") << settings.dump();
    }

    // An install that has played before: this board and revision, and the account's device id.
    fs::path Install(const std::string& name, const std::string& board, int rev) {
        // The preferences are global to this process, so they are pointed at the install's file,
        // saved, and pointed away again before the game opens it. An empty board stores neither
        // board nor revision, and `rev` is then ignored.
        const fs::path data = mDir.path() / name;
        fs::create_directories(data);
        std::ofstream(data / "device_id") << "0123456789abcdef0123456789abcdef\n";
        Engine::PlayerPrefs::SetFile(data / "preferences.dat");
        Engine::PlayerPrefs::Reload();
        if (!board.empty()) {
            Engine::PlayerPrefs::SetString("player_data", board);
            Engine::PlayerPrefs::SetString("save_rev", std::to_string(rev));
        }
        EXPECT_TRUE(Engine::PlayerPrefs::Save());
        Engine::PlayerPrefs::SetFile({});
        Engine::PlayerPrefs::Reload();
        return data;
    }

    // Runs the game to its end and returns its last dump, or null when it printed none, which is
    // why callers check is_null first. A bad exit status fails the test but the dump is still
    // returned.
    Json Play(const fs::path& data, const std::vector<std::string>& lines) {
        const fs::path script = mDir.path() / "script.txt";
        {
            // The inner block closes the stream, so the script is complete on disk before the game
            // starts.
            std::ofstream out(script, std::ios::trunc);
            for (const auto& l : lines) out << l << "\n";
        }
        TestSupport::ChildProcess game(std::string(TestSupport::BinaryDir()) + "/app/atelier",
                                       {"--headless", "--data-dir", data.string(), "--settings",
                                        (mDir.path() / "settings.json").string(), "--script", script.string()},
                                       {.quietStderr = true});
        Json last;
        while (auto line = game.NextLine())
            if (line->starts_with("{\"line\":")) last = Json::parse(*line, nullptr, false);
        const int status = game.Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        return last;
    }

    // A preference the dump lacks reads as empty text. One that is not stored as a string would
    // make value() throw.
    static std::string Prefs(const Json& dump, const char* key) { return dump["preferences"].value(key, ""); }

    TestSupport::TempDir mDir;
    Server::DevServer mServer;
};

// Both boards hold 101 at (0,4) and differ in one item, 112 at (3,3) against 122 at (5,5), so the
// outcome shows whose board was kept.
constexpr const char* kBoardA = R"({"elements":[{"pos":{"x":0,"y":4},"id":101},{"pos":{"x":3,"y":3},"id":112}]})";
constexpr const char* kBoardB = R"({"elements":[{"pos":{"x":0,"y":4},"id":101},{"pos":{"x":5,"y":5},"id":122}]})";

TEST_F(CloudSave, TwoInstallsAtTheSameRevisionWithOtherBoardsConvergeOnTheServersCopy) {
    const fs::path a = Install("a", kBoardA, 10);
    const fs::path b = Install("b", kBoardB, 10);
    // Each moves its item: both offer the same revision with different boards, a first.
    const Json first = Play(a, {"wait-scene MainScene", "drag 3 3 3 2", "wait-frames 60", "dump"});
    const Json second = Play(b, {"wait-scene MainScene", "drag 5 5 5 6", "wait-frames 60", "dump"});
    ASSERT_FALSE(first.is_null());
    ASSERT_FALSE(second.is_null());
    EXPECT_EQ(Prefs(second, "save_rev"), Prefs(first, "save_rev"));
    EXPECT_EQ(Prefs(second, "player_data"), Prefs(first, "player_data")) << "b took the copy a stored first";
    EXPECT_EQ(second["board"], first["board"]) << "and shows it";

    // a's next move meets b's agreement: one board on the server and on both devices.
    const Json next = Play(b, {"wait-scene MainScene", "drag 3 2 4 2", "wait-frames 60", "dump"});
    const Json back = Play(a, {"wait-scene MainScene", "wait-frames 2", "drag 0 4 0 5", "wait-frames 60", "dump"});
    ASSERT_FALSE(back.is_null());
    // Both levels of the result are checked, since the lines below dereference it twice.
    const auto held = mServer.accounts().LatestSave(std::stoll(Prefs(back, "userid")));
    ASSERT_TRUE(held && *held);
    EXPECT_EQ(Json::parse((*held)->data)["player_data"], Prefs(back, "player_data"));
    EXPECT_EQ(std::to_string((*held)->revision), Prefs(back, "save_rev"));
    // The search relies on x standing before y without spaces in the saved text. (4,2) is where b
    // put the item, while a's last drag moved 101 to (0,5).
    EXPECT_NE(Prefs(back, "player_data").find("\"x\":4,\"y\":2"), std::string::npos) << "b's move is kept";
}

TEST_F(CloudSave, ANewInstallOfTheAccountGetsBackOrdersLevelAndGuide) {
    const fs::path played = Install("played", "", 0);
    const Json before = Play(played, {"wait-scene MainScene", "wait-frames 60", "dump"});
    ASSERT_FALSE(before.is_null());
    // Prefs turns a missing key into empty text, so without this check the orders could match
    // below as two empty strings.
    ASSERT_FALSE(Prefs(before, "orders_data").empty());
    const fs::path fresh = Install("fresh", "", 0);
    // There is no wait after the scene appears, so the account's state must be in place by the
    // time MainScene is up.
    const Json restored = Play(fresh, {"wait-scene MainScene", "dump"});
    ASSERT_FALSE(restored.is_null());
    for (const char* key : {"player_data", "make_over_data", "orders_data", "player_level", "discovered_elements"})
        EXPECT_EQ(Prefs(restored, key), Prefs(before, key)) << key;
    EXPECT_EQ(restored["orders"], before["orders"]);
}

}  // namespace
