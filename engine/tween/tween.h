#pragma once
// Moves an object's position (or changes its scale) to a target in a given time. Tweens advance in the Effects stage on
// game time, end exactly on the target and then run their completion call. A tween of a destroyed
// object ends silently, without its completion.
#include <cstddef>
#include <functional>

#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace Engine {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, OutBack };

// Applies an easing curve to a progress from 0 to 1.
float Evaluate(Ease ease, float t);

// A reference to a running tween; stays valid (and inactive) after the tween ended.
class Tween {
public:
    Tween() = default;
    explicit Tween(int id) : mId(id) {}

    static constexpr Ease kDefaultEase = Ease::OutQuad;

    // Moves the world position of `object` to `target` in `seconds`.
    static Tween Move(GameObject* object, Vec3 target, float seconds);
    // Moves the position relative to the parent.
    static Tween MoveLocal(GameObject* object, Vec3 target, float seconds);
    // Changes the scale relative to the parent.
    static Tween ScaleLocal(GameObject* object, Vec3 target, float seconds);
    // Ends every tween of `object`; with `complete` they jump to their target and complete first.
    static int KillAll(GameObject* object, bool complete = false);
    static bool IsTweening(const GameObject* object);
    // Ends every tween without completing it (tests, shutdown).
    static void Clear();
    // Tweens not yet ended, waiting ones included.
    static size_t runningCount();

    Tween& SetEase(Ease ease);
    Tween& OnComplete(std::function<void()> done);
    Tween& SetUnscaledTime(bool unscaled);
    // Waits this long before it starts (and reads where the object is then).
    Tween& SetDelay(float seconds);
    bool IsActive() const;
    void Kill(bool complete = false);
    int id() const { return mId; }

private:
    int mId = 0;
};

}  // namespace Engine
