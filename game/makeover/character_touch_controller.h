#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/event_data.h"

// Turns the character about its vertical axis while the player drags across it.
class CharacterTouchController : public Engine::Behaviour {
public:
    static constexpr float kDegreesPerScreenWidth = -200;

    Engine::Handle<Engine::GameObject> CharacterRoot;

    void Start() override;
    void OnDown(Engine::GameObject* go, Engine::PointerEventData& e);
    void OnDrag(Engine::GameObject* go, Engine::PointerEventData& e);

private:
    Engine::Vec3 mStartRotate;
};
