#include "server/guarded_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Server {
namespace {

using Clock = std::chrono::steady_clock;

// Threads made as connections need them, up to a cap, and kept for the next ones.
class ElasticPool : public httplib::TaskQueue {
public:
    // A cap of zero is raised to one, since without a thread queued jobs would wait forever.
    explicit ElasticPool(size_t maxThreads) : mMax(std::max<size_t>(1, maxThreads)) {}
    ~ElasticPool() override { shutdown(); }

    // With one idle thread, a first job gives 1 > 1, false, and wakes it; a second job arriving
    // before it has woken gives 2 > 1 and starts another thread. At the cap, busy threads find the
    // job when they look at the queue again.
    void enqueue(std::function<void()> fn) override {
        std::lock_guard lock(mMutex);
        mJobs.push_back(std::move(fn));
        // Idle threads that were woken may not have taken their job yet: count the jobs waiting.
        if (mJobs.size() > mIdle && mThreads.size() < mMax)
            mThreads.emplace_back([this] { Work(); });
        else
            mChanged.notify_one();
    }

    // Jobs already queued still run before the threads end. The destructor calls this too, and the
    // flag keeps a repeated call from joining a thread twice.
    void shutdown() override {
        {
            std::lock_guard lock(mMutex);
            if (mShutdown) return;
            mShutdown = true;
        }
        mChanged.notify_all();
        // Joined without the mutex, which a worker must take again to see the flag and return.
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
            // The job runs unlocked: it can last as long as a connection, and enqueue and the
            // other workers need the mutex meanwhile.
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

// With 300 ms left and a cap of 5000 this gives 300. Past the deadline it gives 0, because a
// negative timeout would make poll wait without end.
int RemainingMs(Clock::time_point deadline, std::chrono::milliseconds cap) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return int(std::max<int64_t>(0, std::min(left, cap).count()));
}

// Also true when poll reports a hang-up or an error; the recv or send that follows then returns
// it.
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

// After a refusal the client may still be sending: closing at once would reset the connection
// before it reads the answer. Reads and drops a little of what follows first, briefly.
void LingeringClose(socket_t sock, std::chrono::milliseconds timeout) {
    ::shutdown(sock, SHUT_WR);
    const auto deadline = Clock::now() + std::min(timeout, std::chrono::milliseconds(1000));
    char chunk[16384];
    // Limited in bytes as well as time, so a client that keeps sending cannot hold the worker.
    for (size_t dropped = 0; dropped < 4 * 1024 * 1024;) {
        if (!WaitFor(sock, POLLIN, RemainingMs(deadline, timeout))) return;
        const ssize_t n = ::recv(sock, chunk, sizeof chunk, 0);
        if (n <= 0) return;
        dropped += size_t(n);
    }
}

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 409:
            return "Conflict";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Unknown";
    }
}

namespace asio = boost::asio;

// How often the loop looks for connections past their deadline.
constexpr std::chrono::milliseconds kSweep{100};

}  // namespace

// The thread pool of requests the loop hands over.
class GuardedHttpServer::Workers : public ElasticPool {
public:
    using ElasticPool::ElasticPool;
};

class GuardedHttpServer::Loop {
public:
    explicit Loop(GuardedHttpServer& server) : mServer(server), mIo(1), mSweep(mIo), mAcceptPause(mIo) {}

    void Run(int listenSocket);
    // Ends every connection the loop holds and stops it; from any thread.
    void Close();
    // Takes back a connection a worker served; from any thread.
    void Adopt(socket_t sock, std::string buffer, size_t served);

    void WhenReady(int fd, bool writable, std::function<void(bool)> ready) {
        auto& watched = mWatched[fd];
        if (!watched) watched = std::make_unique<asio::posix::stream_descriptor>(mIo, fd);
        watched->async_wait(
            writable ? asio::posix::stream_descriptor::wait_write : asio::posix::stream_descriptor::wait_read,
            [ready = std::move(ready)](const boost::system::error_code& error) { ready(!error); });
    }
    void Forget(int fd) {
        auto it = mWatched.find(fd);
        if (it == mWatched.end()) return;
        (void)it->second->release();  // the socket stays its owner's
        mWatched.erase(it);
    }

    GuardedHttpServer& server() { return mServer; }
    asio::io_context& io() { return mIo; }
    void Forget(const std::shared_ptr<Connection>& connection) { mOpen.erase(connection); }

private:
    void Accept();
    void Sweep();
    void Open(socket_t sock, std::string buffer, size_t served);

    GuardedHttpServer& mServer;
    asio::io_context mIo;
    std::optional<asio::posix::stream_descriptor> mListener;
    asio::steady_timer mSweep;
    asio::steady_timer mAcceptPause;
    bool mSweeping = false;                                                             // the loop thread's alone
    std::unordered_set<std::shared_ptr<Connection>> mOpen;                              // and these
    std::unordered_map<int, std::unique_ptr<asio::posix::stream_descriptor>> mWatched;  // and this
    std::mutex mAdoptMutex;  // with what follows: no adoption after Close()
    bool mClosed = false;
};

// A connection while the loop holds it: waiting for a request, reading one the quick lane takes,
// waiting for that lane's answer and writing it. Used on the loop's thread only.
class GuardedHttpServer::Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(Loop& loop, socket_t sock) : mLoop(loop), mServer(loop.server()), mSocket(loop.io(), sock) {}

    void Begin(std::string buffer, size_t served) {
        mBuffer = std::move(buffer);
        mServed = served;
        NextRequest();
        Advance();
    }

    bool Overdue(Clock::time_point now) const {
        return (mPhase == Phase::Head || mPhase == Phase::Body || mPhase == Phase::Writing) && now > mWaitEnd;
    }

    void Close() {
        if (mPhase == Phase::Closed) return;
        mPhase = Phase::Closed;
        boost::system::error_code ignored;
        ::shutdown(mSocket.native_handle(), SHUT_RDWR);
        mSocket.close(ignored);
        mLoop.Forget(shared_from_this());
    }

private:
    enum class Phase { Head, Body, Answering, Writing, Closed };
    const ConnectionLimits& limits() const { return mServer.mLimits; }

    void NextRequest() {
        mPhase = Phase::Head;
        mScanned = 0;
        mHeadEnd = mNeed = 0;
        mHeadUntil = Clock::now() + (mServed == 0 ? limits().headerDeadline : limits().keepAlive);
    }

    void Advance() {
        if (mPhase == Phase::Head) {
            const BlockScan scan = ScanHeaderBlock(mBuffer, mScanned, limits().headerBytes, limits().headerLines);
            if (scan.state == BlockState::Incomplete) return mServer.mStopping ? Close() : Read(mHeadUntil);
            if (scan.state != BlockState::Complete) return HandOff();  // a worker refuses it as it would
            const std::string_view block(mBuffer.data(), scan.end);
            if (!mServer.mQuickLane || AmbiguousFraming(block)) return HandOff();
            const size_t length = AnnouncedLength(block);
            const auto head = ParsePlainHead(block);
            if (length > limits().bodyBytes || !head || !Quick(*head)) return HandOff();
            mHeadEnd = scan.end;
            mNeed = scan.end + length;
            mPhase = Phase::Body;
            mBodyUntil = Clock::now() + limits().requestDeadline;
        }
        if (mPhase == Phase::Body) {
            if (mBuffer.size() < mNeed) return Read(mBodyUntil);
            // Read again now the bytes stay where they are: the views last for the lane's call.
            auto request = ParsePlainHead(std::string_view(mBuffer.data(), mHeadEnd));
            request->body = std::string_view(mBuffer).substr(mHeadEnd, mNeed - mHeadEnd);
            mClosing = Closes(*request);
            mPhase = Phase::Answering;
            auto self = shared_from_this();
            Answer answer = [self](httplib::Response res) {
                auto shared = std::make_shared<httplib::Response>(std::move(res));
                asio::post(self->mLoop.io(), [self, shared] { self->Answered(std::move(*shared)); });
            };
            if (!mServer.mQuickLane(*request, std::move(answer))) {
                mPhase = Phase::Head;
                HandOff();
            }
        }
    }

    bool Quick(const PlainRequest& head) const {
        return head.method == "POST" && head.version == "HTTP/1.1" && head.target == mServer.mQuickPath &&
               head.HasHeader("Content-Length") && !head.HasHeader("Transfer-Encoding") && !head.HasHeader("Expect") &&
               (Closes(head) || !head.HasHeader("Connection") || KeptAlive(head));
    }
    static bool Closes(const PlainRequest& head) { return SameText(head.Header("Connection"), "close"); }
    static bool KeptAlive(const PlainRequest& head) { return SameText(head.Header("Connection"), "keep-alive"); }

    void Read(Clock::time_point until) {
        mWaitEnd = std::min(until, Clock::now() + limits().ioTimeout);
        mSocket.async_read_some(asio::buffer(mChunk),
                                [self = shared_from_this()](const boost::system::error_code& error, size_t n) {
                                    if (self->mPhase == Phase::Closed) return;
                                    if (error || n == 0) return self->Close();
                                    self->mBuffer.append(self->mChunk.data(), n);
                                    self->Advance();
                                });
    }

    void Answered(httplib::Response res) {
        if (mPhase != Phase::Answering) return;  // closed meanwhile
        const bool close = mClosing || mServed + 1 >= limits().requestsPerConnection || mServer.mStopping;
        mOut = mServer.Format(res, close);
        mOut += res.body;
        mPhase = Phase::Writing;
        mWaitEnd = Clock::now() + limits().ioTimeout;
        asio::async_write(mSocket, asio::buffer(mOut),
                          [self = shared_from_this(), close](const boost::system::error_code& error, size_t) {
                              if (self->mPhase == Phase::Closed) return;
                              if (error || close) return self->Close();
                              ++self->mServed;
                              self->mBuffer.erase(0, self->mNeed);
                              self->NextRequest();
                              self->Advance();
                          });
    }

    // A worker serves this request; the connection comes back after it unless it ends there.
    void HandOff() {
        mPhase = Phase::Closed;
        const socket_t sock = mSocket.release();
        mLoop.Forget(shared_from_this());
        GuardedHttpServer* server = &mServer;
        mServer.mWorkers->enqueue([server, sock, buffer = std::move(mBuffer), served = mServed]() mutable {
            server->ServeOne(sock, std::move(buffer), served);
        });
    }

    Loop& mLoop;
    GuardedHttpServer& mServer;
    asio::posix::stream_descriptor mSocket;
    Phase mPhase = Phase::Head;
    std::string mBuffer;              // read and not yet served
    std::array<char, 4096> mChunk{};  // what one read takes in; every held connection has one
    size_t mScanned = 0;
    size_t mHeadEnd = 0, mNeed = 0;  // the header block's end, the whole request's
    size_t mServed = 0;
    bool mClosing = false;  // the client asked for the connection to end with this answer
    Clock::time_point mHeadUntil, mBodyUntil, mWaitEnd;
    std::string mOut;
};

void GuardedHttpServer::Loop::Run(int listenSocket) {
    {
        std::lock_guard lock(mAdoptMutex);
        mClosed = false;
    }
    mIo.restart();
    ::fcntl(listenSocket, F_SETFL, ::fcntl(listenSocket, F_GETFL) | O_NONBLOCK);
    mListener.emplace(mIo, listenSocket);
    mSweeping = false;
    Accept();
    mServer.mServing = true;
    mIo.run();
    mServer.mServing = false;
    mListener.reset();
}

void GuardedHttpServer::Loop::Accept() {
    mListener->async_wait(asio::posix::stream_descriptor::wait_read, [this](const boost::system::error_code& error) {
        if (error) return;
        for (;;) {
            const int sock = ::accept4(mListener->native_handle(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (sock >= 0) {
                // Answers leave as they are written: each is written whole, in one send.
                int yes = 1;
                ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
                Open(sock, {}, 0);
                continue;
            }
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            // Out of descriptors or the like: try again in a moment rather than spin on it.
            mAcceptPause.expires_after(std::chrono::milliseconds(50));
            mAcceptPause.async_wait([this](const boost::system::error_code& e) {
                if (!e) Accept();
            });
            return;
        }
        Accept();
    });
}

// Runs only while the loop holds a connection: a server with none (the game's own, most of the
// time) then leaves its process asleep.
void GuardedHttpServer::Loop::Sweep() {
    mSweeping = true;
    mSweep.expires_after(kSweep);
    mSweep.async_wait([this](const boost::system::error_code& error) {
        if (error) return;
        const auto now = Clock::now();
        std::vector<std::shared_ptr<Connection>> late;
        for (const auto& connection : mOpen)
            if (connection->Overdue(now)) late.push_back(connection);
        for (const auto& connection : late) connection->Close();
        if (mOpen.empty())
            mSweeping = false;
        else
            Sweep();
    });
}

void GuardedHttpServer::Loop::Open(socket_t sock, std::string buffer, size_t served) {
    auto connection = std::make_shared<Connection>(*this, sock);
    mOpen.insert(connection);
    if (!mSweeping) Sweep();
    connection->Begin(std::move(buffer), served);
}

void GuardedHttpServer::Loop::Adopt(socket_t sock, std::string buffer, size_t served) {
    std::lock_guard lock(mAdoptMutex);
    if (mClosed) {
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return;
    }
    auto shared = std::make_shared<std::string>(std::move(buffer));
    asio::post(mIo, [this, sock, shared, served] { Open(sock, std::move(*shared), served); });
}

void GuardedHttpServer::Loop::Close() {
    {
        std::lock_guard lock(mAdoptMutex);
        if (mClosed) return;
        mClosed = true;
    }
    asio::post(mIo, [this] {
        boost::system::error_code ignored;
        if (mListener) mListener->close(ignored);
        mSweep.cancel();
        mAcceptPause.cancel();
        const auto open = mOpen;
        for (const auto& connection : open) connection->Close();
        for (auto& [fd, watched] : mWatched) (void)watched->release();
        mWatched.clear();
        if (mServer.mAtLoopEnd) mServer.mAtLoopEnd();
        mIo.stop();
    });
}

GuardedHttpServer::GuardedHttpServer(ConnectionLimits limits) : mLimits(limits), mLoop(std::make_unique<Loop>(*this)) {
    set_payload_max_length(mLimits.bodyBytes);
    set_keep_alive_max_count(std::max<size_t>(1, mLimits.requestsPerConnection));
}

GuardedHttpServer::~GuardedHttpServer() = default;

void GuardedHttpServer::SetQuickLane(std::string path, QuickLane lane) {
    mQuickPath = std::move(path);
    mQuickLane = std::move(lane);
}

void GuardedHttpServer::WhenReady(int fd, bool writable, std::function<void(bool)> ready) {
    mLoop->WhenReady(fd, writable, std::move(ready));
}

void GuardedHttpServer::Forget(int fd) { mLoop->Forget(fd); }

void GuardedHttpServer::Defer(std::function<void()> fn) { asio::post(mLoop->io(), std::move(fn)); }

void GuardedHttpServer::AtLoopEnd(std::function<void()> fn) { mAtLoopEnd = std::move(fn); }

void GuardedHttpServer::Serve(int listenSocket) {
    mStopping = false;
    mWorkers = std::make_unique<Workers>(mLimits.maxWorkers);
    mLoop->Run(listenSocket);
    // Workers still serving end as their connections were shut; what they hand back is closed.
    mWorkers->shutdown();
}

void GuardedHttpServer::Shutdown() {
    mStopping = true;
    {
        std::lock_guard lock(mMutex);
        for (socket_t sock : mOpen) ::shutdown(sock, SHUT_RDWR);
    }
    mLoop->Close();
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

size_t GuardedHttpServer::ReadHeaderBlock(socket_t sock, std::string& buffer, Clock::time_point deadline) {
    size_t scanned = 0;
    for (;;) {
        const BlockScan scan = ScanHeaderBlock(buffer, scanned, mLimits.headerBytes, mLimits.headerLines);
        if (scan.state == BlockState::Malformed) return kMalformed;
        if (scan.state == BlockState::TooLarge) return SIZE_MAX;
        if (scan.state == BlockState::Complete) return scan.end;
        if (mStopping || !WaitFor(sock, POLLIN, RemainingMs(deadline, mLimits.ioTimeout))) return 0;
        char chunk[4096];
        ssize_t n;
        while ((n = ::recv(sock, chunk, sizeof chunk, 0)) < 0 && errno == EINTR) {}
        if (n <= 0) return 0;
        buffer.append(chunk, size_t(n));
    }
}

void GuardedHttpServer::ServeOne(socket_t sock, std::string buffer, size_t served) {
    bool keep = false;
    if (Track(sock)) {
        bool refused = false;
        const auto deadline = Clock::now() + (served == 0 ? mLimits.headerDeadline : mLimits.keepAlive);
        const size_t headerEnd = ReadHeaderBlock(sock, buffer, deadline);
        const std::string_view block = std::string_view(buffer).substr(0, std::min(headerEnd, buffer.size()));
        if (headerEnd == SIZE_MAX) {
            SendRefusal(sock, "431 Request Header Fields Too Large", mLimits.ioTimeout);
            refused = true;
        } else if (headerEnd == kMalformed || (headerEnd != 0 && AmbiguousFraming(block))) {
            SendRefusal(sock, "400 Bad Request", mLimits.ioTimeout);
            refused = true;
        } else if (headerEnd != 0 && AnnouncedLength(block) > mLimits.bodyBytes) {
            SendRefusal(sock, "413 Payload Too Large", mLimits.ioTimeout);
            refused = true;
        } else if (headerEnd != 0) {
            Endpoints endpoints{sock};
            // One byte past the body's bound lets httplib see the body is too long and answer 413.
            GuardedStream stream(sock, std::move(buffer), headerEnd + mLimits.bodyBytes + 1, mLimits, endpoints);
            bool closed = false;
            process_request(stream, served + 1 >= mLimits.requestsPerConnection, closed, nullptr);
            if (!stream.Flush()) closed = true;
            refused = stream.exhausted();
            keep = !closed && !refused && !mStopping;
            if (keep) buffer = stream.TakeUnread();
        }
        if (refused && !mStopping) LingeringClose(sock, mLimits.ioTimeout);
        Untrack(sock);
    }
    if (keep) return mLoop->Adopt(sock, std::move(buffer), served + 1);
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
}

std::string GuardedHttpServer::Format(const httplib::Response& res, bool close) const {
    httplib::Headers headers = res.headers;
    headers.emplace("Content-Length", std::to_string(res.body.size()));
    if (close)
        headers.emplace("Connection", "close");
    else
        headers.emplace("Keep-Alive", "timeout=" + std::to_string(keep_alive_timeout_sec_) +
                                          ", max=" + std::to_string(keep_alive_max_count_));
    std::string out = "HTTP/1.1 " + std::to_string(res.status) + " " + Reason(res.status) + "\r\n";
    for (const auto& [key, value] : headers) out += key + ": " + value + "\r\n";
    out += "\r\n";
    return out;
}

}  // namespace Server
