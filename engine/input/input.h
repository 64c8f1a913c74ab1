#pragma once
// Mouse, touch and keyboard state for one frame, fed by SDL events (the window owner forwards them
// during the Input stage) or by synthetic events (tests, automation).
//
// Screen points are pixels with the origin at the lower-left corner and y growing up; SDL's
// y-down window coordinates are flipped on the way in. A window on a high-density display (the
// browser on a phone) measures the mouse in its own units, several pixels each: the window owner
// says how many (SetPixelsPerWindowUnit). Touches come as shares of the window and need no scale.
//
// Pointer ids: -1 is the left mouse button, -2 the right one, -3 the middle one; touches count
// from 0. Synthetic events queue until the next Input stage, so a test calls Simulate... and then
// runs a frame.
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/key_code.h"

union SDL_Event;

namespace Engine {

enum class PointerAction { Down, Move, Up };

// One pointer event of this frame, in the order it happened.
struct PointerInput {
    PointerAction action = PointerAction::Down;
    int pointerId = -1;
    Vec2 position;
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;
    Vec2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    static void HandleSdlEvent(const SDL_Event& event);

    // Synthetic input, applied at the start of the next frame in the order given.
    static void SimulatePointerDown(Vec2 screen, int pointerId = -1);
    static void SimulatePointerMove(Vec2 screen, int pointerId = -1);
    static void SimulatePointerUp(Vec2 screen, int pointerId = -1);
    static void SimulateKeyDown(KeyCode key);
    static void SimulateKeyUp(KeyCode key);
    static void SimulateText(const std::string& utf8);
    // Wheel notches; positive scrolls up (away from the user).
    static void SimulateScroll(float notches);

    // Mouse (touch 0 also drives these, as phones do).
    static Vec2 mousePosition();
    static bool GetMouseButton(int button);      // 0 left, 1 right, 2 middle
    static bool GetMouseButtonDown(int button);  // pressed this frame
    static bool GetMouseButtonUp(int button);    // released this frame
    static Vec2 mouseScrollDelta();              // notches this frame

    // Keyboard.
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();
    // Text typed this frame (UTF-8); a backspace shows as "\b", return as "\n".
    static const std::string& inputString();

    // Touches down (or ended) this frame.
    static int touchCount();
    static Touch GetTouch(int index);

    // Named axes: "Mouse ScrollWheel" (0.1 per notch), "Mouse X" / "Mouse Y" (0.1 per pixel moved),
    // "Horizontal" (left/right arrows, A/D) and "Vertical" (down/up arrows, S/W) from -1 to 1.
    // An unknown name logs an error and reads 0.
    static float GetAxis(const std::string& name);
    static float GetAxisRaw(const std::string& name);

    // The pointer events of this frame; the pointer system consumes them.
    static const std::vector<PointerInput>& pointerEvents();

    // Output pixels to one window unit, across and down (1 by default). It belongs to the window,
    // so Reset keeps it.
    static void SetPixelsPerWindowUnit(Vec2 scale);
    static Vec2 pixelsPerWindowUnit();

    // Frame loop hook (installed with the first use): clears the per-frame state and applies the
    // queued synthetic events.
    static void BeginFrame();
    // Forgets every key, button, touch and queued event (tests).
    static void Reset();
};

}  // namespace Engine
