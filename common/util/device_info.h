#pragma once
// What the device says about itself: language, time since it started, region.
#include <string>

#include "engine/core/application.h"

namespace Common::UI {

class DeviceInfo {
public:
    static Engine::SystemLanguage CurrentLanguage() { return Engine::Application::systemLanguage(); }
    // Whole seconds of the device's signed 32-bit millisecond tick count (it wraps after ~24.9 days).
    static std::string CPUTime();
    // The two-letter region code of the regional settings ("CN" for zh_CN.UTF-8); empty when the
    // settings name no region.
    static std::string Country();
    // The region part of a POSIX locale name, upper-cased; empty when there is none.
    static std::string RegionOfLocale(const std::string& locale);
};

}  // namespace Common::UI
