// Checks that fail loudly where the rule lives: an entry point refusing a caller's mistake logs
// the file and line and changes nothing; main-thread-only parts stop a worker that reaches them.
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/assert.h"
#include "tests/support/engine_fixture.h"

using namespace Engine;

namespace {

class Checks : public TestSupport::EngineTest {};

// Declared here and given no loader, so loading it as a resource must be refused.
struct NoLoaderKind {};

TEST_F(Checks, RefusedCallsSayWhereAndWhyAndChangeNothing) {
    GameObject* root = GameObject::Create("Root");
    GameObject* child = GameObject::Create("Child");
    // A legal link made first: the first two cases then check that a refused SetParent leaves
    // child under root and root without a parent.
    child->SetParent(root);
    struct Case {
        const char* what;
        // Makes the bad call, then returns whether the result or the scene shows that nothing
        // happened. In the SetParent cases the comma operator runs the call first and reads the
        // parent afterwards.
        std::function<bool()> refusedWithNoEffect;
        const char* logged;
    };
    const std::vector<Case> cases{
        {"a parent that is the object itself", [&] { return child->SetParent(child), child->parent() == root; },
         "game_object.cpp"},
        {"a parent below the object", [&] { return root->SetParent(child), root->parent() == nullptr; },
         "cannot become a child of itself or of one of its descendants"},
        {"a prefab without a builder",
         [] {
             return Prefabs::Instantiate(Prefab{"Prefabs/none", {}}) == nullptr;
         },
         "prefabs.cpp"},
        {"a resource kind nobody loads", [] { return Resources::Load<NoLoaderKind>("Configs/configs") == nullptr; },
         "no loader is registered for this kind of resource"},
        {"a routine without a body", [] { return Scheduler::Get().Start(nullptr, Routine()) == 0; },
         "a routine without a body"},
    };
    for (const auto& c : cases) {
        // Clearing before each case lets the count of exactly one error belong to that case alone.
        mLog.Clear();
        EXPECT_TRUE(c.refusedWithNoEffect()) << c.what;
        // An assertion that ends the test, since the next lines index the first error and must not
        // run on an empty list.
        ASSERT_EQ(mLog.errors().size(), 1u) << c.what;
        EXPECT_NE(mLog.errors()[0].find(c.logged), std::string::npos) << c.what << ": " << mLog.errors()[0];
        EXPECT_NE(mLog.errors()[0].find(".cpp:"), std::string::npos) << c.what << ": names no line";
    }
}

// Runs `reach` on a worker thread.
void FromAWorker(const std::function<void()>& reach) {
    // The join makes the call synchronous, so whatever `reach` captures by reference outlives the
    // thread.
    std::thread worker(reach);
    worker.join();
}

TEST_F(Checks, AWorkerReachingTheSceneStops) {
#ifdef NDEBUG
    GTEST_SKIP() << "the checks are for developer builds";
#endif
    // EXPECT_DEATH runs its statement in a child process, so the worker starts there and the abort
    // leaves this process and its world as they were.
    EXPECT_DEATH(FromAWorker([] { (void)World::Get(); }), "scene objects live on the main thread");
    EXPECT_DEATH(FromAWorker([] { (void)GameObject::Create("Elsewhere"); }), "main thread");
}

}  // namespace
