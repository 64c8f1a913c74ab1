#pragma once
// A sprite drawn in the world through the main camera, centred on its object, sized by its
// picture (100 pixels per world unit) times the object's scale. Its material's scale and offset
// ("_MainTex_ST") pick the part of the picture shown, as sprite sheets need.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/material.h"
#include "engine/ui/sprite.h"

namespace Engine {

class SpriteRenderer : public Behaviour {
public:
    static constexpr float kPixelsPerUnit = 100;

    const std::shared_ptr<Sprite>& sprite() const { return mSprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { mSprite = std::move(sprite); }
    Color color() const { return mColor; }
    void SetColor(Color c) { mColor = c; }
    int sortingOrder() const { return mSortingOrder; }
    void SetSortingOrder(int order) { mSortingOrder = order; }
    bool flipX() const { return mFlipX; }
    void SetFlipX(bool on) { mFlipX = on; }
    bool flipY() const { return mFlipY; }
    void SetFlipY(bool on) { mFlipY = on; }

    // This renderer's own material, made on first use from the shared one (so changing it touches
    // this renderer only).
    Material& material();
    const std::shared_ptr<Material>& sharedMaterial() const { return mMaterial; }
    void SetSharedMaterial(std::shared_ptr<Material> material) {
        mMaterial = std::move(material);
        mOwnMaterial = false;
    }

    // World size before the object's scale.
    Vec2 size() const;

    // Enabled renderers on active objects, in the order they were enabled.
    static const std::vector<SpriteRenderer*>& enabledRenderers();

    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<Sprite> mSprite;
    std::shared_ptr<Material> mMaterial;
    bool mOwnMaterial = false;
    Color mColor = Color::White();
    int mSortingOrder = 0;
    bool mFlipX = false, mFlipY = false;
};

}  // namespace Engine
