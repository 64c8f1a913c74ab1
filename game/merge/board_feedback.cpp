#include "game/merge/board_feedback.h"

#include "common/ui/particle_system_auto_destroy.h"
#include "engine/core/context.h"
#include "engine/effects/particle_system.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

using Engine::GameObject;
using Engine::Tween;
using Engine::Vec2;
using Engine::Vec3;

namespace BoardFeedback {

namespace {

constexpr Vec3 kOne{1, 1, 1};

// The board point `cell` of the container `board` as a world position (a screen point).
Vec3 WorldPoint(GameObject* board, Vec2 cell) {
    auto* rect = board->GetComponent<Engine::RectTransform>();
    const Engine::Rect r = rect->rect();
    // Board points count from the lower-left corner, local points from the pivot. On a board 800
    // wide with a centred pivot r.x is -400, so a cell.x of 100 becomes -300.
    const Vec2 screen = rect->LocalPointToScreenPoint({cell.x + r.x, cell.y + r.y});
    return {screen.x, screen.y, 0};
}

// Anchored at the board's lower-left corner, so the anchored position is a board point.
void PlaceAt(GameObject* go, Vec2 point) {
    auto* rect = go->GetComponent<Engine::RectTransform>();
    rect->SetAnchors({0, 0}, {0, 0});
    rect->SetAnchoredPosition(point);
}

// A picture-only copy of the view where it stands now, for the moment it takes the pair to meet.
GameObject* Ghost(const ElementView& view) {
    GameObject* root = view.gameObject();
    auto* rect = root->GetComponent<Engine::RectTransform>();
    GameObject* ghost = Engine::CreateUIObject("MergeGhost", root->parent(), {}, rect->size());
    PlaceAt(ghost, rect->anchoredPosition());
    auto* image = ghost->AddComponent<Engine::Image>();
    // The ghost must not catch taps or drops meant for the board beneath it.
    image->SetRaycastTarget(false);
    if (view.ElementSprite) {
        image->SetSprite(view.ElementSprite->sprite());
        image->SetPreserveAspect(view.ElementSprite->preserveAspect());
    }
    return ghost;
}

}  // namespace

void FlyIn(ElementView& view, Vec2 offset) {
    GameObject* picture = view.Picture.get();
    if (!picture) return;
    // Set at the offset at once, then tweened back to zero, the picture's resting place inside its
    // view.
    picture->transform().SetLocalPosition({offset.x, offset.y, 0});
    picture->transform().SetLocalScale({0.5f, 0.5f, 1});
    Tween::MoveLocal(picture, {0, 0, 0}, kFlySeconds).SetEase(Engine::Ease::OutCubic);
    Tween::ScaleLocal(picture, kOne, kFlySeconds).SetEase(Engine::Ease::OutBack);
}

void PullTogether(const ElementView& dragged, const ElementView& occupant, Vec2 cell) {
    GameObject* board = dragged.gameObject()->parent();
    if (!board || !board->GetComponent<Engine::RectTransform>()) return;
    const Vec3 meet = WorldPoint(board, cell);
    Engine::Handle<GameObject> boardHandle(board);
    for (const ElementView* view : {&occupant, &dragged}) {
        GameObject* ghost = Ghost(*view);
        Engine::Handle<GameObject> self(ghost);
        // Both ghosts arrive after the same time, so one of them is picked to set off the burst;
        // otherwise it would play twice.
        const bool last = view == &dragged;
        Tween::ScaleLocal(ghost, {0.6f, 0.6f, 1}, kPullSeconds).SetEase(Engine::Ease::InQuad);
        // The callback holds handles rather than raw pointers, since the ghost or the board may be
        // gone by the time the tween completes.
        Tween::Move(ghost, meet, kPullSeconds)
            .SetEase(Engine::Ease::InQuad)
            .OnComplete([self, boardHandle, cell, last] {
                if (self) Engine::Destroy(self.get());
                if (last && boardHandle) Burst(boardHandle.get(), cell);
            });
    }
}

void Pop(ElementView& view) {
    GameObject* picture = view.Picture.get();
    if (!picture) return;
    // Zero scale keeps the merged picture out of sight during the delay, while the ghosts are
    // still on their way.
    picture->transform().SetLocalScale({0, 0, 1});
    Tween::ScaleLocal(picture, kOne, kPopSeconds).SetEase(Engine::Ease::OutBack).SetDelay(kPullSeconds);
}

// Each burst of a run scatters differently, and a fresh run starts from the same first burst.
struct BurstSeeds {
    uint32_t next = 1;
};
ATELIER_CONTEXT_STATE(BurstSeeds, BoardFeedback);

void Burst(GameObject* parent, Vec2 point) {
    GameObject* go = Engine::CreateUIObject("MergeBurst", parent, {}, {0, 0});
    PlaceAt(go, point);
    // Particles live in screen points: sized by the canvas scale so the burst looks the same everywhere.
    const float scale = parent->transform().lossyScale().x;
    Engine::ParticleSystem::Settings s;
    s.duration = 0;
    s.rateOverTime = 0;
    s.burst = 24;
    s.startLifetime = 0.6f;
    s.startSpeed = 380 * scale;
    s.startSize = 30 * scale;
    s.startColor = {1, 0.7f, 0.22f, 1};  // warm gold: reads on the pale cells
    s.gravity = {0, -600 * scale, 0};
    s.seed = Engine::Context::Get<BurstSeeds>().next++;
    go->AddComponent<Engine::ParticleSystem>()->SetSettings(s);
    go->AddComponent<Common::Effect::ParticleSystemAutoDestroy>();
}

void Pulse(ElementView& view) {
    GameObject* picture = view.Picture.get();
    // A picture still flying in, popping up or pulsing is left alone, so that two tweens do not
    // fight over its scale.
    if (!picture || Tween::IsTweening(picture)) return;
    constexpr float kBeat = 0.3f;
    for (int i = 0; i < 2; ++i) {
        // The four tweens are queued by delay: grow at 0 s, shrink at 0.3, grow at 0.6, shrink at
        // 0.9. The last one ends at 1.2 s with the picture back at full size.
        Tween::ScaleLocal(picture, {1.15f, 1.15f, 1}, kBeat).SetEase(Engine::Ease::InOutQuad).SetDelay(2 * i * kBeat);
        Tween::ScaleLocal(picture, kOne, kBeat).SetEase(Engine::Ease::InOutQuad).SetDelay((2 * i + 1) * kBeat);
    }
}

}  // namespace BoardFeedback
