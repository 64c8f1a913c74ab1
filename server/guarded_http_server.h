#pragma once
// httplib's server with the bounds a public server needs and this version of httplib lacks: the
// header block is bounded in bytes and lines (431) and must arrive within a deadline, a body
// above its bound is refused (413) without being read whole, a block whose lines end in a bare LF
// or that leaves the body's length in doubt is refused (400), every read and write has a time-out,
// connections are kept open between requests for a bounded time and count,
// and Shutdown() closes every open connection at once, whatever its client does.
//
// One event loop holds every connection while it waits for a request: idle and slow clients cost
// no thread. A request on a path given a quick lane (a plain POST whose body has come whole) is
// answered by that lane without any thread of its own; any other request goes to a worker (made as
// needed, up to a cap) for httplib to serve, and its connection comes back to the loop after it.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "server/header_block.h"

namespace Server {

struct ConnectionLimits {
    size_t headerBytes = 32 * 1024;  // the request line and every header line
    size_t headerLines = 100;
    size_t bodyBytes = 1024 * 1024;
    std::chrono::milliseconds headerDeadline{10'000};   // from the connection's first byte wait
    std::chrono::milliseconds requestDeadline{30'000};  // the whole request, body included
    std::chrono::milliseconds ioTimeout{5'000};         // any single wait to read or write
    std::chrono::milliseconds keepAlive{5'000};         // for the next request on a connection
    size_t maxWorkers = 1024;                           // requests served by workers at once; more wait
    size_t requestsPerConnection = 1000;                // then the answer closes the connection
};

class GuardedHttpServer : public httplib::Server {
public:
    explicit GuardedHttpServer(ConnectionLimits limits = {});
    ~GuardedHttpServer() override;

    // Sends the answer of a request the quick lane took; callable from any thread, once.
    using Answer = std::function<void(httplib::Response)>;
    // Takes the request (true) and answers it later through `answer`, or leaves it to httplib
    // (false, and `answer` is never called). The request's views last only for the call.
    using QuickLane = std::function<bool(const PlainRequest&, Answer answer)>;
    // POSTs in HTTP/1.1 to exactly `path`, with a Content-Length body, no Expect or
    // Transfer-Encoding header and no Connection header but "close" or "keep-alive", are offered to
    // `lane` first. Set before Serve().
    void SetQuickLane(std::string path, QuickLane lane);

    // For a quick lane that waits on sockets of its own (a database's), on the loop's thread only:
    // `ready` runs once `fd` can be read (or written), with false when the loop stops first.
    // Forget() before the socket is closed or replaced.
    void WhenReady(int fd, bool writable, std::function<void(bool)> ready);
    void Forget(int fd);
    // Runs `fn` on the loop after what is ready now (the requests read in this round).
    void Defer(std::function<void()> fn);
    // Runs on the loop's thread as it stops, before workers still serving are waited for: what
    // the lane holds on the loop (database connections those workers may wait for) goes back.
    void AtLoopEnd(std::function<void()> fn);

    // Serves on `listenSocket` (bound by bind_to_port() or bind_to_any_port()) until Shutdown().
    void Serve(int listenSocket);
    bool serving() const { return mServing; }
    // Stops listening and ends every connection now. Serve() returns once the handlers running at
    // this moment have returned.
    void Shutdown();

private:
    class Loop;
    class Connection;
    class Workers;
    friend class Connection;

    // Serves one request of a connection the loop handed over, with what was read of it.
    void ServeOne(socket_t sock, std::string buffer, size_t served);
    // Reads into `buffer` up to the end of one header block; its length, or 0 when the
    // connection ended or was too slow, SIZE_MAX when the block is over its bounds, or
    // kMalformed when a line ends in a bare LF.
    static constexpr size_t kMalformed = SIZE_MAX - 1;
    size_t ReadHeaderBlock(socket_t sock, std::string& buffer, std::chrono::steady_clock::time_point deadline);
    bool Track(socket_t sock);
    void Untrack(socket_t sock);
    // The header block of an answer the quick lane gave, as httplib writes its own.
    std::string Format(const httplib::Response& res, bool close) const;

    ConnectionLimits mLimits;
    std::string mQuickPath;
    QuickLane mQuickLane;
    std::function<void()> mAtLoopEnd;
    std::atomic<bool> mStopping{false};
    std::atomic<bool> mServing{false};
    std::mutex mMutex;  // the connections workers serve, and the loop's
    std::set<socket_t> mOpen;
    std::unique_ptr<Loop> mLoop;
    std::unique_ptr<Workers> mWorkers;
};

}  // namespace Server
