#pragma once
// Moves its object along a cubic Bézier curve in a given time (game time), then calls back.
#include "common/base/callback.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Common::Effect {

struct BezierToConfig {
    Engine::Vec2 control1;
    Engine::Vec2 control2;
    Engine::Vec2 to;
};

struct BezierFromToConfig : BezierToConfig {
    Engine::Vec2 from;

    BezierFromToConfig() = default;
    explicit BezierFromToConfig(const BezierToConfig& config) : BezierToConfig(config), from{0, 0} {}
};

class BezierMove2D : public Engine::Behaviour {
public:
    // From the object's current (x, y) world position.
    void MoveTo(const BezierToConfig& config, float time, Callback<> arriveCallback = nullptr);
    // Replaces a move under way. A time of 0 or less arrives at once.
    void MoveFromTo(const BezierFromToConfig& config, float time, Callback<> arriveCallback = nullptr);

    // (1 − t)³·a + 3t(1 − t)²·b + 3t²(1 − t)·c + t³·d
    static float BezierAt(float a, float b, float c, float d, float t);

    bool running() const { return mRunning; }
    const BezierFromToConfig& config() const { return mConfig; }

    void Update() override;

private:
    void PlaceAt(Engine::Vec2 point);
    void Arrive();

    BezierFromToConfig mConfig;
    float mMoveTime = 0;
    float mRunTime = 0;
    bool mRunning = false;
    Callback<> mArriveCallback;
};

}  // namespace Common::Effect
