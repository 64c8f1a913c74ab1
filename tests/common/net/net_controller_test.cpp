/*
 * Drives the server channel against an HTTP server on loopback and checks what it sends, how it
 * reads answers and what becomes of a message when things go wrong. A test registers a route,
 * builds a channel holding recording credentials, posts, and then runs frames until the expected
 * effect shows. Many tests run some frames more, so that an unwanted second request or callback
 * has time to appear. Relaunch gives a table case a new channel, while the server's list of
 * requests and the fixture's own fields carry over from case to case. The login tests at the end
 * go through the scenes and InitController instead of posting themselves.
 */
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <mutex>

#include "common/net/init_controller.h"
#include "common/util/base64.h"
#include "tests/common/net/net_fixture.h"

namespace NetTest {
namespace {

using Engine::PlayerPrefs;

// Records what the channel writes, in order.
class RecordingCredentials : public Credentials {
public:
    // MakeGameChannel sets this field and mUserId directly, so the starting values leave no entry
    // in writes.
    std::string mToken;
    // No value goes out as JSON null in "uinfo".
    std::optional<std::string> mUserId;
    // One entry per setter call. A token that is cleared and then replaced leaves "token="
    // followed by "token=T1", which the final values alone would not show.
    std::vector<std::string> writes;
    std::string token() const override { return mToken; }
    void SetToken(const std::string& token) override {
        mToken = token;
        writes.push_back("token=" + token);
    }
    std::optional<std::string> userid() const override { return mUserId; }
    void SetUserid(const std::string& userid) override {
        mUserId = userid;
        writes.push_back("userid=" + userid);
    }
};

// The "au" header expected when there is no token. It is compared as a whole string, so key order
// and spacing count; the device id is the one ChannelTest::SetUp sets.
const std::string kDeviceAu = R"({"device_id":"device-42","social_id":0,"social_type":0})";

class NetControllerTest : public ChannelTest {
protected:
    // The credentials are set after the channel wakes but before any frame runs. The world holds
    // the channel, so the returned pointer must not be used after a Relaunch.
    NetController* MakeGameChannel(const std::string& url, std::string token = "",
                                   std::optional<std::string> user = {}) {
        auto* net = MakeChannel<NetController>(url);
        // A new recorder for each channel, so writes made through an earlier channel cannot mix
        // into the next case.
        mCredentials = std::make_shared<RecordingCredentials>();
        mCredentials->mToken = std::move(token);
        mCredentials->mUserId = std::move(user);
        net->SetCredentials(mCredentials);
        return net;
    }
    // The game server's rules: a known token or the device form is let in; login hands out "T1".
    void GameServer(const std::string& path, bool refuseDevice = false) {
        // The flag is captured by value because the handler runs long after this call has
        // returned.
        mServer.Post(path, [refuseDevice](const httplib::Request& req, httplib::Response& res) {
            const std::string au = req.get_header_value("au");
            // "token stale" matches neither form and gets 401. The device form then gets in,
            // unless refuseDevice is set, in which case only "token T1" does.
            if (au == "token T1" || (au == kDeviceAu && !refuseDevice)) {
                res.set_header("need_replace", "1");
                res.set_header("token", "T1");
                res.set_header("userid", "U1");
                res.set_content("welcome", "text/plain");
            } else {
                res.status = 401;
                res.set_content("who are you", "text/plain");
            }
        });
    }
    // The callback holds this fixture. TearDown aborts the open requests before the fixture is
    // destroyed.
    Callback<HttpMessagePtr> Record() {
        return Callback<HttpMessagePtr>([this](HttpMessagePtr m) { mAnswers.push_back(m); });
    }

    // Shared with the channel, so a test can read what the channel changed.
    std::shared_ptr<RecordingCredentials> mCredentials;
    // Relaunch does not empty this list; a looping test that waits for an answer has to clear it
    // first.
    std::vector<HttpMessagePtr> mAnswers;
};

TEST_F(NetControllerTest, LoginHeadersInBothForms) {
    Answer("/game");
    struct Case {
        std::string token;
        std::optional<std::string> user;
        std::string au, uinfo;
    };
    const Case cases[] = {
        {"", std::nullopt, kDeviceAu, R"({"user_id":null})"},
        {"abc", "17", "token abc", R"({"user_id":"17"})"},
        {"", "u\"é", kDeviceAu, R"({"user_id":"u\"\u00E9"})"},
    };
    for (const auto& c : cases) {
        Relaunch();
        auto* net = MakeGameChannel(mServer.Url("/game"), c.token, c.user);
        // The server keeps the requests of earlier cases. The second case starts with one seen and
        // therefore waits for two.
        const size_t before = mServer.seen().size();
        const uint64_t id = net->PostMessage(Bytes("m"), nullptr, false, {}, Priority::HIGH);
        ASSERT_TRUE(WaitForRequests(before + 1));
        const auto seen = mServer.seen().back();
        EXPECT_EQ(seen.Header("au"), c.au);
        EXPECT_EQ(seen.Header("uinfo"), c.uinfo);
        EXPECT_EQ(seen.Header("msgid"), std::to_string(id)) << "the server stores a message once by it";
        // The base headers come first and stay as they are.
        EXPECT_EQ(seen.Header("CacheState"), "0");
        EXPECT_TRUE(seen.Header("dinfo").starts_with("{\"czone\":"));
    }
}

// Credentials change only as a pair. The answer itself still counts as a success in each case,
// whether or not its headers are used.
TEST_F(NetControllerTest, AnswersThatAnnounceCredentialsReplaceThem) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> headers;
        std::vector<std::string> writes;
    };
    // The second row shows that header names match in any letter case. The rows expecting no
    // writes each break one condition: a token or user id is missing, the token is empty, or
    // "need_replace" is absent or something other than "1".
    const Case cases[] = {
        {{{"need_replace", "1"}, {"token", "T2"}, {"userid", "U2"}}, {"token=T2", "userid=U2"}},
        {{{"Need_Replace", "1"}, {"TOKEN", "T2"}, {"UserId", "U2"}}, {"token=T2", "userid=U2"}},
        {{{"need_replace", "1"}, {"userid", "U2"}}, {}},
        {{{"need_replace", "1"}, {"token", "T2"}}, {}},
        {{{"need_replace", "1"}, {"token", ""}, {"userid", "U2"}}, {}},
        {{{"need_replace", "0"}, {"token", "T2"}, {"userid", "U2"}}, {}},
        {{{"need_replace", "true"}, {"token", "T2"}, {"userid", "U2"}}, {}},
        {{{"token", "T2"}, {"userid", "U2"}}, {}},
    };
    int index = 0;
    for (const auto& c : cases) {
        // The eight cases use /game0 to /game7, so each one meets its own handler.
        const std::string path = "/game" + std::to_string(index++);
        mServer.Post(path, [headers = c.headers](const httplib::Request&, httplib::Response& res) {
            for (auto& [n, v] : headers) res.set_header(n, v);
            res.set_content("ok", "text/plain");
        });
        Relaunch();
        // Without this, the answer of the case before would end the wait below at once.
        mAnswers.clear();
        auto* net = MakeGameChannel(mServer.Url(path), "old");
        net->PostMessage(Bytes("m"), Record(), false, {}, Priority::HIGH);
        ASSERT_TRUE(PumpFramesUntil([&] { return !mAnswers.empty(); })) << path;
        EXPECT_EQ(mCredentials->writes, c.writes) << path;
        EXPECT_TRUE(mAnswers[0]->responseOK());
    }
}

// "token stale" draws a 401, the channel empties the token and posts the same body in the device
// form, and that answer brings T1 and U1. The caller sees only the second answer.
TEST_F(NetControllerTest, RefusedRequestIsRepeatedByDeviceAndItsCallbackRunsOnceOnSuccess) {
    GameServer("/game");
    auto* net = MakeGameChannel(mServer.Url("/game"), "stale", "U0");
    net->PostMessage(Bytes("buy"), Record(), false, std::string("note"), Priority::LOW);
    // Waits for both conditions, since the callback having run does not by itself show that no
    // request is open.
    ASSERT_TRUE(PumpFramesUntil([&] { return !mAnswers.empty() && net->pendingCount() == 0; }));
    RunFrames(10);

    const auto seen = mServer.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Header("au"), "token stale");
    EXPECT_EQ(seen[1].Header("au"), kDeviceAu);
    EXPECT_EQ(seen[1].body, "buy");
    ASSERT_EQ(mAnswers.size(), 1u);
    EXPECT_TRUE(mAnswers[0]->responseOK());
    // The first post took id 1. User data and priority must be carried over to the repeat by the
    // channel, as the caller posts only once.
    EXPECT_EQ(mAnswers[0]->msgId, 2u);  // the repeat took a new id
    EXPECT_EQ(std::any_cast<std::string>(mAnswers[0]->userData), "note");
    EXPECT_EQ(mAnswers[0]->priority, Priority::LOW);
    // The empty token comes first: it is what turns the repeat into a device login. The new pair
    // is written when the repeat is answered.
    EXPECT_EQ(mCredentials->writes, (std::vector<std::string>{"token=", "token=T1", "userid=U1"}));
}

// The device form is the last resort, so a 401 to it must end the attempts. Otherwise the channel
// would post the same message again and again.
TEST_F(NetControllerTest, ServerThatRefusesTheDeviceTooIsNotAskedForEver) {
    GameServer("/game", /*refuseDevice=*/true);
    for (const char* token : {"stale", ""}) {
        Relaunch();
        // The first pass leaves "not sent again" in the log, which would end the second pass's
        // wait before its request was answered.
        mLog.Clear();
        const size_t before = mServer.seen().size();
        auto* net = MakeGameChannel(mServer.Url("/game"), token);
        std::vector<HttpMessagePtr> failures;
        // Record() is the success callback and must stay unused here; the last argument is the one
        // called on failure.
        net->PostMessage(Bytes("m"), Record(), false, {}, Priority::HIGH,
                         Callback<HttpMessagePtr>([&](HttpMessagePtr m) { failures.push_back(m); }));
        ASSERT_TRUE(PumpFramesUntil([&] { return mLog.Contains("not sent again"); }));
        RunFrames(30);
        const auto seen = mServer.seen();
        // "stale" costs two requests, one by token and one by device. The empty token starts with
        // the device form and costs one.
        EXPECT_EQ(seen.size() - before, *token ? 2u : 1u);
        EXPECT_EQ(seen.back().Header("au"), kDeviceAu);
        EXPECT_TRUE(mAnswers.empty());
        ASSERT_EQ(failures.size(), 1u);  // the caller hears of the failure once
        EXPECT_EQ(failures[0]->response->responseCode(), 401);
        EXPECT_EQ(mCredentials->token(), "");
        EXPECT_EQ(mLog.Contains("stale"), false);  // the token never reaches the log
    }
    // A cached one is kept for later, and the re-send step waits before it asks again.
    Relaunch();
    auto* net = MakeGameChannel(mServer.Url("/game"));
    // The third argument asks for caching, which is what sets this message apart from the ones in
    // the loop.
    net->PostMessage(Bytes("kept"), Record(), true, {}, Priority::HIGH);
    ASSERT_TRUE(PumpFramesUntil([&] { return mLog.Contains("kept cached and sent later"); }));
    EXPECT_EQ(net->highKeys().size(), 1u);
    EXPECT_GT(net->retryDelay(), 0);
    EXPECT_TRUE(mAnswers.empty());
}

// True when nothing listens on the port (so a connection there fails).
bool PortIsClosed(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Tells the state at this moment only; another process may open the port afterwards.
    const bool refused = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0;
    ::close(fd);
    return refused;
}

// The number 40123 contains "401", so a channel that searched the error text for the status would
// take a failed connection for a refused login, empty the token "kept" and post again.
TEST_F(NetControllerTest, TransportErrorMentioningFourOhOneIsNoRefusal) {
    // The port is fixed because its digits must contain 401, so the test is skipped when the port
    // is in use instead of picking another.
    if (!PortIsClosed(40123)) GTEST_SKIP() << "something listens on port 40123";
    // A plain request first proves that the error text does contain the digits; without that the
    // checks below would pass for no reason.
    auto probe = Engine::WebRequest::Post("http://127.0.0.1:40123/game", std::string_view("m"));
    probe->Send();
    ASSERT_TRUE(PumpFramesUntil([&] { return probe->isDone(); }));
    ASSERT_NE(probe->error().value_or("").find("401"), std::string::npos);  // the trap: "port 40123"

    auto* net = MakeGameChannel("http://127.0.0.1:40123/game", "kept");
    net->PostMessage(Bytes("m"), Record(), false, {}, Priority::HIGH);
    ASSERT_TRUE(PumpFramesUntil([&] { return net->pendingCount() == 0; }));
    RunFrames(10);
    EXPECT_EQ(mCredentials->token(), "kept");
    EXPECT_TRUE(mAnswers.empty());
    EXPECT_EQ(net->pendingCount(), 0u);  // not posted again
}

// What decides is whether an answer arrived: a 500 removes the message from the cache, a failed
// connection leaves it there.
TEST_F(NetControllerTest, CachedMessageLeavesWithItsAnswerButNotWithSilence) {
    Answer("/fail", 500);
    GameServer("/game");
    auto* net = MakeGameChannel(mServer.Url("/fail"), "T1");
    net->PostMessage(Bytes("to 500"), Record(), true, {}, Priority::LOW);
    ASSERT_TRUE(PumpFramesUntil([&] { return net->pendingCount() == 0; }));
    // Time for the re-send step to send the message again, had it stayed cached.
    RunFrames(30);
    EXPECT_TRUE(net->lowKeys().empty());  // answered, though badly: gone, not sent again
    EXPECT_EQ(mServer.seen().size(), 1u);
    EXPECT_TRUE(mAnswers.empty());

    // The URL is changed on the running channel, so the next send must use the new value.
    net->URL = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/game";
    net->PostMessage(Bytes("to nobody"), Record(), true, {}, Priority::LOW);
    ASSERT_TRUE(PumpFramesUntil([&] { return net->retryDelay() > 0; }));
    // The message to /fail took id 1, so this one is 2, stored under "low2" with its body in
    // Base64.
    EXPECT_EQ(net->lowKeys(), std::vector<std::string>{"2"});  // no answer came: kept
    EXPECT_EQ(StoredMessages().at("low2"), Common::Util::Base64Encode("to nobody"));

    net->URL = mServer.Url("/game");  // the server is back
    // The message goes out only after the current pause has run down, so this wait gets a larger
    // limit.
    ASSERT_TRUE(PumpFramesUntil([&] { return net->lowKeys().empty(); }, 30));
    EXPECT_EQ(mServer.seen().back().body, "to nobody");
    // A message sent again from the cache carries "2"; the uncached posts in the header test carry
    // "0".
    EXPECT_EQ(mServer.seen().back().Header("CacheState"), "2");
}

// A balancer with no free backend, or a server whose database is down, answers 502, 503 or 504:
// nothing was stored, so the message stays cached and goes again after a pause; any other answer
// lets it go. The server here keeps what it acknowledged by "msgid", as the game server does.
TEST_F(NetControllerTest, CachedMessageAnsweredBusyStaysAndIsStoredOnceWhenTheServerIsBack) {
    struct Case {
        int status;
        bool kept;
    };
    const Case cases[] = {{502, true}, {503, true}, {504, true}, {500, false}, {400, false}, {404, false}};
    for (const Case& c : cases) {
        const std::string path = "/busy" + std::to_string(c.status);
        // The handler runs on a server thread and keeps copies of these pointers, so the counter,
        // the map and its mutex live as long as either side needs them.
        auto refusals = std::make_shared<std::atomic<int>>(0);
        auto stored = std::make_shared<std::map<std::string, std::string>>();  // msgid -> body
        auto storedMutex = std::make_shared<std::mutex>();
        // Although c is a loop reference, the [=] capture copies the Case itself into the handler.
        mServer.Post(path, [=](const httplib::Request& req, httplib::Response& res) {
            // fetch_add returns the value before adding: requests one to three see 0, 1 and 2 and
            // are refused, the fourth sees 3 and is stored.
            if (refusals->fetch_add(1) < 3) {
                res.status = c.status;
                // The pauses expected below are the same for 503 as for 502 and 504, with or
                // without this header.
                if (c.status == 503) res.set_header("Retry-After", "1");
                res.set_content("not now", "text/plain");
                return;
            }
            std::lock_guard lock(*storedMutex);
            // emplace keeps the first body for an id, so the same message arriving twice is stored
            // once.
            stored->emplace(req.get_header_value("msgid"), req.body);
            res.set_content("stored", "text/plain");
        });
        Relaunch();
        mAnswers.clear();
        auto* net = MakeGameChannel(mServer.Url(path), "T1");
        std::vector<double> pauses;
        const uint64_t id = net->PostMessage(Bytes("progress"), Record(), true, {}, Priority::HIGH);
        ASSERT_TRUE(PumpFramesUntil([&] {
            // Notes a pause when its value changes and passes over zero. The many frames within
            // one pause add a single entry, which gives 1, 2, 4.
            if (net->retryDelay() > 0 && (pauses.empty() || pauses.back() != net->retryDelay()))
                pauses.push_back(net->retryDelay());
            // Nothing is pending during a pause either, so a kept message must also have left the
            // cache; else the wait would end in the first pause.
            return net->pendingCount() == 0 && (!c.kept || net->highKeys().empty());
        })) << c.status;
        RunFrames(150);  // more than the longest pause seen: nothing further goes out
        std::vector<LoopbackServer::Seen> seen;
        // The server also remembers the requests of the earlier cases, hence the filter by path.
        for (auto& s : mServer.seen())
            if (s.path == path) seen.push_back(s);
        EXPECT_TRUE(net->highKeys().empty()) << c.status;
        EXPECT_EQ(StoredMessages().count("high" + std::to_string(id)), 0u) << c.status;
        EXPECT_TRUE(mAnswers.empty()) << c.status;  // the re-sends carry no callback
        if (c.kept) {
            ASSERT_EQ(seen.size(), 4u) << c.status;  // three refusals, then the one that was stored
            EXPECT_EQ(pauses, (std::vector<double>{1, 2, 4})) << c.status;
            EXPECT_EQ(net->retryDelay(), 0) << c.status;
            // A re-send keeps its id, which lets the server recognise the message. The uncached
            // repeat after a 401 takes a new one.
            for (const auto& s : seen) EXPECT_EQ(s.Header("msgid"), std::to_string(id)) << c.status;
            EXPECT_EQ(seen[1].Header("CacheState"), "2") << c.status;
            std::lock_guard lock(*storedMutex);
            EXPECT_EQ(*stored, (std::map<std::string, std::string>{{std::to_string(id), "progress"}})) << c.status;
        } else {
            EXPECT_EQ(seen.size(), 1u) << c.status;
            EXPECT_TRUE(pauses.empty()) << c.status;
        }
    }
}

TEST_F(NetControllerTest, RefusedReSendStaysCachedUntilItsRepeatIsAnswered) {
    {
        // Lays down what an earlier run would have left: message 4 in the store and, below, its
        // number in the list of high keys. Both must be in place before the channel is built, and
        // the inner scope closes this store first.
        Common::Base::EncryptedData store("NET_WORK", false);
        store.Init();
        store.SetString("high4", Common::Util::Base64Encode("old"));
        store.SetULong("key_msg_id", 4);
    }
    PlayerPrefs::SetString("key_high_keys", "4-");
    GameServer("/game");
    auto* net = MakeGameChannel(mServer.Url("/game"), "stale");
    // Nothing is posted here; the channel finds message 4 by itself. The first request is refused
    // for its stale token, the second is the device repeat.
    ASSERT_TRUE(PumpFramesUntil([&] { return mServer.seen().size() == 2 && net->pendingCount() == 0; }));
    RunFrames(10);
    const auto seen = mServer.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Header("CacheState"), "2");
    // The repeat is still marked as coming from the cache, and its answer is what removes the
    // message.
    EXPECT_EQ(seen[1].Header("CacheState"), "2");
    EXPECT_EQ(seen[1].Header("au"), kDeviceAu);
    EXPECT_EQ(seen[1].body, "old");
    EXPECT_TRUE(net->highKeys().empty());
    EXPECT_EQ(StoredMessages().count("high4"), 0u);
}

// Loading StartScene builds the channel and an InitController, which sends the login; a successful
// answer leads to MainScene.
class LoginTest : public NetControllerTest {
protected:
    void SetUp() override {
        NetControllerTest::SetUp();
        Engine::SceneManager::Register("MainScene", [this] { ++mMainLoads; });
        Engine::SceneManager::Register("StartScene", [this] {
            // The URL and token are read when the scene loads, so a test sets both before
            // LoadSceneNow. The channel is built first, so it exists when InitController is added.
            MakeGameChannel(mUrl, mToken);
            Engine::GameObject::Create("Init")->AddComponent<InitController>();
        });
    }
    std::string mUrl;
    std::string mToken;
    // Not reset by Relaunch, so a load in any pass of a loop stays visible.
    int mMainLoads = 0;
};

TEST_F(LoginTest, RefusedLoginIsRepeatedAndOpensTheMainSceneOnce) {
    GameServer("/game");
    mUrl = mServer.Url("/game");
    mToken = "expired";
    Engine::SceneManager::LoadSceneNow("StartScene");
    ASSERT_TRUE(PumpFramesUntil([&] { return mMainLoads > 0; }));
    // A second load, caused by handling both the refusal and the repeat, would show up in these
    // frames.
    RunFrames(30);
    EXPECT_EQ(mMainLoads, 1);
    EXPECT_EQ(Engine::SceneManager::activeSceneName(), "MainScene");
    const auto seen = mServer.seen();
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& s : seen) {
        EXPECT_EQ(s.body, R"({"cmd":"login"})");
        EXPECT_EQ(s.Header("CacheState"), "0");
    }
    EXPECT_TRUE(mLog.Contains("welcome"));  // the answer's body goes to the log
    EXPECT_FALSE(mLog.Contains("T1"));      // the token it carried does not
    EXPECT_EQ(mCredentials->token(), "T1");
    EXPECT_NE(Engine::World::Get().Find("NetWork"), nullptr);  // the channel survives the switch
}

TEST_F(LoginTest, FailedLoginLeavesTheStartSceneQuietly) {
    mServer.Post("/garbage", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("\x01\x02 not json", "application/json");
    });
    mServer.Post("/slow", [](const httplib::Request&, httplib::Response& res) {
        // Sleeps 800 ms against the 0.3 s timeout set below, so the client gives up first.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        res.set_content("late", "text/plain");
    });
    mServer.Post("/truncated", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("need_replace", "1");
        res.set_header("token", "T9");
        res.set_header("userid", "U9");
        // Announces 100 bytes, sends 11 and breaks off. The credential headers have arrived by
        // then, so this case shows that they count only when the whole answer does.
        res.set_content_provider(100, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
            sink.write("only a part", 11);
            return false;
        });
    });
    // Shortens the wait for /slow; ChannelTest::SetUp puts 5 back for the next test.
    Engine::WebRequest::SetDefaultTimeout(0.3);
    const std::string urls[] = {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/game", mServer.Url("/garbage"),
                                mServer.Url("/slow"), mServer.Url("/truncated")};
    for (const std::string& url : urls) {
        Relaunch();
        mUrl = url;
        mToken = "kept";
        Engine::SceneManager::LoadSceneNow("StartScene");
        ASSERT_TRUE(PumpFramesUntil([&] { return HttpNetwork::GetInstance()->pendingCount() == 0; }));
        RunFrames(30);
        EXPECT_EQ(mMainLoads, 0) << url;
        EXPECT_EQ(Engine::SceneManager::activeSceneName(), "StartScene");
        EXPECT_EQ(mCredentials->token(), "kept") << url;  // a broken answer changes no credentials
    }
}

}  // namespace
}  // namespace NetTest
