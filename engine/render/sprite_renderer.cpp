/*
 * Keeps the context's list of enabled sprite renderers, which a renderer joins on enable and
 * leaves on disable, and works out a renderer's private material and world size.
 */
#include "engine/render/sprite_renderer.h"

#include <algorithm>

#include "engine/core/context.h"

namespace Engine {
namespace {
struct EnabledRenderers {
    std::vector<SpriteRenderer*> list;
};
ATELIER_CONTEXT_STATE(EnabledRenderers, SpriteRenderers);
std::vector<SpriteRenderer*>& Enabled() { return Context::Get<EnabledRenderers>().list; }
}  // namespace

const std::vector<SpriteRenderer*>& SpriteRenderer::enabledRenderers() { return Enabled(); }
void SpriteRenderer::OnEnable() { Enabled().push_back(this); }
void SpriteRenderer::OnDisable() { std::erase(Enabled(), this); }

// Copies the shared material once, or makes a default one if none is set; SetSharedMaterial clears
// the flag, so the next call copies again.
Material& SpriteRenderer::material() {
    if (!mOwnMaterial) {
        mMaterial = mMaterial ? std::make_shared<Material>(*mMaterial) : std::make_shared<Material>();
        mOwnMaterial = true;
    }
    return *mMaterial;
}

Vec2 SpriteRenderer::size() const {
    if (!mSprite) return {};
    return {mSprite->rect.width / kPixelsPerUnit, mSprite->rect.height / kPixelsPerUnit};
}

}  // namespace Engine
