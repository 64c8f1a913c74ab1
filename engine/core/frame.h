#pragma once
// One frame of the engine, in this order:
//   clock -> input -> pointer reports -> Start/Update -> web transfers -> routines, delayed calls
//   and effects (tweens) -> end-of-frame destruction -> scene switch -> render -> pacing
// Subsystems above the core (input, UI, web, render, audio) hook into their stage.
#include <functional>

namespace Engine {

enum class FrameStage { Input, Pointer, Web, Effects, Render, Pacing, Count };

class Frame {
public:
    static void Tick();
    // Runs `frames` frames, or until Application::Quit; returns the frames run.
    static int Run(int frames);

    // `order` sorts handlers of one stage (lower first). Returns an id for RemoveHandler.
    static int AddHandler(FrameStage stage, std::function<void()> handler, int order = 0);
    static void RemoveHandler(int id);
};

}  // namespace Engine
