// How long a still window sleeps, and what the frame after the sleep sees, with the stepped clock
// standing in for the sleep: each wait asked for passes as real time before the next frame.
#include "app/frame_pacing.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/tween/tween.h"
#include "game/merge/board_guide.h"
#include "tests/game/merge/board_fixture.h"

namespace {

using Engine::Clock;
using Engine::Time;

// Drives engine frames by hand and checks how long App::PacingWait would let a still window sleep.
// WaitAfterQuietFrames only asks for the wait after a few frames, while RunWindow also spends it
// by moving the real-time clock on before the next Tick. Both hand PacingWait the same mQuiet, so
// calls within one test share that variable. The tests use the first to check which pending thing
// sets the wait, and the second to see how many frames a whole board costs over a minute.
class FramePacingTest : public BoardFixture::Test {
protected:
    // The tweens are held outside the fixture, and the 30 second move of the first test is still
    // running when that test ends, so they are dropped before the base class tears down.
    void TearDown() override {
        Engine::Tween::Clear();
        BoardFixture::Test::TearDown();
    }
    // The wait asked for after three frames that show nothing, `eachFrame` run after each.
    double WaitAfterQuietFrames(const std::function<void()>& eachFrame = [] {}) {
        double wait = 0;
        for (int i = 0; i < 3; ++i) {
            Engine::Frame::Tick();
            eachFrame();
            // Overwritten on each pass: what is returned is the wait after the third frame.
            wait = App::PacingWait(mQuiet);
        }
        return wait;
    }
    // Frames as a window runs them for `seconds` of real time, each wait slept through; the frames run.
    int RunWindow(double seconds, const std::function<void()>& eachFrame) {
        const double end = Time::realtimeSinceStartupAsDouble() + seconds;
        int frames = 0;
        while (Time::realtimeSinceStartupAsDouble() < end) {
            // A wait of 0 goes straight on to the Tick, so a busy window runs frame after frame. A
            // longer wait is cut at `end`: asked for 10 s with 4 s left, the clock moves 4 s and
            // one last frame runs.
            if (const double wait = App::PacingWait(mQuiet); wait > 0)
                Clock::AdvanceRealTime(std::min(wait, end - Time::realtimeSinceStartupAsDouble()));
            Engine::Frame::Tick();
            ++frames;
            eachFrame();
        }
        return frames;
    }
    static Engine::GameObject* Mover() { return Engine::GameObject::Create("mover"); }

    int mQuiet = 0;
};

class Waiter : public Engine::Behaviour {
public:
    Engine::Routine WaitForever() {
        // The condition stays true, so the coroutine remains a pending check until it is stopped.
        co_await Engine::WaitWhile([] { return true; });
    }
};

TEST_F(FramePacingTest, AStillWindowSleepsUntilTheSoonestThingDue) {
    EXPECT_DOUBLE_EQ(WaitAfterQuietFrames(), 10) << "nothing due: the longest sleep";
    // The request is made again after each Tick, just before the wait is read, so the full 2 s are
    // still ahead.
    EXPECT_NEAR(WaitAfterQuietFrames([] { Time::RequestFrameWithin(2); }), 2, 1e-9) << "a frame asked for";

    auto* waiter = Engine::GameObject::Create("waiter")->AddComponent<Waiter>();
    waiter->RegisterMethod("Later", [] {});
    waiter->Invoke("Later", 4);
    const double start = Time::timeAsDouble();
    const double wait = WaitAfterQuietFrames();
    // The three frames use up part of the delay: at 1/60 s each, 0.05 s has gone and about 3.95 s
    // is left.
    EXPECT_NEAR(wait, 4 - (Time::timeAsDouble() - start), 1e-6) << "a delayed call";

    // The delayed call is still pending with more than 3 s to go, so the shorter wait of the
    // condition has to win over it.
    waiter->StartCoroutine(waiter->WaitForever());
    EXPECT_DOUBLE_EQ(WaitAfterQuietFrames(), 0.25) << "a condition is looked at again now and then";
    waiter->StopAllCoroutines();

    Engine::Tween::MoveLocal(Mover(), {100, 0, 0}, 30);
    EXPECT_EQ(WaitAfterQuietFrames(), 0) << "a tween runs at the frame rate";
}

TEST_F(FramePacingTest, TheFrameAfterASleepRunsWhatFellDueAndStartsTheRestFromTheirBeginning) {
    auto* waiter = Engine::GameObject::Create("waiter")->AddComponent<Waiter>();
    int calls = 0;
    waiter->RegisterMethod("Later", [&] { ++calls; });
    waiter->Invoke("Later", 3);
    const double wait = WaitAfterQuietFrames();
    // About 3 - 0.05 = 2.95 s, so the next Tick comes after a long sleep and not just after
    // another frame.
    ASSERT_GT(wait, 2.9);
    Clock::AdvanceRealTime(wait);
    // A tap ends the sleep and starts a move.
    Engine::GameObject* mover = Mover();
    // Created after the sleep but before the Tick, where a step measured over the sleep would
    // finish the move at once. At 60 units in 1 s, a frame of 1/60 s moves it by 1.
    Engine::Tween::MoveLocal(mover, {60, 0, 0}, 1).SetEase(Engine::Ease::Linear);
    Engine::Frame::Tick();
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(Time::timeAsDouble(), 3, 0.02) << "the sleep is game time";
    EXPECT_NEAR(mover->transform().localPosition().x, 1, 0.01) << "one frame's step, not the sleep's";
}

TEST_F(FramePacingTest, AnUntouchedBoardSleepsBetweenItsPulsesThenRests) {
    // Two elements with the same id; the one at 1,1 is watched below. The board and the guide's
    // step are stored before BuildBoard and before the guide exists.
    Engine::PlayerPrefs::SetString(ElementModel::kPlayerData, R"({"elements":[{"pos":{"x":1,"y":1},"id":11},)"
                                                              R"({"pos":{"x":5,"y":5},"id":11}]})");
    Engine::PlayerPrefs::SetInt(BoardGuide::kStepKey, int(BoardGuide::Step::Done));
    BuildBoard();
    {
        Engine::BuildScope scope;
        auto* guide = Engine::CreateUIObject("Guide", Engine::World::Get().Find("Canvas"))->AddComponent<BoardGuide>();
        guide->Board = mBoard;
    }
    const double start = Time::timeAsDouble();
    std::vector<double> pulses;
    bool beating = false;
    std::vector<int> framesPerTenSeconds;
    for (int tens = 0; tens < 6; ++tens)
        framesPerTenSeconds.push_back(RunWindow(10, [&] {
            const bool now = mBoard->GetView({1, 1})->Picture->transform().localScale().x > 1.001f;
            // A pulse is counted where the picture starts to grow, and a rise within 1.5 s of the
            // last counted one belongs to the same pulse: rises at 5.0 and 5.6 count once, one at
            // 10.0 counts anew.
            if (now && !beating && (pulses.empty() || Time::timeAsDouble() - start - pulses.back() > 1.5))
                pulses.push_back(Time::timeAsDouble() - start);
            beating = now;
        }));
    ASSERT_EQ(pulses.size(), size_t(BoardGuide::kPulsesUntilRest));
    for (size_t i = 0; i < pulses.size(); ++i)
        EXPECT_NEAR(pulses[i], 5.0 * double(i + 1), 0.1) << "on time, to a few frames";
    // Running without sleep, ten seconds would take about 600 frames.
    EXPECT_LT(framesPerTenSeconds[0], 100) << "frames for one pulse and a few around it";
    // From 20 s on, with the longest sleep at 10 s, a window of ten seconds needs just a frame or
    // so.
    for (int tens = 2; tens < 6; ++tens) EXPECT_LE(framesPerTenSeconds[size_t(tens)], 3) << "resting";
}

}  // namespace
