/*
 * Checks that a listener hears nothing once its removal has returned, both while another thread
 * keeps logging and when the listener removes itself during its own call.
 */
#include "engine/core/log.h"

#include <atomic>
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
