#pragma once
// The merge board's data: the element catalogue, the generator configurations and which element
// stands on which cell. Every change writes the whole board under "player_data" and flushes.
#include <map>
#include <string>
#include <vector>

#include "common/base/singleton.h"
#include "engine/core/expected.h"
#include "game/merge/element_config.h"
#include "game/merge/spreader_config.h"

class ElementModel : public Common::Base::Singleton<ElementModel> {
public:
    static constexpr const char* kPlayerData = "player_data";
    // Where a saved board that could not be read is kept for inspection.
    static constexpr const char* kDamagedPlayerData = "player_data_damaged";

    void OnInitSingleton() override;
    // Reads the saved board again (after the progress was replaced from the server).
    void ReloadSaved() { LoadBoard(); }

    // The board; a cell whose element was removed keeps its key with an empty value.
    const std::map<CellPos, ElementDataPtr>& elements() const { return mElements; }

    const ElementConfig* GetElementConfig(int id) const;
    const std::map<int, ElementConfig>& configs() const { return mConfigs; }
    // None (and nothing stored) when the catalogue has no `id`; otherwise placed on `pos`, replacing.
    ElementDataPtr AddElement(int id, CellPos pos);
    void RemoveElement(CellPos pos);
    // Stores `data` (may be empty) under `pos`. The element's own `pos` is what gets saved.
    void SetElement(ElementDataPtr data, CellPos pos);
    const SpreaderConfig* GetSpreaderConfig(int id) const;
    // The generator whose drops merge up to `id` (the first in id order), or 0 when none does.
    int MakerOf(int id) const;

    // Faults of the packaged game data found while loading ("Configs/configs: id 12: next 99 ...").
    const std::vector<std::string>& dataErrors() const { return mDataErrors; }

    // The board as it is saved.
    std::string BoardText() const;

private:
    void LoadCatalogue();
    void LoadBoard();
    void LoadSpreaders();
    void CheckGameData();
    // Reads a board's text and puts its elements in place; the board is untouched when it does not read.
    Engine::Expected<void> PlaceAll(const std::string& boardText);
    void ReportDataError(std::string text);
    void Save();

    std::map<int, ElementConfig> mConfigs;
    std::map<CellPos, ElementDataPtr> mElements;
    std::map<int, SpreaderConfig> mSpreaderConfig;
    std::vector<std::string> mDataErrors;
};
