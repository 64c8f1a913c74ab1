#pragma once
// A generator's weighted outputs and the draw of one of them.
#include <vector>

struct SpreaderWeight {
    int id = 0;
    int weight = 0;
};

class SpreaderConfig {
public:
    int id = 0;
    std::vector<SpreaderWeight> weights;

    void Init();
    // An output id, each chosen for `weight` of the sum of weights; -1 when the walk runs out.
    int GenerateOne() const;
    // The same walk for a given draw r in [0, sum of weights).
    int Pick(int r) const;
    int sumWeights() const { return mSumWeights; }

private:
    int mSumWeights = 0;
};

struct SpreaderJsonArray {
    std::vector<SpreaderConfig> spreaders;
};
