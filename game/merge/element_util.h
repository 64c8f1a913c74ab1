#pragma once
#include <map>
#include <vector>

#include "game/merge/element_config.h"

class ElementUtil {
public:
    // The id two elements merge into: the second's `next` when both are the same element, else -1.
    static int GetMergeId(const ElementData& ele1, const ElementData& ele2);
    // The chain `id` belongs to, first level first; just the element when it is in no chain, and
    // nothing for an unknown id.
    static std::vector<const ElementConfig*> GetChain(const std::map<int, ElementConfig>& configs, int id);
};
