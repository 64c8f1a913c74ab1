/*
 * Loads the packaged catalogue, the board and the generator outputs, then answers lookups and
 * records each change to the board. The loading order matters: placing a board looks its ids up in
 * the catalogue, and the final check compares all the packaged tables with each other. Faults in
 * the packaged data are collected and loading goes on, so a broken table leaves its part empty.
 * Placed elements point into the catalogue map and are shared with the callers, and each change
 * goes through Save, which turns the map back into text and stores it.
 */
#include "game/merge/element_model.h"

#include "common/base/g_logger.h"
#include "common/base/local_data_manager.h"
#include "common/net/progress_sync.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "game/merge/board_size.h"
#include "game/merge/element_json.h"

using Common::Base::GLogger;
using Common::Base::LocalDataManager;

namespace {

constexpr const char* kTag = "game";
constexpr const char* kCataloguePath = "Configs/configs";
constexpr const char* kInitPath = "Configs/init";
constexpr const char* kSpreaderPath = "Configs/spreader";

// The text of a packaged resource, or the error that names it when it is absent.
Engine::Expected<std::string> LoadPackaged(const char* path) {
    auto asset = Engine::Resources::LoadText(path);
    if (!asset) return Engine::Unexpected(std::string(path) + ": the resource is missing");
    return asset->text;
}

}  // namespace

void ElementModel::OnInitSingleton() {
    Common::Base::Singleton<ElementModel>::OnInitSingleton();
    LoadCatalogue();
    LoadBoard();
    LoadSpreaders();
    CheckGameData();
}

// Logging comes first because the move leaves `text` without a usable value.
void ElementModel::ReportDataError(std::string text) {
    GLogger::LogError(kTag, text);
    mDataErrors.push_back(std::move(text));
}

void ElementModel::LoadCatalogue() {
    // Placed elements keep raw pointers into this map, so clearing it is sound only when the board
    // is loaded again afterwards, as OnInitSingleton does.
    mConfigs.clear();
    auto text = LoadPackaged(kCataloguePath);
    if (!text) return ReportDataError(text.error());
    auto configs = ReadConfigs(*text);
    if (!configs) return ReportDataError(std::string(kCataloguePath) + ": " + configs.error());
    // When an id occurs twice, the later entry replaces the earlier one.
    for (auto& c : configs->elements) mConfigs[c.id] = std::move(c);
}

Engine::Expected<void> ElementModel::PlaceAll(const std::string& boardText) {
    auto board = ReadElementJsonArray(boardText);
    if (!board) return Engine::Unexpected(board.error());
    for (const auto& e : board->elements) {
        // All positions are checked before anything is placed, and one bad cell rejects the whole
        // text. On the 7 by 9 board (6, 8) passes, while (7, 0) fails.
        if (!BoardSize{}.Contains(e.pos))
            return Engine::Unexpected("element " + std::to_string(e.id) + " stands outside the board at (" +
                                      std::to_string(e.pos.x) + ", " + std::to_string(e.pos.y) + ")");
    }
    // Clearing waits until no failure is possible any more, which is what keeps the old board
    // intact on an error.
    mElements.clear();
    for (const auto& e : board->elements) {
        auto it = mConfigs.find(e.id);
        if (it == mConfigs.end()) continue;  // unknown ids leave the board for good with the next save
        // Map nodes do not move when others are inserted, so the stored address stays valid. Two
        // entries for the same cell leave the later one standing.
        mElements[e.pos] = std::make_shared<ElementData>(ElementData{&it->second, e.pos});
    }
    return {};
}

// A saved board that reads is used even if it ends up with no elements; the packaged one serves
// only when the save is empty or unreadable. Nothing here writes kPlayerData, so an initial board
// is first saved with the next change.
void ElementModel::LoadBoard() {
    mElements.clear();
    std::string saved = LocalDataManager::GetString(kPlayerData, "");
    if (!saved.empty()) {
        const auto placed = PlaceAll(saved);
        if (placed) return;
        // Keep the player's text where nothing overwrites it; the board starts over from the initial one.
        LocalDataManager::SetString(kDamagedPlayerData, saved);
        GLogger::LogError(kTag, std::string(kPlayerData) + " cannot be read (" + placed.error() + "); kept under " +
                                    kDamagedPlayerData + ", starting from the initial board");
    }
    auto text = LoadPackaged(kInitPath);
    if (!text) return ReportDataError(text.error());
    if (auto placed = PlaceAll(*text); !placed) ReportDataError(std::string(kInitPath) + ": " + placed.error());
}

void ElementModel::LoadSpreaders() {
    mSpreaderConfig.clear();
    auto text = LoadPackaged(kSpreaderPath);
    if (!text) return ReportDataError(text.error());
    auto spreaders = ReadSpreaderJsonArray(*text);
    if (!spreaders) return ReportDataError(std::string(kSpreaderPath) + ": " + spreaders.error());
    for (auto& s : spreaders->spreaders) {
        // The id is copied out so that the second lookup does not read from the moved record. Init
        // then runs on the stored entry, the one GetSpreaderConfig hands out.
        int id = s.id;
        mSpreaderConfig[id] = std::move(s);
        mSpreaderConfig[id].Init();
    }
}

// Only reports: faulty entries stay in the tables, so a lookup of a `next` or a drop id can still
// come back null.
void ElementModel::CheckGameData() {
    for (const auto& [id, c] : mConfigs) {
        // 0 marks an element that never merges and is never packed (the generators).
        if (c.next != -1 && c.next != 0 && !mConfigs.contains(c.next))
            ReportDataError(std::string(kCataloguePath) + ": element " + std::to_string(id) + " merges into " +
                            std::to_string(c.next) + ", which is not in the catalogue");
    }
    for (const auto& [id, s] : mSpreaderConfig) {
        if (!mConfigs.contains(id))
            ReportDataError(std::string(kSpreaderPath) + ": generator " + std::to_string(id) +
                            " is not in the catalogue");
        // Summed in 64 bits so that the total can be compared before it wraps: two weights of
        // 1,500,000,000 make 3,000,000,000, above the limit of 2,147,483,647.
        long long sum = 0;
        for (const auto& w : s.weights) {
            if (!mConfigs.contains(w.id))
                ReportDataError(std::string(kSpreaderPath) + ": generator " + std::to_string(id) + " drops " +
                                std::to_string(w.id) + ", which is not in the catalogue");
            if (w.weight < 0)
                ReportDataError(std::string(kSpreaderPath) + ": generator " + std::to_string(id) +
                                " has a negative weight for " + std::to_string(w.id));
            sum += w.weight;
        }
        if (sum > 0x7fffffff)
            ReportDataError(std::string(kSpreaderPath) + ": generator " + std::to_string(id) +
                            " has weights that add up past the 32-bit range");
    }
}

const ElementConfig* ElementModel::GetElementConfig(int id) const {
    auto it = mConfigs.find(id);
    return it == mConfigs.end() ? nullptr : &it->second;
}

ElementDataPtr ElementModel::AddElement(int id, CellPos pos) {
    const ElementConfig* config = GetElementConfig(id);
    if (!config) return nullptr;
    auto data = std::make_shared<ElementData>(ElementData{config, pos});
    // The map and the caller share one record, so a later change to its `pos` shows in both.
    mElements[pos] = data;
    Save();
    return data;
}

// Also makes an empty entry for a cell that had none, so readers have to test the value and not
// just the key.
void ElementModel::RemoveElement(CellPos pos) {
    mElements[pos] = nullptr;
    Save();
}

// Does not touch the element's `pos`, so the caller sets that first: data still saying (1, 1) but
// stored under (2, 3) would be saved at (1, 1).
void ElementModel::SetElement(ElementDataPtr data, CellPos pos) {
    mElements[pos] = std::move(data);
    Save();
}

const SpreaderConfig* ElementModel::GetSpreaderConfig(int id) const {
    auto it = mSpreaderConfig.find(id);
    return it == mSpreaderConfig.end() ? nullptr : &it->second;
}

// Follows the `next` links up from each possible drop until it meets `id`. With a drop 11 and
// links 11 to 12 to 13, asking for 13 visits 11, 12 and 13 and returns that generator. Both chain
// ends, -1 and 0, stop the walk.
int ElementModel::MakerOf(int id) const {
    for (const auto& [generator, spreader] : mSpreaderConfig)
        for (const auto& w : spreader.weights) {
            if (w.weight <= 0) continue;
            // Chains are short; the guard stops a catalogue whose `next` runs in a circle.
            int at = w.id;
            for (int guard = 0; at > 0 && guard < 64; ++guard) {
                if (at == id) return generator;
                const ElementConfig* config = GetElementConfig(at);
                at = config ? config->next : -1;
            }
        }
    return 0;
}

std::string ElementModel::BoardText() const {
    ElementJsonArray board;
    // Emptied cells are left out here, so their keys do not survive a reload.
    for (const auto& [cell, data] : mElements)
        if (data && data->config) board.elements.push_back({data->pos, data->config->id});
    return WriteElementJsonArray(board);
}

void ElementModel::Save() {
    std::string text = BoardText();
    // The whole board at every change: for whoever debugs the saves, not for every terminal.
    Engine::Log::Debug(text);
    LocalDataManager::SetString(kPlayerData, text);
    Common::Net::ProgressSync::NoteChanged();
}
