/*
 * Drives the engine frame by frame. Handler lists, one per stage, sit in the context state;
 * AddHandler keeps them sorted, and Tick runs them between fixed steps of the clock, world,
 * scheduler and scene manager.
 */
#include "engine/core/frame.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/context.h"
#include "engine/core/scene_manager.h"
#include "engine/core/scheduler.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace Engine {

namespace {
struct StageHandler {
    int id;
    int order;
    // Shared, so the copy a stage runs from calls the handler itself: a stateful handler keeps its state.
    std::shared_ptr<std::function<void()>> fn;
};
struct FrameState {
    std::array<std::vector<StageHandler>, size_t(FrameStage::Count)> stages;
    int nextId = 1;
};
ATELIER_CONTEXT_STATE(FrameState, Frame);
FrameState& S() { return Context::Get<FrameState>(); }
void RunStage(FrameStage stage) {
    auto handlers = S().stages[size_t(stage)];  // a handler may add or remove handlers
    // A handler removed while its stage runs is still called from this copy; one added waits for
    // the stage's next run.
    for (auto& h : handlers) (*h.fn)();
}
}  // namespace

void Frame::Tick() {
    Clock::BeginFrame();
    RunStage(FrameStage::Input);
    RunStage(FrameStage::Pointer);
    World::Get().RunStartAndUpdate();
    RunStage(FrameStage::Web);
    Scheduler::Get().Step();
    RunStage(FrameStage::Effects);
    World::Get().ProcessDestroyQueue();
    SceneManager::ApplyPending();
    RunStage(FrameStage::Render);
    RunStage(FrameStage::Pacing);
}

int Frame::Run(int frames) {
    int n = 0;
    // A negative count runs until quit. Quit is tested between frames, so the frame that requests
    // it is finished and counted.
    while ((frames < 0 || n < frames) && !Application::quitRequested()) {
        Tick();
        ++n;
    }
    return n;
}

int Frame::AddHandler(FrameStage stage, std::function<void()> handler, int order) {
    auto& list = S().stages[size_t(stage)];
    const int id = S().nextId++;
    list.push_back(StageHandler{id, order, std::make_shared<std::function<void()>>(std::move(handler))});
    // Stable, so equal orders keep their order of registration: ids 1, 2, 3 with orders 0, 0, -1
    // run as 3, 1, 2.
    std::stable_sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.order < b.order; });
    return id;
}

void Frame::RemoveHandler(int id) {
    // Ids come from one counter shared by the stages, so the id alone identifies a handler; an
    // unknown id changes nothing.
    for (auto& list : S().stages)
        list.erase(std::remove_if(list.begin(), list.end(), [&](auto& h) { return h.id == id; }), list.end());
}

}  // namespace Engine
