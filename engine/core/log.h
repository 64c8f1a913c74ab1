#pragma once
// The engine's log: information, warning and error entries on standard error, plus listeners
// (tests, the automation driver) that see every entry. Safe to call from any thread; once
// RemoveListener returns, its listener is not running and never runs again.
#include <functional>
#include <string>
#include <string_view>

namespace Engine {

// Debug entries (each save's whole text, and such) reach standard error only when asked for.
enum class LogLevel { Debug, Info, Warning, Error };

class Log {
public:
    static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    using Listener = std::function<void(LogLevel, const std::string&)>;
    static int AddListener(Listener listener);
    static void RemoveListener(int id);
    // Standard error output on or off (tests keep their output short); listeners still see all.
    static void SetEcho(bool echo);
    // Only entries at or above this level reach standard error.
    static void SetEchoLevel(LogLevel level);
};

}  // namespace Engine
