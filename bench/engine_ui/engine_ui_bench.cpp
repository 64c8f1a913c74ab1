// Hit testing a tap on a canvas of 2 000 rectangles against a plain linear scan over the same
// screen rectangles, and a frame with the pointer system idle against the same frame without it.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/ratio_reporter.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

using namespace Engine;

namespace {

constexpr int kColumns = 40, kRows = 50;  // 2 000 rectangles
const Vec2 kTap{355, 641};

// Builds the canvas once; returns the screen rectangles in draw order.
const std::vector<Rect>& Scene() {
    static std::vector<Rect> rects = [] {
        Log::SetEcho(false);
        Clock::UseSteppedTime();
        Screen::SetSize(720, 1280);
        Canvas* canvas = CreateCanvas("Canvas");
        std::vector<Rect> out;
        for (int r = 0; r < kRows; ++r) {
            GameObject* row = CreateUIObject("Row", canvas->gameObject());
            row->GetComponent<RectTransform>()->Stretch();
            for (int c = 0; c < kColumns; ++c) {
                GameObject* go = CreateUIObject("Cell", row);
                auto* rt = go->GetComponent<RectTransform>();
                rt->SetAnchors({0, 0}, {0, 0});
                rt->SetPivot({0, 0});
                rt->SetSizeDelta({16, 24});
                rt->SetAnchoredPosition({float(c) * 18, float(r) * 25.6f});
                go->AddComponent<Image>();
                out.push_back(rt->screenRect());
            }
        }
        Frame::Tick();
        return out;
    }();
    return rects;
}

// Reference: a frame of an empty world before any interface exists (runs first, before Scene()).
void BM_EmptyFrame(benchmark::State& state) {
    Log::SetEcho(false);
    Clock::UseSteppedTime();
    for (auto _ : state) Frame::Tick();
}
BENCHMARK(BM_EmptyFrame);

// Reference: the top-most (last) rectangle holding the point.
void BM_LinearScanOfScreenRects(benchmark::State& state) {
    const auto& rects = Scene();
    for (auto _ : state) {
        int hit = -1;
        for (size_t i = rects.size(); i-- > 0;)
            if (rects[i].Contains(kTap)) {
                hit = int(i);
                break;
            }
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_LinearScanOfScreenRects);

// A tap's hit test inside a frame (targets already gathered this frame).
void BM_RaycastTap(benchmark::State& state) {
    Scene();
    auto& es = EventSystem::current();
    es.Raycast(kTap);
    for (auto _ : state) benchmark::DoNotOptimize(es.Raycast(kTap));
}
BENCHMARK(BM_RaycastTap);

// The first hit test of a frame, which walks the canvas to gather the targets.
void BM_RaycastFirstInFrame(benchmark::State& state) {
    Scene();
    auto& es = EventSystem::current();
    for (auto _ : state) {
        es.InvalidateTargets();
        benchmark::DoNotOptimize(es.Raycast(kTap));
    }
}
BENCHMARK(BM_RaycastFirstInFrame);

// Reference: a frame of the same world with the pointer system switched off.
void BM_FrameWithoutPointerSystem(benchmark::State& state) {
    Scene();
    EventSystem::current().SetEnabled(false);
    for (auto _ : state) Frame::Tick();
    EventSystem::current().SetEnabled(true);
}
BENCHMARK(BM_FrameWithoutPointerSystem);

void BM_FrameWithIdlePointerSystem(benchmark::State& state) {
    Scene();
    for (auto _ : state) Frame::Tick();
}
BENCHMARK(BM_FrameWithIdlePointerSystem);

// The pointer stage alone, idle, on the 2 000-rectangle canvas.
void BM_PointerStageIdle(benchmark::State& state) {
    Scene();
    for (auto _ : state) EventSystem::current().Process();
}
BENCHMARK(BM_PointerStageIdle);

}  // namespace

int main(int argc, char** argv) {
    return BenchSupport::RunAndPrintRatios(argc, argv,
                                           {
                                               {"BM_RaycastTap", "BM_LinearScanOfScreenRects"},
                                               {"BM_RaycastFirstInFrame", "BM_LinearScanOfScreenRects"},
                                               {"BM_FrameWithIdlePointerSystem", "BM_FrameWithoutPointerSystem"},
                                               {"BM_FrameWithoutPointerSystem", "BM_EmptyFrame"},
                                           });
}
