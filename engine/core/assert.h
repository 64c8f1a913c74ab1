#pragma once
// ATELIER_ASSERT(condition, "why") checks an invariant of the code itself (main thread only, a
// state that cannot happen): in developer and sanitizer builds a failed check prints where and why
// and stops the program; release builds (NDEBUG) leave the check out. Bad input, missing files and
// failed I/O are not invariants: they get an error result or an exception.
//
// ATELIER_FAIL_IF(condition, result, "why") guards an entry point against a caller's mistake the
// program survives (a parent that would make a cycle, a resource kind nobody can load): when the
// condition holds it logs an error naming the file and line, and returns `result` (leave it empty
// in a function that returns nothing). In every build: the rule fails loudly where it lives
// instead of as a silent no-op.
namespace Engine {

[[noreturn]] void AssertionFailed(const char* condition, const char* why, const char* file, int line);

// Logs a failed ATELIER_FAIL_IF.
void CheckFailed(const char* condition, const char* why, const char* file, int line);

// The thread that started the program (the frame loop's thread).
bool IsMainThread();

}  // namespace Engine

#ifdef NDEBUG
#define ATELIER_ASSERT(condition, why) ((void)0)
#else
#define ATELIER_ASSERT(condition, why) \
    ((condition) ? (void)0 : ::Engine::AssertionFailed(#condition, why, __FILE__, __LINE__))
#endif

#define ATELIER_FAIL_IF(condition, result, why)                         \
    do {                                                                \
        if (condition) [[unlikely]] {                                   \
            ::Engine::CheckFailed(#condition, why, __FILE__, __LINE__); \
            return result;                                              \
        }                                                               \
    } while (false)
