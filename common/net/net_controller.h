#pragma once
// The game's channel: adds the player's login to every request ("au", "uinfo") and the message's
// id ("msgid", so a re-sent message is stored once), takes new
// credentials from answers that announce them ("need_replace" "1" with "token" and "userid"),
// and repeats a request the server refuses with HTTP 401 after dropping the token, so that the
// repeat authenticates by device. A request that was refused although it already went without
// a token is not repeated (the server refuses the device itself; repeating would never end).
//
// Only successful answers reach a message's callback; a failure that is not repeated reaches its
// `failed` callback. A cached message leaves the cache with its first answer other than 401 (a
// refused one is repeated under its own id and stays cached), and stays for the re-send step
// when no HTTP status came back at all or the answer was 502, 503 or 504 (nothing was stored:
// the server or its database could not serve for now).
#include <memory>

#include "common/net/credentials.h"
#include "common/net/http_network.h"

namespace Common::Net {

class NetController : public HttpNetwork {
public:
    static NetController* GetInstance() { return dynamic_cast<NetController*>(HttpNetwork::GetInstance()); }

    HttpHeaders GetHttpUserHeadersDic(const HttpMessagePtr& message) override;
    void OnResponse(const HttpMessagePtr& msg) override;

    // The game's player model; until set, StoredCredentials.
    void SetCredentials(std::shared_ptr<Credentials> credentials) { mCredentials = std::move(credentials); }
    Credentials& credentials();

private:
    std::shared_ptr<Credentials> mCredentials;
};

}  // namespace Common::Net
