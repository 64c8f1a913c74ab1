/*
 * Keeps the enabled cameras in one list, in the order they were enabled, and converts between
 * viewport pixels and world units through ViewRect. Disabling the front camera makes the next one
 * main; enabling it again puts it at the back.
 */
#include "engine/effects/ortho_camera.h"

#include <algorithm>
#include <vector>

#include "engine/core/game_object.h"

namespace Engine {

namespace {
// Never destroyed: cameras that die in the world's own teardown after main() still look here.
std::vector<Handle<OrthoCamera>>& Enabled() {
    static auto* cameras = new std::vector<Handle<OrthoCamera>>;
    return *cameras;
}
}  // namespace

OrthoCamera::~OrthoCamera() {
    std::erase_if(Enabled(), [this](const Handle<OrthoCamera>& h) { return !h || h.get() == this; });
}

OrthoCamera* OrthoCamera::main() {
    auto& cameras = Enabled();
    std::erase_if(cameras, [](const Handle<OrthoCamera>& h) { return !h; });
    return cameras.empty() ? nullptr : cameras.front().get();
}

void OrthoCamera::OnEnable() { Enabled().push_back(this); }

void OrthoCamera::OnDisable() {
    std::erase_if(Enabled(), [this](const Handle<OrthoCamera>& h) { return !h || h.get() == this; });
}

Rect OrthoCamera::ViewRect(float aspect) const {
    const Vec3 c = transform().position();
    // Size 640 and aspect 0.5 around the origin give h = 1280 and w = 640, so the rectangle starts
    // at (-320, -640).
    const float h = 2 * mSize;
    const float w = h * aspect;
    return {c.x - w / 2, c.y - h / 2, w, h};
}

Vec3 OrthoCamera::ViewportToWorld(Vec2 pixel, float width, float height) const {
    if (width <= 0 || height <= 0) return transform().position();
    const Rect r = ViewRect(width / height);
    return {r.x + pixel.x / width * r.width, r.y + pixel.y / height * r.height, 0};
}

Vec2 OrthoCamera::WorldToViewport(Vec3 world, float width, float height) const {
    if (width <= 0 || height <= 0) return {};
    const Rect r = ViewRect(width / height);
    // A size or aspect of 0 gives an empty rectangle, which would otherwise be divided by here.
    if (r.width == 0 || r.height == 0) return {};
    return {(world.x - r.x) / r.width * width, (world.y - r.y) / r.height * height};
}

}  // namespace Engine
