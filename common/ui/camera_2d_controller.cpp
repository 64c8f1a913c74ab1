/*
 * Turns the wheel's direction, not its speed, into a fixed change of camera size.
 */
#include "common/ui/camera_2d_controller.h"

#include <algorithm>

#include "engine/input/input.h"

namespace Common::Effect {

void Camera2DController::Update() {
    if (!Camera2D) return;
    const float wheel = Engine::Input::GetAxis("Mouse ScrollWheel");
    float step = 0;
    if (wheel > 0)
        step = kStep;
    else if (wheel < 0)
        step = -kStep;
    if (step == 0) return;
    // Size 5 grows to 5.1 on a positive step; 0.15 less a step is held at 0.1.
    Camera2D->SetOrthographicSize(std::max(kMinimumSize, Camera2D->orthographicSize() + step));
}

}  // namespace Common::Effect
