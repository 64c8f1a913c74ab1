#include "engine/core/log.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Engine {

namespace {
// RemoveListener waits for the calls of that listener that are running on other threads, and a
// call that has not begun when the listener is removed is skipped: once RemoveListener returns,
// the listener never runs again. A call counts as running only from the moment it begins, so a
// removal never waits for a writer that is still busy inside another listener. A listener may
// remove itself.
struct Registered {
    Log::Listener listener;
    bool removed = false;  // both guarded by the log's mutex
    int running = 0;       // calls begun and not ended
};

// The log stays for the process, outside the engine context: any thread writes to it at any time.
struct LogState {
    std::mutex mutex;
    std::condition_variable callEnded;
    std::map<int, std::shared_ptr<Registered>> listeners;
    int nextId = 1;
    bool echo = true;
    LogLevel echoLevel = LogLevel::Info;
};
LogState& State() {
    static LogState s;
    return s;
}

thread_local std::vector<const Registered*> tCalling;  // listeners this thread is inside of
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    auto& s = State();
    std::vector<std::shared_ptr<Registered>> listeners;
    bool echo;
    {
        std::lock_guard lock(s.mutex);
        listeners.reserve(s.listeners.size());
        for (auto& [id, r] : s.listeners) listeners.push_back(r);
        echo = s.echo && level >= s.echoLevel;
    }
    if (echo) {
        const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
        std::fprintf(stderr, "%s%.*s\n", prefix, int(text.size()), text.data());
    }
    if (listeners.empty()) return;
    const std::string line(text);
    for (auto& r : listeners) {
        {
            std::lock_guard lock(s.mutex);
            if (r->removed) continue;
            ++r->running;
        }
        struct Ended {
            LogState& s;
            Registered& r;
            ~Ended() {
                tCalling.pop_back();
                std::lock_guard lock(s.mutex);
                --r.running;
                s.callEnded.notify_all();
            }
        };
        tCalling.push_back(r.get());
        const Ended ended{s, *r};
        r->listener(level, line);
    }
}

int Log::AddListener(Listener listener) {
    auto& s = State();
    auto r = std::make_shared<Registered>();
    r->listener = std::move(listener);
    std::lock_guard lock(s.mutex);
    s.listeners[s.nextId] = std::move(r);
    return s.nextId++;
}

void Log::RemoveListener(int id) {
    auto& s = State();
    std::unique_lock lock(s.mutex);
    auto it = s.listeners.find(id);
    if (it == s.listeners.end()) return;
    const std::shared_ptr<Registered> r = std::move(it->second);
    s.listeners.erase(it);
    r->removed = true;
    const auto mine = std::count(tCalling.begin(), tCalling.end(), r.get());  // a listener removing itself
    s.callEnded.wait(lock, [&] { return r->running == mine; });
}

void Log::SetEcho(bool echo) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}

void Log::SetEchoLevel(LogLevel level) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.echoLevel = level;
}

}  // namespace Engine
