#pragma once
// Small static helpers: identifiers, vectors, colours, the address check, child removal,
// screen-to-world conversion, pointer-over-interface tests and Base64 text.
#include <stdexcept>
#include <string>

#include "common/util/base64.h"
#include "engine/core/math.h"

namespace Engine {
class GameObject;
}

namespace Common::UI {

// StrToColorRGBA of a text that is not a hexadecimal number of at most eight digits.
struct ColorFormatError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

class Util {
public:
    // 32 lower-case hexadecimal digits of a random (version 4) UUID, no hyphens.
    static std::string getNewUUID();

    static Engine::Vec2 V3toV2(Engine::Vec3 v) { return {v.x, v.y}; }
    static Engine::Vec3 V2toV3(Engine::Vec2 v) { return {v.x, v.y, 0}; }

    // RRGGBBAA in hexadecimal, '#' optional: "#FF000080" is red at alpha 128/255. A six-digit
    // text reads as 00RRGGBB (no red, blue taken as alpha), as the format says.
    static Engine::Color StrToColorRGBA(const std::string& text);
    // H in degrees (0 up to 360), S and V from 0 to 255; outside 0..360 gives black. Alpha 1.
    static Engine::Color HSVToRGB(float H, float S, float V);

    // Four dot-separated numbers 0..255 of one to three digits; one final line feed is accepted.
    static bool IsIP(const std::string& text);

    // Asks for the end-of-frame destruction of every direct child.
    static void RemoveAllChildren(Engine::GameObject* parent);

    // A screen distance as a world distance, and a screen point as a world point, for an
    // orthographic camera (anything with orthographicSize() and transform().position()).
    template <class Camera>
    static Engine::Vec2 ScreenToWorld(Engine::Vec2 screen, const Camera& camera) {
        return screen * WorldPerPixel(camera.orthographicSize());
    }
    template <class Camera>
    static Engine::Vec2 ScreenToWorldForPos(Engine::Vec2 screen, const Camera& camera) {
        const Engine::Vec3 at = camera.transform().position();
        return ScreenPointToWorld(screen, {at.x, at.y}, camera.orthographicSize());
    }
    static Engine::Vec2 ScreenPointToWorld(Engine::Vec2 screen, Engine::Vec2 cameraPosition, float orthographicSize);

    static bool IsTouchDevice();
    // Whether any current touch, or else the mouse pointer, is over an interface object.
    static bool IsPointerOverUIObject();
    // Whether anything of the interface is hit at the screen point.
    static bool IsPointerOverUIObject(Engine::Vec2 screen);

    static std::string NormalToBase64(const std::string& text) { return Common::Util::Base64Encode(text); }
    // Throws Common::Util::Base64FormatError for text that is not Base64; ill-formed UTF-8 reads as U+FFFD.
    static std::string Base64ToNormal(const std::string& text) {
        return Common::Util::Utf8Sanitize(Common::Util::Base64Decode(text));
    }

private:
    static float WorldPerPixel(float orthographicSize);
};

}  // namespace Common::UI
