/*
 * Asks the engine to destroy the whole object, not this component alone.
 */
#include "common/ui/animation_auto_destroy.h"

#include "engine/core/game_object.h"

namespace Common::Effect {

void AnimationAutoDestory::DestroySelf() { Engine::Destroy(gameObject()); }

}  // namespace Common::Effect
