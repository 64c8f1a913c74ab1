#pragma once
// Any bytes a client sends the development server get an HTTP answer or a closed connection, and
// the server goes on answering: one server for the whole run, on loopback, its accounts in memory.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "server/dev_server.h"

namespace Fuzz {

inline std::string Exchange(int port, const std::string& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        for (size_t done = 0; done < request.size();) {
            const ssize_t n = ::send(fd, request.data() + done, request.size() - done, MSG_NOSIGNAL);
            if (n <= 0) break;
            done += size_t(n);
        }
        ::shutdown(fd, SHUT_WR);
        char buffer[4096];
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, size_t(n));
    }
    ::close(fd);
    return answer;
}

inline bool ServerRequest(const uint8_t* data, size_t size) {
    static std::unique_ptr<Server::DevServer> server = [] {
        Engine::Log::SetEcho(false);
        auto s = std::make_unique<Server::DevServer>();
        if (!s->Start()) std::abort();
        return s;
    }();
    const std::string answer = Exchange(server->port(), std::string(reinterpret_cast<const char*>(data), size));
    if (!answer.empty() && answer.rfind("HTTP/1.1 ", 0) != 0) return false;
    // The server still serves a plain request after whatever came before.
    static int requests = 0;
    if (++requests % 64 == 0)
        return Exchange(server->port(), "GET /version?v=1.0.0&c=test HTTP/1.1\r\nHost: x\r\n\r\n")
                   .rfind("HTTP/1.1 200", 0) == 0;
    return true;
}

}  // namespace Fuzz
