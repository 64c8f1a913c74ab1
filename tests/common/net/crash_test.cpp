// The game process killed with SIGKILL, then started again on the same data folder.
#include "tests/common/net/child_process.h"
#include "tests/common/net/net_fixture.h"

namespace NetTest {
namespace {

class CrashTest : public ChannelTest {};

TEST_F(CrashTest, MessagesInFlightAtAKillAreReSentOnceAfterTheRestart) {
    AnswerWhenReleased("/slow");
    Answer("/game");
    {
        ChildProcess game({"post-cached", dataDir().string(), mServer.Url("/slow")});
        ASSERT_EQ(game.ReadLines(1), std::vector<std::string>{"posted"});
        ASSERT_TRUE(PumpFramesUntil([&] { return mServer.seen().size() == 2; }));
        game.Kill();
        EXPECT_TRUE(WIFSIGNALED(game.Wait()));
    }
    Engine::PlayerPrefs::Reload();
    auto* net = MakeChannel<NetController>(mServer.Url("/game"));
    EXPECT_EQ(net->lowKeys(), std::vector<std::string>{"1"});
    EXPECT_EQ(net->highKeys(), std::vector<std::string>{"2"});
    ASSERT_TRUE(PumpFramesUntil([&] { return net->lowKeys().empty() && net->pendingCount() == 0; }));
    RunFrames(20);

    const auto seen = mServer.seen();
    ASSERT_EQ(seen.size(), 4u);
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(seen[i].Header("CacheState"), "1");
    // The HIGH one goes first, each once, as a re-send.
    EXPECT_EQ(seen[2].body, "login-bonus");
    EXPECT_EQ(seen[3].body, "purchase-7");
    for (size_t i = 2; i < 4; ++i) {
        EXPECT_EQ(seen[i].path, "/game");
        EXPECT_EQ(seen[i].Header("CacheState"), "2");
    }
    EXPECT_EQ(StoredMessages().count("low1"), 0u);
    EXPECT_EQ(StoredMessages().count("high2"), 0u);
    EXPECT_EQ(net->GetNextMsgID(), 3u);
}

TEST_F(CrashTest, CachedMessageRefusedThenKilledWhileRepeatedIsSentAfterTheRestart) {
    // The token is refused; the repeat by device hangs until the game is killed.
    mServer.Post("/refusing", [this](const httplib::Request& req, httplib::Response& res) {
        if (req.get_header_value("au").starts_with("token ")) {
            res.status = 401;
            return;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!mRelease && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    Answer("/game");
    {
        ChildProcess game({"post-cached-with-stale-token", dataDir().string(), mServer.Url("/refusing")});
        ASSERT_EQ(game.ReadLines(1), std::vector<std::string>{"posted"});
        ASSERT_TRUE(PumpFramesUntil([&] { return mServer.seen().size() == 2; }));
        game.Kill();
        game.Wait();
    }
    EXPECT_EQ(mServer.seen()[1].Header("CacheState"), "1");  // repeated as the cached message it is
    Engine::PlayerPrefs::Reload();
    auto* net = MakeChannel<NetController>(mServer.Url("/game"));
    EXPECT_EQ(net->highKeys(), std::vector<std::string>{"1"});
    ASSERT_TRUE(PumpFramesUntil([&] { return net->highKeys().empty() && net->pendingCount() == 0; }));
    EXPECT_EQ(mServer.seen().back().path, "/game");
    EXPECT_EQ(mServer.seen().back().body, "gift-3");
    EXPECT_EQ(StoredMessages().count("high1"), 0u);
}

TEST_F(CrashTest, KillDuringIdWritesNeverLetsAnIdComeBack) {
    uint64_t last = 0;
    for (size_t killAfter : {3u, 17u, 40u, 64u}) {
        ChildProcess game({"count-ids", dataDir().string()});
        ASSERT_GE(game.ReadLines(killAfter).size(), killAfter);
        game.Kill();  // the child is busy writing the store while the test reads
        game.Wait();
        const auto printed = game.ReadLines(SIZE_MAX);  // everything it said before it died
        ASSERT_FALSE(printed.empty());
        const uint64_t first = std::stoull(printed.front());
        EXPECT_EQ(first, last + 1) << "a new run continues after the last id stored";
        last = std::stoull(printed.back());

        // Whatever the moment of the kill, the store is whole and not behind what was handed out.
        Common::Base::EncryptedData store("NET_WORK", false);
        ASSERT_NO_THROW(store.Init());
        const uint64_t stored = store.GetULong("key_msg_id");
        EXPECT_GE(stored, last);
        EXPECT_LE(stored, last + 1);  // at most the one it was storing when it died
        last = stored;
    }
}

}  // namespace
}  // namespace NetTest
