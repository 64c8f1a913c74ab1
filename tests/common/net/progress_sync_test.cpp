// The progress kept on the server: what a save carries, when it is queued, and which server copies
// replace the local progress.
#include "common/net/progress_sync.h"

#include <nlohmann/json.hpp>

#include "tests/common/net/net_fixture.h"

namespace NetTest {
namespace {

using Engine::PlayerPrefs;
using nlohmann::json;

// Puts ProgressSync in front of a server that gives the same prepared answer to each post on
// /game. A test chooses that answer with AnswerWith and learns from mTaken whether a server copy
// replaced the local progress.
class ProgressSyncTest : public ChannelTest {
protected:
    void SetUp() override {
        ChannelTest::SetUp();
        mServer.Post("/game", [this](const httplib::Request&, httplib::Response& res) {
            // The handler runs on a server thread while the test may be changing mAnswer.
            std::lock_guard lock(mAnswerMutex);
            res.set_content(mAnswer, "application/json");
        });
    }
    void TearDown() override {
        // Configure gives ProgressSync a callback that holds this fixture, so it is reset before
        // the fixture goes away.
        ProgressSync::Reset();
        ChannelTest::TearDown();
    }
    void Configure() {
        ProgressSync::Configure({"player_data", "orders_data", "player_level", "guide_step"}, [this] { ++mTaken; });
    }
    void AnswerWith(const json& answer) {
        std::lock_guard lock(mAnswerMutex);
        mAnswer = answer.dump();
    }
    // A save the server answers with the copy it holds.
    bool Offered(int64_t rev, const json& data) {
        // Wraps the copy as a login answer and returns whether it was taken.
        return ProgressSync::TakeLoginAnswer(json{{"save", {{"rev", rev}, {"data", data}}}}.dump());
    }

    std::mutex mAnswerMutex;
    // Has no "save" part, so by default the server offers no copy.
    std::string mAnswer = R"({"code":0})";
    int mTaken = 0;
};

TEST_F(ProgressSyncTest, OneActionQueuesOneSaveCarryingEveryProgressKeyAndItsRevisionInTheSameWrite) {
    MakeChannel(mServer.Url("/game"));
    Configure();
    PlayerPrefs::SetInt("music", 1);  // not progress
    {
        // While the batch is open, Save and NoteChanged queue nothing; the end of this scope turns
        // the three NoteChanged calls into one save.
        PlayerPrefs::Batch action;
        // The half-done board "cell emptied" must never reach the server; only the last value may.
        for (const char* board : {"cell emptied", "element placed"}) {
            PlayerPrefs::SetString("player_data", board);
            (void)PlayerPrefs::Save();
            ProgressSync::NoteChanged();
        }
        PlayerPrefs::SetString("orders_data", R"({"orders":[3,1],"pending":[]})");
        PlayerPrefs::SetString("player_level", R"({"level":2,"stars":1})");
        PlayerPrefs::SetInt("guide_step", 3);
        (void)PlayerPrefs::Save();
        ProgressSync::NoteChanged();
        EXPECT_EQ(ProgressSync::revision(), 0) << "nothing is queued before the action ends";
    }
    ASSERT_TRUE(WaitForRequests(1));
    RunFrames(5);
    const auto seen = mServer.seen();
    ASSERT_EQ(seen.size(), 1u) << "one save for the action";
    const json save = json::parse(seen[0].body);
    EXPECT_EQ(save["cmd"], "save");
    EXPECT_EQ(save["rev"], 1);
    // Values that hold JSON text stay strings and the integer stays a number. "music" is missing
    // because it is not among the configured keys.
    EXPECT_EQ(save["data"], json({{"guide_step", 3},
                                  {"orders_data", R"({"orders":[3,1],"pending":[]})"},
                                  {"player_data", "element placed"},
                                  {"player_level", R"({"level":2,"stars":1})"}}));
    // Drops the values in memory and reads the file again, so the checks below see only what was
    // written.
    PlayerPrefs::Reload();
    EXPECT_EQ(ProgressSync::revision(), 1) << "the revision reached the disk with the action";
    EXPECT_EQ(PlayerPrefs::GetString("player_data"), "element placed");
}

TEST_F(ProgressSyncTest, AFreshContextForgetsTheProgressKeys) {
    Configure();
    PlayerPrefs::SetString("player_data", "{}");
    ASSERT_TRUE(ProgressSync::HasLocalProgress());
    Engine::Context::Reset();  // a host restarting the game in-process
    // Written again so that the value is certainly there: a false answer can then come only from
    // the forgotten key list.
    PlayerPrefs::SetString("player_data", "{}");
    EXPECT_FALSE(ProgressSync::HasLocalProgress()) << "keys left from the run before";
    EXPECT_FALSE(Offered(9, json{{"player_data", "theirs"}}));
    EXPECT_EQ(mTaken, 0);
}

TEST_F(ProgressSyncTest, AStartWithProgressSkipsARevisionSoASaveLostToAKillNeverSharesItsNumber) {
    PlayerPrefs::SetString(ProgressSync::kRevisionKey, "7");
    ASSERT_TRUE(PlayerPrefs::Save());
    Configure();
    PlayerPrefs::Reload();
    // The stored 7 becomes 8 at the start, and the next save takes 9. A save numbered 8 that was
    // sent just before a kill thus never shares its number with different data.
    EXPECT_EQ(ProgressSync::revision(), 8);
    ProgressSync::Reset();
    PlayerPrefs::DeleteAll();
    Configure();
    EXPECT_EQ(ProgressSync::revision(), 0) << "a fresh install has nothing to skip";
}

TEST_F(ProgressSyncTest, TheServersCopyIsTakenWhenItIsNewerOrAtTheSameRevisionWithOtherData) {
    MakeChannel(mServer.Url("/game"));
    // Configured once, before the loop stores a revision, so the skip made at a start does not
    // shift the numbers below.
    Configure();
    const json mine = {{"player_data", "my board"}, {"guide_step", 2}};
    const json theirs = {{"player_data", "their board"},
                         {"orders_data", R"({"orders":[5],"pending":[]})"},
                         {"player_level", R"({"level":4,"stars":0})"},
                         {"guide_step", 5}};
    const struct {
        int64_t ours, theirs;  // the revision of the save offered, and of the server's copy
        json copy;
        bool taken;
    } cases[] = {
        {10, 11, theirs, true},   // another install got further
        {11, 11, theirs, true},   // another install got to this revision first: agree on its copy
        {11, 11, mine, false},    // the server holds ours
        {12, 11, theirs, false},  // ours is newer: the next save replaces it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ours);
        SCOPED_TRACE(c.theirs);
        PlayerPrefs::DeleteAll();
        PlayerPrefs::SetString("player_data", "my board");
        PlayerPrefs::SetInt("guide_step", 2);
        // For the first case 9 is stored, the save goes out as 10, and the server's 11 is newer.
        PlayerPrefs::SetString(ProgressSync::kRevisionKey, std::to_string(c.ours - 1));  // the save below takes ours
        mTaken = 0;
        AnswerWith({{"code", 0}, {"save", {{"rev", c.theirs}, {"data", c.copy}}}});
        ProgressSync::NoteChanged();  // answered with the copy above
        // The default "-" tells a missing key from an empty one. DeleteAll has removed the key, so
        // the wait ends only once it has been written and then emptied.
        ASSERT_TRUE(PumpFramesUntil([] { return PlayerPrefs::GetString(ProgressSync::kPendingKey, "-").empty(); }))
            << "the answer came";
        EXPECT_EQ(mTaken, c.taken ? 1 : 0);
        EXPECT_EQ(PlayerPrefs::GetString("player_data"), c.taken ? "their board" : "my board");
        EXPECT_EQ(PlayerPrefs::GetInt("guide_step"), c.taken ? 5 : 2);
        // DeleteAll left no level, so an untouched progress reads as an empty string here.
        EXPECT_EQ(PlayerPrefs::GetString("player_level"), c.taken ? R"({"level":4,"stars":0})" : "");
    }
}

TEST_F(ProgressSyncTest, AReaderOfFewerKeysTakesThoseItKnowsAndLeavesTheRest) {
    ProgressSync::Configure({"player_data", "make_over_data"}, [] {});
    // Offers four keys to a reader configured for two; the other two must not be written at all.
    EXPECT_TRUE(Offered(
        3, {{"player_data", "board"}, {"make_over_data", "wardrobe"}, {"orders_data", "orders"}, {"guide_step", 4}}));
    EXPECT_EQ(PlayerPrefs::GetString("player_data"), "board");
    EXPECT_EQ(PlayerPrefs::GetString("make_over_data"), "wardrobe");
    EXPECT_FALSE(PlayerPrefs::HasKey("orders_data"));
    EXPECT_FALSE(PlayerPrefs::HasKey("guide_step"));
    // The reader takes over the revision of the copy. The offer of 9 below is newer still but is
    // refused, because there is local progress by now.
    EXPECT_EQ(ProgressSync::revision(), 3);
    EXPECT_FALSE(Offered(9, {{"player_data", "another"}})) << "a login answer is taken only by a new install";
}

}  // namespace
}  // namespace NetTest
