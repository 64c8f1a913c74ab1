// A new player's first minutes through the automation driver, on a fresh data folder and the
// shipped game data: the opening orders lead to a first garment, which goes into the wardrobe and
// onto her in the makeover.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/app/e2e/game_run.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/test_paths.h"

namespace {

using Json = nlohmann::json;

using ScriptRun = E2E::GameRun;

ScriptRun PlayScript(const TestSupport::TempDir& dir, const std::vector<std::string>& lines, const std::string& flags) {
    const auto script = dir.path() / "script.txt";
    E2E::WriteScript(script.string(), lines);
    return E2E::RunCommand(std::string("'") + TestSupport::BinaryDir() + "/app/atelier' --headless --data-dir '" +
                           (dir.path() / "data").string() + "' --script '" + script.string() + "' " + flags + " 2>&1");
}

int CountOnBoard(const Json& dump, int id) {
    int n = 0;
    for (const auto& cell : dump["board"]) n += cell["id"] == id;
    return n;
}

std::vector<int> OrderIds(const Json& dump) {
    std::vector<int> ids;
    for (const auto& order : dump["orders"]["showing"]) ids.push_back(order["id"]);
    return ids;
}

class FirstSession : public ::testing::TestWithParam<const char*> {};

TEST_P(FirstSession, TheOpeningLeadsToAFirstGarmentThatSheWears) {
    TestSupport::TempDir dir;
    const ScriptRun run = PlayScript(dir,
                                     {"wait-scene MainScene", "seed 3", "dump",
                                      // A tap on the guide's text puts its first step away.
                                      "press Canvas/GamePanel/Guide/Hint",
                                      // The two coins and the two candies of the first board make what the
                                      // first two orders ask for.
                                      "drag 0 0 1 0", "drag 2 0 4 0", "dump",
                                      // Each pays a Sunshine, placed where its item stood.
                                      "press Canvas/GamePanel/Orders/Order0/Deliver", "wait-seconds 1.5",
                                      "press Canvas/GamePanel/Orders/Order1/Deliver", "wait-seconds 1.5", "dump",
                                      // Two Sunshines make a Sun Hat, selected, with Pack Up beside it.
                                      "drag 1 0 4 0", "press Canvas/GamePanel/PackupButton", "wait-seconds 1", "dump",
                                      "press Canvas/GamePanel/MakeOverButton", "wait-frames 2",
                                      "press Canvas/MakeOverPanel/Wardrobe/View/Container/Item10007", "wait-frames 2",
                                      "dump", "screenshot " + (dir.path() / "wearing.png").string()},
                                     GetParam());
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.dumps.size(), 5u) << run.output;

    const Json& start = run.dumps[0];
    EXPECT_EQ(OrderIds(start), (std::vector<int>{901, 902})) << "the opening, not a draw";
    EXPECT_EQ(start["wardrobe"], Json({10001, 10002, 10003, 10004}));

    const Json& made = run.dumps[1];
    EXPECT_EQ(made["preferences"]["guide_step"], 2) << "the first step put away, the merge step done";
    EXPECT_EQ(CountOnBoard(made, 112), 1);
    EXPECT_EQ(CountOnBoard(made, 122), 1);
    for (const auto& order : made["orders"]["showing"]) EXPECT_TRUE(order["ready"].get<bool>()) << order;

    const Json& paid = run.dumps[2];
    EXPECT_EQ(CountOnBoard(paid, 136), 2) << "a Sunshine from each order";
    EXPECT_EQ(OrderIds(paid), (std::vector<int>{903, 904})) << "each opening order is followed by the next";
    EXPECT_EQ(paid["orders"]["stars"], 2);

    const Json& packed = run.dumps[3];
    EXPECT_EQ(CountOnBoard(packed, 136), 0);
    EXPECT_EQ(CountOnBoard(packed, 10007), 0);
    EXPECT_EQ(packed["wardrobe"], Json({10001, 10002, 10003, 10004, 10007})) << "the first garment";

    const Json& worn = run.dumps[4];
    EXPECT_EQ(worn["outfit"]["hair"], 10007) << "she wears the Sun Hat";
    EXPECT_EQ(worn["preferences"]["guide_step"], 5) << "the guide is done once the first garment is worn";
    EXPECT_TRUE(std::ifstream(dir.path() / "wearing.png").good());
}

INSTANTIATE_TEST_SUITE_P(Languages, FirstSession,
                         ::testing::Values("--language English", "--language ChineseSimplified"));

}  // namespace
