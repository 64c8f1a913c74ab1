#pragma once
// An orthographic camera for the 2-D world: it looks down -z from its object's position and sees
// `orthographicSize` units above and below its centre (so 2 × size units from bottom to top).
// The first enabled one is the main camera.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Engine {

class OrthoCamera : public Behaviour {
public:
    ~OrthoCamera() override;

    float orthographicSize() const { return mSize; }
    void SetOrthographicSize(float size) { mSize = size; }
    Color backgroundColor() const { return mBackground; }
    void SetBackgroundColor(Color c) { mBackground = c; }

    // The world rectangle the camera sees on a viewport of the given aspect (width / height).
    Rect ViewRect(float aspect) const;
    // A point on a viewport of `width` × `height` pixels (y up) to the world and back.
    Vec3 ViewportToWorld(Vec2 pixel, float width, float height) const;
    Vec2 WorldToViewport(Vec3 world, float width, float height) const;

    // The camera the scene is drawn through, or none.
    static OrthoCamera* main();

    void OnEnable() override;
    void OnDisable() override;

private:
    float mSize = 640;  // half the 1280-unit reference height
    Color mBackground = Color::Black();
};

}  // namespace Engine
