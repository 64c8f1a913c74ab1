/*
 * Bridges the engine's pointer interfaces to function fields that can be assigned at run time.
 * Code adds the component for the event it wants to an object and sets the field; the engine's
 * virtual call then reaches that function. Fields start empty and are tested first, because
 * calling an empty std::function throws.
 */
#pragma once
// One small component per pointer report kind, each calling one handler field with its own object
// and the event data. An adapter never changes or consumes the event.
#include "common/ui/pointer_event_delegates.h"
#include "engine/core/component.h"
#include "engine/ui/event_handlers.h"

namespace Common::Event {

class EventPointerClickHandler : public Engine::Behaviour, public Engine::IPointerClickHandler {
public:
    // Holds a single function: assigning again replaces the earlier one instead of adding to it.
    VoidPointerDataDelegate ClickHandler;
    void OnPointerClick(Engine::PointerEventData& eventData) override {
        // Passing the owning object lets one function serve several objects and still tell them
        // apart.
        if (ClickHandler) ClickHandler(gameObject(), eventData);
    }
};

class EventPointerEnterHandler : public Engine::Behaviour, public Engine::IPointerEnterHandler {
public:
    VoidPointerDataDelegate EnterHandler;
    void OnPointerEnter(Engine::PointerEventData& eventData) override {
        if (EnterHandler) EnterHandler(gameObject(), eventData);
    }
};

// Separate from the enter adapter, so a hover effect that must also be undone needs both
// components.
class EventPointerExitHandler : public Engine::Behaviour, public Engine::IPointerExitHandler {
public:
    VoidPointerDataDelegate ExitHandler;
    void OnPointerExit(Engine::PointerEventData& eventData) override {
        if (ExitHandler) ExitHandler(gameObject(), eventData);
    }
};

class EventPointerDownHandler : public Engine::Behaviour, public Engine::IPointerDownHandler {
public:
    VoidPointerDataDelegate DownHandler;
    void OnPointerDown(Engine::PointerEventData& eventData) override {
        // The event data goes on by reference, so changes made by the assigned function are
        // visible to whoever holds the same event afterwards.
        if (DownHandler) DownHandler(gameObject(), eventData);
    }
};

class EventPointerUpHandler : public Engine::Behaviour, public Engine::IPointerUpHandler {
public:
    VoidPointerDataDelegate UpHandler;
    void OnPointerUp(Engine::PointerEventData& eventData) override {
        if (UpHandler) UpHandler(gameObject(), eventData);
    }
};

class EventDragHandler : public Engine::Behaviour, public Engine::IDragHandler {
public:
    VoidPointerDataDelegate DragHandler;
    void OnDrag(Engine::PointerEventData& eventData) override {
        if (DragHandler) DragHandler(gameObject(), eventData);
    }
};

// Independent of EventDragHandler: code that follows a drag and also acts on its end adds both and
// sets both fields.
class EventEndDragHandler : public Engine::Behaviour, public Engine::IEndDragHandler {
public:
    VoidPointerDataDelegate EndDragHandler;
    void OnEndDrag(Engine::PointerEventData& eventData) override {
        if (EndDragHandler) EndDragHandler(gameObject(), eventData);
    }
};

}  // namespace Common::Event
