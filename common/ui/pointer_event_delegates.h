#pragma once
// The handler shapes the event adapters call. A handler is a plain function value; an empty one
// is simply not called.
#include <functional>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/input/key_code.h"
#include "engine/ui/event_data.h"

namespace Common::Event {

using VoidPointerDataDelegate = std::function<void(Engine::GameObject* go, Engine::PointerEventData& eventData)>;
using VoidSelectDataDelegate = std::function<void(Engine::GameObject* go, Engine::BaseEventData& eventData)>;
using VoidDelegate = std::function<void(Engine::GameObject* go)>;
using BoolDelegate = std::function<void(Engine::GameObject* go, bool state)>;
using FloatDelegate = std::function<void(Engine::GameObject* go, float delta)>;
using VectorDelegate = std::function<void(Engine::GameObject* go, Engine::Vec2 delta)>;
using ObjectDelegate = std::function<void(Engine::GameObject* go, Engine::GameObject* obj)>;
using KeyCodeDelegate = std::function<void(Engine::GameObject* go, Engine::KeyCode key)>;

}  // namespace Common::Event
