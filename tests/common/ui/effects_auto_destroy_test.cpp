/*
 * Checks the small helpers around effects: objects that destroy themselves, the mouse-wheel camera
 * zoom and the effect layer's instance lookup. Engine handles turn false once their object is
 * destroyed, so the tests hold a handle rather than a raw pointer and step frames until the object
 * should be gone.
 */
#include <gtest/gtest.h>

#include "common/ui/animation_auto_destroy.h"
#include "common/ui/camera_2d_controller.h"
#include "common/ui/effect_layer.h"
#include "common/ui/particle_system_auto_destroy.h"
#include "engine/input/input.h"
#include "tests/support/engine_fixture.h"

using namespace Common::Effect;

namespace {

class EffectObjectsTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Clears input left by an earlier test, so that the zoom tests see only the scrolling they
        // simulate.
        Engine::Input::Reset();
    }
};

TEST_F(EffectObjectsTest, AnimationAutoDestroyActsOnlyWhenToldTo) {
    auto* go = Engine::GameObject::Create("burst");
    auto* self = go->AddComponent<AnimationAutoDestory>();
    Engine::Handle<Engine::GameObject> handle(go);
    RunFrames(10);
    EXPECT_TRUE(handle);
    self->DestroySelf();
    // The handle is checked after one more frame, which gives the destruction time to take effect.
    RunFrames(1);
    EXPECT_FALSE(handle);
}

// The main effect lasts 0.2 + 0.1 = 0.3 s and the child 1.0 + 0.2 = 1.2 s. At 0.5 s the object
// must still exist because of the child, and by 1.5 s it must be gone.
TEST_F(EffectObjectsTest, ParticleObjectGoesWhenItsEffectAndChildEffectsAreOver) {
    Engine::Handle<Engine::GameObject> root;
    Engine::ParticleSystem* child = nullptr;
    {
        Engine::BuildScope scope;
        auto* go = Engine::GameObject::Create("sparkle");
        root = go;
        auto* main = go->AddComponent<Engine::ParticleSystem>();
        main->settings().duration = 0.2f;
        main->settings().startLifetime = 0.1f;
        child = Engine::GameObject::Create("trail", go)->AddComponent<Engine::ParticleSystem>();
        child->settings().duration = 1.0f;
        child->settings().startLifetime = 0.2f;
        go->AddComponent<ParticleSystemAutoDestroy>();  // finds the effect on its object
    }
    RunFrames(5, 0.1);  // the main effect is over, the child still emits
    EXPECT_TRUE(root);
    // Passing false leaves the child effects out of the answer.
    EXPECT_FALSE(root->GetComponent<Engine::ParticleSystem>()->IsEffectAlive(false));
    RunFrames(10, 0.1);
    EXPECT_FALSE(root);
}

TEST_F(EffectObjectsTest, WithoutAParticleEffectNothingHappens) {
    auto* go = Engine::GameObject::Create("plain");
    go->AddComponent<ParticleSystemAutoDestroy>();
    Engine::Handle<Engine::GameObject> handle(go);
    RunFrames(10);
    EXPECT_TRUE(handle);
}

TEST_F(EffectObjectsTest, WheelStepsTheCameraSizeByATenthWhateverTheAmount) {
    auto* cam = Engine::GameObject::Create("Main Camera")->AddComponent<Engine::Camera>();
    cam->SetOrthographicSize(5);
    auto* zoom = Engine::GameObject::Create("zoom")->AddComponent<Camera2DController>();
    zoom->Camera2D = cam;
    struct Step {
        float notches;
        float size;
    };
    // Only the direction counts: 6 notches add 0.1 just as 1 does, -3 takes off 0.1, and 0 leaves
    // the size alone.
    for (const Step& s : {Step{1, 5.1f}, Step{-1, 5.0f}, Step{6, 5.1f}, Step{0, 5.1f}, Step{-3, 5.0f}}) {
        Engine::Input::SimulateScroll(s.notches);
        RunFrames(1);
        EXPECT_NEAR(cam->orthographicSize(), s.size, 1e-5) << s.notches;
    }
}

TEST_F(EffectObjectsTest, WheelNeverCollapsesTheView) {
    auto* cam = Engine::GameObject::Create("Main Camera")->AddComponent<Engine::Camera>();
    cam->SetOrthographicSize(0.25f);
    auto* zoom = Engine::GameObject::Create("zoom")->AddComponent<Camera2DController>();
    zoom->Camera2D = cam;
    // Five steps down from 0.25 would reach -0.25 without a lower limit, so the size has to stop
    // at kMinimumSize.
    for (int i = 0; i < 5; ++i) {
        Engine::Input::SimulateScroll(-1);
        RunFrames(1);
    }
    EXPECT_NEAR(cam->orthographicSize(), Camera2DController::kMinimumSize, 1e-6);
}

TEST_F(EffectObjectsTest, EffectLayerIsTheScenesOneInstance) {
    EXPECT_EQ(EffectLayer::GetInstance(), nullptr);
    auto* layer = Engine::GameObject::Create("EffectLayer")->AddComponent<EffectLayer>();
    EXPECT_EQ(EffectLayer::GetInstance(), layer);
    Engine::World::Get().DestroySceneObjects();
    // The layer belongs to the scene: once it is destroyed, the lookup must answer null again and
    // not a stale pointer.
    EXPECT_EQ(EffectLayer::GetInstance(), nullptr);
}

}  // namespace
