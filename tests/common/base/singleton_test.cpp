/*
 * Covers the life of three kinds of singleton: plain ones created on first request, MonoSingleton
 * components that outlive scene changes, and MonoSceneSingleton components that end with their
 * scene. SingletonManager keeps a list of registered objects, and its teardown walks that list
 * calling the uninit hooks. The test classes record their hooks in gHooks, which the fixture
 * clears before each test, so order and number of calls can be compared. The last tests cover the
 * shutdown report and the main-thread checks.
 */
#include "common/base/singleton.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <thread>
#include <vector>

#include "common/base/messenger.h"
#include "tests/support/engine_fixture.h"

using namespace Common::Base;

namespace {

std::vector<std::string> gHooks;

// Entries of objects still alive (a dead scene object's address may be reused by a new one).
size_t RegisteredTimes(const void* object) {
    // The comparison yields a bool that adds 0 or 1. Skipping entries that are gone matters
    // because a new object may sit at a dead one's address.
    size_t n = 0;
    for (const auto& e : SingletonManager::singletons()) n += e.object == object && !e.gone();
    return n;
}

size_t RegistryIndex(const void* object) {
    const auto& list = SingletonManager::singletons();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].object == object) return i;
    // An absent object gets the list's size, an index past every real entry, so an unregistered
    // Inner would fail the order check below.
    return list.size();
}

class Inner : public Singleton<Inner> {
public:
    void OnInitSingleton() override { gHooks.push_back("Inner.init"); }
    void OnUninitSingleton() override { gHooks.push_back("Inner.uninit"); }
};

class Outer : public Singleton<Outer> {
public:
    Outer* seenInside = nullptr;
    // Asks for its own instance while still being initialised, so the instance has to be reachable
    // before the hook runs; otherwise this call would create another Outer and recurse.
    void OnInitSingleton() override {
        gHooks.push_back("Outer.init");
        seenInside = GetInstance();  // the instance being initialised, not a second one
        Inner::GetInstance();
    }
    void OnUninitSingleton() override { gHooks.push_back("Outer.uninit"); }
};

class SingletonTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        gHooks.clear();
    }
};

// Registration happens after the init hook returns. Outer's hook starts first but creates Inner on
// the way, so Inner finishes and registers while Outer is still waiting: the hooks read Outer,
// Inner and the registry reads Inner, Outer.
TEST_F(SingletonTest, PlainSingletonIsCreatedOnceAndRegisteredAfterItsHook) {
    Outer* outer = Outer::GetInstance();
    EXPECT_EQ(Outer::GetInstance(), outer);
    EXPECT_EQ(outer->seenInside, outer);
    EXPECT_EQ(gHooks, (std::vector<std::string>{"Outer.init", "Inner.init"}));
    EXPECT_EQ(RegisteredTimes(outer), 1u);
    // Inner was asked for inside Outer's hook, so it is registered first.
    EXPECT_LT(RegistryIndex(Inner::GetInstance()), RegistryIndex(outer));
}

// Stands for a registered object without an uninit hook, which teardown reports by type name
// instead of calling.
struct NoHook {
    int payload = 0;
};

TEST_F(SingletonTest, TeardownCallsHooksInOrderAndKeepsTheList) {
    Outer::GetInstance();
    NoHook stray;
    SingletonManager::AddSingleton(&stray);
    const size_t before = SingletonManager::singletons().size();
    // Drops the init entries so that only teardown is compared. Each of the two passes adds
    // Inner.uninit and Outer.uninit and one error for stray, giving four hooks and two errors; the
    // list keeps its length because teardown removes nothing.
    gHooks.clear();
    SingletonManager::DestroySingletons();
    SingletonManager::DestroySingletons();
    EXPECT_EQ(gHooks, (std::vector<std::string>{"Inner.uninit", "Outer.uninit", "Inner.uninit", "Outer.uninit"}));
    EXPECT_EQ(SingletonManager::singletons().size(), before);
    EXPECT_EQ(Outer::GetInstance()->seenInside, Outer::GetInstance());  // slots are not cleared
    const auto errors = mLog.errors();
    ASSERT_EQ(errors.size(), 2u);
    for (const auto& line : errors) {
        EXPECT_EQ(line.rfind("[singleton][", 0), 0u);
        EXPECT_NE(line.find("]:Singleton (anonymous namespace)::NoHook has no method OnUninitSingleton"),
                  std::string::npos)
            << line;
    }
}

// Counts the awake hook, which runs for the component that becomes the instance but not for a
// duplicate.
class Service : public MonoSingleton<Service> {
public:
    int awakes = 0;

protected:
    void OnSingletonAwake() override { ++awakes; }
};

TEST_F(SingletonTest, FirstSceneSurvivingSingletonWinsAndTheDuplicateStaysInert) {
    // Unlike a plain singleton, GetInstance does not create one here: it stays null until a
    // component is added to a scene object.
    EXPECT_EQ(Service::GetInstance(), nullptr);
    EXPECT_FALSE(Service::IsEnable());
    auto* first = Engine::GameObject::Create("first")->AddComponent<Service>();
    // No frame has run yet, so the component becomes the instance during AddComponent itself.
    EXPECT_EQ(Service::GetInstance(), first);
    EXPECT_TRUE(Service::IsEnable());
    EXPECT_TRUE(first->gameObject()->survivesSceneChange());
    EXPECT_EQ(first->awakes, 1);
    EXPECT_EQ(RegisteredTimes(first), 1u);

    mLog.Clear();
    auto* second = Engine::GameObject::Create("second")->AddComponent<Service>();
    EXPECT_EQ(Service::GetInstance(), first);
    EXPECT_EQ(second->awakes, 0);
    EXPECT_FALSE(second->gameObject()->survivesSceneChange());
    EXPECT_EQ(RegisteredTimes(second), 0u);
    ASSERT_EQ(mLog.errors().size(), 1u);
    EXPECT_EQ(mLog.errors()[0].rfind("[][", 0), 0u);
    EXPECT_NE(mLog.errors()[0].find("]:Singleton Service already created!"), std::string::npos);

    // The second component is still alive but is not promoted: with the winner destroyed, the
    // instance is null.
    Engine::DestroyImmediate(first->gameObject());
    EXPECT_FALSE(Service::IsEnable());
    EXPECT_EQ(Service::GetInstance(), nullptr);
}

class Keeper : public MonoSingleton<Keeper> {
public:
    void OnUninitSingleton() override { gHooks.push_back("Keeper.uninit"); }
};

// The registry holds an entry for an object that other code can destroy, so teardown has to check
// for that before calling the hook. The first teardown proves that the hook does run while the
// object lives.
TEST_F(SingletonTest, TeardownSkipsASceneSingletonWhoseObjectIsGone) {
    auto* keeper = Engine::GameObject::Create("keeper")->AddComponent<Keeper>();
    SingletonManager::DestroySingletons();
    // Counting one name ignores hooks that other registered singletons may add.
    EXPECT_EQ(std::count(gHooks.begin(), gHooks.end(), "Keeper.uninit"), 1);
    Engine::DestroyImmediate(keeper->gameObject());  // destroyed by other code
    gHooks.clear();
    SingletonManager::DestroySingletons();  // must not call into the freed object
    EXPECT_EQ(std::count(gHooks.begin(), gHooks.end(), "Keeper.uninit"), 0);
}

class Screen : public MonoSceneSingleton<Screen> {
public:
    // Static, because the names are read after the components themselves are destroyed; the test
    // clears it first, since it outlives a single run.
    static inline std::vector<std::string> destroyed;

protected:
    void OnSingletonDestroy() override { destroyed.push_back(gameObject()->name()); }
};

TEST_F(SingletonTest, SceneSingletonFollowsItsScene) {
    Screen::destroyed.clear();
    auto* a = Engine::GameObject::Create("a")->AddComponent<Screen>();
    EXPECT_EQ(Screen::GetInstance(), a);
    auto* b = Engine::GameObject::Create("b")->AddComponent<Screen>();
    // The opposite of MonoSingleton, where the first one stays. The replacement is still logged,
    // and scene singletons are not entered in the manager's list.
    EXPECT_EQ(Screen::GetInstance(), b);  // the newer one wins
    EXPECT_TRUE(mLog.Contains("SceneSingleton Screen already created!"));
    EXPECT_EQ(RegisteredTimes(b), 0u);

    // The destroy hook runs for the replaced component too, which is why "a" is recorded although
    // it was no longer the instance.
    Engine::DestroyImmediate(a->gameObject());  // the older one dying leaves the instance alone
    EXPECT_EQ(Screen::GetInstance(), b);
    Engine::World::Get().DestroySceneObjects();  // the scene unloads
    EXPECT_EQ(Screen::GetInstance(), nullptr);
    EXPECT_EQ(Screen::destroyed, (std::vector<std::string>{"a", "b"}));

    auto* c = Engine::GameObject::Create("c")->AddComponent<Screen>();  // the scene loaded again
    EXPECT_EQ(Screen::GetInstance(), c);
}

}  // namespace

namespace {

TEST_F(SingletonTest, ARegisteredObjectNobodyTearsDownIsReportedAtShutdown) {
#ifdef NDEBUG
    GTEST_SKIP() << "the report is for developer builds";
#endif
    Outer::GetInstance();
    auto* service = Engine::GameObject::Create("Service")->AddComponent<Service>();
    ASSERT_EQ(Service::GetInstance(), service);
    // Lives on the stack until the test ends, so it is still registered and alive when the context
    // is reset.
    NoHook stray;
    SingletonManager::AddSingleton(&stray);
    Engine::Context::Reset();
    const std::string report = "singletons still alive: (anonymous namespace)::NoHook";
    EXPECT_TRUE(mLog.Contains(report)) << "only the object no teardown step frees";
    // A comma after the name would mean that another object was listed behind it.
    EXPECT_FALSE(mLog.Contains(report + ",")) << "plain and scene singletons went with the context";
}

TEST_F(SingletonTest, AWorkerReachingASingletonOrTheEventBusStops) {
#ifdef NDEBUG
    GTEST_SKIP() << "the checks are for developer builds";
#endif
    // Takes a plain function pointer, to which lambdas without captures convert. The thread is
    // started inside the death-test statement, so it runs in the child process that is expected to
    // die.
    auto fromAWorker = [](void (*reach)()) {
        std::thread worker(reach);
        worker.join();
    };
    EXPECT_DEATH(fromAWorker([] { (void)Inner::GetInstance(); }), "singletons are reached from the main thread");
    // No Service was created in this test, so the thread check has to fire before the instance is
    // looked at; a null result would not end the process.
    EXPECT_DEATH(fromAWorker([] { (void)Service::GetInstance(); }), "singletons are reached from the main thread");
    EXPECT_DEATH(fromAWorker([] { Common::Event::Messenger::Broadcast("USE_ENERGY"); }),
                 "the event bus is main-thread only");
}

}  // namespace
