#pragma once
// The dress-up side's data: the clothing catalogue, the wardrobe (ids in the order gained) and the
// outfit (one shown id per body part). Every change writes "make_over_data" and flushes.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "common/base/singleton.h"
#include "game/makeover/make_over_config.h"

class MakeOverModel : public Common::Base::Singleton<MakeOverModel> {
public:
    static constexpr const char* kMakeOverData = "make_over_data";
    // Where a saved state that could not be read is kept for inspection.
    static constexpr const char* kDamagedMakeOverData = "make_over_data_damaged";
    // The body parts in the order of the saved outfit, and the outfit of a fresh install.
    static constexpr std::array<const char*, 4> kParts{"hair", "up", "down", "shoes"};
    static constexpr std::array<int, 4> kDefaultShow{10001, 10002, 10003, 10004};

    void OnInitSingleton() override;
    // Reads the saved wardrobe and outfit again (after the progress was replaced from the server).
    void ReloadSaved() { LoadData(); }

    const std::vector<int>& wardrobe() const { return mData.wardrobe; }
    const MakeOverData& data() const { return mData; }

    const MakeOverConfig* GetConfig(int id) const;
    const std::map<int, MakeOverConfig>& configs() const { return mConfigs; }
    void Packup(int id);
    void Change(const std::string& key, int id);
    // The item worn on part `type`, or none for a name that is not one of the four parts.
    const MakeOverConfig* GetShowConfig(const std::string& type) const;

    const std::vector<std::string>& dataErrors() const { return mDataErrors; }

private:
    void LoadCatalogue();
    void LoadData();
    void SetDefaults();
    void ReportDataError(std::string text);
    void Save();

    std::map<int, MakeOverConfig> mConfigs;
    MakeOverData mData;
    std::vector<std::string> mDataErrors;
};
