/*
 * Keeps the set of element ids the player has had and writes the whole set back when a new id
 * arrives. Load has to run before Add: Add saves what is in memory and would replace a stored list
 * that had not been read.
 */
#include "game/merge/discovered_elements.h"

#include <nlohmann/json.hpp>

#include "common/base/g_logger.h"
#include "common/base/local_data_manager.h"

using Common::Base::LocalDataManager;

void DiscoveredElements::Load() {
    mIds.clear();
    const std::string text = LocalDataManager::GetString(kKey, "");
    if (text.empty()) return;
    // With exceptions off, text that does not parse gives a discarded value; that is no array, so
    // it ends in the damaged branch below.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    bool valid = json.is_array();
    for (const auto& id : json.is_array() ? json : nlohmann::json::array()) {
        if (!id.is_number_integer()) {
            valid = false;
            break;
        }
        mIds.insert(id.get<int>());
    }
    if (valid) return;
    // The list only hides pictures: start it again, keeping the old text aside.
    mIds.clear();
    LocalDataManager::SetString(kDamagedKey, text);
    Common::Base::GLogger::LogError("game", std::string(kKey) + " cannot be read; kept under " + kDamagedKey);
}

void DiscoveredElements::Add(const std::vector<int>& ids) {
    bool added = false;
    for (int id : ids) added |= mIds.insert(id).second;
    if (added) Save();
}

void DiscoveredElements::Save() const { LocalDataManager::SetString(kKey, nlohmann::json(mIds).dump()); }
