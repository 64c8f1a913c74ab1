/*
 * Checks the orthographic camera's view rectangle, its conversions between pixels and world points
 * in both directions, and which camera counts as the main one.
 */
#include <gtest/gtest.h>

#include "engine/effects/ortho_camera.h"
#include "tests/support/test_world.h"

using namespace Engine;

namespace {

using OrthoCameraTest = TestSupport::EngineTest;

TEST_F(OrthoCameraTest, SeesTwiceItsSizeFromBottomToTop) {
    auto* cam = GameObject::Create("Main Camera")->AddComponent<OrthoCamera>();
    cam->transform().SetLocalPosition({100, 50, -10});
    cam->SetOrthographicSize(5);
    // Size 5 is half the height, so the view is 10 high and, at aspect 2, 20 wide; centred on
    // (100, 50) it starts at (90, 45).
    const Rect r = cam->ViewRect(2.0f);
    EXPECT_EQ(r, (Rect{90, 45, 20, 10}));
    struct Case {
        Vec2 pixel;
        Vec3 world;
    };
    for (const Case& c : {Case{{0, 0}, {90, 45, 0}}, Case{{200, 100}, {110, 55, 0}}, Case{{100, 50}, {100, 50, 0}}}) {
        EXPECT_EQ(cam->ViewportToWorld(c.pixel, 200, 100), c.world);
        EXPECT_EQ(cam->WorldToViewport(c.world, 200, 100), c.pixel);
    }
}

TEST_F(OrthoCameraTest, MainIsTheFirstEnabledCamera) {
    EXPECT_EQ(OrthoCamera::main(), nullptr);
    auto* first = GameObject::Create("first")->AddComponent<OrthoCamera>();
    auto* second = GameObject::Create("second")->AddComponent<OrthoCamera>();
    EXPECT_EQ(OrthoCamera::main(), first);
    first->SetEnabled(false);
    EXPECT_EQ(OrthoCamera::main(), second);
    // The first camera is still disabled here, so removing the second leaves none to choose.
    DestroyImmediate(second->gameObject());
    EXPECT_EQ(OrthoCamera::main(), nullptr);
}

}  // namespace
