#pragma once
// One message of the server channel: its id, body, answer and how it is cached.
#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/base/callback.h"
#include "engine/web/web_request.h"

namespace Common::Net {

enum class Priority : int32_t { LOW = 0, HIGH = 1 };

enum class CacheState : int32_t {
    NO_CACHE = 0,  // not cached
    CACHING = 1,   // fresh, written to the cache when it was posted
    CACHED = 2,    // re-sent from the cache
};

class HttpMessage;
using HttpMessagePtr = std::shared_ptr<HttpMessage>;

class HttpMessage {
public:
    uint64_t msgId = 0;
    std::vector<uint8_t> request;
    Engine::WebRequestPtr response;  // none until answered
    CacheState cache = CacheState::NO_CACHE;
    Callback<HttpMessagePtr> callback;
    std::any userData;
    Priority priority = Priority::LOW;
    // Called instead of `callback` when an answer brings no success and the message is not sent
    // again (the game's channel calls `callback` for successes only).
    Callback<HttpMessagePtr> failed;
    // The id exactly as the cache lists it, for a message sent from there ("007" stays "007").
    std::string cacheId;

    // True when the answer has come, is done and carries no error text.
    bool responseOK() const { return response && response->isDone() && !response->error(); }
};

}  // namespace Common::Net
