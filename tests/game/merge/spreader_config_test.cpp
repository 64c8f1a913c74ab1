/*
 * Checks the weighted draw that decides what a generator produces. Pick is tested with given
 * numbers, so its mapping can be checked exactly, while GenerateOne is tested with seeded random
 * draws, so a run can be repeated. The last test reads the weights from JSON, where missing fields
 * have to be tolerated.
 */
#include "game/merge/spreader_config.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/core/random.h"
#include "game/merge/element_json.h"

namespace {

// Init comes after the weights are in place, because the sum that Pick and GenerateOne rely on is
// taken from them.
SpreaderConfig Make(std::vector<SpreaderWeight> weights) {
    SpreaderConfig c;
    c.id = 1;
    c.weights = std::move(weights);
    c.Init();
    return c;
}

TEST(SpreaderConfigTest, EveryDrawValueMapsToTheEntryItFallsIn) {
    auto two = Make({{7, 1}, {8, 1}});
    EXPECT_EQ(two.sumWeights(), 2);
    EXPECT_EQ(two.Pick(0), 7);
    EXPECT_EQ(two.Pick(1), 8);

    auto three = Make({{1, 50}, {2, 30}, {3, 20}});
    std::map<int, int> chosen;
    // Goes through the whole range from 0 to 99 once, so each id has to come up exactly as often
    // as its weight: 50, 30 and 20 times.
    for (int r = 0; r < three.sumWeights(); ++r) ++chosen[three.Pick(r)];
    EXPECT_EQ(chosen, (std::map<int, int>{{1, 50}, {2, 30}, {3, 20}}));
}

TEST(SpreaderConfigTest, DegenerateWeights) {
    struct Case {
        std::vector<SpreaderWeight> weights;
        int expected;
    };
    const Case cases[] = {
        {{{5, 3}}, 5},           // a single output always
        {{}, -1},                // nothing to draw
        {{{5, 0}, {6, 0}}, -1},  // all weights zero
        {{{5, 0}, {6, 2}}, 6},   // a zero weight is never drawn
    };
    Engine::Random::InitState(11);
    for (const auto& c : cases) {
        auto config = Make(c.weights);
        for (int i = 0; i < 20; ++i) ASSERT_EQ(config.GenerateOne(), c.expected);
    }
}

TEST(SpreaderConfigTest, DrawsFollowTheWeights) {
    auto config = Make({{1, 50}, {2, 30}, {3, 15}, {4, 5}});
    Engine::Random::InitState(20261223);
    const int draws = 20000;
    std::map<int, int> seen;
    for (int i = 0; i < draws; ++i) ++seen[config.GenerateOne()];
    // Sums the squared deviations, each divided by its expected count. For weight 15 of 100, 20000
    // draws should give 3000 hits, so 3060 hits would add 60 * 60 / 3000 = 1.2.
    double chi2 = 0;
    for (const auto& w : config.weights) {
        double expected = draws * double(w.weight) / config.sumWeights();
        double d = seen[w.id] - expected;
        chi2 += d * d / expected;
    }
    EXPECT_EQ(seen.size(), 4u);
    // Three degrees of freedom: 16.27 is the 0.1% tail.
    EXPECT_LT(chi2, 16.27);
}

TEST(SpreaderConfigTest, ReadsTheGeneratorText) {
    auto parsed =
        ReadSpreaderJsonArray(R"({"spreaders":[{"id":4,"weights":[{"id":9,"weight":2},{"id":10}]},{"id":5}]})");
    ASSERT_TRUE(parsed) << parsed.error();
    ASSERT_EQ(parsed->spreaders.size(), 2u);
    // Init is called here before the sum is read. With a sum of 2, the values 0 and 1 both belong
    // to 9, and 10 is out of reach.
    parsed->spreaders[0].Init();
    EXPECT_EQ(parsed->spreaders[0].sumWeights(), 2);  // an absent weight counts 0
    EXPECT_EQ(parsed->spreaders[0].Pick(1), 9);
    EXPECT_TRUE(parsed->spreaders[1].weights.empty());
}

}  // namespace
