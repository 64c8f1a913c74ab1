/*
 * Aborts when an input fails the encrypted-file check; libFuzzer calls the initializer once
 * beforehand, which switches off log echo.
 */
#include "fuzz/encrypted_file_fuzz.h"

#include <cstdlib>

#include "engine/core/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Log::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Fuzz::EncryptedFile(data, size)) std::abort();
    return 0;
}
