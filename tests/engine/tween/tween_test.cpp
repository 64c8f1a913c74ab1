// Moving positions over time, completion calls, and tweens that end with their object.
#include <gtest/gtest.h>

#include "engine/tween/tween.h"
#include "tests/support/engine_fixture.h"

using namespace Engine;

namespace {

// Tweens are kept in one place shared by all tests, so they are cleared on both sides of each one.
// The completion calls here capture local variables by reference, and a leftover tween could
// otherwise call into a test that has already returned.
class TweenTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Tween::Clear();
    }
    void TearDown() override {
        // Cleared before the base class takes the engine down, the reverse of the order in SetUp.
        Tween::Clear();
        EngineTest::TearDown();
    }
};

TEST_F(TweenTest, MovesToTheTargetAlongTheEaseAndCompletesOnce) {
    const struct {
        Ease ease;
        // At t = 0.5 the default ease gives 1 - 0.5 * 0.5 = 0.75, a fast start, and InQuad gives
        // 0.5 * 0.5 = 0.25, a slow one.
        float half;  // x after half the time, moving from 0 to 100
    } cases[] = {{Ease::Linear, 50}, {Tween::kDefaultEase, 75}, {Ease::InQuad, 25}};
    for (auto& c : cases) {
        GameObject* go = GameObject::Create("Mover");
        int done = 0;
        Tween::Move(go, {100, 200, 0}, 1.0f).SetEase(c.ease).OnComplete([&] { ++done; });
        RunFrames(5, 0.1);
        EXPECT_NEAR(go->transform().position().x, c.half, 1e-3);
        EXPECT_NEAR(go->transform().position().y, c.half * 2, 1e-3);
        EXPECT_EQ(done, 0);
        // Five more frames would reach 1.0 s on paper, but sums of 0.1 can fall just short. The
        // sixth makes sure of the end and shows that a frame past it neither overshoots nor
        // completes again.
        RunFrames(6, 0.1);
        EXPECT_EQ(go->transform().position(), (Vec3{100, 200, 0}));
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(Tween::IsTweening(go));
        DestroyImmediate(go);
    }
}

TEST_F(TweenTest, WorldAndLocalTargets) {
    GameObject* parent = GameObject::Create("Parent");
    parent->transform().SetLocalPosition({1000, 0, 0});
    GameObject* a = GameObject::Create("A", parent);
    GameObject* b = GameObject::Create("B", parent);
    // A world target of 10 under a parent at 1000 means a local x of -990, whereas the local
    // target of 10 ends at 1010 in the world.
    Tween::Move(a, {10, 10, 0}, 0.5f);
    Tween::MoveLocal(b, {10, 10, 0}, 0.5f);
    RunFrames(10, 0.1);
    EXPECT_EQ(a->transform().position(), (Vec3{10, 10, 0}));
    EXPECT_EQ(b->transform().position(), (Vec3{1010, 10, 0}));
}

TEST_F(TweenTest, DiesWithItsObjectWithoutCompleting) {
    GameObject* go = GameObject::Create("Mover");
    int done = 0;
    Tween t = Tween::Move(go, {100, 0, 0}, 1.0f).OnComplete([&] { ++done; });
    RunFrames(2, 0.1);
    // Destroyed 0.2 s into the move. The 2 s that follow would be ample to complete it, and only
    // the handle is used after this, not the object.
    Destroy(go);
    RunFrames(20, 0.1);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, KillEndsAtOnceCompletingOnlyWhenAsked) {
    GameObject* go = GameObject::Create("Mover");
    int done = 0;
    Tween::Move(go, {100, 0, 0}, 1.0f).OnComplete([&] { ++done; });
    Tween t2 = Tween::Move(go, {50, 0, 0}, 1.0f).OnComplete([&] { done += 10; });
    // Kill without an argument drops the tween silently, so its 10 is never added to done.
    t2.Kill();
    // Only the first tween is left to count. Passing true puts the object at its target and calls
    // the completion before KillAll returns, with no frame in between.
    EXPECT_EQ(Tween::KillAll(go, true), 1);
    EXPECT_EQ(go->transform().position(), (Vec3{100, 0, 0}));
    EXPECT_EQ(done, 1);
    RunFrames(20, 0.1);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, CompletionMayStartTheNextMove) {
    GameObject* go = GameObject::Create("Mover");
    std::vector<float> stops;
    Tween::Move(go, {10, 0, 0}, 0.2f).SetEase(Ease::Linear).OnComplete([&] {
        stops.push_back(go->transform().position().x);
        // This adds a tween while the one that has just ended is still being handled. Both moves
        // together take 0.4 s of the 1 s run.
        Tween::Move(go, {20, 0, 0}, 0.2f).OnComplete([&] { stops.push_back(go->transform().position().x); });
    });
    RunFrames(10, 0.1);
    EXPECT_EQ(stops, (std::vector<float>{10, 20}));
}

TEST_F(TweenTest, UnscaledTweensIgnoreTheTimeScale) {
    GameObject* a = GameObject::Create("Scaled");
    GameObject* b = GameObject::Create("Unscaled");
    Time::SetTimeScale(0);
    Tween::Move(a, {100, 0, 0}, 0.5f);
    Tween::Move(b, {100, 0, 0}, 0.5f).SetUnscaledTime(true);
    RunFrames(10, 0.1);
    // The time scale is global, so it is put back before anything else runs.
    Time::SetTimeScale(1);
    EXPECT_EQ(a->transform().position(), (Vec3{0, 0, 0}));
    EXPECT_EQ(b->transform().position(), (Vec3{100, 0, 0}));
}

TEST_F(TweenTest, ScaleWaitsForItsDelayThenStartsFromWhereTheObjectIsThen) {
    GameObject* go = GameObject::Create("Popper");
    go->transform().SetLocalScale({0, 0, 1});
    int done = 0;
    Tween::ScaleLocal(go, {2, 2, 1}, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f).OnComplete([&] { ++done; });
    RunFrames(4, 0.1);
    EXPECT_EQ(go->transform().localScale(), (Vec3{0, 0, 1}));  // still waiting
    go->transform().SetLocalScale({1, 1, 1});                  // what it starts from
    RunFrames(6, 0.1);                                         // 0.5 s of waiting, then 0.5 s of change
    // Halfway from 1 to 2. Had the start been taken when the tween was created, at scale 0, this
    // would be 1.
    EXPECT_NEAR(go->transform().localScale().x, 1.5f, 1e-3);
    EXPECT_EQ(done, 0);
    RunFrames(5, 0.1);
    EXPECT_EQ(go->transform().localScale(), (Vec3{2, 2, 1}));
    EXPECT_EQ(go->transform().localPosition(), (Vec3{0, 0, 0}));  // a scale leaves the position alone
    EXPECT_EQ(done, 1);
}

}  // namespace
