#pragma once
// A server channel against a real loopback HTTP server, on a fresh data folder.
#include <atomic>
#include <chrono>
#include <thread>

#include "common/net/http_network.h"
#include "common/net/net_controller.h"
#include "common/storage/encrypted_data.h"
#include "tests/engine/web/loopback_server.h"
#include "tests/support/engine_fixture.h"

namespace NetTest {

using namespace Common::Net;
using TestSupport::LoopbackServer;
using TestSupport::PumpFramesUntil;

class ChannelTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::SystemInfo::SetDeviceUniqueIdentifier("device-42");
        Engine::SystemInfo::SetDeviceModel("Pixel 7");
        Engine::WebRequest::SetDefaultTimeout(5);
    }
    void TearDown() override {
        mRelease = true;
        Engine::WebRequest::AbortAll();
        EngineTest::TearDown();
    }

    // Builds the channel as the start scene does: fields first, then it wakes.
    template <class T = NetController>
    T* MakeChannel(const std::string& url) {
        Engine::BuildScope scope;
        auto* go = Engine::GameObject::Create("NetWork");
        auto* channel = go->AddComponent<T>();
        channel->URL = url;
        return channel;
    }

    // The game stops (nothing of the running process survives) and starts again on the same folder.
    void Relaunch() {
        Engine::WebRequest::AbortAll();
        Engine::World::Get().Reset();
        Engine::PlayerPrefs::Reload();
    }

    // An answer that comes only when the test lets it (or when the test ends).
    void AnswerWhenReleased(const std::string& path) {
        mServer.Post(path, [this](const httplib::Request&, httplib::Response& res) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!mRelease && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            res.set_content("late", "text/plain");
        });
    }

    // Posts on the given path answer with `status` and echo the body.
    void Answer(const std::string& path, int status = 200) {
        mServer.Post(path, [status](const httplib::Request& req, httplib::Response& res) {
            res.status = status;
            res.set_content("answer to " + req.body, "text/plain");
        });
    }

    static std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

    // What the "NET_WORK" file holds, read as a fresh process would.
    std::map<std::string, std::string> StoredMessages() {
        Common::Base::EncryptedData store("NET_WORK", false);
        store.Init();
        return store.ToDecodedDict();
    }

    std::vector<std::string> Bodies() const {
        std::vector<std::string> out;
        for (auto& s : mServer.seen()) out.push_back(s.body);
        return out;
    }

    bool WaitForRequests(size_t n) {
        return PumpFramesUntil([&] { return mServer.seen().size() >= n; });
    }

    int ClosedPort() {
        LoopbackServer gone;
        return gone.port();
    }

    std::atomic<bool> mRelease{false};  // before the server: its handlers read it until it stops
    LoopbackServer mServer;
};

}  // namespace NetTest
