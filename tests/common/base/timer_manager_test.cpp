/*
 * Drives the static timer queue with a hand-stepped clock and checks when actions fire, in which
 * order, and what remains after a deletion or a failure. The queue and its clock are shared by the
 * whole process, so the fixture restarts them around each test. The first Tick only fixes the zero
 * of the clock, so the tests tick once before they measure anything. Actions record into locals or
 * the fixture, and a test then compares that record with due times worked out by hand. The last
 * tests need no engine and cover time formatting, date conversion and server time.
 */
#include "common/base/timer_manager.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/base/timer_runner.h"
#include "tests/support/engine_fixture.h"

using Common::Base::TimerManager;

namespace {

// The stepped clock moves real time by hand; Tick reads it.
class TimerTest : public TestSupport::EngineTest {
protected:
    // The manager is static, so timers or a clock left by an earlier test would shift every due
    // time here. The time scale is reset too, because one test sets it to 0.
    void SetUp() override {
        EngineTest::SetUp();
        TimerManager::Restart();
        Engine::Time::SetTimeScale(1);
    }
    // Queued actions may still refer to the finished test's locals and to this fixture, so the
    // manager is restarted while the fixture is still alive.
    void TearDown() override {
        TimerManager::Restart();
        Engine::Time::SetTimeScale(1);
        EngineTest::TearDown();
    }
    // Real time moves on by `ms`, then the manager ticks.
    static void TickAfter(double ms) {
        Engine::Clock::AdvanceRealTime(ms / 1000.0);
        TimerManager::Tick();
    }
    // Names in the order the actions ran, so one comparison checks both the number of calls and
    // their order.
    std::vector<std::string> fired;
};

// A timer with start 0 is due one millisecond after the clock at which it was added, here at 1. It
// therefore cannot fire in the first Tick, nor while the clock still reads 0.
TEST_F(TimerTest, FirstTickStartsTheClockAtZero) {
    TimerManager::AddTimer(0, 0, [this] { fired.push_back("t"); });
    TimerManager::Tick();
    EXPECT_EQ(TimerManager::clock(), 0u);
    TickAfter(0.6);  // the fraction of a millisecond is dropped
    EXPECT_EQ(TimerManager::clock(), 0u);
    EXPECT_TRUE(fired.empty());
    TickAfter(1);
    EXPECT_EQ(TimerManager::clock(), 1u);
    EXPECT_EQ(fired, (std::vector<std::string>{"t"}));
}

// An interval of zero or less means no repeat. In the first pass the clock is 0 and the start 10,
// so the timer is due at 11: the tick at 10 must leave it alone and the tick at 11 fires it.
TEST_F(TimerTest, OneShotFiresOnceForZeroOrNegativeInterval) {
    for (int interval : {0, -5}) {
        fired.clear();
        TimerManager::Tick();
        const uint32_t id = TimerManager::AddTimer(10, interval, [this] { fired.push_back("once"); });
        TickAfter(10);
        EXPECT_TRUE(fired.empty());
        TickAfter(1);
        // A timer wrongly queued again would fire a second time in this long step.
        TickAfter(100);
        EXPECT_EQ(fired, (std::vector<std::string>{"once"}));
        EXPECT_EQ(TimerManager::pendingCount(), 0);
        TimerManager::DelTimer(id);  // gone already: nothing
        EXPECT_EQ(TimerManager::pendingCount(), 0);
    }
}

// Each repeat is due one interval after the previous due tick, not after the clock at which it
// fired. A long frame thus runs the action several times in one Tick, and all of those calls see
// the same clock, since it moves before the actions run.
TEST_F(TimerTest, RepeatingTimerCatchesUpAfterALongFrame) {
    TimerManager::Tick();
    TickAfter(1000);
    ASSERT_EQ(TimerManager::clock(), 1000u);
    std::vector<uint32_t> clocks;
    TimerManager::AddTimer(100, 50, [&] { clocks.push_back(TimerManager::clock()); });  // due 1101
    TickAfter(300);  // clock 1300: due ticks 1101, 1151, 1201, 1251 all pass
    EXPECT_EQ(clocks, (std::vector<uint32_t>{1300, 1300, 1300, 1300}));
    TickAfter(0.9);  // still 1300: the next due tick is 1301
    EXPECT_EQ(clocks.size(), 4u);
    TickAfter(1);
    EXPECT_EQ(clocks.size(), 5u);
}

// Clock and due ticks must both be wider than 32 bits. Otherwise the comparison between them would
// break at the wrap and the repeats would stop or run wild.
TEST_F(TimerTest, RepeatingTimerGoesOnPastFortyNineDays) {
    TimerManager::Tick();
    TickAfter(4294967295.0 - 100);  // 100 ms before a 32-bit millisecond clock would wrap
    int fired = 0;
    TimerManager::AddTimer(0, 40, [&] { ++fired; });
    for (int i = 0; i < 50; ++i) TickAfter(10);  // 500 ms, across the wrap
    EXPECT_EQ(fired, 13);                        // due at +1, +41, ..., +481
    EXPECT_EQ(TimerManager::clock(), 4294967695ull);
}

TEST_F(TimerTest, ActionsAddingAndDeletingTimers) {
    TimerManager::Tick();
    uint32_t self = 0;
    int repeats = 0;
    // The action captures self by reference because the id exists only once AddTimer has returned,
    // so no Tick may come in between. With interval 1 and a step of 50 ms the timer would fire 50
    // times in one Tick; deleting itself in the first call ends that.
    self = TimerManager::AddTimer(0, 1, [&] {
        ++repeats;
        TimerManager::DelTimer(self);  // the repeating timer is back in the queue: this stops it
    });
    int added = 0;
    TimerManager::AddTimer(0, 0, [&] {
        fired.push_back("outer");
        TimerManager::AddTimer(0, 0, [&] { ++added; });  // due one ms after this Tick's clock
    });
    TickAfter(50);
    EXPECT_EQ(repeats, 1);
    EXPECT_EQ(added, 0);
    TickAfter(50);
    EXPECT_EQ(repeats, 1);
    EXPECT_EQ(added, 1);
}

struct DueCase {
    std::vector<std::pair<std::string, uint32_t>> timers;  // name, start, in order of creation
    std::vector<std::string> order;
};

// Timers with the same due tick do not fire in order of creation: their order comes from how the
// queue is arranged, and even an unrelated earlier timer changes it. These cases pin that order,
// so a different queue structure would show up here.
TEST_F(TimerTest, TimersDueTogetherFireInQueueOrder) {
    const std::vector<DueCase> cases{
        {{{"first", 5}, {"second", 5}}, {"second", "first"}},  // alone: the later one first
        {{{"a", 5}, {"b", 5}, {"c", 5}}, {"c", "a", "b"}},
        {{{"first", 5}, {"second", 5}, {"earlier", 2}}, {"earlier", "first", "second"}},
        {{{"late", 9}, {"soon", 1}, {"mid", 4}}, {"soon", "mid", "late"}},
    };
    for (const auto& c : cases) {
        fired.clear();
        TimerManager::Tick();
        // Starts count from the current clock, so the cases can share one running clock. The
        // largest start, 9, is due at +10, well inside the 20 ms step.
        for (const auto& [name, start] : c.timers)
            TimerManager::AddTimer(start, 0, [this, name = name] { fired.push_back(name); });
        TickAfter(20);
        EXPECT_EQ(fired, c.order);
    }
}

// The starts 0, 1 and 2 give each timer its own due tick, which keeps the expected order free of
// ties.
TEST_F(TimerTest, ArgumentsReachTheAction) {
    TimerManager::Tick();
    TimerManager::AddTimer<int>(
        0, 0, [this](int a) { fired.push_back(std::to_string(a)); }, 7);
    TimerManager::AddTimer<std::string, int>(
        1, 0, [this](std::string a, int b) { fired.push_back(a + std::to_string(b)); }, "x", 2);
    TimerManager::AddTimer<int, int, int>(
        2, 0, [this](int a, int b, int c) { fired.push_back(std::to_string(a + b + c)); }, 1, 2, 3);
    TickAfter(5);
    EXPECT_EQ(fired, (std::vector<std::string>{"7", "x2", "6"}));
}

// The repeating timer is due at 2 and throws out of Tick before the one due at 4 is reached. It
// was queued again before its action ran, so both are still pending.
TEST_F(TimerTest, FailingActionLeavesLaterTimersForTheNextTick) {
    TimerManager::Tick();
    TimerManager::AddTimer(3, 0, [this] { fired.push_back("later"); });
    TimerManager::AddTimer(1, 10, [] { throw std::runtime_error("action failed"); });
    EXPECT_THROW(TickAfter(5), std::runtime_error);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(TimerManager::pendingCount(), 2);  // the failed repeating one was rescheduled
    // No time passes here: the clock is already 5, so the timer due at 4 fires at once, while the
    // repeating one waits for 12 and does not throw again.
    TimerManager::Tick();
    EXPECT_EQ(fired, (std::vector<std::string>{"later"}));
}

// Storing an action of the wrong signature raises nothing; the record just ends up with an empty
// function. The error appears only when the action is called.
TEST_F(TimerTest, RecordWithAnActionOfAnotherFormFailsWhenFired) {
    Common::Base::TimerData<int> record;
    record.SetAction(std::any(std::function<void()>([] {})));
    EXPECT_FALSE(std::any_cast<std::function<void(int)>>(record.Action()));
    EXPECT_THROW(record.DoAction(), std::bad_function_call);
    record.SetAction(std::any(std::function<void(int)>([this](int v) { fired.push_back(std::to_string(v)); })));
    record.SetArg1(4);
    record.DoAction();
    EXPECT_EQ(record.Arg1(), 4);
    EXPECT_EQ(fired, (std::vector<std::string>{"4"}));
}

TEST_F(TimerTest, RunnerTicksFromTheFrameLoopOnRealUnscaledTime) {
    Engine::GameObject::Create("timers")->AddComponent<Common::Base::TimerRunner>();
    Engine::Time::SetTimeScale(0);  // game time stands still; timers do not
    RunFrames(1, 0.010);            // first Tick: clock starts
    int ticks = 0;
    TimerManager::AddTimer(0, 20, [&] { ++ticks; });  // due 1, 21, 41, ...
    RunFrames(5, 0.010);                              // +10 ms a frame: clock 50
    EXPECT_EQ(TimerManager::clock(), 50u);
    EXPECT_EQ(ticks, 3);
}

// A frame of 16.67 ms counts as 16, so 60 frames give 960 and the repeat due at 1001 is not
// reached. Timers run about 4% slow at this frame rate.
TEST_F(TimerTest, ClockDropsTheFractionOfEachFrame) {
    Engine::GameObject::Create("timers")->AddComponent<Common::Base::TimerRunner>();
    RunFrames(1, 1.0 / 60.0);
    int fires = 0;
    TimerManager::AddTimer(0, 100, [&] { ++fires; });  // due 1, 101, ..., 901, 1001
    RunFrames(60, 1.0 / 60.0);                         // a real second, but 16 whole ms a frame
    EXPECT_EQ(TimerManager::clock(), 960u);
    EXPECT_EQ(fires, 10);
}

TEST_F(TimerTest, AddAndDeleteFromOtherThreads) {
    TimerManager::Tick();
    // One list per thread, so the lists themselves need no lock.
    std::vector<uint32_t> ids[4];
    std::vector<std::thread> threads;
    std::atomic<int> fires{0};
    for (auto& list : ids)
        threads.emplace_back([&list, &fires] {
            for (int i = 0; i < 200; ++i) {
                if (i % 2) {
                    // Far enough ahead that only the deletion decides whether it fires.
                    TimerManager::DelTimer(TimerManager::AddTimer(1000, 0, [&fires] { fires += 1000; }));
                } else {
                    list.push_back(TimerManager::AddTimer(0, 0, [&fires] { ++fires; }));
                }
            }
        });
    // The clock drops each tenth of a millisecond, so these Ticks compete with the threads for the
    // queue without any timer falling due.
    for (int i = 0; i < 50; ++i) TickAfter(0.1);
    for (auto& t : threads) t.join();
    // Runs after the join, when all timers are queued, and goes far past the start of 1000, so a
    // deletion that failed would add 1000 to the count.
    TickAfter(5000);
    std::set<uint32_t> unique;
    for (auto& list : ids) unique.insert(list.begin(), list.end());
    EXPECT_EQ(unique.size(), 400u);  // ids handed out under the lock never repeat
    EXPECT_EQ(fires.load(), 400);    // every kept timer fired once, no deleted one did
}

// Hours are not wrapped into days: 360000 seconds give 100 hours. 3725 is 3600 + 2 * 60 + 5.
TEST(TimerFormatTest, TimeFormatting) {
    const std::vector<std::pair<uint32_t, std::string>> cases{
        {0, "00:00:00"}, {59, "00:00:59"}, {3725, "01:02:05"}, {86399, "23:59:59"}, {360000, "100:00:00"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(TimerManager::GetTimeFmt(seconds), text) << seconds;
}

// The result is local time, so the expected fields come from localtime_r and not from constants
// that hold in one zone only.
TEST(TimerFormatTest, UnixConvertDate) {
    const std::time_t epoch = 0;
    std::tm local{};
    localtime_r(&epoch, &local);
    const std::tm at0 = TimerManager::UnixConvertDate("0");
    EXPECT_EQ(at0.tm_year, local.tm_year);
    EXPECT_EQ(at0.tm_mon, local.tm_mon);
    EXPECT_EQ(at0.tm_mday, local.tm_mday);
    EXPECT_EQ(at0.tm_hour, local.tm_hour);
    EXPECT_EQ(at0.tm_min, local.tm_min);

    const std::tm later = TimerManager::UnixConvertDate("86461");  // one day, one minute, one second on
    EXPECT_EQ((later.tm_yday - at0.tm_yday + 366) % 366, 1);
    EXPECT_EQ(later.tm_min, (at0.tm_min + 1) % 60);
    EXPECT_EQ(later.tm_sec, 1);
    const std::tm plus = TimerManager::UnixConvertDate("+86461");
    EXPECT_EQ(plus.tm_yday, later.tm_yday);
    EXPECT_EQ(plus.tm_sec, 1);
    EXPECT_EQ(TimerManager::UnixConvertDate("-60").tm_min, (at0.tm_min + 59) % 60);

    // One optional sign followed by digits up to the end of the text is accepted; a second sign, a
    // space or trailing characters are refused.
    for (const char* bad : {"abc", "12x", "1.5", " 1", "+", "+-5", "++5", "-+5"})
        EXPECT_THROW(TimerManager::UnixConvertDate(bad), std::invalid_argument) << bad;
    // A well-formed number that is too large fails with a different exception from malformed text.
    EXPECT_THROW(TimerManager::UnixConvertDate("922337203686"), std::out_of_range);
}

// Whether server time is enabled is static state, so the first check needs a process in which no
// update has left it on.
TEST(TimerFormatTest, ServerTime) {
    EXPECT_FALSE(TimerManager::IsServerTimeEnable());
    const uint64_t local = uint64_t(TimerManager::UnixTime()) * 1000;
    EXPECT_GE(TimerManager::GetServerTime() + 1000, local);  // before any update: the local time

    const uint64_t server = 1'700'000'000'000ull;
    TimerManager::UpdateServerTime(server);
    EXPECT_TRUE(TimerManager::IsServerTimeEnable());
    const uint64_t now = TimerManager::GetServerTime();
    EXPECT_GE(now, server - 1);  // the offset is truncated to whole milliseconds
    EXPECT_LT(now, server + 1000);
    TimerManager::SetServerTimeEnable(false);
    EXPECT_FALSE(TimerManager::IsServerTimeEnable());
}

}  // namespace
