/*
 * Simulates a session by changing the shared game models move by move and charging each move's
 * time to a Report. Play loops over Player::Step until the simulated minutes run out, the
 * collection is complete in collect mode, or several steps in a row find no move. The board,
 * orders, energy and wardrobe stay in the model singletons, so each move reads them afresh.
 * Report::seconds is the only clock, which is why the moves add their time before they note the
 * minute of an event.
 */
#include "tools/pace/pace_player.h"

#include <algorithm>
#include <set>
#include <string>

#include "engine/core/preferences.h"
#include "game/makeover/make_over_model.h"
#include "game/merge/board_rules.h"
#include "game/merge/element_model.h"
#include "game/merge/player_model.h"
#include "game/orders/order_model.h"

namespace Pace {

namespace {

constexpr double kTapSeconds = 1.2, kDragSeconds = 1.6;

// This is the live board, so a loop over it must be finished, or left at once, when an element is
// added or removed.
const BoardCells& Board() { return ElementModel::GetInstance()->elements(); }

// How many of each id the showing orders ask for.
std::map<int, int> Wanted() {
    // Repeats add up: two orders asking for one item 12 each give wanted[12] = 2.
    std::map<int, int> wanted;
    for (const OrderConfig* o : OrderModel::GetInstance()->orders())
        for (int id : o->items) ++wanted[id];
    return wanted;
}

// Whether `id` climbs (through merges) to an item an order wants.
bool LeadsToWanted(int id, const std::map<int, int>& wanted) {
    // The id itself counts, so a wanted id answers true at once. The guard ends the climb after 16
    // links should a chain loop back on itself.
    for (int guard = 0; id > 0 && guard < 16; ++guard) {
        if (wanted.contains(id)) return true;
        const ElementConfig* c = ElementModel::GetInstance()->GetElementConfig(id);
        id = c ? c->next : -1;
    }
    return false;
}

// A set, so that its size counts distinct items and can be compared with the size of the
// catalogue.
std::set<int> Owned() {
    const auto& wardrobe = MakeOverModel::GetInstance()->wardrobe();
    return {wardrobe.begin(), wardrobe.end()};
}

// Keeps references only, so the options and the report must outlive it.
class Player {
public:
    Player(const Options& options, Report& report) : mOptions(options), mReport(report) {}

    // The || stops at the first move that succeeds; false means that none of the four could be
    // made.
    bool Step() { return Deliver() || Pack() || Merge() || Generate(); }

    // Collects the ids on the board, the drops of its generators and all they merge into, then
    // looks for an order made up of such ids. Kinds are checked, not amounts: one item 12 on the
    // board puts an order for two of them in reach.
    bool OrdersInReach() const {
        const ElementModel* model = ElementModel::GetInstance();
        std::set<int> reachable;
        for (const auto& [pos, e] : Board()) {
            if (!e) continue;
            auto climb = [&](int id) {
                // An id already in the set ends the climb, as the links above it were followed the
                // first time.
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
            if (std::all_of(o->items.begin(), o->items.end(), [&](int id) { return reachable.contains(id); }))
                return true;
        return false;
    }

private:
    double Minutes() const { return mReport.seconds / 60; }

    // A pair of equal mergeable elements, keeping what the orders want: first a pair on the way to a
    // wanted item, then the lowest pair.
    bool Merge() {
        const std::map<int, int> wanted = Wanted();
        std::map<int, std::vector<CellPos>> byId;
        for (const auto& [pos, e] : Board())
            if (e && e->config->next > 0) byId[e->config->id].push_back(pos);
        const ElementConfig* best = nullptr;
        bool bestLeads = false;
        for (const auto& [id, cells] : byId) {
            // Copies the orders ask for are held back: with one wanted, three on the board leave a
            // pair to merge, while two do not.
            const int keep = wanted.contains(id) ? wanted.at(id) : 0;
            if (int(cells.size()) - keep < 2) continue;
            const ElementConfig* c = ElementModel::GetInstance()->GetElementConfig(id);
            // Spare copies of a wanted id do not count as leading, since LeadsToWanted would say
            // yes for the id itself.
            const bool leads = !wanted.contains(id) && LeadsToWanted(id, wanted);
            // Leading outranks level, so a leading pair of level 5 beats another of level 1. On a
            // full tie the lower id stays, because the map runs in ascending order.
            if (!best || (leads && !bestLeads) || (leads == bestLeads && c->level < best->level))
                best = c, bestLeads = leads;
        }
        if (!best) return false;
        const auto& cells = byId[best->id];
        ElementModel* model = ElementModel::GetInstance();
        // Both cells are emptied first, so the merged element can take the second one; the move
        // frees one cell.
        model->RemoveElement(cells[0]);
        model->RemoveElement(cells[1]);
        model->AddElement(best->next, cells[1]);
        ++mReport.drags;
        mReport.seconds += kDragSeconds;
        return true;
    }

    bool Deliver() {
        OrderModel* orders = OrderModel::GetInstance();
        for (size_t slot = 0; slot < orders->orders().size(); ++slot) {
            if (!orders->CanDeliver(slot)) continue;
            // Read before delivering, because one order may raise several levels: going from 3 to
            // 5 records 4 and 5 at the same minute.
            const int before = orders->level();
            orders->Deliver(slot);
            ++mReport.delivered, ++mReport.taps;
            mReport.seconds += kTapSeconds;
            for (int l = before + 1; l <= orders->level(); ++l) mReport.levelAt[l] = Minutes();
            return true;
        }
        return false;
    }

    // Finished garments the orders do not ask for go to the wardrobe.
    bool Pack() {
        std::set<int> wanted;
        for (const OrderConfig* o : OrderModel::GetInstance()->orders())
            wanted.insert(o->items.begin(), o->items.end());
        MakeOverModel* makeover = MakeOverModel::GetInstance();
        for (const auto& [pos, e] : Board()) {
            // Any order asking for the id keeps all its copies on the board, spare ones included.
            if (!e || e->config->next != -1 || wanted.contains(e->config->id)) continue;
            const int id = e->config->id;
            if (!makeover->configs().contains(id)) continue;
            // Must be asked before Packup puts the garment in the wardrobe. A duplicate is still
            // packed and counted, but adds no entry to newGarmentAt.
            const bool isNew = !Owned().contains(id);
            makeover->Packup(id);
            ElementModel::GetInstance()->RemoveElement(pos);
            ++mReport.packed, mReport.taps += 2;  // select, then Pack Up
            mReport.seconds += 2 * kTapSeconds;
            if (mReport.firstPackAt < 0) mReport.firstPackAt = Minutes();
            if (isNew) mReport.newGarmentAt.push_back(Minutes());
            return true;
        }
        return false;
    }

    // How many wanted items still missing from the board a generator's chains lead to; for a
    // collector, first how many garments at the ends of its chains are still missing.
    int Need(const SpreaderConfig& spreader) const {
        // A set, so an id reached from several drops is counted once.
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
        // Clamped for each id, so a surplus of one item cannot hide the lack of another: 2 wanted
        // with 1 on the board adds 1, 1 wanted with 3 adds 0.
        for (const auto& [id, count] : Wanted())
            if (chain.contains(id)) need += std::max(0, count - onBoard[id]);
        // The weight of 100 puts garments ahead of orders: one missing garment outweighs five
        // missing order items, 100 to 5.
        if (mOptions.collect) {
            const std::set<int> owned = Owned();
            for (int id : chain)
                if (MakeOverModel::GetInstance()->configs().contains(id) && !owned.contains(id)) need += 100;
        }
        return need;
    }

    bool Generate() {
        ElementModel* model = ElementModel::GetInstance();
        std::vector<std::pair<CellPos, const SpreaderConfig*>> generators;
        for (const auto& [pos, e] : Board())
            if (e)
                if (const SpreaderConfig* s = model->GetSpreaderConfig(e->config->id)) generators.emplace_back(pos, s);
        if (generators.empty()) return false;
        // The neediest generator; among equals, each in turn.
        size_t pick = 0;
        // Starts below zero so that a generator is picked even when nothing is needed.
        int bestNeed = -1;
        for (size_t k = 0; k < generators.size(); ++k) {
            // The start moves on with each energy spent, and the strict comparison keeps the first
            // of equals. With 3 generators and 7 energy spent the order is 1, 2, 0.
            const size_t i = (k + size_t(mReport.energySpent)) % generators.size();
            const int need = Need(*generators[i].second);
            if (need > bestNeed) bestNeed = need, pick = i;
        }
        const auto [from, spreader] = generators[pick];
        // Looked up before any energy is used, so a full board costs neither energy nor time.
        const CellPos cell = BoardRules::NearestEmptyCell(Board(), BoardSize{}, from);
        if (cell == CellPos::None()) return false;
        PlayerModel* player = PlayerModel::GetInstance();
        if (!player->UseEnergy(1)) {
            player->AddEnergy(10);  // the +10 prompt
            ++mReport.refills, mReport.taps += 2;
            mReport.seconds += 2 * kTapSeconds;
            player->UseEnergy(1);
        }
        const int id = spreader->GenerateOne();
        // Without a positive id nothing is placed, yet the tap, its energy and its time still
        // count.
        if (id > 0) model->AddElement(id, cell);
        ++mReport.energySpent, ++mReport.taps;
        mReport.seconds += kTapSeconds;
        return true;
    }

    const Options& mOptions;
    Report& mReport;
};

}  // namespace

size_t Report::WardrobeAt(double minute) const {
    // The given minute is included: starting with 4 items and gaining more at 6.2, 11 and 40,
    // minute 15 gives 6.
    const auto gained =
        std::count_if(newGarmentAt.begin(), newGarmentAt.end(), [&](double at) { return at <= minute; });
    return startingWardrobe + size_t(gained);
}

Report Play(const Options& options) {
    Engine::PlayerPrefs::Batch batch;
    Report report;
    // Deliver records only levels gained, so the first one is entered here.
    report.levelAt[1] = 0;
    report.collection = MakeOverModel::GetInstance()->configs().size();
    // Taken before the first move, as WardrobeAt adds the gains on top of it.
    report.startingWardrobe = Owned().size();
    Player player(options, report);
    int stuck = 0;
    // Checked between steps, so the last move may run slightly past the limit.
    while (report.seconds / 60 < options.minutes) {
        if (!player.OrdersInReach()) ++report.dryMoments;
        if (player.Step()) {
            // Without collect the minute is noted once and play goes on.
            if (report.collectionCompleteAt < 0 && Owned().size() >= report.collection) {
                report.collectionCompleteAt = report.seconds / 60;
                if (options.collect) break;
            }
            stuck = 0;
            continue;
        }
        // The fourth failed step in a row ends the run. Failed steps add no time, so the loop
        // would otherwise not end.
        if (++stuck > 3) {
            report.boardFull = true;
            break;
        }
    }
    return report;
}

}  // namespace Pace
