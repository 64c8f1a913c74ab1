#pragma once
// Shared pieces of the version and configuration tests: a fresh world with the development server on
// loopback, and frames run until something a user would see has happened.
#include <chrono>
#include <functional>
#include <thread>

#include "common/base/messenger.h"
#include "server/dev_server.h"
#include "tests/support/engine_fixture.h"

namespace ProjectTest {

class ServerWorldTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Common::Event::Messenger::Cleanup();
        ASSERT_TRUE(mServer.Start());
    }
    void TearDown() override {
        EngineTest::TearDown();
        Common::Event::Messenger::Cleanup();
    }

    // Runs frames until `done` holds or `seconds` of real time have passed; true when it held.
    bool RunUntil(const std::function<bool()>& done, double seconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Engine::Frame::Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Runs frames for a while of real time (to show that something does not happen).
    void RunFor(double seconds) {
        RunUntil([] { return false; }, seconds);
    }

    Server::DevServer mServer;
};

}  // namespace ProjectTest
