/*
 * Passes typed reads and writes straight to PlayerPrefs and holds no state of its own. Each setter
 * stores the value first and then saves, so the flush includes the new value.
 */
#include "common/base/local_data_manager.h"

#include "engine/core/preferences.h"

namespace Common::Base {

using Engine::PlayerPrefs;

bool LocalDataManager::HasKey(const std::string& key) { return PlayerPrefs::HasKey(key); }
std::string LocalDataManager::GetString(const std::string& key, const std::string& defaultValue) {
    return PlayerPrefs::GetString(key, defaultValue);
}
std::string LocalDataManager::GetString(const std::string& key) { return PlayerPrefs::GetString(key, ""); }
void LocalDataManager::SetString(const std::string& key, const std::string& value) {
    PlayerPrefs::SetString(key, value);
    (void)PlayerPrefs::Save();
}
int LocalDataManager::GetInt(const std::string& key, int defaultValue) {
    return PlayerPrefs::GetInt(key, defaultValue);
}
// A missing key reads the same as a stored 0; HasKey tells them apart.
int LocalDataManager::GetInt(const std::string& key) { return PlayerPrefs::GetInt(key, 0); }
void LocalDataManager::SetInt(const std::string& key, int value) {
    PlayerPrefs::SetInt(key, value);
    (void)PlayerPrefs::Save();
}
void LocalDataManager::DeleteAll() { PlayerPrefs::DeleteAll(); }

}  // namespace Common::Base
