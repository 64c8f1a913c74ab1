#include "common/net/http_network.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <exception>
#include <limits>
#include <nlohmann/json.hpp>

#include "common/base/g_logger.h"
#include "common/net/json_writer.h"
#include "common/util/base64.h"
#include "common/util/device_info.h"
#include "common/util/uuid.h"
#include "engine/core/application.h"
#include "engine/core/preferences.h"
#include "engine/core/time.h"

namespace Common::Net {

namespace {

constexpr const char* kTag = "net";

// The whole text must be a decimal number that fits 64 bits: "007" gives 7, while "", "-1" and
// "12a" give none.
std::optional<uint64_t> ParseId(const std::string& text) {
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

void HttpNetwork::OnSingletonAwake() {
    mData = std::make_unique<Common::Base::EncryptedData>(kStoreName, false);
    try {
        mData->Init();
    } catch (const std::exception& e) {
        // The store has set the damaged file aside and kept what it could read.
        Common::Base::GLogger::LogError(kTag, std::string("message store damaged: ") + e.what());
    }
    mLowKeys = LoadKeys(KEY_LOW_KEYS);
    mHighKeys = LoadKeys(KEY_HIGH_KEYS);
    // Both lists count, because low and high messages draw their ids from one counter.
    // GetNextMsgID uses this maximum as its lower bound.
    for (const auto* list : {&mLowKeys, &mHighKeys})
        for (auto& k : *list) mLargestCachedId = std::max(mLargestCachedId, ParseId(k).value_or(0));

    // Made once and saved at once, so later starts report the same installation to the server.
    mInstallId = Engine::PlayerPrefs::GetString(KEY_INSTALL_ID);
    if (mInstallId.empty()) {
        mInstallId = Common::Util::NewUuid();
        Engine::PlayerPrefs::SetString(KEY_INSTALL_ID, mInstallId);
        (void)Engine::PlayerPrefs::Save();
    }
}

std::vector<std::string> HttpNetwork::LoadKeys(const char* prefsKey) {
    const std::string text = Engine::PlayerPrefs::GetString(prefsKey);
    std::vector<std::string> keys;
    bool dropped = false;
    size_t start = 0;
    // SaveCachekeys ends each id with a separator, so the last piece is normally empty and is
    // skipped. Stepping to end + 1 relies on the separator being a single character.
    while (start <= text.size()) {
        size_t end = text.find(KEYS_SEPARATE, start);
        if (end == std::string::npos) end = text.size();
        std::string piece = text.substr(start, end - start);
        if (!piece.empty()) {
            if (ParseId(piece)) {
                keys.push_back(std::move(piece));
            } else {
                Common::Base::GLogger::LogError(
                    kTag, std::string("dropped a cache entry that is not an id from ") + prefsKey);
                dropped = true;
            }
        }
        start = end + 1;
    }
    if (dropped) {
        // Written back cleaned, so the entry is reported once and not at every start.
        std::string clean;
        for (auto& k : keys) clean += k + KEYS_SEPARATE;
        Engine::PlayerPrefs::SetString(prefsKey, clean);
        (void)Engine::PlayerPrefs::Save();
    }
    return keys;
}

uint64_t HttpNetwork::GetNextMsgID() {
    uint64_t id = 0;
    try {
        id = mData->GetULong(KEY_MSG_ID);
    } catch (const std::exception& e) {
        Common::Base::GLogger::LogError(kTag, std::string("message counter unreadable: ") + e.what());
    }
    // A counter lost with a damaged store must not hand out an id that is still cached.
    id = std::max(id, mLargestCachedId);
    // A store that cannot be read keeps the real counter; ids from the clock cannot repeat it.
    if (!mData->readable())
        id = std::max(id, uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count()));
    // Raised after all the lower bounds are applied: a stored counter of 40 with a cached id of 57
    // gives 58.
    ++id;
    try {
        mData->SetULong(KEY_MSG_ID, id);
    } catch (const std::exception& e) {
        if (mData->readable())  // an unreadable store was reported once when it was read
            Common::Base::GLogger::LogError(kTag, std::string("message counter not saved: ") + e.what());
    }
    return id;
}

std::string HttpNetwork::GetCacheKey(const std::string& keyNumber, Priority priority) {
    // The number is used as spelled in the list, so "007" at low priority is stored under "low007"
    // and not "low7".
    return (priority == Priority::HIGH ? "high" : "low") + keyNumber;
}

void HttpNetwork::SaveCachekeys(Priority priority) {
    std::string text;
    // Rewrites the whole list in order, oldest first; PostCachedMessage depends on that order
    // after a restart.
    for (auto& k : KeysOf(priority)) text += k + KEYS_SEPARATE;
    Engine::PlayerPrefs::SetString(priority == Priority::HIGH ? KEY_HIGH_KEYS : KEY_LOW_KEYS, text);
    (void)Engine::PlayerPrefs::Save();
}

uint64_t HttpNetwork::PostMessage(std::vector<uint8_t> msg, Callback<HttpMessagePtr> callback, bool cache,
                                  std::any userData, Priority pri, Callback<HttpMessagePtr> failed) {
    auto message = std::make_shared<HttpMessage>();
    message->msgId = GetNextMsgID();
    message->request = std::move(msg);
    message->callback = std::move(callback);
    message->userData = std::move(userData);
    message->cache = cache ? CacheState::CACHING : CacheState::NO_CACHE;
    message->priority = pri;
    message->failed = std::move(failed);

    if (cache) {
        // Only a high-priority message makes room, by giving up the oldest low one: with a limit
        // of 10, 3 low and 7 high entries, one low entry goes. With no low entries nothing is
        // removed, so the limit is not a hard one. The id is passed as a copy because the call
        // erases the list element it came from.
        if (pri == Priority::HIGH && !mLowKeys.empty() && mLowKeys.size() + mHighKeys.size() >= mSavedMaxSize)
            RemoveCachedMessage(std::string(mLowKeys.front()), Priority::LOW);
        const std::string id = std::to_string(message->msgId);
        const std::string_view body(reinterpret_cast<const char*>(message->request.data()), message->request.size());
        // The body before the key list: a kill in between leaves an unlisted body, never a listed
        // id without one.
        bool stored = !body.empty();
        try {
            // An empty body is not stored, since PostCachedMessage takes an empty entry for a lost
            // body. Base64 lets a body of arbitrary bytes be kept as a string.
            if (stored) mData->SetString(GetCacheKey(id, pri), Common::Util::Base64Encode(body));
        } catch (const std::exception& e) {
            Common::Base::GLogger::LogError(kTag, std::string("message not cached: ") + e.what());
            stored = false;
        }
        if (stored) {
            message->cacheId = id;
            KeysOf(pri).push_back(id);
            SaveCachekeys(pri);
        } else {
            // The message is still sent, but as uncached: the header tells the server so, and
            // OnResponse looks for no entry to remove.
            message->cache = CacheState::NO_CACHE;
        }
    }
    // New messages go out at once; pending requests and the retry delay hold back only the
    // re-sending in Update.
    StartCoroutine(Post(message));
    return message->msgId;
}

uint64_t HttpNetwork::PostJsonMessage(const nlohmann::ordered_json& msg, Callback<HttpMessagePtr> callback, bool cache,
                                      std::any userData, Callback<HttpMessagePtr> failed) {
    // JSON messages are always high priority, so when cached they are re-sent before low ones and
    // may displace one.
    const std::string text = JsonWriter::Write(msg);
    return PostMessage(std::vector<uint8_t>(text.begin(), text.end()), std::move(callback), cache, std::move(userData),
                       Priority::HIGH, std::move(failed));
}

void HttpNetwork::GetRequest(std::string url, Callback<Engine::WebRequestPtr> callback,
                             std::map<std::string, std::string> headers) {
    StartCoroutine(IGetRequest(std::move(url), std::move(callback), std::move(headers)));
}

// The parameters are taken by value because the coroutine outlives the call that started it. The
// request is not entered in mPendingMsg, so it does not hold back re-sending.
Engine::Routine HttpNetwork::IGetRequest(std::string url, Callback<Engine::WebRequestPtr> callback,
                                         std::map<std::string, std::string> headers) {
    auto request = Engine::WebRequest::Get(std::move(url));
    for (auto& [name, value] : headers) request->SetRequestHeader(name, value);
    co_await request->Send();
    // Called after failures as well; the receiver has to check the request for an error.
    if (callback) callback(request);
}

ClientInfo HttpNetwork::clientInfo() const {
    // Until a source is connected, the channel is 0 and the version is the application's own.
    if (mClientInfo) return mClientInfo();
    return ClientInfo{0, Engine::Application::version()};
}

std::string HttpNetwork::DeviceInfoJson() const {
    const ClientInfo client = clientInfo();
    // The ordered type writes the fields in the order they are set here. The zone goes out as
    // text, the channel as a number.
    nlohmann::ordered_json info;
    info["czone"] = std::to_string(UtcOffsetWholeHours());
    info["device_type"] = DeviceTypeName();
    info["device_model"] = Engine::SystemInfo::deviceModel();
    info["device_name"] = Engine::SystemInfo::deviceName();
    info["lang"] = Engine::SystemLanguageName(Engine::Application::systemLanguage());
    info["channel"] = client.channel;
    info["version"] = client.version;
    info["country"] = Common::UI::DeviceInfo::Country();
    info["install_id"] = mInstallId;
    info["device_id"] = Engine::SystemInfo::deviceUniqueIdentifier();
    return JsonWriter::Write(info);
}

HttpHeaders HttpNetwork::GetHttpUserHeadersDic(const HttpMessagePtr& msg) {
    // Built anew for each send, so a message first posted with CacheState 1 carries 2 when it is
    // re-sent from the store.
    return {
        {"Content-Type", "application/octect-stream"},
        {"CacheState", std::to_string(int(msg->cache))},
        {"dinfo", DeviceInfoJson()},
    };
}

Engine::Routine HttpNetwork::Post(HttpMessagePtr message) {
    const HttpHeaders headers = GetHttpUserHeadersDic(message);
    auto request = Engine::WebRequest::Post(IsTest ? TestURL : URL, message->request);
    for (auto& [name, value] : headers) request->SetRequestHeader(name, value);
    auto wait = request->Send();
    // From here until the entry is erased, Update sends nothing. The entry holds the message
    // object itself, which lets the end of this coroutine tell it from a newer one under the same
    // id.
    mPendingMsg[message->msgId] = message;
    co_await wait;

    // Set before OnResponse, so that callbacks can read the answer from the message.
    message->response = request;
    NoteAnswer(*request);
    try {
        OnResponse(message);
    } catch (const std::exception& e) {
        // A failing callback must not keep the channel busy for ever.
        Common::Base::GLogger::LogError(kTag, std::string("answer handling failed: ") + e.what());
    }
    // A refused message sent again under its own id is pending once more: leave that entry.
    if (auto it = mPendingMsg.find(message->msgId); it != mPendingMsg.end() && it->second == message)
        mPendingMsg.erase(it);
}

bool HttpNetwork::IsTransientFailure(const Engine::WebRequest& response) {
    const long code = response.responseCode();
    if (code == 0) return response.error().has_value();
    return code == 502 || code == 503 || code == 504;
}

void HttpNetwork::NoteAnswer(const Engine::WebRequest& response) {
    if (IsTransientFailure(response))
        DelayResend();
    else if (response.responseCode() != 0)
        mRetryDelay = 0;
}

void HttpNetwork::OnResponse(const HttpMessagePtr& msg) {
    // The callback runs before the entry is removed. If it throws, the removal is skipped and the
    // message stays stored to be sent again.
    if (msg->callback) msg->callback(msg);
    // After an error the entry stays listed, and Update sends it again later.
    if (msg->cache != CacheState::NO_CACHE && msg->response && !msg->response->error()) RemoveCachedMessage(*msg);
}

void HttpNetwork::RemoveCachedMessage(const HttpMessage& message) {
    // The listed spelling comes first, since msgId 7 turned back into text would not match an
    // entry "007".
    RemoveCachedMessage(message.cacheId.empty() ? std::to_string(message.msgId) : message.cacheId, message.priority);
}

void HttpNetwork::RemoveCachedMessage(const std::string& id, Priority pri) {
    auto& keys = KeysOf(pri);
    try {
        // The body goes before the list entry. A stop in between leaves a listed id without a
        // body, which PostCachedMessage drops. If the deletion throws, the id is still taken off
        // the list, so the message is not re-sent.
        mData->Delete(GetCacheKey(id, pri));
    } catch (const std::exception& e) {
        Common::Base::GLogger::LogError(kTag, std::string("cached message not removed: ") + e.what());
    }
    const auto it = std::find(keys.begin(), keys.end(), id);
    if (it == keys.end()) return;
    keys.erase(it);
    SaveCachekeys(pri);
}

void HttpNetwork::DelayResend() {
    // Doubles on each failure up to the limit: if the first delay were 2 s and the longest 30 s,
    // the waits would be 2, 4, 8, 16, 30 and then 30 again.
    mRetryDelay = mRetryDelay == 0 ? kFirstRetryDelay : std::min(kLongestRetryDelay, mRetryDelay * 2);
    mRetryAt = Engine::Time::realtimeSinceStartupAsDouble() + mRetryDelay;
}

void HttpNetwork::RemoveCacheMsg(uint64_t msgID, Priority pri) {
    const std::string id = std::to_string(msgID);
    auto& keys = KeysOf(pri);
    // By number, so an entry written as "007" is still the message 7.
    const auto it = std::find_if(keys.begin(), keys.end(), [&](const std::string& k) { return ParseId(k) == msgID; });
    try {
        mData->Delete(GetCacheKey(id, pri));  // writes only when the entry was there
        // The body lies under the listed spelling: removing message 7 listed as "007" at low
        // priority tries "low7" and then "low007".
        if (it != keys.end() && *it != id) mData->Delete(GetCacheKey(*it, pri));
    } catch (const std::exception& e) {
        Common::Base::GLogger::LogError(kTag, std::string("cached message not removed: ") + e.what());
    }
    if (it == keys.end()) return;
    keys.erase(it);
    SaveCachekeys(pri);
}

double HttpNetwork::SecondsUntilResend() const {
    // While a request is pending, its end and not the time decides when re-sending starts, so no
    // number can be given. These conditions mirror those in Update and have to change together
    // with them.
    if (!mPendingMsg.empty() || (mHighKeys.empty() && mLowKeys.empty())) return std::numeric_limits<double>::infinity();
    if (mRetryDelay <= 0) return 0;
    return std::max(0.0, mRetryAt - Engine::Time::realtimeSinceStartupAsDouble());
}

void HttpNetwork::Update() {
    // A cached message stays listed while its first send is under way; this check keeps it from
    // being sent a second time meanwhile.
    if (!mPendingMsg.empty()) return;
    if (mRetryDelay > 0 && Engine::Time::realtimeSinceStartupAsDouble() < mRetryAt) return;
    PostCachedMessage();
}

void HttpNetwork::PostCachedMessage() {
    // Low messages wait until no high one is left. Within a list the front is the oldest, as
    // PostMessage adds at the back.
    Priority pri = Priority::HIGH;
    if (mHighKeys.empty()) {
        if (mLowKeys.empty()) return;
        pri = Priority::LOW;
    }
    const std::string id = KeysOf(pri).front();
    // Callbacks and user data are not stored, so the rebuilt message has none; a good answer just
    // removes it from the store.
    auto message = std::make_shared<HttpMessage>();
    message->msgId = ParseId(id).value_or(0);
    message->priority = pri;
    message->cache = CacheState::CACHED;
    message->cacheId = id;
    try {
        const std::string stored = mData->GetString(GetCacheKey(id, pri));
        // No cached message has an empty body: a listed id without one was never stored whole.
        if (stored.empty()) throw std::runtime_error("its body is missing");
        const std::string body = Common::Util::Base64Decode(stored);
        message->request.assign(body.begin(), body.end());
    } catch (const std::exception& e) {
        // A body that cannot be read back can never be sent as it was: drop it, say so.
        Common::Base::GLogger::LogError(kTag, "cached message " + id + " unreadable, dropped: " + e.what());
        // Taking the entry off the list lets the next Update move on to the following message
        // instead of meeting this one again.
        RemoveCachedMessage(*message);
        return;
    }
    StartCoroutine(Post(message));
}

}  // namespace Common::Net
