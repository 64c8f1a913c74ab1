/*
 * Forks a program with its output on a pipe and cuts the bytes into lines. ReadMore is the only
 * reader: NextLine and ReadLines call it until they have enough, and only NextLine moves mTaken.
 * Once mReaped is set no signal is sent, since the system may give the pid to another process.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace TestSupport {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args, Options options) {
    int out[2];
    if (pipe(out) != 0) return;
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers reach into the strings of `all`, which must not change until execv.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    mPid = fork();
    if (mPid == 0) {
        dup2(out[1], STDOUT_FILENO);
        if (options.quietStderr) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
        }
        close(out[0]);
        close(out[1]);
        execv(program.c_str(), argv.data());
        // _exit skips the exit handlers and unflushed buffers copied from the parent.
        _exit(127);
    }
    // While the parent holds a write end, read would never report the end of output.
    close(out[1]);
    if (mPid > 0)
        mOut = out[0];
    else
        close(out[0]);
}

ChildProcess::~ChildProcess() {
    if (mPid > 0 && !mReaped) {
        kill(mPid, SIGKILL);
        Wait();
    }
    if (mOut >= 0) close(mOut);
}

bool ChildProcess::ReadMore() {
    if (mOut < 0) return false;
    char chunk[4096];
    ssize_t n;
    while ((n = read(mOut, chunk, sizeof chunk)) < 0 && errno == EINTR) {}
    if (n <= 0) {
        close(mOut);
        mOut = -1;
        return false;
    }
    mPartial.append(chunk, size_t(n));
    size_t start = 0;
    // "ab\ncd" yields the line "ab" and leaves "cd" in mPartial for the next chunk.
    for (size_t end; (end = mPartial.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = mPartial.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        mLines.push_back(std::move(line));
    }
    mPartial.erase(0, start);
    return true;
}

std::optional<std::string> ChildProcess::NextLine() {
    while (mTaken == mLines.size())
        if (!ReadMore()) return std::nullopt;
    return mLines[mTaken++];
}

std::vector<std::string> ChildProcess::ReadLines(size_t count) {
    while (mLines.size() < count && ReadMore()) {}
    return mLines;
}

void ChildProcess::Signal(int signal) {
    if (mPid > 0 && !mReaped) kill(mPid, signal);
}

void ChildProcess::Pause() {
    if (mPid <= 0 || mReaped || kill(mPid, SIGSTOP) != 0) return;
    int status = 0;
    while (waitpid(mPid, &status, WUNTRACED) < 0 && errno == EINTR) {}
    // If the child ended before it could stop, this waitpid has reaped it, so the status is kept
    // for Wait.
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
        mStatus = status;
        mReaped = true;
    }
}

int ChildProcess::Wait() {
    if (mPid > 0 && !mReaped) {
        while (waitpid(mPid, &mStatus, 0) < 0 && errno == EINTR) {}
        mReaped = true;
    }
    return mStatus;
}

}  // namespace TestSupport
