/*
 * Falls back to the particle system on its own object when none is assigned, then polls it every
 * frame; without one, the object stays.
 */
#include "common/ui/particle_system_auto_destroy.h"

#include "engine/core/game_object.h"

namespace Common::Effect {

void ParticleSystemAutoDestroy::Start() {
    if (!MainParticle) MainParticle = GetComponent<Engine::ParticleSystem>();
}

void ParticleSystemAutoDestroy::Update() {
    if (MainParticle && !MainParticle->IsEffectAlive(true)) Engine::Destroy(gameObject());
}

}  // namespace Common::Effect
