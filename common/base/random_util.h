#pragma once
// Uniform random numbers from the engine's generator.
#include "engine/core/random.h"

namespace Common::Base {

class RandomUtil {
public:
    // min inclusive, max exclusive; min when the two are equal.
    static int Range(int min, int max) { return Engine::Random::Range(min, max); }
    // Both ends inclusive.
    static float Range(float min, float max) { return Engine::Random::Range(min, max); }
};

}  // namespace Common::Base
