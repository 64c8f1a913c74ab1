#pragma once
// atelier-server started as a child process; its address read from the first line it prints.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace TestSupport {

class ServerChild {
public:
    explicit ServerChild(std::vector<std::string> args) {
        const std::string exe = std::string(ATELIER_BINARY_DIR) + "/server/atelier-server";
        int out[2];
        if (pipe(out) != 0) return;
        mPid = fork();
        if (mPid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            std::vector<char*> argv{const_cast<char*>(exe.c_str())};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        mOut = fdopen(out[0], "r");
        char first[256] = {};
        if (mPid > 0 && mOut && fgets(first, sizeof first, mOut)) {
            mUrl = first;
            mUrl.erase(mUrl.find_last_not_of("\r\n") + 1);
            const size_t colon = mUrl.rfind(':');
            if (mUrl.starts_with("http://") && colon != std::string::npos) mPort = std::stoi(mUrl.substr(colon + 1));
        }
    }
    ~ServerChild() {
        if (mPid > 0 && !mReaped) {
            kill(mPid, SIGKILL);
            Wait();
        }
        if (mOut) fclose(mOut);
    }
    ServerChild(const ServerChild&) = delete;
    ServerChild& operator=(const ServerChild&) = delete;

    pid_t pid() const { return mPid; }
    int port() const { return mPort; }  // 0 when it did not start
    const std::string& url() const { return mUrl; }

    void Signal(int signal) { kill(mPid, signal); }
    // The exit status as waitpid gives it.
    int Wait() {
        int status = 0;
        while (waitpid(mPid, &status, 0) < 0 && errno == EINTR) {}
        mReaped = true;
        return status;
    }

private:
    pid_t mPid = -1;
    FILE* mOut = nullptr;
    std::string mUrl;
    int mPort = 0;
    bool mReaped = false;
};

}  // namespace TestSupport
