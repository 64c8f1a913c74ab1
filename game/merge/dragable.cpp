/*
 * Turns pointer drags into positions on the parent. Start installs two handlers; both convert the
 * pointer through BoardPoint, then OnDrag moves the object there and OnEndDrag passes the point to
 * the release callback. Nothing snaps to a cell here: that is left to whoever receives the
 * callback.
 */
#include "game/merge/dragable.h"

#include "common/ui/event_trigger_manager.h"
#include "engine/ui/rect_transform.h"

using Engine::GameObject;
using Engine::PointerEventData;
using Engine::Vec2;

void Dragable::Start() {
    // The handlers capture a handle and test it, so an event that finds the component gone does
    // nothing.
    Common::Event::EventTriggerManager::SetDragHandler(
        gameObject(), [self = Engine::Handle<Dragable>(this)](GameObject* go, PointerEventData& e) {
            if (self) self->OnDrag(go, e);
        });
    Common::Event::EventTriggerManager::SetEndDragHandler(
        gameObject(), [self = Engine::Handle<Dragable>(this)](GameObject* go, PointerEventData& e) {
            if (self) self->OnEndDrag(go, e);
        });
}

bool Dragable::BoardPoint(const PointerEventData& e, Vec2& point) const {
    GameObject* parent = gameObject()->parent();
    const Engine::RectTransform* container = parent ? parent->GetComponent<Engine::RectTransform>() : nullptr;
    if (!container) return false;
    Vec2 local;
    if (!Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(container, e.position(), e.pressEventCamera(),
                                                                          local))
        return false;
    // Local points count from the pivot; the board counts from its lower-left corner.
    Engine::Rect r = container->rect();
    // For a container 700 wide with a centred pivot r.x is -350, so local x -300 becomes 50, the
    // middle of the first column.
    point = {local.x - r.x, local.y - r.y};
    return true;
}

void Dragable::OnDrag(GameObject*, PointerEventData& e) {
    Vec2 point;
    if (!isActiveAndEnabled() || !BoardPoint(e, point)) return;
    Engine::GetOrAddRectTransform(gameObject())->SetAnchoredPosition(point);
    gameObject()->SetAsLastSibling();
}

void Dragable::OnEndDrag(GameObject*, PointerEventData& e) {
    Vec2 point;
    if (!isActiveAndEnabled() || !BoardPoint(e, point)) return;
    mReleaseCallback(gameObject(), point);
}
