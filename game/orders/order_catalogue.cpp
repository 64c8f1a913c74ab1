/*
 * Reads the JSON text of the order catalogue into levels, orders and the opening list. Each level
 * or order is read and checked on its own, and a faulty one is dropped with a note in the
 * catalogue's skipped list while the rest load. The opening list is read outside that guard, so a
 * bad number there is not turned into such a note.
 */
#include "game/orders/order_catalogue.h"

#include <algorithm>

#include "game/shared/json_fields.h"

using namespace GameJson;

namespace {

// Calls `each` for every element of the list under `key`; an element that throws is left out and
// named in `skipped`, the others still count.
template <class Each>
void ForEachEntry(const Json& root, const char* key, std::vector<std::string>& skipped, Each each) {
    const Json* list = ArrayMember(root, key, "the text");
    if (!list) return;
    for (size_t i = 0; i < list->size(); ++i) {
        // Names the entry for error texts, as in "orders[2]"; the readers extend it to paths such
        // as "orders[2].items[0]".
        const std::string at = std::string(key) + "[" + std::to_string(i) + "]";
        // The object check is inside the try as well, so an entry of the wrong kind is skipped
        // just like one with a bad field.
        try {
            each(ExpectObject((*list)[i], at), at);
        } catch (const ReadError& e) {
            skipped.push_back(at + " is left out: " + e.what());
        }
    }
}

}  // namespace

Engine::Expected<OrderCatalogue> ReadOrderCatalogue(const std::string& text) {
    return ReadDocument<OrderCatalogue>(text, [](const Json& root, OrderCatalogue& catalogue) {
        ForEachEntry(root, "levels", catalogue.skipped, [&](const Json& o, const std::string& at) {
            LevelConfig level;
            ReadInt(o, "level", level.level, at);
            ReadInt(o, "stars", level.stars, at);
            ReadInt(o, "unlock", level.unlock, at);
            if (const Json* items = ArrayMember(o, "items", at))
                for (size_t i = 0; i < items->size(); ++i)
                    level.items.push_back(ToInt((*items)[i], at + ".items[" + std::to_string(i) + "]"));
            if (level.level < 1) throw ReadError(at + ".level is below 1");
            if (level.stars < 0) throw ReadError(at + ".stars is negative");
            // Added only after every check has passed, so an entry that throws leaves nothing
            // half-read in the catalogue.
            catalogue.levels.push_back(level);
        });
        // The text may list levels in any order; code that walks the list, such as the level-up
        // panel, then meets them in ascending order.
        std::sort(catalogue.levels.begin(), catalogue.levels.end(),
                  [](const LevelConfig& a, const LevelConfig& b) { return a.level < b.level; });
        ForEachEntry(root, "orders", catalogue.skipped, [&](const Json& o, const std::string& at) {
            OrderConfig order;
            ReadInt(o, "id", order.id, at);
            ReadInt(o, "level", order.level, at);
            ReadInt(o, "weight", order.weight, at);
            ReadInt(o, "then", order.then, at);
            if (const Json* items = ArrayMember(o, "items", at)) {
                for (size_t i = 0; i < items->size(); ++i)
                    order.items.push_back(ToInt((*items)[i], at + ".items[" + std::to_string(i) + "]"));
            }
            // An order without an items list arrives here with an empty one and is refused too.
            if (order.items.empty() || order.items.size() > 3)
                throw ReadError(at + ".items must list one to three elements");
            // The reward is optional; without it the order keeps the default values of its config.
            if (const Json* reward = Member(o, "reward")) {
                ExpectObject(*reward, at + ".reward");
                ReadInt(*reward, "energy", order.reward.energy, at + ".reward");
                ReadInt(*reward, "stars", order.reward.stars, at + ".reward");
                ReadInt(*reward, "item", order.reward.item, at + ".reward");
            }
            // Zero is accepted; only a negative weight drops the order.
            if (order.weight < 0) throw ReadError(at + ".weight is negative");
            catalogue.orders.push_back(std::move(order));
        });
        if (const Json* opening = ArrayMember(root, "opening", ""))
            for (size_t i = 0; i < opening->size(); ++i)
                catalogue.opening.push_back(ToInt((*opening)[i], "opening[" + std::to_string(i) + "]"));
    });
}
