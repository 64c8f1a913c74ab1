/*
 * Answers questions about merging from the catalogue's `next` links: what a pair becomes, and
 * which levels form a chain. GetChain first walks back to the chain's start, then forward again to
 * collect it.
 */
#include "game/merge/element_util.h"

#include <set>

int ElementUtil::GetMergeId(const ElementData& ele1, const ElementData& ele2) {
    if (!ele1.config || !ele2.config) return -1;
    // A pair whose `next` is 0 gives 0, not -1.
    return ele1.config->id == ele2.config->id ? ele2.config->next : -1;
}

std::vector<const ElementConfig*> ElementUtil::GetChain(const std::map<int, ElementConfig>& configs, int id) {
    auto find = [&](int key) -> const ElementConfig* {
        auto it = configs.find(key);
        return it == configs.end() ? nullptr : &it->second;
    };
    const ElementConfig* first = find(id);
    if (!first) return {};
    // Back to the first level; the visited set keeps a looping catalogue from looping here.
    std::set<int> seen{id};
    for (bool moved = true; moved;) {
        moved = false;
        // Links point forward only, so each step back scans the catalogue; if several elements
        // merge into this one, the lowest unvisited id is taken.
        for (const auto& [key, c] : configs)
            if (c.next == first->id && seen.insert(key).second) {
                first = &c;
                moved = true;
                break;
            }
    }
    std::vector<const ElementConfig*> chain;
    seen.clear();
    // Both 0 and -1 end the walk. With 1 -> 2 -> 3 and id 3, the walk back reaches 1 and this loop
    // collects 1, 2, 3.
    for (const ElementConfig* c = first; c && seen.insert(c->id).second; c = c->next >= 1 ? find(c->next) : nullptr)
        chain.push_back(c);
    return chain;
}
