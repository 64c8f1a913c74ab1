// The development server over real HTTP on loopback.
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include "engine/bundle/asset_bundle.h"
#include "engine/bundle/bundle_writer.h"
#include "engine/core/log.h"
#include "server/account_store.h"
#include "server/dev_server.h"
#include "tests/server/postgres_cluster.h"
#include "tests/support/engine_fixture.h"

namespace {

using nlohmann::json;
using Server::DevServer;
using Server::Fault;

// The device form of the au header, as opposed to "token ...". Tests that log in with this
// constant more than once rely on reaching the same account.
const std::string kDevice = R"({"device_id":"device-1","social_id":0,"social_type":0})";

// A server on SQLite in memory unless a test gives it a database.
class ServerFixture : public ::testing::Test {
protected:
    // Tests that need other options still get this default server first and then replace it with
    // Restart.
    void SetUp() override { Restart({}); }

    // Called from SetUp by way of Restart and not from a constructor, so the override of a derived
    // fixture takes effect.
    virtual std::string DefaultDatabase() { return {}; }

    // Replaces the running server. The old one is destroyed before the new one is made, so the two
    // never hold the same database file at once. With SQLite in memory the new server starts
    // empty, so tests log in after this call; a file or a PostgreSQL database carries its accounts
    // over.
    void Restart(Server::ServerOptions options) {
        mServer.reset();
        if (options.database.empty()) options.database = DefaultDatabase();
        mServer = std::make_unique<DevServer>(std::move(options));
        auto started = mServer->Start();
        ASSERT_TRUE(started) << started.error();
        // Made anew for each server, because the port is known only after Start and may differ
        // from the last one.
        mClient = std::make_unique<httplib::Client>("127.0.0.1", mServer->port());
        mClient->set_read_timeout(5, 0);
    }

    // An empty au leaves the header out altogether, which is how tests send a request without
    // credentials. No msgid or dinfo is sent, so messages posted through here have no number, and
    // two equal ones are stored as two. The result is empty when the transfer failed and must be
    // checked before it is used.
    httplib::Result PostGame(const std::string& au, const std::string& body, const std::string& cacheState = "0") {
        httplib::Headers headers{{"CacheState", cacheState}};
        if (!au.empty()) headers.emplace("au", au);
        return mClient->Post("/game", headers, body, "application/octect-stream");
    }

    // Logs the device in and gives back (user id, token).
    std::pair<std::string, std::string> Login(const std::string& device = kDevice) {
        // A further login of the same device replaces its token, so a token from an earlier call
        // stops working.
        auto res = PostGame(device, R"({"cmd":"login"})");
        // EXPECT and an early return are used because GoogleTest's ASSERT macros need a function
        // that returns void. A failed transfer gives two empty strings.
        EXPECT_TRUE(res);
        if (!res) return {};
        EXPECT_EQ(res->status, 200);
        return {res->get_header_value("userid"), res->get_header_value("token")};
    }

    // Declared before the client, so at the end of a test the client is destroyed first and the
    // server after it.
    std::unique_ptr<DevServer> mServer;
    std::unique_ptr<httplib::Client> mClient;
};

// The same table of cases on both databases.
class DevServerTest : public ServerFixture, public ::testing::WithParamInterface<std::string> {
protected:
    // For PostgreSQL a new database is made for each test, so no test sees another's accounts. The
    // base SetUp has to come last: it starts the server, which asks DefaultDatabase for the
    // address stored here.
    void SetUp() override {
        if (GetParam() == "postgresql") {
            auto& cluster = TestSupport::PostgresCluster::Shared();
            ASSERT_TRUE(cluster.ok()) << cluster.error();
            mUrl = cluster.NewDatabase();
            ASSERT_FALSE(mUrl.empty());
        }
        ServerFixture::SetUp();
    }
    std::string DefaultDatabase() override { return mUrl; }

    std::string mUrl;  // empty: SQLite in memory
};

TEST_P(DevServerTest, DeviceLoginIssuesCredentialsInHeadersOnly) {
    // The need_replace header tells the client to take over the token and user id sent beside it;
    // the second half of the test shows that it is missing when a token was enough.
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

TEST_P(DevServerTest, SameDeviceKeepsItsAccountAndOnlyTheNewestTokenWorks) {
    const auto [firstUser, firstToken] = Login();
    const auto [secondUser, secondToken] = Login();
    EXPECT_EQ(firstUser, secondUser);
    EXPECT_NE(firstToken, secondToken);
    // The first token has not expired; it is refused because the second login of the device
    // replaced it.
    EXPECT_EQ(PostGame("token " + firstToken, R"({"cmd":"login"})")->status, 401);
    EXPECT_EQ(PostGame("token " + secondToken, R"({"cmd":"login"})")->status, 200);

    const auto [otherUser, otherToken] = Login(R"({"device_id":"device-2","social_id":0,"social_type":0})");
    EXPECT_NE(otherUser, firstUser);
}

TEST_P(DevServerTest, RequestsWithoutValidCredentialsAreRefused) {
    const auto [user, token] = Login();
    // One case for each way to fail: no header, a token that is empty, unknown or one character
    // too long, the scheme in the wrong case, and device forms whose id is missing, not a string
    // or empty. The last two are not JSON and JSON that is not an object.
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
        // The body is a valid "buy", so the credentials are the sole reason for refusal, and a
        // message let through by mistake could show up in the account checked at the end.
        auto res = PostGame(au, R"({"cmd":"buy"})");
        ASSERT_TRUE(res) << au;
        EXPECT_EQ(res->status, 401) << "au: " << au;
        EXPECT_FALSE(res->has_header("token")) << au;
    }
    EXPECT_TRUE(mServer->accounts().Messages(std::stoll(user)).empty());
}

TEST_P(DevServerTest, ExpiredTokenIsRefusedAndTheDeviceFormOnAnyCommandRenewsIt) {
    const auto [user, token] = Login();
    mServer->accounts().ExpireAllTokens();
    EXPECT_EQ(PostGame("token " + token, R"({"cmd":"buy"})")->status, 401);

    // The device form does two things in one request: it issues a new token and handles the
    // command, so the client need not log in first and send the message again.
    auto renewed = PostGame(kDevice, R"({"cmd":"buy","x":1})", "1");
    ASSERT_TRUE(renewed);
    EXPECT_EQ(renewed->status, 200);
    EXPECT_EQ(renewed->get_header_value("need_replace"), "1");
    EXPECT_EQ(renewed->get_header_value("userid"), user);
    EXPECT_EQ(PostGame("token " + renewed->get_header_value("token"), R"({"cmd":"buy"})", "2")->status, 200);

    const auto stored = mServer->accounts().Messages(std::stoll(user));
    // The "buy" refused with 401 left nothing. The two accepted ones carry no number and are both
    // kept, in the order they came, with the body text unchanged.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].cmd, "buy");
    EXPECT_EQ(stored[0].body, R"({"cmd":"buy","x":1})");
    EXPECT_EQ(stored[0].cacheState, 1);
    EXPECT_EQ(stored[1].cacheState, 2);
}

TEST_P(DevServerTest, MessagesSentAtOnceByManyClientsAreAllStoredOnce) {
    const auto [user, token] = Login();
    // 20 clients with 10 messages each make 200, the number expected in the answers, in the
    // distinct values and in the stored rows.
    constexpr int kClients = 20, kEach = 10;
    std::vector<std::thread> clients;
    std::atomic<int> answered{0};
    for (int c = 0; c < kClients; ++c) {
        // c is copied because the loop changes it while the threads run. token is copied by an
        // init capture because it is a structured binding, which a lambda could not capture
        // directly before C++20.
        clients.emplace_back([&, c, token = token] {
            httplib::Client client("127.0.0.1", mServer->port());
            for (int i = 0; i < kEach; ++i) {
                // n is different for each message: client 3 with i = 4 sends 34, and the values
                // run from 0 to 199. No msgid is sent, so the server cannot merge a message stored
                // twice by mistake.
                auto res =
                    client.Post("/game", {{"au", "token " + token}, {"CacheState", "1"}},
                                json({{"cmd", "buy"}, {"n", c * kEach + i}}).dump(), "application/octect-stream");
                if (res && res->status == 200) ++answered;
            }
        });
    }
    for (auto& t : clients) t.join();
    EXPECT_EQ(answered, kClients * kEach);
    std::set<int> stored;
    for (const auto& m : mServer->accounts().Messages(std::stoll(user)))
        stored.insert(json::parse(m.body)["n"].get<int>());
    // The set counts distinct messages and the next line counts rows. Both being 200 means that
    // none was lost and none doubled.
    EXPECT_EQ(stored.size(), size_t(kClients * kEach));
    EXPECT_EQ(mServer->accounts().Messages(std::stoll(user)).size(), size_t(kClients * kEach));
}

// Many threads on a small pool: messages wait for a connection and go together (one exchange on
// PostgreSQL); each still reaches its own token's account, once, and an unknown token stores nothing.
TEST_P(DevServerTest, MessagesUnderManyTokensAtOnceReachTheirOwnAccountsOnce) {
    Server::ServerOptions options;
    // Two connections for 32 threads force the messages to queue, which is the situation under
    // test.
    options.databaseConnections = 2;
    // The accounts are made after the restart, since a fresh in-memory database would not know
    // them.
    Restart(options);
    std::vector<std::pair<int64_t, std::string>> accounts;  // (user, token)
    for (const char* device : {"device-a", "device-b", "device-c"}) {
        const auto [user, token] = Login(json({{"device_id", device}}).dump());
        accounts.emplace_back(std::stoll(user), token);
    }
    constexpr int kThreads = 32, kEach = 30;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 1; i <= kEach; ++i) {
                // The sum t + i picks both the token and the account. For t = 1, i = 3 it is 4, a
                // known token of account 4 % 3 = 1; for t = 2, i = 5 it is 7, so an unknown token
                // is sent. The counting loop at the end repeats both formulas and must change with
                // them.
                const bool unknown = (t + i) % 7 == 0;
                const auto& [user, token] = accounts[size_t(t + i) % accounts.size()];
                // The sender and the number i identify a message. Each thread has its own sender
                // name and uses each i for one message, so the second copy is the only repeat.
                Server::AccountStore::Message m{0, "buy", "m", 1, "sender-" + std::to_string(t), i};
                for (int copy = 0; copy < 2; ++copy) {  // sent twice, as after a lost answer
                    auto found = mServer->accounts().StoreMessageForToken(unknown ? "not-a-token" : token, m);
                    // An unknown token is a successful call with no user, while a false result is
                    // a failure of the store. The second copy must give the same user as the
                    // first, though nothing more is stored.
                    if (!found || *found != (unknown ? std::nullopt : std::optional<int64_t>(user))) ++wrong;
                }
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong, 0);
    for (size_t a = 0; a < accounts.size(); ++a) {
        std::map<std::pair<std::string, int64_t>, int> stored;
        for (const auto& m : mServer->accounts().Messages(accounts[a].first)) ++stored[{m.sender, m.messageId}];
        size_t expected = 0;
        for (int t = 0; t < kThreads; ++t)
            for (int i = 1; i <= kEach; ++i)
                if ((t + i) % 7 != 0 && size_t(t + i) % accounts.size() == a) {
                    ++expected;
                    // Reading with [] adds a zero entry for a missing pair, so a lost message is
                    // caught here, and the size compared after the loops catches rows that should
                    // not exist. The extra parentheses keep the macro from splitting at the comma
                    // inside the braces.
                    EXPECT_EQ((stored[{"sender-" + std::to_string(t), i}]), 1) << t << "/" << i;
                }
        EXPECT_EQ(stored.size(), expected);
    }
}

// Messages handed over together: each answered as if alone, in order, a repeat within the batch
// stored once, an unknown or empty token storing nothing.
TEST_P(DevServerTest, MessagesStoredTogetherAreAnsweredEachAsAlone) {
    // Two accounts, so that a message stored under the wrong token's user would be noticed.
    const auto [userA, tokenA] = Login(json({{"device_id", "batch-a"}}).dump());
    const auto [userB, tokenB] = Login(json({{"device_id", "batch-b"}}).dump());
    // The sender is the same for the whole batch, so the id alone tells the messages apart; the
    // cmd is a label to look for afterwards.
    auto message = [](const std::string& cmd, int64_t id) {
        return Server::AccountStore::Message{0, cmd, "{}", 1, "batcher", id};
    };
    // Entries 0 and 3 are the same message, entry 2 has an unknown token and entry 4 an empty one.
    // That leaves three messages to store: a1, b2 and b5.
    const std::vector<Server::AccountStore::TokenMessage> batch = {
        {tokenA, message("a1", 1)}, {tokenB, message("b2", 2)}, {"not-a-token", message("x3", 3)},
        {tokenA, message("a1", 1)}, {"", message("x4", 4)},     {tokenB, message("b5", 5)}};
    const std::optional<int64_t> a = std::stoll(userA), b = std::stoll(userB), none;
    // The repeat at index 3 is answered with its user just as the first copy was; a sender cannot
    // tell from the answer that it was a repeat.
    const std::vector<std::optional<int64_t>> expected = {a, b, none, a, none, b};
    auto check = [&](const std::vector<Server::AccountStore::TokenResult>& results, const std::string& how) {
        ASSERT_EQ(results.size(), batch.size()) << how;
        for (size_t i = 0; i < results.size(); ++i) {
            // Two layers: the result itself fails when the store did, and the optional inside is
            // empty when the token belongs to nobody. The first must hold before the second is
            // read.
            ASSERT_TRUE(results[i]) << how << " " << i << ": " << results[i].error();
            EXPECT_EQ(*results[i], expected[i]) << how << " " << i;
        }
    };
    // This first run stores the three messages. The run that follows hands over the same batch, so
    // it must give the same answers and add nothing.
    check(mServer->accounts().StoreMessagesForTokens(batch), "waiting");
    // The same batch again, sent without waiting where the store can, moved on as a loop would.
    if (auto pending = mServer->accounts().StartTogether(batch)) {
        using State = Server::AccountStore::PendingBatch::State;
        State state;
        // Advance does what it can without blocking and says what it waits for. The loop ends on
        // any state but Reading and Writing, so a failure leaves it too and is caught by the check
        // for Done.
        while ((state = pending->Advance()) == State::Reading || state == State::Writing) {
            pollfd p{pending->socket(), short(state == State::Reading ? POLLIN : POLLOUT), 0};
            // The limit of ten seconds turns a stalled exchange into a failed test: poll returns 0
            // on a timeout, not 1.
            ASSERT_EQ(poll(&p, 1, 10'000), 1);
        }
        ASSERT_EQ(state, State::Done);
        // The results are taken only after Done has been reached.
        check(pending->TakeResults(), "pipelined");
    } else {
        // No pending batch is accepted from SQLite alone; on PostgreSQL it would mean that the
        // path without waiting was not tested at all.
        EXPECT_EQ(GetParam(), "sqlite") << "PostgreSQL sends a batch without waiting";
    }
    auto cmds = [&](const std::string& user) {
        std::vector<std::string> out;
        for (const auto& m : mServer->accounts().Messages(std::stoll(user))) out.push_back(m.cmd);
        return out;
    };
    // After both runs each account still has its messages once, and b2 stands before b5 as in the
    // batch.
    EXPECT_EQ(cmds(userA), (std::vector<std::string>{"a1"}));
    EXPECT_EQ(cmds(userB), (std::vector<std::string>{"b2", "b5"}));
}

// Many clients at once on kept connections, each message sent twice as after a lost answer: every
// answer is the right one and every message is stored once under its own token's account.
TEST_P(DevServerTest, MessagesFromManyConnectionsAtOnceAreStoredOnceEach) {
    Server::ServerOptions options;
    // Fewer connections than clients, so messages arriving over HTTP have to wait for one another
    // at the database.
    options.databaseConnections = 2;
    options.recordRequests = false;
    Restart(options);
    std::vector<std::pair<std::string, std::string>> accounts;  // (user, token)
    for (const char* device : {"http-a", "http-b", "http-c"})
        accounts.push_back(Login(json({{"device_id", device}}).dump()));
    constexpr int kClients = 24, kEach = 20;
    std::atomic<int> wrong{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            // One client per thread, so that each thread has a connection of its own, kept open
            // between requests.
            httplib::Client client("127.0.0.1", mServer->port());
            client.set_keep_alive(true);
            // Sends small requests at once instead of letting TCP hold them back to fill a packet.
            client.set_tcp_nodelay(true);
            client.set_read_timeout(10, 0);
            for (int i = 1; i <= kEach; ++i) {
                // With c = 4, i = 1 the sum is 5, so the token "nobody" is sent and 401 expected;
                // with i = 2 it is 6, which means the token of account 6 % 3 = 0 and a 200. The
                // loops after the join use the same two formulas.
                const bool unknown = (c + i) % 5 == 0;
                const auto& [user, token] = accounts[size_t(c + i) % accounts.size()];
                // The install id in dinfo is stored as the sender and msgid as the number.
                // Together they mark the second copy as a repeat, so they must stay the same for
                // both posts.
                const httplib::Headers headers{{"au", "token " + (unknown ? std::string("nobody") : token)},
                                               {"msgid", std::to_string(i)},
                                               {"dinfo", R"({"install_id":"client-)" + std::to_string(c) + "\"}"}};
                for (int copy = 0; copy < 2; ++copy) {
                    auto res = client.Post("/game", headers, R"({"cmd":"buy"})", "application/octect-stream");
                    // Compared as text, so the order of the keys counts as well. The user id in it
                    // shows that an answer did not go to another client's request. For a 401 only
                    // the status is checked.
                    const std::string right = R"({"cmd":"buy","code":0,"userid":")" + user + "\"}";
                    if (!res || res->status != (unknown ? 401 : 200) || (!unknown && res->body != right)) ++wrong;
                }
            }
        });
    for (auto& t : clients) t.join();
    EXPECT_EQ(wrong, 0);
    for (size_t a = 0; a < accounts.size(); ++a) {
        // Counts rows per sender and number, so a message stored twice shows as 2 and not merely
        // as present.
        std::map<std::pair<std::string, int64_t>, int> stored;
        for (const auto& m : mServer->accounts().Messages(std::stoll(accounts[a].first)))
            ++stored[{m.sender, m.messageId}];
        size_t expected = 0;
        for (int c = 0; c < kClients; ++c)
            for (int i = 1; i <= kEach; ++i)
                if ((c + i) % 5 != 0 && size_t(c + i) % accounts.size() == a) {
                    ++expected;
                    // Missing messages fail here; the size comparison below finds those stored
                    // under an account that should not have them.
                    EXPECT_EQ((stored[{"client-" + std::to_string(c), i}]), 1) << c << "/" << i;
                }
        EXPECT_EQ(stored.size(), expected);
    }
}

TEST_P(DevServerTest, MalformedMessagesAreRejectedWithoutBeingStored) {
    const auto [user, token] = Login();
    // Valid JSON with a valid cmd after 100000 nested arrays, so the depth is the one reason to
    // refuse it. A parser that calls itself for each level could run out of stack here.
    const std::string deep = R"({"x":)" + std::string(100000, '[') + std::string(100000, ']') + R"(,"cmd":"a"})";
    // Besides text that is no JSON object, the list has a cmd that is a number, an object where
    // "login" appears under another key, and an object without its closing brace.
    for (const std::string& body :
         {std::string(), std::string("[]"), std::string("not json"), std::string(R"({"cmd":1})"),
          std::string(R"({"x":"login"})"), std::string("{\"cmd\":\"a\""), deep}) {
        auto res = PostGame("token " + token, body);
        ASSERT_TRUE(res) << body;
        EXPECT_EQ(res->status, 400) << body.substr(0, 40);
    }
    EXPECT_TRUE(mServer->accounts().Messages(std::stoll(user)).empty());
    // Here the nesting is in the credentials and the body is valid, so the answer is 401 and not
    // 400.
    const std::string deepDevice = R"({"device_id":"d","x":)" + std::string(1000, '[') + std::string(1000, ']') + "}";
    EXPECT_EQ(PostGame(deepDevice, R"({"cmd":"login"})")->status, 401);
}

TEST_P(DevServerTest, DeviceIdsAreDataNotSql) {
    // If the id were pasted into a statement, its quote would end the SQL string and the rest
    // would run as a command.
    const std::string hostile = R"({"device_id":"x'); DROP TABLE accounts; --","social_id":0,"social_type":0})";
    const auto [user, token] = Login(hostile);
    EXPECT_FALSE(user.empty());
    EXPECT_EQ(PostGame("token " + token, R"({"cmd":"login"})")->status, 200);
    // Looking up the same text finds the account, so the id was stored unchanged, with nothing
    // stripped or escaped.
    EXPECT_EQ(mServer->accounts().UserForDevice("x'); DROP TABLE accounts; --"), std::stoll(user));
    EXPECT_FALSE(Login().first.empty());  // the table is still there
}

TEST_P(DevServerTest, AccountsSurviveARestartOnTheSameDatabase) {
    TestSupport::TempDir dir;
    Server::ServerOptions options;
    // SQLite needs a file here, because a database in memory ends with its server. PostgreSQL goes
    // on with the database made in SetUp.
    options.database = mUrl.empty() ? (dir.path() / "accounts.db").string() : mUrl;
    Restart(options);
    const auto [user, token] = Login();
    ASSERT_FALSE(token.empty());
    Restart(options);
    // The old token is tried before Login is called again, since that login would replace it.
    EXPECT_EQ(PostGame("token " + token, R"({"cmd":"login"})")->status, 200);
    EXPECT_EQ(Login().first, user);
    EXPECT_EQ(mServer->accounts().schemaVersion(), 2);
}

TEST_P(DevServerTest, RepeatedMessageIsStoredOnce) {
    const auto [user, token] = Login();
    // Gives the status, or 0 when no answer came, so a failed transfer cannot pass for a 200.
    // install and msgid form the identity of the message; the cache state is sent along but is not
    // part of it.
    auto post = [&, token = token](const std::string& install, const std::string& msgid,
                                   const std::string& cacheState) {
        httplib::Headers headers{{"au", "token " + token},
                                 {"CacheState", cacheState},
                                 {"dinfo", json({{"install_id", install}, {"device_id", "device-1"}}).dump()}};
        // An empty msgid leaves the header out instead of sending an empty one.
        if (!msgid.empty()) headers.emplace("msgid", msgid);
        auto res = mClient->Post("/game", headers, R"({"cmd":"buy"})", "application/octect-stream");
        return res ? res->status : 0;
    };
    // A cached message, then its re-sends after lost answers: one row.
    EXPECT_EQ(post("install-a", "7", "1"), 200);
    // The cache state is now 2, as for a message sent again, yet it counts as the same message.
    // The row keeps the 1 of the first copy, as checked below.
    EXPECT_EQ(post("install-a", "7", "2"), 200);
    EXPECT_EQ(post("install-a", "7", "2"), 200);
    // The same number from another install, or no number at all, is another message.
    EXPECT_EQ(post("install-b", "7", "1"), 200);
    EXPECT_EQ(post("install-a", "", "0"), 200);
    EXPECT_EQ(post("install-a", "", "0"), 200);
    // A msgid that is not a number is treated like none: the message is accepted and stored
    // without a check for repeats.
    EXPECT_EQ(post("install-a", "x7", "0"), 200);
    const auto stored = mServer->accounts().Messages(std::stoll(user));
    // One row for the three sends from install-a, one from install-b, two without a number and one
    // with "x7".
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_EQ(stored[0].sender, "install-a");
    EXPECT_EQ(stored[0].messageId, 7);
    EXPECT_EQ(stored[0].cacheState, 1);
    EXPECT_EQ(stored[1].sender, "install-b");
}

TEST_P(DevServerTest, SaveKeepsTheHighestRevisionAndAnswersItsCopyToOlderOnes) {
    const auto [user, token] = Login();
    // A null in rev or copy means that the answer must not have that key, because value() below
    // gives null for a missing one.
    struct Case {
        std::string body;
        int status;
        json rev;   // "rev" of the answer: this save is the one held
        json copy;  // "save" of the answer: the copy held
    };
    const json a = {{"player_data", "{\"x\":1}"}}, b = {{"player_data", "{}"}}, c = {{"make_over_data", "[]"}};
    // rev is taken as json and not as a number, so that the table can also send text and
    // fractions.
    auto save = [](json rev, json data) { return json({{"cmd", "save"}, {"rev", rev}, {"data", data}}).dump(); };
    // The rows build on each other and must keep their order: after the first, revision 2 with
    // data a is held, and the next two are measured against it. The refused rows mostly use 9,
    // higher than the 3 held by then, so one accepted by mistake would replace the save and be
    // seen at the end.
    const std::vector<Case> cases = {
        {save(2, a), 200, 2, nullptr},
        {save(1, b), 200, nullptr, {{"rev", 2}, {"data", a}}},  // older
        {save(2, c), 200, nullptr, {{"rev", 2}, {"data", a}}},  // a tie with other data: the first stays
        {save(2, a), 200, 2, nullptr},                          // the same save again
        {save(3, c), 200, 3, nullptr},
        {save(0, a), 400, nullptr, nullptr},
        {save(-4, a), 400, nullptr, nullptr},
        {save("9", a), 400, nullptr, nullptr},
        {save(9.5, a), 400, nullptr, nullptr},
        {save(9, "text"), 400, nullptr, nullptr},
        {save(9, json::array()), 400, nullptr, nullptr},
        {R"({"cmd":"save","rev":9})", 400, nullptr, nullptr},
    };
    for (const Case& t : cases) {
        auto res = PostGame("token " + token, t.body, "1");
        ASSERT_TRUE(res) << t.body;
        EXPECT_EQ(res->status, t.status) << t.body;
        // A refusal is checked by its status alone.
        if (t.status != 200) continue;
        const json answer = json::parse(res->body);
        EXPECT_EQ(answer.value("rev", json()), t.rev) << t.body;
        EXPECT_EQ(answer.value("save", json()), t.copy) << t.body;
    }
    const auto held = mServer->accounts().LatestSave(std::stoll(user));
    // The outer result tells whether the store could be read, the inner one whether the account
    // has a save.
    ASSERT_TRUE(held && *held);
    EXPECT_EQ((*held)->revision, 3);
    // Compared as parsed JSON, so spacing and key order in the stored text do not matter.
    EXPECT_EQ(json::parse((*held)->data), c);
    // The five rows answered with 200 are all kept as messages, even the two whose save did not
    // win. They carry no number, so the repeated one is not merged.
    EXPECT_EQ(mServer->accounts().Messages(std::stoll(user)).size(), 5u) << "refused saves are not stored";
}

TEST_P(DevServerTest, LoginAnswerCarriesTheSaveHeld) {
    auto first = PostGame(kDevice, R"({"cmd":"login"})");
    ASSERT_TRUE(first);
    // An account without a save gets no "save" key at all, not an empty one.
    EXPECT_FALSE(json::parse(first->body).contains("save"));
    const json data = {{"player_data", R"({"elements":[]})"}, {"make_over_data", R"({"dress":[10001]})"}};
    ASSERT_EQ(PostGame("token " + first->get_header_value("token"),
                       json({{"cmd", "save"}, {"rev", 12}, {"data", data}}).dump(), "1")
                  ->status,
              200);
    // A reinstall keeps its device id and has no token.
    auto again = PostGame(kDevice, R"({"cmd":"login"})");
    ASSERT_TRUE(again);
    const json answer = json::parse(again->body);
    EXPECT_EQ(answer["userid"], first->get_header_value("userid"));
    // The whole object is compared, so the answer must hold the revision and the data and nothing
    // else.
    EXPECT_EQ(answer["save"], json({{"rev", 12}, {"data", data}}));
}

// These names are also what SetUp and the batch test compare GetParam with, and they become part
// of the test names, where GoogleTest allows only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Databases, DevServerTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

// Servers on one PostgreSQL share everything that matters.
TEST(DevServerShared, ServersOnOnePostgresqlShareTokensMessagesAndSaves) {
    auto& cluster = TestSupport::PostgresCluster::Shared();
    ASSERT_TRUE(cluster.ok()) << cluster.error();
    Server::ServerOptions options;
    options.database = cluster.NewDatabase();
    options.databaseConnections = 2;
    // Two servers in one process stand for separate ones: what they have in common here is the
    // database named in the options.
    DevServer a(options), b(options);
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(b.Start());
    httplib::Client toA("127.0.0.1", a.port()), toB("127.0.0.1", b.port());
    // Every post has the sender "i" and the number 3, so the save sent to both servers is one
    // message repeated.
    auto post = [](httplib::Client& client, const std::string& au, const std::string& body) {
        return client.Post("/game",
                           {{"au", au}, {"CacheState", "1"}, {"msgid", "3"}, {"dinfo", R"({"install_id":"i"})"}}, body,
                           "application/octect-stream");
    };
    auto login = post(toA, kDevice, R"({"cmd":"login"})");
    ASSERT_TRUE(login);
    const std::string token = login->get_header_value("token");
    const std::string save = R"({"cmd":"save","rev":4,"data":{"player_data":"{}"}})";
    EXPECT_EQ(post(toB, "token " + token, save)->status, 200) << "a token of one server works on the other";
    EXPECT_EQ(post(toA, "token " + token, save)->status, 200);
    // The save went to b first and to a second, so a had to recognise a message that it had not
    // stored itself. The login is not kept as a message.
    EXPECT_EQ(a.accounts().Messages(std::stoll(login->get_header_value("userid"))).size(), 1u);
    EXPECT_EQ(json::parse(post(toA, kDevice, R"({"cmd":"login"})")->body)["save"]["rev"], 4);

    auto relogin = post(toB, kDevice, R"({"cmd":"login"})");
    EXPECT_EQ(post(toA, "token " + token, R"({"cmd":"login"})")->status, 401) << "replaced on the other server";
    // The token was issued by b and is accepted by a, which has to find it in the database.
    EXPECT_EQ(post(toA, "token " + relogin->get_header_value("token"), R"({"cmd":"login"})")->status, 200);
}

TEST(DevServerSchema, DatabaseOfAnOlderServerIsMigratedAndKeepsItsAccounts) {
    TestSupport::TempDir dir;
    const auto db = dir.path() / "accounts.db";
    std::string token;
    {
        // The block ends the first server, so the file is closed before the tables are changed by
        // hand.
        Server::ServerOptions options;
        options.database = db.string();
        DevServer server(options);
        ASSERT_TRUE(server.Start());
        auto login = httplib::Client("127.0.0.1", server.port())
                         .Post("/game", {{"au", kDevice}}, R"({"cmd":"login"})", "application/octect-stream");
        ASSERT_TRUE(login);
        token = login->get_header_value("token");
    }
    // Back to the tables as the first server made them: no version, no numbers, no saves.
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
        // Closes the connection at the end of the block, before the new server opens the same
        // file.
        std::unique_ptr<sqlite3, decltype(&sqlite3_close)> handle(raw, &sqlite3_close);
        // The order matters: SQLite refuses to drop a column that an index still uses, so the
        // indexes go before the columns.
        for (const char* sql :
             {"DROP TABLE schema_version", "DROP TABLE saves", "DROP INDEX messages_once", "DROP INDEX messages_user",
              "ALTER TABLE messages DROP COLUMN sender", "ALTER TABLE messages DROP COLUMN message_id"})
            ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    Server::ServerOptions options;
    options.database = db.string();
    DevServer server(options);
    ASSERT_TRUE(server.Start());
    // Starting the server has brought the file to the current version; no separate step is called
    // for.
    EXPECT_EQ(server.accounts().schemaVersion(), 2);
    httplib::Client client("127.0.0.1", server.port());
    // The token from before the change still works, so the rows of the older tables were kept.
    EXPECT_EQ(
        client.Post("/game", {{"au", "token " + token}}, R"({"cmd":"login"})", "application/octect-stream")->status,
        200);
    // A save needs the table that was dropped above, so a 200 shows that it was made again. It
    // also shows that an empty object is valid data and that 1 is a valid revision.
    EXPECT_EQ(client
                  .Post("/game", {{"au", "token " + token}}, R"({"cmd":"save","rev":1,"data":{}})",
                        "application/octect-stream")
                  ->status,
              200);
}

TEST_F(ServerFixture, DamagedDatabaseIsSetAsideAndTheServerStartsAfresh) {
    TestSupport::TempDir dir;
    const auto db = dir.path() / "accounts.db";
    // Long enough to look like a real file, but without the header that SQLite expects at the
    // start.
    const std::string garbage(8192, 'x');
    std::ofstream(db, std::ios::binary) << garbage;
    Server::ServerOptions options;
    options.database = db;
    Engine::Log::SetEcho(false);
    // Has to exist before Restart, since the message is logged while the server opens the
    // database.
    TestSupport::LogCapture log;
    Restart(options);
    EXPECT_TRUE(log.Contains("accounts database was damaged"));
    // The server is usable after the damage: it began a new database and can create accounts in
    // it.
    EXPECT_FALSE(Login().first.empty());
    const std::string aside = mServer->accounts().setAside();
    ASSERT_FALSE(aside.empty());
    std::ifstream in(aside, std::ios::binary);
    // The damaged file was moved as a whole and not repaired or cut, so its contents can still be
    // examined.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage) << "kept as it was";
}

TEST_F(ServerFixture, DatabaseKeepsNoUsableToken) {
    TestSupport::TempDir dir;
    Server::ServerOptions options;
    options.database = dir.path() / "accounts.db";
    Restart(options);
    const auto [user, token] = Login();
    // The server is closed first, so that what it had yet to write is on disk when the files are
    // read.
    mServer.reset();
    std::string bytes;
    // Reads the whole folder and not just accounts.db, because SQLite can keep recent changes in
    // files beside it.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        std::ifstream in(entry.path(), std::ios::binary);
        bytes += std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Finding the device id proves that the search works on these bytes; without it, a missing
    // token would prove nothing.
    EXPECT_NE(bytes.find("device-1"), std::string::npos);  // the file holds the account
    EXPECT_EQ(bytes.find(token), std::string::npos);
}

TEST_F(ServerFixture, VersionFileListsBundlesAtTheRealPort) {
    auto bytes = Engine::BundleWriter::Pack({{"a.txt", std::string(3000, 'a')}});
    ASSERT_TRUE(bytes);
    // Both bundles have the same content, so the tests below tell them apart by name, version and
    // position.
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
    // The size is given in units of 1024 bytes, rounded up: 3100 bytes would give (3100 + 1023) /
    // 1024 = 4.
    EXPECT_EQ(ui["s"], int((bytes->size() + 1023) / 1024));
    EXPECT_EQ(ui["url"], mServer->baseUrl() + "/bundles/ui");
    EXPECT_EQ(version["ab"][1]["name"], "tables");

    auto download = mClient->Get("/bundles/ui");
    ASSERT_TRUE(download);
    EXPECT_EQ(download->status, 200);
    EXPECT_EQ(download->body, *bytes);
    // A failed load becomes null, so one assertion covers both an error and a missing bundle.
    const auto bundle = Engine::AssetBundle::LoadFromMemory(download->body).value_or(nullptr);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->LoadBytes("a.txt"), std::string(3000, 'a'));

    // The last two try to leave the bundle path. /version does exist, so a 404 there shows that
    // the dots were not resolved into it.
    for (const std::string path : {"/bundles/none", "/bundles/..%2Fui", "/bundles/../version"})
        EXPECT_EQ(mClient->Get(path)->status, 404) << path;
}

TEST_F(ServerFixture, VersionAnswerFollowsTheClientVersion) {
    // The rows below are measured against this version.
    mServer->SetMinimumClientVersion("1.2.0");
    struct Case {
        std::string query;
        // -1: older than the minimum; 0: accepted; 1: the version is missing or is not three
        // numbers.
        int e;
    };
    // The parts are compared as numbers from the left: 1.10.0 is newer than 1.2.0 although it
    // sorts before it as text, and 0.9.99 is older because its first part decides.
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
        // A client that is too old is also given a version and an https address, so these keys are
        // checked for -1 alone.
        if (c.e == -1) {
            EXPECT_TRUE(answer["v"].is_string());
            EXPECT_TRUE(answer["url"].get<std::string>().starts_with("https://"));
        }
    }
    // A fixed answer takes the place of the computed one: this query would otherwise give 0.
    mServer->SetAnswer("/version", R"({"e":5})");
    EXPECT_EQ(mClient->Get("/version?v=1.2.0&c=test")->body, R"({"e":5})");
}

TEST_F(ServerFixture, ConfigurationAnswersTheFormWithTheSwitches) {
    mServer->SetConfigSwitches(1, 0);
    auto res = mClient->Post("/config", "channel=GooglePlay&version=1.4.12", "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // Compared as text, so the order of the two switches is fixed as well.
    EXPECT_EQ(res->body, R"({"redeem":1,"idle":0})");
    const auto recorded = mServer->requests("/config");
    // Counted before the second post, which would be recorded too.
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].body, "channel=GooglePlay&version=1.4.12");

    // The form lacks the version field, and that is enough for a refusal.
    EXPECT_EQ(mClient->Post("/config", "channel=GooglePlay", "application/x-www-form-urlencoded")->status, 400);
}

TEST_F(ServerFixture, NoticeImageIsAPng) {
    auto res = mClient->Get("/notice.png");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/png");
    // A PNG file begins with these eight bytes, so the content is checked and not just the
    // declared type.
    EXPECT_EQ(res->body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(ServerFixture, FaultsShowAsAClientWouldMeetThem) {
    struct Case {
        Fault fault;
        int status;  // 0: the transfer itself fails
    };
    for (const Case& c : std::vector<Case>{{Fault::Unauthorized, 401},
                                           {Fault::ServerError, 500},
                                           {Fault::Garbage, 200},
                                           {Fault::Truncated, 0},
                                           {Fault::Slow, 200}}) {
        // Each round replaces the fault of the round before. The 50 ms are far below the client's
        // read timeout, so the slow answer still arrives whole.
        mServer->SetFault("/version", c.fault, std::chrono::milliseconds(50));
        // A new client for each fault, so that a connection broken by one cannot affect the next.
        httplib::Client client("127.0.0.1", mServer->port());
        client.set_read_timeout(5, 0);
        auto res = client.Get("/version?v=1.0.0&c=test");
        if (c.status == 0) {
            // An answer cut short may be reported as a failed transfer or handed over with too few
            // bytes; both count as the fault having worked.
            EXPECT_TRUE(!res || res->body.size() < 4096) << int(c.fault);
            continue;
        }
        ASSERT_TRUE(res) << int(c.fault);
        EXPECT_EQ(res->status, c.status) << int(c.fault);
        // With exceptions turned off, a parse error gives a discarded value. The 401 and 500
        // answers must still be JSON; Garbage is the case of a good status with an unreadable
        // body.
        const bool parses = !json::parse(res->body, nullptr, false).is_discarded();
        EXPECT_EQ(parses, c.fault != Fault::Garbage) << int(c.fault);
    }
    // Faults stay until they are changed, so the last step clears this one and checks that normal
    // answers return.
    mServer->SetFault("/version", Fault::None);
    EXPECT_EQ(json::parse(mClient->Get("/version?v=1.0.0&c=test")->body)["e"], 0);
}

TEST_F(ServerFixture, RecordsWhatItWasSent) {
    const auto [user, token] = Login();
    // Drops the login request, so the single entry expected below is the message itself.
    mServer->ClearRequests();
    httplib::Headers headers{
        {"CacheState", "1"}, {"dinfo", R"({"czone":"8"})"}, {"au", "token " + token}, {"uinfo", R"({"user_id":null})"}};
    ASSERT_TRUE(mClient->Post("/game", headers, R"({"cmd":"x"})", "application/octect-stream"));
    const auto recorded = mServer->requests("/game");
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].method, "POST");
    EXPECT_EQ(recorded[0].body, R"({"cmd":"x"})");
    // Asked for in lower case although HTTP clients usually send Content-Type, so the lookup must
    // not depend on case.
    EXPECT_EQ(recorded[0].Header("content-type"), "application/octect-stream");
    EXPECT_EQ(recorded[0].Header("dinfo"), R"({"czone":"8"})");
    EXPECT_EQ(recorded[0].Header("uinfo"), R"({"user_id":null})");
    EXPECT_EQ(recorded[0].status, 200);
    // The client sent no such header, so the record must not list it.
    EXPECT_FALSE(recorded[0].HasHeader("REMOTE_ADDR"));
}

TEST(DevServerPack, FoldersBecomeBundlesWhoseVersionFollowsTheirContent) {
    TestSupport::TempDir dir;
    std::filesystem::create_directories(dir.path() / "Configs");
    // The temporary stream is closed at the end of the statement, so PackFolders reads the
    // finished file.
    std::ofstream(dir.path() / "Configs" / "a.json") << "{}";
    // "Missing" does not exist and is passed over without an error, which leaves one bundle.
    const auto first = DevServer::PackFolders(dir.path(), {"Configs", "Missing"});
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].name, "configs");
    EXPECT_GT(first[0].version, 0);
    const auto bundle = Engine::AssetBundle::LoadFromMemory(first[0].bytes).value_or(nullptr);
    ASSERT_TRUE(bundle);
    // Inside the bundle the file is found by its name without the extension.
    EXPECT_EQ(bundle->LoadBytes("a"), "{}");

    // Packing unchanged files again must give the same version, otherwise each start of a server
    // would look like an update.
    EXPECT_EQ(DevServer::PackFolders(dir.path(), {"Configs"})[0].version, first[0].version);
    std::ofstream(dir.path() / "Configs" / "a.json") << R"({"changed":1})";
    // The version must differ after a change, but it need not be higher.
    EXPECT_NE(DevServer::PackFolders(dir.path(), {"Configs"})[0].version, first[0].version);
}

TEST(DevServerStart, BusyPortIsAClearError) {
    DevServer first;
    // The first server has to be running, both to hold the port and to know its number.
    ASSERT_TRUE(first.Start());
    Server::ServerOptions options;
    options.port = first.port();
    DevServer second(options);
    auto started = second.Start();
    // A port in use comes back as an error value from Start, and its text must name the port so
    // that the reader knows which one is taken.
    ASSERT_FALSE(started);
    EXPECT_NE(started.error().find(std::to_string(first.port())), std::string::npos) << started.error();
}

}  // namespace
