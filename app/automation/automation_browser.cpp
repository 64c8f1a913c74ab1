// What the page's JavaScript asks of the game in the browser build (window.atelier in
// web/page/atelier-page.js): the state a dump prints, and where on the canvas a board cell or an
// object is and what it shows, so tests and scripts give real pointer input at the right place.
#include <emscripten.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/automation/game_hooks.h"
#include "app/automation/script_runner.h"
#include "engine/browser/browser_frame_loop.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace {

std::string& Answer() {
    static std::string answer;  // read by the caller before its next call
    return answer;
}

// Screen points (origin lower-left) as canvas pixels (origin upper-left), as JSON.
const char* PointAnswer(Engine::Vec2 screen) {
    Answer() = nlohmann::json::array({screen.x, float(Engine::Screen::height()) - screen.y}).dump();
    return Answer().c_str();
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* atelier_state() {
    Answer() = App::Automation::StateDump().dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
    return Answer().c_str();
}

EMSCRIPTEN_KEEPALIVE const char* atelier_cell_point(int x, int y) {
    auto p = App::Automation::GameHooks::CellToCanvas(x, y);
    if (!p) return "null";
    return PointAnswer(App::Automation::CanvasToScreen(*p));
}

EMSCRIPTEN_KEEPALIVE const char* atelier_object_point(const char* path) {
    Engine::GameObject* go = Engine::World::Get().Find(path);
    if (!go || !go->IsAlive() || go->destroyPending() || !go->activeInHierarchy()) return "null";
    auto* rt = go->GetComponent<Engine::RectTransform>();
    if (!rt) return "null";
    return PointAnswer(rt->screenRect().center());
}

// The text shown at `path` (its own or its first child's), as a JSON string; null when none shows.
EMSCRIPTEN_KEEPALIVE const char* atelier_object_text(const char* path) {
    Engine::GameObject* go = Engine::World::Get().Find(path);
    if (!go || !go->IsAlive() || go->destroyPending()) return "null";
    auto* text = go->GetComponent<Engine::Text>();
    if (!text) text = go->GetComponentInChildren<Engine::Text>(true);
    if (!text || !text->gameObject()->activeInHierarchy() || !text->enabled()) return "null";
    Answer() = nlohmann::json(text->text()).dump();
    return Answer().c_str();
}

// Reference canvas units (720 x 1280, origin lower-left) to screen points, as JSON.
EMSCRIPTEN_KEEPALIVE const char* atelier_canvas_to_screen(float x, float y) {
    const Engine::Vec2 p = App::Automation::CanvasToScreen({x, y});
    Answer() = nlohmann::json::array({p.x, p.y}).dump();
    return Answer().c_str();
}

// Where `press PATH` taps: the middle of the object at `path` in screen points, as {"point":[x,y]},
// or {"error": why} when a player could not tap it (hidden, clipped by a scroll view, off screen,
// covered), as the desktop's scripts refuse it.
EMSCRIPTEN_KEEPALIVE const char* atelier_press_point(const char* path) {
    nlohmann::json answer;
    Engine::GameObject* go = Engine::World::Get().Find(path);
    auto* rt = go && go->IsAlive() && !go->destroyPending() ? go->GetComponent<Engine::RectTransform>() : nullptr;
    const std::string name = path;
    if (!go || !go->IsAlive() || go->destroyPending()) {
        answer["error"] = "no object at " + name;
    } else if (!go->activeInHierarchy()) {
        answer["error"] = name + " is hidden";
    } else if (!rt) {
        answer["error"] = name + " is not an interface object";
    } else {
        const Engine::Vec2 at = rt->screenRect().center();
        Engine::GameObject* hit = Engine::EventSystem::current().Raycast(at);
        if (Engine::GameObject* mask = Engine::RectMask::HiddenBy(go, at))
            answer["error"] = name + " is clipped by " + mask->path();
        else if (at.x < 0 || at.y < 0 || at.x > float(Engine::Screen::width()) ||
                 at.y > float(Engine::Screen::height()))
            answer["error"] = name + " is off screen";
        else if (!hit || (hit != go && !hit->IsChildOf(go)))
            answer["error"] = name + " is covered by " + (hit ? hit->path() : std::string("nothing that takes taps"));
        else
            answer["point"] = nlohmann::json::array({at.x, at.y});
    }
    Answer() = answer.dump();
    return Answer().c_str();
}

// Synthetic pointer input at a screen point, as the desktop's scripts give it: 0 down, 1 move, 2 up.
EMSCRIPTEN_KEEPALIVE void atelier_pointer(int phase, float x, float y) {
    constexpr int kTouch = 0;
    if (phase == 0) Engine::Input::SimulatePointerDown({x, y}, kTouch);
    if (phase == 1) Engine::Input::SimulatePointerMove({x, y}, kTouch);
    if (phase == 2) Engine::Input::SimulatePointerUp({x, y}, kTouch);
}

// While a script runs, every display refresh runs a frame: its input comes from no browser event.
EMSCRIPTEN_KEEPALIVE void atelier_keep_running(int on) { Engine::Browser::KeepRunning(on != 0); }

}  // extern "C"
