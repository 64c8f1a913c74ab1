// The remote configuration and the notice image against the development server on loopback.
#include <gtest/gtest.h>

#include <fstream>

#include "common/base/callback.h"
#include "common/base/common_event_type.h"
#include "common/base/messenger.h"
#include "common/project/game_config_manager.h"
#include "common/project/redeem_code_manager.h"
#include "common/project/version_manager.h"
#include "engine/core/engine.h"
#include "project_test_support.h"
#include "server/notice_image.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using Common::Event::CommonEventType;
using Common::Event::Messenger;
using Common::Project::GameConfigManager;

// Runs the configuration fetch and the redeem panel's notice image against a live loopback server.
// Each test sets the server's answer or fault, builds the objects, runs frames until a message,
// request or sprite appears, then checks the public fields and the recorded requests. The
// configuration tests broadcast ASSETBUNDLE_DOWNLOAD_COMPLETE themselves, in place of a finished
// version check, and count the GAME_CONFIG_LOADED replies in mLoaded. Tests that loop over cases
// reset the world first, and checks that nothing happens run frames for a short real time before
// asserting.
class GameConfigTest : public ProjectTest::ServerWorldTest {
protected:
    void SetUp() override {
        ServerWorldTest::SetUp();
        // Added after the base SetUp, because that one calls Messenger::Cleanup and would
        // otherwise run with this listener already registered.
        Messenger::AddListener(CommonEventType::GAME_CONFIG_LOADED, Callback<>([this] { ++mLoaded; }));
    }

    // The version manager is there to supply the channel and version that go into the request
    // body. The server must already be running, since its address is read here.
    GameConfigManager* Build() {
        Engine::BuildScope scope;
        {
            auto* vm = Engine::GameObject::Create("VersionManager")->AddComponent<Common::Project::VersionManager>();
            vm->Channel = Common::Project::EChannelType::GooglePlay;
            vm->PackageVersionString = "1.4.12";
        }
        auto* config = Engine::GameObject::Create("GameConfig")->AddComponent<GameConfigManager>();
        config->ConfigURL = mServer.baseUrl() + "/config";
        return config;
    }

    int mLoaded = 0;
};

TEST_F(GameConfigTest, FetchedOnceTheBundlesAreInWithChannelMemberAndVersion) {
    // The two switches differ, so reading one in place of the other would fail the checks below.
    mServer.SetConfigSwitches(1, 0);
    auto* config = Build();
    RunFrames(2);
    RunFor(0.1);
    EXPECT_TRUE(mServer.requests("/config").empty()) << "nothing before the bundles are in";
    EXPECT_FALSE(config->IsValid());

    Messenger::Broadcast(CommonEventType::ASSETBUNDLE_DOWNLOAD_COMPLETE);
    ASSERT_TRUE(RunUntil([&] { return mLoaded > 0; }));
    const auto sent = mServer.requests("/config");
    // ASSERT rather than EXPECT: sent[0] is read next and needs an entry.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, "channel=GooglePlay&version=1.4.12");
    EXPECT_EQ(sent[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_TRUE(config->IsValid());
    EXPECT_TRUE(config->ShowRedeem);
    EXPECT_FALSE(config->ShowIdleButton);
    RunFor(0.1);
    EXPECT_EQ(mLoaded, 1);
}

TEST_F(GameConfigTest, OnlyTheValueOneSwitchesAFeatureOn) {
    struct Case {
        std::string answer;
        bool redeem, idle;
    };
    // 2 and -1 are non-zero yet leave redeem off, so a plain truth test on the number would fail
    // here. The last case also shows that an unknown key does no harm and that idle is read
    // independently of redeem.
    for (const Case& c : std::vector<Case>{{R"({"redeem":1,"idle":1})", true, true},
                                           {R"({"redeem":2,"idle":0})", false, false},
                                           {R"({"redeem":-1,"idle":1,"extra":"x"})", false, true}}) {
        // Without the reset, configuration managers of earlier cases would still be in the world;
        // without zeroing mLoaded, the wait below would end at once on the previous case's count.
        Engine::World::Get().Reset();
        mLoaded = 0;
        mServer.SetAnswer("/config", c.answer);
        auto* config = Build();
        // Gives the new component a frame to start before the message it waits for is broadcast.
        RunFrames(1);
        Messenger::Broadcast(CommonEventType::ASSETBUNDLE_DOWNLOAD_COMPLETE);
        ASSERT_TRUE(RunUntil([&] { return mLoaded > 0; })) << c.answer;
        EXPECT_EQ(config->ShowRedeem, c.redeem) << c.answer;
        EXPECT_EQ(config->ShowIdleButton, c.idle) << c.answer;
    }
}

TEST_F(GameConfigTest, FailedOrMisshapenAnswersChangeNothing) {
    struct Case {
        const char* what;
        Server::Fault fault;
        std::optional<std::string> answer;
    };
    // An answer is taken whole or not at all: "missing idle" carries a valid redeem of 1, yet
    // ShowRedeem must stay false. A "1" in quotes does not count as the number 1.
    for (const Case& c : std::vector<Case>{{"server error", Server::Fault::ServerError, std::nullopt},
                                           {"garbage", Server::Fault::Garbage, std::nullopt},
                                           {"truncated", Server::Fault::Truncated, std::nullopt},
                                           {"refused", Server::Fault::Unauthorized, std::nullopt},
                                           {"strings", Server::Fault::None, R"({"redeem":"1","idle":"1"})"},
                                           {"missing idle", Server::Fault::None, R"({"redeem":1})"},
                                           {"an array", Server::Fault::None, "[1,1]"}}) {
        Engine::World::Get().Reset();
        // Fault and answer are both set in each case, even to None and nullopt, so that nothing
        // carries over from the case before.
        mServer.SetFault("/config", c.fault);
        mServer.SetAnswer("/config", c.answer);
        auto* config = Build();
        RunFrames(1);
        // The server outlives the world reset and keeps its request list, so the wait compares
        // with the count taken here instead of with zero.
        const size_t before = mServer.requests("/config").size();
        Messenger::Broadcast(CommonEventType::ASSETBUNDLE_DOWNLOAD_COMPLETE);
        // A failed fetch sends no message to wait for. The request reaching the server is the only
        // signal, and the extra 0.1 s lets the answer come back and be handled.
        ASSERT_TRUE(RunUntil([&] { return mServer.requests("/config").size() > before; })) << c.what;
        RunFor(0.1);
        EXPECT_FALSE(config->IsValid()) << c.what;
        EXPECT_FALSE(config->ShowRedeem) << c.what;
        EXPECT_FALSE(config->ShowIdleButton) << c.what;
        EXPECT_EQ(mLoaded, 0) << c.what;
        EXPECT_TRUE(mLog.errors().empty()) << c.what;
    }
}

class RedeemPanelTest : public ProjectTest::ServerWorldTest {
protected:
    // The image sits on an object of its own beside the panel. The packaged file named by
    // NoticeImageName is tried first, and the download address is the fallback.
    Common::Project::RedeemCodeManager* Build(bool active = true) {
        Engine::BuildScope scope;
        auto* panel = Engine::GameObject::Create("RedeemPanel");
        panel->SetActive(active);
        auto* redeem = panel->AddComponent<Common::Project::RedeemCodeManager>();
        redeem->NoticeImageName = "notice.png";
        redeem->NoticeImageDownloadURL = mServer.baseUrl() + "/notice.png";
        redeem->NoticeImage = Engine::GameObject::Create("Notice")->AddComponent<Engine::Image>();
        return redeem;
    }
    size_t Downloads() const { return mServer.requests("/notice.png").size(); }
};

TEST_F(RedeemPanelTest, PackagedImageIsShownWithoutADownload) {
    TestSupport::TempDir data;
    Engine::Application::SetDataPath(data.path());
    fs::create_directories(data.path() / "StreamingAssets");
    std::ofstream(data.path() / "StreamingAssets" / "notice.png", std::ios::binary) << Server::MakeNoticePng(40, 20);
    auto* redeem = Build();
    const bool shown = RunUntil([&] { return redeem->NoticeImage->sprite() != nullptr; });
    // Restored before the first ASSERT, which would leave the test early and let later tests run
    // with a data path into the temporary folder.
    Engine::Application::SetDataPath(TestSupport::ResourcesDir());
    ASSERT_TRUE(shown);
    // 40x20 is the size written above; the server's own picture is 320x160, so the size tells
    // which of the two was shown.
    EXPECT_EQ(redeem->NoticeImage->sprite()->rect, (Engine::Rect{0, 0, 40, 20}));
    EXPECT_EQ(redeem->NoticeImage->sprite()->file, (data.path() / "StreamingAssets" / "notice.png").string());
    RunFor(0.1);
    EXPECT_EQ(Downloads(), 0u);
}

TEST_F(RedeemPanelTest, MissingPackagedImageIsDownloadedEachTimeThePanelOpens) {
    auto* redeem = Build();
    ASSERT_TRUE(RunUntil([&] { return redeem->NoticeImage->sprite() != nullptr; }));
    const auto sprite = redeem->NoticeImage->sprite();
    EXPECT_EQ(sprite->rect, (Engine::Rect{0, 0, 320, 160}));
    EXPECT_TRUE(fs::exists(sprite->file));
    EXPECT_EQ(Downloads(), 1u);

    redeem->OnClose();
    EXPECT_FALSE(redeem->gameObject()->activeSelf());
    // Opening the panel again fetches the image again, although the file from the first download
    // was there a moment ago.
    redeem->gameObject()->SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return Downloads() == 2; }));
}

TEST_F(RedeemPanelTest, FailedDownloadLeavesTheImageAsItWas) {
    for (const Server::Fault fault : {Server::Fault::ServerError, Server::Fault::Garbage, Server::Fault::Truncated}) {
        Engine::World::Get().Reset();
        mServer.SetFault("/notice.png", fault);
        const size_t before = Downloads();
        auto* redeem = Build();
        ASSERT_TRUE(RunUntil([&] { return Downloads() > before; }));
        RunFor(0.1);
        // The image starts without a sprite in each fresh world, so unchanged means null here.
        EXPECT_EQ(redeem->NoticeImage->sprite(), nullptr) << int(fault);
    }
}

}  // namespace
