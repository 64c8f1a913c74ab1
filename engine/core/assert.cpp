#include "engine/core/assert.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/core/log.h"

namespace Engine {

void AssertionFailed(const char* condition, const char* why, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, why, condition);
    std::fflush(stderr);
    std::abort();
}

void CheckFailed(const char* condition, const char* why, const char* file, int line) {
    Log::Error(std::string(file) + ":" + std::to_string(line) + ": " + why + " (" + condition + ")");
}

namespace {
// Taken while the program starts, on the main thread, before any worker can run.
const std::thread::id gMainThread = std::this_thread::get_id();
}  // namespace

bool IsMainThread() { return std::this_thread::get_id() == gMainThread; }

}  // namespace Engine
