/*
 * Checks where log lines end up, and how small helpers for stored preferences, random ranges and
 * resource loading treat defaults and limits. A GLogger call writes to the engine log, which the
 * fixture captures in mLog; some lines also go on to the live GLoggerCanvasController. The logger
 * tests build that panel by hand and compare its text with the captured lines. The store tests
 * need only the running engine.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/base/g_logger.h"
#include "common/base/g_logger_canvas_controller.h"
#include "common/base/local_data_manager.h"
#include "common/base/random_util.h"
#include "common/base/resource_loader.h"
#include "tests/support/engine_fixture.h"

using namespace Common::Base;

namespace {

class LoggerTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto* go = Engine::GameObject::Create("LogPanel");
        panel = go->AddComponent<GLoggerCanvasController>();
        text = Engine::GameObject::Create("Text", go)->AddComponent<Engine::Text>();
        pause = Engine::GameObject::Create("Pause", go)->AddComponent<Engine::Toggle>();
        close = Engine::GameObject::Create("Close", go)->AddComponent<Engine::Button>();
        panel->TextContent = text;
        panel->TogglePause = pause;
        panel->ButtonClose = close;
        // The widgets must be assigned before this first frame runs on the panel. Clearing the log
        // afterwards keeps lines from the set-up out of the exact counts in the tests.
        RunFrames(1);
        mLog.Clear();
    }
    // These point to objects held by the engine, not by the fixture; once a test destroys the
    // panel's game object they must not be used.
    GLoggerCanvasController* panel = nullptr;
    Engine::Text* text = nullptr;
    Engine::Toggle* pause = nullptr;
    Engine::Button* close = nullptr;
};

// Level 2 and plain Log lines stay in the engine log, while level 1 lines, errors and failed
// assertions also reach the panel and make it visible. A true assertion writes nothing.
TEST_F(LoggerTest, LineLayoutsAndWhatReachesThePanel) {
    EXPECT_TRUE(GLoggerCanvasController::GLoggerCanvasIsExist());
    EXPECT_FALSE(panel->shown());  // hidden from the start
    GLogger::LogInformation(2, "asset", "quiet");
    EXPECT_FALSE(panel->shown());
    GLogger::LogInformation(1, "net", 42);
    GLogger::LogError("event", "bad");
    GLogger::Assert(true, "never");
    GLogger::Assert(false, "broken");
    GLogger::Log("plain");

    const std::string stamp = GLogger::TimeStamp().substr(0, 10);  // the date part cannot change mid-test
    const auto infos = mLog.infos();
    ASSERT_EQ(infos.size(), 3u);
    // rfind with position 0 can match only at the start, so a result of 0 means the line has this
    // prefix.
    EXPECT_EQ(infos[0].rfind("L2[asset][" + stamp, 0), 0u);
    EXPECT_TRUE(infos[0].ends_with("]:quiet")) << infos[0];
    EXPECT_EQ(infos[1].rfind("L1[net][", 0), 0u);
    EXPECT_TRUE(infos[1].ends_with("]:42")) << infos[1];
    EXPECT_EQ(infos[2], "plain");
    const auto errors = mLog.errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].rfind("[event][", 0), 0u);
    EXPECT_EQ(errors[1].rfind("[assert][", 0), 0u);
    EXPECT_TRUE(errors[1].ends_with("]:broken")) << errors[1];

    EXPECT_TRUE(panel->shown());
    // The panel puts a newline before each line, so the text starts with one. infos[0] and
    // infos[2] are absent.
    EXPECT_EQ(text->text(), "\n" + infos[1] + "\n" + errors[0] + "\n" + errors[1]);
}

// The same calls that would show the panel from the main thread leave it hidden and empty here.
// The join makes sure both lines are written before they are checked.
TEST_F(LoggerTest, OtherThreadsReachTheEngineLogOnly) {
    std::thread worker([] {
        GLogger::LogInformation(1, "worker", "info");
        GLogger::LogError("worker", "error");
    });
    worker.join();
    EXPECT_TRUE(mLog.Contains("]:info"));
    EXPECT_TRUE(mLog.Contains("]:error"));
    EXPECT_EQ(text->text(), "");
    EXPECT_FALSE(panel->shown());
}

TEST_F(LoggerTest, PausedOrDisabledPanelDropsLinesAndCloseHidesUntilTheNext) {
    pause->SetIsOn(true);
    GLogger::LogError("t", "dropped");
    EXPECT_FALSE(panel->shown());
    // Lifting the pause does not bring the line back: it was dropped, not queued, as the empty
    // text below confirms.
    pause->SetIsOn(false);
    panel->SetEnable(false);
    GLogger::LogError("t", "dropped too");
    EXPECT_EQ(text->text(), "");
    panel->SetEnable(true);

    panel->AddText("one");
    // Close hides the panel but keeps its text, so the next line shows "one" again together with
    // "two".
    close->Press();
    EXPECT_FALSE(panel->shown());
    panel->AddText("two");
    EXPECT_TRUE(panel->shown());
    EXPECT_EQ(text->text(), "\none\ntwo");
}

TEST_F(LoggerTest, InertDuplicatePanelDyingKeepsTheLiveOneFed) {
    auto* duplicate = Engine::GameObject::Create("LogPanel2")->AddComponent<GLoggerCanvasController>();
    RunFrames(1);
    EXPECT_EQ(GLoggerCanvasController::GetInstance(), panel);
    // The dying duplicate must not clear the instance, which belongs to the first panel; otherwise
    // later lines would no longer be shown.
    Engine::DestroyImmediate(duplicate->gameObject());
    EXPECT_TRUE(GLoggerCanvasController::GLoggerCanvasIsExist());
    GLogger::LogError("t", "still shown");
    EXPECT_NE(text->text().find("still shown"), std::string::npos);

    Engine::DestroyImmediate(panel->gameObject());
    EXPECT_FALSE(GLoggerCanvasController::GLoggerCanvasIsExist());
    GLogger::LogError("t", "after");  // no panel: no crash, engine log only
    EXPECT_TRUE(mLog.Contains("]:after"));
}

class StoreTest : public TestSupport::EngineTest {};

// A missing key gives the caller's default or, without one, an empty string or 0.
TEST_F(StoreTest, DefaultsOnAFreshInstall) {
    EXPECT_FALSE(LocalDataManager::HasKey("player_data"));
    EXPECT_EQ(LocalDataManager::GetString("player_data", ""), "");
    EXPECT_EQ(LocalDataManager::GetString("player_data"), "");
    EXPECT_EQ(LocalDataManager::GetString("token", "none"), "none");
    EXPECT_EQ(LocalDataManager::GetInt("audio"), 0);
    EXPECT_EQ(LocalDataManager::GetInt("music", 1), 1);
}

TEST_F(StoreTest, WritesAreOnDiskWhenTheCallReturns) {
    LocalDataManager::SetString("token", "abc");
    LocalDataManager::SetInt("audio", 1);
    // Reading the file directly bypasses the values held in memory, so the text can only be found
    // if SetString already wrote it out.
    std::ifstream in(Engine::PlayerPrefs::file());
    std::stringstream disk;
    disk << in.rdbuf();
    EXPECT_NE(disk.str().find("abc"), std::string::npos);
    Engine::PlayerPrefs::Reload();  // what a new run would read
    EXPECT_TRUE(LocalDataManager::HasKey("token"));
    EXPECT_EQ(LocalDataManager::GetString("token"), "abc");
    // The default 5 differs from the stored 1, so the result shows which one was used; after
    // DeleteAll the same call falls back to 5.
    EXPECT_EQ(LocalDataManager::GetInt("audio", 5), 1);
    LocalDataManager::DeleteAll();
    EXPECT_FALSE(LocalDataManager::HasKey("token"));
    EXPECT_EQ(LocalDataManager::GetInt("audio", 5), 5);
}

// The upper bound is exclusive for ints, so Range(0, 1) can only give 0, but equal bounds return
// that value. Floats may reach the upper bound. Repeated draws give a wrong limit more chances to
// show.
TEST_F(StoreTest, RandomRanges) {
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(RandomUtil::Range(3, 3), 3);
        EXPECT_EQ(RandomUtil::Range(0, 1), 0);
        const int v = RandomUtil::Range(-2, 2);
        EXPECT_TRUE(v >= -2 && v < 2) << v;
        const float f = RandomUtil::Range(0.5f, 0.75f);
        EXPECT_TRUE(f >= 0.5f && f <= 0.75f) << f;
    }
    EXPECT_EQ(RandomUtil::Range(2.5f, 2.5f), 2.5f);
}

TEST_F(StoreTest, MissingResourceIsNoneWithoutALogLine) {
    EXPECT_EQ(Common::Project::ResourceLoader::LoadResource<Engine::TextAsset>("Configs/no_such_file", false, ""),
              nullptr);
    // The whole captured log must be empty, so neither the set-up nor the failed load may write a
    // line.
    EXPECT_TRUE(mLog.entries().empty());
}

}  // namespace
