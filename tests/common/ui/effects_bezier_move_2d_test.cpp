/*
 * Checks a cubic curve mover against the closed formula and against the clock. Each mover is put
 * at a known place, a move is started with two control points, an end and a duration, and frames
 * of chosen length are run before its position, running state and arrival count are read. The
 * start of a plain move is where the object stands, so its place must be set before the move is
 * asked for. The later tests cover a move that replaces another, one started from an arrival
 * callback, and durations that leave no time to move.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/ui/bezier_move_2d.h"
#include "tests/support/engine_fixture.h"

using namespace Common::Effect;
using Engine::Vec2;
using Engine::Vec3;

namespace {

class BezierMoveTest : public TestSupport::EngineTest {
protected:
    BezierMove2D* Make(Vec3 at) {
        auto* go = Engine::GameObject::Create("flyer");
        go->transform().SetLocalPosition(at);
        return go->AddComponent<BezierMove2D>();
    }
    // Weights the four points by u³, 3tu², 3t²u and t³, which add up to 1. At t = 0.25 they are
    // 0.421875, 0.421875, 0.140625 and 0.015625, so the first frame of the curve test expects
    // (41.25, 76.25).
    static Vec2 Closed(Vec2 a, Vec2 b, Vec2 c, Vec2 d, float t) {
        const float u = 1 - t;
        return a * (u * u * u) + b * (3 * t * u * u) + c * (3 * t * t * u) + d * (t * t * t);
    }
};

TEST_F(BezierMoveTest, BezierAtMatchesTheClosedFormula) {
    struct Case {
        float a, b, c, d;
    };
    // The four equal values must stay at 2 for every t, since the weights sum to 1; the last case
    // swings from -40 to 300 to bring out rounding.
    for (const Case& k : {Case{0, 1, 2, 3}, Case{-5, 10, -10, 5}, Case{2, 2, 2, 2}, Case{100, -40, 300, 7}}) {
        EXPECT_FLOAT_EQ(BezierMove2D::BezierAt(k.a, k.b, k.c, k.d, 0), k.a);
        EXPECT_FLOAT_EQ(BezierMove2D::BezierAt(k.a, k.b, k.c, k.d, 1), k.d);
        for (float t : {0.1f, 0.25f, 0.5f, 0.9f}) {
            const float u = 1 - t;
            const double expected =
                std::pow(u, 3) * k.a + 3 * t * u * u * k.b + 3 * t * t * u * k.c + std::pow(t, 3) * k.d;
            EXPECT_NEAR(BezierMove2D::BezierAt(k.a, k.b, k.c, k.d, t), expected, 1e-4) << t;
        }
    }
}

TEST_F(BezierMoveTest, FollowsTheCurveAndArrivesOnceOnTheFrameTheTimeIsReached) {
    auto* mover = Make({10, 20, 5});
    // Holds no start point: the mover takes (10, 20) from its transform, which is why that is the
    // first argument to Closed below.
    const BezierToConfig config{{10, 120}, {210, 120}, {210, 20}};
    int arrivals = 0;
    mover->MoveTo(config, 1.0f, [&] { ++arrivals; });
    EXPECT_TRUE(mover->running());
    for (int frame = 1; frame <= 3; ++frame) {
        // 0.25 is exact in binary, so three frames add up to exactly 0.75 with no drift in t.
        RunFrames(1, 0.25);
        const Vec2 expected = Closed({10, 20}, config.control1, config.control2, config.to, 0.25f * float(frame));
        const Vec3 at = mover->transform().position();
        EXPECT_NEAR(at.x, expected.x, 1e-3) << frame;
        EXPECT_NEAR(at.y, expected.y, 1e-3) << frame;
        EXPECT_EQ(at.z, 5) << "z is kept";
        EXPECT_EQ(arrivals, 0);
    }
    // Total time is now 1.05 s. Evaluating the curve past t = 1 would run beyond the end point, so
    // the exact comparison below needs the mover to land on the end itself.
    RunFrames(1, 0.3);  // overshoots the move time
    EXPECT_EQ(arrivals, 1);
    EXPECT_FALSE(mover->running());
    EXPECT_EQ(mover->transform().position(), Vec3(210, 20, 5));
    // Frames after the arrival must neither move the object nor call back again.
    RunFrames(5, 0.25);
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(mover->transform().position(), Vec3(210, 20, 5));
}

TEST_F(BezierMoveTest, StraightControlPointsStayOnTheLine) {
    auto* mover = Make({0, 0, 0});
    mover->MoveTo({{1, 0}, {2, 0}, {3, 0}}, 0.5f);
    float lastX = 0;
    // Evenly spaced points make x = 3t, about 0.6 a frame. Six frames give 0.6 s for a 0.5 s move,
    // so the last one may add nothing; hence GE and not GT.
    for (int i = 0; i < 6; ++i) {
        RunFrames(1, 0.1);
        const Vec3 at = mover->transform().position();
        EXPECT_EQ(at.y, 0);
        EXPECT_GE(at.x, lastX);
        EXPECT_LE(at.x, 3);
        lastX = at.x;
    }
    EXPECT_EQ(lastX, 3);
}

TEST_F(BezierMoveTest, SecondMoveStartsOverAndAMoveCanChainFromTheCallback) {
    auto* mover = Make({0, 0, 0});
    std::vector<Vec3> arrivedAt;
    // Declared before the first callback, which hands it on by reference.
    Callback<> second = [&] { arrivedAt.push_back(mover->transform().position()); };
    Callback<> first = [&] {
        arrivedAt.push_back(mover->transform().position());
        mover->MoveTo({{0, 0}, {0, 0}, {0, 0}}, 0.5f, second);  // back home, its own time
    };
    mover->MoveTo({{4, 4}, {8, 4}, {8, 0}}, 0.2f, first);
    RunFrames(2, 0.1);
    ASSERT_EQ(arrivedAt.size(), 1u);
    EXPECT_EQ(arrivedAt[0], Vec3(8, 0, 0));
    // The new move was started from inside the arrival of the old one, so ending the old one must
    // not clear the running state afterwards.
    EXPECT_TRUE(mover->running());
    RunFrames(4, 0.1);
    EXPECT_EQ(arrivedAt.size(), 1u) << "0.4 s of a 0.5 s move";
    RunFrames(1, 0.1);
    ASSERT_EQ(arrivedAt.size(), 2u);
    EXPECT_EQ(arrivedAt[1], Vec3(0, 0, 0));
}

TEST_F(BezierMoveTest, MoveFromToStartsAtFromAndReplacesAMoveUnderWay) {
    auto* mover = Make({50, 50, 1});
    int firstArrivals = 0;
    mover->MoveTo({{0, 0}, {0, 0}, {100, 100}}, 1.0f, [&] { ++firstArrivals; });
    RunFrames(1, 0.5);
    BezierFromToConfig config;
    config.from = {-10, -10};
    config.control1 = {-10, -10};
    config.control2 = {-20, -20};
    config.to = {-20, -20};
    mover->MoveFromTo(config, 0.5f);
    // The jump to the start happens within the call, before any frame runs, and keeps z.
    EXPECT_EQ(mover->transform().position(), Vec3(-10, -10, 1));
    // 0.75 s ends the 0.5 s move and also takes the replaced one past its 1 s (0.5 + 0.75), so a
    // count of 0 shows that its callback was dropped.
    RunFrames(3, 0.25);
    EXPECT_EQ(firstArrivals, 0);
    EXPECT_EQ(mover->transform().position(), Vec3(-20, -20, 1));
    EXPECT_EQ(BezierFromToConfig(BezierToConfig{{1, 2}, {3, 4}, {5, 6}}).from, Vec2(0, 0));
}

TEST_F(BezierMoveTest, NoTimeToMoveArrivesAtOnce) {
    // NaN compares false with everything, so a plain test for time <= 0 would let it through.
    for (float time : {0.0f, -1.0f, std::nanf("")}) {
        auto* mover = Make({1, 1, 0});
        int arrivals = 0;
        mover->MoveTo({{2, 2}, {3, 3}, {9, 9}}, time, [&] { ++arrivals; });
        // The callback has already run when MoveTo returns; no frame is needed.
        EXPECT_EQ(arrivals, 1) << time;
        EXPECT_FALSE(mover->running());
        EXPECT_EQ(mover->transform().position(), Vec3(9, 9, 0)) << time;
        RunFrames(2);
        EXPECT_EQ(arrivals, 1);
        EXPECT_FALSE(std::isnan(mover->transform().position().x));
    }
}

}  // namespace
