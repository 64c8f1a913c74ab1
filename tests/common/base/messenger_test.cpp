/*
 * Exercises a message bus that maps event names to ordered listener lists, and a separate event
 * centre that accepts only names it knows. Most listeners append to gCalls, so a test broadcasts
 * and then compares the whole call sequence, which checks order, repeats and omissions at once.
 * The first listener under a name fixes the signature for that name: a mismatch raises on add or
 * remove, but is only logged on broadcast. Several tests change the bus from inside a listener to
 * pin down which listeners a running broadcast still reaches.
 */
#include "common/base/messenger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/base/common_event_type.h"
#include "common/base/event_center.h"
#include "tests/support/engine_fixture.h"

using Common::Event::Messenger;

namespace {

// Shared by the free functions below, which cannot capture a local. SetUp empties it, and tests
// clear it again between two broadcasts they want to compare separately.
std::vector<std::string> gCalls;

// Plain functions let a test build a second Callback from the same pointer that compares equal to
// the first, which is how RemoveListener finds its target.
void OnA() { gCalls.push_back("A"); }
void OnB() { gCalls.push_back("B"); }
void OnC() { gCalls.push_back("C"); }
void OnFlag(bool v) { gCalls.push_back(v ? "true" : "false"); }

// A listener bound to a scene object, for checking what happens once that object is destroyed.
class Probe : public Engine::Behaviour {
public:
    void OnEvent() { gCalls.push_back("probe"); }
};

// The bus is process-wide: every test works under names of its own.
class MessengerTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        gCalls.clear();
    }
    // Prefixes the running test's name, giving for example "TwoAndThreeArgumentEvents.two", so
    // entries left by one test cannot be hit by another.
    std::string Name(const char* suffix) const {
        return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "." + suffix;
    }
    void TearDown() override {
        // Many listeners capture locals of the test body by reference, so their entries must not
        // stay on the bus. Names marked permanent do survive this call.
        Messenger::Cleanup();
        EngineTest::TearDown();
    }
};

TEST_F(MessengerTest, BroadcastCallsListenersInOrderAddedTwiceCalledTwice) {
    const auto ev = Name("e");
    Messenger::AddListener(ev, Callback<>(&OnA));
    Messenger::AddListener(ev, Callback<>(&OnB));
    Messenger::AddListener(ev, Callback<>(&OnA));
    Messenger::Broadcast(ev);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"A", "B", "A"}));

    // Takes off one occurrence, the last: A, B, A becomes A, B and not B, A.
    Messenger::RemoveListener(ev, Callback<>(&OnA));
    gCalls.clear();
    Messenger::Broadcast(ev);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"A", "B"}));
}

TEST_F(MessengerTest, NoEntryLogsNoHandlerAtLevelOne) {
    const auto ev = Name("e");
    Messenger::Broadcast(ev);
    // With no entry there is nobody to answer, so the result is an empty std::any and not an
    // exception.
    EXPECT_FALSE(Messenger::RequireValue(ev).has_value());
    Messenger::AddListener(ev, Callback<>(&OnA));
    Messenger::RemoveListener(ev, Callback<>(&OnA));
    EXPECT_FALSE(Messenger::HasEvent(ev));  // the emptied entry is dropped
    // The broadcast at the top has logged too; clearing leaves just the line from the broadcast
    // after the removal.
    mLog.Clear();
    Messenger::Broadcast(ev);
    ASSERT_EQ(mLog.infos().size(), 1u);
    EXPECT_EQ(mLog.infos()[0].rfind("L1[event][", 0), 0u);
    EXPECT_NE(mLog.infos()[0].find("]:no handler for:" + ev), std::string::npos);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(MessengerTest, RemoveUnderUnknownNameOrOfUnknownListenerChangesNothing) {
    const auto ev = Name("e");
    EXPECT_NO_THROW(Messenger::RemoveListener(ev, Callback<>(&OnA)));
    Messenger::AddListener(ev, Callback<>(&OnA));
    // The entry exists but does not hold OnB: the signature matches, nothing is found, and OnA
    // stays.
    EXPECT_NO_THROW(Messenger::RemoveListener(ev, Callback<>(&OnB)));
    Messenger::Broadcast(ev);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"A"}));
}

TEST_F(MessengerTest, WrongSignatureOnAddAndRemoveRaisesWithTheMessage) {
    const auto ev = Name("e");
    Messenger::AddListener(ev, Callback<>(&OnA));
    // A plain EXPECT_THROW could not look at the message, so the exception is caught by hand; FAIL
    // leaves the test if nothing is thrown.
    try {
        Messenger::AddListener(ev, Callback<bool>(&OnFlag));
        FAIL() << "no exception";
    } catch (const Messenger::ListenerException& e) {
        EXPECT_EQ(std::string(e.what()), "Attempting to add listener with inconsistent signature for event type " + ev +
                                             ". Current listeners have type Callback<> and listener being added has "
                                             "type Callback<bool>");
    }
    try {
        Messenger::RemoveListener(ev, Callback<bool>(&OnFlag));
        FAIL() << "no exception";
    } catch (const Messenger::ListenerException& e) {
        EXPECT_EQ(std::string(e.what()), "Attempting to remove listener with inconsistent signature for event type " +
                                             ev +
                                             ". Current listeners have type Callback<> and listener being removed has "
                                             "type Callback<bool>");
    }
    // A CallbackReturn is a listener type of its own.
    EXPECT_THROW(Messenger::AddReturnListener(ev, CallbackReturn<>([] { return std::any(1); })),
                 Messenger::ListenerException);
    // None of the three rejected calls may have altered the entry, so OnA is still called exactly
    // once.
    Messenger::Broadcast(ev);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"A"}));
}

TEST_F(MessengerTest, BroadcastMatchesArgumentTypesExactly) {
    const auto ev = Name("flag");
    Messenger::AddListener(ev, Callback<bool>(&OnFlag));
    Messenger::Broadcast(ev, true);
    Messenger::Broadcast<bool>(ev, 0);  // the sender names the type: converted, delivered
    EXPECT_EQ(gCalls, (std::vector<std::string>{"true", "false"}));

    mLog.Clear();
    // The argument type is deduced from the literal, and int is not converted to the listener's
    // bool. A wrong type and a wrong argument count are both logged as errors, with no listener
    // called and no exception raised.
    Messenger::Broadcast(ev, 1);  // int, not bool
    Messenger::Broadcast(ev);
    EXPECT_EQ(gCalls.size(), 2u);
    ASSERT_EQ(mLog.errors().size(), 2u);
    for (const auto& line : mLog.errors()) {
        EXPECT_EQ(line.rfind("[event][", 0), 0u);
        EXPECT_NE(line.find("]:event type error:" + ev), std::string::npos);
    }
}

TEST_F(MessengerTest, TwoAndThreeArgumentEvents) {
    const auto ev2 = Name("two"), ev3 = Name("three");
    Messenger::AddListener(
        ev2, Callback<int, std::string>([](int a, std::string b) { gCalls.push_back(std::to_string(a) + b); }));
    Messenger::AddListener(
        ev3, Callback<int, int, int>([](int a, int b, int c) { gCalls.push_back(std::to_string(a + b + c)); }));
    // The string is built explicitly because types must match exactly: a bare literal would not be
    // deduced as std::string.
    Messenger::Broadcast(ev2, 1, std::string("x"));
    Messenger::Broadcast(ev3, 1, 2, 3);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"1x", "6"}));
}

TEST_F(MessengerTest, RequireValueCallsAllAndReturnsTheLast) {
    const auto ev = Name("value");
    Messenger::AddReturnListener(ev, CallbackReturn<int>([](int v) {
                                     gCalls.push_back("first");
                                     return std::any(v);
                                 }));
    Messenger::AddReturnListener(ev, CallbackReturn<int>([](int v) {
                                     gCalls.push_back("second");
                                     return std::any(v * 10);
                                 }));
    // Both listeners run with 4 and return 4 and 40; only the last result is handed back, so the 4
    // is discarded.
    const std::any result = Messenger::RequireValue(ev, 4);
    EXPECT_EQ(std::any_cast<int>(result), 40);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(Messenger::RequireValue(ev).has_value());  // wrong arity: nothing called
    EXPECT_EQ(gCalls.size(), 2u);
}

TEST_F(MessengerTest, ListenersChangingTheBusDuringABroadcast) {
    const auto ev = Name("e");
    // Declared before it is assigned because the lambda refers to self in order to remove itself.
    // The copy held by the bus must still compare equal to it.
    Callback<> self;
    self = Callback<>([&] {
        gCalls.push_back("self");
        Messenger::RemoveListener(ev, self);
        Messenger::AddListener(ev, Callback<>(&OnC));
    });
    Callback<> removeB([&] {
        gCalls.push_back("remover");
        Messenger::RemoveListener(ev, Callback<>(&OnB));
    });
    Messenger::AddListener(ev, self);
    Messenger::AddListener(ev, removeB);
    Messenger::AddListener(ev, Callback<>(&OnB));
    Messenger::Broadcast(ev);
    // Every listener present at the start runs (B too, though removed on the way); C, added during
    // the broadcast, waits for the next one.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"self", "remover", "B"}));
    // The first broadcast left remover and C on the list: self took itself off and added C, and B
    // was removed. This time the remover looks for B in vain, which does no harm.
    gCalls.clear();
    Messenger::Broadcast(ev);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"remover", "C"}));
}

TEST_F(MessengerTest, NestedBroadcastSeesTheChangesMadeBeforeIt) {
    const auto ev = Name("e");
    int depth = 0;
    Callback<> outer([&] {
        gCalls.push_back("outer" + std::to_string(depth));
        // The post-increment lets the first call, at depth 0, go on and makes the nested call, at
        // depth 1, return, which ends the recursion.
        if (depth++ > 0) return;
        Messenger::RemoveListener(ev, Callback<>(&OnB));
        Messenger::Broadcast(ev);  // reaches the value as it is now: no B
    });
    Messenger::AddListener(ev, outer);
    Messenger::AddListener(ev, Callback<>(&OnB));
    Messenger::Broadcast(ev);
    // The nested broadcast runs outer alone, giving "outer1". The first broadcast then carries on
    // with the listeners it started with, so B is still called, last.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"outer0", "outer1", "B"}));
}

TEST_F(MessengerTest, ListenerRemovingTheWholeEntryMidBroadcast) {
    const auto ev = Name("e");
    Callback<> first([&] {
        gCalls.push_back("first");
        // Drops the very entry being broadcast. The running broadcast must keep its own hold on
        // the listeners, since OnA still has to be called after this.
        Messenger::Cleanup();
    });
    Messenger::AddListener(ev, first);
    Messenger::AddListener(ev, Callback<>(&OnA));
    Messenger::Broadcast(ev);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"first", "A"}));
    EXPECT_FALSE(Messenger::HasEvent(ev));
}

TEST_F(MessengerTest, FailingListenerStopsTheBroadcastAndKeepsTheTable) {
    const auto ev = Name("e");
    Messenger::AddListener(ev, Callback<>([] { throw std::runtime_error("listener failed"); }));
    Messenger::AddListener(ev, Callback<>(&OnA));
    // The exception passes through Broadcast to the sender and the listeners after the failing one
    // are skipped. Both stay registered, so a later broadcast would reach the failing one again.
    EXPECT_THROW(Messenger::Broadcast(ev), std::runtime_error);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(Messenger::ListenerCount(ev), 2u);
}

TEST_F(MessengerTest, ListenerOfADestroyedObjectIsNotCalled) {
    const auto ev = Name("e");
    auto* probe = Engine::GameObject::Create("screen")->AddComponent<Probe>();
    // Taken while the object is alive, because the raw pointer may not be used to build a Callback
    // once the object has been destroyed.
    const Engine::Handle<Probe> handle = probe;
    Messenger::AddListener(ev, Callback<>(probe, &Probe::OnEvent));
    Messenger::AddListener(ev, Callback<>(&OnA));
    Messenger::Broadcast(ev);
    Engine::Destroy(probe->gameObject());
    // The frame lets the requested destruction take effect before the second broadcast.
    RunFrames(1);
    Messenger::Broadcast(ev);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"probe", "A", "A"}));
    // It can still be taken off by building it anew through a handle.
    Messenger::RemoveListener(ev, Callback<>(handle, &Probe::OnEvent));
    // The dead listener was skipped but still held its place on the list. The Callback built from
    // the handle equals the one built from the pointer, so the removal leaves only OnA.
    EXPECT_EQ(Messenger::ListenerCount(ev), 1u);
}

TEST_F(MessengerTest, CleanupKeepsPermanentEvents) {
    // Entries under the two permanent names also outlive the Cleanup in TearDown, so no other test
    // may use these names.
    const auto keep = Name("keep"), later = Name("later"), drop = Name("drop");
    Messenger::MarkAsPermanent(keep);
    Messenger::MarkAsPermanent(later);  // no entry yet: protects the one added later
    Messenger::AddListener(keep, Callback<>(&OnA));
    Messenger::AddListener(keep, Callback<>(&OnB));
    Messenger::AddListener(later, Callback<>(&OnC));
    Messenger::AddListener(drop, Callback<>(&OnC));
    // Protection covers the whole entry: both listeners of keep survive, in their order, while
    // drop loses its entry.
    Messenger::Cleanup();
    EXPECT_FALSE(Messenger::HasEvent(drop));
    Messenger::Broadcast(keep);
    Messenger::Broadcast(later);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(MessengerTest, BroadcastSignatureExceptionText) {
    // The exception is returned and not thrown, so its text can be checked directly.
    const auto e = Messenger::CreateBroadcastSignatureException("USE_ENERGY");
    EXPECT_STREQ(e.what(),
                 "Broadcasting message \"USE_ENERGY\" but listeners have a different signature than the broadcaster.");
}

TEST_F(MessengerTest, ANameRewrittenInTheSameBufferReachesItsOwnListeners) {
    // Names of every length class the lookup compares differently, each against one that differs
    // only in its first, middle or last character, held in one buffer rewritten in place.
    for (const std::string base : {"a", "abc", "abcd", "abcdefg", "abcdefgh", "abcdefghi", "abcdefghijklmnopq"}) {
        // For "abc" this yields "#bc", "a#c" and "ab#". For "a" all three positions are 0, so the
        // same pair simply runs three times.
        for (size_t at : {size_t(0), base.size() / 2, base.size() - 1}) {
            std::string other = base;
            other[at] = '#';
            Messenger::AddListener(base, Callback<>(&OnA));
            Messenger::AddListener(other, Callback<>(&OnB));
            std::string buffer = base;
            // Room for 64 characters keeps the later assign from reallocating; the longest name
            // has 17.
            buffer.reserve(64);
            const char* where = buffer.data();
            gCalls.clear();
            // Both broadcasts pass a view with the same address and length but different
            // characters. A lookup that trusted the address alone would call A twice.
            Messenger::Broadcast(std::string_view(buffer));
            buffer.assign(other);
            ASSERT_EQ(buffer.data(), where);
            Messenger::Broadcast(std::string_view(buffer));
            EXPECT_EQ(gCalls, (std::vector<std::string>{"A", "B"})) << base << " / " << other;
            // The next position adds OnA under the same base name again; without this it would be
            // called twice there.
            Messenger::Cleanup();
        }
    }
}

TEST_F(MessengerTest, EventNames) {
    using namespace Common::Event;
    // EXPECT_STREQ compares characters, not pointers. Each constant spells its own identifier, so
    // code that uses the literal name reaches the same event.
    EXPECT_STREQ(EventDefine::USE_ENERGY, "USE_ENERGY");
    EXPECT_STREQ(CommonEventType::ASSETBUNDLE_DOWNLOAD_COMPLETE, "ASSETBUNDLE_DOWNLOAD_COMPLETE");
    EXPECT_STREQ(CommonEventType::GAME_CONFIG_LOADED, "GAME_CONFIG_LOADED");
    EXPECT_STREQ(CommonEventType::MUSIC_SWITCH_CHANGED, "MUSIC_SWITCH_CHANGED");
    EXPECT_STREQ(CommonEventType::AUDIO_SWITCH_CHANGED, "AUDIO_SWITCH_CHANGED");
    EXPECT_STREQ(CommonEventType::UNLOAD_ASSETBUNDLE, "UNLOAD_ASSETBUNDLE");
    EXPECT_STREQ(CommonEventType::NETWORK_ERROR, "NETWORK_ERROR");
}

TEST(EventCenterTest, SendEventByName) {
    using namespace Common::Event;
    EventCenter* center = EventCenter::GetInstance();
    EXPECT_EQ(center, EventCenter::GetInstance());
    // A known name without handlers is quietly accepted, unlike the unknown name at the end of the
    // test, which throws.
    EXPECT_NO_THROW(center->SendEvent("BuyGold"));

    std::vector<std::string> seen;
    // Records two strings per event: the sender, or "none" if absent, and then the kind of
    // arguments. Omitted arguments are recognised by address, since they arrive as the shared
    // EventArgs::Empty() object. A sender that is not a std::string would make any_cast throw.
    EventHandler handler([&](const std::any& sender, const EventArgs& args) {
        seen.push_back(sender.has_value() ? std::any_cast<std::string>(sender) : "none");
        if (auto* gold = dynamic_cast<const BuyGoldArgs*>(&args))
            seen.push_back(gold->KeyString);
        else
            seen.push_back(&args == &EventArgs::Empty() ? "empty" : "other");
    });
    center->AddEventHandler("BuyGold", handler);
    center->SendEvent("BuyGold");
    center->SendEvent("BuyGold", std::any(std::string("shop")));
    BuyGoldArgs gold;
    gold.KeyString = "pack1";
    center->SendEvent("BuyGold", std::any(std::string("shop")), gold);
    EXPECT_EQ(seen, (std::vector<std::string>{"none", "empty", "shop", "empty", "shop", "pack1"}));

    // The centre outlives this test while the handler refers to the local seen, so it must be
    // taken off before the test ends.
    center->RemoveEventHandler("BuyGold", handler);
    seen.clear();
    center->SendEvent("BuyGold");
    EXPECT_TRUE(seen.empty());
    EXPECT_THROW(center->SendEvent("Unknown"), std::out_of_range);
    EXPECT_THROW(center->AddEventHandler("Unknown", handler), std::out_of_range);
}

}  // namespace
