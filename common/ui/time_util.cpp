/*
 * Reads the system clock as local milliseconds or UTC seconds and formats durations. The two
 * readings differ in unit and in time zone, so they must not be mixed.
 */
#include "common/ui/time_util.h"

#include <chrono>
#include <ctime>

namespace Common::UI {

namespace {
std::string TwoDigits(int64_t value) {
    // The magnitude as unsigned, so the most negative value has one too.
    const uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    std::string digits = std::to_string(magnitude);
    // Pads but never cuts: 5 gives "05", while 123 hours stay "123".
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}
}  // namespace

uint64_t TimeUtil::GetTimeInMS() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const int64_t ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
    // tm_gmtoff is in seconds east of UTC, so one hour east adds 3600000 ms.
    return uint64_t(ms + int64_t(local.tm_gmtoff) * 1000);
}

int64_t TimeUtil::GetDeviceTime() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::string TimeUtil::TimeFormat(int64_t seconds) {
    // Division and remainder both truncate toward zero, so -3725 splits into -1, -2 and -5.
    return TwoDigits(seconds / 3600) + ":" + TwoDigits(seconds % 3600 / 60) + ":" + TwoDigits(seconds % 60);
}

}  // namespace Common::UI
