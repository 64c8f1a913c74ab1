/*
 * Keeps enabled cameras in a context-held list from which the main one is picked, and converts
 * between world units and screen pixels through one scale, pixelsPerUnit().
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/core/application.h"
#include "engine/core/context.h"

namespace Engine {
namespace {
struct EnabledCameras {
    std::vector<Camera*> list;
};
ATELIER_CONTEXT_STATE(EnabledCameras, Cameras);
std::vector<Camera*>& Enabled() { return Context::Get<EnabledCameras>().list; }
}  // namespace

Camera* Camera::main() {
    Camera* best = nullptr;
    // The strict comparison keeps the earlier entry on a tie; re-enabling a camera moves it to the
    // back.
    for (auto* c : Enabled())
        if (!best || c->depth() < best->depth()) best = c;
    return best;
}

void Camera::OnEnable() { Enabled().push_back(this); }
void Camera::OnDisable() { std::erase(Enabled(), this); }

float Camera::pixelsPerUnit() const {
    if (mSize <= 0) return 0;
    // A height of 1280 at size 6.4 gives 1280 / 12.8 = 100.
    return static_cast<float>(Screen::height()) / (2 * mSize);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Vec3 eye = transform().position();
    const float ppu = pixelsPerUnit();
    // With a scale of 0 every point lands on the screen's centre; z stays in world units.
    return {(world.x - eye.x) * ppu + Screen::width() / 2.0f, (world.y - eye.y) * ppu + Screen::height() / 2.0f,
            world.z - eye.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    const Vec3 eye = transform().position();
    const float ppu = pixelsPerUnit();
    // Avoids dividing by zero: a degenerate view answers the camera's own position, ignoring
    // screen.z.
    if (ppu <= 0) return eye;
    return {(screen.x - Screen::width() / 2.0f) / ppu + eye.x, (screen.y - Screen::height() / 2.0f) / ppu + eye.y,
            screen.z + eye.z};
}

}  // namespace Engine
