#include "engine/render/world_pass.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/application.h"
#include "engine/core/context.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/effects/particle_system.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"

namespace Engine::Detail {
namespace {

struct LoadedParticleSprite {
    std::shared_ptr<Sprite> sprite;
    std::filesystem::path root;
};
ATELIER_CONTEXT_STATE(LoadedParticleSprite, ParticleSprite);
const std::shared_ptr<Sprite>& ParticleSprite() {
    auto& s = Context::Get<LoadedParticleSprite>();
    if (s.root != Resources::root()) {
        s.root = Resources::root();
        s.sprite = Resources::Load<Sprite>("UI/particle_glow");
    }
    return s.sprite;
}

WorldQuad ParticleQuad(const Particle& p) {
    Color c = p.color;
    // Full alpha until remaining() drops below 1, then fading with it: 0.25 left gives a quarter.
    c.a *= std::clamp(p.remaining(), 0.0f, 1.0f);
    // A square showing the whole picture, unrotated, at sorting order 0, so in the world effects
    // draw over sprites with negative orders and under those with positive ones.
    return {p.position, {p.size, p.size}, 0, c, ParticleSprite(), {1, 1, 0, 0}, 0, false, false};
}

}  // namespace

// Particle effects: those under a canvas live in screen points and draw over the interface,
// the others in the world through the camera.
ParticleSets CollectParticles() {
    ParticleSets sets;
    if (ParticleSystem::withParticles() == 0) return sets;  // most frames: no walk of the whole scene
    std::vector<ParticleSystem*> all;
    for (auto* root : World::Get().rootObjects()) root->GetComponentsInChildren(all);
    for (auto* p : all) {
        if (!p->isActiveAndEnabled() || p->particles().empty()) continue;
        (p->gameObject()->GetComponentInParent<Canvas>() ? sets.screen : sets.world).push_back(p);
    }
    return sets;
}

WorldView CollectScreenParticles(const std::vector<ParticleSystem*>& systems) {
    // Screen points are pixels from the lower-left corner: a camera at the screen's centre with
    // one pixel per unit shows them where they are.
    WorldView view{{}, {Screen::width() / 2.0f, Screen::height() / 2.0f, 0}, 1};
    for (auto* system : systems)
        for (auto& p : system->particles()) view.quads.push_back(ParticleQuad(p));
    return view;
}

WorldView CollectWorld(const std::vector<ParticleSystem*>& particles, const std::map<int, WorldSource>& sources) {
    WorldView view;
    Camera* cam = Camera::main();
    if (!cam) return view;
    const float ppu = cam->pixelsPerUnit();
    if (ppu <= 0) return view;
    std::vector<WorldQuad>& quads = view.quads;
    for (auto* r : SpriteRenderer::enabledRenderers()) {
        if (!r->sprite() || !r->gameObject()->activeInHierarchy()) continue;
        const Vec3 scale = r->transform().lossyScale();
        const Vec2 size = r->size();
        // Reads the shared material, since material() would make a private copy for each renderer
        // drawn. Without one the whole picture is shown.
        const Vec4 st = r->sharedMaterial() ? r->sharedMaterial()->GetVector("_MainTex_ST") : Vec4{1, 1, 0, 0};
        quads.push_back({r->transform().position(),
                         {size.x * scale.x, size.y * scale.y},
                         r->transform().eulerAngles().z,
                         r->color(),
                         r->sprite(),
                         st,
                         r->sortingOrder(),
                         r->flipX(),
                         r->flipY()});
    }
    for (auto* system : particles)
        for (auto& p : system->particles()) quads.push_back(ParticleQuad(p));
    // Sources add to the same list before the sort, so their quads mix with sprites by order and
    // depth; on a tie they come after sprites and particles, lower ids first.
    for (auto& [id, source] : sources) source(quads);
    // Lower sorting orders first; within one, farther (larger z) first; then in the order given.
    std::stable_sort(quads.begin(), quads.end(), [](const WorldQuad& a, const WorldQuad& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        return a.position.z > b.position.z;
    });
    view.eye = cam->transform().position();
    view.pixelsPerUnit = ppu;
    return view;
}

void DrawWorld(const WorldView& view) {
    for (auto& q : view.quads) RenderDevice::Draw(q, view.eye, view.pixelsPerUnit);
}

}  // namespace Engine::Detail
