// The whole game through its automation driver: `atelier --headless --script` on a fresh data
// folder, the state read back from the driver's dumps.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/preferences.h"
#include "tests/app/e2e/shipped_resources.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/test_paths.h"

namespace {

using Json = nlohmann::json;

// A missing or damaged file makes parse throw, which fails the test that asked.
Json ReadJsonFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    return Json::parse(in);
}

constexpr const char* kWaitForMainScene = "wait-scene MainScene";

// A catalogue of the tests' own, apart from the shipped one: a box (101) drops buds (201), two buds
// make a leaf (202), two leaves a rose (203), which ends the chain.
constexpr const char* kOwnChain = R"({"elements":[
    {"name":"Box","id":101,"type":0,"next":0,"info":"box","res":"box","level":1},
    {"name":"Bud","id":201,"type":1,"next":202,"info":"bud","res":"bud","level":1},
    {"name":"Leaf","id":202,"type":1,"next":203,"info":"leaf","res":"leaf","level":2},
    {"name":"Rose","id":203,"type":1,"info":"rose","res":"rose","level":3}]})";
// With a single drop of weight 1 the box can give only a bud, so tests on this catalogue can name
// the exact board.
constexpr const char* kOwnSpreader = R"({"spreaders":[{"id":101,"weights":[{"id":201,"weight":1}]}]})";

// status stays -1 when the game could not be started or did not exit normally. output holds the
// whole text, dump lines included, and dumps holds those lines parsed in the order printed.
struct GameOutput {
    int status = -1;
    std::string output;
    std::vector<Json> dumps;
};

// Each test has its own temporary folder, and its data folder is kept between Store and Play.
// Store has to come first, as the game reads the preferences when it starts.
class GameRun : public ::testing::Test {
protected:
    // The command goes through a shell. extraFlags is appended as it is, so it may hold several
    // words, and a path in it needs its own quotes, as the --resources callers do. Standard error
    // is joined to the output so that tests can look for warnings in it.
    GameOutput Play(const std::vector<std::string>& lines, const std::string& extraFlags = "") {
        const auto script = mDir.path() / "script.txt";
        std::ofstream out(script);
        for (const auto& l : lines) out << l << "\n";
        // Closing flushes the script, which the game would otherwise find empty or cut short.
        out.close();
        const std::string cmd = std::string("'") + TestSupport::BinaryDir() + "/app/atelier' --headless --data-dir '" +
                                (mDir.path() / "data").string() + "' --script '" + script.string() + "' " + extraFlags +
                                " 2>&1";
        GameOutput run;
        FILE* pipe = ::popen(cmd.c_str(), "r");
        if (!pipe) return run;
        char buffer[4096];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
        int status = ::pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::istringstream in(run.output);
        // Only lines that begin with the dump's first key are parsed. One that is not valid JSON
        // becomes a discarded value instead of throwing, and still counts in dumps.
        for (std::string line; std::getline(in, line);)
            if (line.rfind("{\"line\":", 0) == 0) run.dumps.push_back(Json::parse(line, nullptr, false));
        return run;
    }

    // A data folder as a player leaves it: these preferences already stored.
    void Store(const std::vector<std::pair<std::string, std::string>>& strings,
               const std::vector<std::pair<std::string, int>>& ints = {}) {
        // The preferences are global to the test process, so they are pointed away from the game's
        // file again once saved. The ASSERT leaves only this function, and the test that called it
        // goes on.
        std::filesystem::create_directories(mDir.path() / "data");
        Engine::PlayerPrefs::SetFile(mDir.path() / "data" / "preferences.dat");
        Engine::PlayerPrefs::Reload();
        for (const auto& [key, value] : strings) Engine::PlayerPrefs::SetString(key, value);
        for (const auto& [key, value] : ints) Engine::PlayerPrefs::SetInt(key, value);
        ASSERT_TRUE(Engine::PlayerPrefs::Save());
        Engine::PlayerPrefs::SetFile({});
        Engine::PlayerPrefs::Reload();
    }

    // Gives the board as sorted "id@x,y" words, so that boards compare equal whatever order the
    // dump lists them in. The sort is by text, not by number: "10005@1,1" comes before "101@1,4",
    // because the third characters are 0 and 1. An empty board gives empty text.
    static std::string Cells(const Json& dump) {
        std::vector<std::string> cells;
        for (const auto& c : dump["board"])
            cells.push_back(std::to_string(c["id"].get<int>()) + "@" + std::to_string(c["x"].get<int>()) + "," +
                            std::to_string(c["y"].get<int>()));
        std::sort(cells.begin(), cells.end());
        std::string s;
        for (auto& c : cells) s += (s.empty() ? "" : " ") + c;
        return s;
    }

    // The shipped resources, but for the given "Configs/<name>" texts.
    std::filesystem::path ResourcesWith(const std::map<std::string, std::string>& configs) {
        return E2E::ShippedResourcesWith(mDir.path(), configs);
    }

    TestSupport::TempDir mDir;
};

// The dumps are taken at the start, after the energy is spent, after one tap too many, and after
// the offer is accepted. The first tap selects and costs nothing, so the 50 that follow use up
// exactly the 50 units of energy.
TEST_F(GameRun, GeneratorDropsUntilEnergyRunsOutThenOffersTen) {
    std::vector<std::string> lines = {kWaitForMainScene, "dump", "tap 2 4"};  // the sewing basket: select it
    for (int i = 0; i < 50; ++i) lines.push_back("tap 2 4");
    lines.insert(lines.end(), {"dump", "tap 2 4", "dump", "wait-seconds 0.3", "press MessageBox/Panel/ButtonYes",
                               "wait-frames 2", "dump"});
    GameOutput run = Play(lines);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.dumps.size(), 4u) << run.output;

    const Json& start = run.dumps[0];
    EXPECT_EQ(start["scene"], "MainScene");
    EXPECT_EQ(start["energy"], 50);
    const size_t before = start["board"].size();

    const Json& spent = run.dumps[1];
    EXPECT_EQ(spent["energy"], 0);
    EXPECT_EQ(spent["board"].size(), before + 50);
    EXPECT_TRUE(spent["message_box"].is_null());
    // Everything new on the board is something a generator gives.
    std::set<int> given;
    // The permitted ids are read from the shipped file, so a change to its drops needs no change
    // here.
    const Json spreaders =
        ReadJsonFile(std::filesystem::path(TestSupport::ResourcesDir()) / "Configs" / "spreader.json");
    for (const auto& s : spreaders["spreaders"])
        for (const auto& w : s["weights"]) given.insert(w["id"].get<int>());
    // An item counts as old when its whole dump text matches one from the start. The others must
    // carry an id that some generator lists.
    std::set<std::string> startCells;
    for (const auto& c : start["board"]) startCells.insert(c.dump());
    for (const auto& c : spent["board"]) {
        if (!startCells.count(c.dump())) {
            EXPECT_TRUE(given.count(c["id"].get<int>())) << c;
        }
    }

    EXPECT_EQ(run.dumps[2]["message_box"], "Need More Energy!");
    EXPECT_EQ(run.dumps[2]["energy"], 0);
    // The refused tap left the board as it was, and energy stays at 0 until the offer is accepted.
    EXPECT_EQ(run.dumps[2]["board"].size(), before + 50);

    EXPECT_TRUE(run.dumps[3]["message_box"].is_null());
    EXPECT_EQ(run.dumps[3]["energy"], 10);
}

// The command-line flag for one language and the texts the screens must then show.
struct Language {
    const char* flag;
    const char *makeover, *newTag, *crown, *crownInfo;
};

class LanguageRun : public GameRun, public ::testing::WithParamInterface<Language> {};

// A wardrobe already longer than its view: the piece packed now comes first, tagged as new, under a
// title that names the screen as its button does; after the opening it takes its place at the end.
TEST_P(LanguageRun, AChainMadePackedScrolledToAndWornStaysOnAcrossARestart) {
    const Language& lang = GetParam();
    // Eight gold medals (115): two make a trophy (116), two of those a diamond (117), two diamonds
    // the crown (10005, worn on the hair), the end of the chain.
    Store(
        {{"player_data",
          R"({"elements":[{"pos":{"x":1,"y":4},"id":101},{"pos":{"x":6,"y":8},"id":311},)"
          R"({"pos":{"x":0,"y":0},"id":115},{"pos":{"x":1,"y":0},"id":115},{"pos":{"x":2,"y":0},"id":115},)"
          R"({"pos":{"x":3,"y":0},"id":115},{"pos":{"x":4,"y":0},"id":115},{"pos":{"x":5,"y":0},"id":115},)"
          R"({"pos":{"x":0,"y":1},"id":115},{"pos":{"x":1,"y":1},"id":115}]})"},
         {"make_over_data", R"({"wardrobe":[10001,10002,10003,10004,10006,10007,10008,10009,10010,10011,10012,10006],)"
                            R"("showForJson":[10006,10009,10011,10014]})"}});
    const std::string crown = "Canvas/MakeOverPanel/Wardrobe/View/Container/Item10005";
    // The merged item lands on the cell dragged to. Four drags leave 116 at (1,0), (3,0), (5,0)
    // and (1,1); two more leave 117 at (3,0) and (1,1); the last puts 10005 at (1,1). The dumps
    // follow the merging, the packing, the dressing and the restart, while each expect line checks
    // its text during the run and would show up in the exit status.
    GameOutput run = Play({kWaitForMainScene,
                           std::string("expect Canvas/GamePanel/MakeOverButton/Text ") + lang.makeover,
                           "drag 0 0 1 0",
                           "drag 2 0 3 0",
                           "drag 4 0 5 0",
                           "drag 0 1 1 1",  // four trophies
                           "drag 1 0 3 0",
                           "drag 5 0 1 1",  // two bows
                           "drag 3 0 1 1",  // the crown
                           std::string("expect Canvas/GamePanel/InfoText ") + lang.crownInfo,
                           "dump",
                           "press Canvas/GamePanel/PackupButton",
                           "press Canvas/GamePanel/PackupButton",  // again during the flight: ignored
                           "wait-seconds 1",
                           "dump",
                           "press Canvas/GamePanel/MakeOverButton",
                           "wait-frames 2",
                           std::string("expect Canvas/MakeOverPanel/Title ") + lang.makeover,
                           "expect " + crown + "/Name " + lang.crown,
                           "expect " + crown + "/New/Text " + lang.newTag,
                           "press " + crown,
                           "dump",
                           "press Canvas/MakeOverPanel/CloseButton",
                           "press Canvas/GamePanel/MakeOverButton",
                           "wait-frames 2",
                           "scroll Canvas/MakeOverPanel/Wardrobe/View 0 400",
                           "expect " + crown + "/Name " + lang.crown,
                           "press Canvas/MakeOverPanel/CloseButton",
                           "expect Canvas/GamePanel/Energy/EnergyText 50",
                           "restart",
                           kWaitForMainScene,
                           "dump"},
                          lang.flag);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.dumps.size(), 4u) << run.output;

    EXPECT_EQ(Cells(run.dumps[0]), "10005@1,1 101@1,4 311@6,8");

    const Json& packed = run.dumps[1];
    EXPECT_EQ(Cells(packed), "101@1,4 311@6,8");
    // The stored wardrobe has 12 entries, 10006 among them twice, so 13 after one packing shows
    // that the repeated entry was not dropped.
    EXPECT_EQ(packed["wardrobe"].size(), 13u);
    EXPECT_EQ(packed["wardrobe"].back(), 10005);
    EXPECT_EQ(packed["preferences"]["wardrobe_seen"], 12) << "the crown is news until the wardrobe opens";

    const Json dressed = run.dumps[2];
    // The stored outfit had 10006 on the hair. Pressing the crown replaces that piece and leaves
    // the other three as they were.
    EXPECT_EQ(dressed["outfit"], Json({{"hair", 10005}, {"up", 10009}, {"down", 10011}, {"shoes", 10014}}));
    EXPECT_EQ(dressed["preferences"]["wardrobe_seen"], 13);

    const Json& relaunched = run.dumps[3];
    EXPECT_EQ(relaunched["scene"], "MainScene");
    EXPECT_EQ(Cells(relaunched), Cells(packed));
    EXPECT_EQ(relaunched["wardrobe"], packed["wardrobe"]);
    EXPECT_EQ(relaunched["outfit"], dressed["outfit"]);
    EXPECT_EQ(relaunched["energy"], 50);
}

// The names come from the index: 0 is English and whatever follows is Chinese. A third language
// needs its own name here, because googletest requires names within a suite to be unique.
INSTANTIATE_TEST_SUITE_P(
    Languages, LanguageRun,
    ::testing::Values(Language{"--language English", "Makeover", "New", "Crown", "\"Crown: pack it up to wear it.\""},
                      Language{"--language ChineseSimplified", "换装", "新", "皇冠", "皇冠：收纳后即可穿戴。"}),
    [](const auto& info) { return info.index == 0 ? "English" : "Chinese"; });

TEST_F(GameRun, AWardrobePieceOutOfViewCannotBePressedUntilScrolledTo) {
    Store({{"make_over_data",
            R"({"wardrobe":[10001,10002,10003,10004,10006,10007,10008,10009,10010,10011,10012,10006,10005],)"
            R"("showForJson":[10001,10002,10003,10004]})"}});
    GameOutput run = Play({kWaitForMainScene, "press Canvas/GamePanel/MakeOverButton", "wait-frames 2",
                           "press Canvas/MakeOverPanel/Wardrobe/View/Container/Item10005", "dump"});
    // A failed step ends the script with status 2, and the message names the script line: the
    // press on the item is the fourth. The dump after it is not reached, hence no dumps below.
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("script.txt:4: Canvas/MakeOverPanel/Wardrobe/View/Container/Item10005 is clipped by "
                              "Canvas/MakeOverPanel/Wardrobe/View"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(run.dumps.empty());
}

TEST_F(GameRun, NoSpaceIsANoticeWithOneOkInThePlayersLanguage) {
    std::string full = R"({"elements":[)";
    // Fills the 7 x 9 cells, with a comma before each entry but the first. The generator 101 sits
    // at (1,4); elsewhere the parity of x + y picks the id, so (0,0) gets 112 and (1,0) gets 111,
    // and no two side-by-side cells hold equal items.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x)
            full += std::string(x || y ? "," : "") + R"({"pos":{"x":)" + std::to_string(x) + R"(,"y":)" +
                    std::to_string(y) + R"(},"id":)" +
                    (x == 1 && y == 4 ? "101"
                     : (x + y) % 2    ? "111"
                                      : "112") +
                    "}";
    Store({{"player_data", full + "]}"}});
    // The first tap selects the generator and the second asks it for an item that has no room. The
    // press on ButtonNo comes last because it is meant to fail: the notice has one button, so
    // status 2 is the expected end, and the dump before it shows that the expect lines passed.
    GameOutput run = Play({kWaitForMainScene, "tap 1 4", "tap 1 4", "wait-seconds 0.3",
                           "expect MessageBox/Panel/TextMessage 没有空位了！",
                           "expect MessageBox/Panel/ButtonYes/Text 确定", "dump", "press MessageBox/Panel/ButtonNo"},
                          "--language ChineseSimplified");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("MessageBox/Panel/ButtonNo is hidden"), std::string::npos) << run.output;
    ASSERT_EQ(run.dumps.size(), 1u) << run.output;
    EXPECT_EQ(run.dumps[0]["message_box"], "没有空位了！");
    // A drop that found no room costs no energy.
    EXPECT_EQ(run.dumps[0]["energy"], 50);
}

TEST_F(GameRun, AnUnknownLanguageIsNamedAndEnglishUsed) {
    // The flag is wrong but the run must still succeed; the English button text shows which
    // language was used instead.
    GameOutput run =
        Play({kWaitForMainScene, "expect Canvas/GamePanel/MakeOverButton/Text Makeover"}, "--language Klingon");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("atelier: unknown language \"Klingon\", using English"), std::string::npos) << run.output;
}

TEST_F(GameRun, MovesPersistAcrossARelaunch) {
    // The drag takes 311 from its starting cell (5,0) to (4,6). Of the two taps the first selects
    // and the second drops an item, which brings the energy from 50 to 49.
    GameOutput run =
        Play({kWaitForMainScene, "drag 5 0 4 6", "tap 2 4", "tap 2 4", "dump", "restart", kWaitForMainScene, "dump"});
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.dumps.size(), 2u) << run.output;
    EXPECT_NE(Cells(run.dumps[0]).find("311@4,6"), std::string::npos) << Cells(run.dumps[0]);
    EXPECT_EQ(run.dumps[0]["energy"], 49);
    EXPECT_EQ(Cells(run.dumps[1]), Cells(run.dumps[0]));
    // The board survives the restart but the energy does not: it is back at the starting 50, not
    // the 49 of the first dump.
    EXPECT_EQ(run.dumps[1]["energy"], 50);
}

TEST_F(GameRun, DamagedSavesAreKeptAsideAndTheGameStarts) {
    // Two kinds of damage: player_data breaks off in the middle of its JSON, while make_over_data
    // is valid JSON with text where a list belongs.
    Store({{"player_data", R"({"elements":[{"pos":{"x":3,"y":)"},
           {"make_over_data", R"({"wardrobe":"all"})"},
           {"token", "kept"}});
    GameOutput run = Play({kWaitForMainScene, "dump"});
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.dumps.size(), 1u) << run.output;
    const Json& dump = run.dumps[0];
    EXPECT_EQ(dump["scene"], "MainScene");
    // This is the board of a new game, as is the outfit below: a save that cannot be read is
    // replaced as a whole.
    EXPECT_EQ(Cells(dump), "101@0,4 102@2,4 103@4,4 111@0,0 111@1,0 121@2,0 121@4,0 211@3,0 311@5,0");
    EXPECT_EQ(dump["outfit"], Json({{"hair", 10001}, {"up", 10002}, {"down", 10003}, {"shoes", 10004}}));
    // The unreadable text is kept unchanged under the key with "_damaged" added, so nothing of the
    // player's is lost.
    EXPECT_EQ(dump["preferences"]["player_data_damaged"], R"({"elements":[{"pos":{"x":3,"y":)");
    EXPECT_EQ(dump["preferences"]["make_over_data_damaged"], R"({"wardrobe":"all"})");
    EXPECT_NE(run.output.find("player_data cannot be read"), std::string::npos);
}

TEST_F(GameRun, BrokenCatalogueIsNamedAndTheGameStillRuns) {
    const auto resources = ResourcesWith({{"configs", R"({"elements":[{"name":"Vanity Case",)"}});  // cut short
    GameOutput run = Play({kWaitForMainScene, "dump"}, "--resources '" + resources.string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.dumps.size(), 1u) << run.output;
    EXPECT_EQ(run.dumps[0]["scene"], "MainScene");
    // Without a readable catalogue no item is known, so the board is empty, yet the main scene is
    // still reached.
    EXPECT_TRUE(run.dumps[0]["board"].empty());
    EXPECT_NE(run.output.find("Configs/configs: not valid JSON"), std::string::npos) << run.output;
}

TEST_F(GameRun, OrdersAreMadeDeliveredPaidAndKeptAcrossARestart) {
    // Order 1 asks for a leaf, order 2 for a rose that nobody made, order 3 for a leaf and a bud.
    const auto resources = ResourcesWith({
        {"configs", kOwnChain},
        {"spreader", kOwnSpreader},
        {"orders", R"({"levels":[{"level":1,"stars":3},{"level":2,"stars":0}],"orders":[
            {"id":1,"items":[202],"reward":{"energy":4,"stars":1},"level":1,"weight":1},
            {"id":2,"items":[203],"reward":{"stars":1},"level":1,"weight":1},
            {"id":3,"items":[202,201],"reward":{"stars":1},"level":1,"weight":1}]})"},
    });
    // The two buds are one merge away from the leaf of order 1. Orders 1 and 2 are on show, which
    // leaves order 3 as the one to move up after a delivery.
    Store({{"player_data", R"({"elements":[{"pos":{"x":1,"y":4},"id":101},{"pos":{"x":2,"y":2},"id":201},)"
                           R"({"pos":{"x":3,"y":2},"id":201}]})"},
           {"orders_data", R"({"orders":[1,2],"pending":[]})"}},
          {{"guide_step", 2}});  // the guide has reached the first order
    const std::string hint = "expect Canvas/GamePanel/Guide/Hint/Text ";
    // Dragging (2,2) onto (3,2) makes the leaf, which turns order 1 ready and changes the guide's
    // hint. The final press is meant to fail: order 2 wants a rose, so its Deliver button is
    // hidden and the script ends with status 2 after its four dumps.
    GameOutput run = Play(
        {kWaitForMainScene, hint + "Make the items this order asks for", "dump", "drag 2 2 3 2",
         hint + "All there! Tap Deliver for the reward", "dump", "press Canvas/GamePanel/Orders/Order0/Deliver",
         "wait-frames 2", "dump", "restart", kWaitForMainScene, "dump", "press Canvas/GamePanel/Orders/Order1/Deliver"},
        "--resources '" + resources.string() + "'");
    ASSERT_EQ(run.dumps.size(), 4u) << run.output;
    EXPECT_EQ(run.status, 2) << "order 2's items are not on the board, so it offers no Deliver button";
    EXPECT_NE(run.output.find("Order1/Deliver is hidden"), std::string::npos) << run.output;
    EXPECT_EQ(run.dumps[0]["orders"]["showing"][0], Json({{"id", 1}, {"items", {202}}, {"ready", false}}));
    EXPECT_EQ(run.dumps[1]["orders"]["showing"][0]["ready"], true) << "the merged leaf is on the board";

    const Json& paid = run.dumps[2];
    EXPECT_EQ(Cells(paid), "101@1,4") << "the leaf went with the order";
    EXPECT_EQ(paid["energy"], 54) << "50 at the start, 4 for the order";
    // Level 1 asks for 3 stars, so this first one does not raise the level, and order 3, also of
    // level 1, can follow.
    EXPECT_EQ(paid["orders"]["stars"], 1);
    ASSERT_EQ(paid["orders"]["showing"].size(), 2u);
    // The new order takes the slot of the delivered one, so order 2 keeps its place at index 1.
    EXPECT_EQ(paid["orders"]["showing"][0]["id"], 3) << "a new order took its place";
    EXPECT_EQ(paid["orders"]["showing"][1]["id"], 2);
    EXPECT_EQ(paid["preferences"]["guide_step"], 3) << "the guide goes on to packing";

    const Json& relaunched = run.dumps[3];
    EXPECT_EQ(relaunched["orders"], paid["orders"]) << "the same orders, level and stars after a restart";
    // Energy is not among what is kept: the 54 after the reward is 50 again after the restart.
    EXPECT_EQ(relaunched["energy"], 50);
}

TEST_F(GameRun, FirstRunGuideAdvancesWithThePlayerPersistsAndNeverTakesATap) {
    // The order asks for two roses and the board holds one, so it cannot be delivered and the
    // guide has to get past that step in another way.
    const auto resources = ResourcesWith({
        {"configs", kOwnChain},
        {"spreader", kOwnSpreader},
        {"orders", R"({"levels":[{"level":1,"stars":3}],"orders":[
            {"id":1,"items":[203,203],"reward":{"stars":1},"level":1,"weight":1}]})"},
    });
    Store({{"player_data", R"({"elements":[{"pos":{"x":1,"y":4},"id":101},{"pos":{"x":2,"y":2},"id":201},)"
                           R"({"pos":{"x":3,"y":2},"id":201},{"pos":{"x":5,"y":5},"id":203}]})"}});
    const std::string hint = "expect Canvas/GamePanel/Guide/Hint/Text ";
    // The guide is followed by real input, so a hand that swallowed a tap would break the steps
    // after it. Two taps on the box drop a bud at (1,3), the drag merges the older two into a leaf
    // at (3,2), and the rose at (5,5) is then selected and packed. The hint expected right after
    // the first restart shows that the guide's step was stored.
    GameOutput run = Play({kWaitForMainScene,
                           hint + "Tap to select, tap again to make an item",
                           "tap 1 4",  // the hand points at the box: the taps still reach it
                           "tap 1 4",
                           "dump",
                           hint + "Drag an item onto an equal one to merge them",
                           "drag 2 2 3 2",
                           "dump",
                           "restart",
                           kWaitForMainScene,
                           hint + "Make the items this order asks for",
                           "tap 5 5",
                           "press Canvas/GamePanel/PackupButton",  // refused if the hand covered it
                           "wait-seconds 1",
                           hint + "Open the makeover and dress her up",
                           "press Canvas/GamePanel/MakeOverButton",
                           "wait-frames 2",
                           "dump",
                           "restart",
                           kWaitForMainScene,
                           "dump"},
                          "--resources '" + resources.string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.dumps.size(), 4u) << run.output;
    // One drop was paid for, 50 to 49, so the second tap did reach the box under the hand.
    EXPECT_EQ(run.dumps[0]["energy"], 49);
    EXPECT_EQ(Cells(run.dumps[0]), "101@1,4 201@1,3 201@2,2 201@3,2 203@5,5");
    EXPECT_EQ(run.dumps[0]["preferences"]["guide_step"], 1);
    EXPECT_EQ(Cells(run.dumps[1]), "101@1,4 201@1,3 202@3,2 203@5,5");
    EXPECT_EQ(run.dumps[1]["preferences"]["guide_step"], 2);
    // The packed rose is the newest piece and therefore stands at the end of the wardrobe.
    EXPECT_EQ(run.dumps[2]["wardrobe"].back(), 203);
    EXPECT_EQ(run.dumps[2]["preferences"]["guide_step"], 5) << "packing skipped the order step; the guide is done";
    // A finished guide stays finished: the second restart does not begin it again.
    EXPECT_EQ(run.dumps[3]["preferences"]["guide_step"], 5);
}

}  // namespace
