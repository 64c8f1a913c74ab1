// What the page's JavaScript asks of the game in the browser build (window.atelier in
// web/page/atelier-page.js): the state a dump prints, and where on the canvas a board cell or an
// object is and what it shows, so tests and scripts give real pointer input at the right place.
#include <emscripten.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/automation/game_hooks.h"
#include "app/automation/script_runner.h"
#include "engine/core/engine.h"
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

}  // extern "C"
