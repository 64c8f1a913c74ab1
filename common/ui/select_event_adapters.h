#pragma once
// The two selection adapters: called when their object becomes the selected interface object, and
// every frame while it is. Code that wants them adds the component and sets the field itself.
#include "common/ui/pointer_event_delegates.h"
#include "engine/core/component.h"
#include "engine/ui/event_handlers.h"

namespace Common::Event {

class EventSelectDataHandler : public Engine::Behaviour, public Engine::ISelectHandler {
public:
    VoidSelectDataDelegate SelectHandler;
    void OnSelect(Engine::BaseEventData& eventData) override {
        if (SelectHandler) SelectHandler(gameObject(), eventData);
    }
};

class EventUpdateSelectDataHandler : public Engine::Behaviour, public Engine::IUpdateSelectedHandler {
public:
    VoidSelectDataDelegate UpdateSelectHandler;
    void OnUpdateSelected(Engine::BaseEventData& eventData) override {
        if (UpdateSelectHandler) UpdateSelectHandler(gameObject(), eventData);
    }
};

}  // namespace Common::Event
