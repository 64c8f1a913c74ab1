/*
 * Turns counted and timed screen locks into the visibility of two images. Lock calls raise a
 * counter and unlock calls lower it, so nested locks hold until the last one is released. The
 * transparent image is shared by a counter and a timer, and it is hidden by an unlock or by Update
 * only when neither still holds it. Build creates the canvas and fills the two image handles that
 * the other methods work through.
 */
#include "common/ui/lock_canvas_manager.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace Common::UI {

void LockCanvasManager::Show(const Engine::Handle<Engine::GameObject>& image, bool shown) {
    if (auto* go = image.get()) go->SetActive(shown);
}

bool LockCanvasManager::IsScreenLocked() const { return mGrayLockCount + mTransparentLockCount > 0 || mLockTime > 0; }

void LockCanvasManager::LockScreen() {
    if (++mGrayLockCount >= 1) Show(LockImageGray, true);
}

void LockCanvasManager::UnlockScreen() {
    if (--mGrayLockCount <= 0) Show(LockImageGray, false);
}

void LockCanvasManager::LockScreenTransparent() {
    if (++mTransparentLockCount >= 1) Show(LockImageTransparent, true);
}

void LockCanvasManager::UnlockScreenTransparent() {
    // A timer still running keeps the image up after the last unlock; Update hides it later.
    if (--mTransparentLockCount <= 0 && mLockTime <= 0) Show(LockImageTransparent, false);
}

void LockCanvasManager::LockScreenTransparent(float lockTime) {
    // Update lets the timer run below zero, and the maximum discards that deficit: -5 and a
    // request for 2 give 2, while 3 left and a request for 2 stay 3.
    mLockTime = std::max(lockTime, mLockTime);
    if (mLockTime > 0) Show(LockImageTransparent, true);
}

void LockCanvasManager::ForceUnlockScreen() {
    mGrayLockCount = 0;
    mTransparentLockCount = 0;
    mLockTime = 0;
    Show(LockImageGray, false);
    Show(LockImageTransparent, false);
}

void LockCanvasManager::Start() {
    Show(LockImageGray, false);
    Show(LockImageTransparent, false);
}

void LockCanvasManager::Update() {
    mLockTime -= Engine::Time::unscaledTimeSinceLastFrame();
    if (mLockTime <= 0 && mTransparentLockCount <= 0) Show(LockImageTransparent, false);
}

LockCanvasManager* LockCanvasManager::Build(Engine::GameObject* parent) {
    Engine::BuildScope scope;
    Engine::Canvas* canvas = Engine::CreateCanvas("LockCanvas", kSortingOrder, parent);
    auto image = [&](const char* name, Engine::Color color) {
        Engine::GameObject* go = Engine::CreateUIObject(name, canvas->gameObject());
        go->GetComponent<Engine::RectTransform>()->Stretch();
        go->AddComponent<Engine::Image>()->SetColor(color);
        return go;
    };
    auto* manager = canvas->gameObject()->AddComponent<LockCanvasManager>();
    manager->LockImageGray = image("LockImageGray", {0, 0, 0, 0.5f});
    manager->LockImageTransparent = image("LockImageTransparent", {0, 0, 0, 0});
    return manager;
}

}  // namespace Common::UI
