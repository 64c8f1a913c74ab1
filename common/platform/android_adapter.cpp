/*
 * Finds the configured Java class, keeps it in PayBridgeClass and calls its static "init" with the
 * application key. SetPaymentSettings has to run before Start, which reads both strings. A missing
 * host, class or key is logged and ends the start early. Answers come back by name through
 * ReceiveMessage, which passes them to handlers that are empty here.
 */
#include "common/platform/android_adapter.h"

#include "common/base/g_logger.h"
#include "engine/core/application.h"

namespace Common::Platform {

using Common::Base::GLogger;

void AndroidAdapter::SetPaymentSettings(std::string bridgeClassName, std::string applicationKey) {
    mPayBridgeClassName = std::move(bridgeClassName);
    mApplicationKey = std::move(applicationKey);
}

void AndroidAdapter::Start() {
    if (Engine::Application::platform() != Engine::RuntimePlatform::Android) return;
    requestCode = 100;
    auto* bridge = Engine::JavaBridge::Current();
    if (!bridge) {
        GLogger::LogError("Android", "payment bridge: no Java host");
        return;
    }
    // The class is stored before the key is checked, so a filled PayBridgeClass does not prove
    // that "init" ran.
    PayBridgeClass = bridge->FindClass(mPayBridgeClassName);
    if (!PayBridgeClass) {
        GLogger::LogError("Android", "payment bridge class not found: " + mPayBridgeClassName);
        return;
    }
    if (mApplicationKey.empty()) {
        GLogger::LogError("Android", "payment key is not set; payment bridge not started");
        return;
    }
    auto result = bridge->CallStaticVoid(*PayBridgeClass, "init", {mApplicationKey});
    if (result.threw()) GLogger::LogError("Android", "payment bridge init failed: " + *result.exception);
}

void AndroidAdapter::Success(const std::string&) {}
void AndroidAdapter::Fail(const std::string&) {}
void AndroidAdapter::OrderId(const std::string&) {}
void AndroidAdapter::UnKnown(const std::string&) {}

// Names are compared exactly, case included: "UnKnown" is handled, "Unknown" returns false. True
// says only that the name was known.
bool AndroidAdapter::ReceiveMessage(const std::string& method, const std::string& info) {
    if (method == "Success")
        Success(info);
    else if (method == "Fail")
        Fail(info);
    else if (method == "OrderId")
        OrderId(info);
    else if (method == "UnKnown")
        UnKnown(info);
    else
        return false;
    return true;
}

}  // namespace Common::Platform
