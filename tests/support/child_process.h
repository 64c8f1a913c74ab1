#pragma once
// A program run as a child process with its standard output on a pipe, read line by line; killed and
// reaped with its owner so a failed test leaves nothing running.
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

class ChildProcess {
public:
    struct Options {
        bool quietStderr = false;  // the child's standard error to /dev/null
    };
    ChildProcess(const std::string& program, const std::vector<std::string>& args, Options options);
    ChildProcess(const std::string& program, const std::vector<std::string>& args)
        : ChildProcess(program, args, Options{}) {}
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return mPid > 0; }
    pid_t pid() const { return mPid; }

    // The next full line of output after the ones already taken, without its line end; none once the
    // output ended.
    std::optional<std::string> NextLine();
    // Every line printed so far, reading until there are at least `count` (or the output ends).
    std::vector<std::string> ReadLines(size_t count);

    void Signal(int signal);
    // Stops the child (SIGSTOP) and returns once it has stopped: a signal alone is delivered later.
    void Pause();
    // Waits for the end once and gives the raw wait status (later calls give the same status).
    int Wait();

private:
    bool ReadMore();

    pid_t mPid = -1;
    int mOut = -1;
    std::string mPartial;
    std::vector<std::string> mLines;
    size_t mTaken = 0;
    bool mReaped = false;
    int mStatus = 0;
};

}  // namespace TestSupport
