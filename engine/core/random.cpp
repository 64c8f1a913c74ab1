/*
 * Draws numbers from one 64-bit Mersenne Twister kept in the context, seeded from
 * std::random_device until InitState sets a seed.
 */
#include "engine/core/random.h"

#include <random>

#include "engine/core/context.h"

namespace Engine {

namespace {
struct Generated {
    std::mt19937_64 generator{std::random_device{}()};
};
ATELIER_CONTEXT_STATE(Generated, Random);
std::mt19937_64& Generator() { return Context::Get<Generated>().generator; }
}  // namespace

void Random::InitState(uint64_t seed) { Generator().seed(seed); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // The distribution includes both its ends, so max - 1 keeps max out: Range(0, 3) gives 0, 1 or
    // 2.
    std::uniform_int_distribution<int64_t> d(min, int64_t(max) - 1);
    return int(d(Generator()));
}

float Random::Range(float min, float max) {
    if (max <= min) return min;
    // 24 random bits spread over [0, 1] inclusive.
    const uint64_t bits = Generator()() >> 40;
    // The divisor is the largest value bits can take, 16777215, so t reaches exactly 1.
    const float t = float(bits) / float((1u << 24) - 1);
    const float v = min + (max - min) * t;
    // Rounding in the line above can lift the result past max.
    return v > max ? max : v;
}

float Random::value() { return Range(0.f, 1.f); }

}  // namespace Engine
