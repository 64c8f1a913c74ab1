#pragma once
// Plays a sprite sheet of Row × Column cells on its object's sprite renderer (or interface image)
// by moving the material's texture scale and offset ("_MainTex_ST"). Cells count left to right
// from the top row down; the texture's vertical offset counts from the bottom. One step at most
// per rendered frame.
#include <cstdint>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/material.h"

namespace Common::Effect {

class FrameAnimation : public Engine::Behaviour {
public:
    int32_t Row = 1;
    int32_t Column = 1;
    float FPS = 30;
    bool Loop = false;

    int32_t index() const { return mIndex; }
    Engine::Vec4 textureST() const { return mST; }

    void Start() override;
    void Update() override;

private:
    void SetOffset();
    void Write();

    int32_t mIndex = 0;
    float mFrameDuration = 0;
    float mTime = 0;
    Engine::Vec4 mST{1, 1, 0, 0};
    std::shared_ptr<Engine::Material> mMaterial;
    bool mValid = false;
};

}  // namespace Common::Effect
