/*
 * Checks an animation that shows one cell of a texture grid at a time by changing the scale and
 * offset of a material. An object is built with an image or sprite renderer and the animation, a
 * frame of zero length starts it at cell 0, and further frames of chosen length make it step. The
 * results are read back from the material's texture vector and the cell index. The tests also
 * cover the end of a run without looping, grids with no cells, shared materials that must stay
 * unchanged, and an object with nothing to draw on.
 */
#include <gtest/gtest.h>

#include "common/ui/frame_animation.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/image.h"
#include "tests/support/engine_fixture.h"

using namespace Common::Effect;
using Engine::Vec4;

namespace {

class FrameAnimationTest : public TestSupport::EngineTest {
protected:
    // Puts the image on the object before the animation that draws through it, and sets the grid
    // before the first frame, when the animation starts. The image is kept in mImage, which ST
    // reads, so ST must come after Make.
    FrameAnimation* Make(int row, int column, float fps, bool loop) {
        Engine::BuildScope scope;
        auto* go = Engine::GameObject::Create("sheet");
        mImage = go->AddComponent<Engine::Image>();
        auto* anim = go->AddComponent<FrameAnimation>();
        anim->Row = row;
        anim->Column = column;
        anim->FPS = fps;
        anim->Loop = loop;
        return anim;
    }
    // Scale is in x and y, offset in z and w.
    Vec4 ST() const { return mImage->sharedMaterial()->GetVector("_MainTex_ST"); }
    Engine::Image* mImage = nullptr;
};

TEST_F(FrameAnimationTest, WalksTheSheetTopRowFirstAndLoops) {
    // 10 frames a second, stepped by 0.11 s: exactly one step per frame.
    Make(2, 3, 10, true);
    RunFrames(1, 0.0);  // Start: frame 0
    // Two rows and three columns give cells of 1/3 by 1/2. Offsets count from the bottom, so the
    // top row has w = 0.5.
    EXPECT_EQ(ST(), (Vec4{1.0f / 3, 0.5f, 0, 0.5f}));
    const float third = 1.0f / 3, twoThirds = 2.0f / 3;
    // Cells 1 to 5, then 0 and 1 again. Cell 5 is column 2 of the lower row: offset (2/3, 0).
    const Vec4 expected[] = {{third, 0.5f, third, 0.5f}, {third, 0.5f, twoThirds, 0.5f}, {third, 0.5f, 0, 0},
                             {third, 0.5f, third, 0},    {third, 0.5f, twoThirds, 0},    {third, 0.5f, 0, 0.5f},
                             {third, 0.5f, third, 0.5f}};
    for (const Vec4& e : expected) {
        RunFrames(1, 0.11);
        EXPECT_EQ(ST(), e);
    }
}

TEST_F(FrameAnimationTest, WithoutLoopStaysOnTheLastCell) {
    auto* anim = Make(2, 3, 10, false);
    RunFrames(1, 0.0);
    RunFrames(5, 0.11);
    EXPECT_EQ(anim->index(), 5);
    EXPECT_EQ(ST(), (Vec4{1.0f / 3, 0.5f, 2.0f / 3, 0}));
    // With looping, four more steps from cell 5 would end on cell 3, as 9 mod 6 is 3.
    RunFrames(4, 0.11);
    EXPECT_EQ(anim->index(), 5);
    EXPECT_EQ(ST(), (Vec4{1.0f / 3, 0.5f, 2.0f / 3, 0}));
}

TEST_F(FrameAnimationTest, StepsOnlyWhenTheTimeIsStrictlyGreaterAndDropsTheRest) {
    auto* anim = Make(1, 4, 4, true);  // a frame lasts 0.25 s
    RunFrames(1, 0.0);
    struct Step {
        double delta;
        int index;
    };
    // 0.25 is not more than 0.25; 0.125 more is; a long frame steps once and drops its rest;
    // then 0.2 + 0.2 steps (0.4 > 0.25), proving the rest was not carried over.
    for (const Step& s : {Step{0.25, 0}, Step{0.125, 1}, Step{1.0, 2}, Step{0.2, 2}, Step{0.2, 3}}) {
        RunFrames(1, s.delta);
        EXPECT_EQ(anim->index(), s.index) << s.delta;
    }
}

TEST_F(FrameAnimationTest, AnEmptyGridShowsTheWholeTextureWithAnError) {
    // A negative count is tried as well, since a check for zero alone would miss it.
    for (auto [row, column] : {std::pair{0, 3}, std::pair{2, 0}, std::pair{-1, 2}}) {
        // Each case gets a fresh world and log, so that the single error counted below belongs to
        // this grid.
        Engine::World::Get().Reset();
        mLog.Clear();
        auto* anim = Make(row, column, 10, true);
        RunFrames(3, 0.2);
        EXPECT_EQ(ST(), (Vec4{1, 1, 0, 0}));
        EXPECT_EQ(anim->index(), 0);
        // Three frames ran, yet there is one error: it is reported once, not per frame.
        EXPECT_EQ(mLog.errors().size(), 1u);
        EXPECT_TRUE(mLog.Contains("must be at least 1"));
    }
}

TEST_F(FrameAnimationTest, AnimatesItsOwnMaterialOnly) {
    auto shared = std::make_shared<Engine::Material>();
    shared->SetMainTextureScale({0.5f, 0.5f});
    Make(2, 2, 10, true);
    // Must come before the first frame, where the animation moves the image to a material of its
    // own.
    mImage->SetMaterial(shared);
    RunFrames(1, 0.0);
    EXPECT_NE(mImage->sharedMaterial(), shared);
    // The shared scale equals that of a 2 by 2 grid, so only the offset tells the two materials
    // apart: 0 here, 0.5 on the animated one.
    EXPECT_EQ(shared->GetVector("_MainTex_ST"), (Vec4{0.5f, 0.5f, 0, 0}));
    EXPECT_EQ(ST(), (Vec4{0.5f, 0.5f, 0, 0.5f}));
}

TEST_F(FrameAnimationTest, AnimatesTheSpriteRenderersOwnMaterialInTheWorld) {
    auto shared = std::make_shared<Engine::Material>();
    Engine::SpriteRenderer* renderer;
    FrameAnimation* anim;
    {
        Engine::BuildScope scope;
        auto* go = Engine::GameObject::Create("explosion");
        renderer = go->AddComponent<Engine::SpriteRenderer>();
        renderer->SetSharedMaterial(shared);
        anim = go->AddComponent<FrameAnimation>();
        anim->Row = 4;
        anim->Column = 4;
        anim->FPS = 20;
    }
    RunFrames(1, 0.0);
    // A cell lasts 1/20 = 0.05 s, so each 0.06 s frame takes one step.
    RunFrames(5, 0.06);
    EXPECT_EQ(anim->index(), 5);
    // Cell 5 of 4 by 4 is column 1, second row from the top: offset (1/4, 1 - 2/4).
    EXPECT_EQ(renderer->sharedMaterial()->GetVector("_MainTex_ST"), (Vec4{0.25f, 0.25f, 0.25f, 0.5f}));
    EXPECT_EQ(shared->GetVector("_MainTex_ST"), (Vec4{1, 1, 0, 0})) << "the shared material is left alone";
}

TEST_F(FrameAnimationTest, NothingToAnimateIsReported) {
    {
        Engine::BuildScope scope;
        Engine::GameObject::Create("bare")->AddComponent<FrameAnimation>();
    }
    RunFrames(3, 0.1);
    EXPECT_TRUE(mLog.Contains("bare has no sprite renderer or image to animate"));
}

}  // namespace
