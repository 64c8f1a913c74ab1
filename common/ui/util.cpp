/*
 * Gathers stateless helpers for identifiers, colour and address parsing, child removal, camera
 * conversion and pointer tests. The parsers treat bad input differently: the colour text throws
 * ColorFormatError, the address check returns false, and an out-of-range hue gives black. The
 * world conversions share WorldPerPixel as their scale, and the pointer tests ask the current
 * event system.
 */
#include "common/ui/util.h"

#include "common/util/uuid.h"

#include <cmath>
#include <random>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"

namespace Common::UI {

std::string Util::getNewUUID() { return Common::Util::NewUuid(); }

Engine::Color Util::StrToColorRGBA(const std::string& input) {
    std::string text;
    text.reserve(input.size());
    // Lowers ASCII letters only, independent of the locale, so the digit test below needs just one
    // letter range.
    for (char c : input) text.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
    // Runs before blanks are trimmed, so the '#' must be the very first character; " #FF000080"
    // keeps it and is rejected as a digit.
    if (!text.empty() && text.front() == '#') std::erase(text, '#');
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    size_t begin = 0, end = text.size();
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    // Also catches text that is empty, all blanks or just "#".
    if (begin == end) throw ColorFormatError("\"" + input + "\" is not a hexadecimal colour");
    uint64_t value = 0;
    for (size_t i = begin; i < end; ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            throw ColorFormatError("\"" + input + "\" is not a hexadecimal colour");
        value = value << 4 | uint64_t(digit);
        // Checked after every digit, so the value stays within 32 bits before each shift and the
        // 64-bit variable cannot overflow on long input.
        if (value > 0xFFFFFFFFull) throw ColorFormatError("\"" + input + "\" has more than eight hexadecimal digits");
    }
    const auto v = uint32_t(value);
    return {float((v >> 24) & 0xFF) / 255.0f, float((v >> 16) & 0xFF) / 255.0f, float((v >> 8) & 0xFF) / 255.0f,
            float(v & 0xFF) / 255.0f};
}

Engine::Color Util::HSVToRGB(float H, float S, float V) {
    // Scales the inputs so that h counts sectors of 60 degrees. For H = 90 and S = V = 255, h is
    // 1.5, the sector is 1 and f is 0.5; p is 0 and q is 0.5, giving {0.5, 1, 0}.
    const float s = S / 255.0f, v = V / 255.0f, h = H / 60.0f;
    const float fl = std::floor(h);
    const float f = h - fl;
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    // Below 0, at 360 and above (and NaN) fall outside the six sectors.
    const int i = (fl >= 0 && fl < 6) ? int(fl) : -1;
    switch (i) {
        case 0:
            return {v, t, p, 1};
        case 1:
            return {q, v, p, 1};
        case 2:
            return {p, v, t, 1};
        case 3:
            return {p, q, v, 1};
        case 4:
            return {t, p, v, 1};
        case 5:
            return {v, p, q, 1};
        default:
            return {0, 0, 0, 1};
    }
}

bool Util::IsIP(const std::string& input) {
    std::string_view text(input);
    // The end anchor of the address pattern also matches just before one final line feed.
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    int parts = 0;
    size_t i = 0;
    while (true) {
        size_t digits = 0;
        int value = 0;
        // Reads up to four digits so that a number that is too long is seen as such and refused
        // below; the limit also keeps value at 9999 or less, far from overflow.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 4) {
            value = value * 10 + (text[i] - '0');
            ++i;
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255) return false;
        ++parts;
        if (parts == 4) return i == text.size();
        if (i >= text.size() || text[i] != '.') return false;
        ++i;
    }
}

void Util::RemoveAllChildren(Engine::GameObject* parent) {
    if (!parent) return;
    // Destruction waits for the end of the frame, so the list is not changed while it is walked,
    // and the children can still be found until then.
    for (Engine::GameObject* child : parent->children()) Engine::Destroy(child);
}

float Util::WorldPerPixel(float orthographicSize) {
    const int height = Engine::Screen::height();
    // The orthographic size is half the visible height, hence the 2: size 5 on a screen 1000
    // pixels high gives 0.01 units per pixel. A height of zero gives 0 instead of a division by
    // zero.
    return height > 0 ? 2.0f * orthographicSize / float(height) : 0.0f;
}

Engine::Vec2 Util::ScreenPointToWorld(Engine::Vec2 screen, Engine::Vec2 cameraPosition, float orthographicSize) {
    const Engine::Vec2 centre{float(Engine::Screen::width()) * 0.5f, float(Engine::Screen::height()) * 0.5f};
    // The screen centre maps to the camera position. At 0.01 units per pixel, a point 100 pixels
    // right of the centre lies 1 unit right of the camera.
    return cameraPosition + (screen - centre) * WorldPerPixel(orthographicSize);
}

bool Util::IsTouchDevice() {
    const auto platform = Engine::Application::platform();
    return platform == Engine::RuntimePlatform::Android || platform == Engine::RuntimePlatform::IPhonePlayer;
}

bool Util::IsPointerOverUIObject() {
    auto& events = Engine::EventSystem::current();
    // Each touch is looked up by its finger id, not its index. When none hits, the pointer test
    // without an id decides.
    for (int i = 0; i < Engine::Input::touchCount(); ++i)
        if (events.IsPointerOverGameObject(Engine::Input::GetTouch(i).fingerId)) return true;
    return events.IsPointerOverGameObject();
}

bool Util::IsPointerOverUIObject(Engine::Vec2 screen) {
    // Tests the given point itself, so it needs no current touch or mouse position there.
    return !Engine::EventSystem::current().RaycastAll(screen).empty();
}

}  // namespace Common::UI
