#pragma once
#include "game/merge/element_config.h"

class ElementUtil {
public:
    // The id two elements merge into: the second's `next` when both are the same element, else -1.
    static int GetMergeId(const ElementData& ele1, const ElementData& ele2);
};
