#include "engine/core/log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace Engine {

namespace {
struct LogState {
    std::mutex mutex;
    std::map<int, Log::Listener> listeners;
    int nextId = 1;
    bool echo = true;
    LogLevel echoLevel = LogLevel::Info;
};
LogState& State() {
    static LogState s;
    return s;
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    auto& s = State();
    std::map<int, Listener> listeners;
    bool echo;
    {
        std::lock_guard lock(s.mutex);
        listeners = s.listeners;
        echo = s.echo && level >= s.echoLevel;
    }
    if (echo) {
        const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
        std::fprintf(stderr, "%s%.*s\n", prefix, int(text.size()), text.data());
    }
    if (!listeners.empty()) {
        const std::string line(text);
        for (auto& [id, l] : listeners) l(level, line);
    }
}

int Log::AddListener(Listener listener) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.listeners[s.nextId] = std::move(listener);
    return s.nextId++;
}

void Log::RemoveListener(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.listeners.erase(id);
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
