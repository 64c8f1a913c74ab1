#pragma once
// A headless device over a temporary resource folder with pictures the test paints itself.
#include <SDL.h>
#include <SDL_image.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/render/render_device.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "tests/support/engine_fixture.h"

namespace RenderTests {

constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0x00FF00FF, kBlue = 0x0000FFFF, kYellow = 0xFFFF00FF,
                   kWhite = 0xFFFFFFFF;

// A PNG under the temporary resources, filled by rectangles (x, y, w, h from the top-left; 0xRRGGBBAA).
struct Paint {
    SDL_Rect rect;
    uint32_t rgba;
};
void WritePng(const std::filesystem::path& file, int w, int h, const std::vector<Paint>& paints);

// Channel distance of two 0xRRGGBBAA colours (largest of r, g, b).
int ColourDistance(uint32_t a, uint32_t b);

class RenderTest : public TestSupport::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;
    void Open(int width = 720, int height = 1280);

    // Interface objects on a root canvas.
    Engine::GameObject* Canvas();
    Engine::Image* AddImage(const std::string& name, Engine::Vec2 position, Engine::Vec2 size, Engine::Color color,
                            const std::string& sprite = "");
    Engine::Text* AddText(const std::string& name, Engine::Vec2 position, Engine::Vec2 size, const std::string& text,
                          int fontSize);

    TestSupport::TempDir mResources;
    Engine::GameObject* mCanvas = nullptr;
};

}  // namespace RenderTests
