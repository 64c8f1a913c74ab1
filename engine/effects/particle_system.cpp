/*
 * Runs a particle effect on the CPU: Simulate ages and moves the live particles, drops the expired
 * ones and then emits new ones through Emit, while Play, Stop and Clear switch the flags it reads.
 * mEmitting says whether new particles appear; mPlaying lasts until the last particle is gone too.
 * Code that changes mParticles calls Recount afterwards, so that the process-wide sWithParticles
 * stays right.
 */
#include "engine/effects/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"

namespace Engine {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

template <class F>
void ForEach(ParticleSystem* self, bool withChildren, F f) {
    if (!withChildren) {
        f(self);
        return;
    }
    std::vector<ParticleSystem*> all;
    self->gameObject()->GetComponentsInChildren(all, true);
    for (auto* p : all) f(p);
}
}  // namespace

// Reseeding makes each run repeat the same random draws. mStarted keeps a later Start from
// restarting an effect that was already played by hand.
void ParticleSystem::Play(bool withChildren) {
    ForEach(this, withChildren, [](ParticleSystem* p) {
        p->mRandom.seed(p->mSettings.seed);
        p->mTime = 0;
        p->mEmitCarry = 0;
        p->mPlaying = true;
        p->mEmitting = true;
        p->mStarted = true;
        p->Emit(p->mSettings.burst);
    });
}

void ParticleSystem::Stop(bool withChildren) {
    ForEach(this, withChildren, [](ParticleSystem* p) {
        p->mEmitting = false;
        // With particles still out, mPlaying stays set and Simulate clears it once the last one
        // expires.
        if (p->mParticles.empty()) p->mPlaying = false;
    });
}

ParticleSystem::~ParticleSystem() {
    if (mCounted) --sWithParticles;
}

// Counts effects, not particles: the total changes only when this effect goes from empty to
// non-empty or back, with mCounted remembering which side it was on.
void ParticleSystem::Recount() {
    const bool has = !mParticles.empty();
    if (has == mCounted) return;
    mCounted = has;
    sWithParticles += has ? 1 : -1;
}

void ParticleSystem::Clear(bool withChildren) {
    ForEach(this, withChildren, [](ParticleSystem* p) {
        p->mParticles.clear();
        p->Recount();
        // An effect that is still emitting plays on and fills up again.
        if (!p->mEmitting) p->mPlaying = false;
    });
}

bool ParticleSystem::IsEffectAlive(bool withChildren) const {
    // One that will play when it starts counts as alive already.
    auto alive = [](const ParticleSystem* p) {
        return p->mEmitting || !p->mParticles.empty() ||
               (!p->mStarted && p->mSettings.playOnAwake && p->isActiveAndEnabled() && !p->started());
    };
    if (!withChildren) return alive(this);
    std::vector<ParticleSystem*> all;
    gameObject()->GetComponentsInChildren(all, true);
    return std::any_of(all.begin(), all.end(), alive);
}

void ParticleSystem::Emit(int count) {
    const Vec3 origin = transform().position();
    std::uniform_real_distribution<float> unit(-0.5f, 0.5f);
    std::uniform_real_distribution<float> vary(0.7f, 1.0f);
    // At the cap the rest of the request is dropped: with 250 out, a cap of 256 and a count of 10,
    // six appear.
    for (int i = 0; i < count && int(mParticles.size()) < mSettings.maxParticles; ++i) {
        // 90 degrees is straight up, so a spread of 60 gives angles from 60 to 120, and 360 gives
        // the full circle.
        const float angle = (90.0f + unit(mRandom) * mSettings.spreadDegrees) * kDegToRad;
        const float speed = mSettings.startSpeed * vary(mRandom);
        Particle p;
        p.position = origin;
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed, 0};
        p.lifetime = mSettings.startLifetime * vary(mRandom);
        p.size = mSettings.startSize * vary(mRandom);
        p.color = mSettings.startColor;
        mParticles.push_back(p);
    }
    Recount();
}

void ParticleSystem::Simulate(float seconds) {
    if (seconds <= 0 || (!mPlaying && mParticles.empty())) return;
    for (auto& p : mParticles) {
        p.age += seconds;
        // Velocity changes before position, so the step already includes this frame's gravity.
        p.velocity = p.velocity + mSettings.gravity * seconds;
        p.position = p.position + p.velocity * seconds;
    }
    std::erase_if(mParticles, [](const Particle& p) { return p.age >= p.lifetime; });
    Recount();

    if (mEmitting) {
        // Emission stops at the end of the duration even when the frame overshoots it.
        float emitFor = seconds;
        if (!mSettings.looping && mTime + seconds >= mSettings.duration) {
            emitFor = std::max(0.0f, mSettings.duration - mTime);
            mEmitting = false;
        }
        // Fractions of a particle carry over between frames: at 40 per second and 0.02 s steps the
        // carry goes 0.8, 1.6 (emit one, keep 0.6), 1.4 (emit one, keep 0.4).
        mEmitCarry += emitFor * mSettings.rateOverTime;
        const int count = int(mEmitCarry);
        mEmitCarry -= float(count);
        Emit(count);
    }
    mTime += seconds;
    if (!mEmitting && mParticles.empty()) mPlaying = false;
}

void ParticleSystem::Start() {
    // Plays only itself, because each child effect has its own playOnAwake and its own Start.
    if (mSettings.playOnAwake && !mStarted) Play(false);
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

}  // namespace Engine
