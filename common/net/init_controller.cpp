/*
 * Drives the login with two shared fields: mInFlight is true while an answer is awaited, and
 * mRetryDelay is above 0 once a login has failed. Login sends the request and one of its two
 * callbacks settles both fields. Update, when the pause is over, or RetryNow, at once, then calls
 * Login again, but not while a request is in flight.
 */
#include "common/net/init_controller.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "common/base/g_logger.h"
#include "common/net/http_network.h"
#include "common/net/progress_sync.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"

namespace Common::Net {

void InitController::Start() { Login(); }

void InitController::Login() {
    auto* channel = HttpNetwork::GetInstance();
    if (!channel) {
        Common::Base::GLogger::LogError("net", "no server channel in the start scene; cannot log in");
        return;
    }
    nlohmann::ordered_json login;
    login["cmd"] = "login";
    mInFlight = true;
    // Posted uncached, so repeating it is left to this controller and not to the channel's re-send
    // step.
    channel->PostJsonMessage(login, Callback<HttpMessagePtr>(this, &InitController::OnLogin), false, {},
                             Callback<HttpMessagePtr>(this, &InitController::OnLoginFailed));
}

void InitController::OnLogin(HttpMessagePtr msg) {
    mInFlight = false;
    // Zero keeps Update and RetryNow from logging in again.
    mRetryDelay = 0;
    const std::string body = msg->response ? msg->response->text() : std::string();
    Engine::Log::Info(body);
    // A new install finds the progress the server keeps before the main scene reads it.
    ProgressSync::TakeLoginAnswer(body);
    Engine::SceneManager::LoadScene(kNextScene);
}

void InitController::OnLoginFailed(HttpMessagePtr msg) {
    mInFlight = false;
    const bool answered = msg->response && msg->response->responseCode() != 0;
    const std::string why = msg->response && msg->response->error() ? *msg->response->error() : "no answer";
    // Login leaves the delay untouched, so failures in a row wait 1, 2, 4, 8, 16, 32, then 60 s
    // (64 is capped).
    mRetryDelay = mRetryDelay == 0 ? kFirstRetryDelay : std::min(kLongestRetryDelay, mRetryDelay * 2);
    mRetryAt = Engine::Time::realtimeSinceStartupAsDouble() + mRetryDelay;
    Common::Base::GLogger::LogError(
        "net", "login failed (" + why + "); trying again in " + std::to_string(int(mRetryDelay)) + " s");
    // Comes after the retry state is set, so a handler may call RetryNow directly.
    if (ShowFailure) ShowFailure(answered ? "login_failed" : "network_error");
}

void InitController::Update() {
    if (mInFlight || mRetryDelay <= 0) return;
    const double now = Engine::Time::realtimeSinceStartupAsDouble();
    if (now >= mRetryAt)
        Login();
    else
        Engine::Time::RequestFrameWithinRealTime(mRetryAt - now);
}

void InitController::RetryNow() {
    if (!mInFlight && mRetryDelay > 0) Login();
}

}  // namespace Common::Net
