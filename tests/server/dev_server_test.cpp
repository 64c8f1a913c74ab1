// The development server over real HTTP on loopback.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <fstream>
#include <regex>
#include <set>
#include <thread>

#include "engine/bundle/asset_bundle.h"
#include "engine/bundle/bundle_writer.h"
#include "engine/core/log.h"
#include "server/account_store.h"
#include "server/dev_server.h"
#include "tests/support/test_world.h"

namespace {

using nlohmann::json;
using Server::DevServer;
using Server::Fault;

const std::string kDevice = R"({"device_id":"device-1","social_id":0,"social_type":0})";

class DevServerTest : public ::testing::Test {
protected:
    void SetUp() override { Restart({}); }

    void Restart(Server::ServerOptions options) {
        mServer.reset();
        mServer = std::make_unique<DevServer>(std::move(options));
        std::string error;
        ASSERT_TRUE(mServer->Start(&error)) << error;
        mClient = std::make_unique<httplib::Client>("127.0.0.1", mServer->port());
        mClient->set_read_timeout(5, 0);
    }

    httplib::Result PostGame(const std::string& au, const std::string& body, const std::string& cacheState = "0") {
        httplib::Headers headers{{"CacheState", cacheState}};
        if (!au.empty()) headers.emplace("au", au);
        return mClient->Post("/game", headers, body, "application/octect-stream");
    }

    // Logs the device in and gives back (user id, token).
    std::pair<std::string, std::string> Login(const std::string& device = kDevice) {
        auto res = PostGame(device, R"({"cmd":"login"})");
        EXPECT_TRUE(res);
        if (!res) return {};
        EXPECT_EQ(res->status, 200);
        return {res->get_header_value("userid"), res->get_header_value("token")};
    }

    std::unique_ptr<DevServer> mServer;
    std::unique_ptr<httplib::Client> mClient;
};

TEST_F(DevServerTest, DeviceLoginIssuesCredentialsInHeadersOnly) {
    auto res = PostGame(kDevice, R"({"cmd":"login"})");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("need_replace"), "1");
    const std::string token = res->get_header_value("token");
    const std::string userid = res->get_header_value("userid");
    EXPECT_TRUE(std::regex_match(token, std::regex("[0-9a-f]{32}"))) << token;
    EXPECT_FALSE(userid.empty());
    EXPECT_EQ(res->body.find(token), std::string::npos) << "the body is logged by the client: " << res->body;
    EXPECT_EQ(json::parse(res->body)["userid"], userid);

    // The token then authenticates, without new credentials.
    auto again = PostGame("token " + token, R"({"cmd":"login"})");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200);
    EXPECT_FALSE(again->has_header("need_replace"));
    EXPECT_EQ(json::parse(again->body)["userid"], userid);
}

TEST_F(DevServerTest, SameDeviceKeepsItsAccountAndOnlyTheNewestTokenWorks) {
    const auto [firstUser, firstToken] = Login();
    const auto [secondUser, secondToken] = Login();
    EXPECT_EQ(firstUser, secondUser);
    EXPECT_NE(firstToken, secondToken);
    EXPECT_EQ(PostGame("token " + firstToken, R"({"cmd":"login"})")->status, 401);
    EXPECT_EQ(PostGame("token " + secondToken, R"({"cmd":"login"})")->status, 200);

    const auto [otherUser, otherToken] = Login(R"({"device_id":"device-2","social_id":0,"social_type":0})");
    EXPECT_NE(otherUser, firstUser);
}

TEST_F(DevServerTest, RequestsWithoutValidCredentialsAreRefused) {
    const auto [user, token] = Login();
    const std::vector<std::string> refused = {
        "",
        "token ",
        "token unknown",
        "token " + token + "x",
        "Token " + token,
        "{}",
        R"({"device_id":5})",
        R"({"device_id":""})",
        "not json",
        "[1,2]",
    };
    for (const auto& au : refused) {
        auto res = PostGame(au, R"({"cmd":"buy"})");
        ASSERT_TRUE(res) << au;
        EXPECT_EQ(res->status, 401) << "au: " << au;
        EXPECT_FALSE(res->has_header("token")) << au;
    }
    EXPECT_TRUE(mServer->accounts().Messages(std::stoll(user)).empty());
}

TEST_F(DevServerTest, ExpiredTokenIsRefusedAndTheDeviceFormOnAnyCommandRenewsIt) {
    const auto [user, token] = Login();
    mServer->accounts().ExpireAllTokens();
    EXPECT_EQ(PostGame("token " + token, R"({"cmd":"save"})")->status, 401);

    auto renewed = PostGame(kDevice, R"({"cmd":"save","x":1})", "1");
    ASSERT_TRUE(renewed);
    EXPECT_EQ(renewed->status, 200);
    EXPECT_EQ(renewed->get_header_value("need_replace"), "1");
    EXPECT_EQ(renewed->get_header_value("userid"), user);
    EXPECT_EQ(PostGame("token " + renewed->get_header_value("token"), R"({"cmd":"save"})", "2")->status, 200);

    const auto stored = mServer->accounts().Messages(std::stoll(user));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].cmd, "save");
    EXPECT_EQ(stored[0].body, R"({"cmd":"save","x":1})");
    EXPECT_EQ(stored[0].cacheState, 1);
    EXPECT_EQ(stored[1].cacheState, 2);
}

TEST_F(DevServerTest, MessagesSentAtOnceByManyClientsAreAllStoredOnce) {
    const auto [user, token] = Login();
    constexpr int kClients = 20, kEach = 10;
    std::vector<std::thread> clients;
    std::atomic<int> answered{0};
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", mServer->port());
            for (int i = 0; i < kEach; ++i) {
                auto res =
                    client.Post("/game", {{"au", "token " + token}, {"CacheState", "1"}},
                                json({{"cmd", "save"}, {"n", c * kEach + i}}).dump(), "application/octect-stream");
                if (res && res->status == 200) ++answered;
            }
        });
    }
    for (auto& t : clients) t.join();
    EXPECT_EQ(answered, kClients * kEach);
    std::set<int> stored;
    for (const auto& m : mServer->accounts().Messages(std::stoll(user)))
        stored.insert(json::parse(m.body)["n"].get<int>());
    EXPECT_EQ(stored.size(), size_t(kClients * kEach));
    EXPECT_EQ(mServer->accounts().Messages(std::stoll(user)).size(), size_t(kClients * kEach));
}

TEST_F(DevServerTest, MalformedMessagesAreRejectedWithoutBeingStored) {
    const auto [user, token] = Login();
    for (const std::string body : {"", "[]", "not json", R"({"cmd":1})", R"({"x":"login"})", "{\"cmd\":\"a\""}) {
        auto res = PostGame("token " + token, body);
        ASSERT_TRUE(res) << body;
        EXPECT_EQ(res->status, 400) << body;
    }
    EXPECT_TRUE(mServer->accounts().Messages(std::stoll(user)).empty());
}

TEST_F(DevServerTest, DeviceIdsAreDataNotSql) {
    const std::string hostile = R"({"device_id":"x'); DROP TABLE accounts; --","social_id":0,"social_type":0})";
    const auto [user, token] = Login(hostile);
    EXPECT_FALSE(user.empty());
    EXPECT_EQ(PostGame("token " + token, R"({"cmd":"login"})")->status, 200);
    EXPECT_EQ(mServer->accounts().UserForDevice("x'); DROP TABLE accounts; --"), std::stoll(user));
    EXPECT_FALSE(Login().first.empty());  // the table is still there
}

TEST_F(DevServerTest, AccountsSurviveARestartOnTheSameDatabase) {
    TestSupport::TempDir dir;
    Server::ServerOptions options;
    options.database = dir.path() / "accounts.db";
    Restart(options);
    const auto [user, token] = Login();
    ASSERT_FALSE(token.empty());
    Restart(options);
    EXPECT_EQ(PostGame("token " + token, R"({"cmd":"login"})")->status, 200);
    EXPECT_EQ(Login().first, user);
}

TEST_F(DevServerTest, DamagedDatabaseIsSetAsideAndTheServerStartsAfresh) {
    TestSupport::TempDir dir;
    const auto db = dir.path() / "accounts.db";
    const std::string garbage(8192, 'x');
    std::ofstream(db, std::ios::binary) << garbage;
    Server::ServerOptions options;
    options.database = db;
    Engine::Log::SetEcho(false);
    TestSupport::LogCapture log;
    Restart(options);
    EXPECT_TRUE(log.Contains("accounts database was damaged"));
    EXPECT_FALSE(Login().first.empty());
    const std::string aside = mServer->accounts().setAside();
    ASSERT_FALSE(aside.empty());
    std::ifstream in(aside, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage) << "kept as it was";
}

TEST_F(DevServerTest, DatabaseKeepsNoUsableToken) {
    TestSupport::TempDir dir;
    Server::ServerOptions options;
    options.database = dir.path() / "accounts.db";
    Restart(options);
    const auto [user, token] = Login();
    mServer.reset();
    std::string bytes;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        std::ifstream in(entry.path(), std::ios::binary);
        bytes += std::string(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_NE(bytes.find("device-1"), std::string::npos);  // the file holds the account
    EXPECT_EQ(bytes.find(token), std::string::npos);
}

TEST_F(DevServerTest, VersionFileListsBundlesAtTheRealPort) {
    auto bytes = Engine::BundleWriter::Pack({{"a.txt", std::string(3000, 'a')}});
    ASSERT_TRUE(bytes);
    mServer->SetBundles({{"ui", 3, *bytes}, {"tables", 1, *bytes}});

    auto res = mClient->Get("/version?v=1.0.0&c=googleplay");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    const json version = json::parse(res->body);
    EXPECT_EQ(version["e"], 0);
    ASSERT_EQ(version["ab"].size(), 2u);
    const json& ui = version["ab"][0];
    EXPECT_EQ(ui["name"], "ui");
    EXPECT_EQ(ui["v"], 3);
    EXPECT_EQ(ui["l"], 0);
    EXPECT_EQ(ui["s"], int((bytes->size() + 1023) / 1024));
    EXPECT_EQ(ui["url"], mServer->baseUrl() + "/bundles/ui");
    EXPECT_EQ(version["ab"][1]["name"], "tables");

    auto download = mClient->Get("/bundles/ui");
    ASSERT_TRUE(download);
    EXPECT_EQ(download->status, 200);
    EXPECT_EQ(download->body, *bytes);
    auto bundle = Engine::AssetBundle::LoadFromMemory(download->body);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->LoadBytes("a.txt"), std::string(3000, 'a'));

    for (const std::string path : {"/bundles/none", "/bundles/..%2Fui", "/bundles/../version"})
        EXPECT_EQ(mClient->Get(path)->status, 404) << path;
}

TEST_F(DevServerTest, VersionAnswerFollowsTheClientVersion) {
    mServer->SetMinimumClientVersion("1.2.0");
    struct Case {
        std::string query;
        int e;
    };
    for (const Case& c : std::vector<Case>{{"v=1.1.9&c=test", -1},
                                           {"v=1.2.0&c=test", 0},
                                           {"v=1.10.0&c=test", 0},
                                           {"v=0.9.99&c=test", -1},
                                           {"v=1.2&c=test", 1},
                                           {"v=a.b.c&c=test", 1},
                                           {"c=test", 1}}) {
        auto res = mClient->Get("/version?" + c.query);
        ASSERT_TRUE(res) << c.query;
        const json answer = json::parse(res->body);
        EXPECT_EQ(answer["e"], c.e) << c.query;
        if (c.e == -1) {
            EXPECT_TRUE(answer["v"].is_string());
            EXPECT_TRUE(answer["url"].get<std::string>().starts_with("https://"));
        }
    }
    mServer->SetAnswer("/version", R"({"e":5})");
    EXPECT_EQ(mClient->Get("/version?v=1.2.0&c=test")->body, R"({"e":5})");
}

TEST_F(DevServerTest, ConfigurationAnswersTheFormWithTheSwitches) {
    mServer->SetConfigSwitches(1, 0);
    auto res = mClient->Post("/config", "channel=GooglePlay&version=1.4.12", "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, R"({"redeem":1,"idle":0})");
    const auto recorded = mServer->requests("/config");
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].body, "channel=GooglePlay&version=1.4.12");

    EXPECT_EQ(mClient->Post("/config", "channel=GooglePlay", "application/x-www-form-urlencoded")->status, 400);
}

TEST_F(DevServerTest, NoticeImageIsAPng) {
    auto res = mClient->Get("/notice.png");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(res->body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(DevServerTest, FaultsShowAsAClientWouldMeetThem) {
    struct Case {
        Fault fault;
        int status;  // 0: the transfer itself fails
    };
    for (const Case& c : std::vector<Case>{{Fault::Unauthorized, 401},
                                           {Fault::ServerError, 500},
                                           {Fault::Garbage, 200},
                                           {Fault::Truncated, 0},
                                           {Fault::Slow, 200}}) {
        mServer->SetFault("/version", c.fault, std::chrono::milliseconds(50));
        httplib::Client client("127.0.0.1", mServer->port());
        client.set_read_timeout(5, 0);
        auto res = client.Get("/version?v=1.0.0&c=test");
        if (c.status == 0) {
            EXPECT_TRUE(!res || res->body.size() < 4096) << int(c.fault);
            continue;
        }
        ASSERT_TRUE(res) << int(c.fault);
        EXPECT_EQ(res->status, c.status) << int(c.fault);
        const bool parses = !json::parse(res->body, nullptr, false).is_discarded();
        EXPECT_EQ(parses, c.fault != Fault::Garbage) << int(c.fault);
    }
    mServer->SetFault("/version", Fault::None);
    EXPECT_EQ(json::parse(mClient->Get("/version?v=1.0.0&c=test")->body)["e"], 0);
}

TEST_F(DevServerTest, RecordsWhatItWasSent) {
    const auto [user, token] = Login();
    mServer->ClearRequests();
    httplib::Headers headers{
        {"CacheState", "1"}, {"dinfo", R"({"czone":"8"})"}, {"au", "token " + token}, {"uinfo", R"({"user_id":null})"}};
    ASSERT_TRUE(mClient->Post("/game", headers, R"({"cmd":"x"})", "application/octect-stream"));
    const auto recorded = mServer->requests("/game");
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].method, "POST");
    EXPECT_EQ(recorded[0].body, R"({"cmd":"x"})");
    EXPECT_EQ(recorded[0].Header("content-type"), "application/octect-stream");
    EXPECT_EQ(recorded[0].Header("dinfo"), R"({"czone":"8"})");
    EXPECT_EQ(recorded[0].Header("uinfo"), R"({"user_id":null})");
    EXPECT_EQ(recorded[0].status, 200);
    EXPECT_FALSE(recorded[0].HasHeader("REMOTE_ADDR"));
}

TEST(DevServerPack, FoldersBecomeBundlesWhoseVersionFollowsTheirContent) {
    TestSupport::TempDir dir;
    std::filesystem::create_directories(dir.path() / "Configs");
    std::ofstream(dir.path() / "Configs" / "a.json") << "{}";
    const auto first = DevServer::PackFolders(dir.path(), {"Configs", "Missing"});
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].name, "configs");
    EXPECT_GT(first[0].version, 0);
    auto bundle = Engine::AssetBundle::LoadFromMemory(first[0].bytes);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->LoadBytes("a"), "{}");

    EXPECT_EQ(DevServer::PackFolders(dir.path(), {"Configs"})[0].version, first[0].version);
    std::ofstream(dir.path() / "Configs" / "a.json") << R"({"changed":1})";
    EXPECT_NE(DevServer::PackFolders(dir.path(), {"Configs"})[0].version, first[0].version);
}

TEST(DevServerStart, BusyPortIsAClearError) {
    DevServer first;
    ASSERT_TRUE(first.Start());
    Server::ServerOptions options;
    options.port = first.port();
    DevServer second(options);
    std::string error;
    EXPECT_FALSE(second.Start(&error));
    EXPECT_NE(error.find(std::to_string(first.port())), std::string::npos) << error;
}

}  // namespace
