#pragma once
// A minimal particle effect: emits from its object's world position for `duration` seconds (or
// until stopped when looping), moves its particles under gravity on game time, and is alive while
// it emits or any particle remains. Deterministic for a seed. Drawing belongs to the renderer,
// which reads particles().
#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Engine {

struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 1;
    Color color;
    // 1 at birth, 0 at the end of its life (renderers fade with it).
    float remaining() const { return lifetime > 0 ? 1 - age / lifetime : 0; }
};

class ParticleSystem : public Behaviour {
public:
    struct Settings {
        float duration = 1;  // seconds of emission
        bool looping = false;
        bool playOnAwake = true;
        float startLifetime = 0.6f;
        float startSpeed = 240;  // units per second
        float startSize = 14;
        Color startColor = Color::White();
        float rateOverTime = 40;  // particles per second while emitting
        int burst = 0;            // particles emitted at once when playing starts
        int maxParticles = 256;
        float spreadDegrees = 360;  // around +y
        Vec3 gravity{0, -400, 0};
        uint32_t seed = 1;
    };

    ~ParticleSystem() override;

    // Effects that have particles out, in the whole process: drawing looks for them only when some do.
    static int withParticles() { return sWithParticles; }

    Settings& settings() { return mSettings; }
    const Settings& settings() const { return mSettings; }
    void SetSettings(const Settings& settings) { mSettings = settings; }

    // Restarts emission (and the effect's clock); the particles already out stay.
    void Play(bool withChildren = true);
    // Ends emission; particles already out live their lives.
    void Stop(bool withChildren = true);
    // Removes every particle at once.
    void Clear(bool withChildren = true);

    bool isPlaying() const { return mPlaying; }
    bool isEmitting() const { return mEmitting; }
    // Emitting or with particles left, here or (withChildren) in any particle effect below.
    bool IsEffectAlive(bool withChildren = true) const;
    float time() const { return mTime; }
    const std::vector<Particle>& particles() const { return mParticles; }
    size_t particleCount() const { return mParticles.size(); }

    // Moves the effect on by `seconds` (Update does so with the frame's game time).
    void Simulate(float seconds);

    void Start() override;
    void Update() override;

private:
    void Emit(int count);
    void Recount();
    static inline int sWithParticles = 0;

    Settings mSettings;
    std::vector<Particle> mParticles;
    std::mt19937 mRandom{1};
    float mTime = 0;
    float mEmitCarry = 0;
    bool mPlaying = false;
    bool mEmitting = false;
    bool mStarted = false;
    bool mCounted = false;  // in sWithParticles
};

}  // namespace Engine
