/*
 * Turns SDL events and queued synthetic ones into one shared input state that the rest of the
 * program polls. Both sources go through the same PointerDown, PointerMove, PointerUp, KeyDown and
 * KeyUp helpers, which update the held state, the this-frame state and the ordered list of pointer
 * events. BeginFrame opens each frame by wiping the this-frame part and replaying the queue, so it
 * has to run before that frame's SDL events are handled, or they would be lost.
 */
#include "engine/input/input.h"

#include <SDL.h>

#include <array>
#include <functional>
#include <map>
#include <set>

#include "engine/core/application.h"
#include "engine/core/context.h"
#include "engine/core/frame.h"
#include "engine/core/log.h"

namespace Engine {

// Key events store raw SDL key codes and the queries cast KeyCode to int32_t, so the two sets of
// values must agree; these samples stop the build if they drift.
static_assert(int32_t(KeyCode::Return) == SDLK_RETURN && int32_t(KeyCode::Backspace) == SDLK_BACKSPACE);
static_assert(int32_t(KeyCode::LeftArrow) == SDLK_LEFT && int32_t(KeyCode::UpArrow) == SDLK_UP);
static_assert(int32_t(KeyCode::A) == SDLK_a && int32_t(KeyCode::LeftShift) == SDLK_LSHIFT);

namespace {

// Kept apart from InputState so that Reset, which replaces the whole InputState, leaves the frame
// handler registered.
struct InputStage {
    InputStage() {
        Frame::AddHandler(
            FrameStage::Input, [] { Input::BeginFrame(); }, -1000);
    }
};

struct InputState {
    std::vector<std::function<void()>> queue;  // synthetic events for the next frame
    std::vector<PointerInput> pointerEvents;
    std::set<int32_t> keys, keysDown, keysUp;
    std::string text;
    Vec2 mouse;
    Vec2 mouseDelta;
    Vec2 scroll;
    std::array<bool, 3> buttons{}, buttonsDown{}, buttonsUp{};
    std::map<int, Touch> touches;
    std::map<SDL_FingerID, int> fingers;
    std::set<std::string> unknownAxes;
    Vec2 pixelsPerWindowUnit{1, 1};
};

ATELIER_CONTEXT_STATE(InputStage, InputStage);
ATELIER_CONTEXT_STATE(InputState, Input);
// Fetching InputStage first ties the frame hook to the first use of input, whichever function that
// is.
InputState& S() {
    (void)Context::Get<InputStage>();
    return Context::Get<InputState>();
}

int ButtonOf(int pointerId) { return -pointerId - 1; }  // -1 -> 0 (left), -2 -> 1, -3 -> 2

// Negative ids are mouse buttons, the others touches. An id of -4 or lower maps to a button past
// the array and is dropped. Touch 0 also acts as the left button, but leaves mouseDelta alone.
void PointerDown(Vec2 p, int id) {
    auto& s = S();
    if (id < 0) {
        const int b = ButtonOf(id);
        if (b >= 3) return;
        s.mouseDelta = s.mouseDelta + (p - s.mouse);
        s.mouse = p;
        s.buttons[b] = true;
        s.buttonsDown[b] = true;
    } else {
        s.touches[id] = Touch{id, p, {}, TouchPhase::Began};
        if (id == 0) {
            s.mouse = p;
            s.buttons[0] = true;
            s.buttonsDown[0] = true;
        }
    }
    s.pointerEvents.push_back({PointerAction::Down, id, p});
}

void PointerMove(Vec2 p, int id) {
    auto& s = S();
    if (id < 0) {
        // Adds up, so several moves within one frame give the whole distance.
        s.mouseDelta = s.mouseDelta + (p - s.mouse);
        s.mouse = p;
        // One mouse, several buttons: every held button's press sees the move.
        s.pointerEvents.push_back({PointerAction::Move, -1, p});
        for (int b = 1; b < 3; ++b)
            if (s.buttons[b]) s.pointerEvents.push_back({PointerAction::Move, -b - 1, p});
        return;
    }
    auto it = s.touches.find(id);
    if (it == s.touches.end()) return;
    it->second.deltaPosition = it->second.deltaPosition + (p - it->second.position);
    it->second.position = p;
    // A touch that lands and moves in the same frame still reads as Began, so polling code doesn't
    // miss its start.
    if (it->second.phase != TouchPhase::Began) it->second.phase = TouchPhase::Moved;
    if (id == 0) s.mouse = p;
    s.pointerEvents.push_back({PointerAction::Move, id, p});
}

// A press and release within one frame leave both buttonsDown and buttonsUp set while buttons is
// already false.
void PointerUp(Vec2 p, int id) {
    auto& s = S();
    if (id < 0) {
        const int b = ButtonOf(id);
        if (b >= 3) return;
        s.mouseDelta = s.mouseDelta + (p - s.mouse);
        s.mouse = p;
        s.buttons[b] = false;
        s.buttonsUp[b] = true;
    } else {
        auto it = s.touches.find(id);
        if (it == s.touches.end()) return;
        it->second.position = p;
        // The touch stays in the map as Ended so this frame's queries can see it; the next
        // BeginFrame removes it.
        it->second.phase = TouchPhase::Ended;
        if (id == 0) {
            s.mouse = p;
            s.buttons[0] = false;
            s.buttonsUp[0] = true;
        }
    }
    s.pointerEvents.push_back({PointerAction::Up, id, p});
}

void KeyDown(int32_t key, bool repeat) {
    auto& s = S();
    // Auto-repeat never counts as a new press, but the two lines below still run for it, so
    // holding backspace keeps adding "\b".
    if (!repeat && !s.keys.count(key)) {
        s.keys.insert(key);
        s.keysDown.insert(key);
    }
    // SDL's text events carry no backspace or return, so these are added by hand.
    if (key == SDLK_BACKSPACE) s.text += '\b';
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER) s.text += '\n';
}

void KeyUp(int32_t key) {
    auto& s = S();
    // A release counts only if the press was seen; after a Reset, letting go of an older key
    // reports nothing.
    if (s.keys.erase(key)) s.keysUp.insert(key);
}

// Scales to pixels before flipping, as Screen::height() is in pixels: with a scale of 2 and a
// height of 800, window point (50, 100) becomes (100, 600).
Vec2 FromWindow(int x, int y) {
    const Vec2 scale = S().pixelsPerWindowUnit;
    return {float(x) * scale.x, float(Screen::height()) - float(y) * scale.y};
}

// Gives each SDL finger the smallest number not in use, so with 0 and 2 taken the next is 1. Only
// a finger-down creates an entry; a motion or release of an unknown finger gets -1 and is ignored.
int FingerIndex(SDL_FingerID finger, bool create) {
    auto& s = S();
    auto it = s.fingers.find(finger);
    if (it != s.fingers.end()) return it->second;
    if (!create) return -1;
    int id = 0;
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (auto& [f, i] : s.fingers) taken = taken || i == id;
        if (!taken) break;
    }
    s.fingers[finger] = id;
    return id;
}

}  // namespace

void Input::HandleSdlEvent(const SDL_Event& e) {
    auto& s = S();
    switch (e.type) {
        case SDL_MOUSEMOTION:
            // SDL also makes mouse events out of touches. They are skipped because touch 0 already
            // drives the mouse here, and would otherwise count twice.
            if (e.motion.which != SDL_TOUCH_MOUSEID) PointerMove(FromWindow(e.motion.x, e.motion.y), -1);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            int id = 0;
            if (e.button.button == SDL_BUTTON_LEFT)
                id = -1;
            else if (e.button.button == SDL_BUTTON_RIGHT)
                id = -2;
            else if (e.button.button == SDL_BUTTON_MIDDLE)
                id = -3;
            else
                break;
            const Vec2 p = FromWindow(e.button.x, e.button.y);
            if (e.type == SDL_MOUSEBUTTONDOWN)
                PointerDown(p, id);
            else
                PointerUp(p, id);
            break;
        }
        case SDL_MOUSEWHEEL: {
            // A flipped wheel reports reversed signs; negating them restores the usual direction.
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            s.scroll = s.scroll + Vec2{float(e.wheel.x) * flip, float(e.wheel.y) * flip};
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const Vec2 p{e.tfinger.x * float(Screen::width()), (1.0f - e.tfinger.y) * float(Screen::height())};
            const int id = FingerIndex(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) break;
            if (e.type == SDL_FINGERDOWN)
                PointerDown(p, id);
            else if (e.type == SDL_FINGERMOTION)
                PointerMove(p, id);
            else {
                PointerUp(p, id);
                // Comes after PointerUp, which needs the number, and frees it for the next finger.
                s.fingers.erase(e.tfinger.fingerId);
            }
            break;
        }
        case SDL_KEYDOWN:
            KeyDown(e.key.keysym.sym, e.key.repeat != 0);
            break;
        case SDL_KEYUP:
            KeyUp(e.key.keysym.sym);
            break;
        case SDL_TEXTINPUT:
            s.text += e.text.text;
            break;
        default:
            break;
    }
}

// The Simulate functions capture their arguments by value, since the call runs only in the next
// BeginFrame.
void Input::SimulatePointerDown(Vec2 p, int id) {
    S().queue.push_back([=] { PointerDown(p, id); });
}
void Input::SimulatePointerMove(Vec2 p, int id) {
    S().queue.push_back([=] { PointerMove(p, id); });
}
void Input::SimulatePointerUp(Vec2 p, int id) {
    S().queue.push_back([=] { PointerUp(p, id); });
}
void Input::SimulateKeyDown(KeyCode key) {
    S().queue.push_back([=] { KeyDown(int32_t(key), false); });
}
void Input::SimulateKeyUp(KeyCode key) {
    S().queue.push_back([=] { KeyUp(int32_t(key)); });
}
void Input::SimulateText(const std::string& utf8) {
    S().queue.push_back([=] { S().text += utf8; });
}
void Input::SimulateScroll(float notches) {
    S().queue.push_back([=] { S().scroll.y += notches; });
}

Vec2 Input::mousePosition() { return S().mouse; }
bool Input::GetMouseButton(int b) { return b >= 0 && b < 3 && S().buttons[size_t(b)]; }
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < 3 && S().buttonsDown[size_t(b)]; }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < 3 && S().buttonsUp[size_t(b)]; }
Vec2 Input::mouseScrollDelta() { return S().scroll; }

bool Input::GetKey(KeyCode key) { return S().keys.count(int32_t(key)) > 0; }
bool Input::GetKeyDown(KeyCode key) { return S().keysDown.count(int32_t(key)) > 0; }
bool Input::GetKeyUp(KeyCode key) { return S().keysUp.count(int32_t(key)) > 0; }
bool Input::anyKey() {
    auto& s = S();
    return !s.keys.empty() || s.buttons[0] || s.buttons[1] || s.buttons[2];
}
const std::string& Input::inputString() { return S().text; }

int Input::touchCount() { return int(S().touches.size()); }
// The index is a position in the map, ordered by finger number, and not the number itself: with
// fingers 0 and 2 down, index 1 gives finger 2. Out of range gives a default Touch, so check
// touchCount first.
Touch Input::GetTouch(int index) {
    auto& t = S().touches;
    if (index < 0 || index >= int(t.size())) return {};
    auto it = t.begin();
    std::advance(it, index);
    return it->second;
}

float Input::GetAxisRaw(const std::string& name) {
    auto& s = S();
    auto held = [&](KeyCode a, KeyCode b) { return s.keys.count(int32_t(a)) || s.keys.count(int32_t(b)); };
    if (name == "Mouse ScrollWheel") return s.scroll.y * 0.1f;
    if (name == "Mouse X") return s.mouseDelta.x * 0.1f;
    if (name == "Mouse Y") return s.mouseDelta.y * 0.1f;
    // Opposite directions cancel to 0, and holding both keys of one direction still gives 1.
    if (name == "Horizontal")
        return float(held(KeyCode::RightArrow, KeyCode::D)) - float(held(KeyCode::LeftArrow, KeyCode::A));
    if (name == "Vertical")
        return float(held(KeyCode::UpArrow, KeyCode::W)) - float(held(KeyCode::DownArrow, KeyCode::S));
    // insert succeeds only the first time, so a name polled every frame is logged once.
    if (s.unknownAxes.insert(name).second) Log::Error("input: no axis named \"" + name + "\"");
    return 0;
}

// No smoothing is applied; both calls give the same value.
float Input::GetAxis(const std::string& name) { return GetAxisRaw(name); }

void Input::SetPixelsPerWindowUnit(Vec2 scale) {
    S().pixelsPerWindowUnit = {scale.x > 0 ? scale.x : 1, scale.y > 0 ? scale.y : 1};
}
Vec2 Input::pixelsPerWindowUnit() { return S().pixelsPerWindowUnit; }

const std::vector<PointerInput>& Input::pointerEvents() { return S().pointerEvents; }

void Input::BeginFrame() {
    auto& s = S();
    s.pointerEvents.clear();
    s.keysDown.clear();
    s.keysUp.clear();
    s.text.clear();
    s.mouseDelta = {};
    s.scroll = {};
    s.buttonsDown = {};
    s.buttonsUp = {};
    for (auto it = s.touches.begin(); it != s.touches.end();) {
        if (it->second.phase == TouchPhase::Ended || it->second.phase == TouchPhase::Canceled) {
            it = s.touches.erase(it);
            continue;
        }
        it->second.phase = TouchPhase::Stationary;
        it->second.deltaPosition = {};
        ++it;
    }
    // Replayed after the clearing above, so the results last through this frame. Moving the queue
    // out first means anything queued during the replay waits for the next frame.
    auto queue = std::move(s.queue);
    s.queue.clear();
    for (auto& apply : queue) apply();
}

void Input::Reset() {
    auto& s = S();
    // Kept so that a name already reported is not logged again after a reset.
    auto unknown = std::move(s.unknownAxes);
    const Vec2 scale = s.pixelsPerWindowUnit;
    s = InputState{};
    s.unknownAxes = std::move(unknown);
    s.pixelsPerWindowUnit = scale;
}

}  // namespace Engine
