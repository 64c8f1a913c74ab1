#pragma once
// An orthographic camera: it shows `orthographicSize` world units above and below its position,
// so its zoom is that size (smaller is closer). World units are 100 reference pixels at the
// default size of 6.4, which is what the 720 x 1280 canvas shows.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Engine {

class Camera : public Behaviour {
public:
    static constexpr float kDefaultOrthographicSize = 6.4f;

    // The enabled camera with the lowest depth (the first enabled of equal depths); none without one.
    static Camera* main();

    bool orthographic() const { return true; }
    float orthographicSize() const { return mSize; }
    // Sizes of 0 or less show nothing of the world (the view would be degenerate).
    void SetOrthographicSize(float size) { mSize = size; }
    Color backgroundColor() const { return mBackground; }
    void SetBackgroundColor(Color c) { mBackground = c; }
    int depth() const { return mDepth; }
    void SetDepth(int depth) { mDepth = depth; }

    // Screen pixels per world unit at the current screen height and size; 0 for a degenerate view.
    float pixelsPerUnit() const;
    // Screen points are pixels from the lower-left corner, y up (as the interface counts them).
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    float mSize = kDefaultOrthographicSize;
    Color mBackground{0.17f, 0.13f, 0.21f, 1};
    int mDepth = 0;
};

}  // namespace Engine
