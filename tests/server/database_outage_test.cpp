// The database stops under a running server and comes back: the server says "try again later"
// (503 with Retry-After), never "unauthorised" (a client would drop a valid token) and never
// "done" for a message it did not store; once the database is back its connections are made
// again, and the game's channel delivers what it kept, each message once.
#include <gtest/gtest.h>
#include <httplib.h>

#include <map>
#include <nlohmann/json.hpp>

#include "common/net/net_controller.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "server/account_store.h"
#include "server/dev_server.h"
#include "tests/engine/web/loopback_server.h"
#include "tests/server/postgres_cluster.h"
#include "tests/support/engine_fixture.h"

namespace {

const std::string kDevice = R"({"device_id":"device-7","social_id":0,"social_type":0})";
const std::string kInstall = R"({"install_id":"install-7"})";

class DatabaseOutage : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A cluster of its own: this test stops it.
        ASSERT_TRUE(mCluster.ok()) << mCluster.error();
        Server::ServerOptions options;
        options.database = mCluster.NewDatabase();
        options.databaseConnections = 3;
        mServer = std::make_unique<Server::DevServer>(options);
        auto started = mServer->Start();
        ASSERT_TRUE(started) << started.error();
        mClient = std::make_unique<httplib::Client>("127.0.0.1", mServer->port());
        mClient->set_read_timeout(10, 0);
    }
    void TearDown() override {
        mServer.reset();
        EngineTest::TearDown();
    }

    httplib::Result Post(const std::string& au, const std::string& body, int msgid) {
        return mClient->Post("/game",
                             {{"au", au}, {"dinfo", kInstall}, {"CacheState", "1"}, {"msgid", std::to_string(msgid)}},
                             body, "application/octect-stream");
    }

    // How often each message id is stored for the account.
    std::map<int64_t, int> Stored(const std::string& userid) {
        std::map<int64_t, int> out;
        for (const auto& m : mServer->accounts().Messages(std::stoll(userid))) ++out[m.messageId];
        return out;
    }

    TestSupport::PostgresCluster mCluster;
    std::unique_ptr<Server::DevServer> mServer;
    std::unique_ptr<httplib::Client> mClient;
};

TEST_F(DatabaseOutage, ServerAnswersTryAgainWhileTheDatabaseIsDownAndServesOnceItIsBack) {
    auto login = Post(kDevice, R"({"cmd":"login"})", 1);
    ASSERT_TRUE(login && login->status == 200);
    const std::string token = login->get_header_value("token");
    const std::string userid = login->get_header_value("userid");
    ASSERT_FALSE(token.empty());
    ASSERT_TRUE(Post("token " + token, R"({"cmd":"buy","n":2})", 2) && Stored(userid)[2] == 1);

    ASSERT_TRUE(mCluster.Stop());
    struct Case {
        std::string what, au, body;
    };
    const Case cases[] = {
        {"a message under a valid token", "token " + token, R"({"cmd":"buy","n":3})"},
        {"a save", "token " + token, R"({"cmd":"save","rev":1,"data":{"a":1}})"},
        {"a login by token", "token " + token, R"({"cmd":"login"})"},
        {"a login by device", kDevice, R"({"cmd":"login"})"},
        // Whether the token is known cannot be told now either: not a 401.
        {"a message under an unknown token", "token 0123", R"({"cmd":"buy","n":3})"},
    };
    // Every connection of the pool meets the outage at least once.
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            auto res = Post(c.au, c.body, 3);
            ASSERT_TRUE(res) << c.what;
            EXPECT_EQ(res->status, 503) << c.what;
            EXPECT_EQ(res->get_header_value("Retry-After"), "1") << c.what;
            EXPECT_FALSE(res->has_header("token")) << c.what;
        }
    EXPECT_TRUE(mLog.Contains("server: the database failed"));

    ASSERT_TRUE(mCluster.Start());
    // The same message sent again, as a client that kept it does, on every pooled connection.
    for (int i = 0; i < 4; ++i) {
        auto res = Post("token " + token, R"({"cmd":"buy","n":3})", 3);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << res->body;
    }
    auto save = Post("token " + token, R"({"cmd":"save","rev":1,"data":{"a":1}})", 4);
    ASSERT_TRUE(save);
    EXPECT_EQ(save->status, 200);
    EXPECT_EQ(Post("token 0123", R"({"cmd":"buy"})", 5)->status, 401);
    EXPECT_EQ(Stored(userid), (std::map<int64_t, int>{{2, 1}, {3, 1}, {4, 1}}));
    EXPECT_TRUE(mLog.Contains("server: the database answers again"));
}

// The game's channel against that server: a progress message posted while the database is down
// stays cached, goes again after a pause, and is stored once when the database is back.
TEST_F(DatabaseOutage, GameChannelKeepsItsMessageThroughTheOutageAndItIsStoredOnce) {
    using namespace Common::Net;
    Engine::SystemInfo::SetDeviceUniqueIdentifier("device-channel");
    Engine::WebRequest::SetDefaultTimeout(10);
    NetController* net = nullptr;
    {
        Engine::BuildScope scope;
        net = Engine::GameObject::Create("NetWork")->AddComponent<NetController>();
        net->URL = mServer->baseUrl() + "/game";
    }
    net->PostJsonMessage(nlohmann::ordered_json{{"cmd", "login"}}, nullptr, false, {});
    ASSERT_TRUE(TestSupport::PumpFramesUntil([&] { return !net->credentials().token().empty(); }));
    const std::string token = net->credentials().token();
    const std::string userid = net->credentials().userid().value_or("");

    ASSERT_TRUE(mCluster.Stop());
    const uint64_t id = net->PostJsonMessage(nlohmann::ordered_json{{"cmd", "buy"}, {"n", 1}}, nullptr, true, {});
    // Refused twice for now, so the pause between attempts has grown.
    ASSERT_TRUE(TestSupport::PumpFramesUntil([&] { return net->retryDelay() >= 2 && net->pendingCount() == 0; }));
    EXPECT_EQ(net->highKeys(), std::vector<std::string>{std::to_string(id)});
    EXPECT_EQ(net->credentials().token(), token) << "a valid token is kept";

    ASSERT_TRUE(mCluster.Start());
    ASSERT_TRUE(TestSupport::PumpFramesUntil([&] { return net->highKeys().empty() && net->pendingCount() == 0; }));
    EXPECT_EQ(net->retryDelay(), 0);
    EXPECT_EQ(Stored(userid), (std::map<int64_t, int>{{int64_t(id), 1}}));
    int refused = 0, taken = 0;
    for (const auto& r : mServer->requests("/game")) {
        if (r.Header("msgid") != std::to_string(id)) continue;
        refused += r.status == 503;
        taken += r.status == 200;
    }
    EXPECT_GE(refused, 2);
    EXPECT_EQ(taken, 1);
    Engine::WebRequest::AbortAll();
}

}  // namespace
