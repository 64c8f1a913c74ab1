#pragma once
// Lets the player drag an element across its parent (the board container); the drop point goes to
// the release callback. A disabled Dragable does not move.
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
    // The pointer in the parent's space, origin at its lower-left corner (where anchored positions count from).
    bool BoardPoint(const Engine::PointerEventData& e, Engine::Vec2& point) const;

    Callback<Engine::GameObject*, Engine::Vec2> mReleaseCallback;
};
