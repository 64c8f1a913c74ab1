// atelier_pace [--resources DIR] [--seed N] [--minutes M] [--collect]: plays the game's models greedily,
// as a quick player would, and reports the pace: taps, energy, orders, levels and the wardrobe over time.
// --collect: a player after the whole wardrobe, who taps the generators whose garments she lacks
// first (orders break ties) and stops once every garment is owned.
//
// One move a step, first that applies: deliver a ready order; pack a finished garment; merge a pair
// (on the way to what an order wants first, never one an order needs); tap a generator (the one
// whose drops the showing orders need most).
// A tap is counted as 1.2 s of play, a drag as 1.6 s; an empty energy bar is refilled with the
// +10 prompt (two taps), and every 50 energy spent counts as one launch's worth.
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "game/makeover/make_over_model.h"
#include "game/merge/board_rules.h"
#include "game/merge/element_model.h"
#include "game/merge/player_model.h"
#include "game/orders/order_model.h"

namespace {

namespace fs = std::filesystem;

constexpr double kTapSeconds = 1.2, kDragSeconds = 1.6;

struct Pace {
    double seconds = 0;
    int taps = 0, drags = 0, energySpent = 0, refills = 0, delivered = 0, packed = 0;
    std::map<int, double> levelAt;  // level -> minute reached
    int dryMoments = 0;             // steps where no showing order could be made from the board
};

const BoardCells& Board() { return ElementModel::GetInstance()->elements(); }

// How many of each id the showing orders ask for.
std::map<int, int> Wanted() {
    std::map<int, int> wanted;
    for (const OrderConfig* o : OrderModel::GetInstance()->orders())
        for (int id : o->items) ++wanted[id];
    return wanted;
}

// Whether `id` climbs (through merges) to an item an order wants.
bool LeadsToWanted(int id, const std::map<int, int>& wanted) {
    for (int guard = 0; id > 0 && guard < 16; ++guard) {
        if (wanted.contains(id)) return true;
        const ElementConfig* c = ElementModel::GetInstance()->GetElementConfig(id);
        id = c ? c->next : -1;
    }
    return false;
}

// A pair of equal mergeable elements, keeping what the orders want: first a pair on the way to a
// wanted item, then the lowest pair.
bool Merge(Pace& pace) {
    const std::map<int, int> wanted = Wanted();
    std::map<int, std::vector<CellPos>> byId;
    for (const auto& [pos, e] : Board())
        if (e && e->config->next > 0) byId[e->config->id].push_back(pos);
    const ElementConfig* best = nullptr;
    bool bestLeads = false;
    for (const auto& [id, cells] : byId) {
        const int keep = wanted.contains(id) ? wanted.at(id) : 0;
        if (int(cells.size()) - keep < 2) continue;
        const ElementConfig* c = ElementModel::GetInstance()->GetElementConfig(id);
        const bool leads = !wanted.contains(id) && LeadsToWanted(id, wanted);
        if (!best || (leads && !bestLeads) || (leads == bestLeads && c->level < best->level))
            best = c, bestLeads = leads;
    }
    if (!best) return false;
    const auto& cells = byId[best->id];
    ElementModel* model = ElementModel::GetInstance();
    model->RemoveElement(cells[0]);
    model->RemoveElement(cells[1]);
    model->AddElement(best->next, cells[1]);
    ++pace.drags;
    pace.seconds += kDragSeconds;
    return true;
}

bool Deliver(Pace& pace) {
    OrderModel* orders = OrderModel::GetInstance();
    for (size_t slot = 0; slot < orders->orders().size(); ++slot) {
        if (!orders->CanDeliver(slot)) continue;
        const int before = orders->level();
        orders->Deliver(slot);
        ++pace.delivered, ++pace.taps;
        pace.seconds += kTapSeconds;
        for (int l = before + 1; l <= orders->level(); ++l) pace.levelAt[l] = pace.seconds / 60;
        return true;
    }
    return false;
}

// Finished garments the orders do not ask for go to the wardrobe.
bool Pack(Pace& pace) {
    std::set<int> wanted;
    for (const OrderConfig* o : OrderModel::GetInstance()->orders()) wanted.insert(o->items.begin(), o->items.end());
    for (const auto& [pos, e] : Board()) {
        if (!e || e->config->next != -1 || wanted.contains(e->config->id)) continue;
        if (!MakeOverModel::GetInstance()->configs().contains(e->config->id)) continue;
        MakeOverModel::GetInstance()->Packup(e->config->id);
        ElementModel::GetInstance()->RemoveElement(pos);
        ++pace.packed, pace.taps += 2;  // select, then Pack Up
        pace.seconds += 2 * kTapSeconds;
        return true;
    }
    return false;
}

bool sCollect = false;

bool Owned(int id) {
    const auto& wardrobe = MakeOverModel::GetInstance()->wardrobe();
    return std::find(wardrobe.begin(), wardrobe.end(), id) != wardrobe.end();
}

// How many wanted items still missing from the board a generator's chains lead to; for a
// collector, first how many garments at the ends of its chains are still missing.
int Need(const SpreaderConfig& spreader) {
    std::set<int> chain;
    for (const auto& w : spreader.weights)
        for (int id = w.id, guard = 0; id > 0 && guard < 16; ++guard) {
            chain.insert(id);
            const ElementConfig* c = ElementModel::GetInstance()->GetElementConfig(id);
            id = c ? c->next : -1;
        }
    std::map<int, int> onBoard;
    for (const auto& [pos, e] : Board())
        if (e) ++onBoard[e->config->id];
    int need = 0;
    for (const auto& [id, count] : Wanted())
        if (chain.contains(id)) need += std::max(0, count - onBoard[id]);
    if (sCollect)
        for (int id : chain)
            if (MakeOverModel::GetInstance()->configs().contains(id) && !Owned(id)) need += 100;
    return need;
}

bool Generate(Pace& pace) {
    ElementModel* model = ElementModel::GetInstance();
    std::vector<std::pair<CellPos, const SpreaderConfig*>> generators;
    for (const auto& [pos, e] : Board())
        if (e)
            if (const SpreaderConfig* s = model->GetSpreaderConfig(e->config->id)) generators.emplace_back(pos, s);
    if (generators.empty()) return false;
    // The neediest generator; among equals, each in turn.
    size_t pick = 0;
    int bestNeed = -1;
    for (size_t k = 0; k < generators.size(); ++k) {
        const size_t i = (k + size_t(pace.energySpent)) % generators.size();
        const int need = Need(*generators[i].second);
        if (need > bestNeed) bestNeed = need, pick = i;
    }
    const auto [from, spreader] = generators[pick];
    const CellPos cell = BoardRules::NearestEmptyCell(Board(), BoardSize{}, from);
    if (cell == CellPos::None()) return false;
    PlayerModel* player = PlayerModel::GetInstance();
    if (!player->UseEnergy(1)) {
        player->AddEnergy(10);  // the +10 prompt
        ++pace.refills, pace.taps += 2;
        pace.seconds += 2 * kTapSeconds;
        player->UseEnergy(1);
    }
    const int id = spreader->GenerateOne();
    if (id > 0) model->AddElement(id, cell);
    ++pace.energySpent, ++pace.taps;
    pace.seconds += kTapSeconds;
    return true;
}

bool OrdersInReach() {
    const ElementModel* model = ElementModel::GetInstance();
    std::set<int> reachable;
    for (const auto& [pos, e] : Board()) {
        if (!e) continue;
        auto climb = [&](int id) {
            for (int guard = 0; id > 0 && guard < 16 && reachable.insert(id).second; ++guard) {
                const ElementConfig* c = model->GetElementConfig(id);
                id = c ? c->next : -1;
            }
        };
        climb(e->config->id);
        if (const SpreaderConfig* s = model->GetSpreaderConfig(e->config->id))
            for (const auto& w : s->weights) climb(w.id);
    }
    for (const OrderConfig* o : OrderModel::GetInstance()->orders())
        if (std::all_of(o->items.begin(), o->items.end(), [&](int id) { return reachable.contains(id); })) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path resources = ATELIER_RESOURCES_DIR;
    unsigned seed = 1;
    double minutes = 90;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        const bool valued = i + 1 < argc;
        if (flag == "--collect")
            sCollect = true;
        else if (flag == "--resources" && valued)
            resources = argv[++i];
        else if (flag == "--seed" && valued)
            seed = unsigned(std::stoul(argv[++i]));
        else if (flag == "--minutes" && valued)
            minutes = std::stod(argv[++i]);
    }
    const fs::path data = fs::temp_directory_path() / ("atelier-pace-" + std::to_string(::getpid()));
    fs::create_directories(data);
    Engine::Log::SetEchoLevel(Engine::LogLevel::Error);
    Engine::Resources::SetRoot(resources);
    Engine::Application::SetPersistentDataPath(data);
    Engine::PlayerPrefs::SetFile(data / "preferences.dat");
    Engine::Random::InitState(seed);

    Pace pace;
    pace.levelAt[1] = 0;
    const size_t collection = MakeOverModel::GetInstance()->configs().size();
    double collectionMinutes = -1;
    int stuck = 0;
    while (pace.seconds / 60 < minutes) {
        if (!OrdersInReach()) ++pace.dryMoments;
        if (Deliver(pace) || Pack(pace) || Merge(pace) || Generate(pace)) {
            std::set<int> owned(MakeOverModel::GetInstance()->wardrobe().begin(),
                                MakeOverModel::GetInstance()->wardrobe().end());
            if (collectionMinutes < 0 && owned.size() >= collection) {
                collectionMinutes = pace.seconds / 60;
                std::printf(
                    "collection complete at %.1f min: %d taps, %d drags, %d energy (%.1f launches of 50, "
                    "%d refills of +10), %d orders delivered\n",
                    collectionMinutes, pace.taps, pace.drags, pace.energySpent, pace.energySpent / 50.0, pace.refills,
                    pace.delivered);
                if (sCollect) break;
            }
            stuck = 0;
            continue;
        }
        if (++stuck > 3) break;  // a full board with nothing to merge or deliver
    }
    std::set<int> owned(MakeOverModel::GetInstance()->wardrobe().begin(),
                        MakeOverModel::GetInstance()->wardrobe().end());
    std::printf("played %.1f min: %d taps, %d drags, %d energy (%.1f launches of 50, %d refills of +10)\n",
                pace.seconds / 60, pace.taps, pace.drags, pace.energySpent, pace.energySpent / 50.0, pace.refills);
    std::printf("orders delivered: %d (%.1f per launch of energy); garments packed: %d; wardrobe %zu of %zu\n",
                pace.delivered, pace.delivered / std::max(1.0, pace.energySpent / 50.0), pace.packed, owned.size(),
                collection);
    for (const auto& [level, at] : pace.levelAt) std::printf("level %d at %.1f min\n", level, at);
    if (std::getenv("ATELIER_PACE_BOARD")) {
        for (const OrderConfig* o : OrderModel::GetInstance()->orders()) {
            std::printf("order %d:", o->id);
            for (int id : o->items) std::printf(" %d", id);
            std::printf("\n");
        }
        std::printf("board:");
        for (const auto& [pos, e] : Board())
            if (e) std::printf(" %d@%d,%d", e->config->id, pos.x, pos.y);
        std::printf("\n");
    }
    std::printf("steps without an order in reach: %d%s\n", pace.dryMoments, stuck > 3 ? "; stopped: board full" : "");
    fs::remove_all(data);
    return 0;
}
