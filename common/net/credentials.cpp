/*
 * Keeps the login values in memory for reading and copies each change to the preferences store, so
 * the getters never go back to the store.
 */
#include "common/net/credentials.h"

#include "engine/core/preferences.h"

namespace Common::Net {

StoredCredentials::StoredCredentials() : mToken(Engine::PlayerPrefs::GetString(kToken)) {}

void StoredCredentials::SetToken(const std::string& token) {
    mToken = token;
    Engine::PlayerPrefs::SetString(kToken, token);
    (void)Engine::PlayerPrefs::Save();
}

void StoredCredentials::SetUserid(const std::string& userid) {
    mUserId = userid;
    Engine::PlayerPrefs::SetString(kUserId, userid);
    (void)Engine::PlayerPrefs::Save();
}

}  // namespace Common::Net
