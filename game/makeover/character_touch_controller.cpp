/*
 * Rotates the character from pointer drags. A press stores the root's current angles, and each
 * drag event computes the rotation afresh from those angles and the whole distance since the
 * press, so steps never add up rounding errors.
 */
#include "game/makeover/character_touch_controller.h"

#include "common/ui/event_trigger_manager.h"
#include "engine/core/application.h"

using Engine::GameObject;
using Engine::PointerEventData;

void CharacterTouchController::Start() {
    Common::Event::EventTriggerManager::SetDownHandler(
        gameObject(), [self = Engine::Handle<CharacterTouchController>(this)](GameObject* go, PointerEventData& e) {
            if (self) self->OnDown(go, e);
        });
    Common::Event::EventTriggerManager::SetDragHandler(
        gameObject(), [self = Engine::Handle<CharacterTouchController>(this)](GameObject* go, PointerEventData& e) {
            if (self) self->OnDrag(go, e);
        });
}

void CharacterTouchController::OnDown(GameObject*, PointerEventData&) {
    if (CharacterRoot) mStartRotate = CharacterRoot->transform().eulerAngles();
}

void CharacterTouchController::OnDrag(GameObject*, PointerEventData& e) {
    if (!CharacterRoot) return;
    // Guards the division below.
    if (Engine::Screen::width() <= 0) return;
    float dx = e.position().x - e.pressPosition().x;
    // On a screen 1000 wide, dragging 250 to the right gives 250 / 1000 * -200 = -50 degrees.
    float angle = dx / float(Engine::Screen::width()) * kDegreesPerScreenWidth;
    CharacterRoot->transform().SetEulerAngles(mStartRotate + Engine::Vec3(0, angle, 0));
}
