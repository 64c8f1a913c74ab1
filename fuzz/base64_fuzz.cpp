/*
 * Turns a failed base64 or UTF-8 check into an abort, which libFuzzer reports as a crash.
 */
#include "fuzz/base64_fuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Fuzz::Base64(data, size)) std::abort();
    return 0;
}
