/*
 * Checks multicast callback values by running them and comparing what their targets wrote to one
 * shared log, gCalls. Free functions, Listener methods, Probe methods and lambdas append a short
 * string when they run, so comparing the whole log exposes a wrong order, a lost repeat or an
 * extra call. Because the log is global to the file, the fixture empties it before each test, and
 * tests that call a value twice clear it in between where they need a fresh record. Scene object
 * tests also destroy a Probe between calls to see how a dead target is treated.
 */
#include "common/base/callback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/engine_fixture.h"

namespace {

std::vector<std::string> gCalls;

void FreeA() { gCalls.push_back("A"); }
void FreeB() { gCalls.push_back("B"); }

void FreeText(const std::string& s) { gCalls.push_back("free:" + s); }

struct Listener {
    std::string name;
    void Hit() { gCalls.push_back(name); }
    void Text(const std::string& s) const { gCalls.push_back(name + ":" + s); }
    // The cast fixes the result type as int. std::any_cast needs the exact stored type, so
    // returning size_t here would make the any_cast<int> on the result throw.
    int Length(const std::string& s) { return int(s.size()); }
    void Take(int v) { gCalls.push_back(name + std::to_string(v)); }
    std::any Answer() const { return name; }
};

class Probe : public Engine::Behaviour {
public:
    int hits = 0;
    void Hit() {
        ++hits;
        gCalls.push_back("probe");
    }
};

class CallbackTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        gCalls.clear();
    }
};

TEST_F(CallbackTest, TargetsBuiltAnewCompareEqual) {
    Listener x{"x"}, y{"y"};
    EXPECT_EQ(Callback<>(&x, &Listener::Hit), Callback<>(&x, &Listener::Hit));
    EXPECT_EQ(Callback<>(&FreeA), Callback<>(&FreeA));
    EXPECT_FALSE(Callback<>(&x, &Listener::Hit) == Callback<>(&y, &Listener::Hit));
    EXPECT_FALSE(Callback<>(&FreeA) == Callback<>(&FreeB));
    // Sums compare target by target and in order, so separately built sums match while A+B and B+A
    // differ.
    EXPECT_EQ(Callback<>(&x, &Listener::Hit) + Callback<>(&FreeA), Callback<>(&x, &Listener::Hit) + Callback<>(&FreeA));
    EXPECT_FALSE(Callback<>(&FreeA) + Callback<>(&FreeB) == Callback<>(&FreeB) + Callback<>(&FreeA));

    // A capturing lambda equals only copies of the value it went into.
    int n = 0;
    Callback<> lambda([&n] { ++n; });
    const Callback<> copy = lambda;  // NOLINT(performance-unnecessary-copy-initialization): the copy is under test
    EXPECT_EQ(lambda, copy);
    EXPECT_FALSE(lambda == Callback<>([&n] { ++n; }));
}

TEST_F(CallbackTest, CombineCallsInOrderAndRepeats) {
    Listener x{"x"};
    Callback<> all = Callback<>(&FreeA) + Callback<>(&x, &Listener::Hit) + Callback<>(&FreeA);
    all();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"A", "x", "A"}));
}

struct RemoveCase {
    std::vector<std::string> from;
    std::vector<std::string> remove;
    std::vector<std::string> left;
};

// Starts from an empty callback and appends one target per name, so an empty list gives an empty
// callback. A name other than "A" counts as FreeB.
Callback<> Build(const std::vector<std::string>& names) {
    Callback<> value;
    for (const auto& n : names) value += n == "A" ? Callback<>(&FreeA) : Callback<>(&FreeB);
    return value;
}

class CallbackRemove : public CallbackTest, public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(CallbackRemove, DropsTheLastOccurrenceOfTheSequence) {
    const auto& c = GetParam();
    const Callback<> from = Build(c.from);
    const Callback<> result = from - Build(c.remove);
    // Two of the cases leave nothing, so this line also requires that calling an empty callback
    // does nothing and does not throw.
    result();
    EXPECT_EQ(gCalls, c.left);
    EXPECT_EQ(result.IsEmpty(), c.left.empty());
    gCalls.clear();
    from();  // the original value keeps its targets
    EXPECT_EQ(gCalls, c.from);
}

// Removal looks for the whole sequence as one unbroken run. A,B,B,A minus A,B matches at index 0
// and leaves B,A; A,B minus B,A finds no such run and stays whole, though both names occur. A
// sequence longer than the source, or an empty one, removes nothing.
INSTANTIATE_TEST_SUITE_P(Cases, CallbackRemove,
                         ::testing::Values(RemoveCase{{"A", "B", "A"}, {"A"}, {"A", "B"}},
                                           RemoveCase{{"A", "B", "A", "B"}, {"A", "B"}, {"A", "B"}},
                                           RemoveCase{{"A", "B", "B", "A"}, {"A", "B"}, {"B", "A"}},
                                           RemoveCase{{"A", "B"}, {"B", "A"}, {"A", "B"}}, RemoveCase{{"A"}, {"A"}, {}},
                                           RemoveCase{{"A"}, {"A", "A"}, {"A"}}, RemoveCase{{"A", "A"}, {}, {"A", "A"}},
                                           RemoveCase{{}, {"A"}, {}}));

TEST_F(CallbackTest, ReturnGivesTheLastResult) {
    Listener x{"x"}, y{"y"};
    // Both targets run, but the sum hands back the result of the last one, here y's name.
    CallbackReturn<> both = CallbackReturn<>(&x, &Listener::Answer) + CallbackReturn<>(&y, &Listener::Answer);
    EXPECT_EQ(std::any_cast<std::string>(both()), "y");
    CallbackReturn<int> twice([](int v) { return v * 2; });
    EXPECT_EQ(std::any_cast<int>(twice(21)), 42);
    // With no target to produce a result, Invoke returns an empty std::any instead of throwing.
    EXPECT_FALSE(CallbackReturn<>().Invoke().has_value());
}

TEST_F(CallbackTest, ArgumentsReachEveryTarget) {
    Listener x{"x"}, y{"y"};
    Callback<int> take = Callback<int>(&x, &Listener::Take) + Callback<int>(&y, &Listener::Take);
    take(7);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"x7", "y7"}));
    Callback<int, std::string, double, bool> four([](int a, std::string b, double c, bool d) {
        gCalls.push_back(std::to_string(a) + b + std::to_string(int(c)) + (d ? "t" : "f"));
    });
    four(1, "b", 3.0, true);
    EXPECT_EQ(gCalls.back(), "1b3t");
}

TEST_F(CallbackTest, TargetsWhoseParametersAcceptTheArguments) {
    Listener x{"x"};
    // Text and FreeText take const std::string& while the callback is declared with std::string; a
    // target fits if its parameters can be initialised from the arguments.
    Callback<std::string> text = Callback<std::string>(&x, &Listener::Text) + Callback<std::string>(&FreeText);
    text("hi");
    EXPECT_EQ(gCalls, (std::vector<std::string>{"x:hi", "free:hi"}));
    EXPECT_EQ(text - Callback<std::string>(&FreeText), Callback<std::string>(&x, &Listener::Text));
    CallbackReturn<std::string> length(&x, &Listener::Length);
    EXPECT_EQ(std::any_cast<int>(length("four")), 4);
    // A handle that refers to no object can still form a target, and two such targets compare
    // equal without the object being needed.
    const Engine::Handle<Probe> none;
    EXPECT_TRUE(Callback<>(none, &Probe::Hit) == Callback<>(none, &Probe::Hit));
}

TEST_F(CallbackTest, FailingTargetStopsTheCall) {
    // The exception passes out through the call, so FreeB, placed after the throwing target, is
    // not reached.
    Callback<> value = Callback<>(&FreeA) + Callback<>([] { throw std::runtime_error("boom"); }) + Callback<>(&FreeB);
    EXPECT_THROW(value(), std::runtime_error);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"A"}));
}

TEST_F(CallbackTest, DestroyedSceneObjectIsSkippedButStillRemovable) {
    auto* probe = Engine::GameObject::Create("probe")->AddComponent<Probe>();
    // The handle is taken while the probe is alive because the raw pointer must not be used once
    // the object is destroyed. The removal below goes through this handle.
    const Engine::Handle<Probe> handle = probe;
    Callback<> value = Callback<>(&FreeA) + Callback<>(probe, &Probe::Hit);
    value();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"A", "probe"}));

    Engine::DestroyImmediate(probe->gameObject());
    gCalls.clear();
    value();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"A"}));

    // Removal by a value built anew through a handle to the dead object still finds its target.
    const Callback<> rest = value - Callback<>(handle, &Probe::Hit);
    EXPECT_EQ(rest, Callback<>(&FreeA));
}

TEST_F(CallbackTest, BoundLambdaStopsWithItsObject) {
    auto* probe = Engine::GameObject::Create("probe")->AddComponent<Probe>();
    // The lambda captures a raw pointer, which dangles after DestroyImmediate. Binding it to the
    // probe makes the second call skip it, so the log holds one "probe" and the pointer is not
    // followed.
    Callback<> value = Callback<>::Bound(probe, [probe] { probe->Hit(); });
    value();
    Engine::DestroyImmediate(probe->gameObject());
    value();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"probe"}));
}

TEST_F(CallbackTest, TargetRebindingItsOwnVariableFinishesTheCall) {
    Callback<> value;
    // The first target empties the variable that is being called. The running call must therefore
    // hold on to its own list of targets: "B" still runs, and the variable is seen to be empty
    // afterwards.
    value = Callback<>([&value] {
                value = nullptr;
                gCalls.push_back("first");
            }) +
            Callback<>(&FreeB);
    value();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"first", "B"}));
    EXPECT_TRUE(value.IsEmpty());
}

}  // namespace
