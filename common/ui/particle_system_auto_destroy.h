#pragma once
// Removes its object once its particle effect (with every effect below it) has finished.
#include "engine/core/component.h"
#include "engine/effects/particle_system.h"

namespace Common::Effect {

class ParticleSystemAutoDestroy : public Engine::Behaviour {
public:
    Engine::Handle<Engine::ParticleSystem> MainParticle;

    void Start() override;
    void Update() override;
};

}  // namespace Common::Effect
