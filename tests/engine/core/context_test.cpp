/*
 * Checks the life of per-context states: made in registration order, or earlier when another
 * state's constructor asks, and freed in reverse once the scene is gone. The test states write to
 * Journal while they are built, and to the global gSeen while they are freed. Context::Reset ends
 * one context, and the next use finds a fresh one, so each test compares what the old context left
 * behind with what the new one holds.
 */
#include "engine/core/context.h"

#include <memory>
#include <string>
#include <vector>

#include "tests/support/engine_fixture.h"

using namespace Engine;

namespace {

// Lives outside the context, so it survives Context::Reset and can still be read after Journal
// itself has been freed.
std::vector<std::string> gSeen;

// Registered in this order: Journal, Recorder, Early (whose constructor needs Late), Late.
struct Journal {
    std::vector<std::string> lines;
    ~Journal() { gSeen.push_back("journal gone"); }
};
ATELIER_CONTEXT_STATE(Journal, Tests);
struct Recorder {
    Recorder() { Context::Get<Journal>().lines.push_back("recorder made"); }
    ~Recorder() {
        // Reads another state from a destructor, which works because Journal was finished before
        // Recorder and is therefore freed after it.
        gSeen.push_back("recorder gone, journal has " + std::to_string(Context::Get<Journal>().lines.size()));
    }
};
ATELIER_CONTEXT_STATE(Recorder, Tests);
// Early's constructor asks for Late, so its body has to wait until Late is complete and registered
// further down.
struct Late;
struct Early {
    Early();
    ~Early() { gSeen.push_back("early gone"); }
};
ATELIER_CONTEXT_STATE(Early, Tests);
struct Late {
    Late() { Context::Get<Journal>().lines.push_back("late made"); }
    ~Late() { gSeen.push_back("late gone"); }
};
ATELIER_CONTEXT_STATE(Late, Tests);
Early::Early() {
    (void)Context::Get<Late>();
    Context::Get<Journal>().lines.push_back("early made");
}

struct NeverRegistered {};

class Witness : public Behaviour {
public:
    void OnDestroy() override {
        // Adds the fourth journal line during shutdown: three from the constructors plus this one
        // give the "journal has 4" that Recorder reports.
        Context::Get<Journal>().lines.push_back("witness");
        gSeen.push_back("witness destroyed, recorder still there: " +
                        std::string(Context::Find<Recorder>() ? "yes" : "no"));
    }
};

class ContextTest : public TestSupport::EngineTest {};

TEST_F(ContextTest, StatesAreMadeInTheirOrderBeforeAnyUseAndFreedInReverseAfterTheScene) {
    // Made when the context was: nothing here asked for them yet.
    EXPECT_EQ(Context::Get<Journal>().lines, (std::vector<std::string>{"recorder made", "late made", "early made"}))
        << "a state needed ahead of its turn is made then";
    // Drops what earlier teardowns may have recorded, so the list below holds this reset alone.
    gSeen.clear();
    GameObject::Create("Witness")->AddComponent<Witness>();
    // Gives the old context a value, some time and a frame, so the checks after the reset can tell
    // a fresh context from a kept one.
    PlayerPrefs::SetInt("score", 3);
    Clock::SetNextDelta(2);
    Frame::Tick();

    Context::Reset();
    EXPECT_EQ(gSeen, (std::vector<std::string>{"witness destroyed, recorder still there: yes", "early gone",
                                               "late gone", "recorder gone, journal has 4", "journal gone"}));
    // A fresh context: no objects, no values, time zero.
    EXPECT_EQ(World::Get().Find("Witness"), nullptr);
    EXPECT_FALSE(PlayerPrefs::HasKey("score"));
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(Time::time(), 0.0f);
    // Three constructor lines again: the "witness" line went away with the old Journal.
    EXPECT_EQ(Context::Get<Journal>().lines.size(), 3u);
}

TEST_F(ContextTest, AStateThatWasNeverRegisteredStopsTheProgramWithItsName) {
    EXPECT_DEATH((void)Context::Get<NeverRegistered>(), "never registered.*NeverRegistered");
}

struct Loose : Object {};  // an object the world does not own

TEST_F(ContextTest, SceneObjectsStillAliveAtShutdownAreReported) {
#ifdef NDEBUG
    GTEST_SKIP() << "the report is for developer builds";
#endif
    // The test owns this object, so the reset cannot free it and has to count it as the one still
    // alive.
    auto loose = std::make_unique<Loose>();
    Context::Reset();
    EXPECT_TRUE(mLog.Contains("shut down with 1 scene objects still alive")) << "developer builds report leaks";
    loose.reset();
    // The first report would still be in the log and would fail the last check.
    mLog.Clear();
    Context::Reset();
    EXPECT_FALSE(mLog.Contains("still alive"));
}

}  // namespace
