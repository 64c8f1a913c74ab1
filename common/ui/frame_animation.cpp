#include "common/ui/frame_animation.h"

#include "common/base/g_logger.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/image.h"

namespace Common::Effect {

using Common::Base::GLogger;

void FrameAnimation::Start() {
    mFrameDuration = 1 / FPS;
    mTime = 0;
    mIndex = 0;
    if (auto* sprite = GetComponent<Engine::SpriteRenderer>()) {
        sprite->material();  // its own instance, made from the shared one
        mMaterial = sprite->sharedMaterial();
    } else if (auto* image = GetComponent<Engine::Image>()) {
        // Its own instance, so images that share the material keep theirs.
        const auto& shared = image->sharedMaterial();
        mMaterial = shared ? std::make_shared<Engine::Material>(*shared) : std::make_shared<Engine::Material>();
        image->SetMaterial(mMaterial);
    } else {
        GLogger::LogError("FrameAnimation", gameObject()->path() + " has no sprite renderer or image to animate");
    }
    mValid = Row > 0 && Column > 0;
    if (!mValid) {
        // A grid without cells cannot be divided: show the whole texture instead.
        GLogger::LogError("FrameAnimation", gameObject()->path() + ": Row " + std::to_string(Row) + " and Column " +
                                                std::to_string(Column) + " must be at least 1");
        mST = {1, 1, 0, 0};
        Write();
        return;
    }
    mST.x = 1.0f / float(Column);
    mST.y = 1.0f / float(Row);
    SetOffset();
    Write();
}

void FrameAnimation::Update() {
    if (!mValid) return;
    mTime += Engine::Time::timeSinceLastFrame();
    if (!(mTime > mFrameDuration)) return Engine::Time::RequestFrameWithin(mFrameDuration - mTime);
    ++mIndex;
    const int32_t cells = Row * Column;
    if (mIndex >= cells) mIndex = Loop ? 0 : cells - 1;
    SetOffset();
    Write();
    mTime = 0;  // the rest of this frame's time is dropped
}

void FrameAnimation::SetOffset() {
    mST.z = float(mIndex % Column) / float(Column);
    mST.w = float(Row - 1 - mIndex / Column) / float(Row);
}

void FrameAnimation::Write() {
    if (mMaterial) mMaterial->SetVector("_MainTex_ST", mST);
}

}  // namespace Common::Effect
