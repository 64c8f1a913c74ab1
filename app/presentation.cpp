/*
 * Opens the one render device that the rest of the run draws to, as a window or a headless
 * surface, and closes it at the end. The size comes from the settings for a window, and from the
 * reference size or an environment variable for a headless run. A device that cannot open is
 * reported as a settings error, so the start ends with a message and status 2. Screenshots and
 * resizing work on that same device, so they belong between set-up and tear-down.
 */
#include "app/presentation.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "engine/core/application.h"
#include "engine/core/expected.h"
#include "engine/render/render_device.h"
#include "engine/render/render_error.h"

namespace App {
namespace {

struct ScreenSize {
    int width = 0, height = 0;
};

// The fourth conversion is there to catch trailing characters: "1280x720" yields exactly three,
// "1280x720p" four and "1280x" two, so only the first passes. Each side must lie between 16 and
// 8192.
Engine::Expected<ScreenSize> ParseSize(const char* text) {
    int w = 0, h = 0;
    char x = 0, tail = 0;
    if (!text || std::sscanf(text, "%d%c%d%c", &w, &x, &h, &tail) != 3 || (x != 'x' && x != 'X') || w < 16 || h < 16 ||
        w > 8192 || h > 8192)
        return Engine::Unexpected("is not WIDTHxHEIGHT");
    return ScreenSize{w, h};
}

// Why no window could be shown, in the words of the variables that name a display.
std::string NoDisplayReason() {
    std::string named;
    // An empty variable counts as unset. With both set the result reads like "DISPLAY=:0 and
    // WAYLAND_DISPLAY=wayland-0 cannot be opened".
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(variable); value && *value)
            named += (named.empty() ? "" : " and ") + std::string(variable) + "=" + value;
    return named.empty() ? "DISPLAY and WAYLAND_DISPLAY are unset" : named + " cannot be opened";
}

}  // namespace

void SetUpPresentation(const LaunchOptions& options, const Settings& settings) {
    Engine::RenderDevice::Options o;
    o.headless = options.headless;
    o.title = "Atelier";
    if (options.headless) {
        // Stands unless the variable parses; a malformed size is reported and the run goes on with
        // this one.
        o.width = 720, o.height = 1280;
        const char* env = std::getenv("ATELIER_SCREEN_SIZE");
        if (env && *env) {
            if (auto size = ParseSize(env))
                o.width = size->width, o.height = size->height;
            else
                std::cerr << "atelier: ATELIER_SCREEN_SIZE \"" << env << "\" " << size.error() << "; using 720x1280\n";
        }
    } else {
        o.width = settings.windowWidth, o.height = settings.windowHeight;
    }
    try {
        Engine::RenderDevice::Open(o);
    } catch (const Engine::RenderError& e) {
        // Main catches SettingsError around Configure but not RenderError, which would otherwise
        // travel up to main() and end with status 1.
        throw SettingsError(e.what());
    }
    Engine::RenderDevice::InstallFrameHandlers();
    // Without a display SDL falls back to a driver whose window nobody sees: say so, unless asked for.
    const std::string driver = Engine::RenderDevice::videoDriver();
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    // An empty SDL_VIDEODRIVER counts as no choice, so the warning still appears.
    if ((driver == "offscreen" || driver == "dummy") && !(chosen && *chosen))
        std::cerr << "atelier: no display found (" << NoDisplayReason()
                  << "), so the window cannot be seen; --headless plays without a display\n";
}

void TearDownPresentation() { Engine::RenderDevice::Close(); }

bool SaveScreenshot(const std::filesystem::path& file) {
    const auto saved = Engine::RenderDevice::SaveScreenshot(file);
    if (!saved) std::cerr << "atelier: screenshot " << file.string() << ": " << saved.error() << "\n";
    // After a normal run Main turns false into exit status 1, once it has shut the game down.
    return saved.has_value();
}

bool ResizePresentation(int width, int height) {
    if (!Engine::RenderDevice::isOpen()) return false;
    Engine::RenderDevice::Resize(width, height);
    return true;
}

}  // namespace App
