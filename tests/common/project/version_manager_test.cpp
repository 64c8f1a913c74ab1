// The version check against the development server on loopback.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "common/base/callback.h"
#include "common/base/common_event_type.h"
#include "common/base/local_data_manager.h"
#include "common/base/messenger.h"
#include "common/project/url_opener.h"
#include "common/project/version_file.h"
#include "common/project/version_manager.h"
#include "common/ui/message_box_controller.h"
#include "engine/bundle/bundle_writer.h"
#include "engine/core/engine.h"
#include "engine/web/web_request.h"
#include "project_test_support.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using Common::Event::CommonEventType;
using Common::Event::Messenger;
using Common::Project::EChannelType;
using Common::Project::VersionInfo;
using Common::Project::VersionManager;

// Checks the parsing of version strings, channel names and version files, then runs the version
// manager from its request to its outcome against the loopback server. A test sets an answer,
// fault or bundle list, builds a manager with its fields filled as a scene would, and runs frames
// until the completion count, the tip or a message box shows how the check ended: bundles loaded,
// update offered, packaged file used or error shown. The URL handler, data path, platform and web
// time-out are static and outlive the world, so tests that change them put them back.
std::string Bundle(const std::string& text) {
    auto bytes = Engine::BundleWriter::Pack({{"readme.txt", text}});
    EXPECT_TRUE(bytes);
    return bytes.value_or("");
}

class VersionManagerTest : public ProjectTest::ServerWorldTest {
protected:
    void SetUp() override {
        ServerWorldTest::SetUp();
        Messenger::AddListener(CommonEventType::ASSETBUNDLE_DOWNLOAD_COMPLETE, Callback<>([this] { ++mCompletions; }));
        // Stands in for the system's page opener: an address lands in mOpened only after UrlOpener
        // has accepted it, so an empty list means nothing was opened.
        Common::Project::UrlOpener::SetHandler([this](const std::string& url) {
            mOpened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        // The handler is static and captures this, so it has to go before the fixture does.
        Common::Project::UrlOpener::SetHandler({});
        ServerWorldTest::TearDown();
    }

    // The start scene's version check, wired as the scene would wire it.
    VersionManager* Build(const std::string& package = "1.0.0", bool withVersionUrl = true,
                          const std::string& localFile = R"({"e":0,"ab":[]})") {
        Engine::BuildScope scope;
        auto* go = Engine::GameObject::Create("VersionManager");
        auto* vm = go->AddComponent<VersionManager>();
        auto text = [&](const char* name) { return Engine::GameObject::Create(name)->AddComponent<Engine::Text>(); };
        vm->ProcessText = text("Process");
        vm->VersionText = text("Version");
        vm->TipText = text("Tip");
        vm->ProcessSlider = Engine::GameObject::Create("Slider")->AddComponent<Engine::Slider>();
        vm->Channel = EChannelType::GooglePlay;
        vm->PackageVersionString = package;
        // An empty address makes the manager skip the check altogether, which leaves just the
        // stored version handling to observe.
        vm->VersionURL = withVersionUrl ? mServer.baseUrl() + "/version" : "";
        // The packaged version file, used when the server's answer can't be. The default text
        // lists no bundles, so a fallback to it completes at once.
        auto asset = std::make_shared<Engine::TextAsset>();
        asset->text = localFile;
        vm->LocalVersionFile = asset;
        return vm;
    }

    // Runs frames until the check has nothing left in flight, noting every progress text shown.
    void RunCheck(VersionManager* vm, const std::function<bool()>& done) {
        // The sampling sits inside the wait condition, which runs before each frame and once more
        // at the end. Text and slider are read together, so mProgress[i] and mSlider[i] belong to
        // the same moment. Repeats of the last text are dropped, and a text replaced within a
        // single frame would not be seen. Noting comes before done(), so the final text is
        // included.
        EXPECT_TRUE(RunUntil([&] {
            const std::string shown = vm->ProcessText->text();
            if (!shown.empty() && (mProgress.empty() || mProgress.back() != shown)) {
                mProgress.push_back(shown);
                mSlider.push_back(vm->ProcessSlider->value());
            }
            return done();
        }));
    }

    int mCompletions = 0;
    std::vector<std::string> mOpened;
    std::vector<std::string> mProgress;
    std::vector<float> mSlider;
};

TEST(VersionInfoText, ThreeSixteenBitNumbersBetweenDots) {
    struct Case {
        std::string text;
        bool ok;
        std::string form;
    };
    // 32767 is the largest signed 16-bit value and passes, while 32768 is refused rather than
    // wrapped to a negative number. Exactly three pieces must remain once the empty ones are
    // dropped.
    for (const Case& c : std::vector<Case>{{"1.4.12", true, "1.4.12"},
                                           {"1..4.12", true, "1.4.12"},  // empty pieces are dropped
                                           {".1.4.12.", true, "1.4.12"},
                                           {"-1.0.32767", true, "-1.0.32767"},
                                           {"1.4", false, "9.9.9"},
                                           {"1.2.3.4", false, "9.9.9"},
                                           {"1.x.3", false, "9.9.9"},
                                           {"1.2.32768", false, "9.9.9"},
                                           {"", false, "9.9.9"}}) {
        VersionInfo v;
        // Starting from 9.9.9 shows that a failed parse writes nothing: storing "1.x.3" piece by
        // piece would leave a 1 in front.
        v.Client = v.Update = v.Count = 9;
        EXPECT_EQ(v.SetByString(c.text), c.ok) << c.text;
        EXPECT_EQ(v.GetString(), c.form) << c.text;
    }
}

TEST(ChannelNames, VersionRequestAndConfigurationFormNames) {
    using Common::Project::ChannelMemberName;
    using Common::Project::ChannelName;
    struct Case {
        int value;
        const char* name;
        const char* member;
    };
    // The version request sends the first name (c=googleplay) and the configuration form the
    // second (channel=GooglePlay), so the two columns must not be mixed up. For values outside the
    // enumeration, such as 42, the first becomes "none" and the second the number itself as text.
    for (const Case& c : std::vector<Case>{{0, "test", "TEST"},
                                           {2, "googleplay", "GooglePlay"},
                                           {3, "android_qq", "AndroidQQ"},
                                           {5, "xiaomi", "AndroidMi"},
                                           {6, "xiaomi_global", "AndroidMiGlobal"},
                                           {99, "android_quorvik", "AndroidQuorvik"},
                                           {100, "other", "Other"},
                                           {42, "none", "42"},
                                           {-1, "none", "-1"}}) {
        EXPECT_EQ(ChannelName(EChannelType(c.value)), c.name) << c.value;
        EXPECT_EQ(ChannelMemberName(EChannelType(c.value)), c.member) << c.value;
    }
}

TEST(VersionFileShape, WellFormedJsonOfTheWrongShapeIsUnparsable) {
    // The error code must be a whole number within 32 signed bits. 4294967295 and
    // 18446744073709551615 would both become -1 if cut to 32 bits, and -1 is the code for an
    // update. With e at 0 the bundle list is required and each record must be complete. The last
    // text hides 100000 nested arrays under a key that isn't used, and is refused all the same.
    for (const std::string& text : std::vector<std::string>{
             "", "not json", "[]", "5", R"({"x":0})", R"({"e":"0"})", R"({"e":0.5})", R"({"e":0})",
             R"({"e":0,"ab":{}})", R"({"e":0,"ab":[1]})", R"({"e":0,"ab":[{"name":"a","v":"1","l":0,"s":1}]})",
             R"({"e":0,"ab":[{"name":"a","v":1,"l":0}]})", R"({"e":18446744073709551615})", R"({"e":4294967295})",
             R"({"e":-2147483649})",
             "{\"e\":0,\"ab\":[],\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}"}) {
        EXPECT_FALSE(Common::Project::ParseVersionFile(text)) << text;
    }
    // The list is needed only when e is 0: -1 and 7 parse without one. -2147483648 is the lowest
    // 32-bit value and still fits.
    for (const std::string text : {R"({"e":0,"ab":[]})", R"({"e":-1})", R"({"e":7})", R"({"e":-2147483648})",
                                   R"({"e":0,"ab":[{"name":"a","v":1,"url":"u","l":0,"s":1}]})"}) {
        EXPECT_TRUE(Common::Project::ParseVersionFile(text)) << text;
    }
}

TEST_F(VersionManagerTest, StoredVersionFollowsThePackageNumberByNumber) {
    struct Case {
        std::optional<std::string> stored;
        std::string package;
        std::string expected;
    };
    // One greater number in the package is enough for the whole package version to replace the
    // stored one. With 1.2.0 stored and 1.1.5 packaged, the last number wins (5 > 0), and the
    // result is 1.1.5, not a mixture such as 1.2.5. With 2.0.0 stored and 1.0.0 packaged no number
    // is greater, so the stored version stays. A missing or unreadable stored version gives way to
    // the package.
    for (const Case& c : std::vector<Case>{{"1.0.0", "1.1.0", "1.1.0"},
                                           {"1.2.0", "1.1.5", "1.1.5"},  // 5 > 0 on its own
                                           {"1.1.5", "1.1.5", "1.1.5"},
                                           {"2.0.0", "1.0.0", "2.0.0"},
                                           {std::nullopt, "1.4.12", "1.4.12"},
                                           {"broken", "1.0.3", "1.0.3"}}) {
        Engine::World::Get().Reset();
        // Preferences are not part of the world and survive its reset. Without this, the case with
        // nothing stored would find the previous case's version.
        Engine::PlayerPrefs::DeleteAll();
        if (c.stored) Common::Base::LocalDataManager::SetString(VersionInfo::kClientVersionKey, *c.stored);
        auto* vm = Build(c.package, false);
        RunFrames(2);
        // The version in memory, the one written back to the preferences and the one on the label
        // must agree.
        EXPECT_EQ(vm->GetVersion().GetString(), c.expected) << c.package;
        EXPECT_EQ(Engine::PlayerPrefs::GetString(VersionInfo::kClientVersionKey), c.expected) << c.package;
        EXPECT_EQ(vm->VersionText->text(), "v" + c.expected);
    }
    EXPECT_TRUE(mServer.requests().empty()) << "no version address, no check";
    EXPECT_EQ(mCompletions, 0);
}

TEST_F(VersionManagerTest, TwoBundlesLoadInTurnWithProgressAndOneCompletion) {
    // The sizes are far apart on purpose for the progress check below: one text of 7 bytes, one of
    // 5000.
    mServer.SetBundles({{"ui", 3, Bundle("ui text")}, {"tables", 1, Bundle(std::string(5000, 't'))}});
    auto* vm = Build("1.4.12");
    RunCheck(vm, [&] { return mCompletions > 0; });

    const auto version = mServer.requests("/version");
    ASSERT_EQ(version.size(), 1u);
    EXPECT_EQ(version[0].query, "v=1.4.12&c=googleplay");
    EXPECT_EQ(mServer.requests("/bundles/ui").size(), 1u);
    EXPECT_EQ(mServer.requests("/bundles/tables").size(), 1u);

    // Progress counts finished bundles, not bytes: one of two is 50% however small it is.
    EXPECT_EQ(mProgress, (std::vector<std::string>{"50%", "100%"}));
    EXPECT_EQ(mSlider, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_EQ(mCompletions, 1);
    EXPECT_EQ(vm->TipText->text(), "") << "the tip clears once the bundles are in";
    ASSERT_TRUE(vm->GetAssetBundle("ui"));
    // An entry is found with or without its file extension; the next line uses the full name.
    EXPECT_EQ(vm->GetAssetBundle("ui")->LoadBytes("readme"), "ui text");
    EXPECT_EQ(vm->GetAssetBundle("tables")->LoadBytes("readme.txt"), std::string(5000, 't'));
    EXPECT_FALSE(vm->GetAssetBundle("other"));
    EXPECT_TRUE(mLog.Contains("AssetBundle Update Complete"));

    // Keeps a handle across the unload. The manager forgets its bundles and the held one reports
    // itself as not loaded, but a text already taken out of it keeps its content.
    auto held = vm->GetAssetBundle("ui");
    auto text = held->LoadText("readme");
    Messenger::Broadcast(CommonEventType::UNLOAD_ASSETBUNDLE);
    EXPECT_FALSE(vm->GetAssetBundle("ui"));
    EXPECT_FALSE(vm->GetAssetBundle("tables"));
    EXPECT_FALSE(held->loaded());
    EXPECT_EQ(text->text, "ui text") << "assets already taken stay";
}

TEST_F(VersionManagerTest, ASecondVersionManagerChecksNothing) {
    auto* first = Build();
    RunCheck(first, [&] { return mCompletions > 0; });
    auto* second = Build();
    // Time in which a second check would have reached the server and raised the counts below.
    RunFor(0.2);
    EXPECT_EQ(VersionManager::GetInstance(), first);
    EXPECT_EQ(mServer.requests("/version").size(), 1u);
    EXPECT_EQ(mCompletions, 1);
    // The empty label shows that the second manager stops before it writes its version, not merely
    // before the request.
    EXPECT_EQ(second->VersionText->text(), "");
}

TEST_F(VersionManagerTest, TipNamesTheDownloadSizeOrNoneInThePlayersLanguage) {
    struct Case {
        std::string answer;
        bool localized;  // the scene hands in the string table
        std::string tip;
    };
    const std::string url = mServer.baseUrl() + "/bundles/ui";
    // The answers below replace the generated version file, but their addresses still point at
    // this bundle, so the server has to serve it.
    mServer.SetBundles({{"ui", 1, Bundle("x")}});
    // Both records share one address; the tip adds up their "s" values, 100 + 50 = 150. A total of
    // 0 selects the text about no data being used.
    const std::string sized = R"({"e":0,"ab":[{"name":"ui","v":1,"url":")" + url +
                              R"(","l":0,"s":100},{"name":"b","v":1,"url":")" + url + R"(","l":0,"s":50}]})";
    const std::string free = R"({"e":0,"ab":[{"name":"ui","v":1,"url":")" + url + R"(","l":0,"s":0}]})";
    for (const Case& c : std::vector<Case>{{sized, false, "资源加载中，更新包大小为150k"},
                                           {free, false, "资源加载中，不会消耗流量"},
                                           {sized, true, "Loading 150k"},
                                           {free, true, "Loading, no data used"}}) {
        Engine::World::Get().Reset();
        mServer.SetAnswer("/version", c.answer);
        auto* vm = Build();
        // Set after Build but before the first frame, so the table is in place when the tip is
        // written. Without a table the built-in Chinese text is used; with one, {0} is replaced by
        // the size, giving "Loading 150k".
        if (c.localized)
            vm->LocalizedText = [](const std::string& key) -> std::optional<std::string> {
                if (key == "loading_with_size") return "Loading {0}k";
                if (key == "loading_no_data") return "Loading, no data used";
                return std::nullopt;
            };
        // Waits for the tip and not for the completion, because the tip is cleared once the
        // bundles are in.
        ASSERT_TRUE(RunUntil([&] { return !vm->TipText->text().empty(); }));
        EXPECT_EQ(vm->TipText->text(), c.tip);
    }
}

TEST_F(VersionManagerTest, EmptyListCompletesAtOnceAndLeavesTheTip) {
    auto* vm = Build();
    // A marker text: an empty list must neither write a tip nor clear the one already there,
    // unlike a finished download, which clears it.
    vm->TipText->SetText("checking");
    RunCheck(vm, [&] { return mCompletions > 0; });
    EXPECT_EQ(mCompletions, 1);
    EXPECT_TRUE(mLog.Contains("No Asset Need To Update"));
    EXPECT_EQ(vm->TipText->text(), "checking");
    EXPECT_TRUE(mProgress.empty());
}

TEST_F(VersionManagerTest, OutdatedClientGetsTheUpdateBoxAndNoCompletion) {
    mServer.SetMinimumClientVersion("2.0.0");
    auto* vm = Build("1.0.0");
    Common::UI::MessageBoxController* box = nullptr;
    // The condition assigns box as it searches, so the pointer is set as soon as the wait
    // succeeds.
    ASSERT_TRUE(
        RunUntil([&] { return (box = Engine::World::Get().FindObjectOfType<Common::UI::MessageBoxController>()); }));
    EXPECT_EQ(box->TextMessage->text(), "Please update to new version:1.0.0");
    box->OnOK();
    RunFor(0.2);
    EXPECT_EQ(mOpened, std::vector<std::string>{"https://example.org/atelier"});
    EXPECT_EQ(vm->updateUrl(), "https://example.org/atelier");
    EXPECT_EQ(mCompletions, 0);
    EXPECT_TRUE(mServer.requests("/config").empty());
}

TEST_F(VersionManagerTest, UpdatePageOpensOnlyForHttpAddresses) {
    struct Case {
        std::string url;
        bool opens;
    };
    // The scheme is compared without regard to case, something must follow the "://", and a space
    // makes the address invalid. Schemes other than http and https are refused, the store's own
    // market: included.
    for (const Case& c : std::vector<Case>{{"https://store.example/app", true},
                                           {"HTTP://store.example/app", true},
                                           {"file:///etc/passwd", false},
                                           {"javascript:alert(1)", false},
                                           {"https://", false},
                                           {"https://a.example/x y", false},
                                           {"https://a.example/$(reboot)", true},  // one argument, no shell
                                           {"market://details?id=x", false}}) {
        Engine::World::Get().Reset();
        mOpened.clear();
        // An answer with e at -1 asks for an update: v is the version named in the box, and url is
        // what the OK button tries to open.
        mServer.SetAnswer("/version", nlohmann::json({{"e", -1}, {"v", "2.0.0"}, {"url", c.url}}).dump());
        Build();
        Common::UI::MessageBoxController* box = nullptr;
        ASSERT_TRUE(RunUntil(
            [&] { return (box = Engine::World::Get().FindObjectOfType<Common::UI::MessageBoxController>()); }));
        EXPECT_EQ(box->TextMessage->text(), "Please update to new version:2.0.0");
        box->OnOK();
        // Checked straight after OnOK without running a frame, so the opening must happen within
        // that call.
        EXPECT_EQ(mOpened.size(), c.opens ? 1u : 0u) << c.url;
    }
    // The count is not reset inside the loop, so zero here covers all the cases.
    EXPECT_EQ(mCompletions, 0);
}

TEST_F(VersionManagerTest, DecliningTheUpdateOpensNothing) {
    mServer.SetMinimumClientVersion("2.0.0");
    Build("1.0.0");
    Common::UI::MessageBoxController* box = nullptr;
    ASSERT_TRUE(
        RunUntil([&] { return (box = Engine::World::Get().FindObjectOfType<Common::UI::MessageBoxController>()); }));
    box->OnNo();
    // Neither an opened page nor a completion may follow: declining doesn't let the outdated
    // client carry on.
    RunFor(0.1);
    EXPECT_TRUE(mOpened.empty());
    EXPECT_EQ(mCompletions, 0);
}

TEST_F(VersionManagerTest, BadAnswersFallBackToThePackagedFile) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    // Started and stopped again to get a loopback address at which nothing is listening any more.
    Server::DevServer down;
    ASSERT_TRUE(down.Start());
    const std::string downUrl = down.baseUrl() + "/version";
    down.Stop();
    mServer.SetBundles({{"ui", 1, Bundle("x")}});  // a real answer would list this bundle
    bool useDown = false;
    const double previousTimeout = Engine::WebRequest::defaultTimeout();
    // The order matters, because each case starts from the server state the last one left. "Wrong
    // shape" clears the fault, and the three cases after it rely on that, setting just an answer.
    // The slow case removes the fixed answer and shortens the time-out; the last one undoes the
    // fault and the time-out. When moving or adding a case, set whatever it depends on in its own
    // arrange step.
    for (const Case& c :
         std::vector<Case>{{"garbage", [&] { mServer.SetFault("/version", Server::Fault::Garbage); }},
                           {"server error", [&] { mServer.SetFault("/version", Server::Fault::ServerError); }},
                           {"truncated", [&] { mServer.SetFault("/version", Server::Fault::Truncated); }},
                           {"wrong shape",
                            [&] {
                                mServer.SetFault("/version", Server::Fault::None);
                                mServer.SetAnswer("/version", R"({"e":"0","ab":7})");
                            }},
                           {"error code beyond 32 bits, which once read as an update",
                            [&] { mServer.SetAnswer("/version", R"({"e":18446744073709551615})"); }},
                           {"nested too deep",
                            [&] {
                                mServer.SetAnswer("/version", "{\"e\":0,\"ab\":" + std::string(100000, '[') +
                                                                  std::string(100000, ']') + "}");
                            }},
                           {"bundle list of the wrong shape",
                            [&] { mServer.SetAnswer("/version", R"({"e":0,"ab":[{"name":"x"}]})"); }},
                           {"slow past the time-out",
                            [&] {
                                mServer.SetAnswer("/version", std::nullopt);
                                // The server waits 1.5 s while the client gives up after 0.3 s, so
                                // the time-out comes first by a wide margin.
                                mServer.SetFault("/version", Server::Fault::Slow, std::chrono::milliseconds(1500));
                                Engine::WebRequest::SetDefaultTimeout(0.3);
                            }},
                           {"server down", [&] {
                                mServer.SetFault("/version", Server::Fault::None);
                                Engine::WebRequest::SetDefaultTimeout(previousTimeout);
                                useDown = true;
                            }}}) {
        Engine::World::Get().Reset();
        // A count left from the previous case would end RunCheck before this check had begun; a
        // log left from it would satisfy the message check below.
        mCompletions = 0;
        mLog.Clear();
        c.arrange();
        auto* vm = Build();
        // Replaces the address before the first frame runs, so the manager never asks the live
        // server in this case.
        if (useDown) vm->VersionURL = downUrl;
        RunCheck(vm, [&] { return mCompletions > 0; });
        EXPECT_EQ(mCompletions, 1) << c.what;
        EXPECT_TRUE(mLog.Contains("No Asset Need To Update")) << c.what << ": the packaged file lists no bundles";
        // The server's generated version file would have listed "ui", so a request for it would
        // mean that the bad answer had not led to the packaged file.
        EXPECT_TRUE(mServer.requests("/bundles/ui").empty()) << c.what;
        // A bad answer is an expected situation: falling back must not log an error.
        EXPECT_TRUE(mLog.errors().empty()) << c.what << ": " << (mLog.errors().empty() ? "" : mLog.errors()[0]);
    }
    // Reached even when a case fails, since the loop uses EXPECT and not ASSERT.
    Engine::WebRequest::SetDefaultTimeout(previousTimeout);
}

TEST_F(VersionManagerTest, NeitherAnswerNorPackagedFileParses) {
    mServer.SetFault("/version", Server::Fault::Garbage);
    // The packaged text is valid JSON, but its "ab" is a string, so it is refused just like the
    // server's garbage and nothing is left to fall back on.
    auto* vm = Build("1.0.0", true, R"({"e":0,"ab":"none"})");
    ASSERT_TRUE(RunUntil([&] { return !vm->TipText->text().empty(); }));
    EXPECT_EQ(vm->TipText->text(), "版本文件加载错误, 请检查网络");
    EXPECT_TRUE(mLog.Contains("版本文件加载错误"));
    RunFor(0.1);
    // With no usable list the manager stops at the error tip. Sending the completion anyway would
    // set off whatever waits for the bundles, such as the configuration request.
    EXPECT_EQ(mCompletions, 0);
}

TEST_F(VersionManagerTest, UnknownErrorCodeShowsTheVersion) {
    // 5 is neither 0 nor -1. The answer still parses, so this is not a case for the packaged file:
    // the tip shows the client's version and the check ends there.
    mServer.SetAnswer("/version", R"({"e":5})");
    auto* vm = Build("1.0.0");
    ASSERT_TRUE(RunUntil([&] { return !vm->TipText->text().empty(); }));
    EXPECT_EQ(vm->TipText->text(), "版本号错误1.0.0");
    RunFor(0.1);
    EXPECT_EQ(mCompletions, 0);
}

TEST_F(VersionManagerTest, DamagedBundleIsAnErrorAndTheRestStillLoads) {
    std::string damaged = Bundle("payload that will be damaged");
    // Flips one bit of the packed text, turning "p" (0x70) into "P" (0x50). The length stays the
    // same and the transfer succeeds, so the damage can be noticed only when the bundle itself is
    // read. The search relies on the text standing uncompressed in the packed bytes.
    damaged[damaged.find("payload")] ^= 0x20;
    mServer.SetBundles({{"broken", 1, damaged}, {"ui", 1, Bundle("ui text")}});
    auto* vm = Build();
    RunCheck(vm, [&] { return mCompletions > 0; });
    // The failed bundle counts as finished too. Otherwise progress would stop at 50% and the
    // completion would never be sent.
    EXPECT_EQ(mCompletions, 1);
    EXPECT_FALSE(vm->GetAssetBundle("broken"));
    ASSERT_TRUE(vm->GetAssetBundle("ui"));
    EXPECT_TRUE(mLog.Contains("download ab error:"));
    EXPECT_EQ(mProgress.back(), "100%");
}

TEST_F(VersionManagerTest, PackagedBundlesLoadFromStreamingAssetsAndUnsafeNamesAreRefused) {
    TestSupport::TempDir data;
    Engine::Application::SetDataPath(data.path());
    fs::create_directories(data.path() / "StreamingAssets");
    std::ofstream(data.path() / "StreamingAssets" / "ui", std::ios::binary) << Bundle("packaged ui");
    // A valid bundle one level above the packaged folder. If "../secret" were simply appended to
    // the path it would load, so its absence later shows a refusal and not just a missing file.
    std::ofstream(data.path() / "secret", std::ios::binary) << Bundle("outside the packaged folder");

    auto record = [](const std::string& name) {
        // l at 1 marks a packaged bundle: its address is built from the name, and the url stays
        // empty.
        return nlohmann::json({{"name", name}, {"v", 1}, {"url", ""}, {"l", 1}, {"s", 0}});
    };
    nlohmann::json list = nlohmann::json::array();
    // The explicit length of 4 keeps the zero byte inside the name; treated as a C string it would
    // end at "ui" and reach the real file. The empty name would point at the folder itself.
    const std::vector<std::string> unsafe = {"../secret", "sub/ui", "sub\\ui", std::string("ui\0x", 4), "..", ""};
    for (const auto& name : unsafe) list.push_back(record(name));
    // Placed after the refused names, so it loads only if a refusal doesn't end the run.
    list.push_back(record("ui"));
    mServer.SetAnswer("/version", nlohmann::json({{"e", 0}, {"ab", list}}).dump());

    auto* vm = Build();
    RunCheck(vm, [&] { return mCompletions > 0; });
    // Put back before the ASSERT below can leave the test.
    Engine::Application::SetDataPath(TestSupport::ResourcesDir());
    EXPECT_EQ(mCompletions, 1);
    for (const auto& name : unsafe) EXPECT_FALSE(vm->GetAssetBundle(name)) << name;
    ASSERT_TRUE(vm->GetAssetBundle("ui"));
    EXPECT_EQ(vm->GetAssetBundle("ui")->LoadBytes("readme"), "packaged ui");
    // One error for each refused name and none for "ui".
    EXPECT_EQ(mLog.errors().size(), unsafe.size());
    EXPECT_TRUE(mLog.Contains("assetBundle url:file://" + (data.path() / "StreamingAssets" / "ui").string()));
}

TEST(BundleAddresses, PackagedBundlesByPlatform) {
    const auto saved = Engine::Application::platform();
    Engine::Application::SetDataPath("/data/app");
    Common::Project::AssetBundleInfo info;
    info.Name = "ui";
    // Local decides where the address comes from: the data path, the platform's folder layout and
    // the name when true, the URL field when false.
    info.Local = true;
    struct Case {
        Engine::RuntimePlatform platform;
        std::string address;
    };
    // On Android the packaged files lie inside the application archive, hence the jar: scheme and
    // the "!" between the archive's path and the entry. The other two are plain folders that
    // differ in name, Raw and StreamingAssets.
    for (const Case& c :
         std::vector<Case>{{Engine::RuntimePlatform::Android, "jar:file:///data/app!/assets/ui"},
                           {Engine::RuntimePlatform::IPhonePlayer, "file:///data/app/Raw/ui"},
                           {Engine::RuntimePlatform::LinuxPlayer, "file:///data/app/StreamingAssets/ui"}}) {
        Engine::Application::SetPlatform(c.platform);
        EXPECT_EQ(VersionManager::BundleAddress(info), c.address);
    }
    // The platform is still the last one from the loop, yet the URL comes back unchanged, with no
    // packaged path added.
    info.Local = false;
    info.URL = "https://cdn.example/ui";
    EXPECT_EQ(VersionManager::BundleAddress(info), "https://cdn.example/ui");
    // Platform and data path are static, so later tests would otherwise inherit the Linux player
    // and /data/app.
    Engine::Application::SetPlatform(saved);
    Engine::Application::SetDataPath(TestSupport::ResourcesDir());
}

}  // namespace
