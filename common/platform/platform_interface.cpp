/*
 * Each static query goes through adapter(), which picks one implementation on first use and keeps
 * it in the engine context. On Android the answers come from static Java methods, called through
 * two handles that init() fetches: the utility class and the player's activity. Until both are
 * there, every Android query that goes through the adapter answers with an empty string. On other
 * platforms the base class's fixed values are returned.
 */
#include "common/platform/platform_interface.h"

#include "common/base/g_logger.h"
#include "engine/core/application.h"

namespace Common::Platform {

using Common::Base::GLogger;

PlatformInterface& PlatformInterface::adapter() {
    // A reference to the context's own pointer, so the assignments below store the adapter for
    // later calls.
    auto& chosen = ChosenAdapter();
    if (!chosen) {
        switch (Engine::Application::platform()) {
            case Engine::RuntimePlatform::Android:
                chosen = std::make_unique<PlatformInterfaceAndroid>();
                break;
            case Engine::RuntimePlatform::IPhonePlayer:
                chosen = std::make_unique<PlatformInterfaceIos>();
                break;
            default:
                chosen = std::make_unique<PlatformInterface>();
                break;
        }
    }
    return *chosen;
}

// The next adapter is a fresh one whose init() has not run, so on Android Init() has to be called
// again before the queries answer.
void PlatformInterface::ResetForTests() { ChosenAdapter().reset(); }

void PlatformInterface::Init() { adapter().init(); }
std::string PlatformInterface::GetIMEI() { return adapter().getIMEI(); }
std::string PlatformInterface::GetMacAddress() { return adapter().getMacAddress(); }
std::string PlatformInterface::GetDeviceUserName() { return adapter().getDeviceUserName(); }
std::string PlatformInterface::GetLocale() { return adapter().getLocale(); }
std::string PlatformInterface::GetCountry() { return adapter().getCountry(); }
std::string PlatformInterface::GetOSVersion() { return adapter().getOSVersion(); }
std::string PlatformInterface::GetDeviceModel() { return adapter().getDeviceModel(); }
std::string PlatformInterface::GetMCC() { return adapter().getMCC(); }
std::string PlatformInterface::GetMNC() { return adapter().getMNC(); }
// Asks the engine directly and not the adapter, so it does not depend on Init().
std::string PlatformInterface::GetDeviceId() { return Engine::SystemInfo::deviceUniqueIdentifier(); }

// Both handles are dropped first, so a repeated call that fails leaves the adapter not ready and
// not holding handles from the earlier run.
void PlatformInterfaceAndroid::init() {
    mUtilObj.reset();
    mContextActivity.reset();
    if (auto* bridge = Engine::JavaBridge::Current()) {
        mUtilObj = bridge->FindClass(kUtilClass);
        if (auto player = bridge->FindClass(Engine::kJavaPlayerClass))
            mContextActivity = bridge->GetStaticObjectField(*player, Engine::kJavaPlayerActivityField);
    }
    GLogger::LogInformation(1, "Android",
                            Ready() ? "Android Interface initialized" : "Android Interface class initialize failed");
}

bool PlatformInterfaceAndroid::Ready() const {
    // Without the activity the host cannot answer; asking anyway would reach Java with a null.
    return mUtilObj && mContextActivity && Engine::JavaBridge::Current();
}

// Passes the activity as the only argument when the Java method needs it, otherwise no arguments.
// A Java exception is logged here and becomes an empty string, so callers cannot tell it from an
// empty answer.
std::string PlatformInterfaceAndroid::Call(const char* method, bool withActivity) {
    if (!Ready()) return {};
    std::vector<Engine::JavaArgument> arguments;
    if (withActivity) arguments.emplace_back(*mContextActivity);
    auto result = Engine::JavaBridge::Current()->CallStaticString(*mUtilObj, method, arguments);
    if (result.threw()) {
        GLogger::LogError("Android", std::string(method) + " failed: " + *result.exception);
        return {};
    }
    return result.value.value_or("");
}

std::string PlatformInterfaceAndroid::getIMEI() { return Call("getIMEI", true); }
std::string PlatformInterfaceAndroid::getMacAddress() { return Call("getMacAddress", true); }
std::string PlatformInterfaceAndroid::getDeviceUserName() { return Call("getDeviceUserName", false); }
std::string PlatformInterfaceAndroid::getLocale() { return Call("getLocale", false); }
std::string PlatformInterfaceAndroid::getCountry() { return Call("getCountry", false); }
std::string PlatformInterfaceAndroid::getOSVersion() { return Call("getOSVersion", false); }
std::string PlatformInterfaceAndroid::getDeviceModel() { return Call("getDeviceModel", false); }

// The first three characters of the SIM operator code: "46001" gives "460". A shorter answer, such
// as the empty one after a Java exception, gives "MMC".
std::string PlatformInterfaceAndroid::getMCC() {
    // Call() checks this too, but its empty result would turn into "MMC" below; returning here
    // keeps "not ready" as an empty string.
    if (!Ready()) return {};
    const std::string code = Call("getSimOperator", true);
    return code.size() >= 3 ? code.substr(0, 3) : "MMC";
}

std::string PlatformInterfaceAndroid::getMNC() {
    if (!Ready()) return {};
    const std::string code = Call("getSimOperator", true);
    // What follows the three characters getMCC() takes: "46001" gives "01". A code of exactly
    // three characters gives an empty string.
    return code.size() >= 3 ? code.substr(3) : "MNC";
}

}  // namespace Common::Platform
