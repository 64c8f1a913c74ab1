#include "engine/core/log.h"

#include <atomic>
#include <latch>
#include <memory>
#include <thread>

#include "tests/support/engine_fixture.h"

using namespace Engine;

namespace {

class LogTest : public TestSupport::EngineTest {};

TEST_F(LogTest, NoListenerRunsOnceRemoveListenerHasReturned) {
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        while (!stop) Log::Info("from a worker");
    });
    // Counter and flag are shared with the closure, so a call that came too late would still find
    // them alive and be counted.
    auto late = std::make_shared<std::atomic<int>>(0);
    for (int round = 0; round < 3000; ++round) {
        auto removed = std::make_shared<std::atomic<bool>>(false);
        const int id = Log::AddListener([late, removed](LogLevel, const std::string&) {
            std::this_thread::yield();  // widens the window in which a removal could overtake a call
            if (*removed) ++*late;
        });
        Log::Info("from the main thread");
        Log::RemoveListener(id);
        *removed = true;
    }
    stop = true;
    writer.join();
    EXPECT_EQ(late->load(), 0);
}

// A worker held inside one listener must not hold up the removal of another: the removed one had
// not begun that call, so it is skipped instead of waited for.
TEST_F(LogTest, RemovingAListenerDoesNotWaitForAWorkerInsideAnother) {
    std::latch inside(1);
    std::latch release(1);
    const int held = Log::AddListener([&](LogLevel, const std::string& text) {
        if (text != "from a worker") return;
        inside.count_down();
        release.wait();
    });
    std::atomic<int> heardByRemoved{0};
    const int removed = Log::AddListener([&](LogLevel, const std::string&) { ++heardByRemoved; });
    std::thread writer([] { Log::Info("from a worker"); });
    inside.wait();
    Log::RemoveListener(removed);  // hung here while the worker was inside the first listener
    release.count_down();
    writer.join();
    EXPECT_EQ(heardByRemoved.load(), 0);
    Log::RemoveListener(held);
}

TEST_F(LogTest, AListenerMayRemoveItselfAndHearsNothingAfter) {
    int calls = 0;
    int id = 0;
    // The id is captured by reference because AddListener returns it only after the closure is
    // made.
    id = Log::AddListener([&](LogLevel, const std::string&) {
        ++calls;
        Log::RemoveListener(id);
    });
    Log::Info("first");
    Log::Info("second");
    EXPECT_EQ(calls, 1);
}

}  // namespace
