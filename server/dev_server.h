#pragma once
// The development server: one HTTP service that plays the game server, the version server (with
// its content bundles), the configuration server and the notice image, for a fresh checkout to play
// offline and for tests to talk real HTTP on loopback.
//
//   POST /game       message bodies; "au" is "token <t>" or the device JSON; login answers new
//                    credentials in the "need_replace", "token", "userid" headers (never the body).
//                    A message numbered in the "msgid" header is stored once per (install id of
//                    "dinfo", number), however often it is re-sent. "save" keeps the progress of
//                    the account (see Save below); a login answer carries the save held.
//
//   Progress: {"cmd":"save","rev":R,"data":{...}}, R a whole number above 0 that the client
//   raises with every save. The account keeps the save of the highest revision. The answer
//   carries "rev":R when this save is the one held, else "save":{"rev":H,"data":{...}}, the copy
//   held, for the client to take. A save of the same revision with other data (two devices of
//   one account) loses to the one held first: revisions are counters, no clock decides.
//
//   GET  /version    ?v=<client version>&c=<channel name>: the version file
//   GET  /bundles/N  bundle N of the version file
//   POST /config     form channel, version: {"redeem":R,"idle":I}
//   GET  /notice.png the notice image
//
// Listens on loopback unless told otherwise. Bodies above 1 MiB are refused (413), header blocks
// above 100 lines or 32 KiB too (431), a known path asked with another method answers 405, and
// a request for more than 16 ranges gets the whole content once. The last 1000 requests (at most 16 MiB of them) are
// recorded for tests to inspect (bodies up to 64 KiB) unless told not to.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/expected.h"

namespace Server {

class AccountStore;

struct ServedBundle {
    std::string name;
    int32_t version = 1;
    std::string bytes;  // the archive as served
};

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: a free port chosen by the system
    // An SQLite file (empty: in memory only) or a PostgreSQL URL ("postgresql://...", "host=...").
    std::string database;
    int databaseConnections = 0;  // per process, PostgreSQL only; 0: one per core, at least 8
    std::chrono::seconds tokenLifetime{7 * 24 * 3600};
    // Requests served by workers at once (made as needed); more wait for a free one. Connections
    // between requests, and game messages, take none.
    int maxConnections = 1024;
    // Requests on one kept connection; 1: every answer closes its connection.
    int requestsPerConnection = 1000;
    std::chrono::milliseconds keepAliveIdle{5'000};  // how long a kept connection may wait for its next request

    std::vector<ServedBundle> bundles;          // listed in the version file in this order
    std::string minimumClientVersion;           // older clients are told to update ("e" -1)
    std::string latestClientVersion = "1.0.0";  // "v" of that answer
    std::string updateUrl = "https://example.org/atelier";
    int redeem = 0;  // the configuration's switches
    int idle = 0;
    std::string noticeImage;  // PNG bytes; empty: a generated picture
    // Keeps the last requests for requests() (tests, the embedded server); a server for players
    // has no one to read them.
    bool recordRequests = true;
    std::filesystem::path webRoot;  // the browser build's page, served at "/" (empty: none)
};

// One request as the server saw it.
struct RecordedRequest {
    std::string method;
    std::string path;
    std::string query;  // raw parameters, "v=1.0.0&c=test"
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;  // its first 64 KiB
    int status = 0;    // what the server answered

    std::string Header(const std::string& name) const;  // first match, any case; "" when absent
    bool HasHeader(const std::string& name) const;
};

// Ways to misbehave on one path, for tests of clients that must survive them.
enum class Fault {
    None,
    Unauthorized,  // 401 to everything
    ServerError,   // 500
    Garbage,       // 200 with a body that is not JSON
    Truncated,     // 200 announcing more body than is sent, then the connection closes
    Slow,          // waits `delay` (or until the server stops) before answering normally
};

class DevServer {
public:
    explicit DevServer(ServerOptions options = {});
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Binds and starts serving on a thread of its own, or says why it cannot.
    Engine::Expected<void> Start();
    void Stop();
    bool running() const { return mRunning; }
    int port() const { return mPort; }
    // "http://127.0.0.1:<port>"
    std::string baseUrl() const;

    // Bundles of the standard set: every named folder of `root` that exists, packed as a bundle of
    // that name in lowercase (the embedded server serves the packaged resources this way). Each
    // version is drawn from the bundle's bytes, so edited resources reach clients past their cache.
    static std::vector<ServedBundle> PackFolders(const std::filesystem::path& root,
                                                 const std::vector<std::string>& folders);

    // Runtime changes (tests, an operator): thread-safe.
    void SetBundles(std::vector<ServedBundle> bundles);
    void SetMinimumClientVersion(std::string version);
    void SetConfigSwitches(int redeem, int idle);
    // Answers "/version" or "/config" with exactly this text and status 200 (none: the normal answer).
    void SetAnswer(const std::string& path, std::optional<std::string> text);
    // `path` may name one command of the game endpoint: "/game save".
    void SetFault(const std::string& path, Fault fault, std::chrono::milliseconds delay = std::chrono::milliseconds(0));

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requests(const std::string& path) const;
    void ClearRequests();
    AccountStore& accounts() { return *mAccounts; }

private:
    struct Impl;
    friend struct Impl;

    ServerOptions mOptions;
    std::unique_ptr<AccountStore> mAccounts;
    std::unique_ptr<Impl> mImpl;
    std::thread mThread;
    bool mRunning = false;
    int mPort = 0;

    mutable std::mutex mMutex;  // guards what follows
    std::map<std::string, std::string> mAnswers;
    std::map<std::string, std::pair<Fault, std::chrono::milliseconds>> mFaults;
    std::atomic<bool> mAnyFault{false};  // read without the lock by every request
    std::condition_variable mStopping;   // ends the waits of slow answers
    bool mStopped = false;
    std::deque<RecordedRequest> mRequests;
    size_t mRecordedBytes = 0;
};

}  // namespace Server
