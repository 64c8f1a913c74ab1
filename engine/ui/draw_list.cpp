/*
 * Turns each graphic of the canvas walk into a flat draw command in screen pixels. Position,
 * scale, rotation and mirroring are read back from the world matrix, then the image or text fields
 * are filled in. Commands leave in walk order through the callback, and CollectDrawList merely
 * stores them.
 */
#include "engine/ui/draw_list.h"

#include <cmath>
#include <numbers>

#include "engine/ui/canvas_walk.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace Engine {

void WalkDrawList(const std::function<void(const DrawCommand&)>& emit) {
    Detail::WalkCanvases([&](Graphic& g, const Mat4& world, const Rect& local, const Detail::Clip& clip) {
        DrawCommand cmd;
        const Vec3 origin = world.MultiplyPoint({0, 0, 0});
        const Vec3 ax = world.MultiplyVector({1, 0, 0});
        const Vec3 ay = world.MultiplyVector({0, 1, 0});
        // Screen length of one local unit along each axis; a turn of 60 degrees about the vertical
        // axis halves sx.
        const float sx = ax.xy().Length(), sy = ay.xy().Length();
        cmd.pivot = origin.xy();
        // Axes of opposite handedness on the screen are a mirror, not a half turn: the turn then
        // comes from the y axis, which stays upright.
        cmd.flipX = ax.x * ay.y - ax.y * ay.x < 0;
        if (cmd.flipX) {
            // A y axis turned by an angle a points to (-sin a, cos a), hence the swapped
            // arguments.
            cmd.rotation = float(std::atan2(-ay.x, ay.y) * 180.0 / std::numbers::pi);
            // Mirrored about the origin: local x from 0 to 100 at origin 200 and scale 1 covers
            // 100 to 200.
            cmd.rect = {origin.x - (local.x + local.width) * sx, origin.y + local.y * sy, local.width * sx,
                        local.height * sy};
        } else {
            cmd.rotation = float(std::atan2(ax.y, ax.x) * 180.0 / std::numbers::pi);
            cmd.rect = {origin.x + local.x * sx, origin.y + local.y * sy, local.width * sx, local.height * sy};
        }
        cmd.clipped = clip.clipped;
        cmd.clip = clip.area;
        cmd.color = g.color();
        cmd.source = g.gameObject();
        if (auto* image = dynamic_cast<Image*>(&g)) {
            cmd.kind = DrawCommand::Kind::Image;
            cmd.sprite = image->sprite();
            if (auto& m = image->sharedMaterial()) {
                cmd.uvScale = m->mainTextureScale();
                cmd.uvOffset = m->mainTextureOffset();
            }
            cmd.preserveAspect = image->preserveAspect();
        } else if (auto* text = dynamic_cast<Text*>(&g)) {
            cmd.kind = DrawCommand::Kind::Text;
            cmd.text = text->text();
            // Uses the full vertical scale, the object's own included: size 30 at 1.5 becomes 45
            // pixels.
            cmd.fontSize = float(text->fontSize()) * sy;
            cmd.alignment = text->alignment();
        } else {
            // Other kinds of graphic produce no command.
            return;
        }
        emit(cmd);
    });
}

// The commands hold plain pointers in source, which must not be followed after those objects are
// destroyed.
std::vector<DrawCommand> CollectDrawList() {
    std::vector<DrawCommand> out;
    WalkDrawList([&](const DrawCommand& c) { out.push_back(c); });
    return out;
}

}  // namespace Engine
