#pragma once
// A real second process: the same test binary started with --child <mode> <data folder> [url].
//   post-cached  posts a cached LOW, then a cached HIGH message to <url>, then runs frames until killed
//   count-ids    hands out message ids as fast as it can, printing each after it was stored
#include <signal.h>

#include <string>
#include <vector>

namespace NetTest {

int RunChild(int argc, char** argv);

class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& args);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Reads the child's standard output until it holds `lines` full lines (or the child ends).
    std::vector<std::string> ReadLines(size_t lines);
    void Kill(int signal = SIGKILL);
    // Waits for the end; the raw wait status.
    int Wait();

private:
    int mPid = -1;
    int mOut = -1;
    std::string mBuffer;
    bool mReaped = false;
};

}  // namespace NetTest
