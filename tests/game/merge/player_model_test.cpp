/*
 * Checks how the player's energy is spent and announced, and which player values outlive a
 * restart. The fixture counts USE_ENERGY broadcasts, so a test can tell a silent change from an
 * announced one. Token and user id are also checked through PlayerCredentials, which has to show
 * the same values as the model.
 */
#include "game/merge/player_model.h"

#include <gtest/gtest.h>

#include "common/base/common_event_type.h"
#include "common/base/messenger.h"
#include "game/merge/player_credentials.h"
#include "tests/game/merge/merge_fixture.h"

namespace {

using Common::Event::Messenger;

class PlayerModelTest : public MergeFixture::Test {
protected:
    void SetUp() override {
        MergeFixture::Test::SetUp();
        // The callback captures the fixture, so it must not outlive it; the base fixture's
        // TearDown cleans up the messenger.
        Messenger::AddListener(Common::Event::EventDefine::USE_ENERGY, Callback<>([this] { ++mBroadcasts; }));
    }
    int mBroadcasts = 0;
};

TEST_F(PlayerModelTest, EnergySpendsDownToZeroAndRefuses) {
    auto* player = PlayerModel::GetInstance();
    EXPECT_EQ(player->energy(), 50);
    player->SetEnergy(1);
    EXPECT_EQ(mBroadcasts, 0);  // the setter announces nothing

    EXPECT_TRUE(player->UseEnergy(1));
    EXPECT_EQ(player->energy(), 0);
    EXPECT_EQ(mBroadcasts, 1);

    // A refused spend leaves the energy as it was and sends no broadcast.
    EXPECT_FALSE(player->UseEnergy(1));
    EXPECT_EQ(player->energy(), 0);
    EXPECT_EQ(mBroadcasts, 1);

    player->AddEnergy(10);
    EXPECT_EQ(player->energy(), 10);
    EXPECT_EQ(mBroadcasts, 2);
    // 11 is more than the 10 available, and the refusal takes no part of it, so the next call can
    // still spend the full 10.
    EXPECT_FALSE(player->UseEnergy(11));
    EXPECT_TRUE(player->UseEnergy(10));
    EXPECT_EQ(player->energy(), 0);
}

TEST_F(PlayerModelTest, TokenSurvivesARelaunchEnergyAndUserIdDoNot) {
    auto* player = PlayerModel::GetInstance();
    EXPECT_EQ(player->token(), "");
    EXPECT_FALSE(player->userid().has_value());
    player->SetToken("tok-1");
    player->SetUserid("u-42");
    player->UseEnergy(20);
    EXPECT_EQ(Engine::PlayerPrefs::GetString("token"), "tok-1");
    EXPECT_EQ(Engine::PlayerPrefs::GetString("userid"), "u-42");

    Relaunch();
    // Relaunch has forgotten the model, so the pointer is fetched again. The user id was written
    // to the store too, yet a new model starts without one.
    player = PlayerModel::GetInstance();
    EXPECT_EQ(player->token(), "tok-1");
    EXPECT_EQ(player->energy(), 50);
    EXPECT_FALSE(player->userid().has_value());
}

}  // namespace

namespace {

TEST_F(PlayerModelTest, ChannelCredentialsAreThePlayersOwn) {
    PlayerCredentials credentials;
    credentials.SetToken("tok-7");
    credentials.SetUserid("u-7");
    EXPECT_EQ(PlayerModel::GetInstance()->token(), "tok-7");
    EXPECT_EQ(PlayerModel::GetInstance()->userid(), std::optional<std::string>("u-7"));
    EXPECT_EQ(Engine::PlayerPrefs::GetString("token"), "tok-7");

    PlayerModel::GetInstance()->SetToken("tok-8");
    EXPECT_EQ(credentials.token(), "tok-8");
    Relaunch();
    // The same credentials object is used across the relaunch: it has to ask the current model and
    // not hold on to an earlier one.
    EXPECT_EQ(credentials.token(), "tok-8");
    EXPECT_FALSE(credentials.userid().has_value());
}

}  // namespace
