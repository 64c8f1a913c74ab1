/*
 * Derives the region code and an uptime string from the operating system. Country picks a locale
 * name from the environment and RegionOfLocale cuts the region out of it; nothing is kept between
 * calls.
 */
#include "common/util/device_info.h"

#include <time.h>

#include <cstdint>
#include <cstdlib>

namespace Common::UI {

std::string DeviceInfo::CPUTime() {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    const uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
    // At 2147483648 ms the cast gives -2147483648, so the returned string jumps from 2147483 to
    // -2147483.
    const auto ticks = int32_t(uint32_t(ms));  // the wrap of a 32-bit tick count
    return std::to_string(ticks / 1000);
}

std::string DeviceInfo::RegionOfLocale(const std::string& locale) {
    // language[_REGION][.charset][@modifier]
    const size_t underscore = locale.find('_');
    if (underscore == std::string::npos) return {};
    const size_t end = locale.find_first_of(".@", underscore);
    std::string region =
        locale.substr(underscore + 1, end == std::string::npos ? std::string::npos : end - underscore - 1);
    if (region.size() != 2) return {};
    for (char& c : region) {
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') return {};
    }
    return region;
}

std::string DeviceInfo::Country() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        // The first variable that is not empty decides, even when it names no region: LC_ALL=C
        // gives an empty result whatever LANG holds.
        if (value && *value) return RegionOfLocale(value);
    }
    return {};
}

}  // namespace Common::UI
