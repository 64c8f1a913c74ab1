/*
 * Draws an output id by weight; Init has to run after the weights are filled, because without a
 * sum the draw is fixed at 0.
 */
#include "game/merge/spreader_config.h"

#include "common/base/random_util.h"

void SpreaderConfig::Init() {
    mSumWeights = 0;
    for (const auto& w : weights) mSumWeights += w.weight;
}

int SpreaderConfig::GenerateOne() const {
    int r = mSumWeights > 0 ? Common::Base::RandomUtil::Range(0, mSumWeights) : 0;
    return Pick(r);
}

// With weights 3 and 2, r = 3 goes to 0 and then -2, which picks the second.
int SpreaderConfig::Pick(int r) const {
    for (const auto& w : weights) {
        r -= w.weight;
        if (r < 0) return w.id;
    }
    return -1;
}
