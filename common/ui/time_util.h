#pragma once
// Clock readings and the h:mm:ss duration text.
#include <cstdint>
#include <string>

namespace Common::UI {

class TimeUtil {
public:
    // Milliseconds since 1970-01-01 00:00 of the local wall-clock time (the UTC offset included).
    static uint64_t GetTimeInMS();
    // Unix time in whole seconds.
    static int64_t GetDeviceTime();
    // Hours, minutes and seconds, each at least two digits, joined by ':' (3725 gives 01:02:05).
    // Parts of a negative duration carry their own sign: -5 gives 00:00:-05.
    static std::string TimeFormat(int64_t seconds);
};

}  // namespace Common::UI
