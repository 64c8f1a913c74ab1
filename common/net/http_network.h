#pragma once
// The channel to the game server: posts message bodies to one endpoint with headers that describe
// the device and the client, hands each answer to its callback, and keeps a persistent retry
// cache. A message posted with caching on is on disk (store "NET_WORK") before its request leaves
// and is re-sent by the channel, also after a restart, whenever nothing else of the channel is in
// flight: every HIGH message before any LOW one, each list oldest first, one at a time.
//
// After a transient failure (no HTTP status: server unreachable, time-out; or 502, 503, 504: a
// balancer or server that cannot serve now) the re-send step waits 1 s, doubling up to 60 s,
// until the server answers again.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "common/base/callback.h"
#include "common/base/singleton.h"
#include "common/net/client_info.h"
#include "common/net/http_message.h"
#include "common/storage/encrypted_data.h"
#include "engine/core/routine.h"

namespace Common::Net {

// Request headers in the order they are sent.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

class HttpNetwork : public Common::Base::MonoSingleton<HttpNetwork> {
public:
    static constexpr uint64_t MSG_SAVED_MAX_SIZE = 10485760;
    static constexpr const char* KEY_MSG_ID = "key_msg_id";
    static constexpr const char* KEYS_SEPARATE = "-";
    static constexpr const char* KEY_LOW_KEYS = "key_low_keys";
    static constexpr const char* KEY_HIGH_KEYS = "key_high_keys";
    static constexpr const char* KEY_INSTALL_ID = "install_id";
    static constexpr const char* kStoreName = "NET_WORK";
    static constexpr double kFirstRetryDelay = 1;
    static constexpr double kLongestRetryDelay = 60;

    // Set from the build's settings before the object wakes.
    std::string URL;
    std::string TestURL;
    bool IsTest = false;

    // Both give back the message's id.
    uint64_t PostMessage(std::vector<uint8_t> msg, Callback<HttpMessagePtr> callback, bool cache, std::any userData,
                         Priority pri, Callback<HttpMessagePtr> failed = {});
    // Compact ASCII JSON, always HIGH.
    uint64_t PostJsonMessage(const nlohmann::ordered_json& msg, Callback<HttpMessagePtr> callback, bool cache,
                             std::any userData, Callback<HttpMessagePtr> failed = {});
    // A plain GET outside ids, cache and the channel's headers; the callback gets the finished request.
    void GetRequest(std::string url, Callback<Engine::WebRequestPtr> callback,
                    std::map<std::string, std::string> headers);

    uint64_t GetNextMsgID();
    virtual HttpHeaders GetHttpUserHeadersDic(const HttpMessagePtr& msg);
    virtual void OnResponse(const HttpMessagePtr& msg);
    // Removes one message from the cache; nothing happens when it is no longer there.
    void RemoveCacheMsg(uint64_t msgID, Priority pri);
    // No answer, or an answer that says to come back later: the message is to be sent again.
    static bool IsTransientFailure(const Engine::WebRequest& response);

    // Where "channel" and "version" of "dinfo" come from (the version check, once it exists).
    void SetClientInfoSource(std::function<ClientInfo()> source) { mClientInfo = std::move(source); }
    ClientInfo clientInfo() const;

    const std::vector<std::string>& lowKeys() const { return mLowKeys; }
    const std::vector<std::string>& highKeys() const { return mHighKeys; }
    size_t pendingCount() const { return mPendingMsg.size(); }
    const std::string& installId() const { return mInstallId; }
    // The wait of the re-send step after unanswered requests; 0 while the server answers.
    double retryDelay() const { return mRetryDelay; }
    // Real seconds until Update sends a cached message again; infinity when nothing waits.
    double SecondsUntilResend() const;

    void Update() override;

protected:
    void OnSingletonAwake() override;

    Engine::Routine Post(HttpMessagePtr message);
    // Removes a message from the cache by the exact id it is listed under.
    void RemoveCachedMessage(const std::string& listedId, Priority pri);
    void RemoveCachedMessage(const HttpMessage& message);
    // Waits before the next re-send from the cache, as after an unanswered request.
    void DelayResend();
    void PostCachedMessage();
    static std::string GetCacheKey(const std::string& keyNumber, Priority priority);
    void SaveCachekeys(Priority priority);
    // The "dinfo" header's JSON text.
    std::string DeviceInfoJson() const;

    std::unique_ptr<Common::Base::EncryptedData> mData;
    std::vector<std::string> mLowKeys;
    std::vector<std::string> mHighKeys;
    std::map<uint64_t, HttpMessagePtr> mPendingMsg;
    std::string mInstallId;
    // The cache's cap; a constant of the channel, lowered only by tests that reach it.
    uint64_t mSavedMaxSize = MSG_SAVED_MAX_SIZE;

private:
    Engine::Routine IGetRequest(std::string url, Callback<Engine::WebRequestPtr> callback,
                                std::map<std::string, std::string> headers);
    std::vector<std::string> LoadKeys(const char* prefsKey);
    std::vector<std::string>& KeysOf(Priority priority) { return priority == Priority::HIGH ? mHighKeys : mLowKeys; }
    void NoteAnswer(const Engine::WebRequest& response);

    std::function<ClientInfo()> mClientInfo;
    uint64_t mLargestCachedId = 0;  // of the lists as read at start
    double mRetryDelay = 0;
    double mRetryAt = 0;
};

}  // namespace Common::Net
