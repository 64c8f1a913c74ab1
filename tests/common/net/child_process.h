#pragma once
// A real second process: the same test binary started with --child <mode> <data folder> [url].
//   post-cached  posts a cached LOW, then a cached HIGH message to <url>, then runs frames until killed
//   count-ids    hands out message ids as fast as it can, printing each after it was stored
#include <signal.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace NetTest {

int RunChild(int argc, char** argv);

// The test binary itself, started in one of the modes above.
class ChildProcess : public TestSupport::ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& args);
    void Kill(int signal = SIGKILL) { Signal(signal); }
};

}  // namespace NetTest
