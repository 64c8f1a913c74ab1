/*
 * Aborts when a parsed version file breaks the rules of the shared check.
 */
#include "fuzz/answers_fuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Fuzz::VersionFile(data, size)) std::abort();
    return 0;
}
