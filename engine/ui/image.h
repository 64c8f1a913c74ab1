#pragma once
// An image: a sprite (or a plain colour when there is none) filling its rectangle.
#include <memory>

#include "engine/ui/graphic.h"
#include "engine/ui/material.h"
#include "engine/ui/sprite.h"

namespace Engine {

class Image : public Graphic {
public:
    const std::shared_ptr<Sprite>& sprite() const { return mSprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { mSprite = std::move(sprite); }

    // The image's own material, made on first use (so changing it touches this image only).
    Material& material();
    const std::shared_ptr<Material>& sharedMaterial() const { return mMaterial; }
    void SetMaterial(std::shared_ptr<Material> material) { mMaterial = std::move(material); }

    bool preserveAspect() const { return mPreserveAspect; }
    void SetPreserveAspect(bool on) { mPreserveAspect = on; }
    // Sizes the rectangle to the sprite's pixel size.
    void SetNativeSize();

private:
    std::shared_ptr<Sprite> mSprite;
    std::shared_ptr<Material> mMaterial;
    bool mPreserveAspect = false;
};

}  // namespace Engine
