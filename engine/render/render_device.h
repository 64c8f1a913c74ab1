#pragma once
// Where frames are drawn: an SDL window (resizable) or, headless, a software renderer onto a
// surface in memory. One frame is the world through the main camera (sprite renderers and any
// other world sources), then the interface draw list on top. The interface canvas keeps its
// 720 x 1280 reference and letterboxes; the bars show the camera's background colour.
//
// Windowed, the Input stage pumps SDL events into Engine::Input (SDL_QUIT ends the game) and a
// frame is drawn and presented when what it shows differs from the frame on screen (or the window
// was exposed or resized). Headless, frames are drawn when asked (Capture, screenshots), or every
// frame after SetRenderEveryFrame(true).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/expected.h"
#include "engine/core/math.h"
#include "engine/ui/sprite.h"

struct SDL_Renderer;

namespace Engine {

class FontLibrary;
class TextCache;
class TextureCache;
struct DrawCommand;

// A picture drawn in the world: centred on `position` (world units), `size` in world units.
struct WorldQuad {
    Vec3 position;
    Vec2 size;
    float rotation = 0;  // degrees, counter-clockwise
    Color color;
    std::shared_ptr<Sprite> sprite;  // none: a plain colour rectangle
    Vec4 textureST{1, 1, 0, 0};      // scale x, scale y, offset x, offset y
    int sortingOrder = 0;
    bool flipX = false, flipY = false;
};

// A drawn frame read back: 8-bit RGBA, rows from the top.
struct Snapshot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // The pixel at (x, y) counted from the top-left, as 0xRRGGBBAA; 0 outside.
    uint32_t At(int x, int y) const;
    bool empty() const { return rgba.empty(); }
};

class RenderDevice {
public:
    struct Options {
        bool headless = true;
        int width = 720, height = 1280;
        std::string title = "Atelier";
        std::vector<std::filesystem::path> fonts;  // empty: FontLibrary::DefaultCandidates()
    };

    // Throws RenderError (or FontNotFoundError) when the window, surface or font cannot be had.
    // Sets the screen size. Opening again closes the previous device first.
    static void Open(const Options& options);
    static void Close();
    static bool isOpen();
    static bool isHeadless();
    // SDL's video driver for a window ("x11", "wayland", "offscreen", ...); empty when headless.
    static std::string videoDriver();

    // Output size in pixels.
    static int width();
    static int height();
    // A new surface size (headless) or window size; the screen size follows.
    static void Resize(int width, int height);

    // Frame-loop hooks: the event pump (windowed, Input stage, order -100) and the Render stage.
    static void InstallFrameHandlers();
    static void SetRenderEveryFrame(bool on);
    // Windowed: whether the last Render stage drew a frame, and the last Input stage had events.
    static bool lastFrameShown();
    static bool eventsArrived();
    // Windowed: how fast what changed in the last frame shown moved, in pixels a second since the
    // frame before; infinity when the whole frame was drawn, something changed its colour, picture
    // or text (a fade has no speed to judge by), or none was shown. Slow motion may be shown at a
    // lower frame rate.
    static double lastFrameMotion();
    // Windowed: the parts (rows from the top) the last frame shown drew and sent to the display,
    // and their bounds; none when none was shown.
    struct RectInt {
        int x = 0, y = 0, w = 0, h = 0;
    };
    static std::vector<RectInt> lastFrameParts();
    static RectInt lastFrameDrawn();
    // Windowed: sleeps until an event comes (left queued for the Input stage) or `seconds` pass;
    // true when an event came. Headless: returns false at once.
    static bool WaitForEvents(double seconds);

    // Draws one frame (and shows it in a window).
    static void RenderFrame();
    // Draws one frame and reads it back.
    static Snapshot Capture();
    // Draws one frame and writes it as PNG, or says why it cannot.
    static Expected<void> SaveScreenshot(const std::filesystem::path& file);
    static Expected<void> SavePng(const Snapshot& snapshot, const std::filesystem::path& file);

    // More things to draw in the world (particles and the like); returns an id for removal.
    static int AddWorldSource(std::function<void(std::vector<WorldQuad>&)> source);
    static void RemoveWorldSource(int id);

    // Colour of the letterbox bars when no camera sets one.
    static void SetBarColor(Color color);

    static SDL_Renderer* sdlRenderer();
    static TextureCache& textures();
    static TextCache& texts();
    static FontLibrary& fonts();

    // One interface command and one world quad, as a frame draws them (benchmarks use these).
    static void Draw(const DrawCommand& command);
    static void Draw(const WorldQuad& quad, Vec3 eye, float pixelsPerUnit);
    static void Clear(Color color);
};

}  // namespace Engine
