#include "server/guarded_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace Server {
namespace {

using Clock = std::chrono::steady_clock;

// Threads made as connections need them, up to a cap, and kept for the next ones.
class ElasticPool : public httplib::TaskQueue {
public:
    explicit ElasticPool(size_t maxThreads) : mMax(std::max<size_t>(1, maxThreads)) {}
    ~ElasticPool() override { shutdown(); }

    void enqueue(std::function<void()> fn) override {
        std::lock_guard lock(mMutex);
        mJobs.push_back(std::move(fn));
        // Idle threads that were woken may not have taken their job yet: count the jobs waiting.
        if (mJobs.size() > mIdle && mThreads.size() < mMax)
            mThreads.emplace_back([this] { Work(); });
        else
            mChanged.notify_one();
    }

    void shutdown() override {
        {
            std::lock_guard lock(mMutex);
            if (mShutdown) return;
            mShutdown = true;
        }
        mChanged.notify_all();
        for (auto& t : mThreads) t.join();
    }

private:
    void Work() {
        std::unique_lock lock(mMutex);
        for (;;) {
            ++mIdle;
            mChanged.wait(lock, [this] { return mShutdown || !mJobs.empty(); });
            --mIdle;
            if (mJobs.empty()) return;  // shut down with nothing left to serve
            auto job = std::move(mJobs.front());
            mJobs.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }

    const size_t mMax;
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::deque<std::function<void()>> mJobs;
    std::vector<std::thread> mThreads;
    size_t mIdle = 0;
    bool mShutdown = false;
};

int RemainingMs(Clock::time_point deadline, std::chrono::milliseconds cap) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return int(std::max<int64_t>(0, std::min(left, cap).count()));
}

bool WaitFor(socket_t sock, short events, int timeoutMs) {
    pollfd p{sock, events, 0};
    int n;
    while ((n = ::poll(&p, 1, timeoutMs)) < 0 && errno == EINTR) {}
    return n > 0;
}

void Address(socket_t sock, bool peer, std::string& ip, int& port) {
    sockaddr_storage addr{};
    socklen_t length = sizeof addr;
    const int got = peer ? ::getpeername(sock, reinterpret_cast<sockaddr*>(&addr), &length)
                         : ::getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &length);
    if (got != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&addr);
        ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        port = ntohs(v4->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&addr);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        port = ntohs(v6->sin6_port);
    }
    ip = text;
}

// The addresses of a connection, asked of the system once however many requests it carries.
struct Endpoints {
    socket_t sock;
    bool known = false;
    std::string remoteIp, localIp;
    int remotePort = 0, localPort = 0;
    void Learn() {
        if (known) return;
        Address(sock, true, remoteIp, remotePort);
        Address(sock, false, localIp, localPort);
        known = true;
    }
};

// Up to this much of an answer is gathered before it goes out, so a header block and a small body
// leave in one send (one packet, one wake-up of the peer) instead of two.
constexpr size_t kWriteGather = 64 * 1024;

// One request's view of a connection: first the bytes already read with its header block, then
// the socket, never more than `budget` bytes in all and never past the deadline. What it writes is
// gathered and sent when the gathering is full, before it waits to read, and at Flush().
class GuardedStream : public httplib::Stream {
public:
    GuardedStream(socket_t sock, std::string prefix, size_t budget, const ConnectionLimits& limits,
                  Endpoints& endpoints)
        : mSock(sock),
          mPrefix(std::move(prefix)),
          mBudget(budget),
          mTimeout(limits.ioTimeout),
          mDeadline(Clock::now() + limits.requestDeadline),
          mEndpoints(endpoints) {}

    bool is_readable() const override {
        return mPos < mPrefix.size() || WaitFor(mSock, POLLIN, RemainingMs(mDeadline, mTimeout));
    }
    bool is_writable() const override {
        return !mFailed && (mOut.size() < kWriteGather || WaitFor(mSock, POLLOUT, RemainingMs(mDeadline, mTimeout)));
    }

    ssize_t read(char* ptr, size_t size) override {
        if (mPos < mPrefix.size()) {
            const size_t n = std::min(size, mPrefix.size() - mPos);
            std::copy_n(mPrefix.data() + mPos, n, ptr);
            mPos += n;
            return ssize_t(n);
        }
        const size_t allowed = std::min(size, mBudget - std::min(mBudget, mPrefix.size() + mRead));
        if (allowed == 0) return -1;
        ssize_t n;
        while ((n = ::recv(mSock, ptr, allowed, MSG_DONTWAIT)) < 0 && errno == EINTR) {}
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Nothing more has come: whatever the client waits for (a "100 Continue") goes first.
            if (!Flush() || !is_readable()) return -1;
            while ((n = ::recv(mSock, ptr, allowed, 0)) < 0 && errno == EINTR) {}
        }
        if (n > 0) mRead += size_t(n);
        return n;
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (mFailed) return -1;
        mOut.append(ptr, size);
        if (mOut.size() >= kWriteGather && !Flush()) return -1;
        return ssize_t(size);
    }

    // Sends what was gathered; false when the connection failed or timed out.
    bool Flush() {
        size_t sent = 0;
        while (!mFailed && sent < mOut.size()) {
            const ssize_t n = ::send(mSock, mOut.data() + sent, mOut.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += size_t(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                mFailed = !WaitFor(mSock, POLLOUT, RemainingMs(mDeadline, mTimeout));
            } else {
                mFailed = true;
            }
        }
        mOut.clear();
        return !mFailed;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        mEndpoints.Learn();
        ip = mEndpoints.remoteIp;
        port = mEndpoints.remotePort;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        mEndpoints.Learn();
        ip = mEndpoints.localIp;
        port = mEndpoints.localPort;
    }
    socket_t socket() const override { return mSock; }

    // True when the request read up to its bound: its client may still be sending.
    bool exhausted() const { return mPrefix.size() + mRead >= mBudget; }

    // What was read with the header block but belongs to a next request.
    std::string TakeUnread() { return mPrefix.substr(std::min(mPos, mPrefix.size())); }

private:
    socket_t mSock;
    std::string mPrefix;
    size_t mPos = 0;
    size_t mBudget;
    size_t mRead = 0;
    std::chrono::milliseconds mTimeout;
    Clock::time_point mDeadline;
    Endpoints& mEndpoints;
    std::string mOut;
    bool mFailed = false;
};

void SendRefusal(socket_t sock, std::string_view statusLine, std::chrono::milliseconds timeout) {
    const std::string answer =
        "HTTP/1.1 " + std::string(statusLine) + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    if (WaitFor(sock, POLLOUT, int(timeout.count()))) ::send(sock, answer.data(), answer.size(), MSG_NOSIGNAL);
}

bool NameIs(std::string_view line, std::string_view lowerName) {
    return line.size() > lowerName.size() && line[lowerName.size()] == ':' &&
           std::equal(lowerName.begin(), lowerName.end(), line.begin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// True when the header block leaves the body's length in doubt: Content-Length given twice with
// different values (or as a list of them), or together with Transfer-Encoding. A proxy in front
// may read such a request one way and this server another, so one request could smuggle a second
// past the proxy; the request is refused instead.
bool AmbiguousFraming(std::string_view block) {
    std::optional<std::string_view> length;
    bool chunked = false;
    for (size_t start = block.find("\r\n"); start != std::string_view::npos && start + 2 < block.size();) {
        start += 2;
        const size_t end = block.find("\r\n", start);
        const std::string_view line = block.substr(start, end - start);
        if (NameIs(line, "content-length")) {
            const std::string_view value = Trimmed(line.substr(15));
            if (value.find(',') != std::string_view::npos || (length && *length != value)) return true;
            length = value;
        } else if (NameIs(line, "transfer-encoding")) {
            chunked = true;
        }
        start = end;
    }
    return chunked && length;
}

// The Content-Length of a header block; 0 when it has none (httplib judges a malformed one).
size_t AnnouncedLength(std::string_view block) {
    constexpr std::string_view kName = "content-length:";
    for (size_t start = block.find("\r\n"); start != std::string_view::npos && start + 2 < block.size();) {
        start += 2;
        const size_t end = block.find("\r\n", start);
        const std::string_view line = block.substr(start, end - start);
        if (line.size() > kName.size() && std::equal(kName.begin(), kName.end(), line.begin(), [](char a, char b) {
                return a == std::tolower(static_cast<unsigned char>(b));
            })) {
            size_t value = 0;
            for (char c : line.substr(kName.size())) {
                if (c == ' ' || c == '\t') continue;
                if (c < '0' || c > '9') return 0;
                if (value > (SIZE_MAX - 9) / 10) return SIZE_MAX;
                value = value * 10 + size_t(c - '0');
            }
            return value;
        }
        start = end;
    }
    return 0;
}

// After a refusal the client may still be sending: closing at once would reset the connection
// before it reads the answer. Reads and drops a little of what follows first, briefly.
void LingeringClose(socket_t sock, std::chrono::milliseconds timeout) {
    ::shutdown(sock, SHUT_WR);
    const auto deadline = Clock::now() + std::min(timeout, std::chrono::milliseconds(1000));
    char chunk[16384];
    for (size_t dropped = 0; dropped < 4 * 1024 * 1024;) {
        if (!WaitFor(sock, POLLIN, RemainingMs(deadline, timeout))) return;
        const ssize_t n = ::recv(sock, chunk, sizeof chunk, 0);
        if (n <= 0) return;
        dropped += size_t(n);
    }
}

}  // namespace

GuardedHttpServer::GuardedHttpServer(ConnectionLimits limits) : mLimits(limits) {
    const size_t workers = mLimits.maxWorkers;
    new_task_queue = [workers] { return new ElasticPool(workers); };
    set_payload_max_length(mLimits.bodyBytes);
    set_keep_alive_max_count(std::max<size_t>(1, mLimits.requestsPerConnection));
}

void GuardedHttpServer::Shutdown() {
    mStopping = true;
    {
        std::lock_guard lock(mMutex);
        for (socket_t sock : mOpen) ::shutdown(sock, SHUT_RDWR);
    }
    stop();
}

bool GuardedHttpServer::Track(socket_t sock) {
    std::lock_guard lock(mMutex);
    if (mStopping) return false;  // checked under the lock Shutdown() sweeps with
    mOpen.insert(sock);
    return true;
}

void GuardedHttpServer::Untrack(socket_t sock) {
    std::lock_guard lock(mMutex);
    mOpen.erase(sock);
}

bool GuardedHttpServer::Crowded() {
    std::lock_guard lock(mMutex);
    return mOpen.size() * 2 > mLimits.maxWorkers;
}

size_t GuardedHttpServer::ReadHeaderBlock(socket_t sock, std::string& buffer, Clock::time_point deadline) {
    size_t scanned = 0;
    for (;;) {
        const size_t end = buffer.find("\r\n\r\n", scanned > 3 ? scanned - 3 : 0);
        const size_t limit = end == std::string::npos ? buffer.size() : end + 4;
        // Lines end in CR LF. A bare LF would make the block end where this server does not look
        // for it (and where another reader might): refused at once rather than waited out.
        for (size_t lf = buffer.find('\n', scanned); lf != std::string::npos && lf < limit;
             lf = buffer.find('\n', lf + 1))
            if (lf == 0 || buffer[lf - 1] != '\r') return kMalformed;
        // Lines and their lengths, of what has come so far.
        size_t lines = 0, start = 0;
        for (size_t eol; (eol = buffer.find("\r\n", start)) != std::string::npos && eol < limit; start = eol + 2) {
            if (lines > 0 && eol - start > 8192) return SIZE_MAX;  // httplib's own bound for one line
            ++lines;
        }
        if (lines > mLimits.headerLines + 2 || limit > mLimits.headerBytes) return SIZE_MAX;
        if (end != std::string::npos) return end + 4;
        scanned = buffer.size();
        if (mStopping || !WaitFor(sock, POLLIN, RemainingMs(deadline, mLimits.ioTimeout))) return 0;
        char chunk[4096];
        ssize_t n;
        while ((n = ::recv(sock, chunk, sizeof chunk, 0)) < 0 && errno == EINTR) {}
        if (n <= 0) return 0;
        buffer.append(chunk, size_t(n));
    }
}

bool GuardedHttpServer::process_and_close_socket(socket_t sock) {
    if (Track(sock)) {
        bool refused = false;
        std::string buffer;
        Endpoints endpoints{sock};
        for (size_t served = 0; served < mLimits.requestsPerConnection && !mStopping; ++served) {
            const auto deadline = Clock::now() + (served == 0 ? mLimits.headerDeadline : mLimits.keepAlive);
            const size_t headerEnd = ReadHeaderBlock(sock, buffer, deadline);
            if (headerEnd == 0) break;
            if (headerEnd == SIZE_MAX) {
                SendRefusal(sock, "431 Request Header Fields Too Large", mLimits.ioTimeout);
                refused = true;
                break;
            }
            if (headerEnd == kMalformed || AmbiguousFraming(std::string_view(buffer).substr(0, headerEnd))) {
                SendRefusal(sock, "400 Bad Request", mLimits.ioTimeout);
                refused = true;
                break;
            }
            if (AnnouncedLength(std::string_view(buffer).substr(0, headerEnd)) > mLimits.bodyBytes) {
                SendRefusal(sock, "413 Payload Too Large", mLimits.ioTimeout);
                refused = true;
                break;
            }
            // One byte past the body's bound lets httplib see the body is too long and answer 413.
            GuardedStream stream(sock, std::move(buffer), headerEnd + mLimits.bodyBytes + 1, mLimits, endpoints);
            bool closed = false;
            process_request(stream, served + 1 == mLimits.requestsPerConnection || Crowded(), closed, nullptr);
            if (!stream.Flush()) closed = true;
            refused = stream.exhausted();
            if (closed || refused) break;
            buffer = stream.TakeUnread();
        }
        if (refused && !mStopping) LingeringClose(sock, mLimits.ioTimeout);
        Untrack(sock);
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return true;
}

}  // namespace Server
