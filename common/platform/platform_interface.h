#pragma once
// Device information from the host. The static facade forwards every query to one adapter chosen
// by the running platform; the base class answers with fixed desktop values.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/context.h"
#include "engine/platform/java_bridge.h"

namespace Common::Platform {

class PlatformInterface {
public:
    virtual ~PlatformInterface() = default;

    virtual std::string getIMEI() { return "IMEI"; }
    virtual std::string getMacAddress() { return "Mac"; }
    virtual std::string getDeviceUserName() { return "PC"; }
    virtual std::string getLocale() { return "Zh"; }
    virtual std::string getCountry() { return "cn"; }
    virtual std::string getOSVersion() { return "win10"; }
    virtual std::string getDeviceModel() { return "win"; }
    virtual std::string getMCC() { return "MMC"; }  // spelled so: callers compare against it
    virtual std::string getMNC() { return "MNC"; }
    virtual void init() {}

    // Call Init() once before the queries.
    static void Init();
    static std::string GetIMEI();
    static std::string GetMacAddress();
    static std::string GetDeviceUserName();
    static std::string GetLocale();
    static std::string GetCountry();
    static std::string GetOSVersion();
    static std::string GetDeviceModel();
    static std::string GetMCC();
    static std::string GetMNC();
    // The engine's unique device identifier, the same the HTTP channel sends as "device_id".
    static std::string GetDeviceId();

    // The adapter in use (made on first use for the running platform).
    static PlatformInterface& adapter();
    // Forgets the adapter so the next use makes one for the platform then running (tests).
    static void ResetForTests();

protected:
    struct Chosen {
        std::unique_ptr<PlatformInterface> adapter;
    };
    static std::unique_ptr<PlatformInterface>& ChosenAdapter() { return Engine::Context::Get<Chosen>().adapter; }
    ATELIER_CONTEXT_STATE(Chosen, PlatformAdapter);
};

// Asks the game's Java utility class on Android.
class PlatformInterfaceAndroid : public PlatformInterface {
public:
    static constexpr const char* kUtilClass = "net.quorvik.quorkit.AndroidUtils";

    std::string getIMEI() override;
    std::string getMacAddress() override;
    std::string getDeviceUserName() override;
    std::string getLocale() override;
    std::string getCountry() override;
    std::string getOSVersion() override;
    std::string getDeviceModel() override;
    std::string getMCC() override;
    std::string getMNC() override;
    void init() override;

private:
    bool Ready() const;
    // The method's string; empty when the bridge is not ready, the answer is null or Java threw.
    std::string Call(const char* method, bool withActivity);

    std::optional<Engine::JavaObject> mUtilObj;
    std::optional<Engine::JavaObject> mContextActivity;
};

// iOS answers with the defaults.
class PlatformInterfaceIos : public PlatformInterface {};

}  // namespace Common::Platform
