#pragma once
// The engine's seedable random generator (one per process, main thread).
#include <cstdint>

namespace Engine {

class Random {
public:
    static void InitState(uint64_t seed);
    // Uniform integer in [min, max); min when max <= min.
    static int Range(int min, int max);
    // Uniform float in [min, max], both ends included.
    static float Range(float min, float max);
    static float value();  // [0, 1]
};

}  // namespace Engine
