// The first hour as a quick player plays it on the shipped catalogues: a garment comes early and
// the wardrobe keeps growing.
#include "tools/pace/pace_player.h"

#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "game/makeover/make_over_model.h"
#include "game/merge/element_model.h"
#include "game/merge/player_model.h"
#include "game/orders/order_model.h"
#include "tests/game/game_test.h"

namespace {

class PaceTest : public TestSupport::EngineTest, public ::testing::WithParamInterface<unsigned> {
protected:
    // The models are cleared on both sides of a test, so a seed does not start from another's
    // progress. TearDown goes in reverse order, clearing them before the engine fixture is taken
    // down.
    void SetUp() override {
        EngineTest::SetUp();
        Forget();
    }
    void TearDown() override {
        Forget();
        EngineTest::TearDown();
    }
    static void Forget() { GameTest::ForgetModels<OrderModel, ElementModel, MakeOverModel, PlayerModel>(); }
};

TEST_P(PaceTest, FirstGarmentWithinMinutesAndMostOfTheWardrobeWithinAnHour) {
    // Seeded before the play starts, so a failing seed can be run again by its number.
    Engine::Random::InitState(GetParam());
    const Pace::Report report = Pace::Play({.minutes = 60});

    EXPECT_FALSE(report.boardFull);
    EXPECT_EQ(report.collection, 17u);
    EXPECT_EQ(report.startingWardrobe, 4u);
    // A negative time means no garment came. It would pass the upper limit below, so it has to
    // stop the test here.
    ASSERT_GE(report.firstPackAt, 0) << "no garment in an hour";
    EXPECT_LE(report.firstPackAt, 2.5);
    EXPECT_GE(report.WardrobeAt(15), 7u) << "the collection stalls after the opening";
    EXPECT_GE(report.WardrobeAt(60), 13u);
    EXPECT_GE(report.levelAt.size(), 5u);
}

// The end of Range is exclusive: seeds 1 to 8.
INSTANTIATE_TEST_SUITE_P(Seeds, PaceTest, ::testing::Range(1u, 9u));

}  // namespace
