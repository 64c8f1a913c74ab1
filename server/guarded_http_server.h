#pragma once
// httplib's server with the bounds a public server needs and this version of httplib lacks: the
// header block is bounded in bytes and lines (431) and must arrive within a deadline, a body
// above its bound is refused (413) without being read whole, a block whose lines end in a bare LF
// or that leaves the body's length in doubt is refused (400), every read and write has a time-out,
// workers grow with the open connections up to a cap (so slow clients cannot take every worker),
// connections are kept open between requests for a bounded time and count,
// and Shutdown() closes every open connection at once, whatever its client does.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>

namespace Server {

struct ConnectionLimits {
    size_t headerBytes = 32 * 1024;  // the request line and every header line
    size_t headerLines = 100;
    size_t bodyBytes = 1024 * 1024;
    std::chrono::milliseconds headerDeadline{10'000};   // from the connection's first byte wait
    std::chrono::milliseconds requestDeadline{30'000};  // the whole request, body included
    std::chrono::milliseconds ioTimeout{5'000};         // any single wait to read or write
    std::chrono::milliseconds keepAlive{5'000};         // for the next request on a connection
    size_t maxWorkers = 1024;                           // connections served at once; more wait
    // A connection stays open for this many requests, and only while fewer than half the workers
    // hold one: idle kept connections never leave new clients waiting for a worker.
    size_t requestsPerConnection = 1000;
};

class GuardedHttpServer : public httplib::Server {
public:
    explicit GuardedHttpServer(ConnectionLimits limits = {});
    // Stops listening and ends every connection now. The thread in listen_after_bind() returns
    // once the handlers running at this moment have returned.
    void Shutdown();

private:
    bool process_and_close_socket(socket_t sock) override;
    // Reads into `buffer` up to the end of one header block; its length, or 0 when the
    // connection ended or was too slow, SIZE_MAX when the block is over its bounds, or
    // kMalformed when a line ends in a bare LF.
    static constexpr size_t kMalformed = SIZE_MAX - 1;
    size_t ReadHeaderBlock(socket_t sock, std::string& buffer, std::chrono::steady_clock::time_point deadline);
    bool Track(socket_t sock);
    void Untrack(socket_t sock);
    // True when more than half the workers hold a connection: answers close theirs.
    bool Crowded();

    ConnectionLimits mLimits;
    std::atomic<bool> mStopping{false};
    std::mutex mMutex;  // the open connections
    std::set<socket_t> mOpen;
};

}  // namespace Server
