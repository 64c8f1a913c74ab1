#pragma once
// Wires a handler to a pointer report of an object in one call: the adapter of that kind is added
// when the object has none, and its handler is replaced (handlers are not combined).
#include "common/ui/pointer_event_adapters.h"

namespace Common::Event {

class EventTriggerManager {
public:
    static void SetClickHandler(Engine::GameObject* obj, VoidPointerDataDelegate handler);
    static void SetEnterHandler(Engine::GameObject* obj, VoidPointerDataDelegate handler);
    static void SetExitHandler(Engine::GameObject* obj, VoidPointerDataDelegate handler);
    static void SetDownHandler(Engine::GameObject* obj, VoidPointerDataDelegate handler);
    static void SetUpHandler(Engine::GameObject* obj, VoidPointerDataDelegate handler);
    static void SetDragHandler(Engine::GameObject* obj, VoidPointerDataDelegate handler);
    static void SetEndDragHandler(Engine::GameObject* obj, VoidPointerDataDelegate handler);
};

}  // namespace Common::Event
