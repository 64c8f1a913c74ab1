#pragma once
// Zooms an orthographic camera with the mouse wheel: one step of 0.1 per frame the wheel turns.
#include "engine/core/component.h"
#include "engine/render/camera.h"

namespace Common::Effect {

class Camera2DController : public Engine::Behaviour {
public:
    static constexpr float kStep = 0.1f;
    // The smallest size the wheel leaves: at 0 or below the view collapses or turns over.
    static constexpr float kMinimumSize = 0.1f;

    Engine::Handle<Engine::Camera> Camera2D;

    void Update() override;
};

}  // namespace Common::Effect
