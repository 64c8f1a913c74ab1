// A headless 720 x 1280 frame of 200 interface sprites and a few texts, drawn with the texture
// cache against re-creating every texture each frame (the reference), plus an empty frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "engine/core/engine.h"
#include "engine/render/render_device.h"
#include "engine/render/text_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "tests/support/test_paths.h"

namespace {

using namespace Engine;

// Appends rather than concatenates: GCC 12 at -O3 warns falsely on `Numbered("E", i)`.
std::string Numbered(const char* prefix, int i) {
    std::string s(prefix);
    s.append(std::to_string(i));
    return s;
}

// Builds the scene once per benchmark: a board's worth of element pictures and some labels.
void BuildScene(int sprites) {
    World::Get().Reset();
    Resources::SetRoots({TestSupport::BuildResourcesDir(), TestSupport::ResourcesDir()});
    std::vector<std::string> pictures;
    for (auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(TestSupport::BuildResourcesDir()) / "Elements"))
        if (entry.path().extension() == ".png") pictures.push_back("Elements/" + entry.path().stem().string());
    std::sort(pictures.begin(), pictures.end());
    auto* canvas = CreateCanvas("Canvas")->gameObject();
    auto* back = CreateUIObject("Back", canvas, {0, 0}, {720, 1280})->AddComponent<Image>();
    back->SetSprite(Resources::Load<Sprite>("UI/background"));
    for (int i = 0; i < sprites; ++i) {
        auto* go = CreateUIObject(Numbered("E", i), canvas, {float(i % 7) * 100 - 300, float(i / 7 % 9) * 100 - 400},
                                  {96, 96});
        go->AddComponent<Image>()->SetSprite(
            Resources::Load<Sprite>(pictures[static_cast<size_t>(i) % pictures.size()]));
    }
    for (int i = 0; i < 8; ++i) {
        auto* t = CreateUIObject(Numbered("T", i), canvas, {0, 500 - float(i) * 40}, {600, 40})->AddComponent<Text>();
        t->SetText(Numbered("能量 Energy ", i));
    }
}

void Open() {
    RenderDevice::Options o;
    o.headless = true;
    RenderDevice::Open(o);
}

void BM_Frame200SpritesCached(benchmark::State& state) {
    Open();
    BuildScene(200);
    RenderDevice::RenderFrame();  // first frame makes the textures
    for (auto _ : state) RenderDevice::RenderFrame();
    state.counters["textures_made"] = RenderDevice::textures().texturesCreated();
    World::Get().Reset();
    RenderDevice::Close();
}
BENCHMARK(BM_Frame200SpritesCached)->Unit(benchmark::kMillisecond);

// The reference: every picture decoded and uploaded again each frame.
void BM_Frame200SpritesRecreatingTextures(benchmark::State& state) {
    Open();
    BuildScene(200);
    for (auto _ : state) {
        RenderDevice::textures().Clear();
        RenderDevice::RenderFrame();
    }
    World::Get().Reset();
    RenderDevice::Close();
}
BENCHMARK(BM_Frame200SpritesRecreatingTextures)->Unit(benchmark::kMillisecond);

void BM_EmptyFrame(benchmark::State& state) {
    Open();
    World::Get().Reset();
    for (auto _ : state) RenderDevice::RenderFrame();
    RenderDevice::Close();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return BenchSupport::RunAndPrintRatios(argc, argv,
                                           {
                                               {"BM_Frame200SpritesCached", "BM_Frame200SpritesRecreatingTextures"},
                                               {"BM_EmptyFrame", "BM_Frame200SpritesCached"},
                                           });
}
