// The game killed (SIGKILL) inside each durable write of one player action, then started again on
// the same data folder: the player finds the state before the action or after it, never between.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/preferences.h"
#include "tests/app/e2e/shipped_resources.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Order 1 takes the money bag and levels up (its unlock, the Parcel 104, lands on the board); order 2
// takes the lollipop and pays a diamond (117); the rest are drawn when those two are delivered.
constexpr const char* kOrders = R"({"levels":[{"level":1,"stars":1},{"level":2,"stars":5,"unlock":104},
    {"level":3,"stars":0}],"orders":[
    {"id":1,"items":[112],"reward":{"energy":2,"stars":1},"level":1,"weight":1},
    {"id":2,"items":[122],"reward":{"item":117},"level":1,"weight":1},
    {"id":3,"items":[132],"reward":{"stars":1},"level":1,"weight":1},
    {"id":4,"items":[212],"reward":{"stars":1},"level":1,"weight":1},
    {"id":5,"items":[312],"reward":{"stars":1},"level":1,"weight":1}]})";

// A handbag (generator), a pair of coins, the two orders' items and a crown at the end of its chain.
constexpr const char* kBoard =
    R"({"elements":[{"pos":{"x":0,"y":4},"id":101},{"pos":{"x":0,"y":0},"id":111},{"pos":{"x":1,"y":0},"id":111},)"
    R"({"pos":{"x":3,"y":3},"id":112},{"pos":{"x":4,"y":3},"id":122},{"pos":{"x":6,"y":8},"id":10005}]})";
// The crown on the board, 10005, is not owned yet, so packing it up has a wardrobe to change.
// 10006 is owned but left out of the second list, so the action that puts it on changes something
// as well.
constexpr const char* kWardrobe =
    R"({"wardrobe":[10001,10002,10003,10004,10006],"showForJson":[10001,10002,10003,10004]})";

// One run of the game. The wait status stays undecoded because these tests must tell a SIGKILL
// from a normal exit and from any other death; a crash is neither killed nor finished. The initial
// 0 would read as finished, so the status counts only once Collect has filled it.
struct GameRun {
    int status = 0;  // raw wait status
    std::vector<Json> dumps;
    std::string output;
    bool killed() const { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }
    bool finished() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

// What a player would miss if it went wrong: the board, wardrobe, outfit, orders, level, stars,
// the rewards still to be placed and how far the guide got.
Json Progress(const Json& dump) {
    // Each cell becomes text such as 111@1,0 and the list is sorted, so two dumps that name the
    // same cells in a different order compare equal.
    std::vector<std::string> cells;
    for (const auto& c : dump["board"])
        cells.push_back(std::to_string(c["id"].get<int>()) + "@" + std::to_string(c["x"].get<int>()) + "," +
                        std::to_string(c["y"].get<int>()));
    std::sort(cells.begin(), cells.end());
    const Json& prefs = dump["preferences"];
    // The orders are saved as JSON inside a string. Text that does not parse gives a discarded
    // value here instead of an exception.
    Json orders = Json::parse(prefs.value("orders_data", std::string("{}")), nullptr, false);
    // A missing pending list counts as an empty one, while orders that cannot be read give null,
    // so damage does not pass for having nothing pending.
    return {{"board", cells},
            {"wardrobe", dump["wardrobe"]},
            {"outfit", dump["outfit"]},
            {"orders", dump["orders"]},
            {"pending", orders.is_object() ? orders.value("pending", Json::array()) : Json()},
            {"guide", prefs.value("guide_step", 0)}};
}

class KillTest : public ::testing::Test {
protected:
    // A kill loses nothing the kernel already holds: the games may leave their disk syncs out.
    void SetUp() override { ::setenv("ATELIER_SKIP_FSYNC", "1", 1); }
    // The variable belongs to the whole test process, and children started by later tests would
    // inherit it.
    void TearDown() override { ::unsetenv("ATELIER_SKIP_FSYNC"); }

    // Game 0 is the one played alone; the random kills use 1 and 2 side by side, each with its own
    // folder.
    fs::path data(int game = 0) const { return mDir.path() / ("data" + std::to_string(game)); }

    // A data folder as a player leaves it, with the orders above in a copy of the shipped resources.
    void StartState(int game = 0) {
        // Clears what an earlier kill left, so each run begins from the same files.
        fs::remove_all(data(game));
        fs::create_directories(data(game));
        // The preferences are shared by the whole test process, so they are pointed at the game's
        // file, filled and saved, then pointed away again before the game starts on that folder.
        Engine::PlayerPrefs::SetFile(data(game) / "preferences.dat");
        Engine::PlayerPrefs::Reload();
        Engine::PlayerPrefs::SetString("player_data", kBoard);
        Engine::PlayerPrefs::SetString("make_over_data", kWardrobe);
        Engine::PlayerPrefs::SetString("orders_data", R"({"orders":[1,2],"pending":[]})");
        // Level 1 asks for one star and order 1 pays one, so delivering that order is enough to
        // level up.
        Engine::PlayerPrefs::SetString("player_level", R"({"level":1,"stars":0})");
        // A failed assertion leaves only this function; the calling test carries on with its
        // failure recorded.
        ASSERT_TRUE(Engine::PlayerPrefs::Save());
        Engine::PlayerPrefs::SetFile({});
        Engine::PlayerPrefs::Reload();
    }

    fs::path Resources() {
        const fs::path resources = mDir.path() / "resources";
        // One copy serves all the games of a test. The name checked here has to be the one
        // ShippedResourcesWith creates, or the copying would be repeated at each launch.
        if (fs::exists(resources)) return resources;
        return E2E::ShippedResourcesWith(mDir.path(), {{"orders", kOrders}});
    }

    // The game started on data(game) with a script of `lines`.
    std::unique_ptr<TestSupport::ChildProcess> Launch(const std::vector<std::string>& lines, int game = 0) {
        // The game's number is in the name so that two games running at once do not overwrite each
        // other's script.
        const fs::path script = mDir.path() / ("script" + std::to_string(game) + ".txt");
        {
            // The braces close the stream, and so flush the script, before the game is started on
            // it.
            std::ofstream out(script, std::ios::trunc);
            for (const auto& l : lines) out << l << "\n";
        }
        return std::make_unique<TestSupport::ChildProcess>(
            std::string(TestSupport::BinaryDir()) + "/app/atelier",
            std::vector<std::string>{"--headless", "--data-dir", data(game).string(), "--resources",
                                     Resources().string(), "--script", script.string()},
            TestSupport::ChildProcess::Options{.quietStderr = true});
    }

    // Takes the output first and waits second: a game with a full pipe could not go on to its end
    // while nobody reads.
    static GameRun Collect(TestSupport::ChildProcess& game) {
        GameRun run;
        for (const auto& line : game.ReadLines(SIZE_MAX)) {
            run.output += line + "\n";
            // A kill can cut a line short, and parsing without exceptions keeps that from ending
            // the test.
            if (line.rfind("{\"line\":", 0) == 0) run.dumps.push_back(Json::parse(line, nullptr, false));
        }
        // This has to be the game's own status. Through a shell, a SIGKILL would come back as exit
        // code 137 and killed() would be false.
        run.status = game.Wait();
        return run;
    }

    // The launched process is a temporary that lives until the whole expression is done, so it
    // outlasts Collect.
    GameRun Play(const std::vector<std::string>& lines) { return Collect(*Launch(lines)); }

    // The game started again on what the kill left.
    Json Relaunched() {
        // There is no StartState before this, as the point is to load the files exactly as the
        // kill left them.
        const GameRun run = Play({"wait-scene MainScene", "dump"});
        EXPECT_TRUE(run.finished()) << run.output;
        // A run without a dump gives null, which equals neither the state before nor the one
        // after, so the caller's check fails as well.
        return run.dumps.empty() ? Json() : Progress(run.dumps.back());
    }

    TestSupport::TempDir mDir;
};

// One player action to be killed. The setup runs before the first dump and before the kill is
// armed, so its writes are not counted; the writes caused by lines are the ones hit.
struct Action {
    const char* name;
    std::vector<std::string> setup;  // before the state is taken
    std::vector<std::string> lines;
};

const std::vector<Action>& Actions() {
    // Setup brings an item or panel into reach, such as the tap that selects a coin before it is
    // sold. The generator gets a tap in setup as well: two taps on it cost one energy in the
    // landscape test, so the second is the one to kill.
    static const std::vector<Action> actions = {
        {"move a generator to an empty cell", {}, {"drag 0 4 2 6"}},
        {"merge two coins", {}, {"drag 0 0 1 0"}},
        {"drop from the generator", {"tap 0 4"}, {"tap 0 4"}},
        {"pack up the crown", {"tap 6 8"}, {"press Canvas/GamePanel/PackupButton", "wait-seconds 1"}},
        {"sell a coin", {"tap 0 0"}, {"press Canvas/GamePanel/SellButton"}},
        {"undo the sale", {"tap 0 0", "press Canvas/GamePanel/SellButton"}, {"press Canvas/GamePanel/UndoButton"}},
        {"wear the ribbon bow",
         {"press Canvas/GamePanel/MakeOverButton", "wait-frames 2"},
         {"press Canvas/MakeOverPanel/Wardrobe/View/Container/Item10006"}},
        {"deliver the order that levels up", {}, {"press Canvas/GamePanel/Orders/Order0/Deliver"}},
        {"deliver the order that pays an item", {}, {"press Canvas/GamePanel/Orders/Order1/Deliver"}},
    };
    return actions;
}

// Plays each action again and again from the same start, killed at write 1, then 2, and so on,
// until a run survives because the action has no write of that number. With three writes, runs 1
// to 3 are killed and relaunched, and run 4 finishes and supplies the state after. Only then can
// the relaunched states be judged, so they are kept in a map until the loop ends.
TEST_F(KillTest, AKillAtAnyWriteOfAnActionLeavesTheStateBeforeOrAfterIt) {
    int table = 0;
    for (const Action& action : Actions()) {
        SCOPED_TRACE(action.name);
        Json before, after;
        std::map<int, Json> relaunched;
        // The limit only stops an endless search. If all 63 runs are killed, after stays null and
        // the assertion below the loop fails.
        for (int write = 1; write < 64; ++write) {
            StartState();
            // The fixed seed and the settling frames make the runs alike, which comparing states
            // across separate runs depends on.
            std::vector<std::string> lines = {"wait-scene MainScene", "wait-frames 30", "seed 7"};
            lines.insert(lines.end(), action.setup.begin(), action.setup.end());
            // The dump comes before the kill is armed, so even a run killed at its first write has
            // shown its starting state.
            lines.insert(lines.end(), {"dump", "kill-at-write " + std::to_string(write)});
            lines.insert(lines.end(), action.lines.begin(), action.lines.end());
            // These frames give writes that follow the action a little later time to happen, and
            // they are counted and killed too.
            lines.insert(lines.end(), {"wait-frames 30", "dump"});
            const GameRun run = Play(lines);
            ASSERT_FALSE(run.dumps.empty()) << run.output;
            const Json shown = Progress(run.dumps.front());
            if (before.is_null()) before = shown;
            ASSERT_EQ(shown, before) << "the runs start alike";
            if (run.finished()) {
                ASSERT_EQ(run.dumps.size(), 2u) << run.output;
                after = Progress(run.dumps.back());
                break;
            }
            // Anything other than a finished run or the planned kill, such as a crash or a
            // non-zero exit, stops the test here.
            ASSERT_TRUE(run.killed()) << run.output;
            relaunched[write] = Relaunched();
        }
        ASSERT_FALSE(after.is_null()) << "the action never finished";
        // If both states were equal, the check for before or after could not tell a lost action
        // from a kept one.
        ASSERT_NE(after, before) << "the action changed nothing";
        ASSERT_FALSE(relaunched.empty()) << "the action wrote nothing";
        for (const auto& [write, state] : relaunched)
            EXPECT_TRUE(state == before || state == after)
                << "killed at write " << write << " of the action:\n  before " << before << "\n  after  " << after
                << "\n  found  " << state;
        table += int(relaunched.size());
        // Counts the kills that ended in a given state. As before and after differ, the two
        // printed counts add up to the number of writes when all checks pass.
        const auto found = [&](const Json& state) {
            return std::count_if(relaunched.begin(), relaunched.end(),
                                 [&](const auto& r) { return r.second == state; });
        };
        std::cout << "[ kill table ] " << action.name << ": " << relaunched.size() << " writes, " << found(before)
                  << " found it undone, " << found(after) << " done\n";
    }
    std::cout << "[ kill table ] " << table << " kills\n";
}

// A short play of every kind of action, each followed by a dump.
std::vector<std::string> ScriptedPlay() {
    const std::vector<std::string> play = {"tap 0 4",
                                           "tap 0 4",
                                           "tap 0 4",
                                           "drag 0 0 1 0",
                                           "press Canvas/GamePanel/Orders/Order0/Deliver",
                                           "wait-seconds 1.5",  // the level reached shows its box
                                           "press Canvas/LevelUp/Panel/OK",
                                           "drag 1 0 5 5",
                                           "press Canvas/GamePanel/Orders/Order1/Deliver",
                                           "tap 6 8",
                                           "press Canvas/GamePanel/PackupButton",
                                           "wait-seconds 1",
                                           "press Canvas/GamePanel/MakeOverButton",
                                           "wait-frames 2",
                                           "press Canvas/MakeOverPanel/Wardrobe/View/Container/Item10006",
                                           "press Canvas/MakeOverPanel/CloseButton",
                                           "tap 0 4"};
    std::vector<std::string> lines;
    // A dump follows waits as well as actions, so the position of a dump tells how many steps were
    // done. The 17 steps give 17 dumps, and the one at the start of the session makes 18 states,
    // numbered 0 to 17.
    for (const auto& line : play) lines.insert(lines.end(), {line, "dump"});
    return lines;
}

// The progress keys of a preferences file, or of a dump's preferences.
Json SavedProgress(const Json& prefs) {
    Json out = Json::object();
    // A key that is absent becomes null, so a guide step not yet saved compares equal in the file
    // and in the dump.
    for (const char* key : {"player_data", "make_over_data", "orders_data", "player_level", "guide_step"})
        out[key] = prefs.contains(key) ? prefs[key] : Json();
    return out;
}

Json SavedProgress(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const auto values = Engine::PlayerPrefs::Parse(text.str());
    // A file that does not parse yields its error in place of an object, which matches none of the
    // reference states and shows up in the failure message.
    if (!values) return Json(values.error());
    Json prefs = Json::object();
    // clang 14 cannot capture a structured binding in a lambda
    for (const auto& entry : *values) {
        const std::string& key = entry.first;
        // Each value keeps its own type, so a number in the file compares with a number in the
        // dump and not with text.
        std::visit([&](const auto& v) { prefs[key] = v; }, entry.second);
    }
    return SavedProgress(prefs);
}

// One unharmed run records the saved progress after each step. Further runs of the same script are
// then killed at random writes, and the preferences file each leaves must hold the state of the
// last step dumped or of the one after it. The file is read directly, without starting the game
// again.
TEST_F(KillTest, RandomKillsDuringPlayLoseNothingBeyondTheActionInFlight) {
    const std::vector<std::string> start = {"wait-scene MainScene", "wait-frames 30", "seed 11", "dump"};
    std::vector<std::string> lines = start;
    for (const auto& line : ScriptedPlay()) lines.push_back(line);
    StartState();
    const GameRun reference = Play(lines);
    ASSERT_TRUE(reference.finished()) << reference.output;
    std::vector<Json> states;
    for (const auto& dump : reference.dumps) states.push_back(SavedProgress(dump["preferences"]));
    // Writes made while starting up are subtracted, because the killed runs arm their kill right
    // after the first dump. The difference is thus the highest write number worth drawing.
    const uint64_t writes = reference.dumps.back()["durable_writes"].get<uint64_t>() -
                            reference.dumps.front()["durable_writes"].get<uint64_t>();
    ASSERT_GT(writes, 20u);

    // A fixed seed draws the same sequence of numbers each time the test runs.
    std::mt19937 rng(2027);
    int kills = 0, before = 0, after = 0;
    constexpr int kAtOnce = 2;  // the games wait on their disk syncs more than on the processor
    // 150 rounds of two games make 300 attempts.
    for (int round = 0; round < 300 / kAtOnce; ++round) {
        std::vector<std::unique_ptr<TestSupport::ChildProcess>> games;
        std::vector<uint64_t> kill;
        for (int g = 0; g < kAtOnce; ++g) {
            kill.push_back(std::uniform_int_distribution<uint64_t>(1, writes)(rng));
            std::vector<std::string> killed = start;
            killed.push_back("kill-at-write " + std::to_string(kill.back()));
            for (const auto& line : ScriptedPlay()) killed.push_back(line);
            // Numbers start at 1 because folder 0 belongs to the reference run.
            StartState(g + 1);
            games.push_back(Launch(killed, g + 1));
        }
        for (int g = 0; g < kAtOnce; ++g) {
            const uint64_t at = kill[size_t(g)];
            const GameRun run = Collect(*games[size_t(g)]);
            if (!run.killed()) continue;  // the server's answers came at other times: fewer writes this time
            ++kills;
            ASSERT_FALSE(run.dumps.empty()) << run.output;
            // The first dump precedes all steps, so it is not counted. Five dumps mean four steps
            // done and the fifth in flight, and the file must then match states[4] or states[5].
            const size_t done = run.dumps.size() - 1;  // actions whose dump was printed
            ASSERT_LT(done, states.size());
            // Comparing with the reference makes sense only if this run took the same path, so
            // each dump up to the kill is checked first.
            for (size_t d = 0; d <= done; ++d)
                ASSERT_EQ(SavedProgress(run.dumps[d]["preferences"]), states[d]) << "the play is repeatable";
            const Json saved = SavedProgress(data(g + 1) / "preferences.dat");
            const bool isBefore = saved == states[done];
            // The bound matters when the last dump is already out, as there is no later state to
            // compare with.
            const bool isAfter = done + 1 < states.size() && saved == states[done + 1];
            EXPECT_TRUE(isBefore || isAfter) << "killed at write " << at << " after action " << done << ":\n  found  "
                                             << saved << "\n  before " << states[done];
            // A step that saves nothing, such as a wait, can leave both neighbouring states equal.
            // Such a kill counts as before, so none is counted twice.
            before += isBefore, after += isAfter && !isBefore;
        }
    }
    // Up to 50 of the 300 attempts may end without a kill; with more than that the test would have
    // shown too little.
    EXPECT_GE(kills, 250);
    std::cout << "[ random kills ] " << kills << " kills in " << writes << " writes: " << before << " before, " << after
              << " after the action in flight\n";
}

}  // namespace
