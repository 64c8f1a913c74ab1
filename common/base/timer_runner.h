#pragma once
// Drives the timer manager from the frame loop: one TimerManager::Tick() per frame.
#include "common/base/timer_manager.h"
#include "engine/core/component.h"

namespace Common::Base {

class TimerRunner : public Engine::Behaviour {
public:
    void Update() override { TimerManager::Tick(); }
};

}  // namespace Common::Base
