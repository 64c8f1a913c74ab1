/*
 * Checks how a particle effect emits, ages and ends. Make builds an emitter with given settings; a
 * test then either runs frames, which starts the effect by itself, or calls Play and Simulate to
 * step it by hand without frames. Counts and liveness are compared with what rate, burst, duration
 * and lifetime add up to.
 */
#include <gtest/gtest.h>

#include "engine/effects/particle_system.h"
#include "tests/support/engine_fixture.h"

using namespace Engine;

namespace {

class ParticleSystemTest : public TestSupport::EngineTest {
protected:
    ParticleSystem* Make(const char* name, ParticleSystem::Settings s, GameObject* parent = nullptr) {
        // The settings are assigned while the scope is still open, and tests that never call Play
        // rely on the first frame starting the effect with them.
        BuildScope scope;
        auto* p = GameObject::Create(name, parent)->AddComponent<ParticleSystem>();
        p->SetSettings(s);
        return p;
    }
};

TEST_F(ParticleSystemTest, PlaysOnStartEmitsForItsDurationThenDiesOut) {
    ParticleSystem::Settings s;
    s.duration = 0.5f;
    s.rateOverTime = 20;
    s.burst = 3;
    s.startLifetime = 0.3f;
    auto* p = Make("sparks", s);
    EXPECT_FALSE(p->isPlaying());
    RunFrames(1, 0.1);  // Start plays (burst), the first Update emits 0.1 s worth
    EXPECT_TRUE(p->isPlaying());
    EXPECT_TRUE(p->isEmitting());
    // 3 from the burst plus 20 per second x 0.1 s makes 5, and none has reached its 0.3 s
    // lifetime.
    EXPECT_EQ(p->particleCount(), 5u);
    RunFrames(4, 0.1);
    EXPECT_FALSE(p->isEmitting());  // 0.5 s of emission are over
    EXPECT_TRUE(p->IsEffectAlive());
    RunFrames(4, 0.1);  // the last particles outlive emission by at most their lifetime
    EXPECT_EQ(p->particleCount(), 0u);
    EXPECT_FALSE(p->IsEffectAlive());
    EXPECT_FALSE(p->isPlaying());
}

TEST_F(ParticleSystemTest, ParticlesStartAtTheObjectAndFall) {
    ParticleSystem::Settings s;
    s.burst = 1;
    s.rateOverTime = 0;
    s.spreadDegrees = 0;  // straight up
    s.startSpeed = 100;
    s.gravity = {0, -1000, 0};
    auto* p = Make("fountain", s);
    p->transform().SetLocalPosition({50, 20, 0});
    // Play emits the burst at once, so the particle can be inspected before any time has passed.
    p->Play();
    ASSERT_EQ(p->particleCount(), 1u);
    EXPECT_EQ(p->particles()[0].position, Vec3(50, 20, 0));
    const float v0 = p->particles()[0].velocity.y;
    EXPECT_GT(v0, 0);
    // Gravity takes 1000 x 0.05 = 50 off the vertical speed, half the start speed of 100, so the
    // particle slows but still rises.
    p->Simulate(0.05f);
    EXPECT_NEAR(p->particles()[0].position.x, 50, 1e-3);
    EXPECT_GT(p->particles()[0].position.y, 20);
    EXPECT_LT(p->particles()[0].velocity.y, v0);
}

TEST_F(ParticleSystemTest, SameSeedSameParticles) {
    ParticleSystem::Settings s;
    s.burst = 10;
    s.seed = 42;
    auto* a = Make("a", s);
    auto* b = Make("b", s);
    a->Play();
    b->Play();
    a->Simulate(0.2f);
    b->Simulate(0.2f);
    ASSERT_EQ(a->particleCount(), b->particleCount());
    for (size_t i = 0; i < a->particleCount(); ++i) {
        EXPECT_EQ(a->particles()[i].position, b->particles()[i].position);
        EXPECT_EQ(a->particles()[i].size, b->particles()[i].size);
    }
}

TEST_F(ParticleSystemTest, LoopingEmitsUntilStoppedAndChildrenKeepTheEffectAlive) {
    ParticleSystem::Settings loop;
    loop.looping = true;
    loop.duration = 0.2f;
    loop.rateOverTime = 50;
    loop.startLifetime = 0.2f;
    ParticleSystem::Settings longTail;
    longTail.burst = 2;
    longTail.rateOverTime = 0;
    longTail.startLifetime = 2;
    auto* parent = Make("parent", loop);
    Make("tail", longTail, parent->gameObject());
    // These 3 s outlast the child's 2 s particles, while the parent loops on far beyond its 0.2 s
    // duration.
    RunFrames(30, 0.1);
    EXPECT_TRUE(parent->isEmitting());
    // Passing false stops the parent alone; 0.3 s later its 0.2 s particles are gone too.
    parent->Stop(false);
    RunFrames(3, 0.1);
    EXPECT_FALSE(parent->IsEffectAlive(false));
    EXPECT_FALSE(parent->IsEffectAlive(true)) << "the child's burst has run out long ago";
    parent->Play();  // parent and child again
    parent->Stop(false);
    // 0.5 s is enough for the parent's particles to die but not for the child's.
    RunFrames(5, 0.1);
    EXPECT_FALSE(parent->IsEffectAlive(false));
    EXPECT_TRUE(parent->IsEffectAlive(true));  // the child's particles live 2 s
    parent->Clear();
    EXPECT_TRUE(parent->IsEffectAlive(true)) << "clearing leaves the child emitting";
    // Without an argument Stop reaches the child as well, so the whole effect ends without another
    // frame.
    parent->Stop();
    EXPECT_FALSE(parent->IsEffectAlive(true));
}

TEST_F(ParticleSystemTest, NeverMoreThanTheLimit) {
    ParticleSystem::Settings s;
    s.looping = true;
    s.rateOverTime = 1000;
    s.startLifetime = 5;
    s.maxParticles = 25;
    auto* p = Make("storm", s);
    RunFrames(10, 0.1);
    // Each frame asks for 1000 x 0.1 = 100 particles and none dies within the second, so the cap
    // alone holds the count at 25.
    EXPECT_EQ(p->particleCount(), 25u);
}

}  // namespace
