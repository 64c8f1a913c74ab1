/*
 * Keeps the player's orders, level and stars: checks the packaged orders against the board's
 * elements, restores what was saved and settles deliveries. The catalogue must be read before the
 * saves, because saved ids become pointers into its order list, which has to stay unchanged while
 * they are held. Whether a card can be filled is worked out from the board at each question, so no
 * stored count can go stale. A delivery queues its rewards as pending, saves, changes the board,
 * then fills the freed slot and saves again. While the catalogue does not read, nothing is placed
 * or saved.
 */
#include "game/orders/order_model.h"

#include <algorithm>
#include <map>
#include <set>

#include "common/base/g_logger.h"
#include "common/base/local_data_manager.h"
#include "common/base/random_util.h"
#include "engine/core/preferences.h"
#include "engine/core/resources.h"
#include "game/merge/board_rules.h"
#include "game/merge/board_size.h"
#include "game/merge/element_model.h"
#include "game/merge/player_model.h"
#include "game/shared/json_fields.h"

using Common::Base::GLogger;
using Common::Base::LocalDataManager;

namespace {

constexpr const char* kTag = "game";

// Writes ids as a JSON list, in order: 3 and 7 give "[3,7]". Starting from an explicit array makes
// no ids come out as "[]", the list LoadSaves looks for.
std::string IdList(const std::vector<int>& ids) {
    GameJson::Json list = GameJson::Json::array();
    for (int id : ids) list.push_back(id);
    return list.dump();
}

}  // namespace

void OrderModel::OnInitSingleton() {
    Common::Base::Singleton<OrderModel>::OnInitSingleton();
    mBoard.remove = [](CellPos pos) { ElementModel::GetInstance()->RemoveElement(pos); };
    mBoard.place = [](int id, CellPos pos) { return ElementModel::GetInstance()->AddElement(id, pos) != nullptr; };
    LoadCatalogue();
    // Asked before Save below writes the key; afterwards a first start could not be told from a
    // later one. A catalogue that does not read leaves the key unwritten, so the opening still
    // comes once it reads.
    const bool fresh = !LocalDataManager::HasKey(kOrdersData);
    LoadSaves();
    if (fresh)
        for (int id : mCatalogue.opening)
            if (mOrders.size() < SlotCount())
                if (const OrderConfig* order = FindOrder(id)) mOrders.push_back(order);
    // Tops up by draw whatever slots the saves or the opening left free; it adds nothing when they
    // are full.
    Refill();
    Save();
}

// The catalogue is not read again, so the pointers taken here point into the same list as before.
// Pending rewards are loaded but not placed: they wait for the next delivery or SetBoardAccess.
void OrderModel::ReloadSaved() {
    LoadSaves();
    Refill();
    Save();
}

void OrderModel::SetBoardAccess(BoardAccess access) {
    mBoard = std::move(access);
    // A delivery cut short by a kill may have left rewards unplaced: they come through the screen's
    // board, so its views show them.
    if (mPending.empty()) return;
    // No delivered card gives a cell to start from here, so the search begins at the middle column
    // of the last row. The Save after it drops the placed rewards from the saved list; otherwise
    // they would be placed again at the next start.
    PlacePending({BoardSize::kColumns / 2, BoardSize::kRows - 1});
    Save();
}

void OrderModel::ReportDataError(std::string text) {
    // Logged first, because the next line moves the text away.
    GLogger::LogError(kTag, text);
    mDataErrors.push_back(std::move(text));
}

void OrderModel::LoadCatalogue() {
    mCatalogue = {};
    mCatalogueRead = false;
    auto asset = Engine::Resources::LoadText(kCataloguePath);
    if (!asset) return ReportDataError(std::string(kCataloguePath) + ": the resource is missing");
    auto read = ReadOrderCatalogue(asset->text);
    if (!read) return ReportDataError(std::string(kCataloguePath) + ": " + read.error());
    // Set once the text as a whole reads, even if single entries are left out below. From here on
    // Save and PlacePending do their work.
    mCatalogueRead = true;
    for (const auto& skipped : read->skipped) ReportDataError(std::string(kCataloguePath) + ": " + skipped);
    const ElementModel* board = ElementModel::GetInstance();
    auto known = [&](int id) { return board->GetElementConfig(id) != nullptr; };
    // A level with an unknown unlock or reward keeps its place and its stars and loses only that
    // element, since dropping the level would break the climb in starsForNextLevel.
    for (auto& level : read->levels) {
        if (level.unlock != 0 && !known(level.unlock)) {
            ReportDataError(std::string(kCataloguePath) + ": level " + std::to_string(level.level) + " unlocks " +
                            std::to_string(level.unlock) + ", which is not in the catalogue");
            level.unlock = 0;
        }
        std::erase_if(level.items, [&](int id) {
            if (known(id)) return false;
            ReportDataError(std::string(kCataloguePath) + ": level " + std::to_string(level.level) + " rewards " +
                            std::to_string(id) + ", which is not in the catalogue");
            return true;
        });
    }
    std::set<int> ids;
    for (auto& order : read->orders) {
        const std::string name = std::string(kCataloguePath) + ": order " + std::to_string(order.id);
        // Ids must be unique: saves, followers and the opening name an order by its id alone, and
        // FindOrder returns the first match.
        if (!ids.insert(order.id).second) {
            ReportDataError(name + " is listed twice; the later one is left out");
            continue;
        }
        // An unknown item leaves the whole order out, because no board could ever fill it. An
        // unknown reward, below, costs only the reward.
        auto unknown = std::find_if(order.items.begin(), order.items.end(), [&](int id) { return !known(id); });
        if (unknown != order.items.end()) {
            ReportDataError(name + " asks for " + std::to_string(*unknown) + ", which is not in the catalogue");
            continue;
        }
        if (order.reward.item != 0 && !known(order.reward.item)) {
            ReportDataError(name + " rewards " + std::to_string(order.reward.item) +
                            ", which is not in the catalogue; it pays without it");
            order.reward.item = 0;
        }
        mCatalogue.orders.push_back(std::move(order));
    }
    mCatalogue.levels = std::move(read->levels);
    // Runs after all orders are in, so an order may name a follower listed further down. A
    // follower that was itself left out above counts as missing too.
    for (auto& order : mCatalogue.orders)
        if (order.then != 0 && !FindOrder(order.then)) {
            ReportDataError(std::string(kCataloguePath) + ": order " + std::to_string(order.id) + " is followed by " +
                            std::to_string(order.then) + ", which is not an order; a draw follows it");
            order.then = 0;
        }
    for (int id : read->opening)
        if (FindOrder(id))
            mCatalogue.opening.push_back(id);
        else
            ReportDataError(std::string(kCataloguePath) + ": the opening lists " + std::to_string(id) +
                            ", which is not an order; it is left out");
}

void OrderModel::LoadSaves() {
    // Starts from the defaults, so a missing or unreadable save means level 1 with no stars,
    // orders or pending rewards, also when ReloadSaved runs over earlier state.
    mLevel = 1, mStars = 0;
    mOrders.clear(), mPending.clear();
    // A save that cannot be read is kept where nothing overwrites it, and play goes on from a fresh start.
    auto setAside = [](const char* key, const char* aside, const std::string& text, const std::string& why) {
        LocalDataManager::SetString(aside, text);
        GLogger::LogError(kTag, std::string(key) + " cannot be read (" + why + "); kept under " + aside);
    };
    using namespace GameJson;
    // The level is read before the orders because SlotCount depends on it: at level 1 only two
    // saved orders fit, and a third is reported as one too many.
    if (std::string text = LocalDataManager::GetString(kPlayerLevel, ""); !text.empty()) {
        struct LevelSave {
            int level = 1, stars = 0;
        };
        const auto save = ReadDocument<LevelSave>(text, [](const Json& root, LevelSave& s) {
            ReadInt(root, "level", s.level, "player_level");
            ReadInt(root, "stars", s.stars, "player_level");
            if (s.level < 1 || s.stars < 0) throw ReadError("the level or stars are out of range");
        });
        if (save)
            mLevel = save->level, mStars = save->stars;
        else
            setAside(kPlayerLevel, kDamagedPlayerLevel, text, save.error());
    }
    if (std::string text = LocalDataManager::GetString(kOrdersData, ""); !text.empty()) {
        struct OrdersSave {
            std::vector<int> orders, pending;
        };
        const auto save = ReadDocument<OrdersSave>(text, [](const Json& root, OrdersSave& s) {
            for (auto [key, list] : {std::pair{"orders", &s.orders}, std::pair{"pending", &s.pending}})
                if (const Json* ids = ArrayMember(root, key, "orders_data"))
                    for (size_t i = 0; i < ids->size(); ++i)
                        list->push_back(ToInt((*ids)[i], std::string(key) + "[" + std::to_string(i) + "]"));
        });
        // Leaves orders and pending empty; the caller's Refill and Save then put new orders under
        // the usual key, while the old text stays under the other one.
        if (!save) return setAside(kOrdersData, kDamagedOrdersData, text, save.error());
        // Orders the catalogue does not know, a second copy of one, or more than the level shows
        // are left out (fresh ones are drawn in their place), the text kept for inspection.
        std::vector<std::string> faults;
        // Keeps the saved sequence, which is the slot order on screen. Comparing pointers is
        // enough to find a second copy, since each id has one entry in the catalogue.
        for (int id : save->orders) {
            const OrderConfig* order = FindOrder(id);
            if (!order)
                faults.push_back("order " + std::to_string(id) + " is not in the catalogue");
            else if (std::find(mOrders.begin(), mOrders.end(), order) != mOrders.end())
                faults.push_back("order " + std::to_string(id) + " is listed twice");
            else if (mOrders.size() >= SlotCount())
                faults.push_back("order " + std::to_string(id) + " is one more than level " + std::to_string(mLevel) +
                                 " shows");
            else
                mOrders.push_back(order);
        }
        // Without a catalogue no id is found, so the faults say nothing about the save, and it is
        // left alone.
        if (!faults.empty() && mCatalogueRead) {
            std::string why;
            for (const auto& f : faults) why += (why.empty() ? "" : "; ") + f;
            LocalDataManager::SetString(kDamagedOrdersData, text);
            GLogger::LogError(kTag, std::string(kOrdersData) + " repaired (" + why + "); the text is kept under " +
                                        kDamagedOrdersData);
        }
        // An element the board has no configuration for is left out: PlacePending stops at the
        // first one it cannot place, so it could hold up those queued behind it.
        for (int id : save->pending)
            if (ElementModel::GetInstance()->GetElementConfig(id)) mPending.push_back(id);
    }
}

// The pointer leads into mCatalogue.orders and holds only as long as that vector is not changed.
// Null when no order has the id.
const OrderConfig* OrderModel::FindOrder(int id) const {
    for (const auto& order : mCatalogue.orders)
        if (order.id == id) return &order;
    return nullptr;
}

int OrderModel::starsForNextLevel() const {
    // The last entry is not looked at, so the last level gives 0, as does a level the catalogue
    // does not list. A listed need below 1 counts as 1, because 0 is kept for "no next level" and
    // would stop the climb in Deliver.
    for (size_t i = 0; i + 1 < mCatalogue.levels.size(); ++i)
        if (mCatalogue.levels[i].level == mLevel) return std::max(1, mCatalogue.levels[i].stars);
    return 0;
}

size_t OrderModel::SlotCount() const { return mLevel >= 3 ? 3 : 2; }

// Whether the generators on the board (and what already stands there) lead to every asked-for item.
bool OrderModel::Reachable(const OrderConfig& order) const {
    const ElementModel* board = ElementModel::GetInstance();
    std::set<int> reachable;
    auto climb = [&](int id) {
        // Follows an element through what it merges into, adding each id on the way. It stops at
        // the end of the chain, after 64 steps, or at an id already added, whose own climb has
        // covered the rest; that also ends a chain that loops.
        for (int guard = 0; id > 0 && guard < 64 && reachable.insert(id).second; ++guard) {
            const ElementConfig* config = board->GetElementConfig(id);
            if (!config) break;
            id = config->next;
        }
    };
    // Each element on the board counts with its chain, and a spreader also with the chains of what
    // it can give. Amounts are not weighed: one element of a chain is enough for an order asking
    // for two.
    for (const auto& [pos, element] : board->elements()) {
        if (!element) continue;
        climb(element->config->id);
        if (const SpreaderConfig* spreader = board->GetSpreaderConfig(element->config->id))
            for (const auto& w : spreader->weights)
                if (w.weight > 0) climb(w.id);
    }
    return std::all_of(order.items.begin(), order.items.end(), [&](int id) { return reachable.contains(id); });
}

const OrderConfig* OrderModel::Draw(int justDelivered) const {
    auto showing = [&](const OrderConfig& o) { return std::find(mOrders.begin(), mOrders.end(), &o) != mOrders.end(); };
    // Prefer an order not showing (nor just delivered) whose items can be made; then allow a second copy; then
    // anything in reach of the level.
    for (int pass = 0; pass < 3; ++pass) {
        std::vector<const OrderConfig*> candidates;
        int sum = 0;
        for (const auto& o : mCatalogue.orders) {
            // Level and weight hold in all three passes, so a weight of 0 keeps an order out of
            // draws; it can still come as a follower or in the opening.
            if (o.level > mLevel || o.weight <= 0) continue;
            if (pass == 0 && (showing(o) || o.id == justDelivered)) continue;
            if (pass < 2 && !Reachable(o)) continue;
            candidates.push_back(&o);
            sum += o.weight;
        }
        if (candidates.empty()) continue;
        // Weighted pick: r is lowered by each weight until it falls below zero. With weights 1, 3
        // and 2 the sum is 6; r = 3 goes to 2, then to -1, and the second order is taken. An r
        // from 0 to 5 always ends inside the loop.
        int r = Common::Base::RandomUtil::Range(0, sum);
        for (const OrderConfig* o : candidates)
            if ((r -= o->weight) < 0) return o;
    }
    return nullptr;
}

void OrderModel::Refill() {
    while (mOrders.size() < SlotCount()) {
        const OrderConfig* order = Draw();
        // Draw finds nothing when no order fits the level, as with an empty catalogue; without
        // this break the loop would not end.
        if (!order) break;
        mOrders.push_back(order);
    }
}

std::vector<std::vector<CellPos>> OrderModel::Claims() const {
    const auto& board = ElementModel::GetInstance()->elements();
    std::set<CellPos> taken;
    std::vector<std::vector<CellPos>> claims(mOrders.size());
    // Finds a cell for each item in the order's own sequence, so cells[i] belongs to items[i].
    // `mine` makes an id listed twice take two cells, and `taken` keeps off those of other cards.
    // With wholeOnly, a card lacking an item takes nothing.
    auto claim = [&](size_t slot, bool wholeOnly) {
        std::vector<CellPos> cells;
        std::set<CellPos> mine;
        for (int id : mOrders[slot]->items) {
            CellPos found = CellPos::None();
            for (const auto& [pos, element] : board)
                if (element && element->config->id == id && !taken.contains(pos) && !mine.contains(pos)) {
                    found = pos;
                    break;
                }
            if (found != CellPos::None()) mine.insert(found);
            cells.push_back(found);
        }
        if (wholeOnly && mine.size() < cells.size()) return;
        taken.insert(mine.begin(), mine.end());
        claims[slot] = std::move(cells);
    };
    // Say the first card wants 5 and 6, the second only 5, and the board has a single 5. The first
    // round skips the first card and gives the 5 to the second, which can be delivered; the second
    // round then leaves the first card with two missing items. An empty list marks a card not
    // served yet.
    for (size_t slot = 0; slot < mOrders.size(); ++slot) claim(slot, true);
    for (size_t slot = 0; slot < mOrders.size(); ++slot)
        if (claims[slot].empty()) claim(slot, false);
    return claims;
}

std::vector<bool> OrderModel::ItemsOnBoard(size_t slot) const {
    std::vector<bool> present;
    if (slot >= mOrders.size()) return present;
    const std::vector<CellPos> cells = Claims()[slot];
    for (CellPos cell : cells) present.push_back(cell != CellPos::None());
    return present;
}

bool OrderModel::CanDeliver(size_t slot) const {
    if (slot >= mOrders.size()) return false;
    const std::vector<CellPos> cells = Claims()[slot];
    return std::none_of(cells.begin(), cells.end(), [](CellPos c) { return c == CellPos::None(); });
}

OrderModel::Delivery OrderModel::Deliver(size_t slot) {
    Delivery result;
    if (!CanDeliver(slot)) return result;
    // The items taken, the stars, the level, its unlock, the reward item and the orders drawn all
    // reach the disk in one write: a kill leaves the delivery undone or done, never half paid.
    Engine::PlayerPrefs::Batch action;
    const OrderConfig order = *mOrders[slot];
    // Taken before the erase below, which shifts the slot numbers, and before the board changes,
    // as Claims reads both.
    result.removedFrom = Claims()[slot];
    result.delivered = true;
    result.reward = order.reward;

    // Rewards that find no free cell wait in the pending list for a delivery that frees one.
    mStars += std::max(0, order.reward.stars);
    // One delivery may pass several levels, and the stars left over carry on. With needs of 5 and
    // 10, 16 stars at level 1 leave 11 at level 2, then 1 at level 3. At the last level the need
    // is 0, so stars just add up.
    for (int need = starsForNextLevel(); need > 0 && mStars >= need; need = starsForNextLevel()) {
        mStars -= need;
        ++mLevel;
        ++result.levelsGained;
        for (const auto& level : mCatalogue.levels)
            if (level.level == mLevel) {
                if (level.unlock != 0) mPending.push_back(level.unlock);
                mPending.insert(mPending.end(), level.items.begin(), level.items.end());
            }
    }
    if (order.reward.item != 0) mPending.push_back(order.reward.item);
    mOrders.erase(mOrders.begin() + long(slot));
    // Notes the order as gone and its rewards as pending before the board is touched; the Save at
    // the end records what was placed and drawn.
    Save();

    // Items go before rewards come, so the freed cells can take them, nearest to the first item's
    // cell.
    for (CellPos pos : result.removedFrom) mBoard.remove(pos);
    if (order.reward.energy > 0) PlayerModel::GetInstance()->AddEnergy(order.reward.energy);
    result.placedOn = PlacePending(result.removedFrom.front());
    // The new order takes the delivered one's place, judged on the board as it now is (an unlocked generator counts).
    // A fixed opening names its follower; everything else is drawn.
    const OrderConfig* next = order.then != 0 ? FindOrder(order.then) : nullptr;
    if (!next) next = Draw(order.id);
    // Inserted at the delivered slot, so the other cards keep their places. Refill then adds a
    // card at the end if reaching level 3 raised the slots from two to three.
    if (next) mOrders.insert(mOrders.begin() + long(std::min(slot, mOrders.size())), next);
    Refill();
    Save();
    GLogger::LogInformation(1, kTag,
                            "order " + std::to_string(order.id) + " delivered: level " + std::to_string(mLevel) + ", " +
                                std::to_string(mStars) + " stars");
    return result;
}

std::vector<CellPos> OrderModel::PlacePending(CellPos near) {
    std::vector<CellPos> placed;
    if (!mCatalogueRead) return placed;  // nothing would note them placed: they would come again
    while (!mPending.empty()) {
        // Searched again for each reward, since the one just placed has taken a cell. Rewards
        // leave the queue from the front and only once placed, so a full board or a refused
        // placement keeps the rest in order.
        const CellPos pos = BoardRules::NearestEmptyCell(ElementModel::GetInstance()->elements(), BoardSize{}, near);
        if (pos == CellPos::None()) break;  // kept for the next delivery, which frees a cell
        if (!mBoard.place(mPending.front(), pos)) break;
        placed.push_back(pos);
        mPending.erase(mPending.begin());
    }
    return placed;
}

void OrderModel::Save() const {
    // Without a catalogue there is nothing to play: the saved orders wait as they are for one that reads.
    if (!mCatalogueRead) return;
    GameJson::Json level = GameJson::Json::object();
    level["level"] = mLevel;
    level["stars"] = mStars;
    std::vector<int> ids;
    // Only ids are saved, in slot order; LoadSaves looks them up in the catalogue again.
    for (const OrderConfig* o : mOrders) ids.push_back(o->id);
    LocalDataManager::SetString(kPlayerLevel, level.dump());
    LocalDataManager::SetString(kOrdersData, "{\"orders\":" + IdList(ids) + ",\"pending\":" + IdList(mPending) + "}");
}
