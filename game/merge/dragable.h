#pragma once
// Lets the player drag an element across the board; the drop point goes to the release callback.
#include "common/base/callback.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/event_data.h"

class Dragable : public Engine::Behaviour {
public:
    void Start() override;
    void OnDrag(Engine::GameObject* go, Engine::PointerEventData& e);
    void OnEndDrag(Engine::GameObject* go, Engine::PointerEventData& e);
    void SetDragEndCallback(Callback<Engine::GameObject*, Engine::Vec2> callback) {
        mReleaseCallback = std::move(callback);
    }

private:
    // The pointer in the board container's space (origin at its lower-left corner).
    bool BoardPoint(const Engine::PointerEventData& e, Engine::Vec2& point) const;

    Callback<Engine::GameObject*, Engine::Vec2> mReleaseCallback;
};
