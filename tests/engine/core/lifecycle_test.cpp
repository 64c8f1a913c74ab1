/*
 * Checks when the engine calls behaviour hooks, and what becomes of handles, routines and delayed
 * calls when their objects go away. Recorder behaviours append each hook to the shared gEvents
 * list, and a table of small scenes compares that list with the expected order after a few frames.
 * The remaining tests drive the scene by hand, stepping time with RunFrames and then looking at
 * handles, logs, counters or the scheduler. A frame here lasts about 1/60 s, which the frame
 * counts rely on.
 */
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/support/engine_fixture.h"

using namespace Engine;

namespace {

// Global so that events outlive the behaviours that wrote them, OnDestroy included. SetUp empties
// it for each test.
std::vector<std::string> gEvents;

// Records every lifecycle call as "<object>.<hook>"; an optional action runs inside Update.
class Recorder : public Behaviour {
public:
    std::function<void(Recorder&)> onUpdate;
    int updates = 0;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        ++updates;
        // Noted before the action runs, so whatever the action causes, such as another object's
        // OnDisable, comes after this Update in the list.
        Note("Update");
        if (onUpdate) {
            // The local copy keeps the callable alive while it runs, even if the action assigns a
            // new onUpdate.
            auto action = std::move(onUpdate);  // once
            action(*this);
        }
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    // Uses the name at the time of the call, so a rename before Awake shows up in the events.
    void Note(const char* hook) { gEvents.push_back(gameObject()->name() + "." + hook); }
};

// On an active object, outside a build scope, Awake and OnEnable have already run when this
// returns; Start waits for a frame.
Recorder* Spawn(const std::string& name, GameObject* parent = nullptr) {
    return GameObject::Create(name, parent)->AddComponent<Recorder>();
}

class Lifecycle : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        gEvents.clear();
    }
};

struct LifecycleCase {
    const char* name;
    // A function rather than a ready scene, because the parameters are built before the fixture
    // has set up a world to put objects in.
    std::function<void()> arrange;  // builds the scene before frame 1
    int frames;
    std::vector<std::string> expected;
};

class LifecycleOrder : public Lifecycle, public ::testing::WithParamInterface<LifecycleCase> {};

TEST_P(LifecycleOrder, CallsHooksInOrder) {
    GetParam().arrange();
    RunFrames(GetParam().frames);
    EXPECT_EQ(gEvents, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LifecycleOrder,
    ::testing::Values(
        LifecycleCase{"plain", [] { Spawn("a"); }, 2, {"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.Update"}},
        LifecycleCase{"created_during_update_starts_next_frame",
                      [] { Spawn("a")->onUpdate = [](Recorder&) { Spawn("b"); }; },
                      2,
                      {"a.Awake", "a.OnEnable", "a.Start", "a.Update", "b.Awake", "b.OnEnable", "b.Start", "a.Update",
                       "b.Update"}},
        LifecycleCase{"disabled_by_another_during_update",
                      [] {
                          auto* a = Spawn("a");
                          auto* b = Spawn("b");
                          // Disabling takes effect at once: b comes after a in the frame, so it
                          // loses its Update in this very frame.
                          a->onUpdate = [b](Recorder&) { b->gameObject()->SetActive(false); };
                      },
                      2,
                      {"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "a.Start", "b.Start", "a.Update",
                       "b.OnDisable", "a.Update"}},
        LifecycleCase{"destroyed_by_another_during_update_still_updates_that_frame",
                      [] {
                          auto* a = Spawn("a");
                          auto* b = Spawn("b");
                          // Unlike disabling, Destroy waits for the end of the frame, so b still
                          // gets its Update before OnDisable and OnDestroy.
                          a->onUpdate = [b](Recorder&) { Destroy(b->gameObject()); };
                      },
                      2,
                      {"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "a.Start", "b.Start", "a.Update", "b.Update",
                       "b.OnDisable", "b.OnDestroy", "a.Update"}},
        LifecycleCase{"destroys_itself",
                      [] { Spawn("a")->onUpdate = [](Recorder& self) { Destroy(self.gameObject()); }; },
                      3,
                      {"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.OnDisable", "a.OnDestroy"}},
        LifecycleCase{"inactive_parent_defers_awake_until_activation",
                      [] {
                          auto* parent = GameObject::Create("p");
                          // Has to come before the child is spawned, or the child would awake
                          // immediately.
                          parent->SetActive(false);
                          Spawn("child", parent);
                          Spawn("a")->onUpdate = [parent](Recorder&) { parent->SetActive(true); };
                      },
                      2,
                      {"a.Awake", "a.OnEnable", "a.Start", "a.Update", "child.Awake", "child.OnEnable",
                       // frame 2 updates in creation order, and the child was made first
                       "child.Start", "child.Update", "a.Update"}},
        LifecycleCase{"disabled_behaviour_awakes_but_never_starts",
                      [] { Spawn("a")->SetEnabled(false); },
                      2,
                      {"a.Awake", "a.OnEnable", "a.OnDisable"}},
        LifecycleCase{"destroying_parent_takes_children",
                      [] {
                          auto* a = Spawn("a");
                          Spawn("c", a->gameObject());
                          // The child still updates in this frame. Then both objects are disabled
                          // before either is destroyed, the parent first each time.
                          a->onUpdate = [](Recorder& self) { Destroy(self.gameObject()); };
                      },
                      2,
                      {"a.Awake", "a.OnEnable", "c.Awake", "c.OnEnable", "a.Start", "c.Start", "a.Update", "c.Update",
                       "a.OnDisable", "c.OnDisable", "a.OnDestroy", "c.OnDestroy"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Lifecycle, BuildScopeDefersAwakeSoBuildersCanWireFields) {
    // Until EndBuild, added components get no Awake, so the rename below is already visible when
    // the hook runs.
    World::Get().BeginBuild();
    auto* a = Spawn("a");
    a->gameObject()->SetName("wired");
    EXPECT_TRUE(gEvents.empty());
    World::Get().EndBuild();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"wired.Awake", "wired.OnEnable"}));
}

TEST_F(Lifecycle, HandleToDestroyedObjectReadsAsNone) {
    auto* a = Spawn("a");
    Handle<Recorder> component = a;
    Handle<GameObject> object = a->gameObject();
    Destroy(a->gameObject());
    EXPECT_TRUE(component) << "a pending destroy leaves the object usable for the rest of the frame";
    // One frame carries out the pending destroy, after which both handles read as empty.
    RunFrames(1);
    EXPECT_FALSE(component);
    EXPECT_FALSE(object);
    EXPECT_EQ(component.get(), nullptr);
    EXPECT_EQ(World::Get().Find("a"), nullptr);

    // Objects made after it (in its memory and its table slot, very likely) are not it.
    auto* b = Spawn("b");
    // Converting to a handle of the base type keeps following the same object, so it empties too
    // when b is destroyed.
    Handle<Component> widened = Handle<Recorder>(b);
    EXPECT_FALSE(component);
    EXPECT_FALSE(object);
    EXPECT_EQ(widened.get(), b);
    // Takes effect without a frame, unlike Destroy above.
    DestroyImmediate(b->gameObject());
    EXPECT_FALSE(widened);
}

// An implicit conversion would let a raw pointer slip out of a handle unnoticed and outlive the
// object.
static_assert(!std::is_convertible_v<Handle<Recorder>, Recorder*>, "a raw pointer is taken with get()");

TEST_F(Lifecycle, ReachingThroughADeadHandleStopsWithItsReason) {
    auto* a = Spawn("a");
    Handle<Recorder> component = a;
    EXPECT_EQ(&*component, a);
    EXPECT_EQ(component->updates, 0);
    EXPECT_TRUE(component == a);
    DestroyImmediate(a->gameObject());
    EXPECT_TRUE(component == nullptr);
    EXPECT_DEATH((void)*component, "handle dereferenced, but the object it refers to has been destroyed");
    EXPECT_DEATH((void)component->updates, "has been destroyed");
    // A handle that was empty from the start gives a different reason from one whose object has
    // died.
    EXPECT_DEATH((void)*Handle<Recorder>(), "it refers to no object");
}

TEST_F(Lifecycle, DestroyedComponentLeavesItsObject) {
    auto* a = Spawn("a");
    // Passing the component instead of its object removes just the component.
    Destroy(a);
    RunFrames(1);
    ASSERT_NE(World::Get().Find("a"), nullptr);
    EXPECT_EQ(World::Get().Find("a")->GetComponent<Recorder>(), nullptr);
}

// A routine whose behaviour dies mid-wait must never resume into freed memory (asan build).
class Waiter : public Behaviour {
public:
    // Must be set before the routine starts, since Run writes through it before its first wait,
    // and the vector must outlive the routine.
    std::vector<std::string>* log = nullptr;
    Routine Run() {
        log->push_back("before");
        // The code after the wait reads `log` through this behaviour, so resuming once the
        // behaviour is freed would touch dead memory.
        co_await WaitForSeconds(1.0f);
        log->push_back("after");
    }
};

TEST_F(Lifecycle, RoutineStopsWhenItsBehaviourIsDestroyedMidWait) {
    std::vector<std::string> log;
    auto* waiter = GameObject::Create("w")->AddComponent<Waiter>();
    waiter->log = &log;
    waiter->StartCoroutine(waiter->Run());
    EXPECT_EQ(log, std::vector<std::string>{"before"}) << "runs at once up to its first wait";
    // About 0.17 s, well inside the one-second wait; the 120 frames after the destroy run well
    // past its end.
    RunFrames(10);
    Destroy(waiter->gameObject());
    RunFrames(120);
    EXPECT_EQ(log, std::vector<std::string>{"before"});
}

TEST_F(Lifecycle, RoutineResumesAfterGameTimeAndPausesWithTimeScale) {
    std::vector<std::string> log;
    auto* waiter = GameObject::Create("w")->AddComponent<Waiter>();
    waiter->log = &log;
    waiter->StartCoroutine(waiter->Run());
    Time::SetTimeScale(0);
    RunFrames(120);
    EXPECT_EQ(log.size(), 1u) << "a stopped clock holds game-time waits";
    Time::SetTimeScale(1);
    // 59 frames are about 0.98 s, just short of the wait. Three more make 62, about 1.03 s, and
    // the routine resumes.
    RunFrames(59);
    EXPECT_EQ(log.size(), 1u);
    RunFrames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"before", "after"}));
}

// What an idle window may sleep for: the soonest wait in real seconds, whatever the kind of wait.
class Sleeper : public Behaviour {
public:
    // Makes the wait when Run reaches it, so one behaviour can serve each kind of wait that
    // converts to WaitUntil.
    std::function<WaitUntil()> wait;
    Routine Run() { co_await wait(); }
};

TEST_F(Lifecycle, SchedulerTellsWhenItsSoonestWaitIsDue) {
    const double never = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Scheduler::Get().SecondsUntilDue(), never) << "nothing waits";
    EXPECT_FALSE(Scheduler::Get().waitsOnACondition());
    // Waits started here stay pending, so each later check asks for the soonest of those gathered
    // so far.
    auto start = [&](std::function<WaitUntil()> wait) {
        auto* s = GameObject::Create("s")->AddComponent<Sleeper>();
        s->wait = std::move(wait);
        s->StartCoroutine(s->Run());
    };
    start([] { return WaitWhile([] { return true; }); });
    EXPECT_EQ(Scheduler::Get().SecondsUntilDue(), never) << "a condition has no known time";
    EXPECT_TRUE(Scheduler::Get().waitsOnACondition()) << "only looking again tells";
    start([] { return WaitForSeconds(2); });
    EXPECT_NEAR(Scheduler::Get().SecondsUntilDue(), 2, 1e-6);
    Time::SetTimeScale(0.5f);
    // Two game seconds at half speed take 2 / 0.5 = 4 real seconds.
    EXPECT_NEAR(Scheduler::Get().SecondsUntilDue(), 4, 1e-6) << "game time runs at half speed";
    Time::SetTimeScale(0);
    EXPECT_EQ(Scheduler::Get().SecondsUntilDue(), never) << "game time stands still";
    start([] { return WaitForSecondsRealtime(3); });
    // The two-second game wait is still pending but frozen, so the real-time wait is the soonest.
    EXPECT_NEAR(Scheduler::Get().SecondsUntilDue(), 3, 1e-6) << "real time goes on";
    Time::SetTimeScale(1);
    auto* a = Spawn("a");
    a->RegisterMethod("Tick", [] {});
    a->Invoke("Tick", 0.5f);
    // Delayed calls count as waits too: the soonest of 2, 3 and 0.5 is 0.5.
    EXPECT_NEAR(Scheduler::Get().SecondsUntilDue(), 0.5, 1e-6);
    // Six frames are about 0.1 s, which leaves 0.4 of the 0.5.
    RunFrames(6);
    EXPECT_NEAR(Scheduler::Get().SecondsUntilDue(), 0.4, 1e-6) << "the wait shortens as time passes";
    start([] { return NextFrame(); });
    EXPECT_EQ(Scheduler::Get().SecondsUntilDue(), 0);
}

TEST_F(Lifecycle, InvokeByNameRepeatsUntilCancelledAndStopsWithItsObject) {
    auto* a = Spawn("a");
    int calls = 0;
    a->RegisterMethod("Tick", [&] { ++calls; });
    EXPECT_FALSE(a->Invoke("Missing", 0.1f)) << "only registered names can be invoked";
    // First call after 0.5 s, then one every 0.25 s: 0.5, 0.75, 1.0 and so on.
    a->InvokeRepeating("Tick", 0.5f, 0.25f);
    RunFrames(32);  // just past 0.5 s
    EXPECT_EQ(calls, 1);
    RunFrames(30);  // just past 1.0 s: 0.75 and 1.0
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(a->IsInvoking("Tick"));
    a->CancelInvoke("Tick");
    // Another second, in which a repeat still running would have added about four calls.
    RunFrames(60);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(a->IsInvoking("Tick"));

    // Cancelling dropped the pending calls but not the registered name, so it can be invoked
    // again.
    a->InvokeRepeating("Tick", 0.1f, 0.1f);
    // The object goes at the end of the next frame, long before the first call is due at 0.1 s, so
    // the count stays at 3.
    Destroy(a->gameObject());
    RunFrames(60);
    EXPECT_EQ(calls, 3) << "delayed calls die with their behaviour";
}

}  // namespace
