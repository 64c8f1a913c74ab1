// The development server the game starts inside its own process.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "app/embedded_services.h"
#include "engine/bundle/asset_bundle.h"
#include "tests/support/engine_fixture.h"

namespace {

using nlohmann::json;

// The flag is spliced in as a bare JSON true or false. The dev_server object is written without
// spaces because the /config reply is later compared with that exact text.
App::Settings EmbeddedSettings(bool embedded) {
    App::Settings s = App::ParseSettings(R"({"endpoints":{"game":"{embedded}/game","test":"{embedded}/game",
        "version":"{embedded}/version","config":"{embedded}/config","notice_image":"{embedded}/notice.png"},
        "embedded_server":)" + std::string(embedded ? "true" : "false") +
                                             R"(,
        "dev_server":{"redeem":1,"idle":0}})",
                                         "test settings");
    return s;
}

class EmbeddedServicesTest : public TestSupport::EngineTest {
protected:
    // Runs even when a failed ASSERT leaves a test early, so no server outlives its test. It stops
    // before the base fixture is torn down because its database lives in that fixture's data
    // folder. Tests that stopped the server themselves reach this as a further stop.
    void TearDown() override {
        App::StopEmbeddedServices();
        EngineTest::TearDown();
    }
};

TEST_F(EmbeddedServicesTest, EndpointsPointAtALoopbackServerThatAnswersAllFour) {
    App::Settings settings = EmbeddedSettings(true);
    App::StartEmbeddedServices(settings);
    const std::string prefix = "http://127.0.0.1:";
    // rfind with position 0 matches only at the start. This has to hold before the substr and stoi
    // below can be relied on.
    ASSERT_EQ(settings.endpoints.version.rfind(prefix, 0), 0u) << settings.endpoints.version;
    const std::string base =
        settings.endpoints.version.substr(0, settings.endpoints.version.size() - std::string("/version").size());
    EXPECT_EQ(settings.endpoints.game, base + "/game");
    EXPECT_EQ(settings.endpoints.config, base + "/config");
    EXPECT_EQ(settings.endpoints.noticeImage, base + "/notice.png");

    const int port = std::stoi(base.substr(prefix.size()));
    httplib::Client client("127.0.0.1", port);
    auto version = client.Get("/version?v=1.0.0&c=android_quorvik");
    // An httplib result is false when no response came back at all, and must be tested before it
    // is dereferenced.
    ASSERT_TRUE(version);
    const json file = json::parse(version->body);
    EXPECT_EQ(file["e"], 0);
    // Must stop the test when empty: indexing a const json array past its end is undefined, not an
    // exception.
    ASSERT_FALSE(file["ab"].empty()) << "the packaged Configs are served as a bundle";
    const json& first = file["ab"][0];
    EXPECT_EQ(first["name"], "configs");
    EXPECT_EQ(first["url"], base + "/bundles/configs");
    EXPECT_GT(first["v"].get<int>(), 0);
    auto bundle = client.Get("/bundles/configs");
    ASSERT_TRUE(bundle);
    // A failed load becomes a null pointer here, so the one ASSERT below covers it.
    const auto archive = Engine::AssetBundle::LoadFromMemory(bundle->body).value_or(nullptr);
    ASSERT_TRUE(archive);
    EXPECT_TRUE(archive->Contains("configs")) << "resources/Configs/configs.json is in the bundle";

    auto login = client.Post("/game", {{"au", R"({"device_id":"d","social_id":0,"social_type":0})"}},
                             R"({"cmd":"login"})", "application/octect-stream");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->get_header_value("need_replace"), "1");
    // A comparison of text, so member order counts: "redeem" stays ahead of "idle" as in the
    // settings, where a plain nlohmann::json dump would sort "idle" first.
    EXPECT_EQ(client.Post("/config", "channel=AndroidQuorvik&version=1.0.0", "application/x-www-form-urlencoded")->body,
              R"({"redeem":1,"idle":0})");
    EXPECT_EQ(client.Get("/notice.png")->status, 200);
    EXPECT_TRUE(std::filesystem::exists(dataDir() / "dev_server.db")) << "accounts live in the data folder";

    App::StopEmbeddedServices();
    // A new client on the old port gets no response, which shows that stopping closes the port and
    // does not merely reset the endpoints.
    EXPECT_FALSE(httplib::Client("127.0.0.1", port).Get("/version?v=1.0.0&c=test"));
}

TEST_F(EmbeddedServicesTest, NextRunKeepsThePortSoCachedBundlesStillMatch) {
    App::Settings first = EmbeddedSettings(true);
    App::StartEmbeddedServices(first);
    App::StopEmbeddedServices();
    App::Settings second = EmbeddedSettings(true);
    App::StartEmbeddedServices(second);
    // Comparing the whole URL compares the port with it. A cached bundle's URL contains the port,
    // as in base + "/bundles/configs", so a new port would change it.
    EXPECT_EQ(second.endpoints.version, first.endpoints.version);
    App::StopEmbeddedServices();

    // Someone else holds the port now: any free one serves.
    const std::string base = first.endpoints.version.substr(0, first.endpoints.version.rfind('/'));
    httplib::Server squatter;
    ASSERT_TRUE(squatter.bind_to_port("127.0.0.1", std::stoi(base.substr(base.rfind(':') + 1))));
    App::Settings third = EmbeddedSettings(true);
    App::StartEmbeddedServices(third);
    EXPECT_NE(third.endpoints.version, first.endpoints.version);
    EXPECT_EQ(third.endpoints.version.rfind("http://127.0.0.1:", 0), 0u);
}

TEST_F(EmbeddedServicesTest, OffInTheSettingsLeavesTheEndpointsAlone) {
    App::Settings settings = EmbeddedSettings(false);
    App::StartEmbeddedServices(settings);
    // The placeholder survives as literal text, since nothing was started that could supply an
    // address for it.
    EXPECT_EQ(settings.endpoints.game, "{embedded}/game");
    EXPECT_EQ(settings.endpoints.version, "{embedded}/version");
}

}  // namespace
