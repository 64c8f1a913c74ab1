#pragma once
// Removes its object when told: an animation's last event or scene data calls DestroySelf.
#include "engine/core/component.h"

namespace Common::Effect {

class AnimationAutoDestory : public Engine::Behaviour {  // spelled so: scene data names it
public:
    void DestroySelf();
};

}  // namespace Common::Effect
