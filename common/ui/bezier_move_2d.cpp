#include "common/ui/bezier_move_2d.h"

#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace Common::Effect {

float BezierMove2D::BezierAt(float a, float b, float c, float d, float t) {
    const float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}

void BezierMove2D::PlaceAt(Engine::Vec2 point) {
    const Engine::Vec3 now = transform().position();
    transform().SetPosition({point.x, point.y, now.z});
}

void BezierMove2D::MoveTo(const BezierToConfig& config, float time, Callback<> arriveCallback) {
    BezierFromToConfig fromTo(config);
    fromTo.from = transform().position().xy();
    MoveFromTo(fromTo, time, std::move(arriveCallback));
}

void BezierMove2D::MoveFromTo(const BezierFromToConfig& config, float time, Callback<> arriveCallback) {
    mConfig = config;
    mMoveTime = time;
    mRunTime = 0;
    mRunning = true;
    mArriveCallback = std::move(arriveCallback);
    PlaceAt(mConfig.from);
    // No time to move in: t would be undefined (NaN positions), so the move ends where it ends.
    if (!(time > 0)) Arrive();
}

void BezierMove2D::Arrive() {
    // The last frame usually overshoots the move time; the curve ends on `to`, so does the object.
    PlaceAt(mConfig.to);
    mRunning = false;
    if (mArriveCallback) {
        auto callback = mArriveCallback;  // the callback may start the next move
        callback();
    }
}

void BezierMove2D::Update() {
    if (!mRunning) return;
    mRunTime += Engine::Time::deltaTime();
    if (mRunTime >= mMoveTime) {
        Arrive();
        return;
    }
    const float t = mRunTime / mMoveTime;
    PlaceAt({BezierAt(mConfig.from.x, mConfig.control1.x, mConfig.control2.x, mConfig.to.x, t),
             BezierAt(mConfig.from.y, mConfig.control1.y, mConfig.control2.y, mConfig.to.y, t)});
}

}  // namespace Common::Effect
