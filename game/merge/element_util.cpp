#include "game/merge/element_util.h"

int ElementUtil::GetMergeId(const ElementData& ele1, const ElementData& ele2) {
    if (!ele1.config || !ele2.config) return -1;
    return ele1.config->id == ele2.config->id ? ele2.config->next : -1;
}
