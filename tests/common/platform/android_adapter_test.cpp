/*
 * Checks that AndroidAdapter starts the Java payment bridge on Android and leaves it alone on
 * desktop, that it reports what is missing without logging the key, and that it accepts host
 * messages by name. A fake bridge stands for the Java side and records lookups and calls as text,
 * which the tests compare after running a few frames.
 */
#include <gtest/gtest.h>

#include "common/platform/android_adapter.h"
#include "engine/platform/java_bridge_fake.h"
#include "tests/support/engine_fixture.h"

using namespace Common::Platform;
using Engine::FakeJavaBridge;

namespace {

constexpr const char* kBridge = "net.quorvik.pay.PayBridge";
constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

class AndroidAdapterTest : public TestSupport::EngineTest {
protected:
    void TearDown() override {
        // The platform setting outlives a test, so it is put back for the ones that follow.
        Engine::Application::SetPlatform(Engine::RuntimePlatform::LinuxPlayer);
        EngineTest::TearDown();
    }
    AndroidAdapter* Make(const std::string& key = kKey) {
        // The scope holds back the adapter's waking until the function ends, so the bridge class
        // and key are already set when it looks at them.
        Engine::BuildScope scope;
        auto* adapter = Engine::GameObject::Create("AndroidAdapter")->AddComponent<AndroidAdapter>();
        adapter->SetPaymentSettings(kBridge, key);
        return adapter;
    }
    void KeyNeverLogged() {
        for (const auto& e : mLog.entries()) EXPECT_EQ(e.text.find(kKey), std::string::npos) << e.text;
    }
};

TEST_F(AndroidAdapterTest, DesktopDoesNothing) {
    FakeJavaBridge fake;
    fake.Answer(kBridge, "init", std::nullopt);
    Engine::ScopedJavaBridge scope(&fake);
    auto* adapter = Make();
    RunFrames(1);
    EXPECT_EQ(adapter->requestCode, 0);
    EXPECT_FALSE(adapter->PayBridgeClass);
    // Not even the class lookup may happen on desktop, although the fake is ready to answer init.
    EXPECT_TRUE(fake.calls().empty());
}

TEST_F(AndroidAdapterTest, AndroidStartsThePaymentBridgeOnceWithTheKey) {
    FakeJavaBridge fake;
    fake.Answer(kBridge, "init", std::nullopt);
    Engine::ScopedJavaBridge scope(&fake);
    Engine::Application::SetPlatform(Engine::RuntimePlatform::Android);
    auto* adapter = Make();
    // Three frames, yet the list below holds one lookup and one call, so init is not repeated per
    // frame.
    RunFrames(3);
    EXPECT_EQ(adapter->requestCode, 100);
    EXPECT_TRUE(adapter->PayBridgeClass);
    EXPECT_EQ(fake.calls(), (std::vector<std::string>{std::string("class ") + kBridge,
                                                      std::string("call ") + kBridge + ".init(\"" + kKey + "\")"}));
    EXPECT_EQ(AndroidAdapter::GetInstance(), adapter);
    KeyNeverLogged();
}

TEST_F(AndroidAdapterTest, MissingPiecesAreReportedWithoutTheKey) {
    struct Case {
        const char* name;
        bool bridge;
        bool bridgeClass;
        const char* key;
        bool initThrows;
        const char* error;
    };
    for (const Case& c :
         {Case{"no host", false, true, kKey, false, "payment bridge: no Java host"},
          Case{"no class", true, false, kKey, false, "payment bridge class not found: net.quorvik.pay.PayBridge"},
          Case{"no key", true, true, "", false, "payment key is not set"},
          Case{"init throws", true, true, kKey, true, "payment bridge init failed: java.lang.RuntimeException"}}) {
        Engine::World::Get().Reset();
        mLog.Clear();
        FakeJavaBridge fake;
        // The fake knows the class through its init entry; with neither an answer nor an exception
        // set, the lookup fails, as the "no class" case needs.
        if (c.bridgeClass) {
            if (c.initThrows)
                fake.Throw(kBridge, "init", "java.lang.RuntimeException: bad key");
            else
                fake.Answer(kBridge, "init", std::nullopt);
        }
        Engine::ScopedJavaBridge scope(c.bridge ? &fake : nullptr);
        Engine::Application::SetPlatform(Engine::RuntimePlatform::Android);
        Make(c.key);
        RunFrames(1);
        EXPECT_TRUE(mLog.Contains(c.error)) << c.name;
        // With an empty key a class lookup is still allowed, but init must not be called.
        if (std::string(c.key).empty()) {
            for (const auto& call : fake.calls()) EXPECT_EQ(call.find(".init("), std::string::npos) << c.name;
        }
        KeyNeverLogged();
    }
}

TEST_F(AndroidAdapterTest, HostMessagesReachTheCallbacksByName) {
    auto* adapter = Make();
    // Works without a Java bridge or the Android platform. Names are matched as spelled here,
    // "UnKnown" included, and one outside the four gives false.
    for (const char* name : {"Success", "Fail", "OrderId", "UnKnown"}) EXPECT_TRUE(adapter->ReceiveMessage(name, "{}"));
    EXPECT_FALSE(adapter->ReceiveMessage("Refund", "{}"));
}

}  // namespace
