#pragma once
// The framework's logger. Information lines read "L{level}[{tag}][{time}]:{text}", error lines
// "[{tag}][{time}]:{text}". Level-1 lines and every error also go to the on-screen log panel, but
// only from the main thread (the thread that first used the logger). Safe to call from any thread.
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <thread>
#include <type_traits>

namespace Common::Base {

// The ordinary text of a logged object: strings as they are, numbers and other formattable
// values through fmt, a null pointer as the empty text.
template <class T>
std::string LogText(const T& value) {
    if constexpr (std::is_same_v<T, std::nullptr_t>) {
        return {};
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "True" : "False";
    } else if constexpr (fmt::is_formattable<T>::value) {
        return fmt::format("{}", value);
    } else {
        return typeid(T).name();
    }
}

class GLogger {
public:
    static void LogInformation(int level, std::string_view tag, std::string_view information);
    template <class T>
    static void LogInformation(int level, std::string_view tag, const T& information) {
        LogInformation(level, tag, std::string_view(LogText(information)));
    }

    static void LogError(std::string_view tag, std::string_view information);
    template <class T>
    static void LogError(std::string_view tag, const T& information) {
        LogError(tag, std::string_view(LogText(information)));
    }

    static void Assert(bool b, std::string_view message);
    template <class T>
    static void Assert(bool b, const T& message) {
        if (!b) LogError("assert", message);
    }

    // Writes the text unchanged to the engine log: no time stamp, no panel.
    static void Log(std::string_view log);

    static std::thread::id mainThreadId() { return mMainThreadId(); }
    // The current local date and time, as every line carries it.
    static std::string TimeStamp();

private:
    static std::thread::id mMainThreadId();
};

}  // namespace Common::Base
