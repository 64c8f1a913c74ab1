#pragma once
// Screen pixels to the interface's 720 x 1280 reference canvas and back. The factor is taken from
// the screen size at the first conversion (or an explicit Init) and kept until Init runs again.
#include "engine/core/context.h"
#include "engine/core/math.h"

namespace Engine {
class GameObject;
}

namespace Common::UI {

class UIUtil {
public:
    static constexpr float kAspect = 1.7777778f;  // reference height over width, 16:9

    // Canvas units per screen pixel: by width, or by height on screens wider than 16:9.
    static void Init();
    static Engine::Vec2 ScreenToCanvas(Engine::Vec2 screen);
    static Engine::Vec2 CanvasToScreen(Engine::Vec2 canvas);
    // The sum of the anchored positions of the object's rectangle and of every enclosing one.
    static Engine::Vec2 UIWorldPosition(Engine::GameObject* object);

    static float kFactor() { return S().factor; }
    static bool inited() { return S().inited; }

private:
    struct State {
        float factor = 1;
        bool inited = false;
    };
    static State& S() { return Engine::Context::Get<State>(); }
    ATELIER_CONTEXT_STATE(State, UiUtil);
};

}  // namespace Common::UI
