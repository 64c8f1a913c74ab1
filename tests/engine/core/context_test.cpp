/*
 * Checks the order in which Context::Reset takes the engine's state apart. Journal, Recorder and
 * Witness each append to gSeen as they go, and the test compares the whole sequence. It then
 * confirms that objects, preferences, time and services are gone.
 */
#include "engine/core/context.h"

#include <string>
#include <vector>

#include "tests/support/engine_fixture.h"

using namespace Engine;

namespace {

// Lives outside the context, so it survives the reset that destroys the services.
std::vector<std::string> gSeen;

// Two services, the second asking for the first while it is made.
struct Journal {
    std::vector<std::string> lines;
    ~Journal() { gSeen.push_back("journal gone"); }
};
struct Recorder {
    // Asking for Journal here completes it before Recorder, so Journal is the older and must go
    // last.
    Recorder() { Context::Get<Journal>().lines.push_back("recorder made"); }
    ~Recorder() {
        gSeen.push_back("recorder gone, journal has " + std::to_string(Context::Get<Journal>().lines.size()));
    }
};

class Witness : public Behaviour {
public:
    void OnDestroy() override {
        Context::Get<Journal>().lines.push_back("witness");
        gSeen.push_back("witness destroyed, recorder still there: " +
                        std::string(Context::Find<Recorder>() ? "yes" : "no"));
    }
};

class ContextTest : public TestSupport::EngineTest {};

TEST_F(ContextTest, TeardownRunsSceneHooksFirstThenNewestStateFirst) {
    gSeen.clear();
    GameObject::Create("Witness")->AddComponent<Witness>();  // the world is older than the recorder
    Context::Get<Recorder>();
    PlayerPrefs::SetInt("score", 3);
    Clock::SetNextDelta(2);
    Frame::Tick();

    Context::Reset();
    // The count of 2 is "recorder made" plus "witness", so the scene hook ran before Recorder's
    // destructor.
    EXPECT_EQ(gSeen, (std::vector<std::string>{"witness destroyed, recorder still there: yes",
                                               "recorder gone, journal has 2", "journal gone"}));
    // A fresh context: no objects, no values, time zero.
    EXPECT_EQ(World::Get().Find("Witness"), nullptr);
    EXPECT_FALSE(PlayerPrefs::HasKey("score"));
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(Time::time(), 0.0f);
    EXPECT_EQ(Context::Find<Recorder>(), nullptr);
}

}  // namespace
