#pragma once
// A real HTTP server on a loopback port for the length of a test. Handlers run on the server's
// threads; every request it saw is recorded for the test to read.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/frame.h"

namespace TestSupport {

class LoopbackServer {
public:
    struct Seen {
        std::string method;
        std::string path;
        std::string body;
        httplib::Headers headers;
        std::string Header(const std::string& name) const {
            auto it = headers.find(name);
            return it == headers.end() ? std::string() : it->second;
        }
        bool HasHeader(const std::string& name) const { return headers.count(name) > 0; }
    };

    LoopbackServer() {
        // One request per connection: a stopping server then has no idle connection to wait out.
        mServer.set_keep_alive_max_count(1);
        mPort = mServer.bind_to_any_port("127.0.0.1");
        mThread = std::thread([this] { mServer.listen_after_bind(); });
        while (!mServer.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        Release();
        mServer.stop();
        mThread.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    // The request is recorded before the handler runs, so a test that saw the answer also sees it.
    // Handlers may be added while the server runs: under a lock its threads also take before they
    // call one, since a request sent by another process carries no ordering ThreadSanitizer can see.
    void Get(const std::string& pattern, Handler handler) {
        std::lock_guard lock(RouteLock());
        mServer.Get(pattern, Recorded(std::move(handler)));
    }
    void Post(const std::string& pattern, Handler handler) {
        std::lock_guard lock(RouteLock());
        mServer.Post(pattern, Recorded(std::move(handler)));
    }
    int port() const { return mPort; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(mPort) + path; }

    // A handler that must answer late waits here until the test releases it (or the server ends), so
    // a test decides when the answer comes instead of sleeping.
    void WaitForRelease() {
        std::unique_lock lock(mMutex);
        mReleasedChanged.wait(lock, [this] { return mReleased; });
    }
    void Release() {
        {
            std::lock_guard lock(mMutex);
            mReleased = true;
        }
        mReleasedChanged.notify_all();
    }

    std::vector<Seen> seen() const {
        std::lock_guard lock(mMutex);
        return mSeen;
    }

private:
    static std::mutex& RouteLock() {
        static std::mutex lock;
        return lock;
    }
    httplib::Server::Handler Recorded(Handler handler) {
        return [this, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
            { std::lock_guard routes(RouteLock()); }  // before the captures are read
            {
                std::lock_guard lock(mMutex);
                mSeen.push_back(Seen{req.method, req.path, req.body, req.headers});
            }
            handler(req, res);
        };
    }

    // Declared before the server: its handler threads use them until it stops.
    mutable std::mutex mMutex;
    std::condition_variable mReleasedChanged;
    bool mReleased = false;
    std::vector<Seen> mSeen;
    httplib::Server mServer;
    int mPort = 0;
    std::thread mThread;
};

// Runs frames until `done` answers true; gives up after `limitSeconds` of wall time so a broken
// transfer fails the test instead of hanging it.
inline bool PumpFramesUntil(const std::function<bool()>& done, double limitSeconds = 15) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Engine::Frame::Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace TestSupport
