#pragma once
// Two full-screen lock images, shown by two lock counters and one timed lock. While a lock image
// shows, it covers the screen and takes every tap, so nothing beneath it hears them.
//   gray image          shown while the gray counter is at least 1
//   transparent image   shown while the transparent counter is at least 1 or the timed lock runs
// The counters are not clamped: an unlock without a lock takes a counter below zero, and the
// next lock then only brings it back to zero. The timed lock counts down on unscaled time.
#include "common/base/singleton.h"
#include "engine/core/game_object.h"

namespace Common::UI {

class LockCanvasManager : public Common::Base::MonoSingleton<LockCanvasManager> {
public:
    Engine::Handle<Engine::GameObject> LockImageGray;
    Engine::Handle<Engine::GameObject> LockImageTransparent;

    bool IsScreenLocked() const;
    void LockScreen();
    void UnlockScreen();
    void LockScreenTransparent();
    void UnlockScreenTransparent();
    // A timed transparent lock; a shorter one never cuts a longer one short.
    void LockScreenTransparent(float lockTime);
    void ForceUnlockScreen();

    int grayLockCount() const { return mGrayLockCount; }
    int transparentLockCount() const { return mTransparentLockCount; }
    float lockTime() const { return mLockTime; }

    void Start() override;
    void Update() override;

    // A scene-surviving lock overlay: a canvas above every screen with the two images.
    static LockCanvasManager* Build(Engine::GameObject* parent = nullptr);
    static constexpr int kSortingOrder = 1000;

private:
    static void Show(const Engine::Handle<Engine::GameObject>& image, bool shown);

    int mGrayLockCount = 0;
    int mTransparentLockCount = 0;
    float mLockTime = 0;
};

}  // namespace Common::UI
