#include "common/net/net_controller.h"

#include <nlohmann/json.hpp>

#include "common/base/g_logger.h"
#include "common/net/json_writer.h"
#include "engine/core/application.h"

namespace Common::Net {

namespace {
// Used both to write the "au" header and to recognise it again in OnResponse. The device form is a
// JSON object starting with a brace, so it never matches.
constexpr std::string_view kTokenPrefix = "token ";
}

Credentials& NetController::credentials() {
    // Created on first use, and again if SetCredentials was given a null pointer, so the returned
    // reference is always valid.
    if (!mCredentials) mCredentials = std::make_shared<StoredCredentials>();
    return *mCredentials;
}

HttpHeaders NetController::GetHttpUserHeadersDic(const HttpMessagePtr& message) {
    HttpHeaders headers = HttpNetwork::GetHttpUserHeadersDic(message);
    const std::string token = credentials().token();
    if (!token.empty()) {
        headers.emplace_back("au", std::string(kTokenPrefix) + token);
    } else {
        nlohmann::ordered_json device;
        device["device_id"] = Engine::SystemInfo::deviceUniqueIdentifier();
        device["social_id"] = 0;
        device["social_type"] = 0;
        headers.emplace_back("au", JsonWriter::Write(device));
    }
    nlohmann::ordered_json user;
    const auto userid = credentials().userid();
    // Without a user id the member is still sent, as an explicit null.
    user["user_id"] = userid ? nlohmann::ordered_json(*userid) : nlohmann::ordered_json(nullptr);
    headers.emplace_back("uinfo", JsonWriter::Write(user));
    // The server stores a message once per (install, id), however often it is re-sent.
    headers.emplace_back("msgid", std::to_string(message->msgId));
    return headers;
}

void NetController::OnResponse(const HttpMessagePtr& msg) {
    const auto& response = msg->response;
    // No answer, or a server or balancer that cannot serve now (its database down, every backend
    // busy): the message was not taken, so it stays cached for the re-send step.
    const bool taken = response && response->responseCode() != 0 && !IsTransientFailure(*response);
    if (response && !response->error()) {
        if (response->GetResponseHeader("need_replace").value_or("") == "1") {
            const std::string token = response->GetResponseHeader("token").value_or("");
            const std::string userid = response->GetResponseHeader("userid").value_or("");
            if (!token.empty() && !userid.empty()) {
                credentials().SetToken(token);  // the token first: the user id follows it
                credentials().SetUserid(userid);
            }
        }
        HttpNetwork::OnResponse(msg);  // the callback, and the message leaves the cache
        return;
    }
    if (response && response->responseCode() == 401) {
        const bool sentWithToken = response->GetRequestHeader("au").value_or("").starts_with(kTokenPrefix);
        credentials().SetToken("");
        if (msg->cache != CacheState::NO_CACHE) {
            // A cached message stays cached under its id until an answer other than 401 comes, so
            // neither a lost repeat nor the game dying meanwhile loses it.
            if (sentWithToken) {
                auto again = std::make_shared<HttpMessage>(*msg);
                again->response.reset();
                StartCoroutine(Post(std::move(again)));
            } else {
                Common::Base::GLogger::LogError(
                    "net", "message " + msg->cacheId + " refused without a token; kept cached and sent later");
                DelayResend();
            }
        } else if (sentWithToken) {
            PostMessage(msg->request, msg->callback, false, msg->userData, msg->priority, msg->failed);
        } else {
            Common::Base::GLogger::LogError(
                "net", "message " + std::to_string(msg->msgId) + " refused without a token; not sent again");
            if (msg->failed) msg->failed(msg);
        }
        return;
    }
    if (msg->failed) msg->failed(msg);
    if (msg->cache != CacheState::NO_CACHE && taken) RemoveCachedMessage(*msg);
}

}  // namespace Common::Net
