// Progress kept on the game server, end to end: the real game (`atelier --script`) against a
// development server in this process, killed, reinstalled and played offline.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <httplib.h>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/preferences.h"
#include "server/account_store.h"
#include "server/dev_server.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/test_paths.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kWaitForMainScene = "wait-scene MainScene";
// A generator of the initial board: the first tap selects it, each further tap drops an item.
constexpr const char* kTapGenerator = "tap 2 4";

// The game as a child process, its dumps read as they come.
class GameChild {
public:
    // Data folder, settings and script all come from the caller, so two launches on the same data
    // folder act as one install started twice.
    GameChild(const fs::path& data, const fs::path& settings, const fs::path& script)
        : mProcess(
              std::string(TestSupport::BinaryDir()) + "/app/atelier",
              {"--headless", "--data-dir", data.string(), "--settings", settings.string(), "--script", script.string()},
              {.quietStderr = true}) {}

    // The next dump; none when the game ended first.
    std::optional<json> NextDump() {
        // Other output lines are skipped. A dump that does not parse comes back as a discarded
        // json value instead of throwing, so it still counts as a dump.
        while (auto line = mProcess.NextLine())
            if (line->starts_with("{\"line\":")) return json::parse(*line, nullptr, false);
        return std::nullopt;
    }
    void Kill() {
        // SIGKILL cannot be caught, so the game gets no chance to save or send anything on its way
        // out; Wait then collects the dead child.
        mProcess.Signal(SIGKILL);
        mProcess.Wait();
    }
    // The raw wait status, to be read with WIFEXITED and WEXITSTATUS as Play does.
    int Wait() { return mProcess.Wait(); }

private:
    TestSupport::ChildProcess mProcess;
};

// Gives each test its own server and temporary folder. Play runs a script to its end and returns
// the dumps; Launch hands out the running game for tests that must interrupt it. The data folder
// passed in decides whether a launch continues an install or begins a new one.
class SaveFlow : public ::testing::Test {
protected:
    void SetUp() override {
        // The server must be up first, because its base URL goes into the settings written below.
        ASSERT_TRUE(mServer.Start());
        // The build's settings with every endpoint on this server.
        std::ifstream in(fs::path(TestSupport::ResourcesDir()) / "settings.json");
        json settings = json::parse(in);
        for (auto& [name, url] : settings["endpoints"].items()) {
            std::string text = url.get<std::string>();
            // 10 is the length of "{embedded}". Every endpoint has to contain that text: without
            // it find returns npos and replace throws.
            text.replace(text.find("{embedded}"), 10, mServer.baseUrl());
            url = text;
        }
        settings["embedded_server"] = false;
        std::ofstream(mDir.path() / "settings.json") << settings.dump();
    }

    GameChild Launch(const fs::path& data, const std::vector<std::string>& lines) {
        const fs::path script = mDir.path() / ("script" + std::to_string(mScripts++) + ".txt");
        std::ofstream out(script);
        for (const auto& l : lines) out << l << "\n";
        // Closed before the launch, so the whole script is on disk when the child opens it.
        out.close();
        return GameChild(data, mDir.path() / "settings.json", script);
    }

    // Every dump of a game that runs its script to the end.
    std::vector<json> Play(const fs::path& data, const std::vector<std::string>& lines) {
        GameChild game = Launch(data, lines);
        std::vector<json> dumps;
        while (auto dump = game.NextDump()) dumps.push_back(*dump);
        // Waits only after the output has ended, so the dumps are complete before the exit status
        // is judged.
        const int status = game.Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        return dumps;
    }

    // Keeps repeats and the stored order, so a test can count how often one revision was stored.
    std::vector<json> SavesOf(int64_t user) {
        std::vector<json> saves;
        for (const auto& m : mServer.accounts().Messages(user))
            if (m.cmd == "save") saves.push_back(json::parse(m.body));
        return saves;
    }

    // The revision is kept as text; a game that has not saved yet has none and counts as 0.
    static int64_t Revision(const json& dump) { return std::stoll(dump["preferences"].value("save_rev", "0")); }
    // There is no default here, so the dump must come from a game that already has its user id.
    static int64_t User(const json& dump) { return std::stoll(dump["preferences"]["userid"].get<std::string>()); }

    TestSupport::TempDir mDir;
    Server::DevServer mServer;
    int mScripts = 0;
};

TEST_F(SaveFlow, KilledWithASaveInFlightTheServerEndsWithTheLatestRevisionOnce) {
    const fs::path data = mDir.path() / "data";
    // Saves reach the server and get no answer while the game runs.
    mServer.SetFault("/game save", Server::Fault::Slow, std::chrono::minutes(5));
    json before;
    {
        // The long wait after the dump keeps the game running, so that Kill is what ends it and
        // the save is still unanswered.
        GameChild game = Launch(data, {kWaitForMainScene, kTapGenerator, kTapGenerator, kTapGenerator, "wait-frames 5",
                                       "dump", "wait-seconds 100000000"});
        auto dump = game.NextDump();
        ASSERT_TRUE(dump);
        before = *dump;
        game.Kill();
    }
    const int64_t latest = Revision(before);
    // The first of the three taps selects and the other two drop an item, so at least two
    // revisions are expected.
    ASSERT_GE(latest, 2);
    mServer.SetFault("/game save", Server::Fault::None);

    // The relaunched game re-sends what its cache kept.
    const auto after = Play(data, {kWaitForMainScene, "wait-frames 30", "dump"});
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0]["board"], before["board"]);
    // Stopping lets the answers held back finish: what they stored is counted too.
    mServer.Stop();
    const int64_t user = User(before);
    int copies = 0;
    // The comparison adds 1 for each stored save of that revision. The killed game's delivery and
    // the relaunched game's repeat must come to one; a repeat taken for a new message would make
    // it 2.
    for (const json& save : SavesOf(user)) copies += save["rev"] == latest;
    EXPECT_EQ(copies, 1);
    const auto held = mServer.accounts().LatestSave(user);
    ASSERT_TRUE(held && *held);
    EXPECT_EQ((*held)->revision, latest);
    // The save's data is JSON text of its own, so it is parsed before its player_data is compared
    // with the preference.
    EXPECT_EQ(json::parse((*held)->data)["player_data"], before["preferences"]["player_data"]);
}

TEST_F(SaveFlow, AReinstallWithTheOldDeviceIdRestoresBoardWardrobeAndOutfit) {
    const fs::path first = mDir.path() / "first";
    fs::create_directories(first);
    // A player further on than a fresh install: more clothes, another outfit.
    Engine::PlayerPrefs::SetFile(first / "preferences.dat");
    Engine::PlayerPrefs::Reload();
    Engine::PlayerPrefs::SetString(
        "make_over_data",
        R"({"wardrobe":[10001,10002,10003,10004,10005,10008],"showForJson":[10005,10002,10003,10008]})");
    ASSERT_TRUE(Engine::PlayerPrefs::Save());
    // Moves this process's preferences off the file before the child game starts using it.
    Engine::PlayerPrefs::SetFile({});
    Engine::PlayerPrefs::Reload();

    const auto played = Play(first, {kWaitForMainScene, kTapGenerator, kTapGenerator, kTapGenerator, kTapGenerator,
                                     "wait-frames 30", "dump"});
    ASSERT_EQ(played.size(), 1u);
    // 10005 heads the seeded showForJson list. Checking it here shows that the game took up the
    // seeded outfit, without which the comparisons after the reinstall would prove little.
    EXPECT_EQ(played[0]["outfit"]["hair"], 10005);

    const fs::path second = mDir.path() / "second";
    fs::create_directories(second);
    // The device id is the one file carried over, so the board, wardrobe and outfit can come back
    // only from the server.
    fs::copy_file(first / "device_id", second / "device_id");
    const auto restored = Play(second, {kWaitForMainScene, "dump"});
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(restored[0]["scene"], "MainScene");
    EXPECT_EQ(restored[0]["board"], played[0]["board"]);
    EXPECT_EQ(restored[0]["wardrobe"], played[0]["wardrobe"]);
    EXPECT_EQ(restored[0]["outfit"], played[0]["outfit"]);
    // Restoring must not count as a new save, so the revision stays where the first install left
    // it.
    EXPECT_EQ(Revision(restored[0]), Revision(played[0]));

    // A fresh install on another device starts from the beginning.
    const auto other = Play(mDir.path() / "third", {kWaitForMainScene, "dump"});
    ASSERT_EQ(other.size(), 1u);
    EXPECT_NE(other[0]["board"], played[0]["board"]);
    // The fresh install's hair differs from the seeded 10005, so nothing of the first player's
    // outfit has leaked to another device.
    EXPECT_EQ(other[0]["outfit"]["hair"], 10001);
}

TEST_F(SaveFlow, LongPlayWithoutAnswersLeavesOneSavePending) {
    const fs::path data = mDir.path() / "data";
    mServer.SetFault("/game save", Server::Fault::Slow, std::chrono::minutes(5));
    std::vector<std::string> lines = {kWaitForMainScene};
    // One tap selects and 39 may drop an item; the bound of 30 revisions below leaves some room.
    for (int i = 0; i < 40; ++i) lines.push_back(kTapGenerator);
    lines.insert(lines.end(), {"wait-frames 30", "dump"});
    const auto offline = Play(data, lines);
    ASSERT_EQ(offline.size(), 1u);
    const json& prefs = offline[0]["preferences"];
    EXPECT_GE(Revision(offline[0]), 30);
    const std::string pending = prefs["save_pending_id"].get<std::string>();
    // The list holds an id followed by "-": with the pending id 17 it must read "17-", and a
    // second waiting save would make it longer.
    EXPECT_EQ(prefs["key_high_keys"], pending + "-") << "one save in the cache, the latest";
    EXPECT_EQ(prefs.value("key_low_keys", ""), "");

    mServer.SetFault("/game save", Server::Fault::None);
    const auto online = Play(data, {kWaitForMainScene, "wait-frames 30", "dump"});
    ASSERT_EQ(online.size(), 1u);
    // An empty list means that the pending save was answered and dropped from the cache.
    EXPECT_EQ(online[0]["preferences"]["key_high_keys"], "");
    const auto held = mServer.accounts().LatestSave(User(offline[0]));
    ASSERT_TRUE(held && *held);
    // The relaunch makes no move, so the server must end at the revision reached offline.
    EXPECT_EQ((*held)->revision, Revision(offline[0]));
}

TEST_F(SaveFlow, ASaveOlderThanTheServersIsAnsweredWithTheCopyWhichTheGameTakes) {
    const fs::path data = mDir.path() / "data";
    const auto played = Play(data, {kWaitForMainScene, kTapGenerator, kTapGenerator, "wait-frames 30", "dump"});
    ASSERT_EQ(played.size(), 1u);
    const int64_t local = Revision(played[0]);

    // Another install of the account got further: another board and outfit, a higher revision.
    json board = json::parse(played[0]["preferences"]["player_data"].get<std::string>());
    // One element fewer makes the copy's board differ in size from the one the game has locally.
    board["elements"].erase(board["elements"].size() - 1);
    const json copy = {{"player_data", board.dump()},
                       {"make_over_data", R"({"wardrobe":[10001,10002,10003,10004,10009],)"
                                          R"("showForJson":[10009,10002,10003,10004]})"}};
    std::ifstream idFile(data / "device_id");
    std::string device;
    std::getline(idFile, device);
    httplib::Client client("127.0.0.1", mServer.port());
    // Logging in with the device id of the game's own folder gives a token for the same account;
    // the save below then goes in under it.
    auto login = client.Post("/game", {{"au", json({{"device_id", device}}).dump()}}, R"({"cmd":"login"})",
                             "application/octect-stream");
    ASSERT_TRUE(login);
    // The revision is set well ahead of the game's next one: with local at 1 the server holds 11,
    // and the save after the next drop is only 2.
    ASSERT_EQ(
        client
            .Post("/game", {{"au", "token " + login->get_header_value("token")}},
                  json({{"cmd", "save"}, {"rev", local + 10}, {"data", copy}}).dump(), "application/octect-stream")
            ->status,
        200);

    // The next move's save is older: the game takes the server's copy.
    const auto after = Play(data, {kWaitForMainScene, kTapGenerator, kTapGenerator, "wait-frames 60", "dump"});
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0]["scene"], "MainScene");
    EXPECT_EQ(after[0]["outfit"]["hair"], 10009);
    // Compared as text, so the game must keep the copy's player_data exactly as it was sent.
    EXPECT_EQ(after[0]["preferences"]["player_data"], copy["player_data"]);
    EXPECT_EQ(after[0]["board"].size(), board["elements"].size()) << "the board shown is the copy";
    // Neither the game's own next revision nor one above the copy's: taking the copy also takes
    // its number.
    EXPECT_EQ(Revision(after[0]), local + 10);
    const auto held = mServer.accounts().LatestSave(User(after[0]));
    ASSERT_TRUE(held && *held);
    // The older save must not have replaced the copy on the server either.
    EXPECT_EQ((*held)->revision, local + 10);
}

}  // namespace
