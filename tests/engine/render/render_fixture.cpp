/*
 * Supplies what the render tests draw with: painted PNG files, a headless device and interface
 * objects on one canvas. SetUp points Resources at the temporary folder, so pictures written there
 * load by relative path; each test calls Open itself.
 */
#include "tests/engine/render/render_fixture.h"

#include <algorithm>
#include <cstdlib>

#include "engine/render/sdl_handles.h"

namespace RenderTests {

void WritePng(const std::filesystem::path& file, int w, int h, const std::vector<Paint>& paints) {
    std::filesystem::create_directories(file.parent_path());
    const Engine::UniqueSurface s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA8888));
    // A failed ASSERT leaves only this function; the calling test runs on.
    ASSERT_NE(s, nullptr);
    // Unpainted parts stay transparent, and later rectangles overwrite earlier ones.
    SDL_FillRect(s.get(), nullptr, 0);
    for (auto& p : paints) SDL_FillRect(s.get(), &p.rect, p.rgba);
    ASSERT_EQ(IMG_SavePNG(s.get(), file.string().c_str()), 0) << IMG_GetError();
}

int ColourDistance(uint32_t a, uint32_t b) {
    int d = 0;
    // The shifts skip alpha in the low byte. Red against white differs by 0, 255 and 255, giving
    // 255.
    for (int shift : {24, 16, 8}) d = std::max(d, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
    return d;
}

void RenderTest::SetUp() {
    EngineTest::SetUp();
    Engine::Resources::SetRoot(mResources.path());
}

void RenderTest::TearDown() {
    // Objects go first, while the device they were drawn with is still open.
    Engine::World::Get().Reset();
    Engine::RenderDevice::Close();
    EngineTest::TearDown();
}

void RenderTest::Open(int width, int height) {
    Engine::RenderDevice::Options o;
    o.headless = true;
    o.width = width;
    o.height = height;
    Engine::RenderDevice::Open(o);
}

Engine::GameObject* RenderTest::Canvas() {
    // Made on first use; googletest builds a new fixture per test, so the pointer starts null each
    // time.
    if (!mCanvas) mCanvas = Engine::CreateCanvas("Canvas")->gameObject();
    return mCanvas;
}

Engine::Image* RenderTest::AddImage(const std::string& name, Engine::Vec2 position, Engine::Vec2 size,
                                    Engine::Color color, const std::string& sprite) {
    auto* go = Engine::CreateUIObject(name, Canvas(), position, size);
    auto* image = go->AddComponent<Engine::Image>();
    image->SetColor(color);
    if (!sprite.empty()) {
        auto loaded = Engine::Resources::Load<Engine::Sprite>(sprite);
        EXPECT_NE(loaded, nullptr) << sprite;
        image->SetSprite(loaded);
    }
    return image;
}

Engine::Text* RenderTest::AddText(const std::string& name, Engine::Vec2 position, Engine::Vec2 size,
                                  const std::string& text, int fontSize) {
    auto* go = Engine::CreateUIObject(name, Canvas(), position, size);
    auto* t = go->AddComponent<Engine::Text>();
    t->SetText(text);
    t->SetFontSize(fontSize);
    return t;
}

}  // namespace RenderTests
