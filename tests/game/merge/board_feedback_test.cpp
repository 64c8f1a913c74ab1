// What moves on the board: dropped items fly in from their generator, merged pairs meet and the new
// item pops with a burst. The board itself (model, save, taps) is already finished meanwhile.
#include "game/merge/board_feedback.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/effects/particle_system.h"
#include "engine/tween/tween.h"
#include "tests/game/merge/board_fixture.h"

namespace {

class BoardFeedbackTest : public BoardFixture::Test {
protected:
    void SetUp() override {
        BoardFixture::Test::SetUp();
        Engine::Tween::Clear();
    }
    void TearDown() override {
        Engine::Tween::Clear();
        BoardFixture::Test::TearDown();
    }
    // Where the picture of the element on `c` is drawn, as a board point.
    Engine::Vec2 PictureAt(CellPos c) const {
        ElementView* view = mBoard->GetView(c);
        Engine::Vec3 offset = view->Picture->transform().position() - view->transform().position();
        return mBoard->GetElementPos(c) + Engine::Vec2(offset.x, offset.y);
    }
    float PictureScale(CellPos c) const { return mBoard->GetView(c)->Picture->transform().localScale().x; }
    // Objects of that name on the board, not counting those about to go.
    size_t Count(const char* name) const {
        std::vector<Engine::RectTransform*> all;
        mBoard->gameObject()->GetComponentsInChildren(all, true);
        size_t n = 0;
        for (auto* rect : all) n += rect->gameObject()->name() == name && !rect->gameObject()->destroyPending();
        return n;
    }
};

TEST_F(BoardFeedbackTest, DroppedItemFliesFromItsGeneratorWhileTheBoardIsAlreadySaved) {
    Engine::PlayerPrefs::SetString(ElementModel::kPlayerData, R"({"elements":[{"pos":{"x":0,"y":0},"id":1}]})");
    Start();
    Tap(CellPos{0, 0});
    Tap(CellPos{0, 0});

    // Saved and tappable on its cell at once; only its picture is still near the generator.
    ASSERT_NE(mBoard->GetView({1, 0}), nullptr);
    EXPECT_NE(Saved().find(R"({"pos":{"x":1,"y":0})"), std::string::npos);
    EXPECT_LT(PictureAt({1, 0}).x, mBoard->GetElementPos({1, 0}).x - 30);
    EXPECT_LT(PictureScale({1, 0}), 0.9f);
    Tap(CellPos{1, 0});
    EXPECT_EQ(mBoard->selectedElement(), mBoard->GetView({1, 0}));

    RunFrames(int(BoardFeedback::kFlySeconds * 60) + 2);
    EXPECT_EQ(PictureAt({1, 0}), mBoard->GetElementPos({1, 0}));
    EXPECT_EQ(PictureScale({1, 0}), 1);
}

TEST_F(BoardFeedbackTest, MergedPairMeetsThenTheNewItemPopsWithABurst) {
    Engine::PlayerPrefs::SetString(ElementModel::kPlayerData,
                                   R"({"elements":[{"pos":{"x":1,"y":1},"id":11},{"pos":{"x":4,"y":4},"id":11}]})");
    Start();
    Drag(CellPos{1, 1}, CellPos{4, 4});

    EXPECT_EQ(Saved(), R"({"elements":[{"pos":{"x":4,"y":4},"id":12}]})");
    EXPECT_EQ(Count("MergeGhost"), 2u);  // the pair, on its way together
    EXPECT_LT(PictureScale({4, 4}), 0.1f);

    // When they meet they are gone and the sparkles fly.
    RunFrames(int(BoardFeedback::kPullSeconds * 60) + 2);
    EXPECT_EQ(Count("MergeGhost"), 0u);
    auto* burst = Engine::World::Get().Find("Canvas/Board/MergeBurst");
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->transform().position(), mBoard->GetView({4, 4})->transform().position());
    RunFrames(1);
    EXPECT_GT(burst->GetComponent<Engine::ParticleSystem>()->particleCount(), 0u);

    RunFrames(60);
    EXPECT_EQ(PictureScale({4, 4}), 1);
    EXPECT_EQ(Engine::World::Get().Find("Canvas/Board/MergeBurst"), nullptr);  // cleared away after its sparkles
}

TEST_F(BoardFeedbackTest, AKillMidAnimationLeavesTheFinishedMove) {
    Engine::PlayerPrefs::SetString(ElementModel::kPlayerData,
                                   R"({"elements":[{"pos":{"x":0,"y":0},"id":1},{"pos":{"x":2,"y":0},"id":11},)"
                                   R"({"pos":{"x":4,"y":4},"id":11}]})");
    Start();
    Drag(CellPos{2, 0}, CellPos{4, 4});
    Tap(CellPos{0, 0});
    Tap(CellPos{0, 0});
    ASSERT_TRUE(Engine::Tween::IsTweening(mBoard->GetView({4, 4})->Picture.get()));

    Engine::World::Get().Reset();
    Relaunch();
    Start();
    EXPECT_EQ(Shown({4, 4}), 12);
    EXPECT_EQ(Shown({2, 0}), 0);
    EXPECT_NE(Shown({1, 0}), 0);  // the drop, on the cell it was flying to
    EXPECT_EQ(PictureAt({1, 0}), mBoard->GetElementPos({1, 0}));
}

}  // namespace
