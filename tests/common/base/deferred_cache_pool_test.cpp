/*
 * Covers three helpers: calls deferred to later engine frames, a shared cache of objects by key
 * and optional tag, and a pool that reuses objects. The deferred calls move forward when a test
 * advances frames with RunFrames, so timing is exact and needs no real waiting. The cache is a
 * single instance for the process, so its fixture clears it before and after each test; each pool
 * is local to its test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/base/cache_manager.h"
#include "common/base/delay.h"
#include "common/base/object_pool.h"
#include "tests/support/engine_fixture.h"

using namespace Common::Base;

namespace {

class DelayTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The component has to exist before a test calls GetInstance. If the assertion below
        // fails, the test framework skips the test body.
        Engine::GameObject::Create("Delay")->AddComponent<Delay>();
        ASSERT_TRUE(Delay::IsEnable());
    }
    std::vector<std::string> calls;
};

TEST_F(DelayTest, RunsOnALaterFrameAfterTheDelay) {
    Delay::GetInstance()->Call([this] { calls.push_back("now"); }, 0);
    EXPECT_TRUE(calls.empty());  // never inside Call
    Delay::GetInstance()->Call([this] { calls.push_back("half"); }, 0.5f);
    Delay::GetInstance()->Call(Callback<int>([this](int v) { calls.push_back("one:" + std::to_string(v)); }), 0.1f, 7);
    Delay::GetInstance()->Call(
        Callback<std::string, int>([this](std::string a, int b) { calls.push_back(a + std::to_string(b)); }), 0.2f,
        std::string("two:"), 2);
    // One frame of 0.05 s is enough for the zero delay and too short for the others.
    RunFrames(1, 0.05);
    EXPECT_EQ(calls, (std::vector<std::string>{"now"}));
    // Ten more frames bring the total to 0.55 s, past 0.1, 0.2 and 0.5. The calls come out by due
    // time and not by the order they were requested: "half" was asked for before "one" and "two"
    // but runs last.
    RunFrames(10, 0.05);
    EXPECT_EQ(calls, (std::vector<std::string>{"now", "one:7", "two:2", "half"}));
    RunFrames(10, 0.05);
    EXPECT_EQ(calls.size(), 4u);  // once each
}

TEST_F(DelayTest, ClearAllActionsCancelsAndAFailureEndsOnlyItsOwnCall) {
    Delay::GetInstance()->Call([this] { calls.push_back("cancelled"); }, 0.1f);
    Delay::GetInstance()->ClearAllActions();
    // The exception is caught and logged rather than thrown out of the frame loop, so the call due
    // at 0.2 s still runs.
    Delay::GetInstance()->Call([] { throw std::runtime_error("deferred call failed"); }, 0.1f);
    Delay::GetInstance()->Call([this] { calls.push_back("after"); }, 0.2f);
    RunFrames(30, 0.05);
    EXPECT_EQ(calls, (std::vector<std::string>{"after"}));
    EXPECT_TRUE(mLog.Contains("deferred call failed"));
}

struct Asset {
    // A virtual destructor makes the type polymorphic, so the real type behind an Asset pointer
    // can be checked at run time.
    virtual ~Asset() = default;
    std::string name;
};
struct Texture : Asset {};
struct Sound : Asset {};

class CacheTest : public ::testing::Test {
protected:
    void SetUp() override { cache.Clear(); }
    void TearDown() override { cache.Clear(); }
    CacheManager& cache = *CacheManager::GetInstance();
};

TEST_F(CacheTest, GlobalAndTaggedTablesAreSeparate) {
    auto global = std::make_shared<Texture>();
    auto tagged = std::make_shared<Texture>();
    cache.AddObject("icon", global);
    cache.AddObject("icon", tagged, "shop");
    EXPECT_EQ(cache.GetObject<Texture>("icon"), global);
    EXPECT_EQ(cache.GetObject<Texture>("icon", "shop"), tagged);
    EXPECT_EQ(cache.GetObject<Asset>("icon", "shop").get(), tagged.get());  // a base type serves

    cache.ClearByKey("icon", "nowhere");  // no such tag: the global table is untouched
    EXPECT_EQ(cache.GetObject<Texture>("icon"), global);
    cache.ClearByTag("shop");
    EXPECT_EQ(cache.GetObject<Texture>("icon", "shop"), nullptr);
    EXPECT_EQ(cache.GetObject<Texture>("icon"), global);
    cache.ClearByKey("icon");
    EXPECT_EQ(cache.GetObject<Texture>("icon"), nullptr);
    EXPECT_EQ(global.use_count(), 1);  // released, not destroyed behind the owner's back
}

TEST_F(CacheTest, DuplicateKeyAndWrongTypeFail) {
    auto first = std::make_shared<Texture>();
    cache.AddObject("a", first, "t");
    // A key must be unique within its own table. The failed add leaves the first object in place.
    EXPECT_THROW(cache.AddObject("a", std::make_shared<Texture>(), "t"), CacheManager::DuplicateKeyError);
    EXPECT_EQ(cache.GetObject<Texture>("a", "t"), first);  // unchanged
    // A present object of another type is an error, whereas a missing key or a missing tag just
    // yields null.
    EXPECT_THROW(cache.GetObject<Sound>("a", "t"), CacheManager::InvalidCastError);
    EXPECT_EQ(cache.GetObject<Sound>("missing", "t"), nullptr);
    EXPECT_EQ(cache.GetObject<Sound>("a", "no-tag"), nullptr);
    cache.AddObject("empty", std::shared_ptr<Sound>());
    EXPECT_EQ(cache.GetObject<Texture>("empty"), nullptr);  // an empty reference is no object
}

TEST_F(CacheTest, SceneObjectsAreReferredToNotOwned) {
    // The cache holds a plain reference to a scene object, so clearing it leaves the object alive
    // and the test has to destroy it itself.
    auto* object = Engine::GameObject::Create("cached");
    cache.AddObject("go", object);
    EXPECT_EQ(cache.GetObject<Engine::GameObject>("go").get(), object);
    cache.Clear();
    EXPECT_TRUE(object->IsAlive());
    Engine::DestroyImmediate(object);
}

TEST(ObjectPoolTest, ReuseIsLastInFirstOut) {
    int made = 0;
    // The counter records how often the creator runs; it stays at 2 while objects are being
    // reused.
    ObjectPool<std::shared_ptr<int>> pool([&] { return std::make_shared<int>(++made); }, nullptr);
    auto a = pool.GetObject();
    auto b = pool.GetObject();
    EXPECT_EQ(made, 2);
    pool.DisposeObject(a);
    // Length counts the objects waiting in the pool, not those made: two exist here but one was
    // handed back.
    EXPECT_EQ(pool.Length(), 1);
    pool.DisposeObject(b);
    pool.DisposeObject(nullptr);  // ignored
    EXPECT_EQ(pool.Length(), 2);
    EXPECT_EQ(pool.GetObject(), b);
    EXPECT_EQ(pool.GetObject(), a);
    EXPECT_EQ(pool.Length(), 0);
    EXPECT_EQ(made, 2);
    pool.Clear();  // no cleaner: nothing happens
    pool.DisposeObject(a);
    EXPECT_EQ(pool.GetObject(), a);
}

TEST(ObjectPoolTest, ClearCleansEveryObjectMadeOnce) {
    std::vector<int> cleaned;
    ObjectPool<std::shared_ptr<int>> pool([n = 0]() mutable { return std::make_shared<int>(++n); },
                                          [&](std::shared_ptr<int> p) { cleaned.push_back(*p); });
    auto a = pool.GetObject();
    auto b = pool.GetObject();
    auto c = pool.GetObject();
    pool.DisposeObject(b);
    pool.DisposeObject(b);  // handed back twice: handed out twice, still cleaned once
    // Cleaning covers the objects made by the pool, including a and c, which were not handed back,
    // and goes in order of creation.
    pool.Clear();
    EXPECT_EQ(cleaned, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(pool.Length(), 0);
}

TEST(ObjectPoolTest, CreatorWithAnArgumentIsNotRecorded) {
    std::vector<std::string> cleaned;
    ObjectPool<std::shared_ptr<std::string>> pool(
        [](std::any seed) { return std::make_shared<std::string>(std::any_cast<std::string>(seed)); },
        [&](std::shared_ptr<std::string> p) { cleaned.push_back(*p); });
    auto made = pool.GetObject(std::string("first"));
    EXPECT_EQ(*made, "first");
    pool.DisposeObject(made);
    // An object is waiting, so it is returned as it is and the argument does not reach the
    // creator.
    EXPECT_EQ(pool.GetObject(std::string("ignored")), made);
    pool.Clear();
    EXPECT_TRUE(cleaned.empty());
}

}  // namespace
