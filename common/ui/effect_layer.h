#pragma once
// The scene's effect layer: the one object effects are put under, reachable from anywhere.
#include "common/base/singleton.h"

namespace Common::Effect {

class EffectLayer : public Common::Base::MonoSceneSingleton<EffectLayer> {};

}  // namespace Common::Effect
