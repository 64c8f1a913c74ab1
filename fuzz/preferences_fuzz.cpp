/*
 * Aborts when preferences text is neither refused with a reason nor round-trips.
 */
#include "fuzz/preferences_fuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Fuzz::Preferences(data, size)) std::abort();
    return 0;
}
