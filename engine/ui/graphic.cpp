/*
 * Ensures graphics have a RectTransform and sizes images to their sprites.
 */
#include "engine/ui/graphic.h"

#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace Engine {

void Graphic::Awake() { GetOrAddRectTransform(gameObject()); }

RectTransform* Graphic::rectTransform() const { return GetOrAddRectTransform(gameObject()); }

Canvas* Graphic::canvas() const { return gameObject()->GetComponentInParent<Canvas>(); }

Material& Image::material() {
    if (!mMaterial) mMaterial = std::make_shared<Material>();
    return *mMaterial;
}

void Image::SetNativeSize() {
    if (!mSprite) return;
    auto* rt = rectTransform();
    // This is the part of the size that comes from the anchors. If they give 300 and the sprite is
    // 64 wide, the delta becomes -236.
    const Vec2 parentSize = rt->size() - rt->sizeDelta();
    rt->SetSizeDelta(mSprite->size() - parentSize);
}

}  // namespace Engine
