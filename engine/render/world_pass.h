#pragma once
// The frame's world part, for the render device: sprite renderers, particle effects and other
// world sources through the main camera, and particle effects that live on a canvas.
#include <functional>
#include <map>
#include <vector>

#include "engine/render/render_device.h"

namespace Engine {

class ParticleSystem;

using WorldSource = std::function<void(std::vector<WorldQuad>&)>;

namespace Detail {

struct ParticleSets {
    std::vector<ParticleSystem*> world;   // world units, drawn through the camera
    std::vector<ParticleSystem*> screen;  // under a canvas: screen points, drawn over the interface
};
// The active effects that have particles out.
ParticleSets CollectParticles();

// What the world shows this frame: its quads in drawing order and the camera they are seen through
// (no quads without a main camera).
struct WorldView {
    std::vector<WorldQuad> quads;
    Vec3 eye;
    float pixelsPerUnit = 0;
};
// Everything of the world, in sorting order, through the main camera.
WorldView CollectWorld(const std::vector<ParticleSystem*>& particles, const std::map<int, WorldSource>& sources);
void DrawWorld(const WorldView& view);

// Effects under a canvas, as quads in screen points (one pixel per unit, the eye at the centre).
WorldView CollectScreenParticles(const std::vector<ParticleSystem*>& systems);

}  // namespace Detail
}  // namespace Engine
