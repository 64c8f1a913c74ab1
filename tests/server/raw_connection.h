#pragma once
// A raw TCP connection to a server on loopback, for requests no well-behaved client would send and
// for reading answers byte for byte.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace TestSupport {

class RawConnection {
public:
    explicit RawConnection(int port) {
        mSock = socket(AF_INET, SOCK_STREAM, 0);
        timeval timeout{10, 0};  // a bound, should the server never answer
        setsockopt(mSock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        setsockopt(mSock, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(uint16_t(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        mConnected = connect(mSock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~RawConnection() { close(mSock); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return mConnected; }
    bool Send(const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = send(mSock, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += size_t(n);
        }
        return true;
    }
    // The status line of the answer; empty when none came.
    std::string StatusLine() {
        std::string line;
        char c;
        while (recv(mSock, &c, 1, 0) == 1 && c != '\n') line += c;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    }

    // One whole answer (its header block and the body its Content-Length announces), byte for
    // byte; empty when the connection ended before one came.
    std::string Answer() {
        std::string out;
        char c;
        while (out.find("\r\n\r\n") == std::string::npos) {
            if (recv(mSock, &c, 1, 0) != 1) return {};
            out += c;
        }
        size_t length = 0;
        if (const size_t at = out.find("Content-Length: "); at != std::string::npos)
            length = std::stoul(out.substr(at + 16));
        for (size_t body = 0; body < length; ++body) {
            if (recv(mSock, &c, 1, 0) != 1) return {};
            out += c;
        }
        return out;
    }

    // Everything that follows until the server closes the connection.
    std::string Rest() {
        std::string out;
        char chunk[4096];
        ssize_t n;
        while ((n = recv(mSock, chunk, sizeof chunk, 0)) > 0) out.append(chunk, size_t(n));
        return out;
    }

private:
    int mSock = -1;
    bool mConnected = false;
};

}  // namespace TestSupport
