#pragma once
// Starts the payment service's Java bridge on Android and receives its answers. The bridge class
// and the service's application key are build settings handed in by the caller; the key is
// passed to Java and nowhere else (never logged).
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "common/base/singleton.h"
#include "engine/platform/java_bridge.h"

namespace Common::Platform {

class AndroidAdapter : public Common::Base::MonoSingleton<AndroidAdapter> {
public:
    std::string payInfo;
    std::optional<Engine::JavaObject> PayBridgeClass;
    int32_t requestCode = 0;
    std::string orderId;

    // Before the object starts.
    void SetPaymentSettings(std::string bridgeClassName, std::string applicationKey);
    const std::string& payBridgeClassName() const { return mPayBridgeClassName; }

    void Start() override;

    // Answers of the payment service; this game does nothing with them.
    void Success(const std::string& info);
    void Fail(const std::string& info);
    void OrderId(const std::string& info);
    void UnKnown(const std::string& info);
    // The host's message to this object by method name; false for a name it does not know.
    bool ReceiveMessage(const std::string& method, const std::string& info);

private:
    std::map<int32_t, std::string> mRequests;
    std::string mPayBridgeClassName;
    std::string mApplicationKey;
};

}  // namespace Common::Platform
