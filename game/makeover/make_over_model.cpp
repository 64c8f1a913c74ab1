/*
 * Keeps the clothing catalogue and the player's wardrobe and outfit in memory, and writes the
 * latter two back on every change. The catalogue has to load before the save, because saved items
 * are checked against it. In memory the outfit is a map from part to item id; in the save it is a
 * plain list whose positions follow kParts.
 */
#include "game/makeover/make_over_model.h"

#include <algorithm>

#include "common/base/g_logger.h"
#include "common/base/local_data_manager.h"
#include "common/net/progress_sync.h"
#include "engine/core/resources.h"

using Common::Base::GLogger;
using Common::Base::LocalDataManager;

namespace {

constexpr const char* kTag = "game";
constexpr const char* kCataloguePath = "Configs/configs_makeover";

bool IsPart(const std::string& type) {
    const auto& parts = MakeOverModel::kParts;
    return std::find(parts.begin(), parts.end(), type) != parts.end();
}

}  // namespace

void MakeOverModel::OnInitSingleton() {
    Common::Base::Singleton<MakeOverModel>::OnInitSingleton();
    LoadCatalogue();
    LoadData();
}

// Returns nothing, so a loader can report and leave in a single return statement.
void MakeOverModel::ReportDataError(std::string text) {
    GLogger::LogError(kTag, text);
    mDataErrors.push_back(std::move(text));
}

void MakeOverModel::LoadCatalogue() {
    mConfigs.clear();
    auto asset = Engine::Resources::LoadText(kCataloguePath);
    if (!asset) return ReportDataError(std::string(kCataloguePath) + ": the resource is missing");
    auto configs = ReadMakeOverConfigs(asset->text);
    if (!configs) return ReportDataError(std::string(kCataloguePath) + ": " + configs.error());
    // An item with an unknown part is reported but still stored, and a repeated id replaces the
    // earlier item.
    for (auto& c : configs->makeover) {
        if (!IsPart(c.type))
            ReportDataError(std::string(kCataloguePath) + ": item " + std::to_string(c.id) + " dresses \"" + c.type +
                            "\", which is not a body part");
        mConfigs[c.id] = std::move(c);
    }
    for (int id : kDefaultShow)
        if (!mConfigs.contains(id))
            ReportDataError(std::string(kCataloguePath) + ": the default item " + std::to_string(id) + " is missing");
}

// Changes memory only; nothing is stored until the next Save.
void MakeOverModel::SetDefaults() {
    mData = MakeOverData{};
    for (size_t i = 0; i < kParts.size(); ++i) {
        mData.show[kParts[i]] = kDefaultShow[i];
        mData.wardrobe.push_back(kDefaultShow[i]);
    }
}

void MakeOverModel::LoadData() {
    std::string saved = LocalDataManager::GetString(kMakeOverData, "");
    if (saved.empty()) return SetDefaults();
    auto data = ReadMakeOverData(saved);
    if (!data) {
        SetDefaults();
        // The next Save overwrites the main entry, so the unreadable text is copied to its own key
        // first.
        LocalDataManager::SetString(kDamagedMakeOverData, saved);
        GLogger::LogError(kTag, std::string(kMakeOverData) + " cannot be read (" + data.error() + "); kept under " +
                                    kDamagedMakeOverData + ", starting from the default outfit");
        return;
    }
    mData = *std::move(data);
    mData.show.clear();
    for (size_t i = 0; i < kParts.size(); ++i) {
        int id = kDefaultShow[i];
        // A short list is filled up with defaults: with two saved ids, hair and up come from the
        // save, down and shoes from kDefaultShow.
        if (i < mData.showForJson.size()) {
            id = mData.showForJson[i];
            // A part whose item the catalogue lacks could never be changed again: wear the default.
            if (!mConfigs.empty() && !mConfigs.contains(id)) {
                GLogger::LogError(kTag, std::string(kMakeOverData) + ": the " + kParts[i] + " item " +
                                            std::to_string(id) + " is not in the catalogue; wearing the default");
                id = kDefaultShow[i];
            }
        }
        mData.show[kParts[i]] = id;
    }
}

// The pointer refers into mConfigs, which LoadCatalogue clears, so don't hold it across a reload.
const MakeOverConfig* MakeOverModel::GetConfig(int id) const {
    auto it = mConfigs.find(id);
    return it == mConfigs.end() ? nullptr : &it->second;
}

void MakeOverModel::Packup(int id) {
    mData.wardrobe.push_back(id);
    Save();
}

// Save walks kParts only, so a key outside it stays in memory and is not written.
void MakeOverModel::Change(const std::string& key, int id) {
    mData.show[key] = id;
    Save();
}

// Null means either that the part has no entry or that its item is not in the catalogue.
const MakeOverConfig* MakeOverModel::GetShowConfig(const std::string& type) const {
    auto it = mData.show.find(type);
    return it == mData.show.end() ? nullptr : GetConfig(it->second);
}

void MakeOverModel::Save() {
    mData.showForJson.clear();
    // Rebuilt in kParts order because LoadData reads the ids back by position. A part missing from
    // the map would be written as 0, which is why both loading paths fill in every part.
    for (const char* part : kParts) mData.showForJson.push_back(mData.show[part]);
    std::string text = WriteMakeOverData(mData);
    LocalDataManager::SetString(kMakeOverData, text);
    GLogger::Log(text);
    Common::Net::ProgressSync::NoteChanged();  // queued once when the action's batch ends
}
