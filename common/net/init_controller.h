#pragma once
// The start scene's controller: logs in through the channel when the scene starts and opens
// "MainScene" once the login has been answered successfully. A login that fails is shown (through
// ShowFailure) and tried again by itself after a pause that starts at 1 s and doubles up to 60 s,
// or at once through RetryNow (a tap on the start screen).
#include <functional>
#include <string>

#include "common/net/http_message.h"
#include "engine/core/component.h"

namespace Common::Net {

class InitController : public Engine::Behaviour {
public:
    static constexpr const char* kNextScene = "MainScene";
    static constexpr double kFirstRetryDelay = 1;
    static constexpr double kLongestRetryDelay = 60;

    // Told the string table key of the reason: "network_error" when no answer came at all,
    // "login_failed" when the server answered with a failure.
    std::function<void(const std::string& reasonKey)> ShowFailure;

    void Start() override;
    void Update() override;
    void OnLogin(HttpMessagePtr msg);
    void OnLoginFailed(HttpMessagePtr msg);
    // Logs in again now, when a failed login waits for its next try.
    void RetryNow();

    // The pause before the next try; 0 while no failure waits.
    double retryDelay() const { return mRetryDelay; }

private:
    void Login();

    bool mInFlight = false;
    double mRetryDelay = 0;
    double mRetryAt = 0;
};

}  // namespace Common::Net
