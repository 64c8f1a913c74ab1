#pragma once
// atelier-server started as a child process; its address read from the first line it prints.
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/test_paths.h"

namespace TestSupport {

class ServerChild {
public:
    explicit ServerChild(const std::vector<std::string>& args)
        : mProcess(std::string(TestSupport::BinaryDir()) + "/server/atelier-server", args) {
        if (auto first = mProcess.NextLine()) {
            mUrl = *first;
            const size_t colon = mUrl.rfind(':');
            if (mUrl.starts_with("http://") && colon != std::string::npos) mPort = std::stoi(mUrl.substr(colon + 1));
        }
    }

    pid_t pid() const { return mProcess.pid(); }
    int port() const { return mPort; }  // 0 when it did not start
    const std::string& url() const { return mUrl; }

    void Signal(int signal) { mProcess.Signal(signal); }
    // The exit status as waitpid gives it.
    int Wait() { return mProcess.Wait(); }

private:
    ChildProcess mProcess;
    std::string mUrl;
    int mPort = 0;
};

}  // namespace TestSupport
