/*
 * Each frame the root's y rotation is read, and when it has changed it is turned into a mirror and
 * a brightness for the root's children. The rotation is only read here, never written.
 */
#include "game/makeover/character_turn_view.h"

#include <cmath>
#include <numbers>

#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"

namespace {

float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180; }

void Shade(Engine::GameObject* go, float light) {
    // Only the colour channels are overwritten; each graphic's own alpha survives.
    for (auto& c : go->components())
        if (auto* g = dynamic_cast<Engine::Graphic*>(c.get())) g->SetColor({light, light, light, g->color().a});
    for (Engine::GameObject* child : go->children()) Shade(child, light);
}

}  // namespace

float CharacterTurnView::Light(float degrees, float sideShade) {
    return 1 - sideShade * std::abs(std::sin(Radians(degrees)));
}

// For 270 the remainder is -90, so it still faces front; 190 gives -170 and faces away.
bool CharacterTurnView::FacesAway(float degrees) {
    // Past a quarter turn either way; exactly a quarter turn still faces front.
    const float d = std::abs(std::remainder(degrees, 360.0f));
    return d > 90;
}

void CharacterTurnView::Start() { Apply(); }

void CharacterTurnView::Update() { Apply(); }

void CharacterTurnView::Apply() {
    const float turn = transform().localEulerAngles().y;
    if (turn == mShown) return;
    mShown = turn;
    const float mirror = FacesAway(turn) ? -1.0f : 1.0f;
    const float light = Light(turn, SideShade);
    for (Engine::GameObject* layer : gameObject()->children()) {
        Engine::Transform& t = layer->transform();
        // The opposite y angle cancels the root's turn, so the layer stays flat to the viewer.
        t.SetLocalEulerAngles({0, -turn, 0});
        const Engine::Vec3 s = t.localScale();
        // Taking the absolute value first keeps a layer already mirrored from flipping back on the
        // next change.
        t.SetLocalScale({mirror * std::abs(s.x), s.y, s.z});
        Shade(layer, light);
    }
}
