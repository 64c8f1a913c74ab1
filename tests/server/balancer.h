#pragma once
// HAProxy started in the background with the deployment's configuration (server/deploy/haproxy.cfg)
// in front of servers on loopback.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_paths.h"

namespace TestSupport {

// A port nothing listens on now, for HAProxy's own addresses.
inline int FreePort() {
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    const bool bound = bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                       getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &length) == 0;
    close(sock);
    return bound ? ntohs(addr.sin_port) : 0;
}

// Whether a program is found on the PATH, or in the system folders where Debian puts haproxy.
inline bool Installed(const std::string& program) {
    const std::string command = "PATH=\"$PATH:/usr/sbin:/sbin\" command -v " + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// HAProxy listening on 127.0.0.1:port, its listeners bound when the constructor returns. `environment`
// adds the configuration's other settings (ATELIER_TLS_PEM, ...); values are quoted for the shell.
class Balancer {
public:
    Balancer(int port, const std::vector<int>& servers, const std::filesystem::path& folder,
             const std::vector<std::pair<std::string, std::string>>& environment = {}) {
        const std::string pidFile = (folder / "haproxy.pid").string();
        std::string command = "ATELIER_LISTEN=127.0.0.1:" + std::to_string(port);
        for (size_t i = 0; i < servers.size(); ++i)
            command += " ATELIER_SERVER" + std::to_string(i + 1) + "=127.0.0.1:" + std::to_string(servers[i]);
        for (const auto& [name, value] : environment) command += " " + name + "='" + value + "'";
        command += " PATH=\"$PATH:/usr/sbin:/sbin\" haproxy -D -q -p '" + pidFile + "' -f '" +
                   std::string(TestSupport::SourceDir()) + "/server/deploy/haproxy.cfg'";
        mStarted = std::system(command.c_str()) == 0;
        std::ifstream in(pidFile);
        in >> mPid;
    }
    ~Balancer() {
        if (mPid > 0) kill(mPid, SIGTERM);
    }
    Balancer(const Balancer&) = delete;
    Balancer& operator=(const Balancer&) = delete;
    bool started() const { return mStarted && mPid > 0; }

private:
    bool mStarted = false;
    pid_t mPid = 0;
};

}  // namespace TestSupport
