/*
 * Plays both sides of a kill test: the parent starts its own binary again with a child flag, and
 * the child sets up the engine on the given data folder and works until it is killed. Lines on
 * stdout tell the parent how far the child has come. Wrong arguments or an unknown mode end the
 * child with code 2.
 */
#include "tests/common/net/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "common/net/net_controller.h"
#include "engine/core/engine.h"
#include "engine/core/world.h"

namespace NetTest {

namespace {

std::vector<std::string> ChildArguments(const std::vector<std::string>& args) {
    std::vector<std::string> all{"--child"};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

void SetUpGameProcess(const char* dataDir) {
    Engine::Log::SetEcho(false);
    Engine::Clock::UseSteppedTime();
    Engine::Application::SetPersistentDataPath(dataDir);
    Engine::PlayerPrefs::SetFile({});
    Engine::PlayerPrefs::Reload();
    Engine::SystemInfo::SetDeviceUniqueIdentifier("device-42");
}

Common::Net::HttpNetwork* MakeChannel(const std::string& url) {
    Engine::BuildScope scope;
    auto* channel = Engine::GameObject::Create("NetWork")->AddComponent<Common::Net::NetController>();
    channel->URL = url;
    return channel;
}

}  // namespace

// The mode is argv[0] and the data folder argv[1], so the caller must already have dropped the
// program name and the child flag.
int RunChild(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string mode = argv[0];
    SetUpGameProcess(argv[1]);
    if (mode == "post-cached" && argc >= 3) {
        auto* channel = MakeChannel(argv[2]);
        const auto post = [&](const std::string& body, Common::Net::Priority priority) {
            channel->PostMessage(std::vector<uint8_t>(body.begin(), body.end()), nullptr, true, {}, priority);
        };
        // On a fresh folder the LOW message takes id 1 and the HIGH one id 2; the crash test looks
        // for exactly these after the restart.
        post("purchase-7", Common::Net::Priority::LOW);
        post("login-bonus", Common::Net::Priority::HIGH);
        std::printf("posted\n");
        // Output to a pipe is buffered, and SIGKILL discards the buffer. Without the flush the
        // parent would wait for a line that never comes.
        std::fflush(stdout);
        for (;;) {
            Engine::Frame::Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (mode == "post-cached-with-stale-token" && argc >= 3) {
        // Stored before the channel is made, so that its first send already carries the refused
        // token.
        Engine::PlayerPrefs::SetString(Common::Net::StoredCredentials::kToken, "stale");
        auto* channel = MakeChannel(argv[2]);
        const std::string body = "gift-3";
        channel->PostMessage(std::vector<uint8_t>(body.begin(), body.end()), nullptr, true, {},
                             Common::Net::Priority::HIGH);
        std::printf("posted\n");
        std::fflush(stdout);
        for (;;) {
            Engine::Frame::Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (mode == "count-ids") {
        auto* channel = MakeChannel("");
        for (;;) {
            const uint64_t id = channel->GetNextMsgID();
            std::printf("%llu\n", static_cast<unsigned long long>(id));
            // Flushing each id limits the loss to one: a kill between storing and printing leaves
            // the store one ahead of the last printed line.
            std::fflush(stdout);
        }
    }
    return 2;
}

ChildProcess::ChildProcess(const std::vector<std::string>& args)
    : TestSupport::ChildProcess("/proc/self/exe", ChildArguments(args)) {}

}  // namespace NetTest
