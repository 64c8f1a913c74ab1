// The game played on a landscape screen (a desktop window or browser): taps and drags by board cell
// reach the board standing at the left, and the card of her beside it opens the makeover.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/app/e2e/game_run.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

using LandscapeRun = E2E::GameRun;

LandscapeRun PlayAt(const std::string& size, const fs::path& dir, const std::vector<std::string>& lines) {
    const fs::path script = dir / "script.txt";
    E2E::WriteScript(script.string(), lines);
    return E2E::RunCommand("ATELIER_SCREEN_SIZE=" + size + " '" + TestSupport::BinaryDir() +
                           "/app/atelier' --headless --data-dir '" + (dir / "data").string() + "' --script '" +
                           script.string() + "' 2>&1");
}

int IdAt(const Json& dump, int x, int y) {
    for (const auto& c : dump["board"])
        if (c["x"] == x && c["y"] == y) return c["id"];
    return 0;
}

TEST(Landscape, TheBoardTakesTapsAndDragsByCellAndTheMakeoverOpens) {
    TestSupport::TempDir dir;
    // The first board holds two coins (111) side by side at the lower left and the handbag (101).
    const LandscapeRun run =
        PlayAt("1280x720", dir.path(),
               {"wait-scene MainScene", "dump", "drag 0 0 1 0", "tap 0 4", "tap 0 4", "wait-seconds 0.5", "dump",
                "press Canvas/GamePanel/LookPreview", "wait-frames 2", "expect Canvas/MakeOverPanel/Title Makeover",
                "press Canvas/MakeOverPanel/Wardrobe/View/Container/Item10002",
                "screenshot " + (dir.path() / "shot.png").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.dumps.size(), 2u) << run.output;
    ASSERT_EQ(IdAt(run.dumps[0], 0, 0), 111);
    ASSERT_EQ(IdAt(run.dumps[0], 1, 0), 111);
    EXPECT_EQ(IdAt(run.dumps[1], 0, 0), 0) << "merged away";
    EXPECT_EQ(IdAt(run.dumps[1], 1, 0), 112);
    EXPECT_EQ(run.dumps[1]["energy"], run.dumps[0]["energy"].get<int>() - 1) << "the generator was tapped";
    EXPECT_TRUE(fs::exists(dir.path() / "shot.png"));
}

}  // namespace
