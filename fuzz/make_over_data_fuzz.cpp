/*
 * Aborts when an accepted make-over save does not round-trip.
 */
#include "fuzz/game_saves_fuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Fuzz::MakeOverData(data, size)) std::abort();
    return 0;
}
