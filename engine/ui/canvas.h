#pragma once
// A root of interface drawing. A root canvas lays itself out over the screen: its rectangle is the
// reference size (720 x 1280 by default) scaled to the screen. Fit scales by whichever of width and
// height fits and centres the canvas, leaving bars at the sides (letterboxed); MatchWidth and
// MatchHeight scale by one side and stretch the canvas rectangle along the other.
//
// Draw order: root canvases by sortingOrder (equal orders in hierarchy order), and inside a canvas
// its objects in hierarchy order, parents before children. A nested canvas with overrideSorting
// joins the root canvases' order with its own sortingOrder; without it, it draws in place.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Engine {

class RectTransform;

enum class CanvasScaleMode { Fit, MatchWidth, MatchHeight };

class Canvas : public Behaviour {
public:
    static constexpr Vec2 kReferenceResolution{720, 1280};

    Vec2 referenceResolution() const { return mReference; }
    void SetReferenceResolution(Vec2 size) { mReference = size; }
    CanvasScaleMode scaleMode() const { return mScaleMode; }
    void SetScaleMode(CanvasScaleMode mode) { mScaleMode = mode; }
    int sortingOrder() const { return mSortingOrder; }
    void SetSortingOrder(int order) { mSortingOrder = order; }
    bool overrideSorting() const { return mOverrideSorting; }
    void SetOverrideSorting(bool on) { mOverrideSorting = on; }

    bool isRootCanvas() const;
    Canvas* rootCanvas();
    // Screen pixels per canvas unit.
    float scaleFactor();
    // The part of the screen the canvas covers, in pixels.
    Rect screenRect();
    // Canvas units (from the canvas's lower-left corner) to screen pixels and back.
    Vec2 CanvasToScreen(Vec2 canvasPoint);
    Vec2 ScreenToCanvas(Vec2 screen);

    // Places a root canvas over the current screen size (runs by itself whenever geometry is asked).
    void UpdateLayout();
    RectTransform* rectTransform();

    // Canvases that draw, in draw order (roots and overriding nested ones).
    static std::vector<Canvas*> ActiveCanvasesInDrawOrder();

    void Awake() override;

private:
    Vec2 mReference = kReferenceResolution;
    CanvasScaleMode mScaleMode = CanvasScaleMode::Fit;
    int mSortingOrder = 0;
    bool mOverrideSorting = false;
};

// A root object with a canvas, laid out over the screen.
Canvas* CreateCanvas(std::string name, int sortingOrder = 0, GameObject* parent = nullptr);

}  // namespace Engine
