#pragma once
// The pointer system: turns the frame's pointer events into reports to interface objects.
// It runs in the Pointer stage of every frame (installed with the first canvas).
//
// Hit testing: the top-most drawn graphic that is a raycast target, active and enabled, in an
// active canvas, whose rectangle holds the point where no mask above it hides it.
//
// One press:
//  1. Down: the pressed object is the nearest object at or above the hit one that takes
//     pointer-down reports, else the nearest that takes clicks; it gets pointer-down. The dragged
//     object is the nearest that takes drag reports. Selection moves to the nearest object that
//     takes select reports (or to none).
//  2. Moves: once the pointer is at least the drag threshold away from the press, the press is
//     dragging: begin-drag, then, if the dragged object is not the pressed one, pointer-up to the
//     pressed object (the press can no longer click); from then on every move is a drag report.
//  3. Up: pointer-up to the pressed object (unless it had it in 2), then a click if the press is
//     still clickable and the nearest click taker under the pointer is the pressed object, then,
//     when dragging, drop to the object under the pointer and end-drag to the dragged object. The
//     dragging flag is cleared after end-drag.
// Enter and exit follow the object under the pointer (and its ancestors); a finger enters at its
// press and exits after its release. Reports to destroyed objects are dropped.
#include <functional>
#include <map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/ui/canvas_walk.h"
#include "engine/ui/event_data.h"

namespace Engine {

class EventSystem {
public:
    static EventSystem& current();

    // A disabled pointer system sends no reports (input is still read).
    bool enabled() const { return mEnabled; }
    void SetEnabled(bool on) { mEnabled = on; }

    int pixelDragThreshold() const { return mDragThreshold; }
    void SetPixelDragThreshold(int pixels) { mDragThreshold = pixels; }

    GameObject* currentSelectedGameObject() const { return mSelected.get(); }
    // Sends deselect to the old object and select to the new one (none deselects).
    void SetSelectedGameObject(GameObject* go);

    // Every hit at a screen point, top-most first.
    std::vector<RaycastResult> RaycastAll(Vec2 screen);
    // The top-most hit's object, or none.
    GameObject* Raycast(Vec2 screen);
    // True while the pointer is over an interface object.
    bool IsPointerOverGameObject(int pointerId = -1);
    // The pointer's state, or none for a pointer never seen.
    const PointerEventData* pointerData(int pointerId) const;

    // One frame of reports (the Pointer stage).
    void Process();
    // Forgets pointers, presses and the selection (tests, scene switches).
    void Reset();
    // Hit tests read a list of targets built once and dropped whenever a report ran (handlers may
    // move, add or destroy objects) or a new frame began.
    void InvalidateTargets() { mTargetsValid = false; }

    // Ensures the frame stage is installed.
    static void Install();

private:
    friend class Context;
    EventSystem();
    struct Target {
        Handle<GameObject> object;
        Rect screen;       // bounding rectangle
        bool axisAligned;  // the bounding rectangle is exact
        Mat4 worldToLocal;
        Rect local;
        Detail::Clip clip;  // a point outside never hits, so a masked-off button cannot be tapped
    };
    void BuildTargets();
    void ProcessDown(PointerEventData& data, Vec2 position);
    void ProcessMove(PointerEventData& data, Vec2 position);
    void ProcessUp(PointerEventData& data, Vec2 position);
    void UpdateHover(PointerEventData& data, GameObject* newEnter);
    void UpdateSelected();

    bool mEnabled = true;
    int mDragThreshold = 10;
    Handle<GameObject> mSelected;
    std::map<int, PointerEventData> mPointers;
    std::vector<Target> mTargets;
    bool mTargetsValid = false;
    long long mTargetsFrame = -1;
};

// Calls `fn` on every component of `go` implementing T that is active and enabled; returns whether
// any took the report. `go` may be none.
template <class T>
bool ExecuteEvent(GameObject* go, const std::function<void(T&)>& fn);
// The nearest object at or above `go` with an active, enabled T handler.
template <class T>
GameObject* GetEventHandler(GameObject* go);

}  // namespace Engine

#include "engine/ui/event_system_impl.h"
