/*
 * Aborts when accepted settings are out of range or a refusal lacks the file name.
 */
#include "fuzz/settings_fuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Fuzz::Settings(data, size)) std::abort();
    return 0;
}
