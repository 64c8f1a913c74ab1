#include "common/net/client_info.h"

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <random>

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
        case Engine::DeviceType::Handheld: return "Handheld";
        case Engine::DeviceType::Desktop: return "Desktop";
        case Engine::DeviceType::Console: return "Console";
        case Engine::DeviceType::Unknown: break;
    }
    return "Unknown";
}

std::string RegionCountry() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        const std::string locale(value);
        const size_t underscore = locale.find('_');
        if (underscore == std::string::npos) return {};
        std::string region;
        for (size_t i = underscore + 1; i < locale.size() && std::isalpha(static_cast<unsigned char>(locale[i])); ++i)
            region += char(std::toupper(static_cast<unsigned char>(locale[i])));
        return region.size() == 2 ? region : std::string();
    }
    return {};
}

std::string NewInstallId() {
    static const char* kHex = "0123456789abcdef";
    std::random_device device;
    std::string id;
    for (int i = 0; i < 32; ++i) id += kHex[device() & 15];
    return id;
}

}  // namespace Common::Net
