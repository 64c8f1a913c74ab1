/*
 * Attaches pointer handlers to objects through one adapter component per kind of event. Each
 * setter names its adapter type, AdapterOf finds or adds that component, and the handler is moved
 * into it. A null object is ignored.
 */
#include "common/ui/event_trigger_manager.h"

namespace Common::Event {

namespace {
template <class Adapter>
Adapter* AdapterOf(Engine::GameObject* obj) {
    // Looking first keeps repeated calls from stacking adapters of one kind on the object.
    if (auto* a = obj->GetComponent<Adapter>()) return a;
    return obj->AddComponent<Adapter>();
}
}  // namespace

void EventTriggerManager::SetClickHandler(Engine::GameObject* obj, VoidPointerDataDelegate handler) {
    // An empty handler replaces the old one but leaves the adapter on the object.
    if (obj) AdapterOf<EventPointerClickHandler>(obj)->ClickHandler = std::move(handler);
}
void EventTriggerManager::SetEnterHandler(Engine::GameObject* obj, VoidPointerDataDelegate handler) {
    if (obj) AdapterOf<EventPointerEnterHandler>(obj)->EnterHandler = std::move(handler);
}
void EventTriggerManager::SetExitHandler(Engine::GameObject* obj, VoidPointerDataDelegate handler) {
    if (obj) AdapterOf<EventPointerExitHandler>(obj)->ExitHandler = std::move(handler);
}
void EventTriggerManager::SetDownHandler(Engine::GameObject* obj, VoidPointerDataDelegate handler) {
    if (obj) AdapterOf<EventPointerDownHandler>(obj)->DownHandler = std::move(handler);
}
void EventTriggerManager::SetUpHandler(Engine::GameObject* obj, VoidPointerDataDelegate handler) {
    if (obj) AdapterOf<EventPointerUpHandler>(obj)->UpHandler = std::move(handler);
}
void EventTriggerManager::SetDragHandler(Engine::GameObject* obj, VoidPointerDataDelegate handler) {
    // Dragging and its end use separate adapters, so setting one leaves the other unchanged.
    if (obj) AdapterOf<EventDragHandler>(obj)->DragHandler = std::move(handler);
}
void EventTriggerManager::SetEndDragHandler(Engine::GameObject* obj, VoidPointerDataDelegate handler) {
    if (obj) AdapterOf<EventEndDragHandler>(obj)->EndDragHandler = std::move(handler);
}

}  // namespace Common::Event
