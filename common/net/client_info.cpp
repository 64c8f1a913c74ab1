/*
 * Reads the time zone and the kind of device afresh on each call, as text and numbers for the
 * device report.
 */
#include "common/net/client_info.h"

#include <ctime>

#include "engine/core/application.h"

namespace Common::Net {

int UtcOffsetWholeHours() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return int(local.tm_gmtoff / 3600);  // integer division truncates toward zero
}

std::string DeviceTypeName() {
    switch (Engine::SystemInfo::deviceType()) {
        case Engine::DeviceType::Handheld:
            return "Handheld";
        case Engine::DeviceType::Desktop:
            return "Desktop";
        case Engine::DeviceType::Console:
            return "Console";
        case Engine::DeviceType::Unknown:
            // Leaves the switch for the shared return, which also covers a value outside the enum.
            break;
    }
    return "Unknown";
}

}  // namespace Common::Net
