#include "game/orders/order_catalogue.h"

#include <algorithm>

#include "game/shared/json_fields.h"

using namespace GameJson;

Engine::Expected<OrderCatalogue> ReadOrderCatalogue(const std::string& text) {
    return ReadDocument<OrderCatalogue>(text, [](const Json& root, OrderCatalogue& catalogue) {
        ForEachObject(root, "levels", "", [&](const Json& o, const std::string& at) {
            LevelConfig level;
            ReadInt(o, "level", level.level, at);
            ReadInt(o, "stars", level.stars, at);
            ReadInt(o, "unlock", level.unlock, at);
            if (const Json* items = ArrayMember(o, "items", at))
                for (size_t i = 0; i < items->size(); ++i)
                    level.items.push_back(ToInt((*items)[i], at + ".items[" + std::to_string(i) + "]"));
            if (level.level < 1) throw ReadError(at + ".level is below 1");
            if (level.stars < 0) throw ReadError(at + ".stars is negative");
            catalogue.levels.push_back(level);
        });
        std::sort(catalogue.levels.begin(), catalogue.levels.end(),
                  [](const LevelConfig& a, const LevelConfig& b) { return a.level < b.level; });
        ForEachObject(root, "orders", "", [&](const Json& o, const std::string& at) {
            OrderConfig order;
            ReadInt(o, "id", order.id, at);
            ReadInt(o, "level", order.level, at);
            ReadInt(o, "weight", order.weight, at);
            ReadInt(o, "then", order.then, at);
            if (const Json* items = ArrayMember(o, "items", at)) {
                for (size_t i = 0; i < items->size(); ++i)
                    order.items.push_back(ToInt((*items)[i], at + ".items[" + std::to_string(i) + "]"));
            }
            if (order.items.empty() || order.items.size() > 3)
                throw ReadError(at + ".items must list one to three elements");
            if (const Json* reward = Member(o, "reward")) {
                ExpectObject(*reward, at + ".reward");
                ReadInt(*reward, "energy", order.reward.energy, at + ".reward");
                ReadInt(*reward, "stars", order.reward.stars, at + ".reward");
                ReadInt(*reward, "item", order.reward.item, at + ".reward");
            }
            if (order.weight < 0) throw ReadError(at + ".weight is negative");
            catalogue.orders.push_back(std::move(order));
        });
        if (const Json* opening = ArrayMember(root, "opening", ""))
            for (size_t i = 0; i < opening->size(); ++i)
                catalogue.opening.push_back(ToInt((*opening)[i], "opening[" + std::to_string(i) + "]"));
    });
}
