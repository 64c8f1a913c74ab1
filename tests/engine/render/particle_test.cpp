// Particle effects are drawn: over the interface when under a canvas, in the world otherwise.
#include "engine/core/engine.h"
#include "engine/effects/particle_system.h"
#include "engine/render/camera.h"
#include "tests/engine/render/render_fixture.h"

namespace RenderTests {
namespace {

struct ParticleCase {
    bool onCanvas;
};

// Runs the same check once with the emitter on a canvas and once in the world.
class ParticleDrawTest : public RenderTest, public ::testing::WithParamInterface<ParticleCase> {};

TEST_P(ParticleDrawTest, LiveParticlesShowAroundTheEmitterAndVanishWhenDone) {
    Open();
    Engine::GameObject* emitter = nullptr;
    if (GetParam().onCanvas) {
        AddImage("Back", {0, 0}, {720, 1280}, Engine::Color::White());
        emitter = Engine::CreateUIObject("Sparkles", Canvas(), {0, 0}, {10, 10});  // the screen's centre
    } else {
        // No backdrop image exists in this case, so the camera's background supplies the white
        // that the pixels are compared with.
        Engine::GameObject::Create("Camera")->AddComponent<Engine::Camera>()->SetBackgroundColor(
            Engine::Color::White());
        emitter = Engine::GameObject::Create("Sparkles");
    }
    auto* ps = emitter->AddComponent<Engine::ParticleSystem>();
    Engine::ParticleSystem::Settings s;
    s.playOnAwake = false;
    s.burst = 40;
    s.rateOverTime = 0;
    // Without speed or gravity the burst stays around the emitter, so the centre pixel must show
    // it.
    s.startSpeed = 0;
    s.gravity = {0, 0, 0};
    s.startSize = GetParam().onCanvas ? 40 : 0.4f;  // screen points or world units
    s.startColor = {1, 0, 0, 1};
    s.startLifetime = 1;
    ps->SetSettings(s);
    ps->Play();
    // A hundredth of the 1 s lifetime has passed, so the particles are still alive when captured.
    ps->Simulate(0.01f);
    ASSERT_GT(ps->particleCount(), 0u);

    const auto live = Engine::RenderDevice::Capture();
    const uint32_t centre = live.At(360, 640);
    EXPECT_GT(ColourDistance(centre, kWhite), 60) << std::hex << centre;
    // Row 300 is 340 pixels above the centre, far outside a particle 40 points wide.
    EXPECT_LE(ColourDistance(live.At(360, 300), kWhite), 2);

    // 2 s exceeds the 1 s lifetime, and the same pixel must turn white again.
    ps->Simulate(2);
    ASSERT_EQ(ps->particleCount(), 0u);
    EXPECT_LE(ColourDistance(Engine::RenderDevice::Capture().At(360, 640), kWhite), 2);
}

INSTANTIATE_TEST_SUITE_P(Spaces, ParticleDrawTest, ::testing::Values(ParticleCase{true}, ParticleCase{false}));

}  // namespace
}  // namespace RenderTests
