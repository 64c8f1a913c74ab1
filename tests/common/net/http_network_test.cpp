/*
 * Runs the HTTP channel against a local server and checks that cached messages survive failures
 * and restarts. A cached message lives in two places: its Base64 body in the NET_WORK store under
 * its priority and id, and its id in a dash-separated list in PlayerPrefs. Both are written before
 * the message leaves and removed once it is answered successfully. Tests seed or post messages,
 * run frames until a condition holds, then compare what the server saw with what is still stored.
 * Relaunch plays the part of a restart on the same data, and a closed port that of an unreachable
 * server.
 */
#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>

#include "common/util/base64.h"
#include "tests/common/net/net_fixture.h"

namespace NetTest {
namespace {

using Engine::PlayerPrefs;

// Sets an environment variable for its lifetime (time zone, locale).
class ScopedEnv {
public:
    // The old value is copied before setenv, because the pointer from getenv may no longer be
    // valid afterwards. The C library keeps its own idea of the time zone, so tzset must follow
    // each change of TZ.
    ScopedEnv(const char* name, const char* value) : mName(name) {
        if (const char* old = std::getenv(name)) mOld = old;
        setenv(name, value, 1);
        tzset();
    }
    // A variable that did not exist before is removed again, not left behind as an empty one,
    // since the two can mean different things to the library.
    ~ScopedEnv() {
        if (mOld)
            setenv(mName, mOld->c_str(), 1);
        else
            unsetenv(mName);
        tzset();
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass literals.
    const char* mName;
    // Empty when the variable was not set at all.
    std::optional<std::string> mOld;
};

class HttpNetworkTest : public ChannelTest {
protected:
    // Puts messages into the cache as an earlier run would have left them.
    void SeedCache(const std::vector<std::pair<std::string, std::string>>& entries, const std::string& low,
                   const std::string& high, uint64_t lastId) {
        // Must run before the channel is made, which reads this state as it starts. Entry keys
        // carry the priority and the id, such as low3, while the lists hold bare ids, each
        // followed by a dash.
        Common::Base::EncryptedData store("NET_WORK", false);
        store.Init();
        for (auto& [key, body] : entries) store.SetString(key, Common::Util::Base64Encode(body));
        store.SetULong("key_msg_id", lastId);
        PlayerPrefs::SetString("key_low_keys", low);
        PlayerPrefs::SetString("key_high_keys", high);
    }
    // Number of requests inside the server's handler at this moment; atomic because handlers run
    // on the server's threads.
    std::atomic<int> mInside{0};
};

TEST_F(HttpNetworkTest, FirstRunMakesAnInstallIdAndStartsIdsAtOne) {
    Answer("/game");
    auto* net = MakeChannel<HttpNetwork>(mServer.Url("/game"));
    EXPECT_TRUE(std::regex_match(net->installId(), std::regex("[0-9a-f]{32}")));
    // Reading the file again discards anything held only in memory, so this proves the id was
    // really saved.
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetString("install_id"), net->installId());  // saved at once
    RunFrames(5);
    EXPECT_TRUE(mServer.seen().empty());  // nothing to re-send

    EXPECT_EQ(net->GetNextMsgID(), 1u);
    EXPECT_EQ(net->GetNextMsgID(), 2u);
    const std::string install = net->installId();
    // Ids 1 and 2 were handed out without a message being sent, yet the next run goes on at 3: the
    // counter is stored when an id is taken, not when it is used.
    Relaunch();
    net = MakeChannel<HttpNetwork>(mServer.Url("/game"));
    EXPECT_EQ(net->installId(), install);
    EXPECT_EQ(net->GetNextMsgID(), 3u);  // ids never repeat across runs
}

// With the counter unusable, the next id must come from the cached lists: 9 is the highest in
// 5-9-, so the new message gets 10. Starting again at 1 would sooner or later overwrite the body
// of a message still waiting.
TEST_F(HttpNetworkTest, LostCounterNeverReusesACachedId) {
    const std::string damaged[] = {"", "not a number"};
    for (const auto& counter : damaged) {
        Relaunch();
        {
            Common::Base::EncryptedData store("NET_WORK", false);
            store.Init();
            store.Clear();
            store.SetString("low9", Common::Util::Base64Encode("nine"));
            store.SetString("key_msg_id", counter);
        }
        PlayerPrefs::SetString("key_low_keys", "5-9-");
        PlayerPrefs::SetString("key_high_keys", "");
        // Nothing listens on this port, so the new message cannot be answered and stays in the
        // list to be checked.
        auto* net = MakeChannel<HttpNetwork>("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/game");
        net->PostMessage(Bytes("new"), nullptr, true, {}, Priority::LOW);
        EXPECT_EQ(net->lowKeys(), (std::vector<std::string>{"5", "9", "10"})) << counter;
        EXPECT_EQ(StoredMessages().at("low9"), Common::Util::Base64Encode("nine"));  // the old body is kept
    }
}

// The text is split at the dashes. Empty pieces are skipped silently, so -5-- gives just 5, while
// a piece with anything but digits is dropped with an error. Ids stay text, which is why 007 keeps
// its zeros.
TEST_F(HttpNetworkTest, KeyListsReadBackFromTheirText) {
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"12-15-", {"12", "15"}}, {"", {}},
        {"-5--", {"5"}},          {"7-x-9-", {"7", "9"}},  // a piece that is no id is dropped
        {"3-+4- 5-", {"3"}},      {"007-8-", {"007", "8"}},
    };
    for (const auto& [text, expected] : cases) {
        Relaunch();
        mLog.Clear();
        PlayerPrefs::SetString("key_low_keys", text);
        PlayerPrefs::SetString("key_high_keys", text);
        auto* net = MakeChannel<HttpNetwork>("");
        EXPECT_EQ(net->lowKeys(), expected) << text;
        EXPECT_EQ(net->highKeys(), expected) << text;
        // Only the cases with a letter, a plus or a space hold a bad piece; stray dashes alone
        // must not be reported.
        const bool bad = text.find_first_of("x+ ") != std::string::npos;
        EXPECT_EQ(!mLog.errors().empty(), bad) << text;
        if (bad) {
            // Reported once: the cleaned list is what the next start reads.
            mLog.Clear();
            Relaunch();
            MakeChannel<HttpNetwork>("");
            EXPECT_TRUE(mLog.errors().empty()) << text;
        }
    }
}

TEST_F(HttpNetworkTest, CachedMessageIsOnDiskBeforeItLeavesAndGoneAfterItsAnswer) {
    AnswerWhenReleased("/game");
    auto* net = MakeChannel<HttpNetwork>(mServer.Url("/game"));
    // Uses up ids 1 to 6, so that the message below gets 7.
    for (int i = 0; i < 6; ++i) net->GetNextMsgID();
    net->PostMessage(Bytes("body \x01\xFF"), nullptr, true, {}, Priority::HIGH);  // id 7, no callback

    // No frame has run since the post, so list and body must have been written inside PostMessage
    // itself. A kill right after the call would then lose nothing.
    EXPECT_EQ(PlayerPrefs::GetString("key_high_keys"), "7-");
    EXPECT_EQ(StoredMessages().at("high7"), "Ym9keSAB/w==");  // Base64 of the body
    EXPECT_EQ(net->pendingCount(), 1u);

    ASSERT_TRUE(WaitForRequests(1));
    EXPECT_EQ(mServer.seen()[0].body, "body \x01\xFF");
    mRelease = true;
    ASSERT_TRUE(PumpFramesUntil([&] { return net->pendingCount() == 0; }));
    EXPECT_EQ(PlayerPrefs::GetString("key_high_keys"), "");
    EXPECT_EQ(StoredMessages().count("high7"), 0u);
    // The counter stays when the message goes; otherwise its id could be given out again.
    EXPECT_EQ(StoredMessages().at("key_msg_id"), "7");
}

// CacheState is 0 for a message that is not cached and 1 for the first send of a cached one;
// re-sends in the other tests carry 2.
TEST_F(HttpNetworkTest, HeadersDescribeTheDeviceAndTheCacheState) {
    Answer("/game");
    auto* net = MakeChannel<HttpNetwork>(mServer.Url("/game"));
    net->SetClientInfoSource([] { return ClientInfo{99, "1.4.12"}; });
    Engine::Application::SetSystemLanguage(Engine::SystemLanguage::ChineseSimplified);
    // The sign in TZ is reversed: CST-8 lies eight hours east of UTC, which the header gives as 8.
    // The country CN comes from the locale set below.
    ScopedEnv zone("TZ", "CST-8");
    ScopedEnv locale("LC_ALL", "zh_CN.UTF-8");

    net->PostMessage(Bytes("a"), nullptr, false, {}, Priority::LOW);
    net->PostMessage(Bytes("b"), nullptr, true, {}, Priority::LOW);
    ASSERT_TRUE(WaitForRequests(2));
    ASSERT_TRUE(PumpFramesUntil([&] { return net->pendingCount() == 0; }));
    // The two messages may arrive in either order, so the body decides which cache state to
    // expect.
    for (const auto& seen : mServer.seen()) {
        EXPECT_EQ(seen.Header("Content-Type"), "application/octect-stream");
        EXPECT_EQ(seen.Header("CacheState"), seen.body == "a" ? "0" : "1");
        // Compared as text and not as parsed JSON, so the order of the fields and the unquoted
        // channel number count as well.
        const std::string expected = "{\"czone\":\"8\",\"device_type\":\"" + DeviceTypeName() +
                                     "\",\"device_model\":\"Pixel 7\",\"device_name\":\"" +
                                     Engine::SystemInfo::deviceName() +
                                     "\",\"lang\":\"ChineseSimplified\",\"channel\":99,\"version\":\"1.4.12\","
                                     "\"country\":\"CN\",\"install_id\":\"" +
                                     net->installId() + "\",\"device_id\":\"device-42\"}";
        EXPECT_EQ(seen.Header("dinfo"), expected);
    }
}

// TZ counts hours west of UTC, so IST-5:30 is +5:30. The half hour is cut toward zero on both
// sides: NST3:30 is -3:30 and gives -3, where rounding down would give -4.
TEST_F(HttpNetworkTest, TimeZoneGivesWholeHoursTowardZero) {
    const std::pair<const char*, int> cases[] = {
        {"UTC0", 0}, {"CST-8", 8}, {"EST5", -5}, {"IST-5:30", 5}, {"NST3:30", -3}, {"XYZ-13:45", 13},
    };
    for (auto [name, hours] : cases) {
        ScopedEnv zone("TZ", name);
        EXPECT_EQ(UtcOffsetWholeHours(), hours) << name;
    }
}

TEST_F(HttpNetworkTest, ReSendsHighBeforeLowOneAtATimeOldestFirst) {
    // The high list names 6 before 5, and H6 is indeed sent first: the age of an entry is its
    // place in the list, not the size of its id.
    SeedCache({{"low3", "L3"}, {"low4", "L4"}, {"high5", "H5"}, {"high6", "H6"}}, "3-4-", "6-5-", 6);
    mServer.Post("/game", [this](const httplib::Request& req, httplib::Response& res) {
        // Each re-send is alone on the wire: the server sees them strictly one after the other.
        EXPECT_EQ(mInside.fetch_add(1), 0);
        // Holding each request for a while gives a second one, if it were sent too early, time to
        // arrive and trip the check above.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        mInside.fetch_sub(1);
        res.set_content("ok " + req.body, "text/plain");
    });
    auto* net = MakeChannel<HttpNetwork>(mServer.Url("/game"));
    ASSERT_TRUE(PumpFramesUntil([&] { return net->lowKeys().empty() && net->pendingCount() == 0; }));
    EXPECT_EQ(Bodies(), (std::vector<std::string>{"H6", "H5", "L3", "L4"}));
    for (const auto& seen : mServer.seen()) EXPECT_EQ(seen.Header("CacheState"), "2");
    EXPECT_EQ(PlayerPrefs::GetString("key_low_keys"), "");
    EXPECT_EQ(PlayerPrefs::GetString("key_high_keys"), "");
    // More frames after the cache is empty would show an entry sent twice.
    RunFrames(10);
    EXPECT_EQ(mServer.seen().size(), 4u);  // each exactly once
    EXPECT_EQ(net->GetNextMsgID(), 7u);    // re-sends take no new id
}

// The id must be used exactly as listed. Turned into a number, 007 would become 7, the body under
// high007 would not be found, and its entry would never leave the store.
TEST_F(HttpNetworkTest, EntryWithLeadingZerosIsSentOnceAndLeaves) {
    SeedCache({{"high007", "seven"}}, "", "007-", 7);
    Answer("/game");
    auto* net = MakeChannel<HttpNetwork>(mServer.Url("/game"));
    ASSERT_TRUE(PumpFramesUntil([&] { return net->highKeys().empty() && net->pendingCount() == 0; }));
    RunFrames(20);
    EXPECT_EQ(Bodies(), std::vector<std::string>{"seven"});
    EXPECT_EQ(StoredMessages().count("high007"), 0u);
}

TEST_F(HttpNetworkTest, EachAnswerRemovesOnlyItsOwnEntryAndAListedIdWithoutBodyIsDropped) {
    // "007" and "7" are two messages of a store an older build left; "5" lost its body in a kill.
    SeedCache({{"high007", "seven"}, {"high7", "another seven"}}, "", "5-007-7-", 7);
    Answer("/game");
    auto* net = MakeChannel<NetController>(mServer.Url("/game"));
    // Entry 5 is dropped without a request, since it has no body to send, and must not block the
    // two behind it. The answer for 007 may remove only that entry, or the body of 7 would be lost
    // unsent.
    ASSERT_TRUE(PumpFramesUntil([&] { return net->highKeys().empty() && net->pendingCount() == 0; }));
    RunFrames(20);
    EXPECT_EQ(Bodies(), (std::vector<std::string>{"seven", "another seven"}));
    ASSERT_EQ(mLog.errors().size(), 1u);
    EXPECT_NE(mLog.errors()[0].find("cached message 5 unreadable, dropped: its body is missing"), std::string::npos)
        << mLog.errors()[0];
    EXPECT_TRUE(StoredMessages().count("high007") + StoredMessages().count("high7") == 0);
}

// A message that is not cached also holds back the re-sends, although its own outcome has nothing
// to do with the cache.
TEST_F(HttpNetworkTest, NoReSendWhileAnyMessageIsInFlight) {
    AnswerWhenReleased("/game");
    SeedCache({{"high3", "old"}}, "", "3-", 3);
    auto* net = MakeChannel<HttpNetwork>(mServer.Url("/game"));
    // Posted before any frame has run; otherwise the channel could start on the old entry first.
    net->PostMessage(Bytes("fresh"), nullptr, false, {}, Priority::LOW);  // before the first frame
    ASSERT_TRUE(WaitForRequests(1));
    // The answer is held back during these frames, so a re-send that ignored the pending message
    // would reach the server now.
    RunFrames(30);
    EXPECT_EQ(Bodies(), std::vector<std::string>{"fresh"});
    mRelease = true;
    ASSERT_TRUE(PumpFramesUntil([&] { return net->highKeys().empty() && net->pendingCount() == 0; }));
    EXPECT_EQ(Bodies(), (std::vector<std::string>{"fresh", "old"}));
}

TEST_F(HttpNetworkTest, MessageInFlightWhenTheGameStopsIsReSentOnceAtTheNextStart) {
    AnswerWhenReleased("/slow");
    Answer("/game");
    auto* net = MakeChannel<HttpNetwork>(mServer.Url("/slow"));
    bool called = false;
    net->PostMessage(Bytes("purchase"), Callback<HttpMessagePtr>([&](HttpMessagePtr) { called = true; }), true, {},
                     Priority::LOW);
    // The message has to be on the wire before the restart, or this would test only a message that
    // never left.
    ASSERT_TRUE(WaitForRequests(1));
    Relaunch();  // the answer never arrives

    net = MakeChannel<HttpNetwork>(mServer.Url("/game"));
    EXPECT_EQ(net->lowKeys(), std::vector<std::string>{"1"});
    ASSERT_TRUE(PumpFramesUntil([&] { return net->lowKeys().empty() && net->pendingCount() == 0; }));
    RunFrames(10);
    const auto seen = mServer.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].path, "/game");
    EXPECT_EQ(seen[1].body, "purchase");
    EXPECT_EQ(seen[1].Header("CacheState"), "2");
    EXPECT_FALSE(called);  // the callback died with the first run
    EXPECT_EQ(StoredMessages().count("low1"), 0u);
}

// An error answer is still an answer for the caller, whose callback runs once with the failure,
// but it does not clear the cache. Only the successful re-send removes the entry.
TEST_F(HttpNetworkTest, FailedCachedMessageStaysAndIsSentAgain) {
    std::atomic<int> calls{0};
    mServer.Post("/game", [&](const httplib::Request&, httplib::Response& res) {
        // fetch_add returns the count before the call, so just the first request gets 500.
        res.status = calls.fetch_add(1) == 0 ? 500 : 200;
        res.set_content("x", "text/plain");
    });
    auto* net = MakeChannel<HttpNetwork>(mServer.Url("/game"));
    std::vector<std::string> outcomes;
    net->PostMessage(Bytes("m"), Callback<HttpMessagePtr>([&](HttpMessagePtr msg) {
                         outcomes.push_back(msg->responseOK() ? "ok" : *msg->response->error());
                     }),
                     true, {}, Priority::HIGH);
    ASSERT_TRUE(PumpFramesUntil([&] { return mServer.seen().size() == 2 && net->pendingCount() == 0; }));
    EXPECT_EQ(outcomes, std::vector<std::string>{"HTTP/1.1 500 Internal Server Error"});  // the re-send has no callback
    EXPECT_EQ(mServer.seen()[1].Header("CacheState"), "2");
    EXPECT_TRUE(net->highKeys().empty());
}

// The pause doubles after each failure from one second and is capped: 32 would become 64 and is
// held at 60.
TEST_F(HttpNetworkTest, UnreachableServerIsRetriedWithAGrowingPause) {
    auto* net = MakeChannel<HttpNetwork>("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/game");
    net->PostMessage(Bytes("m"), nullptr, true, {}, Priority::HIGH);
    // Each frame now moves the clock by a quarter second, so minutes of waiting pass in few
    // frames.
    Engine::Clock::SetStep(0.25);
    std::vector<double> delays;
    double last = 0;
    ASSERT_TRUE(PumpFramesUntil(
        [&] {
            // Keeps a delay only when it differs from the last one seen, as the same value stands
            // for many frames between two attempts.
            if (net->retryDelay() != last) delays.push_back(last = net->retryDelay());
            return delays.size() >= 7;
        },
        60));
    EXPECT_EQ(delays, (std::vector<double>{1, 2, 4, 8, 16, 32, 60}));
    RunFrames(600, 0.25);  // two and a half minutes more: the pause stays at its longest
    EXPECT_EQ(net->retryDelay(), 60);
    EXPECT_EQ(net->highKeys(), std::vector<std::string>{"1"});  // still cached

    // The server comes back: the message goes out and the pause is over.
    Answer("/game");
    // The running channel takes the new address for its next attempt; the cached message is not
    // tied to the address it was first posted to.
    net->URL = mServer.Url("/game");
    ASSERT_TRUE(PumpFramesUntil([&] { return net->highKeys().empty(); }, 120));
    // Success clears the pause completely, so a later failure starts again at one second.
    EXPECT_EQ(net->retryDelay(), 0);
}

class SmallCapNetwork : public HttpNetwork {
public:
    // Lowers the limit so that four messages are enough to exceed it.
    SmallCapNetwork() { mSavedMaxSize = 3; }
};

// A HIGH insert into a full cache removes one LOW entry, the oldest, and no more. With a limit of
// 3 and four LOW messages, h5 pushes out 1 and leaves four entries; h6 pushes out 2 and leaves
// four again. The cache can therefore stay above its limit.
TEST_F(HttpNetworkTest, FullCacheDropsTheOldestLowOnlyForAHighInsert) {
    auto* net = MakeChannel<SmallCapNetwork>("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/game");
    net->PostMessage(Bytes("l1"), nullptr, true, {}, Priority::LOW);
    net->PostMessage(Bytes("l2"), nullptr, true, {}, Priority::LOW);
    net->PostMessage(Bytes("l3"), nullptr, true, {}, Priority::LOW);
    net->PostMessage(Bytes("l4"), nullptr, true, {}, Priority::LOW);  // a LOW insert evicts nothing
    EXPECT_EQ(net->lowKeys(), (std::vector<std::string>{"1", "2", "3", "4"}));
    net->PostMessage(Bytes("h5"), nullptr, true, {}, Priority::HIGH);
    EXPECT_EQ(net->lowKeys(), (std::vector<std::string>{"2", "3", "4"}));
    EXPECT_EQ(net->highKeys(), std::vector<std::string>{"5"});
    // The body must go together with its id, or the store would keep text that no list refers to.
    EXPECT_EQ(StoredMessages().count("low1"), 0u);
    EXPECT_EQ(StoredMessages().count("low2"), 1u);
    net->PostMessage(Bytes("h6"), nullptr, true, {}, Priority::HIGH);
    EXPECT_EQ(net->lowKeys(), (std::vector<std::string>{"3", "4"}));
    EXPECT_EQ(PlayerPrefs::GetString("key_low_keys"), "3-4-");
    EXPECT_EQ(PlayerPrefs::GetString("key_high_keys"), "5-6-");
}

// No priority is passed, and the message lands in the high list. The ordered JSON type keeps cmd
// before name, and the letter outside ASCII is sent as an escape with uppercase hex digits, where
// the library's own ASCII output would use lowercase.
TEST_F(HttpNetworkTest, JsonMessagesGoHighAsCompactAscii) {
    AnswerWhenReleased("/game");
    auto* net = MakeChannel<HttpNetwork>(mServer.Url("/game"));
    nlohmann::ordered_json msg;
    msg["cmd"] = "save";
    msg["name"] = "Zoë";
    net->PostJsonMessage(msg, nullptr, true, {});
    EXPECT_EQ(net->highKeys(), std::vector<std::string>{"1"});
    ASSERT_TRUE(WaitForRequests(1));
    EXPECT_EQ(mServer.seen()[0].body, R"({"cmd":"save","name":"Zo\u00EB"})");
}

// The first removal is real. The second one and the unknown id 99 find no entry and must write
// neither the list nor the store, which the sentinel text and the file time would reveal.
TEST_F(HttpNetworkTest, RemovingAMessageNoLongerCachedDoesNothing) {
    auto* net = MakeChannel<HttpNetwork>("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/game");
    net->PostMessage(Bytes("x"), nullptr, true, {}, Priority::LOW);
    net->RemoveCacheMsg(1, Priority::LOW);
    const auto fileTime = std::filesystem::last_write_time(dataDir() / "NET_WORK.txt");
    const auto file = StoredMessages();
    PlayerPrefs::SetString("key_low_keys", "sentinel");  // a save of the list would overwrite it
    net->RemoveCacheMsg(1, Priority::LOW);
    net->RemoveCacheMsg(99, Priority::HIGH);
    EXPECT_EQ(PlayerPrefs::GetString("key_low_keys"), "sentinel");
    EXPECT_EQ(StoredMessages(), file);
    EXPECT_EQ(std::filesystem::last_write_time(dataDir() / "NET_WORK.txt"), fileTime);
}

// The callback also gets a request that failed, with its error set, so a caller has to check that
// before using the text.
TEST_F(HttpNetworkTest, GetRequestHandsOverTheFinishedRequest) {
    mServer.Get("/version", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("v for " + req.get_header_value("X-Ask"), "text/plain");
    });
    auto* net = MakeChannel<HttpNetwork>("");
    std::vector<std::string> got;
    const auto keep = [&](Engine::WebRequestPtr r) { got.push_back(r->error() ? "error" : r->text()); };
    net->GetRequest(mServer.Url("/version"), Callback<Engine::WebRequestPtr>(keep), {{"X-Ask", "me"}});
    net->GetRequest("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", Callback<Engine::WebRequestPtr>(keep),
                    {});
    ASSERT_TRUE(PumpFramesUntil([&] { return got.size() == 2; }));
    // The two requests finish in no fixed order, so the results are sorted before comparing.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"error", "v for me"}));
    // Only the first request reached the server. It carries the headers given by the caller, but
    // not the device description that posted messages have.
    EXPECT_FALSE(mServer.seen()[0].HasHeader("dinfo"));
    EXPECT_EQ(net->GetNextMsgID(), 1u);  // GETs take no ids
}

}  // namespace
}  // namespace NetTest
